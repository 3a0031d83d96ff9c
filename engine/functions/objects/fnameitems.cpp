// Name of tables, alignments and item arrays: the members of a table (all,
// columns, headers, selected or numeric columns) and its name, the
// sequences of an alignment and its name, the keys of a collection, the
// names of chemical (also their systematic names), slide, image and object items (one element per item,
// "" for an empty one), and the column names of vector arrays.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "engine/functions/objects/fnitems.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"

namespace fnameitems {

// The chemical-names flag: the table layer keeps such an array and the
// table's chemical column in step.
const unsigned int kChemicalNames = 0x400000;
// A column chosen in the table view (the flags of its array).
const unsigned int kSelectedColumn = 0x10000;

const S_VAPTAY* parrayOf(long long* slot) { return fnSlotPointer<const S_VAPTAY*>(slot[0]); }

int countOf(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

// The texts as a new scratch string array in the function word.
int textsResult(S_CMWD* w, const std::vector<std::string>& texts, unsigned int flags = 0) {
  S_VASTAY* r = mkbfstay(static_cast<int>(texts.size()));
  if (!r) return 0;
  for (size_t i = 0; i < texts.size(); i++)
    if (!(r->pt[i] = bstrdup(texts[i].c_str()))) return 0;
  r->flags |= flags;
  w->type = WD_SARRAYCONST;
  w->value = r;
  return 1;
}

std::string text(const KivString& s) { return s.isNull() ? std::string() : std::string(s.c_str(), s.length()); }

// One name per item by the kind's reader; "" for an empty item.
template <class F>
std::vector<std::string> itemNames(const S_VAPTAY* p, F name) {
  std::vector<std::string> out;
  for (int i = 0; i < countOf(p); i++) out.push_back(p->pt[i] ? name(p->pt[i]) : std::string());
  return out;
}

// A member's own name: the text after the first "." of its record's name
// (members are named table.member), the whole name when it has none.
std::string memberName(const void* record) {
  const char* name = record ? static_cast<const S_VAANY*>(record)->name : "";
  const char* dot = std::strchr(name, '.');
  return dot ? dot + 1 : name;
}

// The table's members from..to-1 that pass the test, in order.
template <class F>
std::vector<std::string> members(const S_VATB* t, int from, int to, F pass) {
  std::vector<std::string> out;
  for (int m = from; t->tb && t->tbty && m < to; m++)
    if (pass(m)) out.push_back(memberName(t->tb[m]));
  return out;
}

const S_VATB* tableOf(long long* slot) { return fnSlotPointer<const S_VATB*>(slot[0]); }
int columns(const S_VATB* t) { return t->nCol; }
int all(const S_VATB* t) { return t->nCol + t->nHeader; }
bool selected(const S_VATB* t, int m) {
  return t->tb[m] && (static_cast<const S_VAANY*>(t->tb[m])->flags & kSelectedColumn);
}

}  // namespace fnameitems

int nameTableMembers(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VATB* t = tableOf(slot);
  return textsResult(w, members(t, 0, all(t), [](int) { return true; }));
}

int nameTable(S_CMWD* w, long long* slot) {
  char name[VA_NAME_SIZE];
  std::snprintf(name, sizeof name, "%.*s", VA_NAME_MAX, fnameitems::tableOf(slot)->name);
  return fnStringResult(w, name);
}

int nameTableColumns(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VATB* t = tableOf(slot);
  return textsResult(w, members(t, 0, columns(t), [](int) { return true; }));
}

int nameTableHeaders(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VATB* t = tableOf(slot);
  return textsResult(w, members(t, columns(t), all(t), [](int) { return true; }));
}

int nameSelectedColumns(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VATB* t = tableOf(slot);
  return textsResult(w, members(t, 0, columns(t), [&](int m) { return selected(t, m); }));
}

int nameSelectedOrAllColumns(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VATB* t = tableOf(slot);
  std::vector<std::string> names = members(t, 0, columns(t), [&](int m) { return selected(t, m); });
  if (names.empty()) names = members(t, 0, columns(t), [](int) { return true; });
  return textsResult(w, names);
}

int nameNumericColumns(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VATB* t = tableOf(slot);
  return textsResult(w, members(t, 0, columns(t), [&](int m) {
                       return (t->tbty[m] | 1) == WD_IARRAY || (t->tbty[m] | 1) == WD_RARRAY;
                     }));
}

int nameAlignmentSequences(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VAAL* a = fnSlotPointer<const S_VAAL*>(slot[0]);
  std::vector<std::string> names;
  for (int i = 0; a->se && i < a->nseq; i++) names.push_back(a->se[i] ? a->se[i]->name : "");
  return textsResult(w, names);
}

int nameAlignment(S_CMWD* w, long long* slot) {
  char name[VA_NAME_SIZE];
  std::snprintf(name, sizeof name, "%.*s", VA_NAME_MAX, fnSlotPointer<const S_VAAL*>(slot[0])->name);
  return fnStringResult(w, name);
}

int nameCollectionKeys(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VAPTAY* p = parrayOf(slot);
  std::vector<std::string> keys;
  if (countOf(p) && p->pt[0]) {
    const KivVariantMap& m = *static_cast<const KivVariantMap*>(p->pt[0]);
    for (KivVariantMap::ConstIterator e = m.begin(); e != m.end(); ++e) keys.push_back(text(e.key()));
  }
  return textsResult(w, keys);
}

int nameChemicals(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  // Start-up installs the chemistry; only programs without it get here.
  const S_TABLE_CHEMISTRY* chemistry = tableChemistry();
  if (!chemistry || !chemistry->name) return notSupported();
  return textsResult(w, itemNames(parrayOf(slot), [&](const void* item) {
                       const char* name = chemistry->name(item);
                       return std::string(name ? name : "");
                     }),
                     kChemicalNames);
}

int nameChemicalsIupac(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  return textsResult(w, itemNames(parrayOf(slot), [](const void* item) {
    // Naming marks the fragments on the chemical and changes nothing else.
    ChemicalData* c = const_cast<ChemicalData*>(static_cast<const ChemicalData*>(item));
    return text(c->iupac_name());
  }));
}

int nameSlides(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  return textsResult(w, itemNames(parrayOf(slot), [](const void* item) { return text(slideItemName(item)); }));
}

int nameImages(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  return textsResult(w, itemNames(parrayOf(slot), [](const void* item) {
                       const KivImage* image = static_cast<const KivImage*>(item);
                       return image->stringFields.size() > KivImage::NameSlot
                                  ? text(image->stringFields[KivImage::NameSlot])
                                  : std::string();
                     }));
}

int nameObjects(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  return textsResult(w, itemNames(parrayOf(slot), [](const void* item) {
                       const S_OB* ob = static_cast<const VekMolob*>(item)->object();
                       return ob ? std::string(ob->name) : std::string();
                     }));
}

int nameVectorColumns(S_CMWD* w, long long* slot) {
  using namespace fnameitems;
  const S_VAPTAY* p = parrayOf(slot);
  std::vector<std::string> names;
  const ArrayExtra* x = p ? static_cast<const ArrayExtra*>(p->extra) : nullptr;
  for (int i = 0; x && i < x->elementNames.size(); i++) names.push_back(text(x->elementNames[i]));
  return textsResult(w, names);
}
