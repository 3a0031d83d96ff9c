// Image and Size: image arrays of slide previews, of a graphics object's
// colour textures, of resized copies and of one new one-colour picture;
// the widths or heights of an image array.
#include <cctype>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/pixelbuffer.h"  // KivImagePixels
#include "base/values/kivcolor.h"
#include "base/values/kivstring.h"
#include "engine/functions/science/fmedia.h"
#include "engine/functions/science/view_services.h"
#include "engine/io/write/imagevalues.h"  // imageResize, imageSetPixels
#include "engine/objects/grob/grob.h"     // VekGrob
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace fimage {

// Produces image arrays, or integer arrays of image sizes, from shell function arguments. f_iMAGE
// tries its argument patterns in a fixed order and passes the first usable match to previews,
// textures, resized or oneColour. These build a parray of images and finish in out, which puts it
// on the function word, while errors leave through wrer. f_sIZE creates no images and reads the
// stored width or height field of the items.
const char* const kImageHelp =
    "Syntax:\n Image( <slideArr> ) => <imageArr>\n Image( <grob> texture ) => <imageArr_textures>\n Image( <imgArr> "
    "<i_width> <i_height> [<s_method>] ) => <imageArr_resized>\n Image( <i_w> <i_h> [<s_color(black)>] ) => "
    "<imageArr1_>\n";
const char* const kSizeHelp = "Syntax:\n Size( <imageArr> \"w\"|\"h\" ) => <I_widthsOrHeights>\n";

int out(S_CMWD* w, S_VAPTAY* p) {
  w->value = p;
  w->code = PT_IMAGE;
  return 1;
}

// The result keeps one item per slide in slide order. A slide whose preview cannot be had leaves
// the default image in its place, so later indices do not shift.
int previews(S_CMWD* w, const S_VAPTAY* slides) {
  S_VAPTAY* p = mkbfptay(slides->size, PT_IMAGE);
  if (!p) return wrer("[3942] unable to allocate slide");
  for (int i = 0; i < slides->size; i++) {
    KivImage* im = static_cast<KivImage*>(pitem_make_default(PT_IMAGE));
    p->pt[i] = im;
    KivString name, text1, png;
    int width = 0, height = 0;
    if (!im || !slides->pt[i] || !slideItemPreview(slides->pt[i], &name, &text1, &png, &width, &height)) continue;
    // A slide without a preview picture gives an empty image with its
    // name.
    im->expandFields();
    // Written only after expandFields, because the field vectors can be shorter than their slot
    // numbers; the size checks in resized and f_sIZE allow for the same.
    im->stringFields.r(KivImage::NameSlot) = name;
    im->stringFields.r(KivImage::CommentSlot) = text1;
    if (!png.isEmpty() && width > 0 && height > 0) im->setImage(ImageTypePng, width, height, png);
  }
  return out(w, p);
}

int textures(S_CMWD* w, S_VAGROB* g) {
  VekGrob h(g);
  const GVector<KivImage> t = h.exportColorTextures();
  // h only borrows g. Clearing the pointer before h is destroyed keeps its destructor away from a
  // graphics object that belongs to the caller.
  h.grob = nullptr;
  S_VAPTAY* p = mkbfptay(t.size(), PT_IMAGE);
  if (!p) return wrer(" unable to allocate %d images", t.size());
  for (int i = 0; i < t.size(); i++) p->pt[i] = new KivImage(t[i]);
  return out(w, p);
}

// The source images stay untouched, as the work is done on copies. An image that cannot be resized
// is returned at its old size, with a warning if l_warn is on.
int resized(S_CMWD* w, const S_VAPTAY* src, const char* name, int width, int height, const char* method) {
  S_VAPTAY* p = mkbfptay(src->size, PT_IMAGE);
  if (!p) return wrer(" unable to allocate %d images", src->size);
  if (width < 0 || height < 0) return wrer("negative image dimensions requested");
  const KivString how(method ? method : "");
  for (int i = 0; i < src->size; i++) {
    const KivImage* from = static_cast<const KivImage*>(src->pt ? src->pt[i] : nullptr);
    KivImage* im = from ? new KivImage(*from) : static_cast<KivImage*>(pitem_make_default(PT_IMAGE));
    p->pt[i] = im;
    if (!from) continue;
    const int sw = from->intFields.size() > 0 ? from->intFields[0] : 0;
    const int sh2 = from->intFields.size() > 1 ? from->intFields[1] : 0;
    // Restarted from the requested size for every image, since autoCorrectSizes may change both
    // values to suit the source size of this one.
    int ww = width, hh = height;
    KivImagePixels::autoCorrectSizes(&ww, &hh, sw, sh2);
    // A size beyond the page's budget is refused as a failed resize.
    const bool fits = static_cast<unsigned long long>(ww) * static_cast<unsigned long long>(hh) * 4ull < (1ull << 31) &&
                      pageMayAllocate(static_cast<size_t>(ww) * static_cast<size_t>(hh) * 4);
    // The resize runs on a second copy that replaces the item only on success, so a failed attempt
    // cannot leave a half-changed image in the result.
    KivImage copy(*im);
    // fits comes first so that an oversized request never reaches imageResize: 30000 x 20000 at 4
    // bytes per pixel is 2400000000 bytes, above the limit of 2147483648.
    if (fits && im->type == ImageTypePng && imageResize(copy, ww, hh, how)) {
      *im = copy;
    } else if (settingOn("l_warn")) {
      wrwarn(" Warning> problems with resizing image %s[%d].\n", name ? name : "", i + 1);
    }
  }
  return out(w, p);
}

int oneColour(S_CMWD* w, int width, int height, const char* colour) {
  if (width < 1 || height < 1) return wrer("non-positive dimensions specified: %d x %d", width, height);
  KivColor c(0xFF000000u);
  if (colour) {
    c = KivColor::fromString(KivString(colour));
    if (c.isUnknown()) return wrer("bad color specification: %s", colour);
  }
  // A fully opaque colour needs no alpha channel, so the picture is stored as RGB and takes less
  // room than RGBA.
  const KivPixelFormat format = c.alpha() == 255 ? PixelFormatRGB : PixelFormatRGBA;
  // The factors are widened before multiplying, because 50000 x 50000 already exceeds an int. The
  // check below must precede the pixel buffer that monochrome builds.
  const unsigned long long bytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) *
                                   static_cast<unsigned long long>(KivImage::nofComponents(format));
  if (bytes >= (1ull << 31) || !pageMayAllocate(static_cast<size_t>(bytes))) return wrer("unable to assign image");
  S_VAPTAY* p = mkbfptay(1, PT_IMAGE);
  if (!p) return wrer("unable to allocate image");
  KivImage* im = static_cast<KivImage*>(pitem_make_default(PT_IMAGE));
  if (!im) return wrer("unable to allocate image");
  p->pt[0] = im;
  im->type = ImageTypePng;
  const NumVector<unsigned char> px = KivImagePixels::monochrome(width, height, c, format);
  if (!imageSetPixels(*im, ImageTypePng, format, px, width, height)) return wrer("unable to assign image");
  return out(w, p);
}

}  // namespace fimage

int f_iMAGE(S_CMWD* w) {
  using namespace fimage;
  S_VAPTAY* slides = nullptr;
  S_VAPTAY* images = nullptr;
  S_VAGROB* g = nullptr;
  S_CMWD* k = nullptr;
  const char* s = nullptr;
  int width = 0, height = 0;
  if (gefuar(0, "w(W)", &slides)) return previews(w, slides);
  if (gefuar(0, "w(gc)", &g, &k) && k->code == cm_texture) return textures(w, g);
  // When the form without a method matches, s is still null and resized turns it into an empty
  // method name.
  if (gefuar(0, "w(wii)", &images, &width, &height) || gefuar(0, "w(wiis)", &images, &width, &height, &s))
    return resized(w, images, images->name, width, height, s);
  if (gefuar(0, "w(ii)", &width, &height) || gefuar(0, "w(iis)", &width, &height, &s))
    return oneColour(w, width, height, s);
  return wrer("[3941] wrong arguments. %s", kImageHelp);
}

int f_sIZE(S_CMWD* w) {
  using namespace fimage;
  S_VAPTAY* images = nullptr;
  const char* s = nullptr;
  if (!gefuar(0, "I(ws)", &images, &s)) return wrer("[4047] wrong arguments. %s", kSizeHelp);
  std::string axis(s ? s : "");
  // The cast to unsigned char is required: tolower is undefined for negative char values other
  // than EOF.
  for (char& c : axis) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int slot = -1;
  if (axis == "w" || axis == "width") slot = KivImage::WidthSlot;
  if (axis == "h" || axis == "height") slot = KivImage::HeightSlot;
  if (slot < 0) return wrer("[4047] wrong arguments. %s", kSizeHelp);
  S_VAIIAY* r = mkbfiiay(images->size);
  if (!r) return 0;
  for (int i = 0; i < images->size; i++) {
    const KivImage* im = static_cast<const KivImage*>(images->pt ? images->pt[i] : nullptr);
    // A null item, or one without the field, counts as 0 so that the numbers stay aligned with the
    // images.
    r->pt[i] = im && im->intFields.size() > slot ? im->intFields[slot] : 0;
  }
  w->value = r;
  return 1;
}
