// Splitting the cells of a string column into rows: the split command's
// table form and the engine that keeps a cell's first value in its row,
// appends a copy of the row for every further value, turns string columns
// of numbers into numeric columns and writes the table back.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"            // for legalName
#include "engine/objects/commands/smallutils.h"  // for renameTabElements
#include "engine/shell/vars/vardelete.h"        // for dtTable
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/tablecmds.h"
#include "tables/shell/vktable.h"

namespace {

// A piece of a cell's text: its start and length.
struct Piece {
  const char* start;
  size_t length;
};

// The parts of text at every occurrence of separator, left to right and
// empty parts kept (a missing text is empty); an empty separator gives
// single characters. Into pieces when given; the count of parts.
long long cutCell(const char* text, const char* separator, std::vector<Piece>* pieces) {
  const char* t = text ? text : "";
  size_t step = separator ? std::strlen(separator) : 0;
  if (!*t) return 0;
  if (step == 0) {
    size_t n = std::strlen(t);
    for (size_t i = 0; pieces && i < n; i++) pieces->push_back({t + i, 1});
    return static_cast<long long>(n);
  }
  long long count = 1;
  for (const char* at = std::strstr(t, separator); at; at = std::strstr(t, separator)) {
    if (pieces) pieces->push_back({t, static_cast<size_t>(at - t)});
    t = at + step;
    count++;
  }
  if (pieces) pieces->push_back({t, std::strlen(t)});
  return count;
}

char* pieceCopy(const Piece& p) {
  char* copy = static_cast<char*>(vkNNew0(1, static_cast<long long>(p.length) + 1, "char", "vktable", __LINE__));
  if (copy) std::memcpy(copy, p.start, p.length);
  return copy;
}

// A free legal name as long as name, for the split table while the old
// one still stands: the column names it makes are those of the name
// itself. Empty when every one tried is taken.
std::string scratchName(const char* name) {
  static const char kTail[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s = name;
  for (size_t at = s.size(); at-- > 0;) {
    const std::string kept = s;
    for (const char* c = kTail; *c; c++) {
      s[at] = *c;
      const char* legal = legalName(s.c_str());
      if (legal && s == legal && fnimna(s.c_str(), nullptr) == WD_UNKNOWN) return s;
    }
    s = kept;
  }
  return std::string();
}

// The split table, written under a scratch name, takes the place of the
// old table and of an existing table of its name. Deleting and renaming
// need no memory, so the old table goes only once its successor stands.
int takePlace(VKTable& e, const KivString& oldName) {
  const KivString target = e.name;
  const std::string scratch = scratchName(target.c_str());
  if (scratch.empty()) return wrer("[3812] table name '%s' is busy\n", target.c_str());
  e.name = KivString(scratch.c_str());
  if (!e.create(NumVector<int>())) return 0;
  int index = -1;
  for (const KivString* gone : {&target, &oldName}) {
    if (fnimna(gone->c_str(), &index) == WD_TABLE && !dtTable(index, 1)) {
      if (fnimna(scratch.c_str(), &index) == WD_TABLE) dtTable(index, 1);
      return 0;
    }
  }
  if (fnimna(scratch.c_str(), &index) != WD_TABLE) return 0;
  S_VATB* t = &sh->vatb[index];
  if (!renameTabElements(t, target.c_str())) return 0;
  return mvimshob(t->name, target.c_str());
}

}  // namespace

int VKTable::splitColumn(S_VATB* table, int column, const char* separator, const char* newName) {
  if (!table || column < 0 || column >= table->nCol || table->tbty[column] != WD_SARRAYCONST)
    return wrer("[3858] sarray type of the column expected");
  // The table is rebuilt from its cells: a column without them would be
  // lost, so none may be among its columns.
  for (int i = 0; i < table->nCol; i++)
    if (!checkTableColumnCells(table, i)) return 0;
  KivString oldName(table->name);
  // The entry of the column among the engine's columns: earlier columns of
  // other kinds are copied too, so the index carries over.
  int entry = 0;
  for (int i = 0; i < column; i++) {
    int type = table->tbty[i];
    const S_VAAY* a = static_cast<const S_VAAY*>(table->tb[i]);
    if ((type == WD_IARRAYCONST || type == WD_RARRAYCONST || type == WD_SARRAYCONST ||
         type == WD_PARRAYCONST) && a && a->size == table->nRow)
      entry++;
  }
  // The engine works on a copy: until the split table is written, every
  // failure leaves the old one as it was.
  VKTable e(table, true, false, true);
  if (e.incomplete) return 0;  // reported by the allocator
  int n = e.nRow;
  if (newName && *newName && oldName != KivString(newName) && !e.acceptName(KivString(newName))) return 0;
  if (entry >= static_cast<int>(e.columns.size())) return 0;  // not reached: the column was checked
  // Every row count first, in 64 bits: the cells grow once.
  VKTableEntry* c = e.columns[static_cast<size_t>(entry)];
  long long total = n;
  for (int i = 0; i < n; i++) {
    long long parts = cutCell(c->texts()[i], separator, nullptr);
    if (parts > 1) total += parts - 1;
  }
  if (total > 0x7ffffffe) return wrer("[3859] the split would make %lld rows", total);
  for (VKTableEntry* x : e.columns)
    if (!x->reserve(static_cast<int>(total))) return 0;
  // The copies of each row, each with its part, at the end of the table;
  // the row keeps its text until every copy and part is made.
  bool warn = settingOn("l_warn");
  if (warn) cdots("Splitting table", n);
  auto fail = [&]() {
    if (warn) done("done\n");
    return 0;
  };
  std::vector<Piece> pieces;
  for (int i = 0; i < n; i++) {
    if (warn) cdots(".", 1);
    pieces.clear();
    if (cutCell(c->texts()[i], separator, &pieces) < 2) continue;
    // The copies take no copy of the text that the parts replace.
    char* cell = c->texts()[i];
    c->texts()[i] = nullptr;
    for (size_t k = 1; k < pieces.size(); k++) {
      int row = e.cloneRow(i);
      char* part = row >= 0 ? pieceCopy(pieces[k]) : nullptr;
      if (!part) {
        c->texts()[i] = cell;
        return fail();
      }
      c->texts()[row] = part;
    }
    c->texts()[i] = cell;
  }
  // The first part begins the text: the row keeps its buffer, cut there.
  for (int i = 0; i < n; i++) {
    char* cell = c->texts()[i];
    if (!cell || !*cell) continue;
    if (!separator || !*separator) {
      cell[1] = '\0';
      continue;
    }
    if (char* at = std::strstr(cell, separator)) *at = '\0';
  }
  if (warn) done("done\n");
  e.convertColumns(0);
  return takePlace(e, oldName);
}

int splitTableColumn(int table, int column) {
  const char* s = geopst(cm_separator);
  std::string separator = s ? s : ",";
  const char* nm = geopst(cm_name);
  std::string name = nm ? nm : "";
  return VKTable::splitColumn(&sh->vatb[table], column, separator.c_str(), name.c_str());
}
