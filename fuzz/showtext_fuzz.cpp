// Fuzz harness of the shell's text form writers: the input describes
// values of every kind (any bytes in texts, any bit patterns in reals,
// null markers, special-value kinds, tables with row masks and selections,
// long texts for the pages), which are written in the "#>" form and as
// delimited text. The text must read back: every real shows a point, an
// exponent or a special text and parses whole; every row of a table is one
// line whose cells, unquoted and unescaped, give back the cells; the bit-0
// marks are set; pages joined give the text. Seeds make every kind, with
// quoted cells and line feeds in texts, and add the writers' text of every
// kind (showtextseeds.h), which the harnesses of the "#>" readers share.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/showtext.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/showtextseeds.h"

namespace {

using vkbfuzz::captured;
using vkbfuzz::Reader;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "showtext_fuzz: %s\n", what);
  std::abort();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

// A real as the text form writes it: a special text, or a number with a
// point or an exponent that strtod reads whole.
bool realToken(const std::string& t) {
  if (t == "ND" || t == "+INF" || t == "-INF" || t == "NULL") return true;
  std::string n = !t.empty() && (t[0] == '<' || t[0] == '>') ? t.substr(1) : t;
  if (n.find_first_of(".eE") == std::string::npos) return false;
  char* end = nullptr;
  double v = std::strtod(n.c_str(), &end);
  return end && *end == 0 && !n.empty() && std::isfinite(v);
}

// Blank-separated tokens of a row; a token opened by a double quote runs
// to its closing quote, with \t, \r, \n, \" and \\ unescaped.
bool rowTokens(const std::string& line, std::vector<std::string>* out) {
  size_t i = 0, n = line.size();
  while (true) {
    while (i < n && line[i] == ' ') i++;
    if (i >= n) return true;
    std::string t;
    if (line[i] == '"') {
      for (i++;; i++) {
        if (i >= n) return false;
        char c = line[i];
        if (c == '"') break;
        if (c != '\\') {
          t += c;
          continue;
        }
        if (++i >= n) return false;
        switch (line[i]) {
          case 't': t += '\t'; break;
          case 'r': t += '\r'; break;
          case 'n': t += '\n'; break;
          case '"': t += '"'; break;
          case '\\': t += '\\'; break;
          default: return false;
        }
      }
      i++;
      if (i < n && line[i] != ' ') return false;
    } else {
      while (i < n && line[i] != ' ') t += line[i++];
    }
    out->push_back(t);
  }
}

// ---- values made from the input ---------------------------------------------

struct Values {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<unsigned char> specs;
};

void name(S_VAANY* r, const std::string& n) {
  std::snprintf(r->name, sizeof r->name, "%s", n.c_str());
}

// Texts draw from the input with a bias to the characters the quoting
// rules care about.
std::string text(Reader& in, int most) {
  static const char kSpecial[] = " \t\r\n\"#\\\v,;";
  std::string t = in.text(most);
  for (char& c : t)
    if (static_cast<unsigned char>(c) % 7 == 0) c = kSpecial[static_cast<unsigned char>(c) % (sizeof kSpecial - 1)];
  return t;
}

// Column cells and what they must read back as.
struct Column {
  int type = WD_IARRAYCONST;
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<unsigned char> specs;
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  S_VAIIAY ia = {};
  S_VADBAY ra = {};
  S_VASTAY sa = {};
  void* record() {
    return type == WD_IARRAYCONST ? static_cast<void*>(&ia)
           : type == WD_RARRAYCONST ? static_cast<void*>(&ra)
                                    : static_cast<void*>(&sa);
  }
};

void tableCase(Reader& in) {
  int nCol = 1 + in.byte() % 4, nRow = in.byte() % 10;
  std::vector<Column> columns(static_cast<size_t>(nCol));
  for (int k = 0; k < nCol; k++) {
    Column& c = columns[static_cast<size_t>(k)];
    c.type = WD_IARRAYCONST + 2 * (in.byte() % 3);
    bool withSpecs = in.byte() % 2;
    for (int r = 0; r < nRow; r++) {
      switch (c.type) {
        case WD_IARRAYCONST: c.ints.push_back(in.byte() % 5 == 0 ? 0x7fffffff : static_cast<int>(in.word())); break;
        case WD_RARRAYCONST:
          c.reals.push_back(in.byte() % 5 == 0 ? 1.7976931348623157e+308 : in.real());
          c.specs.push_back(static_cast<unsigned char>(in.byte() % 7));
          break;
        default: c.texts.push_back(text(in, 30)); break;
      }
    }
    for (std::string& t : c.texts) c.pointers.push_back(&t[0]);
    std::string column = "T.c" + std::to_string(k);
    name(&c.ia, column), name(&c.ra, column), name(&c.sa, column);
    c.ia.pt = c.ints.data(), c.ia.size = nRow;
    c.ra.pt = c.reals.data(), c.ra.size = nRow, c.ra.spec = withSpecs ? c.specs.data() : nullptr;
    c.sa.pt = c.pointers.data(), c.sa.size = nRow;
  }
  std::vector<void*> records;
  std::vector<int> types;
  for (Column& c : columns) records.push_back(c.record()), types.push_back(c.type);
  std::vector<int> masks;
  for (int r = 0; r < nRow; r++) masks.push_back(static_cast<int>(in.word()));
  int bit = in.byte() % 32;
  unsigned long long options = in.byte() % 2 ? KF_number : 0;
  S_VATB t = {};
  name(&t, "T");
  t.tb = records.data();
  t.tbty = types.data();
  t.ms = masks.data();
  t.nCol = nCol;
  t.nRow = nRow;
  std::vector<int> before = masks;

  std::string form = captured([&] { shTable(&t, bit, 0, options); });
  std::vector<std::string> got = lines(form);
  std::vector<int> selected;
  for (int r = 0; r < nRow; r++)
    if (static_cast<unsigned int>(before[static_cast<size_t>(r)]) & (1u << bit)) selected.push_back(r);
  check(got.size() == 2 + selected.size(), "one line per selected row");
  check(got[0] == "#>T T", "table header");
  for (size_t i = 0; i < selected.size(); i++) {
    int r = selected[i];
    std::string row = got[2 + i];
    if (options & KF_number) {
      char number[16];
      std::snprintf(number, sizeof number, "%4d", r + 1);
      check(row.compare(0, 4, number) == 0, "row number");
      row = row.substr(4);
    }
    std::vector<std::string> cells;
    check(rowTokens(row, &cells), "row tokens close");
    check(cells.size() == static_cast<size_t>(nCol), "a token per cell");
    for (int k = 0; k < nCol; k++) {
      const Column& c = columns[static_cast<size_t>(k)];
      const std::string& cell = cells[static_cast<size_t>(k)];
      if (c.type == WD_IARRAYCONST) {
        int v = c.ints[static_cast<size_t>(r)];
        check(cell == (v == 0x7fffffff ? std::string("NULL") : std::to_string(v)), "integer cell");
      } else if (c.type == WD_RARRAYCONST) {
        check(realToken(cell), "real cell");
      } else {
        check(cell == c.texts[static_cast<size_t>(r)], "text cell reads back");
      }
    }
  }
  for (int r = 0; r < nRow; r++) {
    unsigned int m = static_cast<unsigned int>(masks[static_cast<size_t>(r)]);
    check((m & (1u << bit)) || (m & 1), "rows outside the selection get bit 0");
  }
  // The delimited forms with and without the names line.
  static const char kSeparators[] = ",; \t|";
  char separator = kSeparators[in.byte() % 5];
  sh->keywordGiven[cm_header] = static_cast<unsigned char>(in.byte() % 2);
  captured([&] { shTable(&t, bit, separator, options); });
  sh->keywordGiven[cm_header] = 0;
}

void realsCase(Reader& in) {
  S_VADB r = {};
  name(&r, "r_x");
  r.value = in.real();
  std::vector<std::string> got = lines(captured([&] { shAll(&r, WD_REAL, 0); }));
  check(got.size() == 2 && got[1].compare(0, 2, "  ") == 0 && realToken(got[1].substr(2)), "real value");

  int n = in.byte() % 20;
  std::vector<double> values;
  std::vector<unsigned char> specs;
  for (int i = 0; i < n; i++) values.push_back(in.real()), specs.push_back(static_cast<unsigned char>(in.byte() % 7));
  S_VADBAY a = {};
  name(&a, "R_a");
  a.pt = values.data();
  a.size = n;
  a.spec = in.byte() % 2 ? specs.data() : nullptr;
  got = lines(captured([&] { shRarray(&a, in.byte() % 2 ? KF_number : 0); }));
  check(got.size() == static_cast<size_t>(n) + 1, "a line per element");
  for (int i = 0; i < n; i++) {
    const std::string& line = got[static_cast<size_t>(i) + 1];
    check(realToken(line.substr(line.rfind(' ') + 1)), "array real");
  }

  S_VAMT m = {};
  name(&m, "M_m");
  m.rows = in.byte() % 5;
  m.cols = in.byte() % 5;
  std::vector<float> cells(static_cast<size_t>(m.rows * m.cols));
  std::vector<float*> rows;
  for (float& f : cells) {
    uint32_t bits = in.word();
    std::memcpy(&f, &bits, sizeof f);
  }
  for (int i = 0; i < m.rows; i++) rows.push_back(cells.data() + i * m.cols);
  m.mt = rows.data();
  got = lines(captured([&] { shMatrix(&m, 0); }));
  check(got.size() == static_cast<size_t>(m.rows) + 1, "a line per matrix row");
  for (int i = 0; i < m.rows; i++) {
    std::vector<std::string> tokens;
    check(rowTokens(got[static_cast<size_t>(i) + 1], &tokens), "matrix row");
    check(tokens.size() == static_cast<size_t>(m.cols), "a value per column");
    for (const std::string& t : tokens) check(realToken(t), "matrix real");
  }
}

void textsCase(Reader& in) {
  int n = in.byte() % 12;
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  for (int i = 0; i < n; i++) texts.push_back(text(in, 40));
  for (std::string& t : texts) pointers.push_back(&t[0]);
  S_VASTAY a = {};
  name(&a, "S_s");
  a.pt = pointers.data();
  a.size = n;
  // Quoted elements are one line each whatever they hold.
  std::vector<std::string> got = lines(captured([&] { shSarray(&a, KF_full); }));
  check(got.size() == static_cast<size_t>(n) + 1, "a quoted line per element");
  captured([&] { shSarray(&a, KF_number); });

  S_VAST s = {};
  name(&s, "s_t");
  std::string value = text(in, 200);
  s.vu = &value[0];
  captured([&] { shAll(&s, WD_STRING, in.byte() % 2); });

  // Pages joined, their line feeds aside, give the text.
  std::string page = text(in, 255) + std::string(static_cast<size_t>(in.byte()) * 8, 'x') + text(in, 255);
  std::string printed = captured([&] { shStringPages(page.c_str()); });
  std::string a1, b1;
  for (char c : printed)
    if (c != '\n') a1 += c;
  for (char c : page)
    if (c != '\n') b1 += c;
  check(a1 == b1, "pages give the text");
}

void scalarsCase(Reader& in) {
  S_VAII i = {};
  name(&i, "T.i_n");
  i.value = in.wide();
  captured([&] { shAll(&i, WD_INTEGER, in.byte() % 2); });
  S_VALO l = {};
  name(&l, "l_x");
  l.value = static_cast<unsigned char>(in.byte());
  captured([&] { shAll(&l, WD_LOGICAL, 0); });
  std::vector<int> values;
  int n = in.byte() % 20;
  for (int k = 0; k < n; k++) values.push_back(static_cast<int>(in.word()));
  S_VAIIAY a = {};
  name(&a, "I_a");
  a.pt = values.data();
  a.size = n;
  std::vector<std::string> got = lines(captured([&] { shIarray(&a, KF_number); }));
  check(got.size() == static_cast<size_t>(n) + 1, "a line per integer");
  // Kinds without a text form only report.
  static const int kKinds[] = {WD_IARRAY, WD_ASELECTION, WD_VSELECTION, WD_UNKNOWN, WD_OPTION, WD_COMMAND};
  captured([&] { shAll(&a, kKinds[in.byte() % 6], 0); });
}

// ---- seeds: inputs that make every kind -------------------------------------

// Bytes that Reader gives back as the values put in.
struct Writer {
  std::string bytes;
  Writer& byte(int b) { return bytes += static_cast<char>(b), *this; }
  Writer& word(uint32_t v) {
    for (int k = 3; k >= 0; k--) byte(static_cast<int>(v >> (8 * k) & 0xff));
    return *this;
  }
  Writer& real(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return word(static_cast<uint32_t>(bits >> 32)).word(static_cast<uint32_t>(bits));
  }
  // A text that text() keeps: no character whose code is a multiple of 7
  // (those become the special characters).
  Writer& text(const std::string& t, int most) {
    byte(static_cast<int>(t.size()) % (most + 1));
    for (char c : t) byte(static_cast<unsigned char>(c) - 1);
    return *this;
  }
};

}  // namespace

VKB_FUZZ_SEEDS(out) {
  // A table of an integer, a real and a text column with blanks, quotes,
  // backslashes and line feeds in its texts, shown in row selection 3.
  Writer t;
  t.byte(0).byte(2).byte(3);
  t.byte(0).byte(0);
  for (int r = 0; r < 3; r++) t.byte(1).word(static_cast<uint32_t>(r * 1000 - 7));
  t.byte(1).byte(1);
  const double reals[3] = {2.5, 1e20, -0.000123456};
  for (int r = 0; r < 3; r++) t.byte(1).real(reals[r]).byte(r);
  t.byte(2).byte(0);
  t.text("a b", 30).text("say \"hi\" \\n", 30).text("two\nlines", 30);
  t.word(9).word(1).word(8).byte(3).byte(1).byte(0).byte(1);
  out.add("table", t.bytes);
  Writer r;
  r.byte(1).real(2.0).byte(3).real(5.0).byte(0).real(1e20).byte(0).real(NAN).byte(5).byte(1).byte(0);
  r.byte(2).byte(3).word(0x3f800000).word(0x40b00000).word(0xc0000000).word(0x7f800000).word(0x00000001).word(0);
  out.add("reals", r.bytes);
  Writer s;
  s.byte(2).byte(3).text("a b", 40).text("q\"t\\n", 40).text("", 40).text("x\ty", 200).byte(0);
  s.text(std::string(100, 'l') + "\n" + std::string(20, 'm'), 255).byte(250).text("end\n", 255);
  out.add("texts", s.bytes);
  Writer i;
  i.byte(3).word(0).word(5).byte(1).byte(1).byte(3).word(7).word(0x7fffffff).word(0x80000000).byte(1);
  out.add("scalars", i.bytes);
  // The writers' own text of every kind goes into the corpus as well.
  vkbfuzz::addTextFormSeeds(out, "text");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  Reader in{data, size};
  for (int k = 0; k < 6 && in.n; k++) {
    switch (in.byte() % 4) {
      case 0: tableCase(in); break;
      case 1: realsCase(in); break;
      case 2: textsCase(in); break;
      default: scalarsCase(in); break;
    }
  }
  return 0;
}
