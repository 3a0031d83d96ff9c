// Copies of objects: a new object of the shell filled with a deep copy of a
// source object or of some of its molecules (no record, list or text is
// shared), the copies of symmetry records and sites, the replacement of an
// old object by a new one, and lookups of objects and molecules by exact
// name. Flags are keyword flags (KF_*).
#ifndef VKB_ENGINE_OBJECTS_MODEL_OBJCOPY_H
#define VKB_ENGINE_OBJECTS_MODEL_OBJCOPY_H

#include <cstdint>

#include "engine/objects/model/objtree.h"

// A new object named name, appended to the shell chain, copied from source
// (only that molecule when only is given, else the molecules whose mask
// shares a bit with mlMask). cartesian: a Cartesian copy. KF_table skips
// the self-copy check, KF_delete replaces a namesake, KF_selection keeps
// selection masks, KF_stack the stored stack, KF_graphic the display
// words. The copy, or null after a reported error.
S_OB* cpObject(S_OB* source, S_ML* only, uint32_t mlMask, const char* name,
               unsigned char cartesian, unsigned long long flags);
// Fills the zeroed target record (KF_local: outside the chain). True on
// success; a failed copy is left for the caller to delete.
bool cpObjectDataTo(S_OB* target, S_OB* source, S_ML* only, uint32_t mlMask,
                    const char* name, unsigned char cartesian, unsigned long long flags);
// A new molecule record copied from src for target, linked at *tail (which
// moves on): the flag bits a copy drops cleared, its owned lists, texts
// and display caches emptied (the sequence kept with keepSeq), selection
// mask mask, the extra copied. Null when it could not be allocated.
S_ML* cpMoleculeRecord(S_ML* src, S_OB* target, uint32_t mask, bool keepSeq, S_ML*** tail);
// The sites of src copied onto dst; false after a failed copy.
bool cpMolSites(S_ML* dst, const S_ML* src);
// A deep copy of a symmetry record with its biological units, or null.
S_SY* cpObSy(const S_SY* symmetry);
// A copy of a site linked behind previous (when given), or null.
S_SWFT* cpMolFeatures(const S_SWFT* site, S_SWFT* previous);
// Puts newer in the place of older in the chain and deletes older
// (KF_name: newer takes its name). Returns 1.
int overwriteObject(S_OB* newer, S_OB* older, unsigned long long flags);
// The first object, or molecule of object, named exactly name; or null.
S_OB* ptobna(const char* name);
S_ML* ptmlna(const char* name, S_OB* object);

#endif
