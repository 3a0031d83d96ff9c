// Shared by the benchmark programs: a console reporter that also keeps each
// run's time per iteration by name, and the ratio line printed after the
// table, so that a target is read against its peer measured in the same run.
#ifndef VKB_BENCH_RATIO_H
#define VKB_BENCH_RATIO_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vkbbench {

inline double nanosecondsPer(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kMicrosecond: return 1e3;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kSecond: return 1e9;
    default: return 1.0;
  }
}

// Run with --benchmark_repetitions=N, a run's time is the median of its
// repetitions. Single-threaded work that competes with other programs for
// the processor is read better in CPU time (cpu true) than in wall time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  explicit RatioReporter(bool cpu = false) : cpu_(cpu) {}
  std::map<std::string, double> ns;  // nanoseconds per iteration, by run name

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      double t = (cpu_ ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime()) * nanosecondsPer(r.time_unit);
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") ns[r.run_name.str()] = t;
      } else if (r.repetitions <= 1) {
        ns[r.benchmark_name()] = t;
      }
    }
  }

  // The time of a run in nanoseconds, or 0 when it did not run.
  double time(const std::string& name) const {
    auto it = ns.find(name);
    return it == ns.end() ? 0.0 : it->second;
  }

private:
  bool cpu_;
};

// Prints the time of run a over that of run b against its target; nothing
// when either did not run (a filter left it out).
inline void ratio(const RatioReporter& rep, const std::string& what, const std::string& a,
                  const std::string& b, const char* target) {
  double ta = rep.time(a), tb = rep.time(b);
  if (ta <= 0 || tb <= 0) return;
  std::printf("  %-44s %8.2f   (target %s)\n", what.c_str(), ta / tb, target);
}

}  // namespace vkbbench

#endif
