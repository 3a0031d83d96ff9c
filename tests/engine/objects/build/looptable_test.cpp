// Tests of the loop table: region letters of phi/psi pairs, the similarity
// of candidates (with the 300 degree wrap), the comparators, the loop box
// and its environment selection, the candidate table "LOOP<n>" and the
// summary "LoopTable" with appended rows and the template's name, and the
// table's life in its shell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/loopdb.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/build/loopdbwriter.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace looptable_test {

struct Region {
  double phi, psi;
  char letter;
};

const Region kRegions[] = {
    {60, 60, 'L'},     {60, -60, 'H'},    {-60, -45, 'R'},  {-60, 30, '3'},   {-60, 140, '2'},
    {-120, 140, '1'},  {170, 170, '1'},   {159.9, 10, 'L'}, {160, 10, '3'},   {0, 10, '3'},
    {60, 180, 'H'},    {60, 0, 'H'},      {-60, -10, '2'},  {-120, -10, '1'}, {-60, -160, '2'},
    {-60, 70, '2'},    {-90, 140, '1'},   {-60, -159, 'R'}, {-60, 69, '3'},   {10, -170, 'H'},
};

TEST(LoopRegion, Letters) {
  for (const Region& r : kRegions) EXPECT_EQ(MapRegion(r.phi, r.psi), r.letter) << r.phi << " " << r.psi;
}

struct Pair {
  const char* codeA;
  const char* codeB;
  double shift;  // added to B's torsions from index 1 on
  int count;
  int similar;
};

const Pair kPairs[] = {
    {"RRL", "RRL", 0, 6, 1},     {"RRL", "RRL", 59, 6, 1},   {"RRL", "RRL", -59, 6, 1},
    {"RRL", "RRL", 60, 6, 1},    {"RRL", "RRL", 61, 6, 0},   {"RRL", "RRL", 300, 6, 1},
    {"RRL", "RRL", -300, 6, 1},  {"RRL", "RRL", 299, 6, 0},  {"RRL", "RRH", 0, 6, 0},
    {"RRL", "RRL", 120, 1, 1},   {"RRL", "RRH", 0, 1, 0},    {"RRL", "RRL", 120, 0, 1},
};

TEST(LoopRegion, SimilarCandidates) {
  for (const Pair& p : kPairs) {
    double ta[6] = {-60, -45, -60, -45, 60, 60};
    double tb[6];
    for (int i = 0; i < 6; i++) tb[i] = ta[i] + (i ? p.shift : 0);
    S_LPCAND a{0, 0, 0, 0, ta, const_cast<char*>(p.codeA)};
    S_LPCAND b{0, 0, 0, 0, tb, const_cast<char*>(p.codeB)};
    EXPECT_EQ(Similar(&a, &b, p.count), p.similar) << p.codeB << " " << p.shift << " " << p.count;
  }
  // Torsion 0 is not compared: only positions 1 to count - 1 are.
  double ta[2] = {0, 10}, tb[2] = {180, 10};
  S_LPCAND a{0, 0, 0, 0, ta, const_cast<char*>("R")}, b{0, 0, 0, 0, tb, const_cast<char*>("R")};
  EXPECT_EQ(Similar(&a, &b, 2), 1);
  tb[1] = 100;
  EXPECT_EQ(Similar(&a, &b, 2), 0);
}

TEST(LoopRegion, Comparators) {
  std::vector<S_LPCAND> c = {{1, 0.5, 3, 7, nullptr, nullptr}, {2, 1.5, -1, 2, nullptr, nullptr},
                             {3, 0.9, 10, 4, nullptr, nullptr}};
  auto offsets = [&] {
    std::string s;
    for (const S_LPCAND& x : c) s += std::to_string(x.off);
    return s;
  };
  std::qsort(c.data(), c.size(), sizeof(S_LPCAND), cmp);
  EXPECT_EQ(offsets(), "213");
  std::qsort(c.data(), c.size(), sizeof(S_LPCAND), cmpr);
  EXPECT_EQ(offsets(), "231");
  std::qsort(c.data(), c.size(), sizeof(S_LPCAND), cmpclash);
  EXPECT_EQ(offsets(), "231");
  S_LOOP l[3] = {};
  l[0].nres = 3, l[1].nres = 9, l[2].nres = 5;
  std::qsort(l, 3, sizeof(S_LOOP), cmpL);
  EXPECT_EQ(l[0].nres, 9);
  EXPECT_EQ(l[1].nres, 5);
  EXPECT_EQ(l[2].nres, 3);
}

class LoopTableTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"AGSLKVTGDEAW\" name=\"pep\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ob = sh->cuob;
  }
  // Atom name of residue number (from 1).
  S_AT* atom(int residue, const char* name) const {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number == residue && std::strcmp(a->name, name) == 0) return a;
    return nullptr;
  }
  // Registers the loop after residue first to residue last.
  S_LOOP* addLoop(int first, int last, int type) {
    S_LOOP* l = &loopArray()[NumberOfLoops()++];
    l->atin = atom(first - 1, "c");
    l->atout = atom(last, "c");
    l->nres = last - first + 1;
    l->type = type;
    l->rmsd = 0.25 * last;
    return l;
  }
  template <class T>
  T* var(const char* name, int type) {
    int t = 0;
    void* v = fnimnaValue(name, &t);
    EXPECT_EQ(t, type) << name;
    return t == type ? static_cast<T*>(v) : nullptr;
  }
  std::vector<std::string> columnNames(const S_VATB* t) {
    std::vector<std::string> n;
    for (int k = 0; k < t->nCol + t->nHeader; k++) n.push_back(static_cast<const S_VAANY*>(t->tb[k])->name);
    return n;
  }
  template <class F>
  std::string messagesOf(F f) {
    testshell::drain(err);
    testshell::drain(out);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    f();
    std::string m = testing::internal::GetCapturedStdout();
    m += testing::internal::GetCapturedStderr();
    return m + testshell::drain(err) + testshell::drain(out);
  }
  S_OB* ob = nullptr;
};

TEST_F(LoopTableTest, CandidateTable) {
  clLoops();
  double t1[2] = {-60, -40}, t2[2] = {60, 50}, t3[2] = {-120, 130};
  S_LPCAND c[3] = {{120, 0.4, -12.5, 0, t1, const_cast<char*>("RR")},
                   {3400, 0.7, -2.0, 0, t2, const_cast<char*>("LL")},
                   {78, 1.1, 4.0, 0, t3, const_cast<char*>("11")}};
  S_VATB* t = makeTable(3, "LOOP1", c);
  ASSERT_NE(t, nullptr) << reported;
  EXPECT_EQ(columnNames(t), (std::vector<std::string>{"LOOP1.Conf", "LOOP1.energy", "LOOP1.offset", "LOOP1.rmsd"}));
  EXPECT_EQ(t->nHeader, 0);
  ASSERT_EQ(t->nRow, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(t->ms[i] & 1, 1);
  S_VASTAY* conf = var<S_VASTAY>("LOOP1.Conf", WD_SARRAY);
  S_VADBAY* energy = var<S_VADBAY>("LOOP1.energy", WD_RARRAY);
  S_VAIIAY* offset = var<S_VAIIAY>("LOOP1.offset", WD_IARRAY);
  S_VADBAY* rmsd = var<S_VADBAY>("LOOP1.rmsd", WD_RARRAY);
  ASSERT_TRUE(conf && energy && offset && rmsd);
  const double relative[3] = {0, 10.5, 16.5};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(conf->pt[i], c[i].conf);
    EXPECT_NE(conf->pt[i], c[i].conf);  // a copy
    EXPECT_DOUBLE_EQ(energy->pt[i], relative[i]);
    EXPECT_EQ(offset->pt[i], c[i].off);
    EXPECT_DOUBLE_EQ(rmsd->pt[i], c[i].rmsd);
  }
  // A second table of the name replaces the first.
  t = makeTable(1, "LOOP1", c + 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, 1);
  EXPECT_EQ(var<S_VAIIAY>("LOOP1.offset", WD_IARRAY)->pt[0], 3400);
  EXPECT_DOUBLE_EQ(var<S_VADBAY>("LOOP1.energy", WD_RARRAY)->pt[0], 0);
  // A name taken by another kind of variable.
  run("s_busy = \"x\"\n");
  const std::string e = messagesOf([&] { EXPECT_EQ(makeTable(3, "s_busy", c), nullptr); });
  EXPECT_NE(e.find("[3842] name 's_busy' is busy"), std::string::npos) << e;
}

TEST_F(LoopTableTest, SummaryTableRowsAndTemplate) {
  clLoops();
  S_LOOP* a = addLoop(3, 5, -1);
  S_LOOP* b = addLoop(8, 10, 1);
  a->cand = static_cast<S_LPCAND*>(std::calloc(1, sizeof(S_LPCAND)));
  a->cand[0].conf = strdup("RRL");
  a->ncand = 1;
  b->ncand = 0;
  ASSERT_EQ(mkLtable(), 1) << reported;
  S_VATB* t = var<S_VATB>("LoopTable", WD_TABLE);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(columnNames(t), (std::vector<std::string>{"LoopTable.1_Loop", "LoopTable.2_Conf", "LoopTable.3_Rmsd",
                                                      "LoopTable.4_Nof", "LoopTable.5_Type", "LoopTable.ObjectName"}));
  EXPECT_EQ(t->nCol, 5);
  EXPECT_EQ(t->nHeader, 1);
  ASSERT_EQ(t->nRow, 2);
  S_VASTAY* label = var<S_VASTAY>("LoopTable.1_Loop", WD_SARRAY);
  S_VASTAY* code = var<S_VASTAY>("LoopTable.2_Conf", WD_SARRAY);
  S_VADBAY* rmsd = var<S_VADBAY>("LoopTable.3_Rmsd", WD_RARRAY);
  S_VAIIAY* nof = var<S_VAIIAY>("LoopTable.4_Nof", WD_IARRAY);
  S_VAIIAY* type = var<S_VAIIAY>("LoopTable.5_Type", WD_IARRAY);
  S_VASTAY* names = var<S_VASTAY>("LoopTable.ObjectName", WD_SARRAY);
  ASSERT_TRUE(label && code && rmsd && nof && type && names);
  EXPECT_EQ(std::string(label->pt[0]), std::string(rest(a->atin->re)) + ":5");
  EXPECT_EQ(std::string(label->pt[1]), std::string(rest(b->atin->re)) + ":10");
  EXPECT_STREQ(code->pt[0], "RRL");
  EXPECT_STREQ(code->pt[1], "");
  EXPECT_DOUBLE_EQ(rmsd->pt[1], 2.5);
  EXPECT_EQ(nof->pt[0], 1);
  EXPECT_EQ(type->pt[0], -1);
  EXPECT_EQ(type->pt[1], 1);
  ASSERT_EQ(names->size, 2);
  EXPECT_STREQ(names->pt[0], "pep");
  EXPECT_STREQ(names->pt[1], "");

  // An appended row: type 2, every row selected.
  ASSERT_EQ(AddRow2Table("ser3:7", "LH", 4, 0.8), 1);
  t = var<S_VATB>("LoopTable", WD_TABLE);
  ASSERT_EQ(t->nRow, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(t->ms[i] & 1, 1);
  label = var<S_VASTAY>("LoopTable.1_Loop", WD_SARRAY);
  ASSERT_EQ(label->size, 3);
  EXPECT_STREQ(label->pt[2], "ser3:7");
  EXPECT_STREQ(var<S_VASTAY>("LoopTable.2_Conf", WD_SARRAY)->pt[2], "LH");
  EXPECT_DOUBLE_EQ(var<S_VADBAY>("LoopTable.3_Rmsd", WD_RARRAY)->pt[2], 0.8);
  EXPECT_EQ(var<S_VAIIAY>("LoopTable.4_Nof", WD_IARRAY)->pt[2], 4);
  EXPECT_EQ(var<S_VAIIAY>("LoopTable.5_Type", WD_IARRAY)->pt[2], 2);

  // The template's name from the first object sharing a mask bit.
  run("build string \"GG\" name=\"tmpl\"\n");
  for (S_OB* o = sh->firstObject; o; o = o->next) o->selMask = std::strcmp(o->name, "tmpl") == 0 ? 4u : 0u;
  WriTemTab(2u);
  EXPECT_STREQ(var<S_VASTAY>("LoopTable.ObjectName", WD_SARRAY)->pt[1], "");
  WriTemTab(6u);
  EXPECT_STREQ(var<S_VASTAY>("LoopTable.ObjectName", WD_SARRAY)->pt[1], "tmpl");

  // A second summary while one exists is refused.
  const std::string e = messagesOf([&] { EXPECT_EQ(mkLtable(), 0); });
  EXPECT_NE(e.find("[3837] name 'LoopTable' is busy"), std::string::npos) << e;
  clLoops();
  EXPECT_EQ(NumberOfLoops(), 0);
  EXPECT_EQ(loopArray()[0].cand, nullptr);
}

TEST_F(LoopTableTest, AppendWithoutSummaryFails) {
  run("delete LoopTable\n");
  EXPECT_EQ(AddRow2Table("x:1", "R", 1, 1.0), 0);
}

TEST_F(LoopTableTest, RecognizeLoop) {
  clLoops();
  addLoop(3, 5, 0);
  addLoop(8, 10, 0);
  EXPECT_EQ(RecognizeLoop(atom(5, "c"), atom(2, "c")), 0);
  EXPECT_EQ(RecognizeLoop(atom(10, "c"), atom(7, "c")), 1);
  EXPECT_EQ(RecognizeLoop(atom(2, "c"), atom(5, "c")), -1);  // anchors swapped
  EXPECT_EQ(RecognizeLoop(atom(9, "c"), atom(7, "c")), -1);
}

// The box: strictly inside on every axis; an atom on a face is outside.
// The environment selection leaves out the loop between its anchors and
// keeps the backbone, CB and O around it inside the box.
TEST_F(LoopTableTest, BoxAndEnvironment) {
  double* rmx = loopTable()->rmx;
  S_AT* a = atom(6, "ca");
  const double box[6] = {a->x - 1, a->y - 1, a->z - 1, a->x + 1, a->y + 1, a->z + 1};
  std::memcpy(rmx, box, sizeof box);
  EXPECT_EQ(AtomInBox(a), 1);
  for (int k = 0; k < 6; k++) {
    std::memcpy(rmx, box, sizeof box);
    rmx[k] = k < 3 ? (&a->x)[k] : (&a->x)[k - 3];
    EXPECT_EQ(AtomInBox(a), 0) << k;
  }
  // A box holding the whole peptide.
  const double big[6] = {-1e4, -1e4, -1e4, 1e4, 1e4, 1e4};
  std::memcpy(rmx, big, sizeof big);
  S_AT* cin = atom(4, "c");
  S_AT* cout = atom(7, "c");
  const int slot = BoxAtomSel(cout, cin);
  ASSERT_GT(slot, 0) << reported;
  const uint32_t bit = 1u << slot;
  auto in = [&](int r, const char* n) { return (atom(r, n)->selMask & bit) != 0; };
  for (int r : {5, 6, 7}) {
    EXPECT_FALSE(in(r, "ca")) << r;
    EXPECT_FALSE(in(r, "n")) << r;
  }
  EXPECT_FALSE(in(7, "c"));
  for (int r : {2, 3, 9, 11}) {
    EXPECT_TRUE(in(r, "ca")) << r;
    EXPECT_TRUE(in(r, "c")) << r;
    EXPECT_TRUE(in(r, "o")) << r;
  }
  EXPECT_TRUE(in(3, "cb"));
  EXPECT_TRUE(in(11, "cb"));
  // A small box around residue 10's CA only.
  S_AT* c10 = atom(10, "ca");
  const double small[6] = {c10->x - 0.5, c10->y - 0.5, c10->z - 0.5, c10->x + 0.5, c10->y + 0.5, c10->z + 0.5};
  std::memcpy(rmx, small, sizeof small);
  ASSERT_EQ(BoxAtomSel(cout, cin), slot);
  int marked = 0;
  std::string which;
  for (S_AT* x = obFirstAtom(ob); x; x = x->next)
    if (x->selMask & bit) marked++, which += std::string(x->name) + std::to_string(x->re->number) + " ";
  // The CB outside the box joins its marked CA.
  EXPECT_EQ(marked, 2) << which;
  EXPECT_TRUE(in(10, "ca"));
  EXPECT_TRUE(in(10, "cb"));
}

// The box map: a cube of half side 1.82 A per residue around the anchors'
// midpoint on a 2 A grid, the "gc" potential of the environment in it;
// made again it replaces the map of the name; a loop not in the table
// gets none; a name taken by another kind is refused.
TEST_F(LoopTableTest, BoxMap) {
  clLoops();
  S_LOOP* lp = addLoop(5, 7, 0);
  setLogical("l_info", 1);
  std::string shownText = messagesOf([&] { EXPECT_EQ(MakeBox(lp->atout, lp->atin, 3), 1); });
  EXPECT_NE(shownText.find(" Info> Map m_gc created. {Min,Max,Mean,Rmsd}={"), std::string::npos) << shownText;
  const double* rmx = loopTable()->rmx;
  EXPECT_NEAR(rmx[3] - rmx[0], 2 * 1.82 * 3, 1e-9);
  EXPECT_NEAR((rmx[1] + rmx[4]) / 2, (lp->atin->y + lp->atout->y) / 2, 1e-9);
  S_VAMP* m = var<S_VAMP>("LOOPMAP1", WD_MAP);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(loopMap(0), m);
  const int32_t* h = static_cast<const int32_t*>(m->fi);
  long long nodes = 1;
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(h[4 + k], static_cast<int>(std::floor(rmx[k] / 2))) << k;
    EXPECT_EQ(h[k], static_cast<int>(std::ceil(rmx[3 + k] / 2)) - h[4 + k] + 1) << k;
    nodes *= h[k];
  }
  EXPECT_EQ(h[3], 2);
  EXPECT_EQ(m->bytes, 1024 + 4 * nodes);
  int nonzero = 0;
  for (long long i = 0; i < nodes; i++) nonzero += m->grid[i] != 0;
  EXPECT_GT(nonzero, 0);
  // Again: still one map of the name.
  EXPECT_EQ(MakeBox(lp->atout, lp->atin, 3), 1);
  int maps = 0;
  for (int i = 0; i < sh->nMaps; i++) maps += std::strcmp(sh->vamp[i].name, "LOOPMAP1") == 0;
  EXPECT_EQ(maps, 1);
  // Not in the table.
  EXPECT_EQ(MakeBox(atom(9, "c"), atom(8, "c"), 1), 1);
  EXPECT_EQ(fnimnaValue("LOOPMAP2", nullptr), nullptr);
  run("delete LOOPMAP1\nLOOPMAP1 = \"x\"\n");
  shownText = messagesOf([&] { EXPECT_EQ(MakeBox(lp->atout, lp->atin, 3), 0); });
  EXPECT_NE(shownText.find("[3841] name 'LOOPMAP1' is busy"), std::string::npos) << shownText;
  clLoops();
}

// The conformation code and torsions walked from C-in over the loop.
TEST_F(LoopTableTest, WalkCodes) {
  S_AT* cin = atom(4, "c");
  S_AT* cout = atom(7, "c");
  const int helix[2] = {-60, -45};
  for (S_AT* x = obFirstAtom(ob); x; x = x->next) {
    if (x->re->number < 4 || x->re->number > 9) continue;
    if (!std::strcmp(x->name, "c")) x->vk->torsion = helix[0] / 57.29577951308232;
    if (!std::strcmp(x->name, "n")) x->vk->torsion = helix[1] / 57.29577951308232;
  }
  atom(6, "c")->vk->torsion = 60 / 57.29577951308232;
  char seq[32], code[32];
  double tors[64];
  const int n = loopWalk(cin, cout, seq, code, tors, 32);
  // From C-in's residue to the one after C-out's: 4 to 8 stops at 9's N.
  EXPECT_EQ(n, 4);
  EXPECT_STREQ(seq, "LKVT");
  EXPECT_STREQ(code, "RRHR");
  EXPECT_NEAR(tors[0], -60, 1e-9);
  EXPECT_NEAR(tors[1], -45, 1e-9);
  EXPECT_NEAR(tors[4], 60, 1e-9);
}

// Ranking a loop's database candidates: ubiquitin's loop 7..10 against a
// database holding ubiquitin itself. The candidate table is ranked by
// grid energy from 0 up and cut 10 above the first; the best candidate is
// applied; "LoopTable" gets a row for the new loop; a repeat of the loop
// (a newer record with the same anchors) updates that row and is dropped.
TEST_F(LoopTableTest, RankingCandidates) {
  const std::string ubi = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  const std::vector<loopdbwriter::Chain> chains = loopdbwriter::readPdb(ubi, "1ubi");
  ASSERT_FALSE(chains.empty()) << ubi;
  const std::string path = home + "/rank.lps";
  const loopdbwriter::Encoded db = loopdbwriter::encode(chains);
  ASSERT_TRUE(loopdbwriter::writeFile(path, db.bytes));
  setString("LIBRARY.lps", path);
  readUbiquitin();
  run("convert a_1ubi. \"u1\"\n");
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (!std::strcmp(o->name, "u1")) sh->cuob = ob = o;
  ASSERT_STREQ(ob->name, "u1") << reported;
  clLoops();
  run("delete LoopTable\n");
  ASSERT_EQ(mkLtable(), 1);
  S_AT* cin = atom(6, "c");
  S_AT* cout = atom(10, "c");
  // The loop's own window and windows from elsewhere in the chain (the
  // offset of a window is the record after its entry anchor's).
  const int windows[] = {6, 20, 30, 45, 60};
  const int found = 5;
  S_LOOP* rec = &loopArray()[NumberOfLoops()++];
  *rec = S_LOOP{};
  rec->atin = cin, rec->atout = cout, rec->nres = 4, rec->rmsd = 0.5;
  rec->oxyz[0] = cin->next->x, rec->oxyz[1] = cin->next->y, rec->oxyz[2] = cin->next->z;
  rec->cand = static_cast<S_LPCAND*>(std::calloc(found, sizeof(S_LPCAND)));
  for (int k = 0; k < found; k++) rec->cand[k].off = static_cast<int>(db.offset[static_cast<size_t>(windows[k])]);
  rec->ncand = found;
  int made = 0;
  const std::string m = messagesOf([&] { made = MakeLoopTable(); });
  ASSERT_EQ(made, 1) << m;
  S_LOOP* lp = &loopArray()[0];
  EXPECT_EQ(lp->cand, nullptr);
  ASSERT_GE(lp->ncand, 1);
  EXPECT_LE(lp->ncand, found);
  S_VATB* t = var<S_VATB>("LOOP1", WD_TABLE);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, lp->ncand);
  S_VADBAY* energy = var<S_VADBAY>("LOOP1.energy", WD_RARRAY);
  S_VASTAY* conf = var<S_VASTAY>("LOOP1.Conf", WD_SARRAY);
  ASSERT_TRUE(energy && conf);
  EXPECT_DOUBLE_EQ(energy->pt[0], 0);
  for (int i = 1; i < energy->size; i++) {
    EXPECT_GE(energy->pt[i], energy->pt[i - 1]);
    EXPECT_LT(energy->pt[i], 10);
  }
  EXPECT_EQ(std::strlen(conf->pt[0]), 5u);  // residues 6 to 10
  EXPECT_NE(var<S_VAMP>("LOOPMAP1", WD_MAP), nullptr);
  S_VASTAY* label = var<S_VASTAY>("LoopTable.1_Loop", WD_SARRAY);
  ASSERT_EQ(label->size, 1);
  EXPECT_EQ(std::string(label->pt[0]), std::string(rest(cin->re)) + ":10");
  EXPECT_STREQ(var<S_VASTAY>("LoopTable.2_Conf", WD_SARRAY)->pt[0], conf->pt[0]);
  EXPECT_EQ(var<S_VAIIAY>("LoopTable.5_Type", WD_IARRAY)->pt[0], 2);

  // A repeat: a newer record of the same anchors with candidates.
  S_LOOP* again = &loopArray()[NumberOfLoops()++];
  *again = S_LOOP{};
  again->atin = cin, again->atout = cout, again->nres = lp->nres, again->rmsd = 0.75;
  again->cand = static_cast<S_LPCAND*>(std::calloc(2, sizeof(S_LPCAND)));
  again->cand[0].off = static_cast<int>(db.offset[6]);
  again->cand[1].off = static_cast<int>(db.offset[30]);
  again->ncand = 2;
  ASSERT_EQ(MakeLoopTable(), 1) << reported;
  EXPECT_EQ(NumberOfLoops(), 1);
  EXPECT_DOUBLE_EQ(loopArray()[0].rmsd, 0.75);
  EXPECT_EQ(var<S_VASTAY>("LoopTable.1_Loop", WD_SARRAY)->size, 1);
  EXPECT_DOUBLE_EQ(var<S_VADBAY>("LoopTable.3_Rmsd", WD_RARRAY)->pt[0], 0.75);
  EXPECT_EQ(var<S_VAIIAY>("LoopTable.4_Nof", WD_IARRAY)->pt[0], loopArray()[0].ncand);
  clLoops();
}

// Each shell has its own loop table.
TEST_F(LoopTableTest, PerShell) {
  clLoops();
  addLoop(3, 5, 0);
  S_VKSHELL_* first = sh;
  ASSERT_EQ(createShell(), 1);
  EXPECT_EQ(NumberOfLoops(), 0);
  deleteShell();
  sh = first;
  EXPECT_EQ(NumberOfLoops(), 1);
}

}  // namespace looptable_test
