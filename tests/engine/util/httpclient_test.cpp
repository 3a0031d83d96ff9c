// Tests of the HTTP client against a scripted loopback server: requests
// byte for byte (header order, Basic credentials, SOAP pair, posted data,
// proxy targets), responses (lengths, chunks, bad headers, statuses, the
// size cap, time-outs), redirections (ports, methods, credentials across
// origins, https, loops), cookies by origin, masked echoes, file mode, and
// page input that opens no connection.
#include "engine/util/httpclient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/interp/messages.h"  // for bclose
#include "engine/util/filehelp.h"
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"
#include "tests/engine/util/netserver.h"

namespace httpclient_test {

using netserver::raw;
using netserver::requests;
using netserver::Server;

class HttpTest : public netserver::NetTest {
protected:
  std::string url(const Server& s, const std::string& path, const std::string& host = "127.0.0.1") {
    return "http://" + host + ":" + std::to_string(s.port()) + path;
  }
  // Memory mode: the body, or "<null>".
  std::string get(const std::string& address) {
    long long n = -1;
    char* body = urlGetHttpBuffer(address.c_str(), &n, nullptr);
    if (!body) return "<null>";
    std::string text(body, static_cast<size_t>(n));
    EXPECT_EQ(body[n], 0);
    free(body);
    return text;
  }
  std::string hostOf(const Server& s) { return "127.0.0.1:" + std::to_string(s.port()); }
};

// A listening socket nobody is meant to reach: pending() tells whether a
// connection arrived.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa);
    listen(fd, 4);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<struct sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
  }
  ~Listener() { close(fd); }
  bool pending() {
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 200) > 0;
  }
};

TEST_F(HttpTest, RequestsAreSentByteForByte) {
  struct Case {
    const char* version;
    const char* agent;
    const char* soapAction;
    const char* soapMethod;
    std::string address;  // after "http://", %P for the server's port
    std::string request;  // %H for 127.0.0.1:port
  } cases[] = {
      {"1.0", "", "", "", "127.0.0.1:%P/a/b.txt", "GET /a/b.txt HTTP/1.0\r\nHost: %H\r\n\r\n"},
      {"1.1", "vkb/1", "", "", "127.0.0.1:%P",
       "GET / HTTP/1.1\r\nHost: %H\r\nUser-Agent: vkb/1\r\nConnection: close\r\n\r\n"},
      {"1.0", "", "", "", "u:p@127.0.0.1:%P/s",
       "GET /s HTTP/1.0\r\nHost: %H\r\nAuthorization: Basic dTpw\r\n\r\n"},
      {"1.0", "", "urn:act", "getIt", "127.0.0.1:%P/post abcdef",
       "POST /post HTTP/1.0\r\nHost: %H\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 6\r\nSOAPAction: urn:act\r\nSOAPAction: getIt\r\n\r\nabcdef\r\n"},
  };
  for (const Case& c : cases) {
    Server s;
    unlink(log().c_str());
    ASSERT_TRUE(serveHttp(&s, {raw("HTTP/1.0 200 OK\r\n\r\nok")}));
    setString("HTTP.protocolVersion", c.version);
    setString("HTTP.userAgent", c.agent);
    setString("HTTP.SOAPAction", c.soapAction);
    setString("HTTP.SOAPMethodName", c.soapMethod);
    std::string a = "http://" + c.address;
    a.replace(a.find("%P"), 2, std::to_string(s.port()));
    EXPECT_EQ(get(a), "ok") << a << errors();
    s.join();
    std::string want = c.request;
    want.replace(want.find("%H"), 2, hostOf(s));
    std::vector<std::string> got = requests(log());
    ASSERT_EQ(got.size(), 1u) << a;
    EXPECT_EQ(got[0], want) << a;
  }
}

TEST_F(HttpTest, ProxyGetsTheWholeAddressAndItsOwnCredentials) {
  Server proxy;
  ASSERT_TRUE(serveHttp(&proxy, {raw("HTTP/1.0 200 OK\r\n\r\nvia proxy")}));
  setString("HTTP.proxy", "u:p@127.0.0.1:" + std::to_string(proxy.port()));
  EXPECT_EQ(get("http://a:b@127.0.0.2:81/x.pdb"), "via proxy") << errors();
  proxy.join();
  std::vector<std::string> got = requests(log());
  ASSERT_EQ(got.size(), 1u);
  // The target carries no credentials; the Host names the origin.
  EXPECT_EQ(got[0], "GET http://127.0.0.2:81/x.pdb HTTP/1.0\r\nHost: 127.0.0.2:81\r\n"
                    "Proxy-Authorization: Basic dTpw\r\n\r\n");
}

TEST_F(HttpTest, FtpAddressesGoThroughTheHttpProxy) {
  Server proxy;
  ASSERT_TRUE(serveHttp(&proxy, {raw("HTTP/1.0 200 OK\r\n\r\nATOM 1\nATOM 2\n")}));
  setString("HTTP.proxy", "127.0.0.1:" + std::to_string(proxy.port()));
  ASSERT_NE(bmopen(0, "ftp://127.0.0.2/pub/x.pdb", nullptr), nullptr) << errors();
  EXPECT_EQ(std::string(sh->gbfibf, static_cast<size_t>(sh->gbfiln)), std::string("ATOM 1\0ATOM 2\0", 14));
  bclose(1ULL << 18, nullptr);
  proxy.join();
  std::vector<std::string> got = requests(log());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "GET ftp://127.0.0.2/pub/x.pdb HTTP/1.0\r\nHost: 127.0.0.2\r\n\r\n");
  EXPECT_EQ(sizeofFile((home + "/url000").c_str()), -1);  // the download went after loading
}

TEST_F(HttpTest, IgnoredProxyDomainsAreFetchedDirectly) {
  Server direct;
  ASSERT_TRUE(serveHttp(&direct, {raw("HTTP/1.0 200 OK\r\n\r\ndirect")}));
  Listener proxy;
  setString("HTTP.proxy", "127.0.0.1:" + std::to_string(proxy.port));
  setString("HTTP.ignoreProxyDomains", "*.local;127.0.0.?");
  EXPECT_EQ(get(url(direct, "/d")), "direct") << errors();
  EXPECT_FALSE(proxy.pending());
}

TEST_F(HttpTest, ResponsesAreReadByTheirFraming) {
  struct Case {
    const char* version;
    std::string response;
    std::string body;      // "<null>" for a failure
    const char* reported;  // part of the error, or ""
  } cases[] = {
      {"1.0", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", "hello", ""},
      {"1.0", "HTTP/1.0 200 OK\r\ncontent-length: 3\r\n\r\nabc", "abc", ""},
      {"1.0", "HTTP/1.0 200 OK\r\n\r\nto the end", "to the end", ""},
      {"1.1", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1;x=y\r\n!\r\n0\r\nT: v\r\n\r\n",
       "hello!", ""},
      {"1.0", "HTTP/1.0 500 Oops\r\n\r\n<fault/>", "<fault/>", ""},
      {"1.0", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort", "<null>", "ended after 5 of 100"},
      {"1.0", "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nx", "<null>", "Got bad HTTP header"},
      {"1.0", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nx", "<null>", "Got bad HTTP header"},
      {"1.1", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", "<null>", "bad chunk"},
      {"1.1", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\n", "<null>", "bad chunk"},
      {"1.1", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nhello", "<null>", "inside a chunk"},
      {"1.1", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXX0\r\n\r\n", "<null>", "bad chunk"},
      {"1.0", "garbage\r\n\r\n", "<null>", "Got bad HTTP header"},
      {"1.0", "HTTP/1.0 200 OK\nContent-Length: 2\n\nhi", "<null>", "Got bad HTTP header"},
      {"1.0", "", "<null>", "Got bad HTTP header"},
      {"1.0", "HTTP/1.0 404 Not Found\r\n\r\nnone", "<null>", "Requsted URL 'http://u:***@127.0.0.1"},
      {"1.0", "HTTP/1.0 401 No\r\n\r\n", "<null>", "Authorization Required: "},
      {"1.0", "HTTP/1.0 407 No\r\nProxy-Authenticate: Basic\r\n\r\n", "<null>", "Proxy Authorization Required: Basic"},
      {"1.0", "HTTP/1.0 200 OK\r\n\r\n", "<null>", ""},
  };
  for (const Case& c : cases) {
    Server s;
    ASSERT_TRUE(serveHttp(&s, {raw(c.response)}));
    setString("HTTP.protocolVersion", c.version);
    std::string address = "http://u:secret@127.0.0.1:" + std::to_string(s.port()) + "/r";
    EXPECT_EQ(get(address), c.body) << c.response;
    std::string e = errors();
    if (*c.reported) EXPECT_NE(e.find(c.reported), std::string::npos) << c.response << "\n" << e;
    else EXPECT_EQ(e, "") << c.response;
    EXPECT_EQ(e.find("secret"), std::string::npos) << e;
  }
}

TEST_F(HttpTest, AHeaderInPiecesCompletes) {
  Server s;
  ASSERT_TRUE(serveHttp(&s, {"{\"raw\":\"HTTP/1.0 200 OK\\r\\nContent-Le\",\"then\":"
                             "\"ngth: 2\\r\\n\\r\\nhiXX\"}"}));
  EXPECT_EQ(get(url(s, "/")), "hi") << errors();
}

TEST_F(HttpTest, AnOverlongHeaderIsBad) {
  Server s;
  std::string head = "HTTP/1.0 200 OK\r\nX: " + std::string(70000, 'a') + "\r\n\r\nbody";
  ASSERT_TRUE(serveHttp(&s, {raw(head)}));
  EXPECT_EQ(get(url(s, "/")), "<null>");
  EXPECT_NE(errors().find("Got bad HTTP header"), std::string::npos);
}

TEST_F(HttpTest, DownloadsStopAtTheSizeLimit) {
  setInteger("maxFileSizeMb", 1);
  for (bool fileMode : {false, true}) {
    Server s;
    ASSERT_TRUE(serveHttp(&s, {"{\"raw\":\"HTTP/1.0 200 OK\\r\\n\\r\\n\",\"body\":2500000}"}));
    std::string path = home + "/big.out";
    if (fileMode) EXPECT_EQ(urlGetHttpBuffer(url(s, "/big").c_str(), nullptr, path.c_str()), nullptr);
    else EXPECT_EQ(get(url(s, "/big")), "<null>");
    EXPECT_NE(errors().find("[3644] file 'http://127.0.0.1"), std::string::npos);
    EXPECT_EQ(sizeofFile(path.c_str()), -1);  // a failed transfer leaves no file
  }
  // A body within the limit arrives whole, in memory grown as it came.
  Server s;
  ASSERT_TRUE(serveHttp(&s, {"{\"raw\":\"HTTP/1.0 200 OK\\r\\nContent-Length: 900000\\r\\n\\r\\n\",\"body\":900000}"}));
  EXPECT_EQ(get(url(s, "/fits")), std::string(900000, 'x'));
}

TEST_F(HttpTest, RedirectionsKeepPortAndMethodRules) {
  struct Case {
    std::string first;     // the first response (%PORT%: the server's port)
    std::string address;   // path and posted data
    std::string second;    // the second request's first line and end
    bool keepsBody;
  } cases[] = {
      {"HTTP/1.0 302 Found\r\nLocation: /next\r\n\r\n", "/a", "GET /next HTTP/1.0", false},
      {"HTTP/1.0 301 Moved\r\nlocation: http://127.0.0.1:%PORT%/abs\r\n\r\n", "/a", "GET /abs HTTP/1.0", false},
      {"HTTP/1.0 303 See Other\r\nLocation: /seen\r\n\r\n", "/form data=1", "GET /seen HTTP/1.0", false},
      {"HTTP/1.0 302 Found\r\nLocation: /got\r\n\r\n", "/form data=1", "GET /got HTTP/1.0", false},
      {"HTTP/1.0 307 Temporary\r\nLocation: /again\r\n\r\n", "/form data=1", "POST /again HTTP/1.0", true},
      {"HTTP/1.0 302 Found\r\nLocation: b.txt\r\n\r\n", "/dir/a.txt?q=1", "GET /dir/b.txt HTTP/1.0", false},
      {"HTTP/1.0 302 Found\r\nLocation: HTTP://127.0.0.1:%PORT%/case\r\n\r\n", "/a", "GET /case HTTP/1.0", false},
  };
  for (const Case& c : cases) {
    Server s;
    unlink(log().c_str());
    ASSERT_TRUE(serveHttp(&s, {raw(c.first), raw("HTTP/1.0 200 OK\r\n\r\ndone")}));
    EXPECT_EQ(get(url(s, c.address)), "done") << c.first << errors();
    s.join();
    std::vector<std::string> got = requests(log());
    ASSERT_EQ(got.size(), 2u) << c.first;
    EXPECT_EQ(got[1].substr(0, got[1].find("\r\n")), c.second) << c.first;
    EXPECT_NE(got[1].find("Host: " + hostOf(s) + "\r\n"), std::string::npos) << got[1];
    EXPECT_EQ(got[1].find("data=1") != std::string::npos, c.keepsBody) << got[1];
  }
}

TEST_F(HttpTest, CredentialsAndDataFollowOnlyTheSameOrigin) {
  Server other;
  ASSERT_TRUE(serveHttp(&other, {raw("HTTP/1.0 200 OK\r\n\r\nthere")}, "127.0.0.2"));
  std::string otherLog = log();
  std::string there = "http://127.0.0.2:" + std::to_string(other.port()) + "/t";
  Server first;  // logs into the same file, before the other
  ASSERT_TRUE(serveHttp(&first, {raw("HTTP/1.0 307 Moved\r\nLocation: " + there + "\r\n\r\n")}));
  EXPECT_EQ(get("http://u:p@127.0.0.1:" + std::to_string(first.port()) + "/f post=1"), "there")
      << errors();
  first.join();
  other.join();
  std::vector<std::string> got = requests(otherLog);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("Authorization: Basic dTpw"), std::string::npos);
  EXPECT_EQ(got[1], "GET /t HTTP/1.0\r\nHost: 127.0.0.2:" + std::to_string(other.port()) + "\r\n\r\n");
}

TEST_F(HttpTest, CredentialsFollowTheSameOrigin) {
  Server s;
  ASSERT_TRUE(serveHttp(&s, {raw("HTTP/1.0 302 Found\r\nLocation: /in\r\n\r\n"),
                             raw("HTTP/1.0 200 OK\r\n\r\nin")}));
  EXPECT_EQ(get("http://u:p@127.0.0.1:" + std::to_string(s.port()) + "/out"), "in");
  s.join();
  std::vector<std::string> got = requests(log());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[1].find("Authorization: Basic dTpw\r\n"), std::string::npos) << got[1];
}

TEST_F(HttpTest, RedirectionFailures) {
  struct Case {
    std::vector<std::string> responses;
    const char* reported;
  } cases[] = {
      {{raw("HTTP/1.0 302 Found\r\nLocation: https://127.0.0.1/x\r\n\r\n")}, "[1365]"},
      {{raw("HTTP/1.0 302 Found\r\n\r\n")}, "cannot find 'Location:' field for redirection"},
  };
  for (const Case& c : cases) {
    Server s;
    ASSERT_TRUE(serveHttp(&s, c.responses));
    EXPECT_EQ(get(url(s, "/")), "<null>");
    EXPECT_NE(errors().find(c.reported), std::string::npos) << c.reported;
  }
  // A loop ends after 20 redirections: 21 requests were made.
  std::vector<std::string> loop(25, raw("HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n"));
  Server s;
  unlink(log().c_str());
  ASSERT_TRUE(serveHttp(&s, loop, "127.0.0.1", 10));
  EXPECT_EQ(get(url(s, "/loop")), "<null>");
  EXPECT_NE(errors().find("too many redirections (20)"), std::string::npos);
  s.stop();
  EXPECT_EQ(requests(log()).size(), 21u);
}

TEST_F(HttpTest, CookiesGoBackToTheirOriginOnly) {
  // Both servers run at once, so that their ports differ; they share the log.
  Server s, other;
  ASSERT_TRUE(serveHttp(&s, {raw("HTTP/1.0 200 OK\r\nSet-Cookie: id=zq9v; Path=/\r\nset-cookie: "
                                 "old=1; expires=Thu, 01-Jan-1970 00:00:01 GMT\r\n\r\none"),
                             raw("HTTP/1.0 200 OK\r\n\r\ntwo")}));
  ASSERT_TRUE(serveHttp(&other, {raw("HTTP/1.0 200 OK\r\n\r\nthree")}));
  EXPECT_EQ(get(url(s, "/1")), "one");
  testing::internal::CaptureStdout();
  setLogical("l_bug", 1);
  EXPECT_EQ(get(url(s, "/2")), "two");
  setLogical("l_bug", 0);
  std::string echo = testing::internal::GetCapturedStdout();
  // Another origin (same host, another port) gets none.
  EXPECT_EQ(get(url(other, "/3")), "three");
  s.join();
  other.join();
  std::vector<std::string> got = requests(log());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[1].find("\r\nCookie: id=zq9v\r\n"), std::string::npos) << got[1];
  EXPECT_EQ(got[1].find("old="), std::string::npos) << got[1];
  EXPECT_EQ(got[2].find("Cookie"), std::string::npos) << got[2];
  EXPECT_NE(echo.find("Cookie: ***"), std::string::npos) << echo;
  EXPECT_EQ(echo.find("zq9v"), std::string::npos) << echo;
}

// Attributes stay off the Cookie line; cookies go back in order of
// arrival; one of zero age is not sent.
TEST_F(HttpTest, CookiesComeBackInOrderOfArrival) {
  Server s;
  ASSERT_TRUE(serveHttp(&s, {raw("HTTP/1.0 200 OK\r\nSet-Cookie: sid=42; Path=/app; expires=Wed, 09-Jun-2031 "
                                 "10:18:14 GMT\r\nSet-Cookie: a=1\r\n\r\none"),
                             raw("HTTP/1.0 200 OK\r\nSet-Cookie: b=2\r\nSet-Cookie: old=9; Max-Age=0\r\n\r\ntwo"),
                             raw("HTTP/1.0 200 OK\r\n\r\nthree")}));
  const std::string base = "http://127.0.0.1:" + std::to_string(s.port());
  long long n = -1;
  for (const char* path : {"/app/1", "/app/2", "/app/3"}) {
    char* body = urlGetHttpBuffer((base + path).c_str(), &n, nullptr);
    ASSERT_TRUE(body) << path;
    free(body);
  }
  s.join();
  std::vector<std::string> got = requests(log());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[1].find("\r\nCookie: sid=42; a=1\r\n"), std::string::npos) << got[1];
  EXPECT_NE(got[2].find("\r\nCookie: sid=42; a=1; b=2\r\n"), std::string::npos) << got[2];
  EXPECT_EQ(got[2].find("old="), std::string::npos) << got[2];
}

TEST_F(HttpTest, TheDebugEchoMasksCredentials) {
  Server s;
  ASSERT_TRUE(serveHttp(&s, {raw("HTTP/1.0 200 OK\r\nSet-Cookie: sid=s3cr3t; Path=/\r\n\r\nok")}));
  setLogical("l_bug", 1);
  testing::internal::CaptureStdout();
  std::string out;
  EXPECT_EQ(get("http://user:hunter2@127.0.0.1:" + std::to_string(s.port()) + "/x"), "ok");
  out = testing::internal::GetCapturedStdout();
  setLogical("l_bug", 0);
  out += testshell::drain(this->out);
  EXPECT_NE(out.find("Authorization: ***\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
  EXPECT_EQ(out.find("dXNlcjpodW50ZXIy"), std::string::npos) << out;
  EXPECT_NE(out.find(" Info> got cookies 'sid=***'"), std::string::npos) << out;
  EXPECT_EQ(out.find("s3cr3t"), std::string::npos) << out;
}

TEST_F(HttpTest, APausingServerTimesOut) {
  Server s;
  ASSERT_TRUE(serveHttp(&s, {"{\"raw\":\"HTTP/1.0 200 OK\\r\\n\\r\\nlate\",\"pause\":4}"}, "127.0.0.1", 8));
  setInteger("HTTP.timeout", 1);
  EXPECT_EQ(get(url(s, "/slow")), "<null>");
  EXPECT_NE(errors().find("HTTP connection timeout expired"), std::string::npos);
}

// HTTP.timeout bounds the whole fetch, not each pause: bytes dripped within
// it arrive whole; a server that keeps dripping past it is cut off then.
TEST_F(HttpTest, ADrippingServerIsCutOffAtTheTotalDeadline) {
  struct Case {
    int timeout;
    int pieces;
    const char* gap;
    std::string body;  // "<null>" when cut off
  } cases[] = {
      {5, 4, "0.2", "aaaa"},
      {1, 40, "0.5", "<null>"},
  };
  for (const Case& c : cases) {
    std::string drip;
    for (int i = 0; i < c.pieces; i++) drip += std::string(i ? "," : "") + "\"a\"";
    Server s;
    ASSERT_TRUE(serveHttp(&s, {"{\"raw\":\"HTTP/1.0 200 OK\\r\\n\\r\\n\",\"gap\":" +
                               std::string(c.gap) + ",\"drip\":[" + drip + "]}"}));
    setInteger("HTTP.timeout", c.timeout);
    long long start = netNowMs();
    EXPECT_EQ(get(url(s, "/drip")), c.body) << c.timeout;
    long long took = netNowMs() - start;
    std::string e = errors();
    if (c.body == "<null>") {
      EXPECT_NE(e.find("HTTP connection timeout expired"), std::string::npos) << e;
      EXPECT_GE(took, c.timeout * 1000LL - 50);
      EXPECT_LT(took, c.timeout * 1000LL + 1500);  // the server drips for 20 s
    } else {
      EXPECT_EQ(e, "") << c.timeout;
    }
  }
}

TEST_F(HttpTest, FileModeWritesOnlySuccessfulBodies) {
  std::string path = home + "/got.txt";
  {
    Server s;
    ASSERT_TRUE(serveHttp(&s, {raw("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\ndata")}));
    EXPECT_EQ(urlGetHttpBuffer(url(s, "/f").c_str(), nullptr, path.c_str()), path.c_str());
    EXPECT_EQ(netserver::readAll(path), "data");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  {
    // An existing file, or a link planted under the name, is not written.
    Listener nobody;
    std::string a = "http://127.0.0.1:" + std::to_string(nobody.port) + "/f";
    EXPECT_EQ(urlGetHttpBuffer(a.c_str(), nullptr, path.c_str()), nullptr);
    EXPECT_NE(errors().find("[1367] failed to create temp.file"), std::string::npos);
    std::string target = home + "/target.txt";
    netserver::writeText(target, "keep");
    std::string link = home + "/link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(urlGetHttpBuffer(a.c_str(), nullptr, link.c_str()), nullptr);
    EXPECT_EQ(netserver::readAll(target), "keep");
    EXPECT_FALSE(nobody.pending());
  }
  for (const char* response : {"HTTP/1.0 500 Oops\r\n\r\n<fault/>", "HTTP/1.0 404 No\r\n\r\n"}) {
    Server s;
    ASSERT_TRUE(serveHttp(&s, {raw(response)}));
    std::string p = home + "/failed.txt";
    EXPECT_EQ(urlGetHttpBuffer(url(s, "/f").c_str(), nullptr, p.c_str()), nullptr);
    EXPECT_EQ(sizeofFile(p.c_str()), -1) << response;
    std::string e = errors();
    EXPECT_TRUE(e.find("HTTP status 500") != std::string::npos ||
                e.find("Requsted URL") != std::string::npos) << e;
  }
}

TEST_F(HttpTest, BadAddressesAreRefusedBeforeConnecting) {
  Listener nobody;
  std::string base = "http://127.0.0.1:" + std::to_string(nobody.port);
  struct Case {
    std::string address;
    const char* reported;
  } cases[] = {
      {base + "/a\r\nX-Injected: 1", "[1369]"},
      {base + "/a\tb", "[1369]"},
      {"http://u\n:p@127.0.0.1:" + std::to_string(nobody.port) + "/", "[1369]"},
      {"http://127.0.0.1:99999/", "[1369]"},
      {"http:///nohost", "[1369]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get(c.address), "<null>") << c.address;
    EXPECT_NE(errors().find(c.reported), std::string::npos) << c.address;
  }
  // Nothing of an ftp address breaks into a command line either.
  std::string ftp = "ftp://127.0.0.1:" + std::to_string(nobody.port) + "/a\r\nDELE b";
  EXPECT_EQ(urlGetFile(ftp.c_str(), (home + "/never").c_str()), 0);
  EXPECT_NE(errors().find("[1369]"), std::string::npos);
  EXPECT_FALSE(nobody.pending());
}

TEST_F(HttpTest, PageInputOpensNoConnection) {
  Listener nobody;
  std::string a = "http://u:pw@127.0.0.1:" + std::to_string(nobody.port) + "/s.vek";
  std::string f = "ftp://u:pw@127.0.0.1:" + std::to_string(nobody.port) + "/s.vek";
  sh->autoStartup = 1;
  EXPECT_EQ(get(a), "<null>");
  EXPECT_EQ(urlGetHttpBuffer(a.c_str(), nullptr, (home + "/x").c_str()), nullptr);
  EXPECT_EQ(urlGetFile(f.c_str(), (home + "/y").c_str()), 0);
  EXPECT_EQ(bmopen(0, a.c_str(), nullptr), nullptr);
  EXPECT_EQ(fmopen(f.c_str()), nullptr);
  EXPECT_EQ(rdHttp(a.c_str(), nullptr), nullptr);
  sh->autoStartup = 0;
  std::string e = errors();
  EXPECT_NE(e.find("[1825] can not fetch http://u:***@127.0.0.1:"), std::string::npos) << e;
  EXPECT_NE(e.find("[1825] can not fetch ftp://u:***@127.0.0.1:"), std::string::npos) << e;
  EXPECT_EQ(e.find("pw@"), std::string::npos) << e;
  EXPECT_FALSE(nobody.pending());
  EXPECT_EQ(sizeofFile((home + "/x").c_str()), -1);
}

}  // namespace httpclient_test
