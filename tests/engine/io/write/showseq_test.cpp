// Tests of the sequence writers, called directly with the shell's output
// captured: FASTA of a real entry's chains and its structure, site and
// accessibility rows (only when they fit the sequence), the SwissProt form
// with its DE wrapping and FT lines, sites as a list, groups of sequences
// with their warnings, the "#>ali" form, the profile columns and the
// accessibility digits.
#include "engine/io/write/showseq.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testseq.h"

namespace showseq_test {

using testshell::drain;

const char k2hhb[] = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";

using testseq::Seq;

class ShowSeqTest : public testscript::ScriptTest {};

TEST_F(ShowSeqTest, FastaAndSwissFormsOfARealEntry) {
  ASSERT_EQ(access(k2hhb, R_OK), 0) << k2hhb << " is missing: scripts/setup installs it with emboss-test";
  run(("read pdb sequence \"" + std::string(k2hhb) + "\"\n").c_str());
  int type = 0;
  const S_VASE* a = static_cast<const S_VASE*>(fnimnaValue("2hhb_a", &type));
  ASSERT_EQ(type, WD_SEQUENCE);
  ASSERT_EQ(a->length, 141);
  std::string letters(a->se, 141);
  std::string fasta = ">2hhb_a hemoglobin (deoxy)\n";
  for (int at = 0; at < 141; at += 60) {
    std::string line;
    for (int i = at; i < at + 60 && i < 141; i++) {
      if (i > at && (i - at) % 10 == 0) line += ' ';
      line += letters[i];
    }
    fasta += line + "\n";
  }
  EXPECT_EQ(shown([&] { return shSequence(a); }), fasta);
  EXPECT_EQ(fasta.substr(0, 27 + 66),
            ">2hhb_a hemoglobin (deoxy)\nVLSPADKTNV KAAWGKVGAH AGEYGAEALE RMFLSFPTTK TYFPHFDLSH GSAQVKGHGK\n");

  std::string swiss = "ID   2hhb_a\nDE   hemoglobin (deoxy)\nSQ   SEQUENCE   141 AA;";
  for (int i = 0; i < 141; i++)
    swiss += (i % 60 == 0 ? "\n     " : i % 10 == 0 ? " " : "") + std::string(1, letters[i]);
  swiss += "\n//\n";
  EXPECT_EQ(shown([&] { return shSeqSwiss(a); }), swiss);
  // The word swiss of the command picks the SwissProt form.
  sh->keywordGiven[cm_swiss] = 1;
  EXPECT_EQ(shown([&] { return shSequence(a); }), swiss);
  sh->keywordGiven[cm_swiss] = 0;
}

TEST_F(ShowSeqTest, RowsOnlyWhenTheyFitTheSequenceAndNumberedLines) {
  std::string letters(25, 'A');
  Seq s("s1", letters, "one");
  std::string ss(25, 'H'), marks(25, '.'), access(25, '!');
  access[24] = '~';
  s.x.ss = &ss[0];
  s.x.ftmask = &marks[0];
  s.x.ac = &access[0];
  setInteger("sequenceLine", 20);
  setInteger("sequenceBlock", 5);
  // Lines of 20 in groups of 5.
  auto lines = [](const std::string& t) {
    return t.substr(0, 20).insert(15, " ").insert(10, " ").insert(5, " ") + "\n" + t.substr(20) + "\n";
  };
  EXPECT_EQ(shown([&] { return shSequence(&s.se); }),
            ">s1 one\n" + lines(letters) + ">\n" + lines(ss) + ">>\n" + lines(marks) + ">#\n" +
                lines(std::string(24, '0') + "9"));
  // A row one character short, or switched off, is left out.
  ss.pop_back();
  setLogical("l_showSites", 0);
  EXPECT_EQ(shown([&] { return shSequence(&s.se); }),
            ">s1 one\n" + lines(letters) + ">#\n" + lines(std::string(24, '0') + "9"));
  // With the word number each line begins with its first position; a line
  // of 15 or less is the terminal's width less 15 (80 without a terminal).
  s.x.ac = nullptr;
  setInteger("sequenceLine", 10);
  setInteger("sequenceBlock", 0);
  sh->keywordGiven[cm_number] = 1;
  EXPECT_EQ(shown([&] { return shSequence(&s.se); }), ">s1 one\n       1  " + letters + "\n");
  setInteger("sequenceLine", 16);
  EXPECT_EQ(shown([&] { return shSequence(&s.se); }),
            ">s1 one\n       1  " + letters.substr(0, 16) + "\n      17  " + letters.substr(16) + "\n");
  sh->keywordGiven[cm_number] = 0;
}

TEST_F(ShowSeqTest, AccessibilityDigits) {
  struct {
    const char* text;
    const char* digits;
  } cases[] = {{"!~", "09"}, {"", ""}, {"\x18 ", "00"}, {"O", "4"}, {"\x7f\x01", "90"}};
  for (const auto& c : cases) {
    const char* d = translateAccessibility(c.text);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d, c.digits) << c.text;
  }
}

TEST_F(ShowSeqTest, SwissDescriptionLinesKeepEveryCharacter) {
  std::string de(150, 'x');
  Seq s("s", "MK", de.c_str());
  EXPECT_EQ(shown([&] { return shSeqSwiss(&s.se); }),
            "ID   s\nDE   " + de.substr(0, 72) + "\nDE   " + de.substr(72, 72) + "\nDE   " + de.substr(144) +
                "\nSQ   SEQUENCE     2 AA;\n     MK\n//\n");
  // A cut at the last blank among the first 73 characters drops that blank.
  std::string words = std::string(70, 'a') + " bb ccc";
  Seq w("w", "", words.c_str());
  EXPECT_EQ(shown([&] { return shSeqSwiss(&w.se); }),
            "ID   w\nDE   " + std::string(70, 'a') + "\nDE   bb ccc\nSQ   SEQUENCE     0 AA;\n//\n");
}

// An FT line: key, the position field and the text (none: no text).
std::string ft(const char* format, const char* key, int a, int b, const std::string& text = "") {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, key, a, b, text.c_str());
  return buffer;
}
const char kFt[] = "FT   %-8s %6d %6d       %s\n";
const char kFtBare[] = "FT   %-8s %6d %6d\n";
const char kFtSs[] = "FT   %-8s  %5d  %5d\n";
const char kMore[] = "FT                                ";

std::string listed(int n, const std::string& line) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d ", n);
  return number + line;
}

// A site of positions first to last.
S_SWFT site(const char* key, int first, int last, const char* text, unsigned char style) {
  S_SWFT f = {};
  std::strcpy(f.key, key);
  f.from = first;
  f.to = last;
  f.de = const_cast<char*>(text);
  f.ftclass = style;
  return f;
}

TEST_F(ShowSeqTest, SitesAsFtLinesAndAsAList) {
  Seq s("s", std::string(30, 'A'));
  std::string text41(41, 't'), text42 = std::string(30, 'u') + " " + std::string(11, 'v');
  S_SWFT a = site("ACT_SITE", 5, 7, text41.c_str(), 8);
  S_SWFT b = site("BINDING", 9, 9, text42.c_str(), 8);
  S_SWFT c = site("METAL", 1, 2, nullptr, 8);
  setSitePoints(&c, 2);
  c.pos3 = 4;
  a.next = &b;
  b.next = &c;
  s.x.sites = &a;
  std::string ss = "__HHH...EEE" + std::string(19, '_');
  s.x.ss = &ss[0];
  int result = -1;
  std::string lines = ft(kFt, "ACT_SITE", 5, 7, text41) + ft(kFt, "BINDING", 9, 9, std::string(30, 'u')) +
                      kMore + std::string(11, 'v') + "\n" + ft(kFtBare, "METAL", 1, 1) +
                      ft(kFtBare, "METAL", 2, 2);
  EXPECT_EQ(shown([&] { return shSiteSwiss(&s.se, 0); }, &result), lines);
  EXPECT_EQ(result, 0);
  // No site of style 0: the structure string gives FT lines too.
  std::string tail = "SQ   SEQUENCE    30 AA;\n     " + std::string(10, 'A') + " " + std::string(10, 'A') + " " +
                     std::string(10, 'A') + "\n//\n";
  EXPECT_EQ(shown([&] { return shSeqSwiss(&s.se); }),
            "ID   s\n" + lines + ft(kFtSs, "HELIX", 3, 5) + ft(kFtSs, "TURN", 6, 8) + ft(kFtSs, "STRAND", 9, 11) +
                tail);
  // A HELIX site of label mode 0 stands for the structure string.
  b.ftclass = 0;
  EXPECT_EQ(shown([&] { return shSeqSwiss(&s.se); }), "ID   s\n" + lines + tail);
  EXPECT_EQ(shown([&] { return shSiteSwiss(&s.se, 1); }, &result),
            "----------- sites for s --------------\n" + listed(1, ft(kFt, "ACT_SITE", 5, 7, text41)) +
                listed(2, ft(kFt, "BINDING", 9, 9, text42)) + listed(3, ft(kFtBare, "METAL", 1, 1)) +
                listed(3, ft(kFtBare, "METAL", 2, 2)));
  EXPECT_EQ(result, 1);
  s.x.sites = nullptr;
  EXPECT_EQ(shown([&] { return shSiteSwiss(&s.se, 1); }, &result), "");
  EXPECT_EQ(result, 0);
}

TEST_F(ShowSeqTest, FtTextsWrapAtBlanksOrBeforeAHyphenRun) {
  Seq s("s", "A");
  struct {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {std::string(42, 'x'), {std::string(41, 'x'), "x"}},
      {std::string(38, 'x') + "---yy", {std::string(38, 'x'), "---yy"}},
      {"x" + std::string(45, '-'), {"x" + std::string(40, '-'), std::string(5, '-')}},
      // The piece ends at the last blank; the blanks after it are skipped.
      {std::string(20, 'a') + "   " + std::string(30, 'b'), {std::string(20, 'a') + "  ", std::string(30, 'b')}},
  };
  for (const auto& c : cases) {
    S_SWFT f = site("DOMAIN", 1, 1, c.text.c_str(), 8);
    s.x.sites = &f;
    std::string want = ft(kFt, "DOMAIN", 1, 1, c.pieces[0]);
    for (size_t i = 1; i < c.pieces.size(); i++) want += kMore + c.pieces[i] + "\n";
    EXPECT_EQ(shown([&] { return shSiteSwiss(&s.se, 0); }), want) << c.text;
  }
}

TEST_F(ShowSeqTest, GroupsOfSequencesAreFastaRecordsWithAWarning) {
  Seq a("a1", "MKV", "first"), b("b1", "GG"), c("c1", "");
  S_VASE* members[3] = {&a.se, &b.se, &c.se};
  S_VAAL group = {};
  std::strcpy(group.name, "grp");
  group.se = members;
  group.nseq = 2;
  group.length = 1;
  std::string reported = testshell::errorsOf([&] {
    EXPECT_EQ(shown([&] { return shAlignment(&group, 0); }), ">a1 first\nMKV\n>b1 \nGG\n");
  });
  reported += drain(err);
  EXPECT_NE(reported.find("[327] grp is not an alignment, it is a group of sequences. Use function Align()"),
            std::string::npos)
      << reported;
  group.nseq = 3;
  reported = testshell::errorsOf([&] {
    EXPECT_EQ(shown([&] { return shAlignment(&group, 0); }), ">a1 first\nMKV\n>b1 \nGG\n");
  });
  reported += drain(err);
  EXPECT_NE(reported.find("[326] grp is not an alignment, it is a group of sequences. Use align grp"),
            std::string::npos)
      << reported;
}

TEST_F(ShowSeqTest, AlignmentsInTheAliForm) {
  Seq a("first", "MKVL", "x"), b("second_member", "MVL");
  std::string ss = "HHE_";
  a.x.ss = &ss[0];
  S_VASE* members[2] = {&a.se, &b.se};
  int rowA[5] = {0, 1, 2, 3, -1}, rowB[5] = {0, -1, 1, 2, -1};
  int* rows[2] = {rowA, rowB};
  S_VAAL ali = {};
  std::strcpy(ali.name, "al");
  ali.se = members;
  ali.al = rows;
  ali.nseq = 2;
  ali.length = 5;
  setInteger("sequenceLine", 3);
  setInteger("sequenceBlock", 2);
  // Labels are as wide as the longest name (at least 11), one more with the
  // structure rows, and two blanks; blocks of three columns in chunks of two.
  auto row = [](const char* name, const char* text) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%-14s  %s\n", name, text);
    return std::string(buffer);
  };
  auto ssRow = [](const char* name, const char* text) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "#%-14s %s\n", name, text);
    return std::string(buffer);
  };
  // Each block starts with the consensus row; the identity statistics of
  // the two members end the text (no matrix loaded: the scorer installs
  // the identity, saying so once).
  const std::string stats =
      "\n# first second_member nID 3 Lmin 3 ID 100.0 % Score 0.60 Sim 100.00 Gap 2.40 nOverlap 3\n";
  const std::string identity = "\n# WARNING> pairAliScore: comp_matrix is not loaded, using identity matrix\n";
  EXPECT_EQ(shown([&] { return shAlignment(&ali, 0); }),
            "\n#>ali al\n" + row("# Consensus", "M. V") + row("first", "MK V") + row("second_member", "M- V") +
                ssRow("first", "HH E") + "\n" + row("# Consensus", "L ") + row("first", "L-") +
                row("second_member", "L-") + ssRow("first", "_ ") + identity + stats);
  setLogical("l_showSstructure", 0);
  ali.name[0] = 0;
  ali.de = const_cast<char*>("the title");
  // The title's label counts its line end as one of the 13 characters.
  EXPECT_EQ(shown([&] { return shAlignment(&ali, 0); }),
            "\n#>ali ali_def\n# Title:       the title\n"
            "# Consensus    M. V\nfirst          MK V\nsecond_member  M- V\n"
            "\n# Consensus    L \nfirst          L-\nsecond_member  L-\n" +
                stats);
}

TEST_F(ShowSeqTest, ProfileColumnsOfTheLettersInUse) {
  S_VAPF p = {};
  std::strcpy(p.name, "prf");
  std::memset(sh->aaLetters, 0, sizeof sh->aaLetters);
  sh->aaLetters[0] = sh->aaLetters[2] = 1;  // A and C
  const std::string head =
      " (Peptide) PROFILE OF prf Length: 0\n\nBuried Group Weighting =   1.0\n"
      "Gap Penalties for Coil Regions = 100\nCoil Region Weighting =   1.0\n\nCons  A    C  Gap  Len ..\n";
  EXPECT_EQ(shown([&] { return shProfile(&p); }), head + " *    0    0    0    0\n");
  float cells[29] = {};
  cells[0] = 0.5f;
  cells[2] = 1.25f;
  cells[27] = 0.1f;
  cells[28] = 2.0f;
  float* row[1] = {cells};
  p.mx = row;
  p.length = 1;
  std::string one = head;
  one.replace(one.find("Length: 0"), 9, "Length: 1");
  EXPECT_EQ(shown([&] { return shProfile(&p); }),
            one + "! 0\n C   50\033[7m  125\033[m   10  200\n *    0    0    0    0\n");
}

}  // namespace showseq_test
