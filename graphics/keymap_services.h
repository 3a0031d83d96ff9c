// What the key map needs of the key-binding table until its owner is
// built: a least form.
#ifndef VKB_GRAPHICS_KEYMAP_SERVICES_H
#define VKB_GRAPHICS_KEYMAP_SERVICES_H

// The command bound to a key becomes the shell's pending key command
// (sh->pendingKey). kind 1 function key (key 0 for F1 .. 11), 2 digit
// (0 .. 9), 3 letter (0 for a .. 25); other kinds count as 1. An unbound
// key, or one outside the table (Ctrl+Alt has no entries), leaves it.
void vkBindKeyExec(int ctrl, int alt, int kind, int key);

#endif
