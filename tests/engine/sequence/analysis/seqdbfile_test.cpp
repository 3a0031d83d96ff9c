// The protein database reader on databases the test writer makes from
// swsmall.fasta (emboss-test) and globins45.fa (hmmer-examples), 188
// entries together: both layouts and versions, then one field damaged per
// case; the database Debian ships beside swsmall.fasta, and one that
// makeblastdb (ncbi-blast+) writes, read back entry by entry.
#include "engine/sequence/analysis/seqdbfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/sequence/analysis/seqdbhead.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"  // realEntries
#include "tests/engine/sequence/analysis/seqdbwriter.h"
#include "tests/engine/testscript.h"

namespace seqdbfile_test {

using seqdbwriter::Db;
using seqdbwriter::Entry;
using seqdbwriter::Options;

using dbscanfixture::realEntries;

// Each test writes its databases under home, opens them through open() and judges the reader by
// its return value, the S_SQDB fields and the text left in said.
class SeqdbFileTest : public testscript::ScriptTest {
protected:
  // Both switches are on because the tests look for the " Info>" and " Warning>" lines. After a
  // fatal failure in the base set-up the switches are left alone, since the shell may not be
  // there.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // Opens the database at path; what it printed and reported in said.
  int open(S_SQDB& db, const std::string& path) {
    // Text left over from earlier steps is thrown away first, so that said holds what this one
    // open produced.
    testshell::drain(out);
    testshell::drain(err);
    testing::internal::CaptureStderr();
    int r = sqdbOpen(db, path.c_str());
    // Messages may come by three ways, so all are joined: standard error, the shell's error
    // stream, then its output. Their order in said is therefore not the order of printing, and the
    // tests search for pieces of text instead of comparing the whole.
    said = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    return r;
  }
  // Gives a base path without extension; the extension added later tells the layout and the kind
  // of file.
  std::string at(const std::string& name) { return home + "/" + name; }
  std::string said;
};

// ---- both layouts and versions read back

TEST_F(SeqdbFileTest, EveryLayoutAndVersionReadsBackItsEntries) {
  REQUIRE_REAL_ENTRIES();
  for (bool own : {false, true})
    for (int version : {3, 4}) {
      Options o;
      o.own = own;
      o.version = version;
      std::string path = at(std::string(own ? "own" : "fdb") + std::to_string(version));
      ASSERT_TRUE(seqdbwriter::write(path, seqdbwriter::build(realEntries(), o), own));
      S_SQDB db;
      ASSERT_EQ(open(db, path), 1) << path << said;
      EXPECT_EQ(db.own, own ? 1 : 0);
      EXPECT_EQ(db.nse, 188);
      EXPECT_EQ(db.total, 26716u);
      EXPECT_EQ(db.lemx, 218);
      EXPECT_EQ(db.title, "test database");
      // The size is counted in units of 2^20: 26716 / 1048576 = 0.02548, shown as 0.025. Units of
      // a million would give 0.027.
      EXPECT_NE(said.find(" Info> 188 sequences and 0.025M characters in database " + db.headers + "\n"),
                std::string::npos)
          << said;
      // Message 143 reports a sequence file whose size disagrees with the total in the index; an
      // undamaged database must not cause it.
      EXPECT_EQ(said.find("[143]"), std::string::npos) << said;
      int wrong = 0;
      for (int i = 0; i < db.nse; i++) {
        const Entry& e = realEntries()[static_cast<size_t>(i)];
        std::string id, de, letters;
        ASSERT_EQ(sqdbHeader(db, i, &id, &de), 1);
        ASSERT_EQ(sqdbResidues(db, i, &letters), 1);
        if (letters != e.residues || id != e.id || de != e.description) {
          // The first three mismatches are described and the rest just counted, so a general error
          // does not flood the log with 188 entries.
          if (++wrong < 4)
            ADD_FAILURE() << path << " entry " << i << ": " << id << " | " << de << " vs " << e.id << " | "
                          << e.description;
        }
      }
      EXPECT_EQ(wrong, 0) << path;
      std::string id, de, letters;
      // Entries run from 0 to 187, so 188 is the first index past the end and -1 the first before
      // the start. Both must give 0 and not read outside the offset tables.
      EXPECT_EQ(sqdbHeader(db, 188, &id, &de), 0);
      EXPECT_EQ(sqdbResidues(db, -1, &letters), 0);
    }
}

TEST_F(SeqdbFileTest, TitlesAndDatesAreShownAsTheLayoutStoresThem) {
  REQUIRE_REAL_ENTRIES();
  struct Case {
    bool own;
    std::string title;
    const char* shown;  // the information line, "" for none
  } cases[] = {
      {true, "", ""},
      {true, "a", ""},  // one byte: no text, the reader still moves on by a word
      {true, "ab", " Info> ab\n"},
      {true, "abcde", " Info> abcde\n"},
      {true, std::string("abc\0\0\0\0", 7), " Info> abc\n"},
      {false, "", ""},
      {false, "abcde", " Info> BLASTDB title: abcde\n"},
  };
  for (const Case& c : cases) {
    Options o;
    o.own = c.own;
    o.title = c.title;
    std::string path = at("titles");
    ASSERT_TRUE(seqdbwriter::write(path, seqdbwriter::build(realEntries(), o), c.own));
    S_SQDB db;
    ASSERT_EQ(open(db, path), 1) << c.title.c_str() << said;
    // The title has a variable length and the counts are stored after it. A reader that moves on
    // by the wrong number of bytes for one of these titles would pick up wrong numbers here, even
    // if the title itself looked right.
    EXPECT_EQ(db.nse, 188) << c.title.c_str();
    EXPECT_EQ(db.lemx, 218) << c.title.c_str();
    // Titles under two bytes come back empty. Comparing through c_str() cuts the seven-byte title
    // at its first zero byte, so "abc" is expected there.
    EXPECT_EQ(db.title, c.title.size() < 2 ? "" : c.title.c_str());
    if (*c.shown) {
      EXPECT_NE(said.find(c.shown), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find(" Info> BLASTDB title"), std::string::npos) << said;
    }
    // The creation line is expected of the formatdb layout alone, with or without a title.
    if (!c.own) {
      EXPECT_NE(said.find(" Info> BLASTDB created: Dec 21, 2026  8:26 PM\n"), std::string::npos) << said;
    }
  }
}

// ---- one field damaged per case

struct Damage {
  const char* name;
  bool own;
  int version;
  // Changes the built database in memory before it is written. The Db carries the offsets of its
  // index fields, so an edit can reach a field wherever the layout and version put it.
  std::function<void(Db&)> edit;
  // What sqdbOpen must return: 1 when the database is usable in spite of the damage, 0 when it is
  // refused, SQDB_MAGIC when the index starts with the wrong magic number.
  int result;
  std::vector<std::string> messages;  // each must be reported
  std::vector<std::string> absent;    // none of these may be
};

// The code that a refusal reports. In the cases below 2 goes with a bad version, title or cut
// counts, and 3 with entry counts, offsets or file sizes that do not fit together.
std::string general(int code) { return "(code " + std::to_string(code) + ")"; }

TEST_F(SeqdbFileTest, DamagedIndexesAreReportedOrRefused) {
  REQUIRE_REAL_ENTRIES();
  // The magic and version messages name the header file, .ahd in the own layout and .phr in
  // formatdb's, although the damaged bytes are in the index.
  const std::string hdr = at("bad.ahd"), phr = at("bad.phr");
  // Makes an edit that overwrites one big-endian 32-bit field. It takes a pointer to the member
  // holding the offset, not the offset itself, because that is known only once the case's database
  // has been built.
  auto word = [](size_t Db::*field, uint32_t v) {
    return [field, v](Db& d) { seqdbwriter::putBe32(d.index, d.*field, v); };
  };
  // The numbers sit just past a limit. A sequence file has one byte per residue, one per entry and
  // one more: 26716 + 188 + 1 = 26905. A stored total of 26700 thus predicts 26889 and one of
  // 26720 predicts 26909, the pairs in message 143. The longest entry has 218 residues, so 217 is
  // one too few. 0xfffffffc is -4 as a signed length, and 0x10000000 entries would need a gigabyte
  // for a single offset table. A wrong total gives a warning, while offsets or lengths that could
  // lead outside a file stop the open.
  const Damage cases[] = {
      {"swapped magic", true, 3, [](Db& d) { d.index.replace(0, 4, "\x4f\x7a\x85\x78"); }, SQDB_MAGIC,
       {"[1320] " + hdr + " is a Big-Endian protein sequence BLASTDB-database", "[1322] cannot use index-file " + hdr},
       {"[1337]", "[1321]"}},
      {"other magic", true, 3, [](Db& d) { d.index[0] = 'Q'; }, SQDB_MAGIC,
       {"[1321] " + hdr + " is not a protein sequence BLASTDB-database", "[1322]"}, {"[1337]"}},
      {"own version 2 goes on", true, 3, word(&Db::versionAt, 2), 1,
       {"[1323] " + hdr + " is not a recent protein sequence BLASTDB-database (ver=2 <3)"}, {"[1337]"}},
      {"formatdb version 5 stops", false, 3, word(&Db::versionAt, 5), 0,
       {"[1324] " + phr + " is not a sequence BLASTDB-database (ver=5>4)", general(2)}, {" Info> 188"}},
      {"not protein goes on", false, 3, [](Db& d) { seqdbwriter::putBe32(d.index, 4, 0); }, 1,
       {"[1325] " + phr + " is not a protein sequence BLASTDB-database (is_protein=0 !=1)"}, {"[1337]"}},
      {"high word of the total", false, 4, [](Db& d) { seqdbwriter::putBe32(d.index, d.totalAt + 4, 1); }, 1,
       {"[1324] very big database indeed; cannot work over 4Gb", " Info> 188 sequences and 0.025M"}, {"[1337]"}},
      {"high word, own layout", true, 4, [](Db& d) { seqdbwriter::putBe32(d.index, d.totalAt + 4, 7); }, 1,
       {"[1324] very big database indeed"}, {"[1337]"}},
      {"total below the residues", false, 3, word(&Db::totalAt, 26700), 1,
       {" Warning> [143] .bsq-file is shorter than reported in .atb-file (26889,26905)"}, {"[1337]"}},
      {"total above the residues", true, 3, word(&Db::totalAt, 26720), 1,
       {" Warning> [143] .bsq-file is longer than reported in .atb-file (26909,26905)"}, {"[1337]"}},
      {"title beyond the file", false, 3, word(&Db::titleLengthAt, 0x7fffffff), 0, {general(2)}, {}},
      {"negative title", true, 3, word(&Db::titleLengthAt, 0xfffffffc), 0, {general(2)}, {}},
      {"index ends in the counts", true, 3, [](Db& d) { d.index.resize(d.longestAt + 2); }, 0, {general(2)}, {}},
      {"index ends in the offsets", false, 3, [](Db& d) { d.index.resize(d.index.size() - 4); }, 0, {general(3)}, {}},
      {"entries beyond the index", true, 3, word(&Db::countAt, 0x10000000), 0, {general(3)}, {}},
      {"negative entries", false, 3, word(&Db::countAt, 0xffffffff), 0, {general(3)}, {}},
      {"decreasing sequence offsets", true, 3,
       [](Db& d) { seqdbwriter::putBe32(d.index, d.soffAt + 8, seqdbwriter::getBe32(d.index, d.soffAt) - 1); }, 0,
       {general(3)}, {}},
      {"decreasing header offsets", false, 3,
       [](Db& d) { seqdbwriter::putBe32(d.index, d.hoffAt + 8, 0); seqdbwriter::putBe32(d.index, d.hoffAt, 5); }, 0,
       {general(3)}, {}},
      {"negative first offset", true, 3, [](Db& d) { seqdbwriter::putBe32(d.index, d.hoffAt, 0xfffffff0); }, 0,
       {general(3)}, {}},
      {"entry longer than the longest", true, 4, word(&Db::longestAt, 217), 0, {general(3)}, {}},
      {"sequence file cut", false, 3, [](Db& d) { d.sequences.resize(d.sequences.size() - 1); }, 0, {general(3)}, {}},
      {"header file cut", true, 3, [](Db& d) { d.headers.resize(d.headers.size() - 1); }, 0, {general(3)}, {}},
  };
  for (const Damage& c : cases) {
    Options o;
    o.own = c.own;
    o.version = c.version;
    Db d = seqdbwriter::build(realEntries(), o);
    c.edit(d);
    std::string path = at("bad");
    // All cases share one base path and the two layouts use different extensions, so files of the
    // preceding case are removed; otherwise an open could find the other layout's database.
    for (const char* ext : {".pin", ".psq", ".phr", ".atb", ".bsq", ".ahd"}) unlink((path + ext).c_str());
    ASSERT_TRUE(seqdbwriter::write(path, d, c.own));
    S_SQDB db;
    // A failed expectation does not end the loop, so one run shows every case that goes wrong.
    EXPECT_EQ(open(db, path), c.result) << c.name << "\n" << said;
    for (const std::string& m : c.messages) EXPECT_NE(said.find(m), std::string::npos) << c.name << ": " << m << "\n" << said;
    for (const std::string& m : c.absent) EXPECT_EQ(said.find(m), std::string::npos) << c.name << ": " << m << "\n" << said;
    if (c.result == 1) {
      EXPECT_EQ(db.nse, 188) << c.name;
      // There is one offset more than entries, 188 + 1, because the last one marks where the final
      // entry ends.
      EXPECT_EQ(db.soff.size(), 189u) << c.name;
    } else {
      // After a refusal no entry may be readable, even if the counts had been taken from the index
      // before the damage was noticed.
      std::string id, de;
      EXPECT_EQ(sqdbHeader(db, 0, &id, &de), 0) << c.name;
    }
    // Not every refusal is required to print message 1337, but where it appears it must name the
    // sequence file.
    if (c.result == 0 && said.find("[1337]") != std::string::npos) {
      EXPECT_NE(said.find("[1337] while searching BLASTDB-formatted database " + db.sequences), std::string::npos)
          << said;
    }
    // The high word leaves the low word as the total.
    if (std::string(c.name).find("high word") == 0) {
      EXPECT_EQ(db.total, 26716u);
    }
  }
}

TEST_F(SeqdbFileTest, MissingFilesAreNamed) {
  REQUIRE_REAL_ENTRIES();
  S_SQDB db;
  // With no sequence file at all the open is silent and has its own result, so a caller can tell
  // an absent database from a broken one.
  EXPECT_EQ(open(db, at("none")), SQDB_MISSING);
  EXPECT_EQ(said, "");
  // The name left behind is the own layout's, although a .psq file is accepted as well.
  EXPECT_EQ(db.sequences, at("none.bsq"));
  Db d = seqdbwriter::build(realEntries(), Options());
  // The files are added one at a time, sequences and then index, so each open gets one step
  // further and names the next file it lacks. From here on the result is 0, not SQDB_MISSING.
  ASSERT_TRUE(seqdbwriter::writeBytes(at("part.psq"), d.sequences));
  EXPECT_EQ(open(db, at("part")), 0);
  EXPECT_NE(said.find("[1318] index-file " + at("part.pin") + " not found"), std::string::npos) << said;
  ASSERT_TRUE(seqdbwriter::writeBytes(at("part.pin"), d.index));
  EXPECT_EQ(open(db, at("part")), 0);
  EXPECT_NE(said.find("[1319] index-file " + at("part.phr") + " not found"), std::string::npos) << said;
}

TEST_F(SeqdbFileTest, PageInputReadsNoDatabaseOutsideItsFolder) {
  REQUIRE_REAL_ENTRIES();
  ASSERT_TRUE(seqdbwriter::write(at("page"), seqdbwriter::build(realEntries(), Options()), false));
  // Makes the shell treat the input as coming from a web page. It is reset right after the open,
  // so that nothing else in the test runs under the restriction.
  sh->autoStartup = 1;
  S_SQDB db;
  int r = open(db, at("page"));
  sh->autoStartup = 0;
  // A forbidden file counts as a failed open, not as a missing database.
  EXPECT_EQ(r, 0);
  EXPECT_NE(said.find("[3251] " + at("page.pin") + ": a script from a web page cannot read this file"),
            std::string::npos)
      << said;
  EXPECT_EQ(db.nse, 0);
}

// A BER title of 300 bytes (length 0x82 0x01 0x2C) comes out whole.
TEST_F(SeqdbFileTest, LongBerTitlesKeepTheirLength) {
  // 296 letters and the four of " END" make 300; the ending shows that the tail was not cut off.
  // The second entry's 200 exceeds 127, the most a single BER length byte can hold, so it needs
  // the form 0x81 0xC8.
  std::string title(296, 'x');
  title += " END";
  std::vector<Entry> one = {{"P1_HUMAN", title, "ACDEFGHIKLMNPQRSTVWY"},
                            {"P2_HUMAN", std::string(200, 'y'), "WWW"}};
  for (bool own : {false, true}) {
    Options o;
    o.own = own;
    o.version = 4;
    ASSERT_TRUE(seqdbwriter::write(at("long"), seqdbwriter::build(one, o), own));
    S_SQDB db;
    ASSERT_EQ(open(db, at("long")), 1) << said;
    std::string id, de, letters;
    ASSERT_EQ(sqdbHeader(db, 0, &id, &de), 1);
    EXPECT_EQ(id, "P1_HUMAN");
    EXPECT_EQ(de, title);
    ASSERT_EQ(sqdbHeader(db, 1, &id, &de), 1);
    EXPECT_EQ(de, std::string(200, 'y'));
    ASSERT_EQ(sqdbResidues(db, 0, &letters), 1);
    EXPECT_EQ(letters, "ACDEFGHIKLMNPQRSTVWY");
  }
}

TEST_F(SeqdbFileTest, AccessibilityFileMustMatchTheSequenceFile) {
  std::vector<Entry> one = {{"P1", "x", "ACDE"}};
  Db d = seqdbwriter::build(one, Options());
  // One entry of four residues makes a sequence file of 4 + 1 + 1 = 6 bytes, so these are 6 and 7
  // bytes long: a difference of one byte must be enough to reject the file.
  const std::string same(d.sequences.size(), 'A'), other(d.sequences.size() + 1, 'A');
  struct Case {
    bool own;
    const char* psa;  // "s" same size, "o" other size, "" none
    const char* bsa;
    const char* chosen;
  } cases[] = {
      {false, "s", "", ".psa"}, {false, "", "s", ".bsa"}, {false, "o", "s", ""},
      {false, "", "", ""},      {true, "s", "", ""},      {true, "s", "s", ".bsa"},
  };
  // The formatdb layout takes a .psa file or, without one, a .bsa file; the own layout takes .bsa
  // and ignores .psa. A .psa of the wrong size is not passed over in favour of a fitting .bsa: the
  // result is then empty.
  for (const Case& c : cases) {
    Options o;
    o.own = c.own;
    // Each layout has its own base name, so that opening one never finds the sequence files of the
    // other.
    std::string path = at(c.own ? "acc_own" : "acc");
    ASSERT_TRUE(seqdbwriter::write(path, seqdbwriter::build(one, o), c.own));
    // The base path is used again by later cases, so accessibility files of an earlier one have to
    // go before this case writes its own.
    unlink((path + ".psa").c_str());
    unlink((path + ".bsa").c_str());
    if (*c.psa) {
      ASSERT_TRUE(seqdbwriter::writeBytes(path + ".psa", *c.psa == 's' ? same : other));
    }
    if (*c.bsa) {
      ASSERT_TRUE(seqdbwriter::writeBytes(path + ".bsa", *c.bsa == 's' ? same : other));
    }
    S_SQDB db;
    ASSERT_EQ(open(db, path), 1) << said;
    EXPECT_EQ(sqdbAccessFile(db), *c.chosen ? path + c.chosen : "") << c.own << c.psa << c.bsa;
  }
}

// ---- the FASTA dump

TEST_F(SeqdbFileTest, DumpWritesEveryEntryInLinesOf60) {
  // 61 residues spill one letter onto a second line, while 60 fill one line exactly and must not
  // be followed by an empty one.
  const std::string r61 = std::string(60, 'A') + "W", r60(60, 'K');
  std::vector<Entry> two = {{"P61", "first entry", r61}, {"P60", "", r60}};
  struct Case {
    bool own;
    int version;
    const char* head61;
    const char* head60;
  } cases[] = {
      {true, 3, ">P61 first entry", ">P60"},
      {false, 3, "P61 first entry", "P60"},  // formatdb text headers carry no '>'
      {false, 4, ">P61 first entry", ">P60 "},
  };
  // Header lines differ by source. The second entry has no description: version 4 still writes the
  // blank after the identifier, the other two end the line at P60.
  for (const Case& c : cases) {
    Options o;
    o.own = c.own;
    o.version = c.version;
    for (const char* ext : {".pin", ".psq", ".phr", ".atb", ".bsq", ".ahd"}) unlink(at(std::string("dump") + ext).c_str());
    ASSERT_TRUE(seqdbwriter::write(at("dump"), seqdbwriter::build(two, o), c.own));
    S_SQDB db;
    ASSERT_EQ(open(db, at("dump")), 1) << said;
    testshell::drain(out);
    // The dump adds .seq to the name it is given. Each case writes to the same name, so the exact
    // comparison below also shows that an existing file is replaced, not appended to.
    ASSERT_EQ(sqdbDump(db, at("all").c_str()), 1);
    EXPECT_EQ(testshell::readFile(at("all.seq")), std::string(c.head61) + "\n" + std::string(60, 'A') + "\nW\n" + c.head60 +
                                                   "\n" + r60 + "\n")
        << c.own << c.version;
    EXPECT_NE(testshell::drain(out).find("2 database fasta sequences"), std::string::npos);
  }
  // BER headers that do not parse are written as they stand, not lost.
  {
    Options o;
    o.version = 4;
    ASSERT_TRUE(seqdbwriter::write(at("broken"), seqdbwriter::build(two, o), false));
    std::string phr = testshell::readFile(at("broken.phr"));
    // 0x1A is the BER tag of a visible string, so without it the titles cannot be parsed. Bytes
    // are replaced one for one, which keeps the file's length and the header offsets in the index
    // valid; the open therefore succeeds and the trouble shows up in the dump.
    for (char& c : phr)
      if (static_cast<unsigned char>(c) == 0x1A) c = 'Q';
    ASSERT_TRUE(seqdbwriter::writeBytes(at("broken.phr"), phr));
    S_SQDB db;
    ASSERT_EQ(open(db, at("broken")), 1) << said;
    // Errors may arrive on standard error or on the shell's error stream, so both are collected
    // before searching.
    std::string errors = testshell::errorsOf([&] { ASSERT_EQ(sqdbDump(db, at("broken").c_str()), 1); });
    errors += testshell::drain(err);
    EXPECT_NE(errors.find("[1216]"), std::string::npos) << errors;
    const std::string dumped = testshell::readFile(at("broken.seq"));
    const std::string first = dumped.substr(0, dumped.find('\n'));
    EXPECT_EQ(first[0], '>') << dumped;
    EXPECT_NE(first.find("first entry"), std::string::npos) << dumped;
  }
  // The sequence file gone since the database was opened.
  S_SQDB db;
  // The last case of the loop above was a formatdb one, so the files still at this path are .pin,
  // .psq and .phr.
  ASSERT_EQ(open(db, at("dump")), 1) << said;
  ASSERT_EQ(unlink(at("dump.psq").c_str()), 0);
  // The dump opens the sequence file anew, so its loss after a good open is noticed here. It must
  // fail without leaving an output file behind.
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(sqdbDump(db, at("none").c_str()), 0); });
  errors += testshell::drain(err);
  EXPECT_NE(errors.find("[1327] can not open file " + at("dump.psq") + " for mode \"rb\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("(code 1)"), std::string::npos) << errors;
  EXPECT_NE(access(at("none.seq").c_str(), F_OK), 0);
}

// ---- real databases

// Debian's emboss-test carries swsmall.fasta's database (version 4, BER).
TEST_F(SeqdbFileTest, DebiansSwsmallDatabaseReadsBack) {
  const std::string path = "/usr/share/EMBOSS/test/data/structure/swsmall";
  // A missing package fails the test instead of skipping it, so the check cannot drop out
  // unnoticed.
  ASSERT_EQ(access((path + ".pin").c_str(), R_OK), 0) << path << ".pin is missing: install emboss-test";
  REQUIRE_REAL_ENTRIES();
  S_SQDB db;
  ASSERT_EQ(open(db, path), 1) << said;
  EXPECT_EQ(db.version, 4);
  EXPECT_EQ(db.nse, 143);
  EXPECT_EQ(db.total, 20197u);
  EXPECT_EQ(db.lemx, 218);
  EXPECT_EQ(db.title, "swsmall");
  for (int i = 0; i < db.nse; i++) {
    std::string letters;
    ASSERT_EQ(sqdbResidues(db, i, &letters), 1);
    // Entry i can be compared directly because the entries of swsmall.fasta come first in
    // realEntries(): 143 of them, then the other 45 of the 188.
    EXPECT_EQ(letters, realEntries()[static_cast<size_t>(i)].residues) << i;
  }
  std::string id, de;
  ASSERT_EQ(sqdbHeader(db, 0, &id, &de), 1);
  EXPECT_EQ(id, "Q9WVI4");
  EXPECT_EQ(de, "");
}

// makeblastdb's version 4 database of swsmall.fasta: the same residues.
TEST_F(SeqdbFileTest, MakeblastdbDatabaseReadsBack) {
  REQUIRE_REAL_ENTRIES();
  ASSERT_EQ(access("/usr/bin/makeblastdb", X_OK), 0)
      << "makeblastdb is missing: scripts/setup installs it with ncbi-blast+";
  std::string errors;
  // Version 4 is asked for because the reader refuses a formatdb index above that. The program's
  // normal output is dropped, and its errors are kept to be shown if the open fails.
  testshell::runIn(home, std::string("makeblastdb -in ") + seqdbwriter::kSwsmall +
                             " -dbtype prot -blastdb_version 4 -out mk >/dev/null", &errors);
  S_SQDB db;
  ASSERT_EQ(open(db, at("mk")), 1) << said << errors;
  EXPECT_EQ(db.nse, 143);
  EXPECT_EQ(db.total, 20197u);
  EXPECT_EQ(db.lemx, 218);
  for (int i = 0; i < db.nse; i++) {
    std::string letters, id, de;
    ASSERT_EQ(sqdbResidues(db, i, &letters), 1);
    ASSERT_EQ(sqdbHeader(db, i, &id, &de), 1);
    const Entry& e = realEntries()[static_cast<size_t>(i)];
    EXPECT_EQ(letters, e.residues) << i;
    // The identifiers are ordinal ones, so the title alone is left; it
    // keeps the blank after the FASTA line's '>', so no identifier precedes it.
    EXPECT_EQ(id, "") << i;
    EXPECT_EQ(de, e.id + " " + e.description) << i;
  }
}

}  // namespace seqdbfile_test
