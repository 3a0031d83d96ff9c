// The shell's input buffer: whole sources read into memory (plain files,
// downloads of addresses, compressed files through the built-in reader,
// filter output from a child run with an argument vector), line-end
// conversion, and buffer readers.
#include "engine/util/inbuffer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/compressed.h"
#include "engine/util/filehelp.h"
#include "engine/util/httpclient.h"
#include "engine/util/urladdr.h"
#include "engine/util/vkalloc.h"

namespace {

enum { COMMAND_LINE_SIZE = 1024 };

FILE* errStream() { return sh->fper ? sh->fper : stderr; }

// The string variable's value, or null when there is none of that name.
const char* stringValue(const char* name) {
  int type = WD_UNKNOWN;
  const S_VAST* var = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  if (!var || type != WD_STRING) return nullptr;
  return var->vu ? var->vu : "";
}

// Fetches the address into a new file of s_tempDir ("url" and three
// digits, created exclusively); false after a reported failure, when no
// file is left.
bool download(const char* address, std::string* local) {
  if (!pageMayConnect(urlShown(address).c_str())) return false;  // before any file is made
  const char* dir = stringValue("s_tempDir");
  int fd = openDownload(dir ? dir : "", "url", local);
  if (fd < 0) {
    wrer("can not create temporary file in '%s'\n", dir ? dir : "");
    return false;
  }
  const char* proxy = stringValue("HTTP.proxy");
  bool viaProxy = settingOn("FTP.useHttpProxy") && proxy && *proxy;
  long long length = 0;
  int ok = urlIsURL(address, nullptr, nullptr) == 2 || viaProxy
               ? urlGetHttpFd(address, &length, fd, local->c_str())
               : urlGetFileFd(address, fd, local->c_str());
  close(fd);
  if (!ok) unlink(local->c_str());
  return ok != 0;
}

bool fileSize(const char* name, long long* size) {
  struct stat st;
  if (stat(name, &st) != 0) return false;
  *size = st.st_size;
  return true;
}

// True when the text holds exactly one "%" and it is followed by "s".
bool oneFilePattern(const char* command) {
  const char* p = strchr(command, '%');
  return p && p[1] == 's' && !strchr(p + 1, '%');
}

// ---- filter children

// The command split into words (blanks separate them; single and double
// quotes group, a backslash outside single quotes takes the next character
// as it is), with file in place of "%s" inside its word. No shell runs it:
// the file name always stays one argument.
std::vector<std::string> filterArguments(const char* command, const char* file) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char* p = command; *p; p++) {
    char c = *p;
    if (c == '%' && p[1] == 's') {
      word += file;
      inWord = true;
      p++;
    } else if (quote) {
      if (c == quote) quote = 0;
      else if (c == '\\' && quote == '"' && p[1]) word += *++p;
      else word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == '\\' && p[1]) {
      word += *++p;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// The command line with file in place of "%s", for messages; false when it
// does not fit the command-line buffer.
bool expandCommand(char* line, const char* command, const char* file) {
  const char* p = strstr(command, "%s");
  size_t head = p ? static_cast<size_t>(p - command) : strlen(command);
  size_t total = strlen(command) + (p ? strlen(file) - 2 : 0);
  if (total >= COMMAND_LINE_SIZE) return false;
  memcpy(line, command, head);
  if (p) {
    strcpy(line + head, file);
    strcpy(line + head + strlen(file), p + 2);
  } else {
    line[head] = 0;
  }
  return true;
}

// Starts the filter with its output on a pipe; the read end, or -1.
int startChild(const std::vector<std::string>& words, pid_t* pid) {
  if (words.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (child == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  *pid = child;
  return fds[0];
}

void waitChild(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Reads the filter's whole output: a heap block with one spare byte, its
// length in *length; null after a reported failure. The end of the output
// is the end of the pipe; only a failed read is an error.
char* readFilter(int fd, long long fileSize, const char* line, long long* length) {
  long long capacity = fileSize > 2048 ? 2 * fileSize : 4096;
  char* bytes = NNEW(char, capacity + 1);
  if (!bytes) return nullptr;
  long long used = 0;
  for (;;) {
    if (used == capacity) {
      if (capacity > (1LL << 61) || !NREALLOC(bytes, char, 2 * capacity + 1)) {
        free(bytes);
        return nullptr;
      }
      capacity *= 2;
    }
    ssize_t r = read(fd, bytes + used, static_cast<size_t>(capacity - used));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      free(bytes);
      if (used > 0) wrer("[1828] after %lld data bytes read from filter \"%s\"", used, line);
      else wrer("[1829] no output from filter \"%s\"", line);
      return nullptr;
    }
    if (r == 0) break;
    used += r;
  }
  if (used == 0) {
    free(bytes);
    wrer("[1829] no output from filter \"%s\"", line);
    return nullptr;
  }
  if (char* fitted = static_cast<char*>(realloc(bytes, used + 1))) bytes = fitted;
  *length = used;
  return bytes;
}

// Runs the command of the FILTER variable varName on file and returns its
// output (one spare byte), or null after a reported failure.
char* runFilter(const char* varName, const char* command, const char* file,
                long long* length) {
  long long size = 0;
  if (!fileSize(file, &size)) return nullptr;
  if (size == 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> [191] File  %s  is empty\n", file);
    return nullptr;
  }
  if (!oneFilePattern(command)) {
    wrer("[1826] %s system string MUST contain exactly 1 %%s pattern (for filename)", varName);
    return nullptr;
  }
  const char* semicolon = strchr(command, ';');
  if (semicolon) {  // the text before it is no command of its own
    command = semicolon + 1;
    while (*command == ' ' || *command == '\t') command++;
  }
  char line[COMMAND_LINE_SIZE];
  if (!expandCommand(line, command, file)) {
    wrer("[1827] no output from filter \"%s\"", command);
    return nullptr;
  }
  if (!pageMayRun(PAGE_RUN_FILTER, line)) return nullptr;
  if (settingOn("l_bug")) wrou(" Info> running filter \"%s\"\n", line);
  pid_t pid;
  int fd = startChild(filterArguments(command, file), &pid);
  if (fd < 0) {
    wrer("[1827] no output from filter \"%s\"", line);
    return nullptr;
  }
  char* bytes = readFilter(fd, size, line, length);
  close(fd);
  waitChild(pid);
  if (bytes && settingOn("l_bug")) wrou(" Info> %lld bytes read from the filter\n", *length);
  return bytes;
}

// The FILTER member whose suffix added to name names an existing file:
// *chosen becomes that name, *varName the member's variable name.
const char* findFilterCandidate(const char* name, std::string* chosen, std::string* varName) {
  const char* command;
  for (int k = 0; const char* suffix = filterSuffix(k, &command); k++) {
    std::string candidate = std::string(name) + suffix;
    long long size;
    if (!fileSize(candidate.c_str(), &size)) continue;
    *chosen = candidate;
    *varName = std::string("FILTER") + suffix;
    return command;
  }
  return nullptr;
}

bool builtInCommand(const char* command) {
  return !command[0] || strncmp(command, "vek;", 4) == 0;
}

void setFullName(const std::string& name) {
  snprintf(sh->fina.full, sizeof sh->fina.full, "%s", name.c_str());
}

// Installs the bytes as the buffer; text mode converts the line ends.
// The buffer's name is what messages and objects show of its source: an
// address is kept with its password masked.
char* install(char* bytes, long long length, const std::string& name, bool binary) {
  snprintf(sh->gbfina, sizeof sh->gbfina, "%s", urlShown(name.c_str()).c_str());
  sh->gbfibf = sh->gbfipo = bytes;
  sh->gbfiln = length;
  checkUTF16();
  if (!binary) {
    long long n = sh->gbfiln;
    long long lines = countLines(sh->gbfibf, &n, sh->gbfina);
    if (lines < 0) {
      free(sh->gbfibf);
      sh->gbfibf = sh->gbfipo = nullptr;
      return nullptr;
    }
    sh->gbfiln = n;
    sh->gbfinl = lines;
  }
  sh->gbfipo = sh->gbfibf;
  return sh->gbfibf;
}

// The built-in reader over the open descriptor, which it closes.
char* readBuiltIn(int fd, const std::string& name, const char* pattern, int firstLine,
                  int lastLine, long long* length) {
  int64_t n = 0;
  char* bytes = readOrGunzip_frto(name.c_str(), fd, &n, pattern, firstLine, lastLine);
  close(fd);
  *length = n;
  return bytes;
}

// Loads a local name (steps after any download): a plain or compressed
// file through the built-in reader, or a filter's output.
char* loadLocal(bool isBinary, const char* name, const char* pattern, int firstLine,
                int lastLine) {
  std::string chosen = name;
  std::string varName;
  const char* command = nullptr;
  char* bytes = nullptr;
  long long length = 0;
  if (sh->fina.comp[0]) {
    varName = std::string("FILTER") + sh->fina.comp;
    command = stringValue(varName.c_str());
    sh->fina.comp = sh->emptyText ? sh->emptyText : "";
    if (!command) {
      wrer("[1824] vek-absurd in bmopen");
      return nullptr;
    }
    long long size;
    if (!pageMayOpen(name) || !fileSize(name, &size)) return nullptr;
  } else {
    if (!pageMayOpen(name)) return nullptr;
    int fd = open(name, O_RDONLY);
    if (fd >= 0) {
      bytes = readBuiltIn(fd, chosen, pattern, firstLine, lastLine, &length);
      return bytes ? install(bytes, length, chosen, isBinary) : nullptr;
    }
    command = findFilterCandidate(name, &chosen, &varName);
    if (!command || !pageMayOpen(chosen.c_str())) return nullptr;
  }
  setFullName(chosen);
  if (builtInCommand(command)) {
    int fd = open(chosen.c_str(), O_RDONLY);
    if (fd >= 0) {
      bytes = readBuiltIn(fd, chosen, pattern, firstLine, lastLine, &length);
      return bytes ? install(bytes, length, chosen, isBinary) : nullptr;
    }
  }
  bytes = runFilter(varName.c_str(), command, chosen.c_str(), &length);
  return bytes ? install(bytes, length, chosen, isBinary) : nullptr;
}

}  // namespace

char* bmopen(int binary, const char* name, const char* pattern) {
  return bmopen_frto(binary, name, pattern, 0, -1);
}

char* bmopen_frto(int binary, const char* name, const char* pattern, int firstLine,
                  int lastLine) {
  if (!sh || !name) return nullptr;
  bool isBinary = (binary & 0xff) != 0;
  if (!finadiv(name, &sh->fina)) return nullptr;
  std::string fetched;  // the downloaded copy of an address
  if (urlIsURL(sh->fina.dir, nullptr, nullptr)) {
    S_FINA kept = sh->fina;
    if (!download(name, &fetched)) return nullptr;
    sh->fina = kept;
    name = fetched.c_str();
    if (settingOn("FTP.keepFile")) fetched.clear();
  }
  char* loaded = loadLocal(isBinary, name, pattern, firstLine, lastLine);
  if (!fetched.empty()) unlink(fetched.c_str());
  return loaded;
}

char* bopen(int binary, const char* name) {
  // A page is told the gate's answer alone, never whether the file exists.
  if (name && !urlIsURL(name, nullptr, nullptr) && !pageMayOpen(name)) return nullptr;
  char* start = bmopen(binary, name, nullptr);
  if (!start)
    wrer("[1823] couldn't open file %s%s", name ? urlShown(name).c_str() : "",
         (binary & 0xff) ? "" : " (or not a TEXT file)");
  return start;
}

namespace {

// Appends "+" and name to gbfina, ending it in "..." when it is full.
void appendSourceName(const char* name) {
  char* target = sh->gbfina;
  size_t len = strnlen(target, 255);
  size_t nl = strlen(name);
  if (len + nl <= 254) {
    target[len] = '+';
    memcpy(target + len + 1, name, nl + 1);
    return;
  }
  if (len <= 254) {
    target[len] = '+';
    size_t room = len + 1 < 252 ? 252 - (len + 1) : 0;
    memcpy(target + len + 1, name, room);
  }
  memcpy(target + 252, "...", 3);
  target[255] = 0;
}

}  // namespace

char* bmappend(const char* name) {
  if (!sh->gbfibf) {
    bmopen(0, name, nullptr);
    return sh->gbfipo;
  }
  if (!pageMayOpen(name)) return nullptr;
  int fd = open(name, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    wrer("[1834] cannot stat file %s : $", name);
    fprintf(errStream(), "%s\n", strerror(err));
    return nullptr;
  }
  long long size = st.st_size;
  if (!NREALLOC(sh->gbfibf, char, sh->gbfiln + size + 1)) {
    close(fd);
    wrer("[1835] can not allocate memory to load file %s", name);
    return nullptr;
  }
  appendSourceName(name);
  sh->gbfipo = sh->gbfibf;
  char* part = sh->gbfibf + sh->gbfiln;
  long long got = 0;
  while (got < size) {  // a file that shrank meanwhile gives what it has
    ssize_t r = read(fd, part + got, static_cast<size_t>(size - got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      close(fd);
      wrer("[1836] cannot read file %s", name);
      return nullptr;
    }
    if (r == 0) break;
    got += r;
  }
  close(fd);
  long long lines = countLines(part, &got, name);
  if (lines >= 0) {
    sh->gbfinl += lines;
    sh->gbfiln += got;
  }
  return sh->gbfipo;
}

char* bstropen(const char* text) {
  if (!text) text = "";
  long long n = static_cast<long long>(strlen(text));
  char* copy = static_cast<char*>(malloc(n + 1));
  if (!copy) {
    sh->gbfipo = nullptr;
    wrer("[1816] %s in bstropen", NOMORE_MESSAGE[0]);
    return nullptr;
  }
  memcpy(copy, text, n + 1);
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = n;
  snprintf(sh->gbfina, sizeof sh->gbfina, "STRING");
  sh->gbfinl = countLines(copy, &sh->gbfiln, sh->gbfina);
  return sh->gbfibf;
}

FILE* fmopen(const char* name) {
  if (!sh || !name) return nullptr;
  if (urlIsURL(name, nullptr, nullptr)) {
    // The download is read through the open stream; its name goes at once
    // unless FTP.keepFile asks to keep it.
    std::string fetched;
    if (!download(name, &fetched)) return nullptr;
    FILE* fp = fopen(fetched.c_str(), "rb");
    if (!settingOn("FTP.keepFile")) unlink(fetched.c_str());
    if (fp) setFullName(fetched);
    return fp;
  }
  if (!finadiv(name, &sh->fina)) return nullptr;
  std::string chosen = name;
  std::string varName;
  const char* command = nullptr;
  if (sh->fina.comp[0]) {
    varName = std::string("FILTER") + sh->fina.comp;
    command = stringValue(varName.c_str());
    if (!command) {
      wrer("[1830] vek-absurd in fmopen");
      return nullptr;
    }
    long long size;
    if (!pageMayOpen(name) || !fileSize(name, &size)) return nullptr;
  } else {
    if (!pageMayOpen(name)) return nullptr;
    if (FILE* fp = fopen(name, "rb")) return fp;
    command = findFilterCandidate(name, &chosen, &varName);
    if (!command || !pageMayOpen(chosen.c_str())) return nullptr;
  }
  setFullName(chosen);
  long long size = 0;
  if (!fileSize(chosen.c_str(), &size) || size == 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> [192] File  %s  is empty\n", chosen.c_str());
    return nullptr;
  }
  if (!oneFilePattern(command)) {
    wrer("[1832] %s system string MUST contain exactly 1 %%s pattern (for filename)",
         varName.c_str());
    return nullptr;
  }
  if (const char* semicolon = strchr(command, ';')) {
    command = semicolon + 1;
    while (*command == ' ' || *command == '\t') command++;
  }
  char line[COMMAND_LINE_SIZE];
  if (!expandCommand(line, command, chosen.c_str())) return nullptr;
  if (!pageMayRun(PAGE_RUN_FILTER, line)) return nullptr;
  if (sh->nrfppi >= S_VKSHELL_::VK_FILTER_PIPES) {
    wrer("[1833] too many pipes open (%d)", sh->nrfppi + 1);
    return nullptr;
  }
  pid_t pid;
  int fd = startChild(filterArguments(command, chosen.c_str()), &pid);
  if (fd < 0) return nullptr;
  FILE* fp = fdopen(fd, "r");
  if (!fp) {
    close(fd);
    waitChild(pid);
    return nullptr;
  }
  if (settingOn("l_bug"))
    wrou(" Info> pipe #%d: running filter \"%s\"\n", sh->nrfppi, line);
  sh->fppi[sh->nrfppi] = fp;
  sh->fppid[sh->nrfppi++] = pid;
  return fp;
}

int fpclose(FILE* stream) {
  if (!stream) return 1;
  for (int i = 0; i < sh->nrfppi; i++) {
    if (sh->fppi[i] != stream) continue;
    char sink[4096];
    while (fread(sink, 1, sizeof sink, stream) > 0) {
    }
    fclose(stream);
    waitChild(sh->fppid[i]);
    if (settingOn("l_bug")) wrou(" Info> pipe #%d/%d closed\n", i + 1, sh->nrfppi);
    for (int k = i + 1; k < sh->nrfppi; k++) {
      sh->fppi[k - 1] = sh->fppi[k];
      sh->fppid[k - 1] = sh->fppid[k];
    }
    sh->nrfppi--;
    return 1;
  }
  fclose(stream);
  return 1;
}

void closeFilterPipes() {
  while (sh && sh->nrfppi > 0) {
    int last = --sh->nrfppi;
    fclose(sh->fppi[last]);
    waitChild(sh->fppid[last]);
  }
}

// ---- readers

char* bgets() {
  if (!sh->gbfibf || !sh->gbfipo) return nullptr;
  char* end = sh->gbfibf + sh->gbfiln;
  char* line = sh->gbfipo;
  if (line >= end) {
    sh->gbfipo = nullptr;
    return nullptr;
  }
  char* nul = static_cast<char*>(memchr(line, 0, end - line));
  if (!nul) {  // a last piece without NUL: ended in the spare byte
    *end = 0;
    sh->gbfipo = nullptr;
    return line;
  }
  sh->gbfipo = nul + 1 < end ? nul + 1 : nullptr;
  return line;
}

int bgetc() {
  if (!sh->gbfibf || !sh->gbfipo || sh->gbfipo >= sh->gbfibf + sh->gbfiln) return 0;
  return static_cast<unsigned char>(*sh->gbfipo++);
}

int bmrd(void* to, int n) {
  if (!sh->gbfibf || !sh->gbfipo || n < 0) return 0;
  if (sh->gbfibf + sh->gbfiln - sh->gbfipo < n) return 0;
  unsigned char* out = static_cast<unsigned char*>(to);
  for (int i = 0; i < n; i++) out[i] = static_cast<unsigned char>(sh->gbfipo[n - 1 - i]);
  sh->gbfipo += n;
  return 1;
}

char* btake(long long* length) {
  char* owner = sh->gbfibf;
  const char* at = sh->gbfipo ? sh->gbfipo : owner;
  long long skip = owner && at ? at - owner : 0;
  *length = owner && sh->gbfiln > skip ? sh->gbfiln - skip : 0;
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = 0;
  if (owner && skip > 0) std::memmove(owner, owner + skip, static_cast<size_t>(*length));
  if (owner) owner[*length] = 0;
  return owner;
}

char* brewind() {
  if (sh->gbfibf) sh->gbfipo = sh->gbfibf;
  return sh->gbfibf;
}

char* b_set(char* p) {
  if (!sh->gbfibf || p < sh->gbfibf || p >= sh->gbfibf + sh->gbfiln) return nullptr;
  sh->gbfipo = p;
  return p;
}

void b_setFileLength(long long length) {
  if (length >= 0 && length < sh->gbfiln) sh->gbfiln = length;
}

char* bchr(char* p, int c) {
  if (!sh->gbfibf || !p || p < sh->gbfibf) return nullptr;
  char* end = sh->gbfibf + sh->gbfiln;
  if (p >= end - 1) return nullptr;
  return static_cast<char*>(memchr(p, c, end - p));
}

char* bstr(char* p, const char* text) {
  if (!sh->gbfibf || !p || !text || p < sh->gbfibf) return nullptr;
  char* last = sh->gbfibf + sh->gbfiln - 1;  // matches end before this byte
  size_t tl = strlen(text);
  if (p >= last || static_cast<size_t>(last - p) < tl) return nullptr;
  return static_cast<char*>(memmem(p, last - p, text, tl));
}

char* bstrb(char* p, const char* text) {
  if (!sh->gbfibf || !p || !text || p < sh->gbfibf) return nullptr;
  char* end = sh->gbfibf + sh->gbfiln;
  long long tl = static_cast<long long>(strlen(text));
  char* q = p;
  if (q != sh->gbfibf && q < end && q[-1] != 0) {  // not at a line start
    q = static_cast<char*>(memchr(q, 0, end - q));
    if (!q) return nullptr;
    q++;
  }
  while (q < end && end - q >= tl + 1) {
    if (memcmp(q, text, tl) == 0) return q;
    q = static_cast<char*>(memchr(q, 0, end - q));
    if (!q) return nullptr;
    q++;
  }
  return nullptr;
}

long long memsbst(char* mem, int c, int replacement, long long n) {
  long long count = 0;
  for (long long i = 0; i < n; i++)
    if (mem[i] == static_cast<char>(c)) {
      mem[i] = static_cast<char>(replacement);
      count++;
    }
  return count;
}

long long countLines(char* bytes, long long* n, const char* name) {
  long long len = *n;
  if (len > 0 && memchr(bytes, 0, len)) {
    wrer("[1815] file %s contains \\0 symbols, while it is supposed to be plain text",
         name ? name : "");
    return -1;
  }
  long long lines = 0;
  if (len > 0 && memchr(bytes, '\n', len)) {
    // One forward pass from line end to line end; CR LF pairs shrink by one
    // byte, so the text only moves after the first of them.
    long long w = 0, r = 0;
    while (r < len) {
      char* nl = static_cast<char*>(memchr(bytes + r, '\n', static_cast<size_t>(len - r)));
      long long end = nl ? nl - bytes : len;
      if (w != r && end > r) memmove(bytes + w, bytes + r, static_cast<size_t>(end - r));
      w += end - r;
      if (!nl) break;
      lines++;
      if (w > 0 && bytes[w - 1] == '\r') bytes[w - 1] = 0;
      else bytes[w++] = 0;
      r = end + 1;
    }
    len = w;
  } else if (len > 0 && memchr(bytes, '\r', len)) {
    lines = memsbst(bytes, '\r', 0, len);
    if (settingOn("l_warn"))
      wrwarn(" Warning> [190] %s appears to be a Macintosh ascii file (%lld CR->LF conversions applied)\n",
             name ? name : "", lines);
  }
  if (len > 0 && bytes[len - 1] != 0) {
    bytes[len++] = 0;
    lines++;
  }
  *n = len;
  return lines;
}

char* checkUTF16() {
  unsigned char* b = reinterpret_cast<unsigned char*>(sh->gbfibf);
  if (!b || sh->gbfiln < 2 || b[0] != 0xFF || b[1] != 0xFE) return sh->gbfibf;
  long long rest = sh->gbfiln - 2;
  if ((rest & 1) && settingOn("l_warn"))
    wrwarn(" Warning> odd unicode file length %lld\n", rest);
  long long units = rest / 2;
  for (long long i = 0; i < units; i++) b[i] = b[2 + 2 * i];
  sh->gbfiln = units;
  return sh->gbfibf;
}

char* rdHttp(const char* address, long long* length) {
  // Always the engine's own client: the "lynx" style would paste the
  // address into a command line for /bin/sh.
  return urlGetHttpBuffer(address, length, nullptr);
}
