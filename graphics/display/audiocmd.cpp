// The audio commands. Clips are the sound files' bytes, never decoded; an
// audio album is a parray of item kind 26. Files are read only where the
// page gate lets the current input read and written through efopen, which
// asks the gate's write question; a clip name that becomes a file name
// must pass the gate's name rule.
#include "graphics/display/audiocmd.h"

#include <cstdio>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/values/kivaudio.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/commands/albumnames.h"  // ptayAddToAlbum, ptayUniqueName
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // efopen
#include "engine/util/rdots.h"
#include "engine/util/urladdr.h"  // urlShown
#include "graphics/display/imagecmd.h"  // albumItemToRename
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"  // sarrayAsVec_gecmar

namespace audiocmd {

const char kDefaultAlbum[] = "audioAlbum";
const char kWriteSyntax[] = "Syntax:\n write audio <audioArray> {<S_filenames>|<s_filepath>} \n";
const char kRenameSyntax[] = "Syntax:\n rename audio <imageArr> <i_index> <s_name>\n";
const char kDisplaySyntax[] = "\n display s_audioAlbum [ <i_audio> | <s_name> ]\n display audio [ off | info ]\n ";
// Compared exactly: "MP3" is not accepted.
const char* const kExtensions[] = {"mp3", "mp4", "wav", "ogg", "wma", "flac"};
// The string array given as the next argument (the getter's code for it).
const int kNextArgument = 322;

bool accepted(const KivString& ext) {
  for (const char* e : kExtensions)
    if (ext == e) return true;
  return false;
}

// The clip at i of an audio album; null for an empty slot or another kind.
KivAudio* clipAt(const S_VAPTAY* album, int i) {
  if (!album || album->itemKind != PT_AUDIO || !album->pt || i < 0 || i >= album->size) return nullptr;
  return static_cast<KivAudio*>(album->pt[i]);
}

// The audio album of that name, made when the name is free; null after
// [4029] (another kind of variable) or [4030].
S_VAPTAY* findOrMakeAlbum(const char* name) {
  int index = -1;
  int type = fnimna(name, &index);
  if (type == WD_PARRAY && sh->vaptay[index].itemKind == PT_AUDIO) return &sh->vaptay[index];
  if (type != WD_UNKNOWN) {
    wrer("[4029] object '%s' has wrong type.\n", name);
    return nullptr;
  }
  if (!mkshva(name, WD_PARRAY, &index)) {
    wrer("[4030] can not create variable %s", name);
    return nullptr;
  }
  sh->vaptay[index].itemKind = PT_AUDIO;
  return &sh->vaptay[index];
}

// One file into the album: 1 read or skipped, 0 when no clip could be
// added, -1 when the gate refused the file.
int readOne(S_VAPTAY* album, const KivString& given, const char* name, const char* comment, int* count) {
  const KivString file = given.trimmed();
  const KivString ext = KivDir::fileExtension(file);
  if (!accepted(ext)) {
    if (settingOn("l_warn")) wrwarn(" Warning> Unsupported audio file format \"%s\". Skipped.\n", ext.c_str());
    return 1;
  }
  // Page input learns the gate's answer before whether the file exists.
  if (!pageMayRead(file.c_str())) return -1;
  if (!KivDir::fileExists(file.c_str())) {
    if (settingOn("l_warn")) wrwarn(" Warning> Unable to locate file \"%s\". Skipped.\n", urlShown(file.c_str()).c_str());
    return 1;
  }
  KivAudio* clip = static_cast<KivAudio*>(ptayAddToAlbum(album));
  if (!clip) return 0;
  clip->setName(name && *name ? KivString(name) : ptayUniqueName(album, file));
  clip->setText(comment ? KivString(comment) : KivString());
  clip->loadFromFile(file);
  ++*count;
  return 1;
}

// The file of clip i: entry i of names, or path/clip name (the name must
// pass the gate then); the null string when there is none.
KivString clipFile(const KivStringVector& names, const char* path, const KivAudio* clip, int i) {
  if (!names.isNull()) return i < names.size() ? names[i] : KivString();
  if (!path || !pageMayName(clip->name().c_str())) return KivString();
  return KivString(path) + "/" + clip->name();
}

void writeOne(const S_VAPTAY* album, const KivAudio* clip, int i, const KivString& file) {
  FILE* f = efopen(file.c_str(), "wb");
  if (!f) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> cannot open file %s to save audio %s[%d].\n", file.c_str(), album->name, i + 1);
    return;
  }
  const KivString& data = clip->data();
  const size_t n = static_cast<size_t>(data.length());
  const bool written = (n == 0 || fwrite(data.data(), 1, n, f) == n) && fflush(f) == 0;
  const bool closed = fclose(f) == 0;
  if (written && closed) {
    if (settingOn("l_info"))
      wrou(" Info> audio '%s' successfully saved as %s\n", clip->name().c_str(), file.c_str());
  } else if (settingOn("l_warn")) {
    wrwarn(" Warning> unable to save audio %s[%d] to the file '%s'.\n", album->name, i + 1, file.c_str());
  }
}

}  // namespace audiocmd

int vkReadAudio() {
  using namespace audiocmd;
  const char* library = geopst(cm_library);
  const char* name = geopst(cm_name);
  const char* comment = geopst(cm_comment);
  const KivStringVector files = commandFileNames();
  const char* albumName = library && *library ? library : kDefaultAlbum;
  S_VAPTAY* album = findOrMakeAlbum(albumName);
  if (!album) return 0;
  rdots("Reading audio", files.size());
  int count = 0;
  for (int i = 0; i < files.size(); i++) {
    const int r = readOne(album, files[i], name, comment, &count);
    if (r <= 0) {
      rdots("\n", -1);
      return 0;
    }
    if (i % 10 == 1 && rdots(".", i)) {
      rdots("\n", -1);
      return 1;
    }
  }
  rdots("\n", -1);
  if (settingOn("l_info")) wrou(" Info> %d audio%s read into %s.\n", count, count == 1 ? "" : "s", albumName);
  return 1;
}

int vkWriteAudio(S_VAPTAY* album) {
  using namespace audiocmd;
  if (!album) return 0;
  if (album->itemKind != PT_AUDIO) return wrer("[4046] object '%s' is not of audio type.", album->name);
  KivStringVector names = sarrayAsVec_gecmar(kNextArgument);
  const char* path = nullptr;
  if (names.isNull()) {
    path = gecmst(nullptr);
    if (!path) return wrer("%s", kWriteSyntax);
    if (!KivDir::isDirectory(KivString(path))) {
      if (album->size != 1)
        return wrer("bad file path specified for saving audio: %s is not a directory.", path);
      names = KivStringVector(1, KivString(path));
    }
  }
  for (int i = 0; i < album->size; i++) {
    const KivAudio* clip = clipAt(album, i);
    if (!clip) continue;
    const KivString file = clipFile(names, path, clip, i);
    if (!file.isEmpty()) writeOne(album, clip, i, file);
  }
  return 1;
}

int vkRenameAudio() {
  const char* name = nullptr;
  KivAudio* clip = static_cast<KivAudio*>(albumItemToRename(PT_AUDIO, audiocmd::kRenameSyntax, &name));
  if (!clip) return 0;
  clip->setName(KivString(name));
  return 1;
}

int vkDsAudio(S_VAPTAY* album) {
  using namespace audiocmd;
  if (!album) {
    if (!gecmop(cm_off)) gecmop(cm_info);
    return 1;
  }
  const int count = album->itemKind == PT_AUDIO && album->pt ? album->size : 0;
  int index = -1;
  if (const char* name = gecmst(nullptr)) {
    for (int i = 0; i < count && index < 0; i++)
      if (clipAt(album, i) && clipAt(album, i)->name() == name) index = i;
    if (index < 0) return wrer("audio '%s' not found in audios album '%s'", name, album->name);
  } else {
    index = gecmii(0) - 1;
    if (index < -1 || index >= album->size) return wrer("[3946] audio index out of range. %s", kDisplaySyntax);
    // No number and no name: the first clip.
    if (index == -1) index = 0;
  }
  if (index < count && settingOn("l_info")) {
    const KivAudio* clip = clipAt(album, index);
    wrou(" Info> start playing audio \"%s\"\n", clip ? clip->name().c_str() : "");
  }
  return 1;
}
