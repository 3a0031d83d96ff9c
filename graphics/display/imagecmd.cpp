// The image commands. Files are read through the engine's opener, which
// asks the page gate, and written through efopen, which asks its write
// question; an image name that becomes a file name must pass the gate's
// name rule.
#include "graphics/display/imagecmd.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/io/kivdir.h"
#include "base/io/kivfileformat.h"
#include "base/io/kivimage.h"
#include "base/io/pixelbuffer.h"  // KivImagePixels::autoCorrectSizes
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/commands/albumnames.h"  // imageUniqueName of a file name
#include "chem/model/chemical.h"
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/io/write/wrimage.h"          // imageForClipboard
#include "engine/projectfile/imagefiles.h"  // wrImage
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // efopen
#include "engine/util/lineedit_services.h"  // confirmOver
#include "engine/util/rdots.h"
#include "graphics/display/render.h"   // renderGlAsPng
#include "graphics/render/glsetup.h"  // wwWidth, gfMaxViewport
#include "graphics/render/setview.h"  // viewWidth
#include "tables/shell/imagealbum.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"  // sarrayAsVec_gecmar

namespace imagecmd {

const char kReadSyntax[] =
    "Syntax:\n read image <s_image>|<S_images> [png|jpeg] [library=<s_name>] [name=<s_>] [comment=<s_>]\n";
const char kRenameSyntax[] = "Syntax:\n rename image <imageArr> <i_index> <s_name>\n";
const char kPngSyntax[] =
    "\n Syntax:  write png [transparent] <s_file> [ <r_scale> | window = <I_x_y>|<R_x_y> ] [store]\n";
const char kWriteSyntax[] =
    "Syntax:\n write image <imageArray> {<S_filenames>|<s_filepath>} \n write image <chemArray> <s_filename> \n";
// The string array given as the next argument (the getter's code for it).
const int kNextArgument = 322;

// A name free in the album from the file's stem and dotted extension.
KivString freeName(S_VAPTAY* album, const KivString& file) { return imageUniqueName(album, file); }

// Drops the album's last item (a new image that could not be filled).
void dropLast(S_VAPTAY* album) {
  pitem_free(PT_IMAGE, album->pt[--album->size]);
  album->pt[album->size] = nullptr;
}

// One file into the album: 1 read or skipped, 0 to end the command.
int readOne(S_VAPTAY* album, const char* file, KivImageType lookup, KivImageType forced, const char* name,
            const char* comment) {
  const std::string ext = "." + std::string(KivImage::stdExtension(lookup).c_str());
  const KivString alt = KivImage::altExtension(lookup);
  const std::string ext2 = alt.isEmpty() ? std::string() : "." + std::string(alt.c_str());
  if (!vkuopen(UOPEN_BINARY, file, nullptr, ext.c_str(), ext2.c_str(), "image")) return 0;
  const KivString bytes(sh->gbfibf ? sh->gbfibf : "", sh->gbfibf ? static_cast<int>(sh->gbfiln) : 0);
  const KivString path(sh->fina.full);
  const KivImageType type = forced != ImageTypeUnknown ? forced : KivImage::imageType(KivDir::guessTypeByFirstBytes(bytes));
  if (!bclose(0, nullptr)) return 0;
  if (type == ImageTypeUnknown) {
    if (settingOn("l_warn")) wrwarn(" Warning> file '%s' has unknown image format.\n", file);
    return 1;
  }
  KivImage* image = imageAddToAlbum(album);
  if (!image) return 0;
  if (!imageRead(type, *image, bytes)) {
    dropLast(album);
    return wrer("[4031] unsupported image type in '%s'", file);
  }
  image->expandFields();
  image->stringFields.r(KivImage::NameSlot) = name ? KivString(name) : freeName(album, path);
  image->stringFields.r(KivImage::CommentSlot) = comment ? KivString(comment) : KivString();
  return 1;
}

// A picture side as an int: rounded, and past the int range or not a
// number taken as 0 (too small) or the largest int (too large).
int side(double v) {
  v = std::floor(v + 0.5);
  if (!(v >= 0)) return 0;
  return v > 2147483647.0 ? 2147483647 : static_cast<int>(v);
}

// The two numbers of option code given as an integer or real array; false
// when it is absent or holds fewer than two.
bool twoNumbers(int code, bool reals, double* a, double* b) {
  S_CMWD* word = geopar(code, WD_IARRAYCONST);
  if (!word) word = geopar(code, WD_IARRAY);
  if (word) {
    const S_VAIIAY* v = static_cast<const S_VAIIAY*>(word->value);
    if (!v || v->size < 2) return false;
    *a = v->pt[0];
    *b = v->pt[1];
    return true;
  }
  if (!reals) return false;
  word = geopar(code, WD_RARRAYCONST);
  if (!word) word = geopar(code, WD_RARRAY);
  const S_VADBAY* v = word ? static_cast<const S_VADBAY*>(word->value) : nullptr;
  if (!v || v->size < 2) return false;
  *a = v->pt[0];
  *b = v->pt[1];
  return true;
}

// The size of write png: the window's times the scale, or window=; below
// 1 corrected from the view; bounded by the viewport limit with the
// proportions kept. Worked in doubles, so that no scale overflows an int.
// 0 when no size results.
int pngSize(int* width, int* height) {
  const double scale = gecmdb(1.0);
  double w = std::floor(wwWidth() * scale + 0.5), h = std::floor(wwHeight() * scale + 0.5);
  double a = 0, b = 0;
  if (twoNumbers(cm_window, true, &a, &b)) w = std::floor(a + 0.5), h = std::floor(b + 0.5);
  if (!(w >= 1 && h >= 1)) {
    int iw = side(w), ih = side(h);
    KivImagePixels::autoCorrectSizes(&iw, &ih, viewWidth(), viewHeight());
    w = iw, h = ih;
  }
  if (!(w >= 1 && h >= 1)) return 0;
  if (w > gfMaxViewport[0]) {
    h = std::floor(h * gfMaxViewport[0] / w + 0.5);
    w = gfMaxViewport[0];
  }
  if (h > gfMaxViewport[1]) {
    w = std::floor(w * gfMaxViewport[1] / h + 0.5);
    h = gfMaxViewport[1];
  }
  *width = side(w);
  *height = side(h);
  return *width >= 1 && *height >= 1;
}

KivString formatted(const char* format, int a, int b) {
  KivString s;
  s.sprintf(format, a, b);
  return s;
}

// Writes bytes to file; 1, or 0 after efopen's message or a failed write.
int writeBytes(const char* file, const KivString& bytes) {
  FILE* f = efopen(file, "wb");
  if (!f) return 0;
  const size_t n = static_cast<size_t>(bytes.length());
  const bool written = fwrite(bytes.data(), 1, n, f) == n;
  if (fclose(f) != 0 || !written) return wrer(" could not write file %s", file);
  return 1;
}

int writeImages(S_VAPTAY* album) {
  KivStringVector names = sarrayAsVec_gecmar(kNextArgument);
  const char* path = nullptr;
  if (names.isNull()) {
    path = gecmst(nullptr);
    if (!path) return wrer("%s", kWriteSyntax);
    if (!KivDir::isDirectory(KivString(path))) {
      if (album->size != 1) return wrer("bad file path specified for saving images: %s is not a directory.", path);
      names = KivStringVector(1, KivString(path));
    }
  }
  for (int i = 0; i < album->size; i++) {
    const KivImage* image = album->pt ? static_cast<const KivImage*>(album->pt[i]) : nullptr;
    if (!image) continue;
    const KivString name = image->stringFields.size() > 0 ? image->stringFields[KivImage::NameSlot] : KivString();
    KivString file;
    if (!names.isNull()) {
      if (i >= names.size()) continue;
      file = names[i];
    } else {
      if (!pageMayName(name.c_str())) continue;
      file = KivString(path) + "/" + name;
    }
    file = KivDir::setExtensionIfNone(file, KivImage::stdExtension(image->type));
    FILE* f = efopen(file.c_str(), "wb");
    if (!f) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> cannot open file %s to save image %s[%d].\n", file.c_str(), album->name, i + 1);
      continue;
    }
    if (settingOn("l_info")) wrou(" Info> image '%s' successfully saved as %s\n", name.c_str(), file.c_str());
    const int ok = image_write_to_file(image, f);
    if ((fclose(f) != 0 || !ok) && settingOn("l_warn"))
      wrwarn(" Warning> unable to save image %s[%d] to the file '%s'.\n", album->name, i + 1, file.c_str());
  }
  return 1;
}

int writeChemicals(S_VAPTAY* chemicals) {
  const bool print = gecmop(cm_print) != 0;
  const char* display = geopst(cm_display);
  const int background = gecmop(cm_transparent) ? 0 : -1;
  Chemical highlight;
  if (const char* pattern = geopst(cm_sstructure)) {
    KivString error;
    if (!highlight.fromSmarts(KivString(pattern), &error, 0)) return wrer("error in SMILES/SMARTS: %s\n", error.c_str());
  }
  int width = 0, height = 0;
  double a = 0, b = 0;
  if (twoNumbers(cm_window, false, &a, &b) || twoNumbers(cm_size, false, &a, &b)) width = side(a), height = side(b);
  const KivString given = print ? KivString() : KivString(gecmst("chem.png"));
  KivString dir, ext;
  const KivString stem = KivDir::fileNameSplit(given, &dir, &ext);
  const int count = chemicals->size;
  for (int i = 0; i < count; i++) {
    KivString file = given;
    if (!print && count > 1) file = dir + stem + formatted("_%03d", i + 1, 0) + ext;
    if (!print && !pageMayWrite(file.c_str())) return 0;
    const void* item = chemicals->pt ? chemicals->pt[i] : nullptr;
    if (!wrChemicalImage(item, print ? nullptr : file.c_str(), width, height, display, background,
                         highlight.isEmpty() ? nullptr : &highlight))
      return wrer("cannot write image to %s", file.c_str());
  }
  if (!print && settingOn("l_info")) {
    const KivString range = count != 1 ? formatted("[%03d-%03d]", 1, count) : KivString("");
    wrou("  Info> %d chemicals written into %s%s%s\n", count, (dir + stem).c_str(), range.c_str(), ext.c_str());
  }
  return 1;
}

}  // namespace imagecmd

int vkReadImage() {
  using namespace imagecmd;
  const bool jpeg = gecmop(cm_jpeg) != 0;
  const bool png = gecmop(cm_png) != 0;
  const KivImageType lookup = jpeg ? ImageTypeJpeg : ImageTypePng;
  const KivImageType forced = jpeg ? ImageTypeJpeg : png ? ImageTypePng : ImageTypeUnknown;
  const char* library = geopst(cm_library);
  const char* name = geopst(cm_name);
  const char* comment = geopst(cm_comment);
  const KivStringVector files = commandFileNames();
  S_VAPTAY* album = imageFindOrCreateAlbum(true, library ? KivString(library) : KivString());
  if (!album) return 0;
  rdots("Reading images", files.size());
  int count = 0;
  for (int i = 0; i < files.size(); i++) {
    const int before = album->size;
    if (!readOne(album, files[i].c_str(), lookup, forced, name, comment)) {
      rdots("\n", -1);
      return 0;
    }
    count += album->size - before;
    if (i % 10 == 1 && rdots(".", i)) {
      rdots("\n", -1);
      return 1;
    }
  }
  rdots("\n", -1);
  if (settingOn("l_info"))
    wrou(" Info> %d image%s successfully read into %s.\n", count, count == 1 ? "" : "s", album->name);
  return 1;
}

KivStringVector commandFileNames() {
  KivStringVector files = sarrayAsVec_gecmar(imagecmd::kNextArgument);
  if (!files.isNull()) return files;
  files = KivStringVector();
  if (const char* one = gecmst(nullptr)) files.append(KivString(one));
  return files;
}

void* albumItemToRename(int kind, const char* syntax, const char** name) {
  S_VAPTAY* album = gecmptay(kind);
  if (!album) return wrer(" wrong arguments. %s", syntax), nullptr;
  const int n = gecmii(0);
  if (n < 1 || n > album->size) return wrer(" index is wrong or is not specified. %s", syntax), nullptr;
  *name = gecmst(nullptr);
  if (!*name) return wrer(" the new name was not specified. %s", syntax), nullptr;
  // An empty slot gets an item to carry the name.
  if (!album->pt[n - 1] && !(album->pt[n - 1] = pitem_make_default(kind))) return nullptr;
  album->ptFlags |= PT_ELEMENT_CHANGED;
  return album->pt[n - 1];
}

int vkRenameImage() {
  const char* name = nullptr;
  KivImage* image = static_cast<KivImage*>(albumItemToRename(PT_IMAGE, imagecmd::kRenameSyntax, &name));
  if (!image) return 0;
  image->expandFields();
  image->stringFields.r(KivImage::NameSlot) = KivString(name);
  return 1;
}

int vkWriteGlImagePNG() {
  using namespace imagecmd;
  if (gecmop(cm_help)) {
    wrou("%s", kPngSyntax);
    return 1;
  }
  if (!sh->graphicsActive) return wrer("[3969] unable to capture graphics window -- no graphics available.");
  const bool transparent = gecmop(cm_transparent) != 0;
  const bool store = gecmop(cm_store) != 0;
  gecmop(cm_display);  // the outside viewer of the file is not started here
  const char* library = geopst(cm_library);
  const KivString file = KivDir::setExtensionIfNone(KivString(gecmst("def")), KivString("png"));
  int width = 0, height = 0;
  if (!pngSize(&width, &height)) return 0;
  const KivString png = renderGlAsPng(width, height, settingOn("l_antiAlias"), transparent);
  if (png.isEmpty()) return 0;
  const double kbytes = png.length() / 1024.0;
  if (store) {
    S_VAPTAY* album = image_get_album(library);
    KivImage* image = album ? imageAddToAlbum(album) : nullptr;
    if (!image) return 0;
    image->setImage(ImageTypePng, width, height, png);
    image->stringFields.r(KivImage::NameSlot) = freeName(album, file);
    if (settingOn("l_info"))
      wrou(" Info> %.1f Kbytes image (%dx%d) saved as '%s' in %s[%d]\n", kbytes, width, height,
           image->stringFields[KivImage::NameSlot].c_str(), album->name, album->size);
  }
  if (!writeBytes(file.c_str(), png)) return 0;
  if (settingOn("l_info")) wrou(" Info> %.1f Kbytes image (%dx%d) written to %s\n", kbytes, width, height, file.c_str());
  return 1;
}

int vkWriteImageMemory() {
  using namespace imagecmd;
  if (!sh->graphicsActive) return wrer("graphics not enabled.");
  int width = wwWidth(), height = wwHeight();
  double a = 0, b = 0;
  // A side below 1 leaves the size to the renderer: the window's.
  if (twoNumbers(cm_window, false, &a, &b) && a >= 1 && b >= 1) width = side(a), height = side(b);
  imageForClipboard = renderGlAsPng(width, height, settingOn("l_antiAlias"), false);
  return 1;
}

int vkWriteImage(S_VAPTAY* array) {
  using namespace imagecmd;
  if (!array) return 0;
  if (array->itemKind == PT_IMAGE) return writeImages(array);
  if (array->itemKind == PT_MOL) return writeChemicals(array);
  return wrer("[4046] object '%s' has unsupported type.", array->name);
}

int vkWriteAlignmentImage(const char* alignment) {
  (void)alignment;  // a desktop GUI would be asked to draw it; there is none
  const char* file = gecmst("ali.png");
  gecmii(2);  // the GUI's scale
  if (confirmOver(file) && settingOn("l_info") && KivDir::fileExists(file))
    wrou(" Info> alignment image is written to '%s'\n", file);
  return 1;
}

// Weak: a depiction library would supply the writer.
__attribute__((weak)) bool wrChemicalImage(const void*, const char*, int, int, const char*, int, const Chemical*) {
  return false;
}
