// KivDir: static functions on path names and files: splitting and joining
// paths, the user's and the temporary directories, file status, deletion and
// renaming, listing directories by pattern, comparing files, temporary files.
#ifndef VKB_BASE_IO_KIVDIR_H
#define VKB_BASE_IO_KIVDIR_H

#include <cstdint>  // for int64_t file sizes

#include "base/io/kivfileformat.h"  // the file-kind recognisers KivDir carries

class KivString;
class KivRegex;
class KivStringVector;

// The C library's stream type, named through glibc's tag so that this header
// need not include <cstdio> (the same declaration as the C library's).
typedef struct _IO_FILE FILE;

// The file-kind recognisers (guessType, guessTypeByExt, formatTitle, ...) are
// static members of KivDir through KivFileKinds.
class KivDir : public KivFileKinds {
public:
  // ---- Name parts; both '/' and '\' separate directories. A function with
  // nothing to give returns the null string unless stated otherwise.
  static bool isAbsolutePath(const KivString& p);
  static int fileNameStartPosition(const KivString& p);
  // The text after the last '.' of the name; rest: p without dot and extension.
  static KivString fileExtension(const KivString& p, KivString* rest = nullptr);
  // "." and the extension, or the empty string.
  static KivString fileExtensionWDot(const KivString& p);
  // The base name; dir with its trailing separator, ext with its dot.
  static KivString fileNameSplit(const KivString& p, KivString* dir = nullptr,
                                 KivString* ext = nullptr);
  // The name with its extension; dir without its trailing separator.
  static KivString fileNameWExt(const KivString& p, KivString* dir = nullptr);
  static KivString setExtension(const KivString& p, const KivString& ext);
  static KivString setExtensionIfNone(const KivString& p, const KivString& ext);
  static KivString join(const KivString& dir, const KivString& name);
  static KivString joinFileName(const KivString& dir, const KivString& name,
                                const KivString& ext);
  // Backslashes to '/', runs of '/' to one; a leading "//" stays.
  static KivString standardize(const KivString& p);
  static KivString standardizeDir(const KivString& p);
  static KivString makeAbsolutePath(const KivString& p);
  static bool isUrl(const KivString& p);

  // ---- Directories and environment.
  static KivString temporary();  // TMPDIR when set and not empty, else "/tmp"
  static KivString userHome();   // HOME, null when unset
  static KivString userDataHome();
  static KivString desktop();
  static KivString current();    // the working directory ending in '/'

  // ---- Files.
  static bool fileExists(const char* p);
  static bool isRegular(const char* p);
  static bool isDirectory(const KivString& p);
  static bool isReadable(const char* p);
  static bool isWriteable(const char* p);
  static bool isReadWrite(const char* p);
  static int64_t fileSize(const char* p);  // -1 when it cannot be read
  static int64_t fileSize(int fd);
  static int64_t fileSize(FILE* f);
  static long fileCreation(const KivString& p);      // last status change, 0 on failure
  static long fileModification(const KivString& p);  // 0 on failure
  // denied tells whether a failure was for lack of permission.
  static bool deleteFile(const char* p, bool* denied = nullptr);
  static bool renameFile(const char* from, const char* to);
  static bool createDirectory(const char* p);  // permissions 0755
  // Same content; error tells whether a size, open or read failed.
  static bool filesEqual(const KivString& a, const KivString& b, bool* error = nullptr);
  // Creates a new empty file exclusively, mode 0600, in dir (temporary() when
  // dir is null or empty) named prefix and six unique characters, closes it
  // and returns its path; the null string when it cannot be created.
  static KivString tempFileName(const KivString& prefix, const KivString& dir, bool flag);

  // Lists every directory that path names (wildcard parts expanded) with
  // the free KivDir_rdDir; note the order fullPaths, dirsOnly. True, except
  // for a wildcard that does not compile.
  static bool rdDir(const KivString& path, const KivRegex& re, KivStringVector& out,
                    bool fullPaths, bool dirsOnly, bool recursive);
  static bool rdDir(const KivString& path, const KivString& wildcard, KivStringVector& out,
                    bool fullPaths, bool dirsOnly, bool recursive);
};

// Lists one directory: the names (or paths) of the entries other than "."
// and ".." that re matches, only directories with dirsOnly, descending into
// subdirectories not starting with '.' with recursive. False when dir cannot
// be opened. An empty dir is the working directory.
bool KivDir_rdDir(const KivString& dir, const KivRegex& re, KivStringVector& out,
                  bool dirsOnly, bool fullPaths, bool recursive);
// The same with a file-name wildcard ("*", "?", literal ".").
bool KivDir_rdDir(const KivString& dir, const KivString& wildcard, KivStringVector& out,
                  bool dirsOnly, bool fullPaths, bool recursive);
// The existing directories that the path parts name, appended to out.
bool KivDir_rdDir(const KivStringVector& parts, KivStringVector& out, bool absolute);

#endif
