// The FTP client: login over a control connection (directly or through an
// FTP proxy), passive data connections to the control peer, retrieval of
// one file into a descriptor, and the reply parser. Operations return 0 or
// a socket, or a negative code whose text ftpStrerror gives.
#ifndef VKB_ENGINE_UTIL_FTPCLIENT_H
#define VKB_ENGINE_UTIL_FTPCLIENT_H

#include <string>

// Every reply line must fit the reply buffer.
enum { FTP_REPLY_BUFFER = 4096, FTP_WAIT_SECONDS = 60 };

// The reply buffer: bytes read from the control connection that were not
// yet taken into a reply.
struct S_FTPBUF {
  char bytes[FTP_REPLY_BUFFER];
  int used = 0;
  int code = 0;       // the reply's code while a multi-line reply is open
  int inReply = 0;    // 1 after the first line of a multi-line reply
};
// Takes complete lines out of the buffer: 1 when a reply is complete (its
// code in *code, its last line in *last), 0 when more bytes are needed,
// -1 for a line that does not fit the buffer or a first line without a
// three-character code.
int ftpReplyScan(S_FTPBUF* b, int* code, std::string* last);
// The result of a complete reply: 0 for 1xx..3xx, -10 for 550, minus the
// code for other 4xx and 5xx.
int ftpReplyResult(int code);
// The port of a PASV reply line "(h1,h2,h3,h4,p1,p2)" and the address it
// names (network byte order; the client connects to the control peer
// instead); 0, or -8 for anything else (numbers outside 0..255).
int ftpParsePasv(const char* line, unsigned int* addr, int* port);

int urlFtpLogin(const char* address, std::string* path);
// Logs in; the transfer begun here ends HTTP.timeout seconds later, however
// the server paces its bytes (FTP server timeout), until ftpClose.
int ftpOpen(const char* host, const char* user, const char* password, const char* proxy,
            int port);
// The command word and the further words (ended by null) joined by blanks.
int ftpCommand(int control, const char* word, ...);
int ftpCheckResponse(int control, std::string* last);
int ftpGetFileDesc(int control, const char* path);
int ftpReadData(int data, int out);
int ftpGetFile(int control, const char* path, int out);
int ftpGetFileDone(int control);
void ftpClose(int fd);
const char* ftpStrerror(int code);

// Tests shorten the waits (seconds; 0 restores FTP_WAIT_SECONDS).
void setFtpWaitSeconds(int seconds);

#endif
