// The hierarchy and the material library of a graphics object: GrobNode and
// GrobGraph (named groups over the triangles, in preorder), GrobMaterial and
// GrobMtlLib, their binary forms, and BinSizeTag, the 8-byte chunk length
// written as zero and patched after the body.
#ifndef VKB_ENGINE_OBJECTS_GROB_GROBGRAPH_H
#define VKB_ENGINE_OBJECTS_GROB_GROBGRAPH_H

#include <cstdint>

#include "base/io/kivimage.h"
#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

class OBinStream;
class IBinStream;

// A chunk: an 8-byte little-endian length of the body that follows it.
struct BinSizeTag {
  int64_t start = 0;       // writing: offset of the length; reading: the length read
  int64_t bodyStart = 0;   // offset just after the length
  IBinStream* stream = nullptr;  // when bound, moved to the chunk's end on destruction

  BinSizeTag() {}
  explicit BinSizeTag(IBinStream* bound) : stream(bound) {}
  BinSizeTag(const BinSizeTag&) = delete;
  BinSizeTag& operator=(const BinSizeTag&) = delete;
  ~BinSizeTag();

  bool write8BeginChunk(OBinStream* os);
  bool update8EndChunk(OBinStream* os);
  // Reads the length and keeps it with the body start; false on a short
  // stream or a body that would pass the stream's end.
  bool read8BeginChunk(IBinStream* is);
  int64_t end() const { return bodyStart + start; }
  // Whether the stream is still inside the body.
  bool inside(const IBinStream* is) const;
  // Moves the stream to the chunk's end; false when it already read past it.
  bool moveToEnd(IBinStream* is) const;
};

// One node of a hierarchy: a group (nDescendants > 0, its subtree the next
// nDescendants nodes) or a leaf with a range of triangles and points.
struct GrobNode {
  int npoints = 0;         // leaf: its points; group: sum over its children
  int ntr = 0;
  int firstPoint = -1;     // leaf only
  int firstTr = -1;
  GVector<float> texCoords;  // leaf: u, v per point of its range
  KivString name;
  KivColor color1;
  KivColor color2;
  float weight = 1.0f;
  int parent = -1;
  int nDescendants = 0;
  unsigned int aux = 0;
  unsigned int gf = 0x20;  // display bits, 0x20 drawn as solid
  int material = -1;

  GrobNode() {}
  explicit GrobNode(const KivString& n, int m = -1) : name(n), material(m) {}
  bool isLeaf() const { return nDescendants == 0; }

  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is);
};

class GrobGraph {
public:
  GVector<GrobNode> nodes;
  KivStringVector docInfo;         // comments, author, tool, rights
  KivStringVector freeFieldNames;
  KivStringVector freeFieldValues;

  // Appends a top-level leaf with that name and material.
  GrobNode& addGroup(const KivString& name, int material = -1);
  // Recomputes the totals of every group, children before parents.
  void buildNodeIndexes();
  // The same for the subtree of one node (a leaf is left alone).
  void buildNodeIndexes(int node);
  int countLeafNodes() const;
  void replaceMaterial(int from, int to);
  void setFreeField(const KivString& name, const KivString& value);
  // Whether every parent lies before its node and every subtree inside the
  // node vector.
  bool shapeIsSound() const;

  bool writeBinary(OBinStream* os) const;
  // Reads the nodes and, when the chunk goes on, the three text vectors.
  bool readBinary(IBinStream* is, const BinSizeTag& chunk);
};

// Whether an image holds anything (a material's texture is present then).
bool grobImagePresent(const KivImage& image);

// Releases an OpenGL texture name; installed by the display layer, which
// alone has a context (null: nothing to release).
typedef void (*GrobTextureRelease)(int textureId);
void setGrobTextureRelease(GrobTextureRelease release);

struct GrobMaterial {
  KivColor ambient;
  KivColor diffuse;
  KivColor specular;
  int textureMode = 0;
  int textureId = -1;
  KivString name;
  KivImage image2;
  KivImage texture;
  float shininess = -1.0f;
  float dissolve = -1.0f;

  GrobMaterial() {}
  // A copy gets no texture name of its own: only one material ever holds
  // an OpenGL name, and the copy loads its texture again when drawn.
  GrobMaterial(const GrobMaterial& o);
  GrobMaterial& operator=(const GrobMaterial& o);
  ~GrobMaterial();

  bool hasTexture() const;
  // Deletes the OpenGL texture; returns the name it held.
  int gl_freeTexture(int& id);
  // Defined by the display layer.
  bool gl_loadTexture(const KivImage& image, int& id, int mode);

  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is);
};

class GrobMtlLib {
public:
  GVector<GrobMaterial> materials;

  void append();
  GrobMaterial& refLast();
  // Replaces the materials by one per distinct colour, in ascending packed
  // order; order receives the input index of each sorted position, counts
  // the inputs of each material. Returns the material of every input.
  GVector<int> fromColorList(const GVector<KivColor>& colors, GVector<int>* order = nullptr,
                             GVector<int>* counts = nullptr);
};

#endif
