// The pair-distance commands on sets made in code over ubiquitin's CA
// atoms: display bits set and cleared (undisplaying exactly a pair's bits
// hides it and keeps them), pairs hidden and shown with their atoms unless
// the user hid them, planes, colour, labels, ball grid and label drags.
#include "graphics/display/paircmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/gfstate.h"
#include "graphics/display/pairdraw.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace paircmd_test {

// Tests build pair sets with set(), drive them with command text through run(), then read masks,
// flags, colours and labels straight from the set's pairs. The object is shown in wire first, so
// commands that undisplay atoms have something to hide.
class PairCmdTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // display command would run on a fixture that failed to load.
    if (HasFatalFailure()) return;
    run("display wire\n");
    ASSERT_EQ(reported, "");
  }
  // Chain position of the CA of residue number.
  static int ca(int residue) {
    // k counts atoms along the object's whole chain, not within the residue, because ref() passes
    // it on as atomIndex. A residue without an atom "ca" gives -1, which nothing here checks, so
    // the tests must name residues that have one.
    int k = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next, k++)
      if (a->re->number == residue && std::strcmp(a->name, "ca") == 0) return k;
    return -1;
  }
  // Object index 0 means the first object of the set, so it holds only for a set whose first added
  // object is sh->cuob, as set() arranges.
  static AtomDescr ref(int position) {
    AtomDescr d;
    d.obIndex = 0;
    d.atomIndex = position;
    return d;
  }
  // A shown set of the kind in a new variable: one pair per entry, between
  // the CAs of the residues given (three for angles).
  static VekPairDist* set(const char* name, AdistType kind, std::vector<std::vector<int>> members) {
    auto* s = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
    // The kind has to be set before defaultGfMask() is asked, since the starting bits differ by
    // kind: the tests expect 0xA00 for distances, 0x201 for angles and 0x8 for hydrogen bonds.
    s->type = kind;
    s->qAddObject(sh->cuob);
    for (const auto& m : members) {
      // The number of residues picks the constructor: three make an angle, anything else uses the
      // first two and an empty label, so an entry needs at least two members.
      AtomPair p = m.size() == 3 ? AtomPair(ref(ca(m[0])), ref(ca(m[1])), ref(ca(m[2])), s->defaultGfMask())
                                 : AtomPair(ref(ca(m[0])), ref(ca(m[1])), Vek2DLabel(), s->defaultGfMask());
      p.setDisplayedByUser(true);
      s->qAddPair(p);
    }
    // The tests keep the returned pointer and read it after commands that address the set by name,
    // so variable and pointer must refer to the same set.
    exprvalues::parray(name, PT_LABEL3D, {s});
    return s;
  }
  // Word 0 is what is shown now; word w above 0 belongs to display plane w.
  static unsigned word(const VekPairDist* s, int i, int w = 0) { return s->pairs[i].planeMasks[w]; }
  // Tells only whether the user hid the pair. A pair that vanished with its atoms has word 0 at
  // zero while this stays false.
  static bool hidden(const VekPairDist* s, int i) { return s->pairs[i].flags & APB_UNDISPLAYED; }
};

// Each case starts from a fresh shown set of two pairs.
TEST_F(PairCmdTest, DisplayBitsSetAndCleared) {
  struct Case {
    const char* what;
    AdistType kind;
    // ORed into the pairs, so the flags left by setDisplayedByUser survive.
    unsigned marks[2];  // flags given to the pairs first
    const char* command;
    // gfMask is the pair's remembered representation and shown is what it displays. They part only
    // when a pair is hidden: removing wire and number (0x201) from an angle that has just those
    // bits leaves gf at 0x201 and shown at 0. A partial removal changes both, as 0xA00 without
    // number (0x200) leaves 0x800.
    unsigned gf[2];     // gfMask after
    unsigned shown[2];  // word 0 after
    bool userHidden[2];
  } cases[] = {
      {"only label replaces the bits", ADIST_DISTANCE, {0, 0}, "display dd only label", {0x40, 0x40}, {0x40, 0x40}, {false, false}},
      {"a bit is added", ADIST_DISTANCE, {0, 0}, "display dd ball", {0xA08, 0xA08}, {0xA08, 0xA08}, {false, false}},
      {"number removed leaves the dots", ADIST_DISTANCE, {0, 0}, "undisplay dd number", {0x800, 0x800}, {0x800, 0x800}, {false, false}},
      {"exactly its bits: hidden, bits kept", ADIST_ANGLE, {0, 0}, "undisplay dd wire number", {0x201, 0x201}, {0, 0}, {true, true}},
      {"plain undisplay keeps the bits", ADIST_DISTANCE, {0, 0}, "undisplay dd", {0xA00, 0xA00}, {0, 0}, {true, true}},
      {"one pair by number", ADIST_DISTANCE, {0, 0}, "display dd 2 wire", {0xA00, 0xA01}, {0xA00, 0xA01}, {false, false}},
      {"selection marks", ADIST_DISTANCE, {APB_SELECTED, APB_SELECTED_AUTO}, "display dd selection wire", {0xA01, 0xA00}, {0xA01, 0xA00}, {false, false}},
      {"auto selection marks", ADIST_DISTANCE, {APB_SELECTED, APB_SELECTED_AUTO}, "display dd auto selection wire", {0xA00, 0xA01}, {0xA00, 0xA01}, {false, false}},
      {"atoms all in the selection", ADIST_DISTANCE, {0, 0}, "display dd wire a_/1:3", {0xA01, 0xA00}, {0xA01, 0xA00}, {false, false}},
      {"the kind word", ADIST_DISTANCE, {0, 0}, "display distance dot only", {0x800, 0x800}, {0x800, 0x800}, {false, false}},
      {"another kind is left", ADIST_ANGLE, {0, 0}, "undisplay distance", {0x201, 0x201}, {0x201, 0x201}, {false, false}},
      {"static hbond", ADIST_HBOND, {0, 0}, "undisplay static hbond", {0x8, 0x8}, {0, 0}, {true, true}},
      {"static hbond leaves distances", ADIST_DISTANCE, {0, 0}, "undisplay static hbond", {0xA00, 0xA00}, {0xA00, 0xA00}, {false, false}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "dd" + std::to_string(n++);
    // The two entries use separate residue ranges, 1 to 3 and 4 to 6, so the selection a_/1:3
    // holds all atoms of the first pair and none of the second.
    std::vector<std::vector<int>> members = c.kind == ADIST_ANGLE ? std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}
                                                                   : std::vector<std::vector<int>>{{1, 3}, {4, 6}};
    VekPairDist* s = set(name.c_str(), c.kind, members);
    for (int i = 0; i < 2; i++) s->pairs.r(i).flags |= c.marks[i];
    std::string command = c.command;
    // Puts the case's own variable name into the command, for example "display dd ball" becomes
    // "display dd1 ball". Commands with a kind word contain no " dd" and run as written.
    if (command.find(" dd") != std::string::npos) command.replace(command.find(" dd"), 3, " " + name);
    run((command + "\n").c_str());
    EXPECT_EQ(reported, "");
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(s->pairs[i].gfMask, c.gf[i]) << i;
      EXPECT_EQ(word(s, i), c.shown[i]) << i;
      // A display command has to write the current plane's word along with word 0, or the change
      // would be lost when word 0 is next rebuilt from the planes.
      EXPECT_EQ(word(s, i, sh->ext->gfPlane), c.shown[i]) << i;
      EXPECT_EQ(hidden(s, i), c.userHidden[i]) << i;
    }
    run(("undisplay " + name + "\n").c_str());  // the next case's kind word sees only its own set
  }
}

TEST_F(PairCmdTest, HiddenByExactBitsComesBackWithThem) {
  VekPairDist* s = set("aa", ADIST_ANGLE, {{1, 2, 3}});
  // The first command cuts the mask to 0x1, so undisplaying wire names exactly what is left: the
  // pair is hidden and 0x1 is kept for the plain display below to restore.
  run("display aa only wire\nundisplay aa wire\n");
  EXPECT_EQ(s->pairs[0].gfMask, 0x1u);
  EXPECT_EQ(word(s, 0), 0u);
  run("display aa\n");
  EXPECT_EQ(word(s, 0), 0x1u);
  EXPECT_FALSE(hidden(s, 0));
}

TEST_F(PairCmdTest, RefusedDisplayForms) {
  VekPairDist* s = set("dd", ADIST_DISTANCE, {{1, 3}, {4, 6}});
  // An array whose single item is null, for the bad parray error.
  exprvalues::parray("ee", PT_LABEL3D, {nullptr});
  // Pair numbers in commands start at 1, so with two pairs 3 is the first one out of range.
  const struct {
    const char* command;
    const char* reported;
  } cases[] = {
      {"display dd 3 wire\n", " Error> [4057] index 3 out of range.\n\n"},
      {"display dd 99\n", " Error> [4057] index 99 out of range.\n\n"},
      {"display ee\n", " Error> [4058] bad parray 'ee'.\n\n"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, c.reported) << c.command;
    // A refused command must change nothing, neither the remembered bits nor the shown word;
    // "display dd 3 wire" would otherwise leave 0xA01.
    EXPECT_EQ(s->pairs[0].gfMask, 0xA00u) << c.command;
    EXPECT_EQ(word(s, 1), 0xA00u) << c.command;
  }
  // Words the pair display does not take are left for another command.
  run("display dd wire cpk\n");
  // rfind with position 0 tests for a prefix, so whatever is reported after the warning is left
  // open. The wire part still takes effect, giving 0xA01.
  EXPECT_EQ(reported.rfind(" Warning> can only display dd, use an extra command for the rest\n", 0), 0u) << reported;
  EXPECT_EQ(s->pairs[0].gfMask, 0xA01u);
  run("undisplay dd wire cpk\n");
  EXPECT_EQ(reported.rfind(" Warning> can only undisplay 'dd', use an extra command for the rest\n", 0), 0u)
      << reported;
  // Wire is only part of 0xA01, so it is simply removed and the pair is not hidden.
  EXPECT_EQ(s->pairs[0].gfMask, 0xA00u);
  run("display dd help\n");
  EXPECT_NE(printed.find(" Syntax:\n display <dist> [ [auto] selection ]"), std::string::npos) << printed;
}

// Pairs follow their atoms: hidden with them, shown again with them,
// except a pair the user hid.
TEST_F(PairCmdTest, PairsFollowTheirAtoms) {
  // Pairs 1 and 3 share residue 1, and pairs 2 and 3 share residue 6, so hiding one residue range
  // reaches two pairs at once.
  VekPairDist* s = set("dd", ADIST_DISTANCE, {{1, 3}, {4, 6}, {1, 6}});
  run("undisplay dd 2\n");
  ASSERT_TRUE(hidden(s, 1));
  // The steps build on one another, so their order matters. One hidden end is enough to hide a
  // pair: undisplaying 4:6 takes away the pair 1-6 but not 1-3. Pairs return with their own bits
  // 0xA00, whether the atoms come back as wire or as stick.
  const struct {
    const char* command;
    unsigned shown[3];
  } steps[] = {
      {"undisplay a_/1\n", {0, 0, 0}},           // pairs of residue 1 go; pair 2 stays hidden
      {"display a_/1 wire\n", {0xA00, 0, 0xA00}},  // they come back, the user's hidden pair not
      {"undisplay a_/4:6\n", {0xA00, 0, 0}},
      {"display a_/4:6 stick\n", {0xA00, 0, 0xA00}},
      {"undisplay a_/2\n", {0xA00, 0, 0xA00}},   // no pair has an atom there
  };
  for (const auto& c : steps) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    for (int i = 0; i < 3; i++) EXPECT_EQ(word(s, i), c.shown[i]) << c.command << " pair " << i;
  }
  EXPECT_FALSE(hidden(s, 0));
  EXPECT_TRUE(hidden(s, 1));
}

TEST_F(PairCmdTest, PlanesCopyAndSum) {
  VekPairDist* s = set("dd", ADIST_DISTANCE, {{1, 3}});
  AtomPair& p = s->pairs.r(0);
  // Copies word 0 into the plane through the mask: 0xA00 with all bits gives 0xA00, with 0x200
  // gives 0x200, and with 0 empties the plane. These copies must precede pairdist_update_gf, which
  // overwrites word 0.
  pairdist_copy_to_plane(3, ~0u);
  EXPECT_EQ(word(s, 0, 3), 0xA00u);
  pairdist_copy_to_plane(4, 0x200);
  EXPECT_EQ(word(s, 0, 4), 0x200u);
  pairdist_copy_to_plane(3, 0);  // clearing
  EXPECT_EQ(word(s, 0, 3), 0u);
  // Written directly so that plane 5 holds a bit plane 4 lacks, which makes the sum of the two
  // distinguishable.
  p.planeMasks.r(5) = 0x1;
  // Bit p of planes selects word p, and the selected words are ORed into word 0: planes 4 and 5
  // give 0x200 | 0x1 = 0x201. The empty plane 3 that follows must give 0, showing that word 0 is
  // rebuilt and not added to.
  const struct {
    unsigned planes;
    unsigned shown;
  } cases[] = {{1u << 4, 0x200}, {(1u << 4) | (1u << 5), 0x201}, {1u << 3, 0}, {0x1, 0}};
  for (const auto& c : cases) {
    pairdist_update_gf(c.planes);
    EXPECT_EQ(word(s, 0), c.shown) << c.planes;
  }
}

TEST_F(PairCmdTest, ColourOfPairs) {
  VekPairDist* d = set("dd", ADIST_DISTANCE, {{1, 3}, {4, 6}});
  VekPairDist* a = set("aa", ADIST_ANGLE, {{1, 2, 3}});
  d->pairs.r(1).flags |= APB_SELECTED;
  // The starting colour must be read before any command runs. It also serves as the expected value
  // for the angle set, so both kinds are taken to start with the same colour.
  const int sky = d->pairs[0].color;
  const int red = vkfnkr("red"), blue = vkfnkr("blue"), green = vkfnkr("green");
  // Colours carry over from row to row. A row therefore also checks that pairs outside its target,
  // and all pairs after a refused colour, keep what earlier rows gave them.
  const struct {
    const char* command;
    const char* reported;
    int colors[3];  // dd pair 1, dd pair 2, aa pair 1
  } cases[] = {
      {"color dd red\n", "", {red, red, sky}},
      {"color dd selection blue\n", "", {red, blue, sky}},
      {"color angle green\n", "", {red, blue, green}},
      {"color dd\n", "", {red, blue, green}},  // no colour changes nothing
      {"color dd frobcolour\n", " Error> [1145] wrong arguments in: color dd frobcolour \n", {red, blue, green}},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, c.reported) << c.command;
    EXPECT_EQ(d->pairs[0].color, c.colors[0]) << c.command;
    EXPECT_EQ(d->pairs[1].color, c.colors[1]) << c.command;
    EXPECT_EQ(a->pairs[0].color, c.colors[2]) << c.command;
  }
}

TEST_F(PairCmdTest, BallGridOfPairs) {
  VekPairDist* d = set("dd", ADIST_DISTANCE, {{1, 3}, {4, 6}});
  VekPairDist* h = set("hh", ADIST_HBOND, {{1, 3}});
  // An array of another type, which the command must refuse by name.
  exprvalues::parray("pp", PT_SLIDE, {});
  d->pairs.r(0).flags |= APB_SELECTED;
  const struct {
    const char* command;
    const char* reported;
    // Expected for dd pair 1, dd pair 2 and the hbond pair, in that order, and carried over
    // between rows. Without a target the value reaches all three; the refused 0.1 and the refused
    // array leave 0.7, 0.5 and 0.3 in place.
    float periods[3];
  } cases[] = {
      {"set ball grid 0.2\n", "", {0.2f, 0.2f, 0.2f}},
      {"set ball grid dd 0.5\n", "", {0.5f, 0.5f, 0.2f}},
      {"set ball grid selection 0.7\n", "", {0.7f, 0.5f, 0.2f}},
      {"set ball grid hbond 0.3\n", "", {0.7f, 0.5f, 0.3f}},
      {"set ball grid 0.1\n", " Error> [4086] period values smaller than 0.11 are not practical.\n\n", {0.7f, 0.5f, 0.3f}},
      {"set ball grid pp 0.5\n",
       " Error> [4087] unsupported parray argument pp.\n set ball grid [<pairDistArr>] [distance] [selection] "
       "<r_relStep>\n\n",
       {0.7f, 0.5f, 0.3f}},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, c.reported) << c.command;
    EXPECT_FLOAT_EQ(d->pairs[0].ballPeriod, c.periods[0]) << c.command;
    EXPECT_FLOAT_EQ(d->pairs[1].ballPeriod, c.periods[1]) << c.command;
    EXPECT_FLOAT_EQ(h->pairs[0].ballPeriod, c.periods[2]) << c.command;
  }
}

TEST_F(PairCmdTest, LabelsOfPairs) {
  VekPairDist* d = set("dd", ADIST_DISTANCE, {{1, 3}, {4, 6}});
  d->pairs.r(1).flags |= APB_SELECTED;
  // Gives "-" both for a pair without a label record and for a record without text, so a missing
  // label fails the comparison and is not dereferenced.
  auto text = [&](int i) {
    const S_STLA* r = d->pairs[i].label.record();
    return std::string(r && r->text ? r->text : "-");
  };
  run("set label dd \"hinge\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(text(0), "hinge");
  EXPECT_EQ(text(1), "hinge");
  // Text and style must reach only the selected pair, even though the command before gave both
  // pairs the same label.
  run("set label dd selection \"salt\" bold\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(text(0), "hinge");
  EXPECT_EQ(text(1), "salt");
  EXPECT_EQ(d->pairs[1].label.record()->style, 1u);
  EXPECT_EQ(d->pairs[0].label.record()->style, 0u);
  // A colour without a text recolours the label and keeps its words. The rgb triple has to resolve
  // to the same colour index as the name red.
  run("set label dd rgb={1. 0. 0.}\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(d->pairs[0].label.record()->kr, vkfnkr("red"));
  EXPECT_EQ(text(0), "hinge");
}

// A drag moves a private copy of the label: a pair sharing the record
// keeps its place, and the offsets add up.
TEST_F(PairCmdTest, LabelDragMovesOnlyThatPair) {
  VekPairDist* d = set("dd", ADIST_DISTANCE, {{1, 3}});
  // The label is set before the set is copied, so that both pairs start from one shared record.
  d->pairs.r(0).setLabelText(KivString("x"));
  VekPairDist copy(*d);
  const double step[3] = {0.5, -1.0, 2.0};
  vkDragPairDist(d, 0, 2, step);
  vkDragPairDist(d, 0, 2, step);
  vkDragPairDist(d, 0, 1, step);  // not a label drag
  vkDragPairDist(d, 1, 2, step);  // no such pair
  // Fetched after the drags, because a drag may put a private record in place of the shared one.
  // Two steps count: x is 2 * 0.5 = 1, y is -2 and z is 4; had either ignored call moved the
  // label, x would be 1.5 or more.
  const S_STLA* moved = d->pairs[0].label.record();
  EXPECT_FLOAT_EQ(moved->x, 1.0f);
  EXPECT_FLOAT_EQ(moved->y, -2.0f);
  EXPECT_FLOAT_EQ(moved->z, 4.0f);
  EXPECT_FLOAT_EQ(copy.pairs[0].label.record()->x, 0.0f);
  // A pair without a label gets an empty one to carry the offset.
  VekPairDist* e = set("ee", ADIST_DISTANCE, {{4, 6}});
  // One step only, so the new label's y must be -1.0, counted from an offset of zero.
  vkDragPairDist(e, 0, 2, step);
  ASSERT_NE(e->pairs[0].label.record(), nullptr);
  EXPECT_FLOAT_EQ(e->pairs[0].label.record()->y, -1.0f);
}

}  // namespace paircmd_test
