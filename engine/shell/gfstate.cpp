// What the interpreter needs of the graphics-window state until the display
// subsystem is built (that subsystem takes this file over): the extension
// record's construction. initGFData, which start-up owns, is in vkit.cpp.
#include "engine/shell/gfstate.h"

#include <cstdlib>  // for free
#include <cstring>  // for memset

#include "engine/shell/delparts.h"  // for dtStack
#include "engine/shell/undo.h"  // for undoRingFree
#include "engine/shell/vkit.h"  // for initGFData
#include "engine/shell/vkshell.h"  // for sh

GF_WINDOW_DATA_EXT::GF_WINDOW_DATA_EXT() {
  for (GF_IMAGE_SLOT& slot : images) slot.index = -1;
  memset(clipPlanes, 0, sizeof clipPlanes);
  initGFData(&data);
  currentWindow = &mainWindow;
  memset(&mainWindow, 0, sizeof mainWindow);
  backgroundIndex = 0;
  for (int& c : ribbonColor) c = 0;
  whiteIndex = blackIndex = -1;
  colorBarRange[0] = colorBarRange[1] = 0;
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
int nofFrames() { return 0; }
