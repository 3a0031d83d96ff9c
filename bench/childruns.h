// Peer programs run as children for end-to-end rows: their wall and CPU
// times and peak resident sizes. A child's peak resident size starts at the
// resident size of the process it was forked from (the kernel carries it
// over the exec), so the children are started by a launcher forked at the
// very beginning, while the benchmark is still small: startLauncher first,
// then runChild for each run, stopLauncher at the end.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"  // waitPeer

namespace vkbbench {

struct Child {
  double cpu = -1;    // user and system seconds, < 0 when it failed
  double wall = 0;    // seconds from the fork to the child's end
  double peakMb = 0;  // largest resident size in megabytes
};

inline double monotonicNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

namespace launch {

inline int toLauncher = -1, fromLauncher = -1;
inline pid_t launcher = -1;

inline bool readAll(int fd, void* to, size_t n) {
  char* p = static_cast<char*>(to);
  while (n > 0) {
    ssize_t k = read(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

inline bool writeAll(int fd, const void* from, size_t n) {
  const char* p = static_cast<const char*>(from);
  while (n > 0) {
    ssize_t k = write(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// Runs argv as a child with its output sent to /dev/null.
inline Child spawnChild(const std::vector<std::string>& argv) {
  Child c;
  const double start = monotonicNow();
  pid_t pid = fork();
  if (pid < 0) return c;
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1), dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  const PeerChild run = waitPeer(pid);
  c.wall = monotonicNow() - start;
  if (!run.ok) return c;
  c.cpu = run.seconds;
  c.peakMb = run.maxKb / 1024.0;
  return c;
}

// Reads requests (the arguments, each ended by a NUL, then an empty one)
// and answers each with a Child.
[[noreturn]] inline void launcherLoop(int in, int out) {
  std::vector<std::string> argv;
  std::string word;
  char ch;
  while (readAll(in, &ch, 1)) {
    if (ch) {
      word += ch;
      continue;
    }
    if (!word.empty()) {
      argv.push_back(word);
      word.clear();
      continue;
    }
    Child c = spawnChild(argv);
    argv.clear();
    if (!writeAll(out, &c, sizeof c)) break;
  }
  _exit(0);
}

}  // namespace launch

// Forks the launcher; false when it could not start.
inline bool startLauncher() {
  using namespace launch;
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(down[1]);
    close(up[0]);
    launcherLoop(down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);
  launcher = pid;
  toLauncher = down[1];
  fromLauncher = up[0];
  return true;
}

// One run of argv through the launcher; cpu < 0 when it failed.
inline Child runChild(const std::vector<std::string>& argv) {
  using namespace launch;
  Child c;
  std::string request;
  for (const std::string& a : argv) request += a + '\0';
  request += '\0';
  if (toLauncher < 0 || !writeAll(toLauncher, request.data(), request.size()) ||
      !readAll(fromLauncher, &c, sizeof c))
    c.cpu = -1;
  return c;
}

// The launcher ends at the end of its requests.
inline void stopLauncher() {
  using namespace launch;
  if (toLauncher < 0) return;
  close(toLauncher);
  waitpid(launcher, nullptr, 0);
  toLauncher = -1;
}

// The samples of all repetitions of a row, one per round.
struct Samples {
  std::vector<double> cpu, wall, peak;
  void add(const Child& c) {
    cpu.push_back(c.cpu);
    wall.push_back(c.wall);
    peak.push_back(c.peakMb);
  }
};

// Runs argv once per iteration of the benchmark state st, adds each run to
// samples and gives the iteration the child's wall seconds (its CPU seconds
// when byCpu); a child that failed ends the benchmark with an error.
template <class State>
void timeChildRuns(State& st, const std::vector<std::string>& argv, Samples& samples, bool byCpu = false) {
  for (auto _ : st) {
    const Child c = runChild(argv);
    if (c.cpu < 0) {
      st.SkipWithError("the child failed");
      return;
    }
    samples.add(c);
    st.SetIterationTime(byCpu ? c.cpu : c.wall);
  }
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The heading of a table of sample rows, labels `width` wide.
inline void printSampleHeading(int width) {
  std::printf("  %-*s %9s %9s %9s\n", width, "", "wall ms", "CPU ms", "peak MB");
}

// One row: the label and the medians of wall and CPU time and peak size.
inline void printSampleRow(int width, const std::string& what, const Samples& s) {
  std::printf("  %-*s %9.1f %9.1f %9.1f\n", width, what.c_str(), 1e3 * median(s.wall), 1e3 * median(s.cpu),
              median(s.peak));
}

}  // namespace vkbbench
