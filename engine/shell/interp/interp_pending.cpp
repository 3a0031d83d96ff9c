// Stand-ins for the interpreter services that another library owns, grouped
// by that owner. The display and graphics libraries replace every command
// stand-in here where they are linked; programs built without them (the
// engine's unit-test programs, the sanitizer pass) link these, where the
// commands report "[2796] not supported in this configuration" and services
// with a plain harmless meaning do just that.
#include "engine/shell/interp/interp_pending.h"

#include <unistd.h>  // for isatty

#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>

#include "base/values/kivstring.h"                    // slideItemName
#include "engine/objects/model/confstack.h"  // S_AK
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"  // for S_FONT
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/sysfiles.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

int notSupported() { return wrer("[2796] not supported in this configuration"); }

// ---- pause, refresh and small commands


// ---- rendering core

// The window events are the graphics library's (graphics/render/eventloop.cpp).
__attribute__((weak)) int rdgfll() { return 0; }
// The display planes, display, undisplay and colour commands are the
// graphics library's (graphics/render/planes.cpp, dscommand.cpp, dscolor.cpp).
__attribute__((weak)) int cpPlane(const char*, int, int) { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkSetPlane() { return notSupported(); }  // engine without the display

// ---- view, colour, image and slide functions

// The display library holds the background slots, slides and their
// commands; programs without it link these.
__attribute__((weak)) int updateCurrentBackgroundImage() { return 1; }
__attribute__((weak)) int vkSetBackgroundImage() { return notSupported(); }  // engine without the display
// set texture is the display library's (graphics/display/texturecmd.cpp).
__attribute__((weak)) int vkSetGrobTextures() { return notSupported(); }  // engine without the display
// The image and audio commands are the display library's
// (graphics/display/imagecmd.cpp, graphics/display/audiocmd.cpp).
__attribute__((weak)) int vkReadImage() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkRenameImage() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkReadAudio() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkRenameAudio() { return notSupported(); }  // engine without the display
// The scene settings forms are the display library's
// (graphics/display/scenesettings.cpp).
__attribute__((weak)) int vkSetColor() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkSetTransparent() { return notSupported(); }  // engine without the display
// The lights are the rendering core's (graphics/render/lights.cpp); without
// a display there is no light to set.
__attribute__((weak)) int vkSetLight(const char*, double) { return 1; }
__attribute__((weak)) int vkSetAtomBallRadius() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkSetBallProp() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkSetForeground() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkAddGrobLines() { return 0; }
__attribute__((weak)) bool objectIsUsedInSlides(const char*) { return false; }
// Without the display no slide holds a name.
__attribute__((weak)) int rename_in_slides(const char*, const char*) { return 0; }
__attribute__((weak)) int vkAddSlide(const char*) { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkMkPairDist() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkStoreSlide(const char*) { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkSetSlide() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkDsSlide(S_VAPTAY*, const char*) { return notSupported(); }  // engine without the display
__attribute__((weak)) KivString slideItemName(const void*) { return KivString(); }

// ---- molecular objects and selections

int clearSelectionGraph() { return 1; }

// ---- shell lifetime

__attribute__((weak)) int dtAllStringLabels(unsigned long long) { return 1; }
// The graphics library defines the redraw and the fonts; programs without
// it link these.
__attribute__((weak)) int vkRedraw(int) { return 1; }
// Slides are items of the display library, which installs their owner.
__attribute__((weak)) bool installSlideItems() { return false; }
__attribute__((weak)) int compileLists(int, long long) { return 1; }
__attribute__((weak)) int getView(double*) { return 0; }
__attribute__((weak)) int vkResizeWindow(int, int, int, int) { return 1; }
__attribute__((weak)) int vkWindowFull() { return 1; }
// Without the graphics nothing is ever displayed.
__attribute__((weak)) int vkCenter() {
  wrwarn(" Warning> [443] nothing is displayed\n");
  return 1;
}
__attribute__((weak)) int dsSetView(const double*, const double*, int, int, const char*, unsigned long long) {
  return 1;
}
__attribute__((weak)) int makeRasterFont(S_FONT* font, int slot) {
  font->slot = static_cast<short>(slot);
  font->valid = 0;
  return 1;
}

// ---- what the delete command calls in later subsystems

__attribute__((weak)) int deleteAllCompress() { return notSupported(); }  // engine without the display
int vkDeleteSalt() { return wrer(" You probably mean: modify <X> delete salt ?"); }
__attribute__((weak)) int markStringLabel(int) { return 1; }
__attribute__((weak)) int dtMarkedStringLabel(unsigned long long) { return 1; }
__attribute__((weak)) int vkSetLabel() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkSetFont() { return notSupported(); }  // engine without the display

// ---- command handlers of later subsystems

__attribute__((weak)) int vkDisplay() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkMenu() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkUndisplay() { return notSupported(); }  // engine without the display
__attribute__((weak)) int vkColor() { return notSupported(); }  // engine without the display
// The build verb is engine/objects/build/buildseq.cpp's.
// The connect command is the display library's (graphics/display/connectcmd.cpp).
__attribute__((weak)) int vkConnect() { return notSupported(); }  // engine without the display

