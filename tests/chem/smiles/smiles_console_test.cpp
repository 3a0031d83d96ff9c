// The console's Smiles function over real SMILES sets (rdkit-data): the
// text as read, the unique text of each molecule and of its text written
// from another atom order (the console reading that order back), and the
// unique text read back giving itself again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/textentry.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/chem/model/consolepath.h"
#include "tests/engine/testshell.h"

namespace smiles_console_test {

// The text of c written from another atom order: the atoms renumbered by a
// random permutation, written without uniqueness, hydrogen counts given.
std::string otherOrder(const Chemical& c, std::mt19937& rng) {
  int n = c->nAtoms();
  std::vector<int> perm(static_cast<size_t>(n)), where(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) perm[size_t(i)] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  for (int i = 0; i < n; ++i) where[size_t(perm[size_t(i)])] = i;
  ChemicalData* d = new ChemicalData();
  for (int i = 0; i < n; ++i) d->addAtom(c->atom(perm[size_t(i)]));
  for (int k = 0; k < c->nBonds(); ++k) {
    S_BO b = c->bond(k);
    b.atomA = uint16_t(where[b.atomA]);
    b.atomB = uint16_t(where[b.atomB]);
    d->addBond(b);
  }
  d->flags = c->flags;
  d->calcConnectivity(0);
  Chemical copy(d);
  return copy->smiles(1024, -1).c_str();
}

struct Set {
  const char* path;
  int column;   // of blank- or tab-separated fields
  bool header;
};

std::vector<std::string> readColumn(const Set& set) {
  std::vector<std::string> out;
  std::istringstream all(testshell::readFile(set.path));
  std::string line;
  for (bool first = true; std::getline(all, line); first = false) {
    if (first && set.header) continue;
    std::istringstream fields(line);
    std::string f;
    for (int k = 0; k <= set.column && fields >> f; ++k)
      if (k == set.column) out.push_back(f);
  }
  return out;
}

class SmilesConsole : public testshell::ShellTest {};

TEST_F(SmilesConsole, KeywordsAndUniqueTextUnderRenumbering) {
  std::string console = chemConsolePath();
  if (console.empty() || access(console.c_str(), X_OK) != 0) {
#ifdef VKB_CONSOLE
    FAIL() << "the console is missing: " << console;
#else
    GTEST_SKIP() << "the console is not built";
#endif
  }
  const Set sets[] = {{kFirst5K, 0, false},
                      {"/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi", 1, false},
                      {"/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt", 0, true}};
  // The keywords of the function, each on one chemical.
  struct Case {
    const char* call;
    const char* printed;
  } cases[] = {
      {"Smiles('OCC')", "OCC"},
      {"Smiles('OCC', 'unique')", "CCO"},
      {"Smiles('c1ccccc1O', 'asis')", "C1=CC=CC=C1O"},
      {"Smiles('c1ccccc1O', 'topology')", "A1=AA=AA=A1A"},
      {"Smiles('c1ccccc1O', 'uniquetopology')", "AA1AAAAA1"},
      {"Smiles('N[C@@H](C)C(=O)O', 'unique')", "C[C@@H](C(O)=O)N"},
      {"Smiles('F/C=C/F')", "F/C=C/F"},
      {"Smiles('[Cl-].[Na+]', 'unique')", "[Na+].[Cl-]"},
  };
  std::string calls;
  for (const Case& c : cases) calls += std::string("test filter \"") + c.call + "\"\n";
  testshell::writeFile(home + "/calls.vek", calls);
  std::string errors;
  std::istringstream out(testshell::runIn(home, "'" + console + "' '" + home + "/calls.vek'", &errors));
  EXPECT_EQ("", errors);
  for (const Case& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(out, line)) << "the output ends before " << c.call;
    EXPECT_EQ(line, c.printed) << c.call;
  }

  std::mt19937 rng(86);
  for (const Set& set : sets) {
    SCOPED_TRACE(set.path);
    ASSERT_EQ(0, access(set.path, R_OK)) << set.path << " is missing: install rdkit-data";
    std::vector<std::string> lines = readColumn(set);
    ASSERT_FALSE(lines.empty()) << set.path;
    // Per molecule: the text as read, its unique text, the unique text of
    // another order's text and of the unique text itself.
    std::vector<std::string> kept, others;
    std::string script;
    for (const std::string& s : lines) {
      Chemical c(KivString(s.c_str()), nullptr);
      if (!c.data() || c->nAtoms() == 0 || s.find('\'') != std::string::npos) continue;
      std::string other = otherOrder(c, rng);
      std::string unique = c->smiles(6, -1).c_str();
      kept.push_back(unique);
      script += "test filter \"Smiles('" + s + "', 'unique')\"\n";
      script += "test filter \"Smiles('" + other + "', 'unique')\"\n";
      script += "test filter \"Smiles('" + unique + "', 'unique')\"\n";
    }
    ASSERT_FALSE(kept.empty());
    std::string path = home + "/smiles.vek";
    testshell::writeFile(path, script);
    std::istringstream printed(testshell::runIn(home, "'" + console + "' '" + path + "'", &errors));
    EXPECT_EQ("", errors);
    std::string line;
    int differ = 0;
    for (const std::string& want : kept) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::getline(printed, line)) << "the output ends before " << want;
        if (line != want && ++differ <= 5) ADD_FAILURE() << want << " printed as " << line << " (" << k << ")";
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace smiles_console_test
