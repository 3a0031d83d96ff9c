// Fuzz harness of the KML reader: the input is a .kml document of the
// private home read by read grob (the substring walk over its elements,
// coordinate tokens, styles, the triangulation of every ring). A graphics
// object left behind keeps its indices inside its points and readable
// numbers. Seeds are Debian's KML files where they are found and small
// documents that reach every handler.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzgrob.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell())
    vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\nmaxSceneTriangles = 200000\n");
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("handlers.kml",
          "<kml><Document><DocumentOrigin><coordinates>10,50</coordinates></DocumentOrigin>"
          "<Style id=\"s\"><LineStyle><color>ff0000ff</color><width>2</width></LineStyle>"
          "<PolyStyle><colorMode>random</colorMode><fill>0</fill></PolyStyle></Style>"
          "<Placemark><styleUrl>#s</styleUrl><MultiGeometry><Point><coordinates>10,50,3</coordinates></Point>"
          "<LineString><coordinates>10,50 10.1,50.1 10.2,50</coordinates></LineString>"
          "<Polygon><outerBoundaryIs><LinearRing><coordinates>10,50 10.01,50 10.01,50.01 10,50.01 10,50"
          "</coordinates></LinearRing></outerBoundaryIs></Polygon></MultiGeometry></Placemark>"
          "<Placemark><description><![CDATA[<b>x</b>]]></description><styleUrl>#s</styleUrl><styleUrl>#t</styleUrl>"
          "<Point><coordinates>1e1,5e1</coordinates></Point></Placemark></Document></kml>\n");
  const char* const files[] = {
      "/usr/share/doc/libkml-dev/examples/kml/kmlsamples.kml",
      "/usr/share/doc/libkml-dev/examples/kml/polygons2d.kml",
      "/usr/share/doc/libkml-dev/examples/kml/styles.kml",
      "/usr/share/doc/libkml-dev/examples/kml/inline-stylemap.kml",
      "/usr/share/doc/python3-pykml/examples/misc/hello_world/hello_world_4_gateway_arch.kml",
      "/usr/share/doc/python3-pykml/examples/Tours/working_files/colorado_river_linestring.kml",
  };
  for (const char* f : files) {
    const std::string bytes = vkbfuzz::fileBytes(f);
    if (bytes.empty()) continue;
    const char* slash = std::strrchr(f, '/');
    out.add(slash ? slash + 1 : f, bytes);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  FILE* f = std::fopen("f.kml", "wb");
  if (!f) abort();
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  vkbfuzz::runLine("read grob \"f.kml\" name=\"g\"\n");
  vkbfuzz::checkGrob("g", false);
  vkbfuzz::runLine("delete g\n");
  if (sh->nGrobs != sh->nSysGrobs) abort();
  return 0;
}
