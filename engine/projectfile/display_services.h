// What the project file needs of the display (graphics/), in least forms
// for programs without it: the off-screen capture of the project preview,
// the slide family's GUI parameters blocks and slide conversion, and the
// display services the project reader calls.
#ifndef VKB_ENGINE_PROJECTFILE_DISPLAY_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_DISPLAY_SERVICES_H

// The scene rendered off screen as width x height PNG bytes (the
// capture family; its least form here gives the null string, and no
// preview is written).
class KivString;
KivString renderGlAsPng(int width, int height, bool smooth, bool transparent);

// Least forms of the slide family (GUI parameters blocks and the standard
// parrays), which replaces them: a kind-46 block is kept as opaque bytes.
struct S_GUIPARAMS_;
char* guiparams_as_bin(const S_GUIPARAMS_* params, int* length);
bool guiparams_init_from_bin(S_GUIPARAMS_* params, const char* bytes, int length, int* consumed);
void guiparams_free(S_GUIPARAMS_* params);
// True for "layouts.slides", "slideshow.slides" and "album".
bool parray_is_system_default(const char* name);

// The slide half of fix version 34: the hydrogen-bond views of slides made
// by version 3.4 converted in every slide parray (graphics/slides/slidefix.cpp);
// 1. The least form, for programs without the display, answers "[2796]
// not supported in this configuration" and 0.
int fixSlidesVek_3_4();

// ---- the display, as the project reader reaches it (graphics/, which
// replaces these wherever it is linked; the least forms of programs
// without it start nothing and draw nothing)
struct S_OB_;
struct S_VAIIAY;
struct S_VAMP;
struct S_VADBAY;
// Starts the graphics of the shell: 1, or 0 (always without the display).
int ginit();
// The atoms' display bits of the objects selected in mask carried up to
// residues, molecules and objects.
void gf_ascend(unsigned mask, S_OB_* object);
// The display words of slot's atoms (nuslat, 0: all), of variable slot
// varSlot, in the atom and residue masks msty and msrety (-1: every kind)
// cleared.
void undisplay(int nuslat, int varSlot, int msty, int msrety);
// The view fitted to what slot shows (0: everything shown).
int centerStatic(int slot, unsigned long long flags, double margin);
// Depth cueing on or off.
void vkFog(int on);
// Background, clear and fog colour from palette index.
int vkSetBackgroundColor(int index);
// The skin of slot's atoms (-1: the atoms that show it); options bit 12
// rebuilds it as it stands.
int dsSkin(int nuslat, const S_VAIIAY* colours, unsigned long long options);
// A map shown as a point cloud in the bands of colour numbers colours
// (null: its defaults) over range (null: by its name; with sigma one rms
// wide), or hidden (graphics/display/dsmap.h).
int dsMap(S_VAMP* map, const S_VAIIAY* colours, const S_VADBAY* range, int sigma);
int unds_map(S_VAMP* map);
// The element colour of an atom as a palette index (graphics/display/dscolor.cpp;
// the least form of engine/objects/build/insertatoms.cpp gives 0).
struct S_AT_;
int atkr(const S_AT_* atom);

#endif
