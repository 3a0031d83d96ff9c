// KivMutex: the recursive mutex with its creator thread and nesting depth.

#include "base/values/kivmutex.h"

KivMutex::KivMutex() : creator_(pthread_self()), depth_(0) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}

KivMutex::~KivMutex() { pthread_mutex_destroy(&mutex_); }

void KivMutex::lock() {
  pthread_mutex_lock(&mutex_);
  if (pthread_equal(pthread_self(), creator_)) ++depth_;
}

bool KivMutex::tryLock() {
  if (pthread_mutex_trylock(&mutex_) != 0) return false;
  if (pthread_equal(pthread_self(), creator_)) ++depth_;
  return true;
}

void KivMutex::unlock() {
  // The depth changes only while the lock is still held, so no other
  // thread can see it half-updated.
  if (pthread_equal(pthread_self(), creator_) && depth_ > 0) --depth_;
  pthread_mutex_unlock(&mutex_);
}
