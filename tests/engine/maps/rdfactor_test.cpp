// read factor through the command loop: the columns, rows and HKL header
// made of reflection files, the refused files with their messages, the
// reflection set of a 10 A cube at 2.6 A, and write factor -> read factor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/projectfile/mapfiles.h"  // wrFactor
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vocabulary.h"  // cm_factor
#include "engine/shell/vars/evaluate.h"
#include "tests/engine/testscript.h"

namespace rdfactor_test {

// Feeds small reflection texts to read factor and checks the table that results. readFactor writes
// the text to a file and runs the command, table() looks the result up by name, and columns() and
// rows() flatten it to strings, so a whole table is compared in one line. writeFactor prepares the
// shell's word list by hand and calls the writer directly, which lets a table go out to a file and
// come back. The tests share the shell's tables and logicals, so those that expect no output
// switch l_info off first.
class ReadFactorTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    setLogical("l_info", 1);
  }
  std::string path(const char* name) { return home + "/" + name + ".hkl"; }
  // Writes text as <name>.hkl and reads it.
  void readFactor(const char* name, const std::string& text) {
    testshell::writeFile(path(name), text);
    run(("read factor \"" + path(name) + "\"\n").c_str());
  }
  // "write factor <words>" lexed and evaluated as the command loop does,
  // then the writer on the words left (the write verb is closed here).
  int writeFactor(const std::string& words) {
    // The tokens belong to the previous line. They are released and the pointer cleared before
    // rawLine is replaced, so that neither a stale token list nor a second free can follow.
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    std::free(sh->rawLine);
    sh->rawLine = msncpy(("write factor " + words).c_str(), -1);
    // EXPECT is used here because the ASSERT macros return without a value and do not compile in a
    // function that returns int.
    EXPECT_EQ(azcmll(), 1);
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    EXPECT_EQ(vkpcll(), 1);
    gecmop(cm_factor);
    // Capture starts after lexing and evaluation, so that only the writer's own stderr text is
    // caught.
    testing::internal::CaptureStderr();
    int r = wrFactor();
    // command points into the word pool, so it is cleared once the writer is done with it.
    sh->command = nullptr;
    // Messages can arrive on the process's stderr or on the shell's err stream; both are joined,
    // with the captured stderr first.
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  static S_VATB* table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    // A name that holds something other than a table gives null, so callers assert the result
    // before using it.
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  // The column names (headers after "|") of the table.
  static std::string columns(const S_VATB* t) {
    std::string s;
    // The header arrays follow the columns in tb, so indices nCol to nCol + nHeader - 1 are
    // headers.
    for (int c = 0; c < t->nCol + t->nHeader; c++) {
      const char* name = static_cast<const S_VAANY*>(t->tb[c])->name;
      // Members are named like "f.fobs"; only the part after the first dot is kept, which makes
      // the result independent of the table's name.
      const char* dot = std::strchr(name, '.');
      s += c == t->nCol ? " | " : c ? " " : "";
      s += dot ? dot + 1 : name;
    }
    return s;
  }
  static std::string cell(const S_VATB* t, int c, int i) {
    char text[40];
    // Setting the lowest bit lets two neighbouring type codes count as an integer array; other
    // types are read as arrays of doubles.
    if ((t->tbty[c] | 1) == WD_IARRAY) {
      const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[c]);
      // An array shorter than the table's row count shows up as 12345 in the text, so a wrong
      // length fails the comparison instead of reading past the end.
      std::snprintf(text, sizeof text, "%d", i < a->size ? a->pt[i] : 12345);
    } else {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(t->tb[c]);
      std::snprintf(text, sizeof text, "%g", i < a->size ? a->pt[i] : 12345.);
    }
    return text;
  }
  // Every row, "; " between rows, then "| " and the header HKL.
  static std::string rows(const S_VATB* t) {
    std::string s;
    for (int i = 0; i < t->nRow; i++) {
      if (i) s += "; ";
      for (int c = 0; c < t->nCol; c++) s += (c ? " " : "") + cell(t, c, i);
    }
    s += " |";
    // Testing nHeader first keeps tb[nCol] from being read in a table without a header array. Only
    // the first header's three numbers are printed.
    for (int k = 0; t->nHeader && k < 3; k++) s += " " + cell(t, t->nCol, k);
    return s;
  }
};

std::string names(int n, const char* prefix) {
  std::string s;
  // names(3, "v") gives " va 1 vb 1 vc 1". The suffix is a single letter, so n may be at most 26.
  for (int i = 0; i < n; i++) s += std::string(" ") + prefix + static_cast<char>('a' + i) + " 1";
  return s;
}

struct Case {
  const char* what;
  std::string text;
  std::string columns;  // empty: a refused file
  std::string rows;
  const char* reported;  // null: nothing
};

// The reader's cases: columns by first appearance, gaps, two-value names,
// separators and case, lines it skips, and each refusal.
TEST_F(ReadFactorTest, FilesTable) {
  // With the notices off, an accepted file must leave reported empty, which is what a null message
  // in the table stands for.
  setLogical("l_info", 0);
  // Names past the room of a column name (124 characters after "f.") are
  // compared cut, and a pair keeps its "2".
  const std::string room(124, 'a');
  // A missing value reads as -999, but a missing test as 0. HKL holds the largest absolute value
  // of each index: 1 2 3, -4 0 2 and 2 -1 -6 give 4 2 6. The limit is 25 value columns and a pair
  // counts as two, so 24 names and a pair make 26 and are refused.
  const Case cases[] = {
      {"three lines with fobs, sigma, test",
       "INDE 1 2 3 FOBS 10.5 SIGMA 0.5 TEST 1\nINDE -4 0 2 FOBS 7 SIGMA 0.25 TEST 0\n"
       "INDE 2 -1 -6 FOBS 3 SIGMA 1 TEST 1\n",
       "h k l fobs sigma test | HKL", "1 2 3 10.5 0.5 1; -4 0 2 7 0.25 0; 2 -1 -6 3 1 1 | 4 2 6", nullptr},
      {"a line without sigma", "INDE 1 0 0 FOBS 1 SIGMA 2\nINDE 0 1 0 FOBS 3\nINDE 0 0 1 SIGMA 4\n",
       "h k l fobs sigma | HKL", "1 0 0 1 2; 0 1 0 3 -999; 0 0 1 -999 4 | 1 1 1", nullptr},
      {"two numbers make name and name2", "INDE 1 1 1 FCALC 5 90 FOM 0.5\nINDE 2 2 2 FCALC 6\n",
       "h k l fcalc fcalc2 fom | HKL", "1 1 1 5 90 0.5; 2 2 2 6 -999 -999 | 2 2 2", nullptr},
      {"without test", "INDE 1 2 3 FOBS 1\n", "h k l fobs | HKL", "1 2 3 1 | 1 2 3", nullptr},
      {"test given on some lines", "INDE 1 2 3 FOBS 1\nINDE 3 2 1 FOBS 2 TEST 1\n", "h k l fobs test | HKL",
       "1 2 3 1 0; 3 2 1 2 1 | 3 2 3", nullptr},
      {"equal signs, commas and any case", "index 1 2 3 Fobs=12.5, Sigma= 0.3\nInDe  4  5  6 fObS =2,sigma=1\n",
       "h k l fobs sigma | HKL", "1 2 3 12.5 0.3; 4 5 6 2 1 | 4 5 6", nullptr},
      {"declarations before the reflections",
       " NREFlection=2\n ANOMalous=FALSE\n DECLare NAME=FOBS DOMAin=RECIprocal TYPE=REAL END\n"
       "INDE 1 0 0 FOBS 2\nINDE 0 2 0 FOBS 3\n",
       "h k l fobs | HKL", "1 0 0 2; 0 2 0 3 | 1 2 0", nullptr},
      {"blank lines and END after the reflections", "INDE 1 0 0 FOBS 2\n\nINDE 0 2 0 FOBS 3\n   \nEND\n",
       "h k l fobs | HKL", "1 0 0 2; 0 2 0 3 | 1 2 0", nullptr},
      {"25 value columns", "INDE 1 2 3" + names(25, "v") + "\n",
       "h k l va vb vc vd ve vf vg vh vi vj vk vl vm vn vo vp vq vr vs vt vu vv vw vx vy | HKL",
       "1 2 3 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 | 1 2 3", nullptr},
      {"three numbers are cut to two", "INDE 1 2 3 PA 1 2 3 FOBS 4\nINDE 1 1 1 PA 5 6 7\n",
       "h k l pa pa2 fobs | HKL", "1 2 3 1 2 4; 1 1 1 5 6 -999 | 1 2 3",
       "[2440] strange data column \"pa\" with more than 2 numbers in line 1"},
      {"a later name equal to a second column", "INDE 1 2 3 FC 1 2\nINDE 2 2 2 FC2 5\n", "h k l fc fc2 | HKL",
       "1 2 3 1 2; 2 2 2 -999 5 | 2 2 3", nullptr},
      {"long names cut alike", "INDE 1 2 3 " + room + "x 1 " + room + "y 2\n", "h k l " + room + " | HKL",
       "1 2 3 2 | 1 2 3", nullptr},
      {"a long pair", "INDE 1 2 3 " + room + "bbb 1 2\n", "h k l " + room + " " + room.substr(1) + "2 | HKL",
       "1 2 3 1 2 | 1 2 3", nullptr},
      {"declarations only", " NREFlection=2\n DECLare NAME=FOBS DOMAin=RECIprocal TYPE=REAL END\n", "", "",
       "does not look like an SFactors"},
      {"26 value columns", "INDE 1 2 3" + names(26, "v") + "\n", "", "",
       "[2441] Too much columns in the factors file"},
      {"24 names and a pair", "INDE 1 2 3" + names(24, "v") + " pair 1 2\n", "", "",
       "[2441] Too much columns in the factors file"},
      {"a name at the end of a line", "INDE 1 2 3 FOBS 1\nINDE 1 2 4 FOBS 2 SIGMA\n", "", "",
       "[3611] while reading line 2 from file "},
      {"a name before a name", "INDE 1 2 3 FOBS SIGMA 2\n", "", "", "[3614] while reading line 1 from file  "},
      {"an index out of int range", "INDE 1 2 3 FOBS 1\nINDE 1 3000000000 3 FOBS 1\n", "", "",
       "[3612] bad indices in line 2 of file "},
      {"the most negative int as an index", "INDE -2147483648 0 0 FOBS 1\n", "", "",
       "[3612] bad indices in line 1 of file "},
      {"a fractional index", "INDE 1 2.5 3 FOBS 1\n", "", "", "[3612] bad indices in line 1 of file "},
      {"two indices", "INDE 1 2\n", "", "", "[3612] bad indices in line 1 of file "},
      {"another line after the reflections", "INDE 1 2 3 FOBS 1\nREMARK done\n", "", "",
       "[3613] bad data in line 2 of file "},
      {"more values on a later line", "INDE 1 2 3 FOBS 1\nINDE 3 2 1 FOBS 1 2\n", "", "",
       "[3613] bad data in line 2 of file "},
      {"no number on a later line", "INDE 1 2 3 FOBS 1\nINDE 3 2 1 FOBS x 2\n", "", "",
       "[3613] bad data in line 2 of file "},
      {"a value past double range", "INDE 1 2 3 FOBS 1\nINDE 3 2 1 FOBS 1e999\n", "", "",
       "[3613] bad data in line 2 of file "},
      {"a number where a name belongs", "INDE 1 2 3 FOBS 1\nINDE 3 2 1 7 FOBS 1\n", "", "",
       "[3613] bad data in line 2 of file "},
      {"an index name as a value", "INDE 1 2 3 FOBS 1 H 5\n", "", "", "[3613] bad data in line 1 of file "},
      {"a name the shell refuses", "INDE 1 2 3 F(1) 5\n", "", "", "[3614] while reading line 1 from file  "},
      {"a test past int range", "INDE 1 2 3 TEST 1\nINDE 1 2 3 TEST 1e10\n", "", "",
       "[3613] bad data in line 2 of file "},
  };
  for (const Case& c : cases) {
    readFactor("f", c.text);
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << ": " << reported;
    else EXPECT_EQ(reported, "") << c.what;
    S_VATB* t = table("f");
    // This holds for refused files too, since the table of an earlier accepted case keeps the name
    // f.
    ASSERT_NE(t, nullptr) << c.what;
    if (c.columns.empty()) continue;  // the table made so far stays
    EXPECT_EQ(columns(t), c.columns) << c.what;
    EXPECT_EQ(rows(t), c.rows) << c.what;
    EXPECT_NE(t->flags & 0x1000u, 0u) << c.what;
    // An accepted read also makes its table the current one, records its name as the factor table
    // and leaves each row's ms at 1.
    EXPECT_EQ(sh->currentTable, t) << c.what;
    EXPECT_STREQ(sh->factorTable, "f") << c.what;
    for (int i = 0; i < t->nRow; i++) EXPECT_EQ(t->ms[i], 1) << c.what;
  }
}

// The reflections of a 10 A cube to 2.6 A (h, k from -3, l from 0) with
// FOBS, TEST and RZ, a blank line and END: 148 rows, maxHKL {3,3,3}.
TEST_F(ReadFactorTest, CubeReflections) {
  std::string text = " NREFlection=148\n";
  int n = 0;
  for (int h = -3; h <= 3; h++)
    for (int k = -3; k <= 3; k++)
      for (int l = 0; l <= 3; l++) {
        // A reflection is kept while its spacing 10 / sqrt(N) is at least 2.6, where N = h*h + k*k
        // + l*l. That is N * 6.76 <= 100, so 3 2 1 (N = 14, 94.64) stays and 3 2 2 (N = 17,
        // 114.92) goes. An index of 4 already gives 108.16, so loops up to 3 miss nothing.
        if ((h * h + k * k + l * l) * 2.6 * 2.6 > 100) continue;
        char line[96];
        // The values follow from the row number n, so a shifted or lost row shows: row 147 has RZ
        // 0.147, and TEST is 1 only where n is a multiple of ten, as in row 140 but not 141.
        std::snprintf(line, sizeof line, "INDE %4d %4d %4d FOBS %8.3f TEST %d RZ %6.3f\n", h, k, l, 0.5 * n,
                      n % 10 == 0, 0.001 * n);
        text += line;
        n++;
      }
  text += "\nEND\n";
  readFactor("f", text);
  EXPECT_EQ(reported, " Info> 148 factor elements (maxHKL={3,3,3}) loaded from " + path("f") + "\n");
  S_VATB* t = table("f");
  ASSERT_NE(t, nullptr);
  // TEST stands before RZ in the file, yet its column comes last, after the real values. This is
  // why rz is tb[4] and test tb[5] below.
  EXPECT_EQ(columns(t), "h k l fobs rz test | HKL");
  ASSERT_EQ(t->nRow, 148);
  const S_VADBAY* rz = static_cast<const S_VADBAY*>(t->tb[4]);
  const S_VAIIAY* test = static_cast<const S_VAIIAY*>(t->tb[5]);
  EXPECT_DOUBLE_EQ(rz->pt[147], 0.147);
  EXPECT_EQ(test->pt[140], 1);
  EXPECT_EQ(test->pt[141], 0);
}

// Each refusal of a whole file, with its message as the reader words it.
TEST_F(ReadFactorTest, MessagesWordForWord) {
  readFactor("d", " NREFlection=0\n");
  EXPECT_EQ(reported,
            " Error> [3615] Sorry, but the stuff in file  " + path("d") + "  does not look like an SFactors\n");
  readFactor("d", "INDE 1 2 3 FOBS SIGMA 2\n");
  // Besides the error, the reader prints the name in lower case and the rest of the line that it
  // could not take as a value.
  EXPECT_EQ(printed, "\"fobs\" \"sigma 2\"\n");
  readFactor("d", "INDE 1 2 3 FOBS\n");
  EXPECT_EQ(reported,
            " Error> [3611] while reading line 1 from file " + path("d") + " : no value assigned to \"fobs\"\n");
}

// The default extension ".hkl"; the table is named after the base name,
// made a valid name; under l_bug each value column is named.
TEST_F(ReadFactorTest, DefaultExtensionAndName) {
  testshell::writeFile(home + "/my-data.hkl", "INDE 1 2 3 FO 4 PH 5 6\n");
  setLogical("l_bug", 1);
  run(("read factor \"" + home + "/my-data\"\n").c_str());
  // Switched off before the assertions, because a failing ASSERT leaves the test at once.
  setLogical("l_bug", 0);
  size_t at = 0;
  for (const char* field : {" field> fo\n", " field> ph\n", " field> ph2\n"}) {
    // Each search starts where the previous name was found, so the order fo, ph, ph2 is checked as
    // well as their presence.
    at = printed.find(field, at);
    ASSERT_NE(at, std::string::npos) << field << printed;
  }
  EXPECT_NE(reported.find(" Info> 1 factor elements (maxHKL={1,2,3}) loaded from " + home + "/my-data.hkl\n"),
            std::string::npos)
      << reported;
  // The hyphen of my-data is not kept in the table's name; an underscore takes its place.
  S_VATB* t = table("my_data");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(columns(t), "h k l fo ph ph2 | HKL");
  EXPECT_STREQ(sh->factorTable, "my_data");
}

// write factor -> read factor: every value, the missing ones as gaps.
TEST_F(ReadFactorTest, WriteThenRead) {
  enterHomeForWriting();
  setLogical("l_info", 0);
  // Each kind of gap occurs: the second line has no PHI pair, the third neither FO nor TEST.
  readFactor("src", "INDE 1 2 3 FO 10.125 PHI 45.5 90 TEST 1\nINDE -2 0 7 FO 3.25 TEST 0\nINDE 0 -5 1 PHI 1 2\n");
  ASSERT_EQ(reported, "");
  S_VATB* src = table("src");
  ASSERT_NE(src, nullptr);
  // Kept as text before the writer and the second read run, so nothing they do to the source table
  // can alter the expected value.
  const std::string want = rows(src);
  EXPECT_EQ(columns(src), "h k l fo phi phi2 test | HKL");
  ASSERT_EQ(writeFactor("src \"" + path("back") + "\""), 1);
  ASSERT_EQ(reported, "");
  run(("read factor \"" + path("back") + "\"\n").c_str());
  ASSERT_EQ(reported, "");
  S_VATB* back = table("back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(columns(back), "h k l fo phi phi2 test | HKL");
  EXPECT_EQ(rows(back), want);
  // The literal guards against both tables being wrong in the same way. The gaps return as -999,
  // the missing test as 0, and HKL is 2 5 7 from -2, -5 and 7.
  EXPECT_EQ(rows(back), "1 2 3 10.125 45.5 90 1; -2 0 7 3.25 -999 -999 0; 0 -5 1 -999 1 2 0 | 2 5 7");
  EXPECT_STREQ(sh->factorTable, "back");
}

}  // namespace rdfactor_test
