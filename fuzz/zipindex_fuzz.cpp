// Fuzz harness of the ZIP member index: the input is the archive file,
// handed to the index as an open file in memory. Every member list must
// come out with one element per member. Seeds are archives made by the
// system's zip program from files of a temporary folder at seed time.
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/kivzipfindex.h"
#include "fuzz/fuzzzip.h"
#include "fuzz/fuzzseeds.h"

namespace {

int progressCalls = 0;

int onProgress(const char*, int) {
  progressCalls++;
  return 0;
}

// The bytes as a file in memory, read from its start.
FILE* fileOf(const uint8_t* data, size_t size) {
  int fd = memfd_create("zipindex", 0);
  if (fd < 0) abort();
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) abort();
  FILE* f = fdopen(fd, "rb");
  if (!f) abort();
  return f;
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  std::fclose(f);
}

std::string readFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) abort();
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Runs zip in dir with the arguments; its output is discarded.
void runZip(const std::string& dir, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid < 0) abort();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("zip"));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("zip", argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "zipindex seeds: zip failed\n");
    abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  char pattern[] = "/tmp/vkbzipseeds_XXXXXX";
  if (!mkdtemp(pattern)) abort();
  std::string dir = pattern;
  writeFile(dir + "/a.txt", "first member\n");
  writeFile(dir + "/b.pdb", std::string(2000, 'x') + "ATOM      1  N   ALA A   1\n");
  if (mkdir((dir + "/sub").c_str(), 0700) != 0) abort();
  writeFile(dir + "/sub/c.bin", std::string("\0\1\2\3", 4));
  struct Seed {
    const char* name;
    std::vector<std::string> args;
  } seeds[] = {
      {"deflated", {"-q", "-X", "deflated.zip", "a.txt", "b.pdb", "sub/c.bin"}},
      {"stored", {"-q", "-X", "-0", "stored.zip", "a.txt", "sub/c.bin"}},
      {"zip64", {"-q", "-X", "-fz", "zip64.zip", "a.txt"}},
      {"directory", {"-q", "-r", "directory.zip", "sub"}},
  };
  for (const Seed& s : seeds) {
    runZip(dir, s.args);
    out.add(s.name, readFile(dir + "/" + s.name + ".zip"));
  }
  // An archive comment after the end record.
  std::string commented = readFile(dir + "/stored.zip");
  commented[commented.size() - 2] = 7;
  out.add("comment", commented + "comment");
  // A member whose ZIP64 extra field claims five gigabytes.
  out.add("zip64claim", vkbfuzz::zip64Claim({{"a.txt", "first member\n"}, {"big.bin", "small"}}, 5000000000ULL));
  std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fileOf(data, size);
  KivZipFindex index;
  index.makeIndex(f, onProgress);
  std::fclose(f);
  int n = index.names.size();
  if (index.offsets.size() != n || index.compressedSizes.size() != n ||
      index.uncompressedSizes.size() != n || index.crcs.size() != n)
    abort();
  return 0;
}
