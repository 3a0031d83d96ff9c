// Reverse complement of a nucleotide sequence variable, in place.
#include "engine/sequence/align/seqcomplement.h"

#include <algorithm>  // for std::reverse
#include <cctype>     // for toupper
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // mvimshob, settingOn
#include "engine/shell/vars/vkvars.h"

// Turns a nucleotide variable into its opposite strand: complementLetter maps one letter, and
// complementInplace renames the variable, reverses its text and passes each character through that
// mapping. Lower case comes out upper, and gaps or other signs become N. U and A both lead into
// the DNA letters, so complementing twice does not bring a U back.
char complementLetter(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'A': return 'T';
    case 'T': return 'A';
    case 'U': return 'A';
    case 'C': return 'G';
    case 'G': return 'C';
    case 'R': return 'Y';
    case 'Y': return 'R';
    case 'K': return 'M';
    case 'M': return 'K';
    case 'B': return 'V';
    case 'V': return 'B';
    case 'D': return 'H';
    case 'H': return 'D';
    case 'S': return 'S';
    case 'W': return 'W';
    default: return 'N';
  }
}

int complementInplace(S_VASE* sequence) {
  if (!sequence) return 0;
  char old[VA_NAME_SIZE], renamed[VA_NAME_SIZE];
  std::memcpy(old, sequence->name, sizeof old);
  old[VA_NAME_SIZE - 1] = 0;
  const size_t n = std::strlen(old);
  // The copy of 3 bytes includes the terminator: a name of 124 characters grows to 126 plus the
  // closing zero.
  if (n < 125) {
    std::memcpy(renamed, old, n);
    std::memcpy(renamed + n, "_C", 3);
  } else {
    std::memcpy(renamed, old, n + 1);
    renamed[0] = 'C';
  }
  if (settingOn("l_warn") && settingOn("l_info"))
    wrwarn(" Warning> [294] sequence %s (was %s) is complemented in place\n", renamed, old);
  // The rename comes before the residues are touched, so a refused name leaves the text as it was.
  if (!mvimshob(sequence->name, renamed)) return 0;
  char* s = sequence->se;
  if (s && sequence->length > 0) {
    std::reverse(s, s + sequence->length);
    // AACG is reversed to GCAA and then becomes CGTT.
    for (int i = 0; i < sequence->length; i++) s[i] = complementLetter(s[i]);
  }
  return 1;
}
