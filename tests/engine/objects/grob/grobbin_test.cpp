// Tests of the graphics-object binary form: the byte layout of an empty
// object, a round trip of an object with every part, what older and newer
// records keep, and malformed records, which must fail and leave the
// record empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testshell.h"

namespace grobbin_test {

using namespace grobfixture;

std::string hex(const std::string& b, size_t at, size_t n) {
  std::string out;
  char t[4];
  for (size_t i = at; i < at + n && i < b.size(); i++) {
    snprintf(t, sizeof t, "%s%02X", out.empty() ? "" : " ", static_cast<unsigned char>(b[i]));
    out += t;
  }
  return out;
}

// Offsets in the record of an empty object named g1.
enum : size_t {
  kPointCount = 12,
  kLineCount = 32,
  kTriangleCount = 40,
  kDisplayCount = 52,
  kTransparency = 100,
  kTexts = 104,
  kMaterials = 109
};

class GrobBinTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (!HasFatalFailure()) testshell::errorsOf([] { rd_krcd(0); });
  }
  S_VAGROB* variable(const char* name) {
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_GROB, &index), 1);
    return index >= 0 ? &sh->vagrob[index] : nullptr;
  }
  // Reads bytes into a fresh handle; the handle owns what it read.
  bool read(const std::string& b, VekGrob& h, int* version = nullptr) {
    IBinStream is(b.data(), static_cast<int64_t>(b.size()));
    return h.readBinary(&is, version);
  }
  // The bytes of an empty object named g1.
  std::string empty() { return bytesOf(variable("g1")); }
};

TEST_F(GrobBinTest, EmptyObjectLayout) {
  S_VAGROB* g = variable("g1");
  std::string b = bytesOf(g);
  ASSERT_EQ(b.size(), 149u);
  struct Field {
    size_t at, n;
    const char* bytes;
  };
  const Field kFields[] = {
      {0, 8, "8D 00 00 00 00 00 00 00"},               // record length
      {8, 4, "01 00 00 00"},                           // version
      {12, 8, "00 00 00 00 00 00 00 00"},              // points
      {20, 12, "00 00 00 00 00 00 00 00 00 00 00 00"}, // no points, normals, colours
      {52, 4, "08 00 00 00"},                          // display words
      {104, 5, "82 F9 82 67 31"},                      // comment (null), name
      {109, 16, "08 00 00 00 00 00 00 00 01 00 00 00 FF FF FF FF"},  // no library
      {125, 12, "04 00 00 00 00 00 00 00 00 00 00 00"},              // no hierarchy
      {137, 8, "01 00 00 00 00 00 00 00"},                            // no label
      {145, 4, "00 00 00 00"}};                                       // drawopt
  for (const Field& f : kFields) EXPECT_EQ(hex(b, f.at, f.n), f.bytes) << "offset " << f.at;
  // The colour indices 6, 5 and 5 are written as their palette colours.
  const S_KRCD& solid = kr[GROB_KR_SOLID];
  KivColor c;
  c.setRgbOpaqueF(solid.r, solid.g, solid.b);
  uint32_t stored = 0;
  memcpy(&stored, b.data() + 88, 4);
  EXPECT_EQ(stored, c.rgba());
}

TEST_F(GrobBinTest, MissingArraysAreWrittenAsAbsent) {
  S_VAGROB* g = variable("g1");
  g->npoints = 2;  // no arrays behind the counts
  g->nll = 4;
  g->ntr = 3;
  std::string b = bytesOf(g);
  EXPECT_EQ(hex(b, kPointCount, 8), "02 00 00 00 00 00 00 00");
  EXPECT_EQ(hex(b, 20, 12), "00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(hex(b, kLineCount, 16), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  VekGrob h;
  ASSERT_TRUE(read(b, h));
  EXPECT_EQ(h.grob->points, nullptr);
  EXPECT_EQ(h.grob->norm, nullptr);
  EXPECT_EQ(h.grob->kr, nullptr);
  EXPECT_EQ(h.grob->nll, 0);
  EXPECT_EQ(h.grob->ntr, 0);
}

TEST_F(GrobBinTest, RoundTripKeepsEveryStoredPart) {
  S_VAGROB* g = variable("fixture");
  fillEverything(g);
  g->filename = msncpy("/data/x.off", -1);
  g->mtllib->materials.r(0).dissolve = 0.5f;
  std::string b = bytesOf(g);
  VekGrob h;
  ASSERT_TRUE(read(b, h));
  const S_VAGROB* r = h.grob;
  EXPECT_STREQ(r->name, "fixture");
  EXPECT_STREQ(r->comment, "two triangles");
  EXPECT_EQ(r->filename, nullptr);  // not part of the form
  EXPECT_EQ(floats(r->points, 12), floats(g->points, 12));
  EXPECT_EQ(floats(r->norm, 12), floats(g->norm, 12));
  EXPECT_EQ(floats(r->kr, 12), floats(g->kr, 12));
  EXPECT_EQ(ints(r->ll, 4), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(ints(r->tr, 6), (std::vector<int>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(r->flags, g->flags);
  EXPECT_EQ(r->display[0], 0x21u);
  EXPECT_EQ(r->display[7], 0x4000u);
  EXPECT_EQ(r->transp, 51);
  EXPECT_EQ(r->drawopt, 0x9u);
  ASSERT_EQ(nofMaterials(r), 2);
  const GrobMaterial& m0 = r->mtllib->materials[0];
  EXPECT_EQ(m0.name, KivString("plain"));
  EXPECT_EQ(m0.diffuse.rgba(), 0xFF112233u);
  EXPECT_TRUE(m0.ambient.isUnknown());
  EXPECT_EQ(m0.shininess, 12.5f);
  EXPECT_EQ(m0.dissolve, -1.0f);  // not part of the form
  EXPECT_FALSE(m0.hasTexture());
  EXPECT_TRUE(r->mtllib->materials[1].hasTexture());
  ASSERT_NE(r->graph, nullptr);
  ASSERT_EQ(r->graph->nodes.size(), 3);
  const GrobNode& top = r->graph->nodes[0];
  EXPECT_EQ(top.nDescendants, 2);
  EXPECT_EQ(top.ntr, 2);  // totals rebuilt
  EXPECT_EQ(top.npoints, 6);
  const GrobNode& left = r->graph->nodes[1];
  EXPECT_EQ(left.name, KivString("left"));
  EXPECT_EQ(left.texCoords.size(), 6);
  EXPECT_EQ(left.texCoords[5], 0.25f);
  const GrobNode& right = r->graph->nodes[2];
  EXPECT_TRUE(right.texCoords.isNull());
  EXPECT_EQ(right.weight, 2.5f);
  EXPECT_EQ(right.color1.rgba(), 0x80FF0000u);
  EXPECT_EQ(right.aux, 7u);
  EXPECT_EQ(right.material, 1);
  EXPECT_EQ(r->graph->freeFieldValues[0], KivString("fixture"));
  ASSERT_NE(r->stla, nullptr);
  EXPECT_STREQ(r->stla->text, "a label");
  EXPECT_EQ(r->stla->size, 14.0f);
  EXPECT_EQ(r->stla->kr, 9);
  // Written again, the record gives the same bytes.
  EXPECT_EQ(bytesOf(r), b);
}

// Lines with colour codes are stored as the plain form's pairs, the codes
// after the last field: a reader of the plain form finds the same record
// but for its end, and reading gives the triples back.
TEST_F(GrobBinTest, LineColourCodesFollowTheLastField) {
  S_VAGROB* plain = variable("fixture");
  fillEverything(plain);
  const std::string pairs = bytesOf(plain);
  S_VAGROB* g = variable("coded");
  fillEverything(g);
  strcpy(g->name, "fixture");
  codeLines(g, {4, 7});
  const std::string b = bytesOf(g);
  // The record: its length, the plain body, then tag 1, count 2, codes.
  ASSERT_EQ(b.size(), pairs.size() + 4 + 8 + 8);
  EXPECT_EQ(get8(b, 0), get8(pairs, 0) + 20);
  EXPECT_EQ(b.substr(8, pairs.size() - 8), pairs.substr(8));
  EXPECT_EQ(hex(b, pairs.size(), 20), "01 00 00 00 02 00 00 00 00 00 00 00 04 00 00 00 07 00 00 00");
  VekGrob h;
  ASSERT_TRUE(read(b, h));
  EXPECT_EQ(h.grob->lineCodes, 1);
  EXPECT_EQ(h.grob->nll, 2);
  EXPECT_EQ(ints(h.grob->ll, 6), (std::vector<int>{0, 3, 4, 1, 2, 7}));
  EXPECT_EQ(bytesOf(h.grob), b);
  // The plain record reads as pairs; an unknown tag after the last field
  // is skipped.
  VekGrob p;
  ASSERT_TRUE(read(pairs, p));
  EXPECT_EQ(p.grob->lineCodes, 0);
  std::string later = pairs;
  insertInside(later, later.size(), std::string("\x09\0\0\0", 4), {0});
  VekGrob q;
  ASSERT_TRUE(read(later, q));
  EXPECT_EQ(q.grob->lineCodes, 0);
  EXPECT_EQ(ints(q.grob->ll, 4), (std::vector<int>{0, 3, 1, 2}));
}

TEST_F(GrobBinTest, ReadingKeepsWhatTheFormLeavesOut) {
  std::string b = empty();
  struct Case {
    const char* what;
    void (*edit)(std::string&);
    void (*check)(const S_VAGROB*);
  };
  const Case kCases[] = {
      {"transparency 0.5 reads 128", [](std::string& x) { putFloat(x, kTransparency, 0.5f); },
       [](const S_VAGROB* g) { EXPECT_EQ(g->transp, 128); }},
      {"transparency above 1 is clamped", [](std::string& x) { putFloat(x, kTransparency, 3.0f); },
       [](const S_VAGROB* g) { EXPECT_EQ(g->transp, 255); }},
      {"10 display words keep the first 8",
       [](std::string& x) {
         put4(x, kDisplayCount, 10);
         for (int i = 0; i < 8; i++) put4(x, kDisplayCount + 4 + 4 * i, 0x100 + i);
         insertInside(x, kDisplayCount + 36, std::string(8, '\x7f'), {0});
       },
       [](const S_VAGROB* g) {
         EXPECT_EQ(g->display[0], 0x100u);
         EXPECT_EQ(g->display[7], 0x107u);
       }},
      {"3 display words change 3",
       [](std::string& x) {
         put4(x, kDisplayCount, 3);
         for (int i = 0; i < 3; i++) put4(x, kDisplayCount + 4 + 4 * i, 0x200 + i);
         x.erase(kDisplayCount + 16, 20);
         put8(x, 0, get8(x, 0) - 20);
       },
       [](const S_VAGROB* g) {
         EXPECT_EQ(g->display[2], 0x202u);
         EXPECT_EQ(g->display[3], 0x33u);  // as it was
       }},
      {"a record ending after the label keeps drawopt",
       [](std::string& x) {
         x.resize(x.size() - 4);
         put8(x, 0, get8(x, 0) - 4);
       },
       [](const S_VAGROB* g) { EXPECT_EQ(g->drawopt, 0x55u); }},
      {"the null colour reads as index 0", [](std::string& x) { put4(x, 88, KivColor::Unknown); },
       [](const S_VAGROB* g) { EXPECT_EQ(g->krsolid, 0); }},
  };
  for (const Case& c : kCases) {
    std::string x = b;
    c.edit(x);
    S_VAGROB* g = variable("target");
    g->display[3] = 0x33;
    g->drawopt = 0x55;
    EXPECT_TRUE(grob_from_bin(g, x.data(), static_cast<int>(x.size()), nullptr)) << c.what;
    EXPECT_STREQ(g->name, "target");
    c.check(g);
  }
}

TEST_F(GrobBinTest, ColoursComeBackAsNearestPaletteEntries) {
  ASSERT_GT(nkr, 8);
  S_VAGROB* g = variable("g1");
  std::string b = bytesOf(g);
  // A colour a little off palette entry 8 reads as entry 8.
  KivColor near;
  near.setRgbOpaqueF(kr[8].r * 0.98, kr[8].g * 0.98 + 0.01, kr[8].b * 0.98);
  put4(b, 92, near.rgba());
  VekGrob h;
  ASSERT_TRUE(read(b, h));
  EXPECT_EQ(h.grob->krwire, 8);
}

TEST_F(GrobBinTest, VersionTwoFailsButIsReported) {
  std::string b = empty();
  put4(b, 8, 2);
  VekGrob h;
  int version = 0;
  EXPECT_FALSE(read(b, h, &version));
  EXPECT_EQ(version, 2);
}

TEST_F(GrobBinTest, LibraryWithoutMaterialsAndHierarchyWithoutTexts) {
  S_VAGROB* g = variable("g1");
  demandMtllib(g, false);  // a library whose material vector is null
  std::string b = bytesOf(g);
  EXPECT_EQ(hex(b, kMaterials, 16), "08 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00");
  VekGrob h;
  ASSERT_TRUE(read(b, h));
  ASSERT_NE(h.grob->mtllib, nullptr);
  EXPECT_EQ(h.grob->mtllib->materials.size(), 0);

  // A hierarchy chunk that ends after its nodes.
  S_VAGROB* n = variable("g2");
  demandGrobGraph(n, false)->addGroup("only");
  std::string c = bytesOf(n);
  size_t hierarchy = kMaterials + 16;
  uint64_t length = get8(c, hierarchy);
  const size_t vectors = 3;  // three null string vectors of one byte each
  c.erase(hierarchy + 8 + length - vectors, vectors);
  put8(c, hierarchy, length - vectors);
  put8(c, 0, get8(c, 0) - vectors);
  VekGrob k;
  ASSERT_TRUE(read(c, k));
  ASSERT_EQ(k.grob->graph->nodes.size(), 1);
  EXPECT_TRUE(k.grob->graph->docInfo.isNull());
}

TEST_F(GrobBinTest, NewerDataInsideEachUnitIsSkipped) {
  S_VAGROB* g = variable("g1");
  GrobMtlLib* lib = demandMtllib(g, false);
  lib->append();
  demandGrobGraph(g, false)->addGroup("leaf");
  g->drawopt = 0x4;
  const std::string b = bytesOf(g);
  size_t hierarchy = kMaterials + 8 + get8(b, kMaterials);
  const std::string extra = "newer!!";
  struct Case {
    const char* unit;
    size_t at;
    std::vector<size_t> lengths;
  };
  const Case kCases[] = {
      {"record", b.size(), {0}},
      {"material chunk", hierarchy, {0, kMaterials}},
      {"hierarchy chunk", hierarchy + 8 + get8(b, hierarchy), {0, hierarchy}},
  };
  for (const Case& c : kCases) {
    std::string x = b;
    insertInside(x, c.at, extra, c.lengths);
    VekGrob h;
    IBinStream is(x.data(), static_cast<int64_t>(x.size()));
    ASSERT_TRUE(h.readBinary(&is)) << c.unit;
    EXPECT_EQ(is.position(), static_cast<int64_t>(x.size())) << c.unit;
    EXPECT_EQ(nofMaterials(h.grob), 1) << c.unit;
    EXPECT_EQ(h.grob->graph->nodes[0].name, KivString("leaf")) << c.unit;
    EXPECT_EQ(h.grob->drawopt, 0x4u) << c.unit;
  }
}

// Records a writer never makes, each of which must be refused without
// reading outside the bytes and leave the record empty.
TEST_F(GrobBinTest, MalformedRecordsFailCleanly) {
  const std::string e = empty();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  auto patched = [&](const char* what, size_t at, uint64_t v) {
    std::string x = e;
    put8(x, at, v);
    cases.push_back({what, x});
  };
  patched("point count 0x7fffffff", kPointCount, 0x7fffffff);
  patched("point count -1", kPointCount, ~0ull);
  patched("line count 0x7fffffff", kLineCount, 0x7fffffff);
  patched("line count -1", kLineCount, ~0ull);
  patched("triangle count 0x7fffffff", kTriangleCount, 0x7fffffff);
  patched("triangle count -1", kTriangleCount, ~0ull);
  patched("record length past the end", 0, 150);
  patched("material chunk past the end", kMaterials, 1000);
  {
    std::string x = e;
    put4(x, kDisplayCount, 0x7fffffff);
    cases.push_back({"display count 0x7fffffff", x});
    put4(x, kDisplayCount, 0xffffffff);
    cases.push_back({"display count -1", x});
    x = e;
    put4(x, 20, 3);  // points said present with a count of 0 is fine; 2 is not
    put4(x, 24, 2);
    cases.push_back({"presence value 2", x});
    x = e;
    put4(x, kMaterials + 12, 0x7fffffff);
    cases.push_back({"material count 0x7fffffff", x});
    x = e;
    put4(x, kMaterials + 16 + 8, 2);
    cases.push_back({"hierarchy presence 2", x});
    x = e;
    put4(x, kMaterials + 16 + 12, 2);
    cases.push_back({"label version 2", x});
    x = e;
    put4(x, kMaterials + 16 + 12 + 4, 2);
    cases.push_back({"label presence 2", x});
    x = e;
    x[kTexts] = static_cast<char>(0x7f);  // a 4-byte length far past the end
    cases.push_back({"packed length past the end", x});
  }
  // Records whose indices or tree leave their arrays.
  struct Bad {
    const char* what;
    void (*spoil)(S_VAGROB*);
  };
  const Bad kBad[] = {
      {"triangle index equal to npoints", [](S_VAGROB* g) { g->tr[4] = g->npoints; }},
      {"negative triangle index", [](S_VAGROB* g) { g->tr[0] = -1; }},
      {"line index equal to npoints", [](S_VAGROB* g) { g->ll[1] = g->npoints; }},
      {"coded line index equal to npoints", [](S_VAGROB* g) { codeLines(g, {1, 2}), g->ll[4] = g->npoints; }},
      {"line colour code 8", [](S_VAGROB* g) { codeLines(g, {1, 8}); }},
      {"line colour code -1", [](S_VAGROB* g) { codeLines(g, {-1, 0}); }},
      {"parent not below its node", [](S_VAGROB* g) { g->graph->nodes.r(1).parent = 1; }},
      {"subtree past the node count", [](S_VAGROB* g) { g->graph->nodes.r(0).nDescendants = 1000000; }},
      {"material index past the library", [](S_VAGROB* g) { g->graph->nodes.r(2).material = 2; }},
      {"leaf triangles past the array", [](S_VAGROB* g) { g->graph->nodes.r(2).ntr = 5; }},
      {"leaf points past the array", [](S_VAGROB* g) { g->graph->nodes.r(1).firstPoint = 3; }},
      {"texture coordinates short of the points",
       [](S_VAGROB* g) { g->graph->nodes.r(1).texCoords = GVector<float>(5, 0.0f); }},
  };
  for (const Bad& bad : kBad) {
    S_VAGROB* g = variable("spoilt");
    freeGrob(g);
    fillEverything(g);
    bad.spoil(g);
    cases.push_back({bad.what, bytesOf(g)});
  }
  {
    // A leaf's texture coordinates with a length past the end.
    S_VAGROB* g = variable("spoilt");
    freeGrob(g);
    fillEverything(g);
    std::string x = bytesOf(g);
    size_t name = x.find("\x84left");
    ASSERT_NE(name, std::string::npos);
    x[name + 5 + 16 + 32 + 16] = static_cast<char>(0x7f);
    cases.push_back({"texture coordinates past the end", x});
    // The label's body size past the bytes left.
    size_t label = x.find("a label") - 1 - 4 - 8;
    x = bytesOf(g);
    put8(x, label, 1000);
    cases.push_back({"label body past the end", x});
  }
  {
    // Colour codes for more lines than the record has, or past its end.
    S_VAGROB* g = variable("spoilt");
    freeGrob(g);
    fillEverything(g);
    codeLines(g, {1, 2});
    const std::string coded = bytesOf(g);
    std::string x = coded;
    put8(x, coded.size() - 16, 3);
    cases.push_back({"colour codes of 3 lines for 2", x});
    x = coded;
    put8(x, coded.size() - 16, 0x10000000);
    cases.push_back({"colour code count past the end", x});
  }
  for (const Case& c : cases) {
    VekGrob h;
    EXPECT_FALSE(read(c.bytes, h)) << c.what;
    ASSERT_NE(h.grob, nullptr) << c.what;
    EXPECT_EQ(h.grob->npoints + h.grob->ntr + h.grob->nll, 0) << c.what;
    EXPECT_TRUE(!h.grob->points && !h.grob->tr && !h.grob->ll && !h.grob->mtllib && !h.grob->graph) << c.what;
  }
  // Every prefix of a good record, its record length kept or cut to fit.
  S_VAGROB* g = variable("whole");
  fillEverything(g);
  const std::string whole = bytesOf(g);
  for (size_t n = 0; n < whole.size(); n++) {
    std::string x = whole.substr(0, n);
    VekGrob h;
    EXPECT_FALSE(read(x, h)) << "prefix " << n;
    if (n < 8) continue;
    put8(x, 0, n - 8);
    VekGrob k;
    // Without its last field the record is an older one, which reads.
    EXPECT_EQ(read(x, k), n == whole.size() - 4) << "cut prefix " << n;
  }
}

TEST_F(GrobBinTest, BlocksAndParrayItems) {
  S_VAGROB* g = variable("fixture");
  fillEverything(g);
  int length = 0;
  char* block = grob_as_bin(g, &length);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, static_cast<size_t>(length)), bytesOf(g));
  S_VAGROB* t = variable("gcopy");
  int version = 0;
  EXPECT_TRUE(grob_from_bin(t, block, length, &version));
  EXPECT_EQ(version, 1);
  EXPECT_EQ(t->ntr, 2);
  EXPECT_STREQ(t->name, "gcopy");  // the variable keeps its name
  int index = -1;
  EXPECT_EQ(fnimna("gcopy", &index), WD_GROB);
  EXPECT_FALSE(grob_from_bin(t, block, 0, nullptr));
  EXPECT_FALSE(grob_from_bin(t, nullptr, length, nullptr));
  free(block);
  EXPECT_EQ(grob_as_bin(nullptr, &length), nullptr);
  EXPECT_EQ(length, 0);

  // The parray item: a handle that owns a copy of the variable.
  void* item = pitem_from_shell_object(PT_GROB, WD_GROB, g);
  ASSERT_NE(item, nullptr);
  unsigned int n = 0;
  char* bytes = pitem_as_bin(PT_GROB, item, &n, 0);
  ASSERT_NE(bytes, nullptr);
  unsigned int consumed = 0;
  void* back = pitem_from_bin(PT_GROB, bytes, n, &consumed, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, n);
  EXPECT_EQ(static_cast<VekGrob*>(back)->grob->npoints, 4);
  EXPECT_EQ(pitem_from_bin(PT_GROB, bytes, n - 1, &consumed, nullptr), nullptr);
  free(bytes);
  pitem_free(PT_GROB, item);
  pitem_free(PT_GROB, back);
}

}  // namespace grobbin_test
