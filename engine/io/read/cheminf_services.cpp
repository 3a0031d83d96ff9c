// What the readers need of the cheminformatics commands until they are
// built: rdMol2Protein for MOL2 files whose molecule records are all of
// type SMALL (the record type is the second line after the record header);
// proteins and other types are not supported in this configuration; and
// isStdResName, the twenty amino acids by name.
#include "engine/io/read/cheminf_services.h"

#include <cstring>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdmol2.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

int rdMol2Protein(const char* file, const char* name, unsigned long long flags) {
  if (!file) file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".mol2", nullptr, "mol2-file")) return 0;
  if (!sh->gbfibf) return 0;
  int after = -1;  // lines since the last molecule header
  for (char *p = sh->gbfibf, *end = p + sh->gbfiln; p < end; p += std::strlen(p) + 1) {
    if (p[0] == '@') after = strncasecmp(p, "@<tripos>molecule", 17) ? -1 : 0;
    else if (after >= 0) after++;
    if (after == 3) {
      if (strncasecmp(p, "small", 5)) {
        bclose(0, nullptr);
        return notSupported();
      }
      after = -1;
    }
  }
  return rdMol2(name, flags | MOL2_MEMORY);
}

int isStdResName(const char* name) {
  static const char* const names[] = {"ala", "asp", "asn", "cys", "lys", "arg", "gln", "glu", "gly", "phe",
                                      "tyr", "trp", "thr", "ser", "his", "met", "leu", "ile", "val", "pro"};
  if (!name) return 0;
  for (const char* n : names)
    if (!std::strcmp(n, name)) return 1;
  return 0;
}
