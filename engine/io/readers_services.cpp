// What the interpreter needs of the structure and data file readers until
// that subsystem is built: rdConfig, which gives the configurable stores of
// the current shell their capacities.
#include "engine/io/readers_services.h"

#include <cstring>

#include "engine/shell/vkshell.h"

int rdConfig() {
  sh->MnSequences = 1000;
  sh->MnAlignments = 100;
  sh->MnProfiles = 100;
  sh->MnMaps = 100;
  sh->MnArrays = 1000;
  sh->MnTables = 500;
  sh->MnGrobs = 500;
  sh->MnMacros = 1000;
  return 1;
}

int isStdResName(const char* name) {
  static const char* const names[] = {"ala", "asp", "asn", "cys", "lys", "arg", "gln", "glu", "gly", "phe",
                                      "tyr", "trp", "thr", "ser", "his", "met", "leu", "ile", "val", "pro"};
  if (!name) return 0;
  for (const char* n : names)
    if (!std::strcmp(n, name)) return 1;
  return 0;
}

char trSwissTo1(const char*, int* classNumber) {
  if (classNumber) *classNumber = 8;
  return 'F';
}
