// vkpcll: the in-place evaluation of a command line. Rounds of an
// arithmetic phase (binary operators by precedence, unary signs and "!",
// parentheses around one value, table members) and a call phase (built-in
// functions, function macros, element access) repeat until a call phase
// changes nothing; a final check then refuses what could not be applied.
#include "engine/shell/vars/evaluate.h"

#include <cstring>

#include "engine/shell/vars/binop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/element.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/vars/tablemember.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/negate.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace evaluate {

// The macro runner's flag: run the body now and leave the return value in
// the call word.
const unsigned long long kInExpression = 1ULL << 45;

// Operator codes of the unary forms and of "!".
enum { OP_NOT = 16, OP_PLUS = 26, OP_MINUS = 27, OP_UMINUS = 30, OP_UPLUS = 31 };

bool isArithWord(const S_CMWD* w) { return w && w->type == WD_ARITH; }
bool isFunctionWord(const S_CMWD* w) { return w && w->type == WD_FUNCTION; }
bool isCloser(const S_CMWD* w) { return isOperator(w, AR_PAREN_CLOSE) || isOperator(w, AR_BRACKET_CLOSE); }
// A word that calls with the parentheses after it.
bool isCaller(const S_CMWD* w) { return isFunctionWord(w) || isMacroFunction(w); }
bool callsHere(const S_CMWD* w) { return isCaller(w) && isOperator(w->next, AR_PAREN_OPEN); }

// The operand kinds a unary minus or plus applies to.
bool isSignable(int type) {
  switch (type) {
    case WD_INTCONST: case WD_REALCONST: case WD_IARRAYCONST: case WD_RARRAYCONST:
    case WD_MATRIXCONST: case WD_MAPCONST: case WD_GROBCONST:
      return true;
    default:
      return false;
  }
}

// The operand kinds of "!".
bool isNegatable(int type) {
  return type == WD_LOGCONST || type == WD_TABLECONST || type == WD_ASELCONST || type == WD_VSELCONST;
}

// ---- arithmetic phase

// Applies the binary operator w; false after the failure's messages. *next
// is where the walk goes on.
bool applyBinary(S_CMWD* w, S_CMWD** next) {
  S_CMWD* cursor = w;
  sh->currentWord = w;
  if (!vkBinaryOperation(&cursor)) return wrer("[2134] impossible arithmetics"), false;
  *next = cursor ? cursor->next : nullptr;
  return true;
}

// "!" and the unary signs on the word after w; w takes the value. 1 when
// applied, 0 when w is not a unary operator here, -1 after a failure.
int applyUnary(S_CMWD* w) {
  S_CMWD* n = w->next;
  const S_CMWD* p = w->prev;
  long c = w->code;
  if (c == OP_NOT && isNegatable(n->type)) {
    takeValue(w, n);
    unlinkWord(n);
    if (w->type == WD_LOGCONST) {
      setLogical(w, w->code ? 0 : 1);
      return 1;
    }
    return vkNegate(w) ? 1 : (wrer("[2135] impossible arithmetics"), -1);
  }
  if ((c == OP_MINUS || c == OP_UMINUS) && isSignable(n->type)) {
    if (isFunctionWord(p) || isCloser(p)) return 0;
    takeValue(w, n);
    unlinkWord(n);
    return vkNegate(w) ? 1 : (wrer("[2136] impossible arithmetics"), -1);
  }
  if ((c == OP_PLUS || c == OP_UPLUS) && isSignable(n->type)) {
    if (isFunctionWord(p) || (p && p->type == WD_UNKNOWN) || isCloser(p)) return 0;
    takeValue(w, n);
    unlinkWord(n);
    return 1;
  }
  return 0;
}

// "( value )" becomes the value, except as the brackets of a call.
bool collapseParens(S_CMWD* w) {
  S_CMWD* n = w->next;
  if (!isOperator(w, AR_PAREN_OPEN) || isArithWord(n) || !isOperator(n->next, AR_PAREN_CLOSE)) return false;
  if (isCaller(w->prev)) return false;
  unlinkWord(n->next);
  takeValue(w, n);
  unlinkWord(n);
  return true;
}

// t.name: a table word followed by an unknown word that begins with ".".
// 1 when replaced, 0 when not a member here, -1 after a failure.
int applyMember(S_CMWD* w) {
  S_CMWD* n = w->next;
  if (w->type != WD_TABLECONST || !n || n->type != WD_UNKNOWN || !n->value) return 0;
  const char* text = static_cast<const char*>(n->value);
  if (text[0] != '.') return 0;
  if (!vkSelectTableMember(w, static_cast<S_VATB*>(w->value), text))
    return wrer("[3905] illegal table member %s", text), -1;
  unlinkWord(n);
  return 1;
}

// One walk over the words; *changed when anything was replaced. False
// after a failure.
bool arithmeticWalk(bool* changed) {
  for (S_CMWD* w = sh->command; w;) {
    if (isArithWord(w) && w->prev && w->next && ckbiop2(w)) {
      S_CMWD* after = w->next->next;
      if (isArithWord(after) && after->code > w->code) {
        w = after;
        continue;
      }
      S_CMWD* before = w->prev->prev;
      if (isArithWord(before) && before->code >= w->code) {
        w = w->next;
        continue;
      }
      if (!applyBinary(w, &w)) return false;
      *changed = true;
      continue;
    }
    if (isArithWord(w) && w->next) {
      if (collapseParens(w)) {
        *changed = true;
      } else {
        int r = applyUnary(w);
        if (r < 0) return false;
        if (r) *changed = true;
      }
    }
    int r = applyMember(w);
    if (r < 0) return false;
    if (r) *changed = true;
    w = w->next;
  }
  return true;
}

// Walks until a walk changes nothing. False after a failure.
bool arithmeticPhase() {
  for (;;) {
    bool changed = false;
    if (!arithmeticWalk(&changed)) return false;
    if (settingOn("l_bug")) primcmak("arithmetics");
    if (!changed) return true;
  }
}

// ---- call phase

// Whether the words after the opening word up to its closing code are all
// values; *missing when the list ends first.
bool valuesUpTo(const S_CMWD* open, long close, bool passColons, bool* missing) {
  *missing = false;
  for (const S_CMWD* w = open->next; w; w = w->next) {
    if (isOperator(w, close)) return true;
    if (passColons && isOperator(w, AR_COLON)) continue;
    if (isArithWord(w) || isFunctionWord(w) || callsHere(w)) return false;
  }
  *missing = true;
  return false;
}

// The class nouns that index the variables of their kind.
bool isClassNoun(const S_CMWD* w) {
  if (w->type != WD_COMMAND) return false;
  switch (w->code) {
    case cm_color: case cm_alignment: case cm_grob: case cm_iarray: case cm_integer:
    case cm_logical: case cm_map: case cm_matrix: case cm_profile: case cm_rarray:
    case cm_real: case cm_sarray: case cm_sequence: case cm_string: case cm_table:
      return true;
    default:
      return false;
  }
}

bool isIndexable(const S_CMWD* w) {
  int t = w->type;
  if ((t >= WD_STRCONST && t <= WD_SARRAY) || (t >= WD_MATRIXCONST && t <= WD_MAP) ||
      t == WD_TABLECONST || t == WD_TABLE || (t >= WD_ASELCONST && t <= WD_PARRAY))
    return true;
  return isClassNoun(w) || isMacroFunction(w);
}

// Calls the function or function macro w. False after a failure.
bool call(S_CMWD* w) {
  sh->currentWord = w;
  if (isFunctionWord(w)) {
    sh->functionWord = w;
    return vkfusw() != 0;
  }
  // The body's lines run while this line's temporaries are still in use.
  struct Nested {
    Nested() { sh->evalCalls++; }
    ~Nested() { sh->evalCalls--; }
  } nested;
  return execMacro(w, kInExpression) != 0;
}

// One walk; *evaluated when a call or access was made. 0 after a failure,
// else 1.
bool callWalk(bool* evaluated) {
  for (S_CMWD* w = sh->command; w; w = w->next) {
    bool missing = false;
    if (callsHere(w)) {
      bool ready = valuesUpTo(w->next, AR_PAREN_CLOSE, false, &missing);
      if (missing) return wrer("[2137] Unbalanced parenthesis"), false;
      if (!ready) continue;
      if (!call(w)) return false;
      *evaluated = true;
    } else if (isFunctionWord(w)) {
      if (!call(w)) return false;
      *evaluated = true;
    } else if (isOperator(w->next, AR_BRACKET_OPEN) && isIndexable(w)) {
      bool ready = valuesUpTo(w->next, AR_BRACKET_CLOSE, true, &missing);
      if (missing) return wrer("[2138] Unbalanced parenthesis"), false;
      if (!ready) continue;
      const S_CMWD* close = w->next;
      while (!isOperator(close, AR_BRACKET_CLOSE)) close = close->next;
      if (isAssignWord(close->next)) continue;  // an indexed assignment target
      sh->currentWord = w;
      if (!vkarcl()) return false;
      *evaluated = true;
      if (sh->currentWord) w = sh->currentWord;  // the last word of the result
    }
  }
  return true;
}

// Walks until a walk evaluates nothing. -1 after a failure, else whether
// anything was evaluated.
int callPhase() {
  bool any = false;
  for (;;) {
    bool evaluated = false;
    if (!callWalk(&evaluated)) return -1;
    if (!evaluated) return any ? 1 : 0;
    any = true;
  }
}

// ---- final check

const char* commandText() { return sh->workLine ? sh->workLine : ""; }

bool isVirtualArray(const S_CMWD* w) {
  bool array = w->type == WD_IARRAYCONST || w->type == WD_RARRAYCONST || w->type == WD_SARRAYCONST;
  return array && w->value && static_cast<const S_VAAY*>(w->value)->size == -1;
}

bool finalCheck() {
  const S_CMWD* first = sh->command;
  bool showsViews = first && first->type == WD_COMMAND && (first->code == cm_show || first->code == cm_write);
  for (const S_CMWD* w = first; w; w = w->next) {
    bool leftOperator = isArithWord(w) && w->code > OP_APPEND && w->code != AR_BRACKET_OPEN &&
                        w->code != AR_BRACKET_CLOSE && w->code != AR_COLON;
    if (leftOperator || isFunctionWord(w) || callsHere(w))
      return wrer("[2139] wrong syntax in %s", commandText()), false;
    if (isVirtualArray(w) && !showsViews)
      return wrer("[2140]  virtual array(s) ignored in %s", commandText()), false;
  }
  return true;
}

}  // namespace evaluate

int vkpcll() {
  for (;;) {
    if (!evaluate::arithmeticPhase()) return 0;
    int r = evaluate::callPhase();
    if (r < 0) return 0;
    if (r == 0) break;
  }
  return evaluate::finalCheck() ? 1 : 0;
}
