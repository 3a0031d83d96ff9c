// The command loop vkEnterLoop: reads lines from the command-input stack,
// lexes, evaluates, runs flow control and the command switch, records the
// history and applies errorAction; plus start-up of an embedded shell, the
// input-buffer counters and the terminal-window character ring.
#include "engine/shell/interp/cmloop.h"

#include <unistd.h>  // for isatty

#include <cstdlib>  // for free
#include <cstring>  // for strcmp

#include "engine/objects/grob/grob.h"  // freeBufferGrobData
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmswitch.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/preproc.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/util/lineedit.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/cmdreader.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"  // releaseBufferArrayExtras

namespace {

// Module name that the loop's out-of-memory messages carry.
const char* const kLoopModule = "../vek_env";

// Control-word codes the loop looks at before flow control.
// Operator codes of the brackets.

// A logical setting's record, or null when it does not exist.
S_VALO* logicalRecord(const char* name) {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue(name, &type);
  return type == WD_LOGICAL ? static_cast<S_VALO*>(record) : nullptr;
}

bool logicalValue(const char* name) {
  S_VALO* r = logicalRecord(name);
  return r && r->value;
}

// The chosen word of the preference errorAction ("break" when unset).
const char* errorAction() {
  int type = WD_UNKNOWN;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("errorAction", &type));
  if (type != WD_PREFERENCE || !p || p->current < 0 || p->current >= p->nItems ||
      p->current >= PREF_MAX_ITEMS || !p->items[p->current])
    return "break";
  return p->items[p->current];
}

// What the loop changes and puts back when it ends.
struct LoopSave {
  char* scratchTop;
  int nTmpParrays;
  int levelDepth;
  int nScratchChunks;
  int inputDepth;
  S_CMWD* wordPool;
  int wordPoolSize;
  S_CMWD* command;
  S_CMWD* classifiedWord;
  unsigned char keyboardInput;
  unsigned char deleteQuiet;
  S_HISTORY* historyFirst;
  S_HISTORY* historyMark;
  S_HISTORY* historyCurrent;
  unsigned char recordHistory;
  int macrosCreated;
  int tmpAtomSlot;
  int tmpVarSlot;
  int rowMaskCounter;
  S_VALO* lInfo;
  S_VALO* lWarn;
  unsigned char infoValue;
  unsigned char warnValue;
};

LoopSave saveState() {
  LoopSave s;
  s.scratchTop = sh->scratchTop;
  s.nTmpParrays = sh->nTmpParrays;
  s.levelDepth = sh->levelDepth;
  s.nScratchChunks = sh->nScratchChunks;
  s.inputDepth = sh->inputDepth;
  s.wordPool = sh->wordPool;
  s.wordPoolSize = sh->wordPoolSize;
  s.command = sh->command;
  s.classifiedWord = sh->classifiedWord;
  s.keyboardInput = sh->keyboardInput;
  s.deleteQuiet = sh->deleteQuiet;
  s.historyFirst = sh->historyFirst;
  s.historyMark = sh->historyMark;
  s.historyCurrent = sh->historyCurrent;
  s.recordHistory = sh->recordHistory;
  s.macrosCreated = sh->macrosCreated;
  s.tmpAtomSlot = sh->tmpAtomSlot;
  s.tmpVarSlot = sh->tmpVarSlot;
  s.rowMaskCounter = sh->rowMaskCounter;
  s.lInfo = logicalRecord("l_info");
  s.lWarn = logicalRecord("l_warn");
  s.infoValue = s.lInfo ? s.lInfo->value : 0;
  s.warnValue = s.lWarn ? s.lWarn->value : 0;
  return s;
}

void restoreWords(const LoopSave& s) {
  sh->wordPool = s.wordPool;
  sh->wordPoolSize = s.wordPoolSize;
  sh->command = s.command;
  sh->classifiedWord = s.classifiedWord;
}


// Appends an entry for the line in rawLine after historyCurrent; null after
// the out-of-memory message.
S_HISTORY* appendHistory() {
  S_HISTORY* h = static_cast<S_HISTORY*>(
      vkNew0(sizeof(S_HISTORY), "S_HISTORY", kLoopModule, __LINE__));
  if (!h) return nullptr;
  h->text = msncpy(sh->rawLine ? sh->rawLine : "", -1);
  if (!h->text) {
    free(h);
    return nullptr;
  }
  S_HISTORY* after = sh->historyCurrent;
  if (sh->historyFirst && !after) {
    after = sh->historyFirst;  // no current entry: append at the end
    while (after->next) after = after->next;
  }
  if (!sh->historyFirst) {
    sh->historyFirst = h;
  } else {
    h->prev = after;
    h->next = after->next;
    if (after->next) after->next->prev = h;
    after->next = h;
  }
  h->number = h->prev ? h->prev->number + 1 : 1;
  h->depth = sh->levelDepth;
  h->keyboard = sh->keyboardInput;
  sh->historyCurrent = sh->historyMark = h;
  return h;
}

// Per-command reset of the scratch area and the name generation.
void resetCommandState(const LoopSave& s) {
  sh->scratchTop = s.scratchTop;
  freeScratchChunks(s.nScratchChunks);
  releaseBufferArrayExtras();
  // Temporary selection slots and table row subsets live for one line. The
  // body of a function called inside an expression starts from the
  // counters it found, so the calling line's temporaries stay intact.
  bool inExpression = sh->evalCalls > 0;
  sh->tmpAtomSlot = inExpression ? s.tmpAtomSlot : 29;
  sh->tmpVarSlot = inExpression ? s.tmpVarSlot : 29;
  sh->rowMaskCounter = inExpression ? s.rowMaskCounter : 1;
  if (!inExpression) sh->tableRowBit = 0;
  sh->exprNewCommand = 1;
  if (sh->nameTableChanged) {
    sh->nameGeneration++;
    sh->nameTableChanged = 0;
  }
}

// The one-line "if (condition) command": the condition up to the matching
// ")" is evaluated alone, then the rest is joined again for flow control.
int oneLineIf() {
  S_CMWD* close = nullptr;
  S_CMWD* first = sh->command;
  int nesting = 0;
  for (S_CMWD* w = sh->command->next; w; w = w->next) {
    if (w->type != WD_ARITH) continue;
    if (w->code == AR_PAREN_OPEN) nesting++;
    if (w->code == AR_PAREN_CLOSE && --nesting == 0) {
      close = w;
      break;
    }
  }
  if (!close) return wrer("[2678]  bad IF operator ");
  S_CMWD* rest = close->next;
  close->next = nullptr;
  if (rest) rest->prev = nullptr;
  int ok = vkpcll();
  S_CMWD* last = first;
  while (last->next) last = last->next;
  if (rest) {
    last->next = rest;
    rest->prev = last;
  }
  sh->command = first;
  if (!ok || !controls_flow()) return 0;
  if (sh->command && !vkpcll()) return 0;
  return 1;
}

// Whether a command of this loop (exit, quit, errorAction "exit") closed
// every command input the loop was started over. What lies below them is
// the bottom source, the process's standard input, which was never given
// to this loop: its end would have ended the loop without reading it, and
// so does closing them. A terminal there is read again, as after exit at
// the prompt.
bool inputsClosed(const LoopSave& s) {
  return s.inputDepth > 0 && sh->inputDepth <= 0 && !sh->keyboardInput;
}

// Evaluation, flow control and the switch for a lexed line.
int executeLine() {
  // Evaluation and flow control start from the first word of the line.
  S_CMWD* first = sh->wordCount ? sh->wordPool : nullptr;
  sh->command = first;
  if (!sh->evaluating) return controls_flow();
  int ok;
  if (first && first->type == WD_CONTROL) {
    if (first->code == CT_ELSEIF)
      ok = controls_flow();
    else if (first->code == CT_IF && first->next && first->next->type == WD_ARITH &&
             first->next->code == AR_PAREN_OPEN)
      ok = oneLineIf();
    else
      ok = vkpcll() && controls_flow();
  } else if (first && first->type == WD_COMMAND && first->code == cm_macro) {
    ok = controls_flow();
  } else {
    ok = vkpcll() && controls_flow();
  }
  if (ok && sh->command) ok = (vkcmsw() & 0xff) != 0;
  sh->graphicsRequest = 0;
  return ok;
}

// errorAction after a failed line: unwind to the innermost macro, reset the
// levels and, for "exit", close every command input. A page call out of
// time ends as by "exit" whatever errorAction says, closing the page's
// command inputs (the rest of its script is not run).
void applyErrorAction(unsigned char recordedBefore) {
  const char* action = errorAction();
  const bool timeUp = pageOutOfTime();
  if (timeUp || std::strcmp(action, "none") != 0) {
    int top = sh->levelDepth < VK_FLOW_LEVELS ? sh->levelDepth
                                                           : VK_FLOW_LEVELS - 1;
    for (int i = top; i >= 0; i--) {
      sh->levels[i].active = 0;
      if (sh->levels[i].kind == FLOW_MACRO_BODY) {
        sh->command = nullptr;
        vkReturn();
        for (int j = i; j >= 0; j--) sh->levels[j].active = 0;
        break;
      }
    }
    if (!recordedBefore) sh->historyCurrent = sh->historyMark;
    sh->recordHistory = 1;
    sh->levelDepth = 0;
    sh->macroLevel = 0;
    sh->skipMode = 0;
    sh->evaluating = 1;
    if (timeUp)
      while (sh->inputDepth > 0 && pageInput() && czcmfi()) {
      }
    else if (std::strcmp(action, "exit") == 0)
      while (sh->inputDepth > 0 && czcmfi()) {
      }
  }
  if (S_VALO* redraw = logicalRecord("GRAPHICS.l_redraw")) redraw->value = 1;
}

}  // namespace

// How the last loop to end ended: an interrupt stopped it.
static bool stoppedByInterrupt = false;

// A plain loop that an interrupt stopped inside a replay leaves the replay
// to the next plain loop over the same input; what that one puts back at
// its end is what the stopped loop found.
static struct {
  bool kept;
  unsigned char recordHistory;
  S_HISTORY* historyMark;
} keptReplay;

// A replayed while line opens its loop again (the loop's end closed it
// before jumping back): an interrupt waits for the next line, where the
// loop is there to be left.
static bool reopensWhile() {
  if (sh->recordHistory || !sh->rawLine) return false;
  const char* p = sh->rawLine;
  while (*p == ' ' || *p == '\t') p++;
  return std::strncmp(p, "while", 5) == 0 && (p[5] == ' ' || p[5] == '\t' || p[5] == '(' || !p[5]);
}

// A script's lines pile up in the history as they run. Outside every
// block nothing replays the lines already done, so only the newest
// kDoneLines of them stay (for the history listing and the session file),
// besides those a later line may still need: the lines of macro and
// function definitions (kept from their first line on) and lines typed at
// the terminal. An interactive session keeps its whole history, which its
// autosave file is written from; so does the plug-in host.
const int kDoneLines = 1000;

struct HistoryTrim {
  S_HISTORY* kept;  // the last entry kept for good; null: none yet
  int macros;       // sh->macrosCreated when last looked at
  int after;        // entries appended after kept
};

static bool historyTrimmed() {
  return !sh->embedded && !(sh->terminalEnded == 0 && isatty(sh->ttyInput));
}

static void dropEntry(S_HISTORY* h) {
  if (h->prev) h->prev->next = h->next;
  if (h->next) h->next->prev = h->prev;
  if (sh->historyFirst == h) sh->historyFirst = h->next;
  free(h->text);
  freeTokenCache(h->tokens);
  free(h);
}

// Drops the oldest entries after t.kept beyond the newest kDoneLines.
static void trimHistory(HistoryTrim& t) {
  S_HISTORY* current = sh->historyCurrent;
  if (!current || sh->levelDepth != 0 || !sh->recordHistory || sh->keyboardInput || sh->gotoLabel[0] ||
      sh->skipMode)
    return;
  if (sh->macrosCreated != t.macros) {  // a definition's lines stay
    t.macros = sh->macrosCreated;
    t.kept = current;
    t.after = 0;
    return;
  }
  while (t.after > kDoneLines) {
    S_HISTORY* oldest = t.kept ? t.kept->next : sh->historyFirst;
    if (!oldest || oldest == current) break;
    t.after--;
    if (oldest->keyboard) t.kept = oldest;  // a typed line stays
    else dropEntry(oldest);
  }
}

void freeHistoryList(S_HISTORY* first) {
  while (first) {
    S_HISTORY* next = first->next;
    free(first->text);
    freeTokenCache(first->tokens);
    free(first);
    first = next;
  }
}

int vkEnterLoop(unsigned long long flags) {
  double lastRedraw = ptime();
  const bool macroMode = flags & LOOP_MACRO;
  const bool ownHistory = flags & LOOP_OWN_HISTORY;
  const bool plain = !macroMode && !ownHistory;
  LoopSave s = saveState();
  if (plain && keptReplay.kept) {
    s.recordHistory = keptReplay.recordHistory;
    s.historyMark = keptReplay.historyMark;
  }
  keptReplay.kept = false;

  S_CMWD* pool = static_cast<S_CMWD*>(
      vkNNew0(sizeof(S_CMWD), VK_WORD_POOL, "S_CMWD", kLoopModule, __LINE__));
  if (!pool) {
    restoreWords(s);
    return 0;
  }
  sh->wordPool = pool;
  sh->wordPoolSize = VK_WORD_POOL;
  sh->command = nullptr;
  pageBudgetEnter();
  if (flags & LOOP_QUIET) {
    if (s.lInfo) s.lInfo->value = 0;
    if (s.lWarn) s.lWarn->value = 0;
  }
  if (macroMode) sh->deleteQuiet = 1;
  if (ownHistory) {
    sh->historyFirst = sh->historyMark = sh->historyCurrent = nullptr;
    sh->recordHistory = 1;
    sh->macrosCreated = 0;
  }

  bool interrupted = false;
  // Entries before those this loop appends are not its own to drop.
  HistoryTrim trim{sh->historyCurrent, sh->macrosCreated, 0};
  if (!trim.kept)
    for (trim.kept = sh->historyFirst; trim.kept && trim.kept->next;) trim.kept = trim.kept->next;
  const bool trimming = plain && historyTrimmed();
  bool keepReplay = false;  // an interrupt stopped a replay
  bool returned = false;    // the macro's call ended: its level is gone
  for (;;) {
    if (logicalValue("l_bug"))
      wrou("ickyin=%d insfi=%d\n", sh->keyboardInput, sh->inputDepth);
    if (sh->quitRequest) break;
    if (macroMode && sh->levelDepth < s.levelDepth) {
      returned = true;
      break;
    }

    // Only a terminal at the bottom of the input gets the prompt, raw
    // keys and the editor; files and pipes are read as they are.
    sh->keyboardInput = terminalInput() ? 1 : 0;
    sh->interactiveInput = sh->keyboardInput;
    if (inputsClosed(s)) break;
    wrou("INIT_WROU");
    sh->pagerStop = 0;
    if (!sh->recordHistory && sh->historyCurrent)
      sh->historyCurrent = sh->historyCurrent->next;
    sh->displayState[0] = sh->displayState[1] = 29;
    // Temporary selection slots live for one command line: every line's
    // selections are taken from 29 down again.
    sh->tmpAtomSlot = sh->tmpVarSlot = 29;
    sh->interruptRequest = 0;
    unsigned char recordedBefore = sh->recordHistory;

    bool ok = true;
    if (!rdcmll()) {
      // An empty line or Ctrl-C at the terminal reads the next line.
      if (sh->keyboardInput && !sh->terminalEnded) continue;
      czcmfi();
      if (sh->inputDepth <= 0) break;
      if (ownHistory && sh->inputDepth + 1 == s.inputDepth) break;
    } else {
      if (sh->graphicsActive && logicalValue("GRAPHICS.activeDisplayInScripts") &&
          ptime() - lastRedraw > 0.1) {
        rdgfll();
        lastRedraw = ptime();
      }
      if ((sh->interruptRequest || sh->userInterrupt) && !reopensWhile()) {
        vkInterrupt();
        interrupted = true;
        // A replay (loop or macro body) goes on where it stopped when the
        // host runs the loop again: the line just taken is replayed then,
        // and the replay state is not put back on the way out.
        if (!sh->recordHistory) {
          keepReplay = true;
          if (sh->historyCurrent && sh->historyCurrent->prev)
            sh->historyCurrent = sh->historyCurrent->prev;
        }
        break;
      }
      S_HISTORY* entry = sh->historyCurrent;
      if (sh->recordHistory) {
        entry = appendHistory();
        ok = entry != nullptr;
        if (ok) trim.after++;
      }
      // A page call out of time runs no further line.
      if (ok && pageOutOfTime()) ok = false;
      if (ok) {
        resetCommandState(s);
        // An #include the page gate refused fails as its line.
        ok = !p_refusedInclude() && azcmll() && executeLine();
      }
      if (!ok) {
        if (entry) entry->failed = 1;
        sh->command = sh->wordPool;
      }
      if (trimming && recordedBefore) trimHistory(trim);
    }
    if (!(macroMode && sh->levelDepth < s.levelDepth)) {
      freeTmpParrays(s.nTmpParrays);
      freeBufferGrobData();
    }
    if (!ok) applyErrorAction(recordedBefore);
  }

  free(sh->wordPool);  // this level's pool, grown or not
  pageBudgetLeave();
  if (ownHistory) {
    if (sh->macrosCreated == 0) freeHistoryList(sh->historyFirst);
    sh->historyCurrent = s.historyCurrent;
    sh->macrosCreated = s.macrosCreated;
  }
  if (!macroMode && !keepReplay) sh->recordHistory = s.recordHistory;
  if (s.lWarn) s.lWarn->value = s.warnValue;
  if (s.lInfo) s.lInfo->value = s.infoValue;
  // A replay the interrupt stopped goes on in the next loop: it ends at the
  // newest line, which stays marked.
  if (keepReplay && plain) keptReplay = {true, s.recordHistory, s.historyMark};
  else sh->historyMark = s.historyMark;
  sh->deleteQuiet = s.deleteQuiet;
  // A loop that started the history keeps it: only a list that existed at
  // entry, or a loop's own list, is put back.
  if (s.historyFirst || ownHistory) sh->historyFirst = s.historyFirst;
  sh->keyboardInput = s.keyboardInput;
  // A call that returned leaves its return value in the scratch of its last
  // command: that stays until the calling command ends.
  if (!returned) {
    sh->scratchTop = s.scratchTop;
    freeScratchChunks(s.nScratchChunks);
    releaseBufferArrayExtras();
  }
  restoreWords(s);
  stoppedByInterrupt = interrupted;
  return 1;
}

bool loopInterrupted() { return stoppedByInterrupt; }

int embeddedStartup() {
  char* text = msncpy(VekEnv::cool.c_str(), -1);  // the input stack owns it
  if (!text || !oecmbf(text, 0)) return 0;
  return vkEnterLoop(0);
}

long blines() { return static_cast<long>(sh->gbfinl); }

long fileLength(const char* position) {
  if (!sh->gbfibf || !position || position < sh->gbfibf ||
      position >= sh->gbfibf + sh->gbfiln)
    return 0;
  return static_cast<long>(sh->gbfibf + sh->gbfiln - position);
}

int writeTty(int c) {
  int next = sh->ttyWrite == 2047 ? 0 : sh->ttyWrite + 1;
  if (next == sh->ttyRead) return 0;  // full: one slot stays free
  sh->ttyBuffer[sh->ttyWrite] = c;
  sh->ttyWrite = next;
  return 1;
}

bool hasTtyData() { return sh->ttyRead != sh->ttyWrite; }
