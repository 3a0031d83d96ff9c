// Least forms of what the scriptable object needs of later subsystems:
// the conversion of shell values into variants for the kinds a page makes
// and reads, the background colour setter, and the view groups. Each goes
// when its owner lands.
#include "plugin/scriptable_services.h"

#include "base/kivstringvector.h"
#include "base/kivvariant.h"
#include "base/numvector.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "plugin/instance.h"

// ---- tables: shell values as variants

KivVariant item2variant(int type, const S_VAANY* record) {
  if (!record) return KivVariant();
  switch (type) {
    case WD_INTCONST: return KivVariant(static_cast<int64_t>(static_cast<const S_VAII*>(record)->value));
    case WD_REALCONST: {
      const S_VADB* r = static_cast<const S_VADB*>(record);
      KivVariant v(r->value);
      v.setQualifier(r->qualifier);
      return v;
    }
    case WD_STRCONST: {
      const char* text = static_cast<const S_VAST*>(record)->vu;
      return KivVariant(KivString(text ? text : ""));
    }
    case WD_IARRAYCONST: {
      const S_VAIIAY* a = static_cast<const S_VAIIAY*>(record);
      NumVector<int> v(a->size > 0 ? a->size : 0);
      for (int i = 0; i < a->size && a->pt; ++i) v.setAt(i, a->pt[i]);
      return KivVariant(v);
    }
    case WD_RARRAYCONST: {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(record);
      NumVector<double> v(a->size > 0 ? a->size : 0);
      for (int i = 0; i < a->size && a->pt; ++i) v.setAt(i, a->pt[i]);
      return KivVariant(v);
    }
    case WD_SARRAYCONST: {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(record);
      KivStringVector v;
      for (int i = 0; i < a->size && a->pt; ++i) v.append(KivString(a->pt[i] ? a->pt[i] : ""));
      return KivVariant(v);
    }
    case WD_LOGCONST: return KivVariant(static_cast<const S_VALO*>(record)->value != 0);
    default: return KivVariant();
  }
}

// ---- display commands: the background colour

int vkSetBackgroundColor(int index) {
  if (index < 0) return wrer("[1180] vkSetBackgroundColor(<0) not active");
  if (sh && sh->ext) sh->ext->backgroundIndex = index & 0xFF;
  return 1;
}

// ---- view groups: no groups are kept yet

void VekPluginInterface::addToGroup(const KivString&) {}
void VekPluginInterface::removeFromGroup(const KivString&) {}
void VekPluginInterface::removeFromAllGroups() {}
