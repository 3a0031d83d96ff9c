// Link and Label through the command loop: the nearest bit keys by
// Tanimoto similarity against a direct count, the key-size and neighbour
// errors, the link formats of keywords, macros and commands, and the
// object, variable and refused forms of Label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/functions/objects/valuefixture.h"

namespace flink_test {

using testscript::Script;

class LinkTest : public valuefixture::ValueTest {};

// Seven 64-bit keys with distinct similarities to each other, and k = 3:
// every row lists the three most similar other keys, best first.
TEST_F(LinkTest, NearestKeys) {
  const std::vector<unsigned> keys = {0x1, 0, 0x3, 0, 0x7, 0, 0xF, 0, 0xFF, 0, 0xFFFF, 0, 0xFFFF, 0xFFFF};
  std::string array = "{";
  for (unsigned v : keys) array += (array.size() > 1 ? " " : "") + std::to_string(v);
  array += "}";
  const std::vector<int> got = integers("Link(" + array + " 64 3)");
  ASSERT_EQ(got.size(), 21u);
  auto bits = [&](int i, unsigned mask0, unsigned mask1) {
    return __builtin_popcount(keys[2 * i] & mask0) + __builtin_popcount(keys[2 * i + 1] & mask1);
  };
  for (int i = 0; i < 7; i++) {
    std::vector<std::pair<double, int>> row;
    for (int j = 0; j < 7; j++) {
      if (j == i) continue;
      const int a = bits(i, keys[2 * j], keys[2 * j + 1]);
      const int s = bits(i, ~0u, ~0u), t = bits(j, ~0u, ~0u);
      row.push_back({static_cast<double>(a) / (s + t - a), j + 1});
    }
    std::sort(row.begin(), row.end(), [](auto& x, auto& y) { return x.first > y.first; });
    for (int q = 0; q < 3; q++) EXPECT_EQ(got[3 * i + q], row[q].second) << "row " << i << " place " << q;
  }
  // Two empty keys are identical; an empty key and another are not alike.
  EXPECT_EQ(integers("Link({0 5 0 1} 32 1)"), std::vector<int>({3, 4, 1, 2}));
}

TEST_F(LinkTest, WrongKeys) {
  const Script scripts[] = {
      {"print Link({1 2 3 4 5 6 7 8 9 10 11 12 13 14} 64 7)\n", "", "[1727] too few points M=7. "},
      {"print Link({1 2 3 4 5 6 7 8 9 10 11 12 13 14} 64 7)\n", "", "[4033] wrong arguments. "},
      {"print Link({1 2 3} 64 1)\n", "", "[1726] inconsistent key array dimension and key size. "},
      // A key of no bits has no size.
      {"print Link({1 2 3} 0 1)\n", "", "[1726] inconsistent key array dimension and key size. "},
      {"print Link({1 2 3} 0 1)\n", "", "[4033] wrong arguments. "},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

TEST_F(LinkTest, Formats) {
  const Script scripts[] = {
      {"print Link(\"display a_%1\" command)\n", "<!--vekscript name=\"1\"\n display a_%1 \n--><a href=#_>%1</a> \n",
       nullptr},
      {"print Link(\"center\" command)\n", "<!--vekscript name=\"1\"\n center %1 \n--><a href=#_>%1</a> \n", nullptr},
      {"print Link(center)\n", "<!--vekscript name=\"1\"\n center %1 \n--><a href=#_>%1</a> \n", nullptr},
      {"print Link(\"center\" pdb)\n", "", "[4033] wrong arguments. "},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  run("print Link(pdb)\nprint Link(swiss)\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find("/pdb/explore/explore.do?structureId=%1\">%1</a>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("<font color=#ff9600><a href=\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("/uniprot/%1\">%1</a></font>"), std::string::npos) << printed;
  // A macro gets the value quoted; the long name is no longer cut.
  const std::string name(100, 'm');
  run(("macro " + name + "\nendmacro\nprint Link(" + name + ")\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "<!--vekscript name=\"1\"\n " + name + " \"%1\" \n--><a href=#_>%1</a> \n");
}

TEST_F(LinkTest, Labels) {
  readUbiquitin();
  run("print Label(a_1ubi.)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "1ubi \n");
  const Script scripts[] = {
      {"print Label(a_1ubi.a)\n", "", "[1498] wrong arguments. "},
      {"print Label(1)\n", "", "[1498] wrong arguments. "},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  run("build string \"se ala gly\"\nprint Label(Torsion(a_def.a1/1/n a_def.a1/1/ca))\n");
  EXPECT_NE(printed.find("v_def.a1/^A1/phi \n"), std::string::npos) << printed;
}

}  // namespace flink_test
