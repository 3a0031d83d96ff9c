// The pairwise distance matrix of a group (score-only dynamic programme or
// fragment similarity for every pair) and the merge of guide-tree nodes:
// two sequences, a profile and a sequence, or two profiles, each giving the
// node a profile of 29 values per column weighted by the leaf weights.
#include "engine/sequence/align/msamerge.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/build/profweights.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/alignprofiles.h"
#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/seqalign.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/sequence/align/wordcmp.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace msamerge {

const float kIdentical = 1.17549435e-38f;
const float kTinySum = 1.17549435e-32f;
const float kOffset = 3.5264830e-32f;
const int kProfileValues = 29;

// The group of the last pairdimt and what every pair and merge shares.
struct Members {
  S_VAAL* group = nullptr;
  std::vector<std::string> codes;         // residue codes (futrse)
  std::vector<std::vector<float>> opens;  // opening penalties (pdgpoe)
  std::vector<float> self;                // sum of the matrix diagonal over the residues
  int mergeTotal = 0;
  int** lastBlock = nullptr;              // result of alignMemberToNode
};
Members m;

void dropBlock() {
  if (m.lastBlock) bfree(m.lastBlock);
  m.lastBlock = nullptr;
}

void matrixRows(float* rows[CM_LETTERS]) {
  for (int i = 0; i < CM_LETTERS; i++) rows[i] = sh->cmmt[0]->m[i];
}

bool progressShown() { return settingOn("l_warn") && !settingOn("l_bug"); }

bool fillMembers(S_VAAL* g) {
  int n = g->nseq;
  m.group = g;
  m.codes.assign(static_cast<size_t>(n), std::string());
  m.opens.assign(static_cast<size_t>(n), std::vector<float>());
  m.self.assign(static_cast<size_t>(n), 0.0f);
  for (int k = 0; k < n; k++) {
    const S_VASE* s = g->se[k];
    if (!s || !s->se || s->length < 1) return false;
    std::string& c = m.codes[static_cast<size_t>(k)];
    c.resize(static_cast<size_t>(s->length));
    float self = 0;
    for (int p = 0; p < s->length; p++) {
      int code = residueCode(static_cast<unsigned char>(s->se[p]));
      c[static_cast<size_t>(p)] = static_cast<char>(code);
      self += sh->cmmt[0]->m[code][code];
    }
    m.self[static_cast<size_t>(k)] = self;
    std::vector<float>& o = m.opens[static_cast<size_t>(k)];
    o.resize(static_cast<size_t>(s->length));
    pdgpoe(nullptr, o.data(), s->length, s);
  }
  return true;
}

// The score statistics for the new flag: a, b the mean intercept and
// slope, c, d the spread intercept and slope.
bool statistics(double* a, double* b, double* c, double* d) {
  const double* g = nullptr;
  int n = gapFunctionValues(&g);
  const S_CMMTPA* row = fnStat(1, sh->cmmtName, n > 0 ? g[0] : 0, n > 1 ? g[1] : 0);
  if (!row) return false;
  *a = row->stat[8];
  *b = row->stat[9];
  *c = row->stat[10];
  *d = row->stat[11];
  return true;
}

struct Stats {
  double a = 0, b = 0, c = 0, d = 0;
};

// The distance of one pair; false when memory runs out.
bool pairDistance(int i, int j, unsigned long long flags, const Stats& st, float e, float* rows[CM_LETTERS],
                  double* sum, float* out) {
  const S_VASE* si = m.group->se[i];
  const S_VASE* sj = m.group->se[j];
  const bool fragments = (flags & (PD_FAST | PD_NUMBER | PD_REVERSE)) != 0;
  // The shorter first; equal lengths: j, or on the programme path the
  // name that sorts first, so that the score does not depend on the order.
  int f = j, s = i;
  if (si->length < sj->length) {
    f = i;
    s = j;
  } else if (si->length == sj->length && !fragments && std::strcmp(si->name, sj->name) < 0) {
    f = i;
    s = j;
  }
  const S_VASE* first = m.group->se[f];
  const S_VASE* second = m.group->se[s];
  const int Lmin = first->length;
  float S = 0;
  int count = 0;
  if (fragments) {
    if (!WL_di(first->se, second->se, &S, &count)) return false;
  } else {
    const std::string& c1 = m.codes[static_cast<size_t>(f)];
    const std::string& c2 = m.codes[static_cast<size_t>(s)];
    if (!NW_sc(c1.data(), c2.data(), first->length, second->length, rows, m.opens[static_cast<size_t>(f)].data(),
               e, m.opens[static_cast<size_t>(s)].data(), &S, &count))
      return false;
  }
  // Single precision throughout, so that a text scoring its own self score
  // is exactly 0 apart.
  const float Q = m.self[static_cast<size_t>(f)];
  const float U = std::trunc(Lmin * S / Q);
  const float idFraction = 1 - U / Lmin;
  float V;
  if (flags & PD_IDENTITY)
    V = idFraction;
  else if (flags & PD_EVOLUTION)
    V = dayhoff_di(idFraction);
  else if (flags & PD_NEW)
    V = static_cast<float>(pXval((S - (Lmin * st.b + st.a)) / (Lmin * st.d + st.c)));
  else if (flags & PD_FAST)
    V = 1 - S / Q;
  else if (flags & PD_NUMBER)
    V = idFraction;
  else if (flags & PD_REVERSE)
    V = dayhoff_di(idFraction);
  else
    V = 1 - S / Q;
  *sum += V;
  float v = V;
  if (v <= 0) v = static_cast<float>((std::abs(si->length - sj->length) + 1) * 1e-6);
  if (si->length == sj->length && std::memcmp(si->se, sj->se, static_cast<size_t>(si->length)) == 0) v = kIdentical;
  *out = v;
  return true;
}

// A heap alignment record of n members (no maps yet).
S_VAAL* newNodeAlignment(int n) {
  S_VAAL* a = NEW0(S_VAAL);
  if (!a) return nullptr;
  a->se = NNEW0(S_VASE*, n + 1);
  if (!a->se) {
    std::free(a);
    return nullptr;
  }
  a->nseq = n;
  return a;
}

void freeNodeAlignment(S_VAAL* a) {
  if (!a) return;
  free_mt(a->al);
  free_mt(a->m1);
  std::free(a->se);
  std::free(a);
}

// A zeroed width x 29 matrix; null after the message.
float** newProfileMatrix(int width) {
  float** mx = reinterpret_cast<float**>(mnew(width, kProfileValues, sizeof(float)));
  if (mx) std::memset(mx[0], 0, sizeof(float) * static_cast<size_t>(width) * kProfileValues);
  return mx;
}

// Copies rows first .. first + n - 1 of the result maps into a new heap
// matrix of width columns; null after the message.
int** copyMaps(int** maps, int first, int n, int width) {
  int** al = reinterpret_cast<int**>(mnew(n, width, sizeof(int)));
  if (!al) return nullptr;
  for (int r = 0; r < n; r++) std::memcpy(al[r], maps[first + r], sizeof(int) * static_cast<size_t>(width));
  return al;
}

S_VAPF* profileOf(const S_NJTREE* node) { return node ? static_cast<S_VAPF*>(node->profile) : nullptr; }

bool isLeaf(const S_NJTREE* node) { return !node->left && !node->right; }

bool validLeaf(const S_NJTREE* node) { return node->index >= 0 && m.group && node->index < m.group->nseq; }

// The square root of a leaf weight; a negative branch length of the
// neighbour-joining tree can make the weight negative, which counts as 0.
float rootOf(float t) { return t > 0 ? std::sqrt(t) : 0.0f; }

// The shares a / (a + b) and b / (a + b); equal shares when both weights
// are 0 (or not finite), so that no profile value becomes NaN.
void shares(float a, float b, float* fa, float* fb) {
  const float s = a + b;
  if (!(s > 0) || !std::isfinite(s)) {
    *fa = *fb = 0.5f;
    return;
  }
  *fa = a / s;
  *fb = b / s;
}

void mark(const char* text) {
  if (progressShown()) cdots(text, m.mergeTotal);
}

// Adds the member's residue at p of column c: entry of its code gets f,
// entry 27 f times its opening penalty there.
void addResidue(float* column, int member, int p, float f) {
  const std::string& c = m.codes[static_cast<size_t>(member)];
  int code = static_cast<unsigned char>(c[static_cast<size_t>(p)]);
  column[code] += f;
  column[27] += f * m.opens[static_cast<size_t>(member)][static_cast<size_t>(p)];
}

// Two leaves: the sequence aligner, a new alignment and profile.
int mergeLeaves(S_NJTREE* node, float e) {
  const S_NJTREE* A = node->left;
  const S_NJTREE* B = node->right;
  if (!validLeaf(A) || !validLeaf(B)) return 0;
  const int a = A->index, b = B->index;
  std::string cb = m.codes[static_cast<size_t>(b)];
  const int la = static_cast<int>(m.codes[static_cast<size_t>(a)].size());
  const int lb = static_cast<int>(cb.size());
  float* rows[CM_LETTERS];
  matrixRows(rows);
  std::vector<float> weights(static_cast<size_t>(la) + 1, 1.0f);
  int** res = nullptr;
  int width = 0;
  if (!NW_alsese(m.codes[static_cast<size_t>(a)].data(), &cb[0], la, lb, rows,
                 m.opens[static_cast<size_t>(a)].data(), e, m.opens[static_cast<size_t>(b)].data(), &res, &width,
                 weights.data()) ||
      !res || width < 1)
    return 0;
  S_VAAL* al = newNodeAlignment(2);
  S_VAPF* pf = al ? NEW0(S_VAPF) : nullptr;
  float** mx = pf ? newProfileMatrix(width) : nullptr;
  int** maps = mx ? copyMaps(res, 0, 2, width) : nullptr;
  bfree(res);
  if (!maps) {
    free_mt(mx);
    std::free(pf);
    freeNodeAlignment(al);
    return 0;
  }
  al->se[0] = m.group->se[a];
  al->se[1] = m.group->se[b];
  al->al = maps;
  al->length = width;
  const float o = rootOf(A->dsum), v = rootOf(B->dsum), s = o + v;
  float fa = 0, fb = 0;
  shares(o, v, &fa, &fb);
  for (int c = 0; c < width; c++) {
    if (maps[0][c] >= 0) addResidue(mx[c], a, maps[0][c], fa);
    if (maps[1][c] >= 0) addResidue(mx[c], b, maps[1][c], fb);
  }
  pf->length = width;
  pf->shared = al;
  pf->mx = mx;
  node->profile = pf;
  node->height = s;
  mark(".");
  return 1;
}

// A profile (left) and a leaf (right): the left alignment gains the member.
int mergeProfileLeaf(S_NJTREE* node, float e) {
  S_VAPF* P = profileOf(node->left);
  const S_NJTREE* B = node->right;
  S_VAAL* al = P ? static_cast<S_VAAL*>(P->shared) : nullptr;
  if (!al || !validLeaf(B)) return 0;
  const int b = B->index;
  const std::string& cb = m.codes[static_cast<size_t>(b)];
  const int lb = static_cast<int>(cb.size());
  const float* ob = m.opens[static_cast<size_t>(b)].data();
  int** res = nullptr;
  int* source = nullptr;
  int width = 0;
  float score = 0;
  int ok = settingOn("l_alignProfiles") ? NW_alsepf(e, P, cb.data(), lb, ob, &source, &res, &width, &score)
                                        : NW_alseal(e, P, cb.data(), lb, ob, &source, &res, &width, &score);
  if (!ok || !res) return 0;
  const int n = al->nseq;
  S_VASE** se = NNEW0(S_VASE*, n + 2);
  float** mx = se ? newProfileMatrix(width) : nullptr;
  int** maps = mx ? copyMaps(res, 0, n + 1, width) : nullptr;
  if (!maps) {
    free_mt(mx);
    std::free(se);
    bfree(res);
    return 0;
  }
  std::memcpy(se, al->se, sizeof(S_VASE*) * static_cast<size_t>(n));
  se[n] = m.group->se[b];
  const float w = node->left->height, h = rootOf(B->dsum), s = w + h;
  float fw = 0, fh = 0;
  shares(w, h, &fw, &fh);
  for (int c = 0; c < width; c++) {
    const int a = source[c];
    if (a >= 0)
      for (int k = 0; k <= 27; k++) mx[c][k] = P->mx[a][k] * fw;
    if (maps[n][c] >= 0) addResidue(mx[c], b, maps[n][c], fh);
  }
  bfree(res);
  std::free(al->se);
  free_mt(al->al);
  al->se = se;
  al->nseq = n + 1;
  al->al = maps;
  al->length = width;
  free_mt(P->mx);
  P->mx = mx;
  P->length = width;
  node->left->profile = nullptr;
  node->profile = P;
  node->height = s;
  mark("o");
  return 1;
}

// Two profiles: the left alignment absorbs the right one.
int mergeProfiles(S_NJTREE* node, float e) {
  S_VAPF* P1 = profileOf(node->left);
  S_VAPF* P2 = profileOf(node->right);
  S_VAAL* a1 = P1 ? static_cast<S_VAAL*>(P1->shared) : nullptr;
  S_VAAL* a2 = P2 ? static_cast<S_VAAL*>(P2->shared) : nullptr;
  if (!a1 || !a2) return 0;
  int** res = nullptr;
  int *source1 = nullptr, *source2 = nullptr;
  int width = 0;
  float score = 0;
  int ok = settingOn("l_alignProfiles") ? NW_alpfpf(e, P1, P2, &source1, &source2, &res, &width, &score)
                                        : NW_alalal(e, P1, P2, &source1, &source2, &res, &width, &score);
  if (!ok || !res) return 0;
  const int n = a1->nseq + a2->nseq;
  S_VASE** se = NNEW0(S_VASE*, n + 1);
  float** mx = se ? newProfileMatrix(width) : nullptr;
  int** maps = mx ? copyMaps(res, 0, n, width) : nullptr;
  if (!maps) {
    free_mt(mx);
    std::free(se);
    bfree(res);
    return 0;
  }
  std::memcpy(se, a1->se, sizeof(S_VASE*) * static_cast<size_t>(a1->nseq));
  std::memcpy(se + a1->nseq, a2->se, sizeof(S_VASE*) * static_cast<size_t>(a2->nseq));
  const float w1 = node->left->height, w2 = node->right->height, s = w1 + w2;
  float f1 = 0, f2 = 0;
  shares(w1, w2, &f1, &f2);
  for (int c = 0; c < width; c++) {
    const int a = source1[c], b = source2[c];
    if (a >= 0)
      for (int k = 0; k <= 27; k++) mx[c][k] += P1->mx[a][k] * f1;
    if (b >= 0)
      for (int k = 0; k <= 27; k++) mx[c][k] += P2->mx[b][k] * f2;
    mx[c][28] = 0;
  }
  bfree(res);
  std::free(a1->se);
  free_mt(a1->al);
  a1->se = se;
  a1->nseq = n;
  a1->al = maps;
  a1->length = width;
  free_mt(P1->mx);
  P1->mx = mx;
  P1->length = width;
  free_node(node->right);
  node->left->profile = nullptr;
  node->profile = P1;
  node->height = s;
  mark("O");
  return 1;
}

}  // namespace msamerge

int pairdimt(S_VAAL* g, unsigned long long flags) {
  using namespace msamerge;
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  if (!g || g->nseq < 1 || !g->se || sh->ncmmt < 1 || !sh->cmmt[0]) return 0;
  if (!fillMembers(g)) return 0;
  const int n = g->nseq;
  // The matrix does not record its size: one left by an earlier group of
  // fewer members would be written past, so it is made anew.
  free_mt(g->m2);
  g->m2 = reinterpret_cast<float**>(mnew(n, n, sizeof(float)));
  if (!g->m2) return 0;
  std::memset(g->m2[0], 0, sizeof(float) * static_cast<size_t>(n) * static_cast<size_t>(n));
  const bool quiet = (flags & PD_QUIET) != 0;
  const bool bug = settingOn("l_bug");
  const bool progress = !quiet && progressShown();
  if (bug) wrou(" i  j dist Dayhof_di raw_NW_score\n");
  // The dots' total; past the int range the line only shows progress.
  const long long allPairs = static_cast<long long>(n) * (n - 1) / 2;
  const int pairs = allPairs > INT_MAX ? INT_MAX : static_cast<int>(allPairs);
  if (progress) cdots("  Calculating all pairwise scores ", pairs);
  Stats st;
  if ((flags & PD_NEW) && !statistics(&st.a, &st.b, &st.c, &st.d)) return 0;
  float* rows[CM_LETTERS];
  matrixRows(rows);
  const float e = gapExtensionPenalty();
  double sum = 0;
  for (int i = 1; i < n; i++) {
    for (int j = 0; j < i; j++) {
      if (sh->interruptRequest) return 0;
      float v = 0;
      if (!pairDistance(i, j, flags, st, e, rows, &sum, &v)) return 0;
      g->m2[i][j] = g->m2[j][i] = v;
      if (progress) cdots(".", pairs);
    }
  }
  // The tree builder needs a matrix that is not all zero.
  if (sum < kTinySum && n > 1) {
    g->m2[0][n - 1] += kOffset;
    g->m2[n - 1][0] += kOffset;
  }
  if (settingOn("l_info") && settingOn("l_warn") &&
      (flags & (PD_EVOLUTION | PD_IDENTITY | PD_REVERSE | PD_NUMBER)))
    wrwarn(" approximate value return for debugging purposes\n");
  if (progress) done(" done\n");
  return 1;
}

int align_nodes(S_NJTREE* node) {
  using namespace msamerge;
  if (!node || isLeaf(node)) return 1;
  if (!node->left || !node->right || !m.group) return 0;
  const float e = gapExtensionPenalty();
  if (!isLeaf(node->left) && !isLeaf(node->right)) return mergeProfiles(node, e);
  if (!isLeaf(node->left)) return mergeProfileLeaf(node, e);
  if (isLeaf(node->right)) return mergeLeaves(node, e);
  // A leaf on the left under an inner node on the right breaks the guide
  // tree's order: the node is not merged.
  return 0;
}

bool alignNodeVisit(void* node) { return align_nodes(static_cast<S_NJTREE*>(node)) != 0; }

void setMergeTotal(int n) { msamerge::m.mergeTotal = n; }

S_VAAL* nodeAlignment(const S_NJTREE* node) {
  const S_VAPF* p = msamerge::profileOf(node);
  return p ? static_cast<S_VAAL*>(p->shared) : nullptr;
}

int alignMemberToNode(const S_NJTREE* root, const S_VASE* s, int* width, const int** row) {
  using namespace msamerge;
  dropBlock();
  const S_VAPF* P = profileOf(root);
  if (!P || !s || !s->se || s->length < 1) return 0;
  std::string c(static_cast<size_t>(s->length) + 1, '\0');
  for (int p = 0; p < s->length; p++) c[static_cast<size_t>(p)] = static_cast<char>(residueCode(static_cast<unsigned char>(s->se[p])));
  std::vector<float> o(static_cast<size_t>(s->length) + 1);
  pdgpoe(nullptr, o.data(), s->length, s);
  int** res = nullptr;
  int* source = nullptr;
  float score = 0;
  if (!NW_alsepf(gapExtensionPenalty(), P, c.data(), s->length, o.data(), &source, &res, width, &score) || !res)
    return 0;
  m.lastBlock = res;
  *row = res[static_cast<const S_VAAL*>(P->shared)->nseq];
  return 1;
}

void releaseMembers() {
  using namespace msamerge;
  dropBlock();
  m = Members();
}
