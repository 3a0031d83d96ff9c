// Shared by the benchmarks of built-in functions: one command line timed
// through the shell's loop with a check after it, an integer setting read
// back, a real array variable filled from values, and a python peer script
// timed by its own clock with the element count it reports.
#ifndef VKB_BENCH_BENCHLINES_H
#define VKB_BENCH_BENCHLINES_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "engine/shell/vars/varstore.h"  // mkshva

namespace vkbbench {

// Seconds of one command line through the shell's loop; the check runs
// after the timed call and stops the benchmark when it fails.
template <typename Check>
void timeLine(benchmark::State& state, const std::string& line, Check check) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = run(line);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok || !check()) {
      state.SkipWithError("the call failed");
      return;
    }
  }
}

// The integer variable name, -1 when it is none.
inline int intSetting(const char* name) {
  int type = 0;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue(name, &type));
  return v && type == WD_INTEGER ? static_cast<int>(v->value) : -1;
}

// The real array variable name holding the values.
inline bool realArray(const char* name, const std::vector<double>& values) {
  int index = -1;
  if (!mkshva(name, WD_RARRAY, &index) || index < 0) return false;
  S_VADBAY& a = sh->vadbay[index];
  std::free(a.pt);
  a.pt = static_cast<double*>(std::malloc(sizeof(double) * (values.empty() ? 1 : values.size())));
  if (!a.pt) return false;
  if (!values.empty()) std::memcpy(a.pt, values.data(), sizeof(double) * values.size());
  a.size = static_cast<int>(values.size());
  return true;
}

// Times "python3 script home what" by the script's SECONDS line; its COUNT
// line must give expected, else the benchmark stops.
inline void timePeerCount(benchmark::State& state, const std::string& script, const std::string& home,
                          const char* what, long long expected, const char* failure) {
  long long n = -1;
  timePeer(state, "/usr/bin/python3 " + script + " " + home + " " + what, failure,
           [&](const char* line) { std::sscanf(line, "COUNT %lld", &n); });
  if (n != expected) state.SkipWithError("the peer gave another number of elements");
}

}  // namespace vkbbench

#endif
