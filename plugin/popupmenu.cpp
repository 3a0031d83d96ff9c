// The viewer's pop-up menu: slides, scripts, rocking, centring, picture
// export, opening another project, an About box and the maker's site. A
// new menu is built for every request; each entry carries a record of its
// viewer and action that its callback frees, and records of entries never
// chosen go with the menu. The menu opens only from the user's pointer
// (the press on the menu button), and its file choosers and About box
// only from its actions.
#include "plugin/instance.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "base/values/kivdate.h"
#include "base/values/kivmutex.h"
#include "base/values/kivstringrep.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "graphics/display/center.h"
#include "graphics/display/render.h"  // renderGlAsPng
#include "graphics/render/glsetup.h"
#include "graphics/slides/slide.h"
#include "plugin/popupmenu.h"

int VekPluginInterface::userMenuDepth = 0;

namespace popupmenu {

const char kMakerHost[] = "vek.example.org";
const char kMakerUrl[] = "http://vek.example.org/";
const char kPluginVersion[] = "1.1.6";
const char kBuildDate[] = "Feb 29 2012";
const char kRecordKey[] = "vek-menu-entry";

// The overlay slots of the two slide buttons, hidden in an exported picture.
enum { kPreviousSlot = 1, kNextSlot = 2 };

KivString filterText(const char* name, const char* pattern) {
  KivString text(name);
  text.append('\0');
  text.append(pattern);
  text.append('\0');
  text.append('\0');
  return text;
}

// Whether the viewer is still alive (a menu may outlive its viewer).
bool alive(VekPluginInterface* viewer) {
  VekPluginInterface::threadData.lock();
  const bool found = VekPluginInterface::windows.find(viewer) >= 0;
  VekPluginInterface::threadData.unlock();
  return found;
}

void freeRecord(gpointer record) { delete static_cast<MenuEntry*>(record); }

// An entry whose "activate" runs code; the item owns the record until the
// callback takes it.
void addItem(GtkWidget* menu, GtkWidget* item, VekPluginInterface* viewer, int code) {
  MenuEntry* entry = new MenuEntry{viewer, code};
  g_object_set_data_full(G_OBJECT(item), kRecordKey, entry, freeRecord);
  g_signal_connect(item, "activate", G_CALLBACK(menuCallBack), nullptr);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
}

void addSeparator(GtkWidget* menu) {
  GtkWidget* item = gtk_separator_menu_item_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
}

GtkWidget* checkItem(const char* label, bool checked) {
  GtkWidget* item = gtk_check_menu_item_new_with_label(label);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), checked);
  return item;
}

GtkWidget* submenuItem(GtkWidget* menu, const char* label, GtkWidget* submenu) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
  return item;
}

gboolean destroyLater(gpointer menu) {
  gtk_widget_destroy(GTK_WIDGET(menu));
  return FALSE;
}

// A closed menu goes once the main loop is idle, after the activation
// of its chosen entry has run.
void onDeactivate(GtkMenuShell* menu, gpointer) { g_idle_add(destroyLater, menu); }

void aboutBox() {
  // A modal window only for the user's own menu.
  if (VekPluginInterface::userMenuDepth <= 0) return;
  int major = 0, minor = 0;
  getVekVersionMajor(&major, &minor);
  KivString text = KivStringRep("VEK web viewer %1\nEngine %2.%3\nBuilt %4\n(c) %5")
                       .arg(kPluginVersion)
                       .arg(major)
                       .arg(minor)
                       .arg(kBuildDate)
                       .arg(static_cast<int>(KivDate::system().year))
                       .s();
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                          GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE, "%s",
                                          text.c_str());
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace popupmenu

using namespace popupmenu;

void menuCallBack(GtkMenuItem* item, gpointer) {
  // Take the record from the item before the action runs: the action may
  // run a nested main loop in which the closed menu is destroyed.
  MenuEntry* entry =
      static_cast<MenuEntry*>(g_object_steal_data(G_OBJECT(item), kRecordKey));
  if (!entry) return;
  VekPluginInterface* viewer = entry->viewer;
  const int code = entry->code;
  delete entry;
  if (!alive(viewer)) return;
  ++VekPluginInterface::userMenuDepth;
  viewer->PopupMenuAction(code);
  --VekPluginInterface::userMenuDepth;
}

KivString exportName(const KivString& chosen) {
  KivString name = chosen;
  const int dot = name.rfind('.');
  const int slash = name.rfind('/');
  KivString extension = dot > slash ? name.mid(dot + 1).asLower() : KivString("");
  if (!(extension == KivString("png"))) name.append(".png");
  return name;
}

void VekPluginInterface::PopupMenu(int, int) {
  GtkWidget* menu = gtk_menu_new();
  // Slides.
  GVector<VekView*> slides;
  if (shell) {
    lock(false);
    slides = VekView::listVekSlides(shell);
    unlock(false);
  }
  if (!slides.isEmpty()) {
    GtkWidget* submenu = gtk_menu_new();
    for (int i = 0; i < slides.size() && i < 4999; ++i) {
      const VekView* slide = slides[i];
      KivString name = slide->texts.size() > VekView::TextName ? slide->texts[VekView::TextName]
                                                               : KivString("");
      KivString label = KivStringRep("%1 %2").arg(i + 1).arg(name).s();
      GtkWidget* item = i == currentSlide ? checkItem(label.c_str(), true)
                                          : gtk_menu_item_new_with_label(label.c_str());
      addItem(submenu, item, this, i + 1);
    }
    submenuItem(menu, "Slides", submenu);
    addSeparator(menu);
  }
  // Scripts: the string variables that carry the command-text flag.
  if (shell) {
    GtkWidget* submenu = nullptr;
    for (int i = 0; i < shell->nStrings; ++i) {
      const S_VAST& s = shell->vast[i];
      if (!(s.flags & VA_COMMAND_TEXT)) continue;
      if (!submenu) submenu = gtk_menu_new();
      addItem(submenu, gtk_menu_item_new_with_label(s.name), this, kScriptBase + i);
    }
    if (submenu) {
      submenuItem(menu, "Scripts", submenu);
      addSeparator(menu);
    }
  }
  const bool rocking = shell && shell->rocking;
  addItem(menu, rocking ? checkItem("Rocking", true) : gtk_menu_item_new_with_label("Rocking"),
          this, kRocking);
  addSeparator(menu);
  addItem(menu, gtk_menu_item_new_with_label("Center"), this, kCenter);
  addSeparator(menu);
  addItem(menu, gtk_menu_item_new_with_label("Export As Image..."), this, kExport);
  addItem(menu, gtk_menu_item_new_with_label("Load New File..."), this, kLoadFile);
  addSeparator(menu);
  addItem(menu, gtk_menu_item_new_with_label("About..."), this, kAbout);
  KivString visit("Visit ");
  visit.append(kMakerHost);
  addItem(menu, gtk_menu_item_new_with_label(visit.c_str()), this, kVisit);
  g_signal_connect(menu, "deactivate", G_CALLBACK(onDeactivate), nullptr);
  gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, 0,
                 gtk_get_current_event_time());
}

void VekPluginInterface::setRocking(bool on) {
  if (shell) shell->rocking = on ? 1 : 0;
  updateTimer();
}

void VekPluginInterface::toggleRocking() { setRocking(!(shell && shell->rocking)); }

void VekPluginInterface::PopupMenuAction(int code) {
  if (code >= 1 && code < kScriptBase) {
    currentSlide = code - 1;
    viewDirty = true;
    updateView();
  } else if (code >= kScriptBase && code < kRocking) {
    const int i = code - kScriptBase;
    if (shell && i < shell->nStrings) {
      const char* text = shell->vast[i].vu;
      KivString script(text ? text : "");
      script.append('\n');
      runScript(script, -1, true);  // marked, through the page gate
    }
  } else if (code == kRocking) {
    toggleRocking();
  } else if (code == kLoadFile) {
    KivString name = getOpenFileName(filterText("VEK binary files(*.vkb)", "*.VKB"));
    if (!name.isEmpty()) openProject(name);
  } else if (code == kCenter) {
    lock(true);
    switchContext();  // the lock switched the shell; the context must follow
    if (sh) {
      const int slot = sh->nAtomSelections > 0 && sh->vaslat ? sh->vaslat[0].slot : 0;
      centerStatic(slot > 0 && n_slat(4, slot) > 0 ? slot : 0, 0, 1.0);
    }
    redrawControlNoLock(false, 0);
    unlock(true);
  } else if (code == kAutoPlay) {
    toggleAutoPlay();
  } else if (code == kAbout) {
    aboutBox();
  } else if (code == kInterrupt) {
    if (shell) {
      shell->interruptRequest = 1;
      shell->userInterrupt = 1;
    }
  } else if (code == kVisit) {
    loadExternalURL(KivString(kMakerUrl));
  } else if (code == kExport) {
    KivString chosen = getSaveFileName(filterText("PNG image files(*.png)", "*.PNG"));
    if (!chosen.isEmpty()) exportPicture(exportName(chosen));
  }
  onDisplayChange();
}

void VekPluginInterface::exportPicture(const KivString& path) {
  lock(true);
  switchContext();  // the lock switched the shell; the context must follow
  if (sh && sh->ext) {
    GF_IMAGE_SLOT* slots = sh->ext->images;
    const unsigned char previous = slots[kPreviousSlot].visible, next = slots[kNextSlot].visible;
    slots[kPreviousSlot].visible = slots[kNextSlot].visible = 0;
    KivString png = renderGlAsPng(2 * wwWidth(), 2 * wwHeight(), true, false);
    // A picture that could not be rendered leaves no empty file behind.
    if (png.isEmpty()) {
      // nothing to write
    } else if (FILE* f = efopen(path.c_str(), "wb")) {
      std::fwrite(png.data(), 1, static_cast<size_t>(png.length()), f);
      std::fclose(f);
    }
    slots[kPreviousSlot].visible = previous;
    slots[kNextSlot].visible = next;
  }
  redrawControlNoLock(false, 0);
  unlock(true);
}
