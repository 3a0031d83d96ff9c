// The database listing through list database: the shared directory and
// the user's, lines of both layouts made by the test writer and by
// makeblastdb (ncbi-blast+), S_out's first 99 lines, damaged index files,
// a directory name that a shell would run, and page input.
#include "engine/sequence/analysis/seqdblist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "tests/engine/sequence/analysis/seqdbwriter.h"
#include "tests/engine/testscript.h"

namespace seqdblist_test {

using seqdbwriter::Db;
using seqdbwriter::Entry;
using seqdbwriter::Options;

// Lengths 10 and 15 give the total of 25 and the longest of 15 that line() has written in, so the
// two must change together.
const std::vector<Entry> kTwo = {{"P1_HUMAN", "first", "ACDEFGHIKL"}, {"P2_HUMAN", "second", "MNPQRSTVWYACDEF"}};
// Expected once for each directory with databases to list: two such directories give two headings,
// and a directory without databases gives none.
const char* const kHeading = "# type\tpath                           \tentries\tTot.len\tMax.len\tFile date\n";

// The modification time the tests give the own layout's index files, and
// its text as the listing shows it (ctime without week day and newline).
const time_t kStamp = 1700000000;
// ctime_r yields 25 characters with the newline; starting at 4 and taking 20 drops the week day,
// its blank and the newline. The text is computed because it depends on the local time zone.
std::string stampText() {
  char text[64];
  ctime_r(&kStamp, text);
  std::string s = text;
  return s.substr(4, s.size() - 5);
}

class SeqdbListTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // directories would be made under a home that may not be ready.
    if (HasFatalFailure()) return;
    shared = home + "/shared";
    user = home + "/user";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    // The user's databases are looked for in the blastdb folder below s_userDir, not in s_userDir
    // itself.
    ASSERT_EQ(mkdir((user + "/blastdb").c_str(), 0700), 0);
    setString("s_blastdbDir", shared);
    setString("s_userDir", user);
    // The missing-directory message [1339] appears only with warnings on; one test below switches
    // them off to show that.
    setLogical("l_warn", 1);
  }
  // Writes the database dir/name; the own layout's index gets kStamp.
  void database(const std::string& dir, const std::string& name, const Options& o,
                const std::function<void(Db&)>& edit = nullptr, const std::vector<Entry>& e = kTwo) {
    Db d = seqdbwriter::build(e, o);
    // The edit works on the bytes in memory, before anything is written, so the files on disk are
    // damaged from the start.
    if (edit) edit(d);
    std::string path = dir + "/" + name;
    ASSERT_TRUE(seqdbwriter::write(path, d, o.own));
    struct timeval t[2] = {{kStamp, 0}, {kStamp, 0}};
    // The .pin index is stamped as well, but a formatdb line shows the date stored inside the
    // file, so its expected text is the default of Options::date and not stampText().
    ASSERT_EQ(utimes((path + (o.own ? ".atb" : ".pin")).c_str(), t), 0);
  }
  // The strings are copied, so a result stays valid after the next run changes S_out. A variable
  // that is absent or not a string array gives an empty vector.
  std::vector<std::string> sout() {
    int type = 0;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue("S_out", &type));
    std::vector<std::string> v;
    // A null element becomes "(null)", since a std::string cannot be built from a null pointer; it
    // then shows up as a mismatch instead of a crash.
    if (a && type == WD_SARRAY)
      for (int i = 0; i < a->size; i++) v.push_back(a->pt[i] ? a->pt[i] : "(null)");
    return v;
  }
  // The listing line of a database of kTwo (25 residues, longest 15).
  static std::string line(const char* kind, const std::string& path, const std::string& date, const char* title) {
    char buffer[4096];
    // kind is "2" for the formatdb layout and empty for the own one. The total is shown in units
    // of 1048576 residues, so 25 prints as 0.000M. No newline is added, because S_out holds the
    // lines without one.
    std::snprintf(buffer, sizeof buffer, "blast%s\t%-31s\t%7d\t%6.3fM\t%7d\t%s\t%s", kind, path.c_str(), 2,
                  25 / 1048576.0, 15, date.c_str(), title);
    return buffer;
  }
  std::string shared, user;
};

TEST_F(SeqdbListTest, ListsBothLayoutsOfBothDirectories) {
  Options fdb, own;
  fdb.title = "formatdb title";
  own.own = true;
  own.version = 4;
  // Nine characters and three NULs make 12 bytes, a multiple of four, so the writer adds no
  // padding of its own; the listing must drop the stored NULs.
  own.title = std::string("own title\0\0\0", 12);
  database(shared, "fdb3", fdb);
  database(shared, "own4", own);
  database(shared, "dbl.pin", fdb);  // dbl.pin.pin: the last extension goes
  database(user + "/blastdb", "mine", own);
  // Neither the hidden index nor the file with another extension may leave a trace: the exact
  // comparisons of printed and reported below would show a line or a message for them.
  seqdbwriter::writeBytes(shared + "/.hidden.pin", "");
  seqdbwriter::writeBytes(shared + "/notes.txt", "");
  run("list database\n");
  const std::string u = user + "/blastdb/mine";
  // The lines come in name order (dbl.pin, fdb3, own4), not in the order the databases were
  // written, and the shared directory comes before the user's.
  EXPECT_EQ(printed, std::string(kHeading) + line("2", shared + "/dbl.pin", "Dec 21, 2026  8:26 PM", "formatdb title") +
                         "\n" + line("2", shared + "/fdb3", "Dec 21, 2026  8:26 PM", "formatdb title") + "\n" +
                         line("", shared + "/own4", stampText(), "own title") + "\n" + kHeading +
                         line("", u, stampText(), "own title") + "\n");
  EXPECT_EQ(reported, "");
  // S_out holds the last directory's lines.
  EXPECT_EQ(sout(), std::vector<std::string>{line("", u, stampText(), "own title")});
}

TEST_F(SeqdbListTest, AnEmptyUserDirectoryKeepsTheSharedLines) {
  database(shared, "fdb3", Options());
  run("list database\n");
  EXPECT_NE(reported.find("[1341] no databases found in " + user + "/blastdb/"), std::string::npos) << reported;
  // The user's directory has no lines to put in their place, so S_out still holds those of the
  // shared one.
  EXPECT_EQ(sout(), std::vector<std::string>{line("2", shared + "/fdb3", "Dec 21, 2026  8:26 PM", "test database")});
  // No shared databases: the user's are listed all the same.
  setString("s_blastdbDir", home + "/nowhere/");
  run("list database\n");
  EXPECT_NE(reported.find("[1341] no databases found in " + home + "/nowhere/"), std::string::npos) << reported;
  // With nothing found in either directory not even a heading is printed.
  EXPECT_EQ(printed, "");
  database(user + "/blastdb", "mine", Options());
  run("list database\n");
  EXPECT_NE(reported.find("[1341] no databases found in " + home + "/nowhere/"), std::string::npos) << reported;
  EXPECT_EQ(printed, std::string(kHeading) + line("2", user + "/blastdb/mine", "Dec 21, 2026  8:26 PM", "test database") +
                         "\n");
}

TEST_F(SeqdbListTest, WithoutSharedDirectoryOnlyTheUsersIsListed) {
  database(user + "/blastdb", "mine", Options());
  setString("s_blastdbDir", "");
  for (unsigned char warn : {1, 0}) {
    setLogical("l_warn", warn);
    run("list database\n");
    EXPECT_EQ(printed, std::string(kHeading) +
                           line("2", user + "/blastdb/mine", "Dec 21, 2026  8:26 PM", "test database") + "\n");
    // The listing is the same for both values of l_warn; only the message depends on it, and it
    // must be absent when warn is 0.
    EXPECT_EQ(reported.find("[1339] Please set your s_blastdbDir variable. e.g. s_blastdbDir=Getenv(\"BLASTDB\")") !=
                  std::string::npos,
              warn == 1)
        << reported;
  }
}

TEST_F(SeqdbListTest, SoutKeepsTheFirst99Of120Lines) {
  std::vector<Entry> one = {{"P1", "x", "ACD"}};
  for (int i = 0; i < 120; i++) {
    char name[16];
    // Three digits with leading zeros make name order equal to number order, which the checks on
    // the first and last element rely on.
    std::snprintf(name, sizeof name, "db%03d", i);
    database(shared, name, Options(), nullptr, one);
  }
  run("list database\n");
  size_t lines = 0;
  // The newline that ends the heading or the previous line is part of the match, so the first line
  // is counted too; stepping on by one character keeps the same match from being found again.
  for (size_t at = printed.find("\nblast2\t"); at != std::string::npos; at = printed.find("\nblast2\t", at + 1)) lines++;
  EXPECT_EQ(lines, 120u);
  std::vector<std::string> s = sout();
  ASSERT_EQ(s.size(), 99u);
  // 7 is the length of "blast2" with its tab and 6 that of "/db000", so the comparison stops right
  // after the name.
  EXPECT_EQ(s[0].substr(0, 7 + shared.size() + 6), "blast2\t" + shared + "/db000");
  // Element 98 is the 99th line: the list is cut at its end, and db099 to db119 are printed but
  // not kept.
  EXPECT_EQ(s[98].substr(0, 7 + shared.size() + 6), "blast2\t" + shared + "/db098");
}

// edit may be null when the options alone make the index unacceptable, as with own version 2.
// message is a format whose %s, where present, takes the path of the damaged database.
struct Damaged {
  const char* name;
  bool own;
  int version;
  std::function<void(Db&)> edit;
  const char* listed;  // what the line shows after the path, "" when there is none
  const char* message;
};

TEST_F(SeqdbListTest, DamagedIndexFilesAreReportedAndListingGoesOn) {
  // Makes an edit that overwrites one big-endian word. The field is given as a member pointer
  // because its offset is known only once the Db has been built.
  auto word = [](size_t Db::*field, uint32_t v) {
    return [field, v](Db& d) { seqdbwriter::putBe32(d.index, d.*field, v); };
  };
  // Three cases are reported and still listed: not protein, own version 2 and high word. In the
  // last, the low half of the total is untouched, so 0.000M is still shown. Cutting at
  // titleLengthAt + 6 leaves the four length bytes and two characters of the title; cutting at
  // longestAt removes the longest length and both offset tables.
  const Damaged cases[] = {
      {"formatdb version 5", false, 3, word(&Db::versionAt, 5), "", "[1343] %s is not a sequence BLASTDB-database (ver=5>4)"},
      {"not protein", false, 3, [](Db& d) { seqdbwriter::putBe32(d.index, 4, 2); }, "\t      2\t",
       "[1343] %s is not a protein sequence BLASTDB-database (is_protein=2 !=1)"},
      {"own version 2", true, 2, nullptr, "\t      2\t", "[1347] %s is not a recent protein sequence BLASTDB-database (ver=2 <3)"},
      {"high word", true, 4, [](Db& d) { seqdbwriter::putBe32(d.index, d.totalAt + 4, 1); }, "\t      2\t 0.000M\t     15\t",
       "[1347] very big database indeed; cannot work over 4Gb"},
      {"swapped magic", true, 3, [](Db& d) { d.index.replace(0, 4, "\x4f\x7a\x85\x78"); }, "",
       "[1344] %s is a Big-Endian protein sequence BLASTDB-database"},
      {"other magic", true, 3, [](Db& d) { d.index[1] = 0; }, "", "[1345] %s is not a protein sequence BLASTDB-database"},
      {"cut in the title", false, 3, [](Db& d) { d.index.resize(d.titleLengthAt + 6); }, "", "[1348] while reading database file %s"},
      {"title past the end", true, 3, word(&Db::titleLengthAt, 0x7ffffff0), "", "[1348] while reading database file %s"},
      {"cut in the counts", true, 4, [](Db& d) { d.index.resize(d.longestAt); }, "", "[1348] while reading database file %s"},
  };
  int n = 0;
  for (const Damaged& c : cases) {
    // Each case has a directory of its own, so that only its bad and good databases are listed.
    std::string dir = home + "/case" + std::to_string(n++);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    setString("s_blastdbDir", dir);
    Options o;
    o.own = c.own;
    o.version = c.version;
    database(dir, "bad", o, c.edit);
    // The good database has the same layout and version but no edit. With own version 2 it draws
    // the same message, so the expected text carries the path of bad.
    database(dir, "good", o);
    run("list database\n");
    const std::string path = dir + "/bad";
    char message[512];
    // A message without %s ignores the extra argument.
    std::snprintf(message, sizeof message, c.message, path.c_str());
    EXPECT_NE(reported.find(message), std::string::npos) << c.name << "\n" << reported;
    if (std::string(c.message).find("[134") == 0 && std::string(c.message).find("magic") != std::string::npos) {
      EXPECT_NE(reported.find("[1346] cannot use index-file " + path), std::string::npos) << reported;
    }
    size_t at = printed.find("\t" + path);
    // The line must be there exactly when listed is not empty.
    EXPECT_EQ(at != std::string::npos, *c.listed != 0) << c.name << "\n" << printed;
    if (at != std::string::npos) {
      EXPECT_NE(printed.find(c.listed, at), std::string::npos) << c.name << "\n" << printed;
    }
    // The next database is listed all the same.
    EXPECT_NE(printed.find("\t" + dir + "/good"), std::string::npos) << c.name << "\n" << printed;
  }
}

TEST_F(SeqdbListTest, AnIndexThatCannotBeOpenedIsNamed) {
  database(shared, "good", Options());
  // A link to an absent target appears among the directory's names but fails to open, which needs
  // no change of permissions and so works for root too.
  ASSERT_EQ(symlink((home + "/absent").c_str(), (shared + "/gone.pin").c_str()), 0);
  run("list database\n");
  // The line carries the file name with its extension, and the note stands in place of the counts.
  EXPECT_NE(printed.find("blast\t" + shared + "/gone.pin\t...cannot open...\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(shared + "/good"), std::string::npos) << printed;
}

// The directory is only a name: one that a shell would run lists its
// database and runs nothing.
TEST_F(SeqdbListTest, ADirectoryNameRunsNothing) {
  enterHome();
  // The names hold a command separator with a comment sign, a command substitution and a wildcard,
  // three things a shell would act on instead of taking them literally.
  for (const char* name : {"db; touch pwned #", "$(touch pwned2)", "db*"}) {
    std::string dir = home + "/" + name;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    database(dir, "x", Options());
    setString("s_blastdbDir", dir);
    run("list database\n");
    EXPECT_NE(printed.find("blast2\t" + dir + "/x"), std::string::npos) << name << "\n" << printed;
  }
  // The directory with the odd name does exist, so the missing files below are not due to a failed
  // setup.
  EXPECT_NE(access((home + "/db; touch pwned #").c_str(), F_OK), -1);
  EXPECT_EQ(access((home + "/pwned").c_str(), F_OK), -1);
  EXPECT_EQ(access((home + "/pwned2").c_str(), F_OK), -1);
  // touch with a relative name would write to the working directory, so that is looked at besides
  // home.
  EXPECT_EQ(access("pwned", F_OK), -1);
}

TEST_F(SeqdbListTest, PageInputListsNothingOutsideItsFolder) {
  database(shared, "fdb3", Options());
  // The flag makes the same command count as input from a web page; the run must name the refused
  // directory and print nothing of its database.
  run("list database\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251] " + shared + ": a script from a web page cannot read this file"), std::string::npos)
      << reported;
  EXPECT_EQ(printed.find("fdb3"), std::string::npos) << printed;
  run("s_blastdbDir = \"/\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3256] s_blastdbDir: a script from a web page cannot change this setting"),
            std::string::npos)
      << reported;
  // The refused assignment must leave the earlier value in place, not just report an error.
  EXPECT_EQ(std::string(settingText("s_blastdbDir")), shared);
}

// makeblastdb's version 4 database of swsmall.fasta lists its counts.
TEST_F(SeqdbListTest, MakeblastdbDatabaseListsItsCounts) {
  ASSERT_EQ(access(seqdbwriter::kSwsmall, R_OK), 0) << seqdbwriter::kSwsmall << " is missing: install "
                                                    << seqdbwriter::kSwsmallPackage;
  ASSERT_EQ(access("/usr/bin/makeblastdb", X_OK), 0)
      << "makeblastdb is missing: scripts/setup installs it with ncbi-blast+";
  std::string errors;
  // The command runs in the shared directory, so the relative name after -out puts the database
  // where the listing looks. Version 4 is asked for because the reader refuses version 5 with
  // [1343].
  testshell::runIn(shared, std::string("makeblastdb -in ") + seqdbwriter::kSwsmall +
                               " -dbtype prot -blastdb_version 4 -title swsmall -out sw >/dev/null", &errors);
  run("list database\n");
  char expected[512];
  // The total is rounded: 0.019M stands for roughly 19400 to 20400 residues. The expected text
  // stops before the date, which changes with each run.
  std::snprintf(expected, sizeof expected, "blast2\t%-31s\t    143\t 0.019M\t    218\t", (shared + "/sw").c_str());
  size_t at = printed.find(expected);
  ASSERT_NE(at, std::string::npos) << printed << errors;
  // The title is searched from the start of the matched line, which skips the date between the
  // two.
  EXPECT_NE(printed.find("\tswsmall\n", at), std::string::npos) << printed;
}

}  // namespace seqdblist_test
