// Position profiles of alignments weighted by the members' distances, and
// the guide-tree node operations of the progressive alignment: node
// weights with join counts, and freeing a node's profile.
#include "engine/objects/build/profweights.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

S_VAAL* pal = nullptr;
char** musetr = nullptr;
float** mugpoe = nullptr;
int nsese = 0, nsepf = 0, npfpf = 0;

namespace profweights {

const int kRow = 29;     // values per profile row
const int kGapOpen = 27; // entry of the weighted gap-opening penalty
const int kLetters = 26; // entries 0..25: the letters A to Z

// Residues a member's text holds: its length, or more when the text runs
// on (futrse translates up to the terminator).
int textLength(const S_VASE* s) {
  if (!s || !s->se) return 0;
  const size_t n = std::strlen(s->se);
  return n > static_cast<size_t>(s->length) ? static_cast<int>(n) : s->length;
}

// musetr and mugpoe of every member in scratch space; false when it ran out.
bool translateMembers(const S_VAAL* a) {
  const int n = a->nseq;
  musetr = static_cast<char**>(banew(sizeof(char*) * static_cast<size_t>(n)));
  mugpoe = static_cast<float**>(banew(sizeof(float*) * static_cast<size_t>(n)));
  if (!musetr || !mugpoe) return false;
  for (int i = 0; i < n; i++) {
    const S_VASE* s = a->se[i];
    const int len = textLength(s);
    musetr[i] = static_cast<char*>(bunew(static_cast<size_t>(len) + 1));
    mugpoe[i] = static_cast<float*>(banew(sizeof(float) * (static_cast<size_t>(len) + 1)));
    if (!musetr[i] || !mugpoe[i]) return false;
    std::memset(musetr[i], 0, static_cast<size_t>(len) + 1);
    std::memset(mugpoe[i], 0, sizeof(float) * (static_cast<size_t>(len) + 1));
    if (len == 0) continue;
    futrse(s->se, musetr[i]);
    pdgpoe(nullptr, mugpoe[i], s->length, s);
  }
  return true;
}

// Rows for every column of the alignment: the profile's own matrix when it
// fits, else a new one in the space its old one came from.
bool fitRows(S_VAPF* p, int columns) {
  if (p->mx && p->length == columns) return true;
  const bool scratch = p->mx ? isbfcm(p->mx) != 0 : false;
  if (p->mx && !scratch) free_mt(p->mx);
  p->mx = nullptr;
  p->length = 0;
  if (columns < 1) return true;
  void** rows = scratch ? bmnew(columns, kRow, sizeof(float)) : new_mt(columns, kRow, sizeof(float));
  if (!rows) return false;
  p->mx = reinterpret_cast<float**>(rows);
  p->length = columns;
  return true;
}

// The distance-based weights: members with many close neighbours weigh
// less, and the weights add up to 1.
std::vector<double> memberWeights(const S_VAAL* a) {
  const int n = a->nseq;
  float** d = a->m1;
  double sum = 0;
  for (int i = 1; i < n; i++)
    for (int j = 0; j < i; j++) sum += d[i][j];
  double c = n > 1 ? sum / (static_cast<double>(n) * (n - 1) / 2) : 0;
  if (c == 0) c = 1;
  std::vector<double> f(static_cast<size_t>(n), 1.0);
  double T = 0;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++)
      if (j != i) f[static_cast<size_t>(i)] += c / (d[i][j] + c);
    T += 1 / f[static_cast<size_t>(i)];
  }
  std::vector<double> w(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) w[static_cast<size_t>(i)] = (1 / T) / f[static_cast<size_t>(i)];
  return w;
}

// Member i's residues added to the rows of their columns. An index outside
// the member's residues (a row left from another sequence) adds nothing; a
// stop or gap character has no letter entry, only its opening penalty.
void addMember(const S_VAAL* a, S_VAPF* p, int i, float w) {
  const S_VASE* s = a->se[i];
  const int len = s && s->se ? s->length : 0;
  const int* row = a->al[i];
  if (!row) return;
  for (int o = 0; o < a->length; o++) {
    const int u = row[o];
    if (u < 0 || u >= len) continue;
    const int code = static_cast<unsigned char>(musetr[i][u]);
    if (code < kLetters) p->mx[o][code] += w;
    p->mx[o][kGapOpen] += w * mugpoe[i][u];
  }
}

bool isLeaf(const S_NJTREE* v) { return !v->left && !v->right; }

}  // namespace profweights

int mkProfile(S_VAAL* a, S_VAPF* p) {
  using namespace profweights;
  if (!a || !p || a->nseq < 1 || !a->se || !a->al) return 0;
  pal = a;
  if (!translateMembers(a)) return 0;
  if (!fitRows(p, a->length)) return 0;
  for (int o = 0; o < p->length; o++) std::memset(p->mx[o], 0, sizeof(float) * kRow);
  if (!a->m1 && !al2WLdimt(a)) return 0;
  if (!a->m1) return 0;
  const std::vector<double> w = memberWeights(a);
  const bool bug = settingOn("l_bug");
  for (int i = 0; i < a->nseq; i++) {
    const float wi = static_cast<float>(w[static_cast<size_t>(i)]);
    if (bug) wrou("debug> wtse = %f ise=%d\n", wi, i);
    addMember(a, p, i, wi);
  }
  return 1;
}

int sewt_zepf(S_NJTREE* v) {
  using namespace profweights;
  if (!v) return 1;
  if (v->parent) {
    // A count below one (a hand-made or broken node) is taken as one leaf.
    const int leaves = v->leaves > 0 ? v->leaves : 1;
    v->dsum = v->length / static_cast<float>(leaves) + v->parent->dsum + v->dsum;
  }
  if (v->left && v->right) {
    if (isLeaf(v->left))
      nsese++;
    else if (isLeaf(v->right))
      nsepf++;
    else
      npfpf++;
  }
  v->profile = nullptr;
  return 1;
}

bool sewtVisit(void* node) { return sewt_zepf(static_cast<S_NJTREE*>(node)) == 1; }

int free_node(S_NJTREE* v) {
  if (!v || !v->profile) return 1;
  S_VAPF* p = static_cast<S_VAPF*>(v->profile);
  S_VAAL* a = static_cast<S_VAAL*>(p->shared);
  if (a) {
    free_mt(a->al);
    free_mt(a->m1);
    free_mt(a->m2);
    std::free(a->se);
    std::free(a);
  }
  p->shared = nullptr;
  freeProfile(p);
  std::free(p);
  v->profile = nullptr;
  return 1;
}
