// Alignment-linked moves: the key editor of the residue links between two
// molecules (tagMove) and the same edits on the tether form of the links
// for the Monte-Carlo alignment (mcAliMoveTz), each with an undo ring of
// the shell, and the alignment text shown as graphic string 64.
#ifndef VKB_GRAPHICS_RENDER_ALIMOVE_H
#define VKB_GRAPHICS_RENDER_ALIMOVE_H

struct S_RE_;

// Key codes of tagMove.
enum {
  ALI_KEY_LEFT = 1, ALI_KEY_RIGHT = 2, ALI_KEY_DELETE = 5, ALI_KEY_PAGE_UP = 6,
  ALI_KEY_PAGE_DOWN = 7, ALI_KEY_INSERT = 8, ALI_STRING_ON = 9, ALI_STRING_OFF = 10
};

// Moves the cursor residue or edits the residue links at it (ctrl, shift:
// the modifier keys); nothing without objects.
void tagMove(int code, int ctrl, int shift);
// One tether edit at the cursor residue: 1 shift left, 2 shift right,
// 3 delete, 4 insert, 5 undo; 1 when links changed.
int mcAliMoveTz(int code);

#endif
