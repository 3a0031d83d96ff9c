// Mapping: a partial one-to-one map between two index ranges A = 0..nA-1
// and B = 0..nB-1, kept in both directions so that either side is looked
// up in one step; with the operations on plain index vectors (-1 is a
// null entry): permutation and inverse tests, null removal and insertion,
// composition and the next permutation in lexicographic order.
#ifndef VKB_BASE_EVAL_MAPPING_H
#define VKB_BASE_EVAL_MAPPING_H

#include "base/values/numvector.h"

class KivString;
class UOStream;

class Mapping {
public:
  // The empty mapping: neither vector.
  Mapping() {}
  // AtoB from the targets (each minus base) and BtoA of nB entries. With
  // lenient a target outside 0..nB-1 becomes -1 (no target); without it
  // the build stops there. The result is not reported.
  Mapping(const NumVector<int>& targets, int nB, bool lenient, int base);
  Mapping(const int* targets, int nA, int nB, bool lenient, int base);
  // nB is one more than the largest target; a target base - 1 is a null.
  // Two entries with one target (or one below base - 1) leave the mapping
  // unusable: AtoB without storage.
  Mapping(const NumVector<int>& targets, int base);
  Mapping(const int* targets, int nA, int base);

  // Fills AtoB from the targets, then the inverse; false when a target was
  // dropped or two share one.
  bool initByIndexVector(const int* targets, int nA, int nB, bool lenient, int base);
  bool initByIndexVector(const int* targets, int nA, int base);
  // BtoA of nB entries from AtoB; of two A entries with one target the
  // later wins.
  void setBtoA(int nB);
  // For an AtoB that is a permutation of 0..nA-1.
  void setBijectiveBtoA();
  // This map (A to B) followed by next (B to C); false, nothing changed,
  // when this B range is not next's A range.
  bool filter(const Mapping& next);
  // "{", the AtoB line, the BtoA line, "}"; options "B"/"b" brackets on/off
  // (default on), "S"/"s" sizes on/off (default off).
  bool printTo(UOStream* out, const char* separator, const char* options) const;
  KivString toString() const;

  // Every non-null atob[a] lies in btoa and btoa[atob[a]] == a.
  static bool checkCorrectAtoB(const NumVector<int>& atob, const NumVector<int>& btoa);
  static bool isPermutation(const NumVector<int>& v);
  // The non-null entries of atob in order, btoa renumbered to their new
  // positions; with no null, atob itself and btoa untouched.
  static NumVector<int> removeNulls(const NumVector<int>& atob, NumVector<int>& btoa, int* nullCount);
  // second[first[i]], -1 where first[i] is outside second.
  static NumVector<int> composition(const NumVector<int>& first, const NumVector<int>& second);
  // The next permutation in lexicographic order; false after the last.
  static bool nextPerm(NumVector<int>& v);
  // count nulls inserted at position; inverse follows the moved entries.
  static void insertNullsAt(NumVector<int>& map, NumVector<int>& inverse, int position, int count);
  // BtoA of nB entries from AtoB; false when two A entries share a target
  // (with lenient the first keeps it and the rest is filled).
  bool safeSetBtoA(int nB, bool lenient);

  int sizeA() const { return AtoB.size(); }
  int sizeB() const { return BtoA.size(); }

  NumVector<int> AtoB;  // B index of each A item, -1 for none
  NumVector<int> BtoA;  // A index of each B item, -1 for none
};

#endif
