// Tests of the fingerprint property maps: property texts parsed into
// slot masks (prefix matching in table order, dropped empty parts, repeated
// last slot, stars, the width warning), atom and bond letters of small
// molecules, readable letters and the group codes.
#include "chem/fingerprints/propmaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/chemdata.h"

namespace propmaps_test {

// Parses a SMILES text for the tests below. EXPECT is used because gtest's ASSERT macros return
// without a value and so cannot stand in a function that returns a Chemical.
Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// One property text with the mask expected in each of the eight slots and the word of starred
// rows. A text with fewer parts than slots still needs eight masks here.
struct SpecCase {
  const char* text;
  std::vector<uint32_t> masks;  // slots 0 to 7
  uint32_t star;
};

TEST(PropMaps, AtomTextsGiveSlotMasks) {
  const std::vector<uint32_t> zero(8, 0);
  // Rows of one part are ORed and parts go to successive slots: "cd;cd,a" gives 0x1, then 0x1 |
  // 0x4 = 0x5, which fills slots 1 to 7. A star leaves the mask as it is and repeats the row's bit
  // in the star word, so "cd,h*" gives mask 0x9 and star 0x8. A token longer than the name it
  // begins with, such as "cdx", selects nothing.
  const SpecCase cases[] = {
      // Prefix matching in table order.
      {"c", std::vector<uint32_t>(8, 0x1), 0},
      {"s", std::vector<uint32_t>(8, 0x2), 0},
      {"hbd", std::vector<uint32_t>(8, 0x100000), 0},
      {"a", std::vector<uint32_t>(8, 0x4), 0},
      {"aa", std::vector<uint32_t>(8, 0x800000), 0},
      {"any", std::vector<uint32_t>(8, 0x800), 0},
      {"r", std::vector<uint32_t>(8, 0x10), 0},
      {"rs", std::vector<uint32_t>(8, 0x200), 0},
      {"ph4", std::vector<uint32_t>(8, 0x1000000), 0},
      // A lone star is the empty token: the first row, starred.
      {"*", std::vector<uint32_t>(8, 0x1), 0x1},
      {"cd,h*", std::vector<uint32_t>(8, 0x9), 0x8},
      {"cd,,h", std::vector<uint32_t>(8, 0x9), 0},
      {"cd;cd,a", {0x1, 0x5, 0x5, 0x5, 0x5, 0x5, 0x5, 0x5}, 0},
      {";;cd;;h;", {0x1, 0x8, 0x8, 0x8, 0x8, 0x8, 0x8, 0x8}, 0},
      {"cd,h,a,sp;cd,sp,h;cd,h;cd,h", {0xF, 0xB, 0x9, 0x9, 0x9, 0x9, 0x9, 0x9}, 0},
      // Nine parts: the ninth is not read; "c" is the element number.
      {"cd;h;a;sp;r;p;b;c;s", {0x1, 0x8, 0x4, 0x2, 0x10, 0x20, 0x40, 0x1}, 0},
      {"cdx,zz", zero, 0},
      {"", zero, 0},
      {";;", zero, 0},
  };
  for (const SpecCase& t : cases) {
    // The star word starts as 0xdead so that the expected 0 proves it was written even for a text
    // without a star. The masks start uninitialised, so all eight slots must be filled, for the
    // empty text too.
    uint32_t masks[8], star = 0xdead;
    AtomPropHandler::str2propms(t.text, masks, &star);
    EXPECT_EQ(std::vector<uint32_t>(masks, masks + 8), t.masks) << t.text;
    EXPECT_EQ(star, t.star) << t.text;
  }
}

TEST(PropMaps, BondTextsGiveSlotMasks) {
  const SpecCase cases[] = {
      {";bt,r;bt,r;bt", {0x3, 0x3, 0x1, 0x1, 0x1, 0x1, 0x1, 0x1}, 0},
      {"r", std::vector<uint32_t>(8, 0x2), 0},
      {"rt", std::vector<uint32_t>(8, 0x4), 0},
      {"bt*,any", std::vector<uint32_t>(8, 0x9), 0},
  };
  for (const SpecCase& t : cases) {
    uint32_t masks[8];
    // The star pointer may be null. The star field of these cases is therefore not compared, and
    // "bt*" is checked for its mask alone.
    BondPropHandler::str2propms(t.text, masks, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(masks, masks + 8), t.masks) << t.text;
  }
}

TEST(PropMaps, TooWideSelectionWarnsAndKeepsTheMask) {
  uint32_t masks[8];
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Just the second part is too wide, and the message quotes that part rather than the whole text.
  // It is expected once, although the part is repeated in slots 1 to 7.
  AtomPropHandler::str2propms("cd;cd,s,rs,x", masks, nullptr);
  // Both streams are joined, so the test does not depend on which of them carries the warning.
  // Fetching the text also ends each capture.
  std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, " Warning> too many properties in 'cd,s,rs,x'. 18 of bits required. (max=16)\n");
  EXPECT_EQ(masks[0], 0x1u);
  // 0x1203 is 0x1 | 0x2 | 0x200 | 0x1000: all four rows stay selected despite the warning.
  EXPECT_EQ(masks[1], 0x1203u);
}

// An atom, given by its index in SMILES order, and the letter expected for it under one property
// text.
struct LetterCase {
  const char* smiles;
  int atom;
  const char* props;
  uint32_t letter;
};

TEST(PropMaps, AtomLettersOfSmallMolecules) {
  // Fields are packed from the low bits up in table order. For "cd,h" on ethane the element 6
  // takes the low eight bits and the 3 hydrogens start at bit 8, giving 6 | 3 << 8 = 774. For
  // "hbd,aa" the hydroxyl oxygen gives 1 at hbd and aa is not reached, while a benzene carbon
  // gives 0 there and so gets 2 from aa.
  const LetterCase cases[] = {
      {"CC", 0, "cd", 6},
      {"CC", 0, "cd,h", 6 | 3 << 8},
      {"CC", 0, "cd,a", 6},
      {"c1ccccc1", 0, "cd,a", 6 | 1 << 8},
      // Four hydrogens wrap to 0 in a two-bit field.
      {"C", 0, "h", 0},
      {"C", 0, "x", 4},
      {"CC(C)(C)C", 1, "b", 4},
      {"C=C", 0, "sp", 2},
      {"C#C", 0, "sp", 1},
      {"CC", 0, "sp", 3},
      {"C1CCC1", 0, "r", 1},
      {"CC", 0, "r", 0},
      {"C1CCC1", 0, "rs", 1},
      {"C1CCCC1", 0, "rs", 2},
      {"C1CCCCC1", 0, "rs", 3},
      {"C1CCCCCC1", 0, "rs", 4},
      {"C1CCCCCCC1", 0, "rs", 5},
      {"CC", 0, "rs", 0},
      {"ClC", 0, "p", 6},
      {"CC", 0, "p", 3},
      {"[Na+]", 0, "p", 7},
      {"CO", 1, "hp", 1},
      {"CO", 0, "hp", 0},
      {"CC", 0, "qfm", 2},
      {"[NH4+]", 0, "qfm", 3},
      {"CC(=O)[O-]", 3, "qfm", 1},
      {"CC", 0, "any", 1},
      // Packing stops at the first final row that is not 0.
      {"CO", 1, "hbd,aa", 1},
      {"c1ccccc1", 0, "hbd,aa", 2},
      {"CC", 0, "aa", 3},
      {"C=CC", 0, "aa", 2},
      {"CO", 1, "cd,ph4", 8 | 1 << 8},
      {"C=O", 1, "ph4", 2},
      {"C[NH3+]", 1, "ph4", 3},
      {"c1ccccc1", 0, "ph4", 4},
      {"CC", 0, "ph4", 5},
      {"CC#N", 1, "ph4", 0},
      {"CC", 0, "hba", 0},
      {"CC=O", 2, "hba", 1},
      // "s" is hybridisation, not the SYBYL type.
      {"CC", 0, "cd,s", 6 | 3 << 8},
  };
  for (const LetterCase& t : cases) {
    Chemical c = smiles(t.smiles);
    // Stops before atom() is called with an index outside the molecule.
    ASSERT_GT(c->nAtoms(), t.atom) << t.smiles;
    uint32_t masks[8];
    AtomPropHandler::str2propms(t.props, masks, nullptr);
    // Each text here has a single part, so all slots hold the same mask and slot 0 is enough.
    EXPECT_EQ(atpropmap(&c->atom(t.atom), masks[0]), t.letter) << t.smiles << " " << t.props;
  }
}

TEST(PropMaps, RequiredRowsZeroTheLetter) {
  ChemicalData d;
  S_KIV_AT h, none;
  h.common.element = EL_H;
  none.common.element = 0;
  d.addAtom(h);
  d.addAtom(none);
  d.calcConnectivity(0);
  EXPECT_EQ(atpropmap(&d.atom(0), 0x800), 0u);         // "any" of a hydrogen
  // The element row alone would give a hydrogen a nonzero letter; the 0 from the "any" row clears
  // the whole letter, not just its own field.
  EXPECT_EQ(atpropmap(&d.atom(0), 0x801), 0u);
  EXPECT_EQ(atpropmap(&d.atom(1), 0x1 | 0x8), 0u);     // element code 0
  Chemical c = smiles("CC");
  // The type is set by hand to reach both outcomes on one carbon: type 0 clears the letter
  // although the element is 6, and type 5 gives 6 | 5 << 8, which reads back as C.3.
  c->atom(0).sybylType = 0;
  EXPECT_EQ(atpropmap(&c->atom(0), 0x1 | 0x100), 0u);  // no SYBYL type
  c->atom(0).sybylType = 5;
  EXPECT_EQ(atpropmap(&c->atom(0), 0x1 | 0x100), 6u | 5u << 8);
  EXPECT_STREQ(AtomPropHandler::prop2str(6u | 5u << 8, 0x101).c_str(), "[#6;C.3]");
  c->atom(0).flags |= AT_CHIR_R;
  EXPECT_EQ(atpropmap(&c->atom(0), 0x80), 2u);
  // The flag is added to the one set before, so the atom now carries both, and the expected code
  // is 3 rather than 2.
  c->atom(0).flags |= AT_CHIR_S;
  EXPECT_EQ(atpropmap(&c->atom(0), 0x80), 3u);
}

TEST(PropMaps, SelectionsBeyondThirtyTwoBitsStopPacking) {
  Chemical c = smiles("CC(=O)O");
  // Every non-final row but the SYBYL type: the constant row and those
  // after it would start at bit 32 or later.
  const uint32_t wide = 0x3FFF & ~0x100u, fits = 0x6FF & ~0x100u;
  // The two masks differ in rows 0x800, 0x1000 and 0x2000, so equal letters show that these
  // neither add bits nor clear the letter.
  for (int i = 0; i < c->nAtoms(); ++i)
    EXPECT_EQ(atpropmap(&c->atom(i), wide), atpropmap(&c->atom(i), fits)) << i;
}

// A bond named by its two atom indices, which must be neighbours, and the letter expected for it.
struct BondCase {
  const char* smiles;
  int a1, a2;
  const char* props;
  uint32_t letter;
};

TEST(PropMaps, BondLettersOfSmallMolecules) {
  // The order takes the low three bits, so an aromatic ring bond under "bt,r" gives 4 | 1 << 3 =
  // 12. Under "r,rt,any" each row takes one bit: the chain bond has r 0, rt 1 at bit 1 and any 1
  // at bit 2, together 6.
  const BondCase cases[] = {
      {"CC", 0, 1, "bt", 1},
      {"C=C", 0, 1, "bt", 2},
      {"C#C", 0, 1, "bt", 3},
      {"c1ccccc1", 0, 1, "bt,r", 4 | 1 << 3},
      {"CC", 0, 1, "bt,r", 1},
      {"CCCC", 1, 2, "rt", 1},
      {"CCCC", 0, 1, "rt", 0},
      {"C1CCCC1", 0, 1, "rt", 0},
      {"C=CCC", 1, 2, "r,rt,any", 2 | 4},
  };
  for (const BondCase& t : cases) {
    Chemical c = smiles(t.smiles);
    S_KIV_AT* a = &c->atom(t.a1);
    // Bond data is read through the neighbour slot of the first atom, so the slot is found by
    // comparing atom pointers. It stays -1 if the atoms are not bonded, and the assertion then
    // ends the test before the slot is used.
    int slot = -1;
    for (int s = 0; s < a->nNbr; ++s)
      if (a->nbr[s] == &c->atom(t.a2)) slot = s;
    ASSERT_GE(slot, 0) << t.smiles;
    uint32_t masks[8];
    BondPropHandler::str2propms(t.props, masks, nullptr);
    EXPECT_EQ(bopropmap(a->nbrType(slot), (a->nbrFlags(slot) & 8) ? 1 : 0, a, &c->atom(t.a2),
                        masks[0]),
              t.letter)
        << t.smiles << " " << t.props;
  }
  // Order codes above 4 count as single.
  EXPECT_EQ(bopropmap(8, 0, nullptr, nullptr, 0x1), 1u);
}

struct TextCase {
  unsigned letter;
  const char* props;
  const char* text;
};

TEST(PropMaps, LettersReadBack) {
  // An unset "a" field prints as empty text but keeps its separator after a nonempty one, hence
  // "[#6;]". The qfm code is the charge plus 2, so 0 reads as -2 and 3 as +; the code 6 is printed
  // as the bare number.
  const TextCase cases[] = {
      {6 | 1 << 8, "cd,a", "[#6;a]"},
      {6, "cd,a", "[#6;]"},
      {6 | 3 << 8, "cd,h", "[#6;H3]"},
      {3, "qfm", "[+]"},
      {0, "qfm", "[-2]"},
      {6, "qfm", "[6]"},
      {3, "aa", "[!a]"},
      {2, "ph4", "[hba]"},
      {0, "ph4", "[]"},
      {1, "any", "[*]"},
      {1 << 2, "sp,b", "[^0;D1]"},
      {3, "rs", "[r3]"},
      // An empty first text is followed by no separator.
      {1 << 1, "hbd,aa", "[a]"},
  };
  for (const TextCase& t : cases) {
    uint32_t masks[8];
    AtomPropHandler::str2propms(t.props, masks, nullptr);
    EXPECT_STREQ(AtomPropHandler::prop2str(t.letter, masks[0]).c_str(), t.text) << t.props;
  }
  uint32_t masks[8];
  BondPropHandler::str2propms("bt,r", masks, nullptr);
  EXPECT_STREQ(BondPropHandler::prop2str(4 | 1 << 3, masks[0]).c_str(), "[:;@]");
  // The ring row has a text for 0 as well, "!@", unlike the atom row "a", which prints nothing.
  EXPECT_STREQ(BondPropHandler::prop2str(1, masks[0]).c_str(), "[-;!@]");
}

TEST(PropMaps, GroupCodes) {
  // Elements of one main group share a code, as 9, 17, 35 and 53 all give 6, while hydrogen,
  // metals and 0 give 7. The last case, 262, gives the code of carbon: the part above the low
  // eight bits is ignored.
  const int cases[][2] = {{5, 1}, {6, 3}, {7, 4}, {8, 5}, {9, 6}, {13, 1}, {14, 3}, {15, 4},
                          {16, 5}, {17, 6}, {35, 6}, {53, 6}, {1, 7}, {11, 7}, {26, 7}, {0, 7},
                          {256 + 6, 3}};
  for (const auto& t : cases) EXPECT_EQ(period_map(t[0]), t[1]) << t[0];
}

}  // namespace propmaps_test
