// Feature keys to site kinds and classes: every key of the table, the span
// rules of HELIX and STRAND, and texts that only look like keys.
#include "engine/sequence/align/featurekeys.h"

#include <gtest/gtest.h>

namespace featurekeys_test {

// One row of a test table: the arguments key and span, then the kind and class that trSwissTo1
// must give for them. Each table test builds a static array of rows and passes it to expectCases;
// a key may be null.
struct Case {
  const char* key;
  int span;
  char kind;
  int cls;
};

// Calls trSwissTo1 once per row and checks both results. The class starts at -1, which no row
// expects, so a call that leaves it unwritten fails. EXPECT rather than ASSERT lets the remaining
// rows run after a mismatch.
void expectCases(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const Case& c = cases[i];
    int cls = -1;
    EXPECT_EQ(trSwissTo1(c.key, &cls, c.span), c.kind) << (c.key ? c.key : "(null)") << " span " << c.span;
    EXPECT_EQ(cls, c.cls) << (c.key ? c.key : "(null)") << " span " << c.span;
  }
}

// Kinds are not unique across classes: CARBOHYD gives 'G' in class 2, while HELIX with span 2
// gives 'G' in class 0, so both values need checking.
TEST(FeatureKeys, EveryKeyGivesItsKindAndClass) {
  static const Case cases[] = {
      {"ACT_SITE", 1, 'A', 4}, {"BINDING", 1, 'B', 2},  {"CARBOHYD", 1, 'G', 2}, {"CA_BIND", 1, 'C', 5},
      {"CHAIN", 1, 'c', 6},    {"CONFLICT", 1, 'X', 1}, {"DISULFID", 1, 's', 3}, {"DNA_BIND", 1, 'D', 5},
      {"DOMAIN", 1, 'd', 5},   {"HELIX", 1, 'H', 0},    {"INIT_MET", 1, 'I', 7}, {"LIPID", 1, 'L', 2},
      {"METAL", 1, 'M', 2},    {"MIM_AAMU", 1, 'o', 6}, {"MIM_NTMU", 1, 'n', 6}, {"MOD_RES", 1, 'p', 2},
      {"MUTAGEN", 1, 'm', 1},  {"NON_CONS", 1, '-', 4}, {"NON_TER", 1, '+', 7},  {"NP_BIND", 1, 'N', 5},
      {"PEPTIDE", 1, 'P', 6},  {"PROPEP", 1, 'O', 6},   {"REPEAT", 1, 'R', 5},   {"SIGNAL", 1, 'S', 6},
      {"SIMILAR", 1, '~', 5},  {"STRAND", 1, 'E', 0},   {"THIOETH", 1, 't', 3},  {"THIOLEST", 1, 'e', 3},
      {"TRANSIT", 1, 'z', 6},  {"TRANSMEM", 1, 'T', 5}, {"TURN", 1, '.', 0},     {"UNSURE", 1, '?', 4},
      {"USER", 1, 'U', 7},     {"USERi", 1, 'i', 7},    {"USERj", 1, 'j', 7},    {"USERk", 1, 'k', 7},
      {"USERu", 1, 'u', 7},    {"USERx", 1, 'x', 7},    {"USERy", 1, 'y', 7},    {"VARIANT", 1, 'V', 1},
      {"VARSPLIC", 1, 'v', 1}, {"ZN_FING", 1, 'Z', 5},
  };
  // The count is taken here because inside expectCases the array is only a pointer.
  expectCases(cases, sizeof cases / sizeof cases[0]);
}

// Of the spans tried, only 2 turns HELIX into 'G' and only 0 turns STRAND into 'B'; negative spans
// give the usual 'H' and 'E'.
TEST(FeatureKeys, SpansChooseHelixAndStrandForms) {
  static const Case cases[] = {
      {"HELIX", 2, 'G', 0}, {"HELIX", 3, 'H', 0}, {"HELIX", 0, 'H', 0},  {"HELIX", -2, 'H', 0},
      {"STRAND", 0, 'B', 0}, {"STRAND", 1, 'E', 0}, {"STRAND", -1, 'E', 0},
      // Only HELIX and STRAND look at the span.
      {"TURN", 0, '.', 0}, {"TURN", 2, '.', 0}, {"DISULFID", 0, 's', 3},
  };
  expectCases(cases, sizeof cases / sizeof cases[0]);
}

// A digit, space, underscore or full stop may follow a key, so "DISULFID2" still gives 's', but
// "DISULFIDE" falls back to 'F' and class 8. "HELIX 12 20" gives 'G' because the span argument is
// 2, whatever numbers the text holds.
TEST(FeatureKeys, AKeyMustNotBeFollowedByALetter) {
  static const Case cases[] = {
      {"DISULFIDE", 1, 'F', 8}, {"DISULFID2", 1, 's', 3}, {"HELIX 12 20", 2, 'G', 0}, {"BINDINGS", 1, 'F', 8},
      {"USERz", 1, 'F', 8},     {"USER1", 1, 'U', 7},     {"USERxy", 1, 'F', 8},      {"USERx_1", 1, 'x', 7},
      {"CA_BINDING", 1, 'F', 8}, {"CA_BIND2", 1, 'C', 5}, {"NON_TER.", 1, '+', 7},    {"HELI", 1, 'F', 8},
      // Texts that cannot begin a key.
      {"1HELIX", 1, 'F', 8}, {"helix", 1, 'F', 8}, {"sECSTRUC", 1, 'F', 8}, {" HELIX", 1, 'F', 8},
      {"", 1, 'F', 8}, {nullptr, 1, 'F', 8}, {"SITE", 1, 'F', 8}, {"SECSTRUC", 1, 'F', 8},
  };
  expectCases(cases, sizeof cases / sizeof cases[0]);
}

// A null class pointer must be accepted both for a known key and on the 'F' fallback.
TEST(FeatureKeys, TheClassMayBeLeftOut) {
  EXPECT_EQ(trSwissTo1("METAL", nullptr, 0), 'M');
  EXPECT_EQ(trSwissTo1("nothing", nullptr, 0), 'F');
}

}  // namespace featurekeys_test
