// Tests of reactions: reaction SMILES read and written, RXN text written
// with a pinned clock and read back (counts deciding the sides, header
// words, several records), the reaction packet and its bounds, reactions
// through the variant binary form, the drawing with its arrow and the
// split of a sketch, the duplicate R-group check and the two R-group
// helpers of reaction application.
#include "chem/model/reaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "base/io/ubinstream.h"
#include "base/values/kivarray.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/molwriter.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/chem/model/pinnedwriter.h"

namespace reaction_test {

std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_NE(c.data(), nullptr) << text;
  return c;
}

Reaction reaction(const char* text) {
  Reaction r;
  KivString err;
  EXPECT_TRUE(r.fromSmiles(KivString(text), &err, false)) << text << ": " << str(err);
  return r;
}

std::vector<int> atomCounts(const GVector<Chemical>& list) {
  std::vector<int> out;
  for (int i = 0; i < list.size(); ++i) out.push_back(list[i].data() ? list[i]->nAtoms() : -1);
  return out;
}

class ReactionText : public PinnedWriterTest {};

// ---- reaction SMILES ----

TEST(ReactionSmiles, ThreePartsExactly) {
  const char* format = "Illegal reaction smiles format. Valid formats: A>B>C or A>>B";
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> reactants, products;
    const char* message;  // null: not checked
  } cases[] = {
      {"CC>>CO", true, {2}, {2}, nullptr},
      {"CC.O>[Na+]>CCO", true, {2, 1}, {3}, nullptr},  // agents dropped
      {"CC>CO", false, {}, {}, format},
      {"CC>>CO>O", false, {}, {}, format},
      {"CCO", false, {}, {}, format},
      // The first bad piece ends the read; the pieces before it stay.
      {"CC.C1CC>>CO", false, {2}, {}, nullptr},
      {"CC>>CO.C1CC", false, {2}, {2}, nullptr},
      {">>CO", true, {0}, {2}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reaction r;
    r.reactants.append(smiles("N"));  // emptied first
    KivString err;
    EXPECT_EQ(r.fromSmiles(KivString(c.text), &err, false), c.ok);
    EXPECT_EQ(atomCounts(r.reactants), c.reactants);
    EXPECT_EQ(atomCounts(r.products), c.products);
    if (c.message) {
      EXPECT_EQ(str(err), c.message);
    }
    if (!c.ok) {
      EXPECT_FALSE(err.isEmpty());
    }
  }
  Reaction r;
  EXPECT_FALSE(r.fromSmiles(KivString("C>C"), nullptr, false));  // no message target
}

TEST(ReactionSmiles, TwoDimensionalRequest) {
  Reaction r;
  ASSERT_TRUE(r.fromSmiles(KivString("CCO>>CC=O"), nullptr, true));
  ASSERT_EQ(r.products.size(), 1);
  EXPECT_EQ(r.reactants[0]->dim(), 2);
  EXPECT_EQ(r.products[0]->dim(), 2);
}

TEST(ReactionSmiles, Written) {
  Reaction none;
  EXPECT_EQ(str(none.smiles(0)), ">>");
  Reaction oneProduct;
  oneProduct.products.append(smiles("OCC"));
  EXPECT_EQ(str(oneProduct.smiles(0)), ">>" + str(smiles("OCC")->smiles(0, -1)));
  Reaction withNull = reaction("CC.O>>CO");
  withNull.products.append(Chemical());
  Reaction back;
  ASSERT_TRUE(back.fromSmiles(withNull.smiles(0), nullptr, false)) << str(withNull.smiles(0));
  EXPECT_EQ(str(withNull.smiles(0)), "CC.O>>CO.");
  // Written and read again, every component keeps its text.
  Reaction r = reaction("OC(=O)c1ccccc1.OCC>>CCOC(=O)c1ccccc1.O");
  KivString text = r.smiles(0);
  Reaction again;
  ASSERT_TRUE(again.fromSmiles(text, nullptr, false)) << str(text);
  EXPECT_EQ(str(again.smiles(0)), str(text));
  EXPECT_EQ(atomCounts(again.reactants), (std::vector<int>{9, 3}));
  EXPECT_EQ(atomCounts(again.products), (std::vector<int>{11, 1}));
}

// ---- RXN text ----

TEST_F(ReactionText, WrittenHeaderAndBlocks) {
  Reaction r = reaction("CC.O>>CCO");
  KivString text = r.asString();
  GVector<KivString> lines = text.split('\n');
  ASSERT_GT(lines.size(), 6);
  EXPECT_EQ(str(lines[0]), "$RXN");
  EXPECT_EQ(str(lines[1]), "");
  EXPECT_EQ(str(lines[2]), "  ORVANTA 0305071409");
  EXPECT_EQ(str(lines[3]), "");
  EXPECT_EQ(str(lines[4]), "  2  1");
  EXPECT_EQ(str(lines[5]), "$MOL");
  KivString expected("$RXN\n\n  ORVANTA 0305071409\n\n  2  1\n");
  for (const Chemical& c : {r.reactants[0], r.reactants[1], r.products[0]})
    expected += KivString("$MOL\n") + chemAsString(c.data(), MOL_HEADER | MOL_PARITIES, nullptr);
  EXPECT_EQ(str(text), str(expected));
  EXPECT_EQ(text.countSubstr(4, "$MOL"), 3);

  ChemicalData::newline = "\r\n";
  KivString crlf = r.asString();
  EXPECT_TRUE(crlf.startsWith("$RXN\r\n\r\n  ORVANTA 0305071409\r\n\r\n  2  1\r\n$MOL\r\n"));
  EXPECT_EQ(crlf.countSubstr(1, "\n"), crlf.countSubstr(2, "\r\n"));
}

TEST_F(ReactionText, ReadBackUnchanged) {
  Reaction r = reaction("OC(=O)c1ccccc1.OCC>>CCOC(=O)c1ccccc1.O");
  Reaction back;
  back.products.append(smiles("N"));  // emptied first
  ASSERT_TRUE(back.fromRXN(r.asString()));
  ASSERT_EQ(atomCounts(back.reactants), atomCounts(r.reactants));
  ASSERT_EQ(atomCounts(back.products), atomCounts(r.products));
  EXPECT_EQ(str(back.smiles(0)), str(r.smiles(0)));
  // Written coordinates make 2D chemicals.
  EXPECT_EQ(back.reactants[0]->dim(), r.reactants[0]->dim());
  EXPECT_EQ(str(back.asString()), str(r.asString()));
}

// An RXN text of the counts line and the given Molfile blocks.
KivString rxnText(const char* counts, const std::vector<const char*>& molecules) {
  KivString text("$RXN\n\n  ORVANTA 0305071409\n\n");
  text += counts;
  text += "\n";
  for (const char* m : molecules) {
    text += "$MOL\n";
    text += chemAsString(smiles(m).data(), MOL_HEADER, nullptr);
  }
  return text;
}

TEST_F(ReactionText, CountsDecideTheSides) {
  struct Case {
    const char* counts;
    std::vector<const char*> molecules;
    bool ok;
    std::vector<int> reactants, products;
  } cases[] = {
      {"  2  1", {"CC", "O", "CCO"}, true, {2, 1}, {3}},
      {"  1  0", {"CCCC"}, true, {4}, {}},
      {"  1  2", {"CC", "C", "O"}, true, {2}, {1, 1}},
      {"  1  1  1", {"CC", "CCC"}, true, {2}, {3}},  // an agent count is not read
      {"  2  2", {"CC", "O", "CCO"}, true, {2, 1}, {3}},  // fewer than announced
      {"  0  0", {}, true, {}, {}},
      {"  1", {"CC"}, true, {2}, {}},  // products absent: 0
      {"  1  1", {"CC", "CCC", "O"}, false, {2}, {}},  // one "$MOL" too many
      {"  0  0", {"CC"}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts + std::to_string(c.molecules.size()));
    Reaction r;
    EXPECT_EQ(r.fromRXN(rxnText(c.counts, c.molecules)), c.ok);
    EXPECT_EQ(atomCounts(r.reactants), c.reactants);
    EXPECT_EQ(atomCounts(r.products), c.products);
  }
}

TEST_F(ReactionText, HeaderWords) {
  KivString mol = chemAsString(smiles("CC").data(), MOL_HEADER, nullptr);
  struct Case {
    std::string text;
    bool ok;
    int reactants;
  } cases[] = {
      {"$rxn\n\n\n\n  1  0\n$mol\n" + str(mol), true, 1},
      {"$RXN  name\n\n\n\n  1  0\n$MOL \n" + str(mol), true, 1},
      {"$RXN\r\n\r\n\r\n\r\n  1  0\r\n$MOL\r\n" + str(mol), true, 1},
      // "$RXNx" is no header: nothing is read, and a "$MOL" without a
      // header is an error.
      {"$RXNx\n\n\n\n  1  0\n", true, 0},
      {"$RXNx\n\n\n\n  1  0\n$MOL\n" + str(mol), false, 0},
      {"", true, 0},
      // A second "$RXN" inside a header.
      {"$RXN\n\n$RXN\n\n  1  0\n", false, 0},
      // "$MOL" while the header is read.
      {"$RXN\n\n$MOL\n", false, 0},
      // "$MOLFILE" is no "$MOL" line: a line of the molecule.
      {"$RXN\n\n\n\n  1  0\n$MOL\n" + str(mol) + "$MOLFILE\n", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    Reaction r;
    EXPECT_EQ(r.fromRXN(KivString(c.text.data(), int(c.text.size()))), c.ok);
    EXPECT_EQ(r.reactants.size(), c.reactants);
    if (c.ok && c.reactants) {
      EXPECT_EQ(r.reactants[0]->nAtoms(), 2);
    }
  }
}

TEST_F(ReactionText, MultipleRecords) {
  KivString two = rxnText("  1  1", {"CC", "CCC"}) + rxnText("  2  0", {"O", "N"});
  StringKivIn in(two);
  GVector<Reaction> out;
  ASSERT_TRUE(Reaction::fromMultipleRXN(in, out));
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(atomCounts(out[0].reactants), (std::vector<int>{2}));
  EXPECT_EQ(atomCounts(out[0].products), (std::vector<int>{3}));
  EXPECT_EQ(atomCounts(out[1].reactants), (std::vector<int>{1, 1}));
  EXPECT_TRUE(out[1].products.isEmpty());

  // The single-reaction reader stops at the second "$RXN".
  Reaction first;
  ASSERT_TRUE(first.fromRXN(two));
  EXPECT_EQ(str(first.smiles(0)), str(out[0].smiles(0)));

  // An empty reaction between two others.
  KivString three = rxnText("  1  0", {"CC"}) + rxnText("  0  0", {}) + rxnText("  0  1", {"O"});
  StringKivIn in3(three);
  GVector<Reaction> out3;
  ASSERT_TRUE(Reaction::fromMultipleRXN(in3, out3));
  ASSERT_EQ(out3.size(), 3);
  EXPECT_EQ(out3[1].reactants.size() + out3[1].products.size(), 0);
  EXPECT_EQ(atomCounts(out3[2].products), (std::vector<int>{1}));

  // "$RXN" before all announced molecules: the reactions before it stay.
  KivString cut = rxnText("  1  0", {"CC"}) + rxnText("  2  1", {"O"}) + rxnText("  1  0", {"N"});
  StringKivIn bad(cut);
  GVector<Reaction> partial;
  EXPECT_FALSE(Reaction::fromMultipleRXN(bad, partial));
  EXPECT_EQ(partial.size(), 1);

  StringKivIn none(KivString("CC\n"));
  GVector<Reaction> nothing;
  EXPECT_FALSE(Reaction::fromMultipleRXN(none, nothing));
  EXPECT_TRUE(nothing.isEmpty());
}

TEST_F(ReactionText, ShortAndWrongLinesStayInTheirLines) {
  // Counts announcing more than the text holds size nothing; a molecule
  // cut off in its atom block is built from the lines that arrived.
  KivString big("$RXN\n\n\n\n999999999  1\n$MOL\n\n\n\n 50 49  0  0  0  0  0  0  0  0999 V2000\n");
  big += "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  Reaction r;
  EXPECT_TRUE(r.fromRXN(big));
  ASSERT_EQ(r.reactants.size(), 1);
  EXPECT_EQ(r.reactants[0]->nAtoms(), 1);
  // A molecule shorter than the one before it keeps nothing of it.
  KivString two = rxnText("  2  0", {"CCCCCC", "CC"});
  Reaction s;
  ASSERT_TRUE(s.fromRXN(two));
  EXPECT_EQ(atomCounts(s.reactants), (std::vector<int>{6, 2}));
  EXPECT_EQ(s.reactants[1]->nBonds(), 1);
}

// ---- the reaction packet ----

TEST(ReactionPacket, EmptyReactionIsNineBytes) {
  Reaction r;
  KivString p = r.asBinString(false);
  ASSERT_EQ(p.length(), 9);
  EXPECT_EQ(str(p), std::string("\x07\0\0\0\0\0\0\0\0", 9));
  Reaction back;
  EXPECT_EQ(back.from_bin_packet(p.data(), p.length()), 9);
  EXPECT_EQ(back.from_bin_packet(p.data(), -1), 9);
  EXPECT_TRUE(back.reactants.isEmpty());
  EXPECT_TRUE(back.products.isEmpty());
}

TEST(ReactionPacket, RoundTripAppendsToTheLists) {
  Reaction r = reaction("C[C@H](N)C(=O)O.CO>>C[C@H](N)C(=O)OC.O");
  KivString p = r.asBinString(false);
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[5], 2);
  KivString expected = p.mid(0, 9);
  for (const Chemical& c : {r.reactants[0], r.reactants[1], r.products[0], r.products[1]})
    expected += c.asBinString(false);
  EXPECT_EQ(str(p), str(expected));

  Reaction back;
  back.reactants.append(smiles("N"));  // kept: the lists are appended to
  EXPECT_EQ(back.from_bin_packet(p.data(), p.length()), p.length());
  ASSERT_EQ(atomCounts(back.reactants), (std::vector<int>{1, 6, 2}));
  back.reactants.remove(0);
  EXPECT_EQ(str(back.smiles(0)), str(r.smiles(0)));
  // Followed by other bytes, only the packet is used.
  KivString longer = p + "trailing";
  Reaction tail;
  EXPECT_EQ(tail.from_bin_packet(longer.data(), longer.length()), p.length());
  EXPECT_EQ(tail.from_bin_packet(longer.data(), -1), p.length());
}

TEST(ReactionPacket, BoundedByTheBytesGiven) {
  Reaction r = reaction("CCO.O>>CC=O");
  KivString p = r.asBinString(false);
  // Read from a buffer of exactly the bytes given: a cut before the last
  // chemical is refused; inside it the chemical packet may end where an
  // optional section would start, but never uses more than it was given.
  int lastStart = p.length() - r.products[0].asBinString(false).length();
  for (int n = 0; n < p.length(); ++n) {
    std::vector<char> bytes(p.data(), p.data() + n);
    Reaction back;
    int used = back.from_bin_packet(n ? bytes.data() : nullptr, n);
    if (n <= lastStart) {
      EXPECT_EQ(used, 0) << n;
    } else {
      EXPECT_LE(used, n);
    }
  }
  struct Case {
    int reactants, products;
    int used;
  } cases[] = {
      {-1, -5, 9},         // negative counts: no chemicals
      {4, 0, 0},           // more announced than present
      {0x7fffffff, 0, 0},  // nothing sized by the count
  };
  for (const Case& c : cases) {
    std::string head("\x07", 1);
    for (int v : {c.reactants, c.products})
      for (int k = 0; k < 4; ++k) head += char((unsigned(v) >> (8 * k)) & 255);
    head += std::string(p.data() + 9, p.length() - 9);
    Reaction back;
    EXPECT_EQ(back.from_bin_packet(head.data(), int(head.size())), c.used) << c.reactants;
  }
  Reaction none;
  EXPECT_EQ(none.from_bin_packet(nullptr, 9), 0);
  EXPECT_EQ(none.from_bin_packet(p.data(), -2), 0);
}

TEST(ReactionPacket, VariantBinaryForm) {
  Reaction r = reaction("CC(=O)O.OCC>>CC(=O)OCC.O");
  KivVariant v(r);
  OBinStream out;
  ASSERT_TRUE(writeBinary(&out, v));
  KivVariant extra(KivString("next"));
  ASSERT_TRUE(writeBinary(&out, extra));
  IBinStream in(out);
  KivVariant back, after;
  ASSERT_TRUE(readBinary(&in, back));
  ASSERT_EQ(back.type(), KV_Reaction);
  ASSERT_NE(back.reactionPtr(), nullptr);
  EXPECT_EQ(str(back.reactionPtr()->smiles(0)), str(r.smiles(0)));
  // The next value starts right after the packet.
  ASSERT_TRUE(readBinary(&in, after));
  EXPECT_EQ(str(after.toString()), "next");
}

// A reaction with a component the packet cannot hold has no packet: its
// variant's binary form fails instead of writing nothing.
TEST(ReactionPacket, VariantOfAnUnpackableReactionFails) {
  Reaction r = reaction("CC>>CO");
  Chemical big(new ChemicalData);
  for (int i = 0; i < 32768; ++i) big->addAtom(S_KIV_AT());
  r.products.append(big);
  EXPECT_TRUE(r.asBinString(false).isNull());
  OBinStream out;
  EXPECT_FALSE(writeBinary(&out, KivVariant(r)));
}

// ---- drawing and splitting ----

int arrowCount(const Chemical& c) {
  int n = 0;
  for (int i = 0; c->texts && i < c->texts->count; ++i)
    if ((*c->texts)[i].text == "_ARROW_") ++n;
  return n;
}

TEST(ReactionSketch, DrawnLeftToRightAndSplitBack) {
  Reaction r = reaction("CCO.N>>CC=O.O");
  Chemical sketch = r.toChemical(1.4);
  ASSERT_NE(sketch.data(), nullptr);
  EXPECT_EQ(sketch->nAtoms(), 8);
  ASSERT_EQ(arrowCount(sketch), 1);
  EXPECT_EQ(sketch->dim(), 2);
  float arrowX = (*sketch->texts)[0].x;
  // Reactant atoms left of the arrow, product atoms right of it.
  for (int i = 0; i < sketch->nAtoms(); ++i) EXPECT_EQ(sketch->atom(i).x < arrowX, i < 4) << i;
  Reaction split;
  KivString err;
  ASSERT_TRUE(split.fromChemical(sketch, &err)) << str(err);
  EXPECT_EQ(str(split.smiles(0)), str(r.smiles(0)));
  EXPECT_EQ(atomCounts(split.reactants), (std::vector<int>{3, 1}));
  EXPECT_EQ(atomCounts(split.products), (std::vector<int>{3, 1}));
}

TEST(ReactionSketch, NoReactantAtomsNoArrow) {
  Reaction r;
  r.products.append(smiles("CC"));
  r.reactants.append(Chemical());
  Chemical sketch = r.toChemical(2.0);
  ASSERT_NE(sketch.data(), nullptr);
  EXPECT_EQ(arrowCount(sketch), 0);
  sketch->calcBoundaries(false);
  double m = sketch->bondLength(false) / 3;
  EXPECT_NEAR(sketch->minX - m, 2.0, 1e-4);
  EXPECT_NEAR((sketch->minY - m + sketch->maxY + m) / 2, 0.0, 1e-4);
  EXPECT_EQ(Reaction().toChemical(1.4).data(), nullptr);
}

TEST(ReactionSketch, JoinKeepsTheListAndPlacesPieces) {
  GVector<Chemical> list;
  list.append(smiles("CCCC"));
  list.append(Chemical());
  list.append(smiles("O"));
  float x0 = list[0]->atom(0).x;
  Chemical target;
  Chemical::concat(target, list, 1.4);
  ASSERT_NE(target.data(), nullptr);
  EXPECT_EQ(target->nAtoms(), 5);
  EXPECT_EQ(list[0]->atom(0).x, x0);
  EXPECT_GT(target->atom(4).x, target->atom(3).x);
  // Spacing 0 merges where they stand.
  Chemical same;
  GVector<Chemical> placed;
  Chemical a = smiles("CC");
  a->atom(0).x = 5;
  a->atom(1).x = 6;
  a->setDim(2, false);
  placed.append(a);
  Chemical::concat(same, placed, 0);
  EXPECT_EQ(same->atom(0).x, 5);
  EXPECT_EQ(same->atom(1).x, 6);
}

// A sketch of the given fragments with texts at the given x positions.
Chemical sketchWith(const char* text, const std::vector<std::pair<const char*, float>>& texts) {
  Chemical c = smiles(text);
  c->convertTo2D(false, false);
  for (const auto& t : texts) {
    S_TEXT_ENTRY e;
    e.text = t.first;
    e.x = t.second;
    c->addText(e);
  }
  return c;
}

TEST(ReactionSketch, SplitFailuresAndTheArrowUsed) {
  struct Case {
    Chemical sketch;
    bool ok;
    const char* message;
  } cases[] = {
      {Chemical(), false, ""},
      {smiles("CC.O"), false, ""},  // no texts
      {sketchWith("CC.O", {{"_PLUS_", 0}}), false,
       "Can not find '_ARROW_' text tag to convert molecule to the reaction\n"},
      {sketchWith("CCO", {{"_ARROW_", 0}}), false,
       "At least two separated fragments are required to convert molecule to reaction A+B->C\n"},
  };
  for (const Case& c : cases) {
    Reaction r;
    KivString err("");
    EXPECT_EQ(r.fromChemical(c.sketch, &err), c.ok);
    EXPECT_EQ(str(err), c.message);
    EXPECT_TRUE(r.reactants.isEmpty() && r.products.isEmpty());
  }

  // Three pieces at known places: the last arrow splits them; a piece
  // centred exactly under it is a product.
  Chemical left = smiles("C"), middle = smiles("N"), right = smiles("O");
  left->atom(0).x = -5;
  right->atom(0).x = 5;
  for (const Chemical& c : {left, middle, right}) c->setDim(2, false);
  GVector<Chemical> list;
  list.append(right);
  list.append(middle);
  list.append(left);
  Chemical sketch;
  Chemical::concat(sketch, list, 0);
  for (float x : {10.f, 0.f}) {
    S_TEXT_ENTRY e;
    e.text = "_ARROW_";
    e.x = x;
    sketch->addText(e);
  }
  Reaction r;
  ASSERT_TRUE(r.fromChemical(sketch, nullptr));
  ASSERT_EQ(r.reactants.size(), 1);
  EXPECT_EQ(r.reactants[0]->atom(0).element(), EL_C);
  ASSERT_EQ(r.products.size(), 2);  // sorted left to right
  EXPECT_EQ(r.products[0]->atom(0).element(), EL_N);
  EXPECT_EQ(r.products[1]->atom(0).element(), EL_O);
}

// ---- R groups ----

// A chain of the given elements (R labels by code), single bonds.
Chemical chain(const std::vector<int>& elements) {
  std::vector<std::array<int, 3>> bonds;
  for (size_t i = 1; i < elements.size(); ++i) bonds.push_back({int(i - 1), int(i), BT_SINGLE});
  return chemFrom(elements, bonds);
}

TEST(ReactionRGroups, DuplicatesPerSide) {
  Chemical queryR2 = chain({EL_C, EL_C});
  queryR2->atom(1).common.rgroupNum = 2;
  struct Case {
    std::vector<Chemical> reactants, products;
    bool ok;
    const char* message;
  } cases[] = {
      {{chain({EL_R1, EL_C})}, {chain({EL_R1, EL_O})}, true, ""},
      {{chain({EL_R1, EL_C}), chain({EL_R1 + 1, EL_C})}, {}, true, ""},
      {{chain({EL_R1, EL_C}), chain({EL_C, EL_R1})}, {}, false,
       "two or more R-groups in reactant have the same number 1"},
      {{chain({EL_R1, EL_C, EL_R1})}, {}, false,
       "two or more R-groups in reactant have the same number 1"},
      {{chain({EL_C})}, {chain({EL_R1 + 1, EL_C}), queryR2}, false,
       "two or more R-groups in product have the same number 2"},
      {{chain({EL_C, EL_O}), Chemical()}, {chain({EL_N})}, true, ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    Reaction r;
    for (const Chemical& x : c.reactants) r.reactants.append(x);
    for (const Chemical& x : c.products) r.products.append(x);
    KivString err("");
    EXPECT_EQ(r.checkReaction(&err), c.ok);
    EXPECT_EQ(str(err), c.message);
    EXPECT_EQ(r.checkReaction(nullptr), c.ok);
  }
}

TEST(ReactionRGroups, RenumberingUndone) {
  Reaction r;
  r.reactants.append(chain({EL_R1, EL_C, EL_R1 + 1}));
  r.products.append(chain({EL_R1 + 1, EL_O, EL_R1, EL_R1 + 4}));
  GVector<KivPair<int, int>> pairs;
  r.restoreRgroupMap(pairs);  // nothing to undo
  EXPECT_EQ(r.reactants[0]->atom(0).element(), EL_R1);
  pairs.append(KivPair<int, int>(2, 1));
  pairs.append(KivPair<int, int>(3, 2));
  r.restoreRgroupMap(pairs);
  // Each atom once: R1 -> R2 is not carried on to R3.
  EXPECT_EQ(r.reactants[0]->atom(0).element(), EL_R1 + 1);
  EXPECT_EQ(r.reactants[0]->atom(1).element(), EL_C);
  EXPECT_EQ(r.reactants[0]->atom(2).element(), EL_R1 + 2);
  EXPECT_EQ(r.products[0]->atom(0).element(), EL_R1 + 2);
  EXPECT_EQ(r.products[0]->atom(2).element(), EL_R1 + 1);
  EXPECT_EQ(r.products[0]->atom(3).element(), EL_R1 + 4);
  // A number without an R label of its own leaves the atom as it is.
  GVector<KivPair<int, int>> beyond;
  beyond.append(KivPair<int, int>(40, 5));
  beyond.append(KivPair<int, int>(1, 5));
  r.restoreRgroupMap(beyond);
  EXPECT_EQ(r.products[0]->atom(3).element(), EL_R1 + 4);
}

TEST(ReactionRGroups, SubstitutionAsDrawn) {
  // R1-C1-C2(-C3)-C4-C5(-*) plus a branch C6 on C4 that already has a count.
  std::vector<int> elements = {EL_R1, EL_C, EL_C, EL_C, EL_C, EL_C, EL_ANY, EL_C};
  Chemical c = chemFrom(elements, {{0, 1, BT_SINGLE},
                                   {1, 2, BT_SINGLE},
                                   {2, 3, BT_SINGLE},
                                   {2, 4, BT_SINGLE},
                                   {4, 5, BT_SINGLE},
                                   {5, 6, BT_SINGLE},
                                   {4, 7, BT_SINGLE}});
  c->atom(7).common.subst = 2;  // terminal, but counted already
  c->atom(4).common.subst = 4;
  c->termAsDrawnForReaction();
  std::vector<int> expected = {0, 0, 3, 0, 4, 0, 0, 2};
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(c->atom(i).common.subst, expected[i]) << i;

  Chemical plain = chain({EL_C, EL_C, EL_C});
  plain->termAsDrawnForReaction();
  EXPECT_EQ(plain->atom(1).common.subst, 0);
  Chemical listAtom = chain({EL_R1, EL_C, EL_C, EL_C, EL_C});
  listAtom->atom(2).flags |= AT_IS_LIST;
  listAtom->termAsDrawnForReaction();
  EXPECT_EQ(listAtom->atom(2).common.subst, 0);
  EXPECT_EQ(listAtom->atom(3).common.subst, 2);
}

}  // namespace reaction_test
