// Tests of the database text readers through the command loop: records
// and their start field, continued values, fields kept and dropped, kinds
// of whole values, free array names, the failures, and the Swiss-Prot
// entries of emboss-test read as a table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace rddatabase_test {

// Swiss-Prot sample installed with the EMBOSS test data, the one input the tests do not write
// themselves.
const char kSwiss[] = "/usr/share/EMBOSS/test/swiss/seq.dat";

// Each test reads d.db in the home directory and checks the arrays or the table made from it.
// Information lines are off, so that reported stays empty when a read has nothing to complain
// about.
class DatabaseReadTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Needed because a fatal failure in the base SetUp does not end this function.
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  void read(const std::string& text, const std::string& command) {
    testshell::writeFile(home + "/d.db", text);
    run((command + " \"d.db\"\n").c_str());
  }
  // The texts of a string array, each followed by '|'.
  std::string texts(const char* name) {
    int type = 0;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue(name, &type));
    // The kind is checked before the array is touched. The marker text makes a wrong kind show up
    // as a readable mismatch.
    if (type != WD_SARRAY) return "(not a string array)";
    std::string s;
    // The bar after each text keeps empty ones visible: y followed by an empty text gives "y||".
    for (int i = 0; i < a->size; i++) s += std::string(a->pt[i]) + "|";
    return s;
  }
  std::string print(const std::string& what) {
    run(("print " + what + "\n").c_str());
    return printed;
  }
  int type(const char* name) { return fnimna(name, nullptr); }
};

TEST_F(DatabaseReadTest, RecordsAndTheirValues) {
  // The first field of the file starts a new record each time it appears, unless field= names
  // another. With field="DE" the line AC x lies before the first record and is lost, and the
  // second record has no AC, hence "y||". Lines of one field are joined by a newline only when
  // they follow each other; after another field the later value replaces the earlier, as with
  // early and late. 12a turns the whole N array into texts.
  struct {
    const char* text;
    const char* options;
    const char* array;
    const char* values;  // texts of a string array, else printed
  } cases[] = {
      {"ID   a1\nDE   first\nDE   second\nSQ   MK\n     LV\nID   a2\nDE   one\nSQ   AA\n", "", "DE",
       "first\nsecond|one|"},
      {"ID   a1\nDE   first\nDE   second\nSQ   MK\n     LV\nID   a2\nDE   one\nSQ   AA\n", "", "SQ", "MK\nLV|AA|"},
      {"AC   x\nDE   d1\nAC   y\nAC   z\nDE   d3\n", "", "AC", "x|y|z|"},
      {"AC   x\nDE   d1\nAC   y\nDE   d2\n", " field=\"DE\"", "AC", "y||"},
      {"ID   a\nXX   only here\nID   b\n", "", "XX", "only here||"},
      {"ID   a\nDE   early\nKW   k\nDE   late\n", "", "DE", "late|"},
      {"ID   a\nDR   link\nRX   ref\nKW   k\n", " comment=\"DR,RX\"", "KW", "k|"},
      {"ID   a\nN    12\nID   b\nN    13\nID   c\nN    12a\n", "", "N", "12|13|12a|"},
      {"ID   a\nQ    \"quoted text\"\n", "", "Q", "quoted text|"},
      {"ID   a\nE    \nID   b\n", "", "E", "||"},
      {"# comment\nID   a\n//\nID   b\n//\n", "", "ID", "a|b|"},
  };
  for (const auto& c : cases) {
    read(c.text, std::string("read database") + c.options);
    EXPECT_EQ(reported, "") << c.text;
    EXPECT_EQ(texts(c.array), c.values) << c.text;
    // Frees the names again; otherwise the next case would get ID1 or DE1 and the checks would
    // look at old arrays.
    run("delete ID\ndelete AC\ndelete DE\ndelete SQ\ndelete XX\ndelete KW\ndelete N\ndelete Q\ndelete E\n");
  }
  // The list of dropped fields may be separated by slashes as well as by commas.
  read("ID   a\nDR   link\nRX   ref\nKW   k\n", "read database comment=\"DR/RX\"");
  EXPECT_EQ(type("DR"), WD_UNKNOWN);
  EXPECT_EQ(type("RX"), WD_UNKNOWN);
}

TEST_F(DatabaseReadTest, NumericFields) {
  read("ID   a\nN    12\nX    1.5\nID   b\nX    2\n", "read database");
  EXPECT_EQ(type("N"), WD_IARRAY);
  // The second record has no N, and a missing number is 0.
  EXPECT_EQ(print("N"), "12 0 \n");
  // One value with a fraction is enough to make the array real, so 2 is printed as "2.".
  EXPECT_EQ(type("X"), WD_RARRAY);
  EXPECT_EQ(print("X"), "1.5 2. \n");
  // The names are known now: the next arrays take free ones.
  read("ID   c\nN    7\n", "read database");
  EXPECT_EQ(print("N1"), "7 \n");
  // ID is taken as well as N, so both arrays get a number and the old ones stay.
  EXPECT_EQ(print("s_out"), "ID1 N1 \n");
}

TEST_F(DatabaseReadTest, Failures) {
  // 62 different field names, F0 to F61, which is more than one read accepts.
  std::string many = "F0 v\n";
  for (int i = 1; i < 62; i++) many += "F" + std::to_string(i) + " v\n";
  struct {
    std::string text;
    const char* command;
    const char* message;
  } cases[] = {
      {"   lost\nID   a\n", "read database", "[3625] no field name in line #1\n   lost"},
      {"   lost\nID   a\n", "read database group", "[3621] no field name in line #1\n   lost"},
      {"ID   a\n\n   lost\n", "read database", "[3625] no field name in line #3\n   lost"},
      {many, "read database", "[3626] too many arrays in read database  d.db"},
      {many, "read database group", "[3622] too many arrays in read database  d.db"},
      {"# nothing\n", "read database", "[3628] no arrays read"},
      {"# nothing\n", "read database group", "[3624] no arrays read"},
      {"ID   a\n", "read database group name=\"l_info\"", "[2445] name 'l_info' is busy"},
  };
  for (const auto& c : cases) {
    read(c.text, c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << "\n" << reported;
  }
}

TEST_F(DatabaseReadTest, TablesByNameAndFieldList) {
  read("ID   a\nDE   x\nID   b\nDE   y\n", "read database group");
  // Without a name in the file or the command the table takes the file's name, d for d.db.
  EXPECT_EQ(type("d"), WD_TABLE);
  EXPECT_EQ(texts("d.DE"), "x|y|");
  // ZZ is not in the file, which leaves one column and a warning but no failure.
  read("ID   a\nDE   x\n", "read database group name=\"U\" field={\"DE\",\"ZZ\"}");
  int t = 0;
  const S_VATB* u = static_cast<const S_VATB*>(fnimnaValue("U", &t));
  ASSERT_EQ(t, WD_TABLE);
  EXPECT_EQ(u->nCol, 1);
  EXPECT_EQ(u->nRow, 1);
  EXPECT_NE(reported.find(" Warning> [288] field  ZZ  not found in the database d.db"), std::string::npos)
      << reported;
  // The #>db line names the table from inside the file.
  read("#>db named\nID   a\n", "read database group");
  EXPECT_EQ(type("named"), WD_TABLE);
}

TEST_F(DatabaseReadTest, SwissProtEntriesBecomeATable) {
  // Stops with a hint on what to install, since the checks below would otherwise fail for no
  // visible reason.
  ASSERT_EQ(access(kSwiss, R_OK), 0) << kSwiss << " is missing: it comes with emboss-test";
  run((std::string("read database group \"") + kSwiss + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  int t = 0;
  const S_VATB* seq = static_cast<const S_VATB*>(fnimnaValue("seq", &t));
  ASSERT_EQ(t, WD_TABLE);
  EXPECT_EQ(seq->nRow, 100);
  EXPECT_EQ(seq->nCol, 23);  // every line code but the record end
  EXPECT_EQ(texts("seq.ID").substr(0, 11), "CRU4_ARATH ");
  std::string de = texts("seq.DE");
  // Finding the text at position 0 means that the first entry begins with it: two DE lines joined
  // by a newline, without their line code.
  EXPECT_EQ(de.substr(0, de.find('|')).find("RecName: Full=12S seed storage protein CRU4;\nAltName: Full=Cruciferin 4;"),
            0u);
  run((std::string("read database \"") + kSwiss + "\"\n").c_str());
  // Without group the same 23 fields become separate arrays, and s_out lists their names; OG comes
  // last, behind SQ.
  EXPECT_EQ(print("s_out"), "ID AC DT DE GN OS OC OX RN RP RC RX RA RT RL RG CC DR PE KW FT SQ OG \n");
}

}  // namespace rddatabase_test
