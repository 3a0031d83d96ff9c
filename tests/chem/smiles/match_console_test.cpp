// The console's pattern counts: Nof_Fragments and Nof_Atoms with SMILES and
// SMARTS patterns, and the presence of rdkit-data's functional groups and
// common patterns in the 100 ChEMBL molecules of the NIBR sample against
// the two comparison peers (python3-rdkit and python3-openbabel, through
// tools/chem/peer_matches.py): where both peers agree, this system gives
// their answer. Where it differs from both on purpose, the table below
// holds the reason. And the counts of 45 functional-group patterns in a
// sample of 200 NCI molecules, one Nof line per pattern and as table
// columns built again, against the committed table of their counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/chem/model/consolepath.h"
#include "tests/chem/smiles/peerdifferences.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace match_console_test {

using peerdifferences::isKnown;
using peerdifferences::known;
using peerdifferences::Difference;
using peerdifferences::PeerAnswers;
using peerdifferences::readAnswers;

class MatchConsole : public testshell::ShellTest {
protected:
  std::string console;
  void SetUp() override {
    testshell::ShellTest::SetUp();
    console = chemConsolePath();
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
    EXPECT_EQ("", errors);
    return out;
  }
};

TEST_F(MatchConsole, CountsOfPatterns) {
  struct Case {
    const char* expression;
    const char* printed;
  };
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
      // A hydrogen count written after the symbol holds in every entry of a
      // bracket with operators, as the peer reads it: an ester's oxygen is
      // no acid's.
      {"Nof_Fragments('CCOC(=O)C', '[CX3](=O)[OH1,O-]')", "0"},
      {"Nof_Fragments('CC(=O)O', '[CX3](=O)[OH1,O-]')", "1"},
      {"Nof_Fragments('CC(=O)[O-]', '[CX3](=O)[OH1,O-]')", "1"},
      {"Nof_Fragments('CCOC(=O)C', '[CH3;X4]')", "2"},
      {"Nof_Fragments('CCOC(=O)C', '[CH2,OH1]')", "1"},
      {"Nof_Fragments('CCOC(=O)C', '[OH1;X2]')", "0"},
      {"Nof_Fragments('CCN', '[NH2,OH1]')", "1"},
      {"Nof_Fragments('CCN', '[NH1,OH1]')", "0"},
  };
  std::vector<std::string> lines;
  for (const Case& k : cases) lines.push_back(std::string("test filter \"") + k.expression + "\"");
  std::istringstream out(run(lines));
  for (const Case& k : cases) {
    std::string line;
    std::getline(out, line);
    EXPECT_EQ(k.printed, line) << k.expression;
  }
}

TEST_F(MatchConsole, PatternPresenceAgreesWithThePeers) {
  const char* sample =
      "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/"
      "chembl24_structs_randomtestSample_100.csv";
  const char* groups = "/usr/share/RDKit/Data/FunctionalGroups.txt";
  ASSERT_EQ(0, access(sample, R_OK)) << sample << " is missing: install rdkit-data";
  ASSERT_EQ(0, access(groups, R_OK)) << groups << " is missing: install rdkit-data";
  ASSERT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string here = __FILE__;
  std::string script = here.substr(0, here.rfind("tests/chem/")) + "tools/chem/peer_matches.py";
  auto ask = [&](const char* peer, const char* package) {
    std::string errors;
    std::string printed = testshell::runIn(
        home,
        "/usr/bin/python3 '" + script + "' --peer=" + peer + " '" + sample + "' 1 '" + groups +
            "' '[nH]' '*@*' 'c1ccccc1' '[F,Cl,Br,I]' '[NX3;H2,H1;!$(NC=O)]' '[#6]-!@[#6]'",
        &errors);
    EXPECT_EQ("", errors) << "install " << package;
    return readAnswers(printed);
  };
  PeerAnswers rdkit = ask("rdkit", "python3-rdkit");
  PeerAnswers babel = ask("openbabel", "python3-openbabel");
  ASSERT_EQ(100u, rdkit.molecules.size());
  ASSERT_GT(rdkit.patterns.size(), 30u);
  ASSERT_EQ(rdkit.patterns, babel.patterns);
  ASSERT_EQ(rdkit.molecules.size(), babel.molecules.size());
  const std::vector<std::string>& patterns = rdkit.patterns;
  std::vector<std::string> script_lines;
  for (const auto& m : rdkit.molecules)
    for (const std::string& p : patterns)
      script_lines.push_back("test filter \"Nof_Fragments('" + m.first + "', '" + p + "')\"");
  std::istringstream printed(run(script_lines));
  std::set<std::string> usedReasons;
  int compared = 0, found = 0;
  for (size_t i = 0; i < rdkit.molecules.size(); ++i) {
    const std::string& smiles = rdkit.molecules[i].first;
    const std::string& r = rdkit.molecules[i].second;
    const std::string& b = babel.molecules[i].second;
    EXPECT_EQ(smiles, babel.molecules[i].first);
    for (size_t j = 0; j < patterns.size(); ++j) {
      std::string count;
      std::getline(printed, count);
      if (r == "none" || b == "none" || r[j] == '-' || b[j] == '-') continue;
      bool ours = count != "0" && !count.empty();
      ++compared;
      found += ours ? 1 : 0;
      if (r[j] != b[j]) continue;  // the peers disagree: nothing to hold to
      bool theirs = r[j] == '1';
      if (ours == theirs) continue;
      if (isKnown(patterns[j], smiles)) {
        usedReasons.insert(patterns[j] + " " + smiles);
        continue;
      }
      ADD_FAILURE() << patterns[j] << " in " << smiles << ": ours " << count << ", both peers "
                    << (theirs ? "found" : "not found");
    }
  }
  EXPECT_GT(found, 200) << "of " << compared;
  // Every listed molecule still differs (a stale entry hides nothing).
  for (const Difference& d : known) {
    if (!d.smiles) continue;
    EXPECT_EQ(1u, usedReasons.count(std::string(d.pattern) + " " + d.smiles))
        << d.pattern << " in " << d.smiles << " no longer differs";
  }
}

// The rows of a tab-separated file, each a list of its cells.
std::vector<std::vector<std::string>> tsvRows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Every fifth of the first 1,000 molecules of first_5K.smi (lines 1, 6,
// 11, ...): the counts of every pattern of group_smarts.txt, by Nof over
// the molecule column and by Nof_Fragments columns added and then built
// again, are those of tests/data/smiles/group_counts.tsv (a row per
// molecule: its NCI number, then a count per pattern).
TEST_F(MatchConsole, GroupCountsOfTheNciSample) {
  const char* nci = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  ASSERT_EQ(0, access(nci, R_OK)) << nci << " is missing: install rdkit-data";
  const std::string data = testsource::sourceDir() + "/tests/data/smiles/";
  const std::vector<std::vector<std::string>> patterns = tsvRows(data + "group_smarts.txt");
  const std::vector<std::vector<std::string>> counts = tsvRows(data + "group_counts.tsv");
  ASSERT_EQ(45u, patterns.size());
  ASSERT_EQ(201u, counts.size());
  std::string sample;
  {
    std::ifstream in(nci);
    int n = 0;
    for (std::string line; n < 1000 && std::getline(in, line); ++n)
      if (n % 5 == 0) sample += line + "\n";
  }
  testshell::writeFile(home + "/sample.smi", sample);
  const std::string read = "read smiles \"" + home + "/sample.smi\" separator=\"\\t\" name=\"t\"";
  std::vector<std::string> lines = {"l_info = no", read, "print t.B", "X = t.mol"};
  std::vector<std::string> columns = {"l_info = no", read};
  for (size_t k = 0; k < patterns.size(); ++k) {
    ASSERT_EQ(2u, patterns[k].size());
    ASSERT_EQ(patterns[k][0], counts[0][k + 1]);
    const std::string& p = patterns[k][1];
    lines.push_back("I_n = Nof(X \"" + p + "\")");
    lines.push_back("print I_n");
    columns.push_back("add column t function=\"Nof_Fragments(mol,'" + p + "')\" name=\"c" +
                      std::to_string(k) + "\"");
  }
  columns.push_back("build column t");
  for (size_t k = 0; k < patterns.size(); ++k) columns.push_back("print t.c" + std::to_string(k));
  // One printed line per pattern, the molecules' counts in row order.
  auto words = [](const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  };
  std::istringstream byLine(run(lines)), byColumn(run(columns));
  std::string line;
  ASSERT_TRUE(std::getline(byLine, line));
  const std::vector<std::string> ids = words(line);
  ASSERT_EQ(200u, ids.size());
  for (size_t r = 0; r < ids.size(); ++r) ASSERT_EQ(counts[r + 1][0], ids[r]) << "row " << r;
  for (size_t k = 0; k < patterns.size(); ++k) {
    const std::string& label = patterns[k][0];
    ASSERT_TRUE(std::getline(byLine, line)) << label;
    const std::vector<std::string> perLine = words(line);
    ASSERT_TRUE(std::getline(byColumn, line)) << label;
    const std::vector<std::string> perColumn = words(line);
    ASSERT_EQ(200u, perLine.size()) << label;
    ASSERT_EQ(200u, perColumn.size()) << label;
    for (size_t r = 0; r < ids.size(); ++r) {
      EXPECT_EQ(counts[r + 1][k + 1], perLine[r]) << label << " in NCI " << ids[r];
      EXPECT_EQ(counts[r + 1][k + 1], perColumn[r]) << label << " as a column, NCI " << ids[r];
    }
  }
}

}  // namespace match_console_test
