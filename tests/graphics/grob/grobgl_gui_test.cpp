// Graphics-object materials in a real GL context (a direct GLX context on a
// plain X window of the test's own server): the material and colour state
// they set, texture loading that reuses a current texture and reloads when
// the grid option changes (nearest filtering for the grid, repeated
// coordinates), and texture names deleted with their material
// or when a temporary object's library goes after the command.
// gtest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "tests/engine/testshell.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/grob/grobgl.h"

namespace grobgl_gui_test {

// A 2 x 2 PNG: red, green / blue, white.
KivImage pngImage() {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 2);
  guchar* px = gdk_pixbuf_get_pixels(p);
  int stride = gdk_pixbuf_get_rowstride(p);
  const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int i = 0; i < 4; i++)
    for (int c = 0; c < 3; c++) px[(i / 2) * stride + (i % 2) * 3 + c] = colours[i][c];
  gchar* buffer = nullptr;
  gsize n = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(p, &buffer, &n, "png", nullptr, nullptr));
  KivImage image;
  image.setImage(ImageTypePng, 2, 2, KivString(buffer, static_cast<int>(n)));
  g_free(buffer);
  g_object_unref(p);
  return image;
}

class GrobGlTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no display";
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, 0};
    XVisualInfo* v = glXChooseVisual(display, DefaultScreen(display), attributes);
    ASSERT_NE(v, nullptr);
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(display, RootWindow(display, v->screen), v->visual, AllocNone);
    window = XCreateWindow(display, RootWindow(display, v->screen), 0, 0, 64, 64, 0, v->depth, InputOutput,
                           v->visual, CWColormap, &wa);
    context = glXCreateContext(display, v, nullptr, True);
    XFree(v);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(glXMakeCurrent(display, window, context));
  }
  void TearDown() override {
    if (display) {
      glXMakeCurrent(display, 0, nullptr);
      if (context) glXDestroyContext(display, context);
      if (window) XDestroyWindow(display, window);
      XCloseDisplay(display);
    }
    ShellOutputTest::TearDown();
  }
  Display* display = nullptr;
  Window window = 0;
  GLXContext context = nullptr;
};

void expectMaterial(GLenum what, const float (&want)[4]) {
  float got[4] = {-1, -1, -1, -1};
  glGetMaterialfv(GL_FRONT, what, got);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " component " << i;
}

TEST_F(GrobGlTest, MaterialsAndColours) {
  GrobMaterial m;
  m.shininess = -1;
  gl_applyMaterial(GL_FRONT_AND_BACK, m);
  expectMaterial(GL_AMBIENT, {1, 1, 1, 1});
  expectMaterial(GL_DIFFUSE, {0.8f, 0.8f, 0.8f, 1});
  expectMaterial(GL_SPECULAR, {1, 1, 1, 1});
  float shininess = -1;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 0);

  m.diffuse = KivColor(0x80FF0033u);
  m.shininess = 20;
  gl_applyMaterial(GL_FRONT_AND_BACK, m);
  expectMaterial(GL_DIFFUSE, {1, 0, 0.2f, 128 / 255.0f});
  glGetMaterialfv(GL_BACK, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 20);

  float c[4];
  gl_applyMaterialSimple(nullptr, m);
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_NEAR(c[2], 0.2f, 1e-6);
  gl_applyMaterialSimple(nullptr, GrobMaterial());
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[2], 0);
}

// A parameter of the bound 2D texture.
GLint textureParameter(GLenum which) {
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, which, &v);
  return v;
}

TEST_F(GrobGlTest, TexturesLoadOnceAndGoWithTheirMaterial) {
  S_VAGROB* g = mkbfgrob();
  GrobMtlLib* lib = demandMtllib(g, true);
  lib->append();
  lib->append();
  lib->refLast().texture = pngImage();
  VekGrob h(g);
  ASSERT_TRUE(h.gl_loadMaterialTextures());
  int id = g->mtllib->materials[1].textureId;
  ASSERT_NE(id, -1);
  EXPECT_EQ(g->mtllib->materials[0].textureId, -1);  // no image, no texture
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(id)));
  // The texture holds the picture, bottom row first.
  unsigned char px[16];
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(px), 4), std::string("\0\0\xff\xff", 4));
  EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);  // texture coordinates may pass 1

  ASSERT_TRUE(h.gl_loadMaterialTextures());
  EXPECT_EQ(g->mtllib->materials[1].textureId, id);  // current: not made again
  g->drawopt |= GROB_GRID;
  ASSERT_TRUE(h.gl_loadMaterialTextures());
  int grid = g->mtllib->materials[1].textureId;
  EXPECT_FALSE(glIsTexture(static_cast<GLuint>(id)) && grid != id);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(grid)));
  // The grid shows each texel as a cell.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(grid));
  EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);

  // The temporary's library goes after the command, and its texture too.
  freeBufferGrobData();
  EXPECT_FALSE(glIsTexture(static_cast<GLuint>(grid)));

  GrobMaterial bad;
  int none = -1;
  EXPECT_FALSE(bad.gl_loadTexture(KivImage(), none, 0));
  EXPECT_EQ(none, -1);
}

}  // namespace grobgl_gui_test
