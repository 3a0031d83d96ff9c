// Fuzz harness of the HTML table page: the input is a cell text, a scan
// pattern, a link pattern and a second cell text separated by NUL bytes
// (any bytes in each). Whatever they hold, a cell is "<td>", the text and
// a line end, with no tag but the writer's own (<a href="...">, </a>,
// <br>), every "&" opening one of the four character references, and the
// text, tags taken out and references read back, is the cell text. The
// cells and patterns then go into a table and the link table, and the
// whole page of show html holds only the writer's tags, a <td> per cell.
// Seeds are the rows of the shipped data/WEBLINK.tab with cells that hold
// markup.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/showhtml.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/showtextseeds.h"  // captured
#include "tests/sourcedir.h"

namespace {

void check(bool ok, const char* what, const std::string& cell) {
  if (ok) return;
  std::fprintf(stderr, "showhtml_fuzz: %s in %s\n", what, cell.c_str());
  std::abort();
}

// The text of a written cell: tags checked and taken out, "<br>\n" read
// as a line feed, references read back. False for a tag or reference the
// writer does not make.
bool cellText(const std::string& html, std::string* text) {
  size_t i = 0, n = html.size();
  bool inLink = false;
  while (i < n) {
    char c = html[i];
    if (c == '<') {
      if (html.compare(i, 5, "<br>\n") == 0 && !inLink) {
        *text += '\n';
        i += 5;
        continue;
      }
      if (html.compare(i, 4, "</a>") == 0 && inLink) {
        inLink = false;
        i += 4;
        continue;
      }
      if (html.compare(i, 9, "<a href=\"") == 0 && !inLink) {
        size_t close = html.find('"', i + 9);
        if (close == std::string::npos || close + 1 >= n || html[close + 1] != '>') return false;
        if (html.find_first_of("<>", i + 9) < close) return false;
        inLink = true;
        i = close + 2;
        continue;
      }
      return false;
    }
    if (c == '>' || c == '"') return false;
    if (c == '&') {
      static const char* const kRefs[] = {"&lt;", "&gt;", "&amp;", "&quot;"};
      static const char kChars[] = "<>&\"";
      bool known = false;
      for (int k = 0; k < 4 && !known; k++) {
        size_t len = std::strlen(kRefs[k]);
        if (html.compare(i, len, kRefs[k]) == 0) {
          *text += kChars[k];
          i += len;
          known = true;
        }
      }
      if (!known) return false;
      continue;
    }
    *text += c;
    i++;
  }
  return !inLink;
}

std::vector<std::string> fields(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0 && out.size() < 4) out.emplace_back();
    else out.back() += static_cast<char>(data[i]);
  }
  while (out.size() < 4) out.emplace_back();
  return out;
}

// ---- the whole page ---------------------------------------------------------

S_VATB* table(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
}

void setText(S_VATB* t, int column, int row, const std::string& text) {
  S_VASTAY* a = static_cast<S_VASTAY*>(t->tb[column]);
  if (a->pt[row] != sh->emptyText) std::free(a->pt[row]);
  a->pt[row] = strdup(text.c_str());
}

// The table F of two text columns, the link table with the fuzzed row 1
// (type "F") and an automatic table that gives every text type F.
void setUpPage() {
  using vkbfuzz::homeDir;
  std::string home = homeDir();
  FILE* f = std::fopen((home + "WEBLINK.tab").c_str(), "wb");
  if (!f) std::abort();
  std::fputs("DB\tDR\tLINK\nPDB\t%s\thttps://x.test/%4s\nF\t%s\thttps://f.test/%s\n", f);
  std::fclose(f);
  f = std::fopen((home + "F.tsv").c_str(), "wb");
  if (!f) std::abort();
  std::fputs("a\tb\nx\ty\nz\tw\n", f);
  std::fclose(f);
  f = std::fopen((home + "auto.csv").c_str(), "wb");
  if (!f) std::abort();
  std::fputs("DB,DR\nF,*\n", f);
  std::fclose(f);
  vkbfuzz::runLine("s_vekhome = \"" + home + "\"\n");
  vkbfuzz::runLine("read table \"" + home + "F.tsv\" header mute name=\"F\"\n");
  vkbfuzz::runLine("read table \"" + home + "auto.csv\" header mute name=\"WEBAUTOLINK\"\n");
  vkbfuzz::runLine("show html F none\n");
  if (!table("F") || !table("WEBLINK") || !table("WEBAUTOLINK")) std::abort();
}

// Every tag of the page is one the writer makes.
bool pageTags(const std::string& page, int* cells) {
  static const char* const kTags[] = {
      "<HTML>", "<HEAD>", "<TITLE>", "</TITLE>", "</HEAD>", "<center>", "</center>", "<p>",
      "<table border=1 width=100%>", "<table border=1 width=100% bgcolor=#C08080>", "<tr>", "<td>", "</td>",
      "</tr>", "</table>", "<tr bgcolor=#FFFFFF>", "<tr bgcolor=#E0E0E0>", "<tr bgcolor=#80C080>", "</a>", "<br>",
      "<hr>", "<small>", "<i>", "</i>", "</small>", "</HTML>"};
  *cells = 0;
  for (size_t i = 0; (i = page.find('<', i)) != std::string::npos;) {
    size_t close = page.find('>', i);
    if (close == std::string::npos) return false;
    std::string tag = page.substr(i, close + 1 - i);
    bool known = false;
    for (const char* k : kTags) known = known || tag == k;
    if (!known && tag.compare(0, 9, "<a href=\"") == 0 && tag.size() >= 11 && tag.compare(tag.size() - 2, 2, "\">") == 0)
      known = tag.find_first_of("<\"", 9) == tag.size() - 2;
    if (!known) return false;
    if (tag == "<td>") ++*cells;
    i = close + 1;
  }
  return true;
}

void pageCase(const std::vector<std::string>& in) {
  static bool ready = false;
  if (!ready) setUpPage(), ready = true;
  S_VATB* f = table("F");
  S_VATB* links = table("WEBLINK");
  // Texts of a tab-separated file hold no NUL; cells hold any other byte.
  setText(f, 0, 0, in[0]);
  setText(f, 1, 0, in[3]);
  setText(f, 0, 1, in[3]);
  setText(f, 1, 1, in[0]);
  setText(links, 1, 1, in[1]);
  setText(links, 2, 1, in[2]);
  static const char* const kCommands[] = {"show html F link F.a F.b\n", "show html F link F.a \"F\" F.b\n",
                                          "show html F split=1 link F.b \"PDB\"\n"};
  for (const char* command : kCommands) {
    std::string page = vkbfuzz::captured([&] { vkbfuzz::runLine(command); });
    // Automatic columns pass no pattern checks: that page is always whole.
    if (command == kCommands[0]) check(page.find("</HTML>") != std::string::npos, "the page ended early", page);
    int cells = 0;
    check(pageTags(page, &cells), "a tag of the page not the writer's", page);
    int type = 0;
    const S_VAII* out = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
    if (page.find("</HTML>") != std::string::npos) check(out && cells == 2 + out->value, "a <td> per cell", page);
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  // Each row of the shipped link table, with cells that hold markup,
  // quotes, line feeds and characters an address must encode.
  FILE* f = std::fopen((testsource::sourceDir() + "/data/WEBLINK.tab").c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "showhtml_fuzz: data/WEBLINK.tab not found\n");
    std::exit(1);
  }
  std::string tab;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) tab.append(buffer, n);
  std::fclose(f);
  static const char* const kCells[] = {"1ubiXYZ", "<b>&amp;</b>", "P12345 \"x\"", "a/b?c=d&e\nsecond line", ""};
  size_t from = 0;
  int row = 0;
  for (size_t at; (at = tab.find('\n', from)) != std::string::npos; from = at + 1) {
    std::string line = tab.substr(from, at - from);
    size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (line.empty() || line[0] == '#' || t2 == std::string::npos || line.compare(0, t1, "DB") == 0) continue;
    std::string scan = line.substr(t1 + 1, t2 - t1 - 1), link = line.substr(t2 + 1);
    for (const char* cell : kCells)
      out.add("weblink" + std::to_string(row++), std::string(cell) + '\0' + scan + '\0' + link);
  }
  out.add("format", std::string("abc") + '\0' + "%s" + '\0' + "http://x/%n%s%d");
  out.add("prefix", std::string("ID:abcdef<i>") + '\0' + "ID:%s" + '\0' + "http://x/%3s?%%" + '\0' + "</td><b>");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  std::vector<std::string> in = fields(data, size);
  const std::string& cell = in[0];
  bool bad = false;
  std::string html = showhtml::stringCell(cell, in[1].c_str(), in[2].c_str(), &bad);
  check(html.compare(0, 4, "<td>") == 0 && !html.empty() && html.back() == '\n', "cell frame", cell);
  std::string text;
  check(cellText(html.substr(4, html.size() - 5), &text), "a tag or reference from the cell", cell);
  // A linked cell and a plain one both give the cell back; the plain one
  // has each line feed as "<br>\n".
  check(text == cell, "the cell text changed", cell);
  check(!bad || html.find("<a ") == std::string::npos, "a refused pattern linked", cell);
  std::string e = showhtml::escaped(cell);
  check(e.find_first_of("<>\"") == std::string::npos, "escaped text holds markup", cell);
  pageCase(in);
  return 0;
}
