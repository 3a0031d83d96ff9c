// KivVariantVector and KivVariantMap beyond their templates: growth by
// index, element-type queries, deep counts, filtering lists of maps, and
// reading a map from an expression text (plain JSON directly).
#include "base/values/kivvariantvector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/eval/kiveval.h"

const KivVariantVector KivVariantVector::null;

bool KivVariantVectorFilter::operator()(const KivVariant&) const { return false; }

namespace {

// Leaf values of one element: lists and maps descend, vectors count their
// elements, anything else is one value.
int countDeepOf(const KivVariant& v) {
  switch (v.type()) {
    case KV_Collection: return v.collectionRef().countDeep();
    case KV_Map: return v.mapRef().countDeep();
    case KV_String: return 1;
    default: return KivVariant::isVectorType(v.type()) ? v.vectorSize() : 1;
  }
}

}  // namespace

KivVariantVector::KivVariantVector(int n, const KivVariant& value) : GVector<KivVariant>(n) {
  KivVariant* p = refData();
  for (int i = 0; i < n; ++i) {
    p[i].destroy();
    p[i].copyToEmptyFrom(value);
  }
}

void KivVariantVector::resizeSetAt(int index, const KivVariant& value) {
  // Copied first: value may be an element of this list, and growth moves it.
  KivVariant v(value);
  if (index >= size()) resizeDataSafe(index + 1, KivVariant());
  r(index) = v;
}

KivVariantType KivVariantVector::elementType() const {
  return isEmpty() ? KV_Null : (*this)[0].type();
}

bool KivVariantVector::allType(int type) const {
  for (const KivVariant& v : *this)
    if (v.type() != type) return false;
  return true;
}

KivVariantType KivVariantVector::guessSimpleArrayType() const {
  if (isEmpty()) return KV_Collection;
  bool anyString = false, anyReal = false;
  for (const KivVariant& v : *this) {
    switch (v.type()) {
      case KV_String: anyString = true; break;
      case KV_Real: anyReal = true; break;
      case KV_Int:
      case KV_Logical: break;
      default: return KV_Collection;
    }
  }
  if (anyString) return KV_SVector;
  return anyReal ? KV_RVector : KV_IVector;
}

int KivVariantVector::countDeep() const {
  int n = 0;
  for (const KivVariant& v : *this) n += countDeepOf(v);
  return n;
}

KivVariantVector KivVariantVector::filter(const KivString& key,
                                          const KivVariantVectorFilter& predicate,
                                          bool invert) const {
  KivVariantVector out;
  for (const KivVariant& v : *this) {
    if (v.type() != KV_Map || v.mapRef().isNull()) continue;
    KivVariantMap::ConstIterator it = v.mapRef().find(key);
    if (it == v.mapRef().end()) continue;
    if (predicate(it.value()) != invert) out.append(v);
  }
  return out;
}

int KivVariantMap::countDeep() const {
  int n = 0;
  for (ConstIterator it = begin(); it != end(); ++it) n += countDeepOf(it.value());
  return n;
}

namespace kivjson {

// Plain JSON read straight into values, with the evaluator's JSON-mode
// results: numbers as its scanner reads them, arrays typed by the same
// states, a later key replacing an earlier one. Anything else the
// evaluator reads (expressions, comments, escapes, arrays without commas,
// other words) makes the parser give up, and the evaluator reads the text.
class Parser {
public:
  Parser(const char* text, size_t n) : p_(text), end_(text + n) {}
  bool document(KivVariantMap* map) {
    space();
    if (!object(map)) return false;
    space();
    return p_ == end_;
  }

private:
  // Below the evaluator's nesting limit, so that it reports deeper texts.
  enum { MaxDepth = 200 };
  enum ArrayState { Undecided, IntArray, RealArray, StringArray, Mixed };

  static ArrayState next(ArrayState state, int t) {
    switch (state) {
      case Undecided:
        if (t == KV_Int) return IntArray;
        if (t == KV_Real) return RealArray;
        if (t == KV_String) return StringArray;
        return Undecided;
      case IntArray:
        if (t == KV_Int) return IntArray;
        return t == KV_Real ? RealArray : Mixed;
      case RealArray: return t == KV_Real ? RealArray : Mixed;
      case StringArray: return t == KV_String ? StringArray : Mixed;
      default: return Mixed;
    }
  }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '\\';
  }

  void space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool at(char c) const { return p_ < end_ && *p_ == c; }

  bool string(KivString* out) {
    const char* start = ++p_;
    while (p_ < end_ && *p_ != '"') {
      if (*p_ == '\\') return false;
      ++p_;
    }
    if (p_ >= end_) return false;
    *out = KivString(start, static_cast<int>(p_ - start));
    ++p_;
    return true;
  }

  bool word(const char* w) {
    const size_t n = std::strlen(w);
    if (static_cast<size_t>(end_ - p_) < n || std::strncmp(p_, w, n) != 0) return false;
    if (p_ + n < end_ && isWordChar(p_[n])) return false;
    p_ += n;
    return true;
  }

  bool number(KivVariant* out) {
    const bool negative = at('-');
    if (negative) ++p_;
    const char* start = p_;
    while (p_ < end_ && isDigit(*p_)) ++p_;
    if (p_ == start || (p_ < end_ && (*p_ == 'x' || *p_ == 'L'))) return false;
    bool real = false;
    if (at('.')) {
      real = true;
      ++p_;
      if (!(p_ < end_ && isDigit(*p_))) return false;
      while (p_ < end_ && isDigit(*p_)) ++p_;
    }
    if (at('e') || at('E')) {
      real = true;
      ++p_;
      if (at('+') || at('-')) ++p_;
      if (!(p_ < end_ && isDigit(*p_))) return false;
      while (p_ < end_ && isDigit(*p_)) ++p_;
    }
    if (p_ < end_ && (isWordChar(*p_) || *p_ == '.')) return false;
    if (!real) {
      // An Int while it fits in 64 bits, else the Real of the digits.
      uint64_t v = 0;
      bool wide = false;
      for (const char* c = start; c < p_ && !wide; ++c) {
        const uint64_t d = static_cast<uint64_t>(*c - '0');
        if (v > (static_cast<uint64_t>(INT64_MAX) - d) / 10) wide = true;
        else v = v * 10 + d;
      }
      if (!wide) {
        const int64_t i = static_cast<int64_t>(v);
        *out = KivVariant(negative ? -i : i);
        return true;
      }
      // The one negative Int whose digits alone are too wide.
      static const char kLowest[] = "9223372036854775808";
      if (negative && p_ - start == 19 && !std::strncmp(start, kLowest, 19)) {
        *out = KivVariant(static_cast<int64_t>(INT64_MIN));
        return true;
      }
    }
    // The number ends before a character strtod does not read on.
    const double d = std::strtod(start, nullptr);
    *out = KivVariant(negative ? -d : d);
    return true;
  }

  bool array(KivVariant* out) {
    ++p_;
    KivVariantVector list;
    ArrayState state = Undecided;
    space();
    if (at(']')) {
      ++p_;
      *out = KivVariant(list);
      return true;
    }
    for (;;) {
      KivVariant v;
      if (!value(&v)) return false;
      state = next(state, v.type());
      list.append(v);
      space();
      if (at(']')) break;
      if (!at(',')) return false;
      ++p_;
      space();
    }
    ++p_;
    if (state == IntArray) *out = KivVariant(list.toIVector());
    else if (state == RealArray) *out = KivVariant(list.toRVector());
    else if (state == StringArray) *out = KivVariant(list.toSVector());
    else *out = KivVariant(list);
    return true;
  }

  bool object(KivVariantMap* map) {
    if (!at('{') || ++depth_ > MaxDepth) return false;
    ++p_;
    space();
    if (at('}')) {
      ++p_;
      --depth_;
      return true;
    }
    for (;;) {
      KivString key;
      if (!at('"') || !string(&key)) return false;
      space();
      if (!at(':')) return false;
      ++p_;
      space();
      KivVariant v;
      if (!value(&v)) return false;
      (*map)[key] = v;
      space();
      if (at('}')) break;
      if (!at(',')) return false;
      ++p_;
      space();
    }
    ++p_;
    --depth_;
    return true;
  }

  bool value(KivVariant* out) {
    if (p_ >= end_) return false;
    switch (*p_) {
      case '"': {
        KivString s;
        if (!string(&s)) return false;
        *out = KivVariant(s);
        return true;
      }
      case '{': {
        KivVariantMap m;
        if (!object(&m)) return false;
        *out = KivVariant(m);
        return true;
      }
      case '[':
        if (++depth_ > MaxDepth || !array(out)) return false;
        --depth_;
        return true;
      case 't': case 'y':
        if (!word("true") && !word("yes")) return false;
        *out = KivVariant(true);
        return true;
      case 'f': case 'n':
        if (word("false") || word("no")) {
          *out = KivVariant(false);
          return true;
        }
        if (!word("null")) return false;
        *out = KivVariant();
        return true;
      default: return number(out);
    }
  }

  const char* p_;
  const char* end_;
  int depth_ = 0;
};

}  // namespace kivjson

bool KivVariantMap::fromString(const KivString& text, KivString* error) {
  // Plain JSON first; what it does not read goes to the evaluator.
  {
    KivVariantMap direct;
    kivjson::Parser parser(text.c_str(), std::strlen(text.c_str()));
    if (parser.document(&direct)) {
      *this = direct;
      return true;
    }
  }
  // JSON mode: "key": value objects and [ ] arrays, as toString writes them.
  KivEval eval;
  eval.flags |= KivEval::JsonFlag;
  if (!eval.setExpression(text.c_str())) {
    if (error) *error = eval.errorText;
    return false;
  }
  KivVariant value = eval.eval();
  if (value.type() != KV_Map) return false;
  *this = value.mapRef();
  return true;
}
