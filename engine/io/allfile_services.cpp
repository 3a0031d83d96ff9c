// Least forms of the section readers that the all-file reader calls and
// whose owners are being built beside it: weak, so that the real readers
// win where they are linked. They read the section in the layouts the
// show command writes (one value a line; matrices a row a line; tables in
// the "#>T" form); profiles, macros and database texts answer that they
// are not supported. Removed when their owners land.
#include "engine/io/allfile_services.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/fileopen.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/pagegate.h"
#include "engine/shell/tablecols.h"  // rdSarray
#include "engine/shell/vardelete.h"
#include "engine/shell/varfree.h"
#include "engine/shell/varstore.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/cmwords.h"
#include "engine/shell/vocabulary.h"

namespace allfile_least {

// The greatest int stands for the null cell of an integer column. It lies within parseInt's range,
// so readColumn can hand it to readIarray as decimal text.
const int kNullInt = 0x7fffffff;

// Takes off trailing blanks and leaves those inside the text alone, which columnNames relies on
// for a name such as "a b ".
void trimRight(std::string* s) {
  while (!s->empty() && std::strchr(" \t\r\n\v\f", s->back())) s->pop_back();
}

// Line ends are dropped, and a final one opens no further line: "a\n\nb\n" gives "a", "" and "b",
// and an empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    // After a last line without a line end this is one past the size, which also ends the loop.
    from = end + 1;
  }
  return lines;
}

// Runs of separators count as one, and the carriage return is among them, so " 1  2\r" gives "1"
// and "2".
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  size_t p = 0;
  while ((p = line.find_first_not_of(" \t\r", p)) != std::string::npos) {
    size_t end = line.find_first_of(" \t\r", p);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(p, end - p));
    p = end;
  }
  return words;
}

bool parseInt(const std::string& s, int* v) {
  // Without this test an empty text would pass as 0, because strtoll would stop at once on the
  // terminating zero.
  if (s.empty()) return false;
  char* end = nullptr;
  long long x = std::strtoll(s.c_str(), &end, 10);
  // The whole text must be a number, so "12a" fails. strtoll clamps what it cannot hold to its own
  // limits, so such texts also fall outside the int range here. *v is left untouched on failure.
  if (*end || x < -2147483647LL - 1 || x > 2147483647LL) return false;
  *v = static_cast<int>(x);
  return true;
}

// A real with the special texts of the writer (ND, +INF, -INF).
bool parseReal(const std::string& s, double* v, unsigned char* qualifier) {
  *qualifier = DB_PLAIN;
  // The comma expression does both assignments and then yields its last operand, true.
  if (s == "ND") return *v = NAN, *qualifier = DB_ND, true;
  if (s == "+INF") return *v = HUGE_VAL, *qualifier = DB_PINF, true;
  if (s == "-INF") return *v = -HUGE_VAL, *qualifier = DB_MINF, true;
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(s.c_str(), &end);
  return *end == 0;
}

// The variable's record after making or reusing it; null after the message.
template <class T>
T* variable(const std::string& name, int type, T* store) {
  // pageMaySet is asked first, so a refused name does not reach mkshva. The index from mkshva
  // picks the record, so store must be the shell's array for this same type.
  int index = -1;
  if (!pageMaySet(name.c_str()) || !mkshva(name.c_str(), type, &index)) return nullptr;
  return &store[index];
}

// Hands back wrer's result, so a reader can report the text and fail in one statement.
int badValue(const std::string& name, const std::string& text) {
  return wrer("[2322] bad value \"%s\" for %s", text.c_str(), name.c_str());
}

// The first word of the section, or the whole body for messages.
std::string firstWord(const std::vector<std::string>& lines) {
  // Blank lines are skipped. A section without a word gives an empty text, which readInteger,
  // readReal and readLogical refuse as a bad value.
  for (const std::string& l : lines) {
    std::vector<std::string> w = wordsOf(l);
    if (!w.empty()) return w[0];
  }
  return "";
}

int readInteger(const std::string& name, const std::vector<std::string>& lines) {
  std::string w = firstWord(lines);
  char* end = nullptr;
  long long v = std::strtoll(w.c_str(), &end, 10);
  // The text is checked before the variable is made or reused, so a bad value leaves an existing
  // variable as it was. The other readers that call variable for a parsed value keep the same
  // order.
  if (w.empty() || *end) return badValue(name, w);
  S_VAII* r = variable(name, WD_INTEGER, sh->vaii);
  if (!r) return 0;
  r->value = v;
  return 1;
}

int readReal(const std::string& name, const std::vector<std::string>& lines) {
  std::string w = firstWord(lines);
  double v = 0;
  unsigned char q = 0;
  if (!parseReal(w, &v, &q)) return badValue(name, w);
  S_VADB* r = variable(name, WD_REAL, sh->vadb);
  if (!r) return 0;
  r->value = v;
  // The qualifier goes in with the value: "ND" is stored as NaN together with DB_ND, a plain
  // number with DB_PLAIN.
  r->qualifier = q;
  return 1;
}

int readLogical(const std::string& name, const std::vector<std::string>& lines) {
  std::string w = firstWord(lines);
  // The match is exact, so "Yes" is refused; -1 marks a word that is neither true nor false.
  int v = w == "yes" || w == "true" || w == "1" ? 1 : w == "no" || w == "false" || w == "0" ? 0 : -1;
  if (v < 0) return badValue(name, w);
  S_VALO* r = variable(name, WD_LOGICAL, sh->valo);
  if (!r) return 0;
  r->value = static_cast<unsigned char>(v);
  return 1;
}

// A quoted text with the writer's escapes taken back.
std::string unquoted(const std::string& s) {
  std::string out;
  // The loop runs from the second character to the last but one, so the caller must pass the
  // surrounding quotes along with the text.
  for (size_t i = 1; i + 1 < s.size(); i++) {
    char c = s[i];
    if (c == '\\' && i + 2 < s.size()) {
      c = s[++i];
      c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    out += c;
  }
  return out;
}

// The string is the section's text without its last line end; a text
// the writer quoted (one line in double quotes) loses its quotes.
int readString(const std::string& name, const std::string& body) {
  std::string text = body;
  // One line end is removed, the one that input() puts after the last line; blank lines at the end
  // of the section therefore stay in the string.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"' && text.find('\n') == std::string::npos)
    text = unquoted(text);
  S_VAST* r = variable(name, WD_STRING, sh->vast);
  if (!r) return 0;
  // The copy is made before the old text is freed, so a failed allocation leaves the variable's
  // text in place.
  char* copy = msncpy(text.c_str(), -1);
  if (!copy) return 0;
  // emptyText belongs to the shell and may be what vu points to, so it must not be freed here.
  if (r->vu && r->vu != sh->emptyText) std::free(r->vu);
  r->vu = copy;
  return 1;
}

// Line breaks carry no meaning: the words of all lines go into one array in reading order.
int readIarray(const std::string& name, const std::vector<std::string>& lines) {
  std::vector<int> values;
  for (const std::string& l : lines)
    for (const std::string& w : wordsOf(l)) {
      int v = 0;
      if (!parseInt(w, &v)) return badValue(name, w);
      values.push_back(v);
    }
  S_VAIIAY* a = variable(name, WD_IARRAY, sh->vaiiay);
  if (!a) return 0;
  // At least one element is requested, so an empty section still gives a non-null pointer, with
  // size 0.
  int* pt = NNEW0(int, values.empty() ? 1 : values.size());
  if (!pt) return 0;
  std::free(a->pt);
  a->pt = pt;
  for (size_t i = 0; i < values.size(); i++) pt[i] = values[i];
  a->size = static_cast<int>(values.size());
  return 1;
}

// Fills the real array with values and their qualifiers; false when
// memory ran out.
bool fillRarray(S_VADBAY* a, const std::vector<double>& values, const std::vector<unsigned char>& spec) {
  size_t n = values.empty() ? 1 : values.size();
  double* pt = NNEW0(double, n);
  unsigned char* q = pt ? NNEW0(unsigned char, n) : nullptr;
  // q is null when either allocation failed, and freeing a null pt does nothing, so one branch
  // covers both cases. The old arrays are released only after it, so a failure keeps them.
  if (!q) {
    std::free(pt);
    return false;
  }
  std::free(a->pt);
  std::free(a->spec);
  a->pt = pt;
  a->spec = q;
  // spec must be as long as values; the callers push to both in step.
  for (size_t i = 0; i < values.size(); i++) pt[i] = values[i], q[i] = spec[i];
  a->size = static_cast<int>(values.size());
  return true;
}

int readRarray(const std::string& name, const std::vector<std::string>& lines) {
  std::vector<double> values;
  std::vector<unsigned char> spec;
  for (const std::string& l : lines)
    for (const std::string& w : wordsOf(l)) {
      double v = 0;
      unsigned char q = 0;
      if (!parseReal(w, &v, &q)) return badValue(name, w);
      values.push_back(v);
      spec.push_back(q);
    }
  S_VADBAY* a = variable(name, WD_RARRAY, sh->vadbay);
  return a && fillRarray(a, values, spec);
}

// One row a line, the same number of reals in every row.
int readMatrix(const std::string& name, const std::vector<std::string>& lines) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : lines) {
    std::vector<std::string> words = wordsOf(l);
    // Blank lines make no row, so each stored row has at least one number, and nc is above zero
    // whenever nr is.
    if (words.empty()) continue;
    std::vector<double> row;
    for (const std::string& w : words) {
      double v = 0;
      unsigned char q = 0;
      if (!parseReal(w, &v, &q)) return badValue(name, w);
      // The matrix has no place for qualifiers, so q is dropped: "ND" remains just as NaN.
      row.push_back(v);
    }
    // The first row sets the width, and the message shows the whole line that differs.
    if (!rows.empty() && row.size() != rows[0].size()) return badValue(name, l);
    rows.push_back(row);
  }
  S_VAMT* m = variable(name, WD_MATRIX, sh->vamt);
  if (!m) return 0;
  int nr = static_cast<int>(rows.size()), nc = nr ? static_cast<int>(rows[0].size()) : 0;
  float** mt = nr && nc ? reinterpret_cast<float**>(new_mt(nr, nc, sizeof(float))) : nullptr;
  // Null is an error only when there was something to allocate. A section without rows passes on,
  // frees the old matrix and leaves a 0 by 0 one.
  if (nr && nc && !mt) return 0;
  for (int r = 0; r < nr; r++)
    for (int c = 0; c < nc; c++) mt[r][c] = static_cast<float>(rows[r][c]);
  if (m->mt) free_mt(m->mt);
  m->mt = mt;
  m->rows = mt ? nr : 0;
  m->cols = mt ? nc : 0;
  return 1;
}

int readPreference(const std::string& name, const std::vector<std::string>& lines) {
  std::string w = firstWord(lines);
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue(name.c_str(), &type));
  // A preference must exist already, since its list of items cannot come from the section. The
  // type is tested before p is used, because the name may belong to another kind of variable.
  if (!p || type != WD_PREFERENCE) return wrer("[2326] no preference %s", name.c_str());
  int item = fnPrefItem(p, w.c_str());
  if (item < 0) return badValue(name, w);
  if (!pageMaySet(name.c_str())) return 0;
  p->current = item;
  return 1;
}

// ---- tables in the "#>T" form

// The cells of a row: words, or double-quoted texts with escapes; a
// quoted cell is always text.
struct Cell {
  std::string text;
  bool quoted;
};

std::vector<Cell> cellsOf(const std::string& line) {
  std::vector<Cell> cells;
  size_t p = 0;
  while ((p = line.find_first_not_of(" \t\r", p)) != std::string::npos) {
    if (line[p] == '"') {
      // q looks for the closing quote and steps over an escaped character in one go, so \" does
      // not end the cell. For "a b" with its quotes at 0 and 4, q stops at 4 and moves to 5, where
      // the next cell is sought.
      size_t q = p + 1;
      while (q < line.size() && line[q] != '"') q += line[q] == '\\' ? 2 : 1;
      q = q < line.size() ? q + 1 : line.size();
      cells.push_back({unquoted(line.substr(p, q - p)), true});
      p = q;
    } else {
      size_t end = line.find_first_of(" \t\r", p);
      if (end == std::string::npos) end = line.size();
      cells.push_back({line.substr(p, end - p), false});
      p = end;
    }
  }
  return cells;
}

// The column names of the "#>-a----------b---" line.
std::vector<std::string> columnNames(const std::string& line) {
  std::vector<std::string> names;
  // Starts behind the "#>". Dashes separate the names, so a name cannot contain one, while blanks
  // inside it are kept.
  size_t p = 2;
  while ((p = line.find_first_not_of("-", p)) != std::string::npos) {
    size_t end = line.find('-', p);
    if (end == std::string::npos) end = line.size();
    std::string n = line.substr(p, end - p);
    trimRight(&n);
    if (!n.empty()) names.push_back(n);
    p = end;
  }
  return names;
}

// A column as integers, else reals, else texts; NULL is the null cell.
int readColumn(const std::string& name, const std::vector<Cell>& cells) {
  // Both stay true until a cell disproves them. A column without cells, or with nothing but NULL,
  // therefore becomes an integer array; 1 and 2.5 together give reals, and one quoted cell makes
  // the whole column text.
  bool ints = true, reals = true;
  for (const Cell& c : cells) {
    // Only the bare word is null; a quoted "NULL" is text and goes on to rule out both number
    // types.
    if (!c.quoted && c.text == "NULL") continue;
    int i = 0;
    double d = 0;
    unsigned char q = 0;
    if (c.quoted || !parseInt(c.text, &i)) ints = false;
    if (c.quoted || !parseReal(c.text, &d, &q)) reals = false;
  }
  if (ints) {
    // The cells are turned back into lines, one number each, so that readIarray does the storing;
    // NULL goes in as 2147483647.
    std::string lines;
    for (const Cell& c : cells) lines += (c.text == "NULL" ? std::to_string(kNullInt) : c.text) + "\n";
    return readIarray(name, linesOf(lines));
  }
  if (reals) {
    std::vector<double> values;
    std::vector<unsigned char> spec;
    for (const Cell& c : cells) {
      // A null cell keeps this DBL_MAX and qualifier 0, as parseReal is not called for it.
      double d = DBL_MAX;
      unsigned char q = 0;
      if (c.text != "NULL") parseReal(c.text, &d, &q);
      values.push_back(d);
      spec.push_back(q);
    }
    S_VADBAY* a = variable(name, WD_RARRAY, sh->vadbay);
    return a && fillRarray(a, values, spec);
  }
  S_VASTAY* a = variable(name, WD_SARRAY, sh->vastay);
  if (!a) return 0;
  freeSarray(a);
  a->pt = NNEW0(char*, cells.empty() ? 1 : cells.size());
  if (!a->pt) return 0;
  for (size_t i = 0; i < cells.size(); i++) {
    if (!(a->pt[i] = msncpy(cells[i].text.c_str(), -1))) return 0;
    // The size grows after each copied text, so it counts just the pointers already filled.
    a->size = static_cast<int>(i + 1);
  }
  return 1;
}

// Deletes the user table name (a system table stays); false when the name
// is in use for something else.
bool clearTableName(const std::string& name) {
  int index = -1;
  int type = fnimna(name.c_str(), &index);
  if (type == WD_TABLE) {
    // Tables below nSysTables are the system's; they are kept, yet the name still counts as
    // usable.
    if (index >= sh->nSysTables) dtTable(index, 0);
    return true;
  }
  if (type == 42 || type == WD_INTCONST || type == WD_REALCONST) return true;
  wrer("[2324] name '%s' is busy", name.c_str());
  return false;
}

int readTable(const std::string& name, const std::vector<std::string>& lines) {
  size_t k = 0;
  while (k < lines.size() && lines[k].compare(0, 2, "#>") != 0) k++;
  if (k == lines.size()) return wrer("[2327] no column names in table %s", name.c_str());
  std::vector<std::string> names = columnNames(lines[k]);
  // Rows are turned into columns here, since each column is stored as an array of its own.
  std::vector<std::vector<Cell>> columns(names.size());
  for (k++; k < lines.size(); k++) {
    std::vector<Cell> cells = cellsOf(lines[k]);
    if (cells.empty()) continue;
    // One cell per name in each row keeps the columns equally long, which lets the first one give
    // the row count below.
    if (cells.size() != names.size()) return badValue(name, lines[k]);
    for (size_t c = 0; c < cells.size(); c++) columns[c].push_back(cells[c]);
  }
  // Deletion waits until all rows have been split and counted, so a malformed row leaves the old
  // table standing.
  if (!clearTableName(name)) return 0;
  // Columns are variables named after the table and a dot: column a of table T is stored as "T.a".
  // They are made before the table record that mkTable ties to these suffixes.
  for (size_t c = 0; c < names.size(); c++)
    if (!readColumn(name + "." + names[c], columns[c])) return 0;
  S_VATB* t = variable(name, WD_TABLE, sh->vatb);
  if (!t) return 0;
  // These pointers lead into names, which must stay unchanged until mkTable returns.
  std::vector<const char*> suffixes;
  for (const std::string& n : names) suffixes.push_back(n.c_str());
  if (!mkTable(t, static_cast<int>(names.size()), suffixes.data(), 0)) return 0;
  int rows = columns.empty() ? 0 : static_cast<int>(columns[0].size());
  std::free(t->ms);
  // One int per row, or a single one for a table without rows; nRow is set only once this memory
  // exists.
  t->ms = NNEW0(int, rows ? rows : 1);
  if (!t->ms) return 0;
  t->nRow = rows;
  return 1;
}

// The open section: its lines, its text and the variable's name (the
// given one, the name option, else the section's name).
struct Input {
  // body keeps the text with its line ends for readString; the other readers work on lines.
  std::string name, body;
  std::vector<std::string> lines;
};

Input input(const char* name) {
  Input in;
  const char* option = geopst(cm_name);
  in.name = name ? name : option ? option : sh->sectionName ? sh->sectionName : "def";
  // Reads until bgets has no more, so the section is used up even when its value is refused
  // afterwards. Each line is copied into the strings.
  for (char* line = bgets(); line; line = bgets()) {
    in.lines.push_back(line);
    in.body += std::string(line) + "\n";
  }
  return in;
}

}  // namespace allfile_least

using namespace allfile_least;

// input() has to run first in each of these entry points, as it both consumes the section and
// settles the name.
__attribute__((weak)) int rdInteger(const char* name) {
  Input in = input(name);
  return readInteger(in.name, in.lines);
}
__attribute__((weak)) int rdReal(const char* name) {
  Input in = input(name);
  return readReal(in.name, in.lines);
}
__attribute__((weak)) int rdLogical(const char* name) {
  Input in = input(name);
  return readLogical(in.name, in.lines);
}
__attribute__((weak)) int rdStr(const char* name) {
  Input in = input(name);
  return readString(in.name, in.body);
}
__attribute__((weak)) int rdIarray(const char* name) {
  Input in = input(name);
  return readIarray(in.name, in.lines);
}
__attribute__((weak)) int rdRarray(const char* name) {
  Input in = input(name);
  return readRarray(in.name, in.lines);
}
__attribute__((weak)) int rdMatrix(const char* name) {
  Input in = input(name);
  return readMatrix(in.name, in.lines);
}
__attribute__((weak)) int rdPref() {
  // With no name given, the preference is found by the name option or else the section's name.
  Input in = input(nullptr);
  return readPreference(in.name, in.lines);
}
// The second argument is accepted for the signature and ignored.
__attribute__((weak)) int vkRdTableColumn(const char* name, unsigned long long) {
  Input in = input(name);
  return readTable(in.name, in.lines);
}
// These three answer without calling input(), so they take no lines from the section.
__attribute__((weak)) int rdProfile() { return notSupported(); }
__attribute__((weak)) int rdMacro() { return notSupported(); }
__attribute__((weak)) int vkRdTableDatabase() { return notSupported(); }
