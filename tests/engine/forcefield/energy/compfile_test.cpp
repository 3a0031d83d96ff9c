// Tests of read comp_matrix with a file: the packaged EMBOSS matrices
// (emboss-data) in the reader's ruler-and-triangle form, the extension
// rule, the gate's and the reader's errors, the built-in text without a
// name, and the matrix writer's output read back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/projectfile/realtext.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace compfile_test {

const char kEmbossData[] = "/usr/share/EMBOSS/data/";

// A square EMBOSS matrix: its comment lines, letters and values.
struct Square {
  std::string comments;
  std::vector<char> letters;
  std::vector<std::vector<double>> v;
};

// Reads an EMBOSS matrix; false (with a failure naming the package) when
// it is missing or not square and symmetric.
bool readSquare(const char* name, Square* s) {
  std::ifstream in(std::string(kEmbossData) + name);
  if (!in) {
    ADD_FAILURE() << kEmbossData << name << " missing: install the Debian package emboss-data";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      s->comments += line + "\n";
      continue;
    }
    std::istringstream words(line);
    if (s->letters.empty()) {
      for (std::string w; words >> w;) s->letters.push_back(w[0]);
      continue;
    }
    std::string label;
    words >> label;
    std::vector<double> row;
    for (double x; words >> x;) row.push_back(x);
    s->v.push_back(row);
  }
  size_t n = s->letters.size();
  bool square = n > 0 && s->v.size() == n;
  for (size_t i = 0; square && i < n; i++) square = s->v[i].size() == n;
  for (size_t i = 0; square && i < n; i++)
    for (size_t j = 0; j < n; j++) square = square && s->v[i][j] == s->v[j][i];
  EXPECT_TRUE(square) << name;
  return square;
}

// The reader takes a ruler line ending ".." and the upper triangle, row by
// row from the diagonal: the square's header and lower half are dropped,
// its comments kept (the reader skips them).
std::string rulerForm(const Square& s, const char* divideBy) {
  std::string text = divideBy ? std::string("#DIVIDE_BY ") + divideBy + "\n" : "";
  text += s.comments;
  for (char c : s.letters) text += std::string("  ") + c;
  text += "  ..\n";
  for (size_t i = 0; i < s.letters.size(); i++) {
    for (size_t j = 0; j < i; j++) text += "   ";
    for (size_t j = i; j < s.letters.size(); j++) {
      char cell[16];
      std::snprintf(cell, sizeof cell, "%3g", s.v[i][j]);
      text += cell;
    }
    text += "\n";
  }
  return text;
}

int slot(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : 26; }

class CompFileTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  void runLine(const std::string& line, int mode = 0) {
    run(line.c_str(), mode);
    both = printed + reported;
  }
  // Writes the EMBOSS matrix in ruler form as file name in the home.
  bool fixture(const char* emboss, const std::string& name, const char* divideBy, Square* s) {
    if (!readSquare(emboss, s)) return false;
    testshell::writeFile(home + "/" + name, rulerForm(*s, divideBy));
    return true;
  }
  std::string both;
};

TEST_F(CompFileTest, ReadsEmbossMatricesFromFiles) {
  struct Case {
    const char* emboss;
    const char* file;  // written in the home
    const char* line;  // the commands reading it
    const char* info;  // the start of the report
  } cases[] = {
      {"EBLOSUM62", "b62.cmp", "gapFunction = {10., 0.5}\nread comp_matrix \"b62.cmp\"\n",
       " Info> 1 24x24 comp_matrix `b62' read from b62.cmp (Scale= 1.0000 O= 10.00 E= 0.50  <S>= "},
      {"EPAM250", "pam250.cmp", "gapFunction = {12., 2.}\nread comp_matrix \"pam250\"\n",
       " Info> 1 24x24 comp_matrix `pam250' read from pam250.cmp (Scale= 1.0000 O= 12.00 E= 2.00  <S>= "},
      {"EDNAFULL", "dnafull.cmp", "gapFunction = {16., 4.}\nread comp_matrix \"dnafull.cmp\"\n",
       " Info> 1 16x16 comp_matrix `dnafull' read from dnafull.cmp (Scale= 1.0000 O= 16.00 E= 4.00  <S>= "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emboss);
    Square s;
    if (!fixture(c.emboss, c.file, "1", &s)) continue;
    runLine(c.line);
    EXPECT_NE(both.find(c.info), std::string::npos) << both;
    ASSERT_EQ(sh->ncmmt, 1);
    EXPECT_DOUBLE_EQ(sh->cmDivisor, 1.0);
    // gapFunction stays in matrix units.
    EXPECT_DOUBLE_EQ(sh->cmIdentity, 1.0);
    EXPECT_EQ(sh->cmmtLetters, static_cast<int>(s.letters.size()));
    // Every cell as in the square, "*" in the gap slot, B and Z their own.
    for (size_t i = 0; i < s.letters.size(); i++)
      for (size_t j = 0; j < s.letters.size(); j++)
        EXPECT_FLOAT_EQ(sh->cmmt[0]->m[slot(s.letters[i])][slot(s.letters[j])], static_cast<float>(s.v[i][j]))
            << s.letters[i] << s.letters[j];
  }
}

TEST_F(CompFileTest, ExtensionAddedOnlyWhenTheNameHasNone) {
  const std::string m = "#DIVIDE_BY 1\n A C D ..\n 4 1 2\n 5 0\n 6\n";
  ASSERT_EQ(mkdir((home + "/v1.2").c_str(), 0755), 0);
  struct Case {
    const char* file;   // written
    const char* name;   // given to read
    const char* label;  // the source in the report
  } cases[] = {
      {"m.cmp", "m", "read from m.cmp "},
      // An extension of its own is kept: no ".cmp" file is looked for.
      {"m.txt", "m.txt", "read from m.txt "},
      // A dot in a folder name is no extension of the file.
      {"v1.2/x.cmp", "v1.2/x", "read from v1.2/x.cmp "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testshell::writeFile(home + "/" + c.file, m);
    runLine(std::string("read comp_matrix \"") + c.name + "\"\n");
    EXPECT_NE(both.find(c.label), std::string::npos) << both;
    EXPECT_EQ(both.find("[330]"), std::string::npos) << both;
    ASSERT_EQ(sh->ncmmt, 1);
    EXPECT_FLOAT_EQ(sh->cmmt[0]->m[2][3], 0.0f);
    EXPECT_FLOAT_EQ(sh->cmmt[0]->m[3][3], 6.0f);
  }
}

TEST_F(CompFileTest, ErrorsOfTheGateAndTheReader) {
  testshell::writeFile(home + "/bad.cmp", " A C D ..\n 4 1 2\n 5 x\n 6\n");
  testshell::writeFile(home + "/short.cmp", " A C D ..\n 4 1 2\n 5 0\n");
  testshell::writeFile(home + "/none.cmp", "# a text without a ruler\n");
  // 27 entries with A twice and no B: B would be the 28th row.
  std::string dup = "A A C D E F G H I K L M N P Q R S T V W X Y Z * A C D ..\n";
  for (int k = 27; k > 0; --k) {
    dup += "1";
    for (int v = 1; v < k; ++v) dup += " 1";
    dup += "\n";
  }
  testshell::writeFile(home + "/dup.cmp", dup);
  struct Case {
    const char* line;
    const char* reported;
    int matricesLeft;  // 1: the built-in matrix read before stays
  } cases[] = {
      {"read comp_matrix \"missing\"\n", "[1823] couldn't open file missing.cmp", 1},
      {"read comp_matrix \"bad.cmp\"\n", "[3525] while reading 3 line of residue comparison matrix from bad.cmp", 0},
      {"read comp_matrix \"short\"\n", "[3526] while reading 3 line of residue comparison matrix from short.cmp", 0},
      {"read comp_matrix \"none\"\n", "[3528] Sorry, but the stuff in  none.cmp  doesn't look like a comp_matrix", 0},
      {"read comp_matrix \"dup\"\n", "[3524] unrecognized ruler while reading 1 line of residue comparison matrix from dup.cmp",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    runLine("read comp_matrix\n");
    ASSERT_EQ(sh->ncmmt, 1) << both;
    runLine(c.line);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
    EXPECT_EQ(sh->ncmmt, c.matricesLeft);
    EXPECT_EQ(sh->nLineBufs, 0);
    if (c.matricesLeft) {
      EXPECT_EQ(sh->cmmtLetters, 23);
    }
  }
}

TEST_F(CompFileTest, PageScriptReadsNoOutsideMatrix) {
  Square s;
  if (!fixture("EBLOSUM62", "b62.cmp", "1", &s)) return;
  runLine("read comp_matrix\n");
  ASSERT_EQ(sh->ncmmt, 1);
  runLine("read comp_matrix \"" + home + "/b62.cmp\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("b62.cmp: a script from a web page cannot read this file"), std::string::npos) << reported;
  EXPECT_EQ(sh->cmmtLetters, 23);
}

TEST_F(CompFileTest, WithoutANameTheBuiltInText) {
  Square s;
  if (!fixture("EBLOSUM62", "b62.cmp", "1", &s)) return;
  const char* builtIn = " Info> 1 23x23 comp_matrix `gonnet' read from built-in vekcmp (Scale= 4.5058";
  struct Case {
    const char* line;
    const char* info;
    int letters;
  } cases[] = {
      {"read comp_matrix \"b62\"\n", " Info> 1 24x24 comp_matrix `b62' read from b62.cmp", 24},
      {"read comp_matrix\n", builtIn, 23},
      {"read comp_matrix \"b62\"\n", " Info> 1 24x24 comp_matrix `b62'", 24},
      // The library reader only resolves its name: the built-in text again.
      {"read library \"b62.cmp\"\n", builtIn, 23},
      {"read comp_matrix \"\"\n", builtIn, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    runLine(c.line);
    EXPECT_NE(both.find(c.info), std::string::npos) << both;
    EXPECT_EQ(sh->cmmtLetters, c.letters);
  }
}

TEST_F(CompFileTest, WrittenMatricesReadBack) {
  Square s;
  if (!fixture("EBLOSUM62", "b62.cmp", "1", &s)) return;
  runLine("read comp_matrix \"b62\"\n");
  ASSERT_EQ(sh->ncmmt, 1) << both;
  S_CMMT before = *sh->cmmt[0];
  std::string written = shown([] { return wr_aacmmt(); });
  ASSERT_NE(written.find(".."), std::string::npos) << written;
  testshell::writeFile(home + "/w.txt", written);
  freeCompMatrices();
  runLine("read comp_matrix \"w.txt\"\n");
  ASSERT_EQ(sh->ncmmt, 1) << both;
  // The written text holds no divisor: the matrix comes back divided by its
  // trace, every letter the writer wrote as it was.
  double d = sh->cmDivisor;
  EXPECT_GT(d, 1.0);
  int compared = 0;
  for (int a = 0; a < 26; a++)
    for (int b = 0; b < 26; b++) {
      if (!sh->aaLetters[a] || !sh->aaLetters[b]) continue;
      EXPECT_NEAR(sh->cmmt[0]->m[a][b] * d, before.m[a][b], 1e-4) << char('A' + a) << char('A' + b);
      compared++;
    }
  EXPECT_GE(compared, 23 * 23);
}

}  // namespace compfile_test
