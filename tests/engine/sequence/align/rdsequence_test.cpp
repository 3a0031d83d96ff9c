// Tests of the read dispatcher: the format sniffer over small texts in the
// input buffer's form (lines ending in zero bytes), the value lookup of a
// text table, and read sequence / read alignment through the command loop
// (file names, options, extensions, failures).
#include <gtest/gtest.h>

#include <string>

#include "engine/sequence/align/seqreaders.h"
#include "tests/engine/testscript.h"

namespace rdsequence_test {

// text with its line ends made zero bytes, as the file layer loads it.
std::string loaded(std::string text) {
  for (char& c : text)
    if (c == '\n') c = 0;
  return text;
}

struct SniffCase {
  const char* text;
  int format;  // SF_NONE: not recognised
};

TEST(Cksefm, FormatOfSmallTexts) {
  const SniffCase cases[] = {
      {"ab\n", SF_NONE},                                   // under 4 bytes
      {">ab", SF_NONE},                                    // 3 bytes, even with '>'
      {">abc\nACGT\n", SF_FASTA},
      {">P1;abc\nACGT*\n", SF_PIR},                        // ';' fourth
      {">P1;\n", SF_FASTA},                                // 5 bytes from the line: too short for PIR
      {">P1;a\n", SF_PIR},                                 // exactly 6
      {"note\n>F1;abc\nACGT*\n", SF_PIR},                  // the first '>' line, not the first line
      {">abc\nxx\n>P1;abc\n", SF_FASTA},                   // only the first '>' line counts
      {"ml >P1;abc\n", SF_NONE},                           // "ml " whatever follows
      {"ml LOCUS x Check: ..\n", SF_NONE},
      {"mlx LOCUS x\n", SF_GENBANK},
      {"a\nGCG Length: 4  Check: 11  ..\n\n1 ACGT\n", SF_GCG},
      {"x.msf  MSF: 4  Type: N  Check: 1 ..\n", SF_MSF},
      {"Check: 1\nsecond line ..\nMSF: 2\n", SF_MSF},      // words on different lines
      {"a Check: 1 .. LOCUS x\n", SF_GCG},                 // Check: and .. before LOCUS
      {"a Check: 1 LOCUS x\n", SF_GENBANK},                // no ".."
      {"ID   X_HUMAN\nSQ   SEQUENCE 4 AA;\n", SF_SWISS},
      {"# STOCKHOLM 1.0\n#=GF ID   kringle\n#=GF SQ   2\n", SF_SWISS},
      {"SQ   first\nID   later\n", SF_NONE},               // SQ only before ID
      {"SQ   x\nID   y\nLOCUS z\n", SF_GENBANK},
      {"LOCUS       ACN78416 \nORIGIN\n", SF_GENBANK},
      {"CLUSTAL W (1.83)\n\nA  ACGT\n", SF_NONE},           // not a public format here
      {"plain words\n", SF_NONE},
  };
  for (const SniffCase& c : cases) {
    std::string text = loaded(c.text);
    int format = -7;
    bool found = cksefm(text.data(), static_cast<long>(text.size()), &format);
    EXPECT_EQ(found, c.format != SF_NONE) << c.text;
    EXPECT_EQ(format, c.format == SF_NONE ? -7 : c.format) << c.text;
  }
}

TEST(Cksefm, LooksOnlyAtTheGivenBytes) {
  // The words after the count are not the file's.
  std::string text = loaded("plain\nLOCUS x\n");
  int format = -7;
  EXPECT_FALSE(cksefm(text.data(), 6, &format));
  EXPECT_EQ(format, -7);
  EXPECT_TRUE(cksefm(text.data(), static_cast<long>(text.size()), &format));
  EXPECT_EQ(format, SF_GENBANK);
  EXPECT_FALSE(cksefm(nullptr, 10, &format));
}

class RdSequenceTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // A file of the home with those bytes; its path.
  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = home + "/" + name;
    testshell::writeFile(path, bytes);
    return path;
  }
};

struct FailCase {
  const char* command;  // read ... with the path after it
  const char* name;
  const char* bytes;
  const char* reported;
};

TEST_F(RdSequenceTest, FailuresNameTheirCause) {
  const FailCase cases[] = {
      {"read sequence", "tiny.txt", "ab\n", "[3424] unrecognized sequence file format"},
      {"read sequence", "words.txt", "plain words\nmore\n", "[3424] unrecognized sequence file format"},
      // Not the own alignment text either.
      {"read alignment", "words.txt", "plain words\nmore\n", "[3424] unrecognized sequence file format"},
      {"read sequence", "tiny.ali", "ml x\n", "[3424] unrecognized sequence file format"},
      // SWISS-PROT text, by content, by extension and by option.
      {"read sequence", "entry.txt", "ID   X_HUMAN\nID   Y_HUMAN\nSQ   SEQUENCE 4 AA;\n",
       "[2523] this file doesn't look like a SWISSPROT-formatted sequence file"},
      {"read sequence", "entry.dat", "anything\n", "[2523] this file doesn't look like a SWISSPROT-formatted"},
      {"read sequence swiss", "entry.txt", "anything\n", "[2523] this file doesn't look like a SWISSPROT-formatted"},
  };
  for (const FailCase& c : cases) {
    std::string path = file(c.name, c.bytes);
    setInteger("i_out", -5);
    run((std::string(c.command) + " \"" + path + "\"\n").c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << " " << c.name << ": " << reported;
    EXPECT_EQ(printed.find("read from"), std::string::npos) << printed;
    EXPECT_EQ(integer("i_out"), -5) << c.name;
    // The input buffer was closed.
    EXPECT_EQ(sh->gbfibf, nullptr) << c.name;
  }
}

TEST_F(RdSequenceTest, SwissTextReadAsAlignmentFailsWithoutAMessageOfItsOwn) {
  std::string path = file("entry.txt", "ID   X_HUMAN\nSQ   SEQUENCE 4 AA;\n");
  setInteger("i_out", -5);
  run(("read alignment \"" + path + "\"\n").c_str());
  EXPECT_EQ(reported.find("[3424]"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[2796]"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), -5);
  EXPECT_EQ(sh->gbfibf, nullptr);
}

TEST_F(RdSequenceTest, MissingFilesAreReportedWithTheLabelOfTheFormat) {
  struct {
    const char* command;
    const char* label;
  } cases[] = {
      {"read sequence", "file"},           {"read alignment", "alignment"},
      {"read sequence fasta", "Fasta-seq."}, {"read sequence msf", "MSF-file"},
      {"read sequence gcg", "GCG-file"},   {"read sequence pir", "PIR-file"},
      {"read sequence swiss", "SWISSPROT-file"},
  };
  for (const auto& c : cases) {
    run((std::string(c.command) + " \"" + home + "/none/missing.txt\"\n").c_str());
    EXPECT_NE(reported.find(std::string(c.label) + " \"" + home + "/none/missing.txt\" not found"),
              std::string::npos)
        << c.command << ": " << reported;
  }
}

TEST_F(RdSequenceTest, TheDefaultExtensionOfTheKindIsTried) {
  // "tiny" is found as tiny.seq by read sequence and as tiny.ali by read
  // alignment; both hold a text of no format.
  file("tiny.seq", "ab\n");
  file("tiny.ali", "ml \n");
  for (const char* command : {"read sequence", "read alignment"}) {
    run((std::string(command) + " \"" + home + "/tiny\"\n").c_str());
    EXPECT_NE(reported.find("[3424]"), std::string::npos) << command << ": " << reported;
    EXPECT_EQ(reported.find("not found"), std::string::npos) << command << ": " << reported;
  }
}

TEST_F(RdSequenceTest, WebEntryNameComesFromTheLinkTable) {
  // The SP row's third column holds the address form; its one "%s" takes
  // the entry identifier. A "%d" there is refused, never read as a format.
  setString("s_vekhome", home);
  file("WEBLINK.tab", "key\tname\tform\nEM\tembl\thttp://db.example/em_%s.dat\nSP\tswiss\t"
                      "http://db.example/sp%d_%s.dat\n");
  run("read sequence swiss web \"P12345\"\n");
  EXPECT_NE(reported.find("\"http://db.example/sp%d_%s.dat\" of WEBLINK.tab must hold one %s and no other %"),
            std::string::npos)
      << reported;
}

// A web page's script reads no local file outside what it may read, in any
// format; nothing is made.
TEST_F(RdSequenceTest, PageScriptsReadNoOutsideFile) {
  std::string fasta = file("outside.fa", ">a\nACGT\n>b\nAC\n");
  std::string msf = file("outside.msf", "x MSF: 2 Check: 1 ..\n Name: a Len: 2\n//\na AC\n");
  for (const std::string& command : {"read sequence \"" + fasta + "\"", "read alignment fasta \"" + fasta + "\"",
                                     "read sequence \"" + msf + "\" group"}) {
    SCOPED_TRACE(command);
    setInteger("i_out", -5);
    int before = sh->nSequences;
    run((command + "\n").c_str(), CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find("a script from a web page cannot read this file"), std::string::npos) << reported;
    EXPECT_EQ(integer("i_out"), -5);
    EXPECT_EQ(sh->nSequences, before);
  }
}

struct LookupCase {
  const char* key;
  int keyColumn, valueColumn;
  const char* value;  // null: none
};

TEST_F(RdSequenceTest, Name2ValueInTab) {
  S_VATB* t = csvTable("links", "key,name,form\nEM,embl,e%s\nSP,swiss,s%s\nSP,second,t%s\n");
  ASSERT_NE(t, nullptr);
  const LookupCase cases[] = {
      {"SP", 0, 2, "s%s"},     // the first matching row
      {"EM", 0, 1, "embl"},    {"swiss", 1, 0, "SP"},  {"sp", 0, 2, nullptr},  // case counts
      {"XX", 0, 2, nullptr},   {"SP", 0, 3, nullptr},  {"SP", -1, 2, nullptr}, {"SP", 3, 0, nullptr},
      {nullptr, 0, 2, nullptr},
  };
  for (const LookupCase& c : cases) {
    const char* v = name2ValueInTab(c.key, t, c.keyColumn, c.valueColumn);
    if (c.value) {
      EXPECT_STREQ(v, c.value) << c.key;
    } else {
      EXPECT_EQ(v, nullptr) << (c.key ? c.key : "null") << " " << c.keyColumn << " " << c.valueColumn;
    }
  }
  EXPECT_EQ(name2ValueInTab("SP", nullptr, 0, 2), nullptr);
  S_VATB* empty = csvTable("nolinks", "key,name,form\n");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->nRow, 0);
  EXPECT_EQ(name2ValueInTab("SP", empty, 0, 2), nullptr);
}

}  // namespace rdsequence_test
