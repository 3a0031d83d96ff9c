// Tests of object files (records written new or appended, to a descriptor,
// refused to a page outside its private directory), previews and the
// residue-pair counts.
#include "engine/objects/model/objfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/values/kivstring.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "objbuild.h"
#include "ownedobjects.h"
#include "tests/engine/testshell.h"

namespace objfile_test {

// Binary mode keeps the record bytes unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A record holds its own length as a big-endian word in bytes 5 to 8, so 00 00 00 09 gives 9.
// Nothing is bounds-checked: at + 9 must not exceed the size of bytes.
int recordLength(const std::string& bytes, size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at + 5;
  return p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

class ObjectFileTest : public ownedobjects::OwnedObjectsTest {
protected:
  void SetUp() override {
    OwnedObjectsTest::SetUp();
    ob = keep(objbuild::makeObject("wat", {{{{"o", true}, {"h1", true}}}}, 1));
  }
  // The lookup yields the shell's own variable, not a copy, so the new value stays in force for
  // the wrObject calls that follow.
  void setInfo(bool on) {
    int type = 0;
    static_cast<S_VALO*>(fnimnaValue("l_info", &type))->value = on;
  }
  S_OB* ob = nullptr;
};

TEST_F(ObjectFileTest, AppendedRecordsFollowEachOther) {
  std::string path = home + "/two.ob";
  setInfo(false);
  ASSERT_EQ(wrObject(path.c_str(), -1, ob, 1, 0, 0), 1);
  std::string one = contents(path);
  ASSERT_EQ(wrObject(path.c_str(), -1, ob, 1, KF_append, 0), 1);
  std::string two = contents(path);
  ASSERT_EQ(two.size(), 2 * one.size());
  EXPECT_EQ(recordLength(two, 0), static_cast<int>(one.size()));
  EXPECT_EQ(two.substr(one.size()), one);
  // Both read back, each from where the one before ended.
  int consumed = 0;
  // The whole two-record buffer is offered, yet decoding has to stop at the end of the first
  // record. The consumed count is then the offset at which the second read starts.
  S_OB* first = keep(object_from_bin(static_cast<int>(two.size()), two.data(), &consumed, nullptr, KF_local, nullptr));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(consumed, static_cast<int>(one.size()));
  EXPECT_NE(keep(object_from_bin(static_cast<int>(one.size()), two.data() + consumed, nullptr, nullptr, KF_local,
                                 nullptr)),
            nullptr);
  // Without append the file holds one record again.
  ASSERT_EQ(wrObject(path.c_str(), -1, ob, 1, 0, 0), 1);
  EXPECT_EQ(contents(path), one);
}

TEST_F(ObjectFileTest, InfoLineOnlyForNamedFiles) {
  setInfo(true);
  std::string path = home + "/info.ob";
  testing::internal::CaptureStdout();
  ASSERT_EQ(wrObject(path.c_str(), -1, ob, 1, 0, 0), 1);
  std::string named = testing::internal::GetCapturedStdout();
  EXPECT_NE(named.find(" written to \"" + path + "\"\n"), std::string::npos) << named;
  int fd = open((home + "/fd.ob").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  testing::internal::CaptureStdout();
  // Both a path and a descriptor are given here. The bytes go to the descriptor, and the file at
  // path, written above, only serves for the comparison below.
  ASSERT_EQ(wrObject(path.c_str(), fd, ob, 1, 0, 0), 1);
  std::string byDescriptor = testing::internal::GetCapturedStdout();
  close(fd);
  EXPECT_EQ(byDescriptor.find(" Info> "), std::string::npos) << byDescriptor;
  EXPECT_EQ(contents(home + "/fd.ob"), contents(path));
}

TEST_F(ObjectFileTest, FailuresAndPageRefusal) {
  std::string err = testshell::errorsOf([] { EXPECT_EQ(wrObject("x.ob", -1, nullptr, 1, 0, 0), 0); });
  EXPECT_NE(err.find("[2835] can not save NULL object"), std::string::npos) << err;
  std::string outside = home + "/page.ob";
  ASSERT_EQ(pageMakePrivateDir(), 1);
  // With this flag set and the private directory made, a write outside that directory returns 0
  // and leaves no file behind, while one inside it still succeeds.
  sh->autoStartup = 1;
  err = testshell::errorsOf([&] { EXPECT_EQ(wrObject(outside.c_str(), -1, ob, 1, 0, 0), 0); });
  EXPECT_NE(err.find("[3252]"), std::string::npos) << err;
  EXPECT_NE(access(outside.c_str(), F_OK), 0);
  // The file name is joined on without a separator, so the directory text has to end in one for
  // the file to lie inside.
  std::string inside = std::string(pagePrivateDir()) + "page.ob";
  EXPECT_EQ(wrObject(inside.c_str(), -1, ob, 1, 0, 0), 1);
  sh->autoStartup = 0;
  pageRemovePrivateDir();
}

TEST_F(ObjectFileTest, PreviewsShareOrOwnTheirBytes) {
  // Exactly three bytes and no terminating zero, so the length passed along is the only bound. The
  // preview takes the buffer over, which is why the test does not free it.
  char* bytes = static_cast<char*>(malloc(3));
  std::memcpy(bytes, "PNG", 3);
  KivString* p = make_object_preview(bytes, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->length(), 3);
  EXPECT_EQ(std::string(p->c_str()), "PNG");
  KivString* q = copy_object_preview(p);
  EXPECT_EQ(q->c_str(), p->c_str());  // the bytes are shared
  EXPECT_EQ(copy_object_preview(nullptr), nullptr);
  ob->preview = p;
  // Freeing the object's preview resets its pointer but must not release the bytes, because q
  // still refers to them and is read afterwards.
  free_object_preview(ob);
  EXPECT_EQ(ob->preview, nullptr);
  EXPECT_EQ(std::string(q->c_str()), "PNG");
  delete q;
}

TEST_F(ObjectFileTest, ResiduePairsCountBothOrders) {
  S_OB* two = keep(objbuild::makeObject("two", {{{{"n", true}}, {{"n", true}}}}, 1));
  S_RE* a = two->firstMol->firstRes;
  S_RE* b = a->next;
  S_RESPAIRMAP* map = mkrepairmap();
  // A pair has no direction: (a, b) and (b, a) add to the same count, which gives 2 from either
  // side. A residue paired with itself is ignored and stays at 0.
  addrespair(map, a, b);
  addrespair(map, b, a);
  addrespair(map, a, a);
  EXPECT_EQ(numrespair(map, a, b), 2);
  EXPECT_EQ(numrespair(map, b, a), 2);
  EXPECT_EQ(numrespair(map, a, a), 0);
  EXPECT_EQ(numrespair(map, b, b), 0);
  freerepairmap(map);
  freerepairmap(nullptr);
}

}  // namespace objfile_test
