// File kinds by content and by name, for File, Type and the readers.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FFILE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FFILE_H

class KivString;

// The kind of a regular file's contents: the standard extension of a kind
// known by its leading bytes, else "rxn", "pdb", "mol2", "mol" or "html"
// from the first line piece (at most 1023 characters) that shows one; the
// null string otherwise. Anything but a regular file (a FIFO, a device) is
// not opened and gives the null string at once.
KivString guessFileType(const KivString& path);

// Names with an extension other than ".vek" (exact) and ".cgi" (any case).
int isDataFile(const char* name);
// Names with the extension ".vek" or ".cgi" (any case) or a base name
// beginning with "_".
int isVekScript(const char* name);

#endif
