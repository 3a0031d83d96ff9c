// Geometry check listings of the show command: bad bonds and over-bonded
// atoms, clashing pairs, hydrogen bonds, and the hydrogen-bond quality of
// a pair that the display and the measurements also use.
#ifndef VKB_ENGINE_IO_WRITE_SHOWCHECKS_H
#define VKB_ENGINE_IO_WRITE_SHOWCHECKS_H

struct S_AT_;

// Flag bits of calc_hbond_ij.
enum : unsigned long long {
  HB_SHARP = 0x200,           // the angle deviation times GRAPHICS.hbondAngleSharpness
  HB_UPDATE = 0x400,          // update the atoms' sums and partners
  HB_NITROGEN = 0x80000,      // nitrogen acceptors count 1.25 times
  HB_DONOR_AREA = 1ULL << 55  // times the donor's stored area value
};

// Bond check of the atoms of slot: bonds longer than 0.7 of the radius sum
// or shorter than 0.6 A, atoms with more than four bonds; both marked in
// out (0: none). options: KF_info prints the syntax, KF_mute keeps the bad
// lines quiet. i_out bonds, i_2out bad bonds, r_out the error fraction. 1.
int shBondInfo(int slot, int out, unsigned long long options);
// Clashing pairs of the current internal-coordinate object (mark: into
// as_out); i_out their count. 1, or 0 after an error.
int shClash(int mark);
// Hydrogen bonds of the current internal-coordinate object into as_out;
// i_out their count. 1, or 0 after an error.
int shHbond();
// The hydrogen-bond quality of x and y (0 when neither can be the
// hydrogen: a name beginning with h, or a metal or ion) at distance scale
// r0; the distance from the hydrogen to the nearest acceptor centre and
// the donor-H-acceptor angle into distance and angle when given.
double calc_hbond_ij(S_AT_* x, S_AT_* y, double* distance, double* angle, unsigned long long flags, double r0);

#endif
