// What the interpreter and the object model need of model building until
// that subsystem is built: the deletion of bridge bonds as a stand-in; the
// model-building families that are built come in through their own headers
// below.
#ifndef VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H

#include "engine/objects/ictree.h"    // vkge, vkcoat
#include "engine/objects/objnames.h"  // atst, rest, mlst, obst
#include "engine/objects/reslib.h"    // rdResidue, rdVtResidue
#include "engine/objects/topology.h"  // vkzzob, mkhali

// ---- model building (subsystem 14) -----------------------------------------

struct S_AT_;

// Deletes bridge bonds given as a null-terminated list of atom pairs.
// Stand-in: [2796], 0.
int dtssboli(S_AT_** pairs);

#endif
