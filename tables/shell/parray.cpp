// Record-level operations of parrays: item release, copy and move, the
// one-item shell parray, and the normalised chemical keys for joins.
#include "tables/shell/parray.h"

#include <cstdlib>  // for free
#include <cstring>  // for memmove

#include "base/values/kivstring.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace {

const unsigned int kFailed = static_cast<unsigned int>(-1);

int refuseOverwrite(const KivString& name, int kind) {
  return wrer("[4015] unable to overwrite VEK variable '%s' as it does not have a %s type\n",
              name.c_str(), pitemKindName(kind));
}

}  // namespace

int freeParrayItem(S_VAPTAY* p, int index) {
  if (p && p->pt && index >= 0 && index < p->size && p->pt[index]) {
    pitem_free(p->itemKind, p->pt[index]);
    p->pt[index] = nullptr;
  }
  return 1;
}

int freeParray(S_VAPTAY* p) {
  if (!p) return 1;
  for (int i = 0; p->pt && i < p->size; i++) freeParrayItem(p, i);
  p->size = 0;
  p->collection = nullptr;
  free(p->pt);
  p->pt = nullptr;
  free(p->album);
  p->album = nullptr;
  p->related = nullptr;
  free(p->positions);
  p->positions = nullptr;
  return 1;
}

void* copyParrayItem(const S_VAPTAY* p, int index) {
  if (!p || !p->pt || index < 0 || index >= p->size) return nullptr;
  return pitem_make_copy(p->itemKind, p->pt[index]);
}

int moveParrayItem(S_VAPTAY* p, int from, int to) {
  if (!p || !p->pt || from < 0 || from >= p->size || to < 0 || to >= p->size) return 0;
  void* item = p->pt[from];
  if (from < to)
    memmove(p->pt + from, p->pt + from + 1, sizeof(void*) * static_cast<size_t>(to - from));
  else if (to < from)
    memmove(p->pt + to + 1, p->pt + to, sizeof(void*) * static_cast<size_t>(from - to));
  p->pt[to] = item;
  return 1;
}

unsigned int makeShellParray1(void* item, int kind, const KivString& name, unsigned int flags) {
  int index = -1;
  int type = fnimna(name.c_str(), &index);
  if (type == WD_PARRAY) {
    if (sh->vaptay[index].itemKind != kind) return refuseOverwrite(name, kind), kFailed;
    dtParray(index);
    // A deletion refused (a system variable, a global inside a function)
    // keeps the old items: nothing is overwritten then.
    if (fnimna(name.c_str(), &index) == WD_PARRAY) return kFailed;
  } else if (type != WD_UNKNOWN && type != WD_INTCONST && type != WD_REALCONST) {
    return refuseOverwrite(name, kind), kFailed;
  }
  if (!mkshva(name.c_str(), WD_PARRAY, &index)) {
    wrer("[3888] can not create %s variable %s", pitemKindName(kind), name.c_str());
    return kFailed;
  }
  S_VAPTAY* p = &sh->vaptay[index];
  p->itemKind = kind;
  if (!NRENEW(p->pt, void*, static_cast<long long>(p->size) + 1)) return kFailed;
  p->pt[p->size++] = item;
  p->flags |= flags;
  return static_cast<unsigned int>(index);
}

S_VAPTAY* prepareParray(const S_VAPTAY* p, int) {
  if (!p || p->itemKind != PT_MOL) return nullptr;
  const S_TABLE_CHEMISTRY* chem = tableChemistry();
  if (!chem || !chem->joinKey) return notSupported(), nullptr;  // programs without the chemistry
  S_VAPTAY* keys = mkbfptay(p->size, PT_MOL);
  for (int i = 0; keys && p->pt && i < p->size; i++)
    if (p->pt[i]) keys->pt[i] = chem->joinKey(p->pt[i]);
  return keys;
}
