// Least forms of what the scriptable object needs of later subsystems:
// the view groups. Each goes when its owner lands.
#include "plugin/scriptable_services.h"

#include "engine/shell/gfstate.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "plugin/instance.h"

// ---- view groups: no groups are kept yet

void VekPluginInterface::addToGroup(const KivString&) {}
void VekPluginInterface::removeFromGroup(const KivString&) {}
void VekPluginInterface::removeFromAllGroups() {}
