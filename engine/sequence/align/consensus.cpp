// The consensus character of an alignment column, from the letter counts
// of the column against fixed residue groups or from the CONSENSUS table.
#include "engine/sequence/align/consensus.h"

#include <cmath>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace consensus {

// Turns one alignment column into one character along two separate paths. The fixed-group path
// tallies letters into 27 slots and sends them to consensusChar, or to consensusCharOld, which
// reaches its answer with bit masks. The table path tallies all 256 byte values, gaps included as
// '-', turns them into percentages and takes the first table row whose threshold is met.
// findConsensusTable must succeed before consensusCharOf may use the table, since the row loop
// dereferences all three columns unchecked.
const int kLetters = 27;  // A to Z and '['

// The residue groups, tried in this order.
struct Group {
  char symbol;
  const char* residues;
};
// Order decides between overlapping groups: D with E fits both '-' and '~', and gets '-' because
// it stands earlier.
const Group kGroups[] = {
    {'^', "ACGS"}, {'-', "DE"}, {'+', "KR"}, {'#', "AFILMPVW"}, {'~', "CDEGHNQSTY"}, {'%', "FHWY"},
};

bool inGroup(const Group& g, int letter) { return std::strchr(g.residues, 'A' + letter) != nullptr; }

// Sum of the counts, the number of distinct letters and the last present.
void survey(const int* counts, long long* sum, int* distinct, int* last) {
  *sum = 0;
  *distinct = 0;
  *last = -1;
  for (int i = 0; i < kLetters; i++) {
    *sum += counts[i];
    if (counts[i] > 0) {
      ++*distinct;
      *last = i;
    }
  }
}

// Bit 0 is A and bit 25 is Z, the same numbering as the count slots, so a mask can be compared
// directly with the set of letters present.
unsigned groupMask(const Group& g) {
  unsigned m = 0;
  for (const char* p = g.residues; *p; p++) m |= 1u << (*p - 'A');
  return m;
}

// The cast is made only when the stored type equals the wanted one; a name of another type counts
// as not found.
template <class R>
const R* lookup(const char* name, int wanted) {
  int type = WD_UNKNOWN;
  void* v = fnimnaValue(name, &type);
  return v && type == wanted ? static_cast<const R*>(v) : nullptr;
}

// The character of member k at the column: its residue, '-' for a gap or a
// map entry outside its text.
unsigned char memberChar(const S_VAAL* a, int k, int column, int replaced, const S_VASE* replacement) {
  // Only the residues are swapped for the replaced member; the position still comes from that
  // member's own map row.
  const S_VASE* s = k == replaced && replacement ? replacement : a->se ? a->se[k] : nullptr;
  int p = a->al && a->al[k] && column >= 0 && column < a->length ? a->al[k][column] : -1;
  if (!s || !s->se || p < 0 || p >= s->length) return '-';
  return static_cast<unsigned char>(s->se[p]);
}

}  // namespace consensus

char consensusChar(const int* counts, int nseq) {
  long long sum;
  int distinct, last;
  consensus::survey(counts, &sum, &distinct, &last);
  // A column without letters has no consensus either.
  if (sum < nseq || distinct == 0) return ' ';
  if (distinct == 1) return static_cast<char>('A' + last);
  for (const consensus::Group& g : consensus::kGroups) {
    bool all = true;
    for (int i = 0; i < consensus::kLetters && all; i++)
      if (counts[i] > 0 && !consensus::inGroup(g, i)) all = false;
    if (all) return g.symbol;
  }
  return '.';
}

char consensusCharOfColumn(const S_VAAL* a, int column) {
  int counts[consensus::kLetters] = {};
  for (int k = 0; k < a->nseq; k++) {
    const S_VASE* s = a->se ? a->se[k] : nullptr;
    const int p = a->al && a->al[k] && column >= 0 && column < a->length ? a->al[k][column] : -1;
    // A skipped member leaves the total below nseq, so consensusChar answers with a blank for the
    // whole column.
    if (!s || !s->se || p < 0 || p >= s->length) continue;
    const char r = s->se[p];
    if (r >= 'A' && r <= 'Z') counts[r - 'A']++;
  }
  return consensusChar(counts, a->nseq);
}

char consensusCharOld(const int* counts, int nseq) {
  unsigned present = 0;
  long long sum = 0;
  for (int i = 0; i < consensus::kLetters; i++) {
    sum += counts[i];
    if (counts[i] > 0) present |= 1u << i;
  }
  if (sum < nseq || !present) return ' ';
  // Clearing the lowest set bit leaves zero only when a single letter is present. The test for an
  // empty set above must come first, as __builtin_ctz is undefined for 0.
  if (!(present & (present - 1))) return static_cast<char>('A' + __builtin_ctz(present));
  for (const consensus::Group& g : consensus::kGroups)
    if (!(present & ~consensus::groupMask(g))) return g.symbol;
  return '.';
}

bool findConsensusTable(ConsensusTable* t) {
  t->symbol = consensus::lookup<S_VASTAY>("CONSENSUS.symbol", WD_SARRAY);
  t->fraction = consensus::lookup<S_VAIIAY>("CONSENSUS.fraction", WD_IARRAY);
  t->residues = consensus::lookup<S_VASTAY>("CONSENSUS.residues", WD_SARRAY);
  const S_VADB* s = consensus::lookup<S_VADB>("consensusStrength", WD_REAL);
  // At the default of 0.5 the shift in consensusCharOf is zero and each row's own percentage
  // applies.
  t->strength = s ? s->value : 0.5;
  if (t->symbol && t->fraction && t->residues) return true;
  wrer("table \"CONSENSUS\" was not read!");
  return false;
}

char consensusCharOf(const ConsensusTable& t, const S_VAAL* a, const char* text, int column, int alternative,
                     int replaced, const S_VASE* replacement) {
  int counts[256] = {};
  int n = 0;
  if (a) {
    n = a->nseq;
    for (int k = 0; k < n; k++) counts[consensus::memberChar(a, k, column, replaced, replacement)]++;
  } else if (text) {
    for (const char* p = text; *p; p++, n++) counts[static_cast<unsigned char>(*p)]++;
  }
  // Covers an empty text, no members and neither source given, and keeps the division below from
  // dividing by zero.
  if (n <= 0) return '.';
  // Percentages in single precision, as the table's rows were tuned to.
  int percent[256];
  // Each character is rounded down on its own, so three different letters in three rows give 33
  // each and add up to 99, not 100.
  for (int c = 0; c < 256; c++)
    percent[c] = static_cast<int>(std::floor(static_cast<float>(counts[c]) / static_cast<float>(n) * 100.0f));
  // The columns may differ in length; only rows present in all three are read.
  int rows = t.symbol->size;
  if (t.fraction->size < rows) rows = t.fraction->size;
  if (t.residues->size < rows) rows = t.residues->size;
  for (int r = 0; r < rows; r++) {
    const char* symbol = t.symbol->pt ? t.symbol->pt[r] : nullptr;
    const char* residues = t.residues->pt ? t.residues->pt[r] : nullptr;
    if (!symbol || !symbol[0] || !residues || !t.fraction->pt) continue;  // a row without a symbol gives none
    int sum = 0;
    // A character listed twice in a row's residues is added twice.
    for (const char* p = residues; *p; p++) sum += percent[static_cast<unsigned char>(*p)];
    double f = t.fraction->pt[r];
    // Strength moves the threshold linearly: for f = 60 it is 60 at strength 0.5, 80 at 0.75 and
    // 100 at 1, while 0 lowers it to 20.
    if (sum >= f + (100 - f) * (t.strength - 0.5) * 2) return alternative && symbol[1] ? symbol[1] : symbol[0];
  }
  return '.';
}

char consensusCharTable(const S_VAAL* a, const char* text, int column, int alternative, int replaced,
                        const S_VASE* replacement) {
  ConsensusTable t;
  if (!findConsensusTable(&t)) return 0;
  return consensusCharOf(t, a, text, column, alternative, replaced, replacement);
}
