// The host program's own parts without a display: its command line, file:
// addresses and private copies, the browser-function table with identifiers
// and objects, page-script parsing, and stream delivery against a fake
// plug-in table.
#include "tools/host/browser.h"
#include "tools/host/fetch.h"
#include "tools/host/options.h"
#include "tools/host/page.h"
#include "tools/host/streams.h"
#include "tests/removetree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace hostparts_test {

// The pointers refer into the strings of words, so words must outlive the result and must not be
// changed in size while it is used. It is taken by non-const reference because argv entries are
// writable char*. No null pointer is appended, so callers pass the count from size().
std::vector<char*> argvOf(std::vector<std::string>& words) {
  std::vector<char*> v;
  for (auto& w : words) v.push_back(&w[0]);
  return v;
}

TEST(HostArgs, AcceptsOptionsAndAttributesInOrder) {
  std::vector<std::string> words = {"vkb-host", "--plugin", "/x/lib.so", "--snapshot",
                                    "o.png",    "--after",  "1500",      "src=a b.pdb",
                                    "width=200", "--page",  "p.txt",     "note=x=y",
                                    "--origin", "site"};
  auto argv = argvOf(words);
  HostOptions o;
  std::string err;
  ASSERT_TRUE(parseHostArgs(static_cast<int>(argv.size()), argv.data(), &o, &err)) << err;
  EXPECT_EQ(o.pluginPath, "/x/lib.so");
  EXPECT_EQ(o.snapshotPath, "o.png");
  EXPECT_EQ(o.afterMs, 1500);
  EXPECT_EQ(o.pagePath, "p.txt");
  EXPECT_EQ(o.originDir, "site");
  // Attributes keep their command-line order even with options between them, and each word is
  // split at its first '=' only: "note=x=y" gives the name "note" and the value "x=y". A blank
  // inside a word stays in the value.
  HostAttributes want = {{"src", "a b.pdb"}, {"width", "200"}, {"note", "x=y"}};
  EXPECT_EQ(o.attributes, want);
}

TEST(HostArgs, RefusesMalformedCommandLines) {
  // --after and --snapshot are accepted only as a pair, so each appears alone here as a refused
  // row. The rows with "12x" and "-5" do carry --snapshot, which leaves the number as the one
  // thing wrong with them.
  const std::vector<std::vector<std::string>> bad = {
      {"vkb-host", "--bogus", "1"},          {"vkb-host", "--plugin"},
      {"vkb-host", "--after", "12x", "--snapshot", "o.png"},
      {"vkb-host", "--after", "-5", "--snapshot", "o.png"},
      {"vkb-host", "--snapshot", "o.png"},   {"vkb-host", "--after", "10"},
      {"vkb-host", "noequals"},              {"vkb-host", "=value"},
      {"vkb-host", "--origin"},
  };
  // Each row is copied because argvOf needs strings it can point into for writing, and the table
  // is const.
  for (auto words : bad) {
    auto argv = argvOf(words);
    HostOptions o;
    std::string err;
    EXPECT_FALSE(parseHostArgs(static_cast<int>(argv.size()), argv.data(), &o, &err))
        << words[1];
    EXPECT_FALSE(err.empty());
  }
}

TEST(HostArgs, ElementSizeFromAttributes) {
  // The fallback size is 320 by 240. Zero, negative, non-numeric and oversized values fall back to
  // it rather than being clamped, so 99999 gives 240 and not some upper limit. Attribute names are
  // matched with their case, so "Width" is ignored.
  struct Case {
    HostAttributes attrs;
    int w, h;
  } cases[] = {
      {{}, 320, 240},
      {{{"width", "160"}, {"height", "120"}}, 160, 120},
      {{{"width", "0"}, {"height", "-4"}}, 320, 240},
      {{{"width", "50%"}, {"height", "99999"}}, 320, 240},
      {{{"Width", "100"}}, 320, 240},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    elementSize(c.attrs, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(HostFetch, FileAddressesBecomePaths) {
  // The scheme is matched without regard to case, and the host part must be empty or "localhost".
  // Query and fragment are cut off, so "/tmp/x?query#frag" becomes "/tmp/x". A valid escape such
  // as %20 is decoded, while a malformed or truncated one ("%zz", "%2") stays in the path as
  // written instead of failing the call.
  struct Case {
    const char* url;
    bool ok;
    const char* path;
  } cases[] = {
      {"file:///tmp/a.pdb", true, "/tmp/a.pdb"},
      {"file://localhost/tmp/a.pdb", true, "/tmp/a.pdb"},
      {"file:/tmp/a%20b.pdb", true, "/tmp/a b.pdb"},
      {"FILE:///tmp/x?query#frag", true, "/tmp/x"},
      {"file:///tmp/bad%zzescape", true, "/tmp/bad%zzescape"},
      {"file:///tmp/end%2", true, "/tmp/end%2"},
      {"/abs/path.vkb", true, "/abs/path.vkb"},
      {"http://example.invalid/a.pdb", false, ""},
      {"file://otherhost/a.pdb", false, ""},
      {"file:relative", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string path;
    EXPECT_EQ(urlToPath(c.url, &path), c.ok) << c.url;
    // The path is compared only on success; what a refused address leaves in it is not part of the
    // contract tested here.
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.url;
    }
  }
  // A bare relative path is accepted and made absolute, unlike "file:relative" above. Just the
  // leading slash and the tail are checked, so the test does not depend on the folder in front of
  // them.
  std::string rel;
  ASSERT_TRUE(urlToPath("examples/ala.pdb", &rel));
  EXPECT_EQ(rel.front(), '/');
  EXPECT_NE(rel.find("/examples/ala.pdb"), std::string::npos);
  EXPECT_EQ(pathToUrl("/tmp/a.pdb"), "file:///tmp/a.pdb");
}

TEST(HostFetch, ReadsWholeFilesAndReportsMissingOnes) {
  std::string bytes;
  ASSERT_EQ(readWholeFile(VKB_SOURCE_DIR "/examples/ala.pdb", &bytes), 0);
  EXPECT_NE(bytes.find("\nATOM"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');
  // A failed read must leave the caller's string alone. The same string goes through both
  // failures, a missing file and a folder, and still has its first value afterwards.
  std::string untouched = "kept";
  EXPECT_EQ(readWholeFile(VKB_SOURCE_DIR "/examples/no-such-file.pdb", &untouched), 11);
  EXPECT_EQ(readWholeFile(VKB_SOURCE_DIR "/examples", &untouched), 11);
  EXPECT_EQ(untouched, "kept");
}

TEST(HostFetch, PrivateCopyIsANewOwnerOnlyFile) {
  std::string dir = testing::TempDir() + "hostcopyXXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs the string's own writable buffer.
  // After the call, dir holds the real folder name.
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  setenv("TMPDIR", dir.c_str(), 1);
  // The explicit length keeps the embedded NUL: five bytes are stored, where a plain C string
  // would end after "a". Reading the copy back then shows that nothing is cut at the NUL.
  std::string data("a\0b\nc", 5);
  std::string a = writePrivateCopy(data), b = writePrivateCopy(data);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.compare(0, dir.size(), dir), 0);
  struct stat st;
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  // Only the owner may read or write the copy; the mask drops the file-type bits that st_mode also
  // carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string back;
  ASSERT_EQ(readWholeFile(a, &back), 0);
  EXPECT_EQ(back, data);
  // Both copies belong to the caller and must be gone before the rmdir below, which removes only
  // an empty folder.
  unlink(a.c_str());
  unlink(b.c_str());
  // TMPDIR is changed between calls, so this also needs writePrivateCopy to look it up each time.
  // A folder that cannot be written to gives an empty name, which is how failure is reported.
  setenv("TMPDIR", "/nonexistent-dir-for-host-test", 1);
  EXPECT_TRUE(writePrivateCopy(data).empty());
  unsetenv("TMPDIR");
  rmdir(dir.c_str());
}

TEST(HostBrowser, TableHasTheSizeVersionAndEveryEntry) {
  NPNetscapeFuncs f;
  hostFillBrowserFuncs(&f);
  // With 8-byte pointers the size comes from two 16-bit fields (4 bytes), 4 bytes of padding and
  // 42 function pointers: 8 + 42 * 8 = 344. A table with another number of entries fails here, and
  // the loop below must change with it.
  EXPECT_EQ(f.size, 344);
  // The high byte of version is the major number and the low byte the minor one.
  EXPECT_EQ(f.version >> 8, 0);
  EXPECT_GT(f.version & 0xff, 8);  // new enough for the notify calls
  // The entries lie one after another from geturl on, so the table can be walked as an array of
  // pointers. A null entry would crash a plug-in that calls it without checking.
  void* const* entries = reinterpret_cast<void* const*>(&f.geturl);
  for (int i = 0; i < 42; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;
}

TEST(HostBrowser, IdentifiersAreInterned) {
  NPNetscapeFuncs f;
  hostFillBrowserFuncs(&f);
  NPIdentifier a = f.getstringidentifier("currentSlide");
  // A second buffer with the same text: equal identifiers must come from comparing contents, not
  // the address passed in. Plug-ins rely on this, since they compare identifiers as plain
  // pointers.
  std::string again = "currentSlide";
  EXPECT_EQ(f.getstringidentifier(again.c_str()), a);
  EXPECT_NE(f.getstringidentifier("projectFile"), a);
  EXPECT_EQ(f.getstringidentifier(nullptr), nullptr);
  NPIdentifier seven = f.getintidentifier(7);
  EXPECT_EQ(f.getintidentifier(7), seven);
  EXPECT_NE(seven, a);
  EXPECT_TRUE(f.identifierisstring(a));
  EXPECT_FALSE(f.identifierisstring(seven));
  EXPECT_EQ(f.intfromidentifier(seven), 7);
  // An integer identifier has no text, so the answer is null and there is nothing to free.
  EXPECT_EQ(f.utf8fromidentifier(seven), nullptr);
  // The name is a fresh allocation that the caller owns and must give back through memfree, not
  // free or delete.
  NPUTF8* name = f.utf8fromidentifier(a);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "currentSlide");
  f.memfree(name);
  const NPUTF8* names[] = {"a1", "currentSlide"};
  NPIdentifier ids[2];
  // The batch call shares its table with the single one: a name seen earlier gives its old
  // identifier, and a new one ("a1") can be found again afterwards.
  f.getstringidentifiers(names, 2, ids);
  EXPECT_EQ(ids[1], a);
  EXPECT_EQ(ids[0], f.getstringidentifier("a1"));
}

// Counts calls of deallocateCounted. It is a global because the class callbacks carry no user
// pointer, and the test sets it to zero before use.
int deallocations = 0;
// base must stay the first member: the host handles just an NPObject*, and the casts back to
// CountedObject* work because both share one address.
struct CountedObject {
  NPObject base;
  int payload;
};
// Sets neither the class nor the reference count. The parentheses zero the whole object, so the
// count of 1 seen later must come from createobject.
NPObject* allocateCounted(NPP, NPClass*) {
  CountedObject* o = new CountedObject();
  o->payload = 42;
  return &o->base;
}
// Must delete through the full type, because allocateCounted made a CountedObject with new.
void deallocateCounted(NPObject* o) {
  ++deallocations;
  delete reinterpret_cast<CountedObject*>(o);
}

TEST(HostBrowser, ObjectsAreReferenceCounted) {
  NPNetscapeFuncs f;
  hostFillBrowserFuncs(&f);
  NPClass cls;
  std::memset(&cls, 0, sizeof cls);
  cls.structVersion = NP_CLASS_STRUCT_VERSION;
  cls.allocate = allocateCounted;
  cls.deallocate = deallocateCounted;
  deallocations = 0;
  NPObject* o = f.createobject(nullptr, &cls);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->_class, &cls);
  EXPECT_EQ(o->referenceCount, 1u);
  EXPECT_EQ(reinterpret_cast<CountedObject*>(o)->payload, 42);
  // The count goes 1, then 2 after retain, 1 after release, and 0 when the variant is released.
  // The deallocator must run at that last step and not before.
  EXPECT_EQ(f.retainobject(o), o);
  EXPECT_EQ(o->referenceCount, 2u);
  f.releaseobject(o);
  EXPECT_EQ(deallocations, 0);
  // The variant takes over the remaining reference without a retain. After releasevariantvalue, o
  // is dangling and must not be touched.
  NPVariant v;
  v.type = NPVariantType_Object;
  v.value.objectValue = o;
  f.releasevariantvalue(&v);  // drops the last reference
  EXPECT_EQ(deallocations, 1);
  EXPECT_EQ(v.type, NPVariantType_Void);
  EXPECT_EQ(f.createobject(nullptr, nullptr), nullptr);

  NPClass plain;  // no allocator: the browser's memory holds the object
  std::memset(&plain, 0, sizeof plain);
  NPObject* p = f.createobject(nullptr, &plain);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->referenceCount, 1u);
  f.releaseobject(p);  // freed with memfree; the sanitizer run checks it
  // A call on a null object reports failure instead of dereferencing it, even with the result
  // pointer null.
  EXPECT_FALSE(f.invoke(nullptr, nullptr, nullptr, nullptr, 0, nullptr));
}

TEST(HostBrowser, StringVariantsAreCopiedAndReleased) {
  NPNetscapeFuncs f;
  hostFillBrowserFuncs(&f);
  NPVariant v;
  // The NUL in the middle checks that the variant works by length: all 4 bytes must survive both
  // the copy and the way back through hostVariantText.
  hostMakeStringVariant(std::string("ab\0c", 4), &v);
  EXPECT_EQ(v.type, NPVariantType_String);
  EXPECT_EQ(v.value.stringValue.UTF8Length, 4u);
  EXPECT_EQ(hostVariantText(v), std::string("ab\0c", 4));
  f.releasevariantvalue(&v);
  EXPECT_EQ(v.type, NPVariantType_Void);
  NPVariant n;
  n.type = NPVariantType_Int32;
  n.value.intValue = -3;
  EXPECT_EQ(hostVariantText(n), "-3");
  n.type = NPVariantType_Bool;
  n.value.boolValue = true;
  EXPECT_EQ(hostVariantText(n), "true");
  n.type = NPVariantType_Null;
  EXPECT_EQ(hostVariantText(n), "null");
}

TEST(HostBrowser, AnswersTheValuesAPlugInAsks) {
  NPNetscapeFuncs f;
  hostFillBrowserFuncs(&f);
  // Serves only as an address that can be recognised; no real display is opened, and the host must
  // hand back this very pointer.
  int marker = 0;
  hostSetDisplay(&marker);
  void* display = nullptr;
  EXPECT_EQ(f.getvalue(nullptr, NPNVxDisplay, &display), NPERR_NO_ERROR);
  EXPECT_EQ(display, &marker);
  int32_t toolkit = 0;
  EXPECT_EQ(f.getvalue(nullptr, NPNVToolkit, &toolkit), NPERR_NO_ERROR);
  EXPECT_EQ(toolkit, 2);
  // The other bytes hold a pattern so that a write wider than one byte shows. An int-sized write
  // here would overrun the one-byte variable that a plug-in passes.
  unsigned char xembed[4] = {0, 0xEE, 0xEE, 0xEE};  // only the first byte is written
  EXPECT_EQ(f.getvalue(nullptr, NPNVSupportsXEmbedBool, xembed), NPERR_NO_ERROR);
  EXPECT_EQ(xembed[0], 1);
  EXPECT_EQ(xembed[1], 0xEE);
  EXPECT_EQ(f.getvalue(nullptr, NPNVserviceManager, &display), NPERR_INVALID_PARAM);
  EXPECT_EQ(f.getvalue(nullptr, NPNVToolkit, nullptr), NPERR_INVALID_PARAM);
  // The display pointer is state shared by the whole host, and marker is about to go out of scope.
  hostSetDisplay(nullptr);
  EXPECT_NE(std::string(f.uagent(nullptr)).find("Mozilla/5.0"), std::string::npos);
  // The page's window object, for the plug-in's evaluate calls.
  NPObject* window = nullptr;
  EXPECT_EQ(f.getvalue(nullptr, NPNVWindowNPObject, &window), NPERR_NO_ERROR);
  ASSERT_NE(window, nullptr);
  // The caller receives a reference of its own and must release it, as with createobject.
  EXPECT_EQ(window->referenceCount, 1u);
  f.releaseobject(window);
}

TEST(HostBrowser, EvaluateRecordsTheScript) {
  NPNetscapeFuncs f;
  hostFillBrowserFuncs(&f);
  // The record grows over the whole process, so the test compares against what was there before
  // instead of expecting it to be empty.
  std::string before = hostEvaluatedScripts();
  const char text[] = "onLoaded(1)XXX";
  // "onLoaded(1)" is 11 characters long. The trailing XXX would appear in the output and in the
  // record if the host read up to the NUL instead of using the length.
  NPString script = {text, 11};  // not NUL-terminated at its length
  NPVariant result;
  // Starts as another type, so the Void checked below must have been written by evaluate.
  result.type = NPVariantType_Int32;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(f.evaluate(nullptr, nullptr, &script, &result));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "evaluate: onLoaded(1)\n");
  EXPECT_EQ(result.type, NPVariantType_Void);
  EXPECT_EQ(hostEvaluatedScripts(), before + "onLoaded(1)\n");
  EXPECT_FALSE(f.evaluate(nullptr, nullptr, nullptr, &result));
}

NPP urlNpp = nullptr;
std::string urlSeen, targetSeen;
// Answers with an error code of its own, so the test can tell the handler's result from one made
// up by the host. A null target is stored as "(none)", since a std::string cannot be assigned from
// null.
NPError recordUrl(NPP npp, const char* url, const char* target, bool, void*) {
  urlNpp = npp;
  urlSeen = url;
  targetSeen = target ? target : "(none)";
  return NPERR_FILE_NOT_FOUND;
}

TEST(HostBrowser, GetUrlReachesTheHostsHandler) {
  NPNetscapeFuncs f;
  hostFillBrowserFuncs(&f);
  NPP_t npp = {nullptr, nullptr};
  // Without a handler the request fails with the generic error. Clearing it first keeps the check
  // independent of what ran before.
  hostSetUrlHandler(nullptr);
  EXPECT_EQ(f.geturl(&npp, "a.pdb", nullptr), NPERR_GENERIC_ERROR);
  hostSetUrlHandler(recordUrl);
  EXPECT_EQ(f.geturl(&npp, "a.pdb", nullptr), NPERR_FILE_NOT_FOUND);
  EXPECT_EQ(urlNpp, &npp);
  EXPECT_EQ(urlSeen, "a.pdb");
  EXPECT_EQ(targetSeen, "(none)");
  EXPECT_EQ(f.geturlnotify(&npp, "b.pdb", "_blank", nullptr), NPERR_FILE_NOT_FOUND);
  EXPECT_EQ(targetSeen, "_blank");
  // A null instance and a null URL get their own codes although the handler is still set.
  // recordUrl returns a different one, so these answers come from the host itself.
  EXPECT_EQ(f.geturl(nullptr, "a.pdb", nullptr), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(f.geturl(&npp, nullptr, nullptr), NPERR_INVALID_URL);
  // The handler is shared by the whole process, so it is cleared for later tests.
  hostSetUrlHandler(nullptr);
}

TEST(HostPage, ParsesCommandsAndSkipsComments) {
  std::vector<PageCommand> cmds;
  std::string err;
  ASSERT_TRUE(parsePage("# two viewers\n"
                        "embed width=160 height=120\r\n"
                        "\n"
                        "  wait 250\n"
                        "set currentSlide 2\n"
                        "call OpenProject file:///tmp/a.vkb extra\n"
                        "click -3 40\n"
                        "snapshot out.png 2\n"
                        "destroy 1\n"
                        "list .\n"
                        "quit\n",
                        &cmds, &err))
      << err;
  ASSERT_EQ(cmds.size(), 9u);
  EXPECT_EQ(cmds[0].verb, "embed");
  // The embed line ends in CR LF; an exact match on "height=120" shows that the carriage return
  // does not end up in the last argument.
  EXPECT_EQ(cmds[0].args, (std::vector<std::string>{"width=160", "height=120"}));
  EXPECT_EQ(cmds[0].line, 2);
  EXPECT_EQ(cmds[1].verb, "wait");
  EXPECT_EQ(cmds[1].line, 4);
  EXPECT_EQ(cmds[3].args.size(), 3u);
  EXPECT_EQ(cmds[7].args, std::vector<std::string>{"."});
  EXPECT_EQ(cmds[8].verb, "quit");
}

TEST(HostPage, DragsTakeTimeButtonAndKeys) {
  // The time defaults to 300 and the button to 1. A button can be given only after a time, but key
  // names may follow the coordinates directly, as in the last row. Coordinates may be negative.
  struct Case {
    const char* line;
    int x1, y1, x2, y2, ms, button;
    bool shift, ctrl, alt;
  } cases[] = {
      {"drag 10 20 30 40", 10, 20, 30, 40, 300, 1, false, false, false},
      {"drag -5 0 7 8 120", -5, 0, 7, 8, 120, 1, false, false, false},
      {"drag 1 2 3 4 50 3", 1, 2, 3, 4, 50, 3, false, false, false},
      {"drag 1 2 3 4 50 2 shift alt", 1, 2, 3, 4, 50, 2, true, false, true},
      {"drag 1 2 3 4 ctrl", 1, 2, 3, 4, 300, 1, false, true, false},
  };
  for (const Case& c : cases) {
    std::vector<PageCommand> cmds;
    std::string err;
    ASSERT_TRUE(parsePage(std::string(c.line) + "\n", &cmds, &err)) << c.line << ": " << err;
    ASSERT_EQ(cmds.size(), 1u);
    PageDrag d = pageDrag(cmds[0]);
    EXPECT_EQ(d.x1, c.x1) << c.line;
    EXPECT_EQ(d.y1, c.y1) << c.line;
    EXPECT_EQ(d.x2, c.x2) << c.line;
    EXPECT_EQ(d.y2, c.y2) << c.line;
    EXPECT_EQ(d.ms, c.ms) << c.line;
    EXPECT_EQ(d.button, c.button) << c.line;
    EXPECT_EQ(d.shift, c.shift) << c.line;
    EXPECT_EQ(d.ctrl, c.ctrl) << c.line;
    EXPECT_EQ(d.alt, c.alt) << c.line;
  }
}

TEST(HostPage, ReportsTheFirstBadLine) {
  // Messages are compared in full, so rewording one in the parser means changing it here too.
  // Numbers are judged by their meaning: coordinates may be negative, but a drag time may not, and
  // viewer numbers start at 1.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"embed a=1\nfly 3\n", "line 2: unknown command fly"},
      {"wait\n", "line 1: wait takes milliseconds"},
      {"wait 1.5\n", "line 1: wait takes milliseconds"},
      {"embed width\n", "line 1: not an attribute (name=value): width"},
      {"get\n", "line 1: get takes one property"},
      {"set a\n", "line 1: set takes a property and a value"},
      {"call\n", "line 1: call takes a method"},
      {"move 1\n", "line 1: move takes two coordinates"},
      {"click a b\n", "line 1: click takes two coordinates"},
      {"snapshot\n", "line 1: snapshot takes a file and an optional viewer"},
      {"snapshot a.png 0\n", "line 1: snapshot viewer numbers start at 1"},
      {"destroy 0\n", "line 1: destroy takes a viewer number from 1"},
      {"destroy x\n", "line 1: destroy takes a viewer number from 1"},
      {"list\n", "line 1: list takes one folder"},
      {"list a b\n", "line 1: list takes one folder"},
      {"quit now\n", "line 1: quit takes nothing"},
      {"drag 1 2 3\n", "line 1: drag takes X1 Y1 X2 Y2 [MS] [BUTTON] [shift|ctrl|alt...]"},
      {"drag 1 2 3 x\n", "line 1: drag takes X1 Y1 X2 Y2 [MS] [BUTTON] [shift|ctrl|alt...]"},
      {"drag 1 2 3 4 100 4\n", "line 1: drag buttons are 1, 2 and 3"},
      {"drag 1 2 3 4 100 1 meta\n",
       "line 1: drag takes X1 Y1 X2 Y2 [MS] [BUTTON] [shift|ctrl|alt...]"},
      {"drag 1 2 3 4 -5\n", "line 1: drag takes X1 Y1 X2 Y2 [MS] [BUTTON] [shift|ctrl|alt...]"},
  };
  for (const auto& c : cases) {
    std::vector<PageCommand> cmds;
    std::string err;
    EXPECT_FALSE(parsePage(c.text, &cmds, &err)) << c.text;
    EXPECT_EQ(err, c.error);
  }
}

TEST(HostPage, QuotedWordsHoldBlanksAndEscapes) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
    std::vector<bool> quoted;
  } cases[] = {
      {"call RunCommands \"display xstick a_*.\"", {"RunCommands", "display xstick a_*."},
       {false, true}},
      {"call RunCommands \"a \\\"b\\\" \\\\ c\\nd\"", {"RunCommands", "a \"b\" \\ c\nd"},
       {false, true}},
      {"set onLoad \"\"", {"onLoad", ""}, {false, true}},
      {"call GetShellVar \"6\"\t7", {"GetShellVar", "6", "7"}, {false, true, false}},
      {"set-file projectData a.vkb", {"projectData", "a.vkb"}, {false, false}},
      {"viewer 2", {"2"}, {false}},
  };
  for (const Case& c : cases) {
    std::vector<PageCommand> cmds;
    std::string err;
    ASSERT_TRUE(parsePage(std::string(c.line) + "\n", &cmds, &err)) << c.line << ": " << err;
    ASSERT_EQ(cmds.size(), 1u) << c.line;
    EXPECT_EQ(cmds[0].args, c.args) << c.line;
    EXPECT_EQ(cmds[0].quoted, c.quoted) << c.line;
  }
}

TEST(HostPage, RefusesBadQuotesAndNewVerbsWithoutTheirArguments) {
  // In the second row the backslash escapes what looks like the closing quote, so the word never
  // ends. Other escapes, such as \t, are refused instead of being passed through, and text may not
  // follow a closing quote without a blank.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"call RunCommands \"unix ls\n", "line 1: unterminated quote"},
      {"call RunCommands \"a\\\"\n", "line 1: unterminated quote"},
      {"call RunCommands \"a\\tb\"\n", "line 1: unknown escape in a quoted word"},
      {"call RunCommands \"a\"b\n", "line 1: a quoted word must end at a blank"},
      {"viewer\n", "line 1: viewer takes a viewer number from 1"},
      {"viewer 0\n", "line 1: viewer takes a viewer number from 1"},
      {"viewer two\n", "line 1: viewer takes a viewer number from 1"},
      {"set-file projectData\n", "line 1: set-file takes a property and a file"},
  };
  for (const auto& c : cases) {
    std::vector<PageCommand> cmds;
    std::string err;
    EXPECT_FALSE(parsePage(c.text, &cmds, &err)) << c.text;
    EXPECT_EQ(err, c.error) << c.text;
  }
}

TEST(HostFetch, TheOriginRuleJudgesRealPaths) {
  char tmpl[] = "/tmp/originXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string top = tmpl;
  ASSERT_EQ(mkdir((top + "/site").c_str(), 0700), 0);
  // Each temporary stream is closed at the end of its statement, so the files exist before they
  // are judged.
  std::ofstream(top + "/site/a.pdb") << "x";
  std::ofstream(top + "/secret") << "x";
  ASSERT_EQ(symlink((top + "/secret").c_str(), (top + "/site/link").c_str()), 0);
  std::string origin;
  ASSERT_TRUE(resolveOrigin(top + "/site/../site", &origin));
  // The resolved origin has ".." folded away and ends in a slash. That slash makes a plain prefix
  // comparison tell "/site/" from "/sitex/".
  EXPECT_EQ(origin, top + "/site/");
  EXPECT_FALSE(resolveOrigin(top + "/site/a.pdb", &origin));
  EXPECT_FALSE(resolveOrigin(top + "/none", &origin));
  // Resolved again because the two failing calls above were given the same string, and its content
  // after a failure is not relied on.
  ASSERT_TRUE(resolveOrigin(top + "/site", &origin));
  // The path is judged after links and ".." are resolved, not by its text. The file itself may be
  // missing as long as its folder exists: "missing.pdb" counts as inside, but a file in the
  // missing "nofolder" does not.
  struct Case {
    std::string path;
    bool inside;
  } cases[] = {
      {top + "/site/a.pdb", true},
      {top + "/site/missing.pdb", true},  // inside: the host then reports it missing
      {top + "/site/../secret", false},
      {top + "/site/link", false},        // a link that leads outside
      {top + "/sitex/a.pdb", false},      // a folder whose name only starts alike
      {top + "/secret", false},
      {top + "/site/nofolder/a.pdb", false},
      {"/etc/hostname", false},
  };
  for (const Case& c : cases) EXPECT_EQ(withinOrigin(c.path, origin), c.inside) << c.path;
  // An empty origin means no restriction, so callers must not pass on an empty string after a
  // failed resolveOrigin.
  EXPECT_TRUE(withinOrigin("/etc/hostname", ""));
  ASSERT_TRUE(testfiles::removeTree(top)) << top;
}

// A fake plug-in that records what the host's stream delivery does.
struct StreamLog {
  // What newstream returns; with anything but NPERR_NO_ERROR the stream type is left unset.
  NPError newStreamAnswer = NPERR_NO_ERROR;
  uint16_t typeAnswer = NP_ASFILE;
  std::vector<int32_t> readyAnswers;  // consumed in order; then 1000
  int32_t writeAnswer = -2;           // -2: take everything offered
  std::string received;
  std::vector<int32_t> offsets, lengths;
  std::string file, fileBytes, streamUrl;
  uint32_t streamEnd = 0;
  int destroyed = 0;
  // -1 is none of the NPRES codes, so a reason that was never reported cannot pass for NPRES_DONE,
  // which is 0.
  NPReason destroyReason = -1;
  int notified = 0;
  NPReason notifyReason = -1;
  void* notifyData = nullptr;
  // One letter per call: N newstream, W write, F asfile, D destroystream, U urlnotify. writeready
  // adds none, so polls answered with 0 do not show up here.
  std::string order;
};
// Global because the plug-in table holds plain function pointers; assigning a fresh StreamLog
// starts a new recording.
StreamLog logged;

NPError fakeNewStream(NPP, NPMIMEType type, NPStream* s, NPBool, uint16_t* stype) {
  logged.order += "N";
  logged.streamUrl = s->url;
  logged.streamEnd = s->end;
  EXPECT_STREQ(type, "application/x-orvanta-vkb");
  if (logged.newStreamAnswer == NPERR_NO_ERROR) *stype = logged.typeAnswer;
  return logged.newStreamAnswer;
}
int32_t fakeWriteReady(NPP, NPStream*) {
  if (logged.readyAnswers.empty()) return 1000;
  int32_t r = logged.readyAnswers.front();
  logged.readyAnswers.erase(logged.readyAnswers.begin());
  return r;
}
int32_t fakeWrite(NPP, NPStream*, int32_t offset, int32_t len, void* buf) {
  logged.order += "W";
  // The offered length is recorded apart from the answer, so tests can make the fake take less
  // than offered, more than offered, or fail with -1.
  int32_t take = logged.writeAnswer == -2 ? len : logged.writeAnswer;
  logged.offsets.push_back(offset);
  logged.lengths.push_back(len);
  // An answer above the length offered (the last chunk below) is clamped by
  // the host; only the bytes offered are kept.
  if (take > 0) logged.received.append(static_cast<char*>(buf), static_cast<size_t>(std::min(take, len)));
  return take;
}
void fakeAsFile(NPP, NPStream*, const char* name) {
  logged.order += "F";
  logged.file = name;
  // The bytes must be read during this call, because the file is removed together with the stream.
  readWholeFile(name, &logged.fileBytes);
  struct stat st;
  ASSERT_EQ(stat(name, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
NPError fakeDestroy(NPP, NPStream*, NPReason reason) {
  logged.order += "D";
  ++logged.destroyed;
  logged.destroyReason = reason;
  return NPERR_NO_ERROR;
}
void fakeNotify(NPP, const char*, NPReason reason, void* data) {
  logged.order += "U";
  ++logged.notified;
  logged.notifyReason = reason;
  logged.notifyData = data;
}

NPPluginFuncs fakePlugin() {
  NPPluginFuncs p;
  // Entries not set below stay null, so a fake with fewer functions cannot lead to calls through
  // stray pointers.
  std::memset(&p, 0, sizeof p);
  p.size = sizeof p;
  p.newstream = fakeNewStream;
  p.writeready = fakeWriteReady;
  p.write = fakeWrite;
  p.asfile = fakeAsFile;
  p.destroystream = fakeDestroy;
  p.urlnotify = fakeNotify;
  return p;
}

std::string patterned(size_t n) {
  std::string s(n, '\0');
  // The i / 251 term breaks the 256-byte period of i * 7. Byte 0 is 0, while byte 256 is 1792 + 1,
  // which is 1 modulo 256. A chunk sent from an offset wrong by 256 would therefore not match.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

void runToEnd(HostStream& s) {
  // The limit turns a stream that never finishes into failed expectations instead of a test that
  // hangs.
  for (int i = 0; i < 10000 && s.step(); ++i) {
  }
}

class HostStreams : public testing::Test {
 protected:
  void SetUp() override {
    logged = StreamLog();
    // A folder of its own: the test programs run side by side.
    std::string pattern = testing::TempDir() + "hoststreamsXXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
    setenv("TMPDIR", dir_.c_str(), 1);
    // The host reports on standard output, so it is captured for each test. Every capture needs
    // exactly one matching GetCapturedStdout, which TearDown performs.
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    out_ = testing::internal::GetCapturedStdout();
    unsetenv("TMPDIR");
    // Works only on an empty folder, so streams must have removed their local files by now. Those
    // declared in a test body are destroyed before TearDown runs.
    rmdir(dir_.c_str());
  }
  std::string dir_, out_;
  NPP_t npp_ = {nullptr, nullptr};
};

TEST_F(HostStreams, DeliversInChunksThenAPrivateFile) {
  NPPluginFuncs p = fakePlugin();
  // The first poll gives no write, the next two give 300 and 5000 bytes, and the last offers room
  // for more than the 12000 - 5300 = 6700 bytes left.
  logged.readyAnswers = {0, 300, 5000, 100000};  // not ready, small, mid, more than is left
  std::string data = patterned(12000);
  int tag = 0;
  std::string file;
  {
    HostStream s(&p, &npp_, "file:///x/a.pdb", data, true, &tag);
    runToEnd(s);
    // Copied out so that the path can still be tested after the stream is destroyed at the end of
    // this block.
    file = s.localFile();
    EXPECT_EQ(s.refusal(), 0);
    struct stat st;
    EXPECT_EQ(stat(file.c_str(), &st), 0);  // kept while the stream lives
  }
  struct stat st;
  EXPECT_NE(stat(file.c_str(), &st), 0);  // removed with the stream
  EXPECT_EQ(logged.streamUrl, "file:///x/a.pdb");
  EXPECT_EQ(logged.streamEnd, 12000u);
  EXPECT_EQ(logged.received, data);
  // Each Write carries all that WriteReady accepted (the first answer was 0:
  // no write), the last one the rest.
  EXPECT_EQ(logged.lengths, (std::vector<int32_t>{300, 5000, 6700}));
  EXPECT_EQ(logged.offsets, (std::vector<int32_t>{0, 300, 5300}));
  EXPECT_EQ(logged.fileBytes, data);
  EXPECT_EQ(logged.file, file);
  EXPECT_EQ(logged.file.compare(0, dir_.size(), dir_), 0);
  EXPECT_EQ(logged.order.front(), 'N');
  // The file is handed over before the stream is destroyed, and the URL notification comes last.
  EXPECT_EQ(logged.order.substr(logged.order.size() - 3), "FDU");
  EXPECT_EQ(logged.destroyReason, NPRES_DONE);
  EXPECT_EQ(logged.notifyReason, NPRES_DONE);
  EXPECT_EQ(logged.notifyData, &tag);
}

TEST_F(HostStreams, PartialWritesAreResent) {
  NPPluginFuncs p = fakePlugin();
  logged.writeAnswer = 10;
  std::string data = patterned(95);
  HostStream s(&p, &npp_, "file:///x/b.pdb", data, false, nullptr);
  runToEnd(s);
  EXPECT_EQ(logged.received, data);
  // Ten bytes are taken per call, so 95 bytes need ten writes at offsets 0 to 90. The last one
  // offers 5 bytes but is answered with 10, which must not push the position past the end.
  EXPECT_EQ(logged.offsets.size(), 10u);
  EXPECT_EQ(logged.offsets.back(), 90);
  EXPECT_EQ(logged.notified, 0);
}

TEST_F(HostStreams, ARefusedStreamGetsNoBytes) {
  NPPluginFuncs p = fakePlugin();
  logged.newStreamAnswer = NPERR_NO_DATA;
  HostStream s(&p, &npp_, "file:///x/c.pdb", "ATOM", true, nullptr);
  runToEnd(s);
  EXPECT_EQ(s.refusal(), NPERR_NO_DATA);
  EXPECT_EQ(logged.order, "NU");
  EXPECT_EQ(logged.notifyReason, NPRES_NETWORK_ERR);
  EXPECT_TRUE(s.localFile().empty());
  s.cancel();  // nothing opened: no DestroyStream
  EXPECT_EQ(logged.destroyed, 0);
  // Called by hand because the captured text becomes available only there. SetUp afterwards starts
  // a new capture and folder for the TearDown that the framework still runs. It also resets the
  // log, so the checks on logged have to come first.
  TearDown();
  EXPECT_NE(out_.find("stream refused: file:///x/c.pdb (12)"), std::string::npos);
  SetUp();
}

TEST_F(HostStreams, EndsEarlyOnWriteErrorsAndCancels) {
  NPPluginFuncs p = fakePlugin();
  logged.writeAnswer = -1;
  {
    HostStream s(&p, &npp_, "file:///x/d.pdb", patterned(50), false, nullptr);
    runToEnd(s);
  }
  // A negative answer from write ends the stream at once: no further write and no asfile, but
  // destroystream still runs because newstream had succeeded.
  EXPECT_EQ(logged.order, "NWD");
  EXPECT_EQ(logged.destroyReason, NPRES_NETWORK_ERR);

  logged = StreamLog();
  HostStream s(&p, &npp_, "file:///x/e.pdb", patterned(9000), true, nullptr);
  EXPECT_TRUE(s.step());  // opened
  // writeready answers 1000 by default, so most of the 9000 bytes are still unsent when the stream
  // is cancelled.
  EXPECT_TRUE(s.step());  // one chunk
  s.cancel();
  EXPECT_FALSE(s.step());
  // Cancelling an open stream skips asfile but still sends the notification, since this stream was
  // created with notify set.
  EXPECT_EQ(logged.order, "NWDU");
  EXPECT_EQ(logged.destroyReason, NPRES_USER_BREAK);
  s.cancel();  // a second cancel does nothing
  EXPECT_EQ(logged.destroyed, 1);
}

TEST_F(HostStreams, EmptyAndNormalStreams) {
  NPPluginFuncs p = fakePlugin();
  {
    HostStream s(&p, &npp_, "file:///x/empty", std::string(), false, nullptr);
    runToEnd(s);
  }
  // asfile is still called for an empty stream, with a real file of zero bytes.
  EXPECT_EQ(logged.order, "NFD");  // no Write for no bytes
  EXPECT_TRUE(logged.fileBytes.empty());

  logged = StreamLog();
  logged.typeAnswer = NP_NORMAL;  // no local file wanted
  HostStream s(&p, &npp_, "file:///x/n", patterned(10), false, nullptr);
  runToEnd(s);
  EXPECT_EQ(logged.order, "NWD");
  EXPECT_TRUE(s.localFile().empty());
}

}  // namespace hostparts_test
