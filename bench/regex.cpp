// Speed of the regular-expression engine KivRegex against std::regex, POSIX
// regexec, PCRE2 with its JIT, RE2 and Hyperscan: every match of a literal,
// a class with a quantifier, an alternation and a lazy span is found in 1 MB
// of text. Then how KivRegex
// scales on searches where every start position is tried to the end of the
// text (end anchors, back-references) and on finding every match when the
// needed byte ends early, at 10 KB, 40 KB and 160 KB, and with 2,000
// matches before or after 10 MB that lack it. Prints the timings,
// the match counts of the engines and the ratios; the targets are read off
// the ratios, nothing here fails a build. Every run is repeated five times
// in a random order (unless --benchmark_repetitions says otherwise) and its
// median read. VKB_REGEX_LEVEL=1 in the
// environment limits KivRegex to its SSE2 finders (0: plain code).
#include <benchmark/benchmark.h>
#include <hs.h>     // for hs_compile, hs_scan
#include <regex.h>  // for regcomp, regexec
#include <re2/re2.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "bench/ratio.h"

namespace {

// One pattern in the three dialects (PCRE2, RE2 and Hyperscan take the
// ECMAScript text). POSIX has no lazy quantifier: the span is written with a
// negated class, which finds the same matches here since the bold spans of
// the text hold no '<'. Hyperscan reports every end of a match, not
// successive leftmost matches: its counts agree on the literal and the
// alternation only.
struct Pattern {
  const char* name;
  const char* kiv;
  const char* ecma;
  const char* posix;
};

const Pattern kPatterns[] = {
    {"Literal", "needle", "needle", "needle"},
    {"ClassQuantifier", "[0-9]+", "[0-9]+", "[0-9]+"},
    {"Alternation", "cat|dog|bird", "cat|dog|bird", "cat|dog|bird"},
    {"LazySpan", "<b>.*?</b>", "<b>.*?</b>", "<b>[^<]*</b>"},
};

// 1 MB of lines of words with numbers, the alternation's words, rare
// needles and bold spans, from a fixed pseudo-random sequence.
const std::string& megabyte() {
  static const std::string text = [] {
    std::string t;
    unsigned x = 2463534242u;
    auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    const char* words[] = {"cat", "dog", "bird", "<b>bold words</b>", "needle"};
    size_t line = 0;
    while (t.size() < (1u << 20)) {
      unsigned r = next() % 1000;
      if (r < 40) {
        t += words[r % 3];
      } else if (r < 50) {
        t += words[3];
      } else if (r < 51) {
        t += words[4];
      } else if (r < 200) {
        t += std::to_string(next() % 100000);
      } else {
        int n = 2 + int(next() % 8);
        for (int i = 0; i < n; ++i) t += char('e' + next() % 20);  // no c, d, b: words stay rare
      }
      t += ' ';
      if (t.size() - line > 72) {
        t += '\n';
        line = t.size();
      }
    }
    t.resize(1u << 20);
    return t;
  }();
  return text;
}

long countKiv(const KivRegex& r, const std::string& text) {
  long count = 0;
  int pos = 0, n = int(text.size());
  int s, l, ws, wl, e;
  while (pos < n && r.match(text.data() + pos, s, l, ws, wl, e, n - pos)) {
    ++count;
    pos += s + (l > 0 ? l : 1);
  }
  return count;
}

long countStd(const std::regex& r, const std::string& text) {
  std::cregex_iterator it(text.data(), text.data() + text.size(), r), end;
  long count = 0;
  for (; it != end; ++it) ++count;
  return count;
}

long countPosix(const regex_t& r, const std::string& text) {
  long count = 0;
  size_t pos = 0;
  regmatch_t m;
  while (pos < text.size() && regexec(&r, text.c_str() + pos, 1, &m, pos ? REG_NOTBOL : 0) == 0) {
    ++count;
    pos += size_t(m.rm_eo > m.rm_so ? m.rm_eo : m.rm_so + 1);
  }
  return count;
}

long countPcre(const pcre2_code* re, pcre2_match_data* md, const std::string& text) {
  long count = 0;
  PCRE2_SIZE pos = 0, n = text.size();
  const PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  while (pos < n && pcre2_jit_match(re, subject, n, pos, 0, md, nullptr) >= 0) {
    ++count;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    pos = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
  }
  return count;
}

long countRe2(const RE2& re, const std::string& text) {
  long count = 0;
  size_t pos = 0;
  re2::StringPiece m;
  while (pos < text.size() && re.Match(text, pos, text.size(), RE2::UNANCHORED, &m, 1)) {
    ++count;
    size_t start = size_t(m.data() - text.data());
    pos = start + (m.size() ? m.size() : 1);
  }
  return count;
}

int onHyperscanMatch(unsigned, unsigned long long, unsigned long long, unsigned, void* ctx) {
  ++*static_cast<long*>(ctx);
  return 0;
}

std::map<std::string, long> matchCounts;

// ---- Scaling ------------------------------------------------------------

// unit repeated to size bytes, then tail.
std::string repeated(const std::string& unit, size_t size, const std::string& tail) {
  std::string text;
  while (text.size() < size) text += unit;
  text.resize(size);
  return text + tail;
}

// One search for a pattern that no start position matches before the end.
struct Scaled {
  const char* name;
  const char* pattern;
  const char* unit;
  const char* tail;
};

const Scaled kScaled[] = {
    {"EndAnchoredWords", "(\\w+\\s?)*$", "abc ", "!"},
    {"EndAnchoredRun", "(\\w+\\s?)*$", "a", "!"},
    {"OneByteRunToTheEnd", "\\w+$", "a", "!"},
    {"BackReference", "(\\w+\\s?)*\\1$", "abc ", "!"},
    {"BackReferencePair", "(a*)(a*)\\2b", "a", ""},
};

const long kSizes[] = {10000, 40000, 160000};

void KivScaled(benchmark::State& st, const Scaled* c) {
  std::string text = repeated(c->unit, size_t(st.range(0)), c->tail);
  KivRegex r(KivString(c->pattern), 0);
  int s, l, ws, wl, e;
  r.match(text.data(), s, l, ws, wl, e, int(text.size()));  // the cache's memory, first touched
  for (auto _ : st)
    benchmark::DoNotOptimize(r.match(text.data(), s, l, ws, wl, e, int(text.size())));
}

// Every match of "ab" in a text whose last b comes after a tenth of it.
void KivFindAll(benchmark::State& st) {
  size_t n = size_t(st.range(0));
  std::string text = repeated("ab", n / 10, std::string(n - n / 10, 'x'));
  KivString s(text.data(), int(text.size()));
  KivRegex r(KivString("ab"), 0);
  for (auto _ : st) benchmark::DoNotOptimize(s.count(r));
}

// Every match of "a+b" where 2,000 matches stand before or after 10 MB
// without a or b: each search reads on only to the next b, so the long tail
// costs one reading on either side.
void KivFindAllTail(benchmark::State& st, bool before) {
  std::string matches = repeated("ab ", 2000 * 3, "");
  std::string tail(10u << 20, 'x');
  std::string text = before ? matches + tail : tail + matches;
  KivString s(text.data(), int(text.size()));
  KivRegex r(KivString("a+b"), 0);
  long n = 0;
  for (auto _ : st) benchmark::DoNotOptimize(n = s.count(r));
  st.counters["matches"] = double(n);
}

void KivSearch(benchmark::State& st, const Pattern* p) {
  const std::string& text = megabyte();
  KivRegex r(KivString(p->kiv), 0);
  long n = 0;
  for (auto _ : st) benchmark::DoNotOptimize(n = countKiv(r, text));
  matchCounts[std::string("Kiv") + p->name] = n;
}

void StdSearch(benchmark::State& st, const Pattern* p) {
  const std::string& text = megabyte();
  std::regex r(p->ecma);
  long n = 0;
  for (auto _ : st) benchmark::DoNotOptimize(n = countStd(r, text));
  matchCounts[std::string("Std") + p->name] = n;
}

void PosixSearch(benchmark::State& st, const Pattern* p) {
  const std::string& text = megabyte();
  regex_t r;
  if (regcomp(&r, p->posix, REG_EXTENDED)) {
    st.SkipWithError("regcomp failed");
    return;
  }
  long n = 0;
  for (auto _ : st) benchmark::DoNotOptimize(n = countPosix(r, text));
  regfree(&r);
  matchCounts[std::string("Posix") + p->name] = n;
}

void PcreSearch(benchmark::State& st, const Pattern* p) {
  const std::string& text = megabyte();
  int err = 0;
  PCRE2_SIZE at = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p->ecma), PCRE2_ZERO_TERMINATED, 0,
                                 &err, &at, nullptr);
  if (!re || pcre2_jit_compile(re, PCRE2_JIT_COMPLETE) != 0) {
    st.SkipWithError("pcre2 compile failed");
    pcre2_code_free(re);
    return;
  }
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  long n = 0;
  for (auto _ : st) benchmark::DoNotOptimize(n = countPcre(re, md, text));
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  matchCounts[std::string("Pcre") + p->name] = n;
}

void Re2Search(benchmark::State& st, const Pattern* p) {
  const std::string& text = megabyte();
  RE2 re(p->ecma);
  if (!re.ok()) {
    st.SkipWithError("re2 compile failed");
    return;
  }
  long n = 0;
  for (auto _ : st) benchmark::DoNotOptimize(n = countRe2(re, text));
  matchCounts[std::string("Re2") + p->name] = n;
}

void HyperscanSearch(benchmark::State& st, const Pattern* p) {
  const std::string& text = megabyte();
  hs_database_t* db = nullptr;
  hs_compile_error_t* cerr = nullptr;
  hs_scratch_t* scratch = nullptr;
  if (hs_compile(p->ecma, 0, HS_MODE_BLOCK, nullptr, &db, &cerr) != HS_SUCCESS ||
      hs_alloc_scratch(db, &scratch) != HS_SUCCESS) {
    st.SkipWithError("hyperscan compile failed");
    if (cerr) hs_free_compile_error(cerr);
    hs_free_database(db);
    return;
  }
  long n = 0;
  for (auto _ : st) {
    n = 0;
    hs_scan(db, text.data(), unsigned(text.size()), 0, scratch, onHyperscanMatch, &n);
    benchmark::DoNotOptimize(n);
  }
  hs_free_scratch(scratch);
  hs_free_database(db);
  matchCounts[std::string("Hs") + p->name] = n;
}

// The engines against which KivRegex is compared on the four patterns:
// run-name prefix and name.
struct Peer {
  const char* prefix;
  const char* name;
  void (*run)(benchmark::State&, const Pattern*);
};

const Peer kPeers[] = {
    {"Std", "std::regex", StdSearch},       {"Posix", "regexec", PosixSearch},
    {"Pcre", "PCRE2 JIT", PcreSearch},      {"Re2", "RE2", Re2Search},
    {"Hs", "Hyperscan", HyperscanSearch},
};

void registerAll() {
  for (const Scaled& c : kScaled) {
    std::string name = std::string("KivScaled") + c.name;
    auto* b = benchmark::RegisterBenchmark(name.c_str(), KivScaled, &c);
    for (long n : kSizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
  }
  auto* f = benchmark::RegisterBenchmark("KivScaledFindAll", KivFindAll);
  for (long n : kSizes) f->Arg(n);
  f->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("KivFindAllBeforeTail", KivFindAllTail, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("KivFindAllAfterTail", KivFindAllTail, false)
      ->Unit(benchmark::kMillisecond);
  for (const Pattern& p : kPatterns) {
    benchmark::RegisterBenchmark((std::string("Kiv") + p.name).c_str(), KivSearch, &p)
        ->Unit(benchmark::kMillisecond);
    for (const Peer& e : kPeers)
      benchmark::RegisterBenchmark((std::string(e.prefix) + p.name).c_str(), e.run, &p)
          ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

using vkbbench::RatioReporter;
using vkbbench::ratio;

int main(int argc, char** argv) {
  // VKB_REGEX_LEVEL=1 (0) measures KivRegex's SSE2 (plain) finders, as on a
  // processor without AVX2; the peers are not affected.
  if (const char* level = std::getenv("VKB_REGEX_LEVEL")) limitRegexScanLevel(std::atoi(level));
  megabyte();
  registerAll();
  // Five repetitions of every run in a random order, medians reported: on a
  // shared machine one run after the other moves by half between seconds,
  // and the two engines of a ratio then meet different machines.
  std::vector<char*> args(argv, argv + argc);
  bool given = false;
  for (int i = 1; i < argc; i++) given |= std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0;
  std::string repetitions = "--benchmark_repetitions=5", shuffled = "--benchmark_enable_random_interleaving=true",
              only = "--benchmark_report_aggregates_only=true";
  if (!given) {
    args.push_back(&repetitions[0]);
    args.push_back(&shuffled[0]);
    args.push_back(&only[0]);
  }
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMatches in 1 MB (KivRegex");
  for (const Peer& e : kPeers) std::printf(" / %s", e.name);
  std::printf("):\n");
  for (const Pattern& p : kPatterns) {
    std::string n = p.name;
    std::printf("  %-20s %8ld", p.name, matchCounts["Kiv" + n]);
    for (const Peer& e : kPeers) std::printf(" %8ld", matchCounts[e.prefix + n]);
    std::printf("\n");
  }
  std::printf("\nRatios (time of the other engine / time of KivRegex):\n");
  for (const Pattern& p : kPatterns) {
    std::string n = p.name;
    ratio(rep, "std::regex / KivRegex, " + n, "Std" + n, "Kiv" + n, ">= 3");
    ratio(rep, "regexec / KivRegex, " + n, "Posix" + n, "Kiv" + n, "about 1 or more");
    ratio(rep, "PCRE2 JIT / KivRegex, " + n, "Pcre" + n, "Kiv" + n, ">= 1");
    ratio(rep, "RE2 / KivRegex, " + n, "Re2" + n, "Kiv" + n, ">= 1/1.5");
    ratio(rep, "Hyperscan / KivRegex, " + n, "Hs" + n, "Kiv" + n, ">= 1/1.5");
  }
  std::printf("\nScaling of KivRegex (time at 4n / time at n; linear work gives about 4):\n");
  std::vector<std::string> families;
  for (const Scaled& c : kScaled) families.push_back(std::string("KivScaled") + c.name);
  families.push_back("KivScaledFindAll");
  for (const std::string& fam : families)
    for (int i = 0; i + 1 < 3; ++i)
      ratio(rep, fam + " " + std::to_string(kSizes[i + 1] / 1000) + " KB / " +
                     std::to_string(kSizes[i] / 1000) + " KB",
            fam + "/" + std::to_string(kSizes[i + 1]), fam + "/" + std::to_string(kSizes[i]),
            "about 4");
  ratio(rep, "KivFindAll matches before / after 10 MB", "KivFindAllBeforeTail",
        "KivFindAllAfterTail", "about 1");
  benchmark::Shutdown();
  return 0;
}
