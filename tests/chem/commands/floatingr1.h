// Benzene with R1 floating over the ring as a Molfile: a point inside the
// ring bonded to the label outside it (the R-group decomposition and SAR
// table tests).
#ifndef VKB_TESTS_CHEM_COMMANDS_FLOATINGR1_H
#define VKB_TESTS_CHEM_COMMANDS_FLOATINGR1_H

namespace floatingr1 {

inline const char* const kFloatingR1 =
    "\n"
    "  test\n"
    "\n"
    "  8  7  0  0  0  0  0  0  0  0999 V2000\n"
    "    1.4000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.7000    1.2124    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7000    1.2124    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -1.4000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7000   -1.2124    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.7000   -1.2124    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.2000    0.1000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.9000    0.9000    0.0000 R#  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  2  0  0  0  0\n"
    "  2  3  1  0  0  0  0\n"
    "  3  4  2  0  0  0  0\n"
    "  4  5  1  0  0  0  0\n"
    "  5  6  2  0  0  0  0\n"
    "  6  1  1  0  0  0  0\n"
    "  7  8  1  0  0  0  0\n"
    "M  RGP  1   8   1\n"
    "M  END\n";

}  // namespace floatingr1

#endif
