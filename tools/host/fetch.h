// Local addresses as the host's browser functions fetch them: file: URLs and
// plain paths become file names, and whole files are read into memory.
#ifndef VKB_HOST_FETCH_H
#define VKB_HOST_FETCH_H

#include <string>

// Turns "file:///abs", "file://localhost/abs", "file:/abs" (with %XX escapes
// decoded) or a plain path into a file name; a relative path is taken from
// the current directory. Any other scheme answers false.
bool urlToPath(const std::string& url, std::string* path);

// The real path of a folder with a trailing "/"; false when it is none.
bool resolveOrigin(const std::string& dir, std::string* out);

// Whether the file's real path (symbolic links and ".." resolved; for a
// file that does not exist, its folder's) lies below the resolved origin
// folder, as a browser's origin rule lets a page reach only its own site.
// An empty origin lets every path through.
bool withinOrigin(const std::string& path, const std::string& origin);

// The file: URL of a file name ("file://" + absolute path).
std::string pathToUrl(const std::string& path);

// Reads a whole regular file. Answers an NPAPI error code: 0, 11 when it
// cannot be opened or is no regular file, 1 when it is too large for a stream
// (2 GiB or more) or a read fails.
int readWholeFile(const std::string& path, std::string* bytes);

// Writes bytes to a new private file (mkstemp, mode 0600) in the temporary
// directory (TMPDIR, else /tmp). Answers the file name, empty on failure.
std::string writePrivateCopy(const std::string& bytes);

#endif
