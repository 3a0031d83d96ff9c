// Least form of the texture directory of the graphics-object services: the
// program's home directory joined with "textures"; it leaves out any
// setting that could name another place.
#include "graphics/texturecmd_services.h"

#include "base/kivdir.h"
#include "engine/util/strhelp.h"  // getvekhome

KivString vkTexturesDir() {
  const char* home = getvekhome(nullptr);
  return KivDir::standardizeDir(KivString(home ? home : "") + "/textures");
}
