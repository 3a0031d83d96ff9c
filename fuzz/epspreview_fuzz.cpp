// Fuzz harness of the preview merged from an outside renderer: the input
// is a resolution byte, a flag byte ("(atend)" box), four 16-bit box
// numbers and then the renderer's output, which a stand-in renderer (cat
// of the bytes) gives to mergePreview for a small EPS file. Whatever the
// bytes, either the file is unchanged and the answer 0, or the answer is 1
// and the file starts with the EPS line, holds exactly one preview whose
// data lines are as many as its first line says, each of at most 72
// hexadecimal digits, and keeps every other line of the old file. Seeds
// are small greymaps, bitmaps and 24-, 8- and 1-bit Windows bitmaps.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/write/epsshared.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "epspreview_fuzz: %s\n", what);
  std::abort();
}

void writeAll(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string epsText(bool atend, const int box[4]) {
  char line[128];
  std::snprintf(line, sizeof line, "%%%%BoundingBox: %d %d %d %d\n", box[0], box[1], box[2], box[3]);
  std::string head = atend ? "%%BoundingBox: (atend)\n" : line;
  return "%!PS-Adobe-2.0\n" + head + "%%EndComments\n%%EndProlog\n0 0 moveto\nshowpage\n%%Trailer\n" +
         (atend ? line : "");
}

// Every line of the old file but its first is a line of the new one, in order.
bool keepsLines(const std::string& before, const std::string& after) {
  size_t from = 0;
  for (size_t at = before.find('\n') + 1, nl; at < before.size(); at = nl + 1) {
    nl = before.find('\n', at);
    const std::string l = before.substr(at, nl + 1 - at);
    size_t found = after.find(l, from);
    if (found == std::string::npos) return false;
    from = found + l.size();
  }
  return true;
}

void checkPreview(const std::string& after) {
  check(after.compare(0, 24, "%!PS-Adobe-3.0 EPSF-3.0\n") == 0, "first line");
  size_t b = after.find("%%BeginPreview: ");
  check(b != std::string::npos && after.find("%%BeginPreview", b + 1) == std::string::npos, "one preview");
  int w = 0, h = 0, bits = 0, lines = -1;
  check(std::sscanf(after.c_str() + b, "%%%%BeginPreview: %d %d %d %d", &w, &h, &bits, &lines) == 4, "sizes");
  check(w >= 1 && h >= 1 && bits == 8 && lines == (static_cast<long long>(w) * h + 35) / 36, "counts");
  size_t at = after.find('\n', b) + 1;
  long long digits = 0;
  for (int k = 0; k < lines; k++) {
    size_t nl = after.find('\n', at);
    check(nl != std::string::npos && after[at] == '%' && nl - at - 1 <= 72 && nl - at > 1, "data line");
    for (size_t i = at + 1; i < nl; i++) check(std::strchr("0123456789ABCDEF", after[i]) != nullptr, "digit");
    digits += static_cast<long long>(nl - at - 1);
    at = nl + 1;
  }
  check(digits == 2LL * w * h, "every pixel");
  check(after.compare(at, 13, "%%EndPreview\n") == 0, "end line");
}

std::string le(long v, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>((v >> (8 * i)) & 255);
  return s;
}

std::string bmp(int bits, int w, int h) {
  size_t row = bits == 1 ? ((w - 1) / 32 + 1) * 4 : bits == 8 ? ((w - 1) / 4 + 1) * 4 : ((3 * w - 1) / 4 + 1) * 4;
  std::string s = "BM" + le(0, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(w, 4) + le(h, 4) + le(1, 2) +
                  le(bits, 2) + std::string(24, '\0');
  s += std::string(bits == 1 ? 8 : bits == 8 ? 1024 : 0, '\x7f');
  for (size_t i = 0; i < row * h; i++) s += static_cast<char>(i * 37);
  return s;
}

std::string prefix(int res, bool atend, int x0, int y0, int x1, int y1) {
  std::string s(1, static_cast<char>(res - 1));
  s += static_cast<char>(atend ? 1 : 0);
  for (int v : {x0, y0, x1, y1}) {
    v *= 32;
    s += static_cast<char>((v >> 8) & 255);
    s += static_cast<char>(v & 255);
  }
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::string grey = "P5\n# seed\n9 7\n255\n";
  for (int i = 0; i < 63; i++) grey += static_cast<char>(i * 4);
  out.add("greymap", prefix(10, false, 10, 5, 50, 40) + grey);
  out.add("bitmap", prefix(10, true, 0, 0, 86, 43) + "P4\n12 6\n" + std::string(12, '\x5a'));
  out.add("bmp24", prefix(20, false, 3, 3, 15, 15) + bmp(24, 5, 5));
  out.add("bmp8", prefix(10, false, 0, 0, 100, 100) + bmp(8, 7, 3));
  out.add("bmp1", prefix(30, true, 5, 1, 60, 4) + bmp(1, 33, 2));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir;
  if (vkbfuzz::startQuietShell()) {
    dir = vkbfuzz::homePath();
    // The renderer hands over the input's bytes; its arguments are ignored.
    vkbfuzz::runLine("IMAGE.previewer = \"cat '" + dir + "/page.bin'; : %d %s\"\n");
  }
  if (size < 10) return 0;
  vkbfuzz::Reader r{data, size};
  // Small resolutions and boxes keep the crops (and the run) small; the
  // page image's own size is what the bytes say.
  const int res = 1 + r.byte() % 30;
  const bool atend = r.byte() & 1;
  int box[4];
  for (int& v : box) v = static_cast<int16_t>(r.byte() << 8 | r.byte()) / 32;
  vkbfuzz::runLine("IMAGE.previewResolution = " + std::to_string(res) + "\n");
  writeAll(dir + "/page.bin", std::string(reinterpret_cast<const char*>(r.p), r.n));
  const std::string path = dir + "/f.eps", before = epsText(atend, box);
  writeAll(path, before);
  const int answer = mergePreview(path.c_str());
  const std::string after = vkbfuzz::fileBytes(path);
  if (answer == 0) {
    check(after == before, "file changed after a failure");
  } else {
    check(answer == 1, "answer");
    checkPreview(after);
    check(keepsLines(before, after), "old lines kept");
  }
  return 0;
}
