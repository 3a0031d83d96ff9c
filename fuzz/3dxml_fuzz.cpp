// Fuzz harness of the 3DXML import: the input holds the members of one
// archive, separated by NUL bytes in the order root file, representation
// Box.3DRep, material catalogue, domain member d.3DRep and image catalogue,
// under a fixed manifest. The archive is written as stored members and
// imported as read grob imports it. Whatever the members hold, the import
// leaves no running state behind, and a graphics object it fills keeps
// its triangles inside its points, three normals per point and a sound
// hierarchy. Seeds are a placed box with colours, materials, inline
// pixels, a local representation and a structure that contains itself.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzzip.h"
#include "graphics/scenes/vk3dxml.h"
#include "graphics/scenes/x3dmodel.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

// Both entry points call this, the fuzz one for each input, so the settings are run only when
// startQuietShell returns true.
void setUp() {
  if (vkbfuzz::startQuietShell())
    vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\nmaxSceneTriangles = 200000\nmaxFileSizeMb = 64\n");
}

// The order is the input format: the first piece of an input gets the first name, and so on.
// Reordering gives the bytes of existing inputs to other members. The first name must stay the
// Root of the manifest, and the seeds' urn:3DXML: references use the others.
const char* const kNames[] = {"Product.3dxml", "Box.3DRep", "CATMaterialRef.3dxml", "d.3DRep", "CATRepImage.3dxml"};

// Runs only after a successful import; abort is what makes the fuzzer record the input as a
// failure.
void check(const S_VAGROB* g) {
  if (g->npoints < 0 || g->ntr < 0 || (g->npoints && (!g->points || !g->norm))) abort();
  // tr holds three zero-based point indices per triangle: with 8 points 0 to 7 pass and 8 aborts.
  // The 3LL keeps the product from overflowing int.
  for (long long i = 0; i < 3LL * g->ntr; i++)
    if (g->tr[i] < 0 || g->tr[i] >= g->npoints) abort();
  if (g->graph && !g->graph->shapeIsSound()) abort();
  for (int i = 0; g->graph && i < g->graph->nodes.size(); i++) {
    const GrobNode& n = g->graph->nodes[i];
    // The range may end exactly at the last point: in a 16-point object a leaf of 8 points may
    // start at 8, but not at 9.
    if (n.isLeaf() && n.npoints > 0 && (n.firstPoint < 0 || n.firstPoint + n.npoints > g->npoints)) abort();
    // Two numbers per point are the upper limit, so a leaf with fewer, or none, passes.
    if (n.isLeaf() && n.texCoords.size() > 2 * n.npoints) abort();
    // A negative index passes without a library; any other needs mtllib and an entry in it.
    if (n.material >= 0 && (!g->mtllib || n.material >= g->mtllib->materials.size())) abort();
  }
}

// Places reference "of" under reference "parent". The matrix is nine rotation numbers, then the
// shift: "1 0 0 0 1 0 0 0 1 10 0 0" moves by 10 along x.
std::string instance(int id, int parent, int of, const char* matrix) {
  return "<Instance3D id=\"" + std::to_string(id) + "\"><IsAggregatedBy>" + std::to_string(parent) +
         "</IsAggregatedBy><IsInstanceOf>" + std::to_string(of) + "</IsInstanceOf><RelativeMatrix>" + matrix +
         "</RelativeMatrix></Instance3D>\n";
}

// Reference 2 is placed twice, at the origin and at x = 10, so one representation serves two
// instances.
std::string product(const std::string& file, const std::string& extra) {
  return "<Model_3dxml><Header><Author>a</Author></Header><ProductStructure root=\"1\">\n"
         "<Reference3D id=\"1\" name=\"Root\"/><Reference3D id=\"2\" name=\"Box\"/>\n" +
         instance(3, 1, 2, "1 0 0 0 1 0 0 0 1 0 0 0") + instance(4, 1, 2, "1 0 0 0 1 0 0 0 1 10 0 0") +
         "<ReferenceRep id=\"5\" name=\"Box\" format=\"TESSELLATED\" associatedFile=\"" + file +
         "\"/>\n<InstanceRep id=\"6\"><IsAggregatedBy>2</IsAggregatedBy><IsInstanceOf>5</IsInstanceOf></InstanceRep>\n" +
         extra + "</ProductStructure></Model_3dxml>\n";
}

// Eight cube corners, with triangles given as a list, a strip and a fan. The texture loc:3 and the
// material #10 have a target only in the "materials" seed.
std::string rep() {
  return "<XMLRepresentation><Root xsi:type=\"BagRepType\" id=\"1\"><Rep xsi:type=\"PolygonalRepType\" id=\"2\">"
         "<SurfaceAttributes><MaterialApplication mappingChannel=\"0\"><Material name=\"In\" texture=\"urn:3DXML:"
         "loc:3\"><Diffuse red=\"0\" green=\"1\" blue=\"0\"/></Material></MaterialApplication></SurfaceAttributes>"
         "<Faces><Face triangles=\"0 1 2 0 2 3\" strips=\"4 5 6 7\" fans=\"0 4 5 1\"><SurfaceAttributes><Color red=\"1\" "
         "green=\"0\" blue=\"0\"/><MaterialApplication><MaterialId id=\"urn:3DXML:CATMaterialRef.3dxml#10\"/>"
         "</MaterialApplication></SurfaceAttributes></Face><Face triangles=\"1 2 6 1 6 5\"/></Faces><VertexBuffer>"
         "<Positions>0 0 0,1 0 0,1 1 0,0 1 0,\n0 0 1,1 0 1,1 1 1,0 1 1</Positions><Normals>0 0 1,0 0 1,0 0 1,0 0 1,"
         "0 0 1,0 0 1,0 0 1,0 0 1</Normals><TextureCoordinates dimension=\"2D\" channel=\"0\">0 0 1 0 1 1 0 1 0 0 1 0"
         "</TextureCoordinates></VertexBuffer></Rep></Root></XMLRepresentation>\n";
}

// Material 10 reaches its properties through instance 30, which ties it to domain 20, whose file
// is the fourth member.
std::string catalogue() {
  return "<CATMaterialRef><CATMatReference id=\"10\" name=\"Steel\"/><MaterialDomain id=\"20\" format=\"TECHREP\" "
         "associatedFile=\"urn:3DXML:d.3DRep\"/><MaterialDomainInstance id=\"30\"><IsAggregatedBy>10</IsAggregatedBy>"
         "<IsInstanceOf>urn:3DXML:CATMaterialRef.3dxml#20</IsInstanceOf></MaterialDomainInstance></CATMaterialRef>\n";
}

std::string domain() {
  return "<Osm><Feature Alias=\"RenderingFeature\"><Attr Name=\"DiffuseColor\" Type=\"double\" Value=\"[0.5,0.5,0.5]\"/>"
         "<Attr Name=\"SpecularExponent\" Type=\"double\" Value=\"0.5\"/><Attr Name=\"MappingType\" Type=\"int\" "
         "Value=\"0\"/><Attr Name=\"TextureImage\" Type=\"external\" Value=\"urn:3DXML:CATRepImage.3dxml#1\"/>"
         "</Feature></Osm>\n";
}

std::string join(const std::vector<std::string>& parts) {
  std::string s;
  for (size_t i = 0; i < parts.size(); i++) {
    // Appended as a character, since the literal "\0" would add nothing. Separators stand only
    // between parts, which is how the fuzz entry splits them.
    if (i) s += '\0';
    s += parts[i];
  }
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  const std::string pixels = "<ImageSet><Pixel id=\"3\" width=\"1\" height=\"1\"><Pixels>{a b c d}</Pixels></Pixel>"
                             "</ImageSet>\n";
  // Ties catalogue material 10 to instance 4, the box at x = 10.
  const std::string connection =
      "<CATMatConnection id=\"40\"><PLMRelation><C_Role>CATMaterialToReferenceLink</C_Role><C_Semantics>R"
      "</C_Semantics><Ids><id>urn:3DXML:CATMaterialRef.3dxml#10</id></Ids></PLMRelation><PLMRelation><C_Role>"
      "CATMaterialDressByLink</C_Role><C_Semantics>R</C_Semantics><Ids><id>urn:3DXML:Product.3dxml#4</id></Ids>"
      "</PLMRelation><V_Layer>1</V_Layer></CATMatConnection>\n";
  out.add("box", join({product("urn:3DXML:Box.3DRep", ""), rep()}));
  out.add("materials", join({product("urn:3DXML:Box.3DRep", pixels + connection), rep(), catalogue(), domain(),
                             "<CATRepImage><CATRepresentationImage id=\"1\" format=\"bmp\" associatedFile=\"x\"/>"
                             "</CATRepImage>"}));
  // A single member: loc:7 names the Representation embedded in the root file itself.
  out.add("local", join({product("urn:3DXML:Reference:loc:7", "<Representation id=\"7\">" + rep() + "</Representation>")}));
  // Instance 9 puts the root, reference 1, under reference 2, which the root contains. Following
  // 1, 2, 1 without a limit would never end.
  out.add("cycle", join({product("urn:3DXML:Box.3DRep", instance(9, 2, 1, "1 0 0 0 1 0 0 0 1 0 0 1")), rep()}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly 1 MiB is still accepted.
  if (size > 1 << 20) return 0;
  setUp();
  std::vector<std::pair<std::string, std::string>> members = {
      {"Manifest.xml", "<Manifest><Root>Product.3dxml</Root></Manifest>"}};
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  for (const char* name : kNames) {
    // After the last piece from is size + 1, which ends the loop. A trailing NUL leaves from equal
    // to size and yields one more, empty member: "a" and a NUL give "a" and "". Empty input still
    // gives an empty root file, and bytes after a fifth NUL are dropped.
    if (from > input.size()) break;
    const size_t nul = input.find('\0', from);
    const size_t end = nul == std::string::npos ? input.size() : nul;
    members.push_back({name, input.substr(from, end - from)});
    from = end + 1;
  }
  const std::string path = vkbfuzz::homeDir() + "f.3dxml";
  const std::string archive = vkbfuzz::storedZip(members);
  vkbfuzz::writeFile(path, reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
  S_VAGROB* g = NEW0(S_VAGROB);
  if (!g) abort();
  // A refused file is a normal outcome, and its object is not checked, only released below.
  if (readGrob3DXML(false, g, KivString(path.c_str()))) check(g);
  // Tested after failed imports too: a pointer left set would carry over into the next input,
  // which runs in the same process.
  if (Expert3DXML::activeExpert_) abort();
  // Releases what the object holds; the structure itself is freed separately, and last.
  freeGrob(g);
  free(g);
  return 0;
}
