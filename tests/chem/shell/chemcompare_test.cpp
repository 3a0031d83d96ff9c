// Tests of chemical array comparison and multi-pattern matching: exact
// comparison by unique SMILES (self and two arrays, stereo, salts,
// explicit hydrogens, null elements, table marks), the substructure
// comparison, the covering of atoms by an ordered pattern list, the
// multi-pattern match and its names (labels, names, formulas, a pattern
// table, a filter file), replacement in place, and the atom-pair
// potentials over a PMF table made in the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/bestsuper.h"
#include "chem/shell/chemcompare.h"
#include "chem/shell/chemhandles.h"
#include "engine/objects/model/objtree.h"  // S_ATCD_
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/sourcedir.h"

namespace chemcompare_test {

// Owns the chemicals of one case, by SMILES ("" for a null element).
struct Batch {
  // Holds one reference per non-null element, given back by free_chemical in the destructor.
  // Copying is deleted because two Batches with the same pointers would give each reference back
  // twice.
  std::vector<ChemicalData*> c;
  explicit Batch(const std::vector<const char*>& smiles) {
    // The null keeps its place in the vector, so positions reported by the calls under test match
    // positions in the SMILES list. An entry must be a text, since its first character is read.
    for (const char* s : smiles) c.push_back(*s ? chemical_from_smiles(s, nullptr, 0) : nullptr);
  }
  ~Batch() {
    for (ChemicalData* d : c) free_chemical(d);
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ChemicalData* const* data() const { return c.data(); }
  int size() const { return int(c.size()); }
  // A null element gives "-", which keeps it apart from a chemical whose text came back null and
  // gives "". The C string is copied before it is freed.
  std::string smiles(int i) const {
    if (!c[size_t(i)]) return "-";
    char* s = chemical_as_smiles(c[size_t(i)], true, false);
    std::string r = s ? s : "";
    std::free(s);
    return r;
  }
};

// A table of n rows with nothing but the row words, for the marks.
struct Rows {
  // table.ms points into this buffer, so the vector must not be resized once the table is in use.
  std::vector<int> words;
  S_VATB table{};
  explicit Rows(int n) : words(size_t(n), 0) {
    table.ms = words.data();
    table.nRow = n;
  }
  // The 1-based rows carrying the comparison mark, blank-separated.
  std::string marked() const {
    std::string s;
    // The test is on the mark bit alone, so other bits in a row word do not show. With the mark in
    // the second and third word the result is "2 3".
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i] & int(CMP_ROW_MARK)) s += (s.empty() ? "" : " ") + std::to_string(i + 1);
    return s;
  }
};

// Reads just the first n entries, so what lies behind the returned count has no effect; n = 0
// gives "", which the case tables use for "no hits".
std::string join(const int* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(v[i]);
  return s;
}

std::string join(const NumVector<int>& v) {
  std::string s;
  for (int i = 0; i < v.size(); ++i) s += (i ? " " : "") + std::to_string(v[i]);
  return s;
}

// Texts of a names result, "|"-joined; the heap form is freed.
std::string texts(char** names, int n, bool heap) {
  // Three outcomes stay distinct: no array is "(null)", a null entry is "(none)", and an empty
  // name adds nothing between the bars, so "a", "", "b" give "a||b".
  if (!names) return "(null)";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += (i ? "|" : "") + std::string(names[i] ? names[i] : "(none)");
    // Each text is freed after it was copied into s, and the array itself after the loop. With
    // heap false the memory is not the caller's to free.
    if (heap) std::free(names[i]);
  }
  if (heap) std::free(names);
  return s;
}

using CompareTest = chemtablefixture::ChemTableReaderTest;

// Phenol started at the oxygen, started in the ring, and written with alternating double bonds.
// They compare equal only if the key depends neither on atom order nor on how the aromatic ring is
// written.
const char kPhenol1[] = "Oc1ccccc1", kPhenol2[] = "c1ccc(O)cc1", kPhenol3[] = "C1=CC=C(O)C=C1";

TEST_F(CompareTest, ExactComparison) {
  struct Case {
    const char* what;
    std::vector<const char*> a;
    std::vector<const char*> b;  // empty: self-comparison
    uint64_t options;
    // 1-based positions in A. In a self-comparison a position is listed when an earlier element
    // equals it, so phenol at 2, 5 and 9 gives "5 9" without the 2.
    const char* positions;
    const char* marksA;
    // Against a second array B is marked at the lowest equal row: ethanol stands at rows 2 and 3
    // of B, and "2" is expected. A self-comparison passes no B table, so this is empty.
    const char* marksB;
  };
  const uint64_t E = CMP_EXACT;
  const Case cases[] = {
      {"one structure at 2, 5, 9, written three ways",
       {"CCO", kPhenol1, "CCN", "CCC", kPhenol2, "CCCl", "CS", "CCBr", kPhenol3, "CN"}, {}, E, "5 9", "5 9", ""},
      {"enantiomers are equal without stereo", {"C[C@H](N)C(=O)O", "C[C@@H](N)C(=O)O"}, {}, E, "2", "2", ""},
      {"and differ with it", {"C[C@H](N)C(=O)O", "C[C@@H](N)C(=O)O"}, {}, E | CMP_STEREO, "", "", ""},
      {"the main fragment is compared", {"CCN", "CCN.Cl"}, {}, E, "2", "2", ""},
      {"unless salt", {"CCN", "CCN.Cl"}, {}, E | CMP_SALT, "", "", ""},
      {"explicit hydrogens do not count", {"[H]OC([H])([H])[H]", "CO"}, {}, E, "2", "2", ""},
      {"null elements equal one another", {"", "C", "", "N"}, {}, E, "3", "3", ""},
      {"three in A, two in B: all of A, B's lower row", {"CCO", "CN", "OCC", "C(O)C"}, {"CS", "CCO", "OCC"}, E,
       "1 3 4", "1 3 4", "2"},
      {"nothing in common", {"CCO", "CN"}, {"CS"}, E, "", "", ""},
      {"no mode bit: nothing done", {"CCO", "CCO"}, {}, CMP_GROUP, "", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Batch a(k.a), b(k.b);
    Rows ta(a.size()), tb(b.size());
    // No valid position is -1, so an entry that was counted but not written shows up in the joined
    // text.
    std::vector<int> out(size_t(a.size() + 1), -1);
    // Self-comparison is asked for by a null B. It is passed explicitly, because data() of an
    // empty vector need not be null.
    const bool self = k.b.empty();
    int n = cmp_chemarrays(a.data(), a.size(), self ? nullptr : b.data(), b.size(), out.data(), k.options, 0,
                           &ta.table, self ? nullptr : &tb.table);
    EXPECT_EQ(join(out.data(), n), k.positions);
    EXPECT_EQ(ta.marked(), k.marksA);
    EXPECT_EQ(tb.marked(), k.marksB);
    // Without an output array the count is the same.
    EXPECT_EQ(cmp_chemarrays(a.data(), a.size(), self ? nullptr : b.data(), b.size(), nullptr, k.options, 0,
                             nullptr, nullptr),
              n);
  }
}

TEST_F(CompareTest, ExactKeysLeaveTheChemicalsAlone) {
  // Both come to methanol once hydrogens and the salt part are set aside, hence one duplicate. If
  // that were done on the caller's chemicals instead of elsewhere, the atom counts taken here
  // would drop.
  Batch a({"[H]OC([H])([H])[H]", "CO.Cl"});
  const int atoms0 = a.c[0]->nAtoms(), atoms1 = a.c[1]->nAtoms();
  int out[2];
  EXPECT_EQ(cmp_chemarrays(a.data(), 2, nullptr, 0, out, CMP_EXACT, 0, nullptr, nullptr), 1);
  EXPECT_EQ(a.c[0]->nAtoms(), atoms0);
  EXPECT_EQ(a.c[1]->nAtoms(), atoms1);
}

// rdkit-data's NCI set against the peer's canonical SMILES: with salt (the
// whole molecule, as the peer keys it) the self-comparison reports exactly
// the molecules whose key an earlier one had, among those the peer reads.
TEST_F(CompareTest, AgreesWithThePeerOnRealData) {
  const char* set = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  // A missing data set fails the test rather than skipping it.
  ASSERT_EQ(access(set, R_OK), 0) << set << " is missing: install rdkit-data";
  std::string cmd = "/usr/bin/python3 " + testsource::sourceDir() + "/tools/chem/peer_duplicates.py " + set;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<int> peerDups, refused;
  // verdict has room for 31 characters and the terminator, which is the width given to sscanf
  // below.
  char line[256], verdict[32];
  // After the loop this holds the number from the last line that parsed. It must equal the count
  // of SMILES read here, or the positions of the two sides would not mean the same molecules.
  int position = 0;
  while (fgets(line, sizeof line, p))
    if (std::sscanf(line, "%d %31s", &position, verdict) == 2) {
      if (!std::strcmp(verdict, "dup")) peerDups.insert(position);
      if (!std::strcmp(verdict, "refused")) refused.insert(position);
    }
  // popen starts a shell and succeeds even if the command in it cannot run. That failure appears
  // in the exit status, checked here before incomplete sets are compared.
  ASSERT_EQ(pclose(p), 0) << "python3-rdkit is needed";
  std::vector<std::string> smiles;
  std::ifstream in(set);
  // The SMILES ends at the first blank or tab. Without one, find_first_of gives npos and substr
  // takes the whole line.
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) smiles.push_back(l.substr(0, l.find_first_of(" \t")));
  ASSERT_EQ(int(smiles.size()), position);
  // These pointers lead into the strings of smiles, which must stay unchanged until the Batch is
  // built.
  std::vector<const char*> texts;
  for (const std::string& s : smiles) texts.push_back(s.c_str());
  Batch b(texts);
  std::vector<int> out(smiles.size());
  const int n = cmp_chemarrays(b.data(), b.size(), nullptr, 0, out.data(), CMP_EXACT | CMP_SALT, 0, nullptr, nullptr);
  // Hits on molecules the peer refused are dropped, as the peer gives no duplicate verdict for
  // them.
  std::set<int> ours;
  for (int i = 0; i < n; ++i)
    if (!refused.count(out[size_t(i)])) ours.insert(out[size_t(i)]);
  // Without a lower bound, two empty sets would pass the equality below.
  EXPECT_GT(peerDups.size(), 50u);
  EXPECT_EQ(ours, peerDups);
  // The main fragments repeat more often than the whole molecules.
  EXPECT_GT(cmp_chemarrays(b.data(), b.size(), nullptr, 0, nullptr, CMP_EXACT, 0, nullptr, nullptr), n);
}

TEST_F(CompareTest, CisTransMarksOnlyWhenAsked) {
  // The trans and cis forms of 2-butene. With the double-bond marks in the key they differ, so no
  // duplicate is counted.
  Batch a({"C/C=C/C", "C/C=C\\C"});
  int out[2];
  EXPECT_EQ(cmp_chemarrays(a.data(), 2, nullptr, 0, out, CMP_EXACT | CMP_CISTRANS, 0, nullptr, nullptr), 0);
}

TEST_F(CompareTest, SubstructureComparison) {
  struct Case {
    const char* what;
    std::vector<const char*> a;
    std::vector<const char*> b;
    uint64_t options;
    // 1-based positions of the elements of A that contain some pattern of B. Unlike in exact mode,
    // a null matches nothing: the null at 4 is left out although B has a null too.
    const char* positions;
  };
  const uint64_t S = CMP_SUBSTRUCTURE;
  // In the group cases the middle carbon of the CCC pattern is drawn with two neighbours. The
  // central carbon of CC(C)C has three, so with degrees counted only the propane at 2 fits;
  // without them both do.
  const Case cases[] = {
      {"each element once, for its first pattern", {"Oc1ccccc1", "CCCl", "CCO", "", "Clc1ccccc1"},
       {"c1ccccc1", "", "CCl"}, S, "1 2 5"},
      {"exact mode wins over substructure", {"Oc1ccccc1"}, {"c1ccccc1"}, S | CMP_EXACT, ""},
      {"a pattern bigger than the target", {"CC"}, {"CCC"}, S, ""},
      {"group: the drawn degrees of the pattern count", {"CC(C)C", "CCC"}, {"CCC"}, S | CMP_GROUP, "2"},
      {"without group they do not", {"CC(C)C", "CCC"}, {"CCC"}, S, "1 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Batch a(k.a), b(k.b);
    Rows ta(a.size()), tb(b.size());
    std::vector<int> out(size_t(a.size() + 1), -1);
    int n = cmp_chemarrays(a.data(), a.size(), b.data(), b.size(), out.data(), k.options, 0, &ta.table, &tb.table);
    EXPECT_EQ(join(out.data(), n), k.positions);
    // Exact mode does mark tables, so its case is kept out of this check.
    if (!(k.options & CMP_EXACT)) {
      EXPECT_EQ(ta.marked() + tb.marked(), "");  // tables are never marked
    }
  }
  // Against itself every element contains itself.
  Batch self({"c1ccccc1", "", "CCO"});
  // The null at 2 is not reported as containing itself, hence "1 3".
  int out[3];
  EXPECT_EQ(join(out, cmp_chemarrays(self.data(), 3, nullptr, 0, out, S, 0, nullptr, nullptr)), "1 3");
  // Group mode works on copies: the caller's patterns keep their queries.
  Batch b({"CCC"});
  Batch a({"CCCC"});
  // Taken before the call, so that a changed atom is reported by its index. The match count for
  // this pair is not checked.
  std::vector<int> before;
  for (int i = 0; i < b.c[0]->nAtoms(); ++i) before.push_back(b.c[0]->atom(i).common.subst);
  cmp_chemarrays(a.data(), 1, b.data(), 1, out, S | CMP_GROUP, 0, nullptr, nullptr);
  for (int i = 0; i < b.c[0]->nAtoms(); ++i) EXPECT_EQ(b.c[0]->atom(i).common.subst, before[size_t(i)]) << i;
}

TEST_F(CompareTest, CoveringByAnOrderedPatternList) {
  struct Case {
    const char* what;
    std::vector<const char*> patterns;
    std::vector<const char*> chemicals;
    // One text per chemical, with the 1-based number of the covering pattern for each newly
    // covered atom. In the first case the six ring atoms give 1 and the oxygen gives 2. The oxygen
    // is written first in the SMILES yet listed last, so an entry's place is not an atom index. A
    // null pattern still uses up its number, so CO behind it is 2.
    std::vector<const char*> lists;
  };
  const Case cases[] = {
      {"benzene then phenol: the hydroxyl is new", {"c1ccccc1", "Oc1ccccc1"}, {"Oc1ccccc1"},
       {"1 1 1 1 1 1 2"}},
      {"phenol first covers everything", {"Oc1ccccc1", "c1ccccc1"}, {"Oc1ccccc1"}, {"1 1 1 1 1 1 1"}},
      {"null chemicals and patterns", {"", "CO"}, {"", "CCO", "CCC"}, {"", "2 2", ""}},
      {"two occurrences", {"Cl"}, {"ClCCCl"}, {"1 1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Batch p(k.patterns), c(k.chemicals);
    GVector<Chemical> patterns;
    for (ChemicalData* d : p.c) {
      // The Chemical wrapper takes a reference of its own; without this increment the wrapper and
      // the Batch would both release the same one.
      if (d) d->refCount++;
      patterns.append(Chemical(d));
    }
    GVector<NumVector<int>> lists = chemicalMatchIndex(nullptr, c.data(), c.size(), patterns);
    // Fatal, because the loop below indexes lists up to c.size().
    ASSERT_EQ(lists.size(), c.size());
    for (int i = 0; i < c.size(); ++i) EXPECT_EQ(join(lists[i]), k.lists[size_t(i)]) << i;
    // The wrappers share their data with p, so a flag the call sets on a pattern can be seen here
    // through the Batch.
    for (ChemicalData* d : p.c) {
      if (d) {
        EXPECT_TRUE(d->atom(0).flags & 0x400);
      }
    }
  }
}

TEST_F(CompareTest, MultiPatternMatch) {
  Batch t({"OC(=O)c1ccccc1Cl"});
  Batch p({"Cl", "", "C(=O)O", "N", "c1ccccc1"});
  int out[5] = {-1, -1, -1, -1, -1};
  struct Case {
    unsigned options;
    // 0-based pattern indices, unlike the 1-based positions of cmp_chemarrays. The null pattern at
    // 1 and the nitrogen at 3 match nothing but keep their numbers, which gives "0 2 4".
    const char* found;
  } cases[] = {{0, "0 2 4"}, {MULTI_FIRST, "0"}, {MULTI_AS_DRAWN, "0 2 4"}};
  for (const auto& k : cases) {
    // The match is an argument of join, so out is filled before join reads it.
    EXPECT_EQ(join(out, chemical_match_multi(t.c[0], p.size(), p.data(), nullptr, out, k.options)), k.found)
        << k.options;
  }
  // The hit mark stays on the target's matched atoms.
  int hits = 0;
  for (int i = 0; i < t.c[0]->nAtoms(); ++i) hits += (t.c[0]->atom(i).flags & 0x20) != 0;
  EXPECT_GT(hits, 0);
  // No patterns, or no target, is a count of 0.
  EXPECT_EQ(chemical_match_multi(t.c[0], 0, p.data(), nullptr, out, 0), 0);
  EXPECT_EQ(chemical_match_multi(nullptr, p.size(), p.data(), nullptr, out, 0), 0);
}

TEST_F(CompareTest, DrawnDegreesOnCopiesOfTheCallersPatterns) {
  Batch t({"CC(=O)O", "CC(C)(C)C(=O)O"});
  // The R point falls on a methyl in the first target and on a carbon with three further
  // neighbours in the second. Both must match, so the drawn degree of the R atom itself must not
  // restrict the match.
  Batch p({"[R1]C(=O)O"});
  std::vector<int> before;
  for (int i = 0; i < p.c[0]->nAtoms(); ++i) before.push_back(p.c[0]->atom(i).common.subst);
  const int atoms = p.c[0]->nAtoms();
  int out[1];
  for (int i = 0; i < t.size(); ++i)
    EXPECT_EQ(chemical_match_multi(t.c[size_t(i)], 1, p.data(), nullptr, out, MULTI_AS_DRAWN), 1) << i;
  // The names form too.
  chemical_set_name(p.c[0], "acid");
  EXPECT_EQ(texts(chemical_match_multi_names(t.data(), t.size(), p.data(), 1, nullptr, false, MULTI_AS_DRAWN), t.size(),
                  true),
            "acid|acid");
  // Fatal, because the loop below uses the old atom count as its bound.
  ASSERT_EQ(p.c[0]->nAtoms(), atoms);
  for (int i = 0; i < atoms; ++i) EXPECT_EQ(p.c[0]->atom(i).common.subst, before[size_t(i)]) << i;
}

TEST_F(CompareTest, NamesOfTheMatchingPatterns) {
  Batch t({"OC(=O)c1ccccc1Cl", "", "CCN", "CCO"});
  Batch p({"Cl", "C(=O)O", "c1ccccc1", "O"});
  chemical_set_name(p.c[0], "chloro\ngroup");
  chemical_set_name(p.c[1], "acid");
  // Parallel to the patterns by index. When given, labels win even over patterns that have a name,
  // as the first two do.
  const char* labels[] = {"L1", "L2", "L3", "L4"};
  struct Case {
    const char* what;
    const char* const* labels;
    // True asks for a result that the caller does not free, which is why texts gets the negation
    // as its heap argument.
    bool engine;
    unsigned options;
    // Chemicals are parted by "|", names by ",". The null at 2 and CCN at 3, which no pattern
    // matches, both give an empty text rather than a null entry, hence three bars in a row.
    const char* names;
  } cases[] = {
      {"names, line feeds as blanks, else formulas", nullptr, false, 0,
       "chloro group,acid,C6H6,H2O|||H2O"},
      {"labels", labels, true, 0, "L1,L2,L3,L4|||L4"},
      {"the first only", labels, false, MULTI_FIRST, "L1|||L4"},
  };
  for (const Case& k : cases) {
    char** names = chemical_match_multi_names(t.data(), t.size(), p.data(), p.size(), k.labels, k.engine, k.options);
    EXPECT_EQ(texts(names, t.size(), !k.engine), k.names) << k.what;
  }
}

TEST_F(CompareTest, NamesWithoutMemory) {
  Batch t({"CCO", "CCN"});
  Batch p({"O"});
  // A non-null start value, so that the null checked below must come from the call.
  char** names = reinterpret_cast<char**>(1);
  sh->noMemory = 0;
  // Set after the chemicals are built, so that the failure falls into the call under test, and set
  // back to 0 before the checks.
  vkAllocFailAfter(1);
  std::string said = errorsReported([&] { names = chemical_match_multi_names(t.data(), 2, p.data(), 1, nullptr, false, 0); });
  vkAllocFailAfter(0);
  EXPECT_EQ(names, nullptr);
  EXPECT_TRUE(sh->noMemory);
  // The message quotes the failed request: an array of two pointers, one per chemical, so it was
  // the result array itself that could not be had.
  EXPECT_NE(said.find("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(char*,2) in"), std::string::npos) << said;
  // The flag stays set after the call, so it is cleared by hand.
  sh->noMemory = 0;
}

TEST_F(CompareTest, NamesFromAPatternTableAndAFilterFile) {
  Batch t({"OC(=O)c1ccccc1Cl", "CCN"});
  file("p.smi", "SMILES,label\nc1ccccc1,ring\nCl,chloro\nN,amine\n");
  run("read smiles \"p.smi\" separator=\",\" header\n");
  S_VATB* tab = table("p");
  ASSERT_NE(tab, nullptr) << reported;
  // The names follow the order of the table's rows, not the order of the atoms in the chemical.
  EXPECT_EQ(texts(chemical_match_multi_names_tab(t.data(), t.size(), tab, false), t.size(), true),
            "ring,chloro|amine");
  std::string said = errorsReported([&] { EXPECT_EQ(chemical_match_multi_names_tab(t.data(), 2, nullptr, false), nullptr); });
  EXPECT_NE(said.find("has no 'mol' or 'labels' column"), std::string::npos) << said;

  file("alerts.txt", "c1ccccc1 0 0 benzene\nN 0 0 amine\n");
  EXPECT_EQ(texts(chemical_match_multi_names_file(t.c.data(), 2, (home + "/alerts.txt").c_str(), false, ";"), 2, true),
            "benzene|amine");
  // An unreadable file gives a null result, not an array of empty texts.
  EXPECT_EQ(chemical_match_multi_names_file(t.c.data(), 2, (home + "/missing.txt").c_str(), false, ";"), nullptr);
}

TEST_F(CompareTest, Replacement) {
  struct Case {
    const char* what;
    std::vector<const char*> chemicals;
    const char* pattern;
    const char* replacement;
    // 1-based. With two chemicals, {2, 7, 0, -1} touches the second alone; the other numbers are
    // passed over without an error.
    std::vector<int> rows;  // empty: every element
    uint64_t options;
    int made;
    // The "-" stands for an element that is null and must stay null.
    std::vector<const char*> after;
  };
  // In the second case the replacement has one atom more than the pattern, which is accepted
  // because both carry R1. The same pair without R points is refused further down.
  const Case cases[] = {
      {"atom by atom without R points", {"CC(=O)O", "", "CCC"}, "C(=O)O", "C(=O)N", {}, 0, 1,
       {"CC(N)=O", "-", "CCC"}},
      {"R points carry the substituent", {"CCC(=O)O"}, "[R1]C(=O)O", "[R1]C(=O)OC", {}, 0, 1, {"CCC(=O)OC"}},
      {"only the listed rows, others and outside ones skipped", {"CC(=O)O", "CC(=O)O"}, "C(=O)O", "C(=O)N",
       {2, 7, 0, -1}, 0, 1, {"CC(O)=O", "CC(N)=O"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Batch c(k.chemicals);
    EXPECT_EQ(chemical_replace(c.data(), c.size(), k.pattern, k.replacement, k.rows.empty() ? nullptr : k.rows.data(),
                               int(k.rows.size()), k.options | REPLACE_QUIET),
              k.made);
    for (int i = 0; i < c.size(); ++i) {
      // The expected text goes through the same reader and writer as the result, so it need not be
      // in canonical form. A "-" becomes a null element, which smiles() turns back into "-" on
      // both sides.
      Batch want({k.after[size_t(i)][0] == '-' ? "" : k.after[size_t(i)]});
      EXPECT_EQ(c.smiles(i), want.smiles(0)) << i;
    }
  }
  // A 3-atom pattern by 4 atoms: the message, nothing changed.
  Batch c({"CC(=O)O"});
  const std::string before = c.smiles(0);
  // Starts at -1 so that the 0 expected below must have been returned by the call.
  int made = -1;
  std::string said = errorsReported([&] { made = chemical_replace(c.data(), 1, "C(=O)O", "C(=O)OC", nullptr, 0, 0); });
  EXPECT_EQ(made, 0);
  EXPECT_NE(said.find("fragments should have the same atom number and topology in 'exact' mode\n"), std::string::npos)
      << said;
  EXPECT_EQ(c.smiles(0), before);
  // Texts that do not read are refused, not replaced by nothing.
  said = errorsReported([&] { made = chemical_replace(c.data(), 1, "C((", "CN", nullptr, 0, 0); });
  EXPECT_EQ(made, 0);
  EXPECT_NE(said.find("cannot read the pattern 'C(('"), std::string::npos) << said;
  said = errorsReported([&] { made = chemical_replace(c.data(), 1, "CO", "C((", nullptr, 0, 0); });
  EXPECT_EQ(made, 0);
  EXPECT_NE(said.find("cannot read the replacement 'C(('"), std::string::npos) << said;
  EXPECT_EQ(c.smiles(0), before);
}

TEST_F(CompareTest, ReplacementProgressAndInterrupt) {
  struct Case {
    bool interrupt;
    uint64_t options;
    int made;
    bool line;  // the progress line was drawn
  } cases[] = {{false, 0, 3, true}, {true, 0, 1, true}, {false, REPLACE_QUIET, 3, false}};
  for (const auto& k : cases) {
    Batch c({"CC(=O)O", "OC(=O)CC", "CCC(=O)O"});
    sh->userInterrupt = k.interrupt;
    int made = -1;
    // Each capture must be closed by GetCapturedStdout before the next round opens another.
    testing::internal::CaptureStdout();
    std::string said = errorsReported([&] { made = chemical_replace(c.data(), 3, "C(=O)O", "C(=O)N", nullptr, 0, k.options); });
    // The progress line may come through the shell's own output or through stdout, so both are
    // added to the reported text.
    said += testshell::drain(out) + testing::internal::GetCapturedStdout();
    sh->userInterrupt = 0;
    // An interrupt at the first step leaves the later chemicals as they were.
    EXPECT_EQ(made, k.made) << k.interrupt;
    // "Done" is expected after an interrupt as well, so the line is finished in that case too.
    EXPECT_EQ(said.find("Replace") != std::string::npos && said.find("Done") != std::string::npos, k.line) << said;
  }
}

// A PMF table of T types and B + 1 points made in the test, restored after.
class PmfTest : public CompareTest {
protected:
  // One curve for each ordered pair of types, so T * T = 4 curves, with points 0 to B.
  static constexpr int T = 2, B = 4;
  float values[T * T][B + 1] = {};
  // The shell is handed these pointers into values, so both arrays must live as long as sh->pmf
  // points here.
  float* rows[T * T] = {};
  void SetUp() override {
    CompareTest::SetUp();
    // A fatal failure in the base SetUp leaves just that function, so it has to be asked for
    // before sh is used.
    if (HasFatalFailure()) return;
    saved = {sh->pmf, sh->npmfty, sh->npmfpt, sh->pmfd0, sh->pmfdd};
    for (int r = 0; r < T * T; ++r) {
      rows[r] = values[r];
      // Curve r at point k is 10r + k * k, so a result tells both its curve and its distance: 14
      // is curve 1 at point 2.
      for (int k = 0; k <= B; ++k) values[r][k] = float(10 * r + k * k);
    }
    sh->pmf = rows;
    sh->npmfty = T;
    sh->npmfpt = B;
    // Starting at 0 with a step of 1, a point's index equals its distance.
    sh->pmfd0 = 0;
    sh->pmfdd = 1;
  }
  void TearDown() override {
    // The shell gets its own table back before the base tears down and before the arrays of this
    // object are gone.
    sh->pmf = saved.pmf;
    sh->npmfty = saved.T;
    sh->npmfpt = saved.B;
    sh->pmfd0 = saved.d0;
    sh->pmfdd = saved.dd;
    CompareTest::TearDown();
  }
  // The member order must follow the brace list in SetUp, which fills them by position.
  struct {
    float** pmf;
    int T, B;
    double d0, dd;
  } saved{};
};

TEST_F(PmfTest, PairPotentials) {
  const float origin[3] = {0, 0, 0};
  struct Case {
    const char* what;
    float distance;
    // row is the first type already multiplied by T, and column is added to it: 2 and 1 choose
    // curve 3, whose last value is 30 + 16 = 46. Column 0 scores 0 at any row tried here.
    int row, column;
    // The curves are quadratic, so a cubic through four points reproduces them. At 2.5 the points
    // 11, 14, 19, 26 give (9 * (14 + 19) - 11 - 26) / 16 = 16.25. At 0.5 the point before 0 is
    // missing; mirroring supplies 11, and the result is 10.25.
    double expected;
  } cases[] = {
      {"on a bin point", 2, 0, 1, 14},  // row offset 0 + column 1: table 1, value 10 + 4
      {"between points the cubic", 2.5f, 0, 1, 10 + 6.25},
      {"mirrored at distance 0", 0.5f, 0, 1, 10 + 0.25},
      {"one bin beyond the range: the last value", 5, 2, 1, 30 + 16},
      {"far beyond", 1e30f, 2, 1, 30 + 16},
      {"column type 0", 2, 2, 0, 0},
  };
  for (const Case& k : cases) {
    // With the other point at the origin, x is the distance itself. For 1e30 the square is beyond
    // the range of float and the bin number beyond that of int, yet the last value must come out.
    const float p[3] = {k.distance, 0, 0};
    EXPECT_NEAR(apf_score(origin, k.row, 1.0, p, k.column), k.expected, 1e-9) << k.what;
  }
  Batch c({"[Xe]", "CC"});
  EXPECT_EQ(apf_score(nullptr, c.c[1]), 0);
  EXPECT_EQ(apf_score(c.c[0], c.c[1]), 0);  // no MMFF type
  EXPECT_EQ(apf_score(c.c[1], nullptr), 0);
}

// Alkyl carbons (MMFF type 1) on PMF type 1 through an atom code of the
// test: ethane against itself sums the rows of table 1 x T + 1.
TEST_F(PmfTest, ScoreOfTwoChemicals) {
  ASSERT_NE(sh->atomCodes, nullptr);
  const int code = 5, mmff = 1;
  const int savedCode = sh->mmff2atcd[mmff], savedType = sh->atomCodes[code].pmfType;
  // The type is found in two steps: MMFF type 1 leads to atom code 5, and that code to PMF type 1.
  // Both entries belong to the shell and are put back at the end; the checks in between are
  // EXPECTs, which let the test run on to that point.
  sh->mmff2atcd[mmff] = code;
  sh->atomCodes[code].pmfType = 1;
  Batch c({"CC"});
  ChemicalData* e = c.c[0];
  const float p0[3] = {e->atom(0).x, e->atom(0).y, e->atom(0).z}, p1[3] = {e->atom(1).x, e->atom(1).y, e->atom(1).z};
  // The row argument is type 1 times T, so with column 1 this reads curve 3 at the carbon-carbon
  // distance.
  const double pair = apf_score(p0, T, 1.0, p1, 1);
  // With a zero here the sum below would not show whether the cross pairs were counted.
  EXPECT_NE(pair, 0);
  // Each atom with itself at distance 0 (value 30 of table 3), and the two
  // cross pairs.
  EXPECT_NEAR(apf_score(e, e), 2 * 30 + 2 * pair, 1e-9);
  sh->mmff2atcd[mmff] = savedCode;
  sh->atomCodes[code].pmfType = int16_t(savedType);
}

TEST_F(CompareTest, DistanceFilter) {
  S_KIV_AT a, b;
  b.x = 3;
  const double saved = mcs_distance_threshold;
  double d = -1;
  // The limit is inclusive: a distance of 3 passes at 3 and fails at 2.9. The distance output may
  // be null.
  mcs_distance_threshold = 3;
  EXPECT_TRUE(at_dist_filter(&a, &b, &d));
  EXPECT_DOUBLE_EQ(d, 3);
  mcs_distance_threshold = 2.9;
  EXPECT_FALSE(at_dist_filter(&a, &b, nullptr));
  mcs_distance_threshold = saved;
}

}  // namespace chemcompare_test
