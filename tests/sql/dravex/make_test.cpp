// Tests of make dravex through the command loop, checked with a plain
// SQLite connection and Python's sqlite3: tables from SMILES, SD (also
// gzip), CSV and shell tables and from tables of a connection, the key
// tables, unique constraints, the full-text index, append, the errors,
// the old table kept when an import fails, and page input. Also the row
// readers over database and shell tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksqlfield.h"
#include "chem/model/chemical.h"
#include "sql/dravex/vksql_tableaccess.h"
#include "sql/dravex/vksql_unique.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/dravex/vksql_commands.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_make_test {

using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

// The texts joined by "|", to compare lists.
std::string joined(const KivStringVector& v) {
  std::string s;
  for (int i = 0; i < v.size(); ++i) s += (i ? "|" : "") + std::string(v[i].c_str());
  return s;
}

KivStringVector texts(std::initializer_list<const char*> list) {
  KivStringVector v(0);
  for (const char* t : list) v.append(KivString(t));
  return v;
}

const char kBzr[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";

class MakeTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
    db = home + "/x";
    file = db + ".dxvt";
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = home + "/" + name;
    testshell::writeFile(path, text);
    return path;
  }
  // make dravex table <words> "<path>" name="<table>" filename="<db>"
  void make(const std::string& words, const std::string& table) {
    run(("make dravex table " + words + " name=\"" + table + "\" filename=\"" + db + "\"\n").c_str());
  }
  long long count(const std::string& sql) { return peerInteger(file, sql.c_str()); }
  std::string db, file;
};

TEST_F(MakeTest, SmilesFileMakesAChemicalTableWithKeys) {
  const std::string smi = write("a.smi", "CCO ethanol\nc1ccccc1 benzene\nCCCC butane\nCC(=O)O acetic\n");
  make("\"" + smi + "\"", "nci");
  EXPECT_NE(printed.find(" Info> Dravex table 'nci' with 4 entries succesfully created.\n"), std::string::npos)
      << printed;
  EXPECT_EQ(pythonRows(file, "select name, type from pragma_table_info('nci') order by cid", false),
            (std::vector<std::string>{"molid|INTEGER", "mol|MEDIUMBLOB", "A|VARCHAR(14)"}));
  EXPECT_EQ(count("select count(*) from sqlite_master where sql like '%molid% INTEGER primary key autoincrement%'"
                  " and name = 'nci'"),
            1);
  EXPECT_EQ(count("select count(*) from nci where hex(substr(mol, 1, 1)) = 'DC'"), 4);
  for (const char* t : {"nci_key", "nci_keysim", "nci_ukey"})
    EXPECT_EQ(count(std::string("select count(*) from nci join ") + t + " using (molid)"), 4) << t;
  EXPECT_EQ(pythonRows(file, "select table_name, column_name, variant_type from DRAVEX_COLUMNS where table_name='nci'",
                       false),
            (std::vector<std::string>{"nci|mol|6"}));
  // Append: three rows more, their keys made for them alone.
  const std::string more = write("b.smi", "CCN amine\nCCCl chloride\nC1CC1 ring\n");
  make("append \"" + more + "\"", "nci");
  EXPECT_NE(printed.find(" Info> 3 entries added to Dravex table 'nci'.\n"), std::string::npos) << printed;
  EXPECT_EQ(count("select count(*) from nci"), 7);
  EXPECT_EQ(count("select count(*) from nci_ukey where molid > 4"), 3);
  EXPECT_EQ(count("select count(*) from nci_ukey"), 7);
  EXPECT_EQ(pythonRows(file, "select molkey from nci_ukey where molid = 5", false),
            (std::vector<std::string>{"CCN"}));
}

// An appended row gets the 3D key of a table that has them, beside its 2D
// keys; the rows already there keep theirs. Opening the existing file for
// the append does not say it was created.
TEST_F(MakeTest, AppendKeepsThreeDimensionalKeys) {
  const std::string smi = write("a.smi", "CCO ethanol\nc1ccccc1 benzene\n");
  make("\"" + smi + "\"", "nci");
  run(("connect dravex filename=\"" + file + "\"\nbuild dravex \"nci\" superimpose\n").c_str());
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  ASSERT_EQ(count("select count(*) from nci_key3d"), 2);
  const std::string more = write("b.smi", "CCN amine\nCCCl chloride\n");
  printed.clear();
  make("append \"" + more + "\"", "nci");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(printed.find("created."), std::string::npos) << printed;
  EXPECT_EQ(pythonRows(file, "select molid from nci_key3d order by molid", false),
            (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(count("select count(*) from nci_key where molid > 2"), 2);
}

// A broken third record is stored with what was read, and counted.
TEST_F(MakeTest, BrokenRecordsAreCounted) {
  const std::string smi = write("a.smi", "CCO ethanol\nc1ccccc1 benzene\nC1CC\nCC(=O)O acetic\n");
  make("\"" + smi + "\" column={\"1 chemical mol\",\"2 string(10) name\"}", "b");
  EXPECT_NE(printed.find(" Warning> 1 errors in the file. First broken entry: number 3.\n"), std::string::npos)
      << printed;
  EXPECT_EQ(count("select count(*) from b"), 4);
  // A shell table without a requested column: the others are read.
  ASSERT_NE(csvTable("tb", "a\nx\n"), nullptr);
  make("tb column={\"a string\",\"9 string nine\"}", "t2");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Warning> only 1 of 2 requested columns were found.\n"), std::string::npos)
      << printed;
}

TEST_F(MakeTest, SdGzipAndCsvSources) {
  ASSERT_TRUE(sqlitecopy::fileThere(kBzr)) << kBzr << " is missing: install rdkit-data";
  make(std::string("\"") + kBzr + "\"", "bzr");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(count("select count(*) from bzr"), 163);
  EXPECT_EQ(count("select count(*) from pragma_table_info('bzr') where name = 'ACTIVITY' and type = 'DOUBLE PRECISION'"),
            1);
  EXPECT_EQ(count("select count(*) from bzr where typeof(ACTIVITY) = 'real'"), 163);
  // A gzip copy of a SMILES file reads as the file itself.
  const std::string smi = write("g.smi", "CCO a\nCCN b\n");
  ASSERT_EQ(system(("gzip -kf '" + smi + "'").c_str()), 0);
  make("\"" + smi + ".gz\"", "g");
  EXPECT_EQ(pythonRows(file, "select A from g order by molid", false), (std::vector<std::string>{"a", "b"}));
  // CSV with a header, chosen columns, a full-text column.
  const std::string csv = write("c.txt", "molregno,smiles,chemblid\n1,CCO,CHEMBL1\n2,c1ccccc1,CHEMBL207525\n3,CCN,CHEMBL3\n");
  make("separator header \"" + csv +
           "\" column={\"molregno int\",\"2 chemical mol\",\"chemblid string(20) chemblid fulltext\"}",
       "ch");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(count("select count(*) from ch"), 3);
  EXPECT_EQ(count("select count(*) from sqlite_master where name in ('ch_fullts_tginsert','ch_fullts_tgupdate',"
                  "'ch_fullts_tgdelete')"),
            3);
  EXPECT_EQ(pythonRows(file, "select docid from ch_fullts where ch_fullts match 'CHEMBL207525'", false),
            (std::vector<std::string>{"2"}));
  // Append keeps the full-text table in step through its triggers.
  const std::string csv2 = write("d.txt", "molregno,smiles,chemblid\n4,CCCl,CHEMBL9\n");
  make("append separator header \"" + csv2 +
           "\" column={\"molregno int\",\"2 chemical mol\",\"chemblid string(20) chemblid fulltext\"}",
       "ch");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(pythonRows(file, "select docid from ch_fullts where ch_fullts match 'CHEMBL9'", false),
            (std::vector<std::string>{"4"}));
}

TEST_F(MakeTest, UniqueChemicalColumnLeavesOutRepeatedStructures) {
  const std::string smi = write("u.smi", "OCC one\nCCO two\nCCC three\n");
  make("\"" + smi + "\" column={\"1 chemical mol unique\",\"2 string name\"}", "u");
  EXPECT_NE(printed.find(" Warning> 1 entry excluded by unique constraints.\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> Dravex table 'u' with 2 entries succesfully created.\n"), std::string::npos)
      << printed;
  EXPECT_EQ(pythonRows(file, "select name from u order by molid", false), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(count("select count(*) from u_ukey"), 2);
  // No SQL unique declaration: the constraint lives in the metadata.
  EXPECT_EQ(count("select count(*) from sqlite_master where name = 'u' and sql like '%unique%'"), 0);
  EXPECT_EQ(count("select count(*) from DRAVEX_CONSTRAINTS where table_name = 'u'"), 1);
  // An append is checked against the stored keys too.
  const std::string more = write("v.smi", "C(C)O four\nCCCC five\n");
  make("append \"" + more + "\" column={\"1 chemical mol unique\",\"2 string name\"}", "u");
  EXPECT_NE(printed.find(" Warning> 1 entry excluded by unique constraints.\n"), std::string::npos) << printed;
  EXPECT_EQ(pythonRows(file, "select name from u order by molid", false),
            (std::vector<std::string>{"one", "three", "five"}));
  // A unique String column is enforced against the table.
  const std::string names = write("n.smi", "CCO same\nCCN same\n");
  make("\"" + names + "\" column={\"1 chemical mol\",\"2 string(10) name unique\"}", "n");
  EXPECT_EQ(count("select count(*) from n"), 1);
}

TEST_F(MakeTest, CopyInsideOneDatabaseAndFromShellTable) {
  const std::string smi = write("a.smi", "CCO a\nc1ccccc1 b\nCCN c\n");
  make("\"" + smi + "\"", "src");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  run(("connect dravex filename=\"" + file + "\" name=\"two\"\n").c_str());
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  run("make dravex table input=\"src\" name=\"dst\"\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> Dravex table 'dst' with 3 entries succesfully created.\n"), std::string::npos)
      << printed;
  EXPECT_EQ(pythonRows(file, "select a.molkey = b.molkey from src_ukey a join dst_ukey b using (molid)", false),
            (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(count("select count(*) from dst_key"), 3);
  // The same through the connection id; append takes the keys of the new ids.
  run("make dravex table input=\"two;src\" name=\"dst\" append\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(count("select count(*) from dst"), 6);
  EXPECT_EQ(count("select count(*) from dst_ukey"), 6);
  EXPECT_EQ(pythonRows(file, "select molkey from dst_ukey where molid = 5", false),
            (std::vector<std::string>{"c1ccccc1"}));
  // A shell table: no chemical column, so the id column is "id" and no
  // key table is made.
  ASSERT_NE(csvTable("tb", "smiles,label\nCCO,x\nCCCl,y\n"), nullptr);
  run("make dravex table tb name=\"shell\"\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(pythonRows(file, "select id, label from shell order by id", false),
            (std::vector<std::string>{"1|x", "2|y"}));
  EXPECT_EQ(count("select count(*) from sqlite_master where name like 'shell_%'"), 0);
}

// A copy inside one database takes the source's conformations along, each
// with its row under the row's new id (the source has a gap in its ids),
// also when appending; a source whose key rows no longer pair with its rows
// gets its keys made anew.
TEST_F(MakeTest, CopyTakesTheConformations) {
  const std::string smi = write("a.smi", "CCO a\nc1ccccc1 b\nCCN c\n");
  make("\"" + smi + "\"", "src");
  run(("connect dravex filename=\"" + file + "\" name=\"one\"\n").c_str());
  run("build dravex \"src\" 1 conf\n");
  run("x = Sql(\"delete from src where molid = 2\")\n"
      "x = Sql(\"insert into src_conf (molid, confid, conf, energy) values (1, 1, 'c1', 1.5), (3, 1, 'c3a', 2.5), "
      "(3, 2, 'c3b', 3.5)\")\n");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  run("make dravex table input=\"src\" name=\"dst\"\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> Dravex table 'dst' with 2 entries succesfully created.\n"), std::string::npos)
      << printed;
  const std::string pairs = "select d.A, c.conf, c.energy from dst_conf c join dst d using (molid) order by c.id";
  EXPECT_EQ(pythonRows(file, pairs.c_str(), false), (std::vector<std::string>{"a|c1|1.5", "c|c3a|2.5", "c|c3b|3.5"}));
  EXPECT_EQ(count("select count(*) from dst_key"), 2);
  run("make dravex table input=\"src\" name=\"dst\" append\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(pythonRows(file, pairs.c_str(), false),
            (std::vector<std::string>{"a|c1|1.5", "c|c3a|2.5", "c|c3b|3.5", "a|c1|1.5", "c|c3a|2.5", "c|c3b|3.5"}));
  EXPECT_EQ(count("select count(distinct molid) from dst_conf"), 4);
}

TEST_F(MakeTest, ErrorsAndTheOldTableKept) {
  const std::string smi = write("a.smi", "CCO a\nCCN b\n");
  make("\"" + smi + "\"", "t");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  write("list.txt", "CCO\n");
  run(("connect dravex filename=\"" + file + "\" name=\"one\"\n").c_str());
  struct Case {
    const char* text;
    const char* reported;
  };
  const std::string list = "make dravex table \"" + home + "/list.txt\" name=\"t\"\n";
  const std::string missing = "make dravex table \"" + home + "/none.smi\" name=\"t\"\n";
  const Case cases[] = {
      {"make dravex\n", " Error> Wrong arguments. Syntax:\n make dravex table <T_table> name=<[s_db].s_tab>"},
      {"make dravex table name=\"t\"\n", "file not specified"},
      {"make dravex table \"a.smi\"\n", "Dravex table name not specified. Syntax:"},
      {list.c_str(), "unspecified file format. Syntax:"},
      {"make dravex table input=\"2;\" name=\"t\"\n",
       "input table name not specified. Correct format for input: ConnectionId;[DB.]TableName"},
      {"make dravex table input=\"9;x\" name=\"t\"\n", "connection '9' not found"},
      {"make dravex table input=\"zz\" name=\"t\"\n", "unable to find or read input table 'zz' in database 'one'"},
      {missing.c_str(), "unable to open file"},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    // A failed import leaves the table it would have replaced.
    EXPECT_EQ(count("select count(*) from t"), 2) << c.text;
    EXPECT_EQ(count("select count(*) from t_ukey"), 2) << c.text;
  }
}

TEST_F(MakeTest, ReplacingDropsTheCompanionTables) {
  const std::string csv = write("c.txt", "smiles,code\nCCO,K1\nCCN,K2\n");
  make("separator header \"" + csv + "\" column={\"1 chemical mol\",\"code string(8) code fulltext\"}", "ch");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  const std::string smi = write("a.smi", "CCCl\n");
  make("\"" + smi + "\"", "ch");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(count("select count(*) from sqlite_master where name like 'ch_fullts%'"), 0);
  EXPECT_EQ(count("select count(*) from ch_ukey"), 1);
}

TEST_F(MakeTest, SequenceTable) {
  const std::string fa = write("q.fa", ">a first one\nACDEF\n>b\nGHIK\n>c third\nLMNP\n");
  make("sequence \"" + fa + "\"", "q");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(pythonRows(file, "select seqid, name, access is null, descr from q order by seqid", false),
            (std::vector<std::string>{"1|a|1|first one", "2|b|1|None", "3|c|1|third"}));
  EXPECT_EQ(pythonRows(file, "select name from pragma_table_info('q') order by cid", false),
            (std::vector<std::string>{"seqid", "name", "access", "descr", "seq"}));
  make("sequence append \"" + fa + "\"", "q");
  EXPECT_NE(reported.find("table q already exists in the database"), std::string::npos) << reported;
  // A record that cannot be parsed (a header ending the file without its
  // line end) is warned about by number and counted; the others are kept.
  setLogical("l_warn", 1);
  const std::string cut = write("cut.fa", ">a\nACD\n>b desc");
  make("sequence \"" + cut + "\"", "cut");
  EXPECT_NE(printed.find(" Warning> error parsing record 2\n"), std::string::npos) << printed;
  EXPECT_NE(reported.find("1 problematic records found."), std::string::npos) << reported;
  EXPECT_EQ(count("select count(*) from cut where name = 'a'"), 1);
  const std::string txt = write("plain.txt", "no sequences here\n");
  make("sequence \"" + txt + "\"", "w");
  EXPECT_NE(reported.find("is not a sequence file of supported format"), std::string::npos) << reported;
  EXPECT_EQ(count("select count(*) from sqlite_master where name = 'w'"), 0);
  // hmmer-examples: the 45 globins.
  const char globins[] = "/usr/share/doc/hmmer/examples/tutorial/globins45.fa";
  ASSERT_TRUE(sqlitecopy::fileThere(globins)) << globins << " is missing: install hmmer-examples";
  make(std::string("sequence \"") + globins + "\"", "glob");
  EXPECT_EQ(count("select count(*) from glob"), 45);
  EXPECT_EQ(pythonRows(file, "select name from glob where seqid = 2", false), (std::vector<std::string>{"MYG_HORSE"}));
}

TEST_F(MakeTest, PageInputWritesNoDatabase) {
  const std::string smi = write("a.smi", "CCO a\n");
  run(("make dravex table \"" + smi + "\" name=\"t\" filename=\"" + db + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3252]"), std::string::npos) << reported;
  EXPECT_FALSE(sqlitecopy::fileThere(file));
}

// ---- the export handler (no command line reaches it: its words are
// built by hand)

class ExportTest : public MakeTest, protected wordline::WordLine {
protected:
  // Runs the handler on the words; what it reported.
  std::string exportWith(const std::vector<wordline::Tok>& words, int expected) {
    build(cm_write, words);
    testing::internal::CaptureStderr();
    const int r = vkWriteDravexTable();
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    EXPECT_EQ(r, expected) << e;
    return e;
  }
  static size_t lines(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(ExportTest, FilesInBlocksAndDatabaseFile) {
  using namespace wordline;
  const std::string smi = write("a.smi", "CCO a\nc1ccccc1 b\nCCN c\n");
  make("\"" + smi + "\"", "t");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  run(("connect dravex filename=\"" + file + "\" name=\"one\"\n").c_str());
  // Keys spread over three blocks of 10000, one below 1 left out.
  run("x = Sql(\"update t set molid = 25000 where molid = 3\")\n");
  run("x = Sql(\"update t set molid = 10005 where molid = 2\")\n");
  run("x = Sql(\"insert into t (molid, A) values (0, 'zero')\")\n");
  const std::string csv = home + "/out.csv";
  exportWith({opt(cm_table), st("t"), st(csv.c_str()), kw(cm_header), kw(cm_key)}, 1);
  const std::string text = testshell::readFile(csv);
  EXPECT_EQ(lines(text, "molid"), 1u) << text;
  EXPECT_EQ(text.find("molid"), 0u) << text;
  EXPECT_EQ(lines(text, "\n"), 4u) << text;
  EXPECT_EQ(text.find("zero"), std::string::npos) << text;
  EXPECT_NE(text.find("25000"), std::string::npos) << text;
  // One-character separators.
  const std::string semi = home + "/out.txt";
  exportWith({opt(cm_table), st("t"), st(semi.c_str()), opt(cm_separator), st(";")}, 1);
  EXPECT_EQ(lines(testshell::readFile(semi), ";"), 3u) << testshell::readFile(semi);
  EXPECT_NE(exportWith({opt(cm_table), st("t"), st(semi.c_str()), opt(cm_separator), st(";;")}, 0)
                .find("only one-character separators are supported"),
            std::string::npos);
  EXPECT_NE(exportWith({opt(cm_table), st("t"), st("x.smi")}, 0).find("unsupported or unspecified file format for x.smi"),
            std::string::npos);
  EXPECT_NE(exportWith({opt(cm_table), st("nosuch"), st(csv.c_str())}, 0).find("table nosuch not found"),
            std::string::npos);
  EXPECT_NE(exportWith({st(csv.c_str())}, 0).find("Syntax:\n write dravex"), std::string::npos);
  // SD: one record per exported row.
  const std::string sd = home + "/out.sdf";
  exportWith({opt(cm_table), st("t"), st(sd.c_str()), kw(cm_mol)}, 1);
  EXPECT_EQ(lines(testshell::readFile(sd), "$$$$"), 3u);
  // A database file: the rows with new ids and rebuilt keys.
  const std::string copy = home + "/copy.dxvt";
  exportWith({opt(cm_table), st("t"), st(copy.c_str())}, 1);
  EXPECT_EQ(peerInteger(copy, "select count(*) from t"), 4);
  EXPECT_EQ(peerInteger(copy, "select max(molid) from t"), 4);
  EXPECT_EQ(peerInteger(copy, "select count(*) from t_ukey"), 4);
}

// The question at the first conflicting row, keys read from the terminal
// (a pipe here): "x" is no answer, "C" cancels and nothing of the import
// stays. The handler is called directly: the command loop reads the keys
// of no terminal under test.
TEST_F(ExportTest, UniqueQuestionCancels) {
  using namespace wordline;
  const std::string smi = write("u.smi", "CCO one\nCCC two\n");
  make("\"" + smi + "\" column={\"1 chemical mol unique\",\"2 string name\"}", "u");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  const std::string more = write("v.smi", "CCCC three\nOCC four\nCCCCC five\n");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "xC", 2), 2);
  close(fds[1]);
  const int tty = sh->ttyInput;
  sh->ttyInput = fds[0];
  sh->keyboardInput = 1;
  setLogical("l_confirm", 1);
  build(cm_make, {kw(cm_dravex), kw(cm_table), kw(cm_append), st(more.c_str()), opt(cm_name), st("u"),
                  opt(cm_filename), st(db.c_str())});
  sh->command = sh->command->next;  // the noun's handler reads what follows it
  testing::internal::CaptureStderr();
  const int r = vkMakeDravex();
  testing::internal::GetCapturedStderr();
  const std::string shown = testshell::drain(out);
  sh->keyboardInput = 0;
  sh->ttyInput = tty;
  close(fds[0]);
  setLogical("l_confirm", 0);
  EXPECT_EQ(r, 0);
  EXPECT_NE(shown.find("Some entries are violating unique constraints. [S]kip All,[C]ancel?  \bCancel\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(pythonRows(file, "select name from u order by molid", false), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(count("select count(*) from u_ukey"), 2);
}

// ---- the row readers

class TableAccessTest : public sqlitecopy::OpenCopyTest {};

TEST_F(TableAccessTest, DatabaseTableFieldsAndRows) {
  openCopy(true, false);
  ASSERT_TRUE(session->execQuery("create table p (id integer primary key autoincrement, a text, b integer)"));
  ASSERT_TRUE(session->execQuery("insert into p (a, b) values ('x', 1), ('y', 2)"));
  ASSERT_TRUE(session->execQuery("create table k (id integer primary key autoincrement)"));
  ASSERT_TRUE(session->execQuery("insert into k default values"));
  URefPointer<VekSql> s(session.get());
  VekSqlTableAccess r;
  ASSERT_TRUE(r.setDatabaseSource(s, "p"));
  EXPECT_EQ(r.countRows(), 2);
  EXPECT_EQ(joined(r.columnNames()), "a|b");
  for (int pass = 0; pass < 2; ++pass) {  // a second pass starts again
    r.beginRows();
    std::vector<std::string> rows;
    KivVariantVector row;
    while (r.loadNextRow() && r.getRow(row)) rows.push_back(std::string(row[0].toString().c_str()) + row[1].toString().c_str());
    EXPECT_EQ(rows, (std::vector<std::string>{"x1", "y2"})) << pass;
  }
  // A subset in another order and type; unknown names and types dropped;
  // a pkey spec is selected but not listed.
  r.setFieldSubset(texts({"b string", "a int", "zz int", "a nosuchtype", "a string a pkey"}));
  EXPECT_EQ(r.fields().size(), 3);
  EXPECT_EQ(joined(r.columnNames()), "b|a");
  const GVector<KivVariantType> types = r.columnTypes();
  ASSERT_EQ(types.size(), 2);
  EXPECT_EQ(types[0], KV_String);
  EXPECT_EQ(types[1], KV_Int);
  r.beginRows();
  KivVariantVector row;
  ASSERT_TRUE(r.loadNextRow());
  ASSERT_TRUE(r.getRow(row));
  EXPECT_EQ(row.size(), 3);
  r.setFieldSubset(texts({"zz int"}));
  EXPECT_EQ(r.fields().size(), 0);
  r.beginRows();
  EXPECT_FALSE(r.loadNextRow());
  // A table of its key alone: no fields, no rows, still counted.
  VekSqlTableAccess k;
  ASSERT_TRUE(k.setDatabaseSource(s, "k"));
  EXPECT_EQ(k.countRows(), 1);
  EXPECT_EQ(k.fields().size(), 0);
  k.beginRows();
  EXPECT_FALSE(k.loadNextRow());
  // A missing table: false, the session kept.
  VekSqlTableAccess m;
  EXPECT_FALSE(m.setDatabaseSource(s, "nosuch"));
  EXPECT_EQ(m.session().get(), s.get());
}

// Stored cells are outside bytes: broken value blobs come back as values
// or end the reading, never past their bytes.
TEST_F(TableAccessTest, BrokenStoredBlobs) {
  openCopy(true, false);
  ASSERT_TRUE(session->execQuery("create table b (molid integer primary key autoincrement, mol blob, t text)"));
  ASSERT_TRUE(session->execQuery("insert into b (mol, t) values (X'DC', 'a'), (X'DC0005000000FFFFFFFF', 'b'), "
                                 "(substr(mol2bin('c1ccccc1CC(=O)O', 'smiles'), 1, 20), 'c'), "
                                 "(mol2bin('CCO', 'smiles'), 'd'), (X'', 'e'), (NULL, 'f')"));
  URefPointer<VekSql> s(session.get());
  VekSqlTableAccess r;
  ASSERT_TRUE(r.setDatabaseSource(s, "b"));
  r.setFieldSubset(texts({"mol chemical", "t string"}));
  r.beginRows();
  KivVariantVector row;
  int n = 0;
  while (r.loadNextRow()) {
    ASSERT_TRUE(r.getRow(row));
    ASSERT_EQ(row.size(), 2);
    row[0].toChemical();
    ++n;
  }
  EXPECT_LE(n, 6);
}

TEST_F(TableAccessTest, ShellTableRowsByMask) {
  S_VATB* t = csvTable("tb", "a,b\n1,x\n2,y\n3,z\n");
  ASSERT_NE(t, nullptr);
  VekTableAccess r{VekTable(t)};
  EXPECT_EQ(r.countRows(), 3);
  EXPECT_EQ(joined(r.columnNames()), "a|b");
  t->ms[1] |= 0x4;
  r.rowMask = 0x4;
  EXPECT_EQ(r.countRows(), 1);
  r.columns = NumVector<int>(0);
  r.columns.append(1);
  for (int pass = 0; pass < 2; ++pass) {
    r.beginRows();
    KivVariantVector row;
    std::vector<std::string> rows;
    while (r.loadNextRow() && r.getRow(row)) rows.push_back(row[0].toString().c_str());
    EXPECT_EQ(rows, (std::vector<std::string>{"y"})) << pass;
  }
  r.columns.append(7);
  r.beginRows();
  ASSERT_TRUE(r.loadNextRow());
  KivVariantVector row;
  EXPECT_FALSE(r.getRow(row));
}

// ---- the unique-key checks

TEST_F(TableAccessTest, UniqueConstraintChecks) {
  openCopy(true, false);
  URefPointer<VekSql> s(session.get());
  ASSERT_TRUE(session->execQuery("create table c (molid integer primary key autoincrement, mol blob, name text)"));
  ASSERT_TRUE(session->execQuery("create table c_ukey (molid integer primary key autoincrement, molkey text)"));
  ASSERT_TRUE(session->execQuery("insert into c (name) values ('x')"));
  ASSERT_TRUE(session->execQuery("insert into c_ukey (molkey) values ('CCO')"));
  SqlFieldVector fields(0);
  fields.append(SqlField(KivString("mol"), KV_Chemical, 0));
  fields.append(SqlField(KivString("name"), KV_String, 0));
  GVector<KivStringVector> keys(0);
  GVector<DravexUniqueConstraint> list;
  // Nothing to enforce: no list, or a two-column constraint alone.
  EXPECT_TRUE(prepareUniqueConstraints(list, keys, s, "c", fields, "molid"));
  EXPECT_EQ(list.size(), 0);
  keys.append(texts({"mol", "name"}));
  EXPECT_TRUE(prepareUniqueConstraints(list, keys, s, "c", fields, "molid"));
  EXPECT_EQ(list.size(), 0);
  EXPECT_FALSE(needsToUpdateKeysImmediately(keys, fields));
  keys.append(texts({"name"}));
  EXPECT_FALSE(needsToUpdateKeysImmediately(keys, fields));
  keys.append(texts({"mol"}));
  EXPECT_TRUE(needsToUpdateKeysImmediately(keys, fields));
  ASSERT_TRUE(prepareUniqueConstraints(list, keys, s, "c", fields, "molid"));
  EXPECT_EQ(list.size(), 2);
  Chemical drawn;
  ASSERT_TRUE(drawn.fromSmarts(KivString("OCC"), nullptr, 1));
  KivVariantVector row(2);
  row.setAt(0, KivVariant(drawn));
  row.setAt(1, KivVariant(KivString("y")));
  int64_t conflict = -1;
  // The same structure drawn otherwise collides with the stored key.
  EXPECT_TRUE(findUniqueConstraintsViolation(list, s, fields, row, &conflict, 0));
  EXPECT_EQ(conflict, 1);
  // Not with itself.
  EXPECT_TRUE(findUniqueConstraintsViolation(list, s, fields, row, &conflict, 1));
  EXPECT_EQ(conflict, 0);
  row.setAt(1, KivVariant(KivString("x")));
  ASSERT_TRUE(drawn.fromSmarts(KivString("CCN"), nullptr, 1));
  row.setAt(0, KivVariant(drawn));
  EXPECT_TRUE(findUniqueConstraintsViolation(list, s, fields, row, &conflict, 0));
  EXPECT_EQ(conflict, 1);  // by its name
  // A chemical table without its "_ukey" table: false, no exception.
  ASSERT_TRUE(session->execQuery("drop table c_ukey"));
  EXPECT_FALSE(prepareUniqueConstraints(list, keys, s, "c", fields, "molid"));
}

}  // namespace dravex_make_test
