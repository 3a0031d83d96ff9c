// The 3DXML materials and images: the image catalogue, the root file's
// inline pixel images, the material catalogue with its rendering features,
// the occurrence material connections, colour elements and the ids of
// materials that representations define inline.
#include <cmath>
#include <cstdlib>

#include "base/io/kivdir.h"
#include "base/io/kivregex.h"
#include "engine/io/write/imagevalues.h"  // imageSetPixels
#include "engine/objects/grob/grob.h"     // demandMtllib
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/vars/vkvars.h"
#include "graphics/scenes/x3dmodel.h"

namespace x3dmaterials {

// Fills the image, material and occurrence tables of Expert3DXML from the archive's catalogues and
// the root file, whose handlers reach the expert through activeExpert_. The images a material uses
// must be in the table before parseMaterials runs, because parseDomainToGrob looks them up while
// it builds each material. parseMaterials gathers references, domains and instances first, and
// buildMtlLib then makes one library material per instance. findMtlForOccurrence follows the
// result from occurrence to material id to library index.
KivString attr(const XmlElement& el, const char* name) {
  auto it = el.attributes.find(KivString(name));
  return it == el.attributes.end() ? KivString() : pureXmlId(*it);
}

bool hasAttr(const XmlElement& el, const char* name) { return el.attributes.contains(KivString(name)); }

int decimal(const KivString& text) {
  const char* s = text.c_str();
  if (!s) return 0;
  // Values beyond int are held at the ends: "3000000000" gives 2147483647. The lower end is
  // -2147483647, so that a result can be negated, as on_ImageSet does, without overflow.
  const long long v = std::strtoll(s, nullptr, 10);
  return v > 2147483647LL ? 2147483647 : v < -2147483647LL ? -2147483647 : static_cast<int>(v);
}

double number(const KivString& text) {
  const char* s = text.c_str();
  // A null text counts as 0, as strtod must not be given a null pointer.
  return s ? std::strtod(s, nullptr) : 0.0;
}

// The children of the element whose start tag begins at pos.
GVector<XmlElement> childrenAt(const KivString& text, int pos, const char* name) {
  GVector<XmlElement> children;
  // A tag that index did not find arrives as -1 and yields an empty list, so callers loop over
  // nothing instead of testing for it.
  if (pos < 0) return children;
  const unsigned long end = XmlReader::getElementEnd(text, KivString(name), static_cast<unsigned long>(pos));
  XmlReader::getChildren(text, static_cast<unsigned long>(pos), end, &children, true);
  return children;
}

// Three numbers between 0 and 1 as an opaque colour.
KivColor colorOf(const KivString& value) {
  // Brackets, commas and blanks all separate, and the empty pieces between them are dropped:
  // "[0.5, 0.2, 1]" gives three parts. Missing channels stay 0 and extra ones are ignored.
  const GVector<KivString> parts = value.splitRegex(KivString("[\\[, \\]]"), SkipEmptyParts);
  double c[3] = {0, 0, 0};
  for (int k = 0; k < 3 && k < parts.size(); k++) c[k] = number(parts[k]);
  return KivColor(c[0], c[1], c[2]);
}

KivColor scaled(const KivColor& color, double f) {
  // An unset colour has no channels to scale and stays unset.
  if (color.isUnknown()) return color;
  return KivColor(color.red() / 255.0 * f, color.green() / 255.0 * f, color.blue() / 255.0 * f);
}

// The largest side of an inline image, and its bytes per pixel.
constexpr int kMaxSide = 16384;

// The bytes of a Pixels text: optional brace or parenthesis, optional
// count in brackets, then one-character values separated by white space
// and an optional comma.
NumVector<unsigned char> pixelBytes(const KivString& text) {
  NumVector<unsigned char> out;
  const char* s = text.c_str();
  const int n = text.length();
  if (!s) return out;
  int i = 0;
  auto white = [&]() {
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) i++;
  };
  white();
  // The character that ends the list, or 0 when nothing was opened, in which case the values run
  // to the end of the text. "{[4] a,b,c,d}" gives the four bytes of a, b, c and d.
  char close = 0;
  if (i < n && (s[i] == '{' || s[i] == '(')) close = s[i++] == '{' ? '}' : ')';
  white();
  if (i < n && s[i] == '[') {
    while (i < n && s[i] != ']') i++;
    // A count without its closing bracket has used up the text, and the result is empty.
    if (i < n) i++;
  }
  for (;;) {
    white();
    if (i >= n || (close && s[i] == close)) break;
    // Whatever stands where a value is due is taken as one, even a comma: in "a,,b" the first
    // comma separates and the second is a value, giving three bytes.
    out.append(static_cast<unsigned char>(s[i++]));
    white();
    if (i < n && s[i] == ',') i++;
  }
  return out;
}

}  // namespace x3dmaterials

KivColor getColor(const XmlElement& el) {
  using x3dmaterials::attr;
  // Read on its own because a missing alpha means opaque, whereas a missing red, green or blue is
  // 0.
  const KivString a = attr(el, "alpha");
  const double r = x3dmaterials::number(attr(el, "red")), g = x3dmaterials::number(attr(el, "green")),
               b = x3dmaterials::number(attr(el, "blue")), al = a.isNull() ? 1.0 : x3dmaterials::number(a);
  // Channels outside 0 to 1 are held at the ends, so that one never spills
  // into its neighbour.
  auto byte = [](double v) {
    // Rounds to the nearest step: 0.5 gives 128. A value that is not a number fails both
    // comparisons below and becomes 0.
    const double b = std::floor(v * 255 + 0.5);
    return static_cast<unsigned>(b > 255 ? 255 : b >= 0 ? b : 0);
  };
  // Alpha is in the top byte, then red, green and blue: opaque red is 0xFFFF0000.
  const unsigned packed = byte(al) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
  // A colour that happens to equal the marker for "no colour" would be read as unset, so it is
  // replaced by 0.
  return KivColor(packed == KivColor::Unknown ? 0u : packed);
}

KivString Expert3DXML::nextMaterialGenId() const {
  // The text is made before the counter steps down, so successive calls give different ids, such
  // as "-5" and then "-6".
  const KivString id = KivString::printf("%d", materialGenId);
  materialGenId--;
  return id;
}

int Expert3DXML::materialCount() const { return grob && grob->mtllib ? grob->mtllib->materials.size() : 0; }

bool Expert3DXML::parseImages() {
  const KivString catalogue(Archive3DXML::imagesFile_);
  // A package without an image catalogue is valid; one whose catalogue cannot be read is not.
  if (!archive.containsFile(catalogue)) return true;
  KivString text;
  if (!archive.readFileContent(catalogue, text) || text.isNull()) return false;
  // Without the element the catalogue lists nothing.
  const int start = text.index("<CATRepImage");
  for (const XmlElement& c : x3dmaterials::childrenAt(text, start, "CATRepImage")) {
    if (c.name != "CATRepresentationImage") continue;
    if (!x3dmaterials::hasAttr(c, "id") || !x3dmaterials::hasAttr(c, "associatedFile") ||
        !x3dmaterials::hasAttr(c, "format"))
      return false;
    KivString format = pureXmlId((*c.attributes.find(KivString("format"))).asLower());
    // An entry lacking a required attribute fails the import, but an unsupported format or
    // unreadable image only leaves its id out of the table. A material that asks for that id then
    // turns gray in parseDomainToGrob.
    if (format != "jpg" && format != "jpeg" && format != "png") {
      registerUnsupportedFeature("No support for images of format \"" + format + "\". Defaulting to gray color.");
      continue;
    }
    const RepresentationLink link(x3dmaterials::attr(c, "associatedFile"));
    KivString bytes;
    if (!archive.readFileContent(link.file(), bytes) || bytes.isNull()) continue;
    KivImage image;
    if (!imageRead(format == "png" ? ImageTypePng : ImageTypeJpeg, image, bytes)) continue;
    // The name attribute if there is one, else a name taken from the image's file.
    const KivString name =
        x3dmaterials::hasAttr(c, "name") ? x3dmaterials::attr(c, "name") : KivDir::fileNameSplit(link.file());
    image.stringFields = KivStringVector(1, name);
    images.insert(x3dmaterials::decimal(x3dmaterials::attr(c, "id")), image);
  }
  return true;
}

bool RootFileListener::on_ImageSet(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  const KivString& text = e.reader->text();
  GVector<XmlElement> children;
  XmlReader::getChildren(text, e.element.start, e.element.end, &children, true);
  for (const XmlElement& c : children) {
    if (c.name != "Pixel") continue;
    KivMap<KivString, XmlElement> parts;
    XmlReader::getChildren(text, c.start, c.end, &parts, false);
    auto pixels = parts.find(KivString("Pixels"));
    if (pixels == parts.end()) continue;
    if (!x3dmaterials::hasAttr(c, "id") || !x3dmaterials::hasAttr(c, "width") || !x3dmaterials::hasAttr(c, "height"))
      return false;
    // Checked after the attributes, so a malformed Pixel is refused even with no active expert.
    if (!x) continue;
    const NumVector<unsigned char> bytes =
        x3dmaterials::pixelBytes(XmlReader::getNodeContent(text, (*pixels).name, (*pixels).start));
    const int w = x3dmaterials::decimal(x3dmaterials::attr(c, "width").trimmed());
    const int h = x3dmaterials::decimal(x3dmaterials::attr(c, "height").trimmed());
    // Stored even when it stays empty. A 2 by 2 image needs exactly 16 bytes, four per pixel; with
    // any other number the entry keeps no pixels, and parseDomainToGrob treats it like a missing
    // image.
    KivImage image;
    // The pixels must fill the declared size exactly, within bounded sides;
    // anything else leaves the image empty.
    if (w > 0 && h > 0 && w <= x3dmaterials::kMaxSide && h <= x3dmaterials::kMaxSide &&
        static_cast<long long>(bytes.size()) == 4LL * w * h)
      imageSetPixels(image, ImageTypePng, PixelFormatRGBA, bytes, w, h);
    // Inline images are filed under the negated id, so that inline image 7 at -7 does not replace
    // catalogue image 7.
    x->images.insert(-x3dmaterials::decimal(x3dmaterials::attr(c, "id")), image);
  }
  return true;
}

bool Expert3DXML::parseMaterials() {
  const KivString catalogue(Archive3DXML::materialsFile_);
  if (!archive.containsFile(catalogue)) return true;
  KivString text;
  if (!archive.readFileContent(catalogue, text) || text.isNull()) return false;
  const int start = text.index("<CATMaterialRef");
  // Three tables are filled before anything is joined, because an instance may precede the
  // reference or the domain it names.
  KivMap<int, CATMatReference> refs;
  KivMap<int, MaterialDomain> domains;
  KivMap<int, MaterialDomainInstance> instances;
  for (const XmlElement& c : x3dmaterials::childrenAt(text, start, "CATMaterialRef")) {
    if (!x3dmaterials::hasAttr(c, "id")) return false;
    const int id = x3dmaterials::decimal(x3dmaterials::attr(c, "id"));
    const KivString name = x3dmaterials::attr(c, "name");
    if (c.name == "CATMatReference") {
      CATMatReference& r = refs[id];
      r.id = id;
      r.name = name;
    } else if (c.name == "MaterialDomain") {
      MaterialDomain d;
      d.id = id;
      d.name = name;
      d.format = x3dmaterials::attr(c, "format");
      const KivString file = x3dmaterials::attr(c, "associatedFile");
      d.associatedFile = RepresentationLink(file.isNull() ? KivString("") : file);
      domains.insert(id, d);
    } else if (c.name == "MaterialDomainInstance") {
      KivMap<KivString, XmlElement> parts;
      XmlReader::getChildren(text, c.start, c.end, &parts, false);
      auto agg = parts.find(KivString("IsAggregatedBy"));
      auto of = parts.find(KivString("IsInstanceOf"));
      // An instance ties a domain to a material, so without both links the catalogue is refused.
      if (agg == parts.end() || of == parts.end()) return false;
      MaterialDomainInstance inst;
      inst.id = id;
      inst.name = name;
      inst.aggregatedBy = x3dmaterials::decimal(XmlReader::getNodeContent(text, (*agg).name, (*agg).start).trimmed());
      inst.instanceOf = ReferenceLink(XmlReader::getNodeContent(text, (*of).name, (*of).start).trimmed());
      instances.insert(id, inst);
    }
  }
  return buildMtlLib(refs, domains, instances);
}

bool Expert3DXML::buildMtlLib(const KivMap<int, CATMatReference>& refs, const KivMap<int, MaterialDomain>& domains,
                              const KivMap<int, MaterialDomainInstance>& instances) {
  GrobMtlLib* library = demandMtllib(grob, isbfcm(grob) != 0);
  if (!library) return false;
  for (auto it = instances.begin(); it != instances.end(); ++it) {
    const MaterialDomainInstance& inst = *it;
    auto r = refs.find(inst.aggregatedBy);
    // An instance whose reference is not listed still gets a library entry, with the default name
    // and id.
    const CATMatReference ref = r == refs.end() ? CATMatReference() : *r;
    auto d = domains.find(inst.instanceOf.id());
    MaterialDomain domain;
    if (d != domains.end()) domain = *d;
    // Taken before the append, so it is the position of the new entry. materialIndexById and
    // renderingFeatures both use this number, which ties them to the order of the library.
    const int index = library->materials.size();
    materialIndexById.insert(ref.id, index);
    library->append();
    library->refLast().name = ref.name;
    if (!parseDomainToGrob(domain, library->refLast(), index)) return false;
  }
  return true;
}

bool Expert3DXML::parseDomainToGrob(const MaterialDomain& domain, GrobMaterial& material, int index) {
  KivString text;
  const KivString member = domain.associatedFile.file();
  if (member.isNull() || !archive.readFileContent(member, text) || text.isEmpty()) return false;
  const int start = text.index("<Osm");
  const GVector<XmlElement> children = x3dmaterials::childrenAt(text, start, "Osm");
  // Points into children, which is const and lives to the end of the method, so the address stays
  // valid.
  const XmlElement* feature = nullptr;
  for (const XmlElement& c : children) {
    if (!x3dmaterials::hasAttr(c, "Alias")) return false;
    if (x3dmaterials::attr(c, "Alias") == "RenderingFeature") {
      feature = &c;
      break;
    }
  }
  // Without a RenderingFeature the material keeps its defaults, and no placement is recorded for
  // its index.
  if (!feature) return true;
  RenderingFeature placement;
  GVector<XmlElement> entries;
  XmlReader::getChildren(text, feature->start, feature->end, &entries, true);
  // Entries act in document order, and a coefficient scales the colour as it stands: a
  // DiffuseColor channel of 0.8 followed by a DiffuseCoef of 0.5 ends near 0.4.
  for (const XmlElement& c : entries) {
    if (!x3dmaterials::hasAttr(c, "Name") || !x3dmaterials::hasAttr(c, "Type") || !x3dmaterials::hasAttr(c, "Value"))
      return false;
    const KivString name = x3dmaterials::attr(c, "Name"), type = x3dmaterials::attr(c, "Type"),
                    value = x3dmaterials::attr(c, "Value");
    // Used by the numeric entries only. As a SpecularExponent, a value below 1 is a share of 128,
    // so 0.25 gives 32; one above 1 is taken directly up to 128, so 200 gives 128.
    const double v = x3dmaterials::number(value);
    if (name == "AmbientColor") material.ambient = x3dmaterials::colorOf(value);
    else if (name == "DiffuseColor") material.diffuse = x3dmaterials::colorOf(value);
    else if (name == "SpecularColor") material.specular = x3dmaterials::colorOf(value);
    else if (name == "AmbientCoef") material.ambient = x3dmaterials::scaled(material.ambient, v);
    else if (name == "DiffuseCoef") material.diffuse = x3dmaterials::scaled(material.diffuse, v);
    else if (name == "SpecularCoef") material.specular = x3dmaterials::scaled(material.specular, v);
    else if (name == "SpecularExponent") {
      // Exactly 1 keeps the shininess as it was.
      if (v < 1) material.shininess = static_cast<float>(128 * v);
      else if (v > 1) material.shininess = static_cast<float>(v > 128 ? 128 : v);
    } else if (name == "ScaleU") placement.scaleU = v;
    else if (name == "ScaleV") placement.scaleV = v;
    else if (name == "TranslationU") placement.translationU = v;
    else if (name == "TranslationV") placement.translationV = v;
    else if (name == "MappingType") {
      // The number is stored as read, even when the message says another mapping is used instead.
      placement.mappingType = x3dmaterials::decimal(value);
      if (placement.mappingType == 0)
        registerUnsupportedFeature("No support for mapping type ENVIRONMENT_MAPPING. Defaulting to IMPLICIT_MAPPING.");
      else if (placement.mappingType == 2)
        registerUnsupportedFeature("No support for mapping type MAPPING_OPERATOR. Defaulting to IMPLICIT_MAPPING.");
    } else if (name == "TextureFunction") {
      placement.textureFunction = x3dmaterials::decimal(value);
      if (placement.textureFunction == 0)
        registerUnsupportedFeature("No support for texture function DECAL. Defaulting to MODULATE.");
      else if (placement.textureFunction == 2)
        registerUnsupportedFeature("No support for texture function BLEND. Defaulting to MODULATE.");
      else if (placement.textureFunction == 3)
        registerUnsupportedFeature("No support for texture function REPLACE. Defaulting to MODULATE.");
    } else if (name == "TextureImage" && type == "external") {
      // The id must be present and its image must have a type, since images that could not be
      // filled are in the table too.
      auto found = images.find(ReferenceLink(value).id());
      if (found != images.end() && (*found).type != ImageTypeUnknown) {
        // The texture made from the previous image is released before the image is replaced.
        material.gl_freeTexture(material.textureId);
        material.texture = *found;
        // Opaque white, so that multiplying by the diffuse colour leaves the image's own colours
        // unchanged.
        material.diffuse = KivColor(0xFFFFFFFFu);
      } else {
        // The image is not available: light gray, 192 in each channel, stands in for it.
        material.ambient = material.diffuse = KivColor(0xFFC0C0C0u);
        material.specular = KivColor(0xFFFFFFFFu);
      }
    }
  }
  renderingFeatures.insert(index, placement);
  return true;
}

bool RootFileListener::on_CATMatConnection(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  if (!x3dmaterials::hasAttr(e.element, "id")) return false;
  const KivString& text = e.reader->text();
  KivString link;
  GVector<int> occurrences;
  // Stays -1 when the connection has no V_Layer, which ranks it below every layer from 0 up.
  int layer = -1;
  GVector<XmlElement> children;
  XmlReader::getChildren(text, e.element.start, e.element.end, &children, false);
  for (const XmlElement& c : children) {
    if (c.name == "V_Layer") {
      layer = x3dmaterials::decimal(XmlReader::getNodeContent(text, c.name, c.start).trimmed());
      continue;
    }
    if (c.name != "PLMRelation") continue;
    KivMap<KivString, XmlElement> parts;
    XmlReader::getChildren(text, c.start, c.end, &parts, false);
    // Only a relation with exactly three children is read; others are passed over without failing.
    if (parts.count() != 3) continue;
    auto roleEl = parts.find(KivString("C_Role"));
    auto ids = parts.find(KivString("Ids"));
    if (roleEl == parts.end() || ids == parts.end()) continue;
    const KivString role = XmlReader::getNodeContent(text, (*roleEl).name, (*roleEl).start);
    GVector<XmlElement> idList;
    XmlReader::getChildren(text, (*ids).start, (*ids).end, &idList, false);
    for (const XmlElement& i : idList) {
      const KivString id = XmlReader::getNodeContent(text, KivString("id"), i.start);
      if (role == "CATMaterialToReferenceLink") {
        link = id;
        // A connection carries one material, so the first id is enough; the occurrence roles go
        // through all their ids.
        break;
      }
      if (role == "CATMaterialDressByLink" || role == "CATMaterialMadeOfLink")
        occurrences.append(ReferenceLink(id).id());
    }
  }
  if (!x) return true;
  // Assigned after all children are read, because the layer and the material link may come after
  // the occurrences.
  for (int occ : occurrences) {
    auto known = x->occurrenceMaterials.find(occ);
    // The higher layer wins, and on a tie the connection read first stays: with layer 2 held,
    // another 2 is ignored and a 3 replaces it.
    if (known != x->occurrenceMaterials.end() && (*known).layer >= layer) continue;
    x->occurrenceMaterials.insert(occ, OccurrenceMaterialHelper(ReferenceLink(link), layer));
  }
  return true;
}

int Expert3DXML::findMtlForOccurrence(int occurrence) const {
  auto it = occurrenceMaterials.find(occurrence);
  // The result is -1 at each step that fails: no connection for the occurrence, a material id that
  // the catalogue did not define, or an index outside the library.
  if (it == occurrenceMaterials.end()) return -1;
  auto index = materialIndexById.find((*it).material.id());
  if (index == materialIndexById.end()) return -1;
  const int m = *index;
  // materialCount is 0 without a library, so no index passes then.
  return m >= 0 && m < materialCount() ? m : -1;
}
