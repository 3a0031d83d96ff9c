// The terminal line editor: keys applied to sh->wkinst (cursor movement,
// insert and overwrite, kill buffer, history recall, block indentation),
// the raw-mode reader rdedll, the prompt, the delete confirmation and the
// terminal output helpers. Tab completion is in complete.cpp.
#include "engine/util/lineedit.h"

#include <signal.h>
#include <sys/ioctl.h>  // for TIOCGWINSZ
#include <sys/times.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/objects/model/objtree.h"  // S_OB_ for the current object's name
#include "engine/shell/interp/complete.h"
#include "engine/util/lineedit_services.h"  // vk_s_time
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/interp_pending.h"  // rdgfll
#include "engine/shell/interp/interrupt.h"  // lastInterruptSignal
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vocabulary.h"  // cm_undo, cm_redo
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace {

FILE* out() { return sh && sh->fpou ? sh->fpou : stdout; }

// Editor state kept from key to key and line to line.
struct Editor {
  int esc = 0;            // 0 none, 1 after ESC, 2 after ESC and one character,
                          // 3 after the delete key's "[3" (its "~" is dropped)
  char escc[2] = {0, 0};
  S_HISTORY* shown = nullptr;  // history entry on the line, null: none
  bool insert = true;     // Ctrl-O toggles to overwrite
  char* kill = nullptr;   // kill buffer (Ctrl-K, Ctrl-U, Ctrl-W; Ctrl-Y inserts)
  int killCap = 0;
};
Editor ed;

int promptCounter = 0;

int lineLength() { return static_cast<int>(std::strlen(sh->wkinst)); }

// Room for one more character and the NUL: the buffer grows by 32 bytes.
bool roomForOne() {
  if (lineLength() < sh->mnwkinst - 2) return true;
  if (!NRENEW(sh->wkinst, char, sh->mnwkinst + 32)) {
    sh->noMemory = 1;
    return false;
  }
  sh->mnwkinst += 32;
  return true;
}

// Room for n more characters.
bool roomFor(int n) {
  int need = lineLength() + n + 2;
  if (need <= sh->mnwkinst) return true;
  int capacity = need + 32;
  if (!NRENEW(sh->wkinst, char, capacity)) {
    sh->noMemory = 1;
    return false;
  }
  sh->mnwkinst = capacity;
  return true;
}

void echo(bool quiet, const char* text) {
  if (!quiet) std::fputs(text, out());
}

void back(bool quiet, int n) {
  if (!quiet) bc(n);
}

// Moves the terminal cursor from the editor's cursor to position.
void moveCursor(bool quiet, int to) {
  if (to < sh->editCursor) {
    back(quiet, sh->editCursor - to);
  } else if (!quiet) {
    std::fwrite(sh->wkinst + sh->editCursor, 1, static_cast<size_t>(to - sh->editCursor), out());
  }
  sh->editCursor = to;
}

// Redraws from the cursor to the end, erasing erased characters behind it,
// and puts the terminal cursor back.
void redrawTail(bool quiet, int erased) {
  if (!quiet) putdts(sh->wkinst + sh->editCursor, erased);
}

void insertText(bool quiet, const char* text, int n) {
  if (n <= 0 || !roomFor(n)) return;
  int len = lineLength();
  char* at = sh->wkinst + sh->editCursor;
  std::memmove(at + n, at, static_cast<size_t>(len - sh->editCursor + 1));
  std::memcpy(at, text, static_cast<size_t>(n));
  if (!quiet) std::fwrite(at, 1, static_cast<size_t>(n), out());
  sh->editCursor += n;
  redrawTail(quiet, 0);
}

// Removes n characters from position at on.
void removeAt(bool quiet, int at, int n) {
  int len = lineLength();
  if (at < 0 || n <= 0 || at + n > len) return;
  moveCursor(quiet, at);
  std::memmove(sh->wkinst + at, sh->wkinst + at + n, static_cast<size_t>(len - at - n + 1));
  redrawTail(quiet, n);
}

// Moves n characters from position at into the kill buffer and removes them.
void killAt(bool quiet, int at, int n) {
  if (n <= 0) return;
  if (n + 1 > ed.killCap) {
    char* grown = static_cast<char*>(std::realloc(ed.kill, static_cast<size_t>(n + 1)));
    if (!grown) {
      wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NEW(%s) in %s:%d", "char", "../vkio",
           __LINE__);
      sh->noMemory = 1;
      return;
    }
    ed.kill = grown;
    ed.killCap = n + 1;
  }
  std::memcpy(ed.kill, sh->wkinst + at, static_cast<size_t>(n));
  ed.kill[n] = 0;
  removeAt(quiet, at, n);
}

// Replaces the whole line by text, the cursor at its end.
void replaceLine(bool quiet, const char* text) {
  int old = lineLength();
  int n = static_cast<int>(std::strlen(text));
  moveCursor(quiet, 0);
  if (n + 2 > sh->mnwkinst && !roomFor(n - old)) return;
  std::memcpy(sh->wkinst, text, static_cast<size_t>(n + 1));
  echo(quiet, sh->wkinst);
  if (old > n && !quiet) putdtse("", old - n);
  sh->editCursor = n;
}

void startLine(bool quiet) {
  ed.esc = 0;
  ed.shown = nullptr;
  int indent = 2 * sh->levelDepth;
  if (indent > 53) indent = 53;
  if (indent < 0) indent = 0;
  if (indent + 2 > sh->mnwkinst && !roomFor(indent)) indent = sh->mnwkinst - 2;
  std::memset(sh->wkinst, ' ', static_cast<size_t>(indent));
  sh->wkinst[indent] = 0;
  echo(quiet, sh->wkinst);
  sh->editCursor = indent;
  sh->edllStart = 0;
}

// ---- history recall

bool skipEntry(const S_HISTORY* h) {
  return !h->keyboard || !h->text || std::strcmp(h->text, sh->wkinst) == 0;
}

void showEntry(bool quiet, S_HISTORY* h) {
  ed.shown = h;
  replaceLine(quiet, h && h->text ? h->text : "");
}

void historyUp(bool quiet) {
  S_HISTORY* h = ed.shown ? ed.shown->prev : sh->historyCurrent;
  // Walk older past equal and non-typed lines; stop at the oldest.
  while (h && skipEntry(h) && h->prev) h = h->prev;
  if (!h) return;
  if (skipEntry(h) && ed.shown) return;  // nothing older differs
  showEntry(quiet, h);
}

void historyDown(bool quiet) {
  if (!ed.shown) return;
  S_HISTORY* h = ed.shown->next;
  while (h && skipEntry(h)) h = h->next;
  if (h) {
    showEntry(quiet, h);
  } else {
    ed.shown = nullptr;
    replaceLine(quiet, "");
  }
}

void escapeKey(bool quiet) {
  char a = ed.escc[0], b = ed.escc[1];
  ed.esc = 0;
  if (a != '[' && a != 'O') return;
  int len = lineLength();
  switch (b) {
    case 'A': historyUp(quiet); break;
    case 'B': historyDown(quiet); break;
    case 'D':
      if (sh->editCursor > 0) moveCursor(quiet, sh->editCursor - 1);
      break;
    case 'C':
      if (sh->editCursor < len) moveCursor(quiet, sh->editCursor + 1);
      break;
    case '3':
      if (a != '[') break;
      if (sh->editCursor < len) removeAt(quiet, sh->editCursor, 1);
      ed.esc = 3;  // terminals end the delete key with "~"
      break;
    default: break;
  }
  if (!quiet) std::fflush(out());
}

// Block-closing words move back by one indentation step.
void dedentClosing(bool quiet) {
  const char* p = sh->wkinst;
  while (*p == ' ') p++;
  static const char* const closing[] = {"else", "endif", "endfor", "endmacro", "endwhile"};
  bool match = false;
  for (const char* w : closing)
    if (std::strcmp(p, w) == 0) match = true;
  if (!match) return;
  int want = 2 * sh->levelDepth >= 54 ? 51 : 2 * sh->levelDepth - 2;
  if (want < 0) want = 0;
  int have = static_cast<int>(p - sh->wkinst);
  if (want == have) return;
  char word[16];
  std::snprintf(word, sizeof word, "%s", p);
  char line[80];
  std::snprintf(line, sizeof line, "%*s%s", want, "", word);
  replaceLine(quiet, line);
}

void controlKey(bool quiet, int c) {
  int len = lineLength();
  int at = sh->editCursor;
  switch (c) {
    case 127:
    case 8:
      if (at > 0) removeAt(quiet, at - 1, 1);
      break;
    case 4:
      if (at < len) removeAt(quiet, at, 1);
      break;
    case 21:
      killAt(quiet, 0, len);
      break;
    case 1: moveCursor(quiet, 0); break;
    case 5: moveCursor(quiet, len); break;
    case 11: killAt(quiet, at, len - at); break;
    case 23: {
      int end = at;
      while (end < len && sh->wkinst[end] == ' ') end++;
      while (end < len && sh->wkinst[end] != ' ') end++;
      killAt(quiet, at, end - at);
      break;
    }
    case 16:
    case 25:
      if (ed.kill) insertText(quiet, ed.kill, static_cast<int>(std::strlen(ed.kill)));
      break;
    case 15: ed.insert = !ed.insert; break;
    default: break;
  }
}

void printable(bool quiet, char c) {
  int len = lineLength();
  if (!ed.insert && sh->editCursor < len) {
    sh->wkinst[sh->editCursor] = c;
    if (!quiet) std::fputc(c, out());
    sh->editCursor++;
  } else {
    if (!roomForOne()) return;
    insertText(quiet, &c, 1);
  }
  dedentClosing(quiet);
}

// ---- terminal modes

struct termios savedModes;
int savedFd = -1;  // descriptor whose modes are saved, -1: none
struct sigaction oldActions[4];
bool caught[4];    // the signal's ending is caught while the terminal is raw
const int kFatal[4] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

// The last line read ended with Ctrl-C, which offers q to quit.
bool quitOffer = false;

void putBackActions() {
  for (int i = 0; i < 4; i++)
    if (caught[i]) sigaction(kFatal[i], &oldActions[i], nullptr);
  for (bool& c : caught) c = false;
}

void restoreModes() {
  if (savedFd < 0) return;
  tcsetattr(savedFd, TCSANOW, &savedModes);
  savedFd = -1;
  putBackActions();
}

// A signal that ends the process while the terminal is raw: the modes are
// put back first, then the signal takes its old course.
void onFatalSignal(int sig) {
  int saved = errno;
  if (savedFd >= 0) tcsetattr(savedFd, TCSANOW, &savedModes);
  savedFd = -1;
  putBackActions();
  raise(sig);
  errno = saved;
}

// Catches the signals that would end the process while the terminal is
// raw; one the engine handles itself (the interrupt) keeps its handler.
void catchFatalSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onFatalSignal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < 4; i++) {
    struct sigaction current;
    caught[i] = sigaction(kFatal[i], nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
                sigaction(kFatal[i], &sa, &oldActions[i]) == 0;
  }
}

void rawModes(int fd) {
  if (!isatty(fd) || tcgetattr(fd, &savedModes) != 0) return;
  struct termios t = savedModes;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  catchFatalSignals();
  savedFd = fd;
  tcsetattr(fd, TCSANOW, &t);
}

// The modes are put back however rdedll returns.
struct RawScope {
  explicit RawScope(int fd) { rawModes(fd); }
  ~RawScope() { restoreModes(); }
};

int readByte(int fd) {
  unsigned char c;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// Ctrl-C at the prompt: the line typed so far is dropped and q alone on
// the next line quits.
int offerQuit() {
  restoreModes();
  std::fputs("\n Enter q<cr> to quit VEK\n", stderr);
  std::fflush(stderr);
  sh->wkinst[0] = 0;
  quitOffer = true;
  return 0;
}

int rdedllInner(int mode) {
  int fd = sh->ttyInput;
  bool lineMode = mode == RDEDLL_LINE || mode == RDEDLL_QUIET_LINE;
  if (lineMode) quitOffer = false;
  if (mode != RDEDLL_LINE) sh->edllStart = 1;
  std::fflush(out());
  RawScope raw(fd);
  // A Ctrl-C typed after the last command ended but before the editor
  // took the keys reached the process as SIGINT from the cooked terminal;
  // nothing ran to take it, so it is the Ctrl-C at the prompt.
  if (lineMode && sh->userInterrupt && lastInterruptSignal() == SIGINT && isatty(fd)) {
    sh->interruptRequest = sh->userInterrupt = 0;
    return offerQuit();
  }
  if (lineMode && sh->edllStart) startLine(mode == RDEDLL_QUIET_LINE);
  std::fflush(out());
  for (;;) {
    if (sh->graphicsActive) rdgfll();
    if (mode == RDEDLL_ANSWER && sh->autoYes) return 'y';
    if (sh->editorPending) {
      char* text = sh->editorPending;
      sh->editorPending = nullptr;
      size_t n = std::strlen(text);
      bool ends = n > 0 && text[n - 1] == '\n';
      if (ends) {
        text[n - 1] = 0;
        edll(21);
      }
      wredll(text);
      std::free(text);
      if (ends) {
        newln();
        return 1;
      }
    }
    int c = readByte(fd);
    if (c < 0) {
      sh->terminalEnded = 1;
      if (lineMode) newln();
      return 0;
    }
    if (!lineMode) return c;
    if (c == '\n' || c == '\r') {
      newln();
      vkflush();
      return sh->wkinst[0] ? 1 : 0;
    }
    if (c == 3) return offerQuit();
    if (c == 18) Undo(cm_redo, 0);
    if (c == 26) {
      restoreModes();
      Undo(cm_undo, 0);
      return 1;
    }
    edll(mode == RDEDLL_QUIET_LINE ? (c | EDLL_QUIET) : c);
    vkflush();
  }
}

}  // namespace

// ---- the editor

void edll(int key) {
  if (!sh || !sh->wkinst) return;
  bool quiet = key & EDLL_QUIET;
  int c = key & 0xff;
  if (sh->edllStart) startLine(quiet);
  if (ed.esc == 1) {
    ed.escc[0] = static_cast<char>(c);
    ed.esc = 2;
    return;
  }
  if (ed.esc == 2) {
    ed.escc[1] = static_cast<char>(c);
    escapeKey(quiet);
    return;
  }
  if (ed.esc == 3) {
    ed.esc = 0;
    if (c == '~') return;
  }
  if (c == 27) {
    ed.esc = 1;
    return;
  }
  if (c == '\t') {
    completeLine(quiet);
  } else if (c < 32 || c == 127) {
    controlKey(quiet, c);
  } else {
    printable(quiet, static_cast<char>(c));
  }
  sh->lewkinst = lineLength();
}

bool quitOffered() { return quitOffer; }

int rdedll(int mode) {
  if (!sh || !sh->wkinst || sh->mnwkinst < 2) return 0;
  sh->editorReading = 1;
  int r = rdedllInner(mode);
  sh->editorReading = 0;
  sh->lewkinst = lineLength();
  return r;
}

int wredll_once(const char* text, int quiet) {
  for (const char* p = text; p && *p; p++) {
    edll(static_cast<unsigned char>(*p) | (quiet ? EDLL_QUIET : 0));
    sh->edllStart = 0;
  }
  return 0;
}

int wredll(const char* text) { return wredll_once(text, 0); }

void redrawPromptLine() {
  vekPrompt(0);
  std::fputs(sh->wkinst, out());
  bc(lineLength() - sh->editCursor);
  std::fflush(out());
}

// ---- the prompt

char* vekPrompt(unsigned long long flags) {
  static char buffer[1024 + 64];
  const char* tpl = nullptr;
  int type = WD_UNKNOWN;
  const S_VAST* p = static_cast<const S_VAST*>(fnimnaValue("s_vekPrompt", &type));
  if (type == WD_STRING && p) tpl = p->vu;
  if (!tpl) tpl = "vek/%o> ";
  bool count = !(flags & PROMPT_TEXT);
  if (count) promptCounter++;
  int n = 0;
  bool cut = false;
  auto add = [&](const char* s) {
    for (; *s && !cut; s++) {
      if (n >= 1024) {
        cut = true;
        break;
      }
      buffer[n++] = *s;
    }
  };
  for (const char* t = tpl; *t && !cut; t++) {
    if (*t != '%' || !t[1]) {
      char one[2] = {*t, 0};
      add(one);
      continue;
    }
    char piece[64];
    switch (*++t) {
      case '#': std::snprintf(piece, sizeof piece, "%d", promptCounter); add(piece); break;
      case '%': add("%"); break;
      case 'T': {
        time_t now = time(nullptr);
        struct tm tmv;
        localtime_r(&now, &tmv);
        std::strftime(piece, sizeof piece, "%H:%M:%S", &tmv);
        add(piece);
        break;
      }
      case 'e': add(s_energyTerms(0)); break;
      case 'o': add(sh->cuob && sh->cuob->name[0] ? sh->cuob->name : "def"); break;
      case 't': add(vk_s_time(piece, static_cast<long long>(ptime() - sh->startTime))); break;
      default: {
        char two[3] = {'%', *t, 0};
        add(two);
      }
    }
  }
  if (cut) {
    n = 1024;
    buffer[n - 2] = '.';
    buffer[n - 1] = '.';
  }
  buffer[n] = 0;
  if (flags & PROMPT_TEXT) return flags & PROMPT_STATIC ? buffer : msncpy(buffer, -1);
  std::fputs(buffer, out());
  std::fflush(out());
  return nullptr;
}

// ---- confirmation

int dtConfirm(const char* name, unsigned char* reset) {
  if (!settingOn("l_confirm") || !sh->keyboardInput) return 'Y';
  if (reset && *reset) {
    *reset = 0;
    sh->confirmAnswer = 0;
  }
  if (sh->confirmAnswer == 'A') return 'A';
  std::fprintf(out(), "  Delete %s ? [n/y/Quit/All] n", name ? name : "");
  bc(1);
  std::fflush(out());
  int c = rdedll(RDEDLL_KEY);
  int answer = c == 'A' ? 'A' : c == 'Q' ? 'Q' : (c == 'Y' || c == 'y') ? 'Y' : 0;
  std::fputs(answer == 'A' ? "All\n" : answer == 'Q' ? "Quit\n" : answer == 'Y' ? "Yes\n" : "No\n",
             out());
  std::fflush(out());
  sh->confirmAnswer = static_cast<unsigned char>(answer);
  return answer;
}

bool terminalInput() {
  if (!sh || sh->embedded || sh->terminalEnded || sh->inputFile != stdin) return false;
  const S_CMFI& src = sh->inputSource;
  if (src.textLevel >= 0 && src.textLevel < CMFI_TEXTS && src.texts[src.textLevel]) return false;
  return isatty(sh->ttyInput) && isatty(fileno(stdin));
}

// ---- terminal output

void vkputc(int c) { std::fputc(c, out()); }
void fw(int c) { std::fputc(c, out()); }
void vkputs(const char* text) { std::fputs(text, out()); }
void vkcr() { wrou("\r"); }
void newln() { std::fputc('\n', out()); }
void bc(int n) {
  for (int i = 0; i < n; i++) std::fputc('\b', out());
}
void putdtse(const char* text, int n) {
  if (text && *text) std::fputs(text, out());
  for (int i = 0; i < n; i++) std::fputc(' ', out());
  bc(n);
}
void putdtse_(const char* text, int n) { putdtse(text, n); }
void putdts(const char* text, int n) {
  putdtse(text, n);
  bc(text ? static_cast<int>(std::strlen(text)) : 0);
}
void putdts_(const char* text, int n) { putdts(text, n); }
void vkflush() { std::fflush(out()); }
void termflush() { std::fflush(out()); }

int clearscreen() {
  if (isatty(fileno(out()))) {
    std::fputs("\033[H\033[2J", out());
    std::fflush(out());
  }
  return 1;
}

int fnwwsz() {
  sh->termColumns = 80;
  sh->termLines = 24;
  struct winsize ws;
  int fd = fileno(out());
  if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col != 0 && ws.ws_row != 0) {
    sh->termColumns = ws.ws_col;
    sh->termLines = ws.ws_row;
  }
  return sh->termColumns;
}

double vk_time(double start) {
  struct tms t;
  times(&t);
  return static_cast<double>(t.tms_utime) / 100.0 - start;
}
