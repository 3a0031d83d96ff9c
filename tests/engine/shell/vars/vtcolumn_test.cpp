// Tests of row selections over virtual table columns: an index table over
// an index file with its entries, per-row value blocks of every kind and
// the text signatures, over three database files; the values read in one
// block, texts read only for rows whose signature passes, and every
// refusal of a field descriptor or an index file that does not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/projectfile/textindex.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace vtcolumn_test {

namespace ev = exprvalues;
using testscript::Script;
using testscript::ScriptTest;

std::string be(unsigned long long v, int n) {
  std::string b;
  for (int k = n - 1; k >= 0; k--) b += static_cast<char>((v >> (8 * k)) & 0xff);
  return b;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

const std::vector<std::string> kTexts = {"benzene", "toluene", "BENZENE ring", "xylene", "benz", "ab"};
const std::vector<long long> kInt32 = {5, -3, 300000, 0, 7, 9};
const std::vector<long long> kUint8 = {1, 200, 255, 0, 7, 9};
const std::vector<long long> kInt16 = {-32768, 5, 32767, 0, -1, 2};
const std::vector<float> kFloats = {0.5f, 1.5f, 2.5f, -1.0f, 4.0f, 2.5f};

// Offsets in the index file: 4 header bytes, six entries of 8 bytes, then
// the blocks.
enum { H = 4, E = 8, ROWS = 6 };
enum : long long {
  INT32_AT = H + ROWS * E, UINT8_AT = INT32_AT + 24, INT16_AT = UINT8_AT + 6, FLOAT_AT = INT16_AT + 12,
  SIG32_AT = FLOAT_AT + 24, SIG64_AT = SIG32_AT + 24, END = SIG64_AT + 48
};

class VtcolumnTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    dir = home + "/db/";
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    writeFiles();
    indexPath = dir + "x.idx";
    t = ev::table("D", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {"", "", "", "", "", ""});
    // The table owns its index header, as one read from an index file.
    index = NEW0(S_IXHD);
    snprintf(index->indexPath, sizeof index->indexPath, "%s", indexPath.c_str());
    snprintf(index->directory, sizeof index->directory, "%s", dir.c_str());
    snprintf(index->extension, sizeof index->extension, ".dat");
    index->entrySize = E;
    index->tableOffset = H;
    index->nFiles = 3;
    index->fileNames = NNEW0(char*, 3);
    for (int k = 0; k < 3; k++) index->fileNames[k] = strdup(names[k]);
    t->indexHeader = index;
    t->flags |= TB_OWNS_INDEX;
    n = virtualColumn(0, 2, 4, INT32_AT);
    x = virtualColumn(1, 3, 4, FLOAT_AT);
    s = virtualColumn(2, 4, 4, SIG32_AT);
  }
  // Row r's text lies in file r mod 3, after the texts before it there.
  void writeFiles() {
    std::string files[3], idx(H, 'H'), blocks;
    for (int r = 0; r < ROWS; r++) {
      int k = r % 3;
      long long c = 3LL * static_cast<long long>(files[k].size()) + k;
      files[k] += kTexts[r];
      idx += be(static_cast<unsigned long long>(c), 4) + be(0, 2) + be(kTexts[r].size(), 2);
    }
    for (long long v : kInt32) blocks += be(static_cast<unsigned long long>(v), 4);
    for (long long v : kUint8) blocks += be(static_cast<unsigned long long>(v), 1);
    for (long long v : kInt16) blocks += be(static_cast<unsigned long long>(v), 2);
    for (float f : kFloats) {
      uint32_t bits;
      memcpy(&bits, &f, 4);
      blocks += be(bits, 4);
    }
    for (const std::string& text : kTexts) blocks += be(slepok(upper(text).c_str()), 4);
    for (const std::string& text : kTexts) {
      unsigned w[2];
      islepok(upper(text).c_str(), w);
      blocks += be(static_cast<unsigned long long>(w[1]) << 32 | w[0], 8);
    }
    indexBytes = idx + blocks;
    ASSERT_EQ(static_cast<long long>(indexBytes.size()), END);
    testshell::writeFile(dir + "x.idx", indexBytes);
    for (int k = 0; k < 3; k++) testshell::writeFile(dir + names[k] + ".dat", files[k]);
  }
  // Column k of the table becomes virtual with the field descriptor given
  // in place of its values; the shell frees it with the column.
  S_IXFD* virtualColumn(int k, int kind, int size, int at) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[k]);
    if (k == 2)
      for (int i = 0; i < a->size; i++) free(static_cast<char**>(a->pt)[i]);
    free(a->pt);
    S_IXFD* d = NEW0(S_IXFD);
    snprintf(d->name, sizeof d->name, "%s", strchr(a->name, '.') + 1);
    d->tableName = t->name;
    setView(d, kind, size, at);
    a->pt = d;
    a->size = -1;
    return d;
  }
  void setView(S_IXFD* d, int kind, int size, long long at) {
    d->kind = kind;
    d->elementSize = size;
    d->dataOffset = static_cast<int>(at);
  }
  long long iout() {
    int type = 0;
    S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
    return v ? v->value : -1;
  }
  std::string dir, indexPath, indexBytes;
  const char* names[3] = {"a", "b", "c"};
  S_IXHD* index = nullptr;
  S_VATB* t = nullptr;
  S_IXFD* n = nullptr;
  S_IXFD* x = nullptr;
  S_IXFD* s = nullptr;
};

// An integer column that stays in memory, to print the selected rows by.
void rowNumbers(S_VATB* t) {
  S_VAIIAY* r = ev::newVariable<S_VAIIAY>("D.row", WD_IARRAY);
  r->size = t->nRow;
  r->pt = NNEW0(int, t->nRow + 1);
  for (int i = 0; i < t->nRow; i++) r->pt[i] = i + 1;
  t->tb = static_cast<void**>(realloc(t->tb, 4 * sizeof(void*)));
  t->tbty = static_cast<int*>(realloc(t->tbty, 4 * sizeof(int)));
  t->tb[3] = r;
  t->tbty[3] = WD_IARRAYCONST;
  t->nCol = 4;
}

TEST_F(VtcolumnTest, IntegerBlocksOfEveryWidth) {
  rowNumbers(t);
  const Script int32[] = {
      {"print (D.n > 4).row\n", "1 3 5 6 \n", nullptr},
      {"print (D.n == -3).row (5 < D.n).row\n", "2 3 5 6 \n", nullptr},
      {"print (D.n == {0, 9}).row (D.n != {0, 9}).row\n", "4 6 1 2 3 5 \n", nullptr},
      {"print (D.n <= 0).row\n", "2 4 \n", nullptr},
      // An integer column against a real is not read.
      {"print D.n > 4.5\n", "", " unsupported/unfinished "},
  };
  CHECK_SCRIPTS(int32);
  setView(n, 0, 1, UINT8_AT);
  const Script uint8[] = {
      {"print (D.n > 100).row\n", "2 3 \n", nullptr},
      // Values beyond 8 bits give every row or none.
      {"print Nof((D.n > 300).row) Nof((D.n >= -1).row) Nof((D.n == -1).row)\n", "0 6 0 \n", nullptr},
  };
  CHECK_SCRIPTS(uint8);
  setView(n, 1, 2, INT16_AT);
  const Script int16[] = {
      {"print (D.n < 0).row\n", "1 5 \n", nullptr},
      {"print Nof((D.n > 40000).row) Nof((D.n > -40000).row)\n", "0 6 \n", nullptr},
  };
  CHECK_SCRIPTS(int16);
}

TEST_F(VtcolumnTest, FloatBlock) {
  rowNumbers(t);
  const Script scripts[] = {
      {"print (D.x > 1.0).row\n", "2 3 5 6 \n", nullptr},
      {"print (D.x == 2.5).row (2 > D.x).row\n", "3 6 1 2 4 \n", nullptr},
      {"print (D.x == {0.5, 4.0}).row\n", "1 5 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(VtcolumnTest, TextSearchesBySignatureThenText) {
  rowNumbers(t);
  for (int kind : {4, 5}) {
    if (kind == 5) setView(s, 5, 8, SIG64_AT);
    const Script scripts[] = {
        // Equality is case-blind.
        {"print (D.s == \"Benzene\").row\n", "1 \n", nullptr},
        {"print (D.s != \"benzene\").row\n", "2 3 4 5 6 \n", nullptr},
        {"print (D.s ~ \"*BENZ*\").row\n", "1 3 5 \n", nullptr},
        {"print (D.s ~ \"?enzen[e]*\").row\n", "1 3 \n", nullptr},
        {"print (D.s !~ \"*ene\").row\n", "3 5 6 \n", nullptr},
        // Without a wildcard a pattern is an equality.
        {"print (D.s ~ \"benz\").row\n", "5 \n", nullptr},
        {"print (D.s == {\"xylene\", \"ab\"}).row\n", "4 6 \n", nullptr},
        // The members of a virtual text column are read from the files.
        {"print (D.s ~ \"*luene\").s\n", "toluene \n", nullptr},
    };
    CHECK_SCRIPTS(scripts);
  }
  run("print Nof((D.s ~ \"*ENE*\").row)\n");
  EXPECT_EQ(iout(), 4);
}

// Our older writers kept word 0 of a 64-bit signature first; such a block
// would hide entries from the search, so it is refused, whatever is
// searched for. A block whose rows read the same both ways is searched.
TEST_F(VtcolumnTest, SignaturesInTheOlderWordOrderAreRefused) {
  rowNumbers(t);
  setView(s, 5, 8, SIG64_AT);
  std::string older = indexBytes;
  for (int r = 0; r < ROWS; r++) {
    size_t at = static_cast<size_t>(SIG64_AT) + 8 * r;
    older.replace(at, 8, older.substr(at + 4, 4) + older.substr(at, 4));
  }
  testshell::writeFile(indexPath, older);
  std::string refusal = "index file \"" + indexPath + "\" keeps its 64-bit signatures in an older word order";
  for (const char* line : {"print (D.s == \"benzene\").row\n", "print (D.s ~ \"*ene\").row\n"}) {
    run(line);
    EXPECT_EQ(printed, "") << line;
    EXPECT_NE(reported.find(refusal), std::string::npos) << line << reported;
  }
  // All rows without a signature: nothing tells the orders apart.
  std::string unsigned64 = indexBytes;
  unsigned64.replace(static_cast<size_t>(SIG64_AT), 8 * ROWS, std::string(8 * ROWS, '\0'));
  testshell::writeFile(indexPath, unsigned64);
  run("print (D.s ~ \"*ene\").row\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "\n");
}

TEST_F(VtcolumnTest, ShortTextsHaveNoSignature) {
  rowNumbers(t);
  setLogical("l_warn", 1);
  run("print (D.s == \"AB\").row\n");
  EXPECT_EQ(printed, "6 \n");
  EXPECT_NE(reported.find(" Warning> [244] pattern 'AB' has no fingerprint"), std::string::npos) << reported;
  run("print (D.s ~ \"a*b\").row\n");
  EXPECT_EQ(printed, "6 \n");
  EXPECT_NE(reported.find(" Warning> [245] pattern 'A*B' has no fingerprint"), std::string::npos) << reported;
}

TEST_F(VtcolumnTest, OnlyCandidateTextsAreRead) {
  rowNumbers(t);
  // Rows 3 and 6 lie in c.dat; no signature of "toluene" matches theirs,
  // so the missing file is never opened.
  ASSERT_EQ(remove((dir + "c.dat").c_str()), 0);
  run("print (D.s == \"toluene\").row\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "2 \n");
  run("print D.s ~ \"*ene*\"\n");
  EXPECT_NE(reported.find("database file \"" + dir + "c.dat\" not found"), std::string::npos) << reported;
}

TEST_F(VtcolumnTest, ViewsAndIndexFilesThatDoNotFit) {
  std::string idx = "\"" + indexPath + "\" ";
  struct Case {
    S_IXFD* view;
    int kind, size;
    long long at;
    const char* line;
    std::string message;
  } cases[] = {
      // Element size and kind must agree, the kind suit the column.
      {n, 2, 2, INT32_AT, "print D.n > 1\n", "[2130] vek-absurd"},
      {n, 4, 4, INT32_AT, "print D.n > 1\n", "[2130] vek-absurd"},
      {x, 3, 8, FLOAT_AT, "print D.x > 1.0\n", "[2132] vek-absurd"},
      {x, 2, 4, FLOAT_AT, "print D.x > 1.0\n", "[2132] vek-absurd"},
      {s, 2, 4, SIG32_AT, "print D.s == \"xylene\"\n", "[2248] bogus vt sarray type"},
      {s, 5, 4, SIG32_AT, "print D.s ~ \"*x*\"\n", "[2253] bogus vt sarray type"},
      // The block must lie inside the index file.
      {n, 2, 4, END - 23, "print D.n > 1\n", "[2131] while reading index file " + idx},
      {n, 2, 4, -4, "print D.n > 1\n", "[2131] while reading index file " + idx},
      {x, 3, 4, END + 100, "print D.x > 1.0\n", "[2133] while reading index file " + idx},
      {s, 5, 8, END - 47, "print D.s == \"xylene\"\n", "[2250] while reading index file " + idx},
      {s, 4, 4, 0x7FFFFFF0, "print D.s ~ \"*x*\"\n", "[2255] while reading index file " + idx},
  };
  for (const Case& c : cases) {
    S_IXFD saved = *c.view;
    setView(c.view, c.kind, c.size, c.at);
    run(c.line);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << c.message << " reported: " << reported;
    *c.view = saved;
  }
  // Database files: at least one.
  index->nFiles = 0;
  run("print D.s == \"xylene\"\n");
  EXPECT_NE(reported.find("[2256] while reading index file"), std::string::npos) << reported;
  index->nFiles = 3;
  // A column of a table that is not an index table, or without its field.
  t->flags &= ~static_cast<unsigned>(TB_OWNS_INDEX);
  run("print D.n > 1\n");
  EXPECT_NE(reported.find("[2130] vek-absurd"), std::string::npos) << reported;
  t->flags |= TB_OWNS_INDEX;
  S_VAAY* column = static_cast<S_VAAY*>(t->tb[2]);
  column->pt = nullptr;
  run("print D.s == \"xylene\"\n");
  EXPECT_NE(reported.find("[2248] bogus vt sarray type"), std::string::npos) << reported;
  column->pt = s;
  // Texts that long come from variables.
  ev::string("tooLong", std::string(1023, 'a').c_str());
  ev::string("longest", ("*" + std::string(1021, 'a')).c_str());
  rowNumbers(t);
  run("print Nof((D.s == longest).row)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "0 \n");
  run("print D.s == tooLong\n");
  EXPECT_NE(reported.find("[2249] too long pattern in <Sarray_compare_String> operation"), std::string::npos) << reported;
  run("print D.s ~ (longest + \"aa\")\n");
  EXPECT_NE(reported.find("[2254] too long pattern in <Sarray_compare_Pattern> operation"), std::string::npos);
  ASSERT_EQ(remove(indexPath.c_str()), 0);
  run("print D.n > 1\n");
  EXPECT_NE(reported.find("index file \"" + indexPath + "\" not found"), std::string::npos) << reported;
}

}  // namespace vtcolumn_test
