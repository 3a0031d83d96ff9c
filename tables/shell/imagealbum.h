// Image albums: parray variables of item kind 8 ("album" by default) and
// their images: finding and making albums, adding images, names and unique
// names, copies into an album and the stored bytes written to a file.
#ifndef VKB_TABLES_SHELL_IMAGEALBUM_H
#define VKB_TABLES_SHELL_IMAGEALBUM_H

#include <cstdio>  // for FILE

class KivString;
class KivStringVector;
class KivImage;
struct S_VAPTAY;

// The album of that name ("album" for a null or empty name); with create a
// free name becomes a new album ([4030] when that fails); a name of
// another kind gives null ([4029] with create).
S_VAPTAY* imageFindOrCreateAlbum(bool create, const KivString& name);
S_VAPTAY* image_find_album(const char* name);
S_VAPTAY* image_get_album(const char* name);
// A new default image appended to the album, or null.
KivImage* imageAddToAlbum(S_VAPTAY* album);
KivImage* image_add_new(S_VAPTAY* album);
// Index of the first image named exactly name, or -1.
int imageFindByName(S_VAPTAY* album, const KivString& name);
// "album/image" (also with a backslash; "image" alone looks in "album").
KivImage* imageFindByName(const KivString& path);
// Every item's name in order, the null string for an empty slot.
KivStringVector imageListNames(S_VAPTAY* album);
// A name not used in the album: prefix ("vek" when empty), then 1, 2 ...;
// with a non-null extension the names are compared without directory and
// extension and the extension is appended.
KivString imageUniqueName(S_VAPTAY* album, const KivString& prefix, const KivString& extension);
// Appends a copy of image; 1, or 0.
int image_copy_to_album(S_VAPTAY* album, const KivImage* image);
// Writes the encoded bytes; what the writer answers, 0 for null arguments.
int image_write_to_file(const KivImage* image, FILE* file);

#endif
