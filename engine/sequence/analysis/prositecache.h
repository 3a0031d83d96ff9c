// The PROSITE libraries the shell keeps between scans: the pattern records
// of find prosite and the profiles of find profile, each read once from a
// data file and read again when the file's path, size or modification time
// changes. The shell owns them; deleteShell frees them.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PROSITECACHE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PROSITECACHE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sequence/analysis/pfalign.h"
#include "engine/sequence/analysis/pfprofile.h"
#include "engine/sequence/analysis/prositematch.h"

namespace prositecache {

// What identifies the contents of a file: the file itself, its size and
// modification time.
struct FileStamp {
  unsigned long long device = 0, inode = 0;
  long long size = -1;
  long long mtimeSec = 0, mtimeNsec = 0;
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtimeSec == o.mtimeSec &&
           mtimeNsec == o.mtimeNsec;
  }
};

// The stamp of the regular file at path; false when there is none.
bool stampOf(const char* path, FileStamp* stamp);
// Whether a file so stamped may be kept: its modification time lies far
// enough in the past that a write within the same clock tick, which would
// leave size and time alike, cannot follow the read unseen.
bool settled(const FileStamp& stamp);
// The process's working directory, which relative names resolve in.
std::string workingDirectory();

// One PA record of a pattern file: the ID lines before it, the entry's
// accession and description so far, the translated pattern and its
// searched form with its least length and anchor, compiled (null when
// the pattern is invalid).
struct PatternRecord {
  int entries = 0;
  std::string ac, de, translated;
  std::shared_ptr<const prositematch::Compiled> compiled;
  std::string searched;
  int length = -1, anchored = 0;
};

// A pattern file read to its end without an error.
struct PatternLibrary {
  std::string name;       // as the command gave it
  bool own = false;       // the engine's own data file (s_prositeDat)
  std::string directory;  // the working directory it was read in
  std::string full;       // the file the opener loaded
  std::string source;     // the input buffer's source name after loading
  long long bytes = 0, lines = 0;  // the input buffer's length and lines after loading
  FileStamp stamp;
  int entries = 0;        // ID lines of the file
  std::vector<PatternRecord> records;
};

// One profile that the scan aligns (PROTECT, at least one position), its
// begin and end limits applied, with its combined score table and its
// rows as the best-score pass reads them.
struct ScannedProfile {
  S_PFPROF prf;
  std::vector<int32_t> comb;
  S_PFROWS rows;
};

// A profile library read to its end without an error.
struct ProfileLibrary {
  std::string name;
  std::string directory;
  FileStamp stamp;
  std::vector<ScannedProfile> profiles;
};

// The kept pattern file for the name as the current command resolves it
// (own, working directory, the loaded file unchanged), or null.
const PatternLibrary* findPatterns(const std::string& name, bool own);
// Keeps the library, replacing the one of the same name and kind.
void keepPatterns(PatternLibrary library);

// The kept profile library of that name, unchanged, or null.
const ProfileLibrary* findProfiles(const std::string& name);
void keepProfiles(ProfileLibrary library);

}  // namespace prositecache

// Frees the shell's kept libraries; deleteShell calls it.
void freePrositeCache();

#endif
