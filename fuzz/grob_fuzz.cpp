// Fuzz harness of the graphics-object binary form and the graphic-string
// record. The first byte picks the reader: a graphics-object record (a
// record that reads must keep its indices inside its arrays and its line
// colour codes from 0 to 7, write bytes that read again and are stable
// from then on, copy, merge its points and build its hierarchy from
// colours), or a label record with 0 to 15 plane words.
// Seeds are records written by our own writer.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/objects/grob/grobfixture.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

void checkInside(const S_VAGROB* g) {
  for (long long i = 0; i < 3LL * g->ntr; i++)
    if (g->tr[i] < 0 || g->tr[i] >= g->npoints) abort();
  // A line's third int, when it has one, is its colour code.
  const int width = grobLineInts(g);
  for (long long i = 0; i < static_cast<long long>(width) * g->nll; i++)
    if (i % width < 2 ? g->ll[i] < 0 || g->ll[i] >= g->npoints : g->ll[i] < 0 || g->ll[i] > 7) abort();
}

// The bytes of a record read from bytes and written again; empty when the
// record does not read.
std::string rewritten(const std::string& bytes) {
  IBinStream is(bytes.data(), static_cast<int64_t>(bytes.size()));
  VekGrob h;
  return h.readBinary(&is) ? grobfixture::bytesOf(h.grob) : std::string();
}

void grobRecord(const char* bytes, size_t n) {
  IBinStream is(bytes, static_cast<int64_t>(n));
  VekGrob h;
  if (!h.readBinary(&is)) return;
  if (is.position() > static_cast<int64_t>(n)) abort();
  checkInside(h.grob);
  std::string first = grobfixture::bytesOf(h.grob);
  if (first.empty()) abort();
  // What was written reads again; from then on the bytes are stable (an
  // empty label body gives a null text, which reads back as an empty one).
  std::string second = rewritten(first), third = rewritten(second);
  if (second.empty() || third != second) abort();
  S_VAGROB* copy = NEW0(S_VAGROB);
  if (!copy || !grob_copy(copy, h.grob, false)) abort();
  if (copy->npoints < 1000000 && !sortUniquePoints(copy, false)) abort();
  checkInside(copy);
  VekGrob c(copy);
  c.owner = true;
  if (!copy->graph && copy->ntr > 0 && copy->ntr < 100000) {
    if (!c.buildGraphFromKr()) abort();
    checkInside(copy);
  }
}

void labelRecord(int planeWords, const char* bytes, size_t n) {
  IBinStream is(bytes, static_cast<int64_t>(n));
  S_STLA* l = NEW0(S_STLA);
  if (!l) abort();
  // A failed read may leave the position past the end; a good one may not.
  if (Vek2DLabel::readBinary(&is, l, planeWords, nullptr)) {
    if (is.position() > static_cast<int64_t>(n)) abort();
    OBinStream os;
    if (!Vek2DLabel::writeBinary(&os, l, planeWords)) abort();
  }
  stla_free_data(l, 0);
  free(l);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  S_VAGROB* g = NEW0(S_VAGROB);
  strcpy(g->name, "g1");
  out.add("empty", std::string(1, '\0') + grobfixture::bytesOf(g));
  grobfixture::fillEverything(g);
  out.add("everything", std::string(1, '\0') + grobfixture::bytesOf(g));
  S_VAGROB* coded = NEW0(S_VAGROB);
  grobfixture::fillEverything(coded);
  grobfixture::codeLines(coded, {4, 7});
  out.add("line codes", std::string(1, '\0') + grobfixture::bytesOf(coded));
  freeGrob(coded);
  free(coded);
  OBinStream os;
  Vek2DLabel::writeBinary(&os, g->stla, 8);
  out.add("label", std::string(1, '\x11') + std::string(os.c_str(), static_cast<size_t>(os.length())));
  freeGrob(g);
  free(g);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7fffffff) return 0;
  setUp();
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  if (data[0] & 1) labelRecord((data[0] >> 1) & 15, bytes, size - 1);
  else grobRecord(bytes, size - 1);
  freeBufferGrobData();
  return 0;
}
