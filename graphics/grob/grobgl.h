// OpenGL state of graphics-object materials: a material as lighting
// material or as plain colour, and the textures of materials, made when a
// drawing first needs them and deleted with their material.
#ifndef VKB_GRAPHICS_GROB_GROBGL_H
#define VKB_GRAPHICS_GROB_GROBGL_H

struct GrobMaterial;

// GL_AMBIENT, GL_DIFFUSE and GL_SPECULAR of face (a GLenum) from the
// material, with white, 0.8 grey and white for null colours, then
// GL_SHININESS (negative sent as 0).
void gl_applyMaterial(unsigned int face, const GrobMaterial& material);
// The current colour from the diffuse colour; pure green without one.
void gl_applyMaterialSimple(const void* ignored, const GrobMaterial& material);
// Installs the release of texture names into the materials (done when the
// program loads).
bool installGrobTextures();

#endif
