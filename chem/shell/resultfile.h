// The SD files that library enumeration and reactions write their products
// into: the choice between memory and a file by GUI.enumerationMemoryLimit,
// a new file under the first free number ("enum1.sdf", "react1.sdf" ...)
// created exclusively, the page gate, and a stream whose every write, the
// last flush and the close are checked, so that a full disk is reported
// and never counted as written.
#ifndef VKB_CHEM_SHELL_RESULTFILE_H
#define VKB_CHEM_SHELL_RESULTFILE_H

#include <cstdint>
#include <string>

#include "base/io/kivfd.h"

class KivString;

// The largest run kept in memory: GUI.enumerationMemoryLimit (40000 when
// the setting is missing; never negative).
long long enumerationMemoryLimit();

// An SD output file with its own buffer: a failed write is remembered (the
// later writes are dropped), and finish reports it.
class SdResultFile : public KivOut {
public:
  SdResultFile(int fd, const std::string& path);
  ~SdResultFile() override;  // closes without a report when finish was not called
  SdResultFile(const SdResultFile&) = delete;
  SdResultFile& operator=(const SdResultFile&) = delete;

  int write(const void* p, int n) override;
  int write(char c) override;
  // Writes out the buffer and closes the file: 1, or 0 after "[3180] could
  // not write file  %s (%s)" when a write, the flush or the close failed.
  int finish();
  bool failed() const { return error_ != 0; }
  const std::string& path() const { return path_; }

private:
  bool flush();

  std::string pending_;
  std::string path_;
  int file_;
  int error_;  // errno of the first failure, 0 while all went well
};

// The output of a run of total products (counted in 64 bits, saturated).
// name is the file name the caller was given (may be empty). A given name
// is opened (created or truncated) when the gate lets the current input
// write it; a plain name of page input (no "/", checked by pageMayName)
// goes into the page's private directory, its path written into name. Without one, a run above the memory limit gets the first free
// file prefix + number + ".sdf", created exclusively in the working
// directory (page input: its private directory), its full path written
// into name, after " Warning> result size %llu exceeds %lld compounds.
// Setting output to file '%s'\n" (l_warn). *out is the open file, or null
// when the products stay in memory. 1, or 0 after the error (nothing
// opened).
int openResultFile(const char* prefix, uint64_t total, KivString& name, SdResultFile** out);

#endif
