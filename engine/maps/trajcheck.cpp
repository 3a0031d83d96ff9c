// The append check of trajectories on the shared reader: the header is read
// field by field, so a file of many frames costs no more than its header
// and its size.
#include "engine/maps/trajcheck.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/maps/trajfile.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/trajectory.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace trajcheck {

int corrupt(const char* path) { return wrer("[2422] cannot append: movie \"%s\" is corrupt", path); }

int differ(const char* path) { return wrer("[2421] cannot append to file \"%s\": free variables differ", path); }

// The map against the object's free variables: an atom the current word
// names has free exactly the variables of its bits; the walk ends when
// the free ones counted reach nfree. 1 alike, 0 differing, -1 the file
// ended.
int sameMap(TrajIn& t, const S_OB* ob, int nfree) {
  int n = 0, i = 0;
  int32_t w = 0;
  if (nfree > 0 && !trajWord(t, &w)) return -1;
  bool same = true;
  for (const S_ML* ml = ob ? ob->firstMol : nullptr; ml && n < nfree && same; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re && n < nfree && same; re = re->next)
      for (const S_AT* a = re->firstAtom; a && a->re == re && n < nfree && same; a = a->next, i++) {
        if (w >= 8LL * (i + 1)) continue;
        bool b1 = a->vk && (a->vk->bMask & 1), b2 = a->vk && (a->vk->aMask & 1), b4 = a->vk && (a->vk->tMask & 1);
        same = b1 == ((w & 1) != 0) && b2 == ((w & 2) != 0) && b4 == ((w & 4) != 0);
        n += b1 + b2 + b4;
        if (same && n < nfree && !trajWord(t, &w)) return -1;
      }
  return same && n == nfree;
}

int check(TrajIn& t, const char* path, int count) {
  int h = trajHeader(t, count);
  if (h == TRAJ_BAD_MAGIC) return wrer("[2418] cannot append: file \"%s\" does not contain VEK movie", path);
  if (h == TRAJ_BAD_ATOMS) return wrer("[2419] cannot append to file \"%s\": wrong number of atoms", path);
  if (h == TRAJ_BAD_TERMS) return 0;
  if (h != 1) return corrupt(path);
  if (t.texts && settingOn("l_info")) {
    wrou(" Info> trajectory was recorded under the following conditions:\n");
    for (const std::string& s : t.items) wrou("%s\n", s.c_str());
  }
  int nfree = 0;
  trajectory::variableMap(sh->cuob, 1, &nfree);
  if (t.nvar != nfree) return differ(path);
  int same = sameMap(t, sh->cuob, nfree);
  if (same < 0) return corrupt(path);
  if (!same) return differ(path);
  trajCount(t);
  if (t.partial) return wrer("[2420] cannot append to file \"%s\": partial frame in the end", path);
  return 1;
}

}  // namespace trajcheck

int checkTrajectory(const char* path, int count) {
  TrajIn t;
  if (!path) return 0;
  if (!trajOpen(t, path)) {
    if (t.refused) return 0;
    if (!t.statFailed) return wrer("[2416] cannot append: file \"%s\" not found", path);
    int err = errno;
    wrer("[2417] cannot stat file %s : $", path);
    std::fprintf(sh->fper ? sh->fper : stderr, "%s\n", std::strerror(err));
    return trajcheck::corrupt(path);
  }
  int ok = trajcheck::check(t, path, count);
  trajClose(t);
  return ok;
}
