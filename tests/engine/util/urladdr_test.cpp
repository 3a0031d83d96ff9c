// Tests of address recognition, splitting, masking, host lookup (with an
// injected resolver: nothing is resolved outside the test), header fields
// and the password cache.
#include "engine/util/urladdr.h"

#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <vector>

#include <string>

#include "tests/engine/util/netserver.h"

namespace urladdr_test {

TEST(UrlIsURL, KnowsOnlyTheTwoPrefixesInLowerCase) {
  struct Case {
    const char* text;
    int kind, prefix, port;
  } cases[] = {
      {"ftp://h/x", 1, 6, 21}, {"http://h/x", 2, 7, 80}, {"HTTP://h/x", 0, -1, 0},
      {"https://h/x", 0, -1, 0}, {"file:///x", 0, -1, 0}, {"/local/x", 0, -1, 0},
  };
  for (const Case& c : cases) {
    int prefix = 99, port = 99;
    EXPECT_EQ(urlIsURL(c.text, &prefix, &port), c.kind) << c.text;
    EXPECT_EQ(prefix, c.prefix) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
  EXPECT_EQ(urlIsURL(nullptr, nullptr, nullptr), 0);
}

class UrlTest : public netserver::NetTest {};

TEST_F(UrlTest, SplitsUserPasswordHostPortAndPath) {
  struct Case {
    const char* address;
    int result;
    const char* user;
    const char* password;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"ftp://u:p@host:2121/a/b", 0, "u", "p", "host", 2121, "/a/b"},
      {"http://host", 0, "", "", "host", 80, "/"},
      {"http://a@b:pw@host/x", 0, "a@b", "pw", "host", 80, "/x"},
      {"ftp://:secret@host/x", 0, "", "secret", "host", 21, "/x"},
      {"ftp://host/p@q", 0, "", "", "host", 21, "/p@q"},
      {"http://host:0/", -1, "", "", "host", 80, "/"},
      {"http://host:80x/", -1, "", "", "host", 80, "/"},
      {"http://host:65536/", -1, "", "", "host", 80, "/"},
      {"gopher://host/", -1, "", "", "", 0, ""},
  };
  for (const Case& c : cases) {
    S_URL u;
    EXPECT_EQ(urlFtpSplit(c.address, &u), c.result) << c.address;
    if (c.result) continue;
    EXPECT_EQ(u.user, c.user) << c.address;
    EXPECT_EQ(u.password, c.password) << c.address;
    EXPECT_EQ(u.host, c.host) << c.address;
    EXPECT_EQ(u.port, c.port) << c.address;
    EXPECT_EQ(u.path, c.path) << c.address;
  }
  // Without a terminal nobody is asked: the password stays empty.
  S_URL u;
  EXPECT_EQ(urlFtpSplit("ftp://u@host/x", &u), 0);
  EXPECT_TRUE(u.hasUser);
  EXPECT_EQ(u.password, "");
}

TEST_F(UrlTest, TheDebugLineShowsOnlyThePasswordLength) {
  setLogical("l_bug", 1);
  S_URL u;
  EXPECT_EQ(urlFtpSplit("ftp://me:hunter2@host/x", &u), 0);
  setLogical("l_bug", 0);
  EXPECT_EQ(testshell::drain(out), " debug> user=me pw=<7> host=host path=/x\n");
}

TEST(UrlShown, MasksEveryUserPart) {
  struct Case {
    const char* address;
    const char* shown;
  } cases[] = {
      {"ftp://u:pw@h/x", "ftp://u:***@h/x"},
      {"http://u@h:81/x", "http://u:***@h:81/x"},
      {"http://h/a@b", "http://h/a@b"},
      {"https://u:pw@h/", "https://u:***@h/"},
      {"http://a:b@c@h/x post=1", "http://a:***@h/x post=1"},
      {"http://u:p w@h/x", "http://u:***@h/x"},
      {"ftp://u:p\tw@h/x", "ftp://u:***@h/x"},
      {"ftp://a user:pw@h/x", "ftp://a user:***@h/x"},
      {"http://u: @h/", "http://u:***@h/"},
      {"http://u:p w@h", "http://u:***@h"},
      {"/local/file", "/local/file"},
      {"/work/ftp:/u:pw@h:21/x.db", "/work/ftp:/u:***@h:21/x.db"},  // an address joined to a directory
      {"http:/u:pw@h/x", "http:/u:***@h/x"},
      {"/work/a:b@c/x", "/work/a:b@c/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(urlShown(c.address), c.shown) << c.address;
}

namespace {
int fakeResolver(const char* host, unsigned int* addr) {
  if (std::string(host) != "2host.example") return -1;
  inet_pton(AF_INET, "127.0.0.2", addr);
  return 0;
}
}  // namespace

TEST(HostAddress, DottedFirstThenTheResolver) {
  setHostResolver(fakeResolver);
  struct Case {
    const char* host;
    int result;
    const char* address;
  } cases[] = {
      {"127.0.0.1", 0, "127.0.0.1"},
      {"2host.example", 0, "127.0.0.2"},  // begins with a digit, yet a name
      {"127.0.0.256", -4, ""},
      {"1.2.3", -4, ""},
      {"", -4, ""},
      {"nowhere.example", -5, ""},
  };
  for (const Case& c : cases) {
    unsigned int addr = 0;
    EXPECT_EQ(getHostAddress(c.host, &addr), c.result) << c.host;
    if (c.result) continue;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &addr, text, sizeof text);
    EXPECT_STREQ(text, c.address) << c.host;
  }
  setHostResolver(nullptr);
}

// A listener whose queue is full answers no handshake: connecting to it
// must end at the deadline.
TEST(NetConnect, GivesUpAtItsDeadline) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t len = sizeof sa;
  getsockname(listener, reinterpret_cast<struct sockaddr*>(&sa), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; i++) {
    int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(f, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa);
    fillers.push_back(f);
  }
  usleep(100000);
  time_t start = time(nullptr);
  int fd = netConnect(sa.sin_addr.s_addr, ntohs(sa.sin_port), 1);
  if (fd >= 0) {
    close(fd);
    for (int f : fillers) close(f);
    close(listener);
    GTEST_SKIP() << "this kernel completed the handshake anyway";
  }
  EXPECT_EQ(errno, ETIMEDOUT);
  EXPECT_LE(time(nullptr) - start, 3);
  for (int f : fillers) close(f);
  close(listener);
}

TEST(HttpField, FindsANameAtALineStartInAnyCase) {
  const char* head = "HTTP/1.0 302 Found\r\nX-Location: no\r\nlocation: /there\r\nB: 2";
  EXPECT_EQ(getHttpField(head, "Location: "), "/there");
  EXPECT_EQ(getHttpField(head, "B: "), "2");
  EXPECT_EQ(getHttpField(head, "Missing: "), "");
}

}  // namespace urladdr_test
