// What the interpreter and the object model need of model building: the
// model-building families come in through their own headers below.
#ifndef VKB_ENGINE_OBJECTS_MODEL_MODELCMD_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODEL_MODELCMD_SERVICES_H

#include "engine/objects/build/ictree.h"    // vkge, vkcoat
#include "engine/objects/build/objnames.h"  // atst, rest, mlst, obst
#include "engine/objects/build/reslib.h"    // rdResidue, rdVtResidue
#include "engine/objects/build/topology.h"  // vkzzob, mkhali

#include "engine/objects/build/pepdelete.h"  // dtssboli

#endif
