// Custom atom typing: every atom takes the type of the first row of an
// ordered SMARTS table whose first pattern atom sits on it and whose whole
// pattern is found around it; the built-in table holds the MMFF94 types.
#include "chem/customtypes.h"

#include <vector>

#include "chem/matcher.h"
#include "chem/model/atomcodes.h"  // mt_data_t, alloc_mt_data
#include "chem/model/chemdata.h"

// Gives each atom of a chemical an integer type by trying an ordered list of SMARTS patterns on it
// and keeping the first that fits. The data below is one such list. The table overload turns the
// rows into pattern chemicals, one per row, and passes them with the table to the pattern
// overload, which does the matching and fills the output vector. Row order is therefore part of
// the result, and pattern index and row index have to stay equal, since the type is read back by
// that index. Match states are allocated once per call and reused for all atoms.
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

// A pattern with its match state, prepared once for all atoms of a call.
struct Prepared {
  // Borrowed from the caller's pattern list, which has to outlive this record. Stays null for a
  // pattern without data or without atoms, and the matching loop skips such an entry.
  ChemicalData* p = nullptr;
  mt_data_t state;
  // True once state has been allocated and filled. It decides both whether the destructor frees
  // the state and whether the search is given it.
  bool ready = false;
  Prepared() = default;
  // A copy would hold the same state, and both destructors would free it. With copying deleted, a
  // vector of these has to be created at its final size and cannot grow.
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  // Frees the state only if it was allocated; patterns of one atom never get one.
  ~Prepared() {
    if (ready) free_mt_data(&state);
  }
};

// The match flags of the typing searches.
const unsigned kFlags = 0x2;

}  // namespace customtypes_cpp

// Fills out with one entry per atom of this chemical. With a table, the entry is the type of the
// first fitting row, or -1 if none fits; without one, it is the 1-based number of the first
// fitting pattern, or 0. If the third pattern is the first to fit (b = 2), the entry is
// table[2].type or plain 3. When a table is given it needs at least as many rows as there are
// patterns, in the same order.
void ChemicalData::assignCustomTypes(const GVector<Chemical>& patterns,
                                     const S_CUSTOM_TYPE* table, NumVector<int>& out) {
  using namespace customtypes_cpp;
  // Cleared before the early return, so that a chemical without atoms yields an empty vector
  // rather than the caller's old contents.
  out = NumVector<int>();
  int n = nAtoms(), np = patterns.size();
  if (n == 0) return;
  // One entry per pattern, at the pattern's own index, skipped patterns included; the loop below
  // reads the table with that index.
  std::vector<Prepared> prep(static_cast<size_t>(np));
  for (int b = 0; b < np; ++b) {
    ChemicalData* p = patterns[b].data();
    // The entry keeps its null p, so an empty pattern takes up its index but matches no atom.
    if (!p || p->nAtoms() == 0) continue;
    prep[size_t(b)].p = p;
    // A one-atom pattern is settled by the atom test alone and needs no state. If the allocation
    // fails, ready stays false and the search is called with a null state for this pattern.
    if (p->nAtoms() > 1 && alloc_mt_data(&prep[size_t(b)].state, p->nAtoms())) {
      // The state is filled here, before the loop over the atoms, so that this work is done once
      // per pattern and not once per atom and pattern.
      fill_mt_data(&prep[size_t(b)].state, p, kFlags | MT_QUERY_SIDE);
      prep[size_t(b)].ready = true;
    }
  }
  mt_data_t targetState;
  // One state for this chemical, shared by all searches of the call. A failed allocation is not an
  // error: the searches then get a null pointer in its place.
  bool haveTarget = alloc_mt_data(&targetState, n) != 0;
  // The value for atoms that no pattern fits. Without a table 0 is free for this, because pattern
  // numbers start at 1.
  out = NumVector<int>(n, table ? -1 : 0);
  for (int i = 0; i < n; ++i) {
    // Patterns are tried in list order and the first fit ends the loop, so a specific pattern has
    // effect only ahead of a general one. In the built-in table "[nH1]" (39) stands before "[n]"
    // (38): a nitrogen that reaches these rows and fits both gets 39, and swapping the rows would
    // give it 38.
    for (int b = 0; b < np; ++b) {
      ChemicalData* p = prep[size_t(b)].p;
      if (!p) continue;
      {
        // Hydrogen counts written in brackets ("[nH1]") are queries here as
        // in the search.
        BracketHydrogens hydrogens(p, false);
        // Compares the pattern's first atom with atom i, which spares most pairs the full search.
        // This is also why the atom to be typed has to be written first in a SMARTS: "[O;X1]=C"
        // types the oxygen, not the carbon. The hydrogens object lives only in this block and is
        // gone before the search below, on the continue path too.
        if (!S_KIV_AT::match(&p->atom(0), &atom(i), kFlags, p, this)) continue;
      }
      // For a one-atom pattern the test above was already the whole match.
      if (p->nAtoms() > 1) {
        Prepared& q = prep[size_t(b)];
        // Looks for the whole pattern with the search tied to atom i, so that an occurrence
        // elsewhere in the chemical does not type this atom. Either state may be null here after a
        // failed allocation.
        int found = fnsbuu(kFlags, 0, this, p, haveTarget ? &targetState : nullptr,
                           q.ready ? &q.state : nullptr, q.ready, nullptr, nullptr, false, i, 0,
                           nullptr, -1);
        // The first atom fitted but its surroundings did not; later patterns still get their turn.
        if (found == 0) continue;
      }
      // Only the number is stored, so rows that share a type, such as "C=O" and "C=N" with 3,
      // cannot be told apart in the result.
      out.r(i) = table ? table[b].type : b + 1;
      break;
    }
  }
  // Freed by hand, unlike the pattern states, which their destructors release. A return added
  // between the allocation and this line would have to free it as well.
  if (haveTarget) free_mt_data(&targetState);
}

// Parses the table's SMARTS anew on each call, then runs the pattern overload. The rows are read
// up to the one whose smarts pointer is null, so a table has to end with such a row. A null table
// gives no patterns, and each atom then gets 0.
void ChemicalData::assignCustomTypes(const S_CUSTOM_TYPE* table, NumVector<int>& out) {
  GVector<Chemical> patterns;
  if (table)
    for (const S_CUSTOM_TYPE* row = table; row->smarts; ++row) {
      // A new chemical for each row, so that nothing of the previous pattern carries over.
      Chemical p;
      // An empty string is not the end of the table: its row is not parsed and leaves p without
      // atoms.
      if (*row->smarts) p.fromSmarts(KivString(row->smarts), nullptr, 0);
      // Appended even when empty. Leaving such a row out would shift the later patterns against
      // the table, and their atoms would get the types of other rows.
      patterns.append(p);
    }
  assignCustomTypes(patterns, table, out);
}

// Types by the built-in table: a fluorine atom gets 11, a chlorine atom 12, and an atom that no
// row fits -1.
void ChemicalData::assignMMFF(NumVector<int>& out) { assignCustomTypes(mmff_types, out); }
