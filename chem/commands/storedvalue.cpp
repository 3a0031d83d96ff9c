// Saving a variable before a command-line redefinition: the old value of an
// integer, real, string, logical or preference variable kept in the record,
// the constant after "=" assigned.
#include "chem/commands/storedvalue.h"

#include <cstdlib>  // for free

#include "engine/functions/science/fcolor.h"  // setUserRainbow
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/sysvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

// Gives a string variable its own copy of text.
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

void applyColorRamp(const S_VAST* s) {
  if (s && (s->flags & VA_COLOR_RAMP)) setUserRainbow(s->vu ? s->vu : "", 1);
}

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
      applyColorRamp(r);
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
