# The terminal tests, built for the build machine however the program is
# built: they drive a cross-built program from outside, through its emulator
# (qemu-user, wine). Sets host_tests_dir, where dvb_shift_terminal_tests is.
include(ExternalProject)
set(host_tests_dir ${CMAKE_CURRENT_BINARY_DIR}/host)
ExternalProject_Add(host_terminal_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/host
    BINARY_DIR ${host_tests_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
