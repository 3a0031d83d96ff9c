// The vertex-array recorder: primitives given in the immediate-mode style
// (begin, normals, colours, vertices, end) are kept in client-side arrays,
// indexed as triangles, line segments or points with 16-bit indices, and
// drawn with one glDrawElements or copied into a graphics object.
#ifndef VKB_GRAPHICS_RENDER_VERTEXARRAYS_H
#define VKB_GRAPHICS_RENDER_VERTEXARRAYS_H

#include <cstdint>
#include <vector>

struct S_VAGROB;

// Recorder flag: glEnd only indexes; the owner copies or renders at the end.
enum { VA_KEEP = 0x1 };
// Element kinds of a recorder.
enum { VA_TRIANGLES = 1, VA_LINES = 2, VA_POINTS = 3 };
// The current colour that means "none set".
enum : uint32_t { VA_NO_COLOR = 0x00010101u };

class VertexArray {
public:
  VertexArray(unsigned int flags, int capacity);
  ~VertexArray();
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;

  void glBegin(int m) {
    mode = m;
    vstart = static_cast<int>(vertices.size());
    nstart = static_cast<int>(normals.size());
    tstart = static_cast<int>(texcoords.size());
    cstart = static_cast<int>(colors.size());
  }
  void glVertex3f(float x, float y, float z);
  void glNormal3f(float x, float y, float z);
  void gl_Color4f(float r, float g, float b, float a);
  void glTexCoord3f(float s, float t, float r);
  void assignNormals();
  void assignColors();
  void glEnd();
  void render();
  void renderSolid();
  void renderWire();
  void clear(bool keepPending);
  // Replaces the points, normals and triangles of grob with what was
  // recorded (including what earlier flushes handed on); the arrays are
  // allocated where the record lives (scratch record: scratch space).
  // False when an allocation failed (the record is then left unchanged).
  bool copyToGrob(S_VAGROB* grob);
  void setMatrixSimple(const double* m);
  // Hands on the vertices before the start offsets (drawn, or kept for
  // copyToGrob with the keep bit) and moves the open primitive to the front.
  void flushVertices(bool keepPending);

  // Read access for the owner and the tests.
  const std::vector<float>& vertexData() const { return vertices; }
  const std::vector<float>& normalData() const { return normals; }
  const std::vector<uint16_t>& indexData() const { return indices; }
  const std::vector<unsigned char>& colorData() const { return colors; }
  uint32_t currentColor() const { return color; }
  int elementKind() const { return kind; }
  int currentMode() const { return mode; }
  // Triangles and points handed on by flushes of a keeping recorder.
  int handedOnPoints() const { return static_cast<int>(donePoints.size() / 3); }

private:
  void appendIndices(int b, int e);

  std::vector<float> vertices;
  std::vector<float> normals;
  std::vector<float> texcoords;
  std::vector<uint16_t> indices;
  std::vector<unsigned char> colors;
  uint32_t color = VA_NO_COLOR;
  bool hasNormal = false;
  float normal[3] = {0, 0, 0};
  int mode = -1;
  int vstart = 0, nstart = 0, tstart = 0, cstart = 0;
  unsigned int flags;
  int kind = 0;
  int applyMatrix = 1;
  double matrix[16];
  int matrixState = -1;
  // What flushes of a keeping recorder handed on: points, normals and
  // triangle corners (32-bit, numbered over the handed-on points).
  std::vector<float> donePoints, doneNormals;
  std::vector<int> doneTriangles;
};

// Indices per element of a primitive mode (GL_LINES 2, GL_TRIANGLES 3 ...).
int glElementSize(int mode);
// Hooks around list compilation; they do nothing.
void gl_ListModeSimple();
void gl_ListModeCompressed();

#endif
