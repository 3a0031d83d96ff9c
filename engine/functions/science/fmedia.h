// The handlers of the view, slide, audio, image and size functions.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FMEDIA_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FMEDIA_H

struct S_CMWD;

// View, Slide and Audio (fview.cpp).
int f_vIEW(S_CMWD* w);
int f_sLIDE(S_CMWD* w);
int f_aUDIO(S_CMWD* w);
// Image and Size (fimage.cpp).
int f_iMAGE(S_CMWD* w);
int f_sIZE(S_CMWD* w);

#endif
