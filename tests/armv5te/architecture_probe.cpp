// A small program that compilers for later ARM architectures write with
// instructions an earlier core lacks: for ARMv6, byte reversal (rev) and
// byte extension (uxtb, uxtab), which an ARM926 (ARMv5TE) refuses; for
// ARMv7, 32-bit constants built with movw/movt and bit fields taken out with
// ubfx, which an ARM1176 (ARMv6) refuses as well.
// Compiled for each, it shows that the emulated older core refuses such
// code, and compiled for the build's own ARMv5TE that the same work runs
// there. It exits 0 when its arithmetic comes out right.
#include <cstdint>

namespace {

std::uint32_t Mix(std::uint32_t value) {
    std::uint32_t field = (value >> 7U) & 0x1FFU;
    value = (value & ~(0x3FFU << 11U)) | ((field & 0x3FFU) << 11U);
    value = __builtin_bswap32(value) + (value & 0xFFU) + ((value >> 16U) & 0xFFU);
    return (value * 0x9E3779B1U) ^ 0x7F4A7C15U;
}

}  // namespace

int main(int argc, char** /*argv*/) {
    // From argc, so that nothing can be worked out while compiling.
    std::uint32_t value = static_cast<std::uint32_t>(argc) * 0x12345679U;
    for (int round = 0; round < 1000; ++round) {
        value = Mix(value);
    }
    // The same steps written out another way, to check the result by.
    std::uint32_t check = static_cast<std::uint32_t>(argc) * 0x12345679U;
    for (int round = 0; round < 1000; ++round) {
        std::uint32_t field = (check / 128U) % 512U;
        check = check - (check & (1023U * 2048U)) + field * 2048U;
        std::uint32_t swapped = 0;
        for (int byte = 0; byte < 4; ++byte) {
            swapped = swapped * 256U + (check >> (8 * byte)) % 256U;
        }
        check = swapped + check % 256U + (check / 65536U) % 256U;
        check = (check * 2654435761U) ^ 2135587861U;
    }
    return value == check ? 0 : 1;
}
