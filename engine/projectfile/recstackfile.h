// The stack file (".cnf", the stack form of recstack.h) and the text file
// of selected internal-coordinate variables (".var").
#ifndef VKB_ENGINE_PROJECTFILE_RECSTACKFILE_H
#define VKB_ENGINE_PROJECTFILE_RECSTACKFILE_H

// Writes the shell's stack to name with its extension replaced by ".cnf"
// (compress 1: the compressed form). An empty stack is only warned about.
// 1, or 0 when the file cannot be opened.
int wrStack(const char* name, int compress);
// Writes the variables marked in the variable-selection slot (0-31) of
// every true VEK object to a ".var" file named by the command's next
// string or after the first object holding one; "append" or "add" adds to
// the file. 1, or 0 after the error.
int wrVariable(int slot);

#endif
