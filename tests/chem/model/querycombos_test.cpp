// Tests of the query preparation: the odometer over atom-list entries, the
// main element of a list, the removal of query attributes and the query
// test, screening codes in seq, atom environment words, the neighbour sort
// orders, ring sizes, default comparison bits and the graph potentials.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <vector>

#include "chem/model/atomcodes.h"
#include "tests/chem/model/chemfixture.h"

namespace querycombos_test {

// A parse error is reported with the text, but the chemical is still returned: gtest's ASSERT
// macros need a void function, so the caller goes on with whatever was built.
Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_TRUE(error.isEmpty()) << text << ": " << error.c_str();
  return c;
}

Chemical smarts(const char* text) {
  KivString error;
  Chemical c;
  EXPECT_TRUE(c.fromSmarts(KivString(text), &error, 0)) << text << ": " << error.c_str();
  return c;
}

// Atoms are numbered from 1 here, as in S_ALS: listOf(1, ...) belongs to atom(0). Every given
// value takes a slot, a 0 too, so count is the number of slots and not of usable elements.
S_ALS listOf(int atom, const std::vector<int>& elements) {
  S_ALS l;
  l.atom = uint16_t(atom);
  for (int e : elements) l.items[l.count++].element = int16_t(e);
  return l;
}

// A word still at its preset of -1 counts as 32 bits, so a test that expects 0 or 1 also proves
// that the word was written.
int bits(int32_t word) { return int(std::bitset<32>(uint32_t(word)).count()); }

// Without lists the count is the empty product, 1: the chemical as it stands, with nothing to
// advance to. The two lists then multiply it to 2 * 3 = 6.
TEST(QueryCombinations, ListsOfTwoAndThreeGiveSixCombinations) {
  Chemical c = smiles("CCC");
  EXPECT_EQ(1, c->num_keys());
  EXPECT_FALSE(c->get_next_combination());
  c->addALS(listOf(1, {7, 8}));
  c->addALS(listOf(3, {9, 17, 35}));
  EXPECT_EQ(6, c->num_keys());
  c->init_linum();
  // The first list turns fastest.
  const int expected[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
  // The cursors are read before each advance, so step 0 sees the start set by init_linum. From {1,
  // 0} the first list wraps to 0 and carries the second to 1. Five advances succeed; the sixth
  // finds both lists at their end.
  for (int step = 0; step < 6; ++step) {
    EXPECT_EQ(expected[step][0], (*c->atomLists)[0].linum) << step;
    EXPECT_EQ(expected[step][1], (*c->atomLists)[1].linum) << step;
    EXPECT_EQ(step < 5, c->get_next_combination()) << step;
  }
}

TEST(QueryCombinations, EntriesWithoutElementAreSkippedAndNotCounted) {
  Chemical c = smiles("CC");
  c->addALS(listOf(1, {7, 0, 8}));
  EXPECT_EQ(2, c->num_keys());
  // One empty list makes the whole product 0, here 2 * 0. It is removed again below so that only
  // the list {7, 0, 8} is stepped through.
  c->addALS(listOf(2, {}));
  EXPECT_EQ(0, c->num_keys());
  c->atomLists->Delete(1, 1);
  c->init_linum();
  // The cursor passes the empty entry; no combination goes beyond the count
  // of entries with an element.
  EXPECT_FALSE(c->get_next_combination());
  EXPECT_EQ(2, (*c->atomLists)[0].linum);
  // Starts at 1 for the combination that init_linum sets up, which no call of get_next_combination
  // reports.
  int produced = 1;
  c->init_linum();
  while (c->get_next_combination()) ++produced;
  EXPECT_LE(produced, c->num_keys());
}

// Seven lists of 16 give 16^7 = 2^28, which still fits. The eighth would make 2^32, beyond
// int32_t, so the count stays at INT32_MAX instead of wrapping round to 0.
TEST(QueryCombinations, ManyFullListsSaturateTheCount) {
  Chemical c = smiles("CCCCCCCCC");
  std::vector<int> sixteen(16, EL_N);
  for (int i = 1; i <= 7; ++i) c->addALS(listOf(i, sixteen));
  EXPECT_EQ(1 << 28, c->num_keys());
  c->addALS(listOf(8, sixteen));
  EXPECT_EQ(INT32_MAX, c->num_keys());
  c->addALS(listOf(9, sixteen));
  EXPECT_EQ(INT32_MAX, c->num_keys());
  // The empty list comes after the limit was reached, so a count that returned as soon as it
  // saturated would miss it. Atom 9 now has two lists, and both enter the product.
  c->addALS(listOf(9, {}));  // a list without elements still gives none
  EXPECT_EQ(0, c->num_keys());
}

TEST(QueryCombinations, InitLinumLinksAtomsToTheirFirstList) {
  Chemical c = smiles("CCC");
  c->addALS(listOf(3, {7, 8}));
  c->addALS(listOf(3, {9}));
  c->addALS(listOf(1, {8}));
  c->addALS(listOf(7, {8}));  // names no atom
  (*c->atomLists)[0].linum = 1;
  // A stale link on an atom without a list: init_linum has to reset it to 0, not just write the
  // links it finds. Links are list positions counted from 1, so atom 1, named first by the third
  // list, gets 3.
  c->atom(1).alsIndex = 4;
  c->init_linum();
  EXPECT_EQ(3, c->atom(0).alsIndex);
  EXPECT_EQ(0, c->atom(1).alsIndex);
  EXPECT_EQ(1, c->atom(2).alsIndex);
  for (int l = 0; l < c->atomLists->count; ++l) EXPECT_EQ(0, (*c->atomLists)[l].linum);
}

// Entries are taken in order and those that are no real element are passed over: 0, any-atom,
// halogen and R-group codes. When none is left the answer is carbon, 6. The values 1 and 103 are
// both accepted as elements.
TEST(QueryCombinations, MainAtomIsTheFirstRealElement) {
  struct Case { std::vector<int> entries; int main; };
  const Case cases[] = {
      {{7, 8}, 7}, {{}, 6}, {{EL_ANY, 8}, 8}, {{EL_HALOGEN, EL_R1}, 6}, {{0, 103, 9}, 103},
      {{1}, 1},
  };
  for (const Case& k : cases) EXPECT_EQ(k.main, listOf(1, k.entries).mainAtom());
}

TEST(SearchAttributes, ClearingLeavesPlainAtomsOfTheMainElement) {
  Chemical c = smarts("[N,O]C[Cl,Br]");
  ASSERT_EQ(2, c->atomLists->count);
  c->flags |= CH_SEARCH_ATTRS;
  // The reference stays in use after clearSearchAttr, to read the same atom's fields back.
  S_KIV_AT_COMMON& q = c->atom(1).common;
  q.subst = 2;
  q.connect = 3;
  q.hCount = 3;
  q.valence = 4;
  q.ringCount = 1;
  q.ringSize = 6;
  q.hybQuery = 2;
  q.aroQuery = 1;
  q.negate = 1;
  q.rgroupNum = 3;
  q.isotopeGiven = 1;
  // Charges are kept in twelfths, so 12 is one positive charge. It is cleared with the query
  // fields although a charge alone does not make a chemical a query.
  c->atom(0).common.charge = 12;
  EXPECT_TRUE(c->hasSearchFields());
  c->clearSearchAttr();
  EXPECT_EQ(nullptr, c->atomLists);
  EXPECT_FALSE(c->hasSearchFields());
  EXPECT_FALSE(c->flags & CH_SEARCH_ATTRS);
  const int elements[3] = {7, 6, 17};
  for (int i = 0; i < 3; ++i) {
    const S_KIV_AT& a = c->atom(i);
    EXPECT_EQ(elements[i], a.element()) << i;
    EXPECT_FALSE(a.flags & AT_IS_LIST) << i;
    EXPECT_EQ(0, a.alsIndex) << i;
    EXPECT_EQ(0, a.common.charge) << i;
  }
  EXPECT_EQ(0, q.subst + q.connect + q.hCount + q.valence + q.ringCount + q.ringSize +
                   q.hybQuery + q.aroQuery + q.negate + q.rgroupNum);
  EXPECT_EQ(1, q.isotopeGiven);  // not a search attribute
  // A list flag without its list falls back to carbon.
  Chemical orphan = smiles("NC");
  // The flag is set by hand with no list behind it. The nitrogen is not kept: a flagged atom takes
  // the main element of its list, and without a list that is carbon.
  orphan->atom(0).flags |= AT_IS_LIST;
  orphan->clearSearchAttr();
  EXPECT_EQ(6, orphan->atom(0).element());
  EXPECT_FALSE(orphan->atom(0).flags & AT_IS_LIST);
}

TEST(SearchAttributes, EachQueryFieldMakesAQuery) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since none of the lambdas captures anything.
    void (*set)(S_KIV_AT_COMMON&);
    bool query;
  };
  const Case cases[] = {
      {"none", [](S_KIV_AT_COMMON&) {}, false},
      {"subst", [](S_KIV_AT_COMMON& q) { q.subst = -1; }, true},
      {"hCount", [](S_KIV_AT_COMMON& q) { q.hCount = 1; }, true},
      {"valence", [](S_KIV_AT_COMMON& q) { q.valence = 3; }, true},
      {"ringCount", [](S_KIV_AT_COMMON& q) { q.ringCount = -1; }, true},
      {"ringSize", [](S_KIV_AT_COMMON& q) { q.ringSize = 5; }, true},
      {"ringQuery", [](S_KIV_AT_COMMON& q) { q.ringQuery = 1; }, true},
      {"hybQuery", [](S_KIV_AT_COMMON& q) { q.hybQuery = 2; }, true},
      {"rgroupNum", [](S_KIV_AT_COMMON& q) { q.rgroupNum = 1; }, true},
      {"noH", [](S_KIV_AT_COMMON& q) { q.noH = 1; }, true},
      {"carbonOnly", [](S_KIV_AT_COMMON& q) { q.carbonOnly = 1; }, true},
      {"aroQuery", [](S_KIV_AT_COMMON& q) { q.aroQuery = 1; }, false},
      {"connect", [](S_KIV_AT_COMMON& q) { q.connect = 2; }, false},
      {"charge", [](S_KIV_AT_COMMON& q) { q.charge = -12; }, false},
  };
  // A new chemical for each case, so that one field alone decides the result. The cases with -1
  // show that a negative value counts as set, too.
  for (const Case& k : cases) {
    Chemical c = smiles("CCO");
    k.set(c->atom(2).common);
    EXPECT_EQ(k.query, c->hasSearchFields()) << k.name;
  }
  Chemical lists = smiles("CC");
  lists->addALS(listOf(1, {7}));
  EXPECT_TRUE(lists->hasSearchFields());
}

TEST(ScreeningCodes, SeqHoldsTheElementAndZeroForListAndAnyAtoms) {
  Chemical c = smarts("[N,O]C*Cl");
  c->storeAtomMapping(0);
  const int seq[4] = {0, 6, 0, 17};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seq[i], c->atom(i).seq) << i;
  // The second call overwrites the codes of the first in the same field: the carbon goes from 6 to
  // 4 and the chlorine from 17 to 1.
  c->storeAtomMapping(5);
  EXPECT_EQ(4, c->atom(1).seq);
  EXPECT_EQ(1, c->atom(3).seq);
}

// The word bit of a one-bond item with full codes.
int shellBit(int atomCode, int bondType, int neighbourCode) {
  // The hash runs over all four bytes, so the last one must be 0 as in the items it is compared
  // with. The result is used as a shift count for a 32-bit word.
  uint8_t b[4] = {uint8_t(atomCode), uint8_t(bondType), uint8_t(neighbourCode), 0};
  return int(str_n_hash_sym(b, 4, 31, 37));
}

TEST(EnvironmentWords, OneNeighbourSetsOneBit) {
  Chemical c = smiles("CO");
  int32_t word = -1;
  atom_fingerprint(0, c.data(), 0, &word, 2, true);
  EXPECT_EQ(1, bits(word));
  EXPECT_EQ(int32_t(1u << shellBit(6, 1, 8)), word);
  // Depth above 2 adds nothing without second neighbours.
  int32_t deeper = 0;
  atom_fingerprint(0, c.data(), 0, &deeper, 3, true);
  EXPECT_EQ(word, deeper);
  // No bit is ever 31.
  EXPECT_FALSE(uint32_t(word) >> 31);
}

// Atom 1 has two carbons and an oxygen, all on single bonds. Without full codes the neighbour byte
// is 0, so all three give the item {6, 1, 0, 0}; the centre's own code stays. With full codes the
// items end in 6, 6 and 8 and set two bits.
TEST(EnvironmentWords, WithoutFullCodesNeighboursOfOneBondTypeShareABit) {
  Chemical chain = smiles("CC(C)O");
  int32_t word = 0;
  atom_fingerprint(0, chain.data(), 1, &word, 2, false);
  EXPECT_EQ(1, bits(word));
  uint8_t b[4] = {6, 1, 0, 0};
  EXPECT_EQ(int32_t(1u << str_n_hash_sym(b, 4, 31, 37)), word);
  int32_t full = 0;
  atom_fingerprint(0, chain.data(), 1, &full, 2, true);
  EXPECT_EQ(2, bits(full));  // carbon and oxygen neighbours apart
  Chemical mixed = smiles("C=CC");
  atom_fingerprint(0, mixed.data(), 1, &word, 2, false);
  // Atom 1 of propene has a double and a single bond. Only the double bond's bit is looked for,
  // because the single bond sets one of its own.
  b[1] = 2;
  EXPECT_TRUE(word & (1u << str_n_hash_sym(b, 4, 31, 37)));
}

TEST(EnvironmentWords, SecondShellAboveDepthTwo) {
  Chemical c = smiles("CCO");
  int32_t word = 0;
  atom_fingerprint(0, c.data(), 0, &word, 3, true);
  // A second-shell item is the path atom, bond, neighbour, bond, second neighbour, closed by 0.
  // The step from atom 1 back to atom 0 would give 6, 1, 6, 1, 6, which is not among the expected
  // items.
  uint8_t pair[6] = {6, 1, 6, 1, 8, 0};
  uint32_t expected = (1u << shellBit(6, 1, 6)) | (1u << str_n_hash_sym(pair, 6, 31, 37));
  EXPECT_EQ(int32_t(expected), word);
  // A ring leads back to the atom: that neighbour is not a second shell.
  Chemical ring = smiles("C1CC1");
  // Both neighbours give the same first-shell item, and each leads on to the other by the same
  // codes, so four items set only two bits.
  atom_fingerprint(0, ring.data(), 0, &word, 3, true);
  uint8_t back[6] = {6, 1, 6, 1, 6, 0};
  EXPECT_EQ(int32_t((1u << shellBit(6, 1, 6)) | (1u << str_n_hash_sym(back, 6, 31, 37))), word);
}

TEST(EnvironmentWords, AtomsAndSlotsThatDoNotEnter) {
  struct Case {
    const char* text;
    bool query;
    int atom;
    unsigned options;
    int bits;
  };
  const Case cases[] = {
      {"C", false, 0, 0, 0},                 // no neighbours
      {"[H]C", false, 0, 0, 0},              // hydrogen is not admitted
      {"[H]C", false, 1, 0, 0},              // nor counted as a neighbour
      {"[N,O]C", true, 0, 0, 0},             // list atom
      {"[N,O]C", true, 1, 0, 0},             // list neighbour
      {"*C", true, 1, 0, 0},                 // any-atom neighbour
      {"[!N]C", true, 0, 0, 0},              // negated atom
      {"C~C", true, 0, 0, 0},                // query bond type above 4
      {"C=C", false, 0, 0, 1},
  };
  for (const Case& k : cases) {
    Chemical c = k.query ? smarts(k.text) : smiles(k.text);
    // Preset to all ones: an atom that does not enter must have its word set to 0, not left as it
    // was.
    int32_t word = -1;
    atom_fingerprint(k.options, c.data(), k.atom, &word, 3, true);
    EXPECT_EQ(k.bits, bits(word)) << k.text << " atom " << k.atom;
  }
}

TEST(EnvironmentWords, OptionsIgnoreOrdersOrFlaggedSlots) {
  Chemical single = smiles("CC");
  Chemical twice = smiles("C=C");
  for (unsigned option : {0x2000u, 0x4000u}) {
    int32_t a = 0, b = 0;
    atom_fingerprint(option, single.data(), 0, &a, 3, true);
    atom_fingerprint(option, twice.data(), 0, &b, 3, true);
    EXPECT_EQ(a, b) << option;
  }
  Chemical c = smiles("CCO");
  // Each neighbour slot has four bits in nbrBondFlags, so slot k is flagged by 4 << (4 * k).
  // Option 0x100000 leaves such slots out; without it the flag has no effect, as the second call
  // shows.
  c->atom(0).nbrBondFlags |= 4;  // the slot of its only neighbour
  int32_t word = 0;
  atom_fingerprint(0x100000, c.data(), 0, &word, 3, true);
  EXPECT_EQ(0, word);
  atom_fingerprint(0, c.data(), 0, &word, 3, true);
  EXPECT_EQ(2, bits(word));
  // A flagged slot of the neighbour drops only the second shell.
  c->atom(0).nbrBondFlags = 0;
  // The oxygen's slot is searched for because neighbours need not be listed in bond order. The
  // flag belongs to one direction: atom 0's own slot is clear, so its first-shell bit remains.
  for (int k = 0; k < c->atom(1).nNbr; ++k)
    if (c->atom(1).nbr[k] == &c->atom(2)) c->atom(1).nbrBondFlags |= 4u << (4 * k);
  atom_fingerprint(0x100000, c.data(), 0, &word, 3, true);
  EXPECT_EQ(1, bits(word));
}

// The words of a whole chemical at once are those of its atoms one by one,
// for rows and queries, every option, depth and code kind.
TEST(EnvironmentWords, AllAtomsAtOnceAsOneByOne) {
  const std::vector<Chemical> chemicals = {smiles("c1ccc2ccccc2c1O"), smiles("CC(=O)Nc1ccc(Cl)cc1[N+](=O)[O-]"),
                                           smiles("[H]C(Br)=C"), smarts("[N,O]C~*"), smarts("[!N]C=C[OH1]")};
  for (const Chemical& c : chemicals)
    for (unsigned option : {0u, 0x2000u, 0x4000u, 0x100000u})
      for (int depth : {2, 3})
        for (bool full : {true, false}) {
          // No word has bit 31 set, so -1 cannot be a real result and a word the joint call skips
          // shows up against the single one.
          std::vector<int32_t> all(static_cast<size_t>(c->nAtoms()), -1);
          atom_fingerprints(option, c.data(), all.data(), depth, full);
          for (int i = 0; i < c->nAtoms(); ++i) {
            int32_t one = -1;
            atom_fingerprint(option, c.data(), i, &one, depth, full);
            EXPECT_EQ(one, all[size_t(i)]) << "atom " << i << " option " << option << " depth " << depth;
          }
        }
}

TEST(MatchState, AdjacencyBondTypesBondsAndWords) {
  Chemical c = smarts("CC=O.N~*");
  const int n = c->nAtoms();
  ASSERT_EQ(5, n);
  mt_data_t* m = c->init_mt_data(0);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(m, c->mtData);
  EXPECT_EQ(n, m->size);
  const uint8_t* adjacency = m->adjacency;
  // The bond types follow the adjacency in the same block, n * n bytes further on. For C1=O2 with
  // n = 5 the entry is 1 * 5 + 2 = 7: adjacency[7] is 1 and types[7], byte 32 of the block, is 2.
  const uint8_t* types = m->adjacency + n * n;
  const int expectAdj[5][5] = {{0, 1, 255, 255, 255}, {1, 0, 1, 255, 255}, {255, 1, 0, 255, 255},
                               {255, 255, 255, 0, 1}, {255, 255, 255, 1, 0}};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) EXPECT_EQ(expectAdj[i][k], adjacency[i * n + k]) << i << "," << k;
  for (int b = 0; b < c->nBonds(); ++b) {
    const S_BO& bo = c->bond(b);
    for (int turn = 0; turn < 2; ++turn) {
      int i = turn ? bo.atomB : bo.atomA, k = turn ? bo.atomA : bo.atomB;
      EXPECT_EQ(bo.type, types[i * n + k]) << b;
      EXPECT_EQ(&c->bond(b), m->bondPtrs[i * n + k]) << b;
    }
  }
  EXPECT_EQ(nullptr, m->bondPtrs[0 * n + 2]);
  EXPECT_EQ(0, types[0 * n + 2]);
  // Words as the environment word of each atom with depth 3 and full codes;
  // seq holds the screening codes.
  for (int i = 0; i < n; ++i) {
    int32_t word = 0;
    atom_fingerprint(0, c.data(), i, &word, 3, true);
    EXPECT_EQ(word, m->codes[i]) << i;
  }
  // Makes sure the comparison above was not just of zeros with zeros.
  EXPECT_NE(0, m->codes[1]);
  EXPECT_EQ(8, c->atom(2).seq);
  // Later calls give the same state whatever the options.
  EXPECT_EQ(m, c->init_mt_data(0x4000));
}

// A bond of type 0 keeps its pointer in bondPtrs while the adjacency says 255, so a pointer there
// does not mean that two atoms count as adjacent. Option 0x200000 zeroes every word, also those of
// the properly bonded pair.
TEST(MatchState, BondTypeZeroIsNotAdjacentAndOptionsClearTheWords) {
  Chemical c = chemFrom({EL_C, EL_O, EL_N}, {{0, 1, 0}, {1, 2, 1}});
  mt_data_t* m = c->init_mt_data(0x200000);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(255, m->adjacency[0 * 3 + 1]);
  EXPECT_EQ(&c->bond(0), m->bondPtrs[1 * 3 + 0]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, m->codes[i]) << i;
  Chemical empty(new ChemicalData);
  // No atoms still gives a state, with size 0, and not a null pointer.
  mt_data_t* none = empty->init_mt_data(0);
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0, none->size);
  EXPECT_FALSE(none->allocated);
}

TEST(NeighbourOrder, ElementThenBondTypeThenCodeDescending) {
  Chemical c = smiles("CNOS");
  S_KIV_AT* C = &c->atom(0);
  S_KIV_AT* N = &c->atom(1);
  S_KIV_AT* S = &c->atom(3);
  std::vector<S_NEI_KEY> keys = {
      {C, 1, 5, 0}, {S, 1, 1, 0}, {C, 2, 1, 0}, {N, 1, 9, 0}, {C, 1, 5, 2}, {C, 1, 7, 0},
  };
  qsort(keys.data(), keys.size(), sizeof(S_NEI_KEY), cmp_nei_key);
  // Larger values come first at each level. The double-bonded carbon with code 1 precedes the
  // single-bonded one with code 7, as bond type outranks code; between the two keys 1, 5 the
  // larger bondType2 decides.
  const int order[][4] = {{16, 1, 1, 0}, {7, 1, 9, 0}, {6, 2, 1, 0},
                          {6, 1, 7, 0},  {6, 1, 5, 2}, {6, 1, 5, 0}};
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(order[i][0], keys[i].atom->element()) << i;
    EXPECT_EQ(order[i][1], keys[i].bondType) << i;
    EXPECT_EQ(order[i][2], keys[i].code) << i;
    EXPECT_EQ(order[i][3], keys[i].bondType2) << i;
  }
  std::vector<S_NEI_CD> cds = {{C, 1}, {N, 0}, {C, 3}, {S, 2}};
  qsort(cds.data(), cds.size(), sizeof(S_NEI_CD), cmp_nei_cd);
  const int cdOrder[][2] = {{16, 2}, {7, 0}, {6, 3}, {6, 1}};
  for (size_t i = 0; i < cds.size(); ++i) {
    EXPECT_EQ(cdOrder[i][0], cds[i].atom->element()) << i;
    EXPECT_EQ(cdOrder[i][1], cds[i].code) << i;
  }
}

TEST(AtomHelpers, SmallestRingSizeAndTwoNeighbourTest) {
  Chemical fused = smiles("C1CCC2CCCC2C1");
  // Atom 3 is shared by the five- and the six-membered ring and reports the smaller; atom 0 lies
  // only in the six-membered one.
  EXPECT_EQ(5, fused->atom(3).minRngSize());
  EXPECT_EQ(6, fused->atom(0).minRngSize());
  Chemical chain = smiles("CCC");
  EXPECT_EQ(0, chain->atom(1).minRngSize());
  struct Case { uint32_t sizes; int smallest; };
  // Sizes are packed one per byte and read from the low byte up to the first zero byte. In
  // 0x03000006 the 6 is followed by a zero, so the 3 at the top is not reached; 0x00000300 starts
  // with a zero and gives 0.
  const Case cases[] = {{0x05060708u, 5}, {0x03000006u, 6}, {0x00000300u, 0}, {0x00030807u, 3}};
  S_KIV_AT a;
  for (const Case& k : cases) {
    a.ringSizes = k.sizes;
    EXPECT_EQ(k.smallest, a.minRngSize()) << std::hex << k.sizes;
  }
  EXPECT_FALSE(check_pat_nbo(&chain->atom(0)));
  EXPECT_TRUE(check_pat_nbo(&chain->atom(1)));
  EXPECT_FALSE(check_pat_nbo(&smiles("CC(C)C")->atom(1)));
}

TEST(ComparisonBits, RingAndChainByMask) {
  const uint32_t exact = 1u << 13, loose = 1u << 16, kept = AT_MARKED | (1u << 17);
  struct Case { int mask; uint32_t chainAtom, ringAtom, chainBond, ringBond; };
  // Mask bit 1 makes chain bonds exact, 2 chain atoms and 4 ring atoms. Ring bonds stay loose
  // under every mask tried, 7 included.
  const Case cases[] = {
      {0, loose, loose, loose, loose}, {1, loose, loose, exact, loose},
      {2, exact, loose, loose, loose}, {4, loose, exact, loose, loose},
      {7, exact, exact, exact, loose},
  };
  for (const Case& k : cases) {
    Chemical c = smiles("C1CC1C");
    // All four comparison bits, 13 to 16, are set beforehand, so the call has to clear the old
    // choice before it sets one. Bit 17 and AT_MARKED lie outside that field and must survive.
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= kept | (0xFu << 13);
    for (int i = 0; i < c->nBonds(); ++i) c->bond(i).flags |= (0xFu << 13);
    c->set_default_iso_mask(k.mask);
    EXPECT_EQ(kept | k.ringAtom, c->atom(0).flags & ~uint32_t(AT_SMILES_AROMATIC)) << k.mask;
    EXPECT_EQ(kept | k.chainAtom, c->atom(3).flags) << k.mask;
    for (int i = 0; i < c->nBonds(); ++i) {
      const S_BO& b = c->bond(i);
      EXPECT_EQ(b.inRing ? k.ringBond : k.chainBond, b.flags & (0xFu << 13)) << k.mask;
    }
  }
}

TEST(GraphPotentials, TwoAtomsByBondTypeAndFlags) {
  // Diagonal 1 + 1 + 7 / 10 (no hybridisation); a flagged bond weighs -4,
  // any other minus its type; x = 1 / (2.7 + weight), truncated towards 0.
  struct Case { int type; uint32_t flags; int potential; };
  const Case cases[] = {{1, 0, 5882}, {2, 0, 14285}, {1, BO_SINGLE_OR_ARO, -7692}};
  for (const Case& k : cases) {
    // Both atoms are alike, so the two equations reduce to one, and the result is scaled by 10000.
    // Single bond: 1 / 1.7 gives 5882. Double: 1 / 0.7 gives 14285. Flagged: 1 / -1.3 gives -7692.
    Chemical c = chemFrom({EL_N, EL_N}, {{0, 1, k.type}});
    c->bond(0).flags = k.flags;
    Array<int> out;
    c->graphPotentials(out);
    ASSERT_EQ(2, out.count) << k.type;
    EXPECT_EQ(k.potential, out[0]) << k.type << " " << k.flags;
    EXPECT_EQ(k.potential, out[1]) << k.type << " " << k.flags;
  }
}

TEST(GraphPotentials, NothingForNoAtomsOrASingularSystem) {
  Array<int> none;
  Chemical(new ChemicalData)->graphPotentials(none);
  EXPECT_EQ(0, none.count);
  // Any atoms joined by a double bond: diagonal 2, off-diagonal -2.
  Chemical singular = chemFrom({0, 0}, {{0, 1, 2}});
  // The determinant is 2 * 2 - (-2) * (-2) = 0, so there is no solution and the array stays empty.
  singular->graphPotentials(none);
  EXPECT_EQ(0, none.count);
}

TEST(GraphPotentials, BondsOfAChainWithRanks) {
  Chemical c = smiles("CCC");
  const int ranks[3] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) c->atom(i).cipRank = uint16_t(ranks[i]);
  Array<double> out;
  c->graphPotentialsBonds(out);
  ASSERT_EQ(2, out.count);
  // Diagonals 1 + larger rank / 10 + smaller / 100; one shared atom.
  const double m00 = 1 + 2.0 + 0.1, m11 = 1 + 3.0 + 0.2, det = m00 * m11 - 1;
  for (int i = 0; i < 2; ++i) {
    const S_BO& b = c->bond(i);
    // The bond is recognised by its end at atom 0, so the test does not depend on bond order or
    // direction.
    bool first = (b.atomA == 0 || b.atomB == 0);
    double expected = first ? (m11 + 1) / det : (m00 + 1) / det;
    EXPECT_NEAR(expected, out[i], 1e-9) << i;
  }
  Array<double> none;
  smiles("C")->graphPotentialsBonds(none);
  EXPECT_EQ(0, none.count);
}

}  // namespace querycombos_test
