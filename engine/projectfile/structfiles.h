// The structure file writers behind the write command's structure forms:
// objects as PDB (the conformations of an object's stack as models), as
// molfile and MOL2 through the show writers, the targets of atom tethers
// as PDB atom records, and the segment lines of protein chains.
#ifndef VKB_ENGINE_PROJECTFILE_STRUCTFILES_H
#define VKB_ENGINE_PROJECTFILE_STRUCTFILES_H

// All work on the current command's words, open and close their file
// through wr and return 1 on success, 0 when nothing could be written.

// PDB of the selection's first object or the current object; options
// "nosort", "all" (every conformation of the object's stack); further
// atom selections add their atoms.
int vkWrPdb();
// Molfile (options "name=", "comment=", "virtual", "exact", "charge").
int vkWrMol();
// MOL2.
int vkWrMol2();
// The tether targets of the selected atoms of an internal-coordinate
// object farther from their atoms than the command's number.
int wrTether();
// One line per selected molecule with at least two segments.
int wrSegment();

#endif
