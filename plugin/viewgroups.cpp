// View groups: viewers joined by name turn together. A view is the two GL
// matrices of a viewer; after a mouse release in a viewer, and after a
// view change the engine reports, it is copied to every other member of
// every group the viewer is in. The page manages membership through
// "AddToGroup" and "RemoveFromGroup".
#include "plugin/instance.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "base/values/kivmap.h"
#include "base/values/kivmutex.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"

VekPluginInterface::GroupMap VekPluginInterface::groups;

namespace viewgroups {

enum { kMatrix = 16, kView = 32 };

struct ListGuard {
  ListGuard() { VekPluginInterface::threadData.lock(); }
  ~ListGuard() { VekPluginInterface::threadData.unlock(); }
};

}  // namespace viewgroups

void VekPluginInterface::addToGroup(const KivString& name) {
  viewgroups::ListGuard guard;
  GVector<VekPluginInterface*>& members = groups[name];
  if (members.find(this) < 0) members.append(this);
}

void VekPluginInterface::removeFromGroup(const KivString& name) {
  viewgroups::ListGuard guard;
  groups[name].removeAllOf(this);
}

void VekPluginInterface::removeFromAllGroups() {
  viewgroups::ListGuard guard;
  for (GroupMap::Iterator it = groups.begin(); it != groups.end(); ++it)
    it.value().removeAllOf(this);
  for (int i = 0; i < windows.size(); ++i) windows[i]->waitingViewers.removeAllOf(this);
}

NumVector<double> VekPluginInterface::getView() {
  NumVector<double> view;
  lock(false);
  // A viewer without a GL context of its own would read another's.
  if (haveGL() && switchContext()) {
    view.resize(viewgroups::kView, 0.0);
    double m[viewgroups::kMatrix], p[viewgroups::kMatrix];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    for (int i = 0; i < viewgroups::kMatrix; ++i) {
      view.r(i) = m[i];
      view.r(viewgroups::kMatrix + i) = p[i];
    }
  }
  saveContext();
  unlock(false);
  return view;
}

void VekPluginInterface::setView(const NumVector<double>& view) {
  if (view.size() < viewgroups::kView) return;
  lock(false);
  if (haveGL() && switchContext()) {
    double m[viewgroups::kMatrix], p[viewgroups::kMatrix];
    for (int i = 0; i < viewgroups::kMatrix; ++i) {
      m[i] = view[i];
      p[i] = view[viewgroups::kMatrix + i];
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(p);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m);
    // The fog follows the new projection's depth scale (element 26).
    const double fogStart = std::fabs(settingReal("fogStart", 0.3));
    const double depth = view[26];
    if (depth != 0) {
      glFogf(GL_FOG_END, 0.0f);
      glFogf(GL_FOG_START, static_cast<float>((2 - 2 * fogStart) / depth));
      if (settingOn("l_bug"))
        std::printf("new fog_end %f, fog_start %f\n", (view[30] - 1) / depth,
                    (view[30] + 1 - 2 * fogStart) / depth);
    }
    redrawControlNoLock(false, 0);
  }
  saveContext();
  unlock(false);
}

bool VekPluginInterface::syncViewInGroups() {
  NumVector<double> view = getView();
  if (view.isEmpty()) return false;
  // The members to reach, group by group in name order; a viewer sharing
  // two groups with this one receives the view twice.
  GVector<VekPluginInterface*> targets;
  {
    viewgroups::ListGuard guard;
    for (GroupMap::ConstIterator it = groups.begin(); it != groups.end(); ++it) {
      const GVector<VekPluginInterface*>& members = it.value();
      if (members.find(this) < 0) continue;
      for (int i = 0; i < members.size(); ++i)
        if (members[i] != this) targets.append(members[i]);
    }
  }
  for (int i = 0; i < targets.size(); ++i) targets[i]->setView(view);
  if (targets.isEmpty()) return false;
  lock(false);
  switchContext();
  unlock(false);
  return true;
}

VekPluginInterface* VekPluginInterface::ownerOfCurrentWindow() {
  if (!sh || !sh->ext || !sh->ext->currentWindow) return nullptr;
  const XWindowId window = sh->ext->currentWindow->window;
  if (!window) return nullptr;
  viewgroups::ListGuard guard;
  for (int i = 0; i < windows.size(); ++i)
    if (windows[i]->controlId() == window) return windows[i];
  return nullptr;
}
