// The OFF reader and writer of graphics objects. The reader walks the
// shell's input buffer once, line by line, through the states counts,
// vertices, faces, edges and trailing; faces become triangle fans and
// face colours become materials.
#include "graphics/grob/offfile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/io/kivdir.h"
#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstring.h"
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/objects/grob/grob.h"        // VekGrob, nofMaterials
#include "engine/projectfile/outfile.h" // gewrmo, wrmowd
#include "engine/shell/interp/cmwords.h"       // gecmst
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"     // settingOn
#include "engine/shell/interp/scratch.h"       // banew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"       // efopen
#include "engine/util/inbuffer.h"
#include "engine/util/rdots.h"
#include "engine/util/versions.h"       // versionVekMajor
#include "engine/util/vkalloc.h"

namespace offfile {

// First argument of bclose when reading failed; a successful load passes 0 instead, in finish().
constexpr unsigned long long kCloseError = 1ULL << 61;

bool white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }
// The terminating null is not white, so the scan stops at the end of the line by itself.
const char* skipWhite(const char* p) {
  while (white(*p)) p++;
  return p;
}

// The number at p (after white space) must end at white space or the
// line's end; p moves past it only on success.
bool readLong(const char*& p, long* v) {
  // Parsing works on a copy, so a caller can try an optional value and still go on from the same p
  // when it is absent.
  const char* s = skipWhite(p);
  char* e = nullptr;
  // strtol sets errno on overflow but never clears it, so a stale ERANGE would otherwise reject a
  // good number.
  errno = 0;
  // Base 0 also takes C prefixes: "0x10" reads as 16 and "010" as 8.
  long x = std::strtol(s, &e, 0);
  // The end test refuses a number with a tail: "1.5" stops at "." and fails as an integer instead
  // of reading as 1.
  if (e == s || errno == ERANGE || (*e && !white(*e))) return false;
  *v = x;
  p = e;
  return true;
}
bool readReal(const char*& p, double* v) {
  const char* s = skipWhite(p);
  char* e = nullptr;
  double x = std::strtod(s, &e);
  // Same end rule as readLong, so "1.0abc" is refused and p stays where it was.
  if (e == s || (*e && !white(*e))) return false;
  *v = x;
  p = e;
  return true;
}
// The first colour word decides the kind: digits then "." are reals.
bool realColors(const char* p) {
  p = skipWhite(p);
  while (*p >= '0' && *p <= '9') p++;
  return *p == '.';
}

// Sections in file order; a section whose count is zero is skipped. DIMENSION is entered only from
// an nOFF header and always ends in failure.
enum State { COUNTS, DIMENSION, VERTICES, FACES, EDGES, TRAILING };

// State of one read, driven line by line by readGrobOFF. counts() sizes the per-point arrays, so
// vertex() writes straight into the record; how many triangles and segments survive is known only
// at the end, so face() and edge() collect them in tris and segs and finish() copies them over. A
// bad vertex line fails the whole file, while a bad face or edge line costs only a warning.
struct Reader {
  S_VAGROB* g = nullptr;
  const char* path = nullptr;
  bool scratch = false, info = false, warn = false;
  bool header = false, colors = false, normals = false, homogeneous = false, alpha = false;
  State state = COUNTS;
  // nv, nf and ne are the counts the file declares; vk, fk and ek count the lines consumed so far
  // and decide when the state moves on.
  long nv = 0, nf = 0, ne = 0, vk = 0, fk = 0, ek = 0;
  int line = 0;
  std::vector<int> tris, segs;
  // One entry per triangle, not per face; it may be shorter than the triangle list until finish()
  // pads it.
  std::vector<KivColor> faceColors;
  // colormap and noAlpha are only remembered here, so that finish() warns once rather than for
  // each line.
  bool anyFaceColor = false, colormap = false, noAlpha = false;

  // File indices are zero-based. nv is kept below INT_MAX, so an index that passes also fits the
  // int it is cast to.
  bool inside(long i) const { return i >= 0 && i < nv; }
  template <class T> T* alloc(long long n, const char* type);
  bool counts(const char* text);
  bool vertex(const char* text);
  bool vertexColor(const char*& p, float* rgb);
  void face(const char* text);
  void faceColor(const char* p, size_t firstTriangle);
  bool edge(const char* text);
  bool finish();
  // Every 10000th step marks progress; true when the user interrupted.
  bool progress(long step, long long value) {
    return info && step % 10000 == 0 && rdots(".", static_cast<int>(std::min<long long>(INT_MAX, value))) != 0;
  }
};

// Arrays of the record: scratch space or the heap (allocation messages
// name the element type).
template <class T> T* Reader::alloc(long long n, const char* type) {
  // Null here means "nothing to allocate", yet callers take null as failure, so they must ask only
  // for positive sizes.
  if (n <= 0) return nullptr;
  if (scratch) return static_cast<T*>(banew(static_cast<size_t>(n) * sizeof(T)));
  return static_cast<T*>(vkNNew(sizeof(T), n, type, __FILE__, __LINE__));
}

bool Reader::counts(const char* text) {
  // The header line is optional: a file may start with its counts, and then has no colours,
  // normals or w. After a header the state stays COUNTS, so the next data line supplies the
  // numbers.
  if (!header && std::strstr(text, "OFF")) {
    header = true;
    colors = std::strchr(text, 'C') != nullptr;
    normals = std::strchr(text, 'N') != nullptr;
    homogeneous = std::strchr(text, '4') != nullptr;
    // With ST a fourth colour component is required; without it a missing one is only noted.
    alpha = std::strstr(text, "ST") != nullptr;
    // Lower-case n announces a dimension line, unlike the capital N of normals.
    if (std::strchr(text, 'n')) state = DIMENSION;
    return true;
  }
  const char* p = text;
  long v[3];
  const char* what[3] = {" unable to read NVertices (%d)", " unable to read NFaces (%d)", " unable to read NEdges (%d)"};
  for (int k = 0; k < 3; k++) {
    // The first two counts need white space after them.
    if (!readLong(p, &v[k]) || (k < 2 && !white(*p))) return wrer(what[k], line), false;
  }
  nv = v[0], nf = v[1], ne = v[2];
  if (nv < 0 || nv > 2147483646L) return wrer(" wrong number of vertices '%ld' (%d)", nv, line), false;
  if (nf < 0 || nf > 2147483646L) return wrer(" wrong number of faces '%ld' (%d)", nf, line), false;
  if (ne < 0 || ne > 2147483646L) return wrer(" wrong number of edges '%ld' (%d)", ne, line), false;
  // Every vertex line takes at least six bytes ("0 0 0" and its end): a
  // count the rest of the buffer cannot hold is refused before sizing.
  const long long rest = sh->gbfibf + sh->gbfiln - text;
  // The added 1 allows for a last line without its newline: 8 vertices need 48 bytes, so 47 are
  // enough. rest also includes the counts line itself, which makes the test lenient.
  if (rest + 1 < 6LL * nv) return wrer(" file too short for %ld vertices (%d)", nv, line), false;
  g->npoints = static_cast<int>(nv);
  if (nv > 0) {
    if (!(g->points = alloc<float>(3LL * nv, "float"))) return false;
    if (colors && !(g->kr = alloc<float>(3LL * nv, "float"))) return false;
    if (normals && !(g->norm = alloc<float>(3LL * nv, "float"))) return false;
  }
  // Reserves bounded by what the buffer could hold (a face line at least
  // eight bytes, an edge line six).
  tris.reserve(static_cast<size_t>(3 * std::min<long long>(nf, rest / 8 + 1)));
  segs.reserve(static_cast<size_t>(2 * std::min<long long>(ne, rest / 6 + 1)));
  if (info) rdots("Reading OFF file", static_cast<int>(std::min<long long>(INT_MAX, nv + nf + ne)));
  // Without points no index could be valid, so any face and edge lines are passed over as trailing
  // text.
  state = nv > 0 ? VERTICES : TRAILING;
  return true;
}

// Reads r g b and an optional alpha at p into rgb, scaled to 0..1. The first word fixes the kind
// for all components: "1 0.5 0.2" counts as integers, fails at "0.5" and ends the read.
bool Reader::vertexColor(const char*& p, float* rgb) {
  double c[4];
  bool reals = realColors(p);
  for (int k = 0; k < 3; k++) {
    long n = 0;
    if (reals ? !readReal(p, &c[k]) : !readLong(p, &n)) return wrer(" wrong format for colors (line %d)", line), false;
    // 51 becomes 0.2; an integer above 255 comes out above 1 and is caught by the range test
    // below.
    if (!reals) c[k] = n / 255.0;
  }
  long n = 0;
  // Alpha is parsed but not stored, as the record holds three floats per point colour.
  if (reals ? !readReal(p, &c[3]) : !readLong(p, &n)) {
    if (alpha) return wrer(" alpha not specified (%d)", line), false;
    noAlpha = true;
  }
  double lo = std::min(c[0], std::min(c[1], c[2])), hi = std::max(c[0], std::max(c[1], c[2]));
  if (!(lo >= 0 && hi <= 1)) return wrer(" colors out of [0..1] range (line %d)", line), false;
  for (int k = 0; k < 3; k++) rgb[k] = static_cast<float>(c[k]);
  return true;
}

// The order of fields on the line is fixed: x y z, then w, the normal and the colour, each only if
// the header announced it. wrGrobOFF writes the same order.
bool Reader::vertex(const char* text) {
  const char* p = text;
  double x[4] = {0, 0, 0, 1};
  for (int k = 0; k < 3; k++)
    if (!readReal(p, &x[k])) return wrer(" wrong format for coordinates (%d)", line), false;
  if (homogeneous) {
    if (!readReal(p, &x[3])) return wrer(" 'w' coordinate not found (%d)", line), false;
    // A w this close to zero cannot be divided by, so the point is kept as if w were 1.
    if (std::fabs(x[3]) < 1e-100) {
      if (warn) wrwarn(" Warning> wrong 'w' coordinate %f (%d).\n", x[3], line);
      x[3] = 1;
    }
  }
  float* point = g->points + 3 * vk;
  // Homogeneous points are brought back to three coordinates: "2 4 6 2" is stored as 1 2 3.
  // Without the 4 in the header w stays 1.
  for (int k = 0; k < 3; k++) point[k] = static_cast<float>(x[k] / x[3]);
  if (normals) {
    for (int k = 0; k < 3; k++) {
      double n;
      if (!readReal(p, &n)) return wrer(" wrong format for normals (%d)", line), false;
      g->norm[3 * vk + k] = static_cast<float>(n);
    }
  }
  if (colors && !vertexColor(p, g->kr + 3 * vk)) return false;
  vk++;
  // Leaving VERTICES exactly at nv is what keeps the writes above within the arrays.
  if (vk == nv) state = nf ? FACES : ne ? EDGES : TRAILING;
  // An interrupt returns false and so ends the read like a format error.
  return !progress(vk, vk);
}

// A face colour: reals r g b [a] or integers r g b [a]; one or two
// integers are a colour-map index, which is not supported.
void Reader::faceColor(const char* p, size_t firstTriangle) {
  // c must start out unknown: each rejected branch leaves it untouched, and the isUnknown() test
  // below then drops the colour.
  KivColor c;
  bool index = false;
  if (realColors(p)) {
    double v[4];
    for (int k = 0; k < 3; k++)
      if (!readReal(p, &v[k])) {
        if (warn) wrwarn(" Warning> error reading float RGB[A] colors in line %d. Ignored.\n", line);
        return;
      }
    if (readReal(p, &v[3])) {
      bool ok = true;
      for (double x : v) {
        // The range is judged after rounding to a byte, so 1.001 still gives 255 and passes, while
        // 1.002 gives 256 and is refused.
        double b = std::floor(x * 255 + 0.5);
        ok = ok && b >= 0 && b <= 255;
      }
      if (ok) c.setRgbaF(v[0], v[1], v[2], v[3]);
    } else {
      c.checkSetRgbOpaqueF(v[0], v[1], v[2]);
    }
  } else {
    long v[4];
    int n = 0;
    if (!readLong(p, &v[0])) {
      if (warn) wrwarn(" Warning> error reading integer colors in line %d. Ignored.\n", line);
      return;
    }
    // n ends as the number of integers read, 1 to 4; the first word that is not an integer stops
    // the loop.
    for (n = 1; n < 4 && readLong(p, &v[n]); n++) {}
    bool ok = true;
    for (int k = 0; k < n; k++) ok = ok && v[k] >= 0 && v[k] <= 255;
    if (n <= 2) {
      // Tested before ok, so an index above 255 also counts as a colour-map index; index keeps the
      // warning below from appearing as well.
      index = colormap = true;
    } else if (ok && n == 3) {
      // Packed as alpha, red, green, blue from the top byte down: "255 128 0" becomes 0xFFFF8000.
      c.setRgba(0xFF000000u | static_cast<unsigned>(v[0] << 16 | v[1] << 8 | v[2]));
    } else if (ok) {
      unsigned packed = static_cast<unsigned>(v[3] << 24 | v[0] << 16 | v[1] << 8 | v[2]);
      // A real colour that happens to equal the Unknown marker would be taken for no colour, so it
      // is replaced by 0.
      c.setRgba(packed == KivColor::Unknown ? 0 : packed);
    }
  }
  if (c.isUnknown()) {
    if (!index && warn)
      wrwarn(" Warning> incorrect vertex color in line %d (integers should be between 0 and 255, floats between 0 an "
             "1). Ignored.\n",
             line);
    return;
  }
  size_t now = tris.size() / 3;
  // Fills the gap left by earlier uncoloured faces. With two such triangles and then a coloured
  // quad, now is 4: entries 0 and 1 stay unknown, 2 and 3 get c.
  faceColors.resize(now, KivColor());
  for (size_t t = firstTriangle; t < now; t++) faceColors[t] = c;
  anyFaceColor = anyFaceColor || now > firstTriangle;
}

void Reader::face(const char* text) {
  // Counted before parsing, so a malformed line still uses up its place and the edge section
  // starts where the header says.
  if (++fk == nf) state = ne ? EDGES : TRAILING;
  const char* p = text;
  long n = 0, first = 0, prev = 0;
  if (!readLong(p, &n)) {
    if (warn) wrwarn(" Warning> error reading face size in line %d. Ignored.\n", line);
    return;
  }
  if (n < 3) {
    if (warn) wrwarn(" Warning> face contains %d vertices. Should contain at least 3 (%d).\n", static_cast<int>(n), line);
    return;
  }
  if (!readLong(p, &first) || !readLong(p, &prev)) {
    if (warn) wrwarn(" Warning> error reading first vertices in line %d. Ignored.\n", line);
    return;
  }
  const size_t firstTriangle = tris.size() / 3;
  // The size bounds the loop; a line with fewer indices ends it at its end.
  for (long k = 3; k <= n; k++) {
    long i = 0;
    if (!readLong(p, &i)) {
      if (warn) wrwarn(" Warning> error reading vertex %d in line %d. Ignored.\n", static_cast<int>(k), line);
      // Triangles made so far are kept, but the face gets no colour.
      return;
    }
    if (inside(first) && inside(prev) && inside(i)) {
      tris.insert(tris.end(), {static_cast<int>(first), static_cast<int>(prev), static_cast<int>(i)});
    } else if (warn) {
      wrwarn(" Warning> wrong triangle vertex indices in line %d. Triangle ignored.\n", line);
    }
    // Moves on even past a bad index, so just the triangles that touch it are lost: with 5 points,
    // "5 0 1 9 2 3" keeps only (0,2,3).
    prev = i;
  }
  p = skipWhite(p);
  if (*p && *p != '#') faceColor(p, firstTriangle);
}

// Splits a polyline into segments: "3 0 1 2" gives (0,1) and (1,2). Malformed lines are skipped
// with a warning; false comes only from a user interrupt.
bool Reader::edge(const char* text) {
  if (++ek == ne) state = TRAILING;
  const char* p = text;
  long n = 0, prev = 0;
  if (!readLong(p, &n)) {
    if (warn) wrwarn(" Warning> error reading edge size in line %d. Ignored.\n", line);
  } else if (n < 2) {
    if (warn) wrwarn(" Warning> edge contains %d vertices. Should contain at least 2 (%d).\n", static_cast<int>(n), line);
  } else if (!readLong(p, &prev)) {
    if (warn) wrwarn(" Warning> error reading first vertices in line %d. Ignored.\n", line);
  } else {
    for (long k = 2; k <= n; k++) {
      long i = 0;
      if (!readLong(p, &i)) {
        if (warn) wrwarn(" Warning> error reading vertex %d in line %d. Ignored.\n", static_cast<int>(k), line);
        // Leaves only the loop, so the progress step at the end still runs for this line.
        break;
      }
      if (inside(prev) && inside(i)) {
        segs.insert(segs.end(), {static_cast<int>(prev), static_cast<int>(i)});
      } else if (warn) {
        wrwarn(" Warning> wrong edge vertex indices in line %d. Line ignored.\n", line);
      }
      prev = i;
    }
  }
  // Offset by the points and faces, to match the total that counts() gave to rdots.
  return !progress(ek, static_cast<long long>(nv) + nf + ek);
}

// Triangles, segments and materials into the record, and the summary.
bool Reader::finish() {
  if (info) rdots("\n", -1);
  // A file that ends among its vertices would leave points unset.
  if (state == VERTICES) return wrer(" file ends after %ld of %ld vertices", vk, nv), false;
  const long long ntr = static_cast<long long>(tris.size() / 3), nll = static_cast<long long>(segs.size() / 2);
  if (ntr > 0) {
    if (!(g->tr = alloc<int>(3 * ntr, "int"))) return false;
    std::memcpy(g->tr, tris.data(), tris.size() * sizeof(int));
  }
  if (nll > 0) {
    if (!(g->ll = alloc<int>(2 * nll, "int"))) return false;
    std::memcpy(g->ll, segs.data(), segs.size() * sizeof(int));
  }
  g->ntr = static_cast<int>(ntr);
  g->nll = static_cast<int>(nll);
  if (anyFaceColor) {
    // Faces after the last coloured one have no entries yet; the list must hold one colour per
    // triangle.
    faceColors.resize(static_cast<size_t>(ntr), KivColor());
    GVector<KivColor> list;
    list.copy(static_cast<int>(ntr), faceColors.data());
    VekGrob h(g);
    h.buildGraphFromFaceColors(list);
    if (g->mtllib && info) wrou(" Info> %d materials assigned.\n", nofMaterials(g));
  }
  if (warn && colormap) wrwarn(" Warning> colormap color indices not supported.\n");
  if (warn && noAlpha) wrwarn(" Warning> per-vertex colors do not contain alpha component.\n");
  // Sets the declared counts beside what was built: a cube of six quads reports 8 points, 6 faces
  // [12 triangles].
  KivString summary = KivString::printf("%d points, %ld faces [%d triangles]", g->npoints, nf, g->ntr);
  if (ne) summary += KivString::printf(", %ld edges [%d lines]", ne, g->nll);
  // Closes the input buffer on success. Every false return above comes before it and leaves the
  // closing to readGrobOFF, so the buffer is closed once either way.
  bclose(0, " Info> grob %s (%s) loaded from OFF file \"%s\"", g->name, summary.c_str(), path);
  return true;
}

}  // namespace offfile

// Once the file is open, the read ends in one bclose, here or in finish(). On failure, arrays
// already attached stay in the record; readNamed then deletes the variable.
bool readGrobOFF(bool scratch, S_VAGROB* grob, const char* path) {
  namespace of = offfile;
  if (!grob) return false;
  if (!vkuopen(UOPEN_NO_OPTIONS, path, nullptr, ".off", nullptr, "OFF graphic object file")) return false;
  of::Reader r;
  r.g = grob, r.path = path, r.scratch = scratch;
  r.info = settingOn("l_info"), r.warn = settingOn("l_warn");
  bool ok = true;
  for (char* text = bgets(); ok && text; text = bgets()) {
    // Counted before blank and comment lines are skipped, so messages give the true line of the
    // file.
    r.line++;
    const char* p = of::skipWhite(text);
    if (!*p || *p == '#') continue;
    switch (r.state) {
      case of::COUNTS: ok = r.counts(p); break;
      // Every branch fails; the dimension is read only to choose the message.
      case of::DIMENSION: {
        long n = 0;
        const char* q = p;
        if (!of::readLong(q, &n)) wrer(" Ndim line not found");
        else if (n < 1) wrer(" wrong Ndim line (%d)", r.line);
        else wrer(" nOFF (Ndim) files not supported.");
        ok = false;
        break;
      }
      case of::VERTICES: ok = r.vertex(p); break;
      case of::FACES: r.face(p); break;
      case of::EDGES: ok = r.edge(p); break;
      case of::TRAILING:
        if (r.warn) wrwarn(" Warning> lines starting from %d will be ignored.\n", r.line);
        break;
    }
  }
  if (ok && r.finish()) return true;
  bclose(of::kCloseError, " while reading file %s\n", path);
  return false;
}

int wrGrobOFF(const S_VAGROB* g, FILE* file) {
  if (!g || !file) return 0;
  KivString head;
  // The letters must match the optional fields written per point below, as the reader relies on
  // them to split the line.
  if (g->kr) head += "C";
  if (g->norm) head += "N";
  head += "OFF\n# OFF 3D object file\n";
  head += KivString::printf("# Created by Orvanta %s %s\n", productName(), versionVekMajor().c_str());
  // Triangles are written as faces and segments as edges, so these counts must equal the lines
  // that follow.
  head += KivString::printf("%d %d %d\n", g->npoints, g->ntr, g->nll);
  std::fputs(head.c_str(), file);
  for (int i = 0; i < g->npoints; i++) {
    const float* p = g->points + 3 * i;
    KivString s = ftoa(p[0]) + " " + ftoa(p[1]) + " " + ftoa(p[2]);
    if (g->norm) {
      const float* n = g->norm + 3 * i;
      s += " " + ftoa(n[0]) + " " + ftoa(n[1]) + " " + ftoa(n[2]);
    }
    if (g->kr) {
      const float* c = g->kr + 3 * i;
      // The record has no alpha per point, so each colour is written as opaque.
      s += " " + ftoa(c[0]) + " " + ftoa(c[1]) + " " + ftoa(c[2]) + " 1";
    }
    std::fprintf(file, "%s\n", s.c_str());
  }
  for (int t = 0; t < g->ntr; t++) std::fprintf(file, "3 %d %d %d\n", g->tr[3 * t], g->tr[3 * t + 1], g->tr[3 * t + 2]);
  // A segment may take more than two ints in the record; only its two end points, the first two,
  // are written.
  const int width = grobLineInts(g);
  for (int l = 0; l < g->nll; l++) std::fprintf(file, "2 %d %d\n", g->ll[width * l], g->ll[width * l + 1]);
  return 1;
}

int vkWriteGrobOFF(const S_VAGROB* g, const char* name) {
  const char* given = gecmst(name ? name : g ? g->name : "def");
  KivString path = KivDir::makeAbsolutePath(KivDir::setExtensionIfNone(KivString(given), KivString(".off")));
  // The same mode opens the file and picks the word for the closing message.
  const char* mode = gewrmo();
  FILE* file = efopen(path.c_str(), mode);
  // Answers 1 even when the file cannot be opened, so callers cannot tell success from the result.
  if (!file) return 1;
  int ok = wrGrobOFF(g, file);
  std::fclose(file);
  if (ok && settingOn("l_info")) wrou(" Info> 1 grob %s %s\n", wrmowd(mode), path.c_str());
  return 1;
}
