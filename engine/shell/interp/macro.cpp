// Macros and functions: definitions that remember their history entry,
// calls that bind actual arguments to local variables (by type for macros,
// by position with conversion for functions), the end of a call that gives
// back bindings and system values, the "call" script and "keep".
#include "engine/shell/interp/macro.h"

#include <cstdlib>  // for free
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/redefine.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/sysvars.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/copybuffer.h"

namespace {

// Copies at most max characters of src and a terminating NUL into dst.
void copyName(char* dst, const char* src, size_t max) {
  size_t n = strnlen(src, max);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

const char kMacroModule[] = "../vkmofw";
enum { KIND_COUNT = 46 };
const unsigned long long kRunNow = 1ULL << 45;  // called from an expression

// ---- small lookups

S_VALO* systemLogical(const char* name) {
  int type = WD_UNKNOWN;
  void* r = fnimnaValue(name, &type);
  return type == WD_LOGICAL ? static_cast<S_VALO*>(r) : nullptr;
}

bool logicalSet(const char* name) {
  const S_VALO* r = systemLogical(name);
  return r && r->value;
}

void* namedRecord(const char* name, int wanted) {
  int type = WD_UNKNOWN;
  void* r = fnimnaValue(name, &type);
  return type == wanted ? r : nullptr;
}

// Replaces the text of a string record by a private copy of text.
void setStringValue(S_VAST* s, const char* text) {
  char* copy = msncpy(text, -1);
  if (!copy) return;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = copy;
}

// Text of a word as written: a record's name or the word's own text.
const char* wordText(const S_CMWD* w) {
  if (!w || !w->value) return "";
  switch (w->type) {
    case WD_COMMAND:
    case WD_ARITH:
    case WD_FUNCTION:
    case WD_CONTROL:
    case WD_UNKNOWN:
      return static_cast<const char*>(w->value);
    case WD_MACRO:
      return static_cast<const S_MACRO*>(w->value)->name;
    case WD_INTCONST:
    case WD_REALCONST:
    case WD_LOGCONST:
      // A literal keeps its text in the scratch area, a variable its record.
      if (isbfcm(w->value)) return static_cast<const char*>(w->value);
      return static_cast<const S_VAANY*>(w->value)->name;
    default:
      return static_cast<const S_VAANY*>(w->value)->name;
  }
}


// ---- the definition line split into formal words

// One word of a definition line after the macro's name.
struct FormalWord {
  enum Kind { NAME, GROUP, AMPERSAND } kind;
  std::string text;  // name, or the default text inside the parentheses
};

// Splits the definition text after its first two words. False for an
// unbalanced parenthesised group.
bool splitDefinition(const char* text, std::vector<FormalWord>* words) {
  const char* p = text;
  for (int skip = 0; skip < 2; skip++) {
    while (*p == ' ' || *p == '\t') p++;
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    if (!*p) return true;
    if (*p == '&') {
      words->push_back({FormalWord::AMPERSAND, "&"});
      p++;
    } else if (*p == '(') {
      int depth = 0;
      const char* start = p + 1;
      for (; *p; p++) {
        if (*p == '(') depth++;
        if (*p == ')' && --depth == 0) break;
      }
      if (!*p) return false;
      words->push_back({FormalWord::GROUP, std::string(start, p - start)});
      p++;
    } else {
      const char* start = p;
      while (*p && !strchr(" \t\r\n(&", *p)) p++;
      words->push_back({FormalWord::NAME, std::string(start, p - start)});
    }
  }
}

// Words that count for nf: names and groups ("&" belongs to its name).
int formalCount(const std::vector<FormalWord>& words) {
  int n = 0;
  for (const FormalWord& w : words) n += w.kind != FormalWord::AMPERSAND;
  return n;
}

int optionOf(const std::string& name) {
  if (name == "auto") return FLOWOPT_AUTO;
  if (name == "mute") return FLOWOPT_MUTE;
  if (name == "keep") return FLOWOPT_KEEP;
  if (name == "undo") return FLOWOPT_UNDO;
  return 0;
}

// ---- binding of actual arguments

bool isArgumentType(int type) {
  switch (type) {
    case WD_INTCONST: case WD_REALCONST: case WD_STRCONST: case WD_IARRAYCONST:
    case WD_RARRAYCONST: case WD_SARRAYCONST: case WD_LOGCONST: case WD_MATRIXCONST:
    case WD_SEQCONST: case WD_ALIGNCONST: case WD_PROFCONST: case WD_MAPCONST:
    case WD_GROBCONST: case WD_TABLECONST: case WD_ASELCONST: case WD_VSELCONST:
    case WD_PARRAYCONST:
      return true;
  }
  return false;
}

// The record of the variable of `type` just created at index.
S_VAANY* createdRecord(int index, int type) {
  int isSystem = 0;
  return static_cast<S_VAANY*>(getVarByType(index, type, &isSystem));
}

// Makes the local variable `name` of variable type `type` holding the
// value of word a; its mark becomes mark. Null after an error.
S_VAANY* copyParameter(const char* name, int type, const S_CMWD* a, int mark) {
  int index = -1;
  sh->macroLevel += 3;
  int made = nwshva(name, type, &index);
  sh->macroLevel -= 3;
  if (!made) return nullptr;
  S_VAANY* r = createdRecord(index, type);
  if (!r) return nullptr;
  r->level = static_cast<signed char>(mark);
  bool ok = true;
  switch (type) {
    case WD_INTEGER:
      static_cast<S_VAII*>(r)->value = a->code;
      break;
    case WD_REAL: {
      S_VADB* d = static_cast<S_VADB*>(r);
      d->value = a->real;
      d->qualifier = a->notDetermined;
      break;
    }
    case WD_LOGICAL:
      static_cast<S_VALO*>(r)->value = a->code != 0;
      break;
    case WD_STRING: {
      const S_VAST* s = static_cast<const S_VAST*>(a->value);
      setStringValue(static_cast<S_VAST*>(r), s && s->vu ? s->vu : "");
      break;
    }
    default:
      // A table argument binds the rows of its subset, as an assignment does.
      if (type == WD_TABLE) sh->tableRowBit = static_cast<int>(a->code);
      ok = copyVar(type, r, a->value, COPY_MACRO_ARGUMENT) != 0;
  }
  return ok ? r : nullptr;
}

// Gives back the bound actual variables of the bindings: their marks and
// former names. False when a name could not be given back.
bool giveBack(S_MAVAAK* b, int n) {
  bool ok = true;
  for (int i = 0; i < n; i++) {
    if (!(b[i].bindFlags & 1) || !b[i].variable) continue;
    S_VAANY* r = static_cast<S_VAANY*>(b[i].variable);
    r->level = static_cast<signed char>(b[i].savedMark);
    if (b[i].savedName[0] && !mvimshob(r->name, b[i].savedName)) ok = false;
    b[i].bindFlags &= ~1;
  }
  return ok;
}

// The prompt format for a missing parameter of type, and how much of the
// name's prefix it drops; null for a type without a question.
const char* promptFor(int type, int* prefix) {
  *prefix = 2;
  switch (type) {
    case WD_INTEGER: return " Enter integer %-8s: ";
    case WD_REAL: return " Enter real    %-8s: ";
    case WD_STRING: return " Enter string  %-8s: ";
    case WD_IARRAY: return " Enter iarray  %-8s: ";
    case WD_RARRAY: return " Enter rarray  %-8s: ";
    case WD_SARRAY: return " Enter sarray  %-8s: ";
    case WD_LOGICAL: return " Enter logical %-8s: ";
    case WD_MATRIX: return " Enter matrix  %-8s: ";
    case WD_MAP: return " Enter map     %-8s: ";
    case WD_GROB: return " Enter grob    %-8s: ";
  }
  *prefix = 4;
  switch (type) {
    case WD_TABLE: *prefix = 2; return " Enter table     %-8s: ";
    case WD_SEQUENCE: return " Enter sequence  %-8s: ";
    case WD_ALIGNMENT: return " Enter alignment %-8s: ";
    case WD_PROFILE: return " Enter profile   %-8s: ";
  }
  return nullptr;
}

// The selection-level word of a selection name's first letter.
const char* selectionLevelWord(char letter) {
  switch (letter) {
    case 'm': return sh->commandWords[cm_molecule];
    case 'o': return sh->commandWords[cm_object];
    case 'r': return sh->commandWords[cm_residue];
  }
  return sh->commandWords[cm_atom];
}

// One missing parameter of a call.
struct Missing {
  int binding;           // its index in the bindings
  std::string name;      // the formal's name
  std::string preset;    // its default text
};

// Asks for one missing parameter; the answer to *answer. 0 after an error,
// -1 when the user gave up (empty answer or "q"), else 1.
int askParameter(const Missing& m, int type, std::string* answer) {
  const char* name = m.name.c_str();
  int asked;
  if (type == WD_ASELECTION || type == WD_VSELECTION) {
    const char* rest = strlen(name) > 3 ? name + 3 : "";
    bool atoms = type == WD_ASELECTION;
    const char* preset = m.preset.empty() ? (atoms ? "a_" : "v_") : m.preset.c_str();
    asked = atoms ? askString(preset, " Enter %s aselection %s: ", selectionLevelWord(name[0]), rest)
                  : askString(preset, " Enter vselection %s: ", rest);
  } else {
    int prefix = 0;
    const char* format = promptFor(type, &prefix);
    if (!format) return wrer("[2109] vek-absurd in execMacro[1]");
    const char* rest = strlen(name) > (size_t)prefix ? name + prefix : "";
    asked = askString(m.preset.c_str(), format, rest);
  }
  const char* text = sh->wkinst ? sh->wkinst : "";
  if (asked != 0 || !*text || strcmp(text, "q") == 0) return -1;
  *answer = text;
  return 1;
}

// Lexes and evaluates the built line of answers into the word pool; the
// calling line's words are no longer needed then.
bool evaluateAnswers(std::string& line) {
  char* savedRaw = sh->rawLine;
  S_HISTORY* savedCurrent = sh->historyCurrent;
  sh->rawLine = &line[0];
  sh->historyCurrent = nullptr;  // no token cache for this line
  bool ok = azcmll() != 0;
  sh->rawLine = savedRaw;
  sh->historyCurrent = savedCurrent;
  if (!ok) return false;
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  return sh->command && vkpcll();
}

// Appends the answers to the calling line's history text and drops its
// cached words, so that the history shows the complete call.
void extendHistory(S_HISTORY* h, const std::string& answers) {
  if (!h || !h->text) return;
  std::string text = std::string(h->text) + " " + answers;
  char* copy = msncpy(text.c_str(), -1);
  if (!copy) return;
  free(h->text);
  h->text = copy;
  freeTokenCache(h->tokens);
  h->tokens = nullptr;
}

// ---- system values kept in a level

void saveSystemValues(S_FLOWLEVEL& L) {
  int ni = sh->nSysIntegers < SV_INTEGERS ? sh->nSysIntegers : SV_INTEGERS;
  int nr = sh->nSysReals < SV_REALS ? sh->nSysReals : SV_REALS;
  int nl = sh->nSysLogicals < SV_LOGICALS ? sh->nSysLogicals : SV_LOGICALS;
  int np = sh->nSysPreferences < SV_PREFERENCES ? sh->nSysPreferences : SV_PREFERENCES;
  for (int i = 0; i < ni; i++) L.savedInts[i] = static_cast<int>(sh->vaii[i].value);
  for (int i = 0; i < nr; i++) L.savedReals[i] = sh->vadb[i].value;
  for (int i = 0; i < nl; i++) L.savedLogicals[i] = sh->valo[i].value;
  for (int i = 0; i < np; i++) L.savedPrefs[i] = sh->vapref[i].current;
  memset(L.keepInts, 0, sizeof L.keepInts);
  memset(L.keepReals, 0, sizeof L.keepReals);
  memset(L.keepLogicals, 0, sizeof L.keepLogicals);
  memset(L.keepPrefs, 0, sizeof L.keepPrefs);
}

void restoreSystemValues(const S_FLOWLEVEL& L) {
  int ni = sh->nSysIntegers < SV_INTEGERS ? sh->nSysIntegers : SV_INTEGERS;
  int nr = sh->nSysReals < SV_REALS ? sh->nSysReals : SV_REALS;
  int nl = sh->nSysLogicals < SV_LOGICALS ? sh->nSysLogicals : SV_LOGICALS;
  int np = sh->nSysPreferences < SV_PREFERENCES ? sh->nSysPreferences : SV_PREFERENCES;
  for (int i = 0; i < nl; i++)
    if (!L.keepLogicals[i]) sh->valo[i].value = L.savedLogicals[i];
  for (int i = 0; i < ni; i++)
    if (!L.keepInts[i]) sh->vaii[i].value = L.savedInts[i];
  for (int i = 0; i < nr; i++)
    if (!L.keepReals[i]) sh->vadb[i].value = L.savedReals[i];
  for (int i = 0; i < np; i++)
    if (!L.keepPrefs[i]) sh->vapref[i].current = L.savedPrefs[i];
}

// ---- the parts of a call

// A call being prepared: what the binding steps share.
struct Call {
  S_CMWD* word;            // the word naming the macro
  const S_MACRO* macro;
  bool isFunction;
  std::vector<S_CMWD*> args;  // the actual argument words (functions)
  S_CMWD* close;           // a function's ")"
  S_MAVAAK* bindings;
  int nBindings;
  int outerLevel;          // D: the caller's macroLevel
  unsigned char options;
  std::vector<Missing> missing;
};

// Cleanup after an error during the binding. Returns 0.
int abandon(Call& c, unsigned long long flags) {
  giveBack(c.bindings, c.nBindings);
  free(c.bindings);
  c.bindings = nullptr;
  dtlvimshob(c.outerLevel + 5);
  // The switch pushed the call's redefinitions; the call never opens.
  if (!(flags & kRunNow)) popVariableRedefinitions();
  return 0;
}

// Steps 4 and 5: the function's parentheses and the check of the actual
// arguments. -1: a function without "(" (nothing to do), 0 after an error.
int collectArguments(Call& c) {
  S_CMWD* w = c.word->next;
  if (c.isFunction) {
    if (!isArith(w, AR_PAREN_OPEN)) return -1;
    for (w = w->next; w && !isArith(w, AR_PAREN_CLOSE); w = w->next) {
      if (w->type == WD_ARITH || !isArgumentType(w->type))
        return wrer("[2101] illegal arguments in macro %s", c.macro->name);
      c.args.push_back(w);
    }
    if (!w) return wrer("[2101] illegal arguments in macro %s", c.macro->name);
    c.close = w;
    return 1;
  }
  for (; w; w = w->next) {
    if (!isArgumentType(w->type)) return wrer("[2101] illegal arguments in macro %s", c.macro->name);
    c.args.push_back(w);
  }
  return 1;
}

// Binds the actual a (or nothing) to the formal name of type at binding
// b. 0 after an error.
int bindOne(Call& c, S_MAVAAK& b, const std::string& name, int type, bool byRef, S_CMWD* a) {
  const int D = c.outerLevel;
  copyName(b.savedName, name.c_str(), sizeof b.savedName - 1);
  b.savedName[sizeof b.savedName - 1] = '\0';
  b.type = type;
  if (!a) return 1;
  b.type = a->type;
  b.variable = a->value;
  bool temporary = isbfcm(a->value) != 0;
  if (temporary && byRef && logicalSet("l_warn")) wrwarn(" Warning> passing constant by reference\n");
  S_VAANY* r = static_cast<S_VAANY*>(a->value);
  bool system = !temporary && r && r->level == 0;
  if (temporary || system || !byRef || !r) {
    S_VAANY* made = copyParameter(name.c_str(), type, a, D + 6);
    if (!made) return 0;
    b.variable = made;
    b.savedMark = static_cast<unsigned char>(D + 6);
    return 1;
  }
  if (r->level == D + 4)
    return wrer("[2107] formal parameters %s and %s reference the same variable. Hint: make one "
                "of the instances a constant, e.g. by adding zero or similar",
                r->name, name.c_str());
  b.savedMark = static_cast<unsigned char>(r->level);
  b.bindFlags |= 1;
  r->level = static_cast<signed char>(D + 4);
  if (strcmp(r->name, name.c_str()) == 0) {
    b.savedName[0] = '\0';
    return 1;
  }
  copyName(b.savedName, r->name, sizeof b.savedName - 1);
  return mvimshob(r->name, name.c_str());
}

// Step 8: walks the formal words. 0 after an error.
int bindFormals(Call& c, const std::vector<FormalWord>& formals) {
  size_t next = 0;  // next argument of a function
  int binding = 0;
  bool byRef = false;
  S_CMWD* savedCommand = sh->command;
  sh->command = c.word;  // the getters look after the macro's name
  int ok = 1;
  for (size_t i = 0; ok && i < formals.size(); i++) {
    const FormalWord& f = formals[i];
    if (f.kind == FormalWord::AMPERSAND) {
      byRef = true;
      continue;
    }
    if (f.kind == FormalWord::GROUP) continue;  // a default without a formal
    std::string name = f.text[0] == '&' ? f.text.substr(1) : f.text;
    if (int option = optionOf(name)) {
      c.options |= option;
      byRef = false;
      continue;
    }
    if (c.isFunction && next >= c.args.size()) break;
    int type = na2ty(name.c_str(), nullptr) + 1;  // the prefix gives the constant type
    if (logicalSet("l_bug")) wrou("creating formal parameter %s\n", name.c_str());
    std::string preset;
    if (i + 1 < formals.size() && formals[i + 1].kind == FormalWord::GROUP) preset = formals[++i].text;
    S_CMWD* a = nullptr;
    if (c.isFunction) {
      a = c.args[next++];
      if (a->type != type - 1 && !convertValueTo(a, type - 1)) {
        ok = wrer("cannot convert %s to %s for argument '%s'\n", ic2name(a->type), ic2name(type),
                  name.c_str());
        break;
      }
    } else {
      a = gecmar(type - 1);
    }
    if (binding >= c.nBindings) break;  // more formals than counted: impossible
    S_MAVAAK& b = c.bindings[binding++];
    ok = bindOne(c, b, name, type, byRef || f.text[0] == '&', a);
    if (ok && !a && !c.isFunction) c.missing.push_back({binding - 1, name, preset});
    byRef = false;
  }
  sh->command = savedCommand;
  return ok;
}

// Step 10: the missing parameters of a macro. 0 after an error or when the
// user gave up.
int fillMissing(Call& c) {
  if (c.missing.empty()) return 1;
  bool warn = logicalSet("l_warn");
  if (c.options & FLOWOPT_MUTE) {
    if ((c.options & FLOWOPT_AUTO) && warn)
      wrwarn(" Warning> [236] this macro is mute. Option auto is disregarded\n");
    return 1;
  }
  std::string answers;
  for (const Missing& m : c.missing) {
    std::string answer;
    if (c.options & FLOWOPT_AUTO) {
      if (m.preset.empty())
        return wrer("[2110] no default for parameter %s in auto macro definition", m.name.c_str());
      answer = m.preset;
    } else {
      int got = askParameter(m, c.bindings[m.binding].type, &answer);
      if (got == 0) return 0;
      if (got < 0) {
        if (warn)
          wrwarn(" Warning> [237] while interactively entering macro arguments, empty line or "
                 "'q' means 'quit this macro call'\n");
        return 0;
      }
    }
    if (answer[0] == '-' || answer[0] == '+') answers += ", ";
    answers += answer + " ";
  }
  std::string line = "macro " + answers;
  S_HISTORY* calling = sh->historyCurrent;
  if (!evaluateAnswers(line)) return 0;
  for (const Missing& m : c.missing) {
    S_MAVAAK& b = c.bindings[m.binding];
    S_CMWD* a = gecmar(b.type - 1);
    if (!a) return wrer("[2111] wrong arguments");
    S_VAANY* made = copyParameter(m.name.c_str(), b.type, a, c.outerLevel + 6);
    if (!made) return 0;
    b.variable = made;
    b.savedMark = static_cast<unsigned char>(c.outerLevel + 6);
  }
  extendHistory(calling, answers);
  return 1;
}

// Step 11: opens the prepared level and starts the replay of the body.
void openLevel(Call& c, int depth) {
  S_FLOWLEVEL& L = sh->levels[depth];
  sh->historyCurrent = c.macro->definition;
  sh->recordHistory = 0;
  saveSystemValues(L);
  sh->levelDepth = depth;
  if (S_VALO* commands = systemLogical("l_commands")) commands->value = 0;
  if (!(c.options & FLOWOPT_UNDO)) {
    S_VALO* undo = systemLogical("l_undo");
    if (undo && undo->value) {
      Undo(3, 0);
      undo->value = 0;
    }
  }
  sh->innermostMacro = depth;
  L.macro = c.macro;
  memset(L.keepKinds, (c.options & FLOWOPT_KEEP) ? 1 : 0, sizeof L.keepKinds);
  L.options = c.options;
  sh->macroLevel += 3;
}

// Step 13: the word naming the function takes the call's return value.
// The return word lies in scratch space that the nested loop gave back, so
// the value is copied into fresh scratch space first.
void takeReturnValue(S_CMWD* word, const S_CMWD* rv) {
  if (!rv) {
    word->type = WD_INTCONST;
    word->code = 0;
    word->real = 0;
    word->notDetermined = 0;
    word->value = mkbfii();
    return;
  }
  S_CMWD copy = *rv;
  std::string text;
  if (copy.type == WD_STRCONST && copy.value) {
    const S_VAST* s = static_cast<const S_VAST*>(copy.value);
    text = s->vu ? s->vu : "";
  }
  word->type = copy.type;
  word->code = copy.code;
  word->real = copy.real;
  word->notDetermined = copy.notDetermined;
  switch (copy.type) {
    case WD_INTCONST: {
      S_VAII* r = mkbfii();
      if (r) r->value = copy.code;
      word->value = r;
      break;
    }
    case WD_REALCONST: {
      S_VADB* r = mkbfdb();
      if (r) {
        r->value = copy.real;
        r->qualifier = copy.notDetermined;
      }
      word->value = r;
      break;
    }
    case WD_LOGCONST: {
      S_VALO* r = mkbflo();
      if (r) r->value = copy.code != 0;
      word->value = r;
      break;
    }
    case WD_STRCONST: {
      S_VAST* r = mkbfst(static_cast<int>(text.size()));
      if (r && r->vu) memcpy(r->vu, text.c_str(), text.size() + 1);
      word->value = r;
      break;
    }
    default:
      word->value = copy.value;
  }
}

// Step 13: runs a function's body at once. 0 when the nested loop failed.
int runNow(Call& c, int depth) {
  S_CMWD* after = c.close ? c.close->next : nullptr;
  c.word->next = after;  // the arguments leave the expression
  if (after) after->prev = c.word;
  if (!vkEnterLoop(LOOP_MACRO)) return 0;
  takeReturnValue(c.word, sh->levels[depth].returnValue);
  return 1;
}

// The return value of a function from word a: a new scratch word holding
// a copy that outlives the call's variables. 0 after an error.
int makeReturnValue(S_FLOWLEVEL& L, const S_CMWD* a) {
  S_CMWD* w = static_cast<S_CMWD*>(banew0(sizeof(S_CMWD)));
  if (!w) return 0;
  if (!copyToBuffer(w, a)) return wrer("cannot return value of type %s\n", ic2name(a->type));
  w->next = w->prev = nullptr;
  L.returnValue = w;
  return 1;
}

bool keepRecord(S_FLOWLEVEL& L, const void* r, int type);

// Step 2 of the end of a macro: the arguments of "return".
void macroReturnArguments(S_FLOWLEVEL* L) {
  char* text = gecmst(nullptr);
  if (S_VAST* out = static_cast<S_VAST*>(namedRecord("s_out", WD_STRING))) {
    if (text) {
      wrou("%s\n", text);
      setStringValue(out, text);
    } else {
      setStringValue(out, "");
    }
  }
  if (gecmop(cm_error)) {
    sh->lastErrorCode = 1;
    const S_VAPREF* action = static_cast<const S_VAPREF*>(namedRecord("errorAction", WD_PREFERENCE));
    if (action && action->current == 3) vkExitVEK(1);
  }
  int value = gecmii(0);
  if (S_VAII* out = static_cast<S_VAII*>(namedRecord("i_out", WD_INTEGER))) {
    out->value = value;
    if (L) keepRecord(*L, out, WD_INTEGER);  // the caller reads it after the call
  }
}

// Level of the next running call below level, or 0.
int callBelow(int level) {
  for (int i = level - 1; i > 0; i--)
    if (sh->levels[i].kind == FLOW_MACRO_BODY) return i;
  return 0;
}

// The "call" script text of one argument word; false for a kind that a
// script cannot take.
bool scriptValue(const S_CMWD* a, std::string* out) {
  char buffer[64];
  switch (a->type) {
    case WD_INTCONST:
      *out = iitoa(static_cast<int>(a->code), buffer, 8);
      return true;
    case WD_REALCONST:
      *out = dtoa(buffer, 16, a->real);
      return true;
    case WD_STRCONST: {
      const S_VAST* s = static_cast<const S_VAST*>(a->value);
      *out = std::string("\"") + (s && s->vu ? s->vu : "") + "\"";
      return true;
    }
    case WD_LOGCONST:
      *out = a->code ? "yes" : "no";
      return true;
  }
  return false;
}

char* callScript = nullptr;  // the script of the last "call", owned here

// Marks the system variable record r (of word type type) as kept in L.
// False when r is no system variable.
bool keepRecord(S_FLOWLEVEL& L, const void* r, int type) {
  const char* p = static_cast<const char*>(r);
  auto in = [p](const void* base, size_t size, int n) -> int {
    const char* b = static_cast<const char*>(base);
    if (!b || p < b || p >= b + size * n) return -1;
    return static_cast<int>((p - b) / size);
  };
  int i;
  switch (type) {
    case WD_INTEGER:
      if ((i = in(sh->vaii, sizeof(S_VAII), sh->nSysIntegers)) < 0 || i >= SV_INTEGERS) return false;
      L.keepInts[i] = 1;
      return true;
    case WD_REAL:
      if ((i = in(sh->vadb, sizeof(S_VADB), sh->nSysReals)) < 0 || i >= SV_REALS) return false;
      L.keepReals[i] = 1;
      return true;
    case WD_LOGICAL:
      if ((i = in(sh->valo, sizeof(S_VALO), sh->nSysLogicals)) < 0 || i >= SV_LOGICALS) return false;
      L.keepLogicals[i] = 1;
      return true;
    case WD_PREFERENCE:
      if ((i = in(sh->vapref, sizeof(S_VAPREF), sh->nSysPreferences)) < 0 || i >= SV_PREFERENCES)
        return false;
      L.keepPrefs[i] = 1;
      return true;
  }
  return false;
}

}  // namespace

// ---- definition

int mkMacro(int isFunction) {
  S_CMWD* nameWord = sh->command ? sh->command->next : nullptr;
  if (!nameWord) return wrer("[1928] no macro name specified");
  for (S_CMWD* w = nameWord->next; w; w = w->next) {
    if (isArith(w, AR_PAREN_OPEN)) {
      int depth = 0;
      for (; w; w = w->next) {
        if (isArith(w, AR_PAREN_OPEN)) depth++;
        if (isArith(w, AR_PAREN_CLOSE) && --depth == 0) break;
      }
      if (!w) return wrer("[1930] unbalanced parenthesis");
    } else if (w->type == WD_COMMAND) {
      if (!isKeyword(w, cm_keep) && !isKeyword(w, cm_undo) && !isKeyword(w, cm_auto) &&
          !isKeyword(w, cm_mute))
        return wrer("[1931] unexpected command word in macro definition ( %s )", wordText(w));
    } else if (w->type == WD_ARITH) {
      if (w->code != AR_AMPERSAND) return wrer("[1932] unrecognized operator");
    } else {
      const char* name = wordText(w);
      if (na2ty(name, nullptr) == WD_UNKNOWN)
        return wrer("[1932] unrecognized type of formal parameter  %s", name);
      if (strlen(name) > VA_NAME_MAX) return wrer("[1933] formal parameter name  %s  is too long", name);
    }
  }
  S_MACRO* m = nullptr;
  if (nameWord->type == WD_UNKNOWN) {
    if (sh->nMacros >= sh->MnMacros) {
      wrer("[1934] Too many macros (N=%d), edit the MnMacros parameter in the vek.cfg file",
           sh->MnMacros);
      vkExitVEK(1);
      return 0;  // the store stays within its capacity
    }
    m = &sh->macros[sh->nMacros];
    memset(m, 0, sizeof *m);
    copyName(m->name, wordText(nameWord), VA_NAME_MAX);
    m->definition = sh->historyCurrent;
    int position = fnimshob(m->name);
    if (position < 0) position = ~position;
    if (!ieimshob(position, m->name, WD_MACRO, sh->nMacros)) {
      memset(m, 0, sizeof *m);
      return 0;
    }
    sh->nMacros++;
    if (sh->nMacros == sh->MnMacros - 5 && logicalSet("l_warn"))
      wrwarn(" Warning> [200] the number of macros is close to its limit = %d \n", sh->MnMacros);
    sh->macrosCreated++;  // the loop must keep its history for this body
  } else if (nameWord->type == WD_MACRO && nameWord->value) {
    m = static_cast<S_MACRO*>(nameWord->value);
    m->definition = sh->historyCurrent;
  } else {
    return wrer("[1935] use different macro name");
  }
  sh->skipMode = 1;
  sh->evaluating = 0;
  m->flags = (m->flags & ~1) | (isFunction ? 1 : 0);
  while (gecmar(-1)) {
  }
  return 1;
}

// ---- call

int execMacro(S_CMWD* word, unsigned long long flags) {
  sh->lastErrorCode = 0;
  if (!word || word->type != WD_MACRO || !word->value) return wrer("[2099] unrecognized macro");
  if (sh->levelDepth >= VK_FLOW_LEVELS - 1)
    return wrer("[2100] too nested script (>%d levels)", VK_FLOW_LEVELS);
  Call c{};
  c.word = word;
  c.macro = static_cast<const S_MACRO*>(word->value);
  c.isFunction = c.macro->flags & 1;
  c.outerLevel = sh->macroLevel;
  const int depth = sh->levelDepth + 1;
  S_FLOWLEVEL& L = sh->levels[depth];
  free(L.bindings);  // left by a call that an error unwound without its end
  L.active = 1;
  L.kind = FLOW_MACRO_BODY;
  L.start = sh->historyCurrent;
  L.macroFlags = c.macro->flags;
  L.returnValue = nullptr;
  L.bindings = nullptr;
  L.nBindings = 0;

  int collected = collectArguments(c);
  if (collected < 0) return 1;
  if (!collected) return 0;
  std::vector<FormalWord> formals;
  const char* definition = c.macro->definition && c.macro->definition->text
                               ? c.macro->definition->text : "";
  if (!splitDefinition(definition, &formals)) return wrer("[2102] unbalanced parenthesis in macro definition");
  int nf = formalCount(formals);
  int na = static_cast<int>(c.args.size());
  if (nf < na) return wrer("[2103] too many actual parameters. na=%d, nf=%d ", na, nf);

  static unsigned char placeholder;
  c.bindings = static_cast<S_MAVAAK*>(vkNNew0(sizeof(S_MAVAAK), nf + 1, "S_MAVAAK", kMacroModule, 435));
  if (!c.bindings) return 0;
  c.nBindings = nf;
  for (int i = 0; i < nf; i++) c.bindings[i].variable = &placeholder;
  if (!bindFormals(c, formals)) return abandon(c, flags);

  if (!c.isFunction) {
    bool warn = logicalSet("l_warn");
    bool leftover = false;
    for (S_CMWD* w = word->next; w; w = w->next) {
      leftover = true;
      if (warn) wrwarn(" Warning> [97] redundant %s argument\n", ic2name(w->type));
    }
    if (!fillMissing(c)) return abandon(c, flags);
    if (leftover && warn) wrwarn(" Warning> [238] not all the arguments have been properly recognized\n");
  }
  for (int i = 0; i < nf; i++)
    if (c.bindings[i].variable == &placeholder) c.bindings[i].variable = nullptr;
  L.bindings = c.bindings;
  L.nBindings = nf;
  openLevel(c, depth);
  if (flags & kRunNow) return runNow(c, depth);
  return 1;
}

// ---- end of a call

int vkReturn() {
  int result = 1;
  const int top = sh->innermostMacro;
  S_FLOWLEVEL* L = top > 0 ? &sh->levels[top] : nullptr;
  bool returnLine = sh->command && sh->command->type == WD_CONTROL && sh->command->code == CT_RETURN;
  if (L && (L->macroFlags & 1)) {
    S_CMWD* a = returnLine ? gecmar(-1) : nullptr;
    if (a && !makeReturnValue(*L, a)) return 0;
  } else if (returnLine) {
    macroReturnArguments(L);
  }
  if (!L) return wrer("[2112] return can be used only in macros");
  sh->levelDepth = top;
  sh->innermostMacro = callBelow(top);
  sh->historyCurrent = L->start;
  if (!L->start || !L->start->next || L->start == sh->historyMark) sh->recordHistory = 1;
  if (!giveBack(L->bindings, L->nBindings)) result = 0;
  if (!dtlvimshob(sh->macroLevel + 2)) result = 0;
  restoreSystemValues(*L);
  sh->macroLevel -= 3;
  free(L->bindings);
  L->bindings = nullptr;
  L->nBindings = 0;
  sh->levelDepth = top - 1;
  popVariableRedefinitions();
  return result;
}

// ---- "call" and the text of a macro

char* callMacro(S_CMWD* word) {
  free(callScript);
  callScript = nullptr;
  if (!word || word->type != WD_MACRO || !word->value) return nullptr;
  const S_MACRO* m = static_cast<const S_MACRO*>(word->value);
  const char* definition = m->definition && m->definition->text ? m->definition->text : "";
  std::string script;
  // The formal words: blank-separated, after the command word and the name.
  const char* p = definition;
  for (int skip = 0; skip < 2; skip++) {
    while (*p == ' ' || *p == '\t') p++;
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  const S_CMWD* a = word->next;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    if (!*p) break;
    const char* start = p;
    while (*p && !strchr(" \t\r\n", *p)) p++;
    script.append(start, p - start).append(" = ");
    if (a) {
      std::string value;
      if (!scriptValue(a, &value)) {
        wrer("only i_ r_ s_ and l_ script arguments implemented so far");
        return nullptr;
      }
      script += value;
      a = a->next;
    }
    script += "\n";
  }
  for (const S_HISTORY* h = m->definition ? m->definition->next : nullptr; h; h = h->next) {
    const char* text = h->text ? h->text : "";
    if (strstr(text, "endmacro")) break;
    script.append(text).append("\n");
  }
  // Sized to the script itself: long string arguments cannot overrun it.
  callScript = static_cast<char*>(vkNew0(script.size() + 1, "char", kMacroModule, 14));
  if (!callScript) return nullptr;
  memcpy(callScript, script.c_str(), script.size() + 1);
  return callScript;
}

KivString macroText(const S_MACRO* macro) {
  KivString text("");
  for (const S_HISTORY* h = macro ? macro->definition : nullptr; h; h = h->next) {
    const char* line = h->text ? h->text : "";
    if (strstr(line, "endmacro")) break;
    text += line;
    text += "\n";
  }
  text += "endmacro\n";
  return text;
}

// ---- system values kept by the keep command

bool keepSystemValue(S_FLOWLEVEL& L, const void* r, int type) { return keepRecord(L, r, type); }
