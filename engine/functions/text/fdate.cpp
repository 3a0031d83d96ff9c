// Date: date arrays of now, of texts read with a format, of a file's
// modification time, of seconds since 1970 and of selected objects.
// Instants in seconds are read as universal time; now is local time.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "base/values/kivdate.h"
#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, settingText
#include "engine/shell/interp/pagegate.h"   // pageMayReadQuietly
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace fdate {

const char* const kSyntax =
    "Syntax:\n Date() -> date \n Date(<s_> [<s_format>]) -> date \n Date(<s_fileName> modify) -> "
    "file_modification_date \n Date(<S_> [<s_format>]) -> dates \n Date(<i_dateInSecSince1970>,convert) -> date \n "
    "Date(<i_nof>) -> dates \n Date(<os_> ) -> pdb dates \n";

const char* formatOr(const char* format) {
  if (format) return format;
  const char* f = settingText("TOOLS.dateFormat");
  return f ? f : "%Y-%m-%d";
}

// n dates made by make(i); 0 after the maker's message.
template <typename Make>
int datesOut(S_CMWD* w, int n, Make make) {
  S_VAPTAY* p = mkbfptay(n, PT_DATE);
  if (!p) return 0;
  for (int i = 0; i < n; i++) p->pt[i] = new KivDate(make(i));
  w->value = p;
  return 1;
}

int oneDate(S_CMWD* w, const KivDate& d) {
  return datesOut(w, 1, [&d](int) { return d; });
}

KivDate parsed(const char* text, const char* format, bool* ok) {
  KivDate d;
  *ok = d.fromStringFmt(KivString(text ? text : ""), format);
  if (!*ok) d = KivDate();
  return d;
}

// Page input learns nothing of files it may not read: they look missing.
KivDate modified(const char* file) {
  struct stat st;
  if (!file || !pageMayReadQuietly(file) || stat(file, &st) != 0) return KivDate();
  return KivDate(st.st_mtime);
}

// The date integer yyyymmdd of an object's source entry; objects keep
// none yet, so every object answers the zero date.
KivDate objectDate(const S_OB_*) { return KivDate(); }

int objectDates(S_CMWD* w, const S_VASLAT* sel) {
  const int slot = fnSlotOf(sel);
  const uint32_t bit = slotBit(slot);
  S_VAPTAY* p = mkbfptay(n_slat(1, slot), PT_DATE);
  if (!p) return 0;
  int k = 0;
  for (S_OB* ob = sh->firstObject; ob && k < p->size; ob = ob->next)
    if (ob->selMask & bit) p->pt[k++] = new KivDate(objectDate(ob));
  for (; k < p->size; k++) p->pt[k] = new KivDate();
  w->value = p;
  return 1;
}

int textDates(S_CMWD* w, const S_VASTAY* texts, const char* format) {
  const char* f = formatOr(format);
  const char* failed = nullptr;
  int r = datesOut(w, texts->size, [&](int i) {
    bool ok = true;
    KivDate d = parsed(texts->pt[i], f, &ok);
    if (!ok) failed = texts->pt[i] ? texts->pt[i] : "";
    return d;
  });
  if (r && failed && settingOn("l_warn"))
    wrwarn(" Warning> string-to-date conversion problem in an array element. string=\"%s\" format=\"%s\" \n",
           failed, f);
  return r;
}

}  // namespace fdate

// The current local date and time in format, in one buffer that the next
// call overwrites.
const char* date2str(const char* format) {
  static char buffer[256];
  const KivString s = KivDate::system().toStringFmt(format);
  std::snprintf(buffer, sizeof buffer, "%s", s.c_str());
  return buffer;
}

int f_dATE(S_CMWD* w) {
  using namespace fdate;
  const char* s = nullptr;
  const char* format = nullptr;
  long seconds = 0;
  int n = 0;
  S_CMWD* k = nullptr;
  S_VASLAT* sel = nullptr;
  S_VASTAY* texts = nullptr;
  if (gefuar(0, "e()")) return oneDate(w, KivDate::system());
  if (gefuar(0, "e(s)", &s) || gefuar(0, "e(ss)", &s, &format)) {
    const char* f = formatOr(format);
    bool ok = true;
    const KivDate d = parsed(s, f, &ok);
    if (!ok && settingOn("l_warn"))
      wrwarn(" Warning> string-to-date conversion problem. string=\"%s\" format=\"%s\", e.g. \"2011-08-30\"\n",
             s ? s : "", f);
    return oneDate(w, d);
  }
  if (gefuar(0, "e(s{modify})", &s, &k)) return oneDate(w, modified(s));
  if (gefuar(0, "e(o{convert})", &seconds, &k)) return oneDate(w, KivDate(static_cast<time_t>(seconds)));
  if (gefuar(0, "e(i)", &n)) {
    if (n < -1) return 0;
    const KivDate now = KivDate::system();
    return datesOut(w, n > 0 ? n : 0, [&now](int) { return now; });
  }
  if (gefuar(0, "e(a)", &sel) || gefuar(0, "e(a{all})", &sel, &k)) return objectDates(w, sel);
  if (gefuar(0, "e(S)", &texts) || gefuar(0, "e(Ss)", &texts, &format)) return textDates(w, texts, format);
  return wrer("wrong arguments. %s", kSyntax);
}
