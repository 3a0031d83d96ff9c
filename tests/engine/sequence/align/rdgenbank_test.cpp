// The GenBank reader: entries of small texts as a table (names, residues,
// descriptions, poly-A cuts, the failures), and the residues of Debian's
// GenBank files against Biopython's reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sequence/align/seqreaders.h"
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace rdgenbank_test {

using seqfilefixture::SeqReaderTest;

// Adds nothing to the fixture but a suite name. The tests here hand a text to readText together
// with rd_gb, then look the stored sequences up by name and compare the fixture's printed and
// reported texts.
class GenbankTest : public SeqReaderTest {};

struct GbCase {
  const char* what;
  const char* text;
  const char* line;      // the command line the reader sees
  // What rd_gb must return: the number of sequences that stay, not of entries met. Two entries of
  // accession X1 give 1.
  int result;
  const char* expected;  // "name=residues" pairs separated by blanks
  const char* printed;   // a part of what was printed, or ""
  // An empty string here is a strict claim, unlike in printed: the loop then demands that nothing
  // at all was reported.
  const char* reported;  // a part of what was reported, or ""
};

// FIRST has no ACCESSION line, so its LOCUS word stays the name. SECOND has both, and AC2 wins
// over SECOND while AC3 is dropped.
const char kTwoEntries[] =
    "LOCUS       FIRST   8 bp\n"
    "DEFINITION  the first\n"
    "ORIGIN\n"
    "        1 acgtacgt\n"
    "//\n"
    "LOCUS       SECOND  4 bp\n"
    "ACCESSION   AC2 AC3\n"
    "ORIGIN\n"
    "        1 ttgg\n"
    "//\n";

// For the strip cases, a signal starting at n leaves n - 1 residues. 101 on 120 residues leaves 60
// a and 40 c and drops the 20 g; <4 leaves ACG; 3 leaves AC. A start of 21 on 8 residues would
// leave 20, more than there are, so all 8 stay and the warning quotes 20 against 8.
const GbCase kCases[] = {
    {"two entries: LOCUS names one, ACCESSION's first word the other", kTwoEntries, "read sequence", 2,
     "FIRST=ACGTACGT AC2=TTGG", "", ""},
    {"letters only, upper case; digits and blanks dropped",
     "LOCUS       L1\nORIGIN\n        1 ac gt 2 AC\n       61 n\n//\n", "read sequence", 1, "L1=ACGTACN", "", ""},
    {"the last entry may end without //", "LOCUS       L1\nORIGIN\n 1 acg\n", "read sequence", 1, "L1=ACG", "", ""},
    {"a file without ORIGIN", "LOCUS       L1 5 bp\nDEFINITION  no sequence\n//\n", "read sequence", 0, "", "",
     "[2540] wrong GenBank file"},
    {"ORIGIN only at the start of a line counts", "LOCUS       L1\n  ORIGIN\n 1 acg\n//\n", "read sequence", 0, "",
     "", "[2540] wrong GenBank file"},
    {"an empty entry is skipped with a warning",
     "LOCUS       E1\nORIGIN\n//\nLOCUS       L2\nORIGIN\n 1 gg\n//\n", "read sequence", 1, "L2=GG", "",
     " Warning> [297] skipped empty sequence E1\n"},
    {"only empty entries", "LOCUS       E1\nORIGIN\n  1 12 34\n//\n", "read sequence", 0, "", "",
     "[2543] wrong GenBank file"},
    {"an entry without name ends the reading", "ORIGIN\n 1 acgt\n//\n", "read sequence", 0, "", "", ""},
    {"two entries of one accession: the later stays",
     "LOCUS       A\nACCESSION   X1\nORIGIN\n 1 aaaa\n//\nLOCUS       B\nACCESSION   X1\nORIGIN\n 1 cc\n//\n",
     "read sequence", 1, "X1=CC", " Info> 1 sequence have same names and are overwritten\n", ""},
    {"strip cuts before a poly-A signal at 101",
     "LOCUS       P1\nFEATURES             Location/Qualifiers\n     polyA_signal    101..106\nORIGIN\n"
     "        1 aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa\n"
     "       61 cccccccccc cccccccccc cccccccccc cccccccccc gggggggggg gggggggggg\n//\n",
     "read sequence strip", 1,
     "P1=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAACCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC", "",
     ""},
    {"strip with an open start '<'",
     "LOCUS       P1\n     polyA_signal    <4..6\nORIGIN\n 1 acgtacgt\n//\n", "read sequence strip", 1,
     "P1=ACG", "", ""},
    {"a signal beyond the sequence keeps its length and warns",
     "LOCUS       P1\n     polyA_signal    21..26\nORIGIN\n 1 acgtacgt\n//\n", "read sequence strip", 1,
     "P1=ACGTACGT", "", " Warning> [298] polyA_signal is not within sequence (20 > len=8)\n"},
    {"without strip the signal is ignored",
     "LOCUS       P1\n     polyA_signal    4..6\nORIGIN\n 1 acgtacgt\n//\n", "read sequence", 1, "P1=ACGTACGT",
     "", ""},
    {"LOCUS clears the signal of the entry before",
     "LOCUS       P1\n     polyA_signal    3..6\nORIGIN\n 1 acgtacgt\n//\nLOCUS       P2\nORIGIN\n 1 acgtacgt\n//\n",
     "read sequence strip", 2, "P1=AC P2=ACGTACGT", "", ""},
};

// Runs the table through one shell, so a case must leave nothing behind that the next one could
// see. The messages carry c.what, which tells the failing row.
TEST_F(GenbankTest, EntriesOfSmallTexts) {
  for (const GbCase& c : kCases) {
    // Taken before the reading, so that the later check counts what this case added and not what
    // the store held already.
    int before = sequences();
    int r = readText("small.gb", c.text, rd_gb, c.line);
    EXPECT_EQ(r, c.result) << c.what << "\n" << reported;
    std::string expected = c.expected;
    int made = 0;
    // Walks the blank-separated pairs. In "FIRST=ACGTACGT AC2=TTGG" the first blank is at 14, so
    // the second pair starts at 15. An empty string gives no pass, and made stays 0.
    for (size_t at = 0; at < expected.size();) {
      size_t end = expected.find(' ', at);
      // The last pair has no blank after it. Left at npos, end + 1 would wrap to 0 and the loop
      // would start over without end.
      if (end == std::string::npos) end = expected.size();
      std::string pair = expected.substr(at, end - at);
      at = end + 1;
      std::string name = pair.substr(0, pair.find('='));
      EXPECT_EQ(residues(name.c_str()), pair.substr(pair.find('=') + 1)) << c.what << ": " << name;
      made++;
    }
    // An empty part is found at position 0 in whatever was printed, so a row with "" makes no
    // claim about the output.
    EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << " printed: " << printed;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << " reported: " << reported;
    if (!*c.reported) {
      EXPECT_EQ(reported, "") << c.what;
    }
    // Rows with result 0 name no sequences, and the store's count is not compared for them. The
    // table therefore says nothing about slots a failed reading may leave.
    if (c.result) {
      EXPECT_EQ(sequences() - before, made) << c.what;
    }
    // Checked after failures as well as successes: whichever way the reader ends, appendMode must
    // be 0 for the next command.
    EXPECT_EQ(sh->appendMode, 0) << c.what;
    // L1 and P1 come back in several rows. Without the clearing, a row could be judged by residues
    // that an earlier one stored.
    clearSequences();
  }
}

// The indents of the continuation lines differ in width, yet the parts join with single blanks.
// The second entry has no DEFINITION and shows that the text does not carry over.
TEST_F(GenbankTest, DefinitionLinesJoinIntoTheDescription) {
  const char text[] =
      "LOCUS       D1\n"
      "DEFINITION  Homo sapiens\n"
      "            hemoglobin beta \n"
      "               (HBB) gene.\n"
      "ACCESSION   D1X\n"
      "ORIGIN\n 1 acgt\n//\n"
      "LOCUS       D2\n"
      "ORIGIN\n 1 gg\n//\n";
  ASSERT_EQ(readText("def.gb", text, rd_gb), 2) << reported;
  // The continuation after a trailing blank gets no second one; the line
  // after the definition (ACCESSION) is read as a line of its own.
  EXPECT_EQ(description("D1X"), "Homo sapiens hemoglobin beta (HBB) gene.");
  // The description goes with its entry only.
  EXPECT_EQ(seq("D2") ? seq("D2")->de : "x", nullptr);
}

// The '-' and the '.' of NM-0001.2 both become '_' in the stored name. The name as the file has it
// is appended to the description after "Orig.name:", so it can still be found there.
TEST_F(GenbankTest, IllegalNamesKeepTheFileNameInTheDescription) {
  ASSERT_EQ(readText("x.gb", "LOCUS       L1\nDEFINITION  the entry\nACCESSION   NM-0001.2\nORIGIN\n 1 acgt\n//\n",
                     rd_gb),
            1)
      << reported;
  EXPECT_EQ(residues("NM_0001_2"), "ACGT");
  EXPECT_EQ(description("NM_0001_2"), "the entry Orig.name: NM-0001.2");
  // s_out gets the legal name, the one a later command can use.
  EXPECT_EQ(sOut(), "NM_0001_2");
}

// With a single sequence read, s_out holds that sequence's name. The 20 residues are all of a, c,
// g and t, which gives kind 2.
TEST_F(GenbankTest, OneSequenceNamesSOutAndGetsItsKind) {
  ASSERT_EQ(readText("k.gb", "LOCUS       N1\nORIGIN\n 1 acgtacgtacgtacgtacgt\n//\n", rd_gb), 1);
  EXPECT_EQ(sOut(), "N1");
  EXPECT_EQ(kind("N1"), 2);  // nucleotides
}

// The text offers 40 lines of 100 residues to a buffer that can not hold them. The reader reports
// 2541 but still returns 1: the entry stays with the lines that fitted.
TEST_F(GenbankTest, AFullTextBufferIgnoresLinesAndThenFails) {
  std::string text = "LOCUS       BIG\nORIGIN\n";
  for (int i = 0; i < 40; i++) text += "        1 " + std::string(100, 'a') + "\n";
  text += "//\n";
  // The shell's text buffer keeps room for a few lines only.
  long saved = sh->BufferSpace;
  // The limit counts from the start of scratch, so the part up to scratchTop is added first. That
  // leaves 1500 bytes beyond it, against 4000 residues in the text.
  sh->BufferSpace = (sh->scratchTop - sh->scratch) + 1500;
  int r = readText("big.gb", text, rd_gb);
  // Put back before the checks, so that they and whatever the fixture does afterwards run with the
  // normal limit.
  sh->BufferSpace = saved;
  EXPECT_EQ(r, 1) << reported;
  EXPECT_NE(reported.find("[2541] out of buffer space"), std::string::npos) << reported;
  std::string got = residues("BIG");
  // A line goes in whole or not at all, so the length is a multiple of 100. Zero would pass here
  // too, hence the lower bound that follows; the upper one allows five lines.
  EXPECT_EQ(got.size() % 100, 0u);
  EXPECT_GE(got.size(), 100u);
  EXPECT_LE(got.size(), 500u);
  EXPECT_EQ(got, std::string(got.size(), 'A'));
}

// ---- Debian's GenBank files against Biopython

TEST_F(GenbankTest, DebianFilesGiveTheResiduesBiopythonReads) {
  // Entries are paired by their position in the file, since only the residues of the peer's
  // records are compared. names tells under which name to look each one up in the store.
  struct File {
    const char* path;
    const char* package;
    std::vector<std::string> names;  // ours: the accession numbers
  } files[] = {
      {"/usr/share/EMBOSS/test/data/acn78416.genpept", "emboss-test", {"ACN78416"}},
      {"/usr/share/doc/hmmer/examples/easel/formats/genbank", "hmmer-examples", {"K03160", "M34766"}},
  };
  for (const File& f : files) {
    REQUIRE_FILE(f.path, f.package);
    std::vector<seqfilefixture::Record> peer = biopythonGenbank(f.path);
    // Has to end the test on a mismatch: the loop below indexes f.names by the peer's count and
    // would run past its end.
    ASSERT_EQ(peer.size(), f.names.size()) << f.path;
    ASSERT_EQ(readFile(f.path, rd_gb), static_cast<int>(f.names.size())) << f.path << reported;
    for (size_t i = 0; i < peer.size(); i++) {
      EXPECT_EQ(residues(f.names[i].c_str()), peer[i].second) << f.path << " " << f.names[i];
    }
  }
  // Both files' sequences are still in the store here, because the loop clears nothing between
  // them.
  EXPECT_EQ(description("ACN78416"), "galactosyltransferase A [Pasteurella multocida].");
  EXPECT_EQ(description("M34766"), "Acetobacter sp. (strain MB 58) 5S ribosomal RNA, complete sequence.");
}

}  // namespace rdgenbank_test
