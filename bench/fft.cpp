// The crystallographic FFT kernels on 3-D real maps of 128^3 and
// 90 x 40 x 48 points (x fastest): the real-to-Hermitian transform made of
// realft along x and cmplft along y and z through layout records, against
// FFTW's single-precision r2c plan (FFTW_ESTIMATE) and numpy.fft.rfftn
// (timed inside /usr/bin/python3) in the same run. Prints numpy's time over
// ours (goal at least 1) and FFTW's over ours (goal at least 0.4), and the
// largest difference of our spectrum from FFTW's over the rms of its terms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/maps/fftkernels.h"

#ifdef VKB_HAVE_FFTW
#include <fftw3.h>
#endif

namespace fftbench {

std::string home;

struct Map {
  int nx, ny, nz;
  std::vector<float> values;  // nz sections of ny rows of nx, x fastest
  std::string file;           // the values as raw floats for the peer
  long row() const { return nx + 2; }
  long block() const { return static_cast<long>(nz) * ny * row(); }
};

Map cube{128, 128, 128, {}, {}}, ejg{90, 40, 48, {}, {}};

// Density-like values: a few Gaussian blobs on a little noise.
void generate(Map& m, unsigned seed) {
  m.values.assign(static_cast<size_t>(m.nx) * m.ny * m.nz, 0.f);
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 65536.0;
  };
  for (auto& v : m.values) v = static_cast<float>(0.05 * next());
  for (int b = 0; b < 12; b++) {
    const double cx = next() * m.nx, cy = next() * m.ny, cz = next() * m.nz, w = 0.05 + 0.1 * next();
    for (int k = 0; k < m.nz; k++)
      for (int j = 0; j < m.ny; j++)
        for (int i = 0; i < m.nx; i++) {
          const double d = (i - cx) * (i - cx) + (j - cy) * (j - cy) + (k - cz) * (k - cz);
          if (d * w < 30) m.values[(static_cast<size_t>(k) * m.ny + j) * m.nx + i] += static_cast<float>(std::exp(-w * d));
        }
  }
  m.file = home + "/map_" + std::to_string(m.nx) + ".raw";
  FILE* f = std::fopen(m.file.c_str(), "wb");
  if (f) {
    std::fwrite(m.values.data(), 4, m.values.size(), f);
    std::fclose(f);
  }
}

// The map's rows into the work block, each row padded by two floats for
// the n + 1 complex values realft leaves.
void load(const Map& m, float* work) {
  for (long r = 0; r < static_cast<long>(m.ny) * m.nz; r++)
    std::memcpy(work + r * m.row(), m.values.data() + r * m.nx, 4 * m.nx);
}

// realft along x (interleaved pairs, one line per row), then cmplft along
// y and along z over the nx/2 + 1 complex values of every row.
bool transform(const Map& m, float* work) {
  const int row = static_cast<int>(m.row()), plane = row * m.ny, total = static_cast<int>(m.block());
  const int alongX[5] = {total, 2, total, total, row};
  const int alongY[5] = {total, row, plane, row, 2};
  const int alongZ[5] = {plane, plane, row, row, 2};
  return realft(work - 1, work, m.nx / 2, alongX) && cmplft(work - 1, work, m.ny, alongY) &&
         cmplft(work - 1, work, m.nz, alongZ);
}

void ours(benchmark::State& state, const Map& m) {
  std::vector<float> work(m.block());
  for (auto _ : state) {
    state.PauseTiming();
    load(m, work.data());
    state.ResumeTiming();
    if (!transform(m, work.data())) state.SkipWithError("transform failed");
    benchmark::DoNotOptimize(work.data());
  }
}
void OursCube(benchmark::State& s) { ours(s, cube); }
void OursEjg(benchmark::State& s) { ours(s, ejg); }
BENCHMARK(OursCube)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursEjg)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VKB_HAVE_FFTW
void fftw(benchmark::State& state, const Map& m) {
  std::vector<float> in(m.values);
  const size_t half = static_cast<size_t>(m.nz) * m.ny * (m.nx / 2 + 1);
  fftwf_complex* out = fftwf_alloc_complex(half);
  fftwf_plan plan = fftwf_plan_dft_r2c_3d(m.nz, m.ny, m.nx, in.data(), out, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(out);
}
void FftwCube(benchmark::State& s) { fftw(s, cube); }
void FftwEjg(benchmark::State& s) { fftw(s, ejg); }
BENCHMARK(FftwCube)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FftwEjg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest difference of our spectrum from FFTW's over the rms of its
// terms (the origin term alone would hide the errors of the small ones).
double differenceFromFftw(const Map& m) {
  std::vector<float> in(m.values), work(m.block());
  const int hx = m.nx / 2 + 1;
  fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(m.nz) * m.ny * hx);
  fftwf_plan plan = fftwf_plan_dft_r2c_3d(m.nz, m.ny, m.nx, in.data(), out, FFTW_ESTIMATE);
  fftwf_execute(plan);
  load(m, work.data());
  transform(m, work.data());
  double e = 0, sum = 0;
  for (long r = 0; r < static_cast<long>(m.ny) * m.nz; r++)
    for (int k = 0; k < hx; k++) {
      const fftwf_complex& f = out[r * hx + k];
      const float* w = work.data() + r * m.row() + 2 * k;
      e = std::max(e, static_cast<double>(std::hypot(w[0] - f[0], w[1] - f[1])));
      sum += static_cast<double>(f[0]) * f[0] + static_cast<double>(f[1]) * f[1];
    }
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  return e / std::sqrt(sum / (static_cast<double>(m.ny) * m.nz * hx));
}
#endif

// numpy.fft.rfftn of the same map in one python process per iteration; the
// median of five transforms after a first one, measured inside python.
const char* kNumpyScript =
    "import sys, time, numpy as np\n"
    "nx, ny, nz = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
    "a = np.fromfile(sys.argv[1], dtype=np.float32).reshape(nz, ny, nx)\n"
    "np.fft.rfftn(a)\n"
    "t = []\n"
    "for _ in range(5):\n"
    "    s = time.perf_counter()\n"
    "    np.fft.rfftn(a)\n"
    "    t.append(time.perf_counter() - s)\n"
    "print('SECONDS %.9f' % sorted(t)[2])\n";

void numpy(benchmark::State& state, const Map& m) {
  const std::string script = home + "/rfftn.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (f) std::fputs(kNumpyScript, f), std::fclose(f);
  const std::string command = "/usr/bin/python3 '" + script + "' '" + m.file + "' " + std::to_string(m.nx) + " " +
                              std::to_string(m.ny) + " " + std::to_string(m.nz);
  vkbbench::timePeer(state, command, "numpy failed (python3-numpy under /usr/bin/python3)");
}
void NumpyCube(benchmark::State& s) { numpy(s, cube); }
void NumpyEjg(benchmark::State& s) { numpy(s, ejg); }
BENCHMARK(NumpyCube)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(NumpyEjg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace fftbench

int main(int argc, char** argv) {
  if (!vkbbench::startShell("fft", &fftbench::home)) return 1;
  vkbbench::silence(false);
  fftbench::generate(fftbench::cube, 7);
  fftbench::generate(fftbench::ejg, 11);
#ifdef VKB_HAVE_FFTW
  std::printf("largest difference from FFTW over the rms of its terms: 128^3 %.2g, 90x40x48 %.2g\n",
              fftbench::differenceFromFftw(fftbench::cube), fftbench::differenceFromFftw(fftbench::ejg));
#else
  std::printf("FFTW (libfftw3-dev) was not found when this benchmark was built: its runs are left out\n");
#endif
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  vkbbench::ratio(rep, "numpy rfftn over ours, 128^3", "NumpyCube/iterations:3/manual_time", "OursCube/real_time",
                  ">= 1");
  vkbbench::ratio(rep, "numpy rfftn over ours, 90x40x48", "NumpyEjg/iterations:3/manual_time", "OursEjg/real_time",
                  ">= 1");
  vkbbench::ratio(rep, "FFTW r2c over ours, 128^3", "FftwCube/real_time", "OursCube/real_time", ">= 0.4");
  vkbbench::ratio(rep, "FFTW r2c over ours, 90x40x48", "FftwEjg/real_time", "OursEjg/real_time", ">= 0.4");
  benchmark::Shutdown();
  return 0;
}
