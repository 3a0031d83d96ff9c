// Tests of the pairing of two atom selections: residue numbers with
// insertion codes, the sequence alignment of ranges and whole chains,
// hetero groups, linked and given alignments, the refusals, the kept
// residues line, and through the commands: superimpose of haemoglobin
// chains (2hhb, emboss-test) and tethers of a renumbered ubiquitin.
#include "engine/sequence/align/align2sel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace align2sel_test {

const char* kHaemoglobin = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";

// One residue of a fixture: three-letter name, number, insertion code,
// chain, and whether it is written as HETATM.
struct Res {
  const char* name;
  int number;
  char ins;
  char chain;
  bool het;
};

// A PDB text of N, CA and C atoms per residue (C, O and CH3 for an ACE
// cap, one O for a HETATM group), placed along x.
std::string pdbText(const std::vector<Res>& residues) {
  std::string text;
  char line[96];
  int serial = 1, k = 0;
  char chain = 0;
  for (const Res& r : residues) {
    if (chain && r.chain != chain) text += "TER\n";
    chain = r.chain;
    const bool cap = !std::strcmp(r.name, "ACE");
    const char* names[3] = {" N  ", " CA ", " C  "};
    const char* capNames[3] = {" C  ", " O  ", " CH3"};
    for (int a = 0; a < (r.het ? 1 : 3); a++) {
      std::snprintf(line, sizeof line, "%-6s%5d %s %3s %c%4d%c   %8.3f%8.3f%8.3f  1.00 10.00\n",
                    r.het ? "HETATM" : "ATOM", serial++, r.het ? " O  " : cap ? capNames[a] : names[a], r.name,
                    r.chain, r.number,
                    r.ins ? r.ins : ' ', 3.8 * k + 1.2 * a, 0.5 * a, 0.0);
      text += line;
    }
    k++;
  }
  return text + "END\n";
}

// Residues of one chain from the letters, numbered from first.
std::vector<Res> chainOf(const char* letters, int first, char chain = 'A') {
  static const char* const three[26] = {"ALA", "ASX", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS", "ILE",
                                        "XXX", "LYS", "LEU", "MET", "ASN", "XXX", "PRO", "GLN", "ARG",
                                        "SER", "THR", "XXX", "VAL", "TRP", "XXX", "TYR", "GLX"};
  std::vector<Res> v;
  for (int k = 0; letters[k]; k++) v.push_back({three[letters[k] - 'A'], first + k, 0, chain, false});
  return v;
}

class Align2SelTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_info", 0);
  }
  // Objects m1 and m2 from the two residue lists.
  void readPair(const std::vector<Res>& one, const std::vector<Res>& two) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    testshell::writeFile(home + "/m1.pdb", pdbText(one));
    testshell::writeFile(home + "/m2.pdb", pdbText(two));
    run(("read pdb \"" + home + "/m1.pdb\" mute\nread pdb \"" + home + "/m2.pdb\" mute\n").c_str());
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
  }
  // Two copies of 2hhb as objects h1 and h2.
  void readHaemoglobin() {
    ASSERT_EQ(0, access(kHaemoglobin, R_OK)) << kHaemoglobin << " is missing: install emboss-test";
    const std::string text = testshell::readFile(kHaemoglobin);
    testshell::writeFile(home + "/h1.pdb", text);
    testshell::writeFile(home + "/h2.pdb", text);
    run(("read pdb \"" + home + "/h1.pdb\" mute\nread pdb \"" + home + "/h2.pdb\" mute\n").c_str());
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
  }
  S_OB* m1() { return sh->firstObject; }
  S_OB* m2() { return sh->firstObject->next; }
  static S_ML* molecule(S_OB* ob, const char* name) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (!std::strcmp(ml->name, name)) return ml;
    return nullptr;
  }
  int slot(const char* text) {
    std::string copy = text;
    int s = -1;
    return vkSelect(&copy[0], &s) ? s : -1;
  }
  // The residues of the object selected in the slot ("10 10A 11"),
  // molecules apart by " | "; an atom marked in a residue that is not
  // adds "!".
  static std::string kept(const S_OB* ob, int s) {
    const uint32_t bit = slotBit(s);
    std::string t;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      std::string m;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        bool atom = false;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) atom = atom || (a->selMask & bit);
        if (!(re->selMask & bit)) {
          if (atom) m += " !";
          continue;
        }
        m += " " + std::to_string(re->number);
        if (re->ins && re->ins != ' ') m += re->ins;
      }
      if (!m.empty()) t += (t.empty() ? "" : " |") + m;
    }
    return t.empty() ? t : t.substr(1);
  }
  struct Outcome {
    int ok;
    std::string one, two;
  };
  // vkAlign2selections on two selection texts.
  Outcome pair(const char* a, const char* b, unsigned long long flags, S_VAAL** alignments = nullptr) {
    sh->tmpAtomSlot = VK_TMP_SLOT_START;
    const int sa = slot(a), sb = slot(b);
    EXPECT_GE(sa, 0) << a;
    EXPECT_GE(sb, 0) << b;
    if (sa < 0 || sb < 0) return {-1, "", ""};
    void *o1 = &flags, *o2 = &flags;
    testing::internal::CaptureStderr();
    const int ok = vkAlign2selections(sa, sb, &o1, &o2, alignments, flags);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    EXPECT_EQ(o1, nullptr);
    EXPECT_EQ(o2, nullptr);
    S_OB* oa = fnFirstOb(sa);
    S_OB* ob = fnFirstOb(sb);
    return {ok, oa ? kept(oa, sa) : "", ob ? kept(ob, sb) : ""};
  }
  // The alignment read from a FASTA text of gapped rows under name.
  S_VAAL* readAlignment(const char* name, const std::string& fasta) {
    testshell::writeFile(home + "/" + name + ".fa", fasta);
    run(("read alignment \"" + home + "/" + name + ".fa\" mute\n").c_str());
    return static_cast<S_VAAL*>(value(name, WD_ALIGNMENT));
  }
  static void* value(const char* name, int wanted) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    EXPECT_EQ(type, wanted) << name;
    return type == wanted ? v : nullptr;
  }
  static S_VASE* sequence(const char* name) { return static_cast<S_VASE*>(value(name, WD_SEQUENCE)); }
  // The first molecule of each object linked to the sequences and
  // alignments given (null clears).
  void link(S_VASE* s1, S_VAAL* a1, S_VASE* s2, S_VAAL* a2) {
    m1()->firstMol->seq = s1;
    m1()->firstMol->ali = a1;
    m2()->firstMol->seq = s2;
    m2()->firstMol->ali = a2;
  }
};

// Residue numbers with insertion codes: the walk keeps equal keys only.
TEST_F(Align2SelTest, NumberModeByNumberAndInsertionCode) {
  struct Case {
    std::vector<Res> one, two;
    const char *a, *b;
    const char *kept1, *kept2;
  } cases[] = {
      {{{"ALA", 10, 0, 'A', 0}, {"GLY", 10, 'A', 'A', 0}, {"SER", 11, 0, 'A', 0}},
       {{"ALA", 10, 0, 'A', 0}, {"SER", 11, 0, 'A', 0}}, "a_m1.", "a_m2.", "10 11", "10 11"},
      {{{"ALA", 10, 0, 'A', 0}, {"GLY", 10, 'A', 'A', 0}, {"SER", 11, 0, 'A', 0}},
       {{"ALA", 10, 0, 'A', 0}, {"GLY", 10, 'B', 'A', 0}, {"SER", 11, 0, 'A', 0}}, "a_m1.", "a_m2.", "10 11",
       "10 11"},
      {{{"ALA", 10, 0, 'A', 0}, {"SER", 11, 0, 'A', 0}},
       {{"ALA", 10, 0, 'A', 0}, {"GLY", 10, 'A', 'A', 0}, {"SER", 11, 0, 'A', 0}}, "a_m1.", "a_m2.", "10 11",
       "10 11"},
      // Equal insertion codes pair.
      {{{"ALA", 10, 0, 'A', 0}, {"GLY", 10, 'A', 'A', 0}, {"SER", 11, 0, 'A', 0}},
       {{"ALA", 10, 0, 'A', 0}, {"GLY", 10, 'A', 'A', 0}, {"SER", 11, 0, 'A', 0}}, "a_m1.", "a_m2.", "10 10a 11",
       "10 10a 11"},
      // Residues outside the other selection go from both sides; the codes
      // play no part.
      {chainOf("ACDEF", 1), chainOf("WWWWWWW", 1), "a_m1./2:4", "a_m2.", "2 3 4", "2 3 4"},
      {chainOf("ACDEF", 1), chainOf("ACDEF", 3), "a_m1.", "a_m2./4:9", "4 5", "4 5"},
      // Atom-level selections keep their atoms.
      {chainOf("ACDEF", 1), chainOf("ACDEF", 1), "a_m1.//ca", "a_m2./2:3/ca,n", "2 3", "2 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b + " " + c.kept1);
    readPair(c.one, c.two);
    const Outcome o = pair(c.a, c.b, A2S_NUMBER);
    EXPECT_EQ(o.ok, 1) << reported;
    EXPECT_EQ(o.one, c.kept1);
    EXPECT_EQ(o.two, c.kept2);
  }
}

// Molecule pairs by number; unequal counts warn, nothing in common fails.
TEST_F(Align2SelTest, NumberModeMoleculesAndFailure) {
  std::vector<Res> two = chainOf("ACDEF", 1, 'A'), one = chainOf("ACDEF", 1, 'A');
  for (const Res& r : chainOf("GHIKL", 3, 'B')) two.push_back(r);
  readPair(one, two);
  setLogical("l_warn", 1);
  Outcome o = pair("a_m1.", "a_m2.", A2S_NUMBER);
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.one, "1 2 3 4 5");
  // The surplus molecule stays: the callers pair in order and it comes last.
  EXPECT_EQ(o.two, "1 2 3 4 5 | 3 4 5 6 7");
  EXPECT_NE(reported.find(" Warning> [167] number of selected molecules was not equal (1 and 2)\n"), std::string::npos)
      << reported;
  // Chain B of m2 against chain A of m1: residues 3 to 5.
  o = pair("a_m2.b", "a_m1.", A2S_NUMBER);
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.one, "3 4 5");
  EXPECT_EQ(o.two, "3 4 5");
  EXPECT_EQ(reported, "");
  o = pair("a_m1./1:2", "a_m2.b", A2S_NUMBER);
  EXPECT_EQ(o.ok, 0);
  EXPECT_NE(reported.find("[1591] in default mode: no residues with equal IDs found. Residue equivalence can not be "
                          "established, try the 'align' option"),
            std::string::npos)
      << reported;
}

// The refusals of the slots and of the exact mode; name and exact leave
// the selections as they are.
TEST_F(Align2SelTest, SlotChecksAndPlainModes) {
  readPair(chainOf("ACDEF", 1), chainOf("ACDE", 1));
  struct Case {
    const char *a, *b;
    unsigned long long flags;
    int ok;
    const char* message;  // null: none
    const char *kept1, *kept2;
  } cases[] = {
      {"a_m1./99", "a_m2.", A2S_NUMBER, 0, "[1583] empty 1st selection", "", "1 2 3 4"},
      {"a_m1,m2./1", "a_m2.", A2S_NUMBER, 0, "[1584] only one object is supposed to be in the 1st selection", "",
       ""},
      {"a_m1.", "a_m2./99", A2S_NUMBER, 0, "[1585] empty 2nd selection", "1 2 3 4 5", ""},
      {"a_m1.", "a_m1,m2.", A2S_NUMBER, 0, "[1586] only one object is supposed to be in the 2nd selection", "", ""},
      {"a_m1.//ca", "a_m2.//ca", A2S_EXACT, 0, "[1588] number of atoms (5 and 4) in   exact   mode must be equal",
       "1 2 3 4 5", "1 2 3 4"},
      {"a_m1./2:5/ca", "a_m2.//ca", A2S_EXACT, 1, nullptr, "2 3 4 5", "1 2 3 4"},
      {"a_m1.", "a_m2./3", A2S_NAME | A2S_NUMBER, 1, nullptr, "1 2 3 4 5", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    const Outcome o = pair(c.a, c.b, c.flags);
    EXPECT_EQ(o.ok, c.ok);
    if (c.message) EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    else EXPECT_EQ(reported, "");
    if (c.ok) {
      EXPECT_EQ(o.one, c.kept1);
      EXPECT_EQ(o.two, c.kept2);
    }
  }
}

// Sequence mode on haemoglobin chains: ranges of identical chains keep
// the common range, whole chains (molecule level, sequences made and
// linked) pair every residue, and alpha against beta leaves out the two
// gaps of the globin alignment (beta's residue 1 and its D helix, alpha's
// 18 and 19).
TEST_F(Align2SelTest, AlignModeOnHaemoglobinChains) {
  readHaemoglobin();
  std::string all141, beta;
  for (int k = 1; k <= 141; k++) all141 += (k > 1 ? " " : "") + std::to_string(k);
  std::string alpha = all141;
  alpha.replace(alpha.find(" 18 19 "), 7, " ");
  for (int k = 2; k <= 146; k++)
    if (k < 46 || k > 51) beta += (k > 2 ? " " : "") + std::to_string(k);
  struct Case {
    const char *a, *b;
    std::string kept1, kept2;
  } cases[] = {
      {"a_h1.a/10:40", "a_h2.c/10:40", all141.substr(all141.find("10 "), all141.find(" 41") - all141.find("10 ")),
       all141.substr(all141.find("10 "), all141.find(" 41") - all141.find("10 "))},
      {"a_h1.a/10:40", "a_h2.c/20:50", all141.substr(all141.find("20 "), all141.find(" 41") - all141.find("20 ")),
       all141.substr(all141.find("20 "), all141.find(" 41") - all141.find("20 "))},
      {"a_h1.a//ca", "a_h2.c/5:9/ca", "5 6 7 8 9", "5 6 7 8 9"},
      {"a_h1.a", "a_h2.c", all141, all141},
      {"a_h1.a", "a_h2.b", alpha, beta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    const Outcome o = pair(c.a, c.b, 0);
    EXPECT_EQ(o.ok, 1) << reported;
    EXPECT_EQ(o.one, c.kept1);
    EXPECT_EQ(o.two, c.kept2);
  }
  // The molecule-level pairs made and linked the chains' sequences.
  ASSERT_NE(molecule(m2(), "b")->seq, nullptr);
  EXPECT_EQ(molecule(m2(), "b")->seq->length, 146);
  EXPECT_EQ(std::string(molecule(m2(), "b")->seq->se).substr(0, 8), "VHLTPEEK");
  // Hetero groups have no sequence: two of them cannot be aligned.
  Outcome o = pair("a_h1.ahem", "a_h2.chem", 0);
  EXPECT_EQ(o.ok, 0);
  EXPECT_NE(reported.find("[1599] specified selections cannot be aligned"), std::string::npos) << reported;
  // A second molecule without a partner ends the pairing with a warning.
  setLogical("l_warn", 0);
  o = pair("a_h1.a,b", "a_h2.c", 0);
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(reported, "");
  setLogical("l_warn", 1);
  o = pair("a_h1.a,b", "a_h2.c", 0);
  EXPECT_EQ(o.ok, 1);
  EXPECT_NE(reported.find(" Warning>[1593] number of molecules in   align   mode are not equal. Skipping\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(o.one.substr(o.one.size() - 7), "145 146") << "the unpaired chain b stays";
}

// The kept residues line: at most 60 letters, a '.' for more.
TEST_F(Align2SelTest, KeptResiduesLine) {
  readHaemoglobin();
  setLogical("l_info", 1);
  const char* alpha = "VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKK";
  struct Case {
    const char *a, *b;
    std::string line1, line2;
  } cases[] = {
      {"a_h1.a/20:40", "a_h2.c/10:50", " Info> a      HAGEYGAEALERMFLSFPTTK\n", " Info> c      HAGEYGAEALERMFLSFPTTK\n"},
      {"a_h1.a/1:60", "a_h2.c", std::string(" Info> a      ") + std::string(alpha, 60) + "\n",
       std::string(" Info> c      ") + std::string(alpha, 60) + "\n"},
      {"a_h1.a/1:61", "a_h2.c", std::string(" Info> a      ") + std::string(alpha, 60) + ".\n",
       std::string(" Info> c      ") + std::string(alpha, 60) + ".\n"},
      {"a_h1.a", "a_h2.c", std::string(" Info> a      ") + std::string(alpha, 60) + ".\n",
       std::string(" Info> c      ") + std::string(alpha, 60) + ".\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    const Outcome o = pair(c.a, c.b, 0);
    EXPECT_EQ(o.ok, 1) << reported;
    EXPECT_EQ(printed, c.line1 + c.line2);
  }
}

// Hetero groups of a chain (an ACE cap, a sulphate after the last
// residue) have no sequence position and leave the selections in align
// mode; a selection of one alone makes no sequence; without a matrix
// nothing is aligned.
TEST_F(Align2SelTest, AlignModeNonSequenceResiduesAndRefusals) {
  std::vector<Res> one = chainOf("ACDEF", 1), two = chainOf("ACDEF", 1);
  one.insert(one.begin(), {"ACE", 0, 0, 'A', false});
  one.push_back({"SO4", 30, 0, 'A', true});
  two.push_back({"SO4", 31, 0, 'A', true});
  readPair(one, two);
  ASSERT_EQ(m1()->firstMol->nRes, 7) << "the groups belong to the chain";
  struct Case {
    const char *a, *b;
    int ok;
    const char* message;
    const char *kept1, *kept2;
  } cases[] = {
      {"a_m1.", "a_m2.", 1, nullptr, "1 2 3 4 5", "1 2 3 4 5"},
      {"a_m1./0:4", "a_m2./3:5", 1, nullptr, "3 4", "3 4"},
      {"a_m1./3:30", "a_m2.", 1, nullptr, "3 4 5", "3 4 5"},
      {"a_m1./0", "a_m2.", 0, "[1596] no sequence can be made based on the 1st selection", "", ""},
      {"a_m1./30", "a_m2.", 0, "[1596] no sequence can be made based on the 1st selection", "", ""},
      {"a_m2.a", "a_m1./0", 0, "[1597] no sequence can be made based on the 2nd selection", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    const Outcome o = pair(c.a, c.b, A2S_ALIGN);
    EXPECT_EQ(o.ok, c.ok);
    if (c.message) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
      continue;
    }
    EXPECT_EQ(reported, "");
    EXPECT_EQ(o.one, c.kept1);
    EXPECT_EQ(o.two, c.kept2);
  }
  const int count = sh->ncmmt;
  sh->ncmmt = 0;
  const Outcome o = pair("a_m1.", "a_m2.", A2S_ALIGN);
  sh->ncmmt = count;
  EXPECT_EQ(o.ok, 0);
  EXPECT_NE(reported.find("[1598] compMatrix is not loaded. command skipped"), std::string::npos) << reported;
}

// Given and linked alignments: their columns decide the pairs, which here
// differ from the residue numbers; auto follows the links.
TEST_F(Align2SelTest, GivenLinkedAndAutoAlignments) {
  readPair(chainOf("ACDEFGHIK", 1), chainOf("ACEFGHIKL", 1));
  S_VAAL* shifted = readAlignment("shifted", ">s1\nACDEFGHIK-\n>s2\nAC-EFGHIKL\n");
  S_VAAL* other = readAlignment("other", ">s3\nACDEFGHIK\n>s4\nACDEFGHIK\n");
  ASSERT_TRUE(shifted && other) << reported;
  S_VASE *s1 = sequence("s1"), *s2 = sequence("s2"), *s3 = sequence("s3");
  ASSERT_TRUE(s1 && s2 && s3);
  S_VAAL* given[] = {shifted, nullptr};
  S_VAAL* wrong[] = {other, nullptr};
  struct Case {
    S_VASE *seq1, *seq2;
    S_VAAL *ali1, *ali2;
    S_VAAL** list;
    unsigned long long flags;
    int ok;
    const char* message;
    const char *kept1, *kept2;
  } cases[] = {
      {s1, s2, nullptr, nullptr, given, A2S_ALIGN, 1, nullptr, "1 2 4 5 6 7 8 9", "1 2 3 4 5 6 7 8"},
      {s1, s2, shifted, shifted, nullptr, A2S_ALIGN, 1, nullptr, "1 2 4 5 6 7 8 9", "1 2 3 4 5 6 7 8"},
      {s1, s2, shifted, shifted, nullptr, A2S_AUTO, 1, nullptr, "1 2 4 5 6 7 8 9", "1 2 3 4 5 6 7 8"},
      // Without links auto pairs by number.
      {nullptr, nullptr, nullptr, nullptr, nullptr, A2S_AUTO, 1, nullptr, "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 9"},
      // A given alignment goes before the linked one.
      {s3, s2, other, other, given, A2S_ALIGN, 0, "[1595] alignment shifted doesn't contain sequence s3", "", ""},
      {s1, s2, shifted, shifted, wrong, A2S_ALIGN, 0, "[1595] alignment other doesn't contain sequence s1", "", ""},
      {s1, s2, other, other, nullptr, A2S_AUTO, 0, "[1595] alignment other doesn't contain sequence s1", "", ""},
      {s3, s2, other, other, nullptr, A2S_AUTO, 0, "[1595] alignment other doesn't contain sequence s2", "", ""},
      {s1, nullptr, nullptr, nullptr, given, A2S_ALIGN, 0,
       "[1594] external alignment needs sequences, linked to molecules", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message ? c.message : c.kept1));
    link(c.seq1, c.ali1, c.seq2, c.ali2);
    const Outcome o = pair("a_m1.", "a_m2.", c.flags, c.list);
    EXPECT_EQ(o.ok, c.ok);
    if (c.message) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
      continue;
    }
    EXPECT_EQ(reported, "");
    EXPECT_EQ(o.one, c.kept1);
    EXPECT_EQ(o.two, c.kept2);
  }
  // The alignment as an argument of superimpose.
  link(s1, nullptr, s2, nullptr);
  setInteger("i_out", -1);
  run("superimpose a_m1.//ca a_m2.//ca shifted\n");
  EXPECT_EQ(integer("i_out"), 8) << reported;
  link(nullptr, nullptr, nullptr, nullptr);
}

// sync_alre on given maps: offsets shift the positions, gap columns pair
// nothing, a residue not selected takes its partner out, the rest of both
// molecules goes.
TEST_F(Align2SelTest, SyncAlongMaps) {
  std::vector<Res> one = chainOf("ACDEFG", 1);
  one.insert(one.begin(), {"ACE", 0, 0, 'A', false});
  readPair(one, chainOf("ACDEFG", 1));
  struct Case {
    const char* a;
    std::vector<int> map1, map2;
    int offset1, offset2;
    const char *kept1, *kept2;
  } cases[] = {
      {"a_m1.", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 0, 0, "1 2 3 4 5 6", "1 2 3 4 5 6"},
      {"a_m1.", {0, 1, 2}, {0, 1, 2}, 2, 0, "3 4 5", "1 2 3"},
      {"a_m1.", {0, 1, -1, 2, 3}, {0, -1, 1, 2, 3}, 0, 1, "1 3 4", "2 4 5"},
      {"a_m1./1:2,5:6", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 0, 0, "1 2 5 6", "1 2 5 6"},
      {"a_m1.", {}, {}, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.kept1);
    sh->tmpAtomSlot = VK_TMP_SLOT_START;
    const int sa = slot(c.a), sb = slot("a_m2.");
    ASSERT_TRUE(sa >= 0 && sb >= 0);
    for (S_ML* ml : {m1()->firstMol, m2()->firstMol}) {
      int index = 0;
      for (S_RE* re = ml->firstRes; re; re = re->next) re->tmpIndex = re->number == 0 ? -1 : index++;
    }
    EXPECT_EQ(sync_alre(m1()->firstMol, m2()->firstMol, c.map1.data(), c.map2.data(), c.offset1, c.offset2, sa, sb,
                        static_cast<int>(c.map1.size())),
              1);
    EXPECT_EQ(kept(m1(), sa), c.kept1);
    EXPECT_EQ(kept(m2(), sb), c.kept2);
  }
}

// superimpose pairs through the alignment: alpha against beta
// haemoglobin fits far better by sequence than by residue number.
TEST_F(Align2SelTest, SuperimposeAlphaOnBetaHaemoglobin) {
  readHaemoglobin();
  struct Case {
    const char* line;
    int pairs;
    double lo, hi;  // bounds of the rmsd
  } cases[] = {
      {"superimpose a_h1.a//ca a_h2.c//ca\n", 141, 0.1, 0.4},
      {"superimpose a_h1.a//ca a_h2.b//ca align\n", 139, 1.5, 2.1},
      {"superimpose a_h1.a//ca a_h2.b//ca\n", 141, 6, 100},
      {"superimpose a_h1.a/1:60/ca a_h2.b//ca align\n", 58, 1.8, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    setInteger("i_out", -1);
    run(c.line);
    EXPECT_EQ(integer("i_out"), c.pairs) << reported;
    EXPECT_GE(settingReal("r_out", -1), c.lo);
    EXPECT_LE(settingReal("r_out", -1), c.hi);
  }
}

// Tethers of a ubiquitin built with three extra leading residues: by
// number the partners are shifted, by the computed alignment they are the
// same residues, a given alignment decides on its own.
TEST_F(Align2SelTest, TethersOfARenumberedUbiquitin) {
  const std::string ubiquitin = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";
  readUbiquitin();
  run(("build string \"GSA" + ubiquitin + "\" name=\"u1\"\n").c_str());
  S_OB* u1 = m1()->next;
  ASSERT_NE(u1, nullptr) << reported;
  ASSERT_STREQ(u1->name, "u1");
  // One column more in front of 1ubi than the sequences share.
  ASSERT_NE(readAlignment("four", ">u\nGSA" + ubiquitin + "-\n>k\n----" + ubiquitin + "\n"), nullptr) << reported;
  // Linked to the sequences only (the read may have linked the alignment).
  u1->firstMol->seq = sequence("u");
  m1()->firstMol->seq = sequence("k");
  u1->firstMol->ali = m1()->firstMol->ali = nullptr;
  struct Case {
    const char* line;
    int tethers;
    int shift;  // tethered residue number minus its target's
  } cases[] = {{"set tether a_u1.//ca a_1ubi.//ca align only\n", 76, 3},
               {"set tether a_u1.//ca a_1ubi.//ca only\n", 76, 0},
               {"set tether a_u1.//ca a_1ubi.//ca four only\n", 75, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    run(c.line);
    EXPECT_EQ(integer("i_out"), c.tethers) << reported;
    int tethered = 0, same = 0;
    for (S_AT* a = obFirstAtom(u1); a; a = a->next) {
      const S_AT* t = a->vk ? a->vk->tetherTo : nullptr;
      if (!t) continue;
      tethered++;
      EXPECT_EQ(a->re->number - t->re->number, c.shift) << a->re->number;
      same += !std::strcmp(a->re->name, t->re->name);
    }
    EXPECT_EQ(tethered, c.tethers);
    if (c.shift == 3) EXPECT_EQ(same, 76);
    else EXPECT_LT(same, 30);
  }
  u1->firstMol->seq = nullptr;
  m1()->firstMol->seq = nullptr;
}

}  // namespace align2sel_test
