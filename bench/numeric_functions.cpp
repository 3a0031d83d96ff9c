// Smoothing, Laplacian and contour built-in functions against scipy on the
// same data, as ratios in one run: Smooth(R 7) of 10^6 reals against
// ndimage.uniform_filter1d(size=7, mode='nearest'); the seven-point map
// Smooth and the Laplacian of a 128^3 map against ndimage.convolve with
// each stencil. Contour of a 1000 x 1000 matrix at 10 levels is reported in
// seconds (target 1.5 s; no peer).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/benchlines.h"
#include "bench/ratio.h"
#include "engine/util/vkalloc.h"         // new_mt

namespace {

// Compares smoothing and Laplacian commands of the shell with scipy on identical input, and times
// contouring alone. The inputs are made once as shell variables; the array and the map are also
// written as raw files, which a generated python script reads. Each benchmark then sends one
// command line to the shell or runs the script with a word choosing the operation, and both sides
// report manual time. The shell must be started first, because it supplies the directory that the
// files go to. At the end the peer's times are divided by ours.
const int kReals = 1000000;
const int kSide = 128;
const int kMatrix = 1000;

std::string home;

bool writeRaw(const std::string& path, const void* data, size_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, bytes, f) == bytes;
  // The file is closed even after a short write, and a failing close also counts as failure, since
  // buffered data may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

// The real array R: a noisy wave, also written raw for the peer.
bool makeReals() {
  std::mt19937_64 rng(7);
  std::normal_distribution<double> noise(0.0, 0.3);
  std::vector<double> r(kReals);
  // One wave spans about 6,283 elements (2 pi / 0.001), so a window of 7 mostly averages the
  // noise. The fixed seed repeats the same array in each run.
  for (int i = 0; i < kReals; i++) r[i] = std::sin(i * 1e-3) + noise(rng);
  // The file holds bare doubles without a header, which is what the script's float64 read expects.
  return vkbbench::realArray("R", r) && writeRaw(home + "/r.bin", r.data(), sizeof(double) * kReals);
}

// The map m_g: 128^3 floats of a density-like field with noise, unit grid
// steps (a cell of 128 A over 128 intervals, skew matrix left empty).
bool makeMap() {
  const long long n = 1LL * kSide * kSide * kSide;
  int index = -1;
  if (!mkshva("m_g", WD_MAP, &index) || index < 0) return false;
  S_VAMP* m = &sh->vamp[index];
  // A header of 1024 bytes and 4 bytes per node: 128^3 = 2,097,152 nodes make 8,389,632 bytes.
  const long long bytes = 1024 + 4 * n;
  // Zeroed memory matters here: the header words not set below stay 0.
  m->fi = std::calloc(static_cast<size_t>(bytes), 1);
  if (!m->fi) return false;
  m->bytes = bytes;
  m->layers = 1;
  // The grid points into the block held by fi, so it must not be freed on its own.
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int* h = static_cast<int*>(m->fi);
  // Both pointers view the same header, one word at a time: counts go in as integers, cell lengths
  // and angles as floats.
  float* hf = static_cast<float*>(m->fi);
  h[0] = h[1] = h[2] = kSide, h[3] = 2;
  h[7] = h[8] = h[9] = kSide;
  hf[10] = hf[11] = hf[12] = static_cast<float>(kSide);
  hf[13] = hf[14] = hf[15] = 90.f;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  for (long long p = 0; p < n; p++) {
    // x runs fastest, then y, then z: p = 16,513 is 1 + 128 + 16,384, so x = y = z = 1. In numpy's
    // default order x becomes the last axis, which makes no difference to stencils that are
    // symmetric in the three axes.
    const int x = static_cast<int>(p % kSide), y = static_cast<int>(p / kSide % kSide),
              z = static_cast<int>(p / kSide / kSide);
    m->grid[p] = std::sin(x * 0.2f) * std::cos(y * 0.15f) + 0.3f * std::sin(z * 0.1f) + noise(rng);
  }
  // Only the nodes are written, without the header, so the script can reshape the file directly.
  return writeRaw(home + "/map.bin", m->grid, sizeof(float) * n);
}

// The matrix M_c of 1000 x 1000 floats: crossing waves with many closed
// lines at every level.
bool makeMatrix() {
  int index = -1;
  if (!mkshva("M_c", WD_MATRIX, &index) || index < 0) return false;
  S_VAMT* m = &sh->vamt[index];
  m->mt = reinterpret_cast<float**>(new_mt(kMatrix, kMatrix, sizeof(float)));
  if (!m->mt) return false;
  m->rows = m->cols = kMatrix;
  // The waves repeat after about 314 rows and 209 columns, so the matrix holds several periods
  // each way. No raw copy is written, as the contour has no peer.
  for (int i = 0; i < kMatrix; i++)
    for (int j = 0; j < kMatrix; j++) m->mt[i][j] = std::sin(i * 0.02f) * std::cos(j * 0.03f);
  return true;
}

bool writePeer() {
  std::FILE* peer = std::fopen((home + "/peer.py").c_str(), "w");
  if (!peer) return false;
  // The text goes through fputs, so its percent signs stand single; a printf call would need them
  // doubled. The reshape to 128 is literal and must follow kSide. Both files are loaded before the
  // clock starts. The smoothing weights sum to 1 (0.5 + 6/12) and the Laplacian weights to 0 (6 -
  // 6). Any word other than window or smooth selects the Laplacian.
  std::fputs("import sys, time\n"
             "import numpy as np\n"
             "from scipy import ndimage\n"
             "r = np.fromfile(sys.argv[1] + '/r.bin', dtype=np.float64)\n"
             "g = np.fromfile(sys.argv[1] + '/map.bin', dtype=np.float32).reshape(128, 128, 128)\n"
             "faces = np.zeros((3, 3, 3))\n"
             "for d in ((0, 1, 1), (2, 1, 1), (1, 0, 1), (1, 2, 1), (1, 1, 0), (1, 1, 2)):\n"
             "    faces[d] = 1.0\n"
             "smooth = faces / 12.0\n"
             "smooth[1, 1, 1] = 0.5\n"
             "lap = faces.copy()\n"
             "lap[1, 1, 1] = -6.0\n"
             "what = sys.argv[2]\n"
             "t0 = time.perf_counter()\n"
             "if what == 'window':\n"
             "    out = ndimage.uniform_filter1d(r, 7, mode='nearest')\n"
             "elif what == 'smooth':\n"
             "    out = ndimage.convolve(g, smooth, mode='nearest')\n"
             "else:\n"
             "    out = ndimage.convolve(g, lap, mode='nearest')\n"
             "print('SECONDS %f' % (time.perf_counter() - t0))\n"
             "print('COUNT %d' % out.size)\n",
             peer);
  return std::fclose(peer) == 0;
}

using vkbbench::intSetting;
using vkbbench::timeLine;

// The word in what becomes the script's second argument, after the directory; expected is the
// element count of the result, which the script prints on its COUNT line.
void peerRun(benchmark::State& state, const char* what, long long expected) {
  vkbbench::timePeerCount(state, home + "/peer.py", home, what, expected, "the peer needs python3-scipy");
}

const long long kNodes = 1LL * kSide * kSide * kSide;

void OursWindow(benchmark::State& state) {
  // The check asks the shell for the length of S: smoothing must return as many reals as it was
  // given.
  timeLine(state, "S = Smooth(R 7)\n", [] { return vkbbench::run("n = Nof(S)\n") && intSetting("n") == kReals; });
}
BENCHMARK(OursWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
void PeerWindow(benchmark::State& state) { peerRun(state, "window", kReals); }
BENCHMARK(PeerWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void OursMapSmooth(benchmark::State& state) {
  // The callback accepts any outcome, so the size of the resulting map is not compared here.
  timeLine(state, "m_s = Smooth(m_g)\n", [] { return true; });
}
BENCHMARK(OursMapSmooth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
void PeerMapSmooth(benchmark::State& state) { peerRun(state, "smooth", kNodes); }
BENCHMARK(PeerMapSmooth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void OursLaplacian(benchmark::State& state) {
  timeLine(state, "m_l = Laplacian(m_g)\n", [] { return true; });
}
BENCHMARK(OursLaplacian)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
void PeerLaplacian(benchmark::State& state) { peerRun(state, "laplacian", kNodes); }
BENCHMARK(PeerLaplacian)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void OursContour(benchmark::State& state) {
  timeLine(state, "T_c = Contour(M_c 10)\n", [] { return true; });
}
BENCHMARK(OursContour)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("numeric_functions", &home)) return 1;
  vkbbench::silence(false);
  // The order counts: home is already filled by startShell, and the first failing step stops the
  // rest.
  if (!makeReals() || !makeMap() || !makeMatrix() || !writePeer()) {
    std::fprintf(stderr, "the inputs could not be made\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours (scipy.ndimage):\n");
  // These strings must match the registered names with their suffixes; changing Iterations(5) or
  // UseManualTime above means changing them here too.
  vkbbench::ratio(rep, "Smooth(R 7), 10^6 reals (uniform_filter1d)", "PeerWindow/iterations:5/manual_time",
                  "OursWindow/iterations:5/manual_time", ">= 1");
  vkbbench::ratio(rep, "Smooth of a 128^3 map (convolve)", "PeerMapSmooth/iterations:5/manual_time",
                  "OursMapSmooth/iterations:5/manual_time", ">= 1");
  vkbbench::ratio(rep, "Laplacian of a 128^3 map (convolve)", "PeerLaplacian/iterations:5/manual_time",
                  "OursLaplacian/iterations:5/manual_time", ">= 1");
  // The time is in nanoseconds, so 1.5e9 would print as 1.500 s. Without a positive time, as when
  // a filter leaves the contour out, the line is not printed.
  const double t = rep.time("OursContour/iterations:3/manual_time");
  if (t > 0) std::printf("  %-44s %8.3f s (target <= 1.5)\n", "Contour(M 10) of 1000 x 1000", t / 1e9);
  return 0;
}
