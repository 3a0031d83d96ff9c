// The KML scene reader: readGrobKML (a .kml file, or a KMZ archive the file
// opener loads) and readGrobKMLText (a doc.kml text already taken out of a
// KMZ package). Points, LineString segments and triangulated LinearRings
// become one graphics object in metres around the document's first
// coordinate, coloured by the placemarks' styles. The document is read by
// substring searches over its text (KmlListener over XmlReader::traverse).
#ifndef VKB_GRAPHICS_SCENES_VKKML_H
#define VKB_GRAPHICS_SCENES_VKKML_H

#include "base/io/xmlreader.h"
#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

struct S_VAGROB;

// A colour text in KML order aabbggrr and its mode (0 normal, 1 random).
struct ColorStyleType {
  static const char* const defaultColor;  // "ffffffff", opaque white
  KivString color = defaultColor;
  int colorMode = 0;
  // color and colorMode from the first elements of those names at or
  // after pos (prefix searches: a colorMode before color is the colour).
  void handle(const KivString& text, unsigned long pos);
};

struct LineStyleType : ColorStyleType {
  float width = 1.0f;
  static const char* name() { return "LineStyle"; }
  void handleOwn(const KivString& text, unsigned long pos);
};

struct PolyStyleType : ColorStyleType {
  bool fill = true;
  bool outline = true;
  static const char* name() { return "PolyStyle"; }
  void handleOwn(const KivString& text, unsigned long pos);
};

struct StyleType {
  unsigned short flags = 0;  // 4: a LineStyle was read, 8: a PolyStyle
  KivString id;
  LineStyleType line;
  PolyStyleType poly;
};

// The geometry of one placemark (or of several that open no record of
// their own).
struct KmlMultiGeometry {
  KivString styleId;
  GVector<float> pointCoords;    // x, y, z per Point
  GVector<float> lineCoords;     // two points per LineString segment
  GVector<float> polygonCoords;  // two points per LinearRing edge
  GVector<int> triangles;        // points of polygonCoords, three a triangle
};

class KmlListener : public XmlListener {
public:
  bool onNodeNotify(XmlNodeEvent const& e) override;

  // Splits a LineString or LinearRing coordinates text into tokens, three a
  // tuple (a missing altitude becomes "0"); false rejects the text.
  static bool tokenizeCoords(const KivString& text, KivStringVector& out);
  // The content of the first element whose name begins with "coo" inside
  // the element from start to end; null when there is none.
  static KivString getCoordContent(const KivString& text, unsigned long start, unsigned long end);
  // Longitude, latitude (degrees) and altitude to metres around the
  // origin, which the first call sets when no DocumentOrigin did.
  void convert(double lon, double lat, double alt, float* xyz);
  void dumpMapIdToStyle() {}

  double originLongitude = 0;
  double originLatitude = 0;
  double originCosLatitude = 1;
  bool hasOrigin = false;
  KivMap<KivString, StyleType> styles;
  GVector<KmlMultiGeometry> geometries;
  bool geometryOpen = false;
  // Triangles the rings of this document may still add.
  long long triangleBudget = 0;
  bool budgetWarned = false;
  // The furthest position a handler moved the walk to.
  unsigned long furthestResume = 0;

private:
  void documentOrigin(XmlNodeEvent const& e);
  void style(XmlNodeEvent const& e);
  void geometry();
  void point(XmlNodeEvent& e);
  void lineString(XmlNodeEvent& e);
  void polygon(XmlNodeEvent& e);
  void styleUrl(XmlNodeEvent const& e);
  template <class T>
  void subStyle(StyleType& s, T& part, unsigned short flag, XmlNodeEvent const& e, long styleEnd);
  KmlMultiGeometry& current();
};

// The colour of a KML colour text as red, green, blue in 0 to 1.
void kmlColor(const KivString& text, float* rgb);

// A KML document into grob through the common file opener; false when
// grob is absent, the open failed or an array could not be allocated.
// flag: the arrays live in the scratch buffer.
bool readGrobKML(bool flag, S_VAGROB* grob, const KivString& path);
// The same for a document text at hand; name is the file it came from.
bool readGrobKMLText(bool flag, S_VAGROB* grob, const KivString& text, const KivString& name);

#endif
