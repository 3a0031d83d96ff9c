// The viewer objects: default answers of the instance base, the viewer's
// fields and the list of live viewers, the context lock that switches the
// engine's global shell, the making and start-up of the viewer's shell,
// its private directory, creation from the element's attributes, and
// tear-down.

#include "plugin/instance.h"
#include "plugin/scriptable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <GL/glx.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include "base/values/kivmutex.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // enterShellDirectory

GVector<VekPluginInterface*> VekPluginInterface::windows;
KivMutex VekPluginInterface::threadData;
KivMutex VekPluginInterface::contextMutex;

namespace {

// Holds threadData for one short list operation.
struct ListGuard {
  ListGuard() { VekPluginInterface::threadData.lock(); }
  ~ListGuard() { VekPluginInterface::threadData.unlock(); }
};

void removeTimer(unsigned& id) {
  if (id) g_source_remove(id);
  id = 0;
}

// One automatic slide step of a viewer that is not in a browser.
gboolean autoPlayStep(gpointer data) {
  VekPluginInterface* viewer = static_cast<VekPluginInterface*>(data);
  if (viewer->nofSlides > 0) {
    viewer->currentSlide = (viewer->currentSlide + 1) % viewer->nofSlides;
    viewer->viewDirty = true;
    viewer->updateView();
  }
  return TRUE;
}

}  // namespace

// ---- default answers of an instance

NPError nsPluginInstanceBase::SetWindow(NPWindow*) { return NPERR_NO_ERROR; }
NPError nsPluginInstanceBase::NewStream(NPMIMEType, NPStream*, NPBool, uint16_t*) {
  return NPERR_NO_ERROR;
}
NPError nsPluginInstanceBase::DestroyStream(NPStream*, NPError) { return NPERR_NO_ERROR; }
void nsPluginInstanceBase::StreamAsFile(NPStream*, const char*) {}
int32_t nsPluginInstanceBase::WriteReady(NPStream*) { return 0x0FFFFFFF; }
int32_t nsPluginInstanceBase::Write(NPStream*, int32_t, int32_t len, void*) { return len; }
void nsPluginInstanceBase::Print(NPPrint*) {}
uint16_t nsPluginInstanceBase::HandleEvent(void*) { return 0; }
void nsPluginInstanceBase::URLNotify(const char*, NPReason, void*) {}
NPError nsPluginInstanceBase::GetValue(NPPVariable, void*) { return NPERR_NO_ERROR; }
NPError nsPluginInstanceBase::SetValue(NPNVariable, void*) { return NPERR_NO_ERROR; }

// ---- the control logic

VekPluginInterface::VekPluginInterface()
    : currentSlide(0), nofSlides(0), projectMissing(false), projectRead(false), shell(nullptr),
      viewDirty(true), runStartup(true), keepSlide(false), firstDisplay(true), previewState(2),
      windowWidth(0), windowHeight(0), autoOpenFileDialog(true), elementBackground{-1, 0, 0}, downloading(false),
      notReady(true), streamStart(0), rateTime(0), rate(0), rockTimer(0), autoPlayTimer(0),
      redrawTimer(0), autoPlayPeriod(2.0f), autoPlay(0), graphicsQuality(0), antialias(-1),
      scriptRunning(false), lastMouseX(0), lastMouseY(0) {
  ListGuard guard;
  windows.append(this);
}

VekPluginInterface::~VekPluginInterface() {
  ListGuard guard;
  leaveListsLocked();
}

void VekPluginInterface::leaveListsLocked() {
  removeFromAllGroups();
  windows.removeAllOf(this);
}

bool VekPluginInterface::initShell() {
  fillInVEKversion();
  return true;
}

// The viewer's own shell becomes current, whatever ran before: what follows
// (a preview, a redraw, a page's script) never works on another viewer's
// shell.
bool VekPluginInterface::switchContext() {
  if (shell) sh = shell;
  enterShellDirectory();
  return true;
}

void VekPluginInterface::saveContext() {
  if (!sh || !sh->ext || !sh->ext->currentWindow) return;
  windowWidth = sh->ext->currentWindow->width;
  windowHeight = sh->ext->currentWindow->height;
}

void VekPluginInterface::onDisplayChange() {
  if (haveGL()) call_js(onDisplayChangeScript);
}

void VekPluginInterface::onLoad() { call_js(onLoadScript); }

bool VekPluginInterface::call_js(const KivString&) { return false; }
void VekPluginInterface::swapBuffersGL() {}
XWindowId VekPluginInterface::parentWindow() { return 0; }
void VekPluginInterface::loadExternalURL(const KivString&) {}

void VekPluginInterface::updateAutoPlayTimer() {
  if (!controlId()) return;
  removeTimer(autoPlayTimer);
  if (autoPlay) {
    guint ms = static_cast<guint>(std::ceil(1000.0 * autoPlayPeriod));
    autoPlayTimer = g_timeout_add(ms, autoPlayStep, this);
  }
}

KivString VekPluginInterface::readURL(const KivString&) { return KivString(""); }
void VekPluginInterface::loadSharedFile(const KivString&) {}

bool VekPluginInterface::loadProject(const KivString& name) {
  setProjectFile(name);
  if (!name.isEmpty()) {
    downloading = true;
    runStartup = true;
  }
  autoOpenFileDialog = false;
  projectRead = false;
  return false;
}

bool VekPluginInterface::isInWebBrowser() { return true; }

void VekPluginInterface::setProjectFile(const KivString& name) {
  projectFile = name;
  projectMissing = false;
  downloading = false;
  projectRead = false;
  projectData = KivString("");
}

void VekPluginInterface::lock(bool takeMutex) {
  if (takeMutex) contextMutex.lock();
  savedShells.append(sh);
  sh = shell;
  enterShellDirectory();
}

void VekPluginInterface::unlock(bool releaseMutex) {
  if (!savedShells.isEmpty()) {
    sh = savedShells.removeLast();
    enterShellDirectory();
  }
  if (releaseMutex) contextMutex.unlock();
}

bool VekPluginInterface::makeShell() {
  lock(true);
  if (!createShell()) {
    unlock(true);
    return false;
  }
  // From here the new shell is current; keep it in shell so that a failure
  // below still lets the tear-down find and free it.
  shell = sh;
  sh->hostedGraphics = 1;
  sh->embedded = 1;  // no preference files, and never the terminal as input
  // A viewer shows no information or warning lines.
  if (!startShell(true)) {
    unlock(true);
    return false;
  }
  sh->beepLimit = 300;
  sh->interruptMode = 4;
  // Everything the page makes the engine write goes to a directory of the
  // viewer's own, named by s_tempDir from here on. Without it page input
  // may write nowhere; the viewer still shows.
  pageMakePrivateDir();
  shell = sh;
  unlock(true);
  return true;
}

void VekPluginInterface::setBusyCursor(bool) {}

void VekPluginInterface::enterLoop() {
  if (!shell || sh != shell) return;
  setBusyCursor(true);
  vkEnterLoop(0);
  setBusyCursor(false);
}

void VekPluginInterface::escHandler() {
  autoPlay = 0;
  if (shell) {
    shell->rocking = 0;
    if (shell->inputDepth > 0) {
      shell->interruptRequest = 1;
      shell->userInterrupt = 1;
    }
  }
  updateTimer();
  updateAutoPlayTimer();
}

void VekPluginInterface::toggleAutoPlay() {
  if (isInWebBrowser()) return;
  autoPlay = !autoPlay;
  updateAutoPlayTimer();
}

// ---- the browser's viewer

VekPluginInstance::VekPluginInstance(NPP instance)
    : npp(instance), initialized(false), controlWindow(0), parentWindowId(0),
      glxContext(nullptr), readingUrl(0), display(nullptr), visualInfo(nullptr),
      plugWidget(nullptr), glWidget(nullptr), eventHandlerId(0) {}

VekPluginInstance::~VekPluginInstance() {
  // Objects the page still holds answer false from now on; their records
  // go with them.
  for (int i = 0; i < scriptClasses.size(); ++i) scriptClasses[i]->instance = nullptr;
}

bool VekPluginInstance::init(NPWindow* window) {
  if (!window || !window->window) return false;
  if (SetWindow(window) != NPERR_NO_ERROR) return false;
  initialized = true;
  return true;
}

bool VekPluginInstance::isInitialized() { return initialized; }

void VekPluginInstance::shut() {
  lock(true);
  switchContext();
  if (sh) sh->drawingEnabled = 0;
  if (controlId()) {
    removeTimer(rockTimer);
    removeTimer(autoPlayTimer);
  }
  // A pending merged redraw must not fire on a viewer that is going away.
  removeTimer(redrawTimer);
  {
    ListGuard guard;
    leaveListsLocked();
  }
  if (sh && sh->ext && sh->ext->currentWindow &&
      sh->ext->currentWindow->width * sh->ext->currentWindow->height != 0 && glxContext) {
    glFlush();
    glFinish();
  }
  S_VKSHELL_* deleted = shell;
  if (sh) {
    pageRemovePrivateDir();  // with whatever a running read left in it
    deleteShell();
  }
  shell = nullptr;
  // The shell restored by unlock must not be the one just freed.
  for (int i = 0; i < savedShells.size(); ++i)
    if (savedShells[i] == deleted) savedShells.setAt(i, nullptr);
  if (display) {
    if (plugWidget) {
      if (eventHandlerId) g_signal_handler_disconnect(plugWidget, eventHandlerId);
      gtk_widget_destroy(plugWidget);
    }
    if (glxContext) glXDestroyContext(display, glxContext);
    if (visualInfo) XFree(visualInfo);
    XSync(display, False);
    plugWidget = nullptr;
    glWidget = nullptr;
    eventHandlerId = 0;
    visualInfo = nullptr;
  }
  controlWindow = 0;
  glxContext = nullptr;
  projectFile = KivString("");
  initialized = false;
  unlock(true);
}

NPError VekPluginInstance::GetValue(NPPVariable variable, void* value) {
  if (variable != NPPVpluginScriptableNPObject) return NS_PluginGetValue(variable, value);
  if (!value) return NPERR_INVALID_PARAM;
  NPObject* object = newScriptableObject(this);
  *static_cast<NPObject**>(value) = object;
  return object ? NPERR_NO_ERROR : NPERR_OUT_OF_MEMORY_ERROR;
}

bool VekPluginInstance::call_js(const KivString& text) {
  if (text.isEmpty()) return false;
  NPObject* window = nullptr;
  if (NPN_GetValue(npp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR || !window) return true;
  NPString script = {text.c_str(), static_cast<uint32_t>(text.length())};
  NPVariant result;
  result.type = NPVariantType_Void;
  if (NPNFuncs->evaluate(npp, window, &script, &result)) NPNFuncs->releasevariantvalue(&result);
  NPNFuncs->releaseobject(window);
  return true;
}

bool VekPluginInstance::loadProject(const KivString& name) {
  setProjectFile(name);
  pageProjectName = name;
  notReady = true;
  VekPluginInterface::loadProject(name);
  downloading = false;
  streamUrl = KivString("");
  readingUrl = 0;
  return NPN_GetURL(npp, projectFile.c_str(), nullptr) == NPERR_NO_ERROR;
}


KivString VekPluginInstance::readURL(const KivString& url) {
  readingUrl = 1;
  NPN_GetURL(npp, url.c_str(), nullptr);
  return KivString("");
}

void VekPluginInstance::loadExternalURL(const KivString& url) {
  NPN_GetURL(npp, url.c_str(), "_blank");
}

XWindowId VekPluginInstance::controlId() { return controlWindow; }
void VekPluginInstance::updateAutoPlayTimer() {}
Display* VekPluginInstance::x11Display() { return display; }

bool VekPluginInstance::switchContext() {
  VekPluginInterface::switchContext();
  if (sh && sh->ext && sh->ext->currentWindow && glxContext && display)
    glXMakeCurrent(display, controlWindow, glxContext);
  return true;
}

bool VekPluginInstance::haveGL() { return glxContext != nullptr; }
XWindowId VekPluginInstance::parentWindow() { return parentWindowId; }
KivString VekPluginInstance::getVersion() { return KivString(NPN_UserAgent(npp)); }

// ---- creation and deletion

nsPluginInstanceBase* NS_NewPluginInstance(nsPluginCreateData* data) {
  if (!data) return nullptr;
  VekPluginInstance* viewer = new VekPluginInstance(data->instance);
  if (!viewer->makeShell()) {
    // Free what start-up made and leave the list of live viewers.
    viewer->shut();
    delete viewer;
    return nullptr;
  }
  for (int i = 0; i < data->argc; ++i) {
    if (!data->argn || !data->argv || !data->argn[i]) continue;
    KivString text(data->argv[i] ? data->argv[i] : "");
    KivVariant value = KivVariant::fromStringGuessSimpleType(text, KV_Null);
    viewer->setProperty(VekPluginInterface::propIndex(data->argn[i]), value);
  }
  return viewer;
}

void NS_DestroyPluginInstance(nsPluginInstanceBase* instance) { delete instance; }
