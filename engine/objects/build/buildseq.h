// The build command's routing (vkBuild, declared with the interpreter's
// command handlers) and its rows that make a new internal-coordinate object
// from a residue sequence: remlse fills the residues the sequence reader
// made with the atoms of their library entries, fnatat finds where a
// branch chain attaches.
#ifndef VKB_ENGINE_OBJECTS_BUILD_BUILDSEQ_H
#define VKB_ENGINE_OBJECTS_BUILD_BUILDSEQ_H

#include "engine/objects/model/objtree.h"

// build <seq> | <file> | string <text> [first] [only|delete] [name=]: the
// object from the sequence with bonds, disulfides, variables and
// coordinates. 1, or 0 after the error ([3427] once the object existed; it
// is gone again). l_confirm is as before on every path.
int vkBuildSequence();
// Builds the atoms of every residue of the shell's last object: two virtual
// atoms per molecule under the third root atom (or the attachment atom of
// a branch chain), the library entries chained, terminal groups merged
// into their neighbours, D-residues mirrored. 1, or 0 after an error.
int remlse();
// The atom of the object that the attachment text "molecule/residue[/atom]"
// names (cut in place at its '/'), into *atom; the hydrogen the branch
// replaces is deleted and the text emptied. 1, or 0 after the message.
int fnatat(S_OB* object, char* text, S_AT** atom);

#endif
