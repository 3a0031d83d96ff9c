// Tests of the systematic names: one table of structures and names where
// each row stands for its own rule (suffix kinds, trivial heterocycles,
// spiro and bridged systems, esters, N-substituted amines, composite amino
// and sulfur prefixes, the ";" joining), aromatic and Kekule input giving
// the same name, the fragments that get the empty name (charges outside
// charged groups, metals dropped with the hydrogens, atoms in three rings),
// a large chemical, and the names through the evaluator and the Name
// function in the command loop.
#include <gtest/gtest.h>

#include <string>

#include "chem/model/chemdata.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace namedriver_test {

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

std::string nameOf(const char* text) {
  Chemical c = smiles(text);
  if (c.isNull()) return "<unread>";
  KivString n = c->iupac_name();
  return std::string(n.c_str(), size_t(n.length()));
}

struct Case {
  const char* smiles;
  const char* name;
};

TEST(SystematicNames, OneRowPerRule) {
  const Case cases[] = {
      {"CCCO", "propan-1-ol"},                      // kind-3 suffix with locant
      {"CCCCC(=O)O", "pentanoic acid"},             // kind-1 suffix, carbon in the chain
      {"OCCO", "ethane-1,2-diol"},                  // two principal groups, "e" kept
      {"CCC(=O)OC", "methyl propanoate"},           // ester: alkyl part first, a space
      {"CCOC(=O)CC(=O)OCC", "1,3-diethyl propanedioate"},
      {"ClC1CCCCC1", "chloro-cyclohexane"},         // single ring prefix: no locant
      {"C1=CCCCC1", "cyclohex-1-ene"},
      {"C=CC=C", "buta-1,3-diene"},
      {"C#CC", "prop-1-yne"},
      {"C=C", "ethene"},
      {"CCC(C)CC", "3-methyl-pentane"},
      {"CCCC(C)C", "2-methyl-pentane"},             // lowest locant from the other end
      {"OC(=O)c1ccccc1", "benzoic acid"},           // benzene name of the principal row
      {"Oc1ccccc1", "phenol"},
      {"Oc1cccc(O)c1O", "benzene-1,2,3-triol"},
      {"OC(=O)c1ccc(cc1)C(O)=O", "terephthalic acid"},
      {"COc1ccc(cc1)C(=O)O", "4-methoxy-benzoic acid"},
      {"CCNC", "N-methyl-ethanamine"},              // amine parent: N locant
      {"CCN(C)CC", "N-ethyl-N-methyl-ethanamine"},
      {"CN(C)CCO", "2-dimethylamino-ethanol"},      // composite amino prefix
      {"CCN(C)CCO", "2-(ethyl-methyl-amino)-ethanol"},
      {"CS(=O)(=O)CCO", "2-methylsulfonyl-ethanol"},  // composite sulfur prefix
      {"CC(=O)C1CCCCC1", "1-cyclohexyl-ethanone"},
      {"CC(=O)CCO", "4-hydroxy-butan-2-one"},
      {"CCC(N)=O", "propanamide"},
      {"N#CCC#N", "propanedinitrile"},
      {"c1ccc(cc1)CO", "phenyl-methanol"},
      {"Oc1ccc(cc1)Cc1ccccc1", "4-benzyl-phenol"},  // aryl-alkyl prefix row
      {"c1ccncc1", "pyridine"},
      {"Cc1ccncc1", "4-methyl-pyridine"},
      {"c1ccoc1", "furan"},
      {"c1ccsc1", "thiophene"},
      {"c1cc[nH]c1", "1H-pyrrole"},                 // indicated hydrogen
      {"C1CCNC1", "pyrrolidine"},
      {"C1C=CC=CO1", "2H-pyran"},
      {"C1OCOC1", "1,3-dioxolane"},                 // Hantzsch-Widman: locants, stems, "an"
      {"C1CO1", "oxirane"},
      {"C1CCOCC1", "tetrahydro-2H-pyran"},
      {"C1CSCCN1", "thiomorpholine"},
      {"C1COCCO1", "1,4-dioxane"},                  // no "in" stem for the saturated six ring
      {"c1cnccn1", "pyrazine"},
      {"C1CCCCCOCCCCO1", "1,6-dioxacyclododecane"},  // above ten atoms: replacement names
      {"C1=CCCCCCCCCCO1", "oxacyclododec-2-ene"},
      {"C1CC2CCC1O2", "7-oxa-bicyclo[2.2.1]heptane"},
      {"C1CC2CCC1CC2", "bicyclo[2.2.2]octane"},
      {"C1CCC2(C1)CCCC2", "spiro[4.4]nonane"},
      {"C1CC2(CCN2)C1", "1-aza-spiro[3.3]heptane"},
      {"OC(=O)C1CC2CCC1C2", "bicyclo[2.2.1]heptane-2-carboxylic acid"},
      {"CC(C)C", "isobutane"},                      // whole-molecule retained names
      {"CC(C)CC", "isopentane"},
      {"CCC=O", "propionaldehyde"},
      {"ClC(Cl)=O", "phosgene"},
      {"FC(Br)=S", "carbonothioic bromide fluoride"},
      {"CCCO.O", "propan-1-ol;"},                   // water has no carbon to name
      {"CCCCCCCCCO.C12C3C4C1C5C2C3C45", "nonan-1-ol;"},  // cubane: carbons in three rings
      {"c1ccc2c(c1)ccc1ccccc12", ""},               // three fused rings: no parent ring system
      {"NC(=O)O", ""},                              // the carbamic acid row is switched off
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(nameOf(k.smiles), k.name) << k.smiles;
}

// Names that a name parser would read as another structure if written by
// the plain rules: each row is a form that had to be settled.
TEST(SystematicNames, NamesReadBackAsTheInput) {
  const Case cases[] = {
      {"CCNC(=O)NCC", "bis(ethylamino)-methanone"},      // not "diethylamino"
      {"CCSC(SCC)C", "1,1-bis(ethylsulfanyl)-ethane"},
      {"CCS(C)(C)C", "(trimethyl-lambda*4*-sulfanyl)-ethane"},  // one ending for equal names
      {"CCS(C)(CC)C", "(ethyl-dimethyl-lambda*4*-sulfanyl)-ethane"},
      {"CCOC(=O)NCC1=CC=CC=C1", "ethoxy-((phenyl-methyl)amino)-methanone"},
      {"N#CC(=CC1=CC=CC=C1)C#N", "2-benzylidene-propanedinitrile"},
      {"N#CC(=Cc1ccc2OCOc2c1)C#N",                        // no benzyl name for another ring
       "2-((7,9-dioxa-bicyclo[4.3.0]nona-1(6),2,4-trien-3-yl)-methylene)-propanedinitrile"},
      {"CCCCCC[CH](CC=CCCCCCCCC(=O)OC)OC(C)=O",          // the acetate is no second ester
       "methyl 12-acetyloxy-octadec-9-enoate"},
      {"C1CC(OC2CCC=C2)C=C1", "3-cyclopent-2-enyloxy-cyclopent-1-ene"},
      {"N=C(NC1=CC=CC=C1)NC2=CC=CC=C2", "1-imino-N,N'-diphenyl-methanediamine"},
      {"CNC(C)C", "N-methyl-propan-2-amine"},             // not the hydrocarbon isobutane
      {"C[Si](C)(C)CC1=CC=CC=C1", ""},                    // "[C,H0]" is no tert-butyl here
      {"CC=CC(=O)Cl", "but-2-enoyl chloride"},
      {"CC(=C)C(=O)NCNC(=O)C(C)=C",                       // an acyl is no allyl
       "2-methyl-1-((((2-methyl-prop-2-enoyl)amino)-methyl)amino)-prop-2-en-1-one"},
      {"NC1=NC(=NC(=N1)N)N2CCCCC2", "6-(piperidin-1-yl)-1,3,5-triazine-2,4-diamine"},
      {"CCOC(=O)c1ccc2ccccc2c1", "ethyl bicyclo[4.4.0]deca-1,3,5,7,9-pentaene-8-carboxylate"},
      {"C[Si]1(C)CCCCCCCCCO1", "2,2-dimethyl-1-oxa-2-silacycloundecane"},
  };
  for (const Case& k : cases) EXPECT_EQ(nameOf(k.smiles), k.name) << k.smiles;
}

TEST(SystematicNames, AromaticAndKekuleInputNameAlike) {
  const Case pairs[] = {
      {"c1ccncc1", "C1=CC=NC=C1"},
      {"Oc1ccccc1", "OC1=CC=CC=C1"},
      {"c1ccc2ccccc2c1", "C1=CC=C2C=CC=CC2=C1"},
      {"Cc1ccoc1", "CC1=COC=C1"},
  };
  for (const Case& p : pairs) {
    std::string a = nameOf(p.smiles), b = nameOf(p.name);
    EXPECT_EQ(a, b) << p.smiles << " / " << p.name;
    EXPECT_FALSE(a.empty()) << p.smiles;
  }
  // Named on its single and double bonds: not a decene.
  EXPECT_EQ(nameOf("c1ccc2ccccc2c1"), "bicyclo[4.4.0]deca-1,3,5,7,9-pentaene");
}

TEST(SystematicNames, ChargesOutsideChargedGroupsGetTheEmptyName) {
  const Case cases[] = {
      {"CC(=O)[O-]", ""},
      {"CC(=O)[O-].[Na+]", ";"},
      {"CC(=O)[O-].CC(=O)[O-].[Ca+2]", ";;"},
      {"CC[N+](C)(C)C", ""},
      {"CC[NH3+]", ""},
      {"[O-][N+](=O)c1ccccc1", "nitro-benzene"},    // the nitro group carries its charges
      {"CCN=[N+]=[N-]", "azido-ethane"},
      {"CCCO.[Cl-]", "propan-1-ol;"},
  };
  for (const Case& k : cases) EXPECT_EQ(nameOf(k.smiles), k.name) << k.smiles;
}

TEST(SystematicNames, RadicalsAreNotNamedAsTheirHydrides) {
  EXPECT_EQ(nameOf("[CH3]"), "");
  EXPECT_EQ(nameOf("[CH2]C"), "");
  EXPECT_EQ(nameOf("[CH4]"), "methane");
  EXPECT_EQ(nameOf("[CH3]C"), "ethane");
}

TEST(SystematicNames, MetalsAreNeverDroppedFromTheName) {
  EXPECT_EQ(nameOf("CC[Mg]Br"), "");
  EXPECT_EQ(nameOf("CCCC[Li]"), "");
  EXPECT_EQ(nameOf("CCO.[K]"), "ethanol;");
}

TEST(SystematicNames, HeteroatomsOnlyAndEmptyStructures) {
  EXPECT_EQ(nameOf("NN"), "");
  EXPECT_EQ(nameOf("O.O"), ";");
  Chemical empty(new ChemicalData);
  EXPECT_EQ(std::string(empty->iupac_name().c_str()), "");
}

TEST(SystematicNames, NamingLeavesTheStructureAsItWas) {
  Chemical c = smiles("CCCO.CCN");
  int atoms = c->nAtoms(), bonds = c->nBonds();
  EXPECT_EQ(std::string(c->iupac_name().c_str()), "propan-1-ol;ethanamine");
  EXPECT_EQ(c->nAtoms(), atoms);
  EXPECT_EQ(c->nBonds(), bonds);
  EXPECT_EQ(std::string(c->iupac_name().c_str()), "propan-1-ol;ethanamine");
}

// A long branched chain of 600 atoms (a polyester of 3-hydroxy acids with
// methyl branches) gets its answer, whatever it is, without a deep search.
TEST(SystematicNames, LargeChemicalGetsAnAnswer) {
  std::string s = "C";
  for (int i = 0; i < 120; ++i) s += "C(C)CC(=O)O";
  Chemical c = smiles(s.c_str());
  ASSERT_FALSE(c.isNull());
  EXPECT_GE(c->nAtoms(), 600);
  KivString n = c->iupac_name();
  EXPECT_FALSE(n.isNull());
  // Stems end at a hundred carbons: a longer chain has no name (and its
  // search stops at the work limit rather than trying every start).
  EXPECT_EQ(nameOf(std::string(600, 'C').c_str()), "");
  EXPECT_EQ(nameOf(std::string(100, 'C').c_str()), "hectane");
  // A polyether nests one substituent per oxygen: 200 are named, 400 are
  // beyond the nesting bound.
  std::string peg = "C", longer = "C";
  for (int i = 0; i < 200; ++i) peg += "OCC";
  for (int i = 0; i < 400; ++i) longer += "OCC";
  EXPECT_FALSE(nameOf((peg + "O").c_str()).empty());
  EXPECT_EQ(nameOf((longer + "O").c_str()), "");
}

class NameFunctions : public chemtablefixture::ChemTableReaderTest {};

TEST_F(NameFunctions, EvaluatorAndNameFunction) {
  run("test filter \"IupacName('CCCO')\"\n");
  EXPECT_EQ(printed, "propan-1-ol\n");
  EXPECT_EQ(reported, "");
  file("n.smi", "CCCO propanol\nCC(=O)[O-].[Na+] salt\nc1ccncc1 pyridine\n");
  run("read smiles \"n.smi\" name=\"t\" mute\nprint Name(t.mol iupac)\n");
  EXPECT_EQ(printed, "propan-1-ol ; pyridine \n") << reported;
  run("Name(3 iupac)\n");
  EXPECT_NE(reported.find("[1530] wrong arguments."), std::string::npos) << reported;
}

}  // namespace namedriver_test
