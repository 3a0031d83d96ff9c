// read table for delimited text in two passes over the input buffer: the
// scan takes the column count from row 1, counts the rows, guesses the
// column types and decides the header without changing a byte; the second
// pass cuts each row's fields in place and fills the shell table's
// integer, real and string columns from them at once, so that no list of
// cells is kept and each number is read once.
#include "tables/shell/rdtablecsv.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "base/values/extreal.h"
#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "base/eval/kivtable.h"
#include "base/values/kivvariantvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "base/values/plainnumber.h"
#include "engine/functions/text/fileopen.h"
#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "tables/shell/pitem.h"
#include "engine/shell/vars/vardelete.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/numtext.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace {

const unsigned long long kCloseError = 1ULL << 61;
const int kNameLimit = 123;

enum { T_NULL = 0, T_STRING = 1, T_INT = 2, T_REAL = 3 };

bool atLineEnd(const char* p, const char* end) { return p >= end || *p == '\0'; }

// The whole text as a base-10 integer that fits 32 bits.
bool wholeInt(const char* text) {
  if (!*text) return false;
  errno = 0;
  char* stop = nullptr;
  long long x = std::strtoll(text, &stop, 10);
  return stop != text && *stop == '\0' && errno != ERANGE && x >= INT_MIN && x <= INT_MAX;
}

// What the type guess reads in a cell's text: nothing, an integer that
// fits 32 bits, another extended real, or anything else.
enum { C_EMPTY, C_INT, C_REAL, C_OTHER };

// The plain decimal readers take '.' for the point; another locale's
// point leaves every number to strtod.
bool plainPoint() { return std::strcmp(std::localeconv()->decimal_point, ".") == 0; }

// The class of the n bytes at text (null: an empty field). Plain decimals
// are told apart without a copy; the rest is read whole as strtoll and
// atodspec read it. Without ints a plain integer may come back as C_REAL,
// which is all a Real column needs to know.
int textClass(const char* text, size_t n, bool plain, bool ints = true) {
  if (!text || n == 0) return C_EMPTY;
  int unused;
  if (plain && ints && plainInt32(text, text + n, &unused)) return C_INT;
  if (plain && isPlainReal(text, text + n)) return C_REAL;
  std::string copy(text, n);
  if (wholeInt(copy.c_str())) return C_INT;
  bool ok = false;
  E_DBSPEC q = DBSPEC_PLAIN;
  atodspec(-1, copy.c_str(), &q, &ok, true);
  return ok ? C_REAL : C_OTHER;
}

// The type of a column after one more cell of class cls.
int guess(int cls, int type, bool number) {
  if (cls == C_EMPTY) {
    if (!number) return T_STRING;
    return type == T_INT || type == T_REAL ? T_REAL : type;
  }
  if ((type == T_NULL || type == T_INT) && cls == C_INT) return T_INT;
  if ((type == T_NULL || type == T_INT || type == T_REAL) && (cls == C_INT || cls == C_REAL))
    return T_REAL;
  return T_STRING;
}

// One pass of the scanner over the buffer.
class Pass {
public:
  Pass(char* bytes, long long n, char separator, const char* comment, int skip, bool simple,
       bool mutate)
      : p_(bytes), end_(bytes + n), sep_(separator), comment_(comment), skip_(skip),
        simple_(simple), mutate_(mutate) {}

  // Moves to the start of the next row, skipping top, empty and comment
  // lines; false at the end of the buffer. *comment gets the line number
  // of a skipped comment line when one was skipped (0 else) for warnings.
  template <class W>
  bool nextRow(W warnComment) {
    for (; skipped_ < skip_ && p_ < end_; skipped_++) nextLine();
    if (skipped_ < skip_) skipped_ = skip_;  // counted even past the end
    while (p_ < end_) {
      if (*p_ == '\0') {
        nextLine();
        skippedLines_++;
        continue;
      }
      if (comment_ && *comment_ && *comment_ != ' ' && *comment_ != '\t' &&
          std::strncmp(p_, comment_, std::strlen(comment_)) == 0) {
        warnComment(lineNumber());
        nextLine();
        skippedLines_++;
        continue;
      }
      return true;
    }
    return false;
  }

  int lineNumber() const { return skipped_ + skippedLines_ + rows_ + 1; }

  // Where the next row or skipped line starts.
  const char* position() const { return p_; }

  // Cuts the row at the current position into fields, calling
  // field(index, text or null, length, quoted) for each of the first limit
  // fields (limit < 0: all); a quoted text starts at its opening quote and
  // its length runs to the closing one, where the cutting pass puts a NUL.
  // Returns the field count; *unquotedEnd tells whether the row ended
  // inside an unquoted field, *openQuote whether it ended in a quote left
  // open at the end of the buffer.
  template <class F, class Q>
  int row(int limit, bool* unquotedEnd, bool* openQuote, F field, Q strayQuote) {
    int line = lineNumber();
    int fields = 0;
    *unquotedEnd = false;
    *openQuote = false;
    char* i = p_;
    bool done = false;
    while (!done) {
      if (limit >= 0 && fields >= limit) break;  // the rest of the line is ignored
      char c = *i;
      if (c == sep_) {  // an empty field
        field(fields++, nullptr, 0, false);
        i++;
        if (atLineEnd(i, end_)) {
          if (limit < 0 || fields < limit) field(fields++, nullptr, 0, false);
          done = true;
        }
        continue;
      }
      if (c == '"' && !simple_ && i + 1 < end_ && i[1] != '"') {
        char* start = i++;
        char* close = nullptr;  // where the text ends
        while (true) {
          if (i >= end_) {
            *openQuote = true;
            done = true;
            close = end_;
            break;
          }
          if (*i == '\0') {
            if (i + 1 >= end_) {  // the quote stays open to the buffer's end
              *openQuote = true;
              done = true;
              close = i;
              break;
            }
            if (mutate_) *i = '\n';
            i++;
            continuedLines_++;
            continue;
          }
          if (*i == '"') {
            char next = i + 1 < end_ ? i[1] : '\0';
            if (next == sep_) {
              if (mutate_) *i = '\0';
              close = i;
              i += 2;
              break;
            }
            if (next == '\0') {
              if (mutate_) *i = '\0';
              close = i;
              i++;
              done = true;
              break;
            }
            if (next == '"') {
              i += 2;
              continue;
            }
            strayQuote(line + continuedLines_);
            i++;
            continue;
          }
          i++;
        }
        field(fields++, start, static_cast<size_t>(close - start), true);
        if (!done && atLineEnd(i, end_)) {  // a separator ended the line
          if (limit < 0 || fields < limit) field(fields++, nullptr, 0, false);
          done = true;
        }
        continue;
      }
      // Blanks before an unquoted field; the separator stops the skip, so
      // a tab separator keeps its empty fields.
      while ((*i == ' ' || *i == '\t') && *i != sep_ && !atLineEnd(i, end_)) i++;
      if (atLineEnd(i, end_)) {
        if (fields == 0 || i != p_) field(fields++, nullptr, 0, false);
        done = true;
        continue;
      }
      if (*i == sep_) continue;  // an empty field, taken above
      char* start = i;
      char* last = i;  // the last character that is not blank
      while (!atLineEnd(i, end_) && *i != sep_) {
        if (*i != ' ' && *i != '\t') last = i;
        i++;
      }
      bool bySeparator = !atLineEnd(i, end_);
      if (mutate_) last[1] = '\0';
      field(fields++, start, static_cast<size_t>(last + 1 - start), false);
      if (bySeparator) {
        i++;
        if (atLineEnd(i, end_)) {
          if (limit < 0 || fields < limit) field(fields++, nullptr, 0, false);
          done = true;
        }
      } else {
        *unquotedEnd = true;
        done = true;
      }
    }
    // On to the line after the row's last line.
    while (i < end_ && *i != '\0') i++;
    p_ = i < end_ ? i + 1 : end_;
    rows_++;
    skippedLines_ += continuedLines_;
    continuedLines_ = 0;
    return fields;
  }

private:
  void nextLine() {
    while (p_ < end_ && *p_ != '\0') p_++;
    if (p_ < end_) p_++;
  }

  char* p_;
  char* end_;
  char sep_;
  const char* comment_;
  int skip_;
  bool simple_;
  bool mutate_;
  int skipped_ = 0;
  int skippedLines_ = 0;
  int continuedLines_ = 0;
  int rows_ = 0;
};

bool warningsOn() {
  int type = WD_UNKNOWN;
  const S_VALO* on = static_cast<const S_VALO*>(fnimnaValue("l_warn", &type));
  return on && type == WD_LOGICAL && on->value;
}

bool bugOn() {
  int type = WD_UNKNOWN;
  const S_VALO* on = static_cast<const S_VALO*>(fnimnaValue("l_bug", &type));
  return on && type == WD_LOGICAL && on->value;
}

}  // namespace

int guessTypeWDbspec(const KivString& text, int typeSoFar, bool number) {
  return guess(textClass(text.c_str(), static_cast<size_t>(text.length()), plainPoint()), typeSoFar,
               number);
}

int scanCsvBuffer(char* bytes, long long n, char separator, const char* comment, int skip,
                  unsigned long long flags, S_CSVSCAN& scan) {
  bool simple = (flags & CSV_SIMPLE) != 0;
  bool number = (flags & CSV_NUMBER) != 0;
  bool plain = plainPoint();
  auto quiet = [](int) {};
  scan = S_CSVSCAN();
  if (n >= 0xFFFFFFFFLL) return -2;
  // The column count from row 1; the rows counted and the column types
  // guessed from all rows and from row 2 on, the bytes left as they are.
  Pass pass(bytes, n, separator, comment, skip, simple, false);
  int rows = 0;
  int nCols = 0;
  bool unquotedEnd = false, openQuote = false;
  std::vector<int> all, data, afterRow1;
  int evidence = -1;
  while (pass.nextRow(quiet)) {
    const int r = rows;
    auto field = [&](int f, const char* text, size_t length, bool quoted) {
      if (r == 0) {
        all.push_back(T_NULL);
        data.push_back(T_NULL);
      } else if (f >= nCols) {
        return;
      }
      if (quoted) {
        all[f] = T_STRING;
        if (r > 0) data[f] = T_STRING;
        return;
      }
      if (r == 1 && afterRow1[f] == T_STRING &&
          (!text || length == 0 || *text == '-' || (*text >= '0' && *text <= '9')))
        evidence = 1;
      // A column that is String either way needs its cells read no more.
      if (r > 0 && all[f] == T_STRING && data[f] == T_STRING) return;
      int cls = textClass(text, length, plain, r == 0 || all[f] != T_REAL || data[f] != T_REAL);
      if (r == 0 && (cls == C_INT || cls == C_REAL)) evidence = 0;
      all[f] = guess(cls, all[f], number);
      if (r > 0) data[f] = guess(cls, data[f], number);
    };
    int got = pass.row(r == 0 ? -1 : nCols, &unquotedEnd, &openQuote, field, quiet);
    if (r == 0) {
      nCols = openQuote ? 0 : got;
      afterRow1 = all;
    } else if (got < nCols && unquotedEnd && !number) {
      for (int f = got; f < nCols; f++) {
        all[f] = T_STRING;
        data[f] = T_STRING;
      }
    }
    rows++;
    if (nCols == 0) break;
  }
  if (rows == 0) return 0;
  if (nCols == 0) return -1;
  scan.nCols = nCols;
  scan.nRows = rows;
  if (flags & CSV_HEADER) scan.header = true;
  else if (flags & CSV_AUTO) scan.header = evidence == 1;
  if (flags & (CSV_NONE | CSV_ALL)) scan.header = false;
  scan.types = scan.header ? data : all;
  for (int& t : scan.types)
    if (t == T_NULL) t = T_STRING;
  return 1;
}

int cutCsvBuffer(char* bytes, long long n, char separator, const char* comment, int skip,
                 unsigned long long flags, bool warn, S_CSVSCAN& scan, CsvRowSink& sink) {
  Pass pass(bytes, n, separator, comment, skip, (flags & CSV_SIMPLE) != 0, true);
  auto commentWarning = [&](int line) {
    if (warn) wrwarn(" Warning> [3673] commented string %d skipped\n", line);
  };
  auto strayQuote = [&](int line) {
    if (scan.warnedQuoteLine) return;
    scan.warnedQuoteLine = line;
    if (warn) wrwarn(" Warning> wrongly positioned quotes in line %d. (Reported only once.)\n", line);
  };
  const int nCols = scan.nCols;
  bool unquotedEnd = false, openQuote = false;
  int r = 0;
  for (; r < scan.nRows && pass.nextRow(commentWarning); r++) {
    auto field = [&](int f, const char* text, size_t length, bool) {
      if (f < nCols) sink.cell(r, f, text, length);
    };
    int got = pass.row(nCols, &unquotedEnd, &openQuote, field, strayQuote);
    if (!sink.endRow(r, got < nCols ? got : nCols, pass.position())) return -1;
  }
  return r;
}

namespace {

// The table's name: the option's, else the file's base name made valid
// and free. Empty after the error was reported.
std::string tableName(const char* path, const char* name, unsigned long long flags) {
  std::string chosen;
  if (name) {
    chosen = name;
  } else {
    KivString base = KivDir::fileNameSplit(KivString(path ? path : ""));
    // x.csv.gz: the compression suffix and then the table suffix go.
    if (base.length() > 4 && (std::strcmp(base.c_str() + base.length() - 4, ".csv") == 0 ||
                              std::strcmp(base.c_str() + base.length() - 4, ".tsv") == 0))
      base = base.at(0, base.length() - 4);
    chosen = base.c_str();
    if (!(flags & CSV_DELETE))
      chosen = makeVekName(chosen.c_str(), 120, static_cast<E_MKNAME>(MKNAME_VALID | MKNAME_UNIQUE));
  }
  if (static_cast<int>(chosen.size()) > kNameLimit) {
    wrer("[3787] name '%s' is too long. use option 'name='", chosen.c_str());
    return std::string();
  }
  int index = -1;
  int type = fnimna(chosen.c_str(), &index);
  if (type == WD_TABLE) {
    dtTable(index, 1);
  } else if (type != WD_UNKNOWN) {
    wrer("[3786] name '%s' is busy", chosen.c_str());
    return std::string();
  }
  return chosen;
}

// The length bytes of a cell's text written at out without an opening
// quote and with doubled quotes single (unless simple), then a NUL; the
// bytes written before the NUL. out holds length + 1 bytes.
size_t unquoteInto(char* out, const char* text, size_t length, bool simple) {
  if (simple || length == 0 || *text != '"') {
    if (length) std::memcpy(out, text, length);
    out[length] = '\0';
    return length;
  }
  char* o = out;
  const char* end = text + length;
  for (const char* p = text + 1; p < end; p++) {
    *o++ = *p;
    if (*p == '"' && p + 1 < end && p[1] == '"') p++;
  }
  *o = '\0';
  return static_cast<size_t>(o - out);
}

// A heap copy of a cell's text (null: empty) as unquoteInto writes it, or
// null after the report.
char* cellCopy(const char* text, size_t length, bool simple) {
  char* c = static_cast<char*>(vkNNew(1, static_cast<long long>(length) + 1, "char *", "../vktable", __LINE__));
  if (c) unquoteInto(c, text, length, simple);
  return c;
}

int failed(const char* format, const char* text = nullptr) {
  return bclose(kCloseError, format, text);
}

}  // namespace

int readTableCsvNew(char separator, const char* path, const char* name, int) {
  if (!pageMayRead(path ? path : "")) return 0;
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return wrer("cannot open file %s for reading.", path ? path : "");
  KivTable generic;
  generic.readFromCsvFile(separator, file, static_cast<TableReadHeaderMode>(2), rdots);
  std::fclose(file);
  if (generic.rowCount() == 0 && generic.columnCount() == 0)
    return wrer("problems parsing the file %s.", path);
  VekTable t;
  t.makeInShell(KivString(name), generic.rowCount(), false);
  if (t.isNull()) return 0;
  KivVariantVector values = generic.columnVariants();
  // Each column holds its elements' type; names are made valid as needed.
  for (int c = 0; c < generic.columnCount(); c++) {
    int kind = 0;
    int type = VekTable::columnVekType(generic.columnType(c), &kind);
    KivString column = c < generic.names.size() ? generic.names[c] : KivString();
    void* made = type == WD_IARRAYCONST   ? static_cast<void*>(t.addIarrayColumn(column, -1))
                 : type == WD_RARRAYCONST ? static_cast<void*>(t.addRarrayColumn(column, -1))
                 : type == WD_SARRAYCONST ? static_cast<void*>(t.addSarrayColumn(column, -1))
                                          : static_cast<void*>(t.addParrayColumn(column, kind, -1));
    if (!made) {
      VekTable::killInShell(t);
      return wrer("[4024] unable to create columns.\n");
    }
    for (int r = 0; r < generic.rowCount(); r++)
      VekTable::setVariantElement(type, made, r, values[c].elementAt(r), false);
  }
  if (settingOn("l_info"))
    wrou(" Info> table '%s' ([%d] columns) has been created\n", name, generic.columnCount());
  return 1;
}

namespace {

// Fills a new shell table from the rows cutCsvBuffer cuts: once row 1 is
// cut the table is made (named from it when it is the header), and every
// later cell goes straight into its column, numbers read once. Nothing
// before the next row is read again, so the input buffer goes back to the
// system in steps while the columns grow: the peak stays near the larger
// of the two.
class TableFiller : public CsvRowSink {
public:
  enum { F_NONE, F_TABLE, F_COLUMNS, F_SPEC, F_MEMORY };

  TableFiller(const S_CSVSCAN& scan, const std::string& table, unsigned long long flags)
      : scan_(scan), table_(table), simple_((flags & CSV_SIMPLE) != 0),
        group_((flags & CSV_GROUP) != 0), plain_(plainPoint()), first_(scan.header ? 1 : 0),
        row0_(static_cast<size_t>(scan.nCols)), columnOf_(static_cast<size_t>(scan.nCols), -1),
        arrays_(static_cast<size_t>(scan.nCols), nullptr),
        groupValues_(static_cast<size_t>(scan.nCols), 0.0) {
    page_ = sysconf(_SC_PAGESIZE);
    uintptr_t start = reinterpret_cast<uintptr_t>(sh->gbfibf);
    bufferEnd_ = start + static_cast<uintptr_t>(sh->gbfiln);
    released_ = page_ > 0 ? (start + page_ - 1) & ~static_cast<uintptr_t>(page_ - 1) : 0;
  }

  int failure() const { return failure_; }
  bool fail(int why) {
    failure_ = why;
    return false;
  }
  VekTable& made() { return t_; }

  void cell(int row, int col, const char* text, size_t length) override {
    if (row == 0) {
      row0_[static_cast<size_t>(col)] = Text{text, length};
      return;
    }
    if (failure_ == F_NONE) store(col, row - first_, text, length);
  }

  bool endRow(int row, int fields, const char* next) override {
    if (row == 0) {
      if (!makeTable()) return false;
      if (scan_.header) return true;
      for (int c = 0; c < fields && failure_ == F_NONE; c++)
        store(c, 0, row0_[static_cast<size_t>(c)].text, row0_[static_cast<size_t>(c)].length);
    }
    int r = row - first_;
    for (int c = fields; c < scan_.nCols && failure_ == F_NONE; c++) store(c, r, nullptr, 0);
    if (failure_ != F_NONE) return false;
    if (group_) finishGroups(r);
    giveBack(next);
    return true;
  }

  // Rows the cutting did not reach (none in a buffer it scanned) stay
  // empty fields; false after a failure.
  bool finish(int cut) {
    for (int row = cut; row < scan_.nRows; row++)
      if (!endRow(row, 0, nullptr)) return false;
    return true;
  }

private:
  struct Text {
    const char* text = nullptr;
    size_t length = 0;
  };

  bool makeTable() {
    const int nCols = scan_.nCols;
    t_.makeInShell(KivString(table_.c_str()), scan_.nRows - first_, false);
    if (t_.isNull()) return fail(F_TABLE);
    KivStringVector names(0);
    VekTable::ColumnNameIndex nameIndex;
    GVector<int> types(0);
    // In the group mode the numeric file columns go into two vector columns.
    for (int c = 0; c < nCols; c++) {
      int kind = scan_.types[static_cast<size_t>(c)];
      if (group_ && (kind == T_INT || kind == T_REAL)) {
        (kind == T_INT ? lastInt_ : lastReal_) = c;
        continue;
      }
      std::string text;
      const Text& head = row0_[static_cast<size_t>(c)];
      if (scan_.header && head.text) {
        text.resize(head.length);
        text.resize(unquoteInto(&text[0], head.text, head.length, simple_));
      }
      VekTable::addValidColumnName(static_cast<int>(table_.size()), names, KivString(text.c_str()), nameIndex);
      columnOf_[static_cast<size_t>(c)] = types.size();
      types.append(kind == T_INT ? WD_IARRAY : kind == T_REAL ? WD_RARRAY : WD_SARRAY);
    }
    // addColumns answers true once the adder ran: the columns tell.
    if (types.size() > 0 && (!t_.addColumns(types, names, -1) || t_.record()->nCol != types.size()))
      return fail(F_COLUMNS);
    // The arrays themselves: the vector columns of the group mode move the
    // others' places.
    for (int c = 0; c < nCols; c++)
      if (columnOf_[static_cast<size_t>(c)] >= 0)
        arrays_[static_cast<size_t>(c)] = t_.record()->tb[columnOf_[static_cast<size_t>(c)]];
    return !group_ || addGroupColumns() || fail(F_COLUMNS);
  }

  // Each vector column stands where its last file column would have; the
  // later one goes in first so that equal places keep the file order.
  bool addGroupColumns() {
    auto placeOf = [&](int fileColumn) {
      int place = 0;
      for (int c = 0; c < fileColumn; c++)
        if (columnOf_[static_cast<size_t>(c)] >= 0) place++;
      return place;
    };
    struct Vec {
      int last;
      bool ints;
    } vecs[2] = {{lastInt_, true}, {lastReal_, false}};
    if (lastReal_ > lastInt_) std::swap(vecs[0], vecs[1]);
    for (const Vec& v : vecs) {
      if (v.last < 0) continue;
      KivString column = t_.validNewColumnName(KivString(v.ints ? "Idata" : "Rdata"), WD_PARRAY, nullptr);
      S_VAPTAY* p = t_.addParrayColumn(column, v.ints ? PT_IVECTOR : PT_RVECTOR, placeOf(v.last));
      if (!p) return false;
      (v.ints ? ints_ : reals_) = p;
    }
    return true;
  }

  // Cell c of data row r from its text (null: an empty field).
  void store(int c, int r, const char* text, size_t length) {
    int kind = scan_.types[static_cast<size_t>(c)];
    if (group_ && (kind == T_INT || kind == T_REAL)) {
      groupValues_[static_cast<size_t>(c)] = text ? atodspec(-1, text, nullptr, nullptr, false) : 0;
      return;
    }
    void* column = arrays_[static_cast<size_t>(c)];
    switch (kind) {
      case T_INT: {
        int v = 0;
        if (text && !(plain_ && plainInt32(text, text + length, &v)))
          v = static_cast<int>(std::strtol(text, nullptr, 10));
        static_cast<S_VAIIAY*>(column)->pt[r] = v;
        break;
      }
      case T_REAL: {
        S_VADBAY* a = static_cast<S_VADBAY*>(column);
        E_DBSPEC q = DBSPEC_ND;
        double x = 0;
        if (text) {
          if (plain_ && plainReal(text, text + length, &x)) q = DBSPEC_PLAIN;
          else x = atodspec(-1, text, &q, nullptr, false);
        }
        a->pt[r] = x;
        if (q != DBSPEC_PLAIN) {
          if (!demandArraySpec(a, false)) {
            fail(F_SPEC);
            return;
          }
          a->spec[r] = static_cast<unsigned char>(q);
        }
        break;
      }
      default: {
        char* copy = cellCopy(text, length, simple_);
        if (!copy) {
          fail(F_MEMORY);
          return;
        }
        static_cast<S_VASTAY*>(column)->pt[r] = copy;
      }
    }
  }

  // The row's numeric fields gathered into its vectors, in file order.
  void finishGroups(int r) {
    NumVector<int> iv(0);
    NumVector<double> rv(0);
    for (int c = 0; c < scan_.nCols; c++) {
      int kind = scan_.types[static_cast<size_t>(c)];
      double x = groupValues_[static_cast<size_t>(c)];
      if (kind == T_INT) iv.append(static_cast<int>(x));
      else if (kind == T_REAL) rv.append(x);
    }
    if (ints_) ints_->pt[r] = new NumVector<int>(iv);
    if (reals_) reals_->pt[r] = new NumVector<double>(rv);
  }

  // The whole pages before upTo, in steps of 4 MB.
  void giveBack(const char* upTo) {
    if (page_ <= 0 || !upTo) return;
    uintptr_t end = reinterpret_cast<uintptr_t>(upTo) & ~static_cast<uintptr_t>(page_ - 1);
    if (end > bufferEnd_) end = bufferEnd_ & ~static_cast<uintptr_t>(page_ - 1);
    if (end < released_ + (4u << 20)) return;
    madvise(reinterpret_cast<void*>(released_), end - released_, MADV_DONTNEED);
    released_ = end;
  }

  const S_CSVSCAN& scan_;
  const std::string& table_;
  bool simple_, group_, plain_;
  int first_;
  std::vector<Text> row0_;
  std::vector<int> columnOf_;
  std::vector<void*> arrays_;
  std::vector<double> groupValues_;
  int lastInt_ = -1, lastReal_ = -1;
  S_VAPTAY* ints_ = nullptr;
  S_VAPTAY* reals_ = nullptr;
  VekTable t_;
  int failure_ = F_NONE;
  long page_ = 0;
  uintptr_t bufferEnd_ = 0, released_ = 0;
};

}  // namespace

int vkRdTableCsv(char separator, const char* path, const char* name, const char* comment, int skip,
                 unsigned long long flags) {
  std::string table = tableName(path, name, flags);
  if (table.empty()) return 0;
  if (flags & CSV_NEW) return readTableCsvNew(separator, path, table.c_str(), 0);
  if (!vkuopen(0, path, nullptr, nullptr, nullptr, "table")) return 0;
  int type = WD_UNKNOWN;
  S_VALO* warnSetting = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
  if (type != WD_LOGICAL) warnSetting = nullptr;
  unsigned char savedWarn = warnSetting ? warnSetting->value : 0;
  if ((flags & CSV_MUTE) && warnSetting) warnSetting->value = 0;
  struct Restore {
    S_VALO* s;
    unsigned char v;
    ~Restore() {
      if (s) s->value = v;
    }
  } restore{warnSetting, savedWarn};
  S_CSVSCAN scan;
  int got;
  try {
    got = scanCsvBuffer(sh->gbfibf, sh->gbfiln, separator, comment, skip, flags, scan);
  } catch (const std::bad_alloc&) {
    return failed("[3783] %s in read table cvs", "*** NO MORE MEMORY, COMMAND FAILED ***");
  }
  if (got == -1) return failed("[3785] number of columns is 0");
  if (got == -2) return failed("[3793] %s in read table cvs", "*** NO MORE MEMORY, COMMAND FAILED ***");
  if (got == 0) {
    if (warningsOn()) wrwarn(" Warning> empty data. No table was created\n");
    return bclose(1ULL << 18, nullptr);
  }
  if (bugOn()) std::printf("\nTotal: rows=%d, columns=%d\n", scan.nRows, scan.nCols);
  TableFiller filler(scan, table, flags);
  int cut;
  try {
    cut = cutCsvBuffer(sh->gbfibf, sh->gbfiln, separator, comment, skip, flags, warningsOn(), scan, filler);
  } catch (const std::bad_alloc&) {
    filler.fail(TableFiller::F_MEMORY);
    cut = -1;
  }
  if (cut < 0 || !filler.finish(cut)) {
    if (!filler.made().isNull()) VekTable::killInShell(filler.made());
    switch (filler.failure()) {
      case TableFiller::F_COLUMNS: return failed("[4024] unable to create columns.\n");
      case TableFiller::F_MEMORY:
        return failed("[3788] %s in read table cvs", "*** NO MORE MEMORY, COMMAND FAILED ***");
      default: return failed(nullptr);
    }
  }
  return bclose(flags & CSV_MUTE, " Info> table '%s' ([%d] columns) has been created", table.c_str(),
                scan.nCols);
}
