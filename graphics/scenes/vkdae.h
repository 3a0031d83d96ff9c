// The COLLADA import: readGrobColladaDae (a .dae document the file opener
// loaded) and readGrobColladaKmz (a KMZ package whose doc.kml places
// COLLADA models), the driver ExpertCOLLADA that converts each document
// into one graphics object, and the texture helpers (the package's
// textures.txt, images from the document's folder or from the archive).
#ifndef VKB_GRAPHICS_SCENES_VKDAE_H
#define VKB_GRAPHICS_SCENES_VKDAE_H

#include "base/io/kivimage.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/objects/grob/grobgraph.h"

struct S_VAGROB;
class ZipReader;

// The documents of one import accumulate in one driver: points, normals
// and triangles here until fillGrobData, materials and groups in the
// graphics object and the hierarchy as each document is converted.
class ExpertCOLLADA {
public:
  struct ArgType {
    bool flag = false;  // the graphics object lives in the scratch buffer
    S_VAGROB* grob = nullptr;
    KivString zipPath;   // the package, empty for a plain document
    KivString content;   // the document text
    KivString docPath;   // its path (in the package: the member path)
    KivString textures;  // the package's textures.txt, or null
  };

  // One document: parsed, its effects made materials, its scene walked.
  // False when the parse stopped (the handler said why) or the graphics
  // object's library or hierarchy could not be made. The text of arg is
  // released once parsed: the walk reads only the records made of it.
  bool readGrobColladaBuffer(ArgType& arg);
  // The collected points, normals and triangles into the graphics object,
  // each released once copied; false after an allocation failure
  // (reported).
  bool fillGrobData();

  NumVector<float> points;
  NumVector<int> triangles;
  NumVector<float> normals;
  GrobGraph hierarchy;
  S_VAGROB* grob = nullptr;
  bool flag = false;
  // Triangles the rest of the import may still add (maxSceneTriangles).
  long long triangleBudget = 0;
  // The primitive kinds the documents held and the import does not read
  // (DaeListener::skippedPrimitives of each), and whether a document ended
  // before its </COLLADA> tag.
  unsigned skippedPrimitives = 0;
  bool cutShort = false;
  // Why an import that made no triangle failed; empty when it made some.
  KivString whyNoTriangles() const;
};

// A .dae file into grob; false after a reported failure. Ends with
// " Info> PATH has been parsed successfuly" or "unable to parse PATH";
// a document that yields no triangle fails, saying why.
bool readGrobColladaDae(bool flag, S_VAGROB* grob, const KivString& path);
// The COLLADA models a KMZ package's doc.kml places, each scaled and
// moved by its Model's Scale and Location; false after a reported failure,
// also when its models yield no triangle.
bool readGrobColladaKmz(bool flag, S_VAGROB* grob, const KivString& path);

// textures.txt: per line "<name> <member path>" (angle brackets optional),
// the later line of a name winning.
KivMap<KivString, KivString> parseTextureFile(const KivString& text);
// JPEG for .jpg and .jpeg, PNG for .png (any case), else no type.
KivImageType imageTypeFromName(const KivString& name);
// The image name from disk, inside dir only: no absolute name, no ".."
// above dir, and for page content only what the read gate allows.
bool readImage(const KivString& dir, const KivString& name, KivImage& image);
// The image name from the package: mapped through the texture list, then
// from the archive root when it starts with "../", else below dir.
bool readImageFromZip(const ZipReader& zip, const KivMap<KivString, KivString>& textures, const KivString& dir,
                      const KivString& name, KivImage& image);

// The largest number of triangles one import adds (the setting
// maxSceneTriangles, 20,000,000 when unset).
long long sceneTriangleLimit();

#endif
