// The engine's residue-sequence text ("ml", "se" and "cc" lines) read from
// the shell's input buffer into a new object of named residues without
// atoms, which the build command then fills from the residue library.
#ifndef VKB_ENGINE_OBJECTS_BUILD_SEQREAD_H
#define VKB_ENGINE_OBJECTS_BUILD_SEQREAD_H

// Reads the open input buffer line by line into a new object named name
// (checked with obNaConfirm and deleteOld), appended to the shell's chain
// as its last object; the buffer is closed. 1 after the closing " Info>"
// line, 0 after an error ([830], [3428]; the object is gone again). The
// second argument is not read.
int rdimse3(const char* name, const char* unused, int deleteOld);

#endif
