// Tests of tables written as SD records: the data items of each column
// kind through show table T mol, the header block of the first record, the
// newline style, the value lines and tag names that would forge records,
// the row selection, formatForSDF, and bzr.sdf written and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/sdtext.h"
#include "tables/shell/vektable.h"
#include "tests/tables/shell/tablescript.h"

namespace sdtext_test {

const char kBzr[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";

// A flat two-carbon record titled title with its data item lines.
std::string record(const char* title, const std::string& items) {
  return std::string(title) +
         "\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n  1  2  1  0\nM  END\n" +
         items + "$$$$\n";
}

// Rows x and y: an integer n, a real R (below 5, then not determined), a
// plain real P and a string S (empty in row y).
const std::string kTwoRows = record("x", "> <n>\n3\n\n> <R>\n<5\n\n> <P>\n5\n\n> <S>\na\n\n") +
                             record("y", "> <n>\n4\n\n> <P>\n2.5\n\n");

class SdTextTest : public tablescript::TableScriptTest {
protected:
  void TearDown() override {
    ChemicalData::newline = "\n";  // process-wide
    tablescript::TableScriptTest::TearDown();
  }
  void read(const std::string& sd, const char* name = "t") {
    testshell::writeFile(path(std::string(name) + ".sdf"), sd);
    run(("read table mol \"" + path(std::string(name) + ".sdf") + "\" name=\"" + name + "\"\n").c_str());
  }
  S_VATB* tableRecord(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // Where the next line beginning "$$$$" at or after from starts.
  static size_t recordEnd(const std::string& text, size_t from) {
    for (size_t p = text.find("$$$$", from); p != std::string::npos; p = text.find("$$$$", p + 1))
      if (p == 0 || text[p - 1] == '\n') return p;
    return std::string::npos;
  }
  // The records printed by the command, split after each "$$$$" line.
  std::vector<std::string> records(const std::string& command) {
    run(("l_info = no\n" + command + "\n").c_str());
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = recordEnd(printed, start)) != std::string::npos; start = end) {
      end = printed.find('\n', end);
      end = end == std::string::npos ? printed.size() : end + 1;
      out.push_back(printed.substr(start, end - start));
    }
    return out;
  }
  // The part of a record after its molfile block.
  static std::string items(const std::string& record) {
    size_t end = record.find("M  END");
    if (end == std::string::npos) return "no molfile block";
    end = record.find('\n', end);
    return record.substr(end + 1);
  }
  void setText(const char* table, const char* col, int row, const char* text) {
    S_VASTAY* a = VekTable(tableRecord(table)).findSarrayColumnByName(col);
    ASSERT_NE(a, nullptr) << col;
    std::free(a->pt[row]);
    a->pt[row] = strdup(text);
  }
  void setPreference(const char* name, int current) {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_PREFERENCE) << name;
    p->current = current;
  }
};

TEST_F(SdTextTest, ColumnsBecomeDataItems) {
  struct Case {
    const char* what;
    const char* setup;
    const char* words;
    std::vector<std::string> items;  // of each record
  } cases[] = {
      {"each kind; below as <, not determined and empty text left out", "", "",
       {"> <n>\n3\n\n> <R>\n<5\n\n> <P>\n5.\n\n> <S>\na\n\n$$$$\n", "> <n>\n4\n\n> <P>\n2.5\n\n$$$$\n"}},
      {"full writes the empty text", "", " full",
       {"> <n>\n3\n\n> <R>\n<5\n\n> <P>\n5.\n\n> <S>\na\n\n$$$$\n",
        "> <n>\n4\n\n> <P>\n2.5\n\n> <S>\n\n\n$$$$\n"}},
      {"the molecule-name column on request", "TOOLS.sdfMolecularNameAsFieldOutput = yes\n", "",
       {"> <NAME_>\nx\n\n> <n>\n3\n\n> <R>\n<5\n\n> <P>\n5.\n\n> <S>\na\n\n$$$$\n",
        "> <NAME_>\ny\n\n> <n>\n4\n\n> <P>\n2.5\n\n$$$$\n"}},
  };
  for (const Case& c : cases) {
    read(kTwoRows);
    run(c.setup);
    std::vector<std::string> got = records(std::string("show table t mol") + c.words);
    ASSERT_EQ(got.size(), c.items.size()) << c.what << "\n" << printed << reported;
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(items(got[i]), c.items[i]) << c.what << " record " << i;
    run("TOOLS.sdfMolecularNameAsFieldOutput = no\n");
  }
}

// A record with the date and time of its header line blanked: the records
// compared may be written either side of a minute's turn.
std::string unstamped(std::string record) {
  size_t line = record.find('\n');
  if (line != std::string::npos && record.size() > line + 20) record.replace(line + 11, 10, 10, '0');
  return record;
}

TEST_F(SdTextTest, ShowFormsOfTheRecords) {
  read(kTwoRows);
  std::vector<std::string> expected = records("show table t mol");
  ASSERT_EQ(expected.size(), 2u) << reported;
  struct Case {
    const char* command;
    bool itemsKept;
  } cases[] = {
      {"show t molecule", true}, {"show t mol", true}, {"show table t molecule", true}, {"show t molecule none", false},
  };
  for (const Case& c : cases) {
    read(kTwoRows);
    reported.clear();
    std::vector<std::string> got = records(c.command);
    ASSERT_EQ(got.size(), 2u) << c.command << "\n" << printed << reported;
    // Every word is taken by the SD form: no warning of a word left over.
    EXPECT_EQ(reported.find("redundant"), std::string::npos) << c.command << ": " << reported;
    for (size_t i = 0; i < got.size(); i++) {
      if (c.itemsKept) EXPECT_EQ(unstamped(got[i]), unstamped(expected[i])) << c.command << " record " << i;
      else EXPECT_EQ(items(got[i]), "$$$$\n") << c.command << " record " << i;
    }
  }
}

TEST_F(SdTextTest, RealsByTheColumnFormatAndQualifiers) {
  read(record("x", "> <R>\n2.5\n\n") + record("y", "> <R>\n>7.25\n\n") + record("z", "> <R>\nND\n\n"));
  S_VADBAY* r = VekTable(tableRecord("t")).findRarrayColumnByName("R");
  ASSERT_NE(r, nullptr) << reported;
  demandArrayExtra(r)->format = KivString("%.3f");
  std::vector<std::string> got = records("show table t mol");
  ASSERT_EQ(got.size(), 3u) << printed;
  // The format is for plain values; qualified ones are "%g".
  EXPECT_EQ(items(got[0]), "> <R>\n2.500\n\n$$$$\n");
  EXPECT_EQ(items(got[1]), "> <R>\n>7.25\n\n$$$$\n");
  EXPECT_EQ(items(got[2]), "$$$$\n");
}

TEST_F(SdTextTest, LineBreaksOfTextsAndTheNewlineStyle) {
  read(kTwoRows);
  setText("t", "S", 0, "one\r\ntwo\nthree");
  std::vector<std::string> got = records("show table t mol");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("> <S>\none\ntwo\nthree\n\n"), std::string::npos) << got[0];

  setPreference("TOOLS.sdfNewlineType", 1);
  got = records("show table t mol header");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("> <S>\r\none\r\ntwo\r\nthree\r\n\r\n"), std::string::npos) << got[0];
  // Every line, the molfile block's included, ends with CR LF.
  for (const std::string& r : got) {
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < r.size(); i++)
      if (r[i] == '\n') lf++, crlf += i > 0 && r[i - 1] == '\r';
    EXPECT_GT(lf, 8u);
    EXPECT_EQ(crlf, lf) << r;
  }
  setPreference("TOOLS.sdfNewlineType", 2);
  got = records("show table t mol");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].find('\r'), std::string::npos) << got[1];
}

TEST_F(SdTextTest, HeadersGoIntoTheFirstRecordAndReadBack) {
  read(kTwoRows);
  VekTable t(tableRecord("t"));
  ASSERT_NE(t.addIHeader(KivString("count"), 7, -1, 0), nullptr);
  ASSERT_NE(t.addSHeader(KivString("note"), KivString("kept"), -1, 0), nullptr);
  std::vector<std::string> plain = records("show table t mol");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].find("ORVANTA_TABLE_HEADER"), std::string::npos);

  std::vector<std::string> got = records("show table t mol header");
  ASSERT_EQ(got.size(), 2u) << printed;
  EXPECT_NE(got[0].find("> <S>\na\n\n> <ORVANTA_TABLE_HEADER>\n#>i t.count\n 7\n#>s t.note\nkept\n\n$$$$\n"),
            std::string::npos)
      << got[0];
  EXPECT_EQ(got[1].find("ORVANTA_TABLE_HEADER"), std::string::npos);
  // The reader takes the headers back under the new table's name.
  testshell::writeFile(path("back.sdf"), got[0] + got[1]);
  run(("read table mol \"" + path("back.sdf") + "\" name=\"back\"\n").c_str());
  VekTable back(tableRecord("back"));
  ASSERT_FALSE(back.isNull()) << reported;
  EXPECT_EQ(back.record()->nRow, 2);
  EXPECT_STREQ(back.getSHeader(KivString("note"), KivString("none")).c_str(), "kept");
}

TEST_F(SdTextTest, MolfileBlocksOnlyWithNone) {
  read(kTwoRows);
  KivString text = shTableMolEntry(tableRecord("t"), 1, SDOUT_NONE);
  std::string s = text.c_str() ? text.c_str() : "";
  EXPECT_EQ(items(s), "$$$$\n") << s;
  EXPECT_EQ(s.substr(0, 2), "y\n");
  // Outside the rows: nothing.
  EXPECT_TRUE(shTableMolEntry(tableRecord("t"), 2, 0).isEmpty());
  EXPECT_TRUE(shTableMolEntry(tableRecord("t"), -1, 0).isEmpty());
}

TEST_F(SdTextTest, OnlyRowsOfTheSelectionBit) {
  read(kTwoRows);
  S_VATB* t = tableRecord("t");
  t->ms[0] &= ~(1 << 29);
  t->ms[1] |= 1 << 29;
  testshell::drain(out);
  EXPECT_EQ(shTableMol(t, 29, 0), 1);
  std::string s = testshell::drain(out);
  EXPECT_EQ(s.substr(0, 2), "y\n") << s;
  EXPECT_EQ(s.find("$$$$"), s.rfind("$$$$")) << s;
  // A table flagged 0x40000 prints nothing.
  t->flags |= 0x40000;
  EXPECT_EQ(shTableMol(t, 0, 0), 1);
  EXPECT_EQ(testshell::drain(out), "");
}

// A text that holds "$$$$" or "> <X>" lines must not forge records or
// items for any SD reader: such lines get one leading blank.
TEST_F(SdTextTest, ValueLinesThatWouldForgeRecordsAreMoved) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"a\n$$$$\nb", "a\n $$$$\nb"},
      {"$$$$", " $$$$"},
      {"> <X>\n1", " > <X>\n1"},
      {"a\r\n>b", "a\n >b"},
      {"a\r$$$$", "a\r $$$$"},  // a lone CR ends a line for the readers
      {"keep > and $$ inside", "keep > and $$ inside"},
  };
  for (const Case& c : cases) {
    read(kTwoRows);
    setText("t", "S", 0, c.text);
    setText("t", "S", 1, c.text);
    std::vector<std::string> got = records("show table t mol");
    ASSERT_EQ(got.size(), 2u) << c.text << "\n" << printed;
    EXPECT_NE(got[0].find(std::string("> <S>\n") + c.written + "\n\n$$$$\n"), std::string::npos)
        << c.text << "\n" << got[0];
    bool moved = std::strcmp(c.text, c.written) != 0;
    // One warning for the whole output.
    size_t warning = reported.find(" Warning> ");
    EXPECT_EQ(warning != std::string::npos, moved) << c.text << "\n" << reported;
    if (moved) {
      EXPECT_EQ(reported.find(" Warning> ", warning + 1), std::string::npos) << reported;
    }
    // The records read back as two rows with the same items.
    testshell::writeFile(path("back.sdf"), printed);
    run(("read table mol \"" + path("back.sdf") + "\" name=\"back\"\n").c_str());
    tablescript::Columns back = columns("back");
    EXPECT_EQ(order("back"), "mol,NAME_,n,R,P,S") << c.text << "\n" << reported;
    EXPECT_EQ(back["n"], "i=3|4") << c.text;
  }
}

NumVector<int> fiveOnce() {
  NumVector<int> v(1);
  v.setAt(0, 5);
  return v;
}

TEST_F(SdTextTest, TagNamesLoseTheCharactersThatEndThem) {
  VekTable t;
  t.make(1);
  S_VAIIAY* a = t.addIarrayColumn(KivString("x"), fiveOnce(), -1, 0);
  ASSERT_NE(a, nullptr);
  std::strcpy(a->name, "T.a<b>\nc");
  KivString text = shTableMolEntry(t.record(), 0, 0);
  EXPECT_NE(std::string(text.c_str()).find("M  END\n> <abc>\n5\n\n$$$$\n"), std::string::npos) << text.c_str();
  t.kill();
}

TEST_F(SdTextTest, FormatForSdfShrinksEmptyLines) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"a\n\nb\n", "a\nb"}, {"a\n\n\n\nb", "a\nb"}, {"\n\na", "\na"}, {"a\nb", "a\nb"}, {"\n\n", ""}, {"", ""},
  };
  for (const Case& c : cases) {
    KivString r = formatForSDF(KivString(c.text));
    EXPECT_STREQ(r.c_str() ? r.c_str() : "", c.result) << c.text;
  }
}

TEST_F(SdTextTest, BzrWrittenAndReadBackKeepsItsCells) {
  ASSERT_TRUE(std::filesystem::exists(kBzr)) << kBzr << " is missing: install rdkit-data";
  run((std::string("read table \"") + kBzr + "\"\n").c_str());
  ASSERT_NE(tableRecord("bzr"), nullptr) << reported;
  std::vector<std::string> got = records("show table bzr mol");
  ASSERT_EQ(got.size(), 163u) << reported;
  std::string written = printed;
  // "8" is written "8." and reads back as the same real.
  EXPECT_NE(written.find("> <ACTIVITY>\n8.\n"), std::string::npos);
  // The output channel into a file, read again as a table.
  testshell::writeFile(path("again.sdf"), written);
  run(("read table \"" + path("again.sdf") + "\" name=\"again\"\n").c_str());
  EXPECT_EQ(order("again"), "mol,NAME_,ACTIVITY") << reported;
  tablescript::Columns before = columns("bzr"), after = columns("again");
  for (const char* col : {"mol", "NAME_", "ACTIVITY"}) EXPECT_EQ(after[col], before[col]) << col;
  EXPECT_EQ(after["ACTIVITY"].substr(0, 12), "r=6.87|7.7|7");
}

}  // namespace sdtext_test
