// Fuzz harness of the shared trajectory reader: the input is the file, the
// current object three atoms. The header, the map walks of read
// trajectory and load frame, the frame count and the frames must stay
// inside the file; after the map walk the object's free variables take
// exactly a frame's values.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/maps/trajfile.h"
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

enum { VW = 0, EL = 3, ATOMS = 3 };

S_OB* object = nullptr;

void start() {
  if (!vkbfuzz::startQuietShell()) return;
  if (!object)
    object = seltree::addObject("three", 0, {seltree::Mol{"m", {seltree::Res{"gly", 1, {"n", "ca", "c"}}}}});
}

// The object's free variables before each input: the torsion of the
// first atom, bond length and torsion of the third; the terms vw and el.
void reset() {
  for (int i = 0; i < ATOMS; i++) {
    S_VK* v = seltree::atomAt(object, i)->vk;
    v->bMask = v->aMask = v->tMask = 0;
  }
  seltree::atomAt(object, 0)->vk->tMask = 1;
  seltree::atomAt(object, 2)->vk->bMask = seltree::atomAt(object, 2)->vk->tMask = 1;
  for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = k == VW || k == EL;
}

// The frames after a header: every one read lies inside the file.
void frames(TrajIn& t, bool values) {
  trajCount(t);
  if (t.start + static_cast<long long>(t.frames) * t.frameSize > t.size) abort();
  std::vector<double> terms, vals;
  double e;
  for (int k : {1, 2, t.frames, t.frames + 1, 0}) {
    int sought = trajSeek(t, k);
    if (sought != (k >= 1 && k <= t.frames)) abort();
    if (!sought) continue;
    if (!trajFrame(t, &e, &terms, &vals)) abort();
    if (static_cast<int>(terms.size()) != t.nterms || static_cast<int>(vals.size()) != t.nvar) abort();
    if (!values) continue;
    trajSetValues(object, vals);
    std::vector<double> back = trajGetValues(object);
    if (back.size() != vals.size()) abort();
    if (!vals.empty() && std::memcmp(back.data(), vals.data(), 8 * vals.size()) != 0) abort();
  }
}

void readAs(const std::string& path, bool freeFromMap) {
  reset();
  TrajIn t;
  if (!trajOpen(t, path.c_str())) return;
  if (trajHeader(t, ATOMS) == 1) {
    int r = freeFromMap ? trajFreeFromMap(t, object) : trajSkipMap(t);
    if (r == 1) {
      if (freeFromMap) {
        int n = 0;
        trajectory::variableMap(object, 1, &n);
        if (n != t.nvar) abort();
      }
      frames(t, freeFromMap);
    }
  }
  trajClose(t);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  start();
  reset();
  std::string path = vkbfuzz::homeDir() + "seed.trj";
  FILE* f = nullptr;
  if (!openTrajectory(path.c_str(), "wb", &f, ATOMS, 1)) abort();
  for (int i = 0; i < 3; i++) add2Trajectory(fileno(f), 1, i);
  std::fclose(f);
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) abort();
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
  std::fclose(in);
  out.add("three_frames", bytes);
  out.add("partial_frame", bytes + std::string(12, '\0'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  start();
  std::string path = vkbfuzz::homeDir() + "in.trj";
  vkbfuzz::writeFile(path, data, size);
  readAs(path, true);
  readAs(path, false);
  return 0;
}
