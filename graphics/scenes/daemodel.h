// The COLLADA document model: the plain records one scan of a document
// fills (effects, geometries with their meshes and triangle sets, node
// trees, visual scenes, asset texts), keyed by the document's ids with one
// leading "#" and the quotes removed, and DaeListener, the XmlReader
// listener whose handlers fill them without building a document tree.
#ifndef VKB_GRAPHICS_SCENES_DAEMODEL_H
#define VKB_GRAPHICS_SCENES_DAEMODEL_H

#include "base/io/xmlreader.h"
#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

class WMatrix;
class GrobGraph;

// One effect of profile_COMMON; colours 0xAARRGGBB, 0x00010101 unset.
struct DaeEffect {
  KivString id;
  KivString name;  // the raw attribute value (quotes kept)
  KivColor emissionColor;
  KivString emissionImage;
  KivColor ambientColor;
  KivString ambientImage;
  KivColor diffuseColor;
  KivString diffuseImage;
  KivColor specularColor;
  KivString specularImage;
  KivColor transparentColor;
  KivString transparentImage;
  float shininess = 0;
  float reflectivity = 0;
  float transparency = 0;
};

struct DaeGeometry {
  KivString id;
  KivString name;
  int isMesh = 0;  // 1 once its mesh element was read
};

// One triangles element: per corner the index of each input it has (an
// empty list: no such input), and its material symbol.
struct DaeTriangles {
  NumVector<int> positionIndices;
  NumVector<int> normalIndices;
  NumVector<int> texcoordIndices;
  KivString material;
};

// The mesh of one geometry: the numbers of its position, normal and
// texture-coordinate sources, copied whole (accessors are not read).
struct DaeMesh {
  KivString id;
  NumVector<float> positions;
  NumVector<float> normals;
  NumVector<float> texcoords;
  NumVector<int> lineIndices;
  GVector<DaeTriangles> triangleSets;
  KivMap<KivString, int> triangleSetIndex;  // symbol -> last set of it
};

// The material binding of one instance_geometry: textured symbols first.
struct DaeGeometryInstance {
  KivString geometryId;
  GVector<KivString> symbols;
  int texturedCount = 0;
  KivMap<KivString, KivString> bindings;  // symbol -> material id
};

struct DaeNode {
  enum TRANSTYPE { TRANS_MATRIX = 1, TRANS_SCALE = 2, TRANS_TRANSLATE = 3, TRANS_ROTATE = 4 };
  struct TRANSFORMATION {
    KivString value;  // the element's text
    TRANSTYPE type = TRANS_MATRIX;
  };

  NumVector<int> children;  // indices in DaeListener::nodes
  GVector<KivString> geometryIds;
  GVector<KivString> nodeUrls;
  // The nodes the urls name, in their order (those that name none left
  // out), once resolveNodeUrls ran: the walk may visit a node millions
  // of times.
  NumVector<int> urlTargets;
  bool urlsResolved = false;
  GVector<TRANSFORMATION> transformations;  // document order
  KivString id;
  KivString name;
};

struct DaeVisualScene {
  KivString id;
  NumVector<int> rootNodes;
};

// The conversion target of a scene walk (owned by the import driver).
struct GrobDataStruct {
  NumVector<float>* points = nullptr;   // three per point
  NumVector<int>* triangles = nullptr;  // three point indices each
  NumVector<float>* normals = nullptr;  // three per point, parallel to points
  GrobGraph* hierarchy = nullptr;
};

// The progress line of a running COLLADA import, process-wide: the
// dispatcher draws it and stops the parse on an interrupt.
struct RDotsProgressEx {
  int (*rdots)(const char*, int) = nullptr;
  bool open = false;
  static RDotsProgressEx* globalRDots;
  static long long globalPosition;  // bytes of the earlier documents
  RDotsProgressEx() {}
  RDotsProgressEx(const RDotsProgressEx&) = delete;
  RDotsProgressEx& operator=(const RDotsProgressEx&) = delete;
  // Clears both statics and ends an open line.
  ~RDotsProgressEx();
};

class DaeListener : public XmlListener {
public:
  enum DAE_PRIMITIVE {
    DAE_LINES = 1,
    DAE_TRIANGLES = 2,
    DAE_TRIFANS = 3,
    DAE_TRISTRIPS = 4,
    DAE_POLYLIST = 5,
    DAE_POLYGONS = 6,
    DAE_LINESTRIPS = 7
  };
  struct InputElem {
    KivString semantic;  // as written
    KivString source;
  };
  struct Contributor {
    KivString author, authoring_tool, comments, copyright, source_data;
    KivString created, modified, revision, subject, title;
  };
  // Where an array's numbers lie in the document text: they are split in
  // place when a primitive needs them, never copied as tokens.
  struct ArrayText {
    long start = 0;
    long end = 0;
  };

  static const char* const defaultEffectId_;  // "_default_effect_private_"

  DaeListener();
  ~DaeListener() override;
  DaeListener(const DaeListener&) = delete;
  DaeListener& operator=(const DaeListener&) = delete;

  bool onNodeNotify(XmlNodeEvent const& e) override;

  // Element handlers: false stops the parse.
  bool collada(XmlNodeEvent const& e);
  bool library_images(XmlNodeEvent const& e);
  bool image(XmlNodeEvent const& e);
  bool library_materials(XmlNodeEvent const& e);
  bool effect(XmlNodeEvent const& e);
  void cc_or_tt(XmlNodeEvent const& e, long channelPos, const KivString& channel, DaeEffect& effect,
                const KivMap<KivString, KivString>& samplers, const KivMap<KivString, KivString>& surfaces);
  KivString& imageIdFromEffectName(DaeEffect& effect, const KivString& channel);
  KivColor& colorFromEffectName(DaeEffect& effect, const KivString& channel);

  bool geometry(XmlNodeEvent const& e);
  bool mesh(XmlNodeEvent const& e);
  bool source(XmlNodeEvent const& e);
  bool array(XmlNodeEvent const& e);
  bool vertices(XmlNodeEvent const& e);
  bool primitive(XmlNodeEvent const& e, DAE_PRIMITIVE kind);
  void clearCurrents();

  bool library_visual_scenes(XmlNodeEvent const& e);
  bool library_nodes(XmlNodeEvent const& e);
  bool scene(XmlNodeEvent const& e);
  // One node element at start and its subtree (appended to nodes); the
  // caller appends node itself. *end receives the node's end.
  bool nodeParseAll(const KivString& text, long start, long* end, DaeNode& node, int depth = 0);
  // The end of the node element whose "<" is at start (see daenodes.cpp).
  long nodeEnd(const KivString& text, long start);

  // Resolves every node's instance_node urls to node indexes, for the walk.
  void resolveNodeUrls();
  // The scene walk: the groups this node added below its own group.
  int nodeToGrob(const DaeNode& node, GVector<WMatrix*>& stack, const KivMap<KivString, int>& materialOfEffect,
                 int parent, GrobDataStruct* target);
  bool instantiateTriangles(const DaeNode& node, GVector<WMatrix*>& stack, const KivMap<KivString, int>& materialOfEffect,
                            GrobDataStruct* target, const DaeMesh& mesh, const KivString& effectId,
                            KivMap<KivString, int>& leaves, int group, int& descendants, const DaeTriangles& set);
  void handlePoints(const NumVector<float>& source, int index, const GVector<WMatrix*>& stack, NumVector<float>& out,
                    int position);
  void handleNormals(const NumVector<float>& source, int index, const GVector<WMatrix*>& stack, NumVector<float>& out,
                     int position);
  void handleTexcoords(const NumVector<float>& source, int index, GVector<float>& out, int position);
  // Room in the target for the corners of count more triangles (within the
  // triangle budget), taken only when the page's memory budget has it.
  void reserveCorners(GrobDataStruct* target, long long count);

  float unitMeter = 1.0f;
  KivMap<KivString, DaeEffect> effects;
  KivMap<KivString, DaeGeometry> geometries;
  KivMap<KivString, DaeMesh> meshes;
  KivMap<KivString, DaeGeometryInstance> geometryInstances;
  KivMap<KivString, KivString> materials;  // material id -> effect id
  KivMap<KivString, KivString> images;     // image id -> init_from text
  KivString currentGeometryId;
  KivMap<KivString, ArrayText> arrays;
  KivString currentSourceId;
  KivMap<KivString, KivString> sourceArrays;  // source id -> array id
  KivMap<KivString, GVector<InputElem>> vertexInputs;
  GVector<DaeNode> nodes;
  KivMap<KivString, int> nodeIndex;
  GVector<NumVector<int>> nodeLibraries;
  GVector<DaeVisualScene> visualScenes;
  KivMap<KivString, int> visualSceneIndex;
  GVector<NumVector<int>> visualSceneLibraries;
  long currentSourceEnd = -1;
  DaeVisualScene currentScene;  // what the scene element selects; empty until then
  Contributor contributor;
  // The primitive kinds met and not read, one bit (1 << kind) each: an
  // import that yields nothing names them.
  unsigned skippedPrimitives = 0;

  // Guards of the walk over page content: the nodes on the current path,
  // the triangle budget of the import, and whether the warnings that end
  // a walk early were printed (once per document).
  static const int kMaxNodeDepth = 256;
  long long triangleBudget = 20000000;
  long long visitBudget = 4000000;
  bool budgetWarned = false;
  bool indexWarned = false;
  bool cycleWarned = false;
  // Set when the page's time or memory budget stopped the import (its
  // message printed): what was read is not a scene.
  bool stopped = false;

private:
  // Whether the import may go on: false once it was stopped or the
  // page's time is up, asked every kStepsPerCheck steps of its loops.
  static const unsigned kStepsPerCheck = 1024;
  bool inTime();
  // Whether v may take `more` elements: a growth of its block is asked of
  // the page's memory budget first.
  template <class T>
  bool roomFor(const GVector<T>& v, int more);

  GVector<char> onPath_;  // per node index: 1 while it is being walked
  // The node ends of the document, found in one pass when first asked:
  // per "<" of a node start tag, ascending, where its element ends.
  NumVector<long> nodeStarts_;
  NumVector<long> nodeEnds_;
  bool nodeEndsRead_ = false;
  unsigned steps_ = 0;  // loop steps since the import began
  int depth_ = 0;
  KivColor scratchColor_;
  KivString scratchImage_;
};

// The attribute scan of the COLLADA handlers: from pos, " " + name, then
// "=", then the value up to the first character of stops; pureXmlId of it.
// The null string without a match. *valueEnd (when given) receives the
// position where the value ended.
KivString daeScanAttribute(const KivString& text, long pos, const char* name, const char* stops,
                           long* valueEnd = nullptr);

// An attribute of the element's map, pureXmlId of its value; null when
// the tag has none of that name.
inline KivString daeAttribute(const XmlElement& el, const char* name) {
  auto it = el.attributes.find(KivString(name));
  return it == el.attributes.end() ? KivString() : pureXmlId(*it);
}
inline bool daeHasAttributes(const XmlElement& el) { return (el.flags & XmlElement::HasAttributes) != 0; }
// Where the traversal goes on after the handler (the listener's right to
// move it past a consumed subtree).
inline void daeMoveTo(XmlNodeEvent const& e, unsigned long pos) { const_cast<XmlNodeEvent&>(e).resume = pos; }

// The reader's information and warning lines: written only while l_info
// (l_warn) is on.
int daeInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
int daeWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The package placement of the document being converted, process-wide:
// positions are scaled and then moved by these (scale 1, offset 0 for a
// plain document). The import entries set them and reset them on return.
extern float globalKMLScaleX, globalKMLScaleY, globalKMLScaleZ;
extern float globalKMLOffsetX, globalKMLOffsetY, globalKMLOffsetZ;

#endif
