// The image files of the make and store image commands and the trajectory
// display: the format word chooses EPS, SGI RGB, PNG (also for GIF) or
// Targa, and any other word TIFF, which is written here: big-endian
// ("MM"), one strip of all rows top row first, plain or PackBits, grey,
// RGB, RGB with an alpha channel or CMYK.
#ifndef VKB_ENGINE_PROJECTFILE_IMAGEFILES_H
#define VKB_ENGINE_PROJECTFILE_IMAGEFILES_H

// Writes the picture (makeImage) as an image file named name, completed
// with the format's extension. format: a keyword code (cm_postscript,
// cm_rgb, cm_gif, cm_png, cm_targa; any other: TIFF). flags: the command's
// option word; KF_store adds a PNG to the album of library=. Options of the
// current command: window= (two values; below 1: the window's), print
// (ignored), bw, color, stereo, compress, cmyk. 1 when a file was written.
int wrImage(int format, const char* name, unsigned long long flags);

// make image and store image [s_name] [name=s] [library=s]: the picture
// stored as a PNG in the album (wrImage with KF_store). syntax: the
// calling command's text (the writer reports its own errors).
int vkMakeImage(const char* syntax);

// Writes the picture as a Targa file at path ("wb"): colour (24 bits) or
// grey (8 bits), top-left origin, plain or run-length packets. 1, or 0.
int wrImageTarga(const char* path);

#endif
