// ChemFP_PS: default fingerprints of a chemical list as a pattern set, the
// smoothed Tanimoto distance and its cached-count rows.
#include "chem/fingerprints/chemfpset.h"

#include "chem/fingerprints/defaultfps.h"
#include "chem/model/chemdata.h"

namespace chemfpset_cpp {

// The smoothing addend: small sets are pulled towards distance, so two
// nearly empty fingerprints are not judged identical by a single bit.
const int kSmooth = 5;

int popWord(uint32_t w) {
  return lookup_char_nbits[w & 0xFF] + lookup_char_nbits[(w >> 8) & 0xFF] +
         lookup_char_nbits[(w >> 16) & 0xFF] + lookup_char_nbits[w >> 24];
}

// Common set bits over the words both patterns have; a pattern without
// words shares none.
int commonBits(const KivBitSet& a, const KivBitSet& b) {
  int w = a.nWords() < b.nWords() ? a.nWords() : b.nWords();
  const uint32_t* x = a.data();
  const uint32_t* y = b.data();
  int c = 0;
  for (int k = 0; k < w; ++k) c += popWord(x[k] & y[k]);
  return c;
}

double smoothed(int a, int b, int c) {
  return static_cast<double>(a + b - 2 * c) / static_cast<double>(a + b - c + kSmooth);
}

}  // namespace chemfpset_cpp


ChemFP_PS::~ChemFP_PS() { bitCounts = GVector<int>(); }

KivBitSet ChemFP_PS::makeStandardFP(ChemicalData* c, int kind) {
  if (!c) return KivBitSet(kDefaultFpBits, 0);
  return KivBitSet(c->store_default_fp(kind));
}

int ChemFP_PS::init(const GVector<ChemicalData*>* chems, ChemFpProgress progress) {
  ready = 0;
  int n = chems ? chems->size() : 0;
  if (progress) progress("Calculating chemical keys", n);
  for (int i = 0; i < n; ++i)
    if ((*chems)[i]) (*chems)[i]->clear_fp();
  // The cache no longer describes the patterns once they are refilled.
  bitCounts = GVector<int>();
  for (int i = 0; i < n && i < nofVectors; ++i) {
    vectors.r(i) = makeStandardFP((*chems)[i], fpKind);
    if (i % 100 != 0 && progress && progress(".", i + 1)) {
      progress("\n", -1);
      return 0;
    }
  }
  if (progress) progress("\n", -1);
  ready = 1;
  return 1;
}

double ChemFP_PS::diss(int i, int j) const {
  if (!cacheFits()) return TanimotoDistance(vectors[i], vectors[j], chemfpset_cpp::kSmooth);
  return chemfpset_cpp::smoothed(bitCounts[i], bitCounts[j], chemfpset_cpp::commonBits(vectors[i], vectors[j]));
}

template <class R>
void FpTanimotoRow(const ChemFP_PS& set, int i, R* row, int first, int n) {
  if (!set.cacheFits()) {
    set.VectorSet::fillDissRow(i, row, first, n);
    return;
  }
  const KivBitSet& p = *set.getVector(i);
  const int* counts = set.bitCounts.data();
  int a = counts[i];
  for (int k = first; k < first + n; ++k)
    row[k] = static_cast<R>(chemfpset_cpp::smoothed(a, counts[k], chemfpset_cpp::commonBits(p, *set.getVector(k))));
}

template void FpTanimotoRow<double>(const ChemFP_PS&, int, double*, int, int);
template void FpTanimotoRow<float>(const ChemFP_PS&, int, float*, int, int);

void ChemFP_PS::fillDissRow(int i, double* row, int first, int n) const { FpTanimotoRow(*this, i, row, first, n); }
void ChemFP_PS::fillDissRow(int i, float* row, int first, int n) const { FpTanimotoRow(*this, i, row, first, n); }

void ChemFP_PS::accelerateDiss(bool on) {
  if (!on) {
    bitCounts = GVector<int>();
    return;
  }
  GVector<int> c(nofVectors);
  int* w = c.refData();
  for (int i = 0; i < nofVectors; ++i) w[i] = vectors[i].weight();
  bitCounts = c;
}
