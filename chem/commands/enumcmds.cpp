// enumerate library: the scaffold's R-group slots filled from the
// argument arrays (with their value arrays) and the library made by the
// enumeration service into T_enum. enumerate tautomer and chiral: every
// chosen chemical replaced by its tautomers or stereoisomers, gathered
// into a result table linked to the source rows.
#include "chem/commands/enumcmds.h"

#include <cstdio>
#include <strings.h>

#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/commands/cmdarrays.h"
#include "chem/commands/resulttables.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/chemtables.h"
#include "chem/shell/rgroupenum.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace enumcmds {

// Expands chemicals into tables of products, tautomers or stereoisomers. vkEnumerate picks the
// command by its word. The library command takes the scaffold out of the command first, lets
// readSlots share the remaining arrays among the R numbers, and runs the enumeration once per
// scaffold with the same slots. The tautomer and chiral commands walk the chosen positions and
// keep two parallel lists, results and sources, which mkResultChemTable receives together with the
// owning table.
const char kSyntax[] =
    "Syntax:\n  enumerate tautomer r chem_array [index=I] [name=s]\n  enumerate chiral r chem_array [index=I] "
    "[name=s]\n  enumerate library scaffold R1 [{S_Lables|I_Labels}] R2 [{S_Lables|I_Labels}] ...";

const char kFilterFile[] = "TAUTOFILTER.tab";

// The first chemical parray word, or null.
S_VAPTAY* chemicalArray() {
  // Only the first parray word is considered, and it leaves the command. If it holds something
  // other than chemicals the result is null, even when a chemical array follows.
  S_CMWD* w = firstParrayWord();
  S_VAPTAY* p = w ? static_cast<S_VAPTAY*>(w->value) : nullptr;
  return p && p->itemKind == PT_MOL ? p : nullptr;
}

// The R number of an R-group atom of the scaffold.
int rnumberOf(ChemicalData* scaffold, const S_KIV_AT* a) { return scaffold->rlabel(a); }

// The slots of a library: per R number (index number - 1) its reagent
// array and value vectors.
struct Slots {
  // Null where an R number got no chemical array.
  GVector<S_VAPTAY*> arrays;
  // Indexed by slot, then by value array in the order given after the argument, then by reagent.
  GVector<GVector<KivVariantVector>> values;
};

// Assigns the argument words after the scaffold to the slots of the
// listed R atoms, in order; value arrays follow their argument.
Slots readSlots(const std::vector<int>& numbers, int nSlots) {
  Slots s;
  // All slots are made up front because they are filled by index, not appended. Every listed
  // number must lie between 1 and nSlots.
  for (int i = 0; i < nSlots; i++) {
    s.arrays.append(nullptr);
    s.values.append(GVector<KivVariantVector>());
  }
  // Counts arguments, not slots. With numbers {1, 3} the first array goes to slot 0 and the second
  // to slot 2, and slot 1 stays null.
  size_t consumed = 0;
  S_CMWD* w = sh->command ? sh->command->next : nullptr;
  while (w && consumed < numbers.size()) {
    const int t = w->type & ~1;
    if (t != WD_PARRAYCONST && t != WD_TABLECONST) {
      w = w->next;
      continue;
    }
    S_VAPTAY* p = parrayOfWord(w);
    // takeWord returns the word that follows, so w already stands on a possible value array.
    w = takeWord(w);
    if (t == WD_TABLECONST && !p) continue;  // a table without chemicals is no argument
    const int slot = numbers[consumed++] - 1;
    // A parray of another kind still uses up its R number but leaves the slot null.
    if (p && p->itemKind == PT_MOL) s.arrays.r(slot) = p;
    // Takes the value arrays that directly follow the argument and stops at the first other word.
    for (; w && isValueArrayWord(w); w = takeWord(w)) s.values.r(slot).append(valueArrayOf(w));
  }
  return s;
}

// The filter text stored on the scaffold, or null.
const char* storedFilter(ChemicalData* scaffold, KivString& holder) {
  // The key is compared without regard to case. The returned pointer belongs to holder, which must
  // outlive its use.
  for (int i = 0; i < scaffold->props.size(); i++) {
    const KivString& key = scaffold->props[i].first;
    if (key.c_str() && strcasecmp(key.c_str(), ChemicalData::propEnumerateFilter) == 0) {
      holder = scaffold->props[i].second.toString();
      return holder.c_str();
    }
  }
  return nullptr;
}

// The value columns of the library table: per slot with value vectors,
// one string column per vector, the cells at the product's index entry.
bool addValueColumns(VekTable& t, const Slots& s, const GVector<GVector<int>>& indexes, int rows) {
  // Counts only the slots that have value arrays, as a product's index list is read with one entry
  // per such slot. With values on R1 and R3 alone, R3 reads entry 1.
  int entry = 0;
  for (int j = 0; j < s.values.size(); j++) {
    const GVector<KivVariantVector>& vectors = s.values[j];
    if (vectors.size() == 0) continue;
    for (int v = 0; v < vectors.size(); v++) {
      KivStringVector cells;
      for (int i = 0; i < rows; i++) {
        const int at = i < indexes.size() && entry < indexes[i].size() ? indexes[i][entry] : -1;
        // A missing or out-of-range index gives an empty cell, so the column still has one cell
        // per row.
        cells.append(at >= 0 && at < vectors[v].size() ? vectors[v][at].toString() : KivString(""));
      }
      char name[32];
      // One value array on R3 makes the column R3; two make R31 and R32.
      if (vectors.size() == 1) std::snprintf(name, sizeof name, "R%d", j + 1);
      else std::snprintf(name, sizeof name, "R%d%d", j + 1, v + 1);
      if (!t.addSarrayColumn(KivString(name), cells, -1, 0)) return false;
    }
    entry++;
  }
  return true;
}

// The filter rules of TAUTOFILTER.tab: the chemicals of its first column
// when that holds texts.
GVector<Chemical> filterRules() {
  GVector<Chemical> rules;
  S_VATB* t = rdGetTable(settingText("s_vekhome"), kFilterFile, false, nullptr, SYSTABLE_READ | SYSTABLE_QUIET_MISSING,
                         "sys_");
  // Setting the lowest bit lets both the constant and the variable string array type pass. A
  // missing or unsuitable table gives an empty rule list, not an error.
  if (!t || !t->tb || t->nCol < 1 || (t->tbty[0] | 1) != WD_SARRAY || !t->tb[0]) return rules;
  const S_VASTAY* col = static_cast<const S_VASTAY*>(t->tb[0]);
  for (int i = 0; i < t->nRow && i < col->size; i++) {
    if (!col->pt || !col->pt[i] || !*col->pt[i]) continue;
    // Texts that do not parse as a chemical are left out without a message.
    Chemical p(KivString(col->pt[i]), nullptr);
    if (!p.isNull()) rules.append(p);
  }
  return rules;
}

// The item positions to process: the index= numbers minus one in their
// order, else every item.
std::vector<int> positions(const S_VAPTAY* p) {
  std::vector<int> at;
  const S_VAIIAY* index = nullptr;
  if (S_CMWD* o = geopar(cm_index, WD_IARRAYCONST)) index = static_cast<const S_VAIIAY*>(o->value);
  else if (S_CMWD* v = geopar(cm_index, WD_IARRAY)) index = static_cast<const S_VAIIAY*>(v->value);
  // Positions are not checked against the array here; both callers test the range before using
  // one. Order and duplicates are kept: index {3, 1, 3} gives 2, 0, 2.
  if (index) {
    for (int i = 0; i < index->size; i++) at.push_back(index->pt[i] - 1);
  } else {
    for (int i = 0; i < p->size; i++) at.push_back(i);
  }
  return at;
}

// The shell table the array is a column of, or the null table.
VekTable owningTable(const S_VAPTAY* p) {
  int column = -1;
  const int t = sh && sh->vatb ? vkfntbel(p->name, &column) : -1;
  // A table counts as the owner only when the array was also found as one of its columns.
  return t >= 0 && column >= 0 ? VekTable(&sh->vatb[t]) : VekTable();
}

// name= or the default.
KivString resultName(const char* byDefault) {
  const char* given = geopst(cm_name);
  // An empty name= counts as none given.
  return KivString(given && *given ? given : byDefault);
}

}  // namespace enumcmds

int vkEnumerate() {
  if (gecmop(cm_tautomer)) return vkEnumTautomer();
  if (gecmop(cm_chiral)) return vkEnumChiral();
  if (gecmop(cm_library)) return vkEnumLibrary();
  return wrer("%s", enumcmds::kSyntax);
}

int vkEnumLibrary() {
  const int number = geopii(cm_number);
  const int index = geopii(cm_index);
  const char* outputText = geopst(cm_output);
  KivString fileName(outputText ? outputText : "");
  const char* filterText = geopst(cm_filter);
  KivString filter = filterText ? KivString(filterText) : KivString();
  const long flags = (gecmop(cm_simple) ? RGROUP_SIMPLE : 0L) | (gecmop(cm_select) ? RGROUP_MARK : 0L);
  const KivString name = enumcmds::resultName("T_enum");

  // Takes the scaffold's word out of the command, so the walk in readSlots meets only the reagent
  // arguments.
  S_CMWD* sw = firstParrayWord();
  S_VAPTAY* scaffolds = sw ? static_cast<S_VAPTAY*>(sw->value) : nullptr;
  // The first element must be present because its R atoms and stored filter serve the whole run;
  // later empty elements are just passed over.
  if (!scaffolds || scaffolds->itemKind != PT_MOL || scaffolds->size < 1 || !scaffolds->pt[0])
    return wrer("%s", enumcmds::kSyntax);
  ChemicalData* first = static_cast<ChemicalData*>(scaffolds->pt[0]);
  KivString stored;
  // filter= wins over the filter stored on the first scaffold; with neither the pointer is null.
  // filter and stored own the text and live until the function ends.
  const char* filterUsed = filterText ? filter.c_str() : enumcmds::storedFilter(first, stored);

  GVector<S_KIV_AT*> rAtoms = first->rgroupAtoms();
  if (rAtoms.size() == 0) return wrer("No R-group points in scaffold");
  std::vector<int> numbers;
  for (int i = 0; i < rAtoms.size(); i++) numbers.push_back(enumcmds::rnumberOf(first, rAtoms[i]));
  // The last listed number sizes the slots, which relies on rgroupAtoms listing the highest number
  // last. R1 and R3 give three slots.
  const int nSlots = numbers.back();
  enumcmds::Slots slots = enumcmds::readSlots(numbers, nSlots);

  GVector<Chemical> products;
  GVector<GVector<int>> indexes;
  bool made = false;
  for (int k = 0; k < scaffolds->size; k++) {
    ChemicalData* s = static_cast<ChemicalData*>(scaffolds->pt[k]);
    if (!s) continue;
    // The enumeration works on a copy without properties, so the scaffold in the array keeps its
    // own.
    Chemical copy(make_chemical_copy(s, 0));
    copy->props = GVector<S_CHEM_PROP>();
    GVector<GVector<int>> each;
    GVector<Chemical> out = chemical_rgroup_enumerate(flags, copy.data(), slots.arrays, &slots.values, &each, number,
                                                      &fileName, filterUsed, index);
    if (out.isNull()) continue;
    made = true;
    for (int i = 0; i < out.size(); i++) {
      products.append(out[i]);
      // Keeps indexes parallel to products; a product without an index list gets an empty one and
      // hence empty value cells.
      indexes.append(i < each.size() ? each[i] : GVector<int>());
    }
  }
  // No scaffold gave a result list: the command ends with 1 and makes no table.
  if (!made) return 1;
  VekTable t;
  t.makeInShell(name, products.size(), false);
  if (t.isNull()) return wrer("cannot create result table '%s'", name.c_str());
  std::vector<Chemical> cells;
  for (int i = 0; i < products.size(); i++) cells.push_back(products[i]);
  bool ok = t.addParrayColumn(KivString("mol"), cells, -1) && enumcmds::addValueColumns(t, slots, indexes, products.size());
  // The scaffold is stored as a header only when there is one, since products of several scaffolds
  // share none.
  if (ok && scaffolds->size == 1) {
    ok = t.addVariantHeader(KivString("scaffold"), KivVariant(first->asString(6, nullptr)), -1);
    S_VATB* rec = t.record();
    // Header records follow the columns in tb, so the one just added is the last: 3 columns and 1
    // header put it at tb[3].
    if (ok) static_cast<S_VAANY*>(rec->tb[rec->nCol + rec->nHeader - 1])->flags |= 1;
  }
  if (!ok) {
    // Removes the partly filled table, so a failure leaves no result behind.
    VekTable::killInShell(t);
    return wrer("cannot create result table '%s'", name.c_str());
  }
  return 1;
}

int vkEnumTautomer() {
  const bool keep = gecmop(cm_keep) != 0;
  const bool useRules = gecmop(cm_filter) != 0;
  S_VAPTAY* p = enumcmds::chemicalArray();
  if (!p) return wrer("%s", enumcmds::kSyntax);
  const std::vector<int> at = enumcmds::positions(p);
  const KivString name = enumcmds::resultName("T_tauto");
  const bool label = gecmop(cm_label) != 0;
  rdots(" Generating tautomers", static_cast<int>(at.size()));
  // The rule table is read only when the word filter is given.
  const GVector<Chemical> rules = useRules ? enumcmds::filterRules() : GVector<Chemical>();
  GVector<Chemical> results;
  NumVector<int> sources;
  int several = 0, skipped = 0;
  for (size_t k = 0; k < at.size(); k++) {
    // A nonzero result ends the loop early; the forms gathered so far still go into the table.
    if (rdots(".", static_cast<int>(k) + 1)) break;
    const int pos = at[k];
    if (pos < 0 || pos >= p->size) continue;
    ChemicalData* c = static_cast<ChemicalData*>(p->pt[pos]);
    if (!c) {
      // An empty element keeps a row of its own as an empty chemical, whereas vkEnumChiral passes
      // such elements over.
      results.append(Chemical());
      sources.append(pos);
      continue;
    }
    GVector<Chemical> forms;
    int excluded = 0;
    c->enumerateTautomers(keep ? 1u : 0u, &forms, rules, &excluded, nullptr);
    skipped += excluded;
    // The result table names its rows' chemicals: the source keeps its own.
    if (forms.size() == 0) forms.append(Chemical(make_chemical_copy(c, 0)));
    const char* title = chemical_get_name_const(c);
    for (int i = 0; i < forms.size(); i++) {
      // A form that is the source object itself is replaced by a copy, so the result does not
      // share it with the array.
      if (forms[i].data() == c) forms.r(i) = Chemical(make_chemical_copy(c, 0));
      chemical_set_name(forms[i].data(), title);
      results.append(forms[i]);
      // One entry per result: position 4 with three forms adds 4 three times, linking each row to
      // its source.
      sources.append(pos);
    }
    if (forms.size() > 1) several++;
  }
  rdots("\n", -1);
  if (!mkResultChemTable(name, results, enumcmds::owningTable(p), sources, label, 't')) return 0;
  if (settingOn("l_info")) {
    if (skipped > 0)
      wrou(" Info> %d compounds have more than one tautomer. %d tautomers were skipped according to rules from %s\n",
           several, skipped, enumcmds::kFilterFile);
    else
      wrou(" Info> %d compounds have more than one tautomer\n", several);
  }
  return 1;
}

int vkEnumChiral() {
  const bool label = gecmop(cm_label) != 0;
  S_VAPTAY* p = enumcmds::chemicalArray();
  if (!p) return wrer("%s", enumcmds::kSyntax);
  const int center = geopii(cm_center);
  const std::vector<int> at = enumcmds::positions(p);
  const KivString name = enumcmds::resultName("T_stereo");
  rdots(" Generating stereoisomers", static_cast<int>(at.size()));
  GVector<Chemical> results;
  NumVector<int> sources;
  int open = 0, closed = 0;
  for (size_t k = 0; k < at.size(); k++) {
    if (rdots(".", static_cast<int>(k) + 1)) break;
    const int pos = at[k];
    if (pos < 0 || pos >= p->size || !p->pt[pos]) continue;
    ChemicalData* c = static_cast<ChemicalData*>(p->pt[pos]);
    if (c->hasBad2DChiralCenters(false)) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> compound %d has ambiguous depiction for one or more chiral center. 2D depiction applied\n",
               pos + 1);
      // Works on the array's own chemical, so the new depiction stays there, and comes before the
      // centres are counted.
      c->nice_form(0, nullptr);
    }
    const int undefined = chemical_nof_chiral(c, 3);
    GVector<Chemical> isomers;
    // A positive center caps the work: with center=3 a chemical with 3 undefined centres is
    // enumerated and one with 4 is not. Zero or less sets no cap.
    if (undefined > 0 && !(center > 0 && center < undefined)) c->enumerateEnantiomers(isomers);
    if (isomers.size() == 0) {
      // A chemical with nothing enumerated still gets one row, a copy of itself, and counts as
      // closed, including one held back by center.
      isomers.append(Chemical(make_chemical_copy(c, 0)));
      closed++;
    } else {
      open++;
    }
    for (int i = 0; i < isomers.size(); i++) {
      results.append(isomers[i]);
      sources.append(pos);
    }
  }
  const bool ok = mkResultChemTable(name, results, enumcmds::owningTable(p), sources, label, 's') != 0;
  rdots("\n", -1);
  if (!ok) return 0;
  if (settingOn("l_info"))
    wrou(" Info> %d compounds have CHIRAL centers with 'EITHER' or 'unset' bond types, %d compounds have no chirality "
         "or defined chirality\n",
         open, closed);
  if (open == 0 && settingOn("l_warn"))
    wrwarn(" Warning> all UP or DOWN chiral bonds are ignored. Only 'EITHER' or 'OFF' stereo bonds will be enumerated\n");
  return 1;
}
