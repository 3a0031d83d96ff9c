// The dot surface of atom selections: accessible areas per atom and their
// sum, the enclosed volume, Born and acceptor areas, Gaussian marks in the
// current map and the accessible dots as an array.
#ifndef VKB_ENGINE_FORCEFIELD_DOTSURFACE_SERVICES_H
#define VKB_ENGINE_FORCEFIELD_DOTSURFACE_SERVICES_H

// Option bit: neighbours only from the atom's own molecule.
const unsigned long long DTSF_SAME_MOLECULE = 0x400000000000ull;

// Dot surface of the atoms marked in selSlot and slot 0, hidden by the
// atoms marked in envSlot and slot 0, over every object marked in both.
// mode is a command-word code: cm_area (each atom's accessible area, or
// fraction under accessMethod "relative surface", into S_AT::area, the
// total into r_out), cm_volume (the enclosed volume into r_out), cm_born
// (areas on spheres deepened by mimelDepth), cm_hbond (areas of the
// acceptors' lone-pair spheres), cm_grid (marks in sh->currentMap),
// cm_matrix (*out: scratch space holding a float count c and c triples
// x, y, z of the accessible dots). cm_display is refused; any other code
// counts areas like cm_area without r_out. 1, or 0 after the message.
int mkdtsf(int selSlot, int envSlot, int mode, unsigned long long flags, void** out);

#endif
