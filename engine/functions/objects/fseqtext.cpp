// Sequence and text functions the dispatcher computes inline: Temperature,
// the melting temperature of an oligonucleotide given as a text or a
// sequence.
#include "engine/functions/objects/fnhandlers.h"

#include "engine/functions/objects/fusw.h"  // fnWrongArguments
#include "engine/sequence/analysis/oligotm.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace fseqtext {

const char kTemperatureHelp[] =
    "oligonucleotide melting Celcius temperature. Syntax:\n  Temperature(<s_seq>|<seq_> [<r_DNA_C_nM>(0.25) "
    "<r_Salt_C_mM>(50.)] )=>r_meltingT\n";

}  // namespace fseqtext

int fnTemperature(S_CMWD* w) {
  const char* text = nullptr;
  void* seq = nullptr;
  double dna = 0.25, salt = 50.0;
  bool given = gefuar(0, "d(s)", &text) || gefuar(0, "d(sdd)", &text, &dna, &salt);
  if (!given && (gefuar(0, "d(C)", &seq) || gefuar(0, "d(Cdd)", &seq, &dna, &salt))) {
    const S_VASE* s = static_cast<const S_VASE*>(seq);
    text = s && s->se ? s->se : "";
    given = true;
  }
  if (!given) return fnWrongArguments("Temperature", fseqtext::kTemperatureHelp);
  w->real = oligotm(text ? text : "", dna, salt);
  w->code = 0;
  return 1;
}
