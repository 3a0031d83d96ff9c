// Distances, scores and clusters against numpy and scipy (timed inside
// /usr/bin/python3) on the same points in the same run: the closest
// distance of two sets of 10^5 points by the kd-tree against cKDTree's
// build and query (sets in one cube, and side by side), the distance matrix of 1,500 points against pdist, the
// overlap of two distributions of 10^5 values against sort and
// searchsorted, and the average-linkage clustering of 1,000 points. Prints
// the peer's time over ours, and the answers of both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/functions/text/fscore.h"
#include "engine/functions/text/kdtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // mnew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"

namespace distancebench {

// Set by startShell in main; the point files, the values file and the peer's script are all
// written below it.
std::string home;

// The same coordinates twice: flat x, y, z triples in memory for our side and a file of them for
// the Python child, so both sides work on identical numbers.
struct Points {
  std::vector<float> xyz;
  std::string file;  // raw floats for the peer
};

Points setA, setB, setC, small, clusterPoints;  // B shares A's cube, C lies beside it
std::vector<double> valuesX, valuesY;
std::string valuesFile;

void makePoints(Points* p, int n, unsigned seed, float shift, const char* name) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> u(0, 100);
  for (int i = 0; i < 3 * n; i++) p->xyz.push_back(u(random) + (i % 3 == 0 ? shift : 0));
  p->file = home + "/" + name + ".raw";
  // Bare floats without a header: the script reads them as float32 and reshapes to three columns,
  // so type and order must match there.
  FILE* f = std::fopen(p->file.c_str(), "wb");
  if (f) std::fwrite(p->xyz.data(), sizeof(float), p->xyz.size(), f), std::fclose(f);
}

// The points as the shell matrix variable name.
void matrixVariable(const char* name, const Points& p) {
  int index = -1;
  mkshva(name, WD_MATRIX, &index);
  S_VAMT* m = &sh->vamt[index];
  const int n = static_cast<int>(p.xyz.size() / 3);
  // One row per point, three columns of 4-byte floats, reached through row pointers as mt[i][k].
  m->mt = reinterpret_cast<float**>(mnew(n, 3, 4));
  m->rows = n;
  m->cols = 3;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = p.xyz[3 * i + k];
}

// One pointer per point into p.xyz, without copying coordinates. They hold only while that vector
// does not grow, so the sets are filled before the benchmarks run.
std::vector<const float*> pointers(const Points& p) {
  std::vector<const float*> r;
  for (size_t i = 0; i < p.xyz.size(); i += 3) r.push_back(&p.xyz[i]);
  return r;
}

void minimize(benchmark::State& state, const Points& other) {
  // Built ahead of the loop, so that preparing the argument lists is not timed.
  const std::vector<const float*> a = pointers(setA), b = pointers(other);
  float d = 0;
  for (auto _ : state) {
    d = kd_find_closest_distance_f(static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data());
    benchmark::DoNotOptimize(d);
  }
  // Shown beside the peer's answer, which appears as its label, so the two distances can be
  // compared.
  state.counters["distance"] = d;
}
void OursMinimize(benchmark::State& s) { minimize(s, setB); }
void OursMinimizeApart(benchmark::State& s) { minimize(s, setC); }
BENCHMARK(OursMinimize)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OursMinimizeApart)->Unit(benchmark::kMillisecond)->Iterations(2);

void OursDistanceMatrix(benchmark::State& state) {
  // The matrix is the call's scratch value: no copy into a variable.
  for (auto _ : state) vkbbench::run("i_n = Nof(Distance(M_small))\n");
}
BENCHMARK(OursDistanceMatrix)->Unit(benchmark::kMillisecond)->Iterations(20);

void OursOverlap(benchmark::State& state) {
  double s = 0;
  for (auto _ : state) {
    s = scoreOverlap(valuesX.data(), static_cast<int>(valuesX.size()), valuesY.data(),
                     static_cast<int>(valuesY.size()));
    benchmark::DoNotOptimize(s);
  }
  state.counters["overlap"] = s;
}
BENCHMARK(OursOverlap)->Unit(benchmark::kMillisecond)->Iterations(10);

void OursCluster(benchmark::State& state) {
  // Both commands are timed: the distance matrix is computed anew in each pass before it is
  // clustered.
  for (auto _ : state) vkbbench::run("M_c = Distance(M_cluster)\nI_c = Cluster(M_c 30.)\n");
  state.counters["clusters"] = static_cast<double>(settingInteger("i_out", -1));
}
BENCHMARK(OursCluster)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer's script. Its timed() runs the function once unmeasured, then five times, and prints
// the median (the third of the sorted times) and the last result. The tree is rebuilt in each
// call, so its build counts. For 1,500 points pdist answers 1500 * 1499 / 2 = 1,124,250. The
// overlap is the share of pairs with x above y less the share with x below; ties add nothing: x =
// {2, 3} and y = {2} give (2 - 1 - 0) / 2 = 0.5.
const char* kPeer =
    "import sys, time, numpy as np\n"
    "from scipy.spatial import cKDTree\n"
    "from scipy.spatial.distance import pdist\n"
    "what = sys.argv[1]\n"
    "def timed(f):\n"
    "    f()\n"
    "    t = []\n"
    "    for _ in range(5):\n"
    "        s = time.perf_counter(); r = f(); t.append(time.perf_counter() - s)\n"
    "    print('SECONDS %.9f' % sorted(t)[2]); print('ANSWER', r)\n"
    "if what == 'kd':\n"
    "    a = np.fromfile(sys.argv[2], dtype=np.float32).reshape(-1, 3)\n"
    "    b = np.fromfile(sys.argv[3], dtype=np.float32).reshape(-1, 3)\n"
    "    timed(lambda: float(cKDTree(a).query(b, k=1)[0].min()))\n"
    "elif what == 'pdist':\n"
    "    a = np.fromfile(sys.argv[2], dtype=np.float32).reshape(-1, 3)\n"
    "    timed(lambda: pdist(a).size)\n"
    "else:\n"
    "    v = np.fromfile(sys.argv[2], dtype=np.float64)\n"
    "    n = int(sys.argv[3]); x = v[:n]; y = v[n:]\n"
    "    def overlap():\n"
    "        xs = np.sort(x); ys = np.sort(y)\n"
    "        below = np.searchsorted(xs, ys, 'left'); notabove = np.searchsorted(xs, ys, 'right')\n"
    "        return float(((len(xs) - notabove) - below).sum()) / (len(xs) * len(ys))\n"
    "    timed(overlap)\n";

// Writes the script, runs it with the given arguments and keeps its ANSWER line as the benchmark's
// label.
void peer(benchmark::State& state, const std::string& arguments) {
  const std::string script = home + "/peer.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (f) std::fputs(kPeer, f), std::fclose(f);
  std::string answer;
  vkbbench::timePeer(state, "/usr/bin/python3 '" + script + "' " + arguments,
                     "the peer failed (python3-scipy and python3-numpy under /usr/bin/python3)",
                     [&answer](const char* line) {
                       if (std::string(line).rfind("ANSWER", 0) == 0) answer = line;
                     });
  // Drops the seven characters of "ANSWER " and the newline at the end: of the 11 characters of
  // "ANSWER 0.5\n" the 3 of "0.5" remain.
  if (!answer.empty()) state.SetLabel(answer.substr(7, answer.size() - 8));
}
void ScipyKdTree(benchmark::State& s) { peer(s, "kd '" + setA.file + "' '" + setB.file + "'"); }
void ScipyKdTreeApart(benchmark::State& s) { peer(s, "kd '" + setA.file + "' '" + setC.file + "'"); }
void ScipyPdist(benchmark::State& s) { peer(s, "pdist '" + small.file + "'"); }
// The count tells the script where the x values end in the common file.
void NumpyOverlap(benchmark::State& s) { peer(s, "overlap '" + valuesFile + "' " + std::to_string(valuesX.size())); }
// Manual time, because the seconds are measured inside the child; starting Python and importing
// scipy stay out of them.
BENCHMARK(ScipyKdTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(ScipyKdTreeApart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(ScipyPdist)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(NumpyOverlap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace distancebench

int main(int argc, char** argv) {
  namespace db = distancebench;
  // Comes first: makePoints needs home, and matrixVariable needs the shell.
  if (!vkbbench::startShell("distance_score", &db::home)) return 1;
  vkbbench::silence(true);
  // Each set has its own seed; with the same one B would repeat A and the closest distance would
  // be 0.
  db::makePoints(&db::setA, 100000, 1, 0, "a");
  db::makePoints(&db::setB, 100000, 2, 0, "b");
  db::makePoints(&db::setC, 100000, 6, 100.5f, "c");
  db::makePoints(&db::small, 1500, 3, 0, "small");
  db::makePoints(&db::clusterPoints, 1000, 4, 0, "cluster");
  // The names must match those in the command strings of OursDistanceMatrix and OursCluster.
  db::matrixVariable("M_small", db::small);
  db::matrixVariable("M_cluster", db::clusterPoints);
  std::mt19937 random(5);
  std::normal_distribution<double> g(0, 1);
  // The shift of 0.1 between two unit normals makes the expected overlap about 0.056, so an answer
  // with the wrong sign would show.
  for (int i = 0; i < 100000; i++) db::valuesX.push_back(g(random) + 0.1);
  for (int i = 0; i < 100000; i++) db::valuesY.push_back(g(random));
  db::valuesFile = db::home + "/values.raw";
  if (FILE* f = std::fopen(db::valuesFile.c_str(), "wb")) {
    // All of X, then all of Y, as doubles: the script splits the file in this order.
    std::fwrite(db::valuesX.data(), sizeof(double), db::valuesX.size(), f);
    std::fwrite(db::valuesY.data(), sizeof(double), db::valuesY.size(), f);
    std::fclose(f);
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  // The names carry the iteration count and the manual_time suffix of the registrations above; a
  // changed Iterations() must be changed here too.
  vkbbench::ratio(rep, "cKDTree build and query over ours, 10^5 x 10^5", "ScipyKdTree/iterations:2/manual_time",
                  "OursMinimize/iterations:5", ">= 0.5, ours under 0.3 s");
  vkbbench::ratio(rep, "the same, the second set beside the first", "ScipyKdTreeApart/iterations:2/manual_time",
                  "OursMinimizeApart/iterations:2", "(no bound passes between queries)");
  vkbbench::ratio(rep, "pdist over ours, 1500 x 3", "ScipyPdist/iterations:2/manual_time",
                  "OursDistanceMatrix/iterations:20", ">= 1");
  vkbbench::ratio(rep, "sort and searchsorted over ours, 10^5 x 10^5", "NumpyOverlap/iterations:2/manual_time",
                  "OursOverlap/iterations:10", ">= 1");
  // Clustering has no peer here, so its absolute time is printed; the reporter's nanoseconds
  // become seconds, 1.5e9 giving 1.5.
  std::printf("  Cluster(M r) of 1,000 points: %.3f s (target: within 2 s)\n",
              rep.time("OursCluster/iterations:2") * 1e-9);
  benchmark::Shutdown();
  return 0;
}
