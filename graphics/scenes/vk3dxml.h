// The 3DXML import entry: readGrob3DXML turns a 3DXML archive (manifest,
// root file with the product structure, image and material catalogues,
// representation members) into one graphics object.
#ifndef VKB_GRAPHICS_SCENES_VK3DXML_H
#define VKB_GRAPHICS_SCENES_VK3DXML_H

class KivString;
struct S_VAGROB;

// The archive at path into grob (its arrays in the scratch buffer when
// useBuffer is set); false when the file is missing (warned) or the
// archive cannot be imported. Ends with the unsupported features met,
// each once, while l_warn is on.
bool readGrob3DXML(bool useBuffer, S_VAGROB* grob, const KivString& path);

#endif
