// Least form of what showing a slide and running a show call of its
// owner: the render without swap. Weak: replaced when the owner lands.
#include <GL/gl.h>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"

// Clears and renders the scene into the current drawing buffer without
// swapping (replaced when the owner lands).
__attribute__((weak)) int vkReRender() {
  if (!sh || !sh->graphicsActive) return 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return vkRenderScene(1, 0, vxSceneAntialias);
}

// The map contour's display is the project family's least form
// (engine/projectfile/display_services.cpp), which the map reader calls too.
