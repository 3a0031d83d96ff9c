// Bond-stretching, angle-bending and torsion parameters: the classic
// tables by their own type numbers, the MMFF entries behind them found by
// numeric keys, the torsion maps with their interpolation coefficients and
// the Fourier torsion series.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_COVALENT_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_COVALENT_H

#include "engine/forcefield/energy/forcefield_services.h"  // S_BSTY, S_BBTY, S_TOTY
#include "engine/shell/interp/vkshell.h"

enum {
  BS_CLASSIC = 100, BS_MMFF = 600,
  BB_CLASSIC = 300, BB_MMFF = 2600,
  TO_CLASSIC = 400, TO_EXTRA_END = 800, TO_MMFF_END = 2000,
  TO_MAPS = 11, NWTO_SERIES = 500
};

// Energy factors of the MMFF force constants.
const double MMFF_BOND_FACTOR = 71.96625;
const double MMFF_ANGLE_FACTOR = 71.96568080495746;

// A Fourier series of one named torsion.
struct S_NWTOTY {
  double a0;
  double a[6], b[6];
  unsigned long long count[2];
  char residue[5];
  char torsion[11];
};

// The readers of the built-in texts (name only resolved): 1, or 0 after
// the error.
int rd_bsty_old(const char* name, unsigned long long flags);
int rd_bbty_old(const char* name, unsigned long long flags);
int rd_toty_old(const char* name, unsigned long long flags);
// The same without the maps, which torsionMaps reads at their first use:
// start-up's load.
int rd_toty_startup(const char* name, unsigned long long flags);
int rd_nwtoty(const char* name, unsigned long long flags);
int rd_bsty(const char* name, unsigned long long flags);
int rd_bbty(const char* name, unsigned long long flags);
int rd_toty(const char* name, unsigned long long flags);

// The MMFF keys of a bond, an angle (t2 central) and a torsion.
int mmffBondKey(int c, int t1, int t2);
int mmffAngleKey(int c, int t1, int t2, int t3);
int mmffTorsionKey(int c, int t1, int t2, int t3, int t4);
int mmffOopKey(int t1, int t2, int t3, int t4);
// The key of a torsion name line from the name numbers of its four names
// (0 for the wildcard); it wraps modulo 2^32 like the lookups computing it.
int nameTorsionKey(int a, int b, int c, int d);

namespace covalent {
// The atom-code name of two characters at column (a blank second one
// dropped) into name, looked up with fnatcd; -1 when unknown or beyond
// the line's end (name then empty).
int nameAt(const char* line, int column, char* name);
}  // namespace covalent

// Fills the coefficients of a map: 6 per cell of a one-row map (the cubic
// in descending powers of the cell fraction, then its derivative's), 16 per
// cell otherwise (c[i][j] of t^i u^j, t down the rows, u along a row, at
// 16 * (row * m + column) + 4i + j).
void mkInterpolQf(S_VKSHELL_::S_TOMAP* map);
// The torsion maps (sh->tomaps, sh->ntomaps + 1 of them) with their
// coefficients: a load from inside the engine leaves those for this first
// use, and start-up's load (rd_toty_startup) the maps themselves.
const S_VKSHELL_::S_TOMAP* torsionMaps();
// The one-row cubic of a periodic row of m points into coef (6 per cell).
void rowCubic(const float* y, int m, float* coef);
// Frees the maps and the Fourier series.
void freeCovalentTypes();

#endif
