// Tables as text, in one run against their peers: read table html of a
// generated page of 100,000 rows (an integer, a text, a real and a word
// column under a heading row, a navigation table before it) against
// pandas' read_html with lxml (python3-pandas, python3-lxml) on the same
// page, the peer's own clock around the call; and show T molecule of a
// table of 100,000 rows (the 163 records of rdkit-data's bzr.sdf repeated)
// written to a file against the peer library's SDWriter writing the same
// molecules with the same data items (called in this process). Both sides
// must give the same row and record counts. Target: at least the peers'
// speed both ways.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/FileParsers/MolWriters.h>
#include <GraphMol/GraphMol.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace {

const int kRows = 100000;

std::string home;
std::string page, sdBig, ourOut, peerOut;
std::vector<std::unique_ptr<RDKit::ROMol>> peerMols;

// A navigation table of two rows, then the data table.
void writePage() {
  page = home + "/page.html";
  FILE* f = std::fopen(page.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "<html><body>\n<table><tr><td><a href=\"a.html\">a</a></td></tr>"
                  "<tr><td><a href=\"b.html\">b</a></td></tr></table>\n");
  std::fprintf(f, "<table>\n<tr><th>id</th><th>name</th><th>value</th><th>flag</th></tr>\n");
  for (int i = 0; i < kRows; i++)
    std::fprintf(f, "<tr><td>%d</td><td>name %d</td><td>%.3f</td><td>%s</td></tr>\n", i + 1, i % 977,
                 (i * 7919LL % 100000) / 100.0, i % 3 ? "yes" : "no");
  std::fprintf(f, "</table>\n</body></html>\n");
  std::fclose(f);
}

// bzr.sdf's records repeated until kRows records.
void writeSd() {
  std::ifstream in(vkbbench::kBzrSdf);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::vector<std::string> records;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("$$$$", at);
    if (end == std::string::npos) break;
    end = text.find('\n', end);
    end = end == std::string::npos ? text.size() : end + 1;
    records.push_back(text.substr(at, end - at));
    at = end;
  }
  if (records.empty()) std::abort();
  sdBig = home + "/big.sdf";
  std::ofstream out(sdBig);
  for (int i = 0; i < kRows; i++) out << records[static_cast<size_t>(i) % records.size()];
}

int countRecords(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.compare(0, 4, "$$$$") == 0) n++;
  return n;
}

int tableRows(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_TABLE ? sh->vatb[index].nRow : -1;
}

void OursReadHtml(benchmark::State& state) {
  for (auto _ : state) {
    if (!vkbbench::run("read table html \"" + page + "\" name=\"pg\"")) {
      state.SkipWithError("read table html failed");
      return;
    }
  }
  state.counters["rows"] = tableRows("pg");
}
BENCHMARK(OursReadHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerReadHtml(benchmark::State& state) {
  std::string script = home + "/peer_html.py";
  std::ofstream(script) << "import sys, time, pandas\n"
                           "t = time.perf_counter()\n"
                           "dfs = pandas.read_html(sys.argv[1], flavor='lxml')\n"
                           "s = time.perf_counter() - t\n"
                           "print('ROWS %d' % max(len(d) for d in dfs))\n"
                           "print('SECONDS %f' % s)\n";
  int rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + script + " " + page + " 2>/dev/null",
                     "the peer needs python3-pandas and python3-lxml",
                     [&](const char* line) { std::sscanf(line, "ROWS %d", &rows); });
  state.counters["rows"] = rows;
}
BENCHMARK(PeerReadHtml)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// show of the table with its output channel on a file.
void OursShowMolecule(benchmark::State& state) {
  FILE* saved = sh->fpou;
  for (auto _ : state) {
    sh->fpou = std::fopen(ourOut.c_str(), "w");
    bool ok = vkbbench::run("show big molecule");
    std::fclose(sh->fpou);
    sh->fpou = saved;
    if (!ok) {
      state.SkipWithError("show molecule failed");
      return;
    }
  }
  state.counters["records"] = countRecords(ourOut);
}
BENCHMARK(OursShowMolecule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerSdWriter(benchmark::State& state) {
  for (auto _ : state) {
    RDKit::SDWriter w(peerOut);
    for (const auto& m : peerMols) w.write(*m);
    w.close();
  }
  state.counters["records"] = countRecords(peerOut);
}
BENCHMARK(PeerSdWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::kBzrSdf, "rdkit-data");
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  if (!vkbbench::startShell("table_text", &home)) return 1;
  vkbbench::silence(false);
  writePage();
  writeSd();
  ourOut = home + "/ours.sdf";
  peerOut = home + "/peer.sdf";
  if (!vkbbench::run("read table \"" + sdBig + "\" name=\"big\"")) return 1;
  // The peer reads the same records without sanitising, as our table keeps
  // each molecule as written; every data item stays a property.
  RDKit::SDMolSupplier supplier(sdBig, false, false);
  while (!supplier.atEnd()) {
    std::unique_ptr<RDKit::ROMol> m(supplier.next());
    if (m) peerMols.push_back(std::move(m));
  }
  std::printf("page: %d data rows; SD table: %d rows, the peer %zu molecules\n", kRows, tableRows("big"),
              peerMols.size());
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "read table html (pandas read_html, lxml)", "PeerReadHtml/iterations:3/manual_time",
                  "OursReadHtml/iterations:3/real_time", ">= 1");
  vkbbench::ratio(rep, "show T molecule (SDWriter)", "PeerSdWriter/iterations:3/real_time",
                  "OursShowMolecule/iterations:3/real_time", ">= 1");
  return 0;
}
