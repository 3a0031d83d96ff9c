// Deflate decoding throughput: the engine's own decoder against libdeflate
// and zlib's inflate, memory to memory, on 10 MB of text-like records, on
// the deflate data of a gzip-compressed structure entry in PDB format (a
// protein of some 40,000 atoms made here, compressed as the gzip tool does
// by default) and, where Debian's packages put them, on two real entries:
// 1s40.pdb.gz of theseus-examples as distributed and 4JSV.pdb of
// python3-pdbfixer compressed here. Prints the throughputs and the ratios
// of each input's CPU times measured in the same run (medians with
// --benchmark_repetitions).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/util/inflate.h"
#include "bench/benchdata.h"
#include "bench/ratio.h"

namespace {

using Bytes = std::vector<unsigned char>;

// 10 MB of text-like records with numbers and repeats, the kind of data
// project files hold.
Bytes recordText() {
  // The constant seed gives the same text in each run of one build, so runs can be compared.
  std::mt19937 g(1);
  Bytes b;
  char line[96];
  while (b.size() < 10000000) {
    int n = std::snprintf(line, sizeof line, "ATOM  %5u  CA  %s A%4u    %8.3f%8.3f%8.3f  1.00%6.2f\n",
                          unsigned(g() % 99999), (g() % 2) ? "ALA" : "GLY",
                          unsigned(g() % 9999), (g() % 200000) / 1000.0 - 100,
                          (g() % 200000) / 1000.0 - 100, (g() % 200000) / 1000.0 - 100,
                          (g() % 10000) / 100.0);
    b.insert(b.end(), line, line + n);
  }
  // Each line is 67 bytes, so the loop stops after 149254 lines with 10000018 bytes, and this cuts
  // the last 18.
  b.resize(10000000);
  return b;
}

// A structure entry as the PDB distributes it: header records, the
// sequence, then chains of residues with their heavy atoms on a smooth
// backbone, B-factors that drift along the chain, waters and the end.
Bytes pdbEntry() {
  struct Residue {
    const char* name;
    const char* atoms;  // atom names, 4 columns each
  };
  // The number of atoms is the string's length divided by 4, so trailing blanks count: ALA's 20
  // characters make 5 atoms, and with the last blank lost 19 / 4 would make 4.
  static const Residue residues[] = {
      {"ALA", " N   CA  C   O   CB "},
      {"GLY", " N   CA  C   O  "},
      {"SER", " N   CA  C   O   CB  OG "},
      {"LEU", " N   CA  C   O   CB  CG  CD1 CD2"},
      {"LYS", " N   CA  C   O   CB  CG  CD  CE  NZ "},
      {"GLU", " N   CA  C   O   CB  CG  CD  OE1 OE2"},
      {"VAL", " N   CA  C   O   CB  CG1 CG2"},
      {"THR", " N   CA  C   O   CB  OG1 CG2"},
      {"ASP", " N   CA  C   O   CB  CG  OD1 OD2"},
      {"PHE", " N   CA  C   O   CB  CG  CD1 CD2 CE1 CE2 CZ "},
  };
  std::mt19937 g(42);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  std::string s;
  char line[128];
  s += "HEADER    HYDROLASE                               17-DEC-26   9XYZ              \n";
  s += "TITLE     CRYSTAL STRUCTURE OF A MODEL HYDROLASE IN COMPLEX WITH WATER          \n";
  s += "COMPND    MOL_ID: 1;                                                            \n";
  s += "COMPND   2 MOLECULE: MODEL HYDROLASE;                                           \n";
  s += "SOURCE    MOL_ID: 1;                                                            \n";
  s += "EXPDTA    X-RAY DIFFRACTION                                                     \n";
  for (int i = 1; i <= 40; i++) {
    std::snprintf(line, sizeof line, "REMARK   3   R VALUE            (WORKING SET) : %5.3f      %20s\n",
                  0.15 + 0.001 * i, "");
    s += line;
  }
  const int chains = 8, perChain = 600;
  // One flat array for all chains: residue r of chain c is at c * 600 + r, so chain B begins at
  // 600. It is filled before any record is written because the SEQRES and the ATOM records must
  // name the same residues.
  std::vector<int> kinds(chains * perChain);
  // The 10 is the number of rows in residues; a row added there is not drawn until this grows, and
  // a removed row would make the index run past the table.
  for (int& k : kinds) k = int(g() % 10);
  for (int c = 0; c < chains; c++)
    for (int r = 0; r < perChain; r += 13) {
      // Thirteen names per record: r = 0 gives record 1 and r = 13 record 2. A chain of 600 needs
      // 47 records, the last one starting at r = 598 with two names.
      std::snprintf(line, sizeof line, "SEQRES %3d %c %4d  ", r / 13 + 1, 'A' + c, perChain);
      s += line;
      for (int k = r; k < r + 13 && k < perChain; k++) {
        s += residues[kinds[c * perChain + k]].name;
        s += ' ';
      }
      s += "\n";
    }
  s += "CRYST1   95.200  110.400  160.800  90.00  90.00  90.00 P 21 21 21    8          \n";
  // One serial runs through atoms, TER records and waters. With at most 11 atoms in each of 4800
  // residues, 8 TER and 3000 waters it stays at or below 55808, within the five columns.
  int serial = 1;
  // The position and B-factor carry over from atom to atom and from chain to chain. A coordinate
  // moves by at most 1.2 per atom, so neighbouring lines often share leading digits, which gives
  // the compressor matches.
  double x = 10, y = 20, z = 30, bfactor = 20;
  for (int c = 0; c < chains; c++) {
    for (int r = 0; r < perChain; r++) {
      const Residue& res = residues[kinds[c * perChain + r]];
      int atoms = int(std::strlen(res.atoms) / 4);
      for (int a = 0; a < atoms; a++) {
        x += 1.2 * step(g);
        y += 1.2 * step(g);
        z += 1.2 * step(g);
        bfactor += 0.8 * step(g);
        // Keeps the random drift from taking the B-factor towards zero and below.
        if (bfactor < 5) bfactor = 5;
        std::string atom(res.atoms + 4 * a, 4);
        // The record is 80 columns and a newline. The element comes from the second column of the
        // atom name: " CA " gives C and " OG1" gives O.
        std::snprintf(line, sizeof line, "ATOM  %5d %s %s %c%4d    %8.3f%8.3f%8.3f  1.00%6.2f           %c  \n",
                      serial++, atom.c_str(), res.name, 'A' + c, r + 1, x, y, z, bfactor,
                      atom[1]);
        s += line;
      }
    }
    std::snprintf(line, sizeof line, "TER   %5d      %s %c%4d                                                      \n",
                  serial++, residues[kinds[c * perChain + perChain - 1]].name, 'A' + c, perChain);
    s += line;
  }
  // Waters are placed independently within the cell lengths given in CRYST1, so unlike the chain
  // atoms their coordinates do not follow the line before.
  for (int w = 0; w < 3000; w++) {
    std::snprintf(line, sizeof line, "HETATM%5d  O   HOH W%4d    %8.3f%8.3f%8.3f  1.00%6.2f           O  \n",
                  serial++, w + 1, 95.2 * (g() % 10000) / 10000.0, 110.4 * (g() % 10000) / 10000.0,
                  160.8 * (g() % 10000) / 10000.0, 15 + (g() % 5000) / 100.0);
    s += line;
  }
  s += "MASTER      400    0    0   40   32    0    0    6 41000    8    0   48          \n";
  s += "END                                                                             \n";
  return Bytes(s.begin(), s.end());
}

// Raw deflate at zlib's default level, which is what the gzip tool writes
// between its header and trailer by default.
Bytes rawDeflate(const Bytes& in) {
  z_stream s{};
  // Negative window bits select raw deflate with a 32 KB window and no zlib header or checksum,
  // the form all three decoders are given.
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound is the worst case for these settings, so a single deflate call with Z_FINISH has
  // room for everything; total_out then trims the buffer.
  Bytes out(deflateBound(&s, in.size()));
  s.next_in = const_cast<unsigned char*>(in.data());
  s.avail_in = unsigned(in.size());
  s.next_out = out.data();
  s.avail_out = unsigned(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// An empty plain marks an input that is not available. Whoever builds an Input leaves deflated
// empty as well in that case, and present tests plain alone.
struct Input {
  Bytes plain, deflated;
};

// A file that cannot be opened gives an empty result, which the callers turn into an empty Input.
Bytes fileBytes(const char* path) {
  Bytes b;
  if (FILE* f = std::fopen(path, "rb")) {
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
  }
  return b;
}

// The deflate data of a gzip member as the file holds it, and its plain
// bytes; empty when the file is missing or not gzip.
Input gzipMember(const char* path) {
  Input in;
  Bytes gz = fileBytes(path);
  // A gzip member has at least a 10-byte header and an 8-byte trailer. The third byte is the
  // method, where 8 means deflate.
  if (gz.size() < 18 || gz[0] != 0x1f || gz[1] != 0x8b || gz[2] != 8) return in;
  size_t at = 10;
  const unsigned flags = gz[3];
  // The optional header fields must be passed in the order the format lays them down: extra field,
  // name, comment, header checksum. The extra field starts with its own length in two bytes, low
  // byte first.
  if (flags & 4) at += 2 + (gz[10] | gz[11] << 8);
  for (unsigned bit : {8u, 16u})
    if (flags & bit) {
      while (at < gz.size() && gz[at]) at++;
      // Steps over the zero that ends the name or comment. A stored name "a.pdb" moves at from 10
      // to 16.
      at++;
    }
  if (flags & 2) at += 2;
  // The skipping above can run up to or past the end; at least the 8 trailer bytes must remain, or
  // the range copied next would be reversed.
  if (at + 8 > gz.size()) return in;
  in.deflated.assign(gz.begin() + long(at), gz.end() - 8);
  z_stream s{};
  inflateInit2(&s, -15);
  // The last four bytes hold the plain length modulo 2^32, low byte first. The top byte is made
  // unsigned before the shift so that it does not land in an int's sign bit.
  Bytes out(size_t(gz[gz.size() - 4] | gz[gz.size() - 3] << 8 | gz[gz.size() - 2] << 16 |
                   unsigned(gz[gz.size() - 1]) << 24));
  s.next_in = in.deflated.data();
  s.avail_in = unsigned(in.deflated.size());
  s.next_out = out.data();
  s.avail_out = unsigned(out.size());
  // Only a complete stream is accepted. If the stored length is smaller than the data, the output
  // fills up before the end is reached and plain stays empty.
  if (inflate(&s, Z_FINISH) == Z_STREAM_END) in.plain = out;
  inflateEnd(&s);
  if (in.plain.empty()) in.deflated.clear();
  return in;
}

Input compressedHere(Bytes plain) {
  Input in;
  // Compression comes before the move below, which hands the bytes of plain over to the result.
  if (!plain.empty()) in.deflated = rawDeflate(plain);
  in.plain = std::move(plain);
  return in;
}

// Sizes the names and the inputs and sets the range of benchmark arguments. A further input needs
// an entry at the same position in both arrays.
const int Inputs = 4;
const char* const inputNames[Inputs] = {"10 MB of records", "structure entry made here",
                                        "1s40.pdb.gz as distributed",
                                        "4JSV.pdb compressed here"};

const Input& input(int which) {
  // Built once, at the first call, and kept until the program ends, so the returned references
  // stay valid. The benchmarks call this before their timed loops, which keeps the preparation out
  // of the results.
  static const Input inputs[Inputs] = {
      compressedHere(recordText()), compressedHere(pdbEntry()),
      gzipMember(vkbbench::k1s40gz),
      compressedHere(fileBytes(vkbbench::k4jsv))};
  return inputs[which];
}

// Skips a run whose input is not on this machine.
bool present(benchmark::State& state, const Input& in) {
  if (!in.plain.empty()) return true;
  // After SkipWithError the loop makes no pass. A caller that gets false has to return without
  // decoding.
  state.SkipWithError("input not installed");
  for (auto _ : state) {
  }
  return false;
}

void finish(benchmark::State& state, const Input& in) {
  // Counts decoded bytes, not compressed ones, so the rates of the three decoders refer to the
  // same amount.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.plain.size()));
}

void OwnInflate(benchmark::State& state) {
  const Input& in = input(int(state.range(0)));
  if (!present(state, in)) return;
  // Exactly the plain size, so a decoder that produces more fails and one that produces less is
  // caught by the length check.
  Bytes out(in.plain.size());
  for (auto _ : state) {
    size_t len = 0;
    if (inflateBuffer(in.deflated.data(), in.deflated.size(), out.data(), out.size(), &len,
                      nullptr) != 0 ||
        len != out.size())
      state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Compared after the loop to keep the comparison out of the time; it therefore checks the output
  // of the last pass.
  if (out != in.plain) state.SkipWithError("decoded bytes differ");
  finish(state, in);
}

void LibdeflateInflate(benchmark::State& state) {
  const Input& in = input(int(state.range(0)));
  if (!present(state, in)) return;
  Bytes out(in.plain.size());
  // One decompressor serves all passes, so its allocation is not timed.
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    // With a null pointer for the actual size, libdeflate reports success only if the output fills
    // the buffer exactly, so no separate length check is needed.
    if (libdeflate_deflate_decompress(d, in.deflated.data(), in.deflated.size(), out.data(),
                                      out.size(), nullptr) != LIBDEFLATE_SUCCESS)
      state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
  finish(state, in);
}

void ZlibInflate(benchmark::State& state) {
  const Input& in = input(int(state.range(0)));
  if (!present(state, in)) return;
  Bytes out(in.plain.size());
  for (auto _ : state) {
    z_stream s{};
    // zlib's state is set up and released in each pass, so unlike libdeflate's allocation this
    // cost is part of the time.
    inflateInit2(&s, -15);
    s.next_in = const_cast<unsigned char*>(in.deflated.data());
    s.avail_in = unsigned(in.deflated.size());
    s.next_out = out.data();
    s.avail_out = unsigned(out.size());
    if (inflate(&s, Z_FINISH) != Z_STREAM_END) state.SkipWithError("decoding failed");
    inflateEnd(&s);
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, in);
}

// The argument is the input's index in inputNames.
BENCHMARK(OwnInflate)->DenseRange(0, Inputs - 1)->Unit(benchmark::kMillisecond);
// DenseRange adds "/0" to "/3" to the name; main builds the same suffix to find the times.
BENCHMARK(LibdeflateInflate)->DenseRange(0, Inputs - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->DenseRange(0, Inputs - 1)->Unit(benchmark::kMillisecond);

}  // namespace

using vkbbench::RatioReporter;

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireData(vkbbench::k1s40gz, vkbbench::k1s40gzPackage);
  benchmark::Initialize(&argc, argv);
  RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (int which = 0; which < Inputs; which++) {
    const std::string arg = "/" + std::to_string(which);
    double own = rep.time("OwnInflate" + arg), lib = rep.time("LibdeflateInflate" + arg),
           zl = rep.time("ZlibInflate" + arg);
    // Without a time for our decoder, because the input is absent or a filter left it out, there
    // is nothing to compare. The peers are checked one by one below.
    if (own <= 0) continue;
    const Input& in = input(which);
    const double mb = in.plain.size() / 1e6;
    std::printf("\n%s, %.2f MB (%zu bytes compressed):\n", inputNames[which], mb, in.deflated.size());
    // The reported times are in nanoseconds: 10 MB in 20000000 ns is 500 MB/s.
    std::printf("  %-36s %8.1f MB/s\n", "own decoder", mb / (own * 1e-9));
    if (lib > 0) std::printf("  %-36s %8.1f MB/s\n", "libdeflate", mb / (lib * 1e-9));
    if (zl > 0) std::printf("  %-36s %8.1f MB/s\n", "zlib inflate", mb / (zl * 1e-9));
    // Both decoders produce the same bytes, so the throughput ratio is the inverse time ratio: 30
    // ms for libdeflate against 20 ms for ours gives 1.50.
    if (lib > 0)
      std::printf("  %-36s %8.2f   (target >= 1.0)\n", "own / libdeflate throughput", lib / own);
    if (zl > 0) std::printf("  %-36s %8.2f   (informative)\n", "own / zlib throughput", zl / own);
  }
  benchmark::Shutdown();
  return 0;
}
