// The browser functions that vkb-host hands to the plug-in: a real memory
// allocator, interned identifiers, reference-counted objects, the script
// record of NPN_Evaluate, and the browser's answers about itself.
#include "tools/host/browser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Process-wide state shared by the browser functions, whose signatures leave no room for a host
// context. While no handler is set, geturl requests that pass the argument checks answer
// NPERR_GENERIC_ERROR.
HostUrlHandler urlHandler = nullptr;
// Handed out unchanged for NPNVxDisplay. While it is null that query fails, so it has to be set
// before a plug-in asks.
void* display = nullptr;
// Grows by one newline-ended entry per evaluate call and is never cleared.
std::string evaluated;

// One interned identifier. The maps' nodes never move, so the address of an
// entry is the identifier for the life of the process.
struct HostIdentifier {
  // Selects the field that counts: name for a string identifier, value for an integer one. The
  // other field stays 0 or empty.
  bool isString;
  std::string name;
  int32_t value;
};

// Strings and integers are kept in separate maps, so the string "7" and the integer 7 give
// different identifiers.
std::map<std::string, HostIdentifier>& stringIds() {
  static std::map<std::string, HostIdentifier> ids;
  return ids;
}

std::map<int32_t, HostIdentifier>& intIds() {
  static std::map<int32_t, HostIdentifier> ids;
  return ids;
}

// A zero size still asks for one byte, because malloc(0) may return null and a caller would take
// that for exhausted memory.
void* memAlloc(uint32_t size) { return std::malloc(size ? size : 1); }
void memFree(void* p) { std::free(p); }
uint32_t memFlush(uint32_t) { return 0; }

// The instance is checked first, so a call with both arguments null reports the instance error.
// The false and null passed on mark a request without notification.
NPError getUrl(NPP npp, const char* url, const char* target) {
  if (!npp) return NPERR_INVALID_INSTANCE_ERROR;
  if (!url) return NPERR_INVALID_URL;
  return urlHandler ? urlHandler(npp, url, target, false, nullptr) : NPERR_GENERIC_ERROR;
}

// Passes true even when notifyData is null, so the handler can still tell this request from a
// plain geturl.
NPError getUrlNotify(NPP npp, const char* url, const char* target, void* notifyData) {
  if (!npp) return NPERR_INVALID_INSTANCE_ERROR;
  if (!url) return NPERR_INVALID_URL;
  return urlHandler ? urlHandler(npp, url, target, true, notifyData) : NPERR_GENERIC_ERROR;
}

// Posts are refused whatever their arguments, and urlHandler never sees them.
NPError postUrl(NPP, const char*, const char*, uint32_t, const char*, NPBool) {
  return NPERR_GENERIC_ERROR;
}

NPError postUrlNotify(NPP, const char*, const char*, uint32_t, const char*, NPBool, void*) {
  return NPERR_GENERIC_ERROR;
}

NPError requestRead(NPStream*, NPByteRange*) { return NPERR_STREAM_NOT_SEEKABLE; }
NPError newStream(NPP, NPMIMEType, const char*, NPStream**) { return NPERR_GENERIC_ERROR; }
int32_t writeStream(NPP, NPStream*, int32_t, void*) { return -1; }
NPError destroyStream(NPP, NPStream*, NPReason) { return NPERR_GENERIC_ERROR; }
void status(NPP, const char*) {}
const char* userAgent(NPP) { return hostUserAgent(); }
void reloadPlugins(NPBool) {}
void* noJava() { return nullptr; }
void* noJavaPeer(NPP) { return nullptr; }

// Declared ahead of its definition because getValue needs it for the window object.
NPObject* createObject(NPP npp, NPClass* cls);

// The page's window object: a plain object that evaluate takes; the
// caller releases it.
NPClass windowClass = {NP_CLASS_STRUCT_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr};

// The caller's slot must have the width of the variable asked for: a pointer, 32 bits, or a single
// NPBool byte. On an error return the slot is left untouched.
NPError getValue(NPP npp, NPNVariable variable, void* value) {
  if (!value) return NPERR_INVALID_PARAM;
  switch (variable) {
    case NPNVWindowNPObject: {
      // Each query makes a new object with a count of 1, so two queries give different pointers
      // and each needs its own release. As windowClass has no hooks, property and method calls on
      // it return false.
      NPObject* window = createObject(npp, &windowClass);
      if (!window) return NPERR_GENERIC_ERROR;
      *static_cast<NPObject**>(value) = window;
      return NPERR_NO_ERROR;
    }
    case NPNVxDisplay:
      if (!display) return NPERR_GENERIC_ERROR;
      *static_cast<void**>(value) = display;
      return NPERR_NO_ERROR;
    case NPNVToolkit:
      *static_cast<int32_t*>(value) = 2;  // GTK 2
      return NPERR_NO_ERROR;
    case NPNVSupportsXEmbedBool:
    case NPNVjavascriptEnabledBool:
      *static_cast<NPBool*>(value) = 1;  // one byte: the slot may be a bool
      return NPERR_NO_ERROR;
    case NPNVisOfflineBool:
    case NPNVSupportsWindowless:
      *static_cast<NPBool*>(value) = 0;
      return NPERR_NO_ERROR;
    default:
      return NPERR_INVALID_PARAM;
  }
}

// Reports success although nothing is stored, so a plug-in's settings have no effect on later
// getValue answers.
NPError setValue(NPP, NPPVariable, void*) { return NPERR_NO_ERROR; }
void invalidateRect(NPP, NPRect*) {}
void invalidateRegion(NPP, void*) {}
void forceRedraw(NPP) {}

// emplace leaves an existing entry alone, so equal names give the same address and identifiers can
// be compared as pointers.
NPIdentifier getStringIdentifier(const NPUTF8* name) {
  if (!name) return nullptr;
  auto it = stringIds().emplace(name, HostIdentifier{true, name, 0}).first;
  return &it->second;
}

// A null name yields a null identifier in its slot and the remaining names are still handled.
void getStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* ids) {
  if (!names || !ids) return;
  for (int32_t i = 0; i < count; ++i) ids[i] = getStringIdentifier(names[i]);
}

NPIdentifier getIntIdentifier(int32_t v) {
  auto it = intIds().emplace(v, HostIdentifier{false, std::string(), v}).first;
  return &it->second;
}

// A non-null id must come from one of the identifier getters, since it is cast straight back to
// HostIdentifier.
bool identifierIsString(NPIdentifier id) {
  return id && static_cast<HostIdentifier*>(id)->isString;
}

// The caller owns the copy and frees it with memfree; the interned text stays. The extra byte
// carries the terminator, so "play" copies 5 bytes.
NPUTF8* utf8FromIdentifier(NPIdentifier id) {
  if (!identifierIsString(id)) return nullptr;
  const std::string& name = static_cast<HostIdentifier*>(id)->name;
  char* copy = static_cast<char*>(memAlloc(static_cast<uint32_t>(name.size() + 1)));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// INT32_MIN stands for null and string identifiers, but an integer identifier holding that very
// value answers the same.
int32_t intFromIdentifier(NPIdentifier id) {
  if (!id || identifierIsString(id)) return INT32_MIN;
  return static_cast<HostIdentifier*>(id)->value;
}

// A class with its own allocate hook can return a larger structure that begins with NPObject.
// Class and count are set here afterwards, so the hook need not do it. The caller owns the first
// reference.
NPObject* createObject(NPP npp, NPClass* cls) {
  if (!cls) return nullptr;
  NPObject* obj = cls->allocate ? cls->allocate(npp, cls)
                                : static_cast<NPObject*>(memAlloc(sizeof(NPObject)));
  if (!obj) return nullptr;
  obj->_class = cls;
  obj->referenceCount = 1;
  return obj;
}

NPObject* retainObject(NPObject* obj) {
  if (obj) ++obj->referenceCount;
  return obj;
}

// A count of 2 drops to 1 and the object lives on; a count of 1 drops to 0 and frees it. Because
// the count is already 0 when deallocate runs, a nested release of the same object returns at
// once.
void releaseObject(NPObject* obj) {
  if (!obj || obj->referenceCount == 0) return;
  if (--obj->referenceCount != 0) return;
  // Without a deallocate hook the memory goes to memFree, so a class whose allocate hook uses
  // another allocator must supply deallocate too.
  if (obj->_class && obj->_class->deallocate)
    obj->_class->deallocate(obj);
  else
    memFree(obj);
}

bool invoke(NPP, NPObject* obj, NPIdentifier name, const NPVariant* args, uint32_t n,
            NPVariant* result) {
  // A missing object, class or hook gives false and leaves result unwritten. The other forwarding
  // functions below keep the same rule.
  if (!obj || !obj->_class || !obj->_class->invoke) return false;
  return obj->_class->invoke(obj, name, args, n, result);
}

bool invokeDefault(NPP, NPObject* obj, const NPVariant* args, uint32_t n, NPVariant* result) {
  if (!obj || !obj->_class || !obj->_class->invokeDefault) return false;
  return obj->_class->invokeDefault(obj, args, n, result);
}

// The host has no script engine: it records the text and answers void.
bool evaluate(NPP, NPObject*, NPString* script, NPVariant* result) {
  if (!script) return false;
  std::string text;
  // The text is taken by its length, as an NPString need not end in a zero byte.
  if (script->UTF8Characters) text.assign(script->UTF8Characters, script->UTF8Length);
  evaluated += text;
  evaluated += '\n';
  std::printf("evaluate: %s\n", text.c_str());
  // Flushed at once so that the line is out even if the plug-in later crashes or the output is a
  // pipe.
  std::fflush(stdout);
  if (result) result->type = NPVariantType_Void;
  return true;
}

bool getProperty(NPP, NPObject* obj, NPIdentifier name, NPVariant* result) {
  if (!obj || !obj->_class || !obj->_class->getProperty) return false;
  return obj->_class->getProperty(obj, name, result);
}

bool setProperty(NPP, NPObject* obj, NPIdentifier name, const NPVariant* value) {
  if (!obj || !obj->_class || !obj->_class->setProperty) return false;
  return obj->_class->setProperty(obj, name, value);
}

bool removeProperty(NPP, NPObject* obj, NPIdentifier name) {
  if (!obj || !obj->_class || !obj->_class->removeProperty) return false;
  return obj->_class->removeProperty(obj, name);
}

bool hasProperty(NPP, NPObject* obj, NPIdentifier name) {
  if (!obj || !obj->_class || !obj->_class->hasProperty) return false;
  return obj->_class->hasProperty(obj, name);
}

bool hasMethod(NPP, NPObject* obj, NPIdentifier name) {
  if (!obj || !obj->_class || !obj->_class->hasMethod) return false;
  return obj->_class->hasMethod(obj, name);
}

// Only strings and objects own something. An object loses one reference and may survive if others
// hold it.
void releaseVariantValue(NPVariant* v) {
  if (!v) return;
  if (v->type == NPVariantType_String)
    memFree(const_cast<NPUTF8*>(v->value.stringValue.UTF8Characters));
  else if (v->type == NPVariantType_Object)
    releaseObject(v->value.objectValue);
  // Resetting the type makes a second release of the same variant harmless.
  v->type = NPVariantType_Void;
}

void setException(NPObject*, const NPUTF8* message) {
  std::printf("exception: %s\n", message ? message : "");
  std::fflush(stdout);
}

void pushPopups(NPP, NPBool) {}
void popPopups(NPP) {}

}  // namespace

void hostFillBrowserFuncs(NPNetscapeFuncs* f) {
  // Zeroing first leaves null in table entries that are not assigned below.
  std::memset(f, 0, sizeof *f);
  f->size = sizeof *f;
  // The major number goes in the high byte: major 1 with minor 2 would give 258.
  f->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  f->geturl = getUrl;
  f->posturl = postUrl;
  f->requestread = requestRead;
  f->newstream = newStream;
  f->write = writeStream;
  f->destroystream = destroyStream;
  f->status = status;
  f->uagent = userAgent;
  f->memalloc = memAlloc;
  f->memfree = memFree;
  f->memflush = memFlush;
  f->reloadplugins = reloadPlugins;
  f->getJavaEnv = noJava;
  f->getJavaPeer = noJavaPeer;
  f->geturlnotify = getUrlNotify;
  f->posturlnotify = postUrlNotify;
  f->getvalue = getValue;
  f->setvalue = setValue;
  f->invalidaterect = invalidateRect;
  f->invalidateregion = invalidateRegion;
  f->forceredraw = forceRedraw;
  f->getstringidentifier = getStringIdentifier;
  f->getstringidentifiers = getStringIdentifiers;
  f->getintidentifier = getIntIdentifier;
  f->identifierisstring = identifierIsString;
  f->utf8fromidentifier = utf8FromIdentifier;
  f->intfromidentifier = intFromIdentifier;
  f->createobject = createObject;
  f->retainobject = retainObject;
  f->releaseobject = releaseObject;
  f->invoke = invoke;
  f->invokeDefault = invokeDefault;
  f->evaluate = evaluate;
  f->getproperty = getProperty;
  f->setproperty = setProperty;
  f->removeproperty = removeProperty;
  f->hasproperty = hasProperty;
  f->hasmethod = hasMethod;
  f->releasevariantvalue = releaseVariantValue;
  f->setexception = setException;
  f->pushpopupsenabledstate = pushPopups;
  f->poppopupsenabledstate = popPopups;
}

void hostSetUrlHandler(HostUrlHandler handler) { urlHandler = handler; }
void hostSetDisplay(void* xDisplay) { display = xDisplay; }
// A string literal lives as long as the process, so userAgent can hand out the pointer without a
// copy.
const char* hostUserAgent() { return "Mozilla/5.0 (X11; Linux x86_64) vkb-host/1.0"; }
// This refers to the live text, which later evaluate calls extend; copy it to keep a snapshot.
const std::string& hostEvaluatedScripts() { return evaluated; }

std::string hostVariantText(const NPVariant& v) {
  char buf[64];
  switch (v.type) {
    case NPVariantType_Void: return "undefined";
    case NPVariantType_Null: return "null";
    case NPVariantType_Bool: return v.value.boolValue ? "true" : "false";
    case NPVariantType_Int32:
      std::snprintf(buf, sizeof buf, "%d", v.value.intValue);
      return buf;
    case NPVariantType_Double:
      // 17 significant digits let a double be read back exactly, at the price of 0.1 showing as
      // 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", v.value.doubleValue);
      return buf;
    case NPVariantType_String:
      if (!v.value.stringValue.UTF8Characters) return std::string();
      return std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
    case NPVariantType_Object: return "[object]";
  }
  // Reached only for a type value outside the cases above.
  return "undefined";
}

// The copy comes from memAlloc so that releaseVariantValue can free it. Anything out held before
// is overwritten, not released.
void hostMakeStringVariant(const std::string& text, NPVariant* out) {
  char* copy = static_cast<char*>(memAlloc(static_cast<uint32_t>(text.size() + 1)));
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  out->type = NPVariantType_String;
  out->value.stringValue.UTF8Characters = copy;
  // The length leaves out the terminator: "ab" takes 3 bytes and reports 2.
  out->value.stringValue.UTF8Length = static_cast<uint32_t>(text.size());
}
