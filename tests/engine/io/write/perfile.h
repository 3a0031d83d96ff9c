// Peers that answer for several files in one start, for the writers'
// tests: a marker line "<marker> i" goes before what the peer says of file
// i. Ghostscript runs each file as its own job (saved before, restored
// after), so that what one file defines never reaches the next; a python
// runner runs a reader script once per file.
#ifndef VKB_TESTS_ENGINE_IO_WRITE_PERFILE_H
#define VKB_TESTS_ENGINE_IO_WRITE_PERFILE_H

#include <string>
#include <vector>

namespace perfile {

// Ghostscript's arguments that run the files as jobs, after its options;
// the marker is "===".
inline std::string gsJobArgs(const std::vector<std::string>& files) {
  std::string args;
  for (size_t i = 0; i < files.size(); i++)
    args += " -c '(=== " + std::to_string(i) + ") = flush userdict /vkbjob save put' -f '" + files[i] +
            "' -c 'clear cleardictstack vkbjob restore'";
  return args;
}

// A python program that runs `script` (a file of the working folder) as
// its main module once for each file named on its command line, the
// marker before each; a file the script fails on reports under its name on
// the standard error.
inline std::string pythonRunner(const std::string& script, const std::string& marker) {
  return "import sys, runpy, traceback\n"
         "for i, name in enumerate(sys.argv[1:]):\n"
         "    print('" + marker + " %d' % i, flush=True)\n"
         "    sys.argv = ['" + script + "', name]\n"
         "    try:\n"
         "        runpy.run_path('" + script + "', run_name='__main__')\n"
         "    except Exception:\n"
         "        sys.stdout.flush()\n"
         "        sys.stderr.write(name + ': ' + traceback.format_exc())\n"
         "    sys.stdout.flush()\n";
}

// What the peer said of each file, and whether its marker came at all (a
// file after one that stopped the peer never starts). The caller's own
// last line, when it starts with `last` (an exit status its shell
// echoed), goes to `tail` instead of the last file.
struct Answers {
  std::vector<std::string> out;
  std::vector<bool> ran;
  std::string tail;
};

inline Answers split(const std::string& text, size_t files, const std::string& marker, const char* last = nullptr) {
  Answers a{std::vector<std::string>(files), std::vector<bool>(files, false), ""};
  const std::string head = marker + " ";
  long current = -1;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size() - 1;
    const std::string line = text.substr(at, end + 1 - at);
    const bool mine = current >= 0 && static_cast<size_t>(current) < files;
    if (line.rfind(head, 0) == 0) {
      current = std::stol(line.substr(head.size()));
      if (current >= 0 && static_cast<size_t>(current) < files) a.ran[current] = true;
    } else if (last && line.rfind(last, 0) == 0 && end + 1 >= text.size()) {
      a.tail = line;
    } else if (mine) {
      a.out[current] += line;
    }
    at = end + 1;
  }
  return a;
}

}  // namespace perfile

#endif
