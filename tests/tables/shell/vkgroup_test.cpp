// Tests of the group command on tables: one row per key in first-occurrence
// order, the aggregates by operation and column kind, naming of output
// columns, chemical keys by their canonical SMILES, the parser's messages
// (nothing made or deleted), and the mended faults: 64-bit integer sums, a
// spread of close large values, and NaN keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/sourcedir.h"
#include "tests/tables/shell/tablescript.h"

namespace vkgroup_test {

using tablescript::Columns;

class GroupTest : public tablescript::TableScriptTest {};

TEST_F(GroupTest, OneRowPerKeyInFirstOccurrenceOrder) {
  table("g", "k,v,s,r\n3,1,b,0.5\n1,2,a,1.5\n3,5,B,2.5\n2,4,a,ND\n");
  run("group g.k g.v \"sum\" g.v \"count,n\" g.s \"uniq\" g.r \"mean,m\" g.v \"max,top\" "
      "g.s \"refmax\" name=\"G\"\n");
  EXPECT_EQ(columns("G"), (Columns{{"k", "i=3|1|2"},
                                   {"v", "i=6|2|4"},
                                   {"n", "i=2|1|1"},
                                   {"s", "s=b,B|a|a"},
                                   {"m", "r=1.5|1.5|ND"},
                                   {"top", "i=5|2|4"},
                                   {"A", "s=B|a|a"}}));
  // The second column from s takes the first free automatic name.
  EXPECT_NE(reported.find("name_ 'G.s' was already used. Will use \"G.A\" instead."), std::string::npos)
      << reported;
  EXPECT_TRUE(exists("g"));
  // Without words after the key every other column with its default
  // operation; without a name the output replaces the source.
  run("group g.k\n");
  EXPECT_EQ(columns("g"), (Columns{{"k", "i=3|1|2"}, {"v", "s=1,5|2|4"}, {"s", "s=b,B|a|a"},
                                   {"r", "s=0.5,2.5|1.5|ND"}}));
  EXPECT_EQ(order("g"), "k,v,s,r");
}

TEST_F(GroupTest, OperationsByColumnKind) {
  table("t", "k,i,r,s\n1,5,2,b\n1,3,ND,a\n1,5,7,b\n");
  struct {
    const char* words;
    const char* column;
    const char* cells;
  } cases[] = {
      {"t.r \"mean\"", "r", "r=4.5"},
      {"t.r \"max\"", "r", "r=ND"},  // undefined ranks above every number
      {"t.r \"min\"", "r", "r=2"},
      {"t.r \"sum\"", "r", "r=9"},
      {"t.r \"first\"", "r", "r=2"},
      {"t.r \"last\"", "r", "r=7"},
      {"t.i \"uniq\"", "i", "s=3,5"},
      {"t.i \"rmsd\"", "i", "r=1.15470053838"},
      {"t.s \"uniq\"", "s", "s=a;b"},
      {"t.s \"sum\"", "s", "s=a;b;b"},
      {"t.s \"count\"", "s", "i=3"},
      {"t.s \"min\"", "s", "s=a"},
      {"t.i \"refmin\"", "i", "i=5"},  // only a string min: the first row
      {"t.s \"max,\"", "max_s", "s=b"},
      {"t.i \"sum,total\"", "total", "i=13"},
      {"t.i \"renamed\"", "renamed", "s=3,5"},
  };
  for (const auto& c : cases) {
    run((std::string("group t.k ") + c.words + " separator=\";\" name=\"O\"\n").c_str());
    Columns got = columns("O");
    EXPECT_EQ(got[c.column], c.cells) << c.words;
    EXPECT_EQ(got["k"], "i=1") << c.words;
  }
}

TEST_F(GroupTest, RefminFollowsTheMinimumWhereverItIsListed) {
  table("m", "k,a,b\n1,5,x\n1,2,y\n1,2,z\n1,9,w\n2,4,v\n");
  // refmin stands before min in the list, yet min runs first; equal
  // minima give the first row that holds them.
  run("group m.k m.b \"refmin,lo\" m.a \"min\" m.b \"refmax,hi\" m.a \"max,top\" m.a \"last,end\" name=\"O\"\n");
  Columns got = columns("O");
  EXPECT_EQ(got["lo"], "s=y|v");
  EXPECT_EQ(got["hi"], "s=w|v");
  EXPECT_EQ(got["a"], "i=2|4");
  EXPECT_EQ(got["top"], "i=9|4");
  EXPECT_EQ(got["end"], "i=9|4");
}

TEST_F(GroupTest, CaseOfStringSortsFollowsTheSetting) {
  table("c", "k,s\n1,B\n1,a\n");
  struct {
    unsigned char caseSensitivity;
    const char* op;
    const char* cells;
  } cases[] = {{1, "uniq", "s=a,B"}, {0, "uniq", "s=B,a"}, {1, "min", "s=B"}, {0, "min", "s=B"}};
  for (const auto& c : cases) {
    setLogical("l_caseSensitivity", c.caseSensitivity);
    run((std::string("group c.k c.s \"") + c.op + "\" name=\"O\"\n").c_str());
    EXPECT_EQ(columns("O")["s"], c.cells) << c.op << int(c.caseSensitivity);
  }
  setLogical("l_caseSensitivity", 1);
}

TEST_F(GroupTest, ParserFailuresMakeAndDeleteNothing) {
  table("p", "k,v,s\n1,2,x\n");
  table("q", "z\n1\n");
  struct {
    const char* words;
    const char* message;
  } cases[] = {
      {"p.k p.s \"\"", "[3851] An operation and/or a new name of the column expected."},
      {"p.k p.v \"bogus,x\"", "[3851] Wrong operation 'bogus'."},
      {"p.k p.v \"Sum,x\"", "[3851] Wrong operation 'Sum'."},
      {"p.k q.z", "[3851] A column of the table 'p' expected."},
      {"p.k all", "Incomplete list of arguments."},
      {"p.k all p.v", "Wrong syntax after 'all' keyword"},
      {"p.k all \"mean\"", "[3851] Wrong operation 'mean'."},
  };
  for (const auto& c : cases) {
    table("O", "keep\n7\n");
    run((std::string("group ") + c.words + " name=\"O\"\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.words << ": " << reported;
    EXPECT_EQ(columns("O"), (Columns{{"keep", "i=7"}})) << c.words;
    EXPECT_EQ(columns("p").size(), 3u);
  }
  // A string that is no operation of the column names it.
  run("group p.k p.s \"mean\" name=\"O\"\n");
  EXPECT_EQ(columns("O"), (Columns{{"k", "i=1"}, {"mean", "s=x"}}));
  run("s_busy = \"x\"\ngroup p.k name=\"s_busy\"\n");
  EXPECT_NE(reported.find("[3812] table name 's_busy' is busy"), std::string::npos) << reported;
  EXPECT_TRUE(exists("p"));
}

TEST_F(GroupTest, AllTakesTheColumnsNotNamedBefore) {
  table("a", "k,x,y,z\n1,1,2,3\n1,4,5,6\n2,7,8,9\n");
  run("group a.k a.x \"max\" all \"sum\" name=\"O\"\n");
  EXPECT_EQ(columns("O"), (Columns{{"k", "i=1|2"}, {"x", "i=4|7"}, {"y", "i=7|8"}, {"z", "i=9|9"}}));
}

TEST_F(GroupTest, IntegerSumsBeyondThirtyTwoBitsBecomeReal) {
  table("w", "k,v\n1,2000000000\n1,2000000000\n2,5\n");
  run("group w.k w.v \"sum\" name=\"O\"\n");
  EXPECT_EQ(columns("O")["v"], "r=4000000000|5");
  EXPECT_NE(reported.find("[3853]"), std::string::npos) << reported;
  run("group w.k w.v \"count\" w.v \"min,lo\" name=\"O\"\n");
  EXPECT_EQ(columns("O")["lo"], "i=2000000000|5");
}

TEST_F(GroupTest, SpreadOfCloseLargeValues) {
  table("d", "k,v\n1,100000001\n1,100000002\n1,100000003\n2,4\n");
  run("group d.k d.v \"rmsd\" name=\"O\"\n");
  EXPECT_EQ(columns("O")["v"], "r=1|0");
}

TEST_F(GroupTest, NaNKeysEachMakeTheirOwnGroup) {
  VekTable t;
  t.makeInShell(KivString("n"), 4, false);
  S_VADBAY* key = t.addRarrayColumn(KivString("k"), -1);
  S_VAIIAY* v = t.addIarrayColumn(KivString("v"), -1);
  ASSERT_TRUE(key && v);
  double keys[] = {1, NAN, 1, NAN};
  for (int i = 0; i < 4; i++) {
    key->pt[i] = keys[i];
    v->pt[i] = i + 1;
  }
  run("group n.k n.v \"sum\" name=\"O\"\n");
  Columns got = columns("O");
  EXPECT_EQ(got["v"], "i=4|2|4");
  std::string k = got["k"];
  EXPECT_EQ(k.substr(0, 4), "r=1|") << k;
}

class ChemicalGroupTest : public tablescript::ChemicalTableTest {};

// Chemical keys group by their canonical SMILES: the two SMILES the peer
// wrote of each of twelve rdkit-data molecules (one aromatic, one Kekule,
// other atom orders, twelve rows apart) fall into one group, in the order
// of first occurrence.
TEST_F(ChemicalGroupTest, ChemicalKeysGroupByCanonicalSmiles) {
  const std::string pairs = testsource::sourceDir() + "/tests/data/smiles/cdk2_pairs.smi";
  run(("read smiles \"" + pairs + "\" name=\"p\"\n").c_str());
  ASSERT_TRUE(exists("p")) << reported;
  struct {
    const char* script;
    const char* counts;  // the count column, or null: the names in pairs
  } cases[] = {
      {"group p.mol p.B \"uniq\" name=\"G\"\n", nullptr},
      {"group p.mol name=\"G\"\n", nullptr},
      {"group p.mol p.B \"count,n\" name=\"G\"\n", "i=2|2|2|2|2|2|2|2|2|2|2|2"},
  };
  for (const auto& c : cases) {
    for (int mode : {0, int(CMFI_AUTO_STARTUP)}) {
      // A page's script groups its own table the same way.
      run(c.script, mode);
      EXPECT_EQ(reported, "") << c.script;
      int index = -1;
      ASSERT_EQ(fnimna("G", &index), WD_TABLE) << c.script;
      const S_VATB* g = &sh->vatb[index];
      ASSERT_EQ(g->nRow, 12) << c.script;
      const std::string names = cells(g, 1);
      if (c.counts) {
        EXPECT_EQ(names, c.counts) << c.script;
        continue;
      }
      // Each group holds both names of one molecule, the groups in file order.
      std::vector<std::string> groups;
      for (size_t at = 2, bar; at <= names.size(); at = bar + 1) {
        bar = names.find('|', at);
        if (bar == std::string::npos) bar = names.size();
        groups.push_back(names.substr(at, bar - at));
      }
      ASSERT_EQ(groups.size(), 12u) << names;
      EXPECT_EQ(groups[0], "ZINC03814457_1,ZINC03814457_2") << c.script;
      for (const std::string& group : groups) {
        const size_t comma = group.find(',');
        ASSERT_NE(comma, std::string::npos) << group;
        EXPECT_EQ(group.substr(0, comma - 2), group.substr(comma + 1, group.size() - comma - 3)) << group;
      }
    }
  }
}

TEST_F(GroupTest, KeysWithoutCellsAreRefused) {
  // A column without cells among the aggregated ones: the command loop
  // never hands it over as a word, but the defaults take every column.
  VekTable u;
  u.makeInShell(KivString("y"), 2, false);
  ASSERT_NE(u.addIarrayColumn(KivString("k"), -1), nullptr);
  S_VAIIAY* virt = u.addIarrayColumn(KivString("v"), -1);
  ASSERT_NE(virt, nullptr);
  free(virt->pt);
  virt->pt = nullptr;
  virt->size = -1;
  run("group y.k name=\"O\"\n");
  EXPECT_NE(reported.find("[3857]"), std::string::npos) << reported;
  EXPECT_FALSE(exists("O"));
}

TEST_F(GroupTest, ManyGroupsOfALargeTable) {
  // More rows than a comparison sort takes and many more groups than the
  // output's first room: keys in first-occurrence order, every aggregate
  // of its own group, qualifiers kept where a group has them.
  const int rows = 3000, keys = 700;
  std::string csv = "k,v,r\n";
  std::vector<int> firstSeen;
  std::map<int, long long> sum;
  std::map<int, int> count, plain;
  std::map<int, double> rsum;
  for (int i = 0; i < rows; i++) {
    int k = (i * 7919) % keys - keys / 2;
    bool nd = i % 5 == 0 || k % 97 == 0;
    csv += std::to_string(k) + "," + std::to_string(i) + "," + (nd ? "ND" : std::to_string(i / 2.0)) + "\n";
    if (!count[k]++) firstSeen.push_back(k);
    sum[k] += i;
    if (!nd) {
      plain[k]++;
      rsum[k] += i / 2.0;
    }
  }
  table("big", csv);
  run("group big.k big.v \"count,n\" big.v \"sum,s\" big.r \"mean,m\" name=\"G\"\n");
  std::string k = "i=", n = "i=", su = "i=", m = "r=";
  for (size_t g = 0; g < firstSeen.size(); g++) {
    int key = firstSeen[g];
    std::string sep = g ? "|" : "";
    k += sep + std::to_string(key);
    n += sep + std::to_string(count[key]);
    su += sep + std::to_string(sum[key]);
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.12g", plain[key] ? rsum[key] / plain[key] : 0.0);
    m += sep + (plain[key] ? std::string(mean) : "ND");
  }
  Columns got = columns("G");
  EXPECT_EQ(firstSeen.size(), static_cast<size_t>(keys));
  EXPECT_EQ(got["k"], k);
  EXPECT_EQ(got["n"], n);
  EXPECT_EQ(got["s"], su);
  EXPECT_EQ(got["m"], m);
}

}  // namespace vkgroup_test
