// Colouring of representations: the colour command, gfColor and the
// colourers of each kind (kr...), the element colours atkr and
// atkrContrast, and the background colour.
#ifndef VKB_GRAPHICS_DISPLAY_DSCOLOR_H
#define VKB_GRAPHICS_DISPLAY_DSCOLOR_H

struct S_AT_;
struct S_VAGROB;
struct S_VAIIAY;

// The colour command; 1, or 0 after a message.
int vkColor();
// Colours the kinds named by the two masks on the slot's atoms and
// residues (options of the display command's word).
void gfColor(int nuslat, int atomMask, int residueMask, const S_VAIIAY* colours, unsigned long long options);

// Colourers: slot, colours (null or the single -1: defaults), options.
void krWire(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krStick(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krSball(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krCPK(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krSurface(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krSkin(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krHbond(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krRibbon(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void krSite(int nuslat, const S_VAIIAY* colours, unsigned long long options);

// The colour command's graphics-object form without the graphics: the
// colours of the command (after an atom selection, not used) become the
// vertex colours of grob and of every further graphics-object argument;
// objects without vertex colours get them (grey 0.9) unless the colour is
// -1. 1, or 0 after "[1145] wrong arguments in: %s".
int vkKrGrob(S_VAGROB* grob);

// Element colour of an atom (palette index); with the background contrast
// for wires.
int atkr(const S_AT_* atom);
int atkrContrast(const S_AT_* atom);
// 1, or 0 after "[1180] vkSetBackgroundColor(<0) not active".
int vkSetBackgroundColor(int index);

#endif
