// Tests of the Molfile and SD writer: the header with a pinned clock, atom
// and bond lines by the flags, the property block (CHG batches, ISO, SUB,
// RAD, RGP, ALS and the system's own lines), sketch texts and sites,
// the R-group query wrapper, SD items, the line end preference, the
// refusal of counts that the counts line cannot hold, and records read
// back by the Molfile reader: the installed SD files and one record with
// every kind of line.
#include "chem/model/molwriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "base/values/kivarray.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/molreader.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/chem/model/pinnedwriter.h"

namespace molwriter_test {

// Copies by length, not up to a terminator, so a zero character inside the text would still reach
// the comparison.
std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// The expected headers contain a literal date and time, so these tests rely on the fixture's
// pinned clock.
class MolWriter : public PinnedWriterTest {};

// The lines of a text (line ends dropped).
std::vector<std::string> lines(const KivString& text) {
  // Splits at the line feed only: "a\n\nb" gives "a", "" and "b". A carriage return would stay at
  // the end of its line, so expected lines match only while the line end is a bare "\n".
  std::vector<std::string> out;
  std::string s = str(text), line;
  for (char c : s) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A text that ends in a line feed adds no empty last line here, while a last line without one is
  // still kept.
  if (!line.empty()) out.push_back(line);
  return out;
}

// The lines from the first one beginning with "M  " up to "M  END".
std::vector<std::string> properties(const KivString& text) {
  // Stops at the first "M  END", so for an R-group query it gives the root's block and not those
  // of the members. A text with no "M  " line gives an empty vector.
  std::vector<std::string> all = lines(text), out;
  bool in = false;
  for (const std::string& l : all) {
    // Once set, the flag stays set, so a stray line between property lines shows up in the result
    // and fails the comparison.
    if (l.compare(0, 3, "M  ") == 0) in = true;
    if (in) out.push_back(l);
    if (l == "M  END") break;
  }
  return out;
}

TEST_F(MolWriter, HeaderNameDateDimensionAndComment) {
  Chemical c = chemFrom({EL_C, EL_C, EL_O}, {{0, 1, 1}, {1, 2, 1}});
  c->atom(1).x = 1.5f;
  c->setDim(2, false);
  // The line feed in the name has to come out as a blank. Written as it is, it would add a fourth
  // header line and push the counts line out of the place where a reader looks for it.
  c->name = "ethanol\nfrom a page";
  c->comment = "a comment";
  std::vector<std::string> l = lines(chemAsString(c.data(), 6, nullptr));
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ("ethanol from a page", l[0]);
  // After two blanks and the eight-column program name come month, day, year, hour and minute with
  // two digits apiece, then the dimension that setDim gave.
  EXPECT_EQ("  ORVANTA 03050714092D", l[1]);
  EXPECT_EQ("a comment", l[2]);
  // The counts are three columns wide: 3 atoms, 2 bonds. The fifth number is the chiral flag and
  // the sixth the number of sketch texts; both are 0 here.
  EXPECT_EQ("  3  2  0  0  0  0  0  0  0  0999 V2000", l[3]);
  // Without a name the formula stands in line 1; without a comment the
  // third line is empty.
  c->name = KivString();
  c->comment = KivString();
  l = lines(chemAsString(c.data(), 2, nullptr));
  EXPECT_EQ("C2H6O", l[0]);
  EXPECT_EQ("", l[2]);
  // Flags without the header bit start with the counts line.
  l = lines(chemAsString(c.data(), 0, nullptr));
  EXPECT_EQ("  3  2  0  0  0  0  0  0  0  0999 V2000", l[0]);
}

TEST_F(MolWriter, NullChemicalIsAnEmptyRecord) {
  // A null pointer is valid input and still gives a complete record. With the header bit the name
  // line is empty, as there is no formula to stand in for it, and the dimension is 0D.
  EXPECT_EQ("  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n",
            str(chemAsString(nullptr, 0, nullptr)));
  EXPECT_EQ("\n  ORVANTA 03050714090D\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n",
            str(chemAsString(nullptr, 2, nullptr)));
}

// N(+1, mass difference 1, parity 1, hCount 2) - C with a wedge, C = O in
// a ring-only query bond.
Chemical smallRecord() {
  // Each value set below appears in a known column or property line of AtomAndBondLinesByFlags,
  // and the line count in EveryLineEndsWithThePreferredLineEnd depends on them too. Changing a
  // field here means changing both tests.
  Chemical c = chemFrom({EL_N, EL_C, EL_O}, {{0, 1, 1}, {1, 2, 2}});
  S_KIV_AT& n = c->atom(0);
  n.x = -1.25f;
  n.y = 2.5f;
  n.z = 0.125f;
  // Charges are stored in twelfths, so 12 is +1. It is written as code 3 in the atom line and as 1
  // in the CHG line.
  n.common.charge = 12;
  n.massDiff = 1;
  n.parity = AP_ODD;
  // The stored value is one more than the number of hydrogens asked for: 2 goes into the atom line
  // unchanged, but reads as H, exactly one hydrogen, in the atom's SMARTS.
  n.common.hCount = 2;
  c->atom(2).parity = AP_EITHER;
  c->bond(0).stereo = BS_WEDGE;
  c->bond(1).topology = 1;
  c->flags |= CH_CHIRAL;
  return c;
}

// The numbers after the symbol start with mass difference, charge code, parity and hydrogen count.
// Parity is 0 unless MOL_PARITIES is set. MOL_SHORT_LINES cuts atom lines after the parity and
// bond lines after the stereo code, so the ring condition of the second bond is lost there, while
// the property block stays the same.
TEST_F(MolWriter, AtomAndBondLinesByFlags) {
  struct Case {
    unsigned flags;
    const char* atom0;
    const char* atom2;
    const char* bond0;
    const char* bond1;
  } cases[] = {
      {0, "   -1.2500    2.5000    0.1250 N   1  3  0  2  0  0  0  0  0  0  0  0",
       "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
       "  1  2  1  1  0  0  0", "  2  3  2  0  0  1  0"},
      {MOL_PARITIES, "   -1.2500    2.5000    0.1250 N   1  3  2  2  0  0  0  0  0  0  0  0",
       "    0.0000    0.0000    0.0000 O   0  0  3  0  0  0  0  0  0  0  0  0",
       "  1  2  1  1  0  0  0", "  2  3  2  0  0  1  0"},
      {MOL_SHORT_LINES, "   -1.2500    2.5000    0.1250 N   1  3  0",
       "    0.0000    0.0000    0.0000 O   0  0  0", "  1  2  1  1", "  2  3  2"},
  };
  Chemical c = smallRecord();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.flags);
    std::vector<std::string> l = lines(chemAsString(c.data(), t.flags, nullptr));
    ASSERT_GE(l.size(), 6u);
    // The 1 in the fifth field comes from CH_CHIRAL.
    EXPECT_EQ("  3  2  0  0  1  0  0  0  0  0999 V2000", l[0]);
    EXPECT_EQ(t.atom0, l[1]);
    EXPECT_EQ(t.atom2, l[3]);
    EXPECT_EQ(t.bond0, l[4]);
    EXPECT_EQ(t.bond1, l[5]);
    EXPECT_EQ("M  CHG  1   1   1", l[6]);
    // ISO holds the absolute mass, not the difference: 14 for nitrogen plus massDiff 1 gives 15.
    EXPECT_EQ("M  ISO  1   1  15", l[7]);
    // The hydrogen count is a query primitive: the atom's SMARTS goes on
    // its own line.
    ASSERT_GE(l.size(), 10u);
    EXPECT_EQ("M  ZLS   1 [15N+;H]", l[8]);
    EXPECT_EQ("M  END", l[9]);
  }
}

// A CHG line starts with its number of atom and charge pairs, at most eight. Ten charged atoms
// therefore give a line of 8 and a line of 2, while exactly eight must not leave an empty second
// line. Atoms with charge 0 are left out, but a stored 6 is not zero and is listed, with 6 / 12
// truncated to 0.
TEST_F(MolWriter, ChargesGoEightToALine) {
  struct Case {
    int atoms;
    std::vector<int> charges;  // twelfths, atom by atom
    unsigned flags;
    std::vector<std::string> block;
  } cases[] = {
      {10, std::vector<int>(10, 12), 0,
       {"M  CHG  8   1   1   2   1   3   1   4   1   5   1   6   1   7   1   8   1",
        "M  CHG  2   9   1  10   1", "M  END"}},
      {8, std::vector<int>(8, -24), 0,
       {"M  CHG  8   1  -2   2  -2   3  -2   4  -2   5  -2   6  -2   7  -2   8  -2", "M  END"}},
      {2, {48, 0}, 0, {"M  CHG  1   1   4", "M  END"}},  // +4: code 0 in the atom line
      {2, {6, 0}, 0, {"M  CHG  1   1   0", "M  END"}},  // a fraction truncates
      {2, {12, 0}, MOL_NO_APO_CHG, {"M  END"}},
  };
  for (const Case& t : cases) {
    Chemical c = chemFrom(std::vector<int>(t.atoms, EL_C), {});
    // The field is a signed byte of twelfths, so a case can go no further than ten whole charges
    // either way.
    for (int i = 0; i < t.atoms; ++i) c->atom(i).common.charge = int8_t(t.charges[i]);
    KivString text = chemAsString(c.data(), t.flags, nullptr);
    EXPECT_EQ(t.block, properties(text)) << str(text);
  }
}

TEST_F(MolWriter, ChargeCodes) {
  // For whole charges from -3 to +3 except 0 the code is 4 minus the charge: 36 is +3 and gives 1,
  // -12 is -1 and gives 5. Zero, charges beyond three and fractions that truncate to zero, such as
  // 11, give 0.
  const int codes[][2] = {{36, 1}, {24, 2}, {12, 3}, {0, 0}, {-12, 5}, {-24, 6}, {-36, 7},
                          {-48, 0}, {60, 0}, {11, 0}};
  for (const auto& t : codes) {
    Chemical c = chemFrom({EL_C}, {});
    c->atom(0).common.charge = int8_t(t[0]);
    std::vector<std::string> l = lines(chemAsString(c.data(), 1, nullptr));
    EXPECT_EQ(t[1], std::stoi(l[1].substr(36, 3))) << t[0];
  }
}

TEST_F(MolWriter, PropertyLinesFromTheirFields) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so an edit can work only on
    // the data passed to it.
    void (*edit)(ChemicalData*);
    unsigned flags;
    std::vector<std::string> block;
  } cases[] = {
      {"attachment point", [](ChemicalData* d) { d->atom(1).flags |= AT_APO; }, 0,
       {"M  APO  1   2   1", "M  END"}},
      {"attachment point left out", [](ChemicalData* d) { d->atom(1).flags |= AT_APO; },
       MOL_NO_APO_CHG, {"M  END"}},
      {"atom texts and marks",
       [](ChemicalData* d) {
         // The text tries to close the record early. With its line feed turned into a blank, "M
         // END" stays inside the ZZC line and the real end line remains the only one.
         d->atom(0).text = "N1\nM  END";
         d->atom(0).flags |= AT_MARKED;
         d->atom(2).flags |= AT_MARKED;
       },
       0, {"M  ZZC   1 N1 M  END", "M  ZZS 1 3", "M  END"}},
      {"map numbers", [](ChemicalData* d) { d->atom(2).mapNum = 7; }, 0,
       {"M  ZZM   3 7", "M  END"}},
      {"partial charges",
       [](ChemicalData* d) {
         // The flag on the whole chemical decides, not the values: with it set, atoms 2 and 3 get
         // a line although their charge is zero.
         d->flags |= CH_HAS_CHARGES;
         d->atom(0).partialCharge = -0.5f;
       },
       0, {"M  ZZQ   1 -0.500000", "M  ZZQ   2 0.000000", "M  ZZQ   3 0.000000", "M  END"}},
      {"pharmacophore point",
       [](ChemicalData* d) {
         d->atom(1).common.element = 151;
         d->atom(1).partialCharge = 1.5f;
         // The tolerance is kept in hundredths, so 150 is printed as 1.500000.
         d->atom(1).tolerance = 150;
         d->atom(2).partialCharge = 2.0f;  // no point: no line
       },
       0, {"M  ZZB   2 1.500000", "M  ZZK   2 1.500000", "M  END"}},
      {"distance bond",
       [](ChemicalData* d) {
         // The line names the bond by its 1-based number, so bond(1) is 2, followed by the
         // distance range from dist[0] to dist[1].
         d->bond(1).type = BT_DISTANCE;
         d->bond(1).dist[0] = 2;
         d->bond(1).dist[1] = 4;
       },
       0, {"M  ZZP   2  2-4", "M  END"}},
      {"extended atom records",
       [](ChemicalData* d) {
         S_KIV_AT_EX e;
         e.words[0] = 5;
         d->atomEx.append(e);
       },
       0, {"M  ZZE   1 5,0,0,0,0,0,0,0;0,0,0,0,0,0,0,0,0,0,0", "M  END"}},
      {"isotopes and substitution counts",
       [](ChemicalData* d) {
         // Carbon 12 with a difference of -1 gives 11. The isotope alone needs no ZLS line,
         // whereas the substitution count on atom 3 is a query condition and gets one beside its
         // SUB line.
         d->atom(0).massDiff = -1;
         d->atom(2).common.subst = 2;
       },
       0, {"M  ISO  1   1  11", "M  SUB  1   3   2", "M  ZLS   3 [O;D2]", "M  END"}},
      {"radicals on one line",
       [](ChemicalData* d) {
         // AT_AROMATIC shares the flags word with the radical. It is set to show that only the
         // radical bits are shifted into the number.
         d->atom(0).flags |= 2u << AT_RADICAL_SHIFT | AT_AROMATIC;
         d->atom(2).flags |= 3u << AT_RADICAL_SHIFT;
       },
       0, {"M  RAD  2   1   2   3   3", "M  END"}},
      {"atom lists",
       [](ChemicalData* d) {
         S_ALS l;
         // List entries hold the 1-based atom number as it is printed, unlike the 0-based index of
         // atom().
         l.atom = 2;
         l.count = 2;
         l.items[0].element = EL_N;
         l.items[1].element = 17;
         d->addALS(l);
         l.atom = 3;
         l.count = 1;
         // Kind 0 prints T, which in a Molfile marks a list of excluded elements; the default kind
         // prints F. Reusing l after the first addALS leaves the first entry unchanged, as the
         // expected two-element line shows.
         l.listKind = 0;
         d->addALS(l);
       },
       0, {"M  ALS   2  2 F N   Cl  ", "M  ALS   3  1 T N   ", "M  END"}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // A fresh molecule for each case keeps one edit from leaking into the next block. The
    // comparison covers the whole block, so an unexpected extra line fails as well.
    Chemical c = chemFrom({EL_C, EL_C, EL_O}, {{0, 1, 1}, {1, 2, 1}});
    t.edit(c.data());
    KivString text = chemAsString(c.data(), t.flags, nullptr);
    EXPECT_EQ(t.block, properties(text)) << str(text);
  }
}

TEST_F(MolWriter, RGroupLine) {
  struct Case {
    int atoms;
    std::vector<std::array<int, 2>> labels;  // 0-based atom, element
    const char* line;
  } cases[] = {
      {20, {{12, 121}, {13, 130}, {14, 123}}, "M  RGP  3  13   1  14  10  15   3 "},
      {3, {{0, EL_RGROUP}, {2, 125}}, "M  RGP  2   1   0   3   5"},  // the last atom: no blank
  };
  for (const Case& t : cases) {
    Chemical c = chemFrom(std::vector<int>(t.atoms, EL_C), {});
    for (const auto& l : t.labels) c->atom(l[0]).common.element = int16_t(l[1]);
    std::vector<std::string> block = properties(chemAsString(c.data(), 0, nullptr));
    ASSERT_EQ(2u, block.size());
    EXPECT_EQ(t.line, block[0]);
  }
}

TEST_F(MolWriter, SketchTextsAndSites) {
  Chemical c = chemFrom({EL_C}, {});
  S_TEXT_ENTRY label;
  label.x = 1;
  label.y = -2;
  label.text = "a label";
  S_TEXT_ENTRY site;
  site.x = 3;
  site.y = 4;
  site.text = "_SITE_\"x\"";
  // The site is added before the label, yet the label is written first, after the atom lines. A
  // text starting with _SITE_ goes to a ZZL line with its quotes escaped and is not counted in the
  // counts line, which shows 1 for two texts.
  c->addText(site);
  c->addText(label);
  EXPECT_EQ(
      "  1  0  0  0  0  1  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.0000   -2.0000\n"
      "a label\n"
      "M  ZZL    3.0000    4.0000 \"_SITE_\\\"x\\\"\"\n"
      "M  END\n",
      str(chemAsString(c.data(), 0, nullptr)));
}

TEST_F(MolWriter, RGroupQueryWrapper) {
  Chemical root = chemFrom({EL_C, 121}, {{0, 1, 1}});
  Chemical member = chemFrom({EL_O}, {});
  member->atom(0).flags |= AT_APO;
  GVector<Chemical> one, none;
  one.append(member);
  root->rgroups.append(one);
  // The empty group must still take number 2. Were it skipped, the third group would be written as
  // 2 and no longer belong to label R3.
  root->rgroups.append(none);
  root->rgroups.append(one);
  std::vector<std::string> l = lines(chemAsString(root.data(), 2, nullptr));
  // Members are written without the three header lines, even though the flags ask for a header;
  // only the wrapper's $HDR part has one.
  const std::vector<std::string> memberLines = {
      "$CTAB", "  1  0  0  0  0  0  0  0  0  0999 V2000",
      "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0", "M  APO  1   1   1",
      "M  END", "$END CTAB"};
  std::vector<std::string> expect = {"$MDL", "$MOL", "$HDR", "C", "  ORVANTA 03050714090D", "",
                                     "$END HDR", "$CTAB",
                                     "  2  1  0  0  0  0  0  0  0  0999 V2000"};
  ASSERT_GE(l.size(), expect.size());
  l[3] = l[3].substr(0, 1);  // the formula of a chemical with an R label
  EXPECT_EQ(expect, std::vector<std::string>(l.begin(), l.begin() + expect.size()));
  std::vector<std::string> tail = {"M  RGP  1   2   1", "M  END", "$END CTAB", "$RGP", "   1"};
  tail.insert(tail.end(), memberLines.begin(), memberLines.end());
  for (const char* s : {"$END RGP", "$RGP", "   2", "$END RGP", "$RGP", "   3"}) tail.push_back(s);
  tail.insert(tail.end(), memberLines.begin(), memberLines.end());
  tail.push_back("$END RGP");
  tail.push_back("$END MOL");
  ASSERT_GE(l.size(), tail.size());
  // Comparing from the end pins the order of the groups and the closing lines without depending on
  // the root's atom and bond lines.
  EXPECT_EQ(tail, std::vector<std::string>(l.end() - tail.size(), l.end()));
}

TEST_F(MolWriter, DataItemsFollowTheRecord) {
  Chemical c = chemFrom({EL_C}, {});
  GVector<S_CHEM_PROP> items;
  items.append(S_CHEM_PROP(KivString("ID"), KivVariant(42)));
  items.append(S_CHEM_PROP(KivString("NOTE"), KivVariant(KivString("two words"))));
  std::string text = str(c->asString(0, &items));
  const std::string end = "M  END\n>  <ID>\n42\n>  <NOTE>\ntwo words\n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(end, text.substr(text.size() - end.size()));
}

TEST_F(MolWriter, EveryLineEndsWithThePreferredLineEnd) {
  // The line end is a static member, so it outlasts this test's chemical. The other tests expect a
  // bare line feed and depend on its being put back.
  ChemicalData::newline = "\r\n";
  Chemical c = smallRecord();
  c->name = "x";
  GVector<S_CHEM_PROP> items;
  items.append(S_CHEM_PROP(KivString("ID"), KivVariant(1)));
  std::string text = str(chemAsString(c.data(), 6, &items));
  int lineEnds = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ('\r', text[i - 1]) << i;
      ++lineEnds;
    }
  // Three header lines, the counts line, three atoms, two bonds, CHG, ISO, ZLS and M  END make 13;
  // the item's name and value lines make 15.
  EXPECT_EQ(15, lineEnds);  // with the atom's ZLS line
  EXPECT_EQ('\n', text.back());
}

TEST_F(MolWriter, CountsBeyondThreeColumnsAreRefused) {
  struct Case {
    int atoms, bonds, texts;
    bool inMember;
    bool written;
  } cases[] = {
      {999, 998, 0, false, true},  {1000, 0, 0, false, false}, {1000, 999, 0, false, false},
      {2, 1, 1000, false, false},  {1000, 0, 0, true, false},
  };
  for (const Case& t : cases) {
    ChemicalData* d = new ChemicalData();
    for (int i = 0; i < t.atoms; ++i) d->addAtom(S_KIV_AT());
    // The bonds form a chain from atom i to i + 1, so a case needs at least one more atom than
    // bonds.
    for (int i = 0; i < t.bonds; ++i) d->addBond(S_BO(i, i + 1, BT_SINGLE));
    for (int i = 0; i < t.texts; ++i) d->addText(S_TEXT_ENTRY());
    Chemical c(d);
    if (t.inMember) {
      Chemical root = chemFrom({EL_C, 121}, {{0, 1, 1}});
      GVector<Chemical> members;
      members.append(c);
      root->rgroups.append(members);
      c = root;
    }
    KivString text = chemAsString(c.data(), 7, nullptr);
    EXPECT_EQ(t.written, !text.isNull()) << t.atoms << " " << t.bonds << " " << t.texts;
  }
}

}  // namespace molwriter_test

namespace molwriter_test {

// ---- through the reader and back ----

// The one record of text, read by the Molfile reader.
Chemical readBack(const KivString& text) {
  // The checks are EXPECT because ASSERT can return only from a void function. After a failed read
  // the result may be a null Chemical, so callers must test isNull before using it.
  GVector<Chemical> out;
  EXPECT_TRUE(String2ChemVector(text, out, nullptr)) << str(text);
  EXPECT_EQ(1, out.size()) << str(text);
  return out.size() ? out[0] : Chemical();
}

int radical(const S_KIV_AT& a) { return int((a.flags & AT_RADICAL_MASK) >> AT_RADICAL_SHIFT); }

// The fields that a write and a read keep, atom by atom and bond by bond.
void expectSameRecord(const Chemical& a, const Chemical& b) {
  // The counts are fatal checks because the loops index b by the size of a. A fatal failure leaves
  // only this function; the calling test goes on.
  ASSERT_EQ(a->nAtoms(), b->nAtoms());
  ASSERT_EQ(a->nBonds(), b->nBonds());
  for (int i = 0; i < a->nAtoms(); ++i) {
    const S_KIV_AT &x = a->atom(i), &y = b->atom(i);
    SCOPED_TRACE("atom " + std::to_string(i + 1));
    EXPECT_EQ(x.element(), y.element());
    // Charges are written as whole numbers, so equality can be expected only for multiples of 12:
    // a stored 6 goes out as 0.
    EXPECT_EQ(x.common.charge, y.common.charge);
    EXPECT_EQ(x.massDiff, y.massDiff);
    EXPECT_EQ(x.common.subst, y.common.subst);
    EXPECT_EQ(radical(x), radical(y));
    EXPECT_EQ(x.flags & AT_APO, y.flags & AT_APO);
    EXPECT_EQ(str(x.text), str(y.text));
    EXPECT_EQ(x.mapNum, y.mapNum);
    // Coordinates are printed with four decimals, so rounding alone can move a value by 0.00005.
    EXPECT_NEAR(x.x, y.x, 1e-4);
    EXPECT_NEAR(x.y, y.y, 1e-4);
    EXPECT_NEAR(x.z, y.z, 1e-4);
  }
  for (int i = 0; i < a->nBonds(); ++i) {
    const S_BO &x = a->bond(i), &y = b->bond(i);
    SCOPED_TRACE("bond " + std::to_string(i + 1));
    EXPECT_EQ(x.atomA, y.atomA);
    EXPECT_EQ(x.atomB, y.atomB);
    EXPECT_EQ(x.type, y.type);
    EXPECT_EQ(x.stereo, y.stereo);
    EXPECT_EQ(x.topology, y.topology);
  }
  EXPECT_EQ(a->dim(), b->dim());
  EXPECT_EQ(a->flags & CH_CHIRAL, b->flags & CH_CHIRAL);
}

TEST_F(MolWriter, InstalledSdRecordsReadBackUnchanged) {
  struct File {
    const char* path;
    const char* package;
  };
  const File files[] = {
      {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data"},
      {"/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf", "rdkit-data"},
      {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", "rdkit-data"},
      {"/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf", "rdkit-data"},
      {"/usr/share/pymol/test/dat/ligs3d.sdf", "pymol-data"},
      {"/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol", "rdkit-data"},
  };
  for (const File& f : files) {
    // A missing data file fails the test instead of skipping it, and the message names the package
    // to install.
    ASSERT_EQ(access(f.path, R_OK), 0) << f.path << " is missing: install " << f.package;
    KivIn in(f.path, 0, false);
    GVector<Chemical> read;
    ASSERT_TRUE(Chemical::readSDF(in, read, nullptr, nullptr)) << f.path;
    ASSERT_GT(read.size(), 0);
    for (int r = 0; r < read.size(); ++r) {
      SCOPED_TRACE(std::string(f.path) + " record " + std::to_string(r + 1));
      Chemical c = read[r];
      GVector<S_CHEM_PROP> items = c->props;
      // Each record is written with and without the lowest flag bit, and both texts must read back
      // to the same fields.
      for (unsigned flags : {6u, 7u}) {
        KivString text = chemAsString(c.data(), flags, &items);
        Chemical back = readBack(text);
        ASSERT_FALSE(back.isNull());
        expectSameRecord(c, back);
        // An empty name is written as the formula.
        EXPECT_EQ(str(c->name.isEmpty() ? c->formula(false, false) : c->name), str(back->name));
        ASSERT_EQ(items.size(), back->props.size());
        for (int k = 0; k < items.size(); ++k) {
          EXPECT_EQ(str(items[k].first), str(back->props[k].first));
          EXPECT_EQ(str(items[k].second.toString()), str(back->props[k].second.toString()));
          // Equal text is not enough: the number 42 and the string "42" print alike, so the type
          // is compared too.
          EXPECT_EQ(items[k].second.type(), back->props[k].second.type());
        }
      }
    }
    if (std::string(f.path).find("scaffold") != std::string::npos) {
      std::vector<std::string> block = properties(chemAsString(read[0].data(), 6, nullptr));
      // This is the line of the first RGroupLine case, here produced from a real file with its
      // trailing blank.
      EXPECT_NE(std::find(block.begin(), block.end(), "M  RGP  3  13   1  14  10  15   3 "),
                block.end());
    }
  }
}

TEST_F(MolWriter, OwnLinesListsSitesAndRGroupsReadBack) {
  Chemical c = chemFrom({EL_C, EL_N, EL_O, EL_C, 121, 152}, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1},
                                                             {3, 4, 1}, {0, 5, BT_DISTANCE}});
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).x = float(i) * 1.5f;
  c->setDim(2, false);
  c->atom(0).text = "alpha beta";
  c->atom(0).mapNum = 3;
  c->atom(0).common.subst = 2;
  c->atom(1).flags |= AT_APO;
  c->atom(1).common.charge = -24;
  c->atom(2).massDiff = 2;
  c->atom(3).flags |= 1u << AT_RADICAL_SHIFT;
  c->atom(5).partialCharge = 0.5f;
  c->atom(5).tolerance = 125;
  c->bond(4).dist[0] = 3;
  c->bond(4).dist[1] = 5;
  c->bond(0).stereo = BS_WEDGE;
  S_ALS l;
  l.atom = 4;
  l.count = 2;
  l.items[0].element = EL_C;
  l.items[1].element = EL_N;
  c->addALS(l);
  // The list entry names atom 4, which is index 3 here; the flag on the atom and the entry added
  // above have to refer to the same atom.
  c->atom(3).flags |= AT_IS_LIST;
  c->atom(3).common.element = 0;  // a list atom has no element of its own
  S_TEXT_ENTRY label, site;
  label.x = 1;
  label.y = 2;
  label.text = "label";
  site.x = 3;
  site.y = 4;
  site.text = "_SITE_;;A\"B";
  // The writer puts labels before sites, so adding the label first keeps the order equal to the
  // one read back, on which the indexes 0 and 1 below depend.
  c->addText(label);
  c->addText(site);
  Chemical member = chemFrom({EL_O}, {});
  GVector<Chemical> members, none;
  members.append(member);
  members.append(member);
  c->rgroups.append(members);
  // An empty group must come back as an empty group, so that the numbers of the groups are kept.
  c->rgroups.append(none);

  Chemical back = readBack(chemAsString(c.data(), 6, nullptr));
  ASSERT_FALSE(back.isNull());
  expectSameRecord(c, back);
  // From here on come the fields that expectSameRecord does not look at. Pointers and counts are
  // checked with ASSERT before they are followed or indexed.
  EXPECT_FLOAT_EQ(0.5f, back->atom(5).partialCharge);
  EXPECT_EQ(125, back->atom(5).tolerance);
  EXPECT_EQ(3, back->bond(4).dist[0]);
  EXPECT_EQ(5, back->bond(4).dist[1]);
  ASSERT_NE(nullptr, back->atomLists);
  ASSERT_EQ(1, back->atomLists->count);
  const S_ALS& list = (*back->atomLists)[0];
  EXPECT_EQ(4, list.atom);
  EXPECT_EQ(1, list.listKind);
  ASSERT_EQ(2, list.count);
  EXPECT_EQ(EL_N, list.items[1].element);
  ASSERT_NE(nullptr, back->texts);
  ASSERT_EQ(2, back->texts->count);
  EXPECT_EQ("label", str((*back->texts)[0].text));
  EXPECT_FLOAT_EQ(2.f, (*back->texts)[0].y);
  EXPECT_EQ("_SITE_;;A\"B", str((*back->texts)[1].text));
  EXPECT_FLOAT_EQ(3.f, (*back->texts)[1].x);
  ASSERT_EQ(2, back->rgroups.size());
  EXPECT_EQ(2, back->rgroups[0].size());
  EXPECT_EQ(0, back->rgroups[1].size());
  EXPECT_EQ(EL_O, back->rgroups[0][1]->atom(0).element());
}

}  // namespace molwriter_test

namespace molwriter_test {

// A query atom that the atom line cannot express goes out as its SMARTS on
// an "M  ZLS" line; the reader sets the atom's query from it, so the atom
// gives the same SMARTS after the round trip and its neighbours keep
// theirs.
TEST_F(MolWriter, QueryAtomsReadBackWithTheirSmarts) {
  // The conditions cover hydrogen count, degree and ring membership. The last case has a second
  // query atom at the far end, which checks that two queries in one record do not mix.
  struct Case {
    const char* smarts;  // the query, its first atom the one looked at
    const char* zls;     // the atom's property line
  } cases[] = {
      {"[N;H]CC", "M  ZLS   1 [N;H]"},
      {"[O;D2]CC", "M  ZLS   1 [O;D2]"},
      {"[N;H2]CC", "M  ZLS   1 [N;H2]"},
      {"[C;R]CC", "M  ZLS   1 [C;R]"},
      {"[O;D2]CC[N;H]", "M  ZLS   1 [O;D2]"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.smarts);
    Chemical q;
    ASSERT_TRUE(q.fromSmarts(KivString(t.smarts), nullptr, 0));
    std::vector<KivString> before;
    for (int i = 0; i < q->nAtoms(); ++i) before.push_back(q->at_sm(i, 0, nullptr));
    // The first eleven characters are "M  ZLS", the atom number in four columns and a blank. The
    // rest must equal the atom's SMARTS before writing, which ties the table to the model.
    ASSERT_EQ(std::string(t.zls).substr(11), str(before[0]));
    KivString text = chemAsString(q.data(), 6, nullptr);
    std::vector<std::string> block = properties(text);
    // The line is searched for, not compared with the whole block, because other property lines
    // such as SUB can stand beside it.
    EXPECT_NE(std::find(block.begin(), block.end(), t.zls), block.end()) << str(text);
    Chemical back = readBack(text);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(q->nAtoms(), back->nAtoms());
    for (int i = 0; i < q->nAtoms(); ++i)
      EXPECT_EQ(str(before[size_t(i)]), str(back->at_sm(i, 0, nullptr))) << "atom " << i + 1;
  }
}

}  // namespace molwriter_test
