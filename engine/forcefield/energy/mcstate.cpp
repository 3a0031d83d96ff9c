// The shared state of the conformational searches (see mcstate.h) and its
// release.
#include "engine/forcefield/energy/mcstate.h"

#include <cstdlib>

// Defines the variables the searches share; all start at zero or null except lcsl, whose -1 makes
// mkmcloops return 0 until a slot is set.
int vx_mc, vx_tabu, vx_reverse, vx_output, vx_dash, vx_residue, vx_fastmc, vx_bfactor, vx_occupancy,
    vx_loop, vx_heavy, vx_map, vx_tautomer, vx_racemic, vx_tcycle, vx_local, vx_localStep, vx_super,
    vx_tether, vx_site;
uint32_t sl_super, sl_site;
int lcsl = -1;
int numcsl, olfesl;
S_MCVA* mcva;
int nmcva;
S_RS** wkrs;
int nrsva;
double* olva;
int nolva;
double tkcu, tklo, tMax, tMin, tPeriod, tPhase;
double *re_ener, *re_sigm, *re_work;
double mcCorrection;
int nSwitchedOff;

// The zone pointers in mcva point into wkrs, so both go together. Nulling them makes a repeated
// call harmless.
void dtmcva() {
  std::free(mcva);
  mcva = nullptr;
  nmcva = 0;
  std::free(wkrs);
  wkrs = nullptr;
  nrsva = 0;
}
