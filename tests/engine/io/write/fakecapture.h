// A stand-in for the graphics window's read-back in the io test program:
// while a window is "open", getScrImage delivers a known pattern at the
// size asked (the window's for 0), so the image writers' output can be
// checked pixel by pixel without an X server.
#ifndef VKB_TESTS_ENGINE_IO_WRITE_FAKECAPTURE_H
#define VKB_TESTS_ENGINE_IO_WRITE_FAKECAPTURE_H

namespace fakecapture {

// A window of width x height, shown to the shell as its graphics window;
// 0 x 0 closes it (getScrImage then reports "[624] there is no graphics
// window").
void open(int width, int height);
void close();

// Byte c (0 red, 1 green, 2 blue) of the pattern's pixel at column x and
// row y counted from the bottom, in a picture of width x height.
unsigned char pixel(int x, int y, int c, int width, int height);
// The grey byte of the pattern's pixel (colour 0 captures).
unsigned char grey(int x, int y, int width, int height);

// Arguments of the last call and the number of calls since open.
struct Call {
  int width, height, colour, pair;
};
Call last();
int calls();

}  // namespace fakecapture

#endif
