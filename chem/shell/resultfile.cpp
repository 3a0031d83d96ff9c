// SD result files of library enumeration and reactions. A name the engine
// picks is never an existing file: the numbers are tried in order and each
// file is created with O_EXCL, so a later run cannot overwrite an earlier
// result, and the full path is printed so that the user finds it. The
// stream keeps its own buffer because every failure must reach finish: a
// short write, the last flush and the close all count.
#include "chem/shell/resultfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>  // for PRIu64
#include <climits>
#include <cstring>

#include "base/values/kivstring.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/util/filehelp.h"  // openNew
#include "engine/util/urladdr.h"

namespace resultfile_cpp {

const size_t kBuffer = 1 << 16;
const int kMaxNumber = 99999;  // enum1.sdf ... enum99999.sdf

// The directory a chosen name goes into, with a trailing "/": page input
// writes only in its private directory; otherwise the working directory.
std::string outputDirectory() {
  if (pageInput()) return pagePrivateDir();
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) return "";
  std::string dir = here;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The first free dir + prefix + n + ".sdf", created exclusively: its
// descriptor with the path in *path, or -1 (errno set).
int createNumbered(const std::string& dir, const char* prefix, std::string* path) {
  for (int n = 1; n <= kMaxNumber; ++n) {
    *path = dir + prefix + std::to_string(n) + ".sdf";
    int fd = openNew(path->c_str());
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int openGiven(const char* path) {
  return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace resultfile_cpp

long long enumerationMemoryLimit() {
  long long limit = settingInteger("GUI.enumerationMemoryLimit", 40000);
  return limit < 0 ? 0 : limit;
}

SdResultFile::SdResultFile(int fd, const std::string& path)
    : KivOut(-1, 0), path_(path), file_(fd), error_(fd < 0 ? EBADF : 0) {
  pending_.reserve(resultfile_cpp::kBuffer);
}

SdResultFile::~SdResultFile() {
  if (file_ >= 0) ::close(file_);
}

bool SdResultFile::flush() {
  size_t done = 0;
  while (!error_ && done < pending_.size()) {
    ssize_t r = ::write(file_, pending_.data() + done, pending_.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) error_ = r < 0 ? errno : EIO;
    else done += size_t(r);
  }
  pending_.clear();
  return !error_;
}

int SdResultFile::write(const void* p, int n) {
  if (n < 0 || (!p && n > 0)) return -1;
  if (error_) return -1;
  pending_.append(static_cast<const char*>(p), size_t(n));
  if (pending_.size() >= resultfile_cpp::kBuffer && !flush()) return -1;
  return n;
}

int SdResultFile::write(char c) { return write(&c, 1); }

int SdResultFile::finish() {
  flush();
  if (file_ >= 0 && ::close(file_) != 0 && !error_) error_ = errno;
  file_ = -1;
  if (!error_) return 1;
  wrer("[3180] could not write file  %s (%s)", path_.c_str(), std::strerror(error_));
  return 0;
}

int openResultFile(const char* prefix, uint64_t total, KivString& name, SdResultFile** out) {
  using namespace resultfile_cpp;
  *out = nullptr;
  std::string path;
  int fd;
  if (!name.isEmpty()) {
    path = name.c_str();
    // A page's plain file name goes into the page's private directory.
    if (pageInput() && path.find('/') == std::string::npos) {
      if (!pageMayName(path.c_str())) return 0;
      path = pagePrivateDir() + path;
      name = KivString(path.c_str());
    }
    if (!pageMayWrite(path.c_str())) return 0;
    fd = openGiven(path.c_str());
  } else {
    long long limit = enumerationMemoryLimit();
    if (total <= uint64_t(limit)) return 1;
    std::string dir = outputDirectory();
    if (pageInput() && dir.empty()) return wrer(PAGE_WRITE_REFUSED, urlShown(prefix).c_str());
    fd = createNumbered(dir, prefix, &path);
    // The number came from this engine, the directory from the gate's own
    // answer; the question is asked all the same, as for every write.
    if (fd >= 0 && !pageMayWrite(path.c_str())) {
      ::close(fd);
      unlink(path.c_str());
      return 0;
    }
    if (fd >= 0) {
      name = KivString(path.c_str());
      if (settingOn("l_warn"))
        wrou(" Warning> result size %" PRIu64 " exceeds %lld compounds. Setting output to file '%s'\n",
             total, limit, path.c_str());
    }
  }
  if (fd < 0) {
    int e = errno;
    return wrer("[3180] could not open file  %s  for mode \"%s\" (%s)", path.c_str(), "w",
                std::strerror(e));
  }
  *out = new SdResultFile(fd, path);
  return 1;
}
