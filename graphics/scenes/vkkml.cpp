// The KML scene reader: the listener that collects one geometry record per
// placemark and the document's styles, the coordinate tokenizer and the
// conversion to metres, and the graphics object built from the records.
#include "graphics/scenes/vkkml.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/io/wgeometry.h"
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/shell/interp/messages.h"    // bclose, wrwarn
#include "engine/shell/interp/scratch.h"     // banew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/scenes/triangulate.h"
#include "graphics/scenes/vkdae.h"  // sceneTriangleLimit

// Turns a KML text into the arrays of one graphics object. XmlReader walks the text in stretches
// between CDATA sections and declarations, and KmlListener::onNodeNotify passes each element to a
// handler that appends metres, segment ends and triangles to the last geometry record, or stores a
// style. The handlers share the origin, the open-record flag and the triangle budget, so their
// result depends on document order. After the whole walk collect joins the records with their
// styles, and fill copies the joined lists into the object.
const char* const ColorStyleType::defaultColor = "ffffffff";

namespace vkkml {

constexpr double kMetresPerDegree = 111177.47335203692;  // 6 370 000 m · π / 180
constexpr double kRadiansPerDegree = 0.017453292519943;
constexpr unsigned long long kCloseError = 1ULL << 61;
// Passed to bclose when the text did not come from the opener's buffer.
constexpr unsigned long long kCloseKeep = 1ULL << 30;

long find(const KivString& text, const char* what, unsigned long from) {
  // A start at or past the end finds nothing; any smaller one is below an int length, so the cast
  // below cannot change it.
  if (from >= static_cast<unsigned long>(text.length())) return -1;
  return text.index(what, static_cast<int>(from));
}

KivString content(const KivString& text, const char* name, unsigned long pos) {
  return XmlReader::getNodeContent(text, KivString(name), pos);
}

// Point and DocumentOrigin coordinates: parts between commas, empty ones
// dropped, a missing altitude "0"; exactly three or nothing.
bool splitTuple(const KivString& text, double* v) {
  // "7.1,50.2" becomes 7.1, 50.2, 0, while "7,50,0 8,51,0" splits into five parts and is refused.
  // Blanks inside a part do no harm where they lead the number, as strtod skips them.
  KivStringVector parts;
  const char* s = text.c_str();
  const int n = text.length();
  int a = 0;
  for (int i = 0; i <= n; i++) {
    if (i < n && s[i] != ',') continue;
    if (i > a) parts.append(KivString(s + a, i - a));
    a = i + 1;
  }
  if (parts.size() == 2) parts.append(KivString("0"));
  if (parts.size() != 3) return false;
  for (int k = 0; k < 3; k++) v[k] = std::strtod(parts[k].c_str(), nullptr);
  return true;
}

// The leading hexadecimal digits of a two-character piece.
int hexPiece(const char* p) {
  // The first character that is no hexadecimal digit ends the piece: "1g" gives 1, "g1" gives 0.
  int v = 0;
  for (int i = 0; i < 2; i++) {
    const char c = p[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = 16 * v + d;
  }
  return v;
}

bool nonZeroInt(const KivString& s) {
  // An absent fill or outline counts as switched on.
  if (s.isEmpty()) return true;
  return std::strtol(s.c_str(), nullptr, 10) != 0;
}

}  // namespace vkkml

void kmlColor(const KivString& text, float* rgb) {
  // The pairs are counted from the end, so the leading alpha is never read and a short text still
  // yields its red. "ff0080ff" has red "ff" at 6, green "80" at 4 and blue "00" at 2, giving 1,
  // 0.5 and 0; "ff" alone is pure red, as the missing pairs become 0.
  const int n = text.length();
  const char* s = text.c_str();
  for (int k = 0; k < 3; k++) {
    const int at = n - 2 * (k + 1);  // red last, then green, then blue
    rgb[k] = at < 0 ? 0.0f : static_cast<float>(vkkml::hexPiece(s + at)) / 255.0f;
  }
}

void ColorStyleType::handle(const KivString& text, unsigned long pos) {
  color = vkkml::content(text, "color", pos);
  if (color.isEmpty()) color = defaultColor;
  // Trimmed and lowered first, so " Random " matches too; every other text, also an absent
  // element, means the normal mode.
  const KivString mode = vkkml::content(text, "colorMode", pos).trimmed().asLower();
  colorMode = mode == KivString("random") ? 1 : 0;
}

void LineStyleType::handleOwn(const KivString& text, unsigned long pos) {
  const KivString w = vkkml::content(text, "width", pos);
  width = w.isEmpty() ? 1.0f : static_cast<float>(std::strtod(w.c_str(), nullptr));
}

void PolyStyleType::handleOwn(const KivString& text, unsigned long pos) {
  fill = vkkml::nonZeroInt(vkkml::content(text, "fill", pos));
  outline = vkkml::nonZeroInt(vkkml::content(text, "outline", pos));
}

bool KmlListener::tokenizeCoords(const KivString& text, KivStringVector& out) {
  const int n = text.length();
  const char* s = text.c_str();
  // The index where the token being read began, or -1 between tokens. A comma closes a token and
  // white space closes a tuple, so "1,2 3,4,5" gives 1, 2, 0, 3, 4, 5, while "1 2,3" is refused
  // because its first tuple has one number.
  int start = -1;
  auto flush = [&](int end) {
    if (start >= 0) out.append(KivString(s + start, end - start));
    start = -1;
  };
  // The text as if a blank followed it: the last tuple closes too.
  for (int i = 0; i <= n; i++) {
    const char c = i < n ? s[i] : ' ';
    if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e') {
      if (start < 0) start = i;
    } else if (c == ',') {
      flush(i);
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // Repeated blanks, and a blank after a comma, end no token and must not trigger the tuple
      // check: "1, 2" is still one tuple.
      if (start < 0) continue;
      flush(i);
      // Two numbers since the last full tuple are longitude and latitude, so the altitude is
      // filled in here, before the next tuple can shift into its place.
      if (out.size() % 3 == 2) out.append(KivString("0"));
      if (out.size() % 3 != 0) return false;
    } else {
      // A single character outside the number set rejects the whole text, including '+' and a
      // capital 'E'.
      return false;
    }
  }
  return true;
}

KivString KmlListener::getCoordContent(const KivString& text, unsigned long start, unsigned long end) {
  const long p = vkkml::find(text, "<coo", start);
  // A match beyond the element belongs to a later one. Callers tell this case by the null result.
  if (p < 0 || static_cast<unsigned long>(p) > end) return KivString();
  return vkkml::content(text, "coo", static_cast<unsigned long>(p));
}

void KmlListener::convert(double lon, double lat, double alt, float* xyz) {
  // The first position converted becomes the origin if none is set, so it maps to x = y = 0. The
  // origin must then stay fixed, since the coordinates already stored are relative to it.
  if (!hasOrigin) {
    originLongitude = lon;
    originLatitude = lat;
    originCosLatitude = std::cos(vkkml::kRadiansPerDegree * lat);
    hasOrigin = true;
  }
  // The subtraction is done in double and only the small difference is narrowed, which keeps
  // nearby points apart. With the origin at 7, 60 the position 7.001, 60.001 gives about 55.6 m
  // east (cosine 0.5) and 111.2 m north.
  const float dx = static_cast<float>(lon - originLongitude);
  const float dy = static_cast<float>(lat - originLatitude);
  xyz[0] = static_cast<float>(static_cast<double>(dx) * vkkml::kMetresPerDegree * originCosLatitude);
  xyz[1] = static_cast<float>(static_cast<double>(dy) * vkkml::kMetresPerDegree);
  // The altitude is taken as it stands, not relative to the origin.
  xyz[2] = static_cast<float>(alt);
}

// Geometry before any record (no MultiGeometry or styleUrl yet) opens one
// rather than being lost.
KmlMultiGeometry& KmlListener::current() {
  if (geometries.isEmpty()) {
    geometries.append(KmlMultiGeometry());
    geometryOpen = true;
  }
  // The last record is used even while geometryOpen is false, so a placemark with neither styleUrl
  // nor MultiGeometry adds to the previous record and shares its style.
  return geometries.refLast();
}

void KmlListener::geometry() {
  // A styleUrl ahead of the MultiGeometry has already opened this placemark's record; a second one
  // would separate the geometry from its style.
  if (geometryOpen) return;
  geometries.append(KmlMultiGeometry());
  geometryOpen = true;
}

void KmlListener::documentOrigin(XmlNodeEvent const& e) {
  // Too late once any coordinate has been converted: moving the origin would shift the later
  // geometry against the earlier.
  if (hasOrigin) return;
  const KivString& text = e.reader->text();
  const long close = vkkml::find(text, "</DocumentOrigin>", e.element.start);
  const long coords = vkkml::find(text, "<coordinates", e.element.start);
  // The coordinates must begin before the closing tag, or they are those of another element.
  if (close < 0 || coords < 0 || coords > close) return;
  double v[3];
  if (!vkkml::splitTuple(vkkml::content(text, "coordinates", static_cast<unsigned long>(coords)), v)) return;
  originLongitude = v[0];
  originLatitude = v[1];
  originCosLatitude = std::cos(vkkml::kRadiansPerDegree * v[1]);
  hasOrigin = true;
}

void KmlListener::point(XmlNodeEvent& e) {
  const KivString coords = getCoordContent(e.reader->text(), e.element.start, e.element.end);
  if (coords.isNull()) return;
  double v[3];
  if (!vkkml::splitTuple(coords, v)) return;
  float xyz[3];
  convert(v[0], v[1], v[2], xyz);
  KmlMultiGeometry& g = current();
  for (float f : xyz) g.pointCoords.append(f);
  // Only a point that was taken moves the walk on; after the early returns above, the walk's
  // position is left alone.
  e.resume = e.element.end;
}

namespace vkkml {

// Tuples p1 … pn as segment ends p1, p2, p2, …, pn−1, pn−1, pn; each
// converted point once into ring when asked.
void appendChain(KmlListener& l, const KivStringVector& t, GVector<float>& out, WPointVector* ring) {
  // n tuples give 2(n - 1) points: four tuples give 1 + 2 + 2 + 1 = 6, so segment k lies at 2k and
  // 2k + 1. Callers pass at least two tuples.
  const int n = t.size() / 3;
  for (int k = 0; k < n; k++) {
    float xyz[3];
    l.convert(std::strtod(t[3 * k].c_str(), nullptr), std::strtod(t[3 * k + 1].c_str(), nullptr),
              std::strtod(t[3 * k + 2].c_str(), nullptr), xyz);
    const int copies = (k == 0 || k == n - 1) ? 1 : 2;
    for (int c = 0; c < copies; c++)
      for (float f : xyz) out.append(f);
    if (ring) ring->append(WPoint(xyz[0], xyz[1], xyz[2]));
  }
}

}  // namespace vkkml

void KmlListener::lineString(XmlNodeEvent& e) {
  const KivString coords = getCoordContent(e.reader->text(), e.element.start, e.element.end);
  if (coords.isNull()) return;
  KivStringVector t;
  if (!tokenizeCoords(coords, t)) return;
  // Six tokens are two tuples, the least that makes a segment.
  if (t.size() < 6) {
    wrwarn(" Warning> an incomplete <LineString> tag. Skipped\n");
    return;
  }
  vkkml::appendChain(*this, t, current().lineCoords, nullptr);
  e.resume = e.element.end + 10;
}

void KmlListener::polygon(XmlNodeEvent& e) {
  const KivString coords = getCoordContent(e.reader->text(), e.element.start, e.element.end);
  if (coords.isNull()) return;
  KivStringVector t;
  if (!tokenizeCoords(coords, t)) return;
  const int n = t.size() / 3;
  if (n < 4) {
    wrwarn(" Warning> insufficient number of coordinates in a <LinearRing> tag. Skipped\n");
    return;
  }
  // The ring must close on itself, and the tokens are compared as text, altitude included: "1.0"
  // against "1" counts as open.
  for (int k = 0; k < 3; k++)
    if (!(t[k] == t[3 * (n - 1) + k])) {
      wrwarn(" Warning> an incomplete <LinearRing> tag. Skipped\n");
      return;
    }
  KmlMultiGeometry& g = current();
  // Taken before appendChain grows the list: the position of this ring's first point within the
  // record.
  const int b = g.polygonCoords.size() / 3;
  WPointVector ring;
  vkkml::appendChain(*this, t, g.polygonCoords, &ring);
  const GVector<int> tri = Triangulation::triangulateDelaunay(ring);
  const long long count = tri.size() / 3;
  // A ring over the budget loses its triangles but keeps its outline points, and the budget is not
  // charged, so a smaller ring later may still fit.
  if (count > triangleBudget) {
    if (!budgetWarned)
      wrwarn(" Warning> The scene holds more triangles than maxSceneTriangles. The rest skipped.\n");
    budgetWarned = true;
  } else {
    triangleBudget -= count;
    // Triangles name ring points, but inner ones are stored twice: point 0 at 0, point 1 at 1 and
    // 2, point 2 at 3 and 4. Every point before the closing one therefore has its last copy at 2v;
    // with b = 6, point 2 becomes 10.
    for (int v : tri) g.triangles.append(b + 2 * v);
  }
  e.resume = e.element.end + 10;
}

// T supplies name() and handleOwn() at compile time, so one body serves both line and polygon
// styles.
template <class T>
void KmlListener::subStyle(StyleType& s, T& part, unsigned short flag, XmlNodeEvent const& e, long styleEnd) {
  const KivString& text = e.reader->text();
  const long open = vkkml::find(text, (KivString("<") + T::name()).c_str(), e.element.start);
  if (open < 0) return;
  const long close = vkkml::find(text, (KivString("</") + T::name()).c_str(), static_cast<unsigned long>(open));
  // The part must close before its Style does; otherwise the search ran on into a later Style.
  if (close < 0 || close >= styleEnd) return;
  s.flags |= flag;
  part.handle(text, static_cast<unsigned long>(open));
  part.handleOwn(text, static_cast<unsigned long>(open));
}

void KmlListener::style(XmlNodeEvent const& e) {
  if (!(e.element.flags & XmlElement::HasAttributes) || e.element.attributes.count() == 0) return;
  const long end = vkkml::find(e.reader->text(), "</Style", e.element.start);
  if (end < 0) return;
  StyleType s;
  s.id = e.element.attributes.begin().value();
  subStyle(s, s.line, 4, e, end);
  subStyle(s, s.poly, 8, e, end);
  // The key goes through pureXmlId just as the reference in styleUrl does, so the two can be
  // compared.
  styles[pureXmlId(s.id)] = s;
}

void KmlListener::styleUrl(XmlNodeEvent const& e) {
  // A styleUrl usually precedes the geometry and then opens the record that the geometry joins.
  if (!geometryOpen) {
    geometries.append(KmlMultiGeometry());
    geometryOpen = true;
  }
  KmlMultiGeometry& g = geometries.refLast();
  if (!g.styleId.isEmpty()) {
    wrwarn(" Warning> an extra styleUrl tag. Skipped\n");
    return;
  }
  // Only the id is kept here. It is looked up in styleOf after the walk, so a Style may follow the
  // placemarks that use it.
  g.styleId = pureXmlId(vkkml::content(e.reader->text(), "styleUrl", e.element.start));
}

bool KmlListener::onNodeNotify(XmlNodeEvent const& event) {
  // The handlers move the walk on by writing resume, which the const parameter would forbid.
  XmlNodeEvent& e = const_cast<XmlNodeEvent&>(event);
  const KivString& name = e.element.name;
  if (name == KivString("DocumentOrigin")) documentOrigin(e);
  else if (name == KivString("Style")) style(e);
  else if (name == KivString("Placemark")) geometryOpen = false;
  else if (name == KivString("MultiGeometry") || name == KivString("GeometryCollection")) geometry();
  else if (name == KivString("Point")) point(e);
  else if (name == KivString("LineString")) lineString(e);
  else if (name == KivString("LinearRing")) polygon(e);
  else if (name == KivString("styleUrl")) styleUrl(e);
  // Kept beyond the event, because traverseAroundMarkup must know when a handler went past the
  // stretch being walked.
  if (e.resume > furthestResume) furthestResume = e.resume;
  return true;
}

namespace vkkml {

// The running lists of the graphics object.
struct Build {
  GVector<float> points, colors;
  GVector<int> lines, triangles;
};

StyleType styleOf(const KmlListener& l, const KmlMultiGeometry& g) {
  // No reference, or one to an unknown id, gives the default style, which is white.
  if (g.styleId.isEmpty() || l.styles.isNull()) return StyleType();
  auto it = l.styles.find(g.styleId);
  return it == l.styles.end() ? StyleType() : it.value();
}

void appendPoints(Build& b, const GVector<float>& coords, const KivString& color) {
  float rgb[3];
  kmlColor(color, rgb);
  // Each point gets exactly one colour, as fill uses a single point count for both arrays.
  b.points.append(coords);
  for (int i = 0; i + 2 < coords.size(); i += 3)
    for (float c : rgb) b.colors.append(c);
}

void collect(const KmlListener& l, Build& b) {
  for (const KmlMultiGeometry& g : l.geometries) {
    // Record indices start at 0 in each record, so the base must be read before its points are
    // appended. After a first record of 8 points, the triangle 0, 2, 4 of the second becomes 8,
    // 10, 12.
    const int base = b.points.size() / 3;
    appendPoints(b, g.polygonCoords, styleOf(l, g).poly.color);
    for (int v : g.triangles) b.triangles.append(base + v);
  }
  for (const KmlMultiGeometry& g : l.geometries) {
    const int base = b.points.size() / 3;
    appendPoints(b, g.lineCoords, styleOf(l, g).line.color);
    // lineCoords already holds both ends of each segment, so consecutive indices pair up into
    // lines.
    for (int i = 0; i < g.lineCoords.size() / 3; i++) b.lines.append(base + i);
  }
  for (const KmlMultiGeometry& g : l.geometries) appendPoints(b, g.pointCoords, styleOf(l, g).line.color);
}

template <class T>
T* place(bool flag, const GVector<T>& v, const char* type) {
  T* p = flag ? static_cast<T*>(banew(sizeof(T) * static_cast<size_t>(v.size()))) : NNEW(T, v.size());
  if (!p) {
    if (flag) wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(%s,%d)", type, v.size());
    return nullptr;
  }
  // A bytewise copy, so T must be a plain type such as the float and int used here. Callers pass
  // only non-empty lists.
  std::memcpy(p, v.data(), sizeof(T) * static_cast<size_t>(v.size()));
  return p;
}

bool fill(bool flag, S_VAGROB* grob, const Build& b) {
  const int np = b.points.size() / 3, nl = b.lines.size() / 2, nt = b.triangles.size() / 3;
  // The counts start at zero and each is raised only once its arrays are in place, so a failed
  // allocation leaves no count without data behind it.
  grob->norm = nullptr;
  grob->npoints = 0;
  grob->nll = 0;
  grob->ntr = 0;
  if (np > 0) {
    if (!(grob->points = place(flag, b.points, "float"))) return false;
    if (!(grob->kr = place(flag, b.colors, "float"))) return false;
    grob->npoints = np;
  }
  if (nl > 0) {
    if (!(grob->ll = place(flag, b.lines, "int"))) return false;
    grob->nll = nl;
  }
  if (nt > 0) {
    if (!(grob->tr = place(flag, b.triangles, "int"))) return false;
    grob->ntr = nt;
  }
  return true;
}

// The next "<!" that is neither a comment nor inside one at or after from;
// -1 when none.
long nextDeclaration(const KivString& text, unsigned long from) {
  // Comments are skipped whole, so a "<!" written inside one is not taken for a declaration.
  for (;;) {
    const long p = find(text, "<!", from);
    if (p < 0) return -1;
    if (!text.hasAt(static_cast<int>(p), "<!--")) return p;
    const long close = find(text, "-->", static_cast<unsigned long>(p) + 4);
    if (close < 0) return -1;  // the walk ends at that comment anyway
    from = static_cast<unsigned long>(close) + 3;
  }
}

// The walk over the stretches between CDATA sections and declarations
// ("<![CDATA[" to "]]>", "<!DOCTYPE" to ">"), which the scanner would take
// for comments without an end and stop at: descriptions in CDATA are
// common, and the geometry after them is read. Content inside a CDATA
// section is text, not elements.
void traverseAroundMarkup(XmlReader& reader, KmlListener& listener) {
  const KivString& text = reader.text();
  unsigned long from = 0;
  const unsigned long length = static_cast<unsigned long>(text.length());
  while (from < length) {
    const long mark = nextDeclaration(text, from);
    const unsigned long to = mark < 0 ? XmlReader::npos : static_cast<unsigned long>(mark);
    // The stretch is empty when the text begins with a declaration or two of them adjoin.
    if (to > from) reader.traverse(KivString("<"), from, to);
    if (mark < 0) return;
    const bool cdata = text.hasAt(static_cast<int>(mark), "<![CDATA[");
    // The search starts behind the opening mark, nine characters for "<![CDATA[" and two for "<!".
    const long close = cdata ? find(text, "]]>", to + 9) : find(text, ">", to + 2);
    if (close < 0) return;
    unsigned long next = static_cast<unsigned long>(close) + (cdata ? 3 : 1);
    // A handler may have moved the walk past the section already.
    if (listener.furthestResume > next) next = listener.furthestResume;
    from = next;
  }
}

// Parses text and fills grob; the closing message through bclose with
// keep (true: the opener's buffer is not the text and stays).
bool readText(bool flag, S_VAGROB* grob, const KivString& text, const KivString& name, bool keep) {
  XmlReader reader(text);
  KmlListener listener;
  listener.triangleBudget = sceneTriangleLimit();
  reader.listener = &listener;
  // The walk must finish before collect runs, since styles may stand anywhere in the document.
  traverseAroundMarkup(reader, listener);
  Build b;
  collect(listener, b);
  const unsigned long long how = keep ? kCloseKeep : 0;
  if (!fill(flag, grob, b)) return bclose(how | kCloseError, "[3593] while reading file %s", name.c_str()), false;
  bclose(how, " Info> grob %s (%d points, %d triangles) loaded from KML \"%s\"", grob->name, grob->npoints,
         grob->ntr, name.c_str());
  return true;
}

}  // namespace vkkml

bool readGrobKML(bool flag, S_VAGROB* grob, const KivString& path) {
  if (!grob) return false;
  if (!vkuopen(UOPEN_NO_OPTIONS | UOPEN_BINARY, path.c_str(), nullptr, ".kml", ".kmz", "Keyhole Markup file"))
    return false;
  KivString text;
  // The length has to fit the int that KivString takes; a buffer outside that range leaves the
  // text empty.
  if (sh->gbfibf && sh->gbfiln > 0 && sh->gbfiln < INT_MAX) text = KivString(static_cast<int>(sh->gbfiln), sh->gbfibf);
  const KivString name = sh->gbfina[0] ? KivString(sh->gbfina) : path;
  return vkkml::readText(flag, grob, text, name, false);
}

bool readGrobKMLText(bool flag, S_VAGROB* grob, const KivString& text, const KivString& name) {
  if (!grob) return false;
  return vkkml::readText(flag, grob, text, name, true);
}
