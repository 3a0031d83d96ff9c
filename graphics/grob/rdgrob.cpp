// rdGrob, the reader of read grob: a fetched address goes to a private
// temporary file, the reader is chosen by option word, exact extension
// and content kind; the engine's own grob text form (numbered points,
// triangles and segments) is read here. Also the KMZ choice (doc.kml's
// first Model link, else the KML text).
#include "graphics/grob/rdgrob.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>


#include "base/io/kivdir.h"
#include "base/io/kivzipfindex.h"
#include "base/values/kivstring.h"
#include "engine/functions/objects/vekname.h"   // makeVekName
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/io/read/rdtext.h"           // makeVariable
#include "engine/shell/interp/cmwords.h"       // gecmst, gecmop, geopst
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"     // settingOn, settingText, fnimnaValue
#include "engine/shell/interp/pagegate.h"      // pageMayRead
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"     // dtGrob
#include "engine/shell/vars/vkvars.h"
#include "engine/util/httpclient.h"
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"
#include "engine/util/vkalloc.h"
#include "graphics/grob/grobtext.h"          // rdWavefront
#include "graphics/grob/offfile.h"
#include "graphics/grob/wavefront.h"         // readGrobWavefront
#include "graphics/scenes/vk3dxml.h"        // readGrob3DXML
#include "graphics/scenes/vkdae.h"          // readGrobColladaDae, readGrobColladaKmz
#include "graphics/scenes/vkkml.h"          // readGrobKML, readGrobKMLText
#include "graphics/scenes/zipreader.h"      // readFileFromZip

namespace rdgrob {

constexpr unsigned long long kCloseError = 1ULL << 61;
const char* const kBadLine = "[3595] while reading line %d from file  %s";
const char* const kNotGrob = "[3596] Sorry, but the stuff in file  %s  does not look like a grob";


// ---- the own grob text form

bool commentLine(const char* s) { return *s == '!' || *s == '#' || *s == '*' || *s == '>'; }
bool numericStart(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Blank-separated words that begin like a number.
int numericWords(const char* s) {
  int n = 0;
  for (;;) {
    while (*s == ' ' || *s == '\t' || *s == '\r') s++;
    if (!*s) return n;
    if (numericStart(*s)) n++;
    while (*s && *s != ' ' && *s != '\t' && *s != '\r') s++;
  }
}

bool scanInt(const char*& p, int* v) {
  char* e = nullptr;
  errno = 0;
  long x = std::strtol(p, &e, 10);
  if (e == p || errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
  *v = static_cast<int>(x);
  p = e;
  return true;
}
bool scanReal(const char*& p, float* v) {
  char* e = nullptr;
  float x = std::strtof(p, &e);
  if (e == p) return false;
  *v = x;
  p = e;
  return true;
}

struct OwnForm {
  std::string name, shown;
  int points = 0, segments = 0, triangles = 0, index = -1;
  bool ordered = false;
  int fail(const char* format, int line) {
    if (index >= 0) dtGrob(index, nullptr);
    return line < 0 ? bclose(kCloseError, format, shown.c_str()) : bclose(kCloseError, format, line, shown.c_str());
  }
  bool fill(S_VAGROB* g, int* badLine);
};

}  // namespace rdgrob

namespace {

// The first pass over the buffer (from its start): the kinds counted; the
// line number of a line of the wrong shape in *bad, else 0.
void countOwnLines(rdgrob::OwnForm& f, int* bad) {
  *bad = 0;
  int line = 0;
  bool data = false;
  for (char* s = brewind() ? bgets() : nullptr; s; s = bgets()) {
    line++;
    if (!data && (!*s || *s == '#') && std::strncmp(s, "#triples ordered", 16) != 0) continue;
    if (rdgrob::commentLine(s)) {
      if (std::strncmp(s, "#triples ordered", 16) == 0) f.ordered = true;
      continue;
    }
    data = true;
    switch (rdgrob::numericWords(s)) {
      case 4: f.points++; break;
      case 3: f.triangles++; break;
      case 2: f.segments++; break;
      default: *bad = line; return;
    }
  }
}

}  // namespace

namespace rdgrob {

// Second pass into the allocated arrays: points numbered 1, 2, ... and
// element numbers within 1..npoints. The failing line in *badLine.
bool OwnForm::fill(S_VAGROB* g, int* badLine) {
  const bool echo = settingOn("l_bug");
  int line = 0, p = 0, t = 0, l = 0;
  bool data = false;
  for (char* s = brewind() ? bgets() : nullptr; s; s = bgets()) {
    line++;
    *badLine = line;
    if (commentLine(s) || (!data && !*s)) continue;
    data = true;
    const char* q = s;
    int words = numericWords(s), v[3] = {0, 0, 0};
    if (words == 4) {
      float* xyz = g->points + 3 * p;
      if (p >= points || !scanInt(q, &v[0]) || v[0] != p + 1) return false;
      if (!scanReal(q, &xyz[0]) || !scanReal(q, &xyz[1]) || !scanReal(q, &xyz[2])) return false;
      p++;
      if (echo) wrou(">> %d %f %f %f\n", v[0], xyz[0], xyz[1], xyz[2]);
      continue;
    }
    const int n = words == 3 ? 3 : 2;
    if (n == 3 ? t >= triangles : l >= segments) return false;
    for (int k = 0; k < n; k++)
      if (!scanInt(q, &v[k]) || v[k] < 1 || v[k] > points) return false;
    int* to = n == 3 ? g->tr + 3 * t++ : g->ll + 2 * l++;
    for (int k = 0; k < n; k++) to[k] = v[k] - 1;
    if (echo && n == 3) wrou(">> %d %d %d\n", v[0], v[1], v[2]);
    if (echo && n == 2) wrou(">> %d %d\n", v[0], v[1]);
  }
  return p == points;
}

int readOwnForm(const std::string& name, const char* file) {
  if (!vkuopen(0, file, nullptr, ".obj", ".gro", "graphics object")) return 0;
  OwnForm f;
  f.name = name;
  f.shown = sh->gbfina[0] ? sh->gbfina : file;
  if (sh->gbfiln <= 0 || static_cast<unsigned char>(sh->gbfibf[0]) >= 128) return f.fail(kNotGrob, -1);
  // Before the first data line: empty lines and "#" comments.
  char* s = bgets();
  while (s && (!*s || *s == '#')) s = bgets();
  if (!s) return f.fail(kNotGrob, -1);
  if (std::isalpha(static_cast<unsigned char>(*s))) return rdWavefront(f.shown.c_str(), name.c_str()) ? 1 : 0;
  int bad = 0;
  countOwnLines(f, &bad);
  if (bad) return f.fail(kBadLine, bad);
  if (f.points == 0) return f.fail(kNotGrob, -1);
  if (!rdtext::makeVariable(name, WD_GROB, &f.index)) return bclose(kCloseError, nullptr);
  S_VAGROB* g = &sh->vagrob[f.index];
  if (!g->filename && !(g->filename = msncpy(f.shown.c_str(), -1))) {
    dtGrob(f.index, nullptr);
    return bclose(kCloseError, nullptr);
  }
  g->points = NNEW(float, 3LL * f.points);
  if (f.segments) g->ll = NNEW(int, 2LL * f.segments);
  if (f.triangles) g->tr = NNEW(int, 3LL * f.triangles);
  if (!g->points || (f.segments && !g->ll) || (f.triangles && !g->tr)) return f.fail(kBadLine, 0);
  g->npoints = f.points, g->nll = f.segments, g->ntr = f.triangles;
  if (f.ordered) g->flags |= GROB_ORDERED_TRIPLES;
  else g->flags &= ~GROB_ORDERED_TRIPLES;
  int line = 0;
  if (!f.fill(g, &line)) return f.fail(kBadLine, line);
  g->flags |= VA_MODIFIED;
  return bclose(0, " Info> grob %s (%d points, %d lines, %d triangles) loaded from \"%s\"", name.c_str(), f.points,
                f.segments, f.triangles, f.shown.c_str());
}

// ---- fetched addresses

// An address fetched into a new private file (mkstemps: mode 0600) that
// the caller removes; the empty string after a reported failure. The name
// ends in ".gro", an extension no reader rule picks, so that the own
// form's opener, which adds its extensions to a bare name, finds it.
std::string fetch(const char* address, int kind) {
  const char* dir = settingText("s_tempDir");
  std::string path = (dir && *dir ? std::string(dir) : std::string(KivDir::temporary().c_str())) + "/tmpgrobXXXXXX.gro";
  std::vector<char> name(path.begin(), path.end());
  name.push_back(0);
  int fd = mkstemps(name.data(), 4);
  if (fd < 0) return wrer(" unable to create a temporary file in %s", dir && *dir ? dir : "/tmp"), "";
  path = name.data();
  const char* proxy = settingText("HTTP.proxy");
  bool viaHttp = kind == 2 || (settingOn("FTP.useHttpProxy") && proxy && *proxy);
  long long length = 0;
  int ok = viaHttp ? urlGetHttpFd(address, &length, fd, path.c_str()) : urlGetFileFd(address, fd, path.c_str());
  close(fd);
  if (!ok) {
    std::remove(path.c_str());
    return "";
  }
  return path;
}

// ---- reader choice

enum Reader { OWN, OFF, WAVEFRONT, KML, KMZ, XML3D, DAE };

Reader chooseReader(bool off, bool wavefront, const KivString& ext, int kind) {
  if (off || ext == ".off") return OFF;
  if (wavefront || ext == ".obj") return WAVEFRONT;
  if (ext == ".kml") return KML;
  if (ext == ".kmz" || kind == FileFormatKmz) return KMZ;
  if (ext == ".3dxml" || kind == FileFormat3dxml) return XML3D;
  if (ext == ".dae" || kind == 38) return DAE;
  return OWN;
}

// fetched: the file came from an address, so the names it gives of other
// files are not followed outside its own place.
bool runReader(Reader r, S_VAGROB* g, const char* file, bool fetched) {
  switch (r) {
    case OFF: return readGrobOFF(false, g, file);
    case WAVEFRONT: return readGrobWavefront(0, g, file, fetched);
    case KML: return readGrobKML(false, g, KivString(file));
    case KMZ: return readGrobAnyKMZ(false, g, KivString(file));
    case XML3D: return readGrob3DXML(false, g, KivString(file));
    case DAE: return readGrobColladaDae(false, g, KivString(file));
    case OWN: break;
  }
  return false;
}

int readNamed(const char* name, const char* file, bool off, bool wavefront, bool fetched) {
  KivString ext;
  KivString base = KivDir::fileNameSplit(KivString(file), nullptr, &ext);
  std::string var;
  if (name) var = name;
  else if (const char* option = geopst(cm_name)) var = option;
  if (var.empty()) var = makeVekName(base.isEmpty() ? "grob" : base.c_str(), -1, MKNAME_VALID | MKNAME_UNIQUE);
  // A section of an all-file is already the input buffer: no file is
  // opened, so there is none to judge or to sniff.
  if (sh->sectionMode) return readOwnForm(var, file);
  // Before the type is sniffed from the first bytes: a page's refused file
  // is neither opened nor inflated nor named in a reader's message.
  if (!pageMayRead(file)) return 0;
  const Reader r = chooseReader(off, wavefront, ext, static_cast<int>(KivDir::guessType(KivString(file))));
  if (r == OWN) return readOwnForm(var, file);
  int index = -1;
  if (!rdtext::makeVariable(var, WD_GROB, &index) || index < 0) return 0;
  if (runReader(r, &sh->vagrob[index], file, fetched)) return 1;
  // The reader reported why; a failed read leaves no variable behind.
  dtGrob(index, nullptr);
  return 0;
}

// ---- KMZ archives

int memberIndex(const KivZipFindex& index, const KivString& name) {
  for (int i = 0; i < index.names.size(); i++)
    if (index.names[i].length() == name.length() && std::memcmp(index.names[i].c_str(), name.c_str(), name.length()) == 0)
      return i;
  return -1;
}

// The first Model's Link/href by a linear scan: "<Model", then within
// that element "<Link>", "<href>" and the text up to "</href>"; the null
// string when the first Model has none.
KivString firstModelHref(const KivString& kml) {
  const char* s = kml.c_str();
  const char* model = std::strstr(s, "<Model");
  if (!model) return KivString();
  const char* end = std::strstr(model, "</Model>");
  if (!end) return KivString();
  const std::string element(model, end);
  size_t link = element.find("<Link>");
  size_t href = link == std::string::npos ? link : element.find("<href>", link);
  size_t close = href == std::string::npos ? href : element.find("</href>", href);
  if (close == std::string::npos || element.find("</Link>", close) == std::string::npos) return KivString();
  std::string text = element.substr(href + 6, close - href - 6);
  const char* blanks = " \t\r\n";
  size_t a = text.find_first_not_of(blanks), b = text.find_last_not_of(blanks);
  if (a == std::string::npos) return KivString("");
  return KivString(text.substr(a, b - a + 1).c_str());
}

}  // namespace rdgrob

bool readGrobAnyKMZ(bool scratch, S_VAGROB* grob, const KivString& path) {
  namespace rg = rdgrob;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    // Found only through the opener's defaults: nothing of it is read,
    // and the read fails instead of answering success.
    if (vkuopen(0, path.c_str(), nullptr, ".kml", ".kmz", "Keyhole Markup file")) {
      bclose(0, nullptr);
      wrer(" unable to open %s", path.c_str());
    }
    return false;
  }
  KivZipFindex index;
  bool indexed = index.makeIndex(f, nullptr);
  std::fclose(f);
  // A directory that does not fit the file is no archive to read.
  if (!indexed) return wrer(" unable to open %s file", path.c_str()), false;
  const int doc = rg::memberIndex(index, KivString("doc.kml"));
  if (doc < 0) return wrer(" unable to find %s in archive", "doc.kml"), false;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 1) {
    if (fd == 0) close(fd);
    return false;
  }
  KivString kml = readFileFromZip(fd, index, doc, path.c_str());
  if (kml.isNull()) return close(fd), false;
  KivString model = rg::firstModelHref(kml);
  if (model.isNull()) {
    close(fd);
    // The text just read, not the opener's load of the archive, which is
    // its first member whatever that is.
    return readGrobKMLText(scratch, grob, kml, path);
  }
  const int member = rg::memberIndex(index, model);
  if (member < 0) return close(fd), wrer(" unable to find a COLLADA file %s in archive", model.c_str()), false;
  KivString dae = readFileFromZip(fd, index, member, path.c_str());
  close(fd);
  if (dae.isNull()) return false;
  return readGrobColladaKmz(scratch, grob, path);
}

int rdGrob(const char* name, const char* file) {
  namespace rg = rdgrob;
  const bool off = gecmop(cm_off) != 0, wavefront = gecmop(cm_wavefront) != 0;
  std::string given = file ? file : gecmst("def");
  const int kind = urlIsURL(given.c_str(), nullptr, nullptr);
  if (!kind) return rg::readNamed(name, given.c_str(), off, wavefront, false);
  std::string local = rg::fetch(given.c_str(), kind);
  if (local.empty()) return 0;
  int r = rg::readNamed(name, local.c_str(), off, wavefront, true);
  std::remove(local.c_str());
  return r;
}
