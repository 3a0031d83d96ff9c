// The semaphore of the SQL layer and its scoped guard.
#include "sql/client/vkcommon_sem.h"

#include "engine/shell/interp/environ.h"

namespace Virova_ri {

Semaphore::Semaphore() : locked(false), owner(-1) { pthread_mutex_init(&mutex, nullptr); }

Semaphore::~Semaphore() { pthread_mutex_destroy(&mutex); }

bool Semaphore::lock(int ownerTag) {
  pthread_mutex_lock(&mutex);
  locked = true;
  owner = ownerTag;
  return true;
}

void Semaphore::unlock() {
  locked = false;
  owner = -1;
  pthread_mutex_unlock(&mutex);
}

Semaphore::Lock::Lock(Semaphore& s, bool reentrant) : semaphore(&s), held(false) {
  int tag = -1;
  if (reentrant) {
    tag = isInGUIThread() ? 1 : 0;
    // The holder is known only by its tag: an anonymous hold is not joined.
    if (s.owner == tag) return;
  }
  held = true;
  s.lock(tag);
}

Semaphore::Lock::~Lock() {
  if (held) semaphore->unlock();
}

}  // namespace Virova_ri
