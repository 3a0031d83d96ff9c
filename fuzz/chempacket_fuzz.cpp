// Fuzz harness of the chemical binary packet reader: the bytes are one
// packet (at most 1 MB), read with their exact length as the variant's
// binary form and the chemical tables read them. The read must use no more
// than the bytes given and leave a sound body: bond ends, list atoms and
// ring members in range, list counts within their sixteen entries, element
// codes in the table and sub-query codes naming stored components, nested
// chemicals sound too. A packet that reads is written again, and the new
// packet must read whole. Seeds are packets our writer makes of
// corpus molecules and queries, and the hand-built layouts of versions 0 to
// 8 (tests/chem/model/packetfixture.h).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/smilesdata.h"  // readSmilesColumn, kFirst5K
#include "chem/model/chempacket.h"
#include "fuzz/fuzzseeds.h"
#include "tests/chem/model/packetfixture.h"

namespace {

constexpr size_t kMaxPacket = 1 << 20;

bool soundElement(const ChemicalData* c, int e) {
  if (e < 0 || e >= EL_COUNT) return false;
  if (e < EL_COMPONENT || e > EL_COMPONENT_LAST) return true;
  int slot = e - EL_COMPONENT;
  return slot < c->components.size() && !c->components[slot].isNull();
}

bool sound(const ChemicalData* c, int depth) {
  if (depth > PACKET_MAX_NESTING) return false;
  const int n = c->nAtoms();
  for (int i = 0; i < n; ++i)
    if (!soundElement(c, c->atom(i).element())) return false;
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).atomA >= n || c->bond(k).atomB >= n) return false;
  if (c->atomLists)
    for (int k = 0; k < c->atomLists->count; ++k) {
      const S_ALS& l = (*c->atomLists)[k];
      if (l.atom < 1 || l.atom > n || l.count > 16) return false;
      for (int e = 0; e < l.count; ++e)
        if (!soundElement(c, l.items[e].element)) return false;
    }
  for (const GVector<uint16_t>& r : c->rings)
    for (uint16_t m : r)
      if (m >= n) return false;
  for (const Chemical& m : c->components)
    if (!m.isNull() && !sound(m.data(), depth + 1)) return false;
  for (const GVector<Chemical>& g : c->rgroups)
    for (const Chemical& m : g)
      if (!m.isNull() && !sound(m.data(), depth + 1)) return false;
  return true;
}

// Reaction values are written without their packet for now: a property
// list holding one, here or in a nested chemical, does not read back.
bool holdsReaction(const ChemicalData* c) {
  for (const S_CHEM_PROP& p : c->props)
    if (p.second.type() == KV_Reaction) return true;
  for (const Chemical& m : c->components)
    if (!m.isNull() && holdsReaction(m.data())) return true;
  for (const GVector<Chemical>& g : c->rgroups)
    for (const Chemical& m : g)
      if (!m.isNull() && holdsReaction(m.data())) return true;
  return false;
}

std::string bytesOf(const KivString& s) { return std::string(s.data(), size_t(s.length())); }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  for (size_t i = 0; i < lines.size(); i += 500) {
    Chemical c(KivString(lines[i].c_str()), nullptr);
    if (!c.isNull()) out.add("corpus" + std::to_string(k++), bytesOf(c.asBinString(false)));
  }
  const char* queries[] = {"[$(CO)]C-,=C[N;X3;H1;R2;!a]", "[C,N,O;!R]~[#6;D2]!@[c;r6]",
                           "C~~(2-4;r5)C", "[Na+].[Cl-]", "C1CC1.C1CCCCC1"};
  for (const char* q : queries) {
    Chemical c(KivString(q), nullptr);
    if (c.isNull()) continue;
    c->name = "seed";
    c->atom(0).text = "atom text";
    c->atom(0).mapNum = 3;
    c->atom(0).partialCharge = 0.5f;
    bool compact = (k + 1) % 2 == 0;
    out.add("query" + std::to_string(k++), bytesOf(c.asBinString(compact)));
  }
  for (int v = 0; v <= PACKET_VERSION; ++v) {
    packetfixture::LegacyOptions o;
    out.add("version" + std::to_string(v), packetfixture::legacyPacket(v, o));
    o.contentFlags = PK_NO_COORDS;  // two-byte indices, no coordinates
    o.flags = CH_PACKET_MANY_FRAGS;
    out.add("version" + std::to_string(v) + "b", packetfixture::legacyPacket(v, o));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxPacket) return 0;
  // A copy of exactly the bytes given: a read past them is caught.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Chemical c;
  int used = c.from_bin_packet(bytes.data(), int(size), 0, 0);
  if (used < 0 || size_t(used) > size || c.isNull()) abort();
  if (used == 0) {
    if (c->nAtoms() != 0) abort();
    return 0;
  }
  if (c->refCount != 1 || !sound(c.data(), 0)) abort();
  if (holdsReaction(c.data())) return 0;
  KivString again = c.asBinString(false);
  if (again.isNull()) return 0;  // e.g. more than the writer's limits after reading
  Chemical d;
  if (d.from_bin_packet(again.data(), again.length(), 0, 0) != again.length()) abort();
  return 0;
}
