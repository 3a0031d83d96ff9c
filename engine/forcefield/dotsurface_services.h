// The dot surface in the two modes the map and Born-radius commands use:
// the accessible area per atom with the dot spheres deepened by
// mimelDepth (born), and a Gaussian mark of every accessible dot stamped
// into the shell's current map (grid).
#ifndef VKB_ENGINE_FORCEFIELD_DOTSURFACE_SERVICES_H
#define VKB_ENGINE_FORCEFIELD_DOTSURFACE_SERVICES_H

// Option bit: neighbours only from the atom's own molecule.
const unsigned long long DTSF_SAME_MOLECULE = 0x400000000000ull;

// Dot surface of the atoms marked in selSlot and slot 0, hidden by the
// atoms marked in envSlot and slot 0, over every object marked in both.
// mode is a command-word code: cm_born (each atom's accessible area into
// S_AT::area) or cm_grid (marks in sh->currentMap); every other mode is
// refused. out is unused in these modes. 1, or 0 after the message.
int mkdtsf(int selSlot, int envSlot, int mode, unsigned long long flags, void** out);

#endif
