// Small text forms of atoms and bonds: the display name of an element
// code, the composite atom label of a depiction, the charge and bond labels,
// the letter codes of the label options, numbered unique atom names, the
// pharmacophore colour class of an atom, the SYBYL type rows, and the text
// of the extended atom record.
#include "chem/model/labels.h"

#include <cstdio>
#include <cstdlib>

#include "learn/data/numerichelp.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemrecords.h"
#include "chem/model/elements.h"

// fromString and toString walk this table until the null description, so that row has to stay
// last. Row order is also the letter order toString writes. The row with letter 0 is passed over
// by both, so its bit has no letter form.
const S_ATOM_LABEL_FEATURE AtomLabelFeatures[] = {
    {"Hetero-atom hydrogens", 1u << 20, 1, 'H'},
    {"Terminal hydrogens", 1u << 21, 1, 'T'},
    {"Atom stereo labels", 1u << 22, 1, 'S'},
    {"Don't show explicit hydrogens", 1u << 23, 0, 'X'},
    {"Aromatic rings", 1u << 25, 0, 'A'},
    {"Show 'chiral/racemic' flag", 1u << 26, 0, 'C'},
    {"Do not show 3D as 2D", 1u << 27, 0, '3'},
    {"Unique atom classes", 1u << 28, 0, 'U'},
    {"Atom numbers", 1u << 29, 0, 'N'},
    {"Show Search Expressions", 1u << 30, 1, 0},
    {"Monochrome atom labels", 1u << 24, 0, 'M'},
    {"No text atom labels", 1u << 31, 0, 'W'},
    {"No text atom labels (second style)", 1u << 19, 0, 'R'},
    {"Show full atom names (if any)", 1u << 18, 1, 'F'},
    {nullptr, 0, 0, 0},
};

// Rows of one element share its radius and electronegativity; only H,
// C.3, N.3, O.3, F and LP carry values of their own, rows of other
// elements none. The integer numbers the rows C.3 to F.
const S_SYBYL_TYPE SybylDataTable[kSybylTypes] = {
    {"", 0, 0, 0},          {"H", 1.08f, 2.1f, 0},    {"Li", 0, 0, 0},
    {"B.2", 0, 0, 0},       {"B.3", 0, 0, 0},         {"C.3", 1.52f, 2.5f, 1},
    {"C.2", 1.52f, 2.5f, 2},  {"C.1", 1.52f, 2.5f, 3},  {"C.ar", 1.52f, 2.5f, 4},
    {"N.3", 1.45f, 3.0f, 5},  {"N.2", 1.45f, 3.0f, 6},  {"N.1", 1.45f, 3.0f, 7},
    {"N.ar", 1.45f, 3.0f, 8}, {"N.am", 1.45f, 3.0f, 9}, {"N.4", 1.45f, 3.0f, 10},
    {"N.2+", 1.45f, 3.0f, 11}, {"N.o", 1.45f, 3.0f, 12}, {"N.o2", 1.45f, 3.0f, 13},
    {"N.pl3", 1.45f, 3.0f, 14}, {"N.lin", 1.45f, 3.0f, 15}, {"O.3", 1.36f, 3.5f, 16},
    {"O.2", 1.36f, 3.5f, 17}, {"O.co2", 1.36f, 3.5f, 18}, {"F", 1.3f, 4.0f, 19},
    {"Na", 0, 0, 0},        {"Al", 0, 0, 0},          {"Si", 0, 0, 0},
    {"Si.2", 0, 0, 0},      {"P.5", 0, 0, 0},         {"P.3", 0, 0, 0},
    {"P.o2", 0, 0, 0},      {"S.3", 0, 0, 0},         {"S.2", 0, 0, 0},
    {"S.o", 0, 0, 0},       {"S.o2", 0, 0, 0},        {"Cl", 0, 0, 0},
    {"K", 0, 0, 0},         {"Ca", 0, 0, 0},          {"Fe.3", 0, 0, 0},
    {"Fe.2", 0, 0, 0},      {"Co.3", 0, 0, 0},        {"Co.2", 0, 0, 0},
    {"Zn.2", 0, 0, 0},      {"Zn.1", 0, 0, 0},        {"As.5", 0, 0, 0},
    {"As.3", 0, 0, 0},      {"Se.3", 0, 0, 0},        {"Se.o", 0, 0, 0},
    {"Se.o2", 0, 0, 0},     {"Br 0", 0, 0, 0},        {"Ag.2", 0, 0, 0},
    {"Ag.1", 0, 0, 0},      {"Cd.2", 0, 0, 0},        {"Cd.1", 0, 0, 0},
    {"Sn.2", 0, 0, 0},      {"Sn", 0, 0, 0},          {"Te.2", 0, 0, 0},
    {"Te", 0, 0, 0},        {"I", 0, 0, 0},           {"Au.3", 0, 0, 0},
    {"Hg.2", 0, 0, 0},      {"Hg.1", 0, 0, 0},        {"Tl", 0, 0, 0},
    {"LP", 0.85f, 0.0f, 0},
};

// For an R code the argument only selects the branch: the number comes from this atom's own
// element less 120 (123 gives "R3"), or from rgroupNum when the element is no R label.
KivString S_KIV_AT_COMMON::atomName(int code, bool lower) const {
  if (code >= EL_R1 && code <= EL_R19) {
    int r = element >= EL_R1 && element <= EL_R19 ? element - 120 : rgroupNum;
    return KivString::printf("R%d", r);
  }
  // Keeps the index inside Elements; a code outside the table gives the null text.
  if (code < 0 || code >= EL_COUNT) return KivString();
  const char* s = Elements[code].symbol;
  char text[3] = {s[0], 0, 0};
  // A blank or zero second character marks a one-letter symbol. Only those are lowered: "C"
  // becomes "c" on request, while "Cl" stays as it is.
  if (s[1] != ' ' && s[1] != 0)
    text[1] = s[1];
  else if (lower && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = char(text[0] - 'A' + 'a');
  return KivString(text);
}

// Writes eight words, a semicolon and eleven bytes, each group separated by commas. fromString
// reads this layout back, so both must change together.
KivString S_KIV_AT_EX::toString() const {
  KivString t;
  for (int k = 0; k < 8; ++k) t += KivString::printf(k ? ",%u" : "%u", words[k]);
  t += ";";
  for (int k = 0; k < 11; ++k) t += KivString::printf(k ? ",%u" : "%u", unsigned(bytes[k]));
  return t;
}

namespace labels_cpp {

// Reads up to n comma-separated unsigned integers of text into out.
int readNumbers(const KivString& text, unsigned long* out, int n) {
  GVector<KivString> parts = text.split(',');
  int k = 0;
  // A part without digits reads as 0 and still counts; parts beyond n are ignored, which keeps out
  // within its size.
  for (; k < parts.size() && k < n; ++k) out[k] = std::strtoul(parts[k].data(), nullptr, 10);
  return k;
}

}  // namespace labels_cpp

// Starts from a default record, so numbers missing from a short text keep their default values.
void S_KIV_AT_EX::fromString(const KivString& text) {
  *this = S_KIV_AT_EX();
  int semi = text.find(KivString(";"));
  KivString first = semi < 0 ? text : text.mid(0, semi);
  unsigned long v[11] = {};
  int n = labels_cpp::readNumbers(first, v, 8);
  for (int k = 0; k < n; ++k) words[k] = uint32_t(v[k]);
  // Text without a semicolon holds words alone, and the bytes stay at their defaults.
  if (semi < 0) return;
  unsigned long b[11] = {};
  n = labels_cpp::readNumbers(text.mid(semi + 1), b, 11);
  // Values are cut to eight bits, not clamped: 300 is stored as 44.
  for (int k = 0; k < n; ++k) bytes[k] = uint8_t(b[k]);
}

// Null letters give 0. Letter case counts: "HT" gives 0x300000, while "ht" gives 0.
unsigned S_ATOM_LABEL_FEATURE::fromString(const char* letters) {
  unsigned mask = 0;
  for (const char* p = letters; p && *p; ++p)
    for (const S_ATOM_LABEL_FEATURE* f = AtomLabelFeatures; f->description; ++f)
      if (f->letter && f->letter == *p) {
        mask |= f->mask;
        break;
      }
  return mask;
}

// Bits without a lettered row are lost, so a mask does not always survive a round trip through
// text. Letters read as "TH" come back as "HT".
KivString S_ATOM_LABEL_FEATURE::toString(unsigned mask) {
  KivString t("");
  for (const S_ATOM_LABEL_FEATURE* f = AtomLabelFeatures; f->description; ++f)
    if (f->letter && (f->mask & mask)) t.append(f->letter);
  return t;
}

namespace labels_cpp {

// Appends part to label, behind a blank when the label has text already.
void addSpaced(KivString& label, const KivString& part) {
  if (part.isEmpty()) return;
  if (!label.isEmpty()) label.append(' ');
  label += part;
}

// "H" and the count when above 1; nothing for no hydrogens.
KivString hydrogenText(int n) {
  if (n <= 0) return KivString("");
  return n > 1 ? KivString::printf("H%d", n) : KivString("H");
}

// The 1-based number of a in data; 0 when it is not one of its atoms.
int numberIn(const S_KIV_AT& a, const ChemicalData* data) {
  if (!data || !data->atoms) return 0;
  const S_KIV_AT* first = data->atoms->block;
  // The test is by address: a copy of an atom, or an atom of another molecule, gets 0 even when
  // its contents are equal.
  return &a >= first && &a < first + data->nAtoms() ? data->atomIndex(&a) + 1 : 0;
}

// The label of a list atom: the R label of its list's first entry, or "L".
KivString listLabel(const S_KIV_AT& a, const ChemicalData* data) {
  const int self = numberIn(a, data);
  // Lists name their atom by 1-based number, as numberIn gives it. A self of 0 skips the search
  // and leads to "L".
  for (int k = 0; self && data->atomLists && k < data->atomLists->count; ++k) {
    const S_ALS& l = (*data->atomLists)[k];
    if (l.atom != self) continue;
    if (l.count == 0) break;
    // Only the first entry decides; an R label further down the list still gives "L".
    int e = l.items[0].element;
    if (e >= EL_R1 && e <= EL_R19) return KivString::printf("R%d", e - 120);
    if (l.items[0].rgroupNum) return KivString::printf("R%d", int(l.items[0].rgroupNum));
    break;
  }
  return KivString("L");
}

// Whether neighbour k of a is of element, joined by a bond of type.
bool nbrIs(const S_KIV_AT& a, int k, int element, int type) {
  // The caller must make sure that nbr is not null and that k is below nNbr.
  return a.nbr[k]->element() == element && a.nbrType(k) == type;
}

}  // namespace labels_cpp

// Parts are appended in a fixed order, whatever the order of the bits. Charge, stereo and
// hetero-atom hydrogen text join the label directly; the other parts after the first go through
// addSpaced.
KivString S_KIV_AT::atomLabelStr(unsigned f, ChemicalData* data) {
  using labels_cpp::addSpaced;
  if (f & LBL_FULL_NAME) return text;
  // A list atom shows its list label alone, and the remaining flags are ignored. With LBL_SEARCH
  // set, or without data, it is labelled like other atoms.
  if (!(f & LBL_SEARCH) && (flags & AT_IS_LIST) && data) return labels_cpp::listLabel(*this, data);
  KivString label("");
  if (f & LBL_HYB) {
    static const char* const kHyb[] = {"", "sp", "sp2", "sp3"};
    if (hyb >= 1 && hyb <= 3) label += kHyb[hyb];
  }
  if (f & LBL_RING_SIZES) {
    KivString sizes("");
    // Sizes run together without a separator: 5 and 6 give "56".
    for (int k = 0; k < 4; ++k)
      if (ringSize(k)) sizes += KivString::printf("%d", ringSize(k));
    addSpaced(label, sizes);
  }
  if ((f & LBL_NUMBER) && labels_cpp::numberIn(*this, data))
    addSpaced(label, KivString::printf("%d", labels_cpp::numberIn(*this, data)));
  // The bound protects the table index; row 0 has an empty name and so adds nothing.
  if ((f & LBL_SYBYL) && sybylType < kSybylTypes) addSpaced(label, KivString(SybylDataTable[sybylType].name));
  if (f & LBL_CIP_RANK) addSpaced(label, KivString::printf("%u", cipRank));
  if (element() != EL_H && V() != 0) {
    if ((f & LBL_HETERO_H) && element() != EL_C)
      label += labels_cpp::hydrogenText(H(false));
    else if ((f & LBL_TERMINAL_H) && nNbr - nHNbr <= 1)
      addSpaced(label, labels_cpp::hydrogenText(H(false)));
  }
  if ((f & LBL_CHARGE) && common.charge != 0) {
    label.append(common.charge > 0 ? '+' : '-');
    // Charges are held in twelfths: 24 gives "+2" and 12 gives "+". The division drops fractions,
    // so 6 shows a bare "+"; qfmLabel writes them out.
    int whole = std::abs(common.charge / 12);
    if (whole > 1) label += KivString::printf("%d", whole);
  }
  if (f & LBL_STEREO) {
    static const char* const eost[] = {"", "(S)", "(R)", "(RS)"};
    // Two bits of flags give an index from 0 to 3, which always lies within the four texts.
    label += eost[(flags >> 18) & 3];
  }
  if ((f & LBL_RGROUP) && common.rgroupNum) addSpaced(label, KivString::printf("R%d", int(common.rgroupNum)));
  return label;
}

// The charge in twelfths as a sign and a reduced fraction. Whole charges omit the 1: 12 gives "+",
// -24 gives "-2".
KivString S_KIV_AT::qfmLabel() const {
  const int q = common.charge;
  if (q == 0) return KivString("");
  KivString label(q < 0 ? "-" : "+");
  const int a = std::abs(q);
  if (a % 12 == 0) {
    if (a / 12 > 1) label += KivString::printf("%d", a / 12);
    return label;
  }
  // The divisor of the magnitude: a negative charge must not turn the
  // fraction's signs.
  const int g = nod(a, 12);
  // For a charge of 8 the divisor is 4 and the text "+2/3"; for -18 it is 6 and the text "-3/2".
  label += KivString::printf("%d/%d", a / g, 12 / g);
  return label;
}

// A distance bond returns its property text whatever f holds. The topology marks "rng" and "ch"
// depend on no flag either.
KivString S_BO::bondLabelStr(int f, int number) {
  if (type == BT_DISTANCE) return dpropToString();
  KivString label("");
  if (f & BLBL_NUMBER) labels_cpp::addSpaced(label, KivString::printf("%d", number));
  if (f & BLBL_RING) labels_cpp::addSpaced(label, KivString::printf("%d", int(inRing)));
  if ((f & BLBL_CLOSURE) && !(flags & BO_NOT_CLOSURE)) labels_cpp::addSpaced(label, KivString("C"));
  if (topology == 1) labels_cpp::addSpaced(label, KivString("rng"));
  if (topology == 2) labels_cpp::addSpaced(label, KivString("ch"));
  return label;
}

KivString ChemicalData::uniqueAtomLabel(S_KIV_AT* a, int n) {
  KivString base = a->text.trimmed().asLower();
  if (base.isNull()) base = KivString("");
  // An explicit number is appended unchecked; only -1 starts the search for a free one.
  if (n != -1) return base + KivString::printf("%d", n).data();
  long largest = 0;
  for (int i = 0; i < nAtoms(); ++i) {
    const S_KIV_AT& other = atom(i);
    if (other.element() != a->element() || !other.text.startsWith(base.data())) continue;
    // Reads the number behind the shared prefix; a suffix that is not a number counts as 0. With
    // base "c", names "c1" and "c7" lead to "c8": gaps are not filled.
    long v = std::strtol(other.text.data() + base.length(), nullptr, 10);
    if (v > largest) largest = v;
  }
  return base + KivString::printf("%ld", largest + 1).data();
}

// The first matching test wins, so the order matters: an aromatic oxygen gets 4 or 3 and never
// reaches the aromatic class 2.
void S_KIV_AT::setPharmaColor() {
  const int e = element();
  const int h = H(false);
  const int hn = h + nNbr;
  int colour = 0;
  if (e != EL_C && e != EL_H && common.charge >= 0 && H(true) > 0)
    colour = 4;
  else if (e == EL_O)
    colour = 3;
  else if (e == EL_N && ((hyb == 1 && hn < 2) || (hyb == 2 && hn < 3) || (hyb == 3 && hn <= 3)))
    colour = 3;
  else if (e == EL_S && hn <= 3)
    colour = 3;
  else if (flags & AT_AROMATIC)
    colour = 2;
  else {
    // Despite the name, this also covers a carbon with a triple bond to nitrogen. Such carbons
    // keep class 0 instead of falling into class 1.
    bool carbonyl = false;
    if (e == EL_C)
      for (int k = 0; k < nNbr && nbr; ++k)
        if (labels_cpp::nbrIs(*this, k, EL_O, BT_DOUBLE) || labels_cpp::nbrIs(*this, k, EL_N, BT_TRIPLE))
          carbonyl = true;
    if (carbonyl)
      colour = 0;
    else if (e == EL_C || e == 15 || e == 17 || e == 35 || e == 53 || (e == EL_S && hyb == 3))
      colour = 1;
  }
  // The class is stored in tolerance, the field that a Molfile's "ZZK" line fills, so a value read
  // from there is overwritten.
  tolerance = uint16_t(colour);
}
