// Residues made in one block: the residue record, its block tables, its
// atoms and their bond slots in a single allocation that freeing the
// record releases, for readers that know a residue's sizes before making
// it. The freeing and growing of residue blocks ask inResidueRecord so that
// a part of such a block is never freed or reallocated on its own.
#ifndef VKB_ENGINE_OBJECTS_MODEL_RESBLOCK_H
#define VKB_ENGINE_OBJECTS_MODEL_RESBLOCK_H

#include "engine/objects/model/objtree.h"

// Entries of the tables (mm, tamm) a one-block residue holds in its block:
// three kinds of block and the end of tamm.
const int kResidueTableRoom = 4;

// A zeroed residue record with room for nAtoms atoms and bondSlots bond
// slots after it; null after the allocation message. Its mm and tamm stay
// null until takeResidueParts. The counts are not negative.
S_RE* newResidueBlock(int nAtoms, int bondSlots);
// Sets the residue's tables to those in its block: kind 'a' for the atoms
// (when nAtoms > 0), then 'b' for the slots (when bondSlots > 0); the
// later entries stay empty for the caller. The counts are those of newResidueBlock; atoms and
// slots receive the parts, null where the count is 0.
void takeResidueParts(S_RE* re, int nAtoms, int bondSlots, S_AT** atoms, S_AT*** slots);
// True when p lies in the residue record's own allocation.
bool inResidueRecord(const S_RE* re, const void* p);
// Frees block k of the residue unless it is released ('_') or part of the
// record; the slot itself is left as it is.
void freeResidueBlock(S_RE* re, int k);
// Moves tables that lie in the record to blocks of their own, so that they
// can be reallocated; false after the allocation message (tables kept).
bool ownResidueTables(S_RE* re);

#endif
