// The set-up steps of a Monte Carlo run that the montecarlo command
// (montecarlo.cpp) calls: the residue-energy arrays, the switchable site
// residues, the superimposed or tethered molecules, the local-deformation
// loops and the settings listing.

#include <cstring>

#include "engine/forcefield/energy/mcrun.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/objects/build/ictree.h"   // vkge
#include "engine/objects/build/objnames.h"  // rest
#include "engine/objects/model/fixvars.h"  // unfixMsVtVa
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"   // S_RETY
#include "engine/objects/model/selslots.h"  // V_copycuob, residueAtoms, atomCode
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/exprwords.h"  // takeVarSlot
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace mcsetup {

// Prepares a Monte Carlo run on the current object and leaves its results in the shared variables
// of mcstate.h. Steps that can fail return 0 after a message and 1 otherwise. The site and loop
// steps read mcva, so mkmcva has to fill it first. setupSite clears the presence bit of the site's
// side chains and siteBackOn sets it again; both find the residues through sl_site, which must
// stay unchanged between the two calls.
const int kWaterClass = 11;

int residueCount(const S_OB* ob) {
  int n = 0;
  for (S_ML* m = ob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next) n++;
  return n;
}

// The two real arrays of the residue choice. 1, or 0 after the error.
int residueArrays() {
  S_VADBAY* mean = gecmdbay();
  if (!mean) return wrer("[1961] array of mean residue energies not specified");
  // Both arrays need exactly one element per residue, counted over all molecules of the object:
  // two molecules of 120 and 3 residues need size 123.
  const int n = residueCount(sh->cuob);
  if (mean->size != n)
    return wrer("[1962] wrong size [%d] of array of mean residue energies; target_size= [%d]", mean->size, n);
  S_VADBAY* sigma = gecmdbay();
  if (!sigma) return wrer("[1963] array of residue energy RMSDs not specified");
  if (sigma->size != n)
    return wrer("[1964] wrong size [%d] of array of residue energie RMSDs; target_size=[%d]", sigma->size, n);
  // The first two pointers are borrowed from the command's arrays, which must outlive their use
  // here; only re_work is allocated by this function. Asking for at least one element keeps an
  // object without residues from requesting an empty block.
  re_ener = mean->pt, re_sigm = sigma->pt;
  re_work = NNEW0(double, n > 0 ? n : 1);
  return re_work != nullptr;
}

// The atom of residue r named name, null without one.
S_AT* residueAtom(S_RE* r, const char* name) {
  // The atoms of a residue lie together in the chain, so the walk ends at the first atom of
  // another residue.
  for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

bool isWater(const S_RE* r) { return r->rety && r->rety->classIndex == kWaterClass; }
bool isAminoAcid(const S_RE* r) { return r && r->rety && r->rety->classIndex == 0; }

// One selected atom is enough to put the whole residue in the site.
bool inSite(S_RE* r) {
  for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next)
    if (a->selMask & sl_site) return true;
  return false;
}

// Presence of the side-chain atoms between "cb" and "c".
void switchSideChain(S_RE* r, bool on) {
  // The walk starts after cb, so cb itself stays present. With the atoms n, ca, cb, cg, cd, c, o
  // only cg and cd change. Without a c it would run on to the residue's end, which is why
  // setupSite looks for c first.
  S_AT* cb = residueAtom(r, "cb");
  if (!cb) return;
  for (S_AT* a = cb->next; a && a->re == r && std::strcmp(a->name, "c"); a = a->next)
    a->selMask = on ? (a->selMask | 1u) : (a->selMask & ~1u);
}

// Only torsions count, and only the first two letters of the name are compared, so xi1 and xi2
// both match.
bool hasXiVariable(const S_RE* r) {
  for (int i = 0; i < nmcva; i++)
    if (mcva[i].ty == MV_TOR && mcva[i].at->re == r && !std::strncmp(mcva[i].at->vk->tName, "xi", 2)) return true;
  return false;
}

// The switchable residues: checked, side chains off, their switching
// energies summed. 1, or 0 after the message.
int setupSite() {
  for (S_ML* m = sh->cuob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next) {
      if (!inSite(r)) continue;
      const bool water = isWater(r);
      // Water has no side chain to switch, so it skips the xi, cb and c checks, yet its energy and
      // count are still added below.
      if (!water && !hasXiVariable(r))
        return wrer(" No Monte-Carlo xi angles in site or water residue %s; at least one expected \n", rest(r));
      if (!water) {
        S_AT* cb = residueAtom(r, "cb");
        if (!cb) return wrer(" Weird residue %s with no Cbeta atom\n", rest(r));
        bool c = false;
        for (S_AT* a = cb->next; a && a->re == r; a = a->next) c = c || !std::strcmp(a->name, "c");
        if (!c) return wrer(" Weird residue %s with no C atom\n", rest(r));
        switchSideChain(r, false);
      }
      // Neither total is reset here: both add to what they already hold.
      mcCorrection += r->onen;
      nSwitchedOff++;
    }
  return 1;
}

void siteBackOn() {
  for (S_ML* m = sh->cuob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next)
      if (inSite(r) && !isWater(r)) switchSideChain(r, true);
}

// The first three atoms of sl_super in molecule m; their number.
int superAtoms(S_ML* m, S_AT* out[3]) {
  // Counting stops at three because setupSuper only needs to tell none, too few and enough apart.
  int n = 0;
  for (S_RE* r = m->firstRes; r && n < 3; r = r->next)
    for (S_AT* a = residueAtoms(r); a && a->re == r && n < 3; a = a->next)
      if (a->selMask & sl_super) out[n++] = a;
  return n;
}

// The superimpose and tether checks, freeing the placing variables. 1, or
// 0 after the message.
int setupSuper() {
  bool rebuilt = false;
  for (S_ML* m = sh->cuob->firstMol; m; m = m->next) {
    S_AT* at[3] = {nullptr, nullptr, nullptr};
    const int n = superAtoms(m, at);
    // A molecule without selected atoms takes no part and is skipped; one or two selected atoms
    // are an error.
    if (n == 0) continue;
    if (vx_tether)
      for (int i = 0; i < n; i++)
        if (!at[i]->vk || !at[i]->vk->tetherTo) return wrer("[1969]  Atoms selected in 'tether' option must be tethered first");
    if (n < 3) return wrer("[1968]  At least 3 atoms per molecule must be selected for superimpose");
    S_AT* v1 = m->firstRes ? residueAtoms(m->firstRes) : nullptr;
    if (!v1 || atomCode(v1) != 302) continue;
    if (unfixMsVtVa(m) > 0) {
      if (settingOn("l_warn")) wrwarn(" Warning> [204] some of 6 virtual variables were fixed: use montecarlo vs_1 vs_mol//?vt* \n");
      rebuilt = true;
    }
  }
  // One rebuild after the loop serves all molecules whose variables were freed.
  if (rebuilt) vkge();
  return 1;
}

// The record must exist; mkmcva ensures this by listing only variables of atoms that have one.
const char* varName(const S_MCVA& v) {
  return v.ty == MV_TOR ? v.at->vk->tName : v.ty == MV_ANG ? v.at->vk->aName : v.at->vk->bName;
}

// The loops of the local deformation and their listing. 1, or 0 after the
// message.
int setupLocal() {
  if (settingInteger("nLocalDeformVar", 10) < 7) return wrer("[1971] too small nLocalDeformVar");
  if (!mkmcloops()) return 0;
  if ((olfesl = takeVarSlot()) < 0) return 0;
  // Slot 0 holds the free flags; the copy in olfesl keeps them while local moves change which
  // variables are free.
  V_copycuob(olfesl, 0);
  if (!settingOn("l_info") && !settingOn("l_warn")) return 1;
  int loop = 0;
  for (int i = 0; i < nmcva; i++) {
    // The sign and value of loop mark the ends. For a loop from element 4 to 13, element 4 holds
    // -13 and prints the header, the members hold 13, and element 13 equals its own index and
    // prints the end line. Zero means outside any loop.
    const int l = mcva[i].loop;
    if (l < 0) wrou("  Loop %d: --------------\n", ++loop);
    if (l != 0) wrou("    %s %s\n", varName(mcva[i]), mcva[i].at->name);
    if (l > 0 && l == i) wrou("  End of loop %d --------\n", loop);
    const char* n = mcva[i].at->name;
    if (l == 0 && (!std::strcmp(n, "n") || !std::strcmp(n, "ca") || !std::strcmp(n, "c")) && settingOn("l_warn"))
      wrwarn(" Warning> backbone variable %s (%s  atom) is out of loop\n", varName(mcva[i]), n);
  }
  return 1;
}

// The second argument of each setting call is its fallback. mncalls 100, tolGrad 0.05 and drop 10
// repeat those in minimize.cpp, so change them together or the listing will differ from what the
// minimiser uses.
void printSettings(bool fast) {
  wrou(" mncallsMC= %d mncalls= %d tolGrad= %f drop= %.2f\n", static_cast<int>(settingInteger("mncallsMC", 1000)),
       static_cast<int>(settingInteger("mncalls", 100)), settingReal("tolGrad", 0.05), settingReal("drop", 10));
  wrou(" %-12s %-12s \n", "minimizeMethod", settingWord("minimizeMethod", "auto"));
  wrou(" temperature= %-7.1f mcShake= %.1f [A] mcStep= %.1f [deg]\n", settingReal("temperature", 300),
       settingReal("mcShake", 2), settingReal("mcStep", 180));
  wrou(" Nof_MC_Variables= %d Nof_Min_Variables= %d\n", nmcva, sh->nvafe);
  if (fast)
    wrou(" Only variables with gradient higher than %f will be locally minimized \n",
         settingReal("selectMinGrad", 1.5));
  wrou(" vicinity=   %-7.1f mnconf= %d\n", settingReal("vicinity", 15), static_cast<int>(settingInteger("mnconf", 50)));
  const char* names[3] = {"rejectAction", "visitsAction", "highEnergyAction"};
  const char* limits[3] = {"mnreject", "mnvisits", "mnhighEnergy"};
  const char* fallback[3] = {"heat", "heat", "stackjump"};
  bool random = false;
  for (int i = 0; i < 3; i++) {
    const char* w = settingWord(names[i], fallback[i]);
    wrou(" %-12s %-12s %4d\n", names[i], w, static_cast<int>(settingInteger(limits[i], 0)));
    // One action set to random is enough for the mcJump line to be printed.
    random = random || !std::strcmp(w, "random");
  }
  if (random) wrou(" \"random\" action amplitude mcJump = %.2f\n", settingReal("mcJump", 30));
}

}  // namespace mcsetup
