// Tests of the XML reader: element ends, contents, attributes, children,
// the listener walk, the conversion into value maps, its progress lines and
// interruption (rdots, wrou and the info switch as the test program records them), and
// malformed or hostile documents, also in views without a terminator.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/io/kivengine.h"
#include "base/io/xmlreader.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "tests/base/io/testengine.h"

namespace xmlreader_test {

// ---- the engine services, recorded (tests/base/io/testengine.cpp) ----

static auto& g_rdots = testengine::rdotsCalls;
static int& g_interruptAtDot = testengine::interruptAtDot;
static int& g_dotCalls = testengine::dotCalls;
static std::string& g_printed = testengine::printedText;
static bool& g_infoOn = testengine::infoOn;

constexpr unsigned long kNone = XmlReader::npos;

void resetEngine() {
  g_rdots.clear();
  g_interruptAtDot = 0;
  g_dotCalls = 0;
  g_printed.clear();
  g_infoOn = true;
}

std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// A view on a copy of the bytes in a heap block of exactly their size, with
// no terminator: any read past the end is a sanitizer error.
class View {
public:
  explicit View(const std::string& bytes) : block_(new char[bytes.size() ? bytes.size() : 1]) {
    std::memcpy(block_.get(), bytes.data(), bytes.size());
    int n = static_cast<int>(bytes.size());
    text_ = KivString(new StrData{block_.get(), 0, n, n, 0,
                                  StrData::BufferBorrowed | StrData::BufferReadOnly});
  }
  const KivString& text() const { return text_; }

private:
  std::unique_ptr<char[]> block_;
  KivString text_;
};

// A compact description of a value: Int 12, Real r1.5, String 'abc', Null
// null, Map {k:v,...} in key order, Collection [v,...].
std::string describe(const KivVariant& v);

std::string describeMap(const KivVariantMap& m) {
  std::string out = "{";
  for (auto it = m.begin(); it != m.end(); ++it) {
    if (out.size() > 1) out += ",";
    out += str(it.key()) + ":" + describe(it.value());
  }
  return out + "}";
}

std::string describe(const KivVariant& v) {
  switch (v.type()) {
    case KV_Null: return "null";
    case KV_Int: return std::to_string(v.toInt());
    case KV_Real: return "r" + str(ftoa(v.toReal()));
    case KV_String: return "'" + str(v.toString()) + "'";
    case KV_Map: return describeMap(v.toMap());
    case KV_Collection: {
      const KivVariantVector& list = v.collectionRef();
      std::string out = "[";
      for (int i = 0; i < list.size(); ++i) out += (i ? "," : "") + describe(list[i]);
      return out + "]";
    }
    default: return "?type" + std::to_string(v.type());
  }
}

std::string structured(const std::string& xml, bool progress = false) {
  return describeMap(XmlReader::getStructuredXml(KivString(xml.c_str()), progress));
}

// ---- element ends ----

struct EndCase {
  const char* text;
  const char* name;
  unsigned long pos;
  unsigned long expected;
};

TEST(XmlElementEnd, Table) {
  const EndCase cases[] = {
      {"<a/>", "a", 0, 3},                       // empty element: its >
      {"<?xml version='1.0'?><a/>", "?xml", 0, 20},
      {"<a><a></a></a>", "a", 0, 10},            // nesting counted
      {"<a><ab></ab></a>", "a", 0, 12},          // <ab opens, </ab closes a
      {"<a><b></b></a>", "a", 0, 10},
      {"<a>", "a", 0, 2},                        // no end tag: the start tag's >
      {"<a><a></a>", "a", 0, 2},                 // unbalanced: no matching end tag
      {"<a>x</a", "a", 0, 4},                    // end tag without its >
      {"<a", "a", 0, 1},                         // no >: length - 1
      {"", "a", 0, kNone},
      {"<r><a>1</a><a>2</a></r>", "a", 11, 15},  // from a later position
      {"<a>x</a>", "a", kNone, 7},               // a position past the end finds no >
  };
  for (const EndCase& c : cases)
    EXPECT_EQ(XmlReader::getElementEnd(c.text, c.name, c.pos), c.expected)
        << c.text << " name " << c.name;
}

// ---- contents ----

TEST(XmlNodeContent, Table) {
  struct Case {
    const char* text;
    const char* name;
    unsigned long pos;
    const char* expected;  // null: the null string
  };
  const Case cases[] = {
      {"<a><b>x</b></a>", "b", 0, "x"},
      {"<a><b k='1'>x y</b></a>", "b", 0, "x y"},
      {"<a><b></b></a>", "b", 0, ""},
      {"<a><c>x</c></a>", "b", 0, nullptr},       // no such element
      {"<a><b>x", "b", 0, nullptr},               // no end tag
      {"<b<b>x</b>", "b", 0, "x"},               // first > after the opening
      {"<b</b>", "b", 0, nullptr},                // start tag never ends before the end tag
      {"<bar>1</bar><b>2</b>", "b", 0, "1"},      // prefix match
      {"<b><b>x</b></b>", "b", 0, "<b>x"},        // the first end tag wins
      {"<b>1</b><b>2</b>", "b", 1, "2"},
      {"<b>1</b>", "b", kNone, nullptr},
  };
  for (const Case& c : cases) {
    KivString got = XmlReader::getNodeContent(c.text, c.name, c.pos);
    if (!c.expected) {
      EXPECT_TRUE(got.isNull()) << c.text;
    } else {
      EXPECT_FALSE(got.isNull()) << c.text;
      EXPECT_EQ(str(got), c.expected) << c.text;
    }
  }
}

// ---- attributes ----

// "name=value" per pair in document order; a null value prints as name!.
std::string pairsOf(const GVector<KivPair<KivString, KivString>>& pairs) {
  std::string out;
  for (int i = 0; i < pairs.size(); ++i) {
    if (i) out += " ";
    out += str(pairs[i].first) + (pairs[i].second.isNull() ? "!" : "=" + str(pairs[i].second));
  }
  return out;
}

std::string mapOf(const KivMap<KivString, KivString>& map) {
  std::string out;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (!out.empty()) out += " ";
    out += str(it.key()) + (it.value().isNull() ? "!" : "=" + str(it.value()));
  }
  return out;
}

TEST(XmlAttributes, Table) {
  struct Case {
    const char* text;
    bool result;
    const char* map;    // key order
    const char* pairs;  // document order
  };
  const Case cases[] = {
      {" x='1' y='2' z=3 w", true, "w! x='1 y='2 z=3", "x='1 y='2 z=3 w!"},
      {" a = 'x'", true, "a!", "a!"},  // a blank ends the name without a value
      {" a=''", true, "a='", "a='"},
      {" a=\"q r\" b='it\"s'", true, "a=\"q r b='it\"s", "a=\"q r b='it\"s"},
      {" a='x", true, "a='x", "a='x"},  // an unclosed quote ends at the text's end
      {" a=", true, "a=", "a="},
      {" a=   ", true, "a=", "a="},
      {" k=v/", true, "k=v", "k=v"},    // the final / of an empty tag
      {" d=1 d=2", true, "d=2", "d=1 d=2"},
      {"\tn\n=\r'v'", true, "n!", "n!"},
      {" a='1'b='2'", true, "a='1 b='2", "a='1 b='2"},
      {" \xc3\xa9=1", true, "\xc3\xa9=1", "\xc3\xa9=1"},
      {"=x", false, "", ""},
      {"   ", false, "", ""},
      {"/", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    KivMap<KivString, KivString> map;
    GVector<KivPair<KivString, KivString>> pairs;
    EXPECT_EQ(XmlReader::getAttrMap(c.text, &map, &pairs), c.result) << c.text;
    EXPECT_EQ(mapOf(map), c.map) << c.text;
    EXPECT_EQ(pairsOf(pairs), c.pairs) << c.text;
  }
}

TEST(XmlAttributes, MapIsRequiredAndPairsOptional) {
  EXPECT_FALSE(XmlReader::getAttrMap(" a='1'", nullptr, nullptr));
  KivMap<KivString, KivString> map;
  EXPECT_TRUE(XmlReader::getAttrMap(" a='1'", &map, nullptr));
  EXPECT_EQ(mapOf(map), "a='1");
}

// ---- children ----

std::string childrenOf(const GVector<XmlElement>& v) {
  std::string out;
  for (int i = 0; i < v.size(); ++i) {
    const XmlElement& e = v[i];
    if (i) out += " ";
    out += str(e.name) + "@" + std::to_string(e.start) + "-" + std::to_string(e.tagEnd) + "-" +
           std::to_string(e.end) + "/" + std::to_string(e.flags);
    if (!e.attributes.isNull()) out += "(" + mapOf(e.attributes) + ")";
  }
  return out;
}

TEST(XmlChildren, VectorWithAndWithoutAttributes) {
  KivString text = "<a><b i='1'/><c>t</c><b/></a>";
  unsigned long end = XmlReader::getElementEnd(text, "a", 0);
  ASSERT_EQ(end, 25u);
  GVector<XmlElement> with;
  EXPECT_EQ(XmlReader::getChildren(text, 0, end, &with, true), 3);
  EXPECT_EQ(childrenOf(with), "b@3-12-12/1(i='1) c@13-15-17/2 b@21-24-24/0");
  GVector<XmlElement> without;
  EXPECT_EQ(XmlReader::getChildren(text, 0, end, &without, false), 3);
  EXPECT_EQ(childrenOf(without), "b@3-12-12/0 c@13-15-17/2 b@21-24-24/0");
  EXPECT_EQ(without[0].attributePairs.size(), 0);
}

TEST(XmlChildren, MapKeepsTheLastOfEachName) {
  KivString text = "<a><b i='1'/><c>t</c><b j='2'/></a>";
  KivMap<KivString, XmlElement> map;
  EXPECT_EQ(XmlReader::getChildren(text, 0, XmlReader::getElementEnd(text, "a", 0), &map, true),
            2);
  ASSERT_TRUE(map.contains("b"));
  EXPECT_EQ(mapOf(map["b"].attributes), "j='2");
  EXPECT_EQ(map["c"].start, 13u);
}

TEST(XmlChildren, GrandchildrenSkippedAndDeclarationLeftOut) {
  KivString text = "<r><?xml version='1.0'?><x><y/></x><z\tk='1'>v</z></r>";
  GVector<XmlElement> v;
  XmlReader::getChildren(text, 0, XmlReader::getElementEnd(text, "r", 0), &v, true);
  ASSERT_EQ(v.size(), 2);
  EXPECT_EQ(str(v[0].name), "x");
  EXPECT_EQ(str(v[1].name), "z");  // a tab ends the name
  EXPECT_EQ(mapOf(v[1].attributes), "k='1");
}

TEST(XmlChildren, EndBoundsTheWalk) {
  KivString text = "<a><b/><c/><d/></a>";
  GVector<XmlElement> v;
  EXPECT_EQ(XmlReader::getChildren(text, 0, 7, &v, false), 1);  // c's < lies at 7
  EXPECT_EQ(XmlReader::getChildren(text, kNone, kNone, &v, false), 1);
}

TEST(XmlChildren, UnterminatedChildStops) {
  GVector<XmlElement> v;
  EXPECT_EQ(XmlReader::getChildren("<a><b/><c", 0, kNone, &v, true), 1);
  GVector<XmlElement> w;
  EXPECT_EQ(XmlReader::getChildren("<a><b k='1", 0, kNone, &w, true), 0);
}

TEST(XmlContainsNode, Table) {
  struct Case {
    const char* text;
    const char* child;
    bool expected;
  };
  const Case cases[] = {
      {"<a><b/><c><d/></c></a>", "b", true},
      {"<a><b/><c><d/></c></a>", "c", true},
      {"<a><b/><c><d/></c></a>", "d", false},  // not a direct child
      {"<a/><b/>", "b", false},                // a self-closing element holds nothing
      {"<a><b/>", "b", false},                 // no end tag
      {"<a><?xml x?></a>", "?xml", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XmlReader::containsNode(c.text, "a", c.child, 0), c.expected)
        << c.text << " child " << c.child;
}

// ---- traversal ----

class RecordingListener : public XmlListener {
public:
  bool onNodeNotify(XmlNodeEvent const& e) override {
    events.push_back(e.element);
    EXPECT_EQ(e.resume, e.element.tagEnd);
    EXPECT_TRUE(e.reader != nullptr);
    if (skipContents) const_cast<XmlNodeEvent&>(e).resume = e.element.end;
    if (resumeAt != kNone) const_cast<XmlNodeEvent&>(e).resume = resumeAt;
    return static_cast<int>(events.size()) != stopAfter;
  }
  void onReadStart(XmlReadEvent const& e) override {
    ++starts;
    EXPECT_TRUE(e.reader != nullptr);
  }
  void onReadEnd(XmlReadEvent const&) override { ++ends; }

  std::string names() const {
    std::string out;
    for (const XmlElement& e : events) out += (out.empty() ? "" : " ") + str(e.name);
    return out;
  }

  std::vector<XmlElement> events;
  int starts = 0;
  int ends = 0;
  int stopAfter = -1;
  bool skipContents = false;
  unsigned long resumeAt = kNone;
};

struct WalkCase {
  const char* text;
  const char* name;
  const char* names;
};

TEST(XmlTraverse, Table) {
  const WalkCase cases[] = {
      {"<a><b/><c><b i='1'>t</b></c></a>", "b", "b b"},
      {"<bar/><b/>", "b", "bar b"},  // prefix match; the event carries the full name
      {"<a><!-- <x> --><b/></a>", "", "a b"},
      {"<a><!-- <b/>", "", "a"},     // an unterminated comment ends the walk
      {"<a><b", "", "a"},            // so does an unterminated start tag
      {"<a><b><b/></b></a>", "b", "b b"},
      {"</a></b>", "", ""},
      {"<a\tk='1'>", "a", "a\tk='1'"},  // only a blank starts the attributes here
      {"no tags", "", ""},
      {"", "", ""},
      {"<", "", ""},
  };
  for (const WalkCase& c : cases) {
    XmlReader reader(c.text);
    RecordingListener l;
    reader.listener = &l;
    EXPECT_TRUE(reader.traverse(c.name, 0, kNone)) << c.text;
    EXPECT_EQ(l.names(), c.names) << c.text;
    EXPECT_EQ(l.starts, 1);
    EXPECT_EQ(l.ends, 1);
  }
}

TEST(XmlTraverse, EventsCarryPositionsAttributesAndFlags) {
  XmlReader reader("<a><b/><c><b i='1' j=\"2\">t</b></c></a>");
  RecordingListener l;
  reader.listener = &l;
  ASSERT_TRUE(reader.traverse("b", 0, kNone));
  ASSERT_EQ(l.events.size(), 2u);
  const XmlElement& first = l.events[0];
  EXPECT_EQ(first.start, 3u);
  EXPECT_EQ(first.tagEnd, 6u);
  EXPECT_EQ(first.end, 6u);
  EXPECT_EQ(first.flags, 0);
  const XmlElement& second = l.events[1];
  EXPECT_EQ(second.start, 10u);
  EXPECT_EQ(second.tagEnd, 24u);
  EXPECT_EQ(second.end, 26u);
  EXPECT_EQ(second.flags, XmlElement::HasAttributes | XmlElement::HasContent);
  EXPECT_EQ(mapOf(second.attributes), "i='1 j=\"2");
  EXPECT_EQ(pairsOf(second.attributePairs), "i='1 j=\"2");
  EXPECT_TRUE(isValidXmlPos(25, second));
  EXPECT_FALSE(isValidXmlPos(26, second));
  EXPECT_FALSE(isValidXmlPos(kNone, second));
}

TEST(XmlTraverse, RangeLimitsTheWalk) {
  KivString text = "<b/><b/><b/><b/>";
  XmlReader reader(text);
  RecordingListener l;
  reader.listener = &l;
  reader.traverse("b", 4, 12);
  ASSERT_EQ(l.events.size(), 2u);
  EXPECT_EQ(l.events[0].start, 4u);
  EXPECT_EQ(l.events[1].start, 8u);
}

TEST(XmlTraverse, ListenerStopsTheWalk) {
  XmlReader reader("<b/><b/><b/>");
  RecordingListener l;
  l.stopAfter = 2;
  reader.listener = &l;
  EXPECT_FALSE(reader.traverse("b", 0, kNone));
  EXPECT_EQ(l.events.size(), 2u);
  EXPECT_EQ(l.ends, 1);  // the end is still reported
}

TEST(XmlTraverse, ResumePositionSkipsOrIsKeptMovingForward) {
  KivString text = "<b><b></b></b><b/>";
  XmlReader reader(text);
  RecordingListener all;
  reader.listener = &all;
  reader.traverse("b", 0, kNone);
  EXPECT_EQ(all.events.size(), 3u);

  RecordingListener skipping;
  skipping.skipContents = true;
  reader.listener = &skipping;
  reader.traverse("b", 0, kNone);
  EXPECT_EQ(skipping.events.size(), 2u);

  RecordingListener backwards;  // a resume before the tag cannot loop forever
  backwards.resumeAt = 0;
  reader.listener = &backwards;
  reader.traverse("b", 0, kNone);
  EXPECT_EQ(backwards.events.size(), 3u);
}

// Once the walks have scanned more than twice the text for element ends,
// an index of the text's tags answers instead; its answers are those of
// getElementEnd. The start of each document makes the scans expensive (every
// unclosed <z> is scanned to the text's end), the rest holds the cases.
TEST(XmlTraverse, EndsInLargeDocumentsAreThoseOfGetElementEnd) {
  std::string unclosed;
  for (int i = 0; i < 600; ++i) unclosed += "<z>";
  std::string nested, names;
  for (int i = 0; i < 1000; ++i) nested += "<a>";
  nested += "x";
  for (int i = 0; i < 1000; ++i) nested += "</a>";
  for (int i = 0; i < 300; ++i) names += "<n" + std::to_string(i) + " k='1'>";
  for (int i = 300; i-- > 0;) names += "</n" + std::to_string(i) + ">";
  const char* tails[] = {
      "<a></a<a></a>",       // an open right behind an end tag is not counted
      "<a><a</a></a>",       "<a><ab></ab></a>",  // names match as prefixes
      "<a></a></a>",         "<a/><a?>",          "<a></ab>",
      "< a></a>",            "<a><!-- </a> --></a>",
      "<a>< /a></a>",        "<<a>></a>",         "<a\tb></a\tb>",
      "<></><>",             "<a></a<a></a></a>", "<ab><a></ab></a>",
  };
  std::vector<std::string> docs = {nested, names, unclosed};
  for (const char* t : tails) docs.push_back(unclosed + t);
  for (const std::string& doc : docs) {
    KivString text(doc.c_str());
    XmlReader reader(text);
    RecordingListener l;
    reader.listener = &l;
    reader.traverse("", 0, kNone);
    ASSERT_FALSE(l.events.empty());
    for (const XmlElement& e : l.events)
      ASSERT_EQ(e.end, XmlReader::getElementEnd(text, e.name, e.start))
          << doc.substr(doc.size() > 40 ? doc.size() - 40 : 0) << " at " << e.start;
    GVector<XmlElement> kids;
    XmlReader::getChildren(text, 0, kNone, &kids, false);
    for (int i = 0; i < kids.size(); ++i)
      ASSERT_EQ(kids[i].end, XmlReader::getElementEnd(text, kids[i].name, kids[i].start))
          << doc.substr(doc.size() > 40 ? doc.size() - 40 : 0) << " child at " << kids[i].start;
  }
}

TEST(XmlTraverse, WithoutListener) {
  XmlReader reader("<a><b/></a>");
  EXPECT_TRUE(reader.traverse("", 0, kNone));
}

TEST(XmlListener, DestructorFlushesAndClosesItsDumpFile) {
  char path[] = "/tmp/xmlreader_testXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    RecordingListener l;
    ASSERT_TRUE(l.dumpStream.open(path, "w"));
    l.dumpStream.write("dumped");
  }
  FILE* f = std::fopen(path, "r");
  ASSERT_TRUE(f != nullptr);
  char buf[16] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::remove(path);
  EXPECT_EQ(std::string(buf, n), "dumped");
}

// ---- helpers ----

TEST(XmlHelpers, Table) {
  struct Case {
    KivString (*f)(KivString const&);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {pureXmlId, "'#id", "id"},  {pureXmlId, "\"#a\"", "a"}, {pureXmlId, "##a", "#a"},
      {pureXmlId, "x", "x"},      {pureXmlNodeName, "<a/>", "a"},
      {pureXmlNodeName, "</ b >", "b"}, {pureXmlNodeName, "\t<x y>\n", "xy"},
      {undressQuotes, "'x'", "x"}, {undressQuotes, "\"x'", "x"}, {undressQuotes, "'", ""},
      {undressQuotes, "x\"", "x"}, {undressQuotes, "''x''", "'x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(c.f(c.in)), c.out) << c.in;
  EXPECT_TRUE(undressQuotes(KivString()).isNull());
  EXPECT_TRUE(pureXmlNodeName(KivString()).isNull());
}

// ---- conversion into maps ----

TEST(XmlStructured, Table) {
  struct Case {
    const char* xml;
    const char* expected;
  };
  const Case cases[] = {
      {"<?xml version='1.0'?><a x='1'><b>2</b><b>3</b><c>hi</c><d k='v'>t</d></a>",
       "{a:{b:[2,3],c:'hi',d:{$:'t',k:'v'},x:1}}"},
      {"<r><v>12</v><w>1.5</w><s>abc</s><e></e></r>", "{r:{e:null,s:'abc',v:12,w:r1.5}}"},
      {"<r n='a'><n>1</n></r>", "{r:{n:[1,'a']}}"},  // the child comes first
      {"<r n='2'><n>1</n><n>x</n></r>", "{r:{n:[1,'x',2]}}"},
      {"no markup", "{:null}"},
      {"", "{:null}"},
      {"<a>1</a><b>2</b>", "{a:1,b:2}"},
      {"<r><p a=\"1\" b='x' c/></r>", "{r:{p:{a:1,b:'x',c:null}}}"},
      {"<r k='1'>t</r>", "{r:{$:'t',k:1}}"},
      {"<r>t<a>1</a>u</r>", "{r:{a:1}}"},        // text beside children is dropped
      {"<r><a>  x  </a></r>", "{r:{a:'x'}}"},    // trimmed
      {"<r><a>x <!--c--> y</a></r>", "{r:{a:{!--c--:'y'}}}"},
      {"<r><a>-3</a><b>1e3</b><c>.5</c><d>\xc3\xa9</d><e>x1</e><f>1 2</f><g></g></r>",
       "{r:{a:-3,b:r1000.,c:r0.5,d:'\xc3\xa9',e:'x1',f:'1 2',g:null}}"},
      {"<r><br /></r>", "{r:{br:null}}"},
      // A comment is a node that stays open until the next end tag pops it.
      {"<r><!-- c --><v>1</v></r>", "{r:{!--:{--:null,c:null,v:1}}}"},
      // A > inside a quoted value: the start tag's last > counts.
      {"<r><p t='a>b'>x</p></r>", "{r:{p:{$:'x',t:'a>b'}}}"},
      // A > in text after children does not rename the element.
      {"<r><a/> 1 > 0 </r>", "{r:{a:null}}"},
  };
  resetEngine();
  for (const Case& c : cases) EXPECT_EQ(structured(c.xml), c.expected) << c.xml;
  EXPECT_TRUE(g_rdots.empty());  // no progress without showProgress
  EXPECT_TRUE(g_printed.empty());
}

TEST(XmlStructured, UnclosedLessThanDoesNotHandTextOnAgain) {
  // The bytes since the previous < are the only pending text: "x<" is not
  // given to the unnamed node opened by the second <.
  EXPECT_EQ(structured("<r>x<</r>"), "{r:{:null}}");
}

// ---- progress and interruption ----

// A document of n <v>1</v> children under r: 8 n + 7 bytes, n + 1 nodes.
std::string manyChildren(int n) {
  std::string xml = "<r>";
  for (int i = 0; i < n; ++i) xml += "<v>1</v>";
  return xml + "</r>";
}

TEST(XmlProgressLines, BothPhasesDrawForLongTexts) {
  resetEngine();
  std::string xml = manyChildren(2000);  // 16,007 bytes: step 16
  KivVariantMap m = XmlReader::getStructuredXml(xml.c_str(), true);
  EXPECT_EQ(m["r"].toMap()["v"].collectionRef().size(), 2000);
  ASSERT_GE(g_rdots.size(), 4u);
  EXPECT_EQ(g_rdots[0].text, "Building XML structures");
  EXPECT_EQ(g_rdots[0].n, 16007);
  EXPECT_EQ(g_rdots[1].text, ".");
  EXPECT_EQ(g_rdots[1].n, 0);
  EXPECT_EQ(g_rdots[2].n, 16);
  size_t i = 1;
  while (i < g_rdots.size() && g_rdots[i].text == ".") {
    EXPECT_EQ(g_rdots[i].n % 16, 0);
    ++i;
  }
  EXPECT_EQ(i, 1 + (16006 / 16 + 1));
  ASSERT_LT(i + 1, g_rdots.size());
  EXPECT_EQ(g_rdots[i].text, "\n");
  EXPECT_EQ(g_rdots[i].n, -1);
  EXPECT_EQ(g_rdots[i + 1].text, "making hash from xml");
  EXPECT_EQ(g_rdots[i + 1].n, 2001);
  int dots = 0;
  for (size_t k = i + 2; k + 1 < g_rdots.size(); ++k) {
    EXPECT_EQ(g_rdots[k].text, ".");
    EXPECT_EQ(g_rdots[k].n, 100 * ++dots);
  }
  EXPECT_EQ(dots, 20);  // 2002 conversions, the root included
  EXPECT_EQ(g_rdots.back().text, "\n");
  EXPECT_EQ(g_rdots.back().n, -1);
  EXPECT_TRUE(g_printed.empty());
}

TEST(XmlProgressLines, ShortTextsDrawOnlyTheSecondPhase) {
  resetEngine();
  std::string xml = manyChildren(1000);  // 8,007 bytes
  XmlReader::getStructuredXml(xml.c_str(), true);
  ASSERT_FALSE(g_rdots.empty());
  EXPECT_EQ(g_rdots[0].text, "making hash from xml");
  EXPECT_EQ(g_rdots[0].n, 1001);
  EXPECT_EQ(g_rdots.back().text, "\n");
}

TEST(XmlProgressLines, InterruptedConversionLeavesNullsAndSaysSo) {
  resetEngine();
  g_interruptAtDot = 1;  // the mark after the 100th conversion
  std::string xml = manyChildren(300);
  KivVariantMap m = XmlReader::getStructuredXml(xml.c_str(), true);
  KivVariantMap r = m["r"].toMap();
  const KivVariantVector& v = r["v"].collectionRef();
  ASSERT_EQ(v.size(), 300);
  // Conversions 3 to 100 are the first 98 children; the rest are Null.
  EXPECT_EQ(v[97].type(), KV_Int);
  EXPECT_EQ(v[98].type(), KV_Null);
  EXPECT_EQ(v[299].type(), KV_Null);
  EXPECT_EQ(g_printed, " Info> xml parsing interrupted\n");
  EXPECT_EQ(g_rdots.back().text, "\n");
  EXPECT_EQ(g_rdots.back().n, -1);
}

TEST(XmlProgressLines, InterruptionNoticeNeedsInfoMessages) {
  resetEngine();
  g_infoOn = false;
  g_interruptAtDot = 1;
  XmlReader::getStructuredXml(manyChildren(300).c_str(), true);
  EXPECT_TRUE(g_printed.empty());
}

TEST(XmlProgressLines, InterruptedScanKeepsTheTreeSoFar) {
  resetEngine();
  g_interruptAtDot = 2;  // at byte 16 of the scan
  std::string xml = manyChildren(2000);
  KivVariantMap m = XmlReader::getStructuredXml(xml.c_str(), true);
  // Bytes 0 to 16 hold <r> and two <v>1</v>; the second's end tag is cut.
  EXPECT_EQ(describeMap(m), "{r:{v:[1,1]}}");
  EXPECT_TRUE(g_printed.empty());  // only the conversion tells of an interrupt
}

TEST(XmlProgressLines, ProgressEndsAnActiveLine) {
  resetEngine();
  {
    XmlProgress p;
    p.start("title", 10, 5);
    EXPECT_FALSE(p.advance(3));
    EXPECT_FALSE(p.advance(5));
  }
  ASSERT_EQ(g_rdots.size(), 3u);
  EXPECT_EQ(g_rdots[1].n, 5);
  EXPECT_EQ(g_rdots[2].text, "\n");
  EXPECT_EQ(g_rdots[2].n, -1);
  { XmlProgress idle; }
  EXPECT_EQ(g_rdots.size(), 3u);
}

// ---- malformed and hostile documents ----

TEST(XmlMalformed, EveryEntryPointStaysInsideAView) {
  const char* docs[] = {
      "<", "<a", "</", "<a/", "<?xml", "<?xml version='1.0'", "<a x='1", "<a x=\"1",
      "<a x=", "<a x", "<a><!--", "<a><!-- x --", "<a><![CDATA[ x <b> ]]", "<a>&amp",
      "<a>&#x3", "<a><b>t</b", "<a></a", ">>>", "<<<", "<a><b/></a><", "<!---->",
      "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "<a\t", "<a\n", "<a/>/", "<a b='<'>",
  };
  for (const char* doc : docs) {
    View view(doc);
    const KivString& t = view.text();
    XmlReader::getStructuredXml(t, false);
    XmlReader::getElementEnd(t, "a", 0);
    XmlReader::getNodeContent(t, "a", 0);
    XmlReader::containsNode(t, "a", "b", 0);
    GVector<XmlElement> kids;
    XmlReader::getChildren(t, 0, kNone, &kids, true);
    KivMap<KivString, KivString> map;
    XmlReader::getAttrMap(t, &map, nullptr);
    XmlReader reader(t);
    RecordingListener l;
    reader.listener = &l;
    reader.traverse("", 0, kNone);
    reader.traverse("a", 0, kNone);
    EXPECT_EQ(l.ends, 2) << doc;
  }
}

TEST(XmlMalformed, ViewsGiveTheSameAnswers) {
  const char* doc = "<?xml version='1.0'?><a x='1'><b>2</b><b>3</b><c>hi</c></a>";
  View view(doc);
  EXPECT_EQ(describeMap(XmlReader::getStructuredXml(view.text(), false)),
            "{a:{b:[2,3],c:'hi',x:1}}");
  EXPECT_EQ(str(XmlReader::getNodeContent(view.text(), "c", 0)), "hi");
  EXPECT_EQ(XmlReader::getElementEnd(view.text(), "a", 21), std::strlen(doc) - 4);
}

TEST(XmlMalformed, UnterminatedConstructsAtTheEnd) {
  struct Case {
    const char* xml;
    const char* expected;
  };
  const Case cases[] = {
      {"<r><a x='1", "{r:{:null}}"},  // the tag never ends: no name, no attributes
      {"<r><a x='1'>", "{r:{a:{x:1}}}"},
      {"<r a='1>", "{r:{a:1}}"},      // an unclosed quote runs to the tag's end
      {"<?xml version='1.0'", "{:null}"},
      {"<r><!-- never closed", "{r:{:null}}"},
      {"<r><![CDATA[1", "{r:{:null}}"},
      {"<r>&amp", "{r:null}"},  // text is taken only at the next <
      {"<r>1</r", "{r:1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(structured(c.xml), c.expected) << c.xml;
}

// Depth of nested maps and collections, walked without recursion.
int depthOf(const KivVariant& top) {
  std::vector<std::pair<KivVariant, int>> work{{top, 1}};
  int deepest = 0;
  while (!work.empty()) {
    KivVariant v = work.back().first;
    int d = work.back().second;
    work.pop_back();
    if (d > deepest) deepest = d;
    if (v.type() == KV_Map) {
      KivVariantMap m = v.toMap();
      for (auto it = m.begin(); it != m.end(); ++it) work.push_back({it.value(), d + 1});
    } else if (v.type() == KV_Collection) {
      const KivVariantVector& list = v.collectionRef();
      for (int i = 0; i < list.size(); ++i) work.push_back({list[i], d + 1});
    }
  }
  return deepest;
}

TEST(XmlMalformed, DeepNestingStaysOffTheStack) {
  const int n = 300000;
  std::string closed;
  closed.reserve(8 * n);
  for (int i = 0; i < n; ++i) closed += "<a>";
  closed += "x";
  for (int i = 0; i < n; ++i) closed += "</a>";
  KivVariantMap m = XmlReader::getStructuredXml(closed.c_str(), false);
  int depth = depthOf(KivVariant(m));
  EXPECT_GT(depth, 100);
  EXPECT_LE(depth, 1002);

  std::string unclosed(3 * n, ' ');
  for (int i = 0; i < n; ++i) unclosed.replace(3 * i, 3, "<a>");
  m = XmlReader::getStructuredXml(unclosed.c_str(), false);
  EXPECT_LE(depthOf(KivVariant(m)), 1002);
}

TEST(XmlMalformed, ShallowDocumentsKeepTheirFullDepth) {
  std::string xml;
  for (int i = 0; i < 50; ++i) xml += "<a>";
  xml += "7";
  for (int i = 0; i < 50; ++i) xml += "</a>";
  KivVariant v(XmlReader::getStructuredXml(xml.c_str(), false));
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(v.type(), KV_Map) << i;
    v = KivVariant(v.toMap()["a"]);
  }
  EXPECT_EQ(v.toInt(), 7);
}

TEST(XmlMalformed, RunsOfUnclosedBracketsStayLinear) {
  // Each of these would copy or re-read the bytes seen so far at every
  // bracket if pending text and start tags were not bounded.
  const int n = 200000;
  std::string lessThan = "<r>" + std::string(1000, 'x') + std::string(n, '<');
  XmlReader::getStructuredXml(lessThan.c_str(), false);

  std::string greaterThan = "<r k='1'" + std::string(n, '>');
  EXPECT_EQ(describeMap(XmlReader::getStructuredXml(greaterThan.c_str(), false)).substr(0, 7),
            "{r:{>>>");

  std::string nestedTags = "<a";
  for (int i = 0; i < n; ++i) nestedTags += " <a";
  for (int i = 0; i < n; ++i) nestedTags += "/>";
  XmlReader::getStructuredXml(nestedTags.c_str(), false);
}

}  // namespace xmlreader_test
