// Splitting the cells of a string column into rows: the split command's
// table form and the engine that keeps a cell's first value in its row,
// appends a copy of the row for every further value, turns string columns
// of numbers into numeric columns and writes the table back.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "tables/tablecmds.h"
#include "tables/vktable.h"

namespace {

char* heapCopy(const KivString& s) {
  const char* text = s.c_str() ? s.c_str() : "";
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(vkNNew0(1, static_cast<long long>(n), "char", "vktable", __LINE__));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// The parts of text at every separator, empty parts kept; an empty
// separator gives single characters.
GVector<KivString> splitCell(const char* text, const char* separator) {
  KivString s(text ? text : "");
  if (separator && *separator) return s.split(KivString(separator));
  GVector<KivString> parts(0);
  for (int i = 0; i < s.length(); i++) parts.append(KivString(s.c_str() + i, 1));
  if (parts.size() == 0) parts.append(KivString(""));
  return parts;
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
  VKTable e(table, true, false);
  if (e.incomplete) return 0;  // reported by the allocator; the table stays
  int n = e.nRow;
  if (newName && *newName && oldName != KivString(newName) && !e.setName(KivString(newName))) {
    e.name = oldName;
    e.create(NumVector<int>());
    return 0;
  }
  if (entry >= static_cast<int>(e.columns.size())) {  // not reached: the column was checked
    e.create(NumVector<int>());
    return 0;
  }
  // Every row count first, in 64 bits: the cells grow once, and a table
  // that cannot grow goes back unsplit.
  long long total = n;
  for (int i = 0; i < n; i++) {
    GVector<KivString> parts = splitCell(e.columns[static_cast<size_t>(entry)]->texts()[i], separator);
    if (parts.size() > 1) total += parts.size() - 1;
  }
  if (total > 0x7ffffffe) {
    wrer("[3859] the split would make %lld rows", total);
    e.create(NumVector<int>());
    return 0;
  }
  for (VKTableEntry* x : e.columns)
    if (!x->reserve(static_cast<int>(total))) {
      e.create(NumVector<int>());
      return 0;
    }
  // The texts of every part first, then the row copies; the cells change
  // only when all of them could be made, else the table goes back unsplit.
  std::vector<std::vector<char*>> texts(static_cast<size_t>(n));
  auto release = [&]() {
    for (auto& row : texts)
      for (char* t : row) std::free(t);
  };
  VKTableEntry* c = e.columns[static_cast<size_t>(entry)];
  for (int i = 0; i < n; i++) {
    GVector<KivString> parts = splitCell(c->texts()[i], separator);
    if (parts.size() < 2) continue;
    for (int k = 0; k < parts.size(); k++) {
      char* copy = heapCopy(parts[k]);
      if (!copy) {
        release();
        e.create(NumVector<int>());
        return 0;
      }
      texts[static_cast<size_t>(i)].push_back(copy);
    }
  }
  bool warn = settingOn("l_warn");
  if (warn) cdots("Splitting table", n);
  std::vector<int> clones;
  for (int i = 0; i < n; i++) {
    if (warn) cdots(".", 1);
    for (size_t k = 1; k < texts[static_cast<size_t>(i)].size(); k++) {
      int row = e.cloneRow(i);
      if (row < 0) {
        for (VKTableEntry* x : e.columns) x->resize(n);
        e.nRow = n;
        release();
        if (warn) done("done\n");
        e.create(NumVector<int>());
        return 0;
      }
      clones.push_back(row);
    }
  }
  size_t next = 0;
  for (int i = 0; i < n; i++) {
    std::vector<char*>& parts = texts[static_cast<size_t>(i)];
    if (parts.empty()) continue;
    std::free(c->texts()[i]);
    c->texts()[i] = parts[0];
    for (size_t k = 1; k < parts.size(); k++) {
      int row = clones[next++];
      std::free(c->texts()[row]);
      c->texts()[row] = parts[k];
    }
    parts.clear();
  }
  if (warn) done("done\n");
  e.convertColumns(0);
  return e.create(NumVector<int>()) ? 1 : 0;
}

int splitTableColumn(int table, int column) {
  const char* s = geopst(cm_separator);
  std::string separator = s ? s : ",";
  const char* nm = geopst(cm_name);
  std::string name = nm ? nm : "";
  return VKTable::splitColumn(&sh->vatb[table], column, separator.c_str(), name.c_str());
}

int vkSplit() {
  static const char kSyntax[] = " Syntax:\n   split t.A [separator=\",\"] [name=s_newTable]\n";
  S_CMWD* w = gecmar(-1);
  if (w && w->value) {
    switch (w->type) {
      case WD_IARRAY: case WD_RARRAY: case WD_SARRAY: case WD_PARRAY:
      case WD_IARRAYCONST: case WD_RARRAYCONST: case WD_SARRAYCONST: case WD_PARRAYCONST: {
        int col = -1;
        int t = vkfntbel(static_cast<const S_VAANY*>(w->value)->name, &col);
        if (t >= 0 && col >= 0 && col < sh->vatb[t].nCol) return splitTableColumn(t, col);
        break;
      }
      default:
        // The other forms (r-groups, molecules, trees, sequences, tables,
        // graphics objects) belong to their own subsystems.
        return notSupported();
    }
  }
  return wrer("[1061] Error. %s", kSyntax);
}
