// The tether (kind 45) and distance-restraint (kind 53) records of a
// project: the links of atoms to other atoms, stored by (object number,
// atom number) over the record's list of object names, with the sorted
// atom index that finds an atom's number.
#ifndef VKB_ENGINE_PROJECTFILE_RECTETHER_H
#define VKB_ENGINE_PROJECTFILE_RECTETHER_H

#include <utility>
#include <vector>

struct S_OB_;
struct S_AT_;
struct RecOut;
struct BinCursor;

// One entry of an object's atom index: the atom and its number in atom
// order.
typedef std::pair<const S_AT_*, int> AtomIndexEntry;

// The object's atoms sorted by address (empty for an object without atoms).
std::vector<AtomIndexEntry> mkatidx(const S_OB_* object);
// Orders entries by atom address, unsigned: negative, 0 or positive.
int atidx_cmp(const AtomIndexEntry& a, const AtomIndexEntry& b);
// The slot of object among the n listed, or -1.
int fnobatli(S_OB_* const* slots, int n, const S_OB_* object);

// The bodies of kinds 45 and 53 over the objects listed (null-terminated;
// null: every object of the shell). 1.
int wrTetherRecord(RecOut& o, int kind, S_OB_** objects, const char** entryName);
// Reads a body of kind 45 or 53 whole before anything changes; the shell
// (as a token) when read, null when the record is damaged.
void* rdTetherRecord(BinCursor& c, int kind);

#endif
