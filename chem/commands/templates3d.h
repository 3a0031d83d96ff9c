// set cartesian: the atoms of one molecular object placed on 3D template
// fragments, those named in the command or the installation's
// template_3D.sdf, read once per process into a cache.
#ifndef VKB_CHEM_COMMANDS_TEMPLATES3D_H
#define VKB_CHEM_COMMANDS_TEMPLATES3D_H

// set cartesian <os_object> [<X_chemtemplate>] [refresh]. 1, or 0 after
// an error.
int vkSetTemplateCartesian();

#endif
