// Fuzz harness of the COLLADA reader: the input is one document converted
// as a plain .dae file is (parse, materials, scene walk, the copy into a
// graphics object). Whatever it holds, the graphics object keeps its
// triangles inside its points, its normals three per point and a sound
// hierarchy, and no placement or progress state is left behind.
// Seeds are the corpus documents of Debian's assimp-testmodels and
// python3-pykml, and the hand-written documents of tests/data/collada.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "graphics/scenes/daemodel.h"
#include "graphics/scenes/vkdae.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\nmaxSceneTriangles = 200000\n");
}

void check(const S_VAGROB* g) {
  if (g->npoints < 0 || g->ntr < 0 || (g->npoints && (!g->points || !g->norm))) abort();
  for (long long i = 0; i < 3LL * g->ntr; i++)
    if (g->tr[i] < 0 || g->tr[i] >= g->npoints) abort();
  volatile float sum = 0;
  for (long long i = 0; i < 3LL * g->npoints; i++) sum = sum + g->points[i] + g->norm[i];
  if (g->graph && !g->graph->shapeIsSound()) abort();
  for (int i = 0; g->graph && i < g->graph->nodes.size(); i++) {
    const GrobNode& n = g->graph->nodes[i];
    if (n.isLeaf() && n.npoints > 0 && (n.firstPoint < 0 || n.firstPoint + n.npoints > g->npoints)) abort();
    if (n.isLeaf() && n.texCoords.size() > 2 * n.npoints) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  const char* file = __FILE__;
  const std::string root(file, std::string(file).rfind("/fuzz/"));
  const std::string assimp = "/usr/share/assimp/models/Collada/";
  for (const char* name : {"cube_triangulate.dae", "duck_triangulate.dae", "teapot_instancenodes.DAE", "lights.dae",
                           "cameras.dae", "box_nested_animation.dae", "cube_emptyTags.dae", "duck.dae"}) {
    const std::string bytes = vkbfuzz::fileBytes(assimp + name);
    if (!bytes.empty()) out.add(name, bytes);
  }
  const std::string cone = vkbfuzz::fileBytes("/usr/share/doc/python3-pykml/examples/misc/pyephem/unit_cone_red.dae");
  if (!cone.empty()) out.add("unit_cone_red.dae", cone);
  // A document cut off before its end, and one of tristrips only.
  const std::string cube = vkbfuzz::fileBytes(assimp + "cube_triangulate.dae");
  if (!cube.empty()) out.add("cut.dae", cube.substr(0, cube.size() / 2));
  const std::string strips = vkbfuzz::fileBytes(assimp + "cube_tristrips.dae");
  if (!strips.empty()) out.add("cube_tristrips.dae", strips);
  const std::string textured = vkbfuzz::fileBytes(root + "/tests/data/collada/textured.dae");
  if (!textured.empty()) out.add("textured.dae", textured);
  out.add("cycle.dae",
          "<COLLADA version=\"1.4.1\"><library_nodes><node id=\"a\"><instance_node url=\"#b\"/></node>"
          "<node id=\"b\"><instance_node url=\"#a\"/></node></library_nodes><library_visual_scenes>"
          "<visual_scene id=\"s\"><node><instance_node url=\"#a\"/></node></visual_scene></library_visual_scenes>"
          "<scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7fffffff) return 0;
  setUp();
  S_VAGROB* g = NEW0(S_VAGROB);
  if (!g) abort();
  ExpertCOLLADA driver;
  driver.triangleBudget = sceneTriangleLimit();
  ExpertCOLLADA::ArgType arg;
  arg.grob = g;
  arg.content = KivString(static_cast<int>(size), reinterpret_cast<const char*>(data));
  arg.docPath = "fuzz.dae";
  arg.zipPath = "";
  if (driver.readGrobColladaBuffer(arg) && driver.fillGrobData()) check(g);
  if (globalKMLScaleX != 1 || globalKMLOffsetX != 0 || RDotsProgressEx::globalRDots) abort();
  freeGrob(g);
  free(g);
  return 0;
}
