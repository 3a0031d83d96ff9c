// Set splits: the items 0..n-1 of a data set in numbered groups (folds of
// a cross-validation, the two classes of a label set, a user's test
// groups), with the fold builders (optionally shuffled and stratified),
// the consistency tests, the text form and the alignment of the groups of
// two splits of the same items.
#ifndef VKB_LEARN_DATA_SETSPLIT_H
#define VKB_LEARN_DATA_SETSPLIT_H

#include "base/eval/mapping.h"
#include "base/eval/subset.h"
#include "base/values/gvector.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"

class KivBitSet;
class KivString;
class UOStream;

class SetSplit {
public:
  NumVector<int> groupOf;           // group of each item, -1 for none
  GVector<NumVector<int> > groups;  // items of each group

  // The empty split: groupOf without storage.
  SetSplit() {}
  // n items in no group yet (every groupOf entry -1) and no groups.
  explicit SetSplit(int n);
  // The groups from one group number per item; negative numbers: none.
  explicit SetSplit(const NumVector<int>& groupOf);

  // n items in k folds: fold i mod k of the (shuffled) order.
  static SetSplit kGroups(int n, int k, bool shuffle);
  static SetSplit kStratifiedGroups(const SetSplit& strata, int k, bool shuffle);
  // Groups of about size items: floor((i + 0.5) / size) of the order.
  static SetSplit equalGroups(int n, double size, bool shuffle);
  static SetSplit equalStratifiedGroups(const SetSplit& strata, double size, bool shuffle);
  // Group 0 the clear bits, group 1 the set bits.
  static SetSplit binarySplit(const KivBitSet& members);
  // numbers[i] - base is the group of item i; strict: each in 0..n-1 and
  // no group left empty.
  static SetSplit fromSubsetIndexArray(int n, const int* numbers, int base, bool strict);
  // Every numbers[i] - base in 0..n-1 and the values cover 0..max.
  static bool isGoodSplit(int n, const int* numbers, int base);

  // One more group holding the items (in the caller's order); false, the
  // split unchanged, for an empty list, a negative item or one in a group.
  bool append(const NumVector<int>& items);

  int nItems() const { return groupOf.size(); }
  int nGroups() const { return groups.size(); }
  bool isNull() const { return groupOf.isNull(); }
  int countMatchesInSubset(int g, const NumVector<int>& items) const;
  SubSet subset(int g) const;
  bool isCorrect() const;
  // "{", one line per group, "}"; options as in Mapping::printTo.
  bool printTo(UOStream* out, const char* separator, const char* options) const;
  KivString toString() const;

  // The best assignment of a's groups to b's (least mismatch, the first
  // in lexicographic order among equals) over every permutation; agreeing
  // gets n - score / 2. Empty for splits of other sizes or group counts.
  static Mapping alignStupid(const SetSplit& a, const SetSplit& b, int* agreeing);
  // The same assignment; the permutation search is exact and the group
  // counts of cross-validations are small.
  static Mapping alignHungarian(const SetSplit& a, const SetSplit& b, int* agreeing);
  // One "%4d %2d %2d %c" line per item; empty when map does not fit.
  static KivString printAlignment(const SetSplit& a, const SetSplit& b, const Mapping& map, int base);
};

// (i, k): the size of the symmetric difference of a's group i and b's
// group k; null for splits of different sizes.
UMatrix<int> mismatchMatrix(const SetSplit& a, const SetSplit& b);
int alignmentScore(const NumVector<int>& assignment, const UMatrix<int>& m);

#endif
