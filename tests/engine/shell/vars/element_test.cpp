// Tests of element access through the command loop: single indices of
// every kind, two and three indices, class nouns, index arrays, ranges,
// matrix blocks and collection indices, with the message of each form's
// faults; and that reading an element leaves the indexed variable alone.
// Sub-ranges of SWISS-PROT entries keep the sites that fall inside them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/io/kivimage.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/collections.h"
#include "engine/objects/commands/sites.h"  // siteAdd2Seq
#include "engine/objects/model/objtree.h"  // S_SWFT
#include "engine/sequence/align/sitelist.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vardelete.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace element_test {

using testscript::Script;
using testscript::ScriptTest;
namespace ev = exprvalues;

// Makes a new image with nothing set but its name. The field list is first sized to PreviewSlot +
// 1, so that the name has a slot to be written to. The tests hand the pointer to a parray or a
// table cell and do not delete it themselves.
KivImage* image(const char* name) {
  KivImage* i = new KivImage();
  i->stringFields = KivStringVector(KivImage::PreviewSlot + 1);
  i->stringFields.r(KivImage::NameSlot) = KivString(name);
  return i;
}

// The element type is deduced from the list, so it has to fit the item kind the caller names:
// {1.5, 2.5} gives a NumVector of double for PT_RVECTOR, {4, 5, 6} one of int for PT_IVECTOR. A
// list mixing the two does not compile.
template <class T>
NumVector<T>* vec(std::initializer_list<T> values) {
  NumVector<T>* v = new NumVector<T>(static_cast<int>(values.size()));
  int i = 0;
  for (T x : values) v->r(i++) = x;
  return v;
}

// The cast is unchecked, so this is for items of kind PT_IMAGE alone. An empty item gives null,
// which EXPECT_STREQ can compare and report without a crash.
const char* nameOf(const void* item) {
  return item ? static_cast<const KivImage*>(item)->stringFields[KivImage::NameSlot].c_str() : nullptr;
}

// Gives each test a set of variables whose values tell where they came from: M[2,3] holds 23,
// mp[2,3,1] holds 231, and position 2 of pf starts at 200. A wrong row, column or base thus shows
// in the printed number. Several expected ranges and class counts depend on these sizes and on the
// order of creation, so a variable added here can change them.
class ElementTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before the shell is used.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    ev::iarray("ia", {10, 20, 30, 40, 50});
    // The second list holds the qualifiers: only element 2 is DB_BELOW, which lets later tests see
    // whether a qualifier travels with its element.
    ev::rarray("ra", {1.5, 2.5, 3.5}, {DB_PLAIN, DB_BELOW, DB_PLAIN});
    ev::sarray("sa", {"x", "yy", "zzz"});
    ev::string("s", "abc");
    ev::matrix("M", 4, 5);
    // The sequences come before the alignment, which takes them as its rows. They are also the two
    // that sequence[1] and sequence[0] find by number.
    S_VASE* q = ev::sequence("q", "ACDEF");
    S_VASE* q2 = ev::sequence("q2", "AD");
    // Each row lists, column by column, the zero-based residue shown there, with -1 for a gap: {0,
    // -1, 1} on "AD" reads "A-D".
    ev::alignment("al", {q, q2}, {{0, 1, 2}, {0, -1, 1}});
    pf = ev::profile("pf", 3, true);
    ev::map("mp", 2, 3, 2);
    // Three columns, of integers, reals and strings. The string column also counts as a string
    // array of the shell, after sa.
    ev::table("t", {7, 8, 9}, {0.5, 1.5, 2.5}, {"r1", "r2", "r3"});
  }
  void TearDown() override {
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  // Lexes and evaluates line as the loop does; the word after the command.
  S_CMWD* evaluated(const char* line, int expected = 1) {
    // The tokens kept for the current history entry are dropped before a new line is lexed, and
    // the pointer is cleared so that the freed tokens cannot be reached or freed again.
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    // The shell's line is heap memory, so the old one is freed and replaced by a copy; the literal
    // itself could not be freed by the next call.
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    EXPECT_EQ(azcmll(), 1) << line;
    // The word list starts at the head of the pool. Every call starts there again, so the words of
    // one line have to be checked before the next line is evaluated. Without words the command is
    // null, and so is the result.
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    // A failed evaluation can be tested by passing another value for expected. The messages caught
    // during the call and those left in the error stream are joined, and they replace what the
    // previous line reported.
    std::string e = testshell::errorsOf([&] { EXPECT_EQ(vkpcll(), expected) << line; });
    reported = e + testshell::drain(err);
    return sh->command ? sh->command->next : nullptr;
  }
  // Kept so that a test can tell a profile made by indexing from the variable itself.
  S_VAPF* pf = nullptr;
};

TEST_F(ElementTest, SingleIndices) {
  // Each entry gives the lines to run, the output expected and the message expected, nullptr for
  // none. The nested index in the last one works from the inside out: ia[1] is 10, 10/10 is 1, and
  // s[1] is "a".
  const Script scripts[] = {
      {"print s[1] s[3]\n", "a c \n", nullptr},
      {"print s[0]\n", "", "[2185] index 0 of string s out of range [1:3]"},
      {"print s[4]\n", "", "[2185] index 4 of string s out of range [1:3]"},
      {"print ia[2] ia[5]\n", "20 50 \n", nullptr},
      {"print ia[6]\n", "", "[2187] index 6 of array ia out of range [1:5]"},
      {"print ra[2]\n", "2.5 \n", nullptr},
      {"print ra[0]\n", "", "[2189] index 0 of array ra out of range [1:3]"},
      {"print sa[3]\n", "zzz \n", nullptr},
      {"print sa[4]\n", "", "[2191] index 4 of array sa out of range [1:3]"},
      {"print M[2]\n", "21. 22. 23. 24. 25. \n", nullptr},
      {"print M[5]\n", "", "[2193] index in matrix out of range [1:4,1:5]"},
      {"print q[2]\n", "C \n", nullptr},
      {"print q[6]\n", "", "[2194] index 6 of sequence q out of range [1:5]"},
      {"print al[4]\n", "", "[2196] index 4 of alignment al out of range [1:3]"},
      {"print al[1]\n", "q         A\nq2        A\n\n", nullptr},
      {"print pf[4]\n", "", "[2197] index 4 of profile pf out of range [1:3]"},
      {"print ia[2.0]\n", "", "[2215] wrong index expression of the type [index]"},
      {"print ia[\"a\"]\n", "", "[2215] wrong index expression of the type [index]"},
      {"print mp[1]\n", "", "[2206] wrong index expression"},
      {"print ia[1 2 3 4 5]\n", "", "[2243] wrong index expression of the type array[index1:index2]"},
      // Indices are expressions; an element is a value for what follows.
      {"print ia[1+1] * 2 s[ia[1]/10]\n", "40 a \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ElementTest, ElementsKeepQualifiersAndLeaveTheVariableAlone) {
  S_CMWD* w = evaluated("print ra[2]");
  // The type is asserted first because it decides which field of the word carries the value: real
  // here, the value pointer for the profile below.
  ASSERT_EQ(w->type, WD_REALCONST);
  EXPECT_EQ(w->real, 2.5);
  EXPECT_EQ(w->notDetermined, DB_BELOW);
  EXPECT_EQ(w->next, nullptr);  // the bracket words are gone
  w = evaluated("print pf[2]");
  ASSERT_EQ(w->type, WD_PROFCONST);
  const S_VAPF* p = static_cast<const S_VAPF*>(w->value);
  EXPECT_EQ(p->length, 1);
  // Cells of pf hold 100 times the position plus the column, so row 0 of the one-position result
  // must start at 200 and reach 228 in column 28.
  EXPECT_EQ(p->mx[0][0], 200);
  EXPECT_EQ(p->mx[0][28], 228);
  ASSERT_NE(p->values, nullptr);
  EXPECT_EQ(p->values[0], -2);
  // The element is a new profile, yet its shared part is the very block pf uses. Code that frees
  // an element must therefore leave that block to pf.
  EXPECT_EQ(p->shared, pf->shared);
  EXPECT_NE(p, pf);
  run("v = s[2]\nv[1] = \"Q\"\nprint v s\n");
  EXPECT_EQ(printed, "Q abc \n");
}

TEST_F(ElementTest, TwoAndThreeIndices) {
  // A "?" stands for the whole extent of its side: M[?,2] is column 2 (12, 22, 32, 42) and M[3,?]
  // is row 3. In a table the second index picks the column, so t[2,1] is the integer 8, t[2,2] the
  // real 1.5 and t[3,3] the string r3.
  const Script scripts[] = {
      {"print M[2,3]\n", "23. \n", nullptr},
      {"print M[?,2]\n", "12. 22. 32. 42. \n", nullptr},
      {"print M[3,?]\n", "31. 32. 33. 34. 35. \n", nullptr},
      {"print M[?,?]\n", "", "[2219] wrong index expression of the type  [index,index]"},
      {"print M[0,1]\n", "", "[2216] index in matrix out of range [1:4,1:5]"},
      {"print M[?,6]\n", "", "[2217] index in matrix out of range [1:4,1:5]"},
      {"print M[5,?]\n", "", "[2218] index in matrix out of range [1:4,1:5]"},
      // Column 2 of sequence 2 is a gap.
      {"print al[3,1] al[2,2] al[3,2]\n", "D - D \n", nullptr},
      {"print al[4,1]\n", "", "[2220] index 4 or 1 of alignment al out of range [1:3,1:2]"},
      {"print al[\"a\",1]\n", "", "[2221] wrong index expression of the type  [index,index]"},
      {"print t[2,1] t[2,2] t[3,3]\n", "8 1.5 r3 \n", nullptr},
      {"print t[4,1]\n", "", "[2220] index 4 or 1 of table t out of range [1:3,1:3]"},
      {"print t[1,4]\n", "", "[2220] index 1 or 4 of table t out of range [1:3,1:3]"},
      {"print ia[1,2]\n", "", "[2222] wrong index expression of the type  [index,index]"},
      {"print mp[2,3,1] mp[1,1,2]\n", "231. 112. \n", nullptr},
      {"print mp[0,1,1]\n", "", "[2216] index in map out of range [1:2,1:3,1:2]"},
      {"print mp[3,1,1]\n", "", "[2216] index in map out of range [1:2,1:3,1:2]"},
      {"print ia[1,2,3]\n", "", "[2236a] wrong index expression of the type array[index1:index2]"},
      {"print mp[1,?,2]\n", "", "[2236] wrong index expression of the type array[index1:index2]"},
  };
  CHECK_SCRIPTS(scripts);
}

// A map whose header promises more cells than its block holds is not read
// past its end.
TEST_F(ElementTest, MapHeaderBeyondItsBlock) {
  S_VAMP* m = ev::map("small", 2, 2, 1);
  // The header sits as integers at the start of the map's block, the third being the depth. The
  // block was made for 2*2*1 = 4 cells. Index 900 then passes the header's bound of 1000 and can
  // be refused only by a check against the block's real size, while cell [2,2,1] must still read
  // 221.
  static_cast<int*>(m->fi)[2] = 1000;  // nz
  run("print small[2,2,1]\n");
  EXPECT_EQ(printed, "221. \n");
  run("print small[1,1,900]\n");
  EXPECT_NE(reported.find("[2216] index in map out of range [1:2,1:2,1:1000]"), std::string::npos) << reported;
}

// The integer field of a real element is clamped: NaN and values beyond
// the 64-bit range give no undefined conversion.
TEST_F(ElementTest, TruncatedIntegerFieldOfRealElements) {
  S_VAMT* m = ev::matrix("big", 1, 3);
  // 1e30 lies far beyond the 64-bit limit of about 9.2e18, so the code field must stop at
  // LONG_MAX, or at LONG_MIN for the negative value. NaN has no integer part and gives 0, and an
  // ordinary 23.0 still gives 23.
  m->mt[0][0] = 1e30f;
  m->mt[0][1] = -1e30f;
  m->mt[0][2] = __builtin_nanf("");
  EXPECT_EQ(evaluated("print big[1,1]")->code, LONG_MAX);
  EXPECT_EQ(evaluated("print big[1,2]")->code, LONG_MIN);
  EXPECT_EQ(evaluated("print big[1,3]")->code, 0);
  EXPECT_EQ(evaluated("print M[2,3]")->code, 23);
}

TEST_F(ElementTest, ClassNouns) {
  // These run before any integer variable exists, hence the empty range [1:0]. The scripts below
  // create x and y, so the order of the two lists matters.
  const Script none[] = {
      {"print integer[1]\n", "", "[2181] integer variable number 1 out of range [1:0]"},
      {"print logical[1]\n", "", "[2181] logical variable number 1 out of range [1:0]"},
      {"print map[1]\n", "", "[2184] map is not a class"},
      {"print color[1]\n", "", "[626] colors are not loaded"},
  };
  CHECK_SCRIPTS(none);
  // Variables stay from one script to the next. An index of 0 or less counts back from the last
  // variable: with x and y, integer[0] is number 2 (y), integer[-1] is number 1 (x), and
  // integer[-2] comes out as number 0, the number its message shows. In a class range, an end of 0
  // means the last variable.
  const Script scripts[] = {
      {"x = 5\ny = 7\nprint integer[1] integer[0] integer[-1]\n", "5 7 5 \n", nullptr},
      {"print integer[3]\n", "", "[2181] integer variable number 3 out of range [1:2]"},
      {"print integer[-2]\n", "", "[2181] integer variable number 0 out of range [1:2]"},
      // The table columns are the last string arrays made.
      {"print iarray[1] sarray[1] sarray[0]\n", "10 20 30 40 50 x yy zzz r1 r2 r3 \n", nullptr},
      {"print string[1] + \"!\"\n", "abc! \n", nullptr},
      {"print sequence[1] sequence[0]\n", "ACDEF AD \n", nullptr},
      {"print sequence[3]\n", "", "[2183] sequence variable number 3 out of range [1:2]"},
      {"r = 2.5\nprint real[1] * 2\n", "5. \n", nullptr},
      {"print matrix[1][2,3]\n", "23. \n", nullptr},
      {"print sequence[1:0]\n", "ACDEF AD \n", nullptr},
      {"print sequence[2:2]\n", "AD \n", nullptr},
      {"print sequence[2:1]\n", "", "[2182] index of class  sequence  out of range [1:2]"},
      {"print integer[1:2]\n", "", "[2184] not implemented for integer, only for sequences "},
  };
  CHECK_SCRIPTS(scripts);
  // integer[n] refers to the variable itself, a table noun to rows of none.
  S_CMWD* w = evaluated("print integer[1]");
  int type = WD_UNKNOWN;
  // Comparing addresses shows that the word points at the storage of x and not at a copy of its
  // value.
  EXPECT_EQ(w->value, fnimnaValue("x", &type));
  w = evaluated("print table[1]");
  EXPECT_EQ(w->type, WD_TABLECONST);
  EXPECT_EQ(w->code, 0);
}

TEST_F(ElementTest, IndexArrays) {
  // Members are taken in the order given and may repeat, so {5,1} reverses and {2,2} doubles. The
  // message counts members from 1: in {1,4} the first is good and member #2 is the one refused. On
  // a matrix the members select rows.
  const Script scripts[] = {
      {"print {1,2,3}[{3,1,3}]\n", "3 1 3 \n", nullptr},
      {"print ia[{5,1}] ra[{3,2}] sa[{2,2}]\n", "50 10 3.5 2.5 yy yy \n", nullptr},
      {"print M[{4,1}]\n", "41. 42. 43. 44. 45. \n11. 12. 13. 14. 15. \n", nullptr},
      {"print ia[{0}]\n", "", "[2207] member #1 of index array (index=0) is out of range [1:5]"},
      {"print ra[{1,4}]\n", "", "[2209] -member #2 of index array (index=4) is out of range [1:3]"},
      {"print sa[{4}]\n", "", "[2211] -member #1 of index array (index=4) is out of range [1:3]"},
      {"print M[{5}]\n", "", "[2211] -member #1 of index array (index=5) is out of range [1:4]"},
      {"print s[{1}]\n", "", "[2214] wrong index expression"},
  };
  CHECK_SCRIPTS(scripts);
  // Element 2 is the qualified one, so picking 2, 2, 1 must give the qualifiers below, below,
  // plain, in step with the values.
  S_CMWD* w = evaluated("print ra[{2,2,1}]");
  const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
  ASSERT_EQ(a->size, 3);
  ASSERT_NE(a->spec, nullptr);
  EXPECT_EQ(a->spec[0], DB_BELOW);
  EXPECT_EQ(a->spec[1], DB_BELOW);
  EXPECT_EQ(a->spec[2], DB_PLAIN);
}

TEST_F(ElementTest, Ranges) {
  // The two bounds are treated differently. The start must lie within 1 to the length, while an
  // end of 0 or past the length means the last element: ia[3:99] gives elements 3 to 5. Any other
  // end before the start, as in ia[4:2], is refused.
  const Script scripts[] = {
      {"print {1,2,3,4,5}[3:0]\n", "3 4 5 \n", nullptr},
      {"print ia[3:99] ia[2:2]\n", "30 40 50 20 \n", nullptr},
      {"print ia[0:2]\n", "", "[2182] index of iarray  ia  out of range [1:5]"},
      {"print ia[4:2]\n", "", "[2182] index of iarray  ia  out of range [1:5]"},
      {"print s[2:2] s[2:0] s[1:3]\n", "b bc abc \n", nullptr},
      {"print s[4:4]\n", "", "[2182] index of string  s  out of range [1:3]"},
      {"print ra[2:3] sa[2:0]\n", "2.5 3.5 yy zzz \n", nullptr},
      {"print sa[0:1]\n", "", "[2182] index of sarray  sa  out of range [1:3]"},
      {"print q[2:4]\n", "CDE \n", nullptr},
      {"print q[5:9]\n", "F \n", nullptr},
      {"print q[6:6]\n", "", "[2182] index of sequence  q  out of range [1:5]"},
      {"print al[2:3]\n", "q         CD\nq2        -D\n\n", nullptr},
      // A range beyond the columns ends at the last one.
      {"print al[2:4]\n", "q         CD\nq2        -D\n\n", nullptr},
      {"print al[0:3]\n", "", "[2182] index of alignment  al  out of range [1:3]"},
      {"print pf[3:2]\n", "", "[2182] index of profile  pf  out of range [1:3]"},
      {"print mp[1:2]\n", "", "[2235] wrong index expression"},
  };
  CHECK_SCRIPTS(scripts);
  // The range 1:0 covers the whole array and still goes through the copying of qualifiers, so the
  // second one must be DB_BELOW.
  S_CMWD* w = evaluated("print ra[1:0]");
  const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
  ASSERT_EQ(a->size, 3);
  ASSERT_NE(a->spec, nullptr);
  EXPECT_EQ(a->spec[1], DB_BELOW);
  w = evaluated("print pf[2:3]");
  const S_VAPF* p = static_cast<const S_VAPF*>(w->value);
  ASSERT_EQ(w->type, WD_PROFCONST);
  ASSERT_EQ(p->length, 2);
  // Rows of the result count from 0 while positions of pf count from 1: row 0 is position 2 (200 +
  // 5) and row 1 is position 3 (300 + 5).
  EXPECT_EQ(p->mx[0][5], 205);
  EXPECT_EQ(p->mx[1][5], 305);
  EXPECT_EQ(p->values[1], -3);
}

TEST_F(ElementTest, MatrixBlocks) {
  // Either side may be an index, a range or "?". A block of one row or one column prints on a
  // single line, as M[2:3,4] does with 24 and 34, while a larger block prints a line for each row.
  // The message numbers tell which combination of forms was refused.
  const Script scripts[] = {
      {"print M[2:3,4]\n", "24. 34. \n", nullptr},
      {"print M[2,3:5]\n", "23. 24. 25. \n", nullptr},
      {"print M[2:3,?]\n", "21. 22. 23. 24. 25. \n31. 32. 33. 34. 35. \n", nullptr},
      {"print M[?,4:5]\n", "14. 15. \n24. 25. \n34. 35. \n44. 45. \n", nullptr},
      {"print M[2:3,4:5]\n", "24. 25. \n34. 35. \n", nullptr},
      {"print M[2:3,0:5]\n", "", "[2241] index of matrix out of range [1:4,1:5]"},
      {"print M[3:2,1]\n", "", "[2237] index of matrix out of range [1:4,1:5]"},
      {"print M[1,5:4]\n", "", "[2238] index of matrix out of range [1:4,1:5]"},
      {"print M[1,2,3,4]\n", "", "[2239] wrong index expression of the type  [index,index]"},
      {"print ia[1:2,3]\n", "", "[2240] wrong index expression of the type  [index,index]"},
      {"print ia[1:2,3:4]\n", "", "[2242] wrong index expression of the type  [index,index]"},
      {"print M[1:2,3,4,5]\n", "", "[2243] wrong index expression of the type array[index1:index2]"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ElementTest, CollectionIndices) {
  // The pointer is kept because the deletion at the end is checked on the stored collection
  // itself, not on a value read from it.
  S_VAPTAY* c = ev::collection("hc", {{"a", 7}, {"b", 9}});
  const Script scripts[] = {
      {"print hc[\"a\"] + 1\n", "8 \n", nullptr},
      {"print hc[\"b\"] * hc[\"a\"]\n", "63 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // Under delete the index words stay with the collection for the deletion.
  S_CMWD* w = evaluated("delete hc[\"a\"] 5");
  // With delete as the command, the word stays the collection and is not replaced by the 7 stored
  // under "a". The key hangs on pendingIndex and the brackets are out of the list, so the next
  // word is the 5.
  ASSERT_EQ(w->type, WD_PARRAYCONST);
  ASSERT_NE(c->pendingIndex, nullptr);
  EXPECT_EQ(c->pendingIndex->type, WD_STRCONST);
  ASSERT_NE(w->next, nullptr);
  EXPECT_EQ(w->next->code, 5);
  // The deletion finds its key in pendingIndex, so it has to follow an evaluation that set it. Of
  // the two entries, "b" remains.
  EXPECT_EQ(dtCollectionIndex(c), 1);
  EXPECT_EQ(collectionNof(c), 1);
}

// Parrays: vector items become shell arrays, other items one-item parrays
// of copies that remember their source place; bounds are 1 to the count.
class ParrayElementTest : public ElementTest {
protected:
  void SetUp() override {
    ElementTest::SetUp();
    if (HasFatalFailure()) return;
    pics = ev::parray("pics", PT_IMAGE, {image("p1"), image("p2"), image("p3")});
    // The null in the middle separates an empty item, which may be read, from an index out of
    // range, which may not.
    ev::parray("gap", PT_IMAGE, {image("g1"), nullptr, image("g3")});
    ev::parray("emp", PT_IMAGE, {});
    // Vectors of different lengths, so that a result shows which item was taken: rv[1] prints two
    // numbers and rv[2] one.
    ev::parray("rv", PT_RVECTOR, {vec({1.5, 2.5}), vec({3.5})});
    ev::parray("iv", PT_IVECTOR, {vec({4, 5, 6})});
    KivStringVector words(2);
    words.r(0) = KivString("ab");
    words.r(1) = KivString("cd");
    // The parray receives a heap copy, since words itself ends with this function.
    ev::parray("sv", PT_SVECTOR, {new KivStringVector(words)});
  }
  // The one-item or several-item parray the word holds.
  static const S_VAPTAY* result(const S_CMWD* w) {
    // EXPECT is used because the ASSERT macros work only in functions returning void. A wrong type
    // is reported here, but the value is still cast and returned.
    EXPECT_EQ(w->type, WD_PARRAYCONST);
    EXPECT_EQ(w->code, PT_IMAGE);
    return static_cast<const S_VAPTAY*>(w->value);
  }
  S_VAPTAY* pics = nullptr;
};

TEST_F(ParrayElementTest, BoundsOfEveryForm) {
  // Unlike the numbers of class nouns, 0 and -1 do not count back from the end here. An empty
  // parray has the range [1:0], so even emp[1:0] is refused because its start is already outside.
  const Script scripts[] = {
      {"print rv[1] rv[2]\n", "1.5 2.5 3.5 \n", nullptr},
      {"print iv[1] + 1\n", "5 6 7 \n", nullptr},
      {"print sv[1]\n", "ab cd \n", nullptr},
      {"print pics[0]\n", "", "[2191] index 0 of array pics out of range [1:3]"},
      {"print pics[4]\n", "", "[2191] index 4 of array pics out of range [1:3]"},
      {"print pics[-1]\n", "", "[2191] index -1 of array pics out of range [1:3]"},
      {"print emp[1]\n", "", "[2191] index 1 of array emp out of range [1:0]"},
      {"print rv[3]\n", "", "[2191] index 3 of array rv out of range [1:2]"},
      {"print pics[{3,0}]\n", "", "[2211] -member #2 of index array (index=0) is out of range [1:3]"},
      {"print emp[{1}]\n", "", "[2211] -member #1 of index array (index=1) is out of range [1:0]"},
      {"print pics[0:2]\n", "", "[2182] index of parray  pics  out of range [1:3]"},
      {"print pics[3:2]\n", "", "[2182] index of parray  pics  out of range [1:3]"},
      {"print emp[1:0]\n", "", "[2182] index of parray  emp  out of range [1:0]"},
      {"print pics[1,2]\n", "", "[2222] wrong index expression of the type  [index,index]"},
      {"print pics[1.0]\n", "", "[2215] wrong index expression of the type [index]"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ParrayElementTest, OneItemRemembersItsPlace) {
  // The first and the last item cover both ends. Positions count from 0 while indices count from
  // 1, so pics[3] must remember position 2.
  for (int i : {1, 3}) {
    S_CMWD* w = evaluated(("print pics[" + std::to_string(i) + "]").c_str());
    const S_VAPTAY* r = result(w);
    ASSERT_EQ(r->size, 1);
    EXPECT_STREQ(nameOf(r->pt[0]), nameOf(pics->pt[i - 1]));
    EXPECT_NE(r->pt[0], pics->pt[i - 1]) << "a copy, not the album's own image";
    EXPECT_EQ(r->related, pics);
    ASSERT_NE(r->positions, nullptr);
    EXPECT_EQ(r->positions[0], i - 1);
  }
  // An empty item stays empty; the access is no error.
  const S_VAPTAY* r = result(evaluated("print gap[2]"));
  ASSERT_EQ(r->size, 1);
  EXPECT_EQ(r->pt[0], nullptr);
  // The place is noted even when there is no item to copy, so code using positions cannot take a
  // noted place as proof of an item.
  EXPECT_EQ(r->positions[0], 1);
}

TEST_F(ParrayElementTest, IndexArraysAndRanges) {
  // Item 3 is asked for twice, which gives positions 2, 0, 2 and two separate copies of p3.
  // Sharing one copy between the two members would have it freed twice if each member is released.
  const S_VAPTAY* r = result(evaluated("print pics[{3,1,3}]"));
  ASSERT_EQ(r->size, 3);
  EXPECT_STREQ(nameOf(r->pt[0]), "p3");
  EXPECT_STREQ(nameOf(r->pt[1]), "p1");
  EXPECT_STREQ(nameOf(r->pt[2]), "p3");
  EXPECT_NE(r->pt[0], r->pt[2]) << "each member its own copy";
  EXPECT_EQ(r->related, pics);
  ASSERT_NE(r->positions, nullptr);
  EXPECT_EQ(r->positions[0], 2);
  EXPECT_EQ(r->positions[1], 0);
  EXPECT_EQ(r->positions[2], 2);
  // j of 0 or past the end stands for the count; an empty item stays.
  for (const char* line : {"print gap[2:0]", "print gap[2:9]"}) {
    // Both lines select items 2 and 3 of three, so the result has two members, the first of them
    // empty.
    r = result(evaluated(line));
    ASSERT_EQ(r->size, 2) << line;
    EXPECT_EQ(r->pt[0], nullptr) << line;
    EXPECT_STREQ(nameOf(r->pt[1]), "g3") << line;
  }
}

TEST_F(ParrayElementTest, ResultsOutliveNothingAndLeaveTheSourceAlone) {
  // An element assigned to a variable is a copy that no longer points back.
  run("x = pics[2]\ny = pics[{1,2}]\n");
  EXPECT_EQ(reported, "");
  int index = -1;
  // The variables are looked up by name after the assignments, and their items are then read from
  // the shell's store, to see what was really kept there.
  ASSERT_EQ(fnimna("x", &index), WD_PARRAY);
  const S_VAPTAY* x = &sh->vaptay[index];
  ASSERT_EQ(x->size, 1);
  EXPECT_STREQ(nameOf(x->pt[0]), "p2");
  EXPECT_EQ(x->related, nullptr);
  EXPECT_EQ(x->positions, nullptr);
  ASSERT_EQ(fnimna("y", &index), WD_PARRAY);
  EXPECT_EQ(sh->vaptay[index].size, 2);
  EXPECT_EQ(sh->vaptay[index].positions, nullptr);
  // The source must still have its three items under their own names after two assignments have
  // copied from it.
  ASSERT_EQ(fnimna("pics", &index), WD_PARRAY);
  EXPECT_EQ(sh->vaptay[index].size, 3);
  EXPECT_STREQ(nameOf(sh->vaptay[index].pt[1]), "p2");
}

// Deleting a parray in the same command moves the later ones down: an
// element follows its source, and one of the deleted parray forgets it.
TEST_F(ParrayElementTest, SourceFollowsTheStoreOnDeletion) {
  int index = -1;
  ASSERT_EQ(fnimna("pics", &index), WD_PARRAY);
  // Both elements come from one line, so both words are alive when the parray is deleted: one
  // taken from the parray that goes, the other from one stored after it.
  S_CMWD* w = evaluated("print gap[3] pics[1]");
  const S_VAPTAY* gap = result(w);
  const S_VAPTAY* own = result(w->next);
  ASSERT_EQ(own->related, pics);
  // From here on the pointer pics no longer stands for the deleted variable, as later parrays have
  // moved down. The new slot of gap is therefore looked up by name and compared with the link in
  // the element.
  ASSERT_EQ(dtParray(index), 1);
  int moved = -1;
  ASSERT_EQ(fnimna("gap", &moved), WD_PARRAY);
  EXPECT_EQ(gap->related, &sh->vaptay[moved]);
  // Only the slot of the source has changed. The item's place inside it is still 2, for gap[3].
  EXPECT_EQ(gap->positions[0], 2);
  EXPECT_EQ(own->related, nullptr);
  EXPECT_EQ(own->positions, nullptr);
}

TEST_F(ParrayElementTest, ParrayCellOfATable) {
  S_VATB* t = ev::table("tp", {1, 2}, {0.5, 1.5}, {"a", "b"});
  // The table has three columns already, so the new one is column 4, the second index used below.
  // It gets an item for each of the two rows.
  S_VAPTAY* c = static_cast<S_VAPTAY*>(addNewColumn(t, WD_PARRAY, KivString("img"), -1, nullptr));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->size, 2);
  // The kind has to be set by hand, since result() expects the word's code to be PT_IMAGE. Only
  // row 2 gets an image; row 1 stays null and must read as an empty item.
  c->itemKind = PT_IMAGE;
  c->pt[1] = image("cell2");
  const S_VAPTAY* r = result(evaluated("print tp[2,4]"));
  ASSERT_EQ(r->size, 1);
  EXPECT_STREQ(nameOf(r->pt[0]), "cell2");
  EXPECT_NE(r->pt[0], c->pt[1]);
  r = result(evaluated("print tp[1,4]"));
  ASSERT_EQ(r->size, 1);
  EXPECT_EQ(r->pt[0], nullptr);
}

// Entries of the SWISS-PROT corpus of emboss-test, with their FT sites.
const char kSeqDat[] = "/usr/share/EMBOSS/test/swiss/seq.dat";

// Reads real entries with their sites into a fresh shell. It builds on ScriptTest directly, so
// none of the small variables of ElementTest exist here.
class SwissElementTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    // A missing corpus stops the setup with a plain message; otherwise every lookup by entry name
    // would fail in a way harder to read.
    ASSERT_EQ(access(kSeqDat, R_OK), 0) << kSeqDat << " is missing: install emboss-test";
    run((std::string("read sequence \"") + kSeqDat + "\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  // The result points into the shell's store and is null if the name is unknown or belongs to
  // another kind of variable.
  const S_VASE* sequence(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_SEQUENCE ? &sh->vase[index] : nullptr;
  }
  // The site record of the sequence with that key, or null.
  const S_SWFT* site(const char* name, const char* key) {
    const S_VASE* s = sequence(name);
    // An unknown sequence leaves the loop at once and gives null. When several sites share a key,
    // the first in list order is returned, so CHAIN of CRU4_ARATH is the one from 25 to 282.
    for (const S_SWFT* f = s ? siteFirst(s) : nullptr; f; f = f->next)
      if (!std::strcmp(f->key, key)) return f;
    return nullptr;
  }
};

// CRU4_ARATH has SIGNAL 1-24, CHAIN 25-282 and 283-472, MOD_RES at 52, 77,
// 96 and later, DISULFID 36-69 and 112-289, VAR_SEQ 1-104 and CONFLICT 167
// and 356.
TEST_F(SwissElementTest, SequenceRangesAndParrayItems) {
  // A range from 40 shifts positions by 39: MOD_RES 52 becomes 13, and VAR_SEQ, which ends at 104,
  // ends at 65. A disulfide bond is kept only if both its ends are inside: 36 and 69 fit in 1 to
  // 100, but 36 lies before 40.
  const Script scripts[] = {
      // Sites overlapping the range come along, cut at its end.
      {"q = CRU4_ARATH[1:100]\nprint Length(q)\nshow site q\n",
       "100 \n"
       "----------- sites for q --------------\n"
       "  1 FT   SIGNAL        1     24       By similarity.\n"
       "  2 FT   CHAIN        25    100       12S seed storage protein CRU4 alpha chain (By similarity). "
       "/FTId=PRO_0000031999.\n"
       "  3 FT   MOD_RES      52     52       Phosphoserine (By similarity).\n"
       "  4 FT   MOD_RES      77     77       Phosphotyrosine (By similarity).\n"
       "  5 FT   MOD_RES      96     96       Phosphoserine (By similarity).\n"
       "  6 FT   DISULFID     36     36       By similarity.\n"
       "  6 FT   DISULFID     69     69       By similarity.\n"
       "  7 FT   VAR_SEQ       1    100       Missing (in isoform 2). /FTId=VSP_026066.\n",
       nullptr},
      // Renumbered from the range's first residue; the disulfide bond that
      // the range cuts is dropped.
      {"q = CRU4_ARATH[40:110]\nshow site q\n",
       "----------- sites for q --------------\n"
       "  1 FT   CHAIN         1     71       12S seed storage protein CRU4 alpha chain (By similarity). "
       "/FTId=PRO_0000031999.\n"
       "  2 FT   MOD_RES      13     13       Phosphoserine (By similarity).\n"
       "  3 FT   MOD_RES      38     38       Phosphotyrosine (By similarity).\n"
       "  4 FT   MOD_RES      57     57       Phosphoserine (By similarity).\n"
       "  5 FT   VAR_SEQ       1     65       Missing (in isoform 2). /FTId=VSP_026066.\n",
       nullptr},
      {"print CRU4_ARATH[473:480]\n", "", "[2182] index of sequence  CRU4_ARATH  out of range [1:472]"},
      // A sequence item is a sequence value: it has a name and a length,
      // and can be indexed again.
      {"P = Parray(sequence)\nprint Name(P[2]) Length(P[2]) P[1][1:10]\n", "5HT1D_TAKRU 379 MARVSSLLSF \n",
       nullptr},
      {"print P[0]\n", "", "[2191] index 0 of array P out of range [1:101]"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SwissElementTest, CutSitesAreMarkedOpenAndTheEntryKeepsItsOwn) {
  run("q = CRU4_ARATH[1:100]\nr = CRU4_ARATH[40:110]\n");
  ASSERT_EQ(reported, "");
  const S_SWFT* end = site("q", "CHAIN");
  ASSERT_NE(end, nullptr);
  // CHAIN runs from 25 to 282, so the range 1 to 100 cuts only its end. SIGNAL, 1 to 24, fits
  // whole and carries neither mark.
  EXPECT_EQ(end->flags & (SITE_OPEN_START | SITE_OPEN_END), SITE_OPEN_END);
  EXPECT_EQ(site("q", "SIGNAL")->flags & (SITE_OPEN_START | SITE_OPEN_END), 0);
  const S_SWFT* start = site("r", "VAR_SEQ");
  ASSERT_NE(start, nullptr);
  // VAR_SEQ starts at 1, before the range's 40, but its end at 104 lies within 110, so only the
  // start is open. CHAIN reaches past both ends and gets both marks.
  EXPECT_EQ(start->flags & (SITE_OPEN_START | SITE_OPEN_END), SITE_OPEN_START);
  EXPECT_EQ(site("r", "CHAIN")->flags & (SITE_OPEN_START | SITE_OPEN_END), SITE_OPEN_START | SITE_OPEN_END);
  EXPECT_EQ(site("r", "DISULFID"), nullptr);
  // Cutting works on copies: the entry's own site keeps its bounds and stays unmarked, and its 17
  // sites are all still there.
  const S_SWFT* own = site("CRU4_ARATH", "CHAIN");
  EXPECT_EQ(own->from, 25);
  EXPECT_EQ(own->to, 282);
  EXPECT_EQ(own->flags & (SITE_OPEN_START | SITE_OPEN_END), 0);
  EXPECT_EQ(siteCount(siteFirst(sequence("CRU4_ARATH"))), 17);
}

// A site of two ranges whose second range falls outside: the part kept
// must not run on into the next site of the same key.
TEST_F(ElementTest, ASiteCutToOneRangeStaysApartFromTheNext) {
  S_VASE* s = ev::sequence("w", "ACDEFGHIKLMNPQRSTVWY");
  // Ranges are given as pairs of first and last residue, and the count passed along is that of the
  // numbers, not of the pairs: 4 for two ranges, 2 for one.
  const int twoRanges[] = {2, 4, 15, 18}, oneRange[] = {5, 8};
  ASSERT_NE(siteAdd2Seq(s, twoRanges, 4, "first", "DOMAIN", 0, false), nullptr);
  ASSERT_NE(siteAdd2Seq(s, oneRange, 2, "second", "DOMAIN", 0, false), nullptr);
  // Three ranges but two sites: siteCount takes the ranges of one site together.
  ASSERT_EQ(siteCount(siteFirst(s)), 2);
  run("v = w[1:10]\n");
  ASSERT_EQ(reported, "");
  int index = -1;
  ASSERT_EQ(fnimna("v", &index), WD_SEQUENCE);
  const S_SWFT* first = siteFirst(&sh->vase[index]);
  ASSERT_NE(first, nullptr);
  // The range 1 to 10 keeps 2-4 and 5-8 and drops 15-18. If the part 2-4 were still marked as
  // continued, the next DOMAIN would be read as its second range and the count would be 1.
  EXPECT_EQ(siteCount(first), 2);
  EXPECT_STREQ(first->de, "first");
  EXPECT_EQ(first->to, 4);
  ASSERT_NE(siteNext(first), nullptr);
  EXPECT_STREQ(siteNext(first)->de, "second");
}

}  // namespace element_test
