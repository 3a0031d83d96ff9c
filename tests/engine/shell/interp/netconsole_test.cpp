// End to end through the console program: a script that calls a served
// http address runs it; the same script run as a page's (vkb --page) is
// refused and its server receives no request.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/testshell.h"
#include "tests/engine/util/netserver.h"

namespace netconsole_test {

#ifdef VKB_CONSOLE
class NetConsoleTest : public testshell::ShellTest {
protected:
  // The console run in the test's folder: its standard output, and its
  // standard error in errors.
  std::string inHome(const std::string& arguments) {
    std::string command = "cd '" + home + "' && '" + VKB_CONSOLE + "' " + arguments + " 2>stderr.txt";
    std::string output;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    pclose(p);
    std::ifstream in(home + "/stderr.txt");
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return output;
  }
  // A script server with one response; its requests go to log.
  bool serve(netserver::Server* s, const std::string& response) {
    std::string name = home + "/script.json";
    netserver::writeText(name, "{\"seconds\":20,\"log\":" + netserver::json(log()) +
                                   ",\"responses\":[" + netserver::raw(response) + "]}");
    return s->start("httpscript.py", {name});
  }
  std::string log() const { return home + "/requests.log"; }
  std::string errors;
};

TEST_F(NetConsoleTest, CallRunsAServedScriptButNotForAPage) {
  for (bool page : {false, true}) {
    netserver::Server s;
    ASSERT_TRUE(serve(&s, "HTTP/1.0 200 OK\r\n\r\nprint \"from the net\"\n"));
    netserver::writeText(home + "/net.vek",
                         "call \"http://127.0.0.1:" + std::to_string(s.port()) + "/s.vek\"\n");
    std::string out = inHome(page ? "--page net.vek" : "net.vek");
    s.stop();
    if (page) {
      EXPECT_EQ(out.find("from the net"), std::string::npos) << out;
      EXPECT_NE(errors.find("a script from a web page"), std::string::npos) << errors;
      EXPECT_TRUE(netserver::requests(log()).empty());
    } else {
      EXPECT_NE(out.find("from the net"), std::string::npos) << out << errors;
      EXPECT_EQ(netserver::requests(log()).size(), 1u);
    }
    unlink(log().c_str());
  }
}
#endif

}  // namespace netconsole_test
