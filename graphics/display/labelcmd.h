// The set label and set font commands, the routine that makes or edits one
// graphic string, and the font options of commands.
#ifndef VKB_GRAPHICS_DISPLAY_LABELCMD_H
#define VKB_GRAPHICS_DISPLAY_LABELCMD_H

struct S_VAGROB;

// set label: residue label shifts and atoms, object and atom label texts,
// graphic strings. 1, or 0 after the message.
int vkSetLabel();
// Makes (index -1 or the count) or edits graphic string index from the
// current command's position, font and picture words; text or null,
// palette colour or -1. 1, or 0 when the string cannot be made.
int vkSetLabel2D(int index, const char* text, int color);
// set font: the named label fonts, the string fonts and the fonts of
// graphics-object labels. 1, or 0 after the message.
int vkSetFont();
// The words bold (1), italic (2), underline (4) as style bits; size= into
// *size (0 when absent) and font= as a family code into *family.
int geopFontParams(float* size, int* family);
// The font of a graphics object's label (created with an empty text when
// missing; colour < 0: GRAPHICS.fontColor); with setOnly the fields are
// stored without making fonts. False when the fonts cannot be made.
bool grob_set_font(S_VAGROB* grob, int family, int color, unsigned style, int setOnly, float size);

#endif
