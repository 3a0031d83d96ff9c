// The HTTP client's throughput: 64 MB from a loopback server of its own (a
// child process on 127.0.0.1, stopped by pid at the end), into memory and
// into a file, against bmopen of the same bytes as a local file, as ratios.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ratio.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/httpclient.h"
#include "engine/util/inbuffer.h"

namespace {

// The first benchmark to run calls setup, which makes a temporary home, starts the shell, forks
// the server child and writes the same bytes to a local file; later calls return at once because
// sh is then set. The benchmarks take the server's address and the file paths from the globals
// that setup fills. main reports the two ratios, then stops the child and removes the folder, in
// that order.
const size_t kBodySize = 64u << 20;
// The server ends by itself after this many requests or seconds.
const int kServerRequests = 2000;
const int kServerSeconds = 600;

std::string home;
std::string address;
// Stays -1 until setup forks. main signals only a value above 0, since kill with -1 would reach
// every process the user may signal.
pid_t server = -1;

std::string body() {
  std::string b(kBodySize, '\0');
  // The pattern is 11 bytes long and 67108864 leaves a remainder of 9, so the body ends inside a
  // line, after "ATOM  1 C".
  for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<char>("ATOM  1 CA\n"[i % 11]);
  return b;
}

void serve(int listener) {
  // The request count is tested only between connections; the alarm also ends a child that is
  // blocked in accept.
  alarm(kServerSeconds);
  std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\n\r\n" + body();
  for (int n = 0; n < kServerRequests; n++) {
    int c = accept(listener, nullptr, nullptr);
    if (c < 0) continue;
    std::string request;
    char buf[4096];
    // The header may arrive in several reads, so this collects until the blank line. The request
    // is not parsed: any path gets the same body.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t r = read(c, buf, sizeof buf);
      if (r <= 0) break;
      request.append(buf, static_cast<size_t>(r));
    }
    // One write may take only part of the 64 MB, so done moves on by what was accepted.
    for (size_t done = 0; done < reply.size();) {
      ssize_t w = write(c, reply.data() + done, reply.size() - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    close(c);
  }
  // _exit skips the exit handlers and the stdio buffers that the child inherited through fork.
  _exit(0);
}

void setup() {
  if (sh) return;
  char pattern[] = "/tmp/bench_http_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  home = pattern;
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  if (!createShell() || !vkit()) std::abort();
  sh->fpou = std::fopen("/dev/null", "w");
  int type = 0;
  if (S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type))) info->value = 0;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) || listen(listener, 8))
    std::abort();
  // No port was set before bind, so the system picked a free one; it is read back here for the
  // address.
  socklen_t len = sizeof sa;
  getsockname(listener, reinterpret_cast<struct sockaddr*>(&sa), &len);
  address = "http://127.0.0.1:" + std::to_string(ntohs(sa.sin_port)) + "/big.pdb";
  server = fork();
  // The socket already listens, so a fetch that comes before the child's first accept waits in the
  // queue. serve does not return, which keeps the child out of the code below.
  if (server == 0) serve(listener);
  close(listener);
  std::string local = home + "/big.pdb";
  FILE* f = std::fopen(local.c_str(), "wb");
  std::string b = body();
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size()) std::abort();
  std::fclose(f);
}

void BM_HttpToMemory(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    long long n = 0;
    char* bytes = urlGetHttpBuffer(address.c_str(), &n, nullptr);
    if (!bytes || n != static_cast<long long>(kBodySize)) state.SkipWithError("fetch failed");
    std::free(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

void BM_HttpToFile(benchmark::State& state) {
  setup();
  std::string path = home + "/fetched.pdb";
  for (auto _ : state) {
    long long n = 0;
    if (!urlGetHttpBuffer(address.c_str(), &n, path.c_str()) || n != static_cast<long long>(kBodySize))
      state.SkipWithError("fetch failed");
    // Inside the timed loop, so each fetch creates its file anew and the removal counts too.
    unlink(path.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

void BM_Peer_BmopenLocal(benchmark::State& state) {
  setup();
  std::string local = home + "/big.pdb";
  for (auto _ : state) {
    if (!bmopen(1, local.c_str(), nullptr)) state.SkipWithError("bmopen failed");
    std::free(sh->gbfibf);
    // Both pointers are cleared so that neither refers to the freed buffer on the next pass.
    sh->gbfibf = sh->gbfipo = nullptr;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

BENCHMARK(BM_Peer_BmopenLocal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpToFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n64 MB over loopback against bmopen of the local file:\n");
  vkbbench::ratio(rep, "memory mode / bmopen", "BM_HttpToMemory", "BM_Peer_BmopenLocal", "<= 3");
  vkbbench::ratio(rep, "file mode / bmopen", "BM_HttpToFile", "BM_Peer_BmopenLocal", "<= 3");
  // If a filter selects no benchmark, setup has not run: server is -1 and home is empty, and both
  // cleanup steps are skipped.
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  if (!home.empty()) std::system(("rm -rf '" + home + "'").c_str());
  benchmark::Shutdown();
  return 0;
}
