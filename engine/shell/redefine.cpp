// Command-line redefinitions: name=value triples among a command's words
// set the variable for the run of the command (or macro call) only; the
// saved values form one group per command in progress.
#include "engine/shell/redefine.h"

#include <cstdlib>  // for free

#include "base/gvector.h"
#include "base/kivstring.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/sysvars.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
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

// Gives a string variable its own copy of text. No colour-ramp builder
// exists in this engine, so a ramp setting only changes its text.
bool setText(S_VAST* s, const char* text) {
  char* copy = msncpy(text ? text : "", -1);
  if (!copy) return false;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = copy;
  return true;
}

// Text of a string constant word: its value is a string record.
const char* constantText(const S_CMWD* w) {
  const S_VAST* r = static_cast<const S_VAST*>(w->value);
  return r && r->vu ? r->vu : "";
}

// Item index a preference value word selects, or -1.
int preferenceItem(const S_VAPREF* p, const S_CMWD* value) {
  if (value->type == WD_INTCONST)
    return value->code >= 1 && value->code <= p->nItems ? static_cast<int>(value->code - 1) : -1;
  if (value->type == WD_STRCONST) return fnPrefItem(p, constantText(value));
  return -1;
}

int illegal(const void* record) {
  return wrer("illegal assignment for %s", static_cast<const S_VAANY*>(record)->name);
}

}  // namespace

int S_STORE_INFO::save(const S_CMWD* w, const S_CMWD* v) {
  type = 0;
  variable = w->value;
  if (!variable) return wrer("unsupported assignment or incorrect system variable name");
  switch (w->type) {
    case WD_INTEGER: {
      if (v->type != WD_INTCONST) return illegal(variable);
      S_VAII* r = static_cast<S_VAII*>(variable);
      value = KivVariant(static_cast<int64_t>(r->value));
      r->value = v->code;
      break;
    }
    case WD_REAL: {
      if (v->type != WD_INTCONST && v->type != WD_REALCONST) return illegal(variable);
      S_VADB* r = static_cast<S_VADB*>(variable);
      value = KivVariant(r->value);
      r->value = v->type == WD_INTCONST ? static_cast<double>(v->code) : v->real;
      break;
    }
    case WD_STRING: {
      if (v->type != WD_STRCONST) return illegal(variable);
      S_VAST* r = static_cast<S_VAST*>(variable);
      if (refusedForPage(r)) return 0;
      KivVariant old(r->vu ? r->vu : "");
      if (!setText(r, constantText(v))) return 0;
      value = old;
      break;
    }
    case WD_LOGICAL: {
      if (v->type != WD_LOGCONST) return illegal(variable);
      S_VALO* r = static_cast<S_VALO*>(variable);
      value = KivVariant(static_cast<bool>(r->value));
      r->value = v->code ? 1 : 0;
      break;
    }
    case WD_PREFERENCE: {
      S_VAPREF* r = static_cast<S_VAPREF*>(variable);
      int item = preferenceItem(r, v);
      if (item < 0) return illegal(variable);
      value = KivVariant(r->current);
      r->current = item;
      break;
    }
    default:
      variable = nullptr;
      return wrer("unsupported assignment or incorrect system variable name");
  }
  type = w->type;
  return 1;
}

void S_STORE_INFO::restore() const {
  switch (type) {
    case WD_INTEGER: static_cast<S_VAII*>(variable)->value = value.rawInt(); break;
    case WD_REAL: static_cast<S_VADB*>(variable)->value = value.rawReal(); break;
    case WD_STRING: setText(static_cast<S_VAST*>(variable), value.stringRef().c_str()); break;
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
