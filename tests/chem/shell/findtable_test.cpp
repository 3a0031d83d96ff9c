// find table over the 100 ChEMBL molecules of rdkit-data's NIBR sample
// (read smiles) and small fixtures: the hits of every search mode as
// counts, marks and result tables, file sources read through their index,
// the messages of wrong use, and the substructure hits held to the two
// comparison peers (python3-rdkit and python3-openbabel, through
// tools/chem/peer_matches.py) where both agree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/chem/smiles/peerdifferences.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace findtable_test {

const char kSample[] =
    "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv";
const char kGroups[] = "/usr/share/RDKit/Data/FunctionalGroups.txt";
const unsigned kSelected = 0x20000000u, kHidden = 0x8000000u;

class FindTableTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, access(kSample, R_OK)) << kSample << " is missing: install rdkit-data";
    std::ifstream in(kSample);
    std::stringstream all;
    all << in.rdbuf();
    file("s.csv", all.str());
    // The same molecules as a SMILES file: SMILES and ChEMBL id per line.
    std::istringstream lines(all.str());
    std::string line, smi;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      size_t a = line.find(','), b = line.find(',', a + 1);
      smi += line.substr(a + 1, b - a - 1) + " " + line.substr(b + 1) + "\n";
    }
    file("s.smi", smi);
    run("read smiles \"s.csv\" separator=\",\" header\n");
    ASSERT_NE(nullptr, table("s")) << reported;
    ASSERT_EQ(100, table("s")->nRow);
  }
  int iOut() {
    std::string v = value("i_out");
    return v.rfind("i ", 0) == 0 ? std::stoi(v.substr(2)) : -1;
  }
  // The 1-based rows of table whose flags hold bits.
  std::string rowsWith(const char* name, unsigned bits) {
    const S_VATB* t = table(name);
    std::string s;
    for (int i = 0; t && t->ms && i < t->nRow; i++)
      if (static_cast<unsigned>(t->ms[i]) & bits) s += (s.empty() ? "" : " ") + std::to_string(i + 1);
    return s;
  }
};

TEST_F(FindTableTest, CountsOfEverySearch) {
  struct Case {
    const char* command;
    int hits;
  };
  const Case cases[] = {
      {"find table s sstructure \"c1ccccc1\" only", 86},
      {"find table s sstructure \"c1ccccc1\" exclude=\"[Cl]\" only", 69},
      {"find table s sstructure \"[Cl]\" only", 18},
      {"find table s sstructure \"[Cl]\" filter=\">= 2\" only", 7},
      {"find table s sstructure \"[Cl]\" filter=\"== 1\" only", 11},
      // The peer counts 58: this model keeps the 4-quinolone of row 34
      // non-aromatic (see tests/chem/fingerprints/pharm2d_test.cpp).
      {"find table s sstructure \"N~~(3-5)O\" only", 59},
      {"find table s sstructure \"N~~(1-2)O\" only", 63},
      {"find table s sstructure \"c1ccccc1\" number=3 only", 3},
      {"find table s sstructure \"c1ccccc1\" number=-1 only", 86},
      // An unreadable pattern is dropped; the readable one searches.
      {"find table s sstructure pats only", 86},
      // No mode: the row condition alone.
      {"find table s query=\"molregno < 500000\" only", 24},
      {"find table s sstructure \"c1ccccc1\" query=\"molregno < 500000\" only", 22},
      {"find table filename=\"s.smi\" smiles sstructure \"c1ccccc1\" only", 86},
      {"find table filename=\"s.smi\" smiles sstructure \"c1ccccc1\" exclude=\"[Cl]\" only", 69},
      {"find table filename=\"s.smi\" smiles sstructure \"[Cl]\" filter=\">= 2\" only", 7},
      {"find table filename=\"s.smi\" smiles sstructure \"N~~(1-2)O\" only", 63},
      {"find table s similarity \"Fc1ccc(c(Cl)c1Cl)n2nnnc2Cc3cccnc3\" 1 only", 100},
  };
  run("pats = {\"C(\", \"c1ccccc1\"}\n");
  for (const Case& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(c.hits, iOut()) << c.command << "\n" << reported;
  }
  // The count of the condition alone, worked out from the table.
  const S_VATB* t = table("s");
  int below = 0;
  for (int k = 0; k < t->nCol; k++)
    if (std::string(static_cast<const S_VAANY*>(t->tb[k])->name).find("molregno") != std::string::npos)
      for (int i = 0; i < t->nRow; i++) below += static_cast<const S_VAIIAY*>(t->tb[k])->pt[i] < 500000;
  run("find table s query=\"molregno < 500000\" only\n");
  EXPECT_EQ(below, iOut());
}

TEST_F(FindTableTest, ResultTablesAndMessages) {
  struct Case {
    const char* command;
    const char* reported;  // a text that the messages hold
    const char* result;    // the result table and its rows, or null
    int rows;
  };
  const Case cases[] = {
      {"find table s sstructure \"c1ccccc1\" select", " Info> 86 hits selected in s", nullptr, 0},
      {"find table s sstructure \"[Xe]\"", " Info> no hits found", nullptr, 0},
      {"find table s exact", "Syntax:\n find table {<T_table>|filename=<s_file>}", nullptr, 0},
      {"find table s similarity \"C(\"", "Syntax:\n find table", nullptr, 0},
      {"find table s sstructure \"c1ccccc1\" name=\"s\"",
       " Warning> result table name 's' is the same as source table. Auto-renaming to 's_1'", "s_1", 86},
      {"find table s sstructure \"c1ccccc1\" name=\"benz\"", " Info> 86 hits stored into benz", "benz", 86},
      {"find table s sstructure \"[Cl]\" filter=\">= 2\" name=\"benz\" append", " Info> 7 hits stored into benz",
       "benz", 93},
      {"find table filename=\"s.smi\" smiles sstructure \"[Cl]\" filter=\">= 2\" name=\"cl2\"",
       " Info> 7 hits stored into cl2", "cl2", 7},
      {"find table s sstructure \"[Cl]\" filter=\"; delete s\"", "in filter expression: ; delete s.", nullptr, 0},
      {"find table s query=\"nosuchcolumn > 1\"", "in filter expression: ", nullptr, 0},
      {"find table filename=\"missing.smi\" smiles sstructure \"C\"", "can not open file missing.smi for reading.",
       nullptr, 0},
      {"find table sstructure \"C\"", "no source table specified.", nullptr, 0},
  };
  for (const Case& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_NE(std::string::npos, (printed + reported).find(c.reported)) << c.command << "\n" << printed << reported;
    if (c.result) {
      ASSERT_NE(nullptr, table(c.result)) << c.command;
      EXPECT_EQ(c.rows, table(c.result)->nRow) << c.command;
    }
  }
  // The page-given filter text was never run as a command.
  EXPECT_NE(nullptr, table("s"));
  // A file's hits keep the file's columns, the chemical first.
  EXPECT_EQ("7: mol:P A:S", shape("cl2"));
}

TEST_F(FindTableTest, MarksOnVisitedRows) {
  run("find table s sstructure \"[Cl]\" filter=\">= 2\" select\n");
  const std::string twoCl = rowsWith("s", kSelected);
  EXPECT_EQ(7, std::count(twoCl.begin(), twoCl.end(), ' ') + 1);
  // number= stops after the third hit: later rows keep their marks.
  run("find table s sstructure \"c1ccccc1\" number=3 select\n");
  const std::string marked = rowsWith("s", kSelected);
  std::istringstream first(marked);
  int a = 0, b = 0, c = 0, next = 0;
  first >> a >> b >> c;
  EXPECT_EQ(3, iOut());
  // Rows up to the third hit hold only the hits; the 2-chlorine rows after
  // it stay selected.
  std::istringstream rest(marked.substr(marked.find(std::to_string(c)) + std::to_string(c).size()));
  std::string after;
  for (std::istringstream all(twoCl); all >> next;)
    if (next > c) after += (after.empty() ? "" : " ") + std::to_string(next);
  std::string tail;
  for (int r; rest >> r;) tail += (tail.empty() ? "" : " ") + std::to_string(r);
  EXPECT_EQ(after, tail);
  // show hides every visited row and shows the hits; show off the reverse.
  run("find table s sstructure \"[Cl]\" filter=\">= 2\" show\n");
  EXPECT_NE(std::string::npos, printed.find(" Info> 7 hits shown in s")) << printed;
  const std::string hidden = rowsWith("s", kHidden);
  EXPECT_EQ(93, std::count(hidden.begin(), hidden.end(), ' ') + 1);
  run("find table s sstructure \"[Cl]\" filter=\">= 2\" show off\n");
  EXPECT_NE(std::string::npos, printed.find(" Info> 7 hits hidden in s")) << printed;
  EXPECT_EQ(twoCl, rowsWith("s", kHidden));
  // index= marks the listed rows without a search; rows outside are skipped.
  run("find table s select index={2, 5, 500}\n");
  EXPECT_EQ("2 5", rowsWith("s", kSelected));
  EXPECT_EQ(2, iOut());
  // only leaves the marks alone.
  run("find table s sstructure \"c1ccccc1\" select only\n");
  EXPECT_EQ("2 5", rowsWith("s", kSelected));
}

TEST_F(FindTableTest, SimilarityDistances) {
  run("find table s similarity \"Fc1ccc(c(Cl)c1Cl)n2nnnc2Cc3cccnc3\" 0. name=\"near\"\n");
  EXPECT_EQ("1: molregno:I smiles:P chemblid:S dist:R", shape("near")) << reported;
  EXPECT_EQ("349069", cells("near", "molregno"));
  EXPECT_EQ("0", cells("near", "dist"));
  run("find table s similarity \"Fc1ccc(c(Cl)c1Cl)n2nnnc2Cc3cccnc3\" 1 name=\"every\"\n");
  ASSERT_NE(nullptr, table("every"));
  EXPECT_EQ(100, table("every")->nRow);
  // One distance per row, in row order: the first is the reference itself.
  const std::string d = cells("every", "dist");
  EXPECT_EQ("0|", d.substr(0, 2));
  EXPECT_EQ(99u, std::count(d.begin(), d.end(), '|'));
  // The combined mode: substructure hits within the threshold.
  run("find table s sstructure similarity \"[Cl]\" \"Fc1ccc(c(Cl)c1Cl)n2nnnc2Cc3cccnc3\" 0. name=\"both\"\n");
  EXPECT_EQ("0", cells("both", "dist"));
  // Hits of a 2D pharmacophore query record their nearest distance too,
  // so the column lines up with the rows.
  run("find table s sstructure similarity \"N~~(1-2)O\" \"Fc1ccc(c(Cl)c1Cl)n2nnnc2Cc3cccnc3\" 1 name=\"ph\"\n");
  ASSERT_NE(nullptr, table("ph")) << reported;
  EXPECT_EQ(63, table("ph")->nRow);
  const std::string pd = cells("ph", "dist");
  EXPECT_EQ(62, std::count(pd.begin(), pd.end(), '|')) << pd;
}

TEST_F(FindTableTest, ExactStructures) {
  file("ala.smi",
       "N[C@@H](C)C(=O)O L\nN[C@H](C)C(=O)O D\nNC(C)C(=O)O rac\nC[C@H](N)C(=O)O Lrewritten\nNCC(=O)O gly\n");
  run("read smiles \"ala.smi\"\n");
  ASSERT_NE(nullptr, table("ala")) << reported;
  run("find table ala exact \"N[C@@H](C)C(=O)O\" name=\"any\"\n");
  ASSERT_NE(nullptr, table("any")) << reported;
  EXPECT_EQ(4, table("any")->nRow);
  run("find table ala exact \"N[C@@H](C)C(=O)O\" stereo name=\"same\"\n");
  ASSERT_NE(nullptr, table("same")) << reported;
  EXPECT_EQ(2, table("same")->nRow);
  // A table without chemicals: searches are refused, conditions work.
  file("plain.csv", "num,word\n1,x\n2,y\n3,z\n");
  run("read table \"plain.csv\" separator=\",\" header\n");
  ASSERT_NE(nullptr, table("plain")) << reported;
  run("find table plain sstructure \"C\"\n");
  EXPECT_NE(std::string::npos, reported.find("no molecular column found in the source")) << reported;
  run("find table plain query=\"num >= 2\" only\n");
  EXPECT_EQ(2, iOut());
  // The same as a file source: its rows without a chemical column.
  run("find table filename=\"plain.csv\" separator query=\"1 == 1\" name=\"pl\"\n");
  ASSERT_NE(nullptr, table("pl")) << reported;
  EXPECT_EQ(3, table("pl")->nRow);
  run("find table filename=\"plain.csv\" separator sstructure \"C\"\n");
  EXPECT_NE(std::string::npos, reported.find("no molecular column found in the source")) << reported;
}

TEST_F(FindTableTest, SubstructureHitsAgreeWithThePeers) {
  ASSERT_EQ(0, access(kGroups, R_OK)) << kGroups << " is missing: install rdkit-data";
  ASSERT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string here = __FILE__;
  std::string script = here.substr(0, here.rfind("tests/chem/")) + "tools/chem/peer_matches.py";
  auto ask = [&](const char* peer, const char* package) {
    std::string errors;
    std::string printed = testshell::runIn(
        home, "/usr/bin/python3 '" + script + "' --peer=" + peer + " '" + kSample + "' 1 '" + kGroups + "'",
        &errors);
    EXPECT_EQ("", errors) << "install " << package;
    return peerdifferences::readAnswers(printed);
  };
  const peerdifferences::PeerAnswers rdkit = ask("rdkit", "python3-rdkit");
  const peerdifferences::PeerAnswers babel = ask("openbabel", "python3-openbabel");
  ASSERT_EQ(100u, rdkit.molecules.size());
  ASSERT_EQ(rdkit.patterns, babel.patterns);
  ASSERT_EQ(100u, babel.molecules.size());
  int compared = 0;
  for (size_t j = 0; j < rdkit.patterns.size(); ++j) {
    const std::string& p = rdkit.patterns[j];
    if (p.find('"') != std::string::npos) continue;
    run(("find table s sstructure \"" + p + "\" select\n").c_str());
    const S_VATB* t = table("s");
    int hits = 0;
    for (size_t i = 0; i < 100; ++i) {
      const std::string& smiles = rdkit.molecules[i].first;
      const char r = rdkit.molecules[i].second[j], b = babel.molecules[i].second[j];
      const bool ours = static_cast<unsigned>(t->ms[i]) & kSelected;
      hits += ours;
      if (r != b || r == '-' || rdkit.molecules[i].second == "none") continue;
      ++compared;
      if (ours == (r == '1') || peerdifferences::isKnown(p, smiles)) continue;
      ADD_FAILURE() << p << " in " << smiles << ": ours " << ours << ", both peers " << r;
    }
    EXPECT_EQ(hits, iOut()) << p;
  }
  EXPECT_GT(compared, 3000);
}

TEST_F(FindTableTest, GroupsAndSalts) {
  file("small.smi", "Clc1ccccc1 chloro\nClc1ccccc1C tolyl\nCCN.Cl salt\nCCCl chain\n");
  run("read smiles \"small.smi\"\n");
  ASSERT_NE(nullptr, table("small")) << reported;
  struct Case {
    const char* command;
    int hits;
  };
  const Case cases[] = {
      {"find table small sstructure \"Clc1ccccc1\" only", 2},
      // group: the pattern's atoms keep the degrees drawn.
      {"find table small sstructure group \"Clc1ccccc1\" only", 1},
      {"find table small sstructure \"[Cl]\" only", 4},
      // salt: the counter-ion is not searched.
      {"find table small sstructure \"[Cl]\" salt only", 3},
      // The condition reads the chemical cell too.
      {"find table small query=\"Nof_Atoms(mol) > 5\" only", 2},
      {"find table small query=\"Nof_Atoms(mol) > 7\" sstructure \"[Cl]\" only", 1},
  };
  for (const Case& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(c.hits, iOut()) << c.command << "\n" << reported;
  }
  // A file source cannot be marked by rows: nothing happens, nothing is said.
  run("find table small sstructure \"[Cl]\" only\n");
  run("find table filename=\"small.smi\" smiles select index={1}\n");
  EXPECT_EQ(4, iOut());
  EXPECT_EQ(std::string::npos, reported.find("Error>")) << reported;
}

TEST_F(FindTableTest, AtomSelectionsArePatterns) {
  const char* ligand = "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2";
  ASSERT_EQ(0, access(ligand, R_OK)) << ligand << " is missing: install pdb2pqr-doc";
  run((std::string("read mol2 \"") + ligand + "\"\n").c_str());
  // The 70-atom ligand occurs in none of the sample; every row lies
  // within distance 1 of it, and within 0 of none.
  struct Case {
    const char* command;
    int hits;
  };
  const Case cases[] = {
      {"find table s sstructure a_*. only", 0},
      {"find table s similarity a_*. 1 only", 100},
      {"find table s similarity a_*. 0. only", 0},
      {"find table s sstructure \"c1ccccc1\" exclude=a_*. only", 86},
  };
  for (const Case& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(c.hits, iOut()) << c.command << "\n" << reported;
  }
}

}  // namespace findtable_test
