// Tests of the HTML table page through the show command, its pages parsed
// by a real HTML parser (python3's html.parser): the cell count, the
// stripes and sub-tables, escaped cells and header values, links built
// from the link table with "%Ns" cutting, percent-encoded identifiers and
// the "Dopt=" rewrite, refused link patterns, the link option's errors,
// and the link table shipped in data/.
#include "engine/io/write/showhtml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace showhtml_test {

using testscript::Script;

// Prints one line per element the parser meets: "table", "tr <bgcolor>",
// "td <text>" (line breaks as \n), "a <href>|<text>", and "tag <name>" for
// any tag the page must not hold.
const char kParser[] = R"(import sys, html.parser
class P(html.parser.HTMLParser):
    def __init__(s):
        super().__init__(convert_charrefs=True)
        s.cell = None
        s.href = None
    def flush(s):
        if s.cell is not None:
            print('td ' + s.cell.encode('unicode_escape').decode())
            s.cell = None
    def handle_starttag(s, tag, attrs):
        a = dict(attrs)
        if tag in ('td', 'tr', 'table'):
            s.flush()
        if tag == 'td':
            s.cell = ''
        elif tag == 'tr':
            print('tr ' + a.get('bgcolor', ''))
        elif tag == 'table':
            print('table')
        elif tag == 'a':
            s.href = a.get('href', '')
            s.text = ''
        elif tag == 'br':
            s.cell = (s.cell or '') + '\n'
        elif tag not in ('html', 'head', 'title', 'center', 'p', 'hr', 'small', 'i'):
            print('tag ' + tag)
    def handle_endtag(s, tag):
        if tag == 'a' and s.href is not None:
            print('a ' + s.href + '|' + s.text)
            s.href = None
        if tag in ('tr', 'table'):
            s.flush()
    def handle_data(s, d):
        d = d.replace('\n', '')
        if s.href is not None:
            s.text += d
        if s.cell is not None:
            s.cell += d
p = P()
p.feed(sys.stdin.read())
p.close()
p.flush()
)";

class ShowHtmlTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    testshell::writeFile(home + "/parse.py", kParser);
    links("DB\tDR\tLINK\n"
          "PDB\t%s\thttps://pdb.test/s/%4s\n"
          "UniProt\t%s\thttps://uniprot.test/%s/entry\n"
          "CUT\tID:%s\thttp://c.test/%3s\n"
          "DOPT\t%s\thttp://e.test/?q=%s&Dopt=x\n"
          "PCT\t%s\thttp://p.test/100%%/%s\n"
          "FMT\t%s\thttp://f.test/%d%s\n"
          "NOSCAN\tx\thttp://n.test/%s\n"
          "TWOLINK\t%s\thttp://t.test/%s/%s\n");
    run("read table \"" + std::string(home) + "/auto.csv\" header mute name=\"WEBAUTOLINK\"\n");
  }
  // A link table and the automatic table, written into the home that
  // s_vekhome names.
  void links(const std::string& tab) {
    testshell::writeFile(home + "/WEBLINK.tab", tab);
    testshell::writeFile(home + "/auto.csv", "DB,DR\nPDB,[0-9]???*\nUniProt,[OPQ][0-9]*\n");
    setVekhome(home);
  }
  void setVekhome(const std::string& dir) {
    S_VAST* s = &sh->vast[variable("s_vekhome", WD_STRING)];
    if (s->vu && s->vu != sh->emptyText) free(s->vu);
    s->vu = strdup(dir.c_str());
  }
  void run(const std::string& text) { ScriptTest::run(text.c_str()); }
  // The parser's lines for page.
  std::vector<std::string> parsed(const std::string& page) {
    testshell::writeFile(home + "/page.html", page);
    std::string errors;
    std::string text = testshell::runIn(home, "/usr/bin/python3 parse.py < page.html", &errors);
    EXPECT_EQ(errors, "");
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
      out.push_back(text.substr(from, at - from));
    return out;
  }
  static int count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  static std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }
};

TEST_F(ShowHtmlTest, WithoutTheAutomaticTableThePageIsRefused) {
  run("delete table WEBAUTOLINK\n");
  csvTable("t", "id\nx\n");
  run("show html t\n");
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find("[2725] table WEBAUTOLINK was not found. Hint: read table \"WEBAUTOLINK\""),
            std::string::npos)
      << reported;
  EXPECT_EQ(integer("l_out"), -1) << "no logical result is made";
}

TEST_F(ShowHtmlTest, CellsStripesAndSubTables) {
  std::string csv = "id,n,w\n";
  for (int r = 0; r < 45; r++) csv += "r" + std::to_string(r) + "," + std::to_string(r) + "," + std::to_string(r) + ".5\n";
  S_VATB* t = csvTable("t", csv);
  ASSERT_NE(t, nullptr);
  run("show html t\n");
  ASSERT_EQ(reported, "");
  std::vector<std::string> page = parsed(printed);
  // Every cell is a <td>: the header row's three and i_out of the rows.
  EXPECT_EQ(integer("i_out"), 45 * 3);
  EXPECT_EQ(count(page, "td "), 3 + 45 * 3);
  EXPECT_EQ(count(page, "tag "), 0);
  // Rows 20 and 40 open sub-tables; the others alternate by row index.
  EXPECT_EQ(count(page, "table"), 3);
  std::vector<std::string> stripes = starting(page, "tr ");
  ASSERT_EQ(stripes.size(), 1u + 43u);
  EXPECT_EQ(stripes[0], "#80C080");
  EXPECT_EQ(stripes[1], "#FFFFFF");
  EXPECT_EQ(stripes[2], "#E0E0E0");
  EXPECT_EQ(stripes[20], "#E0E0E0") << "row 19";
  EXPECT_EQ(stripes[21], "#E0E0E0") << "row 21; row 20 opens its sub-table";
  EXPECT_EQ(starting(page, "td ")[3], "r0");
  EXPECT_EQ(starting(page, "td ")[5], "0.5");
  EXPECT_NE(printed.find("<td>r2\n<td>2\n<td>2.5\n"), std::string::npos) << "reals by dtoa";
  // A row without bit 0 is left out and the others keep the stripes of
  // the full table (a table word marks every row, a selection does not);
  // split 0 never splits; none leaves out the page head and foot.
  t->ms[1] = 0;
  run("show html t.n >= 0 split=0 none\n");
  page = parsed(printed);
  EXPECT_EQ(printed.rfind("<table", 0), 0u) << printed.substr(0, 80);
  EXPECT_EQ(printed.find("<HTML>"), std::string::npos);
  EXPECT_EQ(printed.find("<hr>"), std::string::npos);
  EXPECT_EQ(count(page, "table"), 1);
  EXPECT_EQ(integer("i_out"), 44 * 3);
  stripes = starting(page, "tr ");
  ASSERT_EQ(stripes.size(), 45u);
  EXPECT_EQ(stripes[1], "#FFFFFF");
  EXPECT_EQ(stripes[2], "#FFFFFF") << "row 2 after the hidden row 1";
  run("show html t split=7\n");
  EXPECT_EQ(count(parsed(printed), "table"), 1 + 6);
}

TEST_F(ShowHtmlTest, CellsAndHeaderValuesAreShownLiterally) {
  S_VATB* t = csvTable("t", "id,note\n\"<b>&\",\"two\nlines\"\n\"a \"\"q\"\"\",x\n");
  ASSERT_NE(t, nullptr);
  run("t.src = \"<i>lab & co</i>\"\n");
  const char* columns[] = {"id", "note"};
  ASSERT_EQ(mkTable(t, 2, columns, t->flags), 1);
  ASSERT_EQ(t->nHeader, 1);
  for (int r = 0; r < t->nRow; r++) t->ms[r] |= 1;
  run("show html t link t.id\n");
  ASSERT_EQ(reported, "");
  std::vector<std::string> page = parsed(printed);
  EXPECT_EQ(count(page, "tag "), 0) << printed;
  std::vector<std::string> cells = starting(page, "td ");
  ASSERT_EQ(cells.size(), 1u + 2u + 4u);
  EXPECT_EQ(cells[0], "src<i>lab & co</i>");
  EXPECT_EQ(cells[3], "<b>&");
  EXPECT_EQ(cells[4], "two\\nlines") << "a line feed becomes a line break";
  EXPECT_EQ(cells[5], "a \"q\"");
  EXPECT_NE(printed.find("<td>&lt;b&gt;&amp;\n"), std::string::npos);
  EXPECT_NE(printed.find("<td>two<br>\nlines\n"), std::string::npos);
}

TEST_F(ShowHtmlTest, LinksFromTheLinkTable) {
  csvTable("t", "id,acc,tag,q\n1ubiXYZ,P12345,ID:abcdef,a&b\n2a,\"Q9 x\",nomatch,\"x\"\"y\"\n");
  run("WEBLINK.id = \"https://pdb.test/help?a=1&b=2\"\n");
  // The header value makes the column's header cell a link.
  S_VATB* links = nullptr;
  {
    int type = 0;
    run("show html t none\n");  // loads WEBLINK
    links = static_cast<S_VATB*>(fnimnaValue("WEBLINK", &type));
    ASSERT_EQ(type, WD_TABLE);
    const char* columns[] = {"DB", "DR", "LINK"};
    ASSERT_EQ(mkTable(links, 3, columns, links->flags), 1);
    ASSERT_EQ(links->nHeader, 1);
  }
  // webEntrezOption's current value gives the letter after "Dopt=".
  run("webEntrezOption = \"f:FASTA\"\n");
  run("show html t link t.id \"PDB\" t.acc \"UniProt\" t.tag \"CUT\" t.q \"DOPT\"\n");
  ASSERT_EQ(reported, "");
  std::vector<std::string> page = parsed(printed);
  EXPECT_EQ(count(page, "tag "), 0);
  std::vector<std::string> anchors = starting(page, "a ");
  const std::vector<std::string> wanted = {
      "https://pdb.test/help?a=1&b=2|id",   // the header link
      "https://pdb.test/s/1ubi|1ubi",       // "%4s": the first 4 characters linked
      "https://uniprot.test/P12345/entry|P12345",
      "http://c.test/abc|ID:abc",           // 3 and the scan pattern's 3 literals
      "http://e.test/?q=a%26b&Dopt=f|a&b",  // the identifier percent-encoded
      "https://pdb.test/s/2a|2a",           // shorter than 4: the whole cell
      "https://uniprot.test/Q9/entry|Q9 x", // the scan stops at the blank
      "http://e.test/?q=x%22y&Dopt=f|x\"y",
  };
  EXPECT_EQ(anchors, wanted) << printed;
  std::vector<std::string> cells = starting(page, "td ");
  EXPECT_EQ(cells[4], "1ubiXYZ") << "the rest follows the link";
  EXPECT_EQ(cells[6], "ID:abcdef");
  EXPECT_EQ(cells[10], "nomatch") << "no match: plain text";
  EXPECT_NE(printed.find("<td><a href=\"https://pdb.test/s/1ubi\">1ubi</a>XYZ\n"), std::string::npos);
  // The rewrite is kept in the stored pattern.
  EXPECT_STREQ(static_cast<S_VASTAY*>(links->tb[2])->pt[3], "http://e.test/?q=%s&Dopt=f");
  // Automatic columns take the type of the first matching WEBAUTOLINK row.
  run("show html t none link t.id \"auto\" t.acc\n");
  anchors = starting(parsed(printed), "a ");
  const std::vector<std::string> automatic = {"https://pdb.test/help?a=1&b=2|id", "https://pdb.test/s/1ubi|1ubi",
                                              "https://uniprot.test/P12345/entry|P12345",
                                              "https://uniprot.test/Q9/entry|Q9 x"};
  EXPECT_EQ(anchors, automatic) << printed;
}

TEST_F(ShowHtmlTest, LinkPatternsAreFilledAsTextNeverAsFormats) {
  csvTable("t", "id\nabc\n");
  // "%%" is a percent sign of the address.
  run("show html t none link t.id \"PCT\"\n");
  EXPECT_EQ(starting(parsed(printed), "a "), std::vector<std::string>{"http://p.test/100%/abc|abc"});
  // Any other "%" leaves the cell plain after [2733].
  run("show html t none link t.id \"FMT\"\n");
  EXPECT_NE(reported.find("[2733] bad format in http://f.test/%d%s"), std::string::npos) << reported;
  std::vector<std::string> page = parsed(printed);
  EXPECT_EQ(count(page, "a "), 0);
  EXPECT_EQ(starting(page, "td ").back(), "abc");
  EXPECT_EQ(integer("i_out"), 1);
  // The same refusals for patterns that reach a cell without the checks
  // of the link option.
  bool bad = false;
  const char* patterns[] = {"%n%s", "%s%x", "%1$s", "%-4s", "%0s", "%s%s", "100%"};
  for (const char* p : patterns) {
    EXPECT_EQ(showhtml::stringCell("abc", "%s", p, &bad), "<td>abc\n") << p;
    EXPECT_TRUE(bad) << p;
  }
  EXPECT_EQ(showhtml::stringCell("a\"b", "%s", "x%s", &bad), "<td><a href=\"xa%22b\">a&quot;b</a>\n");
  EXPECT_FALSE(bad);
}

TEST_F(ShowHtmlTest, LinkOptionErrors) {
  csvTable("t", "id,n\nabc,1\n");
  csvTable("u", "id\nx\n");
  const Script scripts[] = {
      {"show html t link t.n \"PDB\"\n", "", "[2728] Use: ... link T.Sar1 \"DBtype\" .. T.SarN \"DBtypeN\""},
      {"show html t link u.id \"PDB\"\n", "", "[2728] Use: ... link T.Sar1 \"DBtype\" .. T.SarN \"DBtypeN\""},
      {"show html t link t.id 5\n", "", "[2731] Use: option link with pairs of T.Sx and s_DBtype"},
      {"show html t link t.id \"NOSCAN\"\n", "", "[2729] weblink name patterns MUST contain exactly 1 %s pattern"},
      {"show html t link t.id \"TWOLINK\"\n", "",
       "[2730] weblink link patterns MUST contain exactly 1 %s or %Ns pattern"},
      {"show html t link t.id \"pdb\"\n", "",
       "unrecognized s_DBtype. Your WEBLINK table allows \"PDB\", \"UniProt\", \"CUT\", \"DOPT\", \"PCT\", \"FMT\", "
       "\"NOSCAN\", \"TWOLINK\" and \"AUTO\"."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ShowHtmlTest, TheShippedLinkTableIsReadQuietlyAndKept) {
  setVekhome(testsource::sourceDir() + "/data");
  csvTable("t", "id\n1UBQ\n");
  run("show html t none link t.id \"PDB\"\n");
  ASSERT_EQ(reported, "");
  EXPECT_EQ(starting(parsed(printed), "a "), std::vector<std::string>{"https://www.rcsb.org/structure/1UBQ|1UBQ"});
  EXPECT_EQ(printed.find("Info>"), std::string::npos);
  int type = 0;
  const S_VATB* links = static_cast<const S_VATB*>(fnimnaValue("WEBLINK", &type));
  ASSERT_EQ(type, WD_TABLE);
  EXPECT_TRUE(links->flags & VA_PROTECTED) << "kept as a system table";
  run("show html t none link t.id \"UniProt\" \n");
  run("show html t none link t.id \"PubMed\" \n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(starting(parsed(printed), "a "), std::vector<std::string>{"https://pubmed.ncbi.nlm.nih.gov/1UBQ/|1UBQ"});
}

}  // namespace showhtml_test
