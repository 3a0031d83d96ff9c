// The default names, extensions, opening and closing line of the text
// files of shell values (real, integer and string arrays, matrices,
// profiles).
#include "engine/projectfile/valuefile.h"

#include "engine/projectfile/outfile.h"  // for wrmowd
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // for isbfcm
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"

const char* valueFileDefault(const S_VAANY* given, const char* temporary, size_t count, const S_VAANY* first,
                             const char* several) {
  if (given) return isbfcm(given) ? temporary : given->name;
  return count == 1 && first ? first->name : several;
}

std::string valueFilePath(const char* name, const char* ext) {
  if (!finadiv(name ? name : "", &sh->fina)) return std::string();
  return finacat(&sh->fina, nullptr, ext);
}

FILE* valueFileOpen(const std::string& path, const char* mode) {
  if (path.empty()) return nullptr;
  return efopen(path.c_str(), mode);
}

void valueFileClose(FILE* f, int n, const char* noun, const char* plural, const char* mode,
                    const std::string& path) {
  std::fclose(f);
  if (settingOn("l_info"))
    wrou(" Info> %d %s%s %s %s\n", n, noun, n == 1 ? "" : plural, wrmowd(mode), path.c_str());
}
