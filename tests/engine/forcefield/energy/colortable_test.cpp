// Tests of the colour table: show color run as a script (first-read
// messages, the display gamma), the palette, rainbow, element colours and
// mouse bindings of the built-in text, and texts with faults in place of it.
#include "engine/forcefield/energy/colortable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/forcefield/energy/libframe.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/forcefield/energy/colorfixture.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace colortable_test {

using testshell::drain;

// Counts newline characters, so a last line without one is not counted. The comparison adds 0 or 1
// for each character.
int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// Each test starts with no palette, as the first read of the process, and
// with the display gamma 1 (start-up sets 1.3).
class ColorScriptTest : public testscript::ScriptTest {
protected:
  // The palette count and the first-read flag are globals that outlive a test, so both are set
  // back here. With nkr at 0 the next show color has to read the text again, and with krFirstRead
  // at 1 that read gives its messages.
  void SetUp() override {
    ScriptTest::SetUp();
    nkr = 0;
    krFirstRead = 1;
    if (double* gamma = ffReal("displayGamma")) *gamma = 1;
  }
  // Takes out any text a test put in place and empties the palette before the base class shuts
  // down, so the next test in the process inherits neither.
  void TearDown() override {
    krTextOverride(nullptr);
    nkr = 0;
    ScriptTest::TearDown();
  }
  // Reads text in place of the built-in one; what was reported.
  std::string readText(const char* text, int expect) {
    // The text stays in force after the return, until the next call or TearDown. A null pointer
    // selects the built-in text.
    krTextOverride(text);
    // The result joins what errorsOf caught with what is left in err and out, so a caller can
    // search for a message without knowing which stream carried it. Draining also keeps these
    // messages out of the next run's output.
    std::string e = testshell::errorsOf([&] { EXPECT_EQ(rd_krcd(0), expect); });
    return e + drain(err) + drain(out);
  }
};

TEST_F(ColorScriptTest, ShowColorListsThePaletteAndWarnsOnFirstRead) {
  run("show color\n");
  // Joined because the read's messages are looked for in either stream, while the list itself must
  // be in the printed one.
  std::string all = printed + reported;
  EXPECT_EQ(printed.find("------------- colors -------------\n"), 0u) << printed;
  EXPECT_NE(printed.find("\n  1 unset              #000000\n"), std::string::npos);
  EXPECT_NE(printed.find("\n  4 blue               #004dff\n"), std::string::npos);
  EXPECT_NE(printed.find("\n 96 darkseagreen1      #698b69\n"), std::string::npos);
  EXPECT_NE(printed.find("\n127 darkblue           #000040\n"), std::string::npos);
  EXPECT_NE(all.find(" Warning> [9] GRAPHICS.mode=\"Rotation\" (1) is unreachable"), std::string::npos) << all;
  EXPECT_NE(all.find(" Info>  127 colors and 19 graphic modes read from "), std::string::npos) << all;
  // Only the Bot5-Left line is unreachable.
  EXPECT_EQ(all.find("[9]", all.find("[9]") + 1), std::string::npos) << all;

  // S_out holds the names.
  run("print S_out[4] Nof(S_out)\n");
  // An exact match works because run replaces printed each time, so the long list from the first
  // command is gone. Element 4 of S_out is blue, the same number as in the list.
  EXPECT_EQ(printed, "blue 127 \n");

  // Loaded: no second read, so no messages; the same 127 lines.
  run("show color\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed.find("Info>"), std::string::npos) << printed;
  // One heading line and 127 colour lines make 128.
  EXPECT_EQ(lines(printed), 128);
}

TEST_F(ColorScriptTest, DisplayGammaAppliesToThePalette) {
  run("displayGamma = 2\nshow color\n");
  // Channels are raised to the power 1/gamma, here a square root. Blue's green channel 0x4d is
  // 77/255 = 0.302, its root is 0.5495, and times 255 that gives 140 = 0x8c. Channels at 0 or 1 do
  // not move, which is why white stays as it was.
  EXPECT_NE(printed.find("\n  3 grey               #a8a8a8\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\n  4 blue               #008cff\n"), std::string::npos);
  EXPECT_NE(printed.find("\n  2 white              #ffffff\n"), std::string::npos);
}

TEST_F(ColorScriptTest, NonPositiveGammaIsResetToOne) {
  run("displayGamma = -1\nshow color\nprint displayGamma\n");
  // Blue has its gamma 1 value again; with gamma 2 it would be #008cff.
  EXPECT_NE(printed.find("\n  4 blue               #004dff\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\n1"), std::string::npos) << printed;
}

TEST_F(ColorScriptTest, BuiltInTablesAfterTheRead) {
  readText(nullptr, 1);
  EXPECT_EQ(nkr, 127);
  EXPECT_EQ(nRainbow, 128);
  EXPECT_EQ(nofColors(), 127);
  struct {
    const char* code;
    const char* colour;
  } atoms[] = {{"c", "white"}, {"Ch", "lightyellow"}, {"n", "blue"}, {"o", "red"},
               {"s", "yellow"}, {"h", "grey"}, {"Fe", "cyan"}, {"Au", "gold"}};
  // Two lookups in a row: atkrIndex turns the atom code into a slot of atkrli, and the slot holds
  // an index into kr.
  for (const auto& a : atoms) EXPECT_STREQ(kr[atkrli[atkrIndex(a.code)]].name, a.colour) << a.code;
  // No x line: unset entries take entry 23's value, -1.
  EXPECT_EQ(atkrli[atkrIndex("k")], -1);
  // The slot is the first letter plus 26 times the second, both counted from a = 0. "Ca" gives 2 +
  // 26 * 0 = 2, the slot of plain "c", while "Ch" gives 2 + 26 * 7 = 184.
  EXPECT_EQ(atkrIndex("c"), atkrIndex("Ca"));
  // A lone capital is not taken as its small letter: "c" has slot 2, but "C" gives 0.
  EXPECT_EQ(atkrIndex("C"), 0);
  EXPECT_EQ(atkrIndex("Ch"), 2 + 26 * 7);

  // The checks below go through this pointer, so a null one has to end the test here.
  ASSERT_NE(sh->ext, nullptr);
  EXPECT_STREQ(kr[sh->ext->backgroundIndex].name, "black");
  const char* ribbons[5] = {"red", "blue", "magenta", "aquamarine", "lightblue"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(kr[sh->ext->ribbonColor[i]].name, ribbons[i]) << i;
  EXPECT_EQ(sh->ext->whiteIndex, 1);
  EXPECT_EQ(sh->ext->blackIndex, 19);

  // Names match as whole words; of two entries with one name the first wins.
  EXPECT_EQ(vkfnkr("green"), 6);
  EXPECT_EQ(vkfnkr("green1"), 52);
  EXPECT_EQ(vkfnkr("darkseagreen1"), 44);
  // A mere beginning of a name is no match, and -2 is the answer for a name not found.
  EXPECT_EQ(vkfnkr("gree"), -2);

  // Blue to white to red over 128 entries.
  const S_KRCD* rb = &kr[nkr];
  EXPECT_EQ(rb[0].r, 0);
  EXPECT_EQ(rb[0].b, 1);
  EXPECT_EQ(rb[63].g, 1);
  EXPECT_EQ(rb[127].r, 1);
  EXPECT_EQ(rb[127].g, 0);
  // White is at entry 63, so the first part rises in 63 steps and the second falls in 64. Entry 31
  // has red 31/63, about 0.492; entry 95 is 32 steps past white and has green 1 - 32/64 = 0.5.
  EXPECT_NEAR(rb[31].r, 31.0 / 63, 1e-6);
  EXPECT_NEAR(rb[95].g, 1 - 32.0 / 64, 1e-6);
  // The user rainbow begins with indigo and ends with red.
  EXPECT_NEAR(kr[nkr + 128 + 127].r, 1, 1e-3);
  EXPECT_NEAR(kr[nkr + 128 + 127].g, 0, 1e-3);

  // Indices wrap round the 127 colours: 127 comes back to entry 0, and -1 goes to the last one,
  // 126.
  EXPECT_STREQ(fukrna(127)->name, "unset");
  EXPECT_STREQ(fukrna(-1)->name, "darkblue");
  EXPECT_STREQ(krBinding(1), "Bot5-Left");
  EXPECT_STREQ(krBinding(2), "Bottom5-Left");
}

TEST_F(ColorScriptTest, BindingTableOfTheBuiltInText) {
  readText(nullptr, 1);
  // The buttons are offsets 4096 apart and the keys are bits below 4096, so button + state gives
  // each combination its own place in dstbtr.
  enum { L = 0, M = 4096, R = 8192, SH = 0x8, CT = 0x10, AL = 0x20, DBL = 0x40, AT = 0x80, REL = 0x100 };
  struct {
    int button, state, mode, complement;
  } cases[] = {
      {L, 0, 1, 0},             {L, SH, 1, 1},            {L, DBL, 1, 0},
      {M, 0, 2, 0},             {M, SH, 2, 1},            {L, CT, 2, 0},
      {L, CT | SH, 2, 1},       {L, 5, 2, 0},             {L, 7, 8, 0},
      {L, 4, 7, 0},             {L, 6, 8, 0},             {L, 0x200, 9, 0},
      {L, 0x800, 10, 0},        {L, 0x400, 11, 0},        {R, 0, 12, 0},
      {R, SH, 12, 1},           {R, CT, 13, 0},           {R, CT | SH, 13, 1},
      {R, SH | AT, 3, 0},       {R, SH | CT | AT, 3, 1},  {L, DBL | AT, 4, 0},
      {L, DBL | AT | CT, 4, 1}, {L, CT | AT, 5, 0},       {L, CT | SH | AT, 5, 1},
      {L, AL | DBL | AT, 14, 0}, {L, AL | DBL | AT | SH, 14, 1},
      {R, SH | CT | DBL | AT, 15, 0}, {M, CT | AT, 16, 0}, {R, AT | REL, 19, 0},
      {R, AT, 12, 0}};
  // An entry packs the mode and the complementary key as 2 * (mode - 1) + complement. Right with
  // Shift, Ctrl and At is place 8192 + 0x98, and mode 3 with complement 1 gives 5 there.
  for (const auto& c : cases)
    EXPECT_EQ(dstbtr[c.button + c.state], 2 * (c.mode - 1) + c.complement)
        << "button " << c.button << " state " << std::hex << c.state;
  EXPECT_FLOAT_EQ(leftPerc, 0.08f);
  EXPECT_FLOAT_EQ(topPerc, 0.05f);
  EXPECT_FLOAT_EQ(bottomPerc, 0.95f);
}

TEST_F(ColorScriptTest, ModeLineErrorsSkipOnlyTheirLine) {
  struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"mode 27 Left", "[580] illegal mode in built-in vekclr:1. Must be a number in range [0,26]:\nmode 27 Left"},
      {"mode x Left", "[580]"},
      {"mode 1 (Shift)-(Ctrl)-Left", "[581] cannot use more than one complementary key in built-in vekclr:1"},
      {"mode 1 (Xy)-Left", "[582] unrecognized complementary key in built-in vekclr:1"},
      {"mode 1 (Shift", "[583] incomplete complementary key"},
      {"mode 1 (Shift)", "[583] incomplete complementary key"},
      {"mode 1 Foo-Left", "[584] unrecognized key in built-in vekclr:1. Must be one of Ctrl Shift Alt Dbl"},
      {"mode 1 Shift-At", "[585] missing button designation in built-in vekclr:1"},
  };
  for (const auto& c : cases) {
    std::string text = std::string(c.line) + "\nmode 2 Mid\ncolor red #ff0000\nrainbow 0 #000000\n";
    std::string e = readText(text.c_str(), 1);
    EXPECT_NE(e.find(c.message), std::string::npos) << c.line << ": " << e;
    EXPECT_NE(e.find("1 graphic modes read"), std::string::npos) << c.line << ": " << e;
    // Mode 2 without a complement on the middle button: 2 * (2 - 1) + 0 = 2.
    EXPECT_EQ(dstbtr[4096], 2) << c.line;
    EXPECT_EQ(dstbtr[0], 0) << c.line;
  }
}

TEST_F(ColorScriptTest, ColourValuesAlphaAndGamma) {
  run("displayGamma = 2\n");
  std::string e = readText(
      "color a #11223340\ncolor b #112233 0.3\ncolor c #112233\ncolor toe 0.01 0.25 1 0.5\n"
      "mode 1 Left\nrainbow 0 #000000\n",
      1);
  // The checks below index kr up to entry 3, so a short palette has to stop the test here.
  ASSERT_EQ(nkr, 4) << e;
  EXPECT_FLOAT_EQ(kr[0].a, 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(kr[1].a, 0.3f);
  EXPECT_FLOAT_EQ(kr[2].a, 1);
  // Dark values follow a straight line instead of the root, meeting it at 0.018. For 0.01 the line
  // gives 0.01 / 0.134 = 0.0745, where the root would give 0.1. The next channel, 0.25, is above
  // that point and gives 0.5.
  EXPECT_NEAR(kr[3].r, 0.01 / std::sqrt(0.018), 1e-6);
  EXPECT_NEAR(kr[3].g, 0.5, 1e-6);
  EXPECT_EQ(kr[3].a, 0.5f);  // alpha never passes the gamma
  run("show color\n");
  EXPECT_NE(printed.find("\n  4 toe "), std::string::npos) << printed;
  EXPECT_NE(printed.find("  0.500\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\n  3 c                  #"), std::string::npos) << printed;
}

TEST_F(ColorScriptTest, BadLinesStopTheReadAtTheirNumber) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"color red #ff0000\ncolor bad one two\n", "[3426] while reading line 2 from built-in vekclr"},
      {"color red #ff0000\nrainbow 5 #ff0000\n\nrainbow 3 #000000\n", "[3426] while reading line 4"},
      {"color red #ff0000\nrainbow -1 #ff0000\n", "[3426] while reading line 2"},
      {"color red #ff0000\nrainbow 300 #ff0000\n", "[3426] while reading line 2"},
  };
  for (const auto& c : cases) {
    std::string e = readText(c.text, 0);
    EXPECT_NE(e.find(c.message), std::string::npos) << c.text << ": " << e;
    // The colour read before the bad line stays in the palette.
    EXPECT_EQ(nkr, 1) << c.text;
  }
}

TEST_F(ColorScriptTest, MissingRainbowAndModesFallBack) {
  // Neither gap is an error: the read still returns 1 and fills in both tables itself.
  std::string e = readText("color red #ff0000\ncolor blue #0000ff\n", 1);
  EXPECT_NE(e.find("no rainbow found, setting up default"), std::string::npos) << e;
  EXPECT_NE(e.find("18 graphic modes read"), std::string::npos) << e;
  EXPECT_EQ(nRainbow, 253);
  EXPECT_EQ(kr[nkr].b, 1);
  EXPECT_EQ(kr[nkr + 252].r, 1);
  EXPECT_EQ(kr[nkr + 252].b, 0);
  // The CLASSIC bindings: Ctrl-Mid is mode 10, Shift-Ctrl-Right-At mode 0.
  EXPECT_EQ(dstbtr[4096 + 0x10], 2 * 9);
  // Mode 0 fits the same packing: 2 * (0 - 1) + 0 = -2. The 0x98 is Shift, Ctrl and At together.
  EXPECT_EQ(dstbtr[8192 + 0x98], -2);
  EXPECT_EQ(dstbtr[0x20], 2 * 5);
}

TEST_F(ColorScriptTest, UnknownNamesFallBackWithWarnings) {
  std::string e = readText(
      "color red #ff0000\ncolor white #ffffff\nbackground nothing\nalphaRibbon white\n"
      "rainbow 0 nothing\nrainbow 0 red\natom Fe nothing\nmode 1 Left\n",
      1);
  EXPECT_NE(e.find(" Warning> [6] invalid color nothing for background  disregarded"), std::string::npos) << e;
  EXPECT_NE(e.find(" Warning> [10] invalid color nothing in rainbow disregarded"), std::string::npos) << e;
  EXPECT_EQ(sh->ext->backgroundIndex, 0);
  EXPECT_EQ(sh->ext->ribbonColor[0], 1);
  EXPECT_EQ(sh->ext->ribbonColor[1], 3);  // the default of pi helices
  // An atom colour that is not found is stored as 254, which differs from the -1 of a slot no line
  // has set.
  EXPECT_EQ(atkrli[atkrIndex("Fe")], 254);
  // The refused rainbow line leaves no entry behind, so only the red one counts.
  EXPECT_EQ(nRainbow, 1);
}

TEST_F(ColorScriptTest, FontLinesOnlyWithTheFontFlag) {
  const char* text =
      "color white #ffffff\ncolor red #ff0000\nmode 1 Left\n"
      "atomFont red courier 14 1 0 1\nvarFont nothing Helvetica 20 0 1 0\nsiteFont red times\n";
  // Without the flag the font lines are not read.
  readText(text, 1);
  EXPECT_EQ(sh->ext->labelFonts[GF_ATOM_FONT].size, 12);
  krTextOverride(text);
  // Called directly because readText always passes 0 as the flag.
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(rd_krcd(KR_FONTFLAG), 1); });
  e += drain(err) + drain(out);
  const S_FONT* f = sh->ext->labelFonts;
  EXPECT_EQ(f[GF_ATOM_FONT].family, 1);
  EXPECT_EQ(f[GF_ATOM_FONT].size, 14);
  EXPECT_EQ(f[GF_ATOM_FONT].style, 5);  // bold, underline
  EXPECT_EQ(f[GF_ATOM_FONT].color, 1);
  EXPECT_EQ(f[GF_VAR_FONT].family, 3);  // the family word in any case
  // The three figures after the size weigh 1, 2 and 4: "0 1 0" gives 2 here, and "1 0 1" gave 5
  // for atomFont.
  EXPECT_EQ(f[GF_VAR_FONT].style, 2);
  EXPECT_EQ(f[GF_VAR_FONT].color, 5);
  // An unknown colour name costs only the colour; family and style from the same line were still
  // taken.
  EXPECT_NE(e.find(" Warning> [5] invalid color nothing for varFont  disregarded"), std::string::npos) << e;
  // A line that does not scan: back to the template.
  EXPECT_EQ(f[GF_SITE_FONT].family, 2);
  EXPECT_EQ(f[GF_SITE_FONT].size, 12);
  EXPECT_NE(e.find(" Warning> [4] bad specification for siteFont  disregarded"), std::string::npos) << e;
  EXPECT_NE(e.find(" Warning> [12] not all necessary fonts were loaded"), std::string::npos) << e;
  // Every font has its slot; without graphics no lists are made.
  const short slots[GF_LABEL_FONTS] = {0, 1, 2, 4, 3, 5, 6, 21};
  // The slot is not the font's index: fonts 3 and 4 have slots 4 and 3, and font 7 has slot 21.
  for (int i = 0; i < GF_LABEL_FONTS; i++) {
    EXPECT_EQ(f[i].slot, slots[i]) << i;
    EXPECT_EQ(f[i].valid, 0) << i;
  }
}

TEST_F(ColorScriptTest, NoPaletteReports) {
  // SetUp left nkr at 0, so there is no count to wrap the index by. The function must report this
  // and return null, and it does not read the palette on its own.
  std::string e = testshell::errorsOf([] { EXPECT_EQ(fukrna(3), nullptr); });
  EXPECT_NE((e + drain(err)).find("[626] colors are not loaded"), std::string::npos);
}

// The built-in palette read with the display gamma 1.
using ColorLookupTest = colorfixture::PaletteTest;

TEST_F(ColorLookupTest, TheMinusThreeAnswerNeverIndexesThePalette) {
  // Background and rainbow lines read the palette at the answer: -3 is
  // refused there like a name that is no colour.
  nkr = 0;
  // The fixture has already read the built-in palette; clearing the count and setting the flag
  // makes the next read start like the first one.
  krFirstRead = 1;
  krTextOverride(
      "color red #ff0000\ncolor white #ffffff\nbackground bg_Color\nrainbow 0 bg_Color\n"
      "rainbow 1 red\nmode 1 Left\n");
  std::string e = testshell::errorsOf([] { EXPECT_EQ(rd_krcd(0), 1); });
  e += testshell::drain(err) + testshell::drain(out);
  // PaletteTest's SetUp reads whatever text is in force and its TearDown does not reset it, so an
  // override left here would reach the next test.
  krTextOverride(nullptr);
  EXPECT_NE(e.find(" Warning> [6] invalid color bg_Color for background"), std::string::npos) << e;
  EXPECT_NE(e.find(" Warning> [10] invalid color bg_Color in rainbow disregarded"), std::string::npos)
      << e;
  // The refused answer is not stored: the background stays at entry 0 and not at -3.
  EXPECT_EQ(sh->ext->backgroundIndex, 0);
}

}  // namespace colortable_test
