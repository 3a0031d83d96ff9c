// What the interpreter needs of the chemistry in the shell until that
// subsystem is built: loading the 2D ring templates at start-up.
#ifndef VKB_ENGINE_SHELL_INTERP_CHEMSHELL_SERVICES_H
#define VKB_ENGINE_SHELL_INTERP_CHEMSHELL_SERVICES_H

// Loads the 2D ring templates used for depiction; none are built in yet.
void initRingTemplates();

#endif
