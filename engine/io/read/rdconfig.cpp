// rdConfig, which gives the configurable stores of the current shell their
// capacities before shell creation allocates them.
#include "engine/io/read/rdconfig.h"

#include "engine/shell/interp/vkshell.h"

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
