// Reading graphics objects: rdGrob behind read grob (the reader chosen by
// option word, extension and content; the engine's own grob text form
// read here) and the choice between the readers of KMZ archives.
#ifndef VKB_GRAPHICS_GROB_RDGROB_H
#define VKB_GRAPHICS_GROB_RDGROB_H

struct S_VAGROB;
class KivString;

// Reads the file (null: the command's next string argument, "def"), a
// local name or an ftp:// or http:// address, into a new graphics-object
// variable name (null: the name option, else one made from the file's
// base name). 1 on success, 0 after a reported failure (no variable left).
int rdGrob(const char* name, const char* file);
// The KMZ archive at path into grob: the COLLADA model its doc.kml places,
// else the KML text. false after a reported failure.
bool readGrobAnyKMZ(bool scratch, S_VAGROB* grob, const KivString& path);
#endif
