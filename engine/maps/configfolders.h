// The per-user folder tree of the program: the folder under the home
// directory and its config, inx, log and blastdb folders.
#ifndef VKB_ENGINE_MAPS_CONFIGFOLDERS_H
#define VKB_ENGINE_MAPS_CONFIGFOLDERS_H

// Makes the per-user folder (home, "/.", kConfigFolderName) and then its
// config, inx, log and blastdb folders where they are missing, readable by
// the user alone (mode 0700). Whatever is in the way (a plain file, a
// symbolic link) is left alone and nothing is made through a link.
// Failures are silent. The home directory (HOME, else the program's home),
// or null when there is none or it is empty.
const char* mkConfigFolders();

#endif
