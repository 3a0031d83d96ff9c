// The lexer of the expression language: Scaner cuts a text into tokens
// (white space, '#', "#* *#" and C block comments skipped), turns them into
// Lexem values (literals, identifiers, operators with their compound "op="
// form), and offers a few line-oriented reads; the operator texts and the
// small text helpers of the lexer.
#include "base/eval/kiveval.h"

#include <cstdint>  // for int64_t, INT64_MAX
#include <cstdlib>  // for malloc, realloc, free, strtod
#include <cstring>  // for strlen, strchr
#include <new>      // for bad_alloc

#include "base/values/kivctools.h"  // for escape2special

// Indexed by OpType; constant data, so no initialiser order can miss it.
const char* const opStr[OpTypeCount] = {
    "+",  "-",  "*",   "/",   "&",   "|",  "&&",  "||", "shl", "shr", "==",  "<",
    ">",  "<=", ">=",  "-",   "!",   "!!", "!=",  "//", "///", "~",   "!~",  "=",
    "=>", "**", "in",  "!in", "<->", "->", ">>",  "%",  "<<",  "[i]", "[$]", "%%",
    "::", "~~", "!~~", "~^",  "!~^", "~$", "!~$", "{}", "?",   "{}",  ""};

unsigned char Scaner::singleDivsTab[256];
bool Scaner::initsingleDivsTabReady;

namespace kiveval_scan_h {

const int kInitialBuffer = 4000;

// The C locale's classes, independent of the locale the engine has set.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || ((c | 32) >= 'a' && (c | 32) <= 'f'); }
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 32) - 'a' + 10; }

// Operators of two and three characters by their first character.
int twoCharOp(char a, char b) {
  switch (a) {
    case '!': return b == '!' ? OpNotNot : b == '=' ? OpNeq : b == '~' ? OpNotMatch : -1;
    case '%': return b == '%' ? OpPercent2 : -1;
    case '&': return b == '&' ? OpAndAnd : -1;
    case '*': return b == '*' ? OpPower : -1;
    case '-': return b == '>' ? OpKey : -1;
    case '/': return b == '/' ? OpIntDiv : -1;
    case ':': return b == ':' ? OpScope : -1;
    case '<': return b == '=' ? OpLse : b == '<' ? OpLeftShift : -1;
    case '=': return b == '=' ? OpEq : b == '>' ? OpImply : -1;
    case '>': return b == '=' ? OpGte : b == '>' ? OpShift : -1;
    case 'i': return b == 'n' ? OpIn : -1;
    case '|': return b == '|' ? OpOrOr : -1;
    case '~': return b == '$' ? OpEnds : b == '^' ? OpStarts : b == '~' ? OpContains : -1;
    default: return -1;
  }
}

int threeCharOp(const char* t) {
  switch (t[0]) {
    case '!':
      if (t[1] == '~')
        return t[2] == '$'   ? OpNotEnds
               : t[2] == '^' ? OpNotStarts
               : t[2] == '~' ? OpNotContains
                             : -1;
      return t[1] == 'i' && t[2] == 'n' ? OpNotIn : -1;
    case '/': return t[1] == '/' && t[2] == '/' ? OpDiv3 : -1;
    case '<': return t[1] == '-' && t[2] == '>' ? OpSwap : -1;
    case 's':
      if (t[1] != 'h') return -1;
      return t[2] == 'l' ? OpShl : t[2] == 'r' ? OpShr : -1;
    default: return -1;
  }
}

// The digits of an integer literal in the base, in 64 bits; *wide tells a
// value beyond them.
int64_t readLiteralInt(const char* p, int base, bool* wide) {
  uint64_t v = 0;
  *wide = false;
  for (; *p; ++p) {
    bool digit = base == 16 ? isHexDigit(*p) : isDigit(*p);
    if (!digit) break;
    uint64_t d = static_cast<uint64_t>(hexValue(*p));
    if (v > (static_cast<uint64_t>(INT64_MAX) - d) / static_cast<uint64_t>(base)) *wide = true;
    v = v * static_cast<uint64_t>(base) + d;
  }
  return static_cast<int64_t>(v);
}

}  // namespace kiveval_scan_h

// ---- free helpers ----

int str2op(const char* text) {
  if (!text) return -1;
  size_t n = std::strlen(text);
  if (n < 1 || n > 3) return -1;
  if (text[0] == '+') return OpPlus;  // whatever follows
  if (n == 3) return kiveval_scan_h::threeCharOp(text);
  if (n == 2) return kiveval_scan_h::twoCharOp(text[0], text[1]);
  switch (text[0]) {
    case '!': return OpNot;
    case '%': return OpMod;
    case '&': return OpAnd;
    case '*': return OpMul;
    case '-': return OpMinus;
    case '/': return OpDiv;
    case '<': return OpLs;
    case '=': return OpAssign;
    case '>': return OpGt;
    case '|': return OpOr;
    case '~': return OpMatch;
    default: return -1;
  }
}

bool isOp(const char* text, int* op) {
  int code = str2op(text);
  if (op) *op = code;
  return code >= 0;
}

bool parse_regex_flag(char c, int& flags) {
  switch (c) {
    case 'i': flags |= 1; return true;
    case 'n': flags |= 2; return true;
    case 'q': flags |= 8; return true;
    default: return false;
  }
}

const char* pfnz(const char* text) {
  if (!text) return text;
  while (*text == '0') ++text;
  return text;
}

bool isIdent(const char* text) {
  if (!text || !kiveval_scan_h::isLetter(*text)) return false;
  for (++text; *text; ++text)
    if (!kiveval_scan_h::isLetter(*text) && !kiveval_scan_h::isDigit(*text)) return false;
  return true;
}

KivString splitRword(const KivString& text) {
  int bar = text.index('|');
  return bar < 0 ? text : text.mid(0, bar);
}

KivString KivEval::opAsString(int op) {
  if (op < 0 || op >= OpTypeCount) return KivString();
  return KivString(opStr[op]);
}

// ---- Scaner: set-up ----

void Scaner::initsingleDivsTab() {
  static const char kSingles[] = "+-*/{}()&|:;,=<>![].?~$^%#@`\\\r\n";
  for (const char* p = kSingles; *p; ++p) singleDivsTab[static_cast<unsigned char>(*p)] = 1;
  initsingleDivsTabReady = true;
}

Scaner::Scaner(const char* text, bool noCopy, SyntaxStyle syntax)
    : pos(0),
      mark(0),
      source(nullptr),
      scanned(nullptr),
      ownedCopy(nullptr),
      length(0),
      numberKind(0),
      line(0),
      column(0),
      lineStart(nullptr),
      previousLineStart(nullptr),
      buffer(nullptr),
      bufferCapacity(0),
      doubleGreaterAllowed(true),
      quotedLength(0),
      style(syntax),
      bufferLength_(0),
      tokenClass_(NoToken) {
  if (!initsingleDivsTabReady) initsingleDivsTab();
  buffer = static_cast<char*>(std::malloc(kiveval_scan_h::kInitialBuffer));
  if (!buffer) throw std::bad_alloc();
  bufferCapacity = kiveval_scan_h::kInitialBuffer;
  buffer[0] = 0;
  takeText(text, noCopy);
}

Scaner::~Scaner() {
  delete ownedCopy;
  std::free(buffer);
}

void Scaner::takeText(const char* text, bool noCopy) {
  if (!text) text = "";
  source = text;
  if (noCopy) {
    scanned = text;
  } else {
    ownedCopy = new KivString(text);
    scanned = ownedCopy->c_str();
  }
  length = static_cast<int>(std::strlen(scanned));
  lineStart = source;
}

int Scaner::Reset(const char* text, bool noCopy) {
  delete ownedCopy;
  ownedCopy = nullptr;
  takeText(text, noCopy);
  pos = mark = line = column = quotedLength = numberKind = 0;
  previousLineStart = nullptr;
  doubleGreaterAllowed = true;
  tokenClass_ = NoToken;
  clearBuffer();
  return length;
}

// ---- Scaner: characters and the token buffer ----

void Scaner::pass() {
  if (pos >= length) return;
  if (scanned[pos] == '\n') {
    ++line;
    column = 0;
    previousLineStart = lineStart;
    lineStart = source + pos + 1;
  } else {
    ++column;
  }
  ++pos;
}

void Scaner::put(char c) {
  if (bufferLength_ + 2 > bufferCapacity) {
    long long grown = static_cast<long long>(bufferCapacity) * 2;
    if (grown > 0x7FFFFFFF) throw std::bad_alloc();
    char* p = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(grown)));
    if (!p) throw std::bad_alloc();
    buffer = p;
    bufferCapacity = static_cast<int>(grown);
  }
  buffer[bufferLength_++] = c;
  buffer[bufferLength_] = 0;
}

void Scaner::clearBuffer() {
  bufferLength_ = 0;
  buffer[0] = 0;
}

// ---- Scaner: white space and comments ----

bool Scaner::skipSpaces() {
  int start = pos;
  while (pos < length) {
    char c = scanned[pos];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    pass();
  }
  return pos != start;
}

// From pos, which is on the opener, to after the closer; nested: the
// opener "#*" counts again inside.
bool Scaner::skipBlockComment(int openLength, const char* close, bool nested, bool* unterminated) {
  int closeLength = static_cast<int>(std::strlen(close));
  int depth = 1;
  for (int i = 0; i < openLength; ++i) pass();
  while (pos < length) {
    if (nested && scanned[pos] == '#' && at(pos + 1) == '*') {
      ++depth;
      pass();
      pass();
      continue;
    }
    if (std::strncmp(scanned + pos, close, static_cast<size_t>(closeLength)) == 0) {
      for (int i = 0; i < closeLength; ++i) pass();
      if (--depth == 0) return true;
      continue;
    }
    pass();
  }
  if (unterminated) *unterminated = true;
  return true;
}

bool Scaner::skipComments(bool* unterminated) {
  if (unterminated) *unterminated = false;
  if (pos >= length) return false;
  char c = scanned[pos];
  if (style == MarkupStyle) {
    if (std::strncmp(scanned + pos, "<!--", 4) != 0) return false;
    return skipBlockComment(4, "-->", false, unterminated);
  }
  if (c == '#') {
    if (at(pos + 1) == '*') return skipBlockComment(2, "*#", true, unterminated);
    while (pos < length && scanned[pos] != '\n') pass();
    return true;
  }
  if (c == '/' && at(pos + 1) == '*') return skipBlockComment(2, "*/", false, unterminated);
  return false;
}

// ---- Scaner: tokens ----

bool Scaner::readQuoted() {
  char q = scanned[pos];
  put(q);
  pass();
  while (pos < length) {
    char c = scanned[pos];
    if (q == '"') {
      if (c == '"') break;
      if (c == '\\') {
        if (pos + 1 >= length) {  // a backslash at the very end
          pass();
          continue;
        }
        int consumed = 1;
        int v = escape2special(scanned + pos + 1, consumed);
        put(static_cast<char>(v));
        for (int i = 0; i <= consumed; ++i) pass();
        continue;
      }
    } else {
      if (c == '\n') return false;
      if (c == q) {
        if (q == '\'' && at(pos + 1) == '\'') {  // '' stands for one quote
          put(q);
          pass();
          pass();
          continue;
        }
        break;
      }
    }
    put(c);
    pass();
  }
  // Closed by its quote, or at the end of the text as if the quote were there.
  put(q);
  pass();
  quotedLength = bufferLength_;
  return true;
}

void Scaner::readWord() {
  while (pos < length) {
    char c = scanned[pos];
    bool more = style == MarkupStyle
                    ? kiveval_scan_h::isLetter(c) || kiveval_scan_h::isDigit(c) || c == '-' ||
                          c == '.' || c == ':' || c == '_'
                    : kiveval_scan_h::isLetter(c) || kiveval_scan_h::isDigit(c) || c == '_';
    if (more) {
      put(c);
      pass();
      continue;
    }
    if (style == ExpressionStyle && c == '\\') {
      // The backslash is dropped and the next character taken as it is.
      pass();
      if (pos >= length) break;
      put(scanned[pos]);
      pass();
      continue;
    }
    break;
  }
}

void Scaner::readNumber() {
  numberKind = 2;
  put(scanned[pos]);
  pass();
  if (at(pos) == 'x') {
    put('x');
    pass();
    while (kiveval_scan_h::isHexDigit(at(pos))) {
      put(scanned[pos]);
      pass();
    }
  } else {
    while (kiveval_scan_h::isDigit(at(pos))) {
      put(scanned[pos]);
      pass();
    }
  }
  if (at(pos) == 'L') {
    put('L');
    pass();
    numberKind = 10;
    return;
  }
  if (at(pos) == '.') {
    numberKind = 3;
    put('.');
    pass();
    while (kiveval_scan_h::isDigit(at(pos))) {
      put(scanned[pos]);
      pass();
    }
  }
  if (at(pos) == 'e' || at(pos) == 'E') {
    numberKind = 3;
    put(scanned[pos]);
    pass();
    if (at(pos) == '+' || at(pos) == '-') {
      put(scanned[pos]);
      pass();
    }
    while (kiveval_scan_h::isDigit(at(pos))) {
      put(scanned[pos]);
      pass();
    }
  }
}

const char* Scaner::getNext() {
  clearBuffer();
  tokenClass_ = NoToken;
  if (pos >= length) return buffer;
  for (;;) {
    bool unterminated = false;
    bool spaces = skipSpaces();
    bool comment = skipComments(&unterminated);
    if (unterminated) return nullptr;
    if (!spaces && !comment) break;
  }
  // Line continuations: backslash and line feed, or backslash, carriage
  // return and the character after it.
  while (at(pos) == '\\' && (at(pos + 1) == '\n' || at(pos + 1) == '\r')) {
    bool cr = at(pos + 1) == '\r';
    pass();
    pass();
    if (cr) pass();
  }
  if (pos >= length) return buffer;
  char c = scanned[pos];
  if (c == '"' || c == '\'' || c == '`') {
    if (!readQuoted()) return nullptr;
    tokenClass_ = QuotedToken;
  } else if (kiveval_scan_h::isLetter(c) || c == '_' || (style == MarkupStyle && c == ':')) {
    readWord();
    tokenClass_ = WordToken;
  } else if (kiveval_scan_h::isDigit(c)) {
    readNumber();
    tokenClass_ = NumberToken;
  } else if (singleDivsTab[static_cast<unsigned char>(c)]) {
    put(c);
    pass();
    tokenClass_ = SingleToken;
  }
  // Any other character gives the empty text without moving: the end.
  return buffer;
}

Lexem Scaner::numberLexem() const {
  Lexem lx;
  if (numberKind == 10) return lx;  // the L suffix
  if (numberKind == 3) {
    lx.kind = LexemKind::Value;
    lx.value = KivVariant(std::strtod(buffer, nullptr));
    return lx;
  }
  lx.kind = LexemKind::Value;
  // An Int while the value fits in 64 bits, as the command line reads its
  // numbers; beyond them the Real of the same digits (strtod reads "0x"
  // too).
  bool wide = false;
  int64_t v = 0;
  if (buffer[0] == '0' && buffer[1] == 'x')
    v = kiveval_scan_h::readLiteralInt(buffer + 2, 16, &wide);
  else if (buffer[1] == 'x')
    v = kiveval_scan_h::readLiteralInt(buffer, 16, &wide);  // stops at the x
  else
    v = kiveval_scan_h::readLiteralInt(buffer, 10, &wide);
  lx.value = wide ? KivVariant(std::strtod(buffer, nullptr)) : KivVariant(v);
  return lx;
}

Lexem Scaner::quotedLexem(bool parseStrings) {
  Lexem lx;
  char q = buffer[0];
  if (q == '`') {
    lx.kind = LexemKind::Char;
    lx.op = '`';
    return lx;
  }
  lx.kind = LexemKind::Value;
  KivString text;
  if (parseStrings) text = KivString(buffer + 1, bufferLength_ - 2);
  if (q == '\'') {
    // ':' and option letters directly after the quote: i 1, n 2, q 8.
    int options = 0;
    if (at(pos) == ':' && parse_regex_flag(at(pos + 1), options)) {
      pass();
      while (parse_regex_flag(at(pos), options)) pass();
      if (parseStrings) text.setOptionByte(static_cast<unsigned char>(options));
    }
  }
  lx.value = KivVariant(text);
  if (q == '\'') lx.value.setQualifier(1);
  return lx;
}

// Extends the single character in buffer by the characters that may follow
// it in an operator.
void Scaner::extendOperator() {
  char c = buffer[0];
  char n = at(pos);
  auto take = [this]() {
    put(scanned[pos]);
    pass();
  };
  switch (c) {
    case '!':
      if (n == '=' || n == '!') {
        take();
      } else if (n == 'i' && at(pos + 1) == 'n') {
        take();
        take();
      } else if (n == '~') {
        take();
        char m = at(pos);
        if (m == '^' || m == '~' || m == '$') take();
      }
      break;
    case '%':
    case '&':
    case '*':
    case '+':
    case '|':
      if (n == c) take();
      break;
    case '-':
      if (n == '>' || n == '-') take();
      break;
    case '/':
      if (n == '/') {
        take();
        if (at(pos) == '/') take();
      }
      break;
    case ':':
      if (n == ':') take();
      break;
    case '<':
      if (n == '=' || n == '<') {
        take();
      } else if (n == '-' && at(pos + 1) == '>') {
        take();
        take();
      }
      break;
    case '=':
      if (at(pos) == '=') take();
      if (at(pos) == '>') take();
      if (at(pos) == ':') take();
      break;
    case '>':
      if (n == '=' || (n == '>' && doubleGreaterAllowed)) take();
      break;
    case '~':
      if (n == '^' || n == '~' || n == '$') take();
      break;
    default: break;
  }
}

Lexem Scaner::operatorLexem() {
  Lexem lx;
  char first = buffer[0];
  extendOperator();
  int op = str2op(buffer);
  if (op < 0) {
    lx.kind = LexemKind::Char;
    lx.op = static_cast<unsigned char>(first);
    return lx;
  }
  lx.kind = LexemKind::Operator;
  if (at(pos) == '=' && std::strchr("-+*/&|~", first)) {
    pass();  // the compound form: "+=" is "=" after "+"
    lx.op = OpAssign;
    lx.assignOp = op;
    return lx;
  }
  lx.op = op;
  return lx;
}

Lexem Scaner::getLexem(bool parseStrings) {
  mark = pos;
  const char* text = getNext();
  if (!text || !*text) return Lexem();
  switch (tokenClass_) {
    case NumberToken: return numberLexem();
    case QuotedToken: return quotedLexem(parseStrings);
    case SingleToken: return operatorLexem();
    case WordToken: break;
    case NoToken: return Lexem();
  }
  Lexem lx;
  int op = -1;
  if (buffer[0] != ':' && isOp(buffer, &op)) {  // in, shl, shr
    lx.kind = LexemKind::Operator;
    lx.op = op;
  } else if (!std::strcmp(buffer, "true") || !std::strcmp(buffer, "yes")) {
    lx.kind = LexemKind::Value;
    lx.value = KivVariant(true);
  } else if (!std::strcmp(buffer, "false") || !std::strcmp(buffer, "no")) {
    lx.kind = LexemKind::Value;
    lx.value = KivVariant(false);
  } else {
    lx.kind = LexemKind::Identifier;
    lx.value = KivVariant(KivString(buffer, bufferLength_));
  }
  return lx;
}

// ---- Scaner: line-oriented reads ----

KivString Scaner::getUntilChar(const char* stops, int start) {
  if (start >= 0) pos = start < length ? start : length;
  int from = pos;
  while (pos < length && !(stops && std::strchr(stops, scanned[pos]))) pass();
  return KivString(scanned + from, pos - from);
}

KivString Scaner::getUnixBody() { return getUntilChar("\n\r", -1); }

KivString Scaner::getAliasBody() {
  KivString out("");
  while (pos < length) {
    char c = scanned[pos];
    if (c == '\n' || c == '\r') break;
    bool joins = c == '\\' && (at(pos + 1) == '\n' || at(pos + 1) == '\r');
    if (!joins) {
      out.append(c);
      pass();
      continue;
    }
    bool cr = at(pos + 1) == '\r';
    pass();
    pass();
    if (cr) pass();  // the character after the carriage return
    out.append('\n');
  }
  return out;
}
