// The list command and the finder it shares with the assignment's display.
#ifndef VKB_ENGINE_SHELL_VARS_LIST_H
#define VKB_ENGINE_SHELL_VARS_LIST_H

// list [class ...] [full] [system] [names ...] | list find <word> ... |
// list stdout: 1, or 0 after an error or when a listing fails.
int vkList();
// Lists the names of every class (classes null) or of the classes marked
// in a keywordGiven array that match the case-insensitive wildcard
// pattern, each class under its header. 1.
int ls_find(const char* pattern, const unsigned char* classes);
// The listing of one class by its keyword, as list <class> writes it:
// alias, macro, integer, real, string, label, logical, iarray, rarray,
// sarray, matrix, map, grob, key (the bound keys). 1, or 0 for another
// keyword.
int lsKeywordClass(int keyword);
// The summary written to a pipe instead of a binary project. 1, or 0 when
// the object listing fails.
int listBinaryStdout();

#endif
