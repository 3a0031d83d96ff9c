// The restraint commands: make drestraint (restraint files from atom pairs
// found by distance), set drestraint (restraint types and distance
// restraints on atoms) and set vrestraint (variable restraints).
#ifndef VKB_ENGINE_OBJECTS_RESTRAINTCMDS_H
#define VKB_ENGINE_OBJECTS_RESTRAINTCMDS_H

// Command handlers: 1, or 0 after an error.
int vkMkDrestraint();
int vkSetDrestraint();
int vkSetVrestraint();

#endif
