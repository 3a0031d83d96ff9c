// The SWISS-PROT reader: small entries as a table (field lists and the
// line-code table, features as sites, the feature mask and secondary
// structure, names, the failures), Debian's seq.dat against Biopython
// through the command loop, and the address of a swiss web entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/rdswiss.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/sequence/align/sitelist.h"
#include "engine/shell/interp/cmfile.h"
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace rdswiss_test {

using seqfilefixture::SeqReaderTest;

// Fixture whose readSwiss puts a text through rdSwiss and whose summary flattens the resulting
// sequence into one string, so a case can check residues, masks, sites and records with a single
// comparison. A missing part adds nothing to the string, so an unexpected mask or site fails a
// case just as a missing one does.
class SwissTest : public SeqReaderTest {
protected:
  // Fields go over as a count and a pointer. For an empty list the count is 0 and data() may be
  // null, so the reader has to go by the count.
  int readSwiss(const std::string& text, const std::vector<const char*>& fields) {
    return readText("t.dat", text, [&] { return rdSwiss(static_cast<int>(fields.size()), fields.data()); });
  }
  // What the reader left of sequence name: its residues, then the parts it
  // has: description, feature mask, secondary structure, sites (kind,
  // range, key, description, points) and extra records.
  static std::string summary(const char* name) {
    // A sequence that does not exist gives "-", which keeps it apart from one that exists with
    // nothing but residues.
    const S_VASE* s = seq(name);
    if (!s) return "-";
    std::string t = residues(name);
    if (s->de) t += " de=" + std::string(s->de);
    // Masks, sites and extra records all hang on the extension. A null one is normal for an entry
    // without features or kept lines, and the summary then ends after the description.
    const S_SEEX* x = s->seex;
    if (!x) return t;
    if (x->ftmask) t += " ft=" + std::string(x->ftmask);
    if (x->ss) t += " ss=" + std::string(x->ss);
    for (const S_SWFT* f = x->sites; f; f = f->next) {
      // The low four bits of ftclass are printed right after the kind letter: kind B, class 2,
      // from 2 to 2 and key BINDING give "[B2 2-2 BINDING]". Higher bits are masked off and do not
      // show in the summary.
      t += " [" + std::string(1, f->kind) + std::to_string(f->ftclass & 15) + " " + std::to_string(f->from) + "-" +
           std::to_string(f->to) + " " + f->key;
      if (f->de) t += " '" + std::string(f->de) + "'";
      // Printed only when not 0. In the expected texts a DISULFID carries " p2" while a THIOLEST
      // shows nothing here, although the mask numbers both ends of both.
      if (sitePoints(f)) t += " p" + std::to_string(sitePoints(f));
      if (f->flags & SITE_OPEN_START) t += " <";
      if (f->flags & SITE_OPEN_END) t += " >";
      t += "]";
    }
    // Records appear in list order, so the expected strings also fix the order in which the reader
    // appends them. Continuation lines of one record are joined by a line feed inside its text.
    for (const S_SEFD* e = x->extra; e; e = e->next) t += " {" + std::string(e->code) + ":" + e->text + "}";
    if (x->xref) t += " xref";
    return t;
  }
};

// An entry X of ten residues around the lines given.
std::string entry(const std::string& lines, const std::string& name = "X") {
  // The given lines stand between ID and SQ because the reader refuses DE, FT, DR or SQ lines that
  // come before the first ID. The blank inside the residues is there to be dropped: "ACDEF GHIKL"
  // must come out as ACDEFGHIKL.
  return "ID   " + name + "  STANDARD;      PRT;    10 AA.\n" + lines + "SQ   SEQUENCE 10 AA;\n     ACDEF GHIKL\n//\n";
}

// A feature line in the column layout of the files: key from column 6,
// positions right-aligned to columns 20 and 27, text from column 35.
std::string ft(const char* key, const char* from, const char* to, const char* text = "") {
  // The fixed columns take 34 characters, so about 164 remain for the text. A longer text would be
  // cut by snprintf together with its line feed, and the next line of the entry would run into
  // this one.
  char buf[200];
  // Positions are strings rather than numbers so that cases can pass "<1", ">10", "?" or "1e30" in
  // the right columns.
  std::snprintf(buf, sizeof buf, "FT   %-8s  %5s  %5s       %s\n", key, from, to, text);
  return buf;
}

const char kTwenty[] = "ACDEFGHIKLMNPQRSTVWY";

// An entry X of twenty residues.
std::string entry20(const std::string& lines) {
  // Twenty residues give room for ranges that overlap or lie side by side, such as REPEAT 5-20
  // around NP_BIND 8-12.
  return "ID   X  STANDARD;      PRT;    20 AA.\n" + lines + "SQ   SEQUENCE 20 AA;\n     ACDEFGHIKL MNPQRSTVWY\n//\n";
}

// One reading of one text. The text is a std::string because the entry helpers build most of them
// at start-up.
struct SwissCase {
  const char* what;
  std::string text;
  std::vector<const char*> fields;
  // The value rdSwiss returns, 0 for a failed reading. It can be 1 while X is missing, as when the
  // entry a_B is stored as sa_B.
  int result;
  const char* expected;  // summary of X, "-" for none
  // An empty string is a demand of its own: nothing at all may be reported.
  const char* reported;  // a part of what was reported, or ""
};

// Shared by the field list cases. The repeated DE, RL and DR lines show how lines are joined, a
// blank for the description and a line feed for records; RN, RA and RL answer to "R?" and OS to
// "?S". It has to stay above kCases, whose initialisation reads it.
const std::string kRefs =
    "AC   P1; P2;\nDE   A protein\nDE   of ten residues.\nRN   [1]\nRA   Smith J.;\nRL   J. Mol. Biol.\nRL   1:2(1999).\n"
    "OS   Homo sapiens.\nKW   Kinase.\nDR   EMBL; X1; -.\nDR   PDB; 1ABC; -.\n";

// Masks hold one character per residue, counted from 1. HELIX 2-6, STRAND 8-8 and TURN 9-10 give
// "_HHHHH_B.." and ten more underscores. In the feature mask the narrower of two ranges wins in
// either order, but a one-residue site gives way: METAL at 3 is covered by REPEAT 2-4, and BINDING
// at 3 then finds its residue painted. Clipping touches the mask alone: REPEAT 8-14 on ten
// residues paints 8 to 10 and stays 8-14 in the list.
const SwissCase kCases[] = {
    {"no field list: the description, the DR lines as one record", entry(kRefs), {}, 1,
     "ACDEFGHIKL de=A protein of ten residues. {DR:EMBL; X1; -.\nPDB; 1ABC; -.} xref", ""},
    {"RN keeps the RN lines", entry(kRefs), {"RN"}, 1,
     "ACDEFGHIKL de=A protein of ten residues. {RN:[1]} {DR:EMBL; X1; -.\nPDB; 1ABC; -.} xref", ""},
    {"R? keeps every code beginning with R, continuation lines joined", entry(kRefs), {"R?"}, 1,
     "ACDEFGHIKL de=A protein of ten residues. {RN:[1]} {RA:Smith J.;} {RL:J. Mol. Biol.\n1:2(1999).} "
     "{DR:EMBL; X1; -.\nPDB; 1ABC; -.} xref",
     ""},
    {"?S keeps every code ending with S", entry(kRefs), {"?S"}, 1,
     "ACDEFGHIKL de=A protein of ten residues. {OS:Homo sapiens.} {DR:EMBL; X1; -.\nPDB; 1ABC; -.} xref", ""},
    {"a one-character entry does nothing", entry(kRefs), {"K"}, 1,
     "ACDEFGHIKL de=A protein of ten residues. {DR:EMBL; X1; -.\nPDB; 1ABC; -.} xref", ""},
    {"* keeps every code; ID, DE, DR and SQ keep their meanings", entry(kRefs), {"*"}, 1,
     "ACDEFGHIKL de=A protein of ten residues. {AC:P1; P2;} {RN:[1]} {RA:Smith J.;} {RL:J. Mol. Biol.\n1:2(1999).} "
     "{OS:Homo sapiens.} {KW:Kinase.} {DR:EMBL; X1; -.\nPDB; 1ABC; -.} xref",
     ""},
    {"the list can not turn DE and FT into extra records", entry("DE   kept\n" + ft("BINDING", "2", "2")),
     {"DE", "FT", "ID", "SQ"}, 1, "ACDEFGHIKL de=kept ft=_B________ [B2 2-2 BINDING]", ""},
    {"codes of bytes above 127 index the table unsigned",
     entry("\xC3\xA9   accented\n\xC3\xA8   other\n"), {"\xC3\xA9"}, 1, "ACDEFGHIKL {\xC3\xA9:accented}", ""},
    {"HELIX over three residues is G in ss and leaves the list", entry20(ft("HELIX", "10", "12")), {}, 1,
     "ACDEFGHIKLMNPQRSTVWY ss=_________GGG________", ""},
    {"HELIX, STRAND over one and TURN", entry20(ft("HELIX", "2", "6") + ft("STRAND", "8", "8") + ft("TURN", "9", "10")),
     {}, 1, "ACDEFGHIKLMNPQRSTVWY ss=_HHHHH_B..__________", ""},
    {"a disulfide: a pair of points, numbered 1 at both ends",
     "ID   X  STANDARD;  PRT;  50 AA.\n" + ft("DISULFID", "30", "45", "Interchain.") +
         "SQ   SEQUENCE 50 AA;\n     " + std::string(50, 'C') + "\n//\n",
     {}, 1,
     "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC ft=_____________________________1______________1_____ "
     "[s3 30-45 DISULFID 'Interchain.' p2]",
     ""},
    {"cross-links count on: the second pair shows 2", entry(ft("DISULFID", "1", "3") + ft("THIOLEST", "5", "9")), {}, 1,
     "ACDEFGHIKL ft=1_1_2___2_ [s3 1-3 DISULFID p2] [e3 5-9 THIOLEST]", ""},
    {"a DOMAIN is not painted (SITE.showSeqSkip)", entry(ft("DOMAIN", "2", "5", "SH3.")), {}, 1,
     "ACDEFGHIKL [d5 2-5 DOMAIN 'SH3.']", ""},
    {"REPEAT then NP_BIND: the narrower range wins",
     entry20(ft("REPEAT", "5", "20") + ft("NP_BIND", "8", "12")), {}, 1,
     "ACDEFGHIKLMNPQRSTVWY ft=____RRRNNNNNRRRRRRRR [R5 5-20 REPEAT] [N5 8-12 NP_BIND]", ""},
    {"NP_BIND then REPEAT: the same mask",
     entry20(ft("NP_BIND", "8", "12") + ft("REPEAT", "5", "20")), {}, 1,
     "ACDEFGHIKLMNPQRSTVWY ft=____RRRNNNNNRRRRRRRR [N5 8-12 NP_BIND] [R5 5-20 REPEAT]", ""},
    {"a one-residue site paints only an unpainted residue, and a later range covers it",
     entry(ft("METAL", "3", "3") + ft("REPEAT", "2", "4") + ft("BINDING", "3", "3") + ft("LIPID", "6", "6")), {}, 1,
     "ACDEFGHIKL ft=_RRR_L____ [M2 3-3 METAL] [R5 2-4 REPEAT] [B2 3-3 BINDING] [L2 6-6 LIPID]", ""},
    {"<1 reads as 1, >10 as 10, both marked open", entry(ft("CHAIN", "<1", ">10", "Protein X.")), {}, 1,
     "ACDEFGHIKL [c6 1-10 CHAIN 'Protein X.' < >]", ""},
    {"a question mark as a position drops the line and its continuation",
     entry(ft("CONFLICT", "?", "4", "A -> B (in") + "FT                                Ref. 2).\n" + ft("MUTAGEN", "2", "2", "K->A.")),
     {}, 1, "ACDEFGHIKL ft=_m________ [m1 2-2 MUTAGEN 'K->A.']", ""},
    {"positions that are no numbers, 0, or a last below the first",
     entry(ft("VARIANT", "x", "4") + ft("VARIANT", "0", "4") + ft("VARIANT", "5", "4") + ft("VARIANT", "1e30", "1e31")),
     {}, 1, "ACDEFGHIKL", ""},
    {"-VARIANT drops the VARIANT features and their continuation lines",
     entry(ft("SIGNAL", "1", "3", "Potential.") + ft("VARIANT", "4", "4", "D -> N (in") +
           "FT                                strain B).\n" + ft("VARSPLIC", "6", "7", "Missing.")),
     {"-VARIANT"}, 1, "ACDEFGHIKL ft=_____vv___ [S6 1-3 SIGNAL 'Potential.'] [v1 6-7 VARSPLIC 'Missing.']", ""},
    {"a key from column 35 continues the description, a shorter indent is a key",
     entry(ft("CHAIN", "1", "10", "Chain X") + "FT                                (By similarity).   \n" +
           "FT                               METAL 2 3\n"),
     {}, 1, "ACDEFGHIKL ft=_MM_______ [c6 1-10 CHAIN 'Chain X (By similarity).'] [M2 2-3 METAL]", ""},
    {"SIGNAL, TRANSMEM, ZN_FING and the other kinds of SITE.showSeqSkip are not painted",
     entry(ft("SIGNAL", "1", "2") + ft("TRANSMEM", "3", "4") + ft("ZN_FING", "5", "6") + ft("PROPEP", "7", "7") +
           ft("SIMILAR", "8", "10")),
     {}, 1, "ACDEFGHIKL [S6 1-2 SIGNAL] [T5 3-4 TRANSMEM] [Z5 5-6 ZN_FING] [O6 7-7 PROPEP] [~5 8-10 SIMILAR]", ""},
    {"a continuation after a feature without text adds none",
     entry(ft("BINDING", "4", "4") + "FT                                more text\n"), {}, 1,
     "ACDEFGHIKL ft=___B______ [B2 4-4 BINDING]", ""},
    {"a site past the end is clipped; one wholly past it is skipped",
     entry(ft("REPEAT", "8", "14") + ft("CA_BIND", "11", "15")), {}, 1,
     "ACDEFGHIKL ft=_______RRR [R5 8-14 REPEAT] [C5 11-15 CA_BIND]",
     "[2522] skipping out-of-bound record FT   CA_BIND      11     15 ..."},
    {"residues: letters in upper case, digits and blanks dropped",
     "ID   X  STANDARD;\nSQ   SEQUENCE\n     acd 12 ef\n     G\n//\n", {}, 1, "ACDEFG", ""},
    {"the last entry may end with the file", "ID   X  STANDARD;\nSQ   SEQUENCE\n     MKV\n", {}, 1, "MKV", ""},
    {"an a_ name is changed with a warning", entry("", "a_B"), {}, 1, "-",
     " Warning> illegal sequence name starting from 'a_' changed to 'sa_B'"},
    {"two ID lines and one SQ line", "ID   X\nID   Y\nSQ   SEQUENCE\n     MKV\n//\n", {}, 0, "-",
     "[2523] this file doesn't look like a SWISSPROT-formatted sequence file"},
    {"no SQ line", "ID   X\nDE   text\n", {}, 0, "-", "[2523] this file doesn't look like"},
    {"an SQ line needs a blank third character", "ID   X\nSQX\n     MKV\n//\n", {}, 0, "-",
     "[2523] this file doesn't look like"},
    {"DE before ID", "DE   text\nID   X\nSQ   SEQUENCE\n     MKV\n//\n", {}, 0, "-",
     "[2524] ID record is missing in read sequence swiss"},
    {"FT before ID", ft("HELIX", "1", "2") + "ID   X\nSQ   SEQUENCE\n     MKV\n//\n", {}, 0, "-",
     "[2525] ID record is missing in read sequence swiss"},
    {"SQ before ID", "SQ   SEQUENCE\n     MKV\n//\nID   X\n", {}, 0, "-",
     "[2526] ID record is missing in read sequence swiss"},
    {"DR before ID", "DR   PDB; 1ABC\nID   X\nSQ   SEQUENCE\n     MKV\n//\n", {}, 0, "-",
     "[2528] ID record is missing in read sequence swiss"},
    {"no residues: nothing is kept", "ID   Y\nSQ   SEQUENCE\n     MKV\n//\nID   X\nSQ   SEQUENCE\n     123\n//\n", {},
     0, "-", ""},
};

// Runs the table. Nearly all cases name their entry X, so each starts from an empty sequence list
// and checks the return value, the summary, the messages and the state left behind.
TEST_F(SwissTest, EntriesOfSmallTexts) {
  for (const SwissCase& c : kCases) {
    int r = readSwiss(c.text, c.fields);
    EXPECT_EQ(r, c.result) << c.what << "\n" << reported;
    EXPECT_EQ(summary("X"), c.expected) << c.what;
    if (*c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << " reported: " << reported;
    else
      EXPECT_EQ(reported, "") << c.what;
    // A failure has to undo entries already read. In the last case Y is complete and valid, yet it
    // must be gone because X after it has no residues.
    if (r == 0) {
      EXPECT_EQ(seq("Y"), nullptr) << c.what << ": a failed reading keeps no sequence of this file";
    }
    // Class 0 is secondary structure, which belongs in the ss string. A site of that class still
    // in the list would mean HELIX, STRAND or TURN was painted without being taken out.
    for (int i = 0; i < sh->nSequences; i++) {
      const S_VASE& s = sh->vase[i];
      if (!s.name[0] || !s.seex) continue;
      for (const S_SWFT* f = s.seex->sites; f; f = f->next)
        EXPECT_NE(f->ftclass & 15, 0) << c.what << ": secondary structure stays off the list";
    }
    // Checked after failed readings as well as good ones, since a mode left on would carry over
    // into whatever reads sequences next.
    EXPECT_EQ(sh->appendMode, 0) << c.what;
    // Without this an X from one case would still be there for the next, and an expected "-" could
    // not be told from a leftover.
    clearSequences();
  }
  // The renamed entry of the table.
  EXPECT_EQ(readSwiss(entry("", "V_1"), {}), 1);
  // The prefix s is put before names starting with V_ as it is before a_ names, and the output
  // name must be the changed one, since a later command would look the sequence up by it.
  EXPECT_EQ(residues("sV_1"), "ACDEFGHIKL");
  EXPECT_EQ(sOut(), "sV_1");
}

// B2 has XX where its closing slashes belong. A1, finished before it, survives, while C3 is never
// reached although it is well formed. The return value 2 is therefore not the number of sequences
// present.
TEST_F(SwissTest, AnEntryNotEndedBySlashesIsDropped) {
  const std::string text = entry("", "A1") + "ID   B2\nSQ   SEQUENCE\n     MKV\nXX\n" + entry("", "C3");
  // Three entries counted, the second deleted: the count less one.
  EXPECT_EQ(readSwiss(text, {}), 2) << reported;
  EXPECT_EQ(residues("A1"), "ACDEFGHIKL");
  EXPECT_EQ(seq("B2"), nullptr);
  EXPECT_EQ(seq("C3"), nullptr) << "the reading stops there";
  EXPECT_EQ(sh->appendMode, 0);
}

// Reads X twice, first with a site and a DR line, then bare. The second reading reuses the name,
// and nothing of the first extension may show through.
TEST_F(SwissTest, ATakenOverSequenceLosesItsOldExtension) {
  ASSERT_EQ(readSwiss(entry(ft("BINDING", "2", "2") + "DR   PDB; 1ABC\n"), {}), 1) << reported;
  // Proves that the first reading did leave a site; otherwise the check for its absence would pass
  // for no reason.
  ASSERT_NE(siteFirst(seq("X")), nullptr);
  ASSERT_EQ(readSwiss(entry(""), {}), 1) << reported;
  EXPECT_EQ(summary("X"), "ACDEFGHIKL");
  EXPECT_EQ(seq("X")->seex, nullptr) << "the shared amino-acid extension";
}

// Both entries count in the return value, 2, but they share one name, so a single sequence remains
// with the residues and description of the second.
TEST_F(SwissTest, RepeatedNamesLeaveTheLaterEntry) {
  std::string text = entry("DE   first\n") + "ID   X\nDE   second\nSQ   SEQUENCE\n     MKV\n//\n";
  EXPECT_EQ(readSwiss(text, {}), 2) << reported;
  EXPECT_EQ(summary("X"), "MKV de=second");
  EXPECT_EQ(sequences(), 1);
}

TEST_F(SwissTest, ExcludeField) {
  // The count decides how much of this is seen: with 2 the null and the bare minus stay out of
  // reach, with 4 the null must be stepped over to get to the minus. "-VAR" excludes by prefix, so
  // VARIANT and VARSPLIC match while the shorter VA does not. RN has no minus and excludes
  // nothing.
  const char* fields[] = {"RN", "-VAR", nullptr, "-"};
  struct {
    const char* key;
    int n;
    int expected;
  } cases[] = {
      {"VARIANT", 2, 1}, {"VARSPLIC", 2, 1}, {"VA", 2, 0}, {"CHAIN", 2, 0},
      {"CHAIN", 4, 1},  // a bare minus excludes every key
      {"VARIANT", 0, 0}, {"RN", 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(excludeField(c.key, c.n, fields), c.expected) << c.key << " " << c.n;
  EXPECT_EQ(excludeField(nullptr, 2, fields), 0);
  EXPECT_EQ(excludeField("VARIANT", 2, nullptr), 0);
}

// Builds the site list by hand instead of reading it, to show that swft2ft depends on the list
// alone.
TEST_F(SwissTest, MaskOfSitesGivenByOtherCommands) {
  // swft2ft paints what lies in the list: a site of three points, and the
  // secondary structure only when asked for.
  ASSERT_EQ(readSwiss(entry(""), {}), 1);
  S_VASE* s = seq("X");
  // X was read without features and so has no extension of its own yet; sites can be hung on it
  // only after ownSeex has provided one.
  S_SEEX* x = ownSeex(s);
  ASSERT_NE(x, nullptr);
  S_SWFT* three = static_cast<S_SWFT*>(std::calloc(1, sizeof(S_SWFT)));
  // The zeroed memory matters: ftclass stays 0, which makes this site secondary structure, and
  // next stays null, which ends the list.
  S_SWFT* helix = static_cast<S_SWFT*>(std::calloc(1, sizeof(S_SWFT)));
  three->kind = 'M';
  three->ftclass = 2;
  three->from = 2;
  three->to = 5;
  three->pos3 = 9;
  // With three points, from, to and pos3 are single residues rather than the ends of a range, so
  // 2, 5 and 9 are painted and 3 and 4 are not.
  setSitePoints(three, 3);
  helix->kind = 'H';
  helix->from = 1;
  helix->to = 4;
  three->next = helix;
  x->sites = three;
  ASSERT_EQ(swft2ft(s, false), 1);
  EXPECT_STREQ(x->ftmask, "_M__M___M_");
  // The helix is in the list during the first call too, but with the flag false it must leave ss
  // unset. The second call then paints residues 1 to 4.
  EXPECT_EQ(x->ss, nullptr);
  ASSERT_EQ(swft2ft(s, true), 1);
  EXPECT_STREQ(x->ss, "HHHH______");
}

// ---- Debian's seq.dat through the command loop, against Biopython

const char kSeqDat[] = "/usr/share/EMBOSS/test/swiss/seq.dat";

TEST_F(SwissTest, DebianSeqDatGivesTheResiduesBiopythonReads) {
  REQUIRE_FILE(kSeqDat, "emboss-test");
  // The peer program prints each entry as a FASTA record, so the same helper that parses FASTA
  // text can turn its output into name and residue pairs.
  testshell::writeFile(home + "/sppeer.py",
                       "import sys\nfrom Bio import SwissProt\n"
                       "for r in SwissProt.parse(open(sys.argv[1])):\n"
                       "    print('>' + r.entry_name)\n    print(r.sequence)\n");
  std::string errors;
  std::vector<seqfilefixture::Record> peer = fastaRecords(
      testshell::runIn(home, std::string("/usr/bin/python3 sppeer.py '") + kSeqDat + "'", &errors));
  // Has to stop the test: with an empty peer list the comparison loop below would run zero times
  // and pass. The captured error output tells why the script gave nothing.
  ASSERT_EQ(peer.size(), 100u) << "Biopython read nothing (python3-biopython): " << errors;
  run((std::string("read sequence \"") + kSeqDat + "\"\n").c_str());
  EXPECT_NE(printed.find(" Info> 100 sequences read from "), std::string::npos) << printed;
  EXPECT_EQ(reported, "");
  for (const auto& p : peer) EXPECT_EQ(residues(p.first.c_str()), p.second) << p.first;
  const S_VASE* cru4 = seq("CRU4_ARATH");
  ASSERT_NE(cru4, nullptr);
  EXPECT_EQ(cru4->length, 472);
  EXPECT_EQ(siteCount(siteFirst(cru4)), 17);
  // The first site and the one continued over two lines.
  const S_SWFT* first = siteFirst(cru4);
  EXPECT_STREQ(first->key, "SIGNAL");
  EXPECT_STREQ(first->de, "By similarity.");
  EXPECT_EQ(first->to, 24);
  // Index 1 is the site after the first. Its text spans two feature lines in the file, so this
  // checks the joining with a single blank on real data.
  const S_SWFT* chain = siteByIndex(1, first);
  EXPECT_STREQ(chain->de, "12S seed storage protein CRU4 alpha chain (By similarity). /FTId=PRO_0000031999.");
  // Secondary structure painted and off the lists.
  const S_VASE* hbb = seq("HBB_HUMAN");
  ASSERT_NE(hbb, nullptr);
  // Stops here if either pointer is null, because building a std::string from a null ss would be
  // undefined.
  ASSERT_TRUE(hbb->seex && hbb->seex->ss);
  EXPECT_EQ(std::string(hbb->seex->ss).size(), static_cast<size_t>(hbb->length));
  EXPECT_NE(std::string(hbb->seex->ss).find('H'), std::string::npos);
  for (const S_SWFT* f = siteFirst(hbb); f; f = f->next) EXPECT_NE(f->ftclass & 15, 0) << f->key;
  // The mask has one character per residue.
  ASSERT_TRUE(cru4->seex->ftmask);
  EXPECT_EQ(std::string(cru4->seex->ftmask).size(), 472u);
  // The mask is indexed from 0 and sites count from 1, so index 35 is residue 36, the first end of
  // the disulfide. It shows 1 as the first cross-link pair of the entry.
  EXPECT_EQ(cru4->seex->ftmask[35], '1') << "DISULFID 36-69";
}

// ---- The address of a swiss web entry

TEST_F(SwissTest, WebAddressIsTheLiteralReplacementOfOneIdentifier) {
  // Every refused row breaks just one rule, so the expected message does not depend on the order
  // of the checks. The format needs exactly one %s and no other percent sign, which rules out even
  // the URL escape %25; the scheme must be http or https; the identifier may not be empty or hold
  // a slash, blank, percent sign, question mark or the like.
  struct {
    const char* format;
    const char* id;
    const char* address;  // null: refused
    const char* reported;
  } cases[] = {
      {"https://db.example/uniprot/%s.txt", "P12345", "https://db.example/uniprot/P12345.txt", ""},
      {"http://db.example/get?id=%s&format=txt", "CRU4_ARATH", "http://db.example/get?id=CRU4_ARATH&format=txt", ""},
      {"http://db.example/%s", "a.b-c_9", "http://db.example/a.b-c_9", ""},
      {"http://db.example/%s/%s", "P1", nullptr, "must hold one %s and no other %"},
      {"http://db.example/%d%s", "P1", nullptr, "must hold one %s and no other %"},
      {"http://db.example/%s%n", "P1", nullptr, "must hold one %s and no other %"},
      {"http://db.example/100%25/%s", "P1", nullptr, "must hold one %s and no other %"},
      {"http://db.example/P1", "P1", nullptr, "must hold one %s and no other %"},
      {"ftp://db.example/%s", "P1", nullptr, "is not http or https"},
      {"file:///etc/%s", "passwd", nullptr, "is not http or https"},
      {"/local/%s", "P1", nullptr, "is not http or https"},
      {"http://db.example/%s", "", nullptr, "illegal entry identifier"},
      {"http://db.example/%s", "P1/../x", nullptr, "illegal entry identifier"},
      {"http://db.example/%s", "P1 P2", nullptr, "illegal entry identifier"},
      {"http://db.example/%s", "%s%s%n", nullptr, "illegal entry identifier"},
      {"http://db.example/%s", "P1?x=1", nullptr, "illegal entry identifier"},
  };
  for (const auto& c : cases) {
    // A marker that no case expects as an address. Finding it unchanged after a refusal shows that
    // the output was not touched.
    std::string address = "unset";
    testing::internal::CaptureStderr();
    bool ok = swissWebAddress(c.format, c.id, &address);
    // Messages may come through stderr or the shell's own error stream, so both are joined. The
    // capture has to be ended in every round, as Google Test allows only one stderr capture at a
    // time.
    std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_EQ(ok, c.address != nullptr) << c.format << " " << c.id;
    if (c.address) {
      EXPECT_EQ(address, c.address);
    } else {
      EXPECT_EQ(address, "unset") << c.format << " " << c.id;
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.format << " " << c.id << ": " << reported;
    }
  }
}

// Follows a web entry from the link table to the point of fetching, with two refusals at different
// stages, and needs no network for either.
TEST_F(SwissTest, WebEntriesFromTheLinkTableThroughTheGates) {
  std::string vekhome = home + "/vekhome";
  ASSERT_EQ(system(("mkdir -p '" + vekhome + "'").c_str()), 0);
  testshell::writeFile(vekhome + "/WEBLINK.tab", "DB\tDR\tLINK\nSP\t-\thttp://127.0.0.1:9/%s.dat\n");
  // Must come before the commands, which look for WEBLINK.tab in the directory this variable
  // names.
  setString("s_vekhome", vekhome);
  // A bad identifier is refused before any address is made.
  run("read sequence swiss web \"P1;rm\"\n");
  EXPECT_NE(reported.find("illegal entry identifier \"P1;rm\""), std::string::npos) << reported;
  // Page input may not fetch the address.
  run("read sequence swiss web \"P12345\"\n", CMFI_AUTO_STARTUP);
  // The message holds the finished address, with P12345 in place of %s, so the table was read and
  // the identifier accepted before the fetch was refused for page input.
  EXPECT_NE(reported.find("[1825] can not fetch http://127.0.0.1:9/P12345.dat"), std::string::npos) << reported;
  EXPECT_EQ(sequences(), 0);
}

}  // namespace rdswiss_test
