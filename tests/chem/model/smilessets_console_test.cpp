// The console over real SMILES sets (rdkit-data): every molecule parses,
// with the atoms its text writes, its fragments and, as ring count, the
// cyclomatic number. The expected values are counted in the texts here
// (atom symbols, ring-closure digits, dots), not through the structure model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/chem/model/consolepath.h"
#include "tests/engine/testshell.h"

namespace smilessets_console_test {

struct TextCounts {
  int atoms = 0;
  int rings = 0;      // ring closures: bonds - atoms + fragments
  int fragments = 1;
};

// Counts a SMILES text: bracket atoms, organic-subset symbols (Cl and Br as
// one), ring-closure digits and %nn pairs (two marks a closure), and dots.
TextCounts countText(const std::string& s) {
  TextCounts t;
  int marks = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '[') {
      ++t.atoms;
      i = s.find(']', i);
      if (i == std::string::npos) break;
    } else if (c == '%') {
      ++marks;
      i += 2;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      ++marks;
    } else if (c == '.') {
      ++t.fragments;
    } else if ((c == 'C' && i + 1 < s.size() && s[i + 1] == 'l') ||
               (c == 'B' && i + 1 < s.size() && s[i + 1] == 'r')) {
      ++t.atoms;
      ++i;
    } else if (c && std::string("BCNOPSFIbcnops*").find(c) != std::string::npos) {
      ++t.atoms;
    }
  }
  t.rings = marks / 2;
  return t;
}

struct SmilesSet {
  const char* path;
  int column;      // the SMILES column (blank or tab separated)
  bool header;     // the first line names the columns
};

// The SMILES of every line of the set; empty when the file cannot be read.
std::vector<std::string> readSet(const SmilesSet& set) {
  std::vector<std::string> out;
  std::ifstream in(set.path);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first && set.header) {
      first = false;
      continue;
    }
    first = false;
    std::istringstream fields(line);
    std::string field;
    for (int k = 0; k <= set.column && (fields >> field); ++k) {
    }
    if (!field.empty()) out.push_back(field);
  }
  return out;
}

// The counting itself, on texts whose counts are known.
TEST(SmilesTextCounts, AtomsClosuresAndDots) {
  struct Case {
    const char* text;
    int atoms, rings, fragments;
  } cases[] = {
      {"c1ccc2ccccc2c1", 10, 2, 1},
      {"[Na+].CC(=O)[O-]", 5, 0, 2},
      {"ClC(Br)C%10CC%10", 6, 1, 1},
      {"[nH]1cc[n+]([O-])c1", 6, 1, 1},
      {"C12CC1C2", 4, 2, 1},
  };
  for (const Case& c : cases) {
    TextCounts t = countText(c.text);
    EXPECT_EQ(c.atoms, t.atoms) << c.text;
    EXPECT_EQ(c.rings, t.rings) << c.text;
    EXPECT_EQ(c.fragments, t.fragments) << c.text;
  }
}

class SmilesSetsConsole : public testshell::ShellTest {};

TEST_F(SmilesSetsConsole, EveryMoleculeParsesWithItsAtomsFragmentsAndRings) {
  std::string console = chemConsolePath();
  if (access(console.c_str(), X_OK) != 0) {
#ifdef VKB_CONSOLE
    FAIL() << "the console is missing: " << console;
#else
    GTEST_SKIP() << "the console is not built: " << console;
#endif
  }
  const SmilesSet sets[] = {
      {"/usr/share/RDKit/Data/NCI/first_5K.smi", 0, false},
      {"/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi", 1, false},
      {"/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt", 0, true},
      {"/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi", 0, false},
  };
  for (const SmilesSet& set : sets) {
    std::vector<std::string> smiles = readSet(set);
    ASSERT_FALSE(smiles.empty()) << set.path << " is missing: install rdkit-data";
    std::string script;
    for (const std::string& s : smiles)
      for (const char* f : {"Nof_Atoms", "Nof_Rings", "Nof_Molecules"})
        script += std::string("test filter \"") + f + "('" + s + "')\"\n";
    std::string path = home + "/set.vek";
    testshell::writeFile(path, script);
    std::string errors;
    std::string output = testshell::runIn(home, "'" + console + "' '" + path + "'", &errors);
    EXPECT_EQ("", errors) << set.path;
    std::istringstream lines(output);
    for (const std::string& s : smiles) {
      TextCounts want = countText(s);
      int atoms = -1, rings = -1, fragments = -1;
      lines >> atoms >> rings >> fragments;
      ASSERT_TRUE(lines) << set.path << ": the output ends before " << s;
      EXPECT_EQ(want.atoms, atoms) << set.path << ": " << s;
      EXPECT_EQ(want.rings, rings) << set.path << ": " << s;
      EXPECT_EQ(want.fragments, fragments) << set.path << ": " << s;
    }
  }
}

}  // namespace smilessets_console_test
