// read column group on a generated whitespace file of 1,000,000 rows (an
// integer, two reals, an integer, a text and an integer column that turns
// to text in its last row) through the command loop, against numpy's
// loadtxt of the same file (text dtype for the text and the mixed column)
// timed inside /usr/bin/python3 around the call alone. Each side runs
// --repetitions=N times (default 3); the medians and their ratio (goal:
// ours at least as fast, numpy / ours >= 1) are printed. Nothing here fails
// a build.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

const int kRows = 1000000;

std::string makeFile(const std::string& dir) {
  std::string path = dir + "/bench.col";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "#>-id---x---y---n---name---late-\n");
  for (int i = 0; i < kRows; i++) {
    std::fprintf(f, "%d %.3f %.4f %d w%d ", i + 1, (i * 7919LL % 100000) / 100.0,
                 (i * 104729LL % 100000) / 1000.0 - 50, i % 97 - 40, i % 1013);
    if (i + 1 < kRows) std::fprintf(f, "%d\n", i % 31);
    else std::fprintf(f, "last\n");
  }
  std::fclose(f);
  return path;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// numpy's times, one a line, printed by the peer script; empty when it
// cannot run.
std::vector<double> numpyTimes(const std::string& dir, const std::string& path, int repetitions) {
  std::string py = dir + "/peer.py", out = dir + "/peer.out";
  FILE* f = std::fopen(py.c_str(), "w");
  std::fprintf(f,
               "import sys, time, numpy\n"
               "kinds = [('id', 'i8'), ('x', 'f8'), ('y', 'f8'), ('n', 'i8'), ('name', 'U16'), ('late', 'U16')]\n"
               "for _ in range(int(sys.argv[2])):\n"
               "    a = time.perf_counter()\n"
               "    t = numpy.loadtxt(sys.argv[1], dtype=kinds, comments='#')\n"
               "    b = time.perf_counter()\n"
               "    assert len(t) == %d\n"
               "    print(b - a)\n",
               kRows);
  std::fclose(f);
  std::string command = "/usr/bin/python3 " + py + " " + path + " " + std::to_string(repetitions) + " > " + out;
  std::vector<double> times;
  if (std::system(command.c_str()) != 0) return times;
  FILE* in = std::fopen(out.c_str(), "r");
  double t;
  while (in && std::fscanf(in, "%lf", &t) == 1) times.push_back(t);
  if (in) std::fclose(in);
  return times;
}

// Our read, -1 when the table is not as it should be.
double oursOnce(const std::string& path) {
  std::string command = "read column group \"" + path + "\" mute\n";
  auto a = std::chrono::steady_clock::now();
  if (oecmbf(msncpy(command.c_str(), -1), 0) != 1) return -1;
  vkEnterLoop(0);
  auto b = std::chrono::steady_clock::now();
  int index = -1;
  bool made = fnimna("bench", &index) == WD_TABLE && sh->vatb[index].nRow == kRows &&
              fnimna("bench.late", nullptr) == WD_SARRAY;
  oecmbf(msncpy("delete bench\n", -1), 0);
  vkEnterLoop(0);
  return made ? seconds(a, b) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 3;
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "--repetitions=", 14) == 0) repetitions = std::max(1, std::atoi(argv[i] + 14));
  char pattern[] = "/tmp/bench_read_columns_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string dir = pattern;
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  std::string path = makeFile(dir);
  std::vector<double> peer = numpyTimes(dir, path, repetitions);

  if (!createShell() || !vkit()) return 1;
  sh->fpou = std::fopen("/dev/null", "w");
  std::vector<double> ours;
  for (int r = 0; r < repetitions; r++) {
    double t = oursOnce(path);
    if (t < 0) {
      std::printf("read column group did not make the table\n");
      return 1;
    }
    ours.push_back(t);
    std::printf("read column group, run %d: %.3f s\n", r + 1, t);
  }
  for (size_t r = 0; r < peer.size(); r++) std::printf("numpy.loadtxt, run %zu: %.3f s\n", r + 1, peer[r]);
  double a = median(ours), b = median(peer);
  std::printf("read column group: %d rows x 6 columns, median %.3f s\n", kRows, a);
  if (peer.empty()) std::printf("numpy.loadtxt: not run (python3-numpy missing)\n");
  else std::printf("numpy.loadtxt: median %.3f s\nratio numpy / read column group: %.2f (goal >= 1)\n", b, b / a);
  deleteShell();
  std::string clean = "rm -rf '" + dir + "'";
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
