// What the interpreter needs of the graphics-window state until the display
// subsystem is built (that subsystem takes this file over): the extension
// record's construction. initGFData, which start-up owns, is in vkit.cpp.
#include "engine/shell/interp/gfstate.h"

#include <cstdlib>  // for free
#include <cfloat>
#include <cstring>  // for memcpy, memset, strdup

#include "engine/shell/interp/undo.h"  // for undoRingFree
#include "engine/shell/interp/vkit.h"  // for initGFData
#include "engine/shell/interp/vkshell.h"  // for sh
#include "engine/shell/vars/delparts.h"  // for dtStack

GF_WINDOW_DATA_EXT::GF_WINDOW_DATA_EXT() {
  for (GF_IMAGE_SLOT& slot : images) slot.index = -1;
  memset(clipPlanes, 0, sizeof clipPlanes);
  initGFData(&data);
  currentWindow = &mainWindow;
  memset(&mainWindow, 0, sizeof mainWindow);
  backgroundIndex = 0;
  for (int& c : ribbonColor) c = 0;
  whiteIndex = blackIndex = -1;
  colorBarRange[0] = DBL_MAX;  // no range set yet
  colorBarRange[1] = 0;
  eventBusy = 0;
  memset(&windowFont, 0, sizeof windowFont);
  for (float& c : centre) c = 0;
  size = 1;
  for (int i = 0; i < 6; i++) bbox[i] = i < 3 ? -1.0f : 1.0f;
  viewDepthShift = 0;
  minSide = 0;
  memset(selectionRect, 0, sizeof selectionRect);
  colorBarPos[0] = 0.9f;
  colorBarPos[1] = 0.5f;
  feedback = nullptr;
  feedbackSize = 0;
  nDotSurfaces = 0;
  transparentRep = 0;
  windowExists = 0;
  graphicsOff = 0;
  memset(interaction, 0, sizeof interaction);
  ligandTab = 0;
  cursor = 0;
  distZoneMask = 0;
  memset(textures, 0, sizeof textures);
  pickedAtom = nullptr;
  pickedGrob = nullptr;
  pickedLabel = pickedPairDist = -1;
  activeBox = lastAction = restartClock = 0;
  clipShift = 0;
  userPlane = 0;
  memset(prefWindow, 0, sizeof prefWindow);
  undoRing = nullptr;
  memset(undoAtoms, 0, sizeof undoAtoms);
  resetDisplayPlanes();
  memset(gfPlaneName, 0, sizeof gfPlaneName);
  memset(planeLists, 0, sizeof planeLists);
  dotBalls = nullptr;
  nDotBalls = 0;
  gfTetherCut2 = gfGradCut2 = 0;
  gfDrestCut = 0.1;
  gfHbondCut = 2.5;
  gfClashCut = 0.82;
  skinCut = 0;
  nuslat1 = nuslat2 = -1;
  rockRestart = stackPlayOn = oriDraw = boxOn = barOn = 0;
  // Empty until a box command or rebuildGrobBox sets its corners.
  for (int k = 0; k < 3; k++) gbox[k] = FLT_MAX, gbox[3 + k] = -FLT_MAX;
  gboxLabel = 0;
  gboxColor = 0;
  rockCycles = 0;
  memset(strings, 0, sizeof strings);
  nGraphicStrings = 0;
  memset(stringFonts, 0, sizeof stringFonts);
  for (S_FONT& f : stringFonts) f.slot = -1;
  nStringFonts = 2;
  cursorResidue = nullptr;
  cursorOn = cursorColor = 0;
  cursorChar = '>';
  // The font template until the colour text sets them: serif, size 12,
  // colour 5, no lists.
  static const short slots[GF_LABEL_FONTS] = {0, 1, 2, 4, 3, 5, 6, 21};
  for (int i = 0; i < GF_LABEL_FONTS; i++) {
    memset(&labelFonts[i], 0, sizeof labelFonts[i]);
    labelFonts[i].family = 2;
    labelFonts[i].size = 12;
    labelFonts[i].color = 5;
    labelFonts[i].slot = slots[i];
  }
}

// Plane 1 current, the working words and plane 1 shown, none used.
void GF_WINDOW_DATA_EXT::resetDisplayPlanes() {
  gfPlane = 1;
  gfPlanesOn = 3;
  gfPlanesUsed = 0;
  gfPlanesTop = 2;
}

namespace gfstate {

// A font record without the GL lists and texture of the context it was
// built in: the copy's context builds its own when it first draws.
S_FONT withoutLists(const S_FONT& f) {
  S_FONT c = f;
  c.texture = 0;
  c.valid = 0;
  return c;
}

}  // namespace gfstate

// Copied: the window data, clipping planes, colours and centre, size and
// box, the plane bytes and plane names (duplicated; the old names are freed
// after), the interaction thresholds and display command state, the label
// and string fonts and the font registry (records without GL lists), the
// graphic strings (deep copies), the font list, the dot-surface atoms, the
// alignment cursor and the slide show's name. Shared: the images of the
// extra-texture and background slots (KivImage shares its vectors) and the
// saved slide. Kept as they were: the window and GL context (currentWindow,
// mainWindow, windowFont, windowExists, eventBusy), the GL names (textures,
// planeLists, the slots' texture names, which become -1 so that the images
// are loaded again in this context, the sphere and stick list caches), the
// pick buffer and pointer state of the window's events, the undo ring and
// its atoms, and rocking and stack play.
bool GF_WINDOW_DATA_EXT::copyFrom(const GF_WINDOW_DATA_EXT& o) {
  using namespace gfstate;
  if (&o == this) return true;
  bool ok = true;
  std::memcpy(clipPlanes, o.clipPlanes, sizeof clipPlanes);
  data = o.data;
  backgroundIndex = o.backgroundIndex;
  std::memcpy(ribbonColor, o.ribbonColor, sizeof ribbonColor);
  whiteIndex = o.whiteIndex;
  blackIndex = o.blackIndex;
  colorBarRange[0] = o.colorBarRange[0];
  colorBarRange[1] = o.colorBarRange[1];
  std::memcpy(centre, o.centre, sizeof centre);
  size = o.size;
  std::memcpy(bbox, o.bbox, sizeof bbox);
  viewDepthShift = o.viewDepthShift;
  minSide = o.minSide;
  colorBarPos[0] = o.colorBarPos[0];
  colorBarPos[1] = o.colorBarPos[1];
  transparentRep = o.transparentRep;
  graphicsOff = o.graphicsOff;
  ligandTab = o.ligandTab;
  distZoneMask = o.distZoneMask;
  clipShift = o.clipShift;
  userPlane = o.userPlane;
  std::memcpy(prefWindow, o.prefWindow, sizeof prefWindow);
  gfPlane = o.gfPlane;
  gfPlanesOn = o.gfPlanesOn;
  gfPlanesUsed = o.gfPlanesUsed;
  gfPlanesTop = o.gfPlanesTop;
  char* oldNames[8];
  std::memcpy(oldNames, gfPlaneName, sizeof oldNames);
  for (int i = 0; i < 8; i++) {
    gfPlaneName[i] = o.gfPlaneName[i] ? strdup(o.gfPlaneName[i]) : nullptr;
    if (o.gfPlaneName[i] && !gfPlaneName[i]) ok = false;
  }
  for (char* name : oldNames) std::free(name);
  gfTetherCut2 = o.gfTetherCut2;
  gfDrestCut = o.gfDrestCut;
  gfGradCut2 = o.gfGradCut2;
  gfHbondCut = o.gfHbondCut;
  gfClashCut = o.gfClashCut;
  skinCut = o.skinCut;
  nuslat1 = o.nuslat1;
  nuslat2 = o.nuslat2;
  oriDraw = o.oriDraw;
  boxOn = o.boxOn;
  memcpy(gbox, o.gbox, sizeof gbox);
  gboxLabel = o.gboxLabel;
  gboxColor = o.gboxColor;
  barOn = o.barOn;
  rockCycles = o.rockCycles;
  for (int i = 0; i < GF_LABEL_FONTS; i++) labelFonts[i] = withoutLists(o.labelFonts[i]);
  for (int i = 0; i < 14; i++) stringFonts[i] = withoutLists(o.stringFonts[i]);
  nStringFonts = o.nStringFonts;
  // The registry keeps its positions: graphic strings name fonts by them.
  for (S_FONT* f : userFonts) std::free(f);
  userFonts.assign(o.userFonts.size(), nullptr);
  for (size_t i = 0; i < o.userFonts.size(); i++) {
    if (!o.userFonts[i]) continue;
    userFonts[i] = static_cast<S_FONT*>(std::malloc(sizeof(S_FONT)));
    if (!userFonts[i]) {
      ok = false;
      continue;
    }
    *userFonts[i] = withoutLists(*o.userFonts[i]);
  }
  savedFontSizes = o.savedFontSizes;
  for (int i = 0; i < 66; i++)
    if (!stla_copy(&strings[i], &o.strings[i], 0)) ok = false;
  nGraphicStrings = o.nGraphicStrings;
  fonts = o.fonts;
  std::free(dotBalls);
  dotBalls = nullptr;
  nDotBalls = 0;
  if (o.dotBalls) {
    const size_t bytes = sizeof(S_AT_*) * 10000;
    dotBalls = static_cast<S_AT_**>(std::malloc(bytes));
    if (dotBalls) {
      std::memcpy(dotBalls, o.dotBalls, bytes);
      nDotBalls = o.nDotBalls;
    } else {
      ok = false;
    }
  }
  nDotSurfaces = o.nDotSurfaces;
  cursorResidue = o.cursorResidue;
  cursorOn = o.cursorOn;
  cursorColor = o.cursorColor;
  cursorChar = o.cursorChar;
  for (int i = 0; i < GF_IMAGE_SLOTS; i++) {
    // The old texture name belongs to this context: the slot is reloaded.
    images[i].index = -1;
    images[i].image = o.images[i].image;
    images[i].visible = o.images[i].visible;
  }
  bgImages = o.bgImages;
  bgTextures.assign(o.bgTextures.size(), -1);
  savedSlide = o.savedSlide;
  curSlideshow = o.curSlideshow;
  return ok;
}

GF_WINDOW_DATA_EXT::~GF_WINDOW_DATA_EXT() {
  std::free(feedback);
  std::free(dotBalls);
  for (char* name : gfPlaneName) std::free(name);
  undoRingFree(undoRing);
  for (S_STLA& s : strings) stla_free_data(&s, 0);
  // The GL lists die with the context; only the records are left.
  for (S_FONT* f : userFonts) std::free(f);
  for (GF_PLAY_STACK& p : playStacks) {
    dtStack(p.stack);
    std::free(p.stack);
  }
}

int nofLabels() { return sh && sh->ext ? sh->ext->nGraphicStrings : 0; }
unsigned int nofPlaneMask() { return sh && sh->ext ? sh->ext->gfPlanesUsed : 0; }
