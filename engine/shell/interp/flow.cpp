// Flow control of the command language: if/elseif/else/endif, for and
// while loops with break and continue, goto and labels, the ends of macro
// bodies, return and call. Loops run again by replaying the history.
#include "engine/shell/interp/flow.h"

#include <cstdint>  // for uintptr_t
#include <cstdlib>  // for free
#include <cstring>  // for strcmp, strstr, strcspn, strncpy

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmswitch.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/assign.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

// Control-word codes.

// The history entry of the goto or continue line whose target has not been
// reached yet; meaningful only while skipMode is set.
S_HISTORY* pendingJump = nullptr;



// The current line's text for messages.
const char* lineText() { return sh->rawLine ? sh->rawLine : ""; }

// Text of an unknown name or a string constant; null for other words.
const char* nameText(const S_CMWD* w) {
  if (w->type == WD_UNKNOWN) return static_cast<const char*>(w->value);
  if (w->type == WD_STRCONST && w->value) return static_cast<const S_VAST*>(w->value)->vu;
  return nullptr;
}

// Text of a label word: the name as written, else the word's printable form.
const char* labelText(const S_CMWD* w) {
  if (w->type == WD_UNKNOWN && w->value) return static_cast<const char*>(w->value);
  const char* t = iwd2name(w);
  while (*t == ' ') t++;
  return t;
}

// Printable name of a value word: the record's name, or the word's text.
const char* valueName(const S_CMWD* w) {
  if (w->type > WD_STRCONST && w->type <= WD_PARRAY && w->value)
    return static_cast<const S_VAANY*>(w->value)->name;
  return iwd2name(w);
}

// Every level from 1 to depth is active.
bool levelsActive(int depth) {
  for (int i = 1; i <= depth && i < VK_FLOW_LEVELS; i++)
    if (!sh->levels[i].active) return false;
  return true;
}


S_FLOWLEVEL* innermost() {
  int d = sh->levelDepth;
  if (d < 0) d = 0;
  if (d >= VK_FLOW_LEVELS) d = VK_FLOW_LEVELS - 1;
  return &sh->levels[d];
}

// Opens the next level; null after the "too nested" message of the case.
S_FLOWLEVEL* openBlock(const char* tooNested, int kind) {
  if (sh->levelDepth >= VK_FLOW_LEVELS - 1) {
    wrer(tooNested, static_cast<int>(VK_FLOW_LEVELS));
    return nullptr;
  }
  S_FLOWLEVEL* level = &sh->levels[++sh->levelDepth];
  level->kind = kind;
  return level;
}

// Element count of an array-like word; -1 for kinds that have none.
long elementCount(const S_CMWD* w) {
  if (!w->value) return (w->type >= WD_IARRAYCONST && w->type <= WD_SARRAY) ||
                               w->type == WD_PARRAYCONST || w->type == WD_PARRAY
                           ? 0 : -1;
  switch (w->type) {
    case WD_IARRAYCONST: case WD_IARRAY:
    case WD_RARRAYCONST: case WD_RARRAY:
    case WD_SARRAYCONST: case WD_SARRAY:
      return static_cast<const S_VAAY*>(w->value)->size;
    case WD_PARRAYCONST: case WD_PARRAY:
      return static_cast<const S_VAPTAY*>(w->value)->size;
    case WD_GROBCONST: case WD_GROB:
      return static_cast<const S_VAGROB*>(w->value)->npoints;
    case WD_TABLECONST: case WD_TABLE: {
      const S_VATB* t = static_cast<const S_VATB*>(w->value);
      for (int i = 0; t->ms && i < t->nRow; i++)
        if (t->ms[i] & 1) return 1;
      return 0;
    }
    default:
      return -1;
  }
}

// The truth of a condition word; 0 in *ok after the "illegal use" message.
bool conditionValue(S_CMWD* w, bool* ok) {
  *ok = true;
  if (w->type != WD_INTCONST && w->type != WD_REALCONST && w->type != WD_STRCONST &&
      w->type != WD_LOGCONST) {
    long n = elementCount(w);
    if (n == -1) {
      wrer("illegal use of %s %s in:  %s", ic2name(w->type), valueName(w), lineText());
      *ok = false;
      return false;
    }
    w->code = n;
  }
  return w->code != 0;
}

// ---- break, continue and goto

// Deactivates the levels up to the innermost loop; continue also searches
// that loop's end. 0 after the message (format with the word's name).
int breakLoop(const S_CMWD* word, const char* beyondScope) {
  const char* name = word->code == CT_BREAK ? "break" : "continue";
  int loop = sh->levelDepth < VK_FLOW_LEVELS ? sh->levelDepth : VK_FLOW_LEVELS - 1;
  while (loop > 0 && sh->levels[loop].kind != FLOW_FOR && sh->levels[loop].kind != FLOW_WHILE)
    loop--;
  if (loop <= 0) return wrer(beyondScope, name);
  for (int i = loop; i <= sh->levelDepth && i < VK_FLOW_LEVELS; i++) sh->levels[i].active = 0;
  if (word->code == CT_CONTINUE) {
    sh->skipMode = loop + 3;
    pendingJump = sh->historyCurrent;
  }
  sh->command = nullptr;
  return 1;
}

// Starts the search of the label word (null: the missing-label message).
int startGoto(const S_CMWD* label, const char* missing) {
  if (!label) return wrer(missing, lineText());
  std::strncpy(sh->gotoLabel, labelText(label), sizeof sh->gotoLabel - 1);
  sh->gotoLabel[sizeof sh->gotoLabel - 1] = '\0';
  sh->skipMode = 1;
  pendingJump = sh->historyCurrent;
  sh->command = nullptr;
  return 1;
}

// A label line: ends a goto's search at its label after checking that the
// jump does not enter a block opened on the way.
int reachLabel(const char* name) {
  if (!sh->gotoLabel[0] || std::strcmp(name, sh->gotoLabel) != 0) return 1;
  S_HISTORY* here = sh->historyCurrent;
  if (pendingJump && !pendingJump->gotoTarget && here) {
    // The walk ends at the current entry, or at the end of the list when
    // the goto was read from another list.
    const S_HISTORY* lowest = pendingJump;
    for (const S_HISTORY* h = pendingJump; h && h != here; h = h->next)
      if (h->depth <= lowest->depth) lowest = h;
    if (here->depth > lowest->depth) {
      const char* text = lowest->text ? lowest->text : "";
      while (*text == ' ') text++;
      return wrer("[2072] illegal `goto %s': attempt to jump into block starting with `%s'",
                  sh->gotoLabel, text);
    }
    pendingJump->gotoTarget = here;
    pendingJump = nullptr;
  }
  sh->skipMode = 0;
  sh->gotoLabel[0] = '\0';
  return 1;
}

// ---- if, elseif, else, endif

int doIf(S_CMWD* word) {
  if (!sh->evaluating) {
    S_CMWD* last = word;
    while (last->next) last = last->next;
    if (isControl(last, CT_THEN)) {
      S_FLOWLEVEL* level = openBlock("[2080] too nested script (>%d levels)", FLOW_IF);
      if (!level) return 0;
      level->active = level->taken = 0;
      sh->command = nullptr;
    }
    return 1;
  }
  S_CMWD* cond = word->next;
  if (!cond) return wrer("[2073] illegal IF: wrong condition in  %s", lineText());
  bool ok;
  bool truth = conditionValue(cond, &ok);
  if (!ok) return 0;
  S_CMWD* after = cond->next;
  if (!after) return wrer("[2074] illegal IF statement: missing command or THEN");
  if (after->type != WD_CONTROL) {
    sh->command = truth ? after : nullptr;
    return 1;
  }
  switch (after->code) {
    case CT_THEN: {
      S_FLOWLEVEL* level = openBlock("[2075] too nested script (>%d levels)", FLOW_IF);
      if (!level) return 0;
      level->active = level->taken = truth;
      sh->command = nullptr;
      return 1;
    }
    case CT_BREAK:
    case CT_CONTINUE:
      sh->command = nullptr;
      return truth ? breakLoop(after, "[2077] illegal `%s' beyond the scope of FOR/WHILE loop") : 1;
    case CT_GOTO:
      sh->command = nullptr;
      return truth ? startGoto(after->next, "[2076] illegal or missing label in  %s") : 1;
    case CT_RETURN:
      if (truth) {
        sh->command = after;  // the return line's arguments follow it
        if (!vkReturn()) return 0;
      }
      sh->command = nullptr;
      return 1;
    case CT_CALL: {
      S_CMWD* target = after->next;
      if (!target) return wrer("[2078] incomplete if(lo) call ..  command");
      sh->command = nullptr;
      if (!truth) return 1;
      if (target->type == WD_MACRO) {
        char* script = callMacro(target);
        if (!script) return 0;
        if (sh->recordHistory) {
          char* copy = msncpy(script, -1);
          if (!copy || !oecmbf(copy, 0)) return 0;
        }
        return 1;
      }
      const char* file = nameText(target);
      if (!file) {
        // "call string" and any other word: the switch runs "call".
        sh->command = after;
        return 1;
      }
      if (sh->recordHistory && !oecmfi(file, 0)) return 0;
      return 1;
    }
    default:
      return wrer("[2079] illegal   IF  expression");
  }
}

int doElseif(S_CMWD* word) {
  sh->command = nullptr;
  if (sh->skipMode != 0 || !levelsActive(sh->levelDepth - 1)) return 1;
  S_FLOWLEVEL* level = innermost();
  if (level->taken) {
    level->active = 0;
    return 1;
  }
  sh->command = word;
  int ok = vkpcll();
  sh->command = nullptr;
  if (!ok) return 0;
  S_CMWD* cond = word->next;
  if (!cond) return wrer("[2082] illegal ELSEIF: wrong condition");
  bool good;
  bool truth = conditionValue(cond, &good);
  if (!good) return 0;
  if (!cond->next) return wrer("[2083] illegal ELSEIF statement: missing THEN");
  level->active = truth;
  level->taken = level->taken || level->active;
  return 1;
}

int doElse(S_CMWD* word) {
  if (word->next) return wrer("[2081] wrong ELSE construction, maybe you wanted ELSEIF ?");
  S_FLOWLEVEL* level = innermost();
  level->active = !level->taken;
  sh->command = nullptr;
  return 1;
}

int doEndif() {
  if (sh->levelDepth <= 0 || innermost()->kind != FLOW_IF) return wrer("[2084] ENDIF unexpected");
  sh->levelDepth--;
  sh->command = nullptr;
  return 1;
}

// ---- for and while

// Index of the integer record that the for-line's assignment designates in
// the word, or -1.
int integerIndex(const S_CMWD* w) {
  if (!w || !w->value || !sh->vaii) return -1;
  uintptr_t base = reinterpret_cast<uintptr_t>(sh->vaii);
  uintptr_t p = reinterpret_cast<uintptr_t>(w->value);
  if (p < base) return -1;
  uintptr_t offset = p - base;
  if (offset % sizeof(S_VAII) != 0) return -1;
  uintptr_t index = offset / sizeof(S_VAII);
  return index < static_cast<uintptr_t>(sh->nIntegers) ? static_cast<int>(index) : -1;
}

bool isInteger(const S_CMWD* w) { return w && w->type == WD_INTCONST; }

int doFor(S_CMWD* word) {
  sh->forWords = word->next;
  const bool evaluating = sh->evaluating;
  // The header words, taken before the assignment may touch them.
  S_CMWD* iter = word->next;
  S_CMWD* eq = iter ? iter->next : nullptr;
  S_CMWD* from = eq ? eq->next : nullptr;
  S_CMWD* to = from ? from->next : nullptr;
  S_CMWD* step = to ? to->next : nullptr;
  bool header = isInteger(from) && isInteger(to) && (!step || isInteger(step));
  long fromValue = header ? from->code : 0, toValue = header ? to->code : 0;
  long stepValue = header && step ? step->code : 1;
  if (evaluating) {
    sh->command = sh->forWords;
    int ok = vkShAssign();
    sh->command = nullptr;
    if (!ok) return 0;
  }
  S_FLOWLEVEL* level = openBlock("[2088] too nested script (>%d levels)", FLOW_FOR);
  if (!level) return 0;
  level->active = 1;
  level->start = sh->historyCurrent;
  sh->command = nullptr;
  if (!evaluating) return 1;
  int index = integerIndex(iter);
  if (!header || index < 0 || fromValue != static_cast<int>(fromValue) ||
      toValue != static_cast<int>(toValue) || stepValue != static_cast<int>(stepValue)) {
    sh->levelDepth--;
    return wrer("[2089] wrong FOR statement");
  }
  level->from = static_cast<int>(fromValue);
  level->to = static_cast<int>(toValue);
  level->step = static_cast<int>(stepValue);
  level->iterator = index;
  if ((level->from < level->to && level->step <= 0) || (level->from > level->to && level->step >= 0))
    level->active = 0;
  return 1;
}

// "continue" of the innermost loop has reached its end: the search is over
// and the loop runs on.
void endContinue() {
  if (sh->skipMode != sh->levelDepth + 3 || sh->gotoLabel[0]) return;
  if (pendingJump && !pendingJump->gotoTarget) {
    pendingJump->gotoTarget = sh->historyCurrent;
    pendingJump = nullptr;
  }
  sh->skipMode = 0;
  innermost()->active = 1;
  if (levelsActive(sh->levelDepth - 1)) sh->evaluating = 1;
}

void leaveLoop() {
  if (sh->historyCurrent == sh->historyMark) sh->recordHistory = 1;
  sh->levelDepth--;
}

// Finds the for-line's iterator again by its name after the name table
// changed; refreshes the line's cached iterator token. 1, or 0 after a
// message.
int refreshIterator(S_FLOWLEVEL* level) {
  const S_HISTORY* start = level->start;
  const char* text = start && start->text ? std::strstr(start->text, "for") : nullptr;
  if (!text) return wrer("[2092] FOR/ENDFOR is botched");
  text += 3;
  while (*text == ' ') text++;
  size_t n = std::strcspn(text, " []{}:()=&^|+-*/<>,!~");
  if (!text[n]) return wrer("[2092] FOR/ENDFOR is botched");
  const char* name = text;
  size_t length = n;
  bool dollar = n > 0 && text[0] == '$';
  if (dollar) {
    if (settingOn("l_bug"))
      wrou(" this is an oxymoronic FOR: it uses dollar substitution, as if iterator variable "
           "may be changed! let's try to do The Right Thing\n");
    int s = vkfnty(WD_STRING, text + 1, static_cast<int>(n - 1));
    const S_VAST* str = s >= 0 && s < sh->nStrings ? &sh->vast[s] : nullptr;
    if (!str || !str->vu) return wrer("[2093] FOR $iterator is deleted: %s", start->text);
    name = str->vu;
    length = std::strlen(name);
  }
  int index = vkfnty(WD_INTEGER, name, static_cast<int>(length));
  if (index < 0 || index >= sh->nIntegers)
    return dollar ? wrer("[2093] FOR $iterator is deleted: %s", start->text)
                  : wrer("[2094] FOR iterator is deleted: %s", start->text);
  level->iterator = index;
  S_HITK* cache = start->tokens;
  if (cache && cache->count > 1 && cache->tokens && cache->tokens[0].type == WD_CONTROL &&
      cache->tokens[0].code == CT_FOR) {
    cache->tokens[1].code = index;
    cache->tokens[1].type = WD_INTEGER;
    cache->generation = sh->nameGeneration;
    if (settingOn("l_bug"))
      wrou(" special ENDFOR: PARSED updated; ints rehashed in %s new iter #%d\n", start->text, index);
  } else if (settingOn("l_bug")) {
    wrou(" special ENDFOR: ints rehashed in %s new iter #%d\n", start->text, index);
  }
  return 1;
}

int doEndfor() {
  if (sh->levelDepth <= 0 || innermost()->kind != FLOW_FOR) return wrer("[2091] ENDFOR unexpected");
  endContinue();
  sh->command = nullptr;
  if (!sh->evaluating) {
    leaveLoop();
    return 1;
  }
  S_FLOWLEVEL* level = innermost();
  const S_HISTORY* start = level->start;
  bool stale = !start || !start->tokens || start->tokens->generation != sh->nameGeneration ||
               level->iterator < 0 || level->iterator >= sh->nIntegers;
  if (stale && !refreshIterator(level)) return 0;
  // The next value in 64 bits: one past the 32-bit range ends the loop
  // instead of wrapping around to run it again.
  S_VAII* var = &sh->vaii[level->iterator];
  long long next = static_cast<long long>(static_cast<int>(var->value)) + level->step;
  var->value = next;
  bool inRange = next >= INT32_MIN && next <= INT32_MAX;
  bool again = inRange && (next == level->to || (next < level->to && level->step > 0) ||
                           (next > level->to && level->step < 0));
  if (again) {
    sh->historyCurrent = level->start;
    sh->recordHistory = 0;
    return 1;
  }
  leaveLoop();
  return 1;
}

int doWhile(S_CMWD* word) {
  bool truth = false;
  if (sh->evaluating) {
    S_CMWD* cond = word->next;
    if (!cond || cond->type != WD_LOGCONST) return wrer("[2085] wrong WHILE statement");
    truth = cond->code != 0;
  }
  S_FLOWLEVEL* level = openBlock("[2086] too nested script (>%d levels)", FLOW_WHILE);
  if (!level) return 0;
  level->start = sh->historyCurrent;
  level->active = truth;
  sh->command = nullptr;
  return 1;
}

// The entry before start for the jump back to a while line; a while line
// that begins its history list gets an empty entry in front of it.
S_HISTORY* entryBefore(S_HISTORY* start) {
  if (start->prev) return start->prev;
  S_HISTORY* h = static_cast<S_HISTORY*>(vkNew0(sizeof(S_HISTORY), "S_HISTORY", "../vkflow", __LINE__));
  if (!h) return nullptr;
  if (!(h->text = msncpy("", -1))) {
    free(h);
    return nullptr;
  }
  h->next = start;
  h->number = start->number - 1;
  h->depth = start->depth;
  start->prev = h;
  if (sh->historyFirst == start) sh->historyFirst = h;
  return h;
}

int doEndwhile() {
  if (sh->levelDepth <= 0 || innermost()->kind != FLOW_WHILE)
    return wrer("[2087] ENDWHILE unexpected");
  endContinue();
  sh->command = nullptr;
  S_FLOWLEVEL* level = innermost();
  if (level->active) {
    S_HISTORY* before = level->start ? entryBefore(level->start) : nullptr;
    if (!before) return 0;
    sh->recordHistory = 0;
    sh->historyCurrent = before;
    sh->levelDepth--;
    return 1;
  }
  leaveLoop();
  return 1;
}

// ---- return, end of macro bodies, call

int doReturn(S_CMWD* word) {
  if (!sh->evaluating) {
    sh->command = nullptr;
    return 1;
  }
  sh->command = word;
  if (sh->levelDepth > 0 && !vkReturn()) return 0;
  if (sh->evaluating) {
    sh->command = word;
    if (const char* text = gecmst(nullptr)) wrou("%s\n", text);
  }
  sh->command = nullptr;
  return 1;
}

int doEndmacro() {
  sh->command = nullptr;
  if (sh->levelDepth <= 0) {
    sh->skipMode = 0;
    return 1;
  }
  if (innermost()->kind == FLOW_MACRO_BODY) return vkReturn() ? 1 : 0;
  return wrer("[2095] ENDMACRO unexpected");
}

int doCall(S_CMWD* word) {
  S_CMWD* target = word->next;
  if (!target) return 1;
  if (target->type == WD_MACRO) {
    char* script = callMacro(target);
    if (!script) return 0;
    if (sh->recordHistory) {
      char* copy = msncpy(script, -1);
      if (!copy || !oecmbf(copy, 0)) return 0;
    }
    sh->command = nullptr;
    return 1;
  }
  const char* file = nameText(target);
  if (!file) return 1;  // "call string": the switch runs it
  const S_CMWD* option = target->next;
  if ((isKeyword(option, cm_only) && !sh->evaluating) || !sh->recordHistory) {
    sh->command = nullptr;
    return 1;
  }
  int quiet = isKeyword(option, cm_test) || !sh->evaluating;
  sh->command = nullptr;
  return oecmfi(file, quiet) ? 1 : 0;
}

// One control word as the line's first word.
int controlWord(S_CMWD* word) {
  switch (word->code) {
    case CT_IF: return doIf(word);
    case CT_ELSEIF: return doElseif(word);
    case CT_ELSE: return doElse(word);
    case CT_ENDIF: return doEndif();
    case CT_FOR: return doFor(word);
    case CT_ENDFOR: return doEndfor();
    case CT_WHILE: return doWhile(word);
    case CT_ENDWHILE: return doEndwhile();
    case CT_BREAK:
    case CT_CONTINUE:
      if (!sh->evaluating) return 1;
      if (sh->levelDepth <= 0)
        return wrer("[2096] illegal `%s' beyond the scope of FOR/WHILE loop",
                    word->code == CT_BREAK ? "break" : "continue");
      return breakLoop(word, "[2096] illegal `%s' beyond the scope of FOR/WHILE loop");
    case CT_GOTO:
      if (!sh->evaluating) {
        sh->command = nullptr;
        return 1;
      }
      return startGoto(word->next, "[2097] illegal or missing label in  %s");
    case CT_RETURN: return doReturn(word);
    case CT_ENDMACRO:
    case CT_ENDFUNCTION: return doEndmacro();
    case CT_CALL: return doCall(word);
    default: return 1;  // "then" as the first word
  }
}

// Handles the line from its first word; entered tells whether the loop
// evaluated the line; *label is set for a label line.
int handleLine(bool entered, bool* label) {
  S_CMWD* first = sh->wordCount ? &sh->wordPool[0] : nullptr;
  sh->command = first;
  if (!first) return 1;
  if (first->type == WD_UNKNOWN && first->next && first->next->type == WD_ARITH &&
      first->next->code == AR_COLON) {
    const char* name = first->value ? static_cast<const char*>(first->value) : "";
    *label = true;
    if (!reachLabel(name)) return 0;
    recomputeEvaluating();
    S_CMWD* rest = first->next->next;
    if (rest) rest->prev = nullptr;
    sh->command = rest;
    // A line reached by the search was only lexed: evaluate it now.
    if (sh->evaluating && !entered && rest && !vkpcll()) return 0;
    sh->command = rest;
    if (!rest) return 1;
    first = rest;
  }
  if (first->type == WD_CONTROL && first->code >= 0 && first->code <= CT_ENDFUNCTION &&
      !controlWord(first))
    return 0;
  recomputeEvaluating();
  return 1;
}

// The loop's error handling (any errorAction but "none") closes every
// level and ends every search; the next line is then evaluated.
bool errorResetsLevels() {
  int type = WD_UNKNOWN;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("errorAction", &type));
  if (type != WD_PREFERENCE || !p || p->current < 0 || p->current >= p->nItems ||
      p->current >= PREF_MAX_ITEMS || !p->items[p->current])
    return true;
  return std::strcmp(p->items[p->current], "none") != 0;
}

}  // namespace

void recomputeEvaluating() {
  sh->evaluating = sh->skipMode == 0 && levelsActive(sh->levelDepth);
}

int controls_flow() {
  // A search that ended without its target (the source closed, or the
  // error handling reset it) leaves nothing pending.
  if (sh->skipMode == 0) {
    pendingJump = nullptr;
    sh->gotoLabel[0] = '\0';
  }
  const bool entered = sh->evaluating;
  bool label = false;
  if (!handleLine(entered, &label)) {
    // An error on a line that was only followed: the flag must already
    // say what the error handling leaves, or the next line is passed over.
    sh->evaluating = errorResetsLevels() ? 1 : sh->skipMode == 0 && levelsActive(sh->levelDepth);
    return 0;
  }
  // The loop only switches on lines it evaluated: a label line that a goto
  // reached runs its command here.
  if (label && !entered && sh->evaluating && sh->command) {
    int ok = (vkcmsw() & 0xff) != 0;
    sh->command = nullptr;
    return ok;
  }
  return 1;
}
