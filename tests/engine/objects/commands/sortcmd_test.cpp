// Tests of the sort command through the command loop: parallel arrays with
// history, stable descending ties, numeric strings, qualified reals, the
// multi-key table sort with its row marks and square header matrix, the
// length and repetition messages and the refusals; the object forms by
// array, by strings (a short array included) and by position, and the
// molecules of a Cartesian object.
#include "engine/objects/commands/sortcmd.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/delparts.h"  // dtStack
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace sortcmd_test {

// Runs sort commands in the shell and reads the results back by variable name. The array readers
// return a marker value when the name is missing or of another type, so a comparison fails visibly
// instead of following a null pointer.
class SortTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  std::vector<int> ints(const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    if (type != WD_IARRAY || !a) return {-999};
    return std::vector<int>(a->pt, a->pt + a->size);
  }
  std::vector<std::string> texts(const char* name) {
    int type = 0;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue(name, &type));
    if (type != WD_SARRAY || !a) return {"?"};
    std::vector<std::string> out;
    // A null element is read as an empty text, since a std::string cannot be built from a null
    // pointer.
    for (int i = 0; i < a->size; i++) out.push_back(a->pt[i] ? a->pt[i] : "");
    return out;
  }
  std::vector<double> reals(const char* name) {
    int type = 0;
    const S_VADBAY* a = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
    if (type != WD_RARRAY || !a) return {-999};
    return std::vector<double>(a->pt, a->pt + a->size);
  }
  std::vector<std::string> objectNames() {
    std::vector<std::string> out;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) out.push_back(ob->name);
    return out;
  }
  // Objects a, b, c and d: copies of 1ubi in that order.
  void fourObjects() {
    readUbiquitin();
    // A fatal assertion returns only from the function it is in, so this helper and its callers
    // have to test for the failure themselves.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    // The source is renamed last because the three copy commands still address it as a_1ubi.
    run("copy a_1ubi. \"b\"\ncopy a_1ubi. \"c\"\ncopy a_1ubi. \"d\"\nrename a_1ubi. \"a\"\n");
    setLogical("l_info", 1);
    ASSERT_EQ(objectNames(), (std::vector<std::string>{"a", "b", "c", "d"})) << reported;
  }
};

TEST_F(SortTest, ParallelArraysWithHistory) {
  run("I_a = {3,1,2}\nS_b = {\"c\",\"a\",\"b\"}\nsort I_a S_b history\n");
  EXPECT_EQ(ints("I_a"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(texts("S_b"), (std::vector<std::string>{"a", "b", "c"}));
  // I_out holds the old 1-based position of each sorted element: 1 came from place 2, 2 from place
  // 3 and 3 from place 1.
  EXPECT_EQ(ints("I_out"), (std::vector<int>{2, 3, 1}));
  EXPECT_NE(printed.find(" Info> old array order saved in I_out"), std::string::npos) << printed;
  run("sort I_a S_b history\n");
  EXPECT_NE(printed.find(" Info> arrays are already sorted"), std::string::npos) << printed;
  EXPECT_EQ(texts("S_b"), (std::vector<std::string>{"a", "b", "c"}));
  run("sort\n");
  EXPECT_NE(reported.find("[1008] no arrays listed in command line. "), std::string::npos) << reported;
}

// Each case sorts key (and the follower I_f = {1,2,3,...}) and compares.
TEST_F(SortTest, ArrayCases) {
  // A case fills either wantInts or wantTexts, and an empty wantInts selects the comparison of
  // texts. With a follower, I_f shows where each key came from. For the keys ending in Z, A,
  // nothing and A it becomes 3, 2, 4, 1: the bare prefix sorts first, the two equal texts keep
  // their order, and Z is last.
  struct Case {
    const char* setup;
    const char* command;
    const char* array;
    std::vector<int> wantInts;
    std::vector<std::string> wantTexts;
  } cases[] = {
      // A descending sort keeps equal keys in their former order.
      {"I_k = {2,1,2}\nI_f = {1,2,3}\n", "sort reverse I_k I_f\n", "I_f", {1, 3, 2}, {}},
      {"I_k = {2,1,2}\nI_f = {1,2,3}\n", "sort I_k I_f\n", "I_f", {2, 1, 3}, {}},
      // Extreme integers compare without overflow.
      {"I_k = {2147483647,-2147483647,0}\n", "sort I_k\n", "I_k", {-2147483647, 0, 2147483647}, {}},
      {"I_k = {2147483647,-2147483647,0}\nI_f = {1,2,3}\n", "sort I_k I_f\n", "I_f", {2, 3, 1}, {}},
      {"I_k = {2147483647,-2147483647,0}\nI_f = {1,2,3}\n", "sort reverse I_k I_f\n", "I_f", {1, 3, 2}, {}},
      // Texts that agree in their first eight bytes.
      {"S_k = {\"abcdefghZ\",\"abcdefghA\",\"abcdefgh\",\"abcdefghA\"}\nI_f = {1,2,3,4}\n", "sort S_k I_f\n",
       "I_f", {3, 2, 4, 1}, {}},
      {"S_k = {\"abcdefghZ\",\"abcdefghA\",\"abcdefgh\",\"abcdefghA\"}\nI_f = {1,2,3,4}\n",
       "sort S_k I_f reverse\n", "I_f", {1, 2, 4, 3}, {}},
      {"S_k = {\"10\",\"9\",\"1\"}\n", "sort S_k number\n", "S_k", {}, {"1", "9", "10"}},
      {"S_k = {\"10\",\"9\",\"1\"}\n", "sort S_k\n", "S_k", {}, {"1", "10", "9"}},
      {"S_k = {\"10\",\"9\",\"1\"}\n", "sort reverse number S_k\n", "S_k", {}, {"10", "9", "1"}},
      // Equal numbers keep their texts' order with a follower.
      {"S_k = {\"2.0\",\"x\",\"2\",\"1\"}\nI_f = {1,2,3,4}\n", "sort S_k number I_f\n", "I_f", {2, 4, 1, 3}, {}},
      {"R_k = {2.5,-1.,2.5,0.}\nI_f = {1,2,3,4}\n", "sort R_k I_f reverse\n", "I_f", {1, 3, 4, 2}, {}},
  };
  for (const Case& c : cases) {
    run(c.setup);
    run(c.command);
    // An empty report also shows that the options were accepted on either side of the key, as in
    // "sort reverse I_k I_f" and "sort S_k I_f reverse".
    EXPECT_EQ(reported, "") << c.command;
    if (!c.wantInts.empty()) {
      EXPECT_EQ(ints(c.array), c.wantInts) << c.setup << c.command;
    } else {
      EXPECT_EQ(texts(c.array), c.wantTexts) << c.setup << c.command;
    }
  }
}

TEST_F(SortTest, LengthAndRepetitionMessages) {
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"sort I_a I_s\n", "[1019] array  I_s  with non-matching length skipped"},
      {"sort I_a R_s\n", "[1020] array  R_s  with non-matching length skipped"},
      {"sort I_a S_s\n", "[1018] array  S_s  with non-matching length skipped"},
      {"sort I_a S_b S_b\n", "[1017] array  S_b  is listed repeatedly, sorting only once"},
  };
  for (const Case& c : cases) {
    // All five arrays are set again for each case, because the case before has already sorted the
    // key.
    run("I_a = {3,1,2}\nS_b = {\"c\",\"a\",\"b\"}\nI_s = {5,4}\nR_s = {5.,4.}\nS_s = {\"y\",\"x\"}\n");
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    // A skipped array does not stop the command: the key is still sorted, while the arrays of two
    // elements keep their order.
    EXPECT_EQ(ints("I_a"), (std::vector<int>{1, 2, 3})) << c.command;
    EXPECT_EQ(ints("I_s"), (std::vector<int>{5, 4})) << c.command;
    EXPECT_EQ(texts("S_s"), (std::vector<std::string>{"y", "x"})) << c.command;
  }
  // Sorting {3,1,2} moves old places 2, 3, 1 to the front. Applied to S_b once this gives a, b, c;
  // a second time it would give b, c, a.
  EXPECT_EQ(texts("S_b"), (std::vector<std::string>{"a", "b", "c"}));  // permuted once
}

// Undefined values go last in either direction; qualified values keep their
// qualifiers and sort beside their numbers.
TEST_F(SortTest, QualifiedReals) {
  for (bool down : {false, true}) {
    run("R_q = {2.,1.,3.}\nI_f = {1,2,3}\n");
    int type = 0;
    S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue("R_q", &type));
    ASSERT_EQ(type, WD_RARRAY);
    // The qualifiers are a separate array with one byte per value, and zero leaves a value
    // unqualified. Marking the smallest number, 1., makes the test tell: by number alone it would
    // come first in the ascending sort, but it has to come last.
    r->spec = static_cast<unsigned char*>(calloc(3, 1));
    r->spec[1] = DB_ND;
    run(down ? "sort R_q I_f reverse\n" : "sort R_q I_f\n");
    EXPECT_EQ(ints("I_f"), down ? (std::vector<int>{3, 1, 2}) : (std::vector<int>{1, 3, 2})) << down;
    // The qualifier must have moved with its value from index 1 to index 2. The bytes are
    // unsigned, so the sum below is zero only if both are.
    EXPECT_EQ(r->spec[2], DB_ND) << down;
    EXPECT_EQ(r->spec[0] + r->spec[1], 0) << down;
  }
}

// The column id numbers the original rows, so after a sort it reads as the permutation made. Each
// sort starts from the row order the one before left, which decides how ties come out.
TEST_F(SortTest, TableMultiKey) {
  S_VATB* t = csvTable("T", "k,s,id\n2,b,1\n1,z,2\n2,a,3\n1,z,4\n2,b,5\n");
  ASSERT_NE(t, nullptr);
  t->ms[0] |= 4;  // a row mark travels with its row
  run("sort T.k T.s history\n");
  EXPECT_EQ(reported, "");
  // Rows 2 and 4 have k 1 and tie on z, so they stay in order. Among the rows with k 2, row 3 has
  // a and goes before rows 1 and 5 with b.
  EXPECT_EQ(ints("T.id"), (std::vector<int>{2, 4, 3, 1, 5}));
  EXPECT_EQ(ints("I_out"), (std::vector<int>{2, 4, 3, 1, 5}));
  EXPECT_EQ(texts("T.s"), (std::vector<std::string>{"z", "z", "a", "b", "b"}));
  // Row 1 has moved to the fourth place, index 3, and its mark with it.
  EXPECT_TRUE(t->ms[3] & 4);
  EXPECT_FALSE(t->ms[0] & 4);
  // reverse applies to the next key only.
  run("sort T.k reverse T.s\n");
  // Now s descends within equal k, so the b rows 1 and 5 go before the a row 3, while k itself
  // still ascends.
  EXPECT_EQ(ints("T.id"), (std::vector<int>{2, 4, 1, 5, 3}));
  run("sort reverse T.k\n");
  EXPECT_EQ(ints("T.id"), (std::vector<int>{1, 5, 3, 2, 4}));
  run("sort reverse T.k\n");
  EXPECT_EQ(ints("T.id"), (std::vector<int>{1, 5, 3, 2, 4}));
  EXPECT_NE(printed.find(" Info> arrays are already sorted"), std::string::npos) << printed;
  run("sort T.id\n");
  EXPECT_EQ(ints("T.id"), (std::vector<int>{1, 2, 3, 4, 5}));
  // T.k was not named in the command, yet it follows, because a table is sorted by whole rows.
  EXPECT_EQ(ints("T.k"), (std::vector<int>{2, 1, 2, 1, 2}));
  // Three keys, the last descending.
  run("sort T.s T.k reverse T.id\n");
  // Row 3 has a. Rows 5 and 1 share b and k 2, and rows 4 and 2 share z and k 1, so the descending
  // id decides within both pairs.
  EXPECT_EQ(ints("T.id"), (std::vector<int>{3, 5, 1, 4, 2}));
}

TEST_F(SortTest, TableMatrixHeaderAndRefusals) {
  S_VATB* t = csvTable("T", "k,id\n3,1\n1,2\n2,3\n");
  ASSERT_NE(t, nullptr);
  matrix("T.M", 3, 3, {0, 1, 2, 10, 11, 12, 20, 21, 22});
  int type = 0;
  S_VAMT* m = static_cast<S_VAMT*>(fnimnaValue("T.M", &type));
  ASSERT_EQ(type, WD_MATRIX);
  // Attach the matrix as the table's header.
  void** tb = static_cast<void**>(realloc(t->tb, sizeof(void*) * static_cast<size_t>(t->nCol + t->nHeader + 1)));
  int* tbty = static_cast<int*>(realloc(t->tbty, sizeof(int) * static_cast<size_t>(t->nCol + t->nHeader + 1)));
  ASSERT_TRUE(tb && tbty);
  t->tb = tb, t->tbty = tbty;
  t->tb[t->nCol + t->nHeader] = m;
  t->tbty[t->nCol + t->nHeader] = WD_MATRIXCONST;
  t->nHeader++;
  run("sort T.k\n");
  EXPECT_NE(printed.find(" Info> T.M looks like a distance/similarity matrix, will be sorted accordingly"),
            std::string::npos)
      << printed;
  EXPECT_EQ(ints("T.id"), (std::vector<int>{2, 3, 1}));
  // New row i is old row p[i] = {1, 2, 0}, and the same for columns.
  EXPECT_EQ(m->mt[0][0], 11);
  EXPECT_EQ(m->mt[0][2], 10);
  EXPECT_EQ(m->mt[2][0], 1);
  EXPECT_EQ(m->mt[1][2], 20);
  // Takes the matrix out of the header count again, so the commands below no longer meet it as
  // part of the table.
  t->nHeader--;

  // U has three rows like T, so a differing length cannot be the reason for the refusal.
  csvTable("U", "k\n1\n2\n3\n");
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"sort T.k U.k\n", "[1010] cannot sort arrays from different tables"},
      {"sort T.k T.id 5\n", "[1021] use: sort {S|I|R}_sortKeyArray [ {S|I|R}_array ...]"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
  }
  // Both refused commands must leave the rows as the earlier sort put them.
  EXPECT_EQ(ints("T.id"), (std::vector<int>{2, 3, 1}));
}

TEST_F(SortTest, ObjectsByArrays) {
  fourObjects();
  if (HasFatalFailure()) return;
  struct Case {
    const char* command;
    std::vector<std::string> order;
  } cases[] = {
      {"sort object {3.5,1.,2.,0.}\n", {"d", "b", "c", "a"}},
      {"sort object reverse {1,2,3,4}\n", {"a", "c", "b", "d"}},
      // Objects after the array follow in their order.
      {"sort object {9}\n", {"a", "c", "b", "d"}},
      {"sort object {\"y\",\"x\",\"z\",\"w\"}\n", {"d", "c", "a", "b"}},
      {"sort object reverse {\"y\",\"x\",\"z\",\"w\"}\n", {"a", "d", "c", "b"}},
      // A short string array: the others after every ranked object, in order.
      {"sort object {\"b\",\"a\"}\n", {"d", "a", "c", "b"}},
      {"sort object number {\"10\",\"9\",\"1\"}\n", {"c", "a", "d", "b"}},
      // The marked objects move, in their order, in front of the object at
      // the position (default 1).
      {"sort object a_d,a. 1\n", {"a", "d", "c", "b"}},
      {"sort object a_b. \n", {"b", "a", "d", "c"}},
      {"sort object a_b. 4\n", {"a", "d", "b", "c"}},
  };
  // The cases depend on each other: keys are matched to the objects in the order the case before
  // left. The first gives d, b, c, a, so in the second the keys 1 to 4 belong to d, b, c, a, and
  // reverse yields a, c, b, d. Adding or moving a case changes the expected orders after it.
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(objectNames(), c.order) << c.command;
  }
}

TEST_F(SortTest, MoleculesOfCartesianObject) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  int before = sh->cuob->nMol;
  // With a single molecule the check of the order would prove nothing.
  ASSERT_GT(before, 1);
  run("sort a_1ubi.\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> " + std::to_string(before) + " molecules in 1 object sorted"), std::string::npos)
      << printed;
  // By decreasing mass: the protein chain first.
  EXPECT_EQ(std::string(sh->firstObject->firstMol->name), "a");
}

TEST_F(SortTest, StackByEnergy) {
  setLogical("l_info", 0);
  run("build string \"se ala ala\" name=\"p\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  for (double e : {3.0, 1.0, 2.0}) {
    // storeConf takes the energy of the stored conformation from this term, so setting it by hand
    // gives three known energies without a calculation.
    sh->terms[26].val = e;  // func
    ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  }
  run("sort stack\n");
  EXPECT_EQ(reported, "");
  std::vector<double> energies;
  // The conformations lie one after another in a single buffer, each taking ak->blocks blocks of
  // CF_BLOCK bytes. The address therefore has to be computed in bytes from that stride, not by
  // indexing an array of S_CF.
  for (int i = 0; i < sh->ak->count; i++)
    energies.push_back(reinterpret_cast<const S_CF*>(static_cast<const char*>(sh->ak->data) +
                                                     static_cast<size_t>(i) * sh->ak->blocks * CF_BLOCK)
                           ->energy);
  EXPECT_EQ(energies, (std::vector<double>{1.0, 2.0, 3.0}));
  dtStack(sh->ak);
}

TEST_F(SortTest, ComparatorsDirectly) {
  int a = INT_MIN, b = INT_MAX;
  // The difference of these two values does not fit an int, so a comparator that subtracts could
  // return the wrong sign.
  EXPECT_LT(iia1ix(&a, &b), 0);
  EXPECT_GT(iia1iv(&a, &b), 0);
  double n = std::nan(""), one = 1;
  // NaN is neither less nor greater than a number, so the comparator reports a tie.
  EXPECT_EQ(dba1ix(&n, &one), 0);
  const char *x = "10", *y = "9";
  // As numbers 10 is above 9, but as texts "10" comes before "9" because '1' is less than '9'.
  EXPECT_GT(sta1nx(&x, &y), 0);
  EXPECT_LT(sta1ix(&x, &y), 0);
  SortPair p{&a, 0}, q{&a, 1};
  // Both pairs point to the same key, so the index alone decides. The ascending form puts index 0
  // first and the descending form is its exact mirror, putting index 0 last. With pairs indexed in
  // order, that alone would turn ties round, unlike the result ArrayCases expects of sort reverse.
  EXPECT_LT(iiayix_stbl(&p, &q), 0);
  EXPECT_GT(iiayiv_stbl(&p, &q), 0);
}

}  // namespace sortcmd_test
