// The function Color and the user colour ramps of the palette, made from
// colour-map texts.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FCOLOR_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FCOLOR_H

// Fills user rainbow u (entries nkr + 128u ...) from a colour-map text.
void setUserRainbow(const char* text, int u);

struct S_CMWD;
// Color(...): the handler of the function.
int f_cOLOR(S_CMWD* w);

#endif
