// The built-in function Sstructure: the secondary-structure codes of
// selected residues, of a sequence (stored or predicted) and of a protein
// text (predicted), each text optionally compressed to one letter per
// element, and the texts of an array of sequence items.
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/commands/alignnum.h"  // vkPredator
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace fsstructure {

const char kHelp[] =
    "Syntax:\n Sstructure( <rs_> ) => <s_sstructure>\n Sstructure( <seq_>|<s_sequence> ) => <s_sstructure>\n "
    "Sstructure( <rs_>|<s_sstructure> compress ) => <s_compressed_sstructure>\n Sstructure( <seqArray> ) => "
    "<S_assigned_sstructures>\n";

// One letter per element: the first character unless it is "_", then
// every character other than "_" that directly follows a "_". Elements
// that touch without a "_" between them give one letter together.
std::string compressed(const char* ss) {
  std::string r;
  for (const char* p = ss; *p; p++)
    if (*p != '_' && (p == ss || p[-1] == '_')) r += *p;
  return r;
}

// The codes of the amino-acid and nucleotide residues of the selection
// slot in tree order; false after [1666] when there are none.
bool selectedCodes(int slot, std::string* ss) {
  ss->clear();
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot))
    if (isSequenceResidue(re)) *ss += re->ss ? re->ss : '_';  // a zero byte would cut the text
  if (ss->empty()) {
    wrer("[1666] no aminoacids or nucleotides selected");
    return false;
  }
  return true;
}

// The prediction for text (and seq, whose alignment the predictor may
// use) as the word's value; the predictor's result. An empty text gives
// the empty string.
int predicted(S_CMWD* w, S_VASE* seq, const char* text) {
  if (!*text) return fnStringResult(w, "");  // nothing to predict
  std::string out(std::strlen(text) + 1, '\0');
  if (!vkPredator(seq, text, &out[0])) return 0;
  return fnStringResult(w, out.c_str());
}

// One secondary-structure text per sequence item, "" for an empty item.
int ofItems(S_CMWD* w, const S_VAPTAY* items) {
  const int n = items && items->pt && items->size > 0 ? items->size : 0;
  S_VASTAY* r = mkbfstay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    const Sequence* q = static_cast<const Sequence*>(items->pt[i]);
    KivString ss = q ? Sequence(*q).getSStructureString() : KivString();
    if (!(r->pt[i] = bstrdup(ss.isNull() ? "" : ss.c_str()))) return 0;
  }
  w->type = WD_SARRAYCONST;
  w->value = r;
  return 1;
}

}  // namespace fsstructure

int f_sSTRUCTURE(S_CMWD* w) {
  using namespace fsstructure;
  S_VASLAT* sel = nullptr;
  S_CMWD* key = nullptr;
  void* seq = nullptr;
  const char* text = nullptr;
  std::string ss;
  if (gefuar(0, "s(a)", &sel)) return selectedCodes(fnSlotOf(sel), &ss) ? fnStringResult(w, ss.c_str()) : 0;
  if (gefuar(0, "s(a{compress})", &sel, &key))
    return selectedCodes(fnSlotOf(sel), &ss) ? fnStringResult(w, compressed(ss.c_str()).c_str()) : 0;
  if (gefuar(0, "s(C)", &seq)) {
    S_VASE* s = static_cast<S_VASE*>(seq);
    const S_SEEX* x = s->seex;
    const int length = s->length > 0 ? s->length : 0;
    if (x && x->ss) return fnStringResult(w, x->ss, strnlen(x->ss, static_cast<size_t>(length)));
    if (x && x->reso != 0) return wrer("[3420] the sequence type is not \"protein\" . ");
    return predicted(w, s, s->se ? s->se : "");
  }
  if (gefuar(0, "s(s)", &text)) return predicted(w, nullptr, text ? text : "");
  if (gefuar(0, "s(s{compress})", &text, &key)) return fnStringResult(w, compressed(text ? text : "").c_str());
  if (gefuar(0, "S(E)", &seq)) return ofItems(w, static_cast<const S_VAPTAY*>(seq));
  return wrer("[1668] wrong arguments. %s", kHelp);
}
