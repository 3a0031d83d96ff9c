// Tests of the residue contact areas: ubiquitin's first ten residues
// against an outside dense-dot computation (and its converted copy with
// hydrogens), atom pairs whose covered areas are counted here on the same
// dot set (halves into the cells, wholes into the difference score's
// denominator), the 20 A reference cut, the counted atoms, the atom limit,
// the difference mode's matching and messages, and the report in s_out.
#include "engine/objects/model/rescontact.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/unitsphere.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"

namespace rescontact_test {

const double kFourPi = 12.566370614359172;
const double kProbe = 1.4;

// An atom of a fixture: name and position.
struct Atom {
  const char* name;
  double x, y, z;
};

// An expanded sphere of the outside computation.
struct Sphere {
  double p[3];
  double r;
};

double radiusOf(const char* name) {
  switch (name[0]) {
    case 'c':
      return 1.9;
    case 'n':
      return 1.7;
    case 'o':
      return 1.4;
    case 's':
      return 1.8;
    default:
      return 0;
  }
}

double distance2(const double* a, const double* b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// Nearly uniform points on the unit sphere (a golden-angle spiral), far
// denser than the engine's dot set and made independently of it.
std::vector<std::array<double, 3>> denseDots(int n) {
  std::vector<std::array<double, 3>> dots;
  const double golden = M_PI * (3 - std::sqrt(5.0));
  for (int i = 0; i < n; i++) {
    const double z = 1 - (2.0 * i + 1) / n, r = std::sqrt(1 - z * z);
    dots.push_back({r * std::cos(golden * i), r * std::sin(golden * i), z});
  }
  return dots;
}

// Solvent-accessible area of a set of spheres by dense dots.
double sasa(const std::vector<Sphere>& s, const std::vector<std::array<double, 3>>& dots) {
  double area = 0;
  for (size_t i = 0; i < s.size(); i++) {
    int free = 0;
    for (const auto& u : dots) {
      const double q[3] = {s[i].p[0] + s[i].r * u[0], s[i].p[1] + s[i].r * u[1], s[i].p[2] + s[i].r * u[2]};
      bool buried = false;
      for (size_t j = 0; j < s.size() && !buried; j++) buried = j != i && distance2(q, s[j].p) < s[j].r * s[j].r;
      free += !buried;
    }
    area += kFourPi * s[i].r * s[i].r * free / static_cast<double>(dots.size());
  }
  return area;
}

// The c, n, o and s atoms of a residue as expanded spheres.
std::vector<Sphere> spheresOf(const S_RE* re) {
  std::vector<Sphere> s;
  for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (radiusOf(a->name) > 0) s.push_back(Sphere{{a->x, a->y, a->z}, radiusOf(a->name) + kProbe});
  return s;
}

// The area of sphere a's dots of the engine's first dot set that lie
// strictly inside sphere b.
double buriedBy(const Sphere& a, const Sphere& b) {
  EXPECT_EQ(unitSphereReady(), 1);
  const float* u = sh->unitSphereSet[0];
  const int n = static_cast<int>((sh->unitSphereSet[1] - u) / 4);
  int inside = 0;
  for (int k = 0; k < n; k++) {
    const double q[3] = {a.p[0] + a.r * u[4 * k], a.p[1] + a.r * u[4 * k + 1], a.p[2] + a.r * u[4 * k + 2]};
    inside += distance2(q, b.p) < b.r * b.r;
  }
  return kFourPi * a.r * a.r * inside / n;
}

class ResContactTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_confirm", 0);
  }
  // An object of one molecule "m" whose residues hold the atoms given.
  S_OB* fixture(const char* name, const std::vector<std::vector<Atom>>& residues) {
    std::vector<seltree::Res> rs;
    for (size_t r = 0; r < residues.size(); r++) {
      std::vector<const char*> names;
      for (const Atom& a : residues[r]) names.push_back(a.name);
      rs.push_back(seltree::Res{"res", static_cast<int>(r + 1), names});
    }
    S_OB* ob = seltree::addObject(name, 1, {seltree::Mol{"m", rs}});
    S_AT* at = obFirstAtom(ob);
    for (const auto& residue : residues)
      for (const Atom& a : residue) {
        at->x = a.x, at->y = a.y, at->z = a.z;
        at = at->next;
      }
    return ob;
  }
  const S_VAMT* matrix(const char* name) { return static_cast<const S_VAMT*>(settingRecord(name, WD_MATRIX)); }
  // The matrix M_c made by the Matrix function from the arguments.
  const S_VAMT* contacts(const std::string& args) {
    run(("M_c = Matrix(" + args + ")\n").c_str());
    return matrix("M_c");
  }
  // The slot of a selection text, -1 after an error.
  int slot(const char* text) {
    std::string copy = text;
    int s = -1;
    return vkSelect(&copy[0], &s) ? s : -1;
  }
  // clContact in difference mode on selection texts (two: four texts);
  // the score, NaN when it failed.
  double difference(const char* s1, const char* s3, const char* s2 = nullptr, const char* s4 = nullptr) {
    sh->tmpAtomSlot = VK_TMP_SLOT_START;
    const int a = slot(s1), c = slot(s3);
    const int b = s2 ? slot(s2) : a, d = s4 ? slot(s4) : c;
    double score = NAN;
    testing::internal::CaptureStderr();
    const int ok = clContact(a, b, c, d, CONTACT_DIFFERENCE | (s2 ? CONTACT_TWO : 0ull), &score);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    return ok ? score : NAN;
  }
  static std::string sOut() { return settingText("s_out"); }
};

// Ubiquitin 1 to 10: a symmetric matrix with a zero diagonal whose cells
// are within 12 % + 2 A^2 of (A_X + A_Y - A_XY) / 2 from dense dots, 0
// beyond the 20 A cut between the alpha carbons; the converted copy with
// its hydrogens gives the same matrix.
TEST_F(ResContactTest, UbiquitinAgainstDenseDots) {
  readUbiquitin();
  const S_VAMT* m = contacts("a_1ubi.a/1:10");
  ASSERT_EQ(reported, "");
  ASSERT_TRUE(m && m->mt);
  ASSERT_EQ(m->rows, 10);
  ASSERT_EQ(m->cols, 10);
  std::vector<const S_RE*> res;
  for (const S_RE* re = sh->firstObject->firstMol->firstRes; re && res.size() < 10; re = re->next) res.push_back(re);
  const auto dots = denseDots(3000);
  std::vector<double> alone;
  for (const S_RE* re : res) alone.push_back(sasa(spheresOf(re), dots));
  int strong = 0;
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(m->mt[i][i], 0) << i;
    for (int j = 0; j < i; j++) {
      EXPECT_EQ(m->mt[i][j], m->mt[j][i]) << i << " " << j;
      const S_AT* ci = res[static_cast<size_t>(i)]->labelAtom;
      const S_AT* cj = res[static_cast<size_t>(j)]->labelAtom;
      ASSERT_TRUE(ci && cj && !std::strcmp(ci->name, "ca") && !std::strcmp(cj->name, "ca"));
      const double a[3] = {ci->x, ci->y, ci->z}, b[3] = {cj->x, cj->y, cj->z};
      double expected = 0;
      if (distance2(a, b) < 400) {
        std::vector<Sphere> both = spheresOf(res[static_cast<size_t>(i)]);
        const std::vector<Sphere> other = spheresOf(res[static_cast<size_t>(j)]);
        both.insert(both.end(), other.begin(), other.end());
        expected = (alone[static_cast<size_t>(i)] + alone[static_cast<size_t>(j)] - sasa(both, dots)) / 2;
      }
      strong += expected > 10;
      EXPECT_NEAR(m->mt[i][j], expected, 0.12 * expected + 2) << i + 1 << " " << j + 1;
    }
  }
  EXPECT_GE(strong, 9);

  std::vector<float> heavy;
  for (int i = 0; i < 100; i++) heavy.push_back(m->mt[i / 10][i % 10]);
  run("convert a_1ubi. \"u1\"\n");
  run("i_h = Nof(a_u1.a/1:10/h*)\n");
  EXPECT_GT(integer("i_h"), 50);
  const S_VAMT* c = contacts("a_u1.a/1:10");
  ASSERT_TRUE(c && c->rows == 10 && c->cols == 10) << reported;
  for (int i = 0; i < 100; i++) EXPECT_NEAR(c->mt[i / 10][i % 10], heavy[static_cast<size_t>(i)], 0.05) << i;
}

// Two one-atom residues: each cell holds half of what each atom's dots
// lose to the other, in either layout; hydrogens, metals and other atoms
// whose names do not begin with c, n, o or s change nothing.
TEST_F(ResContactTest, PairHalvesIntoTheCell) {
  const Sphere c{{0, 0, 0}, 1.9 + kProbe}, o{{4, 0, 0}, 1.4 + kProbe};
  const double expected = (buriedBy(c, o) + buriedBy(o, c)) / 2;
  ASSERT_GT(expected, 5);
  struct Case {
    std::vector<std::vector<Atom>> residues;
    const char* args;
  };
  const Case cases[] = {
      {{{{"c", 0, 0, 0}}, {{"o", 4, 0, 0}}}, "a_t."},
      {{{{"c", 0, 0, 0}}, {{"o", 4, 0, 0}}}, "a_t.m/1 a_t.m/2"},
      {{{{"c", 0, 0, 0}, {"h1", 1, 0, 0}, {"zn", 2, 0, 0}}, {{"fe", 3, 0, 0}, {"o", 4, 0, 0}, {"1hb", 2, 0.5, 0}}},
       "a_t."},
  };
  for (const Case& k : cases) {
    fixture("t", k.residues);
    const S_VAMT* m = contacts(k.args);
    ASSERT_TRUE(m && m->mt) << k.args << reported;
    if (m->rows == 2) {
      EXPECT_EQ(m->cols, 2);
      EXPECT_EQ(m->mt[0][0], 0);
      EXPECT_EQ(m->mt[1][1], 0);
      EXPECT_NEAR(m->mt[0][1], expected, 1e-4) << k.args;
      EXPECT_NEAR(m->mt[1][0], expected, 1e-4) << k.args;
    } else {
      ASSERT_EQ(m->rows, 1);
      ASSERT_EQ(m->cols, 1);
      EXPECT_NEAR(m->mt[0][0], expected, 1e-4) << k.args;
    }
    dtObject(sh->firstObject, KF_simple);
  }
}

// Side chains that touch count only while the residues' reference atoms
// (their first atoms here) are less than 20 A apart.
TEST_F(ResContactTest, ReferenceCut) {
  const Sphere a{{10, 0, 0}, 1.9 + kProbe}, b{{13, 0, 0}, 1.9 + kProbe};
  const double touching = (buriedBy(a, b) + buriedBy(b, a)) / 2;
  const struct {
    double ref;
    double expected;
  } cases[] = {{19.9, touching}, {19.999, touching}, {20.0, 0}, {25.0, 0}};
  for (const auto& k : cases) {
    fixture("t", {{{"ca", 0, 0, 0}, {"cb", 10, 0, 0}}, {{"ca", k.ref, 0, 0}, {"cb", 13, 0, 0}}});
    const S_VAMT* m = contacts("a_t.");
    ASSERT_TRUE(m && m->rows == 2) << reported;
    EXPECT_NEAR(m->mt[1][0], k.expected, 1e-4) << k.ref;
    dtObject(sh->firstObject, KF_simple);
  }
}

// One residue is a 1 x 1 zero; a residue of 31 selected atoms (counted or
// not) is refused, 30 are measured.
TEST_F(ResContactTest, OneResidueAndAtomLimit) {
  std::vector<Atom> many;
  static const char* names[30] = {"c1",  "c2",  "c3",  "c4",  "c5",  "c6",  "c7",  "c8",  "c9",  "c10",
                                  "c11", "c12", "c13", "c14", "c15", "c16", "c17", "c18", "c19", "c20",
                                  "c21", "c22", "c23", "c24", "c25", "c26", "c27", "c28", "c29", "c30"};
  for (int i = 0; i < 30; i++) many.push_back(Atom{names[i], 1.5 * (i % 5), 1.5 * (i / 5), 0});
  many.push_back(Atom{"h1", 0, 0, 1});
  fixture("t", {many, {{"o", 0, -3, 0}}});
  const S_VAMT* one = contacts("a_t.m/2");
  ASSERT_TRUE(one && one->rows == 1 && one->cols == 1) << reported;
  EXPECT_EQ(one->mt[0][0], 0);
  EXPECT_EQ(reported, "");
  run("print Matrix(a_t.)\n");
  EXPECT_NE(reported.find("[1779] too many atoms in residue a_t.m/"), std::string::npos) << reported;
  EXPECT_EQ(printed, "");
  const S_VAMT* m = contacts("a_t.m/1:2/c*,o");
  EXPECT_EQ(reported, "");
  ASSERT_TRUE(m && m->rows == 2);
  EXPECT_GT(m->mt[1][0], 1);
}

// Two selections: rows from the first, columns from the second, the
// one-selection cells of each pair, and a residue in both never paired
// with itself.
TEST_F(ResContactTest, TwoSelections) {
  readUbiquitin();
  const S_VAMT* all = contacts("a_1ubi.a/1:5");
  ASSERT_TRUE(all && all->rows == 5) << reported;
  std::vector<float> square;
  for (int i = 0; i < 25; i++) square.push_back(all->mt[i / 5][i % 5]);
  const S_VAMT* m = contacts("a_1ubi.a/1:3 a_1ubi.a/2:5");
  ASSERT_TRUE(m && m->rows == 3 && m->cols == 4) << reported;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      const float whole = i == j + 1 ? 0 : square[static_cast<size_t>(5 * i + j + 1)];
      EXPECT_NEAR(m->mt[i][j], whole, 1e-3) << i << " " << j;
    }
  EXPECT_EQ(m->mt[1][0], 0);
  EXPECT_EQ(m->mt[2][1], 0);
  EXPECT_GT(m->mt[0][0], 10);
}

// Difference mode: identical structures score 0 with M_out of the
// selections' size and zero; a moved atom gives the summed cell
// differences per total covered area of both structures, times 200.
TEST_F(ResContactTest, DifferenceScore) {
  readUbiquitin();
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" name=\"u2\" mute\n").c_str());
  EXPECT_EQ(difference("a_1ubi.a/1:10", "a_u2.a/1:10"), 0) << reported;
  const S_VAMT* out = matrix("M_out");
  ASSERT_TRUE(out && out->rows == 10 && out->cols == 10);
  for (int i = 0; i < 100; i++) EXPECT_EQ(out->mt[i / 10][i % 10], 0);
  EXPECT_EQ(difference("a_1ubi.a/1:3", "a_u2.a/1:3", "a_1ubi.a/2:6", "a_u2.a/2:6"), 0) << reported;
  ASSERT_TRUE(out->rows == 3 && out->cols == 5);
  for (int i = 0; i < 15; i++) EXPECT_EQ(out->mt[i / 5][i % 5], 0);
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);

  fixture("p", {{{"c", 0, 0, 0}}, {{"o", 4, 0, 0}}});
  fixture("q", {{{"c", 0, 0, 0}}, {{"o", 4.5, 0, 0}}});
  const Sphere c{{0, 0, 0}, 1.9 + kProbe}, o1{{4, 0, 0}, 1.4 + kProbe}, o2{{4.5, 0, 0}, 1.4 + kProbe};
  const double z1 = buriedBy(c, o1) + buriedBy(o1, c), z2 = buriedBy(c, o2) + buriedBy(o2, c);
  ASSERT_GT(z1 - z2, 1);
  EXPECT_NEAR(difference("a_p.", "a_q."), (z1 - z2) / 2 * 200 / (z1 + z2), 1e-4) << reported;
  EXPECT_NEAR(out->mt[1][0], (z1 - z2) / 2, 1e-4);
  EXPECT_NEAR(out->mt[0][1], (z1 - z2) / 2, 1e-4);
  // Two selections add both cells' differences.
  EXPECT_NEAR(difference("a_p.m/1", "a_q.m/1", "a_p.m/2", "a_q.m/2"), (z1 - z2) / 2 * 200 / (z1 + z2), 1e-4);
  ASSERT_TRUE(out->rows == 1 && out->cols == 1);
  EXPECT_NEAR(out->mt[0][0], (z1 - z2) / 2, 1e-4);
  // Nothing covered anywhere: the score is 0, not a division by zero.
  EXPECT_EQ(difference("a_p.m/1", "a_q.m/1"), 0) << reported;
}

// The selections of difference mode must match residue by residue and atom
// by atom; the first unmatched atom is named.
TEST_F(ResContactTest, DifferenceMatching) {
  readUbiquitin();
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" name=\"u2\" mute\n").c_str());
  const struct {
    const char *s1, *s3, *s2, *s4;
    const char* message;
  } cases[] = {
      {"a_1ubi.a/1:4", "a_u2.a/1:3", nullptr, nullptr, "[1774] no exact atom corresponding to a_1ubi.a/^F4/n"},
      {"a_1ubi.a/1:3", "a_u2.a/1:4", nullptr, nullptr, "[1775] no exact atom corresponding to a_u2.a/^F4/n"},
      {"a_1ubi.a/1:2", "a_u2.a/1:2/n,ca,c", nullptr, nullptr, "[1774] no exact atom corresponding to a_1ubi.a/^M1/o"},
      {"a_1ubi.a/1/n,ca", "a_u2.a/1", nullptr, nullptr, "[1775] no exact atom corresponding to a_u2.a/^M1/c"},
      {"a_1ubi.zz", "a_u2.a/1", nullptr, nullptr, "[1773] could not align selections [vkAlign2selections]"},
      {"a_1ubi.a/1", "a_u2.zz", nullptr, nullptr, "[1773] could not align selections [vkAlign2selections]"},
      {"a_1ubi.a/1", "a_u2.a/1", "a_1ubi.a/2:3", "a_u2.a/2", "[1777] no exact atom corresponding to a_1ubi.a/^I3/n"},
      {"a_1ubi.a/1", "a_u2.a/1", "a_1ubi.a/2", "a_u2.a/2:3", "[1778] no exact atom corresponding to a_u2.a/^I3/n"},
      {"a_1ubi.a/1", "a_u2.a/1", "a_1ubi.zz", "a_u2.a/2", "[1776] could not align selections [vkAlign2selections]"},
  };
  for (const auto& k : cases) {
    EXPECT_TRUE(std::isnan(difference(k.s1, k.s3, k.s2, k.s4))) << k.s1 << " " << k.s3;
    EXPECT_NE(reported.find(k.message), std::string::npos) << k.s1 << " " << k.s3 << ": " << reported;
  }
}

// The report: cells above 10 as "area row column" lines (one selection:
// columns before the row), and "...\n" once fewer than 40 bytes of the
// scratch area would remain after a line.
TEST_F(ResContactTest, Report) {
  readUbiquitin();
  const S_VAMT* m = contacts("a_1ubi.a/1:3");
  ASSERT_TRUE(m && m->rows == 3) << reported;
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "%.1f a_1ubi.a/^Q2 a_1ubi.a/^M1\n%.1f a_1ubi.a/^I3 a_1ubi.a/^M1\n"
                "%.1f a_1ubi.a/^I3 a_1ubi.a/^Q2\n",
                m->mt[1][0], m->mt[2][0], m->mt[2][1]);
  EXPECT_EQ(sOut(), expected);
  contacts("a_1ubi.a/1 a_1ubi.a/2:3");
  ASSERT_GT(m->mt[0][1], 10);
  EXPECT_NE(sOut().find(" a_1ubi.a/^M1 a_1ubi.a/^Q2\n"), std::string::npos) << sOut();

  sh->tmpAtomSlot = VK_TMP_SLOT_START;
  const int s = slot("a_1ubi.a/1:10");
  S_VAMT* full = nullptr;
  const long long before = sh->scratchTop - sh->scratch;
  ASSERT_EQ(clContact(s, s, 0, 0, 0, &full), 1);
  const long long taken = sh->scratchTop - sh->scratch - before;
  const std::string whole = sOut();
  ASSERT_GT(whole.size(), 400u);
  // The same call again with about 200 bytes of the area left for the
  // report.
  const long long used = sh->scratchTop - sh->scratch;
  void* block = banew(static_cast<size_t>(sh->BufferSpace - used - taken - 200));
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(clContact(s, s, 0, 0, 0, &full), 1);
  const long long room = sh->BufferSpace - (sh->scratchTop - sh->scratch);
  const std::string cut = sOut();
  bfree(block);
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 4), "...\n");
  const std::string lines = cut.substr(0, cut.size() - 4);
  ASSERT_FALSE(lines.empty()) << room;
  EXPECT_EQ(whole.compare(0, lines.size(), lines), 0) << cut;
  EXPECT_LE(static_cast<long long>(lines.size()) + 40, room);
  const size_t next = whole.find('\n', lines.size());
  EXPECT_GT(static_cast<long long>(next + 1) + 40, room) << "the next line would have fitted";
}

}  // namespace rescontact_test
