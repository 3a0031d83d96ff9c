// Tests of the PDB writer: ubiquitin written and read back (by our reader
// and by gemmi) with the entry's coordinates, the parts the flags select,
// chain identifiers made unique with their warning, N-terminal atoms held
// over and C-terminal groups merged, B-factors, the charge, exact and
// field keywords, residue renaming, HELIX classes and serials, remarks,
// disulphides, the fixed columns of numbers that do not fit (wrapped, one
// warning) and of coordinates next to a rounding tie.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gemmi/pdb.hpp>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/write/shpdb.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"
#include "tests/sourcedir.h"

namespace shpdb_test {

using wordline::kw;

// Builds a line of 66 columns that ends after the B-factor; occupancy is fixed at 1.00 and no
// element is given. The name fills columns 13-16 from the left, so callers pass " CA" with its
// leading space to put the letters in column 14.
std::string atom(const char* rec, int serial, const char* name, const char* res, char chain, int num, double x,
                 double y, double z, double b = 10.0) {
  char l[100];
  std::snprintf(l, sizeof l, "%-6s%5d %-4s %-3s %c%4d    %8.3f%8.3f%8.3f  1.00%6.2f", rec, serial, name, res,
                chain, num, x, y, z, b);
  return std::string(l) + "\n";
}

// The lines of text that begin with prefix.
std::vector<std::string> lines(const std::string& text, const char* prefix = "") {
  // The default empty prefix matches any line, so lines(text) splits the whole text. A line
  // shorter than the prefix compares unequal and is dropped, and getline has already removed the
  // newline.
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (l.compare(0, std::strlen(prefix), prefix) == 0) v.push_back(l);
  return v;
}

// Keeps the order of the text, which the tests rely on when they index the result by atom
// position.
std::vector<std::string> atomLines(const std::string& text) {
  std::vector<std::string> v;
  for (const std::string& l : lines(text))
    if (!l.compare(0, 6, "ATOM  ") || !l.compare(0, 6, "HETATM")) v.push_back(l);
  return v;
}

// Atom lines keyed by chain, residue number, insertion code, atom name and
// alternate location, each with its coordinate columns 31-54.
std::map<std::string, std::string> coordinates(const std::string& text) {
  // The key is columns 22-27 followed by columns 13-17, so two texts compare equal whatever the
  // order of their atoms. A repeated atom overwrites its earlier entry, and a doubled line shows
  // up in a count of the atom lines but not here.
  std::map<std::string, std::string> m;
  for (const std::string& l : atomLines(text)) m[l.substr(21, 6) + l.substr(12, 5)] = l.substr(30, 24);
  return m;
}

// Every node of the object marked in the slot.
void mark(S_OB* ob, int slot) {
  // A slot is one bit in the selMask of the object, its molecules, residues and atoms; this sets
  // that bit at all four levels. The inner loops also stop when the owner changes, so a list that
  // runs on into the next molecule or residue is not followed past its end.
  uint32_t bit = 1u << slot;
  ob->selMask |= bit;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    ml->selMask |= bit;
    for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next) {
      re->selMask |= bit;
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) a->selMask |= bit;
    }
  }
}

// Residues in list order over the molecules, so an index here is the position in the text that was
// read, counting from 0.
std::vector<S_RE*> residues(S_OB* ob) {
  std::vector<S_RE*> v;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next) v.push_back(re);
  return v;
}

// Atoms in the same running order as residues(). For an object read from text and written
// unsorted, index k pairs with line k of atomLines(), unless terminal groups move atoms.
std::vector<S_AT*> atoms(S_OB* ob) {
  std::vector<S_AT*> v;
  for (S_RE* re : residues(ob))
    for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) v.push_back(a);
  return v;
}

// Built once on the first call; the returned reference stays valid for the rest of the run.
const std::string& ubiquitinPath() {
  static const std::string path = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  return path;
}

// Fixture that joins the script shell with a builder of command words. A test reads an object,
// calls show() and then looks at result, count, errors and warnings, which hold the values of the
// latest call.
class ShPdbTest : public testscript::ScriptTest, protected wordline::WordLine {
protected:
  // The command is cleared before the base class takes the shell down, for a test that ends with
  // one still set. The pointer sh is checked because it may be null here.
  void TearDown() override {
    if (sh) sh->command = nullptr;
    testscript::ScriptTest::TearDown();
  }
  // Reads lower-cased PDB text as the plug-in hands it over.
  S_OB* readText(const std::string& text, const char* name = "t") {
    // The order matters: the buffer is opened on the text, lower-cased, and then read by rd_pdb,
    // which gets an empty path and PDB_MEMORY. Both output channels are drained afterwards so that
    // messages of the reader do not turn up in the next show(). A failed read returns null, so
    // callers assert on the result.
    bstropen(text.c_str());
    bftolw();
    int r = 0;
    errors = testshell::errorsOf([&] { r = rd_pdb("", 0, name, PDB_MEMORY, nullptr); });
    testshell::drain(out);
    testshell::drain(err);
    EXPECT_EQ(r, 1) << errors;
    return r ? sh->lastObject : nullptr;
  }
  // With a null name the object is named after the file, and a second copy gets a suffix, as in
  // 1ubi_1.
  S_OB* readUbiquitin(const char* name = nullptr) {
    int r = 0;
    errors = testshell::errorsOf([&] { r = rd_pdb(ubiquitinPath().c_str(), 0, name, 0, nullptr); });
    testshell::drain(out);
    testshell::drain(err);
    EXPECT_EQ(r, 1) << errors;
    return r ? sh->lastObject : nullptr;
  }
  // shPdb with the keywords given as the current command's words.
  std::string show(int slot, unsigned flags, const std::vector<int>& keywords = {}) {
    // Returns the written text and leaves the rest in the members. The errors of a preceding read
    // are overwritten here, and count is passed by address, so both must be looked at after the
    // call and before the next one.
    std::vector<wordline::Tok> words;
    for (int k : keywords) words.push_back(kw(k));
    build(cm_show, words);
    errors = testshell::errorsOf([&] { result = shPdb(slot, flags, &count); });
    sh->command = nullptr;
    warnings = testshell::drain(err);
    return testshell::drain(out);
  }
  // count starts at -1, a value no expectation uses, so a first call that leaves it unset cannot
  // pass for a count of 0.
  int result = 0, count = -1;
  std::string errors, warnings;
};

// ---- the real entry ----

TEST_F(ShPdbTest, UbiquitinWrittenWithTheEntrysRecordsAndCoordinates) {
  // Slot 0 needs no mark() after a read: the object just read is what show(0, ...) writes.
  ASSERT_NE(readUbiquitin(), nullptr);
  std::string text = show(0, PDB_WRITE_END | PDB_WRITE_SORT);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(count, 683);
  std::vector<std::string> all = lines(text);
  ASSERT_GT(all.size(), 3u);
  EXPECT_EQ(all[0], "HEADER                                                        1UBI");
  EXPECT_EQ(all[1], "EXPDTA    X-RAY DIFFRACTION");
  EXPECT_EQ(all[2].substr(0, 38), "REMARK   2 RESOLUTION. 1.80 ANGSTROMS.");
  EXPECT_EQ(all.back(), "END");
  // SEQRES holds 13 residues to a line, so 76 residues need 6 lines: five full ones with 65 and a
  // last one with the remaining 11.
  EXPECT_EQ(lines(text, "SEQRES").size(), 6u);
  EXPECT_EQ(lines(text, "SEQRES")[5],
            "SEQRES   6 A   76  THR LEU HIS LEU VAL LEU ARG LEU ARG GLY GLY         ");
  EXPECT_EQ(lines(text, "HELIX").size(), 2u);
  EXPECT_EQ(lines(text, "SHEET").size(), 5u);
  EXPECT_EQ(lines(text, "CRYST1"),
            std::vector<std::string>{"CRYST1   50.840   42.770   28.950  90.00  90.00  90.00 P 21 21 21    4"});
  EXPECT_EQ(atomLines(text).size(), 683u);
  // The shell keeps names in lower case, so the writer has to raise the case of what it prints.
  // ASSERT stops at the first bad character instead of reporting one failure per character.
  for (char ch : text) ASSERT_FALSE(ch >= 'a' && ch <= 'z') << "lower case in the output";
  // The same atoms with the same coordinate columns as the entry.
  std::string entry = testshell::readFile(ubiquitinPath());
  // The columns are compared as strings, so a difference in the last printed digit fails. The maps
  // ignore order, which is needed because this text was written sorted.
  EXPECT_EQ(coordinates(text), coordinates(entry));
}

// Columns 77-78 hold the element of each atom's code, as the entry has it.
TEST_F(ShPdbTest, UbiquitinElementColumnsAsInTheEntry) {
  ASSERT_NE(readUbiquitin(), nullptr);
  std::string text = show(0, PDB_WRITE_END);
  std::map<std::string, std::string> written, entry;
  std::map<std::string, int> seen;
  for (const std::string& l : atomLines(text)) {
    // A length of 78 means the line ends right after the element, and it also keeps substr(76, 2)
    // within the string.
    ASSERT_EQ(l.size(), 78u) << l;
    written[l.substr(21, 6) + l.substr(12, 5)] = l.substr(76, 2);
    seen[l.substr(76, 2)]++;
  }
  for (const std::string& l : atomLines(testshell::readFile(ubiquitinPath())))
    entry[l.substr(21, 6) + l.substr(12, 5)] = l.substr(76, 2);
  EXPECT_EQ(written, entry);
  // The size is checked before the loop below, since seen[e] inserts a missing element with count
  // 0 and would change it.
  EXPECT_EQ(seen.size(), 4u);
  for (const char* e : {" C", " N", " O", " S"}) EXPECT_GT(seen[e], 0) << e;
}

TEST_F(ShPdbTest, UbiquitinReadBackByOurReaderAndByGemmi) {
  S_OB* ob = readUbiquitin();
  ASSERT_NE(ob, nullptr);
  // These pointers belong to the first object, which must stay loaded while the second one is read
  // under another name.
  std::vector<S_AT*> before = atoms(ob);
  // Written without PDB_WRITE_SORT: the loops below pair atoms by index, and sorting would change
  // the order within residues.
  std::string text = show(0, PDB_WRITE_END);
  S_OB* again = readText(text, "again");
  ASSERT_NE(again, nullptr);
  std::vector<S_AT*> after = atoms(again);
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); k++) {
    EXPECT_STREQ(after[k]->name, before[k]->name) << k;
    EXPECT_EQ(after[k]->re->number, before[k]->re->number) << k;
    // Half of the last printed digit: three decimals allow an error of 0.0005 in a coordinate, and
    // two decimals allow 0.005 in a B-factor.
    EXPECT_NEAR(after[k]->x, before[k]->x, 5e-4) << k;
    EXPECT_NEAR(after[k]->y, before[k]->y, 5e-4) << k;
    EXPECT_NEAR(after[k]->z, before[k]->z, 5e-4) << k;
    // A stored B-factor of 0 comes back as 20, because the writer prints 20.00 for it.
    EXPECT_NEAR(after[k]->bfac, before[k]->bfac == 0.0f ? 20.0f : before[k]->bfac, 5e-3) << k;
  }
  gemmi::Structure st = gemmi::read_pdb_string(text, "written");
  ASSERT_EQ(st.models.size(), 1u);
  std::vector<const gemmi::Atom*> peer;
  for (const gemmi::Chain& c : st.models[0].chains)
    for (const gemmi::Residue& r : c.residues)
      for (const gemmi::Atom& a : r.atoms) peer.push_back(&a);
  ASSERT_EQ(peer.size(), before.size());
  for (size_t k = 0; k < peer.size(); k++) {
    EXPECT_NEAR(peer[k]->pos.x, before[k]->x, 5e-4) << k;
    EXPECT_NEAR(peer[k]->pos.z, before[k]->z, 5e-4) << k;
  }
  EXPECT_NEAR(st.cell.a, 50.84, 1e-3);
  EXPECT_NEAR(st.resolution, 1.8, 1e-6);
}

TEST_F(ShPdbTest, FlagsSelectHeaderAtomsAndEnd) {
  ASSERT_NE(readUbiquitin(), nullptr);
  // PDB_WRITE_HEADER_ONLY suppresses the END line even when PDB_WRITE_END is set with it, and its
  // count is 0 because count is the number of atoms written.
  struct Case {
    unsigned flags;
    bool header, atoms, end;
    int count;
  } cases[] = {
      {0, true, true, false, 683},
      {PDB_WRITE_END, true, true, true, 683},
      {PDB_WRITE_HEADER_ONLY | PDB_WRITE_END, true, false, false, 0},
      {PDB_WRITE_ATOMS_ONLY | PDB_WRITE_END, false, true, false, 683},
  };
  for (const Case& c : cases) {
    std::string text = show(0, c.flags);
    EXPECT_EQ(result, 1) << c.flags;
    EXPECT_EQ(count, c.count) << c.flags;
    EXPECT_EQ(!lines(text, "HEADER").empty(), c.header) << c.flags;
    EXPECT_EQ(!lines(text, "CRYST1").empty(), c.header) << c.flags;
    EXPECT_EQ(atomLines(text).size(), c.atoms ? 683u : 0u) << c.flags;
    EXPECT_EQ(!lines(text, "END").empty(), c.end) << c.flags;
  }
}

// Two ways to have nothing to write: no object read at all, and an object that is loaded but not
// marked in slot 6. Both return 0, print nothing and raise the same error.
TEST_F(ShPdbTest, NoObjectSelected) {
  EXPECT_EQ(show(0, PDB_WRITE_END), "");
  EXPECT_EQ(result, 0);
  EXPECT_NE(errors.find("[2745] no object selected in shPdb"), std::string::npos) << errors;
  ASSERT_NE(readUbiquitin(), nullptr);
  EXPECT_EQ(show(6, PDB_WRITE_END), "");
  EXPECT_EQ(result, 0);
  EXPECT_NE(errors.find("[2745] no object selected in shPdb"), std::string::npos) << errors;
}

// ---- chains ----

TEST_F(ShPdbTest, SecondCopyGetsChainBAndTheAtomCodesStay) {
  setLogical("l_warn", 1);
  S_OB* first = readUbiquitin();
  S_OB* second = readUbiquitin();
  ASSERT_NE(second, nullptr);
  ASSERT_STREQ(second->name, "1ubi_1");
  mark(first, 5);
  mark(second, 5);
  // A copy of the whole table from before the write, compared byte by byte afterwards, so that a
  // change the writer leaves behind in any entry is found.
  std::vector<S_ATCD> codes(sh->atomCodes, sh->atomCodes + VK_ATOM_CODES);
  std::string text = show(5, PDB_WRITE_END | PDB_WRITE_SORT);
  EXPECT_EQ(count, 2 * 683);
  EXPECT_EQ(warnings, " Warning> PDB chain identifier 'B' is assigned to the molecule a_1ubi_1.a\n");
  EXPECT_EQ(first->firstMol->chain, 'A');
  // The new identifier is stored in the molecule itself, not just printed. The object is therefore
  // changed by writing it, and a later write starts from B.
  EXPECT_EQ(second->firstMol->chain, 'B');
  std::vector<std::string> a = atomLines(text);
  ASSERT_EQ(a.size(), 2u * 683);
  EXPECT_EQ(a[0][21], 'A');
  // Each copy has 683 atoms, so index 683 is the first atom of the second one.
  EXPECT_EQ(a[683][21], 'B');
  EXPECT_EQ(lines(text, "SEQRES   1 B").size(), 1u);
  EXPECT_EQ(std::memcmp(codes.data(), sh->atomCodes, sizeof(S_ATCD) * VK_ATOM_CODES), 0);
  // Without l_warn the identifiers are kept as assigned, silently.
  setLogical("l_warn", 0);
  show(5, PDB_WRITE_END);
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(second->firstMol->chain, 'B');
}

TEST_F(ShPdbTest, OnlyPolymersTakePartInTheChainCheck) {
  setLogical("l_warn", 1);
  std::string text;
  int serial = 1;
  // Four chains of two alanines, a ligand and a water.
  for (char chain : {'A', 'B', 'C', 'D'})
    for (int num = 1; num <= 2; num++, serial++) text += atom("ATOM", serial, " CA", "ALA", chain, num, 3.8 * serial, 0, 0);
  text += atom("HETATM", serial++, " C1", "LIG", 'E', 1, 0, 9, 0);
  text += atom("HETATM", serial++, " O", "HOH", 'F', 1, 0, 0, 9);
  S_OB* ob = readText(text);
  ASSERT_NE(ob, nullptr);
  std::vector<S_ML*> ml;
  for (S_ML* m = ob->firstMol; m; m = m->next) ml.push_back(m);
  ASSERT_EQ(ml.size(), 6u);
  struct Case {
    char chain;
    const char* name;
    char written;
  } cases[] = {
      {'A', "p1", 'A'},   // the first polymer keeps A
      {'A', "p2", 'B'},   // A is taken: the first free letter
      {0, "w1", ' '},     // no identifier and a name beginning with w: blank, not checked
      {0, "m1", ' '},     // m: blank, checked, and blank is still free
      {'A', "lig", 'A'},  // a ligand keeps A and is not checked
      {'w', "hoh", ' '},
  };
  // Replaces the identifiers and names the reader gave. The writer stores its choice back into
  // chain, which is what the check after show() reads.
  for (size_t k = 0; k < ml.size(); k++) {
    ml[k]->chain = cases[k].chain;
    std::snprintf(ml[k]->name, sizeof ml[k]->name, "%s", cases[k].name);
  }
  show(0, PDB_WRITE_END);
  for (size_t k = 0; k < ml.size(); k++) EXPECT_EQ(ml[k]->chain, cases[k].written) << cases[k].name;
  EXPECT_EQ(warnings, " Warning> PDB chain identifier 'B' is assigned to the molecule a_t.p2\n");
  // With M the polymer w1 takes the blank first; m1, blank again, clashes
  // and gets the first free letter.
  ml[2]->chain = 'M';
  show(0, PDB_WRITE_END);
  // This pass starts from what the first one left: A, B, then M and a blank. The polymer w1 turns
  // from M to blank and takes it; m1 finds the blank used, and with A and B also taken the first
  // free letter is C. The ligand's A does not count.
  EXPECT_EQ(ml[2]->chain, ' ');
  EXPECT_EQ(ml[3]->chain, 'C');
  EXPECT_EQ(warnings, " Warning> PDB chain identifier 'C' is assigned to the molecule a_t.m1\n");
}

// ---- terminal groups, sorting, values ----

// Acetyl (Nter: ch3 c o n hn), alanine (cb ca), carboxylic acid (Cter: oxt
// c o) and a glycine, the residues of one chain, B-factors 0.
class ShPdbTermini : public ShPdbTest {
protected:
  // The text is read as plain ALA and GLY residues, and residues 1 and 3 are then turned into
  // terminal groups by setting name and type together. A null return means the setup failed, and
  // callers stop on it.
  S_OB* readPeptide() {
    std::string text;
    int s = 1;
    const char* ace[] = {" CH3", " C", " O", " N", " HN"};
    auto add = [&](const char* name, int num) {
      // The serial doubles as x and the residue number as y, so no two atoms share a position.
      text += atom("ATOM", s, name, num == 4 ? "GLY" : "ALA", 'A', num, s, num, 0, 0.0);
      s++;
    };
    for (const char* n : ace) add(n, 1);
    add(" CB", 2);
    add(" CA", 2);
    for (const char* n : {" OXT", " C", " O"}) add(n, 3);
    add(" N", 4);
    add(" CA", 4);
    S_OB* ob = readText(text);
    if (!ob) return nullptr;
    std::vector<S_RE*> r = residues(ob);
    EXPECT_EQ(r.size(), 4u);
    if (r.size() != 4) return nullptr;
    std::strcpy(r[0]->name, "acet");
    r[0]->rety = furety("acet");
    std::strcpy(r[2]->name, "cooh");
    r[2]->rety = furety("cooh");
    // The two class indices tell the N-terminal group from the C-terminal one; the tests below
    // make sense only if both lookups gave these types.
    EXPECT_EQ(r[0]->rety->classIndex, 5);
    EXPECT_EQ(r[2]->rety->classIndex, 6);
    return ob;
  }
  // Atom name, residue name and number of each atom line.
  static std::string names(const std::string& text) {
    // Columns 13-16, 18-20 and 23-26 of each line, which is enough to see which residue an atom
    // was written under.
    std::string s;
    for (const std::string& l : atomLines(text)) s += l.substr(12, 4) + "|" + l.substr(17, 3) + l.substr(22, 4) + "\n";
    return s;
  }
};

TEST_F(ShPdbTermini, NterAtomsHeldOverAndCterMergedIntoTheResidueBefore) {
  ASSERT_NE(readPeptide(), nullptr);
  // N and HN were read with residue 1 but belong to the peptide bond, so they wait and open the
  // lines of residue 2. The three atoms of residue 3 take the name and number of residue 2, so the
  // numbers go from 2 straight to 4.
  EXPECT_EQ(names(show(0, PDB_WRITE_END)),
            " CH3|ACE   1\n C  |ACE   1\n O  |ACE   1\n"
            " N  |ALA   2\n HN |ALA   2\n CB |ALA   2\n CA |ALA   2\n"
            " OXT|ALA   2\n C  |ALA   2\n O  |ALA   2\n"
            " N  |GLY   4\n CA |GLY   4\n");
  // Sorted: backbone first within each residue's group of lines.
  EXPECT_EQ(names(show(0, PDB_WRITE_END | PDB_WRITE_SORT)),
            " C  |ACE   1\n O  |ACE   1\n CH3|ACE   1\n"
            " N  |ALA   2\n CA |ALA   2\n CB |ALA   2\n HN |ALA   2\n"
            " C  |ALA   2\n O  |ALA   2\n OXT|ALA   2\n"
            " N  |GLY   4\n CA |GLY   4\n");
  // 5 + 2 + 3 + 2 atoms: those held over or merged are counted once. In the sorted text the merged
  // group is sorted by itself, so its C and O come after HN and not with the backbone of residue
  // 2.
  EXPECT_EQ(count, 12);
}

TEST_F(ShPdbTermini, HeldAtomsWithoutALaterResidueAreWrittenWithTheirOwn) {
  S_OB* ob = readPeptide();
  ASSERT_NE(ob, nullptr);
  std::vector<S_RE*> r = residues(ob);
  // Clearing the residue's mask is enough to leave it out, although its atoms keep their own bits.
  // With nothing selected after residue 1, N and HN have no residue to move to and must still not
  // be lost.
  for (size_t k = 1; k < r.size(); k++) r[k]->selMask = 0;
  EXPECT_EQ(names(show(0, PDB_WRITE_END)),
            " CH3|ACE   1\n C  |ACE   1\n O  |ACE   1\n N  |ACE   1\n HN |ACE   1\n");
}

TEST_F(ShPdbTermini, BFactorsChargesAndExactNames) {
  S_OB* ob = readPeptide();
  ASSERT_NE(ob, nullptr);
  // Stored B-factors of 0 are written as 20.00.
  for (const std::string& l : atomLines(show(0, 0))) EXPECT_EQ(l.substr(54, 12), "  1.00 20.00") << l;
  std::vector<S_AT*> a = atoms(ob);
  a[0]->bfac = 7.5f;
  for (S_AT* x : a) x->charge = -0.25f;
  // Taken after the charges are set, to show that without the keyword the occupancy stays at 1.00.
  std::vector<std::string> plain = atomLines(show(0, 0));
  EXPECT_EQ(plain[0].substr(54, 12), "  1.00  7.50");
  // With charge: the partial charge and the type's radius.
  std::vector<std::string> charged = atomLines(show(0, 0, {cm_charge}));
  ASSERT_EQ(charged.size(), a.size());
  char want[16];
  for (size_t k = 0; k < a.size(); k++) {
    // The charge replaces the occupancy in columns 55-60 and the radius replaces the B-factor in
    // columns 61-66. The radius is asked from vdwRadius for the same atom, so the test does not
    // depend on its table.
    std::snprintf(want, sizeof want, "%6.2f%6.2f", -0.25, vdwRadius(a[k]));
    EXPECT_EQ(charged[k].substr(54, 12), want) << charged[k];
  }
  // exact: the stored name instead of the PDB form.
  EXPECT_EQ(atomLines(show(0, 0, {cm_exact}))[0].substr(12, 4), "CH3 ");
  // Without the keyword the padded form is back, so exact acts on one command and leaves no state
  // behind.
  EXPECT_EQ(atomLines(show(0, 0))[0].substr(12, 4), " CH3");
}

TEST_F(ShPdbTest, FieldKeywordTakesResidueNameAndNumberFromTheAtoms) {
  std::string text = atom("HETATM", 1, " C1", "LIG", 'L', 3, 0, 0, 0) + atom("HETATM", 2, " C2", "LIG", 'L', 3, 1.5, 0, 0);
  S_OB* ob = readText(text);
  ASSERT_NE(ob, nullptr);
  std::vector<S_AT*> a = atoms(ob);
  ASSERT_EQ(a.size(), 2u);
  S_ML* ml = a[0]->re->ml;
  a[0]->extra = new (ml) AtomExtra(ml);
  // Just the first atom gets fields. The second shows the fallback, residue name RES and number 0,
  // not the LIG and 3 it was read with.
  a[0]->extra->fields[KivString("_RES_")] = KivVariant(KivString("arg"));
  a[0]->extra->fields[KivString("_RESNUM_")] = KivVariant(static_cast<int64_t>(7));
  std::vector<std::string> l = atomLines(show(0, 0, {cm_field}));
  ASSERT_EQ(l.size(), 2u);
  // The record name follows the name from the field: ARG makes this an ATOM line although the atom
  // was read as HETATM.
  EXPECT_EQ(l[0].substr(0, 27), "ATOM      1  C1  ARG L   7 ");
  EXPECT_EQ(l[1].substr(0, 27), "HETATM    2  C2  RES L   0 ");
}

TEST_F(ShPdbTest, ResidueNamesRenamedInAtomLinesOnly) {
  std::string text;
  int s = 1;
  for (const char* n : {" N", " CA", " SG", " N", " CA", " CG"}) {
    text += atom("ATOM", s, n, s <= 3 ? "CYS" : "HIS", 'A', s <= 3 ? 1 : 2, s, 0, 0);
    s++;
  }
  S_OB* ob = readText(text);
  ASSERT_NE(ob, nullptr);
  std::vector<S_RE*> r = residues(ob);
  ASSERT_EQ(r.size(), 2u);
  // Name and type are changed together. The type cyss still prints as CYS, so a rename to CYX can
  // come only from the setting.
  std::strcpy(r[0]->name, "cyss");
  r[0]->rety = furety("cyss");
  // Puts both residues in one helix, so that a HELIX record beginning with the renamed residue is
  // written.
  r[0]->ss = r[1]->ss = 'H';
  // A setting is a list of from,to pairs separated by semicolons. A leading # switches off the
  // whole list and not just its first pair: in the first case his stays HIS too.
  struct Case {
    const char* setting;
    const char* first;
    const char* second;
  } cases[] = {
      {"#cyss,cyx;his,hid", "CYS", "HIS"},  // the default substitutes nothing
      {"cyss,cyx;his,hid", "CYX", "HID"},
      {"", "CYS", "HIS"},
      {"his,hid", "CYS", "HID"},
  };
  for (const Case& c : cases) {
    // The variable is set through a script as a user would do it; reported must be empty, or the
    // case would run with the previous setting.
    run(("TOOLS.writePdbRenameRes = \"" + std::string(c.setting) + "\"\n").c_str());
    ASSERT_EQ(reported, "") << c.setting;
    std::string out = show(0, PDB_WRITE_END);
    std::vector<std::string> a = atomLines(out);
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].substr(17, 3), c.first) << c.setting;
    EXPECT_EQ(a[5].substr(17, 3), c.second) << c.setting;
    EXPECT_EQ(lines(out, "SEQRES")[0].substr(19, 8), "CYS HIS ") << c.setting;
    // HELIX names the types.
    EXPECT_EQ(lines(out, "HELIX")[0].substr(15, 3), "CYS") << c.setting;
  }
  // Uses the setting left by the last case, his,hid. The second argument is the width: a short
  // name is padded to it, and a long one is cut, as glycine to gly.
  EXPECT_STREQ(stfxlere("his", 5), "hid  ");
  EXPECT_STREQ(stfxlere("glycine", 3), "gly");
}

// ---- records ----

TEST_F(ShPdbTest, HelixClassesAndSerialsModulo26) {
  std::string text;
  for (int k = 1; k <= 70; k++) text += atom("ATOM", k, " CA", "GLY", 'A', k, 3.8 * k, 0, 0);
  S_OB* ob = readText(text);
  ASSERT_NE(ob, nullptr);
  std::vector<S_RE*> r = residues(ob);
  ASSERT_EQ(r.size(), 70u);
  // Clears whatever the reader assigned, so the helices and the strand below are the ones set
  // here.
  for (S_RE* x : r) x->ss = 0;
  // Residues 1 to 11. The single-residue helices that follow sit at indices 12, 14, ... 60, which
  // are residue numbers 13 to 61, with types L and H in turn.
  for (int k = 0; k < 11; k++) r[k]->ss = 'G';  // one helix of class 5
  // 25 more helices of one residue, each after a gap.
  for (int k = 0; k < 25; k++) r[12 + 2 * k]->ss = k % 2 ? 'H' : 'L';
  r[65]->ss = r[66]->ss = 'E';
  std::vector<std::string> h = lines(show(0, 0), "HELIX");
  ASSERT_EQ(h.size(), 26u);
  EXPECT_EQ(h[0], "HELIX    1  HA GLY A    1  GLY A   11  5");
  EXPECT_EQ(h[1], "HELIX    2  HB GLY A   13  GLY A   13  6");
  EXPECT_EQ(h[2].substr(38), " 1");
  EXPECT_EQ(h[24], "HELIX   25  HY GLY A   59  GLY A   59  1");
  // Serial 26 modulo 26 is 0, and the letter is the character that many places after @, so 1 gives
  // A, 25 gives Y and 0 gives @ itself.
  EXPECT_EQ(h[25], "HELIX    0  H@ GLY A   61  GLY A   61  6");
  EXPECT_EQ(lines(show(0, 0), "SHEET"), std::vector<std::string>{"SHEET    1  SA 1 GLY A  66  GLY A  67  0"});
}

TEST_F(ShPdbTest, RemarkOfThreeLinesAndTheObjectKind) {
  S_OB* ob = readText(atom("ATOM", 1, " CA", "GLY", 'A', 1, 0, 0, 0));
  ASSERT_NE(ob, nullptr);
  // The object's remark is released with free, so its replacement has to come from malloc, which
  // strdup uses.
  free(ob->remark);
  ob->remark = strdup(("first line\nsecond\n" + std::string(70, 'x')).c_str());
  ob->type = 2;
  std::string text = show(0, PDB_WRITE_END);
  std::vector<std::string> r = lines(text, "REMARK  76");
  // A blank REMARK 76 line comes first, followed by the three lines of the text.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], "REMARK  76                                                              ");
  EXPECT_EQ(r[1], "REMARK  76 FIRST LINE");
  EXPECT_EQ(r[2], "REMARK  76 SECOND");
  // The 70 characters are cut to 61, which with the 11 of the prefix fill 72 columns.
  EXPECT_EQ(r[3], "REMARK  76 " + std::string(61, 'X'));
  EXPECT_EQ(lines(text, "EXPDTA"), std::vector<std::string>{"EXPDTA    NMR"});
  EXPECT_TRUE(lines(text, "REMARK   2").empty());
  ob->type = 3;
  EXPECT_EQ(lines(show(0, 0), "EXPDTA"), std::vector<std::string>{"EXPDTA    THEORETICAL MODEL"});
}

TEST_F(ShPdbTest, DisulphideAndLinkRecords) {
  std::string text;
  auto cys = [&](int num, double x, int serial) {
    text += atom("ATOM", serial, " CA", "CYS", 'A', num, x - 2.5, 0.5, 0) +
            atom("ATOM", serial + 1, " CB", "CYS", 'A', num, x - 1.8, 0, 0) +
            atom("ATOM", serial + 2, " SG", "CYS", 'A', num, x, 0, 0);
  };
  cys(1, 0, 1);
  // The sulphurs lie on the x axis 2.04 apart. The text has no SSBOND record, so the bond has to
  // be found from the coordinates.
  cys(10, 2.04, 4);
  S_OB* ob = readText(text);
  ASSERT_NE(ob, nullptr);
  std::vector<std::string> s = lines(show(0, PDB_WRITE_END), "SSBOND");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0], "SSBOND   1 CYS A    1    CYS A   10 ");
  // The listing of show ssbond names both sulphurs.
  build(cm_show, {});
  // shSSbond runs as a show command as well, hence the command built before the call and cleared
  // after it.
  errors = testshell::errorsOf([&] { result = shSSbond(); });
  sh->command = nullptr;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(testshell::drain(out), " a_t.a/^C1/sg <--> a_t.a/^C10/sg \t# non-VEK ssbond\n");
  // A peptide bond across two chains, from its LINK record.
  text = "LINK         C   GLY A   1                 N   GLY B   1\n";
  int serial = 1;
  for (char chain : {'A', 'B'}) {
    // Puts N of chain B at x = 3.33 - 2.4 = 0.93, about 1.06 from C of chain A at (0, 0.5).
    double x = chain == 'A' ? 0 : 3.33;
    text += atom("ATOM", serial++, " N", "GLY", chain, 1, x - 2.4, 0, 0);
    text += atom("ATOM", serial++, " CA", "GLY", chain, 1, x - 1.5, 0.9, 0);
    text += atom("ATOM", serial++, " C", "GLY", chain, 1, x - 0.0, 0.5, 0);
  }
  ASSERT_NE(readText(text), nullptr);
  EXPECT_EQ(lines(show(0, PDB_WRITE_END), "LINK"),
            std::vector<std::string>{"LINK         C   GLY A   1                 N   GLY B   1"});
}

// ---- fixed columns ----

TEST_F(ShPdbTest, SerialsAndResidueNumbersWrapInTheirColumnsWithOneWarningEach) {
  setLogical("l_warn", 1);
  std::string text;
  // Room for the whole text at once; more than 100,000 lines would otherwise be copied again and
  // again as the string grows.
  text.reserve(100010 * 81);
  // 25,001 residues of four atoms in chains of 5,000.
  int serial = 1;
  for (int r = 0; r < 25001; r++) {
    char chain = static_cast<char>('A' + r / 5000);
    int num = r % 5000 + 1;
    for (const char* n : {" N", " CA", " C", " O"})
    {
      // The input keeps its serials within five columns by starting again at 1 after 99999, while
      // the writer numbers the atoms itself and goes to 0. In r / 100 * 0.5 the integer division
      // comes first, so y grows by 0.5 per hundred residues.
      text += atom("ATOM", serial > 99999 ? serial - 99999 : serial, n, "GLY", chain, num, (r % 100) * 0.5, r / 100 * 0.5, serial % 7);
      serial++;
    }
  }
  S_OB* ob = readText(text);
  ASSERT_NE(ob, nullptr);
  std::vector<S_RE*> r = residues(ob);
  ASSERT_EQ(r.size(), 25001u);
  r[2]->number = 12345;
  r[3]->number = 32767;
  std::string out = show(0, PDB_WRITE_END);
  EXPECT_EQ(count, 100004);
  EXPECT_EQ(warnings,
            " Warning> PDB residue numbers above 9999 are written modulo 10000\n"
            " Warning> PDB atom serial numbers above 99999 are written modulo 100000\n");
  std::vector<std::string> a = atomLines(out);
  ASSERT_EQ(a.size(), 100004u);
  EXPECT_EQ(a[8].substr(0, 27), "ATOM      9  N   GLY A2345 ");
  EXPECT_EQ(a[12].substr(22, 4), "2767");
  EXPECT_EQ(a[99998].substr(0, 11), "ATOM  99999");
  // Atom 100000 becomes 0 and atom 100004 becomes 4: the serial is reduced modulo 100000 and does
  // not restart at 1.
  EXPECT_EQ(a[99999].substr(0, 11), "ATOM      0");
  EXPECT_EQ(a[100003].substr(0, 11), "ATOM      4");
  // Every line keeps its columns: the coordinates read back.
  std::vector<S_AT*> before = atoms(ob);
  // Checks about a hundred lines. The step is not a multiple of 4, so the sample goes through the
  // four atom names instead of staying on one.
  for (size_t k = 0; k < a.size(); k += 997) {
    ASSERT_EQ(a[k].size(), 78u) << a[k];
    EXPECT_NEAR(std::atof(a[k].substr(30, 8).c_str()), before[k]->x, 5e-4) << a[k];
    EXPECT_NEAR(std::atof(a[k].substr(46, 8).c_str()), before[k]->z, 5e-4) << a[k];
  }
}

// The coordinate and value columns equal printf's, also next to a
// rounding tie (0.0625 has an exact binary form), for signed zeros and
// for values too wide for their columns.
TEST_F(ShPdbTest, CoordinateColumnsRoundAsPrintf) {
  S_OB* ob = readText(atom("ATOM", 1, " CA", "GLY", 'A', 1, 0, 0, 0));
  ASSERT_NE(ob, nullptr);
  S_AT* a = atoms(ob)[0];
  // Ties depend on the digits printed: 0.0625 lies halfway at three decimals, 0.125 and 0.375 at
  // two. 1.005 only looks like a tie, having no exact binary form.
  const double values[] = {0.0625,  -0.0625, 0.0005,  -0.0004,  -0.0, 1.2345,   2.0005,    -999.9995,
                           9999.9996, 12345.678, -12345.678, 1e10, 0.125, 0.375, 99.995, 1.005};
  for (double v : values) {
    a->x = v;
    a->y = -v;
    a->z = v * 3;
    // Narrowed to float as the atom stores it; the expected text is made from the stored value,
    // because the rounding to float can move a number across a tie.
    a->occ = static_cast<float>(v);
    a->bfac = static_cast<float>(v);
    std::vector<std::string> l = atomLines(show(0, 0));
    ASSERT_EQ(l.size(), 1u);
    // The widths are minimums, so 1e10 takes 15 characters at three decimals and pushes the later
    // columns right. The buffer has room for that, and the comparison covers the full length of
    // want, not fixed columns.
    char want[128];
    // For -0.0 the comparison with 0.0f is true as well, so its B-factor is expected as 20.00,
    // while the coordinates and the occupancy keep the minus sign.
    std::snprintf(want, sizeof want, "%8.3f%8.3f%8.3f%6.2f%6.2f", v, -v, v * 3, static_cast<double>(a->occ),
                  a->bfac == 0.0f ? 20.0 : static_cast<double>(a->bfac));
    EXPECT_EQ(l[0].substr(30, std::strlen(want)), want) << v;
  }
}

}  // namespace shpdb_test
