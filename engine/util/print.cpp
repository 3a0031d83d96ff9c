// The print command (values of every kind, progress bars, the picture) and
// the printf family: the engine's own printf formatter over the command's
// argument words, with delivery to the output, standard error, a file and
// a string variable.
#include "engine/util/print.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/write/epsimage.h"  // wrImageEPS
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/sysvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // for efopen
#include "engine/util/numtext.h"
#include "engine/util/rdots.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace {

const char kModule[] = "../vkprint";

// Widths and precisions beyond this are taken as this: a format from a page
// must not make the engine build gigabytes of blanks or overflow a count.
const int kMaxField = 1 << 20;

FILE* outStream() { return sh->fpou ? sh->fpou : stdout; }
FILE* errStream() { return sh->fper ? sh->fper : stderr; }

// ---- reading argument words (constants carry their value in the word,
// variables point at their record)

bool isIntegerWord(const S_CMWD* w) {
  return w && (w->type == WD_INTCONST || (w->type == WD_INTEGER && w->value));
}
bool isRealWord(const S_CMWD* w) {
  return w && (w->type == WD_REALCONST || (w->type == WD_REAL && w->value));
}
bool isStringWord(const S_CMWD* w) {
  return w && (w->type == WD_STRCONST || w->type == WD_STRING);
}

long long integerOf(const S_CMWD* w) {
  if (w->type == WD_INTEGER) return static_cast<const S_VAII*>(w->value)->value;
  return w->code;
}
double realOf(const S_CMWD* w) {
  if (w->type == WD_REAL) return static_cast<const S_VADB*>(w->value)->value;
  return w->real;
}
const char* textOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

// ---- print

void printReal(double value) {
  char buffer[64];
  wrou("%s ", dtoa(buffer, 60, value));
}

void printMatrix(const S_VAMT* m) {
  if (!m->mt) return;
  for (int r = 0; r < m->rows; r++) {
    if (r > 0) wrou("\n");
    for (int c = 0; c < m->cols; c++) printReal(m->mt[r][c]);
  }
}

// One line per member sequence: its name in ten columns, then one letter
// per column ("-" for a gap or a position outside the sequence).
void printAlignment(const S_VAAL* a) {
  if (!a->se || !a->al) return;
  std::string line;
  for (int s = 0; s < a->nseq; s++) {
    const S_VASE* seq = a->se[s];
    const char* name = stfxle(seq ? seq->name : "", 10);
    line = name ? name : "";
    for (int c = 0; c < a->length; c++) {
      int p = a->al[s] ? a->al[s][c] : -1;
      bool inside = seq && seq->se && p >= 0 && p < seq->length;
      line += inside ? seq->se[p] : '-';
    }
    line += '\n';
    wrou("%s", line.c_str());
  }
}

// Writes one argument word; false for a kind print cannot show.
bool printWord(const S_CMWD* w) {
  char buffer[32];
  switch (w->type) {
    case WD_INTCONST:
    case WD_INTEGER:
      if (!isIntegerWord(w)) return false;
      wrou("%s ", liitoa(static_cast<long>(integerOf(w)), buffer, 21));
      return true;
    case WD_REALCONST:
    case WD_REAL:
      if (!isRealWord(w)) return false;
      printReal(realOf(w));
      return true;
    case WD_STRCONST:
    case WD_STRING:
      wrou("%s ", textOf(w));
      return true;
    default:
      break;
  }
  if (!w->value) return false;
  switch (w->type | 1) {
    case WD_SEQUENCE: {
      const S_VASE* s = static_cast<const S_VASE*>(w->value);
      wrou("%s ", s->se ? s->se : "");
      return true;
    }
    case WD_IARRAY: {
      const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
      for (int i = 0; a->pt && i < a->size; i++) wrou("%d ", a->pt[i]);
      return true;
    }
    case WD_RARRAY: {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
      for (int i = 0; a->pt && i < a->size; i++) printReal(a->pt[i]);
      return true;
    }
    case WD_SARRAY: {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(w->value);
      for (int i = 0; a->pt && i < a->size; i++) wrou("%s ", a->pt[i] ? a->pt[i] : "");
      return true;
    }
    case WD_LOGICAL:
      wrou("%s ", static_cast<const S_VALO*>(w->value)->value ? "yes" : "no");
      return true;
    case WD_MATRIX:
      printMatrix(static_cast<const S_VAMT*>(w->value));
      return true;
    case WD_ALIGNMENT:
      printAlignment(static_cast<const S_VAAL*>(w->value));
      return true;
    case WD_PREFERENCE: {
      const S_VAPREF* p = static_cast<const S_VAPREF*>(w->value);
      bool valid = p->current >= 0 && p->current < p->nItems && p->current < PREF_MAX_ITEMS;
      wrou("%s ", valid && p->items[p->current] ? p->items[p->current] : "");
      return true;
    }
    case WD_PARRAY: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(w->value);
      for (int i = 0; p->pt && i < p->size; i++) {
        char* text = pitem_as_string(p->itemKind, p->pt[i], 0);
        wrou("%s ", text ? text : "");
        std::free(text);
      }
      return true;
    }
    default:
      return false;
  }
}

// A logical constant word carries its value in code; its value pointer is
// the token's text or, for a variable read by the lexer, the variable.
bool printLogicalConstant(const S_CMWD* w) {
  if (w->type != WD_LOGCONST) return false;
  wrou("%s ", w->code ? "yes" : "no");
  return true;
}

int printBar() {
  bool gui = gecmop(cm_gui);
  const char* text = gecmst(".");
  int count = gecmii(0);
  if (gui) {
    if (count < 1)
      rdots("\n", -1);
    else
      rdots(text, count);
  } else if (count < 1) {
    done(text);
  } else {
    cdots(text, count);
  }
  return 1;
}

// The command line for [2293], as the lexer received it.
const char* commandLine() { return sh->workLine ? sh->workLine : ""; }

// ---- printf formatting

struct Conversion {
  bool blank = false, plus = false, left = false, alternate = false, zero = false;
  int width = -1;       // -1: none given
  int precision = -1;   // -1: none given
  char letter = 0;
};

// Reads decimal digits at *p into a clamped count.
int readCount(const char** p) {
  long long n = 0;
  while (**p >= '0' && **p <= '9') {
    if (n < kMaxField) n = n * 10 + (**p - '0');
    (*p)++;
  }
  return static_cast<int>(n < kMaxField ? n : kMaxField);
}

int clampField(long long n) {
  if (n > kMaxField) return kMaxField;
  if (n < -kMaxField) return -kMaxField;
  return static_cast<int>(n);
}

// The formatter's state: the format text, the text built so far and
// whether an argument was missing or of the wrong kind.
class Formatter {
public:
  explicit Formatter(const char* format) : p_(format) {}
  // Formats the whole text; false for a missing or wrong argument.
  bool run();
  const std::string& text() const { return out_; }

private:
  bool conversion();
  bool parseSpec(Conversion* c);
  bool starArgument(int* value);
  void integer(const Conversion& c, long long value);
  void character(const Conversion& c, long long value);
  void string(const Conversion& c, const char* text);
  void real(const Conversion& c, double value);
  void pad(int n, char fill) { out_.append(static_cast<size_t>(n > 0 ? n : 0), fill); }
  void field(const Conversion& c, const std::string& prefix, const std::string& body,
             bool zeroFill);

  const char* p_;
  std::string out_;
  bool ended_ = false;   // the format ended inside a conversion
};

bool Formatter::run() {
  while (*p_ && !ended_) {
    const char* percent = std::strchr(p_, '%');
    if (!percent) {
      out_ += p_;
      break;
    }
    out_.append(p_, static_cast<size_t>(percent - p_));
    p_ = percent + 1;
    if (!conversion()) return false;
  }
  return true;
}

bool Formatter::starArgument(int* value) {
  S_CMWD* w = gecmar(-1);
  if (!isIntegerWord(w)) return false;
  *value = clampField(integerOf(w));
  return true;
}

// Flags, width, precision and length letters in any order, up to the
// conversion letter; letter 0 when the format ended first.
bool Formatter::parseSpec(Conversion* c) {
  for (;;) {
    char ch = *p_;
    if (!ch) {
      c->letter = 0;
      return true;
    }
    if (ch == ' ') c->blank = true;
    else if (ch == '+') c->plus = true;
    else if (ch == '-') c->left = true;
    else if (ch == '#') c->alternate = true;
    else if (ch == '0') c->zero = true;
    else if (ch >= '1' && ch <= '9') {
      c->width = readCount(&p_);
      continue;
    } else if (ch == '*') {
      int w;
      if (!starArgument(&w)) return false;
      if (w < 0) c->left = true;
      c->width = w < 0 ? -w : w;
    } else if (ch == '.') {
      p_++;
      if (*p_ == '*') {
        int prec;
        if (!starArgument(&prec)) return false;
        c->precision = prec < 0 ? -1 : prec;
        p_++;
      } else {
        c->precision = readCount(&p_);
      }
      continue;
    } else if (ch == 'h' || ch == 'l' || ch == 'L' || ch == 'q') {
      // Length letters are accepted and change nothing.
    } else {
      c->letter = ch;
      p_++;
      return true;
    }
    p_++;
  }
}

bool Formatter::conversion() {
  Conversion c;
  if (!parseSpec(&c)) return false;
  S_CMWD* w = nullptr;
  switch (c.letter) {
    case 0:
      ended_ = true;
      return true;
    case 'd': case 'i': case 'D': case 'u': case 'U':
    case 'o': case 'O': case 'x': case 'X':
      w = gecmar(-1);
      if (!isIntegerWord(w)) return false;
      integer(c, integerOf(w));
      return true;
    case 'c':
      w = gecmar(-1);
      if (!isIntegerWord(w)) return false;
      character(c, integerOf(w));
      return true;
    case 's':
      w = gecmar(-1);
      if (!isStringWord(w)) return false;
      string(c, textOf(w));
      return true;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
      w = gecmar(-1);
      if (!isRealWord(w)) return false;
      real(c, realOf(w));
      return true;
    default:
      out_ += c.letter;   // "%%" gives "%"
      return true;
  }
}

// Pads prefix + body to the width; a body longer than the width is cut to
// width - 1 characters and "$".
void Formatter::field(const Conversion& c, const std::string& prefix, const std::string& body,
                      bool zeroFill) {
  if (c.width > 0 && static_cast<int>(body.size()) > c.width) {
    out_ += prefix;
    out_.append(body, 0, static_cast<size_t>(c.width - 1));
    out_ += '$';
    return;
  }
  int room = c.width - static_cast<int>(prefix.size() + body.size());
  if (c.left) {
    out_ += prefix;
    out_ += body;
    pad(room, ' ');
  } else if (zeroFill) {
    out_ += prefix;
    pad(room, '0');
    out_ += body;
  } else {
    pad(room, ' ');
    out_ += prefix;
    out_ += body;
  }
}

void Formatter::integer(const Conversion& c, long long value) {
  char letter = c.letter;
  bool isSigned = letter == 'd' || letter == 'i' || letter == 'D';
  unsigned long long magnitude = static_cast<unsigned long long>(value);
  std::string prefix;
  if (isSigned) {
    if (value < 0) {
      prefix = "-";
      magnitude = 0ULL - magnitude;
    } else if (c.plus) {
      prefix = "+";
    } else if (c.blank) {
      prefix = " ";
    }
  }
  int base = (letter == 'o' || letter == 'O') ? 8 : (letter == 'x' || letter == 'X') ? 16 : 10;
  const char* digitSet = letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  for (unsigned long long m = magnitude; m; m /= static_cast<unsigned>(base))
    digits.insert(digits.begin(), digitSet[m % static_cast<unsigned>(base)]);
  if (magnitude == 0 && c.precision != 0) digits = "0";
  if (c.precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<size_t>(c.precision) - digits.size(), '0');
  if (c.alternate && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
  if (c.alternate && base == 16 && magnitude != 0) prefix = letter == 'X' ? "0X" : "0x";
  field(c, prefix, digits, c.zero && !c.left && c.precision < 0);
}

void Formatter::character(const Conversion& c, long long value) {
  std::string body(1, static_cast<char>(value));
  field(c, "", body, false);
}

void Formatter::string(const Conversion& c, const char* text) {
  size_t length = std::strlen(text);
  if (c.precision >= 0 && static_cast<size_t>(c.precision) < length)
    length = static_cast<size_t>(c.precision);
  field(c, "", std::string(text, length), false);
}

// Reals go through the C library with a format made here from the parsed
// pieces only; the user's format text is never handed over.
void Formatter::real(const Conversion& c, double value) {
  char format[48];
  int n = std::snprintf(format, sizeof format, "%%%s%s%s%s%s", c.left ? "-" : "",
                        c.plus ? "+" : "", c.blank ? " " : "", c.alternate ? "#" : "",
                        c.zero ? "0" : "");
  if (c.width > 0) n += std::snprintf(format + n, sizeof format - n, "%d", c.width);
  if (c.precision >= 0) n += std::snprintf(format + n, sizeof format - n, ".%d", c.precision);
  std::snprintf(format + n, sizeof format - n, "%c", c.letter);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int size = std::snprintf(nullptr, 0, format, value);
  if (size <= 0) return;
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, value);
#pragma GCC diagnostic pop
  text.resize(static_cast<size_t>(size));
  out_ += text;
}

// ---- delivery

const char* commandName(int kind) {
  int code = kind == cm_error ? cm_printf : kind;
  return sh->commandWords && sh->commandWords[code] ? sh->commandWords[code] : "printf";
}

// A heap copy of a + b for a string record; null after the no-memory message.
char* joinedText(const char* a, const std::string& b) {
  size_t la = std::strlen(a);
  char* text = static_cast<char*>(vkNNew(1, static_cast<long long>(la + b.size() + 1), "char",
                                         kModule, __LINE__));
  if (!text) return nullptr;
  std::memcpy(text, a, la);
  std::memcpy(text + la, b.data(), b.size());
  text[la + b.size()] = '\0';
  return text;
}

// The string record that receives the text: name= or s_out.
S_VAST* targetString(const char* name) {
  if (name) {
    int index;
    if (!mkshva(name, WD_STRING, &index)) return nullptr;
    if (refusedForPage(&sh->vast[index])) return nullptr;
    return &sh->vast[index];
  }
  int type = WD_UNKNOWN;
  void* record = fnimnaValue("s_out", &type);
  if (type != WD_STRING || !record) {
    wrer("[2297] vek-absurd: no string variable %s", "s_out");
    return nullptr;
  }
  return static_cast<S_VAST*>(record);
}

int storeText(const char* name, bool append, const std::string& text) {
  S_VAST* target = targetString(name);
  if (!target) return 0;
  const char* old = append && target->vu ? target->vu : "";
  char* value = joinedText(old, text);
  if (!value) return 0;
  if (target->vu && target->vu != sh->emptyText) std::free(target->vu);
  target->vu = value;
  return 1;
}

int writeFile(const char* path, bool append, const std::string& text) {
  const char* mode = append ? "ab" : "wb";
  FILE* f = efopen(path, mode);  // page input writes only into its own directory
  if (!f) return 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return wrer("[3180] could not open file  %s  for mode \"%s\"", path, mode);
  // The mode words of the project writer's messages.
  if (settingOn("l_info"))
    wrou(" Info> 1 formatted string %s %s\n", append ? "appended" : "written", path);
  return 1;
}

}  // namespace

int vkPrint() {
  if (gecmop(cm_image)) return vkPrintImage();
  if (gecmop(cm_bar)) return printBar();
  for (S_CMWD* w = gecmar(-1); w; w = gecmar(-1)) {
    if (!printLogicalConstant(w) && !printWord(w))
      return wrer("[2293] illegal argument(s) in:  %s", commandLine());
  }
  wrou("\n");
  return 1;
}

int vkPrintImage() {
  // window={w h}: two positive numbers, integers or reals; else the EPS
  // writer's own size.
  int width = 0, height = 0;
  S_CMWD* w = geopar(cm_window, WD_IARRAYCONST);
  if (!w) w = geopar(cm_window, WD_IARRAY);
  if (w) {
    const auto* a = static_cast<const S_VAIIAY*>(w->value);
    if (a && a->pt && a->size == 2 && a->pt[0] > 0 && a->pt[1] > 0) width = a->pt[0], height = a->pt[1];
  } else {
    w = geopar(cm_window, WD_RARRAYCONST);
    if (!w) w = geopar(cm_window, WD_RARRAY);
    const auto* a = w ? static_cast<const S_VADBAY*>(w->value) : nullptr;
    if (a && a->pt && a->size == 2 && a->pt[0] > 0 && a->pt[1] > 0)
      width = static_cast<int>(a->pt[0]), height = static_cast<int>(a->pt[1]);
  }
  return wrImageEPS(nullptr, width, height);
}

int vkPrintf(int kind) {
  bool append = gecmop(cm_append) != 0;
  const char* name = geopst(cm_name);
  const char* path = nullptr;
  if (kind == cm_fprintf) {
    S_CMWD* w = gecmar(-1);
    if (!isStringWord(w) || std::strchr(textOf(w), '%'))
      return wrer("[2294] bad or missing s_fileName. Usage:  %s s_fileName [append] \"format\" "
                  "args ...",
                  commandName(kind));
    path = textOf(w);
    if (!append) append = gecmop(cm_append) != 0;
  }
  S_CMWD* f = gecmar(-1);
  if (!isStringWord(f))
    return wrer("[2295] missing format string. Usage:  %s [append] \"format\" args ...",
                commandName(kind));
  const char* format = textOf(f);
  if (*format == '\r') {
    wrou("\r");  // back to the start of the terminal line
    format++;
  }
  Formatter formatter(format);
  if (!formatter.run())
    return wrer("[2296] wrong argument(s) in  %s  command", commandName(kind));
  const std::string& text = formatter.text();
  if (kind == cm_fprintf) return writeFile(path, append, text);
  if (kind == cm_printf) {
    wrou("%s", text.c_str());
    std::fflush(outStream());
  } else if (kind == cm_error) {
    std::fputs(text.c_str(), errStream());
    std::fflush(errStream());
  }
  return storeText(name, append, text);
}
