// Trajectory files: opening with the header, the frames, and store frame
// with the trajectory the shell keeps open between commands. Every write
// goes through the descriptor, so the stream efopen gave never buffers
// bytes of its own.
#include "engine/projectfile/trajectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/maps/trajcheck.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/outfile.h"
#include "engine/projectfile/records.h"
#include "engine/projectfile/recstack.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/filehelp.h"

namespace trajectory {


// The bits of the atom's variables taking part: 1 bond length, 2 bond
// angle, 4 torsion.
int taking(const S_AT* a, uint32_t mask) {
  if (!a->vk) return 0;
  return ((a->vk->bMask & mask) ? 1 : 0) | ((a->vk->aMask & mask) ? 2 : 0) | ((a->vk->tMask & mask) ? 4 : 0);
}

// The terms the conditions block lists (recstack.h), in the same order.
bool termListed(int k) { return sh->terms && sh->terms[k].active && sh->terms[k].code; }

std::vector<int32_t> variableMap(const S_OB* ob, uint32_t mask, int* nvar) {
  std::vector<int32_t> words;
  int n = 0;
  eachAtom(ob, [&](const S_AT* a, int i) {
    int bits = taking(a, mask);
    if (!bits) return;
    words.push_back(static_cast<int32_t>(8LL * i + bits));
    n += (bits & 1) + (bits >> 1 & 1) + (bits >> 2 & 1);
  });
  if (nvar) *nvar = n;
  return words;
}

int activeTerms() {
  int n = 0;
  for (int k = 0; k < VK_N_TERMS; k++) n += termListed(k);
  return n;
}

std::string path(const char* name) {
  if (!finadiv(name ? name : "", &sh->fina)) return std::string();
  return finacat(&sh->fina, nullptr, ".trj");
}

void put(int fd, const RecOut& o) {
  // The frame and header writers do not look at the results of their writes.
  if (write(fd, o.b.data(), o.b.size()) < 0) return;
}

// Whether path names the file read trajectory is copying frames of: the
// same file when both exist, else the same text.
bool beingCopied(const std::string& path) {
  if (!sh->trajCopied[0]) return false;
  struct stat a, b;
  if (stat(path.c_str(), &a) == 0 && stat(sh->trajCopied, &b) == 0)
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return path == sh->trajCopied;
}

int atomsOf(const S_OB* ob) {
  int n = 0;
  eachAtom(ob, [&](const S_AT*, int) { n++; });
  return n;
}

}  // namespace trajectory

int openTrajectory(const char* name, const char* mode, FILE** file, int count, uint32_t mask) {
  using namespace trajectory;
  if (file) *file = nullptr;
  std::string p = path(name);
  if (p.empty() || !mode || !file) return 0;
  bool append = mode[0] == 'a';
  if (append && !checkTrajectory(p.c_str(), count)) return 0;
  if (beingCopied(p)) return wrer("[2837] Cannot write over the same file. Hint: indicate two filenames");
  FILE* f = efopen(p.c_str(), mode);
  if (!f) return wrer("[2838] Cannot open file \"%s\" for mode %s", p.c_str(), mode);
  if (settingOn("l_info")) wrou(" Info> trajectory will be %s\"%s\"\n", wrmowd(mode), p.c_str());
  if (!append) {
    int fd = fileno(f);
    RecOut head;
    head.i4(TRAJ_MAGIC);
    head.i4(-static_cast<long long>(count));
    put(fd, head);
    wrTermsEtc(fd);
    int nvar = 0;
    std::vector<int32_t> words = variableMap(sh->cuob, mask, &nvar);
    RecOut map;
    map.i4(nvar);
    for (int32_t w : words) map.i4(w);
    put(fd, map);
  }
  *file = f;
  return 1;
}

void add2Trajectory(int fd, uint32_t mask, double energy) {
  using namespace trajectory;
  RecOut o;
  o.f8(energy);
  for (int k = 0; k < VK_N_TERMS; k++)
    if (termListed(k)) o.f8(sh->terms[k].val);
  eachAtom(sh->cuob, [&](const S_AT* a, int) {
    int bits = taking(a, mask);
    if (bits & 1) o.f8(a->vk->bond);
    if (bits & 2) o.f8(a->vk->angle);
    if (bits & 4) o.f8(a->vk->torsion);
  });
  put(fd, o);
}

void closeTrajectory() {
  if (!sh) return;
  if (sh->trajFile) std::fclose(sh->trajFile);
  sh->trajFile = nullptr;
  sh->trajPath[0] = 0;
  sh->trajAtoms = 0;
  sh->trajFrames = 0;
}

int vkStoreFrame(const char* syntax) {
  using namespace trajectory;
  S_OB* ob = sh->cuob;
  if (!ob) return wrer("[997] wrong argument(s). %s", syntax);
  bool info = settingOn("l_info");
  if (gecmop(cm_write)) {
    // Closing never opens: a write without an open trajectory makes no file.
    std::string closed = sh->trajFile ? sh->trajPath : path(gecmst(ob->name));
    closeTrajectory();
    if (info) wrou(" Info> trajectory file '%s' closed\n", closed.c_str());
    return 1;
  }
  const char* mode = gewrmo();
  sh->wrAppend = 0;  // append and add hold for this command only
  const char* name = gecmst(ob->name);
  int atoms = atomsOf(ob);
  if (!sh->trajFile || sh->trajAtoms != atoms) {
    closeTrajectory();
    FILE* f = nullptr;
    std::string p = path(name);
    if (p.size() >= sizeof sh->trajPath || !openTrajectory(name, mode, &f, atoms, 1)) {
      if (f) std::fclose(f);
      return wrer("[997] wrong argument(s). %s", syntax);
    }
    sh->trajFile = f;
    std::memcpy(sh->trajPath, p.c_str(), p.size() + 1);
    sh->trajAtoms = atoms;
  }
  add2Trajectory(fileno(sh->trajFile), 1, 0.0);
  sh->trajFrames++;
  if (info) wrou(" Info> frame %d added to '%s' trajectory file\n", sh->trajFrames, sh->trajPath);
  return 1;
}
