// Collections from structured text, as Collection(s json) and
// Collection(s xml) make them: 100,000 records (about 8.8 MB of JSON) read
// into a map by KivVariantMap::fromString, and the same records as an XML
// document by XmlReader::getStructuredXml, against python3's json.loads and
// xml.etree.ElementTree.fromstring on the same texts in the same run (a
// child timing only the call). The goal: the peer's time over ours at least
// 1 for each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/io/xmlreader.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariantvector.h"
#include "bench/benchdata.h"
#include "bench/ratio.h"

namespace {

// Times parsing of one set of records in two encodings, ours in this process and the peer's in
// child processes. main makes a temporary folder, builds both texts in memory and writes them out
// as files before any benchmark runs. Our benchmarks parse the in-memory texts, while the peers
// get the file paths as arguments, so both sides see the same bytes. The timings go to one
// reporter, from which main prints the ratios before it removes the folder.
const int kRecords = 100000;

// Empty until makeTexts fills it; the benchmarks only read it.
std::string& jsonText() {
  static std::string s;
  return s;
}
std::string& xmlText() {
  static std::string s;
  return s;
}
std::string& folder() {
  static std::string s;
  return s;
}

// Records of a number, a name, three reals and a flag, keyed by their
// number, in both forms.
void makeTexts() {
  std::string& j = jsonText();
  std::string& x = xmlText();
  j = "{";
  x = "<records>";
  char line[512];
  for (int i = 0; i < kRecords; i++) {
    // Record 8 gives 1.1429, 1.0000 and -2.6667, with the flag false in JSON and 0 in XML. The
    // minus applies to the integer remainder, so multiples of 31 print 0.0000 and not -0.0000.
    const double a = (i % 997) / 7.0, b = (i % 113) * 0.125, c = -(i % 31) / 3.0;
    // Six digits hold the largest number, 99999, so the keys are distinct and the map's count can
    // be checked against kRecords. Only record 0 goes without the leading comma.
    std::snprintf(line, sizeof line,
                  "%s\"r%06d\": {\"id\": %d, \"name\": \"item %d\", \"v\": [%.4f, %.4f, %.4f], \"ok\": %s}",
                  i ? ", " : "", i, i, i, a, b, c, i % 2 ? "true" : "false");
    j += line;
    std::snprintf(line, sizeof line,
                  "<r id=\"%d\"><name>item %d</name><v>%.4f</v><v>%.4f</v><v>%.4f</v><ok>%d</ok></r>", i, i, a,
                  b, c, i % 2);
    x += line;
  }
  j += "}";
  x += "</records>";
}

void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void OursJson(benchmark::State& state) {
  const KivString text(jsonText().c_str(), static_cast<int>(jsonText().size()));
  for (auto _ : state) {
    // A new map for each iteration, built before the clock starts and destroyed after the time is
    // recorded, so only the parse is measured.
    KivVariantMap map;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = map.fromString(text);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok || map.count() != kRecords) {
      state.SkipWithError("the JSON text did not give its records");
      return;
    }
  }
  state.counters["MB"] = jsonText().size() / 1e6;
}
BENCHMARK(OursJson)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void PeerJson(benchmark::State& state) {
  // The import and the file read come before t is taken, so the printed seconds leave them out.
  // The script sits in single quotes for the shell and therefore uses only double quotes inside.
  vkbbench::timePeer(state,
                     "python3 -c 'import json,time,sys; s=open(sys.argv[1]).read(); t=time.perf_counter(); "
                     "json.loads(s); print(\"SECONDS\", time.perf_counter()-t)' " +
                         folder() + "/records.json",
                     "python3 json.loads did not run");
}
BENCHMARK(PeerJson)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void OursXml(benchmark::State& state) {
  const KivString text(xmlText().c_str(), static_cast<int>(xmlText().size()));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    KivVariantMap map = XmlReader::getStructuredXml(text, false);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // The single root element makes one entry, however many records lie below it.
    if (map.count() != 1) {
      state.SkipWithError("the XML document did not give its root");
      return;
    }
  }
  state.counters["MB"] = xmlText().size() / 1e6;
}
BENCHMARK(OursXml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void PeerXml(benchmark::State& state) {
  vkbbench::timePeer(state,
                     "python3 -c 'import xml.etree.ElementTree as E,time,sys; s=open(sys.argv[1]).read(); "
                     "t=time.perf_counter(); E.fromstring(s); print(\"SECONDS\", time.perf_counter()-t)' " +
                         folder() + "/records.xml",
                     "python3 ElementTree did not run");
}
BENCHMARK(PeerXml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the X's in place, so this has to be a writable array.
  char pattern[] = "/tmp/vkb_collection_textXXXXXX";
  if (!mkdtemp(pattern)) return 1;
  folder() = pattern;
  makeTexts();
  write(folder() + "/records.json", jsonText());
  write(folder() + "/records.xml", xmlText());
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("The peer's time over ours (goal: at least 1):\n");
  // The names must carry the suffixes the library adds for Iterations(3) and UseManualTime;
  // changing either setting means changing them here too.
  vkbbench::ratio(rep, "json.loads over Collection(s json)", "PeerJson/iterations:3/manual_time",
                  "OursJson/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "ElementTree over Collection(s xml)", "PeerXml/iterations:3/manual_time",
                  "OursXml/iterations:3/manual_time", ">= 1");
  benchmark::Shutdown();
  const std::string rm = "rm -rf '" + folder() + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
