// Topology rebuild of an internal-coordinate object after its atoms,
// residues or bonds changed (vkzzob), and its 1-3 and 1-4 partner lists
// (mkhali).
#ifndef VKB_ENGINE_OBJECTS_BUILD_TOPOLOGY_H
#define VKB_ENGINE_OBJECTS_BUILD_TOPOLOGY_H

struct S_OB_;

enum : unsigned long long {
  ZZ_BONDS_CHANGED = 0x10000,  // resolve torsion masters, rebuild bond lists
  ZZ_KEEP_CURRENT = 0x20000    // restore the current object, no recount
};

// Rebuilds partner lists, cached sines and cosines, rigid bodies and
// coordinates; the object becomes current. With ZZ_KEEP_CURRENT the
// previous current object comes back (also after a failure) with its own
// body table; otherwise the shell is recounted and the object linked to
// its sequences when l_autoLink is on. 1, or 0 after an error was
// reported.
int vkzzob(S_OB_* object, unsigned long long options);
// Builds ex13 and ex14 of every atom, one block per residue. 1, or 0 after
// an error.
int mkhali(S_OB_* object);

#endif
