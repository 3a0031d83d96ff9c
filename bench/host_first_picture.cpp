// The first picture a user sees: vkb-host started on an 800x600 element
// whose src is 4JSV of python3-pdbfixer (1.9 MB, streamed from the local
// file), on two cores, and the X server named by DISPLAY polled until the
// element shows the picture (the grey frame with its progress text gone,
// the default display's colours in). The peer is the same host on a
// one-residue entry measured in the same run: what starting the host,
// the plug-in and the GL context costs under the present load. Goal: the
// 4JSV picture within 1.5 s of the start. Run it under an X server, as
// tests/xvfb-run.sh bench_host_first_picture. The poller itself keeps off
// the host's two cores.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/benchdata.h"
#include "bench/ratio.h"

namespace hostfirst {

const int kWidth = 800, kHeight = 600;
const double kTimeoutSeconds = 20;

// The page of one run: the element, then enough time to be looked at.
std::string writePage(const std::string& dir, const char* src) {
  std::string page = dir + "/page.txt";
  std::ofstream(page) << "embed width=" << kWidth << " height=" << kHeight << " src=" << src
                      << "\nwait 30000\nquit\n";
  return page;
}

// Starts the host on the page, bound to two cores, in the folder dir;
// answers its process id.
pid_t startHost(const std::string& dir, const std::string& page) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execlp("taskset", "taskset", "-c", "1,2", VKB_HOST, "--plugin", VKB_PLUGIN_SO, "--page",
           page.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void writePpm(XImage* img, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
}

// Whether the element's rectangle at the top left of the screen shows a
// picture: below 10 % of its pixels the grey frame's colour or the host's
// orange behind a plug not yet shown, at least 1 % coloured (not grey,
// black, white or that orange). With VKB_FIRST_PICTURE_PPM set, the
// picture seen is written there, to check what was taken for one.
bool showsPicture(Display* dpy) {
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (!img) return false;
  long grey = 0, coloured = 0;
  for (int y = 0; y < kHeight; y += 2)
    for (int x = 0; x < kWidth; x += 2) {
      unsigned long p = XGetPixel(img, x, y);
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if ((r == 204 && g == 204 && b == 204) || (r == 255 && g == 128 && b == 32)) ++grey;
      else if (std::max({r, g, b}) - std::min({r, g, b}) > 40) ++coloured;
    }
  const long n = (kWidth / 2) * (kHeight / 2);
  const bool seen = grey * 10 < n && coloured * 100 >= n;
  if (const char* ppm = seen ? std::getenv("VKB_FIRST_PICTURE_PPM") : nullptr) writePpm(img, ppm);
  XDestroyImage(img);
  return seen;
}

// The CPU seconds (user and system) the process has used so far, from
// /proc/<pid>/stat; -1 when it cannot be read.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // After the name: state is field 3, utime 14 and stime 15.
  unsigned long utime = 0, stime = 0;
  if (std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                  &utime, &stime) != 2)
    return -1;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void stopHost(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(20000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

// One run per iteration: the wall time from the fork to the first poll
// that sees the picture (polls every 10 ms); the counter host_cpu_s is the
// host's CPU time up to then, slowest_s the slowest run's wall time.
void firstPicture(benchmark::State& state, const char* src) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    state.SkipWithError("no X server (run under tests/xvfb-run.sh)");
    return;
  }
  char tmpl[] = "/tmp/hostfirstXXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = tmpl, page = writePage(dir, src);
  double cpu = 0, slowest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = startHost(dir, page);
    double seconds = 0;
    bool seen = false;
    while (!seen && seconds < kTimeoutSeconds) {
      usleep(10000);
      seen = showsPicture(dpy);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (seen) cpu += cpuSeconds(pid);
    stopHost(pid);
    if (!seen) {
      state.SkipWithError("no picture within the time-out");
      break;
    }
    state.SetIterationTime(seconds);
    slowest = std::max(slowest, seconds);
    usleep(200000);  // the window gone before the next run polls
  }
  if (state.iterations() > 0) {
    state.counters["host_cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["slowest_s"] = slowest;
  }
  XCloseDisplay(dpy);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Binds this process to every core but the host's (1 and 2), when there
// are others.
void keepOffHostCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  CPU_CLR(1, &set);
  CPU_CLR(2, &set);
  if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
}

void Ours4JSV(benchmark::State& state) {
  firstPicture(state, vkbbench::k4jsv);
}

void HostStartSmallEntry(benchmark::State& state) {
  firstPicture(state, VKB_SOURCE_DIR "/examples/ala.pdb");
}

}  // namespace hostfirst

BENCHMARK(hostfirst::HostStartSmallEntry)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(hostfirst::Ours4JSV)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  hostfirst::keepOffHostCores();
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  double ours = rep.time("hostfirst::Ours4JSV/iterations:5/manual_time");
  double small = rep.time("hostfirst::HostStartSmallEntry/iterations:5/manual_time");
  if (ours > 0) {
    std::printf("first picture of 4JSV: %.2f s (goal: at most 1.5 s) %s\n", ours / 1e9,
                ours <= 1.5e9 ? "met" : "not met");
  }
  if (ours > 0 && small > 0) {
    std::printf("of which beyond the small entry's %.2f s: %.2f s\n", small / 1e9, (ours - small) / 1e9);
  }
  benchmark::Shutdown();
  return 0;
}
