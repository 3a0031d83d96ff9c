// The GCG reader: the residues after the header's ".." mark for small
// texts as a table, the name from the file, and Debian's prot.gcg against
// EMBOSS seqret's reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sequence/align/seqreaders.h"
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace rdgcg_test {

using seqfilefixture::SeqReaderTest;

class GcgTest : public SeqReaderTest {};

// A row passes when reading text under the name file leaves a sequence called name holding
// residues. The expected residues are upper case even where the text is lower case.
struct GcgCase {
  const char* what;
  const char* file;
  const char* text;
  const char* name;
  const char* residues;
};

// In two.gcg, "header" goes with the mark, blanks and the position number 3 are skipped, and "ac"
// joins "gt" across the line break to give ACGT.
const GcgCase kCases[] = {
    {"the header's letters before .. are dropped", "one.gcg",
     "NAME  Length: 4  Check: 1234  ..\n       1 acgt\n", "one", "ACGT"},
    {"letters after .. on its line count", "two.gcg", "header ..  ac\n 3 gt\n", "two", "ACGT"},
    {"'*' ends the sequence", "star.gcg", "h ..\n 1 MKV*LL\n 7 WW\n", "star", "MKV"},
    {"without .. the whole text is read", "plain.gcg", "acgt 5\nNN\n", "plain", "ACGTNN"},
    {"only the first .. starts the sequence", "dots.gcg", "x ..\n 1 ac..gt\n", "dots", "ACGT"},
    {"the file name made legal names it", "my-seq.gcg", "h ..\n 1 ww\n", "my_seq", "WW"},
    {"an empty sequence", "empty.gcg", "h ..\n 1 2 3\n", "empty", ""},
};

TEST_F(GcgTest, ResiduesOfSmallTexts) {
  for (const GcgCase& c : kCases) {
    // The reader returns 1 even for empty.gcg, where no letters follow the mark: an empty sequence
    // still counts as read.
    EXPECT_EQ(readText(c.file, c.text, rd_gcg), 1) << c.what << "\n" << reported;
    EXPECT_EQ(residues(c.name), c.residues) << c.what;
    // This must be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(seq(c.name), nullptr) << c.what;
    EXPECT_EQ(seq(c.name)->de, nullptr) << c.what;
    EXPECT_EQ(npseli, 1) << c.what;
    EXPECT_EQ(pseli[0], seq(c.name)) << c.what;
    EXPECT_EQ(sOut(), c.name) << c.what;
    EXPECT_EQ(reported, "") << c.what;
  }
}

TEST_F(GcgTest, AVariableOfTheNameIsTakenOver) {
  ASSERT_EQ(readText("same.gcg", "h ..\n 1 aaaa\n", rd_gcg), 1);
  // Counted after the first read, so an equal count later shows that the second read replaced the
  // sequence and added none.
  int n = sequences();
  ASSERT_EQ(readText("same.gcg", "h ..\n 1 cc\n", rd_gcg), 1) << reported;
  EXPECT_EQ(sequences(), n);
  EXPECT_EQ(residues("same"), "CC");
  EXPECT_EQ(printed.find("overwritten"), std::string::npos) << printed;
}

TEST_F(GcgTest, ANameHeldByAnotherKindFails) {
  // This makes same an integer variable, which the reader must refuse to replace, returning 0.
  run("same = 5\n");
  EXPECT_EQ(readText("same.gcg", "h ..\n 1 aaaa\n", rd_gcg), 0);
  EXPECT_NE(reported.find("[765]"), std::string::npos) << reported;
}

TEST_F(GcgTest, AFullTextBufferDropsTheLastLetters) {
  long saved = sh->BufferSpace;
  // Leaves room for 600 beyond the scratch space already in use, so the 2000 letters cannot fit.
  sh->BufferSpace = (sh->scratchTop - sh->scratch) + 600;
  int r = readText("brim.gcg", "h ..\n" + std::string(2000, 'a') + "\n", rd_gcg);
  // Restored before the checks, so that later work has the full buffer again.
  sh->BufferSpace = saved;
  EXPECT_EQ(r, 1);
  std::string got = residues("brim");
  // The exact cut is left open; the read succeeds with a shortened, non-empty sequence.
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), 600u);
}

TEST_F(GcgTest, ProtGcgGivesTheResiduesSeqretReads) {
  const char* path = "/usr/share/EMBOSS/test/data/prot.gcg";
  REQUIRE_FILE(path, "emboss-test");
  std::vector<seqfilefixture::Record> peer = seqretRecords("gcg", path);
  ASSERT_EQ(peer.size(), 1u);
  ASSERT_EQ(readFile(path, rd_gcg), 1) << reported;
  EXPECT_EQ(residues("prot"), peer[0].second);
  // The fixed length keeps two equally empty or truncated readings from passing as agreement.
  EXPECT_EQ(residues("prot").size(), 100u);
  EXPECT_EQ(kind("prot"), 0);  // amino acids
}

}  // namespace rdgcg_test
