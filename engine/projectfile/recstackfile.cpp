// The stack file and the variable file: their names, the overwrite
// question of efopen, and the lines of the marked variables.
#include "engine/projectfile/recstackfile.h"

#include <cstdio>
#include <string>

#include "engine/objects/build/objnames.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/records.h"
#include "engine/projectfile/recstack.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/filehelp.h"

namespace recstackfile {

// name with its extension replaced by ext.
std::string withExtension(const char* name, const char* ext) {
  // The parts go through the shell's shared sh->fina, so each call overwrites what an earlier one
  // left there. "run.dat" with ".cnf" becomes "run.cnf"; an empty result means the name could not
  // be split, and the callers give up on it.
  if (!finadiv(name, &sh->fina)) return std::string();
  sh->fina.ext = "";
  return finacat(&sh->fina, "", ext);
}

// Each slot is one bit in the three masks, and one mark in any of them is enough. An atom without
// a vk record holds no marks.
bool marks(const S_AT* a, unsigned bit) {
  return a->vk && ((a->vk->tMask | a->vk->aMask | a->vk->bMask) & bit);
}

}  // namespace recstackfile

int wrStack(const char* name, int compress) {
  using namespace recstackfile;
  // Tested before the file is opened, so an empty stack leaves an existing file untouched. It
  // still returns 1.
  if (!sh->ak || sh->ak->count <= 0 || !sh->ak->data) {
    if (settingOn("l_warn")) wrou(" Warning> [339] Stack is empty, nothing to save.\n");
    return 1;
  }
  std::string path = withExtension(name ? name : "", ".cnf");
  if (path.empty()) return 0;
  FILE* f = efopen(path.c_str(), "wb");
  if (!f) return 0;
  RecOut o;
  int differences = 0;
  stackBytes(o, sh->ak, compress, &differences);
  size_t written = std::fwrite(o.b.data(), 1, o.b.size(), f);
  (void)written;  // write errors of the stack form are not detected
  std::fclose(f);
  int n = sh->ak->count;
  if (settingOn("l_info"))
    wrou(" Info> %d stack conformation%s saved to %s [%d compressed]\n", n, n == 1 ? "" : "s", path.c_str(),
         differences);
  return 1;
}

int wrVariable(int slot) {
  using namespace recstackfile;
  if (vknoob()) return 0;
  // The range check must come before the shift: slot 3 gives the bit 8, and 31 is the highest bit
  // of the mask.
  if (slot < 0 || slot > 31) return wrer("[2856] empty selection");
  unsigned bit = 1u << slot;
  // This first pass runs before any file is opened, so an empty selection creates or truncates
  // nothing. It also finds the object whose name serves when the command gives none.
  S_OB* first = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !first; ob = ob->next) {
    if (ob->type != 0) continue;
    for (const S_AT* a = obFirstAtom(ob); a && !first; a = a->next)
      if (marks(a, bit)) first = ob;
  }
  if (!first) return wrer("[2856] empty selection");
  bool append = gecmop(cm_append) || gecmop(cm_add);
  const char* given = gecmst(nullptr);
  std::string path = withExtension(given ? given : first->name, ".var");
  if (path.empty()) return 0;
  FILE* f = efopen(path.c_str(), append ? "a" : "w");
  if (!f) return 0;
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
      // One atom can give up to three lines. An atom marked in tMask and bMask adds 2 to n, so n
      // counts variables and not atoms; the closing "end" is not counted.
      if (!a->vk) continue;
      if (a->vk->tMask & bit) std::fprintf(f, "%s\n", tost(a, 1)), n++;
      if (a->vk->aMask & bit) std::fprintf(f, "%s\n", apst(a, 1)), n++;
      if (a->vk->bMask & bit) std::fprintf(f, "%s\n", blst(a, 1)), n++;
    }
  }
  std::fputs("end\n", f);
  std::fclose(f);
  if (settingOn("l_info")) wrou(" Info> %d variables saved to %s\n", n, path.c_str());
  return 1;
}
