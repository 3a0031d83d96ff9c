// Tests of the SMILES writer: texts written as read, unique texts, ring
// closures (reuse, "%" numbers, more closures than perceived rings), parts,
// stereo and double-bond marks read back, the working marks left behind,
// the flag letters and helpers, and unique text under renumbering over the
// first_5K set.
#include "chem/smiles/smileswriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/kivhuffman.h"
#include "chem/model/textentry.h"
#include "tests/chem/model/chemfixture.h"

namespace smileswriter_test {

const unsigned kAsIs = 1284, kUnique = 6;

std::string text(const Chemical& c, unsigned flags) {
  KivString t = c->smiles(flags, -1);
  return t.isNull() ? std::string("<null>") : std::string(t.c_str());
}

Chemical read(const std::string& s) { return Chemical(KivString(s.c_str()), nullptr); }

// A copy of the body with the atoms in the order perm gives (new atom i is
// old atom perm[i]) and the bonds shuffled, neighbours perceived again.
Chemical reordered(const Chemical& c, const std::vector<int>& perm, std::mt19937& rng) {
  ChemicalData* d = new ChemicalData();
  int n = c->nAtoms();
  std::vector<int> where(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) where[size_t(perm[size_t(i)])] = i;
  for (int i = 0; i < n; ++i) d->addAtom(c->atom(perm[size_t(i)]));
  std::vector<int> bonds(static_cast<size_t>(c->nBonds()));
  for (size_t k = 0; k < bonds.size(); ++k) bonds[k] = int(k);
  std::shuffle(bonds.begin(), bonds.end(), rng);
  for (int k : bonds) {
    S_BO b = c->bond(k);
    b.atomA = uint16_t(where[b.atomA]);
    b.atomB = uint16_t(where[b.atomB]);
    if (rng() & 1) std::swap(b.atomA, b.atomB);
    d->addBond(b);
  }
  d->flags = c->flags;
  d->calcConnectivity(0);
  return Chemical(d);
}

// The text of a random start and random neighbour order: the renumbered
// copy written as is (Kekule bonds, hydrogen counts) and read again.
Chemical shuffled(const Chemical& c, std::mt19937& rng) {
  std::vector<int> perm(static_cast<size_t>(c->nAtoms()));
  for (size_t i = 0; i < perm.size(); ++i) perm[i] = int(i);
  std::shuffle(perm.begin(), perm.end(), rng);
  Chemical copy = reordered(c, perm, rng);
  return read(text(copy, 1024));
}

TEST(SmilesWriter, WritesTextsByFlags) {
  struct Case {
    const char* in;
    unsigned flags;
    const char* out;
  } cases[] = {
      {"OCC", kAsIs, "OCC"},
      {"OCC", kUnique, "CCO"},
      {"OC(=O)c1ccccc1Cl", kAsIs, "OC(=O)C1=CC=CC=C1[Cl]"},
      {"C1CCCCC1C1CCCCC1", kAsIs, "C1CCCCC1C1CCCCC1"},  // ring numbers reused
      {"c1ccccc1", kAsIs, "C1=CC=CC=C1"},
      {"c1ccccc1", kUnique, "c1ccccc1"},
      {"c1ccccc1", 2, "c1ccccc1"},                     // "u" implies "a"
      {"c1ccccc1", 16, "c1ccccc1"},
      {"c1ccccc1", 0, "C1=CC=CC=C1"},
      {"CCCl", 0, "CC[Cl]"},
      {"BrCC", kUnique, "CC[Br]"},
      {"[Na+].[Cl-]", 0, "[Na+].[Cl-]"},                // "A.B"
      {"CC.O", kUnique, "CC.O"},
      {"C=CC#N", 8, "A=AA#A"},                          // "t"
      {"C=CC#N", 32, "CCCN"},                           // "b"
      {"C[NH3+]", kAsIs, "C[NH3+]"},
      {"F/C=C/F", kAsIs, "F/C=C/F"},
      {"F/C=C\\F", kAsIs, "F\\C=C/F"},
      {"C(/F)=C/F", kAsIs, "C(/F)=C/F"},
      {"F/C=C/F", 0, "FC=CF"},
      {"N[C@@H](C)C(=O)O", kAsIs, "N[C@@H](C)C(=O)O"},
      {"N[C@@H](C)C(=O)O", 0, "NC(C)C(=O)O"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(read(c.in), c.flags), c.out) << c.in << " " << c.flags;
}

TEST(SmilesWriter, NoAtomsGiveTheNullText) {
  Chemical empty(new ChemicalData());
  EXPECT_TRUE(empty->smiles(kAsIs, -1).isNull());
  EXPECT_TRUE(empty->smiles(kUnique, -1).isNull());
}

TEST(SmilesWriter, StartAtomAndStarStart) {
  Chemical c = read("OCC.N");
  EXPECT_EQ(std::string(c->smiles(0, 2).c_str()), "CCO");  // only the part of the start atom
  Chemical s = read("CC*");
  EXPECT_EQ(std::string(s->smiles(1u << 12, -1).c_str()), "*CC");
  EXPECT_EQ(std::string(s->smiles((1u << 12) | kUnique, -1).c_str()), "*CC");
}

// Ring numbers above 9 are written with "%", and every later number of the
// same atom too, so the text reads back as the same chemical.
TEST(SmilesWriter, PercentNumbersAfterTen) {
  // The atom that closes ring 10 opens ring 1 next: "%10%1", not "%101".
  std::string in = "C123456789%10CC1CC2CC3CC4CC5CC6CC7CC8CC9CC%10%11CC%11";
  Chemical c = read(in);
  ASSERT_TRUE(c.data());
  std::string out = text(c, 0);
  EXPECT_EQ(out, "C123456789%10CC1CC2CC3CC4CC5CC6CC7CC8CC9CC%10%1CC1");
  Chemical back = read(out);
  ASSERT_TRUE(back.data()) << out;
  EXPECT_EQ(back->nAtoms(), c->nAtoms()) << out;
  EXPECT_EQ(back->nBonds(), c->nBonds()) << out;
  EXPECT_EQ(text(back, kUnique), text(c, kUnique));
  EXPECT_EQ(std::string(getrngnum_str(2, true).c_str()), "%2");
  EXPECT_EQ(std::string(getrngnum_str(2, false).c_str()), "2");
  EXPECT_EQ(std::string(getrngnum_str(10, false).c_str()), "%10");
}

// Closures beyond the perceived rings: a 100-ring (not perceived) and a
// chemical without tree marks whose every bond closes a ring.
TEST(SmilesWriter, ClosureNumbersGrowOnDemand) {
  Chemical ring = carbonRing(100);
  std::string out = text(ring, 0);
  EXPECT_EQ(out, "C1" + std::string(98, 'C') + "C1");
  Chemical back = read(out);
  EXPECT_EQ(back->nAtoms(), 100);
  EXPECT_EQ(back->nBonds(), 100);
  EXPECT_EQ(text(ring, kUnique), "C1" + std::string(99, 'C') + "1");

  // Twelve atoms all bonded to each other: 55 closures at most at a time.
  std::vector<std::array<int, 3>> bonds;
  for (int i = 0; i < 12; ++i)
    for (int j = i + 1; j < 12; ++j) bonds.push_back({i, j, BT_SINGLE});
  Chemical dense = chemFrom(std::vector<int>(12, EL_C), bonds);
  std::string t = text(dense, 0);
  Chemical again = read(t);
  EXPECT_EQ(again->nAtoms(), 12) << t;
  EXPECT_EQ(again->nBonds(), 66) << t;
}

// Stereo and double-bond geometry read back from the written text.
TEST(SmilesWriter, StereoMarksReadBack) {
  const char* cases[] = {
      "N[C@@H](C)C(=O)O", "N[C@H](C)C(=O)O",  "[C@@H](N)(C)C(=O)O", "C[C@](F)(Cl)Br",
      "F/C=C/F",          "F/C=C\\F",         "C(/F)=C/F",          "O[C@H]1CC[C@@H](C)CC1", "C/C=C(/F)C(=O)O",  "CC/C=C/C",
  };
  for (const char* s : cases) {
    Chemical c = read(s);
    std::string want = text(c, kUnique | 4 | 256);
    EXPECT_EQ(text(read(text(c, kAsIs)), kUnique | 4 | 256), want) << s << " as " << text(c, kAsIs);
    EXPECT_EQ(text(read(want), kUnique | 4 | 256), want) << s;
  }
  // Mirror images stay apart.
  EXPECT_NE(text(read("N[C@@H](C)C(=O)O"), kUnique | 4), text(read("N[C@H](C)C(=O)O"), kUnique | 4));
  EXPECT_NE(text(read("F/C=C/F"), kUnique | 256), text(read("F/C=C\\F"), kUnique | 256));
}

// Ranks, written marks and tree marks of the walk are put back; the arrow
// bond keeps its direction; "/" marks stay.
TEST(SmilesWriter, WorkingMarksPutBack) {
  Chemical c = read("OC(=O)c1ccccc1CC(N)C");
  std::vector<uint32_t> ranks, flags;
  for (int i = 0; i < c->nAtoms(); ++i) {
    ranks.push_back(c->atom(i).cipRank);
    flags.push_back(c->atom(i).flags);
  }
  std::string first = text(c, kUnique);
  for (int i = 0; i < c->nAtoms(); ++i) {
    EXPECT_EQ(c->atom(i).cipRank, ranks[size_t(i)]) << i;
    EXPECT_EQ(c->atom(i).flags, flags[size_t(i)]) << i;
  }
  for (int k = 0; k < c->nBonds(); ++k) EXPECT_FALSE(c->bond(k).flags & BO_SWAP_ENDS) << k;
  EXPECT_EQ(text(c, kUnique), first);
  EXPECT_EQ(text(c, kAsIs), "OC(=O)C1=CC=CC=C1CC(N)C");

  Chemical t = read("F/C=C/F");
  text(t, kAsIs);
  int marked = 0;
  for (int k = 0; k < t->nBonds(); ++k) marked += (t->bond(k).flags & (BO_DIR_UP | BO_DIR_DOWN)) != 0;
  EXPECT_EQ(marked, 2);
}

TEST(SmilesWriter, LabelsAndCoordinates) {
  Chemical c = read("OCC");
  c->atom(0).text = "a";
  c->atom(2).text = "c";
  EXPECT_EQ(text(c, 1u << 6), "OCC");
  EXPECT_EQ(std::string(c->labelList.c_str()), "a,,c");
  for (int i = 0; i < 3; ++i) {
    c->atom(i).x = float(i);
    c->atom(i).y = 0.5f;
  }
  c->setDim(2, false);
  EXPECT_EQ(text(c, 1u << 17), "OCC|0.00,0.50,1.00,0.50,2.00,0.50");
  // Compressed text with a plain coordinate suffix.
  std::string packed = text(c, (1u << 17) | (1u << 20));
  std::string code(huffman_encode_smiles(KivString("OCC")).c_str());
  EXPECT_EQ(packed, code + "|0.00,0.50,1.00,0.50,2.00,0.50");
  EXPECT_EQ(std::string(huffman_decode_smiles(KivString(code.c_str())).c_str()), "OCC");
}

TEST(SmilesWriter, FlagLettersAndHelpers) {
  struct Case {
    const char* letters;
    unsigned flags;
  } cases[] = {{"us", 6}, {"u", 2}, {"t a b", 8 | 16 | 32}, {"", 0}, {"xyz", 0}, {"su", 6}};
  for (const Case& c : cases) EXPECT_EQ(ChemicalData::str2smilesFlags(c.letters), c.flags) << c.letters;

  struct Perm {
    std::vector<int> v;
    int parity;
  } perms[] = {{{1, 2, 3}, 0}, {{2, 1, 3}, 1}, {{3, 2, 1}, 1}, {{2, 3, 1}, 0}, {{4, 3, 2, 1}, 0}, {{}, 0}};
  for (Perm& p : perms) {
    std::vector<int> v = p.v;
    EXPECT_EQ(permutationParity(int(v.size()), v.data()), p.parity);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  }
}

// Atoms that refinement cannot tell apart without being equivalent: every
// ring atom below has two CH2 neighbours, so the first tie break decides
// whether the text starts in the eight-ring or in a four-ring.
TEST(SmilesWriter, UniqueWhereRefinementLeavesFalseTies) {
  const char* forms[] = {"C1CCCCCCC1.C1CCC1.C1CCC1", "C1CCC1.C1CCCCCCC1.C1CCC1",
                         "C1CCC1.C1CCC1.C1CCCCCCC1", "C1CCCCC1.C1CCC1C1CCC1"};
  std::string want = text(read(forms[0]), kUnique);
  EXPECT_EQ(want, "C1CCC1.C1CCC1.C1CCCCCCC1");
  std::mt19937 rng(3);
  for (int f = 0; f < 3; ++f) {
    Chemical c = read(forms[f]);
    EXPECT_EQ(text(c, kUnique), want) << forms[f];
    for (int k = 0; k < 5; ++k) EXPECT_EQ(text(shuffled(c, rng), kUnique), want) << forms[f];
  }
}

// Symmetric structures: the text is unique and the search stays small.
TEST(SmilesWriter, SymmetricStructuresAreFast) {
  const char* cases[] = {
      "C12C3C4C1C5C2C3C45",      // cubane
      "C1C2CC3CC1CC(C2)C3",      // adamantane
      "Cc1c(C)c(C)c(C)c(C)c1C",
      "C(C(C)(C)C)(C(C)(C)C)(C(C)(C)C)C(C)(C)C",
      "FC(F)(F)C(C(F)(F)F)(C(F)(F)F)C(F)(F)F",
  };
  std::mt19937 rng(7);
  for (const char* s : cases) {
    Chemical c = read(s);
    ASSERT_TRUE(c.data()) << s;
    std::string u = text(c, kUnique);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(text(shuffled(c, rng), kUnique), u) << s;
  }
  std::string chain(2000, 'C');
  EXPECT_EQ(text(read(chain), kUnique), chain);
}

// Every molecule of the set, written from a random start with random
// neighbour order, gives the same unique text; a unique text read back
// gives itself again, and with hydrogen counts the same formula.
TEST(SmilesWriter, UniqueTextUnderRenumberingOverFirst5K) {
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(lines.empty()) << "rdkit-data: " << kFirst5K;
  std::mt19937 rng(2615);
  int failures = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    Chemical c = read(lines[i]);
    if (!c.data() || c->nAtoms() == 0) continue;
    std::string u = text(c, kUnique);
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      std::string v = text(shuffled(c, rng), kUnique);
      ok = v == u;
      if (!ok && failures < 5) ADD_FAILURE() << "line " << i + 1 << " " << lines[i] << "\n " << u << "\n " << v;
    }
    std::string again = text(read(u), kUnique);
    if (again != u) {
      ok = false;
      if (failures < 5) ADD_FAILURE() << "line " << i + 1 << " not idempotent: " << u << " -> " << again;
    }
    Chemical h = read(text(c, kUnique | 1024));
    if (h->nAtoms() != c->nAtoms() || h->formula(false, false) != c->formula(false, false)) {
      ok = false;
      if (failures < 5) ADD_FAILURE() << "line " << i + 1 << " formula or atoms differ: " << lines[i];
    }
    if (!ok) ++failures;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace smileswriter_test
