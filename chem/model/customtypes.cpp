// Custom atom typing: every atom takes the type of the first row of an
// ordered SMARTS table whose first pattern atom sits on it and whose whole
// pattern is found around it; the built-in table holds the MMFF94 types.
#include "chem/model/customtypes.h"

#include <cstring>  // memcmp
#include <vector>

#include "chem/model/atomcodes.h"  // mt_data_t, alloc_mt_data
#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"
#include "chem/smiles/querytests.h"  // SubQueryMemoScope

const S_CUSTOM_TYPE mmff_types[kMmffTypeRows + 1] = {
    {"[C;^3]", "CR", 1, "alkyl carbon"},
    {"[C;X3]=C", "C=C", 2, "vinylic carbon"},
    {"[C;X3;^2]", "CSP2", 2, "generic sp2 carbon"},
    {"[C;X3]=O", "C=O", 3, "carbonyl carbon"},
    {"[C;X3]=N", "C=N", 3, "imine carbon"},
    {"[C;X3](=O)C", "C=OR", 3, "ketone carbon"},
    {"[C;X3](=O)N", "C=ON", 3, "amide carbon"},
    {"[C;X3](=O)(N)N", "CONN", 3, "urea carbon"},
    {"[C;X3](=O)O", "COO", 3, "carboxylic acid or ester carbon"},
    {"[C;X3](=O)(O)N", "COON", 3, "carbamate carbon"},
    {"[C;X3](=O)(O)O", "COOO", 3, "carbonic acid or ester carbon"},
    {"[C;X3](=O)S", "C=OS", 3, "thioester carbon"},
    {"[C;X3]=S", "C=S", 3, "thioketone carbon"},
    {"[C;X3](=S)N", "C=SN", 3, "thioamide carbon"},
    {"[C;X3]=P", "C=P", 3, "carbon double-bonded to phosphorus"},
    {"[C;X2](=S)=P", "CSP", 4, "carbon between sulfur and phosphorus"},
    {"[C;X2](=*)=*", "=C=", 4, "allenic carbon"},
    {"[C;X4;r4]", "CR4R", 20, "carbon in a four-membered ring"},
    {"[C;X4;r3]", "CR3R", 22, "carbon in a three-membered ring"},
    {"[C;X3;r4]", "CE4R", 30, "olefinic carbon in a four-membered ring"},
    {"[C;X3;r5]", "C5A", 63, "alpha carbon of a five-membered heteroaromatic ring"},
    {"[C;X3;r5]", "C5B", 64, "beta carbon of a five-membered heteroaromatic ring"},
    {"[O;X2]", "OR", 6, "alcohol or ether oxygen"},
    {"[O;X2]C=O", "OC=O", 6, "ester or acid oxygen"},
    {"[O;X2]C=C", "OC=C", 6, "enol or phenol oxygen"},
    {"[O;X2]C=N", "OC=N", 6, "oxygen single-bonded to an imine carbon"},
    {"[O;X2]C=S", "OC=S", 6, "thioester oxygen"},
    {"[O;X2]N(~O)~O", "ONO2", 6, "nitrate oxygen"},
    {"[O;X2]N=O", "ON=O", 6, "nitrite oxygen"},
    {"[O;X2]S(=O)(=O)O", "OSO3", 6, "sulfate oxygen"},
    {"[O;X2]S(=O)O", "OSO2", 6, "sulfite oxygen"},
    {"[O;X2]SO", "OSO", 6, "oxygen between sulfur and oxygen"},
    {"[O;X2]S=O", "OS=O", 6, "sulfinate oxygen"},
    {"[O;X2]S", "-OS", 6, "oxygen single-bonded to sulfur"},
    {"[O;X2]P(=O)(O)O", "OPO3", 6, "phosphate oxygen"},
    {"[O;X2]P(~O)~O", "OPO2", 6, "phosphonate oxygen"},
    {"[O;X2]P~O", "OPO", 6, "phosphinate oxygen"},
    {"[O;X2]P", "-OP", 6, "oxygen single-bonded to phosphorus"},
    {"[O;X2]", "-O-", 6, "divalent oxygen"},
    {"[O;X1]=CN", "O=CN", 7, "amide oxygen"},
    {"[O;X1]=CO", "O=CO", 7, "ester or acid carbonyl oxygen"},
    {"[O;X1]=C-*", "O=CR", 7, "ketone or aldehyde oxygen"},
    {"[O;X1]=C", "O=C", 7, "generic carbonyl oxygen"},
    {"[O;X1]=N", "O=N", 7, "nitroso oxygen"},
    {"[O;X1]=S=*", "O=S=", 7, "sulfone-like oxygen on a doubly bonded sulfur"},
    {"[O;X1]=S", "O=S", 7, "sulfoxide oxygen"},
    {"[N;X3]", "NR", 8, "amine nitrogen"},
    {"[N;X2]=C", "N=C", 9, "imine nitrogen"},
    {"[N;X2]=N", "N=N", 9, "azo nitrogen"},
    {"[N;X2]C=O", "NC=O", 10, "amide-like divalent nitrogen"},
    {"[N;X2]C=S", "NC=S", 10, "thioamide-like divalent nitrogen"},
    {"[N;X2]N=C", "NN=C", 10, "hydrazone nitrogen"},
    {"[N;X2]N=N", "NN=N", 10, "nitrogen next to an azo group"},
    {"[F]", "F", 11, "fluorine"},
    {"[Cl]", "CL", 12, "chlorine"},
    {"[Br]", "BR", 13, "bromine"},
    {"I", "I", 14, "iodine"},
    {"[S;X2]", "S", 15, "thioether or mercaptan sulfur"},
    {"[S;X1]=C", "S=C", 16, "thioketone sulfur"},
    {"[S;X3]=O", "S=O", 17, "sulfoxide sulfur"},
    {"[S;X3]=N", ">S=N", 17, "sulfur double-bonded to nitrogen"},
    {"[S;X4](~O)(~O)~N", "SO2N", 18, "sulfonamide sulfur"},
    {"[S;X4](~O)(~O)(~O)~O", "SO4", 18, "sulfate sulfur"},
    {"[S;X4](~O)(~O)~O", "SO3", 18, "sulfonate sulfur"},
    {"[S;X4](~O)~O", "SO2", 18, "sulfone sulfur"},
    {"[S;X4](=C)(~O)~O", "=SO2", 18, "sulfone sulfur double-bonded to carbon"},
    {"[S;X4]NO", "SNO", 18, "sulfur on an N-O group"},
    {"[Si]", "SI", 19, "silicon"},
    {"[H]O-*", "HOR", 21, "hydrogen on an alcohol oxygen"},
    {"[H]O", "HO", 21, "hydrogen on oxygen"},
    {"[H]C", "HC", 5, "hydrogen on carbon"},
    {"[H][Si]", "HSI", 5, "hydrogen on silicon"},
    {"[P;X4](~O)(~O)(~O)~O", "PO4", 25, "phosphate phosphorus"},
    {"[P;X4](~O)(~O)~O", "PO3", 25, "phosphorus with three oxygens"},
    {"[P;X4](~O)~O", "PO2", 25, "phosphorus with two oxygens"},
    {"[P;X4]~O", "PO", 25, "phosphine oxide phosphorus"},
    {"[P;X4]", "PTET", 25, "tetracoordinate phosphorus"},
    {"[P;X3]", "P", 26, "tricoordinate phosphorus"},
    {"[O;X1]", "O2CM", 32, "terminal oxygen"},
    {"[O;X1]N*", "OXN", 32, "N-oxide oxygen"},
    {"[O;X1]~N~N", "O2N", 32, "oxygen of a nitro-like group on nitrogen"},
    {"[O;X1]~N~O", "O2NO", 32, "nitro or nitrate terminal oxygen"},
    {"[N;X4]", "NR+", 34, "quaternary nitrogen"},
    {"[c]", "CB", 37, "aromatic carbon"},
    {"[nH1]", "NPYL", 39, "pyrrole nitrogen"},
    {"[n]", "NPYD", 38, "pyridine nitrogen"},
    {"[N;X3]C=C", "NC=C", 40, "enamine nitrogen"},
    {"[N;X3]C=N", "NC=N", 40, "amidine nitrogen"},
    {"[N;X3]C=P", "NC=P", 40, "nitrogen next to a C=P group"},
    {"[N;X3]C#C", "NC%C", 40, "nitrogen on an alkyne carbon"},
    {"[N;X1]#*", "NSP", 42, "triply bonded nitrogen"},
    {"[N;X3]S(~O)(~O)~O", "NSO3", 43, "sulfamate nitrogen"},
    {"[N;X3]S(~O)~O", "NSO2", 43, "sulfonamide nitrogen"},
    {"[N;X3]P(~O)~O", "NPO2", 43, "nitrogen on a phosphoryl group"},
    {"[N;X3]P(~O)(~O)~O", "NPO3", 43, "phosphoramide nitrogen"},
    {"[N;X3]C#N", "NC%N", 43, "cyanamide nitrogen"},
    {"[s]", "STHI", 44, "thiophene sulfur"},
    {"[N;X3](~O)(~O)~O", "NO3", 45, "nitrate nitrogen"},
    {"[N;X3](~O)~O", "NO2", 45, "nitro nitrogen"},
    {"[N;X2]=O", "N=O", 46, "nitroso nitrogen"},
    {"[N;X1]=N=N", "NAZT", 47, "terminal azide nitrogen"},
    {"[N;X2]SO", "NSO", 48, "divalent nitrogen on an S-O group"},
    {"[O;X3;+]", "O+", 49, "oxonium oxygen"},
    {"[N;X2](=N)=*", "=N=", 53, "central azide nitrogen"},
    {"[N;X3;+]=C", "N+=C", 54, "iminium nitrogen"},
    {"[N;X3;+]=N", "N+=N", 54, "positively charged azo nitrogen"},
    {"[N;X2;+]=C-N", "NCN+", 55, "amidinium nitrogen"},
    {"[N;X2;r5]", "N5A", 65, "alpha nitrogen of a five-membered heteroaromatic ring"},
    {"[N;X2;r5]", "N5B", 66, "beta nitrogen of a five-membered heteroaromatic ring"},
    // Types that no pattern assigns (ions, charged aromatic nitrogens, special
    // oxygens, sulfurs and phosphorus): their rows never match.
    {"", "HNR", 23, "hydrogen on an amine nitrogen"},
    {"", "HN", 23, "generic hydrogen on nitrogen"},
    {"", "HOCO", 24, "hydrogen on a carboxylic acid oxygen"},
    {"", "HOP", 24, "hydrogen on a phosphate oxygen"},
    {"", "HN=C", 27, "hydrogen on an imine nitrogen"},
    {"", "HNCO", 28, "hydrogen on an amide nitrogen"},
    {"", "HOCC", 29, "hydrogen on an enol or phenol oxygen"},
    {"", "HOH", 31, "hydrogen of water"},
    {"", "HOS", 33, "hydrogen on oxygen bonded to sulfur"},
    {"", "HNR+", 36, "hydrogen on a quaternary nitrogen"},
    {"", "HIM+", 36, "hydrogen on an imidazolium nitrogen"},
    {"", "HO+", 50, "hydrogen on an oxonium oxygen"},
    {"", "HS", 71, "hydrogen on sulfur"},
    {"", "OM", 35, "alkoxide oxygen"},
    {"", "OM2", 35, "oxide oxygen on sp2 carbon"},
    {"", "O=+", 51, "positively charged doubly bonded oxygen"},
    {"", "OFUR", 59, "furan oxygen"},
    {"", "OH2", 70, "water oxygen"},
    {"", "S2CM", 72, "terminal sulfur of a thiocarboxylate"},
    {"", "SM", 72, "anionic terminal sulfur"},
    {"", "SO2M", 73, "sulfur of a sulfinate anion"},
    {"", "=S=O", 74, "sulfinyl sulfur"},
    {"", "-P=C", 75, "phosphorus double-bonded to carbon"},
    {"", "CLO4", 77, "perchlorate chlorine"},
    {"", "NGD+", 56, "guanidinium nitrogen"},
    {"", "CGD+", 57, "guanidinium carbon"},
    {"", "NPD+", 58, "pyridinium nitrogen"},
    {"", "C%-", 60, "isonitrile carbon"},
    {"", "NR%", 61, "isonitrile nitrogen"},
    {"", "NM", 62, "deprotonated sulfonamide nitrogen"},
    {"", "N2OX", 67, "sp2 N-oxide nitrogen"},
    {"", "N3OX", 68, "sp3 N-oxide nitrogen"},
    {"", "NPOX", 69, "pyridine N-oxide nitrogen"},
    {"", "N5M", 76, "nitrogen of a negatively charged five-membered ring"},
    {"", "C5", 78, "generic carbon of a five-membered heteroaromatic ring"},
    {"", "N5", 79, "generic nitrogen of a five-membered heteroaromatic ring"},
    {"", "CIM+", 80, "imidazolium carbon"},
    {"", "NIM+", 81, "imidazolium nitrogen"},
    {"", "N5A+", 81, "positive alpha nitrogen of a five-membered ring"},
    {"", "N5AX", 82, "N-oxide nitrogen of a five-membered ring"},
    {"", "FE+2", 87, "iron(2+) cation"},
    {"", "FE+3", 88, "iron(3+) cation"},
    {"", "F-", 89, "fluoride anion"},
    {"", "CL-", 90, "chloride anion"},
    {"", "BR-", 91, "bromide anion"},
    {"", "LI+", 92, "lithium cation"},
    {"", "NA+", 93, "sodium cation"},
    {"", "K+", 94, "potassium cation"},
    {"", "ZN+2", 95, "zinc(2+) cation"},
    {"", "CA+2", 96, "calcium(2+) cation"},
    {"", "CU+1", 97, "copper(1+) cation"},
    {"", "CU+2", 98, "copper(2+) cation"},
    {"", "MG+2", 99, "magnesium(2+) cation"},
    {nullptr, nullptr, 0, nullptr},
};

namespace customtypes_cpp {

// The match flags of the typing searches.
const unsigned kFlags = 0x2;
// The states are filled without pruning codes (all words 0, as under
// MT_NO_BONDS, which only the filling sees): a search anchored on one atom
// over a few pattern atoms gains less from them than hashing every atom's
// environment costs.
const unsigned kFillFlags = kFlags | MT_NO_BONDS;

// A pattern prepared for typing: its match state filled once, and the
// element its first atom asks for when that alone rules atoms out (0 when
// the atom test has to decide).
struct Prepared {
  ChemicalData* p = nullptr;
  int element = 0;
  int firstLike = -1;  // the first row whose first atom is the same query
  mt_data_t state;
  bool ready = false;
};

// Whether two pattern atoms put the same question to any atom: the same
// element and query part, flags, drawn neighbour count, bracket hydrogens
// and isotope, without atom lists or sub-queries (whose answers depend on
// more).
bool sameAtomQuery(const S_KIV_AT& a, const S_KIV_AT& b) {
  if (a.alsIndex || b.alsIndex || a.flags != b.flags || a.nNbr != b.nNbr ||
      a.massDiff != b.massDiff || a.hStored != b.hStored)
    return false;
  int e = a.common.element;
  if (e >= EL_COMPONENT && e <= EL_COMPONENT_LAST) return false;
  return std::memcmp(&a.common, &b.common, sizeof a.common) == 0;
}

// Prepared patterns; the match states are freed with the set.
class PreparedSet {
public:
  explicit PreparedSet(const GVector<Chemical>& patterns)
      : rows_(static_cast<size_t>(patterns.size())) {
    for (int b = 0; b < patterns.size(); ++b) {
      ChemicalData* p = patterns[b].data();
      if (!p || p->nAtoms() == 0) continue;
      Prepared& r = rows_[size_t(b)];
      r.p = p;
      const S_KIV_AT& first = p->atom(0);
      int e = first.common.element;
      if (e >= 2 && e <= 103 && !first.alsIndex && !first.common.negate) r.element = e;
      if (p->nAtoms() > 1 && alloc_mt_data(&r.state, p->nAtoms())) {
        p->init_linum();
        fill_mt_data(&r.state, p, kFillFlags | MT_QUERY_SIDE);
        r.ready = true;
      }
    }
    for (int b = 0; b < int(rows_.size()); ++b) {
      Prepared& r = rows_[size_t(b)];
      if (!r.p) continue;
      r.firstLike = b;
      for (int a = 0; a < b && r.firstLike == b; ++a)
        if (rows_[size_t(a)].p && sameAtomQuery(rows_[size_t(a)].p->atom(0), r.p->atom(0)))
          r.firstLike = a;
    }
  }
  ~PreparedSet() {
    for (Prepared& r : rows_)
      if (r.ready) free_mt_data(&r.state);
  }
  PreparedSet(const PreparedSet&) = delete;
  PreparedSet& operator=(const PreparedSet&) = delete;
  std::vector<Prepared>& rows() { return rows_; }

private:
  std::vector<Prepared> rows_;
};

// The hydrogen counts written in bracket atoms of patterns read from text
// ("[nH1]") made queries for a whole typing run, as the search makes them
// for one search (BracketHydrogens), so that the first-atom tests see them
// too; taken back at the end unless kept for good.
class HeldHydrogens {
public:
  explicit HeldHydrogens(std::vector<Prepared>& rows) {
    for (Prepared& r : rows) {
      if (!r.p || !(r.p->flags & CH_FROM_SMILES)) continue;
      for (int i = 0; i < r.p->nAtoms(); ++i) {
        S_KIV_AT& a = r.p->atom(i);
        if (!(a.flags & AT_ARO_DONOR) && a.common.hCount == 0 && a.hStored) {
          a.common.hCount = a.hStored;
          held_.push_back(&a);
        }
      }
    }
  }
  ~HeldHydrogens() {
    for (S_KIV_AT* a : held_) a->common.hCount = 0;
  }
  void keep() { held_.clear(); }
  HeldHydrogens(const HeldHydrogens&) = delete;
  HeldHydrogens& operator=(const HeldHydrogens&) = delete;

private:
  std::vector<S_KIV_AT*> held_;
};

// One row as an atom's candidate: the row, its pattern and the pattern's
// first atom, side by side for the scan over the rows.
struct Candidate {
  const S_KIV_AT* first;
  ChemicalData* p;
  int row;
  int firstLike;
};

// The rows that may fit an atom of each element, in table order: those
// whose first atom asks for that element and those the atom test decides.
std::vector<std::vector<Candidate>> candidatesByElement(const std::vector<Prepared>& rows) {
  std::vector<std::vector<Candidate>> by(static_cast<size_t>(EL_COUNT));
  for (int b = 0; b < int(rows.size()); ++b) {
    const Prepared& r = rows[size_t(b)];
    if (!r.p) continue;
    for (int e = 0; e < EL_COUNT; ++e)
      if (!r.element || r.element == e) by[size_t(e)].push_back(Candidate{&r.p->atom(0), r.p, b, r.firstLike});
  }
  return by;
}

// The typing over prepared patterns. The chemical does not change while it
// is typed, so its match state is filled once and every anchored search
// runs on it and on the pattern's prepared state (chemMatch).
void typeAtoms(ChemicalData* c, std::vector<Prepared>& rows,
               const std::vector<std::vector<Candidate>>& byElement, const S_CUSTOM_TYPE* table,
               NumVector<int>& out) {
  int n = c->nAtoms();
  out = NumVector<int>();
  if (n == 0) return;
  out = NumVector<int>(n, table ? -1 : 0);
  mt_data_t ts;
  if (!alloc_mt_data(&ts, n)) return;
  fill_mt_data(&ts, c, kFillFlags);
  SubQueryMemoScope memo;
  // The first-atom answers of the current atom, by the first row asking
  // the same question (seen[r] holds the atom plus one).
  std::vector<int> seen(rows.size(), 0);
  std::vector<uint8_t> answer(rows.size(), 0);
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& t = c->atom(i);
    int e = t.common.element;
    const std::vector<Candidate>& candidates = byElement[size_t(e >= 0 && e < EL_COUNT ? e : 0)];
    for (const Candidate& k : candidates) {
      ChemicalData* p = k.p;
      size_t like = size_t(k.firstLike);
      if (seen[like] != i + 1) {
        seen[like] = i + 1;
        answer[like] = S_KIV_AT::match(k.first, &t, kFlags, p, c) ? 1 : 0;
      }
      if (!answer[like]) continue;
      int nq = p->nAtoms(), b = k.row;
      if (nq > 1) {
        Prepared& r = rows[size_t(b)];
        if (!r.ready || n < nq || c->nBonds() < p->nBonds()) continue;
        if (chemMatch(kFlags, n, c, nq, p, &ts, &r.state, false, 0, i, 0, nullptr, -1) == 0)
          continue;
      }
      out.r(i) = table ? table[b].type : b + 1;
      break;
    }
  }
  free_mt_data(&ts);
}

// The patterns of a table's rows up to its end row, each read once; an
// empty text gives a null pattern.
GVector<Chemical> readTable(const S_CUSTOM_TYPE* table) {
  GVector<Chemical> patterns;
  for (const S_CUSTOM_TYPE* row = table; row && row->smarts; ++row) {
    Chemical p;
    if (*row->smarts) p.fromSmarts(KivString(row->smarts), nullptr, 0);
    patterns.append(p);
  }
  return patterns;
}

// The built-in table's patterns, read and prepared on first use and kept
// for the program's life (the table never changes).
struct MmffRows {
  GVector<Chemical> patterns = readTable(mmff_types);
  PreparedSet set{patterns};
  std::vector<std::vector<Candidate>> byElement = candidatesByElement(set.rows());
  MmffRows() {
    HeldHydrogens h(set.rows());
    h.keep();
  }
};

MmffRows& mmffRows() {
  static MmffRows rows;
  return rows;
}

}  // namespace customtypes_cpp

void ChemicalData::assignCustomTypes(const GVector<Chemical>& patterns,
                                     const S_CUSTOM_TYPE* table, NumVector<int>& out) {
  using namespace customtypes_cpp;
  PreparedSet set(patterns);
  HeldHydrogens hydrogens(set.rows());
  typeAtoms(this, set.rows(), candidatesByElement(set.rows()), table, out);
}

void ChemicalData::assignCustomTypes(const S_CUSTOM_TYPE* table, NumVector<int>& out) {
  using namespace customtypes_cpp;
  if (table == mmff_types) {
    MmffRows& m = mmffRows();
    typeAtoms(this, m.set.rows(), m.byElement, table, out);
    return;
  }
  assignCustomTypes(readTable(table), table, out);
}

void ChemicalData::assignMMFF(NumVector<int>& out) { assignCustomTypes(mmff_types, out); }
