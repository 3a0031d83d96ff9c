// Site records of sequences and molecules: adding ranges of positions to a
// site list, adding them to a sequence, and the FT site string.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SITES_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SITES_H

struct S_SWFT;
struct S_VASE;

// Makes one record (key, kind and class from the key, a copy of the
// description) at the end of *list and fills its ranges from the positions
// read as pairs (an unpaired last one stands alone), each further pair in
// a continuation record; to is clamped to length unless it is 0. Scratch
// records and texts live in the scratch space. The first new record, or
// null after the allocation message; *last gets the last one made.
S_SWFT* siteAdd(S_SWFT** list, const int* positions, int n, const char* description, const char* key, int length,
                S_SWFT** last, bool scratch);
// siteAdd on the sequence's own list (a private extension made when
// needed); the only flag (0x400000) empties its list first. Null when n is 0
// or on an allocation failure.
S_SWFT* siteAdd2Seq(S_VASE* sequence, const int* positions, int n, const char* description, const char* key,
                    unsigned long long flags, bool scratch);
// Fills site from an FT line or a plain text; *plain is 1 for a plain text.
// 1, or 0 after the [2661] error. The description is a heap copy.
int parseSiteString(const char* text, S_SWFT* site, int* plain);
// A new zeroed heap record with its label placed anew; null after the
// allocation message.
S_SWFT* newSite();
// A heap copy of a record's texts, key and kinds, without ranges or link.
S_SWFT* copySiteHead(const S_SWFT* site);

#endif
