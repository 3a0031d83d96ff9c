// Tests of pattern replacement in place (occurrences one after the other,
// never an atom twice, marks and flags of untouched atoms kept, the
// replacement laid on the pattern's order, "*" atoms), the check of a
// pattern and replacement pair, group insertion between two atoms and the
// symmetric matrix edit.
#include "chem/smiles/replacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"  // MT_STRICT_BONDS
#include "tests/chem/model/chemfixture.h"

namespace replacement_test {

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

// The unique SMILES text (the same for any atom order).
std::string usmiles(const Chemical& c) { return c->smiles(6, -1).c_str(); }

double distance(const S_KIV_AT& a, const S_KIV_AT& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST(Replace, RoundsThroughReactionApplication) {
  struct Case {
    const char* target;
    const char* pattern;
    const char* replacement;
    bool once;
    int count;
    const char* result;
  };
  const Case cases[] = {
      {"CCC(=O)O", "[R1]C(=O)O", "[R1]C(=O)OC", false, 1, "CCC(=O)OC"},
      // Both acids, one round each; once stops after the first.
      {"OC(=O)CC(=O)O", "[R1]C(=O)O", "[R1]C(=O)OC", false, 2, "COC(=O)CC(=O)OC"},
      {"OC(=O)CC(=O)O", "[R1]C(=O)O", "[R1]C(=O)OC", true, 1, "COC(=O)CC(=O)O"},
      // A pattern atom other than an R label takes no more heavy
      // neighbours than drawn: the tertiary amine is left alone.
      {"CCN", "[R1]N", "[R1]O", false, 1, "CCO"},
      {"CN(C)C", "[R1]N", "[R1]O", false, 0, "CN(C)C"},
      {"CCNCC", "[R1]N[R2]", "[R1]O[R2]", false, 1, "CCOCC"},
      // No R label: the reaction has no template to apply.
      {"CCO", "CO", "CS", false, 0, "CCO"},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.target);
    int count = -1, bounded = -1;
    EXPECT_EQ(k.count, c->replace(smiles(k.pattern), smiles(k.replacement), &count, &bounded,
                                  k.once))
        << k.target << " " << k.pattern;
    EXPECT_EQ(k.count, count) << k.target;
    EXPECT_EQ(0, bounded) << k.target;
    EXPECT_EQ(usmiles(smiles(k.result)), usmiles(c)) << k.target << " " << k.pattern;
  }
}

TEST(Replace, SelfRecreatingRuleStopsAtTheBound) {
  // The product holds the pattern again in every round: the rounds end at
  // the target's atom count and say so.
  Chemical c = smiles("CCCO");
  int count = 0, bounded = 0;
  EXPECT_EQ(4, c->replace(smiles("[R1]O"), smiles("[R1]O"), &count, &bounded, false));
  EXPECT_EQ(4, count);
  EXPECT_EQ(1, bounded);
  EXPECT_EQ(usmiles(smiles("CCCO")), usmiles(c));
  // Rules that run out before the bound are not reported.
  Chemical diol = smiles("OCCO");
  EXPECT_EQ(2, diol->replace(smiles("[R1]O"), smiles("[R1]N"), &count, &bounded, false));
  EXPECT_EQ(0, bounded);
  Chemical two = smiles("CO");
  EXPECT_EQ(1, two->replace(smiles("[R1]O"), smiles("[R1]N"), &count, &bounded, false));
  EXPECT_EQ(0, bounded);
  EXPECT_EQ(usmiles(smiles("CN")), usmiles(two));

  EXPECT_EQ(0, c->replace(Chemical(), smiles("[R1]O"), &count, &bounded, false));
  EXPECT_EQ(0, count);
  EXPECT_EQ(0, bounded);
}

TEST(Replace, ChemicalCopyAndAtomForm) {
  Chemical acid = smiles("CC(=O)O");
  int count = 0, bounded = 1;
  Chemical ester = acid.replace(smiles("[R1]C(=O)O"), smiles("[R1]C(=O)OC"), &count, &bounded);
  EXPECT_EQ(1, count);
  EXPECT_EQ(0, bounded);
  EXPECT_EQ(usmiles(smiles("CC(=O)OC")), usmiles(ester));
  EXPECT_EQ(usmiles(smiles("CC(=O)O")), usmiles(acid));
  EXPECT_TRUE(Chemical().replace(smiles("[R1]O"), smiles("[R1]N"), &count, &bounded).isNull());

  // The group's first atom takes the place of the atom, its other atoms
  // follow; an attachment atom of the group is used instead.
  Chemical ethane = smiles("CC");
  EXPECT_EQ(1, ethane->replace(1, smiles("OC").data()));
  EXPECT_EQ(usmiles(smiles("COC")), usmiles(ethane));
  Chemical propane = smiles("CCC");
  Chemical group = smiles("CO");
  group->atom(1).flags |= AT_APO;
  EXPECT_EQ(1, propane->replace(2, group.data()));
  EXPECT_EQ(usmiles(smiles("CCOC")), usmiles(propane));
  EXPECT_EQ(0, propane->replace(7, group.data()));
  EXPECT_EQ(0, propane->replace(0, nullptr));
}

TEST(ReplaceExact, OccurrencesOneAfterTheOther) {
  struct Case {
    const char* target;
    const char* pattern;
    const char* replacement;
    bool reorder;
    int count;
    const char* result;
  };
  const Case cases[] = {
      {"OCCO", "CO", "CS", false, 2, "SCCS"},
      {"CCO", "CN", "CS", false, 0, "CCO"},
      // Overlapping occurrences: the atoms of a replaced one take no part
      // in the next, so only one of the two C-C bonds of propane is doubled.
      {"CCC", "CC", "C=C", false, 1, "C=CC"},
      {"CCCC", "CC", "C=C", false, 2, "C=CC=C"},
      {"CCCCC", "CC", "C=C", false, 2, "C=CC=CC"},
      // "*" leaves the matched atom's element and charge.
      {"CC(=O)[O-]", "C(=O)[O-]", "C(=*)*", false, 1, "CC(=O)[O-]"},
      {"NC(=O)O", "C(=O)O", "[Si](=*)*", false, 1, "N[Si](=O)O"},
      // Written in another order: laid on the pattern's atoms first.
      {"CC(=O)O", "C(=O)O", "O=C[O-]", true, 1, "CC(=O)[O-]"},
      {"CC(=O)O", "C(=O)O", "C(=O)[O-]", true, 1, "CC(=O)[O-]"},
      // A replacement that recreates its pattern ends with the atoms.
      {"CCCCCC", "CC", "CC", false, 3, "CCCCCC"},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.target);
    EXPECT_EQ(k.count, c->replaceExact(smiles(k.pattern), smiles(k.replacement), 0, k.reorder))
        << k.target << " " << k.pattern;
    EXPECT_EQ(usmiles(smiles(k.result)), usmiles(c)) << k.target << " " << k.pattern;
  }
}

TEST(ReplaceExact, UntouchedAtomsKeepTheirMarks) {
  Chemical c = smiles("OCCCN");
  const uint32_t mine = 1u << 30;
  c->atom(0).flags |= AT_MARKED | mine;  // in the occurrence
  c->atom(4).flags |= AT_MARKED | mine;  // not in it
  c->atom(4).apoMark = 3;
  c->bond(3).flags |= BO_MARKED;
  uint32_t before3 = c->atom(3).flags;
  ASSERT_EQ(1, c->replaceExact(smiles("OC"), smiles("SC"), 0, false));
  EXPECT_EQ(EL_S, c->atom(0).element());
  EXPECT_FALSE(c->atom(0).flags & (AT_MARKED | AT_AVAILABLE));
  EXPECT_EQ(AT_MARKED | mine, c->atom(4).flags & (AT_MARKED | mine | AT_AVAILABLE));
  EXPECT_EQ(3, c->atom(4).apoMark);
  EXPECT_EQ(before3, c->atom(3).flags);
  EXPECT_TRUE(c->bond(3).flags & BO_MARKED);
  EXPECT_FALSE(c->bond(0).flags & BO_MARKED);
}

TEST(ReplaceExact, NothingToDo) {
  Chemical c = smiles("CCO");
  Chemical empty(new ChemicalData());
  EXPECT_EQ(0, c->replaceExact(Chemical(), smiles("C"), 0, false));
  EXPECT_EQ(0, c->replaceExact(smiles("C"), Chemical(), 0, false));
  EXPECT_EQ(0, c->replaceExact(empty, empty, 0, false));
  EXPECT_EQ(0, empty->replaceExact(empty, empty, 0, false));
  EXPECT_EQ(0, empty->replaceExact(smiles("C"), smiles("N"), 0, false));
  EXPECT_EQ(usmiles(smiles("CCO")), usmiles(c));
}

// A table of rules gives what replaceExact of each in turn gives: the
// chemical's atoms (their codes too) and what the rules' patterns keep,
// whether a rule is passed over for an element the chemical lacks, finds
// too few neighbours, or replaces.
TEST(ReplaceExact, TableAsEachInTurn) {
  const char* const rules[][2] = {
      {"S(=O)(=O)O", "S(=O)(=O)[O-]"},  // no sulphur in most targets
      {"[C](=O)[OH]", "C(=O)[O-]"},
      {"P(=O)(O)O", "P(=O)([O-])O"},
      {"C(N)(N)=N", "C(N)(N)=[N+]"},    // carbon with three neighbours
      {"[#8,#16]C", "*C"},              // an atom list: never passed over
      {"[C](=O)[OH]", "C(=O)[O-]"},     // nothing left the second time
      // Charges asked: given, implied by the bonds, or fractional.
      {"C(=O)[O-]", "C(=O)O"},
      {"[N+](C)C", "*(C)C"},
      {"[C](=[O-/2])=[O-/2]", "C(=O)[O-]"},
  };
  const char* const targets[] = {"CC(=O)O", "OC(=O)c1ccccc1S(=O)(=O)O", "CCN", "NC(N)=NCC(=O)O", "CCOP(=O)(O)O",
                                 "[Na+].[Cl-]", "CC(=O)[O-].[Na+]", "C[N+](C)(C)C", "CN(C)(C)C"};
  auto table = [&]() {
    GVector<KivPair<Chemical, Chemical>> t;
    for (const auto& r : rules) t.append(KivPair<Chemical, Chemical>(smiles(r[0]), smiles(r[1])));
    return t;
  };
  for (const char* text : targets) {
    GVector<KivPair<Chemical, Chemical>> one = table(), each = table();
    Chemical a = smiles(text), b = smiles(text);
    int inTurn = 0;
    for (int r = 0; r < one.size(); ++r) inTurn += a->replaceExact(one[r].first, one[r].second, MT_STRICT_BONDS, false);
    EXPECT_EQ(inTurn, b->replaceExactEach(each, MT_STRICT_BONDS)) << text;
    EXPECT_EQ(usmiles(a), usmiles(b)) << text;
    ASSERT_EQ(a->nAtoms(), b->nAtoms()) << text;
    for (int i = 0; i < a->nAtoms(); ++i) {
      EXPECT_EQ(a->atom(i).seq, b->atom(i).seq) << text << " atom " << i;
      EXPECT_EQ(a->atom(i).flags, b->atom(i).flags) << text << " atom " << i;
      EXPECT_EQ(a->atom(i).common.charge, b->atom(i).common.charge) << text << " atom " << i;
    }
    for (int r = 0; r < one.size(); ++r)
      for (int q = 0; q < one[r].first->nAtoms(); ++q) {
        const S_KIV_AT& x = one[r].first->atom(q);
        const S_KIV_AT& y = each[r].first->atom(q);
        EXPECT_EQ(x.seq, y.seq) << text << " rule " << r << " atom " << q;
        EXPECT_EQ(x.flags, y.flags) << text << " rule " << r << " atom " << q;
        EXPECT_EQ(x.alsIndex, y.alsIndex) << text << " rule " << r << " atom " << q;
        EXPECT_EQ(x.common.hCount, y.common.hCount) << text << " rule " << r << " atom " << q;
      }
  }
}

TEST(CheckReplace, PatternAndReplacement) {
  struct Case {
    const char* pattern;  // null: no pattern
    const char* replacement;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"[R1]CC[R1]", "[R1]CC", 0, "duplicate R1 label in pattern"},
      {"[R2]C(C[R1])[R2]", "C", 0, "duplicate R2 label in pattern"},
      {"[R1]CC[R2]", "C", 1, ""},
      {"CO", "CS", 1, ""},
      {"CO", "C", 0,
       "expecting the same topology for pattern and replacement if no R-groups are in pattern"},
      {nullptr, "C", 0,
       "expecting the same topology for pattern and replacement if no R-groups are in pattern"},
  };
  for (const Case& k : cases) {
    KivString message;
    Chemical p = k.pattern ? smiles(k.pattern) : Chemical();
    EXPECT_EQ(k.result, ChemicalData::checkReplace(p.data(), smiles(k.replacement).data(), &message))
        << (k.pattern ? k.pattern : "null");
    EXPECT_STREQ(k.message, message.c_str()) << (k.pattern ? k.pattern : "null");
  }
  // An attachment number counts as its R number; a null replacement is
  // refused without a message.
  Chemical p = chemFrom({EL_C, EL_C, EL_R1}, {{0, 1, 1}, {1, 2, 1}});
  p->atom(0).common.rgroupNum = 1;
  KivString message;
  EXPECT_EQ(0, ChemicalData::checkReplace(p.data(), smiles("C").data(), &message));
  EXPECT_STREQ("duplicate R1 label in pattern", message.c_str());
  message = "";
  EXPECT_EQ(0, ChemicalData::checkReplace(p.data(), nullptr, &message));
  EXPECT_STREQ("", message.c_str());
  EXPECT_EQ(0, ChemicalData::checkReplace(p.data(), smiles("C").data(), nullptr));
}

// Two carbons 4 A apart on x; a chain whose attachment atoms (b1, b2) are
// 3 A apart along y, with two inner atoms; the attachment atoms first or
// last in the chain's order.
Chemical twoCarbons() {
  Chemical c = chemFrom({EL_C, EL_C}, {});
  c->atom(1).x = 4;
  return c;
}

Chemical chain(bool attachFirst) {
  // Positions along y: b1 0, inner 1, inner 2, b2 3.
  Chemical f = attachFirst ? chemFrom({EL_H, EL_H, EL_N, EL_O}, {{0, 2, 1}, {2, 3, 1}, {3, 1, 1}})
                           : chemFrom({EL_N, EL_O, EL_H, EL_H}, {{2, 0, 1}, {0, 1, 1}, {1, 3, 1}});
  const float y[2][4] = {{2, 5, 3, 4}, {3, 4, 2, 5}};
  for (int i = 0; i < 4; ++i) f->atom(i).y = y[attachFirst ? 0 : 1][i];
  return f;
}

TEST(InsertChemical, GroupBetweenTwoAtoms) {
  for (bool attachFirst : {false, true}) {
    Chemical c = twoCarbons();
    Chemical f = chain(attachFirst);
    int b1 = attachFirst ? 0 : 2, b2 = attachFirst ? 1 : 3;
    ASSERT_EQ(1, c->insertChemical(0, 1, f.data(), b1, b2)) << attachFirst;
    ASSERT_EQ(4, c->nAtoms()) << attachFirst;
    EXPECT_EQ(3, c->nBonds()) << attachFirst;
    EXPECT_EQ(EL_N, c->atom(2).element());
    EXPECT_EQ(EL_O, c->atom(3).element());
    EXPECT_EQ(usmiles(smiles("CNOC")), usmiles(c)) << attachFirst;
    // The chain is moved rigidly onto the carbons, centred between them:
    // its attachment atoms 3 A apart fall half a unit inside the 4 A.
    EXPECT_NEAR(1.5, distance(c->atom(0), c->atom(2)), 1e-4) << attachFirst;
    EXPECT_NEAR(1.5, distance(c->atom(1), c->atom(3)), 1e-4) << attachFirst;
    EXPECT_NEAR(0, c->atom(2).y, 1e-4) << attachFirst;
  }
  Chemical c = twoCarbons();
  Chemical f = chain(true);
  EXPECT_EQ(0, c->insertChemical(0, 2, f.data(), 0, 1));
  EXPECT_EQ(0, c->insertChemical(0, 1, f.data(), 0, 4));
  EXPECT_EQ(0, c->insertChemical(0, 1, f.data(), 1, 1));
  EXPECT_EQ(0, c->insertChemical(0, 1, nullptr, 0, 1));
  EXPECT_EQ(2, c->nAtoms());
}

TEST(MtReplace, SymmetricEntries) {
  // Entries below the diagonal are found only through their mirrors.
  uint8_t m[9] = {0, 1, 2,
                  1, 0, 1,
                  2, 2, 0};
  mt_replace(3, m, 2, 7);
  const uint8_t want[9] = {0, 1, 7,
                           1, 0, 1,
                           7, 2, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(want[i], m[i]) << i;
  mt_replace(3, m, 0, 9);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(9, m[i * 4]) << i;
  mt_replace(3, nullptr, 0, 1);
}

}  // namespace replacement_test
