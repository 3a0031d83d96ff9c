// KivFileLock: advisory locks between sessions (processes, possibly on other
// machines sharing the file system). The lock of dir/name is the hidden file
// dir/.name.lock, created exclusively, holding "by '<user>' on '<time>'".
#ifndef VKB_BASE_IO_KIVFILELOCK_H
#define VKB_BASE_IO_KIVFILELOCK_H

#include "base/values/kivstring.h"  // the locked path is held by value

class KivStringVector;

class KivFileLock {
public:
  explicit KivFileLock(const KivString& path) : path_(path) {}

  KivString lockFileName() const;
  // Readable but not writable for this user: no lock is needed or possible.
  bool isReadOnly() const;
  // The lock file exists; owner then receives its content.
  bool isLocked(KivString* owner = nullptr) const;
  bool isLockedInCurrentSession() const;
  // False when this session holds the lock, else isLocked(owner).
  bool isLockedInOtherSession(KivString* owner = nullptr) const;
  // True when this session holds the lock afterwards: taken now or before.
  // False for a read-only file, a lock held by another session, or a lock
  // file that cannot be created.
  bool lock();
  // Deletes the lock file, whoever wrote it; with forget the path leaves
  // LockedFiles. False when a lock file stays because it cannot be deleted.
  bool unlock(bool forget);
  // unlock(false) for every path this session locked, then empties the
  // list; false when some lock file could not be deleted.
  static bool unlockAll();

  const KivString& path() const { return path_; }

  // The paths this session has locked, in the order locked.
  static KivStringVector LockedFiles;

private:
  KivString path_;
};

// The current local time in the C library's ctime form, trimmed.
KivString currentDateTime();

#endif
