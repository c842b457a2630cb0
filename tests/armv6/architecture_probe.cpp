// A small program that an ARMv7 compiler writes with instructions ARMv6
// lacks: 32-bit constants built with movw/movt, bit fields taken out with
// ubfx and put in with bfi. Compiled for ARMv7 it shows that the emulated
// ARM1176 refuses such code; compiled for ARMv6 it shows the same work
// runs there. It exits 0 when its arithmetic comes out right.
#include <cstdint>

namespace {

std::uint32_t Mix(std::uint32_t value) {
    std::uint32_t field = (value >> 7U) & 0x1FFU;
    value = (value & ~(0x3FFU << 11U)) | ((field & 0x3FFU) << 11U);
    return (value * 0x9E3779B1U) ^ 0x7F4A7C15U;
}

}  // namespace

int main(int argc, char** /*argv*/) {
    // From argc, so that nothing can be worked out while compiling.
    std::uint32_t value = static_cast<std::uint32_t>(argc) * 0x12345679U;
    for (int round = 0; round < 1000; ++round) {
        value = Mix(value);
    }
    std::uint32_t check = static_cast<std::uint32_t>(argc) * 0x12345679U;
    for (int round = 0; round < 1000; ++round) {
        std::uint32_t field = (check / 128U) % 512U;
        check = check - (check & (1023U * 2048U)) + field * 2048U;
        check = (check * 2654435761U) ^ 2135587861U;
    }
    return value == check ? 0 : 1;
}
