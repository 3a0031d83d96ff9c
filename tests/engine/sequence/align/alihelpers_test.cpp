// The helpers kept beside the aligners and the comparisons they share with
// the sort command: the order of sequence records, the typed comparison
// family and the multi-key comparison, the graphics-object sort keys and
// the search of a triangle in its sorted list, the key-binding executor and
// the file-name patterns of the file kinds.
#include "engine/sequence/align/alihelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/sortcmd.h"
#include "engine/sequence/align/grobsort.h"
#include "engine/shell/interp/nametable.h"  // fnimnaValue
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace alihelpers_test {

using testshell::drain;

// ---- the order of sequence records

// A sequence record over its own copy of the letters.
struct Rec {
  explicit Rec(const char* letters) : text(letters) {
    v.length = static_cast<int>(text.size());
    v.se = &text[0];
  }
  std::string text;
  S_VASE v{};
};

int sign(int r) { return r < 0 ? -1 : r > 0 ? 1 : 0; }

TEST(CeseleTest, LengthFirstThenSignedBytes) {
  struct Case {
    const char *a, *b;
    int order;  // of a against b
  } cases[] = {
      {"B", "AC", -1},         // shorter first, whatever the letters
      {"AC", "B", 1},
      {"AC", "AD", -1},        // equal lengths: the first differing byte
      {"AD", "AC", 1},
      {"\x80Z", "AZ", -1},     // bytes are signed: 0x80 is below 'A'
      {"A\xff", "A\x01", -1},  // 0xff is -1
      {"", "A", -1},
  };
  for (const Case& c : cases) {
    Rec x(c.a), y(c.b);
    S_VASE* pair[2] = {&x.v, &y.v};
    EXPECT_EQ(sign(cesele(&pair[0], &pair[1])), c.order) << c.a << " " << c.b;
    EXPECT_EQ(sign(ceseleOrder(&x.v, &y.v)), c.order) << c.a << " " << c.b;
  }
}

TEST(CeseleTest, EqualTextsByTheirPlaceInTheArray) {
  Rec x("ACGT"), y("ACGT");
  S_VASE* v[2] = {&y.v, &x.v};
  EXPECT_LT(cesele(&v[0], &v[1]), 0);
  EXPECT_GT(cesele(&v[1], &v[0]), 0);
  EXPECT_EQ(cesele(&v[0], &v[0]), 0);
  EXPECT_EQ(ceseleOrder(&x.v, &y.v), 0);
}

// Enough records that the stable sort merges through its buffer, where
// element addresses no longer say where an element stood.
TEST(CeseleTest, StableSortKeepsEqualTextsInOrder) {
  const char* texts[] = {"GG", "A", "CC", "GG", "AC", "A", "GG", "CC", "T", "AC"};
  std::vector<Rec> recs;
  recs.reserve(200);
  for (int i = 0; i < 200; i++) recs.emplace_back(texts[(i * 7) % 10]);
  std::vector<S_VASE*> v;
  for (Rec& r : recs) v.push_back(&r.v);
  std::vector<S_VASE*> sorted = v;
  std::stable_sort(sorted.begin(), sorted.end(), [](const S_VASE* a, const S_VASE* b) { return ceseleOrder(a, b) < 0; });
  for (size_t i = 1; i < sorted.size(); i++) {
    int r = ceseleOrder(sorted[i - 1], sorted[i]);
    ASSERT_LE(r, 0) << i;
    if (r == 0) {
      EXPECT_LT(sorted[i - 1], sorted[i]) << "equal texts out of their order at " << i;
    }
  }
  EXPECT_STREQ(sorted.front()->se, "A");
  EXPECT_STREQ(sorted.back()->se, "GG");
}

// ---- the typed comparison family

struct PairCase {
  const char* name;
  int (*cmp)(const void*, const void*);
  double x, y;
  int px, py;
  int expected;  // exact result
};

TEST(TypedComparisonTest, RealsAreExactAndNotANumberTies) {
  const double nan = std::nan("");
  const PairCase cases[] = {
      {"dbayix_stbl", dbayix_stbl, nan, nan, 2, 7, 0},
      {"dbayix_stbl", dbayix_stbl, nan, 1.0, 2, 7, 0},
      {"dbayix_stbl", dbayix_stbl, 1.0, nan, 7, 2, 0},
      {"dbayix_stbl", dbayix_stbl, 3.0, 3.0, 2, 7, -5},  // first position minus the second
      {"dbayix_stbl", dbayix_stbl, 3.0, 3.0, 7, 2, 5},
      {"dbayix_stbl", dbayix_stbl, 1e-300, 2e300, 9, 0, -1},
      {"dbayix_stbl", dbayix_stbl, 5.0, -5.0, 0, 9, 1},
      {"dbayiv_stbl", dbayiv_stbl, 3.0, 3.0, 2, 7, 5},   // the later position first
      {"dbayiv_stbl", dbayiv_stbl, 1.0, 2.0, 0, 9, 1},
      {"dbayiv_stbl", dbayiv_stbl, nan, nan, 2, 7, 0},
      {"dbayix", dbayix, 0.5, 0.25, 0, 0, 1},
      {"dbayix", dbayix, nan, 0.25, 0, 0, 0},
      {"dbayiv", dbayiv, 0.5, 0.25, 0, 0, -1},
  };
  for (const PairCase& c : cases) {
    SortPair a{&c.x, c.px}, b{&c.y, c.py};
    EXPECT_EQ(c.cmp(&a, &b), c.expected) << c.name << " " << c.x << "@" << c.px << " " << c.y << "@" << c.py;
  }
  const struct {
    int (*cmp)(const void*, const void*);
    double x, y;
    int expected;
  } direct[] = {
      {dba1ix, 1.0, 2.0, -1}, {dba1ix, 2.0, 1.0, 1}, {dba1ix, 1.0, 1.0, 0}, {dba1ix, nan, 1.0, 0},
      {dba1ix, 1.0, nan, 0},  {dba1iv, 1.0, 2.0, 1}, {dba1iv, -0.0, 0.0, 0},
  };
  for (const auto& c : direct) EXPECT_EQ(c.cmp(&c.x, &c.y), c.expected) << c.x << " " << c.y;
}

TEST(TypedComparisonTest, IntegersOverTheWholeRange) {
  const struct {
    int (*cmp)(const void*, const void*);
    int x, y;
    int sign;
  } cases[] = {
      {iia1ix, -2000000000, 2000000000, -1}, {iia1ix, 2000000000, -2000000000, 1}, {iia1ix, INT_MIN, INT_MAX, -1},
      {iia1iv, -2000000000, 2000000000, 1},  {iia1ix, 7, 7, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sign(c.cmp(&c.x, &c.y)), c.sign) << c.x << " " << c.y;
  int lo = INT_MIN, hi = INT_MAX;
  SortPair a{&lo, 0}, b{&hi, 1};
  EXPECT_LT(iiayix(&a, &b), 0);
  EXPECT_GT(iiayiv(&a, &b), 0);
}

// Equal values at positions 3 and 5: ascending keeps 3 first, descending
// puts 5 first; the descending form is the ascending one with the
// elements exchanged.
TEST(TypedComparisonTest, StableFormsEndTiesByPosition) {
  int v = 42, w = 42, small = 1;
  SortPair at3{&v, 3}, at5{&w, 5}, lower{&small, 9};
  EXPECT_LT(iiayix_stbl(&at3, &at5), 0);
  EXPECT_GT(iiayiv_stbl(&at3, &at5), 0);
  EXPECT_LT(iiayiv_stbl(&at5, &at3), 0);
  for (const SortPair* p : {&at3, &at5, &lower})
    for (const SortPair* q : {&at3, &at5, &lower}) EXPECT_EQ(iiayiv_stbl(p, q), iiayix_stbl(q, p));
  std::vector<SortPair> pairs = {at3, lower, at5};
  std::qsort(pairs.data(), pairs.size(), sizeof(SortPair), iiayiv_stbl);
  EXPECT_EQ(pairs[0].pos, 5);
  EXPECT_EQ(pairs[1].pos, 3);
  EXPECT_EQ(pairs[2].pos, 9);

  const char *s1 = "abc", *s2 = "abc", *s3 = "abd";
  SortPair t1{&s1, 4}, t2{&s2, 1}, t3{&s3, 0};
  EXPECT_GT(stayix_stbl(&t1, &t2), 0);  // equal texts: ascending position
  EXPECT_LT(stayiv_stbl(&t1, &t2), 0);
  EXPECT_LT(stayix_stbl(&t1, &t3), 0);  // byte order before positions
  EXPECT_GT(stayiv_stbl(&t1, &t3), 0);
  EXPECT_LT(sta1ix(&s1, &s3), 0);
  EXPECT_GT(sta1iv(&s1, &s3), 0);
}

// ---- the multi-key comparison

class GnayceTest : public testing::Test {
protected:
  void TearDown() override {
    Nfuli = 0;
    cefuli = nullptr, ayli = nullptr, szayli = nullptr;
  }
};

TEST_F(GnayceTest, FirstKeyThatDecidesAndTiesAsZero) {
  const int group[] = {2, 1, 2, 1};
  const double weight[] = {0.5, 0.5, 0.25, std::nan("")};
  int (*cmps[2])(const void*, const void*) = {iia1ix, dba1iv};
  const char* bases[2] = {reinterpret_cast<const char*>(group), reinterpret_cast<const char*>(weight)};
  size_t sizes[2] = {sizeof(int), sizeof(double)};
  Nfuli = 2, cefuli = cmps, ayli = bases, szayli = sizes;
  const struct {
    int i, j, sign;
  } cases[] = {
      {0, 1, 1},   // the first key decides
      {1, 0, -1},
      {0, 2, -1},  // tie in the first key: the second, descending
      {2, 0, 1},
      {1, 3, 0},   // a not-a-number ties
      {2, 2, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sign(gnayce(&c.i, &c.j)), c.sign) << c.i << " " << c.j;
  Nfuli = 0;
  int i = 0, j = 1;
  EXPECT_EQ(gnayce(&i, &j), 0);
}

// Three keys (more than the sort's record form takes, so gnayce decides):
// rows equal in every key keep their order through the row numbers the
// sort adds as the last key.
class TableSortTest : public testscript::ScriptTest {};

TEST_F(TableSortTest, RowsEqualInEveryKeyKeepTheirOrder) {
  S_VATB* t = csvTable("T", "k,r,s,id\n2,0.5,b,1\n1,0.5,z,2\n2,0.5,b,3\n1,0.25,z,4\n2,0.5,b,5\n1,0.5,z,6\n");
  ASSERT_NE(t, nullptr);
  run("sort T.k T.r reverse T.s\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  const S_VAIIAY* id = static_cast<const S_VAIIAY*>(fnimnaValue("T.id", &type));
  ASSERT_EQ(type, WD_IARRAY);
  EXPECT_EQ(std::vector<int>(id->pt, id->pt + id->size), (std::vector<int>{4, 2, 6, 1, 3, 5}));
  run("sort reverse T.k T.r T.s\n");
  EXPECT_EQ(std::vector<int>(id->pt, id->pt + id->size), (std::vector<int>{1, 3, 5, 4, 2, 6}));
  EXPECT_EQ(Nfuli, 0);  // the keys are gone after the sort
}

// ---- graphics-object sort keys and the triangle search

class GrobSortTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    pcugrob = nullptr, pltr = nullptr, buf1 = nullptr;
    ShellOutputTest::TearDown();
  }
};

TEST_F(GrobSortTest, CornerKeyAndClassOrders) {
  int corners[] = {5, 2, 9, 2, 7, 0};
  S_VAGROB g{};
  g.tr = corners;
  g.ntr = 2;
  pcugrob = &g;
  std::vector<int> positions = {0, 1, 2, 3, 4, 5};
  std::stable_sort(positions.begin(), positions.end(), [](int a, int b) { return trsort12(&a, &b) < 0; });
  EXPECT_EQ(positions, (std::vector<int>{5, 1, 3, 0, 4, 2}));
  int p1 = 1, p3 = 3;
  EXPECT_EQ(trsort12(&p1, &p3), 0);

  float keys[] = {2.5f, 1.0f, std::nanf(""), 1.0f};
  pltr = keys;
  int t0 = 0, t1 = 1, t2 = 2, t3 = 3;
  EXPECT_GT(trsortpl(&t0, &t1), 0);
  EXPECT_LT(trsortpl(&t1, &t0), 0);
  EXPECT_EQ(trsortpl(&t1, &t3), 0);
  EXPECT_EQ(trsortpl(&t0, &t2), 0);

  int sizes[] = {3, 8, 3, 1, 8};
  buf1 = sizes;
  std::vector<int> points = {0, 1, 2, 3, 4};
  std::qsort(points.data(), points.size(), sizeof(int), ceclass);
  EXPECT_EQ(points, (std::vector<int>{1, 4, 0, 2, 3}));
}

TEST_F(GrobSortTest, FindsTrianglesInTheirSortedList) {
  // Triangle numbers 0..7 with their keys; the list sorted by key.
  float keys[] = {0.5f, 2.0f, 2.0f, 1.0f, 2.0f, 9.0f, 2.0f, 0.1f};
  pltr = keys;
  const int list[] = {7, 0, 3, 1, 2, 4, 6, 5};
  const int n = 8;
  for (int position = 0; position < n; position++)
    EXPECT_EQ(fnsotr(list, n, list[position]), position) << "triangle " << list[position];
  // The unique largest value at the end, and a list of one.
  EXPECT_EQ(fnsotr(list, n, 5), 7);
  EXPECT_EQ(fnsotr(list, 1, 7), 0);
  // All of one value.
  float same[] = {4.0f, 4.0f, 4.0f, 4.0f, 4.0f};
  pltr = same;
  const int flat[] = {3, 1, 4, 0, 2};
  std::string e = testshell::errorsOf([&] {
    for (int position = 0; position < 5; position++) EXPECT_EQ(fnsotr(flat, 5, flat[position]), position);
  });
  EXPECT_EQ(e, "");
}

TEST_F(GrobSortTest, ATriangleNotInTheListIsReported) {
  float keys[] = {1.0f, 2.0f, 2.0f, 3.0f, 2.0f};
  pltr = keys;
  const int list[] = {0, 1, 2, 3};  // triangle 4 (value 2) is missing
  int position = -1;
  std::string e = testshell::errorsOf([&] { position = fnsotr(list, 4, 4); });
  EXPECT_EQ(position, 0);
  // The halving stops at position 1 (value 2, triangle 1); the backward
  // look stops at 0 (value 1), the forward one at 3 (value 3).
  EXPECT_NE(e.find("[1062] vek-absurd in fnsotr for 4 1 1 0 3 2.000000 2.000000\n"), std::string::npos) << e;
  EXPECT_EQ(drain(out), "\n>>>\n 1.000000 2.000000 2.000000 3.000000");

  // No position of the value: the looks do not run.
  float other[] = {1.0f, 2.0f, 3.0f, 2.5f};
  pltr = other;
  const int three[] = {0, 1, 2};
  e = testshell::errorsOf([&] { position = fnsotr(three, 3, 3); });
  EXPECT_EQ(position, 0);
  EXPECT_NE(e.find("[1062] vek-absurd in fnsotr for 3 2 2 2 2 2.500000 3.000000\n"), std::string::npos) << e;
  EXPECT_EQ(drain(out), "\n>>>\n 1.000000 2.000000 3.000000");
  // An empty list is not read at all.
  e = testshell::errorsOf([&] { position = fnsotr(nullptr, 0, 3); });
  EXPECT_EQ(position, 0);
  EXPECT_EQ(e, "");
}

// ---- key bindings

class BindKeyTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) saved[k] = sh->keyText[k];
    sh->pendingKey = nullptr;
  }
  void TearDown() override {
    if (sh)
      for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) sh->keyText[k] = saved[k];
    ShellOutputTest::TearDown();
  }
  // Every entry bound to its own text, "entry <k>".
  void bindAll() {
    for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) {
      labels[k] = "entry " + std::to_string(k);
      sh->keyText[k] = labels[k].c_str();
    }
  }
  const char* saved[S_VKSHELL_::VK_N_KEYS] = {};
  std::string labels[S_VKSHELL_::VK_N_KEYS];
};

TEST_F(BindKeyTest, EntryOfEachKind) {
  bindAll();
  const struct {
    int ctrl, alt, kind, key, entry;
  } cases[] = {
      {0, 0, 1, 0, 0},     // F1
      {0, 0, 1, 11, 11},   // F12
      {0, 0, 2, 0, 12},    // digit 0
      {0, 0, 2, 9, 21},
      {0, 0, 3, 0, 22},    // a
      {0, 0, 3, 25, 47},   // z
      {0, 1, 3, 4, 74},    // Alt-E
      {1, 0, 3, 3, 121},   // Ctrl-D
      {1, 0, 2, 7, 115},
      {1, 0, 1, 11, 107},
      {0, 0, 7, 4, 4},     // another kind counts as a function key
      {0, 1, 0, 2, 50},
  };
  for (const auto& c : cases) {
    sh->pendingKey = nullptr;
    vkBindKeyExec(c.ctrl, c.alt, c.kind, c.key);
    ASSERT_NE(sh->pendingKey, nullptr) << c.kind << " " << c.key;
    EXPECT_STREQ(sh->pendingKey, labels[c.entry].c_str()) << c.ctrl << c.alt << " kind " << c.kind << " key " << c.key;
  }
}

TEST_F(BindKeyTest, UnboundCtrlAltAndOutOfBlockKeysDoNothing) {
  sh->keyText[121] = "";
  sh->pendingKey = "before";
  vkBindKeyExec(1, 0, 3, 3);
  EXPECT_STREQ(sh->pendingKey, "before");
  // Ctrl and Alt together have no block: entries 144 to 191 do not exist.
  bindAll();
  const struct {
    int ctrl, alt, kind, key;
  } ignored[] = {
      {1, 1, 1, 0}, {1, 1, 2, 9}, {1, 1, 3, 25}, {1, 1, 3, 0},
      {0, 0, 3, 26}, {0, 0, 2, 10}, {1, 0, 1, 12}, {0, 0, 1, -1},
  };
  for (const auto& c : ignored) {
    sh->pendingKey = "before";
    vkBindKeyExec(c.ctrl, c.alt, c.kind, c.key);
    EXPECT_STREQ(sh->pendingKey, "before") << c.ctrl << c.alt << " kind " << c.kind << " key " << c.key;
  }
}

// ---- file-name patterns

class FiextyTest : public testshell::ShellTest {};

TEST_F(FiextyTest, PatternOfEachKind) {
  const struct {
    int kind, alternative;
    const char* pattern;
  } cases[] = {
      {cm_alignment, 0, ".ali"},
      {cm_comp_matrix, 0, ".cmp"},
      {cm_conf, 0, ".cnf"},
      {cm_stack, 0, ".cnf"},
      {cm_csd, 0, ".dat"},
      {cm_database, 0, ".db"},
      {cm_drestraint, 1, ".cnt"},
      {cm_drestraint, 0, ".cn"},
      {cm_factor, 0, ".hkl"},
      {cm_grob, 0, "(.gro)|(.obj)|(.kmz)|(.3dxml)"},
      {cm_iarray, 0, ".iar"},
      {cm_image, 0, "(.png)|(.jpg)|(.jpeg)"},
      {cm_map, 0, ".map"},
      {cm_matrix, 0, ".mat"},
      {cm_mol, 0, "(.mol)|(.sdf)|(.rdf)"},
      {cm_mol2, 0, ".m*l2"},
      {cm_molecule, 0, ".m3d"},
      {cm_movie, 0, ".mov"},
      {cm_object, 0, ".ob"},
      {cm_pdb, 1, "(.pdb)|(.ent)"},
      {cm_profile, 0, ".prf"},
      {cm_rarray, 0, ".rar"},
      {cm_reaction, 0, "(.rxn)(.rdf)"},
      {cm_sarray, 0, ".sar"},
      {cm_segment, 0, ".seg"},
      {cm_sequence, 0, ".seq"},
      {cm_table, 0, "(.tab)|(.csv)|(.sdf)"},
      {cm_trajectory, 0, ".trj"},
      {cm_vrestraint, 1, ".rst"},
      {cm_vrestraint, 0, ".rs"},
      {cm_binary, 0, ".vkb"},
  };
  for (const auto& c : cases) EXPECT_STREQ(fiexty(c.kind, c.alternative), c.pattern) << commands_[c.kind];
}

TEST_F(FiextyTest, OtherKindsGiveTheShellsEmptyText) {
  for (int kind : {static_cast<int>(cm_add), static_cast<int>(cm_fasta), static_cast<int>(cm_mmcif), -1, 100000}) {
    EXPECT_EQ(fiexty(kind, 0), sh->emptyText) << kind;
    EXPECT_STREQ(fiexty(kind, 1), "") << kind;
  }
}

}  // namespace alihelpers_test
