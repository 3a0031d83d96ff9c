// Fuzz harness of the expression evaluator: page scripts hand it
// expressions and project files hand it map texts. The first byte picks the
// reading: even, an expression parsed with folding and evaluated twice (the
// second run must give the same error state); odd, the rest read as a map
// text (JSON mode), and when it reads, its text form read back again. The
// tree of a parse is bounded in depth and height, so an input that takes
// longer than the budget is a finding.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/eval/kiveval.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr double kBudgetSeconds = 2.0;

void expression(const std::string& text) {
  KivEval::resetErrorCount(nullptr);
  KivEval e;
  if (!e.setExpression(text.c_str())) return;
  KivVariant first, second;
  KivString error;
  bool ok1 = e.eval(first, &error);
  bool ok2 = e.eval(second, &error);
  // An error is sticky until the next parse: a second run cannot succeed
  // after a failed first one.
  if (!ok1 && ok2) {
    std::fprintf(stderr, "kiveval_fuzz: second evaluation forgot the first one's error\n");
    abort();
  }
  first.toString();
}

void mapText(const std::string& text) {
  KivVariantMap m;
  KivString error;
  if (!m.fromString(KivString(text.c_str()), &error)) return;
  KivVariantMap again;
  again.fromString(m.toString(), &error);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("arith", std::string("\0", 1) + "2 ** 3 ** 2 + -7 % 3 - 7 / 2 * (1.5e3 - .5)");
  out.add("text", std::string("\0", 1) + "'ABC' ~~ 'b':i & 'abc' ~ 'b.' | \"x\\65\" !~$ 'c'");
  out.add("index", std::string("\0", 1) + "{10, 20, 30}[2:$] + {1}[7] ? Pi : Log(8, 2)");
  out.add("calls", std::string("\0", 1) + "String(255, '%x') + Max(1, '5') + Split('a,,b', ',')");
  out.add("comments", std::string("\0", 1) + "#* a #* b *# *# 1 /* c */ + 2 # d");
  out.add("member", std::string("\0", 1) + "5 in {3, 1, 2} & {1, 2}[1:2] == {1}");
  out.add("map", "\001{\"a\": 1, \"b\": [1, 2.5, \"x\"], \"c\": {\"d\": null, \"e\": yes}}");
  out.add("array", "\001{\"k\": [[1, 2], [\"a\"], []]}");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto start = std::chrono::steady_clock::now();
  // The evaluator reads C strings: the text stops at its first NUL.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();
  if (data[0] % 2 == 0)
    expression(text);
  else
    mapText(text);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > kBudgetSeconds) {
    std::fprintf(stderr, "kiveval_fuzz: one input took %.1f s (budget %.1f s)\n", seconds,
                 kBudgetSeconds);
    abort();
  }
  return 0;
}
