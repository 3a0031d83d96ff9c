// The PDB header page: from the header records of a PDB text an HTML page
// that sets the entry out in a two-column table, or the header part of the
// text itself, plain or as a small HTML document. The PDB reader keeps
// either with the object it makes (read pdb ... html / header).
#ifndef VKB_ENGINE_IO_READ_VKHTML_H
#define VKB_ENGINE_IO_READ_VKHTML_H

#include "base/values/kivstring.h"

// Flags of html_read_pdb and makePdbHtml: the header text instead of the
// page, and (with it) that text as an HTML document.
enum { PDBHTML_HEADER = 0x4000, PDBHTML_DOCUMENT = 0x80 };

// The page or header text of the length bytes of text (NUL-separated
// lines; a last line without its NUL ends at length). A new text the
// caller frees with free(); empty, never null, unless memory runs out.
char* html_read_pdb(long long length, const char* text, int flags);

// The page or header text of text (lines separated by NUL bytes).
KivString makePdbHtml(const KivString& text, int flags);

// Whether field, the continuation number of a record's line (0 when blank
// or no number), continues the record counted by counter: not when it is
// below the counter, else the counter grows by one.
bool isContinued(int& counter, const KivString& field);

#endif
