// Least form of what the key editor of alignments needs of the display
// command: the place of the alignment string.
#ifndef VKB_GRAPHICS_RENDER_DSCOMMAND_SERVICES_H
#define VKB_GRAPHICS_RENDER_DSCOMMAND_SERVICES_H

// The vertical window position of the alignment string: 0.9, moved below
// every graphic string with a text that lies above 0.45 and below it.
double yGoodPosOfAliStr();

#endif
