// TIFF writing of a 4096 x 3072 colour picture: wrImage with PackBits
// compression (the wire picture of 4JSV of python3-pdbfixer drawn, packed
// and written) against tiffcp -c packbits of Debian's libtiff-tools on the
// plain TIFF of the same picture, which it reads, packs and writes. Each
// tiffcp run is a child process whose CPU time (start-up included, a few
// milliseconds) comes from wait4; ours is the process's CPU time around
// the call. Runs alternate; prints the medians, the sizes and the ratio
// tiffcp's time over ours (goal: at least 1) and the load average. The
// argument sets the runs of each (default 5).
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // for obFirstAtom
#include "engine/projectfile/imagefiles.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/util/vkalloc.h"

namespace {

const char kTiffcp[] = "/usr/bin/tiffcp";

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void runCommand(const char* text) {
  if (!oecmbf(msncpy(text, -1), 0) || !vkEnterLoop(0)) std::abort();
}

// wrImage on "write image <words>" lexed and evaluated as the verb would.
int writeImage(const std::string& path, const std::string& words) {
  freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
  if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
  std::free(sh->rawLine);
  sh->rawLine = msncpy(("write image " + words).c_str(), -1);
  int r = 0;
  if (azcmll()) {
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    if (vkpcll()) {
      gecmop(cm_image);
      r = wrImage(cm_image, path.c_str(), 0);
    }
  }
  sh->command = nullptr;
  return r;
}

// The CPU seconds of tiffcp packing plain into packed; -1 on failure.
double tiffcp(const std::string& plain, const std::string& packed) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(kTiffcp, "tiffcp", "-c", "packbits", plain.c_str(), packed.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const vkbbench::PeerChild run = vkbbench::waitPeer(pid);
  return run.ok ? run.seconds : -1;
}

long fileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 5;
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  if (access(kTiffcp, X_OK) != 0) {
    std::fprintf(stderr, "%s is missing: scripts/setup installs it with libtiff-tools\n", kTiffcp);
    return 1;
  }
  std::string home;
  if (!vkbbench::startShell("image_files", &home)) return 1;
  vkbbench::silence(true);
  runCommand((std::string("read pdb \"") + vkbbench::k4jsv + "\"\n").c_str());
  if (!sh->firstObject) return 1;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) a->selMask |= 1;
  runCommand("IMAGE.color = yes\nIMAGE.generateAlpha = no\nIMAGE.compress = no\nl_confirm = no\n");
  const std::string plain = home + "/plain.tif", ours = home + "/ours.tif", peer = home + "/tiffcp.tif";
  if (!writeImage(plain, "window={4096,3072}")) return 1;

  std::vector<double> us, them;
  for (int i = 0; i < runs; i++) {
    const double t0 = vkbbench::cpuSeconds();
    if (!writeImage(ours, "window={4096,3072} compress")) return 1;
    us.push_back(vkbbench::cpuSeconds() - t0);
    const double t = tiffcp(plain, peer);
    if (t < 0) return 1;
    them.push_back(t);
  }
  const double a = median(us), b = median(them);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("TIFF PackBits 4096 x 3072 RGB: ours %.1f ms (%ld bytes), tiffcp %.1f ms (%ld bytes), plain %ld bytes\n",
              a * 1e3, fileSize(ours), b * 1e3, fileSize(peer), fileSize(plain));
  std::printf("ratio tiffcp / ours: %.2f (goal >= 1), load average %.2f\n", a > 0 ? b / a : 0, load[0]);
  return 0;
}
