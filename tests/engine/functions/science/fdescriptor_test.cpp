// Descriptor and Predict through the command loop: standard fingerprints
// of chemicals, residue-property profiles (the property name in any case),
// bit codes and pair counts of sequences with their range check, and the
// standard models missing from an empty model folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace fdescriptor_test {

using testscript::Script;

class DescriptorTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // Gives the shell variable's own value, not a copy, or null when the variable is not a parray.
  // The type is tested before the cast because fnimnaValue returns an untyped pointer.
  const S_VAPTAY* parray(const char* name) {
    int type = 0;
    void* value = fnimnaValue(name, &type);
    return type == WD_PARRAY ? static_cast<const S_VAPTAY*>(value) : nullptr;
  }
};

// The arguments after the input choose the kind of result: bit vectors for plain chemicals and for
// binary, real vectors for a property name, sparse integer vectors for number with a range.
TEST_F(DescriptorTest, ChemicalsAndSequences) {
  run("X = Chemical({\"CCO\", \"c1ccccc1\"})\nE = Parray(sequence {\"ACDK\", \"GW\"})\n"
      "F = Descriptor(X)\nH = Descriptor(E \"HYDROPHOBICITY\")\nB = Descriptor(E binary)\n"
      "C = Descriptor(E number 0 1)\n");
  ASSERT_EQ(reported, "");
  const S_VAPTAY* f = parray("F");
  ASSERT_NE(f, nullptr);
  // The elements of pt are untyped, so itemKind must be asserted before any of them is cast.
  ASSERT_EQ(f->itemKind, PT_BITVECTOR);
  ASSERT_EQ(f->size, 2);
  EXPECT_NE(*static_cast<const KivBitSet*>(f->pt[0]), *static_cast<const KivBitSet*>(f->pt[1]));
  const S_VAPTAY* h = parray("H");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->itemKind, PT_RVECTOR);
  // A profile has one value per residue: 4 for ACDK and 2 for GW.
  EXPECT_EQ(static_cast<const NumVector<double>*>(h->pt[0])->size(), 4);
  EXPECT_EQ(static_cast<const NumVector<double>*>(h->pt[1])->size(), 2);
  const S_VAPTAY* b = parray("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->itemKind, PT_BITVECTOR);
  const S_VAPTAY* c = parray("C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->itemKind, PT_SPARSE_IVECTOR);
  EXPECT_EQ(c->size, 2);
  // Upper and lower case name the same property.
  run("G = Descriptor(E \"flexibility\")\nK = Descriptor(E \"Flexibility\")\n");
  ASSERT_EQ(reported, "");
  EXPECT_EQ(*static_cast<const NumVector<double>*>(parray("G")->pt[0]),
            *static_cast<const NumVector<double>*>(parray("K")->pt[0]));
  // The range 3 2 fails because it falls and -1 2 because it starts below 0, while 0 1 was
  // accepted above. These scripts still use the E and X made by the first run.
  const Script scripts[] = {
      {"D = Descriptor(E number 3 2)\n", "", " range parameters should be 0<=fr<=to."},
      {"D = Descriptor(E number -1 2)\n", "", " range parameters should be 0<=fr<=to."},
      {"D = Descriptor(E \"mass\")\n", "", "unknown index"},
      {"N = Parray(sequence {\"ACGT\"})\nD = Descriptor(X 3.5)\n", "", "[4019] wrong arguments. Syntax:\n Descriptor("},
  };
  CHECK_SCRIPTS(scripts);
}

// Without a model name the message quotes the folder searched, and with one it names the model
// instead. Arguments that are not chemicals get the syntax help.
TEST_F(DescriptorTest, PredictWithoutModels) {
  setString("s_vekhome", home + "/none/");
  run("X = Chemical({\"CCO\"})\n");
  // The text is kept in a named string because the script row holds just its character pointer,
  // which must stay valid until the check has run.
  const std::string none = "No models found in '" + home + "/none/'";
  const Script scripts[] = {
      {"T = Predict(X)\n", "", none.c_str()},
      {"R = Predict(X \"MolLogP\")\n", "", "cannot find 'MolLogP' model"},
      {"R = Predict(1 2)\n", "", "[3941] wrong arguments. Syntax:\n Predict( <chem> )"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fdescriptor_test
