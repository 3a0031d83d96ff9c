// The table of bindable keys: 144 entries of a name and the command text
// bound to it, filled with the names and the built-in defaults at start-up.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_KEYS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_KEYS_H

// Fills the current shell's key table: names F1..F12, Alt-0..Alt-9,
// Alt-A..Alt-Z, Ctrl-F1..Ctrl-F12, Ctrl-0..Ctrl-9, Ctrl-A..Ctrl-Z (entries
// 12 to 59 have none), every key unbound but the built-in ones; clears the
// pending key.
void itBindKey();

// The entry whose name equals name exactly, or -1. Unnamed entries are
// never matched, not even by "".
int findKey(const char* name);
// Binds key k to a copy of text, owned by the shell. 1, or 0 without memory.
int bindKeyText(int k, const char* text);
// Frees the texts bound by set key (the shell's teardown).
void freeBoundKeys();

#endif
