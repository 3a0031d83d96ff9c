// Fuzz harness of the regular-expression engine: the input's first byte
// holds the option bits and the group to report, the second the pattern's
// length (at most 255), then the pattern and the subject text (at most
// 4 KB), both read in place (no terminator after them). A pattern that
// compiles is searched for, used for a global replacement, counted and
// split by. The engine claims bounded matching, so
// an input that takes longer than the budget is a finding: it aborts with
// the time it took (libFuzzer's own time-out catches the endless ones).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 4096;
constexpr double kBudgetSeconds = 2.0;
// The option bits an input may set: i, n, q, literal, c.
constexpr unsigned kOptionBits = KivRegex::IgnoreCase | KivRegex::DotMatchesAll |
                                 KivRegex::SkipQuoted | KivRegex::LiteralPattern |
                                 KivRegex::CodeMode;

// n bytes of the input as a string that reads them in place.
KivString view(const char* p, size_t n) {
  int len = static_cast<int>(n);
  return KivString(new StrData{const_cast<char*>(p), 0, len, len, 0,
                               StrData::BufferBorrowed | StrData::BufferReadOnly});
}

std::string input(unsigned char head, const std::string& pattern, const std::string& text) {
  return std::string(1, static_cast<char>(head)) +
         std::string(1, static_cast<char>(pattern.size())) + pattern + text;
}

void exercise(const KivRegex& r, const KivString& text, int group) {
  int s, l, ws, wl, e;
  r.match(text.data(), s, l, ws, wl, e, text.length(), 0);
  if (group > 0 && group <= r.groupCount())
    r.match(text.data(), s, l, ws, wl, e, text.length(), group);
  int err = 0, n = 0;
  r.replace(text, "<\\1:\\#>", err, true, 0, &n);
  text.count(r);
  text.split(r, KeepEmptyParts);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const std::string words = "the quick brown fox jumps over the lazy dog 12 345 6.5\n";
  out.add("words", input(0, "(\\w+\\s?)*$", words + words + "!"));
  out.add("backref", input(0x40, "(\\w+)\\s\\1", "abc abc def def"));
  out.add("counted", input(0x40, "(a?){2}a{2}|(a|ab){2,3}?c", "aa abac ababc"));
  out.add("lookaround", input(0, "(?<=a\\d+)b(?=c)|(?<!x)y(?!z)", "a12bc xy yz wy"));
  out.add("sets", input(0, "[^a-c\\d]+[]a-]\\b\\Bfoo\\l", "xx]-foo\nbar"));
  out.add("flags", input(KivRegex::SkipQuoted, "(?i)ab(?-i)c|(?n)a.b", "\"abc\" ABc a\nb"));
  out.add("code", input(KivRegex::CodeMode, "x", "/* x */ \"x\" // x\nx"));
  out.add("literal", input(KivRegex::LiteralPattern, "a.b(", "axb a.b("));
  out.add("lazy", input(0x80, "<b>(.*?)</b>|a+?|(a*)*b", "<b>bold</b> aaa aaab"));
  out.add("nested", input(0xC0, "((a|b)*c)+?(d{1,3}|e{2,}){0,2}", "abcabcddd ee"));
  // Roots matched at their candidates directly, over texts longer than a
  // few vectors.
  const std::string mixed = "cat 123 <b>bold</b> needle do bi\r\n<b>x\n</b> 4567 needl caddog ";
  out.add("literal-root", input(0, "needle", mixed + mixed + mixed));
  out.add("branch-root", input(0, "cat|dog|bird|ca", mixed + mixed + mixed));
  out.add("span-root", input(0, "<b>.*?</b>", mixed + mixed + mixed));
  out.add("run-root", input(0, "[0-9]+", mixed + mixed + mixed));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  unsigned head = data[0];
  size_t patternLength = data[1];
  if (patternLength > size - 2) patternLength = size - 2;
  const char* pattern = reinterpret_cast<const char*>(data + 2);
  const char* rest = pattern + patternLength;
  size_t textLength = size - 2 - patternLength;
  if (textLength > kMaxText) textLength = kMaxText;

  auto start = std::chrono::steady_clock::now();
  KivRegex r(view(pattern, patternLength));
  if (r.compile(static_cast<int>(head & kOptionBits)) == 0)
    exercise(r, view(rest, textLength), static_cast<int>(head >> 6));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > kBudgetSeconds) {
    std::fprintf(stderr, "regex_fuzz: one input took %.1f s (budget %.1f s)\n", seconds,
                 kBudgetSeconds);
    abort();
  }
  return 0;
}
