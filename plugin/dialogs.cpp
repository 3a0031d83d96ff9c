// File choosers of the viewer: "Open File" dialogs for a project to open
// and a picture to write, with the filter of a Windows-style filter text.
// A chooser is modal (it runs a nested main loop); it opens only while an
// action of the user's pop-up menu runs, never for page input.
#include "plugin/dialogs.h"

#include <gtk/gtk.h>

#include "base/values/kivstring.h"

namespace dialogs {

KivString runChooser(GtkFileChooserAction action, const KivString& filterText) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Open File", nullptr, action, "gtk-cancel",
                                                  GTK_RESPONSE_CANCEL, "gtk-open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_file_filter_from_win(filterText));
  KivString answer("");
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      answer = KivString(name);
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  return answer;
}

}  // namespace dialogs

GtkFileFilter* gtk_file_filter_from_win(const KivString& filterText) {
  GtkFileFilter* filter = gtk_file_filter_new();
  const char* p = filterText.data();
  const int n = filterText.length();
  bool name = true;
  int start = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] != '\0') continue;
    if (i == start) break;  // an empty string ends the text
    KivString part(p + start, i - start);
    if (name)
      gtk_file_filter_set_name(filter, part.c_str());
    else
      gtk_file_filter_add_pattern(filter, part.asLower().c_str());
    name = !name;
    start = i + 1;
  }
  return filter;
}

KivString getOpenFileName(const KivString&, XWindowId, const KivString& filterText) {
  return dialogs::runChooser(GTK_FILE_CHOOSER_ACTION_OPEN, filterText);
}

KivString getSaveFileName(const KivString&, XWindowId, const KivString& filterText) {
  return dialogs::runChooser(GTK_FILE_CHOOSER_ACTION_SAVE, filterText);
}

KivString VekPluginInterface::getOpenFileName(const KivString& filter) {
  if (userMenuDepth <= 0) return KivString("");
  return ::getOpenFileName(KivString(""), controlId(), filter);
}

KivString VekPluginInterface::getSaveFileName(const KivString& filter) {
  if (userMenuDepth <= 0) return KivString("");
  return ::getSaveFileName(KivString("vekweb"), controlId(), filter);
}
