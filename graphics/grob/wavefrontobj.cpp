// The Wavefront OBJ reader: vertices, normals, texture coordinates, faces
// as fans and polylines, groups and materials, laid out as one of four
// shapes (plain, welded, by material, by group) with a hierarchy whose
// leaves own their points.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/values/kivsort.h"
#include "base/values/kivstringhash.h"
#include "base/values/plainnumber.h"
#include "engine/functions/text/fileopen.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobclean.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "engine/util/inbuffer.h"
#include "graphics/grob/wavefront.h"

namespace wavefrontobj {

const unsigned long long kOpenFlags = 0x40000010ULL;  // whole file, no command options
const unsigned long long kCloseError = 1ULL << 61;
// Corners, vertices and triangles are counted in ints: lists stop short of
// that range (a file this large fails instead of wrapping around).
const size_t kListLimit = static_cast<size_t>(INT_MAX) - 8;

inline bool white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

// The shared integer reader: white space, a sign, C base prefixes (0x
// hexadecimal, a leading 0 octal); false, p unchanged, without digits or
// beyond int range. Plain decimal numbers are read here, the others by
// strtol.
inline bool readInt(const char*& p, int* out) {
  // Works on a copy of p, which moves only on success. A caller may therefore treat a failed read
  // as "nothing there" and look at the same character again, as readCorner does after a slash.
  const char* s = p;
  while (white(*s)) ++s;
  const char* q = s;
  bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  // A first digit of 1 to 9 proves the number plain decimal. "010" and "0x10" go to strtol with
  // base 0 and give 8 and 16, and a lone "0" goes there too.
  if (*q >= '1' && *q <= '9') {
    long long v = 0;
    while (digit(*q) && v <= INT_MAX) v = v * 10 + (*q++ - '0');
    // The loop stops as soon as v passes INT_MAX, so v cannot overflow a long long. Digits still
    // left mean the number is too long. 2147483648 ends with none left and is judged by the range
    // test below, which refuses it but lets -2147483648 through.
    if (digit(*q)) return false;
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    p = q;
    return true;
  }
  char* e = nullptr;
  errno = 0;
  long v = std::strtol(s, &e, 0);
  if (e == s || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  p = e;
  return true;
}

// The shared real reader (C syntax, infinities refused). Plain decimal
// numbers go through plainReal, which gives strtod's value bit for bit.
inline bool readReal(const char*& p, double* out) {
  // First measures the extent of a plain decimal number without converting it. Whatever does not
  // fit that form, or is refused by plainReal, is read by strtod from the same start.
  const char* s = p;
  while (white(*s)) ++s;
  const char* q = s;
  if (*q == '+' || *q == '-') ++q;
  const char* m = q;
  while (digit(*q)) ++q;
  bool digits = q > m;
  if (*q == '.') {
    const char* f = ++q;
    while (digit(*q)) ++q;
    digits = digits || q > f;
  }
  // In "0x1p3" the scan would stop after the 0 and take that as the whole number, so hexadecimal
  // forms are left to strtod.
  if (digits && !(m[0] == '0' && (m[1] == 'x' || m[1] == 'X'))) {
    if (*q == 'e' || *q == 'E') {
      const char* t = q + 1;
      if (*t == '+' || *t == '-') ++t;
      // An exponent counts only when a digit follows. "2e" reads as 2 with p left at the "e", as
      // strtod would leave it.
      if (digit(*t)) {
        while (digit(*t)) ++t;
        q = t;
      }
    }
    double v = 0;
    if (plainReal(s, q, &v)) {
      if (std::isinf(v)) return false;
      *out = v;
      p = q;
      return true;
    }
  }
  char* e = nullptr;
  double v = std::strtod(s, &e);
  if (e == s || std::isinf(v)) return false;
  *out = v;
  p = e;
  return true;
}

// A real that at least one white-space character precedes.
inline bool realAfterWhite(const char*& p, double* v) { return white(*p) && readReal(p, v); }

// What the corners seen so far say about normals. The first corner settles N_ABSENT or
// N_PER_VERTEX, where the normal index equals the vertex index. The first that differs moves to
// N_SEPARATE, and a mix of corners with and without normals ends in N_IGNORED, which is never
// left.
enum NormalsState { N_UNDECIDED, N_ABSENT, N_PER_VERTEX, N_SEPARATE, N_IGNORED };
// Whether texture indices are being collected. T_DISABLED lasts until the next usemtl line, which
// goes back to T_INACTIVE.
enum TexturesState { T_INACTIVE, T_ACTIVE, T_DISABLED };

// A stretch of consecutive triangles with one material and group.
struct Run {
  // Number of the first triangle. The end is not stored: runRange takes the start of the next run,
  // or the triangle count for the last one, so runs must stay in file order without gaps.
  int first;
  int material;
  int group;
};

// Everything read so far.
struct ObjRead {
  // Borrowed: on failure the caller deletes it together with whatever has been stored in it by
  // then.
  S_VAGROB* grob = nullptr;
  bool inScratch = false;
  bool fetched = false;
  bool warn = false;
  KivString dir;  // the OBJ file's directory with its separator, or empty
  int line = 0;

  std::vector<float> vertices, normals, textures;  // 3 floats per entry
  std::vector<float> colours;                      // per vertex once any vertex has one
  // Counts "f" lines, including those that give no triangle. It is used only for the closing
  // message.
  int faces = 0;
  // While kept, normalIndex and textureIndex run parallel to vertexIndex. Each starts late and is
  // then filled up for the corners already stored.
  std::vector<int> vertexIndex, normalIndex, textureIndex;  // one per triangle corner
  bool haveTextureIndex = false;
  // Two vertex indices per segment. They refer to the file's vertices, so they hold only as long
  // as the layout keeps that numbering.
  std::vector<int> segments;

  std::vector<KivString> groupNames;
  KivStringHash<int> groupHash{100};
  // Stays -1 until the first "g" line. The material below likewise stays -1 until a usemtl line
  // names one.
  int group = -1;
  KivStringHash<int> materialHash{100};
  int material = -1;
  bool materialsInUse = false;
  bool randomMaterials = false;
  std::vector<Run> runs;
  bool coloursDialect = false;
  NormalsState normalState = N_UNDECIDED;
  TexturesState textureState = T_INACTIVE;
  bool failed = false;  // a library could not be made

  int nvertices() const { return static_cast<int>(vertices.size() / 3); }
  int nnormals() const { return static_cast<int>(normals.size() / 3); }
  int ntextures() const { return static_cast<int>(textures.size() / 3); }
  int ntriangles() const { return static_cast<int>(vertexIndex.size() / 3); }
};

// An index of the file against the count read so far: negative counts back
// from the end, positive is 1-based; -1 when it names nothing.
inline int convert(int value, int count) {
  // With 10 entries read, 1 gives 0, -1 gives 9, and 0, 11 and -11 give -1. The long long keeps
  // the sum with a very negative value from overflowing. Because count is what has been read so
  // far, an index cannot name a later entry.
  long long v = value < 0 ? static_cast<long long>(count) + value : static_cast<long long>(value) - 1;
  return v >= 0 && v < count ? static_cast<int>(v) : -1;
}

// An index that may name nothing yet keeps what it names (so that only
// valid indices are stored); -1 for a raw -1 with nothing read.
inline int convertKeep(int value, int count, bool* valid) {
  int v = convert(value, count);
  *valid = v >= 0;
  return v;
}

void warnNormals(ObjRead& r, int index) {
  if (r.warn)
    wrwarn(" Warning> all faces should have normals or they will be ignored. %s index in line %d (this warning is "
           "shown only once).\n",
           index == -1 ? "Missing" : "Wrong", r.line);
  // The state changes even when warnings are off. From here on addTriangle adds no normal indices,
  // and layout drops the normals altogether.
  r.normalState = N_IGNORED;
}

// The texture part of a corner with a first slash; raw is the index as
// written (-1 none), the stored index comes back.
int takeTexture(ObjRead& r, int raw, bool given) {
  // Reached only for corners with a slash. A corner written as a bare vertex keeps texture -1 and
  // does not change the state.
  int index = given ? convert(raw, r.ntextures()) : -1;
  bool valid = index >= 0;
  switch (r.textureState) {
    case T_INACTIVE:
      if (valid) {
        // Triangles stored before the first valid texture index get -1 for each corner, so that
        // textureIndex matches vertexIndex from the start and addTriangle can simply append.
        if (!r.haveTextureIndex) r.textureIndex.assign(r.vertexIndex.size(), -1);
        r.haveTextureIndex = true;
        r.textureState = T_ACTIVE;
        return index;
      }
      return -1;
    case T_ACTIVE:
      if (valid) return index;
      if (r.warn)
        wrwarn(" Warning> all faces inside 'usemtl' group (or 'g' without 'usemtl') should have valid texture "
               "coordinates or they will be ignored. %s index in line %d (this warning is shown only once).\n",
               given && raw != -1 ? "Wrong" : "Missing", r.line);
      r.textureIndex.clear();
      r.textureIndex.shrink_to_fit();
      // With the flag off addTriangle stores no texture indices. After a usemtl line the next
      // valid index starts a fresh list, again with -1 for the corners stored before it.
      r.haveTextureIndex = false;
      r.textureState = T_DISABLED;
      return -1;
    default: return -1;
  }
}

// The normal part of every corner; the stored index comes back.
int takeNormal(ObjRead& r, int raw, bool given, int vertex) {
  int index = given ? convert(raw, r.nnormals()) : -1;
  bool valid = index >= 0;
  // Used only to word the warning: -1 is reported as "Missing", any other value as "Wrong".
  int shown = given ? (valid ? index : raw) : -1;
  switch (r.normalState) {
    case N_UNDECIDED:
    case N_PER_VERTEX:
      if (valid) {
        if (r.normalState == N_UNDECIDED) r.normalState = N_PER_VERTEX;
        if (index != vertex) {
          // Up to here each stored corner had a normal index equal to its vertex index, so a copy
          // of vertexIndex is exactly the list that was not being kept. It must be made before the
          // current triangle is added, or the two lists would differ in length.
          r.normalIndex = r.vertexIndex;
          r.normalState = N_SEPARATE;
        }
      } else if (r.normalState == N_UNDECIDED) {
        // The first corner without a usable normal declares the file one without normals. A valid
        // normal on a later corner then leads to N_IGNORED.
        r.normalState = N_ABSENT;
      } else {
        warnNormals(r, shown);
      }
      break;
    case N_SEPARATE:
      if (!valid) warnNormals(r, shown);
      break;
    case N_ABSENT:
      if (valid) warnNormals(r, index);
      break;
    default: break;
  }
  return valid ? index : -1;
}

bool roomFor(const std::vector<int>& list, size_t more) { return list.size() + more < kListLimit; }

void addTriangle(ObjRead& r, const int* v, const int* n, const int* t) {
  // Happens for a face that comes before any usemtl line has chosen a material. Its run records
  // material -1, which materialName turns into "nomaterial".
  if (r.materialsInUse && r.material == -1) {
    if (r.warn) wrwarn(" Warning> face material not specified in line %d. Disabling materials.\n", r.line);
    r.materialsInUse = false;
  }
  int count = r.ntriangles();
  // Runs open here and not at the usemtl or "g" line, so a material or group that gets no triangle
  // leaves no empty run. Five triangles of material 0 followed by some of material 1 give runs
  // starting at 0 and 5.
  if (r.runs.empty() || r.runs.back().material != r.material || r.runs.back().group != r.group)
    r.runs.push_back(Run{count, r.material, r.group});
  r.vertexIndex.insert(r.vertexIndex.end(), v, v + 3);
  if (r.normalState == N_SEPARATE) r.normalIndex.insert(r.normalIndex.end(), n, n + 3);
  if (r.haveTextureIndex) r.textureIndex.insert(r.textureIndex.end(), t, t + 3);
}

// One corner: vertex[/texture[/normal]] at p; false when no vertex index
// can be read.
struct Corner {
  // Zero-based indices into the lists read so far, -1 for a part that is absent or names nothing.
  int vertex, texture, normal;
};

bool readCorner(ObjRead& r, const char*& p, Corner* c) {
  int raw = 0;
  if (!readInt(p, &raw)) return false;
  c->vertex = convert(raw, r.nvertices());
  c->texture = -1;
  c->normal = -1;
  bool normalGiven = false;
  int normalRaw = -1;
  if (*p == '/') {
    ++p;
    // Tells "5//7", which has no texture part, from "5/2/7". In the first p stays on the second
    // slash and the normal is read from there.
    bool textureGiven = *p != '/';
    int textureRaw = -1;
    if (textureGiven && !readInt(p, &textureRaw)) textureRaw = -1;
    c->texture = takeTexture(r, textureRaw, textureGiven);
    if (*p == '/') {
      ++p;
      normalGiven = true;
      if (!readInt(p, &normalRaw)) normalRaw = -1;
    }
  }
  // Called for corners without slashes too: a missing normal has to reach the state machine, since
  // it decides between N_ABSENT and N_IGNORED.
  c->normal = takeNormal(r, normalRaw, normalGiven, c->vertex);
  return true;
}

void readFace(ObjRead& r, const char* p) {
  if (!white(*p)) return;
  ++r.faces;
  // The fan: centre is the first accepted corner, and from the third on each corner makes a
  // triangle with centre and previous. Corners 1 2 3 4 give 1 2 3 and 1 3 4.
  Corner centre{0, 0, 0}, previous{0, 0, 0}, c{0, 0, 0};
  int accepted = 0;
  while (readCorner(r, p, &c)) {
    while (white(*p)) ++p;
    if (c.vertex < 0) {
      if (r.warn) wrwarn(" Warning> vertex index out of range in line %d.\n", r.line);
      // The corner is left out and the face goes on with its neighbours: 1 2 99 3 becomes the
      // triangle 1 2 3 when there is no vertex 99. Its texture and normal parts have already had
      // their effect on the states.
      continue;
    }
    if (accepted == 0) centre = c;
    if (accepted >= 2 && roomFor(r.vertexIndex, 3)) {
      const int v[3] = {centre.vertex, previous.vertex, c.vertex};
      const int n[3] = {centre.normal, previous.normal, c.normal};
      const int t[3] = {centre.texture, previous.texture, c.texture};
      addTriangle(r, v, n, t);
    }
    previous = c;
    ++accepted;
  }
  // The corner loop ends at the first thing that is not an integer. Only the end of the line or a
  // trailing comment is accepted there without a warning.
  if (*p && *p != '#' && r.warn) wrwarn(" Warning> bad face definition in line %d.\n", r.line);
}

void readPolyline(ObjRead& r, const char* p) {
  if (!white(*p)) return;
  int raw = 0, previous = -1;
  while (readInt(p, &raw)) {
    int v = convert(raw, r.nvertices());
    // Points of a line may be written vertex/texture. The texture index is read merely to get past
    // it.
    if (*p == '/') {
      ++p;
      int ignored = 0;
      readInt(p, &ignored);
    }
    while (white(*p)) ++p;
    if (v < 0) {
      if (r.warn) wrwarn(" Warning> vertex index out of range in line %d.\n", r.line);
      continue;
    }
    // Neighbouring points form segments, so 1 2 3 is stored as 0 1 1 2. A vertex out of range
    // leaves previous alone, and the points on either side of it are joined.
    if (previous >= 0 && roomFor(r.segments, 2)) {
      r.segments.push_back(previous);
      r.segments.push_back(v);
    }
    previous = v;
  }
}

void readVertex(ObjRead& r, const char* p) {
  double x = 0, y = 0, z = 0;
  if (!realAfterWhite(p, &x) || !realAfterWhite(p, &y) || !realAfterWhite(p, &z)) {
    if (r.warn) wrwarn(" Warning> wrong vertex in line %d.\n", r.line);
    return;
  }
  if (r.vertices.size() + 3 >= kListLimit) return;
  double extra[3] = {1, 0, 0};
  int more = 0;
  while (more < 3 && realAfterWhite(p, &extra[more])) ++more;
  // The number of extra reals decides their meaning: three are a colour, one or two make the first
  // a weight w and the second is dropped.
  if (more == 3) {
    // x y z r g b: the common vertex-colour form; w stays 1.
    if (r.colours.empty()) r.colours.assign(r.vertices.size(), 1.0f);
    r.colours.insert(r.colours.end(), {static_cast<float>(extra[0]), static_cast<float>(extra[1]),
                                       static_cast<float>(extra[2])});
  } else {
    // Once colours are kept, an uncoloured vertex is entered as white. This keeps colours as long
    // as vertices, and storeAll relies on it when it looks up a colour by vertex index.
    if (!r.colours.empty()) r.colours.insert(r.colours.end(), {1.0f, 1.0f, 1.0f});
    if (more > 0) {
      double w = extra[0];
      if (std::fabs(w) < 1e-100) {
        if (r.warn) wrwarn(" Warning> wrong 'w' coordinate %f (%d).\n", w, r.line);
        w = 1;
      }
      // Homogeneous coordinates are brought to w = 1: "v 2 4 6 2" becomes 1 2 3. A w of
      // practically zero was replaced by 1 above to avoid the division.
      x /= w;
      y /= w;
      z /= w;
    }
  }
  r.vertices.insert(r.vertices.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

void readNormal(ObjRead& r, const char* p) {
  double x = 0, y = 0, z = 0;
  if (!realAfterWhite(p, &x) || !realAfterWhite(p, &y) || !realAfterWhite(p, &z)) {
    if (r.warn) wrwarn(" Warning> wrong vertex normal in line %d.\n", r.line);
    return;
  }
  if (r.normals.size() + 3 >= kListLimit) return;
  // Normals are stored with their direction reversed: "vn 0 0 1" is kept as 0 0 -1.
  r.normals.insert(r.normals.end(), {static_cast<float>(-x), static_cast<float>(-y), static_cast<float>(-z)});
}

void readTexture(ObjRead& r, const char* p) {
  double u = 0, v = 0, w = 0;
  if (!realAfterWhite(p, &u)) {
    if (r.warn) wrwarn(" Warning> wrong vertex texture coordinates in line %d.\n", r.line);
    return;
  }
  // w is tried only after v was read. Absent values stay 0, so an entry has three floats whatever
  // the line gave.
  if (realAfterWhite(p, &v)) realAfterWhite(p, &w);
  if (r.textures.size() + 3 >= kListLimit) return;
  r.textures.insert(r.textures.end(), {static_cast<float>(u), static_cast<float>(v), static_cast<float>(w)});
}

void readGroup(ObjRead& r, const char* p) {
  if (!white(*p)) return;
  while (white(*p)) ++p;
  const char* hash = std::strchr(p, '#');
  KivString name = hash ? KivString(p, static_cast<int>(hash - p)) : KivString(p);
  if (name.isEmpty()) {
    if (r.warn) wrwarn(" Warning> group name expected in line %d.\n", r.line);
    name = "default";
  }
  int index = -1;
  // A group name that comes back gets its old index, so parts of one group scattered over the file
  // end up together in makeNodes.
  if (!r.groupHash.find(name, &index)) {
    index = static_cast<int>(r.groupNames.size());
    r.groupHash.add(name, index);
    r.groupNames.push_back(name);
  }
  r.group = index;
}

bool leavesFolder(const KivString& name) {
  // "a.mtl" passes; "sub/a.mtl" and "../a.mtl" do not, nor does any name with two dots in a row.
  const char* s = name.c_str();
  return std::strchr(s, '/') || std::strchr(s, '\\') || std::strstr(s, "..");
}

void readMtllib(ObjRead& r, const char* p) {
  if (!white(*p)) return;
  while (white(*p)) ++p;
  const char* e = p + std::strlen(p);
  while (e > p && white(e[-1])) --e;
  // Only the ends were trimmed, so a library name may contain spaces.
  KivString name(p, static_cast<int>(e - p));
  KivString path = KivDir::isAbsolutePath(name) ? name : r.dir + name;
  // Also true once usemtl lines have made random materials: a library read now would empty the
  // list that the stored runs index into.
  if (nofMaterials(r.grob) > 0) {
    if (r.warn) wrwarn(" Warning> only one material library is supported yet.\n");
    return;
  }
  GrobMtlLib* library = demandMtllib(r.grob, r.inScratch);
  if (!library) {
    // A library that cannot be created stops the read, as parseText tests this flag after each
    // line. A library file that cannot be read only brings a warning, and the first usemtl line
    // then falls back to random materials.
    r.failed = true;
    return;
  }
  // Tests the name as written, before the directory is put in front, because dir itself contains
  // separators. A refused name gets the same warning as an unreadable file.
  bool refused = r.fetched && leavesFolder(name);
  if (refused || !readWavefrontMTL(*library, path.c_str(), r.fetched)) {
    if (r.warn) wrwarn(" Warning> unable to read materials from file %s.\n", path.c_str());
    return;
  }
  r.materialHash = buildNameHash(*library);
  r.materialsInUse = true;
}

void readUsemtl(ObjRead& r, const char* p) {
  if (!r.materialsInUse && !r.randomMaterials) {
    VekGrob handle(r.grob);
    bool made = handle.demandMtlLib();
    // The handle only borrows the grob for this call. The pointer is taken out again before the
    // handle goes out of scope, because the reader and its caller keep using the grob.
    handle.grob = nullptr;
    if (!made) {
      r.failed = true;
      return;
    }
    if (r.warn)
      wrwarn(" Warning> correct material library was not specified in the file, random materials will be "
             "assigned.\n");
    r.materialsInUse = r.randomMaterials = true;
  }
  // Texture coordinates are judged anew for each material, even when the name on this line turns
  // out to be missing.
  r.textureState = T_INACTIVE;
  const char* s = p;
  if (white(*s))
    while (white(*s)) ++s;
  const char* e = s;
  while (*e && !white(*e)) ++e;
  if (s == p || e == s) {
    if (r.warn) wrwarn(" Warning> material name expected in line %d.\n", r.line);
    return;
  }
  KivString name(s, static_cast<int>(e - s));
  int index = -1;
  if (r.materialHash.find(name, &index)) {
    r.material = index;
    return;
  }
  // Silent in random mode, where one warning has already covered the names to come. With a library
  // each unknown name is reported once, since it is added to the hash below.
  if (!r.randomMaterials && r.warn)
    wrwarn(" Warning> material '%s' not found. Random material will be used. (line %d).\n", name.c_str(), r.line);
  GrobMtlLib* library = r.grob->mtllib;
  library->append();
  GrobMaterial& m = library->refLast();
  m.name = name;
  m.ambient = m.specular = KivColor(0xFFFFFFFFu);
  m.diffuse = KivColor::randomNamedColor();
  m.shininess = 0;
  index = library->materials.size() - 1;
  // Entering the new name makes later usemtl lines with it find this material and its colour
  // instead of making another.
  r.materialHash.add(name, index);
  r.material = index;
}

void readComment(ObjRead& r, const char* p) {
  if (p[1] != ' ') return;
  p += 2;
  int n = 0;
  // Matches a line such as "# 8 colors", with exactly one space after the "#". storeAll then reads
  // the texture coordinates as colours, provided their count equals the number of points.
  if (readInt(p, &n) && std::strncmp(p, " colors", 7) == 0) r.coloursDialect = true;
}

void parseLine(ObjRead& r, const char* p) {
  while (white(*p)) ++p;
  switch (*p) {
    case 'v':
      switch (p[1]) {
        // The readers get p at the character after the keyword, because they require white space
        // there before the first number.
        case ' ': readVertex(r, p + 1); break;
        case 'n': readNormal(r, p + 2); break;
        case 't': readTexture(r, p + 2); break;
        case '\0':
          if (r.warn) wrwarn(" Warning> wrong vertex format in line %d\n", r.line);
          break;
        default: break;
      }
      break;
    case 'f': readFace(r, p + 1); break;
    case 'l': readPolyline(r, p + 1); break;
    case 'g': readGroup(r, p + 1); break;
    case 'm':
      if (std::strncmp(p, "mtllib", 6) == 0) readMtllib(r, p + 6);
      break;
    case 'u':
      if (std::strncmp(p, "usemtl", 6) == 0) readUsemtl(r, p + 6);
      break;
    case '#': readComment(r, p); break;
    default: break;
  }
}

// The laid-out object before it is stored.
struct Layout {
  // Three floats per point. normals is either empty or as long as points; storeAll skips it in the
  // first case.
  std::vector<float> points, normals, texCoords;
  std::vector<int> source;     // vertex of each point
  std::vector<int> triangles;  // point indices
  GVector<GrobNode> nodes;
  bool graph = false;
};

// The triangles of run k: first and one past the last.
void runRange(const ObjRead& r, size_t k, int* first, int* end) {
  *first = r.runs[k].first;
  *end = k + 1 < r.runs.size() ? r.runs[k + 1].first : r.ntriangles();
}

// Enters the corners of the runs into one unique index and appends the
// points it makes; the leaf node (when given) takes ranges and texCoords.
bool layoutPoints(const ObjRead& r, const std::vector<int>& runs, bool withTexture, Layout& out, GrobNode* leaf) {
  // normalIndex is non-empty here only when normals are kept, since layout has emptied it in the
  // other cases.
  const bool separate = !r.normalIndex.empty();
  const int firstPoint = static_cast<int>(out.source.size());
  const int firstTr = static_cast<int>(out.triangles.size() / 3);
  // Corners with the same vertex, normal and texture share one point; any difference makes
  // another. A cube corner met by three faces with three different normals becomes three points.
  // The index is new for each call, so leaves never share points.
  KivUniqueIndex<GrobVertex> index;
  for (int k : runs) {
    int first = 0, end = 0;
    runRange(r, static_cast<size_t>(k), &first, &end);
    for (long long c = 3LL * first; c < 3LL * end; c++) {
      GrobVertex key;
      key.position = r.vertexIndex[c];
      key.normal = separate ? r.normalIndex[c] : -1;
      key.texture = withTexture ? r.textureIndex[c] : -1;
      // The index counts from 0 within this call; firstPoint shifts it to the object's numbering.
      // With 24 points already laid out, the first new one is 24.
      out.triangles.push_back(firstPoint + index.add(key));
    }
  }
  VertexOrderer order(r.vertices.data(), r.nvertices(), separate ? r.normals.data() : nullptr, r.nnormals(),
                      withTexture ? r.textures.data() : nullptr, r.ntextures());
  if (!order.orderBy(index)) return false;
  int n = index.count();
  out.points.insert(out.points.end(), order.positions.begin(), order.positions.end());
  if (separate) out.normals.insert(out.normals.end(), order.normals.begin(), order.normals.end());
  out.source.resize(out.source.size() + static_cast<size_t>(n));
  const KivMap<GrobVertex, int>& map = index.map();
  // Map order is not point order, so each entry is placed by its value. source lets storeAll find
  // the colour of the vertex a point came from.
  for (auto it = map.begin(); it != map.end(); ++it) out.source[static_cast<size_t>(firstPoint + it.value())] = it.key().position;
  if (leaf) {
    leaf->firstPoint = firstPoint;
    leaf->firstTr = firstTr;
    leaf->npoints = n;
    // The range of a leaf is contiguous because its runs are appended in one call. Laying out two
    // leaves alternately would break this.
    leaf->ntr = static_cast<int>(out.triangles.size() / 3) - firstTr;
    if (withTexture && order.allTextured) leaf->texCoords = order.textures;
  }
  return true;
}

KivString materialName(const S_VAGROB* grob, int m) {
  if (m < 0 || !grob->mtllib || m >= grob->mtllib->materials.size()) return KivString("nomaterial");
  return grob->mtllib->materials[m].name;
}

// The distinct materials of runs in their order, each with its runs.
void byMaterial(const ObjRead& r, const std::vector<int>& runs, std::vector<int>* materials,
                std::vector<std::vector<int> >* members) {
  for (int k : runs) {
    int m = r.runs[static_cast<size_t>(k)].material;
    // A linear search that keeps the materials in order of first appearance.
    size_t i = 0;
    while (i < materials->size() && (*materials)[i] != m) ++i;
    if (i == materials->size()) {
      materials->push_back(m);
      members->emplace_back();
    }
    (*members)[i].push_back(k);
  }
}

// The nodes of the material or group shape, each leaf with its runs.
void makeNodes(const ObjRead& r, GVector<GrobNode>& nodes, std::vector<std::vector<int> >& leafRuns) {
  // leafRuns must stay parallel to the nodes, with one entry for each addGroup, because layout
  // looks up the runs by node number.
  GrobGraph graph;
  const int nruns = static_cast<int>(r.runs.size());
  if (r.groupNames.empty()) {
    std::vector<int> all(static_cast<size_t>(nruns));
    for (int k = 0; k < nruns; k++) all[static_cast<size_t>(k)] = k;
    std::vector<int> materials;
    std::vector<std::vector<int> > members;
    byMaterial(r, all, &materials, &members);
    for (size_t i = 0; i < materials.size(); i++) {
      graph.addGroup(materialName(r.grob, materials[i]), materials[i]);
      leafRuns.push_back(members[i]);
    }
    nodes = graph.nodes;
    return;
  }
  // Runs by group; the sort is not stable and its order is kept.
  GVector<int> groups(nruns), order(nruns);
  for (int k = 0; k < nruns; k++) {
    groups.r(k) = r.runs[static_cast<size_t>(k)].group;
    order.r(k) = k;
  }
  kivSort(groups, 0, &order);
  // After the sort the runs of one group lie next to each other, and order tells which run each
  // entry was. Each pass takes one such stretch.
  for (int i = 0; i < nruns;) {
    int g = groups[i];
    std::vector<int> runs;
    for (; i < nruns && groups[i] == g; i++) runs.push_back(order[i]);
    KivString name = g < 0 ? KivString("default") : r.groupNames[static_cast<size_t>(g)];
    std::vector<int> materials;
    std::vector<std::vector<int> > members;
    byMaterial(r, runs, &materials, &members);
    // A group of a single material is itself the leaf. With two, it becomes a parent without
    // material or triangles, followed directly by two leaves named after the materials.
    if (materials.size() == 1) {
      graph.addGroup(name, materials[0]);
      leafRuns.push_back(runs);
      continue;
    }
    int parent = graph.nodes.size();
    graph.addGroup(name, -1).nDescendants = static_cast<int>(materials.size());
    leafRuns.emplace_back();  // a group node owns no runs
    for (size_t m = 0; m < materials.size(); m++) {
      graph.addGroup(materialName(r.grob, materials[m]), materials[m]).parent = parent;
      leafRuns.push_back(members[m]);
    }
  }
  nodes = graph.nodes;
}

bool layout(ObjRead& r, Layout& out) {
  // Taken before the normals may be cleared below; the plain shape still needs the number read
  // from the file.
  const int normalsRead = r.nnormals();
  // Normals: per-vertex indices are the vertex indices; only kept lists
  // stay.
  if (r.normalState == N_PER_VERTEX) {
    // In this state no list was kept, as each corner's normal index equals its vertex index. The
    // copy gives layoutPoints a real list to work from.
    r.normalIndex = r.vertexIndex;
  } else if (r.normalState != N_SEPARATE) {
    r.normalIndex.clear();
    r.normals.clear();
  }
  if (r.haveTextureIndex) r.textureIndex.resize(r.vertexIndex.size(), -1);
  bool named = !r.groupNames.empty();
  // Without a triangle nothing could fill a hierarchy: the points and
  // segments stay as they are (a stray usemtl must not lose them).
  bool plain = (!r.materialsInUse && !named && r.normalIndex.empty()) || r.vertexIndex.empty();
  if (plain) {
    // The plain shape keeps the file's vertex numbering, so triangles and segments can be used as
    // they are and each point is its own source.
    out.points = r.vertices;
    out.triangles = r.vertexIndex;
    if (normalsRead != r.nvertices()) out.normals.assign(r.vertices.size(), 0.0f);
    out.source.resize(static_cast<size_t>(r.nvertices()));
    for (int i = 0; i < r.nvertices(); i++) out.source[static_cast<size_t>(i)] = i;
    return true;
  }
  // The other shapes renumber and split points, after which the vertex indices in segments would
  // name the wrong points.
  if (!r.segments.empty()) {
    if (r.warn)
      wrwarn(" Warning> currently lines are not compatible with triangles requiring normal/texture rearrangemnent. "
             "Line information will be ignored.\n");
    r.segments.clear();
  }
  // Normals but no materials or groups: the whole object is welded as one piece, without nodes.
  if (!r.materialsInUse && !named) {
    std::vector<int> all(r.runs.size());
    for (size_t k = 0; k < all.size(); k++) all[k] = static_cast<int>(k);
    return layoutPoints(r, all, false, out, nullptr);
  }
  std::vector<std::vector<int> > leafRuns;
  makeNodes(r, out.nodes, leafRuns);
  for (int i = 0; i < out.nodes.size(); i++) {
    // Parent nodes own no points. Their entry in leafRuns is empty and is passed over.
    if (!out.nodes[i].isLeaf()) continue;
    if (!layoutPoints(r, leafRuns[static_cast<size_t>(i)], r.haveTextureIndex, out, &out.nodes.r(i))) return false;
  }
  GrobGraph scratch;
  scratch.nodes = out.nodes;
  scratch.buildNodeIndexes();
  out.nodes = scratch.nodes;
  out.graph = true;
  return true;
}

// A copy of n values in the scratch buffer or on the heap; null after the
// out-of-memory message.
template <class T>
T* store(const T* values, size_t n, bool inScratch, const char* type) {
  // Null for an empty list looks like a failed allocation, so storeAll tests the size before it
  // calls.
  if (n == 0) return nullptr;
  void* p = inScratch ? banew(n * sizeof(T)) : vkNNew(sizeof(T), static_cast<long long>(n), type, __FILE__, __LINE__);
  if (p) std::memcpy(p, values, n * sizeof(T));
  return static_cast<T*>(p);
}

bool storeAll(ObjRead& r, Layout& out) {
  S_VAGROB* g = r.grob;
  size_t n = out.points.size() / 3;
  g->npoints = static_cast<int>(n);
  if (n && !(g->points = store(out.points.data(), out.points.size(), r.inScratch, "float"))) return false;
  if (n && out.normals.size() == 3 * n && !(g->norm = store(out.normals.data(), out.normals.size(), r.inScratch, "float")))
    return false;
  std::vector<float> kr;
  // Compared with the laid-out points, not the vertices read: when welding has split points the
  // counts can differ, and the coordinates are then not taken as colours.
  if (r.coloursDialect && static_cast<size_t>(r.ntextures()) == n) {
    if (r.warn)
      wrwarn(" Warning> based on this '# n colors' line this file was considered to be a VEK Wavefront-like file. "
             "Texture coordinates treated as RGB colors.\n");
    kr = r.textures;
  } else if (!r.colours.empty()) {
    kr.resize(3 * n);
    // Several points may come from one vertex, and each gets a copy of its colour.
    for (size_t i = 0; i < n; i++)
      std::memcpy(&kr[3 * i], &r.colours[3 * static_cast<size_t>(out.source[i])], 3 * sizeof(float));
  }
  if (!kr.empty() && !(g->kr = store(kr.data(), kr.size(), r.inScratch, "float"))) return false;
  g->nll = static_cast<int>(r.segments.size() / 2);
  if (g->nll && !(g->ll = store(r.segments.data(), r.segments.size(), r.inScratch, "int"))) return false;
  g->ntr = static_cast<int>(out.triangles.size() / 3);
  if (g->ntr && !(g->tr = store(out.triangles.data(), out.triangles.size(), r.inScratch, "int"))) return false;
  if (out.graph) {
    GrobGraph* graph = demandGrobGraph(g, r.inScratch);
    if (!graph) return false;
    graph->nodes = out.nodes;
  }
  return true;
}

// Cuts the text into lines (continued by a final backslash) and parses
// them; false after an interruption or a failed library.
bool parseText(ObjRead& r, char* text, long long length) {
  bool info = settingOn("l_info");
  if (info) rdots("Reading OBJ file", static_cast<int>(length / 1024));
  std::string pending;
  char* end = text + length;
  for (char* p = text; p < end;) {
    char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    // The text is cut in place, and a last line without a newline puts its zero at text[length].
    // The buffer must have that one byte more than length.
    char* stop = nl ? nl : end;
    *stop = 0;
    ++r.line;
    char* last = stop;
    while (last > p && white(last[-1])) --last;
    if (last > p && last[-1] == '\\') {
      // The backslash is replaced by a space so that numbers on both sides stay apart: "f 1 2\"
      // and "3 4" are parsed as "f 1 2 3 4". Warnings then carry the number of the last line
      // joined.
      pending.append(p, static_cast<size_t>(last - 1 - p));
      pending += ' ';
    } else if (!pending.empty()) {
      pending.append(p, static_cast<size_t>(stop - p));
      parseLine(r, pending.c_str());
      pending.clear();
    } else {
      parseLine(r, p);
    }
    if (r.failed) return false;
    // Progress and the test for an interruption come every 1000 lines, and only when info messages
    // are on.
    if (info && r.line % 1000 == 0 && rdots(".", static_cast<int>((stop - text) / 1024))) return false;
    p = stop + 1;
  }
  return true;
}

}  // namespace wavefrontobj

bool readGrobWavefront(int inScratch, S_VAGROB* grob, const char* path, bool fetched) {
  if (!grob || !path) return false;
  if (!vkuopen(wavefrontobj::kOpenFlags, path, nullptr, ".obj", nullptr, "Wavefront OBJ file")) return false;
  long long length = 0;
  // The whole text is taken over before parsing and freed here. A mtllib line opens and takes the
  // material file by the same calls while this file has not yet been closed.
  char* text = btake(&length);
  wavefrontobj::ObjRead r;
  r.grob = grob;
  r.inScratch = inScratch != 0;
  r.fetched = fetched;
  r.warn = settingOn("l_warn");
  KivDir::fileNameSplit(KivString(path), &r.dir);
  bool ok = false;
  try {
    ok = text && wavefrontobj::parseText(r, text, length);
    std::free(text);
    // Cleared after the free because layout and storeAll may still throw, and the handler frees
    // text again; on null that does nothing.
    text = nullptr;
    if (settingOn("l_info")) rdots("\n", -1);
    wavefrontobj::Layout out;
    ok = ok && wavefrontobj::layout(r, out) && wavefrontobj::storeAll(r, out);
  } catch (const std::bad_alloc&) {
    std::free(text);
    wrer("%s", NOMORE_MESSAGE[0]);
    ok = false;
  }
  // Parsing, layout and storing all fail through here, so the file is closed in each case. After a
  // failure in layout or storing the line shown is simply the last one read.
  if (!ok) return bclose(wavefrontobj::kCloseError, " in line %d while reading file %s", r.line, path) != 0;
  // Counts the nodes of the hierarchy, parents included, so a group split into two materials
  // counts as three.
  int groups = grob->graph ? grob->graph->nodes.size() : 0;
  return bclose(0, " Info> grob %s (%d groups, %d points, %d faces [%d triangles]) loaded from Wavefront OBJ file \"%s\"",
                grob->name, groups, grob->npoints, r.faces, grob->ntr, path) != 0;
}
