// The scene settings forms through the command loop with the window kept
// closed, beside ubiquitin: colour bytes and the counts of set color, the
// transparency mask, explicit ball radii and the array size check, the ball
// grid's period checks, the foreground checks and the triangle edges of
// add wire.
#include "graphics/display/scenesettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace scenesettings_test {

// Each test feeds command text to run() and then compares what the fixture holds in printed and
// reported, or reads the atoms, mask or arrays the command changed. The helpers work on sh->cuob,
// the current object, so a selection such as a_1ubi. and the helper's walk must cover the same
// atoms.
class SceneSettingsTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the colour lookups would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    red = vkfnkr("red");
    blue = vkfnkr("blue");
    // Zero is the byte that a colour reset leaves on an atom, so both test colours must differ
    // from it or the reset cases could not be told from painted ones.
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
  }
  // Atoms of the current object whose byte equals value.
  int atomsWith(unsigned char S_AT::*field, int value) {
    int n = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->*field == value) n++;
    return n;
  }
  int atomCount() {
    int n = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) n++;
    return n;
  }
  // Gives a known starting colour to the four atom bytes and the ribbon byte. The value is
  // narrowed to a byte while atomsWith() compares with the full int, so an index above 255 would
  // never be found again.
  void paint(int value) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      a->wireColor = a->stickColor = a->ballColor = a->cpkColor = static_cast<unsigned char>(value);
    // The atom loop covers the whole object, but this one reaches only the residues of its first
    // molecule.
    for (S_RE* re = sh->cuob->firstMol->firstRes; re; re = re->next) re->ribbonColor = static_cast<unsigned char>(value);
  }
  // Collects radii in atom order, which lets a test match r[1] with the second array element. The
  // name test is a prefix match: "ca" would also take a longer name beginning with ca, so callers
  // check the resulting size.
  std::vector<float> radii(const char* atomName) {
    std::vector<float> r;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (std::string(a->name).find(atomName) == 0) r.push_back(atom_exradius(a));
    return r;
  }
  // Makes an empty shell array and swaps in its own buffer. The size is set first because the
  // allocation depends on it; the one extra element keeps the request above zero bytes even for an
  // empty list.
  static void realArray(const char* name, const std::vector<double>& values) {
    S_VADBAY* a = exprvalues::rarray(name, {});
    a->size = static_cast<int>(values.size());
    free(a->pt);
    a->pt = NNEW0(double, a->size + 1);
    for (int i = 0; i < a->size; i++) a->pt[i] = values[static_cast<size_t>(i)];
  }
  int red = 0, blue = 0;
};

// Which bytes each word sets: xstick both ball and stick, stick only the
// stick, no colour resets, pharmacophore gives red whatever was named.
TEST_F(SceneSettingsTest, ColourBytesByWord) {
  const int all = atomCount();
  ASSERT_EQ(all, 683);
  // A zero is expected both when no colour is named and when the name is unknown; neither case
  // reports an error. The order of the representation words does not matter, and words that are
  // not named leave their bytes blue.
  const struct {
    const char* text;
    int wire, stick, ball, cpk;  // the value every atom must hold
  } cases[] = {
      {"set color a_1ubi. wire red\n", red, blue, blue, blue},
      {"set color a_1ubi. stick red\n", blue, red, blue, blue},
      {"set color a_1ubi. xstick red\n", blue, red, red, blue},
      {"set color a_1ubi. cpk wire red\n", red, blue, blue, red},
      {"set color a_1ubi. wire\n", 0, blue, blue, blue},
      {"set color a_1ubi. wire nosuchcolour\n", 0, blue, blue, blue},
      {"set color a_1ubi. wire \"red\"\n", red, blue, blue, blue},
      {"set color a_1ubi. pharmacophore ball blue\n", blue, blue, red, blue},
  };
  for (const auto& c : cases) {
    // Repainting before each case keeps the red left by the previous one from passing as this
    // command's work.
    paint(blue);
    run(c.text);
    EXPECT_EQ(reported, "") << c.text;
    EXPECT_EQ(atomsWith(&S_AT::wireColor, c.wire), all) << c.text;
    EXPECT_EQ(atomsWith(&S_AT::stickColor, c.stick), all) << c.text;
    EXPECT_EQ(atomsWith(&S_AT::ballColor, c.ball), all) << c.text;
    EXPECT_EQ(atomsWith(&S_AT::cpkColor, c.cpk), all) << c.text;
  }
}

// The counts: assignments, atoms that got one, residues in the slot; only
// the selected atoms change.
TEST_F(SceneSettingsTest, ColourCountsAndSelection) {
  setLogical("l_info", 1);
  // The first number counts colour bytes, not atoms: xstick writes two per atom and ribbon one per
  // residue, so 2 * 683 + 157 = 1523. An atom counts only if it got a colour, hence 0 atoms for
  // ribbon alone, while a selected residue counts even when only wire was set.
  const struct {
    const char* text;
    const char* printed;
  } cases[] = {
      {"set color a_*. wire red\n", " Info> 683 colors in 683 atoms and 157 residues reset\n"},
      {"set color a_*. xstick ribbon red\n", " Info> 1523 colors in 683 atoms and 157 residues reset\n"},
      {"set color a_1ubi.//ca wire red\n", " Info> 76 colors in 76 atoms and 76 residues reset\n"},
      {"set color a_1ubi.//ca ribbon red\n", " Info> 76 colors in 0 atoms and 76 residues reset\n"},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_EQ(printed, c.printed) << c.text;
    EXPECT_EQ(reported, "") << c.text;
  }
  // The loop has left the wire bytes red, so the selection can be checked only from a fresh blue
  // start: 76 atoms turn red and 683 - 76 = 607 stay blue.
  paint(blue);
  setLogical("l_info", 0);
  run("set color a_1ubi.//ca wire red\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(atomsWith(&S_AT::wireColor, red), 76);
  EXPECT_EQ(atomsWith(&S_AT::wireColor, blue), 683 - 76);
  EXPECT_EQ(atomsWith(&S_AT::stickColor, blue), 683);
}

// The mask has one bit per representation: 0x2 for stick or xstick, 0x20 for skin and 0x20000 for
// ribbon. Setting adds bits and off clears only the named ones, so 0x20022 without skin becomes
// 0x20002. The word off may stand before or after the name, and a command naming no representation
// leaves the mask as it was.
TEST_F(SceneSettingsTest, TransparentMask) {
  const struct {
    unsigned before;
    const char* text;
    unsigned after;
    const char* reported;
  } cases[] = {
      {0, "set transparent skin\n", 0x20, ""},
      {0, "set transparent ribbon xstick\n", 0x20002, ""},
      {0x20022, "set transparent off skin\n", 0x20002, ""},
      {0x20022, "set transparent stick off\n", 0x20020, ""},
      {0x20, "set transparent\n", 0x20, " Error> Syntax:\n set trasparent [off] {ribbon|skin|stick}\n\n"},
      {0x20, "set transparent off\n", 0x20, " Error> Syntax:\n set trasparent [off] {ribbon|skin|stick}\n\n"},
  };
  for (const auto& c : cases) {
    sh->ext->transparentRep = c.before;
    run(c.text);
    EXPECT_EQ(sh->ext->transparentRep, c.after) << c.text;
    EXPECT_EQ(reported, c.reported) << c.text;
  }
}

TEST_F(SceneSettingsTest, AtomBallRadii) {
  realArray("R_short", std::vector<double>(75, 1.5));
  // Only the second element differs, which shows that array values go to the selected atoms in
  // order instead of one value going to all of them.
  std::vector<double> values(76, 0.5);
  values[1] = 2.0;
  realArray("R_all", values);
  setLogical("l_info", 1);
  run("set atom ball a_1ubi.//ca R_all\n");
  EXPECT_EQ(printed, " Info> 76 ball radiuses set\n");
  std::vector<float> r = radii("ca");
  ASSERT_EQ(r.size(), 76u);
  EXPECT_FLOAT_EQ(r[0], 0.5f);
  EXPECT_FLOAT_EQ(r[1], 2.0f);
  EXPECT_FLOAT_EQ(r[75], 0.5f);

  // With 75 values for 76 atoms the size check must refuse before the first write, otherwise the
  // comparison with r would find some radii at 1.5.
  run("set atom ball a_1ubi.//ca R_short\n");
  EXPECT_EQ(reported, " Error> selection size vs array mismatch [75 vs 76]\n\n");
  EXPECT_EQ(radii("ca"), r);  // unchanged

  // One number is given to every selected atom, and an integer works as well as a real. With no
  // number the radius returns to 0 and the message says reset. These radii are exact in a float,
  // so whole vectors can be compared with ==.
  const struct {
    const char* text;
    float radius;
    const char* printed;
  } scalars[] = {
      {"set atom ball a_1ubi.//ca 1.25\n", 1.25f, " Info> 76 ball radiuses set\n"},
      {"set atom ball a_1ubi.//ca 2\n", 2.0f, " Info> 76 ball radiuses set\n"},
      {"set atom ball a_1ubi.//ca\n", 0.0f, " Info> 76 ball radiuses reset\n"},
  };
  for (const auto& c : scalars) {
    run(c.text);
    EXPECT_EQ(printed, c.printed) << c.text;
    EXPECT_EQ(radii("ca"), std::vector<float>(76, c.radius)) << c.text;
  }
  run("set atom ball 1.5\n");
  EXPECT_EQ(reported, " Error> Syntax:\n set atom ball <as_n> <R_n> | r_radius\n\n");
}

// A missing period gets the non-positive message and not the one about values under 0.11, so the
// two refusals stay distinct. The accepted periods report nothing, and set ball without grid gets
// a syntax message of its own.
TEST_F(SceneSettingsTest, BallGridPeriod) {
  const struct {
    const char* text;
    const char* reported;
  } cases[] = {
      {"set ball grid 0.1\n", " Error> [4086] period values smaller than 0.11 are not practical.\n\n"},
      {"set ball grid\n",
       " Error> [4085] period is non-positive or is not specified. \n set ball grid [<pairDistArr>] [distance] "
       "[selection] <r_relStep>\n\n"},
      {"set ball grid 0.2\n", ""},
      {"set ball grid 1\n", ""},
      {"set ball\n", " Error> wrong arguments. Syntax:\n set ball grid ...\n\n"},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_EQ(reported, c.reported) << c.text;
  }
}

TEST_F(SceneSettingsTest, ForegroundChecks) {
  const std::string syntax =
      "Syntax:\n set foreground <s_html> [<s_anchor>]\n set foreground <ali>\n set foreground <table>\n set "
      "foreground center {table|alignment|html|graphic}\n";
  // Both variables hold the same markup. Only the flag set on s_page below separates them, so the
  // refusal of s_plain shows that the command goes by the flag and not by the text.
  run("s_plain = \"<b>x</b>\"\ns_page = \"<b>x</b>\"\n");
  int type = 0;
  S_VAST* page = static_cast<S_VAST*>(fnimnaValue("s_page", &type));
  // The cast above is made before the type is known, so this check has to come before page is
  // dereferenced.
  ASSERT_EQ(type, WD_STRING);
  page->flags |= VA_HTML_TEXT;
  const struct {
    const char* text;
    std::string reported;
  } cases[] = {
      {"set foreground center\n", " Error> [3984] wrong command. " + syntax + "\n"},
      {"set foreground center graphic\n", ""},
      {"set foreground center table\n", ""},
      {"set foreground \"<b>x</b>\"\n", " Error> [3985] cannot work with temporary strings\n"},
      {"set foreground s_plain\n", " Error> [3986] argument is not an html string\n"},
      {"set foreground s_page\n", ""},
      {"set foreground s_page \"top\"\n", ""},
      {"set foreground\n", " Error> [3984] wrong command. " + syntax + "\n"},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_EQ(reported, c.reported) << c.text;
  }
}

// Each triangle (a, b, c) gives (a, b), (b, c), (c, a); lines it had go.
TEST_F(SceneSettingsTest, AddWireFromTriangles) {
  S_VAGROB* sq = exprvalues::newVariable<S_VAGROB>("g_sq", WD_GROB);
  ASSERT_NE(sq, nullptr);
  grobfixture::fill(sq, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}, {3, 1});
  run("add wire g_sq\n");
  EXPECT_EQ(reported, "");
  int index = -1;
  // The object is looked up again by name, so the checks read the entry the shell holds after the
  // command and not a pointer taken before it.
  ASSERT_EQ(fnimna("g_sq", &index), WD_GROB);
  sq = &sh->vagrob[index];
  // Two triangles give 2 * 3 = 6 lines, stored as 12 vertex indices. The shared diagonal appears
  // twice, as (2, 0) and (0, 2), because common edges are not merged.
  ASSERT_EQ(sq->nll, 6);
  EXPECT_EQ(grobfixture::ints(sq->ll, 12), (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3, 0}));

  // Without a graphics object, or with words left over, the add command
  // prints its syntax.
  for (const char* text : {"add wire\n", "add wire g_sq 5\n"}) {
    run(text);
    // The syntax text lists other add forms too, so only its opening and the add wire line are
    // searched for.
    EXPECT_NE(reported.find(" Error> Syntax:\n add slide"), std::string::npos) << text << reported;
    EXPECT_NE(reported.find(" add wire <grob> #build lines from triangles\n"), std::string::npos) << text << reported;
  }
}

}  // namespace scenesettings_test
