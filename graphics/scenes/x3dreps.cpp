// The 3DXML representation documents: the listener that collects each
// polygonal Rep (surface attributes, faces as index texts, vertex buffer
// texts), inline materials added to the running import, and the
// conversion of strips and fans into triangles.
#include "engine/objects/grob/grob.h"     // demandMtllib
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/vars/vkvars.h"
#include "graphics/scenes/x3dmodel.h"

namespace x3dreps {

// Turns representation documents into PolygonalRep records whose numbers are still texts, and
// expands fans and strips into plain triangle index lists. A Rep3DListener gets the elements from
// the reader, passes over Representation elements other than the wanted one and hands the children
// of each polygonal Rep to the parseRepEntry() overloads, which call each other for nested surface
// attributes. The records gather in reps, but an inline material goes straight into the material
// library of the active import's graphics object, and the record keeps only its generated id text.
bool hasAttr(const XmlElement& el, const char* name) { return el.attributes.contains(KivString(name)); }

KivString attr(const XmlElement& el, const char* name) {
  auto it = el.attributes.find(KivString(name));
  return it == el.attributes.end() ? KivString() : pureXmlId(*it);
}

// Appends without clearing out, so several Positions or Normals elements in one vertex buffer join
// into one list.
void appendPieces(const KivString& text, const char* pattern, KivStringVector& out) {
  for (const KivString& p : text.splitRegex(KivString(pattern), SkipEmptyParts)) out.append(p);
}

// An inline Material: a new library entry of the running import; the
// generated id text, or null when no library could be made.
KivString inlineMaterial(const KivString& text, const XmlElement& el, bool* failed) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  GrobMtlLib* library = x ? demandMtllib(x->grob, isbfcm(x->grob) != 0) : nullptr;
  // Also taken when no import is active. The flag is needed because a null id alone can equally
  // mean a MaterialApplication that names no material.
  if (!library) return *failed = true, KivString();
  library->append();
  const int index = library->materials.size() - 1;
  GrobMaterial& m = library->refLast();
  m.name = hasAttr(el, "name") ? attr(el, "name") : KivString("Unnamed Material");
  KivMap<KivString, XmlElement> parts;
  XmlReader::getChildren(text, el.start, el.end, &parts, true);
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    if (it.key() == "Ambient") m.ambient = getColor(*it);
    else if (it.key() == "Diffuse") m.diffuse = getColor(*it);
    else if (it.key() == "Specular") m.specular = getColor(*it);
  }
  if (hasAttr(el, "texture")) {
    const ReferenceLink link(attr(el, "texture"));
    // Local links look up the image under the negated id: "urn:3DXML:Reference:loc:5" searches for
    // -5, a bare "5" for 5, which keeps the two id ranges apart in one map.
    const int key = link.isLocal() ? -link.id() : link.id();
    auto image = x->images.find(key);
    if (image != x->images.end() && grobImagePresent(*image)) {
      m.gl_freeTexture(m.textureId);
      m.texture = *image;
      // Must follow the loop over the colour elements, because white replaces any Diffuse colour
      // read there once a texture is set.
      m.diffuse = KivColor(0xFFFFFFFFu);
    }
  }
  const KivString id = x->nextMaterialGenId();
  // The key is the number a ReferenceLink reads from the generated text, so a later lookup that
  // parses the returned id the same way finds this index.
  x->materialIndexById.insert(ReferenceLink(id).id(), index);
  return id;
}

}  // namespace x3dreps

bool Rep3DListener::onNodeNotify(XmlNodeEvent const& e) {
  const KivString& n = e.element.name;
  if (n == "Rep") return on_Rep(e);
  if (n == "Representation") return on_Representation(e);
  if (n == "PolygonalLOD") return on_PolygonalLOD(e);
  return true;
}

bool Rep3DListener::on_Representation(XmlNodeEvent const& e) {
  if (!x3dreps::hasAttr(e.element, "id")) return false;
  // Moving the resume position to the element's end makes the reader skip everything inside, so no
  // Rep of an unwanted Representation is collected.
  if (wantedId != -1 && x3dreps::attr(e.element, "id").toInt() != wantedId)
    const_cast<XmlNodeEvent&>(e).resume = e.element.end;
  return true;
}

bool Rep3DListener::on_PolygonalLOD(XmlNodeEvent const&) { return true; }

bool Rep3DListener::on_Rep(XmlNodeEvent const& e) {
  // The type is recognised by the attribute's value, whatever the attribute is called, so a
  // namespace prefix on its name does not matter. Other Rep types are passed over without ending
  // the traversal.
  bool polygonal = false;
  for (auto it = e.element.attributes.begin(); it != e.element.attributes.end(); ++it)
    if (pureXmlId(*it) == "PolygonalRepType") polygonal = true;
  if (!polygonal) return true;
  if (!x3dreps::hasAttr(e.element, "id")) return false;
  const KivString& text = e.reader->text();
  GVector<XmlElement> children;
  XmlReader::getChildren(text, e.element.start, e.element.end, &children, true);
  if (children.isEmpty()) return true;
  PolygonalRep rep;
  for (const XmlElement& c : children) {
    if (c.name == "SurfaceAttributes") parseRepEntry(text, c, rep.attributes);
    else if (c.name == "Faces") parseRepEntry(text, c, rep.faces);
    else if (c.name == "VertexBuffer") parseRepEntry(text, c, rep.vertexBuffer);
  }
  reps.append(rep);
  return true;
}

// Commas separate like blanks, so the grouping is lost on purpose: "0 0 0, 1 0 0" gives six pieces
// in a row, and a point is found by its position in the list.
void Rep3DListener::splitVertexBufferData(const KivString& text, KivStringVector& out) {
  // Line ends separate numbers as blanks do: a list written over several
  // lines keeps every coordinate in its place.
  x3dreps::appendPieces(text, "[, \t\r\n]", out);
}

// Here the comma does separate groups: "0 1 2 3, 4 5 6" gives one list of four indices and one of
// three. A group of blanks only still adds an empty list.
void Rep3DListener::splitFaceData(const KivString& text, GVector<KivStringVector>& out) {
  for (const KivString& group : text.splitRegex(KivString("[,]"), SkipEmptyParts)) {
    KivStringVector list;
    x3dreps::appendPieces(group, "[ \t\r\n]", list);
    out.append(list);
  }
}

void Rep3DListener::parseRepEntry(const KivString& text, const XmlElement& el, Faces& out) {
  GVector<XmlElement> children;
  XmlReader::getChildren(text, el.start, el.end, &children, true);
  for (const XmlElement& c : children) {
    if (c.name == "SurfaceAttributes") {
      parseRepEntry(text, c, out.attributes);
      continue;
    }
    if (c.name != "Face") continue;
    Face face;
    if (x3dreps::hasAttr(c, "fans")) splitFaceData(x3dreps::attr(c, "fans"), face.fans);
    if (x3dreps::hasAttr(c, "strips")) splitFaceData(x3dreps::attr(c, "strips"), face.strips);
    if (x3dreps::hasAttr(c, "triangles")) splitVertexBufferData(x3dreps::attr(c, "triangles"), face.triangles);
    // A face without indices is dropped before its surface attributes are read, so an inline
    // material in it does not add an unused library entry.
    if (face.fans.isEmpty() && face.strips.isEmpty() && face.triangles.isEmpty()) continue;
    KivMap<KivString, XmlElement> parts;
    XmlReader::getChildren(text, c.start, c.end, &parts, true);
    auto sa = parts.find(KivString("SurfaceAttributes"));
    if (sa != parts.end()) parseRepEntry(text, *sa, face.attributes);
    out.faces.append(face);
  }
}

void Rep3DListener::parseRepEntry(const KivString& text, const XmlElement& el, VertexBuffer& out) {
  GVector<XmlElement> children;
  XmlReader::getChildren(text, el.start, el.end, &children, true);
  for (const XmlElement& c : children) {
    const KivString content = XmlReader::getNodeContent(text, c.name, c.start);
    if (c.name == "Positions") splitVertexBufferData(content, out.positions);
    else if (c.name == "Normals") splitVertexBufferData(content, out.normals);
    else if (c.name == "TextureCoordinates" && x3dreps::attr(c, "dimension") == "2D") {
      const int channel = x3dreps::hasAttr(c, "channel") ? x3dreps::attr(c, "channel").toInt() : -1;
      // The first 2D set of a channel is kept and later ones are ignored; sets without a channel
      // attribute share the key -1.
      if (out.textureCoordinates.contains(channel)) continue;
      KivStringVector list;
      splitVertexBufferData(content, list);
      out.textureCoordinates.insert(channel, list);
    }
  }
}

void Rep3DListener::parseRepEntry(const KivString& text, const XmlElement& el, SurfaceAttributes& out) {
  GVector<XmlElement> children;
  XmlReader::getChildren(text, el.start, el.end, &children, true);
  for (const XmlElement& c : children) {
    if (c.name == "Color") {
      out.color = getColor(c);
      continue;
    }
    if (c.name != "MaterialApplication") continue;
    // Read as a double and cut to int, so a channel written as "1.0" counts as 1.
    const int channel =
        x3dreps::hasAttr(c, "mappingChannel") ? static_cast<int>(x3dreps::attr(c, "mappingChannel").toDouble()) : -1;
    KivString id;
    KivMap<KivString, XmlElement> parts;
    XmlReader::getChildren(text, c.start, c.end, &parts, true);
    auto mid = parts.find(KivString("MaterialId"));
    auto mat = parts.find(KivString("Material"));
    // A MaterialId takes precedence: an inline Material beside it is not read and creates no
    // library entry.
    if (mid != parts.end()) {
      if (x3dreps::hasAttr(*mid, "id")) id = x3dreps::attr(*mid, "id");
    } else if (mat != parts.end()) {
      bool failed = false;
      id = x3dreps::inlineMaterial(text, *mat, &failed);
      // Leaves the remaining children unread, but the colour and materials stored so far stay in
      // out.
      if (failed) return;
    }
    out.materials.insert(channel, id);
  }
}

// Every triangle shares the first index: the fan 0 1 2 3 4 becomes 0 1 2, 0 2 3 and 0 3 4. The
// result is the index count minus 2, so it is negative for fewer than two indices, with nothing
// appended.
int Expert3DXML::fansToTriangles(const KivStringVector& fan, KivStringVector& out) {
  if (fan.isNull()) return -2;
  const int n = fan.size();
  for (int i = 1; i + 1 < n; i++) {
    out.append(fan[0]);
    out.append(fan[i]);
    out.append(fan[i + 1]);
  }
  return n - 2;
}

int Expert3DXML::stripsToTriangles(const KivStringVector& strip, KivStringVector& out) {
  if (strip.isNull()) return -2;
  const int n = strip.size();
  for (int i = 0; i + 2 < n; i++) {
    // Odd triangles swap their outer indices, because the direction of turn alternates along a
    // strip and all triangles should face the same side. The strip 0 1 2 3 4 becomes 0 1 2, 3 2 1
    // and 2 3 4.
    const int a = i % 2 ? i + 2 : i, c = i % 2 ? i : i + 2;
    out.append(strip[a]);
    out.append(strip[i + 1]);
    out.append(strip[c]);
  }
  return n - 2;
}
