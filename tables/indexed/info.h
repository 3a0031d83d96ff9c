// The info command: one line per file naming its kind and what matters
// for it (the columns of a ZDB file, the size and pixel type of an image,
// the byte order of a TIFF file, the members of a ZIP archive); the
// autosave log and the chemical database's form.
#ifndef VKB_TABLES_INDEXED_INFO_H
#define VKB_TABLES_INDEXED_INFO_H

// info <s_file>|<S_files> | info auto write | info dravex. 1 after every
// file was described, 0 after an error (files after it are not).
int vkInfo();

#endif
