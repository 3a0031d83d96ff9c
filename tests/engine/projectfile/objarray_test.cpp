// Tests of object arrays: object files of real entries read into an array
// (record by record, the empty-object record, a newer record's tail, names
// and refused names), arrays written back to object files with their
// default names, and load object / load stack / append stack taking copies
// and stored stacks out of an array through the command loop.
#include "engine/projectfile/objarray.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/rdobject.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/shellstate.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace objarray_test {

using testscript::Script;

// A record as the object writer writes it.
std::string record(const S_OB* ob) {
  OBinStream s;
  EXPECT_TRUE(VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr));
  return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

// The empty-object record: magic 77899, version 59, length 9.
const std::string kEmptyRecord("\x00\x01\x30\x4b\x3b\x00\x00\x00\x09", 9);

void putBe4(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}
bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
uint32_t be4(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

// The record made a newer version's: version 60 and tail bytes the reader
// does not know, counted in its length.
std::string newer(std::string r, const std::string& tail) {
  r[4] = 60;
  putBe4(r, 5, be4(r, 5) + static_cast<uint32_t>(tail.size()));
  return r + tail;
}

class ObjArrayTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
    setLogical("l_info", 0);
    // The source directory may be relative: read before moving home.
    read("tests/data/pdb/1ubi.pdb");
    read("examples/1hpv.pdb");
    ASSERT_EQ(chdir(home.c_str()), 0);
    setLogical("l_info", 1);
    ASSERT_NE(ubi = fnob("1ubi"), nullptr) << reported;
    ASSERT_NE(hpv = fnob("1hpv"), nullptr) << reported;
    ubiAtoms = VekMolob::countNat(ubi);
    hpvAtoms = VekMolob::countNat(hpv);
  }
  void TearDown() override {
    if (sh) {
      sh->command = nullptr;
      sh->autoStartup = 0;
      pageRemovePrivateDir();
    }
    ScriptTest::TearDown();
  }
  void read(const char* entry) {
    run(("read pdb \"" + testsource::sourceDir() + "/" + entry + "\"\n").c_str());
  }
  // Lexes line as a fresh command line, takes the words before the
  // back-end's own (skip), and calls f on the rest, as the command would.
  int call(const std::string& line, const std::vector<int>& skip, const std::function<int()>& f) {
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line.c_str(), -1);
    // The words live in the scratch area, reset after the call as the
    // command loop resets it after each command.
    char* top = sh->scratchTop;
    int chunks = sh->nScratchChunks;
    if (!azcmll()) return -1;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    for (int k : skip) gecmop(k);
    testing::internal::CaptureStderr();
    int r = f();
    sh->command = nullptr;
    sh->scratchTop = top;
    freeScratchChunks(chunks);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  int readArray(const std::string& words) {
    return call("read object parray " + words, {cm_object}, [] { return vkReadObjectParray(); });
  }
  int writeArray(S_VAPTAY* a, const std::string& words) {
    return call("write object " + words, {cm_object}, [a] { return vkWriteObjectParray(a, 0); });
  }
  void put(const std::string& name, const std::string& bytes) { testshell::writeFile(home + "/" + name, bytes); }
  S_VAPTAY* array(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_PARRAY ? static_cast<S_VAPTAY*>(v) : nullptr;
  }
  static const S_OB* item(const S_VAPTAY* a, int i) {
    return a->pt[i] ? static_cast<const VekMolob*>(a->pt[i])->object() : nullptr;
  }
  // "name:atoms" of each item of the array.
  std::vector<std::string> items(const S_VAPTAY* a) {
    std::vector<std::string> v;
    for (int i = 0; a && i < a->size; i++) {
      const S_OB* ob = item(a, i);
      v.push_back(ob ? std::string(ob->name) + ":" + std::to_string(VekMolob::countNat(ob)) : "-");
    }
    return v;
  }
  int objects() {
    int n = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) n++;
    return n;
  }
  std::vector<std::string> objectNames() {
    std::vector<std::string> v;
    for (S_OB* o = sh->firstObject; o; o = o->next) v.push_back(o->name);
    return v;
  }
  std::string ubiItem() { return "1ubi:" + std::to_string(ubiAtoms); }
  std::string hpvItem() { return "1hpv:" + std::to_string(hpvAtoms); }
  S_OB* ubi = nullptr;
  S_OB* hpv = nullptr;
  int ubiAtoms = 0, hpvAtoms = 0;
};

// Each record of the file becomes one item, outside the shell's chain;
// reading stops at the empty-object record and at a record that cannot be
// read, keeping what came before; a newer record's undecoded tail is
// stepped over by its stated length.
TEST_F(ObjArrayTest, ReadsTheRecordsOfAFile) {
  std::string u = record(ubi), h = record(hpv);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> items;
    const char* reported;  // null: nothing
  } cases[] = {
      {"two records", u + h, {ubiItem(), hpvItem()}, nullptr},
      {"empty-object record last", u + h + kEmptyRecord, {ubiItem(), hpvItem()}, nullptr},
      {"empty-object record between", u + kEmptyRecord + h, {ubiItem()}, nullptr},
      {"only the empty-object record", kEmptyRecord, {}, nullptr},
      {"an empty file", "", {}, "[189] File  two.ob  is empty"},
      {"trailing bytes of no record", u + "\x01\x02\x03\x04\x05", {ubiItem()}, nullptr},
      {"a record that is not one", u + std::string(12, 'x') + h, {ubiItem()}, "[2395] this file is not an VEK"},
      {"a record cut short", u + h.substr(0, h.size() / 2), {ubiItem()}, "[2409]"},
      {"a newer record first", newer(u, "tail-bytes") + h, {ubiItem(), hpvItem()}, "[272] 10 bytes skipped"},
      {"a newer record's tail that holds a magic", newer(u, h.substr(0, 40)) + h, {ubiItem(), hpvItem()},
       "[272] 40 bytes skipped"},
  };
  int before = objects();
  for (const Case& c : cases) {
    put("two.ob", c.bytes);
    EXPECT_EQ(readArray("\"two.ob\""), 1) << c.what << reported;
    S_VAPTAY* a = array("two");
    ASSERT_NE(a, nullptr) << c.what;
    EXPECT_EQ(a->itemKind, PT_OBJECT) << c.what;
    EXPECT_EQ(items(a), c.items) << c.what;
    size_t n = c.items.size();
    EXPECT_TRUE(endsWith(printed, " Info> " + std::to_string(n) + " object" + (n == 1 ? "" : "s") +
                                      " successfully read from file '" + home + "/two.ob' into array two.\n"))
        << c.what << ": " << printed;
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << ": " << reported;
    else EXPECT_EQ(reported, "") << c.what;
    for (int i = 0; i < a->size; i++) {
      EXPECT_EQ(item(a, i)->refCount, 1) << c.what;
      EXPECT_NE(item(a, i), ubi);
    }
    EXPECT_EQ(objects(), before) << c.what << ": the objects stay outside the shell";
    EXPECT_EQ(sh->cuob, hpv) << c.what;
    // Deleting the array releases its objects (the sanitizer build sees
    // leaks); the name is free again for the next file.
    run("delete two\n");
    EXPECT_EQ(reported, "") << c.what;
    EXPECT_EQ(array("two"), nullptr) << c.what;
    EXPECT_EQ(objects(), before) << c.what;
  }
}

// The array's name: name=, else the file's base name without directory and
// extension made a unique shell name; an object array named by name= is
// replaced.
TEST_F(ObjArrayTest, ArrayNames) {
  ASSERT_EQ(mkdir((home + "/d").c_str(), 0700), 0);
  put("d/crn.ob", record(ubi));
  put("9 x.ob", record(hpv));
  struct Case {
    const char* words;
    const char* name;
    const char* file;
  } cases[] = {
      {"\"d/crn.ob\"", "crn", "d/crn.ob"},
      {"\"d/crn\"", "crn", "d/crn.ob"},  // the extension is the default
      {"name=\"other\" \"d/crn.ob\"", "other", "d/crn.ob"},
      {"\"9 x.ob\"", "v9_x", "9 x.ob"},  // made a shell name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readArray(c.words), 1) << c.words << reported;
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_TRUE(endsWith(printed, "from file '" + home + "/" + c.file + "' into array " + c.name + ".\n"))
        << c.words << ": " << printed;
    EXPECT_EQ(array(c.name)->size, 1) << c.words;
    run((std::string("delete ") + c.name + "\n").c_str());
  }
  // Without name= an array of the file's name stays and the new one is
  // named apart; with name= it is replaced.
  put("pair.ob", record(ubi) + record(hpv));
  ASSERT_EQ(readArray("\"d/crn.ob\""), 1);
  ASSERT_EQ(readArray("\"d/crn.ob\""), 1);
  EXPECT_TRUE(endsWith(printed, "into array crn_1.\n")) << printed;
  EXPECT_EQ(items(array("crn")), items(array("crn_1")));
  ASSERT_EQ(readArray("\"pair.ob\" name=\"crn\""), 1);
  EXPECT_EQ(items(array("crn")), (std::vector<std::string>{ubiItem(), hpvItem()}));
  EXPECT_EQ(reported, "");
}

// Names held by something else are refused before the file is read and
// left alone; a missing file or a missing file name fails without touching
// the array of that name.
TEST_F(ObjArrayTest, RefusedReads) {
  put("one.ob", record(ubi));
  run("r_x = 2.5\n");
  sh->vaptay[variable("pseq", WD_PARRAY)].itemKind = PT_SEQUENCE;
  ASSERT_EQ(readArray("\"one.ob\" name=\"kept\""), 1);
  struct Case {
    const char* words;
    const char* reported;
  } cases[] = {
      {"\"one.ob\" name=\"r_x\"", " cannot overwrite object 'r_x' of different type"},
      {"\"one.ob\" name=\"pseq\"", " cannot overwrite object 'pseq' of different type"},
      {"\"nope.ob\" name=\"kept\"", "[2779] object \"nope.ob\" not found"},
      {"name=\"kept\"", " file name not specified. Syntax:\n read object parray <s_file> [name=<s_name>]\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readArray(c.words), 0) << c.words;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.words << ": " << reported;
    EXPECT_EQ(printed, "") << c.words;
  }
  int type = 0;
  const S_VADB* r = static_cast<const S_VADB*>(fnimnaValue("r_x", &type));
  ASSERT_EQ(type, WD_REAL);
  EXPECT_EQ(r->value, 2.5);
  EXPECT_EQ(array("pseq")->itemKind, PT_SEQUENCE);
  EXPECT_EQ(items(array("kept")), std::vector<std::string>{ubiItem()});
}

// The writer: every object in item order as one record each, empty items
// skipped, into the named file or the default one (the single object's
// name, else def), read back equal.
TEST_F(ObjArrayTest, WritesAnArrayToAnObjectFile) {
  put("one.ob", record(ubi));
  put("two.ob", record(ubi) + record(hpv));
  ASSERT_EQ(readArray("\"one.ob\""), 1);
  ASSERT_EQ(readArray("\"two.ob\""), 1);
  struct Case {
    const char* array;
    const char* words;
    const char* file;
    std::vector<std::string> items;
  } cases[] = {
      {"one", "", "1ubi.ob", {ubiItem()}},
      {"two", "", "def.ob", {ubiItem(), hpvItem()}},
      {"two", "\"out\"", "out.ob", {ubiItem(), hpvItem()}},
      {"one", "\"keep.bin\"", "keep.bin", {ubiItem()}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeArray(array(c.array), c.words), 1) << c.words << reported;
    EXPECT_EQ(reported, "") << c.words;
    size_t n = c.items.size();
    EXPECT_EQ(printed, " Info> " + std::to_string(n) + " object" + (n == 1 ? "" : "s") +
                           " successfully stored in file '" + home + "/" + c.file + "'\n")
        << c.words;
    std::string bytes = shellstate::fileBytes(home + "/" + c.file);
    std::string expected;
    for (int i = 0; i < array(c.array)->size; i++) expected += record(item(array(c.array), i));
    EXPECT_EQ(bytes, expected) << c.file;
    EXPECT_EQ(readArray(std::string("\"") + c.file + "\" name=\"back\""), 1) << reported;
    EXPECT_EQ(items(array("back")), c.items) << c.file;
  }
  // An empty item writes nothing; a single empty item names no file.
  S_VAPTAY* one = array("one");
  delete static_cast<VekMolob*>(one->pt[0]);
  one->pt[0] = nullptr;
  EXPECT_EQ(writeArray(one, ""), 1);
  EXPECT_EQ(shellstate::fileBytes(home + "/def.ob"), "");
  EXPECT_EQ(printed, " Info> 0 objects successfully stored in file '" + home + "/def.ob'\n");
}

TEST_F(ObjArrayTest, WriterRefusals) {
  sh->vaptay[variable("pseq", WD_PARRAY)].itemKind = PT_SEQUENCE;
  put("one.ob", record(ubi));
  ASSERT_EQ(readArray("\"one.ob\""), 1);
  EXPECT_EQ(writeArray(nullptr, "\"x.ob\""), 0);
  EXPECT_EQ(writeArray(array("pseq"), "\"x.ob\""), 0);
  EXPECT_NE(reported.find("[4036] unsupported parray type."), std::string::npos) << reported;
  EXPECT_EQ(writeArray(array("one"), "\"no/such/dir/x.ob\""), 0);
  EXPECT_NE(reported.find("[4037] unable to open file 'no/such/dir/x.ob' for writing."), std::string::npos)
      << reported;
  EXPECT_NE(access((home + "/x.ob").c_str(), F_OK), 0);
  // An object the writer refuses is reported by its place; the next one
  // is still written.
  put("two.ob", record(ubi) + record(hpv));
  ASSERT_EQ(readArray("\"two.ob\""), 1);
  S_VAPTAY* two = array("two");
  VekMolob* hollow = new VekMolob();
  ASSERT_TRUE(hollow->createObject());
  hollow->ob->refCount = 1;
  std::strcpy(hollow->ob->name, "hollow");
  delete static_cast<VekMolob*>(two->pt[0]);
  two->pt[0] = hollow;
  EXPECT_EQ(writeArray(two, "\"mixed.ob\""), 1);
  EXPECT_NE(reported.find("[4038] error writing object 'hollow' (two[1])."), std::string::npos) << reported;
  EXPECT_EQ(printed, " Info> 1 object successfully stored in file '" + home + "/mixed.ob'\n");
  EXPECT_EQ(shellstate::fileBytes(home + "/mixed.ob"), record(item(two, 1)));
  // Page input: an object's name that is no plain file name never becomes
  // the default file.
  std::strcpy(static_cast<VekMolob*>(array("one")->pt[0])->ob->name, "../up");
  ASSERT_EQ(pageMakePrivateDir(), 1);
  sh->autoStartup = 1;
  EXPECT_EQ(writeArray(array("one"), ""), 0);
  sh->autoStartup = 0;
  EXPECT_NE(reported.find("[3254] ../up: a script from a web page cannot use this name for a file"), std::string::npos)
      << reported;
  EXPECT_NE(access((home + "/../up.ob").c_str(), F_OK), 0);
}

// load object copies each object into the shell under the given names by
// position, the rest under their own names made unique; "delete" lets a
// copy replace its namesake; the last copy is current and the copies are
// independent of the array.
TEST_F(ObjArrayTest, LoadObjectCopiesIntoTheShell) {
  put("three.ob", record(ubi) + record(hpv) + record(ubi));
  ASSERT_EQ(readArray("\"three.ob\" name=\"three\""), 1);
  const Script scripts[] = {
      {"load object three name={\"ua\",\"hb\"}\n", "", nullptr},
      {"load object\n", "", "[4033] no object parray specified."},
  };
  CHECK_SCRIPTS(scripts);
  std::vector<std::string> names = objectNames();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[2], "ua");
  EXPECT_EQ(names[3], "hb");
  // The third has no given name: its own, made unique against 1ubi.
  EXPECT_EQ(names[4], "1ubi_1");
  EXPECT_EQ(sh->cuob, fnob(names[4].c_str()));
  EXPECT_EQ(VekMolob::countNat(fnob("ua")), ubiAtoms);
  EXPECT_EQ(VekMolob::countNat(fnob("hb")), hpvAtoms);
  EXPECT_NE(fnob("ua"), item(array("three"), 0));
  // One string names the first item; with delete each copy replaces its
  // namesake.
  run("load object three delete name=\"ua\"\n");
  EXPECT_EQ(reported, "");
  names = objectNames();
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ua"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "1hpv"), 1) << "delete: the copy replaced 1hpv";
  EXPECT_EQ(std::count(names.begin(), names.end(), "1ubi"), 1);
  // The array keeps its own objects.
  run("delete three\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(VekMolob::countNat(fnob("ua")), ubiAtoms);
}

// load stack and append stack with an array: the stored stacks of its
// objects go into the shell's stack; an object without one is reported and
// the loop goes on.
TEST_F(ObjArrayTest, StacksOutOfAnArray) {
  put("pair.ob", record(ubi) + record(hpv));
  ASSERT_EQ(readArray("\"pair.ob\""), 1);
  // Two conformations of 1ubi stored in the array's first object.
  sh->cuob = ubi;
  dtStack(sh->ak);
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  ASSERT_TRUE(VekMolob::setConfStack(static_cast<VekMolob*>(array("pair")->pt[0])->ob, sh->ak));
  std::string stored = std::string(static_cast<char*>(sh->ak->data),
                                   static_cast<size_t>(sh->ak->count) * sh->ak->blocks * CF_BLOCK);
  dtStack(sh->ak);
  std::string u = std::to_string(ubiAtoms), u2 = std::to_string(2 * ubiAtoms);
  struct Case {
    const char* script;
    std::string printed;
    int count, atoms;
  } cases[] = {
      {"load stack pair\n", " Info> stack loaded from parray stored object '1ubi'\n", 2, ubiAtoms},
      {"append stack pair\n",
       " Info> stack loaded from parray stored object '1ubi'\n"
       " Info> 2 stack conf(s) [nat=" + u + "] and 2 conf(s)  [nat=" + u + "] combined into 4 stack conf(s)\n",
       4, 2 * ubiAtoms},
      // The optional word of the stack form copies nothing.
      {"load stack object pair\n", " Info> stack loaded from parray stored object '1ubi'\n", 2, ubiAtoms},
      {"load object pair stack\n", " Info> stack loaded from parray stored object '1ubi'\n", 2, ubiAtoms},
  };
  int before = objects();
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(printed, c.printed) << c.script;
    EXPECT_NE(reported.find(" stack not found in parray stored object '1hpv'"), std::string::npos)
        << c.script << reported;
    if (std::strncmp(c.script, "load object", 11) != 0) {
      EXPECT_EQ(objects(), before) << c.script;
    }
    EXPECT_EQ(sh->ak->count, c.count) << c.script;
    EXPECT_EQ(sh->ak->nAtoms, c.atoms) << c.script;
  }
  EXPECT_EQ(std::string(static_cast<char*>(sh->ak->data), stored.size()), stored);
  // With copies: both objects are in the shell, the copy of 1hpv current.
  EXPECT_EQ(objects(), 4);
  EXPECT_STREQ(sh->cuob->name, objectNames()[3].c_str());
  run("load stack\n");
  EXPECT_NE(reported.find("[4033] no object or parray specified."), std::string::npos) << reported;
}

}  // namespace objarray_test
