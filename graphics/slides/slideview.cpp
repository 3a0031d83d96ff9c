// Showing a slide: the effective parts mask, the graphics window the slide
// wants, its layout, the view move, the format and plane checks before
// anything is stored, the graphics options, the per-object pass, the
// rebuild of the lists and the cross-fade between the old and the new
// picture; and the display-mode words of the parts mask.
#include "graphics/slides/slideview.h"

#include <GL/gl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/write/vkpng.h"  // writeOpenglRgbaAsPng
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/projread.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/dscommand.h"
#include "graphics/display/dslists.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"
#include "graphics/render/setview.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/transition.h"

// Scene renderer without swap (rendering core).
int vkReRender();

namespace slideview {

// Slide format tags and plane limit this version shows.
const int kTagA = 11, kTagB = 4, kTagC = 4, kMaxPlanes = 8;
// Used both as the divisor in slideBlend and as the last step in slideFadeFrames, so the final
// frame is entirely the new picture.
const int kFadeSteps = 50;

double realNowMs() {
  struct timeval t;
  gettimeofday(&t, nullptr);
  return t.tv_sec * 1000.0 + t.tv_usec / 1000.0;
}
void realSleepUs(long us) { usleep(static_cast<useconds_t>(us)); }

SV_FADE_CLOCK realClock = {realNowMs, realSleepUs};
// Never null, as setSlideFadeClock(nullptr) goes back to realClock; slideFadeFrames relies on
// that.
const SV_FADE_CLOCK* fadeClock = &realClock;

// A byte the slide does not have reads as 0, so a slide without display bytes counts as taken
// without graphics.
unsigned char byteAt(const VekView& v, int i) { return i < v.displayBytes.size() ? v.displayBytes[i] : 0; }

KivString textAt(const VekView& v, int i) { return i < v.texts.size() ? v.texts[i] : KivString(); }

// When this is true, sh->ext may be used. VekView::display asks again after each step that can
// open or close the window.
bool graphicsOpen() { return sh && sh->graphicsActive && sh->ext && sh->ext->windowExists; }

S_VAPREF* choiceRecord(const char* name) {
  int type = WD_UNKNOWN;
  void* r = fnimnaValue(name, &type);
  return type == WD_PREFERENCE ? static_cast<S_VAPREF*>(r) : nullptr;
}

// Puts the busy flag back on every way out.
struct BusyGuard {
  // Has to be declared before saved, whose initialiser reads it.
  GF_WINDOW_DATA_EXT* ext;
  unsigned char saved;
  BusyGuard() : ext(sh ? sh->ext : nullptr), saved(ext ? ext->eventBusy : 0) {
    if (ext) ext->eventBusy = 1;
  }
  ~BusyGuard() {
    // The window record may have been replaced (graphics closed).
    if (sh && sh->ext) sh->ext->eventBusy = saved;
  }
};

// The back buffer as RGBA bytes, bottom row first.
void readBack(int w, int h, std::vector<unsigned char>* into) {
  // Four bytes a pixel, so 800 by 600 needs 1920000. The cast comes first so that the product is
  // not computed in int.
  into->assign(static_cast<size_t>(w) * h * 4, 0);
  // The pack settings and the read buffer are saved here and put back below, so the caller's GL
  // state does not change.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPixelStorei(GL_PACK_ROW_LENGTH, w);
  // Rows follow each other without padding, which slideBlend and the PNG writer need to treat the
  // picture as one run of bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, into->data());
  glPopAttrib();
  glPopClientAttrib();
}

// The first picture: the scene after the move, read back and shown.
bool firstPicture(std::vector<unsigned char>* pixels, int* w, int* h) {
  glDrawBuffer(GL_BACK);
  vkReRender();
  *w = wwWidth();
  *h = wwHeight();
  if (*w <= 0 || *h <= 0) return false;
  readBack(*w, *h, pixels);
  // Swapped after the read, because the contents of the back buffer are undefined once it has been
  // swapped.
  vkSwapBuffer();
  return true;
}

void dumpPictures(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w, int h) {
  // Into the temporary folder: a plug-in's current folder is the browser's.
  int type = WD_UNKNOWN;
  S_VAST* dir = static_cast<S_VAST*>(fnimnaValue("s_tempDir", &type));
  // A non-empty s_tempDir in the shell wins over the system's temporary folder.
  std::string folder = type == WD_STRING && dir && dir->vu && *dir->vu ? dir->vu : KivDir::temporary().c_str();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  writeOpenglRgbaAsPng((folder + "img0.png").c_str(), w, h, a.data());
  writeOpenglRgbaAsPng((folder + "img1.png").c_str(), w, h, b.data());
  wrou("  Info> (DEBUG) Images img0.png and img1.png dumped into %s\n", folder.c_str());
}

// Hands the three pictures through the void pointer of slideFadeFrames. It owns none of them; they
// live in crossFade and its caller until the loop has ended.
struct FadeFrame {
  const std::vector<unsigned char>* a;
  const std::vector<unsigned char>* b;
  std::vector<unsigned char>* out;
};

void drawFadeFrame(int k, void* data) {
  FadeFrame* f = static_cast<FadeFrame*>(data);
  slideBlend(f->a->data(), f->b->data(), f->out->data(), static_cast<long>(f->out->size()), k);
  // The matrices are the identity here, so -1, -1 is the lower left corner, which fits pictures
  // stored bottom row first.
  glRasterPos2f(-1, -1);
  // The size is read from the window, so the buffers must have been made for that same size;
  // VekView::display compares the two before the fade.
  glDrawPixels(wwWidth(), wwHeight(), GL_RGBA, GL_UNSIGNED_BYTE, f->out->data());
  glFlush();
  vkSwapBuffer();
}

// The cross-fade from the first picture to the new scene.
void crossFade(const std::vector<unsigned char>& first, int w, int h, int blendTime) {
  std::vector<unsigned char> second;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_PIXEL_MODE_BIT);
  glDrawBuffer(GL_BACK);
  // The new scene is drawn and read without a swap, so the window goes on showing the first
  // picture.
  vkReRender();
  readBack(w, h, &second);
  if (settingOn("l_bug")) dumpPictures(first, second, w, h);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  static const GLenum kOff[] = {GL_ALPHA_TEST, GL_BLEND,        GL_DEPTH_TEST,   GL_DITHER,     GL_FOG,
                                GL_LIGHTING,   GL_COLOR_LOGIC_OP, GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D};
  // These stages also act on fragments made by glDrawPixels and would change the colours or drop
  // pixels.
  for (GLenum e : kOff) glDisable(e);
  // Both matrices are saved and replaced by the identity, so that glRasterPos2f takes plain
  // window-relative coordinates from -1 to 1.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glRasterPos2f(-1, -1);
  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The back buffer still held the new scene; the first picture goes over it before the swap, so
  // the new one does not flash up ahead of the fade.
  glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, first.data());
  glFlush();
  vkSwapBuffer();
  std::vector<unsigned char> third(first.size());
  glDrawBuffer(GL_BACK);
  FadeFrame f = {&first, &second, &third};
  slideFadeFrames(blendTime, drawFadeFrame, &f);
  // Each matrix mode has its own stack, so the mode is chosen before each pop. The function leaves
  // in modelview mode.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  glPopClientAttrib();
}

// Step 9: graphics options and settings.
void restoreGraphicsOptions(VekView& v) {
  // A choice beyond the shell's list is skipped and the present one stays.
  if (S_VAPREF* p = choiceRecord("GRAPHICS.rulerStyle"))
    if (byteAt(v, 8) < p->nItems) p->current = byteAt(v, 8);
  setSettingInteger("GRAPHICS.quality", byteAt(v, 9));
  if (S_VAPREF* p = choiceRecord("GRAPHICS.rocking"))
    if (byteAt(v, 11) < p->nItems) p->current = byteAt(v, 11);
  sh->rocking = byteAt(v, 10);
  VekView::gl_applyRenderBits(byteAt(v, 14));
  v.syncParams(2);
  int nLight = 0, nPosition = 0;
  double* light = gfRealArray("GRAPHICS.light", &nLight);
  double* position = gfRealArray("GRAPHICS.lightPosition", &nPosition);
  // The lights and their positions share one vector, lights first. With 3 light values and 4
  // positions the slide must hold exactly 7, and index 3 is the first position; any other length
  // leaves both arrays alone.
  if (byteAt(v, 15) == 2 && light && position && v.lightValues.size() == nLight + nPosition) {
    for (int i = 0; i < nLight; i++) light[i] = v.lightValues[i];
    for (int i = 0; i < nPosition; i++) position[i] = v.lightValues[nLight + i];
  }
  int nTransparency = 0;
  double* transparency = gfRealArray("GRAPHICS.transparency", &nTransparency);
  // The shell's array may be longer than the slide's; its further entries keep their values.
  if (byteAt(v, 23) == 1 && transparency && nTransparency >= v.transparencyValues.size())
    for (int i = 0; i < v.transparencyValues.size(); i++) transparency[i] = v.transparencyValues[i];
}

// Step 8, checked before anything is stored: a refused slide leaves the
// planes alone, and a current plane above 7 can never be stored.
bool planesAccepted(const VekView& v) {
  if (byteAt(v, 6) != kTagA || byteAt(v, 7) != kTagB || byteAt(v, 12) != kTagC) {
    wrer("[3940] the saved view is incompatible with this version.");
    return false;
  }
  if (byteAt(v, 5) != 1) {
    wrer("[3945] the saved view has %d planes and is incompatible with this version, only single-plane "
         "slides are supported.",
         byteAt(v, 5));
    return false;
  }
  // Read as signed, so a byte of 255 is -1 and is refused below instead of passing as a large
  // plane number.
  const int current = static_cast<signed char>(byteAt(v, 1));
  const int count = static_cast<signed char>(byteAt(v, 4));
  // Unlike the checks above, this one refuses without a message. With a count of 8, planes 0 to 7
  // pass.
  return current >= 0 && count <= kMaxPlanes && current < count;
}

// The limit applies when the graphics are hosted or the input comes from a page; otherwise the
// time passes unchanged.
int capped(int ms) {
  const bool page = (sh && sh->hostedGraphics) || pageInput();
  return page && ms > SV_PAGE_TRANSITION_MS ? SV_PAGE_TRANSITION_MS : ms;
}

}  // namespace slideview

using namespace slideview;

void setSlideFadeClock(const SV_FADE_CLOCK* clock) { fadeClock = clock ? clock : &realClock; }

// k runs from 0, all a, to kFadeSteps, all b. Halfway, at 25, the bytes 100 and 200 give 150;
// fractions are cut off.
void slideBlend(const unsigned char* a, const unsigned char* b, unsigned char* out, long n, int k) {
  const double f = static_cast<double>(k) / kFadeSteps, g = 1.0 - f;
  for (long i = 0; i < n; i++) out[i] = static_cast<unsigned char>(a[i] * g + b[i] * f);
}

int slideFadeFrames(int blendTime, void (*frame)(int k, void* data), void* data) {
  const double start = fadeClock->nowMs();
  // The time due to each frame. With a blendTime of 0 it is 0, and the loop ends after a single
  // frame.
  const double d = static_cast<double>(blendTime) / kFadeSteps;
  int drawn = 0;
  for (int k = 0; k < kFadeSteps;) {
    k++;
    frame(k, data);
    drawn++;
    const double e = fadeClock->nowMs() - start;
    // Early: with a blendTime of 500 a frame is due every 10 ms, so if frame 1 is done after 4 ms
    // the loop sleeps 6 ms.
    if (k * d > e) fadeClock->sleepUs(static_cast<long>(std::floor(k * d - e + 0.5)) * 1000);
    else if (d > 0) k = static_cast<int>(std::floor(e / d));  // late: skip to the frame that is due
    else break;
  }
  return drawn;
}

// The words are applied from left to right without regard to case, so order matters: "-all;mol"
// leaves the mode bits and SV_MOL, while "mol;-all" leaves no more than the mode bits that were
// set.
unsigned int VekView::modifyDisplayMode(unsigned int mask, const KivString& text) {
  struct Word {
    const char* word;
    unsigned int bits;
  };
  static const Word kWords[] = {
      {"grob", SV_GROB},           {"mol", SV_MOL},         {"map", SV_MAP},
      {"gf", SV_GF},               {"color", SV_COLOR},     {"labeloffs", SV_LABELOFFS},
      {"viewpoint", SV_VIEWPOINT}, {"graphopt", SV_GRAPHOPT}, {"layout", SV_LAYOUT | SV_ACTIVEWINDOWS},
      {"activewindows", SV_ACTIVEWINDOWS}, {"smooth", SV_SMOOTH}, {"add", SV_ADD}};
  GVector<KivString> parts = text.asLower().split(';');
  for (int i = 0; i < parts.size(); i++) {
    KivString w = parts[i];
    bool remove = false;
    // A word without a sign is added, just like one with a plus.
    if (!w.isEmpty() && (w[0] == '-' || w[0] == '+')) {
      remove = w[0] == '-';
      w = w.mid(1);
    }
    if (w.equals(KivString("all"))) {
      mask = remove ? mask & SV_MODE_BITS : mask | 0xfffffffu;
      continue;
    }
    // A word that is not in the table changes nothing. "layout" stands for two bits, so "-layout"
    // takes the active windows away as well.
    for (const Word& k : kWords) {
      if (!w.equals(KivString(k.word))) continue;
      mask = remove ? mask & ~k.bits : mask | k.bits;
      break;
    }
  }
  return mask;
}

void lazyLoadObjects(const VekView& slide) {
  // Without a binary file on record there is nothing to load objects from.
  if (lastBinaryFile().empty()) return;
  // What the slide shows stays loaded; of that, what the shell does not
  // have is loaded.
  std::vector<std::string> keep, load;
  slide.eachView([&](const KivString& name, const VkobjViewRef& v) {
    if (!v.get() || !v->displayed()) return;
    keep.push_back(name.c_str());
    // Loaded only if neither the shell's names nor its objects know it; load is therefore always a
    // part of keep.
    if (fnimna(name.c_str(), nullptr) == WD_UNKNOWN && !findObjectByName(name.c_str())) load.push_back(name.c_str());
  });
  // The overload taking the two lists, not a recursion.
  lazyLoadObjects(load, keep);
}

bool VekView::display(unsigned int mask, const char* transition) {
  if (!sh) return false;
  BusyGuard busy;
  // The slide's own restoreMask limits what a caller can ask for; parts outside it are dropped.
  unsigned int m = mask & restoreMask;
  const bool add = (m & SV_ADD) != 0;
  const bool recorded = byteAt(*this, 13) != 0;
  // 2: the window the slide was taken with.
  if (!graphicsOpen() && recorded) ginit();
  else if (graphicsOpen() && !recorded && (m & SV_LAYOUT)) closeGL();
  // Checked again after the window may have opened or closed. The plane step below uses sh->ext
  // without a test and depends on these bits being gone when there is no window.
  if (!graphicsOpen() || !recorded) m &= ~static_cast<unsigned int>(SV_GRAPHICS_PARTS);
  // 3: the transition; what parsed before an error stays.
  TransitionEffect effect;
  // A transition given by the caller replaces the slide's own text altogether.
  effect.fromString(transition ? KivString(transition) : textAt(*this, TextTransition));
  // -1 means that the transition names no time; then the setting decides, or 500 if it is missing.
  int moveTime = effect.moveTime() == -1 ? static_cast<int>(settingInteger("SLIDE.transitionTimeMsec", 500))
                                         : effect.moveTime();
  moveTime = capped(moveTime);
  const int blendTime = capped(effect.blendTime());
  // 4: the window layout.
  if (!add && !applyGuiParams(textAt(*this, TextLayout), textAt(*this, TextName), m)) return false;
  // 5: the view.
  if (!add && (m & SV_VIEWPOINT) && viewpoint.size() > 0) {
    // Looks at the transition as written, not at the time worked out above, so an unnamed time of
    // -1 also counts as animated.
    const bool animated = effect.moveTime() != 0 || effect.blur() != 0 || effect.blendTime() != 0;
    dsSetView(viewpoint.data(), nullptr, viewpoint.size(), moveTime, nullptr,
              animated ? 0x8000000000000ULL : 0);
  }
  // 6: the first picture of the cross-fade.
  std::vector<unsigned char> first;
  int w = 0, h = 0;
  // Taken after the move but before any object changes, so the fade runs between old and new
  // contents seen from the same view. The order of the tests avoids drawing it when no fade is
  // wanted.
  const bool fade = !add && graphicsOpen() && blendTime > 0 && firstPicture(&first, &w, &h);
  // 7: the background colour.
  if (!add && (m & SV_COLOR) && !settingOn("SLIDE.ignoreBackgroundColor")) vkSetBackgroundColor(byteAt(*this, 0));
  // 8: planes, stored only once the slide's format was accepted.
  if (!add && (m & SV_GRAPHICS_PARTS)) {
    // The layout, view and background steps have already been done at this point and are not taken
    // back on a refusal.
    if (!planesAccepted(*this)) return false;
    GF_WINDOW_DATA_EXT* g = sh->ext;
    g->gfPlane = static_cast<signed char>(byteAt(*this, 1));
    g->gfPlanesOn = byteAt(*this, 2);
    g->gfPlanesUsed = byteAt(*this, 3);
    g->gfPlanesTop = static_cast<signed char>(byteAt(*this, 4));
  }
  // 9: graphics options.
  if (!add && (m & SV_GRAPHOPT)) restoreGraphicsOptions(*this);
  // 10, 11: the objects named, then their views.
  lazyLoadObjects(*this);
  S_OB_* current = nullptr;
  // Comes after the loading, so that the views find their objects. A failure ends the display
  // before the lists are rebuilt.
  if (!applyObjectViews(*this, m, &current)) return false;
  // 12: rebuild and show.
  if (graphicsOpen() && (m & SV_GRAPHICS_PARTS)) {
    vkSetLight(nullptr, -1);
    if (m & SV_MOL) ascendDisplayBitsAll();
    if (anyAtomShowsSkin()) dsSkin(-1, nullptr, DSO_REFRESH);
    compileLists(0xf7fff, 0);
    if (current && current != sh->cuob) setCurrentVekObject(current);
    // The window may have been resized or closed since the first picture was read, and its pixels
    // fit only the old size; in that case the fade is left out.
    if (fade && graphicsOpen() && wwWidth() == w && wwHeight() == h) crossFade(first, w, h, blendTime);
    // Runs with or without a fade, so the window ends on the real scene and not on a blended
    // frame.
    vkRedraw(1);
  }
  return true;
}
