// The console's pattern counts: Nof_Fragments and Nof_Atoms with SMILES and
// SMARTS patterns, and the presence of rdkit-data's functional groups and
// common patterns in the 100 ChEMBL molecules of the NIBR sample against
// the comparison peer (python3-rdkit, through tools/chem/peer_matches.py).
// Where the two differ on purpose, the table below holds the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/chem/model/consolepath.h"
#include "tests/engine/testshell.h"

namespace match_console_test {

// Checks pattern counts by handing scripts of "test filter" lines to the console program and
// comparing its printed lines with expected values. run() writes the script into the test's home
// directory, starts the console on it and returns the whole output. Both tests pair output with
// input by position alone: the n-th printed line answers the n-th script line, so results must be
// read in the order the script was built. One test takes its expected counts from a table; the
// other takes presence bits from the peer and excuses the pairs that isKnown() accepts.
class MatchConsole : public testshell::ShellTest {
protected:
  std::string console;
  void SetUp() override {
    testshell::ShellTest::SetUp();
    console = chemConsolePath();
    // Either branch below returns from SetUp, and gtest then does not run the test body;
    // VKB_CONSOLE decides whether a missing console is a failure or a skip.
    if (access(console.c_str(), X_OK) != 0) {
#ifdef VKB_CONSOLE
      FAIL() << "the console is missing: " << console;
#else
      GTEST_SKIP() << "the console is not built: " << console;
#endif
    }
  }
  // The console's output of a script of lines.
  std::string run(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& l : lines) script += l + "\n";
    std::string path = home + "/match.vek";
    testshell::writeFile(path, script);
    std::string errors;
    std::string out = testshell::runIn(home, "'" + console + "' '" + path + "'", &errors);
    // EXPECT, because ASSERT needs a void function; the output is still returned and compared
    // after an error text.
    EXPECT_EQ("", errors);
    return out;
  }
};

TEST_F(MatchConsole, CountsOfPatterns) {
  struct Case {
    const char* expression;
    const char* printed;
  };
  // Matches may share atoms, and both directions of one match count once: CC in CCCC covers atoms
  // 0-1, 1-2 and 2-3, which prints 3 and not 6.
  const Case cases[] = {
      // Count-all: the second ring shares a bond with the first.
      {"Nof_Fragments('c1ccc2ccccc2c1', 'c1ccccc1')", "1"},
      {"Nof_Fragments('c1ccccc1Cc1ccccc1', 'c1ccccc1')", "2"},
      {"Nof_Fragments('OC(=O)CCC(=O)O', 'C(=O)[O;D1]')", "2"},
      {"Nof_Fragments('CCCC', 'CC')", "3"},
      {"Nof_Fragments('CCC', 'C')", "3"},
      {"Nof_Fragments('c1ccccc1', 'C')", "0"},
      {"Nof_Fragments('c1ccccc1', 'c')", "6"},
      {"Nof_Fragments('CCO', 'C(')", "0"},       // an unreadable pattern
      {"Nof_Fragments('CCO')", "0"},             // no pattern
      // Nested recursion.
      {"Nof_Fragments('CC(=O)NC', '[$(C[$(C=O)])]')", "1"},
      {"Nof_Fragments('CC(=O)NC', '[$(C[$(C=S)])]')", "0"},
      {"Nof_Atoms('CC(=O)OC', 'C=O')", "1"},
      {"Nof_Atoms('[Co]CC', 'CO')", "1"},        // a symbol counts its element
      {"Nof_Atoms('OCC', 'CO')", "0"},
  };
  std::vector<std::string> lines;
  for (const Case& k : cases) lines.push_back(std::string("test filter \"") + k.expression + "\"");
  std::istringstream out(run(lines));
  for (const Case& k : cases) {
    // A fresh string for each case: output that ends early compares as an empty line, which
    // differs from "0" and fails the case.
    std::string line;
    std::getline(out, line);
    EXPECT_EQ(k.printed, line) << k.expression;
  }
}

// Molecules and patterns where this system and the peer differ on purpose.
struct Difference {
  const char* pattern;
  const char* smiles;  // null: every molecule
  const char* reason;
};
// Pattern and SMILES must equal the peer's text exactly; the doubled backslashes are C++ escapes
// for single ones.
const Difference known[] = {
    {"[#6]-!@[#6]", nullptr,
     "the SMARTS dialect reads \"#6\" as an aliphatic carbon (upper-case rule), so chain bonds "
     "at aromatic carbons do not match"},
    {"[nH]", "CCOC(=O)C1=C(Nc2cc(SC)ccc2C1=O)c3cccc(OC)c3",
     "the peer calls the 4-quinolone ring aromatic; this model's aromaticity does not"},
    {"[NX3;H2,H1;!$(NC=O)]", "CCOC(=O)C1=C(Nc2cc(SC)ccc2C1=O)c3cccc(OC)c3",
     "the same ring: here its NH is an aliphatic N"},
    {"[nH]", "CC1=C(CN=C(O)c2cnn(Cc3ccc(NC(=NC4CC4)O)cc3)c2)C(=CC(=N)N1)C",
     "the peer calls the 2-imino-dihydropyridine ring aromatic; this model does not"},
    {"[NX3;H2,H1;!$(NC=O)]", "CC(=O)Nc1ccc2Nc3n[nH]cc3N=C(c4ccccc4Cl)c2c1",
     "this model's aromaticity takes the diazepine NH as aromatic, the peer's does not"},
    {"*=[O;D1]", "C\\C(=C/C(=[NH+]c1ccccc1)C)\\Nc2ccccc2.[O-]Cl(=O)(=O)=O",
     "the peer rewrites perchlorate as charge-separated [Cl+3]([O-])4: no Cl=O bond left"},
};

// The null test must come before the comparison, since a std::string cannot be compared with a
// null pointer.
bool isKnown(const std::string& pattern, const std::string& smiles) {
  for (const Difference& d : known)
    if (pattern == d.pattern && (!d.smiles || smiles == d.smiles)) return true;
  return false;
}

TEST_F(MatchConsole, PatternPresenceAgreesWithThePeer) {
  const char* sample =
      "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/"
      "chembl24_structs_randomtestSample_100.csv";
  const char* groups = "/usr/share/RDKit/Data/FunctionalGroups.txt";
  ASSERT_EQ(0, access(sample, R_OK)) << sample << " is missing: install rdkit-data";
  ASSERT_EQ(0, access(groups, R_OK)) << groups << " is missing: install rdkit-data";
  ASSERT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string here = __FILE__;
  std::string script = here.substr(0, here.rfind("tests/chem/")) + "tools/chem/peer_matches.py";
  std::string errors;
  std::string peer = testshell::runIn(
      home,
      "/usr/bin/python3 '" + script + "' '" + sample + "' 1 '" + groups +
          "' '[nH]' '*@*' 'c1ccccc1' '[F,Cl,Br,I]' '[NX3;H2,H1;!$(NC=O)]' '[#6]-!@[#6]'",
      &errors);
  ASSERT_EQ("", errors) << "install python3-rdkit";
  std::vector<std::string> patterns;
  std::vector<std::pair<std::string, std::string>> molecules;  // SMILES, bits
  std::istringstream lines(peer);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("P\t", 0) == 0) patterns.push_back(line.substr(2));
    if (line.rfind("M\t", 0) == 0) {
      // The search starts behind the prefix's own tab: "M\tCCO\t01" has its second tab at 5,
      // giving the SMILES "CCO" and the bits "01".
      size_t tab = line.find('\t', 2);
      molecules.push_back({line.substr(2, tab - 2), line.substr(tab + 1)});
    }
  }
  ASSERT_EQ(100u, molecules.size());
  // The six patterns on the command line cannot reach this, so the functional groups must have
  // been read too.
  ASSERT_GT(patterns.size(), 30u);
  // Molecule by molecule, with all patterns inside: the answer for molecule i and pattern j is
  // line i * patterns.size() + j, and the comparison below must nest its loops the same way.
  std::vector<std::string> script_lines;
  for (const auto& m : molecules)
    for (const std::string& p : patterns)
      script_lines.push_back("test filter \"Nof_Fragments('" + m.first + "', '" + p + "')\"");
  std::istringstream printed(run(script_lines));
  std::set<std::string> usedReasons;
  int compared = 0, found = 0;
  for (const auto& m : molecules)
    for (size_t j = 0; j < patterns.size(); ++j) {
      std::string count;
      std::getline(printed, count);
      // The count is read before this skip because the console answered this pair as well;
      // skipping first would shift all later answers. "none" is tested before the index because it
      // is a word, not one character per pattern.
      if (m.second == "none" || m.second[j] == '-') continue;
      bool ours = count != "0" && !count.empty();
      bool theirs = m.second[j] == '1';
      ++compared;
      found += ours ? 1 : 0;
      if (ours == theirs) continue;
      if (isKnown(patterns[j], m.first)) {
        usedReasons.insert(patterns[j] + " " + m.first);
        continue;
      }
      ADD_FAILURE() << patterns[j] << " in " << m.first << ": ours " << count << ", peer "
                    << (theirs ? "found" : "not found");
    }
  // Guards against an agreement in which both sides find next to nothing.
  EXPECT_GT(found, 200) << "of " << compared;
  // Every listed molecule still differs (a stale entry hides nothing).
  for (const Difference& d : known) {
    if (!d.smiles) continue;
    // The key must be built as at the insertion above, which happens only on a real difference; a
    // listed pair that agrees or was skipped fails here.
    EXPECT_EQ(1u, usedReasons.count(std::string(d.pattern) + " " + d.smiles))
        << d.pattern << " in " << d.smiles << " no longer differs";
  }
}

}  // namespace match_console_test
