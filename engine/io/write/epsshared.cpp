// The pieces every PostScript writer shares: paper sizes, the gamma prolog,
// the plot's EPS header, the preview section, the preview merged from an
// outside renderer and the viewer. The renderer and the viewer are outside
// programs: page input starts neither, the renderer's command is filled in
// by position (never used as a format), the file name reaches the shell
// quoted as one word, the renderer's page image is checked before any
// buffer is sized, and the EPS file is only replaced, by a rename, once its
// new text is complete.
#include "engine/io/write/epsshared.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/interrupt.h"  // sfwna
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/childproc.h"  // vkSystem

// The messages of the merge, named once.
#define BAD_PREVIEWER \
  "[2259] IMAGE.previewer system string MUST contain exactly 1 %%d pattern (for resolution) and 1 %%s (for filename)"
#define UNEXPECTED_OUTPUT "[2258] unexpected preview output from IMAGE.previewer \"%s\""
#define MERGE_FAILED "[3450] assertion failed in mergePreview()"

double paperW = 612, paperH = 792;

namespace epsshared {

const char kHex[] = "0123456789ABCDEF";

struct Paper {
  double width, height;
};
const Paper kPapers[] = {{612, 792}, {612, 1008}, {792, 1224}, {595.44, 841.68}, {841.68, 1190.88}};

bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// The previewer text with res at its "%d" and the quoted path at its
// "%s"; false unless it holds exactly two percent signs, one before "d"
// and one before "s".
bool previewerCommand(const char* text, int res, const char* path, std::string* command) {
  int percents = 0, d = 0, s = 0;
  for (const char* p = text; *p; p++)
    if (*p == '%') {
      percents++;
      if (p[1] == 'd') d++;
      else if (p[1] == 's') s++;
    }
  if (percents != 2 || d != 1 || s != 1) return false;
  command->clear();
  for (const char* p = text; *p; p++) {
    if (*p == '%' && p[1] == 'd') {
      *command += std::to_string(res);
      p++;
    } else if (*p == '%' && p[1] == 's') {
      *command += shellQuoted(path);
      p++;
    } else {
      *command += *p;
    }
  }
  return true;
}

// The renderer's page image: H rows of rowBytes bytes as they came.
enum PageKind { PAGE_BITS, PAGE_GREY, PAGE_BMP1, PAGE_BMP8, PAGE_BMP24 };
struct PageImage {
  PageKind kind = PAGE_GREY;
  int width = 0, height = 0;
  size_t rowBytes = 0;
  std::vector<unsigned char> bytes;
  // The stored row that shows page row top (counted from the top): bitmaps
  // store the bottom row first.
  const unsigned char* row(int top) const {
    bool bottomFirst = kind == PAGE_BMP1 || kind == PAGE_BMP8 || kind == PAGE_BMP24;
    size_t stored = static_cast<size_t>(bottomFirst ? height - 1 - top : top);
    return bytes.data() + stored * rowBytes;
  }
};

// The renderer's pipe, closed on every path.
struct Pipe {
  FILE* f = nullptr;
  ~Pipe() {
    if (f) pclose(f);
  }
};

long littleEndian(const unsigned char* p, int n) {
  unsigned long v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
  return n == 4 ? static_cast<long>(static_cast<int32_t>(v)) : static_cast<long>(v);
}

bool sizeAccepted(int width, int height) {
  return width > 0 && height > 0 && width <= EPS_RENDER_LIMIT && height <= EPS_RENDER_LIMIT;
}

// Reads n bytes, zero-filled where the stream ends first; false when none
// arrive.
bool readSome(FILE* f, unsigned char* to, size_t n) {
  std::memset(to, 0, n);
  return n == 0 || std::fread(to, 1, n, f) > 0;
}

// The Windows bitmap after its "BM".
bool readBitmapHeader(FILE* f, const char* command, PageImage* page) {
  unsigned char file[12], info[40];
  if (!readSome(f, file, sizeof file))
    return wrer("[2262] could not read %d data bytes from IMAGE.previewer \"%s\"", 12, command);
  if (!readSome(f, info, sizeof info))
    return wrer("[2263] could not read %d data bytes from IMAGE.previewer \"%s\"", 40, command);
  long w = littleEndian(info + 4, 4), h = littleEndian(info + 8, 4), bits = littleEndian(info + 14, 2);
  // A negative height is a top-down bitmap, which the page reader does not take.
  if ((bits != 1 && bits != 8 && bits != 24) || !sizeAccepted(static_cast<int>(w), static_cast<int>(h)) ||
      w != static_cast<int>(w) || h != static_cast<int>(h))
    return wrer(UNEXPECTED_OUTPUT, command);
  page->width = static_cast<int>(w);
  page->height = static_cast<int>(h);
  if (bits != 24 && settingOn("l_warn"))
    wrwarn(" Warning> [246] poor choice of rendering DEVICE for gs previewer... (bmp16m or pgmraw are "
           "recommended)\n\tHint: set  IMAGE.previewer=s_psViewer+\" -sDEVICE=bmp16m -dNOPAUSE "
           "-sOutputFile=- -r%%d -- %%s\"\n");
  // The colour table is not needed: its entries are skipped unread.
  size_t table = bits == 1 ? 8 : bits == 8 ? 1024 : 0;
  for (size_t i = 0; i < table && std::fgetc(f) != EOF; i++) {
  }
  size_t W = static_cast<size_t>(w);
  if (bits == 1) page->kind = PAGE_BMP1, page->rowBytes = ((W - 1) / 32 + 1) * 4;
  else if (bits == 8) page->kind = PAGE_BMP8, page->rowBytes = ((W - 1) / 4 + 1) * 4;
  else page->kind = PAGE_BMP24, page->rowBytes = ((3 * W - 1) / 4 + 1) * 4;
  return true;
}

// A header line of a portable map (at most 1024 characters); false at the end.
bool headerLine(FILE* f, char* line, size_t size) {
  if (!std::fgets(line, static_cast<int>(size), f)) return false;
  if (settingOn("l_bug")) wrwarn("%s", line);
  return true;
}

// The portable bitmap or greymap after its "P4" or "P5".
bool readPortableHeader(FILE* f, bool bits, const char* command, PageImage* page) {
  char line[1025];
  if (!headerLine(f, line, sizeof line)) return wrer(UNEXPECTED_OUTPUT, command);
  do {
    if (!headerLine(f, line, sizeof line)) return wrer(UNEXPECTED_OUTPUT, command);
  } while (line[0] == '#');
  int w = 0, h = 0;
  if (std::sscanf(line, "%d %d", &w, &h) != 2 || !sizeAccepted(w, h)) return wrer(UNEXPECTED_OUTPUT, command);
  if (!bits && !headerLine(f, line, sizeof line)) return wrer(UNEXPECTED_OUTPUT, command);
  page->kind = bits ? PAGE_BITS : PAGE_GREY;
  page->width = w;
  page->height = h;
  page->rowBytes = bits ? (static_cast<size_t>(w) - 1) / 8 + 1 : static_cast<size_t>(w);
  return true;
}

// Runs the renderer and reads its page image whole.
bool renderPage(const std::string& command, PageImage* page) {
  const char* c = command.c_str();
  std::fflush(nullptr);  // the child must not repeat buffered output
  Pipe pipe;
  pipe.f = popen(c, "r");
  if (!pipe.f) return wrer("[2261] no output from IMAGE.previewer \"%s\"", c);
  unsigned char magic[2] = {0, 0};
  if (std::fread(magic, 1, 2, pipe.f) != 2) return wrer(UNEXPECTED_OUTPUT, c);
  bool ok = false;
  if (magic[0] == 'B' && magic[1] == 'M') ok = readBitmapHeader(pipe.f, c, page);
  else if (magic[0] == 'P' && (magic[1] == '4' || magic[1] == '5'))
    ok = readPortableHeader(pipe.f, magic[1] == '4', c, page);
  else return wrer(UNEXPECTED_OUTPUT, c);
  if (!ok) return false;
  size_t total = page->rowBytes * static_cast<size_t>(page->height);
  // Zero-filled, so that a short read leaves white or black, never old memory.
  page->bytes.assign(total, 0);
  if (std::fread(page->bytes.data(), 1, total, pipe.f) == 0)
    return wrer("[2265] could not read %d data bytes from IMAGE.previewer \"%s\"", static_cast<int>(total), c);
  return true;
}

// The crop of the page image in pixels, counted from the top left.
struct Crop {
  int i1, j1, width, height;
};

// floor(res * v / 72 + 0.5) limited to 0 .. hi.
int dots(double v, int res, int hi) {
  double d = std::floor(res * v / 72 + 0.5);
  if (!(d >= 0)) return 0;
  return d > hi ? hi : static_cast<int>(d);
}

Crop cropOf(const double box[4], bool haveBox, const PageImage& page, int res) {
  const int W = page.width, H = page.height;
  if (!haveBox) return {0, 0, W, H};
  Crop c;
  c.i1 = dots(box[0], res, W - 1);
  c.j1 = H - 1 - dots(box[3], res, H - 1);
  c.width = dots(box[2], res, W - 1) + 1 - c.i1;
  if (c.width < 1) c.width = 1;
  // The lower edge is limited too: a box reaching below the page must not
  // take rows past the image.
  c.height = H - c.j1 - dots(box[1], res, H - 1);
  if (c.height < 1) c.height = 1;
  // On the error channel: the output channel is the new file by now.
  if (settingOn("l_bug"))
    wrwarn(" i1,i2,j1,j2=%d,%d,%d,%d\n", c.i1, c.i1 + c.width - 1, c.j1, c.j1 + c.height - 1);
  return c;
}

// The crop of the page image as a preview section.
void writeCrop(const PageImage& page, const Crop& c) {
  double w[6];
  eps::greyWeights(w);
  const double offset = w[3] + w[4] + w[5];
  S_EPS_PREVIEW p;
  previewBegin(&p, c.width, c.height);
  for (int t = 0; t < c.height; t++) {
    const unsigned char* row = page.row(c.j1 + t);
    for (int k = 0; k < c.width; k++) {
      const size_t x = static_cast<size_t>(c.i1 + k);
      unsigned char grey;
      if (page.kind == PAGE_BMP24) {
        // Stored blue, green, red: the weights are red, green, blue.
        const unsigned char* q = row + 3 * x;
        double v = w[0] * q[2] + w[1] * q[1] + w[2] * q[0] + offset;
        grey = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
      } else if (page.kind == PAGE_BITS || page.kind == PAGE_BMP1) {
        grey = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0x00 : 0xFF;
      } else {
        grey = row[x];
      }
      previewByte(&p, grey);
    }
  }
  previewEnd(&p);
}

// Lines of the old file copied to the output channel, old previews left
// out; stops after a line beginning stop (when given) and answers whether
// it was met. *at moves past the lines copied.
bool copyLines(const std::vector<std::string>& lines, size_t* at, const char* stop, bool* skipping,
               double box[4], bool* haveBox) {
  for (; *at < lines.size(); (*at)++) {
    const std::string& l = lines[*at];
    if (startsWith(l, "%%BeginPreview")) {
      *skipping = true;
      continue;
    }
    if (startsWith(l, "%%EndPreview")) {
      *skipping = false;
      continue;
    }
    if (*skipping) continue;
    wrou("%s\n", l.c_str());
    if (box && !*haveBox && startsWith(l, "%%BoundingBox:")) {
      const std::string* value = &l;
      // "(atend)": the numbers come from the next box line of the file.
      if (l.find("(atend)") != std::string::npos)
        for (size_t j = *at + 1; j < lines.size(); j++)
          if (startsWith(lines[j], "%%BoundingBox:")) {
            value = &lines[j];
            break;
          }
      const char* p = value->c_str() + std::strlen("%%BoundingBox:");
      *haveBox = std::sscanf(p, "%lf%lf%lf%lf", &box[0], &box[1], &box[2], &box[3]) == 4;
    }
    if (stop && startsWith(l, stop)) {
      (*at)++;
      return true;
    }
  }
  return false;
}

// Writes the file anew beside the old one, with the preview, and renames
// it over the old one.
int replaceWithPreview(const char* path, const std::vector<std::string>& lines, const PageImage& page, int res) {
  struct stat old;
  if (stat(path, &old) != 0) return wrer(MERGE_FAILED);
  std::string temp = std::string(path) + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd), unlink(temp.c_str());
    return wrer(MERGE_FAILED);
  }
  fchmod(fd, old.st_mode & 07777);
  wrou("INIT_WROU");
  FILE* saved = sh->fpou;
  sh->fpou = f;
  wrou("%%!PS-Adobe-3.0 EPSF-3.0\n");
  size_t at = 1;
  bool skipping = false, haveBox = false;
  double box[4] = {0, 0, 0, 0};
  if (!copyLines(lines, &at, "%%EndComments", &skipping, box, &haveBox) && settingOn("l_warn"))
    wrwarn(" Warning> [247] no `%%%%EndComments' line in the postscript file %s\n", path);
  writeCrop(page, cropOf(box, haveBox, page, res));
  copyLines(lines, &at, nullptr, &skipping, nullptr, nullptr);
  wrou("INIT_WROU");
  sh->fpou = saved;
  bool written = !std::ferror(f);
  written = std::fclose(f) == 0 && written;
  if (!written || std::rename(temp.c_str(), path) != 0) {
    unlink(temp.c_str());
    return wrer(MERGE_FAILED);
  }
  if (settingOn("l_info")) wrou(" Info> preview appended to file  %s\n", path);
  return 1;
}

// The file's lines without their line ends; false when it cannot be read.
bool readLines(const char* path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines->push_back(l);
  }
  return true;
}

}  // namespace epsshared

using namespace epsshared;

namespace eps {

void greyWeights(double w[6]) {
  const double start[6] = {0.3125, 0.5, 0.1875, 0, 0, 0};
  const S_VADBAY* a = static_cast<const S_VADBAY*>(settingRecord("IMAGE.rgb2bw", WD_RARRAY));
  const int n = a && a->pt ? a->size : 0;
  for (int i = 0; i < 6; i++) w[i] = i < n ? a->pt[i] : start[i];
}

}  // namespace eps

std::string shellQuoted(const char* text) {
  std::string q = "'";
  for (const char* p = text; *p; p++) {
    if (*p == '\'') q += "'\\''";
    else q += *p;
  }
  return q + "'";
}

std::string psString(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; p++) {
    if (*p == '(' || *p == ')' || *p == '\\') {
      out += '\\';
      out += static_cast<char>(*p);
    } else if (*p < 32 || *p >= 127) {
      char octal[8];
      snprintf(octal, sizeof octal, "\\%03o", *p);
      out += octal;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out;
}

std::string dscText(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c != 127) out += *p;
  }
  return out;
}

void setPaperSize(int index, double* width, double* height) {
  const Paper& p = index >= 0 && index < static_cast<int>(sizeof kPapers / sizeof kPapers[0]) ? kPapers[index]
                                                                                                : kPapers[0];
  *width = p.width;
  *height = p.height;
}

void gammaMacro(double gamma) {
  wrou("/gamma %.3f def %%--- quasi-GAMMA CORRECTION (applied to each component separately)\n\n", gamma);
  wrou("/setcolor {setrgbcolor} bind def\n");
  wrou("gamma 1.0 ne {\n");
  wrou(" /yb .6848 gamma 1. sub div .1471 sub def\n");
  wrou(" /yb1 yb 1. add def\n");
  wrou(" {dup yb add div yb1 mul} settransfer\n} if\n");
}

int plotEPShead() {
  const double* b = sh->psBox;
  wrou("%%!PS-Adobe-3.0 EPSF-3.0\n");
  wrou("%%%%Title: %s\n", dscText(plotState.file.c_str()).c_str());
  wrou("%%%%Creator: %s software\n", sfwna);
  wrou("%%%%BoundingBox: %.0f %.0f %.0f %.0f\n", b[0], b[1], b[2], b[3]);
  wrou("%%%%Pages: 1\n");
  wrou("%%%%DocumentFonts:\n");
  wrou("%%%%EndComments\n");
  wrou("%%%%EndProlog\n");
  wrou("%%%%Page: 1 1\n");
  return 1;
}

void previewBegin(S_EPS_PREVIEW* p, int width, int height) {
  const long long lines = (static_cast<long long>(width) * height + 35) / 36;
  wrou("%%%%BeginPreview: %d %d %d %lld %% width height bits lines\n", width, height, 8, lines);
  p->n = 0;
  p->digits[0] = 0;
}

void previewByte(S_EPS_PREVIEW* p, unsigned char grey) {
  if (p->n == 72) {
    wrou("%%%s\n", p->digits);
    p->n = 0;
  }
  p->digits[p->n++] = epsshared::kHex[grey >> 4];
  p->digits[p->n++] = epsshared::kHex[grey & 15];
  p->digits[p->n] = 0;
}

void previewEnd(S_EPS_PREVIEW* p) {
  if (p->n > 0) wrou("%%%s\n", p->digits);
  p->n = 0;
  wrou("%%%%EndPreview\n");
}

int mergePreview(const char* path) {
  const int res = settingInteger("IMAGE.previewResolution", 10);
  const char* previewer = settingText("IMAGE.previewer");
  if (res < 1 || !previewer[0]) return 1;
  std::string command;
  if (!previewerCommand(previewer, res, path, &command)) return wrer(BAD_PREVIEWER);
  if (!pageMayRun(PAGE_RUN_PIPE, command.c_str())) return 0;
  if (settingOn("l_info")) wrou(" Info> running IMAGE.previewer \"%s\"\n", command.c_str());
  PageImage page;
  if (!renderPage(command, &page)) return 0;
  std::vector<std::string> lines;
  if (!readLines(path, &lines)) return wrer("[1823] couldn't open file %s", path);
  if (lines.empty() || !startsWith(lines[0], "%!PS-Adobe"))
    return wrer("[2266] mergePreview: non-Postscript file %s", path);
  return replaceWithPreview(path, lines, page, res);
}

int psView(const char* path) {
  const char* viewer = settingText("s_psViewer");
  const std::string command = std::string(viewer) + " " + shellQuoted(path);
  if (!pageMayRun(PAGE_RUN_PROGRAM, viewer)) return 0;
  const int status = viewer[0] ? vkSystem(command.c_str()) : -1;
  // The shell answers 127 for a command it cannot find.
  if (status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 127))
    return wrer("[2267] couldn't execute system call \"%s\"", command.c_str());
  wrou("\n");
  return 1;
}
