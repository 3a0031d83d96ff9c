// The COLLADA listener's dispatcher and the handlers of the document
// element and its asset block, images, materials and effects; the shared
// attribute scan; the default effect.
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "graphics/scenes/daemodel.h"

// Turns the reader's element events into entries of the listener's maps by searching the raw
// document text from the positions each event carries. onNodeNotify picks a handler by element
// name, and a handler that returns false ends the parse. library_materials and effect consume
// their whole subtree and move the resume position past it, while collada, library_images and
// image leave it alone, so the elements below them still arrive as events. Materials, effects and
// images refer to each other by id strings that are not looked up here, so their libraries may
// come in any order.
const char* const DaeListener::defaultEffectId_ = "_default_effect_private_";
RDotsProgressEx* RDotsProgressEx::globalRDots = nullptr;
long long RDotsProgressEx::globalPosition = 0;

// The setting is looked up on each call, so switching it during an import takes effect at once.
// While it is off nothing is formatted and the result is 0.
int daeInfo(const char* format, ...) {
  if (!settingOn("l_info")) return 0;
  va_list args;
  va_start(args, format);
  const int r = wrouv(format, args);
  va_end(args);
  return r;
}

int daeWarn(const char* format, ...) {
  if (!settingOn("l_warn")) return 0;
  va_list args;
  va_start(args, format);
  const int r = wrwarnv(format, args);
  va_end(args);
  return r;
}

// The dispatcher reads globalRDots after each element it accepts, so the pointer must not outlive
// the object. The position goes back to 0 with it, so that a later import counts from its own
// start.
RDotsProgressEx::~RDotsProgressEx() {
  globalRDots = nullptr;
  globalPosition = 0;
  if (open && rdots) rdots("\n", -1);
}

// A miss, either of the name or of a "=" after it, returns the null string and leaves *valueEnd
// untouched, so callers preset it. With name "url" and stops " />", the text ' url="#fx"/>' ends
// its value at the slash and yields fx. A value without a stop character runs to the end of the
// text.
KivString daeScanAttribute(const KivString& text, long pos, const char* name, const char* stops, long* valueEnd) {
  // The leading space keeps the name from matching in the middle of a longer word.
  KivString key = KivString(" ") + name;
  const int at = text.find(key, static_cast<int>(pos < 0 ? 0 : pos));
  if (at < 0) return KivString();
  const int eq = text.index('=', at + key.length());
  if (eq < 0) return KivString();
  const char* s = text.c_str();
  const int n = text.length();
  int end = eq + 1;
  while (end < n && !std::strchr(stops, s[end])) end++;
  if (valueEnd) *valueEnd = end;
  return pureXmlId(text.mid(eq + 1, end - eq - 1));
}

// Seeds the map before any document is read, so the default id can be looked up even when the
// document has no effects: opaque black ambient, opaque grey diffuse, no images.
DaeListener::DaeListener() {
  DaeEffect d;
  d.id = defaultEffectId_;
  d.name = "default-effect";
  d.ambientColor = KivColor(0xFF000000u);
  d.diffuseColor = KivColor(0xFFA0A0A4u);
  effects[d.id] = d;
}

DaeListener::~DaeListener() {}

// Names outside the chain are accepted without work, so the traversal simply goes on below them.
// The suffix test takes every "..._array" element, whatever its number type.
bool DaeListener::onNodeNotify(XmlNodeEvent const& e) {
  const KivString& n = e.element.name;
  bool ok = true;
  if (n == "COLLADA") ok = collada(e);
  else if (n == "library_materials") ok = library_materials(e);
  else if (n == "library_images") ok = library_images(e);
  else if (n == "image") ok = image(e);
  else if (n == "effect") ok = effect(e);
  else if (n == "geometry") ok = geometry(e);
  else if (n == "mesh") ok = mesh(e);
  else if (n == "source") ok = source(e);
  else if (n.endsWith("_array")) ok = array(e);
  else if (n == "vertices") ok = vertices(e);
  else if (n == "triangles") ok = primitive(e, DAE_TRIANGLES);
  // The other primitives are named once each by primitive, so that a
  // document of them does not look imported when nothing was.
  else if (n == "lines") ok = primitive(e, DAE_LINES);
  else if (n == "linestrips") ok = primitive(e, DAE_LINESTRIPS);
  else if (n == "polygons") ok = primitive(e, DAE_POLYGONS);
  else if (n == "polylist") ok = primitive(e, DAE_POLYLIST);
  else if (n == "trifans") ok = primitive(e, DAE_TRIFANS);
  else if (n == "tristrips") ok = primitive(e, DAE_TRISTRIPS);
  else if (n == "library_nodes") ok = library_nodes(e);
  else if (n == "library_visual_scenes") ok = library_visual_scenes(e);
  else if (n == "scene") ok = scene(e);
  if (!ok) {
    daeInfo(" Info> Exiting the COLLADA parser midway.\n");
    return false;
  }
  RDotsProgressEx* p = RDotsProgressEx::globalRDots;
  if (p && p->open && p->rdots) {
    // Progress is counted in units of 1024 bytes across all documents of the import: 2048 bytes of
    // earlier documents plus an element at 1024 gives 3.
    const long long at = (RDotsProgressEx::globalPosition + static_cast<long long>(e.element.start)) >> 10;
    // A nonzero result is the interrupt, and it ends the parse just as a failed handler does.
    if (p->rdots(".", static_cast<int>(at))) return false;
  }
  return true;
}

// Rejects the document unless its version is 1.4.0 or 1.4.1, then reads the asset block in place.
// A missing or unclosed asset is accepted and leaves the unit at 1 and the texts empty.
bool DaeListener::collada(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  if (!daeHasAttributes(el)) return wrer("COLLADA element should have at least one attribute (version)"), false;
  if (!el.attributes.contains(KivString("version"))) return wrer("COLLADA element should have attribute 'version'"), false;
  const KivString version = daeAttribute(el, "version");
  if (version != "1.4.0" && version != "1.4.1")
    return wrer("The version of COLLADA document should be either 1.4.0 or 1.4.1 (but it is %s)", version.c_str()),
           false;
  const KivString& text = e.reader->text();
  const int asset = text.index("<asset", static_cast<int>(el.start));
  // The search runs over the whole text, so a hit behind this element's end does not count. The
  // sign is tested first because a negative value cast to unsigned would be huge.
  if (asset < 0 || static_cast<unsigned long>(asset) >= el.end) return true;
  const int close = text.index("</asset", static_cast<int>(el.start));
  if (close < 0) return true;
  GVector<XmlElement> children;
  XmlReader::getChildren(text, asset, close, &children, true);
  for (const XmlElement& c : children) {
    const KivString name = pureXmlId(c.name);
    if (name == "unit") {
      if (!daeHasAttributes(c) || !c.attributes.contains(KivString("meter"))) continue;
      bool ok = false;
      const double v = daeAttribute(c, "meter").toDouble(&ok);
      // A meter that is not a number counts as 1; a unit without the attribute was skipped above
      // and changes nothing.
      unitMeter = ok ? static_cast<float>(v) : 1.0f;
    } else if (name == "contributor") {
      // With several contributor elements, a later one overwrites the fields it names and keeps
      // the others.
      GVector<XmlElement> items;
      XmlReader::getChildren(text, c.start, c.end, &items, false);
      for (const XmlElement& i : items) {
        const KivString content = XmlReader::getNodeContent(text, i.name, i.start);
        if (i.name == "author") contributor.author = content;
        else if (i.name == "authoring_tool") contributor.authoring_tool = content;
        else if (i.name == "comments") contributor.comments = content;
        else if (i.name == "copyright") contributor.copyright = content;
        else if (i.name == "source_data") contributor.source_data = content;
      }
    } else {
      KivString* slot = name == "created"    ? &contributor.created
                        : name == "modified" ? &contributor.modified
                        : name == "revision" ? &contributor.revision
                        : name == "subject"  ? &contributor.subject
                        : name == "title"    ? &contributor.title
                                             : nullptr;
      // Elements with none of these names have no slot and are ignored. One without content clears
      // its field rather than letting the content search run on into a following element.
      if (slot) *slot = (c.flags & XmlElement::HasContent) ? XmlReader::getNodeContent(text, c.name, c.start) : KivString();
    }
  }
  return true;
}

// Nothing to collect at this level: the image elements below arrive as events of their own.
bool DaeListener::library_images(XmlNodeEvent const&) { return true; }

// Looks just at the first child of the image. For id "a" and a first child init_from holding
// x.png, images["a"] becomes x.png, taken as raw text without trimming. An image with neither id
// nor name, or with no child, is passed over without stopping the parse.
bool DaeListener::image(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  KivString id = daeAttribute(el, "id");
  // The name stands in only when the id is null, that is, when the tag has no such attribute.
  if (id.isNull()) id = daeAttribute(el, "name");
  if (id.isEmpty()) return true;
  const KivString& text = e.reader->text();
  const int start = static_cast<int>(el.start);
  int stop = text.findFirstOf2('/', '>', start);
  if (stop < 0) return true;
  const int lt = text.index('<', stop + 1);
  // In a self-closing image the next "<" belongs to whatever follows, so it lies at or past the
  // element's end and is refused here.
  if (lt < 0 || static_cast<unsigned long>(lt) >= el.end) return true;
  const int nameEnd = text.find_first_of(KivString(" />"), lt + 1);
  if (nameEnd < 0) return true;
  const KivString child = text.mid(lt + 1, nameEnd - lt - 1);
  if (child == "init_from") {
    const int close = text.index("</", nameEnd + 1);
    if (close >= 0) images[id] = text.mid(nameEnd + 1, close - nameEnd - 1);
  } else if (child == "data") {
    daeWarn(" Warning> An image with data representation met. Skipped.\n");
  }
  return true;
}

// Walks the library as plain text, pairing each id with the next url after it, instead of parsing
// material elements. The pairing relies on every material writing its id before the url of its
// instance_effect. A repeated material id keeps the last effect.
bool DaeListener::library_materials(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  const KivString& text = e.reader->text();
  long a = static_cast<long>(el.tagEnd);
  const long end = static_cast<long>(el.end);
  while (a < end - 10) {
    const int id = text.index(" id", static_cast<int>(a));
    if (id < 0 || id > end) break;
    const KivString material = daeScanAttribute(text, id, "id", " >");
    long urlEnd = -1;
    // Searched from the same start as the id; urlEnd then carries the loop forward.
    const KivString effectId = daeScanAttribute(text, a, "url", " />", &urlEnd);
    if (effectId.isNull()) break;
    materials[material] = effectId;
    // Steps over the tail of the pair just read: from the slash that ends the url value, ten
    // characters cover "/></materi", so the next search starts inside the closing tag.
    a = urlEnd + 10;
  }
  // The library is consumed, so its material and instance_effect elements need no events.
  daeMoveTo(e, el.end);
  return true;
}

namespace {

// The text of the first element of that name found from the given position on.
KivString contentAfter(const KivString& text, const char* name, unsigned long from) {
  return XmlReader::getNodeContent(text, KivString(name), from);
}

float floatChannel(const KivString& text, long pos) {
  return static_cast<float>(contentAfter(text, "float", static_cast<unsigned long>(pos)).toDouble());
}

// A colour component as a byte: clamped to 0..1 first, so that a text
// outside the range cannot spill into the neighbouring channel.
unsigned int colourByte(double x) {
  // Written as a negated comparison so that NaN also becomes 0.
  if (!(x > 0)) return 0;
  if (x > 1) x = 1;
  // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<unsigned int>(std::floor(255 * x + 0.5));
}

}  // namespace

// Reads one effect in two steps: first the parameters of profile_COMMON, then the shading
// channels, which may refer to those parameters by sid. An effect without attributes stops the
// parse; one without profile_COMMON is skipped and not stored. A repeated id replaces the earlier
// effect.
bool DaeListener::effect(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  if (!daeHasAttributes(el)) return false;
  DaeEffect effect;
  effect.id = daeAttribute(el, "id");
  auto nameAt = el.attributes.find(KivString("name"));
  if (nameAt != el.attributes.end()) effect.name = *nameAt;
  const KivString& text = e.reader->text();
  const int profile = text.index("<profile_COMMON", static_cast<int>(el.start));
  if (profile < 0 || static_cast<unsigned long>(profile) >= el.end) {
    daeMoveTo(e, el.end);
    return true;
  }
  const int profileEnd = text.index("</profile_COMMON", profile + 10);
  GVector<XmlElement> children;
  if (profileEnd >= 0) XmlReader::getChildren(text, profile, profileEnd, &children, true);
  // Both are keyed by the newparam's sid: a sampler holds the sid of its surface, a surface the id
  // of its image. They live for one effect, since sids are resolved within it.
  KivMap<KivString, KivString> samplers, surfaces;
  long t = profile;
  for (const XmlElement& c : children) {
    if (c.name == "image") {
      daeWarn(" Warning> Skipping inter-<profile_COMMON> image tags\n");
    } else if (c.name == "newparam") {
      const KivString sid = daeAttribute(c, "sid");
      GVector<XmlElement> params;
      XmlReader::getChildren(text, c.start, c.end, &params, false);
      for (const XmlElement& p : params) {
        if (p.name == "sampler2D") samplers[sid] = contentAfter(text, "source", p.tagEnd);
        else if (p.name == "surface") surfaces[sid] = contentAfter(text, "init_from", p.tagEnd);
      }
    } else if (c.name == "technique") {
      // Moves the channel search behind the technique's start tag, past the parameters before it.
      // With several techniques the last one is used.
      t = static_cast<long>(c.tagEnd);
    }
  }
  // Listed in the order in which the COLLADA schema places them, because the search position only
  // moves forward: a channel written before one already found is not seen.
  static const char* const channels[] = {"emission", "ambient", "diffuse", "specular", "shininess",
                                         "reflectivity", "transparent", "transparency"};
  for (const char* ch : channels) {
    const int at = text.index((KivString("<") + ch).c_str(), static_cast<int>(t));
    // An absent channel, or a hit in a later effect, leaves the field at its default and the
    // search position where it was.
    if (!isValidXmlPos(at < 0 ? XmlReader::npos : static_cast<unsigned long>(at), el)) continue;
    t = at;
    if (!std::strcmp(ch, "shininess")) effect.shininess = floatChannel(text, at);
    else if (!std::strcmp(ch, "reflectivity")) effect.reflectivity = floatChannel(text, at);
    else if (!std::strcmp(ch, "transparency")) effect.transparency = floatChannel(text, at);
    else cc_or_tt(e, at, KivString(ch), effect, samplers, surfaces);
  }
  effects[effect.id] = effect;
  // Images nested in the effect therefore never reach the image handler.
  daeMoveTo(e, el.end);
  return true;
}

// Fills one channel with either a colour or an image id; a color element wins over a texture.
// Anything else in the channel leaves the effect unchanged.
void DaeListener::cc_or_tt(XmlNodeEvent const& e, long channelPos, const KivString& channel, DaeEffect& effect,
                           const KivMap<KivString, KivString>& samplers, const KivMap<KivString, KivString>& surfaces) {
  const XmlElement& el = e.element;
  if (channelPos <= static_cast<long>(el.start) || channelPos >= static_cast<long>(el.end)) return;
  const KivString& text = e.reader->text();
  if (XmlReader::containsNode(text, channel, KivString("color"), static_cast<unsigned long>(channelPos))) {
    const KivString content = contentAfter(text, "color", static_cast<unsigned long>(channelPos));
    double c[4] = {0, 0, 0, 1};  // a missing alpha is opaque
    int k = 0;
    const char* s = content.c_str();
    const char* end = s + content.length();
    // Splits on whitespace and stops after four numbers; missing ones keep their presets. "1 0.5
    // 0" becomes 0xFFFF8000.
    while (k < 4 && s < end) {
      while (s < end && (*s == ' ' || *s == '\n' || *s == '\t' || *s == '\r')) s++;
      if (s >= end) break;
      const char* w = s;
      while (s < end && !(*s == ' ' || *s == '\n' || *s == '\t' || *s == '\r')) s++;
      c[k++] = KivString(w, static_cast<int>(s - w)).toDouble();
    }
    unsigned int packed = colourByte(c[3]) << 24 | colourByte(c[0]) << 16 | colourByte(c[1]) << 8 | colourByte(c[2]);
    // A fully transparent colour with red, green and blue all 1 packs to the very value that means
    // unset, so it is stored as 0, which is just as transparent.
    if (packed == KivColor::Unknown) packed = 0;
    colorFromEffectName(effect, channel) = KivColor(packed);
    return;
  }
  const int close = text.index((KivString("</") + channel).c_str(), static_cast<int>(channelPos));
  if (close < 0) return;
  GVector<XmlElement> children;
  XmlReader::getChildren(text, static_cast<unsigned long>(channelPos), static_cast<unsigned long>(close), &children, true);
  if (children.isEmpty() || children[0].name != "texture") return;
  const KivString t = daeAttribute(children[0], "texture");
  auto sampler = samplers.find(t);
  // Follows texture to sampler to surface to image: texture "s1" with sampler s1 -> "f1" and
  // surface f1 -> "img" stores img. If either link is missing, the texture attribute itself is
  // taken as the image id.
  if (sampler != samplers.end() && surfaces.contains(*sampler)) imageIdFromEffectName(effect, channel) = *surfaces.find(*sampler);
  else imageIdFromEffectName(effect, channel) = t;
}

// Returns a reference into the effect so that the caller can assign directly. A channel without an
// image field gets the shared scratch string, whose content means nothing afterwards.
KivString& DaeListener::imageIdFromEffectName(DaeEffect& effect, const KivString& channel) {
  if (channel == "emission") return effect.emissionImage;
  if (channel == "ambient") return effect.ambientImage;
  if (channel == "diffuse") return effect.diffuseImage;
  if (channel == "specular") return effect.specularImage;
  if (channel == "transparent") return effect.transparentImage;
  if (channel == "reflective") daeWarn(" Warning> No reflective texture applicable in effects for now. Skipped.\n");
  return scratchImage_;
}

// The colour counterpart, with the same rule: names must match exactly, and an unlisted one is
// written to the scratch colour, leaving the effect untouched.
KivColor& DaeListener::colorFromEffectName(DaeEffect& effect, const KivString& channel) {
  if (channel == "emission") return effect.emissionColor;
  if (channel == "ambient") return effect.ambientColor;
  if (channel == "diffuse") return effect.diffuseColor;
  if (channel == "specular") return effect.specularColor;
  if (channel == "transparent") return effect.transparentColor;
  if (channel == "reflective") daeWarn(" Warning> No reflective color applicable in effects for now. Skipped.\n");
  return scratchColor_;
}
