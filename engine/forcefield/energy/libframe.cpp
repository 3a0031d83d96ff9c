// The reading frame shared by the parameter readers. Each reader pushes the
// line buffer it finds and installs its own; its close frees only its own
// buffer and pops the one found, so readers nest (a library loaded while
// another text is read) and a reader that fails before installing a buffer
// never frees its caller's.
#include "engine/forcefield/energy/libframe.h"

#include <sys/mman.h>  // for madvise

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // for malloc, free
#include <cstring>
#include <string>

#include "base/io/heapthresholds.h"  // for pagesResident

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace libframe {

const unsigned long long kCloseError = 1ULL << 61;

int push(const char* label) {
  if (sh->nLineBufs >= S_VKSHELL_::FF_LINEBUF_DEPTH)
    return wrer("[2796] parameter readers nested too deeply");
  S_VKSHELL_::S_LINEBUF& b = sh->lineBufs[sh->nLineBufs++];
  b.bf = sh->gbfibf;
  b.po = sh->gbfipo;
  b.ln = sh->gbfiln;
  b.nl = sh->gbfinl;
  std::memcpy(b.na, sh->gbfina, sizeof b.na);
  b.label = sh->ffLabel;
  sh->ffLabel = label;
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = sh->gbfinl = 0;
  return 1;
}

// Frees whatever the reader left installed and puts back the buffer found.
void pop() {
  if (sh->nLineBufs <= 0) return;
  free(sh->gbfibf);
  S_VKSHELL_::S_LINEBUF& b = sh->lineBufs[--sh->nLineBufs];
  sh->gbfibf = b.bf;
  sh->gbfipo = b.po;
  sh->gbfiln = b.ln;
  sh->gbfinl = b.nl;
  std::memcpy(sh->gbfina, b.na, sizeof b.na);
  sh->ffLabel = b.label;
}

// A copy of a large text is written over its whole length at once: its
// pages are mapped in one call instead of faulting in one by one (the
// residue text of start-up is some sixty pages, each fault a few
// microseconds).
void populate(char* p, size_t n) {
#ifdef MADV_POPULATE_WRITE
  const uintptr_t page = 4096;
  if (n < 16 * page) return;
  uintptr_t from = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (to > from && !pagesResident(from, to)) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace libframe

int ffOpenText(const char* text, const char* label) {
  if (!libframe::push(label)) return 0;
  long long n = static_cast<long long>(std::strlen(text));
  char* copy = static_cast<char*>(malloc(n + 1));
  if (!copy) {
    libframe::pop();
    return wrer("[1816] %s in ffOpenText", NOMORE_MESSAGE[0]);
  }
  libframe::populate(copy, static_cast<size_t>(n) + 1);
  std::memcpy(copy, text, n + 1);
  long long lines = countLines(copy, &n, label);
  if (lines < 0) {
    free(copy);
    libframe::pop();
    return 0;
  }
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = n;
  sh->gbfinl = lines;
  return 1;
}

int ffOpenFile(const char* path) {
  if (!pageMayRead(path)) return 0;
  if (!libframe::push(nullptr)) return 0;
  if (!bopen(0, path)) {
    libframe::pop();
    return 0;
  }
  sh->ffLabel = sh->gbfina;
  return 1;
}

int ffClose(int error, const char* format, ...) {
  std::string text;
  if (format) {
    va_list args;
    va_start(args, format);
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n >= static_cast<int>(sizeof small)) {
      text.resize(static_cast<size_t>(n) + 1);
      std::vsnprintf(&text[0], text.size(), format, args);
      text.resize(static_cast<size_t>(n));
    } else if (n > 0) {
      text = small;
    }
    va_end(args);
  }
  int r = bclose(error ? libframe::kCloseError : 0, format ? "%s" : nullptr, text.c_str());
  // bclose freed the reader's buffer; nothing is left for pop to free.
  libframe::pop();
  return error ? 0 : r;
}

const char* ffLabel() { return sh->ffLabel ? sh->ffLabel : sh->gbfina; }

char* ffLine(int* lineNo) {
  char* line = bgets();
  if (line) ++*lineNo;
  return line;
}

int ffRecord(const char* line, const char* keyword) {
  return std::strncmp(line, keyword, std::strlen(keyword)) == 0;
}

const char* ffString(const char* name, const char* fallback) {
  int type = 0;
  const S_VAST* v = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  if (!v || type != WD_STRING) return fallback;
  return v->vu ? v->vu : "";
}

double* ffReal(const char* name) {
  int type = 0;
  S_VADB* v = static_cast<S_VADB*>(fnimnaValue(name, &type));
  return v && type == WD_REAL ? &v->value : nullptr;
}

const char* ffLibName(const char* setting) { return s_lib1(ffString(setting, "vek")); }
