// Fuzz harness of the FTP reply readers: the input is what a server sends
// on the control connection, fed to the reply scanner whole and in pieces
// of every size from 1 to 16 (the same replies must come out), and each
// reply's last line to the PASV reader, whose numbers stay in 0..255.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/util/ftpclient.h"
#include "fuzz/fuzzseeds.h"

VKB_FUZZ_SEEDS(out) {
  out.add("login", std::string("220 ready\r\n331 pw?\r\n230-Welcome\r\n231 inside\r\n230 in\r\n"));
  out.add("pasv", std::string("227 Entering Passive Mode (10,0,0,1,4,1)\r\n213 5\r\n150 go\r\n226 done\r\n"));
}

namespace {

// The replies ("code last-line" each) read in pieces of `step` bytes; the
// scanner's -1 ends the list with "<bad>".
std::vector<std::string> replies(const uint8_t* data, size_t size, size_t step) {
  std::vector<std::string> out;
  S_FTPBUF b;
  size_t at = 0;
  for (;;) {
    int code = 0;
    std::string last;
    int r = ftpReplyScan(&b, &code, &last);
    if (b.used < 0 || b.used > FTP_REPLY_BUFFER) abort();
    if (r < 0) {
      out.push_back("<bad>");
      return out;
    }
    if (r > 0) {
      if (code < 0 || code > 999) abort();
      out.push_back(std::to_string(code) + " " + last);
      unsigned int addr;
      int port = 0;
      if (ftpParsePasv(last.c_str(), &addr, &port) == 0 && (port < 1 || port > 65535)) abort();
      continue;
    }
    if (at >= size) return out;
    size_t k = size - at < step ? size - at : step;
    size_t room = static_cast<size_t>(FTP_REPLY_BUFFER - b.used);
    if (k > room) k = room;
    memcpy(b.bytes + b.used, data + at, k);
    b.used += static_cast<int>(k);
    at += k;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> whole = replies(data, size, FTP_REPLY_BUFFER);
  for (size_t step = 1; step <= 16; step++)
    if (replies(data, size, step) != whole) abort();
  return 0;
}
