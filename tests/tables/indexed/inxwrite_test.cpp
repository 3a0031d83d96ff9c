// The SD-file index writer and the pattern index writer: every index is
// read back by the independent reader fixtures/inxcheck.py, which
// recomputes entries, records, signatures and numbers from the data file;
// the field kinds and their order, heavy mode, the description checks, the
// limits, page input, the pattern index's layout, and both read back as
// index tables by "read index".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/projectfile/textindex.h"
#include "engine/projectfile/util_services.h"
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/indexed/inxwrite.h"
#include "tables/shell/vektable.h"
#include "tests/engine/projectfile/descriptiontable.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"
#include "tests/sourcedir.h"

namespace inxwrite_test {

using namespace wordline;

const char kBzr[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";

long long be(const std::string& b, size_t at, int n) {
  unsigned long long v = 0;
  for (int i = 0; i < n; i++) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
  return n == 4 ? static_cast<int32_t>(v) : static_cast<long long>(v);
}

// One SD record: the name line, a program line, a comment, the counts line
// with `atoms`, atom lines, then the data items (name, value).
std::string record(const std::string& name, int atoms, const std::vector<std::pair<std::string, std::string>>& items) {
  char counts[64];
  std::snprintf(counts, sizeof counts, "%3d  0  0  0  0  0  0  0  0  0999 V2000\n", atoms);
  std::string r = name + "\n  test    3D\n\n" + counts;
  for (int i = 0; i < atoms; i++) r += "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  r += "M  END\n";
  for (const auto& item : items) r += ">  <" + item.first + ">\n" + item.second + "\n\n";
  return r + "$$$$\n";
}

class InxWriteTest : public testscript::ScriptTest, public WordLine {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  // A description table; a null member is left out.
  S_VATB* table(const char* name, std::vector<const char*> fd, const char* dir, std::vector<const char*> fi,
                const char* ext, bool withFd = true, bool withFi = true) {
    return descriptiontable::make(name, fd, dir, fi, ext, withFd, withFi);
  }
  // The SD writer on the command "write index more..."; its result, the
  // printed lines in printed and the messages in reported.
  int writeMol(S_VATB* t, std::vector<Tok> more = {}) {
    build(cm_write, more);
    int r = 0;
    reported = testshell::errorsOf([&] { r = vkWrIndexMol(t); });
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  // Writes the SD text as home/name.sdf and indexes it with the fields
  // into home/name.inx (or home/inx.inx).
  int index(const std::string& name, const std::string& sd, std::vector<const char*> fd, bool heavy = false,
            const std::string& inx = "") {
    testshell::writeFile(at(name + ".sdf"), sd);
    S_VATB* t = table("SD_", fd, (home + "/").c_str(), {name.c_str()}, ".sdf");
    std::string path = at(inx.empty() ? name : inx);
    std::vector<Tok> more = {st(path.c_str())};
    if (heavy) more.push_back(kw(cm_heavy));
    return writeMol(t, more);
  }
  // What the independent reader says of the index against the data file.
  std::string check(const std::string& inx, const std::string& data, const std::vector<std::string>& fields) {
    std::string command = "/usr/bin/python3 '" + testsource::sourceDir() + "/tests/tables/indexed/fixtures/inxcheck.py' '" +
                          inx + "' '" + data + "'";
    for (const std::string& f : fields) command += " '" + f + "'";
    std::string errors;
    std::string said = testshell::runIn(home, command, &errors);
    EXPECT_EQ(errors, "") << command;
    return said;
  }
  std::string at(const std::string& name) { return home + "/" + name; }
};

// Three entries with the identifier alone: a normal index of 8-byte
// records, one descriptor and a block of 32-bit signatures of the names.
TEST_F(InxWriteTest, ThreeEntriesWithTheIdentifier) {
  std::string sd = record("alpha", 1, {}) + record("beta one  ", 2, {}) + record("gamma", 3, {});
  ASSERT_EQ(index("three", sd, {"ID"}), 1) << reported;
  EXPECT_EQ(reported, "");
  std::string b = testshell::readFile(at("three.inx"));
  EXPECT_EQ(check(at("three.inx"), at("three.sdf"), {"ID"}),
            "magic=77887 version=0 entries=3 record=8 size=" + std::to_string(sd.size()) + " fields=ID:4:4:0\n");
  size_t table = b.size() - 3 * 4 - 3 * 8;
  // The second record: its start, length and the name's length without
  // its trailing blanks; its signature.
  size_t e1 = record("alpha", 1, {}).size();
  EXPECT_EQ(be(b, table + 8, 4), static_cast<long long>(e1));
  EXPECT_EQ(be(b, table + 12, 2), static_cast<long long>(record("beta one  ", 2, {}).size()));
  EXPECT_EQ(be(b, table + 14, 2), 8);
  EXPECT_EQ(static_cast<unsigned>(be(b, table + 24 + 4, 4)), slepok("beta one"));
  EXPECT_EQ(settingInteger("i_out", -1), 3);
}

// The kinds from the prefixes, "ID" moved first (the first field taking
// its place), element sizes and the records' pairs; a field missing from
// an entry gives zeros.
TEST_F(InxWriteTest, FieldKindsOrderAndValues) {
  std::string sd = record("m1", 5, {{"NUM", "42"}, {"NAME", "benzene ring"}, {"W", "1.5e2"}, {"X", "-7 units"}}) +
                   record("m2", 300, {{"NAME", "toluene  "}, {"NUM", "x"}}) +
                   record("m3", 0, {{"W", "abc"}, {"NUM", "99999999999"}});
  struct Case {
    std::vector<const char*> fd;
    const char* fields;  // as the reader prints them
    int record;
  } cases[] = {
      {{"i_NUM", "ID"}, "ID:4:4:0,NUM:2:4:0", 8},
      {{"NAME", "f_W", "ID"}, "ID:4:4:0,W:3:4:0,NAME:5:8:8", 12},
      {{"N", "i_f_X", "MISSING"}, "N:0:1:0,X:2:4:0,MISSING:5:8:6", 10},
      {{"f_N", "i_ID", "NAME", "MISSING"}, "ID:4:4:0,N:0:1:0,NAME:5:8:8,MISSING:5:8:12", 16},
      {{"name"}, "name:5:8:6", 10},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(index("kinds", sd, c.fd), 1) << reported;
    std::vector<std::string> given(c.fd.begin(), c.fd.end());
    EXPECT_EQ(check(at("kinds.inx"), at("kinds.sdf"), given),
              "magic=77887 version=0 entries=3 record=" + std::to_string(c.record) +
                  " size=" + std::to_string(sd.size()) + " fields=" + c.fields + "\n")
        << c.fields;
  }
  // The last case, checked here as well: no "name" header (names are
  // compared case-sensitively) gives (0, 0) and a zero signature.
  std::string b = testshell::readFile(at("kinds.inx"));
  size_t table = b.size() - 3 * 8 - 3 * 10;
  for (int e = 0; e < 3; e++) {
    EXPECT_EQ(be(b, table + 10 * e + 6, 4), 0) << e;
    EXPECT_EQ(be(b, table + 30 + 8 * e, 8), 0) << e;
  }
  // Integer values: 42, a non-number 0, an overlong number at the limit.
  ASSERT_EQ(index("kinds", sd, {"i_NUM"}), 1) << reported;
  b = testshell::readFile(at("kinds.inx"));
  EXPECT_EQ(b.substr(b.size() - 12), std::string("\0\0\0\x2a\0\0\0\0\x7f\xff\xff\xff", 12));
}

// Entry limits: a 70,000-byte entry switches to the 64-bit index with a
// warning; the keyword does so silently from the start and gives the same
// bytes; 65534 bytes is the longest normal entry.
TEST_F(InxWriteTest, HeavyMode) {
  auto sized = [](const std::string& name, size_t bytes) {
    std::string r = record(name, 0, {{"V", "value"}});
    std::string pad;
    while (r.size() + pad.size() + 60 < bytes) pad += std::string(59, 'x') + "\n";
    pad += std::string(bytes - r.size() - pad.size() - 1, 'y') + "\n";
    return r.substr(0, r.size() - 5) + "> <PAD>\n" + pad.substr(8) + "$$$$\n";
  };
  std::string small = record("first", 1, {{"V", "one"}});
  struct Case {
    size_t bytes;  // of the second entry
    bool keyword;
    long long magic;
    bool warned;
  } cases[] = {
      {70000, false, 0x13041, true}, {70000, true, 0x13041, false}, {65534, false, 0x1303F, false},
      {65535, false, 0x13041, true}, {200, true, 0x13041, false},
  };
  for (const Case& c : cases) {
    std::string sd = small + sized("big", c.bytes) + record("last", 2, {{"V", "three"}});
    ASSERT_EQ(sized("big", c.bytes).size(), c.bytes);
    std::string name = "heavy" + std::to_string(c.bytes), inx = name + (c.keyword ? "k" : "");
    ASSERT_EQ(index(name, sd, {"V", "ID"}, c.keyword, inx), 1) << reported;
    std::string warning = " Warning> [2923] too long (le=" + std::to_string(c.bytes) + ">65535) entry 1 found in " +
                          at(name + ".sdf") + ":" + std::to_string(small.size()) + ", switching to 'heavy' mode\n";
    EXPECT_EQ(reported, c.warned ? warning : "") << c.bytes;
    int record = c.magic == 0x1303F ? 12 : 24;
    EXPECT_EQ(check(at(inx + ".inx"), at(name + ".sdf"), {"V", "ID"}),
              "magic=" + std::to_string(c.magic) + " version=" + (c.magic == 0x1303F ? "0" : "1") +
                  " entries=3 record=" + std::to_string(record) + " size=" + std::to_string(sd.size()) +
                  " fields=ID:4:4:0,V:5:8:" + (c.magic == 0x1303F ? "8" : "16") + "\n")
        << c.bytes;
  }
  EXPECT_EQ(testshell::readFile(at("heavy70000.inx")), testshell::readFile(at("heavy70000k.inx")));
}

TEST_F(InxWriteTest, BenzodiazepineReceptorSet) {
  ASSERT_EQ(access(kBzr, R_OK), 0) << kBzr << " is missing: scripts/setup installs it with rdkit-data";
  S_VATB* t = table("BZR_", {"ID", "i_NONE", "ACTIVITY"}, "/usr/share/RDKit/Projects/DbCLI/testData/", {"bzr"},
                    ".sdf");
  ASSERT_EQ(writeMol(t, {st(at("bzr").c_str())}), 1) << reported;
  EXPECT_EQ(settingInteger("i_out", -1), 163);
  EXPECT_EQ(check(at("bzr.inx"), kBzr, {"ID", "i_NONE", "ACTIVITY"}),
            "magic=77887 version=0 entries=163 record=12 size=322884 fields=ID:4:4:0,NONE:2:4:0,ACTIVITY:5:8:8\n");
  EXPECT_EQ(printed, " Info> 163 entries found in file  " + std::string(kBzr) +
                         "\n Info> 3 field offsets have been indexed\n Info> field 'ID' has been indexed\n"
                         " Info> field 'NONE' has been indexed\n Info> field 'ACTIVITY' has been indexed\n"
                         " Info> index file  " + at("bzr.inx") + "  created, 3 fields have been indexed\n");
}

// Entries end at "$$$$" lines: text after the last one is no entry, a file
// without one has none, an end line without its line feed ends the file.
TEST_F(InxWriteTest, EntryEnds) {
  struct Case {
    std::string sd;
    int entries;
  } cases[] = {
      {record("a", 1, {}) + "trailing text\n", 1},
      {"no end line here\n", 0},
      {"", 0},
      {record("a", 1, {}) + "b\n\n\n  0  0\n$$$$", 2},
      {"$$$$\n$$$$ and more\n", 2},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const Case& c = cases[i];
    std::string name = "ends" + std::to_string(i);
    ASSERT_EQ(index(name, c.sd, {"ID", "N"}), 1) << i << reported;
    EXPECT_EQ(settingInteger("i_out", -1), c.entries) << i;
    std::string said = check(at(name + ".inx"), at(name + ".sdf"), {"ID", "N"});
    EXPECT_EQ(said, "magic=77887 version=0 entries=" + std::to_string(c.entries) +
                        " record=8 size=" + std::to_string(c.sd.size()) + " fields=ID:4:4:0,N:0:1:0\n")
        << i;
  }
}

// Names: the given name with ".inx" in place of its extension, else the
// table's name.
TEST_F(InxWriteTest, IndexFileNames) {
  testshell::writeFile(at("n.sdf"), record("a", 1, {}));
  S_VATB* t = table("NAMED_", {"ID"}, (home + "/").c_str(), {"n"}, ".sdf");
  ASSERT_EQ(writeMol(t, {st(at("other.idx").c_str())}), 1) << reported;
  EXPECT_EQ(access(at("other.inx").c_str(), F_OK), 0);
  EXPECT_NE(access(at("other.idx").c_str(), F_OK), 0);
  ASSERT_EQ(writeMol(t), 1) << reported;
  EXPECT_EQ(access(at("NAMED_.inx").c_str(), F_OK), 0);
  EXPECT_NE(printed.find(" Info> index file  NAMED_.inx  created, 1 field has been indexed\n"), std::string::npos)
      << printed;
}

// The description's checks in their order, the data file, the index file.
TEST_F(InxWriteTest, DescriptionAndFileFaults) {
  std::string dir = home + "/";
  testshell::writeFile(at("ok.sdf"), record("a", 1, {}));
  struct Case {
    const char* name;
    std::vector<const char*> fd;
    const char* dir;
    std::vector<const char*> fi;
    const char* ext;
    bool withFd, withFi;
    std::string index;
    std::string message;
  } cases[] = {
      {"A_", {"ID"}, nullptr, {"ok"}, nullptr, false, false, at("f"),
       "[2914] DIR header string is not found in the table A_"},
      {"B_", {"ID"}, dir.c_str(), {"ok"}, nullptr, false, false, at("f"),
       "[2915] EXT header string is not found in the table B_"},
      {"C_", {"ID"}, dir.c_str(), {"ok"}, ".sdf", false, false, at("f"),
       "[2916] FI  header string array is not found in the table C_"},
      {"D_", {"ID"}, dir.c_str(), {"ok"}, ".sdf", false, true, at("f"),
       "[2917] fd  string array is not found in the table D_"},
      {"E_", {"ID"}, dir.c_str(), {"ok", "ok"}, ".sdf", true, true, at("f"), "[2918] nfi>1 is not yet supported"},
      {"F_", {}, dir.c_str(), {"ok"}, ".sdf", true, true, at("f"),
       "[2919] empty field name list \"F_.fd\" for indexing"},
      {"G_", {"ID"}, dir.c_str(), {"gone"}, ".sdf", true, true, at("f"),
       "[2922] file \"" + dir + "gone.sdf\" not found"},
      {"H_", {"ID"}, dir.c_str(), {"ok"}, ".sdf", true, true, at("no/such/f"),
       "[2925] couldnot open file \"" + at("no/such/f.inx") + "\" for mode \"wb\""},
  };
  for (const Case& c : cases) {
    S_VATB* t = table(c.name, c.fd, c.dir, c.fi, c.ext, c.withFd, c.withFi);
    EXPECT_EQ(writeMol(t, {st(c.index.c_str())}), 0) << c.message;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.message << ": " << reported;
    EXPECT_EQ(reported.find("Error>"), reported.rfind("Error>")) << reported;
    EXPECT_NE(access(at("f.inx").c_str(), F_OK), 0) << c.message;
  }
}

// The entries may not reach the free 8-byte slots of the scratch space
// less one.
TEST_F(InxWriteTest, TooManyEntriesForTheScratchSpace) {
  struct Case {
    int beyond;  // entries beyond the capacity
    int result;
  } cases[] = {{-1, 1}, {0, 0}, {5, 0}};
  for (const Case& c : cases) {
    std::string name = "many" + std::to_string(c.beyond + 1);
    S_VATB* t = table(name.c_str(), {"ID"}, (home + "/").c_str(), {name.c_str()}, ".sdf");
    long long free = sh->BufferSpace - (sh->scratchTop - sh->scratch);
    void* taken = banew(static_cast<size_t>(free - 8 * 9));
    ASSERT_NE(taken, nullptr);
    free = sh->BufferSpace - (sh->scratchTop - sh->scratch);
    int capacity = static_cast<int>(free / 8 - 1);
    ASSERT_GT(capacity, 2);
    std::string sd;
    for (int i = 0; i < capacity + c.beyond; i++) sd += record("e" + std::to_string(i), 0, {});
    testshell::writeFile(at(name + ".sdf"), sd);
    std::string index = at(name);
    EXPECT_EQ(writeMol(t, {st(index.c_str())}), c.result) << c.beyond;
    bfree(taken);
    if (c.result) {
      EXPECT_EQ(settingInteger("i_out", -1), capacity + c.beyond);
    } else {
      EXPECT_NE(reported.find("[2924] too many entries (>" + std::to_string(capacity) + ") found in " +
                              at(name + ".sdf") + " database.\n\tHint: increase buffer space"),
                std::string::npos)
          << reported;
      EXPECT_NE(access(at(name + ".inx").c_str(), F_OK), 0);
    }
  }
}

// Page content reads no data file outside the viewer's own files.
TEST_F(InxWriteTest, PageInputReadsNoOutsideDatabase) {
  S_VATB* t = table("BZR_", {"ID"}, "/usr/share/RDKit/Projects/DbCLI/testData/", {"bzr"}, ".sdf");
  sh->autoStartup = 1;
  int r = writeMol(t, {st(at("p").c_str())});
  sh->autoStartup = 0;
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_NE(access(at("p.inx").c_str(), F_OK), 0);
}

// "write index" with an SD file name: the description table of one field
// "ID" is made from the name.
TEST_F(InxWriteTest, HandlerIndexesAnSdFileByName) {
  std::string sd = record("one", 1, {}) + record("two", 2, {});
  testshell::writeFile(at("byname.sdf"), sd);
  build(cm_write, {st(at("byname.sdf").c_str()), st(at("byname").c_str())});
  int r = 0;
  reported = testshell::errorsOf([&] { r = vkWrIndex(); }) + testshell::drain(err);
  printed = testshell::drain(out);
  ASSERT_EQ(r, 1) << reported;
  EXPECT_EQ(check(at("byname.inx"), at("byname.sdf"), {"ID"}),
            "magic=77887 version=0 entries=2 record=8 size=" + std::to_string(sd.size()) + " fields=ID:4:4:0\n");
}

// The indexes read back through "read index": rows, columns by kind, the
// identifiers read through the records and searches over the sections.
TEST_F(InxWriteTest, IndexesReadBackAsTables) {
  std::string sd = record("alpha", 1, {{"NAME", "benzene ring"}, {"COUNT", "12"}}) +
                   record("beta", 2, {{"NAME", "toluene"}, {"COUNT", "-3"}}) + record("gamma", 3, {});
  ASSERT_EQ(index("rt", sd, {"NAME", "i_COUNT", "ID"}), 1) << reported;
  ASSERT_EQ(index("rt", sd, {"ID", "NAME"}, true, "rtw"), 1) << reported;
  run(("read index \"" + at("rt.inx") + "\" \"RT\"\nread index \"" + at("rtw.inx") +
       "\" \"RW\"\nprint RT.ID[{1,2,3}] RW.ID[3]\nprint (RT.COUNT < 0).ID (RT.NAME == \"toluene\").ID "
       "(RW.NAME ~ \"*ring\").ID\n")
          .c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> index-table RT, 3 entries * 3 fields ( ID COUNT NAME ) loaded from \"" + at("rt.inx") +
                         "\"\n Info> 64 bit VEK database index type A\n Info> index-table RW, 3 entries * 2 fields ( ID "
                         "NAME ) loaded from \"" + at("rtw.inx") + "\"\nalpha beta gamma gamma \nbeta beta alpha \n");
}

// ---- pattern indexes

class PatternIndexTest : public InxWriteTest {
protected:
  int pattern(const char* data, const char* inx, const char* begin, const char* end) {
    int r = 0;
    reported = testshell::errorsOf([&] { r = wrIndexPattern(data, inx, begin, end); });
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  // The entries of a pattern index: start and length of each.
  static std::vector<std::pair<long long, long long>> entries(const std::string& b) {
    std::vector<std::pair<long long, long long>> out;
    long long n = be(b, 8, 4), table = be(b, b.size() - static_cast<size_t>(n) * 12 - 12, 4);
    for (long long e = 0; e < n; e++) {
      size_t r = static_cast<size_t>(table + 12 * e);
      out.emplace_back(be(b, r, 8), be(b, r + 8, 4));
    }
    return out;
  }
};

// Five records: a 64-bit index of 12-byte records and no fields, each
// record from its marker line to the next.
TEST_F(PatternIndexTest, FiveRecords) {
  std::vector<std::string> records = {"data_a\nx 1\n", "data_b\n", "data_c\ny\nz\n", "data_d\n", "data_e\nlast\n"};
  std::string text;
  for (const std::string& r : records) text += r;
  testshell::writeFile(at("five.cif"), text);
  ASSERT_EQ(pattern(at("five.cif").c_str(), at("five").c_str(), "data", "\n"), 1) << reported;
  std::string b = testshell::readFile(at("five.inx"));
  EXPECT_EQ(check(at("five.inx"), at("five.cif"), {}),
            "magic=77889 version=1 entries=5 record=12 size=" + std::to_string(text.size()) + " fields=\n");
  std::vector<std::pair<long long, long long>> want;
  long long at = 0;
  for (const std::string& r : records) {
    want.emplace_back(at, static_cast<long long>(r.size()));
    at += static_cast<long long>(r.size());
  }
  EXPECT_EQ(entries(b), want);
  // The directory with its slash, the extension with its dot, the name.
  std::string head = std::string("\0\0\0", 3) + static_cast<char>(home.size() + 2) + home + "/" +
                     std::string("\0\0\0\0\x05.cif\0\0\0\0\x01\0\0\0\x05" "five", 22);
  EXPECT_EQ(b.substr(12, head.size()), head);
  EXPECT_NE(printed.find(" Info> 5 records indexed in the file " + this->at("five.cif") + ", index saved as " +
                         this->at("five.inx") + ".\n"),
            std::string::npos)
      << printed;  run(("read index \"" + this->at("five.inx") + "\" \"P\"\nshow P\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed.substr(0, printed.find('\n', printed.find("loaded")) + 1),
            " Info> 64 bit VEK database index type A\n Info> index-table P, 5 entries * 0 fields ( ) loaded from \"" +
                this->at("five.inx") + "\"\n");
  for (const std::string& r : records) EXPECT_NE(printed.find(r), std::string::npos) << r << printed;
}

// The index name: the given one with ".inx" when it has no extension,
// else the data file's base name in the working folder.
TEST_F(PatternIndexTest, IndexNames) {
  testshell::writeFile(at("recs.txt"), "@@ one\n@@ two\n");
  struct Case {
    const char* given;
    std::string written;
  } cases[] = {{nullptr, "recs.inx"}, {"", "recs.inx"}, {"named", "named.inx"}, {"kept.idx", "kept.idx"}};
  for (const Case& c : cases) {
    ASSERT_EQ(pattern(at("recs.txt").c_str(), c.given, "@@", "\n"), 1) << reported;
    std::string b = testshell::readFile(at(c.written));
    ASSERT_FALSE(b.empty()) << c.written;
    EXPECT_EQ(entries(b), (std::vector<std::pair<long long, long long>>{{0, 7}, {7, 7}})) << c.written;
    std::remove(at(c.written).c_str());
  }
}

TEST_F(PatternIndexTest, Faults) {
  testshell::writeFile(at("r.txt"), "@@ one\n");
  struct Case {
    const char* data;
    std::string index;
    const char* begin;
    std::string message;
  } cases[] = {
      {nullptr, at("x"), "@@", "file not specified"},
      {"", at("x"), "@@", "file not specified"},
      {"/nonexistent/r.txt", at("x"), "@@", "cannot open file /nonexistent/r.txt for reading"},
      {"r.txt", at("no/such/x"), "@@", "cannot open file " + at("no/such/x.inx") + " for writing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pattern(c.data, c.index.c_str(), c.begin, "\n"), 0) << c.message;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.message << ": " << reported;
    // The message stands alone: no second error from a lower layer.
    EXPECT_EQ(reported.find("Error>"), reported.rfind("Error>")) << reported;
  }
  EXPECT_EQ(pattern("r.txt", "e", "", ""), 0);
  EXPECT_NE(reported.find("cannot build index of the file r.txt"), std::string::npos) << reported;
  EXPECT_NE(access(at("e.inx").c_str(), F_OK), 0);
  sh->autoStartup = 1;
  EXPECT_EQ(pattern(kBzr, at("p").c_str(), "$$$$", "\n"), 0);
  sh->autoStartup = 0;
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("cannot open file"), std::string::npos) << reported;
  EXPECT_NE(access(at("p.inx").c_str(), F_OK), 0);
}

}  // namespace inxwrite_test
