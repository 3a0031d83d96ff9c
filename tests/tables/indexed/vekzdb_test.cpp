// Tests of the bridge between shell tables and ZDB rows: the layout of a
// table, the bytes of its rows, rows decoded back into a new table, the
// refusals of columns and rows, and the cache of file layouts (one entry
// per expanded name, dropped when its file is rewritten).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/vekzdb.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"
#include "tests/tables/shell/tablescript.h"

namespace vekzdb_test {

class VekZdbTest : public tablescript::TableScriptTest {
protected:
  static std::string fixture(const std::string& name) {
    return testsource::sourceDir() + "/tests/tables/indexed/fixtures/" + name;
  }
  // The committed fixture's bytes under another name in the home.
  void place(const std::string& name, const std::string& as) {
    const std::string bytes = testshell::readFile(fixture(name));
    ASSERT_FALSE(bytes.empty()) << fixture(name);
    testshell::writeFile(path(as), bytes);
  }
  // The fixture's bytes renamed over the file: a new file of that name.
  void replace(const std::string& name, const std::string& as) {
    testshell::writeFile(path(as + ".new"), testshell::readFile(fixture(name)));
    ASSERT_EQ(std::rename(path(as + ".new").c_str(), path(as).c_str()), 0);
  }
  static S_VATB* shellTable(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  static std::vector<std::string> fields(const VekTableEssence& layout) {
    std::vector<std::string> out;
    for (int i = 0; i < layout.raw.types.size(); i++) out.push_back(layout.raw.fieldAsString(i).c_str());
    return out;
  }
  static std::vector<std::string> names(const VekTableEssence& layout) {
    std::vector<std::string> out;
    for (int i = 0; i < layout.columns.size(); i++) {
      const ColumnPack* p = layout.columns[i];
      out.push_back(std::string(p->name.isNull() ? "(null)" : p->name.c_str()) +
                    (p->flags & ColumnPack::HiddenFlag ? " hidden" : ""));
    }
    return out;
  }
  // The bytes of each row of table written by a layout of it.
  static std::vector<std::string> rowBytes(VekTableEssence& layout, S_VATB* t) {
    std::vector<std::string> out;
    for (int r = 0; r < t->nRow; r++) {
      OBinStream s;
      EXPECT_TRUE(layout.writeRow(s, VekTable(t), r)) << r;
      out.push_back(std::string(s.c_str() ? s.c_str() : "", static_cast<size_t>(s.length())));
    }
    return out;
  }
};

TEST_F(VekZdbTest, LayoutOfAShellTable) {
  struct {
    const char* csv;
    std::vector<std::string> fields;
    std::vector<std::string> names;
  } cases[] = {
      {"a,b,c\n1,2.5,x\n", {"!uint4", "!int4", "!float8", "vstring4[?]"}, {"(null) hidden", "a", "b", "c"}},
      {"s,t\nx,y\n", {"!uint4", "vstring4[?]", "vstring4[?]"}, {"(null) hidden", "s", "t"}},
      {"r,i\n1.5,2\n", {"!uint4", "!float8", "!int4"}, {"(null) hidden", "r", "i"}},
  };
  for (const auto& c : cases) {
    table("T", c.csv);
    URefPointer<VekTableEssence> layout(new VekTableEssence);
    ASSERT_TRUE(layout->init(VekTable(shellTable("T")))) << c.csv;
    EXPECT_EQ(fields(*layout), c.fields) << c.csv;
    EXPECT_EQ(names(*layout), c.names) << c.csv;
  }
  // A table without columns: the hidden field alone, rows of 16 bytes.
  VekTable empty;
  empty.makeInShell(KivString("E"), 2, false);
  ASSERT_FALSE(empty.isNull());
  URefPointer<VekTableEssence> layout(new VekTableEssence);
  ASSERT_TRUE(layout->init(empty));
  EXPECT_EQ(fields(*layout), (std::vector<std::string>{"!uint4"}));
  for (const std::string& bytes : rowBytes(*layout, empty.record())) EXPECT_EQ(bytes.size(), 16u);
}

// 12 framing bytes, one presence byte, the length of c, 4 + 4 + 8 data
// bytes and the text: 33 + len(c); an empty text is present with length 0.
TEST_F(VekZdbTest, RowBytesOfTheShellLayout) {
  const std::string longText(300, 'w');
  table("T", "a,b,c\n1,0.5,\n-2,1e-300,abc\n3,2,\"x,y\"\n4,5," + longText + "\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  URefPointer<VekTableEssence> layout(new VekTableEssence);
  ASSERT_TRUE(layout->init(VekTable(t)));
  const std::vector<std::string> rows = rowBytes(*layout, t);
  const size_t textLengths[] = {0, 3, 3, 300};
  ASSERT_EQ(rows.size(), 4u);
  for (size_t r = 0; r < rows.size(); r++) {
    EXPECT_EQ(rows[r].size(), 33 + textLengths[r]) << r;
    EXPECT_EQ(rows[r].substr(0, 4), std::string("\x09\xA9\xB2\x78", 4)) << r;
    EXPECT_EQ(rows[r][12], '\x01') << "the string field is present in row " << r;
  }
  // The second row byte by byte behind its framing: presence, length of c,
  // the hidden 0, a, b, c.
  const std::string second = rows[1];
  EXPECT_EQ(second.substr(4, 8), std::string("\x18\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(second.substr(13, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(second.substr(17, 4), std::string("\0\0\0\0", 4));
  EXPECT_EQ(second.substr(21, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(second.substr(33), "abc");
  // Rows outside the table are refused.
  OBinStream s;
  EXPECT_FALSE(layout->writeRow(s, VekTable(t), 4));
  EXPECT_FALSE(layout->writeRow(s, VekTable(t), -1));
  EXPECT_EQ(s.length(), 0);
}

TEST_F(VekZdbTest, RowsDecodeIntoANewTable) {
  table("T", "a,b,c\n1,0.5,\n-2,1e-300,abc\n2147483647,-7.25,\"x,y\"\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  URefPointer<VekTableEssence> layout(new VekTableEssence);
  ASSERT_TRUE(layout->init(VekTable(t)));
  const std::vector<std::string> rows = rowBytes(*layout, t);
  const std::vector<std::string> source = tablescript::listed("T");
  VekTable r;
  r.makeInShell(KivString("R"), static_cast<int>(rows.size()), false);
  ASSERT_FALSE(r.isNull());
  ASSERT_TRUE(layout->createColumns(r));
  for (size_t i = 0; i < rows.size(); i++)
    EXPECT_TRUE(layout->stringToRow(KivString(rows[i].data(), static_cast<int>(rows[i].size())), r,
                                    static_cast<int>(i)))
        << i;
  EXPECT_EQ(tablescript::listed("R"), source);
  // Columns are given once, to a table without columns.
  EXPECT_FALSE(layout->createColumns(r));
  URefPointer<VekTableEssence> none(new VekTableEssence);
  VekTable fresh;
  fresh.makeInShell(KivString("F"), 1, false);
  EXPECT_FALSE(none->createColumns(fresh));
}

TEST_F(VekZdbTest, RowsThatDoNotDecodeExactlyAreRefused) {
  table("T", "a,b,c\n1,0.5,xyz\n");
  S_VATB* t = shellTable("T");
  URefPointer<VekTableEssence> layout(new VekTableEssence);
  ASSERT_TRUE(layout->init(VekTable(t)));
  const std::string row = rowBytes(*layout, t)[0];
  VekTable r;
  r.makeInShell(KivString("R"), 1, false);
  ASSERT_TRUE(layout->createColumns(r));
  std::string lengthTooLarge = row;
  lengthTooLarge[13] = '\x7F';  // the length of c past the row's end
  std::string badSignature = row;
  badSignature[0] = '\x0A';
  struct {
    const char* what;
    std::string bytes;
    bool readRow;      // readRow over the bytes
    bool stringToRow;  // and the bytes used up
  } cases[] = {
      {"the row", row, true, true},
      {"trailing bytes", row + "!", true, false},
      {"cut in its text", row.substr(0, row.size() - 1), false, false},
      {"cut in its framing", row.substr(0, 10), false, false},
      {"text length beyond the row", lengthTooLarge, false, false},
      {"not a row signature", badSignature, false, false},
  };
  for (const auto& c : cases) {
    IBinStream s(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(layout->readRow(s, r, 0), c.readRow) << c.what;
    EXPECT_EQ(layout->stringToRow(KivString(c.bytes.data(), static_cast<int>(c.bytes.size())), r, 0),
              c.stringToRow)
        << c.what;
  }
  // Rows outside the table are refused before anything is read.
  IBinStream s(row.data(), static_cast<int64_t>(row.size()));
  EXPECT_FALSE(layout->readRow(s, r, 1));
  EXPECT_EQ(s.position(), 0);
}

// One entry per file: a relative name without extension and the absolute
// path with it are one key.
TEST_F(VekZdbTest, CacheEntriesByExpandedName) {
  enterHome();
  place("abc.zdb", "f.zdb");
  const KivString key = VekTableEssence::expandZDBName(KivString("f"));
  EXPECT_EQ(std::string(key.c_str()), home + "/f.zdb");
  URefPointer<VekTableEssence> entry = VekTableEssence::addZDB(key);
  ASSERT_TRUE(entry);
  EXPECT_EQ(VekTableEssence::addZDB(key).get(), entry.get());
  const struct {
    std::string name;
    bool found;
  } cases[] = {
      {"f", true},
      {"f.zdb", true},
      {home + "/f.zdb", true},
      {home + "/f", true},
      {"g", false},
      {"f.zdb.zdb", false},
      {"F", false},
  };
  for (const auto& c : cases) {
    URefPointer<VekTableEssence> got = VekTableEssence::getZDB(KivString(c.name.c_str()), nullptr);
    EXPECT_EQ(got.get(), c.found ? entry.get() : nullptr) << c.name;
  }
  VekTableEssence::dropZDB(key);
  EXPECT_FALSE(VekTableEssence::getZDB(KivString("f"), nullptr));
}

// A rewritten file is never read through the layout and offsets of its
// old self: its entry goes, and the command indexes the file anew.
TEST_F(VekZdbTest, RewrittenFilesLeaveTheCache) {
  enterHome();
  setLogical("l_info", 1);
  struct {
    const char* what;
    const char* rewrite;
    bool rename;  // a new file over the name, or the same file rewritten
    std::vector<std::string> columns;
    const char* summary;
  } cases[] = {
      {"another layout", "other.zdb", false, {"name:s=p|q|r", "w:r=1|2|3"}, " Info> 3 of total 3 rows"},
      {"one row more", "abc6.zdb", false, {"a:i=1|2|3|4|5|6", "b:r=0.5|1.5|2.5|3.5|-1|4.5", "c:s=one|two||four|five|six"},
       " Info> 6 of total 6 rows"},
      {"same size, new file", "abc9.zdb", true, {"a:i=9|2|3|4|5", "b:r=0.5|1.5|2.5|3.5|-1", "c:s=one|two||four|five"},
       " Info> 5 of total 5 rows"},
  };
  for (const auto& c : cases) {
    place("abc.zdb", "f.zdb");
    run("make zdb index \"f\"\n");
    ASSERT_TRUE(VekTableEssence::getZDB(KivString("f"), nullptr)) << c.what;
    run("read zdb \"f\" name=\"t\"\n");
    EXPECT_NE(printed.find(" Info> 5 of total 5 rows"), std::string::npos) << c.what << printed;
    if (c.rename)
      replace(c.rewrite, "f.zdb");
    else
      place(c.rewrite, "f.zdb");
    EXPECT_FALSE(VekTableEssence::getZDB(KivString("f"), nullptr)) << c.what;
    run("read zdb \"f\" name=\"t\"\n");
    EXPECT_EQ(reported.find("Error"), std::string::npos) << c.what << reported;
    EXPECT_NE(printed.find(c.summary), std::string::npos) << c.what << printed;
    EXPECT_EQ(tablescript::listed("t"), c.columns) << c.what;
  }
}

// Between commands a cached index holds no file: the command's file is
// closed when it ends.
TEST_F(VekZdbTest, CachedIndexLetsGoOfTheCommandsFile) {
  enterHome();
  place("abc.zdb", "f.zdb");
  run("make zdb index \"f\"\n");
  URefPointer<VekTableEssence> entry = VekTableEssence::getZDB(KivString("f"), nullptr);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->index.count(), 5);
  EXPECT_EQ(entry->index.file, nullptr);
  const char* commands[] = {
      "read zdb \"f\" name=\"t\"\n",
      "read zdb \"f\" {3 1} name=\"t\"\n",
      "find zdb \"f\" filter=\"a > 2\" name=\"t\"\n",
      "read zdb \"f\" {9} name=\"t\"\n",
  };
  for (const char* command : commands) {
    run(command);
    EXPECT_EQ(VekTableEssence::getZDB(KivString("f"), nullptr).get(), entry.get()) << command;
    EXPECT_EQ(entry->index.file, nullptr) << command;
    EXPECT_EQ(entry->index.current, -1) << command;
  }
  VekTableEssence::dropZDB(VekTableEssence::expandZDBName(KivString("f")));
}

}  // namespace vekzdb_test
