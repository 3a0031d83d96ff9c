// Atoms of the SMILES and SMARTS reader: plain atoms, bracket atoms with
// their primitives joined by ",", "&" and ";", property primitives, atom
// symbols with their suffixes in fixed order, charges and isotopes,
// recursive "$(...)" sub-queries, and the three results of a bracket with
// operators (R label that is not hydrogen, merged atom, atom list).
#include <cctype>

#include "chem/model/elements.h"
#include "chem/smiles/smartsparser.h"

namespace smartsatom_cpp {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool isRLabel(int e) { return e >= EL_R1 && e <= EL_R19; }
bool isLabel(const S_KIV_AT_COMMON& m) { return isRLabel(m.element) || m.rgroupNum; }

// Elements whose aromatic or aliphatic writing is recorded in aroQuery.
bool aromaticCapable(int e) {
  return e == EL_C || e == EL_N || e == EL_O || e == 15 || e == EL_S || e == 33 || e == 34;
}

// The letter table of bracket symbols taken by their first character.
int bracketLetter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'b': return 5;
    case 'c': return EL_C;
    case 'd': return EL_DEUTERIUM;
    case 'f': return 9;
    case 'h': return EL_H;
    case 'i': return 53;
    case 'k': return 19;
    case 'n': return EL_N;
    case 'o': return EL_O;
    case 'p': return 15;
    case 'r': return EL_R1;
    case 's': return EL_S;
    case 't': return EL_TRITIUM;
    case 'u': return 92;
    case 'v': return 23;
    case 'w': return 74;
    case 'y': return 39;
    default: return -1;
  }
}

// Digits at data[i] as a number (held below a bound that keeps it exact
// enough for every range check), i moved past them.
long digits(const char* data, int len, int& i) {
  long n = 0;
  while (i < len && isDigit(data[i])) {
    if (n < 1000000) n = n * 10 + (data[i] - '0');
    ++i;
  }
  return n;
}

}  // namespace smartsatom_cpp

int SmartsParser::addAtom(ChemicalData* c, const S_KIV_AT& a) {
  if (c->nAtoms() >= maxAtoms) {
    fail(KivString::printf("too many atoms (at most %d)", maxAtoms));
    bounded_ = true;
    return -1;
  }
  c->addAtom(a);
  return c->nAtoms() - 1;
}

int SmartsParser::at(ChemicalData* c, bool& aromatic) {
  if (lexem == 0) {
    fail("unexpected end of string");
    return -1;
  }
  int index;
  if (lexem != '[') {
    S_KIV_AT a;
    int length = 0;
    ChemicalData* sub = nullptr;
    const char* p = data + pos - 1;
    if (!fnsmtytr(c, p, a, length, false, aromatic, sub, true)) return -1;
    pos = int(p - data) + length;
    getLexem();
    if (aromatic) a.flags |= AT_SMILES_AROMATIC;
    index = addAtom(c, a);
  } else {
    index = bracketAtom(c, aromatic);
  }
  if (index < 0) return -1;
  S_BO b;
  b.type = BT_SINGLE_OR_AROMATIC;
  getRingClosure(b);
  if (!bt_rng(c, index, b)) return -1;
  return index;
}

// One entry of a bracket with operators. The hydrogen count written after
// a symbol ("OH1" in "[OH1,O-]") is the atom's stored count, which only a
// lone atom keeps: in an entry it is the entry's hydrogen query, as the
// same count written as a primitive ("[O;H1]") is.
S_KIV_AT_COMMON SmartsParser::entryOf(const S_KIV_AT& w) {
  S_KIV_AT_COMMON e = w.common;
  if (w.hStored && !e.hCount) e.hCount = w.hStored;
  return e;
}

int SmartsParser::bracketAtom(ChemicalData* c, bool& aromatic) {
  using namespace smartsatom_cpp;
  getLexem();  // past "["
  S_KIV_AT w;
  S_ALS list;
  bool first = true, withOperator = false;
  uint32_t accumulated = 0;
  for (;;) {
    if (lexem == 0) {
      fail("unexpected end of string");
      return -1;
    }
    const char* p = data + pos - 1;
    int length = 0;
    ChemicalData* sub = nullptr;
    if (!fnsmtytr(c, p, w, length, true, aromatic, sub, first)) return -1;
    if (sub && !storeSubQuery(c, sub, w)) return -1;
    pos = int(p - data) + length;
    getLexem();
    int op;
    if (lexem == ',') {
      op = 2;
      first = true;
    } else if (lexem == '&') {
      op = 1;
      first = false;
    } else if (lexem == ';') {
      op = 3;
      first = false;
    } else if (lexem == ']') {
      getLexem();
      break;
    } else if (lexem == 0) {
      fail("unexpected end of string");
      return -1;
    } else {
      fail(KivString::printf("unexpected character '%c'", lexem));
      return -1;
    }
    withOperator = true;
    w.common.op = uint8_t(op);
    if (list.count >= 16) {
      fail("too many atom list entries (at most 16)");
      return -1;
    }
    list.items[list.count++] = entryOf(w);
    w.common = S_KIV_AT_COMMON();
    w.hStored = 0;  // each entry's symbol writes its own
    accumulated |= w.flags;
    getLexem();
  }
  if (!withOperator) {
    if (aromatic) w.flags |= AT_SMILES_AROMATIC;
    return addAtom(c, w);
  }
  if (list.count >= 16) {
    fail("too many atom list entries (at most 16)");
    return -1;
  }
  list.items[list.count++] = entryOf(w);
  accumulated |= w.flags;

  const int n = list.count;
  const S_KIV_AT_COMMON* it = list.items;
  S_KIV_AT out;
  // An R label that must not be hydrogen: "[R1;!H]".
  if (n == 2 && isRLabel(it[0].element) && it[0].op == 3 && !it[0].negate &&
      it[1].element == EL_H && it[1].negate && it[1].op == 0) {
    out.common.element = it[0].element;
    out.common.noH = 1;
    out.flags = accumulated & AT_CHARGE_GIVEN;
    if (aromatic) out.flags |= AT_SMILES_AROMATIC;
    return addAtom(c, out);
  }
  // A merged atom: "&" and ";" only, nothing negated, and after the first
  // entry only properties (or carbon restricting an R label).
  bool merged = true, label = false;
  for (int k = 0; k < n && merged; ++k) {
    if (k < n - 1 && it[k].op != 1 && it[k].op != 3) merged = false;
    if (it[k].negate) merged = false;
    if (k > 0 && it[k].element && !(it[k].element == EL_C && label)) merged = false;
    label = label || isLabel(it[k]);
  }
  if (merged) {
    S_KIV_AT_COMMON m = it[0];
    label = isLabel(it[0]);
    for (int k = 1; k < n; ++k) {
      if (it[k].element == EL_C && label) {
        m.carbonOnly = 1;
        continue;
      }
      m.appendFrom(it[k]);
      label = label || isLabel(it[k]);
    }
    m.aroQuery = 0;
    for (int k = 0; k < n; ++k)
      if (it[k].element && it[k].aroQuery) {
        m.aroQuery = it[k].aroQuery;
        if (it[k].aroQuery == 1) aromatic = true;
      }
    m.hAtLeast = it[n - 1].hAtLeast;
    m.op = 0;
    out.common = m;
    out.flags = accumulated & AT_CHARGE_GIVEN;
    if (aromatic) out.flags |= AT_SMILES_AROMATIC;
    return addAtom(c, out);
  }
  // An atom list; the atom carries the first R label among the entries.
  out.flags = accumulated | AT_IS_LIST;
  for (int k = 0; k < n; ++k)
    if (isLabel(it[k])) {
      out.common.element =
          int16_t(isRLabel(it[k].element) ? it[k].element : EL_RGROUP + it[k].rgroupNum);
      break;
    }
  int index = addAtom(c, out);
  if (index < 0) return -1;
  list.atom = uint16_t(index + 1);
  list.listKind = 1;
  list.linum = 0;
  c->addALS(list);
  return index;
}

bool SmartsParser::storeSubQuery(ChemicalData* c, ChemicalData* sub, S_KIV_AT& a) {
  sub->processChemical_new(true);
  int slot = -1;
  for (int k = 0; k < c->components.size() && slot < 0; ++k)
    if (c->components[k].isNull()) slot = k;
  if (slot < 0) {
    if (c->components.size() >= EL_COMPONENT_LAST - EL_COMPONENT + 1) {
      delete sub;
      fail("maximum number of nested expressions reached");
      return false;
    }
    slot = c->components.size();
    c->components.append(Chemical(sub));
  } else {
    c->components.setAt(slot, Chemical(sub));
  }
  a.common.element = int16_t(EL_COMPONENT + slot);
  return true;
}

int SmartsParser::fnsmtytr(ChemicalData* c, const char* p, S_KIV_AT& a, int& length,
                           bool bracketed, bool& aromatic, ChemicalData*& sub, bool first) {
  using namespace smartsatom_cpp;
  const int start = int(p - data);
  int i = start;
  sub = nullptr;
  aromatic = false;
  bool negated = false;
  if (peek(i) == '!') {
    a.common.negate = 1;
    negated = true;
    ++i;
  }
  if (!bracketed) {
    int e = 0, l = 0;
    char ch = peek(i);
    if (!elemlookup(data + i, e, l)) {
      if (ch == 0) fail("unexpected end of string");
      else fail(KivString::printf("unknown element '%c'", ch));
      return 0;
    }
    aromatic = ch == '*' || isLower(ch);
    a.common.element = int16_t(e);
    if (aromaticCapable(e)) a.common.aroQuery = aromatic ? 1 : 2;
    length = i + l - start;
    return 1;
  }
  if (peek(i) == '$') {
    int end = subQuery(i, sub);
    if (end < 0) return 0;
    length = end - start;
    return 1;
  }
  long mass = 0;
  if (isDigit(peek(i))) mass = digits(data, len_, i);
  int r = property(c, i, a, first, negated);
  if (r == -2) r = symbol(c, i, a, aromatic, first);
  if (r < 0) return 0;
  i = r;
  if (mass > 0) {
    a.common.isotopeGiven = 1;
    long diff = mass - a.massDiff - long(Elements[a.common.element].avgWeight + 0.5);
    if (diff < -128 || diff > 127) {
      fail(KivString::printf("bad isotope mass %d", int(mass)));
      return 0;
    }
    a.massDiff = int8_t(diff);
  }
  if (a.common.element == EL_DEUTERIUM || a.common.element == EL_TRITIUM) {
    a.massDiff = int8_t(a.common.element == EL_DEUTERIUM ? 1 : 2);
    a.common.element = EL_H;
  }
  length = i - start;
  return 1;
}

// "$(" text ")": parsed by a parser of its own; the index after ")".
int SmartsParser::subQuery(int i, ChemicalData*& sub) {
  if (peek(i + 1) != '(') {
    fail("( expected");
    return -1;
  }
  int depth = 0, j = i + 1;
  for (; peek(j); ++j) {
    if (data[j] == '(') ++depth;
    if (data[j] == ')' && --depth == 0) break;
  }
  if (!peek(j)) {
    fail("expected end in $()");
    return -1;
  }
  if (subLevel_ + 1 >= maxSubLevels || nesting_ + 1 >= maxNesting) {
    fail(KivString::printf("too deeply nested recursive expressions (at most %d)", maxSubLevels));
    bounded_ = true;
    return -1;
  }
  SmartsParser inner(KivString(data + i + 2, j - i - 2), true);
  inner.nesting_ = nesting_ + 1;
  inner.subLevel_ = subLevel_ + 1;
  sub = inner.parse(true);
  if (!sub) {
    // An inner failure adds no message, except a bound reached inside.
    if (inner.bounded_) {
      fail(inner.error);
      bounded_ = true;
    }
    return -1;
  }
  return j + 1;
}

// A property primitive at i: the index after it, -1 on failure, -2 when
// the characters are an atom symbol instead.
int SmartsParser::property(ChemicalData* c, int i, S_KIV_AT& a, bool first, bool negated) {
  using namespace smartsatom_cpp;
  S_KIV_AT_COMMON& m = a.common;
  char ch = peek(i), next = peek(i + 1);
  bool digit = isDigit(next);
  switch (ch) {
    case 'H':
      if (negated ? !digit : first && !digit) return -2;
      m.hCount = uint8_t(digit ? next - '0' + 1 : 2);
      return i + (digit ? 2 : 1);
    case 'Y':
      if (negated || (first && !digit)) return -2;
      return valued(i, a, ch);
    case 'D':
      if (first && !digit) return -2;
      if (first && !m.element) m.element = EL_ANY;
      return valued(i, a, ch);
    case 'v':
    case 'y':
    case '^':
      if (first && !m.element) m.element = EL_ANY;
      return valued(i, a, ch);
    case 'A':
      if (first) return -2;
      if (!digit) {
        fail("digit expected after 'A'");
        return -1;
      }
      m.rgroupNum = uint8_t(next - '0');
      return i + 2;
    case 'X':
    case 'r':
      if (first) return -2;
      return valued(i, a, ch);
    case 'R':
      if (first) return -2;
      m.ringCount = int8_t(digit ? next - '0' + 1 : -1);
      c->flags |= CH_SEARCH_ATTRS;
      return i + (digit ? 2 : 1);
    case 'L': {
      if (first) return -2;
      int j = i + 1;
      while (isLetter(peek(j)) || isDigit(peek(j))) ++j;
      a.text = KivString(data + i + 1, j - i - 1);
      return j;
    }
    case '+':
    case '-':
      return charge(i, a);
    default:
      return -2;
  }
}

// One valued primitive or suffix ("D", "Y", "X", "v", "r", "y", "^") at i:
// the index after it, -1 on failure.
int SmartsParser::valued(int i, S_KIV_AT& a, char kind) {
  using namespace smartsatom_cpp;
  S_KIV_AT_COMMON& m = a.common;
  char next = peek(i + 1);
  bool digit = isDigit(next);
  int one = digit ? next - '0' : 0;
  int after = i + (digit ? 2 : 1);
  switch (kind) {
    case 'D':
      if (next == 'D') {
        m.subst = -1;
        return i + 2;
      }
      m.subst = int8_t(digit ? one : 1);
      return after;
    case 'Y':
      m.hCount = uint8_t(digit ? one + 1 : 2);
      m.hAtLeast = 1;
      return after;
    case 'X':
      m.connect = uint8_t(digit ? one : 1);
      return after;
    case '^':
      m.hybQuery = uint8_t(digit ? one : 1);
      return after;
    case 'v': {
      int j = i + 1;
      long n = digits(data, len_, j);
      m.valence = uint8_t((j == i + 1 ? 1 : n) & 15);
      return j;
    }
    default: {  // "r" ring size, "y" ring index: at most two digits, up to 15
      int j = i + 1, n = 0;
      for (int k = 0; k < 2 && isDigit(peek(j)); ++k, ++j) n = n * 10 + (peek(j) - '0');
      if (n > 15) {
        fail(KivString::printf(" [%s] symbol's value exceeds the limit %d", kind == 'r' ? "r" : "y",
                               15));
        return -1;
      }
      if (kind == 'r') m.ringSize = uint8_t(n);
      else m.ringQuery = uint8_t(n);
      return j;
    }
  }
}

// An atom symbol at i with its suffixes: the index after them, -1 on failure.
int SmartsParser::symbol(ChemicalData* c, int i, S_KIV_AT& a, bool& aromatic, bool first) {
  using namespace smartsatom_cpp;
  char buf[6] = {};
  for (int k = 0; k < 5 && peek(i + k); ++k) buf[k] = peek(i + k);
  if (isLower(buf[0]) && isLower(buf[1])) buf[0] = char(buf[0] - 'a' + 'A');
  char ch = peek(i), next = peek(i + 1);
  aromatic = isLower(ch);
  int e = -1, l = 1;
  KivString message;
  if (ch == '#' && isDigit(next)) {
    // "#"n: a code of the table's rows 1 to 182, except the sub-query
    // codes, which only "$()" gives (they name a stored sub-query).
    int j = i + 1;
    long n = digits(data, len_, j);
    if (n >= 1 && n <= EL_END && !(n >= EL_COMPONENT && n <= EL_COMPONENT_LAST)) e = int(n);
    l = j - i;
    c->flags |= CH_SEARCH_ATTRS;
  } else if ((isDigit(next) && first) || isLower(next)) {
    e = S_KIV_AT::elementByName(buf, &l, &message);
  } else {
    switch (ch) {
      case '*': e = EL_ANY; break;
      case 'X': e = EL_HALOGEN; break;
      case 'Q': case 'q': e = EL_HETERO; break;
      case 'A': e = EL_ALIPHATIC; break;
      case 'a': e = EL_AROMATIC; break;
      case '#': e = -1; break;
      default: e = bracketLetter(ch);
    }
    if (ch == '*' || ch == 'X' || ch == 'Q' || ch == 'q' || ch == 'A' || ch == 'a')
      c->flags |= CH_SEARCH_ATTRS;
  }
  if (e < 0) {
    fail(message.isEmpty() ? KivString("unknown element") : message);
    return -1;
  }
  S_KIV_AT_COMMON& m = a.common;
  m.element = int16_t(e);
  // "#"n names the element alone, aromatic or not, as the writer's "#"n
  // of an atom without aromaticity query reads back.
  if (ch == '#') m.aroQuery = 0;
  else if (aromaticCapable(e)) m.aroQuery = aromatic ? 1 : 2;
  else if ((isRLabel(e) && aromatic) || m.rgroupNum) m.aroQuery = 1;
  return suffixes(i + l, a);
}

// The suffixes after a symbol, each optional, in this order: chirality,
// "H", "D", "Y", "X", "v", "r", "y", "^", "*", charge.
int SmartsParser::suffixes(int i, S_KIV_AT& a) {
  using namespace smartsatom_cpp;
  if (peek(i) == '@') {
    int s = i++;
    if (isLetter(peek(i)) && isLetter(peek(i + 1))) i += 2;
    while (isDigit(peek(i)) || peek(i) == '@') ++i;
    if (i - s == 1) a.smilesChirality = 1;
    else if (i - s == 2 && peek(s + 1) == '@') a.smilesChirality = 2;
    if (peek(i) == 'H') ++i;  // the stereo hydrogen: no count
  }
  if (peek(i) == 'H') {
    char next = peek(i + 1);
    a.hStored = uint8_t(isDigit(next) ? next - '0' + 1 : 2);
    i += isDigit(next) ? 2 : 1;
  }
  static const char order[] = "DYXvry^";
  for (const char* k = order; *k; ++k)
    if (peek(i) == *k && (i = valued(i, a, *k)) < 0) return -1;
  if (peek(i) == '*') {
    a.flags |= AT_APO;
    ++i;
  }
  if (peek(i) == '+' || peek(i) == '-') return charge(i, a);
  return i;
}

// "+"n, "-"n, runs of "+" or "-", "+-" and "-+", each optionally "/"d:
// twelfths of a charge; the index after it, -1 when out of range.
int SmartsParser::charge(int i, S_KIV_AT& a) {
  using namespace smartsatom_cpp;
  char s = peek(i++);
  int sign = s == '+' ? 1 : -1;
  long q;
  if (isDigit(peek(i))) {
    q = 12 * sign * digits(data, len_, i);
  } else if (peek(i) == (s == '+' ? '-' : '+')) {
    q = 0;
    ++i;
  } else {
    long k = 1;
    for (; peek(i) == s; ++i) ++k;
    q = 12 * sign * k;
  }
  if (peek(i) == '/' && peek(i + 1) >= '1' && peek(i + 1) <= '9') {
    q /= peek(i + 1) - '0';
    i += 2;
  }
  if (q < -128 || q > 127) {
    fail("charge out of range");
    return -1;
  }
  a.common.charge = int8_t(q);
  a.flags |= AT_CHARGE_GIVEN;
  return i;
}
