// Stack files of every kind built by a fixture writer: values, differential
// records, layers and masks; appending (offset references, layer 1, the
// refused appends that keep the stack); the term list of the conditions;
// read stack through the command loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/maps/rdstack.h"
#include "engine/maps/trajterms.h"
#include "engine/objects/model/confstack.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/stackfixture.h"

namespace stackfile_test {

using testshell::drain;
using vkbbuilder::Body;

// A stack file of two atoms and three conformations: 0 whole (values
// k + 1), 1 differing from 0 in value 4, 2 whole (values 10 + k); masks
// 0x1, 0x2, 0x3 where the kind has masks.
struct Writer {
  // Each higher kind adds to the one before: 66667 differential records, 66668 the layer, 66669
  // the masks, 66670 the 8-byte flags after the magic.
  int magic;
  std::string terms = "";   // the term list; null-like "-" for no texts
  long long flags = 0;      // the header flags of kind 66670
  int atoms = 2;
  int slot = -1;            // the stored slot size; -1: the right one
  Body file() const {
    bool diff = magic >= 66667, layer = magic >= 66668, masks = magic >= 66669;
    Body b;
    b.i4(magic);
    if (magic == 66670) b.i8(flags);
    // The 2 is read back as the current conformation and the 3 is the conformation count. Without
    // the flags the count lies at byte 12, where DamagedFilesAreRefused patches it.
    b.i4(2).i4(1).i4(3).i4(0);
    bool texts = terms != "-";
    // A negative atom count announces that the three texts follow; after a positive one comes the
    // slot size at once.
    b.i4(texts ? -atoms : atoms);
    int named = 0;
    if (texts) {
      b.text(terms).text("mnSolutions=10").text("");
      // Each record gets one energy column per listed term, commas plus one: vw,el gives 2, an
      // empty list 0. A different number of columns would shift what the reader finds after them.
      for (char ch : terms) named += ch == ',';
      named += terms.empty() ? 0 : 1;
    }
    b.i4(slot >= 0 ? slot : confStride(atoms, masks ? AK_MASKS : 0));
    for (int i = 0; i < 3; i++) {
      b.i2(20 + i).i2(10 + i);
      // These values have the top bit set, so a reader that sign-extends the 16 bits would yield a
      // negative layer.
      if (layer) b.i2(0xfff0 + i);
      b.f8(-1.0 - i);
      for (int k = 0; k < named; k++) b.f8(100 * (k + 1) + i);
      b.f8(0.5);
      if (diff && i == 1) {
        // Reference 0, one change, index 4, new value -7; the other values come from conformation
        // 0. A -1 in place of the reference marks a whole record.
        b.i4(0).i4(1).i4(4).f8(-7.0);
      } else {
        if (diff) b.i4(-1);
        for (int k = 0; k < 3 * atoms; k++) b.f8(i == 2 ? 10 + k : k + 1);
      }
      if (masks) b.raw(std::string(1, static_cast<char>(i + 1)));
    }
    return b;
  }
};

class StackFileTest : public stackfixture::StackTest {
protected:
  // Gives 1 when the stack was taken and 0 when it was refused. Without RS_APPEND a successful
  // read replaces what the shell's stack held.
  int read(const Body& b, unsigned long long flags = 0) {
    return rdStackBytes(sh->ak, b.b.data(), static_cast<long long>(b.b.size()), flags, "s.cnf");
  }
  double value(int i, int k) {
    double v;
    std::memcpy(&v, conf(i) + CF_HEADER + 8 * k, 8);
    return v;
  }
  // What f prints and reports.
  std::string said(const std::function<void()>& f) {
    // Both streams are emptied first, so text from earlier steps cannot satisfy or spoil a search
    // in the result.
    drain(err);
    drain(out);
    std::string text = testshell::errorsOf(f);
    return text + drain(err) + drain(out);
  }
  S_CF head(int i) {
    S_CF h;
    std::memcpy(&h, conf(i), sizeof h);
    return h;
  }
};

TEST_F(StackFileTest, EveryKindReadsItsRecords) {
  for (int magic = 66666; magic <= 66670; magic++) {
    Writer w{magic};
    w.terms = "vw,el";
    // The writer stores these flags in kind 66670 alone, so bit 30 must show up just there, while
    // kind 66669 gets its mask flag from the magic.
    w.flags = static_cast<long long>(AK_MASKS | (1ULL << 30));
    ASSERT_EQ(read(w.file()), 1) << magic;
    S_AK* s = sh->ak;
    ASSERT_EQ(s->count, 3);
    EXPECT_EQ(s->nAtoms, 2);
    EXPECT_EQ(s->current, 2);
    EXPECT_EQ(s->blocks, confStride(2, magic >= 66669 ? AK_MASKS : 0));
    EXPECT_EQ((s->flags & AK_MASKS) != 0, magic >= 66669) << magic;
    EXPECT_EQ((s->flags & (1LL << 30)) != 0, magic == 66670) << magic;
    for (int i = 0; i < 3; i++) {
      S_CF h = head(i);
      EXPECT_EQ(h.energy, -1.0 - i);
      EXPECT_EQ(h.counter2, 20 + i);
      EXPECT_EQ(h.counter1, 10 + i);
      EXPECT_EQ(h.integer, magic >= 66668 ? 0xfff0 + i : 0) << magic;  // zero-extended
      // The columns go to the slots of their terms, not to consecutive ones: the first to slot 0,
      // the second to slot 3, and slot 1 between them stays 0.
      EXPECT_EQ(h.terms[0], 100 + i);  // vw
      EXPECT_EQ(h.terms[3], 200 + i);  // el, in table order
      EXPECT_EQ(h.terms[1], 0.0);
      EXPECT_EQ(h.further, 0.5);
      if (magic >= 66669) {
        // Two atoms have 6 values of 8 bytes, so the mask byte follows them at 48.
        EXPECT_EQ(conf(i)[CF_HEADER + 48], i + 1) << magic;
      }
    }
    bool diff = magic >= 66667;
    EXPECT_EQ(value(1, 4), diff ? -7.0 : 5.0) << magic;
    EXPECT_EQ(value(1, 3), diff ? 4.0 : 4.0);
    EXPECT_EQ(value(2, 5), 15.0);
  }
}

TEST_F(StackFileTest, WithoutTextsNoTermEnergiesFollow) {
  // Set beforehand so that a reader that reset the active terms would be noticed. The term stays
  // active although the records carry no energy for it.
  sh->terms[0].active = 1;
  Writer w{66668};
  w.terms = "-";
  ASSERT_EQ(read(w.file()), 1);
  EXPECT_EQ(head(2).terms[0], 0.0);
  EXPECT_EQ(value(2, 0), 10.0);
  EXPECT_EQ(sh->terms[0].active, 1);  // the active terms are not touched
}

TEST_F(StackFileTest, TermListSwitchesTheActiveTerms) {
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  Writer w{66668};
  w.terms = "v,e";
  int r = -1;
  std::string text = said([&] { r = read(w.file()); });
  ASSERT_EQ(r, 1);
  // The short words v and e select slots 0 and 3, the ones that vw and el fill; the message and
  // s_out repeat the list as the file spells it.
  EXPECT_EQ(sh->terms[0].active, 1);
  EXPECT_EQ(sh->terms[3].active, 1);
  EXPECT_EQ(sh->terms[1].active, 0);
  EXPECT_NE(text.find("[273] Energy terms changed to \"v,e\""), std::string::npos) << text;
  EXPECT_NE(text.find(" No terms are currently active"), std::string::npos) << text;
  EXPECT_NE(text.find("mnSolutions=10"), std::string::npos) << text;
  int type = 0;
  S_VAST* sout = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  ASSERT_NE(sout, nullptr);
  EXPECT_STREQ(sout->vu, "v,e");
  // The same list again changes nothing and says nothing about terms.
  text = said([&] { r = read(w.file(), RS_QUIET); });
  ASSERT_EQ(r, 1);
  EXPECT_EQ(text.find("[273]"), std::string::npos) << text;
  EXPECT_EQ(text.find("mnSolutions"), std::string::npos) << text;
}

TEST_F(StackFileTest, TermWordsAndTheirCount) {
  const struct {
    const char* list;
    int result;
  } cases[] = {{"vw,14,hb", 4}, {"g", 2}, {"", 1}, {"vwx", 0}, {"vw,zz", 0}};
  for (const auto& c : cases) {
    // The result is the number of words plus one, which leaves 0 for a refused list and lets an
    // empty list succeed with 1. Term 5 starts as the one active term and must survive vw,zz
    // although vw is known: a refused list may not switch it off on the way.
    for (int k = 0; k < CF_TERMS; k++) sh->terms[k].active = k == 5;
    EXPECT_EQ(checkTrajectoryTerms("m", c.list), c.result) << c.list;
    if (!c.result) {
      EXPECT_EQ(sh->terms[5].active, 1) << c.list;  // unchanged
    }
  }
  // Called again because the loop ended on refused lists, which left term 5 active and not term
  // 13.
  EXPECT_EQ(checkTrajectoryTerms("m", "g"), 2);
  EXPECT_EQ(sh->terms[13].active, 1);  // g names gh
  int r = -1;
  std::string text = said([&] { r = checkTrajectoryTerms("m.trj", "vw,vwx"); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(text.find("[2423] unrecognized term \"vwx\" in movie \"m.trj\""), std::string::npos) << text;
}

TEST_F(StackFileTest, AppendOffsetsReferencesAndMarksLayerOne) {
  makeStack(2, {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 4, 4}, {5, 5, 5, 5, 5, 5}},
            {1, 2, 3, 4, 5});
  std::string before = stackData();
  Writer w{66667};
  // The file's record 1 lands in slot 5 + 1 = 6, and its reference 0 has to move by the same 5, or
  // it would name a conformation of the old stack.
  ASSERT_EQ(read(w.file(), RS_APPEND), 1);
  ASSERT_EQ(sh->ak->count, 8);
  EXPECT_EQ(sh->ak->current, 2);  // as the file stores it
  EXPECT_EQ(stackData().substr(0, before.size()), before);
  EXPECT_EQ(value(6, 0), 1.0);  // reference 0 is slot 5
  EXPECT_EQ(value(6, 4), -7.0);
  // This kind stores no layer: a plain read leaves 0 there, an append writes 1.
  for (int i = 5; i < 8; i++) EXPECT_EQ(head(i).integer, 1) << i;
}

TEST_F(StackFileTest, RefusedAppendsKeepTheStack) {
  Writer otherAtoms{66668};
  otherAtoms.atoms = 3;
  Writer flagsDiffer{66670};
  flagsDiffer.flags = static_cast<long long>(AK_MASKS | (1ULL << 30));
  Body cut = Writer{66668}.file();
  // Losing three bytes damages the last double of the last record, so the file is short only at
  // its very end and the append must still leave no trace.
  cut.b.resize(cut.b.size() - 3);
  const struct {
    const char* what;
    Body file;
    const char* message;
  } cases[] = {
      {"atom count", otherAtoms.file(), "[2410] this stack is incompatible with the existing one"},
      {"masks", Writer{66669}.file(), "[2410]"},
      {"flags", flagsDiffer.file(), "[2410]"},
      {"cut", cut, "[3609] while reading stack from file s.cnf"},
  };
  for (const auto& c : cases) {
    // Rebuilt for each case so that one refusal cannot influence the next.
    makeStack(2, {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}}, {1, 2, 3});
    std::string before = stackData();
    int r = -1;
    std::string text = said([&] { r = read(c.file, RS_APPEND); });
    EXPECT_EQ(r, 0) << c.what;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
    ASSERT_EQ(sh->ak->count, 3) << c.what;
    EXPECT_EQ(stackData(), before) << c.what;
  }
}

TEST_F(StackFileTest, DamagedFilesAreRefused) {
  const struct {
    const char* what;
    std::vector<std::pair<size_t, long long>> patch;  // int32 at byte offset
    const char* message;
  } cases[] = {
      {"magic", {{0, 66671}}, "[3608] file s.cnf does not contain VEK conformational stack"},
      {"count beyond the bytes", {{12, 1000000}}, "[3609]"},
      {"negative count", {{12, -1}}, "[3609]"},
  };
  for (const auto& c : cases) {
    Body b = Writer{66667}.file();
    // Integers are stored high byte first: for 66671, which is 0x1046F, the shifts 24, 16, 8 and 0
    // write 00 01 04 6F. For -1 the conversion to unsigned keeps the low bits, giving four FF
    // bytes.
    for (const auto& p : c.patch)
      for (int k = 0; k < 4; k++) b.b[p.first + k] = static_cast<char>(static_cast<unsigned long long>(p.second) >> (24 - 8 * k));
    int r = -1;
    std::string text = said([&] { r = read(b); });
    EXPECT_EQ(r, 0) << c.what;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
  }
  // A text item longer than the 1024-byte buffer.
  Writer w{66667};
  w.terms = std::string(1100, ' ');
  EXPECT_NE(said([&] { EXPECT_EQ(read(w.file()), 0); }).find("[3609]"), std::string::npos);
  // No file name: the bad magic is the "wrong stack format".
  Body b = Writer{66665}.file();
  std::string text = said([&] { EXPECT_EQ(rdStackBytes(sh->ak, b.b.data(), static_cast<long long>(b.b.size()), 0), 0); });
  EXPECT_NE(text.find("wrong stack format"), std::string::npos) << text;
}

TEST_F(StackFileTest, OldSlotSizeWarnsAndTheComputedOneIsUsed) {
  setLogical("l_warn", 1);
  Writer w{66668};
  w.slot = 9;
  int r = -1;
  std::string text = said([&] { r = read(w.file()); });
  ASSERT_EQ(r, 1);
  EXPECT_NE(text.find(" Warning> stack might be old AKSZ 9 != 2"), std::string::npos) << text;
  // The stored 9 is compared and reported, but the slots are laid out with the computed 2.
  EXPECT_EQ(sh->ak->blocks, 2);
}

TEST_F(StackFileTest, ReadStackCommand) {
  enterHomeForWriting();
  Body b = Writer{66669}.file();
  FILE* f = std::fopen("s.cnf", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(b.b.data(), 1, b.b.size(), f);
  std::fclose(f);
  // The name without its extension finds s.cnf, and the message repeats the name as typed.
  run("read stack \"s\"");
  EXPECT_NE(reported.find(" Info> 3 stack conformations loaded from s"), std::string::npos) << reported;
  EXPECT_EQ(sh->ak->count, 3);
  // The loaded stack came from the same masked file, so the append is compatible and gives 3 + 3 =
  // 6. The next read has no append and goes back to 3.
  run("read stack \"s.cnf\" append");
  EXPECT_EQ(sh->ak->count, 6);
  EXPECT_NE(reported.find(" Info> 3 stack conformations loaded from s.cnf"), std::string::npos) << reported;
  run("read stack \"s\" mute");
  EXPECT_EQ(sh->ak->count, 3);
  EXPECT_EQ(reported.find("Info>"), std::string::npos) << reported;
  // A file that cannot be found leaves the loaded stack in place.
  run("read stack \"missing.cnf\"");
  EXPECT_EQ(sh->ak->count, 3);
}

}  // namespace stackfile_test
