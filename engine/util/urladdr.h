// Network addresses: recognising "ftp://" and "http://" names (the
// one-argument form takes "https://" too), splitting them into user,
// password, host, port and path (with the shell's password prompt and
// cache), host lookup, connecting with a deadline, header fields, the
// masked form of an address for messages, and urlGetFile, which fetches an
// ftp address into a local file.
#ifndef VKB_ENGINE_UTIL_URLADDR_H
#define VKB_ENGINE_UTIL_URLADDR_H

#include <string>

// 1 for "ftp://" (prefix 6, port 21), 2 for "http://" (prefix 7, port 80),
// 0 otherwise (prefix -1, port 0). The out pointers may be null.
int urlIsURL(const char* text, int* prefix, int* port);
// 1 for an ftp://, http:// or https:// address.
int urlIsURL(const char* text);

// The parts of an address. `port` is the default of the prefix unless the
// address names one; `hasUser` tells an empty user from none.
struct S_URL {
  std::string user, password, host, path;
  int port = 0;
  bool hasUser = false;
};
// Splits an ftp or http address (below the first blank when posting,
// the caller cuts it off). A user without a password asks for it once per
// host and user (the shell's cache); with `askPassword` 0 the password
// stays empty. 0, or -1 for a text that is no address or a port that is
// no number in 1..65535.
int urlFtpSplit(const char* address, S_URL* url, int askPassword = 1);
// 1 when no part holds a blank or a control character (nothing of the
// address can break into a request line); else 0 after "[1369] ...".
int urlPartsClean(const S_URL& url, const char* address);
// The address for messages: a user part prints as "user:***@".
std::string urlShown(const char* address);

// Resolves host into *addr (network byte order): a dotted address by
// inet_pton, anything else by the system's resolver (or the injected one).
// 0, -4 for a text of digits and dots that is no address, -5 when the
// name does not resolve.
int getHostAddress(const char* host, unsigned int* addr);
// Tests inject a resolver (null: the system's): 0 and *addr, or -1.
typedef int (*S_RESOLVER)(const char* host, unsigned int* addr);
void setHostResolver(S_RESOLVER resolver);

// A TCP connection to addr:port made within `seconds`, left non-blocking;
// the socket, or -1 (errno set; ETIMEDOUT at the deadline).
int netConnect(unsigned int addr, int port, int seconds);
// Writes all n bytes within `seconds`; 1, or 0.
int netSendAll(int fd, const char* data, long long n, int seconds);
// Waits up to `ms` milliseconds for fd to become readable: 1 readable,
// 0 time-out, -1 error (EINTR is retried).
int netWaitRead(int fd, int ms);
// The monotonic clock in milliseconds, for the clients' deadlines.
long long netNowMs();

// The rest of the line after the first field of that name (matched
// without regard to case, at a line start); empty when absent.
std::string getHttpField(const char* response, const char* name);

// Fetches an ftp address into localPath, created exclusively (mode 0600,
// no symbolic link followed). 1, or 0 after [1365]..[1368]; a failure
// leaves no file.
int urlGetFile(const char* address, const char* localPath);
// The same into a descriptor the caller created; the shown path names it
// in messages. The caller removes the file after a failure.
int urlGetFileFd(const char* address, int fd, const char* localPath);

// Settings the network client reads at each call.
const char* netString(const char* name);
long long netInteger(const char* name, long long fallback);
// Forgets the shell's password cache; deleteShell calls it.
void freeFtpPasswords();

#endif
