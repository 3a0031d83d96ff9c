// Tests of the PDB reader's header, sequence and crystal records through
// the read command: dates, entry codes and input= naming, compound text,
// methods, resolution, REMARK 76, database references, the SEQRES
// comparison warnings and i_out, CRYST1 with its warnings and errors, the
// rhombohedral settings, SCALE/ORIGX/MTRIX/TVECT, the biological units of
// REMARK 350, the space-group names and the cell matrix; and read pdb
// sequence with its chain selections and resolution names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/maps/spacegroups.h"
#include "engine/io/read/pdbheader.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objcopy.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace pdbheader_test {

// Radians in one degree, pi/180. It turns degrees into the radians in which the crystal record
// keeps its angles and which init_m3x3 takes: 120 * kDeg is 2.0944.
const double kDeg = 0.017453292519943;

// One ATOM line in PDB columns.
std::string atomLine(int serial, const char* name, const char* res, char chain, int num, double x) {
  char l[100];
  // The name is padded on the right only, so callers write the leading blank of " CA" themselves;
  // it puts the C in column 14, where PDB has one-letter elements. Column 27, the insertion code,
  // stays blank, and y and z are 0.
  std::snprintf(l, sizeof l, "ATOM  %5d %-4s %-3s %c%4d    %8.3f%8.3f%8.3f  1.00 10.00\n", serial, name, res, chain,
                num, x, 0.0, 0.0);
  return l;
}

// Residues of one chain, N and CA each, 3.8 apart.
std::string residues(const std::vector<const char*>& names, char chain = 'A') {
  std::string s;
  int serial = 1;
  for (size_t k = 0; k < names.size(); k++) {
    // Residue numbers start at 1 while k starts at 0. Residue 1 has its atoms at x 0 and 1.46,
    // residue 2 at 3.8 and 5.26; the serial runs on over both atoms of each residue.
    s += atomLine(serial++, " N", names[k], chain, static_cast<int>(k + 1), 3.8 * k);
    s += atomLine(serial++, " CA", names[k], chain, static_cast<int>(k + 1), 3.8 * k + 1.46);
  }
  return s;
}

std::string header(const char* date, const char* code) {
  char l[100];
  // The padding to 50 characters puts the date in columns 51 to 59 and the entry code in 63 to 66,
  // where the HEADER record has them.
  std::snprintf(l, sizeof l, "%-50s%-9s   %-4s\n", "HEADER    PROTEIN", date, code);
  return l;
}

std::string seqres(const char* chain, const char* names, int count, int serial = 1) {
  char l[100];
  // The count goes to columns 14 to 17 and the names start in column 20. The count is passed apart
  // from the names, so that a test can state a number that does not fit them, as chain B of 2abc
  // does.
  std::snprintf(l, sizeof l, "SEQRES %3d %s %4d  %s\n", serial, chain, count, names);
  return l;
}

// Fixture that goes through the read command itself. Each read writes a small entry to t.pdb in
// the test's home, runs the command and hands back the new object; messages are then looked up in
// printed and reported, which hold the texts of the last command.
class PdbRecordsTest : public testscript::ScriptTest {
protected:
  // Reads text as a PDB file; the object read, or null.
  S_OB* read(const std::string& text, const char* options = "") {
    testshell::writeFile(home + "/t.pdb", text);
    // The objects are counted before and after the command, because the current object alone does
    // not tell whether a read worked: after a failed read it could still be one from an earlier
    // case.
    int before = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) before++;
    run(("read pdb \"" + home + "/t.pdb\" " + options + "\n").c_str());
    int after = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) after++;
    // With the option "all" one read adds several objects; what comes back is then the current one
    // of them.
    return after > before ? sh->cuob : nullptr;
  }
  // Looks through the used part of the sequence table for the exact name, so "1abc_a" does not
  // find "1abc_a25". The pointer goes into the shell's own table and is null when no name fits.
  const S_VASE* sequence(const char* name) {
    for (int i = 0; i < sh->nSequences; i++)
      if (!std::strcmp(sh->vase[i].name, name)) return &sh->vase[i];
    return nullptr;
  }
  // The smallest coordinates the tests add to their records: two residues with two atoms each. It
  // is built anew for each test.
  std::string ala = residues({"ALA", "GLY"});
};

TEST_F(PdbRecordsTest, HeaderDatesAndEntryCodes) {
  struct {
    const char* date;
    // The date as the number yyyymmdd. Two-digit years up to 71 fall in the 2000s and those from
    // 72 on in the 1900s. An unknown month counts as 0, so 15-XYZ-71 gives 2071 * 10000 + 0 * 100
    // + 15 = 20710015; an unreadable year makes the whole date 0.
    int want;
  } cases[] = {{"01-JAN-99", 19990101}, {"15-MAR-05", 20050315}, {"15-XYZ-71", 20710015},
               {"31-DEC-72", 19721231}, {"01-JAN-9X", 0}};
  for (const auto& c : cases) {
    S_OB* ob = read(header(c.date, "1ABC") + ala);
    ASSERT_NE(ob, nullptr) << c.date << reported;
    EXPECT_EQ(get_obj_int(ob, "_date", 0), c.want) << c.date;
    EXPECT_STREQ(ob->origName, "1abc") << c.date;  // the title is the entry code
    // The comparison takes the first letter of t.pdb alone, whatever else the name holds.
    EXPECT_EQ(std::string(ob->name).compare(0, 1, "t"), 0) << c.date;  // a file keeps its own name
  }
  // Text given with input= takes the entry code as its name.
  std::string text = header("01-JAN-99", "1ABC") + ala;
  std::string quoted;
  // Each line end becomes a backslash and an n, so that the whole entry fits in one command line.
  // The entry has no quotation marks that would need the same care.
  for (char ch : text) quoted += ch == '\n' ? std::string("\\n") : std::string(1, ch);
  run(("read pdb input=\"" + quoted + "\"\n").c_str());
  ASSERT_NE(sh->cuob, nullptr);
  EXPECT_STREQ(sh->cuob->name, "1abc") << reported;
}

TEST_F(PdbRecordsTest, CompoundMethodResolutionAndRemarks) {
  struct {
    std::string records;
    // The method code kept in the object's type: 1 X-ray, 2 NMR, 4 electron microscopy, 5 fiber
    // and 7 neutron diffraction. Code 3 is a theoretical model and also what an entry gets that
    // names no method.
    int method;
    // 9.9 stands for no resolution. The NMR case gets it although its REMARK 2 gives 2.0, so the
    // method overrules the number.
    float resolution;
    // The compound text comes out in lower case, without the MOL_ID part and the MOLECULE key, but
    // with its semicolon. The characters =, * and $ are dropped: A=B*C$D becomes abcd.
    const char* remark;
  } cases[] = {
      {"COMPND    MOL_ID: 1;\nCOMPND   2 MOLECULE: LYSOZYME;\n", 3, 9.9f, "lysozyme;"},
      {"COMPND    A=B*C$D\n", 3, 9.9f, "abcd"},
      {"EXPDTA    SOLUTION NMR\nREMARK   2 RESOLUTION. 2.0 ANGSTROMS.\n", 2, 9.9f, ""},
      {"EXPDTA    X-RAY DIFFRACTION\nREMARK   2 RESOLUTION. 2.50 ANGSTROMS.\n", 1, 2.5f, ""},
      {"EXPDTA    ELECTRON MICROSCOPY\n", 4, 9.9f, ""},
      {"EXPDTA    NEUTRON DIFFRACTION\n", 7, 9.9f, ""},
      {"EXPDTA    FIBER DIFFRACTION\n", 5, 9.9f, ""},
      {"EXPDTA    THEORETICAL MODEL\n", 3, 9.9f, ""},
      // The first resolution stays; an unreadable one leaves 9.9.
      {"REMARK   2 RESOLUTION. 1.80 ANGSTROMS.\nREMARK   2 RESOLUTION. 3.00 ANGSTROMS.\n", 3, 1.8f, ""},
      {"REMARK   2 RESOLUTION. NOT APPLICABLE.\n", 3, 9.9f, ""},
      // A CRYST1 line without EXPDTA makes the entry X-ray.
      {"CRYST1   50.000   60.000   70.000  90.00  90.00  90.00 P 21 21 21    4\n", 1, 9.9f, ""},
      // REMARK 76 replaces the compound text.
      {"COMPND    MOLECULE: X;\nREMARK  76 FIRST LINE\nREMARK  76 SECOND\n", 3, 9.9f, "first line\nsecond"},
  };
  // Each case is a full read of its own, with the records placed before the coordinates as in a
  // real entry.
  for (const auto& c : cases) {
    S_OB* ob = read(c.records + ala);
    ASSERT_NE(ob, nullptr) << c.records << reported;
    EXPECT_EQ(ob->type, c.method) << c.records;
    EXPECT_FLOAT_EQ(ob->resolution, c.resolution) << c.records;
    EXPECT_STREQ(ob->remark, c.remark) << c.records;
  }
  // The format remark is shown, except for NMR models after a MODEL line.
  read("REMARK   4 1ABC COMPLIES WITH FORMAT V. 3.30, 13-JUL-11\n" + ala);
  // The line is printed without its "REMARK   4" columns and in lower case.
  EXPECT_NE(printed.find(" Info> 1abc complies with format v. 3.30, 13-jul-11\n"), std::string::npos) << printed;
  read("EXPDTA    SOLUTION NMR\nMODEL        1\nREMARK   4 1ABC COMPLIES WITH FORMAT V. 3.30\n" + ala);
  // This relies on printed holding the last command only, since the read before it printed the
  // same words.
  EXPECT_EQ(printed.find("complies with format"), std::string::npos) << printed;
  // The journal's PubMed number.
  S_OB* ob = read("JRNL        PMID   2199811\n" + ala);
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(get_obj_int(ob, "_pmid", 0), 2199811);
}

TEST_F(PdbRecordsTest, DatabaseReferencesStayWithAminoAcidChains) {
  // Chain B refers to the PDB entry itself instead of a sequence database. The zinc has chain
  // letter A but becomes a molecule of its own, azn.
  std::string text =
      "DBREF  1ABC A    1    76  UNP    P62988   UBIQ_HUMAN       1     76\n"
      "DBREF  1ABC B    1    76  PDB    1ABC     1ABC             1     76\n" +
      residues({"ALA", "GLY"}, 'A') + residues({"ALA"}, 'B') +
      "HETATM  100 ZN    ZN A 101      20.000  20.000  20.000  1.00 10.00\n";
  S_OB* ob = read(text);
  ASSERT_NE(ob, nullptr) << reported;
  // The message takes the reference first and the chain with its residue range after the colon,
  // the reverse of their order in the DBREF line. The reference keeps its capitals while the chain
  // is in lower case.
  EXPECT_NE(printed.find(" Info> link to UNP    P62988   UBIQ_HUMAN       1     76 : a    1    76 \n"),
            std::string::npos)
      << printed;
  std::string refs;
  // markP is added as a plain string, so it has to be readable also for a molecule without a
  // reference, where the expected text shows it empty.
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) refs += std::string(ml->name) + "=" + ml->markP + " ";
  // Only chain a gets the mark: the reference of b points to the PDB, and azn is no amino-acid
  // chain although it shares the letter a.
  EXPECT_EQ(refs, "a=UBIQ_HUMAN b= azn= ");
}

TEST_F(PdbRecordsTest, SeqresComparisonWarnsAndCounts) {
  struct {
    const char* seq;
    std::vector<const char*> coords;
    // Null means that no message mentions SEQRES at all, which the last branch of the loop checks.
    const char* warning;
    // The value expected in i_out: the residues that are surely missing. With ALA GLY GLY SER
    // against ALA SER the two glycines count. A residue of another kind in the same place,
    // gly/val, counts 0, and so does the doubtful case marked "missing(?)", although its text says
    // 3.
    long long missing;
  } cases[] = {
      {"ALA GLY SER", {"ALA", "SER"}, " Warning> [375]   1 missing SEQRES residue (gly ..) before ser [a   2 ]", 1},
      {"ALA GLY GLY SER", {"ALA", "SER"}, " Warning> [375]   2 missing SEQRES residues (gly ..) before ser [a   2 ]",
       2},
      {"ALA GLY SER", {"ALA", "VAL", "SER"}, " Warning> [376] inconsistent SEQRES residue gly/val [a   2 ]", 0},
      {"ALA GLY SER", {"ALA", "GLY", "SER"}, nullptr, 0},
      {"ALA GLY SER TRP", {"ALA", "SER", "LYS"},
       " Warning> [377]  3 missing(?) SEQRES residues (gly ..) before ser [a   2 ]", 0},
      {"MET ALA GLY SER", {"ALA", "GLY", "SER"}, " Warning> [375]   1 missing SEQRES residue (met ..) before ala",
       1},
  };
  for (const auto& c : cases) {
    int n = 0;
    // There is one blank between two names, so the names are one more than the blanks: "ALA GLY
    // SER" has 2 blanks and 3 residues. A wrong count here could bring messages that the cases do
    // not expect.
    for (const char* p = c.seq; *p; p++) n += *p == ' ';
    S_OB* ob = read(seqres("A", c.seq, n + 1) + residues(c.coords));
    ASSERT_NE(ob, nullptr) << c.seq << reported;
    if (c.warning) EXPECT_NE(reported.find(c.warning), std::string::npos) << c.seq << "\n" << reported;
    else EXPECT_EQ(reported.find("SEQRES"), std::string::npos) << c.seq << "\n" << reported;
    // This is also checked for the cases without a gap, so a count left by the case before would
    // show: the third case has to bring the 2 of the second back to 0.
    EXPECT_EQ(integer("i_out"), c.missing) << c.seq;
  }
  // A chain whose sequence is unknown warns once and compares nothing.
  read(seqres("A", "UNK UNK", 2) + ala);
  EXPECT_NE(reported.find("_a\"  is totally unknown\n"), std::string::npos) << reported;
  // Only the start of the name is compared, up to the t of t.pdb; the check before it covers the
  // end, "_a".
  EXPECT_NE(reported.find(" Warning> [380] Sequence of chain  \"t"), std::string::npos) << reported;
  // The coordinates ALA GLY do not fit UNK UNK, yet nothing is counted, because an unknown
  // sequence is not compared.
  EXPECT_EQ(integer("i_out"), 0);
  // Warnings off: the count still grows.
  setLogical("l_warn", 0);
  read(seqres("A", "ALA GLY SER", 3) + residues({"ALA", "SER"}));
  // An empty text also shows that reported does not keep the warnings of earlier reads.
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), 1);
}

TEST_F(PdbRecordsTest, CrystalCellGroupAndZ) {
  // Gamma is 120 here, which an orthorhombic group does not have. The reader stores the cell as
  // written and reports nothing; of these groups only the rhombohedral ones are shown to be
  // compared with their cell.
  S_OB* ob = read("CRYST1   50.000   60.000   70.000  90.00  90.00 120.00 P 21 21 21    4\n" + ala);
  ASSERT_NE(ob, nullptr);
  ASSERT_NE(ob->symmetry, nullptr);
  const S_SY* sy = ob->symmetry;
  EXPECT_TRUE(sy->valid);
  // The name is kept as it stands in the record, with its blanks; number is what code should
  // compare.
  EXPECT_STREQ(sy->group, "P 21 21 21");
  EXPECT_EQ(sy->number, 19);
  EXPECT_FLOAT_EQ(sy->cell[0], 50.0f);
  EXPECT_FLOAT_EQ(sy->cell[1], 60.0f);
  EXPECT_FLOAT_EQ(sy->cell[2], 70.0f);
  // The file gives degrees and the record keeps radians, so 90 becomes pi/2.
  EXPECT_NEAR(sy->cell[3], M_PI / 2, 1e-6);
  EXPECT_NEAR(sy->cell[5], 120 * kDeg, 1e-6);
  EXPECT_EQ(sy->z, 4);
  // The setting is a finer number than the group. Here both are 19; for R 3 on rhombohedral axes
  // the setting is 518 while the group is 146.
  EXPECT_EQ(sy->setting, 19);
  EXPECT_EQ(ob->type, 1);
  EXPECT_EQ(reported, "");
  // 54 characters: no group and no Z.
  std::string short54 = "CRYST1   50.000   60.000   70.000  90.00  90.00  90.00";
  // The record name takes 6 characters, the three edges 9 each and the three angles 7 each: 6 + 27
  // + 21 = 54. The group would start after that, so a line of another length would test something
  // else.
  ASSERT_EQ(short54.size(), 54u);
  ob = read(short54 + "\n" + ala);
  ASSERT_NE(ob, nullptr);
  // Without a group the reader falls back to P1, number 1, with Z 1, and still makes the object.
  // These gaps are warnings, unlike a missing cell number.
  EXPECT_STREQ(ob->symmetry->group, "P1");
  EXPECT_EQ(ob->symmetry->number, 1);
  EXPECT_NE(reported.find("[3942] missing space group in line 1"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[382] missing Z-value in CRYST1 in line 1"), std::string::npos) << reported;
  EXPECT_EQ(ob->symmetry->z, 1);
  // The echo of the cell with l_bug.
  setLogical("l_bug", 1);
  read("CRYST1   50.000   60.000   70.000  90.00  90.00  90.00 P 21 21 21    4\n" + ala);
  // The echo writes the record name in lower case but leaves the group as it is, and ends with the
  // setting after "i530=".
  EXPECT_NE(printed.find("cryst1   50.000   60.000   70.000  90.00  90.00  90.00 P 21 21 21    4 i530=19\n"),
            std::string::npos)
      << printed;
  setLogical("l_bug", 0);
  // NMR entries ignore the crystal records.
  ob = read("EXPDTA    SOLUTION NMR\nCRYST1    1.000    1.000    1.000  90.00  90.00  90.00 P 1           1\n" + ala);
  ASSERT_NE(ob, nullptr);
  // There is no record at all, not just an invalid one, so code that uses symmetry has to test the
  // pointer first. NMR entries commonly carry such a dummy cell of 1 by 1 by 1.
  EXPECT_EQ(ob->symmetry, nullptr);
}

TEST_F(PdbRecordsTest, BadCrystalRecordsEndTheRead) {
  struct {
    const char* line;
    // The cases name the first and the last number of the cell, then matrix lines with too few
    // numbers or a row digit that is not 1 to 3. ORIGX1 with three numbers is an error, while
    // SCALE is accepted with three and then has 0 as its fourth; SCALE2 fails here because it has
    // two.
    const char* error;
  } cases[] = {
      {"CRYST1   xx.000   60.000   70.000  90.00  90.00  90.00 P 1           1", "[3461] missing A in CRYST1 in line 1"},
      {"CRYST1   50.000   60.000   70.000  90.00  90.00  xx.00 P 1           1",
       "[3466] missing gamma in CRYST1 in line 1"},
      {"SCALE2      0.020000  0.000000", "[3472] wrong SCALE2 record in line 1"},
      {"SCALE4      0.020000  0.000000  0.000000        0.00000", "[3474] wrong SCALE record in line 1"},
      {"ORIGX1      1.000000  0.000000  0.000000", "[3467] wrong ORIGX1 record in line 1"},
      {"MTRIX4   1  1.000000  0.000000  0.000000        0.00000    1", "[3476] wrong MTRIX record in line 1"},
      {"TVECT    1   1.00000", "[3478] wrong TVEC record in line 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(std::string(c.line) + "\n" + ala), nullptr) << c.line;
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.line << "\n" << reported;
  }
  // A short CRYST1 line is reported and the read goes on.
  EXPECT_NE(read("CRYST1   50.000   60.000\n" + ala), nullptr);
  // What matters is the kind of fault: a line that stops before all the cell numbers is skipped
  // with a message, while a full line with an unreadable number ends the read.
  EXPECT_NE(reported.find("[3107] incomplete CRYST1 description in line 1"), std::string::npos) << reported;
}

// Numbers that no float or int holds are refused, not converted (the
// sanitizer pass of the tests sees every conversion).
TEST_F(PdbRecordsTest, HugeNumbersAreNotConverted) {
  std::string text =
      "REMARK   2 RESOLUTION. 1E300 ANGSTROMS.\n"
      "JRNL        PMID   1E300\n"
      "CRYST1   50.000   60.000   70.000  90.00  90.00  90.00 P 1          1E88\n"
      "MTRIX1 9E9  1.000000  0.000000  0.000000        1.00000    1\n"
      "TVECT  9E9   1.00000   2.00000   3.00000\n"
      "ATOM      1  N   ALA A   1        1E88   0.000   0.000  1.00 10.00\n";
  S_OB* ob = read(text);
  // A Z of 1E88, a matrix serial of 9E9 and an x coordinate of 1E88 do not end the read; the
  // object is made all the same.
  ASSERT_NE(ob, nullptr) << reported;
  // The refused number leaves the value that means no resolution, as if the remark were absent.
  EXPECT_FLOAT_EQ(ob->resolution, 9.9f);
  EXPECT_EQ(get_obj_int(ob, "_pmid", 0), 0);
  // 9E9 is more than an int can hold, about 2.1E9. The message shows 1000000 instead, so the
  // serial is bounded before it becomes an int and then fails the range check for the eight
  // vectors.
  EXPECT_NE(reported.find("TVECT serial number 1000000 out of range 0..7"), std::string::npos) << reported;
  // In the cell a number that is too large counts as missing and ends the read, with the same
  // message as letters in that place.
  EXPECT_EQ(read("CRYST1   1E300.0   60.000   70.000  90.00  90.00  90.00 P 1           1\n" + ala), nullptr);
  EXPECT_NE(reported.find("[3461] missing A in CRYST1"), std::string::npos) << reported;
}

TEST_F(PdbRecordsTest, RhombohedralSettings) {
  struct {
    const char* line;
    // The suffix tells the axes: H for hexagonal ones, gamma 120, and R for rhombohedral ones with
    // three equal edges and angles. It is chosen from the cell, not the name alone: "R 3" gives
    // R3:H with gamma 120 and R3:R with angles of 80. The older name H 3 becomes R3:H.
    const char* group;
    // The text of the echo; the loop also builds it from the stored setting, so that the printed
    // and the kept number are both checked.
    const char* setting;
  } cases[] = {
      {"CRYST1   50.000   50.000   70.000  90.00  90.00 120.00 R 3           9", "R3:H", "i530=146"},
      {"CRYST1   50.000   50.000   50.000  80.00  80.00  80.00 R 3           3", "R3:R", "i530=518"},
      {"CRYST1   50.000   50.000   50.000  80.00  80.00  80.00 R -3          3", "R-3:R", "i530=519"},
      {"CRYST1   50.000   50.000   70.000  90.00  90.00 120.00 H 3           9", "R3:H", "i530=146"},
  };
  // The setting is printed only in the debug echo of the cell, so l_bug has to be on for this
  // loop.
  setLogical("l_bug", 1);
  for (const auto& c : cases) {
    S_OB* ob = read(std::string(c.line) + "\n" + ala);
    ASSERT_NE(ob, nullptr) << c.line;
    EXPECT_STREQ(ob->symmetry->group, c.group) << c.line;
    EXPECT_NE(printed.find(c.setting), std::string::npos) << c.line << printed;
    EXPECT_EQ("i530=" + std::to_string(ob->symmetry->setting), c.setting) << c.line;
  }
  setLogical("l_bug", 0);
  // A cell that fits neither setting keeps its name and warns.
  S_OB* ob = read("CRYST1   50.000   60.000   70.000  90.00  90.00  90.00 R 3           3\n" + ala);
  ASSERT_NE(ob, nullptr);
  // Edges of 50, 60 and 70 are not equal and gamma is not 120, so neither suffix can be chosen and
  // the name keeps its blank.
  EXPECT_STREQ(ob->symmetry->group, "R 3");
  EXPECT_NE(reported.find("[3868] inconsistent space group name and cell parameters for R 3"), std::string::npos);
}

TEST_F(PdbRecordsTest, ScaleMatricesAndVectorsInTheDebugEcho) {
  setLogical("l_bug", 1);
  std::string text =
      "SCALE1      0.020000  0.000000  0.000000        0.00000\n"
      "SCALE2      0.000000  0.016667  0.000000\n"
      "SCALE3      0.000000  0.000000  0.014286        0.50000\n"
      "MTRIX1   1  1.000000  0.000000  0.000000        1.00000    1\n"
      "MTRIX2   1  0.000000  1.000000  0.000000        2.00000    1\n"
      "MTRIX3   1  0.000000  0.000000  1.000000        3.00000    1\n"
      "MTRIX1  70  1.000000  0.000000  0.000000        1.00000    1\n"
      "MTRIX1  64  1.000000  0.000000  0.000000        1.00000    1\n"
      "MTRIX2  64  1.000000  0.000000  0.000000        1.00000    1\n"
      "TVECT    2   1.00000   2.00000   3.00000\n"
      "TVECT    9   1.00000   2.00000   3.00000\n" + ala;
  ASSERT_NE(read(text), nullptr) << reported;
  // SCALE2 with three numbers has 0 as its fourth.
  EXPECT_NE(printed.find("scale2      0.000000  0.016667  0.000000        0.00000\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("scale3      0.000000  0.000000  0.014286        0.50000\n"), std::string::npos);
  EXPECT_NE(printed.find("mtrix2   1  0.000000  1.000000  0.000000        2.00000    1\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("tvect    2   1.00000   2.00000   3.00000\n"), std::string::npos);
  // Serial 64 is reported once, on its MTRIX1 line; 70 silently.
  size_t at = reported.find("[383] Too many matrixes (>64), line 8");
  EXPECT_NE(at, std::string::npos) << reported;
  // The search starts one character behind the first hit, so it would find a second message from
  // the MTRIX2 line of serial 64 or from serial 70.
  EXPECT_EQ(reported.find("[383]", at + 1), std::string::npos);
  // A translation vector outside the eight is not written anywhere.
  EXPECT_NE(reported.find("TVECT serial number 9 out of range 0..7 in line 11"), std::string::npos) << reported;
  // The vector is reported but not echoed, so the echo lists accepted vectors only.
  EXPECT_EQ(printed.find("tvect    9"), std::string::npos);
}

// The crystal record keeps the SCALE, ORIGX, MTRIX and TVECT records.
TEST_F(PdbRecordsTest, CrystalRecordKeepsMatricesAndVectors) {
  // The numbers are chosen to be told apart afterwards: each shift differs from its neighbours,
  // and 9.0 stands only in the two records whose serials are out of range.
  std::string text =
      "ORIGX1      1.000000  0.000000  0.000000        0.10000\n"
      "ORIGX2      0.000000  1.000000  0.000000        0.20000\n"
      "SCALE1      0.020000  0.000000  0.000000        0.00000\n"
      "SCALE2      0.000000  0.016667  0.000000\n"
      "SCALE3      0.000000  0.000000  0.014286        0.50000\n"
      "MTRIX1   2  0.500000  0.000000  0.000000        1.00000    1\n"
      "MTRIX2   2  0.000000  1.000000  0.000000        2.00000    1\n"
      "MTRIX3   2  0.000000  0.000000  1.000000        3.00000    1\n"
      "MTRIX1  63  1.000000  0.000000  0.000000        4.00000\n"
      "MTRIX3  63  0.000000  0.000000  1.000000        5.00000\n"
      "MTRIX1  70  9.000000  9.000000  9.000000        9.00000    1\n"
      "TVECT    7   1.00000   2.00000   3.00000\n"
      "TVECT    9   9.00000   9.00000   9.00000\n" + ala;
  S_OB* ob = read(text);
  ASSERT_NE(ob, nullptr) << reported;
  const S_SY* sy = ob->symmetry;
  ASSERT_NE(sy, nullptr);
  EXPECT_FALSE(sy->valid);  // no CRYST1 line
  EXPECT_FALSE(sy->origx);  // ORIGX3 is missing
  // The flag needs all three rows, and SCALE2 counts as a row although it has three numbers.
  EXPECT_TRUE(sy->scale);
  // The rows that were given are kept even though the flag is false, so a reader of origxRows has
  // to look at origx first. The row index is the digit of the record name less one, and column 3
  // is the shift.
  EXPECT_DOUBLE_EQ(sy->origxRows[1][1], 1.0);
  EXPECT_DOUBLE_EQ(sy->origxRows[1][3], 0.2);
  EXPECT_DOUBLE_EQ(sy->scaleRows[0][0], 0.02);
  EXPECT_DOUBLE_EQ(sy->scaleRows[1][1], 0.016667);
  EXPECT_DOUBLE_EQ(sy->scaleRows[1][3], 0.0);
  EXPECT_DOUBLE_EQ(sy->scaleRows[2][3], 0.5);
  // The first index is the serial itself, not the serial less one: serial 2 is in slot 2 and the
  // 64 slots hold serials 0 to 63.
  EXPECT_DOUBLE_EQ(sy->mtrix[2][0][0], 0.5);
  EXPECT_DOUBLE_EQ(sy->mtrix[2][2][3], 3.0);
  EXPECT_EQ(sy->mtrixGiven[2], 1);
  // Serial 63 fills the last slot, the upper edge of the range.
  EXPECT_DOUBLE_EQ(sy->mtrix[63][0][3], 4.0);
  EXPECT_DOUBLE_EQ(sy->mtrix[63][2][3], 5.0);
  EXPECT_EQ(sy->mtrixGiven[63], 0);  // no "1" in column 59 or 60
  EXPECT_EQ(sy->lastMtrix, 70);      // the ignored serial is still the last one
  // Vectors are stored by their serial as well; 7 is the last of the eight places.
  EXPECT_DOUBLE_EQ(sy->tvect[7][2], 3.0);
  // As with the matrices, the last serial is noted even when its vector is ignored, so it may not
  // be used as an index unchecked.
  EXPECT_EQ(sy->lastTvect, 9);
  // Goes through the whole table for the 9.0 of serial 70; finding it would mean that the ignored
  // matrix had been written over another one.
  for (int k = 0; k < 64; k++)
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 4; col++) EXPECT_NE(sy->mtrix[k][row][col], 9.0) << k;
  // A copy of the record has the same frame.
  S_SY* copy = cpObSy(sy);
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(copy->mtrix[2][2][3], 3.0);
  EXPECT_EQ(copy->lastTvect, 9);
  EXPECT_TRUE(copy->scale);
  // The source has no biological units, so the copy has none either and a single free is enough
  // for it.
  EXPECT_EQ(copy->bio, nullptr);
  std::free(copy);  // no biological units to free
  // An NMR entry keeps none of them.
  ob = read("EXPDTA    SOLUTION NMR\n" + text);
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(ob->symmetry, nullptr);
}

TEST_F(PdbRecordsTest, BiologicalUnitsFromRemark350) {
  std::string text =
      "REMARK 350 BIOMOLECULE: 1\n"
      "REMARK 350 APPLY THE FOLLOWING TO CHAINS: A, B\n"
      "REMARK 350   BIOMT1   1  1.000000  0.000000  0.000000        0.00000\n"
      "REMARK 350   BIOMT2   1  0.000000  1.000000  0.000000        0.00000\n"
      "REMARK 350   BIOMT3   1  0.000000  0.000000  1.000000        0.00000\n"
      "REMARK 350   BIOMT1   2 -1.000000  0.000000  0.000000       10.00000\n"
      "REMARK 350   BIOMT2   2  0.000000 -1.000000  0.000000       20.00000\n"
      "REMARK 350   BIOMT3   2  0.000000  0.000000  1.000000       30.00000\n"
      "REMARK 350 BIOMOLECULE: 2\n"
      "REMARK 350 APPLY THE FOLLOWING TO CHAINS: C\n"
      "REMARK 350                    AND CHAINS: D\n"
      "REMARK 350   BIOMT1   3  1.000000  0.000000  0.000000        0.00000\n" +
      ala;
  S_OB* ob = read(text);
  ASSERT_NE(ob, nullptr) << reported;
  ASSERT_NE(ob->symmetry, nullptr);
  const S_BIOSY* bio = ob->symmetry->bio;
  ASSERT_NE(bio, nullptr);
  ASSERT_EQ(bio->nUnits, 2);
  // The chain letters are joined in lower case without commas or blanks.
  EXPECT_STREQ(bio->units[0], "ab");
  // The value of a unit is the index of its first matrix. Unit 0 starts at 0 and has two matrices,
  // so unit 1 starts at 2.
  EXPECT_EQ(bio->values[0], 0);
  // The line "AND CHAINS: D" adds to the unit that is open and does not start a new one.
  EXPECT_STREQ(bio->units[1], "cd");
  EXPECT_EQ(bio->values[1], 2);
  // The third matrix counts although only its BIOMT1 row is given.
  EXPECT_EQ(bio->nMatrices, 3);
  // The matrices lie one after the other with 12 numbers each, so matrix k starts at 12 * k; this
  // is the second one.
  const double* m = bio->matrices + 12;
  // Row by row, three numbers of rotation and then the shift, which puts 10, 20 and 30 at places
  // 3, 7 and 11.
  const double want[12] = {-1, 0, 0, 10, 0, -1, 0, 20, 0, 0, 1, 30};
  for (int k = 0; k < 12; k++) EXPECT_DOUBLE_EQ(m[k], want[k]) << k;
  EXPECT_FALSE(ob->symmetry->valid);  // no cell was given
}

TEST_F(PdbRecordsTest, ModelsAsObjectsShareTheHeaderButNotTheUnits) {
  std::string text =
      "EXPDTA    X-RAY DIFFRACTION\n"
      "REMARK 350 APPLY THE FOLLOWING TO CHAINS: A\n"
      "REMARK 350   BIOMT1   1  1.000000  0.000000  0.000000        0.00000\n"
      "CRYST1   50.000   60.000   70.000  90.00  90.00  90.00 P 1           1\n"
      "MODEL        1\n" + ala + "ENDMDL\nMODEL        2\n" + ala + "ENDMDL\n";
  ASSERT_NE(read(text, "all"), nullptr) << reported;
  // The test starts without objects, so the first two in the list are the two models in the order
  // of the file.
  S_OB* first = sh->firstObject;
  ASSERT_NE(first, nullptr);
  S_OB* second = first->next;
  ASSERT_NE(second, nullptr);
  for (S_OB* ob : {first, second}) {
    ASSERT_NE(ob->symmetry, nullptr) << ob->name;
    EXPECT_STREQ(ob->symmetry->group, "P 1") << ob->name;
    EXPECT_EQ(ob->type, 1) << ob->name;
  }
  ASSERT_NE(first->symmetry->bio, nullptr);
  EXPECT_EQ(first->symmetry->bio->nUnits, 1);
  // The units stay with the first model alone. Code that goes over such objects has to expect a
  // symmetry record whose bio is null.
  EXPECT_EQ(second->symmetry->bio, nullptr);
}

TEST_F(PdbRecordsTest, SpaceGroupNames) {
  struct {
    const char* name;
    // With byGroup 0 the function returns the number of the setting, with 1 the number of the
    // space group from 1 to 230: A121 is setting 235 of group 5. Blanks and case do not count, and
    // 0 means not found, as for the incomplete P2121. P42/n:2 is found by its group, 86, but not
    // as a setting.
    int byGroup, want;
  } cases[] = {{"P212121", 0, 19}, {"p 21 21 21", 0, 19}, {"P21", 0, 4},    {"I21", 0, 533},
               {"A121", 0, 235},   {"R3", 0, 518},        {"H3", 0, 146},   {"no", 0, 0},
               {"", 0, 0},         {"P2121", 0, 0},       {"A121", 1, 5},   {"I21", 1, 4},
               {"P1121", 1, 4},    {"R3:R", 1, 146},      {"Fd-3m:1", 1, 227}, {"P42/n:2", 0, 0},
               {"P42/n:2", 1, 86}};
  for (const auto& c : cases) EXPECT_EQ(fnSymGroup(c.name, c.byGroup), c.want) << c.name << " " << c.byGroup;
  S_SY sy{};
  // One more than the highest space group, 230. The function then returns null and leaves the name
  // alone, which the old text "kept" shows.
  sy.number = 231;
  std::strcpy(sy.group, "kept");
  EXPECT_EQ(fnnaSymGroup230(&sy), nullptr);
  EXPECT_STREQ(sy.group, "kept");
  sy.number = 19;
  // The name is both returned and written into the record.
  EXPECT_STREQ(fnnaSymGroup230(&sy), "P212121");
  EXPECT_STREQ(sy.group, "P212121");
  sy.number = 3;
  fnnaSymGroup230(&sy);
  // A group may have several spellings in its name, parted by commas, so the text cannot be taken
  // as a single symbol.
  EXPECT_STREQ(sy.group, "P121,P2");
}

TEST_F(PdbRecordsTest, CellMatrix) {
  double m[9];
  ASSERT_EQ(init_m3x3(m, 10, 20, 30, M_PI / 2, M_PI / 2, M_PI / 2), 1);
  // With right angles the matrix has the edges on its diagonal and nothing else.
  const double cube[9] = {10, 0, 0, 0, 20, 0, 0, 0, 30};
  for (int k = 0; k < 9; k++) EXPECT_NEAR(m[k], cube[k], 1e-9) << k;
  ASSERT_EQ(init_m3x3(m, 10, 10, 10, M_PI / 2, M_PI / 2, 2 * M_PI / 3), 1);
  // Element 1 is the x part of the second axis, b * cos(gamma) = 10 * -0.5, and element 4 its y
  // part, b * sin(gamma) = 8.66. The first axis thus lies along x and the second in the xy plane.
  EXPECT_NEAR(m[1], -5, 1e-9);
  EXPECT_NEAR(m[4], 10 * std::sqrt(3.0) / 2, 1e-9);
  // Three axes in one plane.
  EXPECT_EQ(init_m3x3(m, 10, 10, 10, 130 * kDeg, 130 * kDeg, 130 * kDeg), 0);
  // With gamma 180 the second axis runs back along the first and the cell has no volume. The
  // angles of 130 before it add up to 390, more than the 360 that three angles at a corner can
  // reach: 1 - 3cos² + 2cos³ is about -0.77, and no root can be taken.
  EXPECT_EQ(init_m3x3(m, 10, 10, 10, M_PI / 2, M_PI / 2, M_PI), 0);
}

// A SITE line (sequence number 1) over glycines of chain A.
std::string siteLine(const char* name, const std::vector<int>& numbers) {
  char l[100];
  // The sequence number ends in column 10, the site name in 14 and the count in 17. Each residue
  // then adds 11 characters, so the first one has its name in columns 19 to 21.
  std::snprintf(l, sizeof l, "SITE     1 %3s %2d", name, static_cast<int>(numbers.size()));
  std::string s = l;
  for (int n : numbers) {
    std::snprintf(l, sizeof l, " GLY A%4d ", n);
    s += l;
  }
  return s + "\n";
}

TEST_F(PdbRecordsTest, SiteDescriptionsFromRemarks) {
  std::string longParagraph;
  for (int k = 0; k < 80; k++) longParagraph += "REMARK 999 SITE AC1 " + std::string(40, 'X') + "\n";
  struct {
    // Two sources are told apart by the result. Text from SITE_DESCRIPTION stands as it is, while
    // text from a paragraph of remarks ends in " (pdbrem)". Lines are joined with one blank,
    // whatever their indentation, and blanks at the end are cut.
    std::string records;
    std::vector<std::string> descriptions;  // of the molecule's features in order
  } cases[] = {
      // Evidence lines are passed over; a description goes on over the
      // following REMARK 800 lines up to an empty one or the next site.
      {"REMARK 800\nREMARK 800 SITE\nREMARK 800 SITE_IDENTIFIER: AC1\nREMARK 800 EVIDENCE_CODE: SOFTWARE\n"
       "REMARK 800 SITE_DESCRIPTION: BINDING SITE FOR RESIDUE ZN A 101    \n"
       "REMARK 800 SITE_IDENTIFIER: AC2\nREMARK 800 SITE_DESCRIPTION: BINDING SITE FOR RESIDUES NAG A 1\n"
       "REMARK 800   THROUGH BMA A 3\nREMARK 800\nREMARK 800 ONLY A REMARK\n" +
           siteLine("AC1", {1}) + siteLine("AC2", {3}),
       {"binding site for residue zn a 101", "binding site for residues nag a 1 through bma a 3"}},
      // Without a description line the SITE line takes the paragraph.
      {"REMARK 800 SITE_IDENTIFIER: AC3\n" + siteLine("AC3", {2}), {"site_identifier: ac3 (pdbrem)"}},
      // A record of another kind after the evidence is not a description:
      // the SITE line after it is still read.
      {"REMARK 800 SITE_IDENTIFIER: AC1\nREMARK 800 EVIDENCE_CODE: AUTHOR\n" + siteLine("AC1", {2}),
       {"site_identifier: ac1 (pdbrem)"}},
      // Remark lines join into a paragraph that a blank text ends; only
      // paragraphs that mention sites are kept, and the last one wins.
      {"REMARK 999 THE ACTIVE SITE AC1 IS FORMED BY\nREMARK 999 RESIDUES 1 AND 2.\n" + siteLine("AC1", {1, 2}),
       {"the active site ac1 is formed by residues 1 and 2. (pdbrem)"}},
      {"REMARK 999 SITE AC1 IS HERE.\nREMARK 999 \nREMARK 999 AC1 AGAIN\n" + siteLine("AC1", {1}),
       {"site ac1 is here. (pdbrem)"}},
      {"REMARK 998 SITE AC1 FIRST\nREMARK 999 SITE AC1 SECOND\n" + siteLine("AC1", {1}),
       {"site ac1 second (pdbrem)"}},
      {"REMARK 999 SITE AC1 FIRST\nREMARK 999 AND\nREMARK 999 SITE AC1 SECOND\n" + siteLine("AC1", {1}),
       {"site ac1 first and site ac1 second (pdbrem)"}},
      // A record between two remark lines ends the paragraph too.
      {"REMARK 999 SITE AC1 FIRST\nJRNL        TITL   X\nREMARK 999 SITE AC2\n" + siteLine("AC1", {1}),
       {"site ac1 first (pdbrem)"}},
      {"REMARK 999 THE POCKET AC1 IS SPECIFIED ON A *SITE* RECORD BELOW. IT BINDS.\n" + siteLine("AC1", {1}),
       {"the pocket ac1 (pdbrem)"}},
  };
  for (const auto& c : cases) {
    // The three glycines are there because the SITE lines name residues 1 to 3 of chain A; the
    // features hang on the molecule that has these residues.
    S_OB* ob = read(c.records + residues({"GLY", "GLY", "GLY"}));
    ASSERT_NE(ob, nullptr) << c.records << reported;
    std::vector<std::string> got;
    // A feature without a description has a null de, from which no string can be made, so it
    // appears as "(null)" in a failed comparison.
    for (S_SWFT* f = ob->firstMol->sites; f; f = f->next) got.push_back(f->de ? f->de : "(null)");
    EXPECT_EQ(got, c.descriptions) << c.records;
  }
  // The paragraph buffer holds 4096 characters: the lines beyond are dropped.
  S_OB* ob = read(longParagraph + siteLine("AC1", {1}) + residues({"GLY"}));
  ASSERT_NE(ob, nullptr);
  ASSERT_NE(ob->firstMol->sites, nullptr);
  std::string d = ob->firstMol->sites->de;
  // 4096 characters with their closing zero leave 4095 for the text; the tag of 9 characters is
  // added behind them, so the limit here is 4104.
  EXPECT_LE(d.size(), 4095u + std::strlen(" (pdbrem)"));
  EXPECT_GT(d.size(), 4000u);
  // The tag is complete even for the long paragraph, so it is not cut off with the text.
  EXPECT_EQ(d.compare(d.size() - 9, 9, " (pdbrem)"), 0);
  // The debug listing names each site of REMARK 800.
  setLogical("l_bug", 1);
  read("REMARK 800 SITE_IDENTIFIER: AC1\nREMARK 800 SITE_DESCRIPTION: ZINC\n" + siteLine("AC1", {1}) +
       residues({"GLY"}));
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" Info> SITE ac1 : zinc\n"), std::string::npos) << printed;
}

// The deposited entry, committed (tests/data/pdb/README).
TEST_F(PdbRecordsTest, UbiquitinSummaryAndItsSequence) {
  std::string path = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  run(("read pdb \"" + path + "\"\n").c_str());
  // The summary joins what the header records gave: method, resolution, compound text, and the
  // counts of molecules, residues and waters.
  EXPECT_NE(printed.find(" a_1ubi. X-Ray [1.8A] 1 mols, 76 res, 81 waters # ubiquitin; chain: a; engineered: yes\n"), std::string::npos)
      << printed << reported;
  // The object is removed so that the last read of this test can use the name a_1ubi again.
  run("delete a_*\n");
  run(("read pdb sequence \"" + path + "\"\n").c_str());
  const S_VASE* s = sequence("1ubi_a");
  ASSERT_NE(s, nullptr) << printed << reported;
  // The letters are taken by length and not up to a closing zero.
  EXPECT_EQ(std::string(s->se, s->length),
            "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG");
  EXPECT_STREQ(s->de, "ubiquitin");
  EXPECT_NE(printed.find(" Info> 1 sequence 1ubi_a read from"), std::string::npos) << printed;
  // The coordinates are read after the sequence on purpose: the link is made when an object
  // arrives whose name and chain fit a sequence already in the table.
  run(("read pdb \"" + path + "\"\n").c_str());
  EXPECT_NE(printed.find(" Info> sequence 1ubi_a autoLinked to a_1ubi.a"), std::string::npos) << printed;
}

TEST_F(PdbRecordsTest, SequencesOfChosenChains) {
  std::string entry = "COMPND    MOL_ID: 1;\nCOMPND   2 MOLECULE: TWO CHAINS;\n"
                      "REMARK   2 RESOLUTION. 2.50 ANGSTROMS.\n" +
                      seqres("A", "ALA GLY SER", 3) + seqres("B", "TRP TYR", 2) + seqres("C", "LYS", 1) +
                      seqres(" ", "HIS HIS", 2) + ala;
  // Named as an entry code: the selection follows the name.
  testshell::writeFile(home + "/1abc", entry);
  struct {
    // Behind the dot of the entry code stands the chain selection, closed by a slash: a list with
    // commas, a set in brackets, or nothing for all chains. The chain with a blank letter is
    // called m.
    const char* path;
    const char* options;
    // With the resolution option the number without its point is added to the name: chain a at
    // 2.50 becomes 1abc_a25.
    const char* made;
  } cases[] = {
      {"1abc.a,b/", "", " Info> 2 sequences 1abc_a 1abc_b read from"},
      {"1abc.[ab]/", "", " Info> 2 sequences 1abc_a 1abc_b read from"},
      {"1abc./", "", " Info> 4 sequences 1abc_m 1abc_a 1abc_b 1abc_c read from"},
      {"1abc.m/", "", " Info> 1 sequence 1abc_m read from"},
      {"1abc.a/", "resolution", " Info> 1 sequence 1abc_a25 read from"},
  };
  for (const auto& c : cases) {
    run(("read pdb sequence \"" + home + "/" + c.path + "\" " + c.options + "\n").c_str());
    EXPECT_NE(printed.find(c.made), std::string::npos) << c.path << "\n" << printed << reported;
  }
  const S_VASE* a = sequence("1abc_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(a->se, a->length), "AGS");
  // Unlike the remark of an object, the description of a sequence has no semicolon at its end.
  EXPECT_STREQ(a->de, "two chains");
  // No resolution: "No"; unknown chains, too many names and no SEQRES.
  testshell::writeFile(home + "/2abc", "EXPDTA    SOLUTION NMR\n" + seqres("A", "UNK UNK", 2) +
                                               seqres("B", "ALA GLY SER", 2) + ala);
  run(("read pdb sequence \"" + home + "/2abc\" resolution\n").c_str());
  // The unknown chain A is reported and gets no sequence, but the read goes on to chain B.
  EXPECT_NE(reported.find("[397] Sequence of chain  \"2abc_a\"  starts with 'UNK' and is unknown"), std::string::npos)
      << reported;
  // Chain B states 2 residues and lists 3. That is a warning, and its sequence is still made.
  EXPECT_NE(reported.find("[398] number of residues indicated in SEQRES is less than the actual number"),
            std::string::npos);
  // An NMR entry has no resolution, so the option adds "No" where the number would be.
  ASSERT_NE(sequence("2abc_bNo"), nullptr) << printed;
  EXPECT_EQ(sequence("2abc_aNo"), nullptr);
  testshell::writeFile(home + "/3abc.pdb", ala);
  run(("read pdb sequence \"" + home + "/3abc.pdb\"\n").c_str());
  // Coordinates alone do not do for this command: it takes sequences from SEQRES and does not
  // derive them from the atoms.
  EXPECT_NE(reported.find("[3118] no SEQRES records in file"), std::string::npos) << reported;
}

}  // namespace pdbheader_test
