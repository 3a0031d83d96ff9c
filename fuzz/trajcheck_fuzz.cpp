// Fuzz harness of the trajectory append check: the input is the file, the
// current object two atoms with two free variables. A file the check
// accepts must still be accepted after a frame was appended to it, so the
// check and the frame writer agree on the frame size.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/maps/trajcheck.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/trajectory.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/objects/model/seltree.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

enum { VW = 0, EL = 3 };

void start() {
  if (!vkbfuzz::startQuietShell()) return;
  S_OB* ob = seltree::addObject("two", 0, {seltree::Mol{"m", {seltree::Res{"gly", 1, {"n", "ca"}}}}});
  seltree::atomAt(ob, 0)->vk->tMask = 1;
  seltree::atomAt(ob, 1)->vk->bMask = 1;
}

// The terms active before each input: the check may change them.
void activeTerms() {
  for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = k == VW || k == EL;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  start();
  activeTerms();
  std::string path = vkbfuzz::homeDir() + "seed.trj";
  FILE* f = nullptr;
  if (!openTrajectory(path.c_str(), "wb", &f, 2, 1)) abort();
  for (int i = 0; i < 2; i++) add2Trajectory(fileno(f), 1, i);
  std::fclose(f);
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) abort();
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
  std::fclose(in);
  out.add("two_frames", bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  start();
  activeTerms();
  std::string path = vkbfuzz::homeDir() + "in.trj";
  vkbfuzz::writeFile(path, data, size);
  if (checkTrajectory(path.c_str(), 2)) {
    FILE* f = nullptr;
    if (!openTrajectory(path.c_str(), "ab", &f, 2, 1)) abort();
    add2Trajectory(fileno(f), 1, 0.5);
    std::fclose(f);
    if (!checkTrajectory(path.c_str(), 2)) abort();
  }
  return 0;
}
