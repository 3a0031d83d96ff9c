// Graphics-object materials in OpenGL: lighting materials and plain
// colours, and the textures of materials. Texture names live only in the
// context of the window that drew them; a material deletes its own when it
// is destroyed or its image is replaced.
#include "graphics/grob/grobgl.h"

#include <GL/gl.h>

#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/textures.h"  // gl_loadImageAsTexture2D

namespace grobgl {

const float kByte = 0.00392156862745098f;  // 1/255

void rgba(const KivColor& c, unsigned int fallback, float out[4]) {
  unsigned int v = c.isUnknown() ? fallback : c.rgba();
  out[0] = ((v >> 16) & 0xFF) * kByte;
  out[1] = ((v >> 8) & 0xFF) * kByte;
  out[2] = (v & 0xFF) * kByte;
  out[3] = (v >> 24) * kByte;
}

void deleteTexture(int id) {
  GLuint name = static_cast<GLuint>(id);
  glDeleteTextures(1, &name);
}

}  // namespace grobgl

bool installGrobTextures() {
  setGrobTextureRelease(grobgl::deleteTexture);
  return true;
}

namespace grobgl {
[[maybe_unused]] const bool installedAtLoad = installGrobTextures();
}

void gl_applyMaterial(unsigned int face, const GrobMaterial& m) {
  float c[4];
  grobgl::rgba(m.ambient, 0xFFFFFFFFu, c);
  glMaterialfv(face, GL_AMBIENT, c);
  grobgl::rgba(m.diffuse, 0xFFCCCCCCu, c);
  glMaterialfv(face, GL_DIFFUSE, c);
  grobgl::rgba(m.specular, 0xFFFFFFFFu, c);
  glMaterialfv(face, GL_SPECULAR, c);
  glMaterialf(face, GL_SHININESS, m.shininess < 0 ? 0.0f : m.shininess);
}

void gl_applyMaterialSimple(const void*, const GrobMaterial& m) {
  if (m.diffuse.isUnknown()) {
    glColor3f(0, 1, 0);
    return;
  }
  float c[4];
  grobgl::rgba(m.diffuse, 0, c);
  glColor3f(c[0], c[1], c[2]);
}

bool GrobMaterial::gl_loadTexture(const KivImage& image, int& id, int mode) {
  if (!grobImagePresent(image)) return false;
  if (id != -1 && textureMode == mode) return true;
  gl_freeTexture(id);
  GLuint name = 0;
  glGenTextures(1, &name);
  id = static_cast<int>(name);
  textureMode = mode;
  if (!gl_loadImageAsTexture2D(image, name, true, nullptr, true)) return false;
  // The grid mode shows each texel as a visible cell.
  if (mode & 0x8) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return true;
}

bool VekGrob::gl_loadMaterialTextures() {
  if (!grob || !grob->mtllib || grob->mtllib->materials.isEmpty()) return false;
  GVector<GrobMaterial>& m = grob->mtllib->materials;
  m.unlink();
  bool any = false;
  int mode = static_cast<int>(grob->drawopt & GROB_GRID);
  for (int i = 0; i < m.size(); i++) {
    GrobMaterial& x = m.r(i);
    if (x.gl_loadTexture(x.texture, x.textureId, mode)) any = true;
  }
  return any;
}
