// The least form of the alignment's distance matrix: plain percentage
// identity over the aligned columns, in place of the subsystem's scored
// comparison.
#include "engine/shell/sequence_services.h"

#include "engine/shell/scratch.h"
#include "engine/shell/vkvars.h"
#include "engine/util/vkalloc.h"

namespace sequence_services {

// Residue letter at position p of the member, or 0 for a gap or a position
// outside its residues.
char residueAt(const S_VASE* s, int p) {
  return s && s->se && p >= 0 && p < s->length ? s->se[p] : 0;
}

int distance(const S_VAAL* a, int x, int y) {
  int both = 0, same = 0;
  for (int c = 0; c < a->length; c++) {
    char u = residueAt(a->se[x], a->al[x][c]), v = residueAt(a->se[y], a->al[y][c]);
    if (!u || !v) continue;
    both++;
    if (u == v) same++;
  }
  return both ? 100 - (100 * same) / both : 100;
}

}  // namespace sequence_services

int al2WLdimt(S_VAAL* a) {
  if (!a || a->nseq <= 0 || !a->se || !a->al) return 1;
  int n = a->nseq;
  if (!a->m1) {
    void** m = isbfcm(a) ? bmnew(n, n, sizeof(int)) : new_mt(n, n, sizeof(int));
    if (!m) return 0;
    a->m1 = reinterpret_cast<int**>(m);
  }
  for (int x = 0; x < n; x++)
    for (int y = 0; y < n; y++)
      a->m1[x][y] = x == y || !a->al[x] || !a->al[y] ? 0 : sequence_services::distance(a, x, y);
  return 1;
}
