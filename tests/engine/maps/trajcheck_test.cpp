// The append check of trajectories on files written by hand: what it
// accepts, the listed terms it makes active, and the refusals of a wrong
// magic, atom count, term, variable map, a partial frame and a damaged
// header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/maps/trajcheck.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace trajcheck_test {

using objbuild::Bytes;

// Indexes into sh->terms; the expected lists of active terms are written with them.
enum { VW = 0, HB = 2, EL = 3 };

struct Layout {
  int magic = 98765;
  // Minus the atom count. The object made in SetUp has two atoms, so -2 fits and -3 is refused
  // with [2419].
  int atoms = -2;
  const char* terms = "vw,el";
  // A word is 8 x atom index + bits, where bit 1 is the bond length, 2 the angle and 4 the
  // torsion. The 10 of the "other variables" case is 8 x 1 + 2, the angle of the second atom where
  // the model has its bond length free.
  std::vector<int> map = {2, 4, 9};  // V, then the words of the object below
  int frames = 2;
  // Set apart from terms, so a case that changes the number of listed terms has to change this
  // too, or the frame size no longer fits.
  int termValues = 2;
  int extra = 0;       // bytes after the frames
  int cutHeader = -1;  // header bytes kept, -1: all
};

std::string bytesOf(const Layout& l) {
  Bytes h;
  h.i4(l.magic).i4(l.atoms).text(l.terms).text("mnconf=50").text("temperature=300.").text("");
  for (int w : l.map) h.i4(w);
  // The cut is made before the frames are added, so the cases that use it also set frames to 0;
  // otherwise frame bytes would stand in for the missing header.
  if (l.cutHeader >= 0) h.b.resize(static_cast<size_t>(l.cutHeader));
  // A frame is one energy, the term values and two variable values: 1 + 2 + 2 = 5 doubles, 40
  // bytes by default. The 12 extra bytes of the "partial frame" case are therefore less than one
  // frame.
  for (int f = 0; f < l.frames; f++)
    for (int k = 0; k < 1 + l.termValues + 2; k++) h.f8(f + 0.25 * k);
  h.b.append(static_cast<size_t>(l.extra), '\0');
  return h.b;
}

class TrajCheckTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failed ASSERT in the base SetUp ends only that function, so without this test the set-up
    // would go on with a shell that is not ready.
    if (HasFatalFailure()) return;
    // With l_info on, an accepted file also prints its recorded conditions, and the cases that
    // expect no text would fail.
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    // Torsion of the first atom (8 x 0 + 4), bond length of the second (8 x 1 + 1).
    S_OB* ob = seltree::addObject("two", 0, {seltree::Mol{"m", {seltree::Res{"gly", 1, {"n", "ca"}}}}});
    // These two bits make the model agree with the default map {2, 4, 9}.
    seltree::atomAt(ob, 0)->vk->tMask = 1;
    seltree::atomAt(ob, 1)->vk->bMask = 1;
  }
  void activate(std::vector<int> on) {
    for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = 0;
    for (int k : on) sh->terms[k].active = 1;
  }
  // The codes come out in ascending order, so activeAfter has to be written in that order to
  // compare equal.
  std::vector<int> active() {
    std::vector<int> on;
    for (int k = 0; k < VK_N_TERMS; k++)
      if (sh->terms[k].active) on.push_back(k);
    return on;
  }
};

TEST_F(TrajCheckTest, AcceptsOrRefuses) {
  struct Case {
    const char* what;
    Layout layout;
    std::vector<int> activeBefore;
    int result;
    const char* reported;  // null: nothing
    std::vector<int> activeAfter;
  };
  auto with = [](auto change) {
    Layout l;
    change(l);
    return l;
  };
  // In each refused case activeAfter equals activeBefore: a refusal must not touch the active
  // terms. The unknown term shows it best, since "vw" is recognized before "zz" fails and still
  // only HB stays active.
  const Case cases[] = {
      {"whole frames", Layout{}, {VW, EL}, 1, nullptr, {VW, EL}},
      {"no frame yet", with([](Layout& l) { l.frames = 0; }), {VW, EL}, 1, nullptr, {VW, EL}},
      {"listed terms become active", Layout{}, {HB}, 1, " Warning> [273] Energy terms changed to \"vw,el\"", {VW, EL}},
      {"a word names the first code it begins", with([](Layout& l) { l.terms = "v, e"; }), {}, 1, "[273]", {VW, EL}},
      {"no term listed", with([](Layout& l) { l.terms = ""; l.termValues = 0; }), {VW}, 1, "[273]", {}},
      {"wrong magic", with([](Layout& l) { l.magic = 98766; }), {VW, EL}, 0,
       "does not contain VEK movie", {VW, EL}},
      {"other atom count", with([](Layout& l) { l.atoms = -3; }), {VW, EL}, 0,
       "[2419] cannot append to file", {VW, EL}},
      {"unknown term", with([](Layout& l) { l.terms = "vw,zz,el"; }), {HB}, 0,
       "[2423] unrecognized term \"zz,el\" in movie", {HB}},
      {"other variable count", with([](Layout& l) { l.map = {1, 4}; }), {VW, EL}, 0,
       "[2421] cannot append to file", {VW, EL}},
      {"other variables", with([](Layout& l) { l.map = {2, 4, 10}; }), {VW, EL}, 0, "[2421]", {VW, EL}},
      {"partial frame", with([](Layout& l) { l.extra = 12; }), {VW, EL}, 0,
       "[2420] cannot append to file", {VW, EL}},
      {"header cut in the texts", with([](Layout& l) { l.cutHeader = 20; l.frames = 0; }), {VW, EL}, 0,
       "[2422] cannot append: movie", {VW, EL}},
      {"header cut in the map", with([](Layout& l) { l.map = {2, 4}; l.frames = 0; }), {VW, EL}, 0, "[2422]",
       {VW, EL}},
  };
  std::string path = home + "/c.trj";
  for (const Case& c : cases) {
    testshell::writeFile(path, bytesOf(c.layout));
    activate(c.activeBefore);
    int r = -1;
    // Text is gathered from the error capture, err and out, so a case with null reported fails on
    // output from any of them. Draining also keeps one case's text out of the next.
    std::string errors = testshell::errorsOf([&] { r = checkTrajectory(path.c_str(), 2); });
    errors += testshell::drain(err);
    errors += testshell::drain(out);
    EXPECT_EQ(r, c.result) << c.what;
    if (c.reported)
      EXPECT_NE(errors.find(c.reported), std::string::npos) << c.what << ": " << errors;
    else
      EXPECT_EQ(errors, "") << c.what;
    EXPECT_EQ(active(), c.activeAfter) << c.what;
  }
}

TEST_F(TrajCheckTest, MissingFileAndTheConditionsShown) {
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(checkTrajectory((home + "/no.trj").c_str(), 2), 0); });
  errors += testshell::drain(err);
  EXPECT_NE(errors.find("[2416] cannot append: file \"" + home + "/no.trj\" not found"), std::string::npos) << errors;
  setLogical("l_info", 1);
  // The listed terms are active already, so no change of terms is due and the recorded conditions
  // are what is left to show.
  activate({VW, EL});
  testshell::writeFile(home + "/c.trj", bytesOf(Layout{}));
  EXPECT_EQ(checkTrajectory((home + "/c.trj").c_str(), 2), 1);
  EXPECT_EQ(testshell::drain(out),
            " Info> trajectory was recorded under the following conditions:\nmnconf=50\ntemperature=300.\n");
}

}  // namespace trajcheck_test
