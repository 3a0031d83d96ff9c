// The viewer of one embedded element: the browser-independent control logic
// (VekPluginInterface) with its own engine shell and the context lock, the
// abstract instance the entry gates call (nsPluginInstanceBase) and the
// browser viewer that joins both (VekPluginInstance).
#ifndef VKB_PLUGIN_INSTANCE_H
#define VKB_PLUGIN_INSTANCE_H

#include "plugin/npapi.h"
#include "base/values/kivstring.h"
#include "base/values/gvector.h"

class KivMutex;
template <class K, class V>
class KivMap;
template <class T>
class NumVector;
class KivVariant;
class KivVariantVector;
class KivStringVector;
struct S_VKSHELL_;
struct S_OB_;
struct S_VAGROB;
struct VekNPClass;
typedef struct _GtkWidget GtkWidget;
typedef struct __GLXcontextRec* GLXContext;  // as <GL/glx.h> has it
typedef struct _XDisplay Display;               // as <X11/Xlib.h> has it
typedef unsigned long XWindowId;                // an X Window (XID)

// What NPP_New hands to NS_NewPluginInstance.
struct nsPluginCreateData {
  NPP instance;
  NPMIMEType type;
  uint16_t mode;
  int16_t argc;
  char** argn;
  char** argv;
  NPSavedData* saved;
};

// The instance object kept in NPP::pdata; the gates call these operations.
class nsPluginInstanceBase {
public:
  virtual bool init(NPWindow* window) = 0;
  virtual void shut() = 0;
  virtual bool isInitialized() = 0;
  virtual NPError SetWindow(NPWindow* window);
  virtual NPError NewStream(NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
  virtual NPError DestroyStream(NPStream* stream, NPError reason);
  virtual void StreamAsFile(NPStream* stream, const char* fname);
  virtual int32_t WriteReady(NPStream* stream);
  virtual int32_t Write(NPStream* stream, int32_t offset, int32_t len, void* buffer);
  virtual void Print(NPPrint* printInfo);
  virtual uint16_t HandleEvent(void* event);
  virtual void URLNotify(const char* url, NPReason reason, void* notifyData);
  virtual NPError GetValue(NPPVariable variable, void* value);
  virtual NPError SetValue(NPNVariable variable, void* value);
  virtual ~nsPluginInstanceBase() {}
};

// The control logic of one viewer, independent of the browser.
class VekPluginInterface {
public:
  VekPluginInterface();
  virtual ~VekPluginInterface();

  virtual void updateProject();                                     // plugin/stream.cpp
  virtual void redrawControlNoLock(bool rockingStep, unsigned arg);  // plugin/plugwindow.cpp
  virtual void updateView();                                        // plugin/plugwindow.cpp
  virtual XWindowId controlId() = 0;
  virtual bool haveGL() = 0;
  virtual bool switchContext();
  virtual void saveContext();
  virtual void onDisplayChange();
  virtual void onLoad();
  virtual bool call_js(const KivString& text);
  virtual void swapBuffersGL();
  virtual void PopupMenu(int x, int y);
  virtual XWindowId parentWindow();
  virtual void loadExternalURL(const KivString& url);
  virtual void updateTimer();                                       // plugin/plugwindow.cpp
  virtual void updateAutoPlayTimer();
  virtual KivString readURL(const KivString& url);
  virtual void loadSharedFile(const KivString& name);
  virtual bool loadProject(const KivString& name);
  virtual bool isInWebBrowser();
  // Modal file choosers (plugin/dialogs.cpp) over controlId; the chosen
  // path, "" when cancelled, and "" at once unless the user's own menu
  // asked: no page word, method or script opens a chooser.
  virtual KivString getOpenFileName(const KivString& filter);
  virtual KivString getSaveFileName(const KivString& filter);
  virtual void setProjectFile(const KivString& name);

  // Context lock: switch sh to this viewer's shell (and take contextMutex);
  // switchContext makes it current again, with the viewer's GL context.
  void lock(bool takeMutex);
  void unlock(bool releaseMutex);
  bool makeShell();
  // The process-wide part of the engine's start-up; true on success.
  static bool initShell();
  void enterLoop();
  void escHandler();
  void toggleAutoPlay();
  void setBusyCursor(bool busy);

  // Properties of the element and of the page's scriptable object
  // (plugin/properties.cpp); the name table ends with a null entry.
  static const char* const PropNames[];
  static int propIndex(const char* name);
  bool setProperty(int index, const KivVariant& value);
  // The property's value; Null for an unknown index.
  KivVariant getProperty(int index);
  // The background colour as alpha << 24 | red << 16 | green << 8 | blue;
  // the unknown colour's value answers 0.
  unsigned int backgroundRgba();

  // Methods of the page's scriptable object (plugin/scriptable.cpp); the
  // name table ends with a null entry.
  static const char* const MethodNames[];
  static int methodIndex(const char* name);
  // Runs method index with the arguments; false for an unknown index or
  // arguments the method does not take. A value for the page goes to result.
  bool runMethod(int index, const KivVariantVector& args, KivVariant& result);
  // Runs text (or, when it is null and number >= 0, the number-th command
  // text of the shell) marked as page input; never nested.
  void runScript(const KivString& text, int number, bool withLock);
  // Runs the string variable of that name marked as page input.
  void runNamedScript(const KivString& name);
  // Names of the string variables that carry the command-text flag.
  KivStringVector getScripts();
  // The variable as the text of a one-entry map; "" for an unknown name
  // and for the settings the page gate keeps from pages (isPrivateSetting:
  // paths, the user's identity, hosts and accounts).
  KivString getShellVar(const KivString& name);

  // ==== view groups (plugin/viewgroups.cpp) ====
  // Groups by name, members in order of joining; a group looked up is
  // made when absent and stays when its last member leaves.
  typedef KivMap<KivString, GVector<VekPluginInterface*> > GroupMap;
  static GroupMap groups;
  void addToGroup(const KivString& name);
  void removeFromGroup(const KivString& name);
  // Leaves every group and every other viewer's waiting list.
  void removeFromAllGroups();
  // The modelview then the projection matrix (32 doubles); empty when
  // the context cannot be had.
  NumVector<double> getView();
  // Loads the view, sets the fog for it and redraws at once.
  void setView(const NumVector<double>& view);
  // Copies this viewer's view to the other members of its groups; true
  // when any member received it.
  bool syncViewInGroups();
  // The live viewer whose window is the current shell's graphics window,
  // or null (looked up under threadData).
  static VekPluginInterface* ownerOfCurrentWindow();
  // ==== end view groups ====

  // ==== pop-up menu (plugin/popupmenu.cpp) ====
  // Runs one menu action (codes of the menu's entries) under the lock as
  // each needs, then onDisplayChange.
  void PopupMenuAction(int code);
  void toggleRocking();
  void setRocking(bool on);
  // Nesting depth of menu actions the user chose: file choosers and the
  // About box open only inside one.
  static int userMenuDepth;
  // Writes the scene at twice the window size as a PNG file where the
  // user chose, the slide buttons hidden.
  void exportPicture(const KivString& path);
  // ==== end pop-up menu ====

  // ==== viewer queries (plugin/queries.cpp) ====
  // "1,3-5" -> 0 2 3 4: one-based numbers and ranges to indexes; a part
  // that is no number counts as 0; a range ending before it starts adds
  // nothing. At most kRangeLimit indexes (the text comes from a host).
  enum { kRangeLimit = 1 << 20 };
  static NumVector<int> stringRangeToVector(const KivString& text);
  // The shell's molecular objects and graphics-object variables, only
  // those the current slide shows when currentSlide names a slide.
  GVector<S_OB_*> getCurrentObjectList();
  GVector<S_VAGROB*> getCurrentMeshList();
  // The bytes, decompressed in memory when they are gzip-family data;
  // a null text on failure.
  static KivString unzipBuffer(const KivString& bytes);
  // ==== end viewer queries ====

  int32_t currentSlide;
  int32_t nofSlides;
  KivString projectFile;
  // The project as the page named it (or the address of its stream): what
  // "projectFile" reads and "ReloadProject" asks for again, never the
  // local file the browser handed over.
  KivString pageProjectName;
  bool projectMissing;
  bool projectRead;
  KivString onDisplayChangeScript;
  KivString onLoadScript;
  S_VKSHELL_* shell;
  GVector<S_VKSHELL_*> savedShells;
  GVector<VekPluginInterface*> waitingViewers;
  bool viewDirty;
  bool runStartup;
  bool keepSlide;
  bool firstDisplay;
  KivString projectData;
  int32_t previewState;
  KivString previewBytes;
  int32_t windowWidth, windowHeight;
  bool autoOpenFileDialog;
  // The background an element's attribute asked for before the window
  // existed (red below 0: none); the window's GL set-up reads the palette
  // afresh and starts from black, so it is looked up again after that.
  double elementBackground[3];
  bool downloading;
  bool notReady;
  KivString progressText;
  KivString streamUrl;
  double streamStart, rateTime;
  float rate;
  unsigned rockTimer, autoPlayTimer, redrawTimer;
  float autoPlayPeriod;
  int32_t autoPlay;
  int32_t graphicsQuality;
  int32_t antialias;
  bool scriptRunning;
  int32_t lastMouseX, lastMouseY;

  static GVector<VekPluginInterface*> windows;  // live viewers, in order of creation
  static KivMutex threadData;                   // guards windows and the view groups
  static KivMutex contextMutex;                 // the context lock

  // Removes the viewer from every view group and every waiting list and
  // from windows; call with threadData held.
  void leaveListsLocked();

  // ==== streaming (plugin/stream.cpp) ====
  // A viewer already receiving the same project; none in this system, so
  // every stream is a download of its own.
  VekPluginInterface* findDownloadByURL(const KivString& url);
  // Shows the preview picture once enough of the stream has arrived.
  void updatePreview();
  // Removes a shown preview from the background.
  void clearPreview(bool withLock);
  // 2 undecided, 1 preview in imageOut, 0 none (plugin/preview.h).
  static int checkForImagePreview(const KivString& data, KivString& imageOut);
  // Redraws this viewer and its waiting viewers with the progress text.
  void updateDownloadStatus();
  // Reads projectFile or projectData into the current shell.
  void readProject(bool withStartupScript);
  // Reads a project by name at once, without a browser stream: a file the
  // local user chose. Page names go through loadProject.
  void openProject(const KivString& name);
  // ==== end streaming ====

  // ==== plug window (plugin/plugwindow.cpp) ====
  // Draws the grey waiting frame with the message (empty: none).
  void renderNoReady(const KivString& message);
  // Renders the scene in the shell's background colour and swaps.
  void glRedraw();
  // Asks for a redraw: the same as fireSingleRedraw.
  void redrawGL(bool rockingStep, unsigned arg);
  // (Re)starts the one-shot 200 ms redraw; closer requests merge.
  void fireSingleRedraw();
  // Applies the slide and redraws at once, under the lock.
  void immediateRedrawGL(bool rockingStep, unsigned arg);
  // Applies currentSlide to the shell when viewDirty is set.
  void setCurrentSlide();
  // Tells the engine of a new window size (0: keep that side).
  void resizeControl(int width, int height);
  // One timer tick of the kind (1: rocking).
  void timerEvent(int kind);
  // GLib timeout callbacks (gboolean (gpointer)) with the viewer as data.
  static int TimerAction(void* data);
  static int SingleRedrawAction(void* data);
  // Pointer input handed to the engine's mouse layer under the context
  // lock; nothing while the project downloads.
  void mousePressEvent(int button, int x, int y, unsigned state, bool isDoubleClick);
  void mouseReleaseEvent(int button, int x, int y, unsigned state);
  void mouseWheelEvent(int direction, int x, int y, bool ctrl, bool alt);
  // ==== end plug window ====
};

// The browser's viewer of one embedded element.
class VekPluginInstance : public nsPluginInstanceBase, public VekPluginInterface {
public:
  explicit VekPluginInstance(NPP instance);
  ~VekPluginInstance() override;

  bool init(NPWindow* window) override;
  void shut() override;
  bool isInitialized() override;
  NPError SetWindow(NPWindow* window) override;                      // plugin/plugwindow.cpp
  NPError NewStream(NPMIMEType type, NPStream* stream, NPBool seekable,
                    uint16_t* stype) override;                       // plugin/stream.cpp
  NPError DestroyStream(NPStream* stream, NPError reason) override;  // plugin/stream.cpp
  void StreamAsFile(NPStream* stream, const char* fname) override;   // plugin/stream.cpp
  int32_t WriteReady(NPStream* stream) override;                     // plugin/stream.cpp
  int32_t Write(NPStream* stream, int32_t offset, int32_t len,
                void* buffer) override;                              // plugin/stream.cpp
  NPError GetValue(NPPVariable variable, void* value) override;

  bool call_js(const KivString& text) override;
  bool loadProject(const KivString& name) override;
  void loadSharedFile(const KivString& name) override;
  KivString readURL(const KivString& url) override;
  void loadExternalURL(const KivString& url) override;
  XWindowId controlId() override;
  void swapBuffersGL() override;                                     // plugin/plugwindow.cpp
  void updateAutoPlayTimer() override;
  virtual Display* x11Display();
  bool switchContext() override;
  bool haveGL() override;
  void redrawControlNoLock(bool rockingStep, unsigned arg) override; // plugin/plugwindow.cpp
  XWindowId parentWindow() override;

  KivString getVersion();

  NPP npp;
  bool initialized;
  XWindowId controlWindow;
  XWindowId parentWindowId;  // the X window the browser gives (parentWindow answers it)
  GLXContext glxContext;
  int32_t readingUrl;
  Display* display;
  void* visualInfo;  // the XVisualInfo of the GL drawable, freed with XFree
  GtkWidget* plugWidget;
  GtkWidget* glWidget;
  unsigned long eventHandlerId;
  // The class records of the scriptable objects still alive.
  GVector<VekNPClass*> scriptClasses;

  // ==== streaming (plugin/stream.cpp) ====
  // ==== end streaming ====

  // ==== plug window (plugin/plugwindow.cpp) ====
  // Lets the engine make the GL drawable and context on the plug.
  bool CreateContext(int width, int height);
  // Destroys the plug, context and visual of a replaced window.
  void releaseWindow();
  // ==== end plug window ====
};

// Makes the viewer for NPP_New; null on failure. Deletes one.
nsPluginInstanceBase* NS_NewPluginInstance(nsPluginCreateData* data);
void NS_DestroyPluginInstance(nsPluginInstanceBase* instance);

// ---- the entry layer (plugin/npentry.cpp)
extern NPNetscapeFuncs* NPNFuncs;  // the browser's table, set by NP_Initialize
extern unsigned char initShell;    // 1 until the one-time initialisation succeeded

const char* NPP_GetMIMEDescription();
NPError NS_PluginInitialize();
void NS_PluginShutdown();
NPError NS_PluginGetValue(NPPVariable variable, void* value);

// The gates handed to the browser in the plug-in table.
NPError NPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                char* argv[], NPSavedData* saved);
NPError NPP_Destroy(NPP instance, NPSavedData** save);
NPError NPP_SetWindow(NPP instance, NPWindow* window);
NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                      uint16_t* stype);
NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname);
int32_t NPP_WriteReady(NPP instance, NPStream* stream);
int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
void NPP_Print(NPP instance, NPPrint* printInfo);
int16_t NPP_HandleEvent(NPP instance, void* event);
void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData);
NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value);
NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value);

// Calls into the browser through NPNFuncs.
void NPN_Version(int* pluginMajor, int* pluginMinor, int* browserMajor, int* browserMinor);
NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData);
NPError NPN_GetURL(NPP instance, const char* url, const char* target);
NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len,
                          const char* buf, NPBool file, void* notifyData);
NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len,
                    const char* buf, NPBool file);
NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList);
NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream);
int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer);
NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPError reason);
void NPN_Status(NPP instance, const char* message);
const char* NPN_UserAgent(NPP instance);
void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* ptr);
uint32_t NPN_MemFlush(uint32_t size);
void NPN_ReloadPlugins(NPBool reloadPages);
NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value);
NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value);
void NPN_InvalidateRect(NPP instance, NPRect* rect);
void NPN_InvalidateRegion(NPP instance, void* region);
void NPN_ForceRedraw(NPP instance);
NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier);

#endif
