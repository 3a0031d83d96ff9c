// The table record of a project (kinds 32/33): the columns and header
// arrays as nested records, their display extras, the table's settings,
// row extras, the element bytes of real columns and the row marks.
#ifndef VKB_ENGINE_PROJECTFILE_RECTABLE_H
#define VKB_ENGINE_PROJECTFILE_RECTABLE_H

struct S_VATB;
struct RecOut;
struct BinCursor;
struct S_RECCTX;

// The body of a top-level table; sets the table's flag 0x2000000 and the
// entry flags 0x20 and 0x40. 0 when a column cannot be written.
int wrTableRecord(RecOut& o, S_VATB* table, int mode, unsigned* entryFlags);
// Checks the whole body first (every nested frame, count and extra against
// the bytes that remain), then stores it; a body that fails later deletes
// the table it was making. The table, or null.
void* rdTableRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options);

#endif
