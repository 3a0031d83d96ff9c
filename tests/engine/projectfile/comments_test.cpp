// Project comments: notes added with and without append, the comment
// record written after the last record, the listing of a file, the block
// arriving as "filecomment" after a whole read, and damaged blocks.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "base/io/ubinstream.h"
#include "engine/projectfile/comments.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace comments_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// Runs the shell against a small project file that each test finds in its working directory,
// holding one integer record. The helper changes the comment block on disk through the container
// routines, and the tests then look at the result three ways: in the directory, in the printed
// listing and in the variable a whole read leaves behind. Other tests work on a block in memory
// alone, adding notes or feeding it broken bytes.
class CommentsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base set-up only leaves that function, so without this check the
    // code below would run on a half-made fixture.
    if (HasFatalFailure()) return;
    ASSERT_EQ(chdir(home.c_str()), 0);
    Project p;
    p.add("n", 7, vkbbuilder::intBody(1));
    testshell::writeFile(home + "/p.vkb", p.bytes());
  }
  // Makes one full round on disk: open, read the block, add a note, write it back, close. It also
  // works on a project that has no comment record yet, as the first call in a test shows.
  void comment(const char* user, const char* text, bool append) {
    S_VKBNFILE f;
    ASSERT_EQ(binopen("p.vkb", O_RDWR, &f), 1);
    VekBinComment block;
    ASSERT_EQ(readBinaryComment(&f, &block), 1);
    addComment(&block, user, text, append);
    ASSERT_EQ(writeBinaryComment(&f, block), 1);
    binclose(&f, 1);
  }
};

TEST_F(CommentsTest, NotesWithAndWithoutAppend) {
  VekBinComment b;
  addComment(&b, "ann", "one", false);
  addComment(&b, "ann", "two", false);
  // Without append the second note replaces the user's first, so one user with one note is left.
  ASSERT_EQ(b.users.size(), 1u);
  ASSERT_EQ(b.users[0].notes.size(), 1u);
  EXPECT_EQ(std::string(b.users[0].notes[0].text.c_str()), "two");
  addComment(&b, "ann", "three", true);
  // User names are compared with case, so "Ann" becomes a second user and the notes of "ann" stay
  // at two.
  addComment(&b, "Ann", "other", true);
  ASSERT_EQ(b.users.size(), 2u);
  EXPECT_EQ(b.users[0].notes.size(), 2u);
  std::string heading = b.users[0].notes[0].heading.c_str();
  EXPECT_EQ(heading.back(), '\n');
}

TEST_F(CommentsTest, TheRecordFollowsTheLastRecordAndIsListed) {
  comment("ann", "first", false);
  comment("ann", "second", true);
  comment("bob", "mine", false);
  S_VKBNFILE f;
  ASSERT_EQ(binopen("p.vkb", 0, &f), 1);
  // Three rounds of comment() still give two entries, the integer and one comment record: a later
  // round replaces the record instead of adding another.
  ASSERT_EQ(f.nEntries, 2);
  EXPECT_STREQ(f.dir_list[1].name, "comment");
  EXPECT_EQ(f.dir_list[1].kind, 49);
  // 48 header bytes and the 4-byte integer put the record at 52, where the directory stood before;
  // the directory now follows the record.
  EXPECT_EQ(f.dir_list[1].offset, 52);
  EXPECT_EQ(f.dirOffset, 52 + f.dir_list[1].size);
  binclose(&f, 0);
  run("list binary comment \"p.vkb\"\n");
  EXPECT_EQ(printed.find("Comments from ann\n"), 0u) << printed;
  EXPECT_NE(printed.find("\nfirst\n"), std::string::npos);
  EXPECT_NE(printed.find("\nsecond\n"), std::string::npos);
  EXPECT_NE(printed.find("Comments from bob\n"), std::string::npos);
  // A whole read counts the record as skipped and carries the block.
  run("read binary \"p.vkb\"\n");
  EXPECT_EQ(printed, " Info> 1 shell objects read (skipped 1) from p.vkb\n");
  int type = 0;
  S_VAPTAY* fc = static_cast<S_VAPTAY*>(fnimnaValue("filecomment", &type));
  ASSERT_EQ(type, WD_PARRAY);
  EXPECT_EQ(fc->itemKind, PT_COMMENT);
  ASSERT_EQ(fc->size, 1);
  EXPECT_EQ(static_cast<VekBinComment*>(fc->pt[0])->users.size(), 2u);
}

TEST_F(CommentsTest, AProjectWithoutCommentsListsNothing) {
  run("list binary comment \"p.vkb\"\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
  run("list binary comment \"missing.vkb\"\n");
  EXPECT_NE(reported.find("Error in show binary comment"), std::string::npos);
}

TEST_F(CommentsTest, DamagedBlocksAreRefused) {
  const std::string damaged[] = {
      std::string("\x7f\xff\xff\xff", 4),          // users past the bytes
      std::string("\x81\x83" "ann" "\x7f\xff\xff\xff", 9),  // notes past the bytes
      std::string("\x81\x85" "an", 4),              // a user name cut short
  };
  for (const std::string& d : damaged) {
    IBinStream is(d.data(), static_cast<int64_t>(d.size()));
    VekBinComment b;
    EXPECT_FALSE(b.readBinary(&is));
    // A refused block must leave no partly read users behind.
    EXPECT_TRUE(b.users.empty());
  }
  // The same bad bytes inside an otherwise well-formed project, so the error has to come from
  // reading the block.
  Project p;
  p.add("comment", 49, Body().raw(damaged[0]));
  testshell::writeFile(home + "/p.vkb", p.bytes());
  run("list binary comment \"p.vkb\"\n");
  EXPECT_NE(reported.find("Error in show binary comment"), std::string::npos);
}

}  // namespace comments_test
