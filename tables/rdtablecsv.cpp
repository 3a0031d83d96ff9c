// read table for delimited text: the scanner cuts each row into fields in
// place (the first pass counts rows and takes the column count from row
// 1, the second cuts fields and guesses the column types), the header is
// decided, and a shell table of integer, real and string columns is made
// from the cells, which point into the input buffer until they are copied.
#include "tables/rdtablecsv.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "base/extreal.h"
#include "base/kivdir.h"
#include "base/kivstring.h"
#include "base/kivtable.h"
#include "base/kivvariantvector.h"
#include "base/kivvariant.h"
#include "base/numvector.h"
#include "engine/functions/fileopen.h"
#include "engine/functions/vekname.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/pagegate.h"
#include "tables/pitem.h"
#include "engine/shell/vardelete.h"
#include "tables/vektable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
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

int guess(const char* text, int type, bool number) {
  if (!text || !*text) {
    if (!number) return T_STRING;
    return type == T_INT || type == T_REAL ? T_REAL : type;
  }
  if ((type == T_NULL || type == T_INT) && wholeInt(text)) return T_INT;
  if (type == T_NULL || type == T_INT || type == T_REAL) {
    bool ok = false;
    E_DBSPEC q = DBSPEC_PLAIN;
    atodspec(-1, text, &q, &ok, true);
    if (ok) return T_REAL;
  }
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

  // Cuts the row at the current position into fields, calling
  // field(index, text or null, quoted) for each of the first limit fields
  // (limit < 0: all). Returns the field count; *unquotedEnd tells whether
  // the row ended inside an unquoted field, *openQuote whether it ended in
  // a quote left open at the end of the buffer.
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
        field(fields++, nullptr, false);
        i++;
        if (atLineEnd(i, end_)) {
          if (limit < 0 || fields < limit) field(fields++, nullptr, false);
          done = true;
        }
        continue;
      }
      if (c == '"' && !simple_ && i + 1 < end_ && i[1] != '"') {
        char* start = i++;
        while (true) {
          if (i >= end_) {
            *openQuote = true;
            done = true;
            break;
          }
          if (*i == '\0') {
            if (i + 1 >= end_) {  // the quote stays open to the buffer's end
              *openQuote = true;
              done = true;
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
              i += 2;
              break;
            }
            if (next == '\0') {
              if (mutate_) *i = '\0';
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
        field(fields++, start, true);
        if (!done && atLineEnd(i, end_)) {  // a separator ended the line
          if (limit < 0 || fields < limit) field(fields++, nullptr, false);
          done = true;
        }
        continue;
      }
      // Blanks before an unquoted field; the separator stops the skip, so
      // a tab separator keeps its empty fields.
      while ((*i == ' ' || *i == '\t') && *i != sep_ && !atLineEnd(i, end_)) i++;
      if (atLineEnd(i, end_)) {
        if (fields == 0 || i != p_) field(fields++, nullptr, false);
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
      field(fields++, start, false);
      if (bySeparator) {
        i++;
        if (atLineEnd(i, end_)) {
          if (limit < 0 || fields < limit) field(fields++, nullptr, false);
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

// A cell's text without its opening quote and with doubled quotes single.
std::string unquoted(const char* text, bool simple) {
  if (simple || *text != '"') return std::string(text);
  std::string s;
  for (const char* p = text + 1; *p; p++) {
    s += *p;
    if (*p == '"' && p[1] == '"') p++;
  }
  return s;
}

}  // namespace

int guessTypeWDbspec(const KivString& text, int typeSoFar, bool number) {
  return guess(text.c_str(), typeSoFar, number);
}

int scanCsvBuffer(char* bytes, long long n, char separator, const char* comment, int skip,
                  unsigned long long flags, bool warn, S_CSVSCAN& scan) {
  bool simple = (flags & CSV_SIMPLE) != 0;
  bool number = (flags & CSV_NUMBER) != 0;
  auto quiet = [](int) {};
  scan = S_CSVSCAN();
  if (n >= 0xFFFFFFFFLL) return -2;
  scan.base = bytes;
  // First pass: the column count from row 1, the other rows counted.
  Pass first(bytes, n, separator, comment, skip, simple, false);
  int rows = 0;
  int nCols = 0;
  bool unquotedEnd = false, openQuote = false;
  while (first.nextRow(quiet)) {
    auto none = [](int, const char*, bool) {};
    int f = first.row(rows == 0 ? -1 : nCols, &unquotedEnd, &openQuote, none, quiet);
    if (rows == 0) nCols = openQuote ? 0 : f;
    rows++;
    if (nCols == 0) break;
  }
  if (rows == 0) return 0;
  if (nCols == 0) return -1;
  scan.nCols = nCols;
  scan.columns.assign(static_cast<size_t>(nCols), std::vector<unsigned>(static_cast<size_t>(rows), 0u));
  // Second pass: fields and types, from row 1 on and from row 2 on.
  std::vector<int> all(nCols, T_NULL), data(nCols, T_NULL), afterRow1;
  int evidence = -1;
  Pass second(bytes, n, separator, comment, skip, simple, true);
  auto commentWarning = [&](int line) {
    if (warn) wrwarn(" Warning> [3673] commented string %d skipped\n", line);
  };
  auto strayQuote = [&](int line) {
    if (scan.warnedQuoteLine) return;
    scan.warnedQuoteLine = line;
    if (warn) wrwarn(" Warning> wrongly positioned quotes in line %d. (Reported only once.)\n", line);
  };
  int r = 0;
  for (; r < rows && second.nextRow(commentWarning); r++) {
    auto field = [&](int f, const char* text, bool quoted) {
      if (f >= nCols) return;
      if (text) scan.columns[static_cast<size_t>(f)][static_cast<size_t>(r)] = static_cast<unsigned>(text - bytes) + 1;
      if (quoted) {
        all[f] = T_STRING;
        if (r > 0) data[f] = T_STRING;
        return;
      }
      if (r == 0) {
        if (text && *text && guess(text, T_NULL, number) != T_STRING) evidence = 0;
      } else if (r == 1 && afterRow1[f] == T_STRING &&
                 (!text || !*text || *text == '-' || (*text >= '0' && *text <= '9'))) {
        evidence = 1;
      }
      all[f] = guess(text, all[f], number);
      if (r > 0) data[f] = guess(text, data[f], number);
    };
    int got = second.row(nCols, &unquotedEnd, &openQuote, field, strayQuote);
    if (got < nCols && unquotedEnd && !number)
      for (int f = got; f < nCols; f++) {
        all[f] = T_STRING;
        if (r > 0) data[f] = T_STRING;
      }
    if (r == 0) afterRow1 = all;
  }
  scan.nRows = r;
  if (flags & CSV_HEADER) scan.header = true;
  else if (flags & CSV_AUTO) scan.header = evidence == 1;
  if (flags & (CSV_NONE | CSV_ALL)) scan.header = false;
  scan.types = scan.header ? data : all;
  for (int& t : scan.types)
    if (t == T_NULL) t = T_STRING;
  return 1;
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

// A heap copy of text, or null after the report.
char* heapText(const std::string& text) {
  char* c = static_cast<char*>(vkNNew(1, static_cast<long long>(text.size()) + 1, "char *",
                                      "../vktable", __LINE__));
  if (c) std::memcpy(c, text.c_str(), text.size() + 1);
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

int vkRdTableCsv(char separator, const char* path, const char* name, const char* comment, int skip,
                 unsigned long long flags) {
  const bool group = (flags & CSV_GROUP) != 0;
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
    got = scanCsvBuffer(sh->gbfibf, sh->gbfiln, separator, comment, skip, flags, warningsOn(), scan);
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
  int dataRows = scan.nRows - (scan.header ? 1 : 0);
  VekTable t;
  t.makeInShell(KivString(table.c_str()), dataRows, false);
  if (t.isNull()) return failed(nullptr);
  KivStringVector names(0);
  VekTable::ColumnNameIndex nameIndex;
  GVector<int> types(0);
  // In the group mode the numeric file columns go into two vector columns.
  std::vector<int> columnOf(scan.nCols, -1);
  int lastInt = -1, lastReal = -1;
  for (int c = 0; c < scan.nCols; c++) {
    int kind = scan.types[c];
    if (group && (kind == T_INT || kind == T_REAL)) {
      (kind == T_INT ? lastInt : lastReal) = c;
      continue;
    }
    const char* head = scan.header ? scan.cell(0, c) : nullptr;
    std::string text = head ? unquoted(head, (flags & CSV_SIMPLE) != 0) : std::string();
    VekTable::addValidColumnName(static_cast<int>(table.size()), names, KivString(text.c_str()), nameIndex);
    columnOf[c] = types.size();
    types.append(kind == T_INT ? WD_IARRAY : kind == T_REAL ? WD_RARRAY : WD_SARRAY);
  }
  // addColumns answers true once the adder ran: the columns tell.
  if (types.size() > 0 && (!t.addColumns(types, names, -1) || t.record()->nCol != types.size())) {
    VekTable::killInShell(t);
    return failed("[4024] unable to create columns.\n");
  }
  S_VATB* record = t.record();
  int first = scan.header ? 1 : 0;
  // Numeric columns first: each column's cells go once it is filled, so
  // the string copies grow while the cell lists shrink.
  std::vector<int> order;
  for (int c = 0; c < scan.nCols; c++)
    if (columnOf[c] >= 0 && scan.types[c] != T_STRING) order.push_back(c);
  for (int c = 0; c < scan.nCols; c++)
    if (columnOf[c] >= 0 && scan.types[c] == T_STRING) order.push_back(c);
  // While the last column is copied, the buffer before its current cell
  // holds nothing more that is read: those pages go back to the system as
  // the copies grow, which keeps the peak near the table's own size.
  const long page = sysconf(_SC_PAGESIZE);
  const uintptr_t bufferEnd = reinterpret_cast<uintptr_t>(sh->gbfibf) + static_cast<uintptr_t>(sh->gbfiln);
  uintptr_t released = page > 0 ? (reinterpret_cast<uintptr_t>(sh->gbfibf) + page - 1) & ~static_cast<uintptr_t>(page - 1) : 0;
  auto giveBack = [&](const char* upTo) {
    if (page <= 0 || !upTo) return;
    uintptr_t end = reinterpret_cast<uintptr_t>(upTo) & ~static_cast<uintptr_t>(page - 1);
    if (end > bufferEnd) end = bufferEnd & ~static_cast<uintptr_t>(page - 1);
    if (end < released + (4u << 20)) return;  // in steps of 4 MB
    madvise(reinterpret_cast<void*>(released), end - released, MADV_DONTNEED);
    released = end;
  };
  for (int c : order) {
    void* column = record->tb[columnOf[c]];
    bool last = c == order.back() && scan.types[c] == T_STRING && !group;
    for (int r = 0; r < dataRows; r++) {
      const char* text = scan.cell(r + first, c);
      if (last && text) giveBack(text);
      switch (scan.types[c]) {
        case T_INT:
          static_cast<S_VAIIAY*>(column)->pt[r] =
              text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
          break;
        case T_REAL: {
          S_VADBAY* a = static_cast<S_VADBAY*>(column);
          E_DBSPEC q = DBSPEC_ND;
          double x = text && *text ? atodspec(-1, text, &q, nullptr, false) : 0;
          a->pt[r] = x;
          if (q != DBSPEC_PLAIN) {
            if (!demandArraySpec(a, false)) {
              VekTable::killInShell(t);
              return failed(nullptr);
            }
            a->spec[r] = static_cast<unsigned char>(q);
          }
          break;
        }
        default: {
          S_VASTAY* a = static_cast<S_VASTAY*>(column);
          char* copy = heapText(text ? unquoted(text, (flags & CSV_SIMPLE) != 0) : std::string());
          if (!copy) {
            VekTable::killInShell(t);
            return failed("[3788] %s in read table cvs", "*** NO MORE MEMORY, COMMAND FAILED ***");
          }
          a->pt[r] = copy;
          break;
        }
      }
    }
    scan.release(c);
  }
  if (group && (lastInt >= 0 || lastReal >= 0)) {
    // Each vector column stands where its last file column would have; the
    // later one goes in first so that equal places keep the file order.
    auto placeOf = [&](int fileColumn) {
      int place = 0;
      for (int c = 0; c < fileColumn; c++)
        if (columnOf[c] >= 0) place++;
      return place;
    };
    struct Vec {
      int last;
      bool ints;
    } vecs[2] = {{lastInt, true}, {lastReal, false}};
    if (lastReal > lastInt) std::swap(vecs[0], vecs[1]);
    for (const Vec& v : vecs) {
      if (v.last < 0) continue;
      KivString column = t.validNewColumnName(KivString(v.ints ? "Idata" : "Rdata"), WD_PARRAY, nullptr);
      S_VAPTAY* p = t.addParrayColumn(column, v.ints ? PT_IVECTOR : PT_RVECTOR, placeOf(v.last));
      if (!p) {
        VekTable::killInShell(t);
        return failed("[4024] unable to create columns.\n");
      }
      for (int r = 0; r < dataRows; r++) {
        NumVector<int> iv(0);
        NumVector<double> rv(0);
        for (int c = 0; c < scan.nCols; c++) {
          int kind = scan.types[c];
          if (kind != (v.ints ? T_INT : T_REAL)) continue;
          const char* text = scan.cell(r + first, c);
          double x = text && *text ? atodspec(-1, text, nullptr, nullptr, false) : 0;
          if (v.ints) iv.append(static_cast<int>(x));
          else rv.append(x);
        }
        if (v.ints) p->pt[r] = new NumVector<int>(iv);
        else p->pt[r] = new NumVector<double>(rv);
      }
    }
  }
  return bclose(flags & CSV_MUTE, " Info> table '%s' ([%d] columns) has been created", table.c_str(),
                scan.nCols);
}
