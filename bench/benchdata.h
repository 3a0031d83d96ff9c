// The real entries the benchmarks read, from the Debian packages that
// scripts/setup installs; a benchmark whose entry is missing stops at once,
// naming the package, instead of timing nothing.
#ifndef VKB_BENCH_BENCHDATA_H
#define VKB_BENCH_BENCHDATA_H

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vkbbench {

inline constexpr const char* k4jsv = "/usr/lib/python3/dist-packages/pdbfixer/tests/data/4JSV.pdb";
inline constexpr const char* k4jsvPackage = "python3-pdbfixer";
inline constexpr const char* k1s40gz = "/usr/share/doc/theseus/examples/1s40.pdb.gz";
inline constexpr const char* k1s40gzPackage = "theseus-examples";
inline constexpr const char* k2hhb = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";
inline constexpr const char* k2hhbPackage = "emboss-test";

// Ends the program with status 1 when path cannot be read.
inline void requireData(const char* path, const char* package) {
  if (access(path, R_OK) == 0) return;
  std::fprintf(stderr, "%s is missing: scripts/setup installs it with %s\n", path, package);
  std::exit(1);
}

// Writes a copy of the PDB file from without its water records to to.
inline bool withoutWaters(const char* from, const std::string& to) {
  std::ifstream in(from);
  std::ofstream out(to);
  std::string line;
  while (in && std::getline(in, line)) {
    const bool atom = line.compare(0, 6, "ATOM  ") == 0 || line.compare(0, 6, "HETATM") == 0 ||
                      line.compare(0, 6, "ANISOU") == 0;
    if (atom && line.size() >= 20 && line.compare(17, 3, "HOH") == 0) continue;
    out << line << '\n';
  }
  return static_cast<bool>(out);
}

// Times a peer run as a whole command: each iteration runs command and
// takes the seconds of its "SECONDS %lf" line, the peer's own clock around
// the call being compared (interpreter start and file loading excluded).
// Every line goes to onLine as well (further figures such as "ROWS %d").
// A run without that line stops the benchmark with failure.
template <class OnLine>
void timePeer(benchmark::State& state, const std::string& command, const char* failure, OnLine onLine) {
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    double seconds = -1;
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) {
      std::sscanf(line, "SECONDS %lf", &seconds);
      onLine(line);
    }
    if (p) pclose(p);
    if (seconds < 0) {
      state.SkipWithError(failure);
      return;
    }
    state.SetIterationTime(seconds);
  }
}
inline void timePeer(benchmark::State& state, const std::string& command, const char* failure) {
  timePeer(state, command, failure, [](const char*) {});
}

}  // namespace vkbbench

#endif
