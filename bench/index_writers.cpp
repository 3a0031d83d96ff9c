// The text-database index writers against their peers, in one run on the
// same generated files with a warm cache: the FASTA index (ID, DE, SQ) of
// a 200 MB FASTA file against `samtools faidx`, and the SWISS-PROT index
// (ID, DE, SQ) of a 200 MB flat file against EMBOSS `dbiflat`. The peers
// run as child processes, so the times compared are wall times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/projectfile/wrindex.h"

namespace {

// main checks that both peer tools exist, starts the shell, which supplies the folder in home, and
// generates one FASTA and one SWISS-PROT file there. Four benchmarks then index these files, ours
// by direct call and the peers through std::system, so a peer's time includes starting its
// processes. The file names db.fa and sw.dat are repeated in main and in the benchmarks and must
// agree. After the ratios are printed the shell is deleted and the folder removed.
const long long kBytes = 200LL << 20;
std::string home;

// A residue line of 60 letters drawn from a fixed stream.
std::string residues(unsigned* seed) {
  static const char kAmino[] = "ACDEFGHIKLMNPQRSTVWY";
  std::string s(60, 'A');
  for (char& c : s) {
    *seed = *seed * 1103515245u + 12345u;
    // Takes the upper bits because the low bits of such a generator repeat after short periods.
    // From the starting seed 7 the next state is 3429651764, its upper half is 52332, and 52332 %
    // 20 = 12 picks P.
    c = kAmino[(*seed >> 16) % 20];
  }
  return s;
}

bool generate(const std::string& path, bool swiss) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  unsigned seed = 7;
  long long written = 0;
  std::string e;
  // The size is tested before each entry, so the file ends with a whole entry and may pass kBytes
  // by less than one entry.
  for (int k = 0; written < kBytes; k++) {
    // Cycles through 3 to 11 lines: entry 0 has 180 residues, entry 8 has 660, and entry 9 has 180
    // again.
    int lines = 3 + k % 9;
    e.clear();
    char head[256];
    if (swiss) {
      std::snprintf(head, sizeof head,
                    "ID   P%06d_HUMAN   Reviewed;   %d AA.\nAC   P%06d;\nDE   RecName: Full=Protein number %d;\n"
                    "OS   Homo sapiens (Human).\nKW   Kinase; Transferase.\nSQ   SEQUENCE   %d AA;\n",
                    k, lines * 60, k, k, lines * 60);
      e += head;
      for (int i = 0; i < lines; i++) e += "     " + residues(&seed) + "\n";
      // The line that ends a SWISS-PROT entry; without it the entries would run together.
      e += "//\n";
    } else {
      std::snprintf(head, sizeof head, ">sp|P%06d|NAME_%d Protein number %d OS=Homo sapiens\n", k, k, k);
      e += head;
      for (int i = 0; i < lines; i++) e += residues(&seed) + "\n";
    }
    written += static_cast<long long>(std::fwrite(e.data(), 1, e.size(), f));
  }
  // Buffered bytes may reach the disk only at the close, so its result decides success as well.
  return std::fclose(f) == 0;
}

void OursFasta(benchmark::State& state) {
  std::string data = home + "/db.fa", index = home + "/db";
  for (auto _ : state)
    if (!vkWrIndexFasta(nullptr, data.c_str(), index.c_str())) state.SkipWithError("FASTA index failed");
}

void PeerFaidx(benchmark::State& state) {
  std::string command = "samtools faidx '" + home + "/db.fa'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("samtools faidx failed");
}

void OursSwiss(benchmark::State& state) {
  std::string data = home + "/sw.dat", index = home + "/sw";
  for (auto _ : state)
    if (!vkWrIndexSwiss(nullptr, data.c_str(), index.c_str(), 0)) state.SkipWithError("SWISS-PROT index failed");
}

void PeerDbiflat(benchmark::State& state) {
  // dbiflat works inside the temporary folder, so its index files go away with it. Its output is
  // discarded, which leaves the exit status as the only sign of failure.
  std::string command = "cd '" + home + "' && dbiflat -dbname bench -idformat SWISS -directory . -filenames sw.dat "
                        "-fields des -release 1 -date 01/01/01 -outfile /dev/null -auto > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("dbiflat failed");
}

// A fixed count adds "/iterations:3" to the benchmark's name. main looks the times up under that
// full name, so a new count must be changed there too.
BENCHMARK(OursFasta)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerFaidx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursSwiss)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerDbiflat)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  for (const char* tool : {"samtools", "dbiflat"})
    if (std::system((std::string("command -v ") + tool + " > /dev/null").c_str()) != 0) {
      std::fprintf(stderr, "%s is missing: scripts/setup installs it with %s\n", tool,
                   tool[0] == 's' ? "samtools" : "emboss");
      return 1;
    }
  if (!vkbbench::startShell("index_writers", &home)) return 1;
  vkbbench::silence(true);
  if (!generate(home + "/db.fa", false) || !generate(home + "/sw.dat", true)) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "FASTA index of 200 MB, samtools faidx", "PeerFaidx/iterations:3",
                  "OursFasta/iterations:3", ">= 1");
  vkbbench::ratio(rep, "SWISS-PROT index of 200 MB, dbiflat", "PeerDbiflat/iterations:3",
                  "OursSwiss/iterations:3", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = "rm -rf '" + home + "'";
  // A folder that cannot be removed makes the program fail even when the benchmarks ran.
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
