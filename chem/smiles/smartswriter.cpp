// Atom, atom-list and bond texts of the SMILES writer: plain organic-subset
// symbols when an atom needs nothing else, bracket atoms otherwise, with the
// query attributes of S_KIV_AT_COMMON written as SMARTS primitives the reader
// (chem/smiles/smartsatom.cpp, smartsbond.cpp) takes back; bond symbols, bond
// primitive lists and the distance range of "~~(...)" bonds.
#include <string>

#include "chem/model/chemdata.h"
#include "chem/model/elements.h"
#include "chem/smiles/smileswriter.h"

namespace smartswriter_cpp {

// SMILES output flag bits used here (the writer's flag word).
enum : unsigned {
  OUT_UNIQUE = 1u << 1,          // unique text: elements by symbol, never "#"n
  OUT_STEREO = 1u << 2,
  OUT_TOPOLOGY = 1u << 3,        // every atom "A"
  OUT_AROMATIC = 1u << 4,
  OUT_NO_BONDS = 1u << 5,
  OUT_HYDROGENS = 1u << 10,
};

// Bond texts by type; type 9 is written with its distance range instead.
const char* const bondText[10] = {".", "", "=", "#", ":", "", "", "=", "~", ""};

const char* bondTypeText(int type) { return type >= 0 && type < 10 ? bondText[type] : ""; }

bool isRLabel(int e) { return e >= EL_R1 && e <= EL_R19; }
bool isComponent(int e) { return e >= EL_COMPONENT && e <= EL_COMPONENT_LAST; }

// Elements that are written as "#"n in a query when nothing says aromatic
// or aliphatic.
bool aromaticCapable(int e) {
  return e == EL_C || e == EL_N || e == EL_O || e == 15 || e == EL_S || e == 33 || e == 34;
}

// Elements that may stand without brackets (with a one-letter symbol).
bool organicSubset(int e) {
  switch (e) {
    case 0: case EL_ANY: case EL_HALOGEN: case EL_ALIPHATIC: case EL_AROMATIC:
    case EL_C: case EL_N: case EL_O: case 9: case 15: case EL_S: case 17: case 35: case 53:
      return true;
    default:
      return (e >= EL_G1 && e <= EL_M2) || e > EL_AROMATIC;
  }
}

int massNumber(int element, int massDiff) {
  return massDiff + int(Elements[element].avgWeight + 0.5);
}

// The element's symbol; lower-cased whole for an aromatic writing, so that
// two-letter elements read back as aromatic ("se"); R labels stay "R"n.
KivString symbol(const S_KIV_AT_COMMON& m, int element, bool lower) {
  KivString s = m.atomName(element, lower);
  if (lower && element <= 103 && s.length() == 2) s = s.asLower();
  return s;
}

void appendCharge(KivString& t, int charge) {
  int n = (charge < 0 ? -charge : charge) / 12;
  for (int k = 0; k < n; ++k) t.append(charge < 0 ? '-' : '+');
}

// No query attribute that only a bracket atom can carry.
bool noQueryFields(const S_KIV_AT_COMMON& m) {
  return !m.subst && !m.hCount && !m.valence && !m.ringCount && !m.ringSize && !m.ringQuery &&
         !m.hybQuery && !m.rgroupNum && !m.noH && !m.carbonOnly;
}

// The atom is written in lower case: aromatic in the aromatic form, or
// asked to be aromatic by its query nibble.
bool lowerAtom(const S_KIV_AT& a, unsigned flags) {
  return ((flags & OUT_AROMATIC) && (a.flags & AT_AROMATIC)) || a.common.aroQuery == 1;
}

// An aromatic nitrogen that carries its ring hydrogen: "[nH]". A ring
// nitrogen of two neighbours with a hydrogen of its own is one even where
// the ring's perception did not count it a donor (a tautomer's ring), as
// a bare "n" would drop the hydrogen.
bool pyrroleNitrogen(const S_KIV_AT& a) {
  return a.element() == EL_N && a.nNbr == 2 && ((a.flags & AT_ARO_DONOR) || (a.common.charge == 0 && a.H(false) == 1));
}

bool isQuery(const ChemicalData* c) { return c && (c->flags & CH_SEARCH_ATTRS); }

// The bracket form of a stereo centre: mass, symbol ("A" with flag bit 3),
// "@" or "@@", its one hydrogen and the charge; no query attribute.
KivString stereoAtom(const S_KIV_AT& a, unsigned flags) {
  const int e = a.element();
  KivString t("[");
  if (a.massDiff) t += KivString::printf("%d", massNumber(e, a.massDiff));
  t += (flags & OUT_TOPOLOGY) ? KivString("A") : a.common.atomName(e, false);
  t += a.smilesChirality == 2 ? "@@" : "@";
  if (a.H(false) == 1) t += "H";
  appendCharge(t, a.common.charge);
  t += "]";
  return t;
}

// The atom may stand without brackets.
bool plainAtom(const ChemicalData* c, const S_KIV_AT& a, unsigned flags, const KivString& sym) {
  const S_KIV_AT_COMMON& m = a.common;
  const int e = m.element;
  if (sym.length() != 1 || !organicSubset(e)) return false;
  if (m.charge <= -12 || m.charge >= 12) return false;
  // The connectivity and the negation are query attributes as well: an
  // atom without brackets would lose them.
  if (!noQueryFields(m) || m.connect || m.negate || a.massDiff) return false;
  if (e == EL_DEUTERIUM || e == EL_TRITIUM || isComponent(e)) return false;
  if (a.flags & AT_APO) return false;
  if (isQuery(c) && !(a.flags & AT_AROMATIC) && m.aroQuery == 0 && !(flags & OUT_UNIQUE))
    return false;
  return true;
}

// Appends one query primitive, with ";" after anything but a lone "!".
void primitive(KivString& t, const KivString& p) {
  if (!t.isEmpty() && t != "!") t += ";";
  t += p;
}

}  // namespace smartswriter_cpp

KivString ChemicalData::atst(const ChemicalData* c, const S_KIV_AT& a, unsigned flags) {
  using namespace smartswriter_cpp;
  const int e = a.element();
  if (e == 0) return KivString("*");
  if ((flags & OUT_STEREO) && (a.smilesChirality == 1 || a.smilesChirality == 2))
    return stereoAtom(a, flags);
  if ((flags & OUT_TOPOLOGY) && !(a.flags & AT_APO)) return KivString("A");
  KivString sym = a.common.atomName(e, false);
  if (plainAtom(c, a, flags, sym)) {
    if (!lowerAtom(a, flags)) return sym;
    if (pyrroleNitrogen(a)) return KivString("[nH]");
    return a.common.atomName(e, true);
  }
  return "[" + atcommonst(c, a.common, &a, flags, false) + "]";
}

KivString ChemicalData::atcommonst(const ChemicalData* c, const S_KIV_AT_COMMON& m,
                                   const S_KIV_AT* a, unsigned flags, bool inList) {
  using namespace smartswriter_cpp;
  (void)inList;  // an entry's properties are joined by ";" as for one atom
  const int e = m.element;
  const bool aromaticAtom = a && (a->flags & AT_AROMATIC);
  const int massDiff = a ? a->massDiff : 0;
  KivString t;
  if (m.negate) t += "!";

  bool lower = false;
  if (isComponent(e) && c && e - EL_COMPONENT < c->components.size() &&
      !c->components[e - EL_COMPONENT].isNull()) {
    t += "$(" + c->components[e - EL_COMPONENT]->smiles(flags, -1) + ")";
  } else if (isQuery(c) && aromaticCapable(e) && m.aroQuery == 0 && !aromaticAtom &&
             !(flags & OUT_UNIQUE) && massDiff == 0) {
    t += KivString::printf("#%d", e);
  } else if (e != 0) {
    const bool topology = (flags & OUT_TOPOLOGY) != 0;
    lower = ((flags & OUT_AROMATIC) && (aromaticAtom || (a && a->common.aroQuery == 1))) ||
            m.aroQuery == 1;
    if (e == EL_DEUTERIUM || e == EL_TRITIUM) {
      // Deuterium and tritium are hydrogen with a mass number.
      if (!topology) t += KivString::printf("%d", massNumber(EL_H, e == EL_DEUTERIUM ? 1 : 2));
      t += topology ? KivString("A") : symbol(m, EL_H, lower);
    } else {
      if (massDiff && !topology) t += KivString::printf("%d", massNumber(e, massDiff));
      t += topology ? KivString("A") : symbol(m, e, lower);
    }
  }

  // The ring hydrogen of an aromatic nitrogen; it is then the atom's only
  // hydrogen, so the count of flag bit 10 is not written again.
  const bool ringH = a && lower && e == EL_N && pyrroleNitrogen(*a);
  if (ringH) t += "H";
  if (a && (a->flags & AT_APO)) t += "*";
  if (flags & OUT_TOPOLOGY) return t;

  if ((flags & OUT_HYDROGENS) && a && !ringH && noQueryFields(m) && !(a->flags & AT_APO)) {
    int h = a->H(false);
    if (h == 1) t += "H";
    else if (h > 1) t += KivString::printf("H%d", h);
  }
  appendCharge(t, m.charge);

  if (m.hCount) {
    const int h = m.hCount - 1;
    const char* letter = m.hAtLeast ? "Y" : "H";
    primitive(t, h == 1 ? KivString(letter) : KivString::printf("%s%d", letter, h));
  }
  if (m.subst)
    primitive(t, m.subst == -1 ? KivString("DD") : KivString::printf("D%d", int(m.subst)));
  if (m.connect) primitive(t, KivString::printf("X%d", int(m.connect)));
  if (m.valence) primitive(t, KivString::printf("v%d", int(m.valence)));
  if (m.rgroupNum) primitive(t, KivString::printf("A%d", int(m.rgroupNum)));
  if (m.ringCount)
    primitive(t, m.ringCount == -1 ? KivString("R") : KivString::printf("R%d", m.ringCount - 1));
  if (m.ringSize) primitive(t, KivString::printf("r%d", int(m.ringSize)));
  if (m.ringQuery) primitive(t, KivString::printf("y%d", int(m.ringQuery)));
  if (m.hybQuery) primitive(t, KivString::printf("^%d", int(m.hybQuery)));
  if (isRLabel(e) || m.rgroupNum) {
    if (m.noH) t += ";!H";
    if (m.carbonOnly) t += ";C";
  }
  return t;
}

KivString ChemicalData::alsst(const ChemicalData* c, const S_ALS& l, const S_KIV_AT& a,
                              unsigned flags) {
  static const char* const op[4] = {"", "&", ",", ";"};
  KivString t("[");
  const int n = l.count < 16 ? l.count : 16;
  for (int k = 0; k < n; ++k) {
    t += atcommonst(c, l.items[k], &a, flags, true);
    if (k < n - 1) t += op[l.items[k].op];
  }
  t += "]";
  return t;
}

KivString S_BO_SM_ATTS::toString() const {
  static const char* const op[4] = {"", "&", ",", ";"};
  KivString t;
  if (logic & 4) t += "!";
  if (ring == 1) t += "@";
  t += smartswriter_cpp::bondTypeText(type);
  t += op[logic & 3];
  return t;
}

KivString S_BO::dpropToString() const {
  if (type != BT_DISTANCE) return KivString();
  KivString t = dist[0] == dist[1]
                    ? KivString::printf("%u", unsigned(dist[0]))
                    : KivString::printf("%u-%u", unsigned(dist[0]), unsigned(dist[1]));
  if (dist[2] || dist[3]) {
    if (dist[2] == dist[3])
      t += KivString::printf(";r%u", unsigned(dist[2]));
    else
      t += KivString::printf(";r%u-%u", unsigned(dist[2]), unsigned(dist[3]));
  }
  return t;
}

void appendBondText(std::string& out, S_BO& b, unsigned flags, int from, int to) {
  using namespace smartswriter_cpp;
  b.flags |= BO_WRITTEN;
  if (flags & OUT_NO_BONDS) return;
  if (b.smAtts.size()) {
    for (int k = 0; k < b.smAtts.size(); ++k) out += b.smAtts[k].toString().c_str();
    return;
  }
  if (b.topology == 1) out += "@";
  else if (b.topology == 2) out += "!@";
  if ((flags & OUT_AROMATIC) && (b.flags & BO_AROMATIC)) return;
  if (b.type == BT_DISTANCE) {
    out += "~~(";
    out += b.dpropToString().c_str();
    out += ")";
  } else if (b.type == BT_SINGLE && (b.flags & BO_KEEP_ORDER) && from >= 0 && to >= 0) {
    if (b.atomA == from) out += "-<";
    else if (b.atomA == to) out += "->";
  } else {
    out += bondTypeText(b.type);
  }
}

KivString ChemicalData::bost(S_BO& b, unsigned flags, int from, int to) {
  std::string t;
  appendBondText(t, b, flags, from, to);
  return KivString(t.c_str());
}

KivString ChemicalData::asSmartsFromAtom(int i) const {
  if (i < 0 || i >= nAtoms()) return KivString();
  return "[$(" + smiles(0, i) + ")]";
}
