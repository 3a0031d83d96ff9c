// What the image writers need of the project file's picture source, in a
// least form: the scene capture of makeImage (no hit-map report, no wire
// drawing yet).
#ifndef VKB_ENGINE_IO_PROJECTFILE_SERVICES_H
#define VKB_ENGINE_IO_PROJECTFILE_SERVICES_H

// The pixels of the rendered scene through the window read-back: *width x
// *height asked (0: the window's) and delivered; *pixels a malloc'ed
// buffer, bottom row first, 3 bytes a pixel with colour, else 1 grey byte,
// with room for at least one row more (the writers' scratch row); stereo:
// a side-by-side pair. 1, or 0 after an error with *pixels null (without
// a graphics window: "[624] there is no graphics window").
int makeImage(int* width, int* height, unsigned char** pixels, int colour, int stereo);

#endif
