// Album item names: audio clips appended to and named in their albums,
// and the free name that a file name gives in an audio or image album.
#include "chem/commands/albumnames.h"

#include "base/io/kivdir.h"
#include "base/values/kivaudio.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/imagealbum.h"
#include "tables/shell/pitem.h"

namespace albumnames {

// The stem and dotted extension of a file name; the extension is the
// empty string (never the null one) for a name without a dot.
KivString stemOf(const KivString& fileName, KivString* dotted) {
  KivString ext;
  KivString stem = KivDir::fileNameSplit(fileName, nullptr, &ext);
  *dotted = ext.isNull() ? KivString("") : ext;
  return stem;
}

}  // namespace albumnames

void* ptayAddToAlbum(S_VAPTAY* album) {
  if (!album) return nullptr;
  if (!NRENEW(album->pt, void*, static_cast<long long>(album->size) + 1)) return nullptr;
  void* item = pitem_make_default(album->itemKind);
  if (!item) return nullptr;
  album->pt[album->size++] = item;
  album->ptFlags |= PT_ELEMENT_CHANGED;
  return item;
}

KivStringVector ptayListNames(S_VAPTAY* album) {
  if (!album) return KivStringVector();
  KivStringVector names(album->size);
  if (album->itemKind != PT_AUDIO) return names;
  for (int i = 0; i < album->size; i++)
    if (const KivAudio* clip = static_cast<const KivAudio*>(album->pt[i])) names.r(i) = clip->name();
  return names;
}

KivString ptayUniqueName(S_VAPTAY* album, const KivString& base, const KivString& extension) {
  const KivStringVector names = ptayListNames(album);
  const KivString wanted = base.isEmpty() ? KivString("vek") : base;
  if (extension.isNull()) return names.getUniqueName(wanted, 0);
  KivStringVector stems(names.size());
  for (int i = 0; i < names.size(); i++) stems.r(i) = KivDir::fileNameSplit(names[i]);
  KivString name = stems.getUniqueName(wanted, 0);
  name.append(extension.c_str());
  return name;
}

KivString ptayUniqueName(S_VAPTAY* album, const KivString& fileName) {
  KivString dotted;
  const KivString stem = albumnames::stemOf(fileName, &dotted);
  return ptayUniqueName(album, stem, dotted);
}

KivString imageUniqueName(S_VAPTAY* album, const KivString& fileName) {
  KivString dotted;
  const KivString stem = albumnames::stemOf(fileName, &dotted);
  return imageUniqueName(album, stem, dotted);
}
