// The matrix, profile, macro and prediction-model readers. The matrix
// reader tells the layout from the count of numbers per line in a first
// pass and fills a zeroed matrix in a second; the macro reader checks the
// section text before it splices a copy into the shell's macro text list.
#include "engine/io/read/rdmatrix.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdtext.h"
#include "engine/io/write/showseq.h"
#include "engine/io/write/showtext.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/cmloop.h"  // freeHistoryList
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

using rdtext::kCloseError;

namespace rdmatrix {

// ---- matrices ----------------------------------------------------------------

const char kNotMatrix[] = "[3590] Sorry, but the stuff in file  %s  does not look like a matrix";

// A word that counts as a number by its first character.
bool numericWord(const char* w) { return (*w >= '0' && *w <= '9') || *w == '+' || *w == '-' || *w == '.'; }

// The macroBlank-separated words of line.
std::vector<std::string> matrixWords(const char* line) {
  std::vector<std::string> words;
  const char* p = rdtext::skipBlanks(line);
  while (*p) {
    const char* end = p;
    while (*end && *end != ' ' && *end != '\t') end++;
    words.emplace_back(p, static_cast<size_t>(end - p));
    p = rdtext::skipBlanks(end);
  }
  return words;
}

int numericCount(const char* line) {
  int n = 0;
  for (const std::string& w : matrixWords(line)) n += numericWord(w.c_str());
  return n;
}

// The three layouts a matrix text may have, followed line by line; once
// broken a layout stays broken.
struct Layouts {
  bool full = true, growing = true, shrinking = true;
  int first = -1, last = -1, rows = 0;
  void add(int n) {
    if (rows > 0) {
      full = full && n == last;
      growing = growing && n == last + 1;
      shrinking = shrinking && n == last - 1;
    } else {
      first = n;
    }
    last = n;
    rows++;
  }
  bool any() const { return full || growing || shrinking; }
  // The upper triangle counts its columns by its first row.
  int columns() const { return !full && shrinking ? first : last; }
  bool mirrored() const { return !full; }
};

// Fills the rows of m from the data lines; 0 with *badLine when a numeric
// word does not convert.
bool fillMatrix(S_VAMT* m, const Layouts& L, int* badLine) {
  int line = 0, row = 0;
  for (char* text = bgets(); text && row < m->rows; text = bgets()) {
    line++;
    if (rdtext::isComment(text)) continue;
    int col = !L.full && L.shrinking ? row : 0;
    for (const std::string& w : matrixWords(text)) {
      if (!numericWord(w.c_str())) continue;
      char* stop = nullptr;
      double v = std::strtod(w.c_str(), &stop);
      if (stop == w.c_str()) {
        *badLine = line;
        return false;
      }
      if (col < m->cols) {
        m->mt[row][col] = static_cast<float>(v);
        if (L.mirrored() && col < m->rows && row < m->cols) m->mt[col][row] = static_cast<float>(v);
      }
      col++;
    }
    row++;
  }
  return true;
}

// ---- profiles ------------------------------------------------------------------

enum { PROF_COLUMNS = 29, PROF_GAP = 27, PROF_LEN = 28 };

// The profile column a ruler word names; -1 outside the 29 columns.
int rulerColumn(const std::string& w) {
  if (w == "Gap") return PROF_GAP;
  if (w == "Len") return PROF_LEN;
  int c = static_cast<unsigned char>(w[0]) - 'A';
  return c >= 0 && c < PROF_COLUMNS ? c : -1;
}

// The lines left after the read position.
long long linesLeft() {
  if (!sh->gbfibf || !sh->gbfipo) return 0;
  const char* end = sh->gbfibf + sh->gbfiln;
  long long n = 0;
  for (const char* p = sh->gbfipo; p < end; p++) n += *p == '\0';
  if (end > sh->gbfipo && end[-1] != '\0') n++;
  return n;
}

void setCell(S_VAPF* p, int row, int column, float v) { p->mx[row][column] = v; }

// ---- macros --------------------------------------------------------------------

bool macroBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// text, after leading blanks, starts with word followed by white space
// (or, with atEnd, by the end of the text).
bool startsWord(const char* text, const char* word, bool atEnd) {
  const char* p = rdtext::skipBlanks(text);
  size_t n = std::strlen(word);
  if (std::strncmp(p, word, n) != 0) return false;
  return macroBlank(p[n]) || (atEnd && p[n] == 0);
}

bool macroHeader(const char* text) {
  return startsWord(text, "macro", false) || startsWord(text, "function", false);
}

bool macroEnd(const char* text) {
  const char* p = rdtext::skipBlanks(text);
  return std::strncmp(p, "endmacro", 8) == 0 || std::strncmp(p, "endfunction", 11) == 0;
}

// A header line of the macro name.
bool headerOf(const char* text, const std::string& name) {
  if (!macroHeader(text)) return false;
  const char* p = rdtext::skipBlanks(text);
  while (*p && !macroBlank(*p)) p++;
  while (macroBlank(*p)) p++;
  return std::strncmp(p, name.c_str(), name.size()) == 0 &&
         (p[name.size()] == 0 || macroBlank(p[name.size()]));
}

// The check of a macro text: 0 when it is sound, else the message's code.
const char* checkMacro(const std::vector<std::string>& lines, const std::string& name, bool* tail) {
  *tail = false;
  if (lines.empty() || !macroHeader(lines[0].c_str())) return "[3582] no MACRO/FUNCTION header in file  %s";
  if (name.empty() || !headerOf(lines[0].c_str(), name))
    return "[3583] MACRO/FUNCATION name mismatch in the header and the qualifier";
  for (size_t i = 1; i < lines.size(); i++) {
    if (macroHeader(lines[i].c_str())) return "[3584] illegal MACRO/FUNCTION within MACRO/FUNCTION";
    if (macroEnd(lines[i].c_str())) {
      *tail = i + 1 < lines.size();
      return nullptr;
    }
  }
  return "[3585] no ENDMACRO in file  %s";
}

// A chain of history entries for the lines; null when memory ran out
// (*failed: the 1-based line that could not be copied, 0 for an entry).
S_HISTORY* makeChain(const std::vector<std::string>& lines, S_HISTORY** last, int* failed) {
  S_HISTORY *first = nullptr, *prev = nullptr;
  for (size_t i = 0; i < lines.size(); i++) {
    const char* p = rdtext::skipBlanks(lines[i].c_str());
    if (!*p || *p == '#') continue;
    S_HISTORY* h = static_cast<S_HISTORY*>(vkNew0(sizeof(S_HISTORY), "S_HISTORY", __FILE__, __LINE__));
    if (h) h->text = msncpy(lines[i].c_str(), -1);
    if (!h || !h->text) {
      free(h);
      freeHistoryList(first);
      *failed = h ? static_cast<int>(i) + 1 : 0;
      return nullptr;
    }
    h->prev = prev;
    h->depth = sh->levelDepth;
    if (prev)
      prev->next = h;
    else
      first = h;
    prev = h;
    if (macroEnd(lines[i].c_str())) break;
  }
  *last = prev;
  return first;
}

// The entries after h are numbered on from h.
void renumberFrom(S_HISTORY* h) {
  for (; h && h->next; h = h->next) h->next->number = h->number + 1;
}

// Puts first..last between before (null: at the start) and after.
void linkBetween(S_HISTORY* before, S_HISTORY* first, S_HISTORY* last, S_HISTORY* after) {
  first->prev = before;
  last->next = after;
  if (before)
    before->next = first;
  else
    sh->historyFirst = first;
  if (after) after->prev = last;
  first->number = before ? before->number + 1 : 1;
  renumberFrom(first);
}

// Forgets the goto targets that point into from..to, and the mark of the
// last recorded line when it lies there.
void dropTargets(S_HISTORY* from, S_HISTORY* to) {
  for (S_HISTORY* g = from; g; g = g == to ? nullptr : g->next) {
    for (S_HISTORY* h = sh->historyFirst; h; h = h->next)
      if (h->gotoTarget == g) h->gotoTarget = nullptr;
    if (sh->historyMark == g) sh->historyMark = sh->historyCurrent;
  }
}

// Whether a macroRunning call executes the macro.
bool macroRunning(const S_MACRO* m) {
  for (int i = 0; i <= sh->levelDepth && i < VK_FLOW_LEVELS; i++)
    if (sh->levels[i].kind == FLOW_MACRO_BODY && sh->levels[i].macro == m) return true;
  return false;
}

// Splices the chain into the macro region (the history before the macroRunning
// line): in place of the macro's old text, else after the last end line,
// else before the macroRunning line. False when there is no list.
bool spliceMacro(S_HISTORY* first, S_HISTORY* last, const std::string& name) {
  S_HISTORY* marker = sh->historyCurrent;
  if (!sh->historyFirst) return false;
  S_HISTORY* lastEnd = nullptr;
  for (S_HISTORY* h = sh->historyFirst; h && h != marker; h = h->next) {
    const char* t = h->text ? h->text : "";
    if (headerOf(t, name)) {
      S_HISTORY* end = h;
      while (end->next && end->next != marker && !macroEnd(end->text ? end->text : "")) end = end->next;
      S_HISTORY* before = h->prev;
      S_HISTORY* after = end->next;
      dropTargets(h, end);
      if (before) before->next = nullptr;
      end->next = nullptr;
      freeHistoryList(h);
      linkBetween(before, first, last, after);
      return true;
    }
    if (macroEnd(t)) lastEnd = h;
  }
  if (lastEnd) {
    linkBetween(lastEnd, first, last, lastEnd->next);
    return true;
  }
  // No macro text yet: at the start, before a first line that is a
  // macro's header (the running line may lie in its body), else after it.
  if (macroHeader(sh->historyFirst->text ? sh->historyFirst->text : ""))
    linkBetween(nullptr, first, last, sh->historyFirst);
  else
    linkBetween(sh->historyFirst, first, last, sh->historyFirst->next);
  return true;
}

// Whether h is an entry of the shell's history list.
bool inHistoryList(const S_HISTORY* h) {
  for (const S_HISTORY* p = sh->historyFirst; p; p = p->next)
    if (p == h) return true;
  return false;
}

// A macro whose lines live in a list of their own (defined by a run that
// recorded into a fresh history, which keeps such lines when it ends):
// its old text is replaced there in place and freed, so that neither
// text is lost nor the old one left behind.
void replaceOwnText(S_HISTORY* definition, S_HISTORY* first, S_HISTORY* last) {
  S_HISTORY* end = definition;
  while (end->next && !macroEnd(end->text ? end->text : "")) end = end->next;
  S_HISTORY* before = definition->prev;
  S_HISTORY* after = end->next;
  dropTargets(definition, end);
  if (before) before->next = nullptr;
  end->next = nullptr;
  freeHistoryList(definition);
  first->prev = before;
  last->next = after;
  if (before) before->next = first;
  if (after) after->prev = last;
  first->number = before ? before->number + 1 : 1;
  renumberFrom(first);
}

// The macro record of name, made when there is none; null after a
// reported refusal.
S_MACRO* macroRecord(const std::string& name) {
  int index = -1;
  int type = fnimna(name.c_str(), &index);
  if (type == WD_MACRO) return &sh->macros[index];
  if (type != WD_UNKNOWN) {
    wrer("[765] Sorry, name  '%s'  is busy, use another name or delete it", name.c_str());
    return nullptr;
  }
  if (!pageMaySet(name.c_str())) return nullptr;
  if (sh->nMacros >= sh->MnMacros) {
    wrer("[1934] Too many macros (N=%d), edit the MnMacros parameter in the vek.cfg file", sh->MnMacros);
    return nullptr;
  }
  S_MACRO* m = &sh->macros[sh->nMacros];
  std::memset(m, 0, sizeof *m);
  std::strncpy(m->name, name.c_str(), VA_NAME_MAX);
  int position = fnimshob(m->name);
  if (position < 0) position = ~position;
  if (!ieimshob(position, m->name, WD_MACRO, sh->nMacros)) {
    std::memset(m, 0, sizeof *m);
    return nullptr;
  }
  sh->nMacros++;
  sh->macrosCreated++;
  return m;
}

void dropMacro(const S_MACRO* m) { dtMacro(static_cast<int>(m - sh->macros)); }

}  // namespace rdmatrix

using namespace rdmatrix;

int rdMatrix(const char* name) {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".mat", "", "matrix")) return 0;
  std::string shown = rdtext::shownFile(file);
  if (sh->gbfiln <= 0 || static_cast<unsigned char>(sh->gbfibf[0]) >= 128)
    return bclose(kCloseError, kNotMatrix, shown.c_str());
  std::string var = rdtext::variableName(name);
  int index = -1;
  if (!rdtext::makeVariable(var, WD_MATRIX, &index)) return bclose(kCloseError, nullptr);
  rdtext::setSourceFile(&sh->vamt[index].sourceFile);
  Layouts L;
  for (char* line = bgets(); line; line = bgets()) {
    if (rdtext::isComment(line)) continue;
    L.add(numericCount(line));
    if (!L.any()) break;
  }
  int cols = L.columns();
  if (!L.any() || L.rows == 0 || cols <= 0) {
    rdtext::dropVariable(WD_MATRIX, index);
    return bclose(kCloseError, kNotMatrix, shown.c_str());
  }
  brewind();
  float** mt = reinterpret_cast<float**>(new0_mt(L.rows, cols, sizeof(float)));
  if (!mt) {
    rdtext::dropVariable(WD_MATRIX, index);
    return bclose(kCloseError, "[3589] while reading line %d from file  %s", 0, shown.c_str());
  }
  S_VAMT* m = &sh->vamt[index];
  m->mt = mt;
  m->rows = L.rows;
  m->cols = cols;
  int bad = 0;
  if (!fillMatrix(m, L, &bad)) {
    rdtext::dropVariable(WD_MATRIX, index);
    return bclose(kCloseError, "[3589] while reading line %d from file  %s", bad, shown.c_str());
  }
  if (settingOn("l_bug")) shMatrix(m, 0);
  return bclose(0, " Info> %d x %d matrix '%s' loaded from %s", m->rows, m->cols, var.c_str(), shown.c_str());
}

int rdProfile() {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, settingText("s_vekhome"), ".prf", nullptr, "profile")) return 0;
  std::string shown = rdtext::shownFile(file);
  std::string var = rdtext::variableName(nullptr);
  int index = -1;
  if (!rdtext::makeVariable(var, WD_PROFILE, &index)) return bclose(kCloseError, nullptr);
  rdtext::setSourceFile(&sh->vapf[index].sourceFile);
  int length = -1, positions = 0, line = 0;
  std::vector<int> ruler;
  bool haveRuler = false;
  for (char* text = bgets(); text; text = bgets()) {
    line++;
    if (!haveRuler) {
      if (const char* at = std::strstr(text, "Length:")) {
        char* stop = nullptr;
        double n = std::strtod(at + 7, &stop);
        if (stop == at + 7) return bclose(kCloseError, "[2370] wrong  Length: ?? record in the profile");
        length = n >= 0 && n < 2147483647.0 ? static_cast<int>(n) : -1;
      }
      if (std::strncmp(text, "Cons", 4) != 0) continue;
      if (length < 0) return bclose(kCloseError, "[2371] missing  Length: ?? record in the profile");
      // A length beyond the rows the text can still hold is not believed:
      // the matrix is not made for it.
      if (length > linesLeft()) return bclose(kCloseError, "[2370] wrong  Length: ?? record in the profile");
      std::vector<std::string> words = matrixWords(text + 4);
      for (const std::string& w : words) {
        if (w[0] == '.') break;
        int c = rulerColumn(w);
        if (c < 0 || ruler.size() >= PROF_COLUMNS)
          return bclose(kCloseError, "[3598] unrecognized ruler while reading line %d from profile %s", line,
                        shown.c_str());
        ruler.push_back(c);
      }
      S_VAPF* p = &sh->vapf[index];
      if (length > 0 && !(p->mx = reinterpret_cast<float**>(new0_mt(length, PROF_COLUMNS, 4))))
        return bclose(kCloseError, nullptr);
      p->length = length;
      haveRuler = true;
      continue;
    }
    const char* q = rdtext::skipBlanks(text);
    if (*q == '*') break;
    if (*q < 'A' || *q > 'Z') continue;
    std::vector<std::string> words = matrixWords(q + 1);
    S_VAPF* p = &sh->vapf[index];
    for (size_t k = 0; k < words.size() && k < ruler.size(); k++) {
      char* stop = nullptr;
      double v = std::strtod(words[k].c_str(), &stop);
      if (stop == words[k].c_str()) {
        rdtext::dropVariable(WD_PROFILE, index);
        return bclose(kCloseError, "[3597] while reading line %d from %s", line, shown.c_str());
      }
      if (positions < length) setCell(p, positions, ruler[k], static_cast<float>(v));
    }
    positions++;
  }
  S_VAPF* p = &sh->vapf[index];
  if (settingOn("l_bug")) shProfile(p);
  if (haveRuler && positions == length)
    return bclose(0, " Info> %d * %d profile matrix `%s' loaded from %s", static_cast<int>(ruler.size()),
                  positions, var.c_str(), shown.c_str());
  freeProfile(p);
  return bclose(kCloseError,
                "[3599] actual number of positions %d does not match the Legth: %d record in file %s",
                positions, length, shown.c_str());
}

int rdMacro() {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, nullptr, "", "macro")) return 0;
  std::string shown = rdtext::shownFile(file);
  std::string name = sh->fina.base ? sh->fina.base : "";
  std::vector<std::string> lines;
  for (char* line = bgets(); line; line = bgets()) lines.push_back(line);
  bool tail = false;
  if (const char* bad = checkMacro(lines, name, &tail)) return bclose(kCloseError, bad, shown.c_str());
  if (tail && settingOn("l_warn")) wrwarn(" Warning> [2368] tail after ENDMACRO disregarded\n");
  S_MACRO* m = macroRecord(name);
  if (!m) return bclose(kCloseError, nullptr);
  // The lines of a macroRunning call stay where they are.
  if (macroRunning(m))
    return bclose(kCloseError, "[3586] while reading line %d from file  %s", 0, shown.c_str());
  S_HISTORY* last = nullptr;
  int failed = 0;
  S_HISTORY* first = makeChain(lines, &last, &failed);
  if (!first) {
    dropMacro(m);
    return bclose(kCloseError, "[3586] while reading line %d from file  %s", failed, shown.c_str());
  }
  if (m->definition && !inHistoryList(m->definition)) {
    replaceOwnText(m->definition, first, last);
  } else if (!spliceMacro(first, last, name)) {
    freeHistoryList(first);
    wrer("[2369] vek-absurd in edit macro");
    dropMacro(m);
    return bclose(kCloseError, "[3586] while reading line %d from file  %s", 0, shown.c_str());
  }
  m->definition = first;
  m->flags = (m->flags & ~1) | (startsWord(first->text, "function", false) ? 1 : 0);
  // New lines in the history, old ones perhaps gone: a running loop keeps
  // the history from here on as it stands.
  sh->macrosCreated++;
  return bclose(0, " Info> macro `%s' loaded from %s", name.c_str(), shown.c_str());
}

int rdPredictionModel() {
  const char* dir = settingText("s_vekhome");
  if (!dir) dir = "";
  int count = 0;
  if (!rdPredictionModels(dir, &count)) return wrer("can not read models from %s\n", dir);
  if (settingOn("l_info")) wrou(" Info> %d models read from %s\n", count, dir);
  return 1;
}
