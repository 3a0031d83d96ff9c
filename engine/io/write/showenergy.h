// Listings of the force-field state of the objects: the energy and
// gradient rows (the grid-map check; the evaluation is not built), the
// variables of a selection, tethers and self-tethers, and the deviation
// sum of a variable restraint.
#ifndef VKB_ENGINE_IO_WRITE_SHOWENERGY_H
#define VKB_ENGINE_IO_WRITE_SHOWENERGY_H

struct S_RS;

// show energy (gradient 0) and show gradient (1): the term string and the
// grid-map check; then "[2796] not supported in this configuration". The
// active terms are as before afterwards. 0.
int shEnergy(int gradient);
// 1 when every active grid term has its map "m_" + term; else 0 after the
// warning (none with bit 0x40000 of flags).
int checkTermsMapsConsistency(unsigned long long flags);
// The torsion, angle and bond-length lines of the variables in slot. 1.
int shVariable(int slot);
// The distance restraints violated by more than the command's number
// between its two atom selections (the current object and the first
// object of the first by default); the atoms into as_out and as2_out,
// the count into i_out. 0 after the library or object check.
int sh_cn();
// The variable restraints of the current object whose variables are all
// in the command's variable selection (slot 0 without one), each with
// its penalty. 0 after the library or object check.
int sh_rs();
// Tethers of the atoms (or residues) of the command's selection that are
// at least the command's number away; marks them in as_out. 0 after the
// library or object check.
int shTether();
// Self-tether deviations of the atoms of slot of at least minimum (bit
// 0x40000 of flags: no lines); i_out, i_2out, r_out. 1.
int shSelfTether(int slot, unsigned long long flags, double minimum);
// Sum of weight x deviation^2 over the restraint's variables.
double d2tors(const S_RS* restraint);

#endif
