// read table html: the tables of a page found by a forward scan for their
// tags in any letter case (no tree is built), the innermost ones recorded
// as spans of the page text; one span's rows and cells read into string
// columns, the column types guessed at the end. Every search starts where
// the previous one stopped and ends at the span's end, so a page is read
// in time linear in its size.
#include "tables/shell/rdtablehtml.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/vektable.h"

namespace {

const unsigned long long kHtmlCloseError = 1ULL << 61;
const int kHtmlNameLimit = 117;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the lower-case word starts at p, in any letter case, before end.
bool startsWith(const char* p, const char* end, const char* word) {
  for (; *word; ++word, ++p)
    if (p >= end || lower(*p) != *word) return false;
  return true;
}

// The first place at or after p where the lower-case word starts in any
// letter case and ends before end; null for none.
const char* findWord(const char* p, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  if (end - p < static_cast<long>(n)) return nullptr;
  const char* last = end - n;
  const char first = word[0];
  for (; p <= last; ++p)
    if (lower(*p) == first && startsWith(p + 1, end, word + 1)) return p;
  return nullptr;
}

const char* findChar(const char* p, const char* end, char c) {
  return p < end ? static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p))) : nullptr;
}

int countWord(const char* p, const char* end, const char* word) {
  int n = 0;
  const size_t step = std::strlen(word);
  while ((p = findWord(p, end, word))) {
    n++;
    p += step;
  }
  return n;
}

// The columns of one table while its rows are read.
class HtmlColumns {
public:
  // Text of the cell number cell of data row row; a new column holds empty
  // texts for the rows before it.
  void put(int cell, int row, const KivString& text) {
    while (static_cast<int>(columns_.size()) <= cell) columns_.emplace_back(0);
    KivStringVector& column = columns_[static_cast<size_t>(cell)];
    while (column.size() < row) column.append(empty_);
    column.append(text);
  }
  int count() const { return static_cast<int>(columns_.size()); }
  // Column c padded with empty texts to rows.
  const KivStringVector& padded(int c, int rows) {
    KivStringVector& column = columns_[static_cast<size_t>(c)];
    while (column.size() < rows) column.append(empty_);
    return column;
  }
  // Column c's texts let go once the table holds them.
  void release(int c) { columns_[static_cast<size_t>(c)] = KivStringVector(0); }

private:
  std::vector<KivStringVector> columns_;
  KivString empty_{""};
};

KivString cellText(const char* p, const char* end, bool simple) {
  KivString text(p, static_cast<int>(end - p));
  if (simple) return text.strippedOfHtml();
  text.trimSpaces();
  return text;
}

}  // namespace

bool findTablesInHtml(const char* text, NumVector<int>& starts, NumVector<int>& lengths, int* best) {
  starts.clear();
  lengths.clear();
  if (best) *best = -1;
  if (!text) return false;
  const size_t size = std::strlen(text);
  // Spans are int offsets.
  if (size <= 9 || size >= static_cast<size_t>(INT_MAX)) return false;
  const char* end = text + size;
  const char* p = text + 1;
  const char* start = nullptr;  // of the table opened last, while no table closed since
  int open = 0;
  int bestRows = -1;
  while (const char* word = findWord(p, end, "table")) {
    const char* after = word + 5;
    if (word[-1] == '<') {
      const char* gt = findChar(after, end, '>');
      if (!gt) return false;
      start = gt + 1;
      open++;
      p = gt + 1;
    } else if (word - text >= 2 && word[-1] == '/' && word[-2] == '<' && open > 0) {
      if (start) {
        const char* close = word - 2;
        int rows = countWord(start, close, "<tr");
        starts.append(static_cast<int>(start - text));
        lengths.append(static_cast<int>(close - start));
        if (rows > bestRows) {
          bestRows = rows;
          if (best) *best = starts.size() - 1;
        }
        start = nullptr;
      }
      open--;
      const char* gt = findChar(after, end, '>');
      if (!gt) return false;
      p = gt + 1;
    } else {
      p = after;
    }
  }
  return true;
}

bool readTableFromHtml(VekTable& table, const char* text, int length, int headerMode, bool simple) {
  if (table.isNull() || !text || length < 0) return false;
  const char* end = text + length;
  const char* p = text;
  HtmlColumns columns;
  std::vector<KivString> heads;
  bool firstRow = true;
  bool collecting = headerMode != 2;  // the first row's texts are still header texts
  bool headerRow = false;
  int row = 0;
  while ((p = findWord(p, end, "<tr"))) {
    const char* gt = findChar(p + 3, end, '>');
    if (!gt) return false;
    p = gt + 1;
    int cell = 0;
    while (true) {
      const char* lt = findChar(p, end, '<');
      if (!lt) return false;
      const char* tag = lt + 1;
      if (startsWith(tag, end, "/tr")) {
        p = tag + 3;
        break;
      }
      bool th = startsWith(tag, end, "th");
      if (!th && !startsWith(tag, end, "td")) {
        p = tag;  // another tag, or a lone '<' of the text
        continue;
      }
      const char* open = findChar(tag + 2, end, '>');
      if (!open) return false;
      const char* close = findWord(open + 1, end, th ? "</th" : "</td");
      if (!close) return false;
      const char* closeEnd = findChar(close + 4, end, '>');
      if (!closeEnd) return false;
      KivString value = cellText(open + 1, close, simple);
      p = closeEnd + 1;
      if (firstRow && collecting) {
        if (headerMode == 1 || th) {
          heads.push_back(value);
          cell++;
          continue;
        }
        // A data cell in the first row: the row is data, the texts so far too.
        for (size_t k = 0; k < heads.size(); k++) columns.put(static_cast<int>(k), 0, heads[k]);
        heads.clear();
        collecting = false;
      }
      columns.put(cell++, row, value);
    }
    if (firstRow) {
      firstRow = false;
      headerRow = collecting;
      row = headerRow ? 0 : 1;
    } else {
      row++;
    }
  }
  if (!table.resizeEmptyTable(row)) return false;
  for (int c = 0; c < columns.count(); c++) {
    KivString name = headerRow && c < static_cast<int>(heads.size())
                         ? table.validNewColumnName(heads[static_cast<size_t>(c)], WD_UNKNOWN, nullptr)
                         : KivString::stdColumnName(c, 'A', 26);
    if (!table.addColumnGuessType(name, columns.padded(c, row), -1, 0)) return false;
    columns.release(c);
  }
  return true;
}

namespace {

// The name of the page's table: the option's made valid, else the file's
// base name ("th" for an address) made valid and free.
std::string htmlTableName(const char* option, const std::string& file) {
  if (option) return makeVekName(option, kHtmlNameLimit, MKNAME_VALID);
  KivString base = KivDir::isUrl(KivString(file.c_str())) ? KivString("th")
                                                           : KivDir::fileNameSplit(KivString(file.c_str()));
  return makeVekName(base.c_str(), kHtmlNameLimit, static_cast<E_MKNAME>(MKNAME_VALID | MKNAME_UNIQUE));
}

}  // namespace

int vkReadHtmlTable() {
  const char* option = geopst(cm_name);
  const std::string nameOption = option ? option : "";
  const int headerValue = geoplo1(cm_header, -1);
  const bool headerKeyword = gecmop(cm_header) != 0;
  const bool all = gecmop(cm_all) != 0;
  const bool simple = gecmop(cm_simple) != 0;
  const char* given = gecmst(nullptr);
  if (!given) return wrer(" filename not specified. %s", "");
  const std::string file = given;
  const std::string name = htmlTableName(option ? nameOption.c_str() : nullptr, file);
  if (!vkuopen(UOPEN_BINARY, file.c_str(), nullptr, ".html", ".htm", "HTML file")) return 0;
  const char* page = sh->gbfipo;
  NumVector<int> starts(0), lengths(0);
  int best = -1;
  if (!findTablesInHtml(page, starts, lengths, &best))
    return bclose(kHtmlCloseError, " while reading file %s\n", file.c_str());
  const int mode = headerKeyword ? 1 : headerValue == 1 ? 1 : headerValue == 0 ? 2 : 0;
  const int found = starts.size();
  if (all) {
    int errors = 0;
    for (int k = 0; k < found; k++) {
      KivString each = getUniqueVekName(KivString(name.c_str()), WD_UNKNOWN, nullptr);
      VekTable t;
      t.makeInShell(each, 0, false);
      if (t.isNull()) {
        if (settingOn("l_warn")) wrwarn(" Warning> cannot create result table '%s'.\n", each.c_str());
        errors++;
        continue;
      }
      if (!readTableFromHtml(t, page + starts[k], lengths[k], mode, simple)) {
        VekTable::killInShell(t);
        if (settingOn("l_warn")) wrwarn(" Warning> cannot initialize table '%s'.\n", each.c_str());
        errors++;
      }
    }
    if (settingOn("l_info"))
      wrou(" Info> %s with prefix %s loaded from file \"%s\" (%d errors).\n",
           KivString::engPlural(found - errors, KivString("table"), KivString("s"), KivString(" ")).c_str(),
           name.c_str(), file.c_str(), errors);
    return bclose(0, nullptr);
  }
  if (found == 0) return bclose(kHtmlCloseError, " no tables found in file %s", file.c_str());
  VekTable t;
  t.makeInShell(KivString(name.c_str()), 0, false);
  if (t.isNull()) return bclose(kHtmlCloseError, "cannot create result table '%s'", name.c_str());
  if (!readTableFromHtml(t, page + starts[best], lengths[best], mode, simple)) {
    VekTable::killInShell(t);
    return bclose(kHtmlCloseError, " cannot initialize table '%s'", name.c_str());
  }
  if (settingOn("l_info"))
    wrou(" Info> table %s (%d rows, %d columns, %d of %d in the file) loaded from file \"%s\".\n",
         name.c_str(), t.record()->nRow, t.record()->nCol, best + 1, found, file.c_str());
  return bclose(0, nullptr);
}
