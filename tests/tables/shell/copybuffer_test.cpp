// Tests of copies into the result buffer: one case per value kind, copies
// that outlive their sources, the kinds that are refused or wait for later
// subsystems (the target word then unchanged), and functions returning
// arrays whose copies outlive the call's local variables.
#include "tables/shell/copybuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/sequence/align/alicolors.h"  // S_ALKR
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace copybuffer_test {

// The fixture lends the shell a word pool of its own for lexing. The first lex call swaps it in
// and TearDown swaps the shell's pool back, so tests that never lex leave the shell's words alone.
class CopyBufferTest : public testscript::ScriptTest {
protected:
  // A word of the type on a record.
  static S_CMWD word(int type, void* record, long code = 0) {
    // Value-initialising clears the fields not set here, such as real and notDetermined, so a copy
    // never reads leftover stack contents.
    S_CMWD w{};
    w.type = type;
    w.value = record;
    w.code = code;
    return w;
  }
  // The target word before a copy: recognisable, to see it unchanged.
  static S_CMWD untouched() {
    S_CMWD w{};
    w.type = WD_UNKNOWN;
    // A refused source may itself be WD_UNKNOWN, so the type alone would not show that the target
    // was left alone. The odd code makes an overwritten word visible.
    w.code = 4242;
    return w;
  }
  // Lexes a line into a private word pool as the command loop would.
  void lex(const char* line, S_CMWD** first) {
    // Refilling clears the words of the previous line. A result word from an earlier lex call is
    // therefore gone after the next one, and its record pointer has to be read before that.
    pool.assign(VK_WORD_POOL, S_CMWD{});
    // Saved once only: on a second call sh->wordPool already points into the private pool, and
    // saving that would lose the shell's own pointer.
    if (!shellPool) shellPool = sh->wordPool;
    sh->wordPool = pool.data();
    // The shell owns rawLine as a heap string, so the old line is released before its replacement
    // is stored.
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    sh->historyCurrent = nullptr;
    sh->evaluating = 1;
    // A failed ASSERT returns from this helper but not from the test that called it, and *first
    // then keeps the value the caller gave it.
    ASSERT_EQ(azcmll(), 1) << line;
    *first = sh->wordPool;
    sh->command = *first;
  }
  void TearDown() override {
    // This must come before the base TearDown: the pool is a member of the fixture, and the shell
    // must not be left pointing into it. The null tests cover a shell that was not set up and a
    // test that never called lex.
    if (sh) {
      if (shellPool) sh->wordPool = shellPool;
      sh->command = nullptr;
    }
    ScriptTest::TearDown();
  }
  // Scratch taken after a copy and filled, as later work of the command
  // would; a copy in released scratch would be overwritten.
  static void useScratch() {
    // One megabyte (1 << 20 bytes) of a non-zero pattern, so that text or numbers overwritten by
    // it no longer match the expected values.
    const size_t n = 1 << 20;
    void* p = banew(n);
    if (p) memset(p, 0x5A, n);
  }
  std::vector<S_CMWD> pool;
  S_CMWD* shellPool = nullptr;
};

TEST_F(CopyBufferTest, ScalarsTravelInTheWord) {
  S_CMWD target = untouched();
  S_CMWD i = word(WD_INTCONST, nullptr, 7);
  ASSERT_EQ(copyToBuffer(&target, &i), 1);
  EXPECT_EQ(target.type, WD_INTCONST);
  EXPECT_EQ(target.code, 7);
  EXPECT_EQ(target.value, nullptr);
  S_VADB r{};
  r.value = 2.5;
  r.qualifier = DB_ND;
  S_CMWD real = word(WD_REAL, &r);  // a variable word reads its record
  ASSERT_EQ(copyToBuffer(&target, &real), 1);
  EXPECT_EQ(target.type, WD_REALCONST);
  EXPECT_EQ(target.real, 2.5);
  // The DB_ND qualifier of the record has no field of that name in a constant word, so it arrives
  // as notDetermined.
  EXPECT_EQ(target.notDetermined, 1);
  S_CMWD yes = word(WD_LOGCONST, nullptr, 1);
  ASSERT_EQ(copyToBuffer(&target, &yes), 1);
  EXPECT_EQ(target.code, 1);
}

TEST_F(CopyBufferTest, ArraysAndStringsGetRecordsOfTheirOwn) {
  int index = variable("R_src", WD_RARRAY);
  S_VADBAY* r = &sh->vadbay[index];
  // The arrays are allocated with NNEW and NNEW0 because they now belong to a shell variable.
  r->pt = NNEW(double, 3);
  r->spec = NNEW0(unsigned char, 3);
  r->size = 3;
  for (int i = 0; i < 3; i++) r->pt[i] = i + 0.5;
  r->spec[1] = DB_BELOW;
  r->flags |= 0x40;
  S_CMWD target = untouched(), source = word(WD_RARRAYCONST, r);
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  S_VADBAY* c = static_cast<S_VADBAY*>(target.value);
  ASSERT_NE(c, r);
  EXPECT_TRUE(isbfcm(c));
  ASSERT_EQ(c->size, 3);
  EXPECT_EQ(c->pt[2], 2.5);
  ASSERT_NE(c->spec, nullptr);
  EXPECT_EQ(c->spec[1], DB_BELOW);  // the qualifiers come along
  EXPECT_TRUE(c->flags & 0x40);

  index = variable("S_src", WD_SARRAY);
  S_VASTAY* s = &sh->vastay[index];
  s->pt = NNEW0(char*, 2);
  s->size = 2;
  s->pt[0] = msncpy("first", -1);
  s->pt[1] = msncpy("second", -1);
  source = word(WD_SARRAYCONST, s);
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  const S_VASTAY* sc = static_cast<const S_VASTAY*>(target.value);
  // Deleting the source and then filling scratch exposes a copy that duplicated only the pointer
  // table: its strings would be freed memory by the time they are compared.
  ASSERT_EQ(dtSarray(index), 1);  // the source goes
  useScratch();
  ASSERT_EQ(sc->size, 2);
  EXPECT_STREQ(sc->pt[0], "first");
  EXPECT_STREQ(sc->pt[1], "second");

  S_VAST text{};
  text.vu = const_cast<char*>("hello");
  source = word(WD_STRCONST, &text);
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  EXPECT_NE(static_cast<S_VAST*>(target.value)->vu, text.vu);
  EXPECT_STREQ(static_cast<S_VAST*>(target.value)->vu, "hello");

  S_VAMT m{};
  // The last argument is the cell size in bytes, 4 for a float, which is why the result can be
  // cast to float rows.
  ASSERT_NE(m.mt = reinterpret_cast<float**>(new_mt(2, 2, 4)), nullptr);
  m.rows = m.cols = 2;
  m.mt[1][0] = 3.5f;
  source = word(WD_MATRIXCONST, &m);
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  const S_VAMT* mc = static_cast<const S_VAMT*>(target.value);
  EXPECT_EQ(mc->rows, 2);
  EXPECT_EQ(mc->mt[1][0], 3.5f);
  // The cells form one block that starts at row 0. It is freed first because its address is read
  // from the row table freed next.
  free(m.mt[0]);
  free(m.mt);
}

TEST_F(CopyBufferTest, ParrayCopiesOwnTheirItems) {
  S_VAPTAY* p = mkbfptay(3, PT_RVECTOR);
  // Slot 1 is left unfilled on purpose, to show that a gap is carried over as a null item at the
  // same position.
  p->pt[0] = new NumVector<double>(2, 1.0);
  p->pt[2] = new NumVector<double>(1, 2.0);
  S_CMWD target = untouched(), source = word(WD_PARRAYCONST, p, PT_RVECTOR);
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  const S_VAPTAY* c = static_cast<const S_VAPTAY*>(target.value);
  ASSERT_NE(c, p);
  EXPECT_EQ(c->itemKind, PT_RVECTOR);
  ASSERT_EQ(c->size, 3);
  EXPECT_NE(c->pt[0], p->pt[0]);
  EXPECT_EQ(c->pt[1], nullptr);  // absent stays absent
  EXPECT_EQ((*static_cast<NumVector<double>*>(c->pt[2]))[0], 2.0);
}

TEST_F(CopyBufferTest, TablesCopyTheSelectedRows) {
  VekTable t;
  t.make(4);
  S_VATB* r = t.record();
  // Selection 2 is bit 2 of a row's mark, and 1 << 2 is 4. Rows 1 and 3 of the four carry it, so
  // the copy has two rows.
  r->ms[1] |= 4;
  r->ms[3] |= 4;
  S_CMWD target = untouched(), source = word(WD_TABLECONST, r, 2);
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  const S_VATB* c = static_cast<const S_VATB*>(target.value);
  EXPECT_TRUE(isbfcm(c));
  EXPECT_EQ(c->nRow, 2);
  // The copy holds just the chosen rows, so the selection number 2 is not passed on.
  EXPECT_EQ(target.code, 0);
  // An empty selection is not an error: the call still returns 1 and gives a table of no rows.
  source.code = 5;  // no row has bit 5
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  EXPECT_EQ(static_cast<const S_VATB*>(target.value)->nRow, 0);
  t.kill();
}

// An alignment's colour blocks come along, each block and its texts the
// copy's own, in their order.
TEST_F(CopyBufferTest, AlignmentColourBlocksAreCopied) {
  // The second block is built first so that the first can link to it. Both live on the stack, so
  // the test frees nothing and the copy must not keep pointers to them.
  S_ALKR second{};
  second.f[0] = 3;
  second.value = 7;
  char text2[] = "second";
  second.text2 = text2;
  S_ALKR first{};
  first.f[0] = 1;
  first.f[7] = 255;
  char text1[] = "first";
  first.text1 = text1;
  first.next = &second;
  S_VAAL ali{};
  ali.colors = &first;
  S_CMWD target = untouched(), source = word(WD_ALIGNCONST, &ali);
  ASSERT_EQ(copyToBuffer(&target, &source), 1) << reported;
  ASSERT_EQ(target.type, WD_ALIGNCONST);
  const S_ALKR* c = static_cast<const S_VAAL*>(target.value)->colors;
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, &first);
  EXPECT_EQ(c->f[0], 1);
  EXPECT_EQ(c->f[7], 255);
  ASSERT_NE(c->text1, nullptr);
  EXPECT_NE(c->text1, text1);
  EXPECT_STREQ(c->text1, "first");
  // A text missing in the source stays null instead of becoming an empty string.
  EXPECT_EQ(c->text2, nullptr);
  const S_ALKR* d = c->next;
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d, &second);
  EXPECT_EQ(d->f[0], 3);
  EXPECT_EQ(d->value, 7);
  EXPECT_STREQ(d->text2, "second");
  EXPECT_EQ(d->next, nullptr);
}

TEST_F(CopyBufferTest, GraphicsObjectsAreDeepCopies) {
  S_VAGROB grob{};
  float points[6] = {1, 2, 3, 4, 5, 6}, colors[6] = {0.5f, 0.5f, 0.5f, 1, 1, 1};
  // Two points need six floats for positions and six for colours. With only indices 0 and 1
  // available, the triangle repeats index 1.
  int triangle[3] = {0, 1, 1};
  grob.points = points;
  grob.kr = colors;
  grob.npoints = 2;
  grob.tr = triangle;
  grob.ntr = 1;
  grob.flags = 0x1000;
  S_CMWD target = untouched(), source = word(WD_GROBCONST, &grob);
  ASSERT_EQ(copyToBuffer(&target, &source), 1);
  ASSERT_EQ(target.type, WD_GROBCONST);
  const S_VAGROB* c = static_cast<const S_VAGROB*>(target.value);
  ASSERT_EQ(c->npoints, 2);
  EXPECT_NE(c->points, points);
  EXPECT_NE(c->kr, colors);
  EXPECT_NE(c->tr, triangle);
  EXPECT_EQ(c->norm, nullptr);
  // The last of the six coordinates, which shows that all npoints * 3 values were copied and not
  // just npoints of them.
  EXPECT_FLOAT_EQ(c->points[5], 6);
  EXPECT_FLOAT_EQ(c->kr[3], 1);
  EXPECT_EQ(c->tr[2], 1);
  EXPECT_EQ(c->flags & 0x1000, 0x1000u);
  // The copy lives in the scratch space, freed with the command.
  EXPECT_EQ(isbfcm(c->points), 1);
}

TEST_F(CopyBufferTest, KindsNotCopiedLeaveTheTargetUnchanged) {
  S_VAPREF pref{};
  S_VASLAT sel{};
  int column = variable("TC.a", WD_IARRAY);
  VekTable shell;
  shell.makeInShell("TC", 0, false);
  S_VATB* t = shell.record();
  t->tb = NNEW0(void*, 1);
  t->tbty = NNEW0(int, 1);
  // The table's column is the shell variable's own record, so changing the variable's size below
  // changes what the table copy sees.
  t->tb[0] = &sh->vaiiay[column];
  t->tbty[0] = WD_IARRAYCONST;
  t->nCol = 1;
  sh->vaiiay[column].size = -1;  // a virtual column: no cells of its own
  struct {
    const char* what;
    S_CMWD source;
    const char* message;
  } cases[] = {
      {"preference", word(WD_PREFCONST, &pref), nullptr},
      {"unknown word", word(WD_UNKNOWN, &pref), nullptr},
      {"table with a virtual column", word(WD_TABLECONST, t), "[3857] column '"},
  };
  for (const auto& c : cases) {
    S_CMWD target = untouched();
    // The copy runs inside the lambda so that its messages are collected in e. A case without a
    // message must be refused silently, which the empty string checks.
    std::string e = errorsReported([&] { EXPECT_EQ(copyToBuffer(&target, &c.source), 0) << c.what; });
    EXPECT_EQ(target.type, WD_UNKNOWN) << c.what;
    EXPECT_EQ(target.code, 4242) << c.what;
    if (c.message) EXPECT_NE(e.find(c.message), std::string::npos) << c.what << ": " << e;
    else EXPECT_EQ(e, "") << c.what;
  }
  // Named selections crowding the temporary slots.
  int saved = sh->tmpAtomSlot;
  sh->tmpAtomSlot = sh->nAtomSelections + 3;
  S_CMWD target = untouched(), source = word(WD_ASELCONST, &sel, 4);
  std::string e = errorsReported([&] { EXPECT_EQ(copyToBuffer(&target, &source), 0); });
  EXPECT_NE(e.find("too many a_selections"), std::string::npos) << e;
  // The checks above are EXPECTs, which do not leave the test on failure, so the shell's slot is
  // put back in either case.
  sh->tmpAtomSlot = saved;
}

TEST_F(CopyBufferTest, FunctionsReturnArraysThatOutliveTheirLocals) {
  int index = variable("I_g", WD_IARRAY);
  S_VAIIAY* g = &sh->vaiiay[index];
  g->pt = NNEW(int, 3);
  g->size = 3;
  for (int i = 0; i < 3; i++) g->pt[i] = 10 * (i + 1);
  // The three functions return a parameter, an array owned by the shell and a preference. The
  // first two must come back as copies, the last is refused.
  run("function fa I_v\nreturn I_v\nendfunction\n"
      "function fs\nreturn CONSENSUS.symbol\nendfunction\n"
      "function fp\nreturn errorAction\nendfunction\n");
  ASSERT_EQ(reported, "");
  const unsigned long long now = 1ULL << 45;
  S_CMWD* first = nullptr;
  lex("fa ( I_g )", &first);
  // The result replaces the first word of the call, so the checks read it from first and not from
  // a separate target.
  ASSERT_EQ(execMacro(first, now), 1);
  // Filling scratch before the result is read would spoil an array that was left in space released
  // when the function ended.
  useScratch();
  ASSERT_EQ(first->type, WD_IARRAYCONST);
  const S_VAIIAY* a = static_cast<const S_VAIIAY*>(first->value);
  EXPECT_EQ(fnimna("I_v", nullptr), WD_UNKNOWN);  // the local is gone
  ASSERT_EQ(a->size, 3);
  EXPECT_EQ(std::vector<int>(a->pt, a->pt + 3), (std::vector<int>{10, 20, 30}));

  lex("fs ( )", &first);
  ASSERT_EQ(execMacro(first, now), 1);
  useScratch();
  ASSERT_EQ(first->type, WD_SARRAYCONST);
  const S_VASTAY* s = static_cast<const S_VASTAY*>(first->value);
  int type = 0;
  const S_VASTAY* symbols = static_cast<const S_VASTAY*>(fnimnaValue("CONSENSUS.symbol", &type));
  // A different record of equal size shows that the caller received a copy and not the shell's own
  // array, which it could otherwise alter.
  ASSERT_NE(s, symbols);
  ASSERT_EQ(s->size, symbols->size);
  EXPECT_STREQ(s->pt[0], symbols->pt[0]);

  // A preference is not returned: the call gives 0 after the message.
  lex("fp ( )", &first);
  // The call itself still succeeds with 1. The refusal shows only in the message and in the
  // integer constant left as the result.
  std::string e = errorsReported([&] { EXPECT_EQ(execMacro(first, now), 1); });
  EXPECT_NE(e.find("cannot return value of type"), std::string::npos) << e;
  EXPECT_EQ(first->type, WD_INTCONST);
  // The refused return must still leave the function completely, or later lines would run as if
  // inside it.
  EXPECT_EQ(sh->macroLevel, 0);
}

}  // namespace copybuffer_test
