// Tests of the short object record writer: records read back through the
// short reader (a real entry and objects built in code), the scale ladder
// and origin, compact counts, the CA trace, the dictionary fallback, the
// exact bytes of a tiny object, and records appended one after the other.
#include "engine/projectfile/wrobjshort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/rdobject.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace wrobjshort_test {

using objbuild::AtomDef;
using objbuild::atomsOf;
using objbuild::MoleculeDef;
using objbuild::ResidueDef;

// Big-endian fields of a written record.
int16_t be2(const std::string& b, size_t at) {
  return static_cast<int16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
double be8(const std::string& b, size_t at) {
  uint64_t u = 0;
  for (size_t i = 0; i < 8; i++) u = u << 8 | static_cast<unsigned char>(b[at + i]);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
// The header's scale and origin (after magic, version, kind, resolution).
double scaleOf(const std::string& b) { return be8(b, 10); }
int originOf(const std::string& b, int axis) { return be2(b, 18 + 2 * static_cast<size_t>(axis)); }

class ShortWriterTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    setLogical("l_confirm", 0);
  }
  void TearDown() override {
    for (S_OB* ob : owned) objbuild::freeObject(ob);
    ScriptTest::TearDown();
  }
  S_OB* keep(S_OB* ob) {
    if (ob) owned.push_back(ob);
    return ob;
  }
  // A Cartesian object outside the shell, every atom selected in slot 0.
  S_OB* build(const std::vector<MoleculeDef>& molecules, const char* remark = nullptr) {
    S_OB* ob = keep(objbuild::makeObject("t", molecules, 1));
    ob->remark = remark ? msncpy(remark, -1) : nullptr;
    char chain = 'A';
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->chain = chain++;
      ml->selMask = 1;
    }
    for (S_AT* at : atomsOf(ob)) at->nb = &none;
    return ob;
  }
  // Bonds between atom pairs; the lists live as long as the test.
  void bond(const std::vector<std::pair<S_AT*, S_AT*>>& pairs) {
    std::map<S_AT*, std::vector<S_AT*>> lists;
    for (const auto& p : pairs) {
      lists[p.first].push_back(p.second);
      lists[p.second].push_back(p.first);
    }
    for (auto& l : lists) {
      lists_.emplace_back(new S_AT*[l.second.size() + 1]());
      std::copy(l.second.begin(), l.second.end(), lists_.back().get());
      l.first->nb = lists_.back().get();
    }
  }
  // Writes ob (mask) to a new file of the home; its bytes, and in *result
  // the writer's result, in *errors what it reported.
  std::string write(S_OB* ob, unsigned int mask = 1, int* result = nullptr, std::string* errors = nullptr,
                    const std::string& file = "s.ob", int append = 0) {
    std::string path = home + "/" + file;
    int r = 0;
    std::string e = testshell::errorsOf([&] { r = wrObjectShort(path.c_str(), ob, mask, append, "ignored"); });
    if (result) *result = r;
    if (errors) *errors = e + testshell::drain(err);
    return testshell::readFile(path);
  }
  // The record read back through the object reader, outside the shell.
  S_OB* readBack(const std::string& bytes, int* consumed = nullptr) {
    return keep(object_from_bin(static_cast<int>(bytes.size()), bytes.data(), consumed, nullptr, KF_local, nullptr));
  }
  // Every written atom read back within half a scale step.
  void expectWithinHalfAStep(const std::vector<S_AT*>& from, const std::vector<S_AT*>& back, double scale) {
    ASSERT_EQ(from.size(), back.size());
    double tolerance = scale / 2 * (1 + 1e-9);
    for (size_t i = 0; i < from.size(); i++) {
      EXPECT_NEAR(back[i]->x, from[i]->x, tolerance) << i;
      EXPECT_NEAR(back[i]->y, from[i]->y, tolerance) << i;
      EXPECT_NEAR(back[i]->z, from[i]->z, tolerance) << i;
    }
  }
  std::vector<S_OB*> owned;
  S_AT* none = nullptr;
  std::vector<std::unique_ptr<S_AT*[]>> lists_;
};

TEST_F(ShortWriterTest, RealEntryRoundTrip) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob, nullptr) << reported;
  // A selection slot other than 0 chooses the atoms.
  std::vector<S_AT*> from = atomsOf(ob);
  for (S_AT* at : from) at->selMask |= 0x10;
  setLogical("l_info", 1);
  std::string path = home + "/s.ob";
  int r = 0;
  std::string info = shown([&] { return wrObjectShort(path.c_str(), ob, 0x10, 0, nullptr); }, &r);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(info, " Info> 82 molecules of 157 residues and 683 atoms (short) saved to \"" + path + "\"\n");
  std::string bytes = testshell::readFile(path);
  setLogical("l_info", 0);
  S_OB* back = readBack(bytes);
  ASSERT_NE(back, nullptr);
  std::vector<S_AT*> got = atomsOf(back);
  expectWithinHalfAStep(from, got, scaleOf(bytes));
  ASSERT_EQ(got.size(), from.size());
  // Residues keep number and name, bonded atoms stay bonded.
  for (size_t i = 0; i < from.size(); i++) {
    EXPECT_EQ(got[i]->re->number, from[i]->re->number) << i;
    EXPECT_STREQ(got[i]->re->name, from[i]->re->name) << i;
  }
  size_t bonds = 0, kept = 0;
  std::map<const S_AT*, size_t> index;
  for (size_t i = 0; i < from.size(); i++) index[from[i]] = i;
  for (size_t i = 0; i < from.size(); i++) {
    for (S_AT** p = from[i]->nb; p && *p; p++) {
      bonds++;
      for (S_AT** q = got[i]->nb; q && *q; q++)
        if (*q == got[index.at(*p)]) kept++;
    }
  }
  EXPECT_GT(bonds, 1000u);
  EXPECT_EQ(kept, bonds);
}

TEST_F(ShortWriterTest, ScaleLadderAndOrigin) {
  struct Case {
    double lo, hi;  // x of the two atoms (y and z stay small)
    double scale;   // 0: hi - lo over 65530
    int origin;
  } cases[] = {
      {1, 4, 0.0001, 25000},       // 3 A: 3/65530 is below 0.0001
      {0, 6.5, 0.0001, 32500},
      {-5, 5, 0.0002, 0},
      {-10, 20, 0.0005, 10000},
      {-20, 30, 0.001, 5000},      // d about 0.00076
      {-50, 50, 0, 0},             // 100 A: about 0.0015
      {-60, 70, 0, 0},
  };
  for (const Case& c : cases) {
    S_OB* ob = build({{{{"n", true}, {"c", true}}}});
    std::vector<S_AT*> a = atomsOf(ob);
    a[0]->x = c.lo;
    a[1]->x = c.hi;
    a[0]->y = a[1]->y = -1;
    a[0]->z = a[1]->z = 0.5;
    std::string bytes = write(ob);
    double scale = c.scale > 0 ? c.scale : (c.hi - c.lo) / 65530;
    EXPECT_DOUBLE_EQ(scaleOf(bytes), scale) << c.lo << ".." << c.hi;
    int origin = c.origin > 0 || c.scale > 0 ? c.origin : static_cast<int>(std::floor((c.lo + c.hi) / 2 / scale + 0.5));
    EXPECT_EQ(originOf(bytes, 0), origin) << c.lo << ".." << c.hi;
    EXPECT_EQ(originOf(bytes, 1), static_cast<int>(std::floor(-1 / scale + 0.5))) << c.lo;
    EXPECT_EQ(originOf(bytes, 2), static_cast<int>(std::floor(0.5 / scale + 0.5))) << c.lo;
    S_OB* back = readBack(bytes);
    ASSERT_NE(back, nullptr);
    expectWithinHalfAStep(a, atomsOf(back), scale);
  }
}

// A small object far from the coordinate origin: its centre in steps of the
// ladder's scale does not fit 16 bits, so the scale grows until it does.
TEST_F(ShortWriterTest, FarCentreTakesAScaleItsOriginFits) {
  S_OB* ob = build({{{{"n", true}, {"c", true}}}});
  std::vector<S_AT*> a = atomsOf(ob);
  a[0]->x = 100;
  a[1]->x = 101.5;
  a[0]->y = a[1]->y = -250;
  std::string bytes = write(ob);
  double scale = scaleOf(bytes);
  EXPECT_DOUBLE_EQ(scale, 250.0 / 32766);
  EXPECT_EQ(originOf(bytes, 1), -32766);
  S_OB* back = readBack(bytes);
  ASSERT_NE(back, nullptr);
  expectWithinHalfAStep(a, atomsOf(back), scale);
}

TEST_F(ShortWriterTest, ResidueOfTwoHundredBondedAtomsUsesLongCounts) {
  ResidueDef big(200, AtomDef{"c", true});
  S_OB* ob = build({{big}});
  std::vector<S_AT*> a = atomsOf(ob);
  std::vector<std::pair<S_AT*, S_AT*>> chain;
  for (size_t i = 1; i < a.size(); i++) chain.push_back({a[i - 1], a[i]});
  bond(chain);
  std::string bytes = write(ob);
  // The residue after header (24), the remark (5) and counts (12), the
  // molecule (4 + "m0"): index, label, number, flags, 3 codes, name.
  size_t counts = 24 + 5 + 12 + 4 + 7 + 12;
  EXPECT_EQ(bytes.substr(counts, 10), std::string("\x80\x00\x00\x00\xc8\x80\x00\x00\x01\x8e", 10));
  // 200 lists of one or two offsets, 198 separators and no final end.
  EXPECT_EQ(bytes.substr(counts + 10, 4), std::string("\x01\x00\xff\x01", 4));
  S_OB* back = readBack(bytes);
  ASSERT_NE(back, nullptr);
  std::vector<S_AT*> got = atomsOf(back);
  ASSERT_EQ(got.size(), 200u);
  EXPECT_EQ(got[0]->nb[0], got[1]);
  EXPECT_EQ(got[0]->nb[1], nullptr);
  EXPECT_EQ(got[100]->nb[0], got[99]);
  EXPECT_EQ(got[100]->nb[1], got[101]);
  EXPECT_EQ(got[199]->nb[0], got[198]);
  EXPECT_EQ(got[199]->nb[1], nullptr);
}

TEST_F(ShortWriterTest, OnlyCaSelectedWritesATrace) {
  S_OB* ob = build({{{{"n", true}, {"ca", true}, {"c", true}}, {{"n", false}, {"ca", true}, {"c", false}}}});
  std::vector<S_AT*> a = atomsOf(ob);
  bond({{a[0], a[1]}, {a[1], a[2]}, {a[2], a[3]}, {a[3], a[4]}});
  for (S_AT* at : a) at->selMask = std::strcmp(at->name, "ca") == 0 ? 2 : 0;
  std::string bytes = write(ob, 2);
  // Residue: index, label 0, number, flags, 3 codes, name, then 1 atom and
  // no bond references.
  size_t first = 24 + 5 + 12 + 4 + 7;
  EXPECT_EQ(bytes.substr(first + 1, 1), std::string(1, '\0'));
  EXPECT_EQ(bytes.substr(first + 12, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(bytes.substr(first + 14 + 12, 2), std::string("\x01\x00", 2));
  S_OB* back = readBack(bytes);
  ASSERT_NE(back, nullptr);
  std::vector<S_AT*> got = atomsOf(back);
  ASSERT_EQ(got.size(), 2u);
  for (S_AT* at : got) {
    EXPECT_STREQ(at->name, "ca");
    EXPECT_EQ(at->nb[0], nullptr);
    EXPECT_EQ(at->re->labelAtom, at);
  }
  EXPECT_NE(got[0]->re, got[1]->re);
  // One more atom that is not a CA: the residues and bonds are written whole.
  a[2]->selMask = 2;
  back = readBack(write(ob, 2));
  ASSERT_NE(back, nullptr);
  got = atomsOf(back);
  ASSERT_EQ(got.size(), 3u);
  // Bonds to atoms left out are dropped: the second CA keeps none.
  EXPECT_EQ(got[0]->nb[0], got[1]);
  EXPECT_EQ(got[1]->nb[0], got[0]);
  EXPECT_EQ(got[2]->nb[0], nullptr);
}

TEST_F(ShortWriterTest, AtomNamesByDictionaryWithFirstLetterFallback) {
  struct Case {
    const char* name;
    const char* back;
    int code;
  } cases[] = {
      {"ca", "ca", 113}, {"hn", "hn", 11}, {"sg", "sg", 252}, {"cq", "c", 121}, {"zn", "x", 299},
      {"oxt", "o", 81},  {"h2", "h", 1},   {"x", "x", 299},   {"nq", "n", 211},
  };
  for (const Case& c : cases) {
    S_OB* back = readBack(write(build({{{{c.name, true}}}})));
    ASSERT_NE(back, nullptr) << c.name;
    S_AT* at = back->firstMol->firstRes->firstAtom;
    EXPECT_STREQ(at->name, c.back) << c.name;
    EXPECT_EQ(at->code, &sh->atomCodes[c.code]) << c.name;
  }
}

TEST_F(ShortWriterTest, ExactBytesOfATinyObject) {
  S_OB* ob = build({{{{"n", true}, {"ca", true}}}}, "tiny");
  ob->resolution = 2.0f;
  std::vector<S_AT*> a = atomsOf(ob);
  a[0]->x = a[0]->y = a[0]->z = 0;
  a[1]->x = 1;
  a[1]->y = a[1]->z = 0;
  ob->firstMol->firstRes->labelAtom = a[1];
  ob->firstMol->firstRes->selMask = 1;
  bond({{a[0], a[1]}});
  std::string expected("\x00\x01\x30\x4b\x02\x01\x40\x00\x00\x00"  // magic, version, kind, resolution
                       "\x3f\x1a\x36\xe2\xeb\x1c\x43\x2d"          // scale 0.0001
                       "\x13\x88\x00\x00\x00\x00"                  // origin 5000, 0, 0
                       "\x00\x00\x00\x05tiny\x00"
                       "\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x02"
                       "\x01\x01\x00\x41\x00\x00\x00\x03m0\x00"    // molecule A
                       "\x00\x01\x00\x01\x01\x00\x00\x00" "ala\x00"  // residue, label at 1
                       "\x02\x02\x01\x00\xff"                      // 2 atoms, 2 references
                       "\x12\xec\x78\x00\x00\x00\x00"              // n at -5000 steps
                       "\x02\x13\x88\x00\x00\x00\x00",             // ca at +5000 steps
                       87);
  int r = 0;
  EXPECT_EQ(write(ob, 1, &r), expected);
  EXPECT_EQ(r, 1);
  // Appending puts the same record after the first.
  EXPECT_EQ(write(ob, 1, &r, nullptr, "s.ob", 1), expected + expected);
}

TEST_F(ShortWriterTest, AppendedRecordsReadOneAfterTheOther) {
  S_OB* ob = build({{{{"n", true}, {"ca", true}}, {{"o", true}}}, {{{"c", true}}}}, "first");
  write(ob, 1, nullptr, nullptr, "two.ob");
  ob->firstMol->firstRes->firstAtom->selMask = 0;
  std::string bytes = write(ob, 1, nullptr, nullptr, "two.ob", 1);
  // The reader positioned after the first magic, as the object file's
  // general path uses it: the counts and the position after each record.
  char* savedBuffer = sh->gbfibf;
  long long savedLength = sh->gbfiln;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s/two.ob", home.c_str());
  sh->gbfibf = &bytes[0];
  sh->gbfiln = static_cast<long long>(bytes.size());
  sh->gbfipo = sh->gbfibf + 4;
  int counts[4] = {VEK_OBJECT_MAGIC, 0, 0, 0};
  S_OB* one = keep(NEW0(S_OB));
  ASSERT_EQ(rdObject(one, counts, nullptr, nullptr, nullptr, KF_local), 1);
  EXPECT_STREQ(one->name, "two");
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(counts[2], 3);
  EXPECT_EQ(counts[3], 4);
  size_t second = static_cast<size_t>(sh->gbfipo - sh->gbfibf);
  ASSERT_LT(second + 4, bytes.size());
  EXPECT_EQ(bytes.substr(second, 5), std::string("\x00\x01\x30\x4b\x02", 5));
  sh->gbfipo += 4;
  S_OB* two = keep(NEW0(S_OB));
  ASSERT_EQ(rdObject(two, counts, "given", nullptr, nullptr, KF_local), 1);
  EXPECT_STREQ(two->name, "given");
  EXPECT_EQ(counts[3], 7);
  EXPECT_EQ(sh->gbfipo, sh->gbfibf + bytes.size());
  EXPECT_EQ(atomsOf(two).size(), 3u);
  sh->gbfibf = savedBuffer;
  sh->gbfipo = nullptr;
  sh->gbfiln = savedLength;
}

TEST_F(ShortWriterTest, RefusedWrites) {
  S_OB* ob = build({{{{"n", true}}}});
  struct Case {
    const char* what;
    S_OB* ob;
    unsigned int mask;
    std::string file;
    const char* error;
  } cases[] = {
      {"no object", nullptr, 1, "s.ob", "[2830] can not save NULL object"},
      {"nothing selected", ob, 4, "s.ob", "[2831] selection is empty"},
      {"no such folder", ob, 1, "none/s.ob", "[3180] could not open file"},
  };
  for (const Case& c : cases) {
    int r = 1;
    std::string errors;
    std::string bytes = write(c.ob, c.mask, &r, &errors, c.file);
    EXPECT_EQ(r, 0) << c.what;
    EXPECT_EQ(bytes, "") << c.what;
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ": " << errors;
  }
}

}  // namespace wrobjshort_test
