// The small forms of the set command that the dispatcher does itself.
#include "engine/objects/commands/setinline.h"

#include <unistd.h>  // for getcwd

#include <cerrno>
#include <cstdio>   // for stdout, stderr
#include <cstring>  // for strerror, strncpy

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/seqcomplement.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // vkRedraw, vkSetLight
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"       // settingOn, settingInteger, setSettingLogical
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // setShellDirectory
#include "engine/util/random.h"

namespace setinline {

int wrongArguments() { return wrer("[2570] wrong arguments of  %s  command", "set"); }

// A chain that starts with an amino acid, or with a terminal group before
// one: the molecules that carry a database name.
bool aminoChain(const S_ML* ml) {
  const S_RE* first = ml->firstRes;
  auto amino = [](const S_RE* re) { return re && re->rety && re->rety->classIndex == 0; };
  return amino(first) || (first && amino(first->next));
}

}  // namespace setinline

int vkSetDirectory() {
  const char* dir = gecmst("");
  if (!dir[0]) return wrer("[2566] Syntax: set directory s_newCurrentDir");
  // One process serves every viewer of the browser: a page never moves
  // the directory, and the user's set directory moves this shell's only.
  if (pageInput()) return wrer(PAGE_SETTING_REFUSED, "set directory");
  if (!setShellDirectory(dir)) {
    const int err = errno;
    wrer("[2567] Unable to change directory to %s : $", dir);
    std::fprintf(sh->fper ? sh->fper : stderr, "%s\n", std::strerror(err));
    return 0;
  }
  if (settingOn("l_info")) {
    char now[1025] = "";
    if (!getcwd(now, sizeof now)) now[0] = 0;
    wrou(" Info> current directory is set to %s\n", now);
  }
  return 1;
}

int vkSetError() {
  sh->lastErrorCode = 1;
  return 1;
}

int vkSetOutput() {
  const bool error = gecmop(cm_error) != 0, off = gecmop(cm_off) != 0, out = gecmop(cm_stdout) != 0;
  if (!error && !out) return 1;
  setSettingLogical("l_bufferedOutput", 0);
  sh->fpou = error || off ? stderr : stdout;
  sh->fper = stderr;
  return 1;
}

int vkSetPipe() {
  setSettingLogical("l_bufferedOutput", 0);
  sh->fpou = stderr;
  sh->fper = stderr;
  return 1;
}

int vkSetRandomize() {
  seedRandom(gecmii(static_cast<int>(settingInteger("randomSeed", 0))));
  return 1;
}

int vkSetReflection() {
  const char* light = gecmst(nullptr);
  vkSetLight(light, gecmdb(-1));
  if (sh->graphicsActive) vkRedraw(1);
  return 1;
}

int vkSetReverse() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) w = gecmar(WD_SEQUENCE);
  if (!w || !w->value) return setinline::wrongArguments();
  complementInplace(static_cast<S_VASE*>(w->value));
  return 1;
}

int vkSetSwiss() {
  const int slot = gecmsl(0);
  const S_VASTAY* names = gecmstay();
  if (names && names->size < 1) names = nullptr;
  const char* one = names ? nullptr : gecmst(nullptr);
  if (!names && !one) return 1;
  const uint32_t bit = slotBit(slot);
  int k = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !setinline::aminoChain(ml)) continue;
      const char* name = one;
      if (names) {
        if (k >= names->size) return 1;  // the rest keep their names
        name = names->pt[k++];
      }
      std::memset(ml->markP, 0, sizeof ml->markP);
      std::strncpy(ml->markP, name ? name : "", 11);
    }
  }
  return 1;
}

int vkSetMap() {
  if (!sh->currentMap) return wrer("[2610] no maps loaded/created");
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  if (!w || !w->value) return wrer("[2611] no map selected");
  sh->currentMap = static_cast<S_VAMP*>(w->value);
  return 1;
}
