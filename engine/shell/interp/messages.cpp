// The engine's message writers: errors with their numbers, skip list and
// error format, warnings, the pager behind normal output, the closing
// message of the input buffer and the line and yes/no prompts. The pager
// state and the composition buffer are process-wide (one shell runs at a
// time).
#include "engine/shell/interp/messages.h"

#include <termios.h>  // for tcgetattr, tcsetattr
#include <unistd.h>   // for read, isatty

#include <cctype>   // for isdigit
#include <climits>  // for INT_MAX
#include <cstdio>   // for FILE, vfprintf, vsnprintf, fputs
#include <cstdlib>  // for malloc, realloc, free, strtol
#include <cstring>  // for strcmp, strchr, strstr, strlen, memcpy

#include "engine/shell/interp/nametable.h"
#include "engine/util/lineedit.h"  // fnwwsz
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"  // for NOMORE_MESSAGE

// The host's error channel. This default writes to the process's standard
// error; the plug-in host's own definition replaces it.
__attribute__((weak)) int winErrorMessagePopup(const char* format, va_list args) {
  if (std::strcmp(format, "INIT_WROU") == 0) return 1;
  std::vfprintf(stderr, format, args);
  return 1;
}

namespace {

// ---- fixed texts and sizes ----

const char kDefaultErrorFormat[] = " Error> %s";
const char kMore[] = "---more---";
// Formats longer than these are written straight to the stream instead of
// through the last-message buffers (80 % and 40 % of a buffer).
const size_t kWarningDirect = 3238;
const size_t kErrorDirect = 3238;
const size_t kInfoDirect = 1638;
// Module name of the writers' own allocations in the out-of-memory text.
const char kMessagesModule[] = "../vaarli";
const int kSearchText = 79;  // longest pager search text

// Option-flag bits that bclose tests.
const unsigned long long kFlagMute = 1ULL << 18;
const unsigned long long kFlagSimple = 1ULL << 30;
const unsigned long long kFlagError = 1ULL << 61;

// ---- process-wide state ----

char* fmt = nullptr;  // composition buffer of wrer, wroug and bclose
size_t lefmt = 0;     // its capacity

struct Pager {
  char* bf = nullptr;  // page buffer
  size_t capacity = 0;
  size_t lebf = 0;     // bytes held
  int nll = 0;         // lines counted in it
  int lecust = 0;      // current column
  int ny = 24;         // page height
  bool bufferOn = false;
  bool ignore = false; // the user quit: paged output is dropped
  bool icfn = false;   // search active
  char stfn[kSearchText + 1] = {0};
  int lestfn = 0;
};
Pager pager;

// ---- streams ----

FILE* outStream() { return sh && sh->fpou ? sh->fpou : stdout; }
FILE* errStream() { return sh && sh->fper ? sh->fper : stderr; }

// ---- settings (system variables of the current shell) ----

S_VAANY* setting(const char* name, int type) { return static_cast<S_VAANY*>(settingRecord(name, type)); }

bool logicalSetting(const char* name, bool fallback) {
  S_VAANY* r = setting(name, WD_LOGICAL);
  return r ? static_cast<S_VALO*>(r)->value != 0 : fallback;
}

S_VAST* stringSetting(const char* name) {
  return static_cast<S_VAST*>(setting(name, WD_STRING));
}

const char* stringValue(const char* name, const char* fallback) {
  S_VAST* r = stringSetting(name);
  return r ? (r->vu ? r->vu : "") : fallback;
}


// The error format in force. A value that parseErrorFormat rejects is
// replaced by a copy of the default first, so it can never consume
// arguments of its own.
const char* errorFormat() {
  static bool replacing = false;  // msncpy reports its own failure as an error
  S_VAST* r = stringSetting("s_errorFormat");
  if (!r) return kDefaultErrorFormat;
  const char* value = r->vu ? r->vu : "";
  if (parseErrorFormat(value)) return value;
  if (replacing) return kDefaultErrorFormat;
  replacing = true;
  char* copy = msncpy(kDefaultErrorFormat, -1);
  replacing = false;
  if (!copy) return kDefaultErrorFormat;
  if (r->vu && r->vu != sh->emptyText) free(r->vu);
  r->vu = copy;
  return copy;
}

// ---- terminal helpers ----

void flushOut() { std::fflush(outStream()); }

// Before a message goes to a channel of its own, the output printed so far
// goes out: a log of both channels (vkb s.vek > log 2>&1) then reads in
// the order the commands wrote it. One flush per message, none per line of
// output.
void orderAfterOutput(FILE* channel) {
  FILE* out = outStream();
  if (channel != out) std::fflush(out);
}

void beep() {
  if (!logicalSetting("l_beep", true)) return;
  std::fputc(7, errStream());
  std::fflush(errStream());
}

// Counts an error and rings the bell while the old count is below the limit.
void countError() {
  if (sh->errorCount++ < sh->beepLimit) beep();
}


// The descriptor keys are read from: the editor's, or standard input when
// commands do not come from the terminal.
int keyDescriptor() { return sh->interactiveInput ? sh->ttyInput : 0; }

// Whether a prompt can be answered: commands typed at the terminal, or, in
// the console, a script run while its standard input is a terminal. A
// script read from a file or a pipe without one takes the defaults.
bool someoneToAsk() { return sh->interactiveInput || (sh->promptAtTerminal && isatty(0)); }

// Terminal modes for one read; a descriptor that is no terminal is read
// as it stands.
struct TerminalMode {
  int fd;
  bool saved = false;
  termios old;
  TerminalMode(int descriptor, bool raw, bool echo) : fd(descriptor) {
    if (!isatty(fd) || tcgetattr(fd, &old) != 0) return;
    saved = true;
    termios t = old;
    if (raw) t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    if (raw || !echo) t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
  }
  ~TerminalMode() {
    if (saved) tcsetattr(fd, TCSANOW, &old);
  }
};

// One key; 0 at the end of input.
int readKey() {
  int fd = keyDescriptor();
  TerminalMode mode(fd, true, false);
  unsigned char c = 0;
  return read(fd, &c, 1) == 1 ? c : 0;
}

// One line into the shell's line buffer after the text it already holds,
// echoed on the output stream unless hidden or echoed by the terminal.
// 1 when the line ended with a line feed and is not empty, else 0.
int readLine(bool hidden) {
  int fd = keyDescriptor();
  TerminalMode mode(fd, false, !hidden);
  bool echo = !hidden && !mode.saved;
  int length = sh->wkinst ? static_cast<int>(std::strlen(sh->wkinst)) : 0;
  for (;;) {
    unsigned char c = 0;
    if (read(fd, &c, 1) != 1) return 0;
    if (c == '\n') {
      if (echo || hidden) std::fputc('\n', outStream());
      flushOut();
      return length > 0;
    }
    if (!sh->wkinst || length >= sh->mnwkinst - 2) continue;
    sh->wkinst[length++] = static_cast<char>(c);
    sh->wkinst[length] = 0;
    if (echo) std::fputc(c, outStream());
  }
}

// ---- out of memory in the writers' own buffers ----

// Hands one message to the host's error channel.
void popup(const char* format, ...) {
  va_list args;
  va_start(args, format);
  winErrorMessagePopup(format, args);
  va_end(args);
}

// Reported straight through the host's channel: the composition buffer
// itself may be what could not grow.
void reportNoMemory(size_t bytes, int line, bool grow) {
  char text[256];
  if (grow)
    std::snprintf(text, sizeof text, NOMORE_MESSAGE[5], "fmt", "char", static_cast<int>(bytes),
                  kMessagesModule, line);
  else
    std::snprintf(text, sizeof text, NOMORE_MESSAGE[1], "char", kMessagesModule, line);
  if (sh) {
    sh->noMemory = 1;
    sh->lastErrorCode = 1;
  }
  popup(" Error> %s\n", text);
}

// Makes room for needed bytes in the composition buffer; the first
// allocation adds firstExtra, a growth the old capacity.
bool reserveFmt(size_t needed, size_t firstExtra) {
  if (needed < lefmt) return true;
  size_t capacity = fmt ? needed + lefmt : needed + firstExtra;
  char* grown = static_cast<char*>(std::realloc(fmt, capacity));
  if (!grown) {
    reportNoMemory(capacity, __LINE__, fmt != nullptr);
    return false;
  }
  if (!fmt) grown[0] = 0;
  fmt = grown;
  lefmt = capacity;
  return true;
}

// fmt = errorFormat with its "%s" replaced by message, plus ending ("\n"
// or nothing). False when the buffer could not grow.
bool composeError(const char* format, const char* message, const char* ending,
                  size_t firstExtra) {
  const char* hole = std::strstr(format, "%s");
  size_t formatLength = std::strlen(format);
  size_t messageLength = std::strlen(message);
  if (!reserveFmt(formatLength + messageLength + std::strlen(ending) + 2, firstExtra))
    return false;
  if (hole) {
    size_t before = static_cast<size_t>(hole - format);
    std::memcpy(fmt, format, before);
    std::memcpy(fmt + before, message, messageLength);
    std::strcpy(fmt + before + messageLength, hole + 2);
  } else {
    std::strcpy(fmt, format);
  }
  std::strcat(fmt, ending);
  return true;
}

// ---- message numbers ----

// The number of a "[N]" at text, when text[1] is a digit and a "]" follows.
bool bracketNumber(const char* text, int* number) {
  if (text[0] != '[' || !std::isdigit(static_cast<unsigned char>(text[1])) ||
      !std::strchr(text, ']'))
    return false;
  long n = std::strtol(text + 1, nullptr, 10);
  *number = n > INT_MAX ? INT_MAX : static_cast<int>(n);
  return true;
}

void markIssued(int number) {
  if (number >= 0 && number < VK_ISSUED_MESSAGES)
    sh->issuedMessages[number / 8] |= static_cast<unsigned char>(1u << (number % 8));
}

// True when s_skipMessages names "[number]".
bool skipped(int number) {
  const char* skip = stringValue("s_skipMessages", "");
  if (!*skip) return false;
  char key[16];
  std::snprintf(key, sizeof key, "[%d]", number);
  return std::strstr(skip, key) != nullptr;
}

// Writes format with args into buffer (capacity VK_MESSAGE_TEXT) and then
// to stream; a format longer than direct, or a text that does not fit, is
// written straight to the stream.
int writeThroughBuffer(FILE* stream, char* buffer, size_t direct, const char* format,
                       va_list args) {
  orderAfterOutput(stream);
  if (std::strlen(format) > direct) return std::vfprintf(stream, format, args);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(buffer, VK_MESSAGE_TEXT, format, copy);
  va_end(copy);
  if (n < 0 || n >= VK_MESSAGE_TEXT) return std::vfprintf(stream, format, args);
  return std::fputs(buffer, stream);
}

// ---- pager ----

bool growPage(size_t needed) {
  if (needed <= pager.capacity) return true;
  size_t capacity = needed + pager.capacity;
  char* grown = static_cast<char*>(std::realloc(pager.bf, capacity));
  if (!grown) {
    reportNoMemory(capacity, __LINE__, pager.bf != nullptr);
    return false;
  }
  pager.bf = grown;
  pager.capacity = capacity;
  return true;
}

// Replaces the page buffer by an empty one of bytes; false after the
// out-of-memory message, with the page request dropped.
bool newPage(size_t bytes) {
  char* block = static_cast<char*>(std::realloc(pager.bf, bytes));
  if (!block) {
    reportNoMemory(bytes, __LINE__, pager.bf != nullptr);
    sh->pageRequest = 0;
    return false;
  }
  pager.bf = block;
  pager.capacity = bytes;
  pager.lebf = 0;
  return true;
}

size_t screenBytes() {
  return static_cast<size_t>(sh->termLines > 0 ? sh->termLines : 24) *
         static_cast<size_t>(sh->termColumns > 0 ? sh->termColumns : 80);
}

bool startPaging() {
  pager.bufferOn = true;
  fnwwsz();
  pager.ny = sh->termLines;
  if (!newPage(12 * screenBytes() + 1024)) return false;
  pager.nll = pager.lecust = 0;
  pager.ignore = false;
  pager.icfn = false;
  return true;
}

// Prints the page: with a search, the occurrences highlighted; a page
// without any occurrence is dropped. False when it was dropped.
bool printPage() {
  FILE* out = outStream();
  bool shown = true;
  if (pager.icfn && pager.lestfn > 0) {
    pager.bf[pager.lebf] = 0;
    const char* p = pager.bf;
    const char* hit = std::strstr(p, pager.stfn);
    shown = hit != nullptr;
    while (hit) {
      std::fwrite(p, 1, static_cast<size_t>(hit - p), out);
      prhigh(pager.stfn);
      p = hit + pager.lestfn;
      hit = std::strstr(p, pager.stfn);
    }
    if (shown) std::fputs(p, out);
  } else {
    std::fwrite(pager.bf, 1, pager.lebf, out);
  }
  flushOut();
  pager.lebf = 0;
  pager.lecust = 0;
  pager.nll = 0;
  return shown;
}

void flushPage() {
  if (pager.lebf > 0) printPage();
}

// Reads a search text after "find: "; false when nothing was typed.
bool askSearchText() {
  prhigh("find: ");
  if (!sh->wkinst) return false;
  sh->wkinst[0] = 0;
  if (!readLine(false)) return false;
  std::strncpy(pager.stfn, sh->wkinst, kSearchText);
  pager.stfn[kSearchText] = 0;
  pager.lestfn = static_cast<int>(std::strlen(pager.stfn));
  pager.icfn = pager.lestfn > 0;
  return pager.icfn;
}

// "---more---" and the user's key. 1 when the user quit.
int pageStop() {
  prhigh(kMore);
  int key = readKey();
  std::fputs("\b\b\b\b\b\b\b\b\b\b          \b\b\b\b\b\b\b\b\b\b", outStream());
  fnwwsz();
  pager.ny = sh->termLines;
  if (!newPage(screenBytes() + 1024)) return 0;
  switch (key) {
    case 'q':
      pager.ignore = true;
      pager.icfn = false;
      pager.nll = pager.lecust = 0;
      sh->pagerStop = 1;
      return 1;
    case '\n':
    case '\r':
      pager.ny = 3;
      pager.icfn = false;
      break;
    case 'n':
      if (pager.lestfn > 0) {
        pager.icfn = true;
        break;
      }
      askSearchText();
      break;
    case '/':
      askSearchText();
      break;
    default:
      pager.icfn = false;
  }
  return 0;
}

// Counts the columns and lines of added text; control sequences (ESC "["
// or the byte 0x9B, up to the first byte that is neither digit nor ";")
// take no room.
void countText(const char* p, const char* end) {
  int columns = sh->termColumns > 0 ? sh->termColumns : 80;
  while (p < end) {
    unsigned char c = static_cast<unsigned char>(*p++);
    if ((c == 27 && p < end && *p == '[') || c == 0x9B) {
      if (c == 27) ++p;
      while (p < end && (std::isdigit(static_cast<unsigned char>(*p)) || *p == ';')) ++p;
      if (p < end) ++p;
      continue;
    }
    if (c == '\t') {
      pager.lecust = (pager.lecust / 8 + 1) * 8;
    } else if (c == '\n') {
      ++pager.nll;
      pager.lecust = 0;
      continue;
    } else {
      ++pager.lecust;
    }
    if (pager.lecust > columns) {
      ++pager.nll;
      pager.lecust = 0;
    }
  }
}

bool appendBytes(const char* text, size_t n) {
  if (!growPage(pager.lebf + n + 1)) return false;
  std::memcpy(pager.bf + pager.lebf, text, n);
  pager.lebf += n;
  return true;
}

bool appendFormatted(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return true;
  if (!growPage(pager.lebf + static_cast<size_t>(n) + 1)) return false;
  std::vsnprintf(pager.bf + pager.lebf, static_cast<size_t>(n) + 1, format, args);
  pager.lebf += static_cast<size_t>(n);
  return true;
}

// The one conversion of a format with exactly one "%", when its letter is
// s or S; null otherwise.
const char* singleStringConversion(const char* format) {
  const char* percent = std::strchr(format, '%');
  if (!percent || std::strchr(percent + 1, '%')) return nullptr;
  const char* letter = percent + 1;
  while (*letter && !std::isalpha(static_cast<unsigned char>(*letter))) ++letter;
  return (*letter == 's' || *letter == 'S') ? letter : nullptr;
}

// Adds one output call's text to the page; flushes with the prompt when
// the page is full.
int addToPage(const char* format, va_list args) {
  if (pager.ignore) return 0;
  size_t start = pager.lebf;
  bool ok;
  if (!std::strchr(format, '%')) {
    ok = appendBytes(format, std::strlen(format));
  } else if (const char* letter = singleStringConversion(format)) {
    va_list copy;
    va_copy(copy, args);
    const char* arg = va_arg(copy, const char*);
    va_end(copy);
    if (!arg) arg = "(null)";
    const char* percent = std::strchr(format, '%');
    size_t before = static_cast<size_t>(percent - format);
    size_t argLength = std::strlen(arg);
    size_t after = std::strlen(letter + 1);
    size_t screen = static_cast<size_t>(pager.ny > 0 ? pager.ny : 0) *
                    static_cast<size_t>(sh->termColumns > 0 ? sh->termColumns : 80);
    if (before + pager.lebf + argLength + after < screen)
      ok = appendFormatted(format, args);
    else
      ok = appendBytes(format, before) && appendBytes(arg, argLength) &&
           appendBytes(letter + 1, after);
  } else {
    ok = appendFormatted(format, args);
  }
  if (!ok) return 0;
  countText(pager.bf + start, pager.bf + pager.lebf);
  if (pager.nll < pager.ny - 2) return 0;
  if (!printPage()) return 0;
  return pageStop();
}

int writeDirect(const char* format, va_list args) {
  return std::vfprintf(outStream(), format, args) < 0 ? 1 : 0;
}

}  // namespace

void prhigh(const char* text) {
  std::fprintf(outStream(), "\033[7m%s\033[m", text);
  flushOut();
}

// ---- output ----

int wrouv(const char* format, va_list args) {
  if (!sh) return writeDirect(format, args);
  if (std::strcmp(format, "INIT_WROU") == 0) {
    pager.bufferOn = false;
    sh->pageRequest = 0;
    flushPage();
    return 0;
  }
  if (pager.bufferOn && sh->pageRequest) return addToPage(format, args);
  if (sh->pageRequest && !pager.bufferOn && sh->isTerminal &&
      logicalSetting("l_bufferedOutput", false)) {
    if (!startPaging()) return 0;
    return addToPage(format, args);
  }
  if (!sh->pageRequest && pager.bufferOn) {
    pager.bufferOn = false;
    flushPage();
  }
  return writeDirect(format, args);
}

int wrou(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = wrouv(format, args);
  va_end(args);
  return r;
}

// ---- errors ----

int wrer_v(int mode, const char* format, va_list args) {
  if (!sh) {
    std::vprintf(format, args);
    return 0;
  }
  if (std::strcmp(settingWord("errorAction", "break"), "none") != 0) sh->exitStatus = 1;
  sh->lastErrorCode = 1;
  setSettingLogical("GRAPHICS.l_redraw", 1);
  int number = 0;
  if (std::strlen(format) > 2 && bracketNumber(format, &number)) {
    if (logicalSetting("l_bug", false)) std::printf(" Debug> error_code = %d\n", number);
    sh->lastErrorCode = number;
    markIssued(number);
    if (skipped(number)) return 0;
  }
  const char* prefix = "%s";
  size_t firstExtra = 260;
  if (mode == WRER_FORMATTED) {
    prefix = errorFormat();
    if (!*prefix) return 0;
    countError();
    firstExtra = 258;
  }
  if (!composeError(prefix, format, "", firstExtra)) return 0;
  size_t length = std::strlen(fmt);
  if (length > 0 && fmt[length - 1] == '$')
    fmt[length - 1] = 0;
  else
    std::strcat(fmt, "\n");
  orderAfterOutput(errStream());
  // Error(string) answers the last error as it was printed.
  va_list kept;
  va_copy(kept, args);
  std::vsnprintf(sh->lastErrorText, sizeof sh->lastErrorText, fmt, kept);
  va_end(kept);
  winErrorMessagePopup(fmt, args);
  if (std::strstr(format, "buffer space")) {
    wrwarn("  To change the default buffer size create or change ./vek.cfg file to include, "
           "for example\n");
    wrwarn("BufferSpace  %ld\n#BufferSpace %ld  currently\n", 2 * sh->BufferSpace,
           sh->BufferSpace);
  } else if (std::strstr(format, "many sequences")) {
    wrwarn("  To change the max. number of sequences create or modify ./vek.cfg file to "
           "include:\n");
    wrwarn("MnSequences  %d\n#MnSequences %d  currently\n", 3 * sh->MnSequences,
           sh->MnSequences);
  }
  return 0;
}

int wrer(const char* format, ...) {
  va_list args;
  va_start(args, format);
  wrer_v(WRER_FORMATTED, format, args);
  va_end(args);
  return 0;
}

int wrerg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  wrer_v(WRER_FORMATTED, format, args);
  va_end(args);
  return 0;
}

int wroug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  wrer_v(WRER_PLAIN, format, args);
  va_end(args);
  return 0;
}

int parseErrorFormat(const char* text) {
  const char* percent = std::strchr(text, '%');
  if (!percent) return 1;
  return percent[1] == 's' && !std::strchr(percent + 1, '%');
}

// ---- warnings ----

int wrwarnv(const char* format, va_list args) {
  if (!sh) return std::vfprintf(stderr, format, args);
  sh->warningFlag = 1;
  int number = 0;
  if (std::strlen(format) > 11 && bracketNumber(format + 10, &number)) {
    markIssued(number);
    if (skipped(number)) return 0;
  }
  return writeThroughBuffer(errStream(), sh->lastWarningText, kWarningDirect, format, args);
}

int wrwarn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = wrwarnv(format, args);
  va_end(args);
  return r;
}

// ---- callbacks of the library classes ----

// The text is an argument of the format, never the format: a percent sign
// or a leading "[N]" reaches the channel unchanged.
int wrou_info_strz(const char* text) { return wrou(" Info> %s\n", text ? text : ""); }

int wrwarn_cond_strz(const char* text) {
  if (settingOn("l_warn")) wrwarn(" Warning> %s\n", text ? text : "");
  return 1;
}

int wrer_strz(const char* text) { return wrer("%s", text ? text : ""); }

// ---- closing the input buffer ----

int bclose(unsigned long long flags, const char* format, ...) {
  if (!sh) return (flags & kFlagError) ? 0 : 1;
  bool error = (flags & kFlagError) != 0;
  if (error) {
    countError();
    sh->lastErrorCode = 1;
    sh->lastErrorText[0] = 0;
  }
  if (format) {
    va_list args;
    va_start(args, format);
    FILE* err = errStream();
    if (error) {
      const char* prefix = errorFormat();
      if (*prefix && composeError(prefix, format, "\n", 256))
        writeThroughBuffer(err, sh->lastErrorText, kErrorDirect, fmt, args);
    } else if (!(flags & kFlagMute) && logicalSetting("l_info", true)) {
      if (composeError("%s", format, "\n", 256))
        writeThroughBuffer(err, sh->lastInfoText, kInfoDirect, fmt, args);
    }
    va_end(args);
    std::fflush(err);
  }
  if (!(flags & kFlagSimple)) {
    free(sh->gbfibf);
    sh->gbfibf = nullptr;
    sh->gbfipo = nullptr;
  }
  return error ? 0 : 1;
}

// ---- prompts ----

// A prompt with nobody to answer (someoneToAsk): the input is the
// script's own, so the prompt takes the default it offers and says so in
// one information line.
static void promptWithoutTerminal(const char* format, va_list args, const char* answer) {
  if (!logicalSetting("l_info", true)) return;
  char prompt[256];
  std::vsnprintf(prompt, sizeof prompt, format, args);
  size_t n = std::strlen(prompt);
  while (n > 0 && (prompt[n - 1] == ' ' || prompt[n - 1] == '\n' || prompt[n - 1] == ':' || prompt[n - 1] == '?'))
    prompt[--n] = 0;
  const char* text = prompt[0] == ' ' ? prompt + 1 : prompt;
  wrou(" Info> %s: no terminal to answer, the default \"%s\" is taken\n", text, answer);
}

int askStringv(const char* initial, const char* format, va_list args) {
  if (!sh) return 1;
  bool hidden = std::strncmp(format, "/p", 2) == 0;
  if (hidden) format += 2;
  if (!someoneToAsk()) {
    if (sh->wkinst) {
      std::strncpy(sh->wkinst, initial ? initial : "", static_cast<size_t>(sh->mnwkinst - 2));
      sh->wkinst[sh->mnwkinst - 2] = 0;
    }
    promptWithoutTerminal(format, args, hidden || !initial ? "" : initial);
    return sh->wkinst && sh->wkinst[0] ? 0 : 1;
  }
  FILE* err = errStream();
  orderAfterOutput(err);
  std::vfprintf(err, format, args);
  std::fflush(err);
  int level = sh->levelDepth;
  sh->levelDepth = 0;
  if (sh->wkinst) {
    sh->wkinst[0] = 0;
    if (initial) {
      std::strncpy(sh->wkinst, initial, static_cast<size_t>(sh->mnwkinst - 2));
      sh->wkinst[sh->mnwkinst - 2] = 0;
      std::fputs(sh->wkinst, outStream());
      flushOut();
    }
  }
  int typed = readLine(hidden);
  sh->levelDepth = level;
  return typed ? 0 : 1;
}

int askString(const char* initial, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = askStringv(initial, format, args);
  va_end(args);
  return r;
}

int askString_g(const char* initial, const char* format, ...) {
  // No desktop GUI is ever attached to this engine, so the terminal prompt
  // answers.
  va_list args;
  va_start(args, format);
  int r = askStringv(initial, format, args);
  va_end(args);
  return r;
}

int vkConfirm(int defaultYes, const char* format, ...) {
  if (!sh) return defaultYes ? 1 : 0;
  if (!someoneToAsk()) {
    va_list args;
    va_start(args, format);
    promptWithoutTerminal(format, args, defaultYes ? "y" : "n");
    va_end(args);
    return defaultYes ? 1 : 0;
  }
  FILE* err = errStream();
  orderAfterOutput(err);
  va_list args;
  va_start(args, format);
  std::vfprintf(err, format, args);
  va_end(args);
  std::fprintf(err, "[y/n] %s", defaultYes ? "y" : "n");
  std::fputc('\b', err);
  beep();
  std::fflush(err);
  sh->autoYes = 0;
  int key = readKey();
  sh->autoYes = 0;
  bool yes = defaultYes ? (key != 'n' && key != 'N') : (key == 'y' || key == 'Y');
  std::fputs(yes ? "Yes\n" : "No\n", outStream());
  return yes ? 1 : 0;
}

// The base library's view of the " Info> " switch (base/io/kivengine.h).
bool kivInfoMessagesOn() { return sh && logicalSetting("l_info", true); }

// The base library's view of the engine's home directory: the current text
// of the home-directory setting (the spell-check word list lives there).
const char* kivHomeDirectory() {
  const char* home = sh ? settingText("s_vekhome") : nullptr;
  return home ? home : "";
}
