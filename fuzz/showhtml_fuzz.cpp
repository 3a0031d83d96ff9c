// Fuzz harness of the HTML table page's string cells: the input is a cell
// text, a scan pattern and a link pattern separated by NUL bytes (any
// bytes in each). Whatever they hold, the cell is "<td>", the text and a
// line end, with no tag but the writer's own (<a href="...">, </a>, <br>),
// every "&" opening one of the four character references, and the text,
// tags taken out and references read back, is the cell text. Seeds are
// the rows of the shipped data/WEBLINK.tab with cells that hold markup.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/showhtml.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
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
    if (data[i] == 0 && out.size() < 3) out.emplace_back();
    else out.back() += static_cast<char>(data[i]);
  }
  while (out.size() < 3) out.emplace_back();
  return out;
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
  out.add("prefix", std::string("ID:abcdef<i>") + '\0' + "ID:%s" + '\0' + "http://x/%3s?%%");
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
  return 0;
}
