// Tests of the FTP client: the reply scanner and PASV reader on bytes, a
// scripted responder for the dialogue's edge cases (a PASV naming another
// host, 426 after the data, missing files, a closed connection, the proxy
// login), and fetches from a real FTP server through urlGetFile.
#include "engine/util/ftpclient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/util/filehelp.h"
#include "engine/util/urladdr.h"
#include "tests/engine/util/netserver.h"

namespace ftpclient_test {

using netserver::json;
using netserver::Server;

TEST(FtpReplyScan, SplitsRepliesAtTheirLastLine) {
  struct Case {
    std::string bytes;
    int result;        // of the first scan
    int code;
    std::string last;
    int leftOver;      // bytes kept for the next reply
  } cases[] = {
      {"220 ready\r\n", 1, 220, "220 ready", 0},
      {"230-Welcome\r\n231 not the end\r\n230-still not\r\n230 done\r\nnext", 1, 230, "230 done", 4},
      {"230-Welcome\r\n231 more", 0, 0, "", 8},
      {"150 partial", 0, 0, "", 11},
      {"550 no such file\n", 1, 550, "550 no such file", 0},
      {"2x0 bad\r\n", -1, 0, "", 0},
      {"\r\n", -1, 0, "", 0},
      {std::string(FTP_REPLY_BUFFER, 'a'), -1, 0, "", FTP_REPLY_BUFFER},
  };
  for (const Case& c : cases) {
    S_FTPBUF b;
    memcpy(b.bytes, c.bytes.data(), c.bytes.size());
    b.used = static_cast<int>(c.bytes.size());
    int code = 0;
    std::string last;
    EXPECT_EQ(ftpReplyScan(&b, &code, &last), c.result) << c.bytes.substr(0, 40);
    EXPECT_EQ(code, c.code) << c.bytes.substr(0, 40);
    EXPECT_EQ(last, c.last) << c.bytes.substr(0, 40);
    EXPECT_EQ(b.used, c.leftOver) << c.bytes.substr(0, 40);
  }
  EXPECT_EQ(ftpReplyResult(226), 0);
  EXPECT_EQ(ftpReplyResult(550), -10);
  EXPECT_EQ(ftpReplyResult(426), -426);
  EXPECT_STREQ(ftpStrerror(-10), "file not found on server");
  EXPECT_STREQ(ftpStrerror(-100), "FTP unknown or unexpected error");
}

TEST(FtpPasv, ReadsSixNumbersOfOneByte) {
  struct Case {
    const char* line;
    int result;
    const char* address;
    int port;
  } cases[] = {
      {"227 Entering Passive Mode (10,0,0,1,4,1)", 0, "10.0.0.1", 1025},
      {"227 (127,0,0,1,255,255).", 0, "127.0.0.1", 65535},
      {"227 Entering Passive Mode 10,0,0,1,4,1", -8, "", 0},
      {"227 (10,0,0,1,4)", -8, "", 0},
      {"227 (10,0,0,256,4,1)", -8, "", 0},
      {"227 (10,0,0,1,4,99999999999999999999)", -8, "", 0},
      {"227 (10,0,0,1,0,0)", -8, "", 0},
      {"227 (-1,0,0,1,4,1)", -8, "", 0},
      {"227 (10,0,0,1,4,1", -8, "", 0},
  };
  for (const Case& c : cases) {
    unsigned int addr = 0;
    int port = 0;
    EXPECT_EQ(ftpParsePasv(c.line, &addr, &port), c.result) << c.line;
    if (c.result) continue;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &addr, text, sizeof text);
    EXPECT_STREQ(text, c.address) << c.line;
    EXPECT_EQ(port, c.port) << c.line;
  }
}

class FtpTest : public netserver::NetTest {
protected:
  // A scripted responder; its dialogue is logged to dialogue().
  bool respond(Server* s, const std::string& replies, const std::string& extra = "") {
    std::string name = home + "/ftp" + std::to_string(nScripts++) + ".json";
    netserver::writeText(name, "{\"seconds\":10,\"log\":" + json(dialogue()) + ",\"replies\":{" +
                                   replies + "}" + extra + "}");
    return s->start("ftpscript.py", {name});
  }
  std::string dialogue() const { return home + "/dialogue.log"; }
  std::string address(const Server& s, const std::string& path) {
    return "ftp://u:pw@127.0.0.1:" + std::to_string(s.port()) + path;
  }
  static std::string login() {
    return "\"USER\":\"331 pw?\\r\\n\",\"PASS\":\"230 in\\r\\n\",\"TYPE\":\"200 binary\\r\\n\"";
  }
};

TEST_F(FtpTest, DataGoesToTheControlPeerWhateverPasvNames) {
  Server s;
  ASSERT_TRUE(respond(&s, login() + ",\"PASV\":\"auto\",\"SIZE\":\"550 no size\\r\\n\",\"RETR\":\"150 go\\r\\n\"",
                      ",\"pasvName\":\"127,0,0,2\",\"data\":\"hello ftp\",\"final\":\"226 done\\r\\n\""));
  std::string local = home + "/got";
  EXPECT_EQ(urlGetFile(address(s, "/d/file.txt").c_str(), local.c_str()), 1) << errors();
  EXPECT_EQ(netserver::readAll(local), "hello ftp");
  s.join();
  EXPECT_EQ(netserver::readAll(dialogue()),
            "USER u\nPASS pw\nTYPE I\nPASV\nSIZE /d/file.txt\nRETR /d/file.txt\nDATA-CONNECTED\n");
}

TEST_F(FtpTest, FailuresLeaveNoFile) {
  struct Case {
    std::string replies;
    std::string extra;
    const char* reported;
  } cases[] = {
      // the reply after the data says the transfer broke off
      {login() + ",\"PASV\":\"auto\",\"SIZE\":\"213 9\\r\\n\",\"RETR\":\"150 go\\r\\n\"",
       ",\"data\":\"partial\",\"final\":\"426 aborted\\r\\n\"",
       "[1368] FTP unknown or unexpected error (while getting ftp://u:***@127.0.0.1"},
      {login() + ",\"PASV\":\"auto\",\"SIZE\":\"550 no\\r\\n\",\"RETR\":\"550 missing\\r\\n\"", "",
       "[1368] file not found on server"},
      {login() + ",\"PASV\":\"227 no numbers\\r\\n\"", "", "[1368] setting remote server to passive mode"},
      {"\"USER\":\"331 pw?\\r\\n\",\"PASS\":\"530 no\\r\\n\"", "", "[1366] FTP: Couldn't log in"},
      {"\"USER\":\"331 pw?\\r\\n\"", ",\"closeAfter\":\"PASS\"", "[1366] bad FTP server response"},
  };
  for (const Case& c : cases) {
    Server s;
    unlink(dialogue().c_str());
    ASSERT_TRUE(respond(&s, c.replies, c.extra));
    std::string local = home + "/failed";
    EXPECT_EQ(urlGetFile(address(s, "/f").c_str(), local.c_str()), 0);
    std::string e = errors();
    EXPECT_NE(e.find(c.reported), std::string::npos) << c.reported << "\n" << e;
    EXPECT_EQ(e.find("pw@"), std::string::npos) << e;
    EXPECT_EQ(sizeofFile(local.c_str()), -1) << c.reported;
  }
}

TEST_F(FtpTest, ADownloadStopsAtTheSizeLimit) {
  Server s;
  ASSERT_TRUE(respond(&s, login() + ",\"PASV\":\"auto\",\"SIZE\":\"213 5\\r\\n\",\"RETR\":\"150 go\\r\\n\"",
                      ",\"dataSize\":2500000"));
  setInteger("maxFileSizeMb", 1);
  std::string local = home + "/big";
  EXPECT_EQ(urlGetFile(address(s, "/big").c_str(), local.c_str()), 0);
  std::string e = errors();
  EXPECT_NE(e.find("[3644] file 'ftp://u:***@127.0.0.1:" + std::to_string(s.port()) + "/big' [2 Mb]"),
            std::string::npos) << e;
  EXPECT_EQ(sizeofFile(local.c_str()), -1);
}

TEST_F(FtpTest, TheProxyLogsInAsUserAtHost) {
  Server proxy;
  ASSERT_TRUE(respond(&proxy, "\"USER\":\"331 pw?\\r\\n\",\"PASS\":\"530 no\\r\\n\""));
  setString("FTP.proxy", "  127.0.0.1:" + std::to_string(proxy.port()) + " \n");
  std::string path;
  EXPECT_EQ(urlFtpLogin("ftp://u:pw@files.example/x", &path), -530);
  proxy.join();
  EXPECT_EQ(netserver::readAll(dialogue()), "USER u@files.example\nPASS pw\n");
}

TEST_F(FtpTest, ASilentDataConnectionTimesOut) {
  Server s;
  ASSERT_TRUE(respond(&s, login() + ",\"PASV\":\"auto\",\"SIZE\":\"213 5\\r\\n\",\"RETR\":\"150 go\\r\\n\"",
                      ",\"data\":\"late\",\"dataPause\":3"));
  setFtpWaitSeconds(1);
  std::string local = home + "/slow";
  EXPECT_EQ(urlGetFile(address(s, "/f").c_str(), local.c_str()), 0);
  setFtpWaitSeconds(0);
  EXPECT_NE(errors().find("[1368] FTP server timeout"), std::string::npos);
}

// HTTP.timeout bounds the whole transfer: data dripped within it is saved
// whole; a data connection that keeps dripping past it is cut off then,
// though no single pause reaches the wait.
TEST_F(FtpTest, ADrippingDataConnectionIsCutOffAtTheTotalDeadline) {
  struct Case {
    int timeout;
    int pieces;
    const char* gap;
    bool saved;
  } cases[] = {
      {5, 4, "0.2", true},
      {1, 40, "0.5", false},
  };
  for (const Case& c : cases) {
    std::string drip;
    for (int i = 0; i < c.pieces; i++) drip += std::string(i ? "," : "") + "\"b\"";
    Server s;
    ASSERT_TRUE(respond(&s, login() + ",\"PASV\":\"auto\",\"SIZE\":\"213 5\\r\\n\",\"RETR\":\"150 go\\r\\n\"",
                        ",\"data\":\"a\",\"dataGap\":" + std::string(c.gap) + ",\"dataDrip\":[" + drip + "]"));
    setInteger("HTTP.timeout", c.timeout);
    std::string local = home + "/drip" + std::to_string(c.timeout);
    long long start = netNowMs();
    EXPECT_EQ(urlGetFile(address(s, "/f").c_str(), local.c_str()), c.saved ? 1 : 0);
    long long took = netNowMs() - start;
    std::string e = errors();
    if (c.saved) {
      EXPECT_EQ(netserver::readAll(local), "a" + std::string(c.pieces, 'b')) << e;
    } else {
      EXPECT_NE(e.find("[1368] FTP server timeout (while getting ftp://u:***@127.0.0.1"), std::string::npos) << e;
      EXPECT_GE(took, c.timeout * 1000LL - 50);
      EXPECT_LT(took, c.timeout * 1000LL + 1500);  // the server drips for 20 s
      struct stat st;
      EXPECT_NE(stat(local.c_str(), &st), 0);  // no partial file is left
    }
  }
}

TEST_F(FtpTest, RealServerFetches) {
  std::string root = home + "/served";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  std::string bytes;
  for (int i = 0; i < 20000; i++) bytes += static_cast<char>(i * 7);
  netserver::writeText(root + "/s.bin", bytes);
  Server s;
  ASSERT_TRUE(s.start("ftpserve.py", {root, "20"}));
  std::string port = std::to_string(s.port());
  struct Case {
    std::string address;
    int ok;
  } cases[] = {
      {"ftp://u:pw@127.0.0.1:" + port + "/s.bin", 1},
      {"ftp://127.0.0.1:" + port + "/s.bin", 1},
      {"ftp://u:wrong@127.0.0.1:" + port + "/s.bin", 0},
      {"ftp://u:pw@127.0.0.1:" + port + "/missing.bin", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string local = home + "/fetched" + std::to_string(n++);
    EXPECT_EQ(urlGetFile(c.address.c_str(), local.c_str()), c.ok) << c.address << errors();
    if (c.ok) {
      EXPECT_EQ(netserver::readAll(local), bytes) << c.address;
    } else {
      EXPECT_EQ(sizeofFile(local.c_str()), -1);
      errors();
    }
  }
  std::string printed = testshell::drain(out);
  EXPECT_NE(printed.find(" Info> URL `ftp://u:***@127.0.0.1:" + port + "/s.bin' saved to file `" + home +
                         "/fetched0' (20000 bytes)\n"),
            std::string::npos)
      << printed;
}

}  // namespace ftpclient_test
