// Tests of the MOL2 reader: the installed MOL2 files read whole (molecules,
// atom and bond counts as their molecule records say), atom and bond types,
// "am" bonds of aromatic rings, property records, molecules kept apart,
// counts that announce more than arrives, bad bond lines, the failure
// before any record and the progress callback that stops a read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/model/molreader.h"

namespace mol2reader_test {

GVector<Chemical> readText(const std::string& text, bool* ok, KivString* msg = nullptr,
                           Chemical::Mol2Progress progress = nullptr) {
  StringKivIn in(KivString(text.c_str()));
  GVector<Chemical> out;
  *ok = Chemical::readMol2(in, out, msg, progress);
  return out;
}

std::string molecule(const char* name, const std::string& counts,
                     const std::vector<std::string>& atoms, const std::vector<std::string>& bonds,
                     const std::string& tail = "") {
  std::string t = "@<TRIPOS>MOLECULE\n" + std::string(name) + "\n" + counts + "\nSMALL\nNO_CHARGES\n";
  t += "@<TRIPOS>ATOM\n";
  for (const std::string& a : atoms) t += a + "\n";
  t += "@<TRIPOS>BOND\n";
  for (const std::string& b : bonds) t += b + "\n";
  return t + tail;
}

// The atom and bond counts of each molecule record of a file.
std::vector<std::pair<int, int>> headerCounts(const char* path) {
  std::ifstream in(path);
  std::vector<std::pair<int, int>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("@<TRIPOS>MOLECULE") == std::string::npos) continue;
    std::getline(in, line);
    std::getline(in, line);
    std::istringstream f(line);
    int a = 0, b = 0;
    f >> a >> b;
    out.emplace_back(a, b);
  }
  return out;
}

TEST(Mol2Reader, ReadsTheInstalledFiles) {
  struct File {
    const char* path;
    const char* package;
    size_t molecules;
  };
  const File files[] = {
      {"/usr/share/pymol/test/dat/small03.mol2", "pymol-data", 16},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1ABF.mol2", "pdb2pqr-doc", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2", "pdb2pqr-doc", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPX.mol2", "pdb2pqr-doc", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1QBS.mol2", "pdb2pqr-doc", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1XL5.mol2", "pdb2pqr-doc", 1},
  };
  for (const File& f : files) {
    ASSERT_EQ(access(f.path, R_OK), 0) << f.path << " is missing: install " << f.package;
    std::vector<std::pair<int, int>> want = headerCounts(f.path);
    ASSERT_EQ(want.size(), f.molecules) << f.path;
    KivIn in(f.path, 0, false);
    GVector<Chemical> got;
    KivString msg;
    ASSERT_TRUE(Chemical::readMol2(in, got, &msg, nullptr)) << f.path << ": " << msg.c_str();
    ASSERT_EQ(size_t(got.size()), f.molecules) << f.path;
    for (int m = 0; m < got.size(); ++m) {
      SCOPED_TRACE(std::string(f.path) + " molecule " + std::to_string(m + 1));
      EXPECT_EQ(got[m]->nAtoms(), want[size_t(m)].first);
      EXPECT_EQ(got[m]->nBonds(), want[size_t(m)].second);
      EXPECT_EQ(got[m]->dim(), 3);
      for (int i = 0; i < got[m]->nAtoms(); ++i) EXPECT_NE(got[m]->atom(i).element(), EL_ANY) << i;
    }
  }
  KivIn in("/usr/share/pymol/test/dat/small03.mol2", 0, false);
  GVector<Chemical> got;
  ASSERT_TRUE(Chemical::readMol2(in, got, nullptr, nullptr));
  EXPECT_STREQ(got[0]->name.c_str(), "AGLYSL01");
  EXPECT_EQ(got[0]->atom(7).element(), EL_N);
  EXPECT_GE(got[0]->propIndexByName("SUBSTRUCTURE"), 0);
  EXPECT_GE(got[0]->propIndexByName("COMMENT"), 0);
}

TEST(Mol2Reader, AtomAndBondTypes) {
  bool ok = false;
  GVector<Chemical> out = readText(
      molecule("types", "5 4",
               {"1 C1 0.0 0.0 0.0 C.ar", "2 N1 1.4 0.0 0.0 N.pl3", "3 CL 2.8 0.0 0.0 Cl",
                "4 X 4.2 0.0 0.0 Zz.9", "5 O 5.6 0.0 0.0 O.2"},
               {"1 1 2 ar", "2 3 2 am", "3 3 4 xx", "4 5 4 2"}),
      &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(out.size(), 1);
  const Chemical& c = out[0];
  ASSERT_EQ(c->nAtoms(), 5);
  EXPECT_EQ(c->atom(0).element(), EL_C);
  EXPECT_EQ(c->atom(1).element(), EL_N);
  EXPECT_EQ(c->atom(2).element(), 17);
  EXPECT_EQ(c->atom(3).element(), EL_ANY);
  EXPECT_FLOAT_EQ(c->atom(4).x, 5.6f);
  ASSERT_EQ(c->nBonds(), 4);
  // Origin and target exchanged; "ar" outside a ring becomes single.
  EXPECT_EQ(c->bond(0).atomA, 1);
  EXPECT_EQ(c->bond(0).atomB, 0);
  EXPECT_EQ(c->bond(0).type, BT_SINGLE);
  EXPECT_EQ(c->bond(1).type, BT_SINGLE);
  EXPECT_EQ(c->bond(2).type, BT_SINGLE);
  EXPECT_EQ(c->bond(3).type, BT_DOUBLE);
  EXPECT_EQ(c->dim(), 2);
  EXPECT_STREQ(c->name.c_str(), "types");
}

// "am" bonds of an aromatic ring (as some writers type the ring bonds of a
// pyridinium's nitrogen) read as the ring's aromatic bonds: the pyridinium
// with two "am" ring bonds is the one written with "ar" bonds; an "am"
// bond outside a ring of aromatic bonds (an amide) stays single.
TEST(Mol2Reader, AmideBondsOfAnAromaticRing) {
  const std::vector<std::string> atoms = {"1 N1 0.0 1.4 0.0 N.ar",  "2 C2 1.2 0.7 0.0 C.ar",  "3 C3 1.2 -0.7 0.0 C.ar",
                                          "4 C4 0.0 -1.4 0.0 C.ar", "5 C5 -1.2 -0.7 0.0 C.ar", "6 C6 -1.2 0.7 0.0 C.ar",
                                          "7 C7 0.0 2.9 0.0 C.3"};
  std::string text[2];
  for (int k = 0; k < 2; k++) {
    const char* t = k ? "am" : "ar";
    text[k] = molecule("pyridinium", "7 7", atoms,
                       {std::string("1 1 2 ") + t, "2 2 3 ar", "3 3 4 ar", "4 4 5 ar", "5 5 6 ar",
                        std::string("6 6 1 ") + t, "7 1 7 1"});
  }
  bool ok = false;
  GVector<Chemical> ar = readText(text[0], &ok);
  ASSERT_TRUE(ok);
  GVector<Chemical> am = readText(text[1], &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(ar.size(), 1);
  ASSERT_EQ(am.size(), 1);
  EXPECT_EQ(std::string(am[0]->smiles(6, -1).c_str()), std::string(ar[0]->smiles(6, -1).c_str()));
  for (int k = 0; k < am[0]->nBonds(); k++)
    EXPECT_EQ(am[0]->bond(k).flags & BO_MARKED, 0u) << k;
  GVector<Chemical> amide = readText(
      molecule("amide", "4 3", {"1 C1 0.0 0.0 0.0 C.3", "2 C2 1.5 0.0 0.0 C.2", "3 O 2.2 1.2 0.0 O.2",
                                "4 N 2.2 -1.2 0.0 N.am"},
               {"1 1 2 1", "2 2 3 2", "3 2 4 am"}),
      &ok);
  ASSERT_EQ(amide.size(), 1);
  EXPECT_EQ(amide[0]->bond(2).type, BT_SINGLE);
}

TEST(Mol2Reader, PropertyRecordsStayWithTheirMolecule) {
  std::string atoms2[] = {"1 C 0 0 0 C.3", "2 O 1.4 0 0 O.3"};
  std::string first = molecule("one", "2 1", {atoms2[0], atoms2[1]}, {"1 1 2 1"},
                               "@<TRIPOS>SUBSTRUCTURE\n   1  AGLY    1\n@<TRIPOS>Count\n12\n");
  std::string second = molecule("two", "2 1", {atoms2[0], atoms2[1]}, {"1 1 2 1"},
                                "@<TRIPOS>Value\n 2.5\n");
  bool ok = false;
  GVector<Chemical> out = readText("# comment\n\n" + first + second, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(out.size(), 2);
  ASSERT_EQ(out[0]->props.size(), 2);
  EXPECT_STREQ(out[0]->props[0].first.c_str(), "SUBSTRUCTURE");
  EXPECT_STREQ(out[0]->props[0].second.toString().c_str(), "   1  AGLY    1");
  EXPECT_EQ(out[0]->props[1].second.type(), KV_Int);
  ASSERT_EQ(out[1]->props.size(), 1);
  EXPECT_STREQ(out[1]->props[0].first.c_str(), "Value");
  EXPECT_EQ(out[1]->props[0].second.type(), KV_Real);
  EXPECT_STREQ(out[1]->name.c_str(), "two");
}

TEST(Mol2Reader, CountsAndBondLinesFromUntrustedText) {
  // A molecule record announcing far more than arrives reads what is there;
  // bonds naming atoms past the header's count or beyond its bond count
  // are dropped, and so is a bond to an atom that never arrived.
  bool ok = false;
  GVector<Chemical> out = readText(
      molecule("big", "1000000000 2", {"1 C 0 0 0 C.3", "2 C 1.5 0 0 C.3"},
               {"1 1 2 1", "2 1 1000000001 1", "3 2 7 1", "4 1 2 2"}),
      &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(out.size(), 1);
  EXPECT_EQ(out[0]->nAtoms(), 2);
  ASSERT_EQ(out[0]->nBonds(), 1);
  EXPECT_EQ(out[0]->bond(0).type, BT_SINGLE);

  // An "am" bond between atoms that never arrived closes no ring.
  GVector<Chemical> lost = readText(molecule("lost", "8 2", {"1 C 0 0 0 C.3", "2 C 1.5 0 0 C.3"},
                                             {"1 1 2 1", "2 7 8 am"}),
                                    &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(lost.size(), 1);
  EXPECT_EQ(lost[0]->nBonds(), 1);

  GVector<Chemical> few = readText(molecule("few", "2 0", {"1 C 0 0 0 C.3", "2 C 1 0 0 C.3"},
                                            {"1 1 2 1"}),
                                   &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(few[0]->nBonds(), 0);
}

TEST(Mol2Reader, DataBeforeAnyRecordFails) {
  bool ok = true;
  KivString msg;
  std::string good = molecule("ok", "1 0", {"1 C 0 0 0 C.3"}, {});
  GVector<Chemical> out = readText("1 C 0 0 0 C.3\n" + good, &ok, &msg);
  EXPECT_FALSE(ok);
  EXPECT_STREQ(msg.c_str(), "stopped at line 1");
  EXPECT_EQ(out.size(), 0);
  // A line that only begins like a record header is no record either.
  out = readText("@<TRI\n" + good, &ok, &msg);
  EXPECT_FALSE(ok);
  EXPECT_STREQ(msg.c_str(), "stopped at line 1");
  EXPECT_EQ(out.size(), 0);
  // After a molecule only a record header can come first: nothing is lost.
  out = readText(good + good, &ok, &msg);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out.size(), 2);
}

int progressCalls = 0;
int stopAtOnce(const char* text, int) {
  ++progressCalls;
  return std::string(text) == "." ? 1 : 0;
}

TEST(Mol2Reader, ProgressCanStopTheRead) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += molecule("m", "1 0", {"1 C 0 0 0 C.3"}, {});
  progressCalls = 0;
  bool ok = false;
  GVector<Chemical> out = readText(text, &ok, nullptr, stopAtOnce);
  EXPECT_TRUE(ok);
  // Line 200 stops the read: 200 lines of 8-line molecules.
  EXPECT_EQ(out.size(), 25);
  EXPECT_EQ(progressCalls, 3);  // "Reading", ".", "Done"
}

}  // namespace mol2reader_test
