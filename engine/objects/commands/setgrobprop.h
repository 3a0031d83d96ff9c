// The set forms of graphics objects: label, orientation, coordinates and
// display bits (setGrobProp), the set grob keyword form, and the value form
// set <grob> ... with its transparency and drawing options.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETGROBPROP_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETGROBPROP_H

struct S_VAGROB;
struct S_VAMT;

// On grob, or without one on every graphics variable (only the selected
// ones with the selection flag): label text (appended with append),
// reversed faces (reverse), coordinates from an npoints x 3 matrix, and the
// display bits or-ed in, cleared (0x100000) or made the flags word (only).
// 1, or 0 after a reported error.
int setGrobProp(S_VAGROB* grob, const char* label, const S_VAMT* xyz, unsigned int bits, unsigned long long flags);
// set grob [s_label] [M_xyz] [transparent|wire|dot|solid] [options]: the
// keyword form over every graphics variable.
int vkSetGrobForm();
// set <grob> ...: the value form, with the graphics object its first word
// (the word may still be in the command).
int vkSetGrobValue(S_VAGROB* grob);

#endif
