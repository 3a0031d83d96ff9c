// The set texture command. An image array replaces, in order, the images
// of the materials that carry a texture; a texture name gives one image of
// the shared texture directory to every material, after which the object
// is marked for recompiling. The name may come from a page: page input
// names only a plain file name of the texture directory (the gate's name
// rule) and reads it only where the gate lets it read.
#include "graphics/display/texturecmd.h"

#include "base/io/kivdir.h"
#include "base/io/kivengine.h"  // rdots
#include "base/io/kivimage.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringrep.h"
#include "engine/io/write/imagevalues.h"  // imageReadFile
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/grob/wavefront.h"  // vkTexturesDir
#include "graphics/render/redraw.h"
#include "tables/shell/pitem.h"                  // PT_IMAGE

namespace texturecmd {

const char kSyntax[] = "\n set texture <grob> <imageArr>|<s_textureName>\n";

// Tried in this order; the first that gives an image wins.
const char* const kExtensions[] = {"jpg", "jpeg", "png"};

// The items of an image array in order; a null item gives an empty image.
GVector<KivImage> imagesOf(const S_VAPTAY* array) {
  GVector<KivImage> images;
  for (int i = 0; array->pt && i < array->size; i++) {
    const KivImage* item = static_cast<const KivImage*>(array->pt[i]);
    images.append(item ? *item : KivImage());
  }
  return images;
}

int setFromArray(S_VAGROB* grob, const S_VAPTAY* array) {
  GVector<KivImage> images = imagesOf(array);
  if (nofMaterials(grob) == 0) return wrer(" grob has no materials");
  VekGrob handle(grob);
  if (!handle.setColorTextures(images)) return wrer(" wrong image array");
  return 1;
}

// The texture named name: the first extension whose file holds an image.
// A file that is missing or no image counts as not found (type 0). A page
// the gate refuses to let read the file ends the search: *refused is set.
KivImage findTexture(const char* name, bool* refused) {
  const KivString dir = vkTexturesDir();
  for (const char* ext : kExtensions) {
    KivString path = KivDir::standardize(dir + "/" + name + "." + ext);
    if (!KivDir::isRegular(path.c_str())) continue;
    if (!pageMayRead(path.c_str())) {
      *refused = true;
      return KivImage();
    }
    KivImage image = imageReadFile(path);
    if (image.type != ImageTypeUnknown) return image;
  }
  return KivImage();
}

int setFromName(S_VAGROB* grob, const char* name) {
  if (nofMaterials(grob) == 0) return wrer(" grob has no materials");
  bool refused = false;
  KivImage image = findTexture(name, &refused);
  if (refused) return 0;
  if (image.type == ImageTypeUnknown) return wrer("unable to find the texture named \"%s\"", name);
  // Writing through the library's vector gives this object a private copy
  // of a library it shares, so other holders keep their materials.
  GVector<GrobMaterial>& materials = grob->mtllib->materials;
  KivString title = KivStringRep("Applying texture \"%1\" to grob \"%2\"").arg(KivString(name)).arg(KivString(grob->name));
  rdots(title.c_str(), materials.size());
  for (int i = 0; i < materials.size(); i++) {
    if (rdots(".", i)) break;  // interrupted: the rest keep their textures
    GrobMaterial& m = materials.r(i);
    m.gl_freeTexture(m.textureId);
    m.texture = image;
  }
  rdots("\n", -1);
  grob->flags |= VA_MODIFIED;
  grob->display[0] |= GROB_RECOMPILE;
  if (sh->graphicsActive) {
    compileLists(0, 0);
    vkRedraw(1);
  }
  return 1;
}

}  // namespace texturecmd

int vkSetGrobTextures() {
  using namespace texturecmd;
  S_VAGROB* grob = gecmgrob();
  S_VAPTAY* array = gecmptay(PT_IMAGE);
  if (!grob) return wrer(" wrong number of arguments. %s", texturecmd::kSyntax);
  if (array) return setFromArray(grob, array);
  const char* name = gecmst(nullptr);
  if (name && !pageMayName(name)) return 0;
  if (!name || !*name) return wrer(" neither an image array nor a texture name specified. %s", texturecmd::kSyntax);
  return setFromName(grob, name);
}
