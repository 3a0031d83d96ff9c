// The HTTP client: one GET, or a POST when the address carries data after
// a blank, through an optional proxy, with cookies, Basic credentials,
// redirections (at most 20) and a pause limit; the body goes into a file
// or a memory block.
#ifndef VKB_ENGINE_UTIL_HTTPCLIENT_H
#define VKB_ENGINE_UTIL_HTTPCLIENT_H

enum { HTTP_MAX_REDIRECTS = 20 };

// Without a local path: a new block (owned by the caller) holding the body
// and one more byte, *length the body's size; null after a reported
// failure, or silently for an interrupt or an empty body. With a local
// path: the body goes into that file, created exclusively (mode 0600, no
// symbolic link followed) and removed again after a failure; the result
// is the path.
char* urlGetHttpBuffer(const char* address, long long* length, const char* localPath);
// File mode into a descriptor the caller created; the path names it in
// messages. 1, or 0 after a failure (the caller removes the file).
int urlGetHttpFd(const char* address, long long* length, int fd, const char* localPath);

#endif
