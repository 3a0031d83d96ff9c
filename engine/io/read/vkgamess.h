// The GAMESS interface: the reader of its output (energies, charges,
// potentials on grid points, coordinates, the optimised geometry) and the
// writer of its input deck for the atoms of a selection.
#ifndef VKB_ENGINE_IO_READ_VKGAMESS_H
#define VKB_ENGINE_IO_READ_VKGAMESS_H

// Flag bits of shGamess.
enum : unsigned long long {
  GAMESS_WATER = 0x1000ULL,
  GAMESS_ENERGY = 1ULL << 55,
  GAMESS_CHARGE = 1ULL << 59,
  GAMESS_CARTESIAN = 1ULL << 63
};

// read gamess: 1, or 0 after a reported error.
int rdGamess();
// Whether the loaded output holds the normal-termination line; the input
// is rewound then. Otherwise the command ends with its message naming
// file, and 0.
int gamessNormalExit(const char* file);
// write gamess: the deck of the command's selection; 1, or 0 after an
// error.
int vkWrGamess();
// Writes the deck of the atoms in selection slot (0: every atom of the
// current object) through the shell's output channel, with the options of
// the current command; 1, or 0 after an error.
int shGamess(int slot, unsigned long long flags);

#endif
