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

// For each item that holds an object, in order: with LOADOB_STACK its
// stored stack is unpacked into the shell's current stack (an object
// without one is reported and the loop goes on). Copying the objects is
// not built: LOADOB_COPY answers [2796]. 1.
int vkLoadObject(S_VAPTAY* array, unsigned long long mode);

#endif
