// Tests of the PDB reader's bond and annotation records: disulfide bonds
// from SSBOND lines or by distance, LINK lines with their checks, the HET
// table that lets a group join its residue, MODRES residues and their
// sites, SITE lines into sequence features, HELIX and SHEET codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/rdpdb.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "tests/engine/testshell.h"

namespace pdbrecords_test {

// One coordinate line with a free record name, so that the same columns serve ATOM and HETATM. The
// line has 66 characters before its newline, and column 27, the insertion code, is blank; one test
// below writes a letter there.
std::string atom(const char* rec, int serial, const char* name, const char* res, char chain, int num, double x,
                 double y, double z) {
  char l[100];
  std::snprintf(l, sizeof l, "%-6s%5d %-4s %-3s %c%4d    %8.3f%8.3f%8.3f  1.00 10.00", rec, serial, name, res,
                chain, num, x, y, z);
  return std::string(l) + "\n";
}

std::string ssbond(char c1, int n1, char c2, int n2) {
  char l[100];
  // The residue numbers take columns 18 to 21 and 32 to 35. A test below blanks them by position,
  // so a change of this format has to be followed there.
  std::snprintf(l, sizeof l, "SSBOND %3d %3s %c %4d%c   %3s %c %4d%c", 1, "CYS", c1, n1, ' ', "CYS", c2, n2, ' ');
  return std::string(l) + "\n";
}

std::string link(const char* a1, const char* r1, char c1, int n1, const char* a2, const char* r2, char c2, int n2) {
  char l[100];
  // Atom names take columns 13 to 16 and 43 to 46 and come with their leading blank, as in an ATOM
  // line. No distance is written.
  std::snprintf(l, sizeof l, "LINK        %-4s %3s %c%4d                %-4s %3s %c%4d", a1, r1, c1, n1, a2, r2, c2,
                n2);
  return std::string(l) + "\n";
}

std::string helix(char chain, int from, int to, int cls) {
  char l[100];
  // The start number is in columns 22 to 25, the end number in 34 to 37 and the helix class in 39
  // and 40.
  std::snprintf(l, sizeof l, "HELIX  %3d %3s %3s %c %4d%c %3s %c %4d%c%2d", 1, "1", "GLY", chain, from, ' ', "GLY",
                chain, to, ' ', cls);
  return std::string(l) + "\n";
}

std::string sheet(char chain, int from, int to) {
  char l[100];
  // The end number is in columns 34 to 37, as in a helix line, but the start number is one column
  // further right, in 23 to 26.
  std::snprintf(l, sizeof l, "SHEET  %3d %3s%2d %3s %c%4d%c %3s %c%4d%c", 1, "A", 2, "GLY", chain, from, ' ', "GLY",
                chain, to, ' ');
  return std::string(l) + "\n";
}

// A SITE line of sequence number seq holding the glycines of chain a.
std::string site(int seq, const char* name, int count, const std::vector<int>& residues) {
  char l[100];
  // The count is a parameter of its own because it tells the residues of the whole site: a site of
  // 6 spread over two lines has 6 on both of them.
  std::snprintf(l, sizeof l, "SITE   %3d %3s %2d", seq, name, count);
  std::string s = l;
  for (int n : residues) {
    std::snprintf(l, sizeof l, " %3s %c%4d%c", "GLY", 'A', n, ' ');
    s += l;
  }
  return s + "\n";
}

// A cysteine whose sulfur is at x, y, z.
std::string cysteine(char chain, int num, double x, double y, double z, int serial) {
  // Each cysteine uses three serials, so callers go on by 3. The beta carbon lies 1.8 from the
  // sulfur, the length of a C-S bond.
  return atom("ATOM", serial, " CA", "CYS", chain, num, x - 2.5, y + 0.5, z) +
         atom("ATOM", serial + 1, " CB", "CYS", chain, num, x - 1.8, y, z) +
         atom("ATOM", serial + 2, " SG", "CYS", chain, num, x, y, z);
}

// Glycines 1..n of chain a along x, alpha carbons only.
std::string glycines(int n) {
  std::string s;
  for (int k = 1; k <= n; k++) s += atom("ATOM", k, " CA", "GLY", 'A', k, 3.8 * k, 0, 0);
  return s;
}

// Sets a logical variable of the shell directly, without a command. The type is checked before the
// cast, since the lookup returns an untyped pointer; with a wrong name the function stops there
// and the test is marked as failed.
void setLogical(const char* name, int v) {
  int type = 0;
  void* rec = fnimnaValue(name, &type);
  ASSERT_EQ(type, WD_LOGICAL) << name;
  static_cast<S_VALO*>(rec)->value = static_cast<unsigned char>(v);
}

// The first residue with this chain and number, in the order of the molecules. The chain is given
// in lower case, as the reader stores it, and insertion codes are not looked at. A null object
// gives null.
S_RE* residue(S_OB* ob, char chain, int number) {
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (ml->chain == chain && re->number == number) return re;
  return nullptr;
}

// The atoms of a residue are followed into the next one by their links, so the loop stops where
// the owner changes; without that test it could return an atom of another residue. Names are in
// lower case without blanks, and a null residue gives null.
S_AT* named(S_RE* re, const char* name) {
  for (S_AT* a = re ? re->firstAtom : nullptr; a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

std::string moleculeNames(S_OB* ob) {
  std::string s;
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next) s += std::string(ml->name) + " ";
  return s;
}

// Fixture that calls the reader directly on a text in memory. Each read replaces result, errors
// and output, and the new object is looked up through the shell's current object.
class PdbBondSiteTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    // A fatal failure in the base class only leaves its own SetUp, so it has to be asked for here
    // before the shell is used.
    if (HasFatalFailure()) return;
    // Many cases look for warnings, which are not written while l_warn is off.
    setLogical("l_warn", 1);
  }
  int readText(const std::string& text, int mode = 0) {
    // The text is put in place first, and rd_pdb then takes it from memory, with an empty file
    // name. Messages therefore speak of "file STRING".
    bstropen(text.c_str());
    bftolw();
    std::string e = testshell::errorsOf([&] { result = rd_pdb("", mode, "t", PDB_MEMORY, nullptr); });
    // Both streams are emptied after each read, so a message found in a case belongs to that case.
    errors = e + testshell::drain(err);
    output = testshell::drain(out);
    return result;
  }
  // 1 when the read made its object, also with warnings, and 0 when it was ended.
  int result = 0;
  std::string errors, output;
};

TEST_F(PdbBondSiteTest, DisulfidesFromRecordsOrByDistance) {
  // Cysteines 1 and 10 have their sulfurs 2.04 apart, cysteine 30 is far.
  std::string cys = cysteine('A', 1, 0, 0, 0, 1) + cysteine('A', 10, 2.04, 0, 0, 4) + cysteine('A', 30, 0, 9, 0, 7);
  struct {
    std::string records;
    // Without records the bond comes from the distance, 2.04. As soon as there is an SSBOND line
    // the distances are no longer used: the line for 1 and 30 leaves 1 and 10 unbonded, and the
    // one for the absent 11 leaves no bond at all. The pair 1 and 30 is bonded although it is 9
    // apart, with a warning.
    bool near, far;        // sg 1 bonded to sg 10, to sg 30
    const char* message;   // expected in the errors, or null
  } cases[] = {
      {"", true, false, nullptr},
      {ssbond('A', 1, 'A', 30), false, true, "[386] interatomic Distance("},
      {ssbond('A', 1, 'A', 10), true, false, nullptr},
      {ssbond('A', 1, 'A', 11), false, false, "[3110] couldn't find 2nd Cys for"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(readText(c.records + cys), 1) << c.records << errors;
    S_AT* sg1 = named(residue(sh->cuob, 'a', 1), "sg");
    S_AT* sg10 = named(residue(sh->cuob, 'a', 10), "sg");
    S_AT* sg30 = named(residue(sh->cuob, 'a', 30), "sg");
    ASSERT_TRUE(sg1 && sg10 && sg30);
    EXPECT_EQ(isBond(sg1, sg10) != 0, c.near) << c.records;
    EXPECT_EQ(isBond(sg1, sg30) != 0, c.far) << c.records;
    if (c.message) {
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
  }
}

TEST_F(PdbBondSiteTest, SsbondInAnEarlierChainIsNotFound) {
  // The line names chain b first and chain a second, while a comes first in the coordinates. The
  // partner is not looked for in a chain before that of the first cysteine, although the sulfurs
  // are 2.04 apart.
  std::string t = ssbond('B', 1, 'A', 1) + cysteine('A', 1, 0, 0, 0, 1) + cysteine('B', 1, 2.04, 0, 0, 4);
  ASSERT_EQ(readText(t), 1) << errors;
  EXPECT_NE(errors.find("[3110] couldn't find 2nd Cys"), std::string::npos) << errors;
}

TEST_F(PdbBondSiteTest, SsbondWithoutResidueNumberEndsTheRead) {
  std::string bad = ssbond('A', 1, 'A', 10);
  // Blanks the first residue number, columns 18 to 21; the next line does the same with the second
  // number, columns 32 to 35.
  std::string t1 = bad.substr(0, 17) + "    " + bad.substr(21);
  std::string t2 = bad.substr(0, 31) + "    " + bad.substr(35);
  std::string cys = cysteine('A', 1, 0, 0, 0, 1) + cysteine('A', 10, 2.04, 0, 0, 4);
  EXPECT_EQ(readText(t1 + cys), 0);
  EXPECT_NE(errors.find("[3484] missing res. number in file STRING, line"), std::string::npos) << errors;
  EXPECT_EQ(readText(t2 + cys), 0);
  EXPECT_NE(errors.find("[3485] missing res. number in file STRING, line"), std::string::npos) << errors;
  // Neither of the two reads leaves a half-built object in the list.
  EXPECT_EQ(sh->firstObject, nullptr);
}

// Two glycine chains; the carbon of chain a lies 1.9 from the nitrogen of
// chain b, too far for a bond by distance, close enough for a LINK.
std::string twoChains() {
  // The carbon of chain b lies at 4.8, so a LINK from the carbon at 0 to it has the length 4.80
  // that one message names. Carbon and alpha carbon of chain a are 1.5 apart and already bonded by
  // distance. Neither chain has an oxygen.
  return atom("ATOM", 1, " N", "GLY", 'A', 1, -2.4, 0, 0) + atom("ATOM", 2, " CA", "GLY", 'A', 1, -1.5, 0, 0) +
         atom("ATOM", 3, " C", "GLY", 'A', 1, 0, 0, 0) + atom("ATOM", 4, " N", "GLY", 'B', 1, 1.9, 0, 0) +
         atom("ATOM", 5, " CA", "GLY", 'B', 1, 3.3, 0.3, 0) + atom("ATOM", 6, " C", "GLY", 'B', 1, 4.8, 0, 0) +
         "HETATM    7 ZN    ZN C   1      10.000  10.000  10.000  1.00 10.00\n";
}

TEST_F(PdbBondSiteTest, LinkRecords) {
  // A link that is made is told as an Info line, which needs l_info.
  setLogical("l_info", 1);
  struct {
    std::string records;
    bool bonded;           // c of a/1 bonded to n of b/1
    // The last case, a link to zinc, makes no bond and says nothing, so null checks for silence
    // and not just for any message.
    const char* message;   // expected in errors or output; null: no LINK warning at all
  } cases[] = {
      {link(" C", "GLY", 'A', 1, " N", "GLY", 'B', 1), true, " Info> LINK "},
      {link(" C", "GLY", 'A', 1, " CA", "GLY", 'A', 1), false, "skipping already existent LINK"},
      {link(" C", "GLY", 'A', 1, " C", "GLY", 'B', 1), false, "ignoring funny-length (4.80) LINK bond"},
      {link(" C", "GLY", 'A', 1, " O", "GLY", 'B', 1), false, "cannot find at least one atom specified in"},
      {link(" C", "GLY", 'A', 1, " C", "GLY", 'A', 1), false, "silly pdb LINK record skipped"},
      {link("ZN", "ZN", 'C', 1, " N", "GLY", 'B', 1), false, nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(readText(c.records + twoChains()), 1) << c.records << errors;
    S_AT* ca = named(residue(sh->cuob, 'a', 1), "c");
    S_AT* nb = named(residue(sh->cuob, 'b', 1), "n");
    ASSERT_TRUE(ca && nb);
    EXPECT_EQ(isBond(ca, nb) != 0, c.bonded) << c.records;
    // Made links are told in the output and refused ones among the errors, so both are searched
    // together.
    std::string all = errors + output;
    if (c.message) {
      EXPECT_NE(all.find(c.message), std::string::npos) << c.records << all;
    }
    else EXPECT_EQ(all.find("LINK"), std::string::npos) << all;
  }
}

// A LINK names a residue by chain and number only: of two residues that
// share them (an insertion code tells them apart) the first one read
// holds the linked atom, also when the second one's atom would do.
TEST_F(PdbBondSiteTest, ALinkTakesTheFirstResidueOfItsNumber) {
  std::string t = atom("ATOM", 1, " N", "GLY", 'A', 1, -2.4, 0, 0) + atom("ATOM", 2, " CA", "GLY", 'A', 1, -1.5, 0, 0) +
                  atom("ATOM", 3, " C", "GLY", 'A', 1, 0, 0, 0);
  // The same number with insertion code a: its carbon is 1.9 from b's nitrogen too.
  std::string second = atom("ATOM", 4, " CA", "GLY", 'A', 1, 1.9, 3.4, 0) + atom("ATOM", 5, " C", "GLY", 'A', 1, 1.9, 1.9, 0);
  // Index 26 is column 27, the insertion code. The second line starts behind the first newline, at
  // 67, so its code is at 26 + 67 = 93.
  second[26] = 'A';
  second[26 + second.find('\n') + 1] = 'A';
  t += second + atom("ATOM", 6, " N", "GLY", 'B', 1, 1.9, 0, 0) + atom("ATOM", 7, " CA", "GLY", 'B', 1, 3.3, 0.3, 0);
  ASSERT_EQ(readText(link(" C", "GLY", 'A', 1, " N", "GLY", 'B', 1) + t), 1) << errors;
  S_RE* first = residue(sh->cuob, 'a', 1);
  ASSERT_NE(first, nullptr);
  S_RE* inserted = first->next;
  // The code was written as a capital A and is kept in lower case. The residue follows the first
  // one directly and has the same number.
  ASSERT_TRUE(inserted && inserted->ins == 'a' && inserted->number == 1);
  S_AT* n = named(residue(sh->cuob, 'b', 1), "n");
  EXPECT_TRUE(isBond(named(first, "c"), n));
  // The carbon of the inserted residue is also 1.9 from the nitrogen, so the distance does not
  // decide; the order of reading does.
  EXPECT_FALSE(isBond(named(inserted, "c"), n));
}

// Three links between the same two residues make no bond at all.
TEST_F(PdbBondSiteTest, ThreeLinksBetweenTwoResiduesAreSkipped) {
  std::string t;
  const char* names[3] = {" N", " CA", " C"};
  double xyz[3][2] = {{0, 0}, {1.46, 0}, {2.0, 1.4}};
  for (int k = 0; k < 3; k++) t += atom("ATOM", k + 1, names[k], "GLY", 'A', 1, xyz[k][0], xyz[k][1], 0);
  // Chain b is chain a moved by 1.8 along z, so each linked pair of atoms is 1.8 apart and no link
  // fails for its length.
  for (int k = 0; k < 3; k++) t += atom("ATOM", k + 4, names[k], "GLY", 'B', 1, xyz[k][0], xyz[k][1], 1.8);
  std::string links;
  for (int k = 0; k < 3; k++) links += link(names[k], "GLY", 'A', 1, names[k], "GLY", 'B', 1);
  ASSERT_EQ(readText(links + t), 1) << errors;
  S_RE* a = residue(sh->cuob, 'a', 1);
  S_RE* b = residue(sh->cuob, 'b', 1);
  // The limit takes back all three links, not just the third.
  for (const char* n : {"n", "ca", "c"}) EXPECT_FALSE(isBond(named(a, n), named(b, n))) << n;
  EXPECT_NE(errors.find(" Warning> residues "), std::string::npos) << errors;
  EXPECT_NE(errors.find(" have 3 links. Skipping LINK  "), std::string::npos) << errors;
  // Two of them are made.
  ASSERT_EQ(readText(links.substr(0, links.rfind("LINK")) + t), 1) << errors;
  // The second read has made a new object, so the residues are looked up again; the old pointers
  // belong to the first one.
  a = residue(sh->cuob, 'a', 1);
  b = residue(sh->cuob, 'b', 1);
  EXPECT_TRUE(isBond(named(a, "n"), named(b, "n")));
  EXPECT_TRUE(isBond(named(a, "ca"), named(b, "ca")));
}

// An asparagine and a NAG group with its residue number.
std::string glycosylated(const std::string& het) {
  // The nitrogen ND2 and the carbon C1 are about 1.41 apart, so the two groups are bonded by
  // distance. They also have the same chain and number, which is what lets them become one
  // residue.
  return het + atom("ATOM", 1, " N", "ASN", 'A', 5, 0, 0, 0) + atom("ATOM", 2, " CA", "ASN", 'A', 5, 1.46, 0, 0) +
         atom("ATOM", 3, " ND2", "ASN", 'A', 5, 3.0, 1.0, 0) + atom("HETATM", 4, " C1", "NAG", 'A', 5, 4.4, 1.2, 0) +
         atom("HETATM", 5, " O5", "NAG", 'A', 5, 5.0, 2.4, 0);
}

TEST_F(PdbBondSiteTest, HetGroupsJoinTheirResidueThroughTheTable) {
  std::string het14 = "HET    NAG  A   5      14\n";
  std::string het3 = "HET    NAG  A   5       3\n";
  // This string hides the function named() for the rest of the test.
  std::string named = het14 + "HETNAM     NAG N-ACETYL-D-GLUCOSAMINE LINKED TO ASN\n";
  struct {
    std::string het;
    int mode;              // 1: the exact option
    // The merged residue has an n added to its name, asnn; without a HET line the group stays a
    // residue of its own.
    const char* first;     // name of the first residue
    int residues;          // residues of the object
  } cases[] = {
      {"", 0, "asn", 2},
      {het14, 0, "asnn", 1},
      {het14, 1, "asn", 2},   // not bound: exact keeps it apart
      {het3, 1, "asnn", 1},   // fewer than 4 atoms count as bound
      {named, 1, "asnn", 1},  // its text says linked
  };
  for (const auto& c : cases) {
    ASSERT_EQ(readText(glycosylated(c.het), c.mode), 1) << c.het << errors;
    S_RE* first = sh->cuob->firstMol->firstRes;
    EXPECT_STREQ(first->name, c.first) << c.het << c.mode;
    // Counts over all molecules, since a group that did not join may be in a molecule of its own.
    int n = 0;
    for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) n++;
    EXPECT_EQ(n, c.residues) << c.het << c.mode;
  }
  ASSERT_EQ(readText(glycosylated(het14)), 1);
  // The 14 comes from the HET line; the coordinates hold two atoms of the group. The merge without
  // the exact option is thus made with a warning.
  EXPECT_NE(errors.find(" Warning> [372] merging HET-group \"nag\"(14 atoms) to \"asn a   5 \""), std::string::npos)
      << errors;
}

// An alanine and an unknown residue with a backbone.
std::string modified(const std::string& modres) {
  // The unknown residue comes as HETATM but has N, CA and C, the backbone that an amino acid needs
  // to stay in the chain.
  return modres + atom("ATOM", 1, " N", "ALA", 'A', 4, 0, 0, 0) + atom("ATOM", 2, " CA", "ALA", 'A', 4, 1.46, 0, 0) +
         atom("ATOM", 3, " C", "ALA", 'A', 4, 2.0, 1.4, 0) + atom("HETATM", 4, " N", "XYZ", 'A', 5, 3.0, 1.5, 0) +
         atom("HETATM", 5, " CA", "XYZ", 'A', 5, 4.0, 2.5, 0) + atom("HETATM", 6, " C", "XYZ", 'A', 5, 5.3, 2.2, 0);
}

TEST_F(PdbBondSiteTest, ModresMakesAnAminoAcidAndItsSite) {
  ASSERT_EQ(readText(modified("")), 1) << errors;
  S_RE* xyz = residue(sh->cuob, 'a', 5);
  ASSERT_NE(xyz, nullptr);
  EXPECT_EQ(xyz->rety->classIndex, 1);  // a HET group
  EXPECT_EQ(sh->cuob->firstMol->sites, nullptr);
  ASSERT_EQ(readText(modified("MODRES 1ABC XYZ A    5  ALA  MODIFIED ALANINE\n")), 1) << errors;
  EXPECT_EQ(moleculeNames(sh->cuob), "a ");
  xyz = residue(sh->cuob, 'a', 5);
  ASSERT_NE(xyz, nullptr);
  EXPECT_EQ(xyz->rety->classIndex, 0);  // an amino acid
  S_SWFT* f = sh->cuob->firstMol->sites;
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->key, "MOD_RES");
  // Features count positions in the molecule, not residue numbers: alanine 4 is position 1 and
  // residue 5 is position 2.
  EXPECT_EQ(f->from, 2);
  EXPECT_EQ(f->to, 2);
  // The standard residue, an arrow, the name in the file and then the comment of the record.
  EXPECT_STREQ(f->de, "ala->xyz modified alanine");
  EXPECT_EQ(f->next, nullptr);
  // A line too short to name a residue is reported and skipped; the read still succeeds.
  EXPECT_EQ(readText("MODRES 1ABC XYZ\n" + modified("")), 1);
  EXPECT_NE(errors.find("[3106] bad MODRES record in line 1 of file STRING"), std::string::npos) << errors;
}

TEST_F(PdbBondSiteTest, SitesBecomeSequenceFeatures) {
  struct {
    std::string sites;
    // A run of residues is kept as first and last with 0 points: 1 to 6 over two lines gives 1, 6,
    // 0, 0. Residues that are apart are kept as single points: 1, 3 and 5 give 1, 3, 3 points and
    // 5 as the third.
    std::vector<std::vector<int>> features;  // first, last, nPos (bit 3 continued), third
    // A faulty first line gives no feature. When the next line has another name although the site
    // before it is incomplete, the four residues already read are kept and the new line starts its
    // own site.
    const char* message;
  } cases[] = {
      {site(1, "AC1", 6, {1, 2, 3, 4}) + site(2, "AC1", 6, {5, 6}), {{1, 6, 0, 0}}, nullptr},
      {site(1, "AC1", 3, {1, 3, 5}), {{1, 3, 3, 5}}, nullptr},
      {site(1, "AC1", 4, {1, 2, 3, 5}).substr(0, 50) + "\n", {}, "[3105] SITE record too short in line 1"},
      {site(1, "AC1", 2, {1, 2}) + site(1, "AC2", 1, {6}), {{1, 2, 0, 0}, {6, 6, 0, 0}}, nullptr},
      {site(1, "AC1", 6, {1, 2, 3, 4}) + site(2, "AC2", 5, {6}), {{1, 4, 0, 0}, {6, 6, 0, 0}},
       "[3104] bad continuation SITE record in line 2"},
      {site(1, "AC1", 0, {1}), {}, "bad SITE record in line 1 of file STRING"},
      {site(0, "AC1", 2, {1, 2}), {}, "bad SITE record in line 1 of file STRING"},
      {site(3, "AC1", 6, {1}), {}, "bad SITE record in line 1 of file STRING"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(readText(c.sites + glycines(6)), 1) << c.sites << errors;
    std::vector<std::vector<int>> got;
    // The number of points and the flag for a continued feature are packed into one number, with 8
    // for the flag; the expected values here are all without it.
    for (S_SWFT* f = sh->cuob->firstMol->sites; f; f = f->next) got.push_back({f->from, f->to, sitePoints(f) | (f->flags & SITE_CONTINUED ? 8 : 0), f->pos3});
    EXPECT_EQ(got, c.features) << c.sites;
    if (c.message) {
      EXPECT_NE(errors.find(c.message), std::string::npos) << c.sites << errors;
    }
  }
}

TEST_F(PdbBondSiteTest, HelixAndSheetCodes) {
  struct {
    std::string records;
    // One letter for each of the six glycines: H for helix class 1, G for class 5, E for a strand,
    // a question mark for a class the reader does not take, and an underscore where nothing is
    // given. A record for a chain that is absent changes nothing.
    const char* codes;
    const char* message;
    // The identifier keeps its width of three characters and is in lower case. A residue whose
    // class is unknown still gets it, but a record without a start or end number leaves no trace.
    std::vector<std::string> ids;  // the record identifiers of the residues
  } cases[] = {
      {helix('A', 2, 4, 1), "_HHH__", nullptr, {"", "  1", "  1", "  1", "", ""}},
      {helix('A', 2, 3, 5) + sheet('A', 5, 6), "_GG_EE", nullptr, {"", "  1", "  1", "", "  a", "  a"}},
      {helix('A', 2, 4, 2), "_???__", "[3865] bad HELIX type \" 2\"", {"", "  1", "  1", "  1", "", ""}},
      {helix('B', 2, 4, 1), "______", nullptr, {"", "", "", "", "", ""}},
      {helix('A', 2, 4, 1).replace(21, 4, "    "), "______", "[3114] bad HELIX start, line 1", {"", "", "", "", "", ""}},
      {sheet('A', 2, 4).replace(33, 4, "    "), "______", "[3113] bad HELIX/SHEET end, line 1", {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(readText(c.records + glycines(6)), 1) << c.records << errors;
    std::string codes;
    std::vector<std::string> ids;
    for (S_RE* re = sh->cuob->firstMol->firstRes; re; re = re->next) {
      codes += re->ss;
      ids.push_back(re->ssid);
    }
    EXPECT_EQ(codes, c.codes) << c.records;
    EXPECT_EQ(ids, c.ids) << c.records;
    if (c.message) {
      EXPECT_NE(errors.find(c.message), std::string::npos) << c.records << errors;
    }
  }
}

TEST_F(PdbBondSiteTest, SecondaryStructureListedWithDebug) {
  setLogical("l_bug", 1);
  ASSERT_EQ(readText(helix('A', 2, 4, 1) + glycines(6)), 1) << errors;
  // The listing uses the same letters as the residues, one line for the molecule.
  EXPECT_NE(output.find(" Info> sstructure of the molecule "), std::string::npos) << output;
  EXPECT_NE(output.find("_HHH__\n"), std::string::npos) << output;
  ASSERT_EQ(readText(glycines(6)), 1) << errors;
  EXPECT_NE(output.find(" Info> No sstructure info in \""), std::string::npos) << output;
}

// A tetramethylammonium the residue library does not know: after reading,
// with l_readMolArom on, its nitrogen carries +1.
TEST_F(PdbBondSiteTest, ReaderMadeMoleculesGetTheirCharges) {
  // The four carbons sit on alternate corners of a cube around the nitrogen, which makes a
  // tetrahedron. Each is d * sqrt(3) = 1.49 away, the length of a C-N bond.
  double d = 1.49 / std::sqrt(3.0);
  std::string t = atom("HETATM", 1, " N1", "QNM", 'A', 1, 0, 0, 0) +
                  atom("HETATM", 2, " C1", "QNM", 'A', 1, d, d, d) +
                  atom("HETATM", 3, " C2", "QNM", 'A', 1, -d, -d, d) +
                  atom("HETATM", 4, " C3", "QNM", 'A', 1, -d, d, -d) +
                  atom("HETATM", 5, " C4", "QNM", 'A', 1, d, -d, -d);
  for (int arom : {1, 0}) {
    setLogical("l_readMolArom", arom);
    ASSERT_EQ(readText(t), 1) << errors;
    S_AT* n = named(residue(sh->cuob, 'a', 1), "n1");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(bondCount(n), 4) << arom;
    // Charges are kept in twelfths, so +1 is 12. The four bonds are there with the variable on or
    // off; only the charge depends on it.
    EXPECT_EQ(n->fcharge12, arom ? 12 : 0) << arom;
  }
}

// Waters of one chain are numbered on: wb, wb2, wb3, ... wb12.
TEST_F(PdbBondSiteTest, RepeatedMoleculeNamesAreNumberedOn) {
  std::string t;
  // The waters are 4.0 apart, too far to be bonded, and each becomes a molecule of its own with
  // the same first name, wb.
  for (int k = 1; k <= 12; k++) t += atom("HETATM", k, " O", "HOH", 'B', k, 4.0 * k, 0, 0);
  ASSERT_EQ(readText(t), 1) << errors;
  // The first keeps the plain name and the second starts at 2. Twelve of them take the numbers
  // past 9, so two digits are covered too.
  EXPECT_EQ(moleculeNames(sh->cuob), "wb wb2 wb3 wb4 wb5 wb6 wb7 wb8 wb9 wb10 wb11 wb12 ");
  EXPECT_EQ(errors.find("[455] identical molecule names"), std::string::npos) << errors;
}

// A HET group that opens a molecule and joins the chain before it takes
// its reader-made type along: the type belongs to the molecule holding
// the residue, whatever order the molecules are deleted in.
TEST_F(PdbBondSiteTest, MergedHetGroupsTakeTheirTypeAlong) {
  std::string t = atom("ATOM", 1, " N", "ALA", 'A', 1, 0, 0, 0) + atom("ATOM", 2, " CA", "ALA", 'A', 1, 1.46, 0, 0) +
                  atom("ATOM", 3, " C", "ALA", 'A', 1, 2.0, 1.4, 0) + atom("ATOM", 4, " N", "ALA", 'A', 2, 3.3, 1.5, 0) +
                  atom("ATOM", 5, " CA", "ALA", 'A', 2, 4.0, 2.7, 0) + atom("ATOM", 6, " C", "ALA", 'A', 2, 5.4, 2.7, 0) +
                  atom("HETATM", 7, " C1", "XYZ", 'A', 3, 6.8, 2.9, 0) +
                  atom("HETATM", 8, " C2", "XYZ", 'A', 3, 7.6, 4.1, 0) +
                  atom("ATOM", 9, " N", "GLY", 'A', 4, 30, 30, 30) + atom("ATOM", 10, " CA", "GLY", 'A', 4, 31.4, 30, 30);
  // The carbon C1 is about 1.41 from the carbon of alanine 2, which ties the group to the chain.
  // Glycine 4 is put far away so that it is not bonded to the group.
  ASSERT_EQ(readText(t), 1) << errors;
  S_RE* xyz = residue(sh->cuob, 'a', 3);
  ASSERT_NE(xyz, nullptr);
  EXPECT_EQ(xyz->ml->firstRes->number, 1);  // it joined the alanines
  // The owner that holds the residue adds 1 and each other owner 100. Only the sum 1 is right: 0
  // means that nobody owns the type, 100 the wrong molecule and 101 both of them.
  int owners = 0;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    for (S_RETY* own = ml->ownTypes; own; own = own->next)
      if (own == xyz->rety) owners += ml == xyz->ml ? 1 : 100;
  EXPECT_EQ(owners, 1);
}

}  // namespace pdbrecords_test
