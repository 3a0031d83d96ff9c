// The listing of a parray for the show command and the shell's text form:
// a collection as JSON, a variant array in its compact or long form, any
// other kind as the header of its element names and one line an element.
#include <string>

#include "base/values/kivabstractvector.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/functions/science/smalldisplay.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"

namespace parraylist {

// The listing is left out for records so marked.
const unsigned int kNotListed = 0x40000;
// Asks pitemToString for the compact vector forms.
const unsigned long long kCompactVectors = 0x40000000000ULL;

bool stopped() { return sh->interruptRequest || sh->pagerStop; }

// A real's text gets a 0 after a trailing point.
KivString plainText(const KivVariant& v) {
  KivString t = v.toString();
  if (v.type() == KV_Real && t.endsWith(".")) t += "0";
  return t;
}

KivString elementText(const KivVariant* v) {
  if (!v || v->type() == KV_Null) return KivString("null");
  switch (v->type()) {
    case KV_String: return KivString::dress(v->toString().c_str(), true);
    case KV_Collection: {
      KivString t;
      const KivVariantVector& list = v->collectionRef();
      VariantVectorHelper<KivString, KivVariant>::toJSON(t, 2, list.size() ? &list[0] : nullptr, list.size());
      return t;
    }
    case KV_Map: {
      KivString t;
      v->mapRef().toJSON(t, 2);
      return t;
    }
    case KV_Vector: {
      KivString t("  [\n");
      const KivAbstractVector* vec = v->vectorRef().get();
      const int n = vec ? vec->size() : 0;
      for (int i = 0; i < n; i++) {
        if (i) t += ",\n";
        t += "   ";
        t += plainText(vec->at(i));
      }
      t += "\n  ]";
      return t;
    }
    default: return plainText(*v);
  }
}

void variants(const S_VAPTAY* p) {
  bool compact = true;
  for (int i = 0; i < p->size && compact; i++) {
    const KivVariant* v = static_cast<const KivVariant*>(p->pt ? p->pt[i] : nullptr);
    compact = v && (v->type() == KV_String || v->type() == KV_Int || v->type() == KV_Real);
  }
  if (compact) {
    KivString line("[ ");
    for (int i = 0; i < p->size; i++) {
      if (i) line += ", ";
      line += elementText(static_cast<const KivVariant*>(p->pt[i]));
    }
    line += " ]\n";
    wrou("%s", line.c_str());
    return;
  }
  wrou("[\n");
  for (int i = 0; i < p->size && !stopped(); i++) {
    const KivVariant* v = static_cast<const KivVariant*>(p->pt ? p->pt[i] : nullptr);
    const bool map = v && v->type() == KV_Map;
    wrou("%s%s", map ? "" : " ", elementText(v).c_str());
    wrou(i + 1 < p->size ? ",\n" : "\n");
  }
  wrou("]\n");
}

void collection(const S_VAPTAY* p) {
  // An empty collection array lists as the empty map.
  const KivVariantMap* m = static_cast<const KivVariantMap*>(p->size > 0 && p->pt ? p->pt[0] : nullptr);
  if (m) {
    VekOut out;
    m->toJSON(out, 0);
  } else {
    wrou("{}");
  }
  wrou("\n");
}

void others(const S_VAPTAY* p, unsigned long long flags) {
  const ArrayExtra* x = static_cast<const ArrayExtra*>(p->extra);
  if (x && x->elementNames.size() > 0) {
    std::string line;
    for (int i = 0; i < x->elementNames.size(); i++) {
      const char* t = x->elementNames[i].c_str();
      if (i) line += ",";
      const bool comma = std::string(t).find(',') != std::string::npos;
      if (comma) line += "\"";
      line += t;
      if (comma) line += "\"";
    }
    if (!line.empty()) wrou("%s\n", line.c_str());
  }
  for (int i = 0; i < p->size && !stopped(); i++)
    wrou("%s\n", pitemToString(p->itemKind, p->pt ? p->pt[i] : nullptr, flags | kCompactVectors).c_str());
}

}  // namespace parraylist

int shParray(const S_VAPTAY* p, unsigned long long flags) {
  using namespace parraylist;
  if (!p || (p->flags & kNotListed)) return 1;
  if (p->itemKind == PT_COLLECTION) collection(p);
  else if (p->itemKind == PT_VARIANT) variants(p);
  else others(p, flags);
  return 1;
}
