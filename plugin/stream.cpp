// The viewer's project streams: accepting a stream, collecting its bytes
// with the progress text and the preview, and reading the finished project
// into the viewer's shell as a binary project, PDB text or molfile text.

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/io/kivdir.h"
#include "base/io/kivimage.h"
#include "chem/shell/molobjread.h"  // rdMol
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"
#include "graphics/slides/slide.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"
#include "engine/projectfile/projread.h"
#include "graphics/slides/images.h"
#include "plugin/instance.h"
#include "plugin/preview.h"

namespace {

const int32_t kMostBytesPerWrite = 32768;
const uint16_t kStreamAsFile = 3;          // NP_ASFILE: Write calls, then the file
const double kRateInterval = 4.0;          // seconds between rate estimates
const unsigned long long kBinaryOptions = 0x0200000000000204ULL;
const unsigned long long kPdbOptions = 0x1040000000000000ULL;
const unsigned long long kMolOptions = 0x1800000000000000ULL;
const unsigned long long kNotTheReadersBuffer = 0x40000000ULL;
const char kInternalBuffer[] = "INTERNAL_BUFFER";

double nowSeconds() { return static_cast<double>(std::time(nullptr)); }

S_VALO* systemLogical(const char* name) {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue(name, &type);
  return type == WD_LOGICAL ? static_cast<S_VALO*>(record) : nullptr;
}

bool logicalIsOn(const char* name) {
  S_VALO* r = systemLogical(name);
  return r && r->value;
}

// An integer for the progress text, kept inside int range whatever the page
// claims as the stream's length.
long long clampedCeil(double v) {
  if (!(v == v)) return 0;
  if (v > static_cast<double>(INT_MAX)) return INT_MAX;
  if (v < static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<long long>(std::ceil(v));
}

// Pushes a command text the viewer queues by itself; it carries the
// start-up mark, like every script that comes with a page.
void queueStartupText(const char* text) {
  char* copy = msncpy(text, -1);
  if (copy && oecmbf(copy, 0)) sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
}

// The shared preparation of both text readers: the buffer lower-cased, the
// shell emptied, the lines counted. False when the text cannot be read as
// lines (the count reported the failure).
bool prepareText() {
  bftolw();
  deleteAll(0);
  long long n = sh->gbfiln;
  long long lines = countLines(sh->gbfibf, &n, sh->gbfina);
  if (lines < 0) return false;
  sh->gbfiln = n;
  sh->gbfinl = lines;
  return true;
}

// Chooses the reader by the buffer's text; PDB wins over molfile.
void readBuffer(const char* name, bool buffersOwnedByViewer) {
  unsigned long long extra = buffersOwnedByViewer ? kNotTheReadersBuffer : 0;
  ProjectContent kind = projectContentKind(sh->gbfibf, sh->gbfiln);
  if (kind == ContentPdbText) {
    if (prepareText() && rd_pdb("", 0, "pdb", kPdbOptions + extra, nullptr) && sh->cuob)
      queueStartupText("cool a_ yes yes yes\n");
  } else if (kind == ContentMolfileText) {
    if (prepareText() && rdMol("", kMolOptions + extra) && sh->cuob)
      queueStartupText("display xstick a_*.\n center static a_\n");
  } else {
    // The reader lets go of the input buffer, read or not: the viewer's
    // pointers are put back, so that it frees what it loaded and nothing
    // else.
    char* buffer = nullptr;
    long long size = 0;
    char* mine = sh->gbfibf;
    long long length = sh->gbfiln;
    rdBinaryAll(name, kBinaryOptions, &buffer, &size);
    if (buffer != mine) std::free(buffer);
    sh->gbfibf = sh->gbfipo = mine;
    sh->gbfiln = length;
  }
}

void clearInputBuffer(bool free_) {
  if (free_) std::free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = 0;
  sh->gbfinl = 0;
}

KivString withoutFileScheme(const KivString& name) {
  if (name.startsWith("file:///")) return name.mid(8);
  if (name.startsWith("file://")) return name.mid(7);
  return name;
}

KivString projectFilter() {
  static const char filter[] = "VEK binary files(*.vkb)\0*.VKB\0";
  return KivString(filter, static_cast<int>(sizeof filter));
}

}  // namespace

// ---- stream calls of the browser ------------------------------------------

NPError VekPluginInstance::NewStream(NPMIMEType, NPStream* stream, NPBool, uint16_t* stype) {
  if (!stream || controlId() == 0 || downloading) return NPERR_NO_DATA;
  KivString url(stream->url ? stream->url : "");
  if (std::strcmp(url.c_str(), streamUrl.c_str()) == 0) return NPERR_NO_DATA;
  if (stype) *stype = kStreamAsFile;
  downloading = true;
  notReady = false;
  streamUrl = url;
  pageProjectName = url;
  projectData = KivString();
  streamStart = rateTime = nowSeconds();
  rate = 0;
  if (haveGL()) updateView();
  return NPERR_NO_ERROR;
}

int32_t VekPluginInstance::WriteReady(NPStream*) { return kMostBytesPerWrite; }

int32_t VekPluginInstance::Write(NPStream* stream, int32_t offset, int32_t len, void* buffer) {
  if (len > 0 && buffer) {
    // A string holds at most INT_MAX bytes: a longer stream is ended.
    if (projectData.length() > INT_MAX - 1 - len) return -1;
    projectData += KivString(static_cast<const char*>(buffer), len);
  }
  updatePreview();
  if (!stream || stream->end == 0) return len;

  double now = nowSeconds();
  double elapsed = now - streamStart;
  if (elapsed != 0 && now - rateTime > kRateInterval) {
    rateTime = now;
    rate = static_cast<float>(offset / elapsed);
  }
  double end = stream->end;
  char text[80];
  std::snprintf(text, sizeof text, "%lld%%", clampedCeil(offset / end * 100.0));
  progressText = text;
  if (rate != 0) {
    std::snprintf(text, sizeof text, " (%lld sec remaining)", clampedCeil((end - offset) / rate));
    progressText += text;
  }
  updateDownloadStatus();
  return len;
}

void VekPluginInstance::StreamAsFile(NPStream*, const char* fname) {
  if (!fname) return;
  downloading = false;
  // The browser's copy is never written to. When it holds fewer bytes than
  // arrived through Write, the project is read from those bytes in memory;
  // otherwise from the browser's file.
  int64_t size = KivDir::fileSize(fname);
  bool fromMemory = !projectData.isEmpty() && size < projectData.length();
  if (!fromMemory) projectData = KivString();
  projectFile = fname;
  projectMissing = false;
  lock(true);
  switchContext();
  pageAddReceivedFile(fname);  // the page's scripts may read what the viewer received
  projectRead = false;
  updateProject();
  unlock(true);
  loadSharedFile(projectFile);
}

NPError VekPluginInstance::DestroyStream(NPStream*, NPError reason) {
  if (reason == 0) {
    downloading = false;
    viewDirty = true;
  } else {
    progressText = "INTERRUPTED";
  }
  clearPreview(true);
  if (haveGL()) redrawGL(false, 0);
  return NPERR_NO_ERROR;
}

// Hands the finished project to the viewers that waited for this download.
void VekPluginInstance::loadSharedFile(const KivString&) {
  if (downloading) return;
  for (int i = 0; i < waitingViewers.size(); i++) {
    VekPluginInterface* other = waitingViewers[i];
    other->setProjectFile(projectFile);
    other->lock(true);
    other->switchContext();
    other->updateProject();
    other->unlock(true);
    other->updateView();
  }
  waitingViewers.clear();
}

// ---- progress and preview ---------------------------------------------------

VekPluginInterface* VekPluginInterface::findDownloadByURL(const KivString&) { return nullptr; }

void VekPluginInterface::updateDownloadStatus() {
  if (!downloading || !haveGL()) return;
  immediateRedrawGL(false, 0);
  for (int i = 0; i < waitingViewers.size(); i++) {
    waitingViewers[i]->progressText = progressText;
    waitingViewers[i]->immediateRedrawGL(false, 0);
  }
}

int VekPluginInterface::checkForImagePreview(const KivString& data, KivString& imageOut) {
  return findProjectPreview(data, &imageOut);
}

void VekPluginInterface::updatePreview() {
  if (previewState != PreviewUndecided) return;
  previewState = checkForImagePreview(projectData, previewBytes);
  if (previewState != PreviewFound) return;
  lock(true);
  if (switchContext()) {
    KivImage image;
    if (makePreviewImage(previewBytes, &image)) setCurrentBackgroundImage(image, 0);
  }
  unlock(true);
}

void VekPluginInterface::clearPreview(bool withLock) {
  if (previewState != PreviewFound) return;
  if (withLock) {
    lock(true);
    switchContext();
  }
  previewState = PreviewNone;
  setCurrentBackgroundImage(KivImage(), 0);
  if (withLock) unlock(true);
}

// ---- reading the project ----------------------------------------------------

void VekPluginInterface::updateProject() {
  if (downloading || notReady || projectRead || !sh) return;
  if (projectFile.isEmpty() && projectData.isEmpty()) return;
  projectRead = true;
  unsigned char drawing = sh->drawingEnabled;
  sh->drawingEnabled = 0;
  deleteAll(0);
  sh->drawingEnabled = drawing;
  readProject(false);
  projectData = KivString();
}

void VekPluginInterface::readProject(bool) {
  if (!sh) return;
  unsigned char drawing = sh->drawingEnabled;
  sh->drawingEnabled = 0;
  if (projectFile.isEmpty() && autoOpenFileDialog && !isInWebBrowser()) {
    notReady = false;
    KivString chosen = getOpenFileName(projectFilter());
    if (!chosen.isEmpty()) projectFile = chosen;
    else autoOpenFileDialog = false;
  }
  // Sources already open belong to whoever runs now; only what the reader
  // queues above them is the project's.
  int depthBefore = sh->inputDepth;
  if (!projectFile.isEmpty() || !projectData.isEmpty()) {
    // Project content comes from the page: it is marked before its first
    // byte is opened, so that no file name of the page's choosing (one
    // ending in a filter's suffix) starts a program.
    unsigned char marked = sh->autoStartup;
    sh->autoStartup = 1;
    // Opening undoes the file's compression: what that takes, and what
    // reading it takes, counts against the page's budgets as a call of its
    // scripts does.
    pageBudgetEnter();
    KivString name = projectFile;
    if (KivDir::isUrl(name)) name.decodeURL(false);
    bool inBuffer = false;
    bool readersBuffer = false;
    if (!projectData.isEmpty()) {
      // The engine reads the viewer's bytes in place; one NUL follows them.
      sh->gbfibf = sh->gbfipo = projectData.chars();
      sh->gbfiln = projectData.length();
      sh->gbfinl = 0;
      inBuffer = true;
    } else {
      name = withoutFileScheme(name);
      // A page's files come only through the browser's streams: an address
      // is never fetched by the engine's own client, and a name that is no
      // file is missing (no other name is tried, no dialog asks for one).
      if (KivDir::isUrl(name) || !KivDir::fileExists(name.c_str())) projectMissing = true;
      // Only a file the browser handed over (or the local user chose) is
      // opened: a local path the page named is refused by the gate.
      if (!projectMissing && !pageMayRead(name.c_str())) projectMissing = true;
      if (!projectMissing) {
        if (bmopen(1, name.c_str(), nullptr)) inBuffer = readersBuffer = true;
        else projectMissing = true;
      }
    }
    if (inBuffer) readBuffer(kInternalBuffer, !readersBuffer);
    pageBudgetLeave();
    sh->autoStartup = marked;
    clearInputBuffer(readersBuffer);
  }
  nofSlides = VekView::countVekSlides(nullptr);
  sh->drawingEnabled = drawing;

  GF_WINDOW_DATA_EXT* window = sh->ext;
  if (sh->inputDepth > depthBefore && runStartup && !(window && window->eventBusy)) {
    if (window) window->eventBusy = 1;
    S_VALO* redraw = systemLogical("GRAPHICS.l_redraw");
    unsigned char savedRedraw = redraw ? redraw->value : 0;
    if (redraw) redraw->value = 0;
    enterLoop();
    if ((window = sh->ext)) window->eventBusy = 0;
    runStartup = false;
    if (logicalIsOn("SLIDE.ignoreAutoloadFirstSlide")) keepSlide = true;
    if ((redraw = systemLogical("GRAPHICS.l_redraw"))) redraw->value = savedRedraw;
  }
  while (sh && sh->inputDepth > depthBefore) czcmfi();
  onDisplayChange();
  onLoad();
}

void VekPluginInterface::openProject(const KivString& name) {
  lock(true);
  // The lock switched the shell; the GL context must follow it, or the
  // lists would compile into another viewer's context.
  switchContext();
  // The local user chose this file: the viewer may read it as it reads
  // what the browser handed over.
  pageAddReceivedFile(withoutFileScheme(name).c_str());
  notReady = false;
  setProjectFile(name);
  projectData = KivString();
  projectRead = false;
  updateProject();
  currentSlide = 0;
  viewDirty = true;
  unsigned char drawing = sh ? sh->drawingEnabled : 0;
  if (sh) sh->drawingEnabled = 0;
  setCurrentSlide();
  if (sh) sh->drawingEnabled = drawing;
  compileLists(0xF7FFF, 0);
  redrawControlNoLock(false, 0);
  unlock(true);
}
