// The graphics functions' costs. Image resizing: a 2000 x 2000 PNG
// (shaded spheres on a flat background) resized to 1000 x 1000 with
// "bilinear", decoding and encoding included, against Pillow's
// resize(BILINEAR) with its PNG decoding and encoding (python3-pil, in one
// child that holds the PNG bytes and times each run itself, so its start
// is not counted; ours and its runs alternate). Grob of a 1000 x 1000
// matrix through the command loop, and the column catalogue's demandFor
// with 1,000 shell arrays (real and integer). Prints the medians of CPU time, the ratio
// Pillow's time over ours (goal: at least 1), the bounds of the other two
// (0.3 s and 10 ms) and the load average. The argument sets the runs of
// each (default 5).
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "engine/functions/science/funccatalog.h"
#include "engine/io/write/imagevalues.h"  // imageResize
#include "engine/io/write/vkpng.h"        // getPngFromPixels
#include "engine/shell/interp/scratch.h"  // banew, bfree, freeScratchChunks
#include "engine/shell/vars/varstore.h"   // mkshva

namespace {

const int kSide = 2000, kHalf = 1000, kMatrix = 1000, kArrays = 1000;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double timed(F f) {
  const double t0 = vkbbench::cpuSeconds();
  f();
  return vkbbench::cpuSeconds() - t0;
}

// Lit spheres over a dark blue background, RGB.
std::vector<unsigned char> scene() {
  std::vector<unsigned char> p(static_cast<size_t>(kSide) * kSide * 3);
  for (size_t i = 0; i < p.size(); i += 3) p[i] = 20, p[i + 1] = 24, p[i + 2] = 60;
  unsigned seed = 12345;
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int s = 0; s < 80; s++) {
    const double cx = next() % kSide, cy = next() % kSide, r = 40 + next() % 200;
    const double colour[3] = {60. + next() % 196, 60. + next() % 196, 60. + next() % 196};
    for (int y = std::max(0, static_cast<int>(cy - r)); y < std::min(kSide, static_cast<int>(cy + r)); y++)
      for (int x = std::max(0, static_cast<int>(cx - r)); x < std::min(kSide, static_cast<int>(cx + r)); x++) {
        const double dx = (x - cx) / r, dy = (y - cy) / r, d2 = dx * dx + dy * dy;
        if (d2 >= 1) continue;
        const double light = std::max(0.0, (-dx - dy + std::sqrt(1 - d2)) / std::sqrt(3.0));
        unsigned char* o = &p[(static_cast<size_t>(y) * kSide + x) * 3];
        for (int c = 0; c < 3; c++)
          o[c] = static_cast<unsigned char>(std::min(255.0, colour[c] * (0.25 + 0.75 * light)));
      }
  }
  return p;
}

// The peer: reads the PNG once, then for each input line times one
// decode, resize and encode.
const char kPeer[] = R"(import io, sys, time
from PIL import Image
data = open(sys.argv[1], 'rb').read()
print('ready', flush=True)
for line in sys.stdin:
    t = time.process_time()
    im = Image.open(io.BytesIO(data))
    out = im.resize((int(sys.argv[2]), int(sys.argv[2])), Image.BILINEAR)
    b = io.BytesIO()
    out.save(b, 'PNG')
    print(time.process_time() - t, len(b.getvalue()), flush=True)
)";

struct Peer {
  pid_t pid = -1;
  FILE* to = nullptr;
  FILE* from = nullptr;
};

bool startPeer(const std::string& script, const std::string& png, Peer* peer) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  peer->pid = fork();
  if (peer->pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    const std::string half = std::to_string(kHalf);
    execl("/usr/bin/python3", "python3", script.c_str(), png.c_str(), half.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  peer->to = fdopen(in[1], "w");
  peer->from = fdopen(out[0], "r");
  char word[16] = "";
  return peer->pid > 0 && std::fscanf(peer->from, "%15s", word) == 1 && std::string(word) == "ready";
}

double peerRun(Peer& peer, long* bytes) {
  std::fprintf(peer.to, "run\n");
  std::fflush(peer.to);
  double t = 0;
  long n = 0;
  if (std::fscanf(peer.from, "%lf %ld", &t, &n) != 2) return 0;
  *bytes = n;
  return t;
}

void stopPeer(Peer& peer) {
  if (peer.to) std::fclose(peer.to);
  if (peer.from) std::fclose(peer.from);
  if (peer.pid > 0) waitpid(peer.pid, nullptr, 0);
}

bool makeMatrix(const char* name, int rows, int cols) {
  int index = -1;
  if (mkshva(name, WD_MATRIX, &index) != 1) return false;
  S_VAMT* m = static_cast<S_VAMT*>(getVarByType(index, WD_MATRIX, nullptr));
  m->mt = reinterpret_cast<float**>(new_mt(rows, cols, sizeof(float)));
  m->rows = rows;
  m->cols = cols;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) m->mt[r][c] = static_cast<float>(std::sin(0.01 * r) * std::cos(0.013 * c));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 5;
  std::string home;
  if (!vkbbench::startShell("graphics_functions", &home)) return 1;
  vkbbench::silence(true);

  const std::vector<unsigned char> rgb = scene();
  KivImage source;
  source.setImage(ImageTypePng, kSide, kSide, getPngFromPixels(PixelFormatRGB, kSide, kSide, rgb.data(), 0));
  const KivString& png = source.stringFields[KivImage::BytesSlot];
  const std::string pngFile = home + "/scene.png", script = home + "/peer.py";
  FILE* f = std::fopen(pngFile.c_str(), "wb");
  if (!f || std::fwrite(png.c_str(), 1, static_cast<size_t>(png.length()), f) != static_cast<size_t>(png.length()))
    return 1;
  std::fclose(f);
  f = std::fopen(script.c_str(), "w");
  if (!f) return 1;
  std::fputs(kPeer, f);
  std::fclose(f);
  Peer peer;
  const bool peerUp = startPeer(script, pngFile, &peer);

  std::vector<double> ours, theirs;
  long ourBytes = 0, theirBytes = 0;
  bool resized = true;
  for (int i = 0; i < runs; i++) {
    ours.push_back(timed([&] {
      KivImage copy(source);
      resized = resized && imageResize(copy, kHalf, kHalf, KivString("bilinear"));
      ourBytes = copy.stringFields[KivImage::BytesSlot].length();
    }));
    if (peerUp) theirs.push_back(peerRun(peer, &theirBytes));
  }
  stopPeer(peer);

  // Grob of the height field; the scratch is rewound after each command.
  if (!makeMatrix("m", kMatrix, kMatrix)) return 1;
  std::vector<double> grob;
  for (int i = 0; i < runs; i++) grob.push_back(timed([] { vkbbench::run("g = Grob(m)\n"); }));
  int gi = -1;
  const int points = fnimna("g", &gi) == WD_GROB ? sh->vagrob[gi].npoints : 0;

  // demandFor with 1,000 real arrays of the table's length and others.
  std::string csv = "a\n";
  for (int r = 0; r < 100; r++) csv += std::to_string(r) + "\n";
  f = std::fopen((home + "/t.csv").c_str(), "w");
  if (!f) return 1;
  std::fputs(csv.c_str(), f);
  std::fclose(f);
  vkbbench::run("read table \"" + home + "/t.csv\" header mute\n");
  // Half real and half integer arrays (a store holds at most 1,000),
  // every other one of the table's length.
  for (int k = 0; k < kArrays; k++)
    vkbbench::run((k < kArrays / 2 ? "r" : "i") + std::to_string(k) + (k < kArrays / 2 ? " = Rarray(" : " = Iarray(") +
                  std::to_string(k % 2 ? 100 : 50) + ")\n");
  int ti = -1;
  if (fnimna("t", &ti) != WD_TABLE) return 1;
  VekFuncSearch::demand();
  std::vector<double> demand;
  int offered = 0;
  for (int i = 0; i < runs; i++)
    demand.push_back(timed([&] {
      VekFuncSearch* c = VekFuncSearch::demandFor(&sh->vatb[ti]);
      offered = c && c->importRarray->localWords.size() ? c->importRarray->localWords[0].words.size() : -1;
    }));

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("%d runs each, medians of CPU time; load average %.2f\n", runs, load[0]);
  std::printf("resize %dx%d PNG to %dx%d bilinear: %7.3f s, %ld bytes%s\n", kSide, kSide, kHalf, kHalf,
              median(ours), ourBytes, resized ? "" : " (FAILED)");
  if (median(theirs) > 0) {
    std::printf("Pillow resize(BILINEAR) with PNG in/out: %7.3f s, %ld bytes\n", median(theirs), theirBytes);
    std::printf("  %-44s %8.2f   (goal: at least 1)\n", "Pillow's time over ours", median(theirs) / median(ours));
  } else {
    std::printf("no Pillow peer (apt-get install python3-pil)\n");
  }
  std::printf("Grob(M) %dx%d: %7.3f s, %d points   (bound: 0.3 s)\n", kMatrix, kMatrix, median(grob), points);
  std::printf("demandFor with %d shell arrays: %7.4f s, %d offered   (bound: 0.010 s)\n", kArrays, median(demand),
              offered);
  deleteShell();
  return 0;
}
