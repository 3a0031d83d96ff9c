// Wavefront MTL material libraries: the reader (colours, shininess,
// dissolve and the diffuse texture map of each material), the name hash of
// a library, the read material command and the writer with its images.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/values/kivstringhash.h"
#include "engine/functions/text/fileopen.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/write/imagevalues.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/rdots.h"
#include "engine/util/versions.h"
#include "engine/util/inbuffer.h"
#include "graphics/grob/wavefront.h"
#include "engine/util/urladdr.h"

namespace wavefrontmtl {

const unsigned long long kOpenFlags = 0x40000010ULL;  // whole file, no command options
const unsigned long long kCloseError = 1ULL << 61;
const char kReadMaterialSyntax[] = "Syntax: \n read material <s_filename> [name=<s_grobName>]\n";

inline bool white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* skipWhite(const char* p) {
  while (white(*p)) ++p;
  return p;
}

// A real of the C syntax (the reader skips white space before it);
// infinities are refused.
bool readReal(const char*& p, double* v) {
  char* e = nullptr;
  double x = std::strtod(p, &e);
  if (e == p || std::isinf(x)) return false;
  p = e;
  *v = x;
  return true;
}

// A real that at least one white-space character precedes.
bool realAfterWhite(const char*& p, double* v) { return white(*p) && readReal(p, v); }

// The word at p after white space; false when there is none.
bool nextWord(const char*& p, const char** start, const char** end) {
  const char* s = skipWhite(p);
  const char* e = s;
  while (*e && !white(*e)) ++e;
  if (e == s) return false;
  *start = s;
  *end = e;
  p = e;
  return true;
}

// A name that leaves the folder of the file naming it: a fetched file may
// only name files beside itself.
bool leavesFolder(const char* name) {
  return std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..");
}

// The colour of a Ka, Kd or Ks line from p, just after the keyword: true
// when the line is acceptable (the colour may stay unset), false for a
// colour that is incomplete or outside 0..1.
bool readMaterialKProperty(const char* p, KivColor& colour) {
  if (!white(*p)) return true;
  p = skipWhite(p);
  if (!(*p >= '0' && *p <= '9') && *p != '.') return true;
  double r = 0, g = 0, b = 0;
  if (!readReal(p, &r)) return true;
  if (!*skipWhite(p)) return colour.checkSetRgbOpaqueF(r, r, r);
  if (!readReal(p, &g) || !realAfterWhite(p, &b)) return false;
  return colour.checkSetRgbOpaqueF(r, g, b);
}

// Options of map_Kd and how many values follow each.
int optionValues(const char* start, const char* end) {
  static const char* const one[] = {"-blendu", "-blendv", "-cc", "-clamp", "-texres", "-bm", "-imfchain"};
  static const char* const three[] = {"-o", "-s", "-t"};
  size_t n = static_cast<size_t>(end - start);
  for (const char* o : one)
    if (std::strlen(o) == n && std::memcmp(o, start, n) == 0) return 1;
  for (const char* o : three)
    if (std::strlen(o) == n && std::memcmp(o, start, n) == 0) return 3;
  if (n == 3 && std::memcmp(start, "-mm", 3) == 0) return 2;
  return 0;
}

// What the reader keeps between lines.
struct MtlRead {
  GrobMtlLib* library;
  KivString dir;        // the MTL file's directory with its separator, or empty
  bool fetched;
  bool warn;
  bool unsupported = false;  // a colour form left a colour unset
  int line = 0;
};

// The file name of a map_Kd line after the options, read word by word.
KivString mapKdName(const char* p) {
  const char* first = nullptr;
  const char* last = nullptr;
  while (white(*p)) {
    const char *s, *e;
    if (!nextWord(p, &s, &e)) break;
    if (*s != '-') {
      if (!first) first = s;
      last = e;
      continue;
    }
    first = last = nullptr;  // an option ends the name so far
    int values = optionValues(s, e);
    for (int k = 0; k < values && white(*p); k++)
      if (!nextWord(p, &s, &e)) break;
  }
  return first ? KivString(first, static_cast<int>(last - first)) : KivString("");
}

void readMapKd(MtlRead& r, GrobMaterial& m, const char* p) {
  KivString name = mapKdName(p);
  KivImage image;
  bool refused = name.isEmpty() || (r.fetched && leavesFolder(name.c_str()));
  KivString path = r.dir + name;
  // A page may only read its own files: a refusal looks like a missing one.
  if (!refused && pageInput() && !pageMayReadQuietly(path.c_str())) refused = true;
  if (!refused) image = imageReadFile(path);
  if (refused || image.type == ImageTypeUnknown) {
    if (r.warn)
      wrwarn(" Warning> unable to read diffuse texture map (map_Kd) file '%s' requested for material '%s' in "
             "line %d.\n",
             name.c_str(), m.name.c_str(), r.line);
    return;
  }
  m.gl_freeTexture(m.textureId);
  m.texture = image;
}

void readColour(MtlRead& r, GrobMaterial& m, const char* line) {
  KivColor* colour;
  const char* what;
  switch (line[1]) {
    case 'a': colour = &m.ambient, what = "ambient"; break;
    case 'd': colour = &m.diffuse, what = "diffuse"; break;
    case 's': colour = &m.specular, what = "specular"; break;
    default: return;
  }
  if (r.warn && !colour->isUnknown())
    wrwarn(" Warning> duplicate %s color for material '%s' in line %d. Will be overwritten.\n", what,
           m.name.c_str(), r.line);
  if (!readMaterialKProperty(line + 2, *colour) && r.warn)
    wrwarn(" Warning> wrong %s color format for material '%s' in line %d. Will be overwritten.\n", what,
           m.name.c_str(), r.line);
  if (colour->isUnknown()) r.unsupported = true;
}

void readShininess(MtlRead& r, GrobMaterial& m, const char* p) {
  double s = 0;
  if (!realAfterWhite(p, &s)) {
    if (r.warn) wrwarn(" Warning> unspecified shininess (Ns) for material '%s' in line %d.\n", m.name.c_str(), r.line);
    return;
  }
  double scaled = s / 1000.0 * 128.0;
  if (scaled >= 0 && scaled <= 128)
    m.shininess = static_cast<float>(scaled);
  else if (r.warn)
    wrwarn(" Warning> shininess (Ns) out of range for material '%s' in line %d.\n", m.name.c_str(), r.line);
}

void readDissolve(MtlRead& r, GrobMaterial& m, const char* p) {
  if (!white(*p)) return;
  p = skipWhite(p);
  if (std::strncmp(p, "-halo", 5) == 0) p = skipWhite(p + 5);
  double d = 0;
  if (!readReal(p, &d)) return;
  if (d >= 0 && d <= 1)
    m.dissolve = static_cast<float>(d < 0 ? 0 : d > 1 ? 1 : d);
  else if (r.warn)
    wrwarn(" Warning> transparency (dissolve) factor out of 0..1 range for material '%s' in line %d.\n",
           m.name.c_str(), r.line);
}

bool startsWith(const char* line, const char* keyword) { return std::strncmp(line, keyword, std::strlen(keyword)) == 0; }

// One line, leading white space skipped; false ends the read as failed.
bool readLine(MtlRead& r, const char* line) {
  if (!*line) return true;
  GVector<GrobMaterial>& list = r.library->materials;
  if (startsWith(line, "newmtl")) {
    const char *s = nullptr, *e = nullptr;
    const char* p = line + 6;
    KivString name = nextWord(p, &s, &e) ? KivString(s, static_cast<int>(e - s)) : KivString("");
    r.library->append();
    r.library->refLast().name = name;
    return true;
  }
  if (list.isEmpty()) {
    if (*line == '#') return true;
    wrer(" setting properties of an undeclared material. 'newmtl' expected.");
    return false;
  }
  GrobMaterial& m = list.refLast();
  switch (*line) {
    case 'K': readColour(r, m, line); break;
    case 'N':
      if (line[1] == 's') readShininess(r, m, line + 2);
      break;
    case 'd': readDissolve(r, m, line + 1); break;
    case 'T':
      if (line[1] == 'r') readDissolve(r, m, line + 2);
      break;
    case 'm':
      if (startsWith(line, "map_Kd")) readMapKd(r, m, line + 6);
      break;
    default: break;  // illum, bump, the other maps and everything else
  }
  return true;
}

}  // namespace wavefrontmtl

KivStringHash<int> buildNameHash(const GrobMtlLib& library) {
  int n = library.materials.size();
  int buckets = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  // A table without buckets stores nothing: names added later for unknown
  // materials would be lost and their material made again at each use.
  KivStringHash<int> hash(buckets > 0 ? buckets : 1);
  for (int i = 0; i < n; i++) hash.add(library.materials[i].name, i);
  return hash;
}

bool readWavefrontMTL(GrobMtlLib& library, const char* path, bool fetched) {
  if (!vkuopen(wavefrontmtl::kOpenFlags, path, nullptr, ".mtl", nullptr, "Wavefront material library file"))
    return false;
  long long length = 0;
  char* text = btake(&length);
  library.materials.destroy();
  wavefrontmtl::MtlRead r;
  r.library = &library;
  r.fetched = fetched;
  r.warn = settingOn("l_warn");
  KivDir::fileNameSplit(KivString(path), &r.dir);
  bool info = settingOn("l_info");
  if (info) rdots("Reading MTL file", static_cast<int>(length / 1024));
  bool ok = true;
  char* end = text ? text + length : nullptr;
  for (char* p = text; ok && p && p < end;) {
    char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    char* stop = nl ? nl : end;
    *stop = 0;
    ++r.line;
    ok = wavefrontmtl::readLine(r, wavefrontmtl::skipWhite(p));
    if (ok && info && r.line % 1000 == 0 && rdots(".", static_cast<int>((stop - text) / 1024))) ok = false;
    p = stop + 1;
  }
  std::free(text);
  if (info) rdots("\n", -1);
  if (!ok) return bclose(wavefrontmtl::kCloseError, " in line %d while reading file %s", r.line, path) != 0;
  if (r.unsupported && r.warn) wrwarn(" Warning> file '%s' contains unsupported material color formats.\n", path);
  return bclose(0, " Info> %d materials loaded from file %s", library.materials.size(), path) != 0;
}

bool vkReadMaterial() {
  // The option first: its value is a string word too.
  const char* option = geopst(cm_name);
  KivString given(option ? option : "");
  const char* file = gecmst(nullptr);
  if (!file) return wrer("file not specified. %s", wavefrontmtl::kReadMaterialSyntax) != 0;
  KivString path(file);
  KivString name;
  if (!given.isEmpty()) {
    name = given;
  } else {
    KivString base = KivDir::fileNameSplit(path);
    name = makeVekName(base.c_str(), -1, static_cast<E_MKNAME>(0x10000000008ULL));
  }
  int index = -1;
  if (!mkshva(name.c_str(), WD_GROB, &index) || index < 0) return false;
  S_VAGROB* grob = &sh->vagrob[index];
  GrobMtlLib* library = demandMtllib(grob, false);
  if (!library || !readWavefrontMTL(*library, path.c_str())) {
    dtGrob(index, nullptr);
    return wrer(" error reading materials from '%s'", urlShown(path.c_str()).c_str()) != 0;
  }
  if (settingOn("l_info")) wrou(" Info> grob with materials '%s' created\n", grob->name);
  return true;
}

bool wrWavefrontMTL(const S_VAGROB* grob, FILE* file, const char* imagesDir) {
  if (!grob || !grob->mtllib || !file) return false;
  const GVector<GrobMaterial>& list = grob->mtllib->materials;
  std::fprintf(file, "# Wavefront MTL file\n# Created by Orvanta %s %s\n# %d materials\n", productName(),
               versionVekMajor().c_str(), list.size());
  KivString imagesName = imagesDir ? KivDir::fileNameSplit(KivString(imagesDir)) : KivString();
  bool warn = settingOn("l_warn");
  for (int i = 0; i < list.size(); i++) {
    const GrobMaterial& m = list[i];
    std::fprintf(file, "\nnewmtl %s\n", m.name.c_str());
    const KivColor* colours[3] = {&m.ambient, &m.diffuse, &m.specular};
    const char* keys[3] = {"Ka", "Kd", "Ks"};
    for (int k = 0; k < 3; k++)
      if (!colours[k]->isUnknown())
        std::fprintf(file, "%s %lf %lf %lf\n", keys[k], colours[k]->red() / 255.0, colours[k]->green() / 255.0,
                     colours[k]->blue() / 255.0);
    if (m.shininess >= 0) std::fprintf(file, "Ns %f\n", m.shininess);
    if (m.dissolve >= 0) std::fprintf(file, "d %f\n", m.dissolve);
    if (m.texture.type == ImageTypeUnknown || !imagesDir) continue;
    const KivStringVector& fields = m.texture.stringFields;
    KivString imageName = fields.size() > KivImage::NameSlot ? fields[KivImage::NameSlot] : KivString("");
    KivString bytes = fields.size() > KivImage::BytesSlot ? fields[KivImage::BytesSlot] : KivString("");
    KivString target = KivDir::join(KivString(imagesDir), imageName);
    // The image name comes with the object (a project may carry any text):
    // it may only name a file inside the images directory.
    bool inside = !imageName.isEmpty() && !wavefrontmtl::leavesFolder(imageName.c_str()) &&
                  (!pageInput() || pageMayWrite(target.c_str()));
    FILE* out = inside ? std::fopen(target.c_str(), "wb") : nullptr;
    size_t n = static_cast<size_t>(bytes.length());
    bool written = out && std::fwrite(bytes.c_str(), 1, n, out) == n;
    if (out && std::fclose(out) != 0) written = false;
    if (!written && warn) wrwarn(" Warning> unable to write image '%s'.\n", target.c_str());
    std::fprintf(file, "map_Kd %s/%s\n", imagesName.c_str(), imageName.c_str());
  }
  return true;
}
