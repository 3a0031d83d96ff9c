// The loop database writer: ubiquitin as one chunk whose steps rebuild
// every backbone atom, chunks ended by breaks, alternative copies,
// incomplete, distorted and other residues, the side-chain torsions and
// accessibility bytes, and the step and torsion rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/wrloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/engine/wordline.h"
#include "tests/sourcedir.h"

namespace wrloops_test {

using namespace wordline;

struct Chunk {
  std::string code;
  int first;
  std::vector<std::string> records;  // 16 bytes each
};

// The chunks of a loop file; a malformed file gives a chunk of code "?".
std::vector<Chunk> chunks(const std::string& b) {
  std::vector<Chunk> out;
  size_t at = 0;
  while (at < b.size()) {
    if (b[at] == 0) {
      if (at + 10 > b.size() || b[at + 1] != 8 || b[at + 9] != 14) return {{"?", 0, {}}};
      int first = static_cast<int16_t>(static_cast<unsigned char>(b[at + 7]) << 8 | static_cast<unsigned char>(b[at + 8]));
      out.push_back({b.substr(at + 2, 5), first, {}});
      at += 10;
    } else {
      if (out.empty() || at + 16 > b.size()) return {{"?", 0, {}}};
      out.back().records.push_back(b.substr(at, 16));
      at += 16;
    }
  }
  return out;
}

int s8(const std::string& r, int k) { return static_cast<signed char>(r[static_cast<size_t>(k)]); }

long long t64(double v) { return static_cast<long long>(64 * v); }

class WrLoopsTest : public testscript::ScriptTest, public WordLine {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  // write loops "name" [more words] through the writer; its file's bytes.
  std::string write(const char* name, std::string* warnings = nullptr, std::vector<Tok> more = {}) {
    std::string path = home + "/" + name;
    more.insert(more.begin(), st(path.c_str()));
    build(cm_write, more);
    int r = 0;
    std::string errors = testshell::errorsOf([&] { r = wrLoops(); });
    errors += testshell::drain(err);
    EXPECT_EQ(r, 1) << errors;
    if (warnings) *warnings = errors;
    return testshell::readFile(path + ".lps");
  }
};

TEST_F(WrLoopsTest, UbiquitinIsOneChunkWhoseStepsRebuildTheBackbone) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  setLogical("l_info", 1);
  testshell::drain(out);
  std::string warnings;
  std::string bytes = write("ubi", &warnings);
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(testshell::drain(out), " Info> 1 loop chunk (76 res.) written to file  " + home + "/ubi.lps\n");
  EXPECT_EQ(bytes.size(), 10u + 76 * 16);
  std::vector<Chunk> c = chunks(bytes);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, "1ubiA");
  EXPECT_EQ(c[0].first, 1);
  ASSERT_EQ(c[0].records.size(), 76u);
  // Every step is a difference of truncated products, so adding them up
  // from the first N gives each atom's truncated product exactly.
  long long at[3] = {0, 0, 0};
  std::string letters;
  size_t k = 0;
  for (S_RE* re = sh->cuob->firstMol->firstRes; re && k < 76; re = re->next) {
    if (!re->rety || re->rety->classIndex != 0) continue;
    const std::string& r = c[0].records[k];
    letters += r[0];
    const char* names[4] = {"n", "ca", "c", "o"};
    for (int a = 0; a < 4; a++) {
      const S_AT* atom = re->firstAtom;
      while (atom && atom->re == re && std::string(atom->name) != names[a]) atom = atom->next;
      ASSERT_TRUE(atom && atom->re == re) << re->number << names[a];
      long long want[3] = {t64(atom->x), t64(atom->y), t64(atom->z)};
      for (int x = 0; x < 3; x++) {
        if (k == 0 && a == 0) {
          EXPECT_EQ(s8(r, 2 + x), 0);
          at[x] = want[x];
        } else if (a == 3) {  // O hangs off C: the next N starts from C again
          EXPECT_EQ(at[x] + s8(r, 2 + 3 * a + x), want[x]) << re->number << names[a];
        } else {
          at[x] += s8(r, 2 + 3 * a + x);
          EXPECT_EQ(at[x], want[x]) << re->number << names[a] << x;
        }
      }
    }
    k++;
  }
  EXPECT_EQ(letters.substr(0, 10), "MQIFVKTLTG");
  EXPECT_NE(s8(c[0].records[0], 14), 127);  // Met 1: N-CA-CB-CG
  EXPECT_NE(s8(c[0].records[0], 15), 127);  // CA-CB-CG-SD
  EXPECT_EQ(s8(c[0].records[9], 14), 127);  // Gly 10
  EXPECT_EQ(s8(c[0].records[9], 15), 127);
}

// Residues along x, each kind a letter: w well-formed, g well-formed after
// a gap of 3 A, a an alternative copy of the residue before, i without O,
// d with O 2.5 A from C, h not an amino acid.
// Side-chain atoms follow the backbone's with their own offsets.
struct SideAtom {
  const char* name;
  double x, y, z;
};

S_OB* backbone(const std::string& kinds, const std::vector<std::vector<SideAtom>>& sides = {}) {
  std::vector<seltree::Res> residues;
  for (size_t i = 0; i < kinds.size(); i++) {
    seltree::Res r{"ala", static_cast<int>(i + 1), {"n", "ca", "c", "o"}};
    if (kinds[i] == 'i') r.atoms.pop_back();
    if (i < sides.size())
      for (const SideAtom& a : sides[i]) r.atoms.push_back(a.name);
    if (kinds[i] == 'h') r.klass = 5;
    residues.push_back(r);
  }
  // The chain letter in lower case, as the readers keep it.
  S_OB* ob = seltree::addObject("ab", 0, {seltree::Mol{"m", residues, 'a'}});
  ob->firstMol->selMask = 1;
  double x = 0;
  S_RE* re = ob->firstMol->firstRes;
  for (size_t i = 0; i < kinds.size(); i++, re = re->next) {
    if (kinds[i] == 'g') x += 3;
    if (kinds[i] == 'a') x -= 3.8;
    const double place[4][2] = {{0, 0}, {1.45, 0}, {2.5, 0}, {2.5, kinds[i] == 'd' ? 2.5 : 1.23}};
    int a = 0;
    for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next, a++) {
      bool side = a >= 4;
      const SideAtom* sa = side ? &sides[i][static_cast<size_t>(a - 4)] : nullptr;
      at->x = x + (side ? sa->x : place[a][0]);
      at->y = side ? sa->y : place[a][1];
      at->z = side ? sa->z : 0;
    }
    x += 3.8;
  }
  return ob;
}

TEST_F(WrLoopsTest, ChunksEndAtBreaksAndBadResidues) {
  struct Case {
    const char* kinds;
    std::vector<std::pair<int, int>> chunks;  // first residue number, records
    const char* warning;                      // null: none
  } cases[] = {
      {"wwwww", {{1, 5}}, nullptr},
      {"wwgww", {{1, 2}, {4, 2}}, " Warning> [342] chain break between a_ab.m/^A3 and a_ab.m/^A2\n"},
      {"wwaww", {{1, 4}}, " Warning> [341] skipping a_ab.m/^A3 (alter residue for a_ab.m/^A2)\n"},
      {"wwiww", {{1, 2}, {4, 2}}, " Warning> [340] incomplete residue a_ab.m/^A3\n"},
      {"wwdww", {{1, 2}, {4, 2}}, " Warning> [343] distorted residue a_ab.m/^A3\n"},
      {"wwhww", {{1, 2}, {4, 2}}, nullptr},
      {"gww", {{1, 3}}, nullptr},  // no chunk open: nothing to break
  };
  for (const Case& c : cases) {
    backbone(c.kinds);
    std::string warnings;
    std::vector<Chunk> got = chunks(write("bb", &warnings));
    ASSERT_EQ(got.size(), c.chunks.size()) << c.kinds;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].code, "ab__A") << c.kinds;
      EXPECT_EQ(got[i].first, c.chunks[i].first) << c.kinds;
      EXPECT_EQ(got[i].records.size(), static_cast<size_t>(c.chunks[i].second)) << c.kinds;
      ASSERT_FALSE(got[i].records.empty());
      for (int x = 2; x < 5; x++) EXPECT_EQ(s8(got[i].records[0], x), 0) << c.kinds;  // no step into a chunk
    }
    EXPECT_EQ(warnings, c.warning ? c.warning : "") << c.kinds;
    while (sh->firstObject) dtObject(sh->firstObject, 0);
  }
}

TEST_F(WrLoopsTest, SideChainTorsionsAndAccessibility) {
  // An alanine (B only), a serine-like og (chi1 only), then cb, cg and cd1
  // (both torsions); the later residues have no side chain.
  const SideAtom cb{"cb", 1.45, 0, 1.5}, g{"og", 0.45, 1.0, 2.5};
  S_OB* ob = backbone("wwwwww", {{cb}, {cb, g}, {cb, {"cg", 0.45, 1.0, 2.5}, {"cd1", 0.45, 2.0, 3.5}}});
  S_RETY* some = seltree::typeOf(0, 'J');
  some->referenceArea = 100;
  S_RETY* none = seltree::typeOf(0, 'U');
  none->referenceArea = 0;
  struct Row {
    float area;
    S_RETY* type;
    int byte;
  } rows[] = {{50, some, 127}, {99.9f, some, 254}, {100, some, 255}, {-1, some, 255}, {150, some, 255}, {10, none, 255}};
  S_RE* re = ob->firstMol->firstRes;
  for (const Row& r : rows) {
    re->area = r.area;
    re->rety = r.type;
    re = re->next;
  }
  std::vector<Chunk> got = chunks(write("acc"));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].records.size(), 6u);
  for (size_t i = 0; i < 6; i++) {
    EXPECT_EQ(static_cast<unsigned char>(got[0].records[i][1]), rows[i].byte) << i;
    EXPECT_EQ(got[0].records[i][0], i == 5 ? 'U' : 'J');
  }
  // The torsions of the atoms each residue holds, in its atom order
  // (n, ca, c, o, then the side chain).
  auto torsion = [&](int residue, int a, int b, int c, int d) {
    S_RE* r = ob->firstMol->firstRes;
    while (residue--) r = r->next;
    std::vector<S_AT*> at;
    for (S_AT* x = r->firstAtom; x && x->re == r; x = x->next) at.push_back(x);
    double bond = 0, angle = 0, t = 0;
    EXPECT_EQ(cotoad(at[static_cast<size_t>(a)], at[static_cast<size_t>(b)], at[static_cast<size_t>(c)],
                     at[static_cast<size_t>(d)], &bond, &angle, &t), 1);
    return static_cast<int>(wrloops::torsionUnits(t));
  };
  int chi1 = torsion(1, 0, 1, 4, 5);  // N-CA-B-G
  EXPECT_NE(chi1, 127);
  const struct {
    int chi1, chi2;
  } want[] = {{127, 127}, {chi1, 127}, {chi1, torsion(2, 1, 4, 5, 6)}, {127, 127}};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(s8(got[0].records[i], 14), want[i].chi1) << i;
    EXPECT_EQ(s8(got[0].records[i], 15), want[i].chi2) << i;
  }
}

// Without a selection only the current object is written; with one every
// object it marks, its marked molecules. Appending adds chunks after the
// file's own.
TEST_F(WrLoopsTest, ObjectsOfTheSelectionAndAppending) {
  S_OB* first = backbone("ww");
  std::strcpy(first->name, "one");
  S_OB* second = backbone("www");
  std::strcpy(second->name, "two");
  std::vector<Chunk> got = chunks(write("sel"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, "two_A");
  EXPECT_EQ(got[0].records.size(), 3u);
  first->selMask = second->selMask = 1u << 4;
  first->firstMol->selMask = 1u << 4;  // the second object's molecule is not marked
  got = chunks(write("sel", nullptr, {typed(WD_ASELCONST, 4)}));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, "one_A");
  got = chunks(write("sel", nullptr, {kw(cm_append)}));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, "one_A");
  EXPECT_EQ(got[1].code, "two_A");
}

TEST(WrLoopsRounding, StepsAndTorsions) {
  struct StepCase {
    double later, earlier;
    int step;
  } steps[] = {
      {1.0, 0.0, 64},
      {0.999, 0.0, 63},       // 63.936 truncated
      {-0.999, 0.0, -63},     // toward zero, not down
      {0.0, -0.999, 63},
      {0.0155, -0.0155, 0},   // each product truncated before subtracting (not 1)
      {2.5, 0.5, -128},       // 128 as its low byte
      {4.0, 0.0, 0},          // 256 as its low byte
  };
  for (const StepCase& c : steps) EXPECT_EQ(wrloops::step(c.later, c.earlier), c.step) << c.later << " " << c.earlier;
  const double pi = 3.141592653589793;
  struct TorsionCase {
    double t;
    int units;
  } torsions[] = {
      {0, 0},
      {pi / 120, 1},
      {pi, 120},
      {-pi, -120},
      {1.5 * pi, -60},         // reduced to -pi/2
      {1.75 * pi, -30},
      {2 * pi + 0.1, 4},
      {-0.01, 0},              // -0.38 rounds up to 0
      {-0.02, -1},             // -0.76 rounds to -1
  };
  for (const TorsionCase& c : torsions) EXPECT_EQ(wrloops::torsionUnits(c.t), c.units) << c.t;
}

}  // namespace wrloops_test
