// The slide commands through the command loop in a shell without a
// window: add and make slide (positions, names, comments, transitions,
// display options, layout slides), store slide, set slide name and
// display, display slide in all its forms with show, reverse and
// wrap-around, and the running show kept per viewer's shell.
#include "graphics/slides/slidecmd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkit.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/builtinimages.h"
#include "graphics/slides/slideshow.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace slidecmd_test {

using testscript::Script;

// The cast is unchecked, so the caller must know that the parray holds slides and that i is below
// its size. An empty slot comes back as null.
VekView* item(S_VAPTAY* p, int i) { return static_cast<VekView*>(p->pt[i]); }

// A slot beyond the end of texts and a slot holding a null string both read "(null)", so a text
// that was not set can be told from one set to "".
std::string text(const VekView* s, int slot) {
  return s->texts.size() > slot && !s->texts[slot].isNull() ? s->texts[slot].c_str() : "(null)";
}

// The slide names of a parray in order, current one marked with '*'.
std::string names(S_VAPTAY* p) {
  std::string n;
  // The test of p sits in the loop condition, so a parray that does not exist gives an empty
  // string.
  for (int i = 0; p && i < p->size; ++i) {
    if (!n.empty()) n += ",";
    // A freed or empty slot prints as "-" and keeps its place, so the position in the result still
    // matches the index in the parray.
    n += item(p, i) ? text(item(p, i), VekView::TextName) : "-";
    if (item(p, i) && (item(p, i)->flags & SLIDE_CURRENT)) n += "*";
  }
  return n;
}

// The lookup goes through the current shell: after sh is switched the same name may give another
// parray or none. The pointer leads into that shell's own table and is not a copy.
S_VAPTAY* parray(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_PARRAY ? &sh->vaptay[index] : nullptr;
}

// Fixture for scripts that act on slides. Warnings and infos are switched on because many expected
// texts are " Warning>" and " Info>" lines; a test that wants bare output turns l_info off again
// for itself.
class SlideCmdTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the shell's variables are touched.
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 1);
  }
  void TearDown() override {
    // A test may end with its show still running, so the show is ended before the base class tears
    // down. TearDown also runs after a failed SetUp, hence the test of sh.
    if (sh) slideshow_exit();
    ScriptTest::TearDown();
  }
  // Looked up afresh on each call, so it follows sh and gives null while the shell has no such
  // parray.
  S_VAPTAY* show() { return parray("slideshow.slides"); }
  // A slide parray of slides named as given, each with views shown under
  // the names listed after '=' ("s1=a,b").
  S_VAPTAY* deck(const char* name, std::initializer_list<const char*> slides) {
    // Stays null until the first spec has made the parray; an empty list therefore returns null.
    S_VAPTAY* p = nullptr;
    for (const char* spec : slides) {
      VekView* s = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
      std::string t(spec);
      // For "s2=mol,zz" eq is 2 and the name is "s2". Without '=' eq is npos: substr then takes
      // the whole spec as the name and the loop over views does not run.
      size_t eq = t.find('=');
      // The vector gets its full size first, because the name is then written into slot 0 by
      // index.
      s->texts = KivStringVector(VekView::TextsSize);
      s->texts.r(0) = KivString(t.substr(0, eq).c_str());
      // at stands on the separator before the next view name. In "s2=mol,zz" it starts at 2 and
      // the comma is found at 6, giving "mol"; from 6 no further comma is found, so the rest,
      // "zz", is taken and at becomes npos, which ends the loop.
      for (size_t at = eq; at != std::string::npos && at < t.size();) {
        size_t end = t.find(',', at + 1);
        std::string v = t.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        // Any kind of view would serve here, since the tests that use these views look them up by
        // name.
        VkobjView_Map* m = new VkobjView_Map();
        m->mapDisplay = 0x800;
        s->objectViews.add(KivString(v.c_str()), VkobjViewRef(m), false);
        at = end;
      }
      if (!p) {
        // The first slide creates the parray, as makeShellParray1 takes one item; the later slides
        // are appended to it below.
        unsigned int index = makeShellParray1(s, PT_SLIDE, KivString(name), 0);
        EXPECT_NE(index, static_cast<unsigned int>(-1));
        p = &sh->vaptay[index];
      } else {
        // The pointer block grows by one and may move, so p->pt must be read again after this. The
        // size is raised when the new slot is filled, so it does not count an unset pointer.
        EXPECT_NE(NRENEW(p->pt, void*, p->size + 1), nullptr);
        p->pt[p->size++] = s;
      }
    }
    return p;
  }
};

// The rows form one sequence, each starting from the show the row before left. Positions run from
// 1 to one past the last slide, so two slides allow [1,3]; 0 appends. A new slide becomes the
// current one, while a refused position changes neither the slides nor the mark.
TEST_F(SlideCmdTest, AddSlidePositionsAndNames) {
  const struct {
    const char* command;
    const char* names;
    const char* reported;
  } cases[] = {
      {"add slide\n", "Slide 1*", nullptr},
      // Names take the first free number, not the position.
      {"add slide 1\n", "Slide 2*,Slide 1", nullptr},
      {"add slide 5\n", "Slide 2*,Slide 1",
       " Error> [3957] index 5 out of permitted range [1,3] in current slideshow 'slideshow.slides'. Syntax:\n add "
       "slide [gui]"},
      {"add slide 0 \"t\"\n", "Slide 2,Slide 1,t*", nullptr},
      {"add slide 3 name=\"n\"\n", "Slide 2,Slide 1,n*,t", nullptr},
      // The plain string wins over name=, which is then left unread; an
      // empty one falls back to it.
      {"add slide \"plain\" name=\"named\"\n", "Slide 2,Slide 1,n,t,plain*", "redundant option"},
      {"add slide \"\" name=\"named\"\n", "Slide 2,Slide 1,n,t,plain,named*", nullptr},
      {"add slide -1\n", "Slide 2,Slide 1,n,t,plain,named*", "[3957] index -1 out of permitted range [1,7]"},
      {"make slide\n", "Slide 2,Slide 1,n,t,plain,named,Slide 3*", nullptr},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(names(show()), c.names) << c.command;
    // A null entry demands that nothing at all was reported; otherwise a fragment of the message
    // is enough.
    if (c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    else
      EXPECT_EQ(reported, "") << c.command;
  }
  static const Script scripts[] = {
      {"print slideshow.slides\n", "Slide 2 Slide 1 n t plain named Slide 3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Texts and display options must land in the slide's own slots. The expected masks come from
// modifyDisplayMode itself, so this checks which starting mask and option string are used, not the
// single bits.
TEST_F(SlideCmdTest, AddSlideCommentTransitionAndDisplayOptions) {
  run("add slide \"a\" comment=\"why\" smooth=\"move=200;blend=300\" display=\"mol\"\n");
  EXPECT_EQ(reported, "");
  VekView* a = item(show(), 0);
  EXPECT_EQ(text(a, VekView::TextComment), "why");
  EXPECT_EQ(text(a, VekView::TextTransition), "move=200;blend=300");
  EXPECT_EQ(a->restoreMask, VekView::modifyDisplayMode(0xFFFFFFFFu, KivString("mol")));
  // A bad transition warns once and leaves the text empty; the default
  // display options take away the layout.
  run("add slide \"t\" smooth=jump\n");
  // Compared as a whole, so a second warning would fail the test.
  EXPECT_EQ(reported, " Warning> error parsing transition effects.\n");
  VekView* t = item(show(), 1);
  EXPECT_EQ(text(t, VekView::TextName), "t");
  EXPECT_EQ(text(t, VekView::TextTransition), "(null)");
  EXPECT_EQ(text(t, VekView::TextComment), "(null)");
  EXPECT_EQ(t->restoreMask, VekView::modifyDisplayMode(0xFFFFFFFFu, KivString("-layout")));
  // A slide without smooth must stay silent: the bad transition before it leaves nothing behind.
  run("add slide \"u\"\n");
  EXPECT_EQ(reported, "");
}

// The word gui sends the slide to layouts.slides instead of the show. Numbering is per parray, so
// it is "Slide 1" although the show already has a slide of that name.
TEST_F(SlideCmdTest, AddSlideGuiMakesTheLayoutSet) {
  run("add slide\nadd slide gui\n");
  EXPECT_EQ(reported, "");
  S_VAPTAY* layouts = parray("layouts.slides");
  ASSERT_NE(layouts, nullptr);
  EXPECT_EQ(names(layouts), "Slide 1*");
  // The show stays current; its slide lost the current flag.
  EXPECT_EQ(slideshow_find_current(), show());
  EXPECT_EQ(names(show()), "Slide 1");
}

TEST_F(SlideCmdTest, StoreSlide) {
  static const Script scripts[] = {
      {"store slide\n", "", " Error> [3964] no pptay found. Not allowed. Syntax:\n  store conf"},
      {"add slide \"a\"\nadd slide \"b\"\nstore slide\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // The current slide is captured into, its name kept.
  EXPECT_EQ(names(show()), "a,b*");
  // An empty current show stores nothing and says nothing.
  S_VAPTAY* p = show();
  // The slides are freed but the parray stays in the shell, so this differs from the first script,
  // where no parray exists and error 3964 is given.
  for (int i = 0; i < p->size; ++i) freeParrayItem(p, i);
  run("store slide\n");
  EXPECT_EQ(reported, "");
}

// The rows work on one deck in turn. For "mol" to "zz", s1 is renamed, s2 is refused because it
// has a "zz" already, and s3 has no "mol": one renamed and one refused, both counted against all 3
// slides. The later rows leave out one argument at a time.
TEST_F(SlideCmdTest, SetSlideNameCounts) {
  deck("deck", {"s1=mol", "s2=mol,zz", "s3=other"});
  static const Script scripts[] = {
      // One slide holds both names, one neither.
      {"set slide deck name \"mol\" \"zz\"\n", " Info> item renamed in 1 of 3 slides.\n",
       " Error> 1 of 3 slides already contain an item 'zz'\n"},
      {"set slide deck name \"other\" \"o2\"\n", " Info> item renamed in 1 of 3 slides.\n", nullptr},
      {"set slide deck name \"none\" \"n2\"\n", " Info> item renamed in 0 of 3 slides.\n", nullptr},
      {"set slide name \"a\" \"b\"\n", "", " slide array not specified. Syntax:\n set slide <slideArr> name"},
      {"set slide deck name\n", "", " not specified what to rename. Syntax:"},
      {"set slide deck name \"a\"\n", "", " not specified by what to rename. Syntax:"},
      {"set slide deck\n", "", " Error> Syntax:\n set slide <slideArr> name <s_itemname> <s_by>\n"},
  };
  CHECK_SCRIPTS(scripts);
  VekView* s1 = item(parray("deck"), 0);
  EXPECT_TRUE(s1->nameUsedInSlide(KivString("zz")));
  EXPECT_FALSE(s1->objectViews.find(KivString("mol")));
  EXPECT_TRUE(item(parray("deck"), 1)->nameUsedInSlide(KivString("mol")));  // kept: zz was there
  EXPECT_TRUE(item(parray("deck"), 2)->nameUsedInSlide(KivString("o2")));
}

// The name pics does resolve to a parray, but its items are images, so the command must refuse it
// as if no slide array were given instead of treating the items as slides.
TEST_F(SlideCmdTest, SetSlideOnAnotherKindOfParray) {
  KivImage* image = static_cast<KivImage*>(pitem_make_default(PT_IMAGE));
  ASSERT_NE(makeShellParray1(image, PT_IMAGE, KivString("pics"), 0), static_cast<unsigned int>(-1));
  static const Script scripts[] = {
      {"set slide pics name \"a\" \"b\"\n", "", " slide array not specified. "},
      {"set slide pics display \"mol\"\n", "", " slide array not specified. "},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SlideCmdTest, SetSlideDisplayOptions) {
  S_VAPTAY* p = deck("deck", {"s1", "s2"});
  // The two slides start with different masks, so that replacing the mask and changing it give
  // different results below.
  item(p, 1)->restoreMask = 0x1;
  const unsigned int mol = VekView::modifyDisplayMode(0, KivString("mol"));
  static const Script scripts[] = {
      {"set slide deck display \"mol\"\n", " Info> display options in 2 slides updated.\n", nullptr},
      {"set slide deck display\n", "", " display options not specified. "},
  };
  // The second command fails for want of options, and the checks after it show that it left the
  // masks alone.
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(item(p, 0)->restoreMask, mol);
  EXPECT_EQ(item(p, 1)->restoreMask, mol);
  item(p, 1)->restoreMask = 0x1;
  // Without add the mask is built from 0 and both slides end up equal. With add each slide's own
  // mask is the start, so the first keeps its mol bits and the second its 0x1.
  run("set slide deck display add \"grob\"\n");
  EXPECT_EQ(item(p, 0)->restoreMask, VekView::modifyDisplayMode(mol, KivString("grob")));
  EXPECT_EQ(item(p, 1)->restoreMask, VekView::modifyDisplayMode(0x1, KivString("grob")));
}

// Covers stepping and the ways of choosing a slide: by number, by index, by name and through a
// named parray. The rows depend on one another, since a plain step starts from the slide shown
// last.
TEST_F(SlideCmdTest, DisplaySlideSteps) {
  run("add slide \"a\"\nadd slide \"b\"\nadd slide \"c\"\n");
  // The last slide added, c, is current at this point. Going back to b lets the first step reach c
  // and the second wrap to a.
  slide_make_current(item(show(), 1));
  const struct {
    const char* command;
    const char* names;
  } cases[] = {
      {"display slide\n", "a,b,c*"},
      {"display slide\n", "a*,b,c"},  // wrap-around
      {"display slide 0\n", "a,b*,c"},
      {"display slide 3\n", "a,b,c*"},
      {"display slide index=1\n", "a*,b,c"},
      {"display slide index=\"b\"\n", "a,b*,c"},
      {"display slide reverse\n", "a*,b,c"},
      {"display slide reverse\n", "a,b,c*"},  // back past the first
      {"display slide smooth\n", "a*,b,c"},
      {"display slide smooth=\"move=10\" 2 view\n", "a,b*,c"},
      {"display slide=slideshow.slides 1\n", "a*,b,c"},
      {"display slide=slideshow 3\n", "a,b,c*"},  // the table's slide column
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(names(show()), c.names) << c.command;
  }
  static const Script scripts[] = {
      {"display slide 4\n", "", " Error> [3946] slide index out of range. \n\n display slide [show]"},
      {"display slide index=\"nope\"\n", "", " Error> slide 'nope' not found in slideshow 'slideshow.slides'\n"},
      {"display slide smooth=-5\n", "", " Error> [3961] negative transition time -5. Not allowed. \n"},
      {"display slide smooth=\"spin\" 1\n", "", " Warning> transition effects string parsing error.\n"},
  };
  // c is current before these scripts. The first three are refused and show nothing; the bad
  // transition only warns, and slide 1 is still shown.
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(names(show()), "a*,b,c");  // only the last one showed a slide
}

TEST_F(SlideCmdTest, DisplayOfASlideParray) {
  S_VAPTAY* p = deck("deck", {"d1", "d2"});
  run("add slide \"a\"\n");
  run("display deck 2\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(names(p), "d1,d2*");
  // Showing made the parray the current show.
  EXPECT_EQ(slideshow_find_current(), p);
  // No parray is named here, so the step is taken in deck, the current show, and wraps from d2 to
  // d1; slideshow.slides is not touched.
  run("display slide\n");
  EXPECT_EQ(names(p), "d1*,d2");
  // An empty slide parray: nothing shown, the syntax only for words left.
  for (int i = 0; i < p->size; ++i) freeParrayItem(p, i);
  // The items are freed first, then the count is cleared, so that no command reads the freed
  // slots.
  p->size = 0;
  static const Script scripts[] = {
      {"display deck\n", "", ""},
      {"display deck \"mol\"\n", "", " Error>  \n\n display slide [show]"},
  };
  // These scripts are run by hand so that text written to the process's stderr is caught along
  // with the shell's own err stream. In this table "" means that nothing may be reported, and the
  // entry must not be null because it is dereferenced.
  for (const Script& s : scripts) {
    ASSERT_EQ(oecmbf(msncpy(s.text, -1), 0), 1);
    testing::internal::CaptureStderr();
    vkEnterLoop(0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    // Drained and dropped, so that one row's output does not stay in the stream for the next.
    testshell::drain(out);
    if (*s.reported)
      EXPECT_NE(reported.find(s.reported), std::string::npos) << s.text << reported;
    else
      EXPECT_EQ(reported, "") << s.text;
  }
}

// The slides of a show read in expressions: Name lists them, an element
// is a copy that names the same slide, and the show is left as it was.
TEST_F(SlideCmdTest, SlidesInExpressions) {
  S_VAPTAY* p = deck("deck", {"d1", "d2", "d3"});
  // Keeps Info lines out of the printed text that the scripts compare.
  setLogical("l_info", 0);
  // A list index keeps its order and its repeats: {2,1} gives d2 d1 and {1,1,1} gives three items.
  // An upper bound of 0 means up to the end, so [2:0] gives d2 d3.
  const Script scripts[] = {
      {"print Name(deck)\n", "d1 d2 d3 \n", nullptr},
      {"print Name(deck[3]) Name(deck[{2,1}]) Name(deck[2:0])\n", "d3 d2 d1 d2 d3 \n", nullptr},
      {"print Nof(deck[{1,1,1}])\n", "3 \n", nullptr},
      {"print deck[4]\n", "", "[2191] index 4 of array deck out of range [1:3]"},
      {"add slide\nprint Name(slideshow.slides) Name(slideshow.slides[1])\n", "Slide 1 Slide 1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(names(p), "d1,d2,d3");
}

TEST_F(SlideCmdTest, SlideShowsRunAndEnd) {
  static const Script refusals[] = {
      {"display slide\n", "", " Error> [3955] No candidate slides to show. \n"},
      {"display slide show\n", "", " Error> [3953] No slideshow is running. \n"},
  };
  CHECK_SCRIPTS(refusals);
  // c is current after the three adds, yet starting the show goes to a: a show begins at its first
  // slide.
  run("add slide \"a\"\nadd slide \"b\"\nadd slide \"c\"\ndisplay slide show\n");
  EXPECT_TRUE(slideshow_is_running());
  EXPECT_EQ(names(show()), "a*,b,c");
  // Each further show command advances one slide: b, c and then a again. The reverse step after
  // that goes from a back to c.
  run("display slide show\ndisplay slide show\ndisplay slide show\n");
  EXPECT_EQ(names(show()), "a*,b,c");  // wrapped
  run("display slide show reverse\n");
  EXPECT_EQ(names(show()), "a,b,c*");
  static const Script running[] = {
      {"display slide 1\n", "", " Error> [3954] operation not permitted in slideshow mode. Use slideshow commands. "},
  };
  CHECK_SCRIPTS(running);
  run("undisplay slide show\n");
  EXPECT_EQ(reported, "");
  EXPECT_FALSE(slideshow_is_running());
  // The same command that was refused with 3954 while the show ran must work again once it has
  // been ended.
  run("display slide 1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(names(show()), "a*,b,c");
  // A page's long transition is capped in a viewer; here it just shows.
  run("display slide smooth=600000\n");
  EXPECT_EQ(names(show()), "a,b*,c");
}

// Each viewer has a shell of its own: a show running in one never makes
// the other refuse single slides.
TEST_F(SlideCmdTest, TheRunningShowBelongsToItsViewer) {
  run("add slide \"a\"\nadd slide \"b\"\ndisplay slide show\n");
  ASSERT_TRUE(slideshow_is_running());
  // sh is the global that the commands and slideshow_is_running work on. Both shells are kept here
  // because the test changes viewer by assigning sh.
  S_VKSHELL_* first = sh;
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  S_VKSHELL_* second = sh;
  // y is current after the adds, so the plain step wraps to x. It would be refused with 3954 if
  // the first shell's running show counted here.
  run("add slide \"x\"\nadd slide \"y\"\ndisplay slide\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(names(show()), "x*,y");
  EXPECT_FALSE(slideshow_is_running());
  sh = first;
  EXPECT_TRUE(slideshow_is_running());
  static const Script running[] = {
      {"display slide\n", "", "[3954]"},
  };
  CHECK_SCRIPTS(running);
  // deleteShell takes no argument and works on sh, so the second shell must be current before the
  // call. Afterwards sh has to point to the first again, because TearDown ends the show there.
  sh = second;
  deleteShell();
  sh = first;
}

// pitem_as_bin hands over a buffer that is freed here. The length is passed along because the
// bytes may contain zeros; a null buffer gives an empty string.
std::string itemBytes(int kind, const void* item) {
  unsigned int length = 0;
  char* b = pitem_as_bin(kind, item, &length, 0);
  std::string out(b ? b : "", b ? length : 0);
  std::free(b);
  return out;
}

// A parray record body of the items' bytes.
vkbbuilder::Body parrayBody(int kind, const std::string* items, int n) {
  vkbbuilder::Body body;
  body.i4(0).i4(n).i4(kind);
  for (int i = 0; i < n; ++i) body.i4(static_cast<long long>(items[i].size())).raw(items[i]);
  return body;
}

// A downloaded project: ubiquitin, two slides of it (the second hides it)
// and an album of two pictures, read and worked on by the slide commands.
TEST_F(SlideCmdTest, CommandsOnAReadProject) {
  // The test data is found through this environment variable, so the test fails at once where it
  // is not set.
  const char* src = std::getenv("VKB_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  run(("read pdb \"" + std::string(src) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  OBinStream object;
  // The molecule is turned into bytes now because the shell's objects are deleted before the
  // project is read back.
  ASSERT_TRUE(VekMolob::writeBinary(&object, sh->cuob, 0, 1, 0, nullptr));
  std::string slides[2];
  for (int i = 0; i < 2; ++i) {
    VekView s;
    s.texts = KivStringVector(VekView::TextsSize);
    s.texts.r(VekView::TextName) = KivString(i ? "hidden" : "shown");
    int atoms = 0, residues = 0;
    // The display vectors need one entry per atom and per residue of the object, so both are
    // counted from it. The printed deck later shows the same counts, 683 and 157.
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) atoms++;
    for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) residues++;
    VkobjView_Molob* v = new VkobjView_Molob();
    v->atomCount = atoms;
    v->residueCount = residues;
    v->stackFrame = -1;
    v->atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(atoms, i ? 0u : 0x8u), 1);
    v->residueDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(residues, 0u), 1);
    // The view is filed under the object's name; that link is what the rename to "zz" breaks
    // further down.
    s.objectViews.add(KivString(sh->cuob->name), VkobjViewRef(v), false);
    // Only the bytes are kept, as the slide itself ends with this turn of the loop.
    slides[i] = itemBytes(PT_SLIDE, &s);
  }
  KivImage image;
  ASSERT_TRUE(image.setImage(KivString(reinterpret_cast<const char*>(logo64png), static_cast<int>(logo64png_size))));
  const std::string images[2] = {itemBytes(PT_IMAGE, &image), itemBytes(PT_IMAGE, &image)};
  vkbbuilder::Project p;
  p.add("1ubi", 37, vkbbuilder::Body().raw(std::string(object.c_str(), static_cast<size_t>(object.length()))));
  p.add("deck", 41, parrayBody(PT_SLIDE, slides, 2));
  p.add("pics", 41, parrayBody(PT_IMAGE, images, 2));
  testshell::writeFile(home + "/p.vkb", p.bytes());
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  // Infos are off while the project is read and on again afterwards, since the scripts below
  // expect Info lines.
  setLogical("l_info", 0);
  run(("read binary \"" + home + "/p.vkb\"\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  setLogical("l_info", 1);
  // The order matters. Renaming "1ubi" to "zz" in both slides leaves no slide that refers to the
  // object, so delete compress finds it unused and removes it. Without the rename the object would
  // still be in use.
  static const Script scripts[] = {
      {"display deck 2\nprint deck\n", "shown; object: 1ubi[at=683,re=157] hidden; object: 1ubi[at=683,re=157] \n",
       nullptr},
      {"set background image pics full\n", "", nullptr},
      {"set slide deck name \"1ubi\" \"zz\"\n", " Info> item renamed in 2 of 2 slides.\n", nullptr},
      {"delete compress\n",
       " Info> compressing workspace: removing all objects not used in slides \n"
       " Info> 1 unused objects/variables deleted. a_1ubi.\n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(names(parray("deck")), "shown,hidden*");
  EXPECT_EQ(sh->firstObject, nullptr);
  S_VAPTAY* pics = parray("pics");
  ASSERT_NE(pics, nullptr);
  // Given the whole album, the command marks its first image.
  EXPECT_EQ(static_cast<KivImage*>(pics->pt[0])->byteFields[0], 2);
  // The album's second image, selected by its place, joins the first one
  // and leaves again on its own.
  auto mark = [&](int i) {
    const KivImage* image = static_cast<const KivImage*>(pics->pt[i]);
    // An image whose byteFields are empty reads as 0, so one without a mark and one switched off
    // count as the same.
    return image->byteFields.size() ? image->byteFields[0] : 0;
  };
  // With add the first image keeps its mark 2 while the second gets 8; switching pics[2] off then
  // clears the second alone.
  run("set background image pics[2] exact center add\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(mark(0), 2);
  EXPECT_EQ(mark(1), 8);
  run("set background image pics[2] off\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(mark(0), 2);
  EXPECT_EQ(mark(1), 0);
}

}  // namespace slidecmd_test
