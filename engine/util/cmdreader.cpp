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
#include "engine/util/lineedit.h"  // rdedll, vekPrompt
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

// The next command of the typed line, reading a new line from the line
// editor when the last one is used up; false when there is none.
bool readTerminalPiece(int capacity, int joined) {
  S_CMFI* ts = &sh->terminalSource;
  sh->wkinst[0] = 0;
  sh->edllStart = 1;
  if (!bfgets(sh->wkinst, capacity, ts)) {
    if (joined == 0) vekPrompt(0);
    if (!rdedll(RDEDLL_LINE) && joined == 0) return false;
    char* line = msncpy(sh->wkinst, -1);
    if (!line) return false;
    resetTerminalSource();
    ts->texts[0] = line;
    if (!bfgets(sh->wkinst, capacity, ts)) return false;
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

// Cuts the piece before a comment (quoted texts skipped) and, unless it
// goes on in the next piece, drops its trailing white space. True when a
// comment was found.
bool cutCommand(char* piece, bool trimEnd) {
  bool comment = false;
  for (char* p = piece; *p;) {
    if (*p == '"' || *p == '\'') {
      char* close = *p == '"' ? s_dquote(p + 1) : s_squote(p + 1);
      p = close ? close + 1 : p + 1;
    } else if (*p == '#') {
      *p = 0;
      comment = true;
      break;
    } else {
      p++;
    }
  }
  if (trimEnd || comment) {
    int n = (int)strlen(piece);
    while (n > 0 && isspace((unsigned char)piece[n - 1])) n--;
    piece[n] = 0;
  }
  return comment;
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

int appendToLost(int joined, const char* piece, bool stripLead) {
  if (stripLead)
    while (*piece && isspace((unsigned char)*piece)) piece++;
  int n = (int)strlen(piece);
  if (!growLost(joined, n)) return -1;
  memcpy(lost + joined, piece, (size_t)n);
  lost[joined + n] = 0;
  return joined + n;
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

// Reads one command into wkinst; its length, 0 for an empty command,
// or -1 at the end of the input.
int readCommand() {
  sh->moreOnLine = 0;
  int joined = 0;
  bool anyJoined = false;
  bool inComment = false;    // a comment began in a piece of this line
  bool prevPartial = false;  // the last piece stopped mid-line
  for (;;) {
    int capacity = sh->mnwkinst - 1;
    bool partial = false;
    char* piece = sh->wkinst;
    if (sh->keyboardInput) {
      if (!readTerminalPiece(capacity, joined)) return -1;
    } else {
      if (!readSourcePiece(capacity)) return -1;
      int n = (int)strlen(piece);
      bool lineEnd = n > 0 && isLineEnd(piece[n - 1]);
      if (lineEnd) {
        if (inComment) piece[0] = 0;  // the rest of a long comment line
        else piece[n - 1] = 0;
        inComment = false;
      } else if (inComment) {
        continue;
      } else {
        partial = n >= capacity;  // the line is longer than the buffer
      }
    }
    bool comment = cutCommand(piece, !partial);
    if (comment && partial) inComment = true;
    bool stripLead = !prevPartial;
    if (!piece[0] && partial) continue;
    int n = (int)strlen(piece);
    // A backslash at a cut of a long line is text, not a continuation.
    bool continued = !partial && n > 0 && piece[n - 1] == '\\';
    if (!partial && !continued) {
      if (anyJoined && (joined = appendToLost(joined, piece, stripLead)) < 0) return -1;
      break;
    }
    if (continued) {
      piece[--n] = 0;
      if (n == 0) {
        if (anyJoined && (joined = appendToLost(joined, piece, stripLead)) < 0) return -1;
        break;
      }
    }
    if ((joined = appendToLost(joined, piece, stripLead)) < 0) return -1;
    anyJoined = true;
    prevPartial = partial;
    if (sh->keyboardInput) done("?> ");
  }
  if (anyJoined) takeJoined(joined);
  else sh->lewkinst = (int)strlen(sh->wkinst);
  return sh->lewkinst;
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
