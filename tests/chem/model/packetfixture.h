// Chemical binary packets built byte by byte, without the writer: a
// little-endian byte builder and one small chemical in the layout of each
// packet version 0 to 8 (the packet tests and the fuzz seeds).
#ifndef VKB_TESTS_CHEM_MODEL_PACKETFIXTURE_H
#define VKB_TESTS_CHEM_MODEL_PACKETFIXTURE_H

#include <cstdint>
#include <cstring>
#include <string>

namespace packetfixture {

struct Bytes {
  std::string b;
  void u8(unsigned v) { b.push_back(char(v & 0xFF)); }
  void u16(unsigned v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void f64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    u32(uint32_t(v));
    u32(uint32_t(v >> 32));
  }
  void raw(const std::string& s) { b += s; }
};

// The small chemical of the legacy layouts: a three-membered ring of C, C
// and O (the O charged -1), bonds 0-1, 1-2, 2-0, and one atom list on atom
// 3 with the entries N and O.
struct LegacyAtom {
  double x, y, z;
  int element, charge12;
  unsigned cipRank, frag;
};
inline const LegacyAtom kLegacyAtoms[3] = {
    {1.0, 2.0, 3.0, 6, 0, 10, 1}, {-1.0, 0.5, 0.0, 6, 0, 10, 1}, {0.0, -1.5, 0.25, 8, -12, 30, 1}};

// What a version's layout can say beyond the common atoms, bonds and list.
struct LegacyOptions {
  unsigned flags = 0;             // the chemical's flags word
  uint32_t atomFlags = 0;         // flags word of every atom
  uint32_t legacyWord = 0;        // versions 0 to 4: the word after it
  bool chiralByte = false;        // versions 0 to 2
  unsigned fragBytes = 1;         // versions 7 and 8: the fragment field
  unsigned contentFlags = 0x01;   // PK_SMALL
  unsigned bondType = 1;
};

// The packet of the legacy chemical in the layout of version v.
inline std::string legacyPacket(int v, const LegacyOptions& o = LegacyOptions()) {
  Bytes p;
  p.u8(unsigned(v));
  if (v <= 2) {
    p.u8(0);
    p.u8(o.chiralByte ? 1 : 0);
  }
  p.u32(o.flags);
  p.u8(1);  // fragments
  for (int k = 0; k < 6; ++k) p.u8(k == 5 ? 1 : 0);  // one ring of another size than 5, 6
  p.u8(o.contentFlags);
  p.u16(3);
  const bool coords = !(o.contentFlags & 0x02);
  for (const LegacyAtom& a : kLegacyAtoms) {
    if (coords) {
      if (v <= 5) {
        p.f64(a.x);
        p.f64(a.y);
        p.f64(a.z);
      } else {
        p.f32(float(a.x));
        p.f32(float(a.y));
        if (v < 8 || !(o.contentFlags & 0x10)) p.f32(float(a.z));
      }
    }
    p.u8(0);  // massDiff
    if (v >= 2) {
      p.u8(3);  // hyb
      p.u8(0);  // sybylType
    }
    p.u32(o.atomFlags);
    if (v <= 4) p.u32(o.legacyWord);
    p.u32(v <= 3 ? 0x0003u : 0x03u);  // one ring of three
    p.u16(unsigned(a.element));
    p.u16(uint16_t(int16_t(a.charge12)));
    if (v == 4) p.u16(a.cipRank);
    if (v >= 5) {
      p.u8(0x08);  // the encoded valence byte only: a plain atom
      p.u8(0x10);
      p.u16(a.cipRank);
    }
    if (v >= 7) p.u16(o.fragBytes);
  }
  const unsigned bonds[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  p.u16(3);
  for (const auto& b : bonds) {
    p.u8(b[0]);
    p.u8(b[1]);
    p.u8(o.bondType);
    p.u8(0);     // stereo
    p.u8(0);     // topology
    p.u32(0);    // flags
    p.u8(1);     // inRing
  }
  p.u16(1);  // one atom list
  p.u16(3);
  p.u8(1);
  p.u8(2);
  for (int e : {7, 8}) {
    p.u16(unsigned(e));
    p.u16(0);
    if (v >= 5) p.u8(0);  // no query bytes
  }
  if (v >= 5) {
    p.u16(1);
    p.u8(3);
    for (unsigned m : {0u, 1u, 2u}) p.u8(m);
  }
  return p.b;
}

}  // namespace packetfixture

#endif
