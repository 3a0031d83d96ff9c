// The short object record writer: the selected atoms of one object in the
// compact Cartesian form (version 2: 16-bit scaled coordinates, dictionary
// atom names, relative bond lists), for the simple option of write object.
#ifndef VKB_ENGINE_PROJECTFILE_WROBJSHORT_H
#define VKB_ENGINE_PROJECTFILE_WROBJSHORT_H

struct S_OB_;

// Writes the atoms of ob with any bit of mask set as one short record to
// path (append: at the end of the file, else a new file; null: the
// standard output). name is not stored: short records carry no name.
// 1 on success, 0 after an error (reported).
int wrObjectShort(const char* path, S_OB_* ob, unsigned int mask, int append, const char* name);

#endif
