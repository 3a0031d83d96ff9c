// Tests of the database record parsers of Sequence: FASTA, SWISS-PROT with
// its feature table and GenBank protein records as tables of cases, the
// dispatch by file kind, and the Debian test files indexed, read back
// entry by entry and compared with what Biopython reads from them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/eval/kivfindex.h"
#include "base/values/kivstring.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace sequence_records_test {

using testsequence::lettersOf;
using testsequence::str;

// Shared by all tests because the message callback gets only the text and no pointer to a place of
// the caller. Every test that checks it has to clear it first.
std::vector<std::string> messages;
// Stores a copy, so the text need not outlive the call.
int collect(const char* text) {
  messages.push_back(text);
  return 0;
}

// texts[i], "<null>" when absent or null.
std::string textOf(const Sequence& s, int i) {
  // An empty text gives an empty string, so the expectations can tell it from a null one.
  KivString t = s.text(i);
  return t.isNull() ? "<null>" : str(t);
}

// The sites as "key range description" joined by " | ", ranges from 1.
std::string sitesOf(const Sequence& s) {
  std::string all;
  for (int i = 0; i < s.sites.size(); ++i) {
    const ASite* site = s.sites[i];
    if (i) all += " | ";
    // Positions are printed from 1, as the records count them, while ASite::contains counts from
    // 0. A site without a description still gets the blank before it, hence expected texts such as
    // "HELIX 10:12 " with a blank at the end.
    all += str(site->text(ASite::TextKey)) + " " + str(site->toString(1)) + " " +
           str(site->text(ASite::TextDescription));
  }
  return all;
}

std::string joined(const std::vector<std::string>& v) {
  std::string all;
  for (const std::string& s : v) all += (all.empty() ? "" : " | ") + s;
  return all;
}

// One record and all that must be found in the sequence after parsing. The fields are compared for
// failing records too, because a parser keeps what it stored before the failure: ">P1" without a
// line end fails but leaves the name P1.
struct Case {
  const char* text;
  bool ok;
  const char* name;
  const char* description;
  const char* accessions;
  const char* letters;  // "<null>" for no codes
  const char* sites;
  const char* messages;
};

// Runs one parser, given as a pointer to a member function, over a table. All checks are of the
// kind that continues, so one bad case does not hide the ones after it.
void checkCases(const Case* cases, int n, bool (Sequence::*parse)(const KivString&, Sequence::RecordMessage)) {
  for (int k = 0; k < n; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.text);
    Sequence s;
    // Set before the letters below so that they are encoded in it. The last check of the loop then
    // shows that the parser left the alphabet alone.
    s.setAlphabet(&AlphabetAmino::a());
    // Leftovers of an earlier record must go.
    s.texts.resizeSetAt(Sequence::TextAccessions, KivString("OLD;"));
    // Without these residues a parser that forgot to reset the codes would still pass the cases
    // that expect "<null>".
    s.fromString(KivString("WWW"));
    messages.clear();
    EXPECT_EQ((s.*parse)(KivString(c.text), collect), c.ok);
    EXPECT_EQ(textOf(s, Sequence::TextName), c.name);
    EXPECT_EQ(textOf(s, Sequence::TextDescription), c.description);
    EXPECT_EQ(textOf(s, Sequence::TextAccessions), c.accessions);
    // "<null>" stands for no codes at all and an empty string for a sequence of length 0. A FASTA
    // header without residues gives the second, a failed record the first.
    EXPECT_EQ(s.isNull() ? "<null>" : lettersOf(s), c.letters);
    EXPECT_EQ(sitesOf(s), c.sites);
    EXPECT_EQ(joined(messages), c.messages);
    EXPECT_EQ(s.alphabet, &AlphabetAmino::a());
  }
}

TEST(SequenceRecords, Fasta) {
  // Blanks, digits and the star are dropped from the residues and small letters are raised, so "AC
  // DE*" and "12 fg" give ACDEFG. The line end decides about a bare header: ">P1 x" with one is an
  // empty sequence, while ">P1" without one is a failure.
  const Case cases[] = {
      {">P1 alpha beta\n;comment\n;more\nAC DE*\n12 fg\n", true, "P1", "alpha beta", "<null>",
       "ACDEFG", "", ""},
      {">P1  \r\nAC\r\n", true, "P1", "<null>", "<null>", "AC", "", ""},
      {">P1 x\n", true, "P1", "x", "<null>", "", "", ""},
      {">P1 x\n;only comments\n", true, "P1", "x", "<null>", "", "", ""},
      // Nothing after '>': an empty sequence.
      {">\nAC\n", true, "<null>", "<null>", "<null>", "<null>", "", ""},
      {"> P1\nAC\n", true, "<null>", "<null>", "<null>", "<null>", "", ""},
      {">P1", false, "P1", "<null>", "<null>", "<null>", "", ""},
      {">P1 x\n;comment without end", false, "P1", "x", "<null>", "<null>", "", ""},
      {"P1\nAC\n", false, "<null>", "<null>", "<null>", "<null>", "", ""},
      {"", false, "<null>", "<null>", "<null>", "<null>", "", ""},
  };
  checkCases(cases, sizeof cases / sizeof *cases, &Sequence::fromFastaRecord);
}

// A 30-residue entry around the FT lines given.
std::string swissEntry(const std::string& ft) {
  // The lines in ft go in as they are, so each must bring its own line end or it would run into
  // the SQ line. The two AC lines and the two DE lines are there to be joined into one text each.
  return "ID   KINASE_HUMAN     Reviewed;         30 AA.\n"
         "AC   P12345; Q99999;\nAC   O11111;\n"
         "DE   RecName: Full=Kinase;\nDE   Flags: Precursor;\n" +
         ft +
         "SQ   SEQUENCE   30 AA;  3000 MW;  0 CRC64;\n"
         "     MAKLLALSLS FFLLLLSSVA\n     QAQQGQQGQQ\n//\n";
}

TEST(SequenceRecords, Swissprot) {
  // The entries are kept in named strings because the table stores only their c_str() pointers,
  // which must stay valid until checkCases returns.
  const std::string plain = swissEntry("");
  // "<1" and ">30" become open ends, giving :20 and 5:. "?7" keeps the position and adds a mark to
  // the description, while "?" alone leaves that end open and adds the same mark. The continuation
  // line is joined with one blank, and the blank at its end is dropped.
  const std::string ends = swissEntry(
      "FT   DOMAIN       <1     20       Left open.\n"
      "FT   REGION        5    >30       Right open.\n"
      "FT   SITE         ?7      9       Unsure start.\n"
      "FT   SITE          3     ?4\n"
      "FT   BINDING       ?      2\n"
      "FT   DISULFID      4     28       Two lines\n"
      "FT                                joined. \n");
  // The entry has 30 residues. The backwards range is reported and dropped, so its continuation
  // has no site to join and is reported as well. The ranges 1 to 40 and 31 to 31 go without a
  // message, and only the HELIX stays.
  const std::string wrong = swissEntry(
      "FT   CHAIN        30     20       Backwards.\n"
      "FT                                (orphan)\n"
      "FT   CHAIN         1     40       Past the end.\n"
      "FT   CHAIN        31     31       After the end.\n"
      "FT   HELIX        10     12\n");
  // A second sequence block makes the record fail, but the name, texts and residues of the first
  // block remain.
  const std::string twoBlocks = plain + "SQ   SEQUENCE\n     AAA\n//\n";
  // The two blanks before ID are accepted. IDX has a character where the standard wants a blank,
  // which gives the message about positions [3:5] but does not make the record fail.
  const std::string odd =
      "  ID   NAME_X\n"
      "IDX  FOO\n"
      "XX\n"
      "RN   [1]\n"
      "FT                                lost\n"
      "FT   SITE          1      1       Kept without a sequence? no.\n"
      "//\n";
  // An accession without its semicolon still gets one, so "A1" and "A2;" give "A1;A2;". The empty
  // record counts as a success that leaves everything null.
  const Case cases[] = {
      {plain.c_str(), true, "KINASE_HUMAN", "RecName: Full=Kinase; Flags: Precursor;",
       "P12345;Q99999;O11111;", "MAKLLALSLSFFLLLLSSVAQAQQGQQGQQ", "", ""},
      {ends.c_str(), true, "KINASE_HUMAN", "RecName: Full=Kinase; Flags: Precursor;",
       "P12345;Q99999;O11111;", "MAKLLALSLSFFLLLLSSVAQAQQGQQGQQ",
       "DOMAIN :20 Left open. | REGION 5: Right open. | SITE 7:9 Unsure start. [Uncertain-from] | "
       "SITE 3:4  [Uncertain-to] | BINDING :2  [Uncertain-from] | DISULFID 4:28 Two lines joined.",
       ""},
      {wrong.c_str(), true, "KINASE_HUMAN", "RecName: Full=Kinase; Flags: Precursor;",
       "P12345;Q99999;O11111;", "MAKLLALSLSFFLLLLSSVAQAQQGQQGQQ", "HELIX 10:12 ",
       "wrong FT range [30,20] omitted for KINASE_HUMAN | "
       "unknown FT continuation omitted for KINASE_HUMAN"},
      {twoBlocks.c_str(), false, "KINASE_HUMAN", "RecName: Full=Kinase; Flags: Precursor;",
       "P12345;Q99999;O11111;", "MAKLLALSLSFFLLLLSSVAQAQQGQQGQQ", "", ""},
      // Columns count from the first non-blank; without a sequence block
      // every site with positions goes at the end.
      {odd.c_str(), true, "NAME_X", "<null>", "<null>", "<null>", "",
       "line does not comply to the standard at positions [3:5]: IDX  FOO | "
       "unknown FT continuation omitted for NAME_X"},
      {"ID   ONE_TWO\nAC   A1\nAC   A2;\nSQ   x\n//\n", true, "ONE_TWO", "<null>", "A1;A2;", "", "",
       ""},
      {"", true, "<null>", "<null>", "<null>", "<null>", "", ""},
  };
  checkCases(cases, sizeof cases / sizeof *cases, &Sequence::fromSwissprotRecord);
}

// The open ends cover everything on their side.
TEST(SequenceRecords, SwissprotOpenEnds) {
  Sequence s;
  // Both lines lack a description, so only the ranges matter here.
  std::string entry = swissEntry("FT   DOMAIN       <1     20\nFT   REGION        5    >30\n");
  ASSERT_TRUE(s.fromRecord(FileFormatSwissProt, KivString(entry.c_str()), nullptr));
  ASSERT_EQ(s.sites.size(), 2);
  // contains() counts from 0, so residue 20 is position 19 and the start at residue 5 is position
  // 4. Position 20 is the first one outside the left-open site, and position 3 the last one before
  // the right-open site.
  EXPECT_TRUE(s.sites[0]->contains(0));
  EXPECT_TRUE(s.sites[0]->contains(19));
  EXPECT_FALSE(s.sites[0]->contains(20));
  EXPECT_FALSE(s.sites[1]->contains(3));
  EXPECT_TRUE(s.sites[1]->contains(4));
  EXPECT_TRUE(s.sites[1]->contains(29));
}

TEST(SequenceRecords, Genbank) {
  // The definition runs over three lines that are joined with single blanks, without the blanks at
  // the end of its first line. The accessions are split at blanks, and the residue lines lose
  // their position numbers and are raised to capitals.
  const char* full =
      "LOCUS       NP_1                 12 aa            linear   PRI 01-JAN-2000\n"
      "DEFINITION  alpha beta  \n"
      "            gamma delta\n"
      "            epsilon.\n"
      "ACCESSION   NP_1 XP_2\n"
      "VERSION     NP_1.1\n"
      "FEATURES             Location/Qualifiers\n"
      "     Protein         1..12\n"
      "\n"
      "ORIGIN      \n"
      "        1 mkvlaaggtt ww\n"
      "//\n";
  // A LOCUS line needs the name, a length and the unit aa, so bp, a missing length and a missing
  // unit all fail with nothing stored. A second ORIGIN block fails too, but by then the name and
  // the residues of the first block are in place.
  const Case cases[] = {
      {full, true, "NP_1", "alpha beta gamma delta epsilon.", "NP_1;XP_2;", "MKVLAAGGTTWW", "", ""},
      {"LOCUS       X1     1272 bp    DNA     linear   VRL\nORIGIN\n 1 acgt\n//\n", false,
       "<null>", "<null>", "<null>", "<null>", "", ""},
      {"LOCUSX 12 aa\n", false, "<null>", "<null>", "<null>", "<null>", "", ""},
      {"LOCUS       NP_1 aa\n", false, "<null>", "<null>", "<null>", "<null>", "", ""},
      {"LOCUS       NP_1   12\n", false, "<null>", "<null>", "<null>", "<null>", "", ""},
      // A unit other than aa and bp only after an accepted LOCUS line.
      {"LOCUS       NP_1 12 aa\nLOCUS  NP_2 5 residues\n", true, "NP_2", "<null>", "<null>",
       "<null>", "", ""},
      {"LOCUS       NP_1 12 residues\n", false, "<null>", "<null>", "<null>", "<null>", "", ""},
      {"LOCUS       NP_1 3 aa\nORIGIN\n 1 mkv\n//\nORIGIN\n 1 mkv\n//\n", false, "NP_1", "<null>",
       "<null>", "MKV", "", ""},
      // An unterminated block is no sequence; a value on the last line has
      // no end.
      {"LOCUS       NP_1 3 aa\nACCESSION   A1\n            A2 A3\nORIGIN\n 1 mkv\n", true, "NP_1",
       "<null>", "A1;A2;A3;", "<null>", "", ""},
      {"DEFINITION  last line\n", true, "<null>", "<null>", "<null>", "<null>", "", ""},
      {"ACCESSION   \nVERSION\n", true, "<null>", "<null>", "<null>", "<null>", "", ""},
      {"", true, "<null>", "<null>", "<null>", "<null>", "", ""},
  };
  checkCases(cases, sizeof cases / sizeof *cases, &Sequence::fromNcbiGenbankRecord);
}

TEST(SequenceRecords, DispatchByKind) {
  Sequence s;
  // The kind has no sequence parser, so the call fails. The alphabet has been switched to amino
  // acids all the same, because fromRecord sets it whatever the outcome.
  EXPECT_FALSE(s.fromRecord(FileFormatSdf, KivString(">P1\nAC\n"), nullptr));
  EXPECT_EQ(s.alphabet, &AlphabetAmino::a());
  // The parsers themselves keep the alphabet they find.
  Sequence g;
  ASSERT_TRUE(g.fromFastaRecord(KivString(">P1\nAC\n"), nullptr));
  EXPECT_EQ(g.alphabet, &AlphabetU26::a());
  // The same object and record as above, but through the dispatcher, which changes the alphabet
  // from the generic one to amino acids.
  ASSERT_TRUE(g.fromRecord(FileFormatFasta, KivString(">P1\nAC\n"), nullptr));
  EXPECT_EQ(g.alphabet, &AlphabetAmino::a());
  // A record with nothing but its LOCUS line is accepted. The object still holds P1 from the read
  // before, so the check of the name also shows that it was replaced.
  EXPECT_TRUE(g.fromRecord(FileFormatGenBank, KivString("LOCUS  P 2 aa\n"), nullptr));
  EXPECT_EQ(textOf(g, Sequence::TextName), "P");
  EXPECT_TRUE(g.fromRecord(FileFormatSwissProt, KivString("ID   Q_R\n"), nullptr));
  EXPECT_EQ(textOf(g, Sequence::TextName), "Q_R");
}

// ---- the Debian test files ----

#ifndef REQUIRE_FILE
#define REQUIRE_FILE(path, package) \
  ASSERT_EQ(access(path, R_OK), 0) << (path) << " is missing: install " << (package)
#endif

// The tests below fix values taken from these files, such as 100 entries and a first entry of 472
// residues. A different edition of the package can therefore fail them without any change in the
// parsers.
const char* const kSwiss = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char* const kGenpept = "/usr/share/EMBOSS/test/data/acn78416.genpept";
const char* const kGenbankNt = "/usr/share/EMBOSS/test/genbank/gbvrl1.seq";
const char* const kFasta = "/usr/share/EMBOSS/test/data/globins.fasta";

// What Biopython reads from path, one "name accessions residues" line per
// entry (accessions each followed by ';'); a missing Biopython fails the
// test naming its package.
std::vector<std::string> peerEntries(const std::string& path, const char* script,
                                     const char* format = "") {
  // The script stands between double quotes in the shell command, so it must not contain double
  // quotes, dollar signs or backquotes; the Python code keeps to single quotes for that reason.
  // Error output is merged into the lines read.
  std::string command =
      "/usr/bin/python3 -c \"" + std::string(script) + "\" '" + path + "' " + format + " 2>&1";
  std::vector<std::string> lines;
  if (FILE* p = popen(command.c_str(), "r")) {
    // One entry is one line, and it has to fit in the buffer together with its line end. A longer
    // one would arrive as several strings and no longer match the list of ownEntries.
    char buffer[65536];
    while (std::fgets(buffer, sizeof buffer, p)) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    pclose(p);
  }
  if (lines.empty() || lines[0].find("Error") != std::string::npos)
    ADD_FAILURE() << "Biopython read nothing from " << path << " (python3-biopython): "
                  << (lines.empty() ? "" : lines[0]);
  return lines;
}

// The printed line has to agree to the character with what ownEntries builds: name, accessions
// each followed by a semicolon, residues, with single blanks between them.
const char* const kSwissPeer =
    "import sys\n"
    "from Bio import SwissProt\n"
    "for r in SwissProt.parse(open(sys.argv[1])):\n"
    "    print(r.entry_name, ''.join(a + ';' for a in r.accessions), r.sequence)\n";
// Prints no accessions, so it is compared with ownEntries called without them. Raising the letters
// and keeping only alphabetic characters mirrors what the parsers do with residue lines.
const char* const kSeqioPeer =
    "import sys\n"
    "from Bio import SeqIO\n"
    "for r in SeqIO.parse(sys.argv[1], sys.argv[2]):\n"
    "    print(r.name, ''.join(c for c in str(r.seq).upper() if c.isalpha()))\n";

// Every entry of the file read through the index, as "name accessions
// residues" (name and residues only without accessions).
std::vector<std::string> ownEntries(const char* path, KivFileFormat expected, bool withAccessions) {
  std::vector<std::string> entries;
  FILE* f = std::fopen(path, "rb");
  // A file that cannot be opened gives an empty list, so the tests check for it with REQUIRE_FILE
  // first.
  if (!f) return entries;
  KivFindex index;
  KivFileFormat kind = FileFormatUnknown;
  // The fatal checks of the test library need a function returning void, so this one can only use
  // the kind that continues.
  EXPECT_EQ(Sequence::buildIndex(index, f, nullptr, &kind), 1);
  EXPECT_EQ(kind, expected);
  // begin(0) goes to the first entry and readRecord puts its text into index.record. After each
  // entry index.current tells whether there is another one, and a negative value ends the loop.
  for (bool more = index.begin(0); more && index.readRecord(); more = index.current >= 0) {
    Sequence s;
    EXPECT_TRUE(s.fromRecord(kind, index.record, nullptr)) << str(index.record).substr(0, 80);
    std::string line = textOf(s, Sequence::TextName);
    if (withAccessions) line += " " + textOf(s, Sequence::TextAccessions);
    entries.push_back(line + " " + lettersOf(s));
  }
  std::fclose(f);
  return entries;
}

TEST(SequenceRecordFiles, SwissprotEntries) {
  REQUIRE_FILE(kSwiss, "emboss-test");
  FILE* f = std::fopen(kSwiss, "rb");
  KivFindex index;
  KivFileFormat kind = FileFormatUnknown;
  ASSERT_EQ(Sequence::buildIndex(index, f, nullptr, &kind), 1);
  EXPECT_EQ(kind, FileFormatSwissProt);
  EXPECT_EQ(index.count(), 100);
  ASSERT_TRUE(index.begin(0));
  ASSERT_TRUE(index.readRecord());
  Sequence s;
  // The list may still hold messages of an earlier test, and the check below wants it empty.
  messages.clear();
  ASSERT_TRUE(s.fromRecord(kind, index.record, collect));
  EXPECT_EQ(joined(messages), "");
  EXPECT_EQ(s.length(), 472);
  EXPECT_EQ(textOf(s, Sequence::TextName), "CRU4_ARATH");
  EXPECT_EQ(textOf(s, Sequence::TextAccessions), "P15455;Q3E711;Q56Z11;Q9FFH7;");
  // Fatal, because the checks below index the first two sites.
  ASSERT_GE(s.sites.size(), 2);
  EXPECT_EQ(str(s.sites[0]->text(ASite::TextKey)), "SIGNAL");
  EXPECT_EQ(str(s.sites[0]->toString(1)), "1:24");
  EXPECT_EQ(str(s.sites[0]->text(ASite::TextDescription)), "By similarity.");
  // This description spans several FT lines of the file, so it also tests how continuations and
  // the /FTId line are joined.
  EXPECT_EQ(str(s.sites[1]->text(ASite::TextDescription)),
            "12S seed storage protein CRU4 alpha chain (By similarity). /FTId=PRO_0000031999.");
  std::fclose(f);

  // Opens the file again by itself and compares all entries in file order, so a missing or an
  // extra entry fails as well as a wrong one.
  std::vector<std::string> own = ownEntries(kSwiss, FileFormatSwissProt, true);
  EXPECT_EQ(own, peerEntries(kSwiss, kSwissPeer));
}

TEST(SequenceRecordFiles, GenbankAndFastaEntries) {
  REQUIRE_FILE(kGenpept, "emboss-test");
  REQUIRE_FILE(kGenbankNt, "emboss-test");
  REQUIRE_FILE(kFasta, "emboss-test");
  EXPECT_EQ(ownEntries(kGenpept, FileFormatGenBank, false), peerEntries(kGenpept, kSeqioPeer, "genbank"));
  EXPECT_EQ(ownEntries(kFasta, FileFormatFasta, false), peerEntries(kFasta, kSeqioPeer, "fasta"));

  Sequence s;
  FILE* f = std::fopen(kGenpept, "rb");
  KivFindex index;
  // The last argument is null here, as the caller already knows the kind and does not ask for it.
  ASSERT_EQ(Sequence::buildIndex(index, f, nullptr, nullptr), 1);
  ASSERT_TRUE(index.begin(0) && index.readRecord());
  ASSERT_TRUE(s.fromRecord(FileFormatGenBank, index.record, nullptr));
  EXPECT_EQ(s.length(), 225);
  EXPECT_EQ(textOf(s, Sequence::TextName), "ACN78416");
  EXPECT_EQ(textOf(s, Sequence::TextAccessions), "ACN78416;");
  EXPECT_EQ(textOf(s, Sequence::TextDescription), "galactosyltransferase A [Pasteurella multocida].");
  std::fclose(f);

  // A nucleotide record is refused.
  f = std::fopen(kGenbankNt, "rb");
  // The index still describes the protein file, so building it again has to replace those entries,
  // or begin(0) would lead to the wrong record.
  ASSERT_EQ(Sequence::buildIndex(index, f, nullptr, nullptr), 1);
  ASSERT_TRUE(index.begin(0) && index.readRecord());
  EXPECT_FALSE(s.fromRecord(FileFormatGenBank, index.record, nullptr));
  // The sequence held ACN78416 until now. A refused record must not leave the previous name
  // behind.
  EXPECT_EQ(textOf(s, Sequence::TextName), "<null>");
  std::fclose(f);
}

TEST(SequenceRecordFiles, OtherKindsNotIndexed) {
  FILE* f = std::tmpfile();
  // The second line starts with '>', but only the start of the file decides about its kind, so
  // this is not taken for FASTA.
  std::fputs("plain text\n>not at the start\n", f);
  KivFindex index;
  // Starts with a wrong value so that the check for FileFormatUnknown proves that buildIndex sets
  // the kind even when it indexes nothing.
  KivFileFormat kind = FileFormatFasta;
  EXPECT_EQ(Sequence::buildIndex(index, f, nullptr, &kind), 0);
  EXPECT_EQ(kind, FileFormatUnknown);
  EXPECT_EQ(index.count(), 0);
  std::fclose(f);
}

}  // namespace sequence_records_test
