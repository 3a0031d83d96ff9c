// assign residue: residues found in a peptide read as one chemical, their
// chain order from the C-terminal hetero group or around a ring, generic
// backbones for unknown side chains, N-methyl groups, the error of a
// chain that cannot be followed, and the syntax text.
#include "chem/commands/assignresidue.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "tests/engine/testscript.h"

namespace assignresidue_test {

// Written by RDKit (embedded with seed 42) as SMALL MOL2 molecules:
// Ala-Gly-Ser with hydrogens; cyclo(Ala-Ser-Gly); 2-aminobutanoyl-Gly;
// Ala-Sar (N-methyl glycine); Ala-Gly beside a methane.
const char k_ags[] =
    "@<TRIPOS>MOLECULE\n"
    "ags\n"
    "31 30 0 0 0\n"
    "SMALL\n"
    "NO_CHARGES\n"
    "\n"
    "@<TRIPOS>ATOM\n"
    "1 N1 4.2767 -1.1081 0.1796 N.3 1 UNL1 0.0\n"
    "2 C1 3.6039 0.1500 0.4241 C.3 1 UNL1 0.0\n"
    "3 C2 4.4270 1.2849 -0.1124 C.3 1 UNL1 0.0\n"
    "4 C3 2.2502 0.1791 -0.1942 C.2 1 UNL1 0.0\n"
    "5 O1 1.5841 1.2369 -0.0354 O.2 1 UNL1 0.0\n"
    "6 N2 1.6941 -0.8868 -0.9264 N.am 1 UNL1 0.0\n"
    "7 C4 0.3707 -0.7548 -1.4850 C.3 1 UNL1 0.0\n"
    "8 C5 -0.5882 -0.5169 -0.3801 C.2 1 UNL1 0.0\n"
    "9 O2 -0.2549 -0.4511 0.8123 O.2 1 UNL1 0.0\n"
    "10 N3 -1.9844 -0.3499 -0.6743 N.am 1 UNL1 0.0\n"
    "11 C6 -2.9629 -0.1169 0.3496 C.3 1 UNL1 0.0\n"
    "12 C7 -3.5490 1.2699 0.1251 C.3 1 UNL1 0.0\n"
    "13 O3 -2.5085 2.1892 0.2081 O.3 1 UNL1 0.0\n"
    "14 C8 -4.0430 -1.1187 0.3122 C.2 1 UNL1 0.0\n"
    "15 O4 -4.0041 -2.0184 -0.5542 O.2 1 UNL1 0.0\n"
    "16 O5 -5.0888 -1.0923 1.1999 O.3 1 UNL1 0.0\n"
    "17 H1 4.5275 -1.1622 -0.8366 H 1 UNL1 0.0\n"
    "18 H2 3.6642 -1.9190 0.4191 H 1 UNL1 0.0\n"
    "19 H3 3.4416 0.2419 1.5247 H 1 UNL1 0.0\n"
    "20 H4 3.9461 1.7115 -1.0272 H 1 UNL1 0.0\n"
    "21 H5 4.4240 2.0848 0.6643 H 1 UNL1 0.0\n"
    "22 H6 5.4362 0.9443 -0.3397 H 1 UNL1 0.0\n"
    "23 H7 2.2560 -1.7492 -1.0471 H 1 UNL1 0.0\n"
    "24 H8 0.1157 -1.6733 -2.0469 H 1 UNL1 0.0\n"
    "25 H9 0.3590 0.1543 -2.1332 H 1 UNL1 0.0\n"
    "26 H10 -2.2968 -0.4001 -1.6697 H 1 UNL1 0.0\n"
    "27 H11 -2.4291 -0.0996 1.3238 H 1 UNL1 0.0\n"
    "28 H12 -3.9955 1.3190 -0.8862 H 1 UNL1 0.0\n"
    "29 H13 -4.2985 1.5094 0.9018 H 1 UNL1 0.0\n"
    "30 H14 -2.8047 3.0561 -0.1636 H 1 UNL1 0.0\n"
    "31 H15 -5.5683 -1.9139 1.5051 H 1 UNL1 0.0\n"
    "@<TRIPOS>BOND\n"
    "1 1 2 1\n"
    "2 2 3 1\n"
    "3 2 4 1\n"
    "4 4 5 2\n"
    "5 4 6 1\n"
    "6 6 7 1\n"
    "7 7 8 1\n"
    "8 8 9 2\n"
    "9 8 10 1\n"
    "10 10 11 1\n"
    "11 11 12 1\n"
    "12 12 13 1\n"
    "13 11 14 1\n"
    "14 14 15 2\n"
    "15 14 16 1\n"
    "16 1 17 1\n"
    "17 1 18 1\n"
    "18 2 19 1\n"
    "19 3 20 1\n"
    "20 3 21 1\n"
    "21 3 22 1\n"
    "22 6 23 1\n"
    "23 7 24 1\n"
    "24 7 25 1\n"
    "25 10 26 1\n"
    "26 11 27 1\n"
    "27 12 28 1\n"
    "28 12 29 1\n"
    "29 13 30 1\n"
    "30 16 31 1\n";

// Heavy atoms only. An open chain of 15 atoms would have 14 bonds; the fifteenth, from atom 14
// back to atom 2, closes the backbone into a ring. No terminal oxygen exists, so no het residue
// can start the order.
const char k_cyc[] =
    "@<TRIPOS>MOLECULE\n"
    "cyc\n"
    "15 15 0 0 0\n"
    "SMALL\n"
    "NO_CHARGES\n"
    "\n"
    "@<TRIPOS>ATOM\n"
    "1 C1 -2.8958 -1.2014 -0.2774 C.3 1 UNL1 0.0\n"
    "2 C2 -1.5187 -0.3423 -0.4781 C.3 1 UNL1 0.0\n"
    "3 N1 -0.6045 -1.5967 -0.3616 N.am 1 UNL1 0.0\n"
    "4 C3 0.6929 -1.5958 -0.6885 C.2 1 UNL1 0.0\n"
    "5 O1 1.2671 -2.6947 -0.9238 O.2 1 UNL1 0.0\n"
    "6 C4 1.6302 -0.3085 -0.8187 C.3 1 UNL1 0.0\n"
    "7 C5 1.5072 0.0525 0.7736 C.3 1 UNL1 0.0\n"
    "8 O2 2.4684 -0.7393 1.4035 O.3 1 UNL1 0.0\n"
    "9 N2 0.5040 0.6604 -1.2917 N.am 1 UNL1 0.0\n"
    "10 C6 0.3504 1.9179 -0.7737 C.2 1 UNL1 0.0\n"
    "11 O3 0.4656 2.9952 -1.4625 O.2 1 UNL1 0.0\n"
    "12 C7 0.0359 2.1516 0.6331 C.3 1 UNL1 0.0\n"
    "13 N3 -0.9234 1.3629 1.2570 N.am 1 UNL1 0.0\n"
    "14 C8 -1.3633 0.0621 1.0587 C.2 1 UNL1 0.0\n"
    "15 O4 -1.6160 -0.7240 1.9502 O.2 1 UNL1 0.0\n"
    "@<TRIPOS>BOND\n"
    "1 1 2 1\n"
    "2 2 3 1\n"
    "3 3 4 1\n"
    "4 4 5 2\n"
    "5 4 6 1\n"
    "6 6 7 1\n"
    "7 7 8 1\n"
    "8 6 9 1\n"
    "9 9 10 1\n"
    "10 10 11 2\n"
    "11 10 12 1\n"
    "12 12 13 1\n"
    "13 13 14 1\n"
    "14 14 15 2\n"
    "15 14 2 1\n";

// Atom 3 is the alpha carbon of the first residue, atom 2 its beta carbon, and atom 1 the further
// carbon that rules out ala. Atom 11 is the terminal oxygen that becomes het.
const char k_abu[] =
    "@<TRIPOS>MOLECULE\n"
    "abu\n"
    "11 10 0 0 0\n"
    "SMALL\n"
    "NO_CHARGES\n"
    "\n"
    "@<TRIPOS>ATOM\n"
    "1 C1 -3.3970 1.0693 0.4675 C.3 1 UNL1 0.0\n"
    "2 C2 -1.8517 0.8212 0.1779 C.3 1 UNL1 0.0\n"
    "3 C3 -1.8572 -0.6614 -0.4482 C.3 1 UNL1 0.0\n"
    "4 N1 -2.5681 -1.2381 0.8791 N.3 1 UNL1 0.0\n"
    "5 C4 -0.3902 -1.0332 0.1341 C.2 1 UNL1 0.0\n"
    "6 O1 -0.5063 -1.9282 0.9568 O.2 1 UNL1 0.0\n"
    "7 N2 0.5075 -0.2443 -0.4910 N.am 1 UNL1 0.0\n"
    "8 C5 1.8716 -0.1995 -0.3189 C.3 1 UNL1 0.0\n"
    "9 C6 2.6247 0.7984 0.5420 C.2 1 UNL1 0.0\n"
    "10 O2 3.6563 0.5836 1.1131 O.2 1 UNL1 0.0\n"
    "11 O3 1.9104 2.0322 0.6972 O.3 1 UNL1 0.0\n"
    "@<TRIPOS>BOND\n"
    "1 1 2 1\n"
    "2 2 3 1\n"
    "3 3 4 1\n"
    "4 3 5 1\n"
    "5 5 6 2\n"
    "6 5 7 1\n"
    "7 7 8 1\n"
    "8 8 9 1\n"
    "9 9 10 2\n"
    "10 9 11 1\n";

// Atom 6 is the amide nitrogen and has three carbon neighbours: the carbonyl of ala (4), the
// methyl (7) and the alpha carbon (8). The methyl must go into the gly residue, giving it five
// atoms instead of four.
const char k_sar[] =
    "@<TRIPOS>MOLECULE\n"
    "sar\n"
    "11 10 0 0 0\n"
    "SMALL\n"
    "NO_CHARGES\n"
    "\n"
    "@<TRIPOS>ATOM\n"
    "1 C1 -1.9331 -0.3471 2.0596 C.3 1 UNL1 0.0\n"
    "2 C2 -1.3005 0.8089 1.0064 C.3 1 UNL1 0.0\n"
    "3 N1 -2.7397 1.2597 0.5211 N.3 1 UNL1 0.0\n"
    "4 C3 -1.0473 -0.2512 -0.1809 C.2 1 UNL1 0.0\n"
    "5 O1 -1.8949 -0.4308 -1.0443 O.2 1 UNL1 0.0\n"
    "6 N2 0.2007 -0.9189 -0.1191 N.am 1 UNL1 0.0\n"
    "7 C4 0.5335 -1.8838 -1.1237 C.3 1 UNL1 0.0\n"
    "8 C5 1.1125 -0.6316 0.9318 C.3 1 UNL1 0.0\n"
    "9 C6 2.0612 0.4617 0.6383 C.2 1 UNL1 0.0\n"
    "10 O2 2.8809 0.7436 1.5417 O.2 1 UNL1 0.0\n"
    "11 O3 2.1269 1.1896 -0.5213 O.3 1 UNL1 0.0\n"
    "@<TRIPOS>BOND\n"
    "1 1 2 1\n"
    "2 2 3 1\n"
    "3 2 4 1\n"
    "4 4 5 2\n"
    "5 4 6 1\n"
    "6 6 7 1\n"
    "7 6 8 1\n"
    "8 8 9 1\n"
    "9 9 10 2\n"
    "10 9 11 1\n";

// Atom 11 appears in no bond: the other ten atoms form the dipeptide with their nine bonds. No
// walk along the bonds can reach it, which is what the failure test needs.
const char k_two[] =
    "@<TRIPOS>MOLECULE\n"
    "two\n"
    "11 9 0 0 0\n"
    "SMALL\n"
    "NO_CHARGES\n"
    "\n"
    "@<TRIPOS>ATOM\n"
    "1 C1 -2.9600 0.4307 -0.6454 C.3 1 UNL1 0.0\n"
    "2 C2 -2.4969 -0.4258 0.6860 C.3 1 UNL1 0.0\n"
    "3 N1 -2.1156 0.8544 1.4926 N.3 1 UNL1 0.0\n"
    "4 C3 -1.0505 -0.7401 0.1158 C.2 1 UNL1 0.0\n"
    "5 O1 -1.0056 -1.7695 -0.6177 O.2 1 UNL1 0.0\n"
    "6 N2 0.0659 0.0115 0.3739 N.am 1 UNL1 0.0\n"
    "7 C4 1.3062 -0.4336 -0.2383 C.3 1 UNL1 0.0\n"
    "8 C5 2.4038 0.4435 0.1124 C.2 1 UNL1 0.0\n"
    "9 O2 2.1919 1.4221 0.8508 O.2 1 UNL1 0.0\n"
    "10 O3 3.6609 0.2067 -0.3576 O.3 1 UNL1 0.0\n"
    "11 C6 0.0000 0.0000 0.0000 C.3 1 UNL1 0.0\n"
    "@<TRIPOS>BOND\n"
    "1 1 2 1\n"
    "2 2 3 1\n"
    "3 2 4 1\n"
    "4 4 5 2\n"
    "5 4 6 1\n"
    "6 6 7 1\n"
    "7 7 8 1\n"
    "8 8 9 2\n"
    "9 8 10 1\n";

struct Case {
  const char* name;
  const char* text;
  const char* residues;  // Name(a_xxx.*/*)
};

// Fixture that writes a molecule text to a file, reads it through the script command and evaluates
// expressions by printing them. The tests therefore see only what a script would see.
class AssignResidueTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so it has to be checked
    // here before the shell is used.
    if (HasFatalFailure()) return;
    // read writes its files into home but names them to the shell without a directory, so home has
    // to be the current directory.
    enterHome();
    // Info and warning lines are switched off because value takes everything printed as its
    // result.
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // The object gets the same name as the file, so the tests can select it as a_ followed by that
  // name.
  void read(const char* name, const char* text) {
    testshell::writeFile(home + "/" + name + ".mol2", text);
    run((std::string("read mol2 \"") + name + ".mol2\" name=\"" + name + "\"\n").c_str());
  }
  // Returns the text printed for an expression, without trailing blanks and newlines. Blanks
  // inside stay, so a list of names or several numbers compares as one string, such as "1 1 1".
  std::string value(const std::string& expression) {
    run(("print " + expression + "\n").c_str());
    std::string s = printed;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
};

// The C-terminal oxygen is a het residue that starts the chain; a ring
// starts at the first residue found; a CB with a further carbon fails the
// ala template and takes a generic backbone ("res"); the methyl of an
// N-methyl residue joins it. Every atom is written once, chain a.
TEST_F(AssignResidueTest, ResiduesInChainOrder) {
  // Each expected text lists the residues in chain order. For ags that runs from the C-terminal
  // end back to the first residue, so Ala-Gly-Ser reads het ser gly ala.
  const Case cases[] = {
      {"ags", k_ags, "het ser gly ala"},
      {"cyc", k_cyc, "ala gly ser"},
      {"abu", k_abu, "het gly res"},
      {"sar", k_sar, "het gly ala"},
  };
  for (const Case& c : cases) {
    read(c.name, c.text);
    run((std::string("assign residue a_") + c.name + ".\n").c_str());
    // An empty report also rules out an error that still left a result behind from the previous
    // case, as every case writes to the same a_xxx.
    EXPECT_EQ(reported, "") << c.name;
    EXPECT_EQ(value("Name(a_xxx.*/*)"), c.residues) << c.name;
    // The atom count of the result must equal that of the molecule read: 31 for ags with its
    // hydrogens. An atom lost, or written under two residues, would change it.
    EXPECT_EQ(value("Nof(a_xxx.*/*/*)"), value(std::string("Nof(a_") + c.name + ".*/*/*)")) << c.name;
    EXPECT_EQ(value("Name(a_xxx.*)"), "a") << c.name;
  }
}

TEST_F(AssignResidueTest, NamesAndInfo) {
  read("ags", k_ags);
  // SetUp turned the info lines off, and the count of residues is reported in one of them. The het
  // residue is counted too: three amino acids and het make 4.
  setLogical("l_info", 1);
  run("assign residue a_ags.\n");
  EXPECT_NE(printed.find(" Info> 4 residues assigned\n"), std::string::npos) << printed;
  // Off again before value is called, so that its result holds nothing but the printed expression.
  setLogical("l_info", 0);
  // The molecule file calls these atoms C4, O3 and C2. Finding them as ca, og and cb shows that
  // the assignment also gives the atoms their residue names, one atom for each.
  EXPECT_EQ(value("Nof(a_xxx.*/gly/ca) Nof(a_xxx.*/ser/og) Nof(a_xxx.*/ala/cb)"), "1 1 1");
  // A second run replaces xxx without asking.
  run("assign residue a_ags.\n");
  // Still 4 and not 8: the second result takes the place of the first and is not added to it.
  EXPECT_EQ(value("Nof(a_xxx.*/*)"), "4");
}

TEST_F(AssignResidueTest, Failures) {
  read("two", k_two);
  run("assign residue a_two.\n");
  EXPECT_NE(reported.find("cannot assign residue information. Maybe incorrect bonding is provided\n"),
            std::string::npos)
      << reported;
  // A failed assignment leaves no atoms under a_xxx, so a partly built chain is never visible to
  // the script.
  EXPECT_EQ(value("Nof(a_xxx.*/*/*)"), "0");
  // Without a selection the command answers with its syntax text, which arrives through the same
  // channel as errors.
  run("assign residue\n");
  EXPECT_NE(reported.find("Syntax:\n  assign residue ms_1"), std::string::npos) << reported;
}

}  // namespace assignresidue_test
