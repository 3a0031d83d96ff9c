// Tests of the column form ("#>col") and the record form ("#>db") through
// the show command: arrays of different lengths, constant arrays, long
// names, separators, quoted texts, a table's records with the entry
// delimiter, texts of two lines and the refused arguments.
#include "engine/io/write/showcolumns.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/io/write/showtext.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace showcolumns_test {

using testscript::Script;

class ShowColumnsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    run("I_a = {1 2 3}\nR_b = {1.5 2. 3. 4. 5.}\nS_c = {\"x\" \"a b\" \"two words here\"}\n"
        "I_abcdefghijklmn = {4}\n");
    ASSERT_EQ(printed, "");
  }
};

TEST_F(ShowColumnsTest, ColumnFormOfArraysSideBySide) {
  const Script scripts[] = {
      // The shorter array leaves 12 blanks in rows 4 and 5.
      {"show column I_a R_b\n",
       "#>col def\n#>-I_a---------R_b--------\n"
       " 1           1.5        \n 2           2.         \n 3           3.         \n"
       "             4.         \n             5.         \n",
       nullptr},
      // A constant array is headed by its kind letter and position; a name
      // of 12 or more characters by its last nine.
      {"show column {7 8} I_abcdefghijklmn\n",
       "#>col def\n#>-I1----------..fghijklmn\n 7           4          \n 8                      \n", nullptr},
      // A text with a blank is quoted, padded to 10 when it is short.
      {"show column S_c\n", "#>col def\n#>-S_c--------\n x          \n \"a b\"      \n \"two words here\"\n",
       nullptr},
      // A separator of two characters precedes every field after the first;
      // the row number is the first field.
      {"show column I_a R_b separator=\", \" name=\"nm\" comment=\"from a test\" number\n",
       "#>col nm\n# from a test\n#>-i-I_a---------R_b--------\n1, 1, 1.5\n2, 2, 2.\n3, 3, 3.\n4, , 4.\n5, , 5.\n",
       nullptr},
      {"show column I_a R_b separator=\", \"\n", "#>col def\n#>-I_a---------R_b--------\n1, 1.5\n2, 2.\n3, 3.\n, 4.\n, 5.\n",
       nullptr},
      {"show column I_a number\n", "#>col def\n#>-i-I_a--------\n   1 1          \n   2 2          \n   3 3          \n",
       nullptr},
      // Anything but an array is refused before anything is written, and
      // the whole command is taken.
      {"show column I_a 5\n", "", "[2720] non-array in table"},
      {"show column I_a s_vekhome\n", "", "[2720] non-array in table"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ShowColumnsTest, RecordFormOfNamedArrays) {
  run("S_t = {\"one\" \"two\\nlines\"}\n");
  const Script scripts[] = {
      // Names padded to the longest; the short array's field is left out
      // of the later records.
      {"show database I_a R_b\n",
       "#>db def\nI_a 1\nR_b 1.5\n#\nI_a 2\nR_b 2.\n#\nI_a 3\nR_b 3.\n#\nR_b 4.\n#\nR_b 5.\n", nullptr},
      // A text of two lines repeats the name before its second line.
      {"show database S_t I_a name=\"rec\"\n", "#>db rec\nS_t one\nI_a 1\n#\nS_t two\nS_t lines\nI_a 2\n#\nI_a 3\n",
       nullptr},
      {"show database I_a {1 2}\n", "", "[2734] show database  deals with VEK-shell arrays only"},
      {"show database I_a 5\n", "", "[2734] show database  deals with VEK-shell arrays only"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ShowColumnsTest, TableRecordsWithTheEntryDelimiter) {
  std::string csv = "id,name,w\n";
  for (int r = 1; r <= 7; r++) csv += std::to_string(r) + ",n" + std::to_string(r) + "," + std::to_string(r) + ".5\n";
  S_VATB* t = csvTable("t", csv);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->nRow, 7);
  // A row selection of row 7 only; its text has two lines.
  S_VASTAY* names = static_cast<S_VASTAY*>(t->tb[1]);
  std::free(names->pt[6]);
  names->pt[6] = strdup("first\nsecond");
  run("show database t.id == 7\n");
  EXPECT_EQ(printed,
            "#>db t\n#__________________________ 7\nid   7\nname first\nname second\nw    7.5\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), 3);
  // A delimiter without "%i" stands on its own line; header values come
  // first.
  run("s_entryDelimiter = \"//\"\nt.src = \"lab\"\n");
  const char* columns[] = {"id", "name", "w"};
  ASSERT_EQ(mkTable(t, 3, columns, t->flags), 1);
  ASSERT_EQ(t->nHeader, 1);
  run("show database t.id < 3\n");
  EXPECT_EQ(printed, "#>s t.src\nlab\n#>db t\n//\nid   1\nname n1\nw    1.5\n//\nid   2\nname n2\nw    2.5\n");
  EXPECT_EQ(integer("i_out"), 6);
  // The column form of a table is its text form.
  run("show column t\n");
  EXPECT_EQ(printed.substr(0, printed.find("\n#>-")), "#>s t.src\nlab\n#>T t");
}

}  // namespace showcolumns_test

namespace showcolumns_test {

// An index table: rows whose entries lie in two database files, the
// records in the index file its header names.
class IndexEntriesTest : public ShowColumnsTest {
protected:
  void SetUp() override {
    ShowColumnsTest::SetUp();
    testshell::writeFile(home + "/a.dat", "first entryand the third");
    testshell::writeFile(home + "/b.dat", "second");
    t = csvTable("ix", "id\n1\n2\n3\n");
    ASSERT_NE(t, nullptr);
    indexPath = home + "/ix.inx";
    snprintf(index.indexPath, sizeof index.indexPath, "%s", indexPath.c_str());
    snprintf(index.directory, sizeof index.directory, "%s/", home.c_str());
    snprintf(index.extension, sizeof index.extension, ".dat");
    index.fileNames = const_cast<char**>(names);
    index.nFiles = 2;
    index.entrySize = 8;
    index.tableOffset = 4;
    t->indexHeader = &index;
    t->flags |= TB_OWNS_INDEX;
  }
  void TearDown() override {
    t->indexHeader = nullptr;
    t->flags &= ~static_cast<unsigned int>(TB_OWNS_INDEX);
    ShowColumnsTest::TearDown();
  }
  // Index records of 8 bytes after a 4-byte head: the position (file
  // number + 2 * offset) and the length, big-endian; wide: 8 and 4 bytes
  // in records of 12.
  void records(const std::vector<std::pair<long long, long long>>& entries, bool wide = false) {
    std::string bytes(4, '\0');
    for (auto [position, length] : entries) {
      int p = wide ? 8 : 4, l = wide ? 4 : 2;
      for (int k = p - 1; k >= 0; k--) bytes += static_cast<char>(position >> (8 * k) & 0xff);
      for (int k = l - 1; k >= 0; k--) bytes += static_cast<char>(length >> (8 * k) & 0xff);
      bytes.resize(bytes.size() + (wide ? 0 : 2), '\0');
    }
    testshell::writeFile(indexPath, bytes);
    index.wide = wide;
    index.entrySize = wide ? 12 : 8;
  }
  std::string listed(int* result, std::string* errors) {
    std::string printed;
    *errors = testshell::errorsOf([&] { printed = shown([&] { return shTable(t, 0, 0, 0); }, result); });
    *errors += testshell::drain(err);
    return printed;
  }
  S_VATB* t = nullptr;
  const char* names[2] = {"a", "b"};
  std::string indexPath;
  S_IXHD index = {};
};

TEST_F(IndexEntriesTest, EntriesOfTheSelectedRowsFromTheirFiles) {
  records({{0 * 2 + 0, 11}, {0 * 2 + 1, 6}, {11 * 2 + 0, 13}});
  int result = 0;
  std::string errors;
  EXPECT_EQ(listed(&result, &errors), "first entry\nsecond\nand the third\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(errors, "");
  // Row selection 3 holds the last row only.
  t->ms[2] |= 1 << 3;
  EXPECT_EQ(shown([&] { return shTable(t, 3, 0, 0); }), "and the third\n");
  records({{0, 5}, {1, 6}, {2, 4}}, true);
  EXPECT_EQ(listed(&result, &errors), "first\nsecond\nirst\n") << "position 2: file 0, byte 1";
  EXPECT_EQ(result, 1);
}

// Stored positions and lengths come from a file: each bad one ends the
// listing after the entries before it, with its message.
TEST_F(IndexEntriesTest, BadRecordsEndTheListing) {
  struct Case {
    const char* what;
    std::vector<std::pair<long long, long long>> entries;
    bool wide;
    const char* printed;
    const char* message;
  } cases[] = {
      {"a length past the line buffer", {{0, 5}, {1, (1LL << 20) + 7}}, true, "first\n",
       "[2717] out of buffer space (need 1048584 bytes) in shTable()"},
      {"an offset past the data file", {{0, 5}, {2 * 1000, 4}}, false, "first\n", "[2478] while reading index file"},
      {"a text running past the data file", {{2 * 20, 10}}, false, "", "[2478] while reading index file"},
      {"a record past the index file", {{0, 5}, {1, 6}}, false, "first\nsecond\n", "[2478] while reading index file"},
      {"a negative position", {{0x80000000LL, 5}}, false, "", "[2478] while reading index file"},
  };
  for (const Case& c : cases) {
    records(c.entries, c.wide);
    int result = 1;
    std::string errors;
    EXPECT_EQ(listed(&result, &errors), c.printed) << c.what;
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ": " << errors;
  }
  // A missing database file is named.
  names[1] = "missing";
  records({{0, 5}, {1, 6}});
  int result = 1;
  std::string errors;
  EXPECT_EQ(listed(&result, &errors), "first\n");
  EXPECT_NE(errors.find("database file \"" + home + "/missing.dat\" not found"), std::string::npos) << errors;
}

}  // namespace showcolumns_test
