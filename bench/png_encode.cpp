// Image file encoding of a 3200 x 2400 RGBA capture (a rendered-looking
// scene: a flat background, shaded spheres, a transparent border, no
// noise): getPngFromPixels against Pillow's PNG encoder at the same zlib
// level (6, libpng's default), and WriteRGB (verbatim) of the same picture
// as RGB against Pillow's SGI writer, which writes verbatim files only;
// the run-length encoded WriteRGB is timed beside them. Pillow
// (python3-pil) runs in one child that loads the pixels once and times
// each encoding itself when asked, so its start-up is not counted; ours
// and its runs alternate. Prints the medians of CPU time, the sizes, the
// ratios Pillow's time over ours (goal: at least 1) and the load average.
// The argument sets the runs of each (default 5).
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "engine/io/write/vkgif.h"
#include "engine/io/write/vkpng.h"
#include "engine/shell/interp/scratch.h"  // banew, bfree, freeScratchChunks

namespace {

const int kWidth = 3200, kHeight = 2400;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Spheres lit from the upper left over a dark blue background; the outer
// band is the transparent background of a capture.
std::vector<unsigned char> scene() {
  std::vector<unsigned char> p(static_cast<size_t>(kWidth) * kHeight * 4);
  for (size_t i = 0; i < p.size(); i += 4) {
    p[i] = 20;
    p[i + 1] = 24;
    p[i + 2] = 60;
    p[i + 3] = 255;
  }
  unsigned seed = 12345;
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int s = 0; s < 160; s++) {
    const double cx = next() % kWidth, cy = next() % kHeight, r = 40 + next() % 220;
    const double colour[3] = {static_cast<double>(60 + next() % 196), static_cast<double>(60 + next() % 196),
                              static_cast<double>(60 + next() % 196)};
    for (int y = std::max(0, static_cast<int>(cy - r)); y < std::min(kHeight, static_cast<int>(cy + r)); y++)
      for (int x = std::max(0, static_cast<int>(cx - r)); x < std::min(kWidth, static_cast<int>(cx + r)); x++) {
        const double dx = (x - cx) / r, dy = (y - cy) / r, d2 = dx * dx + dy * dy;
        if (d2 >= 1) continue;
        const double dz = std::sqrt(1 - d2);
        const double light = std::max(0.0, (-dx - dy + dz) / std::sqrt(3.0));
        const double shade = 0.25 + 0.75 * light, spec = std::pow(light, 30) * 255;
        unsigned char* o = &p[(static_cast<size_t>(y) * kWidth + x) * 4];
        for (int c = 0; c < 3; c++) o[c] = static_cast<unsigned char>(std::min(255.0, colour[c] * shade + spec));
      }
  }
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      if (x < 100 || y < 100 || x >= kWidth - 100 || y >= kHeight - 100) {
        unsigned char* o = &p[(static_cast<size_t>(y) * kWidth + x) * 4];
        if (o[0] == 20 && o[1] == 24 && o[2] == 60) o[3] = 0;
      }
  return p;
}

// The peer: loads the raw pixels once, then answers each line "png" or
// "sgi" on its input with the CPU seconds of one encoding (and for png the
// byte count).
const char kPeer[] = R"(import io, sys, time
from PIL import Image
w, h = int(sys.argv[2]), int(sys.argv[3])
im = Image.frombytes('RGBA', (w, h), open(sys.argv[1], 'rb').read())
rgb = im.convert('RGB')
print('ready', flush=True)
for line in sys.stdin:
    t = time.process_time()
    if line.strip() == 'png':
        b = io.BytesIO()
        im.save(b, 'PNG', compress_level=6)
        print(time.process_time() - t, len(b.getvalue()), flush=True)
    else:
        rgb.save(sys.argv[4], 'SGI')
        print(time.process_time() - t, 0, flush=True)
)";

// The peer child with a pipe each way.
struct Peer {
  pid_t pid = -1;
  FILE* to = nullptr;
  FILE* from = nullptr;
};

bool startPeer(const std::string& script, const std::string& raw, const std::string& sgi, Peer* peer) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  peer->pid = fork();
  if (peer->pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    const std::string w = std::to_string(kWidth), h = std::to_string(kHeight);
    execl("/usr/bin/python3", "python3", script.c_str(), raw.c_str(), w.c_str(), h.c_str(), sgi.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  peer->to = fdopen(in[1], "w");
  peer->from = fdopen(out[0], "r");
  char word[16] = "";
  return peer->pid > 0 && std::fscanf(peer->from, "%15s", word) == 1 && std::string(word) == "ready";
}

// CPU seconds of one peer encoding; 0 when the peer is gone.
double peerRun(Peer& peer, const char* what, long* bytes) {
  std::fprintf(peer.to, "%s\n", what);
  std::fflush(peer.to);
  double t = 0;
  long n = 0;
  if (std::fscanf(peer.from, "%lf %ld", &t, &n) != 2) return 0;
  if (bytes && n) *bytes = n;
  return t;
}

void stopPeer(Peer& peer) {
  if (peer.to) std::fclose(peer.to);
  if (peer.from) std::fclose(peer.from);
  if (peer.pid > 0) waitpid(peer.pid, nullptr, 0);
}

// CPU seconds of f (the processor is shared with other programs: CPU time
// is read better than wall time).
template <class F>
double timed(F f) {
  const double t0 = vkbbench::cpuSeconds();
  f();
  return vkbbench::cpuSeconds() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 5;
  std::string home;
  if (!vkbbench::startShell("png_encode", &home)) return 1;
  vkbbench::silence(true);
  const std::vector<unsigned char> rgba = scene();
  std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  const std::string raw = home + "/scene.rgba", sgiFile = home + "/ours.rgb", rleFile = home + "/ours_rle.rgb", peerFile = home + "/pillow.rgb";
  FILE* f = std::fopen(raw.c_str(), "wb");
  if (!f || std::fwrite(rgba.data(), 1, rgba.size(), f) != rgba.size()) return 1;
  std::fclose(f);

  const std::string script = home + "/peer.py";
  f = std::fopen(script.c_str(), "w");
  if (!f) return 1;
  std::fputs(kPeer, f);
  std::fclose(f);
  Peer peer;
  const bool peerUp = startPeer(script, raw, peerFile, &peer);

  // Ours and the peer's alternate, so that both meet the same load.
  std::vector<double> png, sgi, rle, peerPng, peerSgi;
  long pngBytes = 0, sgiBytes = 0, rleBytes = 0, peerPngBytes = 0;
  for (int i = 0; i < runs; i++) {
    png.push_back(timed([&] {
      pngBytes = getPngFromPixels(PixelFormatRGBA, kWidth, kHeight, rgba.data(), 0).length();
    }));
    if (peerUp) peerPng.push_back(peerRun(peer, "png", &peerPngBytes));
    for (int compress = 0; compress < 2; compress++) {
      // Opening (truncating the last run's file) and closing count, as
      // they do in the peer's save.
      void* mark = banew(8);
      const double t = timed([&] {
        FILE* out = std::fopen((compress ? rleFile : sgiFile).c_str(), "wb");
        if (!out) std::exit(1);
        (compress ? rleBytes : sgiBytes) =
            WriteRGB(out, rgb.data(), 1, kWidth, kHeight, nullptr, nullptr, nullptr, 0, compress);
        std::fclose(out);
      });
      bfree(mark);  // the scratch rewound, as the command loop does after each command
      freeScratchChunks(0);
      (compress ? rle : sgi).push_back(t);
    }
    if (peerUp) peerSgi.push_back(peerRun(peer, "sgi", nullptr));
  }
  stopPeer(peer);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);

  std::printf("%dx%d RGBA scene, %d runs each, medians of CPU time; load average %.2f\n", kWidth, kHeight, runs, load[0]);
  std::printf("getPngFromPixels:        %7.3f s, %ld bytes\n", median(png), pngBytes);
  std::printf("WriteRGB verbatim:       %7.3f s, %ld bytes\n", median(sgi), sgiBytes);
  std::printf("WriteRGB run-length:     %7.3f s, %ld bytes\n", median(rle), rleBytes);
  if (median(peerPng) > 0 && median(peerSgi) > 0) {
    std::printf("Pillow PNG (level 6):    %7.3f s, %ld bytes\n", median(peerPng), peerPngBytes);
    std::printf("Pillow SGI:              %7.3f s\n", median(peerSgi));
    std::printf("  %-44s %8.2f   (goal: at least 1)\n", "PNG: Pillow's time over ours", median(peerPng) / median(png));
    std::printf("  %-44s %8.2f   (goal: at least 1)\n", "SGI: Pillow's time over ours", median(peerSgi) / median(sgi));
  } else {
    std::printf("no Pillow peer (apt-get install python3-pil)\n");
  }
  deleteShell();
  const std::string clean = "rm -rf '" + home + "'";
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
