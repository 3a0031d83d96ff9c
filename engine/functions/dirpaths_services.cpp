// What the interpreter needs of the built-in functions on text, files and
// the system until that subsystem is built: the default directories and the
// path standardizers, thin procedural wrappers over KivDir.
#include "engine/functions/dirpaths_services.h"

#include <cstring>  // for strdup

#include "base/kivdir.h"
#include "base/kivstring.h"
#include "engine/util/vkalloc.h"

// The text as the caller's flag asks for it.
static char* dirResult(const KivString& text, int flag) {
  const char* s = text.isNull() ? "" : text.c_str();
  return flag ? bstrdup(s) : strdup(s);
}

// $HOME followed by "/", standardized; "/" when HOME is not set.
static KivString userHome() {
  KivString home = KivDir::userHome();
  if (home.isNull()) return KivString("/");
  return KivDir::standardize(home + "/");
}

char* dir_default_projects_dir(int flag) {
  return dirResult(userHome(), flag);
}

char* dir_default_temp_dir(int flag) {
  return dirResult(KivDir::standardize(KivDir::temporary() + "/"), flag);
}

char* dir_default_output_dir(int flag) {
  return dirResult(KivDir::standardize(KivString("./")), flag);
}

char* dir_standardize_path(const char* path, int flag) {
  if (!path) return NULL;
  return dirResult(KivDir::standardize(KivString(path)), flag);
}

char* dir_standardize_dirpath(const char* path, int flag) {
  if (!path) return NULL;
  return dirResult(KivDir::standardizeDir(KivString(path)), flag);
}
