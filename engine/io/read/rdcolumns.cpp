// The column readers: a text of delimited columns in the engine input
// buffer becomes one shell array per column (rdColumn) or a table of them
// (rdTableColumnVek). A first pass takes the header names and counts the
// rows; a second pass settles each column's kind (integer, then real,
// then string; never back) and keeps its cells. A column that turns to
// string after its first row needs the texts of the rows before it, so
// the second pass starts again, at most once per column.
#include "engine/io/read/rdcolumns.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/colshared.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wordptr.h"

namespace rdcolumns {

const unsigned long long kCloseError = 1ULL << 61;
const char kDefaultSeparators[] = "  \t\t";
const int kSlot = 127;  // a name slot: 126 characters and a NUL

// The messages that differ between the two readers.
struct S_COLMSG {
  const char* noRoom;
  const char* noRows;
  const char* quote;
  const char* tooMany[3];
  const char* noMemory;
};

const S_COLMSG kTableMsg = {"[3629] out of buffer space in read table  %s",
                            "[3630] no arrays found in  %s",
                            "[2460] \" missing in line %d of file  %s",
                            {nullptr, nullptr, nullptr},
                            "[2463] %s in read table"};
const S_COLMSG kColumnMsg = {"[3632] out of buffer space in read table  %s",
                             "[3633] no arrays found in  %s",
                             "[2464] \" missing in line %d of file  %s",
                             {"[2466] too many real arrays in the table",
                              "[2467] too many string arrays in the table",
                              "[2469] too many integer arrays in the table"},
                             "[2468] %s in read table"};

// A separator set: every character of it separates; a character whose
// first occurrence is doubled separates as a run.
struct S_SEPSET {
  bool sep[256];
  bool run[256];
};

void makeSeparators(const char* set, S_SEPSET* s) {
  std::memset(s, 0, sizeof *s);
  for (const char* p = set; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (s->sep[c]) continue;
    s->sep[c] = true;
    if (p[1] == *p) s->run[c] = true;
  }
}

// The working record of one read.
struct S_COLREAD {
  bool table;  // the table reader: qualifier arrays, '-' columns
  const S_COLMSG* msg;
  S_SEPSET seps;
  std::string file;  // the input's file name, for messages
  std::vector<std::string> names;
  std::string kinds;
  int rows = 0;
  U_COLCELL* cells = nullptr;  // column by column (heap)
  std::vector<unsigned char*> spec;
  const char** rowStart = nullptr;  // each row's first field (heap), when backfilled
  int turned = -1;                    // the column that last turned to string
  bool bug = false;

  bool sep(char c) const { return seps.sep[static_cast<unsigned char>(c)]; }
  bool run(char c) const { return seps.run[static_cast<unsigned char>(c)]; }
  U_COLCELL& cell(int k, int r) { return cells[static_cast<size_t>(k) * rows + r]; }
  ~S_COLREAD() {
    std::free(cells);
    std::free(rowStart);
  }
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A blank line or one whose first non-blank character is '#'.
bool commentLine(const char* line) {
  while (blank(*line)) line++;
  return !*line || *line == '#';
}

bool headerLine(const char* line) { return line[0] == '#' && line[1] == '>' && line[2]; }

// Bytes of the main scratch area still free.
long long scratchRoom() {
  if (!sh->scratch || !sh->scratchTop) return 0;
  return static_cast<long long>(sh->BufferSpace) - (sh->scratchTop - sh->scratch);
}

// The names of a header line (after "#>"): runs between '-', white space
// counting as '-'; a long name keeps its last 126 characters, leading
// dots go. False when a name's slot has no room.
bool addHeaderNames(S_COLREAD* c, const char* text) {
  const char* p = text;
  while (*p) {
    while (*p == '-' || blank(*p)) p++;
    const char* from = p;
    while (*p && *p != '-' && !blank(*p)) p++;
    std::string name(from, p);
    if (name.size() > kSlot - 1) name.erase(0, name.size() - (kSlot - 1));
    size_t dots = name.find_first_not_of('.');
    name.erase(0, dots == std::string::npos ? name.size() : dots);
    if (name.empty()) continue;
    if (static_cast<long long>(c->names.size() + 1) * kSlot > scratchRoom())
      return bclose(kCloseError, c->msg->noRoom, c->file.c_str());
    c->names.push_back(name);
  }
  return true;
}

// First pass: header names and the number of rows.
bool firstPass(S_COLREAD* c) {
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    if (headerLine(line)) {
      if (c->table && line[2] == 'T') continue;
      if (!addHeaderNames(c, line + 2)) return false;
    } else if (!commentLine(line)) {
      c->rows++;
    }
  }
  if (c->rows == 0) return bclose(kCloseError, c->msg->noRows, c->file.c_str());
  return true;
}

// The end of a text field at p: past its closing quote, or at the first
// separator character. Null for a quote that is not closed.
const char* textEnd(const S_COLREAD& c, const char* p) {
  if (*p == '"') {
    const char* q = s_dquote(const_cast<char*>(p + 1));
    return q ? q + 1 : nullptr;
  }
  while (*p && !c.sep(*p)) p++;
  return p;
}

// The start of the next field after a field's end; null at the row's end.
const char* nextField(const S_COLREAD& c, const char* e) {
  if (!*e) return nullptr;
  if (c.run(*e)) {
    while (c.run(*e)) e++;
    if (!*e) return nullptr;
  } else if (c.sep(*e)) {
    e++;
  }
  return *e == '#' ? nullptr : e;
}

// The fields of the first row, counted as the header-less columns.
int firstRowFields(const S_COLREAD& c) {
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    if (headerLine(line) || commentLine(line)) continue;
    const char* p = line;
    while (c.run(*p)) p++;
    if (!*p || *p == '#') return 0;
    int n = 0;
    while (p) {
      n++;
      const char* e = textEnd(c, p);
      if (!e) e = p + std::strlen(p);
      p = nextField(c, e);
    }
    return n;
  }
  return 0;
}

enum { PASS_DONE, PASS_AGAIN, PASS_FAILED };

int failRow(const S_COLREAD& c, int fields, int line, const char* text) {
  int cols = static_cast<int>(c.kinds.size());
  if (c.table)
    return bclose(kCloseError, "[2461] different #fields %d in line %d vs %d in line %d of file  %s\n%d: %s",
                  fields, line + 1, cols, line, c.file.c_str(), line, text),
           PASS_FAILED;
  return bclose(kCloseError, "[2465] different Nof fields (%d,%d) in lines %d and %d of file  %s\n%s", fields,
                cols, line + 1, line, c.file.c_str(), text),
         PASS_FAILED;
}

// Qualifier q of row r of column k, the array made when first needed.
bool qualify(S_COLREAD* c, int k, int r, unsigned char q) {
  if (!c->spec[k] && !(c->spec[k] = allocArraySpec(c->rows, false))) return bclose(kCloseError, nullptr);
  c->spec[k][r] = q;
  return true;
}

// One numeric field at p of column k in row r; *end past it. The kind
// may turn real or string; PASS_AGAIN when an earlier row needs its text.
int numericField(S_COLREAD* c, int k, int r, const char* p, const char** end) {
  char& kind = c->kinds[k];
  const char* from = p;
  unsigned char q = 0;
  if (p[0] == 'N' && p[1] == 'D' && (!p[2] || c->sep(p[2]))) {
    if (c->table && !qualify(c, k, r, 1)) return PASS_FAILED;
    kind = 'r';
    c->cell(k, r).x = 0;
    *end = p + 2;
    return PASS_DONE;
  }
  if ((p[0] == '<' || p[0] == '>') && (p[1] == '-' || (p[1] >= '0' && p[1] <= '9'))) {
    q = p[0] == '<' ? 2 : 3;
    from = p + 1;
  }
  const char* e;
  char numberKind = 'i';
  double v = colNumber(from, &e, &numberKind);
  if (!*e || c->sep(*e)) {
    if (q && c->table) {
      if (!qualify(c, k, r, q)) return PASS_FAILED;
      kind = 'r';
    }
    if (kind == 'i') kind = numberKind;
    c->cell(k, r).x = v;
    *end = e;
    return PASS_DONE;
  }
  kind = 's';
  if (r > 0) return PASS_AGAIN;
  c->cell(k, r).s = p;
  *end = e;
  return PASS_DONE;
}

// One row's fields with the kinds as they stand: PASS_AGAIN when column
// c->turned turned to string and earlier rows need its texts.
int readRow(S_COLREAD* c, const char* line, const char* p, int r, int lineNo) {
  const int cols = static_cast<int>(c->kinds.size());
  int k = 0;
  if (*p && *p != '#') {
    while (p && k <= cols) {
      char kind = k < cols ? c->kinds[k] : '-';
      const char* e = nullptr;
      if (kind == 'i' || kind == 'r') {
        int step = numericField(c, k, r, p, &e);
        if (step == PASS_AGAIN) c->turned = k;
        if (step != PASS_DONE) return step;
        if (c->kinds[k] == 's') kind = 's';  // turned in the first row: its text now
      }
      if (kind == 's' || kind == '-' || !e) {
        const char* t = textEnd(*c, p);
        if (!t) {
          if (kind == 's')
            return bclose(kCloseError, c->msg->quote, lineNo + 1, c->file.c_str()), PASS_FAILED;
          t = p + std::strlen(p);
        }
        if (kind == 's') c->cell(k, r).s = p;
        e = t;
      }
      if (c->bug) wrou(" ~%c~ %.*s\n", kind, static_cast<int>(e - p), p);
      k++;
      p = nextField(*c, e);
    }
  }
  if (k != cols) return failRow(*c, k, lineNo, line);
  return PASS_DONE;
}

// Whether the texts of a turned column can be taken from the earlier rows
// without reading them again: every field ends where its text ends, which
// holds when no separator can be part of a number (strtod's characters,
// the qualifier signs, quotes, '#', and a blank that is no run separator)
// and no trace shows the fields.
bool backfillable(const S_COLREAD& c) {
  if (c.bug) return false;
  for (int ch = 1; ch < 256; ch++) {
    if (!c.seps.sep[ch]) continue;
    if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return false;
    if (std::strchr(".+-_()<>\"#", ch)) return false;
    if (std::strchr(" \t\n\v\f\r", ch) && !c.seps.run[ch]) return false;
  }
  return true;
}

// The texts of column k in the rows before r, found again from each row's
// first field: the same cells a new second pass would give.
void backfill(S_COLREAD* c, int k, int r) {
  for (int i = 0; i < r; i++) {
    const char* p = c->rowStart[i];
    for (int j = 0; j < k && p; j++) {
      const char* e = textEnd(*c, p);
      p = nextField(*c, e ? e : p + std::strlen(p));
    }
    if (p) c->cell(k, i).s = p;
  }
}

// Second pass over the rows with the kinds as they stand. A column that
// turns to string is filled in from the rows before when it can be;
// otherwise PASS_AGAIN asks for the whole pass again.
int secondPass(S_COLREAD* c) {
  brewind();
  // Without room for the rows' starts a late text reads the rows again.
  if (!c->rowStart && backfillable(*c)) c->rowStart = static_cast<const char**>(std::malloc(sizeof(char*) * c->rows));
  const bool fill = c->rowStart != nullptr;
  int r = 0, lineNo = -1;
  for (char* line = bgets(); line; line = bgets()) {
    lineNo++;
    if (commentLine(line)) continue;
    const char* p = line;
    while (c->run(*p)) p++;
    if (fill) c->rowStart[r] = p;
    int step;
    while ((step = readRow(c, line, p, r, lineNo)) == PASS_AGAIN && fill) backfill(c, c->turned, r);
    if (step != PASS_DONE) return step;
    r++;
  }
  if (c->bug) wrou(" pty> %s\n", c->kinds.c_str());
  return PASS_DONE;
}

// Runs the second pass until no column needs the texts of earlier rows.
bool readCells(S_COLREAD* c) {
  const int cols = static_cast<int>(c->kinds.size());
  for (int round = 0; round <= cols; round++) {
    int step = secondPass(c);
    if (step == PASS_DONE) return true;
    if (step == PASS_FAILED) return false;
  }
  return bclose(kCloseError, c->msg->noRows, c->file.c_str());  // not reached: kinds only move on
}

// A string cell's text as the array holds it: unquoted, up to its closing
// quote or first separator, with backslash escapes replaced.
struct S_TEXTCTX {
  const S_COLREAD* c;
};

char* cellText(const char* p, const void* context) {
  const S_COLREAD& c = *static_cast<const S_TEXTCTX*>(context)->c;
  const char* end;
  if (*p == '"') {
    p++;
    end = s_dquote(const_cast<char*>(p));
    if (!end) end = p + std::strlen(p);
  } else {
    end = p;
    while (*end && !c.sep(*end)) end++;
  }
  char* out = static_cast<char*>(std::malloc(static_cast<size_t>(end - p) + 1));
  if (!out) return nullptr;
  char* o = out;
  for (const char* s = p; s < end; s++) {
    if (*s != '\\' || s + 1 >= end) {
      *o++ = *s;
      continue;
    }
    char n = *++s;
    switch (n) {
      case '"': *o++ = '"'; break;
      case '\\': *o++ = '\\'; break;
      case 'a': *o++ = '\a'; break;
      case 'b': *o++ = '\b'; break;
      case 'f': *o++ = '\f'; break;
      case 'n': *o++ = '\n'; break;
      case 'r': *o++ = '\r'; break;
      case 't': *o++ = '\t'; break;
      case 'v': *o++ = '\v'; break;
      default: *o++ = '\\'; *o++ = n;
    }
  }
  *o = 0;
  return out;
}

void releaseSpec(S_COLREAD* c) {
  for (unsigned char*& s : c->spec) {
    std::free(s);
    s = nullptr;
  }
}

// Second pass with the value matrix and the kinds set up.
bool readValues(S_COLREAD* c) {
  const size_t cols = c->names.size();
  // The names' slots are taken in the scratch area for the command.
  if (!banew(cols * kSlot)) return bclose(kCloseError, nullptr);
  if (!(c->cells = NNEW0(U_COLCELL, static_cast<long long>(cols) * c->rows))) return bclose(kCloseError, nullptr);
  c->spec.assign(cols, nullptr);
  if (c->kinds.size() != cols) c->kinds.assign(cols, 'i');
  if (!readCells(c)) {
    releaseSpec(c);
    return false;
  }
  return true;
}

bool bugOn() { return settingOn("l_bug"); }

// Joins lines whose end follows a backslash: both become blanks. The
// buffer's last NUL stays: it ends the last line, and nothing follows.
void joinContinued() {
  if (!sh->gbfibf) return;
  for (long long i = 1; i + 1 < sh->gbfiln; i++)
    if (sh->gbfibf[i] == 0 && sh->gbfibf[i - 1] == '\\') sh->gbfibf[i - 1] = sh->gbfibf[i] = ' ';
}

// The name of the table: the given one, else the input's stem or the text
// of its first "#>T ", "#>db " or "#>col " line.
std::string tableNameOf(const char* given) {
  if (given) return given;
  std::string name = sh->fina.base ? sh->fina.base : "";
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    if (line[0] != '#' || line[1] != '>') continue;
    const char* tags[] = {"#>T ", "#>db ", "#>col "};
    for (const char* tag : tags) {
      size_t n = std::strlen(tag);
      if (std::strncmp(line, tag, n) != 0) continue;
      const char* p = line + n;
      while (*p == ' ') p++;
      if (*p) return p;
      return name;
    }
  }
  return name;
}

// Clears the way for the table name: an old table goes; any other word
// fails. False after the message.
bool freeTableName(const std::string& name, unsigned long long flags) {
  int index = -1;
  int type = fnimna(name.c_str(), &index);
  if (type == WD_TABLE) {
    if (!(flags & RDCOL_SYSTEM) || index >= sh->nSysTables) dtTable(index, 1);
    return true;
  }
  if (type != WD_UNKNOWN) return bclose(kCloseError, "[2455] name '%s' is busy", name.c_str());
  if (name.size() >= 124) return bclose(kCloseError, "[2456] name '%s' is too long", name.c_str());
  return true;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

int setSout(const std::string& text) { return append2sout(nullptr) && append2sout(text.c_str()); }


int readTable(const char* file, const char* name, int nFields, const char* const* fields,
              const char* separators, unsigned long long flags) {
  if (!vkuopen(flags & RDCOL_NO_OPTIONS, file, nullptr, ".col", nullptr, "column")) return 0;
  S_COLREAD c;
  c.table = true;
  c.msg = &kTableMsg;
  c.file = sh->gbfina;
  c.bug = bugOn();
  std::string table = tableNameOf(name);
  if (!freeTableName(table, flags)) return 0;
  if (!firstPass(&c)) return 0;
  makeSeparators(separators ? separators : kDefaultSeparators, &c.seps);
  if (c.names.empty()) {
    int n = firstRowFields(c);
    for (int k = 1; k <= n; k++) c.names.push_back(std::to_string(k));
  } else {
    for (size_t j = 1; j < c.names.size(); j++)
      for (size_t i = 0; i < j; i++)
        if (c.names[i] == c.names[j])
          return bclose(kCloseError, "[3631] columns #%d and #%d have the same name %s! Correct it and try again",
                        static_cast<int>(i + 1), static_cast<int>(j + 1), c.names[j].c_str());
  }
  if (c.names.empty())
    return bclose(kCloseError, "[2458] no `#--header--'-line found in file %s\n", c.file.c_str());
  c.kinds.assign(c.names.size(), 'i');
  std::vector<std::string> kept;  // the table's columns, in the list's order
  std::vector<std::string> missing;
  if (nFields > 0) {
    for (size_t k = 0; k < c.names.size(); k++) {
      bool listed = false;
      for (int f = 0; f < nFields && !listed; f++) listed = fields[f] && c.names[k] == fields[f];
      if (!listed) c.kinds[k] = '-';
    }
    for (int f = 0; f < nFields; f++) {
      bool found = false;
      for (const std::string& n : c.names) found = found || (fields[f] && n == fields[f]);
      if (found) kept.push_back(fields[f]);
      else missing.push_back(fields[f] ? fields[f] : "");
    }
    if (kept.empty())
      return bclose(kCloseError, "[2459] no fields selected by the  field=S_ option in file %s\n",
                    c.file.c_str());
  } else {
    kept = c.names;
  }
  if (!readValues(&c)) return 0;
  for (size_t k = 0; k < c.names.size(); k++) {
    if (c.kinds[k] == '-') continue;
    std::string full = table + "." + c.names[k];
    if (full.size() > kSlot - 1) {
      releaseSpec(&c);
      return bclose(kCloseError, "[2462] name '%s' is too long", full.c_str());
    }
    S_TEXTCTX ctx{&c};
    unsigned char* spec = c.spec[k];
    c.spec[k] = nullptr;
    if (!colMakeArray(full, c.kinds[k], &c.cell(static_cast<int>(k), 0), c.rows, spec, cellText, &ctx,
                      c.msg->noMemory)) {
      releaseSpec(&c);
      return bclose(kCloseError, nullptr);
    }
  }
  if (!missing.empty() && settingOn("l_warn")) {
    std::string line = std::string(" Warning> [289] field") + (missing.size() == 1 ? "" : "s");
    for (const std::string& m : missing) line += "  " + m;
    wrwarn("%s  not found in the database %s\n", line.c_str(), c.file.c_str());
  }
  std::string out = joined(kept);
  if (!setSout(out)) return bclose(kCloseError, nullptr);
  int n = static_cast<int>(kept.size());
  bclose(0, " Info> %d array%s[1:%d] read from  %s (see s_out): %s", n, n == 1 ? "" : "s", c.rows,
         c.file.c_str(), out.c_str());
  std::vector<const char*> descriptions;
  for (const std::string& k : kept) descriptions.push_back(k.c_str());
  return mkSortTable(c.rows, n, descriptions.data(), table.c_str(), nullptr, flags & RDCOL_SYSTEM);
}

int tableOptions(const char* name, unsigned long long flags) {
  const char* file = gecmst("def");
  std::vector<const char*> fields;
  S_CMWD* list = geopar(cm_field, WD_SARRAYCONST);
  if (!list) list = geopar(cm_field, WD_SARRAY);
  if (list && list->value) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(list->value);
    for (int i = 0; a->pt && i < a->size; i++) fields.push_back(a->pt[i]);
  } else if (const char* one = geopst(cm_field)) {
    fields.push_back(one);
  }
  const char* separators = geopst(cm_split);
  const char* option = geopst(cm_name);
  return readTable(file, name ? name : option, static_cast<int>(fields.size()), fields.data(),
                          separators, flags);
}

int readColumns() {
  const char* separator = geopst(cm_separator);
  bool join = gecmop(cm_none);
  const char* file = gecmst("def");
  int type = 0;
  S_VAST* delimiter = static_cast<S_VAST*>(fnimnaValue("s_fieldDelimiter", &type));
  if (type != WD_STRING) delimiter = nullptr;
  // separator= stands for s_fieldDelimiter during the read only.
  struct Restore {
    S_VAST* v;
    char* old;
    std::string text;
    ~Restore() {
      if (v) v->vu = old;
    }
  } restore{separator ? delimiter : nullptr, delimiter ? delimiter->vu : nullptr, separator ? separator : ""};
  if (restore.v) restore.v->vu = &restore.text[0];
  if (!vkuopen(0, file, nullptr, ".col", nullptr, "column")) return 0;
  if (join) joinContinued();
  S_COLREAD c;
  c.table = false;
  c.msg = &kColumnMsg;
  c.file = sh->gbfina;
  c.bug = bugOn();
  std::string input = sh->fina.base ? sh->fina.base : "";
  if (!firstPass(&c)) return 0;
  makeSeparators(delimiter && delimiter->vu ? delimiter->vu : kDefaultSeparators, &c.seps);
  if (c.names.empty()) {
    int n = firstRowFields(c);
    for (int k = 1; k <= n; k++) c.names.push_back(input + std::to_string(k));
  } else {
    for (size_t j = 1; j < c.names.size(); j++)
      for (size_t i = 0; i < j; i++)
        if (c.names[i] == c.names[j])
          return bclose(kCloseError, "[3634] columns #%d and #%d have the same name! Correct it and try again",
                        static_cast<int>(i + 1), static_cast<int>(j + 1));
  }
  if (c.names.empty()) return bclose(kCloseError, c.msg->noRows, c.file.c_str());
  if (!readValues(&c)) return 0;
  std::vector<std::string> made;
  for (size_t k = 0; k < c.names.size(); k++) {
    std::string name = c.names[k];
    S_TEXTCTX ctx{&c};
    if (!colFreeName(&name, c.kinds[k], c.msg->tooMany) ||
        !colMakeArray(name, c.kinds[k], &c.cell(static_cast<int>(k), 0), c.rows, nullptr, cellText, &ctx,
                      c.msg->noMemory))
      return bclose(kCloseError, nullptr);
    made.push_back(name);
  }
  std::string out = joined(made);
  if (!setSout(out)) return bclose(kCloseError, nullptr);
  int n = static_cast<int>(made.size());
  return bclose(0, " Info> %d array%s[1:%d] read from  %s (see s_out): %s", n, n == 1 ? "" : "s", c.rows,
                c.file.c_str(), out.c_str());
}

}  // namespace rdcolumns

int rdTableColumnVek(const char* file, const char* name, int nFields, const char* const* fields,
                     const char* separators, unsigned long long flags) {
  return rdcolumns::readTable(file, name, nFields, fields, separators, flags);
}

int vkRdTableColumn(const char* name, unsigned long long flags) { return rdcolumns::tableOptions(name, flags); }

int rdColumn() { return rdcolumns::readColumns(); }
