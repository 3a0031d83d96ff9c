// The FTP client: replies, commands, login (with the FTP proxy form
// "user@host"), passive data connections and the retrieval of one file.
// Data connections go to the control connection's peer with the port of
// the PASV reply, never to the address the reply names.
#include "engine/util/ftpclient.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <pwd.h>        // for getpwuid
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/rdots.h"
#include "engine/util/urladdr.h"

namespace {

// Size of one read from the data connection, and also the unit of the progress display: 8192
// announced bytes give 8192 / 4096 + 1 = 3 steps.
enum { FTP_DATA_CHUNK = 4096 };

// One buffer serves the whole process, so only one control connection can be in use at a time.
// ftpOpen empties it once the connection stands.
S_FTPBUF ftpReply;            // the reply buffer of the open control connection
long long ftpSize = 1;        // size announced by the last SIZE reply, at least 1
int ftpWait = FTP_WAIT_SECONDS;
std::string ftpShown;          // the address being fetched, as messages show it
// When the transfer that ftpOpen began ends, HTTP.timeout after it (ms):
// every wait is cut there, so that a server that keeps sending a byte at
// a time cannot hold the command. 0 while no transfer runs.
long long ftpDeadline = 0;

bool pastDeadline() { return ftpDeadline && netNowMs() >= ftpDeadline; }

// One wait: ftpWait seconds, cut at the deadline.
int waitMs() {
  long long ms = ftpWait * 1000LL;
  long long left = ftpDeadline - netNowMs();
  // With ftpWait at 60 and 12 seconds left this gives 12000 ms. Past the deadline it gives 0,
  // since a negative wait must not reach netWaitRead. Without a deadline, left is meaningless and
  // ignored.
  if (ftpDeadline && left < ms) ms = left > 0 ? left : 0;
  return static_cast<int>(ms);
}

// The same in whole seconds (at least 1), for connecting and sending.
int waitSeconds() { return (waitMs() + 999) / 1000 > 0 ? (waitMs() + 999) / 1000 : 1; }

bool threeDigits(const std::string& s) {
  return s.size() >= 3 && isdigit(static_cast<unsigned char>(s[0])) &&
         isdigit(static_cast<unsigned char>(s[1])) && isdigit(static_cast<unsigned char>(s[2]));
}

// The line (without CR LF) taken from the front of the buffer; false when
// no LF is in it yet.
bool takeLine(S_FTPBUF* b, std::string* line) {
  char* lf = static_cast<char*>(memchr(b->bytes, '\n', static_cast<size_t>(b->used)));
  if (!lf) return false;
  size_t n = static_cast<size_t>(lf - b->bytes);
  // An empty line has n == 0, so n is tested before the byte in front of the LF is read.
  line->assign(b->bytes, n && b->bytes[n - 1] == '\r' ? n - 1 : n);
  // used drops first, so that memmove shifts just the bytes behind the LF. "220 hi\r\n331" holds
  // 11 bytes: n is 7, the line is "220 hi", and 3 bytes stay for the next call.
  b->used -= static_cast<int>(n + 1);
  memmove(b->bytes, lf + 1, static_cast<size_t>(b->used));
  return true;
}

// The login password when the address gave none: the owner's login name
// and an at sign ("root@" for user id 0, without asking the system).
std::string defaultPassword() {
  uid_t uid = getuid();
  if (uid == 0) return "root@";
  struct passwd* pw = getpwuid(uid);
  // A user id without a passwd entry still yields a password, the bare "@".
  return std::string(pw && pw->pw_name ? pw->pw_name : "") + "@";
}

// The address of the control connection's peer, or 0.
unsigned int controlPeer(int control) {
  struct sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (getpeername(control, reinterpret_cast<struct sockaddr*>(&sa), &len) != 0 ||
      sa.sin_family != AF_INET)
    return 0;
  // Kept in network byte order, as ftpGetFileDesc hands it on to netConnect.
  return sa.sin_addr.s_addr;
}

// Reads one reply: its result and, when asked, its last line.
int readReply(int control, std::string* last) {
  int failedWait = 0;
  for (;;) {
    int code = 0;
    std::string line;
    // The buffer is scanned before any waiting, because one recv may have brought two replies.
    // Waiting first could stall on a reply that is already here.
    int r = ftpReplyScan(&ftpReply, &code, &line);
    if (r < 0) return -1;
    if (r > 0) {
      if (last) *last = line;
      int result = ftpReplyResult(code);
      if (result == 0 && last && settingOn("l_bug")) wrou("%s\n", line.c_str());
      // A good reply that came after a failed wait is still reported as -100, while an error code
      // from the server is passed on unchanged.
      return result == 0 && failedWait ? -100 : result;
    }
    if (pastDeadline()) return -3;
    int w = netWaitRead(control, waitMs());
    // No bytes within the wait means -3 when the whole transfer's time is up, but -1 when only
    // this single wait ran out.
    if (w == 0) return pastDeadline() ? -3 : -1;
    if (w < 0) failedWait = 1;
    ssize_t got = recv(control, ftpReply.bytes + ftpReply.used,
                       static_cast<size_t>(FTP_REPLY_BUFFER - ftpReply.used), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return -1;
    ftpReply.used += static_cast<int>(got);
  }
}

int sendLine(int control, const std::string& line) {
  if (settingOn("l_bug")) {
    // The password is kept out of the debug output. Other lines already carry their CR LF, so the
    // format adds no newline.
    if (line.compare(0, 4, "PASS") == 0) wrou("# PASS ***\n");
    else wrou("# %s", line.c_str());
  }
  return netSendAll(control, line.data(), static_cast<long long>(line.size()), waitSeconds()) ? 0 : -2;
}

}  // namespace

void setFtpWaitSeconds(int seconds) { ftpWait = seconds > 0 ? seconds : FTP_WAIT_SECONDS; }

// Progress through a multi-line reply is kept in the buffer's code and inReply, so a scan that
// returned 0 resumes correctly after more bytes are appended.
int ftpReplyScan(S_FTPBUF* b, int* code, std::string* last) {
  std::string line;
  while (takeLine(b, &line)) {
    if (!b->inReply) {
      if (!threeDigits(line)) return -1;
      b->code = atoi(line.substr(0, 3).c_str());
      if (settingOn("l_bug")) wrou("%s\n", line.c_str());
      // "230-Welcome" opens a multi-line reply. It ends only at a line with the same code and a
      // blank, such as "230 Done"; lines between them are dropped, even if they start with other
      // digits.
      if (line.size() > 3 && line[3] == '-') {
        b->inReply = 1;
        continue;
      }
    } else if (!(line.size() >= 4 && atoi(line.substr(0, 3).c_str()) == b->code &&
                 threeDigits(line) && line[3] == ' ')) {
      continue;
    }
    b->inReply = 0;
    *code = b->code;
    *last = line;
    return 1;
  }
  // A full buffer without an LF can never complete a line. Failing here also guarantees that
  // readReply has room for at least one byte in its next recv.
  return b->used >= FTP_REPLY_BUFFER ? -1 : 0;
}

// Codes in the 300s count as success, so the 331 that answers USER lets ftpOpen go on to PASS. 530
// becomes -530.
int ftpReplyResult(int code) {
  if (code < 400) return 0;
  return code == 550 ? -10 : -code;
}

int ftpParsePasv(const char* line, unsigned int* addr, int* port) {
  const char* open = line ? strchr(line, '(') : nullptr;
  if (!open) return -8;
  const char* close = strchr(open, ')');
  if (!close) return -8;
  int v[6];
  const char* p = open + 1;
  for (int i = 0; i < 6; i++) {
    if (!isdigit(static_cast<unsigned char>(*p))) return -8;
    // The loop stops once n exceeds 255, so a long run of digits cannot overflow: "99999" stops at
    // 999 and is refused.
    long n = 0;
    while (isdigit(static_cast<unsigned char>(*p)) && n <= 255) n = n * 10 + (*p++ - '0');
    if (n > 255) return -8;
    v[i] = static_cast<int>(n);
    // Exactly six numbers are accepted: a comma must follow the first five and the closing bracket
    // the sixth. The last two make the port, so 19,137 gives 19 * 256 + 137 = 5001.
    if (*p != (i < 5 ? ',' : ')')) return -8;
    p++;
  }
  *port = v[4] * 256 + v[5];
  if (*port == 0) return -8;
  unsigned char b[4] = {static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]),
                        static_cast<unsigned char>(v[2]), static_cast<unsigned char>(v[3])};
  memcpy(addr, b, 4);
  return 0;
}

// Returns string constants that the caller must not free. Codes without a case, such as -100 after
// a failed wait, get the general text.
const char* ftpStrerror(int code) {
  switch (code) {
    case -1: return "bad FTP server response";
    case -2: return "FTP IO error";
    case -3: return "FTP server timeout";
    case -4: return "unable to lookup FTP server host address";
    case -5: return "unable to lookup FTP server host name";
    case -6: return "failed to connect to FTP server";
    case -7: return "IO error to local file";
    case -8: return "setting remote server to passive mode";
    case -9: return "failed to establish data connection to FTP server";
    case -10: return "file not found on server";
    case -99: return "interrupted by user";
    case -501: return "FTP: Syntax error in parameters or arguments";
    case -503: return "FTP: Bad sequence of commands";
    case -530: return "FTP: Couldn't log in";
    case -532: return "FTP: Need account for storing files";
    case -550: return "FTP: File not found or not accessible";
    default: return "FTP unknown or unexpected error";
  }
}

int ftpCheckResponse(int control, std::string* last) { return readReply(control, last); }

// The argument list must end with a null pointer, or va_arg reads past it. Only the result comes
// back; callers that need the reply's text use sendLine and readReply instead.
int ftpCommand(int control, const char* word, ...) {
  std::string line = word ? word : "";
  va_list args;
  va_start(args, word);
  while (const char* w = va_arg(args, const char*)) {
    line += ' ';
    line += w;
  }
  va_end(args);
  line += "\r\n";
  int rc = sendLine(control, line);
  return rc ? rc : readReply(control, nullptr);
}

// Meant for the control connection: it also ends the transfer's deadline, even for a negative fd.
// Data sockets are closed with plain close so that the deadline still covers the final reply.
void ftpClose(int fd) {
  if (fd >= 0) close(fd);
  ftpDeadline = 0;
}

int ftpOpen(const char* host, const char* user, const char* password, const char* proxy,
            int port) {
  std::string login = user && *user ? user : "anonymous";
  std::string pass = password && *password ? password : defaultPassword();
  // A named user with an empty password logs in with an empty one. The default password is for a
  // null password or for a login without a user name.
  if (password && !*password && user && *user) pass = "";
  const char* target = host;
  if (proxy && *proxy) {
    login = login + "@" + host;
    target = proxy;
  }
  // The gate is asked about the host really connected to, which is the proxy when there is one.
  if (!pageMayConnect(target)) return -6;
  unsigned int addr;
  int rc = getHostAddress(target, &addr);
  if (rc) return rc;
  long long seconds = netInteger("HTTP.timeout", 1000);
  // The clock starts before connecting, so the connection and login use up part of the same time.
  // The setting is held within 1 to INT_MAX seconds.
  ftpDeadline = netNowMs() + (seconds < 1 ? 1 : seconds > INT_MAX ? INT_MAX : seconds) * 1000;
  int fd = netConnect(addr, port < 0 ? 21 : port, waitSeconds());
  if (fd < 0) {
    if (sh) sh->connectFailed = 1;
    ftpDeadline = 0;
    return -6;
  }
  // Bytes left from an earlier connection would otherwise be taken as this server's greeting.
  ftpReply = S_FTPBUF();
  // The greeting must be read before USER is sent, or every later reply would be matched to the
  // wrong command.
  rc = readReply(fd, nullptr);
  if (!rc) rc = ftpCommand(fd, "USER", login.c_str(), nullptr);
  if (!rc) rc = ftpCommand(fd, "PASS", pass.c_str(), nullptr);
  // Binary type, so that the server sends the file's bytes without converting line ends.
  if (!rc) rc = ftpCommand(fd, "TYPE", "I", nullptr);
  if (rc) {
    ftpClose(fd);
    return rc;
  }
  return fd;
}

int urlFtpLogin(const char* address, std::string* path) {
  std::string shown = urlShown(address);
  // Kept for the size limit message of ftpReadData, which is given only descriptors.
  ftpShown = shown;
  if (settingOn("l_bug")) wrwarn(" ftp_> getting %s via anonymous ftp\n", shown.c_str());
  if (!pageMayConnect(shown.c_str())) return -6;
  S_URL url;
  if (urlFtpSplit(address, &url) != 0 || !urlPartsClean(url, address)) return -4;
  if (settingOn("l_bug"))
    wrwarn(" ftp_> logging into %s as %s, pw <%d>\n", url.host.c_str(),
           url.user.empty() ? "ftp" : url.user.c_str(), static_cast<int>(url.password.size()));
  std::string proxy = netString("FTP.proxy");
  // For a setting of blanks only, find_first_not_of gives npos and everything is erased, which
  // later counts as no proxy.
  proxy.erase(0, proxy.find_first_not_of(" \t"));
  proxy.erase(proxy.find_last_not_of(" \t\r\n") + 1);
  int port = url.port;
  std::string::size_type colon = proxy.find(':');
  if (colon != std::string::npos) {
    // The port is read before erase cuts it off. A proxy written without a colon is reached on the
    // port of the address itself.
    port = atoi(proxy.c_str() + colon + 1);
    proxy.erase(colon);
  }
  int fd = ftpOpen(url.host.c_str(), url.user.c_str(), url.password.c_str(),
                   proxy.empty() ? nullptr : proxy.c_str(), port);
  if (fd >= 0) *path = url.path;
  return fd;
}

int ftpGetFileDesc(int control, const char* path) {
  std::string last;
  // The order matters: PASV yields the port, SIZE is asked while the control connection is idle,
  // and RETR comes last because its replies belong to the transfer.
  if (sendLine(control, "PASV\r\n")) return -2;
  if (readReply(control, &last) < 0) return -8;
  unsigned int named;
  int port;
  if (ftpParsePasv(last.c_str(), &named, &port)) return -8;
  unsigned int peer = controlPeer(control);
  if (!peer) return -9;
  if (sendLine(control, std::string("SIZE ") + path + "\r\n")) return -2;
  int rc = readReply(control, &last);
  // Reset first, so that a server without SIZE does not leave the previous file's size in the
  // progress display.
  ftpSize = 1;
  if (rc == 0 && last.compare(0, 3, "213") == 0) {
    long long n = atoll(last.c_str() + 3);
    ftpSize = n > 1 ? n : 1;
  } else if (settingOn("l_bug")) {
    wrou(" Warning> [152] couldn't find SIZE of the file %s\n", path);
  }
  if (sendLine(control, std::string("RETR ") + path + "\r\n")) return -2;
  int data = netConnect(peer, port, waitSeconds());
  if (data < 0) return -9;
  // The opening reply, such as 150, counts as 0. The reply that closes the transfer is left for
  // ftpGetFile or ftpGetFileDone.
  rc = readReply(control, nullptr);
  if (rc) {
    close(data);
    return rc;
  }
  return data;
}

int ftpReadData(int data, int out) {
  bool info = settingOn("l_info");
  if (info) rdots(" FTP>", static_cast<int>(ftpSize / FTP_DATA_CHUNK + 1));
  char chunk[FTP_DATA_CHUNK];
  long long total = 0;
  long long mb = netInteger("maxFileSizeMb", 500);
  // The spare 999999 bytes make the limit message consistent: with 500 the limit is 500999999, so
  // the first total above it is shown as at least 501 Mb.
  long long limit = (mb < 0 ? 0 : mb) * 1000000LL + 999999;
  for (;;) {
    // The only return that leaves data open; the caller has to close it.
    if (sh && sh->userInterrupt) return -99;
    int w = pastDeadline() ? 0 : netWaitRead(data, waitMs());
    if (w <= 0) {
      close(data);
      return w == 0 ? -3 : -100;
    }
    ssize_t got = recv(data, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got < 0) {
      close(data);
      return -1;
    }
    // In passive mode the server marks the end of the file by closing the data connection. Whether
    // the file is whole shows only in the following control reply.
    if (got == 0) {
      close(data);
      return 0;
    }
    // write may take fewer bytes than offered, so the rest is offered again until the chunk is
    // out.
    for (ssize_t done = 0; done < got;) {
      ssize_t w2 = write(out, chunk + done, static_cast<size_t>(got - done));
      if (w2 < 0 && errno == EINTR) continue;
      if (w2 <= 0) {
        close(data);
        return -7;
      }
      done += w2;
    }
    total += got;
    if (total > limit) {  // every download stops at the size limit
      wrer("[3644] file '%s' [%d Mb] is larger than the VEK maxFileSizeMb limit [%d Mb]\n"
           " Error> Hint: increase maxFileSizeMb if you are not afraid to hang or kill"
           " your computer",
           ftpShown.c_str(), static_cast<int>(total / 1000000), static_cast<int>(mb));
      close(data);
      return -7;
    }
    if (info) rdots(".", static_cast<int>(total / FTP_DATA_CHUNK));
  }
}

int ftpGetFile(int control, const char* path, int out) {
  int data = ftpGetFileDesc(control, path);
  if (data < 0) return data;
  int rc = ftpReadData(data, out);
  // The reply after the transfer tells whether the server sent it whole.
  if (rc == 0) rc = readReply(control, nullptr);
  if (settingOn("l_warn") && settingOn("l_info")) rdots(rc == 0 ? "!\n" : ":\n", -1);
  // Closes the socket that ftpReadData leaves open on an interrupt; on its other returns it is
  // closed already, and a second close could hit a reused descriptor.
  if (rc == -99) close(data);
  return rc;
}

// For callers that run ftpGetFileDesc and ftpReadData themselves. After a successful ftpGetFile
// the final reply is already consumed, and this would wait for another one.
int ftpGetFileDone(int control) { return readReply(control, nullptr) == 0 ? 0 : -1; }
