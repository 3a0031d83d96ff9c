// The output-file service wr: one process-wide file or pipe at a time,
// installed as the output stream of wrou and taken away again, with the
// append forms (writing over a trailer, merging PostScript, counting the
// vertices of graphics files) and the closing messages. Page content may
// only write where the page gate lets it and opens no pipe.
#include "engine/projectfile/outfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"

int appendGrobPoints = 0;

namespace outfile {

// The output-file state; shared by every shell of the process.
struct State {
  const char* trailer = nullptr;  // "END" or none, for the opening running
  std::string file;               // full name opened last, or the pipe command
  std::string mode;               // fopen mode used
  FILE* fp = nullptr;             // open file or pipe, null when closed
  bool pipe = false;              // fp came from popen
  S_VKSHELL_* owner = nullptr;    // the shell whose output channel holds fp
};
State st;

bool on(const char* name) { return settingOn(name); }

// Puts the stream in as the current shell's output, keeping the old one.
void install(FILE* fp, bool pipe) {
  wrou("INIT_WROU");  // what the pager holds belongs to the old stream
  st.fp = fp;
  st.pipe = pipe;
  st.owner = sh;
  sh->fpouSaved = sh->fpou;
  sh->fpou = fp;
}

// Closes the open stream, if any, and gives its shell back the saved one.
// Whether a write or the close failed (a full disk, a closed pipe): 0 for
// none, the errno when the failure is seen here, -1 for one seen earlier,
// whose cause is gone.
int closeStream() {
  if (!st.fp) return 0;
  if (sh) wrou("INIT_WROU");  // paged text still belongs into the file
  int failure = std::ferror(st.fp) ? -1 : 0;
  errno = 0;
  if (!failure && std::fflush(st.fp) != 0) failure = errno ? errno : -1;
  errno = 0;
  if (st.pipe) pclose(st.fp);
  else if (std::fclose(st.fp) != 0 && !failure) failure = errno ? errno : -1;
  if (st.owner) {
    st.owner->fpou = st.owner->fpouSaved;
    st.owner->fpouSaved = nullptr;
  }
  st.fp = nullptr;
  st.pipe = false;
  st.owner = nullptr;
  return failure;
}

const char* opened(FILE* fp, bool pipe) {
  install(fp, pipe);
  return st.file.c_str();
}

// Positions the file for writing over the trailer found in its last 100
// bytes; at its end after [2803] when there is none.
void seekTrailer(FILE* f) {
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, size > 100 ? size - 100 : 0, SEEK_SET);
  const char* t = st.trailer;
  size_t n = std::strlen(t), k = 0;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    // A mismatch starts over with the next character.
    if (c != static_cast<unsigned char>(t[k])) {
      k = 0;
      continue;
    }
    if (++k == n) break;
  }
  if (k == n) {
    std::fseek(f, -static_cast<long>(n), SEEK_CUR);
    return;
  }
  wrer("[2803] couldn't find trailer \"%s\" in file %s for appending", t, st.file.c_str());
  std::fseek(f, 0, SEEK_END);
}

// Counts the vertex lines of a graphics file and positions at its end.
void countVertices(FILE* f) {
  char line[4096];
  while (std::fgets(line, sizeof line, f))
    if (line[0] == 'v' && line[1] == ' ') appendGrobPoints++;
  if (on("l_bug")) wrou(" debug> %d points found in file %s\n", appendGrobPoints, st.file.c_str());
  std::fseek(f, 0, SEEK_END);
}

bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// The four numbers after "%%BoundingBox:"; false when they cannot be read.
bool readBox(const std::string& line, double box[4]) {
  const char* p = line.c_str() + std::strlen("%%BoundingBox:");
  return std::sscanf(p, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) == 4;
}

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// Rewrites the PostScript file as an EPS header with the old page up to
// its showpage, so that the caller adds its drawing and its own ending.
// Null when the file cannot be read or is empty (the caller then opens
// it as usual).
const char* mergePostScript() {
  std::vector<std::string> lines;
  {
    std::ifstream in(st.file, std::ios::binary);
    if (!in) return nullptr;
    std::string l;
    while (std::getline(in, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  if (lines.empty()) return nullptr;
  const char* name = st.file.c_str();
  FILE* f = fopen64(name, "wb");  // the append flag is set: nothing to ask
  if (!f) {
    wrer("[3180] could not open file  %s  for mode \"%s\"", name, "wb");
    return nullptr;
  }
  if (!startsWith(lines[0], "%!PS-Adobe") && on("l_warn"))
    wrwarn(" Warning> [332] the postscript file %s starting line is not `%%!PS-Adobe...'\n", name);
  std::fprintf(f, "%%!PS-Adobe-3.0 EPSF-3.0\n");
  const double* cur = sh->psBox;
  size_t i = 1;
  for (; i < lines.size(); i++) {
    const std::string& l = lines[i];
    if (startsWith(l, "%%BoundingBox:")) {
      std::string value = l;
      if (startsWith(skipBlanks(l.c_str() + 14), "(atend)"))
        for (size_t j = i + 1; j < lines.size(); j++)
          if (startsWith(lines[j], "%%BoundingBox:")) {
            value = lines[j];
            break;
          }
      double b[4];
      if (readBox(value, b)) {
        std::fprintf(f, "%%%%BoundingBox: %.0f %.0f %.0f %.0f\n", b[0] < cur[0] ? b[0] : cur[0],
                     b[1] < cur[1] ? b[1] : cur[1], b[2] > cur[2] ? b[2] : cur[2], b[3] > cur[3] ? b[3] : cur[3]);
      } else if (on("l_warn")) {
        wrwarn(" Warning> [333] the postscript file %s has improper %%%%BoundingBox record\n", name);
      }
      i++;
      break;
    }
    if (startsWith(l, "%%EndComments")) {
      std::fprintf(f, "%%%%BoundingBox: %.0f %.0f %.0f %.0f\n", cur[0], cur[1], cur[2], cur[3]);
      std::fprintf(f, "%s\n", l.c_str());
      if (on("l_warn")) wrwarn(" Warning> [334] the postscript file %s had no %%%%BoundingBox record\n", name);
      i++;
      break;
    }
  }
  bool copying = true;
  for (; i < lines.size(); i++) {
    const std::string& l = lines[i];
    if (startsWith(l, "%%BeginPreview")) copying = false;
    else if (startsWith(l, "%%EndPreview")) copying = true;
    else if (startsWith(l, "showpage")) break;
    else if (copying) std::fprintf(f, "%s\n", l.c_str());
  }
  return opened(f, false);
}

// Codes 2 to 6.
const char* openFile(int code, const char* name, const char* ext) {
  st.trailer = code == WR_OPEN_END || code == WR_OPEN_NAMED ? "END" : nullptr;
  appendGrobPoints = 0;
  const char* mode = "wb";
  if (code != WR_OPEN_NAMED) {
    name = gecmfi(name);
    mode = gewrmo();
  }
  if (!name || !name[0]) {
    wrer("[2802] file name not specified");
    return nullptr;
  }
  std::string full = name;
  if (code != WR_OPEN_NAMED) {
    if (!finadiv(name, &sh->fina)) return nullptr;
    full = finacat(&sh->fina, nullptr, ext);
  }
  if (!pageMayWrite(full.c_str())) return nullptr;
  // The first file is finished before its state is overwritten.
  closeStream();
  st.file = full;
  st.mode = mode;
  const char* path = st.file.c_str();
  if (code == WR_OPEN_NAMED) {
    // A name the engine chose (a capture file made exclusively): opened
    // again without following a link and without the overwrite question.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
      if (fd >= 0) close(fd);
      wrer("[3180] could not open file  %s  for mode \"%s\"", path, mode);
      return nullptr;
    }
    return opened(f, false);
  }
  if (code == WR_OPEN_PS && sh->wrAppend)
    if (const char* merged = mergePostScript()) return merged;
  if (sh->wrAppend && (st.trailer || code == WR_OPEN_GROB)) {
    if (FILE* f = fopen64(path, "r+")) {
      if (st.trailer) seekTrailer(f);
      else countVertices(f);
      return opened(f, false);
    }
  }
  if (code >= WR_OPEN_END) sh->wrAppend = 0;
  FILE* f = efopen(path, mode);
  if (!f) return nullptr;
  return opened(f, false);
}

const char* openPipe() {
  st.trailer = nullptr;
  appendGrobPoints = 0;
  std::string command = settingText("s_printCommand");
  if (!pageMayRun(PAGE_RUN_PIPE, command.c_str())) return nullptr;
  closeStream();
  st.file = command;
  st.mode = "w";
  std::fflush(nullptr);
  FILE* f = popen(command.c_str(), "w");
  if (!f) {
    wrer("[2804] cannot open pipe \"%s\"", command.c_str());
    return nullptr;
  }
  return opened(f, true);
}

// Codes 0, 1 and 100.
const char* closeFile(int code, const char* noun, const char* article) {
  bool wasOpen = st.fp != nullptr;
  const int failure = closeStream();
  // What did not reach the file is no success, whatever the writer thought.
  if (failure && code != WR_CLOSE_FAILED) {
    if (failure > 0) wrer("[3180] could not write file  %s (%s)", st.file.c_str(), std::strerror(failure));
    else wrer("[3180] could not write file  %s", st.file.c_str());
    return nullptr;
  }
  if (!noun || !wasOpen) return code == WR_CLOSE_FAILED ? nullptr : st.file.c_str();
  const char* a = article ? article : "";
  const char* word = wrmowd(st.mode.c_str());
  if (code == WR_CLOSE_FAILED) {
    if (on("l_warn"))
      wrwarn(" Warning> [335] %s %s can not be properly %s %s\n", a, noun, word, st.file.c_str());
    return nullptr;
  }
  if (on("l_info")) wrou(" Info> %s %s %s %s\n", a, noun, word, st.file.c_str());
  return st.file.c_str();
}

}  // namespace outfile

using namespace outfile;

const char* wrmowd(const char* mode) {
  if (!mode || mode[0] == 'a') return "appended to file ";
  if (mode[0] == 'w') return "written to file ";
  return "";
}

const char* gewrmo() {
  // Both words go, whichever comes first.
  int append = gecmop(cm_append);
  if (gecmop(cm_add) || append) sh->wrAppend = 1;
  return sh->wrAppend ? "ab" : "wb";
}

FILE* wrStream() { return st.fp; }

const char* wr(int code, const char* name, const char* ext) {
  switch (code) {
    case WR_CLOSE_FAILED:
    case WR_CLOSE:
    case WR_CLOSE_PIPE: return closeFile(code, name, ext);
    case WR_OPEN:
    case WR_OPEN_END:
    case WR_OPEN_PS:
    case WR_OPEN_GROB:
    case WR_OPEN_NAMED: return openFile(code, name, ext);
    case WR_PIPE: return openPipe();
    default: wrer("[2805] vek-absurd in wr(%d,...)", code); return nullptr;
  }
}
