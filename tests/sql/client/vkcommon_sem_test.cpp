// The SQL layer's semaphore and its scoped guard: owner tags, reentrant
// joins of a hold, direct unlocking under a guard, and the mutex itself.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "sql/client/vkcommon_sem.h"

namespace {

using Virova_ri::Semaphore;

// Whether another thread finds the mutex taken.
bool heldElsewhere(Semaphore& s) {
  int rc = 0;
  std::thread t([&] {
    rc = pthread_mutex_trylock(&s.mutex);
    if (rc == 0) pthread_mutex_unlock(&s.mutex);
  });
  t.join();
  return rc == EBUSY;
}

void expectFree(Semaphore& s) {
  EXPECT_FALSE(s.locked);
  EXPECT_EQ(s.owner, -1);
  EXPECT_FALSE(heldElsewhere(s));
}

TEST(SemaphoreTest, LockAndUnlockRecordTheOwner) {
  Semaphore s;
  expectFree(s);
  const int tags[] = {-1, 0, 7};
  for (int tag : tags) {
    EXPECT_TRUE(s.lock(tag));
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.owner, tag);
    EXPECT_TRUE(heldElsewhere(s));
    s.unlock();
    expectFree(s);
  }
}

TEST(SemaphoreTest, GuardTakesAFreeSemaphore) {
  struct Case {
    bool reentrant;
    int owner;  // the tag the guard records
  };
  const Case cases[] = {{false, -1}, {true, 0}};
  for (const Case& c : cases) {
    Semaphore s;
    {
      Semaphore::Lock guard(s, c.reentrant);
      EXPECT_EQ(guard.semaphore, &s);
      EXPECT_TRUE(guard.held);
      EXPECT_TRUE(s.locked);
      EXPECT_EQ(s.owner, c.owner);
      EXPECT_TRUE(heldElsewhere(s));
    }
    expectFree(s);
  }
}

TEST(SemaphoreTest, NestedReentrantGuardsJoinTheOuterHold) {
  Semaphore s;
  {
    Semaphore::Lock outer(s, true);
    EXPECT_TRUE(outer.held);
    {
      Semaphore::Lock inner(s, true);
      EXPECT_FALSE(inner.held);
      {
        Semaphore::Lock innermost(s, true);
        EXPECT_FALSE(innermost.held);
      }
      EXPECT_TRUE(s.locked);
      EXPECT_EQ(s.owner, 0);
    }
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.owner, 0);
    EXPECT_TRUE(heldElsewhere(s));
  }
  expectFree(s);
}

// A reentrant guard joins a hold taken directly with its own tag and leaves
// it held: only the direct holder releases it.
TEST(SemaphoreTest, ReentrantGuardJoinsADirectHoldOfItsTag) {
  Semaphore s;
  s.lock(0);
  {
    Semaphore::Lock guard(s, true);
    EXPECT_FALSE(guard.held);
  }
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.owner, 0);
  s.unlock();
  expectFree(s);
}

// The guard's own hold unlocked and taken again directly inside its scope:
// the guard's end releases the new hold once.
TEST(SemaphoreTest, DirectRelockUnderAGuard) {
  Semaphore s;
  {
    Semaphore::Lock guard(s, false);
    s.unlock();
    expectFree(s);
    s.lock(-1);
    EXPECT_TRUE(s.locked);
  }
  expectFree(s);
  Semaphore t;
  {
    Semaphore::Lock guard(t, false);
    EXPECT_TRUE(guard.held);
  }
  // A guard that ends releases once: the semaphore can be taken again.
  Semaphore::Lock again(t, false);
  EXPECT_TRUE(again.held);
}

// A hold of another thread blocks a guard until it is released.
TEST(SemaphoreTest, GuardWaitsForAnotherThreadsHold) {
  Semaphore s;
  s.lock(-1);
  std::atomic<bool> inside(false);
  std::thread t([&] {
    Semaphore::Lock guard(s, false);
    inside = true;
  });
  EXPECT_TRUE(heldElsewhere(s));
  EXPECT_FALSE(inside);
  s.unlock();
  t.join();
  EXPECT_TRUE(inside);
  expectFree(s);
}

}  // namespace
