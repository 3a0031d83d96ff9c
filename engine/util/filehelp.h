// File helpers of the engine: opening for writing with the overwrite
// question and the page gate (efopen), numbered temporary names, exclusive
// creation of downloads, file sizes, modification times and dates, and the
// shell's own current directory.
#ifndef VKB_ENGINE_UTIL_FILEHELP_H
#define VKB_ENGINE_UTIL_FILEHELP_H

#include <cstdio>  // for FILE
#include <string>

// Opens path with the C library. A mode starting with "w" first asks
// confirmOver (null when declined); a writing mode under page input asks
// the gate's write question. Null after "[3180] could not open file ...".
FILE* efopen(const char* path, const char* mode);

// The shell's own current directory (sh->workDir). One process serves
// every viewer, so the process's directory follows the shell that runs:
// setShellDirectory makes dir (relative to the present one) the current
// shell's and the process's directory: 1, or 0 with errno set when it is
// no directory that can be entered or its name is too long.
int setShellDirectory(const char* dir);
// Makes the current shell's directory the process's; for a shell without
// one (or none) the process's directory is given back what it was before a
// shell's own took its place. Called whenever another shell becomes
// current.
void enterShellDirectory();

// Writes the first free number into the letters X of the template's file
// name (in place); the template, or null when every number is taken or
// there are more than 9 X.
char* tmpFileName(char* path);
// Creates path exclusively for writing (mode 0600, O_NOFOLLOW): the
// descriptor, or -1.
int openNew(const char* path);
// Creates the first free download file dir + prefix + three digits
// exclusively; its descriptor with the name in *name, or -1.
int openDownload(const char* dir, const char* prefix, std::string* name);

long long sizeofFile(const char* path);  // -1 when it cannot be queried
long long timeStamp(const char* path);   // seconds since 1970, 0 on failure
long long timeStampi(int fd);
// "Feb 29 12:00:00 2012" (the ctime text without week day and newline),
// in a static buffer; "(?)" when the file cannot be queried.
const char* dateofFile(const char* path);

#endif
