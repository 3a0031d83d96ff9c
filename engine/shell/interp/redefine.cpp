// Command-line redefinitions: name=value triples among a command's words
// set the variable for the run of the command (or macro call) only; the
// saved values form one group per command in progress.
#include "engine/shell/interp/redefine.h"

#include <cstdlib>  // for free

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/commands/storedvalue.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

using StoreGroup = GVector<S_STORE_INFO>;

// Shared by every shell of the process; made by the first push.
GVector<StoreGroup>* StoredVariables = nullptr;

enum { ASSIGN_CODE = 0 };  // "=", the first operator

bool isConstant(int type) {
  return type == WD_INTCONST || type == WD_REALCONST || type == WD_STRCONST ||
         type == WD_LOGCONST;
}

// Gives a string variable its own copy of text.
bool setText(S_VAST* s, const char* text) {
  char* copy = msncpy(text ? text : "", -1);
  if (!copy) return false;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = copy;
  return true;
}

}  // namespace

void S_STORE_INFO::restore() const {
  switch (type) {
    case WD_INTEGER: static_cast<S_VAII*>(variable)->value = value.rawInt(); break;
    case WD_REAL: static_cast<S_VADB*>(variable)->value = value.rawReal(); break;
    case WD_STRING:
      if (setText(static_cast<S_VAST*>(variable), value.stringRef().c_str()))
        applyColorRamp(static_cast<S_VAST*>(variable));
      break;
    case WD_LOGICAL: static_cast<S_VALO*>(variable)->value = value.rawInt() ? 1 : 0; break;
    case WD_PREFERENCE:
      static_cast<S_VAPREF*>(variable)->current = static_cast<int>(value.rawInt());
      break;
  }
}

void pushVariableRedefinitions() {
  if (!StoredVariables) StoredVariables = new GVector<StoreGroup>();
  StoredVariables->append(StoreGroup());
  if (!sh || !sh->command) return;
  S_CMWD* w = sh->command->next;
  while (w) {
    S_CMWD* e = w->next;
    if (!e) break;
    if (e->type != WD_ARITH || e->code != ASSIGN_CODE || !e->next) {
      w = e;
      continue;
    }
    S_CMWD* v = e->next;
    if (!isConstant(v->type)) {
      w = v;
      continue;
    }
    S_STORE_INFO info;
    if (info.save(w, v) && info.type != 0) {
      StoredVariables->r(StoredVariables->size() - 1).append(info);
      // Take the triple out: w always has a predecessor (the verb).
      w->prev->next = v->next;
      if (v->next) v->next->prev = w->prev;
    }
    w = v->next;
  }
}

void popVariableRedefinitions() {
  if (!StoredVariables || StoredVariables->size() == 0) return;
  int last = StoredVariables->size() - 1;
  {
    const StoreGroup group = (*StoredVariables)[last];
    for (int i = 0; i < group.size(); i++) group[i].restore();
  }
  StoredVariables->removeLast();
}

int redefinitionDepth() { return StoredVariables ? StoredVariables->size() : 0; }
