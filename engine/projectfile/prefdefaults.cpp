// Preference defaults: a console shell keeps the start-up value of every
// preference variable in sysPreferencesDefaults; restore preference puts
// them back. The plug-in takes no snapshot, so it has nothing to restore.
#include "engine/projectfile/prefdefaults.h"

#include <cstdlib>
#include <cstring>

#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// Saves the value of each flagged preference variable under its name and later writes it back into
// the shell's variable tables. saveDefaultPreferences fills this map from eight kinds of table;
// vkRestorePreference reads the command's arguments and calls restorePreferenceDefault for each
// name, which looks the variable up again and lets restoreInto convert the saved value. Saving has
// to come before the first change by a user, because a snapshot takes whatever value the variable
// holds at that moment. All of it works on the shell record sh.
KivMap<KivString, KivVariant> sysPreferencesDefaults;

namespace prefdefaults {

// Bits of a variable record's flags: the first marks the variables that are saved, the second is
// cleared again when a default has been put back.
enum : unsigned { PREFERENCE = 0x1000000, CHANGED = 0x4000000 };

// The kinds the snapshot visits, in its order.
const int kKinds[] = {WD_INTEGER, WD_LOGICAL, WD_REAL,   WD_STRING,
                      WD_PREFERENCE, WD_RARRAY, WD_IARRAY, WD_SARRAY};

// Calls take for the used records of one table; a null table or an empty name is passed over. take
// is a plain function pointer, so the lambdas given to it cannot capture, and T must be spelled
// out at the call because it is not deduced from a lambda.
template <typename T>
void each(T* base, int n, void (*take)(T*)) {
  for (int i = 0; base && i < n; i++)
    if (base[i].name[0] && (base[i].flags & PREFERENCE)) take(&base[i]);
}

void put(const S_VAANY* r, const KivVariant& v) { sysPreferencesDefaults.insert(KivString(r->name), v); }

void snapshot(int kind) {
  switch (kind) {
    case WD_INTEGER: each<S_VAII>(sh->vaii, sh->nIntegers, [](S_VAII* r) { put(r, KivVariant(static_cast<int64_t>(r->value))); }); break;
    case WD_LOGICAL: each<S_VALO>(sh->valo, sh->nLogicals, [](S_VALO* r) { put(r, KivVariant(r->value != 0)); }); break;
    case WD_REAL: each<S_VADB>(sh->vadb, sh->nReals, [](S_VADB* r) { put(r, KivVariant(r->value)); }); break;
    // A null text is saved as "", so restoring it gives the variable an empty string, not a null
    // pointer.
    case WD_STRING: each<S_VAST>(sh->vast, sh->nStrings, [](S_VAST* r) { put(r, KivVariant(r->vu ? r->vu : "")); }); break;
    case WD_PREFERENCE: each<S_VAPREF>(sh->vapref, sh->nPreferences, [](S_VAPREF* r) { put(r, KivVariant(r->current)); }); break;
    case WD_RARRAY:
      each<S_VADBAY>(sh->vadbay, sh->nRarrays, [](S_VADBAY* r) {
        // An array without a block is saved as an empty vector whatever its size says; restoring
        // it leaves size 0.
        NumVector<double> v(r->pt ? r->size : 0);
        for (int k = 0; k < v.size(); k++) v.setAt(k, r->pt[k]);
        put(r, KivVariant(v));
      });
      break;
    case WD_IARRAY:
      each<S_VAIIAY>(sh->vaiiay, sh->nIarrays, [](S_VAIIAY* r) {
        NumVector<int> v(r->pt ? r->size : 0);
        for (int k = 0; k < v.size(); k++) v.setAt(k, r->pt[k]);
        put(r, KivVariant(v));
      });
      break;
    case WD_SARRAY:
      each<S_VASTAY>(sh->vastay, sh->nSarrays, [](S_VASTAY* r) {
        KivStringVector v;
        for (int k = 0; r->pt && k < r->size; k++) v.append(KivString(r->pt[k] ? r->pt[k] : ""));
        put(r, KivVariant(v));
      });
      break;
  }
}

// sh->emptyText is one shared string recognised by its address, so it must never reach free.
void freeText(char* t) {
  if (t && t != sh->emptyText) std::free(t);
}

// The element block of an array resized to n elements when its count
// differs; false after the allocation message.
template <typename E>
bool resize(E*& pt, int& size, int n) {
  // An unchanged count keeps the block with its old elements. Otherwise nothing is carried over:
  // going from 3 to 5 elements frees the 3 and starts a new block.
  if (pt && size == n) return true;
  std::free(pt);
  pt = nullptr;
  // The size drops to 0 before the allocation, so a failure leaves a consistent empty array and no
  // count without a block.
  size = 0;
  if (n <= 0) return true;
  pt = static_cast<E*>(vkNNew0(sizeof(E), n, "element", __FILE__, __LINE__));
  if (!pt) return false;
  size = n;
  return true;
}

// Writes v into the record, which must really be of the kind type names, as the casts are
// unchecked. False means that an allocation failed or the kind is not handled; the caller then
// leaves the changed mark standing.
bool restoreInto(int type, void* record, const KivVariant& v) {
  switch (type) {
    case WD_INTEGER: static_cast<S_VAII*>(record)->value = v.toInt(); return true;
    case WD_REAL: static_cast<S_VADB*>(record)->value = v.toReal(); return true;
    case WD_LOGICAL: static_cast<S_VALO*>(record)->value = v.toBool() ? 1 : 0; return true;
    case WD_PREFERENCE: static_cast<S_VAPREF*>(record)->current = static_cast<int>(v.toInt()); return true;
    case WD_STRING: {
      S_VAST* s = static_cast<S_VAST*>(record);
      // The copy is made before the old text is freed, so the variable keeps its value when memory
      // runs out.
      char* copy = msncpy(v.toString().c_str(), -1);
      if (!copy) return false;
      freeText(s->vu);
      s->vu = copy;
      return true;
    }
    case WD_IARRAY: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(record);
      NumVector<int> saved = v.toIVector();
      if (!resize(a->pt, a->size, saved.size())) return false;
      for (int k = 0; k < saved.size(); k++) a->pt[k] = saved[k];
      return true;
    }
    case WD_RARRAY: {
      S_VADBAY* a = static_cast<S_VADBAY*>(record);
      NumVector<double> saved = v.toRVector();
      // This must precede resize, which overwrites a->size and so hides the difference.
      if (a->size != saved.size()) {
        // Per-element qualifiers belong to the old elements.
        std::free(a->spec);
        a->spec = nullptr;
      }
      if (!resize(a->pt, a->size, saved.size())) return false;
      for (int k = 0; k < saved.size(); k++) a->pt[k] = saved[k];
      // Reached with a spec only when the count stayed the same; its one byte per element is then
      // cleared.
      if (a->spec) std::memset(a->spec, 0, static_cast<size_t>(a->size));
      return true;
    }
    case WD_SARRAY: {
      S_VASTAY* a = static_cast<S_VASTAY*>(record);
      KivStringVector saved = v.toSVector();
      int n = saved.size();
      // The same test as in resize: when the pointer block is about to be replaced, its texts must
      // be freed first, since resize frees only the block.
      if (a->size != n || !a->pt) {
        for (int k = 0; a->pt && k < a->size; k++) freeText(a->pt[k]);
        if (!resize(a->pt, a->size, n)) return false;
      }
      for (int k = 0; k < n; k++) {
        char* copy = msncpy(saved[k].c_str() ? saved[k].c_str() : "", -1);
        if (!copy) return false;
        // In a new block this element must be null, so vkNNew0 has to deliver zeroed memory. If a
        // copy fails at element k, the elements before it already hold their defaults.
        freeText(a->pt[k]);
        a->pt[k] = copy;
      }
      return true;
    }
    default: return false;
  }
}

bool covered(int type) {
  for (int k : kKinds)
    if (k == type) return true;
  return false;
}

// The variable name an argument word designates, or null.
const char* argumentName(const S_CMWD* w) {
  int t = w->type;
  if (t < WD_INTCONST || t > WD_PREFERENCE) return nullptr;
  // An odd type is a variable kind itself, an even one counts as the kind one above it: t and t +
  // 1 give the same kind when t is even.
  int kind = (t & 1) ? t : t + 1;
  if (!covered(kind) || !w->value) return nullptr;
  const S_VAANY* r = static_cast<const S_VAANY*>(w->value);
  // The name must end within VA_NAME_SIZE bytes, as callers read it as a C string.
  return r->name[0] && std::memchr(r->name, 0, VA_NAME_SIZE) ? r->name : nullptr;
}

// The word as the warning shows it.
const char* shownText(const S_CMWD* w) {
  // For an unknown word the value is the text itself, not a variable record.
  if (w->type == WD_UNKNOWN && w->value) return static_cast<const char*>(w->value);
  if (w->type >= WD_INTCONST && w->type <= WD_PARRAY && w->value) {
    const S_VAANY* r = static_cast<const S_VAANY*>(w->value);
    if (std::memchr(r->name, 0, VA_NAME_SIZE)) return r->name;
  }
  return iwd2name(w);
}

}  // namespace prefdefaults

void saveDefaultPreferences() {
  for (int kind : prefdefaults::kKinds) prefdefaults::snapshot(kind);
}

int rdSystemPreferences() {
  if (!sh->embedded) saveDefaultPreferences();
  return 1;
}

bool restorePreferenceDefault(const KivString& name) {
  auto it = sysPreferencesDefaults.find(name);
  if (it == sysPreferencesDefaults.end() || it.value().isNull()) return false;
  // A page's script may not change the settings that name programs,
  // directories or files: restoring them is changing them.
  if (pageInput() && isProgramSetting(name.c_str())) return false;
  int type = 0;
  // The map holds values only, so the record is found by name at each restore, and its present
  // type decides how the saved value is converted.
  void* record = fnimnaValue(name.c_str(), &type);
  if (!record || !prefdefaults::covered(type)) return false;
  if (!prefdefaults::restoreInto(type, record, it.value())) return false;
  // Cleared last, so a variable whose restore failed still counts as changed.
  static_cast<S_VAANY*>(record)->flags &= ~prefdefaults::CHANGED;
  return true;
}

int vkRestorePreference() {
  int k = 0;
  if (gecmop(cm_all)) {
    KivStringVector names;
    // The names are collected first, so no iterator into the map is held while variables are being
    // rewritten.
    for (auto it = sysPreferencesDefaults.begin(); it != sysPreferencesDefaults.end(); ++it) names.append(it.key());
    for (int i = 0; i < names.size(); i++) k += restorePreferenceDefault(names[i]) ? 1 : 0;
  } else {
    while (S_CMWD* w = gecmar(-1)) {
      const char* name = prefdefaults::argumentName(w);
      if (!name) {
        if (settingOn("l_warn"))
          wrwarn(" Warning> [4118] skipping wrong argumnet '%s'\n", prefdefaults::shownText(w));
        continue;
      }
      // A variable without a saved default, or one refused to a page, adds nothing to k and gives
      // no warning here.
      k += restorePreferenceDefault(KivString(name)) ? 1 : 0;
    }
  }
  // One rebuild and redraw serves the whole command, and none happens when no variable was
  // restored.
  if (k > 0 && sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  if (settingOn("l_info")) wrou(" Info> %d system preferences reset to default\n", k);
  return 1;
}

// Returns 1 at the first preference carrying the changed mark. Values are not compared with the
// saved defaults, so a variable set back by hand still counts while its mark stands.
int preferecesChanged() {
  using prefdefaults::CHANGED;
  using prefdefaults::PREFERENCE;
  auto changed = [](const S_VAANY* r) { return (r->flags & PREFERENCE) && (r->flags & CHANGED); };
  for (int i = 0; i < sh->nIntegers; i++) if (changed(&sh->vaii[i])) return 1;
  for (int i = 0; i < sh->nLogicals; i++) if (changed(&sh->valo[i])) return 1;
  for (int i = 0; i < sh->nReals; i++) if (changed(&sh->vadb[i])) return 1;
  for (int i = 0; i < sh->nStrings; i++) if (changed(&sh->vast[i])) return 1;
  for (int i = 0; i < sh->nPreferences; i++) if (changed(&sh->vapref[i])) return 1;
  for (int i = 0; i < sh->nRarrays; i++) if (changed(&sh->vadbay[i])) return 1;
  for (int i = 0; i < sh->nIarrays; i++) if (changed(&sh->vaiiay[i])) return 1;
  for (int i = 0; i < sh->nSarrays; i++) if (changed(&sh->vastay[i])) return 1;
  for (int i = 0; i < sh->nParrays; i++) if (changed(&sh->vaptay[i])) return 1;
  return 0;
}
