// What the interpreter needs of the sequence subsystem: the identity of an
// alignment's members (engine/sequence/alignrec.h) and the alignment colour
// blocks (engine/sequence/alicolors.h).
#ifndef VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H
#define VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H

#include "engine/sequence/alignrec.h"  // ID_al
#include "engine/sequence/alicolors.h"  // S_ALKR, freeAlkrList
#include "engine/shell/seqextras.h"

struct S_VAAL;

// The sequence's extension record S_SEEX and its ownership are in
// seqextras.h; the alignment's colour blocks S_ALKR and freeAlkrList in
// engine/sequence/alicolors.h.

#endif
