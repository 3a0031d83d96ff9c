// Image albums and background images: albums are parray variables of item
// kind 8 ("album" by default); their images can be marked as the window's
// background with a placement. The graphics data of each shell keeps the
// background slots (a texture and an image each) and the extra-texture
// slots of the built-in logo and slide buttons.
#ifndef VKB_GRAPHICS_IMAGES_H
#define VKB_GRAPHICS_IMAGES_H

#include <cstdio>  // for FILE

class KivString;
class KivStringVector;
class KivImage;
struct S_VAPTAY;
struct VekImageAttr;

// Placement codes of the background images.
enum {
  BG_PLAIN = 1, BG_FITTED = 2, BG_PLACED = 3, BG_LOGO = 4, BG_CENTRE_BUTTON = 5,
  BG_PREVIOUS_BUTTON = 6, BG_NEXT_BUTTON = 7, BG_CENTRED = 8
};
// Background slots run from 0 to BG_SLOTS - 1 (their reserved texture
// names are entries 11 to 60).
enum { BG_SLOTS = 50 };

// ---- albums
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

// ---- background marks over all user albums
bool findBackgroundImage(S_VAPTAY** album, int* index);
// Marks the image with the placement; unless bit 0 of flags is set every
// other image loses its mark.
void setBackgroundImage(S_VAPTAY* album, int index, const VekImageAttr& attributes, long flags);
int clearBackgroundImage(S_VAPTAY* album, int index);
void clearBackgroundImage();

// ---- background slots of the current shell
int nofBackgroundImage();
bool hasBackgroundImageAt(int k);
bool hasBackgroundImage();
int backgroundImageTextureName(int k);
KivImage getCurrentBackgroundImage(int k);
// Installs the image (an empty one empties the slot); 1, or 0 when the
// texture could not be made, or k is outside 0..49.
int setCurrentBackgroundImage(const KivImage& image, int k);
// Loads the built-in images into their extra-texture slots (ginit).
void setCurrentLogoImage();

#endif
