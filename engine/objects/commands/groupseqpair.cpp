// Group sequence: the letter tables, stripping of X-rich ends, the sort
// of the candidates, and the pairwise uniqueness methods (containment,
// word distance, mutation count).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/objects/commands/alignnum.h"  // pdbNameOrder
#include "engine/objects/commands/groupseqrun.h"
#include "engine/sequence/align/seqcomplement.h"
#include "engine/sequence/align/wordcmp.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace groupseq {
namespace {

// Both tables are indexed by raw character codes, and only pairs of 'A' to 'Z' are set to 1. A
// lower-case letter therefore matches nothing, not even itself. The contents depend on run.nucl,
// so setTables must run again when the alphabet changes.
unsigned char identity[256][256];
unsigned char complement[256][256];

void both(unsigned char t[256][256], int a, int b) { t[a][b] = t[b][a] = 1; }

// Compatibility is symmetric but not transitive: in proteins B matches both N and D, yet N does
// not match D. For nucleotides N and X both match every letter, while for proteins only X does and
// N is an ordinary residue.
void fillIdentity() {
  std::memset(identity, 0, sizeof identity);
  for (int c = 'A'; c <= 'Z'; c++) identity[c][c] = 1;
  if (run.nucl) {
    for (int c = 'A'; c <= 'Z'; c++) both(identity, 'N', c), both(identity, 'X', c);
    both(identity, 'T', 'U');
  } else {
    for (int c = 'A'; c <= 'Z'; c++) both(identity, 'X', c);
    both(identity, 'B', 'N'), both(identity, 'B', 'D');
    both(identity, 'Z', 'Q'), both(identity, 'Z', 'E');
  }
}

void fillComplement() {
  std::memset(complement, 0, sizeof complement);
  for (int c = 'A'; c <= 'Z'; c++) {
    unsigned char k = static_cast<unsigned char>(complementLetter(static_cast<char>(c)));
    if (k >= 'A' && k <= 'Z') complement[c][k] = 1;
    both(complement, 'N', c), both(complement, 'X', c);
  }
  both(complement, 'A', 'U');
}

bool isUnknown(char c) {
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u == (run.nucl ? 'N' : 'X');
}

// The kept length from the end: one letter beyond the first stretch that
// scores wlen stays; -1 when there is no such stretch.
int keepFromEnd(const char* se, int len) {
  // A known letter adds one and an unknown letter takes one away, never below zero. An unknown
  // letter met at zero discards the stretch, so outer is the outermost letter of the current one.
  // With wlen 3, the protein ACGTXXAX loses its lone A at the two X's, then T, G and C score 3
  // with outer = 3, and 5 letters stay: ACGTX.
  int score = 0, outer = -1;
  for (int i = len - 1; i >= 0; i--) {
    if (isUnknown(se[i])) {
      if (score == 0) outer = -1;
      else score--;
      continue;
    }
    if (outer < 0) outer = i;
    if (++score >= run.wlen) return outer + 1 < len ? outer + 2 : len;
  }
  return -1;
}

// The first kept letter from the start, mirrored; -1 without a stretch.
int keepFromStart(const char* se, int len) {
  // With wlen 3, XXACG reaches the score at G with outer = 2 and returns 1, so XACG is kept with
  // one unknown letter in front.
  int score = 0, outer = -1;
  for (int i = 0; i < len; i++) {
    if (isUnknown(se[i])) {
      if (score == 0) outer = -1;
      else score--;
      continue;
    }
    if (outer < 0) outer = i;
    if (++score >= run.wlen) return outer > 0 ? outer - 1 : 0;
  }
  return -1;
}

int letterOrder(const S_VASE* a, const S_VASE* b) {
  // Shorter sequences come first because the pairwise passes only let a later sequence absorb an
  // earlier one. Within a length, byte order makes equal sequences neighbours, which equalAndJunk
  // relies on.
  if (a->length != b->length) return a->length < b->length ? -1 : 1;
  if (a->length <= 0 || !a->se || !b->se) return 0;
  return std::memcmp(a->se, b->se, static_cast<size_t>(a->length));
}

// Removes list[j], closing the gap.
void removeAt(S_VASE** list, int* n, int j) {
  std::memmove(list + j, list + j + 1, static_cast<size_t>(*n - j - 1) * sizeof(S_VASE*));
  (*n)--;
}

bool contains(const S_VASE* s, const S_VASE* e) {
  // The search compares raw bytes, not the identity table, so X is no wildcard and case matters.
  // An empty e is found in any s that has a buffer.
  if (e->length > s->length || !e->se || !s->se) return false;
  std::string_view hay(s->se, static_cast<size_t>(s->length)), needle(e->se, static_cast<size_t>(e->length));
  return hay.find(needle) != std::string_view::npos;
}

void info(const char* format, const char* a, const char* b, const char* c, const char* d) {
  if (settingOn("l_info")) wrou(format, a, b, c, d);
}

}  // namespace

bool same(unsigned char a, unsigned char b) { return identity[a][b] != 0; }
bool complementary(unsigned char a, unsigned char b) { return complement[a][b] != 0; }

void setTables() {
  const char* alphabet = run.nucl ? "ACGT" : "XACDEFGHIKLMNPQRSTVWY";
  // Junk gets the index just past the alphabet, so it cannot be mistaken for a letter's digit in a
  // word code. The order ACGT matters too: scanSequence takes 3 - x as the complement, so G (2)
  // gives C (1).
  run.junkIndex = run.nucl ? 4 : 21;
  std::memset(run.index, static_cast<unsigned char>(run.junkIndex), sizeof run.index);
  for (int k = 0; alphabet[k]; k++) {
    run.index[static_cast<unsigned char>(alphabet[k])] = static_cast<unsigned char>(k);
    run.index[static_cast<unsigned char>(std::tolower(alphabet[k]))] = static_cast<unsigned char>(k);
  }
  if (run.nucl) run.index[static_cast<unsigned char>('U')] = run.index[static_cast<unsigned char>('u')] = 3;
  fillIdentity();
  fillComplement();
}

void stripEnds() {
  for (int k = 0; k < run.n; k++) {
    S_VASE* s = run.list[k];
    if (!s->se || s->length <= 0) continue;
    int end = keepFromEnd(s->se, s->length);
    // The start is sought only within the length already cut at the end, so end - start below is
    // the kept length.
    int start = end < 0 ? -1 : keepFromStart(s->se, end);
    if (start < 0) {
      // A sequence without a good stretch is emptied but stays in the list, so later steps must
      // accept length 0.
      s->length = 0;
      s->se[0] = '\0';
      continue;
    }
    std::memmove(s->se, s->se + start, static_cast<size_t>(end - start));
    s->length = end - start;
    s->se[s->length] = '\0';
  }
}

int sortList() {
  // The sort is stable, so sequences that compare equal keep their list order, which decides which
  // copy survives: the later one. The list must hold no null entries here.
  std::stable_sort(run.list, run.list + run.n, [](const S_VASE* a, const S_VASE* b) {
    return (run.pdb ? pdbNameOrder(a, b) : letterOrder(a, b)) < 0;
  });
  return 1;
}

int grsesi(S_VASE** list, int* n, int first, int del) {
  (void)del;  // the deletion marks come from the run's delete flag
  for (int i = first < 1 ? 1 : first; i < *n && !sh->interruptRequest; i++) {
    S_VASE* s = list[i];
    for (int j = 0; j < i;) {
      S_VASE* e = list[j];
      if (!contains(s, e)) {
        j++;
        continue;
      }
      bool equal = e->length == s->length;
      info(" Info> Removing %s %s(%s %s)\n", e->name, fromGroup(), equal ? "equal to" : "subsequence of", s->name);
      if (!absorb(e, s, equal ? MK_EQUAL : MK_SUBSEQ)) return 0;
      removeAt(list, n, j);
      // Removing list[j] moves s down one place, so i follows it, while j stays because it now
      // names the next candidate. With i = 3 and j = 1, s moves to 2 and the former list[2] is
      // tested next.
      i--;
    }
  }
  // An interrupt also returns 1: the list is consistent, but the remaining sequences are untested.
  return 1;
}

int uniqueByDistance(double r) {
  bool switched = false;
  for (int i = 1; i < run.n && !sh->interruptRequest; i++) {
    S_VASE* s = run.list[i];
    for (int j = 0; j < i;) {
      S_VASE* e = run.list[j];
      float score = 0;
      int gaps = 0;
      if (!WL_di(e->se ? e->se : "", s->se ? s->se : "", &score, &gaps)) return 0;
      // The score is taken relative to the earlier sequence's length: 95 for 100 letters gives
      // 0.05. An empty e counts as distance 1, which avoids a division by zero.
      double d = e->length > 0 ? 1.0 - score / e->length : 1.0;
      if (d > r) {
        j++;
        continue;
      }
      if (settingOn("l_info")) wrou(" Info> Removing %s %s(WL_distance=%.3f from %s)\n", e->name, fromGroup(), d, s->name);
      if (!absorb(e, s, d > 1.17549435e-32 ? MK_MUTANT : MK_EQUAL)) return 0;
      removeAt(run.list, &run.n, j);
      i--;
      // The switch happens at most once per call, at the first pair with distance zero or less.
      if (d <= 0 && !switched) {
        // Exact copies abound: the containment pass removes them far faster.
        switched = true;
        if (settingOn("l_info")) wrou(" Info> Switching to simple  group unique  to save time\n");
        if (!grsesi(run.list, &run.n, i, run.del)) return 0;
        if (settingOn("l_info")) wrou(" Info> Resuming (WL) group unique %.2f\n", r);
        // grsesi shrinks the list under this loop, so i is checked against the new count before s
        // is reloaded and j starts over.
        if (i >= run.n) return 1;
        s = run.list[i];
        j = 0;
      }
    }
  }
  return 1;
}

int uniqueByMutations(int m) {
  for (int i = 1; i < run.n && !sh->interruptRequest; i++) {
    S_VASE* s = run.list[i];
    for (int j = 0; j < i;) {
      S_VASE* e = run.list[j];
      int ls = s->length, le = e->length, found = 0, mism = 0, over = 0, at = 0;
      // Offsets are limited to those where at most m letters of e hang over either end of s. With
      // ls = 8, le = 5 and m = 1 they run from 4 down to -1. The first offset that fits is taken,
      // even if a lower one would need fewer mutations.
      for (int off = ls - le + m; off >= -m && !found; off--) {
        mism = over = 0;
        // Overhanging letters and mismatches share the one budget m, and counting stops as soon as
        // it is exceeded. Letters are compared as raw bytes, so X is no wildcard.
        for (int k = 0; k < le && mism + over <= m; k++) {
          int q = k + off;
          if (q < 0 || q >= ls) over++;
          else if (e->se[k] != s->se[q]) mism++;
        }
        if (mism + over <= m) found = 1, at = off;
      }
      if (!found) {
        j++;
        continue;
      }
      if (settingOn("l_info"))
        wrou(" Info> Removing %s %s(%d+%d mutations from %s)\n", e->name, fromGroup(), mism, over, s->name);
      // Overhang alone does not make a mutant: without mismatches the marker is MK_EQUAL for equal
      // lengths at offset 0 and MK_SUBSEQ otherwise.
      int marker = mism ? MK_MUTANT : (le == ls && at == 0 ? MK_EQUAL : MK_SUBSEQ);
      if (!absorb(e, s, marker)) return 0;
      removeAt(run.list, &run.n, j);
      i--;
    }
  }
  return 1;
}

}  // namespace groupseq
