// The shared trajectory reader on files written by hand: header results,
// the map walks of read trajectory and load frame, frame counting and
// reading, and where frame values and term values go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/maps/trajfile.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace trajfile_test {

using objbuild::Bytes;

// Indexes into sh->terms, in the ascending order in which term values are handed out.
enum { VW = 0, HB = 2, EL = 3 };

struct File {
  int magic = 98765;
  // The sign chooses the layout: a negative count is followed by the terms and settings texts, a
  // positive one directly by the map.
  int atoms = -3;
  std::string terms = "vw,el";
  // 21 is 8 x 2 + 5, and 5 is bond length (1) plus torsion (4). Two words thus name three
  // variables, and nvar counts variables, not words.
  std::vector<int> map = {3, 4, 21};  // nvar, then torsion of atom 0, torsion + bond length of atom 2
  // termValues and values only shape the frames. They are not derived from terms or map, so a case
  // that changes those sets them as well where the frame size matters.
  int termValues = 2;
  int values = 3;
  int frames = 3;
  int extra = 0;
  std::string bigItem;  // a settings item of this text when not empty
  int cut = -1;         // bytes kept, -1: all
};

std::string bytesOf(const File& f) {
  Bytes h;
  h.i4(f.magic).i4(f.atoms);
  if (f.atoms < 0) {
    h.text(f.terms.c_str()).text("mnconf=50");
    if (!f.bigItem.empty()) h.text(f.bigItem.c_str());
    // The empty text ends the list of settings items.
    h.text("");
  }
  for (int w : f.map) h.i4(w);
  // Number j of frame k is 100 k + j, so a value read back tells its frame and place: 203 is the
  // first variable value of the third frame, after the energy 200 and the terms 201 and 202.
  for (int k = 0; k < f.frames; k++)
    for (int j = 0; j < 1 + f.termValues + f.values; j++) h.f8(100 * k + j);
  h.b.append(static_cast<size_t>(f.extra), '\0');
  // Here the cut applies to the whole file, frames and extra bytes included.
  if (f.cut >= 0) h.b.resize(static_cast<size_t>(f.cut));
  return h.b;
}

class TrajFileTest : public testscript::ScriptTest {
protected:
  S_OB* ob = nullptr;
  std::string path;
  TrajIn t;
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    ob = seltree::addObject("three", 0, {seltree::Mol{"m", {seltree::Res{"gly", 1, {"n", "ca", "c"}}}}});
    path = home + "/t.trj";
    // All terms start inactive, so a term found active later was switched on by the test or by the
    // header it read.
    for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = 0;
  }
  void TearDown() override {
    // Closes the file when a failed ASSERT leaves a test early. It also runs after tests that
    // closed t themselves, so trajClose has to accept a reader that is already closed.
    trajClose(t);
    ScriptTest::TearDown();
  }
  // Opens the file of f and reads its header for count atoms.
  int header(const File& f, int count = 3) {
    testshell::writeFile(path, bytesOf(f));
    // The value -99 keeps a failed open from passing for a header result of 1 or 0.
    if (!trajOpen(t, path.c_str())) return -99;
    return trajHeader(t, count);
  }
  // Gives four characters per atom: b, a and t or dashes, then a space. The last atom has its
  // space too, so expected strings end in one.
  std::string freeFlags() {
    std::string s;
    for (int i = 0; i < 3; i++) {
      S_VK* v = seltree::atomAt(ob, i)->vk;
      s += (v->bMask & 1) ? 'b' : '-';
      s += (v->aMask & 1) ? 'a' : '-';
      s += (v->tMask & 1) ? 't' : '-';
      s += ' ';
    }
    return s;
  }
};

TEST_F(TrajFileTest, HeaderResults) {
  struct Case {
    const char* what;
    File f;
    int result;
    int nterms, nvar;
  };
  auto with = [](auto change) {
    File f;
    change(f);
    return f;
  };
  // Three atoms allow at most 9 variables, so nvar 10 is refused although frame bytes follow. With
  // 1000000 atoms, 2000000 is under that limit, but no bytes are left for the map. An item of 1023
  // bytes plus NUL fills 1024 and still passes.
  const Case cases[] = {
      {"conditions block", File{}, 1, 2, 3},
      {"no conditions block", with([](File& f) { f.atoms = 3; f.termValues = 0; }), 1, 0, 3},
      {"no variables", with([](File& f) { f.map = {0}; f.values = 0; }), 1, 2, 0},
      {"wrong magic", with([](File& f) { f.magic = 66666; }), TRAJ_BAD_MAGIC, 0, 0},
      {"minus another count", with([](File& f) { f.atoms = -4; }), TRAJ_BAD_ATOMS, 0, 0},
      {"another count", with([](File& f) { f.atoms = 2; }), TRAJ_BAD_ATOMS, 0, 0},
      {"unknown term", with([](File& f) { f.terms = "vw,qq"; }), TRAJ_BAD_TERMS, 0, 0},
      {"item over the buffer", with([](File& f) { f.bigItem = std::string(1100, 'x'); }), 0, 0, 0},
      {"item of 1023 bytes and its NUL", with([](File& f) { f.bigItem = std::string(1023, 'x'); }), 1, 2, 3},
      {"nvar past three per atom", with([](File& f) { f.map = {10, 7, 15, 23}; }), 0, 0, 0},
      {"nvar past the bytes left", with([](File& f) { f.atoms = 1000000; f.map = {2000000}; f.frames = 0; }), 0,
       0, 0},
      {"negative nvar", with([](File& f) { f.map = {-1}; }), 0, 0, 0},
      {"file ends in the texts", with([](File& f) { f.cut = 16; }), 0, 0, 0},
      {"file ends before nvar", with([](File& f) { f.cut = 38; }), 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The large case needs a matching atom count, or it would be refused for its atoms before nvar
    // is looked at.
    int count = c.f.atoms == 1000000 ? 1000000 : 3;
    int r = 0;
    testshell::errorsOf([&] { r = header(c.f, count); });
    testshell::drain(err);
    testshell::drain(out);
    EXPECT_EQ(r, c.result) << c.what;
    if (r == 1) {
      EXPECT_EQ(t.nterms, c.nterms) << c.what;
      EXPECT_EQ(t.nvar, c.nvar) << c.what;
      EXPECT_EQ(t.texts, c.f.atoms < 0) << c.what;
    }
    trajClose(t);
  }
}

TEST_F(TrajFileTest, HeaderKeepsTermsAndItems) {
  ASSERT_EQ(header(File{}), 1);
  EXPECT_EQ(t.terms, "vw,el");
  EXPECT_EQ(t.items, std::vector<std::string>{"mnconf=50"});
  // SetUp left all terms inactive, so reading the header is what made the listed ones active.
  EXPECT_TRUE(sh->terms[VW].active && sh->terms[EL].active && !sh->terms[HB].active);
}

TEST_F(TrajFileTest, OpenFailsWithErrno) {
  EXPECT_EQ(trajOpen(t, (home + "/none.trj").c_str()), 0);
  EXPECT_EQ(errno, ENOENT);
  // With fd at -1 the trajClose in TearDown has no open file to deal with.
  EXPECT_EQ(t.fd, -1);
}

TEST_F(TrajFileTest, FreeFromMap) {
  struct Case {
    const char* what;
    std::vector<int> map;
    int frames;
    int result;
    const char* flags;
  };
  // A map short of nvar goes on into the frame bytes: zero words name
  // nothing.
  const Case cases[] = {
      {"torsion of 0, torsion and bond of 2", {3, 4, 21}, 1, 1, "--t --- b-t "},
      {"all of atom 1", {3, 15}, 1, 1, "--- bat --- "},
      {"none", {0}, 1, 1, "--- --- --- "},
      {"bits pass nvar", {2, 4, 23}, 1, TRAJ_BAD_MAP, "--t --- bat "},
      {"atoms run out", {4, 4, 9}, 1, TRAJ_BAD_MAP, "--t b-- --- "},
      {"file ends in the map", {3, 4}, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Every variable free before: the walk clears what the map does not name.
    for (int i = 0; i < 3; i++) {
      S_VK* v = seltree::atomAt(ob, i)->vk;
      v->bMask = v->aMask = v->tMask = 1;
    }
    File f;
    f.map = c.map;
    f.frames = c.frames;
    ASSERT_EQ(header(f), 1) << c.what;
    EXPECT_EQ(trajFreeFromMap(t, ob), c.result) << c.what;
    if (c.flags) {
      EXPECT_EQ(freeFlags(), c.flags) << c.what;
    }
    // nfree takes nvar, the first number of the map, even when the walk fails.
    EXPECT_EQ(sh->nfree, c.map[0]) << c.what;
    trajClose(t);
  }
}

TEST_F(TrajFileTest, MapNamingAnAtomWithoutVariablesDoesNotFit) {
  S_AT* middle = seltree::atomAt(ob, 1);
  S_VK* keep = middle->vk;
  middle->vk = nullptr;
  File f;
  f.map = {2, 9, 17};  // bond length of atom 1, then of atom 2
  ASSERT_EQ(header(f), 1);
  int r = trajFreeFromMap(t, ob);
  // The variables go back before any check, because freeFlags reads vk of all three atoms.
  middle->vk = keep;
  EXPECT_EQ(r, TRAJ_BAD_MAP);
  EXPECT_EQ(freeFlags(), "--- --- --- ");  // atom 2 never took the word meant for atom 1
}

TEST_F(TrajFileTest, SkipMap) {
  struct Case {
    std::vector<int> map;
    int result;
  };
  // Without an object only the bits are counted. The 7 names three variables in one word, which
  // completes nvar 3 but passes nvar 2; {3, 4} stops at one variable because the file ends.
  const Case cases[] = {{{3, 4, 21}, 1}, {{0}, 1}, {{3, 7}, 1}, {{2, 7}, TRAJ_BAD_MAP}, {{3, 4}, 0}};
  for (const Case& c : cases) {
    File f;
    f.map = c.map;
    f.frames = 0;
    ASSERT_EQ(header(f), 1);
    EXPECT_EQ(trajSkipMap(t), c.result) << c.map.size();
    trajClose(t);
  }
}

TEST_F(TrajFileTest, CountsSeeksAndReadsFrames) {
  struct Case {
    int frames, extra;
    int counted;
    bool partial;
  };
  const Case cases[] = {{3, 0, 3, false}, {3, 12, 3, true}, {0, 0, 0, false}, {0, 20, 0, true}};
  for (const Case& c : cases) {
    File f;
    f.frames = c.frames;
    f.extra = c.extra;
    ASSERT_EQ(header(f), 1);
    ASSERT_EQ(trajSkipMap(t), 1);
    // Counting comes after the map has been walked, since the frames begin where it ends. A frame
    // takes 48 bytes here, so 12 or 20 extra bytes make a partial frame and add nothing to the
    // count.
    trajCount(t);
    EXPECT_EQ(t.frameSize, 8 * (1 + 2 + 3));
    EXPECT_EQ(t.frames, c.counted) << c.frames << " " << c.extra;
    EXPECT_EQ(t.partial, c.partial) << c.frames << " " << c.extra;
    // Frames are numbered from 1, so 0 and the count plus one are both refused.
    EXPECT_EQ(trajSeek(t, 0), 0);
    EXPECT_EQ(trajSeek(t, c.counted + 1), 0);
    trajClose(t);
  }
  ASSERT_EQ(header(File{}), 1);
  ASSERT_EQ(trajSkipMap(t), 1);
  trajCount(t);
  double e = 0;
  std::vector<double> terms, values;
  ASSERT_EQ(trajSeek(t, 3), 1);
  ASSERT_EQ(trajFrame(t, &e, &terms, &values), 1);
  EXPECT_EQ(e, 200);
  EXPECT_EQ(terms, (std::vector<double>{201, 202}));
  EXPECT_EQ(values, (std::vector<double>{203, 204, 205}));
  EXPECT_EQ(trajFrame(t, &e, &terms, &values), 0);  // past the last frame
  ASSERT_EQ(trajSeek(t, 1), 1);
  // Null lists are allowed when only the energy is wanted. Seeking back to frame 1 works after the
  // end was reached, and its energy is 100 x 0 + 0.
  ASSERT_EQ(trajFrame(t, &e, nullptr, nullptr), 1);
  EXPECT_EQ(e, 0);
}

TEST_F(TrajFileTest, ValuesGoToFreeVariablesInWriterOrder) {
  S_VK* a0 = seltree::atomAt(ob, 0)->vk;
  S_VK* a2 = seltree::atomAt(ob, 2)->vk;
  a0->tMask = 1;
  a2->bMask = a2->aMask = a2->tMask = 1;
  // The angle is fixed again to leave a gap between bond length and torsion: 3.5 must skip it and
  // reach the torsion.
  a2->aMask = 0;
  trajSetValues(ob, {1.5, 2.5, 3.5});
  EXPECT_EQ(a0->torsion, 1.5);
  EXPECT_EQ(a2->bond, 2.5);     // bond length first,
  EXPECT_EQ(a2->torsion, 3.5);  // torsion last
  EXPECT_EQ(trajGetValues(ob), (std::vector<double>{1.5, 2.5, 3.5}));
  trajSetValues(ob, {9});  // a short list leaves the rest
  EXPECT_EQ(a0->torsion, 9);
  EXPECT_EQ(a2->bond, 2.5);
}

TEST_F(TrajFileTest, TermsGoToActiveTermsInTableOrder) {
  // An inactive term with an old value shows that trajSetTerms resets the terms it has no value
  // for: the 7 becomes 0, while -3 and 4 go to codes 0 and 3.
  sh->terms[HB].val = 7;
  sh->terms[VW].active = sh->terms[EL].active = 1;
  trajSetTerms({-3, 4});
  EXPECT_EQ(sh->terms[VW].val, -3);
  EXPECT_EQ(sh->terms[EL].val, 4);
  EXPECT_EQ(sh->terms[HB].val, 0);
}

}  // namespace trajfile_test
