// The vertex-array recorder: indexing per primitive mode, the flushes that
// keep every index within 16 bits, drawing and the copy into a graphics
// object.
#include "graphics/render/vertexarrays.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/grob/grob.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace vertexarrays {

// Drops the entries before start, or everything when nothing follows them.
template <class T>
void keepFrom(std::vector<T>& v, int start) {
  if (start < static_cast<int>(v.size()))
    v.erase(v.begin(), v.begin() + start);
  else
    v.clear();
}

template <class T>
T* homeArray(long long n, bool scratch) {
  // A zero count gives null without being a failure, so a caller has to test the count before it
  // reads null as out of memory.
  if (n <= 0) return nullptr;
  void* p = scratch ? banew(static_cast<size_t>(n) * sizeof(T))
                    : vkNNew(sizeof(T), n, "VertexArray", __FILE__, __LINE__);
  return static_cast<T*>(p);
}

void homeFree(void* p, bool scratch) {
  // Scratch memory is not released piece by piece, so for a scratch record this does nothing.
  if (!scratch) free(p);
}

void announceFlush(size_t indexCount) {
  printf("flushing buffer. ix.size = %d\n", static_cast<int>(indexCount));
  fflush(stdout);
}

}  // namespace vertexarrays

using namespace vertexarrays;

// glEnd takes this as the fewest vertices worth leaving for the last batch of a long primitive.
int glElementSize(int mode) {
  switch (mode) {
    case GL_LINES: return 2;
    case GL_LINE_LOOP:
    case GL_LINE_STRIP: return 1;
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: return 3;
    case GL_QUADS:
    case GL_QUAD_STRIP: return 4;
    default: return 1;
  }
}

void gl_ListModeSimple() {}
void gl_ListModeCompressed() {}

VertexArray::VertexArray(unsigned int f, int capacity) : flags(f) {
  // The capacity counts floats and indices, not vertices: 300 leaves room for 100 vertices before
  // the array grows.
  if (capacity > 0) {
    vertices.reserve(static_cast<size_t>(capacity));
    normals.reserve(static_cast<size_t>(capacity));
    indices.reserve(static_cast<size_t>(capacity));
  }
  // Elements 0, 5, 10 and 15 are the diagonal, so the matrix starts as the identity.
  for (int k = 0; k < 16; k++) matrix[k] = (k % 5 == 0) ? 1.0 : 0.0;
}

VertexArray::~VertexArray() = default;

void VertexArray::glVertex3f(float x, float y, float z) {
  // State -1 means no matrix was given. Otherwise the point is transformed here, column by column
  // with the translation in elements 12 to 14, and the arrays hold transformed coordinates only.
  if (matrixState != -1 && applyMatrix == 1) {
    const double* m = matrix;
    double X = x, Y = y, Z = z;
    x = static_cast<float>(m[0] * X + m[4] * Y + m[8] * Z + m[12]);
    y = static_cast<float>(m[1] * X + m[5] * Y + m[9] * Z + m[13]);
    z = static_cast<float>(m[2] * X + m[6] * Y + m[10] * Z + m[14]);
  }
  vertices.push_back(x);
  vertices.push_back(y);
  vertices.push_back(z);
}

void VertexArray::glNormal3f(float x, float y, float z) {
  // Normals are assigned late: the old one must go to the vertices already given before it is
  // replaced, or they would take the new one.
  if (hasNormal && mode >= 0) assignNormals();
  // Only the 3 x 3 part applies, since a direction takes no translation.
  if (matrixState != -1 && applyMatrix == 1) {
    const double* m = matrix;
    double X = x, Y = y, Z = z;
    x = static_cast<float>(m[0] * X + m[4] * Y + m[8] * Z);
    y = static_cast<float>(m[1] * X + m[5] * Y + m[9] * Z);
    z = static_cast<float>(m[2] * X + m[6] * Y + m[10] * Z);
  }
  normal[0] = x, normal[1] = y, normal[2] = z;
  hasNormal = true;
}

void VertexArray::gl_Color4f(float r, float g, float b, float a) {
  // With no matrix and no open primitive the colour goes straight to the GL as its current colour
  // and is not recorded.
  if (matrixState == -1 && mode < 0) {
    ::glColor4f(r, g, b, a);
    return;
  }
  if (color != VA_NO_COLOR) assignColors();
  auto byte = [](float c) {
    // Rounds to the nearest byte and clamps: 0.5 gives 128, 1.2 gives 255, a negative value gives
    // 0.
    double v = std::floor(static_cast<double>(c) * 255.0 + 0.5);
    return static_cast<uint32_t>(std::min(255.0, std::max(0.0, v)));
  };
  // Packed as alpha, red, green, blue from the top byte down, so opaque red is 0xFFFF0000. A
  // colour that happens to equal the "none" mark becomes 0, or it would count as not set.
  uint32_t packed = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
  color = packed == VA_NO_COLOR ? 0 : packed;
}

// Unlike normals and colours, a texture coordinate is not repeated for later vertices. The offsets
// in glEnd count three floats per vertex, so a textured primitive needs one call for each vertex.
void VertexArray::glTexCoord3f(float s, float t, float r) {
  if (texcoords.empty()) texcoords.reserve(1024);
  texcoords.push_back(s);
  texcoords.push_back(t);
  texcoords.push_back(r);
}

void VertexArray::assignNormals() {
  if (!hasNormal) return;
  size_t n = vertices.size() / 3;
  if (normals.capacity() == 0) normals.reserve(6 * n);
  // Fills from the first vertex without a normal up to the newest: with 5 vertices and 2 normals,
  // three copies are added.
  for (size_t v = normals.size() / 3; v < n; v++) normals.insert(normals.end(), normal, normal + 3);
}

void VertexArray::assignColors() {
  if (color == VA_NO_COLOR) return;
  size_t n = vertices.size() / 3;
  if (colors.capacity() == 0) colors.reserve(8 * n);
  // Unpacks to the byte order red, green, blue, alpha that glColorPointer reads in renderSolid and
  // renderWire.
  const unsigned char rgba[4] = {static_cast<unsigned char>(color >> 16), static_cast<unsigned char>(color >> 8),
                                 static_cast<unsigned char>(color), static_cast<unsigned char>(color >> 24)};
  for (size_t v = colors.size() / 4; v < n; v++) colors.insert(colors.end(), rgba, rgba + 4);
}

// Indices of the open primitive's vertices b .. e-1 (16 bits each).
void VertexArray::appendIndices(int b, int e) {
  // The cast keeps the low 16 bits only; glEnd has to flush early enough that every index fits.
  auto put = [this](int v) { indices.push_back(static_cast<uint16_t>(v)); };
  switch (mode) {
    case GL_POINTS:
    case GL_LINES:
    case GL_TRIANGLES:
      for (int v = b; v < e; v++) put(v);
      break;
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
      for (int v = b; v <= e - 2; v++) put(v), put(v + 1);
      if (mode == GL_LINE_LOOP && e - b >= 2) put(e - 1), put(b);
      break;
    case GL_TRIANGLE_STRIP:
      // Each odd triangle swaps its first two corners to keep the winding of the strip: vertices 0
      // to 3 give 0 1 2 and 2 1 3.
      for (int k = 0; k <= e - b - 3; k++) {
        if (k % 2 == 0)
          put(b + k), put(b + k + 1);
        else
          put(b + k + 1), put(b + k);
        put(b + k + 2);
      }
      break;
    case GL_TRIANGLE_FAN:
      for (int k = 0; k <= e - b - 3; k++) put(b), put(b + k + 1), put(b + k + 2);
      break;
    case GL_QUADS:
      // Each quad is cut along its first diagonal, 0 1 2 and 0 2 3; vertices left over after the
      // last full quad get no indices.
      for (int k = 0; k + 3 < e - b; k += 4) {
        int f = b + k;
        put(f), put(f + 1), put(f + 2), put(f), put(f + 2), put(f + 3);
      }
      break;
    case GL_QUAD_STRIP:
      for (int k = 0; k < e - b - 2; k += 2)
        put(b + k), put(b + k + 2), put(b + k + 3), put(b + k), put(b + k + 3), put(b + k + 1);
      break;
    default:
      break;  // GL_POLYGON and anything else: no elements
  }
}

void VertexArray::glEnd() {
  if (mode < 0) return;
  kind = (mode == GL_POINTS) ? VA_POINTS : (mode >= GL_LINES && mode <= GL_LINE_STRIP) ? VA_LINES : VA_TRIANGLES;
  int base = vstart / 3;
  int count = static_cast<int>(vertices.size() / 3);
  // The last normal and colour must reach the remaining vertices before any flush moves or hands
  // on the arrays.
  assignNormals();
  assignColors();
  // Earlier elements and this primitive together would pass the 16-bit
  // limit (or this primitive lies beyond it): hand the earlier ones on.
  if ((!indices.empty() && indices.size() + 4LL * (count - base) > 65534) || (base > 0 && count > 65535)) {
    announceFlush(indices.size());
    flushVertices(true);
    count = static_cast<int>(vertices.size() / 3);
    base = 0;
  }
  // Vertices per batch, in whole lines or triangles; a strip or fan of 21000 vertices makes 62994
  // indices, still below the limit.
  int largest = (mode == GL_POINTS || mode == GL_LINES) ? 64000 : mode == GL_TRIANGLES ? 63999 : 21000;
  int e = glElementSize(mode);
  int n = count - base;
  // A remainder too small for one element shortens every batch by an element. 128000 line vertices
  // would leave 0, so batches of 63998 are used and the last one gets 4.
  int batch = (n % largest) < e ? largest - e : largest;
  int batches = n / batch;
  // The final pass indexes the remainder, which is not flushed here; a short primitive makes this
  // pass only.
  for (int k = 0; k <= batches; k++) {
    int end = base + std::min(batch, n - k * batch);
    appendIndices(base, end);
    if (k < batches) {
      // Moving the start offsets past the indexed batch marks it as finished, so the flush hands
      // it on and brings the rest to the front, where base is 0.
      vstart = 3 * end;
      if (!normals.empty()) nstart = 3 * end;
      if (!texcoords.empty()) tstart = 3 * end;
      if (!colors.empty()) cstart = 4 * end;
      announceFlush(indices.size());
      flushVertices(true);
      base = 0;
    }
  }
  // With the keep bit or a matrix set, the arrays stay for the owner to render or copy. Otherwise
  // the primitive is drawn at once, and the full clear also forgets its normal and colour.
  if (!(flags & VA_KEEP) && matrixState == -1) {
    render();
    clear(false);
  }
  mode = -1;
}

void VertexArray::flushVertices(bool keepPending) {
  if (flags & VA_KEEP) {
    int done = static_cast<int>(donePoints.size() / 3);
    int n = vstart / 3;
    donePoints.insert(donePoints.end(), vertices.begin(), vertices.begin() + 3 * n);
    if (!normals.empty()) {
      // Earlier flushes may have had no normals; zeros for their points keep the two arrays in
      // step.
      doneNormals.resize(3 * static_cast<size_t>(done), 0.0f);
      size_t have = std::min(normals.size(), 3 * static_cast<size_t>(n));
      doneNormals.insert(doneNormals.end(), normals.begin(), normals.begin() + have);
    }
    // Indices are renumbered over all points handed on: with 60000 already there, index 10 becomes
    // 60010.
    for (uint16_t i : indices) doneTriangles.push_back(done + i);
  } else {
    render();
  }
  clear(keepPending);
}

void VertexArray::render() {
  if (kind == VA_TRIANGLES)
    renderSolid();
  else
    renderWire();
}

void VertexArray::renderSolid() {
  // Draws for state -1 (no matrix) and -2 (set by setMatrixSimple) alike, as the vertices are
  // already transformed.
  if ((matrixState != -1 && matrixState != -2) || indices.empty()) return;
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  glEnableClientState(GL_VERTEX_ARRAY);
  if (!normals.empty()) {
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glEnableClientState(GL_NORMAL_ARRAY);
  }
  if (!texcoords.empty()) {
    glTexCoordPointer(3, GL_FLOAT, 0, texcoords.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (!colors.empty()) {
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    glEnableClientState(GL_COLOR_ARRAY);
    // Lets the colour array drive the material, which lit surfaces would otherwise ignore.
    glEnable(GL_COLOR_MATERIAL);
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
  // The GL keeps the raw array pointers, so the arrays are switched off before the vectors change
  // or grow.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (!texcoords.empty()) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (!colors.empty()) {
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
  }
}

void VertexArray::renderWire() {
  if ((matrixState != -1 && matrixState != -2) || indices.empty()) return;
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  glEnableClientState(GL_VERTEX_ARRAY);
  if (!texcoords.empty()) {
    glTexCoordPointer(3, GL_FLOAT, 0, texcoords.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (!colors.empty()) {
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    glEnableClientState(GL_COLOR_ARRAY);
  }
  // Normals are not passed for lines and points.
  glDrawElements(kind == VA_LINES ? GL_LINES : GL_POINTS, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                 indices.data());
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (!texcoords.empty()) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (!colors.empty()) glDisableClientState(GL_COLOR_ARRAY);
}

void VertexArray::clear(bool keepPending) {
  if (keepPending) {
    keepFrom(vertices, vstart);
    keepFrom(normals, nstart);
    keepFrom(texcoords, tstart);
    keepFrom(colors, cstart);
  } else {
    vertices.clear(), normals.clear(), texcoords.clear(), colors.clear();
    // Only the full clear drops what earlier flushes handed on, so copyToGrob has to come before
    // it.
    donePoints.clear(), doneNormals.clear(), doneTriangles.clear();
    mode = -1;
    color = VA_NO_COLOR;
    hasNormal = false;
  }
  // Indices go in both cases, because they name vertices that were just handed on or dropped.
  indices.clear();
  vstart = nstart = tstart = cstart = 0;
}

bool VertexArray::copyToGrob(S_VAGROB* grob) {
  if (!grob) return false;
  bool scratch = isbfcm(grob) != 0;
  long long done = static_cast<long long>(donePoints.size() / 3);
  long long n = done + static_cast<long long>(vertices.size() / 3);
  long long corners = static_cast<long long>(doneTriangles.size() + indices.size());
  long long t = corners / 3;
  bool withNormals = !normals.empty() || !doneNormals.empty();
  float* points = homeArray<float>(3 * n, scratch);
  float* norm = withNormals ? homeArray<float>(3 * n, scratch) : nullptr;
  int* tr = homeArray<int>(3 * t, scratch);
  // Everything is allocated before the record is touched, so a failure can free the new arrays and
  // leave the old ones in place.
  if ((n > 0 && (!points || (withNormals && !norm))) || (t > 0 && !tr)) {
    homeFree(points, scratch), homeFree(norm, scratch), homeFree(tr, scratch);
    return false;
  }
  if (points) {
    std::copy(donePoints.begin(), donePoints.end(), points);
    std::copy(vertices.begin(), vertices.end(), points + donePoints.size());
  }
  if (norm) {
    // One normal per point; a point that was never given one gets zeros.
    std::fill(norm, norm + 3 * n, 0.0f);
    std::copy(doneNormals.begin(), doneNormals.end(), norm);
    size_t have = std::min(normals.size(), vertices.size());
    std::copy(normals.begin(), normals.begin() + have, norm + 3 * done);
  }
  for (long long k = 0; k < 3 * t; k++) {
    size_t d = doneTriangles.size();
    // Handed-on corners come first, already numbered; the remaining ones are shifted by the points
    // before them.
    tr[k] = static_cast<size_t>(k) < d ? doneTriangles[k] : static_cast<int>(done) + indices[k - d];
  }
  homeFree(grob->points, scratch), homeFree(grob->norm, scratch), homeFree(grob->tr, scratch);
  homeFree(grob->kr, scratch);  // per-point colours of the old points
  grob->kr = nullptr;
  killGrobLines(grob, scratch);  // their indices name the old points
  freeGrobGraph(grob, scratch);  // its ranges name the old points and triangles
  grob->points = points;
  grob->norm = norm;
  grob->tr = tr;
  grob->npoints = static_cast<int>(n);
  grob->ntr = static_cast<int>(t);
  int red = vkfnkr("red");
  // The colour must fit a byte, so an index outside 1 to 255 falls back to 0.
  unsigned char kr = static_cast<unsigned char>(red > 0 && red < 256 ? red : 0);
  grob->krsolid = grob->krwire = grob->krdot = grob->krlabel = kr;
  grob->flags |= VA_MODIFIED;
  return true;
}

void VertexArray::setMatrixSimple(const double* m) {
  std::copy(m, m + 16, matrix);
  // Affects only vertices and normals given from now on. clear does not reset the state, so glEnd
  // stops drawing by itself from here.
  matrixState = -2;
}
