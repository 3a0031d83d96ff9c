// The SQL layer's semaphore: a plain (not recursive) POSIX mutex with a
// held flag and an owner tag, and its scoped guard, which may join a hold
// of the same owner instead of locking again.
#ifndef VKB_SQL_CLIENT_VKCOMMON_SEM_H
#define VKB_SQL_CLIENT_VKCOMMON_SEM_H

#include <pthread.h>

namespace Virova_ri {

class Semaphore {
public:
  Semaphore();
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  bool lock(int ownerTag);  // blocks until held; always true
  void unlock();

  // Takes the semaphore for the guard's lifetime. A reentrant guard whose
  // owner tag already holds the semaphore joins that hold.
  class Lock {
  public:
    Lock(Semaphore& s, bool reentrant);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    Semaphore* semaphore;
    bool held;  // this guard locked the semaphore and releases it
  };

  pthread_mutex_t mutex;
  bool locked;
  int owner;  // -1 when free or held anonymously
};

}  // namespace Virova_ri

#endif
