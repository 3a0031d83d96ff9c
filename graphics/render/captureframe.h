// The off-screen frame of a smooth tiled picture: a framebuffer object
// with the window's colour, depth and stencil depths, bound in the
// window's place, so that the picture's samples (three times its size
// each way) take one tile (or a few) of the frame's size instead of many
// of the window's, each of which repeats the scene's vertex work.
#ifndef VKB_GRAPHICS_RENDER_CAPTUREFRAME_H
#define VKB_GRAPHICS_RENDER_CAPTUREFRAME_H

// Whether smooth tiled pictures may use the frame (1, the default); 0
// keeps them in window-sized tiles, which the tests compare with.
extern int vxCaptureFrames;

// The frame's size for W x H samples from a ww x wh window: the window's
// shape with sides that are multiples of k, large enough for the samples
// in one tile where at most kFramePixels allow, else as large as they
// allow. False where it would be no larger than the window, frames are off
// or the GL has none.
bool captureFrameSize(int W, int H, int ww, int wh, int k, int* fw, int* fh);
// Makes the frame of fw x fh, binds it for drawing and reading and sets
// the viewport to it; false (nothing bound, nothing left over) when the
// GL cannot make it.
bool captureFrameOpen(int fw, int fh);
// Binds the window again with its viewport and frees the frame.
void captureFrameClose();
// The frame's size over the window's while the frame is bound, else 1:
// what is sized by the window alone (not by the window and the
// projection together) divides by it to keep its size in the picture.
double captureFrameScale();
// Whether the frame is bound in the window's place (only captureFrameOpen
// binds one).
bool captureFrameBound();

#endif
