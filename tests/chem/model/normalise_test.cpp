// Tests of group normalisation: every rule once on a group built as the
// modelling engine builds it (fractional charges, aromatic bonds, no
// perception beyond connectivity and rings), the flags words kept with
// aromatic bits following the new bond types, and a chemical the rules
// leave alone.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace normalise_test {

// A group: elements, charges in twelfths, bonds (type 4 bonds aromatic),
// the atoms flagged aromatic.
struct Group {
  std::vector<int> elements;
  // Twelfths let halves and thirds stay whole numbers: -6 is half a negative charge, 4 a third of
  // a positive one, 12 a full one. An empty list leaves the charges as chemFrom set them; a list
  // longer than elements would index past the atoms.
  std::vector<int> charges;
  // Each entry is first atom, second atom, bond type, with atoms numbered from 0 in the order of
  // elements.
  std::vector<std::array<int, 3>> bonds;
  // Independent of the bond types: the acid cases have type 4 bonds but flag no atom, while the
  // pyridinium and imidazolium cases flag their whole ring.
  std::vector<int> aromatic;
};

// Bond and atom flags are written by hand, then rings and connectivity are computed on the
// finished graph, so the rules see the group as given. No aromaticity perception is called here,
// which is why the flags must come from the table.
Chemical engineChemical(const Group& g) {
  Chemical c = chemFrom(g.elements, g.bonds);
  for (size_t i = 0; i < g.charges.size(); ++i) {
    c->atom(int(i)).common.charge = int8_t(g.charges[i]);
    // Only non-zero charges are marked as given; a 0 in the list sets the charge but not the flag.
    if (g.charges[i]) c->atom(int(i)).flags |= AT_CHARGE_GIVEN;
  }
  // The aromatic bit is derived from the type, so bit and type agree before the rules run and the
  // later check measures only what the rules did.
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).type == BT_AROMATIC) c->bond(k).flags |= BO_AROMATIC;
  for (int i : g.aromatic) c->atom(i).flags |= AT_AROMATIC;
  c->findSSSR(nullptr);
  c->calcConnectivity(0);
  return c;
}

// Types come out in bond index order, so an expected list lines up with the group's bonds entry by
// entry.
std::vector<int> bondTypes(const Chemical& c) {
  std::vector<int> t;
  for (int k = 0; k < c->nBonds(); ++k) t.push_back(c->bond(k).type);
  return t;
}

// Still in twelfths, so a whole negative charge reads -12.
std::vector<int> charges(const Chemical& c) {
  std::vector<int> q;
  for (int i = 0; i < c->nAtoms(); ++i) q.push_back(c->atom(i).common.charge);
  return q;
}

std::vector<int> elements(const Chemical& c) {
  std::vector<int> e;
  for (int i = 0; i < c->nAtoms(); ++i) e.push_back(c->atom(i).element());
  return e;
}

const int C = EL_C, N = EL_N, O = EL_O, S = EL_S, P = 15;  // phosphorus

TEST(ReplaceAfterVek, EveryRule) {
  struct Case {
    const char* what;
    Group group;
    std::vector<int> types;    // bond types after
    std::vector<int> charges;  // after
  };
  // In the groups with fractional charges the total is kept and gathered on whole atoms: the
  // carboxylate's -6 and -6 become 0 and -12, and the oxygen that takes the charge gets the single
  // bond. The phosphonate's three -8 sum to -24, hence two oxygens at -12. Case 15 differs: it
  // starts without charges and still ends with -12 on one oxygen.
  const Case cases[] = {
      {"1 carboxylate -1/2", {{C, C, O, O}, {0, 0, -6, -6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}}, {}},
       {1, 2, 1}, {0, 0, 0, -12}},
      {"2 acid on two double bonds", {{C, C, O, O}, {}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}}, {}},
       {1, 2, 1}, {0, 0, 0, 0}},
      {"3 acid on aromatic bonds", {{C, C, O, O}, {}, {{0, 1, 1}, {1, 2, 4}, {1, 3, 4}}, {}},
       {1, 2, 1}, {0, 0, 0, 0}},
      {"4 sulfonate -1/3",
       {{C, S, O, O, O}, {0, 0, -4, -4, -4}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}}, {}},
       {1, 2, 2, 1}, {0, 0, 0, 0, -12}},
      {"5 sulfonic acid on three double bonds",
       {{C, S, O, O, O}, {}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}}, {}},
       {1, 2, 2, 1}, {0, 0, 0, 0, 0}},
      {"6 sulfonic acid on aromatic bonds",
       {{C, S, O, O, O}, {}, {{0, 1, 1}, {1, 2, 4}, {1, 3, 4}, {1, 4, 4}}, {}},
       {1, 2, 2, 1}, {0, 0, 0, 0, 0}},
      {"7 phosphonate -2/3",
       {{C, P, O, O, O}, {0, 0, -8, -8, -8}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}}, {}},
       {1, 2, 1, 1}, {0, 0, 0, -12, -12}},
      {"8 phosphonic acid on three double bonds",
       {{C, P, O, O, O}, {}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}}, {}},
       {1, 2, 1, 1}, {0, 0, 0, 0, 0}},
      {"9 phosphonic acid on aromatic bonds",
       {{C, P, O, O, O}, {}, {{0, 1, 1}, {1, 2, 4}, {1, 3, 4}, {1, 4, 4}}, {}},
       {1, 2, 1, 1}, {0, 0, 0, 0, 0}},
      {"10 phosphinate -1/2",
       {{C, P, C, O, O}, {0, 0, 0, -6, -6}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 2}, {1, 4, 2}}, {}},
       {1, 1, 2, 1}, {0, 0, 0, 0, -12}},
      {"11 phosphinic acid on two double bonds",
       {{C, P, C, O, O}, {}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 2}, {1, 4, 2}}, {}},
       {1, 1, 2, 1}, {0, 0, 0, 0, 0}},
      {"12 phosphinic acid on aromatic bonds",
       {{C, P, C, O, O}, {}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 4}, {1, 4, 4}}, {}},
       {1, 1, 2, 1}, {0, 0, 0, 0, 0}},
      {"13 sulfate -1/2",
       {{S, O, O, O, O}, {0, -6, -6, -6, -6}, {{0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {0, 4, 2}}, {}},
       {2, 1, 2, 1}, {0, 0, -12, 0, -12}},
      {"14 sulfinate -1/2", {{C, S, O, O}, {0, 0, -6, -6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}}, {}},
       {1, 2, 1}, {0, 0, 0, -12}},
      {"15 sulfinate on aromatic bonds", {{C, S, O, O}, {}, {{0, 1, 1}, {1, 2, 4}, {1, 3, 4}}, {}},
       {1, 2, 1}, {0, 0, 0, -12}},
      {"16 guanidinium +1/3",
       {{C, N, N, N}, {0, 4, 4, 4}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}}, {}},
       {2, 1, 1}, {0, 12, 0, 0}},
      {"18 fused oxazolium with amino +1/2",
       {{N, C, C, O, C, N, C, C},
        {6, 0, 0, 0, 0, 6, 0, 0},
        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 0, 4}, {4, 5, 1}, {0, 6, 1}, {6, 7, 1},
         {7, 5, 1}},
        {}},
       {1, 2, 1, 1, 1, 2, 1, 1, 1}, {0, 0, 0, 0, 0, 12, 0, 0}},
      {"19 amidinium +1/2", {{C, N, N, C}, {0, 6, 6, 0}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, {}},
       {2, 1, 1}, {0, 12, 0, 0}},
      {"20 aminopyridinium +1/2",
       {{C, N, C, C, C, C, N},
        {0, 6, 0, 0, 0, 0, 6},
        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 0, 4}, {0, 6, 1}},
        {0, 1, 2, 3, 4, 5}},
       {4, 4, 4, 4, 4, 4, 1}, {0, 12, 0, 0, 0, 0, 0}},
      {"21 imidazolium +1/2",
       {{N, C, N, C, C},
        {6, 0, 6, 0, 0},
        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 0, 4}},
        {0, 1, 2, 3, 4}},
       {1, 2, 4, 4, 4}, {0, 0, 12, 0, 0}},
  };
  for (const Case& k : cases) {
    Chemical c = engineChemical(k.group);
    // Taken before the call because replaceAfterVek changes the chemical in place.
    std::vector<int> before = elements(c);
    c->replaceAfterVek();
    // EXPECT rather than ASSERT lets the remaining rules run after a mismatch, and the label tells
    // which one failed.
    EXPECT_EQ(k.types, bondTypes(c)) << k.what;
    EXPECT_EQ(k.charges, charges(c)) << k.what;
    EXPECT_EQ(before, elements(c)) << k.what;
    // Aromatic bits follow the bond types.
    for (int b = 0; b < c->nBonds(); ++b)
      EXPECT_EQ(c->bond(b).type == BT_AROMATIC, (c->bond(b).flags & BO_AROMATIC) != 0)
          << k.what << " bond " << b;
  }
}

TEST(ReplaceAfterVek, FlagsKeptAromaticBitsFollowTypes) {
  // An acid on aromatic bonds, selection marks and a bit of the caller's
  // on every atom and bond.
  const uint32_t mine = 1u << 30;
  Chemical c = engineChemical({{C, C, O, O}, {}, {{0, 1, 1}, {1, 2, 4}, {1, 3, 4}}, {}});
  // The marks go on after the build, just before the call, so a lost bit can only come from
  // replaceAfterVek.
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= AT_MARKED | mine;
  for (int k = 0; k < c->nBonds(); ++k) c->bond(k).flags |= BO_MARKED | mine;
  c->replaceAfterVek();
  EXPECT_EQ(std::vector<int>({1, 2, 1}), bondTypes(c));
  for (int i = 0; i < c->nAtoms(); ++i) {
    // Masked to the two bits under test, since other bits of the word may change here.
    EXPECT_EQ(AT_MARKED | mine, c->atom(i).flags & (AT_MARKED | mine)) << i;
  }
  for (int k = 0; k < c->nBonds(); ++k) {
    EXPECT_EQ(BO_MARKED | mine, c->bond(k).flags & (BO_MARKED | mine)) << k;
    EXPECT_FALSE(c->bond(k).flags & BO_AROMATIC) << k;
  }
  // The acid carbon ends with one double and two single bonds, and its hybridisation must say 2.
  EXPECT_EQ(2, c->atom(1).hyb);

  // In the imidazolium the carbon between the nitrogens keeps no aromatic
  // bond; the other ring atoms keep theirs and stay aromatic.
  Chemical im = engineChemical({{N, C, N, C, C},
                                {6, 0, 6, 0, 0},
                                {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 0, 4}},
                                {0, 1, 2, 3, 4}});
  im->replaceAfterVek();
  // Expected bond types are 1, 2, 4, 4, 4 around the ring. Atom 1 touches only the first two, so
  // it loses the flag; atoms 0 and 2 each still have one type 4 bond.
  const bool aromatic[] = {true, false, true, true, true};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(aromatic[i], (im->atom(i).flags & AT_AROMATIC) != 0) << i;
}

// Whole flags words are compared here, not masked bits, so even a bit cleared and not restored, or
// one newly set, fails the test.
TEST(ReplaceAfterVek, WithoutPatternsEverythingStays) {
  // The acid, the carboxylate salt and the guanidinium are already written with distinct single
  // and double bonds and whole charges, so no rule may match them.
  const char* texts[] = {"CCO", "c1ccccc1C(=O)O", "CC(=O)[O-].[Na+]", "NC(N)=[NH2+]"};
  for (const char* t : texts) {
    Chemical c(KivString(t), nullptr);
    // ASSERT ends the test here, because the loops below would go through a null chemical.
    ASSERT_FALSE(c.isNull()) << t;
    // Odd atoms get the selection mark and even ones bit 30, so neighbouring words differ and a
    // mix-up between atoms would show.
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= (i % 2 ? AT_MARKED : 1u << 30);
    for (int k = 0; k < c->nBonds(); ++k) c->bond(k).flags |= BO_MARKED;
    std::vector<uint32_t> atomFlags, bondFlags;
    for (int i = 0; i < c->nAtoms(); ++i) atomFlags.push_back(c->atom(i).flags);
    for (int k = 0; k < c->nBonds(); ++k) bondFlags.push_back(c->bond(k).flags);
    std::vector<int> types = bondTypes(c), q = charges(c), e = elements(c);
    c->replaceAfterVek();
    EXPECT_EQ(types, bondTypes(c)) << t;
    EXPECT_EQ(q, charges(c)) << t;
    EXPECT_EQ(e, elements(c)) << t;
    for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(atomFlags[size_t(i)], c->atom(i).flags) << t;
    for (int k = 0; k < c->nBonds(); ++k) EXPECT_EQ(bondFlags[size_t(k)], c->bond(k).flags) << t;
  }
  // With no atoms or bonds the call must simply return and add nothing.
  Chemical empty(new ChemicalData());
  empty->replaceAfterVek();
  EXPECT_EQ(0, empty->nAtoms());
}

}  // namespace normalise_test
