// The host's window, viewers and page runner: NPP_New with the element's
// attributes, a GtkSocket per element handed over with NPP_SetWindow, the
// src stream, scripting calls on the plug-in's object, XTEST input,
// snapshots, folder listings and the orderly tear-down with NPP_Destroy and
// NP_Shutdown.
#include "tools/host/host.h"

#include "tools/host/browser.h"
#include "tools/host/fetch.h"
#include "tools/host/snapshot.h"
#include "tools/host/streams.h"

#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Viewer {
  int number = 0;
  NPP_t npp;
  std::vector<std::string> names, values;
  std::vector<char*> argn, argv;
  GtkWidget* socket = nullptr;
  NPWindow window;
  NPSetWindowCallbackStruct wsInfo;
  int width = 0, height = 0;
  bool alive = false;
  NPObject* scriptable = nullptr;
  bool askedScriptable = false;
};

struct Host {
  NPNetscapeFuncs browser;
  NPPluginFuncs plugin;
  NP_ShutdownFunc shutdown = nullptr;
  std::string mimeType;
  GtkWidget* toplevel = nullptr;
  GtkWidget* box = nullptr;
  std::vector<std::unique_ptr<Viewer>> viewers;
  const std::vector<PageCommand>* page = nullptr;
  size_t next = 0;
  int addressed = 0;   // viewer N of the page's get, set and call; 0: the last live one
  std::string origin;  // resolved --origin folder; empty: every local file is served
  int exitCode = 0;
  bool quitting = false;
};

Host* host = nullptr;

Display* xDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

Viewer* viewerOf(NPP npp) {
  for (auto& v : host->viewers)
    if (&v->npp == npp && v->alive) return v.get();
  return nullptr;
}

// NPN_GetURL: a named target opens a window (reported only); otherwise the
// local file is read now and streamed to the plug-in from the main loop.
NPError requestUrl(NPP npp, const char* url, const char* target, bool notify, void* notifyData) {
  if (!viewerOf(npp)) return NPERR_INVALID_INSTANCE_ERROR;
  if (target) {
    std::printf("open window: %s (%s)\n", url, target);
    std::fflush(stdout);
    return NPERR_NO_ERROR;
  }
  std::string path;
  if (!urlToPath(url, &path) || !withinOrigin(path, host->origin)) {
    std::printf("url refused: %s\n", url);
    std::fflush(stdout);
    return NPERR_INVALID_URL;
  }
  std::string bytes;
  int err = readWholeFile(path, &bytes);
  if (err != NPERR_NO_ERROR) {
    std::printf("url not found: %s (%d)\n", url, err);
    std::fflush(stdout);
    return static_cast<NPError>(err);
  }
  hostStartStream(&host->plugin, npp, pathToUrl(path), std::move(bytes), notify, notifyData);
  return NPERR_NO_ERROR;
}

bool loadPlugin(const std::string& path) {
  void* so = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // never closed
  if (!so) {
    std::fprintf(stderr, "vkb-host: %s\n", dlerror());
    return false;
  }
  auto mime = reinterpret_cast<NP_GetMIMEDescriptionFunc>(dlsym(so, "NP_GetMIMEDescription"));
  auto getValue = reinterpret_cast<NP_GetValueFunc>(dlsym(so, "NP_GetValue"));
  auto init = reinterpret_cast<NP_InitializeFunc>(dlsym(so, "NP_Initialize"));
  host->shutdown = reinterpret_cast<NP_ShutdownFunc>(dlsym(so, "NP_Shutdown"));
  if (!mime || !getValue || !init || !host->shutdown) {
    std::fprintf(stderr, "vkb-host: %s lacks the plug-in entry points\n", path.c_str());
    return false;
  }
  const char* desc = mime();
  std::string d = desc ? desc : "";
  host->mimeType = d.substr(0, d.find(':'));
  std::printf("mime: %s\n", d.c_str());
  const char* name = nullptr;
  if (getValue(nullptr, NPPVpluginNameString, &name) == NPERR_NO_ERROR && name)
    std::printf("plugin: %s\n", name);
  hostFillBrowserFuncs(&host->browser);
  hostSetUrlHandler(requestUrl);
  hostSetDisplay(xDisplay());
  std::memset(&host->plugin, 0, sizeof host->plugin);
  host->plugin.size = sizeof host->plugin;
  NPError err = init(&host->browser, &host->plugin);
  std::fflush(stdout);
  if (err != NPERR_NO_ERROR) {
    std::fprintf(stderr, "vkb-host: NP_Initialize failed: %d\n", err);
    return false;
  }
  return true;
}

gboolean keepSocket(GtkSocket*, gpointer) { return TRUE; }

void setWindow(Viewer* v) {
  GdkVisual* visual = gtk_widget_get_visual(v->socket);
  std::memset(&v->wsInfo, 0, sizeof v->wsInfo);
  v->wsInfo.type = NP_SETWINDOW;
  v->wsInfo.display = xDisplay();
  v->wsInfo.visual = gdk_x11_visual_get_xvisual(visual);
  v->wsInfo.colormap = GDK_COLORMAP_XCOLORMAP(gtk_widget_get_colormap(v->socket));
  v->wsInfo.depth = static_cast<unsigned>(visual->depth);
  std::memset(&v->window, 0, sizeof v->window);
  v->window.window = reinterpret_cast<void*>(static_cast<uintptr_t>(
      gtk_socket_get_id(GTK_SOCKET(v->socket))));
  v->window.width = static_cast<uint32_t>(v->width);
  v->window.height = static_cast<uint32_t>(v->height);
  v->window.clipRect.bottom = static_cast<uint16_t>(v->height);
  v->window.clipRect.right = static_cast<uint16_t>(v->width);
  v->window.ws_info = &v->wsInfo;
  v->window.type = NPWindowTypeWindow;
  NPError err = host->plugin.setwindow ? host->plugin.setwindow(&v->npp, &v->window)
                                       : NPERR_GENERIC_ERROR;
  if (err != NPERR_NO_ERROR) {
    std::printf("NPP_SetWindow failed: %d (viewer %d)\n", err, v->number);
    std::fflush(stdout);
  }
}

void embed(const HostAttributes& attrs) {
  std::unique_ptr<Viewer> owned(new Viewer);
  Viewer* v = owned.get();
  v->number = static_cast<int>(host->viewers.size()) + 1;
  std::memset(&v->npp, 0, sizeof v->npp);
  for (const auto& a : attrs) {
    v->names.push_back(a.first);
    v->values.push_back(a.second);
  }
  for (size_t i = 0; i < attrs.size(); ++i) {
    v->argn.push_back(&v->names[i][0]);
    v->argv.push_back(&v->values[i][0]);
  }
  elementSize(attrs, &v->width, &v->height);
  host->viewers.push_back(std::move(owned));

  v->socket = gtk_socket_new();
  // Orange (255,128,32) behind the plug: a snapshot tells an element whose
  // viewer is gone, and its unequal channels show the pixel order.
  GdkColor empty = {0, 0xffff, 0x8080, 0x2020};
  gtk_widget_modify_bg(v->socket, GTK_STATE_NORMAL, &empty);
  gtk_widget_set_size_request(v->socket, v->width, v->height);
  g_signal_connect(v->socket, "plug-removed", G_CALLBACK(keepSocket), nullptr);
  gtk_box_pack_start(GTK_BOX(host->box), v->socket, FALSE, FALSE, 0);
  gtk_widget_show_all(host->toplevel);
  gtk_widget_realize(v->socket);

  std::vector<char> mime(host->mimeType.begin(), host->mimeType.end());
  mime.push_back('\0');
  v->alive = true;  // NPP_New may already ask for addresses
  NPError err = host->plugin.newp
                    ? host->plugin.newp(mime.data(), &v->npp, NP_EMBED,
                                        static_cast<int16_t>(v->argn.size()),
                                        v->argn.empty() ? nullptr : v->argn.data(),
                                        v->argv.empty() ? nullptr : v->argv.data(), nullptr)
                    : NPERR_GENERIC_ERROR;
  if (err != NPERR_NO_ERROR) {
    v->alive = false;
    hostDropStreams(&v->npp);
    std::printf("NPP_New failed: %d (viewer %d)\n", err, v->number);
    std::fflush(stdout);
    return;
  }
  // A zeroed 4-byte slot: the plug-in stores a 32-bit answer.
  int32_t needsXEmbed = 0;
  if (!host->plugin.getvalue ||
      host->plugin.getvalue(&v->npp, NPPVpluginNeedsXEmbed, &needsXEmbed) != NPERR_NO_ERROR ||
      !needsXEmbed)
    std::printf("warning: the plug-in does not ask for XEmbed\n");
  gdk_flush();
  setWindow(v);
  for (const auto& a : attrs)
    if (a.first == "src" && !a.second.empty()) {
      NPError e = requestUrl(&v->npp, a.second.c_str(), nullptr, false, nullptr);
      if (e != NPERR_NO_ERROR) {
        std::printf("src not loaded: %s (%d)\n", a.second.c_str(), e);
        std::fflush(stdout);
      }
      break;
    }
  std::fflush(stdout);
}

void destroyViewer(Viewer* v) {
  if (!v->alive) return;
  hostDropStreams(&v->npp);
  if (v->scriptable) host->browser.releaseobject(v->scriptable);
  v->scriptable = nullptr;
  NPSavedData* saved = nullptr;
  if (host->plugin.destroy) host->plugin.destroy(&v->npp, &saved);
  v->alive = false;
  std::printf("destroyed viewer %d\n", v->number);
  std::fflush(stdout);
}

void quitHost() {
  if (host->quitting) return;
  host->quitting = true;
  for (auto& v : host->viewers) destroyViewer(v.get());
  hostDropAllStreams();
  gtk_main_quit();
}

bool snapshot(const std::string& path, GtkWidget* widget) {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  std::string error;
  gdk_flush();
  if (!widget || !gtk_widget_get_window(widget) ||
      !grabWindowRgb(xDisplay(), GDK_WINDOW_XID(gtk_widget_get_window(widget)), &w, &h, &rgb)) {
    std::fprintf(stderr, "vkb-host: cannot read the window for %s\n", path.c_str());
    return false;
  }
  if (!writePngRgb(path, w, h, rgb, &error)) {
    std::fprintf(stderr, "vkb-host: %s\n", error.c_str());
    return false;
  }
  std::printf("snapshot: %s %dx%d\n", path.c_str(), w, h);
  std::fflush(stdout);
  return true;
}

// The page's element for scripting calls: the viewer the page addressed
// (none when it is gone), else the last live viewer.
Viewer* currentViewer() {
  if (host->addressed > 0) {
    size_t n = static_cast<size_t>(host->addressed);
    if (n > host->viewers.size() || !host->viewers[n - 1]->alive) return nullptr;
    return host->viewers[n - 1].get();
  }
  for (auto it = host->viewers.rbegin(); it != host->viewers.rend(); ++it)
    if ((*it)->alive) return it->get();
  return nullptr;
}

NPObject* scriptableOf(Viewer* v) {
  if (!v) return nullptr;
  if (!v->askedScriptable) {
    v->askedScriptable = true;
    NPObject* obj = nullptr;
    if (host->plugin.getvalue &&
        host->plugin.getvalue(&v->npp, NPPVpluginScriptableNPObject, &obj) == NPERR_NO_ERROR)
      v->scriptable = obj;
  }
  return v->scriptable;
}

// Page values as the page's JavaScript would pass them: quoted words are
// strings; otherwise integers, reals, true/false, and strings for the rest.
void pageValue(const std::string& text, bool quoted, NPVariant* out) {
  char* end = nullptr;
  if (quoted) {
    hostMakeStringVariant(text, out);
    return;
  }
  if (text == "true" || text == "false") {
    out->type = NPVariantType_Bool;
    out->value.boolValue = text == "true";
    return;
  }
  long l = std::strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == '\0' && l >= INT32_MIN && l <= INT32_MAX) {
    out->type = NPVariantType_Int32;
    out->value.intValue = static_cast<int32_t>(l);
    return;
  }
  double d = std::strtod(text.c_str(), &end);
  if (!text.empty() && *end == '\0') {
    out->type = NPVariantType_Double;
    out->value.doubleValue = d;
    return;
  }
  hostMakeStringVariant(text, out);
}

void scriptCall(const PageCommand& c) {
  Viewer* v = currentViewer();
  NPObject* obj = scriptableOf(v);
  if (!obj || !obj->_class) {
    std::printf("%s %s: no scriptable object\n", c.verb.c_str(), c.args[0].c_str());
    return;
  }
  NPIdentifier id = host->browser.getstringidentifier(c.args[0].c_str());
  NPVariant result;
  result.type = NPVariantType_Void;
  bool ok = false;
  auto quoted = [&](size_t i) { return i < c.quoted.size() && c.quoted[i]; };
  // Like a browser, the page asks whether the name exists first.
  bool known = c.verb == "call" ? host->browser.hasmethod(&v->npp, obj, id)
                                : host->browser.hasproperty(&v->npp, obj, id);
  if (!known) {
    ok = false;  // an unknown name fails as the page's call would
  } else if (c.verb == "get") {
    ok = host->browser.getproperty(&v->npp, obj, id, &result);
  } else if (c.verb == "set" || c.verb == "set-file") {
    NPVariant value;
    std::string bytes;
    if (c.verb == "set") {
      pageValue(c.args[1], quoted(1), &value);
    } else if (readWholeFile(c.args[1], &bytes) == 0) {
      hostMakeStringVariant(bytes, &value);  // every byte, NULs included
    } else {
      std::printf("set-file %s: cannot read %s\n", c.args[0].c_str(), c.args[1].c_str());
      return;
    }
    ok = host->browser.setproperty(&v->npp, obj, id, &value);
    host->browser.releasevariantvalue(&value);
  } else {
    std::vector<NPVariant> args(c.args.size() - 1);
    for (size_t i = 1; i < c.args.size(); ++i) pageValue(c.args[i], quoted(i), &args[i - 1]);
    ok = host->browser.invoke(&v->npp, obj, id, args.empty() ? nullptr : args.data(),
                              static_cast<uint32_t>(args.size()), &result);
    for (auto& a : args) host->browser.releasevariantvalue(&a);
  }
  if (ok) {
    std::string shown = hostVariantText(result);  // every byte, NULs too
    std::printf("%s %s = ", c.verb.c_str(), c.args[0].c_str());
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::printf("\n");
  } else
    std::printf("%s %s: failed\n", c.verb.c_str(), c.args[0].c_str());
  if (ok) host->browser.releasevariantvalue(&result);
}

// A drag played on a thread of its own (its own X connection), so that
// the main loop goes on delivering the events it makes; the page waits
// for it.
struct DragRun {
  PageDrag drag;
  std::string display;
  int ox = 0, oy = 0;
  volatile int done = 0;  // 1 played, 2 failed; written once by the thread
  GThread* thread = nullptr;
};

gpointer dragThread(gpointer data) {
  auto* run = static_cast<DragRun*>(data);
  const bool ok = playDrag(run->drag, run->display.c_str(), run->ox, run->oy);
  __atomic_store_n(&run->done, ok ? 1 : 2, __ATOMIC_RELEASE);
  return nullptr;
}

gboolean runPage(gpointer);

gboolean dragFinished(gpointer data) {
  auto* run = static_cast<DragRun*>(data);
  const int done = __atomic_load_n(&run->done, __ATOMIC_ACQUIRE);
  if (!done) return TRUE;
  g_thread_join(run->thread);
  std::printf("drag %d %d %d %d: %s\n", run->drag.x1, run->drag.y1, run->drag.x2, run->drag.y2,
              done == 1 ? "done" : "failed");
  if (done != 1) host->exitCode = 1;
  std::fflush(stdout);
  delete run;
  g_timeout_add(0, runPage, nullptr);
  return FALSE;
}

void startDrag(const PageCommand& c) {
  auto* run = new DragRun;
  run->drag = pageDrag(c);
  gdk_window_get_origin(gtk_widget_get_window(host->toplevel), &run->ox, &run->oy);
  run->display = DisplayString(xDisplay());
  XSync(xDisplay(), False);
  run->thread = g_thread_new("drag", dragThread, run);
  g_timeout_add(20, dragFinished, run);
}

// XTEST input at page coordinates (relative to the toplevel window).
void fakePointer(const PageCommand& c) {
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(host->toplevel), &ox, &oy);
  Display* dpy = xDisplay();
  int x = ox + std::atoi(c.args[0].c_str()), y = oy + std::atoi(c.args[1].c_str());
  XTestFakeMotionEvent(dpy, -1, x, y, 0);
  if (c.verb == "click") {
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
  }
  XFlush(dpy);
}

// A wheel step at page coordinates: X buttons 4 (up) and 5 (down).
void fakeScroll(const PageCommand& c) {
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(host->toplevel), &ox, &oy);
  Display* dpy = xDisplay();
  XTestFakeMotionEvent(dpy, -1, ox + std::atoi(c.args[1].c_str()), oy + std::atoi(c.args[2].c_str()),
                       0);
  const unsigned button = c.args[0] == "up" ? 4 : 5;
  XTestFakeButtonEvent(dpy, button, True, 0);
  XTestFakeButtonEvent(dpy, button, False, 0);
  XFlush(dpy);
}

// The label of a menu item ("" for separators and items without text).
std::string itemLabel(GtkWidget* item) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  return child && GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "";
}

GtkWidget* findItem(GtkWidget* menu, const std::string& label) {
  GtkWidget* found = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = items; l && !found; l = l->next)
    if (GTK_IS_MENU_ITEM(l->data) && itemLabel(GTK_WIDGET(l->data)) == label)
      found = GTK_WIDGET(l->data);
  g_list_free(items);
  return found;
}

// The pop-up menu shown now: a mapped popup window holding a menu that is
// no submenu.
GtkWidget* openMenu() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l && !found; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(GTK_WIDGET(l->data)) &&
        !gtk_menu_get_attach_widget(GTK_MENU(child)))
      found = child;
  }
  g_list_free(windows);
  return found;
}

// "menu LABEL": activates the entry of the open pop-up menu, the levels
// of submenus separated by " > ".
void chooseMenuEntry(const std::string& label) {
  GtkWidget* menu = openMenu();
  GtkWidget* item = nullptr;
  std::string rest = label;
  while (menu) {
    const std::string::size_type cut = rest.find(" > ");
    item = findItem(menu, rest.substr(0, cut));
    if (!item || cut == std::string::npos) break;
    rest = rest.substr(cut + 3);
    menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
    item = nullptr;
  }
  if (!item) {
    std::printf("menu %s: not found\n", label.c_str());
    std::fflush(stdout);
    return;
  }
  // As a click does: the menu closes, then the entry runs (it may run a
  // dialog's loop before this returns).
  GtkWidget* top = openMenu();
  g_object_ref(item);
  if (top) gtk_menu_shell_deactivate(GTK_MENU_SHELL(top));
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  g_object_unref(item);
  std::printf("menu: %s\n", label.c_str());
  std::fflush(stdout);
}

// The answer for the next file chooser: a path, or cancel.
struct DialogAnswer {
  bool cancel = false;
  std::string path;
  bool named = false;  // the path has been put into the chooser
  int ticks = 0;
};

GtkWidget* openChooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l && !found; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  g_list_free(windows);
  return found;
}

// Polls for the chooser; runs inside the chooser's own main loop. The
// chooser takes its name asynchronously, so the answer waits until the
// chooser reports the path.
gboolean answerChooser(gpointer data) {
  auto* a = static_cast<DialogAnswer*>(data);
  if (++a->ticks > 500) {  // 10 s without a chooser
    std::printf("dialog: none\n");
    std::fflush(stdout);
    delete a;
    return FALSE;
  }
  GtkWidget* dialog = openChooser();
  if (!dialog) return TRUE;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (a->cancel) {
    std::printf("dialog: cancelled\n");
    std::fflush(stdout);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    delete a;
    return FALSE;
  }
  if (!a->named) {
    a->named = true;
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gchar* dir = g_path_get_dirname(a->path.c_str());
      gchar* base = g_path_get_basename(a->path.c_str());
      gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(dir);
      g_free(base);
    } else {
      gtk_file_chooser_set_filename(chooser, a->path.c_str());
    }
    return TRUE;
  }
  gchar* name = gtk_file_chooser_get_filename(chooser);
  const bool ready = name && a->path == name;
  g_free(name);
  if (!ready) return TRUE;
  std::printf("dialog: %s\n", a->path.c_str());
  std::fflush(stdout);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  delete a;
  return FALSE;
}

void armChooser(const PageCommand& c) {
  auto* a = new DialogAnswer;
  a->cancel = c.verb == "cancel-dialog";
  if (!a->cancel) {
    // The chooser reports absolute paths.
    char* real = realpath(c.args[0].c_str(), nullptr);
    if (real) {
      a->path = real;
      free(real);
    } else if (!c.args[0].empty() && c.args[0][0] == '/') {
      a->path = c.args[0];
    } else {
      char* cwd = getcwd(nullptr, 0);
      a->path = std::string(cwd ? cwd : ".") + "/" + c.args[0];
      free(cwd);
    }
  }
  g_timeout_add(20, answerChooser, a);
}

// Prints the entries of a folder, sorted, with their kind and permission
// bits: what tests look at while viewers live (their private folders).
void listFolder(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    closedir(d);
  } else {
    std::printf("list %s: not a folder\n", dir.c_str());
    return;
  }
  std::sort(names.begin(), names.end());
  std::printf("list %s: %zu\n", dir.c_str(), names.size());
  for (const std::string& name : names) {
    struct stat st;
    if (lstat((dir + "/" + name).c_str(), &st) != 0) continue;
    const char* kind = S_ISDIR(st.st_mode) ? "folder" : S_ISLNK(st.st_mode) ? "link" : "file";
    std::printf("  %s %s %04o\n", name.c_str(), kind, static_cast<unsigned>(st.st_mode & 07777));
  }
}

void scheduleNext(guint ms) { g_timeout_add(ms, runPage, nullptr); }

// Runs page commands until a wait or the end; each command is followed by
// one turn of the main loop so that the plug-in can react.
gboolean runPage(gpointer) {
  if (host->quitting || host->next >= host->page->size()) return FALSE;
  const PageCommand& c = (*host->page)[host->next++];
  guint delay = 0;
  if (c.verb == "embed") {
    HostAttributes attrs;
    std::pair<std::string, std::string> a;
    for (const auto& w : c.args)
      if (splitAttribute(w, &a)) attrs.push_back(a);
    embed(attrs);
  } else if (c.verb == "wait") {
    int ms = 0;
    parseMilliseconds(c.args[0], &ms);
    delay = static_cast<guint>(ms);
  } else if (c.verb == "get" || c.verb == "set" || c.verb == "set-file" || c.verb == "call") {
    scriptCall(c);
  } else if (c.verb == "viewer") {
    host->addressed = std::atoi(c.args[0].c_str());
  } else if (c.verb == "move" || c.verb == "click") {
    fakePointer(c);
  } else if (c.verb == "scroll") {
    fakeScroll(c);
  } else if (c.verb == "menu") {
    chooseMenuEntry(c.args[0]);
  } else if (c.verb == "answer-dialog" || c.verb == "cancel-dialog") {
    armChooser(c);
  } else if (c.verb == "drag") {
    startDrag(c);
    return FALSE;  // the page goes on when the drag has ended
  } else if (c.verb == "snapshot") {
    GtkWidget* target = host->toplevel;
    if (c.args.size() == 2) {
      size_t n = static_cast<size_t>(std::atoi(c.args[1].c_str()));
      target = n <= host->viewers.size() ? host->viewers[n - 1]->socket : nullptr;
    }
    if (!snapshot(c.args[0], target)) host->exitCode = 1;
  } else if (c.verb == "destroy") {
    size_t n = static_cast<size_t>(std::atoi(c.args[0].c_str()));
    if (n <= host->viewers.size())
      destroyViewer(host->viewers[n - 1].get());
    else
      std::printf("destroy %zu: no such viewer\n", n);
  } else if (c.verb == "list") {
    listFolder(c.args[0]);
  } else if (c.verb == "quit") {
    quitHost();
    return FALSE;
  }
  std::fflush(stdout);
  scheduleNext(delay);
  return FALSE;
}

gboolean timedSnapshot(gpointer data) {
  const HostOptions* o = static_cast<const HostOptions*>(data);
  Viewer* first = host->viewers.empty() ? nullptr : host->viewers.front().get();
  if (!snapshot(o->snapshotPath, first ? first->socket : host->toplevel)) host->exitCode = 1;
  quitHost();
  return FALSE;
}

gboolean closed(GtkWidget*, GdkEvent*, gpointer) {
  quitHost();
  return TRUE;
}

}  // namespace

int runHost(const HostOptions& options, const std::string& pluginPath,
            const std::vector<PageCommand>& page) {
  Host state;
  host = &state;
  state.page = &page;
  if (!options.originDir.empty() && !resolveOrigin(options.originDir, &state.origin)) {
    std::fprintf(stderr, "vkb-host: --origin %s is not a folder\n", options.originDir.c_str());
    return 2;
  }
  if (!loadPlugin(pluginPath)) return 1;
  state.toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(state.toplevel), "vkb-host");
  gtk_window_move(GTK_WINDOW(state.toplevel), 0, 0);
  g_signal_connect(state.toplevel, "delete-event", G_CALLBACK(closed), nullptr);
  state.box = gtk_hbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(state.toplevel), state.box);
  if (!options.attributes.empty() || options.pagePath.empty()) embed(options.attributes);
  if (!page.empty()) scheduleNext(0);
  if (!options.snapshotPath.empty())
    g_timeout_add(static_cast<guint>(options.afterMs), timedSnapshot,
                  const_cast<HostOptions*>(&options));
  gtk_main();  // ends only through quitHost
  state.shutdown();
  std::fflush(stdout);
  host = nullptr;
  return state.exitCode;
}
