// The grid-term table (gridterms.h): the template rows, the shell's copy,
// and the lookup of the active grid terms' maps by name with the check that
// they share one grid.
#include "engine/forcefield/energy/gridterms.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/energy.h"  // TM_*
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

const S_GRTERM grTerms_[GR_ROWS] = {
    {TM_GH, {}, {"m_gh"}},
    {TM_GC, {}, {"m_gc", "m_gl"}},
    {TM_GE, {}, {"m_ge", "m_ga", "m_gd"}},
    {TM_GB, {}, {"m_gb"}},
    {TM_GS, {}, {"m_gs"}},
    {TM_GP, {}, {"m_g1", "m_g2", "m_g3", "m_g4", "m_g5", "m_g6", "m_g7"}},
    {TM_EL, {}, {"m_el"}},
};

S_GRTERM* grTermTable() {
  if (!sh) return nullptr;
  if (!sh->grTerms && (sh->grTerms = NNEW(S_GRTERM, GR_ROWS)))
    std::memcpy(sh->grTerms, grTerms_, sizeof grTerms_);
  return sh->grTerms;
}

void freeGrTermTable() {
  if (!sh) return;
  std::free(sh->grTerms);
  sh->grTerms = nullptr;
}

namespace gridterms {

// Maps each grid term reads: gh, gc, ge, gb, gs, gp.
const int kMapsUsed[GR_EL] = {1, 2, 3, 1, 1, 7};

// The shell map variable of that name, or null.
S_VAMP* findMap(const char* name) {
  int type = 0;
  void* v = name ? fnimnaValue(name, &type) : nullptr;
  S_VAMP* m = type == WD_MAP ? static_cast<S_VAMP*>(v) : nullptr;
  return m && m->fi && m->bytes >= 1024 ? m : nullptr;
}

// Same grid: counts, start indices, intervals (32-bit words 0-2, 4-9) and
// the three cell lengths (floats 10-12); the mode (word 3) is not compared.
bool sameGrid(const S_VAMP* a, const S_VAMP* b) {
  const int32_t* p = static_cast<const int32_t*>(a->fi);
  const int32_t* q = static_cast<const int32_t*>(b->fi);
  for (int k = 0; k < 10; ++k)
    if (k != 3 && p[k] != q[k]) return false;
  const float* f = static_cast<const float*>(a->fi);
  const float* g = static_cast<const float*>(b->fi);
  for (int k = 10; k < 13; ++k)
    if (f[k] != g[k]) return false;
  return true;
}

bool on(int term) { return sh->terms && sh->terms[term].active; }

}  // namespace gridterms

int linkGridTermMaps(int bornMode) {
  using namespace gridterms;
  S_GRTERM* t = grTermTable();
  if (!t) return 0;
  if (on(TM_SF)) t[GR_GE].maps[1] = findMap(t[GR_GE].names[1]);
  const S_VAMP* reference = nullptr;
  for (int r = 0; r < GR_EL; ++r) {
    S_GRTERM& row = t[r];
    if (!on(row.term)) continue;
    const char* code = sh->terms[row.term].code;
    for (int i = 0; i < kMapsUsed[r]; ++i) {
      row.maps[i] = findMap(row.names[i]);
      if (row.maps[i]) continue;
      if (i == 0) return wrer("[2982] map %s required by terms \"%s\" not found", row.names[i], code);
      if (bornMode && r == GR_GE) return wrer("[2983] map %s required by terms \"%s\" not found", row.names[i], code);
    }
    if (!reference) reference = row.maps[0];
    else if (!sameGrid(reference, row.maps[0])) return wrer("[2985]  All potential maps used should have the same dimensions");
  }
  return 1;
}
