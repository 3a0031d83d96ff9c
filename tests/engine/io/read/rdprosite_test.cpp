// Tests of the PROSITE reader: the pattern conversion (anchors, excluded
// sets, repeats, ranges, a pattern cut where it passes the room),
// emboss-test's prosite.dat, the defaults of entries without DE or PA
// lines (the last one too), lines that begin no entry, and failures that
// leave neither array.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/io/read/rdprosite.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/read/rdtextfixture.h"

namespace rdprosite_test {

using rdtextfixture::ReaderTest;

const char kEmboss[] = "/usr/share/EMBOSS/test/data/prosite.dat";

// The elements of a string array; {"none"} when there is no such array.
std::vector<std::string> texts(const char* name) {
  int type = 0;
  const S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue(name, &type));
  if (!a || type != WD_SARRAY) return {"none"};
  std::vector<std::string> v;
  for (int i = 0; i < a->size; i++) v.push_back(a->pt && a->pt[i] ? a->pt[i] : "(null)");
  return v;
}

TEST(PrositeConversion, Items) {
  using namespace rdprosite;
  struct {
    const char* text;
    int state;
    std::string pattern;
    size_t limit = 50;
  } cases[] = {
      {"C-x(2,4)-C-x(3)-[LIVMFYWC].", PA_END, "C?\\{2,4\\}C???[LIVMFYWC]"},
      {"<M-{PR}-x(2).", PA_END, "^M[!PR]??"},
      {"[ST](2).", PA_END, "[ST]\\{2\\}"},
      // '}' closes a set like ']'.
      {"{PR}(3)-A.", PA_END, "[!PR]\\{3\\}A"},
      {"A(3)-x(0)-G(1)-x.", PA_END, "AAA?G?"},
      {"A(2,3)>.", PA_END, "A\\{2,3\\}$"},
      {"A-B-", PA_OPEN, "AB"},
      {"A-x(2", PA_BAD, "A?"},
      {"", PA_OPEN, ""},
      // What passes the limit is cut at it: a repeat, a letter, a piece of
      // more than one character.
      {"A-x(100).", PA_LONG, "A" + std::string(49, '?')},
      {"A-x(2000000000).", PA_LONG, "A" + std::string(49, '?')},
      {"A-x(4).", PA_END, "A????", 5},
      {"A-x(5).", PA_LONG, "A????", 5},
      {"A-B-C-D-E-F.", PA_LONG, "ABCDE", 5},
      {"A-B-C-D-{P}.", PA_LONG, "ABCD[", 5},
      {"[ST](2,3).", PA_LONG, "[ST]\\{2", 7},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(convertPattern(c.text, &out, c.limit), c.state) << c.text;
    EXPECT_EQ(out, c.pattern) << c.text;
  }
}

TEST_F(ReaderTest, PrositeEmbossFile) {
  ASSERT_EQ(access(kEmboss, R_OK), 0) << kEmboss << " is missing: scripts/setup installs it with emboss-test";
  run((std::string("read prosite \"") + kEmboss + "\"\n").c_str());
  EXPECT_EQ(reported, std::string(" Info> 11 prositePatterns, prositeNames read from ") + kEmboss + "\n");
  std::vector<std::string> p = texts("prositePatterns"), n = texts("prositeNames");
  ASSERT_EQ(p.size(), 11u);
  ASSERT_EQ(n.size(), 11u);
  // Two PA lines joined.
  EXPECT_EQ(p[0], "[GSTALIVMFYWC][GSTANCPDE][!EDPKRH]??[LIVMNQGA]??[LIVMFT][GSTANC][LIVMFYWSTAC][DENH]R[FYWCSH]??[LIVM]");
  EXPECT_EQ(n[0], "G-protein coupled receptors family 1 signature.");
  EXPECT_EQ(p[1], "Rule");
  EXPECT_EQ(n[1], "G-protein coupled receptors family 1 profile.");
  EXPECT_EQ(p[2], "C???[FYWLIV]D?\\{3,4\\}C[FW]??[STAGV]?\\{8,9\\}C[PF]");
  EXPECT_EQ(p[6], "[LV]?N[LIVM]\\{2\\}?LF?I[PA]Q[LIVM][STA]?[STA]\\{3\\}[STAN]");
  EXPECT_EQ(p[9], "Rule");
  EXPECT_EQ(n[10], "Visual pigments (opsins) retinal binding site.");
}

TEST_F(ReaderTest, PrositeEntries) {
  struct {
    const char* text;
    std::vector<std::string> patterns, names;
  } cases[] = {
      // The last entry gets the defaults too.
      {"ID   A; PATTERN.\nDE   first\nPA   A-C.\nID   B; MATRIX.\nMA   /M: SY='G';\n",
       {"AC", "Rule"},
       {"first", "UnkDef"}},
      // Comments anywhere, also between ID and PA; the last DE wins.
      {"# head\nID   A; PATTERN.\n! c\nDE   one\nDE   two\n* c\n> c\nPA   x(2)-W.\n", {"??W"}, {"two"}},
      // An "ID" line without the blank begins no entry: its lines go to
      // the entry before it.
      {"ID   A; PATTERN.\nDE   a\nPA   A.\nIDX\nDE   b\n", {"A"}, {"b"}},
      // Lines before the first entry belong to none.
      {"DE   lost\nPA   W.\nID   A; PATTERN.\nPA   C.\n", {"C"}, {"UnkDef"}},
      // Short lines have no text from column 6.
      {"ID   A; PATTERN.\nDE\nPA   G-\nPA\nPA   H.\n", {"GH"}, {""}},
      {"# no entry\n", {}, {}},
  };
  for (const auto& c : cases) {
    readFile("prosite", "p.dat", c.text);
    EXPECT_EQ(texts("prositePatterns"), c.patterns) << c.text << reported;
    EXPECT_EQ(texts("prositeNames"), c.names) << c.text;
    EXPECT_EQ(reported, " Info> " + std::to_string(c.patterns.size()) +
                            " prositePatterns, prositeNames read from p.dat\n")
        << c.text;
  }
}

TEST_F(ReaderTest, PrositeFailuresLeaveNeitherArray) {
  struct {
    const char* text;
    const char* reported;
  } cases[] = {
      {"ID   A; PATTERN.\nPA   A-C-\nDE   d\n", " Error> [3635] while reading line 3 from file  p.dat\n"},
      {"ID   A; PATTERN.\nDE   d\nPA   A-C-\n", " Error> [3635] while reading line 3 from file  p.dat\n"},
      {"ID   A; PATTERN.\nPA   A-x(3.\n", " Error> [3635] while reading line 2 from file  p.dat\n"},
      // A repeat beyond the buffer's room fails.
      {"ID   A; PATTERN.\nDE   big\nPA   A-x(2000000000).\n",
       " Error> [2470] pattern  big  is too long, truncated\n Error> [3635] while reading line 3 from file  p.dat\n"},
  };
  for (const auto& c : cases) {
    // Arrays of an earlier read go as well.
    readFile("prosite", "p.dat", "ID   A; PATTERN.\nPA   W.\n");
    ASSERT_EQ(texts("prositePatterns"), std::vector<std::string>{"W"});
    readFile("prosite", "p.dat", c.text);
    EXPECT_EQ(reported, c.reported) << c.text;
    EXPECT_EQ(texts("prositePatterns"), std::vector<std::string>{"none"}) << c.text;
    EXPECT_EQ(texts("prositeNames"), std::vector<std::string>{"none"}) << c.text;
  }
}

TEST_F(ReaderTest, PrositeMissingFile) {
  run("read prosite \"absent.dat\"\n");
  EXPECT_NE(reported.find("prosite file \"absent.dat\" not found"), std::string::npos) << reported;
  EXPECT_EQ(texts("prositePatterns"), std::vector<std::string>{"none"});
}

}  // namespace rdprosite_test
