// Deleting conformations of a stack (every number checked first; an array
// sorted, without repeats, and removed from the last to the first), whole
// stacks of the shell and of objects, and the command history with every
// macro.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/dircmds.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace delstack {

const char kConfSyntax[] =
    "Syntax:\n  delete conf <i_conf>\n  delete conf <i_confFrom> <i_confTo>\n  delete conf "
    "<I_confIndeces>\n";

// Both ends are included and a single number n is held as n to n. readRanges ensures 1 <= first <=
// last, but last may lie beyond the end of the stack, which removeRange deals with.
struct Range {
  int first, last;  // conformation numbers from 1
};

int integerOf(const S_CMWD* w) {
  return w->type == WD_INTEGER ? static_cast<int>(static_cast<const S_VAII*>(w->value)->value)
                               : static_cast<int>(w->code);
}

S_CMWD* nextInteger() {
  S_CMWD* w = gecmar(WD_INTCONST);
  return w ? w : gecmar(WD_INTEGER);
}

// The ranges to remove, in the order of removal: an array's numbers sorted
// and without repeats, last first, so that each number still names the
// conformation it named when the command was given. 0 after [1112] or
// [1113].
int readRanges(std::vector<Range>* ranges) {
  // An array takes precedence; separate integers are read only when there is none.
  S_CMWD* array = gecmar(WD_IARRAY);
  if (!array) array = gecmar(WD_IARRAYCONST);
  if (array) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(array->value);
    // The numbers are copied, so sorting does not disturb the user's array. A missing or empty
    // array leads to the same message as no number at all.
    std::vector<int> numbers(a && a->pt ? a->pt : nullptr, a && a->pt ? a->pt + a->size : nullptr);
    if (numbers.empty()) return wrer("[1112] no conformation number specified. %s", kConfSyntax);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // After sorting, the front is the smallest number, so this one test covers them all. Numbers
    // that are too large pass and later remove nothing.
    if (numbers.front() < 1) return wrer("[1113] wrong conformation number specified. %s", kConfSyntax);
    // The array 2, 5, 2 gives 5 and then 2. With 2 removed first, the old number 5 would have
    // become 4.
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) ranges->push_back({*n, *n});
    return 1;
  }
  S_CMWD* a = nextInteger();
  if (!a) return wrer("[1112] no conformation number specified. %s", kConfSyntax);
  S_CMWD* b = nextInteger();
  // A lone number serves as both ends of the range.
  Range r{integerOf(a), b ? integerOf(b) : integerOf(a)};
  if (r.first < 1 || r.last < r.first)
    return wrer("[1113] wrong conformation number specified. %s", kConfSyntax);
  ranges->push_back(r);
  return 1;
}

// Removes one range; the number of conformations removed.
int removeRange(S_AK* stack, Range r) {
  // With 10 conformations and the range 3 to 5, numbers 6 to 10 move down to 3 to 7 and the count
  // becomes 7. A range of 9 to 20 is cut to 9 to 10, and one starting at 11 removes nothing.
  if (r.first > stack->count) return 0;
  int last = std::min(r.last, stack->count);
  int removed = last - r.first + 1;
  // Every conformation takes the same number of bytes, so number n starts at stride times n - 1.
  // The regions can overlap, hence memmove and not memcpy.
  size_t stride = static_cast<size_t>(stack->blocks) * CF_BLOCK;
  char* data = static_cast<char*>(stack->data);
  if (data && last < stack->count)
    std::memmove(data + stride * static_cast<size_t>(r.first - 1), data + stride * static_cast<size_t>(last),
                 stride * static_cast<size_t>(stack->count - last));
  // Continuing the example, a current index of 4 falls back to 2, 8 becomes 5 and 2 stays. When
  // the range starts at 1 and holds the current one, the index becomes 0.
  if (stack->current >= r.first && stack->current <= last) stack->current = r.first - 1;
  else if (stack->current > last) stack->current -= removed;
  stack->count -= removed;
  if (stack->count == 0) {
    free(stack->data);
    stack->data = nullptr;
  }
  return removed;
}

// The first object selected in the slot of the selection word, if any.
S_OB* selectedObject(bool* given) {
  // The flag tells a missing selection word from a selection that matches no object; the null
  // result alone could not.
  S_CMWD* w = gecmar(WD_ASELCONST);
  if (!w) w = gecmar(WD_ASELECTION);
  *given = w != nullptr;
  if (!w) return nullptr;
  int slot = w->type == WD_ASELCONST ? static_cast<int>(w->code) : static_cast<const S_VASLAT*>(w->value)->slot;
  return fsslob(slot & 31);
}

}  // namespace delstack

using namespace delstack;

// Only the data block is freed, not the record itself, so the function also suits the local stack
// in dtConf.
int dtStack(S_AK* stack) {
  if (!stack) return 1;
  stack->current = stack->count = stack->reserved = stack->blocks = 0;
  free(stack->data);
  stack->data = nullptr;
  return 1;
}

int dtConf() {
  bool selectionGiven = false;
  S_OB* ob = selectedObject(&selectionGiven);
  // Without this stop, an empty selection would fall through to the shell's own stack and delete
  // from that.
  if (selectionGiven && !ob) return wrer("empty selection provided\n");
  std::vector<Range> ranges;
  // The numbers are checked before the object's stack is loaded, so an early return has nothing to
  // release.
  if (!readRanges(&ranges)) return 0;
  // For an object the work is done on this temporary stack and then stored back; the shell's stack
  // is not touched.
  S_AK own{};
  S_AK* stack = sh->ak;
  if (ob) {
    if (!loadStackFromOb(ob, &own, KF_mute)) return wrer("cannot read stack from object '%s'\n", ob->name);
    stack = &own;
  }
  if (!stack || stack->count == 0) {
    wrwarn(" Warning> [105] the stack is already empty, nothing to delete.\n");
    if (ob) dtStack(&own);
    return 1;
  }
  int removed = 0;
  for (const Range& r : ranges) removed += removeRange(stack, r);
  int ok = 1;
  if (ob) {
    // When no conformation is left, the object's stored stack is deleted instead of being replaced
    // by an empty one.
    if (own.count > 0) {
      if (!storeStackInOb(ob, &own)) ok = wrer("cannot store stack into object '%s'\n", ob->name);
    } else {
      deleteStackFromOb(ob, KF_mute);
    }
    // The temporary stack is released whether or not storing succeeded.
    dtStack(&own);
  }
  if (ok && settingOn("l_info"))
    wrou(" Info> %d stack conformation%s deleted\n", removed, removed == 1 ? "" : "s");
  return ok;
}

// The target is the first of these that is given: a selection, object pointers, or else the
// shell's own stack.
int vkDtStack() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  if (!w) w = gecmar(WD_ASELECTION);
  if (w) {
    int slot = (w->type == WD_ASELCONST ? static_cast<int>(w->code)
                                        : static_cast<const S_VASLAT*>(w->value)->slot) & 31;
    // Every object selected in the slot is handled, whereas dtConf works on the first one only.
    // Objects without a stored stack are skipped, and the first failure ends the walk with the
    // later ones unchanged.
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if ((ob->selMask & slotBit(slot)) && ob->storedStack && !deleteStackFromOb(ob, 0)) return 0;
    return 1;
  }
  if (S_VAPTAY* p = gecmptay(0)) {
    int ok = 1;
    // Here a failure does not stop the loop; it only turns the final result to 0.
    for (; p; p = gecmptay(0)) ok &= vkDeleteObjectStack(p) ? 1 : 0;
    return ok;
  }
  return dtStack(sh->ak);
}

int dtSession() {
  S_HISTORY* head = sh->historyFirst;
  int removed = 0;
  // Going from the last macro down keeps the lower indices valid, and the test guards against a
  // call that removes more than one.
  for (int i = sh->nMacros - 1; i >= 0; i--)
    if (i < sh->nMacros) dtMacro(i);
  if (head) {
    // The running line's own entry stays behind the head: the command loop
    // still holds it.
    S_HISTORY* keep = sh->historyCurrent && sh->historyCurrent != head ? sh->historyCurrent : nullptr;
    // The head is neither freed nor counted: with a head, three old entries and the running line's
    // entry, removed ends at 3.
    for (S_HISTORY* h = head->next; h;) {
      S_HISTORY* next = h->next;
      if (h != keep) {
        free(h->text);
        freeTokenCache(h->tokens);
        free(h);
        removed++;
      }
      h = next;
    }
    // The links are rebuilt only now, leaving the head alone or followed by the kept entry, whose
    // old neighbours have been freed.
    head->next = keep;
    if (keep) {
      keep->prev = head;
      keep->next = nullptr;
    }
    char text[64];
    std::snprintf(text, sizeof text, "# %d history lines and all macros deleted", removed);
    char* copy = msncpy(text, -1);
    // The old text is freed only once the copy exists, so a failed allocation leaves the head as
    // it was. The token cache belongs to the old text and has to go with it.
    if (copy) {
      free(head->text);
      head->text = copy;
      freeTokenCache(head->tokens);
      head->tokens = nullptr;
    }
    // Without a kept entry the head is the only one left, so both pointers are set to it and
    // neither can name a freed entry.
    if (!keep) sh->historyCurrent = sh->historyMark = head;
  }
  if (settingOn("l_info")) wrou(" Info> %d lines and all macros deleted\n", removed);
  return 1;
}
