// Tests of "read index" and VekFileIndex over the index files that
// fixtures/inxgen.py writes (a 3-entry SD database in every magic, a
// pattern index of 5 records, FASTA and SWISS-PROT indexes made by hand,
// broken files) and those the FASTA and SWISS-PROT writers write: the tables and records made, the table name, the file search,
// every message, the database checks and the database option, the
// searches of the columns, page input, the columns shown from the files,
// and the entry positions and texts.
#include "tables/indexed/inxread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/eval/kivfindex.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/vekfileindex.h"
#include "tests/sourcedir.h"
#include "tests/tables/shell/tablescript.h"

namespace inxread_test {

using testscript::Script;

const char* const kFixtures[] = {
    "sd3.sdf",    "sd3.inx",     "sd3all.inx",  "sd3w.inx",      "sd3a.inx",     "pat5.txt",   "pat5.inx",
    "short.inx",  "magic.inx",   "version.inx", "count.inx",     "dirsize.inx",  "longdir.inx", "longext.inx",
    "nofiles.inx", "manyfiles.inx", "cut.inx",  "fields.inx",    "kind.inx",     "longfield.inx", "twice.inx",
    "absolute.inx", "dotdot.inx", "gap.inx",   "fa3.fa",        "fa3.inx",      "fa3old.inx", "sp3.dat",
    "sp3.inx"};

std::string readFile(const std::string& path) {
  std::string b;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.append(buf, n);
    std::fclose(f);
  }
  return b;
}

class InxReadTest : public tablescript::TableScriptTest {
protected:
  void SetUp() override {
    TableScriptTest::SetUp();
    if (HasFatalFailure()) return;
    std::string from = testsource::sourceDir() + "/tests/tables/indexed/fixtures/";
    for (const char* f : kFixtures) {
      std::string bytes = readFile(from + f);
      ASSERT_FALSE(bytes.empty()) << from + f << ": run tests/tables/indexed/fixtures/inxgen.py";
      testshell::writeFile(path(f), bytes);
    }
    // The indexes name their database without a directory: it is found
    // from the working folder.
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  S_VATB* table(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // "name:type kind/size entry offset" of each column.
  std::string described(const S_VATB* t) {
    std::string s;
    for (int k = 0; k < t->nCol; k++) {
      const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[k]);
      const S_IXFD* d = static_cast<const S_IXFD*>(a->pt);
      char b[300];
      std::snprintf(b, sizeof b, "%s%s:%c %d/%d %d", k ? " " : "", a->name,
                    t->tbty[k] == WD_IARRAYCONST   ? 'i'
                    : t->tbty[k] == WD_RARRAYCONST ? 'r'
                    : t->tbty[k] == WD_SARRAYCONST ? 's'
                                                   : '?',
                    d->kind, d->elementSize, d->entryOffset);
      s += b;
      EXPECT_EQ(a->size, -1) << a->name;
      EXPECT_STREQ(d->tableName, t->name);
      EXPECT_STREQ(d->name, std::strchr(a->name, '.') + 1);
    }
    return s;
  }
};

// Every magic, and the pattern index without fields.
TEST_F(InxReadTest, IndexTablesOfEveryMagic) {
  struct Case {
    const char* line;
    const char* table;
    std::string info;
    int rows;
    std::string columns;
    int entrySize;
    bool wide;
  } cases[] = {
      {"read index \"sd3.inx\"\n", "sd3",
       " Info> index-table sd3, 3 entries * 1 fields ( ID ) loaded from \"sd3.inx\"\n", 3, "sd3.ID:s 4/4 0", 8, false},
      {"read index \"sd3all.inx\"\n", "sd3all",
       " Info> index-table sd3all, 3 entries * 5 fields ( ID COUNT N W NAME ) loaded from \"sd3all.inx\"\n", 3,
       "sd3all.ID:s 4/4 0 sd3all.COUNT:i 2/4 0 sd3all.N:i 0/1 0 sd3all.W:r 3/4 0 sd3all.NAME:s 5/8 8", 12, false},
      {"read index \"sd3w.inx\"\n", "sd3w",
       " Info> 64 bit VEK database index \n Info> index-table sd3w, 3 entries * 2 fields ( ID NAME ) loaded from "
       "\"sd3w.inx\"\n",
       3, "sd3w.ID:s 4/4 0 sd3w.NAME:s 5/8 16", 24, true},
      {"read index \"sd3a.inx\"\n", "sd3a",
       " Info> 64 bit VEK database index type A\n Info> index-table sd3a, 3 entries * 2 fields ( ID NAME ) loaded "
       "from \"sd3a.inx\"\n",
       3, "sd3a.ID:s 4/4 0 sd3a.NAME:s 5/8 16", 24, true},
      {"read index \"pat5.inx\"\n", "pat5",
       " Info> 64 bit VEK database index type A\n Info> index-table pat5, 5 entries * 0 fields ( ) loaded from "
       "\"pat5.inx\"\n",
       5, "", 12, true},
  };
  for (const Case& c : cases) {
    run(c.line);
    EXPECT_EQ(reported, "") << c.line;
    EXPECT_EQ(printed, c.info) << c.line;
    S_VATB* t = table(c.table);
    ASSERT_NE(t, nullptr) << c.line;
    EXPECT_TRUE(t->flags & TB_OWNS_INDEX) << c.line;
    EXPECT_EQ(t->nRow, c.rows) << c.line;
    EXPECT_EQ(described(t), c.columns) << c.line;
    const S_IXHD* x = t->indexHeader;
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->directory, "") << c.line;
    EXPECT_STREQ(x->extension, c.rows == 5 ? ".txt" : ".sdf") << c.line;
    ASSERT_EQ(x->nFiles, 1) << c.line;
    EXPECT_STREQ(x->fileNames[0], c.rows == 5 ? "pat5" : "sd3") << c.line;
    EXPECT_EQ(x->entrySize, c.entrySize) << c.line;
    EXPECT_EQ(x->wide != 0, c.wide) << c.line;
    EXPECT_STREQ(x->indexPath, (std::string(c.table) + ".inx").c_str()) << c.line;
    EXPECT_STREQ(t->sourceFile, x->indexPath) << c.line;
    for (int i = 0; i < t->nRow; i++) EXPECT_EQ(t->ms[i], -1) << c.line;
  }
  // Read again under the same name, the table is made anew.
  run("read index \"sd3all.inx\" \"sd3\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(described(table("sd3")),
            "sd3.ID:s 4/4 0 sd3.COUNT:i 2/4 0 sd3.N:i 0/1 0 sd3.W:r 3/4 0 sd3.NAME:s 5/8 8");
  run("read index \"sd3.inx\"\n");
  EXPECT_EQ(described(table("sd3")), "sd3.ID:s 4/4 0");
  EXPECT_EQ(fnimna("sd3.COUNT", nullptr), WD_UNKNOWN);
}

// The table name, the default extension and the index directory.
TEST_F(InxReadTest, TableNameAndFileSearch) {
  ASSERT_EQ(mkdir(path("ix").c_str(), 0700), 0);
  testshell::writeFile(path("ix/other.inx"), readFile(path("sd3.inx")));
  setString("s_inxDir", path("ix"));
  std::string missing = "index file \"" + path("ix/nothere.inx") + "\" not found";
  const Script scripts[] = {
      {"read index \"sd3\" \"first\"\nprint first.ID[3]\n", "gamma \n", nullptr},
      {"read index \"sd3.inx\" name=\"second\"\nprint second.ID[3]\n", "gamma \n", nullptr},
      {"read index \"sd3.inx\" \"third\" name=\"second\"\nprint third.ID[3]\n", "gamma \n", nullptr},
      {"read index \"other\"\nprint other.ID[3]\n", "gamma \n", nullptr},
      {"read index \"nothere\"\n", "", missing.c_str()},
      {"read index \"/nonexistent/x.inx\"\n", "", "[2494] while reading index from file \"/nonexistent/x.inx\""},
      {"read index \"\"\n", "", " index file name not specified"},
      {"read index\n", "", " index file name not specified"},
  };
  setLogical("l_info", 0);
  CHECK_SCRIPTS(scripts);
  run("l_info = yes\nread index \"other\"\n");
  EXPECT_NE(printed.find("loaded from \"" + path("ix/other.inx") + "\""), std::string::npos) << printed;
}

// Broken files: each is refused, and the half-made table goes.
TEST_F(InxReadTest, BrokenFilesAreRefused) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"short", "[2494] while reading index from file \"short.inx\""},
      {"magic", "[2490] this file does not contain VEK database index"},
      {"version", "unsupported version of index file 2."},
      {"count", "[2494] while reading index from file \"count.inx\""},
      {"dirsize", "[2494] while reading index from file \"dirsize.inx\""},
      {"longdir", "[2494] while reading index from file \"longdir.inx\""},
      {"longext", "[2494] while reading index from file \"longext.inx\""},
      {"nofiles", "[2494] while reading index from file \"nofiles.inx\""},
      {"manyfiles", "[2494] while reading index from file \"manyfiles.inx\""},
      {"cut", "[2494] while reading index from file \"cut.inx\""},
      {"fields", "[2494] while reading index from file \"fields.inx\""},
      {"kind", "[2494] while reading index from file \"kind.inx\""},
      {"longfield", "[2494] while reading index from file \"longfield.inx\""},
      {"twice", "[2494] while reading index from file \"twice.inx\""},
  };
  for (const Case& c : cases) {
    run(("read index \"" + std::string(c.file) + ".inx\"\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.file << ": " << reported;
    EXPECT_EQ(table(c.file), nullptr) << c.file;
    EXPECT_EQ(fnimna((std::string(c.file) + ".ID").c_str(), nullptr), WD_UNKNOWN) << c.file;
  }
  // Bytes between the descriptors and the entries are only noted.
  run("read index \"gap.inx\"\nprint gap.ID[{3,1}]\n");
  EXPECT_NE(reported.find(" Warning> [291] unrecognized data found before the main index (4 bytes)"),
            std::string::npos)
      << reported;
  EXPECT_NE(printed.find("gamma alpha \n"), std::string::npos) << printed;
}

// The database file against the size the index recorded.
TEST_F(InxReadTest, DatabaseFileChecks) {
  std::string sd = readFile(path("sd3.sdf"));
  long long size = static_cast<long long>(sd.size());
  struct Case {
    const char* index;
    std::string data;
    const char* message;
  } cases[] = {
      {"sd3", sd + "0123456789",
       "[2493] file 'sd3.sdf' is 10 bytes bigger than its index reports. If it's OK, run once:  fix index "
       "\"sd3.inx\" "},
      {"sd3", sd.substr(0, sd.size() - 3),
       "[2493] file 'sd3.sdf' is 3 bytes less than its index reports. If it's OK, run once:  fix index \"sd3.inx\" "},
      {"sd3a", sd + "0123456789", "[2493] file 'sd3.sdf' is 10 bytes bigger than its index reports."},
      {"sd3w", sd + "01234", "[2493] file 'sd3.sdf' is 5 bytes bigger than its index reports."},
  };
  setLogical("l_info", 0);
  for (const Case& c : cases) {
    testshell::writeFile(path("sd3.sdf"), c.data);
    run(("read index \"" + std::string(c.index) + ".inx\"\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.message << " reported: " << reported;
    EXPECT_NE(reported.find("[2494] while reading index from file"), std::string::npos) << reported;
    EXPECT_EQ(table(c.index), nullptr);
  }
  ASSERT_EQ(remove(path("sd3.sdf").c_str()), 0);
  run("read index \"sd3.inx\"\n");
  EXPECT_NE(reported.find("[2491] cannot find data file sd3.sdf "), std::string::npos) << reported;
  // The older convention recorded the modification time.
  testshell::writeFile(path("sd3.sdf"), sd + "grown");
  struct timeval times[2] = {{size, 0}, {size, 0}};
  ASSERT_EQ(utimes(path("sd3.sdf").c_str(), times), 0);
  run("read index \"sd3.inx\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " ATTENTION! New convention in VEK indices! Please, run once:  fix index \"sd3.inx\" \n");
  EXPECT_NE(table("sd3"), nullptr);
  // A file beyond what a 32-bit size holds is taken as it is, except by a
  // type A index.
  int fd = open(path("sd3.sdf").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 2147483647LL + 100), 0);
  close(fd);
  run("read index \"sd3w.inx\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(table("sd3w"), nullptr);
  run("read index \"sd3a.inx\"\n");
  EXPECT_NE(reported.find("bytes bigger than its index reports"), std::string::npos) << reported;
}

// The database option points the index elsewhere and skips the checks.
TEST_F(InxReadTest, DatabaseOption) {
  ASSERT_EQ(remove(path("sd3.sdf").c_str()), 0);
  struct Case {
    const char* option;
    const char* directory;
    const char* extension;
  } cases[] = {
      {"/elsewhere/", "/elsewhere/", ".sdf"},
      {"/elsewhere/x.mol", "/elsewhere/x.mol", ".mol"},
  };
  setLogical("l_info", 0);
  for (const Case& c : cases) {
    run(("read index \"sd3.inx\" database=\"" + std::string(c.option) + "\"\n").c_str());
    EXPECT_EQ(reported, "") << c.option;
    S_VATB* t = table("sd3");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->indexHeader->directory, c.directory);
    EXPECT_STREQ(t->indexHeader->extension, c.extension);
  }
  run(("read index \"sd3.inx\" database=\"/" + std::string(300, 'd') + "/\"\n").c_str());
  EXPECT_NE(reported.find("[2494] while reading index from file \"sd3.inx\""), std::string::npos) << reported;
}

// The columns' values and texts through the searches and element access.
TEST_F(InxReadTest, SearchesOfTheColumns) {
  setLogical("l_info", 0);
  run("read index \"sd3all.inx\" \"S\"\nread index \"sd3w.inx\" \"W\"\nread index \"sd3a.inx\" \"A\"\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print S.ID\n", "", "[2140]  virtual array(s) ignored in print S.ID"},
      {"print S.ID[2] S.NAME[1]\n", "beta benzene ring \n", nullptr},
      {"print S.ID[{3,1}]\n", "gamma alpha \n", nullptr},
      {"print (S.ID == \"GAMMA\").NAME\n", "xylene \n", nullptr},
      {"print (S.NAME ~ \"*ene\").ID\n", "beta gamma \n", nullptr},
      {"print (S.N >= 2).ID\n", "alpha beta \n", nullptr},
      {"print (S.COUNT < 0).ID (S.COUNT == 12).ID\n", "beta gamma \n", nullptr},
      {"print (S.W > 1.0).ID\n", "alpha beta \n", nullptr},
      // 64-bit entries: the identifier's length after the entry's own.
      {"print W.ID[{1,2,3}] A.ID[2]\n", "alpha beta gamma beta \n", nullptr},
      {"print (W.NAME == \"toluene\").ID (A.NAME ~ \"*ring\").ID\n", "beta alpha \n", nullptr},
      {"print S.ID[4]\n", "", "[2191] index 4 of array S.ID out of range [1:3]"},
  };
  CHECK_SCRIPTS(scripts);
  run("show S.ID == \"beta\"\n");
  EXPECT_EQ(printed.substr(0, 5), "beta\n");
  EXPECT_NE(printed.find("toluene  \n\n$$$$\n"), std::string::npos) << printed;
  run("read index \"pat5.inx\"\nshow pat5\n");
  EXPECT_EQ(printed.substr(0, 26), "data_0\nline 0 of record 0\n") << printed;
}

// Page input reads the index only where it may, and the database only
// beside the index.
TEST_F(InxReadTest, PageInput) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  for (const char* f : {"sd3.sdf", "absolute.inx", "dotdot.inx", "sd3.inx"})
    testshell::writeFile(priv + f, readFile(path(f)));
  setLogical("l_info", 0);
  run("read index \"sd3.inx\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_EQ(table("sd3"), nullptr);
  run(("read index \"" + priv + "absolute.inx\"\nprint absolute.ID[2]\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "beta \n");
  ASSERT_NE(table("absolute"), nullptr);
  EXPECT_EQ(table("absolute")->indexHeader->directory, priv);
  run(("read index \"" + priv + "dotdot.inx\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251] ../sd3.sdf"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2494]"), std::string::npos) << reported;
  EXPECT_EQ(table("dotdot"), nullptr);
  // The console takes the stored directory.
  run(("read index \"" + priv + "absolute.inx\"\n").c_str());
  EXPECT_NE(reported.find("[2491] cannot find data file /nonexistent/sd3.sdf "), std::string::npos) << reported;
}

// Shown, a column the database keeps in its files is read from there: the
// integers of every width from their block of the index file, the texts
// entry by entry from the database file; a file cut short or gone is
// reported.
TEST_F(InxReadTest, ShowReadsTheColumnsFromTheFiles) {
  setLogical("l_info", 0);
  run("read index \"sd3all.inx\"\n");
  ASSERT_NE(table("sd3all"), nullptr) << reported;
  const Script scripts[] = {
      {"show sd3all.COUNT\n", "#>I sd3all.COUNT\n  7\n  -4\n  12\n", nullptr},
      {"show number sd3all.COUNT\n", "#>I sd3all.COUNT\n  1  7\n  2  -4\n  3  12\n", nullptr},
      {"show sd3all.N\n", "#>I sd3all.N\n  2\n  3\n  1\n", nullptr},
      {"show sd3all.ID sd3all.NAME\n", "#>S sd3all.ID\nalpha\nbeta\ngamma\n#>S sd3all.NAME\nbenzene ring\ntoluene\nxylene\n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // Without the index's blocks and entries.
  const std::string whole = readFile(path("sd3all.inx"));
  // The last byte of the COUNT block goes with the W, N and NAME blocks
  // after it.
  testshell::writeFile(path("sd3all.inx"), whole.substr(0, whole.size() - 40));
  const Script cut[] = {
      {"show sd3all.COUNT\n", "#>I sd3all.COUNT\n", "[2713] while reading index file \"sd3all.inx\" "},
  };
  CHECK_SCRIPTS(cut);
  testshell::writeFile(path("sd3all.inx"), whole.substr(0, 120));
  run("show sd3all.NAME\n");
  EXPECT_NE(reported.find("while reading index file \"sd3all.inx\""), std::string::npos) << reported;
  EXPECT_EQ(printed, "#>S sd3all.NAME\n");
  testshell::writeFile(path("sd3all.inx"), whole);
  ASSERT_EQ(std::remove(path("sd3.sdf").c_str()), 0);
  const Script gone[] = {
      {"show sd3all.ID\n", "#>S sd3all.ID\n", "database file \"sd3.sdf\" not found"},
  };
  CHECK_SCRIPTS(gone);
}

// Entry positions and texts through VekFileIndex.
TEST_F(InxReadTest, EntriesThroughTheFileIndex) {
  setLogical("l_info", 0);
  run("read index \"sd3.inx\"\nread index \"sd3w.inx\"\n");
  ASSERT_EQ(reported, "");
  std::string sd = readFile(path("sd3.sdf"));
  std::vector<long> starts = {0};
  for (size_t at = sd.find("$$$$\n"); at != std::string::npos; at = sd.find("$$$$\n", at + 1))
    starts.push_back(static_cast<long>(at + 5));
  ASSERT_EQ(starts.size(), 4u);
  for (const char* name : {"sd3", "sd3w"}) {
    S_VATB* t = table(name);
    KivFindex index;
    NumVector<int> entries(2);
    entries.refData()[0] = 0;
    entries.refData()[1] = 2;
    index.fileEnd = 77;
    ASSERT_TRUE(VekFileIndex::makeIndex(t, &index, entries)) << name;
    ASSERT_EQ(index.offsets.size(), 2) << name;
    ASSERT_EQ(index.lengths.size(), 2) << name;
    EXPECT_EQ(index.offsets[0], starts[0]);
    EXPECT_EQ(index.offsets[1], starts[2]);
    EXPECT_EQ(index.lengths[0], starts[1] - starts[0]);
    EXPECT_EQ(index.lengths[1], starts[3] - starts[2]);
    EXPECT_EQ(index.fileEnd, 0);
    VekFileIndex reader;
    ASSERT_TRUE(reader.openIndex(t));
    EXPECT_EQ(std::string(reader.readEntry(1).c_str()), sd.substr(starts[1], starts[2] - starts[1])) << name;
    EXPECT_EQ(std::string(VekFileIndex::databaseFilename(t, 0).c_str()), "sd3.sdf");
    EXPECT_TRUE(VekFileIndex::databaseFilename(t, 1).isNull());
  }
  // A failed read leaves the index as it was.
  KivFindex index;
  NumVector<int> beyond(1);
  beyond.refData()[0] = 3;
  std::string errors = testshell::errorsOf([&] { EXPECT_FALSE(VekFileIndex::makeIndex(table("sd3"), &index, beyond)); });
  EXPECT_NE(errors.find(" while reading index file \"sd3.inx\" "), std::string::npos) << errors;
  EXPECT_EQ(index.offsets.size(), 0);
  // Tables the reader refuses.
  S_VATB plain = *table("sd3");
  plain.flags &= ~static_cast<unsigned>(TB_OWNS_INDEX);
  VekFileIndex reader;
  EXPECT_FALSE(reader.openIndex(nullptr));
  EXPECT_FALSE(reader.openIndex(&plain));
  S_IXHD none = *table("sd3")->indexHeader;
  none.nFiles = 0;
  S_VATB noFiles = *table("sd3");
  noFiles.indexHeader = &none;
  EXPECT_FALSE(reader.openIndex(&noFiles));
  // A database file that went away.
  ASSERT_EQ(remove(path("sd3.sdf").c_str()), 0);
  ASSERT_TRUE(reader.openIndex(table("sd3")));
  errors = testshell::errorsOf([&] { EXPECT_TRUE(reader.readEntry(0).isNull()); });
  EXPECT_NE(errors.find(" while reading database file \"sd3.sdf\" "), std::string::npos) << errors;
}

// An index the FASTA writer made reads back with its pairs.
TEST_F(InxReadTest, IndexOfTheFastaWriter) {
  testshell::writeFile(path("s.fa"), ">one first sequence\nACDE\n>two second\nGGGG\n");
  setLogical("l_info", 0);
  ASSERT_EQ(vkWrIndexFasta(nullptr, path("s.fa").c_str(), path("s").c_str()), 1);
  run(("read index \"" + path("s.inx") + "\"\nprint s.ID[{2,1}]\nprint (s.DE ~ \"*first*\").ID\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "two one \none \n");
}


// Indexes of a FASTA and a SWISS-PROT file made by hand in the stored
// layout find, through their 64-bit description signatures, the entries
// that the writers' own indexes of the same files find. The hand-made
// SWISS-PROT signatures leave out the codes of continuation lines, which
// the writer's include; a FASTA index with the words of its signatures in
// the older order is refused.
TEST_F(InxReadTest, HandMadeIndexesFindWhatTheWritersFind) {
  setLogical("l_info", 0);
  ASSERT_EQ(vkWrIndexFasta(nullptr, path("fa3.fa").c_str(), path("wfa3").c_str()), 1);
  ASSERT_EQ(vkWrIndexSwiss(nullptr, path("sp3.dat").c_str(), path("wsp3").c_str(), 0), 1);
  run("read index \"fa3.inx\" \"F\"\nread index \"wfa3.inx\" \"WF\"\n"
      "read index \"sp3.inx\" \"S\"\nread index \"wsp3.inx\" \"WS\"\n");
  ASSERT_EQ(reported, "");
  struct Case {
    const char* tables[2];
    const char* search;
    const char* found;
  } cases[] = {
      {{"F", "WF"}, "~ \"*receptor*\"", "tst1 tst3 \n"},
      {{"F", "WF"}, "~ \"*KINASE*\"", "tst2 tst3 \n"},
      {{"F", "WF"}, "~ \"*of the second*\"", "tst2 \n"},
      {{"F", "WF"}, "~ \"*zepine rec*\"", "tst1 \n"},
      {{"S", "WS"}, "~ \"*kinase*\"", "ONE_HUMAN THREE_YEAST \n"},
      {{"S", "WS"}, "~ \"*Full=*test*\"", "ONE_HUMAN TWO_MOUSE \n"},
      {{"S", "WS"}, "~ \"*first test*\"", "ONE_HUMAN \n"},
      {{"S", "WS"}, "~ \"*transport*family*\"", "THREE_YEAST \n"},
  };
  for (const Case& c : cases)
    for (const char* table : c.tables) {
      std::string line = "print (" + std::string(table) + ".DE " + c.search + ").ID\n";
      run(line.c_str());
      EXPECT_EQ(reported, "") << line;
      EXPECT_EQ(printed, c.found) << line;
    }
  run("read index \"fa3old.inx\" \"O\"\nprint (O.DE ~ \"*receptor*\").ID\n");
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find("index file \"fa3old.inx\" keeps its 64-bit signatures in an older word order; write the "
                          "index again"),
            std::string::npos)
      << reported;
}

}  // namespace inxread_test

namespace inxread_test {

// A SWISS-PROT index of the writer gives its sequences back through the
// entry readers of index tables.
TEST_F(InxReadTest, SequencesOfASwissIndex) {
  testshell::writeFile(path("sw.dat"), readFile(testsource::sourceDir() + "/tests/data/inx/swiss.dat"));
  setLogical("l_info", 0);
  ASSERT_EQ(vkWrIndexSwiss(nullptr, path("sw.dat").c_str(), path("sw").c_str(), 0), 1);
  run(("read index \"" + path("sw.inx") + "\"\nprint sw.ID[{1,2,3}]\nread sequence (sw.DE ~ \"*test*\")\n"
       "print i_out\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "TEST1_HUMAN TEST2_MOUSE TEST3_YEAST \n1 \n");
  int index = -1;
  ASSERT_EQ(fnimna("TEST1_HUMAN", &index), WD_SEQUENCE);
  EXPECT_STREQ(sh->vase[index].se, "MKVLAAGIVGLLLAGGHHKKACDEFGHIKL");
}

}  // namespace inxread_test
