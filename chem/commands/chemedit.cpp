// The editing commands on the chemicals of chemical arrays: deleting the
// marked atoms or bonds or the hydrogens, building hydrogens, normalising,
// salt removal, find and replace (also over the atoms of 3D objects), the
// 2D layout and clearing query attributes. Empty elements are passed over
// everywhere; counts print only while l_info is on. set edit names the
// ligand under edit.
#include "chem/commands/chemedit.h"

#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemcompare.h"  // chemical_replace
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/depict2d.h"  // chemical_make2D
#include "chem/shell/ligandundo.h"  // clearLigandUndoRedo
#include "chem/shell/saltnorm.h"
#include "engine/objects/build/objnames.h"  // mlst
#include "engine/objects/commands/bondtype.h"  // setBondType
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // slotBit
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tables/shell/vektable.h"

namespace chemedit {

// Edits chemicals in place, in array elements or in a chemical built from selected 3D atoms. The
// entry points read their words from the current command, fetch the array or selection, run the
// edit on the ChemicalData and report a count or a fixed message. vkModifyChemical chooses between
// modifyArray, which tries normalising, then salts, then find and replace, and modifyAtoms, which
// edits a temporary chemical that writeBack copies onto the 3D atoms. Row numbers from index= stay
// 1-based until dtHydrogenChemical converts them or the chemistry layer receives them.
const char kEditSyntax[] = "\n  set edit [ms_ligand|off]\n  ";
const char kLigand[] = "LIGAND.selection";
const char kDeleteSyntax[] = "Syntax:\n  delete chemical chemarray {[hydrogens]|[bond]}";
const char kHydrogenSyntax[] = "Syntax:\n      build hydrogen chemical <chemarray> \n  ";
const char kModifySyntax[] =
    "Syntax: (<X> is a <chem_array>)\n modify <X> auto   # normalize \n modify <X> [index=<I>] delete|split salt "
    "[=<X_salts>] [add]] # uses file SALTDICT.sdf \n modify {<X>|<as>} <s_smiles> <s_repl_smiles> [exact]         # "
    "find and replace\n";
const char kFlatSyntax[] =
    "Syntax:\n make flat chem_array [rotate] [hydrogen] [window=r_WidthToHeightRatio] [index=I_] \n";
const char kClearSyntax[] = "Syntax:\n clear pattern chem_array \n";

// The display lists a changed 3D chemistry redraws.
const unsigned kAllLists = 0xf7fff;

// Gives null for a null array, an array without storage, a position out of range or an empty
// element, so one null test in the caller covers all four.
ChemicalData* element(const S_VAPTAY* p, int i) {
  return p && p->pt && i >= 0 && i < p->size ? static_cast<ChemicalData*>(p->pt[i]) : nullptr;
}

// Views the item pointers as ChemicalData pointers without a copy, so edits land in the array
// itself. p must not be null.
ChemicalData** elements(const S_VAPTAY* p) { return reinterpret_cast<ChemicalData**>(p->pt); }

// The index= option as an integer array (1-based rows), or null.
const S_VAIIAY* indexRows() {
  S_CMWD* w = geopar(cm_index, WD_IARRAY);
  if (!w) w = geopar(cm_index, WD_IARRAYCONST);
  return w ? static_cast<const S_VAIIAY*>(w->value) : nullptr;
}

// i_out receives the count whether or not l_info is on, so scripts can read it. The %c prints a
// space for exactly 1 and an s otherwise, 0 included.
void reportReplacements(int n, const char* in, const char* name) {
  setSettingInteger("i_out", n);
  if (settingOn("l_info")) wrou(" Info> %d replacement%c made %s %s\n", n, n == 1 ? ' ' : 's', in, name);
}

// The two string columns the split-salt road fills, named to be new in
// the table; every cell starts as the empty text.
bool addSaltColumns(S_VATB* table, S_VASTAY** smiles, S_VASTAY** names) {
  VekTable t(table);
  KivStringVector empty;
  // The new columns need one cell per table row, so the list is filled to nRow before either
  // column is added.
  for (int i = 0; i < table->nRow; i++) empty.append(KivString(""));
  int index = -1;
  KivString a = t.validNewColumnName(VekEnv::getGoodVekName("salt_smiles", nullptr, -1), WD_SARRAYCONST, &index);
  *smiles = t.addSarrayColumn(a, empty, -1, 0);
  // The second name is checked only after the first column is in the table, so it is also checked
  // against that one.
  KivString b = t.validNewColumnName(VekEnv::getGoodVekName("salt_name", nullptr, -1), WD_SARRAYCONST, &index);
  *names = t.addSarrayColumn(b, empty, -1, 0);
  return *smiles && *names;
}

// modify <X> delete|split salt [salt=<X>] [add] [simple]; false when the
// command names no salts (then it is a find and replace).
bool removeSalts(S_VAPTAY* chemicals, const S_VAIIAY* rows, int* count, bool* failed) {
  // The word delete wins over split: with both present split is false and no salt columns are
  // made.
  const bool split = !gecmop(cm_delete) && gecmop(cm_split);
  // A bare salt word selects the dictionary, passed on below as null salts; otherwise salt= must
  // give a chemical array. With neither, false sends the caller on to find and replace.
  const bool dictionary = gecmop(cm_salt) != 0;
  const S_VAPTAY* salts = dictionary ? nullptr : geopptay(cm_salt, PT_MOL);
  if (!dictionary && !salts) return false;
  const int options = static_cast<int>(gecmo_(cm_add) | gecmo_(cm_simple));
  S_VASTAY* smiles = nullptr;
  S_VASTAY* names = nullptr;
  // Only a column of a table gets the salt columns: the array must be one
  // of the table's own column records.
  int column = -1;
  // The table is looked up for split alone. With delete, t stays -1 and both column pointers stay
  // null, so nothing is recorded about the removed salts.
  int t = split ? vkfntbel(chemicals->name, &column) : -1;
  if (column < 0) t = -1;
  if (t >= 0 && !addSaltColumns(&sh->vatb[t], &smiles, &names)) {
    *failed = true;
    // True although the columns failed: the command was a salt command, and false would make the
    // caller read it as a find and replace. The failed flag carries the error.
    return true;
  }
  *count = chemical_remove_salt(elements(chemicals), chemicals->size, rows, salts, smiles, names, options);
  return true;
}

// chemicals must not be null; vkModifyChemical sends the null case to modifyAtoms.
int modifyArray(S_VAPTAY* chemicals) {
  const S_VAIIAY* rows = indexRows();
  gecmop(cm_chemical);
  int n = 0;
  bool failed = false;
  if (gecmop(cm_auto)) {
    n = chemical_normalize(elements(chemicals), chemicals->size);
  } else if (!((fncmop(cm_delete) || fncmop(cm_split)) && removeSalts(chemicals, rows, &n, &failed))) {
    if (!gecmop(cm_delete)) gecmop(cm_split);
    const char* pattern = gecmst(nullptr);
    const KivString from(pattern ? pattern : "");
    const char* replacement = pattern ? gecmst(nullptr) : nullptr;
    if (!pattern || !replacement) return wrer("%s", kModifySyntax);
    const uint64_t options = gecmop(cm_exact) ? uint64_t(REPLACE_EXACT) : uint64_t(0);
    // Without index= the rows go down as a null pointer with size 0. Otherwise the numbers are
    // passed as typed, still 1-based.
    n = chemical_replace(elements(chemicals), chemicals->size, from.c_str(), replacement, rows ? rows->pt : nullptr,
                         rows ? rows->size : 0, options);
  }
  if (failed) return wrer("%s", kModifySyntax);
  reportReplacements(n, "in", chemicals->name);
  return 1;
}

// The 3D atoms' formal charges and bond types follow the edited chemical.
void writeBack(ChemicalData* c, const std::vector<int>& map, const S_ATLI& atoms) {
  // Goes in two steps from a chemical atom to its 3D atom: map gives an index into atoms, and
  // atoms gives the pointer. With map {2, 0, -1}, atom 0 is atoms[2], while atom 2 and any index
  // from 3 up give null and are passed over.
  auto atomOf = [&](int i) -> S_AT* {
    if (i < 0 || i >= static_cast<int>(map.size())) return nullptr;
    const int k = map[static_cast<size_t>(i)];
    return k >= 0 && k < static_cast<int>(atoms.size()) ? atoms[static_cast<size_t>(k)] : nullptr;
  };
  for (int i = 0; i < c->nAtoms(); i++)
    if (S_AT* a = atomOf(i)) a->fcharge12 = c->atom(i).common.charge;
  for (int b = 0; b < c->nBonds(); b++) {
    const S_BO& bo = c->bond(b);
    S_AT* x = atomOf(bo.atomA);
    S_AT* y = atomOf(bo.atomB);
    // A bond is written only when both ends lead to 3D atoms.
    if (x && y) setBondType(bo.type, x, y, 0);
  }
}

int modifyAtoms() {
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  // Each read depends on the one before it, so the single test of replacement below catches a
  // missing selection, a missing pattern and a missing replacement.
  const char* pattern = sel ? gecmst(nullptr) : nullptr;
  const KivString from(pattern ? pattern : "");
  const char* replacement = pattern ? gecmst(nullptr) : nullptr;
  if (!replacement) return wrer("Wrong argument %s", kModifySyntax);
  const KivString to(replacement);
  // The word exact is accepted but its result is not used: replaceExact runs below with or without
  // it.
  gecmop(cm_exact);
  std::vector<int> map;
  S_ATLI atoms;
  // The low five bits of the word's code are the selection slot, 0 to 31; a code of 35 gives slot
  // 3.
  const uint32_t mask = slotBit(static_cast<int>(sel->code) & 31);
  Chemical c = chemical_from_as_li(mask, nullptr, nullptr, &map, false, HM_KEEP, &atoms, CF_KEEP3D, nullptr, nullptr);
  if (c.isNull() || c->nAtoms() == 0) return 0;
  Chemical p, r;
  KivString error;
  // Both patterns are parsed before the edit, so a bad one returns with the 3D atoms unchanged.
  if (!p.fromSmarts(from, &error, 0) || p.isNull()) return wrer("Error in smarts: %s", error.c_str());
  if (!r.fromSmarts(to, &error, 0) || r.isNull()) return wrer("Error in smarts: %s", error.c_str());
  const int n = c->replaceExact(p, r, 0, false);
  // Must come before the redraw, which would otherwise show the old bond types and charges.
  writeBack(c.data(), map, atoms);
  if (sh->graphicsActive) {
    compileLists(static_cast<int>(kAllLists), 0);
    vkRedraw(1);
  }
  reportReplacements(n, "", "");
  return 1;
}

}  // namespace chemedit

int vkSetEditLigand() {
  using namespace chemedit;
  if (gecmop(cm_off)) {
    setSettingText(kLigand, "");
    return clearLigandUndoRedo();
  }
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (!sel) return wrer("%s", kEditSyntax);
  const uint32_t bit = slotBit(static_cast<int>(sel->code) & 31);
  // Emptied first, so a selection that holds no molecule leaves no earlier ligand name behind.
  setSettingText(kLigand, "");
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) {
        setSettingText(kLigand, mlst(ml));
        // Leaves only the molecule loop. The object loop goes on, and a later object with a
        // selected molecule overwrites the name.
        break;
      }
  return 1;
}

int vkDeleteChemical() {
  using namespace chemedit;
  // The modes exclude one another in the order hydrogen, bond, marked atoms; link is looked for
  // only with bond.
  const bool hydrogen = gecmop(cm_hydrogen) != 0;
  const bool bond = !hydrogen && gecmop(cm_bond);
  const bool link = bond && gecmop(cm_link);
  S_VAPTAY* p = gecmptay(PT_MOL);
  if (!p) return wrer("%s", kDeleteSyntax);
  int removed = 0;
  for (int i = 0; i < p->size; i++) {
    ChemicalData* c = element(p, i);
    if (!c || c->nAtoms() == 0) continue;
    const int before = c->nAtoms();
    if (hydrogen) {
      c->removeHydrogens(false, true, false, nullptr);
    } else if (bond) {
      if (link)
        for (int b = 0; b < c->nBonds(); b++) {
          // The ends are flagged before the deletion below, while the marked bonds can still be
          // found.
          const S_BO& bo = c->bond(b);
          if (!(bo.flags & BO_MARKED)) continue;
          c->atom(bo.atomA).flags |= AT_APO;
          c->atom(bo.atomB).flags |= AT_APO;
        }
      c->delete_bselection(BO_MARKED, true, false);
    } else {
      c->delete_aselection(AT_MARKED);
    }
    // Counts lost atoms in all three modes: 12 before and 9 after adds 3, and a bond deletion that
    // leaves its atoms in place adds 0.
    removed += before - c->nAtoms();
  }
  if (settingOn("l_info")) wrou("  Info> %d atoms removed\n", removed);
  return 1;
}

int dtHydrogenChemical(S_VAPTAY* chemicals, int all) {
  using namespace chemedit;
  const S_VAIIAY* rows = indexRows();
  std::vector<int> positions;
  if (rows && rows->pt)
    for (int k = 0; k < rows->size; k++) positions.push_back(rows->pt[k] - 1);
  else
    for (int i = 0; i < chemicals->size; i++) positions.push_back(i);
  int removed = 0;
  for (int i : positions) {
    ChemicalData* c = element(chemicals, i);
    if (c && c->nAtoms() > 0) removed += c->dtHydrogens((all & KF_all) != 0);
  }
  if (settingOn("l_info")) wrou(" Info> %d hydrogens removed\n", removed);
  return 1;
}

int vkMkHydrogenChemical() {
  using namespace chemedit;
  S_VAPTAY* p = gecmptay(PT_MOL);
  if (!p) return wrer("%s", kHydrogenSyntax);
  int built = 0;
  for (int i = 0; i < p->size; i++) {
    ChemicalData* c = element(p, i);
    if (c && c->nAtoms() > 0) built += c->makeHydrogens();
  }
  if (settingOn("l_info")) wrou(" Info> %d hydrogens were built\n", built);
  return 1;
}

int vkModifyChemical(S_VAPTAY* chemicals) {
  return chemicals ? chemedit::modifyArray(chemicals) : chemedit::modifyAtoms();
}

int vkMakeFlat() {
  using namespace chemedit;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(gecmptayColumn(PT_MOL));
  if (!p) return wrer("%s", kFlatSyntax);
  const S_VAIIAY* rows = indexRows();
  const double window = geopdb1(cm_window, 1.5);
  // The value gecmo_ gives for hydrogen goes into the flag word as it is, while rotate is only
  // tested and stands for M2D_ROTATE_ONLY.
  long flags = static_cast<long>(gecmo_(cm_hydrogen));
  if (gecmop(cm_rotate)) flags |= M2D_ROTATE_ONLY;
  chemical_make2D(p->pt, p->size, rows, window, flags);
  return 1;
}

int vkClearPatternChemical() {
  using namespace chemedit;
  S_VAPTAY* p = gecmptay(PT_MOL);
  if (!p) return wrer("%s", kClearSyntax);
  for (int i = 0; i < p->size; i++) {
    ChemicalData* c = element(p, i);
    if (c && c->nAtoms() > 0) c->clearSearchAttr();
  }
  if (settingOn("l_info")) wrou(" Info> SMARTS search attributes have been cleared\n");
  return 1;
}
