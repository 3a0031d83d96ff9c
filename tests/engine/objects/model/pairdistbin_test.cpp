// Tests of the binary form of pair-distance sets: the bytes of both layouts
// spelled out field by field, what reading keeps, drops and defaults, the
// damaged forms refused with the set left as it was, and a set that goes
// through a project file and comes back with its pairs, slots, bits and
// labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/tripfixture.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace pairdistbin_test {

// ---- the bytes of the form, built field by field

std::string le(uint64_t v, int n) {
  // The low byte comes first, so le(0x0A00, 2) gives 00 0A. n may be at most 8, as a larger one
  // would shift v by its full width or more.
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string u2(unsigned v) { return le(v, 2); }
// The cast to 32 bits lets a negative slot through as its two's complement: u4(-1) is FF FF FF FF.
// The wide parameter takes both signed slots and unsigned flags or masks without a narrowing.
std::string u4(int64_t v) { return le(static_cast<uint32_t>(v), 4); }
std::string f4(float v) {
  // The float's bits are copied, not its value converted, so 1.5f is 0x3FC00000 and is laid down
  // as 00 00 C0 3F.
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return le(u, 4);
}
std::string d8(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return le(u, 8);
}
// The 8-byte length counts the body alone, not itself. Chunks nest, so an inner chunk must be
// complete, length included, before it is added to an outer body.
std::string chunk(const std::string& body) { return le(body.size(), 8) + body; }
// A small count fits one byte: 0 is 0x80 and 3 is 0x83. n must stay below 121, since 0x80 + 121 is
// 0xF9, the null mark. The largest count built here is 100.
std::string packed(int n) { return std::string(1, static_cast<char>(0x80 + n)); }
// One byte that stands for a null vector or a null name. It differs from packed(0), which is a
// vector that exists and holds nothing.
const std::string kNull = "\xF9";
// Eight zero bytes are a chunk length of 0, so a pair without a label still takes up the place of
// one.
const std::string kNoLabel = le(0, 8);

// Both numbers take 4 bytes. This is the form for a slot of 0 or more; fixed points and missing
// atoms have their own forms, spelled out in the cases below.
std::string ref(int slot, int position) { return u4(slot) + u4(position); }
std::string object(const std::string& name, int atoms, int mols) {
  // The name is stored as a count and its characters, with no closing zero. For "aa" the body is 4
  // + 1 + 2 + 4 + 4 = 15 bytes, and the chunk is 23.
  return chunk(u4(1) + packed(static_cast<int>(name.size())) + name + u4(atoms) + u4(mols));
}
std::string masks(std::vector<unsigned> words) {
  // The count precedes the words, so reading can be tried with fewer than the eight words that the
  // writer gives.
  std::string s = packed(static_cast<int>(words.size()));
  for (unsigned w : words) s += u4(w);
  return s;
}
// What the writer puts down for a pair whose mask words were never set: the count 0x88 and 32 zero
// bytes, 33 in all.
const std::string kZeroMasks = masks(std::vector<unsigned>(8, 0));
// A pair body after its version (and kind): widths, colour, flags.
std::string scalars(float width, float radius, float period, int color, unsigned flags) {
  // Five fields of 4 bytes, 20 in all. Their order matters as much as their values, since nothing
  // in the bytes names a field.
  return f4(width) + f4(radius) + f4(period) + u4(color) + u4(flags);
}

// A negative slot names no object: -1 marks a fixed point, whose place is in xyz, and -2 marks no
// atom. The position is not stored for either.
AtomDescr at(int slot, int position) {
  AtomDescr d;
  d.obIndex = slot;
  d.atomIndex = position;
  return d;
}

// A pair of the given atoms with fixed scalars: colour 5, period 1.5.
AtomPair member(std::vector<AtomDescr> atoms, unsigned flags = 0) {
  // The line width and ball radius stay as AtomPair sets them, and the expected bytes hold 1 for
  // both. The mask 0xA00 is not in those bytes: mask word 0 is written as 0, and a distance pair
  // read back with a 0 there has 0xA00 again.
  AtomPair p;
  for (const AtomDescr& d : atoms) p.atoms.append(d);
  p.color = 5;
  p.ballPeriod = 1.5f;
  p.flags = flags;
  p.gfMask = 0xA00;
  return p;
}

void addSlot(VekPairDist* s, const char* name, int atoms, int mols) {
  ZPDObjInfo o;
  // A null name has to give a null KivString, not an empty one, because a free slot is stored with
  // the null mark.
  o.name = name ? KivString(name) : KivString();
  o.nAtoms = atoms;
  o.nMols = mols;
  s->objects.append(o);
  // The name lookup is built from the slot list, so it is rebuilt after each append; the tests
  // find "bb" through it.
  s->rebuildObjHash();
}

std::string bytesOf(const VekPairDist& s, int format) {
  OBinStream os;
  // EXPECT and not ASSERT, because ASSERT leaves by a plain return and this function returns a
  // value.
  EXPECT_TRUE(s.writeBinary(&os, format));
  // The length is passed explicitly, since the form is full of zero bytes and a string made from
  // the pointer alone would end at the first one.
  return std::string(os.c_str(), static_cast<size_t>(os.length()));
}

bool readInto(VekPairDist* s, const std::string& bytes, int64_t* used = nullptr) {
  IBinStream is(bytes.data(), static_cast<int64_t>(bytes.size()));
  bool ok = s->readBinary(&is);
  // The position is handed out whether or not the read succeeded. Callers that get true compare it
  // with the size, to see that the whole form was consumed.
  if (used) *used = is.position();
  return ok;
}

class PairDistBinTest : public testscript::ScriptTest {};

// What the writer gives, byte for byte, and that it reads back to a set
// that writes the same bytes again.
TEST_F(PairDistBinTest, WrittenBytesFieldByField) {
  // The start shared by the distance cases of layout version 2: the version, then the type of the
  // whole set. Version 1 has no type here.
  const std::string v2distance = u4(2) + u4(ADIST_DISTANCE);
  struct Case {
    const char* what;
    std::function<void(VekPairDist*)> make;
    int format;
    std::string bytes;
  } cases[] = {
      {"no object and no pair vector: two packed nulls",
       [](VekPairDist* s) { s->type = ADIST_DISTANCE; }, 0, chunk(v2distance + kNull + kNull)},
      {"an empty pair vector is the count 0x80, not the null",
       [](VekPairDist* s) {
         // A vector of size 0 is not a null vector. The loop below compares isNull after reading,
         // so mixing up the two would fail there as well as in the bytes.
         s->type = ADIST_DISTANCE;
         s->pairs = GVector<AtomPair>(0);
       },
       0, chunk(v2distance + kNull + packed(0))},
      {"a distance pair: two atom records without a count",
       [](VekPairDist* s) {
         s->type = ADIST_DISTANCE;
         addSlot(s, "aa", 3, 1);
         // With exactly two atoms in a distance pair no count is needed. The pair's body is 2 + 20
         // + 16 + 33 + 8 = 79 bytes.
         s->qAddPair(member({at(0, 2), at(0, 0)}, APB_SELECTED));
       },
       0,
       chunk(v2distance + packed(1) + object("aa", 3, 1) + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1.5f, 5, APB_SELECTED) + ref(0, 2) + ref(0, 0) + kZeroMasks + kNoLabel))},
      {"a restraint: count 0x82, then the restraint values of its flag",
       [](VekPairDist* s) {
         s->type = ADIST_DRESTRAINT;
         addSlot(s, "aa", 3, 1);
         // The flag decides whether the values set below are stored. They follow the label as one
         // byte of type and three floats, 13 bytes, in the order upper bound, lower bound, weight.
         AtomPair p = member({at(0, 1), at(0, 2)}, APB_RESTRAINT);
         p.restraintType = 3;
         p.upperBound = 4.5f;
         p.lowerBound = 2.0f;
         p.weight = 10.0f;
         s->qAddPair(p);
       },
       0,
       chunk(u4(2) + u4(ADIST_DRESTRAINT) + packed(1) + object("aa", 3, 1) + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1.5f, 5, APB_RESTRAINT) + "\x82" + ref(0, 1) + ref(0, 2) + kZeroMasks +
                   kNoLabel + "\x03" + f4(4.5f) + f4(2.0f) + f4(10.0f)))},
      {"restraint values without the flag are not stored",
       [](VekPairDist* s) {
         s->type = ADIST_DRESTRAINT;
         addSlot(s, "aa", 3, 1);
         AtomPair p = member({at(0, 1), at(0, 2)});
         // The bound is set but the flag is not, so the expected body ends with the label. The two
         // atoms are still counted, since that goes by the set's kind and not by the flag.
         p.upperBound = 4.5f;
         s->qAddPair(p);
       },
       0,
       chunk(u4(2) + u4(ADIST_DRESTRAINT) + packed(1) + object("aa", 3, 1) + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1.5f, 5, 0) + "\x82" + ref(0, 1) + ref(0, 2) + kZeroMasks + kNoLabel))},
      {"a fixed point takes 4 + 24 bytes, a reference 8, no atom 4",
       [](VekPairDist* s) {
         // The type is left alone here, and the expected bytes show that a new set is a group.
         addSlot(s, "aa", 3, 1);
         // The 9 given as position must not turn up in the bytes; the three coordinates take its
         // place as doubles. The same goes for the 4 given with slot -2 below.
         AtomDescr fixed = at(-1, 9);
         fixed.xyz[0] = 1.5;
         fixed.xyz[1] = -2;
         fixed.xyz[2] = 3.25;
         s->qAddPair(member({fixed, at(0, 1), at(-2, 4)}));
       },
       0,
       chunk(u4(2) + u4(ADIST_GROUP) + packed(1) + object("aa", 3, 1) + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1.5f, 5, 0) + packed(3) + u4(-1) + d8(1.5) + d8(-2) + d8(3.25) +
                   ref(0, 1) + u4(-2) + kZeroMasks + kNoLabel))},
      {"a free slot is stored in its place with a null name",
       [](VekPairDist* s) {
         s->type = ADIST_DISTANCE;
         // Pairs refer to slots by number. Were this free slot left out, "bb" would move to slot 0
         // and the pair's references to slot 1 would point at nothing.
         addSlot(s, nullptr, 0, 0);
         addSlot(s, "bb", 2, 1);
         s->qAddPair(member({at(1, 0), at(1, 1)}));
       },
       0,
       chunk(v2distance + packed(2) + chunk(u4(1) + kNull + u4(0) + u4(0)) + object("bb", 2, 1) + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1.5f, 5, 0) + ref(1, 0) + ref(1, 1) + kZeroMasks + kNoLabel))},
      {"format 34: version 1, no type, the kind after each pair's version",
       [](VekPairDist* s) {
         // The type is still set on the set, but this layout writes it into each pair as 2 bytes,
         // so a set without pairs would carry no type at all.
         s->type = ADIST_DISTANCE;
         addSlot(s, "aa", 3, 1);
         s->qAddPair(member({at(0, 2), at(0, 0)}));
       },
       34,
       chunk(u4(1) + packed(1) + object("aa", 3, 1) + packed(1) +
             chunk(u2(1) + u2(ADIST_DISTANCE) + scalars(1, 1, 1.5f, 5, 0) + ref(0, 2) + ref(0, 0) + kZeroMasks +
                   kNoLabel))},
      {"format 34 of a torsion set keeps the counted list",
       [](VekPairDist* s) {
         s->type = ADIST_TORSION;
         addSlot(s, "aa", 4, 1);
         // Four atoms are counted as 0x84 in this layout too; the form without a count is for the
         // distance kind.
         s->qAddPair(member({at(0, 0), at(0, 1), at(0, 2), at(0, 3)}));
       },
       34,
       chunk(u4(1) + packed(1) + object("aa", 4, 1) + packed(1) +
             chunk(u2(1) + u2(ADIST_TORSION) + scalars(1, 1, 1.5f, 5, 0) + packed(4) + ref(0, 0) + ref(0, 1) +
                   ref(0, 2) + ref(0, 3) + kZeroMasks + kNoLabel))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VekPairDist set;
    c.make(&set);
    std::string bytes = bytesOf(set, c.format);
    EXPECT_EQ(bytes, c.bytes);
    VekPairDist back;
    int64_t used = 0;
    ASSERT_TRUE(readInto(&back, bytes, &used));
    // A reader that stopped early would still return true, so the position is checked against the
    // full length.
    EXPECT_EQ(used, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(back.type, set.type);
    // Null and empty vectors both have size 0, so the sizes alone could not tell them apart.
    EXPECT_EQ(back.objects.isNull(), set.objects.isNull());
    EXPECT_EQ(back.pairs.isNull(), set.pairs.isNull());
    EXPECT_FALSE(back.cacheValid);
    // The older layout drops the period, which these sets hold as 1.5.
    if (c.format == 34) {
      // ASSERT, because the next line writes to pair 0 and must not run on an empty vector.
      ASSERT_EQ(back.pairs.size(), 1);
      back.pairs.r(0).ballPeriod = 1.5f;
    }
    // Writing the set again compares every stored field at once, without a check for each one.
    EXPECT_EQ(bytesOf(back, c.format), bytes);
  }
}

// A set that holds a little of everything, for the reads below.
void fill(VekPairDist* s, int kind) {
  // The kind comes as an int so that a loop over the kinds can pass its counter.
  s->type = static_cast<AdistType>(kind);
  addSlot(s, "aa", 3, 1);
  addSlot(s, "bb", 4, 2);
  // The two atoms lie in different slots, so mixed-up slot numbers show after reading.
  AtomPair p = member({at(0, 2), at(1, 3)}, APB_SELECTED | APB_UNDISPLAYED);
  p.pairLineWidth = 2.5f;
  // Word 0 doubles as the display mask: after reading, 0x200 is expected in gfMask. Word 3 shows
  // that the later words keep their places.
  p.planeMasks.r(0) = 0x200;
  p.planeMasks.r(3) = 0x8;
  p.setLabelText(KivString("hinge"));
  s->qAddPair(p);
  // A plain pair with no label, flags or masks, so that nothing from the first pair may carry over
  // to it.
  s->qAddPair(member({at(1, 0), at(0, 1)}));
}

// Reading: what each layout keeps and what it defaults.
TEST_F(PairDistBinTest, ReadingKeepsAndDefaults) {
  // Ends after the atoms, so that each case adds its own mask words, label and whatever follows.
  const std::string pair = u2(1) + scalars(1, 1, 1.5f, 5, 0) + ref(0, 0) + ref(0, 1);
  // Ends after the object list; each case goes on with the pair count. The object has two atoms,
  // which positions 0 and 1 of the pairs use.
  const std::string head = u4(2) + u4(ADIST_DISTANCE) + packed(1) + object("aa", 2, 1);
  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(const VekPairDist&)> check;
  } cases[] = {
      {"bytes after the last known field are skipped",
       chunk(head + packed(2) + chunk(pair + masks({0}) + kNoLabel + "\xDE\xAD\xBE\xEF") +
             chunk(u2(1) + scalars(1, 1, 1.5f, 7, 0) + ref(0, 1) + ref(0, 0) + masks({0}) + kNoLabel)),
       [](const VekPairDist& s) {
         // The four extra bytes lie inside the first pair's chunk, so the second pair comes out
         // right only if the reader goes on from the chunk's end. Colour 7 and position 1 are the
         // second pair's own values.
         ASSERT_EQ(s.pairs.size(), 2);
         EXPECT_EQ(s.pairs[1].color, 7);
         EXPECT_EQ(s.pairs[1].atoms[0].atomIndex, 1);
       }},
      {"mask word 0 of 0 keeps the kind's display mask",
       chunk(head + packed(1) + chunk(pair + masks({0, 0x8}) + kNoLabel)),
       [](const VekPairDist& s) {
         EXPECT_EQ(s.pairs[0].gfMask, 0xA00u);
         ASSERT_EQ(s.pairs[0].planeMasks.size(), 8);  // padded to the plane words
         EXPECT_EQ(s.pairs[0].planeMasks[1], 0x8u);
       }},
      {"mask word 0 becomes the display mask", chunk(head + packed(1) + chunk(pair + masks({0x200}) + kNoLabel)),
       [](const VekPairDist& s) { EXPECT_EQ(s.pairs[0].gfMask, 0x200u); }},
      {"a set of version 1 takes its first pair's kind and drops the widths",
       chunk(u4(1) + packed(1) + object("aa", 2, 1) + packed(1) +
             chunk(u2(1) + u2(ADIST_HBOND) + scalars(3, 4, 9, 6, 0) + ref(0, 0) + ref(0, 1) + masks({0}) + kNoLabel)),
       [](const VekPairDist& s) {
         // The form has no type of its own; the kind stored in the pair is the only source for it.
         EXPECT_EQ(s.type, ADIST_HBOND);
         const AtomPair& p = s.pairs[0];
         // The bytes say 3, 4 and 9. The width and the radius become 1, and the period comes from
         // the setting, or 1.2 where that is not set. The colour beside them is kept.
         EXPECT_EQ(p.pairLineWidth, 1.0f);
         EXPECT_EQ(p.ballRadius, 1.0f);
         EXPECT_EQ(p.ballPeriod, static_cast<float>(settingReal("GRAPHICS.hbondBallPeriod", 1.2)));
         EXPECT_EQ(p.color, 6);
         EXPECT_EQ(p.gfMask, VekPairDist::defaultGfMask(ADIST_HBOND));
       }},
      {"a restraint of version 1 keeps its bounds",
       chunk(u4(1) + packed(1) + object("aa", 2, 1) + packed(1) +
             chunk(u2(1) + u2(ADIST_DRESTRAINT) + scalars(1, 1, 1, 6, APB_RESTRAINT) + packed(2) + ref(0, 0) +
                   ref(0, 1) + masks({0}) + kNoLabel + "\x02" + f4(5) + f4(1) + f4(3))),
       [](const VekPairDist& s) {
         EXPECT_EQ(s.type, ADIST_DRESTRAINT);
         // The flag in the scalars announces these values, and the bytes 02, 5, 1, 3 are type,
         // upper bound, lower bound and weight.
         EXPECT_EQ(s.pairs[0].restraintType, 2);
         EXPECT_EQ(s.pairs[0].upperBound, 5.0f);
         EXPECT_EQ(s.pairs[0].weight, 3.0f);
       }},
      {"a version-1 set without pairs is a distance set", chunk(u4(1) + kNull + kNull),
       [](const VekPairDist& s) {
         // With no pair to take a kind from, the reader falls back to distance.
         EXPECT_EQ(s.type, ADIST_DISTANCE);
         EXPECT_TRUE(s.pairs.isNull());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VekPairDist set;
    int64_t used = 0;
    ASSERT_TRUE(readInto(&set, c.bytes, &used));
    EXPECT_EQ(used, static_cast<int64_t>(c.bytes.size()));
    // The name lookup is not part of the stored bytes, so reading has to rebuild it from the
    // slots.
    EXPECT_TRUE(set.checkObjhashValidity());
    c.check(set);
  }
}

// Sets of every kind in both layouts come back with their slots, atoms,
// bits, masks and labels; a set read replaces what the set held.
TEST_F(PairDistBinTest, EveryKindInBothLayoutsReadsBack) {
  for (int kind = ADIST_GROUP; kind <= ADIST_DRESTRAINT; kind++) {
    for (int format : {0, 34}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " format " << format);
      VekPairDist set;
      fill(&set, kind);
      // These kinds need a fixed number of atoms: an angle of two is refused. The loop uses the
      // kind's own number as that count. Atoms are added at the end, so the checks on atoms[1]
      // below hold for these kinds too.
      if (kind == ADIST_ANGLE || kind == ADIST_TORSION)
        for (int i = 0; i < set.pairs.size(); i++)
          while (set.pairs[i].atoms.size() < kind) set.pairs.r(i).atoms.append(at(0, 0));
      VekPairDist back;
      // Three pairs are put in and two are read. Appending would leave five and writing over the
      // old ones three, so only a true replacement gives two.
      back.qAddPair(member({at(0, 0), at(0, 0)}));
      back.qAddPair(member({at(0, 0), at(0, 0)}));
      back.qAddPair(member({at(0, 0), at(0, 0)}));
      ASSERT_TRUE(readInto(&back, bytesOf(set, format)));
      EXPECT_EQ(back.type, set.type);
      ASSERT_EQ(back.objects.size(), 2);
      EXPECT_EQ(std::string(back.objects[1].name.c_str()), "bb");
      EXPECT_EQ(back.objects[1].nAtoms, 4);
      EXPECT_EQ(back.objects[1].nMols, 2);
      // Starts at a value that is no slot, so the 1 below must come from the lookup.
      int slot = -1;
      EXPECT_TRUE(back.objHash.find(KivString("bb"), &slot));
      EXPECT_EQ(slot, 1);
      ASSERT_EQ(back.pairs.size(), 2);
      const AtomPair& p = back.pairs[0];
      ASSERT_EQ(p.atoms.size(), set.pairs[0].atoms.size());
      EXPECT_EQ(p.atoms[1].obIndex, 1);
      EXPECT_EQ(p.atoms[1].atomIndex, 3);
      EXPECT_EQ(p.flags, APB_SELECTED | APB_UNDISPLAYED);
      // The older layout stores the width, but reading it gives the default 1.
      EXPECT_EQ(p.pairLineWidth, format == 34 ? 1.0f : 2.5f);
      EXPECT_EQ(p.gfMask, 0x200u);
      EXPECT_EQ(p.planeMasks[3], 0x8u);
      // The record is null for a pair without a label, so this must stop the test before the text
      // is read through it.
      ASSERT_NE(p.label.record(), nullptr);
      EXPECT_STREQ(p.label.record()->text, "hinge");
      EXPECT_EQ(p.label.record()->family, set.pairs[0].label.record()->family);
      EXPECT_EQ(back.pairs[1].label.record(), nullptr);
    }
  }
}

// Damaged forms are refused and the set keeps what it held.
TEST_F(PairDistBinTest, DamagedFormsAreRefusedAndTheSetStays) {
  const std::string obj = object("aa", 2, 1);
  // The damaged pairs are cut from this body: substr(2) drops its 2-byte version so that another
  // version, or a version and a kind, can be put in front.
  const std::string pairBody = u2(1) + scalars(1, 1, 1.5f, 5, 0) + ref(0, 0) + ref(0, 1) + masks({0}) + kNoLabel;
  // Its true body length is good.size() - 8. The first case writes good.size() - 7, one byte more
  // than there is.
  const std::string good = chunk(u4(2) + u4(ADIST_DISTANCE) + packed(1) + obj + packed(1) + chunk(pairBody));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the set's body longer than the data", le(good.size() - 7, 8) + good.substr(8)},
      {"a set version above 2", chunk(u4(3) + u4(1) + kNull + kNull)},
      {"a set type above 5", chunk(u4(2) + u4(6) + kNull + kNull)},
      {"an object chunk of version 2", chunk(u4(2) + u4(1) + packed(1) + chunk(u4(2) + kNull + u4(0) + u4(0)) + kNull)},
      {"an object count the bytes cannot hold", chunk(u4(2) + u4(1) + "\x7F\xFF\xFF\xFF" + kNull)},
      {"a pair count the bytes cannot hold",
       chunk(u4(2) + u4(1) + kNull + std::string("\x00\x10\x00\x00", 4) + std::string(64, '\0'))},
      {"a first count byte of 0xFA", chunk(u4(2) + u4(1) + "\xFA" + kNull)},
      {"a pair chunk of version 2",
       chunk(u4(2) + u4(1) + packed(1) + obj + packed(1) + chunk(u2(2) + pairBody.substr(2)))},
      {"a pair chunk ending beyond the set's data",
       chunk(u4(2) + u4(1) + packed(1) + obj + packed(1) + le(pairBody.size() + 40, 8) + pairBody)},
      {"a pair whose fields run past its chunk",
       chunk(u4(2) + u4(1) + packed(1) + obj + packed(1) + le(pairBody.size() - 4, 8) + pairBody)},
      {"an atom count the bytes cannot hold",
       chunk(u4(2) + u4(ADIST_GROUP) + packed(1) + obj + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1, 5, 0) + packed(100) + ref(0, 0) + masks({0}) + kNoLabel))},
      {"a mask count the bytes cannot hold",
       chunk(u4(2) + u4(1) + packed(1) + obj + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1, 5, 0) + ref(0, 0) + ref(0, 1) + packed(100) + kNoLabel))},
      {"an angle of two atoms",
       chunk(u4(2) + u4(ADIST_ANGLE) + packed(1) + obj + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1, 5, 0) + packed(2) + ref(0, 0) + ref(0, 1) + masks({0}) + kNoLabel))},
      {"an old pair chunk of version 0",
       chunk(u4(1) + packed(1) + obj + packed(1) + chunk(u2(0) + u2(1) + pairBody.substr(2)))},
      {"an older restraint set whose second member, a group, has no atoms",
       chunk(u4(1) + packed(1) + obj + packed(2) +
             chunk(u2(1) + u2(ADIST_DRESTRAINT) + scalars(1, 1, 1, 5, 0) + packed(2) + ref(0, 0) + ref(0, 1) +
                   masks({0}) + kNoLabel) +
             chunk(u2(1) + u2(ADIST_GROUP) + scalars(1, 1, 1, 5, 0) + packed(0) + masks({0}) + kNoLabel))},
      {"an old pair of kind 6", chunk(u4(1) + packed(1) + obj + packed(1) + chunk(u2(1) + u2(6) + pairBody.substr(2)))},
      {"a label that does not read",
       chunk(u4(2) + u4(1) + packed(1) + obj + packed(1) +
             chunk(u2(1) + scalars(1, 1, 1, 5, 0) + ref(0, 0) + ref(0, 1) + masks({0}) + le(4, 8) + "abcd"))},
  };
  auto check = [](const std::string& bytes, const std::string& what) {
    VekPairDist set;
    // Each form gets a freshly filled set, so damage done by one read cannot hide in the next. The
    // cuts below come from a torsion set, so a read that stored the type before failing would show
    // against the hydrogen bond kind here.
    fill(&set, ADIST_HBOND);
    EXPECT_FALSE(readInto(&set, bytes)) << what;
    EXPECT_EQ(set.type, ADIST_HBOND) << what;
    EXPECT_EQ(set.pairs.size(), 2) << what;
    EXPECT_EQ(set.objects.size(), 2) << what;
    // The lookup by name has to survive as well; a read that emptied it before failing would be
    // caught here.
    EXPECT_TRUE(set.objHash.find(KivString("bb"))) << what;
  };
  for (const Case& c : cases) check(c.bytes, c.what);
  // Every cut of a good set fails: nothing reads past the data.
  VekPairDist whole;
  fill(&whole, ADIST_TORSION);
  // fill gives two atoms to a pair and a torsion needs four, so both pairs are filled up to be a
  // form that reads when whole.
  for (int i = 0; i < whole.pairs.size(); i++)
    while (whole.pairs[i].atoms.size() < 4) whole.pairs.r(i).atoms.append(at(0, 0));
  for (int format : {0, 34}) {
    std::string bytes = bytesOf(whole, format);
    // n starts at 0, so the empty input must be refused too, and stops one byte short of the whole
    // form. Below 8 bytes even the length is incomplete; from there on it promises more than is
    // left.
    for (size_t n = 0; n < bytes.size(); n++) check(bytes.substr(0, n), "cut at " + std::to_string(n));
  }
}

// The parray item of kind 16: its byte form is the set chunk, and a project
// file keeps a parray of sets with pairs, slots, bits and labels.
class PairDistProjectTest : public tripfixture::Trip<testscript::ScriptTest> {};

TEST_F(PairDistProjectTest, ItemsGoThroughAProjectFile) {
  VekPairDist* first = new VekPairDist();
  fill(first, ADIST_DISTANCE);
  VekPairDist* second = new VekPairDist();
  fill(second, ADIST_DRESTRAINT);
  // Without this flag the bound set next would not be stored, and the check for 6.5 at the end
  // would fail.
  second->pairs.r(1).flags |= APB_RESTRAINT;
  second->pairs.r(1).upperBound = 6.5f;
  // Kept as a string, so the comparison at the end does not need the set itself, which goes into a
  // parray that is deleted before the file is read.
  const std::string stored = bytesOf(*first, 0);
  unsigned int n = 0;
  char* bytes = pitem_as_bin(PT_LABEL3D, first, &n, 0);
  ASSERT_NE(bytes, nullptr);
  // The string is built with n because the bytes contain zeros. The buffer belongs to the caller,
  // who gives it back with free.
  EXPECT_EQ(std::string(bytes, n), stored);
  std::free(bytes);

  // The null in the middle checks that an empty item keeps its place and does not pull the next
  // set forward.
  exprvalues::parray("dp", PT_LABEL3D, {first, nullptr, second});
  save("p.vkb", {});
  run("delete all\n");
  int index = -1;
  // Makes sure the parray is gone, so that the one found after reading can only have come from the
  // file.
  ASSERT_NE(fnimna("dp", &index), WD_PARRAY);
  // The result must be 1; on failure the collected error text is added to the message.
  ASSERT_EQ(rdBinaryAll((home + "/p.vkb").c_str(), RA_NAME_GIVEN | RA_STOP_ON_FAILURE, nullptr, nullptr), 1)
      << testshell::drain(err);
  ASSERT_EQ(fnimna("dp", &index), WD_PARRAY);
  const S_VAPTAY* p = &sh->vaptay[index];
  // The items are cast to sets below, which is right only for this item kind, so the test stops
  // here on any other.
  ASSERT_EQ(p->itemKind, PT_LABEL3D);
  ASSERT_EQ(p->size, 3);
  EXPECT_EQ(p->pt[1], nullptr);
  const VekPairDist* a = static_cast<const VekPairDist*>(p->pt[0]);
  const VekPairDist* b = static_cast<const VekPairDist*>(p->pt[2]);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->type, ADIST_DISTANCE);
  EXPECT_EQ(b->type, ADIST_DRESTRAINT);
  EXPECT_EQ(std::string(a->objects[0].name.c_str()), "aa");
  ASSERT_EQ(a->pairs.size(), 2);
  EXPECT_EQ(a->pairs[0].flags, APB_SELECTED | APB_UNDISPLAYED);
  EXPECT_EQ(a->pairs[0].atoms[1].atomIndex, 3);
  ASSERT_NE(a->pairs[0].label.record(), nullptr);
  EXPECT_STREQ(a->pairs[0].label.record()->text, "hinge");
  EXPECT_EQ(b->pairs[1].upperBound, 6.5f);
  // Two pairs in each set, and the null item adds none: 2 + 0 + 2 = 4.
  EXPECT_EQ(pairdist_size(p), 4);
  // What was read is written as it was stored.
  EXPECT_EQ(bytesOf(*a, 0), stored);
}

}  // namespace pairdistbin_test
