// Fuzz harness of the HTML table reader. The first byte picks the header
// mode, simple and all; the rest is the page. The finder runs on a copy of
// exactly the page's bytes and a NUL, its spans must lie inside the page and
// must not overlap, and its best table must be one of them; each span is
// read from a block of exactly its bytes (no NUL after it), so a read past
// the span's end is caught by the sanitizer, into a table whose columns
// must be of equal length with every string cell there. Then the page is
// read as a file through read table html: afterwards the input buffer is
// closed and every table made is sound.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/rdtablehtml.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string path;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  path = std::string(vkbfuzz::privateHome()) + "/f.html";
}

// Equal-length columns, every string cell set.
void checkTable(const VekTable& t) {
  if (!t.assertCorrectness()) abort();
  const S_VATB* r = t.record();
  for (int c = 0; c < r->nCol; c++) {
    if (r->tbty[c] != WD_SARRAYCONST) continue;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(r->tb[c]);
    if (a->size != r->nRow) abort();
    for (int k = 0; k < a->size; k++)
      if (!a->pt[k]) abort();
  }
}

// The shell's tables whose names start with F (the harness's), last first.
void dropTables() {
  for (int i = sh->nTables - 1; i >= sh->nSysTables; i--)
    if (sh->vatb[i].name[0] == 'F') dtTable(i, 1);
}

void checkFinder(const std::string& page, int mode, bool simple) {
  const size_t n = std::strlen(page.c_str());  // the finder reads up to the first NUL
  char* text = static_cast<char*>(std::malloc(n + 1));
  if (!text) abort();
  std::memcpy(text, page.c_str(), n + 1);
  NumVector<int> starts(0), lengths(0);
  int best = -2;
  bool ok = findTablesInHtml(text, starts, lengths, &best);
  if (ok) {
    if (starts.size() != lengths.size()) abort();
    if (best < -1 || best >= starts.size() || (best == -1) != (starts.size() == 0)) abort();
    long long previousEnd = 0;
    for (int k = 0; k < starts.size(); k++) {
      if (starts[k] < previousEnd || lengths[k] < 0 || static_cast<size_t>(starts[k]) + lengths[k] > n) abort();
      previousEnd = static_cast<long long>(starts[k]) + lengths[k];
      // The span alone, with nothing after it.
      char* span = static_cast<char*>(std::malloc(lengths[k] > 0 ? static_cast<size_t>(lengths[k]) : 1));
      if (!span) abort();
      if (lengths[k] > 0) std::memcpy(span, text + starts[k], static_cast<size_t>(lengths[k]));
      VekTable t;
      t.makeInShell(KivString("F"), 0, false);
      if (t.isNull()) abort();
      if (readTableFromHtml(t, span, lengths[k], mode, simple)) checkTable(t);
      VekTable::killInShell(t);
      std::free(span);
    }
  }
  std::free(text);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("two", std::string("\x00", 1) +
                     "<html><table class=nav><tr><td><a href=\"/\">Home</a></td></tr><tr><td>Help</td></tr>"
                     "</table>\n<table><TR><TH>id</TH><TH>name</TH></TR>\n<TR><TD>1</TD><TD>R&amp;D</TD></TR>\n"
                     "<TR><TD>2</TD></TR>\n<tr><td>3</td><td>x</td><td>long</td></tr></table></html>\n");
  out.add("nested", std::string("\x1c") +
                        "<body><table><tr><td>o</td></tr><tr><td><table><tr><th>a</th><td>b</td></tr>"
                        "<tr></tr></table></td></tr></table><table><tr><td>cut</table></body>");
  out.add("header", std::string("\x05") + "<p><TABLE><tr><td>p</td><td>q</td></tr><tr><td>1.5</td></tr></TABLE>");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  // A table takes memory for every row of every column: short rows after a
  // long first row cost columns times rows.
  if (size == 0 || size > (1u << 16)) return 0;
  const int mode = (data[0] & 3) == 3 ? 0 : data[0] & 3;
  const bool simple = (data[0] & 0x04) != 0;
  const bool all = (data[0] & 0x08) != 0;
  std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
  checkFinder(page, mode, simple);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!page.empty()) std::fwrite(page.data(), 1, page.size(), f);
  std::fclose(f);
  std::string line = "read table html \"" + path + "\" name=\"F\"";
  if (mode == 1) line += " header";
  if (mode == 2) line += " header=no";
  if (simple) line += " simple";
  if (all) line += " all";
  vkbfuzz::runLine(line + "\n");
  if (sh->gbfibf) abort();
  for (int i = sh->nSysTables; i < sh->nTables; i++)
    if (sh->vatb[i].name[0] == 'F') checkTable(VekTable(&sh->vatb[i]));
  dropTables();
  return 0;
}
