// The receptor objects of LIGAND.receptor and their grid layers: the
// receptor text, layer numbering over a stack object and an object without
// a stack, load conf grid= (out of range, a layer put in place, the display
// update, the "apf" tag), store conf of coordinate vectors, Select( ...
// grid) and Value(grid). The stacks come from a small SD text of several
// conformations written in the test's home.
#include "chem/shell/receptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sdrecord.h"
#include "tests/engine/testscript.h"

namespace receptor_test {

// n conformations of a chain of three carbons, the later two lifted to z = k.
std::string conformations(int n) {
  std::string s;
  for (int k = 0; k < n; k++) s += sdrecord::record("CONF", 3, {}, "$$$$", true, k);
  return s;
}

const char kWaterPdb[] = "HETATM    1  O   HOH B   2       5.000   5.000   5.000  1.00  0.00           O\nEND\n";

// Object A: a stack of `Stack()` conformations; object B: one water, no stack.
class ReceptorTest : public testscript::ScriptTest {
protected:
  virtual int Stack() const { return 5; }
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    testshell::writeFile(home + "/para5.sdf", conformations(Stack()));
    testshell::writeFile(home + "/b.pdb", kWaterPdb);
    run(("read mol \"" + home + "/para5.sdf\" stack name=\"A\"\n").c_str());
    run(("read pdb \"" + home + "/b.pdb\" name=\"B\"\n").c_str());
    run("LIGAND.receptor = \"a_A,B.\"\n");
    a = named("A");
    b = named("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->storedStack, nullptr);
  }
  static S_OB* named(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  static std::vector<S_AT*> atoms(S_OB* ob) {
    std::vector<S_AT*> v;
    for (S_AT* at = ob->firstMol ? ob->firstMol->firstRes->firstAtom : nullptr; at; at = at->next) v.push_back(at);
    return v;
  }
  // Marks every object in a slot no command uses here.
  static int allObjects() {
    const int slot = 30;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->selMask |= 1u << slot;
    return slot;
  }
  S_OB* a = nullptr;
  S_OB* b = nullptr;
};

class ThreeLayerReceptorTest : public ReceptorTest {
protected:
  int Stack() const override { return 3; }
};

// A with 3 conformations, B without a stack: four layers, B the last.
TEST_F(ThreeLayerReceptorTest, LayerNumbering) {
  EXPECT_EQ(nofReceptorConf(), 4);
  EXPECT_EQ(getStartGridLayer(a), 0);
  EXPECT_EQ(getStartGridLayer(b), 3);
  int slot = allObjects();
  struct Case {
    const char* text;
    int layer;
  } cases[] = {{"A:3", 2}, {"A:4", -1}, {"A:0", -1}, {"A:1", 0}, {"B:1", 3}, {"B:2", -1},
               {"C:1", -1}, {"a:1", -1}, {"A", -1}, {":1", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(get4DLayerFromString(slot, c.text), c.layer) << c.text;
  struct Held {
    int layer;
    S_OB* object;
    int conf;
  } held[] = {{0, a, 0}, {2, a, 2}, {3, b, -1}};
  for (const Held& h : held) {
    S_OB* ob = nullptr;
    int conf = -9;
    ASSERT_TRUE(getCurrentRecConf(h.layer, &ob, &conf)) << h.layer;
    EXPECT_EQ(ob, h.object) << h.layer;
    EXPECT_EQ(conf, h.conf) << h.layer;
    ob = nullptr;
    ASSERT_TRUE(getCurrentRecConf(slot, h.layer, &ob, &conf)) << h.layer;
    EXPECT_EQ(ob, h.object) << h.layer;
  }
  EXPECT_FALSE(getCurrentRecConf(4, nullptr, nullptr));
  EXPECT_FALSE(getCurrentRecConf(-1, nullptr, nullptr));
  // grid4Dlayer is 1-based: layer 0 is A's.
  EXPECT_TRUE(isCurrentReceptorObj(a));
  EXPECT_FALSE(isCurrentReceptorObj(b));
  run("grid4Dlayer = 4\n");
  EXPECT_TRUE(isCurrentReceptorObj(b));
}

// Names are compared whole and with case; the list follows shell order.
TEST_F(ReceptorTest, ReceptorText) {
  struct Case {
    const char* text;
    bool a, b;
    const char* list;
  } cases[] = {{"a_A,B.", true, true, "A B "}, {"a_B,A.", true, true, "A B "}, {"a_B.", false, true, "B "},
               {"a_A,B", false, false, ""},     {"", false, false, ""},          {"a_.", false, false, ""},
               {"a_AB.", false, false, ""},     {"a_a.", false, false, ""},      {"a_A,,B.x", true, true, "A B "}};
  for (const Case& c : cases) {
    setSettingText("LIGAND.receptor", c.text);
    EXPECT_EQ(isReceptorObj(a), c.a) << c.text;
    EXPECT_EQ(isReceptorObj(b), c.b) << c.text;
    std::string list;
    GVector<S_OB*> objects = receptorObjList();
    for (int i = 0; i < objects.size(); i++) list += std::string(objects[i]->name) + " ";
    EXPECT_EQ(list, c.list) << c.text;
  }
  EXPECT_TRUE(splitObjSelection("a_A,B").isNull());
  GVector<S_OB*> both;
  both.append(b);
  both.append(a);
  setReceptorObj(both);
  EXPECT_STREQ(settingText("LIGAND.receptor"), "a_B,A.");
  setReceptorObj(GVector<S_OB*>());
  EXPECT_STREQ(settingText("LIGAND.receptor"), "a_.");
}

TEST_F(ReceptorTest, LoadGridLayer) {
  const testscript::Script scripts[] = {
      {"load conf grid=7\n", "", " Error> grid layer number 7 is out of range [1:6]"},
      {"load conf grid=0\n", "", " Error> grid layer number 0 is out of range [1:6]"},
      {"load conf grid=3\nprint Xyz(a_A.*/*/c2)\n", "1.5 0. 2. \n", nullptr},
      // Loading never moves the current layer.
      {"print grid4Dlayer\n", "1 \n", nullptr},
      {"load conf grid=5\nprint Xyz(a_A.*/*/c2)\n", "1.5 0. 4. \n", nullptr},
      {"load conf grid=6\nprint Xyz(a_A.*/*/c2)\n", "1.5 0. 4. \n", nullptr},  // B's layer
      {"print Name(Select(a_*. 6 grid))\n", "o \n", nullptr},
      {"print Name(Select(a_*. 2 grid))\n", "c1 c2 c3 \n", nullptr},
      {"print Name(Select(a_B. 1 grid))\n", "o \n", nullptr},
      {"print Name(Select(a_*. 7 grid))\n", "\n", nullptr},
      // The text of a layer names its object and the 1-based conformation;
      // the one layer of an object without a stack is its first.
      {"print String(a_*. 3 grid)\n", "A:3 \n", nullptr},
      {"print String(a_*. 6 grid)\n", "B:1 \n", nullptr},
      {"print String(a_B. 1 grid)\n", "B:1 \n", nullptr},
      {"print String(a_B. 2 grid)\n", " \n", nullptr},
      {"print String(a_*. 0 grid)\n", " \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// A packed stack, as a project holds it, is unpacked by the first load and
// kept beside its bytes: later loads take their layer from that copy, and
// the bytes' header follows the current conformation.
TEST_F(ReceptorTest, APackedStackIsUnpackedOnce) {
  ASSERT_TRUE(packStoredStack(a->storedStack));
  ASSERT_EQ(a->storedStack->stack, nullptr);
  const testscript::Script scripts[] = {
      {"load conf grid=4\nprint Xyz(a_A.*/*/c2)\n", "1.5 0. 3. \n", nullptr},
      {"load conf grid=2\nprint Xyz(a_A.*/*/c3)\n", "3. 0. 1. \n", nullptr},
      {"print Nof(a_*. grid)\n", "6 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  ASSERT_NE(a->storedStack->bytes, nullptr);
  ASSERT_NE(a->storedStack->stack, nullptr);
  S_AK header{};
  ASSERT_TRUE(readStackHeader(a, &header));
  EXPECT_EQ(header.current, 1);
  EXPECT_EQ(header.count, 5);
}

// A receptor object tagged "apf" makes every load a quiet success.
TEST_F(ReceptorTest, AnApfReceptorLoadsNothing) {
  EXPECT_FALSE(isAPFReceptor(nullptr));
  set_obj_tag(b, "apf");
  EXPECT_TRUE(isAPFReceptor(nullptr));
  const testscript::Script scripts[] = {
      {"load conf grid=7\n", "", nullptr},
      {"load conf grid=2\nprint Xyz(a_A.*/*/c2)\n", "1.5 0. 4. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// With display, only the loaded object's selected atoms stay shown.
TEST_F(ReceptorTest, DisplayFollowsTheLoadedObject) {
  for (S_OB* ob : {a, b})
    for (S_AT* at : atoms(ob)) {
      at->selMask |= 1u;
      at->dsw[0] = 0x3;
    }
  EXPECT_EQ(loadReceptorConf(5, RECEPTOR_UPDATE_DISPLAY), 1);  // B's layer
  for (S_AT* at : atoms(b)) EXPECT_EQ(at->dsw[0] & 1u, 1u);
  for (S_AT* at : atoms(a)) EXPECT_EQ(at->dsw[0] & 0x7fffu, 0u);
  EXPECT_EQ(loadReceptorConf(0, RECEPTOR_UPDATE_DISPLAY), 1);
  for (S_AT* at : atoms(a)) EXPECT_EQ(at->dsw[0] & 1u, 1u);
  for (S_AT* at : atoms(b)) EXPECT_EQ(at->dsw[0] & 0x7fffu, 0u);
  // Without the flag the display stays as it is.
  EXPECT_EQ(loadReceptorConf(5, 0), 1);
  for (S_AT* at : atoms(b)) EXPECT_EQ(at->dsw[0] & 0x7fffu, 0u);
}

// Vectors of 3n, 3n - 3 and 3n coordinates: two stored, one warning. A
// layer loaded before the store kept the stack unpacked: the stored stack
// replaces that copy too.
TEST_F(ReceptorTest, StoreConfOfCoordinateVectors) {
  const testscript::Script scripts[] = {
      {"load conf grid=3\nprint Xyz(a_A.*/*/c2)\n", "1.5 0. 2. \n", nullptr},
      {"P = Parray(rarray 3)\nP[1] = {0. 0. 1. 1. 0. 1. 2. 0. 1.}\nP[2] = {0. 0. 1. 1. 0. 1.}\n"
       "P[3] = {0. 0. 9. 1. 0. 9. 2. 0. 9.}\n",
       "", nullptr},
      {"l_info = yes\nstore conf a_A. P\nl_info = no\n", " Info> 2 external conformations stored into object A stack\n",
       " Warning> skpping incompatible conformation nat=2 (expected 3)\n"},
      {"print Nof(a_A. conf)\n", "7 \n", nullptr},
      {"load conf grid=7\nprint Xyz(a_A.*/*/c2)\n", "1. 0. 9. \n", nullptr},
      {"load conf grid=6\nprint Xyz(a_A.*/*/c3)\n", "2. 0. 1. \n", nullptr},
      {"print Nof(a_*. grid)\n", "8 \n", nullptr},
      {"load conf grid=4\nprint Xyz(a_A.*/*/c2)\n", "1.5 0. 3. \n", nullptr},
      {"delete stack a_A.\nload conf grid=1\nprint Xyz(a_A.*/*/c2)\nprint Nof(a_*. grid)\n",
       " Info> stack deleted from object a_A.\n1.5 0. 3. \n2 \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// A VEK receptor without a stack: three values per atom, the angles in
// degrees.
TEST_F(ReceptorTest, ValuesOfAReceptorWithoutStack) {
  run("delete a_*.\n");
  testshell::writeFile(home + "/one.sdf", sdrecord::record("ONE", 3, {}, "$$$$", true, 1.0));
  run(("read mol \"" + home + "/one.sdf\" name=\"E\"\nconvert a_E. \"V\"\n").c_str());
  S_OB* v = named("V");
  ASSERT_NE(v, nullptr) << reported;
  ASSERT_EQ(v->type, 0);
  setSettingText("LIGAND.receptor", "a_V,E.");
  S_VADBAY* values = valuesForRec4D();
  ASSERT_NE(values, nullptr);
  std::vector<S_AT*> chain = atoms(v);
  ASSERT_EQ(values->size, 3 * static_cast<int>(chain.size()));  // E is not a VEK object: nothing
  for (size_t i = 0; i < chain.size(); i++) {
    EXPECT_NEAR(values->pt[3 * i], chain[i]->vk->torsion * 57.29577951308232, 1e-9) << i;
    EXPECT_NEAR(values->pt[3 * i + 1], chain[i]->vk->angle * 57.29577951308232, 1e-9) << i;
    EXPECT_NEAR(values->pt[3 * i + 2], chain[i]->vk->bond, 1e-9) << i;
  }
  run("print Nof(Value(grid))\n");
  EXPECT_EQ(printed, std::to_string(3 * chain.size()) + " \n") << reported;
}


// A VEK receptor with a stack: every conformation's stored values in
// stored order, and a layer of it loads.
TEST_F(ReceptorTest, ValuesOfAStackedVekReceptor) {
  run("delete a_*.\n");
  testshell::writeFile(home + "/one.sdf", sdrecord::record("ONE", 3, {}, "$$$$", true, 1.0));
  run(("read mol \"" + home + "/one.sdf\" name=\"E\"\nconvert a_E. \"V\"\n").c_str());
  S_OB* v = named("V");
  ASSERT_NE(v, nullptr) << reported;
  run("store conf a_V.\nstore conf a_V.\n");
  ASSERT_NE(v->storedStack, nullptr) << reported;
  setSettingText("LIGAND.receptor", "a_V.");
  std::vector<S_AT*> chain = atoms(v);
  S_VADBAY* values = valuesForRec4D();
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->size, 6 * static_cast<int>(chain.size()));
  const int n = static_cast<int>(chain.size());
  for (int k = 0; k < 2; k++)
    for (int i = 0; i < n; i++) {
      EXPECT_DOUBLE_EQ(values->pt[3 * (k * n + i)], chain[static_cast<size_t>(i)]->vk->torsion) << k << " " << i;
      EXPECT_DOUBLE_EQ(values->pt[3 * (k * n + i) + 2], chain[static_cast<size_t>(i)]->vk->bond) << k << " " << i;
    }
  run("load conf grid=2\n");
  EXPECT_EQ(reported, "");
  run("load conf grid=3\n");
  EXPECT_NE(reported.find("grid layer number 3 is out of range [1:2]"), std::string::npos) << reported;
}

}  // namespace receptor_test
