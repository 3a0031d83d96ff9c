// The COLLADA import entries and their driver: the plain document the file
// opener loaded, the KMZ package's Model walk with its placements, one
// document's conversion (parse, materials with their textures, scene walk,
// asset texts) and the final copy into the graphics object. The placement
// and the progress line are process-wide and reset on every way out.
#include "graphics/scenes/vkdae.h"

#include <climits>
#include <cstring>
#include <vector>

#include "base/io/kivdir.h"
#include "base/io/ustream.h"  // UFile
#include "base/io/wgeometry.h"
#include "base/values/kivstringvector.h"
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/objects/grob/grob.h"        // demandMtllib, demandGrobGraph
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // fnimnaValue
#include "engine/shell/interp/pagegate.h"   // pageInput, pageMayReadQuietly
#include "engine/shell/interp/scratch.h"    // banew, isbfcm
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "graphics/scenes/daemodel.h"
#include "graphics/scenes/scenearrays.h"
#include "graphics/scenes/zipreader.h"

namespace vkdae {

// Every failure exit of readGrobColladaDae after the file has opened hands this value to bclose,
// while the success exit hands it 0.
constexpr unsigned long long kCloseError = 1ULL << 61;
// Multiplies longitude and latitude differences in the KMZ walk, so 0.01 degree becomes an offset
// of about 1111.77.
constexpr double kMetresPerDegree = 111177.47335203692;

// The placement of the document being converted; every import starts at
// scale 1 and offset 0, whichever way the previous one ended.
struct Placement {
  // Constructor and destructor both write the neutral values, so an early return needs no reset of
  // its own. Copying is deleted because the end of a copy's life would reset the globals in the
  // middle of an import.
  Placement() { set(1, 1, 1, 0, 0, 0); }
  ~Placement() { set(1, 1, 1, 0, 0, 0); }
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;
  // Static, because the KMZ loop changes the globals for each document while a single guard object
  // stays alive to restore them at the end.
  static void set(float sx, float sy, float sz, float ox, float oy, float oz) {
    globalKMLScaleX = sx, globalKMLScaleY = sy, globalKMLScaleZ = sz;
    globalKMLOffsetX = ox, globalKMLOffsetY = oy, globalKMLOffsetZ = oz;
  }
};

// The progress line of one import, published while it runs.
void openProgress(RDotsProgressEx& progress, long long bytes) {
  // globalRDots will point at the caller's local object, so closeProgress has to run before that
  // object goes out of scope. Unlike Placement, nothing here does this automatically.
  progress.rdots = rdots;
  // The total is announced in units of 1024 bytes and rounds down: 5000000 bytes give 4882, and a
  // document under 1024 bytes gives 0.
  rdots("Reading COLLADA file", static_cast<int>(bytes / 1024));
  progress.open = true;
  RDotsProgressEx::globalPosition = 0;
  RDotsProgressEx::globalRDots = &progress;
}

// Withdraws the global pointer first, then ends the line. Clearing open makes a second call
// harmless to the output: the line end is printed once.
void closeProgress(RDotsProgressEx& progress) {
  RDotsProgressEx::globalRDots = nullptr;
  RDotsProgressEx::globalPosition = 0;
  if (progress.open && progress.rdots) progress.rdots("\n", -1);
  progress.open = false;
}

// Repeats v in all three colour channels under full alpha, so 128 gives 0xFF808080. v must lie in
// 0..255, since a larger value would spill into the neighbouring channel.
KivColor opaqueGrey(int v) {
  return KivColor(0xFF000000u | static_cast<unsigned>(v) << 16 | static_cast<unsigned>(v) << 8 |
                  static_cast<unsigned>(v));
}

// The name's components below dir, or null when it is absolute, names a
// scheme or drive, or climbs above dir.
KivString insideFolder(const KivString& name) {
  // Refused before any splitting, as the leading slash or the colon would no longer be
  // recognisable among the parts.
  if (name.isEmpty() || name[0] == '/' || name[0] == '\\' || name.index(':') >= 0) return KivString();
  KivStringVector parts;
  for (const KivString& part : KivDir::standardize(name).split('/', SkipEmptyParts)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to remove would leave the folder, so the whole name is refused.
      // "textures/./a/../b.png" stays inside and yields "textures/b.png".
      if (parts.isEmpty()) return KivString();
      parts.removeLast();
      continue;
    }
    parts.append(part);
  }
  KivString joined("");
  for (int i = 0; i < parts.size(); i++) {
    if (i) joined.append('/');
    joined += parts[i];
  }
  // A name that cancels itself out, such as "a/..", counts as refused too, so callers need only
  // test for null.
  return joined.isEmpty() ? KivString() : joined;
}

bool imageFromBytes(const KivString& path, const KivString& bytes, KivImage& image) {
  if (bytes.isNull()) return false;
  // Decoding goes into a local image, and the caller's image is assigned only after every check
  // has passed. On false it is unchanged.
  KivImage read;
  if (!imageRead(imageTypeFromName(path), read, bytes) || !grobImagePresent(read)) return false;
  // The field list may be shorter than the name slot, so it is grown before the write.
  if (read.stringFields.size() <= KivImage::NameSlot) read.stringFields.resize(KivImage::NameSlot + 1);
  KivString extension;
  const KivString base = KivDir::fileNameSplit(path, nullptr, &extension);
  // Only the file name with its extension is stored, without the folder.
  read.stringFields.r(KivImage::NameSlot) = extension.isNull() ? base : base + extension;
  image = read;
  return true;
}

// The text of a child of a KML element, found from the element's start.
double kmlNumber(const KivString& text, const XmlElement& element, const char* name, double fallback) {
  bool ok = false;
  const double v = pureXmlId(XmlReader::getNodeContent(text, KivString(name), element.start)).toDouble(&ok);
  return ok ? v : fallback;
}

// The defaults equal the neutral placement, so a Model without a Scale or Location element is
// converted unscaled and unmoved.
struct ModelPlace {
  float scale[3] = {1, 1, 1};
  float offset[3] = {0, 0, 0};
};

// The names of the primitive kinds whose bits (1 << kind) are set, joined
// by ", ".
KivString primitiveKinds(unsigned bits) {
  static const struct {
    DaeListener::DAE_PRIMITIVE kind;
    const char* name;
  } kinds[] = {{DaeListener::DAE_POLYLIST, "polylist"},   {DaeListener::DAE_POLYGONS, "polygons"},
               {DaeListener::DAE_TRISTRIPS, "tristrips"}, {DaeListener::DAE_TRIFANS, "trifans"},
               {DaeListener::DAE_LINESTRIPS, "linestrips"}};
  KivString names("");
  for (const auto& k : kinds) {
    // The shift binds tighter than the &, so this tests the single bit of the kind. Names come out
    // in table order: the polylist and trifans bits together give "polylist, trifans".
    if (!(bits & 1u << k.kind)) continue;
    if (!names.isEmpty()) names += ", ";
    names += k.name;
  }
  return names;
}

// What an import that made triangles could not read: a warning.
void warnSkipped(const KivString& path, unsigned bits) {
  if (bits) daeWarn(" Warning> %s: its %s primitives are not read\n", path.c_str(), primitiveKinds(bits).c_str());
}

}  // namespace vkdae

long long sceneTriangleLimit() {
  int type = 0;
  // The value behind the pointer is read only once type has proved to be WD_INTEGER. Without a
  // shell, or with a missing, non-integer or negative setting, the limit is 20000000; a setting of
  // 0 is accepted as it stands.
  const S_VAII* v = sh ? static_cast<const S_VAII*>(fnimnaValue("maxSceneTriangles", &type)) : nullptr;
  return v && type == WD_INTEGER && v->value >= 0 ? v->value : 20000000LL;
}

// Splits each line at blanks and angle brackets and maps its first name to its second: "<a.jpg>
// <b.jpg>" maps a.jpg to b.jpg. Further names on the line are ignored, and a later line with the
// same first name replaces the earlier one.
KivMap<KivString, KivString> parseTextureFile(const KivString& text) {
  KivMap<KivString, KivString> map;
  for (const KivString& line : text.split('\n', SkipEmptyParts)) {
    KivStringVector parts;
    const char* s = line.c_str();
    const int n = line.length();
    for (int i = 0; i < n;) {
      while (i < n && (s[i] == ' ' || s[i] == '<' || s[i] == '>')) i++;
      const int start = i;
      while (i < n && !(s[i] == ' ' || s[i] == '<' || s[i] == '>')) i++;
      if (i > start) parts.append(line.mid(start, i - start));
    }
    if (parts.size() < 2) continue;
    // A line end written as CR LF leaves its CR on the second name.
    KivString to = parts[1];
    while (to.endsWith("\r")) to = to.mid(0, to.length() - 1);
    map[parts[0]] = to;
  }
  return map;
}

// Judges by the ending alone, regardless of case and surrounding blanks: " Wood.JPG " is a JPEG.
// Other endings give ImageTypeUnknown, which imageFromBytes still passes on to imageRead.
KivImageType imageTypeFromName(const KivString& name) {
  const KivString n = name.trimmed().asLower();
  if (n.endsWith(".jpg") || n.endsWith(".jpeg")) return ImageTypeJpeg;
  if (n.endsWith(".png")) return ImageTypePng;
  return ImageTypeUnknown;
}

bool readImage(const KivString& dir, const KivString& name, KivImage& image) {
  const KivString inside = vkdae::insideFolder(name);
  if (inside.isNull()) return false;
  // dir and name are joined with no separator between them, so dir must end in its own.
  const KivString path = dir.isEmpty() ? inside : dir + inside;
  // A page reads only its own files: a refusal looks like a missing file.
  if (pageInput() && !pageMayReadQuietly(path.c_str())) return false;
  return vkdae::imageFromBytes(path, UFile::readAll(path), image);
}

bool readImageFromZip(const ZipReader& zip, const KivMap<KivString, KivString>& textures, const KivString& dir,
                      const KivString& name, KivImage& image) {
  auto mapped = textures.find(name);
  KivString member = KivDir::standardize(mapped == textures.end() ? name : *mapped);
  if (member.isNull()) return false;
  // A leading "../" is removed instead of being resolved against dir. With dir "models/",
  // "../images/a.jpg" becomes "images/a.jpg", while "a.jpg" becomes "models/a.jpg".
  if (member.startsWith("../")) member = member.mid(3);
  else if (!dir.isEmpty()) member = dir + member;
  KivString bytes;
  if (!zip.readFileContent(member, bytes)) return false;
  return vkdae::imageFromBytes(member, bytes, image);
}

// Converts one document and may be called repeatedly on the same driver: geometry, hierarchy,
// skipped kinds and the remaining budget carry over between calls. fillGrobData follows once,
// after the last document. The call empties arg.content, so a caller who needs its length must
// take it beforehand.
bool ExpertCOLLADA::readGrobColladaBuffer(ArgType& arg) {
  grob = arg.grob;
  flag = arg.flag;
  DaeListener listener;
  listener.triangleBudget = triangleBudget;
  // Has to be tested while the text is still there. It does not fail the import by itself;
  // whyNoTriangles reports it only when no triangle came out.
  if (arg.content.index("</COLLADA") < 0) cutShort = true;
  bool parsed = false;
  {
    XmlReader reader(arg.content);
    reader.listener = &listener;
    parsed = reader.traverse(KivString("<"), 0, XmlReader::npos);
  }
  // The reader's block has ended, so the text can go before the materials and geometry are built,
  // which keeps peak memory down.
  arg.content = KivString();
  // Or-ed in, so that the final warning covers the skipped kinds of every document in a package.
  skippedPrimitives |= listener.skippedPrimitives;
  if (!parsed) return false;
  GrobMtlLib* library = demandMtllib(grob, flag);
  if (!library) return false;
  ZipReader zip;
  const bool package = !arg.zipPath.isEmpty();
  if (package) zip.open(arg.zipPath);
  KivString dir;
  KivDir::fileNameSplit(arg.docPath, &dir, nullptr);
  const KivMap<KivString, KivString> textures = parseTextureFile(arg.textures);
  KivMap<KivString, int> materialOfEffect;
  for (auto it = listener.effects.begin(); it != listener.effects.end(); ++it) {
    const DaeEffect& fx = *it;
    // The size before the append is the index of the new material: with 3 materials present, this
    // effect maps to 3. The map is local to the call, so equal effect ids in two documents of a
    // package do not collide.
    materialOfEffect[fx.id] = library->materials.size();
    library->append();
    GrobMaterial& m = library->refLast();
    m.specular = fx.specularColor;
    m.shininess = fx.shininess;
    m.dissolve = fx.transparency;
    m.name = pureXmlId(fx.name);
    if (!fx.diffuseImage.isEmpty()) {
      // A textured material is white so that its colour does not tint the image. If the image
      // cannot be read, both colours fall back to the grey 0xFFA0A0A4 below.
      m.ambient = m.diffuse = KivColor(0xFFFFFFFFu);
      auto file = listener.images.find(fx.diffuseImage);
      const KivString name = file == listener.images.end() ? KivString("") : *file;
      KivImage image;
      // A package's textures come from its archive only.
      const bool read = package ? readImageFromZip(zip, textures, dir, name, image) : readImage(dir, name, image);
      if (read) {
        m.gl_freeTexture(m.textureId);
        m.texture = image;
      } else {
        m.ambient = m.diffuse = KivColor(0xFFA0A0A4u);
      }
    } else {
      const KivColor d = fx.diffuseColor;
      m.diffuse = d;
      // Ambient is white as soon as one diffuse channel exceeds 128. A dark diffuse keeps a dark
      // ambient: (64, 64, 64) gives 0xFF404040.
      m.ambient = d.red() <= 128 && d.green() <= 128 && d.blue() <= 128 ? vkdae::opaqueGrey(d.red())
                                                                         : KivColor(0xFFFFFFFFu);
    }
  }
  // The walk writes through these pointers straight into the driver's own arrays, not into the
  // grob.
  GrobDataStruct target;
  target.points = &points;
  target.triangles = &triangles;
  target.normals = &normals;
  target.hierarchy = &hierarchy;
  // Comes after the complete parse and before the walk, so that a reference may name a node
  // defined further down.
  listener.resolveNodeUrls();
  for (int root : listener.currentScene.rootNodes) {
    if (root < 0 || root >= listener.nodes.size()) continue;
    // Each root starts with an empty matrix stack, so no transform carries over from the previous
    // root.
    GVector<WMatrix*> stack;
    listener.nodeToGrob(listener.nodes[root], stack, materialOfEffect, -1, &target);
    // A walk the page's budget stopped made part of a scene: none is kept.
    if (listener.stopped) return false;
  }
  // Hands back what the walk left of the budget, so the documents of a package share one limit
  // instead of each getting a full one.
  triangleBudget = listener.triangleBudget;
  const DaeListener::Contributor& c = listener.contributor;
  KivStringVector info(4);
  info.r(0) = c.comments, info.r(1) = c.author, info.r(2) = c.authoring_tool, info.r(3) = c.copyright;
  hierarchy.docInfo = info;
  hierarchy.setFreeField(KivString("created"), c.created);
  hierarchy.setFreeField(KivString("modified"), c.modified);
  hierarchy.setFreeField(KivString("revision"), c.revision);
  hierarchy.setFreeField(KivString("source_data"), c.source_data);
  hierarchy.setFreeField(KivString("subject"), c.subject);
  hierarchy.setFreeField(KivString("title"), c.title);
  // Indexes are built once this document's nodes are in place and before the graph takes them
  // over. With several documents, each call assigns the graph the hierarchy gathered so far.
  hierarchy.buildNodeIndexes();
  GrobGraph* graph = demandGrobGraph(grob, isbfcm(grob) != 0);
  if (!graph) return false;
  graph->nodes = hierarchy.nodes;
  graph->docInfo = hierarchy.docInfo;
  graph->freeFieldNames = hierarchy.freeFieldNames;
  graph->freeFieldValues = hierarchy.freeFieldValues;
  return true;
}

// An empty result means there are triangles. A document cut short takes precedence over skipped
// kinds; otherwise the text reads, for example, "it holds no triangles: its polylist, trifans
// primitives are not read".
KivString ExpertCOLLADA::whyNoTriangles() const {
  if (triangles.size() > 0) return KivString("");
  if (cutShort) return KivString("the document ends before its </COLLADA> tag");
  KivString why("it holds no triangles");
  if (!skippedPrimitives) return why;
  why += ": its ";
  why += vkdae::primitiveKinds(skippedPrimitives);
  why += " primitives are not read";
  return why;
}

bool ExpertCOLLADA::fillGrobData() {
  return moveSceneArrays(grob, flag, points, normals, triangles, true);
}

namespace vkdae {

void markImported(S_VAGROB* grob) {
  // Both bits are or-ed in, leaving the others as they were. The import entries call this only
  // after every failure exit is behind them.
  grob->flags |= 0x100000u;
  grob->drawopt |= 0x8u;
}

}  // namespace vkdae

bool readGrobColladaDae(bool flag, S_VAGROB* grob, const KivString& path) {
  if (!vkuopen(UOPEN_NO_OPTIONS | UOPEN_BINARY, path.c_str(), nullptr, ".dae", nullptr, "COLLADA file")) return false;
  // The opener's text, so that a compressed document reads as it decoded.
  KivString text;
  // KivString takes its length as an int, hence the upper bound. An empty or oversized buffer
  // leaves text empty, and the check below then reports it as unparsable.
  if (sh->gbfibf && sh->gbfiln > 0 && sh->gbfiln < INT_MAX) text = KivString(static_cast<int>(sh->gbfiln), sh->gbfibf);
  // A text without a COLLADA element is no document: no empty success.
  if (text.index("<COLLADA") < 0) return bclose(vkdae::kCloseError, "unable to parse %s", path.c_str()), false;
  vkdae::Placement placement;
  RDotsProgressEx progress;
  vkdae::openProgress(progress, text.length());
  ExpertCOLLADA driver;
  driver.triangleBudget = sceneTriangleLimit();
  ExpertCOLLADA::ArgType arg;
  arg.flag = flag;
  arg.grob = grob;
  arg.zipPath = "";
  // The driver holds the only copy of the text, which it drops once parsed.
  arg.content = text;
  text = KivString();
  arg.docPath = path;
  arg.textures = "";
  const bool ok = driver.readGrobColladaBuffer(arg) && driver.fillGrobData();
  // Closed on success and failure alike, and before any message, so that the message does not land
  // on the progress line.
  vkdae::closeProgress(progress);
  if (!ok) return bclose(vkdae::kCloseError, "unable to parse %s", path.c_str()), false;
  // An import without a triangle shows nothing: a failure, and why.
  const KivString why = driver.whyNoTriangles();
  if (!why.isEmpty()) return bclose(vkdae::kCloseError, "unable to parse %s: %s", path.c_str(), why.c_str()), false;
  vkdae::warnSkipped(path, driver.skippedPrimitives);
  vkdae::markImported(grob);
  bclose(0, " Info> %s has been parsed successfuly", path.c_str());
  return true;
}

// Works in two passes: the first reads doc.kml and loads every linked document, the second
// converts them. A missing link or member thus ends the import before the grob is touched, and the
// progress line knows its total from the start.
bool readGrobColladaKmz(bool flag, S_VAGROB* grob, const KivString& path) {
  ZipReader package;
  if (!package.open(path)) return wrer(" unable to open %s file", path.c_str()), false;
  KivString kml;
  if (!package.readFileContent(KivString("doc.kml"), kml))
    return wrer(" unable to read the content of doc.kml file"), false;
  if (kml.isNull()) return wrer(" no content found in doc.kml file"), false;
  KivString textures;
  package.readFileContent(KivString("textures.txt"), textures);
  std::vector<vkdae::ModelPlace> places;
  std::vector<ExpertCOLLADA::ArgType> documents;
  long long total = 0;
  bool first = true;
  float origin[3] = {0, 0, 0};
  for (int model = kml.index("<Model"); model >= 0;) {
    const int close = kml.index("</Model", model);
    // A Model without an end tag stops the search; the models collected before it are still
    // imported.
    if (close < 0) break;
    KivMap<KivString, XmlElement> children;
    const int found = XmlReader::getChildren(kml, model, close, &children, true);
    const int next = kml.index("<Model", close);
    if (found <= 0) {
      model = next;
      continue;
    }
    vkdae::ModelPlace place;
    auto scale = children.find(KivString("Scale"));
    if (scale != children.end()) {
      place.scale[0] = static_cast<float>(vkdae::kmlNumber(kml, *scale, "x", 1));
      place.scale[1] = static_cast<float>(vkdae::kmlNumber(kml, *scale, "y", 1));
      place.scale[2] = static_cast<float>(vkdae::kmlNumber(kml, *scale, "z", 1));
    }
    auto location = children.find(KivString("Location"));
    if (location != children.end()) {
      const float at[3] = {static_cast<float>(vkdae::kmlNumber(kml, *location, "longitude", 0)),
                           static_cast<float>(vkdae::kmlNumber(kml, *location, "latitude", 0)),
                           static_cast<float>(vkdae::kmlNumber(kml, *location, "altitude", 0))};
      // The first model's Location becomes the origin and its own offset stays 0. A second model
      // 0.001 degree further east is moved by about 111, while altitude differences are used
      // unscaled.
      if (first) {
        for (int k = 0; k < 3; k++) origin[k] = at[k];
      } else {
        const float d[3] = {at[0] - origin[0], at[1] - origin[1], at[2] - origin[2]};
        place.offset[0] = static_cast<float>(d[0] * vkdae::kMetresPerDegree);
        place.offset[1] = static_cast<float>(d[1] * vkdae::kMetresPerDegree);
        place.offset[2] = d[2];
      }
    }
    // Set before the href check, so a model skipped for lacking an href still counts as the first
    // one. A Model without children was skipped earlier and does not.
    first = false;
    auto link = children.find(KivString("Link"));
    if (link == children.end())
      return wrer(" unable to locate COLLADA link in KML model while reading doc.kml file"), false;
    if (!XmlReader::containsNode(kml, KivString("Link"), KivString("href"), (*link).start)) {
      model = next;
      continue;
    }
    // The member path as the KMZ choice found it: blanks around it dropped.
    const KivString member = XmlReader::getNodeContent(kml, KivString("href"), (*link).start).trimmed();
    KivString content;
    if (!package.readFileContent(member, content)) {
      // Separates a member that exists but is empty from one that cannot be read, so the message
      // names the right cause.
      if (content.isNull() && package.containsFile(member)) return wrer(" no content found in %s file", member.c_str()), false;
      return wrer(" unable to read the content of %s file", member.c_str()), false;
    }
    total += content.length();
    ExpertCOLLADA::ArgType arg;
    arg.flag = flag;
    arg.grob = grob;
    arg.zipPath = path;
    arg.content = content;
    arg.docPath = member;
    arg.textures = textures;
    // Both vectors grow together, and skipped models enter neither, so places[i] always belongs to
    // documents[i].
    documents.push_back(arg);
    places.push_back(place);
    model = next;
  }
  vkdae::Placement placement;
  RDotsProgressEx progress;
  vkdae::openProgress(progress, total);
  ExpertCOLLADA driver;
  // Set here as well as in readGrobColladaBuffer, because fillGrobData needs them even when the
  // package places no model and the loop never runs.
  driver.grob = grob;
  driver.flag = flag;
  driver.triangleBudget = sceneTriangleLimit();
  for (size_t i = 0; i < documents.size(); i++) {
    const vkdae::ModelPlace& p = places[i];
    // The placement is process-wide, so it must be set anew before each conversion, or a model
    // would inherit the place of the one before.
    vkdae::Placement::set(p.scale[0], p.scale[1], p.scale[2], p.offset[0], p.offset[1], p.offset[2]);
    // Taken first because the conversion empties the content. With documents of 3000 and 5000
    // bytes, the second starts at position 3000.
    const long long length = documents[i].content.length();
    if (!driver.readGrobColladaBuffer(documents[i])) return vkdae::closeProgress(progress), false;
    RDotsProgressEx::globalPosition += length;
  }
  vkdae::closeProgress(progress);
  if (!driver.fillGrobData()) return false;
  // Models that yield no triangle show nothing: a failure, and why. A
  // package that places no model is read as empty.
  const KivString why = documents.empty() ? KivString("") : driver.whyNoTriangles();
  if (!why.isEmpty()) return wrer(" unable to read the COLLADA models of %s: %s", path.c_str(), why.c_str()), false;
  vkdae::warnSkipped(path, driver.skippedPrimitives);
  vkdae::markImported(grob);
  return true;
}
