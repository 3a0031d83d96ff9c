// Hierarchy and material library of graphics objects: group totals without
// recursion (a hierarchy read from outside can be deep), display bits,
// materials from a list of colours, and the binary forms of nodes,
// hierarchies and materials.
#include "engine/objects/grob/grobgraph.h"

#include <algorithm>  // for std::min
#include <climits>

#include "base/io/ubinstream.h"
#include "base/values/gvectorbin.h"
#include "base/values/kivsort.h"
#include "base/values/numvector.h"

namespace grobgraph {

GrobTextureRelease textureRelease = nullptr;

// The fewest bytes a node and a material take in the binary form: a count
// beyond what the bytes left could hold is refused before anything is
// allocated.
const int64_t kMinNodeBytes = 1 + 4 * 4;
const int64_t kMinMaterialBytes = 1 + 3 * 4 + 4 + 16;

// The colour is set only after all four bytes were read, so a short stream leaves c as it was.
bool readColor(IBinStream* is, KivColor& c) {
  unsigned int v = 0;
  if (!is->read4(v)) return false;
  c.setRgba(v);
  return true;
}

// A 64-bit stored count or start that must fit a 32-bit field.
bool readInt64As32(IBinStream* is, int& out) {
  long v = 0;
  if (!is->read8(v)) return false;
  // The range is tested before the cast, which would otherwise cut off high bits silently.
  // Negative values within int pass, since -1 is the stored form of "no first point" and "no first
  // triangle".
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace grobgraph

void setGrobTextureRelease(GrobTextureRelease release) { grobgraph::textureRelease = release; }

// ---- BinSizeTag

BinSizeTag::~BinSizeTag() {
  // Runs on every way out of the scope, so a reader that stops early still leaves the stream at
  // the end of the chunk. Read the length before a bound tag is destroyed: until then end() is 0,
  // which is the stream's first byte.
  if (stream && end() >= 0 && end() <= stream->size) stream->next = stream->first + end();
}

bool BinSizeTag::write8BeginChunk(OBinStream* os) {
  start = os->length();
  if (!os->write8(static_cast<unsigned long>(0))) return false;
  bodyStart = os->length();
  return true;
}

bool BinSizeTag::update8EndChunk(OBinStream* os) {
  // A stream shorter than the body start would make the difference negative, and the unsigned cast
  // would store it as a huge length.
  if (os->length() < bodyStart) return false;
  // With the length at offset 100 the body starts at 108; if the stream now ends at 150, 42 is
  // written at offset 100. The 8 length bytes are not counted.
  return os->modify8(static_cast<long>(start), static_cast<unsigned long>(os->length() - bodyStart));
}

bool BinSizeTag::read8BeginChunk(IBinStream* is) {
  unsigned long n = 0;
  if (!is->read8(n)) return false;
  bodyStart = is->position();
  // The comparison is unsigned, so a length with its top bit set is refused as well and the cast
  // below cannot give a negative start.
  if (n > static_cast<uint64_t>(is->bytesLeft())) return false;
  start = static_cast<int64_t>(n);
  return true;
}

bool BinSizeTag::inside(const IBinStream* is) const { return is->position() - bodyStart < start; }

// Moves forwards only, skipping whatever of the body the caller did not read.
bool BinSizeTag::moveToEnd(IBinStream* is) const {
  if (is->position() > end() || end() > is->size) return false;
  is->next = is->first + end();
  return true;
}

// ---- nodes and hierarchy

bool GrobNode::writeBinary(OBinStream* os) const {
  // The order of the fields must match readBinary. nDescendants comes in this common part because
  // it decides whether the leaf fields follow. Group totals are not stored; GrobGraph::readBinary
  // computes them again.
  if (!name.writeBinary(os) || !os->write4(parent) || !os->write4(nDescendants) || !os->write4(aux) ||
      !os->write4(gf))
    return false;
  if (!isLeaf()) return true;
  if (!os->write8(static_cast<long>(npoints)) || !os->write8(static_cast<long>(ntr)) ||
      !os->write8(static_cast<long>(firstPoint)) || !os->write8(static_cast<long>(firstTr)) ||
      !os->write4(material) || !os->write4(weight) || !color1.writeBinary4(os) || !color2.writeBinary4(os))
    return false;
  // Null is written differently from an empty vector, so that reading gives back the same state.
  if (texCoords.isNull()) return os->writePackedNull();
  if (!os->writePackedLength(texCoords.size())) return false;
  for (int i = 0; i < texCoords.size(); i++)
    if (!os->write4(texCoords[i])) return false;
  return true;
}

bool GrobNode::readBinary(IBinStream* is) {
  using namespace grobgraph;
  if (!name.readBinary(is) || !is->read4(parent) || !is->read4(nDescendants) || !is->read4(aux) ||
      !is->read4(gf))
    return false;
  // isLeaf tests only for 0, so a negative count would pass as a group.
  if (nDescendants < 0) return false;
  if (!isLeaf()) return true;
  if (!readInt64As32(is, npoints) || !readInt64As32(is, ntr) || !readInt64As32(is, firstPoint) ||
      !readInt64As32(is, firstTr) || !is->read4(material) || !is->read4(weight) || !readColor(is, color1) ||
      !readColor(is, color2))
    return false;
  int n = 0;
  bool isNull = false;
  if (!is->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    texCoords = GVector<float>();
    return true;
  }
  // The product is taken in 64 bits: 1073741824 floats need 4294967296 bytes, which a 32-bit int
  // cannot hold. The test comes before the allocation.
  if (n < 0 || static_cast<int64_t>(n) * 4 > is->bytesLeft()) return false;
  GVector<float> t(n);
  float* p = t.refData();
  for (int i = 0; i < n; i++)
    if (!is->read4(p[i])) return false;
  texCoords = t;
  return true;
}

// The new node has parent -1 and no descendants. Use the returned reference before nodes is
// appended to again, as growth can move the elements.
GrobNode& GrobGraph::addGroup(const KivString& name, int material) {
  nodes.append(GrobNode(name, material));
  return nodes.refLast();
}

namespace grobgraph {

// A group's totals from its direct children, whose totals are done.
void sumChildren(GrobNode* n, int size, long long i) {
  GrobNode& group = n[i];
  if (group.isLeaf()) return;
  long long end = i + static_cast<long long>(group.nDescendants);
  if (end >= size) end = size - 1;
  // Leaves may share ranges: the sums stop at the largest count.
  long long points = 0, triangles = 0;
  // Steps from sibling to sibling by skipping each child's subtree. For a group at 0 with 4
  // descendants whose child 1 has 2, c takes 1 and then 1 + 2 + 1 = 4; nodes 2 and 3 count through
  // node 1. Only nDescendants steers the walk, not parent.
  for (long long c = i + 1; c <= end; c += static_cast<long long>(n[c].nDescendants) + 1) {
    points = std::min<long long>(points + n[c].npoints, INT_MAX);
    triangles = std::min<long long>(triangles + n[c].ntr, INT_MAX);
  }
  group.npoints = static_cast<int>(points);
  group.ntr = static_cast<int>(triangles);
  group.firstPoint = group.firstTr = -1;
}

}  // namespace grobgraph

void GrobGraph::buildNodeIndexes() {
  if (nodes.isNull()) return;
  // Children follow their parents in preorder: walking backwards computes
  // every child before the group that adds it up.
  GrobNode* n = nodes.refData();
  for (long long i = nodes.size() - 1; i >= 0; i--) grobgraph::sumChildren(n, nodes.size(), i);
}

// Groups above g keep their old totals; when those matter too, call the version without an
// argument.
void GrobGraph::buildNodeIndexes(int g) {
  if (g < 0 || g >= nodes.size() || nodes[g].isLeaf()) return;
  long long last = static_cast<long long>(g) + nodes[g].nDescendants;
  if (last >= nodes.size()) last = nodes.size() - 1;
  GrobNode* n = nodes.refData();
  for (long long i = last; i >= g; i--) grobgraph::sumChildren(n, nodes.size(), i);
}

int GrobGraph::countLeafNodes() const {
  int k = 0;
  for (int i = 0; i < nodes.size(); i++)
    if (nodes[i].isLeaf()) k++;
  return k;
}

// Groups change as well as leaves, and a from of -1 gives the material to every node that had
// none.
void GrobGraph::replaceMaterial(int from, int to) {
  if (from == to || nodes.isNull()) return;
  for (int i = 0; i < nodes.size(); i++)
    if (nodes[i].material == from) nodes.r(i).material = to;
}

void GrobGraph::setFreeField(const KivString& name, const KivString& value) {
  for (int i = 0; i < freeFieldNames.size(); i++) {
    const KivString& n = freeFieldNames[i];
    // Two null names match, a null and a non-null name do not, and == is reached only with both
    // non-null.
    bool same = n.isNull() || name.isNull() ? n.isNull() && name.isNull() : n == name;
    if (same) {
      // The two vectors are read independently of each other, so there may be fewer values than
      // names.
      freeFieldValues.resizeSetAt(i, value);
      return;
    }
  }
  freeFieldNames.append(name);
  freeFieldValues.resizeSetAt(freeFieldNames.size() - 1, value);
}

bool GrobGraph::shapeIsSound() const {
  for (int i = 0; i < nodes.size(); i++) {
    const GrobNode& n = nodes[i];
    // A parent below its own index also rules out cycles and nodes that are their own parent. For
    // the second test, in 5 nodes, node 3 may have 1 descendant (ending at 4) but not 2.
    if (n.parent < -1 || n.parent >= i) return false;
    if (n.nDescendants < 0 || static_cast<long long>(i) + n.nDescendants >= nodes.size()) return false;
  }
  return true;
}

bool GrobGraph::writeBinary(OBinStream* os) const {
  if (!os->write4(nodes.size())) return false;
  for (int i = 0; i < nodes.size(); i++)
    if (!nodes[i].writeBinary(os)) return false;
  return docInfo.writeBinary(os) && freeFieldNames.writeBinary(os) && freeFieldValues.writeBinary(os);
}

bool GrobGraph::readBinary(IBinStream* is, const BinSizeTag& chunk) {
  int n = 0;
  // A node takes at least 17 bytes, so with 170 bytes left a count above 10 is refused.
  if (!is->read4(n) || n < 0 || n > is->bytesLeft() / grobgraph::kMinNodeBytes) return false;
  GVector<GrobNode> read(n);
  GrobNode* p = read.refData();
  for (int i = 0; i < n; i++)
    if (!p[i].readBinary(is)) return false;
  // Until here a failure leaves the old nodes in place; after it the new ones stay even when false
  // is returned.
  nodes = read;
  if (!shapeIsSound()) return false;
  buildNodeIndexes();
  if (!chunk.inside(is)) return true;  // older records end after the nodes
  return docInfo.readBinary(is) && freeFieldNames.readBinary(is) && freeFieldValues.readBinary(is);
}

// ---- materials

GrobMaterial::GrobMaterial(const GrobMaterial& o)
    : ambient(o.ambient),
      diffuse(o.diffuse),
      specular(o.specular),
      name(o.name),
      image2(o.image2),
      texture(o.texture),
      shininess(o.shininess),
      dissolve(o.dissolve) {}

GrobMaterial& GrobMaterial::operator=(const GrobMaterial& o) {
  // Without this test, self-assignment would release the texture the material still uses.
  if (this == &o) return *this;
  gl_freeTexture(textureId);
  ambient = o.ambient;
  diffuse = o.diffuse;
  specular = o.specular;
  name = o.name;
  image2 = o.image2;
  texture = o.texture;
  shininess = o.shininess;
  dissolve = o.dissolve;
  return *this;
}

GrobMaterial::~GrobMaterial() { gl_freeTexture(textureId); }

bool grobImagePresent(const KivImage& i) {
  return i.type != ImageTypeUnknown || !i.stringFields.isNull() || !i.intFields.isNull();
}

bool GrobMaterial::hasTexture() const { return grobImagePresent(texture); }

// id becomes -1, so a second call releases nothing. The returned name is already released when a
// hook is installed, and textureMode is reset even if no name was held.
int GrobMaterial::gl_freeTexture(int& id) {
  int held = id;
  textureMode = 0;
  if (id != -1) {
    if (grobgraph::textureRelease) grobgraph::textureRelease(id);
    id = -1;
  }
  return held;
}

bool GrobMaterial::writeBinary(OBinStream* os) const {
  return name.writeBinary(os) && ambient.writeBinary4(os) && diffuse.writeBinary4(os) &&
         specular.writeBinary4(os) && os->write4(shininess) && texture.writeBinary(os);
}

bool GrobMaterial::readBinary(IBinStream* is) {
  using grobgraph::readColor;
  textureMode = 0;
  textureId = -1;
  image2 = KivImage();
  return name.readBinary(is) && readColor(is, ambient) && readColor(is, diffuse) && readColor(is, specular) &&
         is->read4(shininess) && texture.readBinary(is);
}

void GrobMtlLib::append() { materials.append(GrobMaterial()); }

GrobMaterial& GrobMtlLib::refLast() { return materials.refLast(); }

GVector<int> GrobMtlLib::fromColorList(const GVector<KivColor>& colors, GVector<int>* order,
                                       GVector<int>* counts) {
  int n = colors.size();
  // Packed values sort as unsigned numbers.
  GVector<unsigned int> sorted(n);
  for (int i = 0; i < n; i++) sorted.r(i) = colors[i].rgba();
  NumVector<int> perm = NumVector<int>::arProgression(0, n, 1);
  // The sort carries perm along, so perm[k] becomes the input index of sorted position k. Fewer
  // than two colours are in order already.
  if (n >= 2) kivSort(sorted, 1, &perm);
  GVector<int> material(n), count;
  GVector<GrobMaterial> made;
  for (int k = 0; k < n; k++) {
    // Equal colours are neighbours after sorting, so a change of value starts a new material.
    // Packed inputs 5, 2, 5 sort to 2, 5, 5: two materials, counts 1 and 2, and the returned
    // vector is 1, 0, 1.
    if (k == 0 || sorted[k] != sorted[k - 1]) {
      GrobMaterial m;
      m.ambient = m.specular = KivColor(0xFFFFFFFFu);
      m.diffuse = KivColor(sorted[k]);
      m.shininess = 0.0f;
      m.name = m.diffuse.hexName("k");
      made.append(m);
      count.append(0);
    }
    material.r(perm[k]) = made.size() - 1;
    count.r(count.size() - 1)++;
  }
  // Indices into the former list lose their meaning here; the returned vector gives the new ones.
  materials = made;
  if (order) *order = perm;
  if (counts) *counts = count;
  return material;
}
