// The 3DXML import's model: the archive view, the link syntax of the
// format, the product-structure records, the material and representation
// records, the listeners of the root file and of representation documents,
// and Expert3DXML, the state one import shares from the archive's opening
// to the copy into the graphics object.
#ifndef VKB_GRAPHICS_SCENES_X3DMODEL_H
#define VKB_GRAPHICS_SCENES_X3DMODEL_H

#include "base/io/kivimage.h"
#include "base/io/xmlreader.h"
#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/objects/grob/grobgraph.h"
#include "graphics/scenes/zipreader.h"

struct S_VAGROB;
class WMatrix;

// The archive and its fixed member names.
class Archive3DXML : public ZipReader {
public:
  static const char* const manifestFile_;
  static const char* const imagesFile_;
  static const char* const materialsFile_;

  // The member the manifest names as root file (the last Root element of
  // the manifest, trimmed), or the null string.
  KivString rootFileName() const;
};

// A reference in the format's link syntax (urn:3DXML:File#id,
// urn:3DXML:Reference:loc:5, a bare id), parsed on first use.
class Link {
public:
  explicit Link(const KivString& text = KivString()) : text_(text) {}
  virtual ~Link() {}
  Link(const Link& o) : text_(o.text_), file_(o.file_) {}
  // Copies text and file part; the copy parses again on first use.
  Link& operator=(const Link& o);

  void parse() const;
  int id() const;
  KivString file() const;
  bool isLocal() const;
  const KivString& text() const { return text_; }

protected:
  // The last colon piece did not split into file and id at hash signs.
  virtual void parseSingleEntry(const KivStringVector& pieces) const = 0;

  KivString text_;
  mutable KivString file_;
  mutable int id_ = -1;
  mutable bool local_ = false;
  mutable bool parsed_ = false;
};

class ReferenceLink : public Link {
public:
  explicit ReferenceLink(const KivString& text = KivString()) : Link(text) {}

protected:
  void parseSingleEntry(const KivStringVector& pieces) const override;
};

class RepresentationLink : public Link {
public:
  explicit RepresentationLink(const KivString& text = KivString()) : Link(text) {}

protected:
  void parseSingleEntry(const KivStringVector& pieces) const override;
};

struct Reference3D {
  int id = -1;
  KivString name;
  NumVector<int> aggregated;   // Instance3D and InstanceRep ids it contains
  NumVector<int> instancedBy;  // Instance3D ids that instantiate it
};

struct Instance {
  int id = -1;
  KivString name;
  int aggregatedBy = -1;
  ReferenceLink instanceOf;
};
typedef Instance InstanceRep;
typedef Instance MaterialDomainInstance;

struct RelativeMatrix {
  KivStringVector numbers;
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Kept with the matrix: an instance placed at every occurrence of its
  // reference would otherwise invert the same matrix each time.
  double inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool computed = false;
};

struct Instance3D : Instance {
  RelativeMatrix relativeMatrix;
};

struct ReferenceRep {
  int id = -1;
  KivString name;
  KivString format;
  RepresentationLink associatedFile;
  NumVector<int> instances;
};
typedef ReferenceRep MaterialDomain;

struct CATMatReference {
  int id = -1;
  KivString name;
};

struct OccurrenceMaterialHelper {
  OccurrenceMaterialHelper() {}
  OccurrenceMaterialHelper(const ReferenceLink& m, int l) : layer(l), material(m) {}
  int layer = -1;
  ReferenceLink material;
};

// Texture placement of one material.
struct RenderingFeature {
  double translationU = 1.0, translationV = 1.0, scaleU = 1.0, scaleV = 1.0;
  int mappingType = 1, textureFunction = 1;
};

// ---- representation documents

struct SurfaceAttributes {
  KivColor color;
  KivMap<int, KivString> materials;  // mapping channel -> material id text
};

struct Face {
  KivStringVector triangles;
  GVector<KivStringVector> strips;
  GVector<KivStringVector> fans;
  SurfaceAttributes attributes;
};

struct Faces {
  GVector<Face> faces;
  SurfaceAttributes attributes;
};

struct VertexBuffer {
  KivStringVector positions;
  KivStringVector normals;
  KivMap<int, KivStringVector> textureCoordinates;
};

struct PolygonalRep {
  SurfaceAttributes attributes;
  Faces faces;
  VertexBuffer vertexBuffer;
};

// Collects the polygonal Rep elements of one document (of the
// Representation element wantedId only, unless it is -1).
class Rep3DListener : public XmlListener {
public:
  explicit Rep3DListener(int wanted) : wantedId(wanted) {}
  bool onNodeNotify(XmlNodeEvent const& e) override;
  bool on_Rep(XmlNodeEvent const& e);
  bool on_Representation(XmlNodeEvent const& e);
  bool on_PolygonalLOD(XmlNodeEvent const& e);
  static void parseRepEntry(const KivString& text, const XmlElement& el, VertexBuffer& out);
  static void parseRepEntry(const KivString& text, const XmlElement& el, SurfaceAttributes& out);
  static void parseRepEntry(const KivString& text, const XmlElement& el, Faces& out);
  static void splitVertexBufferData(const KivString& text, KivStringVector& out);
  static void splitFaceData(const KivString& text, GVector<KivStringVector>& out);

  GVector<PolygonalRep> reps;
  int wantedId;
};

// The root file's listener: product structure, inline images and
// material connections into the running import.
class RootFileListener : public XmlListener {
public:
  bool onNodeNotify(XmlNodeEvent const& e) override;
  bool on_Model_3dxml(XmlNodeEvent const& e);
  bool on_Header(XmlNodeEvent const& e);
  bool on_ProductStructure(XmlNodeEvent const& e);
  bool on_Reference3D(XmlNodeEvent const& e);
  bool on_Instance3D(XmlNodeEvent const& e);
  bool on_ReferenceRep(XmlNodeEvent const& e);
  bool on_InstanceRep(XmlNodeEvent const& e);
  bool on_ImageSet(XmlNodeEvent const& e);
  bool on_CATMatConnection(XmlNodeEvent const& e);
};

// The colour of a Color, Ambient, Diffuse or Specular element; 0 for a
// packed value that would read as unset.
KivColor getColor(const XmlElement& el);

// One 3DXML import. Only one runs at a time: the listeners reach it
// through activeExpert_.
class Expert3DXML {
public:
  struct Header {
    KivString SchemaVersion, Title, Description, Subject, Source, Relation, Author, Contributor, Generator,
        Rights, Created, Modified, Issued, Identified, Language;
  };

  Expert3DXML(bool useBuffer, S_VAGROB* grob, const KivString& path);
  ~Expert3DXML();
  Expert3DXML(const Expert3DXML&) = delete;
  Expert3DXML& operator=(const Expert3DXML&) = delete;

  static Expert3DXML* activeExpert_;

  // Archive, images, materials, product structure, walk, copy.
  bool parse();
  bool parseProductStructure();
  bool parseImages();
  bool parseMaterials();
  bool buildMtlLib(const KivMap<int, CATMatReference>& refs, const KivMap<int, MaterialDomain>& domains,
                   const KivMap<int, MaterialDomainInstance>& instances);
  bool parseDomainToGrob(const MaterialDomain& domain, GrobMaterial& material, int index);
  int findMtlForOccurrence(int occurrence) const;
  KivString nextMaterialGenId() const;
  void registerUnsupportedFeature(const KivString& message);
  void printUnsupportedFeatures() const;
  int findRootInDAG() const;
  void printDAG(int, int) {}

  bool parseReps();
  int parseReps(int referenceId, GVector<WMatrix*>& matrices, int parentNode, int material);
  int handleRep(const RepresentationLink& link, const GVector<WMatrix*>& matrices, int parentNode, int material);
  void addPoint(const VertexBuffer& vb, int i, const GVector<WMatrix*>& matrices);
  static void addTexture(const KivStringVector& t, int i, GrobNode& node, double scaleU, double scaleV);
  bool fillGrobData();

  static int fansToTriangles(const KivStringVector& fan, KivStringVector& out);
  static int stripsToTriangles(const KivStringVector& strip, KivStringVector& out);

  Archive3DXML archive;
  Header header;
  int rootId = -1;
  KivMap<int, Reference3D> references;
  KivMap<int, Instance3D> instances3D;
  KivMap<int, ReferenceRep> referenceReps;
  KivMap<int, InstanceRep> instanceReps;
  GVector<float> points;
  GVector<int> triangles;
  GVector<float> normals;
  GrobGraph hierarchy;
  bool useBuffer;
  S_VAGROB* grob;
  KivString path;
  KivMap<int, int> materialIndexById;
  KivMap<int, KivImage> images;
  KivMap<int, OccurrenceMaterialHelper> occurrenceMaterials;
  KivMap<KivString, int> colorMaterials;
  mutable int materialGenId = -1;
  KivMap<int, RenderingFeature> renderingFeatures;
  KivStringVector unsupportedFeatures;

  // Guards of the walk: the references on the current path, the
  // triangles still allowed, the occurrences walked, and whether each
  // stop was reported.
  GVector<int> walkPath;
  long long triangleBudget = 0;
  long long walkVisits = 0;
  bool cycleReported = false;
  bool budgetReported = false;
  bool visitsReported = false;
  // Representation documents already parsed, by member and wanted id.
  // Only documents that define no material inline are kept, so a cached
  // document gives what parsing it again would give.
  KivMap<KivString, GVector<PolygonalRep>> repCache;

private:
  // The group's material when the key names it (a colour, a material id
  // or both); m when it names neither.
  int resolveKeyMaterial(const KivString& key, int m);
  int materialCount() const;
};

#endif
