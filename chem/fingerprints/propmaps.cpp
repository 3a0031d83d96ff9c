// Atom and bond property maps: the property tables, letter packing, the
// property text parser, readable letters and the value functions
// (chem/fingerprints/propmaps.h).
#include "chem/fingerprints/propmaps.h"

#include <cstring>
#include <string>

#include "chem/fingerprints/ph4types.h"  // prop_hba, prop_hbda, prop_ph4
#include "chem/model/chemrecords.h"
#include "chem/model/elements.h"
#include "chem/model/labels.h"
#include "engine/shell/interp/messages.h"

namespace propmaps_cpp {

// v arrives promoted to int, so a format passed here must consume exactly one int, as the %d texts
// below do.
KivString fmt(const char* format, int v) { return KivString::printf(format, v); }

// The text of v from a short table, else v in decimal.
KivString pick(const char* const* texts, int n, unsigned short v) {
  // The bound check keeps a value past the table from indexing outside it: with five texts, 4
  // gives the last one and 7 gives "7".
  return v < n ? KivString(texts[v]) : fmt("%d", v);
}

}  // namespace propmaps_cpp

using propmaps_cpp::fmt;
using propmaps_cpp::pick;

// ---- atom values ----

unsigned short prop_atcd(const S_KIV_AT* a) { return (unsigned short)a->element(); }
unsigned short prop_athyb(const S_KIV_AT* a) { return a->hyb; }
unsigned short prop_atar(const S_KIV_AT* a) { return (a->flags & AT_AROMATIC) ? 1 : 0; }
unsigned short prop_athyd(const S_KIV_AT* a) { return (unsigned short)a->H(true); }

// Counts the leading nonzero entries of ringSize. Testing k < 4 first keeps index 4 from being
// asked for.
unsigned short prop_atrng(const S_KIV_AT* a) {
  int k = 0;
  while (k < 4 && a->ringSize(k)) ++k;
  return (unsigned short)k;
}

unsigned short prop_atp(const S_KIV_AT* a) { return (unsigned short)period_map(a->element()); }
unsigned short prop_atnbo(const S_KIV_AT* a) { return (unsigned short)(a->nNbr - a->nHNbr); }

// The two flags combine into one two-bit code: AT_CHIR_S alone gives 1, AT_CHIR_R alone 2, both 3
// and neither 0.
unsigned short prop_atchi(const S_KIV_AT* a) {
  bool first = (a->flags & AT_CHIR_S) != 0, second = (a->flags & AT_CHIR_R) != 0;
  return first && second ? 3 : first ? 1 : second ? 2 : 0;
}

unsigned short prop_atsybyl(const S_KIV_AT* a) { return a->sybylType; }

// Sizes are binned: no ring 0, up to four atoms 1, then 5, 6 and 7 become 2, 3 and 4, and anything
// larger 5.
unsigned short prop_atrsz(const S_KIV_AT* a) {
  int s = a->minRngSize();
  if (s == 0) return 0;
  if (s <= 4) return 1;
  return s <= 7 ? (unsigned short)(s - 3) : 5;
}

// The charge is shifted by 2 and clamped, so codes run from 0 (below -1) to 4 (above +1), with 2
// as neutral. The same order indexes the texts of prop_atq_rev.
unsigned short prop_atq(const S_KIV_AT* a) {
  int q;
  if (a->flags & AT_CHARGE_GIVEN) {
    // common.charge counts in twelfths here, and the integer division truncates toward zero: -12
    // gives -1, while -6 gives 0.
    q = a->common.charge / 12;
  } else {
    // Without a given charge it is inferred from the bond orders in excess of V(). A shortfall
    // counts as neutral. An excess of 1 means +1 (code 3), but on element 5 it means -1 (code 1).
    int d = a->bondOrderSum - a->V();
    if (d < 0) return 2;
    q = a->element() == 5 ? -d : d;
  }
  if (q > 2) return 4;
  if (q < -2) return 0;
  return (unsigned short)(q + 2);
}

// The row "any" is marked required, so this 0 makes atpropmap return 0 for the whole letter of a
// hydrogen whenever that row is reached.
unsigned short prop_atconst(const S_KIV_AT* a) { return a->element() == EL_H ? 0 : 1; }
unsigned short prop_atx(const S_KIV_AT* a) { return (unsigned short)(a->nNbr + a->H(false)); }

unsigned short prop_atpolhyd(const S_KIV_AT* a) {
  return a->element() == EL_C ? 0 : (unsigned short)a->H(true);
}

unsigned short prop_hbd(const S_KIV_AT* a) {
  if (a->element() == EL_C || a->element() == EL_H) return 0;
  if (a->common.charge < 0) return 0;
  return a->H(true) > 0 ? 1 : 0;
}

// Aromaticity is tested first, so an aromatic atom with hyb 2 gives 1, not 2. The result is never
// 0, which is why the text table starts with an empty entry.
unsigned short prop_aa(const S_KIV_AT* a) {
  if (a->flags & AT_AROMATIC) return 1;
  return a->hyb == 2 ? 2 : 3;
}

unsigned short prop_qatcd(const S_KIV_AT* a) {
  return a->element() == EL_C ? 0 : (unsigned short)a->element();
}

// ---- atom texts ----

KivString prop_atcd_rev(unsigned short v) { return fmt("#%d", v); }
KivString prop_athyb_rev(unsigned short v) { return fmt("^%d", v); }
KivString prop_atar_rev(unsigned short v) { return KivString(v == 1 ? "a" : ""); }
KivString prop_athyd_rev(unsigned short v) { return fmt("H%d", v); }
KivString prop_atrng_rev(unsigned short v) { return fmt("R%d", v); }
KivString prop_atp_rev(unsigned short v) { return fmt("P%d", v); }
KivString prop_atnbo_rev(unsigned short v) { return fmt("D%d", v); }
KivString prop_atchi_rev(unsigned short v) { return fmt("C%d", v); }

KivString prop_atsybyl_rev(unsigned short v) {
  return v < kSybylTypes ? KivString(SybylDataTable[v].name) : fmt("%d", v);
}

KivString prop_atrsz_rev(unsigned short v) { return fmt("r%d", v); }

KivString prop_atq_rev(unsigned short v) {
  static const char* const t[] = {"-2", "-", "", "+", "+2"};
  return pick(t, 5, v);
}

KivString prop_atconst_rev(unsigned short) { return KivString("*"); }
KivString prop_atx_rev(unsigned short v) { return fmt("X%d", v); }
KivString prop_hbda_rev(unsigned short v) { return KivString(v ? "hbda" : ""); }
KivString prop_hbd_rev(unsigned short v) { return KivString(v ? "hbd" : ""); }
KivString prop_hba_rev(unsigned short v) { return KivString(v ? "hba" : ""); }

KivString prop_aa_rev(unsigned short v) {
  static const char* const t[] = {"", "a", "^2", "!a"};
  return pick(t, 4, v);
}

// Classes count from 1, hence the v - 1; class 0 and values above 5 give a default string instead
// of reading outside the table.
KivString prop_ph4_rev(unsigned short v) {
  static const char* const t[] = {"hbad", "hba", "hbd", "ar", "hydph"};
  return v >= 1 && v <= 5 ? KivString(t[v - 1]) : KivString();
}

KivString prop_qatcd_rev(unsigned short v) {
  int e = v == 0 ? int(EL_C) : int(v);
  if (e >= EL_COUNT) return fmt("%d", v);
  // The symbol is taken as exactly two characters, without relying on a terminator, and the blank
  // padding of one-letter symbols is then stripped.
  std::string s(Elements[e].symbol, 2);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return KivString(s.c_str());
}

// ---- bond values and texts ----

unsigned short prop_bobt(int order, int, const S_KIV_AT*, const S_KIV_AT*) {
  // Order codes 0 to 4 fit the three-bit field and the text table; any higher code is recorded as
  // a single bond.
  return (unsigned short)(order < 5 ? order : 1);
}
unsigned short prop_borng(int, int inRing, const S_KIV_AT*, const S_KIV_AT*) {
  return inRing ? 1 : 0;
}
// Both ends need at least two listed neighbours, so a single bond to a terminal atom does not
// count as rotatable.
unsigned short prop_borot(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2) {
  return order == 1 && !inRing && a1->nNbr >= 2 && a2->nNbr >= 2 ? 1 : 0;
}
unsigned short prop_boany(int, int, const S_KIV_AT*, const S_KIV_AT*) { return 1; }

KivString prop_bobt_rev(unsigned short v) {
  static const char* const t[] = {"", "-", "=", "#", ":"};
  return pick(t, 5, v);
}
KivString prop_borng_rev(unsigned short v) { return KivString(v ? "@" : "!@"); }
KivString prop_borot_rev(unsigned short v) { return KivString(v ? "rt" : ""); }
KivString prop_boany_rev(unsigned short) { return KivString("~"); }

// ---- the tables ----

const S_ATOM_MAP_PROP atom_properties[20] = {
    {0x1, 8, "element number", "cd", 1, 0, prop_atcd, prop_atcd_rev},
    {0x2, 2, "hybridization", "sp", 0, 0, prop_athyb, prop_athyb_rev},
    {0x4, 1, "aromaticity", "a", 0, 0, prop_atar, prop_atar_rev},
    {0x8, 2, "nHydrogens", "h", 0, 0, prop_athyd, prop_athyd_rev},
    {0x10, 2, "ring/chain", "r", 0, 0, prop_atrng, prop_atrng_rev},
    {0x20, 4, "main valency", "p", 1, 0, prop_atp, prop_atp_rev},
    {0x40, 3, "nHeavyNeighbors", "b", 0, 0, prop_atnbo, prop_atnbo_rev},
    {0x80, 2, "chirality", "c", 0, 0, prop_atchi, prop_atchi_rev},
    {0x100, 6, "sybyl type", "s", 1, 0, prop_atsybyl, prop_atsybyl_rev},
    {0x200, 5, "min ring size", "rs", 0, 0, prop_atrsz, prop_atrsz_rev},
    {0x400, 3, "formal charge", "qfm", 0, 0, prop_atq, prop_atq_rev},
    {0x800, 1, "constant", "any", 1, 0, prop_atconst, prop_atconst_rev},
    {0x1000, 3, "nNeighbors", "x", 0, 0, prop_atx, prop_atx_rev},
    {0x2000, 2, "nPolarHydrogens", "hp", 0, 0, prop_atpolhyd, prop_athyd_rev},
    {0x100000, 1, "HBDA", "hbda", 0, 1, prop_hbda, prop_hbda_rev},
    {0x200000, 1, "HBD", "hbd", 0, 1, prop_hbd, prop_hbd_rev},
    {0x400000, 1, "HBA", "hba", 0, 1, prop_hba, prop_hba_rev},
    {0x800000, 3, "aromatic/SP2/aliphatic", "aa", 0, 1, prop_aa, prop_aa_rev},
    {0x1000000, 4, "ph4", "ph4", 0, 1, prop_ph4, prop_ph4_rev},
    {0, 0, nullptr, nullptr, 0, 0, nullptr, nullptr},
};

// Row order fixes where each field lies in a letter, so moving a row or changing a width changes
// every letter that selects it or a later row. All four rows together take 3 + 1 + 1 + 1 = 6 bits.
const S_BOND_MAP_PROP bond_properties[5] = {
    {0x1, 3, "bond order", "bt", prop_bobt, prop_bobt_rev},
    {0x2, 1, "ring/chain", "r", prop_borng, prop_borng_rev},
    {0x4, 1, "rotatable", "rt", prop_borot, prop_borot_rev},
    {0x8, 1, "const", "any", prop_boany, prop_boany_rev},
    {0, 0, nullptr, nullptr, nullptr, nullptr},
};

int period_map(int element) {
  switch (uint8_t(element)) {
    case 5: case 13: return 1;   // B, Al
    case 6: case 14: return 3;   // C, Si
    case 7: case 15: return 4;   // N, P
    case 8: case 16: return 5;   // O, S
    case 9: case 17: case 35: case 53: return 6;
    default: return 7;
  }
}

namespace propmaps_cpp {

// v masked to its low width bits (width below 32).
uint32_t low(uint32_t v, uint32_t width) { return width >= 32 ? v : v & ((1u << width) - 1u); }

}  // namespace propmaps_cpp

// Selected rows are packed from the low bits up in table order, whatever order the property text
// named them in. Element 6 with hyb 3 under mask 0x3 gives 6 | 3 << 8 = 0x306.
uint32_t atpropmap(const S_KIV_AT* a, uint32_t mask) {
  uint32_t letter = 0, shift = 0;
  for (const S_ATOM_MAP_PROP* p = atom_properties; p->name; ++p) {
    if (!(p->mask & mask)) continue;
    // A selection this wide has no room left in the word: what follows
    // would be shifted out (or shifted by an undefined amount).
    if (shift >= 32) break;
    // Masking keeps an oversized value out of the next field. The zero tests below see the masked
    // value.
    uint32_t v = propmaps_cpp::low(p->value(a), p->width);
    if (v) {
      letter |= v << shift;
      // With HBDA and HBD both selected, an atom that has the first gives letter 1 and HBD is not
      // read; a donor only gives 2.
      if (p->final) return letter;
    } else if (p->required) {
      // Fields already packed are dropped too, so such an atom cannot be told from one with an
      // empty letter.
      return 0;
    }
    // The shift advances for zero values as well, so a field's position depends on the mask alone
    // and prop2str can find it again.
    shift += p->width;
  }
  return letter;
}

// Bond rows have no required or final flag, so a zero value just leaves its bits clear. Order 2 in
// a ring under mask 0x3 gives 2 | 1 << 3 = 10.
uint32_t bopropmap(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2, uint32_t mask) {
  uint32_t letter = 0, shift = 0;
  for (const S_BOND_MAP_PROP* p = bond_properties; p->name; ++p) {
    if (!(p->mask & mask)) continue;
    if (shift >= 32) break;
    letter |= propmaps_cpp::low(p->value(order, inRing, a1, a2), p->width) << shift;
    shift += p->width;
  }
  return letter;
}

// For example "cd,h;cd" gives masks[0] = 0x1 | 0x8 = 0x9, and 0x1 in the seven slots after it.
template <class P, const P* Table>
void PropHandler<P, Table>::str2propms(const char* text, uint32_t masks[8], uint32_t* starMask) {
  if (starMask) *starMask = 0;
  for (int i = 0; i < 8; ++i) masks[i] = 0;
  if (!text) return;
  int slot = 0;
  const char* s = text;
  // Parsing ends after eight filled slots; any text beyond them is ignored.
  while (*s && slot < 8) {
    const char* end = std::strchr(s, ';');
    if (!end) end = s + std::strlen(s);
    std::string part(s, size_t(end - s));
    s = *end ? end + 1 : end;
    if (part.empty()) continue;
    uint32_t mask = 0, width = 0;
    size_t at = 0;
    // After the last token, at becomes size + 1 and ends the loop. A trailing comma yields one
    // empty token, which is skipped.
    while (at <= part.size()) {
      size_t comma = part.find(',', at);
      if (comma == std::string::npos) comma = part.size();
      std::string token = part.substr(at, comma - at);
      at = comma + 1;
      if (token.empty()) continue;
      // The star must come off before the comparison, since no table code contains it.
      bool starred = token.back() == '*';
      if (starred) token.pop_back();
      for (const P* p = Table; p->name; ++p) {
        // Only the token's own length is compared, so a shortened code takes the first row that
        // begins with it: "hb" selects hbda. Reordering rows can therefore change what a text
        // means.
        if (std::strncmp(p->code, token.c_str(), token.size()) != 0) continue;
        mask |= p->mask;
        width += p->width;
        if (starred && starMask) *starMask |= p->mask;
        break;
      }
    }
    // This only warns; the mask is stored all the same. "cd,p,b,h" needs 8 + 4 + 3 + 2 = 17 bits
    // and triggers it.
    if (width > uint32_t(kMaxLetterBits))
      wrwarn(" Warning> too many properties in '%s'. %d of bits required. (max=%d)\n", part.c_str(),
             int(width), kMaxLetterBits);
    masks[slot++] = mask;
  }
  // The slot > 0 test prevents reading masks[-1] when the text held no usable part; all masks then
  // stay 0.
  for (int i = slot; slot > 0 && i < 8; ++i) masks[i] = masks[slot - 1];
}

// Undoes the packing by reading fields from the low end in the same table order, so mask must be
// the one the letter was packed with: 0x306 under 0x3 reads "[#6;^3]".
template <class P, const P* Table>
KivString PropHandler<P, Table>::prop2str(unsigned letter, uint32_t mask) {
  KivString out("[");
  for (const P* p = Table; p->name; ++p) {
    if (!(p->mask & mask)) continue;
    // No separator is added right after the bracket or another separator, so properties with empty
    // texts do not pile up semicolons.
    if (out.length() > 1 && out[out.length() - 1] != ';') out += ";";
    out += p->text((unsigned short)propmaps_cpp::low(letter, p->width));
    // Shifting a 32-bit value by 32 or more is undefined, hence the separate case.
    letter = p->width >= 32 ? 0 : letter >> p->width;
  }
  out += "]";
  return out;
}

// The member bodies are visible only in this source file, so each table other files use needs its
// explicit instantiation here, or linking fails.
template struct PropHandler<S_ATOM_MAP_PROP, atom_properties>;
template struct PropHandler<S_BOND_MAP_PROP, bond_properties>;
