// The alignment record of a project (kinds 24/25): the member sequences,
// embedded as nested records or named (a name the shell lacks is read from
// the same file's directory), the position and pair tables, the colour
// blocks, texts, column bytes and the two 16-bit settings.
#ifndef VKB_ENGINE_PROJECTFILE_RECALI_H
#define VKB_ENGINE_PROJECTFILE_RECALI_H

struct S_VAAL;
struct RecOut;
struct BinCursor;
struct S_RECCTX;

// The body; sets the alignment's flag 0x2000000 and entry flags 0xC0.
// embed 1 writes the members as nested records, 0 their names. 1.
int wrAliRecord(RecOut& o, S_VAAL* alignment, int embed, unsigned* entryFlags);
// Decodes the whole body (nested and named members are read as they come
// and stay when a later field fails), then the alignment named name takes
// it; the record, or null.
void* rdAliRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options);

#endif
