// The 3DXML archive and product structure: the manifest's root file name,
// the link syntax, the import state's life and its unsupported-feature
// list, and the root file's listener that records references, instances
// and representation references.
#include <climits>
#include <cstdlib>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "graphics/scenes/x3dmodel.h"

// Reads the product structure of a 3DXML archive into the running import. parseProductStructure()
// takes the root file's name from the manifest, reads that member and lets an XmlReader send its
// elements to a RootFileListener. The handlers write through Expert3DXML::activeExpert_, so an
// import object must exist before the traversal for anything to be recorded. Elements refer to
// each other by integer ids held in links, which are parsed only when id(), file() or isLocal() is
// first called. findRootInDAG() gives a meaningful answer only once the traversal has filled the
// maps.
const char* const Archive3DXML::manifestFile_ = "Manifest.xml";
const char* const Archive3DXML::imagesFile_ = "CATRepImage.3dxml";
const char* const Archive3DXML::materialsFile_ = "CATMaterialRef.3dxml";

Expert3DXML* Expert3DXML::activeExpert_ = nullptr;

namespace x3dproduct {

// Empty parts are dropped, so runs of separators count as one, and a text of separators only gives
// an empty list.
KivStringVector splitAt(const KivString& text, const char* pattern) {
  return KivStringVector(text.splitRegex(KivString(pattern), SkipEmptyParts));
}

// The attribute's cleaned value; null when absent.
KivString attr(const XmlElement& el, const char* name) {
  auto it = el.attributes.find(KivString(name));
  return it == el.attributes.end() ? KivString() : pureXmlId(*it);
}

bool hasAttr(const XmlElement& el, const char* name) { return el.attributes.contains(KivString(name)); }

// Decimal value from the text's start: blanks and a sign allowed, 0
// without digits; saturated rather than overflowing.
int decimal(const KivString& text) {
  const char* s = text.c_str();
  if (!s) return 0;
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') s++;
  const long long v = std::strtoll(s, nullptr, 10);
  // strtoll stops at the long long limits and the clamp brings the value into int range, so
  // "99999999999" gives INT_MAX. Text without digits gives 0, just like "0"; a caller that must
  // tell them apart needs another conversion, as on_Instance3D() uses for the parent id.
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

KivString childText(const KivString& text, const XmlElement& child) {
  return XmlReader::getNodeContent(text, child.name, child.start);
}

}  // namespace x3dproduct

// ---- archive

KivString Archive3DXML::rootFileName() const {
  const KivString manifest(manifestFile_);
  if (!containsFile(manifest)) return KivString();
  KivString text;
  if (!readFileContent(manifest, text) || text.isNull()) return KivString();
  // As the expression "<Manifest.*<Root>(.*?)</Root>.*</Manifest>" with a
  // greedy first run: the last Root element closed before the manifest's
  // end wins.
  const int m = text.index("<Manifest");
  const int end = text.rfind(KivString("</Manifest>"));
  // The 9 is the length of "<Manifest" and the 13 that of an empty "<Root></Root>": with less room
  // than this before the end tag no Root element can fit.
  if (m < 0 || end < m + 9 + 13) return KivString();
  // The search starts 7 characters, the length of "</Root>", before the end tag, so the closing
  // tag found lies wholly inside the manifest. In "<Manifest><Root>a</Root><Root> b.3dxml
  // </Root></Manifest>" end is 46, lastClose 39 and p 24, and the 9 characters from 30 trim to
  // "b.3dxml".
  const int lastClose = text.rfind(KivString("</Root>"), end - 7);
  if (lastClose < m + 9 + 6) return KivString();
  const int p = text.rfind(KivString("<Root>"), lastClose - 6);
  if (p <= m) return KivString();
  const int q = text.index("</Root>", p + 6);
  return text.mid(p + 6, q - p - 6).trimmed();
}

// ---- links

Link& Link::operator=(const Link& o) {
  // The parsed state is reset rather than copied, so the next accessor call parses the new text.
  // local_ has to be cleared here because parse() only ever sets it to true; an old true would
  // make a plain link look local.
  if (this == &o) return *this;
  text_ = o.text_;
  file_ = o.file_;
  id_ = -1;
  local_ = false;
  parsed_ = false;
  return *this;
}

// Runs from the accessors, not from the constructor, because parseSingleEntry() is virtual and a
// base constructor cannot reach the derived version. "urn:3DXML:File#7" gives the pieces urn,
// 3DXML and File#7, and the last one splits into file "File" and id 7. In
// "urn:3DXML:Reference:loc:5" the piece "loc" marks the link local and "5" goes to the derived
// class.
void Link::parse() const {
  const KivStringVector pieces = x3dproduct::splitAt(text_, "[:]");
  if (pieces.isEmpty()) {
    file_ = text_;
  } else {
    // This must come before parseSingleEntry(), since RepresentationLink decides by local_ whether
    // the last piece is an id or a file.
    for (const KivString& p : pieces)
      if (p == "loc") local_ = true;
    const KivStringVector hash = x3dproduct::splitAt(pieces[pieces.size() - 1], "[#]");
    if (hash.size() == 2) {
      file_ = hash[0];
      id_ = x3dproduct::decimal(hash[1].trimmed());
    } else {
      parseSingleEntry(pieces);
    }
  }
  // Set for an empty text too, whose id stays -1, so that the accessors do not parse it again.
  parsed_ = true;
}

int Link::id() const {
  if (!parsed_) parse();
  return id_;
}

KivString Link::file() const {
  if (!parsed_) parse();
  return file_;
}

bool Link::isLocal() const {
  if (!parsed_) parse();
  return local_;
}

void ReferenceLink::parseSingleEntry(const KivStringVector& pieces) const {
  id_ = x3dproduct::decimal(pieces[pieces.size() - 1].trimmed());
}

// A last piece without a hash sign is an id only in a local link: "urn:3DXML:Reference:loc:12"
// gives id 12, while "urn:3DXML:part.3DRep" gives the file "part.3DRep" and leaves the id at -1.
void RepresentationLink::parseSingleEntry(const KivStringVector& pieces) const {
  if (local_) id_ = x3dproduct::decimal(pieces[pieces.size() - 1].trimmed());
  else file_ = pieces[pieces.size() - 1];
}

// ---- import state

Expert3DXML::Expert3DXML(bool buffer, S_VAGROB* target, const KivString& file)
    : useBuffer(buffer), grob(target), path(file) {
  if (!activeExpert_) activeExpert_ = this;
}

Expert3DXML::~Expert3DXML() { activeExpert_ = nullptr; }

// Keeps each message once, in the order of first registration, so a feature met in many elements
// is reported on a single line.
void Expert3DXML::registerUnsupportedFeature(const KivString& message) {
  for (const KivString& m : unsupportedFeatures)
    if (m == message) return;
  unsupportedFeatures.append(message);
}

void Expert3DXML::printUnsupportedFeatures() const {
  if (!settingOn("l_warn")) return;
  for (const KivString& m : unsupportedFeatures) wrwarn(" Warning> %s\n", m.c_str());
}

// The root is the first reference in map order that no Instance3D instantiates. The key is
// returned, not the record's id field, because a record created only through an instance's link
// still has id -1. The result is -1 when the map is empty or when every reference is instantiated,
// as in a closed cycle.
int Expert3DXML::findRootInDAG() const {
  for (auto it = references.begin(); it != references.end(); ++it)
    if ((*it).instancedBy.isEmpty()) return it.key();
  return -1;
}

bool Expert3DXML::parseProductStructure() {
  const KivString name = archive.rootFileName();
  if (name.isNull()) return false;
  KivString text;
  if (!archive.readFileContent(name, text) || text.isNull()) return false;
  RootFileListener listener;
  XmlReader reader(text);
  reader.listener = &listener;
  return reader.traverse(KivString("<"), 0, XmlReader::npos);
}

// ---- root file listener

bool RootFileListener::onNodeNotify(XmlNodeEvent const& e) {
  // Elements without a handler are passed over with true. A handler returns false when a required
  // attribute or child is missing; what earlier elements recorded stays in the import.
  const KivString& n = e.element.name;
  bool ok = true;
  if (n == "Model_3dxml") ok = on_Model_3dxml(e);
  else if (n == "Header") ok = on_Header(e);
  else if (n == "ProductStructure") ok = on_ProductStructure(e);
  else if (n == "Reference3D") ok = on_Reference3D(e);
  else if (n == "Instance3D") ok = on_Instance3D(e);
  else if (n == "ReferenceRep") ok = on_ReferenceRep(e);
  else if (n == "InstanceRep") ok = on_InstanceRep(e);
  else if (n == "CATMatConnection") ok = on_CATMatConnection(e);
  else if (n == "ImageSet") ok = on_ImageSet(e);
  if (!ok) wrou(" Info> Exiting the 3D XML parser midway.\n");
  return ok;
}

bool RootFileListener::on_Model_3dxml(XmlNodeEvent const&) { return true; }

bool RootFileListener::on_Header(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  if (!x) return true;
  const KivString& text = e.reader->text();
  GVector<XmlElement> children;
  XmlReader::getChildren(text, e.element.start, e.element.end, &children, false);
  Expert3DXML::Header& h = x->header;
  // Each slot points into the import's header itself, so the assignment below fills it directly.
  // Children with other names are ignored, and of several children with the same name the last one
  // wins.
  struct Field {
    const char* name;
    KivString* slot;
  } const fields[] = {{"Author", &h.Author},         {"Contributor", &h.Contributor}, {"Created", &h.Created},
                      {"Description", &h.Description}, {"Generator", &h.Generator},   {"Identified", &h.Identified},
                      {"Issued", &h.Issued},         {"Language", &h.Language},       {"Modified", &h.Modified},
                      {"Relation", &h.Relation},     {"Rights", &h.Rights},           {"SchemaVersion", &h.SchemaVersion},
                      {"Source", &h.Source},         {"Subject", &h.Subject},         {"Title", &h.Title}};
  for (const XmlElement& c : children) {
    const KivString name = pureXmlId(c.name);
    for (const Field& f : fields)
      if (name == f.name) *f.slot = x3dproduct::childText(text, c);
  }
  return true;
}

bool RootFileListener::on_ProductStructure(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  // The required attribute is tested before the import pointer, here and in the handlers below, so
  // a malformed element ends the traversal even when no import is active.
  if (!x3dproduct::hasAttr(e.element, "root")) return false;
  if (x) x->rootId = x3dproduct::decimal(x3dproduct::attr(e.element, "root"));
  return true;
}

bool RootFileListener::on_Reference3D(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  if (!x3dproduct::hasAttr(e.element, "id")) return false;
  if (!x) return true;
  const int id = x3dproduct::decimal(x3dproduct::attr(e.element, "id"));
  // The record is updated in place, not replaced: an Instance3D read earlier may have created it
  // already, and its aggregated and instancedBy lists must survive.
  Reference3D& r = x->references[id];
  r.id = id;
  r.name = x3dproduct::attr(e.element, "name");
  return true;
}

bool RootFileListener::on_Instance3D(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  const XmlElement& el = e.element;
  if (!x3dproduct::hasAttr(el, "id")) return false;
  const KivString& text = e.reader->text();
  KivMap<KivString, XmlElement> children;
  XmlReader::getChildren(text, el.start, el.end, &children, false);
  auto agg = children.find(KivString("IsAggregatedBy"));
  auto of = children.find(KivString("IsInstanceOf"));
  auto mat = children.find(KivString("RelativeMatrix"));
  if (agg == children.end() || of == children.end() || mat == children.end()) return false;
  bool whole = false;
  // The parent id must be a complete number. decimal() would turn a damaged text into 0 and hang
  // the instance under reference 0 unnoticed.
  const int parent = x3dproduct::childText(text, *agg).trimmed().toInt(&whole);
  if (!whole) return false;
  if (!x) return true;
  Instance3D inst;
  inst.id = x3dproduct::decimal(x3dproduct::attr(el, "id"));
  inst.name = x3dproduct::attr(el, "name");
  inst.aggregatedBy = parent;
  inst.instanceOf = ReferenceLink(x3dproduct::childText(text, *of).trimmed());
  // Only the number texts are stored; the matrix stays at identity with computed false until it is
  // worked out from them.
  inst.relativeMatrix.numbers = x3dproduct::splitAt(x3dproduct::childText(text, *mat), "[ \n\t\r]");
  x->instances3D.insert(inst.id, inst);
  // Both directions are recorded, and either reference may still be undefined at this point.
  // Instance 7, aggregated by 1 and instance of 5, is added to the aggregated list of 1 and to the
  // instancedBy list of 5, which rules out 5 as root.
  x->references[parent].aggregated.append(inst.id);
  x->references[inst.instanceOf.id()].instancedBy.append(inst.id);
  return true;
}

bool RootFileListener::on_ReferenceRep(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  const XmlElement& el = e.element;
  if (!x3dproduct::hasAttr(el, "id") || !x3dproduct::hasAttr(el, "format") || !x3dproduct::hasAttr(el, "associatedFile"))
    return false;
  if (!x) return true;
  const int id = x3dproduct::decimal(x3dproduct::attr(el, "id"));
  // As with Reference3D, an InstanceRep read earlier may have created this record, so its list of
  // instances is kept.
  ReferenceRep& r = x->referenceReps[id];
  r.id = id;
  r.name = x3dproduct::attr(el, "name");
  r.format = x3dproduct::attr(el, "format");
  r.associatedFile = RepresentationLink(x3dproduct::attr(el, "associatedFile"));
  return true;
}

bool RootFileListener::on_InstanceRep(XmlNodeEvent const& e) {
  Expert3DXML* x = Expert3DXML::activeExpert_;
  const XmlElement& el = e.element;
  if (!x3dproduct::hasAttr(el, "id")) return false;
  const KivString& text = e.reader->text();
  KivMap<KivString, XmlElement> children;
  XmlReader::getChildren(text, el.start, el.end, &children, false);
  auto agg = children.find(KivString("IsAggregatedBy"));
  auto of = children.find(KivString("IsInstanceOf"));
  if (agg == children.end() || of == children.end()) return false;
  if (!x) return true;
  InstanceRep inst;
  inst.id = x3dproduct::decimal(x3dproduct::attr(el, "id"));
  inst.name = x3dproduct::attr(el, "name");
  inst.aggregatedBy = x3dproduct::decimal(x3dproduct::childText(text, *agg));
  inst.instanceOf = ReferenceLink(x3dproduct::childText(text, *of));
  x->instanceReps.insert(inst.id, inst);
  // The id joins the same aggregated list as the Instance3D ids. The back link goes to
  // referenceReps instead of instancedBy, so representations have no influence on which reference
  // is found as root.
  x->references[inst.aggregatedBy].aggregated.append(inst.id);
  x->referenceReps[inst.instanceOf.id()].instances.append(inst.id);
  return true;
}
