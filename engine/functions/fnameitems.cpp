// Name of item arrays: the keys of a collection, the names of chemical,
// slide, image and object items, and the column names of vector arrays.
// One element per item, in item order; an empty item gives "".
#include <string>
#include <vector>

#include "base/kivimage.h"
#include "base/kivstring.h"
#include "base/kivvariantvector.h"
#include "engine/functions/fnitems.h"
#include "engine/functions/fnresult.h"
#include "engine/objects/objtree.h"
#include "engine/objects/vekmolob.h"
#include "engine/shell/arrayextra.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/pitem.h"
#include "engine/shell/tempvals.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/vkalloc.h"

namespace fnameitems {

// The chemical-names flag: the table layer keeps such an array and the
// table's chemical column in step.
const unsigned int kChemicalNames = 0x400000;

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

}  // namespace fnameitems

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
  // Chemical items exist only with the chemistry installed.
  const S_TABLE_CHEMISTRY* chemistry = tableChemistry();
  if (!chemistry || !chemistry->name) return notSupported();
  return textsResult(w, itemNames(parrayOf(slot), [&](const void* item) {
                       const char* name = chemistry->name(item);
                       return std::string(name ? name : "");
                     }),
                     kChemicalNames);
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
