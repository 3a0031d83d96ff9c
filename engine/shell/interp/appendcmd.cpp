// The append command: the group form, the stack form (stack combination)
// and the hand-over of everything else to the table form.
#include "engine/shell/interp/appendcmd.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/maps/rdstack.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/objarray.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablecmds.h"

namespace appendcmd {

const char kSyntax[] =
    "Syntax:\n append <seq_group> <seq1> <seq2> ..\n append stack <s_stackFile> [only]|<objectToAppend>\n append "
    "<t1.A> <t2.a>\n";

// A group is an alignment of length 1 without the alignment flag.
const unsigned int kAlignmentFlag = 0x4;
// Byte of a conformation header holding its conformation number.
const size_t kLayerByte = 232;
// Reals of a conformation header; the atom values follow.
const int kHeaderReals = 30;
const int kMaxCombinations = 10000;

bool isMember(const S_VAAL* g, const S_VASE* s) {
  for (int i = 0; g->se && i < g->nseq && g->se[i]; i++)
    if (g->se[i] == s) return true;
  return false;
}

// Adds s as the group's last member. The member array stays null-ended;
// a failed growth leaves the group as it was.
bool addMember(S_VAAL* g, S_VASE* s) {
  S_VASE** se = g->se;
  long long size = static_cast<long long>(g->nseq) + 2;  // the new member and the end mark
  if (size > INT_MAX) size = -1;                         // fails like an exhausted heap
  if (!NRENEW(se, S_VASE*, size)) {
    sh->noMemory = 1;
    return false;
  }
  g->se = se;
  if (g->al) {
    // One more row of positions, all gaps, so that every member has one.
    int width = g->length > 0 ? g->length : 1;
    int** al = reinterpret_cast<int**>(new0_mt(g->nseq + 1, width, sizeof(int)));
    if (!al) return false;
    for (int i = 0; i < g->nseq; i++) std::memcpy(al[i], g->al[i], sizeof(int) * static_cast<size_t>(width));
    for (int k = 0; k < width; k++) al[g->nseq][k] = -1;
    free_mt(g->al);
    g->al = al;
  }
  // Scores between members no longer fit.
  free_mt(g->m1);
  free_mt(g->m2);
  g->m1 = g->m2 = nullptr;
  dropDueDistances(g);
  g->se[g->nseq++] = s;
  g->se[g->nseq] = nullptr;
  return true;
}

int groupForm(S_VAAL* g) {
  if (g->length > 1 || (g->flags & kAlignmentFlag))
    return wrer(" cannot append to an alignment, only to a group. %s", kSyntax);
  int before = g->nseq;
  for (S_CMWD* w = gecmar(-1); w; w = gecmar(-1)) {
    if (w->type != WD_SEQCONST && w->type != WD_SEQUENCE) return wrer(" wrong argument. %s", kSyntax);
    S_VASE* s = static_cast<S_VASE*>(w->value);
    if (isMember(g, s)) {
      if (settingOn("l_warn")) wrwarn(" Warning> sequence '%s' is already in group '%s'\n", s->name, g->name);
      continue;
    }
    if (!addMember(g, s)) return 0;
  }
  if (settingOn("l_info")) wrou(" Info> group extended from %d to %d\n", before, g->nseq);
  return 1;
}

// The one object carrying the selection's slot stored into stack.
int stackFromSelection(S_CMWD* w, S_AK* stack) {
  int slot = (w->type == WD_ASELCONST ? static_cast<int>(w->code)
                                      : static_cast<const S_VASLAT*>(w->value)->slot) & 31;
  if (sh->slotLevel[slot] != LEVEL_OBJECT) return wrer("[2606] object selection is expected for this operation");
  S_OB* chosen = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    if (chosen) return wrer("[2607]  more than one object selected");
    chosen = ob;
  }
  if (!chosen) return wrer("[2608]  no object selected");
  S_OB* previous = sh->cuob;
  sh->cuob = chosen;
  int ok = storeConf(stack, 1, 0);
  sh->cuob = previous;
  return ok;
}

// Whether the header fits its blocks: count conformations of blocks
// blocks, each with room for the header and three reals per atom.
bool wellFormed(const S_AK* s) {
  if (s->count < 0 || s->nAtoms < 0 || s->blocks < 0) return false;
  if (s->count > 0 && !s->data) return false;
  return s->count == 0 || static_cast<int64_t>(s->blocks) * CF_BLOCK >=
                              8 * (kHeaderReals + 3 * static_cast<int64_t>(s->nAtoms));
}

unsigned char* conf(const S_AK* s, int k) {
  return static_cast<unsigned char*>(s->data) + static_cast<size_t>(k) * static_cast<size_t>(s->blocks) * CF_BLOCK;
}

double* reals(unsigned char* c) { return reinterpret_cast<double*>(c); }

S_CMWD* parrayArgument() {
  S_CMWD* w = gecmar(WD_PARRAYCONST);
  return w ? w : gecmar(WD_PARRAY);
}

// The stored stacks of the array's objects loaded into stack, which stands
// in for the shell's stack meanwhile. False when no object had one (each
// was reported) or the array holds no objects.
bool stackFromParray(S_VAPTAY* array, S_AK* stack) {
  if (!array || array->itemKind != PT_OBJECT) return wrer(" wrong parray type."), false;
  S_AK* own = sh->ak;
  sh->ak = stack;
  vkLoadObject(array, LOADOB_STACK);
  sh->ak = own;
  return stack->count > 0;
}

int stackForm() {
  bool reverse = gecmop(cm_reverse) != 0;
  S_AK temp{};
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (sel) {
    if (!stackFromSelection(sel, &temp)) {
      std::free(temp.data);
      return 0;
    }
  } else if (const char* file = gecmst(nullptr)) {
    if (!rdStackFile(&temp, file, RS_QUIET)) return 0;
  } else if (S_CMWD* w = parrayArgument()) {
    if (!stackFromParray(static_cast<S_VAPTAY*>(w->value), &temp)) return 0;
  } else {
    return wrer(" Neither Stack file nor object specified. %s", kSyntax);
  }
  int n = gecmii(0);
  unsigned long long flags = gecmo_(cm_all) | gecmo_(cm_mute);
  if (!reverse) {
    int ok = appendStack(&temp, n, flags);
    std::free(temp.data);
    return ok;
  }
  // The appended stack's atoms first: it stands in as the current stack.
  S_AK* own = sh->ak;
  sh->ak = &temp;
  int ok = appendStack(own, n, flags);
  sh->ak = own;
  if (!ok) {
    // The shell keeps its stack when the combination failed.
    std::free(temp.data);
    return 0;
  }
  std::free(own->data);
  *own = temp;
  return 1;
}

}  // namespace appendcmd

int appendStack(const S_AK* other, int n, unsigned long long flags) {
  using namespace appendcmd;
  S_AK* cur = sh->ak;
  if (!cur || !other) return wrer(" Neither Stack file nor object specified. %s", kSyntax);
  if (!wellFormed(cur) || !wellFormed(other)) return wrer(" wrong argument. %s", kSyntax);
  bool mapped = gecmop(cm_map) != 0;
  int c = other->count;
  if (n != 0 && n <= c) c = n > 0 ? n : 1;
  int64_t atoms = static_cast<int64_t>(cur->nAtoms) + other->nAtoms;
  int64_t blocks = (3 * atoms - 1) / 31 + 2;
  int64_t count = mapped ? c : static_cast<int64_t>(c) * cur->count;
  if (count > kMaxCombinations)
    return wrer(" kind of silly to generate %d combinations. Compress?", static_cast<int>(count));
  // count * blocks * 248 in 64 bits; vkNNew0 refuses what overflows.
  unsigned char* data = nullptr;
  if (count > 0) {
    int64_t total = blocks > INT_MAX ? -1 : count * blocks;
    data = static_cast<unsigned char*>(vkNNew0(CF_BLOCK, total, "S_CF", __FILE__, __LINE__));
    if (!data) return 0;
  }
  size_t stride = static_cast<size_t>(blocks) * CF_BLOCK;
  // A current stack with per-atom bits has wider blocks than its values need.
  size_t curBytes = static_cast<size_t>(cur->blocks) * CF_BLOCK;
  if (curBytes > stride) curBytes = stride;
  size_t tail = static_cast<size_t>(kHeaderReals) + 3 * static_cast<size_t>(cur->nAtoms);
  int64_t r = 0;
  for (int i = 0; i < (mapped ? 1 : cur->count); i++) {
    for (int k = 0; k < c; k++, r++) {
      unsigned char* out = data + static_cast<size_t>(r) * stride;
      const unsigned char* from = conf(other, k);
      if (!mapped) {
        std::memcpy(out, conf(cur, i), curBytes);
      } else {
        int32_t v;
        std::memcpy(&v, from + kLayerByte, sizeof v);
        if (v < 1 || v > cur->count) {
          std::free(data);
          return wrer(" conformation of grid object (%d) out of range 1:%d", v, cur->count);
        }
        std::memcpy(out, conf(cur, v - 1), curBytes);
        std::memcpy(out + kLayerByte, &v, sizeof v);
      }
      std::memcpy(reals(out) + tail, reals(const_cast<unsigned char*>(from)) + kHeaderReals,
                  sizeof(double) * 3 * static_cast<size_t>(other->nAtoms));
      reals(out)[tail] -= reals(out)[kHeaderReals];
    }
  }
  if (settingOn("l_info") && !(flags & KF_mute))
    wrou(" Info> %d stack conf(s) [nat=%d] and %d conf(s)  [nat=%d] combined into %d stack conf(s)\n", cur->count,
         cur->nAtoms, c, other->nAtoms, static_cast<int>(count));
  std::free(cur->data);
  cur->current = 0;
  cur->count = static_cast<int>(count);
  cur->reserved = 0;
  cur->nAtoms = static_cast<int>(atoms);
  cur->blocks = static_cast<int>(blocks);
  cur->flags = 0;
  cur->data = data;
  return 1;
}

int mkOneConfStack(S_AK* stack, S_OB* ob, int) {
  if (!stack || !ob) return 0;
  if (ob->type != 0) return wrer(" wrong object %s. VEK-type object expected. Use: convert", obst(ob));
  // storeConf keeps the same three values per atom of such an object.
  S_OB* previous = sh->cuob;
  sh->cuob = ob;
  S_AK fresh{};
  int ok = storeConf(&fresh, 0, 0);
  sh->cuob = previous;
  if (!ok) return 0;
  std::free(stack->data);
  *stack = fresh;
  return 1;
}

int vkAppend() {
  using namespace appendcmd;
  S_CMWD* g = gecmar(WD_ALIGNCONST);
  if (!g) g = gecmar(WD_ALIGNMENT);
  if (g) return groupForm(static_cast<S_VAAL*>(g->value));
  if (!gecmop(cm_stack)) return vkAppendTable(kSyntax);
  return stackForm();
}
