// The index form of the fix command: the file-size stamps of a database
// index file rewritten in place from the data files as they are now.
#ifndef VKB_ENGINE_PROJECTFILE_FIXINDEX_H
#define VKB_ENGINE_PROJECTFILE_FIXINDEX_H

// "fix index <s_file>" on the shell's words (the index-file extension
// ".inx" added when the name has none). 1, or 0 after an error.
int fixDB();

#endif
