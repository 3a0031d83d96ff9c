// Tests of the note records of project comments: the packed form of the
// comment block byte for byte, its read-back, counts that run past the
// bytes, and the dated note that addNote appends.
#include "chem/commands/projectnotes.h"

#include <gtest/gtest.h>

#include <string>

#include "base/io/ubinstream.h"

namespace projectnotes_test {

std::string bytesOf(const VekBinComment& block) {
  OBinStream os;
  EXPECT_TRUE(block.writeBinary(&os));
  return std::string(os.c_str(), static_cast<size_t>(os.length()));
}

VekBinComment blockOf(std::initializer_list<S_BIN_USER_COMM> users) {
  VekBinComment b;
  b.isNull = false;
  b.users = users;
  return b;
}

S_BIN_USER_COMM user(const char* name, std::initializer_list<S_BIN_NOTE> notes) {
  S_BIN_USER_COMM u;
  u.user = name;
  u.notes = notes;
  return u;
}

TEST(ProjectNotes, LayoutOfTheBlock) {
  struct Case {
    const char* what;
    VekBinComment block;
    std::string bytes;
  };
  const Case cases[] = {
      {"null block", VekBinComment(), std::string("\xF9", 1)},
      {"no users", blockOf({}), std::string("\x80", 1)},
      {"a user without notes", blockOf({user("ann", {})}), std::string("\x81\x83" "ann" "\xF9")},
      {"one note",
       blockOf({user("ann", {S_BIN_NOTE{KivString("Mon\n"), KivString("t")}})}),
       std::string("\x81\x83" "ann" "\x81\x84" "Mon\n" "\x81" "t")},
      {"an empty note text and two users",
       blockOf({user("a", {S_BIN_NOTE{KivString("d\n"), KivString("")}}), user("b", {})}),
       std::string("\x82\x81" "a" "\x81\x82" "d\n" "\x80" "\x81" "b" "\xF9")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytesOf(c.block), c.bytes) << c.what;
    VekBinComment back;
    IBinStream is(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    ASSERT_TRUE(back.readBinary(&is)) << c.what;
    EXPECT_EQ(back.isNull, c.block.isNull) << c.what;
    EXPECT_EQ(bytesOf(back), c.bytes) << c.what;
  }
}

TEST(ProjectNotes, ADatedNoteIsWrittenWithItsWholeDate) {
  // One user, one note made now: the date string is 25 bytes (0x99), the
  // line feed included.
  S_BIN_USER_COMM u;
  u.user = "ann";
  u.addNote("hi");
  const std::string date(u.notes[0].heading.c_str(), 25);
  EXPECT_EQ(bytesOf(blockOf({u})), std::string("\x81\x83" "ann" "\x81\x99") + date + "\x82" "hi");
}

TEST(ProjectNotes, CountsPastTheBytesAreRefused) {
  const std::string damaged[] = {
      std::string("\x85", 1),                   // five users, no bytes
      std::string("\x81\x83" "ann" "\x90"),     // sixteen notes, none there
      std::string("\x81\x83" "an"),             // a name cut short
      std::string("\x81\x81" "a" "\x81\x82" "d"),  // a note cut in its date
  };
  for (const std::string& bytes : damaged) {
    VekBinComment block;
    IBinStream is(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_FALSE(block.readBinary(&is)) << bytes.size();
    EXPECT_TRUE(block.isNull);
    EXPECT_TRUE(block.users.empty());
  }
}

TEST(ProjectNotes, AddNoteAppendsADatedNoteLast) {
  S_BIN_USER_COMM u = user("ann", {S_BIN_NOTE{KivString("old\n"), KivString("first")}});
  u.addNote("second");
  ASSERT_EQ(u.notes.size(), 2u);
  EXPECT_STREQ(u.notes[0].text.c_str(), "first");
  EXPECT_STREQ(u.notes[1].text.c_str(), "second");
  // The C library's date text: 24 characters and the line feed that ends it.
  ASSERT_EQ(u.notes[1].heading.length(), 25);
  EXPECT_EQ(u.notes[1].heading.c_str()[24], '\n');
}

}  // namespace projectnotes_test
