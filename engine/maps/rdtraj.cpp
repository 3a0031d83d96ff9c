// read trajectory and load frame on the shared trajectory reader: the
// messages of each command from the reader's results, the object rebuilt
// from the loaded values, and the frame copy of read trajectory ... write.
#include "engine/maps/rdtraj.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/maps/trajfile.h"
#include "engine/objects/build/ictree.h"  // vkge, vkcoat
#include "engine/objects/model/objtree.h"
#include "engine/sequence/analysis/dssp.h"  // mkdssp
#include "engine/projectfile/outfile.h"           // gewrmo
#include "engine/projectfile/trajectory.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace rdtraj {

const char* const kSyntax =
    "Syntax:\n read trajectory [ <s_movFileNameRoot> ]\n read trajectory [ <s_trj1> ] write <s_trj2> [append] "
    "{<i_fromFrame> <i_toFrame> | <I_frames> } \n";

const double kShownMax = 99999.99;  // the widest value the frame line shows

double shown(double v) { return v > kShownMax ? kShownMax : v; }

int atomsOf(const S_OB* ob) {
  int n = 0;
  for (const S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next) n++;
  return n;
}

// Copies s into a shell name field; a name that does not fit leaves it
// empty, so no shortened name ever stands for another file.
template <size_t N>
void keep(char (&to)[N], const std::string& s) {
  if (s.size() >= N) {
    to[0] = 0;
    return;
  }
  std::memcpy(to, s.c_str(), s.size() + 1);
}

void redisplay() {
  if (!sh->graphicsActive) return;
  compileLists(0xf7fff, 0);
  vkRedraw(1);
}

// The "func" total of the term table.
S_TERM* funcTerm() {
  for (int k = 0; sh->terms && k < VK_N_TERMS; k++)
    if (sh->terms[k].code && !std::strcmp(sh->terms[k].code, "func")) return &sh->terms[k];
  return nullptr;
}

// The free variables of the current object, counted as the writer counts
// the ones taking part.
int freeCount() {
  int n = 0;
  trajectory::variableMap(sh->cuob, 1, &n);
  return n;
}

// The system error text after a message ending in "$".
void systemError(int err) { std::fprintf(sh->fper ? sh->fper : stderr, "%s\n", std::strerror(err)); }

int misfit() { return wrer("[2433] free variables don't fit. Maybe you should first  read movie  ?"); }

int readFailure(TrajIn& t) {
  trajClose(t);
  return wrer("[2429] while reading trajectory from file \"%s\"", t.path.c_str());
}

// read trajectory ... write: the listed frames copied as raw bytes into
// the output trajectory, in list order.
int copyFrames(TrajIn& t) {
  // The writer refuses this file from now on, until another is copied.
  keep(sh->trajCopied, t.path);
  sh->trajCurrent[0] = 0;
  if (!sh->trajCopied[0]) return readFailure(t);
  const char* mode = gewrmo();
  sh->wrAppend = 0;  // append holds for this command only
  const char* out = gecmst(sh->cuob->name);
  S_VAIIAY* frames = gecmiiay();
  if (!frames) {
    trajClose(t);
    return wrer(
        "[2428] \"read trajectory ... write ...\" takes iarray of frame #'s now\n Hint> use Count(i1,i2) instead of "
        "i1,i2");
  }
  for (int i = 0; i < frames->size; i++)
    if (frames->pt[i] < 1 || frames->pt[i] > t.frames) return readFailure(t);
  FILE* f = nullptr;
  if (!openTrajectory(out, mode, &f, atomsOf(sh->cuob), 1)) {
    trajClose(t);
    return 0;
  }
  // A frame is no larger than the file once one is listed.
  std::vector<char> b(static_cast<size_t>(frames->size > 0 ? t.frameSize : 0));
  for (int i = 0; i < frames->size; i++) {
    if (!trajSeek(t, frames->pt[i]) || !trajFrameBytes(t, b.data())) {
      std::fclose(f);
      return readFailure(t);
    }
    // The writer's own frames go out unchecked the same way.
    if (write(fileno(f), b.data(), b.size()) < 0) break;
  }
  std::fclose(f);
  trajClose(t);
  if (settingOn("l_info")) wrou(" Info> %d frames written to the new trajectory\n", frames->size);
  return 1;
}

}  // namespace rdtraj

int rdTrajectory(const char* file) {
  using namespace rdtraj;
  if (vknoob()) return 0;
  S_OB* ob = sh->cuob;
  bool write = gecmop(cm_write);
  std::string path = trajectory::path(file ? file : ob->name);
  TrajIn t;
  if (path.empty() || !trajOpen(t, path.c_str())) {
    if (t.refused) return 0;
    if (t.statFailed) {
      int err = errno;
      wrer("[2425] cannot stat file %s : $", path.c_str());
      systemError(err);
      std::fprintf(sh->fper ? sh->fper : stderr, "%s", kSyntax);
      return readFailure(t);
    }
    if (sh->userInterrupt) return wrer("Interrupted");
    return wrer("trajectory file \"%s\" not found", path.c_str());
  }
  int count = atomsOf(ob);
  int h = trajHeader(t, count);
  if (h == TRAJ_BAD_MAGIC) {
    trajClose(t);
    return wrer("[2426] file '%s' does not contain VEK trajectory. %s", path.c_str(), kSyntax);
  }
  if (h == TRAJ_BAD_ATOMS) {
    trajClose(t);
    return wrer("[2427] number of atoms of this trajectory (%d) does not fit current object (%d). %s",
                std::abs(t.atoms), count, kSyntax);
  }
  if (h == TRAJ_BAD_TERMS) {
    trajClose(t);
    return 0;
  }
  if (h != 1) return readFailure(t);
  if (t.texts && settingOn("l_info")) {
    wrou(" Info> trajectory was recorded under the following conditions:\n");
    for (const std::string& s : t.items) wrou("%s\n", s.c_str());
  }
  if (trajFreeFromMap(t, ob) != 1) return readFailure(t);
  trajCount(t);
  sh->trajNofFrames = t.frames;
  if (t.partial && settingOn("l_warn")) wrwarn(" Warning> [274] partial frame appears to be in the end\n");
  if (write) return copyFrames(t);
  double energy = 0;
  std::vector<double> terms, values;
  if (!trajSeek(t, 1) || !trajFrame(t, &energy, &terms, &values)) return readFailure(t);
  trajClose(t);
  trajSetTerms(terms);
  trajSetValues(ob, values);
  if (!vkge()) return 0;
  vkcoat();
  redisplay();
  keep(sh->trajCurrent, path);
  if (settingOn("l_info")) wrou(" Info> %d frames found in the trajectory \"%s\"\n", t.frames, path.c_str());
  return 1;
}

int vkReadTrajectory() {
  if (vknoob()) return 0;
  // Only a string before write names the input; one after it the output.
  bool input = false;
  for (const S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type == WD_COMMAND && w->code == cm_write) break;
    if (w->type == WD_STRCONST) {
      input = true;
      break;
    }
  }
  const char* file = input ? gecmst(nullptr) : nullptr;
  return rdTrajectory(file);
}

int loadFrame(int k, unsigned long long flags, const char* file) {
  using namespace rdtraj;
  if (vknoob()) return 0;
  S_OB* ob = sh->cuob;
  std::string path = trajectory::path(file ? file : sh->trajCurrent[0] ? sh->trajCurrent : ob->name);
  TrajIn t;
  auto failed = [&]() {
    trajClose(t);
    return wrer("[2434] while loading frame %d from the file \"%s\"", k, path.c_str());
  };
  if (path.empty() || !trajOpen(t, path.c_str())) {
    if (t.refused) return 0;
    if (t.statFailed) {
      int err = errno;
      wrer("[2430] cannot stat file %s : $", path.c_str());
      systemError(err);
      return failed();
    }
    if (sh->userInterrupt) return wrer("Interrupted");
    return wrer("file \"%s\" not found", path.c_str());
  }
  int h = trajHeader(t, atomsOf(ob));
  if (h == TRAJ_BAD_MAGIC || h == TRAJ_BAD_ATOMS || h == TRAJ_BAD_TERMS) trajClose(t);
  if (h == TRAJ_BAD_MAGIC) return wrer("[2431] this file does not contain VEK movie");
  if (h == TRAJ_BAD_ATOMS) return wrer("[2432] number of atoms indicated in this movie does not fit current object");
  if (h == TRAJ_BAD_TERMS) return 0;
  if (h != 1) return failed();
  if (t.nvar != freeCount()) {
    trajClose(t);
    return misfit();
  }
  int m = trajSkipMap(t);
  if (m == TRAJ_BAD_MAP) {
    trajClose(t);
    return misfit();
  }
  if (m != 1) return failed();
  trajCount(t);
  sh->trajNofFrames = t.frames;
  if (t.partial && settingOn("l_warn")) wrwarn(" Warning> [275] partial frame appears to be in the end\n");
  // A file without a whole frame is damaged.
  int chosen = k < 1 ? 1 : k > t.frames ? t.frames : k;
  double energy = 0;
  std::vector<double> terms, values;
  if (t.frames < 1 || !trajSeek(t, chosen) || !trajFrame(t, &energy, &terms, &values)) return failed();
  trajClose(t);
  if (S_TERM* func = funcTerm()) func->val = energy;
  trajSetTerms(terms);
  trajSetValues(ob, values);
  if (!vkge()) return 0;
  vkcoat();
  // The assignment's failure leaves the frame loaded.
  if (flags & FRAME_SSTRUCTURE) mkdssp(ob, 1, 0);
  redisplay();
  if (settingOn("l_info")) {
    if (t.texts) {
      for (int j = 0; sh->terms && j < VK_N_TERMS; j++)
        if (sh->terms[j].active && sh->terms[j].code) wrou(" %s %9.2f", sh->terms[j].code, shown(sh->terms[j].val));
      wrou("\n");
    }
    wrou(" Info> Frame #%d of %d (energy= %.2f) loaded from the movie \"%s\"\n", chosen, t.frames, shown(energy),
         path.c_str());
  }
  keep(sh->trajCurrent, path);
  return 1;
}
