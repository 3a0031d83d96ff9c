// Tests of the result chemical tables: group names and labels per source
// row, the source columns carried along, the table without a source, the
// one-column table of a list, and the per-R substituent lists.
#include "chem/commands/resulttables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "chem/model/chemdata.h"
#include "chem/shell/chemhandles.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace resulttables_test {

class ResultTablesTest : public chemtablefixture::ChemTableReaderTest {
protected:
  // Makes a chemical with a given name. SMILES that can't be parsed give a null handle, which is
  // returned without a name because there is no data to write it to.
  static Chemical named(const char* smiles, const char* name) {
    Chemical c(chemical_from_smiles(smiles, nullptr, 0));
    if (!c.isNull()) c.data()->name = KivString(name);
    return c;
  }
  std::string names(const char* table) {
    const S_VATB* t = this->table(table);
    std::string s;
    for (int k = 0; t && k < t->nCol; k++) {
      const S_VAPTAY* v = static_cast<const S_VAPTAY*>(t->tb[k]);
      // The type is tested first, so v is read as a pointer array just where the column is one.
      // The ".mol" test then picks the chemical column by its variable name.
      if (t->tbty[k] != WD_PARRAYCONST || std::string(v->name).find(".mol") == std::string::npos) continue;
      for (int i = 0; i < t->nRow; i++) {
        const ChemicalData* c = static_cast<const ChemicalData*>(v->pt[i]);
        s += (i ? "|" : "") + std::string(c ? c->name.c_str() : "-");
      }
    }
    return s;
  }
  // The shape without the molecule-name column, which the name filler
  // places itself.
  static std::string withoutNames(std::string s) {
    // 8 is the length of " NAME_:S" with its leading space, so the columns on both sides stay
    // separated by one space.
    size_t at = s.find(" NAME_:S");
    return at == std::string::npos ? s : s.erase(at, 8);
  }
  std::string labels(const char* table) {
    const S_VATB* t = this->table(table);
    if (!t || !t->rowex) return "none";
    std::string s;
    for (int i = 0; i < t->nRow; i++)
      s += (i ? " " : "") + std::to_string(static_cast<const S_ROW_EX*>(t->rowex)[i].label);
    return s;
  }
};

TEST_F(ResultTablesTest, GroupsOfOneSourceRowAreNumberedAndColoured) {
  file("src.smi", "CCO a 1\nCCN b 2\nCCC c 3\nCCCl d 4\nOCC=O X 5\nCC(=O)C Y 6\n");
  run("read smiles \"src.smi\" name=\"src\"\n");
  ASSERT_NE(table("src"), nullptr) << reported;
  GVector<Chemical> chems;
  chems.append(named("OC=CC", "X"));
  chems.append(named("OCC=C", "X"));
  chems.append(named("O=CCC", "X"));
  chems.append(named("CC(=O)C", "Y"));
  // Source rows count from 0: the first three chemicals come from row 4 (X) and the last from row
  // 5 (Y).
  NumVector<int> src(4, 4);
  src.r(3) = 5;
  ASSERT_EQ(mkResultChemTable(KivString("res"), chems, VekTable(table("src")), src, true, 't'), 1);
  // The three chemicals of one source row get the tag letter and a number, while Y, alone in its
  // group, keeps its plain name. Labels go by group too: 3 for the rows of X and 4 for Y.
  EXPECT_EQ(names("res"), "X_t1|X_t2|X_t3|Y");
  EXPECT_EQ(labels("res"), "3 3 3 4");
  EXPECT_EQ(cells("res", "idx"), "4|4|4|5");
  std::string s = withoutNames(shape("res"));
  // The 14 characters are "4: mol:P idx:I", which pins these two columns to the front.
  EXPECT_EQ(s.substr(0, 14), "4: mol:P idx:I") << s;
  // Every other source column follows "idx", repeating the group's row.
  const S_VATB* t = table("src");
  for (int k = 0; k < t->nCol; k++) {
    const char* dot = std::strchr(static_cast<const S_VAANY*>(t->tb[k])->name, '.');
    std::string col = dot ? dot + 1 : "";
    if (col == "mol" || t->tbty[k] == WD_PARRAYCONST) continue;
    std::string all = cells("src", col.c_str());
    EXPECT_NE(s.find(" " + col + ":"), std::string::npos) << s;
    std::string row4 = all, row5;
    // Drops the four cells before row 4, so "a|b|c|d|X|Y" leaves "X|Y". row5 has to be taken from
    // this rest before row4 is cut down to its own cell.
    for (int i = 0; i < 4; i++) row4 = row4.substr(row4.find('|') + 1);
    row5 = row4.substr(row4.find('|') + 1);
    row4 = row4.substr(0, row4.find('|'));
    row5 = row5.substr(0, row5.find('|'));
    EXPECT_EQ(cells("res", col.c_str()), row4 + "|" + row4 + "|" + row4 + "|" + row5) << col;
  }
}

TEST_F(ResultTablesTest, AnEmptyFirstNameStillGetsItsNumber) {
  file("src.smi", "CCO a\nCCN b\n");
  run("read smiles \"src.smi\" name=\"src\"\n");
  GVector<Chemical> chems;
  chems.append(named("OC=C", ""));
  chems.append(named("O=CC", ""));
  NumVector<int> src(2, 1);
  ASSERT_EQ(mkResultChemTable(KivString("res"), chems, VekTable(table("src")), src, false, 's'), 1);
  // The names are read from chems and not from the table: the call renames the chemicals that the
  // caller's handles point to.
  EXPECT_EQ(chems[0]->name, KivString("_s1"));
  EXPECT_EQ(chems[1]->name, KivString(""));
  EXPECT_EQ(labels("res"), "none");
}

TEST_F(ResultTablesTest, WithoutSourceOnlyChemicalsIndicesAndNames) {
  GVector<Chemical> chems;
  chems.append(named("CCO", "A"));
  chems.append(named("CCN", "A"));
  NumVector<int> src(2, 0);
  ASSERT_EQ(mkResultChemTable(KivString("res"), chems, VekTable(), src, true, 't'), 1);
  // Both chemicals have the same name and index, yet without a source table they are neither
  // numbered nor labelled, although both were asked for.
  EXPECT_EQ(names("res"), "A|A");
  EXPECT_EQ(labels("res"), "none");
  EXPECT_EQ(shape("res"), "2: mol:P NAME_:S idx:I");
}

TEST_F(ResultTablesTest, ANameHeldByAnotherKindOfVariableIsRefused) {
  run("busy = 3\n");
  GVector<Chemical> chems;
  chems.append(named("CCO", "A"));
  NumVector<int> src(1, 0);
  testing::internal::CaptureStderr();
  int r = mkResultChemTable(KivString("busy"), chems, VekTable(), src, true, 't');
  // Error text may arrive on the process's stderr or in the program's own err stream, so both are
  // collected before the search.
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_EQ(r, 0);
  EXPECT_NE(said.find("cannot create result table 'busy'"), std::string::npos) << said;
}

TEST_F(ResultTablesTest, ListTableHasOneChemicalColumn) {
  GVector<Chemical> chems;
  chems.append(named("CCO", "A"));
  chems.append(Chemical());
  VekTable t = vector2table(chems, KivString("lst"));
  ASSERT_FALSE(t.isNull());
  // The null chemical still takes up a row, so the row count equals the length of the list.
  EXPECT_EQ(shape("lst"), "2: mol:P");
}

TEST(RsubstTest, ListsGrowWithNullListsAndStayShared) {
  ChemicalData c;
  GVector<Chemical> list;
  list.append(Chemical(chemical_from_smiles("C", nullptr, 0)));
  // Setting index 4 on an empty set grows it to five lists, with 0 to 3 left empty.
  c.setRsubstAt(4, list);
  ASSERT_EQ(c.rgroups.size(), 5);
  for (int i = 0; i < 4; i++) EXPECT_EQ(c.rgroups[i].size(), 0);
  EXPECT_EQ(c.rgroups[4].size(), 1);
  // The same data pointer shows that the list holds a handle to the chemical and not a copy of it.
  EXPECT_EQ(c.rgroups[4][0].data(), list[0].data());
  ChemicalData copy(c);
  GVector<Chemical> other;
  copy.setRsubstAt(0, other);
  copy.setRsubstAt(1, list);
  EXPECT_EQ(c.rgroups[1].size(), 0);  // the copy detached before writing
  // A negative index is ignored and leaves the five lists as they were.
  c.setRsubstAt(-1, list);
  EXPECT_EQ(c.rgroups.size(), 5);
}

}  // namespace resulttables_test
