// Reading of molecular object records, the current form (magic 77899,
// versions 50 to 59) and, through engine/projectfile/rdobjold.h, the older
// forms: one record from the engine's input buffer into a new object, the
// completion that enters it in the shell, and the object lookup by name
// (the reader of one record from a byte range, object_from_bin, is
// engine/objects/model/vekmolob.h).
#ifndef VKB_ENGINE_PROJECTFILE_RDOBJECT_H
#define VKB_ENGINE_PROJECTFILE_RDOBJECT_H

struct S_OB_;

// Magic and current version of the record.
enum { VEK_OBJECT_MAGIC = 77899, VEK_OBJECT_VERSION = 59 };
// Magics of the old form: old version 0 is 77880, version 3 is 77877.
enum { VEK_OLD_MAGIC_FIRST = 77877, VEK_OLD_MAGIC_LAST = 77880 };
// Items of the object extension block after its text and flags word
// (int32 tag, int32 size, the bytes; unknown tags are stepped over): the
// file the object was read from (a counted text) and the crystal frame of
// a PDB entry beyond group, number and cell (engine/objects/model/objformat.cpp).
enum { OB_EXT_SOURCE = 1, OB_EXT_CRYSTAL = 2 };

// Reads one record from sh->gbfipo (just after the magic) into the empty
// object ob. counts: magic, then running totals of molecules, residues and
// atoms (the magic is set to 0 once a display section was read). name, when
// given, replaces the stored name; recordLength and mask receive the
// record's length and feature mask. flags: KF_local (no name confirmation),
// KF_none (display-neutral), KF_name (valid unique name). Returns 1; on
// failure 0 with the object's contents deleted and [2409] reported.
int rdObject(S_OB_* ob, int* counts, const char* name, int* recordLength, int* mask,
             unsigned long long flags);

// rdObject, then enters the object in the shell chain (unless KF_local),
// numbers its atoms and refreshes the summaries; an internal-coordinate
// object gets its tree links, bond lists, extra-bond restraints and
// topology rebuilt (mkadat, mkboli, rrssbo, vkzzob; with KF_local the
// current object stays current), and
// one that cannot be rebuilt leaves the chain empty. Flag 8 (KF_auto) asks
// for automatic linking. 1, or 0 after a reported error.
int rdObjectZZ(S_OB_* ob, int* counts, const char* selection, const char* name,
               int* recordLength, int* mask, unsigned long long flags);

// The head of a current record at p (just after the magic) up to its
// counts, read into the scratch object ob (no name confirmation, nothing
// entered): kind, resolution, description, name, title, symmetry and the
// sections before the counts; the molecule, residue and atom counts in
// counts. 1, or 0 when the bytes up to end do not hold them.
int rdObjectHead(S_OB_* ob, const char* p, const char* end, int counts[3]);

// The loaded object of that name; "a_crn.a/" and "a_crn" name crn. Null
// for an empty or missing name.
S_OB_* fnob(const char* name);

#endif
