// Least forms of the album item services, standing in until the
// cheminformatics commands that own them land: audio albums (kind 26)
// only, whose item names are the clips' names.
#include "graphics/display/audiocmd_services.h"

#include "base/io/kivdir.h"
#include "base/values/kivaudio.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

__attribute__((weak)) void* ptayAddToAlbum(S_VAPTAY* album) {
  if (!album) return nullptr;
  if (!NRENEW(album->pt, void*, static_cast<long long>(album->size) + 1)) return nullptr;
  void* item = pitem_make_default(album->itemKind);
  if (!item) return nullptr;
  album->pt[album->size++] = item;
  album->ptFlags |= PT_ELEMENT_CHANGED;
  return item;
}

__attribute__((weak)) KivString ptayUniqueName(S_VAPTAY* album, const KivString& fileName) {
  KivString ext;
  KivString stem = KivDir::fileNameSplit(fileName, nullptr, &ext);
  if (stem.isEmpty()) stem = "vek";
  KivStringVector stems(album && album->itemKind == PT_AUDIO ? album->size : 0);
  for (int i = 0; i < stems.size(); i++)
    if (const KivAudio* clip = static_cast<const KivAudio*>(album->pt[i]))
      stems.r(i) = KivDir::fileNameSplit(clip->name());
  KivString name = stems.getUniqueName(stem, 0);
  name.append(ext.isNull() ? "" : ext.c_str());
  return name;
}
