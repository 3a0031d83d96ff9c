// Queries of the viewer interface for a host: one-based ranges as
// indexes, the shell's objects and graphics objects (those of the current
// slide when there is one) and received bytes decompressed in memory.
// The plug-in itself does not call them.
#include "plugin/instance.h"

#include <sys/mman.h>  // memfd_create
#include <unistd.h>

#include <cstdlib>

#include "base/values/numvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/compressed.h"
#include "graphics/slides/slide.h"

namespace queries {

// The number a part of the text reads as: 0 for anything else.
long long number(const KivString& part) {
  bool ok = false;
  const int v = part.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// The slide currentSlide names, or null.
const VekView* currentSlideOf(S_VKSHELL_* shell, int current) {
  if (!shell) return nullptr;
  GVector<VekView*> slides = VekView::listVekSlides(shell);
  return current >= 0 && current < slides.size() ? slides[current] : nullptr;
}

}  // namespace queries

NumVector<int> VekPluginInterface::stringRangeToVector(const KivString& text) {
  NumVector<int> out;
  GVector<KivString> parts = text.split(',');
  for (int i = 0; i < parts.size() && out.size() < kRangeLimit; ++i) {
    const KivString& part = parts[i];
    const int dash = part.find(KivString("-"));
    if (dash < 0) {
      out.append(static_cast<int>(queries::number(part) - 1));
      continue;
    }
    const long long a = queries::number(part.mid(0, dash));
    const long long b = queries::number(part.mid(dash + 1));
    for (long long k = a; k <= b && out.size() < kRangeLimit; ++k)
      out.append(static_cast<int>(k - 1));
  }
  return out;
}

GVector<S_OB_*> VekPluginInterface::getCurrentObjectList() {
  GVector<S_OB_*> list;
  if (!shell) return list;
  const VekView* slide = queries::currentSlideOf(shell, currentSlide);
  for (S_OB* ob = shell->firstObject; ob; ob = ob->next)
    if (!slide || slide->nameUsedInSlide(KivString(ob->name))) list.append(ob);
  return list;
}

GVector<S_VAGROB*> VekPluginInterface::getCurrentMeshList() {
  GVector<S_VAGROB*> list;
  if (!shell) return list;
  const VekView* slide = queries::currentSlideOf(shell, currentSlide);
  for (int i = 0; i < shell->nGrobs; ++i) {
    S_VAGROB* g = &shell->vagrob[i];
    if (!g->name[0]) continue;
    if (!slide || slide->nameUsedInSlide(KivString(g->name))) list.append(g);
  }
  return list;
}

KivString VekPluginInterface::unzipBuffer(const KivString& bytes) {
  // An anonymous file in memory: nothing of the bytes reaches a path
  // another user could read or replace.
  const int fd = memfd_create("vekplugin", MFD_CLOEXEC);
  if (fd < 0) return KivString();
  const char* p = bytes.data();
  long long left = bytes.length();
  while (left > 0) {
    const ssize_t n = write(fd, p, static_cast<size_t>(left));
    if (n <= 0) {
      close(fd);
      return KivString();
    }
    p += n;
    left -= n;
  }
  KivString answer;
  if (lseek(fd, 0, SEEK_SET) == 0) {
    int64_t length = 0;
    if (char* content = readOrGunzip("vekplugin", fd, &length, nullptr)) {
      if (length >= 0 && length <= 0x7fffffff) answer = KivString(content, static_cast<int>(length));
      free(content);
    }
  }
  close(fd);
  return answer;
}
