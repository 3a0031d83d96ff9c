// Image albums: the album variables of the shell and their images. The
// images are parray items of kind PT_IMAGE (KivImage records); an album's
// name is a shell parray name.
#include "tables/shell/imagealbum.h"

#include <cstring>  // for strrchr

#include "base/io/kivdir.h"
#include "base/io/kivimage.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace imagealbum {

KivImage* itemAt(S_VAPTAY* album, int i) { return static_cast<KivImage*>(album->pt[i]); }

}  // namespace imagealbum

S_VAPTAY* imageFindOrCreateAlbum(bool create, const KivString& name) {
  KivString n = name.isEmpty() ? KivString("album") : name;
  int index = -1;
  int type = fnimna(n.c_str(), &index);
  if (type == WD_PARRAY && sh->vaptay[index].itemKind == PT_IMAGE) return &sh->vaptay[index];
  if (type == WD_UNKNOWN) {
    if (!create) return nullptr;
    if (!mkshva(n.c_str(), WD_PARRAY, &index)) {
      wrer("[4030] can not create variable %s", n.c_str());
      return nullptr;
    }
    sh->vaptay[index].itemKind = PT_IMAGE;
    return &sh->vaptay[index];
  }
  if (create) wrer("[4029] object '%s' has wrong type.\n", n.c_str());
  return nullptr;
}

S_VAPTAY* image_find_album(const char* name) { return imageFindOrCreateAlbum(false, KivString(name)); }
S_VAPTAY* image_get_album(const char* name) { return imageFindOrCreateAlbum(true, KivString(name)); }

KivImage* imageAddToAlbum(S_VAPTAY* album) {
  if (!album) return nullptr;
  if (!NRENEW(album->pt, void*, static_cast<long long>(album->size) + 1)) return nullptr;
  KivImage* image = static_cast<KivImage*>(pitem_make_default(PT_IMAGE));
  if (!image) return nullptr;
  album->pt[album->size++] = image;
  album->ptFlags |= PT_ELEMENT_CHANGED;
  return image;
}

KivImage* image_add_new(S_VAPTAY* album) { return imageAddToAlbum(album); }

int imageFindByName(S_VAPTAY* album, const KivString& name) {
  if (!album) return -1;
  for (int i = 0; i < album->size; ++i) {
    KivImage* image = imagealbum::itemAt(album, i);
    if (image && image->stringFields.size() > 0 && image->stringFields[KivImage::NameSlot] == name) return i;
  }
  return -1;
}

KivImage* imageFindByName(const KivString& path) {
  const char* p = path.c_str();
  const char* slash = strrchr(p, '/');
  const char* back = strrchr(p, '\\');
  if (back && (!slash || back > slash)) slash = back;
  KivString albumName = slash ? KivString(p, static_cast<int>(slash - p)) : KivString("album");
  KivString itemName(slash ? slash + 1 : p);
  if (itemName.isEmpty() || !sh) return nullptr;
  int index = -1;
  if (fnimna(albumName.c_str(), &index) != WD_PARRAY) return nullptr;
  S_VAPTAY* album = &sh->vaptay[index];
  if (album->itemKind != PT_IMAGE || (album->ptFlags & 0x1)) return nullptr;
  int i = imageFindByName(album, itemName);
  return i < 0 ? nullptr : imagealbum::itemAt(album, i);
}

KivStringVector imageListNames(S_VAPTAY* album) {
  KivStringVector names;
  if (!album) return names;
  names = KivStringVector(album->size);
  for (int i = 0; i < album->size; ++i) {
    KivImage* image = imagealbum::itemAt(album, i);
    if (image && image->stringFields.size() > 0) names.r(i) = image->stringFields[KivImage::NameSlot];
  }
  return names;
}

KivString imageUniqueName(S_VAPTAY* album, const KivString& prefix, const KivString& extension) {
  KivString base = prefix.isEmpty() ? KivString("vek") : prefix;
  KivStringVector names = imageListNames(album);
  if (extension.isNull()) return names.getUniqueName(base, 0);
  KivStringVector bare(names.size());
  for (int i = 0; i < names.size(); ++i) bare.r(i) = KivDir::fileNameSplit(names[i]);
  KivString unique = bare.getUniqueName(base, 0);
  unique.append(extension.c_str());
  return unique;
}

int image_copy_to_album(S_VAPTAY* album, const KivImage* image) {
  if (!image) return 0;
  KivImage* added = imageAddToAlbum(album);
  if (!added) return 0;
  *added = *image;
  return 1;
}

int image_write_to_file(const KivImage* image, FILE* file) {
  if (!image || !file || image->stringFields.size() <= KivImage::BytesSlot) return 0;
  const KivString& b = image->stringFields[KivImage::BytesSlot];
  return fwrite(b.data(), 1, static_cast<size_t>(b.length()), file) == static_cast<size_t>(b.length());
}
