// Tests of the test verb through scripts: assertions on logical and integer
// values, exact and tolerant comparisons of arrays, reals and matrices, the
// show form and the location text that ends every failure message.
#include "engine/shell/interp/testcmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/values/kivstring.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace testcmd_test {

using testscript::Script;

// Puts variables of known content into the shell, runs short scripts that apply the test verb to
// them, and checks what is printed and reported. The fixture's builders go through record(), which
// creates a variable and returns its record, so the tests fill sizes, data and qualifiers in
// place. Values must be stored before the script that reads them runs. A Script row holds the text
// to run, the expected output and the expected message, with null where no failure is expected.
// Tests that need more than one message from a command run it again and search reported.
class TestCommand : public testscript::ScriptTest {
protected:
  template <class T>
  T* record(const char* name, int type) {
    // The cast is right only if T is the record type that belongs to the type word. The check
    // below compares just the type word and is not fatal, so a mismatched pair of T and type would
    // go unnoticed here.
    variable(name, type);
    int found = 0;
    T* r = static_cast<T*>(fnimnaValue(name, &found));
    EXPECT_EQ(found, type) << name;
    return r;
  }
  void iarray(const char* name, std::initializer_list<int> values) {
    S_VAIIAY* a = record<S_VAIIAY>(name, WD_IARRAY);
    // One element more than needed is requested, so an empty list still asks for a block of
    // non-zero size.
    a->pt = reinterpret_cast<int*>(msnew(sizeof(int) * (values.size() + 1)));
    a->size = 0;
    // The size field doubles as the write index: it starts at 0 and ends as the number of values
    // stored.
    for (int v : values) a->pt[a->size++] = v;
  }
  S_VADBAY* rarray(const char* name, std::initializer_list<double> values) {
    S_VADBAY* a = record<S_VADBAY>(name, WD_RARRAY);
    a->pt = reinterpret_cast<double*>(msnew(sizeof(double) * (values.size() + 1)));
    a->size = 0;
    for (double v : values) a->pt[a->size++] = v;
    return a;
  }
  void sarray(const char* name, std::initializer_list<const char*> values) {
    S_VASTAY* a = record<S_VASTAY>(name, WD_SARRAY);
    a->pt = reinterpret_cast<char**>(msnew(sizeof(char*) * (values.size() + 1)));
    a->size = 0;
    // The elements are writable char pointers, so the literals go through msncpy instead of being
    // stored directly.
    for (const char* v : values) a->pt[a->size++] = msncpy(v, -1);
  }
  // A parray of the item kind whose items are read from their byte forms;
  // empty bytes give an absent item.
  void parray(const char* name, int kind, std::initializer_list<std::string> items) {
    S_VAPTAY* p = record<S_VAPTAY>(name, WD_PARRAY);
    p->pt = reinterpret_cast<void**>(msnew(static_cast<int>(sizeof(void*) * (items.size() + 1))));
    p->size = 0;
    p->itemKind = kind;
    // Each item is passed with its explicit length because a byte form may contain zero bytes. An
    // absent item still takes a place in the array and counts in size.
    for (const std::string& b : items)
      p->pt[p->size++] =
          b.empty() ? nullptr : pitem_from_bin(kind, b.data(), static_cast<unsigned>(b.size()), nullptr, "");
  }
};

TEST_F(TestCommand, ValuesAndLocation) {
  // The real rows bracket the tolerance: 1.0 against 1.0000005 is off by 5e-07 and passes, while
  // 1.000002 is off by 2e-06 and fails. The reported difference is first minus second, hence its
  // minus sign.
  const Script scripts[] = {
      {"test yes\n", "", nullptr},
      {"test 3\n", "", nullptr},
      {"test no\n", "", "in <stdin>: test no"},
      {"test 0\n", "", "in <stdin>: test 0"},
      {"test\n", "", "arguments missing. Syntax:\n test <l_val>|<i_val>\n"},
      {"test real 1.0 1.0000005\n", "", nullptr},
      {"test real 1.0 1.000002\n", "", "diff = -2e-06 in <stdin>: test real 1.0 1.000002"},
      {"test real 2 2\n", "", nullptr},
      {"test real 1.0\n", "", "arguments missing. "},
      {"test quit 2\n", "", nullptr},
      {"test binary \"a\"\n", "", " two filenames expected. Syntax:"},
      {"test filter \"1 +\"\n", "", "filter expression error: Syntax error"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TestCommand, ExactArrays) {
  iarray("I_a", {1, 2, 3});
  // Differs from I_a in two places, 2 against 5 and 3 against 7, so that the count of mismatches
  // can be checked as well as the first position. Positions in messages count from 1.
  iarray("I_b", {1, 5, 7});
  iarray("I_c", {1, 2, 3});
  iarray("I_d", {1, 2});
  sarray("S_a", {"x", "y"});
  sarray("S_b", {"x", "z"});
  sarray("S_c", {"x", "y"});
  const Script scripts[] = {
      {"test exact I_a I_c\n", "", nullptr},
      {"test exact I_a I_b\n", "",
       "difference at position [2] in <stdin>: test exact I_a I_b"},
      {"test exact I_a I_d\n", "", "size mismatch (3 vs 2) in <stdin>: test exact I_a I_d"},
      {"test exact S_a S_c\n", "", nullptr},
      {"test exact S_a S_b\n", "", "difference at position [2] in <stdin>"},
      {"test exact I_a\n", "", "arguments missing. "},
      {"test exact\n", "", nullptr},  // nothing to compare
  };
  CHECK_SCRIPTS(scripts);
  // A row names one expected message, so the command runs again to show that the exact form goes
  // on after the first mismatch: position 3 is reported too, and the total is 2.
  run("test exact I_a I_b\n");
  EXPECT_NE(reported.find("difference at position [3] in"), std::string::npos);
  EXPECT_NE(reported.find("Number of mismatches = 2"), std::string::npos) << reported;
}

TEST_F(TestCommand, RealArraysWithToleranceAndQualifiers) {
  rarray("R_a", {1.0, 2.0, 3.0});
  rarray("R_b", {1.0000005, 2.0, 3.0});
  // Elements 2 and 3 are both off by 2e-06, which lets the end of this test tell a stop at the
  // first failure from a full listing.
  rarray("R_c", {1.0, 2.000002, 3.000002});
  S_VADBAY* nd1 = rarray("R_n", {1.0, 9.0});
  S_VADBAY* nd2 = rarray("R_m", {1.0, -4.0});
  // The spec array holds one qualifier byte per element. Element 2 is ND in both arrays, so its
  // values 9 and -4 must not count as a difference.
  nd1->spec = reinterpret_cast<unsigned char*>(msnew(2));
  nd1->spec[0] = DB_PLAIN;
  nd1->spec[1] = DB_ND;
  nd2->spec = reinterpret_cast<unsigned char*>(msnew(2));
  nd2->spec[0] = DB_PLAIN;
  nd2->spec[1] = DB_ND;
  // Same values as R_n but with no qualifiers set, so only the ND mark at position 2 can make the
  // comparison fail.
  rarray("R_p", {1.0, 9.0});
  const Script scripts[] = {
      {"test real R_a R_b\n", "", nullptr},
      {"test real R_a R_c\n", "", "diff[2] = -2e-06 in <stdin>: test real R_a R_c"},
      {"test real R_n R_m\n", "", nullptr},
      {"test real R_n R_p\n", "", "spec mismatch at pos 2: ND vs 9"},
  };
  CHECK_SCRIPTS(scripts);
  run("test real R_a R_c\n");
  EXPECT_EQ(reported.find("diff[3]"), std::string::npos) << "stops at the first failure";
}

TEST_F(TestCommand, Matrices) {
  S_VAMT* a = record<S_VAMT>("M_a", WD_MATRIX);
  S_VAMT* b = record<S_VAMT>("M_b", WD_MATRIX);
  S_VAMT* c = record<S_VAMT>("M_c", WD_MATRIX);
  for (S_VAMT* m : {a, b, c}) {
    m->rows = 2;
    // M_c gets one column instead of two, which gives the size mismatch 2,2 against 2,1.
    m->cols = m == c ? 1 : 2;
    m->mt = reinterpret_cast<float**>(new_mt(m->rows, m->cols, sizeof(float)));
    for (int i = 0; i < m->rows; ++i)
      for (int j = 0; j < m->cols; ++j) m->mt[i][j] = static_cast<float>(i + j);
  }
  const Script same[] = {{"test real M_a M_b\n", "", nullptr},
                         {"test real M_a M_c\n", "", "size mismatch (2,2 vs 2,1) in <stdin>"}};
  CHECK_SCRIPTS(same);
  // Changed only after the equal comparison has run. The element was 1 + 0 = 1, so the difference
  // is 1 - 1.5 = -0.5, and indices [1][0] are reported as [2,1].
  b->mt[1][0] = 1.5f;
  const Script differ[] = {{"test real M_a M_b\n", "", "diff[2,1] = -0.5 in <stdin>"}};
  CHECK_SCRIPTS(differ);
}

TEST_F(TestCommand, ShowPrintsTestCommands) {
  iarray("I", {1, 2});
  rarray("R", {0.5});
  sarray("S", {"a\"b"});
  S_VAST* s = record<S_VAST>("s_q", WD_STRING);
  // The embedded quotes check that the show form escapes them, so that the printed line can be
  // read back as a command.
  s->vu = msncpy("say \"hi\"", -1);
  // Integer vectors (1, -1) and (7), real vectors (1, -2.5) and the empty
  // one, in their item byte forms.
  parray("P_i", PT_IVECTOR, {std::string("\x82\x01\0\0\0\xff\xff\xff\xff", 9), std::string("\x81\x07\0\0\0", 5)});
  parray("P_r", PT_RVECTOR,
         {std::string("\x82\0\0\0\0\0\0\xf0\x3f\0\0\0\0\0\0\x04\xc0", 17), std::string("\x80", 1)});
  // Two absent items, which the show form prints as empty strings.
  parray("P_c", PT_MOL, {"", ""});
  // Real arrays are shown with the tolerant form, since their printed decimals may be rounded; the
  // other kinds use the exact form or ==. The last row is refused because 3 names no variable.
  const Script scripts[] = {
      {"test show I\n", "test exact I {1, 2}\n", nullptr},
      {"test show P_i\n", "test exact P_i Parray(iarray {\"1,-1\", \"7\"})\n", nullptr},
      {"test show P_r\n", "test exact P_r {\"1,-2.5\", \"\"}\n", nullptr},
      {"test show P_c\n", "test exact Smiles( P_c unique ) {\"\", \"\"}\n", nullptr},
      {"test show R\n", "test real R Toreal({\"0.500000\"})\n", nullptr},
      {"test show S\n", "test exact S {\"a\\\"b\"}\n", nullptr},
      {"test show s_q\n", "test s_q == \"say \\\"hi\\\"\"\n", nullptr},
      {"test show 3\n", "", "wrong syntax. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TestCommand, ExactTables) {
  // name, first column's values, second column's name
  struct Spec {
    const char* name;
    std::initializer_list<int> values;
    const char* second;
  } specs[] = {{"T_x", {1, 2}, "b"}, {"T_y", {1, 2}, "b"}, {"T_z", {1, 3}, "b"},
               {"T_w", {1, 2}, "c"}, {"T_v", {1, 2, 4}, "b"}};
  // Each table departs from T_x in one respect: T_y in none, T_z in a value of column a, T_w in
  // the second column's name, T_v in the number of rows.
  for (const Spec& t : specs) {
    S_VATB* table = record<S_VATB>(t.name, WD_TABLE);
    // Columns are variables of their own, named table.column; mkTable gets only the short names.
    std::string a = std::string(t.name) + ".a", b = std::string(t.name) + "." + t.second;
    iarray(a.c_str(), t.values);
    sarray(b.c_str(), {"p", "q"});
    const char* columns[] = {"a", t.second};
    ASSERT_EQ(mkTable(table, 2, columns, 0), 1) << t.name;
    // The row count is set by hand from the first column. Column b has two entries even in T_v,
    // whose count is 3, and the expected report there is the row count.
    table->nRow = static_cast<int>(t.values.size());
  }
  const Script scripts[] = {
      {"test exact T_x T_y\n", "", nullptr},
      {"test exact T_x T_z\n", "", "column/header content mismatch for a in <stdin>: test exact T_x T_z"},
      {"test exact T_x T_w\n", "", "name mismatch (b vs c) in <stdin>"},
      {"test exact T_x T_v\n", "", "row numbermismatch (2 vs 3) in <stdin>"},
      {"test show T_x\n", "test exact T_x.a {1, 2}\ntest exact T_x.b {\"p\", \"q\"}\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TestCommand, BinaryFiles) {
  std::string a = home + "/a", b = home + "/b", c = home + "/c";
  for (const std::string& f : {a, b, c}) {
    FILE* fp = std::fopen(f.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fputs(f == c ? "other" : "same", fp);
    std::fclose(fp);
  }
  // The paths depend on the home directory of the run, so the commands and expected messages are
  // put together here; the quotes keep each path one argument.
  std::string ok = "test binary \"" + a + "\" \"" + b + "\"\n";
  std::string differ = "test binary \"" + a + "\" \"" + c + "\"\n";
  // No file of this name is created, so the comparison must report a read failure and not a
  // difference.
  std::string gone = "test binary \"" + a + "\" \"" + home + "/none\"\n";
  run(ok.c_str());
  EXPECT_EQ(reported, "");
  run(differ.c_str());
  EXPECT_NE(reported.find(" files " + a + " and " + c + " differ"), std::string::npos) << reported;
  run(gone.c_str());
  EXPECT_NE(reported.find(" unable to read one or both files"), std::string::npos) << reported;
}

}  // namespace testcmd_test
