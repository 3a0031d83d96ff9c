// Small commands around project files: the listing of a project's records
// on the screen or into a table, the gzip compression of any file
// (compress binary), and the fix command's version keyword.
#ifndef VKB_ENGINE_PROJECTFILE_PROJLIST_H
#define VKB_ENGINE_PROJECTFILE_PROJLIST_H

struct S_VATB;

// The listing flag of the short form (scalars, display and restraint
// state left out), and of a listing on the screen instead of a table.
enum : unsigned long long { LB_SHORT = 1ULL << 22, LB_SCREEN = 1ULL << 24 };

// The name a listing shows for a record kind; null for kinds not listed.
const char* listedKindName(int kind);

// Lists the records of a project: into the table when one is given (made
// or emptied in the shell under tableName), else on the screen. 1, or 0
// after "cannot open '%s' for reading". *rows receives the rows listed.
int listBinaryFile(const char* file, const char* tableName, unsigned long long flags, int* rows);

// list binary <file> and read binary list <file> [name=<table>] [only|minimize].
int vkListBinary(unsigned long long flags);

// compress binary <s_inputfile> [filename=<s_gzipFileName>|delete] (the
// compress command's binary form, engine/objects/commands/compresscmd.h).
int vkCompressZlib();

// fix version <n>: converts the slides of version 3.4 projects.
int vkFixVersionVek_3_4();

#endif
