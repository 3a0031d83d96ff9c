// Album items of the media commands: appending a new item to an audio
// album, the names of its items, and free item names made from a base
// name and extension or from a file name (audio and image albums alike).
#ifndef VKB_CHEM_COMMANDS_ALBUMNAMES_H
#define VKB_CHEM_COMMANDS_ALBUMNAMES_H

class KivString;
class KivStringVector;
struct S_VAPTAY;

// Appends a new default item of the album's kind and marks the album
// changed; the item, or null for a null album or after the allocation
// message (the album keeps its items).
void* ptayAddToAlbum(S_VAPTAY* album);
// The names of the album's clips in order: an empty vector for an empty
// album, the null vector for a null one.
KivStringVector ptayListNames(S_VAPTAY* album);
// A name no item bears: base ("vek" when null or empty), else base and 1,
// 2, ...; with a non-null extension the items' stems are compared and the
// extension appended, with the null extension their full names.
KivString ptayUniqueName(S_VAPTAY* album, const KivString& base, const KivString& extension);
// The free name for the file's stem and dotted extension: an album holding
// song.wav gives song1.mp3 for song.mp3.
KivString ptayUniqueName(S_VAPTAY* album, const KivString& fileName);
// The same for an image album.
KivString imageUniqueName(S_VAPTAY* album, const KivString& fileName);

#endif
