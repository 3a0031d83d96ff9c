// rdLoopFile: the check that the loop library file loaded into the shell's
// input buffer is complete, listing its records when information output is
// on.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_LOOPFILE_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_LOOPFILE_H

// 1 when the records end with their zero marker, 0 when the buffer ends
// first (a header shorter than ten bytes too). Reads only the bytes the
// buffer holds.
int rdLoopFile();

#endif
