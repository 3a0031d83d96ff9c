// Tests of the translate, transform and rotate commands: a two-molecule
// internal-coordinate peptide and a small Cartesian object read from PDB
// text against hand-computed coordinates (shift, move-to, symmetry
// operators, a mirror), graphics objects made in code, 1ubi for the
// messages, and SymmTransformXyz on points.
#include "engine/objects/commands/geomcmds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/maps/spacegroups.h"  // fnSymGroup
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/testshell.h"

namespace geomcmds_test {

// A copy of one atom's coordinates. The commands change atoms in place, so the tests keep their
// "before" state in these and not in pointers to atoms.
struct P {
  double x, y, z;
};

// Coordinates of the real atoms in tree order, of the molecules with the given name or, for a null
// name, of the whole object. Two results compare index by index because the order of the tree
// stays the same. A name that no molecule has gives an empty vector.
std::vector<P> positions(const S_OB* ob, const char* molecule = nullptr) {
  std::vector<P> out;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (molecule && std::string(ml->name) != molecule) continue;
    // The atom list runs on past the end of a residue, so the inner loop stops at the first atom
    // whose re is another residue.
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (!isVirtual(a)) out.push_back({a->x, a->y, a->z});
  }
  return out;
}

// Bond lengths of the object's real atoms, in atom order.
std::vector<double> bondLengths(const S_OB* ob) {
  std::vector<double> out;
  // nb may be null and otherwise ends with a null entry. Both atoms of a bond list each other, and
  // the address comparison keeps one of the two entries, so a bond is counted once. Lists taken
  // before and after a command match by index as long as the atoms keep their relative places in
  // memory.
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
    for (int i = 0; a->nb && a->nb[i]; i++)
      if (!isVirtual(a) && !isVirtual(a->nb[i]) && a < a->nb[i]) out.push_back(buildfixture::distance(a, a->nb[i]));
  return out;
}

// Unweighted mean of the points. An empty vector gives the origin, since the loop that divides by
// the size never runs.
P centre(const std::vector<P>& v) {
  P c{0, 0, 0};
  for (const P& p : v) c.x += p.x / v.size(), c.y += p.y / v.size(), c.z += p.z / v.size();
  return c;
}

// Every point of got is f(point of before) within 1e-4.
template <class F>
void expectMapped(const std::vector<P>& before, const std::vector<P>& got, F f, const char* what) {
  // Guards the index into before. A failure here leaves only this helper, and the calling test
  // goes on; the helper has to return void for ASSERT to compile.
  ASSERT_EQ(before.size(), got.size()) << what;
  for (size_t i = 0; i < got.size(); i++) {
    const P w = f(before[i]);
    EXPECT_NEAR(got[i].x, w.x, 1e-4) << what << " atom " << i;
    EXPECT_NEAR(got[i].y, w.y, 1e-4) << what << " atom " << i;
    EXPECT_NEAR(got[i].z, w.z, 1e-4) << what << " atom " << i;
  }
}

// Fixture for the move commands: it makes the objects to be moved and reads back the array
// variables that the commands leave in the shell.
class MoveCmdTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the check is needed to
    // stop here too.
    if (HasFatalFailure()) return;
    // Informational output is off by default; the test that checks the text of such a line turns
    // it on around the one command.
    setLogical("l_info", 0);
  }
  // Two peptides a and b in one internal-coordinate object "two".
  S_OB* twoPeptides() {
    // The doubled backslashes reach the shell as \n inside the quoted string, so one command
    // carries the four lines of the sequence. The last \n is a real line end and closes the
    // command.
    run("build string \"ml a\\nse 0 acet ala ala cmet\\nml b\\nse 0 acet gly ala cmet\\n\" name=\"two\"\n");
    // ASSERT cannot be used in a function that returns a value, so a failed build is reported here
    // and the pointer is still returned.
    EXPECT_NE(sh->cuob, nullptr) << reported;
    return sh->cuob;
  }
  // A Cartesian object "t" of two chains of one residue each, three atoms
  // per residue, read from PDB text.
  S_OB* pdbPair(const std::vector<P>& a, const std::vector<P>& b) {
    // Both vectors need at least three points, one for each of the names N, CA and C.
    std::string text;
    int serial = 1;
    const char* names[3] = {"N", "CA", "C"};
    for (int chain = 0; chain < 2; chain++)
      for (int i = 0; i < 3; i++) {
        const P& p = (chain ? b : a)[i];
        char line[100];
        // PDB is read by column: the name starts in column 14, the chain is in 22, the coordinates
        // fill 31-54 and the element is in 78. Changing a width or a blank shifts the fields after
        // it. Coordinates are written with three decimals, so finer input would be rounded.
        std::snprintf(line, sizeof line, "ATOM  %5d  %-3s ALA %c%4d    %8.3f%8.3f%8.3f  1.00  0.00           %c\n",
                      serial++, names[i], chain ? 'B' : 'A', 1, p.x, p.y, p.z, names[i][0]);
        text += line;
      }
    text += "END\n";
    testshell::writeFile(home + "/t.pdb", text);
    // The name "t" is what the selections a_t. and a_t.a in the tests refer to.
    run(("read pdb \"" + home + "/t.pdb\" name=\"t\" mute\n").c_str());
    EXPECT_NE(sh->cuob, nullptr) << reported;
    return sh->cuob;
  }
  // Copies a real array variable of the shell, so that later commands can overwrite the original.
  // A missing variable or one of another type gives an empty vector, and the comparison in the
  // test then fails without a bad read.
  std::vector<double> realArray(const char* name) {
    int type = 0;
    const S_VADBAY* r = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
    if (!r || type != WD_RARRAY) return {};
    return std::vector<double>(r->pt, r->pt + r->size);
  }
  std::vector<int> intArray(const char* name) {
    int type = 0;
    const S_VAIIAY* r = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    if (!r || type != WD_IARRAY) return {};
    return std::vector<int>(r->pt, r->pt + r->size);
  }
  // A graphics object of two points with normals, made in code.
  S_VAGROB* grob(const char* name) {
    // mkshva hands back the slot of the new variable through index, and the object is then filled
    // in directly in the shell's table.
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_GROB, &index), 1);
    S_VAGROB* g = &sh->vagrob[index];
    // Two points of three floats each. The arrays stay with the shell variable; the tests do not
    // free them.
    g->points = static_cast<float*>(calloc(6, sizeof(float)));
    g->norm = static_cast<float*>(calloc(6, sizeof(float)));
    // Small whole numbers are exact in float, so the tests can compare the moved arrays with ==
    // and need no tolerance.
    const float pts[6] = {1, 0, 0, 3, 2, 0}, nrm[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; i++) g->points[i] = pts[i], g->norm[i] = nrm[i];
    g->npoints = 2;
    return g;
  }
};

TEST_F(MoveCmdTest, TranslateShiftsOrMovesOneMoleculeOfAnInternalObject) {
  S_OB* ob = twoPeptides();
  // The test is meant for an internal-coordinate object, so it stops if the build gave another
  // type.
  ASSERT_EQ(ob->type, 0);
  const std::vector<P> a0 = positions(ob, "a"), b0 = positions(ob, "b");
  const std::vector<double> bonds = bondLengths(ob);
  run("translate a_two.a {1.,2.,3.} add\n");
  EXPECT_EQ(reported, "");
  expectMapped(a0, positions(ob, "a"), [](P p) { return P{p.x + 1, p.y + 2, p.z + 3}; }, "shift a");
  expectMapped(b0, positions(ob, "b"), [](P p) { return p; }, "b stays");
  // Move-to of one molecule puts its real atoms' centre on the vector.
  run("translate a_two.b {10.,-5.,2.}\n");
  EXPECT_EQ(reported, "");
  // b0 is still valid as the state before the move-to, because the first command moved only a.
  const P c = centre(b0);
  expectMapped(b0, positions(ob, "b"), [&](P p) { return P{p.x + 10 - c.x, p.y - 5 - c.y, p.z + 2 - c.z}; },
               "move-to b");
  const std::vector<double> after = bondLengths(ob);
  ASSERT_EQ(after.size(), bonds.size());
  for (size_t i = 0; i < bonds.size(); i++) EXPECT_NEAR(after[i], bonds[i], 1e-6);
}

TEST_F(MoveCmdTest, TranslateMovesTheCentreOfSeveralMoleculesOrAnObject) {
  S_OB* ob = pdbPair({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{1, 4, 0}, {2, 4, 0}, {3, 4, 0}});
  const std::vector<P> all0 = positions(ob);
  // Nothing follows the dot, so the whole object moves by one shift, (0, 0, 10) - (2, 2, 0) = (-2,
  // -2, 10). The two molecules keep their distance and are not centred one by one.
  run("translate a_t. {0.,0.,10.}\n");
  EXPECT_EQ(reported, "");
  // The centre of the six atoms is (2, 2, 0).
  expectMapped(all0, positions(ob), [](P p) { return P{p.x - 2, p.y - 2, p.z + 10}; }, "object move-to");
  // Molecule a is now centred at (0, -2, 10) and goes to the origin alone.
  run("translate a_t.a {0.,0.,0.}\n");
  const std::vector<P> a = positions(ob, "a");
  const P c = centre(a);
  EXPECT_NEAR(c.x, 0, 1e-9);
  EXPECT_NEAR(c.y, 0, 1e-9);
  EXPECT_NEAR(c.z, 0, 1e-9);
}

// A molecule marked without marked atoms: nothing to move, reported as
// a failure.
TEST_F(MoveCmdTest, MoveToOfAMoleculeWithoutMarkedAtomsFails) {
  S_OB* ob = pdbPair({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{1, 4, 0}, {2, 4, 0}, {3, 4, 0}});
  const std::vector<P> p0 = positions(ob);
  // The selection in slot 0 is made by hand: bit 0 is set on the object and its first molecule but
  // on no atom. The command below names no selection and so works on this one.
  zcslat(0);
  ob->selMask |= 1u;
  ob->firstMol->selMask |= 1u;
  sh->slotLevel[0] = LEVEL_MOLECULE;
  run("translate {5.,5.,5.}\n");
  EXPECT_NE(reported.find("[2044] empty selection. Syntax:"), std::string::npos) << reported;
  expectMapped(p0, positions(ob), [](P p) { return p; }, "unmoved");
}

TEST_F(MoveCmdTest, TranslateSymmetryTakesTheCentreToTheOriginCell) {
  // Centre (24, 6, -15) in a 10 A cube: fractional 2.4, 0.6, -1.5, whole
  // cells 2, 1, -2 (the half rounded to even).
  S_OB* ob = pdbPair({{23, 5, -16}, {24, 6, -15}, {25, 7, -14}}, {{23, 7, -14}, {24, 6, -15}, {25, 5, -16}});
  // The cell has to be set first, because the symmetry shift is counted in whole cell edges.
  run("set symmetry a_t. {10.,10.,10.} \"P1\"\n");
  const std::vector<P> p0 = positions(ob);
  // The line with the shifts is informational and is printed only with l_info on.
  setLogical("l_info", 1);
  run("translate a_t. {0.,0.,0.} symmetry\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed,
            "-20.00 -10.00 20.00 fractionals to origin: 2.00 1.00 -2.00 total shift: -2.00 -1.00 2.00\n");
  expectMapped(p0, positions(ob), [](P p) { return P{p.x - 20, p.y - 10, p.z + 20}; }, "symmetry");
  setLogical("l_info", 0);
  // With add the vector is a shift in fractions of the cell: 0.1 and 0.5 of 10 A are 1 and 5 A.
  // They come on top of the earlier shift, so x is -20 + 1 = -19 and z is 20 + 5 = 25.
  run("translate a_t. {0.1,0.,0.5} symmetry add\n");
  expectMapped(p0, positions(ob), [](P p) { return P{p.x - 19, p.y - 10, p.z + 25}; }, "symmetry add");
}

TEST_F(MoveCmdTest, TransformAppliesSymmetryOperatorsOfTheGroup) {
  // The group numbers and operator counts are checked first because the rest depends on them: with
  // four operators in group 19, operator 5 is n + 1.
  ASSERT_EQ(fnSymGroup("P212121", 0), 19);
  ASSERT_EQ(fnSymGroup("P1", 0), 1);
  EXPECT_EQ(Nsym(19, nullptr), 4);
  EXPECT_EQ(Nsym(1, nullptr), 1);
  EXPECT_EQ(Nsym(4, nullptr), 2);
  S_OB* ob = twoPeptides();
  // Three different edges, so that a shift along the wrong axis cannot pass.
  run("set symmetry a_two. {50.,60.,70.} \"P212121\"\n");
  const std::vector<P> p0 = positions(ob);
  const std::vector<double> bonds = bondLengths(ob);
  // Operator n + 1: the identity one cell up in z.
  run("transform a_two. 5\n");
  EXPECT_EQ(reported, "");
  expectMapped(p0, positions(ob), [](P p) { return P{p.x, p.y, p.z + 70}; }, "operator 5");
  // The cell's angles are kept in single precision.
  const std::vector<double> want = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 70}, rout = realArray("R_out");
  ASSERT_EQ(rout.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(rout[i], want[i], 1e-5) << i;
  // The six-number form is a factor and a shift for each axis: x * 1 + 0, y * 1 + 0, z * 1 - 70.
  run("transform a_two. {1.,0.,1.,0.,1.,-70.}\n");
  expectMapped(p0, positions(ob), [](P p) { return p; }, "back");
  // Operator 2, 1/2-x, -y, 1/2+z, with the image of (10, 12, 14) kept in
  // its cell: y gains one cell.
  run("transform a_two. 2 translate={10.,12.,14.}\n");
  EXPECT_EQ(reported, "");
  // For the reference point this gives 25 - 10 = 15, -12 and 35 + 14 = 49. Only y lies outside the
  // cell, so 60 is added and it becomes 48; all atoms get the same shift.
  expectMapped(p0, positions(ob), [](P p) { return P{25 - p.x, 60 - p.y, p.z + 35}; }, "operator 2");
  const std::vector<double> after = bondLengths(ob);
  for (size_t i = 0; i < bonds.size(); i++) EXPECT_NEAR(after[i], bonds[i], 1e-6);
}

TEST_F(MoveCmdTest, MirrorOfAnInternalObjectKeepsItsBonds) {
  S_OB* ob = twoPeptides();
  const std::vector<P> p0 = positions(ob);
  const std::vector<double> bonds = bondLengths(ob);
  setLogical("l_warn", 1);
  // Twelve numbers are three rows of four. The first row gives x' = 2 - x and the determinant is
  // -1, which brings the mirror warning.
  run("transform a_two. {-1.,0.,0.,2., 0.,1.,0.,0., 0.,0.,1.,0.}\n");
  EXPECT_NE(reported.find(" Warning> [217] user-provided sym.operation is mirror"), std::string::npos) << reported;
  expectMapped(p0, positions(ob), [](P p) { return P{2 - p.x, p.y, p.z}; }, "mirror");
  const std::vector<double> after = bondLengths(ob);
  ASSERT_EQ(after.size(), bonds.size());
  for (size_t i = 0; i < bonds.size(); i++) EXPECT_NEAR(after[i], bonds[i], 1e-6);
  // The variables describe the mirrored geometry: a rebuild keeps it.
  run("transform a_two. {1.,0.,1.,0.,1.,0.}\n");
  // The identity moves nothing by itself, so a difference here would come from internal variables
  // that still describe the unmirrored shape.
  expectMapped(p0, positions(ob), [](P p) { return P{2 - p.x, p.y, p.z}; }, "rebuilt");
}

TEST_F(MoveCmdTest, GraphicsObjectsMoveAlone) {
  S_VAGROB* g = grob("g_a");
  run("translate g_a {1.,2.,3.} add\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(std::vector<float>(g->points, g->points + 6), (std::vector<float>{2, 2, 3, 4, 4, 3}));
  // Given row by row, so x' = -y and y' = x: the point (2, 2, 3) goes to (-2, 2, 3). A transposed
  // matrix would give (2, -2, 3).
  matrix("M_r", 3, 3, {0, -1, 0, 1, 0, 0, 0, 0, 1});  // 90 degrees about z
  run("rotate g_a M_r\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(std::vector<float>(g->points, g->points + 6), (std::vector<float>{-2, 2, 3, -4, 4, 3}));
  EXPECT_EQ(std::vector<float>(g->norm, g->norm + 6), (std::vector<float>{0, 1, 0, -1, 0, 0}));
  // Points get the transformation, normals its 3 x 3 part.
  run("transform g_a {1.,10.,1.,0.,1.,0.}\n");
  EXPECT_EQ(std::vector<float>(g->points, g->points + 6), (std::vector<float>{8, 2, 3, 6, 4, 3}));
  EXPECT_EQ(std::vector<float>(g->norm, g->norm + 6), (std::vector<float>{0, 1, 0, -1, 0, 0}));
}

// Move-to of one molecule with a graphics object named: the object's point
// centre and the molecule's centre both go to the vector.
TEST_F(MoveCmdTest, MoveToOfOneMoleculeTakesANamedGraphicsObjectAlong) {
  S_OB* ob = pdbPair({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{1, 4, 0}, {2, 4, 0}, {3, 4, 0}});
  S_VAGROB* g = grob("g_b");
  const std::vector<P> b0 = positions(ob, "b");
  run("translate a_t.b g_b {5.,5.,5.}\n");
  EXPECT_EQ(reported, "");
  // Points (1, 0, 0) and (3, 2, 0), centre (2, 1, 0).
  EXPECT_EQ(std::vector<float>(g->points, g->points + 6), (std::vector<float>{4, 4, 5, 6, 6, 5}));
  // Molecule b has its centre at (2, 4, 0), so its shift is (3, 1, 5), while the graphics object
  // moves by (3, 4, 5). Each gets its own shift and their relative position is not kept.
  expectMapped(b0, positions(ob, "b"), [](P p) { return P{p.x + 3, p.y + 1, p.z + 5}; }, "molecule b");
}

TEST_F(MoveCmdTest, RotateTurnsSelectedMoleculesAboutTheOrigin) {
  S_OB* ob = twoPeptides();
  const std::vector<P> a0 = positions(ob, "a"), b0 = positions(ob, "b");
  matrix("M_r", 3, 3, {0, -1, 0, 1, 0, 0, 0, 0, 1});
  run("rotate a_two.b M_r\n");
  EXPECT_EQ(reported, "");
  // The turn is about the origin of the coordinates and not the molecule's centre, so the place of
  // b changes as well as its orientation.
  expectMapped(b0, positions(ob, "b"), [](P p) { return P{-p.y, p.x, p.z}; }, "rotated b");
  expectMapped(a0, positions(ob, "a"), [](P p) { return p; }, "a stays");
}

TEST_F(MoveCmdTest, RotateOriginSetsTheFrame) {
  readUbiquitin();
  matrix("M_1", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  run("rotate origin M_1\n");
  const S_AT* f = sh->originAtoms;
  // With the identity matrix the offsets from f[2] follow the plain axes: f[0] is one unit off in
  // x and z, f[1] one unit up in z.
  EXPECT_DOUBLE_EQ(f[0].x, f[2].x + 1);
  EXPECT_DOUBLE_EQ(f[0].y, f[2].y);
  EXPECT_DOUBLE_EQ(f[0].z, f[2].z + 1);
  EXPECT_DOUBLE_EQ(f[1].z, f[2].z + 1);
}

TEST_F(MoveCmdTest, UbiquitinMessages) {
  readUbiquitin();
  const std::vector<P> p0 = positions(sh->firstObject);
  run("translate a_1ubi. {1.,0.,0.} add\n");
  expectMapped(p0, positions(sh->firstObject), [](P p) { return P{p.x + 1, p.y, p.z}; }, "translate add");
  run("transform a_1ubi. {1.,5.,1.,0.,1.,0.}\n");
  // Measured from p0, so it includes the 1 A of the translate above: 1 + 5 = 6.
  expectMapped(p0, positions(sh->firstObject), [](P p) { return P{p.x + 6, p.y, p.z}; }, "transform 6");
  // The six-number form is reported in R_out expanded to the full three rows of four.
  EXPECT_EQ(realArray("R_out"), (std::vector<double>{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0}));
  setLogical("l_warn", 1);
  // The factor 2 on each axis gives the determinant 2 * 2 * 2 = 8 named in the expected warning.
  const testscript::Script scripts[] = {
      {"translate a_1ubi.a/1:3 {1.,2.,3.}\n", "", "[2038] can only translate molecules or objects. "},
      {"translate a_1ubi. {1.,2.}\n", "", "[2037] 3D translation vector or coord. matrix was expected. "},
      {"transform a_1ubi. {1.,2.,3.,4.}\n", "",
       "[2032] wrong vector length (n=4). 6- or 12-component transformation vector expected"},
      {"transform a_1ubi.\n", "", "[3837] transformation vector not defined"},
      {"transform a_1ubi. {2.,0.,2.,0.,2.,0.}\n", "",
       " Warning> [2033] user-provided transformation matrix is not unimodular and it distorts the object scale: "
       "Det(M)=8.000000"},
      {"transform a_1ubi. {1.,0.,1.,0.,1.,0.} copy\n", "", "[2035] transform copy  is temporarily desactivated."},
      {"rotate a_1ubi. {1.,2.,3.}\n", "", "[2024] 3x3 rotation matrix was expected (Hint: use function Rot(R_3 r_deg))"},
  };
  CHECK_SCRIPTS(scripts);
  // Read afresh, since the scaling script in the table brings only a warning and p0 can no longer
  // be relied on as the state before the next command.
  const std::vector<P> p1 = positions(sh->firstObject);
  run("set symmetry a_1ubi. {50.,60.,70.} \"P212121\"\ntransform a_1ubi. 5\n");
  expectMapped(p1, positions(sh->firstObject), [](P p) { return P{p.x, p.y, p.z + 70}; }, "operator n + 1");
}

TEST_F(MoveCmdTest, ObjectsWithoutCellRefuseSymmetry) {
  pdbPair({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{1, 4, 0}, {2, 4, 0}, {3, 4, 0}});
  // The order matters. The first two scripts need the object still without a cell. The fourth sets
  // a cell with a last angle of 0, which makes two axes parallel, and the fifth relies on that
  // flat cell.
  const testscript::Script scripts[] = {
      {"transform a_t. 2\n", "", "[2028] no Cell info for  a_t."},
      {"translate a_t. {0.,0.,0.} symmetry\n", "", "[2040] no Cell info for  a_t."},
      // Every setting has its operators: P2's second is the two-fold axis.
      {"set symmetry a_t. {10.,10.,10.} \"P2\"\ntransform a_t. 2\n", "", nullptr},
      {"set symmetry a_t. {10.,10.,10.,90.,90.,0.} \"P1\"\ntransform a_t. 1\n", "",
       "[2030] wrong cell. 3 crystallographic axes co-planar."},
      {"translate a_t. {0.,0.,0.} symmetry\n", "", "[2041] 3 crystallographic axes in plane. "},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(MoveCmdTest, EmptyShellHasNothingToMove) {
  // The matrix has to exist, so that rotate fails for want of an object and not for a missing
  // argument.
  matrix("M_1", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  const testscript::Script scripts[] = {
      {"translate {1.,0.,0.}\n", "", "[2036] nothing to translate. "},
      {"transform {1.,0.,1.,0.,1.,0.}\n", "", "[2026] nothing to transform. "},
      {"rotate M_1\n", "", "[2025] nothing to rotate"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(MoveCmdTest, StringArrayForm) {
  struct Case {
    // Pasted directly after the word string, hence the blank at the start of the method texts.
    const char* method;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", {"ab c", " x "}},
      {" \"toupper\"", {"AB C", " X "}},
      {" \"trim\"", {"aB c", "x"}},
  };
  for (const Case& c : cases) {
    // Set again for each case, because the command writes its result back into S_s.
    run("S_s = {\"aB c\",\" x \"}\n");
    run(("transform S_s string" + std::string(c.method) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.method;
    int type = 0;
    const S_VASTAY* s = static_cast<const S_VASTAY*>(fnimnaValue("S_s", &type));
    // The cast above is unchecked, so the type has to be confirmed before s is read.
    ASSERT_EQ(type, WD_SARRAY);
    EXPECT_EQ(std::vector<std::string>(s->pt, s->pt + s->size), c.want) << c.method;
  }
  run("transform S_s string \"rot13\"\n");
  EXPECT_NE(reported.find(" unrecognized transformation method \"rot13\""), std::string::npos) << reported;
}

TEST_F(MoveCmdTest, SymmTransformXyzOnPoints) {
  // Three edges, three angles in radians, then the reference point that SYMM_CELL_REFERENCE uses.
  const double cell[9] = {50, 60, 70, M_PI / 2, M_PI / 2, M_PI / 2, 10, 12, 14};
  const float in[6] = {10, 12, 14, 20, 12, 14};
  float out[6];
  // Operator 1 (0-based) with the reference taken from the cell record.
  ASSERT_EQ(SymmTransformXyz(in, 2, 1, 19, cell, out, SYMM_CELL_REFERENCE), 1);
  // The second operator takes (10, 12, 14) to (25 - 10, -12 + 60, 35 + 14) = (15, 48, 49). The
  // second point differs only in x and gives 25 - 20 = 5.
  EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{15, 48, 49, 5, 48, 49}));
  // The first three numbers are the cells added along x, y and z, here one in y.
  EXPECT_EQ(intArray("I_out"), (std::vector<int>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0}));
  // Fractional points, operator n + 1: the identity one cell up in z.
  const float f[3] = {0.1f, 0.2f, 0.3f};
  // Operators count from 0 here, so 4 is the one after the group's four, the same as operator 5 in
  // the transform command.
  ASSERT_EQ(SymmTransformXyz(f, 1, 4, 19, cell, out, SYMM_FRACTIONAL), 1);
  // Fractional input gives fractional output: one cell up is 0.3 + 1, not a shift of 70.
  EXPECT_NEAR(out[2], 1.3f, 1e-6);
  EXPECT_EQ(intArray("I_out")[2], 1);
  // A last angle of 0 puts the first two axes on one line, so the cell has no volume and the call
  // returns 0.
  const double flat[6] = {10, 10, 10, M_PI / 2, M_PI / 2, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(SymmTransformXyz(in, 2, 0, 1, flat, out, 0), 0);
  // The message is looked for in both stderr and the shell's own error stream. The local err hides
  // the member of that name, so this-> is needed.
  const std::string err = testing::internal::GetCapturedStderr() + testshell::drain(this->err);
  EXPECT_NE(err.find("[3830] 3 crystallographic axes in plane"), std::string::npos) << err;
}

}  // namespace geomcmds_test
