// Tests of the object-file commands: write object on lexed words and read
// object through the command loop (both ways of reading: one wanted record
// fetched by seeking, or the whole file walked), selections and project
// records, the listing of read index object, and fix index on a small
// index file. Damaged files fail with their messages and never hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/fixindex.h"
#include "engine/projectfile/objfiles.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/projectfile/legacyrecords.h"
#include "tests/engine/projectfile/shellstate.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace objfiles_test {

using objbuild::Bytes;

// Coordinates and names of every atom of an object, for comparisons.
struct Atom {
  std::string name;
  double x, y, z;
};

std::vector<Atom> atomsOf(const S_OB* ob) {
  std::vector<Atom> a;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next)
        a.push_back({at->name, at->x, at->y, at->z});
  return a;
}

std::vector<std::string> objectNames() {
  std::vector<std::string> names;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) names.push_back(ob->name);
  return names;
}

int atomCount() {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n += static_cast<int>(atomsOf(ob).size());
  return n;
}

// One current record of a small Cartesian object named name.
std::string smallRecord(const char* name, int atoms = 3) {
  objbuild::ResidueDef residue;
  const char* names[] = {"n", "ca", "c", "o", "cb"};
  for (int i = 0; i < atoms && i < 5; i++) residue.push_back({names[i], true});
  S_OB* ob = objbuild::makeObject(name, {{residue}}, 1);
  OBinStream s;
  EXPECT_TRUE(VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr));
  objbuild::freeObject(ob);
  return std::string(s.c_str(), s.length());
}

// The record's length field set to n.
std::string withLength(std::string record, long long n) {
  return record.replace(5, 4, Bytes().i4(n).b);
}

class ObjFilesTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("USER", "tester", 1);
    enterHomeForWriting();
  }
  void readPdb(const std::string& path) {
    run(("read pdb \"" + path + "\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  void readEntries() {
    readPdb(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
    readPdb(testsource::sourceDir() + "/examples/1hpv.pdb");
    ASSERT_EQ(objectNames(), (std::vector<std::string>{"1ubi", "1hpv"}));
  }
  // Lexes "<verb> <words>" as a fresh line and calls the back-end on the
  // words after the verb and its kind, as the command would.
  int back(const std::string& line, int kind, int (*f)()) {
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line.c_str(), -1);
    if (!azcmll()) return -1;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    gecmop(kind);
    testing::internal::CaptureStderr();
    int r = f();
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  int writeObject(const std::string& words) {
    return back("write object " + words, cm_object, [] { return vkWriteObject(0); });
  }
  int fixIndex(const std::string& words) { return back("fix index " + words, cm_index, fixDB); }
  void read(const std::string& words) { run(("read object " + words + "\n").c_str()); }
  void put(const std::string& file, const std::string& bytes) {
    testshell::writeFile(home + "/" + file, bytes);
  }
  std::string bytesOf(const std::string& file) { return shellstate::fileBytes(home + "/" + file); }
  bool saw(const std::string& text) { return reported.find(text) != std::string::npos; }
  std::vector<std::string> stringArray(const char* name) {
    int type = 0;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue(name, &type));
    std::vector<std::string> v;
    for (int i = 0; type == WD_SARRAY && a && a->pt && i < a->size; i++) v.push_back(a->pt[i]);
    return v;
  }
  unsigned char logical(const char* name) {
    int type = 0;
    const S_VALO* v = static_cast<const S_VALO*>(fnimnaValue(name, &type));
    return type == WD_LOGICAL && v ? v->value : 2;
  }
};

// Both entries written as two records and read back: the same objects,
// atoms and coordinates, and the closing line with the totals.
TEST_F(ObjFilesTest, TwoEntriesRoundTrip) {
  readEntries();
  std::vector<Atom> ubi = atomsOf(sh->firstObject), hpv = atomsOf(sh->firstObject->next);
  ASSERT_EQ(writeObject("a_*. \"two.ob\""), 1) << reported;
  run("delete all\n");
  ASSERT_EQ(sh->firstObject, nullptr);
  read("\"two.ob\"");
  EXPECT_NE(reported.find(" Info> 2 objects, 165 molecules (of 436 residues and 2314 atoms) loaded from"),
            std::string::npos)
      << reported;
  ASSERT_EQ(objectNames(), (std::vector<std::string>{"1ubi", "1hpv"}));
  for (auto [ob, before] : {std::make_pair(sh->firstObject, &ubi), std::make_pair(sh->firstObject->next, &hpv)}) {
    std::vector<Atom> after = atomsOf(ob);
    ASSERT_EQ(after.size(), before->size()) << ob->name;
    for (size_t i = 0; i < after.size(); i++) {
      EXPECT_EQ(after[i].name, (*before)[i].name) << ob->name << " " << i;
      EXPECT_EQ(after[i].x, (*before)[i].x) << ob->name << " " << i;
      EXPECT_EQ(after[i].z, (*before)[i].z) << ob->name << " " << i;
    }
  }
  EXPECT_EQ(integer("i_out"), 2);
  EXPECT_EQ(stringArray("S_out"), (std::vector<std::string>{"1ubi", "1hpv"}));
  // Each object appended is numbered after the one before, with its
  // molecules counted, and the chain's tail is the last.
  EXPECT_EQ(sh->firstObject->number, 1);
  EXPECT_EQ(sh->firstObject->next->number, 2);
  EXPECT_EQ(sh->firstObject->nMol + sh->firstObject->next->nMol, 165);
  EXPECT_EQ(sh->lastObject, sh->firstObject->next);
  // Reading again replaces the objects of the same names.
  read("\"two.ob\"");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"1ubi", "1hpv"})) << reported;
}

// Write options: the current object by default, named after it; rename;
// append; a selection that marks no object.
TEST_F(ObjFilesTest, WriteChoosesObjectsAndFile) {
  readEntries();
  ASSERT_EQ(writeObject(""), 1) << reported;  // the current object, 1hpv
  EXPECT_EQ(bytesOf("1hpv.ob").substr(0, 4), Bytes().i4(77899).b);
  ASSERT_EQ(writeObject("a_1ubi. \"u\" rename"), 1) << reported;
  ASSERT_EQ(writeObject("a_1ubi. \"u\" append"), 1) << reported;
  run("delete all\n");
  read("\"u\"");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"u", "1ubi"})) << reported;
  // The object read takes over the name of the existing one.
  read("\"u.ob\" number=1");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"1ubi", "u"})) << reported;
  EXPECT_EQ(writeObject("a_nothing. \"n\""), 0);
  EXPECT_TRUE(saw("[2834] nothing is selected")) << reported;
  run("delete all\n");
  EXPECT_EQ(writeObject("\"x\""), 0);
  EXPECT_TRUE(saw("[2764]")) << reported;
}

// "simple" writes the short form, read back named after the file with
// every coordinate within half a scale step; appended to a current record,
// it is decoded to be passed over and found by number=.
TEST_F(ObjFilesTest, SimpleWriteReadsBack) {
  readPdb(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
  std::vector<Atom> before = atomsOf(sh->firstObject);
  ASSERT_EQ(writeObject("simple \"s.ob\""), 1) << reported;
  EXPECT_NE(printed.find(" Info> 82 molecules of 157 residues and 683 atoms (short) saved to \"s.ob\""),
            std::string::npos)
      << printed;
  std::string bytes = bytesOf("s.ob");
  ASSERT_GT(bytes.size(), 18u);
  EXPECT_EQ(bytes[4], 2) << "version";
  double scale;
  uint64_t bits = 0;
  for (int i = 0; i < 8; i++) bits = bits << 8 | static_cast<unsigned char>(bytes[10 + i]);
  std::memcpy(&scale, &bits, 8);
  run("delete all\n");
  put("both.ob", smallRecord("first") + bytes);
  for (const char* words : {"\"s.ob\"", "\"both.ob\" number=2"}) {
    run("delete all\n");
    read(words);
    ASSERT_EQ(objectNames().size(), 1u) << words << ": " << reported;
    EXPECT_STREQ(sh->firstObject->name, words[1] == 's' ? "s" : "both") << words;
    std::vector<Atom> after = atomsOf(sh->firstObject);
    ASSERT_EQ(after.size(), before.size()) << words;
    for (size_t i = 0; i < after.size(); i++) {
      // Names the short form's dictionary lacks (oxt) keep their first letter.
      EXPECT_EQ(after[i].name[0], before[i].name[0]) << i;
      EXPECT_LE(std::fabs(after[i].x - before[i].x), scale / 2 + 1e-9) << i;
      EXPECT_LE(std::fabs(after[i].y - before[i].y), scale / 2 + 1e-9) << i;
      EXPECT_LE(std::fabs(after[i].z - before[i].z), scale / 2 + 1e-9) << i;
    }
  }
}

// A name stored in a record is no file name for page input: neither write
// nor read object makes a default path of it.
TEST_F(ObjFilesTest, PageInputMakesNoPathOfAnObjectName) {
  put("odd.ob", smallRecord("up/../x"));
  read("\"odd.ob\"");
  ASSERT_EQ(objectNames(), (std::vector<std::string>{"up/../x"})) << reported;
  sh->autoStartup = 1;
  EXPECT_EQ(writeObject(""), 0);
  std::string writing = reported;
  read("");
  sh->autoStartup = 0;
  EXPECT_NE(writing.find("[3254] up/../x: a script from a web page cannot use this name for a file"),
            std::string::npos)
      << writing;
  EXPECT_TRUE(saw("[3254]")) << reported;
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"up/../x"}));
}

// number= reads the wanted records only, with one ordinal by seeking
// (garbage after the wanted record is never looked at), with several by
// walking the whole file, which finds the garbage after the records it
// read. A file of one record and number=1 or no number give the same.
TEST_F(ObjFilesTest, NumberPicksRecords) {
  put("three.ob", smallRecord("one") + smallRecord("two") + smallRecord("three") + "junk");
  struct Case {
    const char* words;
    std::vector<std::string> names;
    const char* reported;
  } cases[] = {
      {"\"three.ob\" number=3", {"three"}, nullptr},
      {"\"three.ob\" number=1", {"one"}, nullptr},
      {"\"three\" number={2}", {"two"}, nullptr},
      {"\"three.ob\" number=7", {}, "[2390] this file is not an VEK (or stripped) object. What is that? (4 bytes left, magic=0x6a756e6b)"},
      {"\"three.ob\" number={1 3}", {"one", "three"}, "[2395] this file is not an VEK (or stripped) object. What is that? (4 bytes left, magic=0x6a756e6b)"},
      {"\"three.ob\"", {"one", "two", "three"}, "[3607] while reading multiple molecular object (object #4) from file"},
  };
  for (const Case& c : cases) {
    run("delete all\n");
    read(c.words);
    EXPECT_EQ(objectNames(), c.names) << c.words << ": " << reported;
    if (c.reported) { EXPECT_TRUE(saw(c.reported)) << c.words << ": " << reported; }
  }
}

// Old records have no length: the general path decodes each, the second
// from exactly where the first one's decoding ended; a wanted record after
// old ones is found that way too.
TEST_F(ObjFilesTest, OldRecordsBackToBack) {
  std::string first = legacyrecords::oldRecord(0, {1.0f, 0.5f});
  std::string second = legacyrecords::oldRecord(2, {0.25f, 1.0f, 1.0f}, "second");
  put("old.ob", first + second);
  read("\"old.ob\"");
  EXPECT_TRUE(saw(" Info> 2 objects, 2 molecules (of 2 residues and 5 atoms) loaded from")) << reported;
  ASSERT_EQ(objectNames().size(), 2u) << reported;
  EXPECT_EQ(atomsOf(sh->firstObject->next).size(), 3u);
  EXPECT_STREQ(sh->firstObject->next->remark, "second");
  run("delete all\n");
  put("mixed.ob", first + smallRecord("cur") + smallRecord("wanted"));
  read("\"mixed.ob\" number=3");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"wanted"})) << reported;
  run("delete all\n");
  put("short.ob", legacyrecords::ShortRecord().bytes() + smallRecord("after"));
  read("\"short.ob\" number=2");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"after"})) << reported;
}

// name= names the object read; delete replaces an object of that name
// without asking and leaves l_confirm as it was.
TEST_F(ObjFilesTest, NameAndDelete) {
  put("one.ob", smallRecord("one"));
  read("\"one.ob\" name=\"first\"");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"first"})) << reported;
  EXPECT_EQ(stringArray("S_out"), (std::vector<std::string>{"first"}));
  setLogical("l_confirm", 1);
  read("\"one.ob\" name=\"first\" delete");
  read("\"one.ob\" number=1 delete");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"first", "one"})) << reported;
  EXPECT_EQ(logical("l_confirm"), 1);
  EXPECT_EQ(stringArray("S_out"), (std::vector<std::string>{"one"})) << "the last command's objects only";
  EXPECT_EQ(integer("i_out"), 1);
}

// A record of a newer version with fields this reader does not know: the
// next record starts where the newer one's length says.
TEST_F(ObjFilesTest, NewerRecordIsSteppedByItsLength) {
  std::string newer = smallRecord("newer");
  newer[4] = 60;
  newer += std::string(13, '\x7f');
  newer = withLength(newer, static_cast<long long>(newer.size()));
  put("newer.ob", newer + smallRecord("next"));
  read("\"newer.ob\"");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"newer", "next"})) << reported;
  EXPECT_TRUE(saw("ob-file (v.60) was created with newer VEK binary")) << reported;
  run("delete all\n");
  read("\"newer.ob\" number=2");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"next"})) << reported;
}

// A record length below the head's nine bytes or beyond the file's end is
// malformed in both paths: the command fails, nothing is left half-read.
TEST_F(ObjFilesTest, MalformedLengthsFail) {
  std::string good = smallRecord("good");
  struct Case {
    const char* what;
    std::string second;
  } cases[] = {
      {"zero", withLength(smallRecord("bad"), 0)},
      {"eight", withLength(smallRecord("bad"), 8)},
      {"negative", withLength(smallRecord("bad"), -9)},
      {"past the end", withLength(smallRecord("bad"), 1 << 20)},
      {"head cut", smallRecord("bad").substr(0, 7)},
  };
  for (const Case& c : cases) {
    put("bad.ob", good + c.second);
    for (const char* words : {"\"bad.ob\" number=2", "\"bad.ob\"", "\"bad.ob\" number={1 2}"}) {
      run("delete all\n");
      read(words);
      EXPECT_TRUE(saw("[3607] while reading multiple molecular object (object #2)") ||
                  (std::strcmp(words, "\"bad.ob\" number=2") == 0 &&
                   saw("[3606] while reading molecular object from file")))
          << c.what << " " << words << ": " << reported;
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next) EXPECT_STRNE(ob->name, "") << c.what;
    }
  }
  put("first.ob", withLength(smallRecord("bad"), 4));
  run("delete all\n");
  read("\"first.ob\" number=1");
  EXPECT_TRUE(saw("[3606] while reading molecular object from file")) << reported;
  EXPECT_EQ(sh->firstObject, nullptr);
}

// A damaged record body fails in rdObjectZZ, and the earlier objects stay.
TEST_F(ObjFilesTest, DamagedRecordEndsWithOrdinal) {
  std::string bad = smallRecord("bad");
  std::string cut = bad.substr(0, bad.size() - 20);
  put("cut.ob", smallRecord("good") + withLength(cut, static_cast<long long>(cut.size())));
  struct Case {
    const char* words;
    const char* path;
    const char* end;
  } cases[] = {
      {"\"cut.ob\"", "[2397] in rdObjectZZ()", "[3607] while reading multiple molecular object (object #2)"},
      {"\"cut.ob\" number=2", "[2394] in rdObjectZZ()", "[3606] while reading molecular object"},
  };
  for (const Case& c : cases) {
    run("delete all\n");
    read(c.words);
    EXPECT_TRUE(saw(c.path)) << c.words << ": " << reported;
    EXPECT_TRUE(saw(c.end)) << c.words << ": " << reported;
  }
  EXPECT_EQ(objectNames(), (std::vector<std::string>{})) << reported;
  run("delete all\n");
  read("\"cut.ob\"");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"good"})) << reported;
}

// "f.ob.sel/" reads the object trimmed to the selection.
TEST_F(ObjFilesTest, SelectionRead) {
  readEntries();
  ASSERT_EQ(writeObject("a_1ubi. \"u.ob\""), 1) << reported;
  run("delete all\n");
  read("\"u.ob.*/1:10/\"");
  ASSERT_EQ(objectNames(), (std::vector<std::string>{"1ubi"})) << reported;
  int residues = 0;
  for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next) residues++;
  EXPECT_EQ(residues, 10);
  EXPECT_TRUE(saw("loaded from")) << reported;
  run("delete all\n");
  read("\"u.ob.*/999/\"");
  EXPECT_TRUE(saw("[2387] no atoms selected")) << reported;
  EXPECT_EQ(sh->firstObject, nullptr);
}

// "p.vkb?name" reads the project's record of that name.
TEST_F(ObjFilesTest, ProjectRecord) {
  readPdb(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
  S_VKBNFILE f;
  ASSERT_EQ(binopen((home + "/p.vkb").c_str(), O_RDWR | O_CREAT | O_TRUNC, &f), 1);
  ASSERT_GT(wrBinaryVar(37, nullptr, &f, 1, sh->firstObject, 1, nullptr, 0, 0), 0);
  binclose(&f, 1);
  int atoms = atomCount();
  run("delete all\n");
  read("\"p.vkb?1ubi\"");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"1ubi"})) << reported;
  EXPECT_EQ(atomCount(), atoms);
  read("\"p?nope\"");
  EXPECT_TRUE(saw("can not find object 'nope' in file 'p.vkb'")) << reported;
  // A name before '?' that is no project is read as an object file.
  put("plain.ob", smallRecord("plain"));
  read("\"plain.ob?x\"");
  EXPECT_EQ(objectNames(), (std::vector<std::string>{"1ubi", "plain"})) << reported;
}

// The listing: one line per record; files of old or short records cannot
// be listed.
TEST_F(ObjFilesTest, IndexListing) {
  readEntries();
  ASSERT_EQ(writeObject("a_*. \"two.ob\""), 1) << reported;
  run("read index object database=\"two.ob\" output=\"t\"\n");
  std::vector<std::string> lines;
  for (size_t at = 0; (at = printed.find("::", at)) != std::string::npos; at += 2)
    lines.push_back(printed.substr(at, printed.find('\n', at) - at));
  ASSERT_EQ(lines.size(), 2u) << printed << reported;
  EXPECT_EQ(lines[0].substr(0, 19), ":: 1ubi            ");
  char tail[64];
  std::snprintf(tail, sizeof tail, " %7.2f %7d %7d %7d", 1.8, 82, 157, 683);
  EXPECT_NE(lines[0].find(tail), std::string::npos) << lines[0];
  EXPECT_NE(printed.find(" Info> 2 object files indexed, index table  t  created"), std::string::npos);
  put("short.ob", legacyrecords::ShortRecord().bytes());
  put("old.ob", legacyrecords::oldRecord(1, {1.0f}));
  put("trunc.ob", smallRecord("a").substr(0, 40));
  struct Case {
    const char* words;
    const char* reported;
  } cases[] = {
      {"database=\"short.ob\"", "[2517] cannot index the file"},
      {"database={\"two.ob\" \"old.ob\"}", "[2516] cannot index the file"},
      {"database={\"two.ob\" \"trunc.ob\"}", "[3636] while indexing file"},
      {"database={\"two.ob\" \"trunc.ob\"}", "(#2 of 2 files)"},
      {"", "[2514] Use: read index object"},
  };
  for (const Case& c : cases) {
    run(("read index object " + std::string(c.words) + "\n").c_str());
    EXPECT_TRUE(saw(c.reported)) << c.words << ": " << reported;
    EXPECT_EQ(printed.find("::"), std::string::npos) << c.words;
  }
}

// An index file of one data file: its size stamp is rewritten in place,
// every other byte stays; damaged or foreign files are refused.
TEST_F(ObjFilesTest, FixIndexRewritesStamps) {
  put("data.dat", std::string(1234, 'x'));
  auto index = [&](const std::string& dir, const std::string& ext, const char* file, int magic = 77887) {
    return Bytes().i4(magic).i4(5).text(dir.c_str()).text(ext.c_str()).i4(1).text(file).i4(7).i4(99).b;
  };
  std::string before = index(home + "/", ".dat", "data");
  put("x.inx", before);
  ASSERT_EQ(fixIndex("\"x\""), 1) << reported;
  std::string after = bytesOf("x.inx");
  std::string expected = before;
  expected.replace(before.size() - 8, 4, Bytes().i4(1234).b);
  EXPECT_EQ(after, expected);
  EXPECT_NE(reported.find("is fixed") + printed.find("is fixed"), 2 * std::string::npos);
  struct Case {
    std::string bytes;
    const char* words;
    const char* reported;
  } cases[] = {
      {index(home + "/", ".dat", "gone"), "\"y.inx\"", "[2511] can not find data file"},
      {index(std::string(600, 'd'), ".dat", "data"), "\"y.inx\"", "[2512] Syntax: fix database"},
      {index(home + "/", ".toolongextension", "data"), "\"y.inx\"", "[2512] Syntax: fix database"},
      {index(home + "/", ".dat", "data", 77888), "\"y.inx\"", "[2510] this file does not contain VEK database index"},
      {before.substr(0, 30), "\"y.inx\"", "[2512] Syntax: fix database"},
      {before, "\"y.inx\" database=\"/d\"", "[2506] cannot fix this! rerun write index"},
      {before, "", "[2507] file name is missing"},
  };
  for (const Case& c : cases) {
    put("y.inx", c.bytes);
    EXPECT_EQ(fixIndex(c.words), 0) << c.words;
    EXPECT_TRUE(saw(c.reported)) << c.reported << ": " << reported;
    EXPECT_EQ(bytesOf("y.inx").size(), c.bytes.size());
  }
}

// A big object read through the direct path, seeking over a first record.
TEST_F(ObjFilesTest, SeventyThousandAtomsDirect) {
  objbuild::ResidueDef residue;
  for (const char* name : {"n", "ca", "c", "o", "cb", "cg", "cd", "ce", "nz", "oxt"})
    residue.push_back({name, true});
  objbuild::MoleculeDef molecule(7000, residue);
  S_OB* ob = objbuild::makeObject("big", {molecule}, 1);
  OBinStream s;
  ASSERT_TRUE(VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr));
  objbuild::freeObject(ob);
  put("big.ob", smallRecord("small") + std::string(s.c_str(), s.length()));
  read("\"big.ob\" number=2");
  ASSERT_EQ(objectNames(), (std::vector<std::string>{"big"})) << reported;
  EXPECT_EQ(atomCount(), 70000);
  EXPECT_TRUE(saw(" Info> 1 object, 1 molecule (of 7000 residues and 70000 atoms) loaded from")) << reported;
}

// Atoms sharing a name in one residue (hydrogens of a ligand, alternate
// locations, nameless waters) each come back, in order, with their own
// coordinates, with the default parts and with all of them.
TEST_F(ObjFilesTest, SameNamedAtomsSurvive) {
  for (const char* words : {"", " all", " library", " display"}) {
    SCOPED_TRACE(words);
    run("delete all\n");
    readPdb(testsource::sourceDir() + "/tests/data/pdb/samenames.pdb");
    std::vector<Atom> before = atomsOf(sh->firstObject);
    ASSERT_EQ(before.size(), 12u);
    ASSERT_EQ(writeObject(std::string("a_*. \"same.ob\"") + words), 1) << reported;
    run("delete all\n");
    read("\"same.ob\"");
    ASSERT_NE(sh->firstObject, nullptr) << reported;
    std::vector<Atom> after = atomsOf(sh->firstObject);
    ASSERT_EQ(after.size(), before.size()) << reported;
    for (size_t i = 0; i < after.size(); i++) {
      EXPECT_EQ(after[i].name, before[i].name) << i;
      EXPECT_EQ(after[i].x, before[i].x) << i;
      EXPECT_EQ(after[i].y, before[i].y) << i;
      EXPECT_EQ(after[i].z, before[i].z) << i;
    }
  }
}

// The same in an object of internal coordinates, whose tree and topology
// are rebuilt after reading.
TEST_F(ObjFilesTest, SameNamedAtomsSurviveTheRebuild) {
  objbuild::ResidueDef residue;
  for (const char* name : {"n", "h", "h", "ca", "c", "o", "o", "", ""}) residue.push_back({name, true});
  S_OB* ob = objbuild::makeObject("same", {{residue, residue}}, 0);
  std::vector<Atom> before;
  for (S_AT* at : objbuild::atomsOf(ob)) before.push_back({at->name, at->x, at->y, at->z});
  OBinStream s;
  ASSERT_TRUE(VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr));
  objbuild::freeObject(ob);
  put("same.ob", std::string(s.c_str(), s.length()));
  read("\"same.ob\"");
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  std::vector<Atom> after = atomsOf(sh->firstObject);
  ASSERT_EQ(after.size(), before.size()) << reported;
  for (size_t i = 0; i < after.size(); i++) {
    EXPECT_EQ(after[i].name, before[i].name) << i;
    EXPECT_NEAR(after[i].x, before[i].x, 1e-9) << i;
    EXPECT_NEAR(after[i].y, before[i].y, 1e-9) << i;
  }
}

// The readers make each residue in one block. Edits that grow, release and
// free residue blocks treat the object read from the PDB text and the one
// read from its object file alike: a bond made (the bond block rebuilt)
// and deleted, one atom and all atoms of a residue deleted, a bond made
// after that, the object replaced by reading it again, everything deleted.
TEST_F(ObjFilesTest, EditsOfReadResiduesLeaveBothReadersAlike) {
  readPdb(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
  ASSERT_EQ(writeObject("a_1ubi. \"u.ob\""), 1) << reported;
  read("\"u.ob\" name=\"f\"");
  ASSERT_EQ(objectNames(), (std::vector<std::string>{"1ubi", "f"})) << reported;
  auto atom = [](const char* object, int residue, const char* name) -> S_AT* {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, object))
        for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
          for (S_RE* re = ml->firstRes; re; re = re->next)
            for (S_AT* at = re->firstAtom; re->number == residue && at && at->re == re; at = at->next)
              if (!std::strcmp(at->name, name)) return at;
    return nullptr;
  };
  struct Case {
    const char* command;  // %s: the object's name
    int a, b;             // residues whose "cb" atoms are bonded after it, 0: none
  };
  const Case cases[] = {
      {"make bond a_%s.a/1/cb a_%s.a/3/cb\n", 1, 3},
      {"delete bond a_%s.a/1/cb a_%s.a/3/cb\n", 0, 0},
      {"delete a_%s.a/5/cb\n", 0, 0},
      {"delete a_%s.a/2/*\n", 0, 0},
      {"make bond a_%s.a/6/cb a_%s.a/8/cb\n", 6, 8},
  };
  for (const Case& c : cases) {
    for (const char* object : {"1ubi", "f"}) {
      char line[200];
      std::snprintf(line, sizeof line, c.command, object, object);
      run(line);
      if (c.a) {
        S_AT *x = atom(object, c.a, "cb"), *y = atom(object, c.b, "cb");
        ASSERT_TRUE(x && y) << line;
        EXPECT_EQ(isBond(x, y), 1) << line << reported;
      }
    }
    std::vector<Atom> pdb = atomsOf(sh->firstObject), file = atomsOf(sh->firstObject->next);
    ASSERT_EQ(pdb.size(), file.size()) << c.command << reported;
    for (size_t i = 0; i < pdb.size(); i++) EXPECT_EQ(pdb[i].name, file[i].name) << c.command << " " << i;
  }
  EXPECT_EQ(isBond(atom("f", 1, "cb"), atom("f", 3, "cb")), 0);
  EXPECT_EQ(atom("f", 5, "cb"), nullptr);
  EXPECT_EQ(atom("f", 2, "ca"), nullptr);
  size_t edited = atomsOf(sh->firstObject->next).size();
  read("\"u.ob\" name=\"f\" delete");
  ASSERT_EQ(objectNames(), (std::vector<std::string>{"1ubi", "f"})) << reported;
  EXPECT_GT(atomsOf(sh->firstObject->next).size(), edited);
  run("delete all\n");
  EXPECT_EQ(sh->firstObject, nullptr);
}

}  // namespace objfiles_test
