// Tests of the modify command on peptides built from the residue library:
// residue replacement keeping phi, psi, omega and the side-chain torsions
// that mean the same, proline's backbone rule, cystine, terminal residues,
// a failing library entry that leaves the object as it was; the syntax
// and selection errors; the axis permutation; averageBL and
// findFirstRealAtom.
#include "engine/objects/build/modifycmd.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/molseq.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/build/ssbonds.h"
#include "engine/objects/build/topology.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/confstack.h"  // S_AK
#include "engine/objects/model/objcopy.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/build/placefree.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace modifycmd_test {

using seltree::Mol;
using seltree::Res;

// Degrees per radian. The tree keeps torsions in radians while the tests speak in degrees, so
// setTorsion divides by this and the measuring helpers multiply: -75 degrees is stored as about
// -1.309.
const double kDeg = 57.29577951308232;

// A coordinate triple held by value. Positions saved in it before a command can still be compared
// afterwards, when the atoms they came from may have been replaced.
struct Q3 {
  double x, y, z;
};
Q3 pos(const S_AT* a) { return {a->x, a->y, a->z}; }
Q3 minus(Q3 a, Q3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dotp(Q3 a, Q3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed product. Swapping the arguments flips the sign of the result, and with it the sign
// of every torsion that dihedral returns.
Q3 crossp(Q3 a, Q3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// IUPAC dihedral a-b-c-d in degrees.
double dihedral(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d) {
  // The three successive bond vectors. All four atoms must exist, as pos reads through the
  // pointers without a check; tests assert the atoms that may be missing first.
  Q3 b1 = minus(pos(b), pos(a)), b2 = minus(pos(c), pos(b)), b3 = minus(pos(d), pos(c));
  // atan2 keeps the sign and the full -180 to 180 range, which acos would lose. The length of b2
  // brings the first argument to the scale of the second, so nothing needs normalizing. With
  // a=(1,0,0), b=(0,0,0), c=(0,0,1), d=(0,1,1) the arguments are 1 and 0, giving +90.
  return kDeg * std::atan2(std::sqrt(dotp(b2, b2)) * dotp(b1, crossp(b2, b3)), dotp(crossp(b1, b2), crossp(b2, b3)));
}
// Distance between two angles on the circle, from 0 to 180. 179 and -179 differ by 358, whose
// remainder to the nearest multiple of 360 is -2, so the result is 2 and a torsion near the seam
// does not fail a comparison.
double angleDiff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Fixture with a running shell and the residue library loaded. Tests build an object, set torsions
// through the tree, run a command as text and then measure the coordinates again, so what they
// compare is the placed geometry and not only the stored tree values.
class ModifyTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so it has to be noticed
    // here before the shell is used.
    if (HasFatalFailure()) return;
    // Many tests look for Info and Warning lines in the shell's text, so both kinds of message are
    // switched on.
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    // The library must be read before peptide() is called, since that looks up each residue's
    // one-letter code with furety.
    ASSERT_EQ(rd_rety(0, KF_simple), 1);
    testshell::errorsOf([] { vknolb(1, 0); });
    testshell::drain(err);
  }
  // Objects go before the shell that lists them. The loop takes the head of the list again each
  // time, because the deleted object can't be asked for its successor. The test of sh covers a
  // set-up that failed before there was a shell.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // A peptide of library residues numbered from 1 in molecule "a" of
  // object name, built from its one-letter sequence with both termini.
  S_OB* peptide(std::initializer_list<const char*> names, const char* name = "pep") {
    // Turns the names into the text of a build command: {"ala", "phe", "ala"} becomes build string
    // "AFA" name="pep". A name the library lacks fails the test and puts an X in its place.
    std::string letters;
    for (const char* n : names) {
      const S_RETY* t = furety(n);
      // EXPECT and not ASSERT throughout this helper: it returns a value, and ASSERT can only be
      // used in a function returning void.
      EXPECT_TRUE(t && t->code) << n;
      letters += t ? static_cast<char>(std::toupper(static_cast<unsigned char>(t->code))) : 'X';
    }
    run(("build string \"" + letters + "\" name=\"" + name + "\"\n").c_str());
    S_OB* ob = ptobna(name);
    EXPECT_NE(ob, nullptr) << letters << reported;
    if (ob) {
      // The selections in the tests, such as a_pep.a/3, are written with this molecule name and
      // would select nothing under another one.
      EXPECT_STREQ(ob->firstMol->name, "a");
    }
    return ob;
  }
  S_RE* residue(S_OB* ob, int number) { return seltree::residueOf(ob, number); }
  // Finds an atom by its exact name, or gives null when the residue or the atom is absent, so it
  // serves for checks of presence and of absence. Results must be fetched again after a command
  // that replaces the residue.
  S_AT* atom(S_OB* ob, int number, const char* name) {
    S_RE* re = residue(ob, number);
    // The atom chain runs on into the next residue, so the walk has to stop at the first atom
    // belonging to another one; otherwise a missing name could be found in a neighbour.
    for (S_AT* a = re ? residueAtoms(re) : nullptr; a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  // Sets the own torsion of an atom to the degrees given and places the
  // atoms again.
  void setTorsion(S_AT* a, double degrees) {
    // An atom's own torsion is the one that ends at it: cg carries chi1 (n-ca-cb-cg), cd1 chi2,
    // and the carbonyl c carries phi.
    ASSERT_NE(a, nullptr);
    a->vk->torsion = degrees / kDeg;
    // The measuring helpers read x, y and z, so a torsion written to the tree would not show in
    // them until the atoms have been placed anew.
    vkcoat();
    ASSERT_EQ(vkge(), 1);
  }
  // Needs the carbonyl carbon of residue r - 1, so r can't be the first residue.
  double phi(S_OB* ob, int r) {
    return dihedral(atom(ob, r - 1, "c"), atom(ob, r, "n"), atom(ob, r, "ca"), atom(ob, r, "c"));
  }
  // Needs the nitrogen of residue r + 1, so r can't be the last residue.
  double psi(S_OB* ob, int r) {
    return dihedral(atom(ob, r, "n"), atom(ob, r, "ca"), atom(ob, r, "c"), atom(ob, r + 1, "n"));
  }
  // The torsion about the peptide bond in front of residue r, between r - 1 and r. It is therefore
  // one of the angles that replacing residue r could disturb.
  double omega(S_OB* ob, int r) {
    return dihedral(atom(ob, r - 1, "ca"), atom(ob, r - 1, "c"), atom(ob, r, "n"), atom(ob, r, "ca"));
  }
  double chi(S_OB* ob, int r, const char* a, const char* b, const char* c, const char* d) {
    return dihedral(atom(ob, r, a), atom(ob, r, b), atom(ob, r, c), atom(ob, r, d));
  }
  int count(S_OB* ob) {
    int n = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
    return n;
  }
  // The shell's i_out, or -1 when there is no such variable, a value that can't be mistaken for a
  // count of residues.
  int iOut() {
    int type = 0;
    const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
    return v ? v->value : -1;
  }
};

// The phenylalanine's phi, psi, omega and both chi go to tyrosine;
// leucine takes chi1 only and keeps its own chi2.
TEST_F(ModifyTest, ResidueReplacementKeepsTheBackboneAndLikeSideChainTorsions) {
  struct Case {
    const char* newName;
    bool chi2Copied;
  } cases[] = {{"tyr", true}, {"leu", false}};
  // Each round builds its own peptide and deletes it at the end, so the second replacement starts
  // from phenylalanine again and the name pep stays unique.
  for (const Case& c : cases) {
    S_OB* ob = peptide({"ala", "ala", "phe", "ala", "ala"});
    setTorsion(atom(ob, 3, "cg"), -75.0);
    setTorsion(atom(ob, 3, "cd1"), 33.0);
    // psi of residue 2 is included because it ends at the nitrogen of residue 3, which is
    // replaced. The index printed on failure follows this order: 0 phi, 1 psi, 2 omega, 3 psi of
    // residue 2, 4 chi1.
    double before[5] = {phi(ob, 3), psi(ob, 3), omega(ob, 3), psi(ob, 2), chi(ob, 3, "n", "ca", "cb", "cg")};
    double chi2 = chi(ob, 3, "ca", "cb", "cg", "cd1");
    // Confirms that the starting angles were really set. Without this, a setTorsion without effect
    // would leave library values on both sides and the later comparison could pass for the wrong
    // reason.
    ASSERT_LT(angleDiff(before[4], -75.0), 1e-6);
    ASSERT_LT(angleDiff(chi2, 33.0), 1e-6);
    run((std::string("modify a_pep.a/3 \"") + c.newName + "\"\n").c_str());
    EXPECT_EQ(reported, "") << c.newName;
    EXPECT_NE(printed.find(" Info> 1 residue(s) of object  a_pep.  has been successfully modified"), std::string::npos)
        << printed;
    // The object is changed in place, so ob stays usable, while the atoms of residue 3 are looked
    // up afresh below.
    ASSERT_EQ(sh->cuob, ob);
    S_RE* r3 = residue(ob, 3);
    EXPECT_STREQ(r3->name, c.newName);
    ASSERT_NE(r3->rety, nullptr);
    EXPECT_STREQ(r3->rety->name, c.newName);
    ASSERT_NE(atom(ob, 3, "cg"), nullptr) << c.newName;
    double after[5] = {phi(ob, 3), psi(ob, 3), omega(ob, 3), psi(ob, 2), chi(ob, 3, "n", "ca", "cb", "cg")};
    for (int k = 0; k < 5; k++) EXPECT_LT(angleDiff(after[k], before[k]), 1e-3) << c.newName << " " << k;
    double newChi2 = chi(ob, 3, "ca", "cb", "cg", "cd1");
    // Compares two truths, so it fails in both directions: tyrosine must arrive at 33 degrees, and
    // leucine must not.
    EXPECT_EQ(angleDiff(newChi2, 33.0) < 1e-3, c.chi2Copied) << c.newName << " " << newChi2;
    // The chain goes on through the new atoms into the next residue,
    // which is bonded to the new carbonyl carbon.
    EXPECT_EQ(isBond(atom(ob, 3, "c"), atom(ob, 4, "n")), 1);
    // The parent in the tree and the bond are separate records. The atom after the replaced
    // residue must point to the new carbon in both, or later placing of the atoms would start from
    // the old one.
    EXPECT_EQ(atom(ob, 4, "n")->vk->parent, atom(ob, 3, "c"));
    EXPECT_EQ(atom(ob, 3, "n")->vk->parent, atom(ob, 2, "c"));
    if (!std::strcmp(c.newName, "tyr")) {
      // Atom oh is what sets tyrosine apart from the phenylalanine ring, so finding it shows that
      // the atoms were exchanged and not just the residue name.
      EXPECT_NE(atom(ob, 3, "oh"), nullptr);
    }
    dtObject(ob, KF_simple);
  }
}

// A nucleotide in a DNA chain: thymidine to cytidine or to guanosine keeps
// the backbone torsions and the glycosidic torsion; the residues after it
// stay where they were, linked to the new o3'.
TEST_F(ModifyTest, NucleotideReplacementKeepsBackboneAndGlycosidicTorsion) {
  struct Case {
    const char* newName;
    const char *nitrogen, *base;  // the new base's glycosidic atoms
    const char *has, *lacks;
  } cases[] = {{"dc", "n1", "c6", "n4", "c7"}, {"dg", "n9", "c8", "n2", "c7"}};
  for (const Case& c : cases) {
    // The doubled backslash hands the shell the two characters \n inside the quoted string; a real
    // line break would end the command there. The text makes molecule a with four residues
    // numbered from 1.
    run("build string \"ml a\\nse 1 da dt da da\\n\" name=\"dna\"\n");
    S_OB* ob = ptobna("dna");
    ASSERT_NE(ob, nullptr) << reported;
    // Both torsions are moved away from the values the residue was built with, so agreement
    // afterwards can only come from copying them. The one at c6 turns the base, the one at c4'
    // belongs to the backbone.
    setTorsion(atom(ob, 2, "c6"), -100.0);
    setTorsion(atom(ob, 2, "c4'"), -170.0);
    // The glycosidic torsion as the tree holds it (from c2') and as it is
    // usually given (from o4': the bases' own placement of the nitrogen
    // differs a little).
    auto glycosidic = [&](const char* nitrogen, const char* base, const char* from) {
      return chi(ob, 2, from, "c1'", nitrogen, base);
    };
    // The first torsion starts at the o3' of residue 1, so it needs dihedral directly; chi looks
    // up all four atoms in one residue.
    auto backbone = [&] {
      return std::vector<double>{
          dihedral(atom(ob, 1, "o3'"), atom(ob, 2, "p"), atom(ob, 2, "o5'"), atom(ob, 2, "c5'")),
          chi(ob, 2, "p", "o5'", "c5'", "c4'"), chi(ob, 2, "o5'", "c5'", "c4'", "c3'"),
          chi(ob, 2, "c5'", "c4'", "c3'", "o3'"), chi(ob, 2, "c4'", "c3'", "c2'", "c1'")};
    };
    const double chiBefore = glycosidic("n1", "c6", "c2'");
    const double o4Before = glycosidic("n1", "c6", "o4'");
    const std::vector<double> before = backbone();
    // Positions of all atoms of residues 3 and 4 in chain order, copied by value for the
    // comparison after the command.
    std::vector<Q3> later;
    for (int r = 3; r <= 4; r++)
      for (S_AT* a = residueAtoms(residue(ob, r)); a && a->re == residue(ob, r); a = a->next) later.push_back(pos(a));
    run((std::string("modify a_dna.a/2 \"") + c.newName + "\"\n").c_str());
    EXPECT_NE(printed.find(" Info> 1 residue(s) of object  a_dna.  has been successfully modified"), std::string::npos)
        << printed << reported;
    EXPECT_STREQ(residue(ob, 2)->name, c.newName);
    // Both new bases lack the methyl carbon c7 of thymine, so finding it would mean that old atoms
    // were left in the residue.
    EXPECT_EQ(atom(ob, 2, c.lacks), nullptr) << c.newName;
    ASSERT_NE(atom(ob, 2, c.has), nullptr) << c.newName;
    // For guanosine the angle set on n1 and c6 must reappear on n9 and c8, the atoms that play the
    // same part in a purine. This torsion is the one the tree holds and is compared to 0.001
    // degree; the one from o4' depends on the base's own geometry and is allowed 2 degrees.
    EXPECT_LT(angleDiff(glycosidic(c.nitrogen, c.base, "c2'"), chiBefore), 1e-3) << c.newName;
    EXPECT_LT(angleDiff(glycosidic(c.nitrogen, c.base, "o4'"), o4Before), 2.0) << c.newName;
    const std::vector<double> now = backbone();
    for (size_t k = 0; k < now.size(); k++) EXPECT_LT(angleDiff(now[k], before[k]), 1e-3) << c.newName << " " << k;
    EXPECT_EQ(atom(ob, 3, "p")->vk->parent, atom(ob, 2, "o3'"));
    EXPECT_EQ(isBond(atom(ob, 2, "o3'"), atom(ob, 3, "p")), 1);
    EXPECT_EQ(atom(ob, 2, "p")->vk->parent, atom(ob, 1, "o3'"));
    // The index runs on across both residues, in the same order in which the positions were saved.
    size_t i = 0;
    for (int r = 3; r <= 4; r++)
      for (S_AT* a = residueAtoms(residue(ob, r)); a && a->re == residue(ob, r); a = a->next, i++) {
        // Stops before reading past the saved positions if the residues have gained atoms; the
        // comparison of i with the size after the loops catches lost ones.
        ASSERT_LT(i, later.size());
        Q3 d = minus(pos(a), later[i]);
        EXPECT_LT(std::sqrt(dotp(d, d)), 1e-3) << c.newName << " " << r << " " << a->name;
      }
    EXPECT_EQ(i, later.size());
    dtObject(ob, KF_simple);
  }
}

// The 3' residue ends in the hydroxyl hydrogen: the walk up its backbone
// starts at the o3' it hangs on.
TEST_F(ModifyTest, ThreePrimeNucleotideKeepsItsBackbone) {
  run("build string \"ml a\\nse 1 da dt\\n\" name=\"dna\"\n");
  S_OB* ob = ptobna("dna");
  ASSERT_NE(ob, nullptr) << reported;
  // Set away from the built values, as in the test before. Residue 2 is the last one here, so
  // there is no following phosphate to link or to hold in place.
  setTorsion(atom(ob, 2, "c4'"), -170.0);
  setTorsion(atom(ob, 2, "c6"), -100.0);
  auto torsions = [&] {
    return std::vector<double>{chi(ob, 2, "p", "o5'", "c5'", "c4'"), chi(ob, 2, "o5'", "c5'", "c4'", "c3'"),
                               chi(ob, 2, "c5'", "c4'", "c3'", "o3'"), chi(ob, 2, "c2'", "c1'", "n1", "c6")};
  };
  const std::vector<double> before = torsions();
  run("modify a_dna.a/2 \"dc\"\n");
  EXPECT_NE(printed.find(" Info> 1 residue(s) of object  a_dna.  has been successfully modified"), std::string::npos)
      << printed << reported;
  ASSERT_STREQ(residue(ob, 2)->name, "dc");
  // torsions() would read through a null pointer if the new residue had come without its o3'.
  ASSERT_NE(atom(ob, 2, "o3'"), nullptr);
  EXPECT_EQ(atom(ob, 2, "p")->vk->parent, atom(ob, 1, "o3'"));
  const std::vector<double> now = torsions();
  for (size_t k = 0; k < now.size(); k++) EXPECT_LT(angleDiff(now[k], before[k]), 1e-3) << k;
}

// Proline takes phi only from -90 to -45 degrees; otherwise [55] and the
// ring keeps the library's phi.
TEST_F(ModifyTest, AlanineToProlineCopiesPhiOnlyInItsRange) {
  struct Case {
    double phi;
    bool warned;
  } cases[] = {{-60.0, false}, {-120.0, true}};
  for (const Case& c : cases) {
    S_OB* ob = peptide({"ala", "ala", "ala", "ala"});
    // The own torsion of the carbonyl c is phi. -60 lies within proline's range and -120 outside
    // it.
    setTorsion(atom(ob, 3, "c"), c.phi);
    ASSERT_LT(angleDiff(phi(ob, 3), c.phi), 1e-6);
    double psiBefore = psi(ob, 2);
    run("modify a_pep.a/3 \"pro\"\n");
    EXPECT_STREQ(residue(ob, 3)->name, "pro");
    // The text contains -120.0 and so can't match in the -60 case, even if a warning were given
    // there. That case is covered by the check for an empty report below.
    bool warned = reported.find(" Warning> [55] nonstandard phi = -120.0  degrees for proline. Backbone altered") !=
                  std::string::npos;
    EXPECT_EQ(warned, c.warned) << reported;
    if (!c.warned) {
      EXPECT_EQ(reported, "");
    }
    // phi must be kept exactly when no warning was given; after the warning it has to differ from
    // the -120 that was asked for.
    EXPECT_EQ(angleDiff(phi(ob, 3), c.phi) < 1e-3, !c.warned) << phi(ob, 3);
    EXPECT_LT(angleDiff(psi(ob, 2), psiBefore), 1e-3);
    dtObject(ob, KF_simple);
  }
}

// A stack stored in the object follows the replacement: its
// conformations lose the old atoms and gain the new ones with the values
// of the modification, and the atoms after them keep their own values.
TEST_F(ModifyTest, AStoredStackFollowsTheReplacement) {
  S_OB* ob = peptide({"ala", "ala", "phe", "ala", "ala"});
  // Residue 4 comes after the one replaced. Its phi is -60 in the first conformation and -100 in
  // the second, which tells them apart later and shows whether values have shifted to the wrong
  // atoms.
  setTorsion(atom(ob, 4, "c"), -60.0);
  run("store conf\n");
  setTorsion(atom(ob, 4, "c"), -100.0);
  run("store conf\n");
  run("store stack a_pep.\n");
  ASSERT_EQ(reported, "");
  ASSERT_NE(ob->storedStack, nullptr);
  run("modify a_pep.a/3 \"tyr\"\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(ob->storedStack, nullptr);
  // Taken right after the command: both stored conformations are expected to hold this one value
  // for the new residue, whichever is loaded.
  double tyrChi = chi(ob, 3, "n", "ca", "cb", "cg");
  run("load stack a_pep.\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(sh->ak, nullptr);
  EXPECT_EQ(sh->ak->count, 2);
  // Tyrosine and phenylalanine differ in their number of atoms, so a stack left at its old size
  // would no longer match the object.
  EXPECT_EQ(sh->ak->nAtoms, count(ob));
  struct Case {
    const char* command;
    double phi4;
  } cases[] = {{"load conf 1\n", -60.0}, {"load conf 2\n", -100.0}};
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_LT(angleDiff(phi(ob, 4), c.phi4), 1e-3) << c.command << phi(ob, 4);
    EXPECT_LT(angleDiff(chi(ob, 3, "n", "ca", "cb", "cg"), tyrChi), 1e-3) << c.command;
  }
}

// The molecule's linked sequence takes the new residue's letter.
TEST_F(ModifyTest, TheLinkedSequenceFollows) {
  S_OB* ob = peptide({"ala", "ala", "phe", "ala", "ala"});
  ASSERT_GT(mkmlse(ob->firstMol, 0, "s"), 0);
  // The same sequence record is read again after the command, so the letter has to be changed in
  // place: AAFAA becomes AAYAA.
  S_VASE* seq = ob->firstMol->seq;
  ASSERT_NE(seq, nullptr);
  ASSERT_STREQ(seq->se, "AAFAA");
  run("modify a_pep.a/3 \"tyr\"\n");
  // F3Y reads as old letter, residue number, new letter.
  EXPECT_NE(reported.find(" Warning> [56] linked sequence s is also modified F3Y\n"), std::string::npos) << reported;
  EXPECT_STREQ(seq->se, "AAYAA");
  // Tyrosine replaced by tyrosine leaves the letter as it is, so there is nothing to warn about.
  run("modify a_pep.a/3 \"tyr\"\n");
  EXPECT_EQ(reported, "");
}

// The first residue has no standard residue before it: [862] terminal,
// selected in as2_out and counted in i_out; the others are replaced.
TEST_F(ModifyTest, TheTerminalResidueStaysAndIsReported) {
  S_OB* ob = peptide({"ala", "phe", "ala"});
  S_AT* firstBefore = residueAtoms(residue(ob, 1));
  run("modify a_pep.a/1 \"gly\"\n");
  EXPECT_NE(reported.find(" Warning> [862] can not modify terminal residue a_pep.a/^A1"), std::string::npos)
      << reported;
  // The residue's line of the show command follows the warning.
  EXPECT_NE(printed.find("a_pep.a/^A1\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> no residues of object  a_pep.  have been modified.\n\tHint: modify individual groups"),
            std::string::npos)
      << printed;
  EXPECT_EQ(iOut(), 1);
  // With all three residues selected, two are replaced and one refused. i_out counts the refused
  // residue and so stays 1, while the Info line counts the replaced ones.
  run("modify a_pep.a/* \"gly\"\n");
  EXPECT_NE(printed.find(" Info> 2 residue(s) of object  a_pep.  has been successfully modified"), std::string::npos)
      << printed;
  EXPECT_EQ(iOut(), 1);
  EXPECT_STREQ(residue(ob, 1)->name, "ala");
  // Comparing the pointer as well as the name shows that the refused residue was not rebuilt with
  // the same type.
  EXPECT_EQ(residueAtoms(residue(ob, 1)), firstBefore);
  EXPECT_STREQ(residue(ob, 2)->name, "gly");
  EXPECT_STREQ(residue(ob, 3)->name, "gly");
  // The output selection marks the refused residue and also the molecule above it, but not a
  // residue that was replaced.
  uint32_t out = slotBit(5);
  EXPECT_TRUE(residue(ob, 1)->selMask & out);
  EXPECT_FALSE(residue(ob, 2)->selMask & out);
  EXPECT_TRUE(ob->firstMol->selMask & out);
}

// A bridged cysteine loses its bridge first; its partner is cysteine again
// with its thiol hydrogen back.
TEST_F(ModifyTest, ReplacingACystineDeletesItsBridge) {
  S_OB* ob = peptide({"ala", "cys", "ala", "cys", "ala"});
  S_AT* s2 = atom(ob, 2, "sg");
  S_AT* s4 = atom(ob, 4, "sg");
  ASSERT_TRUE(s2 && s4);
  // Making the bridge turns both residues into cyss and takes their thiol hydrogens out of the
  // chain; the two checks below confirm this starting state.
  testshell::errorsOf([&] { mk1ssbo(s2, s4, false); });
  ASSERT_STREQ(residue(ob, 4)->name, "cyss");
  ASSERT_EQ(atom(ob, 2, "hg"), nullptr);  // out of the chain
  run("modify a_pep.a/4 \"ser\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(residue(ob, 4)->name, "ser");
  EXPECT_STREQ(residue(ob, 2)->name, "cys");
  // s2 may still be used because residue 2 keeps its sulfur. s4 belongs to the replaced residue
  // and must not be read after the command.
  EXPECT_EQ(s2->vk->c2, nullptr);
  EXPECT_EQ(atomCode(s2), 252);
  EXPECT_NE(atom(ob, 2, "hg"), nullptr);
  EXPECT_NE(atom(ob, 4, "og"), nullptr);
}

// A library entry that fails half way: [864], and the object is the one
// from before the command, not deleted.
TEST_F(ModifyTest, AFailureHalfWayPutsTheObjectBack) {
  // The returned pointer is not kept. A failed command may put back a different object under the
  // same name, so everything below goes through sh->cuob.
  peptide({"ala", "phe", "ala"});
  // "bad" is alanine with an extra bond that the entry reader refuses.
  std::string lib = parText(PT_VEKRES);
  size_t at = lib.find("nare ala ");
  ASSERT_NE(at, std::string::npos);
  // The entry reaches up to the next line that starts with nare, or to the end of the text if it
  // is the last. The + 1 in the length keeps its closing newline, so that the line appended below
  // starts on its own.
  size_t end = lib.find("\nnare ", at + 1);
  std::string entry = lib.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  // "nare " takes five characters, so the name sits at 5 to 7. The new name has three letters too,
  // which leaves the rest of the line in its columns.
  entry.replace(5, 3, "bad");
  entry += "exbo    0    1   1\n";
  std::string path = home + "/bad.res";
  testshell::writeFile(path, entry);
  int type = 0;
  S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("LIBRARY.res", &type));
  ASSERT_EQ(type, WD_SARRAY);
  // The array owns its strings except those that point to the shared empty text, which must not be
  // freed.
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] != sh->emptyText) free(a->pt[i]);
  free(a->pt);
  a->size = 2;
  // Built with calloc and strdup to match the free calls used on this array's memory just above.
  a->pt = static_cast<char**>(calloc(2, sizeof(char*)));
  a->pt[0] = strdup("vek");
  a->pt[1] = strdup(path.c_str());
  double phiBefore = phi(sh->cuob, 2);
  int atoms = count(sh->cuob);
  run("modify a_pep.a/2 \"bad\"\n");
  // Two messages are expected: one from the reader of the entry, and one from the command that was
  // stopped by it.
  EXPECT_NE(reported.find("[827] error while reading extra bonds from bad"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[864] while modifying object  a_pep. Syntax:"), std::string::npos) << reported;
  ASSERT_NE(sh->cuob, nullptr);
  EXPECT_STREQ(sh->cuob->name, "pep");
  // The object must be alone in the list again, with neither a half-changed one nor a spare copy
  // beside it.
  EXPECT_EQ(sh->firstObject, sh->cuob);
  EXPECT_EQ(sh->cuob->next, nullptr);
  EXPECT_STREQ(residue(sh->cuob, 2)->name, "phe");
  EXPECT_EQ(count(sh->cuob), atoms);
  // Tighter than the 1e-3 allowed after a successful replacement, since here the former
  // coordinates are put back and not computed anew.
  EXPECT_LT(angleDiff(phi(sh->cuob, 2), phiBefore), 1e-6);
  // The object still works.
  run("modify a_pep.a/2 \"ala\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(residue(sh->cuob, 2)->name, "ala");
}

// The first two commands run while there is no object. The others share one peptide, and the check
// after each that residue 2 is still phe shows that a refused command changes nothing.
TEST_F(ModifyTest, SyntaxAndSelectionErrors) {
  run("modify\n");
  EXPECT_NE(reported.find("[3447] wrong syntax.  Syntax:\n  modify <rs> <s_newRes>\n"), std::string::npos) << reported;
  run("modify a_pep.a/2 \"ala\"\n");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
  peptide({"ala", "phe", "ala"});
  // The depth of the selection decides the message: a molecule (a_pep.a) with a residue name gives
  // [861], a whole object (a_pep.) a hint at rotate, and a residue without a second argument the
  // syntax error.
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"modify a_pep.a/2 \"zzz\"\n", "[3429] residue zzz not found"},
      {"modify a_pep.a \"ala\"\n", "[861] modify ms_  undefined . Syntax:"},
      {"modify a_pep.a\n", "[3447] wrong syntax."},
      {"modify a_pep. \"ala\"\n", " modify object not defined. do you mean 'modify rotate'? "},
      {"modify a_pep.a/2\n", "[3447] wrong syntax."},
      {"modify copy\n", "[3447] wrong syntax."},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_STREQ(residue(sh->cuob, 2)->name, "phe") << c.command;
  }
}

// x, y, z become y, z, x per permutation, the cell with them unless only.
TEST_F(ModifyTest, RotatePermutesAxesAndCell) {
  S_OB* ob = seltree::addObject("c", 1, {Mol{"m", {Res{"lig", 1, {"c1", "o1"}, 1}}}});
  S_AT* a = obFirstAtom(ob);
  a->x = 1.0;
  a->y = 2.0;
  a->z = 3.0;
  ob->symmetry = NEW0(S_SY);
  // Three lengths followed by three angles. The table follows one of each, cell[0] and cell[3], as
  // they have to move together.
  float cell[6] = {10, 20, 30, 1.0f, 1.1f, 1.2f};
  std::memcpy(ob->symmetry->cell, cell, sizeof cell);
  // The cases run one after another on the same atom, so each starts from the result before it.
  // (1,2,3) becomes (2,3,1); three turns leave that; two more lead back to (1,2,3); "only" gives
  // (2,3,1) with the cell still at 10; and -1 is expected to act as one forward turn, giving
  // (3,1,2) and 20. Reordering the rows changes the expected values.
  struct Case {
    const char* command;
    double x, y, z;
    float a, alpha;
  } cases[] = {
      {"modify rotate\n", 2, 3, 1, 20, 1.1f},
      {"modify rotate 3\n", 2, 3, 1, 20, 1.1f},
      {"modify rotate 2\n", 1, 2, 3, 10, 1.0f},
      {"modify rotate a_c. only\n", 2, 3, 1, 10, 1.0f},
      {"modify rotate -1\n", 3, 1, 2, 20, 1.1f},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    // Exact comparison is right here, because the coordinates only change places and are not
    // computed.
    EXPECT_EQ(a->x, c.x) << c.command;
    EXPECT_EQ(a->y, c.y) << c.command;
    EXPECT_EQ(a->z, c.z) << c.command;
    EXPECT_EQ(ob->symmetry->cell[0], c.a) << c.command;
    EXPECT_EQ(ob->symmetry->cell[3], c.alpha) << c.command;
  }
  peptide({"ala", "ala"});
  run("modify rotate a_pep.\n");
  EXPECT_NE(reported.find("can not perform permutation in an VEK object"), std::string::npos) << reported;
}

// The length depends on the elements and not on the order: C-O and O-C both give 1.425. The pairs
// O-O, C-P and H-H are all expected at 1.2, and S-S is asked with the same atom twice, so
// positions play no part.
TEST_F(ModifyTest, AverageBondLengthsByElementLetters) {
  S_OB* ob = seltree::addObject("b", 1, {Mol{"m", {Res{"lig", 1, {"c1", "o1", "o2", "n1", "h1", "s1", "p1"}, 1}}}});
  auto at = [&](const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    // The cast gives both returns the type S_AT*; a bare nullptr would make the lambda's return
    // type ambiguous.
    return static_cast<S_AT*>(nullptr);
  };
  struct Case {
    const char *a, *b;
    double length;
  } cases[] = {{"c1", "o1", 1.425}, {"o1", "c1", 1.425}, {"o1", "o2", 1.2}, {"c1", "n1", 1.34},
               {"n1", "h1", 1.0},   {"s1", "s1", 2.04},  {"c1", "p1", 1.2}, {"h1", "h1", 1.2},
               {"s1", "o1", 1.503}, {"n1", "s1", 1.425}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(averageBL(at(c.a), at(c.b)), c.length) << c.a << "-" << c.b;
}

TEST_F(ModifyTest, TheFirstRealAtomLiesAmongTheFirstFour) {
  S_OB* ob = peptide({"ala", "ala"});
  S_AT* first = findFirstRealAtom(ob->firstMol);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(isVirtual(first));
  EXPECT_EQ(first, residueAtoms(ob->firstMol->firstRes)->next->next);  // after vt1 and vt2
  // Four vt atoms come before c1, which is the fifth and so out of reach of the search: the result
  // is null although the molecule does have a real atom.
  S_OB* v = seltree::addObject("v", 1, {Mol{"m", {Res{"vvv", 1, {"vt1", "vt2", "vt3", "vt4", "c1"}, 1}}}});
  for (S_AT* a = obFirstAtom(v); a; a = a->next)
    if (a->name[0] == 'v') a->code = &sh->atomCodes[301];
  EXPECT_EQ(findFirstRealAtom(v->firstMol), nullptr);
  EXPECT_EQ(findFirstRealAtom(nullptr), nullptr);
}

// ---- atom-level change in an internal-coordinate object ---------------------

// The phenyl ring of residue 2 hangs from cg: removed alone, or replaced
// by the og-hg of a serine of another object at the C-O length.
TEST_F(ModifyTest, AtomLevelChangeReplacesTheSubtree) {
  // Built first, so that pep is the current object afterwards; an atom-level change is refused for
  // any other object.
  peptide({"ala", "ser", "ala"}, "ser");  // the donor object
  S_OB* ob = peptide({"ala", "phe", "ala"});
  int atoms = count(ob);
  double psiBefore = psi(ob, 2);
  run("modify a_pep.a/2/cg a_ser.a/2/og\n");
  EXPECT_EQ(reported, "");
  // The ring counts eleven atoms, six carbons and five hydrogens, and is replaced by og and hg.
  // The object therefore shrinks by 9.
  EXPECT_NE(printed.find(" Info> object a_pep.  has been modified: 11 atoms -> 2 atoms\n"), std::string::npos) << printed;
  ASSERT_EQ(sh->cuob, ob);
  EXPECT_EQ(count(ob), atoms - 9);
  S_AT* og = atom(ob, 2, "og");
  ASSERT_NE(og, nullptr);
  EXPECT_EQ(atom(ob, 2, "cg"), nullptr);
  EXPECT_EQ(atom(ob, 2, "cz"), nullptr);
  EXPECT_NE(atom(ob, 2, "hg"), nullptr);
  EXPECT_EQ(og->vk->parent, atom(ob, 2, "cb"));
  // The length expected is the one averageBL gives for C-O, whatever the bond in the donor was.
  EXPECT_NEAR(og->vk->bond, 1.425, 1e-12);
  EXPECT_EQ(isBond(og, atom(ob, 2, "cb")), 1);
  EXPECT_EQ(isBond(og, atom(ob, 2, "hg")), 1);
  EXPECT_LT(angleDiff(psi(ob, 2), psiBefore), 1e-3);
  run("modify a_pep.a/2/og none\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> object a_pep.  has been modified: 2 atoms -> 0 atoms\n"), std::string::npos) << printed;
  EXPECT_EQ(atom(ob, 2, "og"), nullptr);
  EXPECT_EQ(atom(ob, 2, "hg"), nullptr);
  // Only the branch below og may go; the backbone and its link to the next residue have to
  // survive.
  EXPECT_NE(atom(ob, 3, "n"), nullptr);
  EXPECT_EQ(isBond(atom(ob, 2, "c"), atom(ob, 3, "n")), 1);
}

// A library radical in the place of the ring: its names clashing in the
// residue are padded.
TEST_F(ModifyTest, AtomLevelChangeTakesALibraryFragment) {
  S_OB* ob = peptide({"ala", "phe", "ala"});
  run("modify a_pep.a/2/cg \"oh\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> object a_pep.  has been modified: 11 atoms -> 2 atoms\n"), std::string::npos) << printed;
  // The carbonyl oxygen of the residue already has the name o, so the new one is called o_. The
  // hydrogen h meets no such clash and keeps its name.
  S_AT* o = atom(ob, 2, "o_");
  ASSERT_NE(o, nullptr);
  EXPECT_NE(atom(ob, 2, "o"), nullptr);
  EXPECT_EQ(o->vk->parent, atom(ob, 2, "cb"));
  EXPECT_NEAR(o->vk->bond, 1.425, 1e-12);
  EXPECT_EQ(isBond(o, atom(ob, 2, "h")), 1);
  EXPECT_EQ(atom(ob, 2, "h")->vk->parent, o);
  EXPECT_EQ(ptobna("pep"), ob);
  EXPECT_EQ(ob->next, nullptr);  // no object left behind by the fragment
}

// Each refused command must leave the atom count as it was. The current object is set again after
// each one, so that no case depends on what the former did to it.
TEST_F(ModifyTest, AtomLevelRefusals) {
  peptide({"ala", "ala"}, "two");
  S_OB* ob = peptide({"ala", "phe", "ala"});
  seltree::addObject("cart", 1, {Mol{"m", {Res{"lig", 1, {"c1"}, 1}}}});
  sh->cuob = ob;
  int atoms = count(ob);
  // Wildcards such as c* and * match several atoms and so fail where a single one is required. The
  // last case names the carbonyl c, from which the next residue hangs.
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"modify a_pep.a/2/c* none\n", "[3430] single atom should be in the 1st selection"},
      {"modify a_two.a/2/cb none\n", "[3441] you can modify the current object only"},
      {"modify a_pep.a/2/cg\n", "[3443] single atom should be in the 2nd selection"},
      {"modify a_pep.a/2/cg a_pep.a/1/*\n", "[3443] single atom should be in the 2nd selection"},
      {"modify a_pep.a/2/cg a_cart.m/1/c1\n", "[3444] pattern fragment must be VEK-type"},
      {"modify a_pep.a/2/c none\n", "[3445] cannot modify the backbone"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_EQ(count(ob), atoms) << c.command;
    sh->cuob = ob;
  }
}

// ---- graft onto a Cartesian object -----------------------------------------

class GraftTest : public ModifyTest {
protected:
  static void place(S_AT* a, double x, double y, double z) {
    a->x = x;
    a->y = y;
    a->z = z;
  }
  // Searches the whole object and returns the first match, which is enough for these small objects
  // where names are not repeated.
  static S_AT* named(S_OB* ob, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  static double dist(const S_AT* a, const S_AT* b) {
    Q3 d = minus(pos(a), pos(b));
    return std::sqrt(dotp(d, d));
  }
  // The angle at b in degrees, from 0 to 180.
  static double angle(const S_AT* a, const S_AT* b, const S_AT* c) {
    Q3 u = minus(pos(a), pos(b)), w = minus(pos(c), pos(b));
    return kDeg * std::acos(dotp(u, w) / std::sqrt(dotp(u, u) * dotp(w, w)));
  }
  // Destination d: c1 with h1 along +x and h2. Graft f: h1-o1-c1 with the
  // o1->h1 direction given.
  void objects(Q3 oh) {
    S_OB* d = seltree::addObject("d", 1, {Mol{"m", {Res{"lig", 1, {"c1", "h1", "h2"}, 1}}}});
    place(named(d, "c1"), 0, 0, 0);
    place(named(d, "h1"), 1.09, 0, 0);
    place(named(d, "h2"), -0.5, 1.0, 0);
    seltree::bond(named(d, "c1"), named(d, "h1"));
    seltree::bond(named(d, "c1"), named(d, "h2"));
    S_OB* f = seltree::addObject("f", 1, {Mol{"m", {Res{"grp", 1, {"h1", "o1", "c1"}, 1}}}});
    double l = std::sqrt(dotp(oh, oh));
    place(named(f, "o1"), 5, 5, 5);
    // Dividing by the length of oh keeps the O-H distance at 0.96 for any direction passed in.
    place(named(f, "h1"), 5 + 0.96 * oh.x / l, 5 + 0.96 * oh.y / l, 5 + 0.96 * oh.z / l);
    place(named(f, "c1"), 5.3, 6.2, 5.7);
    seltree::bond(named(f, "h1"), named(f, "o1"));
    // A bond of type 2, unlike the others, so that the tests can see whether the type is copied
    // along with the atoms.
    seltree::bond(named(f, "o1"), named(f, "c1"), 2);
    sh->cuob = d;
  }
};

// The copy of the graft lies rigidly where the removed hydrogen was, for
// any direction of the graft's bond, also parallel and opposite to the
// destination's.
TEST_F(GraftTest, TheGroupReplacesTheTerminalAtomRigidly) {
  // In the graft, h1 stands for the c1 that stays and o1 takes the place of the removed h1. With
  // (-1,0,0) the two bonds already line up and no turn is needed; with (1,0,0) it takes half a
  // turn, where the cross product of the directions is zero and gives no axis. The four-selection
  // form names the bonded neighbours that the short form finds itself.
  struct Case {
    const char* label;
    Q3 oh;
    const char* command;
  } cases[] = {
      {"general", {0.3, 0.5, -0.8}, "modify a_d.m/1/h1 a_f.m/1/h1\n"},
      {"parallel", {-1, 0, 0}, "modify a_d.m/1/h1 a_f.m/1/h1\n"},
      {"opposite", {1, 0, 0}, "modify a_d.m/1/h1 a_f.m/1/h1\n"},
      {"four selections", {0.3, 0.5, -0.8}, "modify a_d.m/1/h1 a_d.m/1/c1 a_f.m/1/o1 a_f.m/1/h1\n"},
  };
  for (const Case& c : cases) {
    objects(c.oh);
    S_OB* d = ptobna("d");
    S_OB* f = ptobna("f");
    // The destination's c1 ends up where the graft's h1 was as seen from o1, so this angle must
    // return as c1-o1-c1_ after the command.
    double coc = angle(named(f, "h1"), named(f, "o1"), named(f, "c1"));
    run(c.command);
    EXPECT_EQ(reported, "") << c.label;
    EXPECT_NE(printed.find(" Info> object a_d.  has been modified: 1 atoms -> 2 atoms\n"), std::string::npos)
        << c.label << printed;
    EXPECT_EQ(named(d, "h1"), nullptr) << c.label;
    S_AT* c1 = named(d, "c1");
    S_AT* o1 = named(d, "o1");
    S_AT* c1copy = named(d, "c1_");
    ASSERT_TRUE(o1 && c1copy) << c.label;
    // Three atoms, less the removed h1, plus the copied o1 and c1.
    EXPECT_EQ(count(d), 4) << c.label;
    EXPECT_EQ(o1->re, c1->re);
    // On the ray of the old C-H bond at the O-H length, rigid otherwise.
    EXPECT_NEAR(o1->x, 0.96, 1e-9) << c.label;
    EXPECT_NEAR(o1->y, 0.0, 1e-9) << c.label;
    EXPECT_NEAR(o1->z, 0.0, 1e-9) << c.label;
    EXPECT_NEAR(dist(o1, c1copy), dist(named(f, "o1"), named(f, "c1")), 1e-9) << c.label;
    EXPECT_NEAR(angle(c1, o1, c1copy), coc, 1e-7) << c.label;
    EXPECT_EQ(isBond(c1, o1), 1) << c.label;
    EXPECT_EQ(isBond(o1, c1copy), 1) << c.label;
    EXPECT_EQ(bondType(o1, c1copy), 2) << c.label;
    // The graft's object is left as it was.
    EXPECT_EQ(count(f), 3) << c.label;
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

// link: the graft's group is copied unmoved and bonded to the
// destination atom; from the same object the source group goes, with the
// residue it leaves empty.
TEST_F(GraftTest, LinkCopiesTheGroupUnmoved) {
  objects({0.3, 0.5, -0.8});
  S_OB* d = ptobna("d");
  S_OB* f = ptobna("f");
  run("modify a_d.m/1/c1 a_f.m/1/o1 link\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> object a_d.  has been modified: 0 atoms -> 3 atoms\n"), std::string::npos) << printed;
  // Nothing is removed from the destination: its three atoms stay and all three of the graft are
  // added.
  EXPECT_EQ(count(d), 6);
  EXPECT_EQ(count(f), 3);
  S_AT* o1 = named(d, "o1");
  ASSERT_NE(o1, nullptr);
  // Exact equality, as link copies the coordinates without computing new ones.
  EXPECT_EQ(o1->x, named(f, "o1")->x);
  EXPECT_EQ(o1->z, named(f, "o1")->z);
  EXPECT_EQ(isBond(named(d, "c1"), o1), 1);
  ASSERT_NE(named(d, "h1_"), nullptr);
  EXPECT_EQ(isBond(o1, named(d, "h1_")), 1);
  EXPECT_EQ(bondType(o1, named(d, "c1_")), 2);
  // Within one object the source residue is emptied and goes.
  S_OB* two = seltree::addObject("two", 1, {Mol{"m", {Res{"aaa", 1, {"c1"}, 1}, Res{"bbb", 2, {"n1", "h1"}, 1}}}});
  seltree::bond(named(two, "n1"), named(two, "h1"));
  // The two residues are bonded to each other beforehand, so the move also has to cope with an
  // existing bond between the atoms it joins.
  seltree::bond(named(two, "c1"), named(two, "n1"));
  run("modify a_two.m/1/c1 a_two.m/2/n1 link\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> object a_two.  has been modified: 2 atoms -> 2 atoms\n"), std::string::npos) << printed;
  // The two moved atoms are counted as both removed and added, so the total stays at 3 while
  // residue bbb disappears.
  EXPECT_EQ(count(two), 3);
  EXPECT_EQ(two->firstMol->firstRes->next, nullptr);
  S_AT* n1 = named(two, "n1");
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(n1->re, two->firstMol->firstRes);
  EXPECT_EQ(isBond(named(two, "c1"), n1), 1);
}

// All commands run on one set of objects, whose atom counts are checked after each, so a refusal
// that still changed something is caught at the command responsible.
TEST_F(GraftTest, RefusalsChangeNothing) {
  objects({0.3, 0.5, -0.8});
  // A three-ring, and c4-c5 whose c5 is bonded into the next residue.
  S_OB* r = seltree::addObject(
      "r", 1,
      {Mol{"m", {Res{"rng", 1, {"c1", "c2", "c3"}, 1}, Res{"ch", 2, {"c4", "c5"}, 1}, Res{"nxt", 3, {"n1"}, 1}}}});
  S_AT* rc[3] = {named(r, "c1"), named(r, "c2"), named(r, "c3")};
  // The modulo closes the ring: the pairs are 0-1, 1-2 and 2-0.
  for (int i = 0; i < 3; i++) seltree::bond(rc[i], rc[(i + 1) % 3]);
  seltree::bond(named(r, "c4"), named(r, "c5"));
  seltree::bond(named(r, "c5"), named(r, "n1"));
  // In a four-selection command the outer atoms are the first and the fourth. For example, h1 and
  // h2 of d both hang on c1 but not on each other, hence [3435]; and the group that starts at c5,
  // seen from c4, runs on to n1 in the next residue, hence [3437] as destination and [3439] as
  // graft.
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"modify a_d.m/1/* a_f.m/1/h1\n", "[3430] single atom should be in the 1st selection"},
      {"modify a_d.m/1/h1\n", "[3431] single atom should be in the 2nd selection"},
      {"modify a_d.m/1/c1 a_f.m/1/h1\n", "[3432] only terminal atoms can be used in two-selection mode"},
      {"modify a_d.m/1/h1 a_d.m/1/c1 a_f.m/1/*\n", "[3433] single atom should be in the 3rd selection"},
      {"modify a_d.m/1/h1 a_d.m/1/c1 a_f.m/1/o1\n", "[3434] single atom should be in the 4th selection"},
      {"modify a_d.m/1/h1 a_d.m/1/h2 a_f.m/1/o1 a_f.m/1/h1\n", "[3435] first two selections should be connected"},
      {"modify a_d.m/1/h1 a_d.m/1/c1 a_f.m/1/h1 a_f.m/1/c1\n", "[3436] second two selections should be connected"},
      {"modify a_r.m/1/c1 a_r.m/1/c2 a_f.m/1/o1 a_f.m/1/h1\n", "[3438] first two atoms should not be in a ring"},
      {"modify a_r.m/2/c5 a_r.m/2/c4 a_f.m/1/o1 a_f.m/1/h1\n", "[3437] first group should be within single residue"},
      {"modify a_d.m/1/h1 a_d.m/1/c1 a_r.m/1/c1 a_r.m/1/c2\n", "[3440] second two atoms should not be in a ring"},
      {"modify a_d.m/1/h1 a_d.m/1/c1 a_r.m/2/c5 a_r.m/2/c4\n", "[3439] second group should be within single residue"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_EQ(count(ptobna("d")), 3) << c.command;
    EXPECT_EQ(count(ptobna("r")), 6) << c.command;
    EXPECT_NE(named(ptobna("d"), "h1"), nullptr) << c.command;
  }
}

}  // namespace modifycmd_test
