// What the interpreter needs of the graphics-window state until the display
// subsystem is built (that subsystem takes this file over): the extension
// record's construction. initGFData, which start-up owns, is in vkit.cpp.
#include "engine/shell/gfstate.h"

#include <cstdlib>  // for free
#include <cstring>  // for memset

#include "engine/shell/vkit.h"  // for initGFData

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
  pickedAtom = nullptr;
  pickedGrob = nullptr;
  pickedLabel = pickedPairDist = -1;
  memset(selRect, 0, sizeof selRect);
  activeBox = lastAction = restartClock = 0;
  feedback = nullptr;
  clipShift = 0;
  graphicsCentre[0] = graphicsCentre[1] = graphicsCentre[2] = 0;
  userPlane = 0;
}

GF_WINDOW_DATA_EXT::~GF_WINDOW_DATA_EXT() { free(feedback); }

int nofLabels() { return 0; }
unsigned int nofPlaneMask() { return 0; }
int nofFrames() { return 0; }
