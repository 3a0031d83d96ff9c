// The file chooser's filter from Windows-style filter texts: the name of
// the (last) pair, every pattern lower-cased, an empty string ending the
// text.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "base/values/kivstring.h"
#include "plugin/dialogs.h"

namespace dialogs_test {

// Whether the filter takes a file of that display name.
bool takes(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info = {};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info);
}

GtkFileFilter* fromText(const std::string& text) {
  GtkFileFilter* f = gtk_file_filter_from_win(KivString(text.data(), static_cast<int>(text.size())));
  g_object_ref_sink(f);
  return f;
}

TEST(FilterText, OnePairNamesTheFilterWithTheLowerCasedPattern) {
  GtkFileFilter* f = fromText(std::string("VEK binary files(*.vkb)\0*.VKB\0\0", 31));
  EXPECT_STREQ(gtk_file_filter_get_name(f), "VEK binary files(*.vkb)");
  EXPECT_TRUE(takes(f, "project.vkb"));
  EXPECT_FALSE(takes(f, "project.VKB"));  // patterns match case by case
  EXPECT_FALSE(takes(f, "project.png"));
  g_object_unref(f);
}

TEST(FilterText, LaterNamesReplaceEarlierOnesAndAnEmptyStringEnds) {
  GtkFileFilter* f = fromText(std::string("Pictures\0*.PNG\0Drawings\0*.Svg\0\0Skipped\0*.txt\0", 45));
  EXPECT_STREQ(gtk_file_filter_get_name(f), "Drawings");
  EXPECT_TRUE(takes(f, "a.png"));
  EXPECT_TRUE(takes(f, "a.svg"));
  EXPECT_FALSE(takes(f, "a.txt"));
  g_object_unref(f);
  // A text that ends without its closing empty string takes what it has.
  f = fromText(std::string("Text\0*.TXT\0", 11));
  EXPECT_TRUE(takes(f, "notes.txt"));
  g_object_unref(f);
}

}  // namespace dialogs_test
