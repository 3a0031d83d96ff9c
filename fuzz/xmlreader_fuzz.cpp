// Fuzz harness of the XML reader: the input is a document, read in place
// (no terminator after it). It is converted into value maps, walked by a
// listener (every tag, then the tags named like the first one), and asked
// for the children, contents, ends and attributes of the first elements.
// Every walk is linear in the document, so an input that takes longer than
// the budget is a finding.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/xmlreader.h"
#include "base/values/kivvariantvector.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr double kBudgetSeconds = 2.0;
constexpr int kElementsAsked = 8;  // elements whose queries are tried

KivString view(const uint8_t* p, size_t n) {
  int len = static_cast<int>(n);
  return KivString(new StrData{reinterpret_cast<char*>(const_cast<uint8_t*>(p)), 0, len, len, 0,
                               StrData::BufferBorrowed | StrData::BufferReadOnly});
}

// Keeps the first elements met; moves the walk on past each tag.
class Collector : public XmlListener {
public:
  bool onNodeNotify(XmlNodeEvent const& e) override {
    if (static_cast<int>(first.size()) < kElementsAsked) first.push_back(e.element);
    return true;
  }
  std::vector<XmlElement> first;
};

void queries(const KivString& text, const XmlElement& el) {
  XmlReader::getElementEnd(text, el.name, el.start);
  XmlReader::getNodeContent(text, el.name, el.start);
  XmlReader::containsNode(text, el.name, KivString("b"), el.start);
  GVector<XmlElement> kids;
  XmlReader::getChildren(text, el.start, el.end, &kids, true);
  KivMap<KivString, XmlElement> byName;
  XmlReader::getChildren(text, el.start, el.end, &byName, false);
  pureXmlId(el.name);
  for (int i = 0; i < el.attributePairs.size(); ++i) undressQuotes(el.attributePairs[i].second);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("doc", "<?xml version='1.0'?><a x='1' y=\"two\"><b>2</b><b>3</b><c>hi</c>"
                 "<d k='v'>t</d><e/></a>");
  out.add("nested", "<r><p t='a>b'>x<q><r><s>1.5</s></r></q></p><!-- c --><br /></r>");
  out.add("prefixes", "<a><ab></ab><a><abc/></a></a></a<a></ab>");
  out.add("unclosed", "<r><a x='1<b k=\"<\"><c>&amp;<![CDATA[ <d> ]]><");
  out.add("doctype", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;<b\tk='1'>v</b></a>");
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<n" + std::to_string(i % 7) + ">";
  out.add("deep", deep + "x");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto start = std::chrono::steady_clock::now();
  KivString text = view(data, size);
  XmlReader::getStructuredXml(text, false);
  XmlReader reader(text);
  Collector all;
  reader.listener = &all;
  reader.traverse(KivString(""), 0, XmlReader::npos);
  if (!all.first.empty()) {
    Collector named;
    reader.listener = &named;
    reader.traverse(all.first[0].name, 0, XmlReader::npos);
  }
  for (const XmlElement& el : all.first) queries(text, el);
  KivMap<KivString, KivString> attributes;
  XmlReader::getAttrMap(text, &attributes, nullptr);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > kBudgetSeconds) {
    std::fprintf(stderr, "xmlreader_fuzz: one input took %.1f s (budget %.1f s)\n", seconds,
                 kBudgetSeconds);
    abort();
  }
  return 0;
}
