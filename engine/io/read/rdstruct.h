// Readers of small structure-file formats into molecular objects, each
// built on the read-object skeleton: M3D records (rdm3d.cpp), CSD FDAT
// entries with their cells (rdcsd.cpp) and the starred-section molecule
// files (rdstarred.cpp). Each opens the file the current command names
// next (default "def"), or takes the input buffer in section mode.
#ifndef VKB_ENGINE_IO_READ_RDSTRUCT_H
#define VKB_ENGINE_IO_READ_RDSTRUCT_H

// Every "structure" record of an M3D file becomes an object named name, or
// after the file without one. 1 when the text was read to its end, 0 after
// a reported error (objects of earlier records stay).
int rdMol3D(const char* name);
// The entries of a CSD FDAT file, chosen by the command's number= option or
// integer arguments, each an object named name or after its reference
// code, with its crystal cell; a journal file (.jnl) beside the data file
// supplies descriptions. 1 when reading ended normally, 0 after an error.
int rdCsd(const char* name);
// One object from the "* atom list" and "* bond list" sections of a file,
// never split into molecules. 1 when read, 0 after a reported error.
int rdStrangeMol(const char* name);

#endif
