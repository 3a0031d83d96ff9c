// What the interpreter needs of the modelling commands until that subsystem
// is built: the conformation-stack head and the default key bindings.
#ifndef VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H

// Conformation stack head (40 bytes).
struct S_AK {
  int current;           // current conformation index
  int count;
  int reserved;
  int nAtoms;
  int blocks;            // conformation size in blocks of 248 bytes
  long long flags;       // bit 30 Cartesian, bit 63 per-atom bit sets
  void* data;            // the conformation blocks
};

// Sets the default key bindings of the current shell.
void itBindKey();

#endif
