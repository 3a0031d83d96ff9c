// File helpers: efopen with the overwrite question and the page gate,
// numbered temporary names, exclusive creation of downloads, sizes, times
// and dates of files; the shell's own current directory.
#include "engine/util/filehelp.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>    // for ctime_r
#include <unistd.h>

#include <cstdlib>  // for realpath, free
#include <cstring>

#include "base/io/kivdir.h"  // for fileNameStartPosition
#include "base/values/kivstring.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/lineedit_services.h"  // for confirmOver
#include "engine/util/urladdr.h"            // for urlShown

namespace {

// Nine digits keep the largest number, 999999999, within the int that tmpFileName formats; 1000
// numbers are what "%03d" shows in three digits.
enum { MAX_TEMP_X = 9, DOWNLOAD_NUMBERS = 1000 };

// "r+" counts as writing too, since it can change the file.
bool writingMode(const char* mode) {
  return strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+');
}

}  // namespace

namespace {

// While a shell's own directory is the process's: the directory it was
// before, given back when a shell without one becomes current.
bool shellOwned = false;
std::string before;

// Has to run before chdir. Once a shell's directory is in force, the saved one must stay, or it
// would be replaced by that shell's own. If getcwd fails, the saved path is empty and nothing is
// given back later.
void keepBefore() {
  if (shellOwned) return;
  char* d = getcwd(nullptr, 0);
  before = d ? d : "";
  free(d);
}

}  // namespace

// Returns 1 on success. On 0 the process directory and workDir are unchanged.
int setShellDirectory(const char* dir) {
  if (!sh || !dir) return 0;
  struct stat st;
  if (stat(dir, &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) {
    // stat succeeded here, so errno has to be set by hand.
    errno = ENOTDIR;
    return 0;
  }
  // The absolute path lets enterShellDirectory return to it from whatever directory the process is
  // in by then.
  char* real = realpath(dir, nullptr);
  if (!real) return 0;
  const size_t n = strlen(real);
  // Two bytes beyond the path: the closing slash and the NUL.
  if (n + 2 > sizeof sh->workDir) {
    free(real);
    errno = ENAMETOOLONG;
    return 0;
  }
  keepBefore();
  if (chdir(real) != 0) {
    free(real);
    return 0;
  }
  shellOwned = true;
  memcpy(sh->workDir, real, n + 1);
  // The root directory already ends in a slash and gets no second one.
  if (n == 0 || real[n - 1] != '/') memcpy(sh->workDir + n, "/", 2);
  free(real);
  return 1;
}

// Makes the process directory follow the current shell. If its workDir can no longer be entered,
// the shell is treated as one without a directory.
void enterShellDirectory() {
  if (sh && sh->workDir[0]) {
    keepBefore();
    if (chdir(sh->workDir) == 0) {
      shellOwned = true;
      return;
    }
    sh->workDir[0] = 0;  // the directory went away meanwhile
  }
  if (!shellOwned) return;
  shellOwned = false;
  if (!before.empty() && chdir(before.c_str()) != 0) return;
}

// The gate comes before the question, and the question before fopen64, because opening with "w"
// empties an existing file at once. Appending and "r+" are not asked about. Only a failed open is
// reported here.
FILE* efopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  if (writingMode(mode) ? !pageMayWrite(path) : !pageMayOpen(path)) return nullptr;
  if (mode[0] == 'w' && !confirmOver(path)) return nullptr;
  FILE* f = fopen64(path, mode);
  if (!f) wrer("[3180] could not open file  %s  for mode \"%s\"", urlShown(path).c_str(), mode);
  return f;
}

// Replaces the X characters of the file name, not those of its directories, with the first number
// whose path stat cannot find. "tXX" tries t00 to t99. The path is changed in place and no file is
// created; null means more than nine X or no free number.
char* tmpFileName(char* path) {
  if (!path) return nullptr;
  int start = KivDir::fileNameStartPosition(KivString(path));
  if (start < 0) start = 0;
  int xs[MAX_TEMP_X];
  int k = 0;
  for (int i = start; path[i]; i++) {
    if (path[i] != 'X') continue;
    if (k == MAX_TEMP_X) return nullptr;
    xs[k++] = i;
  }
  long long limit = 1;
  for (int i = 0; i < k; i++) limit *= 10;
  char format[16], digits[16];
  // Three X make the format "%03d".
  snprintf(format, sizeof format, "%%0%dd", k);
  for (long long n = 0; n < limit; n++) {
    if (k) snprintf(digits, sizeof digits, format, static_cast<int>(n));
    for (int i = 0; i < k; i++) path[xs[i]] = digits[i];
    if (sizeofFile(path) == -1) return path;
  }
  return nullptr;
}

// O_EXCL makes an existing name fail with EEXIST, which openDownload relies on to go on to the
// next number. The caller owns the descriptor.
int openNew(const char* path) {
  if (!path) return -1;
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int openDownload(const char* dir, const char* prefix, std::string* name) {
  for (int n = 0; n < DOWNLOAD_NUMBERS; n++) {
    char digits[8];
    snprintf(digits, sizeof digits, "%03d", n);
    *name = std::string(dir ? dir : "") + prefix + digits;
    int fd = openNew(name->c_str());
    // Any error other than a taken name ends the search, with errno left as open set it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// -1 keeps a failed stat apart from an empty file, which gives 0.
long long sizeofFile(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

long long timeStamp(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
}

long long timeStampi(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
}

// The text lives in a static buffer that the next successful call overwrites.
const char* dateofFile(const char* path) {
  static char text[64];
  struct stat st;
  if (!path || stat(path, &st) != 0) return "(?)";
  time_t t = st.st_mtime;
  char full[32];
  if (!ctime_r(&t, full) || strlen(full) < 5) return "(?)";
  full[strcspn(full, "\n")] = 0;
  snprintf(text, sizeof text, "%s", full + 4);  // past "Wed "
  return text;
}
