// XmlReader: the system's own lightweight XML scanner over one document
// text. It finds elements by exact byte searches (names match as prefixes),
// keeps attribute values raw and decodes nothing; it offers position-based
// queries, a listener walk over start tags and a conversion into value maps.
#ifndef VKB_BASE_IO_XMLREADER_H
#define VKB_BASE_IO_XMLREADER_H

#include "base/io/ustream.h"    // for UOFileStream
#include "base/values/gvector.h"    // for GVector
#include "base/values/kivarray.h"   // for KivPair
#include "base/values/kivmap.h"     // for KivMap
#include "base/values/kivstring.h"  // for KivString

class KivVariantMap;
class XmlReader;

// One element occurrence. Positions are byte offsets into the document,
// XmlReader::npos for none. Copies share the name, map and pair vector.
struct XmlElement {
  enum : int {
    HasAttributes = 1,  // the start tag has an attribute (when they were read)
    HasContent = 2      // tagEnd < end
  };

  unsigned long start = ~0UL;   // its <
  unsigned long tagEnd = ~0UL;  // the > that ends its start tag
  unsigned long end = ~0UL;     // as XmlReader::getElementEnd answers
  KivString name;
  KivMap<KivString, KivString> attributes;                    // name -> raw value
  GVector<KivPair<KivString, KivString>> attributePairs;     // document order
  int flags = 0;
};

// The event of a traversal's start and end.
class XmlReadEvent {
public:
  explicit XmlReadEvent(XmlReader* r) : reader(r) {}
  virtual ~XmlReadEvent() {}

  XmlReader* reader;
};

// One start tag found by a traversal. The listener may move resume, for
// example to element.end to skip the element's contents.
class XmlNodeEvent {
public:
  explicit XmlNodeEvent(XmlReader* r) : resume(0), reader(r) {}
  virtual ~XmlNodeEvent() {}

  XmlElement element;
  unsigned long resume;  // where the search goes on; the tag end at first
  XmlReader* reader;
};

class IXmlListener {
public:
  virtual ~IXmlListener() {}
  virtual void onReadStart(XmlReadEvent const& e) = 0;
  // False stops the traversal.
  virtual bool onNodeNotify(XmlNodeEvent const& e) = 0;
  virtual void onReadEnd(XmlReadEvent const& e) = 0;
};

// Base of the importers' listeners: empty start and end handlers and a dump
// stream that is flushed and closed at destruction when it owns a file.
class XmlListener : public IXmlListener {
public:
  XmlListener() {}
  ~XmlListener() override;
  void onReadStart(XmlReadEvent const&) override {}
  void onReadEnd(XmlReadEvent const&) override {}
  void dumpAppend(XmlNodeEvent const&) {}

  UOFileStream dumpStream;
};

// The state of one progress line drawn through rdots; the destructor ends
// a line that is still active.
struct XmlProgress {
  int counter = 0;
  int step = 0;
  bool active = false;
  bool interrupted = false;

  XmlProgress() {}
  ~XmlProgress() { finish(); }
  XmlProgress(const XmlProgress&) = delete;
  XmlProgress& operator=(const XmlProgress&) = delete;

  // Starts a line of total steps, drawn every step-th count.
  void start(const char* title, int total, int everyStep);
  // Draws up to count when it is a multiple of the step; true when the
  // user asked to interrupt (remembered in interrupted).
  bool advance(int count);
  void finish();
};

class XmlReader {
public:
  static constexpr unsigned long npos = ~0UL;

  explicit XmlReader(KivString const& text) : listener(nullptr), text_(text) {}
  virtual ~XmlReader();

  const KivString& text() const { return text_; }

  // The end of the element whose start tag's < is at pos: the < of its
  // matching end tag, the > of an empty tag (/> or ?>), the > of its start
  // tag when no end tag matches, or the text length - 1 without any >.
  static unsigned long getElementEnd(KivString const& text, KivString const& name,
                                     unsigned long pos);
  // The bytes between the start tag and the first end tag of the first
  // element called name at or after pos; null when either is missing.
  static KivString getNodeContent(KivString const& text, KivString const& name,
                                  unsigned long pos);
  // Parses the attribute part of a start tag into map (required) and pairs
  // (optional, document order). Values keep their opening quote. True when
  // the map is non-empty afterwards.
  static bool getAttrMap(KivString const& attributeText, KivMap<KivString, KivString>* map,
                         GVector<KivPair<KivString, KivString>>* pairs);
  // The direct children of the element at pos, up to end; the number of
  // entries in the container. A map keeps the last child of each name.
  static int getChildren(KivString const& text, unsigned long pos, unsigned long end,
                         GVector<XmlElement>* children, bool withAttributes);
  static int getChildren(KivString const& text, unsigned long pos, unsigned long end,
                         KivMap<KivString, XmlElement>* children, bool withAttributes);
  // Whether the element called name at pos has a direct child childName.
  static bool containsNode(KivString const& text, KivString const& name,
                           KivString const& childName, unsigned long pos);

  // Hands every start tag called name (a prefix; empty: every tag) between
  // from and to to the listener; false when the listener stopped it.
  bool traverse(KivString const& name, unsigned long from, unsigned long to);

  // The whole document as nested maps of values, with progress lines when
  // showProgress is set.
  static KivVariantMap getStructuredXml(KivString const& text, bool showProgress);

  IXmlListener* listener;  // not owned; set before traverse

private:
  KivString text_;
};

// The value without surrounding quotes and one leading # (a #id reference).
KivString pureXmlId(KivString const& value);
// The text without blanks, /, < and >, then trimmed.
KivString pureXmlNodeName(KivString const& text);
// Drops one leading and, independently, one trailing double or single quote.
KivString undressQuotes(KivString const& value);
// pos is a position (not npos) before the element's end.
bool isValidXmlPos(unsigned long pos, XmlElement const& element);

#endif
