// Tests of read table html through the command loop: one fixture table of
// small pages with the columns and cells they give (header modes, simple,
// short and long rows, nested tables, letter case), the page of sqlite3's
// HTML output beside a navigation table checked against the database, all
// tables of a page, the messages of bad pages, names from files, options
// and addresses, the page gate, a page of many rows; and the table finder
// on its own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "tables/shell/rdtablehtml.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/tables/shell/tablescript.h"
#include "tests/engine/util/netserver.h"

namespace rdtablehtml_test {

using Columns = std::vector<std::string>;

// The same database is read twice, by the sqlite3 program for the page and through the library for
// the wanted values, so both sides must use this one path.
const char kCompounds[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr/Compounds.sqlt";
// Runs in both readings of the database. The order by makes row k of the page the same row as step
// k of the statement, and the limit is the 20 that the row counts below expect. The text stands
// between double quotes on a shell command line, so it must hold none itself.
const char kQuery[] = "select compound_id, smiles from molecules order by guid limit 20";

// Adds page files and the read command to the script fixture. A test writes a page into home, runs
// a command and then looks at the messages, at the listed columns or at the table records in sh.
class ReadHtmlTest : public testscript::ScriptTest {
protected:
  // A fatal failure in the base SetUp only returns from that function, hence the check before the
  // shell is used. The two logicals are set before each test because the tests search for the "
  // Info> " and " Warning> " lines.
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // Commands get this full name, and the reader's messages repeat it, so the expected messages are
  // built with the same call.
  std::string path(const std::string& file) const { return home + "/" + file; }
  // Each entry is a column as name:kind=cells, in table order, with the cells parted by bars:
  // "x:r=2.5|-1" is the real column x with two rows. The kinds seen here are i for integer, r for
  // real and s for text.
  Columns columns(const char* name) { return tablescript::listed(name); }
  // The page as file, read with the options.
  void read(const std::string& file, const std::string& page, const std::string& options) {
    // Loops pass the same file name for each case, so the page has to be written before the
    // command runs, or the command would read the page of the case before.
    testshell::writeFile(path(file), page);
    // The options go into the command as they are, after the quoted file name. A caller that needs
    // a quoted value, as in name="T", has to bring the quotes along.
    run(("read table html \"" + path(file) + "\" " + options + "\n").c_str());
  }
  // Joins both output streams, so a check through it does not depend on which of them carried the
  // message. Checks that care about the stream use reported alone.
  std::string said() const { return printed + reported; }
};

// Each page is read under the name T, and the whole list of columns is compared, so a surplus
// column, another order or another kind fails as well as a wrong cell. In the case of short and
// long rows, b misses its first cell and is listed as 0 because the column is integer, while the
// text column C has three cells of which only the middle one, 4, is filled.
TEST_F(ReadHtmlTest, CellsAndColumnsOfSmallPages) {
  struct {
    const char* name;
    const char* page;
    const char* options;
    Columns columns;
  } cases[] = {
      {"header cells name the columns",
       "<table><tr><th>id</th><th>x</th><th>w</th></tr><tr><td>1</td><td>2.5</td><td>a</td></tr>"
       "<tr><td>2</td><td>-1</td><td>b</td></tr></table>",
       "", {"id:i=1|2", "x:r=2.5|-1", "w:s=a|b"}},
      {"data cells in the first row", "<table><tr><td>p</td><td>1</td></tr><tr><td>q</td><td>2</td></tr></table>",
       "", {"A:s=p|q", "B:i=1|2"}},
      {"upper-case tags, attributes and closing tags",
       "<TABLE border=1><TR class=\"h\"><TH align=left>Name</TH></TR>\r\n<TR><TD>x</td></tr></TABLE>", "",
       {"Name:s=x"}},
      // A data cell after header cells makes the whole first row data.
      {"header cells then a data cell",
       "<table><tr><th>a</th><th>b</th><td>3</td></tr><tr><td>x</td><td>y</td><td>4</td></tr></table>", "",
       {"A:s=a|x", "B:s=b|y", "C:i=3|4"}},
      {"keyword header takes data cells as names",
       "<table><tr><td>p</td><td>q</td></tr><tr><td>1</td><td>2</td></tr></table>", "header",
       {"p:i=1", "q:i=2"}},
      {"header=yes", "<table><tr><td>p</td></tr><tr><td>1</td></tr></table>", "header=yes", {"p:i=1"}},
      {"header=no makes header cells data",
       "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr></table>", "header=no",
       {"A:s=a|1", "B:s=b|2"}},
      // Missing cells are empty texts; a longer row adds a column, named by
      // its position past the header texts.
      {"short and long rows",
       "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td></tr><tr><td>2</td><td>3</td><td>4</td></tr>"
       "<tr><td>5</td><td>6</td></tr></table>",
       "", {"a:i=1|2|5", "b:i=0|3|6", "C:s=|4|"}},
      {"a row without cells is a row", "<table><tr><td>1</td></tr><tr></tr><tr><td>3</td></tr></table>", "",
       {"A:s=1||3"}},
      {"header row only", "<table><tr><th>a</th><th>b</th></tr></table>", "", {}},
      {"cells keep their markup, trimmed",
       "<table><tr><td> <a href=\"x.html\">R&amp;D</a>\n </td><td>\t 7 </td></tr></table>", "",
       {"A:s=<a href=\"x.html\">R&amp;D</a>", "B:i=7"}},
      {"simple keeps the link text, entities decoded",
       "<table><tr><th><b>Dept</b></th></tr><tr><td> <a href=\"x.html\">R&amp;D</a> </td></tr></table>",
       "simple", {"Dept:s=R&D"}},
      // Only the innermost table is found; the outer one has more rows.
      {"nested tables",
       "<table><tr><td>o1</td></tr><tr><td>o2</td></tr><tr><td><table><tr><td>in</td></tr></table>"
       "</td></tr><tr><td>o3</td></tr></table>",
       "", {"A:s=in"}},
      {"other tags and a lone < between cells",
       "<table><tbody><tr><!-- c --><td>1</td> 2 < 3 <span>s</span><td>x</td></tr></tbody></table>", "",
       {"A:i=1", "B:s=x"}},
      {"names made valid and distinct",
       "<table><tr><th>a b</th><th>a b</th><th></th></tr><tr><td>1</td><td>2</td><td>3</td></tr></table>",
       "", {"a_b:i=1", "a_b_1:i=2", "C:i=3"}},
      {"the table with most rows wins, the first of equals",
       "<table><tr><td>one</td></tr></table><table><tr><td>two</td></tr><tr><td>2</td></tr></table>"
       "<table><tr><td>three</td></tr><tr><td>3</td></tr></table>",
       "", {"A:s=two|2"}},
  };
  // The name is given in the command, so the file name t.html plays no part in what the table is
  // called.
  for (const auto& c : cases) {
    read("t.html", c.page, std::string("name=\"T\" ") + c.options);
    EXPECT_EQ(columns("T"), c.columns) << c.name << ": " << said();
    // Needed beside the comparison of columns: the page with a header row only expects an empty
    // list, and this line shows that a table was loaded there all the same.
    EXPECT_NE(said().find(" Info> table T ("), std::string::npos) << c.name << ": " << said();
    // Without this a page that failed to load could be compared with the table left by the case
    // before it.
    run("delete T\n");
  }
}

// sqlite3 -html -header writes TR, TH and TD lines only: wrapped in a table
// after a navigation table of two rows, the data table is the page's best.
TEST_F(ReadHtmlTest, SqliteOutputBesideANavigationTable) {
  // A missing data file or program fails the test with the name of the package to install, rather
  // than skipping it.
  ASSERT_EQ(access(kCompounds, R_OK), 0) << kCompounds << " is missing: install rdkit-data";
  ASSERT_EQ(access("/usr/bin/sqlite3", X_OK), 0) << "sqlite3 is missing: install sqlite3";
  std::string errors;
  // The output holds a row of TH cells and 20 rows of TD cells, but no table tags; those are added
  // when the page is written.
  std::string rows = testshell::runIn(home, std::string("/usr/bin/sqlite3 -html -header ") + kCompounds +
                                                " \"" + kQuery + "\"",
                                      &errors);
  // Stops here if sqlite3 complained, so that a failed query is not taken for a fault in reading
  // HTML.
  ASSERT_EQ(errors, "");
  // The navigation table has 2 rows and the data table 21 with its header, so the second one wins.
  // Only the navigation table has data cells in its first row, which decides the column names A
  // and B in the reading with all further down.
  testshell::writeFile(path("p.html"),
                       "<html><body>\n<table class=\"nav\"><tr><td><a href=\"/\">Home</a></td><td>About</td></tr>\n"
                       "<tr><td>News</td><td>Help</td></tr></table>\n<table>\n" + rows + "</table>\n</body></html>\n");
  // No name is given, so the table is called p after p.html.
  run(("read table html \"" + path("p.html") + "\"\n").c_str());
  // The 21 TR rows give 20 table rows, since the header cells became column names. The "2 of 2" is
  // the place of the chosen table in the page, counted from one, and the number of tables found.
  EXPECT_NE(said().find(" Info> table p (20 rows, 2 columns, 2 of 2 in the file) loaded from file \"" +
                        path("p.html") + "\"."),
            std::string::npos)
      << said();
  int index = -1;
  // fnimna returns the kind of the variable and puts its place in the table array into index, so
  // index may be used only after this assertion has passed.
  ASSERT_EQ(fnimna("p", &index), WD_TABLE) << said();
  VekTable t(&sh->vatb[index]);
  const S_VATB* r = t.record();
  ASSERT_EQ(r->nRow, 20);
  ASSERT_EQ(r->nCol, 2);
  EXPECT_STREQ(t.getColumnName(0, true), "compound_id");
  EXPECT_STREQ(t.getColumnName(1, true), "smiles");
  // The kinds are asserted, not just expected, because the casts of the column pointers below are
  // right only for text arrays.
  ASSERT_EQ(r->tbty[0], WD_SARRAYCONST);
  ASSERT_EQ(r->tbty[1], WD_SARRAYCONST);
  // The cells are the database's values.
  sqlite3* db = nullptr;
  // Opened read-only, as the test uses the installed data file itself and not a copy.
  ASSERT_EQ(sqlite3_open_v2(kCompounds, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, kQuery, -1, &q, nullptr), SQLITE_OK);
  const S_VASTAY* ids = static_cast<const S_VASTAY*>(r->tb[0]);
  const S_VASTAY* smiles = static_cast<const S_VASTAY*>(r->tb[1]);
  // k lives outside the loop so that its final value can be checked. If the query gave no rows the
  // loop would compare nothing, and only the check for 20 would notice.
  int k = 0;
  for (; sqlite3_step(q) == SQLITE_ROW && k < 20; k++) {
    // The text returned by sqlite3 stays valid only until the next step, so each value is compared
    // at once and not kept.
    EXPECT_STREQ(ids->pt[k], reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) << "row " << k;
    EXPECT_STREQ(smiles->pt[k], reinterpret_cast<const char*>(sqlite3_column_text(q, 1))) << "row " << k;
  }
  EXPECT_EQ(k, 20);
  // The statement goes first: sqlite3_close refuses to close a connection that still has an
  // unfinalized statement.
  sqlite3_finalize(q);
  sqlite3_close(db);

  // Every table: the second under a numbered name.
  run("delete p\n");
  // p was deleted just before, which leaves the name free for the first table of the page.
  run(("read table html \"" + path("p.html") + "\" all\n").c_str());
  EXPECT_NE(said().find(" Info> 2 tables with prefix p loaded from file \"" + path("p.html") + "\" (0 errors)."),
            std::string::npos)
      << said();
  // This is the navigation table, which the reading without all passed over. Its cells keep the
  // link markup because simple was not given.
  EXPECT_EQ(columns("p"), (Columns{"A:s=<a href=\"/\">Home</a>|News", "B:s=About|Help"}));
  int second = -1;
  ASSERT_EQ(fnimna("p_1", &second), WD_TABLE);
  EXPECT_EQ(sh->vatb[second].nRow, 20);
  // read html table is the same reader.
  run(("read html table \"" + path("p.html") + "\" name=\"q\" mute\n").c_str());
  // The command before this one printed an Info line, so the check also relies on each run
  // starting with empty output. The table itself must still be made, as the next lines show.
  EXPECT_EQ(said().find("Info>"), std::string::npos) << said();
  ASSERT_EQ(fnimna("q", &index), WD_TABLE);
  EXPECT_EQ(sh->vatb[index].nRow, 20);
}

// The pages fail at two stages. In the first, the finder cannot close a tag or a table and the
// message names the file; in the second, the table is found but its rows or cells cannot be split,
// and the message names the table. In the case "row cut off" the first row is whole, yet no table
// of one row may remain.
TEST_F(ReadHtmlTest, BadPagesAreReportedAndLeaveNoTable) {
  struct {
    const char* name;
    const char* page;
    const char* options;
    const char* reported;  // %F: the file
  } cases[] = {
      {"no table", "<html><body><p>text</p></body></html>", "", " no tables found in file %F"},
      {"at most 9 characters", "<table>", "", " while reading file %F"},
      {"opening tag without >", "<html><table border=1", "", " while reading file %F"},
      {"closing tag without >", "<html><table><tr><td>1</td></tr></table", "", " while reading file %F"},
      {"row cut off", "<html><table><tr><td>1</td></tr><tr><td>2</td></table>", "", " cannot initialize table 'T'"},
      {"cell cut off", "<html><table><tr><td>1</tr></table>", "", " cannot initialize table 'T'"},
      {"cell's closing tag without >", "<html><table><tr><td>1</td</table>", "", " cannot initialize table 'T'"},
      {"row tag without >", "<html><table><tr</table>", "", " cannot initialize table 'T'"},
  };
  // T is never deleted here, since none of these pages may create it.
  for (const auto& c : cases) {
    read("bad.html", c.page, std::string("name=\"T\" ") + c.options);
    // The fixture's directory is known only at run time, so the expected text carries %F and the
    // real path is put in here.
    std::string want = c.reported;
    size_t f = want.find("%F");
    if (f != std::string::npos) want.replace(f, 2, path("bad.html"));
    EXPECT_NE(reported.find(want), std::string::npos) << c.name << ": " << said();
    // Only the kind is of interest, so no place for the index is passed.
    EXPECT_FALSE(fnimna("T", nullptr) == WD_TABLE) << c.name;
    // Each of these failures must leave this shell pointer null, wherever in the page the reading
    // stopped.
    EXPECT_EQ(sh->gbfibf, nullptr) << c.name;
  }
  run("read table html\n");
  EXPECT_NE(reported.find(" filename not specified. Syntax:"), std::string::npos) << said();
  run(("read table html \"" + path("none.html") + "\"\n").c_str());
  EXPECT_NE(reported.find("HTML file \"" + path("none.html") + "\" not found"), std::string::npos) << said();
  // A name held by another kind of variable.
  testshell::writeFile(path("ok.html"), "<table><tr><td>1</td></tr></table>");
  // Makes i_busy a variable that is not a table. A given name replaces an older table, but a
  // variable of another kind makes the command fail.
  run("i_busy = 1\n");
  run(("read table html \"" + path("ok.html") + "\" name=\"i_busy\"\n").c_str());
  EXPECT_NE(reported.find("cannot create result table 'i_busy'"), std::string::npos) << said();
  // With all a table cut off is warned about, removed and counted.
  read("two.html", "<html><table><tr><td>1</td></tr></table><table><tr><td>2</table></html>", "all name=\"w\"");
  // The first table takes the prefix w itself and the second gets w_1. The cell with 2 has no
  // closing tag, so w_1 is the one that fails.
  EXPECT_NE(reported.find(" Warning> cannot initialize table 'w_1'."), std::string::npos) << said();
  // The table that failed is left out of the count of loaded tables and appears only among the
  // errors: one loaded, one error.
  EXPECT_NE(said().find(" Info> 1 table with prefix w loaded from file \"" + path("two.html") + "\" (1 errors)."),
            std::string::npos)
      << said();
  // A bad table does not undo the good one before it.
  EXPECT_EQ(columns("w"), (Columns{"A:i=1"}));
  EXPECT_NE(fnimna("w_1", nullptr), WD_TABLE);
}

// The cases build on each other and must stay in order, because the tables are not deleted between
// them. The second prices.html becomes prices_1 only since prices is still there, and the second
// "my page" shows that a name from the command is used again. In v2024_prices the leading digit
// gets a v before it and the blank becomes an underscore.
TEST_F(ReadHtmlTest, TableNamesFromFilesOptionsAndAddresses) {
  const char page[] = "<html><table><tr><td>1</td></tr></table></html>";
  struct {
    const char* file;
    const char* options;
    const char* table;
  } cases[] = {
      {"prices.html", "", "prices"},
      {"prices.html", "", "prices_1"},  // the default name is a free one
      {"2024 prices.htm", "", "v2024_prices"},
      {"page.html", "name=\"my page\"", "my_page"},
      {"page.html", "name=\"my page\"", "my_page"},  // a given name is replaced
  };
  for (const auto& c : cases) {
    read(c.file, page, c.options);
    // The name is looked for in the message as well as in the table, so both have to agree on the
    // valid form of the name.
    EXPECT_NE(said().find(std::string(" Info> table ") + c.table + " (1 rows, 1 columns, 1 of 1"),
              std::string::npos)
        << c.file << ": " << said();
    EXPECT_EQ(columns(c.table), (Columns{"A:i=1"})) << c.file;
  }
  // The extension is tried when the name has none.
  testshell::writeFile(path("ext.htm"), page);
  // No file called ext exists, so the command succeeds only by finding ext.htm.
  run(("read table html \"" + path("ext") + "\"\n").c_str());
  EXPECT_EQ(columns("ext"), (Columns{"A:i=1"})) << said();
  // A page from an address is named th.
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "python3 is missing: install python3";
  netserver::Server server;
  std::string script = path("http.json");
  // The script holds a single response. It has no length header, so under HTTP/1.0 the page ends
  // where the server closes the connection.
  testshell::writeFile(script, "{\"host\":\"127.0.0.1\",\"seconds\":20,\"log\":" + netserver::json(path("log")) +
                                   ",\"responses\":[" +
                                   netserver::raw(std::string("HTTP/1.0 200 OK\r\n\r\n") + page) + "]}");
  ASSERT_TRUE(server.start("httpscript.py", {script}));
  // The port is asked for after the start has succeeded, as it belongs to the running server. The
  // table is th although the address ends in t.html, so the file part of an address does not give
  // the name.
  run(("read table html \"http://127.0.0.1:" + std::to_string(server.port()) + "/t.html\"\n").c_str());
  EXPECT_EQ(columns("th"), (Columns{"A:i=1"})) << said();
}

TEST_F(ReadHtmlTest, PageScriptsReadOnlyWhatTheGateAllows) {
  // Marks the input as coming from a web page's script, which is the state in which the gate
  // applies.
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  run("read table html \"/etc/passwd\" name=\"pw\"\n");
  // Cleared before the checks, so that the flag covers the one read command and nothing that runs
  // later in the fixture.
  sh->inputSource.lineMode &= ~CMFI_AUTO_STARTUP;
  // The file exists and is readable for ordinary users, so the refusal has to come from the gate
  // and not from a failed open.
  EXPECT_NE(reported.find("a script from a web page cannot read this file"), std::string::npos) << said();
  EXPECT_NE(fnimna("pw", nullptr), WD_TABLE);
}

// A real page of 22 innermost tables (asciidoc's ccache manual) read with
// all, each cell against lxml's text of the same cell. The peer's page has
// its numeric character references removed, which simple does not decode.
TEST_F(ReadHtmlTest, EveryTableOfARealPageMatchesTheLxmlPeer) {
  const char* manual = "/usr/share/doc/ccache/manual.html";
  ASSERT_EQ(access(manual, R_OK), 0) << manual << " is missing: install ccache";
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "python3 is missing: install python3";
  // Prints one line per item: T opens a table, R a row, and C with a blank brings a cell's text.
  // Runs of white space become one blank, which also keeps a cell on a single line. Tables that
  // hold another table are skipped, as the reader takes innermost ones only.
  testshell::writeFile(path("peer.py"),
                       "import re, sys\n"
                       "from lxml import html\n"
                       "data = re.sub(rb'&#[0-9]+;', b'', open(sys.argv[1], 'rb').read())\n"
                       "for t in html.fromstring(data).iter('table'):\n"
                       "    if t.find('.//table') is not None: continue\n"
                       "    print('T')\n"
                       "    for tr in t.iter('tr'):\n"
                       "        print('R')\n"
                       "        for c in tr:\n"
                       "            if c.tag in ('td', 'th'):\n"
                       "                print('C ' + re.sub(r'[ \\t\\n\\v\\f\\r]+', ' ', c.text_content()).strip())\n");
  std::string errors;
  // The script is named without its directory, since the command runs in home, where it was just
  // written.
  std::string lines = testshell::runIn(home, std::string("/usr/bin/python3 peer.py ") + manual, &errors);
  ASSERT_EQ(errors, "") << "the peer needs python3-lxml";
  // The peer's tables, rows of cells.
  std::vector<std::vector<std::vector<std::string>>> peer;
  // Rebuilds tables, rows and cells from the lines. An R without a table or a C without a row is
  // dropped, so back() is never called on an empty vector. An empty cell arrives as "C " and is
  // kept as an empty text.
  for (size_t at = 0; at < lines.size();) {
    size_t e = lines.find('\n', at);
    if (e == std::string::npos) e = lines.size();
    std::string line = lines.substr(at, e - at);
    at = e + 1;
    if (line == "T") peer.emplace_back();
    else if (line == "R" && !peer.empty()) peer.back().emplace_back();
    else if (line.compare(0, 2, "C ") == 0 && !peer.empty() && !peer.back().empty())
      peer.back().back().push_back(line.substr(2));
  }
  // Guards the loops below, which would pass without comparing anything if the peer had printed no
  // tables.
  ASSERT_EQ(peer.size(), 22u);
  // header=no keeps rows of header cells as data, because the peer prints an R for every row;
  // simple removes the markup, which the peer's text lacks as well.
  run((std::string("read table html \"") + manual + "\" all simple header=no name=\"M\"\n").c_str());
  EXPECT_NE(said().find(" Info> 22 tables with prefix M loaded"), std::string::npos) << said();
  for (size_t k = 0; k < peer.size(); k++) {
    // The first table has the bare prefix and the others follow as M_1 up to M_21.
    std::string name = k ? "M_" + std::to_string(k) : "M";
    int index = -1;
    ASSERT_EQ(fnimna(name.c_str(), &index), WD_TABLE) << name;
    const S_VATB* r = &sh->vatb[index];
    // A table is as wide as its longest row, so the expected number of columns is the largest
    // count of cells in any of the peer's rows.
    size_t widest = 0;
    for (const auto& row : peer[k]) widest = std::max(widest, row.size());
    ASSERT_EQ(r->nRow, static_cast<int>(peer[k].size())) << name;
    ASSERT_EQ(r->nCol, static_cast<int>(widest)) << name;
    for (int c = 0; c < r->nCol; c++)
      for (int row = 0; row < r->nRow; row++) {
        const auto& cells = peer[k][static_cast<size_t>(row)];
        // A row shorter than the widest one has no peer cell here, and the table must show an
        // empty text in its place.
        std::string want = static_cast<size_t>(c) < cells.size() ? cells[static_cast<size_t>(c)] : "";
        EXPECT_EQ(VekTable::elementAsString(r->tbty[c], r->tb[c], row, "%.12g").c_str(), want)
            << name << " row " << row << " column " << c;
      }
  }
  // Alone, the table of most rows is read.
  run((std::string("read table html \"") + manual + "\" simple header=no name=\"B\"\n").c_str());
  size_t most = 0;
  // The strict comparison keeps the earlier table when two have the same number of rows, which is
  // the reader's own rule for a tie.
  for (size_t k = 1; k < peer.size(); k++)
    if (peer[k].size() > peer[most].size()) most = k;
  // most counts from zero and the message from one, hence the added 1.
  EXPECT_NE(said().find(" Info> table B (" + std::to_string(peer[most].size()) + " rows, 2 columns, " +
                        std::to_string(most + 1) + " of 22 in the file)"),
            std::string::npos)
      << said();
}

// A page of many rows keeps every cell, in one pass over the page.
TEST_F(ReadHtmlTest, LargePagesKeepEveryCell) {
  // Large enough that cells lost or shifted while the columns grow would show up in the comparison
  // of all rows.
  const int rows = 100000;
  std::string page = "<html><body><table>\n<TR><TH>id</TH><TH>x</TH><TH>name</TH></TR>\n";
  for (int i = 0; i < rows; i++)
    page += "<TR><TD>" + std::to_string(i) + "</TD><TD>" + std::to_string(i) + ".5</TD><TD>n<b>" +
            std::to_string(i) + "</b> &amp; m</TD></TR>\n";
  page += "</table></body></html>\n";
  read("big.html", page, "simple name=\"T\"");
  int index = -1;
  ASSERT_EQ(fnimna("T", &index), WD_TABLE) << said();
  const S_VATB* r = &sh->vatb[index];
  ASSERT_EQ(r->nRow, rows);
  ASSERT_EQ(r->nCol, 3);
  // One column of each kind is built, and the casts below depend on these kinds.
  ASSERT_TRUE(r->tbty[0] == WD_IARRAYCONST && r->tbty[1] == WD_RARRAYCONST && r->tbty[2] == WD_SARRAYCONST);
  const S_VAIIAY* ids = static_cast<const S_VAIIAY*>(r->tb[0]);
  const S_VADBAY* xs = static_cast<const S_VADBAY*>(r->tb[1]);
  const S_VASTAY* names = static_cast<const S_VASTAY*>(r->tb[2]);
  // Mismatches are counted rather than asserted, so that a broken reader reports its first four
  // rows and a total instead of 100000 failures.
  int bad = 0;
  for (int i = 0; i < rows; i++) {
    std::string name = "n" + std::to_string(i) + " & m";
    // For row 7 the cells are 7, 7.5 and "n<b>7</b> &amp; m", which simple turns into "n7 & m".
    // The reals can be compared with != because a whole number of this size plus a half is exact
    // in binary. The null test has to precede the comparison with a std::string.
    if (ids->pt[i] != i || xs->pt[i] != i + 0.5 || !names->pt[i] || name != names->pt[i]) {
      if (++bad < 5) ADD_FAILURE() << "row " << i;
    }
  }
  EXPECT_EQ(bad, 0);
}

// The finder: spans of the innermost tables, the one with most rows.
TEST(HtmlTableFinder, SpansAndTheBestTable) {
  struct {
    const char* text;
    bool ok;
    std::vector<std::string> spans;
    int best;
  } cases[] = {
      {nullptr, false, {}, -1},
      {"<table>x", false, {}, -1},
      {"<p>no tables here</p>", true, {}, -1},
      {"<p><table border=1", false, {}, -1},
      {" <table><tr><td>a</td></tr></table> ", true, {"<tr><td>a</td></tr>"}, 0},
      {" <TABLE>x</Table> <table>y</table> ", true, {"x", "y"}, 0},
      {" <table>x</table> <table><tr>y</table> ", true, {"x", "<tr>y"}, 1},
      // The outer table closes while no start is remembered.
      {" <table>a<table>b</table>c</table><table>d</table> ", true, {"b", "d"}, 0},
      // A closing tag with no table open and the word in text are passed.
      {" </table> the table <table>e</table> ", true, {"e"}, 0},
      {" <table>f</table ", false, {}, -1},
  };
  for (const auto& c : cases) {
    NumVector<int> starts(0), lengths(0);
    // No case expects 7, so a successful call that left best untouched would be noticed, also on
    // the page without tables, where -1 is wanted.
    int best = 7;
    bool ok = findTablesInHtml(c.text, starts, lengths, &best);
    // A null pointer must not be streamed into a failure message as a string, so the null case
    // gets a text of its own.
    const char* shown = c.text ? c.text : "(null)";
    EXPECT_EQ(ok, c.ok) << shown;
    std::vector<std::string> spans;
    // The spans are offsets and lengths into the text given, without the table tags themselves.
    // For " <TABLE>x</Table>" that is offset 8 and length 1.
    for (int k = 0; k < starts.size() && k < lengths.size(); k++)
      spans.push_back(std::string(c.text + starts[k], static_cast<size_t>(lengths[k])));
    // After a failure only the return value counts; what the lists and best hold then is not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(spans, c.spans) << shown;
    EXPECT_EQ(best, c.best) << shown;
  }
}

}  // namespace rdtablehtml_test
