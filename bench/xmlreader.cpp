// How the XML reader's walks scale: the listener walk over every start tag
// and the children of the document's first element, on documents of nested
// elements, of start tags that are never closed and of nested elements
// with distinct names, at 10 KB, 40 KB and 160 KB; the conversion into
// value maps, which reads each byte once, beside them. Prints the timings
// and the ratio of the times at 4n and n (linear work gives about 4);
// nothing here fails a build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/io/xmlreader.h"
#include "base/values/kivvariantvector.h"  // for the value maps
#include "bench/ratio.h"

namespace {

std::string nested(size_t bytes) {
  std::string t;
  size_t k = bytes / 7;
  for (size_t i = 0; i < k; ++i) t += "<a>";
  t += "x";
  for (size_t i = 0; i < k; ++i) t += "</a>";
  return t;
}

std::string unclosed(size_t bytes) {
  std::string t;
  while (t.size() < bytes) t += "<a>";
  return t;
}

std::string distinctNames(size_t bytes) {
  std::string open, close;
  for (int i = 0; open.size() + close.size() < bytes; ++i) {
    open += "<n" + std::to_string(i) + ">";
    close = "</n" + std::to_string(i) + ">" + close;
  }
  return open + close;
}

struct Shape {
  const char* name;
  std::string (*make)(size_t);
};

const Shape kShapes[] = {
    {"Nested", nested}, {"Unclosed", unclosed}, {"DistinctNames", distinctNames}};
const long kSizes[] = {10000, 40000, 160000};

class CountingListener : public XmlListener {
public:
  bool onNodeNotify(XmlNodeEvent const&) override {
    ++events;
    return true;
  }
  long events = 0;
};

void Traverse(benchmark::State& st, const Shape* s) {
  std::string doc = s->make(size_t(st.range(0)));
  KivString text(doc.data(), int(doc.size()));
  XmlReader reader(text);
  CountingListener l;
  reader.listener = &l;
  for (auto _ : st) benchmark::DoNotOptimize(reader.traverse("", 0, XmlReader::npos));
}

void Children(benchmark::State& st, const Shape* s) {
  std::string doc = s->make(size_t(st.range(0)));
  KivString text(doc.data(), int(doc.size()));
  for (auto _ : st) {
    GVector<XmlElement> kids;
    benchmark::DoNotOptimize(XmlReader::getChildren(text, 0, XmlReader::npos, &kids, true));
  }
}

void Structured(benchmark::State& st, const Shape* s) {
  std::string doc = s->make(size_t(st.range(0)));
  KivString text(doc.data(), int(doc.size()));
  for (auto _ : st) benchmark::DoNotOptimize(XmlReader::getStructuredXml(text, false).count());
}

std::vector<std::string> families;

void registerAll() {
  for (const Shape& s : kShapes) {
    const std::pair<const char*, void (*)(benchmark::State&, const Shape*)> kinds[] = {
        {"Traverse", Traverse}, {"Children", Children}, {"Structured", Structured}};
    for (const auto& k : kinds) {
      std::string name = std::string(k.first) + s.name;
      families.push_back(name);
      auto* b = benchmark::RegisterBenchmark(name.c_str(), k.second, &s);
      for (long n : kSizes) b->Arg(n);
      b->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

using vkbbench::RatioReporter;

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nScaling (time at 4n / time at n; linear work gives about 4):\n");
  for (const std::string& f : families) {
    for (int i = 0; i + 1 < 3; ++i) {
      auto a = rep.ns.find(f + "/" + std::to_string(kSizes[i + 1]));
      auto b = rep.ns.find(f + "/" + std::to_string(kSizes[i]));
      if (a == rep.ns.end() || b == rep.ns.end() || b->second <= 0) continue;
      std::printf("  %-26s %3ld KB / %3ld KB  %7.2f   (target about 4)\n", f.c_str(),
                  kSizes[i + 1] / 1000, kSizes[i] / 1000, a->second / b->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
