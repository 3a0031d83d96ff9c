// What the interpreter needs of the structure and data file readers until
// that subsystem is built: rdConfig, which gives the configurable stores of
// the current shell their capacities.
#include "engine/io/readers_services.h"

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
