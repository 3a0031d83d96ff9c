// Tests of make reaction through the command loop: the result table's
// columns (products, value columns of the reagents, item positions, the
// scaffold header), the products against the expected amides, the
// empty-result warning and the labels of unmatched reagent rows, the
// words that give no reagent, output= with no table, and the RXN text of
// show reaction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "chem/commands/reactcmd.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace reactcmd_test {

// Parses a SMILES and writes it back in unique form, so that expected products can be spelled
// freely: "CC(=O)NC" and "CNC(C)=O" give the same text. The flags passed to chemical_as_smiles
// must stay the same as in smilesOf, or the two sides stop being comparable. The string is
// released with free and the chemical with free_chemical; a null string becomes "".
std::string uniqueOf(const char* smiles) {
  ChemicalData* c = chemical_from_smiles(smiles, nullptr, 0);
  char* s = chemical_as_smiles(c, true, false);
  std::string r = s ? s : "";
  std::free(s);
  free_chemical(c);
  return r;
}

// Sets up an amide reaction R with two acids in A and two amines in N, whose third row, ethanol,
// fits no template. E holds ethanol and propane, neither of them an amine, so A with E gives no
// product. The counts and labels in the tests follow from these rows.
class ReactCmdTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    if (HasFatalFailure()) return;
    reactionFile("amide.rxn", "[R1]C(=O)O.[R2]N>>[R1]C(=O)N[R2]");
    file("A.smi", "CC(=O)O acetic 60\nOC(=O)c1ccccc1 benzoic 122\n");
    file("N.smi", "CN methylamine\nNc1ccccc1 aniline\nCCO ethanol\n");
    file("E.smi", "CCO ethanol\nCCC propane\n");
    run("read reaction \"amide.rxn\" name=\"R\"\nread smiles \"A.smi\" name=\"A\"\n"
        "read smiles \"N.smi\" name=\"N\"\nread smiles \"E.smi\" name=\"E\"\n");
    // Also catches a failure inside reactionFile: an ASSERT there leaves just the helper, and
    // SetUp would go on with no file to read.
    ASSERT_NE(table("R"), nullptr) << reported;
  }
  // Writes a reaction given as SMILES to a file in RXN text, which lets the tests state reactions
  // in one line and still go through the reader.
  void reactionFile(const char* name, const char* smiles) {
    Reaction r;
    ASSERT_TRUE(r.fromSmiles(KivString(smiles), nullptr, true));
    file(name, r.asString().c_str());
  }
  // The unique SMILES of the chemicals of a column, joined by "|".
  std::string smilesOf(const char* name, const char* col) {
    const S_VATB* t = table(name);
    const S_VAPTAY* p = t ? VekTable(const_cast<S_VATB*>(t)).findParrayColumnByName(col, 1) : nullptr;
    // Text that no joined SMILES can equal, so a missing table or column shows up in the failure
    // message and isn't mistaken for an empty column.
    if (!p) return "no column";
    std::string s;
    for (int i = 0; i < p->size; i++) {
      // The string belongs to the caller and is freed below, while the chemical stays with the
      // table.
      char* u = chemical_as_smiles(static_cast<ChemicalData*>(p->pt[i]), true, false);
      s += (i ? "|" : "") + std::string(u ? u : "");
      std::free(u);
    }
    return s;
  }
  // Row labels written one after another without a separator, so "002" means 0, 0 and 2; labels
  // must have one digit for this to be readable. A table that has no row records, or doesn't
  // exist, gives "-".
  std::string labels(const char* name) {
    const S_VATB* t = table(name);
    if (!t || !t->rowex) return "-";
    std::string s;
    for (int i = 0; i < t->nRow; ++i) s += std::to_string(static_cast<const S_ROW_EX*>(t->rowex)[i].label);
    return s;
  }
};

TEST_F(ReactCmdTest, AmidesOfEveryAcidAndAmine) {
  run("make reaction R.rxn A N\n");
  EXPECT_EQ(shape("react_out"), "4: mol:P rct1:I rct2:I") << reported;
  // The first array varies fastest.
  std::string expected = uniqueOf("CC(=O)NC") + "|" + uniqueOf("O=C(NC)c1ccccc1") + "|" +
                         uniqueOf("CC(=O)Nc1ccccc1") + "|" + uniqueOf("O=C(Nc1ccccc1)c1ccccc1");
  EXPECT_EQ(smilesOf("react_out", "mol"), expected);
  // Positions count from 1 within each reagent. Read together with rct2, the rows are the pairs
  // (1,1), (2,1), (1,2) and (2,2); row 3 of N doesn't appear because ethanol is no amine.
  EXPECT_EQ(cells("react_out", "rct1"), "1|2|1|2");
  EXPECT_EQ(cells("react_out", "rct2"), "1|1|2|2");
  EXPECT_NE(printed.find(" Info> 4 number of compounds were stored into 'react_out'"), std::string::npos) << printed;
  const S_VATB* t = table("react_out");
  ASSERT_EQ(t->nHeader, 1);
  // tb holds the nCol columns first and the header entries after them, so index nCol is the first
  // header. The assertion on nHeader makes sure that it exists.
  const S_VAST* h = static_cast<const S_VAST*>(t->tb[t->nCol]);
  EXPECT_NE(std::string(h->name).find("scaffold"), std::string::npos);
  EXPECT_NE(std::string(h->vu).find("M  END"), std::string::npos);
  EXPECT_EQ(h->flags & 1, 1u);
}

TEST_F(ReactCmdTest, ValueArraysOfAReagentBecomeItsColumns) {
  // A.B and A.C follow A and so belong to the first reagent: their values replace rct1 as R1_B and
  // R1_C. N has no arrays after it and keeps its position column rct2.
  run("make reaction R.rxn A A.B A.C N name=\"amides\"\n");
  EXPECT_EQ(shape("amides"), "4: mol:P R1_B:S R1_C:S rct2:I") << reported;
  EXPECT_EQ(cells("amides", "R1_B"), "acetic|benzoic|acetic|benzoic");
  EXPECT_EQ(cells("amides", "R1_C"), "60|122|60|122");
}

TEST_F(ReactCmdTest, WordsGivingNoReagentArePassedOverWithTheirArrays) {
  // A number, with the array after it, is no reagent.
  run("make reaction R.rxn 5 A.B A N\n");
  // The first reagent still has rct1 and not R1_B, which shows that A.B went with the number and
  // wasn't attached to A.
  EXPECT_EQ(shape("react_out"), "4: mol:P rct1:I rct2:I") << reported;
}

TEST_F(ReactCmdTest, EmptyResultWarnsAndLabelsTheReagentRows) {
  run("make reaction R.rxn A E label=3\n");
  EXPECT_NE(reported.find(" Warning> empty result. Use 'label' option to mark unmatched reactants"), std::string::npos)
      << reported;
  EXPECT_EQ(table("react_out"), nullptr);
  // Nothing reacted: every row of every reagent table carries the label.
  EXPECT_EQ(labels("E"), "33");
  EXPECT_EQ(labels("A"), "33");
}

TEST_F(ReactCmdTest, LabelsMarkOnlyTheUnmatchedRows) {
  run("make reaction R.rxn A N label=2\n");
  EXPECT_EQ(labels("N"), "002");
  // The bare keyword sets no label.
  run("make reaction R.rxn A E label\n");
  EXPECT_EQ(labels("E"), "-");
  // A plain array labels no table, the one it was copied from neither.
  run("plain = N.mol\nmake reaction R.rxn A plain label=4\n");
  // "00" and not "-": the rows of A have records by now, but both acids react and stay unlabelled.
  EXPECT_EQ(labels("A"), "00") << reported;
  EXPECT_EQ(labels("N"), "002");
}

TEST_F(ReactCmdTest, FilterAndReactantCountReachTheService) {
  run("make reaction R.rxn A N filter=\"MolWeight < 100\"\n");
  // Of the four amides just N-methylacetamide, at about 73, is below 100; the next lightest are
  // near 135.
  EXPECT_EQ(smilesOf("react_out", "mol"), uniqueOf("CC(=O)NC")) << reported;
  // The earlier result is deleted so that the null check below tells whether the broken filter
  // made a table.
  run("delete react_out\nmake reaction R.rxn A N filter=\"MolWeight <\"\n");
  EXPECT_NE(reported.find("in filter expression: "), std::string::npos) << reported;
  EXPECT_EQ(table("react_out"), nullptr);
  // One reagent for two templates: the mismatch and the empty result.
  run("make reaction R.rxn A\n");
  EXPECT_NE(reported.find("number of reactant mismatch. 2 required, 1 provided"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> empty result."), std::string::npos) << reported;
}

TEST_F(ReactCmdTest, ResultNames) {
  run("make reaction R.rxn A N name=\"amides\"\nmake reaction R.rxn A N name=\"amides\"\n");
  EXPECT_NE(reported.find(" Warning> overwriting table amides."), std::string::npos) << reported;
  EXPECT_EQ(shape("amides"), "4: mol:P rct1:I rct2:I");
  // A table may be overwritten with a warning, as above, but a name held by a number is refused,
  // and two messages are expected for it.
  run("taken = 3\nmake reaction R.rxn A N name=\"taken\"\n");
  EXPECT_NE(reported.find("name 'taken' is already used."), std::string::npos) << reported;
  EXPECT_NE(reported.find("cannot create result table 'taken'"), std::string::npos) << reported;
}

TEST_F(ReactCmdTest, AllAndOnlyKeepReagentsMatchedTwice) {
  file("D.smi", "CC(=O)O acetic\nOC(=O)CC(=O)O malonic\n");
  file("M.smi", "CN\n");
  run("read smiles \"D.smi\" name=\"D\"\nread smiles \"M.smi\" name=\"M\"\n");
  // Malonic acid has two acid groups and so matches its template twice. Without a keyword it is
  // left out and acetic acid alone gives a product; with "only" it gives one row as well. For
  // "all" the test asks for no more than a lower bound of two rows.
  struct Case {
    const char* words;
    const char* rct1;
  } cases[] = {{"", "1"}, {"only", "1|2"}};
  for (const Case& c : cases) {
    run(("make reaction R.rxn D M " + std::string(c.words) + "\n").c_str());
    EXPECT_EQ(cells("react_out", "rct1"), c.rct1) << c.words << reported;
  }
  run("make reaction R.rxn D M all\n");
  EXPECT_GE(table("react_out")->nRow, 2) << reported;
}

TEST_F(ReactCmdTest, OutputFileMakesNoTable) {
  run("make reaction R.rxn A N output=\"amides.sdf\"\n");
  EXPECT_EQ(table("react_out"), nullptr) << reported;
  std::string sdf = testshell::readFile(home + "/amides.sdf");
  size_t n = 0;
  // Counts the record ends, one for each of the 2 x 2 products. Going on from p + 1 doesn't count
  // a mark twice, because just three dollar signs of it are left.
  for (size_t p = sdf.find("$$$$"); p != std::string::npos; p = sdf.find("$$$$", p + 1)) n++;
  EXPECT_EQ(n, 4u);
}

TEST_F(ReactCmdTest, WrongArgumentsGiveTheSyntax) {
  // Three ways to lack an argument: a table in place of the reaction, a reaction without reagents,
  // and a number that takes the array after it along, which leaves no reagent.
  const char* const scripts[] = {"make reaction A N\n", "make reaction R.rxn\n", "make reaction R.rxn 3 E.B\n"};
  for (const char* s : scripts) {
    run(s);
    EXPECT_NE(reported.find("make reaction r reagent1 reagent2"), std::string::npos) << s << reported;
  }
}

TEST_F(ReactCmdTest, TwoProductTemplatesGiveTwoColumns) {
  reactionFile("split.rxn", "[R1]C(=O)O[R2]>>[R1]C(=O)O.[R2]O");
  file("S.smi", "CC(=O)OC methyl\nCC(=O)OCC ethyl\n");
  // The ester is split into an acid and an alcohol, so one reagent row fills two chemical columns,
  // mol and mol1, in one result row.
  run("read reaction \"split.rxn\" name=\"P\"\nread smiles \"S.smi\" name=\"S\"\nmake reaction P.rxn S S.B\n");
  EXPECT_EQ(shape("react_out"), "2: mol:P mol1:P R1_B:S") << reported;
  EXPECT_EQ(smilesOf("react_out", "mol1"), uniqueOf("CO") + "|" + uniqueOf("CCO"));
  // Each row's values are those of the reagent its two products came from.
  EXPECT_EQ(cells("react_out", "R1_B"), "methyl|ethyl");
  run("make reaction P.rxn S\n");
  EXPECT_EQ(cells("react_out", "rct1"), "1|2");
}

TEST_F(ReactCmdTest, ReactionTablesPrintAsRxnText) {
  int r = 0;
  std::string text = shown([&] { return shTableReaction(table("R"), 0, 0); }, &r);
  EXPECT_EQ(r, 1);
  // rfind with position 0 tests just the start of the text, so this means "begins with $RXN".
  EXPECT_EQ(text.rfind("$RXN", 0), 0u) << text;
  EXPECT_NE(text.find("M  END"), std::string::npos) << text;
  run("show table R reaction\n");
  EXPECT_EQ(printed.rfind("$RXN", 0), 0u) << printed << reported;
  // r is 1 from the call above, so the 0 expected below must come from this call on a table
  // without reactions.
  std::string said = errorsReported([&] { r = shTableReaction(table("A"), 0, 0); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(said.find("table 'A' does not contain reaction column"), std::string::npos) << said;
}

}  // namespace reactcmd_test
