// Shared fixture of the table-engine tests: small CSV files read into shell
// tables through the command loop, and the columns of a table by name (or
// in table order with their names) as "kind=cell|cell" texts (kinds i, r, s, p; reals by "%.12g" with their
// qualifiers), since columns of one source may stand in either order.
#ifndef VKB_TESTS_TABLES_TABLESCRIPT_H
#define VKB_TESTS_TABLES_TABLESCRIPT_H

#include <map>
#include <string>
#include <vector>

#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tables/vektable.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace tablescript {

using Columns = std::map<std::string, std::string>;

// Column c of table record r as "kind=cell|cell".
inline std::string columnCells(const S_VATB* r, int c) {
  int type = r->tbty[c];
  std::string s = type == WD_IARRAYCONST   ? "i="
                  : type == WD_RARRAYCONST ? "r="
                  : type == WD_PARRAYCONST ? "p="
                                           : "s=";
  for (int row = 0; row < r->nRow; row++) {
    if (row) s += "|";
    s += VekTable::elementAsString(type, r->tb[c], row, "%.12g").c_str();
  }
  return s;
}

// Each column of table name in table order as "name:kind=cell|cell".
inline std::vector<std::string> listed(const char* name) {
  int index = -1;
  if (fnimna(name, &index) != WD_TABLE) return {"no table"};
  const S_VATB* r = &sh->vatb[index];
  VekTable t(&sh->vatb[index]);
  std::vector<std::string> out;
  for (int c = 0; c < r->nCol; c++) out.push_back(std::string(t.getColumnName(c, true)) + ":" + columnCells(r, c));
  return out;
}

class TableScriptTest : public testscript::ScriptTest {
protected:
  std::string path(const std::string& file) const { return home + "/" + file; }
  // The CSV text as the table name (first line the header).
  void table(const std::string& name, const std::string& csv) {
    testshell::writeFile(path(name + ".csv"), csv);
    run(("read table \"" + path(name + ".csv") + "\" header name=\"" + name + "\"\n").c_str());
  }
  static std::string cells(const S_VATB* r, int c) { return columnCells(r, c); }
  Columns columns(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_TABLE) return Columns{{"", "no table"}};
    VekTable t(&sh->vatb[index]);
    Columns out;
    for (int c = 0; c < t.record()->nCol; c++) out[t.getColumnName(c, true)] = cells(t.record(), c);
    return out;
  }
  // The column names in table order, joined by ",".
  std::string order(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_TABLE) return "no table";
    VekTable t(&sh->vatb[index]);
    std::string s;
    for (int c = 0; c < t.record()->nCol; c++) {
      if (c) s += ",";
      s += t.getColumnName(c, true);
    }
    return s;
  }
  bool exists(const char* name) { return fnimna(name, nullptr) == WD_TABLE; }
};

}  // namespace tablescript

#endif
