// rdimse: what the build command was given, as residue-sequence text for
// rdimse3. A sequence is page or user input: it is only copied and
// translated letter by letter, never used as a format.
#include "chem/commands/peptideseq.h"

#include <cctype>
#include <cstring>

#include "base/values/kivstring.h"
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/forcefield/energy/restypes.h"  // rd_rety
#include "engine/functions/objects/vekname.h"   // makeVekName
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // S_RETY
#include "engine/objects/build/seqread.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"      // tr123
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"  // S_VASE
#include "engine/util/inbuffer.h"  // bstropen

namespace peptideseq {

// Both text builders cut molecules with this test, so one-letter and three-letter input split at
// the same characters.
bool isSeparator(char c) { return c == ',' || c == '.' || c == ';'; }

// a, b, ..., z, aa, ab, ...
std::string moleculeName(int k) {
  std::string n = KivString::stdColumnName(k).c_str();
  // The cast to unsigned char is needed because tolower is undefined for a negative char.
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n;
}

// The letters and names need the residue types; a shell that has not read
// them yet does so now.
bool haveTypes() {
  // A table whose first entry still has the unknown class counts as not read, just like a null
  // table.
  if (sh->retys && sh->retys->classIndex != RETY_UNKNOWN_CLASS) return true;
  return rd_rety(0, KF_simple) != 0;
}

// The blank is part of the test, so a word that merely begins with "se" or "ml" does not pass as a
// record.
bool startsRecord(const char* text) { return !std::strncmp(text, "se ", 3) || !std::strncmp(text, "ml ", 3); }

}  // namespace peptideseq

// With first = 1, and A, G and S translating to ala, gly and ser, "AG,S" gives "ml a", "se 0 nh3+
// ala gly coo-", "ml b", "se 0 nh3+ ser coo-", each on its own line.
std::string oneLetterText(const char* sequence, int first) {
  using namespace peptideseq;
  const bool warn = settingOn("l_warn");
  // Widened before the subtraction, so the smallest int does not overflow.
  const std::string start = std::to_string(static_cast<long long>(first) - 1);
  int k = 0;
  std::string out = "ml " + moleculeName(k++) + "\nse " + start + " nh3+ ";
  for (const char* p = sequence; *p; p++) {
    const char c = *p;
    // A separator closes the open molecule and starts the next one, so a trailing or doubled
    // separator yields a molecule of terminal groups alone.
    if (isSeparator(c)) {
      out += "coo-\nml " + moleculeName(k++) + "\nse " + start + " nh3+ ";
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) continue;
    const char* three = tr123(c);
    if (!three || !three[0] || !std::strcmp(three, "xxx")) {
      if (warn) wrwarn(" Warning> skipping unknown residue '%c'\n", c);
      continue;
    }
    out += three;
    out += ' ';
  }
  out += "coo-\n";
  return out;
}

// "ala gly,ser" becomes a blank line, then "ml a", "se ala gly", "ml b", "se ser". Names are
// copied unchecked and no residue number is written.
std::string threeLetterText(const char* names) {
  using namespace peptideseq;
  int k = 0;
  std::string out;
  // The leading line feed ends the previous molecule's "se" line.
  auto header = [&] { out += "\nml " + moleculeName(k++) + "\nse "; };
  header();
  for (const char* p = names; *p; p++) {
    if (isSeparator(*p)) header();
    else out += *p;
  }
  out += '\n';
  return out;
}

int rdimse(const char* name, const char* text, bool string, const S_VASE* sequence, int first) {
  using namespace peptideseq;
  if (!haveTypes()) return 0;
  const E_MKNAME options = MKNAME_VALID | MKNAME_OBJECT;
  const std::string obName =
      name ? makeVekName(name, 64, options) : makeVekName("def", 64, options | MKNAME_UNIQUE);
  // Text given beside a sequence replaces its letters but is still translated as one-letter code.
  if (!text && sequence) text = sequence->se;
  const bool oneLine = text && !std::strchr(text, '\n') && !startsRecord(text);
  if (sequence || string) {
    if (!text || !text[0]) return wrer("[831] no VEK-sequence string specified");
    std::string made;
    if (sequence || oneLine) {
      // For plain text the case of the first character decides: "AGS" is one-letter code, "ala
      // gly" is three-letter names.
      const bool oneLetter = sequence || std::isupper(static_cast<unsigned char>(text[0]));
      if (oneLetter && settingOn("l_info"))
        wrou(" Info> translating to 3-letter code: '%s' and adding N- and C- termini\n", text);
      made = oneLetter ? oneLetterText(text, first) : threeLetterText(text);
    } else {
      made = text;
    }
    // The buffer made stays in scope until rdimse3 has read the input opened here.
    if (!bstropen(made.c_str())) return 0;
    return rdimse3(obName.c_str(), nullptr, 1);
  }
  // Text starting with "#" is taken as the sequence data itself, even without the string keyword;
  // other text is a file name.
  if (text && text[0] == '#') {
    if (!bstropen(text)) return 0;
    return rdimse3(obName.c_str(), nullptr, 1);
  }
  std::string file = text ? text : sh->cuob ? sh->cuob->name : obName;
  if (!vkuopen(0, file.c_str(), nullptr, ".se", nullptr, "sequence file")) return 0;
  return rdimse3(obName.c_str(), nullptr, 1);
}
