// read sequence of a GenBank file of many small records: Debian's
// dna.genbank (emboss-test) repeated with a distinct locus name and
// accession in each record, 20,000 records and 40,000 records, through the
// command loop. The format is recognised from the text before the reader
// runs; both steps should cost time in proportion to the file, so the
// ratio of the two times is printed against a goal of at most 2.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace {

const char kRecord[] = "/usr/share/EMBOSS/test/data/dna.genbank";
std::string home;

std::string fileOf(int n) { return home + "/gb" + std::to_string(n) + ".seq"; }

// n copies of the record, the k-th named G<k> in its LOCUS and ACCESSION.
bool generate(const std::string& record, int n) {
  const std::string locus = "LOCUS       GENBANK", accession = "ACCESSION   G10002";
  size_t l = record.find(locus), a = record.find(accession);
  if (l == std::string::npos || a == std::string::npos || a < l) return false;
  FILE* f = std::fopen(fileOf(n).c_str(), "w");
  if (!f) return false;
  for (int k = 0; k < n; k++) {
    char name[16];
    std::snprintf(name, sizeof name, "G%07d", k);
    std::string r = record;
    r.replace(a, accession.size(), std::string("ACCESSION   ") + name);
    r.replace(l, locus.size(), std::string("LOCUS       ") + name);
    std::fwrite(r.data(), 1, r.size(), f);
  }
  return std::fclose(f) == 0;
}

// read sequence of the file; false when it failed or i_out is not n.
bool readOnce(int n) {
  int type = 0;
  const S_VAII* out = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
  return vkbbench::run("read sequence \"" + fileOf(n) + "\"") && type == WD_INTEGER && out->value == n;
}

void Records(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!readOnce(n)) state.SkipWithError("read sequence failed");
}
BENCHMARK(Records)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

bool prepare() {
  vkbbench::requireData(kRecord, "emboss-test");
  FILE* in = std::fopen(kRecord, "rb");
  if (!in) return false;
  std::string record;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) record.append(buf, n);
  std::fclose(in);
  if (!record.empty() && record.back() != '\n') record += '\n';
  return generate(record, 20000) && generate(record, 40000);
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("genbank_records", &home)) return 1;
  vkbbench::silence(true);
  if (!prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nTwice the records (linear: about 2):\n");
  vkbbench::ratio(rep, "40,000 over 20,000 records", "Records/40000/iterations:3/real_time",
                  "Records/20000/iterations:3/real_time", "<= 2.5");
  return 0;
}
