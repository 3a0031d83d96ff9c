// Tests of KivFileLock: lock file names, the owner record, the session's
// list of locks, locks held by a second real process (which this session
// must not report as its own), exclusive creation under a race of several
// processes, and read-only files and undeletable locks as an ordinary user.
#include "base/io/kivfilelock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

namespace kivfilelock_test {

// Null becomes a visible marker, so a comparison with an empty text fails instead of hiding the
// difference.
std::string text(const KivString& s) {
  return s.isNull() ? "<null>" : std::string(s.data(), static_cast<size_t>(s.length()));
}

KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

// The owner record as ctime prints the time: "Tue Dec 15 00:44:17 2026".
const char kTimePattern[] =
    "(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
    "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}";

bool isOwnerRecord(const std::string& owner, const std::string& user) {
  // regex_match has to cover the whole record, so a newline left over from ctime would fail. The
  // user name goes into the pattern unescaped, which works for the plain names used here; an empty
  // one expects "by '' on '...'".
  return std::regex_match(owner, std::regex("by '" + user + "' on '" + kTimePattern + "'"));
}

// Exit status of a child process that runs f; -1 when it did not exit.
int waitFor(pid_t pid) {
  int status = 0;
  // A child ended by a signal gives -1, which cannot be confused with an exit status between 0 and
  // 255.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs f in a child process as an ordinary user (nobody when the tests run
// as root, whose access checks always pass); its result is the exit status.
constexpr int kCannotDropRoot = 99;
// The child works on a copy of this process's memory, so what f does to LockedFiles stays in the
// child, and its findings come back only as the exit status. Leaving through _exit keeps the child
// out of the parent's test teardown.
int runUnprivileged(const std::function<int()>& f) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group has to change first: once the user id is no longer root, setgid would be refused.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(kCannotDropRoot);
    ::_exit(f());
  }
  return waitFor(pid);
}

// Kills a child that the test left waiting, so a failed check cannot hang.
struct ChildGuard {
  pid_t pid = -1;
  ~ChildGuard() {
    // With -1, kill would signal every process it may reach, and with 0 the whole process group;
    // both values mean that there is nothing to guard.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

class KivFileLockFiles : public ::testing::Test {
protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kivlock_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp needs a writable, NUL-terminated buffer, and the vector copied from a std::string
    // lacks the terminator.
    name.push_back(0);
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
    ::chmod(dir_.c_str(), 0777);  // the unprivileged children work here too
    std::filesystem::create_directory(dir_ + "/home");
    std::filesystem::create_directory(dir_ + "/tmp");
    saveEnv("HOME", (dir_ + "/home").c_str());
    saveEnv("TMPDIR", (dir_ + "/tmp").c_str());
    // A fixed user name makes the owner record predictable for isOwnerRecord.
    saveEnv("USERNAME", "u1");
    // The list is static and shared by the tests of one process; the size checks below count on
    // starting from zero.
    KivFileLock::LockedFiles.clear();
  }
  void TearDown() override {
    KivFileLock::LockedFiles.clear();
    for (auto& e : env_) {
      if (e.had) setenv(e.name.c_str(), e.old.c_str(), 1);
      else unsetenv(e.name.c_str());
    }
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  KivString kpath(const std::string& name) const { return ks(path(name)); }
  bool exists(const std::string& name) const { return ::access(path(name).c_str(), F_OK) == 0; }

  // The mode is set after writing, so the umask has no say in it and even a file of mode 0444 or
  // 0000 gets its content first.
  void writeFile(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    FILE* f = std::fopen(path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ::chmod(path(name).c_str(), mode);
  }

  std::string readFile(const std::string& name) {
    FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) return "<missing>";
    std::string out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }

  // Sets (value non-null) or unsets an environment variable until TearDown.
  void saveEnv(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may overwrite or free the text that getenv
    // returned. The flag keeps an unset variable apart from an empty one.
    env_.push_back({name, old != nullptr, old ? old : ""});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

  std::string dir_;

private:
  struct Saved {
    std::string name;
    bool had;
    std::string old;
  };
  std::vector<Saved> env_;
};

// The name is split at the last separator, then gets a dot in front and ".lock" behind:
// "a/b/c.d.e" gives "a/b/" + "." + "c.d.e" + ".lock". Backslashes come out as slashes, and a
// percent sign passes unchanged.
TEST(KivFileLockNames, LockFileBesideTheFile) {
  struct {
    const char* path;
    const char* lock;
  } cases[] = {
      {"/data/p.vkb", "/data/.p.vkb.lock"}, {"p.vkb", ".p.vkb.lock"},
      {"/p", "/.p.lock"},                   {"a/b/c.d.e", "a/b/.c.d.e.lock"},
      {"dir\\x.vkb", "dir/.x.vkb.lock"},    {"d/100%1.vkb", "d/.100%1.vkb.lock"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(KivFileLock(KivString(c.path)).lockFileName()), c.lock) << c.path;
}

TEST(KivFileLockTime, CurrentDateTimeIsTrimmedCtime) {
  // ctime ends its text with a newline; the full match fails unless it was cut off.
  std::string now = text(currentDateTime());
  EXPECT_TRUE(std::regex_match(now, std::regex(kTimePattern))) << now;
}

TEST_F(KivFileLockFiles, LockWritesOwnerRecordWithMode0664) {
  writeFile("p.vkb", "project");
  KivFileLock l(kpath("p.vkb"));
  // With a usual umask of 022 the mode 0664 would shrink to 0644. The old mask comes back before
  // the first ASSERT, which could otherwise leave the test with the mask still at 0.
  mode_t old = ::umask(0);
  bool locked = l.lock();
  ::umask(old);
  ASSERT_TRUE(locked);
  EXPECT_TRUE(isOwnerRecord(readFile(".p.vkb.lock"), "u1")) << readFile(".p.vkb.lock");
  struct stat st;
  ASSERT_EQ(::stat(path(".p.vkb.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  KivString owner;
  EXPECT_TRUE(l.isLocked(&owner));
  EXPECT_EQ(text(owner), readFile(".p.vkb.lock"));
  EXPECT_TRUE(l.isLockedInCurrentSession());
  EXPECT_FALSE(l.isLockedInOtherSession(&owner));
}

TEST_F(KivFileLockFiles, OwnerWithoutUserName) {
  saveEnv("USERNAME", nullptr);
  KivFileLock l(kpath("n.vkb"));  // a missing file can be locked (a new project)
  EXPECT_FALSE(l.isReadOnly());
  ASSERT_TRUE(l.lock());
  EXPECT_TRUE(isOwnerRecord(readFile(".n.vkb.lock"), "")) << readFile(".n.vkb.lock");
}

TEST_F(KivFileLockFiles, RelativePathLocksInTheCurrentDirectory) {
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  KivFileLock l(KivString("p.vkb"));
  bool locked = l.lock();
  bool there = exists(".p.vkb.lock");
  // The old directory is restored before the results are checked, so a failed check does not leave
  // later tests running in a directory that TearDown deletes.
  ASSERT_EQ(::chdir(saved), 0);
  EXPECT_TRUE(locked);
  EXPECT_TRUE(there);
}

TEST_F(KivFileLockFiles, SessionListAcrossLockAndUnlock) {
  KivFileLock l(kpath("p.vkb"));
  ASSERT_TRUE(l.lock());
  std::string first = readFile(".p.vkb.lock");
  // Locking again succeeds without a second list entry and leaves the record as it was.
  EXPECT_TRUE(l.lock()) << "held by this session";
  EXPECT_EQ(KivFileLock::LockedFiles.size(), 1);
  EXPECT_EQ(readFile(".p.vkb.lock"), first);

  // unlock(false) deletes the lock file but keeps the path listed, while unlock(true) drops both.
  // A listed path is therefore no proof that its lock file exists.
  EXPECT_TRUE(l.unlock(false));
  EXPECT_FALSE(exists(".p.vkb.lock"));
  EXPECT_TRUE(l.isLockedInCurrentSession()) << "unlock(false) keeps the path";
  EXPECT_TRUE(l.lock());
  EXPECT_EQ(KivFileLock::LockedFiles.size(), 1) << "no second entry";

  KivFileLock other(kpath("q.vkb"));
  ASSERT_TRUE(other.lock());
  EXPECT_TRUE(l.unlock(false));
  // An absent lock file counts as unlocked, so p.vkb does not spoil the result, and q.vkb is still
  // released.
  EXPECT_TRUE(KivFileLock::unlockAll());  // finds no lock file for p.vkb
  EXPECT_EQ(KivFileLock::LockedFiles.size(), 0);
  EXPECT_FALSE(exists(".q.vkb.lock"));

  ASSERT_TRUE(l.lock());
  EXPECT_TRUE(l.unlock(true));
  EXPECT_FALSE(l.isLockedInCurrentSession());
  EXPECT_TRUE(l.unlock(true)) << "no lock file: nothing to do";
}

TEST_F(KivFileLockFiles, ForeignLockIsNoSuccessUntilDeleted) {
  writeFile(".p.vkb.lock", "by 'someone' on 'Mon Jan  1 00:00:00 2001'");
  KivFileLock l(kpath("p.vkb"));
  KivString owner;
  EXPECT_TRUE(l.isLockedInOtherSession(&owner));
  EXPECT_EQ(text(owner), "by 'someone' on 'Mon Jan  1 00:00:00 2001'");
  EXPECT_FALSE(l.lock());
  // A refused lock must leave no entry, or this session would take the foreign lock for its own.
  EXPECT_EQ(KivFileLock::LockedFiles.size(), 0);
  EXPECT_EQ(readFile(".p.vkb.lock"), text(owner)) << "the foreign lock is untouched";
  // The project reader's "delete the lock": unlock(true), then lock().
  EXPECT_TRUE(l.unlock(true));
  // unlock(true) has removed a lock file that this session never listed, which clears the way for
  // a lock of its own.
  EXPECT_TRUE(l.lock());
  EXPECT_TRUE(isOwnerRecord(readFile(".p.vkb.lock"), "u1"));
}

TEST_F(KivFileLockFiles, LockHeldByAnotherProcess) {
  writeFile("p.vkb", "project");
  // The child reports on ready that it holds the lock, then waits on release until the parent has
  // made its checks. No sleeping is needed.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // Declared before the fork, so an ASSERT that returns early still ends the child. The child
  // keeps its own copy of release[1] open and would never see an end of file.
  ChildGuard child;
  child.pid = ::fork();
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) {
    setenv("USERNAME", "child", 1);
    // The list entry made by this lock exists only in the child's memory; the parent can learn of
    // the lock only from the file.
    KivFileLock l(kpath("p.vkb"));
    bool held = l.lock() && l.isLockedInCurrentSession() && !l.isLockedInOtherSession(nullptr);
    char answer = held ? '1' : '0';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(4);
    char go;
    if (::read(release[0], &go, 1) != 1) ::_exit(5);
    ::_exit(!held ? 2 : l.unlock(true) ? 0 : 3);
  }
  char answer = 0;
  // Blocks until the child has tried to lock, so the checks below cannot run too early.
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, '1');

  KivFileLock l(kpath("p.vkb"));
  KivString owner;
  EXPECT_FALSE(l.isLockedInCurrentSession());
  EXPECT_TRUE(l.isLockedInOtherSession(&owner));
  EXPECT_TRUE(isOwnerRecord(text(owner), "child")) << text(owner);
  EXPECT_FALSE(l.lock()) << "another process holds the lock";
  EXPECT_EQ(KivFileLock::LockedFiles.size(), 0);

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  EXPECT_EQ(waitFor(child.pid), 0);
  // The child has been reaped and its number may be reused; -1 keeps the guard from killing a
  // stranger.
  child.pid = -1;
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

  EXPECT_FALSE(l.isLocked());
  EXPECT_TRUE(l.lock());
  EXPECT_TRUE(isOwnerRecord(readFile(".p.vkb.lock"), "u1"));
}

TEST_F(KivFileLockFiles, ExactlyOneOfRacingProcessesWins) {
  constexpr int kRacers = 8;
  // The pipe is a starting gate. Reads block while a write end is open, so each racer closes its
  // own copy, and the parent's close then lets them go together.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> racers;
  for (int i = 0; i < kRacers; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      char c;
      (void)!::read(go[0], &c, 1);  // returns when the parent closes the pipe
      ::_exit(KivFileLock(kpath("race.vkb")).lock() ? 0 : 1);
    }
    racers.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  int winners = 0;
  // Only exit status 0 counts; a racer that lost (1) or crashed (-1) adds nothing. Two winners
  // would mean that the lock file is not created exclusively.
  for (pid_t pid : racers) winners += waitFor(pid) == 0;
  EXPECT_EQ(winners, 1);
  // The winner left through _exit without unlocking, so its lock file must still be there.
  EXPECT_TRUE(exists(".race.vkb.lock"));
}

TEST_F(KivFileLockFiles, ReadOnlyFileIsNotLocked) {
  writeFile("ro.vkb", "x", 0444);
  writeFile("rw.vkb", "x", 0666);
  // Read-only means readable but not writable, so a file without any permission is not read-only,
  // and neither is one that does not exist.
  writeFile("none.vkb", "x", 0000);
  // The number returned names the check that failed; 0 means that they passed.
  int failed = runUnprivileged([&] {
    if (!KivFileLock(kpath("ro.vkb")).isReadOnly()) return 1;
    KivFileLock ro(kpath("ro.vkb"));
    // The directory itself is writable for this user, so the refusal comes from the file's mode.
    // Neither a lock file nor a list entry may remain.
    if (ro.lock() || exists(".ro.vkb.lock") || KivFileLock::LockedFiles.size() != 0) return 2;
    if (KivFileLock(kpath("rw.vkb")).isReadOnly()) return 3;
    if (KivFileLock(kpath("none.vkb")).isReadOnly()) return 4;  // not readable at all
    if (KivFileLock(kpath("missing.vkb")).isReadOnly()) return 5;
    return 0;
  });
  if (failed == kCannotDropRoot) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(failed, 0);
}

TEST_F(KivFileLockFiles, UndeletableLockIsReported) {
  int failed = runUnprivileged([&] {
    std::string sub = path("sub");
    // The child creates the directory itself, because only its owner (or root) may change its mode
    // below.
    if (::mkdir(sub.c_str(), 0755) != 0) return 1;
    KivFileLock l(ks(sub + "/p.vkb"));
    if (!l.lock()) return 2;
    ::chmod(sub.c_str(), 0555);  // the lock file can no longer be deleted
    // Results are gathered first and judged after the mode is restored, so an early return cannot
    // leave a directory that TearDown is unable to empty.
    bool refused = !l.unlock(true);
    bool stays = ::access((sub + "/.p.vkb.lock").c_str(), F_OK) == 0;
    bool listed = l.isLockedInCurrentSession();
    // Creating a lock needs the same write permission on the directory, so this fails too and must
    // not add to the list.
    bool created = KivFileLock(ks(sub + "/q.vkb")).lock();
    int listSize = KivFileLock::LockedFiles.size();
    ::chmod(sub.c_str(), 0755);
    if (!refused) return 3;
    if (!stays || !listed) return 4;  // a failed unlock forgets nothing
    if (created || listSize != 1) return 5;
    if (!l.unlock(true) || l.isLockedInCurrentSession()) return 6;
    return 0;
  });
  if (failed == kCannotDropRoot) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(failed, 0);
}

TEST_F(KivFileLockFiles, UnlockAllReportsLocksThatStay) {
  int failed = runUnprivileged([&] {
    std::string sub = path("all");
    if (::mkdir(sub.c_str(), 0755) != 0) return 1;
    // a is locked before b, so this also shows that a lock that cannot be deleted does not stop
    // the release of the other one.
    KivFileLock a(ks(sub + "/a.vkb")), b(kpath("b.vkb"));
    if (!a.lock() || !b.lock()) return 2;
    ::chmod(sub.c_str(), 0555);
    bool all = KivFileLock::unlockAll();
    ::chmod(sub.c_str(), 0755);
    if (all) return 3;
    // Unlike a failed unlock(true), unlockAll empties the list even when a lock file stays; its
    // false result is the only sign.
    if (KivFileLock::LockedFiles.size() != 0) return 4;
    if (b.isLocked() || !a.isLocked()) return 5;
    return 0;
  });
  if (failed == kCannotDropRoot) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(failed, 0);
}

}  // namespace kivfilelock_test
