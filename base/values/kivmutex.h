// KivMutex: a recursive POSIX mutex that remembers the thread that created
// it and how deeply that thread holds it (the plug-in reads both to see
// whether a viewer is inside its context lock).
#ifndef VKB_BASE_VALUES_KIVMUTEX_H
#define VKB_BASE_VALUES_KIVMUTEX_H

#include <pthread.h>

class KivMutex {
public:
  KivMutex();
  ~KivMutex();
  KivMutex(const KivMutex&) = delete;
  KivMutex& operator=(const KivMutex&) = delete;

  // Recursive lock; the creating thread's depth rises by one.
  void lock();
  // Lowers the creating thread's depth when above 0, then unlocks.
  void unlock();
  // Takes the lock only when it is free or already ours; true when taken.
  bool tryLock();

  pthread_t creator() const { return creator_; }
  int depth() const { return depth_; }

private:
  pthread_mutex_t mutex_;
  pthread_t creator_;
  int depth_;
};

#endif
