// Parray records: freeing one item or all of them, copying and moving
// items, the one-item shell parray, and the chemical join keys of a
// parray. The items themselves are tables/shell/pitem.h's.
#ifndef VKB_TABLES_SHELL_PARRAY_H
#define VKB_TABLES_SHELL_PARRAY_H

class KivString;
struct S_VAPTAY;

// Frees the item at index (0-based, within the count) and clears its slot.
// Returns 1.
int freeParrayItem(S_VAPTAY* p, int index);
// Frees every item, the item array, the album state and the source
// positions, and clears the count and the collection and related-parray
// links. Returns 1; a null record is left alone.
int freeParray(S_VAPTAY* p);
// A copy of the item at index, of the parray's kind.
void* copyParrayItem(const S_VAPTAY* p, int index);
// Takes the item at `from` out and puts it in at `to`; 1, or 0 for a null
// parray or an index outside the items.
int moveParrayItem(S_VAPTAY* p, int from, int to);

// Makes the shell variable `name` a parray of `kind` holding exactly
// `item`, which it then owns, and adds `flags` to its flags. An existing
// parray of that kind is replaced; any other variable of the name is
// refused ([4015]). The variable's index in the parray store, or -1 (as an
// unsigned value) after the message; the item then stays the caller's.
unsigned int makeShellParray1(void* item, int kind, const KivString& name, unsigned int flags);

// A new temporary parray of the normalised chemicals of a chemical parray,
// absent items staying absent; null for a parray of another kind and, after
// the message, while no chemistry is installed.
S_VAPTAY* prepareParray(const S_VAPTAY* p, int ignored);

#endif
