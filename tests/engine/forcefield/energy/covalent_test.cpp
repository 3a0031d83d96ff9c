// Tests of the bond, angle and torsion readers on small fixture texts: the
// classic slots and the MMFF keys and factors behind them, the chains of
// extra torsion entries, the torsion maps and their interpolation (left
// for first use by a load from inside the engine).
#include "engine/forcefield/energy/covalent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace covalent_test {

// Runs one parameter reader at a time on a fixture text put in place of a built-in one, and
// collects what it prints. The tests then check the return value, the tables in sh and the
// messages.
class CovalentTest : public testshell::ShellOutputTest {
protected:
  // The overrides were given pointers into texts, which dies with the fixture, so every one is
  // cleared before the shell is torn down.
  void TearDown() override {
    for (int k = 0; k < PT_NTEXTS; k++) parTextOverride(k, nullptr);
    ShellOutputTest::TearDown();
  }
  // Calls the reader with no file name, so it takes the override and names it "built-in" in its
  // messages. The fixture is stored before the override is set because assigning to the string can
  // move its characters. Both output streams are drained, so reported holds the last read only.
  int read(int (*reader)(const char*, unsigned long long), int text, const std::string& fixture) {
    texts[text] = fixture;
    parTextOverride(text, texts[text].c_str());
    int r = 0;
    reported = testshell::errorsOf([&] { r = reader(nullptr, 0); });
    reported += testshell::drain(err) + testshell::drain(out);
    return r;
  }
  // One string per text, so that overriding a second text leaves the pointer given for the first
  // one valid.
  std::string texts[PT_NTEXTS];
  std::string reported;
};

// A fixture the reader must refuse: it has to return 0 and print the reported text somewhere in
// its output.
struct Case {
  int (*reader)(const char*, unsigned long long);
  int text;
  std::string fixture;
  const char* reported;
};

TEST_F(CovalentTest, ClassicBondsAndAngles) {
  ASSERT_EQ(read(rd_bsty_old, PT_VEKBST, "bst 3 300.0 1.52 1 cC rest\nbst 7 200.0 1.0 2 h1\nbst 5 100 1.1 1 NC\n"), 1);
  EXPECT_NE(reported.find("[2337] bad atom type characters in 5-th column of line 2 from built-in vekbst"),
            std::string::npos);
  // The count follows the last number read.
  EXPECT_NE(reported.find(" Info>    6 bond stretching parameters read from built-in vekbst"), std::string::npos);
  // The two type characters are stored in character order, capitals before small letters, so "cC"
  // becomes "Cc" and "NC" becomes "CN".
  EXPECT_STREQ(sh->bsty[3].names[0], "Cc");
  EXPECT_STREQ(sh->bsty[5].names[0], "CN");
  EXPECT_TRUE(sh->bsty[7].defined);
  EXPECT_DOUBLE_EQ(sh->bsty[3].r0, 1.52);
  ASSERT_EQ(read(rd_bbty_old, PT_VEKBBT, "bbt 51 50.0 120.0\n"), 1);
  EXPECT_NEAR(sh->bbty[51].th0, 2 * M_PI / 3, 1e-12);
  EXPECT_NEAR(sh->bbty[51].cth0, -0.5, 1e-12);
  EXPECT_EQ(sh->nbbty, 52);
  const Case cases[] = {
      {rd_bsty_old, PT_VEKBST, "bst 100 1 1 1 CC\n", "[3536] while reading line 1 from built-in vekbst"},
      {rd_bsty_old, PT_VEKBST, "bst 1 1 1\n", "[3536]"},
      {rd_bbty_old, PT_VEKBBT, "bbt 300 1 1\n", "[3535] while reading line 1 from built-in vekbbt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.reader, c.text, c.fixture), 0) << c.fixture;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.fixture << " reported: " << reported;
  }
}

TEST_F(CovalentTest, MmffKeysAndFactors) {
  // The key is built from the sum and the difference of the two types, so their order does not
  // matter: ((1 + 2) + 256 * 1) * 4 = 1036, and the bond's leading type number 1 is added to give
  // 1037.
  EXPECT_EQ(mmffBondKey(0, 1, 2), 1036);
  EXPECT_EQ(mmffBondKey(1, 1, 2), 1037);
  EXPECT_EQ(mmffBondKey(1, 2, 1), 1037);
  // Slot 2 filled here makes the classic count 3, so the two MMFF bonds below land in slots 3 and
  // 4 and the end becomes 5.
  ASSERT_EQ(read(rd_bsty_old, PT_VEKBST, "bst 2 1 1 1 CC\n"), 1);
  ASSERT_EQ(read(rd_bsty, PT_MMFFBST, "* header\nBSTM 0 1 2 4.0 1.5 C94\nbstm 1 1 2 4.258 1.508 C94\n"), 1);
  // The text is lower-cased first; entries start at the classic count.
  EXPECT_NE(reported.find(" Info>    2 bond stretching parameters read from"), std::string::npos) << reported;
  EXPECT_EQ(sh->bsty[3].key, 1036);
  EXPECT_EQ(sh->bsty[4].key, 1037);
  // Bonds and angles are scaled by slightly different factors, 71.96625 here and 71.96568080495746
  // for angles; the exact comparisons fail if the two are merged.
  EXPECT_DOUBLE_EQ(sh->bsty[4].fc, 4.258 * 71.96625);
  EXPECT_EQ(sh->bstyEnd, 5);
  ASSERT_EQ(read(rd_bbty, PT_MMFFBBT, "bbtm 0 1 1 1 0.5 180.000\nbbtm 2 1 2 3 0.7 109.5\n"), 1);
  // A straight angle of 180 degrees is stored as 179; other angles, such as the 120 degrees of the
  // classic test, are kept.
  EXPECT_NEAR(sh->bbty[0].th0, 179 * M_PI / 180, 1e-12);
  EXPECT_DOUBLE_EQ(sh->bbty[0].fc, 0.5 * 71.96568080495746);
  // Ends 1 and 3 enter as sum 4 and difference 2, the centre 2 on its own, and the leading type 2
  // goes into the low four bits.
  EXPECT_EQ(sh->bbty[1].nu, ((1 + 3) + 256 * 2 + 65536 * 2) * 16 + 2);
  ASSERT_EQ(read(rd_toty, PT_MMFFTOT, "totm 0 1 1 1 1 0.2 -0.6 0.4\noopm 1 2 1 1 0.03\noopm 2 3 5 1 0.1\n"), 1);
  EXPECT_EQ(reported, " Info>    1 torsion and    2 out-of-plane bending types read from built-in mmfftot\n");
  // Slots below 400 belong to the classic types and 400 to 799 to their extra entries, so the MMFF
  // torsions start at 800. The amplitudes are stored halved: 0.2 as 0.1 and -0.6 as -0.3.
  const S_TOTY& t = sh->toty[800];
  EXPECT_DOUBLE_EQ(t.t1, 0.1);
  EXPECT_DOUBLE_EQ(t.t2, -0.3);
  EXPECT_EQ(t.key, mmffTorsionKey(0, 1, 1, 1, 1));
  // Each end pairs its outer and inner type, 100 * 1 + 2 = 102 and 100 * 4 + 3 = 403. Their sum
  // and difference 301 make the key the same when the torsion is read backwards.
  EXPECT_EQ(mmffTorsionKey(0, 1, 2, 3, 4), ((102 + 403) + 20000 * 301) * 6);
  EXPECT_EQ(sh->totyOop, 801);
  // The centre is the second number, 3. The other three, 2, 5 and 1, enter through their sum,
  // smallest and largest, so their order is free.
  EXPECT_EQ(sh->toty[802].key, (2 + 5 + 1 + 300 * (100 * 1 + 5)) * 100 + 3);
  EXPECT_DOUBLE_EQ(sh->toty[802].a, 0.1 * 71.96568080495746);
  const Case cases[] = {
      {rd_bsty, PT_MMFFBST, "bstm 0 1 2 4.0\n", "[3548] while reading line 1 from built-in mmffbst"},
      {rd_bbty, PT_MMFFBBT, "bbtm 0 1 2 3 1\n", "[3546]"},
      {rd_toty, PT_MMFFTOT, "totm 0 1 2 3 4 1 1\n", "[3550]"},
      {rd_toty, PT_MMFFTOT, "oopm 1 2 3 x 1\n", "[3551]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.reader, c.text, c.fixture), 0) << c.fixture;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.fixture << " reported: " << reported;
  }
}

TEST_F(CovalentTest, NameLines) {
  // The name lines below are looked up among these atom codes, so they must be read first. In the
  // keys h counts as 1, c as 2 and n as 3.
  ASSERT_EQ(read(rd_atcd, PT_VEKCOD,
                 "cod 1 5 1 2 1 1.008 0.0 h\ncod 111 1 7 1 3 12.011 1.0 c\ncod 200 8 8 1 3 14.007 1.0 n\n"),
            1);
  // Bonds and angles: names in columns 4, 7 (and 10), numbers from 10 (13).
  ASSERT_EQ(read(rd_bsty, PT_MMFFBST, "bst c  n  300.0 1.45\nbstm 0 1 2 4.0 1.5\n"), 1);
  EXPECT_EQ(sh->bsty[1].key, (2 + 3) + 256 * 1);
  EXPECT_DOUBLE_EQ(sh->bsty[1].r0, 1.45);
  EXPECT_STREQ(sh->bsty[1].names[1], "n");
  ASSERT_EQ(read(rd_bbty, PT_MMFFBBT, "bbt h  c  n  50.0 120.0\n"), 1);
  EXPECT_EQ(sh->bbty[1].nu, (1 + 3) + 256 * 2 + 65536 * 2);
  EXPECT_NEAR(sh->bbty[1].th0, 2 * M_PI / 3, 1e-12);
  // Names in columns 4, 7, 10 and 13; the outer "x" is the wildcard 0. The
  // text is lower-cased before it is read.
  ASSERT_EQ(read(rd_toty, PT_MMFFTOT,
                 "TOT X  C  N  X  3 1.5 180 -2.0 Peptide\n"
                 "tot h  c  c  h  2 1.0 0 1 q\n"
                 "totm 0 1 1 1 1 0.2 -0.6 0.4\n"),
            1);
  EXPECT_EQ(reported, " Info>    1 torsion and    0 out-of-plane bending types read from built-in mmfftot\n");
  const S_TOTY& e = sh->toty[1];
  // Each half is 256 * outer + inner. With the wildcard 0 outside they are 2 and 3, giving sum 5
  // and difference 1.
  EXPECT_EQ(e.key, 2 + 3 + 65536 * 1);
  EXPECT_EQ(e.n, 3);
  // The amplitude is divided by the periodicity, 1.5 / 3 = 0.5, and the sign of -2.0 is dropped in
  // b. The values t1 and t2 match 0.5 times the cosine and sine of 180 degrees.
  EXPECT_DOUBLE_EQ(e.a, 0.5);
  EXPECT_NEAR(e.angle, M_PI, 1e-12);
  EXPECT_DOUBLE_EQ(e.b, 2.0);
  EXPECT_NEAR(e.t1, -0.5, 1e-12);
  EXPECT_NEAR(e.t2, 0, 1e-12);
  EXPECT_EQ(e.reference, 'p');
  EXPECT_STREQ(e.names[0], "x");
  EXPECT_STREQ(e.names[2], "n");
  EXPECT_EQ(sh->toty[2].key, 2 * (256 + 2));
  EXPECT_EQ(sh->toty[2].reference, 'q');
  EXPECT_EQ(sh->toty[800].key, mmffTorsionKey(0, 1, 1, 1, 1));
  // Name numbers above 127 carry the key past 2^31: it wraps, as the
  // lookups computing the same key do.
  EXPECT_EQ(nameTorsionKey(200, 1, 1, 0),
            static_cast<int>(static_cast<unsigned>((51201LL + 1 + 65536LL * 51200) & 0xffffffffLL)));
  std::string tooMany;
  for (int k = 0; k < 400; k++) tooMany += "tot x  c  c  x  1 1 0 1 a\n";
  // The message number tells which name failed: 2350 the first, 2351 the second, 2352 the third.
  const Case cases[] = {
      {rd_toty, PT_MMFFTOT, "tot x  c  zz x  1 1 0 1 a\n", "[2352] Unrecognized atom type zz in tot file"},
      {rd_toty, PT_MMFFTOT, "tot q  c  c  x  1 1 0 1 a\n", "[2350] Unrecognized atom type q in tot file"},
      // The wildcard stands only at the ends.
      {rd_toty, PT_MMFFTOT, "tot x  x  c  x  1 1 0 1 a\n", "[2351] Unrecognized atom type x in tot file"},
      {rd_toty, PT_MMFFTOT, "tot x  c  c  x  1 1 0\n", "[3549] while reading line 1 from built-in mmfftot"},
      // n divides A: a zero periodicity is a bad line.
      {rd_toty, PT_MMFFTOT, "tot x  c  c  x  0 1 0 1 a\n", "[3549] while reading line 1 from built-in mmfftot"},
      {rd_toty, PT_MMFFTOT, tooMany, "[2349] Too many torsion types"},
      // A line ending before a name's column names nothing.
      {rd_toty, PT_MMFFTOT, "tot x  c\n", "[2352] Unrecognized atom type  in tot file"},
      {rd_bsty, PT_MMFFBST, "bst c  n  300.0\n", "[3547] while reading line 1 from built-in mmffbst"},
      {rd_bsty, PT_MMFFBST, "bst c  o  300.0 1.4\n", "[2347] Unrecognized atom type o in bst file"},
      {rd_bbty, PT_MMFFBBT, "# angles\nbbt h  c  n  x\n", "[3545] while reading line 2 from built-in mmffbbt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.reader, c.text, c.fixture), 0) << c.fixture;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.fixture << " reported: " << reported;
  }
}

TEST_F(CovalentTest, ClassicTorsionChainsAndLimits) {
  ASSERT_EQ(read(rd_toty_old, PT_VEKTOT,
                 "tot 12 1.5 1 3 3 3 3 p\n"
                 "tot 12 0.5 -1 2 1 1 1 p 180\n"
                 "tot 12 0.2 1 1 1 1 1 q\n"
                 "tot 91 2.0 1 1 1 1 1 y 30\n"),
            1);
  EXPECT_EQ(reported, " Info>   92 torsion types read from built-in vektot\n");
  // The type slot links to the last extra slot, which links to the one before.
  EXPECT_EQ(sh->toty[12].link, 401);
  EXPECT_EQ(sh->toty[401].link, 400);
  // A link of 0 ends the chain. From slot 12 it runs 401, 400, so the entry read last is met
  // first.
  EXPECT_EQ(sh->toty[400].link, 0);
  EXPECT_EQ(sh->toty[401].reference, 'q');
  EXPECT_NEAR(sh->toty[400].t1, -1, 1e-12);
  EXPECT_EQ(sh->toty[400].sign, -1);
  double p = 30 * M_PI / 180;
  // With these coefficients t1 * x^4 + t2 * x^2 has its minima at plus and minus 30 degrees, with
  // the value -2.0 given on the line.
  EXPECT_NEAR(sh->toty[91].t1, 2.0 / (p * p * p * p), 1e-9);
  EXPECT_NEAR(sh->toty[91].t2, -2 * sh->toty[91].t1 * p * p, 1e-9);
  std::string tooMany;
  // The type slot and all 400 extra slots, then one more.
  for (int k = 0; k < 402; k++) tooMany += "tot 5 1 1 1 1 1 1 a\n";
  const Case cases[] = {
      {rd_toty_old, PT_VEKTOT, "tot 400 1 1 1 1 1 1 a\n", "[3537] while reading line 1 from built-in vektot"},
      {rd_toty_old, PT_VEKTOT, "tot 4 1 1 1 1 1 1\n", "[3537]"},
      {rd_toty_old, PT_VEKTOT, tooMany, "[3537] while reading line 402 from built-in vektot. Too many extra types"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.reader, c.text, c.fixture), 0) << c.fixture;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
  }
}

TEST_F(CovalentTest, TorsionMaps) {
  std::string row37 = "tomp";
  for (int k = 0; k < 37; k++) row37 += " " + std::to_string(k % 36);
  row37 += "\n";
  // The map asks for 37 * 37 = 1369 points but gets 36 rows, 1332 points. The shortage is found
  // either at the end of the text (3544) or when the next size line starts (3538).
  std::string big = "tompsz 37 37\n";
  for (int k = 0; k < 36; k++) big += row37;
  const Case cases[] = {
      {rd_toty_old, PT_VEKTOT, big, "[3544] too few points (1332 < 1369) for map 0\nLine 37, File built-in vektot"},
      {rd_toty_old, PT_VEKTOT, big + "tompsz 1 2\n", "[3538] too few points (1332 < 1369) for map 0"},
      {rd_toty_old, PT_VEKTOT, "tompsz 1 2\ntomp 1 2 3\n", "[3543] too many points for map 0"},
      {rd_toty_old, PT_VEKTOT, "tompsz 1 2\ntomp 1 x\n", "[3542] can not read point 1 from map 0"},
      {rd_toty_old, PT_VEKTOT, "tompsz 0 2\n", "[3541] map size zero or negative: n=0 m=2"},
      {rd_toty_old, PT_VEKTOT, "tompsz 2\n", "[3540] while reading line 1:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.reader, c.text, c.fixture), 0) << c.fixture;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
  }
  std::string twelve;
  for (int k = 0; k < 12; k++) twelve += "tompsz 1 2\ntomp 1 2\n";
  EXPECT_EQ(read(rd_toty_old, PT_VEKTOT, twelve), 0);
  EXPECT_NE(reported.find("[3539] too many torsion maps (mnMaps=11)\nLine 23"), std::string::npos) << reported;
  // A one-row map: six coefficients per cell, the periodic cubic.
  ASSERT_EQ(read(rd_toty_old, PT_VEKTOT, "tompsz 1 5\ntomp 0 1\ntomp 0 -1 0\n"), 1);
  EXPECT_EQ(reported, " Info>    0 torsion types and 1 torsion maps read from built-in vektot\n");
  // The map's five values come first and the coefficients follow them, so cell 1 starts at c + 6.
  const float* c = sh->tomaps[0].v + 5;
  // Cell 1 from y1 = 1 to y2 = 0, slopes d1 = (0 - 0)/2, d2 = (-1 - 1)/2.
  EXPECT_FLOAT_EQ(c[6 + 3], 1);
  EXPECT_FLOAT_EQ(c[6 + 2], 0);
  EXPECT_FLOAT_EQ(c[6 + 0], 2 * 1 - 0 + 0 - 1);
  // Entry 4 is three times the cubic coefficient, the leading term of the cell's slope.
  EXPECT_FLOAT_EQ(c[6 + 4], 3 * c[6]);
  EXPECT_FLOAT_EQ(c[6 + 0] + c[6 + 1] + c[6 + 2] + c[6 + 3], 0);  // the cubic ends at y2
}

// A load from inside the engine leaves the maps' coefficients for their
// first use: they are then byte for byte a command read's.
TEST_F(CovalentTest, AnEngineLoadWorksOutTheMapsOnFirstUse) {
  // No override is set in this test, so both loads read the real built-in text.
  ASSERT_EQ(rd_toty_old(nullptr, 0), 1);
  // ntomaps is the index of the last map, not a count, hence the loops up to and including it and
  // the + 1 in the size check.
  ASSERT_GE(sh->ntomaps, 0);
  EXPECT_EQ(sh->tomapsPending, 0);
  // Each point has its value plus 6 coefficients in a one-row map, or plus 16 in a two-dimensional
  // one.
  auto floats = [](const S_VKSHELL_::S_TOMAP& m) { return static_cast<size_t>(m.n) * m.m * (m.n == 1 ? 7 : 17); };
  std::vector<std::vector<float>> worked;
  for (int k = 0; k <= sh->ntomaps; k++)
    worked.emplace_back(sh->tomaps[k].v, sh->tomaps[k].v + floats(sh->tomaps[k]));
  ASSERT_EQ(rd_toty_old(nullptr, FF_SIMPLE), 1);
  EXPECT_EQ(sh->tomapsPending, 1);
  // Fetching the maps through this call works out the pending coefficients; reading sh->tomaps
  // directly would not trigger that.
  const S_VKSHELL_::S_TOMAP* maps = torsionMaps();
  EXPECT_EQ(sh->tomapsPending, 0);
  ASSERT_EQ(sh->ntomaps + 1, static_cast<int>(worked.size()));
  for (int k = 0; k <= sh->ntomaps; k++) {
    ASSERT_EQ(floats(maps[k]), worked[k].size()) << k;
    EXPECT_EQ(std::memcmp(maps[k].v, worked[k].data(), worked[k].size() * sizeof(float)), 0) << k;
  }
}

TEST_F(CovalentTest, BicubicCellsMeetTheCorners) {
  // A 3 x 4 periodic map; each cell's patch takes the corner values and
  // the central-difference slopes at its corners.
  float v[12 * 17] = {0, 1, 4, 0, 2, 3, 1, 2, 0, 1, 4, 0};
  S_VKSHELL_::S_TOMAP map{3, 4, v};
  mkInterpolQf(&map);
  const float* c = v + 12 + 16 * (0 * 4 + 1);  // cell (0, 1): corners 1, 4 / 3, 1
  // Evaluates the cell's polynomial: t runs to the next row and u along the row, each from 0 to 1,
  // with the power of t choosing the group of four.
  auto patch = [&](double t, double u) {
    double s = 0;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) s += c[4 * i + j] * std::pow(t, i) * std::pow(u, j);
    return s;
  };
  EXPECT_NEAR(patch(0, 0), 1, 1e-5);
  EXPECT_NEAR(patch(0, 1), 4, 1e-5);
  EXPECT_NEAR(patch(1, 0), 3, 1e-5);
  EXPECT_NEAR(patch(1, 1), 1, 1e-5);
  // Slope along the row at (0, 1): (4 - 0) / 2.
  EXPECT_NEAR(c[1], 2, 1e-5);
}

TEST_F(CovalentTest, FourierSeries) {
  // The second line has no counts after its names and is still accepted. The reported 7 is the
  // last type number itself, not one more as for bonds.
  ASSERT_EQ(read(rd_nwtoty, PT_VEKTOR,
                 "* backbone\n1 0.5 1 2 3 4 5 6 7 8 9 10 11 12 # ala phi 10 20\n7 0 0 0 0 0 0 0 0 0 0 0 0 0 # gly psi\n"),
            1);
  EXPECT_EQ(reported, " Info>    7 vekff torsion types read from built-in vektor\n");
  const S_NWTOTY& s = sh->nwtoty[1];
  EXPECT_DOUBLE_EQ(s.a0, 0.5);
  EXPECT_DOUBLE_EQ(s.a[0], 1);
  EXPECT_DOUBLE_EQ(s.b[5], 12);
  EXPECT_STREQ(s.residue, "ala");
  EXPECT_STREQ(s.torsion, "phi");
  EXPECT_EQ(s.count[1], 20u);
  // Type 500 is refused for its number, although the line is also too short.
  EXPECT_EQ(read(rd_nwtoty, PT_VEKTOR, "500 0\n"), 0);
  EXPECT_NE(reported.find("[2355]  Max Number (500) of Torsion types exceeded"), std::string::npos);
}

}  // namespace covalent_test
