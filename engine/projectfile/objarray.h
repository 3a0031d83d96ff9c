// Object arrays: parrays of molecular objects (item kind 12), whose objects
// stand outside the shell's object chain, and what the shell takes out of
// them.
#ifndef VKB_ENGINE_PROJECTFILE_OBJARRAY_H
#define VKB_ENGINE_PROJECTFILE_OBJARRAY_H

struct S_VAPTAY;

// Mode bits of vkLoadObject.
enum : unsigned long long {
  LOADOB_COPY = 1ULL << 47,   // copy the objects into the shell
  LOADOB_STACK = 1ULL << 50   // load their stored stacks
};

// "read object parray <s_file> [name=<s_name>]" on the shell's words:
// fills a new object array (item kind 12) with the objects of an object
// file; the objects stay outside the shell's chain. 1, or 0 after an error.
int vkReadObjectParray();

// "write object <objArray> [<s_file>]": the objects of array, as current
// records (the mode goes to the record writer), into one object file
// (default name: the single object's name, else "def"; extension "ob").
// 1, or 0 after an error.
int vkWriteObjectParray(S_VAPTAY* array, int mode);

// For each item that holds an object, in order: with LOADOB_COPY the
// object is copied into the shell (name=: a string array by position or one
// string; else its own name, made unique unless the word "delete" lets the
// copy replace its namesake) and the copy becomes current; with
// LOADOB_STACK or the word "stack" its stored stack is unpacked into the
// shell's current stack (an object without one is reported and the loop
// goes on). 1.
int vkLoadObject(S_VAPTAY* array, unsigned long long mode);

#endif
