// Atom and bond codes of the fingerprint kinds: the element classification
// tables, the screening, similarity, statistics and fragment-count atom
// codes, the bond codes, the kind tables and the path hash. Stored
// fingerprints depend on every value here.
#include "chem/model/atomcodes.h"

namespace atomcodes_cpp {

// Query pseudo-elements and unknown codes that never enter a code.
bool excluded(int e) {
  return e == 0 || e == EL_ANY || (e >= EL_G1 && e <= EL_M2) || e == EL_HALOGEN ||
         e == EL_ALIPHATIC || e == EL_AROMATIC || e >= EL_HETERO;
}

int heavyDegree(const S_KIV_AT* a) { return a->nNbr - a->nHNbr; }

bool isListAtom(const S_KIV_AT* a) { return (a->flags & AT_IS_LIST) != 0; }

// The current entry of a list atom's list; null when the atom has no list
// or its cursor stands outside the entries.
const S_KIV_AT_COMMON* currentEntry(const S_KIV_AT* a, const ChemicalData* c) {
  // alsIndex counts from 1 and 0 means no list, so list 1 is entry 0 of atomLists. The null tests
  // must come first, as count is read through the same pointer.
  if (!c || !c->atomLists || a->alsIndex == 0 || a->alsIndex > c->atomLists->count) return nullptr;
  const S_ALS& l = (*c->atomLists)[a->alsIndex - 1];
  if (l.linum >= l.count) return nullptr;
  return &l.items[l.linum];
}

// Carboxyl and nitro centres: exactly two oxygen neighbours bound to
// nothing else heavy.
bool twoTerminalOxygens(const S_KIV_AT* a) {
  if (!a->nbr) return false;
  int n = 0;
  for (int k = 0; k < a->nNbr && a->nbr[k]; ++k) {
    const S_KIV_AT* p = a->nbr[k];
    if (p->element() == EL_O && heavyDegree(p) == 1) ++n;
  }
  return n == 2;
}

// The cap keeps the count within two bits, so callers can multiply it by 64 and still stay inside
// a byte: 3 * 64 + 63 = 255.
int cappedH(const S_KIV_AT* a) {
  int h = a->H(true);
  return h > 3 ? 3 : h;
}

bool aromatic(const S_KIV_AT* a) { return (a->flags & AT_AROMATIC) != 0; }

// The hybridisation classes shared by organic_map_hyb and organic_map_hyb2.
int hybClass(const S_KIV_AT* a, int phosphorus, int sulphur) {
  switch (a->element()) {
    case 5: return 1;
    case 6: return aromatic(a) ? 2 : a->hyb + 2;
    case 7: return aromatic(a) ? 6 : a->hyb + 2;
    case 8: return aromatic(a) ? 10 : 11;
    case 9: return 12;
    case 14: return 13;
    case 15: return phosphorus;
    case 16: return sulphur;
    case 17: return 20;
    case 35: return 21;
    case 53: return 22;
    default: return 23;
  }
}

const uint8_t btmap[8] = {23, 29, 31, 37, 41, 43, 47, 53};

}  // namespace atomcodes_cpp

unsigned str_n_hash_sym(const uint8_t* bytes, int count, unsigned modulus, unsigned multiplier) {
  // A zero modulus would divide by zero below.
  if (modulus == 0) return 0;
  // Where no step of the 32-bit sum can wrap, the remainder is taken only
  // when the 64-bit sum nears its top and at the end: the same value,
  // without a division per byte.
  if (multiplier > 0 && uint64_t(multiplier) * (modulus - 1) + 0xffu <= UINT32_MAX) {
    // top is the largest sum that can take one more step without passing 64 bits. With modulus 10
    // and multiplier 31 the bytes 1, 2 give 31 * 1 + 2 = 33, so 3 on either path.
    const uint64_t top = (UINT64_MAX - 0xffu) / multiplier;
    uint64_t w = 0;
    for (int i = 0; i < count; ++i) {
      if (w > top) w %= modulus;
      w = w * multiplier + bytes[i];
    }
    return unsigned(w % modulus);
  }
  uint32_t h = 0;
  // Here the sum may wrap at 32 bits before the remainder is taken, and that wrap is part of the
  // result; a wider type would change the value. Multiplier 0 also comes this way, which keeps it
  // out of the division for top.
  for (int i = 0; i < count; ++i) h = uint32_t(multiplier * h + bytes[i]) % modulus;
  return h;
}

// ---- classification tables ----

int organic_map(int element) {
  // Only the low byte counts. Results stay within 1 to 15, so they fit four bits beside the
  // hydrogen count in atom_sim_map1 and hyb in atom_frag_map5.
  switch (element & 255) {
    case 2: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    case 8: return 5;
    case 9: return 6;
    case 10: return 7;
    case 14: return 8;
    case 15: return 9;
    case 16: return 10;
    case 17: return 11;
    case 18: return 12;
    case 35: return 13;
    case 53: return 14;
    default: return 15;
  }
}

int S_KIV_AT::group_map(int element) {
  switch (element) {
    case 6: case 14: return 4;
    case 7: case 15: case 33: return 3;
    case 8: case 16: case 34: return 2;
    case 9: case 17: case 35: case 53: return 1;
    default: return 5;
  }
}

// Numbered apart from group_map: carbon is 5 here and 4 there. Valence moves phosphorus and
// sulphur: sulphur of valence 2 shares 2 with oxygen, any other valence gives 3.
int S_KIV_AT::group_map1() const {
  switch (element()) {
    case 6: case 14: return 5;
    case 7: return 4;
    case 15: return V() == 3 ? 4 : 3;
    case 33: case 34: return 3;
    case 16: return V() == 2 ? 2 : 3;
    case 8: return 2;
    case 9: case 17: case 35: case 53: return 1;
    default: return 6;
  }
}

int organic_map_hyb(const S_KIV_AT* a) { return atomcodes_cpp::hybClass(a, 14, 17); }

int organic_map_hyb2(const S_KIV_AT* a) {
  int v = a->V();
  return atomcodes_cpp::hybClass(a, v == 3 ? 14 : v == 5 ? 15 : 16,
                                 v == 2 ? 17 : v == 4 ? 18 : 19);
}

int organic_map_hyb1(const S_KIV_AT* a) {
  using namespace atomcodes_cpp;
  // A carbon or nitrogen with two terminal oxygens takes its own code before hyb is looked at. No
  // fixed code passes 27, so atom_frag_map4 can add 32 as a separate bit.
  switch (a->element()) {
    case 1: return 26;
    case 5: return 1;
    case 6: return twoTerminalOxygens(a) ? 5 : a->hyb + 1;
    case 7: return twoTerminalOxygens(a) ? 12 : a->hyb + 7;
    case 8: return aromatic(a) ? 13 : 14;
    case 9: return 15;
    case 14: return 16;
    case 15: {
      int v = a->V();
      return v == 3 ? 17 : v == 5 ? 18 : 19;
    }
    case 16: {
      int v = a->V();
      return v == 2 ? 20 : v == 4 ? 21 : 22;
    }
    case 17: return 23;
    case 35: return 24;
    case 53: return 25;
    default: return 27;
  }
}

// ---- atom codes ----

uint8_t atom_sss_map(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool*) {
  using namespace atomcodes_cpp;
  int e = a->element();
  if (isListAtom(a)) {
    if (!useLists) return 0;
    const S_KIV_AT_COMMON* entry = currentEntry(a, c);
    if (!entry) return 0;
    e = entry->element;
  }
  if (excluded(e)) return 0;
  e &= 255;
  // Paths longer than 4 blur the element to its group: chlorine is 17 at depth 4 and 1 at depth 5.
  return uint8_t(depth <= 4 ? e : S_KIV_AT::group_map(e));
}

uint8_t atom_sim_map1(S_KIV_AT* a, int depth, ChemicalData*, bool, bool*) {
  using namespace atomcodes_cpp;
  int e = a->element();
  if (excluded(e) || isListAtom(a)) return 0;
  int g = S_KIV_AT::group_map(e);
  // An oxygen with one hydrogen gives 5 * 16 + 1 = 81 at depth 2 and 2 * 16 + 1 = 33 at depth 5,
  // where hydrogens count only for groups 2 and 3. Depth 3 and those outside 1 to 6 record only
  // that an atom is there.
  switch (depth) {
    case 1: return uint8_t(organic_map_hyb1(a));
    case 2: return uint8_t(organic_map(e) * 16 + a->H(true));
    case 3: return 1;
    case 4: return uint8_t(e);
    case 5: return uint8_t(g == 2 || g == 3 ? g * 16 + a->H(true) : g * 16);
    case 6: return uint8_t(g);
    default: return 1;
  }
}

uint8_t atom_sim_map2(S_KIV_AT* a, int depth, ChemicalData*, bool, bool*) {
  using namespace atomcodes_cpp;
  if (excluded(a->element()) || isListAtom(a)) return 0;
  if (depth >= 0 && depth <= 3) return uint8_t(organic_map_hyb2(a));
  if (depth == 4) return uint8_t(a->group_map1());
  return uint8_t(heavyDegree(a));
}

uint8_t atom_frag_map1(S_KIV_AT* a, int, ChemicalData*, bool, bool* ok) {
  if (ok) *ok = true;
  return uint8_t(atomcodes_cpp::cappedH(a) * 64 + (a->sybylType & 63));
}

uint8_t atom_frag_map2(S_KIV_AT* a, int, ChemicalData*, bool, bool* ok) {
  if (ok) *ok = true;
  int e = a->element();
  int code = e & 63;
  // Hydrogens enter only for N, O, P and S: with one hydrogen, oxygen gives 8 + 64 = 72, while
  // carbon stays 6.
  if (e == 7 || e == 8 || e == 15 || e == 16) code += atomcodes_cpp::cappedH(a) * 64;
  return uint8_t(code);
}

uint8_t atom_frag_map3(S_KIV_AT* a, int, ChemicalData*, bool, bool* ok) {
  if (ok) *ok = true;
  int d = atomcodes_cpp::heavyDegree(a);
  return uint8_t((d > 3 ? 3 : d) * 64 + (a->element() & 63));
}

uint8_t atom_frag_map4(S_KIV_AT* a, int, ChemicalData*, bool, bool* ok) {
  if (ok) *ok = true;
  int r = a->minRngSize();
  bool smallRing = !atomcodes_cpp::aromatic(a) && r >= 1 && r <= 4;
  return uint8_t(organic_map_hyb1(a) + (smallRing ? 32 : 0));
}

uint8_t atom_frag_map5(S_KIV_AT* a, int, ChemicalData*, bool, bool* ok) {
  if (ok) *ok = true;
  // Class in bits 0 to 3, hyb in 4 and 5, hydrogens in 6 and 7: a carbon with hyb 3 and three
  // hydrogens gives 3 + 48 + 192 = 243. A hyb above 3 would run into the hydrogen bits.
  return uint8_t(organic_map(a->element()) + a->hyb * 16 + atomcodes_cpp::cappedH(a) * 64);
}

uint8_t atom_frag_map6(S_KIV_AT* a, int, ChemicalData*, bool, bool* ok) {
  if (ok) *ok = true;
  return uint8_t(organic_map_hyb(a) + a->H(true) * 32);
}

// Fragment counts of nitrogen and oxygen environments only.
uint8_t atom_frag_map7(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok) {
  // Passes null so that only the line below decides ok; the code itself is made for every element.
  uint8_t code = atom_frag_map3(a, depth, c, useLists, nullptr);
  if (ok) *ok = a->element() == EL_N || a->element() == EL_O;
  return code;
}

// ---- bond codes ----

uint8_t bond_sss_map(int, int type, bool closed, int) {
  return uint8_t(closed ? type + 128 : type);
}

uint8_t bond_sim_map(int depth, int type, bool, int) { return uint8_t(depth <= 4 ? type : 1); }

// Short paths tell ring from chain single and double bonds; a slot coded 3
// counts as aromatic.
uint8_t bond_sim_map1(int depth, int type, bool, int flags) {
  int t = (flags & 3) == 3 ? 4 : type;
  if (depth < 0 || depth >= 6) return 1;
  // At depths 4 and 5 a ring bond is coded like a chain bond. The aromatic override above comes
  // first, so a slot coded 3 stays 4 even in a ring.
  if (depth <= 3 && (flags & 8)) return uint8_t(t == 1 ? 5 : t == 2 ? 6 : t);
  return uint8_t(t);
}

uint8_t bond_frag_map(int, int type, bool, int flags) {
  return uint8_t(flags & 8 ? type + 128 : type);
}

uint8_t bond_frag_map_noring(int, int type, bool, int flags) {
  using atomcodes_cpp::btmap;
  if (flags & 8) return btmap[5];
  // A type outside 0 to 4 is coded as type 1.
  return type >= 0 && type < 5 ? btmap[type] : btmap[1];
}

const AtomMapFn amapfunctions[7] = {atom_frag_map1, atom_frag_map2, atom_frag_map3, atom_frag_map4,
                                    atom_frag_map5, atom_frag_map6, atom_frag_map7};
const BondMapFn bmapfunctions[7] = {bond_frag_map, bond_frag_map, bond_frag_map,
                                    bond_frag_map_noring, bond_frag_map, bond_frag_map,
                                    bond_frag_map};
