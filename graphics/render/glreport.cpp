// The report of the OpenGL implementation that Version(graphic) gives:
// the strings and limits of the current context.
#include <GL/gl.h>

#include "base/values/kivstringrep.h"
#include "engine/functions/text/glreport_services.h"

namespace glreport {

// A null answer, which GL also gives for a name the context rejects, becomes an empty string, so
// the report keeps that line with nothing after its equals sign.
KivString text(GLenum what) {
  const char* s = reinterpret_cast<const char*>(glGetString(what));
  return KivString(s ? s : "");
}

int integer(GLenum what) {
  // glGetIntegerv leaves v untouched when it raises an error, so a rejected query reads as 0.
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

}  // namespace glreport

KivString openglReport(bool full) {
  using namespace glreport;
  // Without a current context glGetString answers null.
  if (!glGetString(GL_VERSION)) return KivString();
  KivString r = KivStringRep(" GL_VENDOR     = %1\n").arg(text(GL_VENDOR)).s();
  r += KivStringRep(" GL_RENDERER   = %1\n").arg(text(GL_RENDERER)).s();
  r += KivStringRep(" GL_VERSION    = %1\n").arg(text(GL_VERSION)).s();
  // The short report ends after these three lines; the limits below are queried only for the full
  // one.
  if (!full) return r;
  // This query writes two values, width then height, so it needs its own array: integer() has room
  // for one.
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  r += KivStringRep(" GL_EXTENSIONS = %1\n").arg(text(GL_EXTENSIONS)).s();
  r += KivStringRep(" GL_MAX_VIEWPORT_DIMS = %1 x %2\n").arg(static_cast<int>(viewport[0])).arg(static_cast<int>(viewport[1])).s();
  r += KivStringRep(" GL_MAX_LIGHTS = %1\n").arg(integer(GL_MAX_LIGHTS)).s();
  r += KivStringRep(" GL_MAX_CLIP_PLANES = %1\n").arg(integer(GL_MAX_CLIP_PLANES)).s();
  r += KivStringRep(" GL_STENCIL_BITS = %1\n").arg(integer(GL_STENCIL_BITS)).s();
  r += KivStringRep(" GL_MAX_TEXTURE_SIZE = %1\n").arg(integer(GL_MAX_TEXTURE_SIZE)).s();
  return r;
}
