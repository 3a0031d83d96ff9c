// Tests of the chemical binary packet: the corpus written, read and
// rewritten byte for byte, every section carried, the header marks and the
// shared-body rule, the size-dependent layouts, the hand-built layouts of
// versions 0 to 8, damaged and cut packets refused without reading past
// them, the writer's refusals, the variant's binary form, the property list
// and the conformation blob.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chempacket.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/chem/model/packetfixture.h"

namespace chempacket_test {

using packetfixture::Bytes;

Chemical fromSmiles(const char* text) {
  KivString error;
  Chemical c(KivString(text), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

std::string bytesOf(const KivString& s) { return std::string(s.data(), size_t(s.length())); }

// The packet read into a new chemical; used gets the bytes consumed.
Chemical readBack(const std::string& p, int* used = nullptr, int len = -2, int frag = 0) {
  Chemical c;
  int n = c.from_bin_packet(p.data(), len == -2 ? int(p.size()) : len, frag, 0);
  if (used) *used = n;
  return c;
}

// The bytes of the SD property list holding only "NAME_" with name.
std::string nameOnlyProps(const char* name) {
  OBinStream s;
  GVector<S_CHEM_PROP> props;
  props.append(S_CHEM_PROP(KivString("NAME_"), KivVariant(KivString(name))));
  EXPECT_TRUE(writeBinary(&s, props));
  return bytesOf(s);
}

TEST(ChemPacket, NullHandleWritesTheEmptyChemical) {
  Bytes want;
  want.u8(8);
  want.u32(CH_PACKET_MARK | CH_PACKET_PROPS | CH_PACKET_TRAILER);
  for (int k = 0; k < 7; ++k) want.u8(0);  // fragments and ring counts
  want.u8(PK_SMALL);
  want.u16(0);  // atoms
  want.u16(0);  // bonds
  want.u16(0);  // atom lists
  want.u16(0);  // rings
  want.raw(nameOnlyProps(""));
  want.u32(0);  // trailer
  EXPECT_EQ(want.b, bytesOf(Chemical().asBinString(false)));

  int used = 0;
  Chemical c = readBack(want.b, &used);
  EXPECT_EQ(used, int(want.b.size()));
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(c->nAtoms(), 0);
  EXPECT_EQ(c->flags, CH_PACKET_PROPS | CH_PACKET_TRAILER);
  EXPECT_EQ(c->propIndexByName(KivString("name_")), 0);
}

TEST(ChemPacket, First5KReadsBackAndRewritesByteForByte) {
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(lines.empty()) << kFirst5K << " is missing: install rdkit-data";
  for (size_t i = 0; i < lines.size(); ++i) {
    Chemical c(KivString(lines[i].c_str()), nullptr);
    if (c.isNull()) continue;
    std::string p = bytesOf(c.asBinString(false));
    int used = 0;
    Chemical back = readBack(p, &used);
    ASSERT_EQ(used, int(p.size())) << "line " << i + 1 << ": " << lines[i];
    ASSERT_EQ(back->nAtoms(), c->nAtoms());
    ASSERT_EQ(back->nBonds(), c->nBonds());
    for (int a = 0; a < c->nAtoms(); ++a) {
      EXPECT_EQ(back->atom(a).nNbr, c->atom(a).nNbr);
      EXPECT_EQ(back->atom(a).hyb, c->atom(a).hyb);
    }
    std::string again = bytesOf(back->asBinString(false));
    ASSERT_EQ(again, p) << "line " << i + 1 << ": " << lines[i];
  }
}

// In 2D the reader takes stereo from the coordinates again: a depicted
// chemical perceived with its coordinates comes back unchanged.
TEST(ChemPacket, DepictedCorpusRewritesByteForByte) {
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(lines.empty()) << kFirst5K << " is missing: install rdkit-data";
  for (size_t i = 0; i < lines.size(); i += 25) {
    Chemical c(KivString(lines[i].c_str()), nullptr);
    if (c.isNull()) continue;
    c->convertTo2D(false, false);
    c->processChemical_new(true);
    std::string p = bytesOf(c.asBinString(false));
    EXPECT_EQ(p[12] & PK_2D, PK_2D);
    int used = 0;
    Chemical back = readBack(p, &used);
    ASSERT_EQ(used, int(p.size())) << lines[i];
    EXPECT_EQ(back->dim(), 2);
    for (int a = 0; a < c->nAtoms(); ++a)
      ASSERT_EQ(back->atom(a).flags & (AT_CHIR_R | AT_CHIR_S),
                c->atom(a).flags & (AT_CHIR_R | AT_CHIR_S)) << lines[i];
    ASSERT_EQ(bytesOf(back->asBinString(false)), p) << "line " << i + 1 << ": " << lines[i];
  }
}


// Rewritten after reading, and the same bytes again.
std::string rewritten(const std::string& p) {
  int used = 0;
  Chemical back = readBack(p, &used);
  EXPECT_EQ(used, int(p.size()));
  return bytesOf(back->asBinString(false));
}

// A query with sub-queries, atom lists, several bond primitives and
// query bytes of every kind reads back with its query fields.
TEST(ChemPacket, QueriesKeepTheirAttributes) {
  const char* queries[] = {"[$(CO)]C-,=C[N;X3;H1;R2;!a]", "[C,N,O;!R]~[#6;D2]!@[c;r6]",
                           "[N+;H3][O-;X1]", "[*;X2].[!C;!N]", "C~~(2-4;r5)C"};
  for (const char* q : queries) {
    SCOPED_TRACE(q);
    Chemical c = fromSmiles(q);
    std::string p = bytesOf(c.asBinString(false));
    int used = 0;
    Chemical back = readBack(p, &used);
    ASSERT_EQ(used, int(p.size()));
    ASSERT_EQ(back->nAtoms(), c->nAtoms());
    for (int i = 0; i < c->nAtoms(); ++i) {
      const S_KIV_AT_COMMON &a = c->atom(i).common, &b = back->atom(i).common;
      EXPECT_TRUE(a == b) << "atom " << i;
      EXPECT_EQ(a.connect, b.connect);
      EXPECT_EQ(a.noH, b.noH);
      EXPECT_EQ(a.aroQuery, b.aroQuery);
      EXPECT_EQ(a.negate, b.negate);
    }
    ASSERT_EQ(back->nBonds(), c->nBonds());
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO &a = c->bond(k), &b = back->bond(k);
      EXPECT_EQ(a.type, b.type);
      EXPECT_EQ(a.topology, b.topology);
      EXPECT_EQ(0, std::memcmp(a.dist, b.dist, 12));
      if (a.smAtts.size() > 1) {
        EXPECT_EQ(a.smAtts.size(), b.smAtts.size());
      }
    }
    bool distance = false;
    for (int k = 0; k < c->nBonds(); ++k) distance = distance || c->bond(k).type == BT_DISTANCE;
    EXPECT_EQ((p[12] & PK_DISTANCE) != 0, distance);
    EXPECT_EQ(back->components.size(), c->components.size());
    EXPECT_EQ(c->atomLists ? c->atomLists->count : 0, back->atomLists ? back->atomLists->count : 0);
    EXPECT_EQ(rewritten(p), p);
  }
}

// A chemical with every optional part: partial charges, R-groups, kept
// and extended atom records, sketch and atom texts, SD properties, map
// numbers and parities.
Chemical decorated() {
  Chemical c = fromSmiles("CC(=O)[O-]");
  ChemicalData* d = c.data();
  d->atom(0).mapNum = 1;
  d->atom(3).mapNum = 2;
  d->name = "acetate";
  d->props.append(S_CHEM_PROP(KivString("weight"), KivVariant(59.04)));
  d->atom(1).partialCharge = 0.25f;
  d->atom(3).partialCharge = NAN;
  d->atom(2).text = "carbonyl";
  d->atom(0).parity = AP_EITHER;
  GVector<Chemical> group(0);
  group.append(fromSmiles("CC"));
  group.append(fromSmiles("Cl"));
  d->rgroups.append(group);
  d->rgroups.append(GVector<Chemical>(0));
  S_KIV_AT_KR kr;
  kr.bytes[0] = 7;
  kr.bytes[3] = 255;
  d->atomKr.append(kr);
  S_KIV_AT_EX ex;
  ex.words[2] = 123456;
  ex.bytes[10] = 9;
  d->atomEx.append(ex);
  S_TEXT_ENTRY t;
  t.x = 1.5f;
  t.y = -2;
  t.text = "label<br>two";
  t.aux = 0xA1B2C3D4u;
  d->addText(t);
  return c;
}

TEST(ChemPacket, EveryOptionalPartIsCarried) {
  Chemical c = decorated();
  std::string p = bytesOf(c.asBinString(false));
  EXPECT_EQ(uint8_t(p[12]), PK_SMALL | PK_CHARGES | PK_RGROUPS | PK_ATOM_KR | PK_ATOM_EX);
  uint32_t flags = uint8_t(p[1]) | uint8_t(p[2]) << 8 | uint8_t(p[3]) << 16 | uint32_t(uint8_t(p[4])) << 24;
  EXPECT_EQ(flags & 0xFC000000u, CH_PACKET_MARK | CH_PACKET_TEXTS | CH_PACKET_PROPS | CH_PACKET_TRAILER);
  int used = 0;
  Chemical b = readBack(p, &used);
  ASSERT_EQ(used, int(p.size()));
  EXPECT_STREQ(b->name.c_str(), "acetate");
  ASSERT_EQ(b->props.size(), 2);
  EXPECT_STREQ(b->props[0].first.c_str(), "weight");
  EXPECT_DOUBLE_EQ(b->props[0].second.toReal(), 59.04);
  EXPECT_EQ(b->propIndexByName(KivString("NAME_")), 1);
  EXPECT_FLOAT_EQ(b->atom(1).partialCharge, 0.25f);
  EXPECT_TRUE(std::isnan(b->atom(3).partialCharge));
  EXPECT_STREQ(b->atom(2).text.c_str(), "carbonyl");
  EXPECT_EQ(b->atom(0).mapNum, 1);
  EXPECT_EQ(b->atom(3).mapNum, 2);
  EXPECT_EQ(b->atom(0).parity, AP_EITHER);
  ASSERT_EQ(b->rgroups.size(), 2);
  ASSERT_EQ(b->rgroups[0].size(), 2);
  EXPECT_EQ(b->rgroups[0][1]->nAtoms(), 1);
  EXPECT_EQ(b->rgroups[0][1]->atom(0).element(), 17);
  EXPECT_EQ(b->rgroups[1].size(), 0);
  ASSERT_EQ(b->atomKr.size(), 1);
  EXPECT_EQ(b->atomKr[0].bytes[3], 255);
  ASSERT_EQ(b->atomEx.size(), 1);
  EXPECT_EQ(b->atomEx[0].words[2], 123456u);
  EXPECT_EQ(b->atomEx[0].bytes[10], 9);
  ASSERT_TRUE(b->texts);
  ASSERT_EQ(b->texts->count, 1);
  EXPECT_STREQ((*b->texts)[0].text.c_str(), "label<br>two");
  EXPECT_EQ((*b->texts)[0].aux, 0xA1B2C3D4u);
  EXPECT_FLOAT_EQ((*b->texts)[0].y, -2);
  // The marks of announced sections go; those of the trailer and the
  // properties stay.
  EXPECT_EQ(b->flags & 0xFC000000u, CH_PACKET_PROPS | CH_PACKET_TRAILER);
  EXPECT_EQ(bytesOf(b->asBinString(false)), p);
  // Without a bound the packet reads the same.
  Chemical unbounded = readBack(p, &used, -1);
  EXPECT_EQ(used, int(p.size()));
  EXPECT_EQ(bytesOf(unbounded->asBinString(false)), p);
}

// Marks of an earlier write that no longer apply are not written again:
// a packet announcing texts it does not hold would read its properties
// as texts.
TEST(ChemPacket, StaleMarksAreNotWritten) {
  Chemical c = decorated();
  c.asBinString(false);
  c->atom(2).text = KivString();
  delete c->texts;
  c->texts = nullptr;
  std::string p = bytesOf(c.asBinString(false));
  EXPECT_EQ(uint8_t(p[4]) & (CH_PACKET_TEXTS >> 24), 0);
  int used = 0;
  Chemical b = readBack(p, &used);
  EXPECT_EQ(used, int(p.size()));
  EXPECT_STREQ(b->name.c_str(), "acetate");
}

TEST(ChemPacket, SharedBodyIsNotMarked) {
  Chemical a = fromSmiles("CCO");
  a->name = "ethanol";
  const uint32_t before = a->flags;
  std::string shared;
  {
    Chemical b = a;
    shared = bytesOf(b.asBinString(false));
    EXPECT_EQ(a->flags, before);
    EXPECT_TRUE(a->props.isEmpty());
    EXPECT_EQ(a.data(), b.data());
  }
  // Alone on its body the handle marks it, with the same packet.
  EXPECT_EQ(bytesOf(a.asBinString(false)), shared);
  EXPECT_EQ(a->flags & CH_PACKET_MARK, CH_PACKET_MARK);
  ASSERT_EQ(a->props.size(), 1);
  EXPECT_STREQ(a->props[0].second.toString().c_str(), "ethanol");
  // A second write replaces the value of the existing property, any case.
  a->props.r(0).first = "name_";
  a->name = "alcohol";
  a.asBinString(false);
  ASSERT_EQ(a->props.size(), 1);
  EXPECT_STREQ(a->props[0].second.toString().c_str(), "alcohol");
}

// Offsets of the header; atom record sizes of the coordinate layouts.
TEST(ChemPacket, LayoutFollowsSizeAndDimension) {
  Chemical c = fromSmiles("CC(=O)N");
  const int n = c->nAtoms();
  std::string p3 = bytesOf(c.makeCopy()->asBinString(false));
  c->setDim(3, false);
  std::string with3 = bytesOf(c.makeCopy()->asBinString(false));
  c->setDim(2, false);
  std::string with2 = bytesOf(c.makeCopy()->asBinString(false));
  std::string none = bytesOf(c.makeCopy()->asBinString(true));
  EXPECT_EQ(uint8_t(with3[12]), PK_SMALL);
  EXPECT_EQ(uint8_t(with2[12]), PK_SMALL | PK_2D);
  EXPECT_EQ(uint8_t(none[12]), PK_SMALL | PK_2D | PK_NO_COORDS);
  EXPECT_EQ(with3.size() - with2.size(), size_t(4 * n));
  EXPECT_EQ(with2.size() - none.size(), size_t(8 * n));
  EXPECT_EQ(p3.size(), with3.size());
  int used = 0;
  Chemical back = readBack(none, &used);
  EXPECT_EQ(used, int(none.size()));
  EXPECT_EQ(back->nBonds(), c->nBonds());

  // 255 atoms: one-byte bond ends; 256: two bytes.
  for (int atoms : {255, 256}) {
    Chemical chain = chemFrom(std::vector<int>(size_t(atoms), EL_C), {});
    for (int k = 0; k + 1 < atoms; ++k) chain->addBond(S_BO(k, k + 1, BT_SINGLE));
    chain->calcConnectivity(0);
    std::string p = bytesOf(chain.asBinString(true));
    EXPECT_EQ(uint8_t(p[12]) & PK_SMALL, atoms == 255 ? PK_SMALL : 0) << atoms;
    Chemical b = readBack(p, &used);
    ASSERT_EQ(used, int(p.size()));
    ASSERT_EQ(b->nBonds(), atoms - 1);
    EXPECT_EQ(b->bond(atoms - 2).atomA, atoms - 2);
    EXPECT_EQ(b->bond(atoms - 2).atomB, atoms - 1);
  }
}

// 300 fragments: header byte 0, flags bit 30, the count from the atoms.
TEST(ChemPacket, ManyFragmentsComeFromTheAtoms) {
  Chemical c = chemFrom(std::vector<int>(300, EL_C), {});
  for (int i = 0; i < 300; ++i) c->atom(i).frag = int16_t(i + 1);
  c->nFrags = 300;
  std::string p = bytesOf(c.asBinString(true));
  EXPECT_EQ(p[5], 0);
  EXPECT_EQ(uint8_t(p[4]) & (CH_PACKET_MANY_FRAGS >> 24), CH_PACKET_MANY_FRAGS >> 24);
  Chemical b = readBack(p);
  EXPECT_EQ(b->nFrags, 300);
  EXPECT_EQ(b->atom(299).frag, 300);
  EXPECT_EQ(b->flags & CH_PACKET_MANY_FRAGS, 0u);
}

// The encoded valence byte: left out only for valence 0 with noH.
TEST(ChemPacket, ValenceByteCarriesTheInvertedNoH) {
  struct Case {
    int valence, noH, carbonOnly;
    unsigned mask, byte;
  } cases[] = {
      {0, 0, 0, 0x08, 0x10}, {0, 1, 0, 0x00, 0}, {3, 1, 0, 0x08, 0x03}, {2, 0, 1, 0x08, 0x32}};
  for (const Case& t : cases) {
    Chemical c = chemFrom({EL_C}, {});
    S_KIV_AT_COMMON& q = c->atom(0).common;
    q.valence = uint8_t(t.valence);
    q.noH = uint8_t(t.noH);
    q.carbonOnly = uint8_t(t.carbonOnly);
    std::string p = bytesOf(c.asBinString(true));
    // Header 15, massDiff, hyb, sybylType, flags 4, ring sizes 4, element, charge.
    const size_t maskAt = 15 + 3 + 8 + 4;
    EXPECT_EQ(uint8_t(p[maskAt]), t.mask) << t.valence << t.noH;
    if (t.mask) {
      EXPECT_EQ(uint8_t(p[maskAt + 1]), t.byte);
    }
    Chemical b = readBack(p);
    EXPECT_EQ(b->atom(0).common.valence, t.valence);
    EXPECT_EQ(b->atom(0).common.noH, t.noH);
    EXPECT_EQ(b->atom(0).common.carbonOnly, t.mask ? t.carbonOnly : 0);
  }
}

// Ranks above the 16-bit field are written saturated and ranked again.
TEST(ChemPacket, SaturatedRanksArePerceivedAgain) {
  Chemical c = fromSmiles("OCC");
  std::vector<uint32_t> ranks;
  for (int i = 0; i < c->nAtoms(); ++i) ranks.push_back(c->atom(i).cipRank);
  c->atom(0).cipRank = 70000;
  std::string p = bytesOf(c.asBinString(false));
  Chemical b = readBack(p);
  for (int i = 0; i < b->nAtoms(); ++i) EXPECT_EQ(b->atom(i).cipRank, ranks[size_t(i)]) << i;
}

// Reads the legacy chemical of version v into a fresh body without
// perception; the bytes used.
int readRaw(const std::string& p, ChemicalData& d, int frag = 0) {
  return d.from_bin_packet(p.data(), int(p.size()), frag, nullptr, 0);
}

TEST(ChemPacket, VersionsZeroToEightRead) {
  for (int v = 0; v <= 8; ++v) {
    SCOPED_TRACE(v);
    packetfixture::LegacyOptions o;
    o.atomFlags = AT_AROMATIC | AT_CHIR_R | (1u << 23);
    o.legacyWord = 0x2 | 0x8 | 0x10 | 0x200;  // label bit 1, doublet, subst 1, list
    o.chiralByte = true;
    std::string p = packetfixture::legacyPacket(v, o);
    ChemicalData d;
    ASSERT_EQ(readRaw(p, d), int(p.size()));
    ASSERT_EQ(d.nAtoms(), 3);
    EXPECT_FLOAT_EQ(d.atom(0).x, 1);
    EXPECT_FLOAT_EQ(d.atom(2).y, -1.5f);
    EXPECT_FLOAT_EQ(d.atom(2).z, 0.25f);
    EXPECT_EQ(d.dim(), 3);
    EXPECT_EQ(d.atom(2).element(), EL_O);
    EXPECT_EQ(d.atom(2).common.charge, -12);
    EXPECT_EQ(d.atom(0).ringSize(0), 3);
    EXPECT_EQ(d.atom(0).ringSize(1), 0);
    EXPECT_EQ(d.atom(0).hyb, v >= 2 ? 3 : 0);
    EXPECT_EQ(d.atom(2).cipRank, v >= 4 ? 30u : 0u);
    EXPECT_EQ(d.atom(0).frag, v >= 7 ? 1 : 0);
    if (v <= 4) {
      // The legacy word replaces flags bits 0 to 22.
      EXPECT_EQ(d.atom(0).flags, AT_CHIR_R | AT_IS_LIST | (2u << AT_RADICAL_SHIFT) | (1u << 23));
      EXPECT_EQ(d.atom(0).common.subst, 1);
    } else {
      EXPECT_EQ(d.atom(0).flags, o.atomFlags);
      EXPECT_EQ(d.atom(0).common.subst, 0);
    }
    EXPECT_EQ((d.flags & CH_CHIRAL) != 0, v <= 2);
    ASSERT_EQ(d.nBonds(), 3);
    EXPECT_EQ(d.bond(1).atomA, 1);
    EXPECT_EQ(d.bond(1).atomB, 2);
    ASSERT_TRUE(d.atomLists);
    ASSERT_EQ(d.atomLists->count, 1);
    EXPECT_EQ((*d.atomLists)[0].atom, 3);
    EXPECT_EQ((*d.atomLists)[0].items[1].element, EL_O);
    EXPECT_EQ(d.rings.size(), v >= 5 ? 1 : 0);
    EXPECT_EQ(d.nRingsOther, 1);

    // Through the handle the body is perceived.
    Chemical c;
    ASSERT_EQ(c.from_bin_packet(p.data(), int(p.size()), 0, 0), int(p.size()));
    EXPECT_EQ(c->atom(0).nNbr, 2);
    EXPECT_EQ(c->rings.size(), 1);
    EXPECT_EQ(c->flags & CH_PACKET_MARK, 0u);
  }
}

TEST(ChemPacket, VersionDifferencesInTheLayout) {
  // Version 7 without flags bit 30 takes the fragment's low byte.
  packetfixture::LegacyOptions o;
  o.fragBytes = 0xFFC8;
  ChemicalData d7;
  std::string p7 = packetfixture::legacyPacket(7, o);
  ASSERT_EQ(readRaw(p7, d7), int(p7.size()));
  EXPECT_EQ(d7.atom(0).frag, 200);
  // Version 6 keeps z whatever the 2D bit says; version 8 leaves it out.
  o.contentFlags = PK_SMALL | PK_2D;
  for (int v : {6, 8}) {
    ChemicalData d;
    std::string p = packetfixture::legacyPacket(v, o);
    ASSERT_EQ(readRaw(p, d), int(p.size())) << v;
    EXPECT_FLOAT_EQ(d.atom(0).z, v == 6 ? 3.f : 0.f);
    EXPECT_EQ(d.dim(), v == 6 ? 3 : 2);
  }
  // An R-group section is read from version 8 only.
  o.contentFlags = PK_SMALL | PK_RGROUPS;
  std::string member = bytesOf(Chemical().asBinString(false));
  for (int v : {7, 8}) {
    std::string p = packetfixture::legacyPacket(v, o);
    const size_t core = p.size();
    p += std::string("\x01\x01", 2) + member;
    ChemicalData d;
    EXPECT_EQ(readRaw(p, d), int(v == 8 ? p.size() : core)) << v;
    EXPECT_EQ(d.rgroups.size(), v == 8 ? 1 : 0);
  }
  // Bond types above 9 read as single; deuterium and tritium as hydrogen.
  o = packetfixture::LegacyOptions();
  for (unsigned type : {12u, 200u}) {
    o.bondType = type;
    ChemicalData d;
    std::string p = packetfixture::legacyPacket(8, o);
    ASSERT_GT(readRaw(p, d), 0);
    EXPECT_EQ(d.bond(0).type, BT_SINGLE);
  }
  Chemical iso = chemFrom({EL_DEUTERIUM, EL_TRITIUM}, {});
  Chemical b = readBack(bytesOf(iso.asBinString(true)));
  ASSERT_EQ(b->nAtoms(), 2);
  EXPECT_EQ(b->atom(0).element(), EL_H);
  EXPECT_EQ(b->atom(0).massDiff, 1);
  EXPECT_EQ(b->atom(1).element(), EL_H);
  EXPECT_EQ(b->atom(1).massDiff, 2);
  // Version 9 is not read, and the handle holds an empty chemical.
  std::string p9 = packetfixture::legacyPacket(8);
  p9[0] = 9;
  int used = -1;
  Chemical c9 = readBack(p9, &used);
  EXPECT_EQ(used, 0);
  ASSERT_FALSE(c9.isNull());
  EXPECT_EQ(c9->nAtoms(), 0);
}

// With a fragment filter an atom of another fragment goes with its bonds
// and rings, and the ring counts follow.
TEST(ChemPacket, FragmentFilterDropsOtherFragments) {
  Chemical c = fromSmiles("C1CC1.C1CCCCC1");
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).frag = int16_t(i < 3 ? 1 : 2);
  c->atom(4).partialCharge = 0.5f;
  std::string p = bytesOf(c.asBinString(false));
  ChemicalData d;
  ASSERT_EQ(readRaw(p, d, 2), int(p.size()));
  EXPECT_EQ(d.nAtoms(), 6);
  EXPECT_EQ(d.nBonds(), 6);
  EXPECT_EQ(d.bond(0).atomA, 0);
  EXPECT_EQ(d.rings.size(), 1);
  EXPECT_EQ(d.nRingsOther, 0);
  EXPECT_EQ(d.nRings6, 1);
  EXPECT_FLOAT_EQ(d.atom(1).partialCharge, 0.5f);
}

// A packet cut at the start of an optional section is whole up to there;
// cut anywhere else it is refused. No read goes past the cut (the
// sanitizer build checks this on a copy of exactly the prefix).
TEST(ChemPacket, PrefixesAreRefusedExceptAtSectionStarts) {
  struct Case {
    Chemical c;
    bool coords;
  } cases[] = {{fromSmiles("CCO"), true}, {decorated(), false}, {fromSmiles("[$(CO)]C-,=C"), true}};
  for (const Case& t : cases) {
    std::string p = bytesOf(t.c.asBinString(!t.coords));
    std::string props = bytesOf(Chemical(t.c).asBinString(!t.coords));
    const size_t trailerAt = p.size() - 4;
    for (size_t n = 0; n < p.size(); ++n) {
      std::vector<char> cut(p.begin(), p.begin() + long(n));
      Chemical c;
      int used = c.from_bin_packet(cut.data(), int(n), 0, 0);
      if (used != 0) {
        EXPECT_EQ(used, int(n));
        EXPECT_TRUE(n == trailerAt || n < trailerAt) << n;
      }
      if (n > trailerAt) {
        EXPECT_EQ(used, 0) << n;
      }
    }
  }
  // The plain packet: no cut before the properties reads; the cut there
  // and the one before the trailer do, and inside the property list a cut
  // reads as far as the list went (a damaged list keeps what it read).
  Chemical c = fromSmiles("CCO");
  std::string p = bytesOf(c.asBinString(false));
  const size_t trailerAt = p.size() - 4, propsAt = trailerAt - nameOnlyProps("").size();
  std::vector<size_t> whole;
  for (size_t n = 0; n < p.size(); ++n) {
    std::vector<char> cut(p.begin(), p.begin() + long(n));
    Chemical b;
    if (b.from_bin_packet(cut.data(), int(n), 0, 0) > 0) whole.push_back(n);
  }
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.front(), propsAt);
  EXPECT_EQ(whole.back(), trailerAt);
  Chemical b;
  ASSERT_EQ(b.from_bin_packet(p.data(), int(propsAt), 0, 0), int(propsAt));
  EXPECT_EQ(b->nAtoms(), 3);
  EXPECT_TRUE(b->props.isEmpty());
}

// A property list that fails part way keeps the properties read whole and
// none of the one that failed or of those after it.
TEST(ChemPacket, DamagedPropertyListKeepsOnlyWholeProperties) {
  GVector<S_CHEM_PROP> props;
  props.append(S_CHEM_PROP(KivString("ID"), KivVariant(5)));
  props.append(S_CHEM_PROP(KivString("NOTE"), KivVariant(KivString("abcdef"))));
  props.append(S_CHEM_PROP(KivString("LAST"), KivVariant(7)));
  OBinStream out;
  ASSERT_TRUE(writeBinary(&out, props));
  std::string whole(out.data(), size_t(out.length()));
  OBinStream upToNote;
  ASSERT_TRUE(writeBinary(&upToNote, GVector<S_CHEM_PROP>()));
  ASSERT_TRUE(writeBinary(&upToNote, props[0]));
  ASSERT_TRUE(S_CHEM_PROP(props[1]).first.writeBinary(&upToNote));
  // Cut inside the second property's value.
  size_t cut = size_t(upToNote.length()) + 2;
  ASSERT_LT(cut, whole.size());
  IBinStream in(whole.data(), int64_t(cut));
  GVector<S_CHEM_PROP> read;
  EXPECT_FALSE(readBinary(&in, read));
  ASSERT_EQ(read.size(), 1);
  EXPECT_STREQ(read[0].first.c_str(), "ID");
  EXPECT_EQ(read[0].second.toInt(), 5);
}

// A read that passes over the property list and reads it later gives the
// chemical the whole read gives, the trailer after the list included; a
// list with other values than texts is read at once.
TEST(ChemPacket, DeferredPropertyListReadsAsTheWholePacket) {
  Chemical named = fromSmiles("c1ccncc1[N+](=O)[O-]");
  named->name = "nitropyridine";
  named->props.append(S_CHEM_PROP(KivString("ID"), KivVariant(KivString("NSC 17"))));
  const std::string plain = bytesOf(named.asBinString(false));
  named->atom(0).mapNum = 3;
  const std::string mapped = bytesOf(named.asBinString(false));
  Chemical probe;
  size_t listAt = 0;
  ASSERT_GT(probe.from_bin_packet_deferring(plain.data(), int(plain.size()), &listAt), 0);
  ASSERT_GT(listAt, 0u);
  struct Case {
    const char* what;
    std::string packet;
    bool deferred;  // the list waits for readDeferredProps
    int props;      // properties read
  } cases[] = {
      {"name and a text", plain, true, 2},
      {"texts before atom maps", mapped, true, 2},
      {"the empty name only", bytesOf(fromSmiles("CCO").asBinString(false)), true, 1},
      {"a number among the values", bytesOf(decorated().asBinString(false)), false, 2},
  };
  for (const Case& c : cases) {
    Chemical whole = readBack(c.packet);
    ASSERT_GT(whole->nAtoms(), 0) << c.what;
    Chemical later;
    size_t at = 99;
    ASSERT_GT(later.from_bin_packet_deferring(c.packet.data(), int(c.packet.size()), &at), 0) << c.what;
    EXPECT_EQ(at != 0, c.deferred) << c.what;
    if (c.deferred) {
      EXPECT_EQ(later->props.size(), 0) << c.what;
      EXPECT_TRUE(later->name.isEmpty()) << c.what;
    }
    later.readDeferredProps(c.packet.data(), int(c.packet.size()), at);
    EXPECT_EQ(whole->props.size(), c.props) << c.what;
    EXPECT_EQ(later->props.size(), whole->props.size()) << c.what;
    EXPECT_STREQ(later->name.c_str(), whole->name.c_str()) << c.what;
    EXPECT_EQ(later->atom(0).mapNum, whole->atom(0).mapNum) << c.what;
    EXPECT_EQ(bytesOf(later.asBinString(false)), bytesOf(whole.asBinString(false))) << c.what;
  }
  // A packet that cannot be read, also one cut inside its list, leaves
  // nothing to read later.
  for (size_t cut : {size_t(5), listAt + 6}) {
    ASSERT_EQ(readBack(plain.substr(0, cut))->nAtoms(), 0) << cut;
    Chemical refused;
    size_t at = 99;
    EXPECT_EQ(refused.from_bin_packet_deferring(plain.data(), int(cut), &at), 0) << cut;
    EXPECT_EQ(at, 0u) << cut;
  }
  Chemical unbounded;
  size_t at = 99;
  EXPECT_EQ(unbounded.from_bin_packet_deferring(plain.data(), -1, &at), 0);
}

// The bond graph read from a packet's atom and bond records is the one
// the whole read gives, in every layout (versions 5 to 8, 3D, 2D and no
// coordinates, query atoms, two-byte atom indices); a packet cut short
// gives that graph or none; older versions give none.
TEST(ChemPacket, PacketGraphIsTheWholeReadsGraph) {
  auto sameGraph = [](const PacketGraph& g, const Chemical& c) {
    if (g.nAtoms != c->nAtoms() || int(g.bonds.size()) != c->nBonds()) return false;
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& b = c->bond(k);
      const PacketBond& e = g.bonds[size_t(k)];
      if (e.atomA != b.atomA || e.atomB != b.atomB || e.type != b.type) return false;
    }
    return true;
  };
  std::vector<std::pair<std::string, std::string>> packets;
  for (int v = 5; v <= 8; ++v)
    for (unsigned layout : {0x01u, 0x03u, 0x11u}) {
      packetfixture::LegacyOptions o;
      o.contentFlags = layout;
      packets.emplace_back("version " + std::to_string(v) + " layout " + std::to_string(layout),
                           packetfixture::legacyPacket(v, o));
    }
  for (const char* q : {"[$(CO)]C-,=C[N;X3;H1;R2;!a]", "[C,N,O;!R]~[#6;D2]!@[c;r6]", "C~~(2-4;r5)C",
                        "c1ccc2ccccc2c1[N+](=O)[O-]"})
    packets.emplace_back(q, bytesOf(fromSmiles(q).asBinString(false)));
  Chemical flat = fromSmiles("CC(=O)N");
  flat->setDim(2, false);
  packets.emplace_back("2D", bytesOf(flat.makeCopy()->asBinString(false)));
  packets.emplace_back("no coordinates", bytesOf(flat.makeCopy()->asBinString(true)));
  Chemical ring = chemFrom(std::vector<int>(300, EL_C), {});
  for (int k = 0; k < 300; ++k) ring->addBond(S_BO(k, (k + 1) % 300, BT_SINGLE));
  ring->calcConnectivity(0);
  packets.emplace_back("300 atoms", bytesOf(ring.asBinString(true)));
  for (const auto& [what, p] : packets) {
    Chemical whole = readBack(p);
    ASSERT_GT(whole->nAtoms(), 0) << what;
    PacketGraph g;
    ASSERT_TRUE(readPacketGraph(p.data(), int(p.size()), g)) << what;
    EXPECT_TRUE(sameGraph(g, whole)) << what;
    int read = 0;
    for (size_t cut = 1; cut < p.size(); ++cut) {
      PacketGraph part;
      if (!readPacketGraph(p.data(), int(cut), part)) continue;
      ++read;
      EXPECT_TRUE(sameGraph(part, whole)) << what << " cut at " << cut;
    }
    // The lists, rings and sections after the bonds are not needed.
    EXPECT_GT(read, 0) << what;
  }
  for (int v = 0; v <= 4; ++v) {
    const std::string p = packetfixture::legacyPacket(v);
    PacketGraph g;
    EXPECT_FALSE(readPacketGraph(p.data(), int(p.size()), g)) << v;
    EXPECT_GT(readBack(p)->nAtoms(), 0) << v;
  }
  PacketGraph none;
  EXPECT_FALSE(readPacketGraph(packets[0].second.data(), -1, none));
}

// Fragment numbers a byte cannot hold are written in two bytes even while
// the fragment count fits one, and read back as written.
TEST(ChemPacket, FragmentNumbersBeyondAByteReadBack) {
  for (int frag : {-31488, -1, 300}) {
    Chemical c = fromSmiles("CCO");
    c->nFrags = 1;
    c->atom(1).frag = int16_t(frag);
    KivString p = c.asBinString(false);
    ASSERT_FALSE(p.isNull());
    Chemical b;
    ASSERT_EQ(b.from_bin_packet(p.data(), p.length(), 0, 0), p.length()) << frag;
    EXPECT_EQ(b->atom(1).frag, frag);
    EXPECT_EQ(b.asBinString(false), Chemical(b).asBinString(false));
    Chemical again;
    KivString q = b.asBinString(false);
    ASSERT_EQ(again.from_bin_packet(q.data(), q.length(), 0, 0), q.length());
    EXPECT_EQ(again.asBinString(false), q) << frag;
  }
}

// A bond's direction marks are kept as read where the atoms have
// coordinates, and written again as they were.
TEST(ChemPacket, DirectionMarksReadBackWithCoordinates) {
  for (float x : {1.f, -std::numeric_limits<float>::infinity()}) {
    Chemical c = fromSmiles("CCO");
    c->atom(0).x = x;
    c->bond(1).flags |= BO_DIR_DOWN;
    KivString p = c.asBinString(false);
    ASSERT_FALSE(p.isNull());
    Chemical b;
    ASSERT_EQ(b.from_bin_packet(p.data(), p.length(), 0, 0), p.length()) << x;
    EXPECT_NE(b->dim(), 0) << x;
    EXPECT_EQ(b->bond(1).flags & (BO_DIR_UP | BO_DIR_DOWN), uint32_t(BO_DIR_DOWN)) << x;
    KivString q = b.asBinString(false);
    Chemical again;
    ASSERT_EQ(again.from_bin_packet(q.data(), q.length(), 0, 0), q.length());
    EXPECT_EQ(again.asBinString(false), q) << x;
  }
}

// Damaged packets: counts beyond the bytes, codes outside the tables,
// nesting beyond the limit.
TEST(ChemPacket, DamagedPacketsAreRefused) {
  const std::string good = packetfixture::legacyPacket(8);
  const size_t atoms = 13, firstElement = 15 + 12 + 3 + 8;
  const size_t lists = good.size() - 6 - 10 - 6;  // before the rings, two entries, the list head
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
  } cases[] = {
      {"atom count beyond the bytes", atoms, std::string("\x30\x75", 2)},
      {"negative atom count", atoms, std::string("\xFF\xFF", 2)},
      {"element beyond the table", firstElement, std::string("\xF4\x01", 2)},
      {"sub-query without its component", firstElement, std::string("\xA1\x00", 2)},
      {"list count beyond the bytes", lists, std::string("\x00\x40", 2)},
      {"seventeen list entries", lists + 5, std::string("\x11", 1)},
  };
  for (const Case& t : cases) {
    std::string p = good;
    p.replace(t.at, t.bytes.size(), t.bytes);
    Chemical c;
    EXPECT_EQ(c.from_bin_packet(p.data(), int(p.size()), 0, 0), 0) << t.what;
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(c->nAtoms(), 0) << t.what;
  }
  // Components nested one level beyond the limit.
  std::string p = bytesOf(Chemical().asBinString(false));
  for (int depth = 0; depth < PACKET_MAX_NESTING; ++depth) {
    packetfixture::Bytes outer;
    outer.u8(8);
    outer.u32(CH_PACKET_COMPONENTS);
    for (int k = 0; k < 7; ++k) outer.u8(0);
    outer.u8(PK_SMALL);
    for (int k = 0; k < 4; ++k) outer.u16(0);
    outer.u8(1);
    p = outer.b + p;
  }
  Chemical deep;
  EXPECT_EQ(deep.from_bin_packet(p.data(), int(p.size()), 0, 0), 0);
  size_t one = 22;  // the outermost level removed fits the limit
  EXPECT_EQ(deep.from_bin_packet(p.data() + one, int(p.size() - one), 0, 0), int(p.size() - one));
}

// What the fields cannot hold is not written: no packet at all.
TEST(ChemPacket, WriterRefusesWhatThePacketCannotHold) {
  struct Case {
    const char* what;
    void (*make)(ChemicalData&);
  } cases[] = {
      {"32768 atoms",
       [](ChemicalData& d) {
         for (int i = 0; i < 32768; ++i) d.addAtom(S_KIV_AT());
       }},
      {"256 R-groups",
       [](ChemicalData& d) {
         for (int i = 0; i < 256; ++i) d.rgroups.append(GVector<Chemical>(0));
       }},
      {"256 members of an R-group",
       [](ChemicalData& d) { d.rgroups.append(GVector<Chemical>(256)); }},
      {"256 components", [](ChemicalData& d) { d.components = GVector<Chemical>(256); }},
      {"a bond end outside the atoms",
       [](ChemicalData& d) {
         d.addAtom(S_KIV_AT());
         d.addBond(S_BO(0, 1, BT_SINGLE));
       }},
  };
  for (const Case& t : cases) {
    Chemical c(new ChemicalData);
    t.make(*c.data());
    EXPECT_TRUE(c.asBinString(false).isNull()) << t.what;
    EXPECT_TRUE(c->props.isEmpty()) << t.what;
    EXPECT_EQ(c->flags & CH_PACKET_MARK, 0u) << t.what;
    // The variant's binary form fails instead of writing nothing.
    OBinStream s;
    EXPECT_FALSE(writeBinary(&s, KivVariant(c))) << t.what;
  }
  Chemical fits(new ChemicalData);
  for (int i = 0; i < 32767; ++i) fits->addAtom(S_KIV_AT());
  EXPECT_FALSE(fits.asBinString(true).isNull());
}

// A chemical value goes through the variant's binary form as the bare
// packet, inside a list of values too.
TEST(ChemPacket, VariantsCarryThePacket) {
  Chemical c = decorated();
  KivVariantVector list;
  list.append(KivVariant(c));
  list.append(KivVariant(7));
  list.append(KivVariant(fromSmiles("c1ccccc1O")));
  OBinStream s;
  ASSERT_TRUE(writeBinary(&s, list));
  IBinStream in(s);
  KivVariantVector back;
  ASSERT_TRUE(readBinary(&in, back));
  EXPECT_EQ(in.bytesLeft(), 0);
  ASSERT_EQ(back.size(), 3);
  ASSERT_EQ(back[0].type(), KV_Chemical);
  const Chemical& b = *back[0].chemicalPtr();
  EXPECT_STREQ(b->name.c_str(), "acetate");
  EXPECT_EQ(bytesOf(b.asBinString(false)), bytesOf(c.asBinString(false)));
  EXPECT_EQ(back[1].toInt(), 7);
  EXPECT_EQ(back[2].chemicalPtr()->data()->nAtoms(), 7);
  // A packet cut short fails the value.
  IBinStream cut(s.data(), s.length() - 10);
  KivVariantVector partial;
  EXPECT_FALSE(readBinary(&cut, partial));
}

TEST(ChemPacket, PropertyListRefusesForgedCounts) {
  GVector<S_CHEM_PROP> props;
  props.append(S_CHEM_PROP(KivString("a"), KivVariant(1)));
  props.append(S_CHEM_PROP(KivString("b"), KivVariant("two")));
  OBinStream s;
  ASSERT_TRUE(writeBinary(&s, props));
  IBinStream in(s);
  GVector<S_CHEM_PROP> back;
  ASSERT_TRUE(readBinary(&in, back));
  ASSERT_EQ(back.size(), 2);
  EXPECT_STREQ(back[1].second.toString().c_str(), "two");
  struct Case {
    int32_t count;
    bool ok;
  } cases[] = {{2, true}, {-1, false}, {1 << 30, false}, {3, false}};
  for (const Case& t : cases) {
    std::string b = bytesOf(s);
    std::memcpy(&b[0], &t.count, 4);
    IBinStream forged(b.data(), int64_t(b.size()));
    GVector<S_CHEM_PROP> out;
    EXPECT_EQ(readBinary(&forged, out), t.ok) << t.count;
  }
}

TEST(ChemPacket, ConformationBlob) {
  GVector<WPoint> points;
  points.append(WPoint(1, 2, 3));
  points.append(WPoint(-4, 0.5f, 6));
  KivString blob = conf2bin(points);
  ASSERT_EQ(blob.length(), 8 + 24);
  EXPECT_EQ(uint8_t(blob[0]), 0xC2);
  EXPECT_EQ(uint8_t(blob[3]), 0x39);
  GVector<WPoint> out;
  out.append(WPoint(9, 9, 9));
  int used = 0;
  ASSERT_TRUE(bin2conf(blob, out, &used));
  EXPECT_EQ(used, 32);
  ASSERT_EQ(out.size(), 3);
  EXPECT_FLOAT_EQ(out[2].y, 0.5f);
  EXPECT_FLOAT_EQ(out[2].z, 6);

  KivString empty = conf2bin(GVector<WPoint>());
  EXPECT_EQ(empty.length(), 8);
  GVector<WPoint> none;
  ASSERT_TRUE(bin2conf(empty, none, &used));
  EXPECT_EQ(used, 8);
  EXPECT_EQ(none.size(), 0);

  struct Case {
    KivString blob;
  } bad[] = {{KivString(blob.data(), 7)},
             {KivString(blob.data(), blob.length() - 1)},
             {KivString("\x01\x02\x03\x04\x00\x00\x00\x00", 8)}};
  for (const Case& t : bad) {
    GVector<WPoint> keep;
    keep.append(WPoint());
    EXPECT_FALSE(bin2conf(t.blob, keep, &used));
    EXPECT_EQ(keep.size(), 1);
  }
}

}  // namespace chempacket_test
