// Integer and string arrays one element a line, a string as raw text,
// string variables and a preference in the shell's text form. Virtual
// arrays, whose elements exist only while they are shown, are written by
// their show writers through wr.
#include "engine/projectfile/valuetext.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/write/showtext.h"  // for shIarray, shSarray
#include "engine/projectfile/outfile.h"
#include "engine/projectfile/valuefile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"    // for s_trim
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/scratch.h"  // for isbfcm
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"

namespace valuetext {

// The array writers' shared course; Kind names the store, the texts and
// how one element is written.
struct Kind {
  const char* noun;        // "iarray" or "sarray"
  const char* temporary;   // default name of a scratch temporary
  const char* several;     // default name of all arrays
  const char* ext;
  const char* notLoaded;   // message of an empty store
  const char* usage;       // message of a word left over
  const char* virtualNoun; // noun of wr's closing line for a virtual array
};

const Kind kIarray = {"iarray", "iarray.iar", "iarrays.iar", ".iar",
                      "[2806] integer arrays not loaded/created",
                      "[2807] wrong arguments. usage: write [append|number] iarray \"file\"",
                      "virtual integer array"};
const Kind kSarray = {"sarray", "sarray.sar", "sarrays.sar", ".sar",
                      "[2810] string arrays not loaded/created",
                      "[2811] wrong arguments. usage: write [append|number] sarray \"file\"",
                      "virtual string array"};

void writeElements(FILE* f, const S_VAIIAY* a, bool number) {
  for (int i = 0; a->pt && i < a->size; i++) {
    if (number) std::fprintf(f, "%d %d\n", i + 1, a->pt[i]);
    else std::fprintf(f, "%d\n", a->pt[i]);
  }
}

void writeElements(FILE* f, const S_VASTAY* a, bool number) {
  for (int i = 0; a->pt && i < a->size; i++) {
    const char* s = a->pt[i] ? a->pt[i] : "";
    if (number) std::fprintf(f, "%d %s\n", i + 1, s);
    else std::fprintf(f, "%s\n", s);
  }
}

unsigned long long numbered(bool number) { return number ? static_cast<unsigned long long>(KF_number) : 0ULL; }

int show(const S_VAIIAY* a, bool number) { return shIarray(a, numbered(number)); }
// String arrays are shown quoted and escaped, as l_showSpecialChar asks.
int show(const S_VASTAY* a, bool number) { return shSarray(a, KF_full | numbered(number)); }

// A virtual array through the output channel: the file name and mode
// come from wr, the lines from the show writer.
template <typename R>
int writeVirtual(const R* a, const Kind& k) {
  bool number = gecmop(cm_number);
  if (!wr(WR_OPEN, "def", k.ext)) return 0;
  int ok = show(a, number);
  return wr(ok ? WR_CLOSE : WR_CLOSE_FAILED, k.virtualNoun, "the") != nullptr;
}

template <typename R>
int writeArrays(R* array, R* store, int n, int nSys, const Kind& k) {
  if (array && array->size == -1) return writeVirtual(array, k);
  const char* mode = gewrmo();
  std::vector<R*> all = userRecords(store, n, nSys);
  if (!array && all.empty()) return wrer("%s", k.notLoaded);
  const char* name = valueFileDefault(array, k.temporary, all.size(), all.empty() ? nullptr : all[0], k.several);
  if (const char* s = gecmst(nullptr)) name = s;
  bool number = gecmop(cm_number);
  if (n_cmar(-1) > 0) return wrer("%s", k.usage);
  std::string path = valueFilePath(name, k.ext);
  FILE* f = valueFileOpen(path, mode);
  if (!f) return 0;
  if (array) all.assign(1, array);
  for (const R* a : all) writeElements(f, a, number);
  valueFileClose(f, static_cast<int>(all.size()), k.noun, "s", mode, path);
  return 1;
}

// A string word that holds a shell variable (not a literal or a scratch
// copy, which have no name).
const S_VAST* stringVariable(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && !isbfcm(s) && s->name[0] ? s : nullptr;
}

}  // namespace valuetext

int wrIarray(S_VAIIAY* array) {
  return valuetext::writeArrays(array, sh->vaiiay, sh->nIarrays, sh->nSysIarrays, valuetext::kIarray);
}

int wrSarray(S_VASTAY* array) {
  return valuetext::writeArrays(array, sh->vastay, sh->nSarrays, sh->nSysSarrays, valuetext::kSarray);
}

int wrString(unsigned long long flags) {
  const char* mode = gewrmo();
  const char* text = gecmst("");
  const char* given = gecmfi(nullptr);
  bool raw = flags & WRSTRING_RAW_PATH;
  if (!given && !raw) return wrer("[2802] file name not specified");
  if (n_cmar(-1) > 0) return wrer("[2801] wrong arguments. usage: write [append] string \"file\"");
  std::string path = raw ? std::string(given ? given : "") : valueFilePath(given, ".html");
  // efopen reports an empty or unusable path.
  FILE* f = efopen(path.c_str(), mode);
  if (!f) return 0;
  std::fputs(text ? text : "", f);
  std::fclose(f);
  if (settingOn("l_info")) wrou(" Info> 1 string %s %s\n", wrmowd(mode), path.c_str());
  return 1;
}

int wrStringAll() {
  using namespace valuetext;
  const char* mode = gewrmo();
  const char* file = gelsst(nullptr);
  if (!file) return wrer("[2786] no file name provided");
  if (!looksLikeFileName(file)) {
    char shown[32];
    return wrer("[2787] string '%s' does not look like a file name", s_trim(shown, file, 29));
  }
  std::vector<const S_VAST*> strings;
  while (const S_CMWD* w = gecmar(WD_STRCONST))
    if (const S_VAST* s = stringVariable(w)) strings.push_back(s);
  if (strings.empty()) return wrer("[2788] wrong arguments. usage: write [append] string \"file\"");
  FILE* f = efopen(file, mode);
  if (!f) return 0;
  for (const S_VAST* s : strings) std::fprintf(f, "#>s %s\n%s\n", s->name, s->vu ? s->vu : "");
  std::fclose(f);
  int n = static_cast<int>(strings.size());
  if (settingOn("l_info")) wrou(" Info> %d string%s %s %s\n", n, n == 1 ? "" : "s", wrmowd(mode), file);
  return 1;
}

int wrPref(S_VAPREF* preference) {
  const char* mode = gewrmo();
  const char* path = gecmfi(nullptr);
  if (!preference || n_cmar(-1) > 0)
    return wrer("[2789] wrong arguments. usage: write [append] preference \"file\"");
  if (!path) return wrer("[2802] file name not specified");
  FILE* f = efopen(path, mode);
  if (!f) return 0;
  int c = preference->current;
  const char* current = c >= 0 && c < preference->nItems && preference->items[c] ? preference->items[c] : "";
  std::fprintf(f, "#>pre %s\n%s\n", preference->name, current);
  std::fclose(f);
  if (settingOn("l_info")) wrou(" Info> 1 preference %s %s\n", wrmowd(mode), path);
  return 1;
}
