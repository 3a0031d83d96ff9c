// The picture of the graphics window as a raster EPS page: hexadecimal
// colour or grey data placed and scaled on the paper (turned a quarter
// for landscape), with a small grey preview of block averages.
#ifndef VKB_ENGINE_IO_WRITE_EPSIMAGE_H
#define VKB_ENGINE_IO_WRITE_EPSIMAGE_H

// Writes the window's picture, width x height pixels (0 and 0: the
// window's size), as an EPS file named file, or through the print pipe
// when file is null (no preview, no viewer). Reads the command's words
// bw, color, stereo and display (the file is then shown in s_psViewer).
// 1, or 0 after a reported failure.
int wrImageEPS(const char* file, int width, int height);

// Writes a preview section on the output channel for a picture of width x
// height pixels: pixels hold its rows bottom first, 3 bytes (red, green,
// blue) a pixel with colour, else 1 grey byte; null captures the window in
// grey anew (stereo: a stereo pair), the size delivered then being the
// picture's. turned: width x height is the page of
// a landscape picture, whose pixels are the captured height x width
// picture, written turned a quarter clockwise. False when the picture
// cannot be captured or the sums cannot be allocated.
bool wrPreview(int width, int height, int colour, int stereo, const unsigned char* pixels, bool turned = false);

#endif
