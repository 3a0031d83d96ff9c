// File-name records: splitting a name into its parts once per command,
// rebuilding it with default directory and extension, replacing an
// extension, and the FILTER suffixes that mark compressed files.
#include "engine/shell/interp/filenames.h"

#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>

#include "engine/objects/commands/pipes.h"  // for rdPipe
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"  // for countLines

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Position of the last "." of text[0, end) that comes after every
// separator, or -1.
long lastDot(const char* text, long end) {
  // Scans backward and gives up at the first separator, so a dot in a directory name is no
  // extension: "runs.d/model" gives -1.
  for (long i = end - 1; i >= 0; i--) {
    if (text[i] == '.') return i;
    if (isSeparator(text[i])) return -1;
  }
  return -1;
}

// A scratch copy of n characters of text.

// True when the FILTER table has a string member for suffix.
bool isFilterSuffix(const char* suffix) {
  const char* command;
  for (int k = 0; const char* s = filterSuffix(k, &command); k++)
    if (strcmp(s, suffix) == 0) return true;
  return false;
}

const char* emptyText() { return sh->emptyText ? sh->emptyText : ""; }

}  // namespace

// A member's variable is named after the table plus the suffix, as in "FILTER.gz", so the text
// after the first six characters is the suffix with its dot.
const char* filterSuffix(int k, const char** command) {
  int type = WD_UNKNOWN;
  const S_VATB* table = static_cast<const S_VATB*>(fnimnaValue("FILTER", &type));
  if (!table || type != WD_TABLE || !table->tb || !table->tbty || k < 0) return nullptr;
  int members = table->nCol + table->nHeader;
  for (int i = 0; i < members; i++) {
    if (table->tbty[i] != WD_STRCONST) continue;
    const S_VAST* var = static_cast<const S_VAST*>(table->tb[i]);
    if (!var || strncmp(var->name, "FILTER", 6) != 0) continue;
    // k falls only for members that passed the tests above, so it numbers the string members and
    // not the table's slots.
    if (k-- > 0) continue;
    if (command) *command = var->vu ? var->vu : "";
    return var->name + 6;
  }
  return nullptr;
}

// Works from the end of the name to its start. With ".gz" in the FILTER table, "/data/a.pdb.gz"
// yields comp ".gz", ext ".pdb", base "a" and dir "/data/". After a failed allocation the record
// may be only partly filled.
int finadiv(const char* name, S_FINA* fina) {
  if (!name) name = "";
  long n = static_cast<long>(strlen(name));
  char* text = scratchCopy(name, n);
  if (!text) return 0;
  fina->full[0] = 0;
  fina->comp = emptyText();
  long dot = lastDot(text, n);
  long end = n;  // end of the part before the extension's dot
  if (dot >= 0) {
    end = dot;
    if (isFilterSuffix(text + dot)) {
      fina->comp = text + dot;
      // The name is shortened by the filter suffix and searched again for the real extension.
      // "a.gz" has no second dot, so its extension is empty and its base is "a".
      n = dot;
      dot = lastDot(text, n);
      end = dot >= 0 ? dot : n;
    }
  }
  // The extension needs its own copy, because text still runs on through the filter suffix: text +
  // dot would read ".pdb.gz".
  char* ext = dot >= 0 ? scratchCopy(text + dot, n - dot) : nullptr;
  if (dot >= 0 && !ext) return 0;
  fina->ext = ext ? ext : emptyText();
  if (settingOn("l_bug")) wrou(" finadiv> ex=%s, comp=%s\n", fina->ext, fina->comp);
  // Moves back to just after the last separator; 0 means there is no directory. The directory part
  // keeps its closing separator, which finacat relies on.
  long start = end;
  while (start > 0 && !isSeparator(text[start - 1])) start--;
  char* base = scratchCopy(text + start, end - start);
  if (!base) return 0;
  fina->base = base;
  if (start == 0) {
    fina->dir = emptyText();
  } else {
    char* dir = scratchCopy(text, start);
    if (!dir) return 0;
    fina->dir = dir;
  }
  return 1;
}

char* finacat(S_FINA* fina, const char* dir, const char* ext) {
  const char* d = fina->dir && fina->dir[0] ? fina->dir : (dir ? dir : "");
  size_t dl = strlen(d);
  // Compares pointers, not texts: only a default directory may need a slash. Default "/tmp" with
  // base "a" and extension ".pdb" gives "/tmp/a.pdb".
  const char* slash = (d != fina->dir && dl > 0 && d[dl - 1] != '/') ? "/" : "";
  const char* e = fina->ext && fina->ext[0] ? fina->ext : (ext ? ext : fina->ext);
  // A result too long for the buffer is cut short without a message.
  snprintf(fina->full, sizeof fina->full, "%s%s%s%s%s", d, slash,
           fina->base ? fina->base : "", e ? e : "", fina->comp ? fina->comp : "");
  return fina->full;
}

const char* adfiex(const char* name, const char* ext) {
  static char result[1024];
  if (!name) name = "";
  if (!ext) ext = "";
  size_t n = strlen(name);
  // This return comes before finadiv, so sh->fina still describes an earlier name.
  if (n > 1022) return name;
  memcpy(result, name, n + 1);
  long dot = lastDot(result, static_cast<long>(n));
  size_t keep = dot >= 0 ? static_cast<size_t>(dot) : n;
  // Only a replaced extension is reported: with ".pdb", "a.ent" becomes "a.pdb" after a warning,
  // while plain "a" becomes "a.pdb" quietly.
  if (dot >= 0 && strcmp(result + dot, ext) != 0 && settingOn("l_warn"))
    wrwarn(" Warning> [330] unexpected file extension %s: replaced by %s\n",
           result + dot, ext);
  if (dot < 0 || strcmp(result + dot, ext) != 0) {
    if (keep + strlen(ext) >= sizeof result) return name;
    strcpy(result + keep, ext);
  }
  finadiv(result, &sh->fina);
  return result;
}

const char* gefiex(const char* name) {
  // Starting at the second character keeps ".profile" from having an extension. Separators are not
  // examined, unlike in split_filename.
  const char* dot = name[0] ? strrchr(name + 1, '.') : nullptr;
  return dot ? dot + 1 : name + strlen(name);
}

const char* split_filename(const char* name) {
  if (!name || !name[0]) return nullptr;
  const char* start = name + 1;
  for (const char* p = name + 1; *p; p++)
    if (isSeparator(*p)) start = p + 1;
  const char* dot = strrchr(start, '.');
  return dot ? dot + 1 : nullptr;
}

// ---- shell command output as the input buffer -------------------------------

char* uopen(const char* command, unsigned long long flags) {
  // The old buffer is dropped before the command runs, so a failure leaves no input buffer rather
  // than stale text.
  std::free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = sh->gbfinl = 0;
  long long length = 0;
  if (!rdPipe(command, &sh->gbfibf, &length, 0)) return nullptr;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", "PIPE");
  // length includes the terminating zero, so a value below 2 means the command printed nothing and
  // there are no lines to count.
  if (length < 2) {
    sh->gbfinl = 0;
    sh->gbfiln = 1;
  } else {
    sh->gbfiln = length - 1;  // the terminating zero is not content
    if (flags & (kUopenBinary | kUopenExact)) {
      sh->gbfinl = 0;
    } else {
      // countLines receives the length by address and may change it, so gbfiln is taken back from
      // n afterwards.
      long long n = sh->gbfiln;
      long long lines = countLines(sh->gbfibf, &n, sh->gbfina);
      if (lines < 0) {
        std::free(sh->gbfibf);
        sh->gbfibf = nullptr;
        sh->gbfiln = 0;
        return nullptr;
      }
      sh->gbfiln = n;
      sh->gbfinl = lines;
    }
  }
  sh->gbfipo = sh->gbfibf;
  return sh->gbfipo;
}
