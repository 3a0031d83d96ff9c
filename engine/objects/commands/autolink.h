// Automatic linking of chain molecules to the shell's sequences and
// alignments, and the copy of their secondary structure into the linked
// sequences.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_AUTOLINK_H
#define VKB_ENGINE_OBJECTS_COMMANDS_AUTOLINK_H

// autoLink mode bits: no information messages; no secondary structure
// copied into the linked sequences.
enum { AUTOLINK_QUIET = 0x40000, AUTOLINK_NO_SSTRUCTURE = 0x800 };
// Links chain molecules without a sequence to the first sequence whose
// letters they match, and a linked molecule without an alignment to the
// last alignment holding its sequence (objects: one object, null for all;
// engine/objects/commands/autolink.cpp). Existing links stay. Nothing happens with
// more than 10,000 sequences. A newly linked sequence without a secondary
// structure takes its residues' (unless AUTOLINK_NO_SSTRUCTURE). Returns 1,
// or 0 when memory ran out (the links made stay).
int autoLink(void* objects, int mode);
// The secondary structure of the object's chain molecules copied into
// their linked sequences that have none: the PDB reader links with
// AUTOLINK_NO_SSTRUCTURE as each object ends and calls this after its
// HELIX/SHEET pass, so that the sequences get the codes of those records.
// 1, or 0 when memory ran out.
int autoLinkSstructure(void* object);

#endif
