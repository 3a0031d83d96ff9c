// The 3DXML tests' fixture: the members of a small archive (a manifest,
// a root file that places one box twice, the box's representation with a
// red and a blue face) that tests vary, a running import over a graphics
// object of its own, and the listener walk over one document.
#ifndef VKB_TESTS_GRAPHICS_SCENES_X3DFIXTURE_H
#define VKB_TESTS_GRAPHICS_SCENES_X3DFIXTURE_H

#include <map>
#include <string>
#include <vector>

#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/scenes/x3dmodel.h"
#include "tests/graphics/scenes/scenefixture.h"

namespace x3dfixture {

inline std::string manifest(const std::string& root = "Product.3dxml") {
  return "<?xml version=\"1.0\"?>\n<Manifest>\n  <Root>" + root + "</Root>\n</Manifest>\n";
}

inline std::string instance3D(int id, int parent, int of, const std::string& matrix) {
  return "<Instance3D id=\"" + std::to_string(id) + "\" name=\"i" + std::to_string(id) + "\"><IsAggregatedBy>" +
         std::to_string(parent) + "</IsAggregatedBy><IsInstanceOf>" + std::to_string(of) +
         "</IsInstanceOf><RelativeMatrix>" + matrix + "</RelativeMatrix></Instance3D>\n";
}

// The root file around a product structure body.
inline std::string product(const std::string& body, int root = 1) {
  return "<?xml version=\"1.0\"?>\n<Model_3dxml>\n<Header><SchemaVersion>4.0</SchemaVersion><Author>hand</Author>"
         "</Header>\n<ProductStructure root=\"" +
         std::to_string(root) + "\">\n" + body + "</ProductStructure>\n</Model_3dxml>\n";
}

// Root 1 holds reference 2 twice (the identity and 10 along x); 2 holds
// representation 5 (member file) through instance 6.
inline std::string boxProduct(const std::string& file = "urn:3DXML:Box.3DRep", const std::string& extra = "") {
  return product("<Reference3D id=\"1\" name=\"Root\"/>\n<Reference3D id=\"2\" name=\"Box\"/>\n" +
                 instance3D(3, 1, 2, "1 0 0 0 1 0 0 0 1 0 0 0") + instance3D(4, 1, 2, "1 0 0 0 1 0 0 0 1 10 0 0") +
                 "<ReferenceRep id=\"5\" name=\"Box\" format=\"TESSELLATED\" associatedFile=\"" + file +
                 "\"/>\n<InstanceRep id=\"6\"><IsAggregatedBy>2</IsAggregatedBy><IsInstanceOf>5</IsInstanceOf>"
                 "</InstanceRep>\n" +
                 extra);
}

// A polygonal Rep with the unit cube's eight corners, all normals (0, 0, 1).
inline std::string polygonalRep(int id, const std::string& faces, const std::string& extra = "") {
  return "<Rep xsi:type=\"PolygonalRepType\" id=\"" + std::to_string(id) + "\">\n" + extra + "<Faces>\n" + faces +
         "</Faces>\n<VertexBuffer>\n<Positions>0 0 0,1 0 0,1 1 0,0 1 0,\n0 0 1,1 0 1,1 1 1,0 1 1</Positions>\n"
         "<Normals>0 0 1,0 0 1,0 0 1,0 0 1,0 0 1,0 0 1,0 0 1,0 0 1</Normals>\n</VertexBuffer>\n</Rep>\n";
}

inline std::string repDocument(const std::string& reps) {
  return "<?xml version=\"1.0\"?>\n<XMLRepresentation>\n<Root xsi:type=\"BagRepType\" id=\"1\">\n" + reps +
         "</Root>\n</XMLRepresentation>\n";
}

inline const char* redFace() {
  return "<Face triangles=\"0 1 2 0 2 3\" strips=\"4 5 6 7\" fans=\"0 4 5 1\"><SurfaceAttributes>"
         "<Color red=\"1\" green=\"0\" blue=\"0\" alpha=\"1\"/></SurfaceAttributes></Face>\n";
}
inline const char* blueFace() {
  return "<Face triangles=\"1 2 6 1 6 5\"><SurfaceAttributes><Color red=\"0\" green=\"0\" blue=\"1\"/>"
         "</SurfaceAttributes></Face>\n";
}

inline std::string boxRep() { return repDocument(polygonalRep(2, std::string(redFace()) + blueFace())); }

inline std::vector<scenefixture::Member> boxMembers() {
  return {{"Manifest.xml", manifest()}, {"Product.3dxml", boxProduct()}, {"Box.3DRep", boxRep(), true}};
}

// A members list with one member replaced (or added).
inline std::vector<scenefixture::Member> with(std::vector<scenefixture::Member> members, const std::string& name,
                                              const std::string& text) {
  for (scenefixture::Member& m : members)
    if (m.name == name) return m.text = text, members;
  members.push_back({name, text});
  return members;
}

// A running import over a graphics object of its own, freed at the end.
struct Import {
  explicit Import(const KivString& path = KivString("")) : grob(NEW0(S_VAGROB)), expert(false, grob, path) {}
  ~Import() { freeGrob(grob); }
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;
  S_VAGROB* grob;
  Expert3DXML expert;
};

// Runs listener l over the text; the traversal's answer.
inline bool walk(XmlListener& l, const std::string& text) {
  XmlReader reader(KivString(static_cast<int>(text.size()), text.data()));
  reader.listener = &l;
  return reader.traverse(KivString("<"), 0, XmlReader::npos);
}

inline std::vector<std::string> strs(const GVector<KivString>& v) {
  std::vector<std::string> out;
  for (const KivString& s : v) out.push_back(scenefixture::str(s));
  return out;
}

}  // namespace x3dfixture

#endif
