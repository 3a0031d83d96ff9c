// Tests of the show command through the command loop: bare values, the
// usage and argument errors, the capture into a string variable (and that
// no capture file is left), standard output, term and undo, the string
// pages, the key and stack listings; and the flag letters of values.
#include "engine/io/write/show.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/commands/keys.h"   // bindKeyText, findKey
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"     // CMFI_AUTO_STARTUP
#include "engine/shell/interp/interrupt.h"  // VEKfilename
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace show_test {

using testscript::Script;

class ShowTest : public testscript::ScriptTest {
protected:
  std::string stringValue(const char* name) {
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue(name, &type));
    return type == WD_STRING && s && s->vu ? s->vu : "<none>";
  }
  void setString(const char* name, const std::string& text) {
    S_VAST* s = &sh->vast[variable(name, WD_STRING)];
    if (s->vu && s->vu != sh->emptyText) free(s->vu);
    s->vu = strdup(text.c_str());
  }
  // Files of the folder whose names begin with prefix.
  int filesNamed(const std::string& dir, const char* prefix) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
      if (std::string(e->d_name).rfind(prefix, 0) == 0) n++;
    if (d) closedir(d);
    return n;
  }
};

// Values named on the command line or standing alone, the words that
// pick kinds, the usage and argument errors, and the listings of this
// command that need no objects.
TEST_F(ShowTest, FormsAndTheirTexts) {
  run("n = 5\nx = 2.5\ny = ND\nl = yes\ns = \"abc\"\nI_a = {1 2}\n");
  ASSERT_EQ(printed, "");
  const Script scripts[] = {
      {"show\n", "", "[2693] Usage: show arg1 arg2 ..."},
      {"n\n", "  5\n", nullptr},  // a line holding only a value shows it
      {"show n\n", "  5\n", nullptr},
      {"show x y\n", "  2.5\n  ND\n", nullptr},
      {"show l\n", "  yes\n", nullptr},
      {"show s\n", "abc\n", nullptr},
      {"show n s l x\n", "  5\nabc\n  yes\n  2.5\n", nullptr},
      // A kind word leaves the values of other kinds in the command.
      {"show integer n x\n", "  5\n", "[97] redundant RealConst"},
      {"show real n\n", "", "[97] redundant IntConst"},
      {"show foo\n", "", "[2701] illegal argument in: show foo"},
      {"show window=3 n\n", "", "[2700] 'window' is a reserved word. Wrong assignment in show window=3 n"},
      {"show energy help\n",
       "Syntax:\n  show energy [ mute ] [ <s_termString> ] [ <vs> ] [ <as> [<as2>]]\n  show energy atom [<os>] "
       "[<s_gridTerms>] # atom_Es, eg:.. \"gp\"; gp_e = Bfactor(a_//)-20.\n",
       nullptr},
      {"show property s n\n", "________________________________\n________________________________\n", nullptr},
      {"show term\n", " \"vw,14,hb,el,to,ss\" terms are currently active\n", nullptr},
      {"show term all\n",
       " \"vw,14,hb,el,to,af,bb,bs,cn,ss,tz,rs,xr,gh,gc,gb,ge,gs,gp,dc,mf,nm,en,sf,ts,dp\"\n", nullptr},
      {"show plane\n",
       " Planes usage legend: . virgin; - off; + on; # on and current\n 1 # \"\" <-- current plane\n 2 . \"\"\n"
       " 3 . \"\"\n 4 . \"\"\n 5 . \"\"\n 6 . \"\"\n 7 . \"\"\n",
       nullptr},
      {"show undo\nprint l_out\nl_undo = no\nshow undo\nprint l_out\n", "yes \nno \n", nullptr},
      // No objects: the object listings fail or end quietly.
      {"show molecule\n", "", "[2764] object not found. Command skipped"},
      {"show residue\n", "", "[2764] object not found. Command skipped"},
      {"show object\n", "", "[2764] object not found. Command skipped"},
      // A value named alone, and the one array of its kind, go to the text
      // form writers; reals in arrays keep a point or an exponent.
      {"I_a\n", "#>I I_a\n  1\n  2\n", nullptr},
      {"show iarray\n", "#>I I_a\n  1\n  2\n", nullptr},
      {"R_b = {5.0 1.0e20}\nshow R_b\n", "#>R R_b\n  5.\n  1e+20\n", nullptr},
      {"show library\n", "", "[2703] atom codes not loaded"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ShowTest, TermLeavesTheNamesInSOut) {
  run("show term\n");
  EXPECT_EQ(stringValue("s_out"), "vw 14 hb el to ss ");
  for (int i = 0; sh->terms[i].code && sh->terms[i].code[0]; i++) sh->terms[i].active = 0;
  run("show term\n");
  EXPECT_EQ(printed, " No terms are currently active\n");
  EXPECT_EQ(stringValue("s_out"), "");
  run("show term all\n");
  EXPECT_EQ(printed.substr(0, 12), " \"vw,14,hb,e");
}

TEST_F(ShowTest, SpecialCharactersAreEscapedOnRequest) {
  setString("s", "a\"b\n");
  run("show s\nl_showSpecialChar = yes\nshow s\n");
  EXPECT_EQ(printed, "a\"b\n\n\"a\\\"b\\n\"\n") << reported;
}

// What the capture directory holds of capture files.
TEST_F(ShowTest, CaptureGoesIntoTheVariableOnly) {
  std::string dir = stringValue("s_tempDir");
  ASSERT_FALSE(dir.empty());
  run("n = 5\nshow output=s_c n\n");
  EXPECT_EQ(printed, " Info> 4 characters written into s_c\n");
  EXPECT_EQ(stringValue("s_c"), "  5\n");
  EXPECT_EQ(filesNamed(dir, "vekout"), 0);
  // The variable is reused; a quoted name works as well; without l_info
  // nothing at all is printed.
  run("show output=s_c term\nshow output=\"s_d\" n n\n");
  EXPECT_EQ(stringValue("s_c"), " \"vw,14,hb,el,to,ss\" terms are currently active\n");
  EXPECT_EQ(stringValue("s_d"), "  5\n  5\n");
  run("l_info = no\nshow output=s_c n\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(filesNamed(dir, "vekout"), 0);
  // The shell's own stream is back.
  run("show n\n");
  EXPECT_EQ(printed, "  5\n");
}

TEST_F(ShowTest, CaptureWithAFailingListingOrName) {
  std::string dir = stringValue("s_tempDir");
  // The listing fails: no Info line, the text so far in the variable, the
  // file gone and the stream back.
  run("show output=s_c molecule\n");
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos);
  EXPECT_EQ(stringValue("s_c"), "");
  EXPECT_EQ(filesNamed(dir, "vekout"), 0);
  run("show output=s_c foo\n");
  EXPECT_NE(reported.find("[2701] illegal argument in: show output=s_c foo"), std::string::npos);
  EXPECT_EQ(filesNamed(dir, "vekout"), 0);
  // A name that cannot become a string variable.
  run("n = 5\nshow output=l_warn n\n");
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find("cannot create string variable 'l_warn'"), std::string::npos);
  EXPECT_EQ(filesNamed(dir, "vekout"), 0);
  // No place for the file.
  run(("s_tempDir = \"" + home + "/missing\"\nshow output=s_e n\n").c_str());
  EXPECT_NE(reported.find("cannot redirect output"), std::string::npos);
  EXPECT_EQ(stringValue("s_e"), "<none>");
  run("show n\n");
  EXPECT_EQ(printed, "  5\n");
}

TEST_F(ShowTest, CaptureWorksForPageInput) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string dir = pagePrivateDir();
  run("n = 5\nshow output=s_c n\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(stringValue("s_c"), "  5\n");
  EXPECT_EQ(filesNamed(dir, "vekout"), 0);
  // Nor does the capture let page input set a program setting.
  std::string command = stringValue("s_printCommand");
  run("show output=s_printCommand n\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("cannot create string variable 's_printCommand'"), std::string::npos) << reported;
  EXPECT_EQ(stringValue("s_printCommand"), command);
  EXPECT_EQ(filesNamed(dir, "vekout"), 0);
  // Page input learns nothing of where the program lies.
  std::strcpy(VEKfilename, "/opt/secret/vkb");
  run("show version\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed.find("/opt/secret"), std::string::npos) << printed;
  run("show version\n");
  EXPECT_NE(printed.find("path=\"/opt/secret/vkb\" UNIX \n"), std::string::npos) << printed;
  pageRemovePrivateDir();
}

TEST_F(ShowTest, StdoutBypassesTheShellsStream) {
  // The fixture adds the process's standard output after the shell's.
  run("x = 2.5\nn = 5\nshow stdout x\nshow n\n");
  EXPECT_EQ(printed, "  5\n  2.5\n");
  EXPECT_EQ(sh->fpou, out);
}

// A text longer than a page comes in pieces of 23 lines (80 by 24 off a
// terminal); a cut line end is the piece's own.
TEST_F(ShowTest, LongStringsInPagePieces) {
  std::string lines;
  for (int i = 1; i <= 30; i++) lines += "l" + std::to_string(i) + (i < 30 ? "\n" : "");
  std::string longLine(2000, 'x');
  for (const std::string& text : {lines, longLine}) {
    setString("s", text);
    run("show s\n");
    std::string expected = text + "\n";
    if (text == longLine) expected = std::string(1839, 'x') + "\n" + std::string(161, 'x') + "\n";
    EXPECT_EQ(printed, expected) << reported;
  }
}

// Nouns that list a class: with two arrays the iarray listing ends the
// command (term prints nothing); a value of another kind stays.
TEST_F(ShowTest, NounListings) {
  run("I_a = {1 2}\nI_b = {3}\nR_a = {1.5}\n");
  const Script scripts[] = {
      {"show iarray term\n", "--------------- iarrays ---------------\n  I_a[1:2] \t{ 1, ... } \n  I_b[1:1] \t{ 3, ... } \n",
       nullptr},
      {"show rarray I_a\n", "", "[97] redundant IntArrCon"},
      {"show alias\n", "--------------- aliases ---------------\n  DIRSEP           \"/\"\n  sys              unix\n",
       nullptr},
      {"show integer\n", "--------------- integers --------------\n", nullptr},
      // Exactly one real array goes to its writer.
      {"show rarray\n", "#>R R_a\n  1.5\n", nullptr},
      {"show molecule type\n", "", "[2694] show molecule type is not active"},
  };
  CHECK_SCRIPTS(scripts);
}

// show mol of chemical arrays: one SD record per chemical (its molfile
// block, then the record end), read back as the same chemical; without
// chemicals and objects the failure names what is missing.
TEST_F(ShowTest, MolWritesChemicalsAsSdRecords) {
  run("X = Chemical(\"c1ccccc1O\")\nT = Chemical({\"CCO\", \"CC(=O)[O-]\"})\n");
  ASSERT_EQ(reported, "");
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  };
  struct Case {
    const char* line;
    int records;
  };
  const Case cases[] = {{"show mol X\n", 1}, {"show mol T\n", 2}, {"show mol X T\n", 3}};
  for (const Case& c : cases) {
    run(c.line);
    EXPECT_EQ(reported, "") << c.line;
    EXPECT_EQ(count(printed, "$$$$\n"), c.records) << c.line << printed;
    EXPECT_EQ(count(printed, "M  END\n$$$$\n"), c.records) << c.line << printed;
    EXPECT_EQ(count(printed, " V2000\n"), c.records) << c.line << printed;
  }
  run("show output=s_m mol X\nY = Chemical(s_m mol)\nprint Smiles(Y unique) Smiles(X unique)\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find("c1ccc(cc1)O c1ccc(cc1)O"), std::string::npos) << printed;
  run("show mol\n");
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
}

// The bound keys in key-table order, a text that ends a line shown with
// a backslash and n.
TEST_F(ShowTest, KeyListsTheBoundKeys) {
  const char* defaults =
      " Alt-D    # depth cueing\n Alt-E    # change grob wire color (next)\n"
      " Alt-F    # full screen (=set window full)\n Alt-G    # gui (graphical user interface) \n"
      " Alt-L    # change residueLabelStyle previous\n Ctrl-D   # depth cueing\n"
      " Ctrl-E   # change grob/background solid color (next)\n Ctrl-F   # full screen (=set window full)\n"
      " Ctrl-G   # gui (graphical user interface) \n Ctrl-L   # change residueLabelStyle next\n"
      " Ctrl-U   # unclip\n Ctrl-X   # change grob style\n";
  run("show key\n");
  EXPECT_EQ(printed, defaults);
  EXPECT_EQ(reported, "");
  ASSERT_EQ(bindKeyText(findKey("Ctrl-F3"), "print 2\n"), 1);
  ASSERT_EQ(bindKeyText(findKey("F5"), "print 1"), 1);
  run("show key\n");
  const std::string shown = printed;
  EXPECT_EQ(shown.substr(0, 21), " F5       print 1\n Al") << shown;
  EXPECT_NE(shown.find(" Alt-L    # change residueLabelStyle previous\n Ctrl-F3  print 2\\n\n Ctrl-D "),
            std::string::npos)
      << shown;
  // With an argument left the listing is not run.
  run("show key 3\n");
  EXPECT_EQ(printed.find("F5"), std::string::npos) << printed;
}

// The conformations of the shell's stack with their deviations from the
// current object computed first; the range; blocks of nine columns in a
// listing 80 columns wide; atom masks counted.
TEST_F(ShowTest, StackListsItsConformations) {
  const Script empty[] = {{"show stack\n", "", " Warning> [2742] the stack is empty.."}};
  CHECK_SCRIPTS(empty);
  run("build string \"se ala gly ala\"\ncompare v_//phi\nset v_//phi -60.\nstore conf 1500.0\n"
      "set v_//phi -90.\nstore conf -12.5\nset v_//phi -60.\n");
  ASSERT_NE(sh->ak, nullptr) << reported;
  const char* two =
      "iconf>       1       2\nener>    999.9   -12.5\nrmsd>      0.0    30.0\nnaft>        1       1\n"
      "nvis>        1       1\n\n";
  const Script scripts[] = {
      {"show stack\n", two, nullptr},
      {"show stack 2 2\n", "iconf>       2\nener>    -12.5\nrmsd>     30.0\nnaft>        1\nnvis>        1\n\n", nullptr},
      {"show stack 1\n", "iconf>       1\nener>    999.9\nrmsd>      0.0\nnaft>        1\nnvis>        1\n\n", nullptr},
      // Past the stack: cut to its count; an empty range keeps its labels.
      {"show stack 9\n", two, nullptr},
      {"show stack 3 3\n", "iconf>\nener> \nrmsd> \nnaft> \nnvis> \n\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // The deviations follow the object as it is now.
  run("set v_//phi -90.\nshow stack\n");
  EXPECT_NE(printed.find("rmsd>     30.0     0.0\n"), std::string::npos) << printed;

  // Eighteen conformations with atom masks: two blocks of nine.
  run("delete stack\nstore conf atom 1.0\n");
  for (int i = 0; i < 17; i++) run("store conf 2.0\n");
  run("show stack\n");
  const std::string listing = printed;
  EXPECT_NE(listing.find("iconf>       1       2       3       4       5       6       7       8       9\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("\n\niconf>      10      11      12      13      14      15      16      17      18\n"),
            std::string::npos)
      << listing;
  size_t nat = listing.find("nat>  ");
  ASSERT_NE(nat, std::string::npos) << listing;
  int atoms = 0;
  for (const S_AT* a = sh->cuob->firstMol->firstRes->firstAtom; a; a = a->next) atoms++;
  char masked[16];
  std::snprintf(masked, sizeof masked, " %7d", atoms);
  EXPECT_EQ(listing.substr(nat + 6, 8), masked) << listing;
  EXPECT_EQ(reported, "");
}

// The stack listing of an object of another kind is refused.
TEST_F(ShowTest, StackOfAForeignObjectIsRefused) {
  run("build string \"se ala gly\"\nstore conf\n");
  ASSERT_NE(sh->ak, nullptr);
  sh->cuob->type = 3;
  const Script scripts[] = {
      {"show stack\n", "", "[2765] Current object is NOT a true VEK-object, it needs conversion"},
  };
  CHECK_SCRIPTS(scripts);
  sh->cuob->type = 0;
}

TEST(FlagLetters, LettersOfAVariablesFlagWord) {
  // Bit i gives letter i; there is no l and no u.
  S_VAII record = {};
  record.flags = 1u | (1u << 10) | (1u << 20) | (1u << 31);
  S_CMWD word = {};
  word.type = WD_INTEGER;
  word.value = &record;
  char letters[33];
  ASSERT_EQ(mgToString(&word, letters), 1);
  EXPECT_STREQ(letters, "0_________a_________k__________x");
  word.type = WD_MAP;
  EXPECT_EQ(mgToString(&word, letters), 0);
}

}  // namespace show_test
