// Services of the shell's environment: the processors of the machine.
#include "engine/shell/environ.h"

#include <unistd.h>

long nofCPU() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? n : 1;
}
