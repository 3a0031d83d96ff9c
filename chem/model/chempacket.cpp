// The chemical binary packet (layout in chem/model/chempacket.h): the
// writer, the reader of versions 0 to 8 with the perception a read body
// gets, the handle's entry points, the binary form of the SD property list
// and the conformation blob.
//
// Packets come from project files and page tables: every read is held to
// the bytes the caller gives, a count is checked against the bytes left
// before anything is sized by it, nested packets share the bound and nest
// to a fixed depth, and a packet that cannot be read leaves an empty body.
// The writer refuses what the reader would take back as another chemical
// (counts beyond their fields, bond ends outside the atoms).
#include "chem/model/chempacket.h"

#include <cstring>  // for memcpy
#include <memory>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "chem/model/cipranks.h"  // for CIP_AROMATIC_HALF

namespace chempacket_cpp {

// The fewest bytes an atom record (version 0 or 1 without coordinates:
// massDiff, flags, legacy word, ring sizes, element, charge), a bond (one-
// byte ends), an atom list and a ring take: counts are checked with them.
constexpr size_t kMinAtomBytes = 17;
constexpr size_t kMinBondBytes = 10;
constexpr size_t kMinListBytes = 4;
constexpr uint16_t kRankField = 0xFFFF;  // ranks above it are saturated
const char* const kNameProp = "NAME_";

// Chemicals being written or read inside one another, for the depth limit.
thread_local int nesting = 0;

struct NestGuard {
  NestGuard() { ++nesting; }
  ~NestGuard() { --nesting; }
  NestGuard(const NestGuard&) = delete;
  NestGuard& operator=(const NestGuard&) = delete;
};

// ---- writing ----

// Little-endian bytes of a packet being built.
struct Out {
  std::string b;
  void u8(unsigned v) { b.push_back(char(v & 0xFF)); }
  void u16(unsigned v) {
    char t[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    b.append(t, 2);
  }
  void u32(uint32_t v) {
    char t[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    b.append(t, 4);
  }
  void f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void bytes(const char* p, size_t n) { b.append(p, n); }
  void text32(const KivString& t) {
    u32(uint32_t(t.length()));
    bytes(t.data(), size_t(t.length()));
  }
};

// The byte holding op, negate and rgroupNum.
unsigned lastByte(const S_KIV_AT_COMMON& c) {
  return unsigned(c.op) | unsigned(c.negate) << 2 | unsigned(c.spare11) << 3 |
         unsigned(c.rgroupNum) << 4;
}

// Element, sign-extended charge, then the query mask and the non-zero
// query bytes it announces.
void putCommon(Out& o, const S_KIV_AT_COMMON& c) {
  o.u16(uint16_t(c.element));
  o.u16(uint16_t(int16_t(c.charge)));
  unsigned mask = 0;
  char q[8];
  int n = 0;
  auto add = [&](unsigned bit, unsigned v) {
    if (!(v & 0xFF)) return;
    mask |= bit;
    q[n++] = char(v);
  };
  add(0x01, uint8_t(c.subst));
  add(0x02, c.connect);
  add(0x04, c.hCount);
  // noH is stored inverted, so a plain atom writes 0x10 and an R label that
  // must not match hydrogen (valence 0) writes nothing.
  unsigned v = unsigned(c.valence) | (c.noH ? 0u : 0x10u) | (c.carbonOnly ? 0x20u : 0u);
  if (v & 0x1F) {
    mask |= 0x08;
    q[n++] = char(v);
  }
  add(0x10, uint8_t(c.ringCount));
  add(0x20, unsigned(c.ringSize) | unsigned(c.ringQuery) << 4);
  add(0x40, unsigned(c.hybQuery) | unsigned(c.aroQuery) << 4);
  add(0x80, lastByte(c));
  o.u8(mask);
  o.bytes(q, size_t(n));
}

// Whether the packet can carry the chemical so that it reads back as the
// same chemical.
bool fits(const ChemicalData& c) {
  const int n = c.nAtoms();
  if (n > PACKET_MAX_COUNT || c.nBonds() > PACKET_MAX_COUNT) return false;
  for (int k = 0; k < c.nBonds(); ++k)
    if (c.bond(k).atomA >= n || c.bond(k).atomB >= n) return false;
  if (c.atomLists) {
    if (c.atomLists->count > PACKET_MAX_COUNT) return false;
    for (int k = 0; k < c.atomLists->count; ++k)
      if ((*c.atomLists)[k].count > 16) return false;
  }
  if (c.rings.size() > PACKET_MAX_COUNT) return false;
  for (const GVector<uint16_t>& r : c.rings)
    if (r.size() > PACKET_MAX_BYTE_COUNT) return false;
  if (c.rgroups.size() > PACKET_MAX_BYTE_COUNT) return false;
  for (const GVector<Chemical>& g : c.rgroups)
    if (g.size() > PACKET_MAX_BYTE_COUNT) return false;
  if (c.components.size() > PACKET_MAX_BYTE_COUNT) return false;
  if (c.atomKr.size() > 0xFFFF || c.atomEx.size() > 0xFFFF) return false;
  if (c.texts && c.texts->count > PACKET_MAX_COUNT) return false;
  for (int k = 0; k < c.nBonds(); ++k)
    if (c.bond(k).smAtts.size() > 0xFFFF) return false;
  return true;
}

bool anyAtomText(const ChemicalData& c) {
  for (int i = 0; i < c.nAtoms(); ++i)
    if (!c.atom(i).text.isEmpty()) return true;
  return false;
}

// A fragment number the one-byte field cannot hold (above 255 or below 0):
// such numbers need the two-byte field, read as written only when marked.
bool anyFragBeyondByte(const ChemicalData& c) {
  for (int i = 0; i < c.nAtoms(); ++i)
    if (c.atom(i).frag < 0 || c.atom(i).frag > 255) return true;
  return false;
}

// The chemical's flags with the packet's marks as the writer sets them;
// marks of an earlier write that no longer apply are cleared.
uint32_t markedFlags(const ChemicalData& c) {
  uint32_t f = c.flags & ~(CH_PACKET_COMPONENTS | CH_PACKET_TEXTS | CH_PACKET_MANY_FRAGS);
  f |= CH_PACKET_MARK | CH_PACKET_TRAILER | CH_PACKET_PROPS;  // "NAME_" is always there
  if (c.nFrags > 255 || anyFragBeyondByte(c)) f |= CH_PACKET_MANY_FRAGS;
  if ((c.texts && c.texts->count > 0) || anyAtomText(c)) f |= CH_PACKET_TEXTS;
  if (!c.components.isEmpty()) f |= CH_PACKET_COMPONENTS;
  return f;
}

// The name becomes the value of the first "NAME_" property (any case), or
// of a new last one.
void putName(GVector<S_CHEM_PROP>& props, const KivString& name) {
  KivVariant v(name.isNull() ? KivString("") : name);
  KivString key(kNameProp);
  for (int i = 0; i < props.size(); ++i)
    if (props[i].first.length() == key.length() && props[i].first.equals(key, CaseInsensitive)) {
      props.r(i).second = v;
      return;
    }
  props.append(S_CHEM_PROP(key, v));
}

uint8_t contentFlags(const ChemicalData& c, bool noCoords) {
  uint8_t cf = 0;
  if (c.nAtoms() <= 255) cf |= PK_SMALL;
  if (noCoords) cf |= PK_NO_COORDS;
  for (int i = 0; i < c.nAtoms(); ++i)
    if (!(c.atom(i).partialCharge == 0)) {  // NaN too
      cf |= PK_CHARGES;
      break;
    }
  if (!c.rgroups.isEmpty()) cf |= PK_RGROUPS;
  if (c.dim() == 2) cf |= PK_2D;
  if (!c.atomKr.isEmpty()) cf |= PK_ATOM_KR;
  for (int k = 0; k < c.nBonds(); ++k)
    if (c.bond(k).type == BT_DISTANCE) {
      cf |= PK_DISTANCE;
      break;
    }
  if (!c.atomEx.isEmpty()) cf |= PK_ATOM_EX;
  return cf;
}

// A nested chemical's packet after the others; false when it has none.
bool putNested(Out& o, const Chemical& c) {
  KivString p = c.asBinString(false);
  if (p.isNull()) return false;
  o.bytes(p.data(), size_t(p.length()));
  return true;
}

void putIndex(Out& o, bool small, unsigned i) {
  if (small) o.u8(i);
  else o.u16(i);
}

void putAtoms(Out& o, const ChemicalData& c, uint8_t cf, int& nTexts, bool& maps) {
  const bool coords = !(cf & PK_NO_COORDS), z = !(cf & PK_2D);
  for (int i = 0; i < c.nAtoms(); ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (coords) {
      o.f32(a.x);
      o.f32(a.y);
      if (z) o.f32(a.z);
    }
    o.u8(uint8_t(a.massDiff));
    o.u8(a.hyb);
    o.u8(a.sybylType);
    o.u32(a.flags);
    o.u32(a.ringSizes);
    putCommon(o, a.common);
    o.u16(a.cipRank > kRankField ? kRankField : a.cipRank);
    o.u16(uint16_t(a.frag));
    if (!a.text.isEmpty()) ++nTexts;
    if (a.mapNum || a.parity) maps = true;
  }
}

int putBonds(Out& o, const ChemicalData& c, bool small) {
  int smarts = 0;
  o.u16(unsigned(c.nBonds()));
  for (int k = 0; k < c.nBonds(); ++k) {
    const S_BO& b = c.bond(k);
    putIndex(o, small, b.atomA);
    putIndex(o, small, b.atomB);
    o.u8(b.type);
    o.u8(b.stereo);
    o.u8(b.topology);
    o.u32(b.flags);
    o.u8(b.inRing);
    if (b.smAtts.size() > 1) ++smarts;
  }
  return smarts;
}

void putListsAndRings(Out& o, const ChemicalData& c, bool small) {
  int nl = c.atomLists ? c.atomLists->count : 0;
  o.u16(unsigned(nl));
  for (int k = 0; k < nl; ++k) {
    const S_ALS& l = (*c.atomLists)[k];
    o.u16(l.atom);
    o.u8(l.listKind);
    o.u8(l.count);
    for (int e = 0; e < l.count; ++e) putCommon(o, l.items[e]);
  }
  o.u16(unsigned(c.rings.size()));
  for (const GVector<uint16_t>& r : c.rings) {
    o.u8(unsigned(r.size()));
    for (uint16_t m : r) putIndex(o, small, m);
  }
}

void putTexts(Out& o, const ChemicalData& c, int nTexts) {
  int n = c.texts ? c.texts->count : 0;
  o.u16(unsigned(n));
  for (int k = 0; k < n; ++k) {
    const S_TEXT_ENTRY& e = (*c.texts)[k];
    o.f32(e.x);
    o.f32(e.y);
    o.text32(e.text);
    o.u32(e.aux);
  }
  o.u16(unsigned(nTexts));
  for (int i = 0; i < c.nAtoms(); ++i)
    if (!c.atom(i).text.isEmpty()) {
      o.u16(unsigned(i));
      o.text32(c.atom(i).text);
    }
}

void putTrailer(Out& o, const ChemicalData& c, int smartsBonds, bool maps) {
  uint32_t tf = (smartsBonds ? PK_TRAILER_SMARTS_BONDS : 0u) | (maps ? PK_TRAILER_MAPS : 0u);
  o.u32(tf);
  if (smartsBonds) {
    o.u16(unsigned(smartsBonds));
    for (int k = 0; k < c.nBonds(); ++k) {
      const GVector<S_BO_SM_ATTS>& sm = c.bond(k).smAtts;
      if (sm.size() <= 1) continue;
      o.u16(unsigned(k));
      o.u16(unsigned(sm.size()));
      for (const S_BO_SM_ATTS& s : sm) {
        const char rec[7] = {char(s.type), char(s.ring), char(s.logic), 0, 0, 0, 0};
        o.bytes(rec, 7);
      }
    }
  }
  if (maps)
    for (int i = 0; i < c.nAtoms(); ++i) {
      o.u16(c.atom(i).mapNum);
      o.u16(c.atom(i).parity);
    }
}

// The packet of c as marked by flags and props; the null string when a
// nested chemical or a property cannot be written.
KivString write(const ChemicalData& c, uint32_t flags, const GVector<S_CHEM_PROP>& props,
                bool noCoords) {
  NestGuard guard;
  if (nesting > PACKET_MAX_NESTING) return KivString();
  const uint8_t cf = contentFlags(c, noCoords);
  const bool small = cf & PK_SMALL;
  Out o;
  o.b.reserve(size_t(64 + 36 * c.nAtoms() + 12 * c.nBonds()));
  o.u8(PACKET_VERSION);
  o.u32(flags);
  o.u8(c.nFrags > 255 ? 0 : c.nFrags);
  const uint8_t counts[6] = {c.nAroRings5, c.nAroRings6, c.nAroRingsOther,
                             c.nRings5,    c.nRings6,    c.nRingsOther};
  for (uint8_t v : counts) o.u8(v);
  o.u8(cf);
  o.u16(unsigned(c.nAtoms()));
  int nTexts = 0;
  bool maps = false;
  putAtoms(o, c, cf, nTexts, maps);
  int smartsBonds = putBonds(o, c, small);
  putListsAndRings(o, c, small);
  if (cf & PK_CHARGES)
    for (int i = 0; i < c.nAtoms(); ++i) o.f32(c.atom(i).partialCharge);
  if (cf & PK_RGROUPS) {
    o.u8(unsigned(c.rgroups.size()));
    for (const GVector<Chemical>& g : c.rgroups) {
      o.u8(unsigned(g.size()));
      for (const Chemical& m : g)
        if (!putNested(o, m)) return KivString();
    }
  }
  if (cf & PK_ATOM_KR) {
    o.u16(unsigned(c.atomKr.size()));
    for (const S_KIV_AT_KR& r : c.atomKr) o.bytes(reinterpret_cast<const char*>(r.bytes), 4);
  }
  if (cf & PK_DISTANCE) {
    o.u8(12);
    for (int k = 0; k < c.nBonds(); ++k)
      if (c.bond(k).type == BT_DISTANCE) o.bytes(reinterpret_cast<const char*>(c.bond(k).dist), 12);
  }
  if (cf & PK_ATOM_EX) {
    o.u16(unsigned(c.atomEx.size()));
    for (const S_KIV_AT_EX& x : c.atomEx) o.text32(x.toString());
  }
  if (flags & CH_PACKET_TEXTS) putTexts(o, c, nTexts);
  if (flags & CH_PACKET_COMPONENTS) {
    o.u8(unsigned(c.components.size()));
    for (const Chemical& m : c.components)
      if (!putNested(o, m)) return KivString();
  }
  OBinStream list;
  if (!writeBinary(&list, props)) return KivString();
  o.bytes(list.data(), size_t(list.length()));
  putTrailer(o, c, smartsBonds, maps);
  return KivString(o.b.data(), int(o.b.size()));
}

// ---- reading ----

// Little-endian reads from [s, s + lim); a read past the end fails, and
// every read after a failure fails too.
struct In {
  const uint8_t* s;
  size_t pos, lim;
  bool ok;

  bool need(size_t n) {
    if (ok && n <= lim - pos) return true;
    ok = false;
    return false;
  }
  unsigned u8() { return need(1) ? s[pos++] : 0u; }
  unsigned u16() {
    if (!need(2)) return 0;
    unsigned v = unsigned(s[pos]) | unsigned(s[pos + 1]) << 8;
    pos += 2;
    return v;
  }
  uint32_t u32() {
    if (!need(4)) return 0;
    uint32_t v = uint32_t(s[pos]) | uint32_t(s[pos + 1]) << 8 | uint32_t(s[pos + 2]) << 16 |
                 uint32_t(s[pos + 3]) << 24;
    pos += 4;
    return v;
  }
  float f32() {
    uint32_t v = u32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  double f64() {
    uint64_t lo = u32(), hi = u32();
    uint64_t v = lo | hi << 32;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  const char* take(size_t n) {
    if (!need(n)) return nullptr;
    const char* p = reinterpret_cast<const char*>(s + pos);
    pos += n;
    return p;
  }
  KivString text32() {
    uint32_t n = u32();
    const char* p = take(n);
    return p ? KivString(p, int(n)) : KivString();
  }
  size_t left() const { return ok ? lim - pos : 0; }
  // n records of at least min bytes each can still follow.
  bool room(long n, size_t min) {
    if (n < 0 || size_t(n) > left() / min) ok = false;
    return ok;
  }
};

// Versions 0 to 3 keep up to four ring sizes in nibbles; each one, up to
// the first zero, becomes a byte.
uint32_t sizesFromNibbles(uint32_t w) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    uint32_t n = (w >> (4 * k)) & 15;
    if (!n) break;
    out |= n << (8 * k);
  }
  return out;
}

// Query bytes of versions 5 to 8. Without the valence byte the atom must
// not match hydrogen: the writer leaves the byte out only then.
void getQuery(In& in, S_KIV_AT_COMMON& c) {
  unsigned mask = in.u8(), v;
  if (mask & 0x01) c.subst = int8_t(in.u8());
  if (mask & 0x02) c.connect = in.u8() & 15;
  if (mask & 0x04) c.hCount = uint8_t(in.u8());
  if (mask & 0x08) {
    v = in.u8();
    c.valence = v & 15;
    c.noH = !(v & 0x10);
    c.carbonOnly = (v >> 5) & 1;
  } else {
    c.noH = 1;
  }
  if (mask & 0x10) c.ringCount = int8_t(in.u8());
  if (mask & 0x20) {
    v = in.u8();
    c.ringSize = v & 15;
    c.ringQuery = v >> 4;
  }
  if (mask & 0x40) {
    v = in.u8();
    c.hybQuery = v & 15;
    c.aroQuery = v >> 4;
  }
  if (mask & 0x80) {
    v = in.u8();
    c.op = v & 3;
    c.negate = (v >> 2) & 1;
    c.spare11 = (v >> 3) & 1;
    c.rgroupNum = v >> 4;
  }
}

bool validElement(int e) { return e >= 0 && e < EL_COUNT; }

// Element and charge (the charge's low byte), then the query bytes from
// version 5 on.
void getCommon(In& in, int version, S_KIV_AT_COMMON& c) {
  c.element = int16_t(in.u16());
  c.charge = int8_t(in.u16() & 0xFF);
  if (version >= 5) getQuery(in, c);
  if (!validElement(c.element)) in.ok = false;
}

// Versions 0 to 4 follow the atom flags with a legacy word: radicals in
// bits 2-3, the substitution count in bits 4-5, the two chirality labels
// in bits 0-1 and the list mark in bit 9.
void takeLegacyWord(uint32_t w, S_KIV_AT& a) {
  a.flags &= ~((1u << 21) - 1);
  a.flags = (a.flags & ~AT_RADICAL_MASK) | ((w >> 2) & 3) << AT_RADICAL_SHIFT;
  if (w & 1) a.flags |= AT_CHIR_S;
  if (w & 2) a.flags |= AT_CHIR_R;
  if (w & (1u << 9)) a.flags |= AT_IS_LIST;
  a.common.subst = int8_t((w >> 4) & 3);
}

void getAtom(In& in, int version, uint8_t cf, bool manyFrags, S_KIV_AT& a) {
  if (!(cf & PK_NO_COORDS)) {
    if (version <= 5) {
      a.x = float(in.f64());
      a.y = float(in.f64());
      a.z = float(in.f64());
    } else {
      a.x = in.f32();
      a.y = in.f32();
      if (version < 8 || !(cf & PK_2D)) a.z = in.f32();
    }
  }
  a.massDiff = int8_t(in.u8());
  if (version >= 2) {
    a.hyb = uint8_t(in.u8());
    a.sybylType = uint8_t(in.u8());
  }
  a.flags = in.u32();
  if (version <= 4) takeLegacyWord(in.u32(), a);
  uint32_t sizes = in.u32();
  a.ringSizes = version <= 3 ? sizesFromNibbles(sizes) : sizes;
  getCommon(in, version, a.common);
  if (version >= 4) a.cipRank = in.u16();
  if (version >= 7) {
    unsigned f = in.u16();
    a.frag = int16_t(manyFrags ? f : f & 0xFF);
  }
}

unsigned getIndex(In& in, bool small) { return small ? in.u8() : in.u16(); }

// What the sections after the atoms need to know of the packet's atoms
// and bonds: where each one went (-1: dropped) and the distance bonds.
struct Maps {
  std::vector<int> atom, bond, distance;
  int kept(unsigned i) const { return i < atom.size() ? atom[i] : -1; }
  int keptBond(unsigned k) const { return k < bond.size() ? bond[k] : -1; }
};

// The maps of the reads in progress on this thread, one per nesting
// level: a search reads row after row, each into the room of the last.
struct MapsLease {
  MapsLease() {
    static thread_local std::vector<std::unique_ptr<Maps>> pool;
    if (int(pool.size()) <= depth) pool.emplace_back(new Maps);
    m = pool[size_t(depth++)].get();
    m->atom.clear();
    m->bond.clear();
    m->distance.clear();
  }
  ~MapsLease() { --depth; }
  MapsLease(const MapsLease&) = delete;
  MapsLease& operator=(const MapsLease&) = delete;
  Maps* m;
  static thread_local int depth;
};
thread_local int MapsLease::depth = 0;

bool getAtoms(In& in, ChemicalData& c, int version, uint8_t cf, int fragFilter, Maps& m) {
  long n = int16_t(in.u16());
  if (!in.room(n, kMinAtomBytes)) return false;
  m.atom.assign(size_t(n), -1);
  c.atoms = new FastArray<S_KIV_AT>(int(n));
  c.atoms->count = 0;
  const bool manyFrags = c.flags & CH_PACKET_MANY_FRAGS;
  for (long i = 0; i < n; ++i) {
    S_KIV_AT& a = c.atoms->block[c.atoms->count];
    getAtom(in, version, cf, manyFrags, a);
    if (!in.ok) {
      a = S_KIV_AT();
      return false;
    }
    if (fragFilter == 0 || a.frag == 0 || a.frag == fragFilter)
      m.atom[size_t(i)] = c.atoms->count++;
    else
      a = S_KIV_AT();  // the slot takes the next atom
  }
  return true;
}

bool getBonds(In& in, ChemicalData& c, bool small, Maps& m) {
  long n = int16_t(in.u16());
  if (!in.room(n, kMinBondBytes)) return false;
  m.bond.assign(size_t(n), -1);
  c.bonds = new FastArray<S_BO>(int(n));
  c.bonds->count = 0;
  for (long k = 0; k < n; ++k) {
    S_BO b;
    unsigned ea = getIndex(in, small), eb = getIndex(in, small);
    b.type = uint8_t(in.u8());
    if (b.type > BT_DISTANCE) b.type = BT_SINGLE;
    b.stereo = in.u8() & 15;
    b.topology = in.u8() & 15;
    b.flags = in.u32();
    b.inRing = uint8_t(in.u8());
    if (!in.ok) return false;
    int ka = m.kept(ea), kb = m.kept(eb);
    int at = -1;
    if (ka >= 0 && kb >= 0 && ka != kb) {
      b.atomA = uint16_t(ka);
      b.atomB = uint16_t(kb);
      c.bonds->append(b);
      at = c.bonds->count - 1;
    }
    m.bond[size_t(k)] = at;
    if (b.type == BT_DISTANCE) m.distance.push_back(at);
  }
  return true;
}

bool getLists(In& in, ChemicalData& c, int version, const Maps& m) {
  long n = int16_t(in.u16());
  if (!in.room(n, kMinListBytes)) return false;
  if (n == 0) return true;
  c.atomLists = new Array<S_ALS>(int(n));
  c.atomLists->count = 0;
  for (long k = 0; k < n; ++k) {
    S_ALS& l = c.atomLists->block[c.atomLists->count];
    l = S_ALS();
    unsigned atom = in.u16();
    l.listKind = uint8_t(in.u8());
    unsigned count = in.u8();
    if (count > 16) return false;
    l.count = uint8_t(count);
    for (unsigned e = 0; e < count; ++e) getCommon(in, version, l.items[e]);
    if (!in.ok) return false;
    int kept = atom ? m.kept(atom - 1) : -1;
    if (kept < 0) continue;
    l.atom = uint16_t(kept + 1);
    ++c.atomLists->count;
  }
  return true;
}

// A ring with a dropped member is dropped and no longer counted.
void uncountRing(ChemicalData& c, int size) {
  uint8_t& n = size == 5 ? c.nRings5 : size == 6 ? c.nRings6 : c.nRingsOther;
  if (n) --n;
}

bool readRingSection(In& in, ChemicalData& c, bool small, const Maps& m) {
  long n = int16_t(in.u16());
  if (!in.room(n, 1)) return false;
  // The list is sized once: growing it ring by ring reallocated and
  // copied it on every few rings of each row a search decodes.
  if (n > 0) {
    c.rings = GVector<GVector<uint16_t>>();
    c.rings.reserve(int(n));
  }
  for (long k = 0; k < n; ++k) {
    unsigned size = in.u8();
    if (!in.room(long(size), small ? 1 : 2)) return false;
    GVector<uint16_t> ring(static_cast<int>(size));
    bool whole = true;
    for (unsigned j = 0; j < size; ++j) {
      int kept = m.kept(getIndex(in, small));
      whole = whole && kept >= 0;
      if (whole) ring.r(int(j)) = uint16_t(kept);
    }
    if (whole) c.rings.append(ring);
    else uncountRing(c, int(size));
  }
  return in.ok;
}

bool getCharges(In& in, ChemicalData& c, const Maps& m) {
  if (!in.room(long(m.atom.size()), 4)) return false;
  for (size_t i = 0; i < m.atom.size(); ++i) {
    float q = in.f32();
    if (m.atom[i] >= 0) c.atom(m.atom[i]).partialCharge = q;
  }
  return true;
}

// A chemical packed inside this one, read on the rest of the bytes.
bool getNested(In& in, bool bounded, int fragFilter, Chemical& out) {
  const char* p = reinterpret_cast<const char*>(in.s + in.pos);
  size_t left = in.lim - in.pos;
  int len = bounded ? int(left > size_t(INT32_MAX) ? INT32_MAX : left) : -1;
  int used = out.from_bin_packet(p, len, fragFilter, 0);
  if (used <= 0) return false;
  in.pos += size_t(used);
  return true;
}

bool getRGroups(In& in, ChemicalData& c, bool bounded, int fragFilter) {
  unsigned n = in.u8();
  for (unsigned e = 0; e < n && in.ok; ++e) {
    GVector<Chemical> group(0);
    unsigned members = in.u8();
    for (unsigned k = 0; k < members && in.ok; ++k) {
      Chemical member;
      if (!getNested(in, bounded, fragFilter, member)) return false;
      group.append(member);
    }
    c.rgroups.append(group);
  }
  return in.ok;
}

bool getAtomKr(In& in, ChemicalData& c) {
  long n = long(in.u16());
  if (!in.room(n, 4)) return false;
  for (long k = 0; k < n; ++k) {
    S_KIV_AT_KR r;
    std::memcpy(r.bytes, in.take(4), 4);
    c.atomKr.append(r);
  }
  return true;
}

bool getDistances(In& in, ChemicalData& c, const Maps& m) {
  size_t size = in.u8();
  for (int at : m.distance) {
    const char* p = in.take(size);
    if (!p) return false;
    if (at >= 0) std::memcpy(c.bond(at).dist, p, size < 12 ? size : 12);
  }
  return true;
}

bool getAtomEx(In& in, ChemicalData& c) {
  long n = long(in.u16());
  if (!in.room(n, 4)) return false;
  for (long k = 0; k < n && in.ok; ++k) {
    KivString t = in.text32();
    S_KIV_AT_EX x;
    x.fromString(t);
    if (in.ok) c.atomEx.append(x);
  }
  return in.ok;
}

bool getTexts(In& in, ChemicalData& c, const Maps& m) {
  long n = long(in.u16());
  if (!in.room(n, 16)) return false;
  for (long k = 0; k < n; ++k) {
    S_TEXT_ENTRY e;
    e.x = in.f32();
    e.y = in.f32();
    e.text = in.text32();
    e.aux = in.u32();
    if (!in.ok) return false;
    c.addText(e);
  }
  n = long(in.u16());
  if (!in.room(n, 6)) return false;
  for (long k = 0; k < n; ++k) {
    int at = m.kept(in.u16());
    KivString t = in.text32();
    if (!in.ok) return false;
    if (at >= 0) c.atom(at).text = t;
  }
  return true;
}

bool getTrailer(In& in, ChemicalData& c, const Maps& m) {
  uint32_t tf = in.u32();
  if (tf & PK_TRAILER_SMARTS_BONDS) {
    long n = long(in.u16());
    if (!in.room(n, 4)) return false;
    for (long k = 0; k < n; ++k) {
      int at = m.keptBond(in.u16());
      long entries = long(in.u16());
      if (!in.room(entries, 7)) return false;
      for (long j = 0; j < entries; ++j) {
        const char* p = in.take(7);
        S_BO_SM_ATTS s;
        s.type = uint8_t(p[0]);
        s.ring = uint8_t(p[1]);
        s.logic = uint8_t(p[2]);
        if (at >= 0) c.bond(at).smAtts.append(s);
      }
    }
  }
  if (tf & PK_TRAILER_MAPS) {
    if (!in.room(long(m.atom.size()), 4)) return false;
    for (size_t i = 0; i < m.atom.size(); ++i) {
      unsigned map = in.u16(), parity = in.u16();
      if (m.atom[i] < 0) continue;
      c.atom(m.atom[i]).mapNum = uint16_t(map);
      c.atom(m.atom[i]).parity = parity & 3;
    }
  }
  return in.ok;
}

// The SD property list over the bytes left; the reading goes on after
// what the list used, whether or not it was whole.
void getProps(In& in, ChemicalData& c, bool bounded) {
  int64_t left = bounded ? int64_t(in.lim - in.pos) : INT64_MAX / 2;
  IBinStream s(reinterpret_cast<const char*>(in.s + in.pos), left);
  readBinary(&s, c.props);
  int64_t used = s.position();
  in.pos += size_t(used < left ? used : left);
  int k = c.propIndexByName(KivString(kNameProp));
  if (k >= 0) {
    KivString name = c.props[k].second.toString();
    if (!name.isEmpty()) c.name = name;
  }
}

// A text as KivString::readBinary reads it, passed over; false for a
// length beyond the bytes.
bool skipText(IBinStream& s) {
  int n = 0;
  bool isNull = false;
  if (!s.readPackedLength(n, &isNull)) return false;
  return isNull || (n >= 0 && n <= s.bytesLeft() && s.skip(n));
}

// Passes over an SD property list of text values only (what readBinary
// reads whole); false, in unchanged, for any other list or one cut short:
// those are read, as their damage is, by getProps.
bool skipTextProps(In& in) {
  IBinStream s(reinterpret_cast<const char*>(in.s + in.pos), int64_t(in.lim - in.pos));
  int n = 0;
  if (!s.read4(n) || n < 0 || n > s.bytesLeft() / 2) return false;
  const unsigned char textHeader = KivVariant::headerBinary(KV_String) | 1;
  for (int i = 0; i < n; ++i) {
    unsigned char header = 0;
    if (!skipText(s) || !s.read1(header) || header != textHeader || !skipText(s)) return false;
  }
  in.pos += size_t(s.position());
  return true;
}

// Passes over one atom record of version 5 or later as getAtom reads it;
// false for a record cut short or an element getCommon refuses.
bool skipAtom(In& in, int version, uint8_t cf) {
  size_t coords = 0;
  if (!(cf & PK_NO_COORDS)) coords = version == 5 ? 24 : (version >= 8 && (cf & PK_2D)) ? 8 : 12;
  // Coordinates, mass difference, hybridisation, SYBYL type, flags, ring
  // sizes: the element and charge after them.
  if (!in.take(coords + 1 + 2 + 4 + 4)) return false;
  const int element = int16_t(in.u16());
  in.u16();
  const unsigned mask = in.u8();
  in.take(size_t(__builtin_popcount(mask)) + 2 + (version >= 7 ? 2 : 0));
  return in.ok && validElement(element);
}

// Every sub-query code of an atom or list entry names a stored component.
bool componentsSound(const ChemicalData& c) {
  auto sound = [&](int e) {
    if (e < EL_COMPONENT || e > EL_COMPONENT_LAST) return true;
    int slot = e - EL_COMPONENT;
    return slot < c.components.size() && !c.components[slot].isNull();
  };
  for (int i = 0; i < c.nAtoms(); ++i)
    if (!sound(c.atom(i).element())) return false;
  if (c.atomLists)
    for (int k = 0; k < c.atomLists->count; ++k)
      for (int e = 0; e < (*c.atomLists)[k].count; ++e)
        if (!sound((*c.atomLists)[k].items[e].element)) return false;
  return true;
}

// Fragment count, deuterium and tritium as hydrogen isotopes, the marks
// that only announced sections.
void finish(ChemicalData& c) {
  if (c.flags & CH_PACKET_MANY_FRAGS) {
    int most = 0;
    for (int i = 0; i < c.nAtoms(); ++i)
      if (c.atom(i).frag > most) most = c.atom(i).frag;
    c.nFrags = uint16_t(most);
  }
  for (int i = 0; i < c.nAtoms(); ++i) {
    S_KIV_AT& a = c.atom(i);
    if (a.common.element == EL_DEUTERIUM || a.common.element == EL_TRITIUM) {
      a.massDiff = a.common.element == EL_DEUTERIUM ? 1 : 2;
      a.common.element = EL_H;
    }
  }
  c.flags &= ~(CH_PACKET_COMPONENTS | CH_PACKET_TEXTS | CH_PACKET_MANY_FRAGS);
}

// The perception a read body gets: all of it for the oldest versions;
// from version 5 on what the packet does not carry. Labels and parities
// are read again from coordinates only where there are coordinates: a
// chemical without them keeps the ones it was written with. The bonds'
// direction marks are stored flags, kept as read: the cis/trans labels
// taken from coordinates clear them, and a chemical written after such a
// read would otherwise lose marks the first reader kept. Ranks that did
// not fit their field are ranked again. The oldest versions get their
// cis/trans labels from coordinates too, as the newer ones do: the full
// perception leaves the stored label bits alone, and a label stored on a
// bond that is no chain double bond would be written and then cleared by
// the next read.
void perceive(ChemicalData& c, int version) {
  const uint32_t dirs = BO_DIR_UP | BO_DIR_DOWN;
  std::vector<uint32_t> marks;
  auto keepMarks = [&] {
    marks.resize(size_t(c.nBonds()));
    for (int k = 0; k < c.nBonds(); ++k) marks[size_t(k)] = c.bond(k).flags & dirs;
  };
  auto restoreMarks = [&] {
    for (int k = 0; k < c.nBonds() && k < int(marks.size()); ++k)
      c.bond(k).flags = (c.bond(k).flags & ~dirs) | marks[size_t(k)];
  };
  if (version <= 4) {
    c.processChemical_new(true);
    keepMarks();
    c.assignCisTrans();
    restoreMarks();
    return;
  }
  c.calcConnectivity(0);
  c.assignHyb();
  keepMarks();
  c.assignCisTrans();
  if (c.dim() != 0) c.autoAssignChirality(nullptr, nullptr, 0, 0);
  restoreMarks();
  if (c.dim() != 0) return;
  for (int i = 0; i < c.nAtoms(); ++i)
    if (c.atom(i).cipRank == kRankField) {
      c.assignCIP(CIP_AROMATIC_HALF, nullptr, 0);
      return;
    }
}

}  // namespace chempacket_cpp

// ---- the writer ----

KivString ChemicalData::asBinString(bool noCoords) {
  using namespace chempacket_cpp;
  if (!fits(*this)) return KivString();
  flags = markedFlags(*this);
  putName(props, name);
  return write(*this, flags, props, noCoords);
}

// A shared body is not marked: the other handles would see the name
// property and flags appear. Its packet is written with the marks it
// would get.
KivString Chemical::asBinString(bool noCoords) const {
  using namespace chempacket_cpp;
  if (!d_) {
    ChemicalData empty;
    return empty.asBinString(noCoords);
  }
  if (d_->refCount <= 1) return d_->asBinString(noCoords);
  if (!fits(*d_)) return KivString();
  GVector<S_CHEM_PROP> props(d_->props);
  putName(props, d_->name);
  return write(*d_, markedFlags(*d_), props, noCoords);
}

// ---- the reader ----

int ChemicalData::from_bin_packet(const char* src, int len, int fragFilter,
                                  uint8_t* contentFlagsOut, int compatFlags) {
  return readPacket(src, len, fragFilter, contentFlagsOut, compatFlags, nullptr);
}

int ChemicalData::readPacket(const char* src, int len, int fragFilter, uint8_t* contentFlagsOut,
                             int compatFlags, size_t* propsAt) {
  using namespace chempacket_cpp;
  if (propsAt) *propsAt = 0;
  if (!src || len == 0 || len < -1) return 0;
  const bool bounded = len >= 0;
  In in{reinterpret_cast<const uint8_t*>(src), 0, bounded ? size_t(len) : SIZE_MAX, true};
  const int version = int(in.u8());
  if (version > PACKET_VERSION) return 0;
  bool chiral = false;
  if (version <= 2) {
    in.u8();
    chiral = in.u8() != 0;
  }
  flags = in.u32();
  if (chiral) flags |= CH_CHIRAL;
  nFrags = uint16_t(in.u8());
  nAroRings5 = uint8_t(in.u8());
  nAroRings6 = uint8_t(in.u8());
  nAroRingsOther = uint8_t(in.u8());
  nRings5 = uint8_t(in.u8());
  nRings6 = uint8_t(in.u8());
  nRingsOther = uint8_t(in.u8());
  const uint8_t cf = uint8_t(in.u8());
  if (!in.ok) return 0;
  if (contentFlagsOut) *contentFlagsOut = cf;
  const bool small = cf & PK_SMALL;

  MapsLease lease;
  Maps& m = *lease.m;
  if (!getAtoms(in, *this, version, cf, fragFilter, m)) return 0;
  calcBoundaries(false);
  auto beyond = [](float v) { return v > 0.001f || v < -0.001f; };
  int d = beyond(minZ) || beyond(maxZ) ? 3
          : (maxX == 0 && minX == 0 && maxY == 0 && minY == 0) ? 0
                                                               : 2;
  setDim(d, false);
  if (!getBonds(in, *this, small, m) || !getLists(in, *this, version, m)) return 0;
  if (version >= 5 && !readRingSection(in, *this, small, m)) return 0;

  // The optional sections; a packet whose bytes end where one starts is
  // whole up to there.
  auto ended = [&]() { return bounded && in.pos >= in.lim; };
  bool ok = true;
  auto section = [&](bool present, auto read) {
    if (!ok || !present) return;
    if (ended()) {
      ok = false;  // stops the sections, not the read
      return;
    }
    if (!read()) in.ok = false, ok = false;
  };
  section((cf & PK_CHARGES) && !(compatFlags & 1), [&] { return getCharges(in, *this, m); });
  section((cf & PK_RGROUPS) && version == 8,
          [&] { return getRGroups(in, *this, bounded, fragFilter); });
  section(cf & PK_ATOM_KR, [&] { return getAtomKr(in, *this); });
  section(cf & PK_DISTANCE, [&] { return getDistances(in, *this, m); });
  section(cf & PK_ATOM_EX, [&] { return getAtomEx(in, *this); });
  section(flags & CH_PACKET_TEXTS, [&] { return getTexts(in, *this, m); });
  section(flags & CH_PACKET_COMPONENTS, [&] {
    unsigned n = in.u8();
    for (unsigned k = 0; k < n && in.ok && !ended(); ++k) {
      Chemical part;
      if (!getNested(in, bounded, fragFilter, part)) return false;
      components.append(part);
    }
    return in.ok;
  });
  // A bounded list of texts may be passed over and read later: nothing
  // read after it depends on it.
  section(flags & CH_PACKET_PROPS, [&] {
    const size_t start = in.pos;
    if (propsAt && bounded && skipTextProps(in))
      *propsAt = start;
    else
      getProps(in, *this, bounded);
    return true;
  });
  section(flags & CH_PACKET_TRAILER, [&] { return getTrailer(in, *this, m); });
  if (!in.ok || !componentsSound(*this)) return 0;
  finish(*this);
  return int(in.pos);
}

int Chemical::from_bin_packet(const char* src, int len, int fragFilter, int compatFlags) {
  return readPacket(src, len, fragFilter, compatFlags, nullptr);
}

int Chemical::from_bin_packet_deferring(const char* src, int len, size_t* propsAt) {
  *propsAt = 0;
  return len < 0 ? 0 : readPacket(src, len, 0, 0, propsAt);
}

void Chemical::readDeferredProps(const char* src, int len, size_t propsAt) {
  using namespace chempacket_cpp;
  if (!d_ || !src || propsAt == 0 || len < 0 || propsAt >= size_t(len)) return;
  In in{reinterpret_cast<const uint8_t*>(src), propsAt, size_t(len), true};
  getProps(in, *d_, true);
}

int Chemical::readPacket(const char* src, int len, int fragFilter, int compatFlags, size_t* propsAt) {
  using namespace chempacket_cpp;
  release();
  d_ = new ChemicalData();
  if (!src || len == 0) return 0;
  const int version = int(static_cast<unsigned char>(src[0]));
  if (version > PACKET_VERSION) return 0;
  int used = 0;
  {
    NestGuard guard;
    if (nesting <= PACKET_MAX_NESTING)
      used = d_->readPacket(src, len, fragFilter, nullptr, compatFlags, propsAt);
  }
  // What a damaged packet left is not a sound chemical: the handle gets
  // an empty one.
  if (used <= 0) {
    release();
    d_ = new ChemicalData();
    if (propsAt) *propsAt = 0;
    return 0;
  }
  perceive(*d_, version);
  d_->flags &= ~CH_PACKET_MARK;
  return used;
}

bool readPacketGraph(const char* src, int len, PacketGraph& out) {
  using namespace chempacket_cpp;
  if (!src || len <= 0) return false;
  In in{reinterpret_cast<const uint8_t*>(src), 0, size_t(len), true};
  const int version = int(in.u8());
  if (version < 5 || version > PACKET_VERSION) return false;
  // Flags, fragment and ring counts, then the content byte.
  in.take(4 + 7);
  const uint8_t cf = uint8_t(in.u8());
  const long n = int16_t(in.u16());
  if (!in.ok || !in.room(n, kMinAtomBytes)) return false;
  for (long i = 0; i < n; ++i)
    if (!skipAtom(in, version, cf)) return false;
  const bool small = cf & PK_SMALL;
  const long nb = int16_t(in.u16());
  if (!in.ok || !in.room(nb, kMinBondBytes)) return false;
  out.nAtoms = int(n);
  out.bonds.clear();
  for (long k = 0; k < nb; ++k) {
    const unsigned ea = getIndex(in, small), eb = getIndex(in, small);
    unsigned type = in.u8();
    if (type > BT_DISTANCE) type = BT_SINGLE;
    // Stereo, topology, flags and ring mark.
    in.take(1 + 1 + 4 + 1);
    if (!in.ok) return false;
    if (ea < unsigned(n) && eb < unsigned(n) && ea != eb)
      out.bonds.push_back({uint16_t(ea), uint16_t(eb), uint8_t(type)});
  }
  return true;
}

// ---- the SD property list ----

bool writeBinary(OBinStream* s, const S_CHEM_PROP& p) {
  return p.first.writeBinary(s) && writeBinary(s, p.second);
}

bool readBinary(IBinStream* s, S_CHEM_PROP& p) {
  return p.first.readBinary(s) && readBinary(s, p.second);
}

bool writeBinary(OBinStream* s, const GVector<S_CHEM_PROP>& props) {
  if (!s->write4(props.size())) return false;
  for (const S_CHEM_PROP& p : props)
    if (!writeBinary(s, p)) return false;
  return true;
}

bool readBinary(IBinStream* s, GVector<S_CHEM_PROP>& props) {
  int n = 0;
  // A property takes at least a name byte and a value byte.
  if (!s->read4(n) || n < 0 || n > s->bytesLeft() / 2) return false;
  if (!props.uResize(n)) return false;
  for (int i = 0; i < n; ++i)
    if (!readBinary(s, props.r(i))) {
      // Only the properties read whole are kept: the one that failed holds
      // a value no read would give, and those after it were never read.
      props.resize(i);
      return false;
    }
  return true;
}

// ---- the conformation blob ----

KivString conf2bin(const GVector<WPoint>& points) {
  chempacket_cpp::Out o;
  o.b.reserve(size_t(8 + 12 * points.size()));
  o.u32(CONF_BLOB_MAGIC);
  o.u32(uint32_t(points.size()));
  for (const WPoint& p : points) {
    o.f32(p.x);
    o.f32(p.y);
    o.f32(p.z);
  }
  return KivString(o.b.data(), int(o.b.size()));
}

bool bin2conf(const KivString& blob, GVector<WPoint>& out, int* consumed) {
  chempacket_cpp::In in{reinterpret_cast<const uint8_t*>(blob.data()), 0,
                        size_t(blob.length()), true};
  if (in.u32() != CONF_BLOB_MAGIC) return false;
  int n = int(in.u32());
  if (!in.ok || (n > 0 && !in.room(n, 12))) return false;
  for (int k = 0; k < n; ++k) {
    float x = in.f32(), y = in.f32(), z = in.f32();
    out.append(WPoint(x, y, z));
  }
  if (consumed) *consumed = 8 + 12 * (n > 0 ? n : 0);
  return true;
}
