// The text form of parray items wherever the system prints one: bit sets,
// numeric and sparse vectors and string vectors written here, the other
// kinds by their classes' text writers, owned kinds by their owners.
#include "tables/shell/pitem.h"

#include <cstdio>   // for snprintf
#include <cstdlib>  // for malloc
#include <cstring>  // for memcpy
#include <string>

#include "base/io/kivimage.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/interp_pending.h"

namespace {

// Numeric vectors print at most this many elements by default.
const int kShortVector = 10;
// Bit sets show their hexadecimal digits in groups of eight.
const int kHexGroup = 8;

std::string number(int v) { return std::to_string(v); }

std::string number(double v) {
  char b[32];
  snprintf(b, sizeof b, "%g", v);
  return b;
}

// The numeric-vector writer: "B"/"b" brackets on/off, "S"/"s" size on/off
// (brackets on, size off at first); at most max elements (-1: all), the
// last one always shown after "...".
template <class T>
std::string vectorText(const NumVector<T>& v, const char* separator, const char* options, int max) {
  bool brackets = true, size = false;
  for (const char* o = options; *o; o++) {
    if (*o == 'B') brackets = true;
    else if (*o == 'b') brackets = false;
    else if (*o == 'S') size = true;
    else if (*o == 's') size = false;
  }
  int n = v.size();
  int count = max >= 0 && max < n ? max - 1 : n;
  std::string sep = separator, out;
  if (brackets) out += "(";
  if (size) out += " [" + std::to_string(n) + "] ";
  for (int i = 0; i < count; i++) {
    if (i) out += sep;
    out += number(v[i]);
  }
  if (count < n) out += sep + "..." + sep + number(v[n - 1]);
  if (!sep.empty() && sep.back() == ' ' && n > 0) out += " ";
  if (brackets) out += ")";
  return out;
}

template <class T>
KivString numericText(const void* item, unsigned long long options) {
  const NumVector<T>& v = *static_cast<const NumVector<T>*>(item);
  std::string text;
  if (options & PITEM_TEXT_WRITE) text = vectorText(v, ",", "sb", -1);
  else if (options & PITEM_TEXT_FULL) text = vectorText(v, ", ", "SB", -1);
  else text = vectorText(v, ", ", "SB", kShortVector);
  return KivString(text.c_str());
}

template <class T>
KivString sparseText(const void* item) {
  const SparseVector<int, T>& v = *static_cast<const SparseVector<int, T>*>(item);
  std::string out = "( <" + number(v.defaultValue()) + "> [";
  out += v.isNull() || v.infiniteDim() ? std::string("inf") : std::to_string(v.dimension());
  out += "] ";
  for (int i = 0; i < v.count(); i++)
    out += std::to_string(v.indexAt(i)) + ":" + number(v.valueAt(i)) + " ";
  return KivString((out + ")").c_str());
}

KivString bitsText(const KivBitSet& bits, unsigned long long options) {
  char head[32];
  if (options & PITEM_TEXT_TABLE) {
    snprintf(head, sizeof head, "[%6d] ", bits.size());
    return KivString(head) + bits.toHexString(kHexGroup, " ");
  }
  snprintf(head, sizeof head, "[%d]", bits.size());
  return KivString(head) + bits.toHexString(kHexGroup, "-");
}

}  // namespace

KivString pitemToString(int kind, const void* item, unsigned long long options) {
  if (!item) return KivString();
  if (pitem_is_owned_kind(kind)) {
    if (kind == PT_COMMENT) return KivString();
    const S_PITEM_OWNER* o = pitem_owner(kind);
    // Start-up installs every owner; programs without one's library get here.
    if (!o || !o->toText) return notSupported(), KivString();
    return o->toText(item, options);
  }
  switch (kind) {
    case PT_IMAGE: return static_cast<const KivImage*>(item)->describe();
    case PT_BITVECTOR: return bitsText(*static_cast<const KivBitSet*>(item), options);
    case PT_RVECTOR: return numericText<double>(item, options);
    case PT_IVECTOR: return numericText<int>(item, options);
    case PT_OBJECT: return static_cast<const VekMolob*>(item)->print();
    case PT_SPARSE_RVECTOR: return sparseText<double>(item);
    case PT_SPARSE_IVECTOR: return sparseText<int>(item);
    case PT_SVECTOR:
      return static_cast<const KivStringVector*>(item)->join(KivString("{"), KivString(","),
                                                            KivString("}"));
    case PT_DATE: return static_cast<const KivDate*>(item)->toStringFmt(nullptr);
    case PT_COLLECTION: return static_cast<const KivVariantMap*>(item)->toString();
    case PT_VARIANT: return static_cast<const KivVariant*>(item)->toString();
    default: return KivString();  // audio clips and kinds without items
  }
}

char* pitem_as_string(int kind, const void* item, unsigned long long options) {
  KivString text = pitemToString(kind, item, options);
  size_t n = static_cast<size_t>(text.length());
  char* out = static_cast<char*>(malloc(n + 1));
  if (!out) return nullptr;
  if (n) memcpy(out, text.c_str(), n);
  out[n] = '\0';
  return out;
}
