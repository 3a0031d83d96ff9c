// Fragment (word) comparison of sequences: position lists per letter,
// identical-letter pairs counted per diagonal, the selection of diagonals
// near densely matching ones, the chaining of matches into a score-ordered
// fragment list drawn from large pools, and its readers WL_di, WL_al,
// WL_al_pp and nearest_pse.
#include "engine/sequence/align/wordcmp.h"

#include <cstdlib>
#include <cstring>

#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace wordcmp {

// A matched pair (i, j) with the score of the best chain ending in it.
struct S_FR {
  S_FR* next;  // the next fragment of the score-ordered list
  int score;
  int i, j;
  S_FR* prev;  // the preceding fragment of its chain, or null
};

const int kPoolSize = 32768;
const int kMaxPools = 256;
// Diagonals within this distance of a dense one are searched too.
const int kNeighbours = 5;

// The letter's word entry: 0..25, 'X' for bytes above 'Z', -1 below 'A'
// (digits, punctuation and gap symbols have none).
inline int letter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 'A') return -1;
  return u > 'Z' ? 'X' - 'A' : u - 'A';
}

// The state of one comparison; every array is heap memory freed by the
// destructor, so each exit path releases it.
struct Words {
  const char* t1 = nullptr;
  const char* t2 = nullptr;
  int len1 = 0, len2 = 0, nd = 0;  // nd = len1 + len2: diagonal slots 0..nd-1
  int head1[26], head2[26];        // most recent position per letter, -1 none
  int* next1 = nullptr;            // the letter's previous position in t1
  int* next2 = nullptr;
  int* count = nullptr;            // identical pairs per diagonal
  char* selected = nullptr;
  S_FR** best = nullptr;           // best fragment per diagonal
  S_FR* pools[kMaxPools];
  int nPools = 0, used = kPoolSize;  // records taken from the last pool
  S_FR* list = nullptr;              // highest score first

  Words() { std::memset(pools, 0, sizeof pools); }
  ~Words() {
    std::free(next1);
    std::free(next2);
    std::free(count);
    std::free(selected);
    std::free(best);
    for (int k = 0; k < nPools; k++) std::free(pools[k]);
  }
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;
};

// Positions of the text as chains per letter, most recent first.
void positionLists(const char* t, int n, int* head, int* next) {
  for (int c = 0; c < 26; c++) head[c] = -1;
  for (int p = 0; p < n; p++) {
    int c = letter(t[p]);
    if (c < 0) {
      next[p] = -1;
      continue;
    }
    next[p] = head[c];
    head[c] = p;
  }
}

// The arrays and position lists; 0 after the out-of-memory message.
int prepare(Words& w) {
  int n1 = w.len1 > 0 ? w.len1 : 1, n2 = w.len2 > 0 ? w.len2 : 1;
  if (!(w.next1 = NNEW(int, n1)) || !(w.next2 = NNEW(int, n2)) || !(w.count = NNEW0(int, w.nd)) ||
      !(w.selected = static_cast<char*>(vkNNew0(1, w.nd, "int", __FILE__, __LINE__))) ||
      !(w.best = static_cast<S_FR**>(vkNNew0(sizeof(S_FR*), w.nd, "S_FR *", __FILE__, __LINE__))))
    return 0;
  positionLists(w.t1, w.len1, w.head1, w.next1);
  positionLists(w.t2, w.len2, w.head2, w.next2);
  return 1;
}

// Counts the identical pairs per diagonal and selects the neighbourhood of
// every diagonal holding more than t of them.
void selectDiagonals(Words& w) {
  // An interrupt leaves the counts short; the chaining then stops at once.
  for (int c = 0; c < 26; c++)
    for (int i = w.head1[c]; i >= 0 && !sh->userInterrupt; i = w.next1[i])
      for (int j = w.head2[c]; j >= 0; j = w.next2[j]) w.count[i - j + w.len2]++;
  // In 64 bits: the product of two long lengths overflows 32.
  long long t = (static_cast<long long>(w.len1) * w.len2) / ((static_cast<long long>(w.len1) + w.len2) * 5);
  if (t < 2) t = 2;
  int last = w.nd - 1;
  for (int d = 1; d <= last; d++) {
    if (w.count[d] <= t) continue;
    int from = d - kNeighbours > 1 ? d - kNeighbours : 1;
    int to = d + kNeighbours < last ? d + kNeighbours : last;
    for (int k = from; k <= to; k++) w.selected[k] = 1;
  }
}

// A fresh record from the pools; null at the pool limit (*full set) or
// when memory runs out.
S_FR* newFragment(Words& w, bool* full) {
  if (w.used == kPoolSize) {
    if (w.nPools == kMaxPools) {
      *full = true;
      return nullptr;
    }
    S_FR* pool = static_cast<S_FR*>(vkNNew(sizeof(S_FR), kPoolSize, "S_FR", __FILE__, __LINE__));
    if (!pool) return nullptr;
    w.pools[w.nPools++] = pool;
    w.used = 0;
  }
  return &w.pools[w.nPools - 1][w.used++];
}

// The fragment at (i, j) on diagonal d: the best predecessor is the first
// listed fragment above and left of it (the list is ordered by score);
// off its diagonal a change of diagonal costs 2 and competes with
// continuing this diagonal's best.
void chainOne(Words& w, S_FR* f, int i, int j, int d) {
  S_FR* r = w.list;
  while (r && !(r->i < i && r->j < j)) r = r->next;
  S_FR* own = w.best[d];
  if (!r) {
    f->score = 1;
    f->prev = nullptr;
  } else if (r->i - r->j == i - j) {
    f->score = r->score + 1;
    f->prev = r;
  } else {
    int x = own ? own->score + 1 : 1;
    if (r->score - 2 >= x) {
      f->score = r->score - 2;
      f->prev = r;
    } else {
      f->score = x;
      f->prev = own;
    }
  }
  f->i = i;
  f->j = j;
  // Before the first fragment whose score is not greater: equal scores
  // keep the newest first.
  S_FR** p = &w.list;
  while (*p && (*p)->score > f->score) p = &(*p)->next;
  f->next = *p;
  *p = f;
  if (!own || own->score <= f->score) w.best[d] = f;
}

// Chains every identical pair on a selected diagonal, rows in increasing
// order and the second text's positions as listed (decreasing). 1 when done,
// 2 when the user stopped it (polled per row), 0 when memory ran out, -1 at
// the pool limit.
int chain(Words& w) {
  for (int i = 0; i < w.len1; i++) {
    if (sh->userInterrupt) return 2;
    int c = letter(w.t1[i]);
    if (c < 0) continue;
    for (int j = w.head2[c]; j >= 0; j = w.next2[j]) {
      int d = i - j + w.len2;
      if (!w.selected[d]) continue;
      bool full = false;
      S_FR* f = newFragment(w, &full);
      if (!f) return full ? -1 : 0;
      chainOne(w, f, i, j, d);
    }
  }
  return 1;
}

// The lengths in 32 bits, or false after [645] for texts whose diagonal
// count would not fit.
bool lengths(Words& w, const char* t1, const char* t2) {
  size_t n1 = t1 ? std::strlen(t1) : 0, n2 = t2 ? std::strlen(t2) : 0;
  if (n1 + n2 >= 2147483647u) {
    wrer("[645] this alignment is longer than %d positions. Use 64-bit VEK", 2147483647);
    return false;
  }
  w.t1 = t1 ? t1 : "";
  w.t2 = t2 ? t2 : "";
  w.len1 = static_cast<int>(n1);
  w.len2 = static_cast<int>(n2);
  w.nd = w.len1 + w.len2;
  if (w.nd < 1) w.nd = 1;
  return true;
}

bool scratchRoom(long long bytes) {
  char* top = memali(&sh->scratchTop);
  return bytes <= sh->scratch + sh->BufferSpace - top;
}

// Appends n columns: first-text positions from a (or gaps when a < 0),
// second-text positions from b (or gaps).
void columns(int** maps, int* k, int n, int a, int b) {
  for (int q = 0; q < n; q++, (*k)++) {
    maps[0][*k] = a < 0 ? -1 : a + q;
    maps[1][*k] = b < 0 ? -1 : b + q;
  }
}

// The columns between the previous pair (pi, pj) and the pair (i, j): the
// shorter stretch is paired, split in halves around the longer one's rest.
void between(int** maps, int* k, int pi, int pj, int i, int j) {
  int di = i - pi - 1, dj = j - pj - 1;
  if (dj == 0 && di > 0) {
    columns(maps, k, di, pi + 1, -1);
  } else if (di == 0 && dj > 0) {
    columns(maps, k, dj, -1, pj + 1);
  } else if (di == dj && di > 0) {
    columns(maps, k, di, pi + 1, pj + 1);
  } else if (di < dj) {
    int h = di / 2;
    columns(maps, k, h, pi + 1, pj + 1);
    columns(maps, k, dj - di, -1, pj + 1 + h);
    columns(maps, k, di - h, pi + 1 + h, pj + 1 + h + dj - di);
  } else if (di > dj) {
    int h = dj / 2;
    columns(maps, k, h, pi + 1, pj + 1);
    columns(maps, k, di - dj, pi + 1 + h, -1);
    columns(maps, k, dj - h, pi + 1 + h + di - dj, pj + 1 + h);
  }
  columns(maps, k, 1, i, j);
}

}  // namespace wordcmp

int WL_di(const char* text1, const char* text2, float* score, int* count) {
  using namespace wordcmp;
  if (count) *count = 0;
  Words w;
  if (!lengths(w, text1, text2)) return 0;
  float best = 2.0f;  // no fragment
  if (w.len1 > 0 && w.len2 > 0) {
    if (!prepare(w)) return 0;
    selectDiagonals(w);
    int r = chain(w);
    if (r == 0) return 0;
    // At the pool limit the fragments made so far give the score.
    if (r < 0) wrer("[505] too many fragments in WL_di()");
    if (w.list) best = static_cast<float>(w.list->score);
  }
  if (score) *score = best;
  return 1;
}

int WL_al(const char* text1, const char* text2, int** maps, int* width) {
  using namespace wordcmp;
  Words w;
  if (!lengths(w, text1, text2)) return 0;
  if (w.len1 == 0 || w.len2 == 0) return wrer("[501] sequence has zero length");
  long long total = static_cast<long long>(w.len1) + w.len2;
  if (!scratchRoom(5 * total * static_cast<long long>(sizeof(int))))
    return wrer("[502] out of buffer space in %s", sh->rawLine ? sh->rawLine : "");
  if (!prepare(w)) return 0;
  selectDiagonals(w);
  int r = chain(w);
  if (r == 0 || r == 2) return 0;
  if (r < 0) return wrer("[503] too many fragments in WL_al()");
  if (!w.list) return wrer("[504] no best fragment found");
  int n = 0;
  for (S_FR* f = w.list; f; f = f->prev) n++;
  S_FR** path = static_cast<S_FR**>(vkNNew(sizeof(S_FR*), n, "S_FR *", __FILE__, __LINE__));
  if (!path) return 0;
  int k = n;
  for (S_FR* f = w.list; f; f = f->prev) path[--k] = f;
  int* rows[2];
  rows[0] = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(total)));
  rows[1] = rows[0] ? static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(total))) : nullptr;
  if (!rows[1]) {
    std::free(path);
    return 0;
  }
  k = 0;
  for (int q = 0; q < n; q++) {
    int pi = q ? path[q - 1]->i : path[q]->i - 1, pj = q ? path[q - 1]->j : path[q]->j - 1;
    between(rows, &k, pi, pj, path[q]->i, path[q]->j);
  }
  std::free(path);
  maps[0] = rows[0];
  maps[1] = rows[1];
  *width = k;
  return 1;
}

int WL_al_pp(S_VASE* seq1, S_VASE* seq2, S_VAAL** out) {
  if (!seq1 || !seq2) return 0;
  if (isbfcm(seq1) || isbfcm(seq2)) return wrer("[655] can not create alignment for sequence fragments");
  S_VAAL* a = mkbfal(2);
  if (!a) return 0;
  a->se[0] = seq1;
  a->se[1] = seq2;
  int width = 0;
  if (!WL_al(seq1->se, seq2->se, a->al, &width)) return 0;
  a->length = width;
  // mkbfal's 2 x 2 matrix lies in the scratch with the record, so a copy
  // of the record carries it and nothing is left on the heap.
  if (!al2WLdimt(a)) return 0;
  *out = a;
  return 1;
}

int nearest_pse(const S_VAAL* group, const S_VASE* sequence, int) {
  if (!group || !group->se || !sequence) return 0;
  int nearest = 0;
  double smallest = 0;
  bool any = false;
  for (int k = 0; k < group->nseq; k++) {
    const S_VASE* m = group->se[k];
    if (!m) continue;
    float s = 0;
    int count = 0;
    if (!WL_di(sequence->se, m->se, &s, &count)) continue;
    int shorter = m->length < sequence->length ? m->length : sequence->length;
    // Without residues there is nothing in common.
    double d = shorter > 0 ? 1.0 - s / shorter : 1.0;
    if (!any || d < smallest) {
      any = true;
      smallest = d;
      nearest = k;
    }
  }
  return nearest;
}
