// The common opener vkuopen and the fixed order in which a file-name record
// is tried with a default directory and extension. Page input reads no
// local file the page gate does not admit, runs no command and fetches no
// address; a refused name is reported once, as the gate words it.
#include "engine/functions/text/fileopen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/dirpaths.h"
#include "engine/functions/text/recstream.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"

namespace {

const char kNoMemory[] = "*** NO MORE MEMORY, COMMAND FAILED ***";

// The first name the page gate refused during the current vkuopen.
std::string g_refused;

// The parts of a record, put back before each attempt (a load re-splits
// the shell's record from the name it tried).
struct S_FINAPARTS {
  const char *dir, *base, *ext, *comp;
};

S_FINAPARTS saveParts(const S_FINA* f) { return {f->dir, f->base, f->ext, f->comp}; }

void restoreParts(S_FINA* f, const S_FINAPARTS& p) {
  f->dir = p.dir;
  f->base = p.base;
  f->ext = p.ext;
  f->comp = p.comp;
}

bool givenText(const char* text) { return text && *text; }

// One attempt: the joined name loaded whole (range: bmopen_frto). Local
// names and the filter candidate bmopen chose are put to the page gate.
char* loadName(const std::string& name, bool binary, const char* pattern, bool range, int first,
               int last) {
  if (urlIsURL(name.c_str())) {
    if (!pageMayFetch(name.c_str())) return nullptr;
  } else if (!pageMayReadQuietly(name.c_str())) {
    if (g_refused.empty()) g_refused = name;
    return nullptr;
  }
  // The loader installs without freeing: the old contents go first.
  free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = sh->gbfinl = 0;
  char* r = range ? bmopen_frto(binary, name.c_str(), pattern, first, last)
                  : bmopen(binary, name.c_str(), pattern);
  if (r && sh->fina.full[0] && !pageMayReadQuietly(sh->fina.full)) {
    if (g_refused.empty()) g_refused = sh->fina.full;
    free(sh->gbfibf);
    sh->gbfibf = sh->gbfipo = nullptr;
    sh->gbfiln = sh->gbfinl = 0;
    return nullptr;
  }
  if (r && !sh->fina.full[0]) snprintf(sh->fina.full, sizeof sh->fina.full, "%s", name.c_str());
  return r;
}

// Text given with input= as the buffer, named "STRING".
char* inputText(const char* text, unsigned long long flags, const char* kind) {
  size_t n = strlen(text);
  char* copy = static_cast<char*>(malloc(n + 1));
  if (!copy) {
    wrer("[2777] %s in vkuopen", kNoMemory);
    return nullptr;
  }
  memcpy(copy, text, n + 1);
  free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = static_cast<long long>(n);
  const char* base = makeVekName(kind ? kind : "def", -1, MKNAME_VALID | MKNAME_UNIQUE);
  const char* kept = scratchCopy(base, strlen(base));
  sh->fina.base = kept ? kept : "";
  snprintf(sh->gbfina, sizeof sh->gbfina, "STRING");
  if (flags & UOPEN_RAW_TEXT) {
    sh->gbfinl = 0;
  } else {
    long long len = sh->gbfiln;
    sh->gbfinl = countLines(copy, &len, sh->gbfina);
    if (sh->gbfinl >= 0) sh->gbfiln = len;
  }
  return sh->gbfipo = sh->gbfibf;
}

// The output of the unix word's command as the buffer.
char* pipeText(unsigned long long flags, const char* name, const char* kind) {
  S_CMWD* w = fncmar(0, cm_unix);
  const char* command = w && w->value ? static_cast<const char*>(w->value) : "";
  std::string text = command;
  gecmop(cm_unix);
  if (!uopen(text.c_str(), flags & (UOPEN_BINARY | UOPEN_RAW_TEXT))) {
    if (kind) wrer("[2778]_ failed to read %s from pipe", kind);
    return nullptr;
  }
  sh->fina.base = name ? name : "PIPE";
  return sh->gbfibf;
}

// The line range of limit= given as an integer array.
void lineRange(int* first, int* last) {
  S_CMWD* w = geopar(cm_limit, WD_IARRAYCONST);
  const S_VAIIAY* a = w ? static_cast<const S_VAIIAY*>(w->value) : nullptr;
  if (!a || a->size < 1 || !a->pt) return;
  *first = a->pt[0] - 1;
  *last = a->size == 1 ? -1 : a->pt[1] - 1;
}

}  // namespace

KivString finacat_safe(S_FINA* fina, const char* dir, const char* ext) {
  std::string s;
  const char* own = fina->dir ? fina->dir : "";
  if (!dir || *own) {
    s = own;
  } else {
    s = dir;
    if (!s.empty() && s.back() != '/') s += '/';
  }
  s += fina->base ? fina->base : "";
  const char* ownExt = fina->ext ? fina->ext : "";
  s += ext && !*ownExt ? ext : ownExt;
  if (fina->comp) s += fina->comp;
  snprintf(fina->full, 1023, "%s", s.c_str());
  return KivString(s.c_str(), static_cast<int>(s.size()));
}

char* vkopen_frto(unsigned long long flags, S_FINA* fina, const char* dir, const char* ext,
                  const char* pattern, int first, int last) {
  bool binary = (flags & UOPEN_BINARY) != 0;
  S_FINAPARTS parts = saveParts(fina);
  auto joined = [&](const char* d, const char* e) {
    restoreParts(fina, parts);
    return std::string(finacat_safe(fina, d, e).c_str());
  };
  auto whole = [&](const std::string& n, const char* pat) {
    return loadName(n, binary, pat, false, 0, -1);
  };
  auto local = [&](const char* d, const char* e) {
    return loadName(joined(d, e), binary, pattern, true, first, last);
  };
  char* r = nullptr;
  if (urlIsURL(parts.dir)) {
    if (ext && (!strcmp(ext, ".ent") || !strcmp(ext, ".pdb"))) {
      if (!(r = whole(joined(nullptr, ext), pattern))) {
        if (sh->connectFailed) {
          sh->connectFailed = 0;
        } else {
          r = whole(joined(nullptr, nullptr), nullptr);
        }
      }
    } else if (!(r = whole(parts.dir, pattern)) && givenText(ext)) {
      r = whole(joined(nullptr, ext), pattern);
    }
  } else if (urlIsURL(dir)) {
    if (!(r = whole(joined(dir, nullptr), pattern)) && givenText(ext) &&
        !(r = whole(joined(dir, ext), pattern)))
      r = whole(joined(nullptr, ext), pattern);
  } else {
    if (!givenText(dir) && !givenText(ext)) r = local(nullptr, nullptr);
    if (!r && givenText(ext)) r = local(nullptr, ext);
    if (!r && givenText(dir) && !(r = local(dir, nullptr)) && givenText(ext)) r = local(dir, ext);
  }
  if (!r) restoreParts(fina, parts);
  return r;
}

char* vkopen(unsigned long long flags, S_FINA* fina, const char* dir, const char* ext,
             const char* pattern) {
  return vkopen_frto(flags, fina, dir, ext, pattern, 0, -1);
}

char* dual_open(unsigned long long flags, S_FINA* fina, const char* dir, const char* ext,
                const char* pattern) {
  if (flags & UOPEN_BUFFER) return vkopen(flags, fina, dir, ext, pattern);
  return reinterpret_cast<char*>(fimopen(fina, dir, ext));
}

char* vkuopen(unsigned long long flags, const char* name, const char* dir, const char* ext,
              const char* ext2, const char* kind) {
  if (!sh) return nullptr;
  sh->rowPipe = 0;
  bool options = !(flags & UOPEN_NO_OPTIONS);
  int fromStdin = 0, limit = -1;
  const char* sep1 = "$$$$\n";
  const char* sep2 = "$$$$\r\n";
  bool streams = false;
  if (options) {
    fromStdin = gecmop(cm_stdin);
    if (flags & (UOPEN_SEPARATOR | UOPEN_RECORDS)) limit = geopii1(cm_limit, -1);
    if (flags & UOPEN_SEPARATOR) {
      sep1 = ext2;
      sep2 = nullptr;
    }
    streams = fromStdin || limit != -1;
  }
  if (sh->sectionMode) {
    sh->fina.base = sh->sectionName ? sh->sectionName : "";
    return sh->gbfibf;
  }
  if (streams) return recordStream(flags, name, limit, sep1, sep2, fromStdin);
  if (options) {
    if (const char* text = geopst(cm_input)) return inputText(text, flags, kind);
    if (fncmop(cm_unix)) return pipeText(flags, name, kind);
  }
  const char* pattern = geopst(cm_pattern);
  int first = 0, last = -1;
  if (flags & UOPEN_LINE_RANGE) lineRange(&first, &last);
  if (!name) {
    wrer("[4094] file or index not specified");
    return nullptr;
  }
  // The name may lie in the contents that a load replaces.
  const std::string given = name;
  name = given.c_str();
  if (urlIsURL(name)) {
    if (!finadiv("", &sh->fina)) return nullptr;
    sh->fina.dir = name;
  } else if (!finadiv(name, &sh->fina)) {
    return nullptr;
  }
  g_refused.clear();
  char* r = vkopen_frto(flags, &sh->fina, dir, ext, pattern, first, last);
  const char* message = "[2779] %s \"%s\" not found";
  // Under UOPEN_SEPARATOR the fifth argument is the separator, no extension.
  if (flags & UOPEN_SEPARATOR) ext2 = nullptr;
  if (!r && ext2) {
    r = vkopen_frto(flags, &sh->fina, dir, *ext2 ? ext2 : nullptr, pattern, first, last);
    message = *ext2 ? "[2780] %s \"%s\" not found" : "[2781] %s \"%s\" not found";
  }
  if (r) return r;
  // Page input is told the gate's answer, never whether the file exists.
  if (!g_refused.empty()) {
    std::string refused;
    refused.swap(g_refused);
    pageMayRead(refused.c_str());
  } else if (kind) {
    wrer(message, kind, urlShown(name).c_str());
  }
  return nullptr;
}
