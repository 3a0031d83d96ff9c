// What the interpreter needs of the binary project file and session
// persistence until that subsystem is built: rdSystemPreferences, which keeps
// the start-up choices of the system preferences for a later restore.
#include "engine/projectfile/projectfile_services.h"

#include <cstdlib>  // for free

#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/util/vkalloc.h"

int rdSystemPreferences() {
  int n = sh->nSysPreferences;
  free(sh->defaultPreferences);
  sh->defaultPreferences = NULL;
  if (n <= 0) return 1;
  int* saved = NNEW(int, n);
  if (!saved) return 0;
  for (int i = 0; i < n; i++) saved[i] = sh->vapref[i].current;
  sh->defaultPreferences = saved;
  return 1;
}

int binopen(const char*, int, S_BINFILE*) { return notSupported(); }
const char* binUserName(const S_BINFILE* container) { return container->user; }
void binclose(S_BINFILE*) {}

int fixDB() { return notSupported(); }
int vkFixVersionVek_3_4() { return notSupported(); }
