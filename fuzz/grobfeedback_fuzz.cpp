// Fuzz harness of the scene feedback walk into graphics-object geometry.
// The first byte's low bit is the heavy flag; the rest is the buffer, four
// little-endian bytes a float. Whatever the floats, the walk ends, its pool
// stays in front of what it read, no two points within 1000 of each other
// are equal, every line and triangle names distinct points of the pool
// with colour codes 0 to 7, the counts fit the work arrays' room, and the
// token reader steps forward through the buffer. Seeds are the wire, ball
// and label scenes captured by tests/graphics/grob/grobscene_gui_test.cpp
// (tests/data/feedback) and a few buffers of every token kind.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/feedbacktokens.h"
#include "engine/io/write/grobfeedback.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

std::string floats(const std::vector<float>& f) {
  return std::string(reinterpret_cast<const char*>(f.data()), f.size() * sizeof(float));
}

void checkTokens(const std::vector<float>& f) {
  const int count = static_cast<int>(f.size());
  for (int at = 0, size; at < count; at += size) {
    size = fbTokenSize(f.data(), at, count, nullptr);
    if (size == 0) break;
    if (size < 0) {
      size = 1;
      continue;
    }
    if (size > count - at) abort();
    const long long n = fbVertexCount(f.data(), at);
    const float* v = fbFirstVertex(f.data(), at);
    if (n < 0 || (n && (v < f.data() + at || v + 7 * n > f.data() + at + size))) abort();
  }
}

void checkWalk(std::vector<float> f, int heavy) {
  const int count = static_cast<int>(f.size());
  const int per = heavy ? 3 : 2;
  std::vector<int> lines(static_cast<size_t>(fbGrobLineInts(count, heavy)));
  std::vector<int> triangles(static_cast<size_t>(fbGrobTriangleInts(count)));
  S_FBGROB out{lines.data(), triangles.data(), 0, 0};
  const int n = fbGrobWalk(f.data(), count, heavy, &out);
  const int k = fbGrobK;
  if (k != (heavy ? 3 : 6) || n < 0 || static_cast<long long>(n) * k > count) abort();
  if (out.nlines < 0 || out.nlines > count / 15 || out.ntriangles < 0 || out.ntriangles > count / 7) abort();
  for (int i = 0; i < n; i++)
    for (int j = i > 1000 ? i - 1000 : 0; j < i; j++)
      if (!std::memcmp(&f[static_cast<size_t>(i) * k], &f[static_cast<size_t>(j) * k], sizeof(float) * k)) abort();
  for (int l = 0; l < out.nlines; l++) {
    const int* p = &lines[static_cast<size_t>(l) * per];
    if (p[0] < 0 || p[0] >= n || p[1] < 0 || p[1] >= n || p[0] == p[1]) abort();
    if (heavy && (p[2] < 0 || p[2] > 7)) abort();
  }
  for (int t = 0; t < out.ntriangles; t++) {
    const int* p = &triangles[static_cast<size_t>(t) * 3];
    for (int c = 0; c < 3; c++)
      if (p[c] < 0 || p[c] >= n) abort();
    if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  const char* file = __FILE__;
  const std::string root(file, std::string(file).rfind("/fuzz/"));
  for (const char* name : {"wire", "ball", "label"}) {
    const std::string bytes = vkbfuzz::fileBytes(root + "/tests/data/feedback/" + name + ".f32");
    if (bytes.empty()) continue;
    out.add(std::string(name) + "_colour", std::string(1, '\0') + bytes);
    out.add(std::string(name) + "_heavy", std::string(1, '\1') + bytes);
  }
  const std::vector<float> v = {10, 20, 0.5f, 1, 0, 0, 1};
  std::vector<float> every = {1792, 23, 1792, 61680, 1796};
  every.insert(every.end(), v.begin(), v.end());
  for (float token : {1797.0f, 1798.0f, 1793.0f}) {
    every.push_back(token);
    every.insert(every.end(), v.begin(), v.end());
  }
  for (float token : {1794.0f, 1799.0f}) {
    every.push_back(token);
    for (int i = 0; i < 2; i++) every.insert(every.end(), v.begin(), v.end());
  }
  every.insert(every.end(), {1795, 4});
  for (int i = 0; i < 4; i++) {
    every.insert(every.end(), v.begin(), v.end());
    every[every.size() - 7] += static_cast<float>(i % 3);
  }
  every.insert(every.end(), {5, 1795, -1});
  out.add("every_token", std::string(1, '\0') + floats(every));
  out.add("every_token_heavy", std::string(1, '\1') + floats(every));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  setUp();
  std::vector<float> f((size - 1) / sizeof(float));
  if (!f.empty()) std::memcpy(f.data(), data + 1, f.size() * sizeof(float));
  checkTokens(f);
  checkWalk(f, data[0] & 1);
  return 0;
}
