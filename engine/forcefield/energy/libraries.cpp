// The library chains of rdLibrary and the release of the tables they fill.
#include "engine/forcefield/energy/libraries.h"

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/pmf.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // rd_krcd
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace libraries {

typedef int (*Reader)(const char* name, unsigned long long flags);

int residueTypes(const char*, unsigned long long flags) { return rd_rety(1, flags); }
int colours(const char*, unsigned long long flags) { return rd_krcd(flags); }

enum { MOST_READERS = 12 };

struct S_CHAIN {
  int keyword;
  Reader readers[MOST_READERS + 1];  // null-terminated
};

const S_CHAIN kChains[] = {
    {cm_color, {colours}},
    {cm_atom, {rd_atcd}},
    {cm_charge, {rd_chty}},
    {cm_drestraint, {rd_cnty}},
    {cm_energy, {rd_vwty_old}},
    {cm_residue, {residueTypes}},
    {cm_vrestraint, {rd_rsty}},
    {cm_all,
     {rd_aacmmt, rd_atcd, residueTypes, rd_hdty, rd_hbty, rd_bbty_old, rd_bsty_old, rd_toty_old,
      rd_vwty_old, rd_rsty, rd_cnty, rd_chty}},
    {cm_mmff, {rd_bbty, rd_bsty, rd_toty, rd_vwty, rd_nwtoty}},
};

// cm_all in its order without rd_rsty and rd_chty, which no later reader
// of the chain needs, and with the torsion types' maps left for their first
// use: about a quarter of start-up's time went to them.
const S_CHAIN kStartupChain = {
    cm_all,
    {rd_aacmmt, rd_atcd, residueTypes, rd_hdty, rd_hbty, rd_bbty_old, rd_bsty_old, rd_toty_startup, rd_vwty_old,
     rd_cnty}};

const S_CHAIN* chainOf(int keyword) {
  for (const S_CHAIN& c : kChains)
    if (c.keyword == keyword) return &c;
  return nullptr;
}

int runChain(const S_CHAIN& chain, const char* name, unsigned long long flags) {
  // The readers push and pop the buffer themselves; keeping the three
  // values here as well makes a reader that leaves its own text behind
  // harmless to the text being read around this call.
  char* bf = sh->gbfibf;
  char* po = sh->gbfipo;
  long long ln = sh->gbfiln;
  int ok = 1;
  for (int k = 0; ok && chain.readers[k]; k++) ok = chain.readers[k](name, flags);
  sh->gbfibf = bf;
  sh->gbfipo = po;
  sh->gbfiln = ln;
  return ok;
}

// Reads a deferred table with its information line off, as start-up reads
// it; the reader clears the flag (a failed read is not tried again).
int readDeferred(unsigned char& deferred, Reader reader) {
  if (!deferred) return 1;
  deferred = 0;
  S_CHAIN one = {cm_all, {reader}};
  int type = 0;
  S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
  if (type != WD_LOGICAL) info = nullptr;
  unsigned char was = info ? info->value : 0;
  if (info) info->value = 0;
  int ok = runChain(one, nullptr, FF_SIMPLE);
  if (info) info->value = was;
  return ok;
}

}  // namespace libraries

int rdLibrary(const char* name, int keyword, unsigned long long flags) {
  using namespace libraries;
  if (!(flags & FF_SIMPLE) && keyword == cm_mmff) gecmst(nullptr);
  const S_CHAIN* chain = chainOf(keyword);
  if (!chain) return 0;
  return runChain(*chain, name, flags);
}

int rdStartupLibraries() {
  using namespace libraries;
  if (!runChain(kStartupChain, nullptr, FF_SIMPLE)) return 0;
  // Set after the chain: a table read before (by a command) stays as read.
  sh->chargeIncrementsDeferred = sh->bci ? 0 : 1;
  sh->vrestraintTypesDeferred = sh->rsty ? 0 : 1;
  return 1;
}

int ffNeedChargeIncrements() { return libraries::readDeferred(sh->chargeIncrementsDeferred, rd_chty); }

int ffNeedVrestraintTypes() { return libraries::readDeferred(sh->vrestraintTypesDeferred, rd_rsty); }

void freeParamLibraries() {
  freeAtomCodeNames();
  freeVariableRestraintTypes();
  freeVdwTypes();
  freeCovalentTypes();
  freeResidueTypeBlocks();
  freeCompMatrices();
  freeNonbondedTypes();
  freeRestraintTypes();
  freePmf();
}
