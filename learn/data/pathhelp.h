// Helpers of the numeric library for time differences, home and temporary
// directories, URL splitting, clock-time text and whole-file reading, with
// the fixed answers of this platform (registry keys, money text, paths).
#ifndef VKB_LEARN_DATA_PATHHELP_H
#define VKB_LEARN_DATA_PATHHELP_H

#include <sys/time.h>

#include <cstdint>

class KivString;

// Milliseconds from a to b, wrapping at 32 bits; whole seconds (low 32 bits).
int time_diff_msec(const timeval& a, const timeval& b);
int time_diff_sec(const timeval& a, const timeval& b);
int regGetKey(const char* key, int kind, KivString& value, KivString* error);
KivString getHomeDir();
// TMP, else TEMP, with a closing "/"; empty when neither is set.
KivString getTmpPath();
KivString moneyToStr(double amount, int digits);
KivString normPath(const KivString& path);
// 1 for "http://" and "ftp://" URLs: host and the path from its first "/".
int splitURL(const KivString& url, KivString& host, KivString& path);
// The parts after a 7-byte scheme: user:password@host:port/path; 1.
int _splitURL(const KivString& url, KivString& host, KivString& path, int& port, KivString& user,
              KivString& password);
// hh:mm:ss with zeros for spaces (hours may take more digits).
char* convert_time_to_string(char* buffer, int64_t seconds);
// The file's bytes and a NUL in a malloc buffer; null when not opened.
char* readFile(int fd);
char* readFile(const char* path);
char* readFile(const char* name, const char* directory, KivString& usedDirectory);
// The whole file, or the null string.
KivString readFileS(const char* path);

#endif
