// Label texts of atoms, residues, internal-coordinate variables and
// sequence sites by the label style settings; marking, clearing and
// colouring labels in the display words; drawing them into the two label
// lists; deleting graphic strings. Names, comments and labels come from
// project and PDB files: every text is written bounded, cut at its
// buffer's size.
#include "graphics/display/labels.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chem/shell/ligand.h"  // isLigandMol
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "graphics/display/labels_services.h"
#include "graphics/display/strings.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/vectorps.h"
#include "graphics/render/vertexarrays.h"

namespace labels {

// A text written into a fixed buffer, never past its end.
struct Text {
  char* p;
  size_t size, len;
  // Writes the terminator at once, so the buffer must hold at least one byte; blla, apla and tola
  // reject smaller sizes before they get here.
  Text(char* buffer, size_t n) : p(buffer), size(n), len(0) { p[0] = 0; }
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // One byte stays reserved for the terminator, so a full buffer ignores further text without an
    // error.
    if (len + 1 >= size) return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(p + len, size - len, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, not what fitted. With size 8,
    // len 5 and a text of 10 characters, 5 + 10 is past the end, so len becomes 7, the index of
    // the terminator. Without the clamp the next add would write outside the buffer.
    if (n > 0) len = len + static_cast<size_t>(n) < size ? len + static_cast<size_t>(n) : size - 1;
  }
  void blanks(int n) {
    // Stops while one byte is left for the terminator, so an oversized count only fills the
    // buffer. A zero or negative count adds nothing.
    for (int i = 0; i < n && len + 1 < size; i++) p[len++] = ' ';
    p[len] = 0;
  }
};

const char* stringSetting(const char* name) {
  // The result points into the setting's own value and is not a copy, so use it at once. It is
  // never null: a missing, non-string or unset value gives a literal, which lets callers pass the
  // result straight to strlen and %s.
  int type = 0;
  auto* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
  return s && type == WD_STRING && s->vu ? s->vu : "";
}

// An integer shift setting: below 1 it is stored back as 0; at most 40
// blanks are put in front.
int shiftSetting(const char* name) {
  // A stored -3 is rewritten as 0 and gives 0. A stored 75 gives 40 but stays 75 in the settings,
  // since only the low side is written back.
  long long n = settingInteger(name, 0);
  if (n < 1) {
    if (n != 0) setSettingInteger(name, 0);
    return 0;
  }
  return n > 40 ? 40 : static_cast<int>(n);
}

// The atom's code is a pointer into the sh->atomCodes table, so the difference is its index there.
// The result is -1 for a null atom, an atom without a code or a missing table, so comparisons with
// real code numbers simply fail.
int codeNumber(const S_AT* a) { return a && a->code && sh->atomCodes ? static_cast<int>(a->code - sh->atomCodes) : -1; }

// Accepts null, so calls can be chained to reach the grandparent without a test between them.
const S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

// Name fields are fixed arrays that may be full: never read past them.
#define FIELD(f) static_cast<int>(strnlen(f, sizeof f)), f

char blankIfNul(char c) { return c ? c : ' '; }

// Formal charge marks: +, ++, -, --, the charge text for multiples of a
// half or a third, else nothing.
const char* chargeMarks(int q) {
  // Charges are counted in twelfths of a unit: 12 is one charge, 6 a half, 4 a third. So 18 (one
  // and a half) and 36 go through qfm2st, while 5 matches neither remainder and gives no text.
  switch (q) {
    case 0: return "";
    case 12: return "+";
    case 24: return "++";
    case -12: return "-";
    case -24: return "--";
    default: return q % 6 == 0 || q % 4 == 0 ? qfm2st(q) : "";
  }
}

// The charge with two decimals, trailing zeros and a bare point removed.
const char* chargeText(const S_AT* a, char* buffer, int n) {
  // The copy in the atom's variable record takes precedence; the atom's own charge is used only
  // when it has no such record.
  const double q = a->vk ? a->vk->chargeCopy : a->charge;
  return dntoa(buffer, n, 2, q);
}

// The element symbol with its first letter in upper case.
void element(const S_AT* a, char out[4]) {
  out[0] = 0;
  if (!a->code) return;
  // The array parameter is really a pointer, so the size 4 is written out: at most three letters
  // and the terminator. The cast before toupper matters because a negative char is not a valid
  // argument.
  snprintf(out, 4, "%.3s", a->code->element);
  out[0] = static_cast<char>(toupper(static_cast<unsigned char>(out[0])));
}

// Only the two low bits count. Each word carries its own leading blank, so it can follow a name or
// charge directly, and no stereo adds nothing.
const char* chiralWord(unsigned bits) {
  switch (bits & 3) {
    case 1: return " left";
    case 2: return " right";
    case 3: return " chr";
    default: return "";
  }
}

// The residue text of a site: one-letter code, number and insertion code.
void residueRef(Text& t, const S_RE* r, bool withIns) {
  if (!r) return;
  // A residue without a type or code letter shows X. Code A, number 45 and insertion code B give
  // A45B; a blank insertion code is left out.
  char code = r->rety && r->rety->code ? r->rety->code : 'X';
  t.add("%c%d", code, r->number);
  if (withIns && r->ins && r->ins != ' ') t.add("%c", r->ins);
}

// The name a residue label shows: a residue called "res" stands for its
// molecule.
const char* residueName(const S_RE* r, char* buffer, size_t n) {
  // The test covers only the first three characters, so a name such as res2 also takes the
  // molecule's name. Name fields may fill their arrays with no terminator, hence the bounded
  // print.
  if (strncmp(r->name, "res", 3) == 0 && r->ml) snprintf(buffer, n, "%.*s", FIELD(r->ml->name));
  else snprintf(buffer, n, "%.*s", FIELD(r->name));
  return buffer;
}

bool loneHetero(const S_RE* r) {
  // True only for the single residue of the single molecule of an object. A true result also
  // proves that the molecule and object pointers are set, which reLabel relies on when it reads
  // the object without another test.
  const S_ML* m = r->ml;
  return r->rety && r->rety->classIndex == 1 && m && m->nRes == 1 && m->ob && m->ob->nMol == 1;
}

bool isWater(const S_RE* r) { return r && r->rety && r->rety->classIndex == 11; }

}  // namespace labels

using namespace labels;

// ---- texts

char* charReplace(char* text, char c, char replacement) {
  // One pending change is remembered across calls: the first call cuts the text and a second one
  // with c equal to 0 mends it. Pairs must not be nested or interleaved, because a second cut
  // overwrites the remembered place and the first could no longer be undone.
  static char* where = nullptr;
  static char saved = 0;
  if (!text) return text;
  if (c == 0) {
    // The place to mend comes from the remembered pointer, not from the text argument, so the text
    // must still exist. A zero replacement puts back the saved character.
    if (where) *where = replacement ? replacement : saved;
    where = nullptr;
    return text;
  }
  // When the character is absent nothing changes, and an earlier pending cut stays pending.
  char* p = strchr(text, c);
  if (p) {
    where = p;
    saved = *p;
    *p = replacement;
  }
  return text;
}

const char* atLabel(const S_AT* a) {
  // The result lives in one static buffer that the next call overwrites, so draw or copy it first.
  // A null atom gives an empty text.
  static char out[256];
  Text t(out, sizeof out);
  if (!a) return out;
  const char* extra = atom_exlabel(a);
  const int method = settingChoice("GRAPHICS.atomLabelNameMethod", 2);
  t.blanks(shiftSetting("GRAPHICS.atomLabelShift"));
  // Method 1 shows only the atom's extra label, even if that leaves nothing but the shift blanks.
  // Method 2 prefers the extra label and falls through to the styles when there is none.
  if (method == 1 || (method == 2 && extra)) {
    t.add("%s", extra ? extra : "");
    return out;
  }
  const S_ML* m = a->re ? a->re->ml : nullptr;
  const S_OB* ob = m ? m->ob : nullptr;
  const int code = codeNumber(a);
  // A non-null object implies a non-null molecule, since one was read through the other, so the
  // molecule's name and props can be used here. These atoms get their own text whatever the label
  // style.
  if (ob && ob->type == 10 && code >= 315 && code <= 322) {
    t.add(" %.*s err=%.1fA w=%.1f %s", FIELD(m->name), a->bfac, 1.0, m->props[0] == 0 ? "*" : "?");
    return out;
  }
  int style = settingChoice("atomLabelStyle", 0);
  // Styles past the last one act as 6, so 9 gives the element with @ marks. Style 7 reaches the
  // default branch below, the B-factor text.
  if (style > 7) style = 6;
  const char alt = blankIfNul(a->altLoc);
  // A blank alternate location makes the separator blank too, so the styles that print both leave
  // two blanks; location B gives :B.
  const char sep = alt == ' ' ? ' ' : ':';
  const int nl = static_cast<int>(strnlen(a->name, sizeof a->name));
  char q[64], el[4];
  switch (style) {
    case 0:
      if (alt == ' ') t.add(" %.*s", nl, a->name);
      else t.add(" %.*s:%c", nl, a->name, alt);
      break;
    case 1: t.add(" %.*s%c%c %s", nl, a->name, sep, alt, chargeText(a, q, sizeof q)); break;
    case 2:
      t.add(" %.*s%s%c%c %s", nl, a->name, a->fcharge12 ? qfm2st(a->fcharge12) : "", sep, alt,
            chiralWord(a->stereo));
      break;
    case 3:
      // The two numbers are the atom's index in the code table, -1 without a code, and its MMFF
      // type. Area and uVal are added only when they are not zero.
      t.add(" %.*s%c%c %d|%d", nl, a->name, sep, alt, code, a->code ? a->code->mmffType : 0);
      if (a->area != 0) t.add(" a=%.1f", a->area);
      if (a->uVal != 0) t.add(" u=%.1f", a->uVal);
      break;
    case 4:
      t.add(" %.*s%c%c (%d) %s", nl, a->name, sep, alt, a->code ? a->code->mmffType : 0,
            chargeText(a, q, sizeof q));
      break;
    case 5:
      element(a, el);
      // Plain carbons and hydrogens get no text beyond the shift blanks, as in a structure
      // drawing; a charge or a stereo mark brings the symbol back.
      if ((strcmp(el, "H") == 0 || strcmp(el, "C") == 0) && a->fcharge12 == 0 && (a->stereo & 3) == 0) break;
      t.add("%s%s%s", el, chargeMarks(a->fcharge12), chiralWord(a->stereo));
      break;
    case 6:
      element(a, el);
      // Both stereo bits together give @@, either one alone gives @.
      t.add("%s%s%s", el, chargeMarks(a->fcharge12), (a->stereo & 3) == 3 ? " @@" : (a->stereo & 3) ? " @" : "");
      break;
    default:
      // An occupancy of 1 is left out: a B-factor of 25 gives 25, and with occupancy 0.5 it gives
      // 25;0.5.
      if (a->occ != 1) t.add("%.0f;%.1f", a->bfac, a->occ);
      else t.add("%.0f", a->bfac);
      break;
  }
  return out;
}

const char* reLabel(const S_RE* r) {
  // Shared static buffer, as in atLabel: the text lasts until the next call.
  static char out[256];
  Text t(out, sizeof out);
  if (!r) return out;
  t.blanks(shiftSetting("GRAPHICS.resLabelShift"));
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  const bool cursorHere = g && g->cursorOn && g->cursorResidue == r;
  // Widens the front of the label at the sequence cursor; dsLabels overwrites the first character
  // of its copy with the cursor character.
  if (cursorHere) t.blanks(2);
  const char* H = stringSetting("s_labelHeader");
  const S_ML* m = r->ml;
  const S_OB* ob = m ? m->ob : nullptr;
  char name[64];
  residueName(r, name, sizeof name);
  const char code = r->rety && r->rety->code ? r->rety->code : 'X';
  // Two forms of the insertion code: ins drops a blank one, insAny keeps it as a trailing blank. A
  // nul code makes both empty.
  char ins[2] = {r->ins && r->ins != ' ' ? r->ins : '\0', '\0'};
  char insAny[2] = {r->ins, 0};
  int style = settingChoice("resLabelStyle", 0);
  // Index of the first character after the blanks, the format's own leading blank and the header.
  // With 3 blanks written and a 2-character header it is 3 + 1 + 2 = 6. A format that sets one of
  // the case flags must therefore start with one blank and then the header, or the wrong letter
  // changes.
  const size_t afterH = t.len + 1 + strlen(H);
  bool capitalise = false, upper = false;
  switch (style) {
    case 1:
    case 2:
      t.add(" %s%s %d%s", H, name, r->number, insAny);
      capitalise = style == 1;
      upper = style == 2;
      break;
    case 3:
      // The object is read without a null test here and in style 5 because loneHetero has already
      // proved it is there.
      if (loneHetero(r) && ob->extText) t.add(" %s%s", H, ob->extText);
      else t.add(" %s%s", H, name);
      capitalise = true;
      break;
    case 4:
      t.add(" %s%s", H, name);
      upper = true;
      break;
    case 5:
      if (loneHetero(r)) t.add(" %s%.*s", H, FIELD(ob->origName));
      else t.add(" %s%s %d%s", H, r->rety && r->rety->description ? r->rety->description : name, r->number, insAny);
      capitalise = true;
      break;
    case 6: t.add(" %s%d%s", H, r->number, insAny); break;
    case 7: t.add(" %s%c", H, code); break;
    case 8:
      // The residue aligned to it: no two-sequence alignment is kept yet.
      t.add("  %c%c", code, '-');
      if (cursorHere) t.add("%d", r->number);
      break;
    case 9: t.add(" %s%.*s", H, m ? static_cast<int>(strnlen(m->name, sizeof m->name)) : 0, m ? m->name : ""); break;
    case 10: t.add(" %s%.*s", H, ob ? static_cast<int>(strnlen(ob->name, sizeof ob->name)) : 0, ob ? ob->name : ""); break;
    default: {
      // Style 11 adds a vertical tab and the first character of the molecule's name, or a blank
      // for an empty name. Styles without a case of their own, 0 among them, share this branch and
      // end with a plain blank.
      const bool chain = style == 11;
      const char* endText = chain ? "\v" : "";
      const char endChar = chain ? (m && m->name[0] ? m->name[0] : ' ') : ' ';
      // In a longer molecule the one-letter code and number are enough, such as A45. A molecule of
      // one residue shows its name instead, or w and the number for water, such as w101.
      if (m && m->nRes > 1) {
        t.add(" %s%c%d%s%s%s%c", H, code, r->number, isalnum(static_cast<unsigned char>(ins[0])) ? ins : "", "",
              endText, endChar);
      } else {
        const S_RE* probe = m && m->firstRes ? (m->firstRes->next ? m->firstRes->next : m->firstRes) : r;
        if (isWater(probe)) {
          t.add(" %s%s%d%s%c", H, "w", r->number, endText, endChar);
        } else {
          t.add(" %s%s%s%c", H, name, endText, endChar);
          capitalise = true;
        }
      }
    }
  }
  // The length test covers labels cut before the header ended. Subtracting 32 turns g (103) into G
  // (71); capitals and digits lie below 91 and stay as they are.
  if (capitalise && afterH < t.len) {
    const int c = static_cast<unsigned char>(out[afterH]);
    if (c >= 91 && c <= 127) out[afterH] = static_cast<char>(c - 32);
  }
  if (upper)
    for (size_t i = afterH; i < t.len; i++) out[i] = static_cast<char>(toupper(static_cast<unsigned char>(out[i])));
  return out;
}

namespace labels {

// The virtual-atom digit of variable labels: 1 and 2 for the two virtual
// atoms, 3 when the preceding atom is the second; 0 for none.
int virtualDigit(const S_AT* a) {
  // The atom's own code is tested first; its parent's code matters only when the atom is neither
  // 302 nor 303. An atom without a parent gives -1 there and so 0.
  const int c = codeNumber(a);
  if (c == 302) return 1;
  if (c == 303) return 2;
  return codeNumber(parentOf(a)) == 303 ? 3 : 0;
}

void digit(Text& t, int d) {
  if (d) t.add("%d", d);
}

}  // namespace labels

char* blla(char* buffer, int size, const S_AT* a) {
  // A null buffer or a size below 1 is handed back untouched. Past this line the buffer is
  // terminated, so an atom without a variable record gives an empty text.
  if (!buffer || size <= 0) return buffer;
  Text t(buffer, static_cast<size_t>(size));
  if (!a || !a->vk) return buffer;
  const int style = settingChoice("varLabelStyle", 2);
  if (style == 1) {
    t.add(" %.*s", FIELD(a->vk->bName));
    return buffer;
  }
  // Styles other than 1 start with B and the virtual digit; only style 2 adds the length. A first
  // virtual atom at 1.53 shows B1 1.53, and an ordinary atom has no digit.
  t.add(" B");
  digit(t, virtualDigit(a));
  t.add(" ");
  if (style == 2) {
    char v[64];
    t.add("%s", dntoa(v, sizeof v, 3, a->vk->bond));
  }
  return buffer;
}

char* apla(char* buffer, int size, const S_AT* a) {
  if (!buffer || size <= 0) return buffer;
  Text t(buffer, static_cast<size_t>(size));
  if (!a || !a->vk) return buffer;
  const int style = settingChoice("varLabelStyle", 2);
  if (style == 1) {
    t.add("%.*s", FIELD(a->vk->aName));
    return buffer;
  }
  t.add("a");
  digit(t, virtualDigit(a));
  t.add(" ");
  // The angle is stored in radians and the factor is 180 divided by pi: 1.911 gives 109.49 and
  // prints as 109.
  if (style == 2) t.add("%.0f", a->vk->angle * 57.29577951308232);
  return buffer;
}

char* tola(char* buffer, int size, const S_AT* a) {
  if (!buffer || size <= 0) return buffer;
  Text t(buffer, static_cast<size_t>(size));
  if (!a || !a->vk) return buffer;
  const S_VK* v = a->vk;
  const int style = settingChoice("varLabelStyle", 2);
  // Style 4 leaves torsions without a text, although blla and apla still write their prefix in it.
  if (style == 4) return buffer;
  char name[8];
  snprintf(name, sizeof name, "%.*s", FIELD(v->tName));
  if (style == 1) {
    t.add("%s", name);
    return buffer;
  }
  // In the Symbol encoding the letters f, y, w and c stand for phi, psi, omega and chi, and
  // dsLabels draws these styles with list font 1 instead of the atom font. The digits after xi are
  // kept, so xi2 becomes c2.
  if (strncmp(name, "phi", 3) == 0) t.add("f");
  else if (strncmp(name, "psi", 3) == 0) t.add("y");
  else if (strncmp(name, "omg", 3) == 0) t.add("w");
  else if (strncmp(name, "xi", 2) == 0) t.add("c%s ", name + 2);
  else if (name[0] != 'p') {
    // Lower case f marks a torsion that torsionOnBond accepts, capital F the others. Names that
    // begin with p but are neither phi nor psi get no prefix.
    t.add("%c", torsionOnBond(a) ? 'f' : 'F');
    digit(t, virtualDigit(a));
    t.add(" ");
  }
  // Brings the angle into the range -180 to 180, so a stored 200 degrees shows as -160 however
  // many full turns the torsion has gathered.
  const double deg = std::remainder(v->torsion * 57.29577951308232, 360.0);
  if (style == 2 || style == 5) {
    t.add("%.0f", deg);
  } else if (style == 3) {
    // Style 3 adds the current energy and twice the barrier. A barrier of 0.01 or less prints
    // fixed zeros and skips the energy call.
    const double barrier = torsionBarrier(a);
    if (barrier <= 0.01) t.add("%.0f 0. 0.", deg);
    else t.add("%.0f %.1f %.1f", deg, torsionEnergy(a), 2 * barrier);
  }
  return buffer;
}

const char* siteLabel(const S_SWFT* s, S_RE* const* residues) {
  static char out[512];
  Text t(out, sizeof out);
  if (!s) return out;
  // The site's type: its kind letter, its key as the type name, the high
  // nibble of its flag byte as the label style, its position count.
  const int styleByte = s->ftclass;
  // A high nibble of n selects style n - 1, which leaves nibble 0 free to mean that the setting
  // decides. A byte of 52 is 3 * 16 + 4, so style 2; a byte of 16 gives style 0, no label.
  int style = styleByte >= 16 ? styleByte / 16 - 1 : settingChoice("SITE.labelStyle", 1);
  const char* H = stringSetting("s_labelHeader");
  char typeName[16];
  snprintf(typeName, sizeof typeName, "%.*s", FIELD(s->key));
  char* comment = s->de;
  switch (style) {
    case 0: return out;
    case 1:
      if (comment && strchr(comment, ':')) {
        // Cuts the site's own comment at its first colon, prints the part before it and then puts
        // the colon back. The three calls belong together: a return between them would leave the
        // stored comment shortened.
        charReplace(comment, ':', 0);
        t.add("%s%s", H, comment);
        charReplace(comment, 0, ':');
      } else {
        t.add("%s%c %s", H, blankIfNul(s->kind), typeName);
      }
      break;
    case 2: t.add("%s%s", H, comment ? comment : typeName); break;
    default: {
      char ref[128];
      Text r(ref, sizeof ref);
      // The number of positions decides how far the residue array is read: entries 0 and 1 are
      // read whenever the array is given, entry 2 from three positions on, entry 3 from four. The
      // caller's array must be at least that long.
      const int g = sitePoints(s);
      if (residues) {
        const S_RE* first = residues[0];
        const S_RE* last = residues[1];
        residueRef(r, first, true);
        if (last && last != first) {
          const char k = s->kind;
          // A comma lists separate positions and a colon spans a range: C12,C45 against A10:G20.
          // Kinds s, t and e take the comma whatever their position count.
          r.add("%c", k == 's' || k == 't' || k == 'e' || g >= 2 ? ',' : ':');
          residueRef(r, last, true);
        }
        if (g >= 3 && residues[2]) {
          r.add(",");
          residueRef(r, residues[2], true);
        }
        if (g >= 4 && residues[3]) {
          r.add(",");
          residueRef(r, residues[3], true);
        }
      } else if (s->from || s->to) {
        // Without residues the stored positions are used: 12 and 20 give 12:20, or 12,20 when the
        // low nibble of the style byte is 4.
        if (s->from == s->to) r.add("%d", s->from ? s->from : 1);
        else r.add("%d%c%d", s->from, (styleByte & 15) == 4 ? ',' : ':', s->to);
      } else {
        t.add("%s", comment ? comment : "");
        break;
      }
      t.add("%s", ref);
      // The reference is written twice, in front and again inside the brackets, and this index
      // marks where the second part begins. H57, type ACT_SITE and the comment acid give H57, the
      // header, [act_site H57] and then acid on a new line.
      const size_t bracket = t.len;
      t.add("%s[%s %s]\n%s", H, strcasecmp(typeName, "user") == 0 ? "" : typeName, ref, comment ? comment : "");
      // Only the type name goes to lower case. Stopping at the first blank, bracket or digit keeps
      // the capital residue letters of the reference intact.
      for (size_t i = bracket + strlen(H); i < t.len; i++) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (i > bracket + strlen(H) && (c == ' ' || c == ']' || isdigit(c))) break;
        out[i] = static_cast<char>(tolower(c));
      }
    }
  }
  // Long labels wrap: once a line is longer than the setting, the next
  // blank starts a new line.
  const long long wrap = settingInteger("SITE.wrapComment", 30);
  // Blanks are swapped for line ends in place, so the length stays the same and no bound is
  // needed. With a limit of 30, a blank after 31 or more characters breaks the line; a long word
  // is never split.
  long long line = 0;
  for (size_t i = 0; i < t.len; i++) {
    if (out[i] == '\n') line = 0;
    else if (line > wrap && out[i] == ' ') out[i] = '\n', line = 0;
    else line++;
  }
  return out;
}

// ---- marking, clearing and colouring

namespace labels {

// No list, an empty one or the single entry -1 means that labels already coloured keep their
// colour.
bool keepsColors(const S_VAIIAY* c) { return !c || c->size <= 0 || (c->size == 1 && c->pt[0] == -1); }

// Entry i (modulo the list) of a colour list; def for a negative entry.
int listColor(const S_VAIIAY* c, int i, int def) {
  // For the list 5, -1, 7 the index 4 falls on entry 1, which is negative, so the default is used.
  // Shorter lists repeat; the index must not be negative.
  if (!c || c->size <= 0) return def;
  const int v = c->pt[i % c->size];
  return v < 0 ? def : v;
}

int fontColorOf(int font) { return sh->ext ? sh->ext->labelFonts[font].color : 0; }

// Residue labels default to the residue font's colour, dark grey on a
// white background (palette colour 1).
int residueDefault() {
  if (sh->ext && sh->ext->backgroundIndex == 1) {
    // If the palette lacks this name, the residue font's colour is used after all.
    const int c = vkfnkr("darkgrey");
    if (c >= 0) return c;
  }
  return fontColorOf(GF_RESIDUE_FONT);
}

// The bit goes into word 0, which dsLabels tests, and into the word of the current plane. The
// range test keeps an odd plane number from writing outside the array.
void markWord(uint32_t* dsw, uint32_t bit) {
  dsw[0] |= bit;
  const int p = sh->ext ? sh->ext->gfPlane : 1;
  if (p > 0 && p < DS_WORDS) dsw[p] |= bit;
}

void clearShown(uint32_t* dsw, uint32_t bit) {
  // Bit i of the mask stands for word i. The fallback 3 clears words 0 and 1, matching the plane 1
  // that markWord assumes without a window record; a mask of 5 would clear words 0 and 2.
  const unsigned on = sh->ext ? sh->ext->gfPlanesOn : 3;
  for (int i = 0; i < DS_WORDS; i++)
    if (on & (1u << i)) dsw[i] &= ~bit;
}

// A slot number outside the table counts as atom level instead of being used as an index.
int levelOf(int slot) { return slot >= 0 && slot < VK_SLOTS ? sh->slotLevel[slot] : LEVEL_ATOM; }

// Null when the residue has neither a chosen label atom nor any atoms, so callers test the result.
const S_AT* labelAtomOf(const S_RE* r) { return r->labelAtom ? r->labelAtom : r->firstAtom; }

// Walks the nodes that carry the slot's bit; each visitor sees every child
// of a selected parent with its own selection state.
template <class AtomFn, class UnitFn>
void walkAtoms(int slot, AtomFn atomFn, UnitFn unitDone) {
  const uint32_t bit = slotBit(slot);
  const int level = levelOf(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // The unit callback also runs for unselected units whose parent is selected, and for every
    // object. With a molecule-level slot and only the third molecule of the first object selected,
    // that molecule gets index 2, not 0.
    const bool obSel = (ob->selMask & bit) != 0;
    if (obSel)
      for (S_ML* m = ob->firstMol; m; m = m->next) {
        const bool mSel = (m->selMask & bit) != 0;
        if (mSel)
          for (S_RE* r = m->firstRes; r; r = r->next) {
            const bool rSel = (r->selMask & bit) != 0;
            // Atoms run on from one residue to the next in a single chain, so the loop must also
            // stop when the atom's residue changes.
            if (rSel)
              for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next) {
                const bool aSel = (a->selMask & bit) != 0;
                if (atomFn(a, aSel) && level == LEVEL_ATOM) unitDone();
              }
            if (level == LEVEL_RESIDUE) unitDone();
          }
        if (level == LEVEL_MOLECULE) unitDone();
      }
    if (level == LEVEL_OBJECT) unitDone();
  }
}

}  // namespace labels

int dsAtomLabel(int slot, const S_VAIIAY* colors, unsigned long long) {
  const bool keep = keepsColors(colors);
  const int def = fontColorOf(GF_ATOM_FONT);
  int index = 0;
  walkAtoms(
      slot,
      [&](S_AT* a, bool selected) {
        // True lets the colour index move on for an unselected atom. The false below keeps a
        // selected but undisplayed atom from using up a colour.
        if (!selected) return true;
        if (!(a->dsw[0] & DS_ALL)) return false;  // shown in no representation
        markWord(a->dsw, DS_LABEL);
        // Colour 0 means not yet coloured, so even when colours are kept a new label gets the
        // font's colour.
        if (!keep || a->atomLabelColor == 0) a->atomLabelColor = static_cast<unsigned char>(listColor(colors, index, def));
        return true;
      },
      [&] { index++; });
  return 1;
}

int dsResidueLabel(int slot, const S_VAIIAY* colors, unsigned long long) {
  const uint32_t bit = slotBit(slot);
  const int level = levelOf(slot);
  const bool keep = keepsColors(colors);
  const bool byAlignment = settingChoice("ribbonColorStyle", 1) == 2;
  const int def = residueDefault();
  int index = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* m = ob->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (S_RE* r = m->firstRes; r; r = r->next) {
        if (!(r->selMask & bit)) continue;
        const S_AT* la = labelAtomOf(r);
        // A residue that shows nothing is skipped before the index moves, so hidden residues use
        // up no colour.
        if (!((la && (la->dsw[0] & 0x7fff)) || (r->dsw[0] & 0xf0000))) continue;
        markWord(r->dsw, DS_RES_LABEL);
        // With ribbonColorStyle 2 and a molecule that has a sequence, the colour is set again even
        // when colours are to be kept; without a usable list that is the default colour.
        if (!keep || r->resLabelColor == 0 || (byAlignment && m->seq))
          r->resLabelColor = static_cast<unsigned char>(listColor(colors, index, def));
        // An atom-level slot also counts by residue here, since a residue has only one label.
        if (level == LEVEL_RESIDUE || level == LEVEL_ATOM) index++;
      }
      if (level == LEVEL_MOLECULE) index++;
    }
    if (level == LEVEL_OBJECT) index++;
  }
  return 1;
}

int dsVariableLabel(int slot, const S_VAIIAY* colors, unsigned long long) {
  const uint32_t bit = slotBit(slot);
  const bool keep = keepsColors(colors);
  const int def = fontColorOf(GF_VAR_FONT);
  int index = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      // Membership comes from the masks in the variable record, not from the atom's or object's
      // own selection bit.
      if (!a->vk || !(a->dsw[0] & DS_ALL)) continue;
      struct {
        uint32_t mask, label;
        unsigned char* color;
      } vars[3] = {{a->vk->tMask, DS_TORSION_LABEL, &a->varLabelColor},
                   {a->vk->aMask, DS_ANGLE_LABEL, &a->angleLabelColor},
                   {a->vk->bMask, DS_BOND_LABEL, &a->bondLabelColor}};
      // Each selected variable uses one list entry, in the order torsion, angle, bond. An atom
      // with its torsion and bond selected takes entries 0 and 1, and the next atom starts at 2.
      for (auto& v : vars) {
        if (!(v.mask & bit)) continue;
        markWord(a->dsw, v.label);
        if (!keep || *v.color == 0) *v.color = static_cast<unsigned char>(listColor(colors, index, def));
        index++;
      }
    }
  }
  return 1;
}

int undsAtomLabel(int slot) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  walkAtoms(
      slot,
      [&](S_AT* a, bool selected) {
        if (!selected) return false;
        clearShown(a->dsw, DS_LABEL);
        // Removing the label of an atom in the cursor's residue also ends the sequence cursor: its
        // residue, its flag and its string go together, so no cursor is left without a place.
        if (g && g->cursorOn && g->cursorResidue == a->re) {
          g->cursorResidue = nullptr;
          g->cursorOn = 0;
          clearShown(g->strings[GF_CURSOR_STRING].dsw, 1);
        }
        return false;
      },
      [] {});
  return 1;
}

int undsResidueLabel(int slot) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit)
      for (S_ML* m = ob->firstMol; m; m = m->next)
        if (m->selMask & bit)
          for (S_RE* r = m->firstRes; r; r = r->next)
            if (r->selMask & bit) clearShown(r->dsw, DS_RES_LABEL);
  return 1;
}

int undsVariableLabel(int atomSlot, int varSlot) {
  const uint32_t bit = slotBit(atomSlot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      // Without a variable slot, all three variable labels of the selected atoms go. With one, the
      // atom slot only limits the objects, and the variables' own masks decide which labels are
      // cleared.
      if (varSlot < 0) {
        if (a->selMask & bit) clearShown(a->dsw, DS_VAR_LABELS);
        continue;
      }
      if (!a->vk) continue;
      const uint32_t v = slotBit(varSlot);
      if (a->vk->tMask & v) clearShown(a->dsw, DS_TORSION_LABEL);
      if (a->vk->aMask & v) clearShown(a->dsw, DS_ANGLE_LABEL);
      if (a->vk->bMask & v) clearShown(a->dsw, DS_BOND_LABEL);
    }
  }
  return 1;
}

namespace labels {

const unsigned long long kGroupAtom = 1ULL << 63, kGroupResidue = 1ULL << 27, kGroupMolecule = 1ULL << 46,
                         kGroupObject = 1ULL << 47;
const unsigned long long kGroups = kGroupAtom | kGroupResidue | kGroupMolecule | kGroupObject;

// Whether the index advances after a unit of this level: without grouping
// flags after selected units of the slot's level, with them after every
// unit of a flagged level (only selected ones when onlySelected).
bool advances(unsigned long long flags, int slotLevel, int unitLevel, bool selected, bool onlySelected) {
  // Several flags may be set, and each flagged level adds its own step. With the atom and residue
  // flags, a residue of three atoms moves the index by 3 + 1 = 4; with the molecule flag alone,
  // one colour serves a whole molecule.
  if (!(flags & kGroups)) return selected && unitLevel == slotLevel;
  const unsigned long long want = unitLevel == LEVEL_ATOM        ? kGroupAtom
                                  : unitLevel == LEVEL_RESIDUE   ? kGroupResidue
                                  : unitLevel == LEVEL_MOLECULE  ? kGroupMolecule
                                                                 : kGroupObject;
  return (flags & want) && (selected || !onlySelected);
}

// Walks every node for the colourers; visit gets the atoms of the slot.
template <class AtomFn>
void colorWalk(int slot, unsigned long long flags, bool onlySelected, int* index, AtomFn atomFn) {
  const uint32_t bit = slotBit(slot);
  const int level = levelOf(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // Unselected parents are not skipped, because with grouping flags and onlySelected off they
    // still move the index.
    for (S_ML* m = ob->firstMol; m; m = m->next) {
      for (S_RE* r = m->firstRes; r; r = r->next) {
        for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next) {
          const bool sel = (a->selMask & bit) != 0;
          // The atom is visited before the index moves, so the first one gets entry 0.
          if (sel) atomFn(a, *index);
          if (advances(flags, level, LEVEL_ATOM, sel, onlySelected)) ++*index;
        }
        if (advances(flags, level, LEVEL_RESIDUE, (r->selMask & bit) != 0, onlySelected)) ++*index;
      }
      if (advances(flags, level, LEVEL_MOLECULE, (m->selMask & bit) != 0, onlySelected)) ++*index;
    }
    if (advances(flags, level, LEVEL_OBJECT, (ob->selMask & bit) != 0, onlySelected)) ++*index;
  }
}

}  // namespace labels

int krAtomLabel(int slot, const S_VAIIAY* colors, unsigned long long flags) {
  const int def = fontColorOf(GF_ATOM_FONT);
  int index = 0;
  colorWalk(slot, flags, false, &index, [&](S_AT* a, int i) {
    // Atoms without a label keep their colour unless flag 0x1000 is given.
    if ((a->dsw[0] & DS_LABEL) || (flags & 0x1000)) a->atomLabelColor = static_cast<unsigned char>(listColor(colors, i, def));
  });
  // Label colours are fixed in the display lists when dsLabels draws, so a new colour shows only
  // after the lists are rebuilt.
  compileLists(0x40, 0);
  return 1;
}

int krVariableLabel(int slot, const S_VAIIAY* colors, unsigned long long flags) {
  const int def = fontColorOf(GF_VAR_FONT);
  int index = 0;
  colorWalk(slot, flags, false, &index, [&](S_AT* a, int i) {
    // colorWalk has already required the atom itself to be in the slot; the variable masks are
    // then tested against the same slot.
    if (!a->vk || !a->re || !a->re->ml || !a->re->ml->ob || a->re->ml->ob->type != 0) return;
    const unsigned char c = static_cast<unsigned char>(listColor(colors, i, def));
    const uint32_t v = slotBit(slot);
    if (a->vk->tMask & v) a->varLabelColor = c;
    if (a->vk->aMask & v) a->angleLabelColor = c;
    if (a->vk->bMask & v) a->bondLabelColor = c;
  });
  compileLists(0x40, 0);
  return 1;
}

int krResidueLabel(int slot, const S_VAIIAY* colors, unsigned long long flags) {
  const uint32_t bit = slotBit(slot);
  const int level = levelOf(slot);
  const int def = residueDefault();
  int index = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    for (S_ML* m = ob->firstMol; m; m = m->next) {
      for (S_RE* r = m->firstRes; r; r = r->next) {
        const bool sel = (r->selMask & bit) != 0;
        if (sel) r->resLabelColor = static_cast<unsigned char>(listColor(colors, index, def));
        // An atom-level slot is treated as residue level here, otherwise the index would never
        // move without grouping flags. Only selected units count, unlike in the two colourers
        // above.
        if (advances(flags, level == LEVEL_ATOM ? LEVEL_RESIDUE : level, LEVEL_RESIDUE, sel, true)) index++;
      }
      if (advances(flags, level, LEVEL_MOLECULE, (m->selMask & bit) != 0, true)) index++;
    }
    if (advances(flags, level, LEVEL_OBJECT, (ob->selMask & bit) != 0, true)) index++;
  }
  compileLists(0x40, 0);
  return 1;
}

// ---- drawing

namespace labels {

// Layer 1 holds what sits on big spheres or ribbons, which the frame
// draws shifted toward the viewer.
const uint32_t kBigAtoms = DS_CPK | DS_BALL | DS_SKIN;

int atomLayer(const S_AT* a, unsigned long long flags) {
  // Bit 32 of the flags puts everything on layer 0, so layer 1 then gets no labels.
  return (flags & (1ULL << 32)) ? 0 : (a->dsw[0] & kBigAtoms) ? 1 : 0;
}

int residueLayer(const S_RE* r, unsigned long long flags) {
  // The same bit must be honoured here as in atomLayer, so that residue and atom labels move to
  // layer 0 together.
  if (flags & (1ULL << 32)) return 0;
  const S_AT* la = labelAtomOf(r);
  return (r->dsw[0] & DS_RIBBON) || (la && (la->dsw[0] & kBigAtoms)) ? 1 : 0;
}

// The text may be one of the static label buffers, so it has to be used before the next label is
// made. The tokens tell the kinds apart: 11 residue, 12 atom, 13 torsion, 14 angle, 15 bond and 0
// the cursor.
void draw(const char* text, int listFont, int color, int token, double x, double y, double z) {
  psNoteLabel(token, text);
  float rgb[3];
  paletteColor(color, rgb);
  printString(text, listFont, -1, rgb, token, 0, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// The formal-charge text of dsLabels.
const char* chargeLabel(int q) {
  // Charges are in twelfths, as in chargeMarks, but the number comes before the sign: 24 gives 2+
  // here and ++ there.
  switch (q) {
    case 12: return "+";
    case 24: return "2+";
    case 36: return "3+";
    case -12: return "-";
    case -24: return "2-";
    case -36: return "3-";
    default: return qfm2st(q);
  }
}

}  // namespace labels

int dsLabels(int layer, unsigned long long flags) {
  // The list mode set here is put back at the end, so a return added in between would leave the
  // simple mode on.
  gl_ListModeSimple();
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const int atomStyle = settingChoice("atomLabelStyle", 0);
  const int varStyle = settingChoice("varLabelStyle", 2);
  const int chargeMode = settingChoice("GRAPHICS.formalChargeDisplay", 0);
  const char* H = stringSetting("s_labelHeader");
  char buffer[256];
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    for (S_ML* m = ob->firstMol; m; m = m->next)
      for (S_RE* r = m->firstRes; r; r = r->next) {
        const S_AT* la = labelAtomOf(r);
        if (!la) continue;
        // Shifts are stored in hundredths of an Angstrom, so 150 moves the label by 1.5. Each
        // label matches one layer only, so drawing both layers does not double it.
        if ((r->dsw[0] & DS_RES_LABEL) && residueLayer(r, flags) == layer)
          draw(reLabel(r), 2, r->resLabelColor, 11, la->x + r->labelShift[0] * 0.01, la->y + r->labelShift[1] * 0.01,
               la->z + r->labelShift[2] * 0.01);
        // The cursor is drawn on layer 0 only, and only where the residue has a label, a ribbon or
        // a wire at its label atom.
        if (layer == 0 && g && g->cursorOn && g->cursorResidue == r &&
            ((r->dsw[0] & (DS_RES_LABEL | DS_RIBBON)) || (la->dsw[0] & DS_WIRE))) {
          if (r->dsw[0] & DS_RES_LABEL) {
            draw("#", 2, g->cursorColor, 0, la->x, la->y, la->z);
          } else {
            // The label is copied because its first character is replaced, and reLabel hands out
            // its own buffer as read-only. That character is a blank, so no letter is lost.
            snprintf(buffer, sizeof buffer, "%s", reLabel(r));
            buffer[0] = g->cursorChar;
            draw(buffer, 2, g->cursorColor, 0, la->x, la->y, la->z);
          }
        }
      }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      const bool inLayer = atomLayer(a, flags) == layer;
      const bool labelled = (a->dsw[0] & DS_LABEL) != 0;
      // Styles 5 and 6 are left out here, although atLabel can still make their texts for other
      // callers.
      if (atomStyle != 5 && atomStyle != 6 && labelled && inLayer)
        draw(atLabel(a), 0, a->atomLabelColor, 12, a->x, a->y, a->z);
      const int q = a->fcharge12;
      // A labelled atom gets no separate charge text. The others get it on layer 0 even when they
      // sit in a big sphere.
      if (layer == 0 && q && !labelled && (a->dsw[0] & 0x7fff)) {
        const S_ML* m = a->re ? a->re->ml : nullptr;
        // Mode 1 shows each charge, mode 2 whole charges only (24 passes, 6 does not), mode 3
        // those in ligand molecules. Other values show none.
        const bool show = chargeMode == 1 || (chargeMode == 2 && q % 12 == 0) || (chargeMode == 3 && m && isLigandMol(m));
        if (show) draw(chargeLabel(q), 0, a->atomLabelColor, 12, a->x, a->y, a->z);
      }
      if (ob->type != 0 || !a->vk || !(a->dsw[0] & DS_VAR_LABELS) || !inLayer) continue;
      const S_AT* p1 = parentOf(a);
      const S_AT* p2 = parentOf(p1);
      // Without a parent there is no bond to place a label on. Torsion and angle labels also need
      // the grandparent, the bond label does not.
      if (!p1) continue;
      // Style 1 prints stored variable names, which use the atom font; the other styles use the
      // variable font.
      const int font = varStyle == 1 ? 0 : 1;
      if ((a->dsw[0] & DS_TORSION_LABEL) && p2) {
        char t[200];
        snprintf(buffer, sizeof buffer, "%s%s", H, tola(t, sizeof t, a));
        // A torsion on its bond sits at the middle of the parent and grandparent. Otherwise it
        // stays near the parent, drawn a little toward the other two atoms; the weights 0.8 + 0.1
        // + 0.1 add up to 1, as they must for a point among the atoms.
        if (torsionOnBond(a))
          draw(buffer, font, a->varLabelColor, 13, (p1->x + p2->x) / 2, (p1->y + p2->y) / 2, (p1->z + p2->z) / 2);
        else
          draw(buffer, font, a->varLabelColor, 13, 0.8 * p1->x + 0.1 * (a->x + p2->x),
               0.8 * p1->y + 0.1 * (a->y + p2->y), 0.8 * p1->z + 0.1 * (a->z + p2->z));
      }
      // With weights 0.9, 0.05 and 0.05 the angle label lies closer to the parent than the torsion
      // label, which helps keep the two apart.
      if ((a->dsw[0] & DS_ANGLE_LABEL) && p2)
        draw(apla(buffer, sizeof buffer, a), font, a->angleLabelColor, 14, 0.9 * p1->x + 0.05 * (a->x + p2->x),
             0.9 * p1->y + 0.05 * (a->y + p2->y), 0.9 * p1->z + 0.05 * (a->z + p2->z));
      // Sits two thirds of the way from the atom to its parent, off the middle of the bond where a
      // torsion label may be.
      if (a->dsw[0] & DS_BOND_LABEL)
        draw(blla(buffer, sizeof buffer, a), font, a->bondLabelColor, 15, 0.333 * a->x + 0.667 * p1->x,
             0.333 * a->y + 0.667 * p1->y, 0.333 * a->z + 0.667 * p1->z);
    }
  }
  gl_ListModeCompressed();
  return 1;
}

// ---- deleting graphic strings

int dtStringLabel(int index) {
  // The index counts from 0, unlike the number markStringLabel takes. The picture is redrawn even
  // when the deletion fails.
  const bool ok = stla_delete(index);
  vkRedraw(0);
  return ok ? 1 : 0;
}

int markStringLabel(int number) {
  // Users count strings from 1, the store from 0.
  S_STLA* l = stla_get(number - 1);
  if (!l) return wrer("[1188] string index %d out of range [1:%d]", number, stla_nof());
  // A reference count of -1 is the deletion mark. The string stays until dtMarkedStringLabel runs,
  // so several can be marked first without their numbers changing.
  l->refCount = -1;
  return 1;
}

int dtMarkedStringLabel(unsigned long long flags) {
  int ok = 1;
  // Counting down keeps the indices still to be visited valid: deleting string 2 cannot move
  // strings 1 and 0.
  for (int k = stla_nof() - 1; k >= 0; k--) {
    S_STLA* l = stla_get(k);
    if (!l || l->refCount != -1) continue;
    // The mark is taken off before the deletion, so a string that cannot be deleted does not stay
    // marked.
    l->refCount = 0;
    if (!stla_delete(k)) {
      wrer("[1189] can not delete a string label.\n");
      ok = 0;
      break;
    }
  }
  // Flag 0x40000000 lets a caller with more changes to make skip the redraw.
  if (!(flags & 0x40000000) && sh->graphicsActive) vkRedraw(0);
  return ok;
}

int dtAllStringLabels(unsigned long long flags) {
  // Marking first and deleting in one pass gives a single redraw however many strings there are.
  for (int k = 0; k < stla_nof(); k++) stla_get(k)->refCount = -1;
  return dtMarkedStringLabel(flags);
}
