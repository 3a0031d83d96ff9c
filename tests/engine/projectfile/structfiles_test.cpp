// Tests of the structure file writers: PDB with the models of a stored
// stack (header once, the object back in its own conformation), appending
// over "END", further selections, an unreadable stack closing the file;
// molfile and MOL2 of a real ligand; tether targets against the threshold;
// segment lines of molecules filled in code. Files written by the PDB and
// the molfile tests are read back by gemmi and RDKit, one process each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/outfile.h"
#include "engine/projectfile/structfiles.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/writeline.h"
#include "tests/sourcedir.h"

namespace structfiles_test {

using seltree::Mol;
using seltree::Res;

const char* kLig1hpv = "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2";
const int kUbiAtoms = 683;

// Lines of text beginning with prefix.
int countLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) n++;
  return n;
}

// The lines of text, in order.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

// Lines of text that are exactly line.
int countExact(const std::string& text, const std::string& line) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) n++;
  return n;
}

// x of the atom line's columns 31-38.
double lineX(const std::string& line) { return std::atof(line.substr(30, 8).c_str()); }

// Per file: "models n" and one "atoms k" line per model, or "ERROR".
const char* kGemmi = R"(
import sys
import gemmi
for path in sys.argv[1:]:
    text = open(path).read()
    try:
        st = gemmi.read_pdb_string(text)
    except Exception as e:
        print(path, "ERROR", e)
        continue
    print(path, "models", len(st))
    for model in st:
        print(path, "atoms", sum(1 for ch in model for res in ch for at in res))
)";

// Per file: "atoms bonds" of the molecule RDKit reads, or "ERROR".
const char* kRdkit = R"(
import sys
from rdkit import Chem
for path in sys.argv[1:]:
    if path.endswith(".mol"):
        m = Chem.MolFromMolFile(path, sanitize=False, removeHs=False)
    else:
        m = Chem.MolFromMol2File(path, sanitize=False, removeHs=False)
    print(path, "ERROR" if m is None else "%d %d" % (m.GetNumAtoms(), m.GetNumBonds()))
)";

class StructFilesTest : public writeline::WriteLineTest {
protected:
  void TearDown() override {
    if (wrStream()) wr(WR_CLOSE, nullptr, nullptr);
    WriteLineTest::TearDown();
  }
  int pdb(const std::string& words) { return call("pdb " + words, cm_pdb, [] { return vkWrPdb(); }); }
  int mol(const std::string& words) { return call("mol " + words, cm_mol, [] { return vkWrMol(); }); }
  int mol2(const std::string& words) { return call("mol2 " + words, cm_mol2, [] { return vkWrMol2(); }); }
  int tether(const std::string& words) { return call("tether " + words, cm_tether, [] { return wrTether(); }); }
  int segment(const std::string& words) { return call("segment " + words, cm_segment, [] { return wrSegment(); }); }
  void readUbi() {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    ASSERT_NE(ubi = sh->cuob, nullptr) << reported;
    ASSERT_EQ(VekMolob::countNat(ubi), kUbiAtoms);
  }
  void shift(double dx) {
    for (S_AT* at = obFirstAtom(ubi); at; at = at->next) at->x += dx;
  }
  std::string info(const std::string& count, const std::string& noun, const std::string& name) {
    return " Info> " + count + " " + noun + " written to file  " + name + "\n";
  }
  // Output of script run by python3 in the home folder on the files;
  // missing is the module whose absence fails the test, with its package.
  std::string python(const char* script, const std::vector<std::string>& files, const char* module,
                     const char* package) {
    testshell::writeFile(home + "/readback.py", script);
    std::string command = "/usr/bin/python3 readback.py", errors;
    for (const std::string& f : files) command += " " + f;
    std::string got = testshell::runIn(home, command, &errors);
    if (errors.find("ModuleNotFoundError") != std::string::npos)
      ADD_FAILURE() << module << " is missing: scripts/setup installs it with " << package;
    else if (got.empty())
      ADD_FAILURE() << module << " read nothing: " << errors;
    return got;
  }
  S_OB* ubi = nullptr;
};

// Three stored conformations, each shifted along x, and the object moved
// once more: the file holds the header once, models 1 to 3 with the
// stored coordinates, then "END"; the object ends where it was.
TEST_F(StructFilesTest, StackModels) {
  readUbi();
  double x0 = obFirstAtom(ubi)->x;
  run("store conf\n");
  shift(1.0);
  run("store conf\n");
  shift(1.0);
  run("store conf\nstore stack a_1ubi.\n");
  ASSERT_NE(ubi->storedStack, nullptr) << reported;
  dtStack(sh->ak);
  shift(1.0);
  ASSERT_EQ(pdb("\"m\" all"), 1) << reported;
  EXPECT_EQ(printed, info(std::to_string(3 * kUbiAtoms), "atoms", "m.pdb"));
  EXPECT_EQ(reported, "");
  std::string text = file("m.pdb");
  std::vector<std::string> v = lines(text);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.back(), "END");
  int models = 0, atoms = 0, inModel = 0;
  bool headerDone = false;
  for (const std::string& l : v) {
    if (l.rfind("MODEL", 0) == 0) {
      models++;
      EXPECT_EQ(l, "MODEL        " + std::to_string(models));  // serial in columns 11-14
      inModel = 0;
      headerDone = true;
    } else if (l.rfind("ATOM", 0) == 0 || l.rfind("HETATM", 0) == 0) {
      EXPECT_TRUE(headerDone) << "atoms before the first model";
      if (inModel++ == 0) {
        EXPECT_NEAR(lineX(l), x0 + (models - 1), 0.0015) << l;
      }
      atoms++;
    } else if (l == "ENDMDL") {
      EXPECT_EQ(inModel, kUbiAtoms) << "model " << models;
    } else if (headerDone && l != "END") {
      ADD_FAILURE() << "a record after the first model: " << l;
    }
  }
  EXPECT_EQ(models, 3);
  EXPECT_EQ(atoms, 3 * kUbiAtoms);
  EXPECT_EQ(countExact(text, "END"), 1);
  EXPECT_EQ(countExact(text, "ENDMDL"), 3);
  // Back in the conformation it had, the stack still stored in the object
  // and the shell's stack left empty.
  EXPECT_NEAR(obFirstAtom(ubi)->x, x0 + 3.0, 1e-9);
  EXPECT_NE(ubi->storedStack, nullptr);
  EXPECT_EQ(sh->ak->count, 0);
  EXPECT_EQ(wrStream(), nullptr);
}

// The keywords that shPdb reads hold for every model: with "charge" the
// charge and radius replace occupancy and B-factor in all three.
TEST_F(StructFilesTest, KeywordsHoldForEveryModel) {
  readUbi();
  run("store conf\nstore conf\nstore conf\nstore stack a_1ubi.\n");
  dtStack(sh->ak);
  ASSERT_EQ(pdb("\"c\" all charge"), 1) << reported;
  std::string text = file("c.pdb");
  int atoms = 0, occupied = 0;
  for (const std::string& l : lines(text)) {
    if (l.rfind("ATOM", 0) != 0 && l.rfind("HETATM", 0) != 0) continue;
    atoms++;
    if (l.substr(54, 6) == "  1.00") occupied++;
  }
  EXPECT_EQ(atoms, 3 * kUbiAtoms);
  EXPECT_EQ(occupied, 0) << "atoms written with their occupancy";
}

// The forms without models, each against a fresh file.
TEST_F(StructFilesTest, PdbForms) {
  readUbi();
  std::string n = std::to_string(kUbiAtoms), n2 = std::to_string(2 * kUbiAtoms);
  struct Case {
    const char* words;
    const char* file;
    int result;
    std::string printed;
    const char* reported;  // contained; "" none
    int atoms;
  } cases[] = {
      {"\"plain\"", "plain.pdb", 1, info(n, "atoms", "plain.pdb"), "", kUbiAtoms},
      {"a_1ubi. \"sel\"", "sel.pdb", 1, info(n, "atoms", "sel.pdb"), "", kUbiAtoms},
      // A further selection adds its atoms, not a second header.
      {"a_1ubi. a_1ubi. \"two\"", "two.pdb", 1, info(n2, "atoms", "two.pdb"), "", 2 * kUbiAtoms},
      {"\"nost\" all", "nost.pdb", 1, info(n, "atoms", "nost.pdb"),
       " Warning> no embedded stack in object '1ubi'", kUbiAtoms},
      {"\"nos\" nosort", "nos.pdb", 1, info(n, "atoms", "nos.pdb"), "", kUbiAtoms},
  };
  int seqres = -1;
  for (const Case& c : cases) {
    EXPECT_EQ(pdb(c.words), c.result) << c.words << reported;
    EXPECT_EQ(printed, c.printed) << c.words;
    if (*c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.words << reported;
    } else {
      EXPECT_EQ(reported, "") << c.words;
    }
    std::string text = file(c.file);
    // The header once: as many SEQRES lines as the plain file has.
    if (seqres < 0) seqres = countLines(text, "SEQRES");
    EXPECT_GT(seqres, 0);
    EXPECT_EQ(countLines(text, "SEQRES"), seqres) << c.words;
    EXPECT_EQ(countLines(text, "ATOM") + countLines(text, "HETATM"), c.atoms) << c.words;
    EXPECT_EQ(countLines(text, "MODEL"), 0) << c.words;
    EXPECT_EQ(countExact(text, "END"), 1) << c.words;
    EXPECT_EQ(lines(text).back(), "END") << c.words;
  }
}

// Appending over a file that ends in "END": the atoms only, one "END".
TEST_F(StructFilesTest, AppendOverEnd) {
  readUbi();
  ASSERT_EQ(pdb("\"a\""), 1) << reported;
  std::string first = file("a.pdb");
  ASSERT_EQ(pdb("\"a\" append"), 1) << reported;
  EXPECT_EQ(printed, " Info> " + std::to_string(kUbiAtoms) + " atoms appended to file  a.pdb\n");
  std::string text = file("a.pdb");
  EXPECT_EQ(countLines(text, "HEADER"), countLines(first, "HEADER"));
  EXPECT_EQ(countLines(text, "SEQRES"), countLines(first, "SEQRES"));
  EXPECT_EQ(countLines(text, "ATOM") + countLines(text, "HETATM"), 2 * kUbiAtoms);
  EXPECT_EQ(countExact(text, "END"), 1);
  EXPECT_EQ(lines(text).back(), "END");
  EXPECT_EQ(text.compare(0, first.size() - 4, first, 0, first.size() - 4), 0) << "the first text is kept";
  // Appending the models of a stack writes no second header either.
  run("store conf\nstore conf\nstore stack a_1ubi.\n");
  dtStack(sh->ak);
  ASSERT_EQ(pdb("\"a\" all append"), 1) << reported;
  text = file("a.pdb");
  EXPECT_EQ(countLines(text, "SEQRES"), countLines(first, "SEQRES"));
  EXPECT_EQ(countLines(text, "MODEL"), 2);
  EXPECT_EQ(countLines(text, "ATOM") + countLines(text, "HETATM"), 4 * kUbiAtoms);
  EXPECT_EQ(countExact(text, "END"), 1);
  EXPECT_EQ(lines(text).back(), "END");
}

// Nothing to write: no objects, an empty selection; no file is left.
TEST_F(StructFilesTest, NothingToWrite) {
  struct Case {
    int (*f)();
    const char* type;
    int code;
  } writers[] = {{vkWrPdb, "pdb", cm_pdb}, {vkWrMol, "mol", cm_mol}, {vkWrMol2, "mol2", cm_mol2}};
  for (const Case& w : writers) {
    EXPECT_EQ(call(std::string(w.type) + " \"none\"", w.code, w.f), 0) << w.type;
    EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << w.type << reported;
  }
  readUbi();
  for (const Case& w : writers) {
    EXPECT_EQ(call(std::string(w.type) + " a_1ubi.zzz \"none\"", w.code, w.f), 0) << w.type;
    EXPECT_NE(reported.find("empty atom selection"), std::string::npos) << w.type << reported;
  }
  EXPECT_FALSE(exists("none.pdb"));
  EXPECT_FALSE(exists("none.mol"));
  EXPECT_FALSE(exists("none.ml2"));
}

// A stack that cannot be read: false, and the file is closed so that
// later output goes back to the shell.
TEST_F(StructFilesTest, UnreadableStackClosesTheFile) {
  readUbi();
  S_COMPRESSED_AK* bad = NEW0(S_COMPRESSED_AK);
  bad->bytes = static_cast<char*>(malloc(16));
  std::memset(bad->bytes, 0x5a, 16);
  bad->size = 16;
  ubi->storedStack = bad;
  EXPECT_EQ(pdb("\"bad\" all"), 0);
  EXPECT_NE(reported.find("cannot read stack from object '1ubi'"), std::string::npos) << reported;
  EXPECT_EQ(wrStream(), nullptr);
  EXPECT_EQ(file("bad.pdb"), "");
  run("print \"after\"\n");
  EXPECT_NE(printed.find("after"), std::string::npos) << printed;
  EXPECT_EQ(file("bad.pdb"), "");
}

// Molfile and MOL2 of a real ligand: the counts, the options of the
// molfile, the default names from the object.
TEST_F(StructFilesTest, MolAndMol2) {
  ASSERT_EQ(access(kLig1hpv, R_OK), 0) << kLig1hpv << " is missing: scripts/setup installs it with pdb2pqr-doc";
  run(("read mol2 \"" + std::string(kLig1hpv) + "\"\n").c_str());
  S_OB* lig = sh->cuob;
  ASSERT_NE(lig, nullptr) << reported;
  std::string n = std::to_string(VekMolob::countNat(lig)), name = lig->name;
  struct Case {
    bool mol2;
    std::string words;
    std::string file;
    const char* starts;  // a line of the file
  } cases[] = {
      {false, "", name + ".mol", nullptr},
      {false, "\"named\" name=\"given\"", "named.mol", "given"},
      {true, "", name + ".ml2", "@<TRIPOS>MOLECULE"},
      {true, "a_" + name + ". \"sel\"", "sel.ml2", "@<TRIPOS>MOLECULE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mol2 ? mol2(c.words) : mol(c.words), 1) << c.words << reported;
    EXPECT_EQ(printed, info(n, "atoms", c.file)) << c.words;
    std::string text = file(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    if (c.starts) {
      EXPECT_NE(("\n" + text).find(std::string("\n") + c.starts + "\n"), std::string::npos) << c.file;
    }
  }
  EXPECT_NE(file(name + ".mol").find("M  END"), std::string::npos);
  // Read back by RDKit in one process: every file has the atoms and bonds
  // RDKit reads from the source.
  std::string got =
      python(kRdkit, {kLig1hpv, name + ".mol", "named.mol", name + ".ml2", "sel.ml2"}, "RDKit", "python3-rdkit");
  std::vector<std::string> v = lines(got);
  if (v.size() != 5) {
    ADD_FAILURE() << got;
    return;
  }
  std::string source = v[0].substr(v[0].find(' ') + 1);
  EXPECT_EQ(source.substr(0, n.size() + 1), n + " ") << source;
  for (size_t i = 1; i < v.size(); i++) EXPECT_EQ(v[i].substr(v[i].find(' ') + 1), source) << v[i];
}

// The PDB files of the models, of a plain write and of an append read
// back by gemmi in one process.
TEST_F(StructFilesTest, PdbReadBack) {
  readUbi();
  run("store conf\nstore conf\nstore conf\nstore stack a_1ubi.\n");
  dtStack(sh->ak);
  ASSERT_EQ(pdb("\"m\" all"), 1) << reported;
  ASSERT_EQ(pdb("\"p\""), 1) << reported;
  ASSERT_EQ(pdb("\"p\" append"), 1) << reported;
  std::string got = python(kGemmi, {"m.pdb", "p.pdb"}, "gemmi", "python3-gemmi");
  if (got.empty()) return;
  std::string n = std::to_string(kUbiAtoms), n2 = std::to_string(2 * kUbiAtoms);
  EXPECT_EQ(got, "m.pdb models 3\nm.pdb atoms " + n + "\nm.pdb atoms " + n + "\nm.pdb atoms " + n +
                     "\np.pdb models 1\np.pdb atoms " + n2 + "\n");
}

// Tether targets: the lines of the atoms whose targets lie farther than
// the threshold; zero occupancy and B-factor give the defaults.
TEST_F(StructFilesTest, Tethers) {
  S_OB* t = seltree::addObject("tgt", 1, {Mol{"B", {Res{"gly", 5, {"n", "ca", "c"}}}}});
  S_OB* ob = seltree::addObject("vk", 0, {Mol{"A", {Res{"hoh4", 7, {"n", "ca", "c", "o"}, 0, 'A', 'B'}}}});
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* tg = seltree::atomAt(t, 0);
  tg->x = a->x + 2.0;
  tg->y = 1.25;
  tg->occ = 0.5f;
  tg->bfac = 33.0f;
  seltree::atomAt(ob, 1)->vk->tetherTo = seltree::atomAt(ob, 1);  // on its atom: never written
  S_AT* b = seltree::atomAt(ob, 2);
  S_AT* near = seltree::atomAt(t, 1);
  near->x = b->x + 0.5;
  near->y = b->y;
  near->z = b->z;
  near->occ = 0.0f;
  near->bfac = 0.0f;
  a->vk->tetherTo = tg;
  b->vk->tetherTo = near;
  char far[96], close[96];
  snprintf(far, sizeof far, "ATOM      1  n   hoh A   7B   %8.3f   1.250   0.000  0.50 33.00", tg->x);
  snprintf(close, sizeof close, "ATOM      2  c   hoh A   7B   %8.3f   0.000   0.000  1.00 20.00", near->x);
  struct Case {
    const char* words;
    std::string text;
    const char* count;
  } cases[] = {
      {"\"all\"", std::string(far) + "\n" + close + "\nEND\n", "2"},
      {"\"one\" 1", std::string(far) + "\nEND\n", "1"},
      // The selection of atom c: its line under serial 1.
      {"\"sel\" a_vk.//c", std::string(close).replace(7, 4, "   1") + "\nEND\n", "1"},
      {"\"none\" 5.", "", "0"},
  };
  for (const Case& c : cases) {
    std::string name = std::string(c.words).substr(1, std::string(c.words).find('"', 1) - 1) + ".pdb";
    EXPECT_EQ(tether(c.words), 1) << c.words << reported;
    EXPECT_EQ(file(name), c.text) << c.words;
    EXPECT_EQ(printed, info(c.count, "atoms", name)) << c.words;
  }
  // Only internal-coordinate objects carry tethers.
  EXPECT_EQ(tether("a_tgt. \"cart\""), 0);
  EXPECT_NE(reported.find("[2857] no VEK object selected"), std::string::npos) << reported;
  EXPECT_FALSE(exists("cart.pdb"));
}

// Segment lines of molecules whose arrays are filled in code.
TEST_F(StructFilesTest, Segments) {
  S_OB* ob = seltree::addObject(
      "p", 0,
      {Mol{"A", {Res{"ala", 10, {"ca"}}, Res{"gly", 12, {"ca"}}, Res{"ser", 15, {"ca"}}, Res{"thr", 16, {"ca"}}}},
       Mol{"B", {Res{"ala", 1, {"ca"}}, Res{"gly", 4, {"ca"}, 0, 'A', 'X'}, Res{"ser", 9, {"ca"}}}},
       Mol{"C", {Res{"ala", 1, {"ca"}}, Res{"gly", 2, {"ca"}}}},
       Mol{"D", {Res{"ala", 3, {"ca"}}, Res{"gly", 5, {"ca"}}, Res{"ser", 8, {"ca"}}}}});
  ob->remark = strdup("a comment");
  auto res = [&](S_ML* ml, int k) {
    S_RE* re = ml->firstRes;
    while (k--) re = re->next;
    return re;
  };
  S_ML* m[4];
  m[0] = ob->firstMol;
  for (int i = 1; i < 4; i++) m[i] = m[i - 1]->next;
  // A: numbered consecutively from 10, offsets 3 and 3 reach 12 and 15.
  auto fill = [&](S_ML* ml, std::vector<S_VE> e) {
    e.push_back(S_VE{});
    ml->segments = static_cast<S_VE*>(malloc(e.size() * sizeof(S_VE)));
    std::memcpy(ml->segments, e.data(), e.size() * sizeof(S_VE));
  };
  fill(m[0], {{{res(m[0], 0)}, {1.f, 2.f, 3.f}, 0, 3, 0, '_'},
              {{res(m[0], 1)}, {4.f, 5.f, 6.f}, 3, 4, 0, 'H'},
              {{res(m[0], 2)}, {7.f, 8.f, 9.125f}, 3, 2, 0, 'E'}});
  // B: an insertion character: the numbers written with each element.
  fill(m[1], {{{res(m[1], 0)}, {0.f, 0.f, 0.f}, 0, 3, 0, '_'},
              {{res(m[1], 1)}, {1.f, 1.f, 1.f}, 3, 0, 0, 'E'},
              {{res(m[1], 2)}, {2.f, 2.f, 2.f}, 5, 0, 0, '_'}});
  // C: one segment only: skipped.
  fill(m[2], {{{res(m[2], 0)}, {0.f, 0.f, 0.f}, 0, 2, 0, '_'}, {{res(m[2], 1)}, {1.f, 1.f, 1.f}, 1, 1, 0, 'H'}});
  // D: numbers that do not follow the offsets.
  fill(m[3], {{{res(m[3], 0)}, {0.f, 0.f, 0.f}, 0, 3, 0, '_'},
              {{res(m[3], 1)}, {0.f, 0.f, 0.f}, 1, 2, 0, 'H'},
              {{res(m[3], 2)}, {0.f, 0.f, 0.f}, 3, 3, 0, 'H'}});
  // The molecules carry the bit of slot 0, as the readers leave them.
  ob->selMask |= 1u;
  for (S_ML* ml : m) ml->selMask |= 1u;
  std::string head = "p.A a comment ";
  head.resize(56, ' ');
  auto padded = [](std::string h) {
    h.resize(56, ' ');
    return h;
  };
  std::string expected =
      head + "HE 1 10 3 3 4 2 1.00 2.00 3.00 4.00 5.00 6.00 7.00 8.00 9.12\n" +
      padded("p.B a comment ") + "E_ 0 1 3 4X 5 9 -1 0.00 0.00 0.00 1.00 1.00 1.00 2.00 2.00 2.00\n" +
      padded("p.D a comment ") + "HH 0 3 1 5 3 8 2 3 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\n";
  ASSERT_EQ(segment(""), 1) << reported;
  EXPECT_EQ(file("def.seg"), expected);
  EXPECT_EQ(printed, info("3", "segment(s)", "def.seg"));
  // A head longer than 56 characters is written whole; molecules without
  // the slot's bit are left out.
  free(ob->remark);
  ob->remark = strdup(std::string(60, 'c').c_str());
  m[1]->selMask &= ~1u;
  m[3]->selMask &= ~1u;
  ASSERT_EQ(segment("\"one\""), 1) << reported;
  EXPECT_EQ(file("one.seg"), "p.A " + std::string(60, 'c') + " HE 1 10 3 3 4 2 1.00 2.00 3.00 4.00 5.00 6.00 7.00 "
                                                              "8.00 9.12\n");
  EXPECT_EQ(printed, info("1", "segment(s)", "one.seg"));
}

}  // namespace structfiles_test
