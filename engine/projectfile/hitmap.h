// The hit-map report of a sequence-search table: a picture of the hits
// along the query, coloured by identity, and an HTML page beside the
// image whose image map shows each hit's fields in the parent page's form.
#ifndef VKB_ENGINE_PROJECTFILE_HITMAP_H
#define VKB_ENGINE_PROJECTFILE_HITMAP_H

struct S_VATB;

// Column fields: longer definition lines and identifiers are cut.
enum { HIT_DEFLINE_SIZE = 255, HIT_ID_SIZE = 63, HIT_PVALUE_SIZE = 63 };

// The image file the page goes beside (its name with ".html"); the image
// writers set it before they ask for the pixels.
void hitMapImageName(const char* path);

// Palette of the identity scale: index floor(100.95 - IdPerc), 0 .. 101.
void identityColour(int index, unsigned char rgb[3]);
int identityIndex(double idPerc);

// Draws the table's hits into a new buffer (*width 750 and *height from
// the rows and PLOT.fontSize when 0) and writes the page. Reads the query
// length (the command's next integer, 100) and header= off the command.
// 1, or 0 after an error (missing arrays, no page) with *pixels null.
int hitMapImage(S_VATB* table, int* width, int* height, unsigned char** pixels);

#endif
