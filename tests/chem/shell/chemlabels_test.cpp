// Labels and colours of chemical arrays through the command loop: the
// set-label and delete-label forms and their messages, color chemical by
// fragment frequency and by a model's contributions, its off form, the
// colour scheme header of the table, the molecules' values copied back to
// the engine atoms, and the marking for per-atom prediction. This program
// has no display commands, so set label and color reach the chemical
// forms through the two entries below, as the display's commands hand a
// chemical array on.
#include "chem/shell/chemlabels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "engine/forcefield/energy/libframe.h"   // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "engine/shell/interp/cmwords.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tests/engine/testscript.h"

int vkSetLabel() {
  S_VAPTAY* chemicals = gecmptay(PT_MOL);
  return chemicals ? vkSetLabelChemical(chemicals) : 0;
}
int vkColor() { return fncmop(cm_chemical) ? vkColorChemical() : 0; }

namespace chemlabels_test {

const char kT[] = "mol\nCCO\nc1ccccc1\nCCN\n";
const char kPair[] = "mol\nCCO\nCCN\nCCC\nCCS\n";
const char kSame[] = "mol\nCCO\nCCO\nCCO\nCCO\n";

class ChemLabelsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    testshell::writeFile(home + "/t.smi", kT);
    testshell::writeFile(home + "/pair.smi", kPair);
    testshell::writeFile(home + "/same.smi", kSame);
  }
  void readTable(const char* file, const char* name) {
    run(("read smiles \"" + home + "/" + file + "\" name=\"" + name + "\" header\n").c_str());
    ASSERT_NE(row(name, 0), nullptr) << reported;
  }
  static S_VAPTAY* column(const char* table) {
    int type = 0;
    S_VAPTAY* p = static_cast<S_VAPTAY*>(fnimnaValue((std::string(table) + ".mol").c_str(), &type));
    return type == WD_PARRAY ? p : nullptr;
  }
  static ChemicalData* row(const char* table, int k) {
    S_VAPTAY* p = column(table);
    return p && k < p->size ? static_cast<ChemicalData*>(p->pt[k]) : nullptr;
  }
  static int sites(ChemicalData* c) { return c && c->texts ? c->texts->count : 0; }
  static void select(ChemicalData* c, std::vector<int> atoms) {
    for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~uint32_t(AT_MARKED);
    for (int i : atoms) c->atom(i).flags |= AT_MARKED;
  }
  // The atom values of a chemical, first to last.
  static std::vector<int> values(ChemicalData* c) {
    std::vector<int> v;
    for (int i = 0; i < c->nAtoms(); i++) v.push_back(c->atom(i).tolerance);
    return v;
  }
};

TEST_F(ChemLabelsTest, MessagesOfLabelAndColour) {
  readTable("t.smi", "T");
  if (HasFatalFailure()) return;
  const struct {
    const char* command;
    const char* printed;
    const char* reported;  // a part of it; null: nothing
  } cases[] = {
      {"set label T.mol \"hi\"\n", "", nullptr},
      {"set label T.mol T.B index={1,2}\n", "", "label array size mismatch [3 vs 2]"},
      {"set label T.mol {\"a\",\"b\"}\n", "", "label array size mismatch [2 vs 3]"},
      {"set label T.mol\n", "", "set label <chemarray> {s_label|S_label|P_ofRarray}"},
      {"delete label T.mol all\n", " Info> 0 lables deleted\n", nullptr},
      {"color chemical T.mol \"nosuchmodel\"\n", "",
       "color chemical {<chem_array>|<ms_>} {<s_modelName>|<P_model>} \n"},
      {"color chemical\n", "", "color chemical {<chem_array>|<ms_>} {<s_modelName>|<P_model>} \n"},
      {"color chemical T.mol\nprint T.molRainbow\n", "#fa8072/white/#00bfff \n", nullptr},
      {"color chemical T.mol occupancy off\nprint T.molRainbow\n", "white/#fa8072 \n", nullptr},
      {"color chemical T.mol rainbow=\"red/blue\"\nprint T.molRainbow\n", "red/blue \n", nullptr},
  };
  run("T.B = {\"x\",\"y\",\"z\"}\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    run(c.command);
    EXPECT_EQ(printed, c.printed);
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
    else EXPECT_EQ(reported, "");
  }
  EXPECT_EQ(sites(row("T", 0)), 0);
}

// A string labels the selected atoms of each listed row at their mean
// position; delete label takes the site of a selected atom away.
TEST_F(ChemLabelsTest, LabelsSitOnTheSelectedAtoms) {
  readTable("t.smi", "T");
  if (HasFatalFailure()) return;
  ChemicalData* ethanol = row("T", 0);
  ChemicalData* amine = row("T", 2);
  select(ethanol, {0, 1});
  select(amine, {2});
  run("set label T.mol {\"first\",\"third\"} index={1,3} color=\"red\"\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(sites(ethanol), 1);
  ASSERT_EQ(sites(amine), 1);
  EXPECT_EQ(sites(row("T", 1)), 0);
  const S_TEXT_ENTRY& e = (*ethanol->texts)[0];
  EXPECT_EQ(std::vector<int>(e.atoms.begin(), e.atoms.end()), (std::vector<int>{0, 1}));
  EXPECT_NE(e.text.find("first"), -1) << e.text.c_str();
  EXPECT_NE((*amine->texts)[0].text.find("third"), -1);
  // Rows out of range are skipped.
  run("set label T.mol \"x\" index={0,9}\n");
  EXPECT_EQ(reported, "");
  select(ethanol, {});
  select(amine, {});
  run("delete label T.mol\n");
  EXPECT_EQ(printed, " Info> 0 lables deleted\n");
  select(amine, {2});
  run("delete label T.mol\n");
  EXPECT_EQ(printed, " Info> 1 lables deleted\n");
  run("delete label T.mol all\n");
  EXPECT_EQ(printed, " Info> 1 lables deleted\n");
  // link marks the selected atoms with the label flag, clears the others.
  select(ethanol, {2});
  ethanol->atom(0).flags |= AT_APO;
  run("set label T.mol link\n");
  EXPECT_EQ(reported, "");
  EXPECT_FALSE(ethanol->atom(0).flags & AT_APO);
  EXPECT_TRUE(ethanol->atom(2).flags & AT_APO);
}

// A vector of values labels every atom whose value is not 0 (NaN
// included) with the value to two places; a vector of another length
// warns and leaves its row.
TEST_F(ChemLabelsTest, ValueVectorsLabelTheirAtoms) {
  readTable("t.smi", "T");
  if (HasFatalFailure()) return;
  run("P = Parray(rarray 3)\nP[1] = {0. 1.234 2.5}\nP[2] = {1. 2.}\n");
  ASSERT_EQ(reported, "");
  run("set label T.mol P\n");
  EXPECT_NE(reported.find(" Warning> labels size vs atom number mismatch for row 2\n"), std::string::npos)
      << reported;
  ChemicalData* ethanol = row("T", 0);
  ASSERT_EQ(sites(ethanol), 2);
  EXPECT_NE((*ethanol->texts)[0].text.find("1.23"), -1) << (*ethanol->texts)[0].text.c_str();
  EXPECT_EQ(std::vector<int>((*ethanol->texts)[0].atoms.begin(), (*ethanol->texts)[0].atoms.end()),
            std::vector<int>{1});
  EXPECT_NE((*ethanol->texts)[1].text.find("2.50"), -1);
  EXPECT_EQ(sites(row("T", 1)), 0);
  EXPECT_EQ(sites(row("T", 2)), 0);
  run("set label T.mol P index={1,2}\n");
  EXPECT_NE(reported.find("label array size mismatch [3 vs 2]"), std::string::npos) << reported;
}

// A fragment weighs the share of the chemicals holding it: the oxygen of
// ethanol among four chemicals of which only ethanol has an oxygen is
// paler than its carbons (held by all four), and paler than among four
// ethanols. off clears every value.
TEST_F(ChemLabelsTest, FragmentFrequencyColours) {
  readTable("pair.smi", "P");
  readTable("same.smi", "S");
  if (HasFatalFailure()) return;
  run("color chemical P.mol\ncolor chemical S.mol\n");
  EXPECT_EQ(reported, "");
  const std::vector<int> pair = values(row("P", 0));
  const std::vector<int> same = values(row("S", 0));
  ASSERT_EQ(pair.size(), 3u);
  EXPECT_GT(pair[0], pair[2]);
  EXPECT_GT(pair[2], 0);
  EXPECT_LT(pair[2], same[2]);
  EXPECT_EQ(values(row("S", 0)), values(row("S", 1)));
  run("color chemical P.mol off\n");
  EXPECT_EQ(values(row("P", 0)), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(values(row("P", 1)), (std::vector<int>{0, 0, 0}));
}

// A fingerprint model spreads its prediction over the atoms its features
// cover; with occupancy every feature weighs 1. A model without a
// fingerprint definition gives no contributions.
TEST_F(ChemLabelsTest, ModelContributions) {
  const char* nci = "/usr/share/RDKit/Data/NCI/first_200.props.sdf";
  ASSERT_EQ(access(nci, R_OK), 0) << nci << " missing (package rdkit-data)";
  setLogical("l_info", 0);
  run((std::string("read table \"") + nci + "\" name=\"s\"\nlearn s.CLOGP\ncolor chemical s.mol CLOGPpred\n").c_str());
  ASSERT_EQ(reported, "");
  std::vector<std::vector<int>> weighted, occupied;
  for (int k = 0; k < 5; k++) weighted.push_back(values(row("s", k)));
  run("color chemical s.mol CLOGPpred occupancy\n");
  ASSERT_EQ(reported, "");
  for (int k = 0; k < 5; k++) occupied.push_back(values(row("s", k)));
  int coloured = 0;
  for (const std::vector<int>& v : weighted)
    for (int x : v) coloured += x != 0;
  EXPECT_GT(coloured, 0);
  EXPECT_NE(weighted, occupied);
  ASSERT_NE(csvTable("w", "a,y\n1.5,2.5\n2.5,4.5\n3.5,7.5\n4.5,8.5\n5.5,11.5\n6.5,12.5\n"), nullptr);
  run("learn w.y name=\"lin\"\n");
  int type = 0;
  ASSERT_NE(fnimnaValue("lin", &type), nullptr) << reported;
  run("color chemical s.mol lin\n");
  EXPECT_NE(reported.find(" Warning> this type of model does not support fragment contributions\n"), std::string::npos)
      << reported;
}

// Molecules are coloured through chemicals made of them; the values come
// back to the engine atoms as value / 65533.
TEST_F(ChemLabelsTest, MoleculesReceiveTheValues) {
  ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
  run("build smiles \"CCO\" name=\"L\"\n");
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob, nullptr) << reported;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->uVal = -1;
  run("color chemical a_L.* pharmacophore\n");
  EXPECT_NE(printed.find(" Info> use Rarray( as_ ) to get atom color values\n"), std::string::npos) << printed;
  run("color chemical a_L.*\n");
  EXPECT_NE(printed.find(" Info> use Rarray( as_ ) to get atom color values\n"), std::string::npos);
  int heavy = 0, coloured = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    EXPECT_GE(a->uVal, 0) << a->name;
    EXPECT_LE(a->uVal, 1) << a->name;
    // The carbons and the oxygen; hydrogens and the virtual atoms of the
    // build are not in the chemical and stay 0.
    if (a->name[0] == 'c' || a->name[0] == 'o') heavy++, coloured += a->uVal > 0;
  }
  EXPECT_EQ(coloured, heavy);
}

TEST_F(ChemLabelsTest, MarkingForPrediction) {
  readTable("t.smi", "T");
  if (HasFatalFailure()) return;
  S_VAPTAY* p = column("T");
  ChemicalData* const* c = reinterpret_cast<ChemicalData* const*>(p->pt);
  const int benzene = row("T", 1)->nAtoms();
  EXPECT_EQ(markAllAtomsForPrediction(c, p->size, {1, 7, -1}), benzene);
  EXPECT_TRUE(row("T", 1)->atom(0).flags & AT_PREDICT);
  EXPECT_FALSE(row("T", 0)->atom(0).flags & AT_PREDICT);
}

}  // namespace chemlabels_test
