// The plug-in's outer layer: the exported entry points, the gates that pass
// each instance call of the browser to the instance object in NPP::pdata,
// the process-wide answers (MIME description, names, XEmbed) and the
// wrappers through which the plug-in calls the browser.

#include "plugin/instance.h"

#include "engine/shell/interp/sysprefs.h"

#include <gdk/gdkgl.h>

// Gives a function C linkage, so its name stays unmangled, and default visibility, so a browser
// can look it up even when the library is built with hidden symbols.
#define VKB_EXPORT extern "C" __attribute__((visibility("default")))

// The browser's function table, null until NP_Initialize has accepted one. Wrappers below that do
// not test tableMinor() first dereference it directly, so they may be called only after that
// point.
NPNetscapeFuncs* NPNFuncs = nullptr;
// Nonzero while the engine shell still has to be started; NS_PluginInitialize clears it after
// success.
unsigned char initShell = 1;

namespace {

// Three fields split by colons: the MIME type, the file extension and the text shown to users. The
// version in the text is repeated in kPluginName, so change both together.
const char kMimeDescription[] = "application/x-orvanta-vkb:vkb:Orvanta VKB plugin v1.1.6";
const char kPluginName[] = "Orvanta VKB plugin v1.1.6";

// Tables shorter than this lack the scripting entries the plug-in calls.
const uint16_t kMinBrowserTable = 344;

// Needs a non-null npp, which is why each gate tests the instance first. The result is null once
// NPP_Destroy or a failed init in NPP_SetWindow has cleared pdata.
nsPluginInstanceBase* instanceOf(NPP npp) {
  return static_cast<nsPluginInstanceBase*>(npp->pdata);
}

// The low byte of the version is the minor number. Without a table the answer is 0, so the
// wrappers that require a minimum minor refuse the call before touching the null pointer.
int tableMinor() { return NPNFuncs ? (NPNFuncs->version & 0xff) : 0; }

// The exported preference table is complete before a host can read it.
[[maybe_unused]] const int kPrefsFilledAtLoad = sysprefRows();

}  // namespace

// ---- exported entry points

VKB_EXPORT NPError NP_Initialize(NPNetscapeFuncs* bFuncs, NPPluginFuncs* pFuncs) {
  if (!bFuncs) return NPERR_INVALID_FUNCTABLE_ERROR;
  // The high byte is the major version: 27 is 0x001B, giving major 0 and minor 27. Only the major
  // must match here; minor differences are handled in the single wrappers.
  if ((bFuncs->version >> 8) != NP_VERSION_MAJOR) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  if (bFuncs->size < kMinBrowserTable) return NPERR_INVALID_FUNCTABLE_ERROR;
  // Only the pointer is kept, so the browser's table must stay valid for as long as the plug-in
  // makes calls.
  NPNFuncs = bFuncs;
  if (!pFuncs) return NPERR_INVALID_FUNCTABLE_ERROR;
  // The size stays as the browser wrote it; the Java-class entry is not ours.
  pFuncs->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  pFuncs->newp = NPP_New;
  pFuncs->destroy = NPP_Destroy;
  pFuncs->setwindow = NPP_SetWindow;
  pFuncs->newstream = NPP_NewStream;
  pFuncs->destroystream = NPP_DestroyStream;
  pFuncs->asfile = NPP_StreamAsFile;
  pFuncs->writeready = NPP_WriteReady;
  pFuncs->write = NPP_Write;
  pFuncs->print = NPP_Print;
  pFuncs->event = NPP_HandleEvent;
  pFuncs->urlnotify = NPP_URLNotify;
  pFuncs->getvalue = NPP_GetValue;
  pFuncs->setvalue = NPP_SetValue;
  // Runs last, so its result becomes that of NP_Initialize; when it fails, both tables have
  // already been set.
  return NS_PluginInitialize();
}

VKB_EXPORT NPError NP_Shutdown(void) {
  NS_PluginShutdown();
  return NPERR_NO_ERROR;
}

VKB_EXPORT NPError NP_GetValue(void*, NPPVariable variable, void* value) {
  return NS_PluginGetValue(variable, value);
}

// Browsers may ask for this before NP_Initialize, so the answer must not depend on NPNFuncs or on
// the shell.
VKB_EXPORT const char* NP_GetMIMEDescription(void) { return NPP_GetMIMEDescription(); }

// ---- process-wide answers

const char* NPP_GetMIMEDescription() { return kMimeDescription; }

NPError NS_PluginInitialize() {
  // A repeated NP_Initialize in the same loaded library succeeds at once without starting a second
  // shell.
  if (!initShell) return NPERR_NO_ERROR;
  // A failure leaves initShell set, so the next NP_Initialize retries.
  if (!VekPluginInterface::initShell()) return NPERR_GENERIC_ERROR;
  int argc = 0;
  gdk_gl_init(&argc, nullptr);
  initShell = 0;
  return NPERR_NO_ERROR;
}

// The shell outlives NP_Shutdown and initShell stays 0, so a later NP_Initialize reuses it.
void NS_PluginShutdown() {}

// The variable decides how much is written through value: a pointer for the two texts, four bytes
// for the XEmbed answer. Other variables leave it untouched.
NPError NS_PluginGetValue(NPPVariable variable, void* value) {
  switch (variable) {
    case NPPVpluginNameString:
    case NPPVpluginDescriptionString:
      *static_cast<const char**>(value) = kPluginName;
      return NPERR_NO_ERROR;
    case NPPVpluginNeedsXEmbed:
      // A 32-bit slot: browsers and our host pass a 4-byte boolean.
      *static_cast<int32_t*>(value) = 1;
      return NPERR_NO_ERROR;
    default:
      return NPERR_INVALID_PARAM;
  }
}

// ---- gates

NPError NPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                char* argv[], NPSavedData* saved) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  // This record lives on the stack and borrows the browser's argument arrays, so the factory must
  // copy whatever the instance needs after this call.
  nsPluginCreateData data = {instance, type, mode, argc, argn, argv, saved};
  nsPluginInstanceBase* plugin = NS_NewPluginInstance(&data);
  if (!plugin) return NPERR_OUT_OF_MEMORY_ERROR;
  instance->pdata = plugin;
  return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = instanceOf(instance);
  if (plugin) {
    // shut() must come before the delete, and pdata is cleared last so that later calls find null
    // instead of a freed object. A second NPP_Destroy then does nothing and reports success.
    plugin->shut();
    NS_DestroyPluginInstance(plugin);
    instance->pdata = nullptr;
  }
  return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (!window) return NPERR_GENERIC_ERROR;
  nsPluginInstanceBase* plugin = instanceOf(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  // Initialization waits for the first real window handle, since NPP_New has none to offer.
  if (!plugin->isInitialized() && window->window) {
    if (!plugin->init(window)) {
      // As NPP_Destroy: the viewer leaves the live list and frees its shell.
      plugin->shut();
      NS_DestroyPluginInstance(plugin);
      instance->pdata = nullptr;
      return NPERR_MODULE_LOAD_FAILED_ERROR;
    }
  }
  // init() may succeed while the instance still reports itself uninitialized; the window is then
  // not passed on, yet the browser sees success. A null handle skips this test and goes to the
  // instance.
  if (window->window && !plugin->isInitialized()) return NPERR_NO_ERROR;
  return plugin->SetWindow(window);
}

NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                      uint16_t* stype) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = instanceOf(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  return plugin->NewStream(type, stream, seekable, stype);
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = instanceOf(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  return plugin->DestroyStream(stream, reason);
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
  if (!instance || !instanceOf(instance)) return;
  instanceOf(instance)->StreamAsFile(stream, fname);
}

int32_t NPP_WriteReady(NPP instance, NPStream* stream) {
  // With no instance, a large count is offered here and NPP_Write claims all bytes as consumed, so
  // a leftover stream drains instead of stalling.
  if (!instance || !instanceOf(instance)) return 0x0FFFFFFF;
  return instanceOf(instance)->WriteReady(stream);
}

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
  if (!instance || !instanceOf(instance)) return len;
  return instanceOf(instance)->Write(stream, offset, len, buffer);
}

void NPP_Print(NPP instance, NPPrint* printInfo) {
  if (!instance || !instanceOf(instance)) return;
  instanceOf(instance)->Print(printInfo);
}

int16_t NPP_HandleEvent(NPP instance, void* event) {
  // Zero tells the browser that the event was not handled.
  if (!instance || !instanceOf(instance)) return 0;
  return static_cast<int16_t>(instanceOf(instance)->HandleEvent(event));
}

void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData) {
  if (!instance || !instanceOf(instance)) return;
  instanceOf(instance)->URLNotify(url, reason, notifyData);
}

NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = instanceOf(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  return plugin->GetValue(variable, value);
}

NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = instanceOf(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  return plugin->SetValue(variable, value);
}

// ---- browser calls

void NPN_Version(int* pluginMajor, int* pluginMinor, int* browserMajor, int* browserMinor) {
  *pluginMajor = NP_VERSION_MAJOR;
  *pluginMinor = NP_VERSION_MINOR;
  *browserMajor = NPNFuncs ? NPNFuncs->version >> 8 : 0;
  *browserMinor = tableMinor();
}

NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData) {
  // The notifying calls need minor version 9: 8 is refused, 9 passes.
  if (tableMinor() <= 8) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  return NPNFuncs->geturlnotify(instance, url, target, notifyData);
}

NPError NPN_GetURL(NPP instance, const char* url, const char* target) {
  return NPNFuncs->geturl(instance, url, target);
}

NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len,
                          const char* buf, NPBool file, void* notifyData) {
  if (tableMinor() <= 8) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  return NPNFuncs->posturlnotify(instance, url, target, len, buf, file, notifyData);
}

NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len,
                    const char* buf, NPBool file) {
  return NPNFuncs->posturl(instance, url, target, len, buf, file);
}

NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList) {
  return NPNFuncs->requestread(stream, rangeList);
}

NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream) {
  if (tableMinor() <= 7) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  return NPNFuncs->newstream(instance, type, target, stream);
}

int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer) {
  // This function returns a byte count, so a browser below minor 8 is reported as -1 instead of an
  // NPError.
  if (tableMinor() <= 7) return -1;
  return NPNFuncs->write(instance, stream, len, buffer);
}

NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPError reason) {
  if (tableMinor() <= 7) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  return NPNFuncs->destroystream(instance, stream, reason);
}

void NPN_Status(NPP instance, const char* message) { NPNFuncs->status(instance, message); }

const char* NPN_UserAgent(NPP instance) { return NPNFuncs->uagent(instance); }

// Memory that the browser will later free must come from here, not from malloc or new.
void* NPN_MemAlloc(uint32_t size) { return NPNFuncs->memalloc(size); }

void NPN_MemFree(void* ptr) { NPNFuncs->memfree(ptr); }

uint32_t NPN_MemFlush(uint32_t size) { return NPNFuncs->memflush(size); }

void NPN_ReloadPlugins(NPBool reloadPages) { NPNFuncs->reloadplugins(reloadPages); }

NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value) {
  return NPNFuncs->getvalue(instance, variable, value);
}

NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value) {
  return NPNFuncs->setvalue(instance, variable, value);
}

void NPN_InvalidateRect(NPP instance, NPRect* rect) { NPNFuncs->invalidaterect(instance, rect); }

void NPN_InvalidateRegion(NPP instance, void* region) {
  NPNFuncs->invalidateregion(instance, region);
}

void NPN_ForceRedraw(NPP instance) { NPNFuncs->forceredraw(instance); }

// The caller owns the returned string and must release it with NPN_MemFree.
NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier) {
  return NPNFuncs->utf8fromidentifier(identifier);
}
