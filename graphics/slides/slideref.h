// Slide references: whether slides show a named item, renaming an item in
// the slides, and workspace compression (delete compress), which removes
// every object, graphics object, map and table that no slide shows.
#ifndef VKB_GRAPHICS_SLIDES_SLIDEREF_H
#define VKB_GRAPHICS_SLIDES_SLIDEREF_H

// Whether any slide of the shell shows the item of that name.
bool objectIsUsedInSlides(const char* name);
// VekView::renameAll on C strings; 1.
int rename_in_slides(const char* old, const char* to);
// delete [all] compress: reports through information messages; 1.
int deleteAllCompress();

#endif
