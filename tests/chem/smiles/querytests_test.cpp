// Tests of the query atom and bond tests: element classes, charges given or
// implied by valence, degree and hydrogen queries, atom lists with their
// operator precedence and negated entries, the R-group hydrogen rule in and
// out of lists, mass-number isotopes, the plain bond test with its aromatic
// rules and flags, SMARTS bond primitives read left to right, and the
// R-group marks of query atoms.
#include "chem/smiles/querytests.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"
#include "tests/chem/model/chemfixture.h"

namespace querytests_test {

// The target atoms that query atom 0 of query may stand for.
std::vector<int> hits(const Chemical& query, const Chemical& target, unsigned flags = 0) {
  std::vector<int> out;
  for (int i = 0; i < target->nAtoms(); ++i)
    if (S_KIV_AT::match(&query->atom(0), &target->atom(i), flags, query.data(), target.data()))
      out.push_back(i);
  return out;
}

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

// A one-atom query whose atom has the query part m (and the given flags).
Chemical queryAtom(const S_KIV_AT_COMMON& m, uint32_t flags = 0) {
  Chemical q = chemFrom({EL_C}, {});
  q->atom(0).common = m;
  q->atom(0).flags = flags;
  return q;
}

S_KIV_AT_COMMON element(int e) {
  S_KIV_AT_COMMON m;
  m.element = int16_t(e);
  return m;
}

// A one-atom query whose atom carries an atom list of the given entries.
Chemical queryList(const std::vector<S_KIV_AT_COMMON>& entries, uint32_t flags = AT_IS_LIST) {
  Chemical q = chemFrom({EL_C}, {});
  S_ALS l;
  l.atom = 1;
  for (const S_KIV_AT_COMMON& e : entries) l.items[l.count++] = e;
  q->addALS(l);
  q->atom(0).alsIndex = 1;
  q->atom(0).flags = flags;
  return q;
}

S_KIV_AT_COMMON entry(int e, int op, bool negate = false) {
  S_KIV_AT_COMMON m = element(e);
  m.op = uint8_t(op);
  m.negate = negate ? 1 : 0;
  return m;
}

TEST(QueryAtom, SmartsAtomsAgainstPerceivedTargets) {
  struct Case {
    const char* query;
    const char* target;
    std::vector<int> expected;
  } cases[] = {
      {"[#7]", "CNO", {1}},
      // An atomic number names the element, aromatic or not.
      {"[#7]", "Cc1ccncc1N", {4, 7}},
      {"[#7;R]", "Cc1ccncc1N", {4}},
      {"[N]", "Cc1ccncc1N", {7}},
      {"[n]", "Cc1ccncc1N", {4}},
      {"[!#6]", "CNO", {1, 2}},                   // only constraint negated
      {"c", "Cc1ccccc1", {1, 2, 3, 4, 5, 6}},
      {"[C;H2]", "CCC", {1}},
      {"[C;H3]", "CC(C)C", {0, 2, 3}},
      {"[CH2]", "CCC", {0, 1, 2}},  // a bracket count is no query here
      {"[D3]", "CC(C)C", {1}},
      {"[C;r5]", "C1CCCC1C", {0, 1, 2, 3, 4}},
      {"[#6;r6]", "C1CCCC1C", {}},
      {"[N+]", "C[N+](C)(C)C", {1}},
      {"[N+]", "CN(C)C", {}},
      {"[O-]", "CC(=O)[O-]", {3}},
      {"[#8+0]", "CC(=O)[O-]", {2}},
      {"[2H]", "[2H]C[H]", {0}},
      {"[13C]", "C[13CH3]", {1}},
      {"[12C]", "C[13CH3]", {0}},
      {"[X4]", "CC(C)(C)CCl", {-1}},       // X is the halogen: no count after it
      {"[OX2H1]", "CO", {-1}},             // the suffixes have a fixed order
      {"[R2]C", "C1CCC2CCCCC2C1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // an R label
      {"[C;R2]", "C1CCC2CCCCC2C1", {3, 8}},  // after the first entry: two rings
      {"c", "C1=CC=CC=C1C=C", {0, 1, 2, 3, 4, 5}},
      {"c", "C1=CC=CC=CC=C1", {}},         // a ring perception does not call aromatic
      {"c", "C1=CCC=C1", {}},
  };
  for (const Case& c : cases) {
    Chemical q(KivString(c.query), nullptr);
    if (q.isNull()) {
      EXPECT_EQ(std::vector<int>{-1}, c.expected) << c.query << " is not read";
      continue;
    }
    EXPECT_EQ(c.expected, hits(q, smiles(c.target))) << c.query << " in " << c.target;
  }
}

// Carbon, hydrogen, deuterium, nitrogen, chlorine, iron, oxygen, aromatic
// carbon; the element codes of queries against them.
TEST(QueryAtom, ElementCodesAndClasses) {
  Chemical t = chemFrom({EL_C, EL_H, EL_DEUTERIUM, EL_N, 17, 26, EL_O, EL_C}, {});
  t->atom(7).flags |= AT_AROMATIC;
  struct Case {
    int element;
    std::vector<int> expected;
  } cases[] = {
      {0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {EL_ANY, {0, 1, 2, 3, 4, 5, 6, 7}},
      {EL_H, {1, 2}},
      {EL_C, {0, 7}},
      {EL_G1, {0, 1, 3, 4, 6, 7}},
      {EL_M1, {2, 5}},
      {EL_HALOGEN, {4}},
      {EL_ALIPHATIC, {0, 1, 2, 3, 4, 5, 6}},
      {EL_AROMATIC, {7}},
      {EL_HETERO, {3, 4, 5, 6}},
      {EL_RGROUP, {0, 1, 2, 3, 4, 5, 6, 7}},
      {EL_DEUTERIUM, {2}},
      {140, {}},  // a code without a class: only the same code
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, hits(queryAtom(element(c.element)), t)) << c.element;
}

TEST(QueryAtom, ChargeGivenOrImpliedByValence) {
  S_KIV_AT_COMMON plus = element(EL_N);
  plus.charge = 12;
  S_KIV_AT_COMMON neutral = element(EL_N);
  struct Case {
    const char* what;
    S_KIV_AT_COMMON query;
    uint32_t queryFlags;
    int bonds;             // carbons bonded to the target nitrogen
    int charge;            // target charge in twelfths
    bool given;            // target carries the explicit-charge flag
    unsigned flags;
    bool expected;
  } cases[] = {
      {"+1 on tetravalent N, charge not drawn", plus, AT_CHARGE_GIVEN, 4, 0, false, 0, true},
      {"+1 drawn on tetravalent N", plus, AT_CHARGE_GIVEN, 4, 12, true, 0, true},
      {"+1 stored without flag, valence implies none", plus, AT_CHARGE_GIVEN, 3, 12, false, 0,
       false},
      {"+1 against neutral amine", plus, AT_CHARGE_GIVEN, 3, 0, false, 0, false},
      {"charges not compared", plus, AT_CHARGE_GIVEN, 3, 0, false, 0x100, true},
      {"explicit zero against drawn +1", neutral, AT_CHARGE_GIVEN, 4, 12, true, 0, false},
      {"explicit zero against implied +1", neutral, AT_CHARGE_GIVEN, 4, 0, false, 0, false},
      {"explicit zero against neutral amine", neutral, AT_CHARGE_GIVEN, 3, 0, false, 0, true},
      {"no charge asked", neutral, 0, 4, 12, true, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<int> el(1, EL_N);
    std::vector<std::array<int, 3>> bonds;
    for (int k = 0; k < c.bonds; ++k) {
      el.push_back(EL_C);
      bonds.push_back({0, k + 1, BT_SINGLE});
    }
    Chemical t = chemFrom(el, bonds);
    t->atom(0).common.charge = int8_t(c.charge);
    if (c.given) t->atom(0).flags |= AT_CHARGE_GIVEN;
    Chemical q = queryAtom(c.query, c.queryFlags);
    EXPECT_EQ(c.expected, S_KIV_AT::match(&q->atom(0), &t->atom(0), c.flags, q.data(), t.data()))
        << c.what;
  }
}

// Isobutane: atom 1 has three heavy neighbours, the others one; a drawn
// hydrogen on atom 0 does not count as a heavy neighbour.
TEST(QueryAtom, DegreeExactAtMostAndAsDrawn) {
  Chemical t =
      chemFrom({EL_C, EL_C, EL_C, EL_C, EL_H}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {0, 4, 1}});
  auto degree = [](int d, bool atMost, int rgroup) {
    S_KIV_AT_COMMON m = element(EL_C);
    m.subst = int8_t(d);
    m.substAtMost = atMost ? 1 : 0;
    m.rgroupNum = uint8_t(rgroup);
    return m;
  };
  // The as-drawn query atom has two neighbours.
  Chemical drawn = chemFrom({EL_C, EL_C, EL_C}, {{0, 1, 1}, {0, 2, 1}});
  drawn->atom(0).common = degree(-1, false, 0);
  EXPECT_EQ((std::vector<int>{0, 2, 3}), hits(drawn, t));
  EXPECT_EQ((std::vector<int>{1}), hits(queryAtom(degree(3, false, 0)), t));
  EXPECT_EQ((std::vector<int>{0, 2, 3}), hits(queryAtom(degree(1, false, 0)), t));
  EXPECT_EQ((std::vector<int>{0, 2, 3}), hits(queryAtom(degree(2, true, 0)), t));
  EXPECT_EQ((std::vector<int>{}), hits(queryAtom(degree(2, false, 0)), t));
  // An R point counts its substituent: degree d also admits d - 1.
  EXPECT_EQ((std::vector<int>{0, 2, 3}), hits(queryAtom(degree(2, false, 1)), t));
}

TEST(QueryAtom, HydrogenConnectivityRingAndValenceQueries) {
  // Propane with one drawn hydrogen on atom 0 (two implicit), cyclopropane.
  Chemical t = chemFrom({EL_C, EL_C, EL_C, EL_H, EL_C, EL_C, EL_C},
                        {{0, 1, 1}, {1, 2, 1}, {0, 3, 1}, {4, 5, 1}, {5, 6, 1}, {6, 4, 1}});
  t->processChemical_new(true);
  struct Case {
    const char* what;
    S_KIV_AT_COMMON m;
    std::vector<int> expected;
  } cases[8];
  cases[0].what = "three hydrogens, drawn ones counted";
  cases[0].m = element(EL_C);
  cases[0].m.hCount = 4;
  cases[0].expected = {0, 2};
  cases[1].what = "at least two hydrogens";
  cases[1].m = element(EL_C);
  cases[1].m.hCount = 3;
  cases[1].m.hAtLeast = 1;
  cases[1].expected = {0, 1, 2, 4, 5, 6};
  cases[2].what = "four connections";
  cases[2].m = element(EL_C);
  cases[2].m.connect = 4;
  cases[2].expected = {0, 1, 2, 4, 5, 6};
  cases[3].what = "in some ring";
  cases[3].m = element(EL_C);
  cases[3].m.ringCount = -1;
  cases[3].expected = {4, 5, 6};
  cases[4].what = "in no ring";
  cases[4].m = element(EL_C);
  cases[4].m.ringCount = 1;
  cases[4].expected = {0, 1, 2};
  cases[5].what = "in a ring of three";
  cases[5].m = element(0);
  cases[5].m.ringSize = 3;
  cases[5].expected = {4, 5, 6};
  cases[6].what = "valence four";
  cases[6].m = element(0);
  cases[6].m.valence = 4;
  cases[6].expected = {0, 1, 2, 4, 5, 6};
  cases[7].what = "valence one";
  cases[7].m = element(0);
  cases[7].m.valence = 1;
  cases[7].expected = {3};
  for (const Case& c : cases) EXPECT_EQ(c.expected, hits(queryAtom(c.m), t)) << c.what;
}

// Toluene with an amino group: C0, c1-c6 with n4 in the ring, N7.
TEST(QueryAtomList, AndBindsTighterThanOrWhichBindsTighterThanSemicolon) {
  Chemical t = smiles("Cc1ccncc1N");
  ASSERT_EQ(8, t->nAtoms());
  ASSERT_TRUE(t->atom(4).flags & AT_AROMATIC);
  S_KIV_AT_COMMON aro;
  aro.aroQuery = 1;
  struct Case {
    const char* what;
    std::vector<S_KIV_AT_COMMON> entries;
    std::vector<int> expected;
  };
  auto with = [](S_KIV_AT_COMMON m, int op) {
    m.op = uint8_t(op);
    return m;
  };
  const Case cases[] = {
      {"C , N & a", {entry(EL_C, 2), entry(EL_N, 1), with(aro, 0)}, {0, 1, 2, 3, 4, 5, 6}},
      {"N & a , C", {entry(EL_N, 1), with(aro, 2), entry(EL_C, 0)}, {0, 1, 2, 3, 4, 5, 6}},
      {"C , N ; a", {entry(EL_C, 2), entry(EL_N, 3), with(aro, 0)}, {1, 2, 3, 4, 5, 6}},
      {"a ; C , N", {with(aro, 3), entry(EL_C, 2), entry(EL_N, 0)}, {1, 2, 3, 4, 5, 6}},
      {"N ; a , C", {entry(EL_N, 3), with(aro, 2), entry(EL_C, 0)}, {4}},
      {"!C , N", {entry(EL_C, 2, true), entry(EL_N, 0)}, {4, 7}},
      {"!C & !N", {entry(EL_C, 1, true), entry(EL_N, 0, true)}, {}},
      {"C & !a", {entry(EL_C, 1), [&] {
                    S_KIV_AT_COMMON m = with(aro, 0);
                    m.negate = 1;
                    return m;
                  }()},
       {0}},
      {"O , N & !a , C & !a", {entry(EL_O, 2), entry(EL_N, 1), [&] {
                                 S_KIV_AT_COMMON m = with(aro, 2);
                                 m.negate = 1;
                                 return m;
                               }(),
                               entry(EL_C, 1), [&] {
                                 S_KIV_AT_COMMON m = with(aro, 0);
                                 m.negate = 1;
                                 return m;
                               }()},
       {0, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, hits(queryList(c.entries), t)) << c.what;
}

TEST(QueryAtomList, EntriesBeyondCountAreNotRead) {
  Chemical t = chemFrom({EL_C, EL_N}, {{0, 1, 1}});
  Chemical q = queryList({entry(EL_C, 2)});  // an operator after the last entry
  (*q->atomLists)[0].items[1] = entry(EL_N, 0);
  EXPECT_EQ((std::vector<int>{0}), hits(q, t));
  // A list index beyond the lists leaves the atom's own query part.
  q->atom(0).alsIndex = 5;
  q->atom(0).common = element(EL_N);
  EXPECT_EQ((std::vector<int>{1}), hits(q, t));
}

TEST(QueryAtom, RgroupHydrogenRuleIsRelaxedInsideLists) {
  Chemical t = chemFrom({EL_C, EL_H, EL_N, EL_C}, {{0, 1, 1}, {0, 2, 1}, {2, 3, 1}});
  t->atom(3).flags |= AT_AROMATIC;
  S_KIV_AT_COMMON r = element(EL_R1);
  r.noH = 1;
  EXPECT_EQ((std::vector<int>{0, 2, 3}), hits(queryAtom(r), t));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), hits(queryList({r}), t));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), hits(queryAtom(r), t, 0x8000));
  S_KIV_AT_COMMON carbon = element(EL_R1);
  carbon.carbonOnly = 1;
  EXPECT_EQ((std::vector<int>{0, 3}), hits(queryAtom(carbon), t));
  // Aromatic asked of an R label: only aromatic atoms.
  S_KIV_AT_COMMON aro = element(EL_R1);
  aro.aroQuery = 1;
  EXPECT_EQ((std::vector<int>{3}), hits(queryAtom(aro), t));
  // The SMARTS form of the rule.
  EXPECT_EQ((std::vector<int>{0, 2, 3}), hits(smiles("[R1;!H]"), t));
}

TEST(QueryAtom, IsotopesCompareMassNumbers) {
  Chemical t = chemFrom({EL_H, EL_H, EL_DEUTERIUM, EL_TRITIUM, EL_C, EL_C, EL_C}, {});
  t->atom(1).massDiff = 1;  // hydrogen of mass 2
  t->atom(5).massDiff = 1;  // carbon 13
  t->atom(6).massDiff = -1;
  struct Case {
    const char* what;
    int element, massDiff;
    bool given;
    std::vector<int> expected;
  } cases[] = {
      {"H of mass 2", EL_H, 1, true, {1, 2}},
      {"H of mass 3", EL_H, 2, true, {3}},
      {"H of mass 1", EL_H, 0, true, {0}},
      {"H without a mass", EL_H, 0, false, {0, 1, 2, 3}},
      {"C of mass 12", EL_C, 0, true, {4}},
      {"C of mass 13", EL_C, 1, false, {5}},
      {"D", EL_DEUTERIUM, 0, true, {2}},
  };
  for (const Case& c : cases) {
    Chemical q = chemFrom({c.element}, {});
    q->atom(0).massDiff = int8_t(c.massDiff);
    q->atom(0).common.isotopeGiven = c.given ? 1 : 0;
    EXPECT_EQ(c.expected, hits(q, t)) << c.what;
  }
}

TEST(QueryAtom, FlagsOfTheSearch) {
  Chemical t = chemFrom({EL_C, EL_C, EL_N}, {{0, 1, 1}, {1, 2, 1}});
  t->atom(1).flags |= AT_AVAILABLE | AT_APO;
  t->atom(2).flags |= AT_AVAILABLE;
  Chemical q = queryAtom(element(EL_C), AT_APO);
  EXPECT_EQ((std::vector<int>{0, 1}), hits(q, t));
  EXPECT_EQ((std::vector<int>{1}), hits(q, t, 0x20));   // available atoms only
  EXPECT_EQ((std::vector<int>{1}), hits(q, t, 0x80));   // attachment point needs one
  EXPECT_EQ((std::vector<int>{0, 1, 2}), hits(q, t, 0x200000));  // topology only
}

TEST(QueryAtom, MissingSubQueryPasses) {
  Chemical t = chemFrom({EL_C, EL_N}, {{0, 1, 1}});
  Chemical q = queryAtom(element(EL_COMPONENT + 2));
  EXPECT_EQ((std::vector<int>{0, 1}), hits(q, t));
  q->components.append(Chemical());  // an empty slot
  EXPECT_EQ((std::vector<int>{0, 1}), hits(queryAtom(element(EL_COMPONENT)), t));
}

// Acetic acid methylformyl ester: C0 C1(=O2) O3 C4 C5=O6.
TEST(QueryAtom, RecursiveSubQueryFromTheTargetAtom) {
  Chemical t = smiles("CC(=O)OCC=O");
  ASSERT_EQ(7, t->nAtoms());
  struct Case {
    const char* query;
    std::vector<int> expected;
  } cases[] = {
      {"[$(C=O)]", {1, 5}},
      {"[$(OC=O)]", {3}},
      {"[$(C=O);!$(CO)]", {5}},
      {"[!$(C=O)]", {0, 2, 3, 4, 6}},
      {"[$(CC)]", {0, 1, 4, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, hits(smiles(c.query), t)) << c.query;
  // Hydrogen counts written in a sub-query's brackets are queries too.
  Chemical branched = smiles("CC(C)NC");
  const std::vector<int> methyls = {0, 2, 4};
  EXPECT_EQ(methyls, hits(smiles("[$([CH3])]"), branched));
  EXPECT_EQ(std::vector<int>{1}, hits(smiles("[$([CH1])]"), branched));
}

// Sub-queries inside sub-queries: each level searches on its own.
TEST(QueryAtom, NestedSubQueries) {
  struct Case {
    const char* query;
    const char* target;
    std::vector<int> expected;
  } cases[] = {
      {"[$(C[$(C=O)])]", "CC(=O)NC", {0}},
      {"[$(C[$(C=O)])]", "CC(C)NC", {}},
      {"[$(N[$(C=O)])]", "CC(=O)NC", {3}},
      {"[$(C[$(N[$(C=O)])])]", "CC(=O)NC", {1, 4}},  // C1 is its own amide carbon
      {"[$(C[$(C=O)]),$(O[$(C=O)])]", "CC(=O)O", {0, 3}},
      {"[$([#6][$([#6]=O)]);!$(C[$(CN)])]", "CC(=O)NC.OCC(C)=O", {6, 8}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, hits(smiles(c.query), smiles(c.target))) << c.query << " in " << c.target;
}

// The nested search runs on a level of its own on the target's cached
// state: the levels below keep their maps, the target its flags, and
// beyond five levels the test fails.
TEST(QueryAtom, RecursiveSubQueryOnItsOwnLevel) {
  Chemical t = smiles("CC(=O)O");
  Chemical q = smiles("[$(C=O)]");
  mt_data_t* ts = t->init_mt_data(0x22);
  ASSERT_NE(nullptr, ts);
  const int depth = ts->depth;
  std::vector<uint32_t> flags;
  for (int i = 0; i < t->nAtoms(); ++i) {
    t->atom(i).flags = (t->atom(i).flags & ~AT_AVAILABLE) | (i == 1 ? AT_MAPPED : 0u);
    flags.push_back(t->atom(i).flags);
  }
  uint16_t* below = ts->maps[depth - 1];
  for (int i = 0; i < t->nAtoms(); ++i) below[i] = uint16_t(100 + i);
  EXPECT_EQ((std::vector<int>{1}), hits(q, t));
  EXPECT_EQ(depth, ts->depth);
  EXPECT_EQ(t->init_mt_data(0x22), ts);
  for (int i = 0; i < t->nAtoms(); ++i) {
    EXPECT_EQ(flags[size_t(i)], t->atom(i).flags) << i;
    EXPECT_EQ(100 + i, below[i]) << i;
  }
  while (ts->depth < 5) ASSERT_TRUE(push_mt_data(ts));
  EXPECT_EQ((std::vector<int>{}), hits(q, t));
  pop_mt_data(ts);
  EXPECT_EQ((std::vector<int>{1}), hits(q, t));
  while (ts->depth > depth) pop_mt_data(ts);
}

// Whether the search finds the pattern in the target; a pattern that is
// not read finds nothing.
bool found(const char* pattern, const char* target) {
  Chemical q(KivString(pattern), nullptr);
  Chemical t = smiles(target);
  return t->match(0, q.data(), 0x2, nullptr, nullptr) > 0;
}

TEST(QueryDialect, PatternsThroughTheSearch) {
  struct Case {
    const char* pattern;
    const char* target;
    bool expected;
  } cases[] = {
      {"[X4]", "CC(C)(C)C", false},      // X is the halogen; no count after it
      {"[X]", "CCCl", true},
      {"[X]", "CC(C)(C)C", false},
      {"[OX2H1]", "CCO", false},         // the suffixes have a fixed order
      {"[O;H1]", "CCO", true},
      {"[O;H1]", "COC", false},
      {"[R2]C", "CN", true},             // R2 opening the bracket is an R label
      {"[C;R2]", "C1CCC2CCCCC2C1", true},
      {"[C;R2]", "C1CCCCC1", false},
      {"c", "C1=CC=CC=C1", true},
      {"c", "C1=CC=CC=CC=C1", false},    // not aromatic to perception
      {"c1ccccc1", "C1=CC=CC=CC=C1", false},
      {"[CH3]", "CC(C)C", true},         // bracket hydrogens count in a search
      {"[CH3]", "C1CCCCC1", false},
      {"[N+]", "C[N+](C)(C)C", true},
      {"[N+]", "CN(C)C", false},
      {"[#6]-,=@[#6]", "C1CC=CC1", true},
      {"[#6]-,=;!@[#6]", "C1CCCC1", false},
      {"[2H]C", "[2H]CC", true},
      {"[2H]C", "CC", false},
      {"*@*", "c1ccccc1", true},
      {"c*", "c1ccccc1", true},
      {"c:n", "c1ccncc1", true},
      {"c:n", "C1=CC=CC=C1N", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, found(c.pattern, c.target)) << c.pattern << " in " << c.target;
}

// A charge written in an atom list marks the whole atom; entries that
// cannot be written with a charge (properties, sub-queries) are not held
// to charge 0 by the mark, atom symbols still are.
TEST(QueryAtomList, ChargeMarkHoldsEntriesThatCanCarryACharge) {
  struct Case {
    const char* pattern;
    const char* target;
    bool expected;
  } cases[] = {
      {"[N+;!$(N=O)]", "C[N+](=O)[O-]", false},  // the sub-query is asked
      {"[N+;!$(N=O)]", "C[N+](C)(C)C", true},
      {"[N+;$(N(C)(C)(C)C)]", "C[N+](C)(C)C", true},
      {"[N+;$(N(C)(C)(C)C)]", "C[N+](C)(C)O", false},
      {"[N+,O;X4]", "C[N+](C)(C)C", true},      // the property entry
      {"[N+,O;X4]", "CN(C)C", false},
      {"[O-,N;X1]", "CC(=O)[O-]", true},
      {"[O-,N;X1]", "CC(=O)O", false},
      {"[N+0,O]", "C[N+](C)(C)C", false},       // a symbol entry keeps the mark
      {"[N+0,O]", "CN(C)C", true},
      {"[N+0,O]", "C[O+](C)C", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, found(c.pattern, c.target)) << c.pattern << " in " << c.target;
}

// The SMILES of the second column of rdkit-data's cdk2 set.
std::vector<std::string> cdk2Smiles() {
  const char* path = "/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi";
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, text;
    if (fields >> id >> text) out.push_back(text);
  }
  EXPECT_FALSE(out.empty()) << path << " is missing: install rdkit-data";
  return out;
}

// Nested sub-queries against their written-out chains over a real set:
// along each chain no atom can stand for an earlier one (a sub-query may
// reuse an atom of the level above, a chain may not), so each molecule has
// both or neither.
TEST(QueryDialect, NestedSubQueriesAgreeWithTheirChains) {
  const std::vector<std::string> set = cdk2Smiles();
  struct Case {
    const char* nested;
    const char* chain;
  } cases[] = {
      {"[$(C[$(C=O)])]", "CC=O"},
      {"[$(N[$(C=O)])]", "NC=O"},
      {"[$(c:[$(c:[$(n)])])]", "ccn"},
      {"[$(O[$(C[$(C=O)])])]", "OCC=O"},
      {"[$(N[$(C(=O)[$(c)])])]", "NC(=O)c"},
      {"[$(O=C[$(N[$(c)])])]", "O=CNc"},
      {"[$(O=C[$(N[$(c:[$(n)])])])]", "O=CNc:n"},
  };
  for (const Case& c : cases) {
    Chemical nested(KivString(c.nested), nullptr), chain(KivString(c.chain), nullptr);
    ASSERT_FALSE(nested.isNull() || chain.isNull()) << c.nested;
    bool seen = false;
    for (const std::string& text : set) {
      Chemical t(KivString(text.c_str()), nullptr);
      if (t.isNull()) continue;
      bool flat = t->match(0, chain.data(), 0x2, nullptr, nullptr) > 0;
      EXPECT_EQ(flat, t->match(0, nested.data(), 0x2, nullptr, nullptr) > 0)
          << c.nested << " in " << text;
      seen = seen || flat;
    }
    EXPECT_TRUE(seen) << c.chain << " occurs in the set";
  }
}

S_BO bondOf(int type, uint32_t flags, int inRing = 0, int topology = 0) {
  S_BO b(0, 1, type);
  b.flags = flags;
  b.inRing = uint8_t(inRing);
  b.topology = uint8_t(topology);
  return b;
}

TEST(QueryBond, PlainBondRulesInOrder) {
  const S_BO single = bondOf(BT_SINGLE, 0), ringSingle = bondOf(BT_SINGLE, 0, 1);
  const S_BO dbl = bondOf(BT_DOUBLE, 0);
  const S_BO aroRing = bondOf(BT_SINGLE, BO_AROMATIC, 1);
  const S_BO aroType = bondOf(BT_AROMATIC, BO_AROMATIC, 1);
  const S_BO implicitRing = bondOf(BT_SINGLE, BO_ARO_IMPLICIT, 1);
  const S_BO available = bondOf(BT_SINGLE, BO_AVAILABLE);
  struct Case {
    const char* what;
    S_BO query, target;
    unsigned flags;
    bool expected;
  } cases[] = {
      {"equal types", single, single, 0, true},
      {"different types", single, dbl, 0, false},
      {"unavailable bond", single, single, 0x1000, false},
      {"available bond", single, available, 0x1000, true},
      {"bonds not compared", single, dbl, 0x4000, true},
      {"unavailable though not compared", single, dbl, 0x5000, false},
      {"ring bond asked, chain bond", bondOf(BT_SINGLE, 0, 0, 1), single, 0, false},
      {"ring bond asked, ring bond", bondOf(BT_SINGLE, 0, 0, 1), ringSingle, 0, true},
      {"chain bond asked, ring bond", bondOf(BT_SINGLE, 0, 0, 2), ringSingle, 0, false},
      {"any", bondOf(BT_ANY, 0), dbl, 0, true},
      {"any target bond", dbl, bondOf(BT_ANY, 0), 0, true},
      {"any but chain asked", bondOf(BT_ANY, 0, 0, 2), ringSingle, 0, false},
      {"aromatic query, aromatic target", bondOf(BT_AROMATIC, BO_AROMATIC), aroRing, 0, true},
      {"aromatic type query, implicit ring bond", bondOf(BT_AROMATIC, 0), implicitRing, 0, true},
      {"aromatic type query, single bond", bondOf(BT_AROMATIC, 0), single, 0, false},
      {"aromatic type target, aromatic query", bondOf(BT_SINGLE, BO_AROMATIC), aroType, 0, true},
      {"strict types", bondOf(BT_SINGLE, BO_ARO_IMPLICIT), aroRing, 0x2000, true},
      {"strict types differ", bondOf(BT_DOUBLE, BO_ARO_IMPLICIT), aroRing, 0x2000, false},
      {"plain single against aromatic", single, aroRing, 0, false},
      {"implicit single against aromatic", bondOf(BT_SINGLE, BO_ARO_IMPLICIT), aroRing, 0, true},
      {"aromatic and 0x4 against aromatic", bondOf(BT_DOUBLE, BO_AROMATIC | BO_NEGATED), aroRing,
       0, false},
      {"aromatic query, non-aromatic target", bondOf(BT_SINGLE, BO_AROMATIC), ringSingle, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, queryBondMatch(&c.query, &c.target, c.flags)) << c.what;
}

S_BO_SM_ATTS prim(int type, int ring, int logic) {
  S_BO_SM_ATTS p;
  p.type = uint8_t(type);
  p.ring = uint8_t(ring);
  p.logic = uint8_t(logic);
  return p;
}

TEST(QueryBond, PrimitiveTypeRingAndNegation) {
  struct Case {
    S_BO_SM_ATTS p;
    S_BO target;
    bool expected;
  } cases[] = {
      {prim(0, 0, 0), bondOf(BT_TRIPLE, 0), true},
      {prim(BT_SINGLE, 0, 0), bondOf(BT_SINGLE, 0), true},
      {prim(BT_SINGLE, 0, 4), bondOf(BT_SINGLE, 0), false},
      {prim(BT_SINGLE, 0, 4), bondOf(BT_DOUBLE, 0), true},
      {prim(BT_AROMATIC, 0, 0), bondOf(BT_SINGLE, BO_AROMATIC, 1), true},
      {prim(BT_SINGLE_OR_DOUBLE, 0, 0), bondOf(BT_DOUBLE, 0), true},
      {prim(BT_SINGLE_OR_DOUBLE, 0, 0), bondOf(BT_TRIPLE, 0), false},
      {prim(BT_SINGLE_OR_AROMATIC, 0, 0), bondOf(BT_DOUBLE, BO_AROMATIC, 1), true},
      {prim(BT_DOUBLE_OR_AROMATIC, 0, 0), bondOf(BT_SINGLE, 0), false},
      {prim(BT_ANY, 0, 0), bondOf(BT_TRIPLE, 0), true},
      {prim(0, 1, 0), bondOf(BT_SINGLE, 0, 2), true},
      {prim(0, 1, 0), bondOf(BT_SINGLE, 0, 0), false},
      {prim(0, 1, 4), bondOf(BT_SINGLE, 0, 0), true},   // not in a ring
      {prim(0, 2, 0), bondOf(BT_SINGLE, 0, 0), true},
      {prim(0, 3, 0), bondOf(BT_SINGLE, 0, 0), false},  // unknown ring code
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, c.p.match(&c.target))
        << int(c.p.type) << " " << int(c.p.ring) << " " << int(c.p.logic);
}

// "-,=&@" read left to right: (single or double) and ring.
TEST(QueryBond, PrimitivesLeftToRightWithoutPrecedence) {
  S_BO q = bondOf(BT_ANY, 0);
  struct Case {
    const char* what;
    std::vector<S_BO_SM_ATTS> prims;
    S_BO target;
    bool expected;
  } cases[] = {
      {"-,=&@ chain single", {prim(1, 0, 2), prim(2, 0, 1), prim(0, 1, 0)}, bondOf(1, 0, 0), false},
      {"-,=&@ ring single", {prim(1, 0, 2), prim(2, 0, 1), prim(0, 1, 0)}, bondOf(1, 0, 3), true},
      {"-,=&@ ring double", {prim(1, 0, 2), prim(2, 0, 1), prim(0, 1, 0)}, bondOf(2, 0, 3), true},
      {"-,=&@ ring triple", {prim(1, 0, 2), prim(2, 0, 1), prim(0, 1, 0)}, bondOf(3, 0, 3), false},
      {"@&-,= chain double", {prim(0, 1, 1), prim(1, 0, 2), prim(2, 0, 0)}, bondOf(2, 0, 0), true},
      {"=;!@ ring double", {prim(2, 0, 3), prim(0, 1, 4)}, bondOf(2, 0, 1), false},
      {"=;!@ chain double", {prim(2, 0, 3), prim(0, 1, 4)}, bondOf(2, 0, 0), true},
      {"operator 0 skips", {prim(1, 0, 0), prim(2, 0, 0)}, bondOf(1, 0, 0), true},
      {"single primitive", {prim(3, 0, 0)}, bondOf(3, 0, 0), true},
  };
  for (const Case& c : cases) {
    q.smAtts = GVector<S_BO_SM_ATTS>();
    for (const S_BO_SM_ATTS& p : c.prims) q.smAtts.append(p);
    EXPECT_EQ(c.expected, q.matchEx(&c.target)) << c.what;
    // The bond test hands a bond with primitives to them alone.
    EXPECT_EQ(c.expected, queryBondMatch(&q, &c.target, 0)) << c.what;
  }
  q.smAtts = GVector<S_BO_SM_ATTS>();
  EXPECT_FALSE(q.matchEx(&cases[0].target));
}

TEST(RgroupMarks, LabelsPointsAndLists) {
  struct Case {
    const char* what;
    std::vector<int> elements;
    int rgroupNum;                     // on atom 0
    std::vector<S_KIV_AT_COMMON> list; // atom list of atom 0, when not empty
    bool hasPoints, isRgroup;
    int rlabel;
  };
  S_KIV_AT_COMMON point = element(EL_C);
  point.rgroupNum = 4;
  const Case cases[] = {
      {"plain", {EL_C, EL_C}, 0, {}, false, false, 0},
      {"R3 label", {EL_R1 + 2, EL_C}, 0, {}, true, true, 3},
      {"R# is no label", {EL_RGROUP, EL_C}, 0, {}, false, false, 0},
      {"R point", {EL_C, EL_C}, 7, {}, true, true, 7},
      {"list led by R2", {EL_C, EL_C}, 0, {entry(EL_R1 + 1, 2), entry(EL_N, 0)}, true, true, 2},
      {"list with a later R2", {EL_C, EL_C}, 0, {entry(EL_N, 2), entry(EL_R1 + 1, 0)}, false,
       true, 0},
      {"list led by an R point", {EL_C, EL_C}, 0, {point, entry(EL_N, 0)}, true, true, 0},
      {"list without R", {EL_C, EL_C}, 0, {entry(EL_N, 2), entry(EL_O, 0)}, false, false, 0},
  };
  for (const Case& c : cases) {
    Chemical q = chemFrom(c.elements, {{0, 1, 1}});
    q->atom(0).common.rgroupNum = uint8_t(c.rgroupNum);
    if (!c.list.empty()) {
      S_ALS l;
      l.atom = 1;
      for (const S_KIV_AT_COMMON& e : c.list) l.items[l.count++] = e;
      q->addALS(l);
      q->atom(0).alsIndex = 1;
    }
    EXPECT_EQ(c.hasPoints, q->has_rpoints()) << c.what;
    EXPECT_EQ(c.isRgroup, q->isRgroup(&q->atom(0))) << c.what;
    EXPECT_EQ(c.rlabel, q->rlabel(&q->atom(0))) << c.what;
    EXPECT_FALSE(q->isRgroup(&q->atom(1))) << c.what;
  }
  // Atom 1 of the chemical may carry the R label.
  Chemical tail = smiles("CC[R1]");
  EXPECT_TRUE(tail->has_rpoints());
  EXPECT_EQ(1, tail->rlabel(&tail->atom(2)));
}

}  // namespace querytests_test
