// Tests of table plots: make plot stores, replaces and removes the plot
// descriptions of the header "plot" by handle, delete plot removes them,
// and the handle of a description is its first "name=" field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/tables/shell/tablescript.h"

namespace tableplots_test {

// Each test builds the table t by script, runs make plot or delete plot commands and then reads
// the header back from the shell's own record. record() finds that record, and plots() flattens
// the header into one text that can be compared.
class PlotTest : public tablescript::TableScriptTest {
protected:
  // Looks the name up at each call and gives a pointer into sh->vatb, or null when the name is not
  // that of a table, so the result needs a test before use.
  S_VATB* record(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // The descriptions of t.plot joined by " | "; "none" without the header.
  std::string plots(const char* name = "t") {
    const S_VATB* r = record(name);
    int h = r ? columnIndexByName(r, "plot", true, true, false) : -1;
    // A header that exists but has no descriptions gives an empty text, not "none". The cases rely
    // on this to tell a header emptied by clear from one taken away by delete.
    if (h < 0 || r->tbty[h] != WD_SARRAYCONST) return "none";
    const S_VASTAY* a = static_cast<const S_VASTAY*>(r->tb[h]);
    std::string s;
    for (int i = 0; i < a->size; i++) s += std::string(i ? " | " : "") + a->pt[i];
    return s;
  }
};

// A new plot whose handle is in use first removes the old one and then goes to the end: p1, P1 and
// p1 again leave P1 before p1, which also shows that handles differ by case. With append both
// stay, and plots without a handle simply add up.
TEST_F(PlotTest, MakeAndDeleteByHandle) {
  struct {
    const char* commands;
    const char* plots;
  } cases[] = {
      {"make plot t \"x=a;y=b\" name=\"p1\"\nmake plot t \"x=a;y=b\" name=\"p1\"\n", "name=p1;;x=a;y=b"},
      {"make plot t \"x=a\" name=\"p1\"\nmake plot t name=\"p1\" \"y=b\"\n", "name=p1;;y=b"},
      {"make plot t \"x=a;y=b\" name=\"p1\" append\nmake plot t \"x=a;y=b\" name=\"p1\" append\n",
       "name=p1;;x=a;y=b | name=p1;;x=a;y=b"},
      {"make plot t \"x=a\" name=\"p1\"\nmake plot t \"y=b\" name=\"P1\"\nmake plot t \"x=b\" name=\"p1\"\n",
       "name=P1;;y=b | name=p1;;x=b"},
      {"make plot t \"x=a\" name=\"p1\"\nmake plot t \"y=b\" name=\"p2\"\nmake plot t clear name=\"p1\"\n",
       "name=p2;;y=b"},
      {"make plot t \"x=a\" name=\"p1\"\nmake plot t clear \"y=b\" name=\"p1\" append\n", ""},
      {"make plot t \"x=a;y=b\"\nmake plot t \"x=a;y=b\"\n", "x=a;y=b | x=a;y=b"},
      {"make plot t \"x=a;name=own\"\nmake plot t \"y=b\" name=\"own\"\n", "name=own;;y=b"},
      {"make plot t \"x=a\"\nmake plot t clear name=\"x\"\n", "x=a"},
      {"make plot t \"x=a\" output=\"p.png\"\n", "none"},
      {"make plot t \"x=a\" name=\"p1\"\nmake plot t \"y=b\" name=\"p2\"\nmake plot t \"z=c\"\n"
       "delete plot t name=\"p1\"\n",
       "name=p2;;y=b | z=c"},
      {"make plot t \"x=a\" name=\"p1\"\ndelete plot t name=\"p9\"\n", "name=p1;;x=a"},
      {"make plot t \"x=a\" name=\"p1\"\nmake plot t \"z=c\"\ndelete plot t\n", "none"},
      {"delete plot t\ndelete plot t name=\"p1\"\n", "none"},
  };
  for (const auto& c : cases) {
    // The table is made anew for each case, so the expected lists start from no plots.
    table("t", "a,b,c\n1,2,3\n4,5,6\n");
    run(c.commands);
    // Deleting a handle that does not exist, or deleting from a table without plots, must also
    // stay silent.
    EXPECT_EQ(reported, "") << c.commands;
    EXPECT_EQ(plots(), c.plots) << c.commands;
  }
}

TEST_F(PlotTest, Refusals) {
  const std::string makeSyntax =
      "Syntax: \n make plot <T> \"[x=R|I|S;][y=R|I|S;][color=C;][shape=C;][size=C;][labels=C;][style=s|C;] "
      "[;;<title,axes,tics>][;;..]\" [name=<s> [append]]\n";
  struct {
    const char* command;
    std::string reported;
  } cases[] = {
      {"make plot \"x=a\" name=\"p1\"\n", " [3911] table required. " + makeSyntax},
      {"make plot t\n", " [3951] plot description required. " + makeSyntax},
      {"make plot t name=\"p1\" output=\"p.png\"\n", " [3951] plot description required. " + makeSyntax},
      {"make plot t clear\n", " handle required for removing plots. " + makeSyntax},
      {"delete plot name=\"p1\"\n", " [3911] table required. Syntax: \n delete plot T [name=s_handle]\n"},
  };
  for (const auto& c : cases) {
    table("t", "a,b\n1,2\n");
    // One plot is in place before the refused command, so the last check of the loop shows that a
    // refusal leaves the stored list as it was.
    run("make plot t \"x=a\" name=\"p1\"\n");
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << " reported: " << reported;
    EXPECT_EQ(plots(), "name=p1;;x=a") << c.command;
  }
}

TEST_F(PlotTest, TheFirstPlotMakesTheLastHeader) {
  table("t", "a,b\n1,2\n");
  VekTable t(record("t"));
  ASSERT_NE(t.addIHeader(KivString("n"), 5, -1, 0), nullptr);
  ASSERT_NE(t.addSHeader(KivString("s"), KivString("x"), -1, 0), nullptr);
  // The record pointer is kept over the commands below, so these checks depend on the record
  // staying in its place.
  const S_VATB* r = t.record();
  EXPECT_FALSE(r->flags & 0x4000);
  run("make plot t \"x=a\" name=\"p1\"\n");
  ASSERT_EQ(r->nHeader, 3);
  // Descriptors share one array, columns first and headers after them: 2 columns and 3 headers
  // make the last index 2 + 3 - 1 = 4.
  int last = r->nCol + r->nHeader - 1;
  EXPECT_EQ(t.descName(last), KivString("plot"));
  EXPECT_EQ(r->tbty[last], WD_SARRAYCONST);
  EXPECT_TRUE(r->flags & 0x4000);
  const S_VASTAY* header = static_cast<const S_VASTAY*>(r->tb[last]);
  EXPECT_TRUE(header->flags & VA_MODIFIED);
  EXPECT_EQ(fnimna("t.plot", nullptr), WD_SARRAY);
  // delete plot takes the header and its variable away, the others stay.
  run("delete plot t\n");
  // Here n is at index 2 and s at index 3, which is nCol + 1.
  EXPECT_EQ(r->nHeader, 2);
  EXPECT_EQ(fnimna("t.plot", nullptr), WD_UNKNOWN);
  EXPECT_EQ(t.descName(r->nCol + 1), KivString("s"));
}

// The search is not tied to the start of a field ("myname=z" gives z) but does depend on case.
// Spaces around the equals sign are skipped, and the handle ends at a space or a semicolon.
TEST_F(PlotTest, HandleOfADescription) {
  struct {
    const char* text;
    const char* handle;  // null: none
  } cases[] = {
      {"name=p1;;x=a;y=b", "p1"},
      {"x=a;name = q-1_z;y=b", "q-1_z"},
      {"x=a;name=first;;name=second", "first"},
      {"myname=z", "z"},
      {"name=a b", "a"},
      {"x=a;y=b", nullptr},
      {"name=;x=a", nullptr},
      {"Name=p", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    KivString h = VekTable::plotGetName(KivString(c.text));
    // A missing or empty handle must come back as the null string, not as an empty one.
    if (c.handle) EXPECT_EQ(h, KivString(c.handle)) << c.text;
    else EXPECT_TRUE(h.isNull()) << c.text << " gave " << h.c_str();
  }
  EXPECT_TRUE(VekTable::plotGetName(KivString()).isNull());
}

}  // namespace tableplots_test
