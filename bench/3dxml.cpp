// Speed of the 3DXML import: a generated archive of 1,000 instances of one
// representation of 1,000 triangles (10^6 triangles in the scene, each
// instance moved along x) read with read grob by the console
// (readGrob3DXML end to end: the archive, the product structure, the walk
// with its matrices, the copy into the graphics object), run as a child
// process. Goal: a wall time under 5 s. No reader of the format is
// packaged to compare with, so the goal is the row's own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/childruns.h"

namespace {

constexpr int kInstances = 1000, kTriangles = 1000;
constexpr double kGoalSeconds = 5.0;

std::string home, archive, script, console;
vkbbench::Samples ours;

// The archive through python3's zipfile: a manifest, the root file and
// one representation member.
bool writeArchive() {
  const std::string maker = home + "/make.py";
  FILE* f = std::fopen(maker.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "import zipfile, random\n"
               "random.seed(7)\n"
               "n, t = %d, %d\n"
               "pos = ','.join('%%.3f %%.3f %%.3f' %% (random.uniform(-1, 1), random.uniform(-1, 1), "
               "random.uniform(-1, 1)) for _ in range(t + 2))\n"
               "nor = ','.join('0 0 1' for _ in range(t + 2))\n"
               "tri = ' '.join('%%d %%d %%d' %% (i, i + 1, i + 2) for i in range(t))\n"
               "rep = ('<XMLRepresentation><Root xsi:type=\"BagRepType\" id=\"1\"><Rep xsi:type=\"PolygonalRepType\" "
               "id=\"2\"><Faces><Face triangles=\"' + tri + '\"><SurfaceAttributes><Color red=\"1\" green=\"0\" "
               "blue=\"0\"/></SurfaceAttributes></Face></Faces><VertexBuffer><Positions>' + pos + '</Positions>"
               "<Normals>' + nor + '</Normals></VertexBuffer></Rep></Root></XMLRepresentation>')\n"
               "body = ['<Reference3D id=\"1\" name=\"Root\"/>', '<Reference3D id=\"2\" name=\"Part\"/>',\n"
               "  '<ReferenceRep id=\"3\" name=\"Part\" format=\"TESSELLATED\" associatedFile=\"urn:3DXML:Part.3DRep\"/>',\n"
               "  '<InstanceRep id=\"4\"><IsAggregatedBy>2</IsAggregatedBy><IsInstanceOf>3</IsInstanceOf></InstanceRep>']\n"
               "for k in range(n):\n"
               "  body.append('<Instance3D id=\"%%d\"><IsAggregatedBy>1</IsAggregatedBy><IsInstanceOf>2</IsInstanceOf>"
               "<RelativeMatrix>1 0 0 0 1 0 0 0 1 %%d 0 0</RelativeMatrix></Instance3D>' %% (10 + k, 3 * k))\n"
               "root = '<Model_3dxml><ProductStructure root=\"1\">' + '\\n'.join(body) + '</ProductStructure></Model_3dxml>'\n"
               "z = zipfile.ZipFile('%s', 'w', zipfile.ZIP_DEFLATED)\n"
               "z.writestr('Manifest.xml', '<Manifest><Root>Product.3dxml</Root></Manifest>')\n"
               "z.writestr('Product.3dxml', root)\n"
               "z.writestr('Part.3DRep', rep)\n"
               "z.close()\n",
               kInstances, kTriangles, archive.c_str());
  if (std::fclose(f) != 0) return false;
  const bool ok = std::system(("/usr/bin/python3 " + maker).c_str()) == 0;
  std::remove(maker.c_str());
  return ok;
}

bool prepare() {
  console = vkbbench::besideBench("../vkb");
  if (console.empty()) {
    std::fprintf(stderr, "the console is not built beside the benchmarks\n");
    return false;
  }
  char folder[] = "/tmp/bench_3dxmlXXXXXX";
  if (!mkdtemp(folder)) return false;
  home = folder;
  archive = home + "/big.3dxml";
  script = home + "/read.vek";
  FILE* s = std::fopen(script.c_str(), "w");
  if (!s) return false;
  std::fprintf(s, "l_info = no\nread grob \"%s\" name=\"g\"\n", archive.c_str());
  return std::fclose(s) == 0 && writeArchive();
}

void OursReadGrob(benchmark::State& st) {
  vkbbench::timeChildRuns(st, {console, script}, ours);
}
BENCHMARK(OursReadGrob)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startLauncher() || !prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vkbbench::stopLauncher();
  std::printf("\n%d instances of a representation of %d triangles, child processes, medians of 5 runs\n", kInstances,
              kTriangles);
  vkbbench::printSampleHeading(30);
  vkbbench::printSampleRow(30, "ours, read grob (console)", ours);
  const double wall = vkbbench::median(ours.wall);
  if (wall > 0) std::printf("  wall time %.2f s (goal under %.0f s)\n", wall, kGoalSeconds);
  std::remove(archive.c_str());
  std::remove(script.c_str());
  rmdir(home.c_str());
  benchmark::Shutdown();
  return 0;
}
