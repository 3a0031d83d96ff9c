// Tests of freeing variable records: members reset, reuse by mkshva frees
// the old contents, tables with and without their columns, sequences
// leaving alignments, and molecule and profile links of alignments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testshell.h"

namespace varfree_test {

using testshell::drain;

class VarFree : public testshell::ShellOutputTest {
protected:
  int make(const char* name, int type) {
    int index = -1;
    EXPECT_EQ(mkshva(name, type, &index), 1) << name;
    return index;
  }
  void warnOn() {
    int type = WD_UNKNOWN;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
    ASSERT_EQ(type, WD_LOGICAL);
    v->value = 1;
  }
  // An alignment of the sequences with the rows given as texts: a letter
  // is a residue position, '-' a gap.
  int alignment(const char* name, std::vector<int> members, std::vector<const char*> rows) {
    int i = make(name, WD_ALIGNMENT);
    S_VAAL* a = &sh->vaal[i];
    int n = static_cast<int>(members.size());
    int length = static_cast<int>(strlen(rows[0]));
    a->nseq = n;
    a->length = length;
    a->se = static_cast<S_VASE**>(calloc(n + 1, sizeof(S_VASE*)));
    a->al = reinterpret_cast<int**>(new_mt(n, length, sizeof(int)));
    a->m1 = reinterpret_cast<float**>(new_mt(n, n, sizeof(int)));
    for (int k = 0; k < n; k++) {
      a->se[k] = &sh->vase[members[k]];
      for (int c = 0; c < length; c++) a->al[k][c] = rows[k][c] == '-' ? -1 : c;
    }
    return i;
  }
  std::string rowsOf(const S_VAAL* a) {
    std::string text;
    for (int k = 0; k < a->nseq; k++) {
      for (int c = 0; c < a->length; c++) text += a->al[k][c] < 0 ? '-' : 'x';
      text += '/';
    }
    return text;
  }
};

TEST_F(VarFree, MatrixReuseFreesTheOldRows) {
  int m = make("fmat", WD_MATRIX);
  S_VAMT* r = &sh->vamt[m];
  r->mt = reinterpret_cast<float**>(new_mt(3, 4, sizeof(float)));
  r->rows = 3;
  r->cols = 4;
  r->aux = malloc(16);
  ASSERT_EQ(make("fmat", WD_MATRIX), m);  // the leak checker sees the old rows go
  EXPECT_EQ(r->mt, nullptr);
  EXPECT_EQ(r->aux, nullptr);
  EXPECT_EQ(r->rows, 0);
  EXPECT_EQ(r->cols, 0);
}

// A reused string array or parray gives its texts and items back: the
// caller fills the record anew (the leak checker sees the old ones go).
TEST_F(VarFree, ArrayReuseFreesTextsAndItems) {
  int s = make("ftexts", WD_SARRAY);
  S_VASTAY* a = &sh->vastay[s];
  a->pt = static_cast<char**>(calloc(3, sizeof(char*)));
  a->pt[0] = msncpy("one", -1);
  a->pt[1] = const_cast<char*>(sh->emptyText);
  a->pt[2] = msncpy("three", -1);
  a->size = 3;
  ASSERT_EQ(make("ftexts", WD_SARRAY), s);
  EXPECT_EQ(a->pt, nullptr);
  EXPECT_EQ(a->size, 0);

  int p = make("fitems", WD_PARRAY);
  S_VAPTAY* r = &sh->vaptay[p];
  r->itemKind = PT_RVECTOR;
  r->pt = static_cast<void**>(calloc(2, sizeof(void*)));
  r->pt[0] = pitem_make_default(PT_RVECTOR);
  r->pt[1] = pitem_make_default(PT_RVECTOR);
  r->size = 2;
  ASSERT_EQ(make("fitems", WD_PARRAY), p);
  EXPECT_EQ(r->pt, nullptr);
  EXPECT_EQ(r->size, 0);
}

TEST_F(VarFree, NullRecordsGiveZero) {
  EXPECT_EQ(freeMatrix(nullptr), 0);
  EXPECT_EQ(free_mt(nullptr), 0);
  EXPECT_EQ(freeMap(nullptr), 0);
  EXPECT_EQ(freeSarray(nullptr), 0);
  EXPECT_EQ(freeProfile(nullptr), 0);
  EXPECT_EQ(freeGrob(nullptr), 0);
  EXPECT_EQ(freeTable(nullptr, 0), 0);
  EXPECT_EQ(freeSequence(nullptr), 0);
  EXPECT_EQ(freeAlignment(nullptr), 0);
}

TEST_F(VarFree, PlainRecordsAreReset) {
  S_VAMP map{};
  map.fi = calloc(1100, 1);
  map.grid = reinterpret_cast<float*>(static_cast<char*>(map.fi) + 1024);
  map.bytes = 1100;
  map.buffer1 = malloc(8);
  EXPECT_EQ(freeMap(&map), 1);
  EXPECT_EQ(map.fi, nullptr);
  EXPECT_EQ(map.grid, nullptr);
  EXPECT_EQ(map.bytes, 0);

  S_VASTAY a{};
  a.pt = static_cast<char**>(calloc(2, sizeof(char*)));
  a.pt[0] = msncpy("x", -1);
  a.pt[1] = const_cast<char*>(sh->emptyText);
  a.size = 2;
  EXPECT_EQ(freeSarray(&a), 1);
  EXPECT_EQ(a.pt, nullptr);
  EXPECT_EQ(a.size, 0);

  S_VAGROB g{};
  g.points = static_cast<float*>(calloc(9, sizeof(float)));
  g.tr = static_cast<int*>(calloc(3, sizeof(int)));
  g.npoints = 3;
  g.ntr = 1;
  g.flags = 7;
  EXPECT_EQ(freeGrob(&g), 1);
  EXPECT_EQ(g.points, nullptr);
  EXPECT_EQ(g.npoints + g.ntr + static_cast<int>(g.flags), 0);
}

TEST_F(VarFree, TableWithoutObjectsKeepsItsColumnVariables) {
  int t = make("ftab", WD_TABLE);
  int c = make("ftab.a", WD_IARRAY);
  S_VATB* tb = &sh->vatb[t];
  tb->tb = static_cast<void**>(calloc(1, sizeof(void*)));
  tb->tbty = static_cast<int*>(calloc(1, sizeof(int)));
  tb->tb[0] = &sh->vaiiay[c];
  tb->tbty[0] = WD_IARRAYCONST;
  tb->nCol = 1;
  tb->nRow = 2;
  tb->ms = static_cast<int*>(calloc(2, sizeof(int)));
  tb->sourceFile = static_cast<char*>(calloc(4, 1));
  EXPECT_EQ(freeTable(tb, 0), 1);
  EXPECT_EQ(tb->tb, nullptr);
  EXPECT_EQ(tb->ms, nullptr);
  EXPECT_EQ(tb->sourceFile, nullptr);
  EXPECT_EQ(tb->nCol + tb->nHeader + tb->nRow, 0);
  EXPECT_EQ(fnimna("ftab.a", nullptr), WD_IARRAY);
}

TEST_F(VarFree, TableWithObjectsDeletesItsColumns) {
  int t = make("ftab", WD_TABLE);
  int c1 = make("ftab.a", WD_IARRAY);
  int h = make("ftab.h", WD_STRING);
  S_VATB* tb = &sh->vatb[t];
  tb->tb = static_cast<void**>(calloc(2, sizeof(void*)));
  tb->tbty = static_cast<int*>(calloc(2, sizeof(int)));
  tb->tb[0] = &sh->vaiiay[c1];
  tb->tbty[0] = WD_IARRAYCONST;
  tb->tb[1] = &sh->vast[h];
  tb->tbty[1] = WD_STRCONST;
  tb->nCol = tb->nHeader = 1;
  int arrays = sh->nIarrays, strings = sh->nStrings;
  EXPECT_EQ(freeTable(tb, 1), 1);
  EXPECT_EQ(sh->nIarrays, arrays - 1);
  EXPECT_EQ(sh->nStrings, strings - 1);
  EXPECT_EQ(fnimna("ftab.a", nullptr), WD_UNKNOWN);
  EXPECT_EQ(sh->shellTeardown, 0);  // restored
}

TEST_F(VarFree, DefaultExtrasFreeTwice) {
  int s = make("fseq", WD_SEQUENCE);
  EXPECT_EQ(freeSeex(&sh->vase[s]), 1);
  EXPECT_EQ(freeSeex(&sh->vase[s]), 1);
  EXPECT_EQ(sh->vase[s].seex, nullptr);
}

TEST_F(VarFree, SequenceLeavesItsAlignments) {
  warnOn();
  int s1 = make("fs1", WD_SEQUENCE);
  int s2 = make("fs2", WD_SEQUENCE);
  int s3 = make("fs3", WD_SEQUENCE);
  sh->vase[s2].se = msncpy("AC", -1);
  int pair = alignment("fpair", {s1, s2}, {"xx", "xx"});
  int three = alignment("fthree", {s1, s2, s3}, {"x-xx", "xxxx", "--x-"});
  ASSERT_EQ(pair + 1, three);
  drain(err);
  EXPECT_EQ(freeSequence(&sh->vase[s2]), 1);
  std::string warnings = drain(err);
  EXPECT_NE(warnings.find(" Warning> [149] alignment  fpair  removed\n"), std::string::npos);
  EXPECT_NE(warnings.find(" Warning> [150] sequence  fs2  removed from alignment  fthree\n"),
            std::string::npos);
  EXPECT_EQ(fnimna("fpair", nullptr), WD_UNKNOWN);
  int index = -1;
  ASSERT_EQ(fnimna("fthree", &index), WD_ALIGNMENT);
  S_VAAL* a = &sh->vaal[index];
  ASSERT_EQ(a->nseq, 2);
  EXPECT_EQ(a->se[0], &sh->vase[s1]);
  EXPECT_EQ(a->se[1], &sh->vase[s3]);
  EXPECT_EQ(a->m1, nullptr);
  // Column 1 held a residue only in fs2's row.
  EXPECT_EQ(rowsOf(a), "xxx/-x-/");
  EXPECT_EQ(sh->vase[s2].se, nullptr);
}

TEST_F(VarFree, AlignmentLinksOfMoleculesAndProfiles) {
  int s1 = make("fs1", WD_SEQUENCE);
  int s2 = make("fs2", WD_SEQUENCE);
  int k = alignment("fak", {s1, s2}, {"x", "x"});
  int next = alignment("fanext", {s1, s2}, {"x", "x"});
  S_ML molecules[2] = {};
  S_OB object{};
  object.firstMol = &molecules[0];
  molecules[0].next = &molecules[1];
  molecules[0].ali = &sh->vaal[k];
  molecules[1].ali = &sh->vaal[next];
  S_OB* saved = sh->firstObject;
  sh->firstObject = &object;
  int p = make("fprof", WD_PROFILE);
  sh->vapf[p].shared = &sh->vaal[k];
  sh->vapf[p].values = static_cast<int*>(calloc(4, sizeof(int)));
  EXPECT_EQ(freeAlignment(&sh->vaal[k]), 1);
  EXPECT_EQ(molecules[0].ali, nullptr);
  EXPECT_EQ(molecules[1].ali, &sh->vaal[k]);  // follows the coming compaction
  EXPECT_EQ(sh->vapf[p].shared, nullptr);
  EXPECT_EQ(sh->vapf[p].values, nullptr);
  EXPECT_EQ(sh->vaal[k].nseq, 0);
  EXPECT_EQ(sh->vaal[k].se, nullptr);
  sh->firstObject = saved;
}

TEST_F(VarFree, SequenceUnlinksItsMolecules) {
  int s1 = make("fs1", WD_SEQUENCE);
  S_ML molecule{};
  S_OB object{};
  object.firstMol = &molecule;
  molecule.seq = &sh->vase[s1];
  molecule.ali = sh->vaal;
  S_OB* saved = sh->firstObject;
  sh->firstObject = &object;
  EXPECT_EQ(freeSequence(&sh->vase[s1]), 1);
  EXPECT_EQ(molecule.seq, nullptr);
  EXPECT_EQ(molecule.ali, nullptr);
  sh->firstObject = saved;
}

TEST_F(VarFree, SequencesFromOneAlignment) {
  int s1 = make("fs1", WD_SEQUENCE);
  int s2 = make("fs2", WD_SEQUENCE);
  int s3 = make("fs3", WD_SEQUENCE);
  int a = alignment("fal", {s1, s2, s3}, {"x", "x", "x"});
  std::string text = testshell::errorsOf([&] { EXPECT_EQ(dtSeqsFromAlignment(a, nullptr, 0), 0); });
  EXPECT_NE(text.find("wrong arguments in dtSeqsFromAlignment"), std::string::npos);
  sh->vase[s3].flags |= VA_SELECTED;
  EXPECT_EQ(dtSeqsFromAlignment(a, nullptr, 1), 1);
  EXPECT_EQ(sh->vaal[a].nseq, 2);
  S_VASE* list[] = {&sh->vase[s1], nullptr};
  int count = sh->nAlignments;
  EXPECT_EQ(dtSeqsFromAlignment(a, list, 0), 1);  // one member left: the alignment goes
  EXPECT_EQ(sh->nAlignments, count - 1);
}

}  // namespace varfree_test
