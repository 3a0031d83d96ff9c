// Session records of a project: the view with the display planes (43),
// the GUI parameters block (46), the graphic labels (47), the settings with
// the lock password (48), the per-residue display bytes of older files (52)
// and the current object (54). Counts from the file are checked against
// the record's bytes and the fixed capacities before anything is stored.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"
#include "engine/projectfile/rdobject.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

int mkStringList(int index);

namespace sessionrecords {

const int kViewValues = 37;
const int kLabels = 64;  // entries 64 and 65 are the cursor and the bar anchor

char* dup(const std::string& s) { return msncpy(s.c_str(), -1); }

// Takes over the field: the old text is freed, so the field must hold null or a text from the
// heap. A null s clears the field.
void setText(char*& field, const std::string* s) {
  std::free(field);
  field = s ? dup(*s) : nullptr;
}

// ---- view (43)

void* readView(BinCursor& c, const S_RECCTX& x) {
  // The record's layout follows the file's version: plane bytes from version 5 on, plane names
  // from version 7 on. A version 5 file thus has planes but no names, and the window's present
  // names stay.
  int version = x.f->version;
  int n = c.i4();
  // The view holds 37 values: a larger count is a damaged record.
  if (!c.ok || n < 0 || n > kViewValues) return c.fail(), nullptr;
  // Zero-filled, so a record with fewer than 37 values leaves the rest at 0.
  double v[kViewValues] = {};
  for (int k = 0; k < n; k++) v[k] = c.f8();
  int mode = c.u1();
  unsigned char planes[4] = {};
  bool havePlanes = version > 4;
  if (havePlanes)
    for (unsigned char& b : planes) b = static_cast<unsigned char>(c.u1());
  std::string names[8];
  bool named[8] = {};
  bool haveNames = version > 6;
  if (haveNames)
    for (int k = 0; k < 8; k++) named[k] = readText(c, &names[k]);
  double last = (x.entryFlags & DE_EXT1) ? c.f8() : 0;
  unsigned transparency = (x.entryFlags & DE_EXT2) ? static_cast<unsigned>(c.i4()) : 0;
  // Everything is read into locals first. A record that breaks off returns here with the shell's
  // view and planes unchanged.
  if (!c.ok) return nullptr;
  sh->viewRead = 1;
  sh->viewStored = 0;
  std::memcpy(sh->savedView, v, sizeof v);
  // The last value comes from its own trailing field, not from the counted ones: writeView counts
  // 36 and appends the 37th under DE_EXT1. Without that flag slot 36 becomes 0, even if the count
  // was 37.
  sh->savedView[36] = last;
  sh->savedViewMode = static_cast<unsigned char>(mode);
  // The view counts as stored only if one of its first three values differs from zero by more than
  // a tiny margin. An all-zero view is copied into savedView but leaves viewStored at 0.
  for (int k = 0; k < 3; k++)
    if (v[k] > 1.1754943508222875e-32 || v[k] < -1.1754943508222875e-32) sh->viewStored = 1;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (g && havePlanes) {
    g->gfPlane = static_cast<signed char>(planes[0]);
    // Bit 0 is forced on whatever the file says: a stored 4 becomes 5.
    g->gfPlanesOn = static_cast<unsigned char>(planes[1] | 1);
    g->gfPlanesUsed = planes[2];
    g->gfPlanesTop = static_cast<signed char>(planes[3]);
  }
  if (g && haveNames)
    for (int k = 0; k < 8; k++) setText(g->gfPlaneName[k], named[k] ? &names[k] : nullptr);
  if (g && (x.entryFlags & DE_EXT2)) g->transparentRep = transparency;
  return sh->savedView;
}

// The counterpart of readView, field for field. The live view replaces the saved one only while
// the graphics is active; without window data the planes get defaults and eight names are still
// written, because the reader expects eight.
void writeView(RecOut& o, unsigned* flags) {
  double v[kViewValues];
  std::memcpy(v, sh->savedView, sizeof v);
  if (sh->graphicsActive) getView(v);
  o.i4(36);
  for (int k = 0; k < 36; k++) o.f8(v[k]);
  o.u1(sh->savedViewMode);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  o.u1(g ? g->gfPlane : 0);
  o.u1(g ? g->gfPlanesOn : 1);
  o.u1(g ? g->gfPlanesUsed : 0);
  o.u1(g ? g->gfPlanesTop : 0);
  for (int k = 0; k < 8; k++) o.text(g ? g->gfPlaneName[k] : nullptr);
  o.f8(v[36]);
  o.i4(g ? g->transparentRep : 0);
  *flags |= DE_EXT1 | DE_EXT2;
}

// ---- GUI parameters (46)

void* readGui(BinCursor& c, const S_RECCTX& x) {
  // Up to version 15 the record holds three integers, and from version 14 also a text. They are
  // read only to move the cursor; the waiting parameters are emptied and marked pending.
  if (x.f->version <= 15) {
    c.i4();
    c.i4();
    c.i4();
    std::string layout;
    if (x.f->version >= 14) readText(c, &layout);
    if (!c.ok) return nullptr;
    guiparams_free(&guiParamsToSet);
    guiParamsToSet.pending = true;
    return &guiParamsToSet;
  }
  int n = c.i4();
  if (!c.ok || n < 0 || !c.need(n)) return c.fail(), nullptr;
  const char* bytes = reinterpret_cast<const char*>(c.p);
  // The cursor passes the block before it is parsed, so parameters that cannot be restored cost a
  // warning and not the rest of the record.
  c.p += n;
  if (guiparams_init_from_bin(&guiParamsToSet, bytes, n, nullptr)) {
    guiParamsToSet.pending = true;
  } else if (settingOn("l_warn")) {
    wrou(" Warning> GUI parameters were not restored\n");
  }
  return &guiParamsToSet;
}

// ---- labels (47)

void* readLabels(BinCursor& c) {
  int version = c.i4();
  int form = c.i4();
  // Each label takes at least the 4 bytes of its own length, which bounds the count by the bytes
  // left.
  int n = c.count(4);
  if (!c.ok || version > 1) return c.fail(), nullptr;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  // Without window data there is nowhere to put labels: null is returned although the cursor has
  // not failed.
  if (!g) return nullptr;
  dtAllStringLabels(0x40000000);
  // The labels' fonts are made in the graphics.
  if (n > 0 && !sh->graphicsActive) ginit();
  int kept = 0;
  for (int k = 0; k < n && c.ok; k++) {
    int len = c.i4();
    if (!c.need(len)) break;
    // The label table has room for 64 labels: the excess is read past and
    // dropped.
    if (kept < kLabels) {
      int used = 0;
      // Slots are filled without gaps. If the second of three labels cannot be read, kept stays at
      // 1 and the third goes into slot 1; the memset clears what the failed attempt left there.
      S_STLA* label = &g->strings[kept];
      std::memset(label, 0, sizeof *label);
      if (stla_init_from_bin(label, form, reinterpret_cast<const char*>(c.p), len, &used)) {
        mkStringList(kept);
        kept++;
      } else if (settingOn("l_warn")) {
        wrou(" Warning> can not read label #%d.\n", k + 1);
      }
    }
    // Advances by the stored length, not by what the label parser used, so a label that failed or
    // was read only in part does not shift the next one.
    c.p += len;
  }
  g->nGraphicStrings = kept;
  return c.ok ? static_cast<void*>(g->strings) : nullptr;
}

// ---- settings (48)

const char kAskPassword[] = "/p This file is password-protected. Enter password:";
const char kAskOldPassword[] = "/p Password of the loaded read-only file:";

// The answer comes from the key given in advance, else is empty in a plug-in shell, else is typed
// by the user. The prompt is recognised by its address, so callers must pass one of the two
// constants above and not a copy.
std::string answerPassword(const char* prompt, bool* fromAdvance) {
  *fromAdvance = false;
  if (sh->binaryKey) {
    *fromAdvance = true;
    // The wait that slows guessing a password given in advance; never in a
    // plug-in shell, whose page cannot be made to wait.
    if (!sh->embedded) projectPasswordSleep(20);
    return sh->binaryKey;
  }
  // A plug-in shell has no terminal: the prompt answers empty at once.
  if (sh->embedded) return std::string();
  // Cleared so that an earlier word cannot pass for the answer if the prompt stores nothing.
  sh->wkinst[0] = 0;
  // The prompt is the format: its "/p" asks for hidden entry.
  if (prompt == kAskPassword) askString_g(nullptr, "/p This file is password-protected. Enter password:");
  else askString_g(nullptr, "/p Password of the loaded read-only file:");
  return sh->wkinst;
}

// Reads the whole record, then settles the lock, and only then changes the shell, so a wrong
// password leaves the former settings in place. With RB_NOCHECK the identity texts are not read,
// no password is asked, and the stored format and identity stay as they were.
void* readSettings(BinCursor& c, unsigned long long options) {
  int format = c.i4();
  std::string password, user, identity[4];
  bool hasPassword = readText(c, &password) && !password.empty();
  unsigned word = static_cast<unsigned>(c.i4());
  readText(c, &user);
  bool idGiven[4] = {};
  if (!(options & RB_NOCHECK))
    for (int k = 0; k < 4; k++) idGiven[k] = readText(c, &identity[k]);
  if (!c.ok) return nullptr;
  if (hasPassword) {
    std::string key = projectScramblingKey();
    vekcrypt_inplace(&password[0], key.c_str());
    // Cut at the first zero byte, so that the comparison with the answer covers the text alone.
    password.resize(std::strlen(password.c_str()));
  }
  // Copied now because projectLockText is freed below, after the old password may have been asked
  // for.
  std::string oldPassword = sh->projectLockText ? sh->projectLockText : "";
  unsigned before = sh->projectLock;
  unsigned now = word & ~0x80u;
  bool edit = (options & RB_EDIT) != 0;
  if (!(options & RB_NOCHECK) && (now & ~0x1000000u)) {
    // Bit 0x2 demands the password for every checked read, bit 0x4 only when opening for editing.
    // With 0x4 and no editing, a key given in advance is still compared, but the bit stays set.
    bool need = (now & 0x2) || ((now & 0x4) && edit);
    bool check = need || ((now & 0x4) && sh->binaryKey);
    if (check) {
      bool advance = false;
      std::string answer = answerPassword(kAskPassword, &advance);
      if (answer != password) {
        wrer(" wrong password, try again");
        return nullptr;
      }
      // The right password lifts the read-only bit for editing: 0x4 with RB_EDIT becomes 0, while
      // 0x6 becomes 0x2.
      if ((now & 0x4) && edit && need) now &= ~0x4u;
    }
    // Dropping the bit that the loaded project had asks for that project's password too. A wrong
    // answer here does not fail the record; it puts 0x4 back.
    if ((before & 0x4) && !(now & 0x4)) {
      bool advance = false;
      std::string answer = answerPassword(kAskOldPassword, &advance);
      if (answer != oldPassword) now |= 0x4;
    }
  }
  sh->projectLock = now;
  std::free(sh->projectLockText);
  sh->projectLockText = hasPassword ? dup(password) : nullptr;
  setText(sh->projectWriter, &user);
  if (options & RB_NOCHECK) return sh;
  sh->projectFormat = format;
  for (int k = 0; k < 4; k++) setText(sh->projectIdentity[k], idGiven[k] ? &identity[k] : nullptr);
  return sh;
}

// The text belongs to the shell variable and must not be freed; null when there is no such string
// variable.
const char* systemText(const char* name) {
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
  return s && type == WD_STRING ? s->vu : nullptr;
}

// Writes the fields in the order readSettings takes them; an absent password or user still takes
// its place as an empty text.
void writeSettings(RecOut& o) {
  o.i4(1);
  if (sh->projectLockText && *sh->projectLockText) {
    // Scrambled into a copy: the shell's text stays as it is.
    std::string p = sh->projectLockText;
    vekcrypt_inplace(&p[0], projectScramblingKey().c_str());
    // The length includes the closing zero, so a password of 3 characters is written as 4 and four
    // bytes. Appending by length keeps a zero among the scrambled bytes from cutting it short.
    o.i4(static_cast<long long>(p.size() + 1));
    o.b.append(p.c_str(), p.size() + 1);
  } else {
    o.text("");
  }
  o.i4(sh->projectLock);
  const char* user = std::getenv("USERNAME");
  o.text(user ? user : "");
  static const char* const kIdentity[] = {"USER.organization", "USER.email", "USER.phone", "USER.friends"};
  for (const char* name : kIdentity) o.text(systemText(name));
}

// ---- per-residue display bytes (52), current object (54)

void* readResidueBytes(BinCursor& c) {
  int m = c.count(8);
  for (int k = 0; k < m && c.ok; k++) {
    std::string name;
    readText(c, &name);
    int s = c.i4();
    if (!c.need(s)) break;
    S_OB* ob = fnob(name.c_str());
    long long residues = 0;
    for (S_ML_* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
      for (S_RE_* re = ml->firstRes; re; re = re->next) residues++;
    // Four bytes per residue only when the block says so; any other block
    // is passed over.
    if (ob && residues * 4 == s) {
      // The first three bytes become the low 24 bits, the fourth is skipped, and the top byte of
      // dsw[0] is kept: 0xAB000000 with bytes 1, 2, 3, 9 gives 0xAB010203.
      const unsigned char* p = c.p;
      for (S_ML_* ml = ob->firstMol; ml; ml = ml->next)
        for (S_RE_* re = ml->firstRes; re; re = re->next, p += 4)
          re->dsw[0] = (re->dsw[0] & 0xff000000u) | (static_cast<unsigned>(p[0]) << 16) |
                       (static_cast<unsigned>(p[1]) << 8) | p[2];
    }
    c.p += s;
  }
  return c.ok ? sh : nullptr;
}

// Without DE_EXT1 the record has no name to read. A name that matches no object leaves the current
// object as it is.
void* readCurrentObject(BinCursor& c, const S_RECCTX& x) {
  if (x.entryFlags & DE_EXT1) {
    std::string name;
    readText(c, &name);
    if (!c.ok) return nullptr;
    if (S_OB* ob = fnob(name.c_str())) sh->cuob = ob;
  }
  return sh;
}

}  // namespace sessionrecords

// A variable, so the wait can be replaced at run time; it must not be null when a key is given in
// advance outside a plug-in shell.
void (*projectPasswordSleep)(int seconds) = [](int seconds) { sleep(static_cast<unsigned>(seconds)); };

// The built-in value of the s_projectKey setting.
const char VKB_PROJECT_KEY[] = "vkbPrjKey11";

// Used for both writing and reading, so a project's password comes back only under the key it was
// written with. An unset or empty setting falls back to the built-in value.
std::string projectScramblingKey() {
  const char* key = sessionrecords::systemText("s_projectKey");
  return key && *key ? key : VKB_PROJECT_KEY;
}

// The result points into the shell's own data or to the shell itself, and the caller must not free
// it. Null stands for a failed record, an unknown kind, or labels without window data.
void* rdSessionRecord(BinCursor& c, const S_RECCTX& x, int kind, unsigned long long options) {
  switch (kind) {
    case 43: return sessionrecords::readView(c, x);
    case 46: return sessionrecords::readGui(c, x);
    case 47: return sessionrecords::readLabels(c);
    case 48: return sessionrecords::readSettings(c, options);
    case 52: return sessionrecords::readResidueBytes(c);
    case 54: return sessionrecords::readCurrentObject(c, x);
    default: return nullptr;
  }
}

// Returns 0 for kinds it does not write, among them 52, which is only read. The flags tell the
// reader which optional fields follow, so they are set only together with those fields.
int wrSessionRecord(RecOut& o, int kind, void* caller, int embed, unsigned* flags, const char** name) {
  switch (kind) {
    case 43:
      *name = "displayView";
      sessionrecords::writeView(o, flags);
      return 1;
    case 46: {
      *name = "guiparams";
      int n = 0;
      // With embed the parameters in use are saved, otherwise those waiting to be set. If there
      // are none to store, a length of 0 stands alone.
      char* bytes = guiparams_as_bin(embed ? &guiParams : &guiParamsToSet, &n);
      o.i4(bytes ? n : 0);
      if (bytes) o.b.append(bytes, static_cast<size_t>(n));
      std::free(bytes);
      return 1;
    }
    case 47: {
      *name = "labels";
      GF_WINDOW_DATA_EXT* g = sh->ext;
      int n = g ? g->nGraphicStrings : 0;
      o.i4(1);
      o.i4(8);
      o.i4(n);
      for (int k = 0; k < n; k++) {
        int len = 0;
        // The form 8 must agree with the one in the header above, which readLabels hands to the
        // label parser. On failure the bytes already appended stay in o.
        char* bytes = stla_as_bin(&g->strings[k], 8, &len);
        if (!bytes) return 0;
        o.i4(len);
        o.b.append(bytes, static_cast<size_t>(len));
        std::free(bytes);
      }
      return 1;
    }
    case 48:
      // The caller's record starts with the entry name.
      *name = caller ? *static_cast<const char* const*>(caller) : "userinfo";
      sessionrecords::writeSettings(o);
      return 1;
    case 54:
      *name = "misc";
      if (sh->cuob) {
        o.text(sh->cuob->name);
        *flags |= DE_EXT1;
      }
      return 1;
    default: return 0;
  }
}
