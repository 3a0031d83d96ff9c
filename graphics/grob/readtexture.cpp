// The read texture command. The source is checked by content (a PNG or
// JPEG whose header reads) and its bytes, as read for that check, are
// written to the textures directory: what is installed is what was
// checked. The destination's extension follows the content, so a name has
// at most one image, name.png or name.jpg. Page input may not write there.
#include "graphics/grob/readtexture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/io/kivdir.h"
#include "base/io/kivimage.h"
#include "base/values/kivstring.h"
#include "engine/io/write/imagevalues.h"  // imageReadFile
#include "engine/shell/interp/cmwords.h"   // gecmst, geopst
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkwords.h"  // cm_name
#include "graphics/grob/wavefront.h"    // vkTexturesDir

namespace readtexture {

const char kSyntax[] = "Syntax: \n read texture <s_filename> [name=<s_textureName>]\n";
const int kMaxName = 64;

bool reserved(const KivString& name) {
  for (const char* r : {"wood", "glass", "metal"})
    if (std::strcmp(name.c_str(), r) == 0) return true;
  return false;
}

// The name may become a file name of the directory: no separator, no dot.
bool plainName(const KivString& name) {
  const int n = name.length();
  if (n < 1 || n > kMaxName) return false;
  for (int i = 0; i < n; i++) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

// ASCII letters lowered, other bytes kept.
KivString lowered(const char* text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return KivString(s.c_str());
}

// The given name lowered (with the warning), else the file's base name.
KivString textureName(const char* given, const char* file) {
  if (!given || !*given) return lowered(KivDir::fileNameSplit(KivString(file)).c_str());
  KivString name = lowered(given);
  if (std::strcmp(name.c_str(), given) != 0 && settingOn("l_warn"))
    wrwarn(" Warning> making texture name lowercase: %s --> %s\n", given, name.c_str());
  return name;
}

// The textures directory made when the program home has none yet (a
// fresh installation ships no textures): only the last level, never the
// home itself.
void makeTexturesDir(const KivString& dir) {
  if (KivDir::isDirectory(dir)) return;
  std::string d = dir.c_str();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  const size_t slash = d.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  if (KivDir::isDirectory(KivString(d.substr(0, slash).c_str()))) KivDir::createDirectory(d.c_str());
}

// The bytes to the destination; 0 after the creation or installation error.
int install(const KivString& path, const KivString& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return wrer("failed to create a new VEK texture file. Possible reason: insufficient priveleges for "
                "VEKHOME directory/sub-directories.");
  const size_t n = static_cast<size_t>(bytes.length());
  const size_t written = n ? std::fwrite(bytes.data(), 1, n, f) : 0;
  const bool closed = std::fclose(f) == 0;
  if (written < n || !closed) return wrer("failed to install the new VEK texture file. please try again.");
  return 1;
}

}  // namespace readtexture

int rdTexture(const char* file, const char* name) {
  namespace rt = readtexture;
  const KivString dir = vkTexturesDir();
  // Page input writes nowhere outside its private directory: refused
  // before the source is looked at, so a page learns nothing of it.
  if (!pageMayWrite(dir.c_str())) return 0;
  if (!file) file = gecmst(nullptr);
  if (!file || !*file) return wrer("file not specified. %s", rt::kSyntax);
  if (!pageMayRead(file)) return 0;
  if (!KivDir::fileExists(file)) return wrer("file specified not found.");
  FILE* probe = std::fopen(file, "rb");
  if (!probe) return wrer("the specified file doesn't exist.");
  std::fclose(probe);
  const KivImage image = imageReadFile(KivString(file));
  if (image.type != ImageTypePng && image.type != ImageTypeJpeg)
    return wrer("unsupported file extension. Use JPG/JPEG or PNG.");
  if (!name) name = geopst(cm_name);
  const KivString texture = rt::textureName(name, file);
  if (texture.isEmpty()) return wrer("failed to generate a name for the texture. %s", rt::kSyntax);
  if (rt::reserved(texture))
    return wrer("\"%s\" is a predefined VEK standard texture name (wood|glass|metal). Please choose another name.",
                texture.c_str());
  if (!rt::plainName(texture))
    return wrer("texture name \"%.80s\" must be 1 to 64 of a-z, 0-9, '_' and '-'", texture.c_str());
  const bool jpeg = image.type == ImageTypeJpeg;
  const KivString base = KivDir::standardize(dir + "/" + texture);
  const KivString path = base + (jpeg ? ".jpg" : ".png");
  if (!pageMayWrite(path.c_str())) return 0;
  const KivString other = base + (jpeg ? ".png" : ".jpg");
  if (KivDir::fileExists(other.c_str())) KivDir::deleteFile(other.c_str());
  rt::makeTexturesDir(dir);
  if (!rt::install(path, image.stringFields[KivImage::BytesSlot])) return 0;
  if (settingOn("l_info"))
    wrou(" Info> a texture with name \"%s\" has successfully been installed.\n", texture.c_str());
  return 1;
}
