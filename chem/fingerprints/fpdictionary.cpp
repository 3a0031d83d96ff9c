// The fragment dictionary of a fingerprint definition: collecting fragments
// over a set of chemicals with their occurrence and molecule counts,
// finalising (pruning the rarest and the most common fragments until the
// dictionary fits the bits, handing out free bits), finding a fragment's
// bit, exactly or by the nearest fragment, and the weight range of a set.
// Bucket and record order decide pruning and bits, so both are kept as met.
#include <cstdint>
#include <vector>

#include "base/values/trimsmart.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/fingerprints/propmaps.h"
#include "chem/model/chemdata.h"

namespace fpdictionary_cpp {

const double kNoMatch = 3.4028234663852885e36;
const double kFloatMax = 3.4028234663852886e38;

uint32_t field(uint32_t letter, uint32_t width) {
  return width >= 32 ? letter : letter & ((1u << width) - 1);
}

// The bit a record stands for: its bucket's own when first, else its bit.
int recordBit(const S_FP_BUCKET* b, int k, int bucket) {
  return k == 0 ? bucket : b->block[k]->bit;
}

}  // namespace fpdictionary_cpp

bool S_FP_STAT::chain_eq(const mol_fpchain_stat_t* r, const unsigned short* letters, int n) const {
  if (r->nLetters() != n) return false;
  bool same = true;
  for (int i = 0; i < n && same; ++i) same = r->block[i] == letters[i];
  if (same) return true;
  if (!(n & 1) || (options & FP_DEPTH_MASKS)) return false;
  for (int i = 0; i < n; ++i)
    if (r->block[i] != letters[n - 1 - i]) return false;
  return true;
}

void S_FP_STAT::add_chain(const unsigned short* letters, int n, unsigned modulus, int offset,
                          bool star) {
  int b = offset + int(chain_hash_sym(letters, n, modulus, 37));
  if (b < 0 || b >= nbits()) return;
  S_FP_BUCKET*& bucket = buckets.r(b);
  mol_fpchain_stat_t* found = nullptr;
  for (int k = 0; bucket && k < bucket->count && !found; ++k)
    if (chain_eq(bucket->block[k], letters, n)) found = bucket->block[k];
  if (found) {
    found->count += 1;
    if (found->flags & 1) {
      found->flags &= uint8_t(~1u);
      found->molCount += 1;
    }
  } else {
    // A new record already counts this molecule: it is not pending.
    found = new mol_fpchain_stat_t;
    for (int i = 0; i < n; ++i) found->append(letters[i]);
    if (!bucket) bucket = new S_FP_BUCKET(0);
    bucket->append(found);
  }
  if (star) found->flags |= 2;
  else found->flags &= uint8_t(~2u);
}

double S_FP_STAT::chain_dist(const mol_fpchain_stat_t* r, const unsigned short* letters,
                             int n) const {
  using namespace fpdictionary_cpp;
  if (r->nLetters() != n) return kNoMatch;
  const int k = (n + 1) / 2;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    if (i & 1) {
      if (r->block[i] != letters[i]) return kNoMatch;
      continue;
    }
    uint32_t mask = (options & FP_DEPTH_MASKS) ? atomMasks[LV(k, i / 2 + 1) - 1] : atomMasks[n / 2 < 7 ? n / 2 : 7];
    uint32_t x = r->block[i], y = letters[i];
    int f = 0, differ = 0;
    for (const S_ATOM_MAP_PROP* p = atom_properties; p->name; ++p) {
      if (!(p->mask & mask)) continue;
      bool same = field(x, p->width) == field(y, p->width);
      x = p->width >= 32 ? 0 : x >> p->width;
      y = p->width >= 32 ? 0 : y >> p->width;
      if (!(p->mask & fuzzyMask)) {
        if (!same) return kNoMatch;
        continue;
      }
      ++f;
      if (!same) ++differ;
    }
    sum += f ? double(differ) / f : double(differ);
  }
  // A single atom would divide by zero: it has no near match.
  if (n / 2 == 0) return kNoMatch;
  return sum / double(n / 2);
}

int S_FP_STAT::frag_pos(const unsigned short* letters, int n, unsigned modulus, int offset,
                        bool noNearMatch) {
  using namespace fpdictionary_cpp;
  int b = offset + int(chain_hash_sym(letters, n, modulus, 37));
  if (options & FP_HASHED) return b;
  if (b < 0 || b >= nbits()) return -1;
  const S_FP_BUCKET* bucket = buckets[b];
  for (int k = 0; bucket && k < bucket->count; ++k)
    if (chain_eq(bucket->block[k], letters, n)) return recordBit(bucket, k, b);
  if (noNearMatch || fuzzyMask == 0) return -1;
  double best = kFloatMax;
  int bestBit = -1;
  for (int i = 0; i < nbits(); ++i) {
    const S_FP_BUCKET* bk = buckets[i];
    for (int k = 0; bk && k < bk->count; ++k) {
      const mol_fpchain_stat_t* r = bk->block[k];
      if ((r->flags & 2) || r->nLetters() == 6 || r->nLetters() != n) continue;
      double d = chain_dist(r, letters, n);
      if (d < best) {
        best = d;
        bestBit = recordBit(bk, k, i);
      }
    }
  }
  return best <= 0.5 ? bestBit : -1;
}

void S_FP_STAT::clear_fpstat_molfreqflag() {
  for (int i = 0; i < buckets.size(); ++i)
    if (S_FP_BUCKET* b = buckets[i])
      for (int k = 0; k < b->count; ++k) b->block[k]->flags |= 1;
}

int S_FP_STAT::used_sz() const {
  int n = 0;
  for (int i = 0; i < buckets.size(); ++i)
    if (const S_FP_BUCKET* b = buckets[i]) n += b->count;
  return n;
}

void S_FP_STAT::free_buckets() {
  for (int i = 0; i < buckets.size(); ++i) {
    S_FP_BUCKET* b = buckets[i];
    if (!b) continue;
    for (int k = 0; k < b->count; ++k) delete b->block[k];
    delete b;
  }
  buckets = GVector<S_FP_BUCKET*>();
}

void S_FP_STAT::process_fpstat(int nMolecules, int) {
  const int64_t N = nMolecules;
  for (int i = 0; i < nbits(); ++i)
    if (S_FP_BUCKET* b = buckets[i])
      for (int k = 0; k < b->count; ++k) {
        mol_fpchain_stat_t* r = b->block[k];
        r->count /= r->nLetters() == 6 ? 6 : 2;
      }

  int64_t excess = int64_t(used_sz()) - nbits();
  int64_t level = 0;
  while (excess > 0) {
    // Sweeps at levels no record is on remove nothing; go straight to the
    // next level some record is on, and stop when none is left (records
    // read from a stored form may carry counts no level reaches).
    int64_t next = -1;
    for (int i = 0; i < nbits(); ++i)
      if (const S_FP_BUCKET* b = buckets[i])
        for (int k = 0; k < b->count; ++k) {
          int64_t mc = b->block[k]->molCount;
          for (int64_t l : {mc - 1, N - mc})
            if (l >= level && (next < 0 || l < next)) next = l;
        }
    if (next < 0) break;
    level = next;
    for (int i = 0; i < nbits() && excess > 0; ++i) {
      S_FP_BUCKET*& b = buckets.r(i);
      if (!b) continue;
      for (int k = 0; k < b->count;) {
        int64_t mc = b->block[k]->molCount;
        if (mc == level + 1 || mc == N - level) {
          delete b->block[k];
          b->Delete(k, 1);
          --excess;
        } else {
          ++k;
        }
      }
      if (b->count == 0) {
        delete b;
        b = nullptr;
      }
    }
    ++level;
  }

  std::vector<int> freeBits;
  for (int i = 0; i < nbits(); ++i)
    if (!buckets[i]) freeBits.push_back(i);
  collisions = 0;
  for (int i = 0; i < nbits(); ++i)
    if (S_FP_BUCKET* b = buckets[i])
      for (int k = 1; k < b->count; ++k) {
        if (freeBits.empty()) {
          ++collisions;
          continue;
        }
        b->block[k]->bit = freeBits.back();
        freeBits.pop_back();
      }
  emptyBits = int32_t(freeBits.size());
}

void S_FP_STAT::calc_weight_range(ChemicalData* const* chemicals, int n, double* weights,
                                  bool trim) {
  using namespace fpdictionary_cpp;
  weightMin = kFloatMax;
  weightMax = -kFloatMax;
  std::vector<double> sums;
  for (int i = 0; i < n; ++i) {
    ChemicalData* c = chemicals ? chemicals[i] : nullptr;
    if (!c || c->nAtoms() <= 0) continue;
    const int na = c->nAtoms();
    delete[] atomAcc;
    atomAcc = new double[size_t(2 * na + 1)]();
    nAtoms = na;
    current = c;
    if (kind & FP_KIND_CHAINS) chains(c, nullptr, weights, -1);
    current = c;
    if (kind & (FP_KIND_TRIPLETS | FP_KIND_TRIPLETS_3D)) triplets(c, nullptr, weights, 0);
    current = nullptr;
    for (int k = 0; k < na; ++k) sums.push_back(atomAcc[k]);
  }
  if (trim) {
    trimSmart(int(sums.size()), sums.data(), nullptr, 0.1, 0.1, 0, &weightMin, &weightMax);
  } else if (sums.empty()) {
    weightMin = weightMax = 0;
  } else {
    weightMin = weightMax = sums[0];
    for (double v : sums) {
      if (v < weightMin) weightMin = v;
      if (v > weightMax) weightMax = v;
    }
  }
}
