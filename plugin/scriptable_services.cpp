// Least forms of what the scriptable object needs of later subsystems:
// the background colour setter and the view groups. Each goes
// when its owner lands.
#include "plugin/scriptable_services.h"

#include "engine/shell/gfstate.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "plugin/instance.h"

// ---- display commands: the background colour

int vkSetBackgroundColor(int index) {
  if (index < 0) return wrer("[1180] vkSetBackgroundColor(<0) not active");
  if (sh && sh->ext) sh->ext->backgroundIndex = index & 0xFF;
  return 1;
}

// ---- view groups: no groups are kept yet

void VekPluginInterface::addToGroup(const KivString&) {}
void VekPluginInterface::removeFromGroup(const KivString&) {}
void VekPluginInterface::removeFromAllGroups() {}
