// What the interpreter needs of the binary project file and session
// persistence until that subsystem is built: rdSystemPreferences, which keeps
// the start-up choices of the system preferences for a later restore.
#include "engine/projectfile/projectfile_services.h"

#include <cctype>   // for toupper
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
namespace projectfile_services {

// The signature bit of the triple starting at p, modulo bits.
unsigned tripleBit(const char* p, unsigned bits) {
  unsigned c1 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[0])));
  unsigned c2 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[1])));
  unsigned c3 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[2])));
  return (c3 + 841 * c1 + 29 * c2) % bits;
}

}  // namespace projectfile_services

unsigned int slepok(const char* text) {
  unsigned int s = 0;
  for (const char* p = text; p && p[0] && p[1] && p[2]; p++) s |= 1u << projectfile_services::tripleBit(p, 32);
  return s;
}

void islepok(const char* text, unsigned int* words) {
  words[0] = words[1] = 0;
  for (const char* p = text; p && p[0] && p[1] && p[2]; p++) {
    unsigned k = projectfile_services::tripleBit(p, 64);
    words[k / 32] |= 1u << (k % 32);
  }
}
