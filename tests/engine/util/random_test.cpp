// Random numbers: seeding from randomSeed at the first draw of the process
// (with its one message), the uniform ranges and the polar normal deviates.
// The first draw happens once per process, so every drawing test runs in a
// child process of its own and reports what it drew through a pipe.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "tests/engine/testshell.h"

namespace random_test {

class RandomTest : public testshell::ShellOutputTest {
protected:
  // Runs body in a child process on a copy of this shell; returns what the
  // body returned followed by what the shell printed, after "|".
  std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "pipe";
      return "";
    }
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string text = body();
      text += "|" + testshell::drain(out);
      ssize_t written = write(fds[1], text.data(), text.size());
      _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return text;
  }
  static void setSeed(long long seed) {
    int type = 0;
    S_VAII* r = static_cast<S_VAII*>(fnimnaValue("randomSeed", &type));
    ASSERT_EQ(type, WD_INTEGER);
    r->value = seed;
  }
  static void setInfo(unsigned char on) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
    ASSERT_EQ(type, WD_LOGICAL);
    r->value = on;
  }
  static std::string num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g ", v);
    return b;
  }
};

TEST_F(RandomTest, SeedFromRandomSeedIsRepeatableAndAnnouncedOnce) {
  auto draws = [] {
    setSeed(12345);
    std::string s = num(dbrnnu(0, 1));
    s += num(iirnnu(0, 1000));
    s += num(dbrnnu(-5, 5));
    setSeed(99);  // too late: the generator is seeded already
    return s + num(dbrnnu(0, 1));
  };
  std::string first = inChild(draws);
  EXPECT_EQ(first, inChild(draws));
  // The same numbers straight from the generator.
  srand48(12345);
  double u1 = drand48();
  long l = lrand48();
  double u2 = drand48();
  double u3 = drand48();
  EXPECT_EQ(first, num(u1) + num(static_cast<double>(l % 1000)) + num(-5 + 10 * u2) + num(u3) +
                       "| Info> randomSeed = 12345\n");
}

TEST_F(RandomTest, ZeroSeedTakesClockPlusProcessId) {
  long long before = std::time(nullptr);
  std::string text = inChild([] { return num(getpid()) + num(dbrnnu(0, 1)); });
  long long after = std::time(nullptr);
  std::istringstream in(text);
  long long pid = 0;
  in >> pid;
  size_t at = text.find("| Info> randomSeed = ");
  ASSERT_NE(at, std::string::npos) << text;
  long long seed = std::atoll(text.c_str() + at + 21);
  EXPECT_GE(seed, before + pid);
  EXPECT_LE(seed, after + pid);
}

TEST_F(RandomTest, NoMessageWithInfoOff) {
  std::string text = inChild([] {
    setInfo(0);
    setSeed(7);
    dbrnnu(0, 1);
    return std::string();
  });
  EXPECT_EQ(text, "|");
}

TEST_F(RandomTest, Ranges) {
  std::string text = inChild([] {
    setInfo(0);
    std::string bad;
    if (iirnnu(5, 5) != 5) bad += "iirnnu(5,5) ";
    if (dbrnnu(2, 2) != 2) bad += "dbrnnu(2,2) ";
    bool seen[10] = {};
    for (int i = 0; i < 2000; i++) {
      int v = iirnnu(0, 10);
      if (v < 0 || v > 9) bad += "iirnnu(0,10) ";
      else seen[v] = true;
      double d = dbrnnu(1, 0);
      if (!(d > 0 && d <= 1)) bad += "dbrnnu(1,0) ";
      // A range wider than an int holds is taken in 64 bits.
      int w = iirnnu(-2000000000, 2000000000);
      if (w < -2000000000 || w >= 2000000000) bad += "wide ";
    }
    for (bool s : seen)
      if (!s) bad += "missing value ";
    return bad;
  });
  EXPECT_EQ(text, "|");
}

TEST_F(RandomTest, NormalDeviatesComeInPairs) {
  std::string text = inChild([] {
    setInfo(0);
    setSeed(4242);
    std::string s = num(gasdev());
    s += num(gasdev());
    return s + num(dbrnnu(0, 1));
  });
  // The polar method over the same generator: the second deviate is the
  // spare of the first pair, so the third number is the next uniform draw.
  srand48(4242);
  double x, y, s;
  do {
    x = -1 + 2 * drand48();
    y = -1 + 2 * drand48();
    s = x * x + y * y;
  } while (s >= 1 || s == 0);
  double f = std::sqrt(-2 * std::log(s) / s);
  double next = drand48();
  EXPECT_EQ(text, num(y * f) + num(x * f) + num(next) + "|");
}

TEST_F(RandomTest, NormalDeviatesHaveUnitSpread) {
  std::string text = inChild([] {
    setInfo(0);
    setSeed(1);
    double sum = 0, squares = 0;
    const int n = 20000;
    for (int i = 0; i < n; i++) {
      double g = gasdev();
      sum += g;
      squares += g * g;
    }
    double mean = sum / n;
    return std::string(std::fabs(mean) < 0.05 && std::fabs(squares / n - 1) < 0.05 ? "" : "off");
  });
  EXPECT_EQ(text, "|");
}

}  // namespace random_test
