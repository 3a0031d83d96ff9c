// Tests of find dravex through the command loop on a database made by
// make dravex from rdkit-data's NCI compounds (made once per process, each
// test searching a copy of its own; and its ChEMBL sample):
// substructure counts against molmatch through Sql(), limits, similarity
// order and thresholds, exact, combined, keyword and plain searches,
// database outputs, the messages, the pattern defaults cleared after every
// search, a crafted unique-key table, user text holding the placeholders,
// the 3D column's link over a hostile column name, and 3D searches over
// conformations.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "sql/dravex/vksql_search.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace findcmd_test {

const char kNci[] = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const char kChembl[] = "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv";
const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

// The first n records of an SD file without their hydrogen atoms (the 3D
// functions match and superpose the structures without hydrogens, so the
// conformations are stored for that form).
std::string heavyRecords(const std::string& sd, int n) {
  std::string out;
  size_t at = 0;
  for (int k = 0; k < n && at < sd.size(); ++k) {
    const size_t end = sd.find("$$$$", at);
    if (end == std::string::npos) break;
    std::vector<std::string> lines;
    for (size_t p = at; p < end;) {
      const size_t nl = sd.find('\n', p);
      lines.push_back(sd.substr(p, nl - p));
      p = nl + 1;
    }
    at = sd.find('\n', end) + 1;
    if (lines.size() < 4) break;
    const int atoms = std::stoi(lines[3].substr(0, 3)), bonds = std::stoi(lines[3].substr(3, 3));
    std::vector<int> number(atoms + 1, 0);
    std::vector<std::string> kept, keptBonds;
    for (int i = 0; i < atoms; ++i) {
      const std::string& a = lines[4 + i];
      if (a.size() > 33 && a.substr(31, 2) == "H ") continue;
      kept.push_back(a);
      number[i + 1] = static_cast<int>(kept.size());
    }
    for (int i = 0; i < bonds; ++i) {
      const std::string& b = lines[4 + atoms + i];
      const int x = number[std::stoi(b.substr(0, 3))], y = number[std::stoi(b.substr(3, 3))];
      if (!x || !y) continue;
      char head[8];
      std::snprintf(head, sizeof head, "%3d%3d", x, y);
      keptBonds.push_back(head + b.substr(6));
    }
    char counts[8];
    std::snprintf(counts, sizeof counts, "%3d%3d", static_cast<int>(kept.size()), static_cast<int>(keptBonds.size()));
    out += lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + counts + lines[3].substr(6) + "\n";
    for (const std::string& a : kept) out += a + "\n";
    for (const std::string& b : keptBonds) out += b + "\n";
    // The data items after the connection table stay.
    size_t last = 4 + atoms + bonds;
    while (last < lines.size() && lines[last].compare(0, 6, "M  END") != 0) ++last;
    for (size_t i = last; i < lines.size(); ++i) out += lines[i] + "\n";
    out += "$$$$\n";
  }
  return out;
}

class FindDravexTest : public sqlitecopy::SqliteCopyTest {
public:
  // The folder of the file the first test of the process made of the NCI
  // compounds, before it changed anything: the later tests start from a
  // copy of their own instead of making it again.
  static std::string& keptFolder() {
    static std::string path;
    return path;
  }
  static void SetUpTestSuite() {
    char dir[] = "/tmp/findcmd_nci_XXXXXX";
    if (mkdtemp(dir)) keptFolder() = dir;
  }
  static void TearDownTestSuite() {
    if (keptFolder().empty()) return;
    std::remove((keptFolder() + "/nci.dxvt").c_str());
    rmdir(keptFolder().c_str());
    keptFolder().clear();
  }

protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* f : {kNci, kChembl, kCdk2})
      ASSERT_TRUE(sqlitecopy::fileThere(f)) << f << " is missing: install rdkit-data";
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
    db = home + "/x";
    file = db + ".dxvt";
  }
  void make(const std::string& words, const std::string& table) {
    run(("make dravex table " + words + " name=\"" + table + "\" filename=\"" + db + "\"\n").c_str());
    ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  }
  void connect() {
    run(("connect dravex filename=\"" + file + "\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  // The first ten ligands of cdk2.sdf, without hydrogens, as cdk.
  void makeCdk() {
    cdkFile = home + "/cdk10.sdf";
    testshell::writeFile(cdkFile, heavyRecords(testshell::readFile(kCdk2), 10));
    make("\"" + cdkFile + "\"", "cdk");
    connect();
    conformations();
  }
  void makeNci() {
    const std::string kept = keptFolder().empty() ? std::string() : keptFolder() + "/nci.dxvt";
    if (!kept.empty() && access(kept.c_str(), R_OK) == 0) {
      testshell::writeFile(file, testshell::readFile(kept));
    } else {
      make(std::string("smiles \"") + kNci + "\"", "nci");
      if (HasFatalFailure()) return;
      if (!kept.empty()) testshell::writeFile(kept, testshell::readFile(file));
    }
    connect();
  }
  // The shell table of that name, or a null handle.
  VekTable table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_TABLE && v ? VekTable(static_cast<S_VATB*>(v)) : VekTable();
  }
  int rows(const char* name) {
    VekTable t = table(name);
    return t.isNull() ? -1 : t.record()->nRow;
  }
  KivVariant cell(const char* name, const char* column, int row) {
    VekTable t = table(name);
    if (t.isNull()) return KivVariant();
    const int c = t.columnIndex(column);
    if (c < 0 || row >= t.record()->nRow) return KivVariant();
    return VekTable::elementAsVariant(t.record()->tbty[c], t.record()->tb[c], row);
  }
  std::vector<int> ids(const char* name) {
    std::vector<int> v;
    for (int i = 0; i < rows(name); ++i) v.push_back(cell(name, "molid", i).toInt());
    return v;
  }
  long long integer(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_INTEGER && v ? static_cast<S_VAII*>(v)->value : -1;
  }
  // The first cell of a query through Sql().
  long long sqlCount(const std::string& sql) {
    run(("c_ = Sql(\"" + sql + "\")\n").c_str());
    return cell("c_", "n", 0).toInt();
  }
  // The error lines of the last command (the progress lines share the channel).
  std::string errorText() const {
    std::string errors;
    for (size_t at = reported.find("Error>"); at != std::string::npos; at = reported.find("Error>", at + 1))
      errors += reported.substr(at, reported.find('\n', at) - at) + "\n";
    return errors;
  }
  // Two conformations of each compound, its own coordinates, and their 3D keys.
  void conformations() {
    run("build dravex \"cdk\" conf\n");
    for (int i = 0; i < 2; ++i)
      run(("query dravex \"insert into cdk_conf (molid, confid, conf) select molid, " + std::to_string(i + 1) +
           ", mol2conf(mol) from cdk\"\n").c_str());
    run("build dravex \"cdk\" superimpose\n");
    ASSERT_EQ(peer("select count(*) from cdk_conf"), 2 * peer("select count(*) from cdk"));
    ASSERT_EQ(peer("select count(*) from cdk_key3d"), peer("select count(*) from cdk_conf"));
  }
  long long peer(const std::string& sql) { return sqlitecopy::peerInteger(file, sql.c_str()); }
  std::string db, file, cdkFile;
};

// Each pattern counts as many rows as molmatch finds without the screen,
// explicit hydrogens included: the screen never drops a hit.
TEST_F(FindDravexTest, SubstructureCountsEqualTheUnscreenedMatch) {
  makeNci();
  const char* patterns[] = {"c1ccncc1",   "c1ccccc1",        "C(=O)O",         "[OH1]-c1ccccc1", "[#6]-[#1]",
                            "[#7]-[#1]",  "[#8;H1]-[#1]",    "Cl",             "C=CC=O",         "S(=O)(=O)N",
                            "[#1]-c1ccccc1", "[N+](=O)[O-]", "c1ccc2ccccc2c1"};
  for (const char* p : patterns) {
    run((std::string("find dravex table=\"nci\" sstructure \"") + p + "\" only\n").c_str());
    const long long found = integer("i_out");
    EXPECT_NE(printed.find(" Info> " + std::to_string(found) + " hits found. See i_out\n"), std::string::npos)
        << p << printed;
    EXPECT_EQ(errorText(), "") << p;
    EXPECT_EQ(found, sqlCount(std::string("select count(*) n from nci where molmatch(mol,'") + p +
                              "','smarts') > 0"))
        << p;
  }
  // Without l_info: no line, the count all the same.
  setLogical("l_info", 0);
  run("find dravex table=\"nci\" sstructure \"c1ccncc1\" only\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
  EXPECT_GT(integer("i_out"), 0);
}

TEST_F(FindDravexTest, LimitHeadersAndClosingLine) {
  makeNci();
  run("find dravex table=\"nci\" sstructure \"c1ccncc1\" number=25 name=\"hits\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(rows("hits"), 25);
  EXPECT_NE(printed.find(" Info> Searched 4998 rows. 25 elements (i_out) stored in table 'hits'\n"),
            std::string::npos)
      << printed;
  VekTable t = table("hits");
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(std::string(t.getSHeader("querySource", "").c_str()), "nci");
  EXPECT_EQ(std::string(t.getSHeader("queryConnection", "").c_str()), "filename=" + file);
  int key = -1;
  EXPECT_NE(t.findSqlPKeyColumn(&key), nullptr);
  // Every hit holds the ring, in molid order.
  const std::vector<int> found = ids("hits");
  for (size_t i = 1; i < found.size(); ++i) EXPECT_LT(found[i - 1], found[i]);
  EXPECT_EQ(sqlCount("select count(*) n from nci where molid <= " + std::to_string(found.back()) +
                     " and molmatch(mol,'c1ccncc1','smarts') > 0"),
            25);
  // A limit of 0 stores nothing.
  run("find dravex table=\"nci\" sstructure \"c1ccncc1\" number=0 name=\"empty0\"\n");
  EXPECT_EQ(rows("empty0"), 0);
  EXPECT_EQ(integer("i_out"), 0);
  // field= with two columns, and "*" for all.
  run("find dravex table=\"nci\" sstructure \"c1ccncc1\" number=3 name=\"f\" field=\"t.molid,t.mol\"\n");
  EXPECT_EQ(table("f").record()->nCol, 2);
  run("find dravex table=\"nci\" sstructure \"c1ccncc1\" number=3 name=\"g\" field=\"t.molid,*\"\n");
  EXPECT_EQ(table("g").record()->nCol, 3);
}

TEST_F(FindDravexTest, SimilarityNearestFirst) {
  makeNci();
  const std::string smiles17 = "CCCCCCCCCCCCCCCC1=C(N)C=CC(=C1)O";
  run(("find dravex table=\"nci\" similarity \"" + smiles17 + "\" number=5 name=\"sim\"\n").c_str());
  EXPECT_EQ(errorText(), "");
  ASSERT_EQ(rows("sim"), 5);
  EXPECT_EQ(cell("sim", "dist", 0).toReal(), 0);
  bool seen = false;
  for (int i = 0; i < 5; ++i) {
    if (i) {
      EXPECT_GE(cell("sim", "dist", i).toReal(), cell("sim", "dist", i - 1).toReal());
    }
    if (cell("sim", "dist", i).toReal() == 0 && cell("sim", "molid", i).toInt() == 17) seen = true;
  }
  EXPECT_TRUE(seen);
  run(("find dravex table=\"nci\" similarity 0.3 \"" + smiles17 + "\" name=\"near\"\n").c_str());
  ASSERT_GT(rows("near"), 0);
  for (int i = 0; i < rows("near"); ++i) EXPECT_LE(cell("near", "dist", i).toReal(), 0.3);
  // A count of a similarity search counts the rows within the threshold.
  const int near = rows("near");
  run(("find dravex table=\"nci\" similarity 0.3 \"" + smiles17 + "\" only\n").c_str());
  EXPECT_EQ(integer("i_out"), near);
  // Triplet keys: missing, the substructure keys stand in; built, they serve.
  run(("find dravex table=\"nci\" similarity=2 \"" + smiles17 + "\" number=3 name=\"tr\"\n").c_str());
  EXPECT_NE(printed.find(" Warning> similarity fingerprints were not generated for 'nci'. Switching to substructure "
                         "fingerprints.\n Hint> build dravex \"nci\" similarity\n"),
            std::string::npos)
      << printed;
  run("build dravex \"nci\" pharmacophore\n");
  ASSERT_GT(peer("select count(*) from nci_keytr"), 0);
  run(("find dravex table=\"nci\" similarity=2 \"" + smiles17 + "\" number=3 name=\"tr\"\n").c_str());
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(printed.find("Warning>"), std::string::npos) << printed;
  ASSERT_EQ(rows("tr"), 3);
  EXPECT_EQ(cell("tr", "molid", 0).toInt(), 17);
  run(("find dravex table=\"nci\" similarity=5 \"" + smiles17 + "\" number=1 name=\"w\"\n").c_str());
  EXPECT_NE(printed.find(" Warning> wrong value 5 for similarity type. 1,2 are accepted\n"), std::string::npos);
  EXPECT_EQ(rows("w"), 1);
}

TEST_F(FindDravexTest, ExactCombinedKeywordAndPlain) {
  makeNci();
  // Molid 84 written another way.
  run("find dravex table=\"nci\" exact \"O=C(C=Cc1ccccc1)N(CC)CC\" name=\"ex\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(ids("ex"), std::vector<int>({84}));
  run("find dravex table=\"nci\" exact \"[Xe]\" name=\"ex0\"\n");
  EXPECT_EQ(rows("ex0"), 0);
  // Substructure and similarity: each hit holds benzene, nearest first.
  run("find dravex table=\"nci\" sstructure similarity \"c1ccccc1\" \"CCN(CC)C(=O)C=CC1=CC=CC=C1\" number=10 "
      "name=\"comb\"\n");
  EXPECT_EQ(errorText(), "");
  ASSERT_EQ(rows("comb"), 10);
  EXPECT_EQ(cell("comb", "molid", 0).toInt(), 84);
  std::string list;
  for (int i = 0; i < 10; ++i) {
    if (i) {
      EXPECT_GE(cell("comb", "dist", i).toReal(), cell("comb", "dist", i - 1).toReal());
    }
    list += (i ? "," : "") + std::to_string(cell("comb", "molid", i).toInt());
  }
  EXPECT_EQ(sqlCount("select count(*) n from nci where molid in (" + list + ") and molmatch(mol,'c1ccccc1','smarts') > 0"),
            10);
  // A threshold keeps the rows within it (and more than one row).
  run("find dravex table=\"nci\" sstructure similarity \"c1ccccc1\" \"CCN(CC)C(=O)C=CC1=CC=CC=C1\" 0.6 name=\"c6\"\n");
  ASSERT_GT(rows("c6"), 1);
  for (int i = 0; i < rows("c6"); ++i) EXPECT_LE(cell("c6", "dist", i).toReal(), 0.6);
  // Plain condition.
  run("find dravex table=\"nci\" query=\"molid < 10\" name=\"pl\"\n");
  EXPECT_EQ(rows("pl"), 9);
  // A placeholder inside the user's text stays as written.
  run("find dravex table=\"nci\" query=\"length(':limit') = 6\" number=5 name=\"ph\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(rows("ph"), 5);
  // Keywords: on the ChEMBL sample with its full-text column.
  make(std::string("separator header \"") + kChembl +
           "\" column={\"molregno int\",\"2 chemical mol\",\"chemblid string(20) chemblid fulltext\"}",
       "ch");
  run("find dravex table=\"ch\" \"CHEMBL207525\" name=\"kw\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(rows("kw"), 1);
  EXPECT_EQ(std::string(cell("kw", "chemblid", 0).toString().c_str()), "CHEMBL207525");
  run("find dravex table=\"nci\" \"aspirin\"\n");
  EXPECT_NE(reported.find("table 'nci' is not configured for keyword search"), std::string::npos) << reported;
}

TEST_F(FindDravexTest, DatabaseOutput) {
  makeNci();
  run("find dravex table=\"nci\" sstructure \"C(=O)O\" output=\"acids\"\n");
  EXPECT_EQ(errorText(), "");
  const long long stored = integer("i_out");
  const long long acids = sqlCount("select count(*) n from nci where molmatch(mol,'C(=O)O','smarts') > 0");
  EXPECT_EQ(stored, acids);
  EXPECT_EQ(peer("select count(*) from acids"), acids);
  for (const char* t : {"acids_key", "acids_keysim", "acids_ukey"})
    EXPECT_EQ(peer((std::string("select count(*) from acids join ") + t + " using (molid)").c_str()), acids) << t;
  run("find dravex table=\"nci\" sstructure \"C(=O)O\" output=\"acids\"\n");
  EXPECT_NE(reported.find("table 'acids' already exists."), std::string::npos) << reported;
  EXPECT_EQ(peer("select count(*) from acids"), acids);
  run("find dravex table=\"nci\" sstructure \"c1ccncc1\" output=\"acids\" delete\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(peer("select count(*) from acids"), integer("i_out"));
  EXPECT_LT(peer("select count(*) from acids"), acids);
  // Into another connection's file: rows read here, stored and keyed there.
  const std::string other = home + "/two.dxvt";
  run(("connect dravex filename=\"" + other + "\" name=\"two\"\n").c_str());
  run("find dravex table=\"nci\" connect=\"x\" sstructure \"C(=O)O\" output=\"two;acids\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(integer("i_out"), acids);
  EXPECT_EQ(sqlitecopy::peerInteger(other, "select count(*) from acids"), acids);
  EXPECT_EQ(sqlitecopy::peerInteger(other, "select count(*) from acids join acids_ukey using (molid)"), acids);
  run("connect dravex off \"two\"\n");
  // An empty output= and an unknown connection write nothing.
  run("find dravex table=\"nci\" sstructure \"CCO\" output=\"\"\n");
  EXPECT_NE(reported.find("output table name not specified"), std::string::npos) << reported;
  run("find dravex table=\"nci\" sstructure \"CCO\" output=\"9;t\"\n");
  EXPECT_NE(reported.find("connection '9' not found"), std::string::npos) << reported;
  EXPECT_EQ(peer("select count(*) from sqlite_master where name = 't'"), 0);
  // Page input writes no table.
  {
    sqlitecopy::PageInput page;
    run("find dravex table=\"nci\" sstructure \"CCO\" output=\"paged\"\n");
  }
  EXPECT_NE(reported.find("[3252]"), std::string::npos) << reported;
  EXPECT_EQ(peer("select count(*) from sqlite_master where name = 'paged'"), 0);
}

TEST_F(FindDravexTest, Messages) {
  makeNci();
  struct Case {
    const char* line;
    const char* text;
    bool error;
  } cases[] = {
      {"find dravex\n",
       "table not specified. \n find dravex table=<s>|filename=<s_db> sstructure|similarity [<r>]|exact  "
       "<X>|<s|S_smiles>|<as> <options>\n",
       true},
      {"find dravex table=\"nosuch\" sstructure \"C\"\n", "table 'nosuch' does not exist", true},
      {"find dravex table=\"nci\" center\n", "not implemented for this platform", true},
      {"find dravex table=\"nci\" sstructure \"CCO\" filter=\">x\" number=1 name=\"f1\"\n",
       " Warning> Incorrect filter expression '>x' igonred. Hint: use filter='>1' or filter='=2' to filter number of "
       "matches\n",
       false},
      {"find dravex table=\"nci\" exact \"CCO\" filename=\"" "/nonexistent/none" "\"\n", "does not exist", true},
      {"find dravex table=\"nci\" sstructure \"CCO\" query=\"nosuch > 1\" name=\"q1\"\n",
       "no such column: nosuch\nAllowed filter functions are: ", true},
  };
  for (const Case& c : cases) {
    run(c.line);
    const std::string& where = c.error ? reported : printed;
    EXPECT_NE(where.find(c.text), std::string::npos) << c.line << where;
  }
  // info only: the plan of the statement instead of its rows.
  run("find dravex table=\"nci\" sstructure \"CCO\" info only number=5 name=\"plan\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_GT(rows("plan"), 0);
  EXPECT_GE(table("plan").columnIndex("opcode"), 0);
  run("find dravex help\n");
  EXPECT_NE(printed.find("    only   # count results only (i_out)\n"), std::string::npos) << printed;
  // Without unique keys an exact search is refused.
  run("query dravex \"drop table nci_ukey\"\n");
  run("find dravex table=\"nci\" exact \"CCO\"\n");
  EXPECT_NE(reported.find("Cannot find 'nci_ukey' table"), std::string::npos) << reported;
  // A filter counts matches: filter=">1" keeps rows with two matches or more.
  run("find dravex table=\"nci\" sstructure \"c1ccccc1\" filter=\">1\" only\n");
  const long long twice = integer("i_out");
  EXPECT_EQ(twice, sqlCount("select count(*) n from nci where molmatch(mol,'c1ccccc1','smarts','all') > 1"));
}

// Whatever ends a search, the connection holds no pattern of it.
TEST_F(FindDravexTest, DefaultsAreClearedAfterEverySearch) {
  makeNci();
  const char* searches[] = {"find dravex table=\"nci\" sstructure \"c1ccncc1\" only\n",
                            "find dravex table=\"nci\" sstructure \"c1ccncc1\" number=2 name=\"a\"\n",
                            "find dravex table=\"nci\" similarity \"CCO\" only\n",
                            "find dravex table=\"nci\" sstructure \"CCO\" query=\"nosuch > 1\" name=\"b\"\n"};
  for (const char* s : searches) {
    run(s);
    run("c_ = Sql(\"select molmatch_def(mol) n from nci limit 1\")\n");
    EXPECT_NE(reported.find("default"), std::string::npos) << s << reported;
    run("c_ = Sql(\"select fpmatch_def(molkey) n from nci_key limit 1\")\n");
    EXPECT_NE(reported.find("default fpmatch arguments not specified"), std::string::npos) << s << reported;
    run("c_ = Sql(\"select fpdist_def(molkey) n from nci_keysim limit 1\")\n");
    EXPECT_NE(reported.find("default fpdist arguments not specified"), std::string::npos) << s << reported;
  }
}

// The molecules of the hits are those a plain read of their rows gives,
// perceived fields and marks included, whichever options the match had
// (the search's decoded row stands for its hit only where the match left
// it as read).
TEST_F(FindDravexTest, HitsAreTheStoredMolecules) {
  makeNci();
  struct Case {
    const char* pattern;
    const char* options;
  } cases[] = {{"c1ccncc1", ""},        {"c1ccc2ccccc2c1", ""},      {"[OH1]-c1ccccc1", ""},
               {"[$(C=O)]O", ""},       {"C(=O)O", "stereo"},        {"[N+](=O)[O-]", "salt"},
               {"Cl", "filter=\">1\""}};
  sqlite3* peerDb = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &peerDb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(peerDb, "select mol from nci where molid = ?1", -1, &st, nullptr), SQLITE_OK);
  auto stored = [&](int molid) {
    sqlite3_reset(st);
    sqlite3_bind_int(st, 1, molid);
    if (sqlite3_step(st) != SQLITE_ROW) return Chemical();
    return variantFromSqlBlob(sqlite3_column_bytes(st, 0), static_cast<const char*>(sqlite3_column_blob(st, 0)))
        .toChemical();
  };
  for (const Case& c : cases) {
    run((std::string("find dravex table=\"nci\" sstructure \"") + c.pattern + "\" number=12 name=\"h\" " +
         c.options + "\n")
            .c_str());
    ASSERT_EQ(errorText(), "") << c.pattern;
    ASSERT_GT(rows("h"), 0) << c.pattern;
    for (int i = 0; i < rows("h"); ++i) {
      Chemical found = cell("h", "mol", i).toChemical(), read = stored(cell("h", "molid", i).toInt());
      ASSERT_FALSE(found.isNull() || read.isNull()) << c.pattern << " row " << i;
      const std::string why = std::string(c.pattern) + " molid " + std::to_string(cell("h", "molid", i).toInt());
      EXPECT_EQ(std::string(found.asBinString(false).c_str(), found.asBinString(false).length()),
                std::string(read.asBinString(false).c_str(), read.asBinString(false).length()))
          << why;
      ASSERT_EQ(found->nAtoms(), read->nAtoms()) << why;
      for (int a = 0; a < read->nAtoms(); ++a) {
        const S_KIV_AT &x = found->atom(a), &y = read->atom(a);
        EXPECT_TRUE(x.flags == y.flags && x.seq == y.seq && x.hyb == y.hyb && x.nNbr == y.nNbr &&
                    x.ringSizes == y.ringSizes && x.cipRank == y.cipRank && x.apoMark == y.apoMark)
            << why << " atom " << a;
      }
      ASSERT_EQ(found->nBonds(), read->nBonds()) << why;
      for (int b = 0; b < read->nBonds(); ++b)
        EXPECT_TRUE(found->bond(b).flags == read->bond(b).flags && found->bond(b).topology == read->bond(b).topology)
            << why << " bond " << b;
      EXPECT_EQ(found->nFrags, read->nFrags) << why;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(peerDb);
}

// molmatch_def reads a row's chemical without its property list (read for
// a hit only): over every row of the table it finds the rows molmatch
// finds on the whole decoded chemical, for charged, aromatic, hydrogen-
// count and recursive patterns.
TEST_F(FindDravexTest, MatchOnlyDecodeFindsWhatTheWholeDecodeFinds) {
  makeNci();
  sqlite3* peerDb = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &peerDb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(peerDb, "select mol from nci where molid = 1", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The rows' lists are passed over: the test reads the way a search does.
  const char* blob = static_cast<const char*>(sqlite3_column_blob(st, 0));
  Chemical first;
  size_t at = 0;
  ASSERT_GT(first.from_bin_packet_deferring(blob + 4, sqlite3_column_bytes(st, 0) - 4, &at), 0);
  EXPECT_GT(at, 0u);
  sqlite3_finalize(st);
  sqlite3_close(peerDb);
  auto ids = [&](const std::string& where) {
    run(("c_ = Sql(\"select count(*) k, group_concat(molid) n from (select molid from nci where " + where +
         " order by molid)\")\n")
            .c_str());
    return std::to_string(cell("c_", "k", 0).toInt()) + ":" + cell("c_", "n", 0).toString().c_str();
  };
  const char* patterns[] = {"[N+](=O)[O-]", "[n+,N+;!$(N=O)]", "c1ccncc1",  "[nH]",      "[OH1]-c1ccccc1",
                            "[NX3;H2]",     "[CH3]",           "[Cl,Br,I]", "[$(C=O)]O", "c1ccc2ccccc2c1"};
  for (const char* p : patterns) {
    run((std::string("c_ = Sql(\"select molmatch_set_def('") + p + "','smarts','') n\")\n").c_str());
    ASSERT_EQ(errorText(), "") << p;
    const std::string matchOnly = ids("molmatch_def(mol) > 0");
    const std::string whole = ids(std::string("molmatch(mol,'") + p + "','smarts') > 0");
    EXPECT_EQ(matchOnly, whole) << p;
    EXPECT_NE(whole.substr(0, 2), "0:") << p;
  }
  run("c_ = Sql(\"select molmatch_clear_def() n\")\n");
}

// A crafted unique-key table with molids that are no integers adds no row.
TEST_F(FindDravexTest, CraftedUniqueKeysSelectNothingMore) {
  makeNci();
  // The file's key table declares no type: its molids may be any text.
  run("query dravex \"create table k (molid, molkey, molkeyns, molkeyct)\"\n");
  run("query dravex \"insert into k select molid, molkey, molkeyns, molkeyct from nci_ukey\"\n");
  run("query dravex \"drop table nci_ukey\"\n");
  run("query dravex \"alter table k rename to nci_ukey\"\n");
  run("query dravex \"insert into nci_ukey (molid, molkey, molkeyns) values ('0) or (1=1', 'x', "
      "uniquekey('CCN(CC)C(=O)C=CC1=CC=CC=C1','nostereo'))\"\n");
  ASSERT_EQ(peer("select count(*) from nci_ukey where typeof(molid) = 'text'"), 1);
  run("find dravex table=\"nci\" exact \"O=C(C=Cc1ccccc1)N(CC)CC\" name=\"ex\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(ids("ex"), std::vector<int>({84}));
}

// A search of a table with conformations gives a "3D" column whose link
// names only plain columns of the conformation table.
TEST_F(FindDravexTest, ConformationColumnAndItsLink) {
  makeCdk();
  run("query dravex \"alter table cdk_conf add column `x\"\"\nquit\nset` text\"\n");
  run("find dravex table=\"cdk\" sstructure \"c1ccccc1\" number=5 name=\"h\"\n");
  EXPECT_EQ(errorText(), "");
  VekTable t = table("h");
  ASSERT_FALSE(t.isNull());
  ASSERT_EQ(t.columnIndex("3D"), 3);
  EXPECT_EQ(std::string(cell("h", "3D", 0).toString().c_str()), "3D");
  const S_VASTAY* column = static_cast<const S_VASTAY*>(t.record()->tb[3]);
  ASSERT_NE(column->extra, nullptr);
  const std::string link = static_cast<const ArrayExtra*>(column->extra)->format.c_str();
  EXPECT_NE(link.find("bin2bin(mol,tc.conf) as mol ,tc.`id`,tc.`confid`,tc.`energy` from `cdk` as t left join "
                      "`cdk_conf` as tc"),
            std::string::npos)
      << link;
  EXPECT_EQ(link.find("quit"), std::string::npos) << link;
  EXPECT_NE(link.find("s_out=\"h_\" + %@.molid[%#]"), std::string::npos) << link;
  EXPECT_EQ(link.substr(link.size() - 22), "\n\n--><a href=#_>%1</a>") << link;
}

// 3D: each ligand's own structure finds it at an RMSD near 0; grouped, a
// row per compound, else one per matching conformation.
TEST_F(FindDravexTest, PharmacophoreOverConformations) {
  makeCdk();
  run(("read table mol \"" + cdkFile + "\" name=\"lig\"\nX = lig.mol\n").c_str());
  const int k = 5;
  run(("Y = X[" + std::to_string(k) + "]\n").c_str());
  run("find dravex table=\"cdk\" pharmacophore group Y name=\"p\"\n");
  EXPECT_EQ(errorText(), "");
  ASSERT_GT(rows("p"), 0);
  EXPECT_EQ(cell("p", "molid", 0).toInt(), k);
  bool found = false;
  for (int i = 0; i < rows("p"); ++i)
    if (cell("p", "molid", i).toInt() == k) {
      found = true;
      EXPECT_LE(cell("p", "rmsd", i).toReal(), 0.01);
    }
  EXPECT_TRUE(found);
  EXPECT_GE(table("p").columnIndex("mol"), 0);
  EXPECT_LT(table("p").columnIndex("3D"), 0);
  // Both conformations of every compound found match on their own.
  run("find dravex table=\"cdk\" pharmacophore Y name=\"q\"\n");
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(rows("q"), 2 * rows("p"));
  // Counted: the compounds grouped, else the conformations.
  run("find dravex table=\"cdk\" pharmacophore group Y only\n");
  EXPECT_EQ(integer("i_out"), rows("p"));
  run("find dravex table=\"cdk\" pharmacophore Y only\n");
  EXPECT_EQ(integer("i_out"), rows("q"));
  // The 3D key screen joined: the query's own compound passes it, and the
  // screen let pass (amber); the scaffold only (frame).
  for (const char* words : {"superimpose group", "superimpose group amber 1.2", "pharmacophore group frame"}) {
    run((std::string("find dravex table=\"cdk\" ") + words + " Y name=\"s\"\n").c_str());
    EXPECT_EQ(errorText(), "") << words;
    ASSERT_GT(rows("s"), 0) << words;
    EXPECT_EQ(cell("s", "molid", 0).toInt(), k) << words;
  }

}

// The statements a search sends, in order: the defaults set in their
// order, the chunks over the molid ranges, the defaults cleared in theirs.
TEST_F(FindDravexTest, StatementTextsPerKind) {
  makeNci();
  setLogical("l_info", 0);
  auto statements = [&](const std::string& line) {
    setSettingLogical("TOOLS.sqlDebugQueries", 1);
    run(line.c_str());
    setSettingLogical("TOOLS.sqlDebugQueries", 0);
    std::vector<std::string> v;
    // The search's own statements, not the catalogue's questions.
    for (size_t at = printed.find("SQL> "); at != std::string::npos; at = printed.find("SQL> ", at + 1)) {
      const std::string text = printed.substr(at + 5, printed.find('\n', at) - at - 5);
      if (text.find("_def(") != std::string::npos || text.find(" as t") != std::string::npos ||
          text.find("_ukey` where") != std::string::npos)
        v.push_back(text);
    }
    return v;
  };
  std::vector<std::string> s = statements("find dravex table=\"nci\" sstructure \"c1ccncc1\" number=25 name=\"h\"\n");
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0], "select fpmatch_set_def('c1ccncc1','smarts','sss')");
  EXPECT_EQ(s[1], "select molmatch_set_def('c1ccncc1','smarts','')");
  EXPECT_NE(s[2].find("select t.`molid`,t.`mol`,t.`A` from `nci_key` as tk LEFT JOIN `nci` as t on (tk.molid=t.molid)  "
                      "where tk.molid >= 1 and tk.molid <= 100 and fpmatch_def(tk.molkey) AND  molmatch_def(t.mol) "
                      "limit 25"),
            std::string::npos)
      << s[2];
  // The second chunk asks for what is still wanted.
  EXPECT_NE(s[3].find("tk.molid >= 101 and tk.molid <= 200"), std::string::npos) << s[3];
  EXPECT_EQ(s[s.size() - 2], "select fpmatch_clear_def()");
  EXPECT_EQ(s.back(), "select molmatch_clear_def()");
  // Two patterns joined, a filter, an exclusion and a condition.
  s = statements("P = {\"c1ccncc1\",\"c1ccccc1\"}\nfind dravex table=\"nci\" sstructure P filter=\">1\" "
                 "exclude=\"Cl\" query=\"molid > 3\" stereo only\n");
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[0], "select fpmatch_set_def('c1ccncc1||c1ccccc1','smarts','sss')");
  EXPECT_EQ(s[1], "select molmatch_set_def('c1ccncc1||c1ccccc1','smarts','all,stereo')");
  EXPECT_NE(s[2].find("select count(`t`.`molid`) from `nci_key` as tk"), std::string::npos) << s[2];
  EXPECT_NE(s[2].find("molmatch_def(t.mol)>1 and molmatch(t.mol,'Cl','smarts')=0   AND (molid > 3) "),
            std::string::npos)
      << s[2];
  EXPECT_EQ(s[2].find("limit"), std::string::npos) << s[2];
  // Similarity: the distance default, no chunks, nearest first.
  s = statements("find dravex table=\"nci\" similarity \"CCO\" -0.8 number=3 name=\"d\"\n");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], "select fpdist_set_def('CCO','smarts','sim')");
  EXPECT_EQ(s[1], "select fpdist_def(tk.molkey) as dist, t.`molid`,t.`mol`,t.`A` from `nci_keysim` as tk LEFT JOIN "
                  "`nci` as t on (tk.molid=t.molid)  where  fpdist_def(tk.molkey) >= 0.8 order by dist limit 3");
  EXPECT_EQ(s[2], "select fpdist_clear_def()");
  // Triplet keys are asked for by their pattern key type.
  run("build dravex \"nci\" pharmacophore\n");
  s = statements("find dravex table=\"nci\" similarity=2 \"CCO\" number=1 name=\"d\"\n");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], "select fpdist_set_def('CCO','smarts','triplett')");
  EXPECT_NE(s[1].find("from `nci_keytr` as tk"), std::string::npos) << s[1];
  // Exact: the lookup, then the rows by molid, no default.
  s = statements("find dravex table=\"nci\" exact \"CCO\" name=\"e\"\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], "select molid from `nci_ukey` where molkeyns=uniquekey('CCO','nostereo') and molkey is not null");
  EXPECT_NE(s[1].find("from `nci` as t  where molid in ("), std::string::npos) << s[1];
}

TEST(SearchChunks, AHundredthOfTheRangeAtLeastAHundred) {
  EXPECT_EQ(searchChunkSize(1, 1000), 100);
  EXPECT_EQ(searchChunkSize(1, 1000000), 10000);
  EXPECT_EQ(searchChunkSize(0, 0), 100);
  EXPECT_EQ(searchChunkSize(1, 10099), 100);
  EXPECT_EQ(searchChunkSize(1, 10100), 101);
}

TEST(SearchStatementText, PlaceholdersOnlyInTheGeneratorsText) {
  SearchStatement s;
  s.add("select :fields from t where a >= :fr and a <= :to ").user("and b = ':limit :fr'").add(" :limit");
  EXPECT_EQ(std::string(s.render({{":fields", "x"}, {":fr", "1"}, {":to", "9"}, {" :limit", " limit 5"}}).c_str()),
            "select x from t where a >= 1 and a <= 9 and b = ':limit :fr' limit 5");
  SearchStatement q;
  q.add("p = ").literal("it's");
  EXPECT_EQ(std::string(q.render({}).c_str()), "p = 'it''s'");
  // A replacement's own text is not searched again.
  SearchStatement r;
  r.add(":fields :limit");
  EXPECT_EQ(std::string(r.render({{":fields", ":limit"}, {":limit", "L"}}).c_str()), ":limit L");
}

TEST(LinkNames, OnlyPlainNames) {
  for (const char* good : {"energy", "_a1", "Conf_2"}) EXPECT_TRUE(plainSqlName(good)) << good;
  for (const char* bad : {"", "1a", "x\"", "a b", "a`", "tc.x"}) EXPECT_FALSE(plainSqlName(bad)) << bad;
}

}  // namespace findcmd_test
