// What the session files need of the maps subsystem's folder set-up, in a
// least form: the per-user folder tree.
#ifndef VKB_ENGINE_PROJECTFILE_MAPS_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_MAPS_SERVICES_H

// Makes the per-user folder (home, "/.", kConfigFolderName) and its
// config, inx, log and blastdb folders where they are missing (mode 0754,
// failures silent). The home directory (HOME, else the program's home),
// or null when there is none or it is empty.
const char* mkConfigFolders();

#endif
