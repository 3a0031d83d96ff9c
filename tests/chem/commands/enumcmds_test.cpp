// Tests of the enumerate verb through the command loop: libraries (the
// slots of the scaffold's R numbers, value columns R1 or R11/R12, the
// scaffold header of a single scaffold, the scaffold without R points),
// tautomers (several forms, one row for a chemical without tautomers, an
// empty item, index= numbers outside the array) and stereoisomers (open
// centres set both ways, center= limits, defined centres copied, the
// peer's counts over real compounds).
#include "chem/commands/enumcmds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/sourcedir.h"

namespace enumcmds_test {

std::string uniqueOf(ChemicalData* c) {
  char* s = chemical_as_smiles(c, true, false);
  std::string r = s ? s : "";
  std::free(s);
  return r;
}

std::string uniqueOf(const char* smiles) {
  ChemicalData* c = chemical_from_smiles(smiles, nullptr, 0);
  std::string r = uniqueOf(c);
  free_chemical(c);
  return r;
}

// The unique SMILES of the texts, sorted.
std::vector<std::string> sortedUniques(std::vector<const char*> texts) {
  std::vector<std::string> r;
  for (const char* t : texts) r.push_back(uniqueOf(t));
  std::sort(r.begin(), r.end());
  return r;
}

class EnumCmdTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void read(const char* name, const std::string& lines) {
    file(std::string(name) + ".smi", lines);
    run(("read smiles \"" + std::string(name) + ".smi\" name=\"" + name + "\"\n").c_str());
    ASSERT_NE(table(name), nullptr) << reported;
  }
  const S_VAPTAY* mols(const char* name) {
    const S_VATB* t = table(name);
    return t ? VekTable(const_cast<S_VATB*>(t)).findParrayColumnByName("mol", 1) : nullptr;
  }
  std::vector<std::string> sortedProducts(const char* name) {
    std::vector<std::string> r;
    const S_VAPTAY* p = mols(name);
    for (int i = 0; p && i < p->size; i++) r.push_back(uniqueOf(static_cast<ChemicalData*>(p->pt[i])));
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST_F(EnumCmdTest, LibraryOfEveryCombination) {
  read("S", "[R1]c1ccc([R2])cc1\n");
  read("X", "C methyl\nN amino\n");
  read("Y", "O\nF\nCl\n");
  run("enumerate library S.mol X Y\n");
  EXPECT_EQ(shape("T_enum"), "6: mol:P") << reported;
  EXPECT_EQ(sortedProducts("T_enum"), sortedUniques({"Cc1ccc(O)cc1", "Nc1ccc(O)cc1", "Cc1ccc(F)cc1", "Nc1ccc(F)cc1",
                                                     "Cc1ccc(Cl)cc1", "Nc1ccc(Cl)cc1"}));
  const S_VATB* t = table("T_enum");
  ASSERT_EQ(t->nHeader, 1);
  EXPECT_NE(std::string(static_cast<const S_VAST*>(t->tb[t->nCol])->vu).find("M  END"), std::string::npos);
}

TEST_F(EnumCmdTest, ValueArraysNameTheirColumnsBySlot) {
  read("S", "[R1]c1ccc([R2])cc1\n");
  read("X", "C methyl 15\nN amino 16\n");
  read("Y", "O hydroxy\nF fluoro\n");
  run("enumerate library S.mol X X.B X.C Y Y.B name=\"lib\"\n");
  EXPECT_EQ(shape("lib"), "4: mol:P R11:S R12:S R2:S") << reported;
  // Each row's values are those of the substituents its product took.
  const S_VAPTAY* p = mols("lib");
  ASSERT_NE(p, nullptr);
  std::string r11 = cells("lib", "R11"), r2 = cells("lib", "R2");
  for (int i = 0; i < p->size; i++) {
    const std::string product = uniqueOf(static_cast<ChemicalData*>(p->pt[i]));
    const std::string methyl = product.find('C') != std::string::npos && product.find('N') == std::string::npos
                                   ? "methyl"
                                   : "amino";
    EXPECT_NE(r11.find(methyl), std::string::npos) << product;
  }
  EXPECT_EQ(std::count(r2.begin(), r2.end(), '|'), 3);
  EXPECT_NE(r2.find("hydroxy"), std::string::npos);
}

TEST_F(EnumCmdTest, SlotsFollowTheRNumbers) {
  // R1 and R3 only: the second argument goes to R3, slot 2 stays empty.
  read("S", "[R1]C1CC([R3])C1\n");
  read("X", "N\n");
  read("Y", "Cl\nBr\n");
  run("enumerate library S.mol X Y\n");
  EXPECT_EQ(sortedProducts("T_enum"), sortedUniques({"NC1CC(Cl)C1", "NC1CC(Br)C1"})) << reported;
}

TEST_F(EnumCmdTest, TheScaffoldsStoredFilterIsTheDefault) {
  read("S", "[R1]C1CC1\n");
  read("X", "N\nCl\nI\n");
  // NC1CC1 57, ClC1CC1 76.5, IC1CC1 168.
  run("link group S.mol filter=\"MolWeight < 100\"\nenumerate library S.mol X\n");
  EXPECT_EQ(sortedProducts("T_enum"), sortedUniques({"NC1CC1", "ClC1CC1"})) << reported;
  // filter= given wins over the stored one.
  run("enumerate library S.mol X filter=\"MolWeight > 100\"\n");
  EXPECT_EQ(sortedProducts("T_enum"), sortedUniques({"IC1CC1"})) << reported;
}

TEST_F(EnumCmdTest, CountsAndCombinationsReachTheService) {
  read("S", "[R1]c1ccc([R2])cc1\n");
  read("X", "C\nN\n");
  read("Y", "O\nF\n");
  run("enumerate library S.mol X Y number=3\n");
  EXPECT_EQ(shape("T_enum"), "3: mol:P") << reported;
  // The third combination, the first list varying fastest: C with F.
  run("enumerate library S.mol X Y index=3\n");
  EXPECT_EQ(sortedProducts("T_enum"), sortedUniques({"Cc1ccc(F)cc1"})) << reported;
  // simple: the lists in lockstep.
  run("enumerate library S.mol X Y simple\n");
  EXPECT_EQ(sortedProducts("T_enum"), sortedUniques({"Cc1ccc(O)cc1", "Nc1ccc(F)cc1"})) << reported;
}

TEST_F(EnumCmdTest, TwoScaffoldsShareOneTableWithoutHeader) {
  read("S", "[R1]C1CC1\n[R1]c1ccccc1\n");
  read("X", "N\nO\n");
  run("enumerate library S.mol X\n");
  EXPECT_EQ(shape("T_enum"), "4: mol:P") << reported;
  EXPECT_EQ(table("T_enum")->nHeader, 0);
}

TEST_F(EnumCmdTest, WrongLibraryArguments) {
  read("B", "c1ccccc1\n");
  run("enumerate library B.mol B.mol\n");
  EXPECT_NE(reported.find("No R-group points in scaffold"), std::string::npos) << reported;
  EXPECT_EQ(table("T_enum"), nullptr);
  read("S", "[R1]C1CC1\n");
  read("X", "N\n");
  run("taken = 3\nenumerate library S.mol X.mol name=\"taken\"\n");
  EXPECT_NE(reported.find("cannot create result table 'taken'"), std::string::npos) << reported;
  run("enumerate library\n");
  EXPECT_NE(reported.find("enumerate library scaffold R1"), std::string::npos) << reported;
  run("enumerate\n");
  EXPECT_NE(reported.find("Syntax:\n  enumerate tautomer r chem_array"), std::string::npos) << reported;
}

TEST_F(EnumCmdTest, TautomersOfEachItem) {
  read("T", "Oc1ccccn1 hydroxypyridine\nCC(=O)CC(=O)C acac\nC methane\nxx(\n");
  run("enumerate tautomer T.mol\n");
  const S_VATB* t = table("T_tauto");
  ASSERT_NE(t, nullptr) << reported;
  std::string idx = cells("T_tauto", "idx");
  // Two or more rows for each of the first two, one for methane, one
  // (empty) for the unreadable item.
  EXPECT_GE(std::count(idx.begin(), idx.end(), '0'), 2) << idx;
  EXPECT_GE(std::count(idx.begin(), idx.end(), '1'), 2) << idx;
  EXPECT_EQ(std::count(idx.begin(), idx.end(), '2'), 1) << idx;
  EXPECT_EQ(std::count(idx.begin(), idx.end(), '3'), 1) << idx;
  EXPECT_NE(printed.find(" Info> 2 compounds have more than one tautomer\n"), std::string::npos) << printed;
}

TEST_F(EnumCmdTest, LabelColoursTheGroupsOfSourceRows) {
  read("T", "Oc1ccccn1 hp\nC methane\n");
  run("enumerate tautomer T.mol label\n");
  const S_VATB* t = table("T_tauto");
  ASSERT_NE(t, nullptr) << reported;
  ASSERT_NE(t->rowex, nullptr);
  std::string labels;
  for (int i = 0; i < t->nRow; i++) labels += std::to_string(static_cast<const S_ROW_EX*>(t->rowex)[i].label);
  EXPECT_EQ(labels, "334");
  // The first form of a group is numbered even without a name; the
  // source chemical, whose record the table does not share, is not.
  const S_VAPTAY* p = mols("T_tauto");
  EXPECT_STREQ(chemical_get_name_const(static_cast<ChemicalData*>(p->pt[0])), "_t1");
  EXPECT_STREQ(chemical_get_name_const(static_cast<ChemicalData*>(mols("T")->pt[0])), "");
}

TEST_F(EnumCmdTest, FilterRulesSkipTautomers) {
  // The rule file's first column: forms with a carbonyl are skipped.
  file("TAUTOFILTER.tab", "smarts\n[#8;X1]=[#6]\n");
  read("T", "Oc1ccccn1\n");
  run(("s_vekhome = \"" + home + "\"\nenumerate tautomer T.mol filter\n").c_str());
  EXPECT_EQ(cells("T_tauto", "idx"), "0") << reported;
  EXPECT_NE(printed.find(" tautomers were skipped according to rules from TAUTOFILTER.tab\n"), std::string::npos)
      << printed;
  run("enumerate tautomer T.mol name=\"plain\"\n");
  EXPECT_EQ(cells("plain", "idx"), "0|0") << reported;
}

TEST_F(EnumCmdTest, TautomerIndexPassesOverPositionsOutside) {
  read("T", "C\nOc1ccccn1\n");
  run("I = {0 9 1}\nenumerate tautomer T.mol index=I name=\"one\"\n");
  EXPECT_EQ(cells("one", "idx"), "0") << reported;
}

TEST_F(EnumCmdTest, StereoisomersOfOpenCentres) {
  // Two open centres give four isomers; a defined centre is copied, as is
  // a chemical without centres.
  read("C", "CC(O)C(N)CC\nC[C@H](O)CC\nCCO\n");
  run("enumerate chiral C.mol\n");
  EXPECT_EQ(cells("T_stereo", "idx"), "0|0|0|0|1|2") << reported;
  EXPECT_NE(printed.find(" Info> 1 compounds have CHIRAL centers with 'EITHER' or 'unset' bond types, 2 compounds "
                         "have no chirality or defined chirality\n"),
            std::string::npos)
      << printed;
  // center=1 is below the count of two: the chemical is copied unchanged.
  run("enumerate chiral C.mol center=1 name=\"limited\"\n");
  EXPECT_EQ(cells("limited", "idx"), "0|1|2") << reported;
  EXPECT_NE(reported.find(" Warning> all UP or DOWN chiral bonds are ignored."), std::string::npos) << reported;
}

TEST_F(EnumCmdTest, StereoisomerCountsOfThePeer) {
  // The first 40 NCI compounds (rdkit-data) with one to three open
  // centres, by the peer (python3-rdkit): rows per compound equal its
  // stereoisomer count, except where our rules differ on purpose.
  const char* set = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  std::FILE* probe = std::fopen(set, "r");
  ASSERT_NE(probe, nullptr) << set << " is missing: install rdkit-data";
  std::fclose(probe);
  const std::string cmd = "/usr/bin/python3 " + testsource::sourceDir() + "/tools/chem/peer_stereo.py " + set + " 40";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> smiles;
  std::vector<int> peer;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream f(line);
    std::string s;
    int centres = 0, bonds = 0, n = 0;
    if (f >> s >> centres >> bonds >> n) smiles.push_back(s), peer.push_back(n);
  }
  ASSERT_EQ(pclose(p), 0) << "python3-rdkit is needed";
  ASSERT_EQ(smiles.size(), 40u);
  // Our counts where the rules differ: only centres are set, not open
  // double bonds (the oxime); every one of the 2^c assignments is kept,
  // also when equivalent centres make two of them one molecule (the peer
  // keeps 3 of 4). A sulfoxide sulphur is a centre for both.
  const std::map<std::string, int> ours = {
      {"ON=C(CC1=CC=CC=C1)[CH](C#N)C2=CC=CC=C2", 2},
      {"CCCC[CH](CC)CN(C[CH](CC)CCCC)N=O", 4},
      {"C[CH](O)C1=CC=C(OC2=CC=C(C=C2)[CH](C)O)C=C1", 4},
      {"N[CH](CCCCCC[CH](N)C(O)=O)C(O)=O", 4},
      {"CC(=O)C[CH](SCCSCCS[CH](CC(C)=O)C1=CC=CC=C1)C2=CC=CC=C2", 4},
  };
  std::string lines;
  for (const std::string& s : smiles) lines += s + "\n";
  read("N", lines);
  run("enumerate chiral N.mol\n");
  std::vector<int> rows(smiles.size(), 0);
  std::istringstream idx(cells("T_stereo", "idx"));
  for (std::string v; std::getline(idx, v, '|');) {
    const int k = std::atoi(v.c_str());
    if (k >= 0 && k < int(rows.size())) rows[size_t(k)]++;
  }
  int different = 0;
  for (size_t k = 0; k < smiles.size(); k++) {
    auto own = ours.find(smiles[k]);
    different += own != ours.end();
    EXPECT_EQ(rows[k], own != ours.end() ? own->second : peer[k]) << smiles[k] << " (peer " << peer[k] << ")";
  }
  EXPECT_EQ(different, int(ours.size()));
}

}  // namespace enumcmds_test

namespace enumcmds_test {

// What the peer (python3-rdkit) reads in each text: the formula with
// hydrogens (tools/chem/peer_formulas.py) and the net charge
// (tools/chem/peer_smiles.py); "none" for a text it cannot read.
std::vector<std::string> peerKeys(const std::string& home, const std::vector<std::string>& texts) {
  std::string input;
  for (const std::string& t : texts) input += t + "\n";
  testshell::writeFile(home + "/forms.smi", input);
  std::string errors;
  const std::string formulas = testshell::runIn(
      home, "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/chem/peer_formulas.py' forms.smi 0", &errors);
  EXPECT_EQ(errors, "") << "install python3-rdkit";
  const std::string charges = testshell::runIn(
      home, "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/chem/peer_smiles.py' --counts < forms.smi", &errors);
  EXPECT_EQ(errors, "") << "install python3-rdkit";
  std::vector<std::string> keys;
  std::istringstream f(formulas), q(charges);
  for (std::string fl, ql; std::getline(f, fl) && std::getline(q, ql);) {
    std::vector<std::string> cols;
    std::istringstream c(fl);
    for (std::string col; std::getline(c, col, '\t');) cols.push_back(col);
    std::istringstream w(ql);
    std::string heavy, charge;
    w >> heavy >> charge;
    keys.push_back(cols.size() < 2 || cols[1] == "none" || heavy == "none" ? "none" : cols[1] + " q" + charge);
  }
  EXPECT_EQ(keys.size(), texts.size());
  keys.resize(texts.size(), "none");
  return keys;
}

// Every tautomer and stereoisomer the enumerators list, written as the
// Smiles function writes it and as unique SMILES, is a molecule the peer
// reads with the formula and net charge of its source: no cumulene of a
// 1,3-diketone, no carbon of five bonds next to a tert-butyl group, no
// ring nitrogen that loses its hydrogen in the aromatic text. The sources:
// acetylacetone, guanine and the first NCI molecules of rdkit-data whose
// bracket atoms say more than their element (a bare "[S]" or "[I]" is a
// radical to the peer).
TEST_F(EnumCmdTest, EveryListedFormIsAMoleculeOfTheSourcesFormula) {
  const char* nci = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  ASSERT_EQ(access(nci, R_OK), 0) << nci << " is missing: install rdkit-data";
  std::vector<std::string> sources = {"CC(=O)CC(=O)C", "O=c1[nH]c(N)nc2[nH]cnc12"};
  std::ifstream in(nci);
  const std::regex bare("\\[[A-Z][a-z]?\\]");
  for (std::string line; std::getline(in, line) && sources.size() < 600;) {
    const std::string text = line.substr(0, line.find_first_of(" \t"));
    if (!text.empty() && !std::regex_search(text, bare)) sources.push_back(text);
  }
  std::string lines;
  for (const std::string& s : sources) lines += s + "\n";
  read("Nci", lines);
  run("enumerate tautomer Nci.mol\nenumerate chiral Nci.mol\n");
  std::vector<std::string> texts = sources;
  std::vector<size_t> from;
  for (const char* name : {"T_tauto", "T_stereo"}) {
    const S_VAPTAY* p = mols(name);
    ASSERT_NE(p, nullptr) << name << ": " << reported;
    std::istringstream idx(cells(name, "idx"));
    std::vector<size_t> sourceOf;
    for (std::string k; std::getline(idx, k, '|');) sourceOf.push_back(static_cast<size_t>(std::stoi(k)));
    ASSERT_EQ(sourceOf.size(), static_cast<size_t>(p->size)) << name;
    for (int i = 0; i < p->size; i++) {
      ChemicalData* c = static_cast<ChemicalData*>(p->pt[i]);
      ASSERT_LT(sourceOf[static_cast<size_t>(i)], sources.size());
      // A carbon of two double bonds is no tautomer of a structure
      // without one (the formula alone does not tell).
      for (int a = 0; a < c->nAtoms(); a++) {
        const S_KIV_AT& x = c->atom(a);
        int doubles = 0;
        for (int k = 0; k < x.nNbr; k++) doubles += x.nbrType(k) == BT_DOUBLE;
        EXPECT_TRUE(x.element() != EL_C || doubles < 2 || sources[sourceOf[static_cast<size_t>(i)]].find("=C=") !=
                                                                    std::string::npos)
            << sources[sourceOf[static_cast<size_t>(i)]] << " listed " << uniqueOf(c);
      }
      texts.push_back(c->smiles(0x504, -1).c_str());
      from.push_back(sourceOf[static_cast<size_t>(i)]);
      texts.push_back(uniqueOf(c));
      from.push_back(sourceOf[static_cast<size_t>(i)]);
    }
  }
  const std::vector<std::string> keys = peerKeys(home, texts);
  int forms = 0;
  for (size_t k = sources.size(); k < texts.size(); k++) {
    const std::string& source = sources[from[k - sources.size()]];
    const std::string& want = keys[from[k - sources.size()]];
    if (want == "none") continue;
    forms++;
    EXPECT_EQ(keys[k], want) << source << " listed " << texts[k];
  }
  EXPECT_GT(forms, 2000);
  std::printf("enumerated forms: %zu sources, %d texts read back\n", sources.size(), forms);
}

}  // namespace enumcmds_test
