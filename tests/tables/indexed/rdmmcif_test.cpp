// Tests of mmCIF component files as tables: read mmcif table and read table
// mmcif through the command loop on a two-block file written in the test
// (items in first-appearance order, null texts where a block lacks one,
// the error counts, the coordinate flags), the messages of bad input, the
// page gate, an interrupted read, and the selected entries of an index
// table made by the pattern index writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kivfindex.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/inxwrite.h"
#include "tables/indexed/rdmmcif.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"
#include "tests/tables/shell/tablescript.h"

namespace rdmmcif_test {

// Two atoms with model coordinates (x 0 and 1.2) and ideal ones (x 10 and
// 11.2), after the given description lines; an unknown element counts as
// an error of the block.
std::string block(const std::string& code, const std::string& items, const std::string& element = "O") {
  return "data_" + code + "\n" + items +
         "#\nloop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
         "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n_chem_comp_atom.model_Cartn_z\n"
         "_chem_comp_atom.pdbx_model_Cartn_x_ideal\n_chem_comp_atom.pdbx_model_Cartn_y_ideal\n"
         "_chem_comp_atom.pdbx_model_Cartn_z_ideal\n" +
         code + " C1 C 0.0 0.0 0.0 10.0 0.0 0.0\n" + code + " O1 " + element + " 1.2 0.0 0.0 11.2 0.0 0.0\n#\n";
}

// Only the second block has a formula, and its items come in another order.
const std::string kTwo = block("AAA", "_chem_comp.id AAA\n_chem_comp.name first\n") +
                         block("BBB",
                               "_chem_comp.name second\n_chem_comp.id BBB\n"
                               "_chem_comp.formula 'C O'\n_chem_comp.pdbx_synonyms ?\n",
                               "Xq");

class MmcifTest : public tablescript::ChemicalTableTest {
protected:
  void SetUp() override {
    tablescript::ChemicalTableTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    testshell::writeFile(path("c.cif"), kTwo);
  }
  static S_VATB* shellTable(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // x of the first atom of the chemical in row row of the table's "mol".
  static double firstX(const char* table, int row) {
    S_VATB* t = shellTable(table);
    if (!t || t->nCol < 1 || (t->tbty[0] | 1) != WD_PARRAY) return -1;
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[0]);
    const ChemicalData* d = row < p->size ? static_cast<const ChemicalData*>(p->pt[row]) : nullptr;
    return d && d->nAtoms() > 0 ? d->atom(0).x : -1;
  }
  // The text columns and the counts in table order, after the chemicals'
  // column "mol".
  std::vector<std::string> textColumns(const char* name) {
    S_VATB* t = shellTable(name);
    if (!t) return {"no table"};
    VekTable v(t);
    if (t->nCol < 1 || (t->tbty[0] | 1) != WD_PARRAY || std::strcmp(v.getColumnName(0, true), "mol") != 0)
      return {"no mol column first"};
    std::vector<std::string> out;
    for (int c = 1; c < t->nCol; c++)
      out.push_back(std::string(v.getColumnName(c, true)) + ":" + tablescript::columnCells(t, c));
    return out;
  }
};

const std::vector<std::string> kColumns = {"id:s=AAA|BBB", "name:s=first|second", "formula:s=|C O",
                                           "pdbx_synonyms:s=|?", "nErrors:i=0|1"};

// One row per block, the item columns in order of first appearance; the
// option words choose the coordinates.
TEST_F(MmcifTest, ReadsEveryBlock) {
  struct Case {
    std::string command;
    const char* table;
    double x;  // of the first atom
  } cases[] = {
      {"read mmcif table \"" + path("c.cif") + "\"\n", "c", 0.0},
      {"read table mmcif \"" + path("c.cif") + "\" name=\"t2\"\n", "t2", 0.0},
      {"read mmcif table \"" + path("c.cif") + "\" name=\"t3\" symmetry\n", "t3", 10.0},
  };
  for (const Case& c : cases) {
    run(c.command.c_str());
    EXPECT_EQ(textColumns(c.table), kColumns) << c.command;
    EXPECT_NE(printed.find(" Info> 2 records read from the file " + path("c.cif") + ".\n"), std::string::npos)
        << printed;
    EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
    EXPECT_FLOAT_EQ(firstX(c.table, 0), c.x) << c.command;
    EXPECT_FLOAT_EQ(firstX(c.table, 1), c.x) << c.command;
  }
  // A block without the item has a null cell, not an empty text.
  S_VATB* t = shellTable("c");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->nCol, 6);
  for (int col : {3, 4}) {
    ASSERT_EQ(t->tbty[col] | 1, WD_SARRAY);
    const S_VASTAY* a = static_cast<const S_VASTAY*>(t->tb[col]);
    EXPECT_EQ(a->pt[0], nullptr) << col;
    EXPECT_NE(a->pt[1], nullptr) << col;
  }
  // Without l_info the count is not printed; a second read replaces the table.
  setLogical("l_info", 0);
  run(("read mmcif table \"" + path("c.cif") + "\"\n").c_str());
  EXPECT_EQ(printed.find("records read"), std::string::npos) << printed;
  EXPECT_EQ(textColumns("c"), kColumns);
}

// The table holds one reference to each chemical and gives it back when
// it is deleted.
TEST_F(MmcifTest, DeletedTableLetsGoOfItsChemicals) {
  run(("read mmcif table \"" + path("c.cif") + "\"\n").c_str());
  S_VATB* t = shellTable("c");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ((t->tbty[0] | 1), WD_PARRAY);
  ChemicalData* d = static_cast<ChemicalData*>(static_cast<S_VAPTAY*>(t->tb[0])->pt[1]);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->refCount, 1);
  d->refCount++;
  Chemical kept(d);
  VekTable::killInShell(VekTable(t));
  EXPECT_FALSE(exists("c"));
  EXPECT_EQ(d->refCount, 1);
}

TEST_F(MmcifTest, BadInput) {
  testshell::writeFile(path("bad.cif"), kTwo + "data_BAD\n_chem_comp.name\n");
  testshell::writeFile(path("empty.cif"), "no blocks here\n");
  ASSERT_EQ(mkfifo(path("pp.cif").c_str(), 0600), 0);
  int writer = open(path("pp.cif").c_str(), O_RDWR);  // the reader's open does not wait
  ASSERT_GE(writer, 0);
  struct Case {
    std::string command;
    std::string reported;  // "" : nothing
    const char* table;     // the table it leaves, with its row count and columns
    int rows, columns;
  } cases[] = {
      {"read mmcif table\n", "file not specified. Syntax:\n read mmcif table <s_file> [name=<s_tablename>]",
       nullptr, 0, 0},
      {"read mmcif table \"" + path("none.cif") + "\"\n",
       "cannot open file " + path("none.cif") + " for reading. Syntax:", nullptr, 0, 0},
      // A rejected block: the rows stay, no column is added.
      {"read mmcif table \"" + path("bad.cif") + "\"\n", "unable to parse the file '" + path("bad.cif") + "'",
       "bad", 3, 0},
      {"read mmcif table \"" + path("empty.cif") + "\"\n", "", "empty", 0, 2},
      {"read mmcif \"" + path("c.cif") + "\"\n", "", nullptr, 0, 0},
      {"read mmcif table \"" + path("c.cif") + "\" name=\"1 x\"\n", "unable to create table '1 x'", nullptr, 0, 0},
      // A pipe opens but does not index: it cannot be wound back.
      {"read mmcif table \"" + path("pp.cif") + "\"\n", "unable to index mmCIF file", "pp", 0, 0},
  };
  for (const Case& c : cases) {
    run(c.command.c_str());
    if (c.reported.empty())
      EXPECT_EQ(reported.find("Error"), std::string::npos) << c.command << reported;
    else
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    if (!c.table) {
      EXPECT_FALSE(exists("c")) << c.command;
      continue;
    }
    S_VATB* t = shellTable(c.table);
    ASSERT_NE(t, nullptr) << c.command;
    EXPECT_EQ(t->nRow, c.rows) << c.command;
    EXPECT_EQ(t->nCol, c.columns) << c.command;
  }
  close(writer);
  // The block's own message reaches the information channel.
  run(("read mmcif table \"" + path("bad.cif") + "\"\n").c_str());
  EXPECT_NE(printed.find(" Info> BAD: Wrong description format: _chem_comp.name"), std::string::npos) << printed;
}

// Page input reads only what the gate allows.
TEST_F(MmcifTest, PageInputReadsThroughTheGate) {
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  run("read mmcif table \"/etc/passwd\" name=\"t\"\n");
  EXPECT_NE(reported.find("a script from a web page cannot read this file"), std::string::npos) << reported;
  EXPECT_FALSE(exists("t"));
  sh->inputSource.lineMode &= ~CMFI_AUTO_STARTUP;
}

// An interrupt keeps the empty rows, adds no column and succeeds.
TEST_F(MmcifTest, InterruptedReadKeepsEmptyRows) {
  FILE* f = std::fopen(path("c.cif").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  KivFindex index;
  ASSERT_TRUE(index.buildIndex(FileFormatMmcif, f, nullptr, -1));
  ASSERT_EQ(index.count(), 2);
  VekTable t;
  t.makeInShell(KivString("i"), 0, false);
  ASSERT_FALSE(t.isNull());
  sh->userInterrupt = 1;
  EXPECT_TRUE(readMMCIF(index, t, false, false));
  sh->userInterrupt = 0;
  EXPECT_EQ(t.record()->nRow, 2);
  EXPECT_EQ(t.record()->nCol, 0);
  // A table that already has rows cannot take the blocks.
  EXPECT_FALSE(readMMCIF(index, t, false, false));
  std::fclose(f);
}

// Blocks of one item each, the item named by the block: names x blocks
// cells.
std::string ownNames(int blocks) {
  std::string s;
  for (int b = 0; b < blocks; ++b) {
    std::string n = std::to_string(b);
    s += "data_B" + n + "\n_chem_comp.n" + n + " v\n";
  }
  return s;
}

// Item columns that would pass the cell budget of the file's bytes, or
// the shell's room for string arrays, are refused before they are made:
// the rows stay without columns, and nothing of the table is half built.
TEST_F(MmcifTest, ItemColumnsWithinBounds) {
  struct Case {
    const char* what;
    int blocks;
    bool ok;
  } cases[] = {
      {"a few names", 3, true},
      {"names x blocks beyond the bytes' budget", 2000, false},
  };
  for (const Case& c : cases) {
    testshell::writeFile(path("n.cif"), ownNames(c.blocks));
    FILE* f = std::fopen(path("n.cif").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    KivFindex index;
    ASSERT_TRUE(index.buildIndex(FileFormatMmcif, f, nullptr, -1)) << c.what;
    ASSERT_EQ(index.count(), c.blocks) << c.what;
    VekTable t;
    t.make(0);
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(readMMCIF(index, t, false, false), c.ok) << c.what;
    EXPECT_EQ(t.record()->nRow, c.blocks) << c.what;
    EXPECT_EQ(t.record()->nCol, c.ok ? c.blocks + 2 : 0) << c.what;
    t.kill();
    std::fclose(f);
  }
  // Room for five more string arrays in the shell: six names are refused
  // before any column is made, five fit.
  const int saved = sh->MnArrays;
  sh->MnArrays = sh->nSarrays + 5;
  struct Room {
    int blocks;
    std::string reported;
    int columns;
  } rooms[] = {{6, "unable to parse the file '" + path("n.cif") + "'", 0}, {5, "", 7}};
  for (const Room& r : rooms) {
    testshell::writeFile(path("n.cif"), ownNames(r.blocks));
    run(("read mmcif table \"" + path("n.cif") + "\"\n").c_str());
    if (r.reported.empty())
      EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
    else
      EXPECT_NE(reported.find(r.reported), std::string::npos) << reported;
    EXPECT_EQ(reported.find("[774]"), std::string::npos) << reported;
    S_VATB* t = shellTable("n");
    ASSERT_NE(t, nullptr) << r.blocks;
    EXPECT_EQ(t->nRow, r.blocks);
    EXPECT_EQ(t->nCol, r.columns) << r.blocks;
  }
  sh->MnArrays = saved;
}

// The selected entries of an index table of c.cif.
class MmcifIndexTest : public MmcifTest, public wordline::WordLine {
protected:
  void SetUp() override {
    MmcifTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    ASSERT_EQ(wrIndexPattern(path("c.cif").c_str(), path("cx.inx").c_str(), "data", "\n"), 1);
    run(("read index \"" + path("cx.inx") + "\"\n").c_str());
    ASSERT_NE(shellTable("cx"), nullptr) << reported;
    ASSERT_EQ(shellTable("cx")->nRow, 2);
  }
  void TearDown() override {
    sh->command = nullptr;
    MmcifTest::TearDown();
  }
  // The entries of cx whose row words carry bit 0x4 through the reader,
  // under the command line of words; its result.
  int selected(std::vector<int> rows, const std::vector<wordline::Tok>& words) {
    S_VATB* t = shellTable("cx");
    for (int r = 0; r < t->nRow; ++r) t->ms[r] = 1;
    for (int r : rows) t->ms[r] |= 0x4;
    build(cm_read, words);
    int result = vkReadEntryIxMmcif(t, 0x4);
    reported = testshell::drain(err);
    return result;
  }
};

TEST_F(MmcifIndexTest, SelectedEntries) {
  using wordline::kw;
  using wordline::opt;
  using wordline::st;
  // Through the command loop, every row of the table.
  run("read cx mmcif table name=\"m\"\n");
  EXPECT_EQ(textColumns("m"), kColumns) << reported;
  run("read cx table mmcif name=\"m2\"\n");
  EXPECT_EQ(textColumns("m2"), kColumns) << reported;
  struct Case {
    const char* what;
    std::vector<int> rows;
    std::vector<wordline::Tok> words;
    const char* table;
    std::vector<std::string> columns;
    double x;  // of the first atom, -1: no row
  } cases[] = {
      {"the second entry", {1}, {kw(cm_mmcif), kw(cm_table), opt(cm_name), st("a")}, "a",
       {"name:s=second", "id:s=BBB", "formula:s=C O", "pdbx_synonyms:s=?", "nErrors:i=1"}, 0.0},
      {"no entry selected: the columns without rows", {}, {kw(cm_mmcif), kw(cm_table), opt(cm_name), st("b")},
       "b", {"nErrors:i="}, -1},
      {"a unique name from T, ideal coordinates", {0},
       {kw(cm_mmcif), kw(cm_table), kw(cm_symmetry)}, "T", {"id:s=AAA", "name:s=first", "nErrors:i=0"}, 10.0},
      {"a table T is kept: the next name", {1}, {kw(cm_mmcif), kw(cm_table)}, "T_1",
       {"name:s=second", "id:s=BBB", "formula:s=C O", "pdbx_synonyms:s=?", "nErrors:i=1"}, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selected(c.rows, c.words), 1) << c.what << reported;
    EXPECT_EQ(textColumns(c.table), c.columns) << c.what;
    EXPECT_FLOAT_EQ(firstX(c.table, 0), c.x) << c.what;
  }
  // The table T made first is still there.
  EXPECT_EQ(textColumns("T"), (std::vector<std::string>{"id:s=AAA", "name:s=first", "nErrors:i=0"}));
}

// Under page input the database file passes the page gate: one outside the
// private directory is refused with the gate's message.
TEST_F(MmcifIndexTest, PageInputDatabaseThroughTheGate) {
  using wordline::kw;
  using wordline::opt;
  using wordline::st;
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string inx = std::string(pagePrivateDir()) + "cx.inx";
  testshell::writeFile(inx, testshell::readFile(path("cx.inx")));
  S_IXHD* x = shellTable("cx")->indexHeader;
  ASSERT_NE(x, nullptr);
  std::snprintf(x->indexPath, sizeof x->indexPath, "%s", inx.c_str());
  std::snprintf(x->directory, sizeof x->directory, "%s", "/etc/");
  x->extension[0] = '\0';
  std::free(x->fileNames[0]);
  x->fileNames[0] = strdup("passwd");
  int result = -1;
  std::string said = errorsReported([&] {
    sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
    result = selected({0}, {kw(cm_mmcif), kw(cm_table), opt(cm_name), st("m")});
    sh->inputSource.lineMode &= ~CMFI_AUTO_STARTUP;
  });
  reported += said;
  EXPECT_EQ(result, 0);
  EXPECT_NE(reported.find("a script from a web page cannot read this file"), std::string::npos) << reported;
  EXPECT_FALSE(exists("m"));
}

// An index of several database files cannot be read as mmCIF entries.
TEST_F(MmcifIndexTest, SeveralDatabaseFilesFail) {
  using wordline::kw;
  using wordline::opt;
  using wordline::st;
  S_IXHD* x = shellTable("cx")->indexHeader;
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(x->nFiles, 1);
  char** names = static_cast<char**>(std::realloc(x->fileNames, 2 * sizeof(char*)));
  ASSERT_NE(names, nullptr);
  names[1] = strdup(names[0]);
  x->fileNames = names;
  x->nFiles = 2;
  EXPECT_EQ(selected({}, {kw(cm_mmcif), kw(cm_table), opt(cm_name), st("m")}), 0);
  EXPECT_FALSE(exists("m"));
  EXPECT_EQ(vkReadEntryIxMmcif(nullptr, 0x4), 0);
}

}  // namespace rdmmcif_test
