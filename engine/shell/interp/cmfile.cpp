// Command sources: pushing texts and command files on the shell's input
// stack, reading a command file whole (deciphered when enciphered), the
// command-file search path and closing a source to resume the one below.
#include "engine/shell/interp/cmfile.h"

#include <sys/stat.h>  // for fstat
#include <unistd.h>    // for read, lseek, isatty

#include <climits>  // for INT_MAX
#include <cstdlib>  // for free
#include <cstring>  // for memset, memcmp, strlen, strrchr
#include <string>

#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/interrupt.h"  // for vkExitVEK
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/urladdr.h"  // for urlShown
#include "engine/util/vkalloc.h"

namespace {

const char* cmfileSetting(const char* name) {
  int type = WD_UNKNOWN;
  const S_VAST* var = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  if (!var || type != WD_STRING || !var->vu) return "";
  return var->vu;
}

bool cmfileDebugOn() {
  int type = WD_UNKNOWN;
  const S_VALO* lo = static_cast<const S_VALO*>(fnimnaValue("l_bug", &type));
  return lo && type == WD_LOGICAL && lo->value;
}

// Saves the current source and starts a cleared one. A source pushed while
// the current one is an automatic start-up script is one too: a page
// script cannot shed the mark by calling a file or pushing a text.
int pushSource() {
  if (sh->inputDepth > CMFI_MAX_DEPTH - 2) {
    wrer("[2681] too many open command files");
    return 0;
  }
  sh->inputFileStack[sh->inputDepth] = sh->inputFile;
  sh->inputSourceStack[sh->inputDepth] = sh->inputSource;
  int inherited = pageInput() ? CMFI_AUTO_STARTUP : 0;
  memset(&sh->inputSource, 0, sizeof sh->inputSource);
  sh->inputSource.lineMode = inherited;
  return 1;
}

void finishPush(FILE* stream) {
  sh->inputFile = stream;
  sh->inputDepth++;
}

void freeSourceTexts(S_CMFI* source) {
  for (int i = 0; i < CMFI_TEXTS && source->texts[i]; i++) {
    free(source->texts[i]);
    source->texts[i] = nullptr;
  }
  free(source->fileName);
  source->fileName = nullptr;
}

// Reads up to n bytes, retrying short reads; the count read or -1.
long readFully(int fd, char* to, long n) {
  long got = 0;
  while (got < n) {
    ssize_t k = read(fd, to + got, (size_t)(n - got));
    if (k < 0) return -1;
    if (k == 0) break;
    got += k;
  }
  return got;
}

void decipherBytes(char* bytes, long n) {
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start = 0, increment = 0;
  if (init_crypt(scriptCryptKey(), pairs, mask, &start, &increment))
    crypt_buffer(bytes, n, start, increment, pairs, mask);
}

bool isPipeStream(FILE* stream) {
  for (int i = 0; i < sh->nrfppi; i++)
    if (sh->fppi[i] == stream) return true;
  return false;
}

// Opens name, then name + ".vek" when withVek; the stream and the name
// opened in *found, or null. A name the gate refuses is not opened: it
// sets *refused and ends the search.
FILE* tryOpen(const std::string& name, bool withVek, std::string* found, bool* refused) {
  if (*refused) return nullptr;
  if (!pageMayRead(name.c_str())) {
    *refused = true;
    return nullptr;
  }
  if (FILE* fp = fmopen(name.c_str())) {
    *found = name;
    return fp;
  }
  if (!withVek) return nullptr;
  std::string vek = name + ".vek";
  if (!pageMayRead(vek.c_str())) {
    *refused = true;
    return nullptr;
  }
  if (FILE* fp = fmopen(vek.c_str())) {
    *found = vek;
    return fp;
  }
  return nullptr;
}

FILE* tryInDirectory(const char* dir, const char* path, bool withVek, std::string* found,
                     bool* refused) {
  if (!dir[0]) return nullptr;  // an unset directory is not the root
  std::string name = dir;
  if (name.back() != '/') name += '/';
  return tryOpen(name + path, withVek, found, refused);
}

}  // namespace

int oecmbf(char* text, int extraLine) {
  if (extraLine) {
    char* blank = msncpy("\n", -1);
    if (!blank) {
      free(text);
      return 0;
    }
    if (!oecmbf(blank, 0)) {
      free(text);
      return 0;
    }
  }
  if (!pushSource()) {
    free(text);
    return 0;
  }
  sh->inputSource.texts[0] = text;
  finishPush(stdin);
  return 1;
}

int oecmfif(FILE* stream, int decipher, const char* name) {
  if (!pushSource()) return 0;
  if (name) sh->inputSource.fileName = msncpy(name, -1);
  if (stream && stream != stdin) sh->inputSource.texts[0] = preprocessFile(stream, decipher);
  finishPush(stream);
  return 1;
}

int oecmfi(const char* path, int quiet) {
  if (!path || !finadiv(path, &sh->fina)) return 0;
  bool withVek = !sh->fina.ext[0];
  bool hasDir = sh->fina.dir[0] != 0;
  std::string found;
  bool refused = false;
  FILE* fp = tryOpen(path, withVek, &found, &refused);
  if (refused) return 0;
  if (!fp && hasDir) {
    wrer("[2679] could not open file  '%s'  for mode \"r\"", urlShown(path).c_str());
    return 0;
  }
  if (!fp) fp = tryInDirectory(cmfileSetting("s_userDir"), path, withVek, &found, &refused);
  if (!fp) fp = tryInDirectory(cmfileSetting("s_vekhome"), path, withVek, &found, &refused);
  if (refused) return 0;
  if (!fp) {
    if (quiet) return 1;
    wrer("[2680] could not open file '%s'  for mode \"r\"", urlShown(path).c_str());
    return 0;
  }
  int decipher = finadiv(found.c_str(), &sh->fina) && strcmp(sh->fina.ext, ".e") == 0;
  if (!oecmfif(fp, decipher, path)) {
    fpclose(fp);
    wrer("[2679] could not open file  '%s'  for mode \"r\"", urlShown(path).c_str());
    return 0;
  }
  snprintf(sh->lastScript, sizeof sh->lastScript, "%s", found.c_str());
  return 1;
}

char* preprocessFile(FILE* stream, int decipher) {
  if (!stream) return nullptr;
  int fd = fileno(stream);
  struct stat st;
  // A pipe has no size and cannot be rewound: its lines are read from the
  // stream itself. Offsets into a text are 32-bit.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  if (st.st_size < 0 || st.st_size > INT_MAX - 2) return nullptr;
  long size = (long)st.st_size;
  char* text = static_cast<char*>(vkNNew(1, size + 2, "char", "../vksh", 1118));
  if (!text) return nullptr;  // reported; vkNNew set sh->noMemory
  if (lseek(fd, 0, SEEK_SET) < 0) {
    free(text);
    return nullptr;
  }
  long n = readFully(fd, text, size < 4 ? size : 4);
  if (n < 0) {
    free(text);
    return nullptr;
  }
  if (n == 4 && memcmp(text, MCRYPT_SIGNATURE, 4) == 0) {
    n = readFully(fd, text, size - 4);
    if (n < 0) n = 0;
    decipherBytes(text, n);
  } else {
    n = (lseek(fd, 0, SEEK_SET) < 0) ? -1 : readFully(fd, text, size);
    if (n < 0) {
      free(text);
      return nullptr;
    }
    if (decipher) decipherBytes(text, n);
  }
  text[n] = '\n';
  text[n + 1] = 0;
  lseek(fd, 0, SEEK_SET);
  fseek(stream, 0, SEEK_SET);
  return text;
}

int czcmfi() {
  // A goto or macro-definition search ends with its source; the lines
  // read next are run again unless an open block is inactive.
  sh->skipMode = 0;
  recomputeEvaluating();
  int before = sh->inputDepth;
  if (sh->inputDepth > 0) sh->inputDepth--;
  if (sh->inputFile && sh->inputFile != stdin) fpclose(sh->inputFile);
  sh->inputFile = nullptr;
  freeSourceTexts(&sh->inputSource);
  if (cmfileDebugOn()) wrou("file closed. file nesting =%d\n", sh->inputDepth);
  if (before > 0) {
    sh->inputFile = sh->inputFileStack[sh->inputDepth];
    sh->inputSource = sh->inputSourceStack[sh->inputDepth];
  } else {
    memset(&sh->inputSource, 0, sizeof sh->inputSource);
    sh->inputFile = stdin;
  }
  if (sh->inputFile == stdin && !sh->inputSource.texts[sh->inputSource.textLevel] &&
      !isatty(0))
    vkExitVEK(0);
  return 1;
}

void freeInputStack() {
  if (!sh) return;
  // The name table may be gone already: close quietly. Filter streams are
  // left to closeFilterPipes, which runs next.
  for (;;) {
    if (sh->inputFile && sh->inputFile != stdin && !isPipeStream(sh->inputFile))
      fclose(sh->inputFile);
    freeSourceTexts(&sh->inputSource);
    if (sh->inputDepth <= 0) break;
    sh->inputDepth--;
    sh->inputFile = sh->inputFileStack[sh->inputDepth];
    sh->inputSource = sh->inputSourceStack[sh->inputDepth];
  }
  memset(&sh->inputSource, 0, sizeof sh->inputSource);
  sh->inputFile = stdin;
  freeSourceTexts(&sh->terminalSource);
  memset(&sh->terminalSource, 0, sizeof sh->terminalSource);
}

int oecmmacro(const char* text) {
  if (!text || fnimna(text, nullptr) != WD_MACRO) return 0;
  std::string line = std::string(text) + "\n";
  char* copy = msncpy(line.c_str(), -1);
  return copy ? oecmbf(copy, 0) : 0;
}

int getVekPathFromVekFileName(const char* name) {
  if (!name || !name[0]) return 0;
  const char* slash = strrchr(name, '/');
  const char* back = strrchr(name, '\\');
  const char* last = slash > back ? slash : back;
  if (!last) {
    getvekhome(".");
    return 1;
  }
  std::string dir(name, (size_t)(last - name));
  getvekhome(dir.c_str());
  return 1;
}
