// End to end through the command loop: scripts that call served http and
// ftp addresses run from the download, which goes from s_tempDir at once
// unless FTP.keepFile is set; a page's script reaches no server.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/shell/interp/cmfile.h"
#include "tests/engine/testscript.h"
#include "tests/engine/util/netserver.h"

namespace netcall_test {

using netserver::raw;
using netserver::Server;

class NetCallTest : public testscript::ScriptTest {
protected:
  // The downloads left in s_tempDir (the test's home).
  int downloads() {
    int n = 0;
    DIR* d = opendir(home.c_str());
    while (struct dirent* e = d ? readdir(d) : nullptr)
      if (std::string(e->d_name).compare(0, 3, "url") == 0) n++;
    if (d) closedir(d);
    return n;
  }
  bool serve(Server* s, const std::string& response) {
    std::string name = home + "/script.json";
    netserver::writeText(name, "{\"seconds\":20,\"responses\":[" + raw(response) + "]}");
    return s->start("httpscript.py", {name});
  }
};

TEST_F(NetCallTest, CallRunsAServedScript) {
  for (int keep : {0, 1}) {
    Server s;
    ASSERT_TRUE(serve(&s, "HTTP/1.0 200 OK\r\n\r\nprint \"from the net\"\n"));
    setLogical("FTP.keepFile", static_cast<unsigned char>(keep));
    std::string script = "call \"http://127.0.0.1:" + std::to_string(s.port()) + "/s.vek\"\n";
    run(script.c_str());
    EXPECT_NE(printed.find("from the net"), std::string::npos) << printed << reported;
    EXPECT_EQ(downloads(), keep) << keep;
  }
}

TEST_F(NetCallTest, CallRunsAScriptFromAnFtpServer) {
  std::string root = home + "/served";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  netserver::writeText(root + "/s.vek", "print \"over ftp\"\n");
  Server s;
  ASSERT_TRUE(s.start("ftpserve.py", {root, "20"}));
  std::string script = "call \"ftp://u:pw@127.0.0.1:" + std::to_string(s.port()) + "/s.vek\"\n";
  run(script.c_str());
  EXPECT_NE(printed.find("over ftp"), std::string::npos) << printed << reported;
  EXPECT_NE(printed.find(" Info> URL `ftp://u:***@127.0.0.1:"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("pw@"), std::string::npos) << printed;
  EXPECT_EQ(downloads(), 0);
}

TEST_F(NetCallTest, AMissingScriptShowsNoPassword) {
  Server s;
  ASSERT_TRUE(serve(&s, "HTTP/1.0 404 Not Found\r\n\r\n"));
  std::string script = "call \"http://me:secret@127.0.0.1:" + std::to_string(s.port()) + "/s.vek\"\n";
  run(script.c_str());
  EXPECT_NE(reported.find("Requsted URL 'http://me:***@127.0.0.1:"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2679] could not open file  'http://me:***@"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("secret"), std::string::npos) << reported;
  EXPECT_EQ(downloads(), 0);
}

// A reader's messages print the address with its password masked, also
// one that holds a blank (the client cuts posted data off there).
TEST_F(NetCallTest, ReadersShowAddressesWithoutThePassword) {
  struct Case {
    const char* response;
    const char* password;
    const char* shown;  // %A: the masked address
    const char* command = "read sarray";
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\na\nb\n", "secret", " Info> 2 elements of sarray 'list_1' loaded from %A\n"},
      {"HTTP/1.0 404 Not Found\r\n\r\n", "secret", " Error> [2779] sarray \"%A\" not found\n"},
      {"HTTP/1.0 404 Not Found\r\n\r\n", "sec ret",
       " Error> [1369] address %A holds a blank or a control character\n"
       " Error> [2779] sarray \"%A\" not found\n"},
      {"HTTP/1.0 404 Not Found\r\n\r\n", "secret", " Error> [3102] pdb-file %A or %A not found\n", "read pdb"},
  };
  setLogical("l_info", 1);
  for (const Case& c : cases) {
    Server s;
    ASSERT_TRUE(serve(&s, c.response));
    std::string at = "127.0.0.1:" + std::to_string(s.port()) + "/list.txt";
    std::string masked = "http://me:***@" + at;
    run((std::string(c.command) + " \"http://me:" + c.password + "@" + at + "\"\n").c_str());
    std::string expected = c.shown;
    for (std::string::size_type p; (p = expected.find("%A")) != std::string::npos;)
      expected.replace(p, 2, masked);
    std::string shown = printed + reported;
    EXPECT_NE(shown.find(expected), std::string::npos) << shown;
    EXPECT_EQ(shown.find("sec"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ret@"), std::string::npos) << shown;
  }
}

TEST_F(NetCallTest, APageScriptReachesNoServer) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&sa), &len);
  std::string port = std::to_string(ntohs(sa.sin_port));
  std::string script = "call \"http://127.0.0.1:" + port + "/s.vek\"\ncall \"ftp://127.0.0.1:" + port +
                       "/s.vek\"\n";
  run(script.c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("a script from a web page"), std::string::npos) << reported;
  struct pollfd p = {fd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 200), 0);  // no connection came
  close(fd);
  EXPECT_EQ(downloads(), 0);
}

}  // namespace netcall_test
