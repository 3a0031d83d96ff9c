// What the interpreter needs of the sequence subsystem: the identity of an
// alignment's members (engine/sequence/align/alignrec.h) and the alignment colour
// blocks (engine/sequence/align/alicolors.h).
#ifndef VKB_ENGINE_SHELL_VARS_SEQUENCE_SERVICES_H
#define VKB_ENGINE_SHELL_VARS_SEQUENCE_SERVICES_H

#include "engine/sequence/align/alignrec.h"  // ID_al
#include "engine/sequence/align/alicolors.h"  // S_ALKR, freeAlkrList
#include "engine/shell/vars/seqextras.h"

struct S_VAAL;

// The sequence's extension record S_SEEX and its ownership are in
// seqextras.h; the alignment's colour blocks S_ALKR and freeAlkrList in
// engine/sequence/align/alicolors.h.

#endif
