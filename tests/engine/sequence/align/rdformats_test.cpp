// GenBank, GCG and MSF files through read sequence and read alignment as
// a user gives them: the format found by extension, option or sniffing,
// the summary line, i_out, and what the reader made of Debian's files and
// of small texts.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/sequence/align/seqfilefixture.h"

namespace rdformats_test {

using seqfilefixture::SeqReaderTest;

class ReadFormatsTest : public SeqReaderTest {};

const char kEmboss[] = "/usr/share/EMBOSS/test/data/";
const char kHmmerGenbank[] = "/usr/share/doc/hmmer/examples/easel/formats/genbank";

struct CommandCase {
  const char* command;  // read ... with "%s" for the file's path
  const char* path;     // a Debian file, or a name in the home for text
  const char* text;     // the file's text, null for a Debian file
  const char* printed;  // a part of what was printed ("%s": the path)
  long long count;      // i_out afterwards, -5: the read failed
  const char* check;    // "name=residues" of one sequence, or ""
  const char* reported; // a part of what was reported, or ""
};

const CommandCase kCases[] = {
    {"read alignment \"%s\"", "/usr/share/EMBOSS/test/data/dna.msf", nullptr,
     " Info> 3 sequences and one alignment dna (s_out) read from %s\n", 3, "", ""},
    {"read sequence \"%s\"", "/usr/share/EMBOSS/test/data/opsd.msf", nullptr, " Info> 2 sequences read from %s\n", 2,
     "", ""},
    {"read sequence \"%s\"", "/usr/share/EMBOSS/test/data/acn78416.genpept", nullptr,
     " Info> sequence ACN78416 read from %s\n", 1, "", ""},
    {"read sequence \"%s\"", kHmmerGenbank, nullptr, " Info> 2 sequences read from %s\n", 2, "", ""},
    {"read sequence \"%s\"", "/usr/share/EMBOSS/test/data/prot.gcg", nullptr, " Info> sequence prot read from %s\n",
     1, "", ""},
    // Small texts: the extension, the option word or the text decides.
    {"read sequence \"%s\" strip", "cut.gb", "LOCUS       CUT\n     polyA_signal    5..9\nORIGIN\n 1 acgtacgt\n//\n",
     " Info> sequence CUT read from %s\n", 1, "CUT=ACGT", ""},
    {"read sequence \"%s\"", "nostrip.gb", "LOCUS       CUT\n     polyA_signal    5..9\nORIGIN\n 1 acgtacgt\n//\n",
     " Info> sequence CUT read from %s\n", 1, "CUT=ACGTACGT", ""},
    {"read sequence \"%s\"", "noorigin.gb", "LOCUS       L1  5 bp\nDEFINITION  none\n//\n", "", -5, "",
     "[2540] wrong GenBank file"},
    {"read sequence \"%s\"", "twice.gb",
     "LOCUS       A\nACCESSION   X\nORIGIN\n 1 aaaa\n//\nLOCUS       B\nACCESSION   X\nORIGIN\n 1 cc\n//\n",
     " Info> 1 sequence have same names and are overwritten\n Info> sequence X read from %s\n", 1, "X=CC", ""},
    {"read sequence \"%s\"", "short.gcg", "S  Length: 4  Check: 1  ..\n 1 acgt\n", " Info> sequence short read from %s\n",
     1, "short=ACGT", ""},
    {"read sequence gcg \"%s\"", "short.txt", "S  Length: 4  Check: 1  ..\n 1 ac\n", " Info> sequence short read from %s\n",
     1, "short=AC", ""},
    {"read alignment \"%s\"", "pair.msf", "P MSF: 4 Check: 1 ..\n Name: a.b oo Len: 4\n Name: c Len: 4\n//\na.b AC~~\nc ACGT\n",
     " Info> 2 sequences and one alignment pair (s_out) read from %s\n", 2, "a_b=AC", ""},
    // With group the reader forms no alignment: the dispatcher makes the
    // group, except for a file it sniffed as MSF.
    {"read alignment \"%s\" group", "grp.msf", "P MSF: 4 Check: 1 ..\n Name: a Len: 2\n Name: b Len: 2\n//\na AC\nb GG\n",
     " Info> 2 sequences and sequence group 'grp' read from %s\n", 2, "b=GG", ""},
    {"read alignment \"%s\" group", "grp.txt", "P MSF: 4 Check: 1 ..\n Name: a Len: 2\n Name: b Len: 2\n//\na AC\nb GG\n",
     " Info> 2 sequences read from %s\n", 2, "b=GG", ""},
    {"read alignment msf \"%s\"", "hdr.txt", "P MSF: 4 Check: 1 ..\n//\na AC\n", "", -5, "",
     "[2529] missing sequence headers in the msf file "},
};

TEST_F(ReadFormatsTest, FilesThroughTheReadCommand) {
  for (const CommandCase& c : kCases) {
    std::string path = c.path;
    if (c.text) {
      path = home + "/" + c.path;
      testshell::writeFile(path, c.text);
    } else {
      REQUIRE_FILE(c.path, path.find("hmmer") != std::string::npos ? "hmmer-examples" : "emboss-test");
    }
    std::string command = c.command;
    command.replace(command.find("%s"), 2, path);
    std::string expected = c.printed;
    if (expected.find("%s") != std::string::npos) expected.replace(expected.find("%s"), 2, path);
    setInteger("i_out", -5);
    run((command + "\n").c_str());
    EXPECT_NE(printed.find(expected), std::string::npos) << command << " printed: " << printed;
    EXPECT_EQ(integer("i_out"), c.count) << command;
    if (*c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << command << " reported: " << reported;
    } else {
      EXPECT_EQ(reported, "") << command;
    }
    std::string check = c.check;
    if (!check.empty()) {
      std::string name = check.substr(0, check.find('='));
      EXPECT_EQ(residues(name.c_str()), check.substr(check.find('=') + 1)) << command;
    }
    EXPECT_EQ(sh->gbfibf, nullptr) << command;
    clearSequences();
  }
}

TEST_F(ReadFormatsTest, AnMsfFileReadWithGroupGetsAGroupWithoutColumnMaps) {
  std::string path = home + "/nogroup.msf";
  testshell::writeFile(path, "P MSF: 4 Check: 1 ..\n Name: a Len: 2\n Name: b Len: 2\n//\na AC\nb GG\n");
  run(("read alignment \"" + path + "\" group\n").c_str());
  const S_VAAL* g = ali("nogroup");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->al, nullptr);
  EXPECT_EQ(g->nseq, 2);
  EXPECT_EQ(sh->nAlignments - sh->nSysAlignments, 1);
  EXPECT_EQ(reported, "");
}

TEST_F(ReadFormatsTest, AGenbankReadKeepsTheStoreAndItsLinksValid) {
  // An alignment made before, and a read large enough to grow the store.
  std::string msf = home + "/before.msf";
  testshell::writeFile(msf, "P MSF: 4 Check: 1 ..\n Name: a Len: 4\n Name: b Len: 4\n//\na ACGT\nb AC-T\n");
  run(("read alignment \"" + msf + "\"\n").c_str());
  ASSERT_NE(ali("before"), nullptr) << reported;
  std::string gb;
  const int n = sh->MnSequences + 10;
  for (int i = 0; i < n; i++) gb += "LOCUS       G" + std::to_string(i) + "\nORIGIN\n 1 acgt\n//\n";
  std::string path = home + "/many.gb";
  testshell::writeFile(path, gb);
  run(("read sequence \"" + path + "\"\n").c_str());
  EXPECT_EQ(integer("i_out"), n) << reported;
  EXPECT_NE(printed.find(" Info> auto-increased the MnSequences limit from "), std::string::npos) << printed;
  const S_VAAL* a = ali("before");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->se[0], seq("a"));
  EXPECT_EQ(gapped(a, 1), "AC-T");
  EXPECT_EQ(residues(("G" + std::to_string(n - 1)).c_str()), "ACGT");
}

}  // namespace rdformats_test
