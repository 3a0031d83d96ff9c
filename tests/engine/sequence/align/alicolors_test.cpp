// Tests of the alignment colour schemes: the scheme table read from a
// CONSENSUSCOLOR.tab of the test's own (headers, unnamed schemes, the
// limits of 30 schemes and 127-character names, missing file and
// columns), scheme lookup by name, the rule, custom and secondary-structure
// colours, colour blocks and their clipping, gap marks, and the colours one
// alignment row gives the residues of a small chain.
#include "engine/sequence/align/alicolors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstring.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/vars/seqextras.h"
#include "tests/engine/testscript.h"

namespace alicolors_test {

// A chain of alanine, isoleucine, leucine, lysine and aspartate (N, CA and
// C per residue) and a water.
const char kChain[] =
    "ATOM      1  N   ALA A   1       0.000   0.000   0.000  1.00 10.00           N\n"
    "ATOM      2  CA  ALA A   1       1.200   0.500   0.000  1.00 10.00           C\n"
    "ATOM      3  C   ALA A   1       2.400   1.000   0.000  1.00 10.00           C\n"
    "ATOM      4  N   ILE A   2       3.800   0.000   0.000  1.00 10.00           N\n"
    "ATOM      5  CA  ILE A   2       5.000   0.500   0.000  1.00 10.00           C\n"
    "ATOM      6  C   ILE A   2       6.200   1.000   0.000  1.00 10.00           C\n"
    "ATOM      7  N   LEU A   3       7.600   0.000   0.000  1.00 10.00           N\n"
    "ATOM      8  CA  LEU A   3       8.800   0.500   0.000  1.00 10.00           C\n"
    "ATOM      9  C   LEU A   3      10.000   1.000   0.000  1.00 10.00           C\n"
    "ATOM     10  N   LYS A   4      11.400   0.000   0.000  1.00 10.00           N\n"
    "ATOM     11  CA  LYS A   4      12.600   0.500   0.000  1.00 10.00           C\n"
    "ATOM     12  C   LYS A   4      13.800   1.000   0.000  1.00 10.00           C\n"
    "ATOM     13  N   ASP A   5      15.200   0.000   0.000  1.00 10.00           N\n"
    "ATOM     14  CA  ASP A   5      16.400   0.500   0.000  1.00 10.00           C\n"
    "ATOM     15  C   ASP A   5      17.600   1.000   0.000  1.00 10.00           C\n"
    "END\n";

// Scheme 6 "rules": I, L, V, M yellow, I green where the column's consensus
// is I (the later row wins), A, K, D blue, K red only in fully conserved
// columns. Scheme 7 has no name, scheme 8 "none" no rows.
const char kTable[] =
    "residue\tcolor\tsymbols\n"
    "rules\t*\t\n"
    "ILVM\tyellow\t\n"
    "ILVM\tgreen\tI\n"
    "AKD\tblue\t\n"
    "K\tred\tACDEFGHIKLMNPQRSTVWY\n"
    "*unnamed\t*\t\n"
    "W\tred\t\n"
    "none\t\t\n";

class AliColorsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    rd_krcd(0);
    // The process's first read of the colour table warns of the built-in
    // text's one unreachable binding; that is no test's report.
    testshell::drain(err);
    unload_ali_colors();
    setString("s_vekhome", home + "/");
  }
  void TearDown() override {
    unload_ali_colors();
    while (sh && sh->firstObject) dtObject(sh->firstObject, 0);
    ScriptTest::TearDown();
  }
  bool load(const std::string& table) {
    testshell::writeFile(home + "/CONSENSUSCOLOR.tab", table);
    testing::internal::CaptureStderr();
    bool ok = load_ali_colors(0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    return ok;
  }
  S_VASE* sequence(const char* name, const char* letters) {
    S_VASE* se = &sh->vase[variable(name, WD_SEQUENCE)];
    std::free(se->se);
    se->se = msncpy(letters, -1);
    se->length = static_cast<int>(std::strlen(letters));
    return se;
  }
  S_VAAL* alignment(const char* name, const std::vector<S_VASE*>& members, const std::vector<std::string>& rows) {
    S_VAAL* al = &sh->vaal[variable(name, WD_ALIGNMENT)];
    int n = static_cast<int>(rows.size()), length = static_cast<int>(rows[0].size());
    al->nseq = n;
    al->length = length;
    al->se = static_cast<S_VASE**>(std::malloc(sizeof(S_VASE*) * n));
    al->al = reinterpret_cast<int**>(new_mt(n, length, sizeof(int)));
    for (int i = 0; i < n; i++) {
      al->se[i] = members[i];
      int k = 0;
      for (int c = 0; c < length; c++) al->al[i][c] = rows[i][c] == '-' ? -1 : k++;
    }
    return al;
  }
  // The chain as object t, q its sequence aligned with m in al.
  S_ML* chain() {
    testshell::writeFile(home + "/t.pdb", kChain);
    run(("read pdb \"" + home + "/t.pdb\" mute\n").c_str());
    EXPECT_NE(sh->firstObject, nullptr) << reported;
    return sh->firstObject ? sh->firstObject->firstMol : nullptr;
  }
  S_VAAL* pair() {
    S_VASE* q = sequence("q", "AILKD");
    S_VASE* m = sequence("m", "AIGLD");
    return alignment("al", {q, m}, {"AI-LKD", "AIGL-D"});
  }
  static S_ALKR* block(int firstCol, int firstSeq, int lastCol, int lastSeq, int r, int g, int b, int off,
                       S_ALKR* next = nullptr) {
    S_ALKR* k = static_cast<S_ALKR*>(std::calloc(1, sizeof(S_ALKR)));
    const int values[11] = {firstCol, firstSeq, lastCol, lastSeq, 0, 0, 0, r, g, b, off};
    std::memcpy(k->f, values, sizeof values);
    k->next = next;
    return k;
  }
  // The colour names of alkr's out array ("-" for an untouched entry).
  static std::vector<std::string> names(const std::vector<int>& out) {
    std::vector<std::string> v;
    for (int c : out) v.push_back(c < 0 ? "-" : kr[c].name);
    return v;
  }
  static std::vector<std::string> colours(const S_VAAL* al, int row, S_ML* ml, int markGaps, int reference,
                                          unsigned mask = ~0u) {
    std::vector<int> out(5, -1);
    EXPECT_EQ(alkr(al, row, ml, mask, out.data(), markGaps, reference), 5);
    return names(out);
  }
  static int rgb(double r, double g, double b) {
    const double c[3] = {r, g, b};
    return vkfnkr3(c);
  }
};

using Names = std::vector<std::string>;

TEST_F(AliColorsTest, TableHeadersStartSchemes) {
  ASSERT_TRUE(load(kTable)) << reported;
  const S_ALKR_SCHEMA& t = alignmentColorSchema;
  ASSERT_EQ(t.count, 9);
  const char* builtin[6] = {"no color", "conservation", "comp_matrix", "entropy", "evolutionary trace",
                            "secondary structure"};
  const unsigned long long kinds[6] = {0, 0x40000000ULL, 0x0200000000000000ULL, 0x0100000000000000ULL,
                                       0x0000200000000000ULL, 0x0040000000000000ULL};
  for (int s = 0; s < 6; s++) {
    EXPECT_STREQ(t.schemes[s].name, builtin[s]);
    EXPECT_EQ(t.schemes[s].kind, kinds[s]) << s;
    EXPECT_EQ(t.schemes[s].rows, 0);
  }
  const struct {
    const char* name;
    int first, rows;
  } table[] = {{"rules", 1, 4}, {"", 6, 1}, {"none", 8, 0}};
  for (int k = 0; k < 3; k++) {
    EXPECT_STREQ(t.schemes[6 + k].name, table[k].name);
    EXPECT_EQ(t.schemes[6 + k].kind, 0u);
    EXPECT_EQ(t.schemes[6 + k].first, table[k].first) << k;
    EXPECT_EQ(t.schemes[6 + k].rows, table[k].rows) << k;
  }
  EXPECT_EQ(t.residue.size(), 8);
  EXPECT_STREQ(t.color[2].c_str(), "green");
  EXPECT_STREQ(t.symbols[2].c_str(), "I");
  // The table carries the integer member current, 8; a second load keeps
  // what the first made, even when the file changed.
  int type = 0;
  const S_VAII* current = static_cast<const S_VAII*>(fnimnaValue("CONSENSUSCOLOR.current", &type));
  ASSERT_EQ(type, WD_INTEGER);
  EXPECT_EQ(current->value, 8);
  EXPECT_TRUE(load("residue\tcolor\tsymbols\nother\t*\t\n"));
  EXPECT_EQ(alignmentColorSchema.count, 9);
}

TEST_F(AliColorsTest, MissingFileOrColumnsLoadNothing) {
  EXPECT_FALSE(load_ali_colors(0));
  EXPECT_EQ(aliColorSchemaCount(), 0);
  unload_ali_colors();
  EXPECT_FALSE(load("residue\tcolour\tsymbols\nrules\t*\t\n"));
  EXPECT_EQ(aliColorSchemaCount(), 0);
}

// More than 24 table schemes stop at 30 with a warning; names are cut at
// 127 characters.
TEST_F(AliColorsTest, ThirtySchemesAndLongNames) {
  std::string text = "residue\tcolor\tsymbols\n" + std::string(200, 'n') + "\t*\t\nA\tred\t\n";
  for (int k = 1; k < 30; k++) text += "s" + std::to_string(k) + "\t*\t\nA\tblue\t\n";
  // The home directory without its closing '/': the warning names the file
  // where the reader found it.
  setString("s_vekhome", home);
  ASSERT_TRUE(load(text));
  EXPECT_EQ(aliColorSchemaCount(), 30);
  EXPECT_NE(reported.find(" Warning> only 30 color schemes are kept; " + home + "/CONSENSUSCOLOR.tab is cut at row 49\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(std::string(alignmentColorSchema.schemes[6].name), std::string(127, 'n'));
  EXPECT_STREQ(alignmentColorSchema.schemes[29].name, "s23");
  EXPECT_EQ(alignmentColorSchema.schemes[29].rows, 1);
}

TEST_F(AliColorsTest, SchemesByName) {
  ASSERT_TRUE(load(kTable));
  S_VAAL* al = pair();
  al->fields = static_cast<S_ALFIELD*>(std::calloc(1, sizeof(S_ALFIELD)));
  al->fields->name[1] = msncpy("depth", -1);
  al->fields->name[2] = msncpy("rules", -1);  // a table scheme comes first
  const struct {
    const char* name;
    int index;
  } cases[] = {{"entropy", 3}, {"no color", 0}, {"rules", 6}, {"none", 8},
               {"depth", 9 + 1}, {"Entropy", -1}, {"", 7}, {"unknown", -1}};
  for (const auto& c : cases) EXPECT_EQ(findAliColorSchemeByName(al, c.name), c.index) << c.name;
  EXPECT_EQ(findAliColorSchemeByName(nullptr, "depth"), -1);
  EXPECT_TRUE(set_cur_color_schema(6, al));
  EXPECT_EQ(cur_color_schema(al), 6);
}

// Rows are searched from the last: the later of two fitting rows wins; a
// symbols text limits a row to columns of those consensus characters.
TEST_F(AliColorsTest, RuleLookup) {
  ASSERT_TRUE(load(kTable));
  const struct {
    char residue, consensus;
    int scheme;
    const char* colour;
  } cases[] = {
      {'I', 'I', 6, "green"}, {'I', '.', 6, "yellow"}, {'L', 'I', 6, "green"}, {'K', ' ', 6, "blue"},
      {'K', 'K', 6, "red"},   {'W', 'W', 6, "white"},  {'W', 'W', 7, "red"},   {'I', 'I', 8, "white"},
      {'I', 'I', 0, "white"}, {'K', 0, 6, "blue"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(alkr_pos(nullptr, 0, c.residue, c.consensus, c.scheme, "white"), c.colour)
        << c.residue << " " << c.consensus << " " << c.scheme;
}

// The residues covered by row 0 take the rule colours under the columns'
// consensus; gap marks and the reference row's gaps take precedence.
TEST_F(AliColorsTest, RowColoursWithGapMarks) {
  ASSERT_TRUE(load(kTable));
  S_ML* ml = chain();
  ASSERT_NE(ml, nullptr);
  S_VAAL* al = pair();
  al->colorSchema = 6;
  const struct {
    int row, markGaps, reference;
    Names expected;
  } cases[] = {
      {0, 0, -1, {"blue", "green", "yellow", "blue", "blue"}},
      // the reference row's gap opposite K
      {0, 0, 1, {"blue", "green", "yellow", "darkgrey", "blue"}},
      // the row itself as reference of a pair: the other row; I and L
      // border this row's gap opposite G
      {0, 1, 0, {"blue", "magenta", "magenta", "darkgrey", "blue"}},
      // row 1 (A I G L D) covers the chain's five residues: G opposite
      // the reference row's gap, L and D beside this row's gap opposite K
      {1, 1, 0, {"blue", "green", "darkgrey", "magenta", "magenta"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colours(al, c.row, ml, c.markGaps, c.reference), c.expected) << c.row << c.markGaps << c.reference;
  al->colorSchema = 0;
  EXPECT_EQ(colours(al, 0, ml, 0, -1), Names(5, "white"));
  // Without an out array the residues keep the colours themselves.
  al->colorSchema = 6;
  EXPECT_EQ(alkr(al, 0, ml, ~0u, nullptr, 0, -1), 0);
  std::vector<int> own;
  for (S_RE* re = ml->firstRes; re; re = re->next) own.push_back(re->aliColor);
  EXPECT_EQ(names(own), Names({"blue", "green", "yellow", "blue", "blue"}));
  // Only residues sharing a bit with the mask get their entry.
  ml->firstRes->next->selMask |= 1u << 7;
  EXPECT_EQ(colours(al, 0, ml, 0, -1, 1u << 7), Names({"-", "green", "-", "-", "-"}));
}

// An active block decides; an inert one is passed over to the rules, not
// to a later block. The stored channels (0 to 255) are scaled to [0, 1].
TEST_F(AliColorsTest, ColourBlocks) {
  ASSERT_TRUE(load(kTable));
  S_ML* ml = chain();
  ASSERT_NE(ml, nullptr);
  S_VAAL* al = pair();
  al->colorSchema = 6;
  al->colors = block(0, 0, 0, 1, 255, 0, 0, 0,
                     block(1, 0, 1, 0, 128, 128, 128, 0, block(3, 0, 3, 0, 0, 0, 255, 1, block(3, 0, 5, 0, 0, 255, 0, 0))));
  std::vector<int> out(5, -1);
  ASSERT_EQ(alkr(al, 0, ml, ~0u, out.data(), 0, -1), 5);
  EXPECT_EQ(out[0], rgb(1, 0, 0));
  EXPECT_EQ(out[1], rgb(128 / 255.0, 128 / 255.0, 128 / 255.0));
  EXPECT_NE(out[1], vkfnkr("white"));
  EXPECT_EQ(names(out)[2], "yellow");  // column 3: the inert block's
  EXPECT_EQ(out[3], rgb(0, 1, 0));  // column 4: the later block's
  EXPECT_EQ(alcustomkr_pos(al, 1, 0), al->colors);
  EXPECT_EQ(alcustomkr_pos(al, 1, 1), nullptr);
  // Blocks past a shrunken alignment are clipped to its last column and
  // sequence.
  al->colors->next->next->next->lastCol() = 9;
  al->colors->next->next->next->lastSeq() = 4;
  al->colors->firstCol() = 7;
  al->length = 5;
  checkALKR(al);
  const S_ALKR* last = al->colors->next->next->next;
  EXPECT_EQ(last->f[2], 4);
  EXPECT_EQ(last->f[3], 1);
  EXPECT_EQ(last->f[0], 3);
  EXPECT_EQ(al->colors->f[0], 4);
  EXPECT_EQ(al->colors->f[1], 0);
}

// Removing a member keeps the blocks within the rows and columns left.
TEST_F(AliColorsTest, RemovedMemberClipsBlocks) {
  S_VASE* q = sequence("q", "AILKD");
  S_VASE* m = sequence("m", "AIGLD");
  S_VASE* n = sequence("n", "AIGLDW");
  S_VAAL* al = alignment("al", {q, m, n}, {"AI-LKD-", "AIGL-D-", "AIGL-DW"});
  al->colors = block(2, 1, 6, 2, 0, 0, 0, 0);
  run("delete n\n");
  EXPECT_NE(reported.find(" Warning> [150] sequence  n  removed from alignment  al"), std::string::npos) << reported;
  int type = 0;
  al = static_cast<S_VAAL*>(fnimnaValue("al", &type));
  ASSERT_EQ(type, WD_ALIGNMENT);
  ASSERT_EQ(al->nseq, 2);
  ASSERT_EQ(al->length, 6);
  EXPECT_EQ(al->colors->f[2], 5);
  EXPECT_EQ(al->colors->f[3], 1);
  EXPECT_EQ(al->colors->f[0], 2);
  EXPECT_EQ(al->colors->f[1], 1);
}

// The alignment's own values: a map from the smallest to the largest over
// the rainbow; a value that is not a number is no extreme.
TEST_F(AliColorsTest, CustomValues) {
  ASSERT_TRUE(load(kTable));
  S_ML* ml = chain();
  ASSERT_NE(ml, nullptr);
  S_VAAL* al = pair();
  const int count = aliColorSchemaCount();
  al->colorSchema = static_cast<short>(count + 1);
  std::vector<int> out(5, -1);
  EXPECT_EQ(alkr(al, 0, ml, ~0u, out.data(), 0, -1), 0);  // no values
  al->fields = static_cast<S_ALFIELD*>(std::calloc(1, sizeof(S_ALFIELD)));
  al->fields->values[1] = static_cast<double*>(std::malloc(6 * sizeof(double)));
  al->fields->columns[1] = 6;
  const double values[6] = {std::nan(""), 1, 2, 3, 4, 5};
  std::memcpy(al->fields->values[1], values, sizeof values);
  // The ends of the default rainbow, pink and green, by their names.
  const std::string low = KivColor::fromString(KivString("pink")).niceName().c_str();
  const std::string high = KivColor::fromString(KivString("green")).niceName().c_str();
  EXPECT_EQ(alkr_pos(al, 1, 'I', 'I', count + 1, "white"), low);
  EXPECT_EQ(alkr_pos(al, 5, 'D', 'D', count + 1, "white"), high);
  EXPECT_NE(alkr_pos(al, 3, 'K', 'K', count + 1, "white"), low);
  EXPECT_NE(alkr_pos(al, 3, 'K', 'K', count + 1, "white"), high);
  ASSERT_EQ(alkr(al, 0, ml, ~0u, out.data(), 0, -1), 5);
  EXPECT_EQ(out[1], vkfnkr(low.c_str()));  // column 1
  EXPECT_EQ(out[4], vkfnkr(high.c_str()));  // column 5
  al->colorSchema = static_cast<short>(count + 3);  // past the three custom schemes
  EXPECT_EQ(alkr(al, 0, ml, ~0u, out.data(), 0, -1), 0);
}

// The score schemes map each column's score over the alignment rainbow:
// the top (green) for a column of one residue, the bottom (pink) for the
// conservation score's 1 / n.
TEST_F(AliColorsTest, ScoreSchemes) {
  ASSERT_TRUE(load(kTable));
  S_ML* ml = chain();
  ASSERT_NE(ml, nullptr);
  S_VASE* q = sequence("q", "AILKD");
  S_VAAL* al = alignment("al", {q, sequence("b", "AIGKD"), sequence("c", "AGGKD"), sequence("d", "AGWKD")},
                         {"AILKD", "AIGKD", "AGGKD", "AGWKD"});
  auto end = [&](const char* name) {
    const KivColor c = KivColor::fromString(KivString(name));
    return rgb(c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0);
  };
  const int top = end("green"), bottom = end("pink");
  ASSERT_NE(top, bottom);
  for (const char* scheme : {"entropy", "conservation", "comp_matrix", "evolutionary trace"}) {
    al->colorSchema = static_cast<short>(findAliColorSchemeByName(al, scheme));
    std::vector<int> out(5, -1);
    ASSERT_EQ(alkr(al, 0, ml, ~0u, out.data(), 0, -1), 5) << scheme << reported;
    for (int k : {0, 3, 4}) EXPECT_EQ(out[k], top) << scheme << " " << k;
    EXPECT_NE(out[1], top) << scheme;
    EXPECT_NE(out[2], top) << scheme;
  }
  // Identity scores: I against I, G, G is (1 + 1) / 4, L alone 1 / 4.
  al->colorSchema = 1;
  std::vector<int> out(5, -1);
  ASSERT_EQ(alkr(al, 0, ml, ~0u, out.data(), 0, -1), 5);
  EXPECT_EQ(out[2], bottom);
  EXPECT_NE(out[1], bottom);
  GVector<unsigned int> packed;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(calcAliAminoAcidColor(al, 0, &packed, 1ULL << 3));
  const std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(errors.find(" unrecognized score type"), std::string::npos) << errors;
}

TEST_F(AliColorsTest, SecondaryStructureLetters) {
  const int* ribbon = sh->ext->ribbonColor;
  const struct {
    char letter;
    int index;
    bool structured;
  } cases[] = {{'H', ribbon[0], true}, {'Y', ribbon[0], true}, {'I', ribbon[1], true}, {'G', ribbon[2], true},
               {'B', ribbon[3], true}, {'E', ribbon[3], true}, {'L', ribbon[3], true}, {'P', ribbon[3], true},
               {'T', ribbon[4], false}, {'_', ribbon[4], false}, {' ', ribbon[4], false}};
  for (const auto& c : cases) {
    bool structured = !c.structured;
    EXPECT_EQ(seex2kr(c.letter, &structured), c.index) << c.letter;
    EXPECT_EQ(structured, c.structured) << c.letter;
  }
  // The structured residues of a row take the packed ribbon colours;
  // coil, gaps and a sequence without structure give none.
  S_VAAL* al = pair();
  GVector<unsigned int> packed;
  ASSERT_TRUE(calcAliAminoAcidColor(al, 0, &packed, ALKR_SECONDARY_STRUCTURE));
  EXPECT_EQ(packed, GVector<unsigned int>(6, KivColor::Unknown));
  S_SEEX* x = ownSeex(al->se[0]);
  ASSERT_NE(x, nullptr);
  x->ss = msncpy("HETT", -1);  // shorter than the sequence
  ASSERT_TRUE(calcAliAminoAcidColor(al, 0, &packed, ALKR_SECONDARY_STRUCTURE));
  const S_KRCD& h = kr[ribbon[0]];
  const unsigned helix = 0xFF000000u | KivColor::colorF(h.r) << 16 | KivColor::colorF(h.g) << 8 | KivColor::colorF(h.b);
  ASSERT_EQ(packed.size(), 6);
  EXPECT_EQ(packed[0], helix);
  EXPECT_NE(packed[1], KivColor::Unknown);
  EXPECT_EQ(packed[2], KivColor::Unknown);  // gap
  EXPECT_EQ(packed[3], KivColor::Unknown);  // T
  EXPECT_EQ(packed[5], KivColor::Unknown);  // past the structure text
  EXPECT_FALSE(calcAliAminoAcidColor(al, 2, &packed, ALKR_SECONDARY_STRUCTURE));
  EXPECT_FALSE(calcAliAminoAcidColor(nullptr, 0, &packed, ALKR_SECONDARY_STRUCTURE));
}

// A copy of an alignment has blocks, column fields and scheme of its own.
TEST_F(AliColorsTest, CopiesOwnBlocksAndFields) {
  S_VAAL* al = pair();
  al->colorSchema = 7;
  al->colors = block(0, 0, 2, 1, 10, 20, 30, 0, block(1, 1, 1, 1, 0, 0, 0, 1));
  al->colors->text1 = msncpy("label", -1);
  al->fields = static_cast<S_ALFIELD*>(std::calloc(1, sizeof(S_ALFIELD)));
  al->fields->name[0] = msncpy("depth", -1);
  al->fields->values[0] = static_cast<double*>(std::calloc(6, sizeof(double)));
  al->fields->values[0][5] = 2.5;
  al->fields->columns[0] = 6;
  run("al2 = al\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  S_VAAL* copy = static_cast<S_VAAL*>(fnimnaValue("al2", &type));
  ASSERT_EQ(type, WD_ALIGNMENT);
  al = static_cast<S_VAAL*>(fnimnaValue("al", &type));
  EXPECT_EQ(copy->colorSchema, 7);
  ASSERT_NE(copy->colors, nullptr);
  EXPECT_NE(copy->colors, al->colors);
  EXPECT_EQ(std::memcmp(copy->colors->f, al->colors->f, sizeof al->colors->f), 0);
  ASSERT_NE(copy->colors->text1, nullptr);
  EXPECT_NE(copy->colors->text1, al->colors->text1);
  EXPECT_STREQ(copy->colors->text1, "label");
  ASSERT_NE(copy->colors->next, nullptr);
  EXPECT_EQ(copy->colors->next->off(), 1);
  EXPECT_EQ(copy->colors->next->next, nullptr);
  ASSERT_NE(copy->fields, nullptr);
  EXPECT_NE(copy->fields, al->fields);
  EXPECT_STREQ(copy->fields->name[0], "depth");
  ASSERT_NE(copy->fields->values[0], nullptr);
  EXPECT_NE(copy->fields->values[0], al->fields->values[0]);
  EXPECT_EQ(copy->fields->values[0][5], 2.5);
  EXPECT_EQ(copy->fields->columns[0], 6);
  EXPECT_EQ(copy->fields->values[1], nullptr);
  EXPECT_EQ(cp_alkr(nullptr), nullptr);
}

}  // namespace alicolors_test
