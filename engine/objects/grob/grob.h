// Graphics objects (S_VAGROB) as values: deep copies, the material library
// and hierarchy made on demand, their release (also of the temporaries of
// a command), the handle VekGrob with its binary form, colours, textures,
// clean-up and the hierarchy from face colours.
#ifndef VKB_ENGINE_OBJECTS_GROB_GROB_H
#define VKB_ENGINE_OBJECTS_GROB_GROB_H

#include "base/values/gvector.h"

struct S_VAGROB;
class GrobMtlLib;
class GrobGraph;
class KivColor;
class KivImage;
class OBinStream;
class IBinStream;
template <class T> class NumVector;

// The buffer flag of these calls is true for a record in the scratch
// buffer: its arrays and texts go there, and a library or hierarchy made
// for it is registered for freeBufferGrobData.

// Deep copy of source into target: empty name, no file name kept, the
// arrays duplicated, materials and hierarchy shared copy-on-write, an own
// label, the flags without their four lowest bits. False after an
// allocation failure (reported).
bool grob_copy(S_VAGROB* target, const S_VAGROB* source, bool inBuffer);
GrobMtlLib* demandMtllib(S_VAGROB* grob, bool inBuffer);
GrobGraph* demandGrobGraph(S_VAGROB* grob, bool inBuffer);
void freeMtllib(S_VAGROB* grob, bool inBuffer);
void freeGrobGraph(S_VAGROB* grob, bool inBuffer);
void killGrobGraph(S_VAGROB* grob, bool inBuffer);
void killGrobLines(S_VAGROB* grob, bool inBuffer);
// Frees the libraries and hierarchies made for temporary records during
// the command; the command loop calls it after every command line.
void freeBufferGrobData();
// How many libraries and hierarchies of temporaries are registered (the
// null entries of objects freed early included).
int bufferGrobDataCount();
int nofMaterials(const S_VAGROB* grob);
// Sets the diffuse colour of every material (components 0..1).
void setColorToAllMaterials(S_VAGROB* grob, const float rgba[4]);
// The palette index nearest to a colour, 0 for the null colour.
int kivcolor2kr(const KivColor& c);
// The opaque colour of a palette entry, the null colour for index 0.
KivColor kr2kivcolor(int index);

// The binary form in a new heap block (the caller frees it) with its
// length; null and 0 for a null record or a failed write.
char* grob_as_bin(const S_VAGROB* grob, int* length);
// Reads the form into grob, which keeps its own name and scope level;
// false for a null block, length 0 or a bad record (the record is then
// left empty).
bool grob_from_bin(S_VAGROB* grob, const char* bytes, int length, int* version);

// Installs the parray item operations of graphics objects (also done when
// the program loads).
bool installGrobItems();

// Clean-up of points and triangles.
bool sortUniquePoints(S_VAGROB* grob, bool scratch);
int fixGrobNormals(S_VAGROB* grob);
// Turns the gather permutation values[k] = old index of new k into the
// cycle chain that applyCycles follows.
void makeCyclesArray(int n, int* values);
// Applies a cycle chain to n elements of `width` ints each.
void applyCycles(int n, const int* chain, int* elements, int width);

// The build and clear commands on graphics objects.
int vkBuildGrob();
int vkClearGrob();

class VekGrob {
public:
  S_VAGROB* grob = nullptr;
  bool owner = false;

  VekGrob() {}
  explicit VekGrob(S_VAGROB* g) : grob(g) {}
  VekGrob(const VekGrob&) = delete;
  VekGrob& operator=(const VekGrob&) = delete;
  ~VekGrob() { freeGrob(); }

  // Frees an owned heap record with its contents.
  void freeGrob();
  bool demandMtlLib();
  bool demandGraph();
  // Turns an owned record into a shell variable named after it.
  bool insertIntoShell();

  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is, int* version = nullptr);

  void setNodeGfBit(int node, unsigned int bits, bool on);
  bool updateNodeGfBit(int node, unsigned int bits);

  // Colours and textures.
  int countTextures() const;
  GVector<KivColor> listFaceColors() const;
  static GVector<KivColor> listUniqueColors(const GVector<KivColor>& colors, GVector<int>* refs = nullptr);
  GVector<KivImage> exportColorTextures() const;
  bool setColorTextures(const GVector<KivImage>& images);
  // Loads the texture of every material (the display layer defines it).
  bool gl_loadMaterialTextures();

  // Point order and the hierarchy from face colours.
  bool reorderPoints(const NumVector<int>& order);
  bool arrangePointsByGroupedTriangles();
  bool buildGraphFromFaceColors(const GVector<KivColor>& faceColors);
  bool buildGraphFromKr();
};

#endif
