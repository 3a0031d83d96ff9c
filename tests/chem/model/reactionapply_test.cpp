// Tests of reaction application by R-group transfer: amide coupling with
// the first and with every match, templates without R labels, the two
// messages, an R label standing for a hydrogen, salts never searched,
// products kept as they come, a substituent spanning two R numbers, match
// sets that break a ring, the substituents handed back, and the
// renumbering of R labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"
#include "chem/model/enumeration.h"

namespace reactionapply_test {

std::string str(const KivString& s) { return std::string(s.data() ? s.data() : "", s.length()); }

std::string unique(const Chemical& c) { return uniqueSmiles(c); }

Reaction reaction(const char* text) {
  Reaction r;
  KivString err;
  EXPECT_TRUE(r.fromSmiles(KivString(text), &err, false)) << text << ": " << str(err);
  return r;
}

GVector<Chemical> mols(std::vector<const char*> texts) {
  GVector<Chemical> out;
  for (const char* t : texts) out.append(smiles(t));
  return out;
}

std::vector<std::string> uniques(const GVector<Chemical>& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size(); ++i) out.push_back(unique(list[i]));
  return out;
}

std::vector<std::string> uniques(std::vector<const char*> texts) {
  std::vector<std::string> out;
  for (const char* t : texts) out.push_back(t ? unique(smiles(t)) : "(null)");
  return out;
}

const char* kAmide = "[R1]C(=O)O.[R2]N>>[R1]C(=O)N[R2]";

TEST(ReactionApply, ProductsOfTheMatchSets) {
  struct Case {
    const char* name;
    const char* reaction;
    std::vector<const char*> reactants;
    int matchMode, flags;
    std::vector<const char*> products;
  } cases[] = {
      {"amide from one acid and one amine", kAmide, {"CC(=O)O", "NCC"}, 1, 0, {"CC(=O)NCC"}},
      {"benzoic acid and aniline", kAmide, {"OC(=O)c1ccccc1", "Nc1ccccc1"}, 1, 0,
       {"O=C(Nc1ccccc1)c1ccccc1"}},
      // Each template matches twice: two sets, two equal products kept.
      {"every match", kAmide, {"OC(=O)CC(=O)O", "NCCN"}, 2, 0,
       {"OC(=O)CC(=O)NCCN", "OC(=O)CC(=O)NCCN"}},
      {"first match only", kAmide, {"OC(=O)CC(=O)O", "NCCN"}, 1, 0, {"OC(=O)CC(=O)NCCN"}},
      // Nothing but a hydrogen on the carbonyl: R1 stands for it, and the
      // product's position keeps an implicit hydrogen.
      {"hydrogen substituent", kAmide, {"OC=O", "NCC"}, 1, 0, {"O=CNCC"}},
      // Only the largest fragment is searched: methanol beside ethanol is
      // never matched.
      {"only fragment 1", "[R1]O>>[R1]Br", {"CO.CCCO"}, 2, 0, {"CCCBr"}},
      {"salt ignored", kAmide, {"[Na+].[Cl-].CC(=O)O", "NCC"}, 1, 0, {"CC(=O)NCC"}},
      // A reactant template without R labels takes no part.
      {"plain template ignored", "[R1]Br.O>>[R1]O", {"CCBr"}, 1, 0, {"CCO"}},
      // The chain between the two ring bonds is one substituent holding
      // both attachment atoms: filed under R1, attached at R1 and R2.
      {"ring closure", "[R1]C(=O)O[R2]>>[R1]C(=O)N[R2]", {"O=C1CCCO1"}, 1, 0, {"O=C1CCCN1"}},
      // The sets are counted by the R1 list: without R1 there are none.
      {"no R1, no sets", "[R2]Br>>[R2]O", {"CCBr"}, 1, 0, {}},
      // Two product templates pair their i-th products.
      {"two product templates", "[R1]C(=O)O[R2]>>[R1]C(=O)O.O[R2]", {"CC(=O)OCC"}, 1, 0,
       {"CC(=O)O", "OCC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reaction r = reaction(c.reaction);
    GVector<Chemical> products;
    KivString err;
    EXPECT_TRUE(r.apply(mols(c.reactants), NumVector<int>(), products, nullptr, &err, c.matchMode,
                        c.flags))
        << str(err);
    EXPECT_EQ(uniques(c.products), uniques(products));
  }
}

TEST(ReactionApply, KeyAtomWithdrawsOnlyItsTarget) {
  // With a key pattern atom only its target atom leaves later matches: a
  // diamine whose carbons the R1 key took is matched again at its
  // nitrogens, R1 then standing for a hydrogen (water). Bit 0x20000 of a
  // key is ignored.
  struct Case {
    const char* reaction;
    const char* reactant;
    std::vector<int> keys;
    std::vector<const char*> products;
  } cases[] = {
      {"[R1]N>>[R1]O", "NCCN", {}, {"NCCO", "NCCO"}},
      {"[R1]N>>[R1]O", "NCCN", {0}, {"NCCO", "NCCO", "O", "O"}},
      {"[R1]N>>[R1]O", "NCCN", {0x20000}, {"NCCO", "NCCO", "O", "O"}},
      {"[R1]N>>[R1]O", "NCCN", {1}, {"NCCO", "NCCO"}},
      {"[R1]C(=O)O>>[R1]C(=O)N", "OC(=O)CC(=O)O", {0}, {"OC(=O)CC(N)=O"}},
      {"[R1]C(=O)O>>[R1]C(=O)N", "OC(=O)CC(=O)O", {1}, {"OC(=O)CC(N)=O", "OC(=O)CC(N)=O"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reactant) + " " + std::to_string(c.keys.empty() ? -1 : c.keys[0]));
    Reaction r = reaction(c.reaction);
    NumVector<int> keys;
    for (int k : c.keys) keys.append(k);
    GVector<Chemical> products;
    EXPECT_TRUE(r.apply(mols({c.reactant}), keys, products, nullptr, nullptr, 2, 0));
    EXPECT_EQ(uniques(c.products), uniques(products));
  }
}

TEST(ReactionApply, Messages) {
  struct Case {
    const char* reaction;
    std::vector<const char*> reactants;
    const char* message;
  } cases[] = {
      {kAmide, {"CC(=O)O"}, "reactant number mismatch [1 vs 2]"},
      {"[R1]Br.O>>[R1]O", {"CCBr", "O"}, "reactant number mismatch [2 vs 1]"},
      {"CC>>CO", {}, ""},  // no R-labelled template, no reactant: nothing to do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reaction);
    Reaction r = reaction(c.reaction);
    GVector<Chemical> products = mols({"C"});
    KivString err;
    bool ok = r.apply(mols(c.reactants), NumVector<int>(), products, nullptr, &err, 1, 0);
    EXPECT_EQ(*c.message == 0, ok);
    EXPECT_EQ(c.message, str(err));
    EXPECT_EQ(1, products.size());  // untouched on failure
  }
  // A reactant its template does not match: the reactant (hydrogens made
  // explicit) and the template as SMILES.
  Reaction r = reaction(kAmide);
  GVector<Chemical> products;
  KivString err;
  EXPECT_FALSE(r.apply(mols({"CC(=O)O", "CCO"}), NumVector<int>(), products, nullptr, &err, 1, 0));
  // The template as it was searched: its atoms may match no hydrogen.
  Chemical target = smiles("CCO");
  target->buildHydrogens(0, false);
  std::string expected = "'" + str(target->smiles(0, -1)) + "' mismatch '[R2][N]'";
  EXPECT_EQ(expected, str(err));
  EXPECT_EQ(0, products.size());
}

TEST(ReactionApply, ProductsBeyondTheBoundAreRefused) {
  Reaction r = reaction(kAmide);
  GVector<Chemical> products;
  KivString err;
  EnumLimitScope bound(1);
  // Two match sets, one product each: the second set finds the bound used up.
  EXPECT_FALSE(r.apply(mols({"OC(=O)CC(=O)O", "NCCN"}), NumVector<int>(), products, nullptr, &err,
                       2, 0));
  EXPECT_EQ("library of 1 products exceeds the limit of 0", str(err));
  EXPECT_EQ(0, products.size());
}

TEST(ReactionApply, RingBreakingSetsOnRequest) {
  // The R1 atom is a ring atom beside the matched carbon: its match cuts
  // the ring, which the product opens.
  for (int flags : {0, 4}) {
    SCOPED_TRACE(flags);
    Reaction r = reaction("[R1]CO>>[R1]CBr");
    GVector<Chemical> products;
    EXPECT_TRUE(r.apply(mols({"OC1CCCCC1"}), NumVector<int>(), products, nullptr, nullptr, 1,
                        flags));
    EXPECT_EQ(flags ? uniques({"BrCCCCCC"}) : std::vector<std::string>{}, uniques(products));
  }
}

TEST(ReactionApply, HasRingBreaks) {
  struct Case {
    const char* pattern;
    const char* target;
    bool broken;
  } cases[] = {
      {"[R1]CO", "OC1CCCCC1", true},            // one ring atom of the system is cut
      {"[R1]C(=O)O", "OC(=O)C1CCCCC1", false},  // the bond to the ring is no ring bond
      {"[R1]C(=O)O[R2]", "O=C1CCCO1", false},   // both ends of the chain are cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Chemical p = smiles(c.pattern), t = smiles(c.target);
    for (int i = 0; i < t->nAtoms(); ++i) t->atom(i).flags |= AT_AVAILABLE;
    ASSERT_EQ(1, t->match(AT_MARKED, p.data(), 0x822, nullptr, nullptr));
    EXPECT_EQ(c.broken, hasRingBreaks(t.data()));
  }
}

TEST(ReactionApply, SubstituentsHandedBack) {
  Reaction r = reaction(kAmide);
  GVector<Chemical> products, cut;
  EXPECT_TRUE(r.apply(mols({"CCC(=O)O", "NC1CC1"}), NumVector<int>(), products, &cut, nullptr, 1,
                      0));
  ASSERT_EQ(2, cut.size());
  EXPECT_EQ(2, cut[0]->nAtoms());
  EXPECT_EQ(3, cut[1]->nAtoms());
  for (int n = 0; n < 2; ++n) {
    GVector<int> apos = cut[n]->get_apos();
    ASSERT_EQ(1, apos.size());
    EXPECT_EQ(n + 1, cut[n]->atom(apos[0]).apoMark);
  }
  EXPECT_EQ((std::vector<std::string>{unique(smiles("CCC(=O)NC1CC1"))}), uniques(products));
}

TEST(ReactionApply, OldAttachmentPointsComeBack) {
  // The reactant's own attachment point survives the transfer.
  Chemical acid = smiles("OCCC(=O)O");
  acid->atom(0).flags |= AT_APO;
  Reaction r = reaction(kAmide);
  GVector<Chemical> products;
  ASSERT_TRUE(r.apply(GVector<Chemical>() << acid << smiles("NC"), NumVector<int>(), products,
                      nullptr, nullptr, 1, 0));
  ASSERT_EQ(1, products.size());
  GVector<int> apos = products[0]->get_apos();
  ASSERT_EQ(1, apos.size());
  EXPECT_EQ(EL_O, products[0]->atom(apos[0]).element());
  EXPECT_EQ(1, products[0]->atom(apos[0]).nNbr - products[0]->atom(apos[0]).nHNbr);
}

TEST(ReactionApply, ReorderRgroups) {
  struct Case {
    const char* reaction;
    std::vector<std::pair<int, int>> pairs;
    const char* after;
  } cases[] = {
      {"[R3]C.[R1]N>>[R3]C[R1]N", {{3, 1}, {1, 2}}, "[R1]C.[R2]N>>[R1]C[R2]N"},
      {"[R1]C.[R2]N>>[R1]CN[R2]", {}, "[R1]C.[R2]N>>[R1]CN[R2]"},
      {"[R2]C[R2]>>[R2]CC[R2]", {{2, 1}, {2, 2}}, "[R2]C[R2]>>[R2]CC[R2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reaction);
    Reaction r = reaction(c.reaction);
    GVector<KivPair<int, int>> pairs = r.reorderRgroups();
    std::vector<std::pair<int, int>> got;
    for (int k = 0; k < pairs.size(); ++k) got.emplace_back(pairs[k].first, pairs[k].second);
    EXPECT_EQ(c.pairs, got);
    EXPECT_EQ(str(reaction(c.after).smiles(0)), str(r.smiles(0)));
  }
}

}  // namespace reactionapply_test
