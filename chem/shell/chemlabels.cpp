// Labels, colours and per-atom contributions of chemical arrays (see
// chemlabels.h). The colour of an atom is its 16-bit value (the tolerance
// field of S_KIV_AT) on the scale 0..65533 that the fingerprint weights
// write; molecules given instead of an array receive it as value / 65533.
#include "chem/shell/chemlabels.h"

#include <cmath>
#include <cstdint>

#include "base/io/wgeometry.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemfromatoms.h"       // chemical_from_as_li
#include "chem/shell/predmodel_services.h"  // loadStandardPredictionModel
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms, slotBit
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, vkfntbel
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/pitem.h"  // PT_MOL, PT_MODEL, PT_RVECTOR
#include "tables/shell/vektable.h"

namespace chemlabels {

const char* const kLabelSyntax =
    "Syntax:\n set label <chemarray> {s_label|S_label|P_ofRarray} [color=s_color] [distance=r_dist] [index=I_] \n";
const char* const kColorSyntax = "color chemical {<chem_array>|<ms_>} {<s_modelName>|<P_model>} \n";
const double kMaxValue = 65533;

typedef NumVector<double> RVector;

// Rows count from 1, so row 1 is pt[0]. Row 0, a row past the end and an array without storage all
// give null, which callers take as a row to skip.
ChemicalData* rowChemical(const S_VAPTAY* a, int row) {
  if (row < 1 || row > a->size || !a->pt) return nullptr;
  return static_cast<ChemicalData*>(a->pt[row - 1]);
}

// Rows from index= (numbers from 1), else 1..n.
std::vector<int> readRows(int n) {
  std::vector<int> rows;
  S_CMWD* w = geopar(cm_index, WD_IARRAY);
  if (!w) w = geopar(cm_index, WD_IARRAYCONST);
  // Row numbers are passed on as given: order and repeats are kept, and no range is checked here
  // because rowChemical does that. An index array of size 0 gives no rows, not all of them.
  if (w && w->value) {
    const S_VAIIAY* ii = static_cast<const S_VAIIAY*>(w->value);
    for (int k = 0; k < ii->size; k++) rows.push_back(ii->pt[k]);
    return rows;
  }
  for (int r = 1; r <= n; r++) rows.push_back(r);
  return rows;
}

// One site on the selected atoms at their mean position; nothing without
// a selected atom.
void labelSelected(ChemicalData* c, const char* label, const KivString& colour, double distance) {
  NumVector<int> atoms;
  float sx = 0, sy = 0, sz = 0;
  for (int i = 0; i < c->nAtoms(); i++) {
    const S_KIV_AT& a = c->atom(i);
    if (!(a.flags & AT_MARKED)) continue;
    sx += a.x, sy += a.y, sz += a.z;
    atoms.append(i);
  }
  if (atoms.isEmpty()) return;
  // The return above keeps n from being 0. Selected atoms at x = 1, 2 and 6 put the site at x = 3.
  const float n = float(atoms.size());
  c->addSite(WPoint(sx / n, sy / n, sz / n), atoms, KivString(label), colour, distance, KivString());
}

// Makes AT_APO mirror the selection: atoms outside it lose the flag, so a chemical with nothing
// selected ends with no AT_APO atom at all.
void linkSelected(ChemicalData* c) {
  for (int i = 0; i < c->nAtoms(); i++) {
    S_KIV_AT& a = c->atom(i);
    if (a.flags & AT_MARKED) a.flags |= AT_APO;
    else a.flags &= ~uint32_t(AT_APO);
  }
}

// A "%.2f" site on every atom whose value is not 0 (NaN included).
void labelValues(ChemicalData* c, const RVector* v, int row, const KivString& colour, double distance) {
  // A missing or empty vector passes without a word; it is tested before the size so that it does
  // not raise the mismatch warning.
  if (!v || v->isEmpty()) return;
  if (v->size() != c->nAtoms()) {
    if (settingOn("l_warn")) wrwarn(" Warning> labels size vs atom number mismatch for row %d\n", row);
    return;
  }
  for (int i = 0; i < c->nAtoms(); i++) {
    const double x = (*v)[i];
    // The exact value is tested, not the printed one: 0.004 still gets a site, with the text
    // "0.00".
    if (x == 0) continue;
    KivString text;
    text.sprintf("%.2f", x);
    NumVector<int> one;
    one.append(i);
    const S_KIV_AT& a = c->atom(i);
    c->addSite(WPoint(a.x, a.y, a.z), one, text, colour, distance, KivString());
  }
}

// The first model of a model parray; a parray of another kind is dropped.
// 0 after the syntax for an empty array; -1 when there is none.
int modelFromParray(VekPredModel** model) {
  S_CMWD* w = fncmay();
  if (!w || (w->type != WD_PARRAY && w->type != WD_PARRAYCONST)) return -1;
  // The word is taken off the command before the kind of its items is checked, so after a -1 from
  // the next test the caller reads on from the word behind it.
  gecmay();
  const S_VAPTAY* a = static_cast<const S_VAPTAY*>(w->value);
  if (!a || a->itemKind != PT_MODEL) return -1;
  if (a->size < 1 || !a->pt || !a->pt[0]) return wrer("%s", kColorSyntax);
  *model = static_cast<VekPredModel*>(a->pt[0]);
  return 1;
}

// The chemicals of the molecules in slot, with their engine atoms and
// maps; the slot's atoms of their objects lose their old values.
struct MolTarget {
  // These handles keep the chemicals alive; the pointers in chemicals are borrowed from them and
  // must not outlive them. The four vectors run in parallel, entry k of each belonging to the same
  // molecule.
  std::vector<Chemical> owned;
  std::vector<ChemicalData*> chemicals;
  std::vector<S_ATLI> lists;
  // maps[k][i] is the place in lists[k] of the engine atom behind atom i of chemical k.
  std::vector<std::vector<int>> maps;
};

void clearValues(S_OB* ob, uint32_t mask) {
  // The loops over residues and atoms also stop at the first one with another parent, so a chain
  // that runs on into the next molecule is not followed there.
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (a->selMask & mask) a->uVal = 0;
}

void collectMolecules(int slot, MolTarget* t) {
  const uint32_t mask = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & mask)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & mask)) continue;
      // The list and the map are appended first because the call fills them in place. The
      // addresses from back() serve that one call only, since the next append may move the
      // elements.
      t->lists.emplace_back();
      t->maps.emplace_back();
      t->owned.push_back(chemical_from_as_li(mask, ob, ml, &t->maps.back(), false, HM_REMOVE, &t->lists.back(),
                                             CF_ALTLOC, nullptr, nullptr));
    }
    // Atoms that copyBack finds no partner for stay at 0 instead of showing the value of an
    // earlier colouring.
    clearValues(ob, mask);
  }
  // Null data is kept as a null entry, so that index k still fits lists and maps; copyBack passes
  // over it.
  for (Chemical& c : t->owned) t->chemicals.push_back(c.data());
}

void copyBack(const MolTarget& t) {
  for (size_t k = 0; k < t.chemicals.size(); k++) {
    ChemicalData* c = t.chemicals[k];
    if (!c) continue;
    // An atom without a usable map entry (negative, past the list or null there) is skipped. The
    // divisor is a double, so a tolerance of 32766 gives about 0.5 where an integer division would
    // give 0.
    for (int i = 0; i < c->nAtoms() && i < int(t.maps[k].size()); i++) {
      const int j = t.maps[k][i];
      if (j >= 0 && j < int(t.lists[k].size()) && t.lists[k][j])
        t.lists[k][j]->uVal = float(c->atom(i).tolerance / kMaxValue);
    }
  }
}

// The colour scheme is stored with the table that holds the array, under "molRainbow". An array
// that is not a table column has no such place, and the scheme is dropped silently.
void setScheme(const S_VAPTAY* array, const char* scheme) {
  int column = -1;
  const int t = vkfntbel(array->name, &column);
  if (t < 0 || column < 0) return;
  VekTable table(&sh->vatb[t]);
  table.setHeader("molRainbow", KivVariant(scheme));
}

int colorPharma(ChemicalData* const* chemicals, int n) {
  rdots("Assigning Colors", n);
  // Progress is reported, and an interrupt noticed, once per 100 rows: 250 chemicals give stops
  // after rows 100 and 200. An interrupted run still returns 1.
  for (int k = 0; k < n; k++) {
    if (chemicals[k]) chemicals[k]->color_pharma();
    // An interrupt keeps the rows coloured so far.
    if ((k + 1) % 100 == 0 && rdots(".", (k + 1) / 100)) break;
  }
  rdots("", -1);
  return 1;
}

// The levels of the last weighted fingerprint become the atom values.
void takeLevels(const S_FP_STAT& fp, ChemicalData* c) {
  // Call this straight after the fp() call for the same chemical, as the levels belong to the last
  // one. Without levels the atoms keep the values they had.
  if (!fp.atomLevel) return;
  for (int i = 0; i < c->nAtoms() && i < fp.nAtoms; i++) c->atom(i).tolerance = fp.atomLevel[i];
}

}  // namespace chemlabels

int vkSetLabelChemical(S_VAPTAY* array) {
  using namespace chemlabels;
  const int n = array ? array->size : 0;
  const std::vector<int> rows = readRows(n);
  const char* colourText = geopst(cm_color);
  const KivString colour(colourText ? colourText : "");
  const double distance = geopdb1(cm_distance, S_BO::defBondLength_ * 0.75);
  // The four forms are tried in turn, each only when those before it were absent, so at most one
  // of them is taken from the command.
  const char* label = gecmst(nullptr);
  const S_VASTAY* labels = label ? nullptr : gecmstay();
  const S_VAPTAY* vectors = label || labels ? nullptr : gecmptay(PT_RVECTOR);
  const bool link = !label && !labels && !vectors && gecmop(cm_link);
  if (!label && !labels && !vectors && !link) return wrer("%s", kLabelSyntax);
  const int nRows = int(rows.size());
  // Sizes are held against the chosen rows, not the array: with index={2,5} two labels are needed,
  // and the second goes to row 5.
  if (labels && labels->size != nRows) return wrer("label array size mismatch [%d vs %d]\n", labels->size, nRows);
  if (vectors && vectors->size != nRows) return wrer("label array size mismatch [%d vs %d]\n", vectors->size, nRows);
  for (int k = 0; k < nRows; k++) {
    ChemicalData* c = rowChemical(array, rows[size_t(k)]);
    // A skipped row still uses up its label, because k steps through rows and labels together.
    if (!c) continue;
    if (label) labelSelected(c, label, colour, distance);
    else if (labels) labelSelected(c, labels->pt[k] ? labels->pt[k] : "", colour, distance);
    else if (link) linkSelected(c);
    else labelValues(c, vectors->pt ? static_cast<const RVector*>(vectors->pt[k]) : nullptr, rows[size_t(k)], colour,
                     distance);
  }
  return 1;
}

int vkDeleteLabelChemical(S_VAPTAY* array, int mode) {
  using namespace chemlabels;
  const std::vector<int> rows = readRows(array ? array->size : 0);
  int deleted = 0;
  for (int row : rows) {
    ChemicalData* c = array ? rowChemical(array, row) : nullptr;
    if (!c || !c->texts) continue;
    if (mode & 4) {
      // The count is added before Delete changes it.
      deleted += c->texts->count;
      c->texts->Delete(0, c->texts->count);
      continue;
    }
    for (int i = 0; i < c->nAtoms(); i++) {
      const S_KIV_AT& a = c->atom(i);
      // Sites are looked up by position. labelValues, and labelSelected with a single atom, put
      // them exactly at the atom's coordinates.
      if (a.flags & AT_MARKED) deleted += c->deleteSite(WPoint(a.x, a.y, a.z));
    }
  }
  if (settingOn("l_info")) wrou(" Info> %d lables deleted\n", deleted);
  return 1;
}

int vkColorChemical() {
  using namespace chemlabels;
  gecmop(cm_chemical);
  S_VAPTAY* array = gecmptay(PT_MOL);
  S_CMWD* sel = array ? nullptr : gecmar(WD_ASELCONST);
  if (!array && !sel) sel = gecmar(WD_ASELECTION);
  if (!array && !sel) return wrer("%s", kColorSyntax);
  VekPredModel* model = nullptr;
  const int fromParray = modelFromParray(&model);
  if (fromParray == 0) return 0;
  bool pharma = false;
  // Only -1 leads on to a model name, and only without a name is the pharmacophore word looked
  // for; 0 means the syntax message is already out.
  if (fromParray < 0) {
    if (const char* name = gecmst(nullptr)) {
      model = loadStandardPredictionModel(name);
      if (!model) return wrer("%s", kColorSyntax);
    } else {
      pharma = gecmop(cm_pharmacophore) != 0;
    }
  }
  const bool off = gecmop(cm_off) != 0;
  const bool occupancy = gecmop(cm_occupancy) != 0;
  const char* scheme = geopst1(cm_rainbow, pharma ? "" : occupancy ? "white/#fa8072" : "#fa8072/white/#00bfff");
  MolTarget mols;
  // The low five bits of the code are the selection slot, 0 to 31: a code of 35 means slot 3.
  if (!array) collectMolecules(int(sel->code) & 31, &mols);
  ChemicalData* const* chemicals =
      array ? reinterpret_cast<ChemicalData* const*>(array->pt) : mols.chemicals.data();
  const int n = array ? (array->pt ? array->size : 0) : int(mols.chemicals.size());
  if (array) setScheme(array, scheme);
  bool ok;
  // Pharmacophore colouring comes first, then a model. The off word without a model passes a null
  // model, which clears the values; with none of these the fragment frequencies are used.
  if (pharma) ok = colorPharma(chemicals, n);
  else if (model || off) ok = assignAtomContribByModel(model, chemicals, n, occupancy ? CONTRIB_OCCUPANCY : 0);
  else ok = assignAtomContribByFragmentFreq(chemicals, n, scheme);
  if (!array) {
    copyBack(mols);
    if (settingOn("l_info")) wrou(" Info> use Rarray( as_ ) to get atom color values\n");
  }
  return ok ? 1 : 0;
}

bool assignAtomContribByModel(VekPredModel* model, ChemicalData* const* chemicals, int n,
                              unsigned long long flags) {
  if (model) {
    const bool occupancy = (flags & CONTRIB_OCCUPANCY) != 0;
    std::vector<double> weights;
    S_FP_STAT* fp = modelFragmentWeights(model, occupancy, &weights);
    if (!fp) {
      if (settingOn("l_warn")) wrwarn(" Warning> this type of model does not support fragment contributions\n");
      return false;
    }
    // data() of an empty vector may be null, and a null weights argument is how the unweighted
    // fp() calls are made; one zero keeps this a weighted call.
    if (weights.empty()) weights.push_back(0.0);
    for (int k = 0; k < n; k++) {
      ChemicalData* c = chemicals[k];
      if (!c) continue;
      fp->fp(c, nullptr, weights.data(), -1, 0, occupancy ? FP_MODE_RAW_WEIGHTS : 0);
      chemlabels::takeLevels(*fp, c);
    }
    return true;
  }
  for (int k = 0; k < n; k++) {
    ChemicalData* c = chemicals[k];
    if (!c) continue;
    c->atomKr.clear();
    for (int i = 0; i < c->nAtoms(); i++) c->atom(i).tolerance = 0;
  }
  return true;
}

// Works in three passes over the chemicals: the first gathers the fragment statistics, the second
// counts the chemicals holding each fragment, the third weights every atom by those shares.
bool assignAtomContribByFragmentFreq(ChemicalData* const* chemicals, int n, const char*) {
  S_FP_STAT fp(2048, 1, 3, "cd,h,a,sp;cd,sp,h;cd,h;cd,h", ";bt,r;bt,r;bt", "", 1024);
  fp.options |= FP_BINARY;
  int present = 0;
  for (int k = 0; k < n; k++) {
    ChemicalData* c = chemicals[k];
    if (c && c->nAtoms() > 0) present++;
    fp.clear_fpstat_molfreqflag();
    fp.fp(c, nullptr, nullptr, -1, 0, 0);
  }
  // Null and atomless chemicals do not count towards the share; the 1 avoids dividing by zero when
  // no chemical has atoms.
  const double share = present > 0 ? present : 1;
  fp.process_fpstat(n, 1);
  const int nb = fp.nbits();
  std::vector<float> counts(size_t(nb > 0 ? nb : 1));
  std::vector<double> freq(size_t(nb > 0 ? nb : 1), 0.0);
  for (int k = 0; k < n; k++) {
    if (!chemicals[k]) continue;
    // A fragment counts once per chemical however often it occurs: found in 3 of 4 chemicals, five
    // times in one of them, its share is 3 / 4 = 0.75.
    fp.fp(chemicals[k], counts.data(), nullptr, -1, 0, 0);
    for (int b = 0; b < nb; b++)
      if (counts[size_t(b)] != 0) freq[size_t(b)] += 1;
  }
  for (double& f : freq) f /= share;
  // The weight range is pinned to 0..1, the bounds of a share, before the weighted pass.
  fp.weightMin = 0;
  fp.weightMax = 1;
  for (int k = 0; k < n; k++) {
    ChemicalData* c = chemicals[k];
    if (!c) continue;
    fp.fp(c, nullptr, freq.data(), -1, 0, 0);
    chemlabels::takeLevels(fp, c);
  }
  return true;
}

int markAllAtomsForPrediction(ChemicalData* const* chemicals, int n, const std::vector<int>& rows) {
  int total = 0;
  // Flags are only added, so atoms marked earlier stay marked. A row listed twice adds its atoms
  // to the total twice.
  for (int k : rows) {
    ChemicalData* c = k >= 0 && k < n ? chemicals[k] : nullptr;
    if (!c) continue;
    for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags |= AT_PREDICT;
    total += c->nAtoms();
  }
  return total;
}
