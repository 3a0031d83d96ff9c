// File tests of the built-in functions that other parts of the engine use.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FNFILES_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FNFILES_H

#include <sys/stat.h>

// 1 when the file can be examined and read. A name ending in '/' or '\\'
// names a directory: it must be one. Names of more than 1023 characters
// are refused with "[3642] file name too long" (0). info, when given,
// receives the status record of the examined name.
int fileExist(const char* path, struct stat* info);

#endif
