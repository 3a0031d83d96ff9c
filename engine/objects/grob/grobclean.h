// The unique vertices of face lists with separate position, normal and
// texture indices (the Wavefront reader's vertices): GrobVertex keys and
// VertexOrderer, which lays out one position, normal and texture pair per
// distinct key.
#ifndef VKB_ENGINE_OBJECTS_GROB_GROBCLEAN_H
#define VKB_ENGINE_OBJECTS_GROB_GROBCLEAN_H

#include "base/values/gvector.h"
#include "base/values/kivmap.h"

// One vertex of a face: indices into the position, normal and texture
// lists, -1 when absent. Ordered by position, then normal: the texture
// index takes no part, so vertices differing only in it are one key.
struct GrobVertex {
  int position = -1;
  int normal = -1;
  int texture = -1;

  bool operator<(const GrobVertex& o) const {
    return position != o.position ? position < o.position : normal < o.normal;
  }
  bool operator==(const GrobVertex& o) const { return position == o.position && normal == o.normal; }
};

class VertexOrderer {
public:
  // The source lists, 3 floats per entry; normals and textures may be
  // null (of textures the first two floats are used). Counts are entries.
  VertexOrderer(const float* positions, int npositions, const float* normals, int nnormals,
                const float* textures, int ntextures)
      : positions_(positions), npositions_(npositions), normals_(normals), nnormals_(nnormals),
        textures_(textures), ntextures_(ntextures) {}

  // Fills the outputs from the index's keys; false when a key names an
  // entry outside its list.
  bool orderBy(const KivUniqueIndex<GrobVertex>& index);

  GVector<float> positions;  // 3 per unique vertex
  GVector<float> normals;    // 3 per unique vertex, with a normal source
  GVector<float> textures;   // 2 per unique vertex, with a texture source
  bool allTextured = false;  // every vertex had texture coordinates

private:
  const float* positions_;
  int npositions_;
  const float* normals_;
  int nnormals_;
  const float* textures_;
  int ntextures_;
};

#endif
