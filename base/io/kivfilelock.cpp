// KivFileLock: the hidden lock file beside a locked file, created with
// O_EXCL so that of two sessions locking at once exactly one succeeds, its
// owner record, and the process-wide list of the paths this session locked.
#include "base/io/kivfilelock.h"

#include <cerrno>  // for EINTR, ENOENT
#include <cstdlib>  // for getenv
#include <ctime>    // for time, ctime_r

#include <fcntl.h>   // for open
#include <unistd.h>  // for write, close, unlink

#include "base/io/kivdir.h"
#include "base/io/kivfd.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivstringvector.h"

KivStringVector KivFileLock::LockedFiles;

namespace {

constexpr mode_t kLockFileMode = 0664;  // before the process's umask

// A terminated copy, so that a view of foreign bytes is safe to pass to C.
KivString terminated(const KivString& s) { return KivString(s.data(), s.length()); }

KivString ownerText() {
  const char* user = std::getenv("USERNAME");
  return KivStringRep("by '%1' on '%2'").arg(KivString(user ? user : ""), currentDateTime());
}

bool writeAll(int fd, const KivString& text) {
  const char* p = text.data();
  int left = text.length();
  while (left > 0) {
    ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<int>(n);
  }
  return true;
}

}  // namespace

KivString currentDateTime() {
  std::time_t now = std::time(nullptr);
  char text[64];  // ctime_r needs 26
  if (!ctime_r(&now, text)) return KivString("");
  return KivString(text).trimmed();
}

KivString KivFileLock::lockFileName() const {
  KivString dir;
  KivString name = KivDir::fileNameWExt(path_, &dir);
  if (dir.isNull()) return KivStringRep(".%1.lock").arg(name);
  return KivStringRep("%1%2.%3.lock").arg(dir, KivString("/"), name);
}

bool KivFileLock::isReadOnly() const {
  KivString p = terminated(path_);
  return KivDir::isReadable(p.c_str()) && !KivDir::isWriteable(p.c_str());
}

bool KivFileLock::isLocked(KivString* owner) const {
  KivString lockName = lockFileName();
  if (!KivDir::fileExists(lockName.c_str())) return false;
  if (owner) {
    KivIn in(lockName.c_str(), 0, false);
    in.readIntoString(*owner);
  }
  return true;
}

bool KivFileLock::isLockedInCurrentSession() const { return LockedFiles.find(path_) >= 0; }

bool KivFileLock::isLockedInOtherSession(KivString* owner) const {
  return !isLockedInCurrentSession() && isLocked(owner);
}

bool KivFileLock::lock() {
  if (isReadOnly()) return false;
  if (isLocked()) return isLockedInCurrentSession();  // someone else's lock is no success
  KivString lockName = lockFileName();
  int fd = ::open(lockName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kLockFileMode);
  if (fd < 0) return false;  // another session was faster, or no permission
  bool written = writeAll(fd, ownerText());
  if (::close(fd) != 0) written = false;
  if (!written) {
    ::unlink(lockName.c_str());  // a lock without its owner record would block everyone
    return false;
  }
  if (!isLockedInCurrentSession()) LockedFiles.append(path_);
  return true;
}

bool KivFileLock::unlock(bool forget) {
  KivString lockName = lockFileName();
  if (::unlink(lockName.c_str()) != 0 && errno != ENOENT) return false;
  if (forget) {
    int i = LockedFiles.find(path_);
    if (i >= 0) LockedFiles.remove(i);
  }
  return true;
}

bool KivFileLock::unlockAll() {
  bool allReleased = true;
  for (int i = 0; i < LockedFiles.size(); ++i)
    if (!KivFileLock(LockedFiles[i]).unlock(false)) allReleased = false;
  LockedFiles.clear();
  return allReleased;
}
