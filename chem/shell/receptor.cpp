// The receptor objects of LIGAND.receptor and the grid layers their
// conformations form: the receptor text, layer numbering and lookup,
// loading a layer with its display update, the values of all layers, and
// storing coordinate vectors into a stack.
#include "chem/shell/receptor.h"

#include <cstdlib>
#include <cstring>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/objects/build/ictree.h"     // vkge, dropVariableTree
#include "engine/objects/build/objnames.h"   // obst
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_mute
#include "engine/projectfile/display_services.h"  // gf_ascend
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/delparts.h"  // dtStack
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // NEW0
#include "tables/shell/pitem.h"

namespace receptor {

typedef NumVector<double> RVector;

const double kDegrees = 57.29577951308232;

// The layers an object contributes: its stack's conformations, or 1
// without a stack; -1 when the stack header cannot be read.
int layersOf(S_OB* ob) {
  if (!ob->storedStack) return 1;
  // An unpacked stack answers without being packed first.
  if (const S_AK* unpacked = ob->storedStack->stack) return unpacked->count;
  S_AK header{};
  if (!readStackHeader(ob, &header)) return -1;
  return header.count;
}

// The layers an object contributes where an unreadable header counts 1.
int layersOrOne(S_OB* ob) {
  int n = layersOf(ob);
  return n < 0 ? 1 : n;
}

bool named(const GVector<KivString>& names, const char* name) {
  for (int i = 0; i < names.size(); i++)
    if (!std::strcmp(names[i].c_str(), name)) return true;
  return false;
}

GVector<S_OB*> markedObjects(int slot) {
  GVector<S_OB*> list;
  if (slot < 0 || slot > 31) return list;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & slotBit(slot)) list.append(ob);
  return list;
}

// The object of the list holding layer and the conformation in it.
bool holder(const GVector<S_OB*>& list, int layer, S_OB** object, int* conf) {
  if (layer < 0) return false;
  int sum = 0;
  for (int i = 0; i < list.size(); i++) {
    int n = layersOf(list[i]);
    if (n < 0) return false;
    if (layer < sum + n) {
      if (object) *object = list[i];
      if (conf) *conf = list[i]->storedStack ? layer - sum : -1;
      return true;
    }
    sum += n;
  }
  return false;
}

bool hasTag(const S_OB* ob, const char* tag) { return ob->extra && ob->extra->fields.contains(KivString(tag)); }

// Makes ob current; a VEK object gets its internal coordinates from its
// Cartesian ones, as the variable tree belongs to the current object.
void makeCurrent(S_OB* ob) {
  if (sh->cuob == ob) return;
  sh->cuob = ob;
  if (ob && ob->type == 0) vkge();
}

int currentPlane() { return sh->ext && sh->ext->gfPlane > 0 && sh->ext->gfPlane < 8 ? sh->ext->gfPlane : 0; }
unsigned planesOn() { return sh->ext ? sh->ext->gfPlanesOn : 1u; }

// The selected, non-virtual atoms of the loaded object are shown.
void showLoaded(S_OB* ob) {
  int plane = currentPlane();
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (isVirtual(a) || !(a->selMask & 1u)) continue;
    a->dsw[0] |= 1u;
    a->dsw[plane] |= 1u;
  }
  gf_ascend(1u, ob);
}

// The selected, non-virtual atoms of another receptor object lose every
// representation on the shown planes.
void hideOther(S_OB* ob) {
  unsigned on = planesOn();
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (isVirtual(a) || !(a->selMask & 1u)) continue;
    for (int k = 0; k < 8; k++) {
      if (!(on & (1u << k))) continue;
      a->dsw[k] &= ~0x7fffu;
      if (a->re) a->re->dsw[k] &= ~0xf0000u;
    }
  }
  gf_ascend(1u, ob);
}

// The unpacked conformations of the object's stored stack. Layers are
// switched often and a packed stack can only be unpacked whole, so the
// first load keeps the unpacked copy in the stack record beside its bytes;
// it goes when the stack is replaced or deleted. Null (after a report
// when asked) when the stack cannot be loaded.
S_AK* unpackedStack(S_OB* ob, bool report) {
  S_COMPRESSED_AK* record = ob->storedStack;
  if (record->stack) return record->stack;
  S_AK* stack = NEW0(S_AK);
  if (!stack || !loadStackFromOb(ob, stack, KF_mute)) {
    if (stack) dtStack(stack);
    std::free(stack);
    if (report) wrer("cannot load stack for %s\n", obst(ob));
    return nullptr;
  }
  record->stack = stack;
  return stack;
}

// Loads conformation c of the object's stack; 1, or 0 after a report.
int loadInto(S_OB* ob, int c, int layer) {
  S_AK* stack = unpackedStack(ob, true);
  if (!stack) return 0;
  S_OB* before = sh->cuob;
  makeCurrent(ob);
  unsigned long long flags = sh->ak ? static_cast<unsigned long long>(sh->ak->flags) & AK_MASKS : 0ULL;
  int r = loadConf(stack, c, flags);
  makeCurrent(before);
  // A tree built for ob must not serve a current object of another kind.
  if (ob->type == 0 && before != ob && (!before || before->type != 0)) dropVariableTree(ob);
  if (!r) return wrer("cannot load conf %d for %s\n", layer + 1, obst(ob));
  // Packed bytes keep the current conformation in their header; a stack
  // not packed yet carries it itself.
  if (ob->storedStack->bytes) updateStackHeaderInOb(ob, stack);
  return 1;
}

bool appendValues(GVector<double>& values, S_OB* ob) {
  if (!ob->storedStack) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      double t = a->vk ? a->vk->torsion : 0, g = a->vk ? a->vk->angle : 0, b = a->vk ? a->vk->bond : 0;
      values.append(t * kDegrees);
      values.append(g * kDegrees);
      values.append(b);
    }
    return true;
  }
  const S_AK* stack = unpackedStack(ob, false);
  if (!stack) return false;
  size_t stride = static_cast<size_t>(stack->blocks) * CF_BLOCK;
  for (int k = 0; k < stack->count && stack->data; k++) {
    const unsigned char* cf = static_cast<const unsigned char*>(stack->data) + static_cast<size_t>(k) * stride;
    for (int j = 0; j < 3 * stack->nAtoms && CF_HEADER + 8 * static_cast<size_t>(j + 1) <= stride; j++) {
      double v;
      std::memcpy(&v, cf + CF_HEADER + 8 * static_cast<size_t>(j), sizeof v);
      values.append(v);
    }
  }
  return true;
}

int atomsOf(const S_OB* ob) {
  int n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

}  // namespace receptor

using namespace receptor;

GVector<KivString> splitObjSelection(const char* text) {
  GVector<KivString> names;
  const char* dot = text ? std::strchr(text, '.') : nullptr;
  if (!dot) return names;
  const char* p = dot - text >= 2 ? text + 2 : dot;
  while (p < dot) {
    const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(dot - p)));
    const char* stop = comma ? comma : dot;
    if (stop > p) names.append(KivString(p, static_cast<int>(stop - p)));
    p = comma ? comma + 1 : dot;
  }
  return names;
}

bool isReceptorObj(const S_OB* object) {
  if (!object || !sh) return false;
  const char* text = settingText("LIGAND.receptor");
  if (!text || !*text) return false;
  return named(splitObjSelection(text), object->name);
}

GVector<S_OB*> receptorObjList() {
  GVector<S_OB*> list;
  if (!sh) return list;
  GVector<KivString> names = splitObjSelection(settingText("LIGAND.receptor"));
  if (names.isEmpty()) return list;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (named(names, ob->name)) list.append(ob);
  return list;
}

void setReceptorObj(const GVector<S_OB*>& objects) {
  KivString text("a_");
  for (int i = 0; i < objects.size(); i++) {
    if (i) text.append(',');
    text += objects[i]->name;
  }
  text.append('.');
  setSettingText("LIGAND.receptor", text.c_str());
}

int nofReceptorConf() {
  GVector<S_OB*> list = receptorObjList();
  int n = 0;
  for (int i = 0; i < list.size(); i++) n += layersOrOne(list[i]);
  return n;
}

bool getCurrentRecConf(int layer, S_OB** object, int* conf) { return holder(receptorObjList(), layer, object, conf); }

bool getCurrentRecConf(int slot, int layer, S_OB** object, int* conf) {
  return holder(markedObjects(slot), layer, object, conf);
}

bool isCurrentReceptorObj(const S_OB* object) {
  S_OB* ob = nullptr;
  int layer = static_cast<int>(settingInteger("grid4Dlayer", 1)) - 1;
  return object && getCurrentRecConf(layer, &ob, nullptr) && ob == object;
}

int getStartGridLayer(const S_OB* object) {
  GVector<S_OB*> list = receptorObjList();
  int sum = 0;
  for (int i = 0; i < list.size(); i++) {
    if (list[i] == object) return sum;
    int n = layersOf(list[i]);
    if (n < 0) return -1;
    sum += n;
  }
  return -1;
}

int get4DLayerFromString(int slot, const char* text) {
  const char* colon = text ? std::strchr(text, ':') : nullptr;
  if (!colon) return -1;
  KivString name(text, static_cast<int>(colon - text));
  long n = std::strtol(colon + 1, nullptr, 10);
  GVector<S_OB*> list = markedObjects(slot);
  int sum = 0;
  for (int i = 0; i < list.size(); i++) {
    int count = layersOrOne(list[i]);
    if (!std::strcmp(list[i]->name, name.c_str())) return n >= 1 && n <= count ? sum + static_cast<int>(n) - 1 : -1;
    sum += count;
  }
  return -1;
}

void selectObjectByGridLayer(int source, int target, int layer) {
  zcslat(target);
  GVector<S_OB*> list = markedObjects(source);
  int sum = 0;
  for (int i = 0; i < list.size() && layer >= 0; i++) {
    int n = layersOrOne(list[i]);
    if (layer < sum + n) {
      list[i]->selMask |= slotBit(target);
      break;
    }
    sum += n;
  }
  a_propagate(LEVEL_OBJECT, target);
}

bool isAPFReceptor(const GVector<S_OB*>* objects) {
  GVector<S_OB*> own;
  if (!objects) {
    own = receptorObjList();
    objects = &own;
  }
  for (int i = 0; i < objects->size(); i++)
    if (hasTag((*objects)[i], "apf")) return true;
  return false;
}

int loadReceptorConf(int layer, int flags) {
  GVector<S_OB*> list = receptorObjList();
  if (isAPFReceptor(&list)) return 1;
  bool update = flags & RECEPTOR_UPDATE_DISPLAY;
  bool multi = nofReceptorConf() > 1;
  bool found = false;
  int sum = 0;
  for (int i = 0; i < list.size(); i++) {
    S_OB* ob = list[i];
    int n = layersOrOne(ob);
    bool here = !found && layer >= sum && layer < sum + n;
    sum += n;
    if (here) {
      found = true;
      if (ob->storedStack && !loadInto(ob, layer - (sum - n), layer)) return 0;
      if (update && multi) showLoaded(ob);
    } else if (update && multi) {
      hideOther(ob);
    }
  }
  if (update && multi && sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(0);
  }
  if (!found) return wrer("grid layer number %d is out of range [1:%d]\n", layer + 1, sum);
  return 1;
}

S_VADBAY* valuesForRec4D() {
  GVector<S_OB*> list = receptorObjList();
  GVector<double> values;
  for (int i = 0; i < list.size(); i++)
    if (list[i]->type == 0 && !appendValues(values, list[i])) return nullptr;
  S_VADBAY* r = mkbfdbay(values.size());
  if (!r) return nullptr;
  for (int i = 0; i < values.size(); i++) r->pt[i] = values[i];
  return r;
}

int storeConfFromParray(S_AK* stack, const S_VAPTAY* vectors) {
  if (!stack || !vectors || vectors->itemKind != PT_RVECTOR || vectors->size <= 0 || !sh->cuob) return 0;
  S_OB* ob = sh->cuob;
  int n = atomsOf(ob);
  bool warn = settingOn("l_warn");
  int stored = 0;
  for (int i = 0; i < vectors->size; i++) {
    const RVector* v = static_cast<const RVector*>(vectors->pt[i]);
    int length = v ? v->size() : 0;
    if (length != 3 * n) {
      if (warn) wrwarn(" Warning> skpping incompatible conformation nat=%d (expected %d)\n", length / 3, n);
      continue;
    }
    int k = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, k += 3) {
      a->x = (*v)[k];
      a->y = (*v)[k + 1];
      a->z = (*v)[k + 2];
    }
    // A VEK object stores its internal coordinates: they follow the new
    // Cartesian ones.
    if (ob->type == 0) vkge();
    if (storeConf(stack, -1, 0)) stored++;
    else if (warn) wrwarn(" Warning> cannot store confomation\n");
  }
  return stored;
}
