// Fuzz harness of table views and column expressions, the first byte's low
// bit picking the half that the rest of the input drives.
//
// Views (view texts arrive with project files): the input up to its first
// NUL is a view text applied to a small table whose columns carry a known
// display state. A refused text leaves that state; an applied one changes
// only the hidden and fixed flags and the filter texts, holds no name or
// call, and its view text reads back to the same state. Stored beside a
// good view in the header "VIEWS", it is listed, renamed (the renamed text
// reads again) and removed without touching the good view.
//
// Expressions (generated columns arrive with project files): a shell table
// of a few rows, its cells, row words and labels from the input, evaluates
// one expression row by row; further expressions (self-references and
// cycles among them) become the generating expressions of its columns,
// which are recomputed for a row mask, for a list of rows, one column
// alone, and through build column on the table and on one column. Every
// column keeps the table's row count, l_info stays as it was and the row
// words change in bit 30 alone (and bit 0, which the table word of a
// command line sets).
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kiveval.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/tablecheck.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/tableeval.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

const unsigned int kViewFlags = 0x40002000;
const char kKnown[] = "{\"s\",{\"b\",\"c d\"},{\"a\" \">5\" \"b\" \"x\\ty\" },\"id\"}";

VekTable table;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  table.make(2);
  if (!table.addIarrayColumn(KivString("id"), -1) || !table.addRarrayColumn(KivString("a"), -1) ||
      !table.addSarrayColumn(KivString("b"), -1) || !table.addSarrayColumn(KivString("c d"), -1))
    abort();
}

// The flag bits of the columns outside the view's, one word per column.
std::string otherFlags() {
  const S_VATB* r = table.record();
  std::string s;
  for (int c = 0; c < r->nCol; c++)
    s += std::to_string(static_cast<const S_VAANY*>(r->tb[c])->flags & ~kViewFlags) + ",";
  return s;
}

// Whether the text has a token that names something (identifiers, true,
// false, yes, no) outside its quoted literals.
bool hasName(const std::string& text) {
  Scaner scan(text.c_str(), true, ExpressionStyle);
  for (;;) {
    Lexem lx = scan.getLexem(false);
    if (lx.kind == LexemKind::End) return false;
    if (lx.kind == LexemKind::Identifier) return true;
    if (lx.kind == LexemKind::Value && lx.value.type() == KV_Logical) return true;
  }
}

void checkStoredViews(const std::string& text, const KivString& good) {
  KivStringVector texts(0);
  texts.append(KivString(text.c_str()));
  texts.append(good);
  if (!table.setHeader(KivString("VIEWS"), KivVariant(texts))) abort();
  KivStringVector names;
  if (table.getViews(&names).size() != 2 || names.size() != 2) abort();
  if (names[1] != KivString("r")) abort();
  table.renameView(0, KivString("n'1"));
  KivString renamed = table.viewAt(0);
  if (names[0].isNull()) {
    if (renamed != KivString(text.c_str())) abort();
  } else {
    table.getViews(&names);
    if (names[0] != KivString("n'1") || !table.setCurrentView(renamed)) abort();
  }
  table.removeView(0);
  if (table.getViews(nullptr).size() != 1 || table.viewAt(0) != good || !table.viewAt(1).isNull()) abort();
  table.removeView(0);
  if (table.getViews(nullptr).size() != 0) abort();
}

void fuzzView(std::string text) {
  text = text.substr(0, text.find('\0'));
  if (!table.setCurrentView(KivString(kKnown))) abort();
  const KivString known = table.currentView(KivString("s"));
  const std::string flags = otherFlags();
  bool applied = table.setCurrentView(KivString(text.c_str()));
  if (otherFlags() != flags) abort();
  if (!applied && table.currentView(KivString("s")) != known) abort();
  if (applied && hasName(text)) abort();
  // The present state, whatever it is, reads back to itself.
  KivString view = table.currentView(KivString("r"));
  if (!table.setCurrentView(KivString("{\"x\"}")) || !table.setCurrentView(view)) abort();
  if (table.currentView(KivString("r")) != view) abort();
  checkStoredViews(text, view);
}

// ---- column expressions

const char kEvalTable[] = "t";
const char* const kEvalColumns[] = {"i", "r", "s", "u", "v", "w"};  // integer, real, text, twice
const int kEvalColumnCount = 6;
const unsigned int kChosenRows = 0x40000000u;

// What an input sets before the table is made, in the order it is read.
struct EvalInput {
  int nRow = 0;
  int info = 0;        // l_info
  int selfColumn = -1;
  unsigned int evalMask = 1;
  unsigned int rowMask = 1;
  int column = 0;      // of recalculateColumnValues (-1 too) and build column
  std::vector<int> rows;  // for recalculateRows of a list
};

// The shell table of the input's rows, its row words and labels set.
VekTable makeEvalTable(vkbfuzz::Reader& in, const EvalInput& e) {
  NumVector<int> ints(e.nRow, 0);
  NumVector<double> reals(e.nRow, 0.0);
  KivStringVector texts(0);
  std::vector<int> words(e.nRow), labels(e.nRow);
  for (int i = 0; i < e.nRow; i++) {
    words[i] = static_cast<int>(in.word());
    labels[i] = in.byte();
    ints.r(i) = static_cast<int>(in.word());
    reals.r(i) = in.real();
    texts.append(KivString(in.text(6).c_str()));
  }
  VekTable t;
  t.makeInShell(KivString(kEvalTable), e.nRow, false);
  if (t.isNull()) abort();
  for (int k = 0; k < kEvalColumnCount; k += 3)
    if (!t.addIarrayColumn(KivString(kEvalColumns[k]), ints, -1, 0) ||
        !t.addRarrayColumn(KivString(kEvalColumns[k + 1]), reals, -1, 0) ||
        !t.addSarrayColumn(KivString(kEvalColumns[k + 2]), texts, -1, 0))
      abort();
  if (e.nRow > 0 && !t.allocRowex()) abort();
  S_VATB* r = t.record();
  for (int i = 0; i < e.nRow; i++) {
    r->ms[i] = words[i];
    static_cast<S_ROW_EX*>(r->rowex)[i].label = static_cast<unsigned char>(labels[i]);
  }
  return t;
}

// The row words with bit 30 cleared.
std::vector<int> rowWords(const S_VATB* r) {
  std::vector<int> w;
  for (int i = 0; i < r->nRow; i++) w.push_back(r->ms[i] & ~static_cast<int>(kChosenRows));
  return w;
}

// After each step: the table's shape, every column of nRow cells with its
// text cells set, l_info as it was and the row words, bit 30 aside, as
// words gives them.
void checkEvalTable(const EvalInput& e, const std::vector<int>& words) {
  int index = -1;
  if (fnimna(kEvalTable, &index) != WD_TABLE) abort();
  const S_VATB* r = &sh->vatb[index];
  if (r->nRow != e.nRow || r->nCol != kEvalColumnCount) abort();
  for (int c = 0; c < r->nCol; c++)
    if (static_cast<const S_VAAY*>(r->tb[c])->size != r->nRow) abort();
  vkbfuzz::checkTables();
  if (settingOn("l_info") != (e.info != 0)) abort();
  if (rowWords(r) != words) abort();
}

void fuzzExpressions(const std::string& bytes) {
  KivEval::resetErrorCount(nullptr);  // fresh message counters: each input alike
  vkbfuzz::Reader in{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  EvalInput e;
  e.nRow = in.byte() % 5;
  const int b = in.byte();
  e.info = b & 1;
  e.selfColumn = (b >> 1) % (kEvalColumnCount + 1) - 1;
  e.evalMask = in.word();
  e.rowMask = in.word();
  e.column = in.byte() % (kEvalColumnCount + 1) - 1;
  for (int n = in.byte() % 4; n > 0; n--) e.rows.push_back(static_cast<signed char>(in.byte()));
  VekTable t = makeEvalTable(in, e);
  S_VATB* r = t.record();
  std::vector<int> words = rowWords(r);
  // The rest: NUL-separated expressions, the first for the evaluator, the
  // next ones generating columns 0, 1, ...
  std::vector<std::string> texts;
  const std::string rest(reinterpret_cast<const char*>(in.p), in.n);
  for (size_t at = 0;;) {
    const size_t end = rest.find('\0', at);
    texts.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  setSettingLogical("l_info", e.info);

  {
    VekTableEval eval(t, e.evalMask);
    eval.selfColumn = e.selfColumn;
    if (eval.setExpression(texts[0].c_str())) {
      const KivVariant values = eval.evalEachRow();
      if (eval.currentRow != -1 || values.vectorSize() != e.nRow) abort();
    }
    if (eval.currentRow != -1) abort();
  }
  checkEvalTable(e, words);

  for (int c = 0; c < kEvalColumnCount && c + 1 < static_cast<int>(texts.size()); c++) {
    ArrayExtra* x = demandArrayExtraField(static_cast<S_VAAY*>(r->tb[c])->extra);
    if (!x) abort();
    x->expressions.r(ArrayExtra::GENERATING_EXPRESSION) = KivString(texts[c + 1].c_str());
  }
  t.recalculateRows(e.rowMask);
  checkEvalTable(e, words);
  NumVector<int> rows(static_cast<int>(e.rows.size()));
  for (size_t k = 0; k < e.rows.size(); k++) rows.r(static_cast<int>(k)) = e.rows[k];
  t.recalculateRows(rows);
  checkEvalTable(e, words);
  // Bit 30 marks exactly the listed rows of the table.
  for (int i = 0; i < e.nRow; i++) {
    bool listed = false;
    for (int k : e.rows) listed |= k == i;
    if (((r->ms[i] & static_cast<int>(kChosenRows)) != 0) != listed) abort();
  }
  recalculateColumnValues(r, e.column, e.rowMask);
  checkEvalTable(e, words);
  vkbfuzz::runLine(std::string("build column ") + kEvalTable + "\n");
  // A table word of a command line selects every row: bit 0 of each word.
  for (int& w : words) w |= 1;
  checkEvalTable(e, words);
  const int col = e.column < 0 ? 0 : e.column;
  vkbfuzz::runLine(std::string("build column ") + kEvalTable + "." + kEvalColumns[col] + "\n");
  checkEvalTable(e, words);
  VekTable::killInShell(t);
  int index = -1;
  if (fnimna(kEvalTable, &index) == WD_TABLE) abort();
}

// An input of the expression half: nRow rows of the cells
// (ROW, 1.5 * ROW, "x<ROW>") under row words of 1, masks of 1, then the
// texts.
std::string evalSeed(int nRow, int column, const std::vector<std::string>& texts) {
  std::string s(1, '\1');
  auto word = [&s](uint32_t v) {
    for (int k = 3; k >= 0; k--) s += static_cast<char>(v >> (8 * k) & 0xff);
  };
  s += static_cast<char>(nRow);
  s += static_cast<char>(1);  // l_info on, no own column
  word(1);
  word(1);
  s += static_cast<char>(column + 1);
  s += static_cast<char>(1);  // one listed row: row 0
  s += static_cast<char>(0);
  for (int i = 0; i < nRow; i++) {
    word(1);
    s += static_cast<char>(i);
    word(static_cast<uint32_t>(i + 1));
    double d = 1.5 * (i + 1);
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    word(static_cast<uint32_t>(bits >> 32));
    word(static_cast<uint32_t>(bits));
    s += static_cast<char>(2);  // the reader adds 1 to each character
    s += static_cast<char>('x' - 1);
    s += static_cast<char>('0' + i);
  }
  for (size_t k = 0; k < texts.size(); k++) {
    if (k) s += '\0';
    s += texts[k];
  }
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const std::string view(1, '\0');
  out.add("known", view + kKnown);
  out.add("renamed", view + "{'next',{'b','c d'},{'a','>5'},'id'}");
  out.add("clear", view + "{\"x\"}");
  out.add("three", view + "{\"x\",{},{\"a\" \">5\" \"b\"},\"\"}");
  out.add("numbers", view + "{\"x\",{1,-2.5},{\"a\" 5 \"b\",-1},\"c d\"}");
  out.add("subtraction", view + "{\"x\",{},{\"a\" -1},\"\"}");
  out.add("call", view + "{\"x\",{},{},Upper(\"id\")}");
  out.add("nested", view + "{{{{\"a\"}}},{{\"b\"}},{\"a\" {\"x\"}},{\"id\"}}");
  out.add("unclosed", view + "{\"x\",{\"b\"");
  out.add("eval_names", evalSeed(3, 3, {"i*2+r+LABEL+ROW", "", "", "", "i+1", "r*u", "s+ROW"}));
  out.add("eval_chain", evalSeed(4, 5, {"s+SHELLVAR(\"l_info\")", "", "", "", "v+1", "w+\"a\"", "s"}));
  out.add("eval_cycle", evalSeed(2, 4, {"_", "", "", "", "v", "u", ""}));
  out.add("eval_self", evalSeed(3, 0, {"ROW == 2 ? \"no\" : 1", "i+1", "", "", "", "", "w"}));
  out.add("eval_types", evalSeed(2, 1, {"{i, r, s}", "s", "\"q\"", "i", "{1,2}", "(r", "ROW"}));
  out.add("eval_funcs", evalSeed(3, 2, {"Max(i, u) + Sqrt(r)", "", "", "Split(w, \"1\")", "Sum({i, u})",
                                          "Power(r, 2)", "String(v)"}));
  out.add("eval_empty", evalSeed(0, 2, {"ROW", "", "", "", "i*2"}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) fuzzExpressions(rest);
  else fuzzView(rest);
  return 0;
}
