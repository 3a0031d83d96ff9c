// The real entries the benchmarks read, from the Debian packages that
// scripts/setup installs; a benchmark whose entry is missing stops at once,
// naming the package, instead of timing nothing. Beside them, the two ways
// the benchmarks time a peer program: a command whose own clock prints the
// seconds of the call compared, and a child process whose CPU time comes
// from the kernel's account of it.
#ifndef VKB_BENCH_BENCHDATA_H
#define VKB_BENCH_BENCHDATA_H

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace vkbbench {

inline constexpr const char* k4jsv = "/usr/lib/python3/dist-packages/pdbfixer/tests/data/4JSV.pdb";
inline constexpr const char* k4jsvPackage = "python3-pdbfixer";
inline constexpr const char* k1s40gz = "/usr/share/doc/theseus/examples/1s40.pdb.gz";
inline constexpr const char* k1s40gzPackage = "theseus-examples";
inline constexpr const char* k2hhb = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";
inline constexpr const char* k2hhbPackage = "emboss-test";
// rdkit-data's SD file of 163 records, which several benchmarks repeat.
inline constexpr const char* kBzrSdf = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";

// Writes the text file sample copies times over into to; the number of
// lines written, or -1 when the sample cannot be read.
inline long long writeCopies(const char* sample, int copies, const std::string& to) {
  std::ifstream in(sample);
  if (!in) return -1;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(to);
  for (int i = 0; i < copies; ++i) out << text;
  long long lines = 0;
  for (char c : text)
    if (c == '\n') ++lines;
  return out ? lines * copies : -1;
}

// Ends the program with status 1 when path cannot be read.
inline void requireData(const char* path, const char* package) {
  if (access(path, R_OK) == 0) return;
  std::fprintf(stderr, "%s is missing: scripts/setup installs it with %s\n", path, package);
  std::exit(1);
}

// Stops the benchmark when the peer program at path is not installed.
inline void requireProgram(const char* path, const char* package) {
  if (access(path, X_OK) == 0) return;
  std::fprintf(stderr, "%s is missing: scripts/setup installs it with %s\n", path, package);
  std::exit(1);
}

// The program name of the build beside this benchmark (relative to the
// bench folder, e.g. "../vkb" for the console), or "" when it is not built.
inline std::string besideBench(const char* name) {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  const std::string self(path, static_cast<size_t>(n));
  const std::string candidate = self.substr(0, self.find_last_of('/') + 1) + name;
  return access(candidate.c_str(), X_OK) == 0 ? candidate : std::string();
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

// Runs command once and returns the seconds of its last line that key
// reads (a scanf format whose first conversion is those seconds), or -1
// when no line does or the command does not start. Every line goes to
// onLine as well (the peer's further figures).
template <class OnLine>
double peerSeconds(const std::string& command, const char* key, OnLine&& onLine) {
  FILE* p = popen(command.c_str(), "r");
  double seconds = -1;
  char line[512];
  while (p && std::fgets(line, sizeof line, p)) {
    std::sscanf(line, key, &seconds);
    onLine(line);
  }
  if (p) pclose(p);
  return seconds;
}
inline double peerSeconds(const std::string& command, const char* key) {
  return peerSeconds(command, key, [](const char*) {});
}

// Times a peer run as a whole command: each iteration runs command and
// takes the seconds of its key line ("SECONDS %lf" unless given), the
// peer's own clock around the call being compared (interpreter start and
// file loading excluded). Every line goes to onLine as well (further
// figures such as "ROWS %d"). A run without that line stops the benchmark
// with failure.
template <class OnLine>
void timePeer(benchmark::State& state, const std::string& command, const char* failure, OnLine&& onLine,
              const char* key = "SECONDS %lf") {
  for (auto _ : state) {
    const double seconds = peerSeconds(command, key, onLine);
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

// What a peer child used by the kernel's account (wait4): its user and
// system CPU seconds, its start and file reading included, and its largest
// resident size in kilobytes. ok is false when it could not be started or
// waited for, or did not exit with status 0.
struct PeerChild {
  bool ok = false;
  double seconds = 0;
  long maxKb = 0;
};

// Waits for the child pid (a failed fork's -1 gives a failed run).
inline PeerChild waitPeer(pid_t pid) {
  PeerChild c;
  int status = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return c;
  c.ok = true;
  c.seconds = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
  c.maxKb = ru.ru_maxrss;
  return c;
}

// Runs argv (its program found on PATH) as a child sharing this process's
// output, started by posix_spawnp so that no copy of this process's memory
// is made for it, and waits for it.
inline PeerChild spawnPeer(const std::vector<std::string>& argv, bool quiet = false) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // quiet: its standard output and errors on /dev/null.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (quiet) {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int r = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return r == 0 ? waitPeer(pid) : PeerChild();
}

// The CPU seconds this process has used.
inline double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace vkbbench

#endif
