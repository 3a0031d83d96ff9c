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

#include "engine/io/vkgamess.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tests/engine/io/rdtextfixture.h"

namespace vkgamess_test {

using rdtextfixture::ReaderTest;

// Appended to the texts that must pass the normal-termination check. A test leaves it out to get
// the refusal, or where the kind read (charge, potential, conf) does not ask for it.
const char kNormal[] = " EXECUTION OF GAMESS TERMINATED NORMALLY Sun Dec 20 2026\n";

// Reads r_out back from the shell's variables by name. A missing variable gives -1, which matches
// none of the expected energies, so the comparison fails instead of crashing.
double rOut() {
  int type = 0;
  const S_VADB* r = static_cast<S_VADB*>(fnimnaValue("r_out", &type));
  return r ? r->value : -1;
}

// Copies S_out so that it can be compared with a plain list. A missing array gives an empty
// vector, and a null element becomes "(null)" because a std::string must not be built from a null
// pointer.
std::vector<std::string> sOut() {
  int type = 0;
  const S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  std::vector<std::string> v;
  for (int i = 0; a && i < a->size; i++) v.push_back(a->pt[i] ? a->pt[i] : "(null)");
  return v;
}

// Energies arrive in hartree and are stored times 627.503: -76.0107465155 becomes -47696.971 kc/m,
// both in the message and in r_out.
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
    // A known value before each case: the two failing cases expect 5 afterwards, which proves that
    // a refused file leaves r_out alone.
    run("r_out = 5\n");
    readFile("gamess", "w.log", c.text, std::string("energy ") + c.options);
    // Only the beginning is compared, since the error messages run on after "Syntax:" with text
    // the table does not list.
    EXPECT_EQ(reported.substr(0, std::strlen(c.reported)), c.reported) << c.text;
    EXPECT_NEAR(rOut(), c.energy, 1e-6) << c.text;
  }
}

// Words that are not wholly numbers (x, 5a) are passed over without ending the reading, and the
// lines starting with "#" or "!" add nothing, so the 9 is absent. That leaves 3 + 2 + 7 = 12
// charges.
TEST_F(ReaderTest, GamessCharges) {
  readFile("gamess", "q.dat", "# punch\n 0.1 -0.2 0.3\n x 0.4 1e-1 5a\n! 9\n -0.5 0.6 0.7 0.8 0.9 1.0 1.1\n",
           "charge name=\"q\"");
  EXPECT_EQ(reported, " Info> 12 charges in rarray 'q' loaded from q.dat\n");
  EXPECT_EQ(value("q"), "R 0.1 -0.2 0.3 0.4 0.1 -0.5 0.6 0.7 0.8 0.9 1 1.1");
  readFile("gamess", "n.dat", "no numbers here\n", "charge");
  // The 53 characters end inside the file name; what follows is not checked.
  EXPECT_EQ(reported.substr(0, 53), " Error> no charges info is found in Gamess output n.d");
}

// The point's number is dropped, x, y and z are divided by 1.88972666 and the potential is kept as
// it is: -3.77945332 becomes -2 while 0.5 stays 0.5. After a bad word the matrix keeps its
// announced 3 rows, the unread ones zero.
TEST_F(ReaderTest, GamessPotential) {
  // The 35 blanks put the count in a fixed place on the line after the header.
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
    // Without this, a matrix left by the case before could hide that a failing text makes none.
    run("delete p\n");
    readFile("gamess", "p.dat", c.text, "potential name=\"p\"");
    EXPECT_EQ(value("p"), c.value) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
  }
}

// One complete block: header, column titles, a rule of dashes, an atom a line as name, charge, x,
// y, z, and a blank line after the last atom.
const char kWaterBlock[] =
    " COORDINATES OF ALL ATOMS ARE (ANGS)\n"
    "   ATOM   CHARGE       X              Y              Z\n"
    " ------------------------------------------------------------\n"
    " O           8.0   0.0000000000   0.0000000000   0.1173000000\n"
    " H           1.0   0.0000000000   0.7572000000  -0.4692000000\n"
    " H           1.0   0.0000000000  -0.7572000000  -0.4692000000\n"
    "\n";

TEST_F(ReaderTest, GamessLastCoordinateSet) {
  // Two atoms here against three in kWaterBlock, so the atom count and the matrix size both show
  // which set was read.
  std::string first =
      " COORDINATES OF ALL ATOMS ARE (ANGS)\n header\n ----\n O 8.0 1 2 3\n H 1.0 4 5 6\n\n";
  // No termination line is given, yet conf reads the text. Without name= the matrix is called c,
  // after c.dat.
  readFile("gamess", "c.dat", first + kWaterBlock, "conf");
  EXPECT_EQ(printed, " Info> found 2 coordinate sets for 3 atoms. Reading the last found...\n");
  EXPECT_EQ(reported, " Info> 3 x 3 matrix 'c' X-Y-Z atomic coordinates loaded from c.dat\n");
  EXPECT_EQ(value("c"), "M 0 0 0.1173; 0 0.7572 -0.4692; 0 -0.7572 -0.4692");
  readFile("gamess", "d.dat", " nothing\n", "conf");
  EXPECT_EQ(reported, " Error> Cannot locate atomic coordinates in d.dat\n\n");
}

// With no kind word the reader takes geometry and energy together. The last energy counts: -2.0 x
// 627.503 = -1255.006. Element names reach S_out in lower case.
TEST_F(ReaderTest, GamessOptimisedGeometry) {
  const std::string located = "      ***** EQUILIBRIUM GEOMETRY LOCATED *****\n";
  // A single atom, so that the water block following it in the first case has to enlarge both
  // results.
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
    // Texts without an RHF line leave this value in place, and the message then shows it as energy
    // 5.000.
    run("r_out = 5\n");
    readFile("gamess", "g.dat", c.text);
    EXPECT_EQ(value("g"), c.value) << c.text;
    EXPECT_EQ(reported, c.reported) << c.text;
    // An empty list means S_out is not checked, because the failing case may still see the names
    // of the case before.
    if (!c.names.empty()) EXPECT_EQ(sOut(), c.names) << c.text;
  }
  // An aborted run reads nothing.
  readFile("gamess", "a.dat", located + kWaterBlock);
  // Header and block are complete and only the termination line is absent, so the message comes
  // from that check alone.
  EXPECT_NE(reported.find("'terminated normally' tag"), std::string::npos) << reported;
}

}  // namespace vkgamess_test
