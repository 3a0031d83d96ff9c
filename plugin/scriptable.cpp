// The page's scriptable object: its class records, the value conversions,
// the method table with the methods' answers, and the scripts a page runs,
// always marked as page input so that the gate judges every command.

#include "plugin/scriptable.h"

#include <cmath>
#include <cstring>

#include <glib.h>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "plugin/instance.h"
#include "plugin/properties.h"
#include "plugin/scriptable_services.h"
#include "tables/shell/tablevariant.h"

// Presents a viewer to the page as an NPAPI object. Each object has a class record of its own that
// points to its viewer; the browser's calls enter through the NPClass_ functions, which find the
// viewer with viewerOf, turn the identifier into a table index, convert the values and hand over
// to getProperty, setProperty or runMethod. Script text, whether given directly or held in a shell
// variable, ends in runMarked, which works on sh and so needs the lock held and the right context
// current. The scriptRunning flag lets one script run at a time.
const char* const VekPluginInterface::MethodNames[] = {
    "NextSlide",   "PrevSlide",     "RunCommands", "RunScript",  "OpenProject",
    "ReloadProject", "IsDisplayed", "GetShellVar", "AddToGroup", "RemoveFromGroup",
    nullptr};

int VekPluginInterface::methodIndex(const char* name) { return arrayIndex(MethodNames, name); }

namespace {

// These values are positions in MethodNames, as methodIndex returns them and runMethod switches on
// them; a new method must go at the same place in both lists.
enum {
  M_NextSlide = 0,
  M_PrevSlide,
  M_RunCommands,
  M_RunScript,
  M_OpenProject,
  M_ReloadProject,
  M_IsDisplayed,
  M_GetShellVar,
  M_AddToGroup,
  M_RemoveFromGroup
};

// The id is taken by reference and set to 0, so a second call does not ask GLib to remove a source
// that is already gone.
void removeTimer(unsigned& id) {
  if (id) g_source_remove(id);
  id = 0;
}

void setQuality(int32_t quality) {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue("GRAPHICS.quality", &type);
  // The record is written only if the name is an integer setting; otherwise the cast would not fit
  // it.
  if (type == WD_INTEGER && record) static_cast<S_VAII*>(record)->value = quality;
}

void setBusy(unsigned char busy) {
  if (sh && sh->ext) sh->ext->eventBusy = busy;
}

// Queues text as page input and runs it; the text is the engine's from here.
void runMarked(VekPluginInterface* viewer, const KivString& text, bool lineEnd) {
  // A null text means that there is nothing to run, while an empty one is still queued.
  if (!sh || text.isNull()) return;
  KivString script = text;
  if (lineEnd) script += "\n";
  // The empty line read after the text is queued first; both carry the
  // mark, so that nothing the page wrote is ever read unmarked.
  char* blank = msncpy("\n", -1);
  if (!blank || !oecmbf(blank, 0)) return;
  // The mark is set on the input source that is current after oecmbf, so it has to be repeated for
  // each queued buffer; setting it once would leave the other one unmarked.
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  char* copy = msncpy(script.c_str(), -1);
  if (!copy || !oecmbf(copy, 0)) return;
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  // A quality of 0 leaves the shell's own setting alone.
  if (viewer->graphicsQuality != 0) setQuality(viewer->graphicsQuality);
  viewer->enterLoop();
}

// The only text argument, or false.
bool oneText(const KivVariantVector& args, KivString* out) {
  // Numbers are not converted to text: a call such as RunCommands(5) is refused.
  if (args.size() != 1 || args[0].type() != KV_String) return false;
  *out = args[0].toString();
  return true;
}

// A project the page names is asked of the browser, never opened here.
void askForProject(VekPluginInterface* viewer, const KivString& name) {
  // An empty name, as on a reload when no project was named, leaves the slide and the view
  // untouched. Otherwise the new project starts at its first slide.
  if (name.isEmpty()) return;
  viewer->currentSlide = 0;
  viewer->viewDirty = true;
  viewer->loadProject(name);
}

// The viewer behind an object, or null when it is gone or downloading.
VekPluginInstance* viewerOf(NPObject* object) {
  // The has, get, set and invoke entry points all pass through here, so during a download the
  // object denies having any property or method. The cast relies on the object having been made by
  // newScriptableObject, with a VekNPClass as its class.
  if (!object || !object->_class) return nullptr;
  VekPluginInstance* viewer = static_cast<VekNPClass*>(object->_class)->instance;
  return viewer && !viewer->downloading ? viewer : nullptr;
}

// The identifier's name, null for an integer identifier.
KivString nameOf(NPIdentifier id) {
  // The browser allocates this text and the caller must release it with NPN_MemFree, so the name
  // is built first.
  NPUTF8* utf8 = NPN_UTF8FromIdentifier(id);
  if (!utf8) return KivString();
  KivString name(utf8);
  NPN_MemFree(utf8);
  return name;
}

// A null string must stay a null pointer so that the lookup gives -1. The pointer lives no longer
// than s; callers pass a temporary and finish the lookup within the same expression.
const char* chars(const KivString& s) { return s.isNull() ? nullptr : s.c_str(); }

// The browser calls this from createobject and then fills in the class pointer and the reference
// count itself.
NPObject* allocateObject(NPP, NPClass*) { return new NPObject(); }

void deallocateObject(NPObject* object) {
  VekNPClass* record = static_cast<VekNPClass*>(object->_class);
  if (record) {
    // The record belongs to this one object and goes with it. It is first taken off the viewer's
    // list, which would otherwise keep a dangling pointer; a null instance means there is no list
    // left to update.
    if (record->instance) record->instance->scriptClasses.removeAllOf(record);
    delete record;
  }
  delete object;
}

}  // namespace

// ---- conversions ----------------------------------------------------------

KivVariant npvariant2kivvariant(const NPVariant& value) {
  switch (value.type) {
    case NPVariantType_Bool: return KivVariant(value.value.boolValue);
    case NPVariantType_Int32: return KivVariant(static_cast<int>(value.value.intValue));
    case NPVariantType_Double: return KivVariant(value.value.doubleValue);
    case NPVariantType_String: {
      const NPString& s = value.value.stringValue;
      if (!s.UTF8Characters) return KivVariant(KivString(""));
      // An NPString need not end in a NUL, so its length is passed along. Null, void and object
      // values fall to the default and become an empty variant.
      return KivVariant(KivString(s.UTF8Characters, static_cast<int>(s.UTF8Length)));
    }
    default: return KivVariant();
  }
}

void kivvariant2npvariant(const KivVariant& value, NPVariant* out) {
  switch (value.type()) {
    case KV_String: {
      KivString text = value.toString();
      uint32_t n = static_cast<uint32_t>(text.length());
      // The browser takes over this buffer and releases it with its own allocator, so it must come
      // from NPN_MemAlloc. Asking for at least 1 byte lets a null answer mean failure even for an
      // empty text. No terminator is written, as the length travels with it.
      char* bytes = static_cast<char*>(NPN_MemAlloc(n ? n : 1));
      if (!bytes) {
        out->type = NPVariantType_Void;
        return;
      }
      if (n) std::memcpy(bytes, text.c_str(), n);
      out->type = NPVariantType_String;
      out->value.stringValue.UTF8Characters = bytes;
      out->value.stringValue.UTF8Length = n;
      return;
    }
    case KV_Int:
      out->type = NPVariantType_Int32;
      out->value.intValue = static_cast<int32_t>(value.toInt());
      return;
    case KV_Real:
      out->type = NPVariantType_Double;
      out->value.doubleValue = value.toReal();
      return;
    case KV_Logical:
      out->type = NPVariantType_Bool;
      out->value.boolValue = value.toBool();
      return;
    case KV_Null: out->type = NPVariantType_Null; return;
    default: out->type = NPVariantType_Void; return;
  }
}

bool npvariant2bool(const NPVariant& value) {
  switch (value.type) {
    case NPVariantType_Bool: return value.value.boolValue;
    case NPVariantType_Int32: return value.value.intValue != 0;
    // A string counts by its length alone, so "0" and "false" are both true.
    case NPVariantType_String: return value.value.stringValue.UTF8Length != 0;
    default: return false;
  }
}

// ---- the class record -----------------------------------------------------

NPObject* newScriptableObject(VekPluginInstance* viewer) {
  if (!viewer || !NPNFuncs || !NPNFuncs->createobject) return nullptr;
  // The object itself is a plain NPObject, so the class record is the only way back to the viewer;
  // that is why each object needs a new one instead of a shared static class.
  VekNPClass* record = new VekNPClass();
  record->structVersion = NP_CLASS_STRUCT_VERSION;
  record->allocate = allocateObject;
  record->deallocate = deallocateObject;
  record->invalidate = nullptr;
  record->hasMethod = NPClass_HasMethod;
  record->invoke = NPClass_Invoke;
  record->invokeDefault = NPClass_InvokeDefault;
  record->hasProperty = NPClass_HasProperty;
  record->getProperty = NPClass_GetProperty;
  record->setProperty = NPClass_SetProperty;
  record->removeProperty = NPClass_RemoveProperty;
  record->instance = viewer;
  NPObject* object = NPNFuncs->createobject(viewer->npp, record);
  if (!object) {
    delete record;
    return nullptr;
  }
  // The record is listed only once the object exists; on failure it was deleted above and the list
  // never saw it. deallocateObject takes it off again.
  viewer->scriptClasses.append(record);
  return object;
}

bool NPClass_HasMethod(NPObject* object, NPIdentifier name) {
  if (!viewerOf(object)) return false;
  return VekPluginInterface::methodIndex(chars(nameOf(name))) >= 0;
}

bool NPClass_HasProperty(NPObject* object, NPIdentifier name) {
  if (!viewerOf(object)) return false;
  return VekPluginInterface::propIndex(chars(nameOf(name))) >= 0;
}

bool NPClass_GetProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
  VekPluginInstance* viewer = viewerOf(object);
  if (!viewer || !result) return false;
  // A name that the table lacks gives index -1 and so an empty value, not a failure; scripts and
  // projectData, which HasProperty confirms, read the same way.
  KivVariant value = viewer->getProperty(VekPluginInterface::propIndex(chars(nameOf(name))));
  kivvariant2npvariant(value, result);
  return true;
}

bool NPClass_SetProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
  VekPluginInstance* viewer = viewerOf(object);
  if (!viewer || !value) return false;
  return viewer->setProperty(VekPluginInterface::propIndex(chars(nameOf(name))),
                             npvariant2kivvariant(*value));
}

bool NPClass_Invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                    NPVariant* result) {
  VekPluginInstance* viewer = viewerOf(object);
  if (!viewer) return false;
  KivVariantVector values(0);
  for (uint32_t i = 0; args && i < count; ++i) values.append(npvariant2kivvariant(args[i]));
  KivVariant value;
  bool ok = viewer->runMethod(VekPluginInterface::methodIndex(chars(nameOf(name))), values, value);
  if (result) {
    // A method without an answer gives the page undefined, where the plain conversion of a null
    // value would give null.
    if (value.type() != KV_Null)
      kivvariant2npvariant(value, result);
    else
      result->type = NPVariantType_Void;
  }
  return ok;
}

bool NPClass_InvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant*) { return false; }
bool NPClass_RemoveProperty(NPObject*, NPIdentifier) { return false; }

// ---- methods --------------------------------------------------------------

bool VekPluginInterface::runMethod(int index, const KivVariantVector& args, KivVariant& result) {
  // False means an unknown method or unsuitable arguments. True means only that the call was
  // accepted, not that a script or project succeeded.
  KivString text;
  switch (index) {
    case M_NextSlide:
      // The index is zero-based, so with 3 slides the step from 2 is refused (2 + 1 < 3 fails) and
      // the view stays at the last slide without wrapping.
      if (currentSlide + 1 < nofSlides) {
        ++currentSlide;
        updateView();
      }
      return true;
    case M_PrevSlide:
      if (currentSlide >= 1) {
        --currentSlide;
        updateView();
      }
      return true;
    case M_RunCommands:
      if (!oneText(args, &text)) return false;
      runScript(text, -1, true);
      return true;
    case M_RunScript:
      if (!oneText(args, &text)) return false;
      runNamedScript(text);
      return true;
    case M_OpenProject:
      if (!oneText(args, &text)) return false;
      askForProject(this, text);
      return true;
    case M_ReloadProject:
      askForProject(this, pageProjectName);
      return true;
    case M_IsDisplayed: {
      if (!oneText(args, &text)) return false;
      lock(true);
      switchContext();
      int shown = sh ? objectIsDisplayed(text.c_str(), nullptr, nullptr) : 0;
      unlock(true);
      // Only the answer 1 counts as displayed; without a shell the answer is 0 and the page gets
      // false.
      result = KivVariant(shown == 1);
      return true;
    }
    case M_GetShellVar:
      if (!oneText(args, &text)) return false;
      result = KivVariant(getShellVar(text));
      return true;
    case M_AddToGroup:
      if (!oneText(args, &text)) return false;
      addToGroup(text);
      return true;
    case M_RemoveFromGroup:
      // No argument at all means every group; anything else must be a single group name.
      if (args.size() == 0) {
        removeFromAllGroups();
        return true;
      }
      if (!oneText(args, &text)) return false;
      removeFromGroup(text);
      return true;
    default:
      return false;
  }
}

void VekPluginInterface::runScript(const KivString& text, int number, bool withLock) {
  notReady = false;
  // A script asked for while another runs is dropped, not queued, since the engine loop entered
  // below must not be entered again from within.
  if (scriptRunning) return;
  scriptRunning = true;
  if (controlId()) {
    // Neither timer may fire into the shell during the script; updateTimer is called again once
    // the run is over.
    removeTimer(rockTimer);
    removeTimer(autoPlayTimer);
  }
  // A caller that passes false must already hold the lock and have the context switched, because
  // the steps below use sh either way.
  if (withLock) {
    lock(true);
    switchContext();
  }
  setBusy(1);
  KivString script = text;
  // The number counts only when text is null, and it counts only strings flagged as command text.
  // With a plain A and flagged B and C, number 2 picks C; 0 and 1 both pick B. A number beyond the
  // last leaves the script null, so nothing runs.
  if (script.isNull() && number >= 0 && sh) {
    int seen = 0;
    for (int i = 0; i < sh->nStrings; ++i) {
      const S_VAST& s = sh->vast[i];
      if (!(s.flags & VA_COMMAND_TEXT)) continue;
      ++seen;
      if (seen == (number == 0 ? 1 : number)) {
        script = KivString(s.vu ? s.vu : "");
        break;
      }
    }
  }
  runMarked(this, script, true);
  if (withLock) {
    // The context is saved before the unlock, while sh is still this viewer's shell.
    saveContext();
    setBusy(0);
    unlock(true);
  } else {
    setBusy(0);
  }
  updateTimer();
  // The flag is still set here, so a script started in response to the display change is turned
  // away and cannot set off an endless chain.
  onDisplayChange();
  scriptRunning = false;
}

void VekPluginInterface::runNamedScript(const KivString& name) {
  if (scriptRunning) return;
  scriptRunning = true;
  lock(true);
  switchContext();
  setBusy(1);
  int index = -1;
  // Any string variable will do; unlike the numbered scripts it need not carry the command-text
  // flag. A name of another kind runs nothing, but the busy flag, the lock and scriptRunning are
  // still reset on the common way out.
  if (sh && !name.isNull() && fnimna(name.c_str(), &index) == WD_STRING) {
    S_VAST* s = static_cast<S_VAST*>(getVarByType(index, WD_STRING, nullptr));
    if (s) {
      runMarked(this, KivString(s->vu ? s->vu : ""), false);
      saveContext();
    }
  }
  setBusy(0);
  unlock(true);
  updateTimer();
  scriptRunning = false;
}

KivStringVector VekPluginInterface::getScripts() {
  KivStringVector names;
  if (!shell) return names;
  // Uses the same flag and order as the count in runScript, so the name at position 0 here is
  // script number 1 there.
  for (int i = 0; i < shell->nStrings; ++i)
    if (shell->vast[i].flags & VA_COMMAND_TEXT) names.append(KivString(shell->vast[i].name));
  return names;
}

KivString VekPluginInterface::getShellVar(const KivString& name) {
  KivString answer("");
  lock(true);
  if (sh && !name.isEmpty()) {
    int index = -1;
    int type = fnimna(name.c_str(), &index);
    // Only variables answer; their word kinds are the odd codes 7 to 41.
    bool variable = type >= WD_INTEGER && type <= WD_PARRAY && (type & 1);
    // A private setting gives the same empty text as a name that does not exist, so the page
    // cannot tell them apart.
    if (variable && !isPrivateSetting(name.c_str())) {
      void* record = getVarByType(index, type, nullptr);
      if (record) {
        KivVariantMap map;
        // item2variant is given the code one below the word kind, so kind 7 is passed as 6. The
        // answer is the text of a map with the asked name as its single key.
        map[name] = item2variant(type - 1, static_cast<const S_VAANY*>(record));
        answer = map.toString();
      }
    }
  }
  // Reading the variable needs no context, but the lock has switched the shell, so the context is
  // brought in line before the unlock.
  switchContext();
  unlock(true);
  return answer;
}
