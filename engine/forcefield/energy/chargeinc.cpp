// The MMFF charge increment reader: partial increments give the defaults of
// every pair, then the bond increments of the same text override them.
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/libraries.h"  // ffNeedChargeIncrements
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace chargeinc {

// Fills the square table sh->bci in two passes over one text and serves lookups from it. rd_chty
// allocates the tables, has partialIncrements collect one value per type, spreads their
// differences over all pairs, then rewinds so that bondIncrements can overwrite single pairs. The
// order matters: defaults written later would wipe out the specific values. bciAt first gives a
// deferred read its chance, and freeNonbondedTypes drops these tables with the hydrogen-bond ones.
const int kLast = BCI_TYPES - 1;

float& at(int a, int b) { return sh->bci[a * BCI_TYPES + b]; }

// Pass 1: the "pbci " lines into pbci and the factors; the highest type, or
// -1 after the error.
int partialIncrements(float* pbci) {
  // highest starts at 0, so rd_chty takes a result of 0 as "no data found".
  int lineNo = 0, highest = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (!ffRecord(line, "pbci ")) continue;
    int t = -1;
    float inc, factor;
    if (ffScan(line + 5, "%*d %d %f %f", &t, &inc, &factor) != 3 || t < 0) {
      ffClose(1, "[3552] while reading line %d from %s", lineNo, ffLabel());
      return -1;
    }
    if (t > kLast) {
      wrer("[2357] ignored data for MMFF atom type %d>%d", t, kLast);
      continue;
    }
    pbci[t] = inc;
    sh->bciFactor[t] = factor;
    if (t > highest) highest = t;
    if (settingOn("l_bug")) wrou("pbci 0 %3d  %8.3f\n", t, inc);
  }
  return highest;
}

// Pass 2: every line but comments ('#', '*'), "pbci" lines ('p') and empty
// ones is a bond increment; 0 after the error.
int bondIncrements() {
  int lineNo = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (!line[0] || line[0] == '#' || line[0] == '*' || line[0] == 'p') continue;
    int bt = -1, i = -1, j = -1;
    float inc;
    if (ffScan(line, "%d %d %d %f", &bt, &i, &j, &inc) != 4 || bt < 0 || i < 0 || j < 0)
      return ffClose(1, "[3553] while reading line %d from %s", lineNo, ffLabel());
    if (i == j && inc != 0) {
      wrer("[2359] ignored data for MMFF atom types %d==%d with bci=%.3f != 0.0", i, j, inc);
      continue;
    }
    if (bt > 1) {
      if (settingOn("l_bug")) wrou(" debug> skipping bt=%d %d %d\n", bt, i, j);
      continue;
    }
    // The larger type goes first, and swapping the pair turns the sign. The two halves of the
    // table then serve the two bond types: "0 1 5 0.1" stores -0.1 at (5,1), while "1 1 5 0.1"
    // stores -0.1 at (1,5).
    if (i < j) {
      int s = i;
      i = j;
      j = s;
      inc = -inc;
    }
    // After the swap i is the larger type, so this one test covers both.
    if (i > kLast) {
      wrer("[2360] ignored data for MMFF atom type %d>%d", i, kLast);
      continue;
    }
    if (bt == 0)
      at(i, j) = inc;
    else
      at(j, i) = inc;
  }
  return 1;
}

}  // namespace chargeinc

// The table pointer is tested after the call that may load it; a missing table or a type out of
// range gives 0.
float bciAt(int a, int b) {
  ffNeedChargeIncrements();
  if (!sh->bci || a < 0 || b < 0 || a >= BCI_TYPES || b >= BCI_TYPES) return 0;
  return sh->bci[a * BCI_TYPES + b];
}

int rd_chty(const char*, unsigned long long) {
  using namespace chargeinc;
  sh->chargeIncrementsDeferred = 0;  // read now, for good or ill
  ffLibName("LIBRARY.bci");
  if (!sh->bci && !(sh->bci = NNEW0(float, BCI_TYPES * BCI_TYPES))) return 0;
  if (!sh->bciFactor && !(sh->bciFactor = NNEW0(float, BCI_TYPES))) return 0;
  std::memset(sh->bciFactor, 0, sizeof(float) * BCI_TYPES);
  float pbci[BCI_TYPES] = {0};
  if (!ffOpenText(parText(PT_VEKBCI), parTextLabel(PT_VEKBCI))) return 0;
  int c = partialIncrements(pbci);
  if (c < 0) return 0;
  if (c == 0) wrer("[2358] pbci-data was not found in %s", ffLabel());
  // Both halves get the same value, not opposite signs: the smaller type's increment minus the
  // larger's. With 0.1 for type 1 and -0.2 for type 5, (1,5) and (5,1) both hold 0.3.
  for (int k = 0; k <= c; k++)
    for (int i = k; i <= c; i++) at(i, k) = at(k, i) = pbci[k] - pbci[i];
  brewind();
  if (!bondIncrements()) return 0;
  // Set only once both passes have succeeded; it is the highest type number, not a count of lines.
  sh->nbci = c;
  return ffClose(0, " Info> %4dx%d bond charge increment parameters read from %s", c, c, ffLabel());
}

// Each pointer is cleared after its free, so a second call does no harm and rd_chty allocates
// afresh.
void freeNonbondedTypes() {
  sh->chargeIncrementsDeferred = 0;
  free(sh->hbsq);
  sh->hbsq = nullptr;
  sh->nhbty = 0;
  free(sh->hdty);
  sh->hdty = nullptr;
  sh->nhdty = 0;
  free(sh->bci);
  sh->bci = nullptr;
  free(sh->bciFactor);
  sh->bciFactor = nullptr;
  sh->nbci = 0;
}
