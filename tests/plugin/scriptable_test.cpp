// The page's scriptable object without a window: names to indexes, the
// value conversions both ways, the properties and methods as the page
// reaches them through the class record, the refusals of page scripts,
// the projects a page names, and the class records' lifetime.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "tables/shell/tablevariant.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "plugin/instance.h"
#include "plugin/properties.h"
#include "plugin/scriptable.h"
#include "plugin/scriptable_services.h"
#include "tools/host/browser.h"
#include "tests/removetree.h"

namespace scriptable_test {

// Filled by recordUrl in the order of the requests, so back() is the latest one. SetUp empties it,
// because it outlives the single test.
std::vector<std::string> requestedUrls;

// Takes the place of the browser's geturl. It answers success but starts no stream, so a project
// asked for through it stays outstanding and the tests can look at the waiting state.
NPError recordUrl(NPP, const char* url, const char*) {
  requestedUrls.push_back(url ? url : "");
  return NPERR_NO_ERROR;
}

std::string text(const NPVariant& v) { return hostVariantText(v); }

// Matching is by exact spelling: another case or a trailing blank gives -1, and so do the empty
// name, a property's name and a null pointer.
TEST(ScriptableNames, MethodsAreMatchedExactly) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"NextSlide", 0},       {"PrevSlide", 1},   {"RunCommands", 2},
               {"RunScript", 3},       {"OpenProject", 4}, {"ReloadProject", 5},
               {"IsDisplayed", 6},     {"GetShellVar", 7}, {"AddToGroup", 8},
               {"RemoveFromGroup", 9}, {"runCommands", -1}, {"NextSlide ", -1},
               {"", -1},               {"pluginVersion", -1}, {nullptr, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(VekPluginInterface::methodIndex(c.name), c.index) << (c.name ? c.name : "null");
}

// Holds one browser table, the plugin records made by create() and a temporary home directory.
// Tests work on the objects through their class record, as a page would, and look into the
// instance itself for state the page cannot see.
class Scriptable : public ::testing::Test {
protected:
  void SetUp() override {
    hostFillBrowserFuncs(&table);
    // Must follow hostFillBrowserFuncs, which fills the table this entry belongs to.
    table.geturl = recordUrl;
    // The plugin gets a pointer to the fixture's own table, so an entry a test replaces later
    // takes effect at once.
    NPNFuncs = &table;
    requestedUrls.clear();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/scriptabletest_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    // Both variables are set before a test creates a viewer, so files placed by way of them land
    // in the tree that TearDown removes.
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    // Instances keep the address of their NPP_t. The reserve keeps the vector from moving its
    // elements, which holds for up to eight create() calls in one test.
    npps.reserve(8);
  }
  // A record without pdata has nothing left to destroy. Tests that call NPP_Destroy themselves
  // count on this check to avoid a second destroy here.
  void TearDown() override {
    for (NPP_t& p : npps)
      if (p.pdata) NPP_Destroy(&p, nullptr);
    // Cleared after the loop, since destroying an instance may still need the browser's functions.
    NPNFuncs = nullptr;
    ASSERT_TRUE(testfiles::removeTree(home)) << home;
  }
  // Makes an instance through NPP_New, as a browser does, with no arguments and no window. The
  // record stays in npps, and TearDown destroys the instance if the test has not.
  VekPluginInstance* create() {
    npps.push_back({nullptr, nullptr});
    NPP_t& p = npps.back();
    char mime[] = "application/x-orvanta-vkb";
    EXPECT_EQ(NPP_New(mime, &p, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
    // pdata is a void pointer, so it is first cast to the base class and then down to the derived
    // one. A direct cast would be wrong if the base did not lie at the start of the object.
    return static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(p.pdata));
  }
  // Each call asks for a new object with its own reference. The caller has to hand it to
  // releaseobject, also when the viewer has been destroyed in the meantime.
  NPObject* objectOf(VekPluginInstance* v) {
    NPObject* o = nullptr;
    EXPECT_EQ(NPP_GetValue(v->npp, NPPVpluginScriptableNPObject, &o), NPERR_NO_ERROR);
    return o;
  }
  NPIdentifier id(const char* name) { return table.getstringidentifier(name); }

  // The page's reads, writes and calls, answered as the host prints them.
  std::string get(NPObject* o, const char* name) {
    NPVariant r;
    // Preset to a type other than Void or Null, so that a handler that answers true without
    // writing a result does not pass for undefined or null.
    r.type = NPVariantType_Int32;
    if (!o->_class->getProperty(o, id(name), &r)) return "failed";
    // Strings are put in quotes to tell them from other values: an empty string comes out as two
    // quote marks, a null as the bare word null.
    std::string t = r.type == NPVariantType_String ? "\"" + text(r) + "\"" : text(r);
    table.releasevariantvalue(&r);
    return t;
  }
  // Takes over the value and releases it whether or not the write was accepted, so a string
  // variant passed here must not be used again.
  bool set(NPObject* o, const char* name, NPVariant value) {
    bool ok = o->_class->setProperty(o, id(name), &value);
    table.releasevariantvalue(&value);
    return ok;
  }
  // "failed", or the value handed back ("undefined" for none).
  std::string call(NPObject* o, const char* name, std::vector<NPVariant> args = {}) {
    NPVariant r;
    r.type = NPVariantType_Int32;
    // An empty argument list is passed as a null pointer with count 0.
    bool ok = o->_class->invoke(o, id(name), args.empty() ? nullptr : args.data(),
                                static_cast<uint32_t>(args.size()), &r);
    // The vector is a copy, but its string variants share their bytes with the caller's. They are
    // freed here, on failure too, so a set of arguments serves for one call.
    for (NPVariant& a : args) table.releasevariantvalue(&a);
    if (!ok) return "failed";
    std::string t = text(r);
    table.releasevariantvalue(&r);
    return t;
  }
  // The bytes are allocated by the host; set() and call() release them after use.
  static NPVariant str(const std::string& s) {
    NPVariant v;
    hostMakeStringVariant(s, &v);
    return v;
  }
  static NPVariant num(int i) {
    NPVariant v;
    v.type = NPVariantType_Int32;
    v.value.intValue = i;
    return v;
  }
  bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }

  NPNetscapeFuncs table;
  std::vector<NPP_t> npps;
  std::string home;
};

// One variant is reused for all the kinds, with type and value member set together before each
// conversion.
TEST_F(Scriptable, ConversionsFromThePage) {
  const char bytes[] = "ab\0cdXX";
  NPVariant v;
  v.type = NPVariantType_Bool;
  v.value.boolValue = true;
  KivVariant k = npvariant2kivvariant(v);
  EXPECT_EQ(k.type(), KV_Logical);
  EXPECT_TRUE(k.toBool());
  v.type = NPVariantType_Int32;
  v.value.intValue = -7;
  k = npvariant2kivvariant(v);
  EXPECT_EQ(k.type(), KV_Int);
  EXPECT_EQ(k.toInt(), -7);
  v.type = NPVariantType_Double;
  v.value.doubleValue = 2.5;
  k = npvariant2kivvariant(v);
  EXPECT_EQ(k.type(), KV_Real);
  EXPECT_DOUBLE_EQ(k.toReal(), 2.5);
  v.type = NPVariantType_String;
  // The length is 5, so the two X's after it must not turn up in the result.
  v.value.stringValue = {bytes, 5};  // no terminator at its length, a NUL inside
  k = npvariant2kivvariant(v);
  EXPECT_EQ(k.type(), KV_String);
  // Compared by length, because a comparison of C strings would stop at the inner NUL after "ab"
  // and miss a lost "cd".
  EXPECT_EQ(std::string(k.toString().c_str(), k.toString().length()), std::string("ab\0cd", 5));
  // Undefined, null and objects all become the empty variant. For an object that means its pointer
  // is not carried over.
  for (NPVariantType t : {NPVariantType_Void, NPVariantType_Null, NPVariantType_Object}) {
    v.type = t;
    v.value.objectValue = nullptr;
    EXPECT_EQ(npvariant2kivvariant(v).type(), KV_Null) << t;
  }
}

TEST_F(Scriptable, ConversionsToThePage) {
  // Scalars keep their kind and an empty variant becomes null. Kinds without a counterpart on the
  // page, here a colour and an integer vector, become undefined.
  struct Case {
    KivVariant value;
    NPVariantType type;
    std::string shown;
  } cases[] = {
      {KivVariant(KivString("loaded()")), NPVariantType_String, "loaded()"},
      {KivVariant(KivString("")), NPVariantType_String, ""},
      {KivVariant(116), NPVariantType_Int32, "116"},
      {KivVariant(-0.25), NPVariantType_Double, "-0.25"},
      {KivVariant(false), NPVariantType_Bool, "false"},
      {KivVariant(), NPVariantType_Null, "null"},
      {KivVariant::inlineValue(KV_Color, 0xFF00FF00), NPVariantType_Void, "undefined"},
      {KivVariant(NumVector<int>(3, 1)), NPVariantType_Void, "undefined"},
  };
  for (const Case& c : cases) {
    NPVariant out;
    kivvariant2npvariant(c.value, &out);
    EXPECT_EQ(out.type, c.type) << c.shown;
    EXPECT_EQ(text(out), c.shown);
    table.releasevariantvalue(&out);  // the string copy is the browser's to free
  }
}

// A string is true when it has a length, so "0" is true. A double is false even at 1.0, since its
// kind does not count as a truth value here. The strings are literals and must not be released.
TEST_F(Scriptable, TruthOfPageValues) {
  struct Case {
    NPVariant value;
    bool truth;
  } cases[6];
  cases[0].value.type = NPVariantType_Bool, cases[0].value.value.boolValue = true, cases[0].truth = true;
  cases[1].value.type = NPVariantType_Int32, cases[1].value.value.intValue = 0, cases[1].truth = false;
  cases[2].value.type = NPVariantType_Int32, cases[2].value.value.intValue = -3, cases[2].truth = true;
  cases[3].value.type = NPVariantType_String, cases[3].value.value.stringValue = {"", 0},
  cases[3].truth = false;
  cases[4].value.type = NPVariantType_String, cases[4].value.value.stringValue = {"0", 1},
  cases[4].truth = true;
  cases[5].value.type = NPVariantType_Double, cases[5].value.value.doubleValue = 1.0,
  cases[5].truth = false;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(npvariant2bool(cases[i].value), cases[i].truth) << i;
}

TEST_F(Scriptable, ShellValuesAsVariants) {
  S_VAII i{};
  i.value = 6;
  S_VADB r{};
  r.value = 1.5;
  // The qualifier has to survive the conversion along with the number; it is checked separately
  // below, as the table compares just kind and text.
  r.qualifier = DB_BELOW;
  char word[] = "text";
  S_VAST s{};
  s.vu = word;
  int ints[] = {3, -1};
  S_VAIIAY ia{};
  ia.pt = ints;
  ia.size = 2;
  double reals[] = {0.5};
  // The one element carries a DB_ND mark, yet the map's text below shows it as plain 0.5.
  unsigned char specs[] = {DB_ND};
  S_VADBAY ra{};
  ra.pt = reals;
  ra.size = 1;
  ra.spec = specs;
  char one[] = "x", two[] = "y z";
  char* texts[] = {one, two};
  S_VASTAY sa{};
  sa.pt = texts;
  sa.size = 2;
  S_VALO l{};
  l.value = 1;
  // A matrix record with all fields zero still gives the matrix kind and not the empty variant.
  S_VAMT m{};
  // An empty text in this table means that the text is not compared, not that it is expected to be
  // empty.
  struct Case {
    int type;
    const S_VAANY* record;
    KivVariantType kind;
    std::string shown;
  } cases[] = {
      {WD_INTCONST, &i, KV_Int, "6"},
      {WD_REALCONST, &r, KV_Real, ""},
      {WD_STRCONST, &s, KV_String, "text"},
      {WD_IARRAYCONST, &ia, KV_IVector, ""},
      {WD_RARRAYCONST, &ra, KV_RVector, ""},
      {WD_SARRAYCONST, &sa, KV_SVector, ""},
      {WD_LOGCONST, &l, KV_Logical, ""},
      {WD_INTCONST, nullptr, KV_Null, ""},
      {WD_MATRIXCONST, &m, KV_RMatrix, ""},
      {WD_PREFCONST, &i, KV_Null, ""},    // kinds no variant holds
      {WD_INTEGER, &i, KV_Null, ""},      // only constant codes are handled
  };
  for (const Case& c : cases) {
    KivVariant v = item2variant(c.type, c.record);
    EXPECT_EQ(v.type(), c.kind) << c.type;
    if (!c.shown.empty()) {
      EXPECT_STREQ(v.toString().c_str(), c.shown.c_str()) << c.type;
    }
  }
  KivVariant real = item2variant(WD_REALCONST, &r);
  EXPECT_DOUBLE_EQ(real.toReal(), 1.5);
  EXPECT_EQ(real.qualifier(), DB_BELOW);
  // The keys go in as ia, ra, sa, l and are printed as ia, l, ra, sa: the map's text is in key
  // order, whatever the order of insertion.
  KivVariantMap map;
  map[KivString("ia")] = item2variant(WD_IARRAYCONST, &ia);
  map[KivString("ra")] = item2variant(WD_RARRAYCONST, &ra);
  map[KivString("sa")] = item2variant(WD_SARRAYCONST, &sa);
  map[KivString("l")] = item2variant(WD_LOGCONST, &l);
  EXPECT_STREQ(map.toString().c_str(),
               "{\n \"ia\": [3,-1],\n \"l\": true,\n \"ra\": [0.5],\n \"sa\": [\"x\",\"y z\"]\n}");
}

TEST_F(Scriptable, PropertiesAsThePageReadsAndWritesThem) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->_class->hasProperty(o, id("pluginVersion")));
  EXPECT_FALSE(o->_class->hasProperty(o, id("ProjectFile")));
  EXPECT_FALSE(o->_class->hasProperty(o, id("RunCommands")));
  EXPECT_TRUE(o->_class->hasMethod(o, id("RunCommands")));
  EXPECT_FALSE(o->_class->hasMethod(o, id("pluginVersion")));
  // 2 is the index of RunCommands in the method table, but a numeric identifier is not taken for a
  // method index.
  EXPECT_FALSE(o->_class->hasMethod(o, table.getintidentifier(2)));

  // The values of a fresh viewer. ProjectFile with a capital is no property according to
  // hasProperty, but reading it succeeds with null, while writing it below is refused.
  struct Read {
    const char* name;
    std::string value;
  } reads[] = {{"pluginVersion", "116"}, {"bgcolor", "undefined"}, {"scripts", "null"},
               {"projectData", "null"},  {"nofSlides", "0"},       {"currentSlide", "0"},
               {"rockView", "false"},    {"autoOpenFileDialog", "true"},
               {"projectFile", "\"\""},  {"onLoad", "\"\""},       {"ProjectFile", "null"}};
  for (const Read& r : reads) EXPECT_EQ(get(o, r.name), r.value) << r.name;

  // The answer tells whether the name can be written, not whether the value was taken: 9 for
  // slideButtonScale answers true and leaves 100, whereas 150 is stored. currentSlide takes 2
  // although there are no slides, and rockView turns the number 1 into true.
  struct Write {
    const char* name;
    NPVariant value;
    bool answer;
    const char* reads;  // afterwards; null: not read back
  } writes[] = {
      {"nofSlides", num(3), false, "0"},
      {"pluginVersion", num(1), false, "116"},
      {"scripts", str("x"), false, "null"},
      {"ProjectFile", str("a.vkb"), false, nullptr},
      {"slideButtonScale", num(9), true, "100"},
      {"slideButtonScale", num(150), true, "150"},
      {"onLoad", str("loaded()"), true, "\"loaded()\""},
      {"rockView", num(1), true, "true"},
      {"antialiasView", num(0), true, "false"},
      {"graphicsQuality", num(4), true, "4"},
      {"currentSlide", num(2), true, "2"},
  };
  for (Write& w : writes) {
    EXPECT_EQ(set(o, w.name, w.value), w.answer) << w.name;
    if (w.reads) {
      EXPECT_EQ(get(o, w.name), w.reads) << w.name;
    }
  }
  table.releaseobject(o);
}

TEST_F(Scriptable, BackgroundColourIsPackedAndSetFromAColourText) {
  VekPluginInstance* v = create();
  // The colour table and the background index are looked up with this viewer's shell locked.
  v->lock(true);
  ASSERT_EQ(rd_krcd(0), 1);
  int index = v->shell->ext->backgroundIndex;
  // The cases overwrite the live background entry, so it is kept for restoring.
  S_KRCD saved = kr[index];
  v->unlock(true);
  // Alpha is the top byte, followed by red, green and blue. For the first row 0.5 * 255 = 127.5
  // rounds up to 128, or 0x80, which gives 0xFFFF8000. In the second row plain packing would give
  // 0x00010101, but that colour has to come out as 0.
  struct Case {
    float r, g, b, a;
    unsigned int packed;
  } cases[] = {
      {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF8000u},
      {1.0f / 255, 1.0f / 255, 1.0f / 255, 0.0f, 0u},  // the unknown colour's value
      {0.0f, 0.0f, 0.0f, 1.0f, 0xFF000000u},
  };
  for (const Case& c : cases) {
    kr[index].r = c.r, kr[index].g = c.g, kr[index].b = c.b, kr[index].a = c.a;
    EXPECT_EQ(v->backgroundRgba(), c.packed) << std::hex << c.packed;
    // The value is of the colour kind, which has no counterpart on the page. This is why the page
    // reads bgcolor as undefined although it can write it.
    KivVariant value = v->getProperty(PROP_bgcolor);
    EXPECT_EQ(value.type(), KV_Color);
  }
  // Put back before the lookups below, which expect the table's own colours.
  kr[index] = saved;

  const double white[3] = {1, 1, 1};
  EXPECT_TRUE(v->setProperty(PROP_bgcolor, KivVariant(KivString("white"))));
  EXPECT_EQ(v->shell->ext->backgroundIndex, vkfnkr3(white));
  EXPECT_TRUE(v->setProperty(PROP_bgcolor, KivVariant(KivString("#000080"))));
  // The text's last two hex digits, 80, are 128, hence blue is 128 / 255.
  const double navy[3] = {0, 0, 128 / 255.0};
  EXPECT_EQ(v->shell->ext->backgroundIndex, vkfnkr3(navy));
  // An unknown colour text still answers true; the index has to stay as it was.
  int before = v->shell->ext->backgroundIndex;
  EXPECT_TRUE(v->setProperty(PROP_bgcolor, KivVariant(KivString("no such colour"))));
  EXPECT_EQ(v->shell->ext->backgroundIndex, before);
}

TEST_F(Scriptable, MethodsAnswerAsThePageExpects) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  testing::internal::CaptureStderr();
  // One call runs three lines, leaving an integer, a string and a logical. The word yes is stored
  // as a logical and so reads back as true.
  EXPECT_EQ(call(o, "RunCommands", {str("i = 6\ns = \"a b\"\nl = yes")}), "undefined");
  EXPECT_EQ(call(o, "GetShellVar", {str("i")}), "{\n \"i\": 6\n}");
  EXPECT_EQ(call(o, "GetShellVar", {str("s")}), "{\n \"s\": \"a b\"\n}");
  EXPECT_EQ(call(o, "GetShellVar", {str("l")}), "{\n \"l\": true\n}");
  // "failed" stands for arguments of the wrong number or type. A well-formed question for a name
  // that is unknown, withheld or a command gives an empty string instead, so the page cannot tell
  // these apart. PrevSlide tolerates an extra argument, and RemoveFromGroup takes none or one
  // string.
  struct Case {
    const char* method;
    std::vector<NPVariant> args;
    std::string answer;
  } cases[] = {
      {"GetShellVar", {str("nosuch")}, ""},
      {"GetShellVar", {str("s_tempDir")}, ""},
      {"GetShellVar", {str("USER.name")}, ""},
      {"GetShellVar", {str("FILTER.gz")}, ""},
      {"GetShellVar", {str("s_editor")}, ""},
      {"GetShellVar", {str("display")}, ""},  // a command, no variable
      {"GetShellVar", {num(1)}, "failed"},
      {"GetShellVar", {}, "failed"},
      {"RunCommands", {num(5)}, "failed"},
      {"RunCommands", {str("a"), str("b")}, "failed"},
      {"RunScript", {}, "failed"},
      {"OpenProject", {num(1)}, "failed"},
      {"IsDisplayed", {}, "failed"},
      {"IsDisplayed", {str("a_nosuch.")}, "false"},
      {"AddToGroup", {str("g")}, "undefined"},
      {"AddToGroup", {}, "failed"},
      {"RemoveFromGroup", {}, "undefined"},
      {"RemoveFromGroup", {str("g")}, "undefined"},
      {"RemoveFromGroup", {str("a"), str("b")}, "failed"},
      {"RemoveFromGroup", {num(3)}, "failed"},
      {"NextSlide", {}, "undefined"},
      {"PrevSlide", {num(7)}, "undefined"},
      {"nextSlide", {}, "failed"},
  };
  for (Case& c : cases) EXPECT_EQ(call(o, c.method, c.args), c.answer) << c.method;
  testing::internal::GetCapturedStderr();
  // The table above has already called NextSlide and PrevSlide with nofSlides at 0.
  EXPECT_EQ(v->currentSlide, 0);  // no slides to step through
  // Set on the instance because the page may not write this property. With two slides the index
  // goes 0, 1 and stays at 1, then back to 0 and stays there.
  v->nofSlides = 2;
  EXPECT_EQ(call(o, "NextSlide"), "undefined");
  EXPECT_EQ(call(o, "NextSlide"), "undefined");
  EXPECT_EQ(v->currentSlide, 1);  // the last slide stays
  EXPECT_EQ(call(o, "PrevSlide"), "undefined");
  EXPECT_EQ(call(o, "PrevSlide"), "undefined");
  EXPECT_EQ(v->currentSlide, 0);
  // Left unset, since the call has to answer false and the result is not read.
  NPVariant r;
  EXPECT_FALSE(o->_class->invokeDefault(o, nullptr, 0, &r));
  EXPECT_FALSE(o->_class->removeProperty(o, id("onLoad")));
  table.releaseobject(o);
}

TEST_F(Scriptable, PageScriptsRunMarkedAndTheGateRefuses) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  v->lock(true);
  std::string priv = pagePrivateDir();
  v->unlock(true);
  ASSERT_FALSE(priv.empty());
  // An empty marker means that the line would leave no file behind, so the message alone is
  // checked there.
  struct Case {
    const char* what;
    std::string script;
    std::string marker;  // must not appear
    std::string message;
  } cases[] = {
      {"a shell escape", "unix touch " + home + "/ran-unix", home + "/ran-unix",
       "unix command is disabled in auto startup sctipts"},
      {"a write outside", "fprintf \"" + home + "/out.txt\" \"x\"", home + "/out.txt",
       "[3252] " + home + "/out.txt: a script from a web page cannot write this file"},
      {"an editor", "s_editor = \"touch " + home + "/ran-editor\"", "",
       "[3256] s_editor: a script from a web page cannot change this setting"},
      {"a filter", "FILTER.gz = \"touch " + home + "/ran-filter\"", "",
       "[3256] FILTER.gz: a script from a web page cannot change this setting"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // The script goes on after the refusal.
    EXPECT_EQ(call(o, "RunCommands", {str(c.script + "\nafter = 1")}), "undefined") << c.what;
    // The capture ends before the checks, so the text also serves to explain a failure.
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ": " << errors;
    if (!c.marker.empty()) {
      EXPECT_FALSE(exists(c.marker)) << c.what;
    }
    EXPECT_EQ(call(o, "GetShellVar", {str("after")}), "{\n \"after\": 1\n}") << c.what;
    // Without this the next round would find the variable of this one, and its check would pass
    // even if the script had stopped at the refusal.
    EXPECT_EQ(call(o, "RunCommands", {str("delete after")}), "undefined");
    // Both are back at zero after a script with a refused line, so nothing of the page script's
    // state carries over to what runs next.
    EXPECT_EQ(v->shell->autoStartup, 0) << c.what;
    EXPECT_EQ(v->shell->inputDepth, 0) << c.what;
  }
  // The settings kept their values; the private directory takes writes.
  v->lock(true);
  int type = WD_UNKNOWN;
  S_VAST* editor = static_cast<S_VAST*>(fnimnaValue("s_editor", &type));
  // Has to hold before editor is used, as the cast above is right for a string variable alone.
  ASSERT_EQ(type, WD_STRING);
  EXPECT_EQ(std::string(editor->vu).find("ran-editor"), std::string::npos);
  v->unlock(true);
  testing::internal::CaptureStderr();
  // The counterpart to the refused write above: the same command succeeds when the file is in the
  // private directory.
  call(o, "RunCommands", {str("fprintf \"" + priv + "in.txt\" \"x\"")});
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(exists(priv + "in.txt")) << errors;
  table.releaseobject(o);
}

TEST_F(Scriptable, NamedScriptsAndTheScriptList) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  testing::internal::CaptureStderr();
  // Three string variables whose text is a command. s_go and unix_text get the command flag below,
  // s_quiet stays without it.
  call(o, "RunCommands", {str("s_go = \"ran = 3\"\ns_quiet = \"ran = 4\"\nunix_text = \"unix touch " +
                              home + "/ran-named\"")});
  v->lock(true);
  int index = -1;
  ASSERT_EQ(fnimna("s_go", &index), WD_STRING);
  // The flag is set directly on the record while the shell is locked; getScripts looks for it.
  static_cast<S_VAST*>(getVarByType(index, WD_STRING, nullptr))->flags |= VA_COMMAND_TEXT;
  ASSERT_EQ(fnimna("unix_text", &index), WD_STRING);
  static_cast<S_VAST*>(getVarByType(index, WD_STRING, nullptr))->flags |= VA_COMMAND_TEXT;
  v->unlock(true);
  KivStringVector scripts = v->getScripts();
  // The shell may list other scripts before these, so the two are looked for at the end of the
  // list.
  ASSERT_GE(scripts.size(), 2);
  EXPECT_STREQ(scripts[scripts.size() - 2].c_str(), "s_go");
  EXPECT_STREQ(scripts[scripts.size() - 1].c_str(), "unix_text");

  EXPECT_EQ(call(o, "RunScript", {str("s_quiet")}), "undefined");  // no flag needed
  EXPECT_EQ(call(o, "GetShellVar", {str("ran")}), "{\n \"ran\": 4\n}");
  // A script the gate refuses and a name that does not exist both answer undefined; the page
  // learns of neither by the return value.
  EXPECT_EQ(call(o, "RunScript", {str("unix_text")}), "undefined");
  EXPECT_EQ(call(o, "RunScript", {str("nosuch")}), "undefined");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(exists(home + "/ran-named"));
  EXPECT_NE(errors.find("unix command is disabled in auto startup sctipts"), std::string::npos)
      << errors;
  // A script already running takes no second one.
  v->scriptRunning = true;
  // The call is made while the flag is up, so its text is dropped and not queued: ran keeps the 4
  // from s_quiet.
  call(o, "RunCommands", {str("ran = 9")});
  v->scriptRunning = false;
  EXPECT_EQ(call(o, "GetShellVar", {str("ran")}), "{\n \"ran\": 4\n}");
  table.releaseobject(o);
}

TEST_F(Scriptable, ProjectsThePageNamesComeThroughTheBrowser) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  // A slide number of the old project, to show that opening another one resets it.
  v->currentSlide = 3;
  EXPECT_EQ(call(o, "OpenProject", {str("next.vkb")}), "undefined");
  ASSERT_EQ(requestedUrls, std::vector<std::string>{"next.vkb"});
  EXPECT_EQ(v->currentSlide, 0);
  // The name has been passed to the browser, but no data came, so the viewer waits and nothing
  // counts as read.
  EXPECT_TRUE(v->notReady);
  EXPECT_FALSE(v->projectRead);
  EXPECT_EQ(v->shell->inputDepth, 0);
  EXPECT_EQ(get(o, "projectFile"), "\"next.vkb\"");
  EXPECT_EQ(call(o, "ReloadProject"), "undefined");
  EXPECT_EQ(requestedUrls.size(), 2u);
  EXPECT_EQ(requestedUrls.back(), "next.vkb");
  // Writing the property asks the browser just as OpenProject does.
  EXPECT_TRUE(set(o, "projectFile", str("other.pdb")));
  EXPECT_EQ(requestedUrls.back(), "other.pdb");
  EXPECT_EQ(call(o, "OpenProject", {str("")}), "undefined");
  EXPECT_EQ(requestedUrls.size(), 3u);  // nothing to ask for
  table.releaseobject(o);
}

// A local path the page named is never opened by the viewer itself, also
// when a script has made the viewer ready before any stream came.
TEST_F(Scriptable, ALocalPathThePageNamesIsNeverOpened) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  // The same kind of path, bare and as a file: address. The scheme's length, 0 or 7, gives the two
  // files different names.
  for (std::string scheme : {"", "file://"}) {
    std::string file = home + "/local" + std::to_string(scheme.size()) + ".pdb";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The file exists and holds a valid atom, so a failure to load it cannot be put down to its
    // content.
    std::fputs("HEADER    TEST\nATOM      1  N   ALA A   1       0.000   0.000   0.000\nEND\n", f);
    std::fclose(f);
    std::string name = scheme + file;
    EXPECT_TRUE(set(o, "projectFile", str(name)));
    EXPECT_EQ(requestedUrls.back(), name);
    testing::internal::CaptureStderr();
    call(o, "RunCommands", {str("x = 1")});  // leaves the viewer ready
    v->lock(true);
    // Called by hand, as there is no window to trigger it. The viewer is ready at this point, so
    // this is where it would open a local file.
    v->updateProject();
    v->unlock(true);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(v->notReady) << name;
    EXPECT_TRUE(v->projectMissing) << name;
    // No object in the shell means that nothing of the file was loaded.
    EXPECT_EQ(v->shell->firstObject, nullptr) << name;
    // A plain path is refused by the gate; a file: address is no file name.
    if (scheme.empty()) {
      EXPECT_NE(errors.find("[3251] " + file + ": a script from a web page cannot read this file"),
                std::string::npos)
          << name << ": " << errors;
    }
  }
  table.releaseobject(o);
}

TEST_F(Scriptable, ProjectDataIsReadFromMemory) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  // A single atom is enough for the shell to gain a first object.
  const std::string pdb =
      "HEADER    TEST\nATOM      1  N   ALA A   1       0.000   0.000   0.000\nEND\n";
  // Without a window the bytes wait; the read comes with the next update.
  EXPECT_TRUE(set(o, "projectData", str(pdb)));
  // Data handed over directly does not have to be waited for, unlike a project asked for by name.
  EXPECT_FALSE(v->notReady);
  v->lock(true);
  testing::internal::CaptureStderr();
  v->updateProject();
  testing::internal::GetCapturedStderr();
  v->unlock(true);
  EXPECT_TRUE(v->projectRead);
  ASSERT_NE(v->shell->firstObject, nullptr);
  EXPECT_TRUE(requestedUrls.empty());
  table.releaseobject(o);
}

TEST_F(Scriptable, DuringADownloadEveryCallFails) {
  VekPluginInstance* v = create();
  NPObject* o = objectOf(v);
  ASSERT_NE(o, nullptr);
  // Set by hand to stand for a stream under way; the guard is in the calls of the class record.
  v->downloading = true;
  EXPECT_FALSE(o->_class->hasProperty(o, id("pluginVersion")));
  EXPECT_FALSE(o->_class->hasMethod(o, id("NextSlide")));
  EXPECT_EQ(get(o, "pluginVersion"), "failed");
  EXPECT_FALSE(set(o, "onLoad", str("x()")));
  // The refused write must not have stored its text before failing.
  EXPECT_TRUE(v->onLoadScript.isEmpty());
  EXPECT_EQ(call(o, "RunCommands", {str("i = 1")}), "failed");
  v->downloading = false;
  // An empty answer shows that the refused RunCommands did not run later either: i was not
  // defined.
  EXPECT_EQ(call(o, "GetShellVar", {str("i")}), "");
  table.releaseobject(o);
}

TEST_F(Scriptable, EachRequestHasItsOwnRecordFreedWithItsObject) {
  VekPluginInstance* a = create();
  VekPluginInstance* b = create();
  NPObject* first = objectOf(a);
  NPObject* second = objectOf(a);
  NPObject* other = objectOf(b);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Two objects of one viewer do not share a class record, so releasing one can free its record
  // without touching the other's.
  EXPECT_NE(first->_class, second->_class);
  // The class pointer leads to a larger record that names the instance; this is how a call on an
  // object finds its viewer.
  EXPECT_EQ(static_cast<VekNPClass*>(other->_class)->instance, b);
  EXPECT_EQ(first->_class->structVersion, 1u);
  EXPECT_EQ(a->scriptClasses.size(), 2);
  table.releaseobject(first);
  // Releasing the object takes its record out of the instance's list.
  EXPECT_EQ(a->scriptClasses.size(), 1);
  EXPECT_EQ(get(second, "pluginVersion"), "116");
  // An object the page keeps after the viewer is gone answers false.
  NPP_Destroy(&npps[0], nullptr);
  EXPECT_EQ(get(second, "pluginVersion"), "failed");
  EXPECT_EQ(call(second, "NextSlide"), "failed");
  EXPECT_FALSE(second->_class->hasMethod(second, id("NextSlide")));
  // The object outlived its viewer, so this release must work without the instance.
  table.releaseobject(second);
  EXPECT_EQ(get(other, "pluginVersion"), "116");
  table.releaseobject(other);
  // A browser that makes no object gets none, and no record stays behind.
  table.createobject = [](NPP, NPClass*) -> NPObject* { return nullptr; };
  // A pointer that is not null, so that the null found afterwards must have been written by
  // NPP_GetValue.
  NPObject* none = reinterpret_cast<NPObject*>(1);
  EXPECT_EQ(NPP_GetValue(b->npp, NPPVpluginScriptableNPObject, &none),
            NPERR_OUT_OF_MEMORY_ERROR);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(b->scriptClasses.size(), 0);
}

// Covers both orders of ending: one object is released before its viewer is destroyed, the other
// after.
TEST_F(Scriptable, CreateAndDestroyCyclesWithScripting) {
  for (int round = 0; round < 3; ++round) {
    VekPluginInstance* v = create();
    NPObject* kept = objectOf(v);
    NPObject* dropped = objectOf(v);
    ASSERT_NE(kept, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(call(kept, "RunCommands", {str("r = " + std::to_string(round))}), "undefined");
    testing::internal::GetCapturedStderr();
    // Set through one object and read through the other: both reach the same shell.
    EXPECT_EQ(call(dropped, "GetShellVar", {str("r")}),
              "{\n \"r\": " + std::to_string(round) + "\n}");
    table.releaseobject(dropped);
    NPP_Destroy(&npps.back(), nullptr);  // the page still holds one object
    EXPECT_EQ(call(kept, "GetShellVar", {str("r")}), "failed");
    table.releaseobject(kept);
  }
  // No destroyed viewer may stay in the shared list.
  EXPECT_EQ(VekPluginInterface::windows.size(), 0);
}

// openProject reads a file the local user chose; with two viewers it must
// make its own viewer's GL context current, not leave the other's.
class SwitchRecorder : public VekPluginInstance {
public:
  explicit SwitchRecorder(NPP npp) : VekPluginInstance(npp) {}
  bool switchContext() override {
    // Notes which shell is current at the moment of the switch, before the base class does its
    // work.
    switchedWith.push_back(sh);
    return VekPluginInstance::switchContext();
  }
  // Counts the request and answers an empty name, as if no file had been chosen, so no real dialog
  // can hold up the test.
  KivString getOpenFileName(const KivString&) override {
    ++dialogs;
    return KivString("");
  }
  std::vector<S_VKSHELL_*> switchedWith;
  int dialogs = 0;
};

TEST_F(Scriptable, OpeningAProjectSwitchesToItsOwnContext) {
  // These records are not in npps, so TearDown does not know them; the test ends both viewers
  // itself.
  NPP_t pa = {nullptr, nullptr}, pb = {nullptr, nullptr};
  SwitchRecorder* a = new SwitchRecorder(&pa);
  SwitchRecorder* b = new SwitchRecorder(&pb);
  ASSERT_TRUE(a->makeShell());
  ASSERT_TRUE(b->makeShell());
  std::string file = home + "/mine.pdb";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("HEADER    TEST\nATOM      1  N   ALA A   1       0.000   0.000   0.000\nEND\n", f);
  std::fclose(f);
  // Makes b's shell the current one, so that a's openProject starts with the wrong shell in place.
  b->lock(true);  // the other viewer's work is under way
  testing::internal::CaptureStderr();
  a->openProject(KivString(file.c_str()));
  testing::internal::GetCapturedStderr();
  // openProject has to put back the shell it found, or b's work would go on in a's.
  EXPECT_EQ(sh, b->shell);
  b->unlock(true);
  ASSERT_FALSE(a->switchedWith.empty());
  // The first switch counts: a's shell must be current before a's context is asked for.
  EXPECT_EQ(a->switchedWith.front(), a->shell);
  EXPECT_NE(a->shell->firstObject, nullptr);
  EXPECT_FALSE(a->projectMissing);

  // A name that is no file is missing: no bare name is tried, no dialog asked.
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // home holds a mine.pdb, so a fallback to the bare file name would find it from here and load
  // it.
  ASSERT_EQ(chdir(home.c_str()), 0);
  testing::internal::CaptureStderr();
  b->openProject(KivString((home + "/nosuch/mine.pdb").c_str()));
  testing::internal::GetCapturedStderr();
  // The working directory goes back before the checks, as home is removed at the end.
  ASSERT_EQ(chdir(here), 0);
  EXPECT_TRUE(b->projectMissing);
  EXPECT_EQ(b->shell->firstObject, nullptr);
  EXPECT_EQ(b->dialogs, 0);
  for (SwitchRecorder* v : {a, b}) {
    // shut comes before the delete, while the object is still whole.
    v->shut();
    delete v;
  }
}

}  // namespace scriptable_test
