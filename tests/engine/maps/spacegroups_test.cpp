// The space-group settings: name lookups, the crystal record filler, and the
// operators of all 534 settings checked for closure, duplicates and range
// and against the general positions with centrings of python3-gemmi.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/maps/spacegroups.h"
#include "engine/objects/model/objtree.h"

namespace spacegroups_test {

// An operator as integers: rotation entries and translations in 24ths mod 1.
using Op = std::array<int, 12>;

// Row r of v holds three rotation entries and then its translation at 4r + 3. Integers allow ==
// and std::set, which rounded decimals would defeat: 0.666666666667 * 24 is 16.000000000008 and
// becomes 16.
Op exact(const double* v) {
  Op o{};
  for (int r = 0; r < 3; r++) {
    for (int k = 0; k < 3; k++) o[4 * r + k] = static_cast<int>(std::lround(v[4 * r + k]));
    // % keeps the sign in C++, hence the second modulo: -0.25 gives -6, then -6 + 24 = 18, the
    // same as for 0.75.
    o[4 * r + 3] = static_cast<int>(((std::lround(v[4 * r + 3] * 24) % 24) + 24) % 24);
  }
  return o;
}

// Applies b first, then a: the rotations are multiplied, and a's rotation turns b's translation
// before a's own is added. For -x+1/2,-y,z+1/2 with itself, x gives 12 - 12 = 0 and z gives 12 +
// 12 = 24, which wraps to 0: the identity.
Op compose(const Op& a, const Op& b) {
  Op o{};
  for (int r = 0; r < 3; r++) {
    int t = a[4 * r + 3];
    for (int k = 0; k < 3; k++) {
      int s = 0;
      for (int j = 0; j < 3; j++) s += a[4 * r + j] * b[4 * j + k];
      o[4 * r + k] = s;
      t += a[4 * r + k] * b[4 * k + 3];
    }
    o[4 * r + 3] = ((t % 24) + 24) % 24;
  }
  return o;
}

// The operators of a setting as decoded by Nsym.
std::vector<Op> decoded(int setting) {
  const double* ops = nullptr;
  int n = Nsym(setting, &ops);
  std::vector<Op> out;
  for (int i = 0; i < n; i++) out.push_back(exact(ops + 12 * i));
  return out;
}

TEST(SpaceGroupOperators, CountsAtTheEdges) {
  const struct {
    int setting, want;
  } cases[] = {{-1, 0}, {0, 0}, {535, 0}, {1, 1}, {2, 2}, {19, 4}, {5, 4}, {146, 9}, {518, 3}, {196, 48}, {225, 192}, {534, 4}};
  for (const auto& c : cases) {
    // A null second argument asks for the count alone, which must agree with the full call.
    EXPECT_EQ(Nsym(c.setting, nullptr), c.want) << c.setting;
    const double* ops = nullptr;
    EXPECT_EQ(Nsym(c.setting, &ops), c.want) << c.setting;
    if (c.want == 0) {
      EXPECT_EQ(ops, nullptr) << c.setting;
    }
  }
}

TEST(SpaceGroupOperators, RowsOfTheTable) {
  // P212121: x,y,z; -x+1/2,-y,z+1/2; x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2.
  const double want[48] = {1,  0, 0, 0,   0, 1,  0, 0,   0, 0, 1,  0,    //
                           -1, 0, 0, 0.5, 0, -1, 0, 0,   0, 0, 1,  0.5,  //
                           1,  0, 0, 0.5, 0, -1, 0, 0.5, 0, 0, -1, 0,    //
                           -1, 0, 0, 0,   0, 1,  0, 0.5, 0, 0, -1, 0.5};
  const double* ops = nullptr;
  ASSERT_EQ(Nsym(19, &ops), 4);
  for (int i = 0; i < 48; i++) EXPECT_EQ(ops[i], want[i]) << i;
  // R3:H's centring (x+2/3, y+1/3, z+1/3) carries the twelve-place thirds.
  ASSERT_EQ(Nsym(146, &ops), 9);
  EXPECT_EQ(std::string(spaceGroupOperators(146)).substr(6, 3), "KEF");
  // Operator 3 starts at 12 * 3 = 36, so +3 and +7 are its x and y translations. EXPECT_DOUBLE_EQ
  // tolerates four units in the last place, so a table holding 2.0 / 3 would fail here.
  EXPECT_DOUBLE_EQ(ops[36 + 3], 0.666666666667);
  EXPECT_DOUBLE_EQ(ops[36 + 7], 0.333333333333);
}

// For invertible operators a finite set closed under composition is a group, so the identity and
// the inverses need no checks of their own.
TEST(SpaceGroupOperators, EverySettingIsAClosedGroupWithinTheCell) {
  for (int n = 1; n <= 534; n++) {
    const double* ops = nullptr;
    int count = Nsym(n, &ops);
    ASSERT_GE(count, 1) << n;
    ASSERT_LE(count, 192) << n;
    ASSERT_EQ(std::strlen(spaceGroupOperators(n)) % 3, 0u) << n;
    for (int i = 0; i < count; i++)
      for (int r = 0; r < 3; r++) {
        // The range is tested on the raw doubles, because exact() wraps modulo 1 and would turn
        // 1.5 and 0.5 alike into 12.
        double t = ops[12 * i + 4 * r + 3];
        EXPECT_TRUE(t >= 0 && t < 1) << n << " op " << i << " row " << r << " t " << t;
      }
    std::vector<Op> v = decoded(n);
    std::set<Op> set(v.begin(), v.end());
    EXPECT_EQ(set.size(), v.size()) << "duplicate operator in setting " << n;
    // The goto leaves both loops at the first missing product, so a broken setting is reported
    // once and the later settings are still tested.
    for (const Op& a : v)
      for (const Op& b : v)
        if (!set.count(compose(a, b))) {
          ADD_FAILURE() << "setting " << n << " is not closed";
          goto next;
        }
  next:;
  }
}

TEST(SpaceGroupOperators, OriginAndAxisChoicesAreDistinctSettings) {
  const struct {
    int a, b;
  } pairs[] = {{48, 411}, {85, 505}, {86, 506}, {227, 529}, {146, 518}, {166, 523}};
  for (const auto& p : pairs) {
    std::vector<Op> a = decoded(p.a), b = decoded(p.b);
    // Comparing sets keeps the order of the operators out of it. Settings 146 and 518 differ
    // already in size, 9 operators against 3.
    EXPECT_NE(std::set<Op>(a.begin(), a.end()), std::set<Op>(b.begin(), b.end())) << p.a << " " << p.b;
  }
}

// The general positions with centrings that gemmi gives every setting,
// named by the first name of its table entry (a standard setting without an
// origin suffix is origin choice 2 where the group has two).
const char* kGemmi =
    "import sys, gemmi\n"
    "from fractions import Fraction\n"
    "for line in open(sys.argv[1]):\n"
    "    n, name = line.split()\n"
    "    n = int(n)\n"
    "    sg = None\n"
    "    if n <= 230 and ':' not in name:\n"
    "        sg = gemmi.find_spacegroup_by_name(name + ':2')\n"
    "        if sg is not None and sg.number != n: sg = None\n"
    "    if sg is None: sg = gemmi.find_spacegroup_by_name(name)\n"
    "    if sg is None:\n"
    "        print(n, 'missing'); continue\n"
    "    for op in sg.operations():\n"
    "        v = []\n"
    "        for r in range(3):\n"
    "            v += [c // gemmi.Op.DEN for c in op.rot[r]]\n"
    "            v.append(int(Fraction(op.tran[r], gemmi.Op.DEN) % 1 * 24))\n"
    "        print(n, *v)\n";

TEST(SpaceGroupOperators, EqualTheInternationalTablesThroughGemmi) {
  char folder[] = "/tmp/vkb_spacegroups_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string dir = folder, names = dir + "/names.txt", script = dir + "/peer.py";
  FILE* f = std::fopen(names.c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (int n = 1; n <= 534; n++) {
    std::string entry = spaceGroupEntry(n);
    // The script splits a line into exactly two words, so one name is written: P121,P2 gives P121.
    // Without a separator find_first_of returns npos and substr keeps the whole entry.
    std::fprintf(f, "%d %s\n", n, entry.substr(0, entry.find_first_of(",;")).c_str());
  }
  std::fclose(f);
  f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(kGemmi, f);
  std::fclose(f);
  FILE* p = popen(("/usr/bin/python3 " + script + " " + names + " 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::map<int, std::set<Op>> peer;
  char line[512];
  std::string unread;
  while (std::fgets(line, sizeof line, p)) {
    int n = 0;
    Op o{};
    int got = std::sscanf(line, "%d %d %d %d %d %d %d %d %d %d %d %d %d", &n, &o[0], &o[1], &o[2], &o[3], &o[4],
                          &o[5], &o[6], &o[7], &o[8], &o[9], &o[10], &o[11]);
    // A usable line has 13 integers, the setting and the 12 numbers of an operator. A line such as
    // "7 missing" yields one and is kept as text, as is a Python traceback, since the command
    // merges standard error.
    if (got == 13)
      peer[n].insert(o);
    else
      unread += line;
  }
  pclose(p);
  // The files go first because a directory must be empty to be removed. The cleanup precedes the
  // ASSERT, which returns from the test when it fails.
  std::remove(names.c_str()), std::remove(script.c_str()), std::remove(folder);
  ASSERT_EQ(peer.size(), 534u) << "python3-gemmi is missing (install python3-gemmi):\n" << unread;
  for (int n = 1; n <= 534; n++) {
    std::vector<Op> v = decoded(n);
    EXPECT_EQ(std::set<Op>(v.begin(), v.end()), peer[n]) << "setting " << n << " " << spaceGroupEntry(n);
    // The set comparison hides a repeated operator in v; the sizes reveal it.
    EXPECT_EQ(v.size(), peer[n].size()) << n;
  }
}

TEST(SpaceGroupNames, LookupsBySettingAndByGroup) {
  const struct {
    const char* name;
    int byGroup, want;
  } cases[] = {
      {"P212121", 0, 19},  {"p 21 21 21", 0, 19}, {" P\t212 121 ", 0, 19}, {"P21", 0, 4},      {"I21", 0, 533},
      {"A121", 0, 235},    {"R3", 0, 518},        {"H3", 0, 146},          {"r3:h", 0, 146},   {"no", 0, 0},
      {"P42/n:2", 0, 0},   {"P2121", 0, 0},       {"P2121211", 0, 0},      {"", 0, 0},         {"   ", 0, 0},
      {"P112", 0, 231},    {"P21212A", 0, 534},   {"A121", 1, 5},          {"I21", 1, 4},      {"P1121", 1, 4},
      {"R3:R", 1, 146},    {"Fd-3m:1", 1, 227},   {"P42/n:2", 1, 86},      {"fd -3 m:1", 1, 227}, {"Fd3m:1", 1, 0},
      {"P21212A", 1, 18},  {"xyz", 0, 0},         {"xyz", 1, 0},
  };
  // With byGroup 0 the result is a setting, with 1 the number of its group: A121 gives 235 or 5.
  // Case and blanks do not matter, but the name must match as a whole, so P2121 and P2121211 both
  // give 0. The entry "no" gives 0 too.
  for (const auto& c : cases) EXPECT_EQ(fnSymGroup(c.name, c.byGroup), c.want) << '"' << c.name << "\" " << c.byGroup;
  EXPECT_STREQ(spaceGroupEntry(0), "no");
  EXPECT_STREQ(spaceGroupEntry(535), "");
  EXPECT_STREQ(spaceGroupEntry(536), "");
  EXPECT_STREQ(spaceGroupEntry(-1), "");
}

TEST(SpaceGroupNames, CrystalRecordFilledFromItsGroupNumber) {
  S_SY sy{};
  // 231 is a setting (P112) but not a group number, so the filler returns null and leaves the
  // record as it was.
  sy.number = 231;
  std::strcpy(sy.group, "keep");
  EXPECT_EQ(fnnaSymGroup230(&sy), nullptr);
  EXPECT_STREQ(sy.group, "keep");
  EXPECT_EQ(sy.z, 0);
  sy.number = -1;
  EXPECT_EQ(fnnaSymGroup230(&sy), nullptr);
  const struct {
    int number;
    const char* name;
  } cases[] = {{19, "P212121"}, {3, "P121,P2"}, {0, "no"}, {68, "Ccca:2"}, {15, "C12/c1"}};
  for (const auto& c : cases) {
    S_SY r{};
    r.number = c.number;
    EXPECT_NE(fnnaSymGroup230(&r), nullptr) << c.number;
    EXPECT_STREQ(r.group, c.name) << c.number;
    EXPECT_EQ(r.z, 1) << c.number;
    EXPECT_EQ(r.setting, c.number) << c.number;
  }
  // A zero z becomes 1 and a zero setting becomes the group number, as above; values already
  // present are kept.
  S_SY kept{};
  kept.number = 19, kept.z = 8, kept.setting = 5;
  fnnaSymGroup230(&kept);
  EXPECT_EQ(kept.z, 8);
  EXPECT_EQ(kept.setting, 5);
}

}  // namespace spacegroups_test
