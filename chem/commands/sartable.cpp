// The SAR table command. The scaffold's R atoms are renumbered R1, R2, ...
// in the order of their old labels before the decomposition, so that the
// columns have no gaps. A symmetric scaffold matches a compound in several
// equivalent ways; every row is then put into the arrangement whose list
// of substituent SMILES, read over the scaffold's R atoms in atom order, is
// smallest, so that equal compounds give equal rows whatever their atom
// order.
#include "chem/commands/sartable.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/molwriter.h"  // chemAsString
#include "chem/shell/saltnorm.h"   // ChemContainer
#include "engine/shell/interp/cmfile.h"  // oecmbf
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"  // msncpy
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablefind.h"   // vkGetResultTableName
#include "tables/shell/tablevariant.h"  // item2variant
#include "tables/shell/vektable.h"

namespace sartable_cpp {

// Cuts compounds at the R positions of a scaffold and writes a table with one column per R label.
// One Sar record travels through prepareScaffold, decompose and makeTable, which must run in that
// order: the first fixes the labels and symmetry data, the second fills the cells, the third
// decides which columns stay. Cells are held by column and all columns grow together, so one row
// number addresses a row in each of them. Compounds are shared with the shell's arrays, and
// changes are made on private copies.
const char* const kSyntax = "\n  make pirtal {<T_chemTable>|<X_chemArray>} <X_scaffold> [name=<s_sarTable>] [auto] [only]";
// R labels run from R1 (121) to R19 (139); codes above are other
// pseudo-elements.
const int kMaxLabels = EL_R19 - EL_RGROUP;
const unsigned char kMultiMatch = 1;
const int kColumnWidth = 100;

// A private copy with its neighbour lists and rings perceived.
Chemical perceivedCopy(const ChemicalData* c) {
  Chemical out(new ChemicalData(*c));
  out->processChemical_new(true);
  return out;
}

bool isLabel(int e) { return e >= EL_R1 && e <= EL_R19; }
// A label's own element code wins over rgroupNum: code 123 is R3. An ordinary atom gives its
// rgroupNum, which is 0 when it is no R position.
int rNumber(const S_KIV_AT& a) { return isLabel(a.element()) ? a.element() - EL_RGROUP : a.common.rgroupNum; }

int maxRNumber(const ChemicalData* c) {
  int m = 0;
  for (int i = 0; i < c->nAtoms(); i++)
    if (rNumber(c->atom(i)) > m) m = rNumber(c->atom(i));
  return m;
}

// A name the command buffer may take: a letter or underscore first, then
// letters, digits, underscores and points.
bool isShellName(const char* s) {
  // An empty string fails here too, as its first character is the terminator. The casts matter
  // because the ctype functions are undefined for negative char values.
  if (!s || !(std::isalpha(static_cast<unsigned char>(*s)) || *s == '_')) return false;
  for (; *s; s++)
    if (!(std::isalnum(static_cast<unsigned char>(*s)) || *s == '_' || *s == '.')) return false;
  return true;
}

// The table the array is a column of; null for a plain array.
S_VATB* owningTable(const S_VAPTAY* array) {
  if (!array || !sh || !sh->vatb) return nullptr;
  int column = -1;
  int t = vkfntbel(array->name, &column);
  // The result points into the shell's own table list and is not a copy.
  return t >= 0 && column >= 0 ? &sh->vatb[t] : nullptr;
}

// The handles share the array's objects; the raised count stands for the reference each handle
// holds. A null entry stays as a null handle, so position i is still row i of the array.
std::vector<Chemical> sharedItems(const S_VAPTAY* a) {
  std::vector<Chemical> out;
  for (int i = 0; i < a->size; i++) {
    ChemicalData* d = static_cast<ChemicalData*>(a->pt[i]);
    if (d) ++d->refCount;
    out.push_back(Chemical(d));
  }
  return out;
}

// The scaffold stored by an earlier run in the source table's header.
Chemical storedScaffold(const S_VATB* source) {
  // Looks for the header that makeTable writes, so a finished SAR table can be given again without
  // a scaffold argument. A missing header, empty text or failed parse gives a null handle, which
  // the command answers with its syntax message.
  int h = columnIndexByName(source, "scaffold", true, true, false);
  if (h < 0) return Chemical();
  KivString text = item2variant(source->tbty[h], static_cast<const S_VAANY*>(source->tb[h])).toString();
  if (text.isEmpty()) return Chemical();
  Chemical x;
  if (!x.fromMol(text, nullptr) || x.isNull()) return Chemical();
  return x;
}

// Unique SMILES with stereo marks, once per chemical.
struct SmilesCache {
  // The key is the object's address, so a chemical must stay alive and unchanged once looked up;
  // the cells in Sar::cols hold the references that ensure the first. Map entries do not move on
  // insertion, so two returned references can be compared safely. A null chemical gives the empty
  // text, which sorts before any other.
  std::map<const ChemicalData*, std::string> texts;
  const std::string& of(const Chemical& c) {
    static const std::string none;
    if (c.isNull()) return none;
    std::map<const ChemicalData*, std::string>::iterator it = texts.find(c.data());
    if (it != texts.end()) return it->second;
    return texts[c.data()] = c->smiles(6, -1).c_str();
  }
};

// The R atoms of X renumbered R1, R2, ... by ascending element code, ties
// in atom order. Their number, -1 above the 19 labels.
int renumber(ChemicalData* x) {
  std::vector<int> atoms;
  for (int i = 0; i < x->nAtoms(); i++)
    if (rNumber(x->atom(i))) atoms.push_back(i);
  if (int(atoms.size()) > kMaxLabels) return -1;
  std::vector<int> sorted;
  for (int a : atoms) {
    // Insertion sort; the strict comparison keeps equal codes in atom order. Atoms labelled R5,
    // R2, R5 become R2, R1, R3, so a repeated label is split into separate ones.
    size_t at = sorted.size();
    while (at > 0 && x->atom(sorted[at - 1]).element() > x->atom(a).element()) at--;
    sorted.insert(sorted.begin() + long(at), a);
  }
  for (size_t k = 0; k < sorted.size(); k++) {
    S_KIV_AT& a = x->atom(sorted[k]);
    // The atom becomes a pure label, whatever element it had before; an atom that had only an
    // rgroupNum is sorted by its real element code and so comes before the labels.
    a.common.element = int16_t(EL_R1 + int(k));
    a.common.rgroupNum = 0;
  }
  return int(sorted.size());
}

struct Sar {
  // x carries the final labels; p and n are copied from it before any R atoms are added or
  // renumbered, and n is then normalised for matching.
  Chemical x, p, n;
  int nR = 0, maxRorig = 0, nEq = 0;
  std::vector<int> perms;                 // nEq blocks of |P| atoms
  std::vector<int> pAtoms;                // R atoms of P in atom order
  std::vector<int> labelOf;               // per atom of P: its label in X (0 none)
  // For each result row the index of its compound. It has the length of every column in cols, and
  // a compound with several rows appears several times.
  std::vector<int> rowCompound;
  std::vector<std::vector<Chemical>> cols;  // by R number - 1
  std::vector<int> multiRows;
  int skipped = 0;
  SmilesCache smiles;
};

// The equivalent arrangement of row j whose SMILES list is smallest.
void settleSymmetry(Sar& s, int j) {
  // Needs all nR cells of row j in place. Only R atoms already in P take part; labels added
  // automatically are left as they are.
  const int np = s.p->nAtoms();
  auto image = [&](int m, int a) -> int {
    // Block m starts at m * np: with 10 atoms, atom 3 of arrangement 2 is read from entry 23. The
    // result is the X label of the atom it maps to, or 0.
    int b = s.perms[size_t(m) * size_t(np) + size_t(a)];
    return b >= 0 && b < np ? s.labelOf[size_t(b)] : 0;
  };
  auto cell = [&](int label) -> Chemical {
    return label >= 1 && label <= s.nR ? s.cols[size_t(label - 1)][size_t(j)] : Chemical();
  };
  int best = 0;
  std::vector<std::string> bestKey;
  for (int m = 0; m < s.nEq; m++) {
    std::vector<std::string> key;
    for (int a : s.pAtoms) key.push_back(s.smiles.of(cell(image(m, a))));
    // The strict comparison lets the earliest arrangement win a tie, so a row is not rewritten
    // without need. With cell texts Cl and Br, the swapped reading (Br, Cl) is smaller than (Cl,
    // Br) and is chosen.
    if (m == 0 || key < bestKey) {
      best = m;
      bestKey = key;
    }
  }
  if (best == 0) return;
  // All cells are read before any is written, because the new arrangement permutes the same cells
  // and writing in place would lose a substituent still to be moved.
  std::vector<Chemical> before;
  for (int a : s.pAtoms) before.push_back(cell(image(best, a)));
  for (size_t k = 0; k < s.pAtoms.size(); k++) {
    int label = s.labelOf[size_t(s.pAtoms[k])];
    if (label >= 1 && label <= s.nR) s.cols[size_t(label - 1)][size_t(j)] = before[k];
  }
}

// Steps 4 to 9: the scaffold made ready; 0 after the message, -1 (no
// message) without a common scaffold.
int prepareScaffold(Sar& s, bool automatic, const std::vector<Chemical>& compounds) {
  // Without R points and without auto, the scaffold is replaced by the common substructure of
  // itself and the compounds. It still has to contain R atoms, or the check after the renumbering
  // fails.
  if ((s.x.isNull() || !s.x->has_rpoints()) && !automatic) {
    std::vector<ChemicalData*> list;
    list.push_back(s.x.data());
    for (const Chemical& c : compounds)
      if (!c.isNull()) list.push_back(c.data());
    GVector<Chemical> common = ChemContainer<ChemicalData*>::MCS(
        list.data(), int(list.size()), 3, int(settingInteger("minMCSFragmentSize", 3)),
        int(settingInteger("mcsTimeout", 100)));
    if (common.size() == 0 || common[0].isNull()) return -1;
    s.x = common[0];
  }
  if (s.x.isNull()) return wrer("%s", kSyntax);
  s.x->convertExp2ImpHyd();
  // Taken before R atoms are added, so that makeTable can tell the user's columns from the added
  // ones.
  s.maxRorig = maxRNumber(s.x.data());
  s.x->processChemical_new(true);
  s.p = perceivedCopy(s.x.data());
  s.n = perceivedCopy(s.x.data());
  s.n->termAsDrawnForDecomp(false);
  GVector<int> perms = s.p->enumerateCIP(2147483647, 0x8800);
  const int np = s.p->nAtoms();
  // The list is flat, one block of np entries per arrangement: 24 entries for 12 atoms make 2. The
  // test avoids a division by zero for an empty scaffold.
  s.nEq = np > 0 ? perms.size() / np : 0;
  s.perms.assign(perms.begin(), perms.end());
  if (s.nEq > 1 && settingOn("l_info"))
    wrou(" Info> %d topologically equivalent scaffold matching will be tried\n", s.nEq);
  s.p->assignCIP(0, nullptr, 0);
  if (automatic) s.x->autoAddRgroups(nullptr);
  // Must follow the automatic addition, so that the added atoms are numbered too.
  s.nR = renumber(s.x.data());
  if (s.nR < 0) return wrer("Too many R-group atoms in the scaffold: at most %d are allowed", kMaxLabels);
  if (s.nR == 0) return wrer("No R-group atoms found in the scaffold");
  s.labelOf.assign(size_t(np), 0);
  for (int a = 0; a < np; a++) {
    if (!rNumber(s.p->atom(a))) continue;
    s.pAtoms.push_back(a);
    // The same atom index is used in both molecules, so the atoms of P must keep their positions
    // in X. X may have grown at its end.
    if (a < s.x->nAtoms()) s.labelOf[size_t(a)] = rNumber(s.x->atom(a));
  }
  return 1;
}

// Steps 10 to 12.
void decompose(Sar& s, bool automatic, bool all, const std::vector<Chemical>& compounds, S_VATB* source,
               unsigned rowBit) {
  s.cols.assign(size_t(s.nR), std::vector<Chemical>());
  const int n = int(compounds.size());
  rdots(" Making SAR table", n);
  // When no row selection was given rowBit is 1, and this marking lets every row pass the test
  // below.
  if (source)
    for (int r = 0; r < source->nRow; r++) source->ms[r] |= 1;
  Chemical h;
  if (h.fromSmarts(KivString("[H*]"), nullptr, 0)) h->nice_form(0, nullptr);
  for (int i = 0; i < n; i++) {
    // Compound i is row i of the source, which is why the row flags can be read with the same
    // index.
    if (source && (i >= source->nRow || !(source->ms[i] & rowBit))) continue;
    Chemical c = compounds[size_t(i)].isNull() ? Chemical() : perceivedCopy(compounds[size_t(i)].data());
    ChemicalData* scaffold = s.x.data();
    if (!c.isNull()) {
      if (!automatic) {
        c->rotate(2, s.x.data());
      } else if (c->match(0, s.n.data(), 2, nullptr, nullptr) >= 1) {
        // This compound fits the scaffold without added R atoms, so it is cut on P. The lists then
        // end at P's highest label, and the columns above it are filled with hydrogen further
        // down.
        scaffold = s.p.data();
        c->rotate(2, s.p.data());
      } else {
        c->rotate(2, s.x.data());
      }
    }
    GVector<GVector<Chemical>> lists;
    // One compound per call, because findRgoups drops repeated substituents within a call; a joint
    // call would merge those of different compounds. Neither 6 nor 2 has bit 16 set, so the lists
    // come back one per R number.
    int count = ChemContainer<Chemical>::findRgoups(scaffold, &c, 1, lists, all ? 6 : 2, nullptr);
    // A null or unmatched compound is counted as skipped but still gets a row, which keeps rows
    // and compounds in step. For a multiple match the size of rowCompound is the number of the row
    // about to be added.
    if (count == 0) s.skipped++;
    else if (count >= 2 && !all) s.multiRows.push_back(int(s.rowCompound.size()));
    // The list of R1 sets the number of rows. If R1 has two pieces and R2 one, two rows are made
    // and the second has an empty R2.
    int rows = lists.size() > 0 && lists[0].size() > 0 ? lists[0].size() : 1;
    for (int j = 0; j < rows; j++) {
      s.rowCompound.push_back(i);
      for (int k = 1; k <= s.nR; k++) {
        Chemical v;
        // No list at all for this label means that the scaffold used lacks it, so a hydrogen is
        // entered; a list that is merely too short leaves the cell null.
        if (lists.size() < k) v = h.makeCopy();
        else if (j < lists[k - 1].size()) v = lists[k - 1][j];
        s.cols[size_t(k - 1)].push_back(v);
      }
      if (s.nEq > 1) settleSymmetry(s, int(s.rowCompound.size()) - 1);
    }
    // Stopping here leaves the remaining compounds without rows, so the table can be shorter than
    // the input.
    if (i % 10 == 0 && rdots(".", i)) break;
  }
  rdots("\n", -1);
}

// Whether every value of the column has the same SMILES.
bool isConstant(Sar& s, const std::vector<Chemical>& col) {
  // A column of one row counts as constant, so with a single result row all automatically added
  // columns are dropped.
  for (size_t r = 1; r < col.size(); r++)
    if (s.smiles.of(col[r]) != s.smiles.of(col[0])) return false;
  return true;
}

// Steps 13 to 21.
int makeTable(Sar& s, const KivString& requested, bool sort, bool automatic, bool append,
              const std::vector<Chemical>& compounds, S_VATB* source) {
  KivString name = vkGetResultTableName(KivString("T_sar"), requested);
  if (name.isNull() || name.isEmpty()) return 0;
  // The name is pasted into a command line for the sort, so it is checked before any table is
  // made; without sort no such check is needed.
  if (sort && !isShellName(name.c_str())) return wrer("[3989] '%s' is not a valid table name", name.c_str());
  const int nRows = int(s.rowCompound.size());
  VekTable table;
  table.makeInShell(name, nRows, false);
  if (table.isNull()) return wrer("cannot create result table '%s'", name.c_str());
  S_VATB* t = table.record();
  if (settingOn("l_warn")) {
    if (s.skipped > 0)
      wrou("  Warning> %d compounds were skipped in decomposition. (no scaffold match)\n", s.skipped);
    if (!s.multiRows.empty())
      wrou("  Warning> %d compounds has mutiple matches. (see highlighted rows in the result)\n",
           int(s.multiRows.size()));
  }
  for (int q : s.multiRows) {
    if (!t->rowex) table.allocRowex();
    if (t->rowex && q < t->nRow) static_cast<S_ROW_EX*>(t->rowex)[q].label = kMultiMatch;
  }
  std::string keys;
  std::vector<bool> constant(size_t(s.nR) + 1, false);
  for (int k = 1; k <= s.nR; k++) {
    const std::vector<Chemical>& col = s.cols[size_t(k - 1)];
    // Only labels above the original highest one may be dropped. If the scaffold came with R1 and
    // R2 and auto raised the count to 5, columns 1 and 2 stay even when constant.
    if (!col.empty() && k > s.maxRorig && isConstant(s, col)) {
      constant[size_t(k)] = true;
      continue;
    }
    char colName[16];
    std::snprintf(colName, sizeof colName, "R%d", k);
    S_VAPTAY* c = table.addParrayColumn(KivString(colName), col, -1);
    if (c) demandArrayExtra(c)->width = kColumnWidth;
    if (k > 1) keys += " ";
    // Builds the sort keys in label order, for instance T_sar.R1 T_sar.R2, from the columns that
    // were kept.
    keys += std::string(name.c_str()) + "." + colName;
  }
  if (automatic) {
    bool any = false;
    for (int i = 0; i < s.x->nAtoms(); i++) {
      S_KIV_AT& a = s.x->atom(i);
      // The mark is cleared on each atom first, since the deletion below takes every atom that
      // carries it and an old mark would remove part of the scaffold.
      a.flags &= ~AT_VISITED;
      int r = isLabel(a.element()) ? a.element() - EL_RGROUP : 0;
      if (r >= 1 && r <= s.nR && constant[size_t(r)]) {
        a.flags |= AT_VISITED;
        any = true;
      }
    }
    if (any) s.x->delete_aselection(AT_VISITED);
  }
  // Written after the dropped labels are gone, so the stored scaffold agrees with the table's
  // columns when a later run reads it.
  table.addSHeader(KivString("scaffold"), chemAsString(s.x.data(), 6, nullptr), -1, 1);
  // The compounds are added as they stand, not through rowCompound, hence the demand for equal
  // counts.
  if (append && nRows == int(compounds.size())) table.addParrayColumn(KivString("mol"), compounds, -1);
  if (source) {
    // Maps result rows back to source rows: if compound 4 gave two rows, 4 stands here twice and
    // both rows receive its values.
    NumVector<int> rows(nRows, 0);
    for (int r = 0; r < nRows; r++) rows.r(r) = s.rowCompound[size_t(r)];
    VekTable src(source);
    for (int c = 0; c < source->nCol; c++)
      if (source->tbty[c] != WD_PARRAYCONST) table.addArrayFromTable(src, c, rows, -1);
  }
  // Comes last, so that the carried columns are already in the table when it is sorted.
  if (sort) {
    std::string command = "sort " + keys + "\n";
    oecmbf(msncpy(command.c_str(), -1), 0);
  }
  return 1;
}

}  // namespace sartable_cpp

int vkMakeSARTable() {
  using namespace sartable_cpp;
  const char* nameOption = geopst(cm_name);
  KivString requested(nameOption ? nameOption : "");
  const bool sort = gecmop(cm_sort) != 0;
  const bool automatic = gecmop(cm_auto) != 0;
  const bool append = gecmop(cm_append) != 0;
  const bool all = gecmop(cm_all) != 0;
  gecmop(cm_table);
  unsigned rowMask = 0;
  S_VATB* source = gecmtb(&rowMask);
  std::vector<Chemical> compounds;
  if (source) {
    int col = findParrayColumn(source, PT_MOL);
    if (col < 0) return wrer("%s", kSyntax);
    compounds = sharedItems(static_cast<S_VAPTAY*>(source->tb[col]));
  } else {
    S_VAPTAY* a = gecmptay(PT_MOL);
    if (!a || a->size == 0) return wrer("%s", kSyntax);
    compounds = sharedItems(a);
    // A plain array may be a column of a table; that table's other columns are then carried into
    // the result as well. The mask is reset, so all its rows are used.
    source = owningTable(a);
    rowMask = 0;
  }
  if (!rowMask) rowMask = 1;
  Sar s;
  // Read after the compounds, as both may be chemical arrays and their order on the command line
  // tells them apart.
  S_VAPTAY* scaffolds = gecmptay(PT_MOL);
  if (scaffolds) {
    if (scaffolds->size == 0) return wrer("%s", kSyntax);
    // Only the first chemical of the array serves as scaffold. It is copied because the
    // preparation renumbers and may extend it.
    if (scaffolds->pt[0]) s.x = perceivedCopy(static_cast<ChemicalData*>(scaffolds->pt[0]));
  } else {
    if (!source) return wrer("%s", kSyntax);
    s.x = storedScaffold(source);
    if (s.x.isNull()) return wrer("%s", kSyntax);
  }
  int ready = prepareScaffold(s, automatic, compounds);
  // Both failures end as 0 for the shell; -1 only marks the case in which no message was given.
  if (ready <= 0) return ready < 0 ? 0 : ready;
  decompose(s, automatic, all, compounds, source, rowMask);
  return makeTable(s, requested, sort, automatic, append, compounds, source);
}
