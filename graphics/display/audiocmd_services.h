// What the audio commands use of the album items that the cheminformatics
// commands will own: appending an item to an album and a free item name.
#ifndef VKB_GRAPHICS_DISPLAY_AUDIOCMD_SERVICES_H
#define VKB_GRAPHICS_DISPLAY_AUDIOCMD_SERVICES_H

class KivString;
struct S_VAPTAY;

// Appends a new default item of the album's kind; the item, or null.
void* ptayAddToAlbum(S_VAPTAY* album);
// A name no item of the album bears, made from the file name's stem and
// dotted extension: an album holding song.wav gives song1.mp3 for song.mp3.
KivString ptayUniqueName(S_VAPTAY* album, const KivString& fileName);

#endif
