// The MSF reader: headers, block lines and their bounds for small texts as
// a table (gapped rows, lengths, the failures), the alignment's name and
// the group form, and Debian's MSF files against EMBOSS seqret's reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sequence/align/seqdistance.h"
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace rdmsf_test {

using seqfilefixture::SeqReaderTest;

// Adds the call form for rd_msf to the fixture. The tests then look at the alignment by its name
// and at its sequences, maps and distances.
class MsfTest : public SeqReaderTest {
protected:
  // Binds the arguments of rd_msf in a lambda, as readText takes a reader without parameters. The
  // second argument is true throughout, and the command line stays "read alignment" even for the
  // group form. With a null name the alignment is called after the file: f.msf gives f.
  int readMsf(const std::string& file, const std::string& text, bool group = false, const char* name = nullptr) {
    return readText(file, text, [&] { return rd_msf(group, true, name); }, "read alignment");
  }
};

// The 6 of this header does not set the width of the rows: bodies whose largest Len: is 4 give
// rows of 4 columns. Bodies may therefore use other lengths without a header of their own.
const char kHeader[] = "PileUp\n\n   MSF:  6  Type: N    Check:  1234   ..\n\n";

struct MsfCase {
  const char* what;
  const char* body;      // after kHeader
  int result;
  // Three forms: name=row pairs in header order, "-" for no alignment, and an empty string, which
  // makes the loop skip the comparison.
  const char* rows;      // the alignment "t" as name=row pairs, "-" for none
  // An empty string demands that nothing was reported, so the successful rows also prove the
  // absence of warnings.
  const char* reported;  // a part of what was reported, or ""
};

// The largest Len: gives the width, and a sequence's own Len: bounds its residues. With a at 3 and
// b at 6, a's ACGTAC becomes ACG---. With both at 4, AC..GT is cut to AC--, as gaps use up columns
// too. Lines of later blocks append to their row: "AC G" and then "T.G" give ACGT-G.
const MsfCase kCases[] = {
    {"'.' and '-' are gaps", " Name: a Len: 6\n Name: b Len: 6\n//\na AC.GT-\nb ACGTTT\n", 2, "a=AC-GT- b=ACGTTT",
     ""},
    {"blocks follow one another; blanks and digits are skipped",
     " Name: a Len: 6\n Name: b Len: 6\n//\n   1\na AC G\nb AC T\n\na T.G\nb TTA\n", 2, "a=ACGT-G b=ACTTTA", ""},
    {"a flag word between name and Len:", " Name: a oo  Len:  6\n Name: b oo  Len:  6\n//\na ACGTAC\nb AC..AC\n", 2,
     "a=ACGTAC b=AC--AC", ""},
    {"'~' is a gap like '.'", " Name: a Len: 6\n Name: b Len: 6\n//\na ~~GTAC\nb ACGT~~\n", 2, "a=--GTAC b=ACGT--",
     ""},
    {"a.b in a block matches the legal name a_b", " Name: a.b Len: 6\n Name: c Len: 6\n//\na.b ACGTAC\nc ACGTAA\n",
     2, "a_b=ACGTAC c=ACGTAA", ""},
    {"a word of another length matches no name", " Name: a Len: 6\n//\nab CCCCCC\na ACGTAC\n", 1, "a=ACGTAC", ""},
    {"lower case is stored in upper case", " Name: a Len: 4\n Name: b Len: 4\n//\na acgt\nb ac.t\n", 2,
     "a=ACGT b=AC-T", ""},
    {"columns no block reached stay gaps", " Name: a Len: 6\n Name: b Len: 4\n//\na ACGTAC\nb ACGT\n", 2,
     "a=ACGTAC b=ACGT--", ""},
    {"block lines in another order than the headers", " Name: a Len: 4\n Name: b Len: 4\n Name: c Len: 4\n//\n"
     "c CCCC\na AAAA\nb GGGG\n\nb T\n", 3, "a=AAAA b=GGGG c=CCCC", ""},
    {"a row that stops before the others ends in gaps",
     " Name: a Len: 6\n Name: b Len: 6\n//\na AC\nb AC\n\nb GT\n", 2, "a=AC---- b=ACGT--", ""},
    {"residues beyond Len are dropped", " Name: a Len: 3\n Name: b Len: 6\n//\na ACGTAC\nb ACGTAC\n", 2,
     "a=ACG--- b=ACGTAC", ""},
    {"columns beyond the largest Len are dropped", " Name: a Len: 4\n Name: b Len: 4\n//\na AC..GT\nb ACGTAC\n", 2,
     "a=AC-- b=ACGT", ""},
    {"no Name: line", "  Check: 5\n//\na ACGT\n", 0, "-", "[2529] missing sequence headers in the msf file "},
    {"Name: lines without Len:", " Name: a\n Name: b Check: 3\n//\na ACGT\n", 0, "-",
     "[2530] missing sequence headers in the msf file "},
    {"no // line", " Name: a Len: 4\na ACGT\n", 0, "-", "[2531] can not identify legal sequences in a file"},
    {"Len: 0 everywhere", " Name: a Len: 0\n//\na ACGT\n", 0, "-",
     "[2531] can not identify legal sequences in a file"},
    {"a sequence without residues", " Name: a Len: 4\n Name: b Len: 4\n//\na ACGT\nb ....\n", 0, "-",
     "[2532] sequence b has zero length in alignment file "},
    {"a header repeated", " Name: a Len: 4\n Name: a Len: 4\n//\na ACGT\na ACGT\n", 0, "-",
     "[2532] sequence "},
    {"a Len: far beyond the file is bounded by its bytes", " Name: a Len: 2000000000\n//\na ACGT\n", 1, "", ""},
    {"a negative Len: holds nothing", " Name: a Len: -5\n Name: b Len: 4\n//\na AC\nb ACGT\n", 0, "-",
     "[2532] sequence a has zero length in alignment file "},
};

// Puts the bodies behind kHeader and reads them in one shell, one after another.
TEST_F(MsfTest, HeadersAndBlocksOfSmallTexts) {
  for (const MsfCase& c : kCases) {
    // All texts go under the same file name, so the alignment is "t" in every case, and one left
    // over from the case before would be taken for this one's.
    int r = readMsf("t.msf", std::string(kHeader) + c.body);
    EXPECT_EQ(r, c.result) << c.what << "\n" << reported;
    // Skipped for the Len: of 2000000000, where the width follows from the size of the file and a
    // fixed row would have to change with the text.
    if (*c.rows) {
      EXPECT_EQ(rows("t"), c.rows) << c.what;
    }
    if (*c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << " reported: " << reported;
    } else {
      EXPECT_EQ(reported, "") << c.what;
    }
    EXPECT_EQ(sh->appendMode, 0) << c.what;
    // Earlier cases have made alignments, so this also shows that after a failure cual does not
    // point to one of those.
    if (!r) {
      EXPECT_EQ(cual, nullptr) << c.what;
    }
    // Needed for the lookup by "t" and for names such as a and b, which nearly all bodies share.
    clearSequences();
  }
}

// a_b and a.b have the same legal form, a_b. The block lines must be matched by the names as the
// file writes them; matching by the legal form would give both lines to one row.
TEST_F(MsfTest, HeaderNamesWhoseLegalFormsCoincideEachFindTheirRows) {
  const char body[] = " Name: a_b Len: 4\n Name: a.b Len: 4\n//\na_b ACGT\na.b CCGG\n";
  ASSERT_EQ(readMsf("legal.msf", std::string(kHeader) + body), 2) << reported;
  const S_VAAL* a = ali("legal");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->nseq, 2);
  // Two sequences must exist. If the second had overwritten the first under the shared name, both
  // rows would point to the same one.
  EXPECT_NE(a->se[0], a->se[1]);
  EXPECT_EQ(std::string(a->se[0]->name), "a_b");
  EXPECT_EQ(gapped(a, 0), "ACGT");
  EXPECT_EQ(gapped(a, 1), "CCGG");
}

// A Len: is a claim of the file, and sizing the rows by 2000000000 would ask for gigabytes. A file
// can not hold more residues than bytes, so its size is a sufficient bound.
TEST_F(MsfTest, ABoundedLenSizesTheRowsByTheFile) {
  const std::string text = std::string(kHeader) + " Name: a Len: 2000000000\n Name: b Len: 4\n//\na ACGT\nb AC-T\n";
  ASSERT_EQ(readMsf("big.msf", text), 2) << reported;
  const S_VAAL* a = ali("big");
  ASSERT_NE(a, nullptr);
  // The exact width is left open. That is why row a is compared by its first four columns and row
  // b is padded to whatever length came out.
  EXPECT_LE(a->length, static_cast<int>(text.size()));
  EXPECT_EQ(gapped(a, 0).substr(0, 4), "ACGT");
  EXPECT_EQ(gapped(a, 1), "AC-T" + std::string(static_cast<size_t>(a->length) - 4, '-'));
}

// Follows one small alignment through all that is built from it: the rows' links to the stored
// sequences, the column maps, the distances and the selection count.
TEST_F(MsfTest, TheAlignmentHoldsTheSequencesMapsAndDistances) {
  const char body[] = " Name: x Len: 4\n Name: y Len: 4\n Name: z Len: 4\n//\nx ACGT\ny ACGA\nz A.GT\n";
  ASSERT_EQ(readMsf("three.msf", std::string(kHeader) + body), 3) << reported;
  S_VAAL* a = ali("three");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cual, a);
  EXPECT_EQ(a->nseq, 3);
  EXPECT_EQ(a->length, 4);
  // The rows point to the sequences of the store itself, in header order, and are no copies.
  EXPECT_EQ(a->se[0], seq("x"));
  EXPECT_EQ(a->se[2], seq("z"));
  EXPECT_EQ(residues("z"), "AGT");
  EXPECT_EQ(seq("z")->length, 3);
  // A map gives the residue index for each column, and -1 for a gap. A.GT has three residues, so
  // column 2 holds residue 1 and column 3 residue 2.
  const int zmap[] = {0, -1, 1, 2};
  for (int c = 0; c < 4; c++) EXPECT_EQ(a->al[2][c], zmap[c]) << c;
  ASSERT_NE(a->m1, nullptr);
  // x and y differ in the last of four columns, a share of 0.25, which dayhoff_di turns into the
  // stored distance.
  EXPECT_FLOAT_EQ(a->m1[0][1], dayhoff_di(0.25f));  // 3 of 4 alike
  EXPECT_FLOAT_EQ(a->m1[0][0], 0.0f);
  EXPECT_EQ(npseli, 3);
  EXPECT_EQ(kind("x"), 2);
}

// A name argument takes the place of the file's base name, so no alignment f comes to be. With one
// sequence read, s_out still names the sequence and not the alignment.
TEST_F(MsfTest, TheNameArgumentNamesTheAlignment) {
  ASSERT_EQ(readMsf("f.msf", std::string(kHeader) + " Name: a Len: 2\n//\na AC\n", false, "mine"), 1) << reported;
  EXPECT_NE(ali("mine"), nullptr);
  EXPECT_EQ(ali("f"), nullptr);
  EXPECT_EQ(sOut(), "a");  // one sequence
}

TEST_F(MsfTest, ABusyBaseNameGetsItsLastCharacterReplacedByADigit) {
  // Both names now belong to variables and can not be given to an alignment: busy is the base name
  // of the first file, busz the name argument of the second reading.
  run("busy = 1\nbusz = 2\n");
  const std::string text = std::string(kHeader) + " Name: a Len: 2\n Name: b Len: 2\n//\na AC\nb AG\n";
  ASSERT_EQ(readMsf("busy.msf", text), 2) << reported;
  EXPECT_NE(ali("bus0"), nullptr);
  EXPECT_EQ(reported, "");
  // A name argument held by another kind falls back to the base name too.
  ASSERT_EQ(readMsf("alix.msf", text, false, "busz"), 2) << reported;
  EXPECT_NE(ali("ali0"), nullptr);
}

// In this form the reader stores the sequences without their gaps, so "A-" leaves A, and counts
// them in npseli. It makes no alignment and leaves cual null.
TEST_F(MsfTest, TheGroupFormGivesSequencesButNoAlignment) {
  const std::string text = std::string(kHeader) + " Name: a Len: 2\n Name: b Len: 2\n//\na AC\nb A-\n";
  ASSERT_EQ(readMsf("g.msf", text, true), 2) << reported;
  EXPECT_EQ(ali("g"), nullptr);
  EXPECT_EQ(cual, nullptr);
  EXPECT_EQ(residues("a"), "AC");
  EXPECT_EQ(residues("b"), "A");
  EXPECT_EQ(npseli, 2);
}

// The second reading replaces a and b while the alignment of the first still refers to them. Its
// rows and maps have to match the new sequences afterwards.
TEST_F(MsfTest, ReadingAgainReplacesTheAlignmentSoundly) {
  const std::string text = std::string(kHeader) + " Name: a Len: 4\n Name: b Len: 4\n//\na ACGT\nb AC-T\n";
  ASSERT_EQ(readMsf("again.msf", text), 2) << reported;
  ASSERT_EQ(readMsf("again.msf", text), 2) << reported;
  // Looked up after the second reading, since a pointer from before it could refer to the replaced
  // alignment.
  const S_VAAL* a = ali("again");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->nseq, 2);
  EXPECT_EQ(gapped(a, 0), "ACGT");
  EXPECT_EQ(gapped(a, 1), "AC-T");
  // Every alignment's maps stay within its members.
  for (int i = 0; i < sh->nAlignments; i++)
    for (int k = 0; sh->vaal[i].al && k < sh->vaal[i].nseq; k++) gapped(&sh->vaal[i], k);
}

// The first file gives a six residues, the second two. A map of the first alignment that still led
// to residue 5 of a would point past the end of the new sequence.
TEST_F(MsfTest, ASequenceOfAnotherAlignmentIsReplacedSoundly) {
  const std::string one = std::string(kHeader) + " Name: a Len: 6\n Name: b Len: 6\n//\na ACGTAC\nb ACGTAA\n";
  ASSERT_EQ(readMsf("first.msf", one), 2) << reported;
  const std::string two = std::string(kHeader) + " Name: a Len: 2\n Name: c Len: 2\n//\na AC\nc AG\n";
  ASSERT_EQ(readMsf("second.msf", two), 2) << reported;
  // Walks the rows of every alignment that has maps, not just of the second, because the first is
  // the one whose member was replaced. The rows themselves are not compared here.
  for (int i = 0; i < sh->nAlignments; i++)
    for (int k = 0; sh->vaal[i].al && k < sh->vaal[i].nseq; k++) gapped(&sh->vaal[i], k);
  const S_VAAL* second = ali("second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(gapped(second, 0), "AC");
  EXPECT_EQ(second->se[0]->length, 2);
}

// ---- Debian's MSF files against seqret

TEST_F(MsfTest, DebianFilesGiveTheRowsSeqretReads) {
  // alignment is the base name of the file without .msf or .gz, under which the reader is expected
  // to store it.
  struct File {
    const char* path;
    const char* package;
    const char* alignment;
  } files[] = {
      {"/usr/share/EMBOSS/test/data/dna.msf", "emboss-test", "dna"},
      {"/usr/share/EMBOSS/test/data/opsd.msf", "emboss-test", "opsd"},
      {"/usr/share/doc/t-coffee/examples/proteases_small.msf.gz", "t-coffee-examples", "proteases_small"},
  };
  for (const File& f : files) {
    REQUIRE_FILE(f.path, f.package);
    std::string path = f.path;
    // The length is tested first, since size() - 3 is unsigned and would wrap for a shorter path.
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
      // The unpacked copy is named after the alignment, because the reader takes the alignment's
      // name from the file. Reader and peer then get the same plain bytes.
      std::string plain = home + "/" + f.alignment + ".msf";
      std::string errors;
      testshell::runIn(home, "gzip -dc '" + path + "' > '" + plain + "'", &errors);
      path = plain;
    }
    std::vector<seqfilefixture::Record> peer = seqretRecords("msf", path);
    // Guards against a peer that read nothing or one row, where the comparisons below would prove
    // little.
    ASSERT_GT(peer.size(), 1u) << path;
    ASSERT_EQ(readFile(path, [] { return rd_msf(false, true, nullptr); }, "read alignment"),
              static_cast<int>(peer.size()))
        << path << reported;
    const S_VAAL* a = ali(f.alignment);
    ASSERT_NE(a, nullptr) << path;
    ASSERT_EQ(a->nseq, static_cast<int>(peer.size()));
    for (int k = 0; k < a->nseq; k++) {
      EXPECT_EQ(gapped(a, k), peer[static_cast<size_t>(k)].second) << path << " " << a->se[k]->name;
      // The peer's row without its gaps must equal the stored sequence. This checks the residues
      // apart from the column maps that gapped goes through.
      std::string plain = peer[static_cast<size_t>(k)].second;
      plain.erase(std::remove(plain.begin(), plain.end(), '-'), plain.end());
      EXPECT_EQ(std::string(a->se[k]->se), plain) << path;
    }
  }
  // Names with '|' are legal with '_' and still match their block lines.
  ASSERT_NE(seq("sp_Q06606_GRZ2_RAT"), nullptr);
  // Sequences of all the files are still in the store, as the loop does not clear between them.
  EXPECT_EQ(seq("MSFM2")->length, 116);
}

}  // namespace rdmsf_test
