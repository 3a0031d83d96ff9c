// Tests of the name generator's recognisers: the atom recognisers by
// molecule, atom and role (the role differences of the carboxy and ester
// families, formaldehyde found from its oxygen only, ketene and carbon
// dioxide for the oxo test, the prefix-only groups), the skeleton tests with
// their dependence on array order, the bond reading with marked codes, the
// group atoms kept out of chains, and the anchored SMARTS match with its
// alternative count and cache.
#include "chem/depict/namerecognisers.h"

#include <gtest/gtest.h>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "chem/depict/namingtables.h"
#include "chem/model/chemdata.h"

namespace namerecognisers_test {

// ASSERT macros return without a value and so cannot be used in a function that returns a
// chemical. A failed read is therefore recorded as a non-fatal failure, with the text and the
// reader's message, and the caller still gets the chemical back.
Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// Lets a recogniser without a role stand in a table whose column wants the two-argument form. The
// recogniser is a template argument, not a captured value, so plain<isOxo> and plain<isImino> are
// separate ordinary functions whose addresses can be stored. The int is accepted and dropped.
template <bool (*F)(S_KIV_AT*)>
bool plain(S_KIV_AT* a, int) {
  return F(a);
}

// One question to a recogniser. The atom index counts from 0 in the order of the SMILES text: in
// "CC(=O)O", 1 is the acid carbon, 2 the doubly bonded oxygen and 3 the hydroxyl. The field what
// serves only the failure message.
struct AtomCase {
  const char* smiles;
  int atom;
  UpacAtomTest test;
  const char* what;
  int role;
  bool expected;
};

// The roles split a group into its carbon (C), the multiply bonded atom (X) and the singly bonded
// heteroatom or halogen (Y); 0 leaves the role open. The rows set hits beside near misses, so a
// recogniser that ignores its role fails: atom 2 of acetic acid is true as X but false as C. A new
// recogniser with roles needs both kinds of row.
TEST(NameRecognisers, AtomsByRole) {
  const AtomCase cases[] = {
      // Acetic acid: carbon, doubly bonded and hydroxyl oxygen by role.
      {"CC(=O)O", 1, isCarboxy, "carboxy C", kRoleC, true},
      {"CC(=O)O", 2, isCarboxy, "carboxy X", kRoleX, true},
      {"CC(=O)O", 3, isCarboxy, "carboxy Y", kRoleY, true},
      {"CC(=O)O", 3, isCarboxy, "carboxy any", 0, true},
      {"CC(=O)O", 2, isCarboxy, "X asked as C", kRoleC, false},
      {"CC(=O)O", 1, isCarboxy, "C asked as Y", kRoleY, false},
      {"CC(=O)O", 0, isCarboxy, "methyl", 0, false},
      {"CC(=O)O", 0, isCarboxy, "methyl C", kRoleC, false},
      // Methyl acetate: the ester oxygen has degree 2.
      {"CC(=O)OC", 1, isCarboxy, "ester C", 0, false},
      {"CC(=O)OC", 2, isCarboxy, "ester X", 0, false},
      {"CC(=O)OC", 3, isCarboxy, "ester Y", 0, false},
      {"CC(=O)OC", 1, isOxyCarbonyl, "ester C", kRoleC, true},
      {"CC(=O)OC", 2, isOxyCarbonyl, "ester X", kRoleX, true},
      {"CC(=O)OC", 3, isOxyCarbonyl, "ester Y", kRoleY, true},
      {"CC(=O)OC", 4, isOxyCarbonyl, "ester methyl", 0, false},
      // Methyl formate: its carbonyl carbon has no carbon neighbour.
      {"O=COC", 0, isOxyCarbonyl, "formate X", kRoleX, false},
      {"O=COC", 2, isOxyCarbonyl, "formate Y", kRoleY, false},
      {"CC(=O)O", 1, isOxyCarbonyl, "acid as ester", 0, false},
      // Role C of the carboxy family takes a ring heteroatom as attachment.
      {"N1(C(=O)O)CCCC1", 1, isCarboxy, "ring N attachment", kRoleC, true},
      {"ClC(=O)CC", 1, isChloroCarbonyl, "acyl chloride C", kRoleC, true},
      {"ClC(=O)CC", 0, isChloroCarbonyl, "acyl chloride Y", kRoleY, true},
      {"ClC(=O)CC", 0, isBromoCarbonyl, "wrong halogen", 0, false},
      {"CC(=O)N", 3, isCarbamoyl, "amide N", kRoleY, true},
      {"CC(=O)N", 3, isCarbamoThioyl, "amide as thioamide", 0, false},
      {"CC(=S)S", 1, isDiThioCarboxy, "dithioacid", kRoleC, true},
      {"CC(=N)N", 2, isCarbamimidoyl, "amidine X", kRoleX, true},
      // Formyl family: formaldehyde only from its oxygen.
      {"C=O", 1, isFormyl, "formaldehyde O", 0, true},
      {"C=O", 0, isFormyl, "formaldehyde C", 0, false},
      {"CC=O", 1, isFormyl, "acetaldehyde C", kRoleC, true},
      {"CC=O", 2, isFormyl, "acetaldehyde O", kRoleX, true},
      {"CC(C)=O", 2, isFormyl, "ketone O", 0, false},
      {"CC=S", 2, isThioFormyl, "thial S", 0, true},
      {"CC#N", 2, isCyano, "nitrile N", kRoleX, true},
      {"CC#N", 1, isCyano, "nitrile C", kRoleC, true},
      {"CC#N", 1, isCyano, "nitrile C as X", kRoleX, false},
  };
  // Each row reads its own chemical, so nothing a recogniser might leave on the atoms can reach
  // the next row.
  for (const auto& k : cases) {
    Chemical c = smiles(k.smiles);
    // Must come before c->atom(k.atom): an index past the last atom ends the test here instead of
    // reading outside the atoms. A wrong answer, by contrast, only fails its own row, and the
    // later rows still run.
    ASSERT_LT(k.atom, c->nAtoms()) << k.smiles;
    EXPECT_EQ(k.test(&c->atom(k.atom), k.role), k.expected) << k.smiles << " " << k.what;
  }
}

// For a group of several atoms, a row that expects true names the atom by which the group hangs on
// its carbon: for the nitrate "CO[N+](=O)[O-]" that is oxygen 1, not nitrogen 2. Many structures
// are asked twice with opposite answers, because related groups must exclude each other: sulfur 1
// of the sulfone is a sulfonyl and must not also pass as a sulfinyl.
TEST(NameRecognisers, AtomsWithoutRole) {
  const AtomCase cases[] = {
      {"CC(C)=O", 3, plain<isOxo>, "acetone", 0, true},
      {"C=C=O", 2, plain<isOxo>, "ketene", 0, true},
      {"O=C=O", 0, plain<isOxo>, "carbon dioxide", 0, false},
      {"CC(=O)O", 2, plain<isOxo>, "acid =O (single bonds of any element count)", 0, true},
      {"CC(C)=S", 3, plain<isThiOxo>, "thione", 0, true},
      {"CC(C)=N", 3, plain<isImino>, "imine", 0, true},
      {"OCc1ccccc1", 0, plain<isHydroxy>, "benzyl alcohol", 0, true},
      {"CC(=O)O", 3, plain<isHydroxy>, "acid OH", 0, false},
      {"CS", 1, plain<isMercapto>, "thiol", 0, true},
      {"CSC", 1, plain<isMercapto>, "sulfide", 0, false},
      {"CCN", 2, plain<isAmino>, "primary amine", 0, true},
      {"CN(C)C", 1, plain<isAmino>, "tertiary amine", 0, true},
      {"CC(=O)N", 3, plain<isAmino>, "amide N", 0, true},
      {"C=N", 1, plain<isAmino>, "imine N", 0, false},
      {"N", 0, plain<isAmino>, "ammonia", 0, true},
      {"NN", 0, plain<isAmino>, "hydrazine", 0, false},
      {"CNN", 1, plain<isHydrazinyl>, "hydrazinyl", 0, true},
      {"NNN", 1, plain<isHydrazinyl>, "two nitrogens", 0, false},
      {"CP", 1, plain<isPhosphino>, "phosphine", 0, true},
      {"CP(=O)(O)O", 1, plain<isPhosphono>, "phosphonic acid", 0, true},
      {"CP(=O)(O)OC", 1, plain<isPhosphono>, "phosphonate ester", 0, false},
      {"CS(=O)(=O)O", 1, plain<isSulfo>, "sulfonic acid", 0, true},
      {"CS(=O)(=O)N", 1, plain<isSulfo>, "sulfonamide as acid", 0, false},
      {"CS(=O)(=O)N", 1, plain<isSulfamoyl>, "sulfonamide", 0, true},
      {"CS(=O)(=O)Cl", 1, plain<isChloroSulfonyl>, "sulfonyl chloride", 0, true},
      {"CS(=O)O", 1, plain<isSulfino>, "sulfinic acid", 0, true},
      {"CS(=S)O", 1, plain<isSulfinoThioO>, "sulfinothioic O-acid", 0, true},
      {"CS(=O)O", 1, plain<isSulfinoThioO>, "O-acid is not thio", 0, false},
      {"CS(=O)F", 1, plain<isFluoroSulfinyl>, "sulfinyl fluoride", 0, true},
      {"COC", 1, plain<isEther>, "ether", 0, true},
      {"CO", 1, plain<isEther>, "alcohol as ether", 0, false},
      {"CSC", 1, plain<isSulfanyl>, "sulfide", 0, true},
      {"CS(=O)C", 1, plain<isSulfanyl>, "sulfoxide as sulfide", 0, false},
      {"CS(=O)C", 1, plain<isSulfinyl>, "sulfoxide", 0, true},
      {"CS(=O)(=O)C", 1, plain<isSulfonyl>, "sulfone", 0, true},
      {"CS(=O)(=O)C", 1, plain<isSulfinyl>, "sulfone as sulfoxide", 0, false},
      {"CCl", 1, plain<isChloro>, "chloromethane", 0, true},
      {"C[Cl](=O)=O", 1, plain<isChloryl>, "chloryl", 0, true},
      {"C[Cl](=O)=O", 1, plain<isChloro>, "chloryl as chloro", 0, false},
      {"C[Cl](=O)(=O)=O", 1, plain<isPerchloryl>, "perchloryl", 0, true},
      {"C[I]=O", 1, plain<isIodosyl>, "iodosyl", 0, true},
      {"C[N+](=O)[O-]", 1, plain<isNitro>, "nitro", 0, true},
      {"CN=O", 1, plain<isNitroso>, "nitroso", 0, true},
      {"CN=O", 1, plain<isNitro>, "nitroso as nitro", 0, false},
      {"CO[N+](=O)[O-]", 1, plain<isNitrooxy>, "nitrate", 0, true},
      {"CON=O", 1, plain<isNitrosooxy>, "nitrite", 0, true},
      {"COO", 1, plain<isHydroperoxy>, "hydroperoxide", 0, true},
      {"COOC", 1, plain<isHydroperoxy>, "peroxide", 0, false},
      {"CSC#N", 1, plain<isThiocyanato>, "thiocyanate", 0, true},
      {"CN=C=S", 1, plain<isIsothiocyanato>, "isothiocyanate", 0, true},
      {"CN=[N+]=[N-]", 1, plain<isAzido>, "azide", 0, true},
      {"C[S+](=O)=O", 1, plain<isHydrosulfonyl>, "hydrosulfonyl", 0, true},
      {"C[N+]#[C-]", 1, plain<isIsocyano>, "isocyanide", 0, true},
      {"C=[N+]=[N-]", 1, plain<isDiazo>, "diazo", 0, true},
      {"COC#N", 1, plain<isCyanato>, "cyanate", 0, true},
      {"COC", 1, plain<isCyanato>, "ether as cyanate", 0, false},
      {"CN=C=O", 1, plain<isIsocyanato>, "isocyanate", 0, true},
      {"CBr", 1, plain<isHalogene>, "terminal halogen", 0, true},
      {"C[Cl]=O", 1, plain<isHalogene>, "chlorosyl as halogen", 0, false},
  };
  for (const auto& k : cases) {
    Chemical c = smiles(k.smiles);
    ASSERT_LT(k.atom, c->nAtoms()) << k.smiles;
    // The role is 0 in this table and goes no further than plain, which discards it. It is passed
    // so that both tables can share AtomCase and the same call.
    EXPECT_EQ(k.test(&c->atom(k.atom), k.role), k.expected) << k.smiles << " " << k.what;
  }
  // This recogniser answers with a name instead of a bool. An atom that is no such group must give
  // an empty string, not a null pointer: EXPECT_STREQ treats the two as different, so the check on
  // the methyl carbon would catch the change.
  Chemical nitro = smiles("C[N+](=O)[O-]");
  EXPECT_STREQ(isHalogeneLike(&nitro->atom(1)), "nitro");
  EXPECT_STREQ(isHalogeneLike(&nitro->atom(0)), "");
}

// The atoms of a SMILES as an array, in the given order of indices (all in
// text order when none is given).
Array<S_KIV_AT*> atomsOf(Chemical& c, std::initializer_list<int> order = {}) {
  // The array holds pointers to the atoms of c and does not own them, so the chemical has to
  // outlive it. The callers declare the chemical first for that reason.
  Array<S_KIV_AT*> a;
  if (order.size() == 0)
    for (int i = 0; i < c->nAtoms(); ++i) a.append(&c->atom(i));
  // With an empty order this loop adds nothing after the one above; with a given order it is the
  // only one that runs. The order is kept as written: {2, 1, 0} on "C=CC(=O)O" puts the acid
  // carbon first and the CH2 end last.
  for (int i : order) a.append(&c->atom(i));
  return a;
}

// Hydrocarbons are passed whole, acids and their relatives as the carbon chain alone: acetic acid
// is true for {0, 1} and false once its two oxygens are added. Some tests accept either direction
// and some do not. Acrylic acid passes both ways, while acrylaldehyde must start at the aldehyde
// carbon and allyl at the far end of the double bond, so a caller has to know which way its chain
// runs.
TEST(NameRecognisers, Skeletons) {
  struct {
    const char* smiles;
    bool (*test)(Array<S_KIV_AT*>&);
    // An initializer_list does not own its elements. Here they last as long as cases, because each
    // list is initialised in place as a member of that array; a row copied into longer-lived
    // storage would point at dead elements.
    std::initializer_list<int> order;  // empty: all atoms in text order
    bool expected;
    const char* what;
  } const cases[] = {
      {"CC(C)C", isIsobutane, {}, true, "isobutane"},
      {"C=C(C)C", isIsobutane, {}, false, "isobutene"},
      {"CC(C)(C)C", isNeopentane, {}, true, "neopentane"},
      {"CC(C)C", isNeopentane, {}, false, "isobutane as neopentane"},
      {"CC(C)CC", isIsopentane, {}, true, "isopentane"},
      {"CCCCC", isIsopentane, {}, false, "pentane"},
      {"C=C(C)C=C", isIsoprene, {}, true, "isoprene"},
      {"C=C(C)CC", isIsoprene, {}, false, "isopentene"},
      {"CC(C)CC", isIsoprene, {}, false, "isopentane as isoprene"},
      {"CC(=O)O", isAceticAcid, {0, 1}, true, "acetic acid chain"},
      {"CC(=O)O", isAceticAcid, {}, false, "four atoms"},
      {"OC(=O)CC(=O)O", isMalonicAcid, {1, 3, 4}, true, "malonic acid"},
      {"OC(=O)CCC(=O)O", isSuccinicAcid, {1, 3, 4, 5}, true, "succinic acid"},
      {"C=CC(=O)O", isAcrylicAcid, {0, 1, 2}, true, "acrylic acid"},
      {"C=CC(=O)O", isAcrylicAcid, {2, 1, 0}, true, "acrylic acid reversed"},
      {"CCC(=O)O", isAcrylicAcid, {0, 1, 2}, false, "propanoic acid"},
      {"CC=O", isAcetaldehyde, {0, 1}, true, "acetaldehyde"},
      {"C=CC=O", isAcrylaldehyde, {2, 1, 0}, true, "acrylaldehyde from the aldehyde"},
      {"C=CC=O", isAcrylaldehyde, {0, 1, 2}, false, "acrylaldehyde from the far end"},
      {"CC(=O)Cl", isAcetylChloride, {0, 1}, true, "acetyl chloride"},
      {"CC(=O)Cl", isAcetylBromide, {0, 1}, false, "acetyl chloride as bromide"},
      {"CC(=O)F", isAcetylFluoride, {0, 1}, true, "acetyl fluoride"},
      {"NC(=O)O", isCarbamicAcid, {1}, true, "carbamic acid"},
      {"ClC(Cl)=O", isCarbonicHalogene, {1}, true, "phosgene"},
      {"ClC(N)=O", isCarbonicHalogene, {1}, false, "carbamoyl chloride"},
      {"C=C", isVinyl, {}, true, "vinyl"},
      {"CC", isVinyl, {}, false, "ethyl"},
      // The allyl test reads the array from the double bond's far end.
      {"C=CC", isAllyl, {0, 1, 2}, true, "allyl from the far end"},
      {"C=CC", isAllyl, {2, 1, 0}, false, "allyl reversed"},
      {"C1=CC1", isAllyl, {0, 1, 2}, false, "cyclopropene"},
  };
  for (const auto& k : cases) {
    Chemical c = smiles(k.smiles);
    // The skeleton tests take a non-const reference, which cannot bind to the temporary that
    // atomsOf returns, so the array needs a name.
    Array<S_KIV_AT*> a = atomsOf(c, k.order);
    EXPECT_EQ(k.test(a), k.expected) << k.smiles << " " << k.what;
  }
}

// A carboxyl carbon with a second carbon neighbour refuses the whole array,
// even when another atom of it is an acid carbon.
TEST(NameRecognisers, AcidCarbonWithMoreNeighboursRefusesTheArray) {
  // Atoms 1 and 4 are the branched carbon and the acid carbon. The acid carbon has one carbon
  // neighbour, so the pair passes although atom 1 also carries two methyls and a hydroxyl:
  // substituents on the other carbon do not matter.
  Chemical c = smiles("CC(C)(O)C(=O)O");
  Array<S_KIV_AT*> a = atomsOf(c, {1, 4});
  EXPECT_TRUE(isAceticAcid(a));
  // Atoms 1 and 3 are the two carbons. The array is as long as that of acetic acid and holds an
  // acid carbon too, so neither the length nor the presence of such a carbon is enough to accept
  // it.
  Chemical d = smiles("OC(=O)C(=O)O");  // oxalic acid: each acid carbon sees the other
  Array<S_KIV_AT*> b = atomsOf(d, {1, 3});
  EXPECT_FALSE(isAceticAcid(b));
}

// The reading gives the bond type for neighbours and 0 for two atoms that are not bonded or when
// the first pointer is null, so callers can use 0 as "no bond" without a check of their own.
TEST(NameRecognisers, BondReading) {
  Chemical c = smiles("CC=CC");
  S_KIV_AT* a1 = &c->atom(1);
  S_KIV_AT* a2 = &c->atom(2);
  EXPECT_EQ(bondBetween(a1, a2), 2);
  EXPECT_EQ(bondBetween(&c->atom(0), a1), 1);
  EXPECT_EQ(bondBetween(&c->atom(0), a2), 0);
  EXPECT_TRUE(areNeighbours(a1, a2));
  EXPECT_FALSE(areNeighbours(&c->atom(0), &c->atom(3)));
  EXPECT_EQ(bondBetween(nullptr, a2), 0);
  // A marked code (type plus 4) reads as its type.
  int slot = a1->nbr[0] == a2 ? 0 : 1;
  // Each neighbour slot takes four bits of nbrBondTypes. For slot 1 the mask clears bits 4 to 7
  // and 6, the double bond 2 plus the mark 4, is written there as 0x60; the other slot keeps its
  // code. The uint64_t operands keep the shift and the complement at the full width of the field.
  a1->nbrBondTypes = (a1->nbrBondTypes & ~(uint64_t(15) << (4 * slot))) | (uint64_t(6) << (4 * slot));
  EXPECT_EQ(bondBetween(a1, a2), 2);

  // Both oxygens have two carbon neighbours and differ in ring membership: the ring oxygen counts
  // as carbon-like, the open-chain one does not, while an open-chain carbon does.
  Chemical ring = smiles("C1CCOCC1");
  EXPECT_TRUE(isCarbonLikeConnectable(&ring->atom(3)));
  Chemical chain = smiles("CCOC");
  EXPECT_FALSE(isCarbonLikeConnectable(&chain->atom(2)));
  EXPECT_TRUE(isCarbonLikeConnectable(&chain->atom(0)));
}

// markSpecific takes its rows and its mode from globals (ig_min, ig_max, structtype and the groups
// table), so each step below sets what it depends on before calling marked. ig_max is the last row
// included, hence the row count minus 1.
TEST(NameRecognisers, MarkSpecificKeepsGroupAtomsOutOfChains) {
  initialization();
  ig_min = 0;
  ig_max = kUpacGroupRows - 1;
  Chemical c = smiles("N#CCC(=O)O");  // cyanoacetic acid
  // The mask is built anew for each call, so marks from one setting cannot show up in the next.
  // Character i of the result stands for atom i: nitrogen 0, nitrile carbon 1, CH2 2, acid carbon
  // 3 and its oxygens 4 and 5.
  auto marked = [&](bool parent) {
    KivBitSet mask(c->nAtoms(), 0);
    markSpecific(c.data(), mask, parent);
    std::string s;
    for (int i = 0; i < mask.size(); ++i) s += mask[i] ? '1' : '0';
    return s;
  };
  structtype = 1;
  // Both groups are marked and only the CH2, atom 2, stays free for a chain. In parent mode the
  // acid atoms 3 to 5 are released while the nitrile stays marked.
  EXPECT_EQ(marked(false), "110111");
  EXPECT_EQ(marked(true), "110000");  // only the nitrile
  structtype = 41;
  EXPECT_EQ(marked(true), "000000");
  // A row switched off takes no part.
  groups[0].state = 0;
  // Needed because the step before left 41 here. Against the first result, "110111", only atoms 3
  // to 5 lose their marks, which shows that row 0 is the one that marks the acid.
  structtype = 1;
  EXPECT_EQ(marked(false), "110000");
  // An empty range of rows marks nothing.
  initialization();
  ig_min = 0;
  ig_max = -1;
  EXPECT_EQ(marked(false), "000000");
  // The globals outlive the test, so the full range and a structtype of 0 are put back for
  // whatever runs later in the same process.
  ig_max = kUpacGroupRows - 1;
  structtype = 0;
}

TEST(NameRecognisers, AnchoredSmartsAlternativesAndCache) {
  Chemical c = smiles("CC(=O)O");
  // The dot separates two alternatives for the same acid, and the match is anchored at the first
  // atom of each: the first starts at the hydroxyl oxygen, the second at the doubly bonded one.
  // Which oxygen is asked therefore decides which alternative can match.
  KivString acid("[O;H]C(=O).O=C([O;H])");
  GVector<Chemical> cache;
  S_KIV_AT* dbl = &c->atom(2);
  // The last argument limits how many alternatives are tried. With 1 only the hydroxyl form is
  // tried, which cannot start at atom 2, and one query enters the cache. With -1 the second is
  // tried as well, matches, and brings the cache to 2.
  EXPECT_FALSE(matchStringFromAtom(c.data(), dbl, 0, acid, 0, nullptr, nullptr, cache, 1));
  EXPECT_EQ(cache.size(), 1);
  EXPECT_TRUE(matchStringFromAtom(c.data(), dbl, 0, acid, 0, nullptr, nullptr, cache, -1));
  EXPECT_EQ(cache.size(), 2);
  EXPECT_TRUE(matchStringFromAtom(c.data(), &c->atom(3), 0, acid, 0, nullptr, nullptr, cache, 1));
  // The hydroxyl oxygen matches the first alternative, whose query is already cached, so the size
  // stays at 2 instead of growing to 3.
  EXPECT_EQ(cache.size(), 2);
  EXPECT_FALSE(matchStringFromAtom(c.data(), &c->atom(0), 0, acid, 0, nullptr, nullptr, cache, -1));
  NumVector<int> target, query;
  EXPECT_TRUE(matchStringFromAtom(c.data(), dbl, 0, acid, 0, &target, &query, cache, -1));
  // Guards the read of target[0] below. The first matched atom is the anchor itself, here atom 2.
  ASSERT_GT(target.size(), 0);
  EXPECT_EQ(target[0], 2);
  // Nothing to match, or an atom of another chemical.
  GVector<Chemical> other;
  EXPECT_FALSE(matchStringFromAtom(c.data(), dbl, 0, KivString(), 0, nullptr, nullptr, other, -1));
  EXPECT_FALSE(matchStringFromAtom(c.data(), dbl, 0, KivString(""), 0, nullptr, nullptr, other, -1));
  EXPECT_FALSE(matchStringFromAtom(nullptr, dbl, 0, acid, 0, nullptr, nullptr, other, -1));
  // Atom 10 of this chemical has an index beyond the four atoms of c, so it cannot stand for any
  // atom of c.
  Chemical d = smiles("OC(=O)CCCCCCCCCCCCCCC");
  EXPECT_FALSE(matchStringFromAtom(c.data(), &d->atom(10), 0, acid, 0, nullptr, nullptr, other, -1));
  // The refused calls share this fresh cache, and its size of 0 shows that each one returned
  // without storing a query.
  EXPECT_EQ(other.size(), 0);
}

}  // namespace namerecognisers_test
