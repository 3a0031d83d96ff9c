// The reader of the site list that a project stores with a sequence (the
// list wrSite of engine/projectfile/recseq.h writes), and the links of a
// stored molecule to its sequence and alignment variables.
#ifndef VKB_ENGINE_IO_READ_RDSITE_H
#define VKB_ENGINE_IO_READ_RDSITE_H

struct S_VASE;
struct S_VAAL;
struct S_ML_;
struct S_SWFT;
struct BinCursor;

// Whether a project written by that program version keeps the sites' type
// numbers: versions from "3.5-2" on, compared as text over six bytes.
bool siteTypesKept(const char* writerVersion);

// Reads a site list into the sequence's extension (a private one is made
// when it uses the shared one), deleting the sites it had; the type
// numbers are kept when the writer's version keeps them. 1, or 0 for no
// sequence or a damaged list (the sequence then keeps its sites).
int rdSite(S_VASE* sequence, BinCursor& c, const char* writerVersion = nullptr);

// The sequence variable of that name, or null.
S_VASE* fnLinkedSeq(const char* name);
// The alignment variable of that name when it holds the molecule's
// (already resolved) sequence, else null.
S_VAAL* fnLinkedAli(const char* name, const S_ML_* molecule);

namespace rdsite {
// A site list into *out (none read: null); false for a damaged list.
// keepTypes keeps the positive type numbers.
bool readSites(BinCursor& c, S_SWFT** out, bool keepTypes = false);
}  // namespace rdsite

#endif
