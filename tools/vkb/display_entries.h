// The display's entry points as the console reaches them: the functions
// the engine declares and the graphics library defines. The console loads
// the display module on first use and calls these through its table
// (display_forward.cpp); the module fills the table (display_module.cpp).
// VKB_DISPLAY_ENTRIES(X) calls X(type, name, parameters, arguments) once
// for each entry point, VKB_DISPLAY_QUIET and VKB_DISPLAY_ON_USE for the
// two parts of them.
#ifndef VKB_TOOLS_VKB_DISPLAY_ENTRIES_H
#define VKB_TOOLS_VKB_DISPLAY_ENTRIES_H

#include "base/values/kivstring.h"
#include "engine/io/write/display_services.h"
// ==== trajectory playback (engine/maps/dstraj_services.h) ====
#include "engine/maps/dstraj_services.h"
// ==== end trajectory playback ====
#include "engine/objects/grob/stla.h"
#include "engine/projectfile/display_services.h"
#include "engine/projectfile/scene_services.h"
#include "engine/shell/vars/display_services.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/functions/science/grobsolid_services.h"
#include "engine/functions/science/view_services.h"
#include "engine/functions/text/glreport_services.h"
#include "engine/shell/vars/list_services.h"
#include "engine/shell/interp/rename_services.h"
#include "engine/shell/interp/stereo_services.h"
#include "engine/shell/interp/undo.h"
#include "graphics/render/alimove.h"  // mcAliMoveTz
#include "graphics/grob/rdgrob.h"
#include "graphics/grob/wavefront.h"  // vkReadMaterial
#include "graphics/grob/readtexture.h"  // rdTexture
#include "graphics/display/labels.h"  // reLabel, atLabel (the Label function)

// Declared ahead because atkr below and the atLabel and atkr entries name the type without the
// struct keyword. The entries only pass pointers to it, so the incomplete type is enough here and
// its definition need not be included. The declaration stands at global scope; inside a namespace
// it would introduce a different type, and the functions declared with it would no longer match
// those the engine calls.
struct S_AT_;
// Declared where they are called, by the build command and the project
// reader.
int atkr(const S_AT_* atom);
// Has to agree with its entry in VKB_DISPLAY_ON_USE, from which the console's definition is
// generated. With other parameters this line would declare a second overload, and callers of it
// would find no definition when linking; with another return type the generated definition would
// not compile. A call from the console loads the module if it is not loaded yet, and gives 0 when
// that fails, after display() has reported the reason.
int mkStringList(int index);
// Declared where they are called: the skin and dot-surface clean-up of
// deletions and the rotate view command.
void undsSkin(int nuslat, int flags);
// Belongs to the quiet part: the console's own version returns at once while no table is loaded
// and sh->graphicsActive is zero, so a deletion in a script that never draws does not load the
// module. Once the table is there, each call goes through to it. The node travels as an untyped
// pointer that the console does not look into; it hands node and level on unchanged, so the caller
// must make the two agree.
void rm_dball(const void* node, int level);
// An array parameter is really a pointer to rows of three floats, so the matrix is passed by
// address through the console and the table and is not copied on the way. The compiler checks the
// row length but not the number of rows: the caller must supply all nine floats. They lie row by
// row, so rotation[1][2] is at offset 1 * 3 + 2 = 5. As an on-use entry it loads the module when
// called, and returns 0 if that fails.
int vkRotateView(const float rotation[3][3]);

// Those the engine calls whatever it does (start-up, redraws, deletions):
// until the display has started they have nothing to do, and the console
// answers them itself without loading the module.
#define VKB_DISPLAY_QUIET(X)                                                                         \
  X(int, vkRedraw, (int full), (full))                                                               \
  X(int, compileLists, (int mask, long long options), (mask, options))                               \
  X(bool, installSlideItems, (), ())                                                                 \
  X(int, makeRasterFont, (S_FONT * font, int slot), (font, slot))                                    \
  X(int, dtAllStringLabels, (unsigned long long flags), (flags))                                     \
  X(int, updateCurrentBackgroundImage, (), ())                                                       \
  X(int, rdgfll, (), ())                                                                             \
  X(void, undisplay, (int nuslat, int varSlot, int msty, int msrety), (nuslat, varSlot, msty, msrety)) \
  X(int, undsGrobLi, (S_VAGROB * grob, unsigned int parts, int* changed), (grob, parts, changed))       \
  X(void, undsSkin, (int nuslat, int flags), (nuslat, flags))                                        \
  X(void, rm_dball, (const void* node, int level), (node, level))

// The rest load the module when they are called.
#define VKB_DISPLAY_ON_USE(X)                                                                        \
  X(int, dtMarkedStringLabel, (unsigned long long flags), (flags))                                   \
  X(int, markStringLabel, (int number), (number))                                                    \
  X(int, vkDisplay, (), ())                                                                          \
  X(int, vkRotateView, (const float rotation[3][3]), (rotation))                                     \
  X(int, vkSetLight, (const char* name, double value), (name, value))                                \
  X(int, undsMap, (S_VAMP * map), (map))                                                             \
  X(int, vkUndisplay, (), ())                                                                        \
  X(int, vkColor, (), ())                                                                            \
  X(int, vkCenter, (), ())                                                                           \
  X(int, vkMenu, (), ())                                                                             \
  X(int, selectGrob, (S_VAGROB * grob, int mode), (grob, mode))                                      \
  X(int, cpPlane, (const char* name, int plane, int flags), (name, plane, flags))                    \
  X(int, vkSetPlane, (), ())                                                                         \
  X(int, vkSetLabel, (), ())                                                                         \
  X(const char*, reLabel, (const S_RE_* residue), (residue))                                         \
  X(const char*, atLabel, (const S_AT_* atom), (atom))                                               \
  X(int, vkSetFont, (), ())                                                                          \
  X(int, listFonts, (unsigned long long options), (options))                                         \
  X(int, vkSetBackgroundImage, (), ())                                                               \
  X(int, vkSetGrobTextures, (), ())                                                                  \
  X(int, vkReadImage, (), ())                                                                        \
  X(bool, vkReadMaterial, (), ())                                                                    \
  X(int, rdGrob, (const char* name, const char* file), (name, file))                                 \
  X(int, rdTexture, (const char* file, const char* name), (file, name))                              \
  X(int, vkRenameImage, (), ())                                                                      \
  X(int, vkReadAudio, (), ())                                                                        \
  X(int, vkRenameAudio, (), ())                                                                      \
  X(int, vkSetColor, (), ())                                                                         \
  X(int, vkSetTransparent, (), ())                                                                   \
  X(int, vkSetAtomBallRadius, (), ())                                                                \
  X(int, vkSetBallProp, (), ())                                                                      \
  X(int, vkSetForeground, (), ())                                                                    \
  X(int, vkAddGrobLines, (), ())                                                                     \
  X(int, interpolateView, (const double* S, const double* T, double* out, int nS, int nT, double f),  \
    (S, T, out, nS, nT, f))                                                                          \
  X(void*, slideSnapshotItem, (), ())                                                                \
  X(void*, slideLayoutItem, (), ())                                                                  \
  X(int, windowSize, (int* width, int* height), (width, height))                                     \
  X(int, slideItemViewpoint, (const void* slide, double* out), (slide, out))                         \
  X(bool, slideItemPreview,                                                                          \
    (const void* slide, KivString* name, KivString* text1, KivString* png, int* width, int* height), \
    (slide, name, text1, png, width, height))                                                        \
  X(bool, slideItemLayout, (const void* slide, KivString* layout), (slide, layout))                   \
  X(int, grobSolid, (S_VAGROB * grob, int kind, double a, double b, int quality), (grob, kind, a, b, quality)) \
  X(int, vkConnect, (), ())                                                                          \
  X(int, mcAliMoveTz, (int code), (code))                                                            \
  X(int, vkSetBackgroundColor, (int index), (index))                                                 \
  X(void, vkFog, (int on), (on))                                                                     \
  X(int, vkAddSlide, (const char* syntax), (syntax))                                                 \
  X(int, vkMkPairDist, (), ())                                                                       \
  X(int, vkStoreSlide, (const char* syntax), (syntax))                                               \
  X(int, vkSetSlide, (), ())                                                                         \
  X(int, vkDsSlide, (S_VAPTAY * p, const char* prefix), (p, prefix))                                 \
  X(KivString, slideItemName, (const void* slide), (slide))                                          \
  X(bool, objectIsUsedInSlides, (const char* name), (name))                                          \
  X(int, rename_in_slides, (const char* oldName, const char* newName), (oldName, newName))           \
  X(int, deleteAllCompress, (), ())                                                                  \
  X(int, fixSlidesVek_3_4, (), ())                                                                   \
  X(char*, guiparams_as_bin, (const S_GUIPARAMS_* params, int* length), (params, length))            \
  X(bool, guiparams_init_from_bin, (S_GUIPARAMS_ * params, const char* bytes, int length, int* consumed), \
    (params, bytes, length, consumed))                                                               \
  X(void, guiparams_free, (S_GUIPARAMS_ * params), (params))                                         \
  X(bool, parray_is_system_default, (const char* name), (name))                                      \
  X(bool, stla_make_fonts_nondef, (S_STLA * label), (label))                                         \
  X(int, stla_text_width, (const S_STLA* label), (label))                                            \
  X(int, stla_text_height, (const S_STLA* label), (label))                                           \
  X(void, stla_incref_fonts, (S_STLA * label), (label))                                              \
  X(void, stla_free_fonts, (S_STLA * label), (label))                                                \
  X(int, mkStringList, (int index), (index))                                                         \
  X(int, atkr, (const S_AT_* atom), (atom))                                                          \
  X(int, ginit, (), ())                                                                              \
  X(KivString, openglReport, (bool full), (full))                                                    \
  X(void, gf_ascend, (unsigned mask, S_OB_* object), (mask, object))                                 \
  X(int, centerStatic, (int slot, unsigned long long flags, double margin), (slot, flags, margin))   \
  X(int, dsSkin, (int nuslat, const S_VAIIAY* colours, unsigned long long options),                  \
    (nuslat, colours, options))                                                                      \
  X(int, dsMap, (S_VAMP * map, const S_VAIIAY* colours, const S_VADBAY* range, int sigma),           \
    (map, colours, range, sigma))                                                                    \
  X(int, unds_map, (S_VAMP * map), (map))                                                            \
  X(int, getView, (double* view), (view))                                                            \
  X(int, dsSetView,                                                                                  \
    (const double* a, const double* b, int n, int duration, const char* axis, unsigned long long flags), \
    (a, b, n, duration, axis, flags))                                                                \
  X(int, vkResizeWindow, (int x, int y, int width, int height), (x, y, width, height))               \
  X(int, vkWindowFull, (), ())                                                                       \
  X(KivString, renderGlAsPng, (int width, int height, bool smooth, bool transparent),                \
    (width, height, smooth, transparent))                                                            \
  X(int, getScrImage, (int* width, int* height, unsigned char** pixels, int colour, int pair),       \
    (width, height, pixels, colour, pair))                                                           \
  X(int, stereoIsOn, (), ())                                                                         \
  X(void, vkSbsStereo, (int on), (on))                                                               \
  X(void, vkHdwStereo, (int on), (on))                                                               \
  X(int, viewWidth, (), ())                                                                          \
  X(int, viewHeight, (), ())                                                                         \
  X(void, udsegm, (), ())                                                                            \
  X(S_VAGROB*, vkMkGrobImage, (const char* name), (name))                                            \
  /* ==== trajectory playback (engine/maps/dstraj_services.h) ==== */                                \
  X(void, clgfsz, (int slot), (slot))                                                                \
  X(void, mkgfct, (int setProjection, int clipDepth), (setProjection, clipDepth))                    \
  X(void, vkModifyModelViewB, (double* m), (m))                                                      \
  X(void, krRibbon, (int nuslat, const S_VAIIAY* colours, unsigned long long options),               \
    (nuslat, colours, options))                                                                      \
  /* ==== end trajectory playback ==== */                                                            \

// The order here is the order of the slots in S_DISPLAY_TABLE: eleven quiet entries, then the
// others, so dtMarkedStringLabel has the twelfth slot. The console finds the table by its symbol
// name and checks nothing else, so program and module must be built from the same list; an entry
// added in the middle moves every later slot by one pointer. An entry belongs to one part only, as
// twice the same member would not compile. One moved to the quiet part also needs a handwritten
// function in display_forward.cpp, because only the on-use part is expanded into forwarders.
#define VKB_DISPLAY_ENTRIES(X) VKB_DISPLAY_QUIET(X) VKB_DISPLAY_ON_USE(X)

// The table the module hands the console: one pointer per entry point.
struct S_DISPLAY_TABLE {
// Makes a pointer member out of an entry: windowSize becomes int(*windowSize)(int* width, int*
// height). The parentheses around *name matter: without them the line would declare a member
// function returning a pointer, and the table would hold no slot for it. The arguments go unused
// here; the forwarders need them for the call. The semicolon is part of the macro since the lists
// put nothing between entries. Parameters and arguments come in their own parentheses, which keep
// their commas from splitting the entry into more macro arguments.
#define VKB_DISPLAY_SLOT(type, name, parameters, arguments) type(*name) parameters;
  // Each member bears the name of its function, so a forwarder can write table->name followed by
  // the arguments. The console tests the table pointer but not the single slot, so the module must
  // fill every one; a null slot would crash at its first call. The pointers lead into the module's
  // code and hold because the module is never closed. Function pointers carry no default
  // arguments, so a call through the table has to pass every argument.
  VKB_DISPLAY_ENTRIES(VKB_DISPLAY_SLOT)
#undef VKB_DISPLAY_SLOT
};

// The name of the function the module exports: it returns the table.
#define VKB_DISPLAY_TABLE_SYMBOL "vkbDisplayTable"

#endif
