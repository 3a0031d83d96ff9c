// Several PostScript files through one ghostscript start: each file runs
// as its own job, saved before and restored after with "=== i" printed
// before file i, so that what one file defines never reaches the next and
// what ghostscript prints is told apart by file.
#ifndef VKB_TESTS_ENGINE_IO_WRITE_GSJOBS_H
#define VKB_TESTS_ENGINE_IO_WRITE_GSJOBS_H

#include <string>
#include <vector>

namespace gsjobs {

// The arguments that run the files as jobs, after ghostscript's options.
inline std::string jobArgs(const std::vector<std::string>& files) {
  std::string args;
  for (size_t i = 0; i < files.size(); i++)
    args += " -c '(=== " + std::to_string(i) + ") = flush userdict /vkbjob save put' -f '" + files[i] +
            "' -c 'clear cleardictstack vkbjob restore'";
  return args;
}

// What ghostscript printed during each job, and whether it reached the
// job at all (a job after one that stopped ghostscript never starts).
// The caller's own last line, when it starts with `last` (an exit status
// the caller's shell echoed), goes to `tail` instead of the last job.
struct Jobs {
  std::vector<std::string> out;
  std::vector<bool> ran;
  std::string tail;
};

inline Jobs split(const std::string& text, size_t files, const char* last = nullptr) {
  Jobs jobs{std::vector<std::string>(files), std::vector<bool>(files, false), ""};
  long current = -1;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size() - 1;
    const std::string line = text.substr(at, end + 1 - at);
    const bool mine = current >= 0 && static_cast<size_t>(current) < files;
    if (line.rfind("=== ", 0) == 0) {
      current = std::stol(line.substr(4));
      if (current >= 0 && static_cast<size_t>(current) < files) jobs.ran[current] = true;
    } else if (last && line.rfind(last, 0) == 0 && end + 1 >= text.size()) {
      jobs.tail = line;
    } else if (mine) {
      jobs.out[current] += line;
    }
    at = end + 1;
  }
  return jobs;
}

}  // namespace gsjobs

#endif
