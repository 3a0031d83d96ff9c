// The console's MolFormula over real SMILES sets (rdkit-data) against the
// formulas of the comparison peer (python3-rdkit, through
// tools/chem/peer_formulas.py): the element counts of the fragments' formulas
// together are the peer's, deuterium and tritium counted as hydrogen and "X"
// as the peer's pseudo atoms, and each fragment's groups come in this
// model's order (C, H, then by first letter and element code).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/elements.h"
#include "tests/chem/model/peerformulas.h"
#include "tests/chem/model/consolepath.h"
#include "tests/engine/testshell.h"

namespace formula_console_test {

struct Group {
  int code;  // element code of the symbol; 0 for "X"
  int count;
};

// The element code of a symbol as the formula writes it.
int codeOf(const std::string& symbol) {
  if (symbol == "X") return 0;
  for (int e = 1; e <= 116; ++e) {
    const char* s = Elements[e].symbol;
    std::string t(1, s[0]);
    if (s[1] != ' ' && s[1] != 0) t += s[1];
    if (t == symbol) return e;
  }
  return -1;
}

// The groups of one fragment's formula; false on a text that is no formula.
bool parseFormula(const std::string& text, std::vector<Group>& groups) {
  size_t i = 0;
  while (i < text.size()) {
    if (!std::isupper(static_cast<unsigned char>(text[i]))) return false;
    std::string symbol(1, text[i++]);
    if (i < text.size() && std::islower(static_cast<unsigned char>(text[i]))) symbol += text[i++];
    int count = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
      count = count * 10 + (text[i++] - '0');
    Group g{codeOf(symbol), count ? count : 1};
    if (g.code < 0) return false;
    groups.push_back(g);
  }
  return !groups.empty();
}

// The place of a group in the order: C, H, then by first letter and code,
// "X" last.
std::pair<int, int> rank(const Group& g) {
  if (g.code == 6) return {0, 0};
  if (g.code == 1) return {1, 0};
  if (g.code == 0) return {3, 0};
  return {2, Elements[g.code].symbol[0] * 1000 + g.code};
}

// Sums the fragments' counts by element (hydrogen isotopes as hydrogen);
// an empty text when the formula is well formed and ordered, else why not.
std::string check(const std::string& formula, std::map<int, int>& counts) {
  std::istringstream parts(formula);
  std::string part;
  while (std::getline(parts, part, '.')) {
    std::vector<Group> groups;
    if (!parseFormula(part, groups)) return "not a formula: " + part;
    for (size_t k = 0; k < groups.size(); ++k) {
      if (k && !(rank(groups[k - 1]) < rank(groups[k]))) return "out of order: " + part;
      int code = groups[k].code;
      counts[code == 115 || code == 116 ? 1 : code] += groups[k].count;
    }
  }
  return "";
}

std::string text(const std::map<int, int>& counts) {
  std::string t;
  for (const auto& zn : counts)
    t += std::to_string(zn.first) + ":" + std::to_string(zn.second) + " ";
  return t;
}

TEST(FormulaOrder, GroupsAreCheckedInTheirOrder) {
  std::map<int, int> counts;
  EXPECT_EQ("", check("C2H6O", counts));
  EXPECT_EQ(6, counts[1]);
  EXPECT_EQ("", check("CCl4.ClNa.SiS.D2O.CH3X", counts));
  EXPECT_NE("", check("CaCl", counts));
  EXPECT_NE("", check("HC", counts));
  EXPECT_NE("", check("SSi", counts));
  EXPECT_NE("", check("XC", counts));
  EXPECT_NE("", check("C2h6", counts));
}

class FormulaConsole : public testshell::ShellTest {};

TEST_F(FormulaConsole, ElementCountsOfThePeerInThisOrder) {
  std::string console = peerformulas::requireConsole();
  if (console.empty()) GTEST_SKIP() << "the console is not built beside the test programs";
  std::vector<std::vector<peerformulas::Molecule>> ofSets =
      peerformulas::peerMoleculesOfSets(home, __FILE__);
  for (size_t k = 0; k < ofSets.size(); ++k) {
    const peerformulas::Set& set = peerformulas::sets[k];
    SCOPED_TRACE(set.path);
    const std::vector<peerformulas::Molecule>& molecules = ofSets[k];
    std::istringstream printed(peerformulas::consoleAnswers(home, console, "MolFormula", molecules));
    for (const peerformulas::Molecule& m : molecules) {
      std::string ours;
      ASSERT_TRUE(std::getline(printed, ours)) << "the output ends before " << m.smiles;
      if (!m.known) continue;  // the peer rejects the text
      std::map<int, int> counts;
      std::string why = check(ours, counts);
      EXPECT_EQ("", why) << m.smiles << ": " << ours;
      if (!why.empty()) continue;
      std::map<int, int> want = m.counts;
      want[1] += peerformulas::knownDifference(m.smiles);
      if (want[1] == 0) want.erase(1);
      EXPECT_EQ(text(want), text(counts)) << m.smiles << ": " << ours;
    }
  }
}

}  // namespace formula_console_test
