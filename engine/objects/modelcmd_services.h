// What the interpreter needs of the modelling commands until that subsystem
// is built: the conformation-stack head, the pipe reader and the
// automatic linking of sequences (which links nothing yet).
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


// Runs command through the system shell and reads its whole standard output
// into a new heap buffer at *buffer (the previous one is freed), ended by a
// zero byte; *length receives the bytes read plus one. 1, or 0 after an
// error was reported. Refused for page input (pageMayRun).
int rdPipe(const char* command, char** buffer, long long* length, int flags);

// autoLink mode bit: no information messages.
enum { AUTOLINK_QUIET = 0x40000 };
// Links sequences and alignments to the molecules whose residues match
// them (objects: null for all). The least form links nothing: molecules
// keep the links they have. Returns 1.
int autoLink(void* objects, int mode);

#endif
