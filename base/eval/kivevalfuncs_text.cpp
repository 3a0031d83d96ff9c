// The evaluator's text and counting built-in functions: String (a number
// by a printf-style format), String_dec, Split, Nof and NofSites. Format
// texts come from pages, so only a format with exactly one conversion of the
// value's kind ever reaches the C library.
#include <climits>  // for INT_MIN, INT_MAX
#include <cstdio>   // for snprintf
#include <cstring>  // for strchr
#include <vector>

#include "base/eval/kivevalfuncs.h"
#include "base/eval/kivevalhooks.h"
#include "base/io/kivregex.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"

namespace kivevalfuncs_text_cpp {

const int kMaxDigits = 3;  // of a width or a precision

// Digits at p (at most kMaxDigits); false when there are more.
bool skipDigits(const char* p, int n, int& i) {
  int start = i;
  while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
  return i - start <= kMaxDigits;
}

// Whether format is literal text and %% with exactly one conversion: flags
// from "-+ #0", a width and a precision of at most three digits, and a
// conversion of the value's kind (d i o u x X for integers, e E f g G for
// reals). Length modifiers, '*', '$', %n, %s and any second conversion fail,
// as does a NUL inside the text. The conversion goes to *conversion.
bool isSafeNumberFormat(const KivString& format, bool integer, char* conversion) {
  const char* p = format.c_str();
  const int n = format.length();
  const char* kinds = integer ? "diouxX" : "eEfgG";
  int conversions = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] == '\0') return false;
    if (p[i] != '%') continue;
    if (i + 1 < n && p[i + 1] == '%') {
      ++i;
      continue;
    }
    ++i;
    while (i < n && p[i] != '\0' && std::strchr("-+ #0", p[i])) ++i;
    if (!skipDigits(p, n, i)) return false;
    if (i < n && p[i] == '.') {
      ++i;
      if (!skipDigits(p, n, i)) return false;
    }
    if (i >= n || p[i] == '\0' || !std::strchr(kinds, p[i])) return false;
    if (++conversions > 1) return false;
    *conversion = p[i];
  }
  return conversions == 1;
}

int textInt32(int64_t v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// The integer by a format that isSafeNumberFormat accepted: the output is
// bounded by the text plus one field of at most 999 characters.
KivString formatInt(int v, const KivString& format, char conversion) {
  std::vector<char> buffer(static_cast<size_t>(format.length()) + 1100);
  // The unsigned conversions read an unsigned int.
  int n = std::strchr("di", conversion)
              ? std::snprintf(buffer.data(), buffer.size(), format.c_str(), v)
              : std::snprintf(buffer.data(), buffer.size(), format.c_str(), static_cast<unsigned>(v));
  if (n < 0) return itoa(v);
  return KivString(buffer.data(), n < static_cast<int>(buffer.size()) ? n : static_cast<int>(buffer.size()) - 1);
}

// A number's text: by the format when it suits the value, else the plain text.
KivString numberText(const KivVariant& value, const KivString& format) {
  char conversion = 0;
  if (value.type() == KV_Int) {
    int v = textInt32(value.rawInt());
    return isSafeNumberFormat(format, true, &conversion) ? formatInt(v, format, conversion) : itoa(v);
  }
  double x = value.rawReal();
  return isSafeNumberFormat(format, false, &conversion) ? ftoa(x, format.c_str()) : ftoa(x);
}

}  // namespace kivevalfuncs_text_cpp

using namespace kivevalfuncs_text_cpp;

KivVariant ef_String(const KivVariantVector& args, FuncMessageIO& io) {
  if (args.size() == 0 || (args[0].type() != KV_Int && args[0].type() != KV_Real))
    return io.error(FuncMessageIO::WrongType, "argument 1 has wrong type type");
  KivString format = args.size() > 1 ? args[1].toString() : KivString();
  return KivVariant(numberText(args[0], format));
}

KivVariant ef_String_dec(const KivVariantVector& args, FuncMessageIO&) {
  double x = args.size() > 0 ? args[0].toReal() : 0.0;
  int decimals = args.size() > 1 ? textInt32(args[1].toInt()) : 0;
  KivString format = KivString("%.") + itoa(decimals) + "f";
  return KivVariant(numberText(KivVariant(x), format));
}

KivVariant ef_Split(const KivVariantVector& args, FuncMessageIO& io) {
  if (args.size() != 2) return io.error(FuncMessageIO::WrongCall, "2 arguments expected");
  bool ok = false;
  KivRegex pattern = args[1].toRegex(&ok);
  if (!ok) return io.argShouldBeError(1, "regular expression");
  return KivVariant(KivStringVector(args[0].toString().split(pattern, KeepEmptyParts)));
}

KivVariant ef_Nof(const KivVariantVector& args, FuncMessageIO&) {
  return KivVariant(args.size() > 0 ? args[0].vectorSize() : 0);
}

KivVariant ef_NofSites(const KivVariantVector& args, FuncMessageIO&) {
  const KivEvalSequenceHooks* hooks = kivEvalSequenceHooks();
  if (!hooks || args.size() < 1) return KivVariant(0);
  KivString selection = args.size() > 1 ? args[1].toString() : KivString("");
  return KivVariant(hooks->nofSites(args[0], selection));
}
