// Items of the residue, atom and variable fields: a fixture tree for each
// field, tables of items against what they mark, and the malformed items
// with their codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/barcode.h"
#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace selfields_test {

using seltree::atomAt;
using seltree::marked;
using seltree::Mol;
using seltree::Res;
using seltree::residueOf;
using testshell::drain;

struct Case {
  const char* item;
  const char* marks;
};

class FieldTest : public testscript::ScriptTest {
protected:
  // Each call as its own command line: the temporary slots start at 29.
  int sel(const std::string& text) {
    sh->tmpAtomSlot = sh->tmpVarSlot = VK_TMP_SLOT_START;
    std::string copy = text;
    int slot = -1;
    testing::internal::CaptureStderr();
    int ok = vkSelect(&copy[0], &slot);
    reports += testing::internal::GetCapturedStderr();
    return ok ? slot : -1;
  }
  // The marks of prefix + item at the given level; "?" after an error.
  std::string what(const std::string& text, int level) {
    int slot = sel(text);
    return slot < 0 ? "?" : marked(slot, level);
  }
  std::string errors() {
    std::string r = reports + drain(err);
    reports.clear();
    return r;
  }
  std::string reports;
};

// ---- residues

class ResidueTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    if (HasFatalFailure()) return;
    // r (kind 3), molecule a: ace 8 (N-terminal group), ala 9, gly 10,
    // ser 10A, thr 10B, ala 11, gly 12, nh2 13 (C-terminal group).
    r = seltree::addObject("r", 3,
                           {Mol{"a",
                                {Res{"ace", 8, {"c"}, 5, 'X'}, Res{"ala", 9, {"ca"}, 0, 'A'},
                                 Res{"gly", 10, {"ca"}, 0, 'G'}, Res{"ser", 10, {"ca"}, 0, 'S', 'A'},
                                 Res{"thr", 10, {"ca"}, 0, 'T', 'B'}, Res{"ala", 11, {"ca"}, 0, 'A'},
                                 Res{"gly", 12, {"ca"}, 0, 'G'}, Res{"nh2", 13, {"n"}, 6, 'X'}}}});
    residueOf(r, 9)->ss = 'H';
    residueOf(r, 10, 'A')->ss = 'E';
    residueOf(r, 11)->dsw[0] = 1u << 16;
    residueOf(r, 12)->values[3] = 100;
    residueOf(r, 12)->values[5] = 4;
  }
  std::string res(const char* item) { return what(std::string("a_r.a/") + item, LEVEL_RESIDUE); }
  S_OB* r = nullptr;
};

TEST_F(ResidueTest, NumbersRangesAndNames) {
  const Case cases[] = {
      {"10", "a/10"},                      // a blank insertion code only
      {"10A", "a/10A"},
      {"10A:12", "a/10A a/10B a/11 a/12"},  // keys from 10*256+'A' to 12*256+' '
      {"9:10", "a/9 a/10"},
      {"11:", ""},                         // an open range marks nothing
      {"12:99999999999999999999", "a/12 a/13"},  // a huge bound keeps its order
      {"ala", "a/9 a/11"},
      {"g*", "a/10 a/12"},
      {"^x11", "a/11"},                    // a leading ^ and the next character skipped
      {"N2:N3", "a/9 a/10"},               // positions over the whole tree
      {"N8", "a/13"},
      {"A", "a/9 a/10 a/10A a/10B a/11 a/12"},
      {"SEH", "a/9 a/10A"},
      {"DL", "a/11"},
      {"D", "a/11"},
      {"Dx", "a/12"},
      {"R", "a/12"},
      {"L", ""},
      {"T", "a/8 a/13"},                   // terminal groups
      {"\\ala", "a/9 a/11"},
      {"\"AG\"", "a/9 a/10 a/11 a/12"},    // sequence pattern, every match
      {"\"G-S\"", "a/10 a/10A"},
      {"QGS", "a/10 a/10A"},               // barcode by sequence positions
      {"QA3A", "a/9 a/11"},
      {"QA1A", ""},                        // by positions the gap reaches past the end
      {"BA1A", "a/9 a/11"},                // by numbers 10A and 10B share 10 with 10
  };
  for (const Case& c : cases) EXPECT_EQ(res(c.item), c.marks) << c.item << errors();
}

TEST_F(ResidueTest, TerminalGroupsAlsoTakeOwnTypes) {
  S_RE* ser = residueOf(r, 10, 'A');
  r->firstMol->ownTypes = ser->rety;
  EXPECT_EQ(res("T"), "a/8 a/10A a/13");
  EXPECT_EQ(res("U"), "a/10A");
  r->firstMol->ownTypes = nullptr;  // the type is shared, not owned
}

TEST_F(ResidueTest, MalformedRangesFailTheCall) {
  const Case cases[] = {
      {"2:N3", "[3147] wrong residue range \"???:N??\""},
      {"N2:N3x", "[3148] wrong residue range \"N??:N??\""},
      {"N2:5", "[3149] wrong residue range \"N??:???\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(res(c.item), "?") << c.item;
    std::string e = errors();
    EXPECT_NE(e.find(c.marks), std::string::npos) << c.item << e;
    EXPECT_EQ(e.find("[3157]"), std::string::npos) << "no illegal-selection message";
  }
}

TEST_F(ResidueTest, SitesMarkTheirSequencePositions) {
  S_SWFT site{};
  std::strcpy(site.key, "ACT_SITE");
  site.kind = 'A';
  site.ftclass = 0x01;
  site.from = 2;
  site.to = 4;
  setSitePoints(&site, 0);
  char description[] = "KINASE";
  site.de = description;
  r->firstMol->sites = &site;
  EXPECT_EQ(res("F"), "a/10 a/10A a/10B");  // kind A is in the default text
  EXPECT_EQ(res("FZ"), "");
  EXPECT_EQ(res("F\"ACT_SITE\""), "a/10 a/10A a/10B");
  EXPECT_EQ(res("F\"KIN*\""), "a/10 a/10A a/10B");  // description begins with KI
  site.ftclass = 0x30;                             // high nibble 3, low 0
  setSitePoints(&site, 2);
  EXPECT_EQ(res("F3"), "a/10 a/10B");            // first and last only
  r->firstMol->sites = nullptr;
}

TEST_F(ResidueTest, BarcodesByResidueNumbers) {
  r->firstMol->type = 'A';
  char** fragments = nullptr;
  int* gaps = nullptr;
  int count = 0, total = 0, mismatches = 0;
  ASSERT_EQ(parse_barcode_residues("1AB3CD", &fragments, &gaps, &count, &total, &mismatches), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(total, 4);
  EXPECT_EQ(mismatches, 1);
  EXPECT_STREQ(fragments[1], "CD");
  EXPECT_EQ(gaps[1], 3);
  // Page-given digits cannot overflow a gap.
  ASSERT_EQ(parse_barcode_residues("A99999999999999B", &fragments, &gaps, &count, &total, &mismatches), 1);
  EXPECT_GT(gaps[1], 100000);
  EXPECT_EQ(res("QA99999999999999A"), "");
  EXPECT_EQ(res("BA99999999999999A"), "");
  EXPECT_EQ(parse_barcode_residues("A-B", &fragments, &gaps, &count, &total, &mismatches), 0);
  EXPECT_EQ(count, 0);
  // 12AB: one mismatch, a gap before the first fragment.
  ASSERT_EQ(parse_barcode_residues("12AB", &fragments, &gaps, &count, &total, &mismatches), 1);
  EXPECT_EQ(gaps[0], 2);
  drain(out);
  EXPECT_EQ(select_barcode_residues(r->firstMol, fragments, gaps, count, total, mismatches, 1u << 7, 0), 0);
  EXPECT_EQ(drain(out), " barcode with initial offset not ready\n");
  EXPECT_EQ(res("BA1A"), "a/9 a/11");
  char seq[16];
  fill_mlse(r->firstMol, seq);
  EXPECT_STREQ(seq, "AGSTAG");
  // Sequence indexes from the B search: ace has -1, ser (10A) 2.
  EXPECT_EQ(barcode_renu(2, r->firstMol->firstRes), residueOf(r, 10, 'A'));
  EXPECT_EQ(barcode_renu(0, residueOf(r, 10, 'A')), nullptr);
}

// ---- atoms

class AtomTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    if (HasFatalFailure()) return;
    // c (kind 3), molecule a: ala 1 (n ca cb hn), ala 2 (n ca ca ca) with
    // alternative locations; k (kind 0), molecule a: ala 1 (n ca cb hb).
    c = seltree::addObject("c", 3,
                           {Mol{"a", {Res{"ala", 1, {"n", "ca", "cb", "hn"}}, Res{"ala", 2, {"n", "ca", "ca", "ca"}}}}});
    k = seltree::addObject("k", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca", "cb", "hb"}}}}});
    S_AT* n = atomAt(c, 0);
    seltree::bond(n, atomAt(c, 1));
    seltree::bond(n, atomAt(c, 3));
    seltree::bond(atomAt(c, 1), atomAt(c, 2), 4);  // a bond with the value-4 bit
    atomAt(c, 3)->code = &sh->atomCodes[2];         // hn: a hydrogen code
    atomAt(c, 5)->altLoc = 'A';
    atomAt(c, 6)->altLoc = 'B';
    atomAt(c, 7)->altLoc = 'C';
    atomAt(c, 2)->bfac = 99.0f;
    atomAt(c, 1)->stereo = 2;
    atomAt(c, 4)->dsw[0] = 1;
    S_AT* kn = atomAt(k, 0);
    kn->vk->tetherTo = atomAt(k, 2);
    atomAt(k, 1)->code = &sh->atomCodes[100];  // hydrophobic by code
    sh->atomCodes[100].mmffType = 1;
    atomAt(k, 3)->code = &sh->atomCodes[1];
    atomAt(k, 3)->vk->grad[0] = 2.0;
    sh->atomCodes[60].hydrationType = 7;
    sh->atomCodes[60].mmffType = 37;
  }
  std::string at(const char* prefix, const char* item) { return what(std::string(prefix) + item, LEVEL_ATOM); }
  S_OB* c = nullptr;
  S_OB* k = nullptr;
};

TEST_F(AtomTest, ItemsOfCartesianObjects) {
  const Case cases[] = {
      {"ca", "a/1/ca a/2/ca a/2/ca a/2/ca"},
      {"ca:", "a/1/ca"},                 // blank alternative location only
      {":A", "a/2/ca"},                  // every name with altLoc A
      {"ca:BC", "a/2/ca a/2/ca"},
      {"A", "a/2/ca a/2/ca a/2/ca"},
      {"AB", "a/2/ca"},
      {"AS", "a/2/ca a/2/ca"},           // the second and later alternatives
      {"2:3", "a/1/ca a/1/cb"},          // chain positions
      {"B", "a/1/cb"},
      {"X", "a/1/ca"},
      {"XR", "a/1/ca"},
      {"X1", ""},
      {"X0", "a/1/n a/1/cb a/1/hn a/2/n a/2/ca a/2/ca a/2/ca"},
      {"CC1", "a/1/cb a/1/hn"},          // exactly one bonded atom
      {"C60", "a/1/n a/1/ca a/1/cb a/2/n a/2/ca a/2/ca a/2/ca"},
      {"C1:5", "a/1/hn"},
      {"CH7", "a/1/n a/1/ca a/1/cb a/2/n a/2/ca a/2/ca a/2/ca"},
      {"M37", "a/1/n a/1/ca a/1/cb a/2/n a/2/ca a/2/ca a/2/ca"},
      {"P", "a/1/hn"},                   // bonded to n, not to a carbon
      {"R", "a/1/ca a/1/cb"},
      {"D", "a/2/n"},
      {"DW", "a/2/n"},
      {"DC", ""},
      {"L", "a/1/n a/2/n"},
      {"H", "a/1/ca a/1/cb"},            // carbons without two polar neighbours
  };
  for (const Case& cs : cases) EXPECT_EQ(at("a_c.a//", cs.item), cs.marks) << cs.item << errors();
}

TEST_F(AtomTest, ItemsOfInternalCoordinateObjects) {
  const Case cases[] = {
      {"T", "a/1/n"}, {"Z", "a/1/cb"}, {"H", "a/1/ca a/1/hb"}, {"HD", "a/1/hb"}, {"G", "a/1/hb"}, {"A", ""},
  };
  for (const Case& cs : cases) EXPECT_EQ(at("a_k.a//", cs.item), cs.marks) << cs.item << errors();
}

TEST_F(AtomTest, MalformedNumericItems) {
  const Case cases[] = {
      {"CC2", "834"}, {"CC", "834"}, {"M", "843"}, {"Cx", "815"}, {"C5:", "815"}, {"CH", "825"}, {"5:", "895"},
  };
  for (const Case& cs : cases) {
    std::string text = std::string("a_c.a//") + cs.item;
    EXPECT_EQ(sel(text), -1) << cs.item;
    std::string e = errors();
    std::string expected = "[3157] illegal selection \"" + text + "\" [select:" + cs.marks + "]";
    EXPECT_NE(e.find(expected), std::string::npos) << e;
  }
}

// ---- variables

class VariableTest : public FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    if (HasFatalFailure()) return;
    k = seltree::addObject("k", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"ala", 2, {"n", "ca"}}}}});
    const char* names[4][3] = {{"phi", "ang", "bnd"}, {"chi", "phi", "phi"}, {"psi", "a2", "b2"}, {"omg", "a3", "b3"}};
    for (int i = 0; i < 4; i++) {
      S_VK* vk = atomAt(k, i)->vk;
      std::strcpy(vk->tName, names[i][0]);
      std::strcpy(vk->aName, names[i][1]);
      std::strcpy(vk->bName, names[i][2]);
      vk->tKind = i == 2 ? 0 : 3;
      vk->tNum = static_cast<uint16_t>(10 + i);
      vk->tMask = vk->aMask = vk->bMask = 1;  // all free
    }
  }
  // "t", "a", "b" per variable marked in the slot, atom by atom.
  std::string vars(const char* text) {
    int slot = sel(text);
    if (slot < 0) return "?";
    std::string out;
    for (int i = 0; i < 4; i++) {
      S_VK* vk = atomAt(k, i)->vk;
      unsigned bit = 1u << slot;
      out += std::string(vk->tMask & bit ? "t" : "-") + (vk->aMask & bit ? "a" : "-") + (vk->bMask & bit ? "b" : "-") + " ";
    }
    return out;
  }
  S_OB* k = nullptr;
};

TEST_F(VariableTest, ItemsMarkTorsionsAnglesAndBonds) {
  const Case cases[] = {
      {"V_//phi", "t-- -ab --- --- "},    // the torsion of that name and any angle or bond
      {"V_//T11:12", "--- t-- t-- --- "}, // torsion type numbers
      {"V_//F", "--- --- t-- --- "},      // phase torsions
      {"V_//T", "t-- t-- --- t-- "},
      {"V_//5", "--- -a- --- --- "},      // running number, three per atom
      {"V_//a*", "-a- --- -a- -a- "},
      {"V_/1/PSI", "--- --- t-- --- "},   // the next residue's first torsion named psi
      {"V_/2/", "--- --- tab tab "},      // residue level: every variable of its atoms
      {"V_/2/*", "--- --- tab tab "},
  };
  for (const Case& c : cases) EXPECT_EQ(vars(c.item), c.marks) << c.item << errors();
  // "v" keeps only the free variables.
  atomAt(k, 0)->vk->tMask = 0;
  EXPECT_EQ(vars("v_//phi"), "--- -ab --- --- ");
  EXPECT_EQ(sel("v_//T5:x"), -1);
  EXPECT_NE(errors().find("[select:623]"), std::string::npos);
}

}  // namespace selfields_test
