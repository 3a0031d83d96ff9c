// What every sequence reader shares: the store's growth, the list of
// sequences the current read made, the alignment it formed and the group
// name the dispatcher chose, the making of a sequence variable from a
// file's name, storing its residues and description, and the
// reconciliation of identically named entries after a read.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQREAD_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQREAD_H

struct S_VASE;
struct S_VAAL;

// The latest read (process-wide, meaningful during one command): the
// sequences it made in file order (scratch space), their number, the
// alignment it formed or null, and the group or alignment name.
extern S_VASE** pseli;
extern int npseli;
extern S_VAAL* cual;
extern char groupName[128];

// Room for count more sequence variables; moves every pointer into the
// store when it moves. 1, or 0 after the message.
int expand_vase(int count);

// Starts a read of up to `entries` sequences: grows the store for them,
// makes the list (scratch space) and sets the shell's reading flag. 1, or 0
// after the message (the flag is then clear).
int seqReadBegin(int entries);
// Clears the reading flag; every way out of a reader calls it. A read that
// ends before its reconciliation (a failure) is reconciled here, so that
// the name table is sorted again and holds each sequence name once.
void seqReadEnd();
// The sequence variable for a name of the file, made legal, created or
// taken over and appended to the list; *renamed is set when the legal name
// differs from the file's. With uniqueRepeat (a read that forms an
// alignment) a name this read made already gets a unique one, with an
// information line. Null after the message.
S_VASE* seqReadVariable(const char* fileName, bool* renamed, bool uniqueRepeat = false);
// Stores n residues and the description of a sequence just made; with
// renamed, " Orig.name: " and the file's name follow the description. An
// empty description stores none. 1, or 0 after the allocation message.
int seqReadStore(S_VASE* sequence, const char* residues, int n, const char* description, const char* fileName,
                 bool renamed);
// After a read: deletes, of identically named sequence variables, all but
// the one of the highest store index, and with l_info prints " Info> %d
// sequence%s have same names and are overwritten\n". Clears the reading
// flag; the list then holds each live sequence once. The number deleted.
int seqReadReconcile();
// With l_info, every 100000th sequence: "\r %.1f/%.3f million seq. read\r".
void seqReadProgress(long done, long entries);

#endif
