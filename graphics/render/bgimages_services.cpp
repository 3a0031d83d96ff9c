// Least forms for the background and overlay images and the viewer
// queries: the painting camera (until the projection family carries it)
// and whether a slide shows an item (weak; replaced when the slides' name
// queries land).
#include "graphics/render/bgimages_services.h"

#include <GL/gl.h>

#include <initializer_list>

#include "graphics/render/glsetup.h"
#include "graphics/slides/slide.h"

void gl_setScreenPaintingCamera(unsigned mask, int w, int h) {
  glPushAttrib(mask | GL_ENABLE_BIT | GL_TRANSFORM_BIT);
  for (GLenum cap : {GL_ALPHA_TEST, GL_BLEND, GL_DEPTH_TEST, GL_DITHER, GL_FOG, GL_LIGHTING,
                     GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D})
    glDisable(cap);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  if (w == -1) w = wwWidth();
  if (h == -1) h = wwHeight();
  glOrtho(-0.375, w - 0.375, -0.375, h - 0.375, -1, 1);
}

void gl_unsetScreenPaintingCamera() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

