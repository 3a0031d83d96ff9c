// Version, Error and Info: version texts of the program and of project
// files; the session's error flag, last error text and issued message
// numbers; erfc and its inverse; the last information text, the display
// script and energy-term lists.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"  // fnStringResult
#include "engine/functions/objects/fnsel.h"     // fnSlotOf
#include "engine/functions/objects/scorestat.h"  // ivErfc
#include "engine/functions/text/glreport_services.h"  // openglReport
#include "base/io/kivimage.h"
#include "engine/io/write/imagevalues.h"  // imageFullDescription
#include "engine/io/write/show.h"                // numberVersionLength
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/container.h"        // binopen
#include "engine/projectfile/display_services.h"  // ginit
#include "engine/projectfile/sessionfiles.h"     // restoreDisplay
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/termsel.h"  // s_energyTerms
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/versions.h"
#include "engine/util/vkalloc.h"  // bstrdup

namespace fversion {

// Serves three built-in functions, each of which tries argument signatures with gefuar and acts on
// the first match. Text, logical and real answers are written into w by small helpers, arrays as
// new records in w->value. The functions share session state through sh: f_eRROR reads and clears
// the error flag and single message bits, f_iNFO reads the last information text, and asking for
// the graphics version may start graphics. Version and Info answer a call that fits no form with
// their syntax text, whereas Error takes it as a request for the flag.
const char* const kVersionSyntax =
    "Syntax:\n Version( [number|full] )=>s_vekVersion\n Version( graphic [full] )=>s_openglInfo #when graphics is "
    "present\n Version( <s_file> binary )=>s_binaryFormatVersionNumber\n Version( <s_file> gui "
    ")=>s_vekVersionWhichCreatedFile\n";
const char* const kErrorSyntax =
    "Syntax:\n  Error()->yes/no\n  Error(string)->s_lastMessage\n  Error(number)->s_errorCodes\n  "
    "Error(<i_error_or_warning_code>)->yes/no\n  Error(<r|R> [reverse])-> <r|R_errFunction>  ";
const char* const kInfoSyntax =
    "Syntax:\n Info( [string] )=> <s_lastInfo>\n Info( display )=> <s_setViewCommand>\n Info( term [map|mmff] )=> "
    "<s_energyTerms>\n Info( <imageArr> )=> <S_imageInfo>\n";

// Message numbers run from 0 to 8191, one bit each, so issuedMessages must hold at least 1024
// bytes.
const int kMessageNumbers = 8192;

int textOut(S_CMWD* w, const char* text) { return fnStringResult(w, text ? text : ""); }

int logicalOut(S_CMWD* w, bool v) {
  w->code = v ? 1 : 0;
  return 1;
}

int realOut(S_CMWD* w, double v) {
  w->real = v;
  w->code = 0;
  w->notDetermined = 0;
  return 1;
}

// Does nothing unless i_out exists and is an integer variable.
void setOutputNumber(long number) {
  int type = WD_UNKNOWN;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = number;
}

// The OpenGL report of the display; empty when graphics are absent and
// cannot be started.
int graphicReport(S_CMWD* w, bool full) {
  // Graphics are started on demand. The flag is tested again because ginit may leave them
  // inactive.
  if (!sh->graphicsActive) ginit();
  if (!sh->graphicsActive) return textOut(w, "");
  return textOut(w, openglReport(full).c_str());
}

int programVersion(S_CMWD* w, const S_CMWD* c, const S_CMWD* c2) {
  switch (c->code) {
    case cm_number: {
      const KivString v = versionVek();
      const int n = numberVersionLength();
      // The shorter length wins, so a version text of 3 characters with a number length of 5 is
      // returned whole and not read past its end.
      return fnStringResult(w, v.c_str(), static_cast<size_t>(n < v.length() ? n : v.length()));
    }
    case cm_full: return textOut(w, versionVekFull().c_str());
    case cm_graphic:
      // Only the graphic form looks at the second word, and full is the one word it accepts. That
      // is why a non-null c2 can stand for full in the next line.
      if (c2 && c2->code != cm_full) break;
      return graphicReport(w, c2 != nullptr);
    case cm_gui: return textOut(w, "0");
    case cm_amber: return textOut(w, versionSysid().c_str());
    default: break;
  }
  return wrer("wrong arguments.%s", kVersionSyntax);
}

// The format version or the writer's version text of a project file.
int fileVersion(S_CMWD* w, const char* file, const S_CMWD* c) {
  // The word is checked first, so a wrong one is reported without opening the file.
  if (c->code != cm_binary && c->code != cm_gui) return wrer("wrong arguments. %s", kVersionSyntax);
  S_VKBNFILE f;
  std::memset(&f, 0, sizeof f);
  // The order matters: a null name is caught before it is used, and a file that pageMayRead
  // refuses is never opened.
  if (!file || !pageMayRead(file) || !binopen(file, 0, &f)) {
    wrer("cannot open '%s' for reading\n", file ? file : "");
    return wrer("wrong arguments. %s", kVersionSyntax);
  }
  // Large enough for both forms: a 32-bit integer takes at most 11 characters and the terminator,
  // and the precision limits vekVersion to 7 characters even if no terminator follows them.
  char text[16];
  if (c->code == cm_binary) std::snprintf(text, sizeof text, "%d", f.version);
  else std::snprintf(text, sizeof text, "%.7s", f.vekVersion);
  binclose(&f, 0);
  return textOut(w, text);
}

// Eight numbers share a byte, lowest bit first: number 10 is bit 2 of byte 1. There is no range
// check here, so callers must keep n within 0..kMessageNumbers - 1.
bool issued(int n) { return (sh->issuedMessages[n / 8] >> (n % 8)) & 1u; }

std::string issuedNumbers() {
  std::string s;
  char buffer[16];
  for (int n = 0; n < kMessageNumbers; n++)
    if (issued(n)) {
      std::snprintf(buffer, sizeof buffer, "%d ", n);
      s += buffer;
    }
  // A list that is not empty has a space at both ends, as " 3 17 " for messages 3 and 17. Listing
  // the numbers does not clear them.
  return s.empty() ? s : " " + s;
}

int errorFlag(S_CMWD* w) {
  const bool set = sh->lastErrorCode != 0;
  // Asking resets the flag, so a second Error() without a new error answers no. The error text and
  // the issued numbers stay.
  sh->lastErrorCode = 0;
  return logicalOut(w, set);
}

// The cosine at atom a between its bonds to p and q; 0 for a zero-length
// direction.
double bondCosine(const S_AT* a, const S_AT* p, const S_AT* q) {
  const float u[3] = {static_cast<float>(p->x - a->x), static_cast<float>(p->y - a->y),
                      static_cast<float>(p->z - a->z)};
  const float v[3] = {static_cast<float>(q->x - a->x), static_cast<float>(q->y - a->y),
                      static_cast<float>(q->z - a->z)};
  const double nu = std::sqrt(static_cast<double>(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]));
  const double nv = std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  // Avoids a division by zero when atoms coincide. The 0 also makes straight() answer false.
  if (nu == 0. || nv == 0.) return 0.;
  return (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv);
}

bool straight(const S_AT* a, const S_AT* p, const S_AT* q) {
  const double c = bondCosine(a, p, q);
  // The absolute value lets both 180 and 0 degrees count as straight. The tolerance of 0.0005 in
  // the cosine is about 1.8 degrees.
  if (std::fabs(std::fabs(c) - 1.) >= 0.0005) return false;
  if (settingOn("l_info")) wrou(" Info> (%s %s %s) %f\n", a->name, p->name, q->name, c);
  return true;
}

// Whether a selected atom has two bonds in a straight line.
int straightAngle(S_CMWD* w, const S_VASLAT* sel) {
  const uint32_t bit = slotBit(fnSlotOf(sel));
  bool found = false;
  for (S_OB* ob = sh->firstObject; ob && !found; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    forChainAtoms(ob, [&](const S_AT* a) {
      // The walk over the atoms is not broken off from here, so once an angle is found the
      // remaining atoms are passed over by this test. Atoms with fewer than two neighbours are
      // skipped too.
      if (found || !(a->selMask & bit) || !a->nb || !a->nb[0] || !a->nb[1]) return;
      found = straight(a, a->nb[0], a->nb[1]) || (a->nb[2] && straight(a, a->nb[0], a->nb[2]));
    });
  }
  return logicalOut(w, found);
}

int errorTexts(S_CMWD* w, const S_CMWD* c) {
  if (c->code == cm_string) {
    const char* text = sh->lastErrorText;
    // The number is read from the tenth character on, and strtol stops at the first character that
    // is no digit: with nine characters before "1687] wrong", i_out becomes 1687. A text of nine
    // characters or fewer gives 0 and is not read past its end.
    setOutputNumber(std::strlen(text) > 9 ? std::strtol(text + 9, nullptr, 10) : 0);
    return textOut(w, text);
  }
  if (c->code == cm_number) return textOut(w, issuedNumbers().c_str());
  return wrer("%s\n", kErrorSyntax);
}

int erfcArray(S_CMWD* w, const S_VADBAY* v, bool inverse) {
  S_VADBAY* r = mkbfdbay1(v->size, 0, v);
  if (!r) return wrer("%s\n", kErrorSyntax);
  for (int i = 0; i < v->size; i++) r->pt[i] = inverse ? ivErfc(v->pt[i]) : std::erfc(v->pt[i]);
  w->value = r;
  return 1;
}

// The names of the grid maps present, the last one named gp.
std::string mapTerms() {
  static const char* const kMaps[6] = {"m_gh", "m_gc", "m_ge", "m_gb", "m_gs", "m_g1"};
  // Runs parallel to kMaps, index by index, so both lists must change together.
  static const char* const kNames[6] = {"gh", "gc", "ge", "gb", "gs", "gp"};
  std::string s;
  for (int i = 0; i < 6; i++) {
    int type = WD_UNKNOWN;
    // A variable that is absent or not a map is left out: with only m_gh and m_ge present as maps
    // the answer is "gh,ge".
    if (!fnimnaValue(kMaps[i], &type) || type != WD_MAP) continue;
    if (!s.empty()) s += ",";
    s += kNames[i];
  }
  return s;
}

int energyTerms(S_CMWD* w, const S_CMWD* c2) {
  std::string s;
  if (!c2) {
    const char* t = s_energyTerms(0);
    s = t ? t : "";
  } else if (c2->code == cm_map) {
    s = mapTerms();
  } else if (c2->code == cm_mmff) {
    s = "vw,14,hb,to,bb,el,bs,af";
  } else {
    return wrer("wrong arguments. %s", kInfoSyntax);
  }
  // Only the list from s_energyTerms can be this long, as the other two have at most 23
  // characters. The cut counts characters and may fall inside a term.
  if (s.size() > 81) s.resize(81);
  return textOut(w, s.c_str());
}

// One description per image; an absent item gives the empty text.
int imageDescriptions(S_CMWD* w, const S_VAPTAY* images) {
  // A parray without storage counts as empty, whatever its size says.
  const int n = images->pt ? images->size : 0;
  S_VASTAY* r = mkbfstay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    const KivImage* image = static_cast<const KivImage*>(images->pt[i]);
    const KivString d = image ? imageFullDescription(*image) : KivString("");
    if (!(r->pt[i] = bstrdup(d.c_str()))) return 0;
  }
  w->value = r;
  return 1;
}

}  // namespace fversion

int f_vERSION(S_CMWD* w) {
  using namespace fversion;
  S_CMWD* c = nullptr;
  S_CMWD* c2 = nullptr;
  const char* file = nullptr;
  if (gefuar(0, "s()")) return textOut(w, versionVek().c_str());
  // With one word c2 stays null, which programVersion reads as no second word.
  if (gefuar(0, "s(c)", &c) || gefuar(0, "s(cc)", &c, &c2)) return programVersion(w, c, c2);
  if (gefuar(0, "s(sc)", &file, &c)) return fileVersion(w, file, c);
  return wrer("wrong arguments. %s", kVersionSyntax);
}

int f_eRROR(S_CMWD* w) {
  using namespace fversion;
  S_CMWD* c = nullptr;
  S_VASLAT* sel = nullptr;
  S_VADBAY* v = nullptr;
  int n = 0;
  double d = 0.;
  if (gefuar(0, "l()")) return errorFlag(w);
  if (gefuar(0, "s(c)", &c)) return errorTexts(w, c);
  if (gefuar(0, "l(a{angle})", &sel, &c)) return straightAngle(w, sel);
  if (gefuar(0, "l(i)", &n)) {
    // The range is tested before issued() indexes the bit array, so a number outside it answers
    // no.
    const bool set = n >= 0 && n < kMessageNumbers && issued(n);
    // Clears just this message's bit, so the same question answers no until the message is issued
    // again. For n = 10 the mask is 251, which removes bit 2 of byte 1.
    if (set) sh->issuedMessages[n / 8] &= static_cast<unsigned char>(~(1u << (n % 8)));
    return logicalOut(w, set);
  }
  if (gefuar(0, "d(d)", &d)) return realOut(w, std::erfc(d));
  if (gefuar(0, "d(d{reverse})", &d, &c)) return realOut(w, ivErfc(d));
  if (gefuar(0, "D(D)", &v)) return erfcArray(w, v, false);
  if (gefuar(0, "D(D{reverse})", &v, &c)) return erfcArray(w, v, true);
  // Whatever else the call holds, it asks for the flag and clears it.
  gefuar(0, "l(_)", &c) || gefuar(0, "l(__)", &c, &c) || gefuar(0, "l(___)", &c, &c, &c);
  // The answers of the catch-all matches above are ignored, so the result type is set here by
  // hand.
  w->type = WD_LOGCONST;
  return errorFlag(w);
}

int f_iNFO(S_CMWD* w) {
  using namespace fversion;
  S_CMWD* c = nullptr;
  S_CMWD* c2 = nullptr;
  S_VAPTAY* images = nullptr;
  if (gefuar(0, "s()")) return textOut(w, sh->lastInfoText);
  if (gefuar(0, "s(c)", &c) || gefuar(0, "s(cc)", &c, &c2)) {
    // string and display are accepted only alone, while term passes its second word on to
    // energyTerms. Other combinations run on to the syntax message.
    if (c->code == cm_string && !c2) return textOut(w, sh->lastInfoText);
    if (c->code == cm_display && !c2) return textOut(w, restoreDisplay());
    if (c->code == cm_term) return energyTerms(w, c2);
  }
  if (gefuar(0, "S(w)", &images)) return imageDescriptions(w, images);
  return wrer("wrong arguments. %s", kInfoSyntax);
}
