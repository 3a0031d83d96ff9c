// gefuar: the argument checker of the built-in functions. A prototype text
// names the result letter and the expected arguments; the words of the call
// (function word, "(", arguments, ")") are matched against it.
#include "engine/shell/interp/protos.h"

#include <cfloat>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

enum { ARITH_OPEN = 6, ARITH_CLOSE = 7 };


// Item kind of a parray letter, or -1.
int parrayKind(char c) {
  static const char letters[] = "XFYEWRwLBNObnVrJKGtekq";
  static const int kinds[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                              16, 18, 19, 21, 22, 23, 24, 25};
  const char* p = c ? std::strchr(letters, c) : nullptr;
  return p ? kinds[p - letters] : -1;
}

bool isVectorKind(long kind) {
  return kind == 9 || kind == 10 || kind == 11 || kind == 13 || kind == 14 || kind == 22;
}

// Word type of a value letter (parray letters and P give 40), or -1.
int letterType(char c) {
  switch (c) {
    case 'c': return WD_COMMAND;
    case 'z': return WD_MACRO;
    case 'i': case 'o': return WD_INTCONST;
    case 'd': case 'x': return WD_REALCONST;
    case 's': return WD_STRCONST;
    case 'I': return WD_IARRAYCONST;
    case 'D': return WD_RARRAYCONST;
    case 'S': return WD_SARRAYCONST;
    case 'l': return WD_LOGCONST;
    case 'M': return WD_MATRIXCONST;
    case 'C': return WD_SEQCONST;
    case 'A': return WD_ALIGNCONST;
    case 'h': return WD_PROFCONST;
    case 'm': return WD_MAPCONST;
    case 'g': return WD_GROBCONST;
    case 'T': return WD_TABLECONST;
    case 'p': return WD_PREFCONST;
    case 'a': return WD_ASELCONST;
    case 'v': return WD_VSELCONST;
    case 'P': return WD_PARRAYCONST;
    case 'u': return WD_UNKNOWN;
    default: return parrayKind(c) >= 0 ? WD_PARRAYCONST : -1;
  }
}

// Sets the function word's result from the first letter; false for a
// letter that cannot be a result.
bool setResult(S_CMWD* fw, char c) {
  if (c == '_') return true;  // any word: the handler decides
  if (!c || std::strchr("fjoxyHQUZ", c)) return false;
  int type = letterType(c);
  if (type < 0) return false;
  if (!fw) return true;
  fw->type = type;
  int kind = parrayKind(c);
  if (kind >= 0) fw->code = kind;
  if (c == 'i') fw->value = bstrdup("i_function");
  if (c == 'd') {
    fw->value = bstrdup("r_function");
    fw->notDetermined = 0;
  }
  if (c == 'l') fw->value = bstrdup("l_function");
  return true;
}

bool matches(char c, const S_CMWD* w) {
  switch (c) {
    case '_': return true;
    case 'd': return w->type == WD_REALCONST || w->type == WD_INTCONST;
    case 'y': return w->type >= WD_INTCONST && w->type <= WD_PARRAYCONST && w->type != WD_LOGCONST;
    case 'P': return w->type == WD_PARRAYCONST;
    case 'V': return w->type == WD_PARRAYCONST && isVectorKind(w->code);
    default: break;
  }
  int kind = parrayKind(c);
  if (kind >= 0) return w->type == WD_PARRAYCONST && w->code == kind;
  return w->type == letterType(c);
}

// Stores the out-argument(s) of a matched letter.
void store(char c, S_CMWD* w, va_list* args) {
  switch (c) {
    case 'c': case '_': *va_arg(*args, S_CMWD**) = w; return;
    case 'i': *va_arg(*args, int*) = static_cast<int>(w->code); return;
    case 'o': *va_arg(*args, long*) = w->code; return;
    case 'd': *va_arg(*args, double*) = w->real; return;
    case 'x':
      *va_arg(*args, double*) = w->real;
      *va_arg(*args, unsigned char*) = w->notDetermined;
      return;
    case 's': {  // string words carry their text in a string record
      const S_VAST* text = static_cast<const S_VAST*>(w->value);
      *va_arg(*args, const char**) = text ? text->vu : nullptr;
      return;
    }
    case 'l': *va_arg(*args, int*) = static_cast<int>(w->code); return;
    case 'y':
      *va_arg(*args, void**) = w->value;
      *va_arg(*args, int*) = w->type;
      return;
    default: *va_arg(*args, void**) = w->value; return;
  }
}

const char* letterMessage(char c) {
  switch (c) {
    case 'i': case 'o': return "[3223] Illegal argument #%d . It is expected to be an INTEGER";
    case 'c': return "[3225] Illegal argument #%d . It is expected to be a COMMAND WORD";
    case 'd': case 'x': return "[3226] Illegal argument #%d . It is expected to be a REAL NUMBER";
    case 's': return "[3228] Illegal argument #%d . It is expected to be a STRING";
    case 'z': return "[3229] Illegal argument #%d . It is expected to be a MACRO";
    case 'u': return "[3230] Illegal argument #%d . It is expected to be a PATTERN";
    case 'l': return "[3231] Illegal argument #%d . It is expected to be a LOGICAL";
    case 'I': return "[3232] Illegal argument #%d. It is expected to be an INTEGER ARRAY";
    case 'D': return "[3233] Illegal argument #%d. It is expected to be a REAL ARRAY";
    case 'S': return "[3234] Illegal argument #%d. It is expected to be a STRING ARRAY";
    case 'p': return "[3235] Illegal argument #%d. It is expected to be a PREFERENCE";
    case 'a': return "[3236] Illegal argument #%d. It is expected to be a a_select ";
    case 'v': return "[3237] Illegal argument #%d. It is expected to be a v_select ";
    case 'M': return "[3238] Illegal argument #%d. It is expected to be a MATRIX";
    case 'T': return "[3239] Illegal argument #%d. It is expected to be a TABLE";
    case 'm': return "[3240] Illegal argument #%d. It is expected to be a MAP";
    case 'g': return "[3241] Illegal argument #%d. It is expected to be a GRaphic OBject (grob)";
    case 'C': return "[3242] Illegal argument #%d. It is expected to be a SEQUENCE";
    case 'A': return "[3243] Illegal argument #%d. It is expected to be an ALIGNMENT";
    case 'h': return "[3244] Illegal argument #%d. It is expected to be a PROFILE";
    case 'y': return "[3244] Illegal argument #%d. It is expected to be a VARIABLE";
    default: return "[3234] Illegal argument #%d. It is expected to be a POINTER ARRAY";
  }
}

bool isValueLetter(char c) {
  return c == '_' || c == 'y' || c == 'V' || letterType(c) >= 0;
}

class Matcher {
public:
  Matcher(int report, const char* prototype, va_list* args)
      : report_(report), p_(prototype), args_(args) {}
  int run();

private:
  int fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int succeed(S_CMWD* close);
  int matchLetter(S_CMWD* w);
  int matchKeyword(S_CMWD* w, bool* matched);
  int matchGroup(S_CMWD* w);
  int rangeCheck(char letter, S_CMWD* w);
  std::string functionName() const;

  int report_;
  const char* p_;
  va_list* args_;
  S_CMWD* fw_ = nullptr;
  int argument_ = 1;
};

int Matcher::fail(const char* format, ...) {
  if (!report_) return 0;
  va_list ap;
  va_start(ap, format);
  wrer_v(0, format, ap);
  va_end(ap);
  return 0;
}

std::string Matcher::functionName() const {
  std::string name = fw_ ? iwd2name(fw_) : "";
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// Removes "(" through close: the function word is followed by what
// followed the call.
int Matcher::succeed(S_CMWD* close) {
  fw_->next = close->next;
  if (close->next) close->next->prev = fw_;
  return 1;
}

// "{word}": the argument must be that keyword; any other word fails
// silently.
int Matcher::matchKeyword(S_CMWD* w, bool* matched) {
  const char* end = std::strchr(p_, '}');
  *matched = false;
  if (!end) {
    wrer("[3245] vek-absurd: unrecognized function argument type in  %s", sh->workLine ? sh->workLine : "");
    return 0;
  }
  int code = findCmwd(p_ + 1, static_cast<int>(end - p_ - 1));
  if (code < 0) {
    wrer("[4048] unsupported command word");
    return 0;
  }
  p_ = end + 1;
  if (w->type != WD_COMMAND || w->code != code) return 1;
  *va_arg(*args_, S_CMWD**) = w;
  *matched = true;
  return 1;
}

int Matcher::rangeCheck(char letter, S_CMWD* w) {
  ++p_;
  if (letter == 'i') {
    int low = va_arg(*args_, int), high = va_arg(*args_, int);
    long v = w->code;
    if (v >= low && v <= high) return 1;
    std::string top = high == INT_MAX ? "infinity" : std::to_string(high);
    return fail("[3224] Argument #%d OUT OF RANGE [%d,%s]", argument_, low, top.c_str());
  }
  double low = va_arg(*args_, double), high = va_arg(*args_, double);
  if (w->real >= low && w->real <= high) return 1;
  char top[64];
  if (high == DBL_MAX) std::snprintf(top, sizeof top, "infinity");
  else std::snprintf(top, sizeof top, "%f", high);
  return fail("[3227] Argument N%d OUT OF RANGE [%f,%s]", argument_, low, top);
}

int Matcher::matchLetter(S_CMWD* w) {
  char c = *p_;
  if (!matches(c, w)) return fail(letterMessage(c), argument_);
  store(c, w, args_);
  ++p_;
  if (*p_ == '!' && (c == 'i' || c == 'd') && !rangeCheck(c, w)) return 0;
  return 1;
}

// "[...]": the first letter inside that matches takes the word; the
// matched word's type goes to one more int out-argument.
int Matcher::matchGroup(S_CMWD* w) {
  ++p_;
  bool matched = false;
  while (*p_ && *p_ != ']') {
    if (matched) {
      ++p_;
    } else if (*p_ == '{') {
      if (!matchKeyword(w, &matched)) return 0;
    } else if (isValueLetter(*p_)) {
      if (matches(*p_, w)) {
        store(*p_, w, args_);
        matched = true;
      }
      ++p_;
    } else {
      wrer("[3245] vek-absurd: unrecognized function argument type in  %s", sh->workLine ? sh->workLine : "");
      return 0;
    }
  }
  if (!matched) return fail("[3222] wrong function argument");
  if (*p_ == ']') ++p_;
  *va_arg(*args_, int*) = w->type;
  return 1;
}

int Matcher::run() {
  fw_ = sh ? sh->functionWord : nullptr;
  if (!setResult(fw_, *p_)) {
    wrer("[3216] vek-impossible: unrecognized type in vek-function prototype format");
    return 0;
  }
  if (!p_[1]) return 1;
  if (!fw_) return 0;
  ++p_;
  S_CMWD* w = fw_->next;
  while (*p_) {
    if (!w) {
      std::string name = functionName();
      return fail("[3217] more than %d argument%s in function %s expected", argument_,
                  argument_ == 1 ? "" : "s", name.c_str());
    }
    if (isArith(w, ARITH_CLOSE)) {
      if (*p_ == ')') return succeed(w);
      if (*p_ == '.') {
        *va_arg(*args_, S_CMWD**) = nullptr;
        return succeed(w);
      }
      return fail("[3218] too few arguments ");
    }
    char c = *p_;
    if (c == '(') {
      if (!isArith(w, ARITH_OPEN)) return fail("[3219] no arguments ");
      w = w->next;
      ++p_;
      continue;
    }
    if (c == ')') return fail("[3221] too many arguments ");
    if (c == '.') {
      S_CMWD* last = w;
      while (last->next && !isArith(last->next, ARITH_CLOSE)) last = last->next;
      S_CMWD* close = last->next;
      if (!close) return fail("[3220] no `)' ");
      *va_arg(*args_, S_CMWD**) = w;
      last->next = nullptr;  // the remaining words become a chain
      return succeed(close);
    }
    if (c == '{') {
      bool matched = false;
      if (!matchKeyword(w, &matched) || !matched) return 0;
    } else if (c == '[') {
      if (!matchGroup(w)) return 0;
    } else if (isValueLetter(c)) {
      if (!matchLetter(w)) return 0;
    } else {
      wrer("[3245] vek-absurd: unrecognized function argument type in  %s", sh->workLine ? sh->workLine : "");
      return 0;
    }
    w = w->next;
    ++argument_;
  }
  return 0;  // the prototype ended before ")" or ".."
}

}  // namespace

int gefuar(int report, const char* prototype, ...) {
  if (!prototype) return 0;
  va_list args;
  va_start(args, prototype);
  Matcher m(report, prototype, &args);
  int r = m.run();
  va_end(args);
  return r;
}
