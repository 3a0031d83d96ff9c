// Cluster: shared-neighbour clustering of a neighbour table and average
// linkage of a distance matrix, both ending in numbers that rank the
// clusters by size.
#include "engine/functions/text/fcluster.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace fcluster {

const char* const kSyntax =
    " Syntax:\n"
    " Cluster( <I_NxM_NearestNeighb> <i_M_totalNofNearNeighbors> <i_minNofCommonNeighbors> ) => "
    "<I_N_clusterNumbers>\n"
    " Cluster( <M_NxNdist> <r_maxDist> ) => <I_N_clusterNumbers>\n";

// Callers print their specific message first and then return this one, so the user sees the cause
// followed by the syntax.
int failed() { return wrer("[1449] wrong arguments in function %s. %s", "Cluster", kSyntax); }

// One cluster number handed out: members, new number, order of handing
// out (negated).
struct Renumber {
  // The field order is fixed by the comparators, which read raw bytes: cmLisodbix takes the double
  // at the start and cmLisoixdb the integer at offset 12, which is order. Moving a field breaks
  // the sorts without a compile error.
  double count;
  int32_t number;
  int32_t order;
};
static_assert(sizeof(Renumber) == 16, "a renumbering record is 16 bytes");

// Numbers 1..handed become 1, 2, ... by size, largest first (ties keep
// their order); i_out the count of non-empty clusters.
void renumber(std::vector<int>* numbers, int handed) {
  std::vector<Renumber> list(static_cast<size_t>(handed));
  // The old index is stored negated because both sorts are descending; sorting on it later brings
  // the records back to ascending old numbers.
  for (int k = 0; k < handed; k++) list[k] = Renumber{0, 0, -k};
  for (int n : *numbers)
    if (n > 0) list[n - 1].count += 1;
  std::vector<Renumber> sorted(list);
  // Stable: equal counts keep the order of their numbers.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Renumber& a, const Renumber& b) { return cmLisodbix(&a, &b) < 0; });
  int next = 0;
  // Numbers emptied by relabel have count 0, sort last and get 0. With sizes 2, 0, 5 the new
  // numbers are 2, 0, 1 and i_out is 2.
  for (Renumber& r : sorted) r.number = r.count > 0 ? ++next : 0;
  setSettingInteger("i_out", next);
  // Back in the old order, so that sorted[n - 1] is again the record of old number n.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Renumber& a, const Renumber& b) { return cmLisoixdb(&a, &b) < 0; });
  for (int& n : *numbers)
    if (n > 0) n = sorted[n - 1].number;
}

// Both numbers are passed by value on purpose: callers hand in elements of this same vector, which
// the loop overwrites.
void relabel(std::vector<int>* numbers, int from, int to) {
  for (int& n : *numbers)
    if (n == from) n = to;
}

int result(S_CMWD* w, const std::vector<int>& numbers) {
  S_VAIIAY* r = mkbfiiay(static_cast<int>(numbers.size()));
  if (!r) return failed();
  for (size_t k = 0; k < numbers.size(); k++) r->pt[k] = numbers[k];
  w->type = WD_IARRAYCONST;
  w->value = r;
  return 1;
}

// Whether q (its row) shares at least m neighbours with p's sorted row.
bool shares(const int* p, const int* q, int M, int m) {
  // Only p's row has to be sorted, as the search runs in it; q's entries are looked up one by one
  // in any order. This lets neighbours sort each row just before using it.
  if (m <= 0) return true;
  int found = 0;
  for (int k = 0; k < M; k++) {
    if (std::bsearch(&q[k], p, static_cast<size_t>(M), sizeof(int), cmCluster)) found++;
    if (found >= m) return true;
    // Gives up once the remaining entries cannot reach m: with M = 5 and m = 3, no match among the
    // first three leaves two, which is too few.
    if (found + (M - 1 - k) < m) return false;
  }
  return false;
}

int neighbours(S_CMWD* w, S_VAIIAY* table, int M, int m) {
  // M is tested first, since a remainder by zero is undefined.
  if (M <= 0 || table->size % M) {
    wrer("[1446] Cluster(I i i): inconsistent neighbour array dimension and neighbour number");
    return failed();
  }
  if (m >= M) {
    wrer("[1447] Cluster(I i i): common neighbour number greater then total.");
    return failed();
  }
  const int N = table->size / M;
  // The entries serve as 1-based row numbers below, so all are checked before any row is sorted or
  // followed.
  for (int k = 0; k < table->size; k++)
    if (table->pt[k] < 1 || table->pt[k] > N) {
      wrer("[1446] Cluster(I i i): neighbour number %d outside 1..%d", table->pt[k], N);
      return failed();
    }
  std::vector<int> numbers(static_cast<size_t>(N), 0);
  int handed = 0;
  for (int p = 1; p <= N; p++) {
    int* row = table->pt + static_cast<size_t>(p - 1) * M;
    std::qsort(row, static_cast<size_t>(M), sizeof(int), cmCluster);
    for (int k = 0; k < M; k++) {
      const int q = row[k];
      // References, so a number gained or changed at one neighbour is seen at the next. A point
      // that lists itself makes both refer to the same element, and it then opens a cluster even
      // if nobody joins it.
      int& np = numbers[p - 1];
      int& nq = numbers[q - 1];
      if (np && nq == np) continue;
      if (!shares(row, table->pt + static_cast<size_t>(q - 1) * M, M, m)) continue;
      if (np) {
        if (nq) relabel(&numbers, nq, np);
        else nq = np;
      } else {
        if (!nq) nq = ++handed;
        np = nq;
      }
    }
  }
  renumber(&numbers, handed);
  return result(w, numbers);
}

int distances(S_CMWD* w, S_VAMT* d, double r) {
  if (d->rows != d->cols) {
    wrer("[1448]  Cluster(M r): non-diagonal distance matrix. %s", kSyntax);
    return failed();
  }
  const int N = d->rows;
  std::vector<int> size(static_cast<size_t>(N), 1), numbers(static_cast<size_t>(N), 0);
  std::vector<char> active(static_cast<size_t>(N), 1);
  int handed = 0;
  float** t = d->mt;
  // Maps an unordered pair to the lower triangle, the only part the merging changes.
  auto cell = [t](int a, int b) -> float& { return a > b ? t[a][b] : t[b][a]; };
  bool interrupted = false;
  for (;;) {
    // Leaves the loop instead of returning, so that the matrix is still restored below before the
    // call ends with 0.
    if (sh->interruptRequest) {
      interrupted = true;
      break;
    }
    float best = FLT_MAX;
    int bi = -1, bj = -1;
    for (int i = 1; i < N; i++) {
      if (!active[i]) continue;
      const float* row = t[i];
      for (int j = 0; j < i; j++)
        if (active[j] && row[j] < best) best = row[j], bi = i, bj = j;
    }
    // No pair is found once a single cluster is left. A pair at exactly r still merges.
    if (bi < 0 || best > r) break;
    const int i = bi, j = bj;
    const float si = static_cast<float>(size[i]), sj = static_cast<float>(size[j]);
    // The average is weighted by cluster size: size 2 at distance 3 and size 1 at distance 6 give
    // 4. Row i then stands for the merged cluster and j is retired.
    for (int g = 0; g < N; g++)
      if (g != i && g != j) cell(i, g) = (si * cell(i, g) + sj * cell(j, g)) / (si + sj);
    size[i] += size[j];
    active[j] = 0;
    if (numbers[i]) {
      if (numbers[j]) relabel(&numbers, numbers[j], numbers[i]);
      else numbers[j] = numbers[i];
    } else if (numbers[j]) {
      numbers[i] = numbers[j];
    } else {
      numbers[i] = numbers[j] = ++handed;
    }
  }
  // Relies on the upper triangle, which no merge has written; a lower half that differed from it
  // is lost.
  for (int i = 1; i < N; i++)
    for (int j = 0; j < i; j++) t[i][j] = t[j][i];
  if (interrupted) return 0;
  renumber(&numbers, handed);
  return result(w, numbers);
}

}  // namespace fcluster

// Compares instead of subtracting, which could overflow for integers of opposite sign.
int cmCluster(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x > y ? -1 : x < y ? 1 : 0;
}

int cmLisodbix(const void* a, const void* b) {
  double x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x > y ? -1 : x < y ? 1 : 0;
}

int cmLisoixdb(const void* a, const void* b) {
  int32_t x, y;
  std::memcpy(&x, static_cast<const char*>(a) + 12, sizeof x);
  std::memcpy(&y, static_cast<const char*>(b) + 12, sizeof y);
  return x > y ? -1 : x < y ? 1 : 0;
}

int f_cLUSTER(S_CMWD* w) {
  namespace fc = fcluster;
  S_VAIIAY* table = nullptr;
  S_VAMT* d = nullptr;
  int M = 0, m = 0;
  double r = 0;
  if (gefuar(0, "I(Iii)", &table, &M, &m)) return fc::neighbours(w, table, M, m);
  if (gefuar(0, "I(Md)", &d, &r)) return fc::distances(w, d, r);
  return fc::failed();
}
