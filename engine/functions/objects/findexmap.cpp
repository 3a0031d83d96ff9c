// Index on maps: the grid description of a map header, the grid intervals
// along the column, row and section axes, and the grid limits around the
// atoms of a selection.
#include <cstdint>
#include <cstring>

#include "engine/forcefield/energy/cellgrid.h"  // calcMapIndexLimits
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/selslots.h"   // fnNextAtom
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_cell
#include "engine/shell/vars/vkvars.h"

int indexWrongArguments();

namespace findexmap {

// Header words (the CCP4 layout): NC, NR, NS; NCSTART, NRSTART, NSSTART;
// NX, NY, NZ; MAPC, MAPR, MAPS.
enum { kNC = 0, kNCSTART = 4, kNX = 7, kMAPC = 16 };

int32_t word(const S_VAMP* m, int i) {
  int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * i, sizeof v);
  return v;
}

bool axisCode(int32_t v) { return v >= 1 && v <= 3; }

// The grid intervals along axis code k (1 to 3).
int32_t intervals(const S_VAMP* m, int32_t k) { return word(m, kNX + k - 1); }

int arrayResult(S_CMWD* w, const int32_t* v, int n) {
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return indexWrongArguments();
  for (int i = 0; i < n; i++) r->pt[i] = v[i];
  w->value = r;
  return 1;
}

}  // namespace findexmap

int indexMapGrid(S_CMWD* w, long long* s) {  // "I(m)"
  using namespace findexmap;
  const S_VAMP* m = fnSlotPointer<const S_VAMP*>(s[0]);
  if (!m || !m->fi) return indexWrongArguments();
  int32_t v[15] = {0};
  for (int i = 0; i < 3; i++) {
    v[i] = word(m, kNX + i);
    v[3 + i] = word(m, kNC + i);
    v[6 + i] = word(m, kNCSTART + i);
    v[9 + i] = word(m, kMAPC + i);
  }
  if (axisCode(v[9]) && axisCode(v[10]) && axisCode(v[11])) {
    v[12] = intervals(m, v[11]);
    v[13] = intervals(m, v[10]);
    v[14] = intervals(m, v[9]);
  }
  return arrayResult(w, v, 15);
}

int indexMapCell(S_CMWD* w, long long* s) {  // "I(mc)", only "cell"
  using namespace findexmap;
  const S_VAMP* m = fnSlotPointer<const S_VAMP*>(s[0]);
  const S_CMWD* keyword = fnSlotPointer<const S_CMWD*>(s[1]);
  if (!m || !m->fi || !keyword || keyword->code != cm_cell) return indexWrongArguments();
  static const char* const names[] = {"MAPC", "MAPR", "MAPS"};
  int32_t codes[3];
  for (int i = 0; i < 3; i++) {
    codes[i] = word(m, kMAPC + i);
    if (!axisCode(codes[i])) return wrer(" %s index =%d is out of range [1:3]", names[i], codes[i]);
  }
  const int32_t v[3] = {intervals(m, codes[2]), intervals(m, codes[1]), intervals(m, codes[0])};
  return arrayResult(w, v, 3);
}

int indexMapAround(S_CMWD* w, long long* s) {  // "I(ma)"
  using namespace findexmap;
  const S_VAMP* m = fnSlotPointer<const S_VAMP*>(s[0]);
  const int slot = fnSlotOf(fnSlotPointer<const S_VASLAT*>(s[1]));
  if (!m || !m->fi || !fnNextAtom(nullptr, slot)) return indexWrongArguments();
  int lower[3], upper[3];
  if (!calcMapIndexLimits(m, slot, nullptr, lower, upper)) return 0;
  const int32_t v[6] = {lower[0], lower[1], lower[2], upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2]};
  return arrayResult(w, v, 6);
}
