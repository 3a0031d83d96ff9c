// Maps from structure factors: make map factor places a table's real and
// imaginary parts in the packed array of the map's grid and synthesises
// the map; restore map synthesises the array that make factor left there;
// make transform checks its maps and says it is not there yet. The
// synthesis drivers are those of sftransforms.h.
#include "engine/maps/mapfactor.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/maps/mkfactor.h"
#include "engine/maps/sfp1.h"  // sfLimits001
#include "engine/maps/sftransforms.h"
#include "engine/maps/xrayterm.h"     // fugdRF
#include "engine/objects/commands/settable.h"  // currentFactorTable
#include "engine/objects/model/pairread.h"  // restoreCnAtomNames
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"
#include "engine/util/matrix.h"  // clpamp

namespace mapfactor {

int32_t word(const S_VAMP* m, int i) { return mapHeaderWord(m->fi, i); }

bool usable(const S_VAMP* m) { return m && m->fi && m->grid && m->bytes > 1024; }

S_VAMP* mapArgument() {
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  return w ? static_cast<S_VAMP*>(w->value) : nullptr;
}

int synthesise(S_VAMP* m, const int* max, int group) {
  return group == 19 ? factor2map019(m, max[0], max[1], max[2], 1) : factor2map001(m, max[0], max[1], max[2], 1);
}

// The two arrays of real and imaginary parts: the table's ac and bc, else
// two real-array arguments.
int parts(const S_VATB* t, const S_VADBAY** re, const S_VADBAY** im) {
  const int ac = sfColumn(t, WD_RARRAYCONST, "ac"), bc = sfColumn(t, WD_RARRAYCONST, "bc");
  if (ac >= 0 && bc >= 0) {
    *re = static_cast<const S_VADBAY*>(t->tb[ac]);
    *im = static_cast<const S_VADBAY*>(t->tb[bc]);
  } else {
    *re = gecmdbay();
    *im = *re ? gecmdbay() : nullptr;
  }
  if (!*re || !*im)
    return wrer("[3054] please indicate 2 real arrays of Real and Im parts of structure factors\n\t(default %s.ac and "
                "%s.bc were not found)",
                t->name, t->name);
  if ((*re)->size != t->nRow)
    return wrer("[3055] 1st array (Real part) has incompatible length [%d] with the str.factors table [%d]",
                (*re)->size, t->nRow);
  if ((*im)->size != t->nRow)
    return wrer("[3056] 2nd array (Im   part) has incompatible length [%d] with the str.factors table [%d]",
                (*im)->size, t->nRow);
  return 1;
}

// Step 7: the grid cleared, each row within the limits at its element.
void place(S_VAMP* m, const S_VATB* t, const int* hkl, const S_VADBAY* re, const S_VADBAY* im, const int* max,
           int group) {
  const long long values = static_cast<long long>(word(m, 0)) * word(m, 1) * word(m, 2);
  std::memset(m->grid, 0, static_cast<size_t>(values) * sizeof(float));
  int rows = sfRows(t, hkl, 3);
  if (re->size < rows) rows = re->size;
  if (im->size < rows) rows = im->size;
  const int* h = static_cast<const S_VAIIAY*>(t->tb[hkl[0]])->pt;
  const int* k = static_cast<const S_VAIIAY*>(t->tb[hkl[1]])->pt;
  const int* l = static_cast<const S_VAIIAY*>(t->tb[hkl[2]])->pt;
  const int hmin = group == 19 ? 0 : -max[0], kmin = group == 19 ? 0 : -max[1];
  for (int i = 0; i < rows; i++) {
    if (h[i] < hmin || h[i] > max[0] || k[i] < kmin || k[i] > max[1] || l[i] < 0 || l[i] > max[2]) continue;
    const long long at = group == 19 ? sfIndex019(h[i], k[i], l[i], max[0], max[2])
                                     : sfIndex001(h[i], k[i], l[i], max[0], max[1], max[2]);
    m->grid[at] = static_cast<float>(re->pt[i]);
    m->grid[at + 1] = static_cast<float>(im->pt[i]);
  }
}

int restoreMap() {
  S_VAMP* m = sh->currentMap;
  if (!usable(m)) return wrer("[3063] no map loaded");
  S_VAIIAY* a = gecmiiay();
  if (!a || a->size != 3 || !a->pt) return wrer("[3064] Iarray expected (must contain 3 numbers: maxh,maxk,maxl)");
  int max[3];
  for (int i = 0; i < 3; i++) {
    if (a->pt[i] < 0) return wrer("[3064] Iarray expected (must contain 3 numbers: maxh,maxk,maxl)");
    max[i] = a->pt[i];
  }
  const int group = sfSyncGroup(m);
  if (group != 1 && group != 19) return sfGroupRefused(3065);
  sfLimits001(m, &max[0], &max[1], &max[2]);
  if (!sfBoxFits(m, max, group)) return 0;
  if (!synthesise(m, max, group)) return 0;
  clpamp(m);
  return 1;
}

}  // namespace mapfactor

int vkMkMapFactor() {
  namespace mf = mapfactor;
  S_VATB* t = gecmtb(nullptr);
  if (!t) t = currentFactorTable();
  if (!t) return wrer("[3051] no Sfactors found");
  S_VAMP* m = mf::mapArgument();
  if (!m) m = sh->currentMap;
  if (!mf::usable(m)) return wrer("[3052] no map present. Hint: create empty map first! ( make map a_!* [...parameters...])");
  int hkl[3];
  if (!sfHklColumns(t, hkl)) return wrer("[3053] h, k, and/or l columns not found in the table  %s", t->name);
  int max[3];
  S_VAIIAY* given = gecmiiay();
  if (given && given->size == 3 && given->pt) {
    for (int i = 0; i < 3; i++) max[i] = given->pt[i] < 0 ? 0 : given->pt[i];
  } else {
    sfTableLimits(t, hkl, max);
  }
  const S_VADBAY *re = nullptr, *im = nullptr;
  if (!mf::parts(t, &re, &im)) return 0;
  const int group = sfSyncGroup(m);
  if (group != 1 && group != 19) return sfGroupRefused(3057);
  // Coefficients never go past the grid: limits it cannot hold are cut as
  // make factor cuts them.
  sfLimits001(m, &max[0], &max[1], &max[2]);
  if (!sfBoxFits(m, max, group)) return 0;
  mf::place(m, t, hkl, re, im, max, group);
  if (!mf::synthesise(m, max, group)) return 0;
  clpamp(m);
  if (settingOn("l_info")) wrou(" Info> map %s calculated from str.factor components %s and %s\n", m->name, re->name, im->name);
  return 1;
}

int vkRestore() {
  if (gecmop(cm_distance)) return restoreCnAtomNames();
  // One evaluation of the X-ray term; its energy is not kept.
  if (gecmop(cm_factor)) {
    double energy = 0;
    return fugdRF(&energy);
  }
  if (gecmop(cm_map)) return mapfactor::restoreMap();
  return wrer("[3062] restore what?");
}

int vkMkTransform() {
  namespace mf = mapfactor;
  S_VAMP* in = mf::mapArgument();
  if (!in) in = sh->currentMap;
  if (!mf::usable(in)) return wrer("[3058] no map loaded");
  if (sfSyncGroup(in) != 1) return wrer("[3059] only sym.group 1 may be used\n\tHint: set  %s=1", "defSymGroup");
  S_VAMP* out = mf::mapArgument();
  if (!mf::usable(out)) return wrer("[3060] Syntax: make transform map_in map_out\n\tHint:  map_out=map_in  and retry");
  // The synthesis over the second map's grid leads nowhere yet: the
  // command says so before it changes any map.
  return wrer("[3061] ...patience! It is not here yet");
}
