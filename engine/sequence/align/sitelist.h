// Site lists of sequence variables and molecules: a site is a run of S_SWFT
// records, each but the last marked continued and of the same key as the
// next. Stepping, counting, deleting and searching treat a run as one site;
// colours of sites, the point text and the joining of descriptions.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SITELIST_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SITELIST_H

struct S_SWFT;
struct S_VASE;
struct S_VAAL;
struct S_ML_;
class KivColor;
class KivStringVector;
template <class T> class GVector;

// Traversal; a null record gives null or 0.
// The first record of the sequence's list (null without an extension).
S_SWFT* siteFirst(const S_VASE* sequence);
// The first record after the site that begins at site.
S_SWFT* siteNext(const S_SWFT* site);
// The site index steps of siteNext after first (0: first); null when the
// list ends first or index is negative.
S_SWFT* siteByIndex(int index, const S_SWFT* first);
// The number of sites from first on.
int siteCount(const S_SWFT* first);
// The next field of the site's last record, where the following site hangs.
S_SWFT** siteLinkToNext(S_SWFT* site);
// Whether the 0-based residue p lies in a range of the site; p -1 matches
// every site.
bool siteContains(int p, const S_SWFT* site);

// Editing of heap lists.
// Frees the record and its description.
void freeSWFT(S_SWFT* site);
// Frees every record of *list and empties it; a null address does nothing.
void siteDeleteAll(S_SWFT** list);
// Unlinks and frees the site that begins at site, when it is in *list.
void siteDelete(S_SWFT** list, S_SWFT* site);
// Frees the site *link points to and links the record after it in its place.
void siteDeleteByLinkTo(S_SWFT** link);

// Adds text inside the closing ")" of the description ("binds Zn (A12)"
// with B7 gives "binds Zn (A12,B7)") unless it holds text already or ends
// with no ")". Always 1.
int appendSiteDescription(S_SWFT* site, const char* text);
// The site's points as comma-separated residue numbers, run by run (pairs
// and three- and four-point sites; plain ranges give ""). Heap; the caller
// frees it. Null only when the allocation failed.
char* siteToString(const S_SWFT* site);
// Whether the site mirrors a secondary-structure or accessibility text
// (keys SECSTRUC and SURF_ACC); true for null.
bool siteIsAuxiliary(const S_SWFT* site);

// The nearest palette colour is stored; the unknown colour stores none.
void setSiteColor(S_SWFT* site, const KivColor& color);
// The palette colour of the site, unknown when it has none.
KivColor siteColor(const S_SWFT* site);

// The first record of every site that contains the 0-based residue p
// (-1: all) and, with keys (not the null vector), whose key is one of them;
// list order. The null vector when none qualifies.
GVector<S_SWFT*> siteFindInSeq(const S_VASE* sequence, int p, const KivStringVector* keys);
GVector<S_SWFT*> siteFindInMol(const S_ML_* molecule, int p, const KivStringVector* keys);
// The same for the residue of the alignment's row at column; a gap, or a
// row or column outside the alignment, gives the null vector.
GVector<S_SWFT*> siteFindInAli(const S_VAAL* alignment, int row, int column, const KivStringVector* keys);

#endif
