// Least form of the fingerprint dictionary, until the dictionary family
// (statistics, pruning, near matches, stored forms) is built and replaces
// this file: fragments are added to their hash bucket and found again by
// exact letters; a fragment not in the dictionary has no bit.
#include "chem/fingerprints/fpdefinition.h"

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
    found = new mol_fpchain_stat_t;
    for (int i = 0; i < n; ++i) found->append(letters[i]);
    if (!bucket) bucket = new S_FP_BUCKET(0);
    bucket->append(found);
  }
  if (star) found->flags |= 2;
  else found->flags &= uint8_t(~2u);
}

int S_FP_STAT::frag_pos(const unsigned short* letters, int n, unsigned modulus, int offset,
                        bool) {
  int b = offset + int(chain_hash_sym(letters, n, modulus, 37));
  if (options & FP_HASHED) return b;
  if (b < 0 || b >= nbits()) return -1;
  const S_FP_BUCKET* bucket = buckets[b];
  for (int k = 0; bucket && k < bucket->count; ++k)
    if (chain_eq(bucket->block[k], letters, n)) return k == 0 ? b : bucket->block[k]->bit;
  return -1;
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
