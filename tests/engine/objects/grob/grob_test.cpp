// Tests of graphics objects as values: deep copies, the release of what
// temporaries of a command made, the handle's life, the hierarchy's
// totals and display bits, materials from colours, face colours and
// texture images.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"

namespace grob_test {

using namespace grobfixture;

// Texture names released through the display layer's hook, with counts.
std::map<int, int> released;
void countRelease(int id) { released[id]++; }

class GrobTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    released.clear();
    setGrobTextureRelease(countRelease);
  }
  void TearDown() override {
    setGrobTextureRelease(nullptr);
    ScriptTest::TearDown();
  }
  // A library of one material that holds the texture name id.
  static void textured(S_VAGROB* g, bool inBuffer, int id) {
    GrobMtlLib* lib = demandMtllib(g, inBuffer);
    lib->append();
    lib->refLast().textureId = id;
  }
};

TEST_F(GrobTest, CopyIsIndependentAndSharesMaterialsUntilChanged) {
  S_VAGROB* s = grobVariable("gsrc");
  fillEverything(s);
  s->filename = msncpy("/data/s.off", -1);
  s->flags |= 0xF;
  // Copies go to records outside the store: a copy has no name, and a
  // variable's name is what the name table points at.
  VekGrob owner;
  owner.grob = NEW0(S_VAGROB);
  owner.owner = true;
  S_VAGROB* t = owner.grob;
  ASSERT_TRUE(grob_copy(t, s, false));
  EXPECT_EQ(t->name[0], '\0');
  EXPECT_STREQ(t->filename, "/data/s.off");
  EXPECT_NE(t->filename, s->filename);
  EXPECT_STREQ(t->comment, "two triangles");
  EXPECT_NE(t->comment, s->comment);
  EXPECT_EQ(t->flags, s->flags & ~0xFu);
  EXPECT_NE(t->points, s->points);
  EXPECT_EQ(floats(t->points, 12), floats(s->points, 12));
  EXPECT_EQ(ints(t->ll, 4), ints(s->ll, 4));
  EXPECT_EQ(t->lineCodes, 0);
  ASSERT_NE(t->stla, nullptr);
  EXPECT_NE(t->stla, s->stla);
  EXPECT_STREQ(t->stla->text, "a label");
  EXPECT_NE(t->stla->text, s->stla->text);
  // With a label, the solid and label colours are the label's.
  EXPECT_EQ(t->krsolid, 9);
  EXPECT_EQ(t->krlabel, 9);
  // Materials and hierarchy: other objects, shared vectors.
  ASSERT_NE(t->mtllib, s->mtllib);
  EXPECT_EQ(t->mtllib->materials.data(), s->mtllib->materials.data());
  EXPECT_EQ(t->graph->nodes.data(), s->graph->nodes.data());
  // A scratch copy of a label with a picture carries no picture: nothing
  // would free it.
  s->stla->picture = new KivImage(smallImage("picture"));
  S_VAGROB* scratch = mkbfgrob();
  ASSERT_TRUE(grob_copy(scratch, s, true));
  ASSERT_NE(scratch->stla, nullptr);
  EXPECT_EQ(isbfcm(scratch->stla), 1);
  EXPECT_EQ(scratch->stla->picture, nullptr);
  EXPECT_EQ(isbfcm(scratch->points), 1);
  VekGrob second;
  second.grob = NEW0(S_VAGROB);
  second.owner = true;
  S_VAGROB* heap = second.grob;
  ASSERT_TRUE(grob_copy(heap, s, false));
  ASSERT_NE(heap->stla->picture, nullptr);
  EXPECT_NE(heap->stla->picture, s->stla->picture);
  t->mtllib->materials.r(0).name = "changed";
  t->graph->nodes.r(1).name = "changed";
  EXPECT_EQ(s->mtllib->materials[0].name, KivString("plain"));
  EXPECT_EQ(s->graph->nodes[1].name, KivString("left"));
}

// Lines with colour codes are copied whole, three ints each, in the heap
// and in the scratch buffer.
TEST_F(GrobTest, CopyKeepsLineColourCodes) {
  S_VAGROB* s = grobVariable("gsrc");
  fill(s, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 1, 2, 2, 0});
  codeLines(s, {4, 7, 0});
  for (const bool inBuffer : {false, true}) {
    VekGrob owner;
    S_VAGROB* t = inBuffer ? mkbfgrob() : (owner.grob = NEW0(S_VAGROB), owner.owner = true, owner.grob);
    ASSERT_TRUE(grob_copy(t, s, inBuffer));
    EXPECT_EQ(t->lineCodes, 1);
    EXPECT_EQ(t->nll, 3);
    EXPECT_NE(t->ll, s->ll);
    EXPECT_EQ(ints(t->ll, 9), (std::vector<int>{0, 1, 4, 1, 2, 7, 2, 0, 0}));
  }
}

TEST_F(GrobTest, CopyOfColoursWithoutPointsHasNoArrays) {
  S_VAGROB* s = grobVariable("gsrc");
  fill(s, {}, {}, {}, {1, 0, 0}, {0, 0, 1});
  VekGrob owner;
  owner.grob = NEW0(S_VAGROB);
  owner.owner = true;
  S_VAGROB* t = owner.grob;
  ASSERT_TRUE(grob_copy(t, s, false));
  EXPECT_EQ(t->points, nullptr);
  EXPECT_EQ(t->kr, nullptr);
  EXPECT_EQ(t->norm, nullptr);
}

TEST_F(GrobTest, TemporariesLoseTheirLibrariesAfterTheCommand) {
  // Made for scratch records and registered; one freed early with the
  // buffer flag, one freed early without the list knowing it.
  S_VAGROB* a = mkbfgrob();
  S_VAGROB* b = mkbfgrob();
  ASSERT_TRUE(a && b);
  textured(a, true, 11);
  textured(b, true, 12);
  demandGrobGraph(a, true)->addGroup("a");
  demandGrobGraph(b, true)->addGroup("b");
  EXPECT_EQ(bufferGrobDataCount(), 4);
  freeMtllib(b, true);
  freeGrobGraph(b, true);
  EXPECT_EQ(released, (std::map<int, int>{{12, 1}}));
  freeBufferGrobData();
  EXPECT_EQ(bufferGrobDataCount(), 0);
  EXPECT_EQ(released, (std::map<int, int>{{11, 1}, {12, 1}}));
  freeBufferGrobData();
  EXPECT_EQ(released, (std::map<int, int>{{11, 1}, {12, 1}}));

  // A library the list does not hold is still freed.
  S_VAGROB* c = grobVariable("c");
  textured(c, false, 13);
  freeMtllib(c, true);
  EXPECT_EQ(c->mtllib, nullptr);
  EXPECT_EQ(released[13], 1);

  // Through the command loop: the merge works on a scratch copy with a
  // library of its own, which is gone after the line; the result keeps
  // its own.
  S_VAGROB* g = grobVariable("g1");
  fill(g, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  textured(g, false, 21);
  run("g2 = g1 // g1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(bufferGrobDataCount(), 0);
  S_VAGROB* g2 = grobNamed("g2");
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g2->ntr, 2);
  EXPECT_EQ(nofMaterials(g2), 1);
  EXPECT_EQ(released.count(21), 0u);
  g = grobNamed("g1");
  ASSERT_NE(g->mtllib, nullptr);
  EXPECT_EQ(g->mtllib->materials[0].textureId, 21);
}

TEST_F(GrobTest, HandlesFreeOnlyWhatTheyOwn) {
  S_VAGROB* shell = grobVariable("kept");
  fill(shell, {1, 2, 3}, {});
  { VekGrob h(shell); }
  EXPECT_NE(shell->points, nullptr);
  S_VAGROB* temporary = mkbfgrob();
  {
    VekGrob h(temporary);
    h.owner = true;
  }
  EXPECT_EQ(isbfcm(temporary), 1);

  VekGrob notOwner(shell);
  EXPECT_FALSE(notOwner.insertIntoShell());
  VekGrob none;
  EXPECT_FALSE(none.insertIntoShell());

  VekGrob owned;
  owned.grob = NEW0(S_VAGROB);
  owned.owner = true;
  strcpy(owned.grob->name, "made");
  fill(owned.grob, {0, 0, 0, 1, 1, 1}, {});
  ASSERT_TRUE(owned.insertIntoShell());
  EXPECT_FALSE(owned.owner);
  S_VAGROB* slot = grobNamed("made");
  EXPECT_EQ(owned.grob, slot);
  EXPECT_EQ(slot->npoints, 2);

  // Lines of a temporary are only forgotten: the scratch owns them.
  S_VAGROB* t = mkbfgrob();
  t->ll = static_cast<int*>(banew(8));
  t->nll = 1;
  killGrobLines(t, true);
  EXPECT_EQ(t->ll, nullptr);
  EXPECT_EQ(t->nll, 0);
  EXPECT_TRUE(t->flags & VA_MODIFIED);
}

TEST_F(GrobTest, FreeingAVariableReleasesEveryPart) {
  S_VAGROB* g = grobVariable("g1");
  fillEverything(g);
  g->filename = msncpy("x", -1);
  textured(g, false, 31);
  g->krwire = 3;
  g->display[1] = 0x20;
  freeGrob(g);
  EXPECT_TRUE(!g->points && !g->stla && !g->mtllib && !g->graph && !g->comment && !g->filename);
  EXPECT_EQ(g->display[0], 0u);
  EXPECT_EQ(g->display[1], 0x20u);  // a reused variable keeps its other slots
  EXPECT_EQ(g->krwire, 3);
  EXPECT_EQ(released[31], 1);
}

TEST_F(GrobTest, GroupTotalsAndDisplayBits) {
  S_VAGROB* g = grobVariable("g1");
  GrobGraph* graph = demandGrobGraph(g, false);
  // group 0 { group 1 { leaf 2, leaf 3 }, leaf 4 }
  const int descendants[5] = {4, 2, 0, 0, 0};
  const int parents[5] = {-1, 0, 1, 1, 0};
  for (int i = 0; i < 5; i++) {
    GrobNode& n = graph->addGroup(KivString::printf("n%d", i));
    n.nDescendants = descendants[i];
    n.parent = parents[i];
    if (!n.isLeaf()) continue;
    n.ntr = i;
    n.npoints = 10 * i;
  }
  graph->buildNodeIndexes();
  EXPECT_EQ(graph->nodes[1].ntr, 5);
  EXPECT_EQ(graph->nodes[0].ntr, 9);
  EXPECT_EQ(graph->nodes[0].npoints, 90);
  EXPECT_EQ(graph->countLeafNodes(), 3);

  VekGrob h(g);
  h.setNodeGfBit(2, 0x20, false);
  EXPECT_EQ(graph->nodes[1].gf & 0x20, 0x20u);  // leaf 3 still has it
  h.setNodeGfBit(3, 0x20, false);
  EXPECT_EQ(graph->nodes[1].gf & 0x20, 0u);
  EXPECT_EQ(graph->nodes[0].gf & 0x20, 0x20u);  // leaf 4 still has it
  h.setNodeGfBit(4, 0x20, false);
  EXPECT_EQ(graph->nodes[0].gf & 0x20, 0u);
  h.setNodeGfBit(2, 0x20, true);
  EXPECT_EQ(graph->nodes[1].gf & 0x20, 0x20u);
  EXPECT_EQ(graph->nodes[0].gf & 0x20, 0x20u);
  h.setNodeGfBit(-1, 0x20, false);

  graph->nodes.r(2).material = 1;
  GVector<GrobNode> before = graph->nodes;
  graph->replaceMaterial(1, 1);
  EXPECT_EQ(graph->nodes.data(), before.data());  // not even unshared
  graph->replaceMaterial(1, 4);
  EXPECT_EQ(graph->nodes[2].material, 4);

  graph->setFreeField("title", "a");
  graph->setFreeField("subject", "b");
  graph->setFreeField("title", "c");
  EXPECT_EQ(graph->freeFieldNames.size(), 2);
  EXPECT_EQ(graph->freeFieldValues[0], KivString("c"));
}

TEST_F(GrobTest, DeepHierarchyTotalsNeedNoRecursion) {
  GrobGraph graph;
  const int n = 1000000;
  graph.nodes = GVector<GrobNode>(n);
  GrobNode* p = graph.nodes.refData();
  for (int i = 0; i < n; i++) {
    p[i].nDescendants = n - 1 - i;
    p[i].parent = i - 1;
  }
  p[n - 1].ntr = 3;
  ASSERT_TRUE(graph.shapeIsSound());
  graph.buildNodeIndexes();
  EXPECT_EQ(graph.nodes[0].ntr, 3);
}

TEST_F(GrobTest, MaterialsFromColours) {
  GrobMtlLib lib;
  // Red twice, then a half-transparent red, which sorts first.
  GVector<KivColor> c;
  c.append(KivColor(0xFFFF0000u));
  c.append(KivColor(0x80FF0000u));
  c.append(KivColor(0xFFFF0000u));
  GVector<int> order, counts;
  GVector<int> m = lib.fromColorList(c, &order, &counts);
  ASSERT_EQ(lib.materials.size(), 2);
  EXPECT_EQ(lib.materials[1].name, KivString("kFF0000"));
  EXPECT_EQ(lib.materials[1].diffuse.rgba(), 0xFFFF0000u);
  EXPECT_EQ(lib.materials[1].ambient.rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(lib.materials[1].shininess, 0.0f);
  EXPECT_EQ(std::vector<int>(m.begin(), m.end()), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(std::vector<int>(counts.begin(), counts.end()), (std::vector<int>{1, 2}));
  EXPECT_EQ(order[0], 1);
  // One colour for every material of an object; nothing without a library.
  S_VAGROB* g = grobVariable("g1");
  const float red[4] = {1, 0, 0, 1};
  setColorToAllMaterials(g, red);
  EXPECT_EQ(g->mtllib, nullptr);
  demandMtllib(g, false)->materials = lib.materials;
  setColorToAllMaterials(g, red);
  EXPECT_EQ(g->mtllib->materials[0].diffuse.rgba(), 0xFFFF0000u);
  EXPECT_EQ(lib.materials[0].diffuse.rgba(), 0x80FF0000u);  // the shared vector was copied first
  const float unknown[4] = {1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 0};
  setColorToAllMaterials(g, unknown);
  EXPECT_EQ(g->mtllib->materials[1].diffuse.rgba(), 0u);  // never the null colour
  setColorToAllMaterials(nullptr, red);

  GVector<int> refs;
  GVector<KivColor> unique = VekGrob::listUniqueColors(c, &refs);
  ASSERT_EQ(unique.size(), 2);
  EXPECT_EQ(unique[0].rgba(), 0x80FF0000u);
  EXPECT_EQ(refs[2], 1);
}

TEST_F(GrobTest, FaceColours) {
  S_VAGROB* g = grobVariable("g1");
  // Points 1 and 2 red, 3 green, 0 blue.
  fill(g, std::vector<float>(12, 0.0f), {0, 1, 2, 0, 1, 3}, {}, {0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0});
  VekGrob h(g);
  GVector<KivColor> f = h.listFaceColors();
  ASSERT_EQ(f.size(), 2);
  EXPECT_EQ(f[0].rgba(), 0xFFFF0000u);  // second and third agree
  EXPECT_EQ(f[1].rgba(), 0xFF0000FFu);  // all differ: the first point's
  // Colours from a file may lie outside 0..1 or be no number at all.
  g->kr[3] = 2.0f, g->kr[4] = std::nanf(""), g->kr[5] = -1;
  g->kr[6] = 2.0f, g->kr[7] = std::nanf(""), g->kr[8] = -1;
  EXPECT_EQ(h.listFaceColors()[0].rgba(), 0xFFFF0000u);
  // Without per-point colours: the solid colour's palette entry, entry 0
  // for krsolid 0.
  free(g->kr);
  g->kr = nullptr;
  g->krsolid = 0;
  f = h.listFaceColors();
  KivColor zero;
  zero.setRgbOpaqueF(kr[0].r, kr[0].g, kr[0].b);
  EXPECT_EQ(f[1].rgba(), zero.rgba());
  VekGrob none;
  EXPECT_TRUE(none.listFaceColors().isNull());
}

TEST_F(GrobTest, TextureImagesInMaterialOrder) {
  S_VAGROB* g = grobVariable("g1");
  VekGrob h(g);
  EXPECT_FALSE(h.setColorTextures(GVector<KivImage>()));  // no library
  GrobMtlLib* lib = demandMtllib(g, false);
  lib->append();
  EXPECT_TRUE(h.exportColorTextures().isNull());
  for (int i = 0; i < 3; i++) {
    lib->append();
    lib->refLast().texture = smallImage("old");
    lib->refLast().textureId = 40 + i;
  }
  EXPECT_EQ(h.countTextures(), 3);
  GVector<KivImage> two;
  two.append(smallImage("new1"));
  two.append(smallImage("new2"));
  EXPECT_FALSE(h.setColorTextures(two));  // three textured materials
  EXPECT_EQ(lib->materials[1].texture.stringFields[KivImage::BytesSlot], KivString("new1"));
  EXPECT_EQ(lib->materials[2].texture.stringFields[KivImage::BytesSlot], KivString("new2"));
  EXPECT_EQ(lib->materials[3].texture.stringFields[KivImage::BytesSlot], KivString("old"));
  EXPECT_EQ(released, (std::map<int, int>{{40, 1}, {41, 1}}));
  EXPECT_EQ(h.exportColorTextures().size(), 3);

  S_VAGROB* one = grobVariable("g2");
  demandMtllib(one, false)->append();
  one->mtllib->refLast().texture = smallImage("old");
  VekGrob k(one);
  EXPECT_FALSE(k.setColorTextures(two));  // one image left over
  EXPECT_EQ(one->mtllib->materials[0].texture.stringFields[KivImage::BytesSlot], KivString("new1"));
}

}  // namespace grob_test
