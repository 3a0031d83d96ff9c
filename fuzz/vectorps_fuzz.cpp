// Fuzz harness of the vector PostScript walker: the input's bytes are a
// feedback buffer of floats, walked by pass 1 (every entry must lie inside
// the buffer), sorted (far to near, equal keys in buffer order) and
// written by pass 2 into the quiet shell's output.
// Seeds are buffers as the tests build them: every token, labels with
// their glyphs, stipple runs, graphic strings, cut-off tokens.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/io/write/feedbacktokens.h"
#include "engine/io/write/vectorps.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/io/write/fbbuild.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

void check(const std::vector<S_PSPRIM>& p, int n, const float* b, int count) {
  for (int i = 0; i < n; i++) {
    const int at = static_cast<int>(p[i].token - b);
    const int size = fbTokenSize(b, at, count, nullptr);
    if (at < 0 || at >= count || size <= 0) abort();
    // A label's marker has its bitmap behind it.
    if (fbInt(b[at]) == FB_PASS_THROUGH && fbTokenSize(b, at + 2, count, nullptr) != 8) abort();
    if (i == 0) continue;
    const float k0 = p[i - 1].key, k1 = p[i].key;
    if (std::isnan(k1) && !std::isnan(k0)) abort();
    if (!std::isnan(k0) && !std::isnan(k1) && (k0 < k1 || (k0 == k1 && p[i - 1].token > p[i].token))) abort();
  }
}

std::string bytesOf(const fbbuild::Fb& fb) {
  return std::string(reinterpret_cast<const char*>(fb.f.data()), fb.f.size() * sizeof(float));
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  using fbbuild::Fb;
  using fbbuild::V;
  const V red = {10, 20, 0.5f, 1, 0, 0}, green = {30, 5, 0.2f, 0, 1, 0};
  Fb all;
  all.point(red).line(red, green).line(green, red, true).polygon({red, green, {50, 50, 0.9f, 0, 0, 1}});
  all.bitmap(red).label(PS_MARK_ATOM, green, 2).label(PS_MARK_RESIDUE, red).label(PS_MARK_BAR_ZERO, red);
  out.add("every_token", bytesOf(all));
  Fb stipple;
  stipple.pass(PS_MARK_STIPPLE).pass(0x3333).line(red, green).pass(PS_MARK_STIPPLE_END).line(green, red);
  out.add("stipple", bytesOf(stipple));
  Fb strings;
  strings.pass(PS_MARK_STRING).bitmap(red).bitmap(green).pass(PS_MARK_STRING).bitmap(green).pass(0);
  out.add("string", bytesOf(strings));
  Fb cut;
  cut.point(red).polygon({red, green, red});
  cut.f.resize(cut.f.size() - 3);
  out.add("cut_off", bytesOf(cut));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  setUp();
  const int count = static_cast<int>(size / sizeof(float));
  std::vector<float> b(static_cast<size_t>(count) + 1);
  if (count) std::memcpy(b.data(), data, static_cast<size_t>(count) * sizeof(float));
  std::vector<S_PSPRIM> p(static_cast<size_t>(count / 8) + 1);
  int flags = 0;
  const int n = psCollect(b.data(), count, p.data(), count / 8, nullptr, &flags);
  if (n < 0 || n > count / 8) abort();
  psSort(p.data(), n);
  check(p, n, b.data(), count);
  S_PSPAGE page{};
  page.colour = 1;
  page.stereo = page.stereoText = data && size && (data[0] & 1);
  page.fog = size && (data[0] & 2);
  page.dash = size && (data[0] & 4);
  page.lineWidth = 2;
  page.varFont = "vala";
  page.s = 0.5;
  page.o = 100;
  psWritePrimitives(p.data(), n, b.data(), count, &page, nullptr);
  psDropLines(p.data(), n);
  return 0;
}
