// The command-line reader: bfgets cuts the next command or line out of a
// command source's text; rdcmll assembles one finished command from the
// history, the current source, its stream or the terminal.
#include "engine/util/cmdreader.h"

#include <cctype>   // for isspace
#include <climits>  // for INT_MAX
#include <cstdio>   // for fgets
#include <cstdlib>  // for free
#include <cstring>  // for memcpy, memset, strchr, strlen

#include "engine/projectfile/autosave.h"  // checkWriteAutosave
#include "engine/shell/interp/cmfile.h"
#include "engine/util/lineedit.h"  // rdedll, vekPrompt, quitOffered
#include "engine/shell/interp/preproc.h"
#include "engine/shell/interp/interrupt.h"  // for vkExitVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wordptr.h"

namespace {

// Where continued lines are joined; kept for the life of the process and
// exchanged with sh->wkinst whenever lines were joined.
char* lost = nullptr;
int mnlost = 0;

bool evenBackslashesBefore(const char* text, const char* p) {
  int n = 0;
  while (p > text && p[-1] == '\\') {
    p--;
    n++;
  }
  return n % 2 == 0;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Frees the typed line's texts and clears the record but its quote flags.
void resetTerminalSource() {
  S_CMFI* ts = &sh->terminalSource;
  for (int i = 0; i < CMFI_TEXTS && ts->texts[i]; i++) free(ts->texts[i]);
  free(ts->fileName);
  unsigned char dq = ts->inDoubleQuote, sq = ts->inSingleQuote;
  memset(ts, 0, sizeof *ts);
  ts->inDoubleQuote = dq;
  ts->inSingleQuote = sq;
}

bool isQuitAnswer(const char* text) {
  while (isspace((unsigned char)*text)) text++;
  if (*text != 'q') return false;
  for (text++; *text; text++)
    if (!isspace((unsigned char)*text)) return false;
  return true;
}

// The next command of the typed line, reading a new line from the line
// editor when the last one is used up; false when there is none. The
// editor may have grown the buffer: *capacity is what the piece was cut to.
bool readTerminalPiece(int* capacity, int joined) {
  S_CMFI* ts = &sh->terminalSource;
  sh->wkinst[0] = 0;
  sh->edllStart = 1;
  if (!bfgets(sh->wkinst, *capacity, ts)) {
    if (joined == 0) vekPrompt(0);
    bool offered = quitOffered();
    if (!rdedll(RDEDLL_LINE) && joined == 0) return false;
    // An interrupt that came while nothing ran is not meant for this line.
    sh->interruptRequest = sh->userInterrupt = 0;
    // After Ctrl-C at the prompt, q alone is the quit its notice offers.
    char* line = offered && isQuitAnswer(sh->wkinst) ? msncpy("quit", -1) : msncpy(sh->wkinst, -1);
    if (!line) return false;
    resetTerminalSource();
    ts->texts[0] = line;
    *capacity = sh->mnwkinst - 1;
    if (!bfgets(sh->wkinst, *capacity, ts)) return false;
  }
  sh->moreOnLine = ts->texts[0] && ts->texts[0][ts->offsets[0]] ? 1 : 0;
  return true;
}

// A piece of the current source's text (through the preprocessor) or of
// its stream; false at the end of the input.
bool readSourcePiece(int capacity) {
  S_CMFI* src = &sh->inputSource;
  if (src->texts[src->textLevel]) return p_bfgets(sh->wkinst, capacity, src) != nullptr;
  FILE* fp = sh->inputFile;
  // After quit at the terminal the standard input is not read again.
  if (!fp || (fp == stdin && (sh->embedded || sh->terminalEnded))) return false;
  return fgets(sh->wkinst, capacity + 1, fp) != nullptr;
}

// Where a line's command ends: quoted texts are skipped and a "#" outside
// them starts a comment. The scan goes on piece by piece over a line
// longer than the buffer, so a quote or a comment may span a cut.
struct Scan {
  int at = 0;          // the next character to look at
  char quote = 0;      // the open quote, 0 outside quotes
  bool escaped = false;
  int quoteStart = 0;  // where the open quote stands
  bool comment = false;
};

// Scans line from s.at; a comment is cut off (a NUL at its "#"). With
// complete, the line has no more pieces: an unclosed quote then counts as
// one character and the scan goes on after it.
void scanLine(char* line, Scan& s, bool complete) {
  while (!s.comment) {
    char c = line[s.at];
    if (!c) {
      if (!s.quote || !complete) return;
      s.at = s.quoteStart + 1;
      s.quote = 0;
      continue;
    }
    if (s.quote) {
      if (c == '\\') {
        s.escaped = !s.escaped;
      } else {
        if (c == s.quote && !s.escaped) s.quote = 0;
        s.escaped = false;
      }
    } else if (c == '"' || c == '\'') {
      s.quote = c;
      s.quoteStart = s.at;
      s.escaped = false;
    } else if (c == '#') {
      line[s.at] = 0;
      s.comment = true;
      return;
    }
    s.at++;
  }
}

// Room in lost for joined + more characters and a NUL.
bool growLost(int joined, int more) {
  if ((long long)joined + more < (long long)mnlost - 1) return true;
  long long capacity = ((long long)mnlost + more) * 3 / 2 + 2;
  if (capacity < (long long)joined + more + 2) capacity = (long long)joined + more + 2;
  if (capacity > INT_MAX) capacity = -1;  // fails like an exhausted heap
  if (!NRENEW(lost, char, capacity)) {
    vkExitVEK(1);
    return false;
  }
  mnlost = (int)capacity;
  return true;
}

// Puts n characters at offset at of lost, NUL after them.
bool putInLost(int at, const char* text, int n) {
  if (!growLost(at, n)) return false;
  memmove(lost + at, text, (size_t)n);
  lost[at + n] = 0;
  return true;
}

bool setRawLine(const char* text, int length) {
  char* line = msncpy(text, length);
  if (!line) {
    vkExitVEK(1);
    return false;
  }
  free(sh->rawLine);
  sh->rawLine = line;
  if ((long long)sh->workLineSize <= 2LL * length) {
    char* work = msnew(2 * length + 1);
    if (!work) {
      vkExitVEK(1);
      return false;
    }
    free(sh->workLine);
    sh->workLine = work;
    sh->workLineSize = 2 * length + 2;
  }
  return true;
}

// Exchanges the joined text in lost with the line buffer.
void takeJoined(int joined) {
  char* buffer = sh->wkinst;
  int capacity = sh->mnwkinst;
  sh->wkinst = lost;
  sh->mnwkinst = mnlost;
  lost = buffer;
  mnlost = capacity;
  sh->lewkinst = joined;
}

int trimmedLength(const char* text) {
  int n = (int)strlen(text);
  while (n > 0 && isspace((unsigned char)text[n - 1])) n--;
  return n;
}

// Reads one command into wkinst; its length, 0 for an empty command,
// or -1 at the end of the input. A line longer than the buffer comes in
// pieces that are put together in lost exactly as written; lines
// continued with a backslash are joined there without their leading
// white space. A command of a single short line stays in wkinst.
int readCommand() {
  sh->moreOnLine = 0;
  int joined = 0;       // characters of the command in lost
  int lines = 0;        // lines joined in lost
  int pending = -1;     // length of the long line in progress after joined, -1 none
  Scan scan;
  for (;;) {
    int capacity = sh->mnwkinst - 1;
    bool got = sh->keyboardInput ? readTerminalPiece(&capacity, joined + (pending > 0 ? pending : 0))
                                 : readSourcePiece(capacity);
    if (!got) {
      // The input ended: a line it cut short or left continued is complete.
      if (pending < 0 && lines == 0) return -1;
      sh->wkinst[0] = 0;
    }
    char* piece = sh->wkinst;
    int n = (int)strlen(piece);
    bool lineEnd = n > 0 && isLineEnd(piece[n - 1]);
    if (lineEnd) piece[--n] = 0;
    bool partial = got && !lineEnd && n >= capacity;
    char* line = piece;
    if (partial || pending >= 0) {
      if (pending < 0) pending = 0;
      // After a comment the rest of a long line is dropped unread.
      if (!scan.comment) {
        if (!putInLost(joined + pending, piece, n)) return -1;
        pending += n;
      }
      line = lost + joined;
      if (partial) {
        scanLine(line, scan, false);
        if (scan.comment) pending = scan.at;
        continue;
      }
    }
    scanLine(line, scan, true);
    scan = Scan();
    int length = trimmedLength(line);
    line[length] = 0;
    bool continued = length > 0 && line[length - 1] == '\\';
    if (continued) line[--length] = 0;
    if (!continued && lines == 0 && line == piece) {
      sh->lewkinst = length;  // a single short line
      return length;
    }
    const char* text = line;
    if (continued || lines > 0)
      while (*text && isspace((unsigned char)*text)) text++;
    int kept = length - (int)(text - line);
    if (!putInLost(joined, text, kept)) return -1;
    joined += kept;
    lines++;
    pending = -1;
    if (!got || !continued || length == 0) break;
    if (sh->keyboardInput) done("?> ");
  }
  takeJoined(joined);
  return joined;
}

// Whether the piece's first word is the keyword unix followed by a blank.
bool startsUnixCommand(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return std::strncmp(p, "unix", 4) == 0 && (p[4] == ' ' || p[4] == '\t');
}

}  // namespace

char* bfgets(char* buffer, int capacity, S_CMFI* source) {
  if (!source || source->textLevel < 0 || source->textLevel >= CMFI_TEXTS) return nullptr;
  int level = source->textLevel;
  char* text = source->texts[level];
  if (!text || capacity < 1) return nullptr;
  const char* start = text + source->offsets[level];
  if (!*start) return nullptr;
  const bool lineMode = source->lineMode & CMFI_LINE_MODE;
  // The unix command's argument is the raw rest of its line: a ";" there
  // belongs to the system shell.
  const bool unixLine = startsUnixCommand(start);
  const char* p = start;
  int n = 0;
  bool comment = false, selection = false, ended = false;
  while (*p && n < capacity) {
    char c = *p;
    if (isLineEnd(c)) {
      p += (c == '\r' && p[1] == '\n') ? 2 : 1;
      buffer[n++] = '\n';
      ended = true;
      break;
    }
    if (!lineMode && !comment) {
      bool quoted = source->inDoubleQuote || source->inSingleQuote;
      if (c == '#' && !quoted) {
        comment = true;
      } else if (c == '"' && !source->inSingleQuote && !selection &&
                 evenBackslashesBefore(text, p)) {
        source->inDoubleQuote = !source->inDoubleQuote;
      } else if (c == '\'' && !source->inDoubleQuote && !selection &&
                 evenBackslashesBefore(text, p)) {
        source->inSingleQuote = !source->inSingleQuote;
      } else if (!quoted && strchr("aAvV", c) && p[1] == '_') {
        selection = true;
      } else if (!quoted && selection && strchr(" ()=&|", c)) {
        selection = false;
      } else if (c == ';' && !quoted && !unixLine) {
        p++;
        buffer[n++] = '\n';
        ended = true;
        break;
      }
    }
    buffer[n++] = c;
    p++;
  }
  source->offsets[level] += (int)(p - start);
  buffer[n] = 0;
  bool continues = (!ended && *p) || (n > 0 && buffer[n - 1] == '\\') ||
                   (ended && n > 1 && buffer[n - 2] == '\\');
  if (!lineMode && !continues) source->inDoubleQuote = source->inSingleQuote = 0;
  return buffer;
}

int rdcmll() {
  if (!sh || !sh->wkinst || sh->mnwkinst < 2) return 0;
  p_clearRefusedInclude();
  if (!sh->recordHistory) {
    const S_HISTORY* entry = sh->historyCurrent;
    if (!entry || !entry->text) return 0;
    if (!setRawLine(entry->text, (int)strlen(entry->text))) return 0;
  } else {
    int length;
    while ((length = readCommand()) == 0) {
      if (sh->keyboardInput) return 0;  // an empty typed line
      // A refused #include is the line read: the loop fails it.
      if (const char* refused = p_refusedInclude())
        return setRawLine(refused, (int)strlen(refused)) ? 1 : 0;
    }
    if (length < 0) return 0;
    if (!setRawLine(sh->wkinst, length)) return 0;
  }
  // A command typed at the terminal is where a periodic autosave may run.
  if (sh->keyboardInput) checkWriteAutosave();
  return (unsigned char)sh->rawLine[0];
}
