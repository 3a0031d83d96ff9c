// Tests of find pharmacophore through the command loop over the 47 cdk2
// ligands of rdkit-data (3D patterns of a ligand's atoms: one row per
// compound, every match from the highest RMSD down with all, the RMSD
// threshold, the queued sort, frame; 2D SMARTS patterns; the errors) and
// of the listing of the point types.
#include "chem/commands/ph4search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace ph4search_test {

// Where the rdkit-data package installs the ligands. SetUp fails the test when the file can't be
// opened, so a machine without the package shows failures rather than skipped tests.
const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

// Splits the text of a column at "|" and converts each cell with atof, so "1|2|2" gives {1, 2, 2}.
// A cell that isn't a number turns into 0, and empty text gives an empty vector. Callers that loop
// over the result therefore need their own check that there are rows.
std::vector<double> numbers(const std::string& cells) {
  std::vector<double> v;
  std::stringstream s(cells);
  std::string c;
  while (std::getline(s, c, '|')) v.push_back(std::atof(c.c_str()));
  return v;
}

class Ph4SearchTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    // A fatal failure in the base SetUp ends just that function, so it has to be tested here
    // before its state is used.
    if (HasFatalFailure()) return;
    std::ifstream in(kCdk2);
    ASSERT_TRUE(in) << "cdk2.sdf missing: install the package rdkit-data";
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    file("k.sdf", text);
    // The first ligand (a purine with two oxygens and an amino group) as a
    // molecular object.
    file("k1.sdf", text.substr(0, text.find("$$$$") + 5));
    // The same ligand is loaded twice in different forms: as a row of table k, which is searched,
    // and as the object that pattern selects atoms from. The search thus has at least one compound
    // that contains the pattern's own geometry.
    run("read table mol \"k.sdf\" name=\"k\" mute\nread mol \"k1.sdf\" mute\n");
    ASSERT_NE(table("k"), nullptr) << reported;
  }
  // Gives the columns a result should carry over from k, in k's order. The row count up to the
  // colon is cut off and " mol:P" is taken out, because results list mol first: "47: mol:P a:S"
  // becomes " a:S". The tests put their own row count and " mol:P" in front and the match columns
  // behind.
  std::string sourceColumns() {
    std::string s = shape("k");
    s = s.substr(s.find(':') + 1);
    const std::string mol = " mol:P";
    const size_t at = s.find(mol);
    if (at != std::string::npos) s.erase(at, mol.size());
    return s;
  }
  // Three atoms of the object read in SetUp. The object name is that of the first ligand in the
  // file, so the selection depends on which record comes first there.
  const char* pattern = "a_ZINC03814457.*/*/o1,o2,n5";
};

TEST_F(Ph4SearchTest, AllMatchesFromTheHighestRmsd) {
  run((std::string("find pharmacophore ") + pattern + " k.mol all name=\"pc\"\n").c_str());
  const S_VATB* t = table("pc");
  ASSERT_NE(t, nullptr) << reported;
  ASSERT_GT(t->nRow, 0);
  EXPECT_EQ(shape("pc"), std::to_string(t->nRow) + ": mol:P" + sourceColumns() +
                             " compound_N:I bestGroupRmsd:R mapping_N:I rmsd:R score:R");
  const std::vector<double> compound = numbers(cells("pc", "compound_N")), mapping = numbers(cells("pc", "mapping_N")),
                            rmsd = numbers(cells("pc", "rmsd")), best = numbers(cells("pc", "bestGroupRmsd"));
  // Lowest RMSD per compound number, collected in the first loop and compared with bestGroupRmsd
  // in a second one. Matches run from the highest RMSD down, so a compound's lowest value isn't
  // known until its last row.
  std::map<int, double> lowest;
  // Shows that at least one compound had two matches. Without it the checks on numbering and order
  // could pass without having run.
  bool several = false;
  for (size_t i = 0; i < rmsd.size(); i++) {
    const int c = int(compound[i]);
    // A row with the compound number of the row before continues that compound's matches; another
    // number starts again at match 1. Compounds 1, 1, 2 must therefore have the match numbers 1,
    // 2, 1.
    if (i > 0 && int(compound[i - 1]) == c) {
      several = true;
      EXPECT_EQ(mapping[i], mapping[i - 1] + 1) << i;
      EXPECT_LE(rmsd[i], rmsd[i - 1]) << i;
    } else {
      EXPECT_EQ(mapping[i], 1) << i;
    }
    // The count test is needed because operator[] inserts 0 for a new key, and min would then keep
    // 0 as the lowest.
    lowest[c] = lowest.count(c) ? std::min(lowest[c], rmsd[i]) : rmsd[i];
  }
  EXPECT_TRUE(several) << cells("pc", "compound_N");
  for (size_t i = 0; i < best.size(); i++) EXPECT_NEAR(best[i], lowest[int(compound[i])], 1e-5) << i;
  // The best-RMSD column carries the variable flag the table views key on.
  int col = -1;
  // col starts at -1, so a lookup that leaves it unset stops at the assertion below instead of
  // indexing tb with it.
  VekTable(const_cast<S_VATB*>(t)).findRarrayColumnByName("bestGroupRmsd", &col);
  ASSERT_GE(col, 0);
  EXPECT_NE(static_cast<const S_VAANY*>(t->tb[col])->flags & 0x2000u, 0u);
}

TEST_F(Ph4SearchTest, QueuedSortNamesTheMatchColumn) {
  // Composed only: the rows stay in compound order.
  run((std::string("find pharmacophore ") + pattern + " k.mol all name=\"pa\"\n").c_str());
  std::vector<double> compound = numbers(cells("pa", "compound_N"));
  for (size_t i = 1; i < compound.size(); i++) EXPECT_GE(compound[i], compound[i - 1]) << i;
  // Run: the table ends sorted by the best RMSD, then the match number.
  run((std::string("find pharmacophore ") + pattern + " k.mol all name=\"pb\" sort\n").c_str());
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  const std::vector<double> best = numbers(cells("pb", "bestGroupRmsd")), mapping = numbers(cells("pb", "mapping_N"));
  // Sorting must keep the row count. The loop below also relies on the two columns being equally
  // long.
  ASSERT_EQ(best.size(), compound.size());
  for (size_t i = 1; i < best.size(); i++) {
    EXPECT_GE(best[i], best[i - 1]) << i;
    // Comparing doubles exactly works here, since the rows of one compound repeat the same best
    // RMSD and equal text parses to equal values.
    if (best[i] == best[i - 1]) {
      EXPECT_GE(mapping[i], mapping[i - 1]) << i;
    }
  }
}

TEST_F(Ph4SearchTest, ThresholdAndColumns) {
  struct Case {
    const char* words;
    double threshold;  // every rmsd below it
    const char* columns;
  };
  // 3.4e38 is close to the largest float and serves as no limit. The case without words has to
  // stay first, because it sets the row count that the "0.05" case must stay below.
  const Case cases[] = {
      {"", 3.4e38, " rmsd:R score:R"},
      {"0.05", 0.05, " rmsd:R score:R"},
      {"0.05 all", 0.05, " compound_N:I bestGroupRmsd:R mapping_N:I rmsd:R score:R"},
  };
  int unlimited = 0;
  for (const Case& c : cases) {
    // The old result is deleted first, so a search that makes no table can't pass on the one from
    // the case before.
    run((std::string("delete ph4_res\nfind pharmacophore ") + pattern + " k.mol " + c.words + "\n").c_str());
    const S_VATB* t = table("ph4_res");
    ASSERT_NE(t, nullptr) << c.words << reported;
    EXPECT_EQ(shape("ph4_res"), std::to_string(t->nRow) + ": mol:P" + sourceColumns() + c.columns) << c.words;
    for (double r : numbers(cells("ph4_res", "rmsd"))) EXPECT_LT(r, c.threshold) << c.words;
    if (!*c.words) {
      unlimited = t->nRow;
    } else if (std::string(c.words) == "0.05") {
      // The threshold has to remove at least one row. The case with "all" isn't compared, as it
      // has a row per match and not per compound.
      EXPECT_LT(t->nRow, unlimited);
    }
  }
  // Frames have no score column: the queued sort takes the RMSD.
  run("delete ph4_res\nfind pharmacophore a_ZINC03814457.*/*/c6,c7,c8,n1,c9,n2,n3,c10,n4 k.mol frame sort\n");
  EXPECT_EQ(shape("ph4_res").find("score"), std::string::npos) << shape("ph4_res");
  EXPECT_NE(shape("ph4_res").find("rmsd:R"), std::string::npos) << shape("ph4_res") << reported;
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  const std::vector<double> rmsd = numbers(cells("ph4_res", "rmsd"));
  for (size_t i = 1; i < rmsd.size(); i++) EXPECT_GE(rmsd[i], rmsd[i - 1]) << i;
}

TEST_F(Ph4SearchTest, PurePointsKeepWholeCompounds) {
  // An acceptor and a donor point where the first ligand has its carbonyl
  // oxygen and amino nitrogen.
  file("q.sdf",
       "qpat\n                    3D\n\n  2  0  0  0  0  0            999 V2000\n"
       "    2.9988   -1.6999    0.0580 Qa  0  0  0  0  0  0  0  0  0  0  0  0\n"
       "   -2.1450    3.1670   -0.0070 Qd  0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n$$$$\n");
  run("read mol \"q.sdf\" mute\nfind pharmacophore a_qpat. k.mol frame\n");
  EXPECT_NE(reported.find(" Warning> Pattern contains pure pharmacophore points. Ignoring option 'split'\n"),
            std::string::npos)
      << reported;
  const S_VATB* t = table("ph4_res");
  ASSERT_NE(t, nullptr);
  // Needed before the first cells are compared: with no rows there would be no hit to look at.
  ASSERT_GT(t->nRow, 0);
  EXPECT_EQ(shape("ph4_res"), std::to_string(t->nRow) + ": mol:P" + sourceColumns() + " rmsd:R");
  // The hits are whole compounds: the first is the first ligand.
  EXPECT_EQ(cells("ph4_res", "mol").substr(0, 3), cells("k", "mol").substr(0, 3));
}

TEST_F(Ph4SearchTest, SmartsSearchesInTwoDimensions) {
  run("find pharmacophore \"c1ccccc1\" k.mol name=\"p2\"\n");
  const S_VATB* t = table("p2");
  ASSERT_NE(t, nullptr) << reported;
  EXPECT_GT(t->nRow, 0);
  // 47 is the number of ligands in k, so the benzene pattern must match some of them but not the
  // whole set.
  EXPECT_LT(t->nRow, 47);
  EXPECT_EQ(shape("p2"), std::to_string(t->nRow) + ": mol:P" + sourceColumns());
  EXPECT_NE(std::string(printed).find("  Info> " + std::to_string(t->nRow) + " hits found\n"), std::string::npos)
      << printed;
  // A plain array has no source columns.
  run("plain = k.mol\nfind pharmacophore \"c1ccccc1\" plain name=\"p3\"\n");
  // t still points to p2, so the search of the plain array must find as many hits as the search of
  // the table column.
  EXPECT_EQ(shape("p3"), std::to_string(t->nRow) + ": mol:P") << reported;
}

TEST_F(Ph4SearchTest, WrongArguments) {
  csvTable("v", "a,b\n1,2\n");
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"find pharmacophore\n", "Syntax:\n  find pharmacophore a_pattern. chemarray3D"},
      {"find pharmacophore \"c1ccccc1\"\n", "find pharmacophore s_sm chemarray2D [name=s_resName]"},
      {"find pharmacophore \"C((((\" k.mol\n", "Error in smarts: '"},
      {"find pharmacophore \"c1ccccc1\" v\n", "table 'v' does not contain chemical column"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
  }
  // Checked once after the loop: none of the four failing commands may leave a result under the
  // default name.
  EXPECT_EQ(table("ph4_res"), nullptr);
}

TEST_F(Ph4SearchTest, PointTypesListed) {
  run("show pharmacophore type\n");
  const GVector<Ph4TypeDesc>& types = ChemicalData::defaultPh4Types();
  ASSERT_GT(types.size(), 0);
  char line[512];
  // Name, code, smarts and color take at least 10 + 7 + 30 + 10 = 57 characters, while the rule
  // below the header has 55 dashes. The whole listing is compared exactly, so a change to a width
  // or to the rule in the command must be repeated here.
  std::snprintf(line, sizeof line, "%-10s%7s%-30s%-10s\n", "name", "code", "smarts", "color");
  std::string expected = line + std::string(55, '-') + "\n";
  for (int i = 0; i < types.size(); i++) {
    std::snprintf(line, sizeof line, "%-10s%7s%-30s%-10s\n", types[i].name.c_str(), types[i].code.c_str(),
                  types[i].smarts.c_str(), types[i].color.c_str());
    expected += line;
  }
  EXPECT_EQ(std::string(printed), expected);
  // The comparison above takes its expected text from the same type list as the command, so it
  // would also hold if a type were lost from that list. This line pins one entry by its text.
  EXPECT_NE(std::string(printed).find("[Qa]"), std::string::npos);
}

}  // namespace ph4search_test
