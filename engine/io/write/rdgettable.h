// A named table, read on first use from a tab-separated file whose first
// line names the columns.
#ifndef VKB_ENGINE_IO_WRITE_RDGETTABLE_H
#define VKB_ENGINE_IO_WRITE_RDGETTABLE_H

struct S_VATB;

// The shell table name; when none is loaded, it is read from file in dir.
// Of flags it uses KF_mute (no information lines) and KF_system (the table
// is kept as a system table and, being the engine's own data, is read
// for page input too). Null after the reader's message.
S_VATB* rdGetTable(const char* dir, const char* file, const char* name, unsigned long long flags);

#endif
