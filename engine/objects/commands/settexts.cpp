// The text-valued set forms: object headers, chain symbols of molecules,
// and comments of objects, atoms (their alternate-location character),
// sequences and alignments (the comment and three annotation lines).
#include <cstdlib>
#include <cstring>

#include "engine/objects/commands/setvalues.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace settexts {

// Replaces *field by a copy of text (none for null); false after the
// allocation message, with the old text kept.
bool replaceText(char** field, const char* text) {
  char* copy = nullptr;
  if (text && !(copy = msncpy(text, -1))) return false;
  free(*field);
  *field = copy;
  return true;
}

// Appends text to *field without a separator, creating it when absent.
bool extendText(char** field, const char* text) {
  if (!*field) return replaceText(field, text ? text : "");
  const size_t old = strlen(*field), add = text ? strlen(text) : 0;
  char* grown = *field;
  if (!NRENEW(grown, char, static_cast<long long>(old + add + 1))) return false;
  memcpy(grown + old, text ? text : "", add + 1);
  *field = grown;
  return true;
}

bool setText(char** field, const char* text, bool append) {
  return append ? extendText(field, text) : replaceText(field, text);
}

// ---- comments

int atomComment(int slot, const char* text) {
  // An empty text gives the blank location, never a terminating zero.
  const char c = text[0] ? text[0] : ' ';
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) a->altLoc = c;
  return 1;
}

int objectComment(int slot, const char* text, bool append) {
  S_OB* chosen = fsslob(slot);
  if (!chosen || n_slat(LEVEL_OBJECT, slot) != 1) return wrer("[2658] select ONE object: set comment os_ s_comment");
  if (!append) {
    free(chosen->remark);
    chosen->remark = nullptr;
  }
  return appendObjRemark(chosen, text);
}

int selectionComment(int slot, bool append) {
  const char* text = gecmst(nullptr);
  if (!text) return wrer("[2656] string not specified; use: set comment os_ s_comment");
  switch (sh->slotLevel[slot]) {
    case LEVEL_ATOM: return atomComment(slot, text);
    case LEVEL_OBJECT: return objectComment(slot, text, append);
    default: return wrer("[2657] use OBJECT or ATOM selection: set comment {os_|as_} s_comment");
  }
}

int sequenceComment(S_VASE* se, bool append) {
  const char* text = gecmst(nullptr);
  if (!text) return wrer("[2659] string not specified; use: set comment seq_ s_comment");
  char* flat = bstrdup(text);
  if (!flat) return 0;
  for (char* c = flat; *c; c++)
    if (*c == '\n') *c = ' ';
  return setText(&se->de, flat, append) ? 1 : 0;
}

// An annotation line: as long as the alignment, blank-filled, the text
// copied in and cut at the alignment's length. A line kept from before may
// be of another length, so it is made anew rather than filled in place.
int annotationLine(char** line, int length, const char* text) {
  const int n = length > 0 ? length : 0;
  char* fresh = msnew(n);
  if (!fresh) return 0;
  memset(fresh, ' ', static_cast<size_t>(n));
  const size_t k = strlen(text);
  memcpy(fresh, text, k < static_cast<size_t>(n) ? k : static_cast<size_t>(n));
  free(*line);
  *line = fresh;
  return 1;
}

int alignmentComment(S_VAAL* al, bool append) {
  const int line = gecmii(0);
  if (line < 0 || line > 3) return wrer("[3657] line number %d out of range [1:3]", line);
  const char* text = gecmst(nullptr);
  if (!text) return wrer("[3656] string not specified; use: set comment ali_ s_comment");
  if (line == 0) return setText(&al->de, text, append) ? 1 : 0;
  char** lines[3] = {&al->text1, &al->text2, &al->text3};
  return annotationLine(lines[line - 1], al->length, text);
}

S_CMWD* takeEither(int constant, int variable) {
  S_CMWD* w = gecmar(constant);
  return w ? w : gecmar(variable);
}

}  // namespace settexts

int appendObjRemark(S_OB* pob, const char* text) {
  const size_t old = pob->remark ? strlen(pob->remark) : 0, add = text ? strlen(text) : 0;
  if (!NRENEW(pob->remark, char, static_cast<long long>(old + add + 1))) return 0;
  if (!old) pob->remark[0] = 0;
  memcpy(pob->remark + old, text ? text : "", add + 1);
  return 1;
}

int vkSetHeader2Object(int slot, const char* text) {
  if (!sh->firstObject || !sh->cuob) return 1;
  int n = 0;
  if (slot < 0) {
    if (!settexts::replaceText(&sh->cuob->extText, text)) return 0;
    n = 1;
  } else {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & slotBit(slot))) continue;
      if (!settexts::replaceText(&ob->extText, text)) return 0;
      n++;
    }
  }
  if (settingOn("l_info")) wrou(" Info> header set to %d object(s)\n", n);
  return 1;
}

int vkSetHeaderForm() {
  const char* text = gecmst(nullptr);
  return vkSetHeader2Object(gecmsl(-1), text);
}

int vkSetChain(int slot, const char* text) {
  // An empty text gives the blank chain, never a terminating zero.
  const char c = text && text[0] ? text[0] : ' ';
  const uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) ml->chain = c, n++;
  }
  if (settingOn("l_info"))
    wrou(" Info> chain symbol for %d molecule%c set to '%c'. Select by a_C%c\n", n, n == 1 ? ' ' : 's', c,
         c == ' ' ? '_' : c);
  return 1;
}

int vkSetChainForm() {
  const int slot = gecmsl(-1);
  const char* text = gecmst(nullptr);
  if (slot < 0 || !text) return wrer("[2570] wrong arguments of  %s  command", "set");
  return vkSetChain(slot, text);
}

int vkSetComment() {
  const bool append = gecmop(cm_append);
  const int slot = gecmsl(-1);
  if (slot >= 0) return settexts::selectionComment(slot, append);
  if (S_CMWD* w = settexts::takeEither(WD_SEQCONST, WD_SEQUENCE))
    return settexts::sequenceComment(static_cast<S_VASE*>(w->value), append);
  if (S_CMWD* w = settexts::takeEither(WD_ALIGNCONST, WD_ALIGNMENT))
    return settexts::alignmentComment(static_cast<S_VAAL*>(w->value), append);
  return wrer("[2660] Use: set comment { os_ | as_ | seq_ } s_comment");
}
