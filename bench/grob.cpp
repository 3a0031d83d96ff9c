// Speed of graphics objects: the binary form of a 1,000,000-triangle object
// (500,000 points with normals and colours) written and read, in MB/s
// against the target of 500 MB/s each way; sortUniquePoints on 1,000,000
// points (a grid whose every point is listed twice, slightly moved) against
// 0.5 s; fixGrobNormals on 1,000,000 triangles against 2 s; and the peak
// memory each of the two clean-ups adds, against twice the object's arrays.
// The write and read runs measure memory the allocator hands back again;
// one pass on fresh pages is printed beside them (on a virtual machine the
// first touch of a page can cost more than the copy). Nothing here fails a
// build.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>  // for getrusage
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "bench/ratio.h"
#include "engine/objects/grob/grob.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"

namespace {

constexpr int kColumns = 1000, kRows = 500;  // 500,000 points, 998,002 triangles

float* floats(long long n) { return static_cast<float*>(calloc(static_cast<size_t>(n), sizeof(float))); }

// A wavy grid: two triangles per cell, each point with a normal and a colour.
S_VAGROB* gridObject(int columns, int rows) {
  S_VAGROB* g = static_cast<S_VAGROB*>(calloc(1, sizeof(S_VAGROB)));
  strcpy(g->name, "grid");
  g->npoints = columns * rows;
  g->points = floats(3LL * g->npoints);
  g->norm = floats(3LL * g->npoints);
  g->kr = floats(3LL * g->npoints);
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      long long p = 3LL * (r * columns + c);
      g->points[p] = c * 0.01f, g->points[p + 1] = r * 0.01f, g->points[p + 2] = 0.001f * ((c * 7 + r * 3) % 11);
      g->norm[p + 2] = 1;
      g->kr[p] = (c % 2) * 1.0f, g->kr[p + 1] = 0.5f, g->kr[p + 2] = (r % 3) / 2.0f;
    }
  g->ntr = 2 * (columns - 1) * (rows - 1);
  g->tr = static_cast<int*>(malloc(sizeof(int) * 3 * static_cast<size_t>(g->ntr)));
  int* t = g->tr;
  for (int r = 0; r + 1 < rows; r++)
    for (int c = 0; c + 1 < columns; c++) {
      int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
      // Every other cell is wound the other way, which the fix turns round.
      if ((r + c) % 2) *t++ = a, *t++ = b, *t++ = e, *t++ = a, *t++ = e, *t++ = d;
      else *t++ = a, *t++ = e, *t++ = b, *t++ = a, *t++ = d, *t++ = e;
    }
  return g;
}

void release(S_VAGROB* g) {
  freeGrob(g);
  free(g);
}

S_VAGROB* sample() {
  static S_VAGROB* g = gridObject(kColumns, kRows);
  return g;
}

const std::string& sampleBytes() {
  static const std::string b = [] {
    OBinStream os;
    VekGrob h(sample());
    h.writeBinary(&os);
    return std::string(os.c_str(), static_cast<size_t>(os.length()));
  }();
  return b;
}

// 1,000,000 points: the grid's 500,000, each twice, the copy moved by less
// than the merge tolerance.
S_VAGROB* doubledPoints() {
  S_VAGROB* g = static_cast<S_VAGROB*>(calloc(1, sizeof(S_VAGROB)));
  const S_VAGROB* s = sample();
  g->npoints = 2 * s->npoints;
  g->points = floats(3LL * g->npoints);
  memcpy(g->points, s->points, sizeof(float) * 3 * static_cast<size_t>(s->npoints));
  for (long long i = 0; i < 3LL * s->npoints; i++) g->points[3LL * s->npoints + i] = s->points[i] + 2e-5f;
  g->ntr = s->ntr;
  g->tr = static_cast<int*>(malloc(sizeof(int) * 3 * static_cast<size_t>(g->ntr)));
  for (long long i = 0; i < 3LL * g->ntr; i++) g->tr[i] = s->tr[i] + (i % 2 ? s->npoints : 0);
  return g;
}

S_VAGROB* copyOf(const S_VAGROB* s) {
  S_VAGROB* g = static_cast<S_VAGROB*>(calloc(1, sizeof(S_VAGROB)));
  grob_copy(g, s, false);
  return g;
}

void GrobWrite(benchmark::State& st) {
  VekGrob h(sample());
  for (auto _ : st) {
    OBinStream os;
    benchmark::DoNotOptimize(h.writeBinary(&os));
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(sampleBytes().size()));
}
BENCHMARK(GrobWrite)->Unit(benchmark::kMillisecond)->MinTime(2);

void GrobRead(benchmark::State& st) {
  const std::string& b = sampleBytes();
  for (auto _ : st) {
    IBinStream is(b.data(), static_cast<int64_t>(b.size()));
    VekGrob h;
    benchmark::DoNotOptimize(h.readBinary(&is));
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(b.size()));
}
BENCHMARK(GrobRead)->Unit(benchmark::kMillisecond)->MinTime(2);

void SortUniquePoints1M(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    S_VAGROB* g = doubledPoints();
    st.ResumeTiming();
    benchmark::DoNotOptimize(sortUniquePoints(g, false));
    st.PauseTiming();
    release(g);
    st.ResumeTiming();
  }
}
BENCHMARK(SortUniquePoints1M)->Unit(benchmark::kMillisecond);

void FixGrobNormals1M(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    S_VAGROB* g = copyOf(sample());
    st.ResumeTiming();
    benchmark::DoNotOptimize(fixGrobNormals(g));
    st.PauseTiming();
    release(g);
    st.ResumeTiming();
  }
}
BENCHMARK(FixGrobNormals1M)->Unit(benchmark::kMillisecond);

long peakKilobytes() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double arrayMegabytes(const S_VAGROB* g) {
  double floatsPerPoint = 3.0 * ((g->points ? 1 : 0) + (g->norm ? 1 : 0) + (g->kr ? 1 : 0));
  return (4.0 * floatsPerPoint * g->npoints + 12.0 * g->ntr) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (!createShell() || !vkit()) return 1;
  FILE* null = std::fopen("/dev/null", "w");
  sh->fpou = sh->fper = null;
  // The clean-ups first and alone, so that their growth of the peak shows.
  S_VAGROB* d = doubledPoints();
  double dArrays = arrayMegabytes(d);
  long before = peakKilobytes();
  sortUniquePoints(d, false);
  double sortGrowth = (peakKilobytes() - before) / 1e3;
  release(d);
  S_VAGROB* f = copyOf(sample());
  double fArrays = arrayMegabytes(f);
  before = peakKilobytes();
  fixGrobNormals(f);
  double fixGrowth = (peakKilobytes() - before) / 1e3;
  release(f);

  // One write and one read on fresh memory.
  sample();
  auto t0 = std::chrono::steady_clock::now();
  const std::string& bytes = sampleBytes();
  auto t1 = std::chrono::steady_clock::now();
  {
    IBinStream is(bytes.data(), static_cast<int64_t>(bytes.size()));
    VekGrob h;
    h.readBinary(&is);
  }
  auto t2 = std::chrono::steady_clock::now();
  double coldWrite = std::chrono::duration<double>(t1 - t0).count();
  double coldRead = std::chrono::duration<double>(t2 - t1).count();

  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  double mb = sampleBytes().size() / 1e6;
  std::printf("\nrecord of %d points, %d triangles: %.1f MB\n", sample()->npoints, sample()->ntr, mb);
  if (double w = rep.time("GrobWrite/min_time:2.000")) std::printf("  write   %8.0f MB/s   (target >= 500)\n", mb / (w / 1e9));
  if (double r = rep.time("GrobRead/min_time:2.000")) std::printf("  read    %8.0f MB/s   (target >= 500)\n", mb / (r / 1e9));
  std::printf("  first write on fresh pages %6.0f MB/s, first read %6.0f MB/s\n", mb / coldWrite, mb / coldRead);
  if (double s = rep.time("SortUniquePoints1M")) std::printf("  sortUniquePoints  %7.1f ms   (target <= 500)\n", s / 1e6);
  if (double x = rep.time("FixGrobNormals1M")) std::printf("  fixGrobNormals    %7.1f ms   (target <= 2000)\n", x / 1e6);
  std::printf("  peak added by sortUniquePoints %.1f MB for %.1f MB of arrays (target <= %.1f)\n", sortGrowth,
              dArrays, 2 * dArrays);
  std::printf("  peak added by fixGrobNormals   %.1f MB for %.1f MB of arrays (target <= %.1f)\n", fixGrowth,
              fArrays, 2 * fArrays);
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
