// make factor of a 128^3 P1 map (a 64 A cube of density-like values) at
// 2 A: the transform and the table of the reflections inside the sphere,
// against numpy (rfftn and the same table gathered with array operations)
// and gemmi's transform_map_to_f_phi, both timed inside /usr/bin/python3
// in the same run. Prints their times over ours (goal: at least 1 each);
// the transform driver alone is timed too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/maps/sftransforms.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace sfbench {

const int kN = 128;
const double kCell = 64, kResolution = 2;
std::string home, raw;
std::vector<float> values;  // the map's values, put back before each run

S_VAMP* benchMap() {
  int index = -1;
  return fnimna("m_bench", &index) == WD_MAP && index >= 0 ? &sh->vamp[index] : nullptr;
}

// Gaussian blobs of atom width on a little noise, the map's own order.
void fill(S_VAMP* m) {
  values.assign(static_cast<size_t>(kN) * kN * kN, 0);
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0; };
  for (float& v : values) v = static_cast<float>(0.01 * next());
  const double step = kCell / kN;
  for (int a = 0; a < 400; a++) {
    const double c[3] = {next() * kN, next() * kN, next() * kN};
    for (int dz = -4; dz <= 4; dz++)
      for (int dy = -4; dy <= 4; dy++)
        for (int dx = -4; dx <= 4; dx++) {
          const double r2 = (dx * dx + dy * dy + dz * dz) * step * step;
          const int x = (static_cast<int>(c[0]) + dx + kN) % kN, y = (static_cast<int>(c[1]) + dy + kN) % kN,
                    z = (static_cast<int>(c[2]) + dz + kN) % kN;
          values[(static_cast<size_t>(z) * kN + y) * kN + x] += static_cast<float>(std::exp(-r2 / 0.6));
        }
  }
  std::memcpy(m->grid, values.data(), values.size() * sizeof(float));
}

void OursMakeFactor(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    S_VAMP* m = benchMap();
    if (m) std::memcpy(m->grid, values.data(), values.size() * sizeof(float));
    state.ResumeTiming();
    if (!m || !vkbbench::run("make factor m_bench \"fb\" 2. delete")) state.SkipWithError("make factor");
  }
}
BENCHMARK(OursMakeFactor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The transform driver alone with the limits of 2 A, for the share of the
// table in make factor.
void OursTransformOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    S_VAMP* m = benchMap();
    if (m) std::memcpy(m->grid, values.data(), values.size() * sizeof(float));
    state.ResumeTiming();
    if (!m || !map2factor001(m, 32, 32, 32)) state.SkipWithError("map2factor001");
  }
}
BENCHMARK(OursTransformOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One python process per iteration; the median of five timed repeats.
void peer(benchmark::State& state, const char* body, const char* what) {
  const std::string script = home + "/peer_" + what + ".py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) {
    state.SkipWithError("peer script");
    return;
  }
  std::fprintf(f,
               "import sys, time\nimport numpy as np\n"
               "n, a, d = %d, %.9g, %.9g\n"
               "rho = np.fromfile(sys.argv[1], dtype=np.float32).reshape(n, n, n)\n"
               "t = []\n"
               "for rep in range(6):\n"
               "    t0 = time.perf_counter()\n"
               "%s"
               "    t.append(time.perf_counter() - t0)\n"
               "print('ROWS %%d' %% rows)\n"
               "print('SECONDS %%.9f' %% sorted(t[1:])[2])\n",
               kN, kCell, kResolution, body);
  std::fclose(f);
  const std::string command = "/usr/bin/python3 '" + script + "' '" + raw + "'";
  vkbbench::timePeer(state, command, "the peer failed (numpy, python3-gemmi under /usr/bin/python3)",
                     [&](const char* line) {
                       int rows = 0;
                       if (std::sscanf(line, "ROWS %d", &rows) == 1) state.counters["rows"] = rows;
                     });
}

// rfftn with the real transform along z (axes z, y, x of the stored map),
// F = (V/N) conj; the table: h and k from -max, l from 0, inside the
// sphere, h outermost.
const char* kNumpy =
    "    f = np.conj(np.fft.rfftn(rho, axes=(2, 1, 0))) * (a ** 3 / n ** 3)\n"
    "    m = int(a / d)\n"
    "    h = np.arange(-m, m + 1)\n"
    "    l = np.arange(0, m + 1)\n"
    "    H, K, L = np.meshgrid(h, h, l, indexing='ij')\n"
    "    inside = (H * H + K * K + L * L) / (a * a) <= 1 / (d * d)\n"
    "    hh, kk, ll = H[inside], K[inside], L[inside]\n"
    "    c = f[ll, kk % n, hh % n]\n"
    "    ac, bc, fc = c.real.astype(np.float64), c.imag.astype(np.float64), np.abs(c).astype(np.float64)\n"
    "    rows = len(hh)\n";

const char* kGemmi =
    "    import gemmi\n"
    "    g = gemmi.FloatGrid(np.ascontiguousarray(rho.transpose()), gemmi.UnitCell(a, a, a, 90, 90, 90),\n"
    "                        gemmi.find_spacegroup_by_name('P1'))\n"
    "    t0 = time.perf_counter()\n"
    "    sf = gemmi.transform_map_to_f_phi(g, half_l=True)\n"
    "    rows = sf.array.size\n";

void NumpyFactors(benchmark::State& s) { peer(s, kNumpy, "numpy"); }
void GemmiFactors(benchmark::State& s) { peer(s, kGemmi, "gemmi"); }
BENCHMARK(NumpyFactors)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(GemmiFactors)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace sfbench

int main(int argc, char** argv) {
  namespace sb = sfbench;
  if (!vkbbench::startShell("sfactor", &sb::home)) return 1;
  vkbbench::silence(true);
  if (!vkbbench::run("make map {64. 64. 64.} {128 128 128} name=\"m_bench\"")) return 1;
  S_VAMP* m = sb::benchMap();
  if (!m) return 1;
  sb::fill(m);
  sb::raw = sb::home + "/map.raw";
  FILE* f = std::fopen(sb::raw.c_str(), "wb");
  if (!f) return 1;
  std::fwrite(sb::values.data(), sizeof(float), sb::values.size(), f);
  std::fclose(f);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\ntheir time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "numpy rfftn and table over make factor", "NumpyFactors/iterations:3/manual_time",
                  "OursMakeFactor/iterations:5/real_time", ">= 1");
  vkbbench::ratio(rep, "gemmi transform_map_to_f_phi over make factor", "GemmiFactors/iterations:3/manual_time",
                  "OursMakeFactor/iterations:5/real_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
