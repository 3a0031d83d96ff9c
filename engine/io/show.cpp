// The show command. Only its colour form is built: the palette through
// shColor; every other form still reports that it is not supported. The
// letter text of a value's flag word serves show property and Property.
#include "engine/io/show.h"

#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

int vkShow() {
  if (gecmop(cm_color)) return shColor();
  return notSupported();
}

void flagLetters(unsigned int flags, char out[33]) {
  static const char kLetters[] = "0123456789abcdefghijkmnopqrstvwx";
  for (int i = 0; i < 32; i++) out[i] = (flags >> i) & 1u ? kLetters[i] : '_';
  out[32] = 0;
}

int mgToString(const S_CMWD* word, char out[33]) {
  if (!word) return 0;
  int t = word->type;
  bool flagged = (t >= WD_INTCONST && t <= WD_ALIGNMENT) || t == WD_GROBCONST || t == WD_GROB ||
                 (t >= WD_TABLECONST && t <= WD_PREFERENCE) || t == WD_PARRAYCONST || t == WD_PARRAY;
  if (!flagged) return 0;
  // Only variables are sure to hold a value record; constants count as
  // records without flags.
  unsigned int flags = (t % 2 == 1 && word->value) ? static_cast<const S_VAANY*>(word->value)->flags : 0;
  flagLetters(flags, out);
  return 1;
}
