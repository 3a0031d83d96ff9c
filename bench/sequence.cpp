// Speed of the sequence value: the edit distance of two random
// 10,000-residue sequences against a textbook two-row loop over
// std::string, and the binary form of a variant holding a
// 1,000,000-residue sequence with 10,000 sites, written and read, against
// a plain serialisation of the same codes and sites into a std::string.
// Prints the timings, the ratios, the targets (at most 0.5 s for the
// distance, 0.2 s each way for the variant) and how much the distance
// grew the peak memory; nothing here fails a build.
#include <benchmark/benchmark.h>
#include <sys/resource.h>  // for getrusage

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/io/ubinstream.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/sequence_variant.h"
#include "bench/ratio.h"

namespace {

constexpr int kDistanceLength = 10000;
constexpr int kLongLength = 1000000;
constexpr int kSites = 10000;

// A fixed pseudo-random code sequence over the 20 common amino acids.
std::string randomLetters(int n, unsigned seed) {
  static const char letters[] = "ACDEFGHIKLMNPQRSTVWY";
  std::string s(static_cast<size_t>(n), 'A');
  unsigned x = seed;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = letters[x % 20];
  }
  return s;
}

Sequence sequenceOf(const std::string& letters) {
  Sequence s;
  s.setAlphabet(&AlphabetAmino::a());
  s.fromString(KivString(letters.data(), static_cast<int>(letters.size())));
  return s;
}

const std::string& letterA() {
  static const std::string s = randomLetters(kDistanceLength, 2463534242u);
  return s;
}
const std::string& letterB() {
  static const std::string s = randomLetters(kDistanceLength, 88675123u);
  return s;
}

// The peer: the two-row loop as commonly written over std::string.
int textbookDistance(const std::string& a, const std::string& b) {
  std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j - 1] + (a[i - 1] != b[j - 1]), prev[j] + 1, cur[j - 1] + 1});
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

void OwnEditDistance10k(benchmark::State& st) {
  Sequence a = sequenceOf(letterA()), b = sequenceOf(letterB());
  for (auto _ : st) benchmark::DoNotOptimize(Sequence::distanceAlignedMismatch(a, b));
}
BENCHMARK(OwnEditDistance10k)->Unit(benchmark::kMillisecond);

void TextbookEditDistance10k(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(textbookDistance(letterA(), letterB()));
}
BENCHMARK(TextbookEditDistance10k)->Unit(benchmark::kMillisecond);

// 1,000,000 residues; 10,000 sites of two or three ranges with a name,
// a key and a description, a structure site and an accessibility site.
const KivVariant& longVariant() {
  static const KivVariant v = [] {
    Sequence s = sequenceOf(randomLetters(kLongLength, 362436069u));
    s.texts = KivStringVector(3, KivString("LONG_SEQUENCE"));
    std::string structure(kLongLength, '_');
    for (int i = 0; i < kLongLength; i += 40) structure.replace(i, 12, 12, i % 80 ? 'H' : 'E');
    s.setSStructureString(KivString(structure.data(), kLongLength));
    for (int k = 0; k < kSites - 1; ++k) {
      ASite* site = new ASite_Domain();
      int at = k * 97;
      site->addSwissSiteRange(at, at + 20, false, false);
      site->addSwissSiteRange(at + 40, at + 45, false, false);
      if (k % 3 == 0) site->addSwissSiteRange(at + 60, at + 60, false, false);
      site->texts.setAt(ASite::TextName, KivString("site"));
      site->texts.setAt(ASite::TextKey, KivString("DOMAIN"));
      site->texts.setAt(ASite::TextDescription, KivString("a described feature"));
      site->colors.append(KivColor(0xFF00FF00u));
      s.addSite(site);
    }
    return KivVariant(s);
  }();
  return v;
}

const std::string& longRecord() {
  static const std::string r = [] {
    OBinStream out;
    longVariant().writeBinary(&out);
    return std::string(out.data(), out.length());
  }();
  return r;
}

void OwnVariantWrite(benchmark::State& st) {
  const KivVariant& v = longVariant();
  for (auto _ : st) {
    OBinStream out;
    benchmark::DoNotOptimize(v.writeBinary(&out));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(OwnVariantWrite)->Unit(benchmark::kMillisecond);

void OwnVariantRead(benchmark::State& st) {
  const std::string& r = longRecord();
  for (auto _ : st) {
    IBinStream in(r.data(), static_cast<int64_t>(r.size()));
    KivVariant v;
    benchmark::DoNotOptimize(v.readBinary(&in));
  }
}
BENCHMARK(OwnVariantRead)->Unit(benchmark::kMillisecond);

// The peer: the same codes and site data (points, texts) appended to and
// taken from a std::string with memcpy, no formats, no checks.
struct PlainSite {
  std::vector<int> points;
  std::vector<std::string> texts;
};

struct PlainSequence {
  std::string codes;
  std::vector<PlainSite> sites;
};

const PlainSequence& plainOf() {
  static const PlainSequence p = [] {
    PlainSequence out;
    const Sequence& s = *longVariant().sequencePtr();
    out.codes.assign(s.codes.data(), static_cast<size_t>(s.length()));
    for (int i = 0; i < s.sites.size(); ++i) {
      PlainSite site;
      for (int k = 0; k < s.sites[i]->nData(); ++k) site.points.push_back(k);
      for (int t = 0; t < 4; ++t) site.texts.emplace_back(s.sites[i]->text(t).data());
      out.sites.push_back(site);
    }
    return out;
  }();
  return p;
}

void putInt(std::string& out, int v) { out.append(reinterpret_cast<const char*>(&v), 4); }

std::string plainWrite(const PlainSequence& p) {
  std::string out;
  putInt(out, static_cast<int>(p.codes.size()));
  out += p.codes;
  putInt(out, static_cast<int>(p.sites.size()));
  for (const PlainSite& s : p.sites) {
    putInt(out, static_cast<int>(s.points.size()));
    out.append(reinterpret_cast<const char*>(s.points.data()), 4 * s.points.size());
    for (const std::string& t : s.texts) {
      putInt(out, static_cast<int>(t.size()));
      out += t;
    }
  }
  return out;
}

PlainSequence plainRead(const std::string& in) {
  PlainSequence p;
  size_t at = 0;
  auto getInt = [&] {
    int v;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return v;
  };
  int n = getInt();
  p.codes.assign(in.data() + at, static_cast<size_t>(n));
  at += static_cast<size_t>(n);
  p.sites.resize(static_cast<size_t>(getInt()));
  for (PlainSite& s : p.sites) {
    s.points.resize(static_cast<size_t>(getInt()));
    std::memcpy(s.points.data(), in.data() + at, 4 * s.points.size());
    at += 4 * s.points.size();
    for (int t = 0; t < 4; ++t) {
      int len = getInt();
      s.texts.emplace_back(in.data() + at, static_cast<size_t>(len));
      at += static_cast<size_t>(len);
    }
  }
  return p;
}

void PlainWrite(benchmark::State& st) {
  const PlainSequence& p = plainOf();
  for (auto _ : st) benchmark::DoNotOptimize(plainWrite(p));
}
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond);

void PlainRead(benchmark::State& st) {
  const std::string bytes = plainWrite(plainOf());
  for (auto _ : st) benchmark::DoNotOptimize(plainRead(bytes));
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);

long peakKilobytes() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void printPair(const vkbbench::RatioReporter& rep, const char* own, const char* peer, const char* what,
               double targetMs) {
  double o = rep.time(own), p = rep.time(peer);
  if (o <= 0 || p <= 0) return;
  std::printf("  %-28s %9.1f ms  (target <= %.0f ms)   own / %s %6.2f\n", what, o / 1e6,
              targetMs, peer, o / p);
}

}  // namespace

int main(int argc, char** argv) {
  installSequenceTypes();
  // The distance first and alone, so that its growth of the peak shows.
  long before = peakKilobytes();
  int d = Sequence::distanceAlignedMismatch(sequenceOf(letterA()), sequenceOf(letterB()));
  long grown = peakKilobytes() - before;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nSequence value (distance of the 10,000-residue pair: %d; variant record %zu bytes):\n",
              d, longRecord().size());
  printPair(rep, "OwnEditDistance10k", "TextbookEditDistance10k", "edit distance 10k x 10k", 500);
  std::printf("  %-28s %9ld KB  (a full matrix would take %ld KB)\n", "peak memory growth", grown,
              4L * (kDistanceLength + 1) * (kDistanceLength + 1) / 1024);
  printPair(rep, "OwnVariantWrite", "PlainWrite", "variant write 1M + 10k sites", 200);
  printPair(rep, "OwnVariantRead", "PlainRead", "variant read 1M + 10k sites", 200);
  benchmark::Shutdown();
  return 0;
}
