// The reader of the site list that a project stores with a sequence (the
// list wrSite of engine/projectfile/recseq.h writes).
#ifndef VKB_ENGINE_IO_RDSITE_H
#define VKB_ENGINE_IO_RDSITE_H

struct S_VASE;
struct S_SWFT;
struct BinCursor;

// Reads a site list into the sequence's extension (a private one is made
// when it uses the shared one), deleting the sites it had. 1, or 0 for no
// sequence or a damaged list (the sequence then keeps its sites).
int rdSite(S_VASE* sequence, BinCursor& c);

namespace rdsite {
// A site list into *out (none read: null); false for a damaged list.
bool readSites(BinCursor& c, S_SWFT** out);
void freeSiteList(S_SWFT* s);
}  // namespace rdsite

#endif
