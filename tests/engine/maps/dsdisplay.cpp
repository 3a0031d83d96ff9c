// The display command of the maps test program, which has no graphics
// library: a strong vkDisplay that hands display trajectory to the
// playback, so that tests run it through the command loop as a user does.
#include "engine/maps/dstraj.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/vocabulary.h"

int vkDisplay() {
  if (gecmop(cm_trajectory)) return vkDsTrajectory();
  return notSupported();
}
