// Test servers of the network client tests: Python scripts beside this
// file, run with /usr/bin/python3 on a loopback address with port 0. Each
// prints its port, ends by itself after its requests or seconds, and is
// stopped by its pid when the test ends. Also: a JSON text writer for their
// scripts, a shell fixture with settings helpers, and the request log.
#ifndef VKB_TESTS_ENGINE_UTIL_NETSERVER_H
#define VKB_TESTS_ENGINE_UTIL_NETSERVER_H

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/testerrors.h"
#include "tests/sourcedir.h"

namespace netserver {

inline std::string scriptDir() { return testsource::sourceDir() + "/tests/engine/util/"; }

// A running server; stopped (by pid) when it goes.
class Server {
public:
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() { stop(); }
  // Runs the script with its arguments; false when it printed no port.
  bool start(const std::string& script, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string path = scriptDir() + script;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>("/usr/bin/python3"));
      argv.push_back(const_cast<char*>(path.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    std::string line;
    struct pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1)
      line += c;
    close(fds[0]);
    port_ = atoi(line.c_str());
    return port_ > 0;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // Waits until the server ended by itself (its responses used up).
  void join() {
    if (pid_ <= 0) return;
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  int port() const { return port_; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// text as a JSON string literal.
inline std::string json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char u[8];
      snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

inline std::string readAll(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

inline void writeText(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// The requests of a log, each as the server received it.
inline std::vector<std::string> requests(const std::string& log) {
  std::vector<std::string> out;
  std::string all = readAll(log);
  const std::string sep = "\n=====\n";
  for (size_t at = 0; at < all.size();) {
    size_t e = all.find(sep, at);
    if (e == std::string::npos) break;
    out.push_back(all.substr(at, e - at));
    at = e + sep.size();
  }
  return out;
}

// A started shell with quiet output and the settings helpers.
class NetTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    gErrors.clear();
  }
  std::string errors() {
    std::string e = gErrors;
    gErrors.clear();
    return e;
  }
  void setString(const char* name, const std::string& value) {
    int type = 0;
    S_VAST* var = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING) << name;
    if (var->vu != sh->emptyText) free(var->vu);
    var->vu = strdup(value.c_str());
  }
  void setInteger(const char* name, long long value) {
    int type = 0;
    S_VAII* var = static_cast<S_VAII*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_INTEGER) << name;
    var->value = value;
  }
  void setLogical(const char* name, int value) {
    int type = 0;
    S_VALO* var = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    var->value = static_cast<unsigned char>(value);
  }
  // An HTTP script server answering with these responses (JSON objects).
  bool serveHttp(Server* s, const std::vector<std::string>& responses,
                 const std::string& host = "127.0.0.1", int seconds = 20) {
    std::string list;
    for (const std::string& r : responses) list += (list.empty() ? "" : ",") + r;
    std::string name = home + "/http" + std::to_string(nScripts++) + ".json";
    writeText(name, "{\"host\":" + json(host) + ",\"seconds\":" + std::to_string(seconds) +
                        ",\"log\":" + json(log()) + ",\"responses\":[" + list + "]}");
    return s->start("httpscript.py", {name});
  }
  std::string log() const { return home + "/requests.log"; }
  int nScripts = 0;
};

// A response object of raw text.
inline std::string raw(const std::string& text) { return "{\"raw\":" + json(text) + "}"; }

}  // namespace netserver

#endif
