// Tests of the GAMESS interface: energies (RHF, MP2, in solvent) after the
// normal-termination check, charges of a punch file, the potential grid
// (bohr to angstrom, the count cut to the lines left), the last coordinate
// set, the optimised geometry with its fall-back header (each block sizing
// the matrix and S_out), and the input deck of a selection's atoms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/rdobjskel.h"
#include "engine/io/read/vkgamess.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/read/rdtextfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/writeline.h"

namespace vkgamess_test {

using rdtextfixture::ReaderTest;

// The energy and geometry readings demand this line. Sample texts without it are refused there,
// while the charge, potential and "conf" samples do without it.
const char kNormal[] = " EXECUTION OF GAMESS TERMINATED NORMALLY Sun Dec 20 2026\n";

// Looks r_out up by name and casts it to a real variable without looking at the type, so r_out has
// to be real. With no such variable the result is -1, which is neither the preset 5 nor an energy
// expected here.
double rOut() {
  int type = 0;
  const S_VADB* r = static_cast<S_VADB*>(fnimnaValue("r_out", &type));
  return r ? r->value : -1;
}

// Copies the string array S_out. With no such variable the result is empty, and a null entry
// becomes "(null)", because a std::string must not be built from a null pointer.
std::vector<std::string> sOut() {
  int type = 0;
  const S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  std::vector<std::string> v;
  for (int i = 0; a && i < a->size; i++) v.push_back(a->pt[i] ? a->pt[i] : "(null)");
  return v;
}

// Each row gives a file text, the command's options, the start of the report and the value r_out
// must have afterwards. The energy in the file is multiplied by 627.503: -76.2 becomes -47815.729,
// shown rounded in the report and compared in full in r_out. The refused rows expect 5, so a
// failed reading has to leave r_out alone.
TEST_F(ReaderTest, GamessEnergy) {
  const std::string rhf = " FINAL RHF ENERGY IS     -76.0107465155 AFTER  10 ITERATIONS\n";
  struct {
    std::string text;
    const char* options;
    const char* reported;
    double energy;  // r_out afterwards
  } cases[] = {
      {" header\n" + rhf + kNormal, "",
       " Info> E= -47696.971 kc/m. Gamess output= ' FINAL RHF ENERGY IS     -76.0107465155 AFTER  10 ITERATIONS'\n",
       -76.0107465155 * 627.503},
      {rhf + "  E(MP2)=      -76.2000000000\n" + kNormal, "type=\"MP2\"",
       " Info> E= -47815.729 kc/m. Gamess output= '  E(MP2)=      -76.2000000000'\n", -76.2 * 627.503},
      // In solvent only a line with "=" counts.
      {rhf + " TOTAL FREE ENERGY IN SOLVENT \n TOTAL FREE ENERGY IN SOLVENT = -76.02 A.U.\n" + kNormal, "water",
       " Info> E= -47702.778 kc/m. Gamess output= ' TOTAL FREE ENERGY IN SOLVENT = -76.02 A.U.'\n",
       -76.02 * 627.503},
      // The RHF line must begin the line.
      {"X FINAL RHF ENERGY IS -1.0\n" + std::string(kNormal), "",
       " Error>  Could not read final rhf energy from Gamess output file w.log.  Syntax:\n", 5},
      {rhf, "",
       " Error>  the gamess output file does not contain 'terminated normally' tag of successful completion  w.log.  "
       "Syntax:\n",
       5},
  };
  for (const auto& c : cases) {
    // Set anew for each row. Otherwise a reading that stored nothing would show the energy of the
    // row before.
    run("r_out = 5\n");
    readFile("gamess", "w.log", c.text, std::string("energy ") + c.options);
    // Only as many characters as the expected text has are compared, since the error messages go
    // on with a syntax description.
    EXPECT_EQ(reported.substr(0, std::strlen(c.reported)), c.reported) << c.text;
    EXPECT_NEAR(rOut(), c.energy, 1e-6) << c.text;
  }
}

// Numbers are gathered over lines of any length: 3 from the second line, 2 from the third, where
// the words x and 5a are passed over, and 7 from the last, which makes the 12 reported. The lines
// starting with # and ! give nothing, so the 9 does not appear.
TEST_F(ReaderTest, GamessCharges) {
  readFile("gamess", "q.dat", "# punch\n 0.1 -0.2 0.3\n x 0.4 1e-1 5a\n! 9\n -0.5 0.6 0.7 0.8 0.9 1.0 1.1\n",
           "charge name=\"q\"");
  EXPECT_EQ(reported, " Info> 12 charges in rarray 'q' loaded from q.dat\n");
  EXPECT_EQ(value("q"), "R 0.1 -0.2 0.3 0.4 0.1 -0.5 0.6 0.7 0.8 0.9 1 1.1");
  readFile("gamess", "n.dat", "no numbers here\n", "charge");
  // The 53 characters compared end inside the file name n.dat.
  EXPECT_EQ(reported.substr(0, 53), " Error> no charges info is found in Gamess output n.d");
}

// A grid line holds the point's number, x, y, z and the potential. The number is dropped, the
// coordinates are turned from bohr to angstrom (1.88972666 becomes 1, -3.77945332 becomes -2) and
// the potential 0.5 stays as it is. When a bad word ends the reading, the matrix keeps the rows
// announced by the count, and those not reached stay zero.
TEST_F(ReaderTest, GamessPotential) {
  // The point count stands behind 35 characters on the line after the header, so the blanks put it
  // at column 36.
  const std::string head = " ELECTROSTATIC POTENTIAL, IPT,X,Y,Z,ELPOTT\n" + std::string(35, ' ');
  struct {
    std::string text;
    const char* value;
    const char* reported;
  } cases[] = {
      {head + "2 POINTS\n 1 1.88972666 0 -3.77945332 0.5\n 2 0 0 0 -0.25\n",
       "M 1 0 -2 0.5; 0 0 0 -0.25", " Info> 2 x 4 matrix 'p' X-Y-Z-Epot loaded from p.dat\n"},
      // A count beyond the lines left is cut to them.
      {head + "1000000000\n 1 0 0 0 1\n", "M 0 0 0 1", " Info> 1 x 4 matrix 'p' X-Y-Z-Epot loaded from p.dat\n"},
      // A word that is not a number ends the reading.
      {head + "3\n 1 0 0 0 1\n 2 0 x 0 2\n 3 0 0 0 3\n", "M 0 0 0 1; 0 0 0 0; 0 0 0 0",
       " Info> 3 x 4 matrix 'p' X-Y-Z-Epot loaded from p.dat\n"},
      {" no grid\n", "none", "no electrostatic potential grid"},
      {head + "0\n", "none", "no electrostatic potential grid"},
  };
  for (const auto& c : cases) {
    // Two rows expect no matrix at all, so the one made by the row before has to go first.
    run("delete p\n");
    readFile("gamess", "p.dat", c.text, "potential name=\"p\"");
    EXPECT_EQ(value("p"), c.value) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
  }
}

// An atom row holds the name, the nuclear charge and x, y, z. The coordinates go to the matrix and
// the name, in lower case, to S_out. The same block serves as the last coordinate set, as an
// optimised geometry and as a single point.
const char kWaterBlock[] =
    " COORDINATES OF ALL ATOMS ARE (ANGS)\n"
    "   ATOM   CHARGE       X              Y              Z\n"
    " ------------------------------------------------------------\n"
    " O           8.0   0.0000000000   0.0000000000   0.1173000000\n"
    " H           1.0   0.0000000000   0.7572000000  -0.4692000000\n"
    " H           1.0   0.0000000000  -0.7572000000  -0.4692000000\n"
    "\n";

TEST_F(ReaderTest, GamessLastCoordinateSet) {
  // This set has two atoms and the block after it three, so a matrix of three rows shows that the
  // last set was taken. With no name option the matrix is called after the file, c for c.dat.
  std::string first =
      " COORDINATES OF ALL ATOMS ARE (ANGS)\n header\n ----\n O 8.0 1 2 3\n H 1.0 4 5 6\n\n";
  readFile("gamess", "c.dat", first + kWaterBlock, "conf");
  EXPECT_EQ(printed, " Info> found 2 coordinate sets for 3 atoms. Reading the last found...\n");
  EXPECT_EQ(reported, " Info> 3 x 3 matrix 'c' X-Y-Z atomic coordinates loaded from c.dat\n");
  EXPECT_EQ(value("c"), "M 0 0 0.1173; 0 0.7572 -0.4692; 0 -0.7572 -0.4692");
  readFile("gamess", "d.dat", " nothing\n", "conf");
  EXPECT_EQ(reported, " Error> Cannot locate atomic coordinates in d.dat\n\n");
}

// The energy in the report is that of the last RHF line: -2.0 * 627.503 = -1255.006, where the
// first line would give -627.503. Texts without an energy line report the preset 5.000 of r_out.
TEST_F(ReaderTest, GamessOptimisedGeometry) {
  const std::string located = "      ***** EQUILIBRIUM GEOMETRY LOCATED *****\n";
  // A block of one atom, put before the block of three atoms. If the sizes of the first block were
  // kept, two rows and two names would be lost.
  const std::string small =
      located + " COORDINATES OF ALL ATOMS ARE (ANGS)\n   ATOM   CHARGE       X              Y              Z\n"
                " ------------------------------------------------------------\n"
                " CL         17.0   1.0 2.0 3.0\n\n";
  struct {
    std::string text;
    const char* value;
    std::vector<std::string> names;
    const char* reported;
  } cases[] = {
      // A later and larger block sizes matrix and S_out anew.
      {" FINAL RHF ENERGY IS -1.0 AFTER\n" + small + " FINAL RHF ENERGY IS -2.0 AFTER\n" + located + kWaterBlock +
           kNormal,
       "M 0 0 0.1173; 0 0.7572 -0.4692; 0 -0.7572 -0.4692",
       {"o", "h", "h"},
       " Info> 3 x 3 matrix 'g' X-Y-Z atomic coordinates and energy -1255.006 (r_out) loaded from g.dat\n"},
      // A rule of fewer dashes: one more line is passed over.
      {located + " a\n b\n c\n ----\n C 6.0 1 2 3\n\n" + kNormal, "M 1 2 3", {"c"},
       " Info> 1 x 3 matrix 'g' X-Y-Z atomic coordinates and energy 5.000 (r_out) loaded from g.dat\n"},
      // A single point: the geometry under the header, after one line.
      {std::string(kWaterBlock) + kNormal, "M 0 0 0.1173; 0 0.7572 -0.4692; 0 -0.7572 -0.4692",
       {"o", "h", "h"},
       " Warning> no 'EQUILIBRIUM GEOMETRY' cards found in 'g.dat'\n"
       " Info> 3 x 3 matrix 'g' X-Y-Z atomic coordinates and energy 5.000 (r_out) loaded from g.dat\n"},
      {" nothing\n" + std::string(kNormal), "none", {},
       " Warning> no 'EQUILIBRIUM GEOMETRY' cards found in 'g.dat'\n"
       " Error> Cannot locate atomic coordinates in g.dat\n\n"},
  };
  for (const auto& c : cases) {
    run("r_out = 5\n");
    readFile("gamess", "g.dat", c.text);
    // The matrix is not deleted between rows. The last row expects none right after a row that
    // made g, so a failed reading must not leave an older matrix of that name.
    EXPECT_EQ(value("g"), c.value) << c.text;
    EXPECT_EQ(reported, c.reported) << c.text;
    // An empty list means that S_out is not compared, as it may still hold the names of an earlier
    // row.
    if (!c.names.empty()) {
      EXPECT_EQ(sOut(), c.names) << c.text;
    }
  }
  // An aborted run reads nothing.
  readFile("gamess", "a.dat", located + kWaterBlock);
  // The geometry in this text is complete; the refusal comes solely from the absent kNormal line.
  EXPECT_NE(reported.find("'terminated normally' tag"), std::string::npos) << reported;
}

// ---- the input deck ----

// One atom of an object built here: name, position, formal charge in
// twelfths.
struct AtomSpec {
  const char* name;
  double x, y, z;
  // 12 stands for one elementary charge. The value is narrowed to a signed char when the atom is
  // filled, so it must lie within -128 to 127.
  int charge12;
};

// An object of one residue as the structure readers make it (so not of
// kind 0).
S_OB* makeObject(const char* name, const std::vector<AtomSpec>& atoms) {
  // Lets the readers' own skeleton make the object with its atoms in one array, fills them in and
  // then has the object finished. No element is set here, so the nuclear charges in the deck (8.0
  // for o1, 53.0 for i1) have to come from the atom names. Returns null when the skeleton cannot
  // be made, which callers check before writing a deck.
  S_READSKEL s;
  if (!mkReadSkeleton(&s, name, name, nullptr, static_cast<int>(atoms.size()), 0)) return nullptr;
  for (size_t k = 0; k < atoms.size(); k++) {
    S_AT* a = s.atoms + k;
    // A name too long for the field is cut and still ends with a NUL.
    std::snprintf(a->name, sizeof a->name, "%s", atoms[k].name);
    a->x = atoms[k].x;
    a->y = atoms[k].y;
    a->z = atoms[k].z;
    a->fcharge12 = static_cast<signed char>(atoms[k].charge12);
  }
  endReadObject(s.ob, true, false, "test");
  return s.ob;
}

// The formal charges add up to zero, so decks of this molecule carry no ICHARG line.
const std::vector<AtomSpec> kWater = {
    {"o1", 0, 0, 0.1173, 0}, {"h1", 0, 0.7572, -0.4692, 0}, {"h2", 0, -0.7572, -0.4692, 0}};

class GamessDeckTest : public writeline::WriteLineTest {
protected:
  void TearDown() override {
    // A test that stops halfway through a deck may leave the output stream open; it is closed
    // before the base class tears down its own part.
    if (wrStream()) wr(WR_CLOSE, nullptr, nullptr);
    WriteLineTest::TearDown();
  }
  // Runs the deck writer on the words as they would follow "write gamess". The result is 1 when
  // the command was carried out and 0 when it was refused. The quoted word names the file, so "w"
  // gives w.inp.
  int deck(const std::string& words) { return call("gamess " + words, cm_gamess, [] { return vkWrGamess(); }); }
};

TEST_F(GamessDeckTest, WaterInCartesianMode) {
  ASSERT_NE(makeObject("w", kWater), nullptr);
  ASSERT_EQ(deck("cartesian \"w\""), 1) << reported;
  // The whole deck is compared, so this also fixes the defaults (OPTIMIZE, 64 words of memory, 200
  // steps), the order of the groups and the absence of optional lines. The other deck tests look
  // for pieces.
  EXPECT_EQ(file("w.inp"),
            "! generated by VEK command: 'write gamess cartesian \"w\"'\n"
            " $CONTRL SCFTYP=RHF EXETYP=RUN RUNTYP=OPTIMIZE COORD=UNIQUE MAXIT=100\n"
            " $END\n"
            " $SYSTEM MWORDS=64 $END\n"
            " $SCF DIRSCF=.TRUE. DAMP=.TRUE. $END\n"
            " $STATPT NSTEP=200 $END\n"
            " $BASIS GBASIS=N31 NGAUSS=6 NDFUNC=1 NPFUNC=1 $END\n"
            " $GUESS  GUESS=HUCKEL $END\n"
            " $DATA\n"
            "w\n"
            "C1\n"
            "  o1         8.0   0.0000000000   0.0000000000   0.1173000000\n"
            "  h1         1.0   0.0000000000   0.7572000000  -0.4692000000\n"
            "  h2         1.0   0.0000000000  -0.7572000000  -0.4692000000\n"
            " $END\n");
  // Both outputs are searched together, so it does not matter which of them carries the message.
  EXPECT_NE((printed + reported).find(" Info> gamess input file created. Run rungms <inp> script.\n"),
            std::string::npos)
      << printed << reported;
}

// The lines of the deck that vary with the options, in their order.
TEST_F(GamessDeckTest, OptionLines) {
  // Words and their lines: memory=100 gives MWORDS=100, number=50 gives NSTEP=50, and store=2
  // gives NINTIC=2000000, a count in millions that also takes the place of the DIRSCF line. The
  // type "MP2 DFT" brings both the MPLEVL and the DFTTYP line. Two oxygens of -12 twelfths add up
  // to -24, hence ICHARG=-2.
  struct {
    std::vector<AtomSpec> atoms;
    const char* words;
    std::vector<const char*> present;  // in this order
    std::vector<const char*> absent;
  } cases[] = {
      {kWater, "energy cartesian charge water memory=100 store=2 number=50 \"d\"",
       {" $CONTRL SCFTYP=RHF EXETYP=RUN RUNTYP=ENERGY COORD=UNIQUE MAXIT=100\n $END\n",
        " $CONTRL MOLPLT=.TRUE. $END\n", " $PCM IEF=-3 ICOMP=2 SOLVNT=WATER RET=100 $END\n $TESCAV NTSALL=240 $END\n",
        " $SYSTEM MWORDS=100 $END\n", " $INTGRL NINTIC=2000000 $END\n", " $STATPT NSTEP=50 $END\n",
        " $BASIS  GBASIS=N31 NGAUSS=6 NDFUNC=1 $END\n $ELPOT  IEPOT=1 WHERE=PDC OUTPUT=PUNCH $END\n"
        " $PDC    PTSEL=CONNOLLY  $END\n"},
       {"ICHARG", "DIRSCF", "MPLEVL", "DFTTYP"}},
      {kWater, "cartesian water type=\"MP2 DFT\" \"d\"",
       {" $CONTRL MPLEVL=2 $END\n", " $PCM IEF=-10 SOLVNT=WATER RET=100 $END\n $TESCAV MTHALL=2 $END\n",
        " $SYSTEM MWORDS=64 MEMDDI=64 $END\n", " $DFT DFTTYP=B3LYP $END\n"},
       {"MOLPLT", "INTGRL"}},
      // Formal charges add up in twelfths: +12 is ICHARG=1.
      {{{"n1", 0, 0, 0, 12}, {"h1", 1, 0, 0, 0}, {"h2", 0, 1, 0, 0}, {"h3", 0, 0, 1, 0}, {"h4", 1, 1, 1, 0}},
       "cartesian \"d\"",
       {" $CONTRL ICHARG=1 $END\n"},
       {}},
      {{{"o1", 0, 0, 0, -12}, {"o2", 1, 0, 0, -12}, {"c1", 0, 1, 0, 0}}, "cartesian \"d\"", {" $CONTRL ICHARG=-2 $END\n"}, {}},
  };
  for (const auto& c : cases) {
    // Every row builds an object named d, so the one of the row before is removed first.
    run("delete a_*\n");
    ASSERT_NE(makeObject("d", c.atoms), nullptr);
    ASSERT_EQ(deck(c.words), 1) << c.words << reported;
    std::string text = file("d.inp");
    size_t at = 0;
    for (const char* p : c.present) {
      // The search goes on from where the last piece was found, which checks the order as well as
      // the presence. When a piece is not found, the position stays, so the pieces after it are
      // still tested.
      size_t found = text.find(p, at);
      EXPECT_NE(found, std::string::npos) << c.words << ": " << p << "\n" << text;
      if (found != std::string::npos) at = found;
    }
    for (const char* a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.words << ": " << a;
  }
}

TEST_F(GamessDeckTest, HeavyAtomsSwitchTo321GAndDropExact) {
  ASSERT_NE(makeObject("ch3i", {{"c1", 0, 0, 0, 0}, {"i1", 2.14, 0, 0, 0}, {"h1", -0.36, 1.03, 0, 0},
                                {"h2", -0.36, -0.51, 0.89, 0}, {"h3", -0.36, -0.51, -0.89, 0}}),
            nullptr);
  // The selection for exact is valid and names the carbon; it is given so that its dropping can be
  // seen.
  ASSERT_EQ(deck("cartesian exact=a_ch3i.*/*/c1 \"i\""), 1) << reported;
  std::string text = file("i.inp");
  // Compared with the default line, GBASIS goes from N31 to N21, NGAUSS from 6 to 3, and NPFUNC is
  // gone.
  EXPECT_NE(text.find(" $BASIS  GBASIS=N21 NGAUSS=3 NDFUNC=1 $END\n $GUESS"), std::string::npos) << text;
  EXPECT_NE(text.find("  i1        53.0   2.1400000000"), std::string::npos) << text;
  // No basis lines after the atoms: the exact selection was dropped.
  EXPECT_EQ(text.find(" N31 6"), std::string::npos) << text;
  EXPECT_NE(reported.find(" Warning> exact option ignored due to the presence of heavy atoms\n"), std::string::npos)
      << reported;
  EXPECT_NE(reported.find(" Warning> heavy elements found (atomic number 53), switching to 3-21G\n"),
            std::string::npos)
      << reported;
}

TEST_F(GamessDeckTest, ExactBasesAndFrozenAtoms) {
  ASSERT_NE(makeObject("w", kWater), nullptr);
  ASSERT_EQ(deck("cartesian exact=a_w.*/*/o1,h1 fix=a_w.*/*/h* \"w\""), 1) << reported;
  std::string text = file("w.inp");
  // An atom k freezes the coordinates 3k-2 to 3k. The hydrogens are atoms 2 and 3, hence 4 to 6
  // and 7 to 9.
  EXPECT_NE(text.find(" $STATPT IFREEZ(1)=4,5,6,7,8,9\n NSTEP=200 $END\n"), std::string::npos) << text;
  // With exact in force there is no common basis group; the basis follows each atom's own line
  // instead. The selected o1 and h1 get N31 6 with an extra D or P shell, and h2, which is not
  // selected, gets N21 3.
  EXPECT_EQ(text.find("$BASIS"), std::string::npos) << text;
  EXPECT_NE(text.find("0.1173000000\n N31 6\n D   1\n     1 0.8 1.0\n\n  h1"), std::string::npos) << text;
  EXPECT_NE(text.find("-0.4692000000\n N31 6\n P   1\n     1 1.1 1.0\n\n  h2"), std::string::npos) << text;
  EXPECT_NE(text.find("-0.4692000000\n N21 3\n\n $END\n"), std::string::npos) << text;

  // A long list breaks its line once it has grown beyond 65 characters.
  std::vector<AtomSpec> many;
  static const char* const names[] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c12"};
  // Twelve atoms have 36 coordinates to freeze, enough to need a second line.
  for (int k = 0; k < 12; k++) many.push_back({names[k], 1.0 * k, 0, 0, 0});
  ASSERT_NE(makeObject("m", many), nullptr);
  // The object w still exists beside m, so the command has to say which one is meant.
  ASSERT_EQ(deck("cartesian a_m. fix=a_m.*/*/* \"m\""), 1) << reported;
  text = file("m.inp");
  // 19 + 17 + 30 characters: the break comes before 20.
  EXPECT_NE(text.find(" $STATPT IFREEZ(1)=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19\n"
                      " ,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36\n NSTEP=200 $END\n"),
            std::string::npos)
      << text;
}

// An object of kind 0: its atoms in the order of their internal-coordinate
// records, each with its bond, angle and torsion partners.
TEST_F(GamessDeckTest, InternalMode) {
  S_OB* ob = seltree::addObject("hooh", 0, {{"m", {{"hoh", 1, {"h1", "o1", "o2", "h2"}}}}});
  ASSERT_NE(ob, nullptr);
  ASSERT_EQ(deck("\"z\""), 1) << reported;
  std::string text = file("z.inp");
  // Four atoms have 3 * 4 - 6 = 6 internal coordinates.
  EXPECT_NE(text.find("MAXIT=100\n  NZVAR=6 $END\n"), std::string::npos) << text;
  // In IZMAT a leading 1 is a bond, 2 an angle and 3 a torsion, followed by two, three or four
  // atom numbers. The second atom has a bond, the third a bond and an angle, the fourth all three,
  // which gives the 6 of NZVAR.
  EXPECT_NE(text.find(" $GUESS  GUESS=HUCKEL $END\n"
                      " $ZMAT IZMAT(1)=\n"
                      "1   1   2\n"
                      "1   2   3   2   1   2   3\n"
                      "1   3   4   2   2   3   4  3   1   2   3   4\n"
                      " $END\n"
                      " $DATA\nhooh\nC1\n  h1         1.0"),
            std::string::npos)
      << text;
  // The second hydrogen on the first oxygen, listed last: its angle
  // partner is not written, so one of the first three atoms stands in.
  std::vector<S_AT*> at;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) at.push_back(a);
  // The indexes 0 to 3 used below rely on this.
  ASSERT_EQ(at.size(), 4u);
  // The atoms are h1, o1, o2, h2. Both h2 and o2 now hang on o1, and the record order becomes h1,
  // o1, h2, o2, while the atom chain itself stays as it was. Parents and order links have to
  // agree, with a parent coming before its children.
  at[3]->vk->parent = at[1];
  at[1]->vk->parent = at[0];
  at[0]->vk->parent = &sh->originAtoms[2];
  at[2]->vk->parent = at[1];
  at[0]->vk->orderNext = at[1];
  at[1]->vk->orderNext = at[3];
  at[3]->vk->orderPrev = at[1];
  at[3]->vk->orderNext = at[2];
  at[2]->vk->orderPrev = at[3];
  ASSERT_EQ(deck("\"y\""), 1) << reported;
  text = file("y.inp");
  // The lines follow the record order but the numbers are places in the atom chain, so h2 comes
  // first as atom 4 and o2 after it as atom 3. The torsion of o2 takes atom 4, the one of the
  // first three records that is not yet among its partners.
  EXPECT_NE(text.find(" $ZMAT IZMAT(1)=\n"
                      "1   1   2\n"
                      "1   2   4   2   1   2   4\n"
                      "1   2   3   2   1   2   3  3   4   1   2   3\n"
                      " $END\n"),
            std::string::npos)
      << text;
}

TEST_F(GamessDeckTest, Refusals) {
  // No object has been made at this point.
  EXPECT_EQ(deck("cartesian \"n\""), 0);
  EXPECT_NE(reported.find("[2764] object not found. Command skipped"), std::string::npos) << reported;
  ASSERT_NE(makeObject("w", kWater), nullptr);
  // A read object has Cartesian coordinates only.
  EXPECT_EQ(deck("\"w\""), 0);
  EXPECT_NE(reported.find(" Error> Only 'cartesian' mode is supported for non-VEK objects"), std::string::npos)
      << reported;
  // The refusal must come before the output file is created, so that no empty deck is left behind.
  EXPECT_FALSE(exists("w.inp"));
  // Help counts as carried out, although no deck is written.
  EXPECT_EQ(deck("help"), 1);
  EXPECT_EQ(printed.substr(0, 30), " Syntax:\n  write gamess [charg");
}

}  // namespace vkgamess_test
