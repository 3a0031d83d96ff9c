// The graphics-object record of a project (kinds 30/31): the current form
// (marker -2378, form version 2, the object's binary block) that is
// written, and the flat forms of older writers (per-point arrays, lines,
// triangles, settings, colours and label) that are read too.
#ifndef VKB_ENGINE_PROJECTFILE_RECGROB_H
#define VKB_ENGINE_PROJECTFILE_RECGROB_H

struct S_VAGROB;
struct RecOut;
struct BinCursor;
struct S_RECCTX;

enum { GROB_RECORD_MARKER = -2378 };

// The current form and the trailing byte; sets entry flag 0x20. An object
// whose block comes out empty is written with n = 0 after the error. 1.
int wrGrobRecord(RecOut& o, const S_VAGROB* grob, unsigned* entryFlags);
// Decodes the whole body before the variable named name changes; the
// record, or null (a damaged body leaves the shell as it was).
void* rdGrobRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options);

#endif
