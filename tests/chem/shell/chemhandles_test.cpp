// Tests of the chemical and reaction handles: the null and empty rules of
// equality and order, reaction texts, the donor, acceptor and charge rules,
// the readers' messages and empty records, the packets and their older
// format, stereo marks over arrays, splitting and substructure matching.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace chemhandles_test {

// A handle read from SMILES; null (and a failure) when it does not read.
ChemicalData* smiles(const char* text) {
  // Starts empty so that a reader failing without a message prints a blank here instead of stray
  // bytes.
  char err[256] = "";
  ChemicalData* c = chemical_from_smiles(text, err, sizeof err);
  EXPECT_NE(c, nullptr) << text << ": " << err;
  // The check above is EXPECT, because ASSERT returns without a value and only compiles in void
  // functions. A failed read therefore still reaches the caller as null.
  return c;
}

// A record of the elements and (atom, atom, type) bonds, connectivity
// perceived, without any charge given.
ChemicalData* built(const std::vector<int>& elements, const std::vector<std::array<int, 3>>& bonds) {
  // The caller owns the returned record and frees it with free_chemical.
  ChemicalData* d = chemical();
  for (int e : elements) {
    S_KIV_AT a;
    a.common.element = static_cast<int16_t>(e);
    d->addAtom(a);
  }
  // Bonds name their atoms by index, so the atoms go in first. A triple such as {0, 2, 1} joins
  // atoms 0 and 2 with type 1.
  for (const auto& b : bonds) d->addBond(S_BO(b[0], b[1], b[2]));
  // Has to follow the last bond: the charge test relies on perceived connectivity when it expects
  // a charge from the number of bonds.
  d->calcConnectivity(0);
  return d;
}

// Takes ownership of a malloc'ed text: copies it, then frees it. A null becomes "(null)", so a
// test expecting "" also proves that a real, empty text was handed back.
std::string taken(char* text) {
  std::string s = text ? text : "(null)";
  std::free(text);
  return s;
}

// Tests that set logicals or build shell arrays need the script environment of this fixture. The
// reaction text test below works on plain strings and does without it.
class ChemHandlesTest : public testscript::ScriptTest {};

// A null handle counts as an empty record in either argument position. The real pairs differ in
// one respect at a time: ethanol and propane both have three atoms and two bonds, while
// cyclopropane has a third bond.
TEST_F(ChemHandlesTest, EqualityOfNullEmptyAndRealRecords) {
  ChemicalData* empty1 = chemical();
  ChemicalData* empty2 = chemical();
  ChemicalData* carbon = smiles("C");
  ChemicalData* ethanol = smiles("CCO");
  ChemicalData* ethanolAgain = smiles("OCC");
  ChemicalData* methylamine = smiles("CN");
  ChemicalData* propane = smiles("CCC");
  ChemicalData* cyclopropane = smiles("C1CC1");
  struct {
    const char* what;
    ChemicalData *a, *b;
    int equal;
  } cases[] = {
      {"two null handles", nullptr, nullptr, 1},
      {"null and empty", nullptr, empty1, 1},
      {"empty and null", empty1, nullptr, 1},
      {"two empty records", empty1, empty2, 1},
      {"empty and one atom", empty1, carbon, 0},
      {"one atom and null", carbon, nullptr, 0},
      {"same molecule written otherwise", ethanol, ethanolAgain, 1},
      {"same atom count, other molecule", ethanol, propane, 0},
      {"same atoms, other bond count", propane, cyclopropane, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(chemical_eq(c.a, c.b), c.equal) << c.what;
  // Null appears only in the case table, so each of the eight records is freed exactly once.
  for (ChemicalData* c : {empty1, empty2, carbon, ethanol, ethanolAgain, methylamine, propane, cyclopropane})
    free_chemical(c);
}

// The order has two keys. The atom count comes first, and the SMILES text is looked at only
// between records of equal size, here butane and propanol with four atoms each.
TEST_F(ChemHandlesTest, OrderByAtomCountThenUniqueSmiles) {
  ChemicalData* threeNitrogens = smiles("NNN");
  ChemicalData* fourCarbons = smiles("CCCC");
  ChemicalData* propanol = smiles("CCCO");
  // Three atoms come before four whatever their SMILES.
  EXPECT_LT(chemical_compare(threeNitrogens, fourCarbons), 0);
  EXPECT_GT(chemical_compare(fourCarbons, threeNitrogens), 0);
  // Null sorts in front of a real record and ties with another null, which keeps the order
  // consistent with chemical_eq.
  EXPECT_LT(chemical_compare(nullptr, threeNitrogens), 0);
  EXPECT_EQ(chemical_compare(nullptr, nullptr), 0);
  // Equal counts: the unique SMILES bytes decide.
  int bytes = std::strcmp(chemical_get_usmiles(fourCarbons), chemical_get_usmiles(propanol));
  // Equal texts would make the sign comparisons below meaningless, so the test stops here in that
  // case.
  ASSERT_NE(bytes, 0);
  // Only the sign is compared, since strcmp promises no particular magnitude.
  EXPECT_EQ(chemical_compare(fourCarbons, propanol) < 0, bytes < 0);
  ChemicalData* list[] = {propanol, fourCarbons};
  // This comparator receives the addresses of the handles, as qsort passes array elements. The
  // list holds propanol first, so the expected sign is the reverse of the one above.
  EXPECT_EQ(chemref_cmp_usmiles(&list[0], &list[1]) < 0, bytes > 0);
  EXPECT_EQ(chemical_compare(propanol, propanol), 0);
  for (ChemicalData* c : {threeNitrogens, fourCarbons, propanol}) free_chemical(c);
}

// In "C->C" the '>' follows a hyphen and is read as a bond. In ">CC" it is the very first
// character, which does not count either. "C-C>>O" is a reaction because its hyphen does not stand
// directly before the arrow.
TEST(ReactionSmilesTest, ArrowNotAfterAHyphenFromTheSecondCharacter) {
  struct {
    const char* text;
    int reaction;
  } cases[] = {{"CC>>CO", 1}, {"C->C", 0}, {">CC", 0}, {"CC>O>CO", 1}, {"", 0}, {nullptr, 0}, {"C-C>>O", 1}};
  for (const auto& c : cases) EXPECT_EQ(is_reaction_smiles(c.text), c.reaction) << (c.text ? c.text : "null");
}

// Donors are counted per hydrogen and not per atom: methylamine gives 2 for its NH2, ethanol 1,
// trimethylamine 0. Acceptors are weighted: an sp2 oxygen adds 2 and a hydroxyl oxygen 1, so the
// two oxygens of acetate give 4.
TEST_F(ChemHandlesTest, DonorsAndAcceptors) {
  struct {
    const char* smiles;
    int acceptors, donors;
  } cases[] = {
      {"CC(=O)C", 2, 0},      // acetone: the carbonyl oxygen counts two
      {"Cn1cccc1", 0, 0},     // N-methylpyrrole: an sp2 nitrogen with three neighbours
      {"CCO", 1, 1},          // ethanol
      {"CC#N", 1, 0},         // acetonitrile
      {"CN", 1, 2},           // methylamine
      {"CN(C)C", 1, 0},       // trimethylamine
      {"CC(=O)[O-]", 4, 0},   // acetate: two sp2 oxygens, no donor on the charged one
      {"CSC", 1, 0},          // dimethyl sulphide
      {"CS(C)(=O)=O", 4, 0},  // dimethyl sulphone: four neighbours on sulphur
  };
  for (const auto& c : cases) {
    ChemicalData* d = smiles(c.smiles);
    EXPECT_EQ(chemical_nof_hba(d), c.acceptors) << c.smiles;
    EXPECT_EQ(chemical_nof_hbd(d), c.donors) << c.smiles;
    free_chemical(d);
  }
  // Null has no atoms to count, so both functions answer 0.
  EXPECT_EQ(chemical_nof_hba(nullptr), 0);
  EXPECT_EQ(chemical_nof_hbd(nullptr), 0);
}

TEST_F(ChemHandlesTest, TotalCharge) {
  struct {
    const char* smiles;
    int charge;
  } cases[] = {{"[NH4+]", 1}, {"CC(=O)[O-]", -1}, {"[Na+].[Cl-]", 0}, {"C[N+](C)(C)C", 1}, {"CCO", 0}};
  for (const auto& c : cases) {
    ChemicalData* d = smiles(c.smiles);
    EXPECT_EQ(chemical_charge(d), c.charge) << c.smiles;
    free_chemical(d);
  }
  // Without a charge given, the valence excess counts: positive on a
  // four-bonded nitrogen, negative on a four-bonded boron.
  ChemicalData* ammonium = built({7, 6, 6, 6, 6}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
  ChemicalData* borate = built({5, 6, 6, 6, 6}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
  // Nitrogen and boron both normally form three bonds, and each has four here. The one extra bond
  // is read as +1 on nitrogen but -1 on boron.
  EXPECT_EQ(chemical_charge(ammonium), 1);
  EXPECT_EQ(chemical_charge(borate), -1);
  // A given charge counts in whole units, truncated: half a charge is none.
  ChemicalData* oxygen = built({8}, {});
  // Without this flag the stored charge would not count as given, and the valence rule above would
  // apply instead.
  oxygen->atom(0).flags |= AT_CHARGE_GIVEN;
  oxygen->atom(0).common.charge = -6;
  // Charges are stored in twelfths of a unit. -6 / 12 truncates towards zero and gives 0, where
  // rounding down would give -1; -12 / 12 gives -1.
  EXPECT_EQ(chemical_charge(oxygen), 0);
  oxygen->atom(0).common.charge = -12;
  EXPECT_EQ(chemical_charge(oxygen), -1);
  EXPECT_EQ(chemical_charge(nullptr), 0);
  for (ChemicalData* c : {ammonium, borate, oxygen}) free_chemical(c);
}

// The SMILES holds two fragments: a lone three-membered ring, and a benzene ring carrying a side
// chain with the only marked centre.
TEST_F(ChemHandlesTest, CountsOfRingsFragmentsAndChirality) {
  ChemicalData* d = smiles("C1CC1.c1ccccc1C[C@H](N)O");
  EXPECT_EQ(chemical_nof_ring(d), 2);
  EXPECT_EQ(chemical_minRing_size(d), 3);
  EXPECT_EQ(chemical_maxRing_size(d), 6);
  EXPECT_EQ(chemical_nof_mol(d), 2);
  // Null counts as one fragment, in line with chemical_split_mol, which returns a single null part
  // for it.
  EXPECT_EQ(chemical_nof_mol(nullptr), 1);
  EXPECT_EQ(chemical_minRing_size(nullptr), 0);
  // Kind -1 selects atoms with either mark, kind 0 those with none, and kinds 1 to 3 the separate
  // mark values. Kind 0 and kind -1 together therefore cover every atom once.
  int marked = chemical_nof_chiral(d, -1);
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(chemical_nof_chiral(d, 0), chemical_nof_atom(d) - marked);
  EXPECT_EQ(chemical_nof_chiral(d, 1) + chemical_nof_chiral(d, 2) + chemical_nof_chiral(d, 3), marked);
  // Both marks on one atom: counted as kind 3 and by kind -1.
  d->atom(0).flags |= AT_CHIR_S | AT_CHIR_R;
  // Atom 0 lies in the three-membered ring and carried no mark before, so it is new to both
  // counts: kind 3 rises to 1 and the total from 1 to 2.
  EXPECT_EQ(chemical_nof_chiral(d, 3), 1);
  EXPECT_EQ(chemical_nof_chiral(d, -1), marked + 1);
  free_chemical(d);
}

TEST_F(ChemHandlesTest, ReadersHandBackTheirMessages) {
  // The exact message expected below depends on this logical being off, so the test sets it and
  // does not rely on the default.
  setLogical("TOOLS.smilesIgnoreUndefinedTautomers", 0);
  char err[256] = "unchanged";
  EXPECT_EQ(chemical_from_smiles("c1ncnc1", err, sizeof err), nullptr);
  EXPECT_STREQ(err,
               "Undefined tautomer provided. Cannot restore single/double bonds for aromatic system. (Example: "
               "'c1ncnc1' -> 'c1[nH]cnc1')");
  // The message is cut to the buffer, terminated.
  char small[6];
  // Filling the buffer with 'x' shows that the reader writes the terminator itself: six bytes hold
  // the five letters "Undef" and the closing zero.
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(chemical_from_smarts("c1ncnc1", small, sizeof small), nullptr);
  EXPECT_STREQ(small, "Undef");
  // A caller that does not want the message may pass a null buffer of size 0.
  EXPECT_EQ(chemical_from_smiles("C(C", nullptr, 0), nullptr);
  EXPECT_EQ(reaction_from_smiles("C(C>>C", err, sizeof err), nullptr);
  EXPECT_STRNE(err, "");
  Reaction* r = reaction_from_smiles("CC>>CO", err, sizeof err);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->reactants.size(), 1);
  EXPECT_EQ(r->products.size(), 1);
  free_reaction(r);
}

TEST_F(ChemHandlesTest, SmilesReadsKeepHydrogensAndGetADepiction) {
  ChemicalData* d = smiles("CCO");
  EXPECT_EQ(d->refCount, 1);
  EXPECT_TRUE(d->flags & CH_KEEP_HYDROGENS);
  EXPECT_EQ(d->dim(), 2);
  // Compares the other atoms with atom 0, so the test asks only that the atoms do not all sit on
  // one point and does not pin the coordinates of the layout.
  bool laidOut = false;
  for (int i = 1; i < d->nAtoms(); i++) laidOut |= d->atom(i).x != d->atom(0).x || d->atom(i).y != d->atom(0).y;
  EXPECT_TRUE(laidOut);
  free_chemical(d);
}

TEST_F(ChemHandlesTest, MolfileTextAndGarbage) {
  EXPECT_EQ(chemical_from_molfile(nullptr), nullptr);
  // Unreadable text gives an empty record that must be freed, whereas a null text gives null.
  // Callers have to check the atom count as well as the pointer.
  ChemicalData* garbage = chemical_from_molfile("not a molfile at all\n");
  ASSERT_NE(garbage, nullptr);
  EXPECT_EQ(chemical_nof_atom(garbage), 0);
  free_chemical(garbage);
  ChemicalData* acid = smiles("CC(=O)O");
  std::string text = taken(chemical_as_molfile(acid, 0, 0x40));
  EXPECT_NE(text.find("V2000"), std::string::npos);
  ChemicalData* back = chemical_from_molfile(text.c_str());
  // The comparison is by structure, so it shows that atoms and bonds survive the round trip.
  EXPECT_EQ(chemical_eq(acid, back), 1);
  free_chemical(back);
  // SD text: each record ends with "$$$$".
  ChemicalData* list[] = {acid, nullptr, acid};
  // The null in the middle still yields a record of its own. Dropping it would shift later records
  // against the array, and only two terminators would be found.
  std::string sd = taken(chemical_as_sdf(list, 3));
  size_t ends = 0;
  for (size_t at = sd.find("$$$$"); at != std::string::npos; at = sd.find("$$$$", at + 1)) ends++;
  EXPECT_EQ(ends, 3u);
  // Null gives an allocated empty text, not a null pointer; a null would show up as "(null)" from
  // taken.
  EXPECT_EQ(taken(chemical_as_molfile(nullptr, 0, 0x40)), "");
  EXPECT_EQ(taken(chemical_as_smiles(nullptr, true, false)), "");
  EXPECT_EQ(taken(chemical_get_formula(acid, false)), "C2H4O2");
  free_chemical(acid);
}

TEST_F(ChemHandlesTest, UniqueSmilesCachesAndNames) {
  ChemicalData* d = smiles("OCC");
  EXPECT_STREQ(chemical_get_usmiles(d), "CCO");
  EXPECT_STREQ(chemical_get_usmiles_ns(d), "CCO");
  EXPECT_EQ(chemical_get_usmiles(d), chemical_get_usmiles(d));  // the cache, not a new text
  EXPECT_STREQ(chemical_get_usmiles(nullptr), "");
  ChemicalData* empty = chemical();
  EXPECT_STREQ(chemical_get_usmiles(empty), "");
  // The empty answer is not stored, so the cache field of an empty record stays untouched.
  EXPECT_TRUE(empty->storedText1.isEmpty());
  EXPECT_STREQ(chemical_name(d), "");
  // chemical_name reports only a name that was set, while chemName falls back to the formula when
  // there is none.
  EXPECT_STREQ(d->chemName().c_str(), "C2H6O");
  chemical_set_name(d, "two\nlines");
  EXPECT_STREQ(chemical_get_name_const(d), "two\nlines");
  // chemName turns the line break into a space to give a one-line name; the stored name keeps it,
  // as the check above shows.
  EXPECT_STREQ(d->chemName().c_str(), "two lines");
  EXPECT_STREQ(chemical_name(nullptr), "");
  free_chemical(empty);
  free_chemical(d);
}

TEST_F(ChemHandlesTest, CopiesAndReferences) {
  ChemicalData* d = smiles("CCO");
  d->refCount++;  // a second owner
  // With two owners this only drops one reference, so d stays valid for the rest of the test.
  free_chemical(d);
  EXPECT_EQ(d->refCount, 1);
  ChemicalData* copy = make_chemical_copy(d, 0);
  EXPECT_NE(copy, d);
  chemical_set_name(copy, "copy");
  // Naming the copy must not reach the source. The two still compare equal afterwards, since names
  // take no part in chemical_eq.
  EXPECT_STREQ(chemical_name(d), "");
  EXPECT_EQ(chemical_eq(d, copy), 1);
  ChemicalData* fresh = make_chemical_copy(nullptr, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(chemical_nof_atom(fresh), 0);
  for (ChemicalData* c : {d, copy, fresh}) free_chemical(c);
  Reaction* r = reaction_from_smiles("CC>>CO", nullptr, 0);
  Reaction* shared = make_reaction_copy(r);
  // A reaction copy is shallow: both reactions point at the same chemical records.
  EXPECT_EQ(shared->reactants[0].data(), r->reactants[0].data());
  // Equality of reactions does not look at content: even a copy sharing its chemicals is unequal
  // to its source.
  EXPECT_EQ(reaction_eq(r, shared), 0);
  // The source goes first on purpose. The text read from the copy afterwards shows that it holds
  // its own references to the shared chemicals.
  free_reaction(r);
  EXPECT_STREQ(taken(reaction_as_smiles(shared, true)).c_str(), "CC>>CO");
  free_reaction(shared);
}

TEST_F(ChemHandlesTest, PacketsOfOlderVersionsSkipPartialCharges) {
  ChemicalData* d = smiles("CCO");
  // 0.25 is exact in binary, so the value read back can be compared with ==.
  for (int i = 0; i < d->nAtoms(); i++) d->atom(i).partialCharge = 0.25f;
  int length = 0;
  char* packet = chemical_as_bin(d, &length);
  ASSERT_NE(packet, nullptr);
  ASSERT_GT(length, 0);
  struct {
    const char* version;
    bool old;
  } cases[] = {{nullptr, false}, {"3.5-1j", false}, {"3.6", false}, {"3.5-1i", true}, {"3.4", true}};
  for (const auto& c : cases) {
    int status = -1;
    ChemicalData* back = chemical_from_bin(packet, length, &status, c.version);
    // True only for a complete read: a record, the whole length consumed, three atoms and the
    // charge intact. The packet is in the current layout, so reading it under an older version has
    // to miss at least one of these. The boundary lies between "3.5-1i" and "3.5-1j".
    bool charges = back && status == length && chemical_nof_atom(back) == 3 && back->atom(0).partialCharge == 0.25f;
    EXPECT_EQ(charges, !c.old) << (c.version ? c.version : "no version") << " status " << status;
    if (!c.old) {
      EXPECT_EQ(chemical_eq(back, d), 1);
    }
    free_chemical(back);
  }
  int status = -1;
  // An empty packet gives null and sets status to 0, replacing the -1 put there beforehand.
  EXPECT_EQ(chemical_from_bin(packet, 0, &status, nullptr), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(chemical_from_bin(packet, -1, &status, nullptr), nullptr);  // never unbounded
  // A cut packet gives no chemical and status 0.
  EXPECT_EQ(chemical_from_bin(packet, length / 2, &status, nullptr), nullptr);
  EXPECT_EQ(status, 0);
  std::free(packet);
  EXPECT_EQ(chemical_as_bin(nullptr, &length), nullptr);
  // The length is reset too, so the value left from the earlier packet cannot be mistaken for a
  // size.
  EXPECT_EQ(length, 0);
  free_chemical(d);
}

TEST_F(ChemHandlesTest, ReactionPackets) {
  Reaction* r = reaction_from_smiles("CC(=O)O.OCC>>CC(=O)OCC", nullptr, 0);
  ASSERT_NE(r, nullptr);
  int length = 0;
  char* packet = reaction_as_bin(r, &length);
  ASSERT_NE(packet, nullptr);
  int status = -1;
  Reaction* back = reaction_from_bin(packet, length, &status);
  ASSERT_NE(back, nullptr);
  // On success the status is the number of bytes consumed, here the whole packet.
  EXPECT_EQ(status, length);
  // The SMILES texts are compared because reaction_eq would report two separate reactions as
  // different.
  EXPECT_EQ(taken(reaction_as_smiles(back, true)), taken(reaction_as_smiles(r, true)));
  free_reaction(back);
  // A damaged packet still gives a reaction, with status 0.
  back = reaction_from_bin(packet, 5, &status);
  EXPECT_NE(back, nullptr);
  EXPECT_EQ(status, 0);
  free_reaction(back);
  // Only a packet without any bytes gives null; the damaged one above still gave a reaction that
  // has to be freed.
  EXPECT_EQ(reaction_from_bin(packet, 0, &status), nullptr);
  std::free(packet);
  free_reaction(r);
}

TEST_F(ChemHandlesTest, StereoMarksOverAnArray) {
  // Two chiral centres drawn with wedges become marked by assignment.
  ChemicalData* a = smiles("C[C@H](N)O");
  ChemicalData* b = smiles("C[C@@H](N)C(=O)O");
  S_VAPTAY* p = exprvalues::parray("chems", PT_MOL, {a, nullptr, b});
  int count = -1;
  // The return value reports that the call worked, and the number of marked centres comes back
  // through the last argument: one each from a and b, none from the null between them.
  EXPECT_EQ(chemical_set_chiral(p, false, nullptr, &count), 1);
  EXPECT_EQ(count, 2);
  // Rows outside 1..3 and the null element are skipped.
  S_VAIIAY* rows = exprvalues::iarray("rows", {0, -1, 2, 4, 3});
  // Rows count from 1. Of {0, -1, 2, 4, 3}, the values 0, -1 and 4 fall outside the array, 2 is
  // the null element, and only 3 reaches a chemical, b, with its one centre.
  EXPECT_EQ(chemical_set_chiral(p, false, rows, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(chemical_set_chiral(p, true, rows, &count), 1);
  EXPECT_EQ(count, b->clearChirality());
  // Clearing everything reports 0.
  EXPECT_EQ(chemical_set_chiral(p, true, nullptr, &count), 1);
  EXPECT_EQ(count, 0);
  // The count is optional; a null pointer in its place is accepted.
  EXPECT_EQ(chemical_set_chiral(p, false, nullptr, nullptr), 1);
}

TEST_F(ChemHandlesTest, SplitIntoFragmentsAndEnantiomers) {
  ChemicalData* salt = smiles("CC(=O)[O-].[Na+]");
  ChemicalData** parts = nullptr;
  ASSERT_EQ(chemical_split_mol(salt, &parts), 2);
  // The sum is checked so that the test does not depend on the order of the parts: four atoms from
  // acetate and one sodium.
  EXPECT_EQ(chemical_nof_atom(parts[0]) + chemical_nof_atom(parts[1]), 5);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(parts[i]->refCount, 1);
    free_chemical(parts[i]);
  }
  // The array and its chemicals are separate allocations: the parts are released with
  // free_chemical, the array with free.
  std::free(parts);
  ChemicalData* racemic = smiles("CC(N)O");
  // The middle carbon has four different neighbours (C, N, O and a hydrogen) but no mark, so the
  // split returns one chemical for each hand.
  ASSERT_EQ(chemical_split_chiral(racemic, &parts), 2);
  EXPECT_STRNE(chemical_get_usmiles(parts[0]), chemical_get_usmiles(parts[1]));
  free_chemical(parts[0]);
  free_chemical(parts[1]);
  std::free(parts);
  // A null input still gives an allocated array with one null entry, which the caller has to free.
  ASSERT_EQ(chemical_split_mol(nullptr, &parts), 1);
  EXPECT_EQ(parts[0], nullptr);
  std::free(parts);
  free_chemical(salt);
  free_chemical(racemic);
}

TEST_F(ChemHandlesTest, FingerprintsAndTheirCaches) {
  ChemicalData* d = smiles("c1ccccc1O");
  KivBitSet sss = chemical_fp(d, false), sim = chemical_fp(d, true);
  EXPECT_EQ(sss.size(), 1536);
  EXPECT_GT(sss.weight(), 0);
  EXPECT_EQ(sim.size(), 1536);
  // Null gives a fingerprint of full length with no bits set, so it has the same size as that of a
  // real chemical.
  EXPECT_EQ(chemical_fp(nullptr, true).size(), 1536);
  EXPECT_EQ(chemical_fp(nullptr, true).weight(), 0);
  // Stores a fingerprint already shown to have bits set, so the zero weight after clear_fp proves
  // that the cache was emptied.
  d->fpCache = sss;
  S_VAPTAY* p = exprvalues::parray("chems", PT_MOL, {d, nullptr});
  clear_fp(p);
  EXPECT_EQ(d->fpCache.weight(), 0);
}

TEST_F(ChemHandlesTest, SubstructureMatch) {
  ChemicalData* phenol = smiles("c1ccccc1O");
  ChemicalData* ethanol = smiles("CCO");
  ChemicalData* hydroxyl = smiles("[OH]");
  ChemicalData* amine = smiles("N");
  ChemicalData* carbon = smiles("C");
  ChemicalData* explicitH = chemical_from_smarts("[H]OC", nullptr, 0);
  ASSERT_NE(explicitH, nullptr);
  // Taken before the matching, to show later that making the pattern's hydrogen implicit happens
  // on a copy.
  int patternAtoms = chemical_nof_atom(explicitH);
  struct {
    const char* what;
    ChemicalData *target, *pattern;
    bool all;
    int result;
  } cases[] = {
      {"hydroxyl in phenol", phenol, hydroxyl, false, 1},
      {"no amine in phenol", phenol, amine, false, 0},
      {"carbons of ethanol counted", ethanol, carbon, true, 2},
      {"explicit hydrogen of the pattern made implicit", ethanol, explicitH, false, 1},
      {"null target", nullptr, carbon, false, 0},
      {"null pattern", ethanol, nullptr, false, 0},
  };
  // Without the all option the answer is just 0 or 1. With it the matches are counted, so a single
  // carbon finds 2 in ethanol.
  for (const auto& c : cases) EXPECT_EQ(chemical_match(c.target, c.pattern, c.all, false, 0), c.result) << c.what;
  EXPECT_EQ(chemical_nof_atom(explicitH), patternAtoms);  // the caller's pattern stays
  // Marking leaves the hit bit on the matched target atoms.
  ethanol->clear_atms(AT_MARKED, 0u);
  // The fourth argument asks for marking. The pattern is a single atom, so exactly one atom of
  // ethanol should carry the bit afterwards.
  ASSERT_EQ(chemical_match(ethanol, hydroxyl, false, true, 0), 1);
  int marked = 0;
  for (int i = 0; i < ethanol->nAtoms(); i++) marked += (ethanol->atom(i).flags & AT_MARKED) ? 1 : 0;
  EXPECT_EQ(marked, 1);
  // clear_atms with a required mask clears only atoms that carry it.
  ethanol->atom(0).flags |= AT_MARKED | AT_APO;
  ethanol->clear_atms(AT_MARKED, AT_APO);
  EXPECT_FALSE(ethanol->atom(0).flags & AT_MARKED);
  // The second mask only selects atoms and is not cleared itself, so atom 0 still counts here.
  EXPECT_EQ(chemical_nof_apo(ethanol), 1);
  for (ChemicalData* c : {phenol, ethanol, hydroxyl, amine, carbon, explicitH}) free_chemical(c);
}

TEST_F(ChemHandlesTest, StoredChargesAndMass) {
  ChemicalData* d = smiles("CC(=O)[O-]");
  std::vector<int16_t> q = d->qfm();
  // Has to stop the test on a wrong size, because q[3] is read next.
  ASSERT_EQ(q.size(), 4u);
  // Charges come in atom order and in twelfths: the last atom, the charged oxygen, holds -12 for
  // one negative charge.
  EXPECT_EQ(q[3], -12);
  EXPECT_EQ(q[0], 0);
  ChemicalData* empty = chemical();
  EXPECT_TRUE(empty->qfm().empty());
  // Mode 1 uses average atomic masses and mode 0 those of the main isotopes. Both include the
  // three implicit hydrogens: 2 x 12 + 3 x 1.00783 + 2 x 15.99491 = 59.013.
  EXPECT_NEAR(chemical_mass(d, 1), 59.04, 0.01);
  EXPECT_NEAR(chemical_mass(d, 0), 59.013, 0.001);
  EXPECT_EQ(chemical_mass(nullptr, 1), 0.0);
  free_chemical(empty);
  free_chemical(d);
}

}  // namespace chemhandles_test
