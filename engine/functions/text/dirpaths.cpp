// The procedural path layer: thin wrappers over KivDir returning C texts
// from the allocator the caller names, and fimopen.
#include "engine/functions/text/dirpaths.h"

#include <cstdio>
#include <cstring>  // for strdup
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "engine/util/inbuffer.h"  // fmopen
#include "engine/util/vkalloc.h"

namespace dirpaths {

// The text as the caller's flag asks for it.
char* result(const KivString& text, int flag) {
  const char* s = text.isNull() ? "" : text.c_str();
  return flag ? bstrdup(s) : strdup(s);
}

// Separators collapsed, backslashes turned to slashes. Only a path that
// begins with two forward slashes keeps its leading "//" (a network
// name); KivDir keeps one for two backslashes as well.
KivString standard(const char* path) {
  bool twoSeparators = (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\');
  if (twoSeparators && !(path[0] == '/' && path[1] == '/')) return KivDir::standardize(KivString(path + 1));
  return KivDir::standardize(KivString(path));
}

KivString userHome() {
  KivString home = KivDir::userHome();
  if (home.isNull()) return KivString("/");
  return KivDir::standardize(home + "/");
}

// The working directory ending in "/", or "" when it cannot be read.
KivString current() {
  KivString c = KivDir::current();
  return c.isNull() ? KivString("") : c;
}

}  // namespace dirpaths

int dir_file_exists(const char* path) { return path && KivDir::fileExists(path) ? 1 : 0; }

char* dir_set_extension_if_none(const char* path, const char* ext, int flag) {
  if (!path) return NULL;
  return dirpaths::result(KivDir::setExtensionIfNone(KivString(path), KivString(ext ? ext : "")), flag);
}

char* dir_user_home(int flag) { return dirpaths::result(dirpaths::userHome(), flag); }

char* dir_user_data_home(int flag) { return dirpaths::result(dirpaths::userHome(), flag); }

char* dir_default_projects_dir(int flag) { return dir_user_data_home(flag); }

char* dir_default_temp_dir(int flag) {
  return dirpaths::result(KivDir::standardize(KivDir::temporary() + "/"), flag);
}

char* dir_default_output_dir(int flag) { return dirpaths::result(KivDir::standardize(KivString("./")), flag); }

char* dir_current(int flag) {
  KivString c = dirpaths::current();
  return dirpaths::result(c.isEmpty() ? c : dirpaths::standard(c.c_str()), flag);
}

char* dir_standardize_path(const char* path, int flag) {
  if (!path) return NULL;
  return dirpaths::result(dirpaths::standard(path), flag);
}

char* dir_standardize_dirpath(const char* path, int flag) {
  if (!path) return NULL;
  KivString r = dirpaths::standard(path);
  if (!r.endsWith("/")) r.append('/');
  return dirpaths::result(r, flag);
}

char* dir_make_absolute_path(const char* path, int flag) {
  if (!path) return NULL;
  KivString p(path);
  KivString whole = KivDir::isAbsolutePath(p) ? p : dirpaths::current() + p;
  return dirpaths::result(dirpaths::standard(whole.c_str()), flag);
}

int dir_standardize_path_inplace(char* buf, int capacity) {
  if (!buf || capacity < 0) return 0;
  KivString r = dirpaths::standard(buf);
  int n = r.length();
  if (n > capacity) return 0;
  std::memcpy(buf, r.c_str(), static_cast<size_t>(n) + 1);
  return 1;
}

namespace dirpaths {

// Builds one candidate from the saved parts and opens it; fmopen splits
// the name it is given into the shell's record, so the parts are kept
// apart and the candidate is put back into the caller's buffer.
FILE* tryCandidate(S_FINA* fina, const S_FINA& parts, const char* dir, const char* ext) {
  S_FINA name = parts;
  std::string candidate = finacat(&name, dir, ext);
  FILE* f = fmopen(candidate.c_str());
  *fina = parts;
  std::snprintf(fina->full, sizeof fina->full, "%s", candidate.c_str());
  return f;
}

}  // namespace dirpaths

FILE* fimopen(S_FINA* fina, const char* dir, const char* ext) {
  if (!fina) return NULL;
  const S_FINA parts = *fina;
  if (ext) {
    FILE* f = dirpaths::tryCandidate(fina, parts, NULL, ext);
    if (f || !dir) return f;
  }
  if (!ext && !dir) return dirpaths::tryCandidate(fina, parts, NULL, NULL);
  if (dir) {
    FILE* f = dirpaths::tryCandidate(fina, parts, dir, NULL);
    if (f || !ext) return f;
  }
  return dirpaths::tryCandidate(fina, parts, dir, ext);
}
