// The sequence record of a project (kinds 22/23): residues, description,
// the extension record with its four texts, two numbers and the site list
// (wrSite; its reader rdSite is engine/io/read/rdsite.h), as a top-level record
// or nested in an alignment.
#ifndef VKB_ENGINE_PROJECTFILE_RECSEQ_H
#define VKB_ENGINE_PROJECTFILE_RECSEQ_H

struct S_VASE;
struct S_SWFT;
struct RecOut;
struct BinCursor;
struct S_RECCTX;

// The site list at the end of o; the bytes written (4 for an empty list).
long wrSite(const S_SWFT* sites, RecOut& o);

// The body of a sequence at the end of o. 1.
int wrSeqRecord(RecOut& o, const S_VASE* sequence);
// The sequence as a nested record (int32 23, its name, the body).
int wrNestedSeq(RecOut& o, const S_VASE* sequence);
// Decodes the whole body, then stores it in the sequence named name; the
// record, or null (the shell as it was).
void* rdSeqRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options);

#endif
