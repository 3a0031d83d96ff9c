// Fuzz harness of table views (view texts arrive with project files): the
// input up to its first NUL is a view text applied to a small table whose
// columns carry a known display state. A refused text leaves that state;
// an applied one changes only the hidden and fixed flags and the filter
// texts, holds no name or call, and its view text reads back to the same
// state. Stored beside a good view in the header "VIEWS", it is listed,
// renamed (the renamed text reads again) and removed without touching the
// good view.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/kiveval.h"
#include "base/kivstringvector.h"
#include "base/kivvariant.h"
#include "engine/shell/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/vektable.h"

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

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("known", kKnown);
  out.add("renamed", "{'next',{'b','c d'},{'a','>5'},'id'}");
  out.add("clear", "{\"x\"}");
  out.add("three", "{\"x\",{},{\"a\" \">5\" \"b\"},\"\"}");
  out.add("numbers", "{\"x\",{1,-2.5},{\"a\" 5 \"b\",-1},\"c d\"}");
  out.add("subtraction", "{\"x\",{},{\"a\" -1},\"\"}");
  out.add("call", "{\"x\",{},{},Upper(\"id\")}");
  out.add("nested", "{{{{\"a\"}}},{{\"b\"}},{\"a\" {\"x\"}},{\"id\"}}");
  out.add("unclosed", "{\"x\",{\"b\"");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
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
  return 0;
}
