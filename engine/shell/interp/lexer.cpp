// The command lexer: alias substitution, the unix raw argument, $
// substitution, tokenising into command words, the token cache that
// replayed history lines are rebuilt from, and the resolution pass.
#include "engine/shell/interp/lexer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/select.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // for unlinkWord
#include "engine/shell/vars/vkvars.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

// Turns a raw command line into a linked chain of typed words in sh->wordPool and gives the words
// their constant values or live records. azcmll is the way in: it replays the token cache of the
// current history entry when there is one, and otherwise rewrites sh->workLine in place, aliases
// before $ values, and splits the result into tokens. Both routes end in resolve, except that an
// alias definition stops after one word. The steps share state through sh: cacheLine says whether
// the tokens may be kept, dollarPieces holds values too long for the line, and classifiedWord
// names the word that vkfnwd fills in.
char* unixArgument = nullptr;

namespace {

// The line being lexed lives in workLine, which the command-line reader
// keeps larger than twice the command: substitutions may grow it so far.
int lineCapacity() { return sh->workLineSize > 0 ? sh->workLineSize : VK_LINE_SIZE; }
// Apart from the blank and the comma, which tokenise skips itself, these characters must all be
// known to operatorAt. One that is not would give tokenise an empty plain token, and its loop
// would stop advancing.
const char kNameEnds[] = " []{}:()=&^|+-*/<>,!~";  // end a token or $name


bool isNameEnd(char c) { return c == 0 || strchr(kNameEnds, c) != nullptr; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char* arithText(long code) {
  return code >= 0 && code < VK_N_ARITHMS ? sh->arithWords[code] : "";
}


// Replaces n bytes at position at of the line by the given text. Fails
// (line unchanged) when the result would not fit workLine.
bool spliceLine(char* line, int at, int n, const char* text, int textLength) {
  int length = (int)strlen(line);
  // The comparison is >= because the terminator needs a byte too: with a capacity of 10 the result
  // may have at most 9 characters.
  if (length - n + textLength >= lineCapacity()) return false;
  // The tail moves before the text is copied in, and the extra byte carries the terminator along.
  // The ranges can overlap, hence memmove.
  memmove(line + at + textLength, line + at + n, length - at - n + 1);
  memcpy(line + at, text, textLength);
  return true;
}

// ---- words and the quoted texts inside them

// End of the blank-delimited word starting at p (quoted texts skipped);
// -1 after [506] for an unclosed double quote.
int wordEnd(const char* line, int p) {
  while (line[p] && line[p] != ' ') {
    if (line[p] == '"') {
      const char* close = strchr(line + p + 1, '"');
      if (!close) return wrer("[506] unbalanced double quotes"), -1;
      p = (int)(close - line) + 1;
    } else if (line[p] == '\'') {
      const char* close = strchr(line + p + 1, '\'');
      // An unclosed single quote counts as an ordinary character, so an apostrophe inside a word
      // is no error here.
      p = close ? (int)(close - line) + 1 : p + 1;
    } else {
      p++;
    }
  }
  return p;
}

int skipBlanks(const char* line, int p) {
  while (line[p] == ' ') p++;
  return p;
}

// The n-th (1-based) word from position p: its start and end, or false.
bool nthWord(const char* line, int p, int n, int* start, int* end) {
  for (int k = 1;; k++) {
    p = skipBlanks(line, p);
    if (!line[p]) return false;
    int e = wordEnd(line, p);
    if (e < 0) return false;
    if (k == n) {
      *start = p;
      *end = e;
      return true;
    }
    p = e;
  }
}

// Gives a pointer into sh->aliases, or null when the length characters at text are no alias name.
// The text needs no terminator, so callers can pass a piece of the line directly.
const S_ALIAS* aliasNamed(const char* text, int length) {
  int i = vkfnty(WD_ALIAS, text, length);
  return i >= 0 ? &sh->aliases[i] : nullptr;
}

// ---- alias substitution by words

// Expands the alias text for the word [start, end): $N takes the N-th word
// after it (blanked out of the rest), $0 the whole rest (then dropped).
// Rebuilds the line; *resume is where substitution goes on.
bool expandAlias(char* line, int start, int end, const S_ALIAS* alias, int* resume) {
  // Works on a copy of what follows the alias word, since the line itself is overwritten at the
  // end. With alias text "color $1", the line "c red all" gives out = "color red" and leaves rest
  // as blanks followed by "all", so the line becomes "color red", the blanks and "all".
  std::string rest(line + end);
  std::string out;
  bool dropRest = false;
  for (const char* a = alias->text; *a; a++) {
    if (*a != '$' || !isDigit(a[1])) {
      out += *a;
      continue;
    }
    long n = 0;
    while (isDigit(a[1])) {
      // The bound keeps n below 1000000 however many digits follow, so it cannot overflow; the
      // surplus digits are still consumed.
      if (n < 100000) n = n * 10 + (a[1] - '0');
      a++;
    }
    if (n == 0) {
      out += rest;
      dropRest = true;
      if (start + (int)out.size() >= lineCapacity())
        return wrer("[509] too many aliases in  %s", sh->rawLine), false;
      continue;
    }
    int ws, we;
    // A $N without a matching word vanishes from the expansion and is not an error.
    if (!nthWord(rest.c_str(), 0, (int)n, &ws, &we)) continue;
    out.append(rest, ws, we - ws);
    if (start + (int)out.size() >= lineCapacity())
      return wrer("[508] too many aliases in  %s", sh->rawLine), false;
    for (int k = ws; k < we; k++) rest[k] = ' ';  // blank the used word out
  }
  if (dropRest) rest = " ";
  // Checked before either memcpy, so that a failing expansion leaves the line as it was.
  // Substitution goes on behind the inserted text, which keeps an alias that contains its own name
  // from expanding forever.
  if (start + out.size() + rest.size() >= (size_t)lineCapacity())
    return wrer("[507] too many aliases in  %s", sh->rawLine), false;
  memcpy(line + start, out.data(), out.size());
  memcpy(line + start + out.size(), rest.c_str(), rest.size() + 1);
  *resume = start + (int)out.size();
  return true;
}

// The unix word at [start, end): $ substitution when evaluating, then the
// rest of the line becomes the raw argument, cut off the line.
bool takeUnixArgument(char* line, int start) {
  // The $ values have to go in now, because the argument is cut off the line below and the later
  // pass in freshPath no longer sees it.
  if (sh->evaluating && !sbDollars2(0)) return false;
  int from = start + 5;  // past "unix "
  int length = (int)strlen(line);
  if (from > length) from = length;
  int to = length;
  while (to > from && line[to - 1] == ' ') to--;
  unixArgument = scratchCopy(line + from, to - from);
  if (!unixArgument) return false;
  // The copy has been taken by now. The blank after "unix" stays on the line, because tokenise
  // needs a delimiter behind the last token.
  line[from] = 0;
  return true;
}

// Walks the line word by word and looks up each word as an alias, wherever it stands. The word
// "unix" ends the walk, so nothing behind it is taken for an alias. False means that an error
// occurred.
bool substituteAliasWords(char* line) {
  int p = 0;
  for (;;) {
    p = skipBlanks(line, p);
    if (!line[p]) return true;
    int e = wordEnd(line, p);
    if (e < 0) return false;
    if (e - p == 4 && strncmp(line + p, "unix", 4) == 0) {
      // The cached tokens would not hold the raw argument, and azcmll resets unixArgument to null
      // before a replay, so such a line must be lexed afresh each time.
      sh->cacheLine = 0;
      return takeUnixArgument(line, p);
    }
    const S_ALIAS* alias = aliasNamed(line + p, e - p);
    if (!alias) {
      p = e;
      continue;
    }
    // A replay does no alias lookup and would keep this expansion even after the alias had
    // changed.
    sh->cacheLine = 0;
    if (!expandAlias(line, p, e, alias, &p)) return false;
  }
}

// ---- alias substitution in parentheses

bool substituteAliasParens(char* line) {
  int replaced = 0;
  for (int p = 0; line[p]; p++) {
    if (line[p] == '"') {
      const char* close = strchr(line + p + 1, '"');
      if (!close) return wrer("[510] unbalanced quotes"), false;
      p = (int)(close - line);
      continue;
    }
    if (line[p] != '(') continue;
    int q = p + 1;
    // Stops at the first ")", not at the matching one. For "((x))" the outer lookup tries "(x" and
    // finds nothing, then the loop reaches the inner parenthesis and tries "x".
    while (line[q] && line[q] != ')') {
      if (line[q] == '"') {
        const char* close = strchr(line + q + 1, '"');
        if (!close) return wrer("[512] unbalanced quotes"), false;
        q = (int)(close - line);
      }
      q++;
    }
    if (!line[q]) return wrer("[511] unbalanced parenthesis"), false;
    const S_ALIAS* alias = aliasNamed(line + p + 1, q - p - 1);
    if (!alias) continue;
    int n = (int)strlen(alias->text);
    while (n > 0 && alias->text[n - 1] == ' ') n--;
    if (!spliceLine(line, p + 1, q - p - 1, alias->text, n))
      return wrer("[513] too many aliases in  %s", sh->rawLine), false;
    replaced++;
    // With this step the loop's own p++ lands on the ")", so the inserted text is not searched for
    // aliases again.
    p += n;  // the ")" follows the inserted text
  }
  if (replaced && settingOn("l_bug")) wrou("alias(es) substituted: %s\n", line);
  return true;
}

// ---- tokenising

struct Lexer {
  S_CMWDTK* tokens;  // one per word, for the cache
  // Also the index of the next free slot in sh->wordPool: tokens[i] and wordPool[i] describe the
  // same word while the line is being tokenised.
  int count;
  int capacity;      // of tokens
  bool parseSelections;
  bool inPiece;      // tokenising a parked $ piece: no further pieces
};

// An elseif line needs its condition worked out even while sh->evaluating is off, so its
// selections are parsed as well. Reading line[6] is in bounds because the comparison has already
// matched six characters.
bool shouldParseSelections(const char* line) {
  return sh->evaluating || (strncmp(line, "elseif", 6) == 0 && line[6] == ' ');
}

// Makes room for one more word: the loop level's pool and the token list
// grow together. The words so far are linked in order, so their links are
// set again after a move.
bool roomForWord(Lexer& lx) {
  if (lx.count < sh->wordPoolSize && lx.count < lx.capacity) return true;
  // The two sizes can differ, since the pool may have grown for an earlier line while the token
  // list starts at VK_WORD_POOL. With a pool of 400 and a full list of 200 tokens, grown is 800
  // and only the list is enlarged.
  int grown = (lx.count < sh->wordPoolSize ? sh->wordPoolSize : lx.count) * 2;
  if (lx.count >= sh->wordPoolSize) {
    if (!growWordPool(grown)) return false;
  }
  if (lx.count >= lx.capacity) {
    S_CMWDTK* tokens = static_cast<S_CMWDTK*>(banew(sizeof(S_CMWDTK) * (size_t)grown));
    if (!tokens) return false;
    memcpy(tokens, lx.tokens, sizeof(S_CMWDTK) * (size_t)lx.count);
    lx.tokens = tokens;
    lx.capacity = grown;
  }
  return true;
}

// Takes the next pool slot, clears it, links it behind the previous word and notes where its text
// lies. Growing the pool moves the words, so a pointer from an earlier call may no longer be used
// after this one; callers finish one word before they ask for the next.
S_CMWD* nextWord(Lexer& lx, const char* start, int length) {
  if (!roomForWord(lx)) {
    wrer("[514] too many words (>%d)...\" and he that increaseth knowledge "
         "increaseth sorrow\"", lx.count);
    return nullptr;
  }
  S_CMWD* w = &sh->wordPool[lx.count];
  memset(w, 0, sizeof *w);
  w->prev = lx.count ? w - 1 : nullptr;
  if (lx.count) w[-1].next = w;
  S_CMWDTK& t = lx.tokens[lx.count++];
  t.start = const_cast<char*>(start);
  t.length = length;
  return w;
}

// Copies the outcome of classification into the token for the cache. It writes to the newest
// token, so it has to run after type and code are set and before another nextWord.
void recordToken(Lexer& lx, const S_CMWD* w) {
  lx.tokens[lx.count - 1].type = w->type;
  lx.tokens[lx.count - 1].code = w->code;
}

// The value points at the shared operator text in sh->arithWords, not at a copy, so it must not be
// changed or freed through the word.
bool addOperator(Lexer& lx, const char* start, int length, int code) {
  S_CMWD* w = nextWord(lx, start, length);
  if (!w) return false;
  w->type = WD_ARITH;
  w->code = code;
  w->value = const_cast<char*>(arithText(code));
  recordToken(lx, w);
  return true;
}

// A scratch string record of the quoted token's content, escapes decoded.
S_VAST* stringConstant(const char* token, int length, long* decoded) {
  S_VAST* s = static_cast<S_VAST*>(banew0(sizeof(S_VAST)));
  if (!s) return nullptr;
  // Leaves out the two quotes: a token "ab" with its quotes has length 4, so inner is 2 and the
  // limit passed to vkstrncpy is 3, which counts the terminator.
  int inner = length - 2;
  char* text = bsnew(inner);
  if (!text) return nullptr;
  *decoded = vkstrncpy(text, token + 1, inner + 1);
  s->vu = text;
  return s;
}

// Selection literal: parsed into a temporary slot when selections are
// evaluated (code = slot, value a scratch record carrying it); else slot 0.
bool selectionWord(S_CMWD* w, const char* token, int length, bool parse) {
  int slot = 0;
  if (parse) {
    // The token runs on into the rest of the line, so vkSelect gets a terminated copy. The caller
    // must have set w->type already, as it decides which kind of record is made below.
    char* text = scratchCopy(token, length);
    if (!text || !vkSelect(text, &slot)) return false;
  }
  void* rec = w->type == WD_ASELCONST ? static_cast<void*>(mkbfslat(slot)) : static_cast<void*>(mkbfslva(slot));
  if (!rec) return false;
  w->code = slot;
  w->value = rec;
  return true;
}

// Gives the operator's index in sh->arithWords, or -1 when s starts no operator, and sets the
// number of characters used. Other code relies on the numbers: 0 to 5 are the assignments, 8 and 9
// the square brackets, 10 and 11 the braces, 30 and 31 the signs of array elements.
int operatorAt(const char* s, int* length, char previous) {
  *length = 1;
  auto two = [&](char c, int code2, int code1) {
    if (s[1] == c) return *length = 2, code2;
    return code1;
  };
  switch (*s) {
    case '!': if (s[1] == '=') return *length = 2, 22;
              return two('~', 24, 16);
    case '&': return 15;
    case '(': return 6;
    case ')': return 7;
    case ':': return 12;
    case '[': return 8;
    case ']': return 9;
    case '^': return 14;
    case '{': return 10;
    case '|': return 13;
    case '}': return 11;
    case '~': return 23;
    case '*': return two('=', 3, 28);
    case '/':
      // The longest form is tried first; otherwise "//=" would be read as "//" followed by "=".
      if (s[1] == '/' && s[2] == '=') return *length = 3, 5;
      if (s[1] == '/') return *length = 2, 25;
      return two('=', 4, 29);
    case '<': return two('=', 21, 20);
    case '>': return two('=', 19, 18);
    case '=': return two('=', 17, 0);
    case '+':
      if (previous == '{' || previous == ',') return 31;
      return two('=', 1, 26);
    case '-':
      // After "{" or "," a minus belongs to the array element, not to a subtraction. In "{-1,-2}"
      // both come out as 30, while in "3-1" it is 27. foldArray later applies the sign to the
      // number.
      if (previous == '{' || previous == ',') return 30;
      return two('=', 2, 27);
  }
  return -1;
}

// Declared ahead because plainToken calls it for a parked piece, and it calls plainToken in turn.
bool tokenise(Lexer& lx, const char* line, const char* end);

// A plain token: classified, else a parked $ piece, ND or unknown.
bool plainToken(Lexer& lx, const char* s, int length, const char** resume) {
  S_CMWD* w = nextWord(lx, s, length);
  if (!w) return false;
  // vkfnwd has no word parameter; it writes type, code and value to the word set here.
  sh->classifiedWord = w;
  int known = vkfnwd(s, length);
  if (!w->value) return false;  // the scratch copy failed
  *resume = s + length;
  if (known) {
    if (w->type == WD_COMMAND && w->code == cm_unix) w->value = unixArgument;
  } else if (s[0] == '$' && length >= 2 && s[1] >= 'A' && s[1] <= 'Z' &&
             s[1] - 'A' < sh->nDollarPieces && !lx.inPiece) {
    // The placeholder has already taken a slot and a link, and both are given back before the
    // piece is tokenised. From here on w must not be used, since the slot goes to the piece's
    // first word and the pool may move.
    lx.count--;  // the piece's own words take this place
    if (lx.count) sh->wordPool[lx.count - 1].next = nullptr;
    const char* piece = sh->dollarPieces[s[1] - 'A'];
    size_t n = strlen(piece);
    // Without this flag a value that itself contains "$A" could call up its own piece without end.
    lx.inPiece = true;
    // The last character of a piece is only the delimiter that placeValue added. It lies outside
    // the range because the line still holds it behind the "$A" mark, but the scans can see it and
    // so find the end of the last token.
    bool ok = tokenise(lx, piece, piece + (n ? n - 1 : 0));
    lx.inPiece = false;
    *resume = s + 2;
    return ok;
  } else if (s[0] == 'N' && s[1] == 'D' && !(isLetter(s[2]) || isDigit(s[2]) || s[2] == '_')) {
    w->type = WD_REALCONST;
    w->code = 0;
    w->real = 0;
    w->notDetermined = 1;
  } else {
    w->type = WD_UNKNOWN;
    w->code = length;
  }
  recordToken(lx, w);
  return true;
}

// Tokenises [line, end); blanks and commas separate words.
bool tokenise(Lexer& lx, const char* line, const char* end) {
  char previous = 0;  // last non-blank character
  for (const char* s = line; s < end && *s;) {
    char c = *s;
    if (c == ' ' || c == ',') {
      // Blanks leave previous alone, so a sign is still recognised in "{ -1" and ", -1".
      if (c == ',') previous = c;
      s++;
      continue;
    }
    const char* next = nullptr;
    int length;
    int code = operatorAt(s, &length, previous);
    if (code >= 0) {
      if (!addOperator(lx, s, length, code)) return false;
      next = s + length;
    } else if (c == '"' || c == '\'') {
      const char* close = strchr(s + 1, c);
      if (!close) return wrer("[515] unbalanced quotes"), false;
      length = (int)(close - s) + 1;
      S_CMWD* w = nextWord(lx, s, length);
      if (!w) return false;
      w->type = WD_STRCONST;
      if (!(w->value = stringConstant(s, length, &w->code))) return false;
      recordToken(lx, w);
      next = close + 1;
    } else if ((c == 'a' || c == 'A' || c == 'v' || c == 'V') && s[1] == '_') {
      const char* e = s;
      while (*e && !strchr(" ()=&|", *e)) e++;
      if (!*e) return wrer("[516] vek-absurd in azcmll:%d", __LINE__), false;
      S_CMWD* w = nextWord(lx, s, (int)(e - s));
      if (!w) return false;
      w->type = (c == 'a' || c == 'A') ? WD_ASELCONST : WD_VSELCONST;
      if (!selectionWord(w, s, (int)(e - s), lx.parseSelections)) return false;
      recordToken(lx, w);
      next = e;
    } else {
      const char* e = s;
      while (*e && !isNameEnd(*e)) e++;
      if (!*e) return wrer("[517] vek-absurd in azcmll:%d", __LINE__), false;
      if (!plainToken(lx, s, (int)(e - s), &next)) return false;
    }
    // The step follows next and not the token length, because after a "$A" mark only two
    // characters have been used up.
    previous = next[-1];
    s = next;
  }
  return true;
}

// Stores the token cache of the line in the current history entry.
void storeCache(const Lexer& lx) {
  S_HISTORY* h = sh->historyCurrent;
  if (!h) return;
  freeTokenCache(h->tokens);
  // Cleared at once, so that a failure further down leaves the entry without a cache and not with
  // a freed pointer. Lexing still succeeds then; the line is just tokenised again next time.
  h->tokens = nullptr;
  S_HITK* cache = NEW(S_HITK);
  if (!cache) return;
  size_t n = strlen(sh->workLine);
  cache->line = NNEW(char, n + 1);
  // At least one element is requested, so a null result means a failed allocation even for a line
  // without words.
  cache->tokens = NNEW(S_CMWDTK, lx.count ? lx.count : 1);
  if (!cache->line || !cache->tokens) {
    freeTokenCache(cache);
    return;
  }
  memcpy(cache->line, sh->workLine, n + 1);
  for (int i = 0; i < lx.count; i++) {
    cache->tokens[i] = lx.tokens[i];
    // Moves the pointer from workLine to the same offset in the cached copy, since workLine is
    // reused by the next command. This holds only for tokens that lie in workLine; tokens from
    // parked pieces do not get here, because sbDollars2 clears cacheLine when it meets their "$".
    cache->tokens[i].start = cache->line + (lx.tokens[i].start - sh->workLine);
  }
  cache->count = lx.count;
  cache->generation = sh->nameGeneration;
  h->tokens = cache;
}

// ---- the two paths

// Keeps workLine larger than twice a line of n characters, so that the
// line and what substitutions add to it fit.
bool roomInWorkLine(size_t n) {
  // For a line of 100 characters the buffer must have at least 202 bytes. The limit in the next
  // test keeps 2 * n + 2 within an int.
  if ((size_t)sh->workLineSize > 2 * n + 1) return true;
  if (n > (size_t)INT_MAX / 2 - 2) return false;
  char* work = NNEW0(char, 2 * n + 2);
  if (!work) return false;
  // The old contents are dropped, so this may only run before the line is filled, and pointers
  // into the old buffer are invalid afterwards.
  free(sh->workLine);
  sh->workLine = work;
  sh->workLineSize = (int)(2 * n + 2);
  return true;
}

// Lexes the raw line from scratch. *done is set to true only for an alias definition, which is
// complete with one word and must skip resolve; false as the result means failure.
bool freshPath(bool* done) {
  char* line = sh->workLine;
  const char* raw = sh->rawLine ? sh->rawLine : "";
  while (*raw == ' ' || *raw == '\t') raw++;
  if (!roomInWorkLine(strlen(raw))) return false;
  // Fetched again because roomInWorkLine may have replaced the buffer.
  line = sh->workLine;
  // Two bytes are held back for the blank and the terminator added below.
  size_t n = strnlen(raw, (size_t)lineCapacity() - 2);
  for (size_t i = 0; i < n; i++) line[i] = raw[i] == '\t' ? ' ' : raw[i];
  // The closing blank gives the last token a delimiter, without which tokenise reports [516] or
  // [517]. It also makes a bare "alias" match the test for "alias " below.
  line[n] = ' ';
  line[n + 1] = 0;
  *done = false;
  // Has to come before alias substitution, or the name being defined again would be replaced by
  // its old text.
  if (strncmp(line, "alias ", 6) == 0) {
    S_CMWD* w = &sh->wordPool[0];
    memset(w, 0, sizeof *w);
    w->type = WD_COMMAND;
    w->code = cm_alias;
    w->value = sh->commandWords[cm_alias];
    sh->wordCount = 1;
    *done = true;
    return true;
  }
  if (!substituteAliasWords(line)) return false;
  if (sh->nAliases > 0 && !substituteAliasParens(line)) return false;
  // Lines that are only lexed keep their $names as they stand, except for elseif, whose condition
  // is still needed.
  if ((sh->evaluating || strncmp(line, "elseif", 6) == 0) &&
      !sbDollars2(settingOn("l_warn")))
    return false;
  if (settingOn("l_bug")) wrou("'%s'\n", line);
  Lexer lx;
  lx.capacity = VK_WORD_POOL;
  lx.tokens = static_cast<S_CMWDTK*>(banew(sizeof(S_CMWDTK) * (size_t)lx.capacity));
  if (!lx.tokens) return false;
  lx.count = 0;
  lx.parseSelections = shouldParseSelections(line);
  lx.inPiece = false;
  if (!tokenise(lx, line, line + strlen(line))) return false;
  sh->wordCount = lx.count;
  if (lx.count) sh->wordPool[lx.count - 1].next = nullptr;
  if (sh->cacheLine == 1) storeCache(lx);
  return true;
}

// Rebuilds one word from its cached token without scanning the line. Constants are made again from
// their text, because their values and temporary selections are created anew for each run. The
// remaining types, such as variables and macros, go on to the lookup at the end, which is repeated
// only when the names have changed.
bool replayWord(S_CMWD* w, S_CMWDTK& t, bool reclassify, bool parseSelections) {
  w->type = t.type;
  w->code = t.code;
  switch (t.type) {
    case WD_COMMAND:
    // The value stays null here, as attachRecord fills it in during resolution.
    case WD_FUNCTION:
      return true;
    case WD_ARITH:
      w->value = const_cast<char*>(arithText(t.code));
      return true;
    case WD_CONTROL:
      w->value = const_cast<char*>(t.code >= 0 && t.code < VK_N_CONTROLS
                                       ? sh->controlWords[t.code] : "");
      return true;
    case WD_INTCONST:
    case WD_LOGCONST:
      w->real = (double)t.code;
      return (w->value = scratchCopy(t.start, t.length)) != nullptr;
    case WD_REALCONST:
      if (!(w->value = scratchCopy(t.start, t.length))) return false;
      if (strncmp(t.start, "ND", 2) == 0) w->notDetermined = 1;
      else w->real = strtod(static_cast<char*>(w->value), nullptr);
      return true;
    case WD_STRCONST:
      return (w->value = stringConstant(t.start, t.length, &w->code)) != nullptr;
    case WD_ASELCONST:
    case WD_VSELCONST:
      return selectionWord(w, t.start, t.length, parseSelections);
  }
  if (reclassify) {
    sh->classifiedWord = w;
    if (!vkfnwd(t.start, t.length)) {
      w->type = WD_UNKNOWN;
      w->code = t.length;
    }
    // Written back to the cache, so the next replay can use the new classification without a
    // lookup.
    t.type = w->type;
    t.code = w->code;
  }
  return (w->value = scratchCopy(t.start, t.length)) != nullptr;
}

// Fills the pool from a cached line. The words take their text from cache->line; workLine receives
// a copy so that it shows the current command. The pool is enlarged before the first word pointer
// is taken, since growing moves it.
bool replayPath(S_HITK* cache) {
  if (cache->count > sh->wordPoolSize && !growWordPool(cache->count)) return false;
  sh->wordCount = cache->count;
  size_t n = strnlen(cache->line, (size_t)lineCapacity() - 1);
  memcpy(sh->workLine, cache->line, n);
  sh->workLine[n] = 0;
  bool reclassify = cache->generation != sh->nameGeneration;
  bool parse = shouldParseSelections(cache->line);
  for (int i = 0; i < cache->count; i++) {
    S_CMWD* w = &sh->wordPool[i];
    memset(w, 0, sizeof *w);
    w->prev = i ? w - 1 : nullptr;
    w->next = i + 1 < cache->count ? w + 1 : nullptr;
    if (!replayWord(w, cache->tokens[i], reclassify, parse)) return false;
  }
  // Updated only after all words have succeeded. If one fails, the old number stays and the next
  // replay classifies the names again.
  cache->generation = sh->nameGeneration;
  return true;
}

// ---- resolution pass

bool isVariable(int type) { return type >= WD_INTEGER && type <= WD_PARRAY && (type & 1); }

// Attaches the word's record; true when a variable's record was found.
bool attachRecord(S_CMWD* w) {
  if (w->type == WD_COMMAND && w->code >= 0 && w->code < VK_N_COMMANDS) {
    w->value = w->code == cm_unix ? unixArgument : sh->commandWords[w->code];
  } else if (w->type == WD_FUNCTION && w->code >= 0 && w->code < sh->nFunctions) {
    w->value = sh->functionWords[w->code];
  } else if (w->type == WD_MACRO && w->code >= 0 && w->code < sh->nMacros) {
    w->value = &sh->macros[w->code];
  } else if (isVariable(w->type)) {
    int isSystem;
    // When no record is found the word keeps its name text as value, and the false result stops
    // resolveWord from reading it as a record.
    void* record = getVarByType((int)w->code, w->type, &isSystem);
    if (record) w->value = record;
    return record != nullptr;
  }
  return false;
}

long integerPart(double v) {
  // True only for a NaN, which has no integer part.
  if (!(v == v)) return 0;
  // Converting a double outside the range of long is undefined, so such values are clamped. The
  // test is >= because LONG_MAX may round up when converted to double.
  if (v >= (double)LONG_MAX) return LONG_MAX;
  if (v <= (double)LONG_MIN) return LONG_MIN;
  return (long)v;
}

// A variable whose value is read becomes the constant of its kind. A
// setting that page input reads otherwise (pageSettingText) becomes a
// scratch string of that text.
void readVariable(S_CMWD* w) {
  switch (w->type) {
    case WD_STRING:
      // Without such a text, or when the copy fails, the word goes on pointing at the variable's
      // own record, so the string is not copied.
      if (const char* text = pageSettingText(static_cast<const S_VAANY*>(w->value))) {
        S_VAST* s = static_cast<S_VAST*>(banew0(sizeof(S_VAST)));
        char* copy = s ? scratchCopy(text, strlen(text)) : nullptr;
        if (copy) {
          s->vu = copy;
          w->value = s;
        }
      }
      break;
    case WD_INTEGER: {
      const S_VAII* v = static_cast<const S_VAII*>(w->value);
      w->code = (long)v->value;
      w->real = (double)v->value;
      break;
    }
    case WD_REAL: {
      const S_VADB* v = static_cast<const S_VADB*>(w->value);
      w->real = v->value;
      w->notDetermined = v->qualifier;
      w->code = integerPart(v->value);
      break;
    }
    case WD_LOGICAL:
      w->code = static_cast<const S_VALO*>(w->value)->value;
      w->real = (double)w->code;
      break;
    case WD_TABLE: {
      S_VATB* t = static_cast<S_VATB*>(w->value);
      // Sets the lowest bit of every row's entry and leaves the other bits alone; a table without
      // ms is skipped.
      for (int i = 0; t->ms && i < t->nRow; i++) t->ms[i] |= 1;
      w->code = 0;
      break;
    }
    case WD_ASELECTION:
      w->code = static_cast<const S_VASLAT*>(w->value)->slot;
      break;
    case WD_VSELECTION:
      w->code = static_cast<const S_VASLVA*>(w->value)->slot;
      break;
    case WD_PARRAY:
      w->code = static_cast<const S_VAPTAY*>(w->value)->itemKind;
      break;
  }
  // Each variable type is the odd number just above the even number of its constant type, as
  // isVariable also assumes. This step must therefore come last, after the switch has used the old
  // type.
  w->type -= 1;
}

bool isAssignOp(const S_CMWD* w) { return w && w->type == WD_ARITH && w->code >= 0 && w->code < 6; }

// Steps 1-4 for one word; returns the word to go on with, null at the end;
// *failed after an error.
S_CMWD* resolveWord(S_CMWD* w, bool* failed) {
  bool variable = attachRecord(w);
  // The target of an assignment keeps its variable type and record and is not read, so that the
  // new value can be stored in it.
  if (az_assign(w)) {
    if (w->type == WD_COMMAND) {
      w->type = WD_OPTION;
      // Only a plain "=" is dropped, and only when something follows it; "+=" and the like stay in
      // the chain.
      if (w->next->type == WD_ARITH && w->next->code == 0 && w->next->next) unlinkWord(w->next);
    } else if (w->type == WD_MACRO || w->type == WD_FUNCTION) {
      wrer("[519] %s name has been used before \"=\" sign",
           w->type == WD_MACRO ? "macro" : "function");
      *failed = true;
      return nullptr;
    }
    return w->next;
  }
  // With an index behind it the word must keep the whole variable, because the element wanted is
  // not known yet.
  bool indexed = w->next && w->next->type == WD_ARITH && w->next->code == 8;
  if (variable && !indexed) readVariable(w);
  return w->next;
}

bool isSign(const S_CMWD* w) { return w && w->type == WD_ARITH && (w->code == 30 || w->code == 31); }

// Folds the brace list starting at open into an array constant; a list of
// another element type stays as it is when the line is only lexed.
bool foldArray(S_CMWD* open) {
  S_CMWD* first = open->next;
  if (!first) return wrer("[520] unbalanced braces"), false;
  S_CMWD* e = isSign(first) ? first->next : first;
  if (!e) return wrer("[521] unbalanced braces"), false;
  // The first element fixes the type for the whole list, so "{1,2.5}" fails with [524]. An empty
  // "{}" ends up here with the type of the brace itself and is turned down by the next test when
  // evaluating.
  int type = e->type;
  if (type != WD_INTCONST && type != WD_REALCONST && type != WD_STRCONST) {
    if (!sh->evaluating) return true;
    return wrer("[522] forbidden array constant type"), false;
  }
  // Count and check the elements.
  int n = 0;
  S_CMWD* w = first;
  for (;;) {
    if (!w) return wrer(n ? "[525] unbalanced braces" : "[523] unbalanced braces"), false;
    if (w->type == WD_ARITH && w->code == 11) break;
    S_CMWD* v = isSign(w) ? w->next : w;
    if (!v) return wrer("[525] unbalanced braces"), false;
    // The second half refuses a sign in front of a string.
    if (v->type != type || (v != w && type == WD_STRCONST))
      return wrer("[524] incompatible types in array constant"), false;
    n++;
    w = v->next;
  }
  S_CMWD* close = w;
  void* data = nullptr;
  if (n > 0) {
    size_t size = type == WD_INTCONST ? sizeof(int) : type == WD_REALCONST ? sizeof(double) : sizeof(char*);
    if (!(data = banew(size * n))) return false;
  }
  int i = 0;
  // The chain has been checked up to close, so no null tests are needed here. A sign is noted and
  // stepped over, so "{-1,2}" has n = 2 and stores -1 and 2.
  for (w = first; w != close; w = w->next) {
    bool negate = isSign(w) && w->code == 30;
    if (isSign(w)) w = w->next;
    switch (type) {
      case WD_INTCONST:
        static_cast<int*>(data)[i++] = (int)(negate ? -w->code : w->code);
        break;
      case WD_REALCONST:
        static_cast<double*>(data)[i++] = negate ? -w->real : w->real;
        break;
      case WD_STRCONST: {
        const char* text = static_cast<const S_VAST*>(w->value)->vu;
        if (!text) text = "";
        if (!(static_cast<char**>(data)[i++] = scratchCopy(text, strlen(text)))) return false;
        break;
      }
      default:
        return wrer("[526] vek-absurd in azcmll:%d", __LINE__), false;
    }
  }
  void* record;
  if (type == WD_INTCONST) {
    S_VAIIAY* a = static_cast<S_VAIIAY*>(banew0(sizeof(S_VAIIAY)));
    if (a) a->pt = static_cast<int*>(data), a->size = n;
    record = a;
  } else if (type == WD_REALCONST) {
    S_VADBAY* a = static_cast<S_VADBAY*>(banew0(sizeof(S_VADBAY)));
    if (a) a->pt = static_cast<double*>(data), a->size = n;
    record = a;
  } else {
    S_VASTAY* a = static_cast<S_VASTAY*>(banew0(sizeof(S_VASTAY)));
    if (a) a->pt = static_cast<char**>(data), a->size = n;
    record = a;
  }
  if (!record) return false;
  open->type = type + 6;  // 6 -> 12, 8 -> 14, 10 -> 16
  open->code = n;
  open->value = record;
  // The elements and the closing brace stay in the pool but drop out of the chain, and the opening
  // brace becomes the array constant. Code that runs later must follow next and not count through
  // the pool.
  open->next = close->next;
  if (close->next) close->next->prev = open;
  return true;
}

void writeSummary() {
  char* out = sh->lexSummary;
  size_t used = 0;
  out[0] = 0;
  for (S_CMWD* w = sh->wordCount ? &sh->wordPool[0] : nullptr; w; w = w->next) {
    const char* text = w->type == WD_ARITH ? arithText(w->code) : ic2name(w->type);
    size_t n = w->type == WD_ARITH ? strlen(text) : strcspn(text, " ");
    size_t need = n + (used ? 1 : 0);
    // Stops at a whole word. The >= keeps one byte free for the terminator.
    if (used + need >= sizeof sh->lexSummary) break;
    if (used) out[used++] = ' ';
    memcpy(out + used, text, n);
    used += n;
    out[used] = 0;
  }
}

// The first pass turns variables that are read into constants, so that the second can fold lists
// such as "{i,j}" with integer variables i and j. Folding first would find variable types and
// refuse them.
bool resolve() {
  if (!sh->wordCount) {
    sh->lexSummary[0] = 0;
    return true;
  }
  bool failed = false;
  for (S_CMWD* w = &sh->wordPool[0]; w && !failed;) w = resolveWord(w, &failed);
  if (failed) return false;
  for (S_CMWD* w = &sh->wordPool[0]; w; w = w->next) {
    // After a fold w->next is already the word behind the closing brace, so the loop goes on
    // correctly.
    if (w->type != WD_ARITH || w->code != 10) continue;
    if (!foldArray(w)) return false;
  }
  int n = 0;  // removed "=" and array elements are no words any more
  for (S_CMWD* w = &sh->wordPool[0]; w; w = w->next) n++;
  sh->wordCount = n;
  writeSummary();
  if (settingOn("l_bug")) primcmak("lex.analysis");
  return true;
}

// ---- $ substitution

bool isStringVariable(const char* name) {
  int type = WD_UNKNOWN;
  fnimnaValue(name, &type);
  return type == WD_STRING;
}

// Index of $a[n]: a decimal number or an integer variable; false after
// [529].
bool indexValue(const char* text, int* index) {
  // A leading minus is let through here; the resulting index is then refused by the range check in
  // arrayElement.
  const char* p = text + (*text == '-');
  if (isDigit(*p)) {
    const char* q = p;
    while (isDigit(*q)) q++;
    // Something like "12a" is not a pure number and goes on to the variable lookup below.
    if (!*q) {
      long long v = strtoll(text, nullptr, 10);
      *index = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
      return true;
    }
  }
  int type = WD_UNKNOWN;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue(text, &type));
  if (v && type == WD_INTEGER) {
    *index = v->value > INT_MAX ? INT_MAX : v->value < INT_MIN ? INT_MIN : (int)v->value;
    return true;
  }
  wrer("[529] illegal use of index expression in $variable[n]\n\t(Hint: use "
       "pre-evaluated simple index instead of %s )", text);
  return false;
}

// Text of element n (1-based) of the array named name. 1 found, 0 not an
// array (left alone), -1 after a range error.
int arrayElement(const char* name, int n, std::string* out) {
  int type = WD_UNKNOWN;
  void* rec = fnimnaValue(name, &type);
  char buf[64];
  if (!rec) return 0;
  if (type == WD_IARRAY) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(rec);
    if (n < 1 || n > a->size || !a->pt)
      return wrer("[530] index %d of array %s out of range [%d:%d]", n, name, 1, a->size), -1;
    snprintf(buf, sizeof buf, "%d", a->pt[n - 1]);
  } else if (type == WD_RARRAY) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(rec);
    if (n < 1 || n > a->size || !a->pt)
      return wrer("[531] index %d of array %s out of range [%d:%d]", n, name, 1, a->size), -1;
    snprintf(buf, sizeof buf, "%f", a->pt[n - 1]);
  } else if (type == WD_SARRAY) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(rec);
    if (n < 1 || n > a->size || !a->pt)
      return wrer("[532] index %d of array %s out of range [%d:%d]", n, name, 1, a->size), -1;
    *out = a->pt[n - 1] ? a->pt[n - 1] : "";
    return 1;
  } else {
    return 0;
  }
  *out = buf;
  return 1;
}

// Value text of a plain $name; false when it names no such variable.
bool plainValue(const char* name, int warn, std::string* out) {
  int type = WD_UNKNOWN;
  void* rec = fnimnaValue(name, &type);
  if (!rec) return false;
  // Large enough for "%f" of the greatest double, which has 309 digits before the decimal point.
  char buf[512];
  switch (type) {
    case WD_INTEGER:
      snprintf(buf, sizeof buf, "%lld", static_cast<S_VAII*>(rec)->value);
      *out = buf;
      return true;
    case WD_REAL:
      snprintf(buf, sizeof buf, "%f", static_cast<S_VADB*>(rec)->value);
      *out = buf;
      return true;
    case WD_LOGICAL:
      *out = static_cast<S_VALO*>(rec)->value ? "yes" : "no";
      return true;
    case WD_STRING: {
      const char* vu = pageSettingText(static_cast<const S_VAANY*>(rec));
      if (!vu) vu = static_cast<S_VAST*>(rec)->vu;
      *out = vu ? vu : "";
      // The inserted text is not scanned again, so a "$" inside it stays as it is, and the user is
      // told so.
      if (warn && out->find('$') != std::string::npos)
        wrwarn(" Warning> [1] $expressions will not be evaluated in substituted $variables\n");
      return true;
    }
    case WD_SARRAY: {
      const S_VASTAY* a = static_cast<S_VASTAY*>(rec);
      out->clear();
      // Elements are joined by commas, and a null element leaves an empty place: "a", null, "b"
      // gives "a,,b".
      for (int i = 0; a->pt && i < a->size; i++) {
        if (i) *out += ',';
        if (a->pt[i]) *out += a->pt[i];
      }
      if (warn && out->find('$') != std::string::npos)
        wrwarn(" Warning> [2] $expressions will not be evaluated in substituted $variables\n");
      return true;
    }
  }
  return false;
}

// End of the $name starting at p (after the "$").
int nameEnd(const char* line, int p) {
  int e = p;
  while (line[e] && !isNameEnd(line[e]) && line[e] != '.') e++;
  if (line[e] != '.') return e;
  int f = e + 1;
  while (line[f] && !isNameEnd(line[f]) && line[f] != '.') f++;
  std::string joined(line + p, f - p);
  // The part behind a dot belongs to the name only if an index follows or the joined name is in
  // the table. For "$a.b" that means the variable a.b if it exists; otherwise $a is replaced and
  // ".b" stays as text.
  if (line[f] == '[' || vkfntb(joined.c_str()) >= 0) return f;
  return e;
}

// Replaces [at, at + n) by value, or parks the value as the next $ piece.
bool placeValue(char* line, int at, int n, const std::string& value, int* resume) {
  if (spliceLine(line, at, n, value.data(), (int)value.size())) {
    *resume = at + (int)value.size();
    return true;
  }
  if (sh->nDollarPieces >= VK_DOLLAR_PIECES)
    return wrer("[535] too many $variables to substitute (>%d)", VK_DOLLAR_PIECES), false;
  // Saves the character behind the name as the end of the piece, so that its last token is
  // delimited just as it would be in the line.
  char ending = line[at + n] ? line[at + n] : ' ';
  char* piece = bsnew(value.size() + 1);
  if (!piece) return false;
  memcpy(piece, value.data(), value.size());
  piece[value.size()] = ending;
  piece[value.size() + 1] = 0;
  // The letter is the piece's index, 0 giving "$A". plainToken accepts only A to Z, so
  // VK_DOLLAR_PIECES must not exceed 26.
  char mark[2] = {'$', (char)('A' + sh->nDollarPieces)};
  sh->dollarPieces[sh->nDollarPieces++] = piece;
  spliceLine(line, at, n, mark, 2);  // never longer than "$name"
  *resume = at + 2;
  return true;
}

// " !$": the last word of the previous history line.
bool lastWordOfPrevious(char* line, int at, int* resume) {
  S_HISTORY* h = sh->historyCurrent;
  const char* text = h && h->prev && h->prev->text ? h->prev->text : "";
  int end = (int)strlen(text);
  while (end > 0 && text[end - 1] == ' ') end--;
  // An "=" also ends the backward search, so after "file=abc" the word taken is "abc". Without a
  // previous line the word is empty and "!$" is simply removed.
  int start = end;
  while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '=') start--;
  // If the word does not fit, "!$" stays in the line as it is and lexing goes on.
  if (!spliceLine(line, at, 2, text + start, end - start)) {
    *resume = at + 2;
    return true;
  }
  *resume = at + (end - start);
  if (h) {
    // The history entry gets the expanded line, so that recalling it later does not depend on
    // which line came before. If the copy fails, the old text is kept.
    char* copy = msncpy(line, -1);
    if (copy) {
      free(h->text);
      h->text = copy;
    }
  }
  return true;
}

}  // namespace

// ---- public interface

int sbDollars2(int warn) {
  // Substitutes in workLine itself and gives 1 on success, also when nothing was replaced.
  // Double-quoted texts are skipped, single-quoted ones are not. An inserted value is stepped
  // over, so it is never substituted a second time.
  char* line = sh->workLine;
  int substituted = 0;
  for (int p = 0; line[p];) {
    if (line[p] == '"') {
      const char* close = strchr(line + p + 1, '"');
      if (!close) return wrer("[527] unbalanced quotes");
      p = (int)(close - line) + 1;
      continue;
    }
    if (line[p] != '$') {
      p++;
      continue;
    }
    // Variable values may differ on the next run, and cached tokens would repeat the present ones.
    sh->cacheLine = 0;
    if (p >= 2 && line[p - 1] == '!' && line[p - 2] == ' ' && sh->evaluating && sh->keyboardInput) {
      if (!lastWordOfPrevious(line, p - 1, &p)) return 0;
      substituted++;
      continue;
    }
    int start = p + 1;
    int end = nameEnd(line, start);
    // A "$" without a name, or with one that is too long, stays in the line as ordinary text.
    if (end == start || end - start > VA_NAME_MAX) {
      p++;
      continue;
    }
    std::string name(line + start, end - start);
    std::string value;
    int resume = p + 1;
    // A string variable has no elements, so its bracket is plain text: with s = "ab", "$s[1]"
    // becomes "ab[1]".
    if (line[end] == '[' && !isStringVariable(name.c_str())) {
      const char* close = strchr(line + end, ']');
      if (!close) return wrer("[528] unbalanced []");
      std::string indexText(line + end + 1, close - line - end - 1);
      int index;
      if (!indexValue(indexText.c_str(), &index)) return 0;
      int found = arrayElement(name.c_str(), index, &value);
      if (found < 0) return 0;
      if (found) {
        int n = (int)(close - line) + 1 - p;
        if (!placeValue(line, p, n, value, &resume)) return 0;
        substituted++;
      }
    } else if (plainValue(name.c_str(), warn, &value)) {
      if (!placeValue(line, p, end - p, value, &resume)) return 0;
      substituted++;
    }
    p = resume;
  }
  if (substituted && settingOn("l_bug")) {
    wrou("$variables substituted: |%s|\n", line);
    for (int i = 0; i < sh->nDollarPieces; i++) wrou("$%c |%s|\n", 'A' + i, sh->dollarPieces[i]);
  }
  return 1;
}

// Tells whether the word is the target of an assignment, as in "x = 5" or "x[2] += 1". Behind an
// index the first "]" decides: the word after it must be an assignment operator.
bool az_assign(const S_CMWD* word) {
  if (!word || !word->next) return false;
  const S_CMWD* n = word->next;
  if (isAssignOp(n)) return true;
  if (n->type != WD_ARITH || n->code != 8) return false;
  for (n = n->next; n; n = n->next)
    if (n->type == WD_ARITH && n->code == 9) return isAssignOp(n->next);
  return false;
}

// Makes the pool hold at least the given number of words, keeping the present ones; the new slots
// are zeroed. On failure the old pool is untouched.
bool growWordPool(int words) {
  if (words <= sh->wordPoolSize) return true;
  S_CMWD* old = sh->wordPool;
  S_CMWD* pool = NNEW0(S_CMWD, words);
  if (!pool) return false;
  // Links, the command and the classified word point into the old pool.
  auto moved = [&](S_CMWD* w) {
    // Pointers outside the old pool, null among them, are returned unchanged.
    return w >= old && w < old + sh->wordPoolSize ? pool + (w - old) : w;
  };
  for (int i = 0; i < sh->wordPoolSize; i++) {
    pool[i] = old[i];
    pool[i].prev = moved(old[i].prev);
    pool[i].next = moved(old[i].next);
  }
  // Must happen before the old pool is freed. Any other pointer into the pool that a caller still
  // holds becomes invalid.
  sh->command = moved(sh->command);
  sh->classifiedWord = moved(sh->classifiedWord);
  free(old);
  sh->wordPool = pool;
  sh->wordPoolSize = words;
  return true;
}

void freeTokenCache(S_HITK* cache) {
  if (!cache) return;
  free(cache->line);
  free(cache->tokens);
  free(cache);
}

// Lexes the current line and gives 1 on success, 0 on failure. State left from the previous line
// is reset first, above all nDollarPieces, since a stale count would let an ordinary "$A" call up
// an old piece.
int azcmll() {
  if (settingOn("l_bug")) {
    if (!sh->keyboardInput) wrou("\n");
    wrou("RAW LINE: \"%s\"\n", sh->rawLine ? sh->rawLine : "");
  }
  unixArgument = nullptr;
  sh->wordPool[0].prev = nullptr;
  sh->nDollarPieces = 0;
  // A line that is only lexed is not cached, because its $names have not been replaced and its
  // tokens would hold them literally.
  sh->cacheLine = sh->evaluating;
  S_HITK* cache = sh->historyCurrent ? sh->historyCurrent->tokens : nullptr;
  if (cache) {
    if (!replayPath(cache)) return 0;
  } else {
    bool done;
    if (!freshPath(&done)) return 0;
    if (done) return 1;
  }
  return resolve() ? 1 : 0;
}
