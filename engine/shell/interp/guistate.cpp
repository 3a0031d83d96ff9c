// The GUI layout records and their edits, the show and read gui forms,
// and the GUI hooks of a system without a GUI. Two layout formats exist:
// the new one ("layout-version..." with ";;<dock>;...;show,y;..." segments)
// and the old one ("[<dock>...1]" entries); all searches are exact.
#include "engine/shell/interp/guistate.h"

#include <cctype>  // for tolower

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"  // for nofColors
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

S_GUIPARAMS_ guiParams, guiParamsToSet;

namespace guistate {

const char kNewFormat[] = "layout-version";
const char kWindowSyntax[] =
    "Syntax:\n display window[=<s_windows>]\n undisplay window[=<s_windows>]\n display window=<s_window> center\n "
    "display window=\"columnfilter\" <table_column>\n display window=<s_layoutString>\n";
const char kGuiSyntax[] = "Syntax:\n show gui <s_itemname> | off\n";

bool newFormat(const std::string& s) { return s.compare(0, sizeof kNewFormat - 1, kNewFormat) == 0; }

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

}  // namespace guistate

bool guiparams_set_dock_visibility(S_GUIPARAMS_* layout, const char* dock, int shown) {
  if (!layout || !dock) return false;
  std::string& s = layout->layout;
  if (guistate::newFormat(s)) {
    size_t at = s.find(std::string(";;") + dock);
    if (at == std::string::npos) return false;
    size_t next = s.find(";;", at + 2);
    size_t show = s.find(";show,", at + 2);
    // The last segment has no following ";;": nothing is changed.
    if (next == std::string::npos || show == std::string::npos || show > next) return false;
    const size_t k = show + 6;
    if (k < s.size() && (s[k] == 'y' || s[k] == 'n')) s[k] = shown ? 'y' : 'n';
    return true;
  }
  size_t at = s.find(std::string("[") + dock);
  if (at != std::string::npos) {
    size_t close = s.find(']', at);
    if (close != std::string::npos && close > 0) s[close - 1] = shown ? '1' : '0';
  }
  return true;
}

bool guiparams_set_central_dock(const char* dock) {
  if (!dock || !guistate::newFormat(guiParams.layout)) return false;
  std::string copy = guiParams.layout;
  guistate::replaceAll(copy, ";central;", ";");
  guistate::replaceAll(copy, std::string(";;") + dock + ";", std::string(";;") + dock + ";central;");
  if (copy == guiParams.layout) return true;
  guiParamsToSet.clear();
  guiParamsToSet.pending = true;
  guiParamsToSet.kind = GUI_LAYOUT_STRING;
  guiParamsToSet.layout = copy;
  return true;
}

int vkDisplayWindow(const char* name, int shown) {
  if (!name) return 0;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (guistate::newFormat(lower)) {
    if (!shown) return wrer("wrong arguments. %s", guistate::kWindowSyntax);
    guiParamsToSet.clear();
    guiParamsToSet.pending = true;
    guiParamsToSet.kind = GUI_LAYOUT_STRING;
    guiParamsToSet.layout = lower;
    return 1;
  }
  if (gecmop(cm_center)) return shown ? 1 : wrer("wrong arguments. %s", guistate::kWindowSyntax);
  // The dock name as given: the stored layout is lower case.
  if (guiParamsToSet.pending) guiparams_set_dock_visibility(&guiParamsToSet, name, shown);
  return 1;
}

int vkGuiMessage() {
  if (gecmop(cm_off) || gecmst(nullptr)) return 1;
  return wrer("%s", guistate::kGuiSyntax);
}

int vkReadGui() { return wrer("GUI is not running"); }

bool guiReady() { return false; }

int vkControlGui(const char*, const char*) { return 1; }

bool isBondToolCurrentlyToggled() { return false; }

bool isAtomToolCurrentlyToggled() { return false; }

int nColors() { return nofColors(); }
