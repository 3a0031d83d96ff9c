// Tests of the CSD FDAT reader through read csd: entries written in the
// fixed columns of the format, their cells with precision digits, atoms in
// fractional coordinates, connectivity of 2 and 3 columns, the choice of
// entries, the journal of compound names, and the bad entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/read/structfixture.h"

namespace rdcsd_test {

using structfixture::atomNamed;
using structfixture::atomNames;
using structfixture::bondsOf;
using structfixture::moleculeNames;
using structfixture::objectCount;
using structfixture::objectNamed;

// Only the pointer to the name is kept, so the string it points to must live until entry() has
// written the atom.
struct Atom {
  const char* name;
  double x, y, z;  // fractional
};

// Describes one entry for entry() to write out. The defaults give a valid entry without atoms, so
// a test sets just what it is about.
struct Entry {
  std::string code = "ABCDEF";
  std::vector<Atom> atoms;
  // The first numbers, one per atom, name the atom it is bonded to, 0 for none; what follows is
  // read in pairs. With three atoms, {0, 1, 2, 1, 3} means 2-1, 3-2 and the extra bond 1-3.
  std::vector<int> conn;
  // These two only set how many filler lines entry() writes and what the header says about them.
  int textChars = 0, symmetry = 0;
  // '0' for cell says that there are no cell data; '1' for error marks the entry as having an
  // unresolved error.
  char cell = '1', error = '0';
  // Cell values as written with their precision digits.
  const char* cellText = "100000100000100000  9000  9000  9000444222";
  int group = 1;
  const char* symbol = "p1";
  int z = 1;
  int ncon = -1;  // -1: conn.size()
};

// Columns from..: text at 1-based column from of a line.
void put(std::string& l, int from, const std::string& text) {
  // Short lines grow with blanks first, so a field can be put past the end. The replacement has
  // the length of what it covers, so the columns behind it do not move. from starts at 1.
  if (l.size() < from - 1 + text.size()) l.resize(from - 1 + text.size(), ' ');
  l.replace(from - 1, text.size(), text);
}

std::string num(int v, int width) {
  char b[16];
  // Right-justified in width characters. A number with more digits is not cut and would run into
  // the next field, so values have to fit their columns.
  std::snprintf(b, sizeof b, "%*d", width, v);
  return b;
}

// Writes the entry in the order the reader expects: two header lines, text lines, symmetry lines,
// atoms, connectivity. The counts in the first header line tell the reader how many lines of each
// part follow, so the header and the loops below must agree.
std::string entry(const Entry& e) {
  std::string l1(80, ' ');
  put(l1, 1, "#" + e.code);
  put(l1, 27, num(1, 3));
  put(l1, 30, num(e.textChars, 3) + num(0, 3) + num(0, 3));
  put(l1, 39, num(e.symmetry, 3) + num(0, 3));
  int nat = static_cast<int>(e.atoms.size());
  // The atom count is spread over two neighbouring fields, 3 atoms as 2 and 1, so the reader gets
  // the right number only by adding them.
  put(l1, 45, num(nat - nat / 2, 3) + num(nat / 2, 3));
  put(l1, 54, num(e.ncon < 0 ? static_cast<int>(e.conn.size()) : e.ncon, 3));
  // Indexes count from 0: these are columns 57 and 61.
  l1[56] = e.cell;
  l1[60] = e.error;
  std::string l2(76, ' ');
  put(l2, 1, e.cellText);
  put(l2, 61, num(e.group, 3));
  char sym[16];
  // Padded to 8 characters so that the symbol fills columns 64 to 71, right up to the z field.
  std::snprintf(sym, sizeof sym, "%-8s", e.symbol);
  put(l2, 64, sym);
  put(l2, 72, num(e.z, 3));
  std::string s = l1 + "\n" + l2 + "\n";
  // 170 characters give 170 / 80 + 1 = 3 lines, and 0 characters still give one.
  for (int k = 0; k < e.textChars / 80 + 1; k++) s += "text line\n";
  // Rounded up to five per line, plus one line: 6 gives 3 lines, 0 gives 1.
  for (int k = 0; k < (e.symmetry + 4) / 5 + 1; k++) s += "symmetry\n";
  std::string line;
  for (size_t k = 0; k < e.atoms.size(); k++) {
    char f[40];
    // A field is 26 characters: the name in 4, a blank, and three coordinates of 7 in units of
    // 0.00001, so 0.15 is written as 15000. Rounding keeps a product just below the whole number
    // from losing a unit.
    std::snprintf(f, sizeof f, "%-4s %7ld%7ld%7ld", e.atoms[k].name, std::lround(e.atoms[k].x * 100000),
                  std::lround(e.atoms[k].y * 100000), std::lround(e.atoms[k].z * 100000));
    line += (line.empty() ? "" : " ") + std::string(f);
    // Three fields and the two blanks between them fill 80 columns exactly; the last atom closes a
    // shorter line.
    if (k % 3 == 2 || k + 1 == e.atoms.size()) {
      s += line + "\n";
      line.clear();
    }
  }
  // Numbers up to 99 fit in 2 columns; from 100 atoms on each number takes 3. The reader has to
  // derive the same width from the atom count, as the width is not written anywhere.
  int width = nat <= 99 ? 2 : 3;
  for (size_t k = 0; k < e.conn.size(); k++) {
    line += num(e.conn[k], width);
    // The line ends when another number would pass column 80: after 40 numbers of width 2, or
    // after 26 of width 3. Without connectivity no line is written at all.
    if (line.size() + width > 80 || k + 1 == e.conn.size()) {
      s += line + "\n";
      line.clear();
    }
  }
  return s;
}

// Three atoms that form one molecule, used wherever the coordinates themselves do not matter much.
const std::vector<Atom> kThree = {{"C1", 0, 0, 0}, {"C2", 0.15, 0, 0}, {"O1", 0.15, 0.1, 0}};

// Value of i_out, or -1 when it is missing or no integer, which cannot be mistaken for a count of
// objects.
int iOut() {
  int type = 0;
  S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  return v && type == WD_INTEGER ? static_cast<int>(v->value) : -1;
}

class CsdTest : public structfixture::StructTest {
protected:
  // The default name x.dat matters to the journal tests, as the reader looks for x.jnl beside it.
  int read(const std::string& text, const std::string& words = "", const std::string& name = "x.dat",
           int mode = 0) {
    return StructTest::read("csd", name, text, words, mode);
  }
};

TEST_F(CsdTest, EntryBecomesObjectWithItsCell) {
  Entry e;
  e.atoms = kThree;
  e.conn = {0, 1, 2, 1, 3};
  // Both counts are above one line's worth, 3 text lines and 3 symmetry lines, so the atoms are
  // found only if the reader skips the right number.
  e.textChars = 170;
  e.symmetry = 6;
  e.cellText = "123456100000100000  9000  9000  9000444222";
  ASSERT_EQ(read(entry(e)), 1) << reported;
  EXPECT_NE(printed.find(" Info> object  a_abcdef.   (abcdef      ; 1 molecule with 3 atoms,spg#  1) loaded from  "),
            std::string::npos)
      << printed << reported;
  EXPECT_EQ(iOut(), 1);
  S_OB* ob = objectNamed("abcdef");
  ASSERT_NE(ob, nullptr);
  EXPECT_STREQ(ob->origName, "abcdef");
  EXPECT_EQ(moleculeNames(ob), "m:3 ");
  EXPECT_EQ(atomNames(ob), "c1 c2 o1 ");
  // 123456 with precision digit 4 is 12.3456; 9000 with 2 is 90 degrees.
  ASSERT_NE(ob->symmetry, nullptr);
  EXPECT_TRUE(ob->symmetry->valid);
  EXPECT_FLOAT_EQ(ob->symmetry->cell[0], 12.3456f);
  EXPECT_FLOAT_EQ(ob->symmetry->cell[1], 10.0f);
  // Angles are kept in radians, so the 90 degrees of the file become pi / 2.
  EXPECT_NEAR(ob->symmetry->cell[3], M_PI / 2, 1e-6);
  EXPECT_STREQ(ob->symmetry->group, "P1");
  EXPECT_EQ(ob->symmetry->z, 1);
  S_AT* c2 = atomNamed(ob, "c2");
  S_AT* o1 = atomNamed(ob, "o1");
  ASSERT_TRUE(c2 && o1);
  // The codes must be set and differ between carbon and oxygen, which shows that the element was
  // taken from the atom name.
  ASSERT_TRUE(c2->code && o1->code);
  EXPECT_NE(c2->code, o1->code);
  // With right angles the conversion is a plain product: fraction 0.15 times the length 12.3456.
  EXPECT_NEAR(c2->x, 0.15 * 12.3456, 1e-9);
  EXPECT_NEAR(o1->y, 1.0, 1e-9);
  EXPECT_NEAR(o1->z, 0.0, 1e-9);
  // "00 01 02 01 03": 2-1 and 3-2 from the atoms' fields, 1-3 from the
  // pair; each partner goes to the front of the other's list, no codes.
  EXPECT_EQ(bondsOf(atomNamed(ob, "c1")), "o1/0 c2/0 ");
  EXPECT_EQ(bondsOf(c2), "o1/0 c1/0 ");
  EXPECT_EQ(bondsOf(o1), "c1/0 c2/0 ");
}

TEST_F(CsdTest, ConnectivityWidthFollowsTheAtomCount) {
  // 99 and 100 are the two sides of the change from 2 to 3 columns; 30 and 120 lie well inside
  // each. At 99 atoms the numbers also run over several lines.
  for (int n : {30, 99, 100, 120}) {
    Entry e;
    e.code = "CHAIN" + std::to_string(n);
    std::vector<std::string> names;
    // All names are made before the first pointer is taken below: a growing vector moves its
    // strings, and c_str() of a moved short string would dangle.
    for (int k = 0; k < n; k++) names.push_back("C" + std::to_string(k + 1));
    for (int k = 0; k < n; k++) {
      e.atoms.push_back({names[k].c_str(), 0.01 * k, 0, 0});
      e.conn.push_back(k);  // atom k + 1 bonds atom k
    }
    // A ring closure as a pair.
    e.conn.push_back(1);
    e.conn.push_back(n);
    ASSERT_EQ(read(entry(e)), 1) << n << reported;
    S_OB* ob = sh->cuob;
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(moleculeNames(ob), "m:" + std::to_string(n) + " ") << n;
    int ends = 0;
    for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next)
      for (S_AT** b = a->nb; *b; b++) ends++;
    EXPECT_EQ(ends, 2 * n) << n;
    // The ring closure is read last and goes to the front of the list, so atom n comes before c2.
    EXPECT_EQ(bondsOf(atomNamed(ob, "c1")), "c" + std::to_string(n) + "/0 c2/0 ") << n;
  }
}

TEST_F(CsdTest, SplitUnlessSimple) {
  Entry e;
  e.atoms = {{"C1", 0, 0, 0}, {"C2", 0.15, 0, 0}, {"NA1", 0.5, 0.5, 0.5}};
  // C2 is bonded to C1 and NA1 to nothing, so the entry falls into pieces of 2 and 1 atoms.
  e.conn = {0, 1, 0};
  ASSERT_EQ(read(entry(e)), 1) << reported;
  EXPECT_EQ(moleculeNames(sh->cuob), "a1:2 a2:1 ");
  // With simple the bonds do not divide the entry: the three atoms stay in one molecule m.
  ASSERT_EQ(read(entry(e), "simple name=\"whole\""), 1) << reported;
  EXPECT_EQ(moleculeNames(objectNamed("whole")), "m:3 ");
  // Names with a letter second take an upper-case first letter.
  EXPECT_EQ(atomNames(objectNamed("whole")), "c1 c2 Na1 ");
}

TEST_F(CsdTest, ChoosingEntries) {
  std::string file;
  for (int k = 1; k <= 5; k++) {
    Entry e;
    e.code = "E" + std::to_string(k);
    e.atoms = {{"C1", 0, 0, 0}};
    file += entry(e);
  }
  // Braces give a range, and a reversed one such as {4 2} takes just its first entry. Plain words
  // are a count and a first entry: 2 4 takes two from e4, and 9 4 stops at the end of the file.
  // number=2 3 takes three entries from e2, while a number past the end loads nothing.
  struct {
    const char* words;
    const char* names;
  } cases[] = {
      {"", "e1 e2 e3 e4 e5 "},          {"number={3 5}", "e3 e4 e5 "}, {"number={4}", "e4 "},
      {"number={4 2}", "e4 "},          {"number=2", "e2 "},           {"number=2 3", "e2 e3 e4 "},
      {"2", "e1 e2 "},                  {"2 4", "e4 e5 "},              {"9 4", "e4 e5 "},
      {"number=9", ""},
  };
  for (const auto& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, 0);
    // Objects of the case before are deleted first, so the list holds only what this read made.
    read(file, c.words);
    std::string names;
    for (S_OB* o = sh->firstObject; o; o = o->next) names += std::string(o->name) + " ";
    EXPECT_EQ(names, c.names) << c.words << reported;
    int made = objectCount();
    EXPECT_EQ(iOut(), made) << c.words;
    // The summary with the count is given for several objects and for none, but left out for a
    // single one.
    if (made != 1) {
      EXPECT_NE(reported.find(" Info> " + std::to_string(made) + " objects loaded from  "), std::string::npos)
          << c.words << reported;
    } else {
      EXPECT_EQ(reported.find("objects loaded"), std::string::npos) << c.words << reported;
    }
  }
}

TEST_F(CsdTest, JournalNamesTheEntries) {
  std::string file;
  for (const char* code : {"AAB", "AAC", "AAD", "AAE"}) {
    Entry e;
    e.code = code;
    e.atoms = {{"C1", 0, 0, 0}};
    file += entry(e);
  }
  // AAC is missing; AACX is not AAC; a long remark is cut to 47 characters.
  std::string remark(60, 'r');
  testshell::writeFile(home + "/x.jnl",
                       "journal of the file\nAAB\n---------\nAAB  1990\nFirst Compound\n---------\nAACX 1991\n"
                       "Not this one\n---------\nAAD\t1992\nFourth " +
                           remark + "\n---------\nAAE 1993\nLast\n");
  read(file);
  EXPECT_NE(printed.find(" Info> remark names will be looked up in the journal file  "), std::string::npos)
      << printed;
  EXPECT_STREQ(objectNamed("aab")->origName, "First Compound");
  EXPECT_STREQ(objectNamed("aab")->extText, "First Compound");
  EXPECT_STREQ(objectNamed("aac")->origName, "aac");
  // Only origName is cut, here to "Fourth " and 40 of the 60 letters; extText keeps the whole
  // remark.
  EXPECT_EQ(std::string(objectNamed("aad")->origName), ("Fourth " + remark).substr(0, 47));
  EXPECT_EQ(std::string(objectNamed("aad")->extText), "Fourth " + remark);
  EXPECT_STREQ(objectNamed("aae")->origName, "Last");
  EXPECT_NE(reported.find(" Warning> [402] the journal and DAT-files ("), std::string::npos) << reported;
  // Three of the four entries were found, AAC being the missing one.
  EXPECT_NE(reported.find("seem not to be matching (75.0% names found)"), std::string::npos) << reported;
  // The message shortens the name further, to 10 characters and two dots.
  EXPECT_NE(printed.find("(First Comp..; 1 molecule with 1 atoms,spg#  1)"), std::string::npos) << printed;
  // A journal code past the entry's stays for the next entry.
  testshell::writeFile(home + "/x.jnl", "---------\nAAD 1\nFourth\n---------\nAAE\nLast\n");
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  read(file);
  EXPECT_STREQ(objectNamed("aab")->origName, "aab");
  EXPECT_STREQ(objectNamed("aac")->origName, "aac");
  EXPECT_STREQ(objectNamed("aad")->origName, "Fourth");
  EXPECT_STREQ(objectNamed("aae")->origName, "Last");
  // Only AAD and AAE are in this journal, 2 of 4.
  EXPECT_NE(reported.find("(50.0% names found)"), std::string::npos) << reported;
}

// Page input reads the journal only where it may read: a refused journal
// is passed over as if it were missing.
TEST_F(CsdTest, PageInputReadsOnlyAllowedJournals) {
  Entry e;
  e.atoms = kThree;
  std::string text = entry(e);
  testshell::writeFile(home + "/x.jnl", "---------\nABCDEF 1\nA Remark\n");
  testshell::writeFile(home + "/x.dat", text);
  ASSERT_EQ(pageMakePrivateDir(), 1);
  // Only the data file is entered as received, so the journal is there on disk but may not be
  // read.
  pageAddReceivedFile((home + "/x.dat").c_str());
  // This mode marks the command as page input; the default mode 0 reads the journal without
  // asking.
  read(text, "", "x.dat", CMFI_AUTO_STARTUP);
  ASSERT_NE(objectNamed("abcdef"), nullptr) << reported;
  EXPECT_STREQ(objectNamed("abcdef")->origName, "abcdef");
  EXPECT_EQ(printed.find("journal"), std::string::npos) << printed;
  // The refusal of the journal must stay silent: the user asked for the data file, not for the
  // journal.
  EXPECT_EQ(reported.find("[3251]"), std::string::npos) << reported;
  // Once the journal counts as received too, the same command finds the name.
  pageAddReceivedFile((home + "/x.jnl").c_str());
  read(text, "", "x.dat", CMFI_AUTO_STARTUP);
  EXPECT_STREQ(objectNamed("abcdef")->origName, "A Remark");
  // A data file the page did not receive is refused.
  read(text, "", "y.dat", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  pageRemovePrivateDir();
}

TEST_F(CsdTest, WarningsAndSkippedEntries) {
  Entry none;
  none.code = "NONE";
  Entry bad;
  bad.code = "BAD";
  bad.error = '1';
  bad.atoms = kThree;
  // The stray line between the entries has to be passed over to reach the next one. The entry
  // without atoms makes no object and is not counted in i_out.
  ASSERT_EQ(read(entry(none) + "more text\n" + entry(bad)), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [401] no coords for  none ... Skipping..."), std::string::npos) << reported;
  // The error mark of the file costs a warning only; the object is made all the same.
  EXPECT_NE(reported.find(" Warning> [399] CSD-reported unresolved ERROR in  \"bad\""), std::string::npos)
      << reported;
  EXPECT_EQ(objectNamed("none"), nullptr);
  EXPECT_NE(objectNamed("bad"), nullptr);
  EXPECT_EQ(iOut(), 1);
  // Without cell data no symmetry record is kept.
  Entry nocell;
  nocell.code = "NOCELL";
  nocell.cell = '0';
  nocell.atoms = kThree;
  ASSERT_EQ(read(entry(nocell)), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [400] no cell info for  nocell"), std::string::npos) << reported;
  ASSERT_NE(objectNamed("nocell"), nullptr);
  EXPECT_EQ(objectNamed("nocell")->symmetry, nullptr);
}

TEST_F(CsdTest, BadEntries) {
  Entry good;
  good.atoms = kThree;
  good.conn = {0, 1, 2};
  std::string text = entry(good);
  // The cases are cut out of one good text by these positions. Its lines are: 1 and 2 header, 3
  // text, 4 symmetry, 5 atoms, 6 connectivity, which gives the numbers in the messages.
  size_t line2 = text.find('\n') + 1;
  size_t atoms = text.find("C1");
  size_t conn = text.rfind(" 0 1 2");
  // Replacing 3 characters from index 47 hits the second atom count, and the blanks with zeros at
  // line2 + 18 set the three angles to 0. Cutting at atoms - 20 removes the text line and atoms -
  // 10 the symmetry line. Faults up to there leave no object; a bad coordinate or bond number
  // comes later and leaves one with its 3 atoms.
  struct {
    std::string text;
    const char* reported;
    bool kept;  // the object stays as far as it was built
  } cases[] = {
      {"short line\n" + text, "[3487] ", false},
      {text.substr(0, line2) + "short\n", "[3487] ", false},
      {text.substr(0, 47) + "abc" + text.substr(50), "[3486] in line 1 of file ", false},
      {text.substr(0, line2) + "  abc" + text.substr(line2 + 5), "[3486] in line 2 of file ", false},
      {text.substr(0, line2 + 18) + "     0     0     0" + text.substr(line2 + 36), "[3120] 3 crystallographic axes", false},
      {text.substr(0, atoms - 20), "[3488] too few lines in file ", false},
      {text.substr(0, atoms - 10), "[3489] too few lines in file ", false},
      {text.substr(0, atoms + 10) + "x" + text.substr(atoms + 11), "[3486] in line 5 of file ", true},
      {text.substr(0, conn) + " 0 1 9\n", "[3491] out-of-range atom number in bond descr.in line 6 of file ", true},
      {text.substr(0, conn) + " 0 1xx\n", "[3492] reading CONNECTIVITY field in line 6 of file ", true},
  };
  // Text lines of 0 characters are one line, symmetry lines one line.
  ASSERT_EQ(text.substr(atoms - 19, 19), "text line\nsymmetry\n");
  for (const auto& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, 0);
    read(c.text);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << "reported: " << reported;
    EXPECT_EQ(objectNamed("abcdef") != nullptr, c.kept) << c.text;
    if (c.kept) {
      EXPECT_EQ(moleculeNames(objectNamed("abcdef")), "m:3 ") << c.text;
    }
  }
  // An atom field past the declared atoms deletes the object.
  Entry two = good;
  two.atoms.pop_back();
  // Without connectivity the atom line is the last one, so a field appended before the final
  // newline lands right behind C2.
  two.conn.clear();
  std::string extra = entry(two);
  size_t end = extra.rfind('\n');
  extra = extra.substr(0, end) + " N1     00000  00000  00000\n";
  read(extra);
  EXPECT_NE(reported.find("[3490] too many atoms in line 5 of file "), std::string::npos) << reported;
  EXPECT_EQ(objectNamed("abcdef"), nullptr);
  // A blank field after the last atom ends the atoms.
  extra = entry(two);
  // The blanks stand for the separator and one whole empty field, 1 + 26 characters.
  extra = extra.substr(0, extra.rfind('\n')) + "                           \n";
  ASSERT_EQ(read(extra), 1) << reported;
  EXPECT_EQ(atomNames(objectNamed("abcdef")), "c1 c2 ");
}

}  // namespace rdcsd_test
