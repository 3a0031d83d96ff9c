// The compressed display vectors of slides: the per-atom display words
// (display mask AND 0xF7FFF, one record a word) and the 11-byte colour
// records of 4JSV of python3-pdbfixer (22,194 atoms), as a slide takes
// them, through CompressedVector. Prints the compressed size over the plain
// size (expect far below 0.1 for uniform display words) and the decompression
// speed in MB/s against a plain copy of the same vector.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/compressedvector.h"

namespace {

using vkbbench::k4jsv;

GVector<unsigned int> words;     // display words of every atom
GVector<unsigned char> colours;  // 11 colour bytes of every atom

// Reads 4JSV and shows it as a slide would find it: wires, the backbone as
// sticks, alanines as balls, waters and ions as CPK.
bool prepare() {
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr)) return false;
  // The window stays closed: the display commands only set the words.
  const char* cmd = "display off local\ndisplay wire\ndisplay stick a_//ca,c,n,o\ndisplay cpk a_/hoh,mg/\ndisplay ball a_/ala/\n";
  if (!oecmbf(msncpy(cmd, -1), 0) || !vkEnterLoop(0)) return false;
  words = GVector<unsigned int>(0);
  colours = GVector<unsigned char>(0);
  for (S_OB_* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML_* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE_* re = ml->firstRes; re; re = re->next)
        for (S_AT_* at = re->firstAtom; at && at->re == re; at = at->next) {
          words.append(at->dsw[0] & 0xF7FFFu);
          // The colour block: eight representation colours, the base and
          // site colours and the angle label colour.
          const unsigned char block[11] = {at->wireColor, at->stickColor, at->cpkColor, at->ballColor,
                                           at->surfaceColor, at->skinColor, at->atomLabelColor,
                                           at->varLabelColor, at->atomBaseColor, at->atomSiteColor,
                                           at->angleLabelColor};
          for (unsigned char b : block) colours.append(b);
        }
  return words.size() > 20000;
}

void CompressWords(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CompressedVector<unsigned int>::compress(words, 1).data.length());
  state.SetBytesProcessed(state.iterations() * words.size() * 4);
}
BENCHMARK(CompressWords)->Unit(benchmark::kMicrosecond);

void DecompressWords(benchmark::State& state) {
  CompressedVector<unsigned int> c = CompressedVector<unsigned int>::compress(words, 1);
  for (auto _ : state) benchmark::DoNotOptimize(CompressedVector<unsigned int>::decompress(c, 1).data());
  state.SetBytesProcessed(state.iterations() * words.size() * 4);
}
BENCHMARK(DecompressWords)->Unit(benchmark::kMicrosecond);

void DecompressColours(benchmark::State& state) {
  CompressedVector<unsigned char> c = CompressedVector<unsigned char>::compress(colours, 11);
  for (auto _ : state) benchmark::DoNotOptimize(CompressedVector<unsigned char>::decompress(c, 11).data());
  state.SetBytesProcessed(state.iterations() * colours.size());
}
BENCHMARK(DecompressColours)->Unit(benchmark::kMicrosecond);

// The same vector copied plainly into a fresh vector.
void CopyWords(benchmark::State& state) {
  for (auto _ : state) {
    GVector<unsigned int> v(words.size());
    std::memcpy(v.refData(), words.data(), static_cast<size_t>(words.size()) * 4);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetBytesProcessed(state.iterations() * words.size() * 4);
}
BENCHMARK(CopyWords)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  if (!vkbbench::startShell("slides", &home)) return 1;
  vkbbench::silence(true);
  if (!prepare()) {
    std::fprintf(stderr, "bench_slides: cannot read %s\n", k4jsv);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  int wordBytes = CompressedVector<unsigned int>::compress(words, 1).data.length();
  int colourBytes = CompressedVector<unsigned char>::compress(colours, 11).data.length();
  std::set<unsigned int> distinct(words.begin(), words.end());
  std::printf("\n%d atoms, %d distinct display words. Compressed size over plain size (goal: far below 0.1):\n", words.size(), static_cast<int>(distinct.size()));
  std::printf("  display words   %7d / %7d = %.4f\n", wordBytes, words.size() * 4,
              static_cast<double>(wordBytes) / (words.size() * 4));
  std::printf("  colour records  %7d / %7d = %.4f\n", colourBytes, colours.size(),
              static_cast<double>(colourBytes) / colours.size());
  std::printf("Plain copy time over decompression time (MB/s are in the table):\n");
  vkbbench::ratio(rep, "display words", "CopyWords", "DecompressWords", "report");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
