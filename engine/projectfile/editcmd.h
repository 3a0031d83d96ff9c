// The edit command (a shell variable changed in the user's text editor)
// and the image viewer call.
#ifndef VKB_ENGINE_PROJECTFILE_EDITCMD_H
#define VKB_ENGINE_PROJECTFILE_EDITCMD_H

#include <string>

// Handler of the verb edit: writes the variable named by the first
// argument in the shell's text form into a new file of s_tempDir, runs
// s_editor on it and reads it back, replacing the variable. 1 when
// edited, 0 after the message (page input starts no editor).
int vkEdit();

// Shows the file at path in s_imageViewer: the viewer's wait status, or
// 0 after [2790] when it cannot be run.
int imgView(const char* path);

// "program 'path'": the path quoted as one word for /bin/sh, so blanks and
// ";" in it run nothing.
std::string programOnFile(const char* program, const char* path);

// Creates the edit command's file exclusively (mode 0600) in dir:
// "VekN.tmp" from number on, taking the next free number when a name is
// taken. The path, or "" when no name could be created.
std::string newEditFile(const char* dir, int number);

#endif
