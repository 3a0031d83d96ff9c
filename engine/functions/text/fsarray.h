// The directory lister of Sarray: the names matching a wildcard in a
// directory, optionally recursive, without the directory part, newest
// first.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FSARRAY_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FSARRAY_H

struct S_VASTAY;

// Flags of rdDirectory.
enum : unsigned int {
  RDDIR_RECURSIVE = 0x4,      // the subdirectories too (keyword all)
  RDDIR_KEEP_DIR = 0x1000,    // names keep their directory (unless simple)
  RDDIR_NEWEST_FIRST = 0x80000000u  // by modification time (keyword sort)
};

// The entries of the directory part of path whose names match its last
// part as a wildcard ("*" when empty; the working directory when the path
// has no directory part), as a scratch string array; null when the
// directory cannot be read or the array cannot be made.
S_VASTAY* rdDirectory(const char* path, unsigned int flags);

#endif
