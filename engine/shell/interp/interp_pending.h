// Stand-ins for the functions of interpreter subsystems that are not built
// yet but that the command loop, the command switch and their helpers call.
// Grouped by the subsystem that will own them: each group goes when its
// owner lands. Unless noted, a stand-in reports "[2796] not supported in
// this configuration" and returns 0.
#ifndef VKB_ENGINE_SHELL_INTERP_INTERP_PENDING_H
#define VKB_ENGINE_SHELL_INTERP_INTERP_PENDING_H

struct S_CMWD;
struct S_VAGROB;
struct S_VAPTAY;

// Reports "[2796] not supported in this configuration"; returns 0.
int notSupported();

// ---- built-in functions: the dispatcher (engine/functions/objects/fusw.h)
#include "engine/functions/objects/fusw.h"

// ---- pause, refresh and small commands (plurals: engine/shell/interp/smallcmds.h)
#include "engine/shell/interp/smallcmds.h"
#include "engine/io/read/rdpdb.h"        // rd_pdb, for the readers of streamed text
#include "engine/objects/commands/linkcmd.h"    // vkLink
#include "engine/objects/model/convertcmd.h"  // vkConvert
#include "engine/objects/commands/stackcmds.h"  // vkLoad, vkStore, vkMake
#include "engine/shell/interp/pause.h"  // substVars, vkPause, clearGraphic, vkModifyGrob
// ---- rendering core
// The colour table (engine/forcefield/energy/colortable.cpp):
// the name of palette colour index modulo the palette size; with no
// palette loaded "[626] colors are not loaded" and null.
const char* fukrnaName(int index);
// The red, green and blue of palette colour index, as a point colour;
// white while no palette is loaded.
void paletteColor(int index, float rgb[3]);
// The label font's lists (graphics/render/fonts.cpp; a weak stand-in only
// records the slot in programs without the graphics library).
struct S_FONT;
int makeRasterFont(S_FONT* font, int slot);
// Reads the built-in colour text (bit 24: with the fonts); 1 or 0.
int rd_krcd(unsigned long long flags);
// The show color command.
int shColor();
// The undo ring (engine/shell/interp/undo.h).
int Undo(int code, int mode);
// One turn of the window events, redrawing what asked for it
// (graphics/render/eventloop.cpp; a weak stand-in answers 0 in programs without
// the graphics library): 1 when the main window asked for a redraw.
int rdgfll();
// Copy plane (flags 0x100: clear plane) and the set plane command
// (graphics/render/planes.cpp; weak stand-ins: 2796).
int cpPlane(const char* name, int plane, int flags);
int vkSetPlane();


// ---- view, colour, image and slide functions
// Brings the background slots in line with the marks of the album images
// (graphics/display/bgimagecmd.cpp; programs without the display do nothing).
int updateCurrentBackgroundImage();
// set background image (graphics/display/bgimagecmd.cpp).
int vkSetBackgroundImage();
// set texture: new texture images for a graphics object's materials
// (graphics/display/texturecmd.cpp).
int vkSetGrobTextures();
// The image and audio forms of read and rename (graphics/display/imagecmd.cpp,
// graphics/display/audiocmd.cpp).
int vkReadImage();
int vkRenameImage();
int vkReadAudio();
int vkRenameAudio();
// The scene settings forms of set and add (graphics/display/scenesettings.cpp):
// set color, set transparent, set atom ball, set ball, set foreground and
// add wire.
int vkSetColor();
int vkSetTransparent();
// set reflection: a light's value (graphics/render/lights.cpp); without the
// display nothing is lit and it does nothing.
int vkSetLight(const char* name, double value);
int vkSetAtomBallRadius();
int vkSetBallProp();
int vkSetForeground();
int vkAddGrobLines();
// Whether a slide shows the item of that name (graphics/slides/slideref.cpp;
// without the display no slide shows anything).
bool objectIsUsedInSlides(const char* name);
// The slide commands (graphics/slides/slidecmd.cpp): add and make slide, store
// slide, set slide, display slide; syntax is the calling command's text.
struct S_VAPTAY;
int vkAddSlide(const char* syntax);
// The make command's distance, hbond, angle and torsion forms.
int vkMkPairDist();
int vkStoreSlide(const char* syntax);
int vkSetSlide();
int vkDsSlide(S_VAPTAY* p, const char* prefix);
// The name of a slide item (graphics/slides/slidecmd.cpp; without the display
// library no slide items exist: the null string).
class KivString;
KivString slideItemName(const void* slide);

// ---- molecular objects and selections
// Clears the system selection as_graph: no molecular objects exist yet,
// so there is nothing to clear; returns 1.
int clearSelectionGraph();

#include "engine/util/lineedit.h"  // rdedll, clearscreen, dtConfirm

// ---- shell lifetime: what emptying a shell calls in later subsystems
struct S_AK;
struct S_OB_;
// Deletes every graphic string (flags bit 0x40000000: no redraw)
// (graphics/display/labels.cpp; a weak stand-in answers 1 in programs without the
// graphics library, which hold no strings).
int dtAllStringLabels(unsigned long long flags);
int dtBoundary();                 // frees the dielectric boundary (engine/forcefield/energy/bem.cpp); 1
// Rebuilds the display lists of the representation kinds in mask
// (graphics/display/dslists.cpp; a weak stand-in answers 1 in programs without
// the graphics library); options go on to the ribbons.
int compileLists(int mask, long long options);
// Shows the current state in the graphics window (graphics/render/redraw.cpp;
// a weak stand-in answers 1 in programs without the graphics library).
int vkRedraw(int full);
// Installs the owner of slide items (parray kind 6); the display library
// supplies it, false without it.
bool installSlideItems();
// The 37-number view of the current window (graphics/render/lights.cpp; a weak
// stand-in answers 0 in programs without the graphics library).
int getView(double* view);
// Moves and resizes the graphics window (graphics/render/glwindow.cpp; weak
// stand-in: 1).
int vkResizeWindow(int x, int y, int width, int height);
// The full-screen switch (graphics/render/glwindow.cpp; nothing in a plug).
int vkWindowFull();
// Sets a view (graphics/render/setview.cpp; a weak stand-in answers 1 in programs
// without the graphics library): view array a of n numbers or null, second
// array b or null, duration in ms, axis text or null, redraw option.
int dsSetView(const double* a, const double* b, int n, int duration, const char* axis,
              unsigned long long redraw);
#include "engine/shell/vars/delparts.h"  // dtStack, dtSequences

// ---- what the delete command calls in later subsystems: 2796 each
// unless noted.
struct S_VAIIAY;
#include "engine/objects/build/vartypes.h"  // dtVaType
#include "engine/objects/build/pepdelete.h"  // vkDtPebo, vkDtSsbo
// make bond and delete bond (bondcmd.cpp).
int vkMkDtBond(unsigned long long options);
struct S_ML_;
struct S_AT_;
// Aromatic rings and charged groups of an object or one of its molecules
// (engine/io/read/aromatic.cpp, declared here for the shell's commands).
int aroma_plus(S_OB_* object, S_ML_* molecule, unsigned long long flags);
#include "engine/sequence/align/sitecmds.h"  // vkDtSite
int deleteAllCompress();
#include "engine/shell/interp/fieldcmds.h"  // vkDeleteField
#include "chem/commands/chemedit.h"  // vkDeleteChemical, dtHydrogenChemical, vkModifyChemical, vkClearPatternChemical
int vkDeletePlot();
int vkDeleteSalt();              // " You probably mean: modify <X> delete salt ?"
#include "sql/dravex/vksql_manage.h"  // vkDeleteDravex, vkAddDravex
// Marks graphic string number for deletion and deletes the marked ones
// (graphics/display/labels.cpp; weak stand-ins: 1).
int markStringLabel(int number);
int dtMarkedStringLabel(unsigned long long flags);
#include "engine/shell/vars/pairdelete.h"  // vkDeletePairDist

// ---- command handlers of later subsystems: 2796 each
int vkDisplay();
int vkFind();
int vkFix();
// The learn and predict commands (learn/models/learncmd.cpp, predictcmd.cpp).
int vkLearn();
// The make command (makecmd.cpp): the bond and unique rows.
int vkMake();
int vkMenu();
#include "engine/objects/commands/minimizecmd.h"  // vkMinimize
#include "engine/shell/interp/movecmd.h"  // vkMove
int vkPredict();
#include "engine/shell/interp/selectcmd.h"  // vkSelectMisc, vkUnselect
// set label and set font (graphics/display/labelcmd.cpp; weak stand-ins report
// 2796 in programs without the graphics library).
int vkSetLabel();
int vkSetFont();
// The show command (engine/io/write/show.cpp).
int vkShow();
// The ssearch command (engine/forcefield/energy/ssearch.cpp).
int vkSsearch();
int vkSuper();
int vkUndisplay();
int vkUnfix();
#include "engine/shell/interp/forkwait.h"  // vkFork, vkWait
// The center command (graphics/display/center.cpp; the weak stand-in of programs
// without the graphics warns that nothing is displayed).
int vkCenter();
int vkColor();
#include "engine/objects/commands/keycmds.h"  // vkHistory, vkLabel
#include "tables/indexed/info.h"  // vkInfo
int vkAdd();  // tables/shell/tableadd.cpp
int vkBuild();
int vkCompare();
#include "sql/dravex/vksql_commands.h"  // vkConnectDravex, vkQueryDravex, vkBuildDravex, vkCompareDravex
int vkConnect();  // graphics/display/connectcmd.cpp
#include "sql/dravex/vksql_views.h"  // vkModifyDravex
#include "engine/objects/build/modifycmd.h"  // vkModify
#include "engine/sequence/align/mcali.h"  // vkMcAli
int vkMonteCarlo();
int vkRandomize();
#include "engine/shell/interp/renamecmd.h"  // vkRename
// Renames an object or variable in every slide (the slide library's;
// programs without the display link a weak one that renames nothing, 0).
int rename_in_slides(const char* oldName, const char* newName);
#include "engine/maps/mapfactor.h"  // vkRestore

#endif
