// Tests of the chemical binary packet: the corpus written, read and
// rewritten byte for byte, every section carried, the header marks and the
// shared-body rule, the size-dependent layouts, the hand-built layouts of
// versions 0 to 8, damaged and cut packets refused without reading past
// them, the writer's refusals, the variant's binary form, the property list
// and the conformation blob.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/kivvariant.h"
#include "base/ubinstream.h"
#include "chem/model/chempacket.h"
#include "tests/chem/chemfixture.h"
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

}  // namespace chempacket_test
