// Type descriptions and signatures: the type-letter reader and printer of
// TypeDesc, the argument-list grammar of TypeSignature and FuncSignature,
// and the selections and matches over argument lists.
#include "base/eval/typedesc.h"

#include "base/values/kivvariant.h"  // for the kind codes

namespace typedesc_cpp {

// Kind code of a lower-case type letter; -1 for a character outside the table.
int kindOfLetter(char c) {
  switch (c) {
    case 's': return KV_String;
    case 'i': return KV_Int;
    case 'r': return KV_Real;
    case 'x': return KV_Chemical;
    case 'y': return KV_Reaction;
    case 'e': return KV_Sequence;
    case 'l': return KV_Logical;
    case 'w': return KV_Enum;
    case 'q': return KV_Variant;
    case 'o': return KV_Molob;
    default: return -1;
  }
}

// The printing order of the letters.
const char kLetterOrder[] = "irlsxyeowq";

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
// ASCII puts each lower-case letter 32 above its capital, so 'S' (83) becomes 's' (115). Other
// characters pass unchanged.
char toLower(char c) { return isUpper(c) ? char(c + 32) : c; }

// What one character does to the flags when it adds no kind of its own.
void applyFlags(KivBitSet& bits, char c, bool& arrayOnly) {
  // '1' turns off the single flag for the characters that follow, but does not take back one
  // already set: "1s" is array only, while "s1" ends with both flags.
  if (c == '1') {
    bits.setBit(TypeDesc::ArrayBit);
    arrayOnly = true;
    return;
  }
  if (c == '*') {
    bits.setBit(TypeDesc::ArrayBit);
    if (!arrayOnly) bits.setBit(TypeDesc::SingleBit);
    return;
  }
  // What is left is a character outside the letter table. It still marks the type as single, and a
  // capital marks it as array too, so an unknown letter leaves flags but no kind.
  if (arrayOnly) return;
  bits.setBit(TypeDesc::SingleBit);
  if (isUpper(c)) bits.setBit(TypeDesc::ArrayBit);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDelimiter(char c) { return isBlank(c) || c == ',' || c == ')'; }

// First delimiter at or after from; -1 when none.
int findDelimiter(const KivString& text, int from) {
  for (int i = from, n = text.length(); i < n; ++i)
    if (isDelimiter(text[i])) return i;
  return -1;
}

int skipBlanks(const KivString& text, int p) {
  while (p < text.length() && isBlank(text[p])) ++p;
  return p;
}

// Position of c in token from from and before limit (limit -1: the end); -1 when absent.
int findBefore(const KivString& token, char c, int from, int limit) {
  // A limit of 0 is a real limit that leaves nothing to search. It arises when the token starts
  // with '=' and splitToken passes that position on.
  int end = limit < 0 ? token.length() : limit;
  for (int i = from; i < end; ++i)
    if (token[i] == c) return i;
  return -1;
}

// The argument token split into its parts; false for a bad count.
struct ArgToken {
  KivString type, name, deflt;
  int count = 1;
  bool hasDefault = false;
};

// Splits type[count]:name=default. Brackets and the name's colon are looked
// for before the first '=' only, so that a default may hold them.
bool splitToken(const KivString& token, ArgToken* out) {
  // For s[2]:atom='*' the '=' is at 9, the brackets at 1 and 3 and the colon at 4. That gives type
  // "s", count 2, name "atom" and default "*".
  int eq = findBefore(token, '=', 0, -1);
  int open = findBefore(token, '[', 0, eq);
  int afterCount = 0;
  if (open >= 0) {
    int close = findBefore(token, ']', 0, eq);
    // A missing ']' gives -1, so this one comparison rejects both an unclosed bracket and a ']'
    // that comes before the '['.
    if (close < open) return false;
    int v = 0;
    // Reading stops at the first character that is not a digit: "[3x]" gives 3 and "[]" gives 0.
    // addType stores no count below 2, so a 0 reads back as 1.
    for (int i = open + 1; i < close && token[i] >= '0' && token[i] <= '9'; ++i) {
      // The largest v that still gets multiplied is 100000000, so the result is at most 1000000009
      // and fits a 32-bit int.
      if (v > 100000000) break;  // a count this large means nothing; keep it bounded
      v = v * 10 + (token[i] - '0');
    }
    out->count = v;
    afterCount = close + 1;
  }
  int colon = findBefore(token, ':', afterCount, eq);
  if (colon == 0) colon = -1;  // a colon first gives no name
  int eqAfter = findBefore(token, '=', colon >= 0 ? colon : afterCount, -1);
  if (eqAfter == 0) eqAfter = -1;  // an equals sign first gives no default
  // The bracket is preferred to the colon, so a count has to stand before the name.
  int typeEnd = open >= 0 ? open : colon >= 0 ? colon : eqAfter >= 0 ? eqAfter : token.length();
  out->type = token.mid(0, typeEnd);
  if (colon >= 0) {
    int nameEnd = eqAfter >= 0 ? eqAfter : token.length();
    out->name = token.mid(colon + 1, nameEnd - colon - 1);
  }
  if (eqAfter >= 0) {
    KivString d = token.mid(eqAfter + 1);
    // Quotes come off only as a pair. A lone quote stays part of the default.
    if (d.length() >= 2 && d[0] == '\'' && d[d.length() - 1] == '\'') d = d.mid(1, d.length() - 2);
    // Null in the defaults list means "no default", so an empty default must be stored as an
    // empty, non-null string or hasDefault would deny it.
    out->deflt = d.isNull() ? KivString("") : d;
    out->hasDefault = true;
  }
  return true;
}

// The count entry of argument i, 0 when the list has none.
int countEntry(const TypeSignature& s, int i) { return i < s.counts.size() ? s.counts[i] : 0; }

// Whether the selection has exactly one bit per argument.
bool fitsArguments(const KivBitSet& selection, const TypeSignature& s) {
  return selection.size() == s.nofArgs();
}

}  // namespace typedesc_cpp

using namespace typedesc_cpp;

// ---- TypeDesc ----

TypeDesc::TypeDesc() : bits(NofBits) {}

TypeDesc::TypeDesc(const KivString& text) : bits(NofBits) {
  initFromString(text.c_str(), text.length());
}

TypeDesc::TypeDesc(const char* text, int length) : bits(NofBits) { initFromString(text, length); }

void TypeDesc::initFromString(const char* text, int length) {
  if (!text) return;
  // Any negative length, not just -1, is replaced by the distance to the terminating NUL.
  if (length < 0) {
    length = 0;
    while (text[length]) ++length;
  }
  // Bits are only ever added in this loop. "r*" sets Real and single, then array; "S" sets String
  // and both flags at once, the same as "s*"; "1S" sets String and array only.
  bool arrayOnly = false;
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '{') {
      // A named kind this system does not resolve: only its first character's flags.
      int close = i + 1;
      while (close < length && text[close] != '}') ++close;
      // An unclosed brace ends the reading; what the earlier characters set is kept.
      if (close >= length) return;
      applyFlags(bits, close > i + 1 ? text[i + 1] : '\0', arrayOnly);
      // The loop's own increment then steps past the '}'.
      i = close;
      continue;
    }
    int kind = kindOfLetter(toLower(c));
    if (kind < 0) {
      applyFlags(bits, c, arrayOnly);
      continue;
    }
    bits.setBit(kind);
    if (arrayOnly) continue;
    bits.setBit(SingleBit);
    if (isUpper(c)) bits.setBit(ArrayBit);
  }
}

bool TypeDesc::fromString(const KivString& text, int* position) {
  const int n = text.length();
  int start = position ? *position : 0;
  // Clamping to 0..n keeps the pointer passed to the constructor inside the text. A start at the
  // end yields the empty type.
  if (start < 0) start = 0;
  if (start > n) start = n;
  int end = findDelimiter(text, start);
  if (end < 0) end = n;
  *this = TypeDesc(text.c_str() + start, end - start);
  if (position) *position = end;
  return true;
}

KivString TypeDesc::toString() const {
  KivString out("");
  // Only kinds with a letter are printed. Int and Real give "ir*" with both flags, "IR" with array
  // only, and "ir" with single only or no flag.
  for (const char* p = kLetterOrder; *p; ++p)
    if (bits[kindOfLetter(*p)]) out.append(*p);
  if (bits[ArrayBit]) {
    if (bits[SingleBit])
      out.append('*');
    else
      out = out.asUpper();
  }
  return out;
}

// The three conversions write both flags outright and keep the kinds, so the result does not
// depend on which flags were set before.
TypeDesc TypeDesc::asArray() const {
  TypeDesc t(*this);
  t.bits.setBit(SingleBit, false);
  t.bits.setBit(ArrayBit, true);
  return t;
}

TypeDesc TypeDesc::asElement() const {
  TypeDesc t(*this);
  t.bits.setBit(SingleBit, true);
  t.bits.setBit(ArrayBit, false);
  return t;
}

TypeDesc TypeDesc::asArrayOrElement() const {
  TypeDesc t(*this);
  t.bits.setBit(SingleBit, true);
  t.bits.setBit(ArrayBit, true);
  return t;
}

// The upper bound keeps the two flag bits from being read as kinds: allows(31) is false even for a
// type that accepts single values.
bool TypeDesc::allows(int kind) const { return kind >= 0 && kind < SingleBit && bits[kind]; }

// Kinds and flags are united separately. A single Int joined with an array-only Real gives "ir*",
// which also admits an array of Int that neither side allowed.
TypeDesc& TypeDesc::operator|=(const TypeDesc& o) {
  bits |= o.bits;
  return *this;
}

// ---- TypeSignature ----

TypeSignature::TypeSignature(const GVector<int>& kinds, const KivStringVector& names)
    : argNames(names) {
  for (int i = 0; i < kinds.size(); ++i) {
    TypeDesc t;
    // A kind out of range still takes a place with an empty type, so later arguments stay aligned
    // with their names.
    if (kinds[i] > 0 && kinds[i] < TypeDesc::SingleBit) t.setBit(kinds[i]);
    types.append(t);
  }
}

int TypeSignature::nofDefaults() const {
  int n = 0;
  for (int i = 0; i < defaults.size(); ++i)
    if (!defaults[i].isNull()) ++n;
  return n;
}

KivString TypeSignature::argName(int i) const {
  return i < argNames.size() && !argNames[i].isNull() ? argNames[i] : KivString("");
}

bool TypeSignature::addType(const TypeDesc& type, const KivString& name, int count) {
  // Taken before the append, this is the index of the new argument, which the name and count lists
  // must match.
  int position = types.size();
  types.append(type);
  // Gaps are filled only when a later argument has a name, so trailing unnamed arguments leave
  // argNames shorter than types.
  if (!name.isEmpty()) {
    while (argNames.size() < position) argNames.append(KivString(""));
    argNames.resizeSetAt(position, name);
  }
  // The same padding with 1: a count of 3 on the third argument gives {1, 1, 3}.
  if (count > 1) {
    while (counts.size() < position) counts.append(1);
    if (counts.size() == position)
      counts.append(count);
    else
      counts.setAt(position, count);
  }
  return true;
}

bool TypeSignature::fromString(const KivString& text, int* position) {
  // The old content goes first and arguments are added as they are read, so a failed parse leaves
  // those read before the failure.
  types.clear();
  argNames.clear();
  counts.clear();
  defaults.clear();
  const int n = text.length();
  int p = skipBlanks(text, position && *position > 0 ? *position : 0);
  if (p >= n) {
    if (position) *position = p;
    return true;
  }
  bool paren = text[p] == '(';
  if (paren) ++p;
  for (;;) {
    int delim = findDelimiter(text, p);
    // A quoted default may hold blanks, commas and ')'. In s:sep=', ' the "='" at 5 precedes the
    // delimiter at 7, so the token runs to the closing quote instead.
    int quote = text.index("='", p);
    int end;          // the token's end (exclusive)
    bool last = false;
    if (quote >= 0 && (delim < 0 || quote < delim)) {
      // The next quote closes the default; no escape is recognised here.
      int close = text.index('\'', quote + 2);
      if (close < 0) return false;
      end = close + 1;
    } else if (delim < 0) {
      if (paren) return false;
      end = n;
    } else {
      end = delim;
    }
    // What follows the token decides whether the list goes on.
    if (end >= n) {
      if (paren) return false;
      last = true;
      if (position) *position = n;
    } else if (text[end] == ')') {
      if (!paren) return false;
      // Blanks after ')' are skipped, so a caller given the position finds the next text there,
      // such as the arrow in "(s) ->i".
      int after = skipBlanks(text, end + 1);
      if (after < n) {
        if (!position) return false;
      }
      if (position) *position = after;
      last = true;
    } else if (!isBlank(text[end]) && text[end] != ',') {
      // Text directly after a quoted default ends a bare list.
      if (!position) return false;
      *position = end;
      last = true;
    }
    KivString token = text.mid(p, end - p);
    // An empty token ends the list with success, as in "()" or after the blank in "(s )". When ')'
    // ended it, the position already lies past the bracket and must not be overwritten.
    if (token.isEmpty()) {
      if (!last && position) *position = end;
      return true;
    }
    // A run of blanks and commas counts as one separator, so "s , i" and "s,,i" both hold two
    // arguments.
    if (!last) {
      p = end;
      while (p < n && (isBlank(text[p]) || text[p] == ',')) ++p;
    }
    ArgToken parts;
    if (!splitToken(token, &parts)) return false;
    addType(TypeDesc(parts.type), parts.name, parts.count);
    if (parts.hasDefault) {
      // Earlier arguments are padded with null, not with empty strings as names are, because an
      // empty string would count as a default.
      int at = types.size() - 1;
      while (defaults.size() < at) defaults.append(KivString());
      defaults.resizeSetAt(at, parts.deflt);
    }
    if (last) return true;
  }
}

KivString TypeSignature::toString() const {
  KivString out("(");
  for (int i = 0; i < nofArgs(); ++i) {
    if (i > 0) out.append(' ');
    out += types[i].toString();
    if (i < counts.size() && counts[i] != 1) {
      out.append('[');
      out += itoa(counts[i]);
      out.append(']');
    }
    KivString name = argName(i);
    if (!name.isEmpty()) {
      out.append(':');
      out += name;
    }
    if (hasDefault(i)) {
      out.append('=');
      out += defaultAsSingleQuoteString(i);
    }
  }
  out.append(')');
  return out;
}

TypeSignature TypeSignature::subset(const KivBitSet& selection) const {
  // A selection of the wrong size returns the whole signature, whereas nameList answers a null
  // string.
  if (!fitsArguments(selection, *this)) return *this;
  TypeSignature out;
  for (int i = 0; i < nofArgs(); ++i) {
    if (!selection[i]) continue;
    out.types.append(types[i]);
    // A list that is empty here stays empty in the result. Otherwise it gets an entry for each
    // chosen argument, and a missing default stays null.
    if (!argNames.isEmpty()) out.argNames.append(argName(i));
    if (!counts.isEmpty()) out.counts.append(count(i));
    if (!defaults.isEmpty()) out.defaults.append(i < defaults.size() ? defaults[i] : KivString());
  }
  return out;
}

KivStringVector TypeSignature::names(const KivBitSet& selection) const {
  KivStringVector out(0);
  for (int i = 0; i < selection.size() && i < nofArgs(); ++i) {
    if (!selection[i]) continue;
    // Unnamed arguments come out as null strings, unlike in argName, which gives empty ones.
    KivString name = i < argNames.size() ? argNames[i] : KivString();
    out.append(name.isEmpty() ? KivString() : name);
  }
  return out;
}

KivString TypeSignature::nameList(const KivBitSet& selection, const KivString& pattern,
                                  const KivString& separator) const {
  if (!fitsArguments(selection, *this)) return KivString();
  KivString out("");
  bool first = true;
  for (int i = 0; i < nofArgs(); ++i) {
    if (!selection[i]) continue;
    // A flag is used because the first piece may be empty; testing out for emptiness would then
    // lose a separator.
    if (!first) out += separator;
    first = false;
    KivString piece = pattern.isNull() ? KivString("") : pattern;
    piece.replace("%1", argName(i).c_str());
    out += piece;
  }
  return out;
}

KivBitSet TypeSignature::descThatAre(const TypeDesc& type) const {
  // Flags take part in the test: a single-only "s" does not cover an argument of type "s*". An
  // argument with an empty type is covered by any type.
  KivBitSet out(nofArgs());
  for (int i = 0; i < nofArgs(); ++i)
    if (type.isSupersetOf(types[i])) out.setBit(i);
  return out;
}

NumVector<int> TypeSignature::matchNamesAndTypesIn(const TypeSignature& other) const {
  // Entry i belongs to argument i of other and holds the index of the matching argument here, or
  // -1. Without a name entry for each argument of other, nothing matches.
  NumVector<int> out(other.nofArgs(), -1);
  if (other.argNames.size() != other.nofArgs()) return out;
  for (int i = 0; i < other.nofArgs(); ++i) {
    KivString name = other.argNames[i].isEmpty() ? KivString() : other.argNames[i];
    int j = argNames.find(name);
    if (j < 0 || j >= nofArgs()) continue;
    // The test has a direction: other's "r*" accepts an "r" here, but not the reverse. Only the
    // position found by name is tried.
    if (other.types[i].isSupersetOf(types[j]) && countEntry(other, i) == countEntry(*this, j))
      out.setAt(i, j);
  }
  return out;
}

void TypeSignature::vectorizeTypes() {
  // Arguments with a default are changed too, and to array only, unlike in vectorizedNonDef.
  for (int i = 0; i < types.size(); ++i) types.setAt(i, types[i].asArray());
}

KivString TypeSignature::defaultAsSingleQuoteString(int i) const {
  if (!hasDefault(i)) return KivString();
  // One string kind among several is enough for the default to be quoted.
  if (i < types.size() && types[i].allows(KV_String))
    return KivString::dressSingleQuote(defaults[i], true);
  return defaults[i];
}

// ---- FuncSignature ----

bool FuncSignature::fromString(const KivString& text) {
  types.clear();
  argNames.clear();
  counts.clear();
  defaults.clear();
  int arrow = text.index("->");
  // The argument lists are already cleared at this point, while result is untouched.
  if (arrow < 0) return false;
  int resultAt;
  if (text.index("->", arrow + 2) < 0) {
    // Without a position the list must fill all the text before the arrow, apart from blanks.
    if (!TypeSignature::fromString(text.mid(0, arrow), nullptr)) return false;
    resultAt = arrow + 2;
  } else {
    // A default holds an arrow: the list reports where it ended.
    int position = 0;
    if (!TypeSignature::fromString(text, &position)) return false;
    // In "(s='->')->i" the list ends at 8, where the real arrow stands, and the result type is
    // read from 10.
    if (!text.hasAt(position, 2, "->")) return false;
    resultAt = position + 2;
  }
  // Nothing after the arrow gives an empty result type, and text after the type's delimiter is
  // ignored.
  result.fromString(text, &resultAt);
  return true;
}

KivString FuncSignature::toString() const {
  return TypeSignature::toString() + "->" + result.toString();
}

FuncSignature FuncSignature::vectorizedNonDef() const {
  FuncSignature out(*this);
  for (int i = 0; i < out.types.size(); ++i)
    if (!hasDefault(i)) out.types.setAt(i, out.types[i].asArrayOrElement());
  // "(r s='a')->r" becomes "(r* s='a')->R".
  out.result = result.asArray();
  return out;
}
