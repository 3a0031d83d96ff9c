// One pointer motion turned into one change of the view or of the
// connected objects (rotation, translation, zoom, clipping planes, label
// and point drags), and the drag loops that repeat a step while the held
// buttons keep their binding. Positions are window pixels with y from the
// top; (px, py) is the previous position, which each step advances.
#ifndef VKB_GRAPHICS_RENDER_ROTATE_H
#define VKB_GRAPHICS_RENDER_ROTATE_H

int vkRotateXY(int* x, int* y, int* px, int* py, int complement);
// Rotation by Rx(a) Ry(-b) of the view (turning about the eye point the
// clipping steps moved the centre to) or of the connected objects.
int vkRotateDxDy(int complement, double a, double b);
// The same without the centre correction (rocking).
int vkRotateXYMouse(int complement, double a, double b);
// Continuous rotation: the step follows the pointer's offset from the
// window centre.
int vkCtlRotateXY(int* x, int* y, int* px, int* py, int height, int width, int complement);
int vkRotateZMouse(int complement, double angle);
int vkPaneXY(int* x, int* y, int* px, int* py, int height, int width, int complement);
int vkDragZ(int* y, int* py, int height, int complement);
// Zoom (no plane flag), slab (both), front plane (A) or rear plane (B).
int vkZoomX(int* y, int* py, int planeA, int planeB);
int vkZoomIn(int planeA, int planeB);
int vkZoomOut(int planeA, int planeB);
// Adds the model-space motion of the pointer to a point of three doubles
// (isDouble) or floats.
int genDrag(void* point, int isDouble, int* x, int* y, int* px, int* py, int recompile);
// M <- R M with R given row by row; [608] before the graphics exists.
int vkRotateView(const float rotation[3][3]);

// The drag loops: they run while vkQueryPointer answers their code.
int doRotateXY(int code, int complement, int x, int y, int px, int py);
int doZRot(int code, int complement, int x, int y, int px, int py);
int doZoom(int code, int cursor, int complement, int x, int y, int px, int py);
int doClippingPlane(int code, int plane, int complement, int x, int y, int px, int py);

// Start and end of a connected drag: the reference points reset, then
// the fit of their motion into LastSuperMatrix.
void connectedDragStart();
void connectedDragEnd();
extern double LastSuperMatrix[16];

// The rotation scale of the steps, kept per window: two thirds of the
// screen height from the window's start, the smaller window side after a
// resize (the current window's side when unset).
double rotationScale();

#endif
