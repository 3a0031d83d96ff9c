// What the interpreter and the object model need of model building: the
// model-building families come in through their own headers below.
#ifndef VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H

#include "engine/objects/ictree.h"    // vkge, vkcoat
#include "engine/objects/objnames.h"  // atst, rest, mlst, obst
#include "engine/objects/reslib.h"    // rdResidue, rdVtResidue
#include "engine/objects/topology.h"  // vkzzob, mkhali

#include "engine/objects/pepdelete.h"  // dtssboli

#endif
