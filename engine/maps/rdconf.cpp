// read conf: the header is checked against the object and the index, then
// the file is decoded by the stack reader into a stack of its own, and the
// chosen conformation is loaded from there (free flags set aside and given
// back by the conformation loader).
#include "engine/maps/rdconf.h"

#include <cstdlib>

#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/maps/rdstack.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/bincursor.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/delparts.h"

namespace rdconf {

int atoms(const S_OB* ob) {
  int n = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next) n++;
  return n;
}

// The header against the object; the wanted index (best for -1) in
// *index. 1, or 0 after the message.
int header(BinCursor c, int* index) {
  int magic = c.i4();
  if (!c.ok || magic < 66666 || magic > 66669) return wrer("[2411] this file does not contain VEK conformational stack");
  c.i4();  // the current conformation
  int best = c.i4();
  int count = c.i4();
  c.i4();  // the first of the latest run
  int signedAtoms = c.i4();
  if (!c.ok) return 0;
  if (*index == -1) *index = best;
  if (*index < 0 || *index >= count) return wrer("[2412] conf number out of range [1:%d]", count);
  int nat = atoms(sh->cuob);
  if (signedAtoms != nat && signedAtoms != -nat) return wrer("[2413] this stack is not compatible with current object");
  return 1;
}

// Reads and loads; 1, or 0 after the messages of the failure.
int load(int index) {
  const char* bytes = sh->gbfipo;
  long long n = sh->gbfiln - (sh->gbfipo - sh->gbfibf);
  BinCursor c{reinterpret_cast<const unsigned char*>(bytes), reinterpret_cast<const unsigned char*>(bytes) + n};
  if (!header(c, &index)) return 0;
  S_AK stack{};
  if (!rdStackBytes(&stack, bytes, n, RS_QUIET)) return 0;
  int ok = loadConf(&stack, index, CONF_NO_REDRAW);
  dtStack(&stack);
  if (!ok) return 0;
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  return index + 1;
}

}  // namespace rdconf

int rdConf(const char* file, int index) {
  if (!sh->cuob) return wrer("[2764] object not found. Command skipped");
  if (!vkuopen(UOPEN_BINARY, file, nullptr, ".cnf", nullptr, "stack file")) return 0;
  int loaded = rdconf::load(index);
  if (!loaded) {
    wrer("[3610] while reading stack conformation from file %s", file);
    bclose(0, nullptr);
    return 0;
  }
  return bclose(0, " Info> stack conformation #%d loaded from %s", loaded, file);
}
