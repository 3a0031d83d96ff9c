// Shared fixture of the table-engine tests: small CSV files read into shell
// tables through the command loop, the cells of a column joined by "|",
// and the columns of a table by name (or in table order with their names)
// as "kind=cell|cell" texts (kinds i, r, s, p; reals by "%.12g" with their
// qualifiers), since columns of one source may stand in either order; the
// same fixture keeping the owner of chemical items.
#ifndef VKB_TESTS_TABLES_SHELL_TABLESCRIPT_H
#define VKB_TESTS_TABLES_SHELL_TABLESCRIPT_H

#include <map>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace tablescript {

using Columns = std::map<std::string, std::string>;

// The cells of column c of table record r as texts (reals by format),
// joined by "|".
inline std::string cellTexts(const S_VATB* r, int c, const char* format) {
  std::string s;
  for (int row = 0; row < r->nRow; row++) {
    if (row) s += "|";
    s += VekTable::elementAsString(r->tbty[c], r->tb[c], row, format).c_str();
  }
  return s;
}

// Column c of table record r as "kind=cell|cell".
inline std::string columnCells(const S_VATB* r, int c) {
  int type = r->tbty[c];
  std::string s = type == WD_IARRAYCONST   ? "i="
                  : type == WD_RARRAYCONST ? "r="
                  : type == WD_PARRAYCONST ? "p="
                                           : "s=";
  return s + cellTexts(r, c, "%.12g");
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

// A table script test with chemical cells: their readers and column makers
// install the owner of chemical items (the shell lets go of the cells only
// through it); it is put back as it was, so the tests of other families
// find the process as it was.
class ChemicalTableTest : public TableScriptTest {
protected:
  void SetUp() override {
    chemicalOwner_ = pitem_owner(PT_MOL);
    TableScriptTest::SetUp();
  }
  void TearDown() override {
    TableScriptTest::TearDown();
    pitem_set_owner(PT_MOL, chemicalOwner_);
  }

private:
  const S_PITEM_OWNER* chemicalOwner_ = nullptr;
};

}  // namespace tablescript

#endif
