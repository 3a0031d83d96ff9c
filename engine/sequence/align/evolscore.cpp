// The evolutionary score of alignment columns: the tables of the amino-acid
// model, the PAM conversion of branch lengths, the Chebyshev transition
// probabilities and Felsenstein's pruning along a neighbour-joining tree.
#include <cmath>

#include "engine/sequence/align/conservation.h"
#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/pamchebyshev.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/vars/vkvars.h"

// Scores each alignment column by the likelihood of its residues along a tree whose branches are
// in PAM units. vkEvolConservation gathers the distances, tree, model and row texts, then
// calculate walks the whole tree once per column. The recursion returns a code telling which of
// its outputs hold, and partial likelihoods move up each branch through a transition matrix. The
// current column, time scale and matrix live in the object, so one object serves one walk at a
// time. Coefficients and sequences must be filled before calculate runs.
const char Conservation::aa_of[21] = "ARNDCQEGHILKMFPSTWYV";

// A B C D E F G H I J K L M N O P Q R S T U V W X Y Z
const int Conservation::aai_of[26] = {0,  -1, 4,  3, 6,  13, 7,  8,  9, -1, 11, 10, 12,
                                      2,  -1, 14, 5, 1,  15, 16, -1, 19, 17, -1, 18, -1};

// Indexed by the codes of aai_of, so the order must stay that of aa_of: entry 17 belongs to W.
const double Conservation::aaFreq_B[20] = {
    0.07721967, 0.05084143, 0.04270687, 0.05153033, 0.02029689, 0.04109022, 0.06199926,
    0.07376884, 0.02302865, 0.05287876, 0.09126927, 0.0593576,  0.02350484, 0.04013489,
    0.0506252,  0.06850443, 0.05873103, 0.01403354, 0.03235333, 0.06612495};

const double Conservation::tPAM[100] = {
    0,       0.999851, 2.0107,  3.03279, 4.06635, 5.11162, 6.16897, 7.23853, 8.32064, 9.41559,
    10.5237, 11.6452,  12.7805, 13.9298, 15.0936, 16.2722, 17.4659, 18.6752, 19.9004, 21.142,
    22.4003, 23.6759,  24.969,  26.2805, 27.6106, 28.9598, 30.3288, 31.7181, 33.1282, 34.5599,
    36.0136, 37.4902,  38.9903, 40.5147, 42.064,  43.6392, 45.2411, 46.8704, 48.5283, 50.2157,
    51.9335, 53.6828,  55.4651, 57.2811, 59.1323, 61.0201, 62.9457, 64.9108, 66.917,  68.9658,
    71.0591, 73.1988,  75.3869, 77.6256, 79.9172, 82.2641, 84.669,  87.1346, 89.664,  92.2606,
    94.9276, 97.6691,  100.489, 103.392, 106.382, 109.465, 112.647, 115.934, 119.333, 122.851,
    126.496, 130.278,  134.207, 138.295, 142.553, 146.996, 151.64,  156.504, 161.608, 166.976,
    172.635, 178.617,  184.959, 191.705, 198.908, 206.628, 214.944, 223.948, 233.759, 244.526,
    256.443, 269.768,  284.856, 302.211, 322.579, 347.139, 377.907, 418.742, 478.585, 587.352};

namespace evolscore {

const int kStates = 20;
// Upper end of the time range: lengths 0 to 1000 map onto -1 to 1, the interval of the Chebyshev
// polynomials.
const double kMostPam = 1000;

// The pruning codes of a node.
enum { kZero = 0, kNothing = 1, kState = 2, kVectors = 3 };

}  // namespace evolscore

// Makes one empty text per row. Until a text is filled, its leaf counts as having no residue in
// any column.
Conservation::Conservation(const UMatrix<int>& maps)
    : columnMaps(maps), sequences(maps.rows() > 0 ? maps.rows() : 0) {}

bool Conservation::loadCoefficients() {
  coefficients = GVector<UMatrix<double> >();
  // Cached matrices were computed from the old coefficients, so they must go with them.
  known.clear();
  const double* rows[evolscore::kStates];
  for (int k = 0; k < kPamChebyshevTerms; k++) {
    for (int i = 0; i < evolscore::kStates; i++) rows[i] = kPamChebyshev[k][i];
    coefficients.append(UMatrix<double>::copy(evolscore::kStates, evolscore::kStates, rows));
  }
  return !coefficients.isEmpty();
}

// Interpolates linearly between whole percents: d = 0.255 gives x = 25.5, k = 25, f = 0.5 and so
// (28.9598 + 30.3288) / 2 = 29.6443.
double Conservation::pamOfDistance(double d) {
  double x = 100 * d;
  // Written as a negation so that a NaN also gives 0 and never reaches the cast to int.
  if (!(x > 0)) return 0;
  // From 99 % on there is no entry above k: the table's end holds.
  if (x >= 99) return tPAM[99];
  int k = static_cast<int>(std::floor(x));
  double f = x - k;
  return (1 - f) * tPAM[k] + f * tPAM[k + 1];
}

// Sums the Chebyshev series for one matrix entry by Clenshaw's recurrence, from the highest term
// down, without computing the polynomials themselves.
double Conservation::transitionProbability(int from, int to, double length) const {
  int terms = coefficients.size();
  if (terms < 1) return 0;
  // Longer branches are held at the limit, since beyond x = 1 the polynomials grow quickly and the
  // sum would lose its meaning as a probability.
  double t = length < evolscore::kMostPam ? length : evolscore::kMostPam;
  // A length of 250 gives (500 - 1000) / 1000 = -0.5.
  double x = (2 * t - evolscore::kMostPam) / evolscore::kMostPam;
  double b1 = 0, b2 = 0;
  for (int k = terms - 1; k >= 1; k--) {
    double b = 2 * x * b1 - b2 + coefficients[k](from, to);
    b2 = b1;
    b1 = b;
  }
  // The constant term enters halved, the usual convention for Chebyshev coefficients.
  return x * b1 - b2 + coefficients[0](from, to) / 2;
}

void Conservation::transitionProbability(NumVector<double>* v, int to, double length) const {
  if (v->size() != evolscore::kStates) *v = NumVector<double>(evolscore::kStates, 0.0);
  double* out = v->refData();
  for (int i = 0; i < evolscore::kStates; i++) out[i] = transitionProbability(i, to, length);
}

void Conservation::transitionProbability(UMatrix<double>* p, double length) const {
  const int n = evolscore::kStates;
  if (!p->hasSize(n, n) || !p->isFull()) *p = UMatrix<double>(n, n, 0.0);
  p->unlink();
  int terms = coefficients.size();
  if (terms < 1) {
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) p->q(i, j) = 0;
    return;
  }
  double t = length < evolscore::kMostPam ? length : evolscore::kMostPam;
  double x = (2 * t - evolscore::kMostPam) / evolscore::kMostPam;
  // Clenshaw over all 400 entries at once.
  double b1[n * n] = {}, b2[n * n] = {};
  // The same recurrence as the single-entry form, with entry (i, j) at i * 20 + j. A change to one
  // form must be made in the other.
  for (int k = terms - 1; k >= 1; k--) {
    const double* c = coefficients[k].getData();
    for (int e = 0; e < n * n; e++) {
      double b = 2 * x * b1[e] - b2[e] + c[e];
      b2[e] = b1[e];
      b1[e] = b;
    }
  }
  const double* c0 = coefficients[0].getData();
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) p->q(i, j) = x * b1[i * n + j] - b2[i * n + j] + c0[i * n + j] / 2;
}

void Conservation::setTransition(double length) {
  double t = length * timeScale;
  // The key is the exact scaled length. This works because a branch brings the same double in each
  // column, and sums of the same branches made in the same order repeat too.
  auto it = known.find(t);
  if (it == known.end()) {
    UMatrix<double> p;
    transitionProbability(&p, t);
    it = known.emplace(t, p).first;
  }
  transition = it->second;
}

// Entry i is the probability that residue i at the upper end of the branch becomes the observed
// state at its lower end.
void Conservation::setTransProb(NumVector<double>* v, int state, double length) {
  setTransition(length);
  *v = NumVector<double>(evolscore::kStates, 0.0);
  double* out = v->refData();
  for (int i = 0; i < evolscore::kStates; i++) out[i] = transition(i, state);
}

void Conservation::setNodeProb(NumVector<double>* v, double length, const NumVector<double>& a,
                               const NumVector<double>& b) {
  setTransition(length);
  double ab[evolscore::kStates];
  // The product joins the two subtrees at the node, and the loop below carries it up the branch.
  // It is complete before *v is replaced, so v may be the same vector as a or b.
  for (int i = 0; i < evolscore::kStates; i++) ab[i] = a[i] * b[i];
  *v = NumVector<double>(evolscore::kStates, 0.0);
  double* out = v->refData();
  for (int k = 0; k < evolscore::kStates; k++) {
    double s = 0;
    for (int i = 0; i < evolscore::kStates; i++) s += transition(k, i) * ab[i];
    out[k] = s;
  }
}

// With kState, *state and *length describe a lone residue and its distance to the parent. With
// kVectors, first and second are the children's likelihoods already carried to this node, or to a
// lower one if gaps were skipped, and *length is the branch still to be applied by the caller.
int Conservation::siteEvolProbability(const EvolutionTree* node, double* length, int* state,
                                      NumVector<double>* first, NumVector<double>* second) {
  using namespace evolscore;
  if (!node) return kZero;
  if (!node->left && !node->right) {
    int s = node->index;
    if (s < 0 || s >= columnMaps.rows() || column < 0 || column >= columnMaps.cols()) return kNothing;
    int p = columnMaps(s, column);
    const GVector<char>& text = sequences[s];
    if (p < 0 || p >= text.size()) return kNothing;
    char letter = text[p];
    // Lower-case letters and codes such as B or X are treated like gaps.
    int code = letter >= 'A' && letter <= 'Z' ? aai_of[letter - 'A'] : -1;
    if (code < 0) return kNothing;
    *state = code;
    *length = node->pam;
    return kState;
  }
  double tl = 0, tr = 0;
  int sl = 0, sr = 0;
  NumVector<double> al, bl, ar, br;
  int l = siteEvolProbability(node->left, &tl, &sl, &al, &bl);
  int r = siteEvolProbability(node->right, &tr, &sr, &ar, &br);
  // A missing child voids the whole column, unlike a gap, which only drops its own leaf.
  if (l == kZero || r == kZero) return kZero;
  if (l == kNothing && r == kNothing) return kNothing;
  // One informative child: its information passes up along both branches.
  if (l == kNothing || r == kNothing) {
    // Lengths add up: a residue on a branch of 10 beside a gap, under a node with branch 5, is
    // passed on as the same state with length 15.
    bool left = r == kNothing;
    *length = (left ? tl : tr) + node->pam;
    if ((left ? l : r) == kState) {
      *state = left ? sl : sr;
      return kState;
    }
    *first = left ? al : ar;
    *second = left ? bl : br;
    return kVectors;
  }
  if (l == kState)
    setTransProb(first, sl, tl);
  else
    setNodeProb(first, tl, al, bl);
  if (r == kState)
    setTransProb(second, sr, tr);
  else
    setNodeProb(second, tr, ar, br);
  *length = node->pam;
  return kVectors;
}

// A column with a single known residue scores that residue's frequency, 0.01403354 for a lone W;
// one with none scores 0. Otherwise the sum runs over the possible root residues, and the length
// left in t is not applied.
double Conservation::siteEvolProbabilityRoot(const EvolutionTree* tree, double scale, int c) {
  using namespace evolscore;
  timeScale = scale;
  column = c;
  double t = 0;
  int state = 0;
  NumVector<double> a, b;
  int code = siteEvolProbability(tree, &t, &state, &a, &b);
  if (code == kState) return aaFreq_B[state];
  if (code != kVectors) return 0;
  double s = 0;
  for (int i = 0; i < kStates; i++) s += aaFreq_B[i] * a[i] * b[i];
  return s;
}

GVector<double> Conservation::calculate(const EvolutionTree* tree) {
  if (coefficients.isEmpty()) return GVector<double>();
  int width = columnMaps.cols();
  GVector<double> result(width, 1.0);
  transition = UMatrix<double>(evolscore::kStates, evolscore::kStates, 0.0);
  known.clear();
  for (int c = 0; c < width; c++) result.r(c) = siteEvolProbabilityRoot(tree, 1.0, c);
  return result;
}

// Converts each branch separately, and the table is not linear: two branches of 0.1 give 2 *
// 10.5237 = 21.0474, while one of 0.2 gives 22.4003. Negative lengths become 0. The caller owns
// the result, and deleting its root frees every node.
EvolutionTree* evolPAMTreeFromNJTREE(const S_NJTREE* node) {
  if (!node) return nullptr;
  EvolutionTree* t = new EvolutionTree;
  t->pam = Conservation::pamOfDistance(node->length);
  if (!node->left && !node->right) {
    t->index = node->index;
    return t;
  }
  t->index = -1;
  t->left = evolPAMTreeFromNJTREE(node->left);
  t->right = evolPAMTreeFromNJTREE(node->right);
  return t;
}

bool vkEvolConservation(S_VAAL* al, int /*ref*/, double* values) {
  if (!al || !al->al || al->nseq < 1 || !values) return false;
  float** d = conservationDistances(al);
  if (!d) return false;
  S_NJTREE* root = nullptr;
  if (!mknjtree(d, al->nseq, &root) || !root) return false;
  Conservation c(UMatrix<int>::copy(al->nseq, al->length, al->al));
  if (!c.loadCoefficients()) {
    wrer("evolutionary score: no substitution model is built in");
    return false;
  }
  for (int s = 0; s < al->nseq; s++) {
    const S_VASE* q = al->se[s];
    // A row without a record or text stays empty and adds nothing to any column.
    if (q && q->se) c.sequences.r(s).copy(q->length, q->se);
  }
  EvolutionTree* tree = evolPAMTreeFromNJTREE(root);
  GVector<double> v = c.calculate(tree);
  delete tree;
  // calculate returns an empty vector when it has no coefficients. The check comes before the
  // copy, so values is untouched on every failure.
  if (v.size() != al->length) return false;
  for (int k = 0; k < al->length; k++) values[k] = v[k];
  return true;
}
