// The 3DXML archive and product structure: the link syntax, the
// manifest's root file, the records the root file's listener makes and
// the elements that stop its reading, and the unsupported-feature list.
#include <string>
#include <vector>

#include "tests/graphics/scenes/x3dfixture.h"

namespace x3dproduct_test {

using scenefixture::Member;
using scenefixture::str;

// Each test here builds an archive from in-memory members, lets the import state read it and then
// checks the records left in that state. The import is passed in by the caller, so its records can
// still be examined after the reading has ended, whether it succeeded or stopped early. The text
// shown during the last reading is left in said, which every call overwrites.
class X3dProductTest : public scenefixture::SceneTest {
protected:
  // The import state over an archive of the members, its root file read.
  bool readProduct(x3dfixture::Import& im, const std::vector<Member>& members) {
    const std::string path = zip("p.3dxml", members);
    // A gtest ASSERT returns without a value and so cannot stand in a function that returns bool.
    // A failed open is therefore recorded here and the parsing still runs.
    EXPECT_TRUE(im.expert.archive.open(KivString(path.c_str())));
    // The capture must begin before the parse and be fetched after it, since gtest allows one
    // stdout capture at a time. Both the captured text and the shell's own stream go into said, so
    // a message is found whichever way it was written.
    testing::internal::CaptureStdout();
    const bool ok = im.expert.parseProductStructure();
    said = testing::internal::GetCapturedStdout() + testshell::drain(out);
    return ok;
  }
};

TEST(X3dLink, Syntax) {
  // A null file expects a null file part, while an empty string expects empty text. An id of -1
  // goes with texts that give no number, such as a file name without a hash.
  struct Case {
    const char* text;
    bool representation;
    const char* file;
    int id;
    bool local;
  } cases[] = {
      {"urn:3DXML:Part1.3DRep", true, "Part1.3DRep", -1, false},
      {"urn:3DXML:CATRepImage.3dxml#2", true, "CATRepImage.3dxml", 2, false},
      {"urn:3DXML:CATRepImage.3dxml#2", false, "CATRepImage.3dxml", 2, false},
      {"urn:3DXML:Reference:loc:5", false, nullptr, 5, true},
      {"urn:3DXML:Reference:loc:5", true, nullptr, 5, true},
      {"7", false, nullptr, 7, false},
      {"urn:3DXML:Box.3DRep#abc", true, "Box.3DRep", 0, false},  // letters after the hash read as 0
      {"#12", false, nullptr, 0, false},                         // one hash piece: no leading digit
      {"loc:urn:3DXML:9", false, nullptr, 9, true},              // "loc" anywhere
      {"", false, "", -1, false},
  };
  for (const Case& c : cases) {
    const KivString text(c.text);
    // Both link types are built from every text, but only the one the case selects is checked.
    // "urn:3DXML:CATRepImage.3dxml#2" appears once for each type, since both must split it into
    // the file name and id 2.
    ReferenceLink r(text);
    RepresentationLink p(text);
    // The casts to the common base are needed because the two link types give the conditional
    // expression no common type. The reference binds to the existing object, so nothing is sliced.
    const Link& l = c.representation ? static_cast<const Link&>(p) : static_cast<const Link&>(r);
    EXPECT_EQ(l.id(), c.id) << c.text;
    EXPECT_EQ(l.isLocal(), c.local) << c.text;
    if (c.file) {
      EXPECT_EQ(str(l.file()), c.file) << c.text;
    } else {
      EXPECT_TRUE(l.file().isNull()) << c.text;
    }
  }
  // An assigned link parses again: the copy keeps text and file part.
  ReferenceLink a(KivString("urn:3DXML:a.3dxml#4"));
  EXPECT_EQ(a.id(), 4);
  // This target starts with another id and no file part, so both checks below fail if the
  // assignment leaves any of its old state behind.
  ReferenceLink b(KivString("9"));
  b = a;
  EXPECT_EQ(b.id(), 4);
  EXPECT_EQ(str(b.file()), "a.3dxml");
}

TEST_F(X3dProductTest, ManifestRootFile) {
  struct Case {
    // The cases fix four rules: blanks and line ends around the name are trimmed, a later Root
    // replaces an earlier one, the element name must match in full, and a manifest that is never
    // closed yields no root even though its Root element was complete.
    std::string manifest;
    const char* root;  // null: no root file
  } cases[] = {
      {"<Manifest>\n<Root>\n  Product.3dxml  \n</Root>\n</Manifest>", "Product.3dxml"},
      {"<Manifest><Root>a.3dxml</Root><Root>b.3dxml</Root></Manifest>", "b.3dxml"},  // the last one wins
      {"<Manifest><Rooted>a</Rooted></Manifest>", nullptr},
      {"<Manifest><Root>a.3dxml</Root>", nullptr},  // no closing Manifest
  };
  std::vector<std::pair<std::string, std::vector<Member>>> archives;  // written in one start
  for (const Case& c : cases)
    archives.push_back({"m" + std::to_string(archives.size()) + ".3dxml", {{"Manifest.xml", c.manifest}}});
  // The paths are matched to the cases by position, so they must come back in the order the
  // archives were listed. The names m0.3dxml, m1.3dxml and so on keep the archives from
  // overwriting one another.
  const std::vector<std::string> paths = zipAll(archives);
  for (size_t i = 0; i < paths.size(); i++) {
    const Case& c = cases[i];
    // A fresh import for each manifest keeps a root name found in one case from showing up in the
    // next.
    x3dfixture::Import im;
    ASSERT_TRUE(im.expert.archive.open(KivString(paths[i].c_str())));
    const KivString root = im.expert.archive.rootFileName();
    if (c.root) {
      EXPECT_EQ(str(root), c.root) << c.manifest;
    } else {
      EXPECT_TRUE(root.isNull()) << c.manifest;
    }
  }
  // No manifest at all: the product structure fails without a word.
  x3dfixture::Import im;
  // The archive itself opens and holds a usable product, so the failure comes from the absent
  // manifest alone.
  EXPECT_FALSE(readProduct(im, {{"Product.3dxml", x3dfixture::boxProduct()}}));
  EXPECT_EQ(said, "");
}

TEST_F(X3dProductTest, RecordsOfTheRootFile) {
  x3dfixture::Import im;
  // The instance comes before the reference it is aggregated by; the
  // instance 3 is written twice.
  const std::string body = x3dfixture::instance3D(3, 1, 2, "1 0 0\n0 1 0\t0 0 1 5 6 7") +
                           x3dfixture::instance3D(3, 1, 2, "1 0 0 0 1 0 0 0 1 0 0 0") +
                           "<Reference3D id=\"1\" name=\"Root\"/>\n"
                           "<Instance3D id=\"8\"><IsAggregatedBy> 1 </IsAggregatedBy><IsInstanceOf>urn:3DXML:"
                           "Reference:loc:2</IsInstanceOf><RelativeMatrix>1 0 0 0 1 0 0 0 1 0 0 0</RelativeMatrix>"
                           "</Instance3D>\n"
                           "<ReferenceRep id=\"5\" format=\"TESSELLATED\" associatedFile=\"urn:3DXML:Box.3DRep\"/>\n"
                           "<InstanceRep id=\"6\"><IsAggregatedBy>2</IsAggregatedBy><IsInstanceOf>5</IsInstanceOf>"
                           "</InstanceRep>\n";
  ASSERT_TRUE(readProduct(im, {{"Manifest.xml", x3dfixture::manifest()}, {"Product.3dxml", x3dfixture::product(body, 1)}}))
      << said;
  const Expert3DXML& x = im.expert;
  EXPECT_EQ(x.rootId, 1);
  EXPECT_EQ(str(x.header.Author), "hand");
  EXPECT_EQ(str(x.header.SchemaVersion), "4.0");
  ASSERT_TRUE(x.references.contains(1));
  const Reference3D& root = *x.references.find(1);
  EXPECT_EQ(root.id, 1);
  EXPECT_EQ(str(root.name), "Root");
  // The list gets one entry per instance element, in document order and without removing
  // duplicates. The two elements with id 3 therefore give 3, 3, 8, although only one record of
  // that id remains.
  EXPECT_EQ(scenefixture::values(root.aggregated), (std::vector<int>{3, 3, 8}));
  // Reference 2 exists only by reference.
  ASSERT_TRUE(x.references.contains(2));
  // An id of -1 marks a record made because instances name it, with no Reference3D element of its
  // own. Code that walks the references must expect such entries.
  EXPECT_EQ((*x.references.find(2)).id, -1);
  EXPECT_EQ(scenefixture::values((*x.references.find(2)).instancedBy), (std::vector<int>{3, 3, 8}));
  EXPECT_EQ(scenefixture::values((*x.references.find(2)).aggregated), (std::vector<int>{6}));
  // The second record of id 3 replaced the first.
  EXPECT_EQ(x3dfixture::strs((*x.instances3D.find(3)).relativeMatrix.numbers),
            (std::vector<std::string>{"1", "0", "0", "0", "1", "0", "0", "0", "1", "0", "0", "0"}));
  // The InstanceRep names its target with the bare number 5, without the urn form, and is still
  // attached to that representation reference.
  EXPECT_EQ(scenefixture::values((*x.referenceReps.find(5)).instances), (std::vector<int>{6}));
  EXPECT_EQ(str((*x.referenceReps.find(5)).associatedFile.file()), "Box.3DRep");
  // Reference 1 is the only one that no instance points to, as 3 and 8 both instantiate reference
  // 2. The search over the links thus agrees with the root attribute.
  EXPECT_EQ(x.findRootInDAG(), 1);
}

// Elements the listener refuses stop the reading with the Info line; the
// records made before them stay.
TEST_F(X3dProductTest, RefusedElements) {
  // This element comes first in each body, so reference 1 is already recorded when a later element
  // is refused.
  const std::string good = "<Reference3D id=\"1\" name=\"Root\"/>\n";
  struct Case {
    const char* what;
    std::string body;
    bool root = true;
  } cases[] = {
      {"product structure without root", good, false},
      {"reference without id", good + "<Reference3D name=\"x\"/>"},
      {"instance without id", good + "<Instance3D><IsAggregatedBy>1</IsAggregatedBy></Instance3D>"},
      {"aggregated by a letter", good + "<Instance3D id=\"3\"><IsAggregatedBy>1x</IsAggregatedBy><IsInstanceOf>2"
                                        "</IsInstanceOf><RelativeMatrix>1</RelativeMatrix></Instance3D>"},
      {"empty aggregated by", good + "<Instance3D id=\"3\"><IsAggregatedBy></IsAggregatedBy><IsInstanceOf>2"
                                     "</IsInstanceOf><RelativeMatrix>1</RelativeMatrix></Instance3D>"},
      {"instance without matrix", good + "<Instance3D id=\"3\"><IsAggregatedBy>1</IsAggregatedBy><IsInstanceOf>2"
                                         "</IsInstanceOf></Instance3D>"},
      {"representation reference without file", good + "<ReferenceRep id=\"5\" format=\"TESSELLATED\"/>"},
      {"representation instance without IsInstanceOf",
       good + "<InstanceRep id=\"6\"><IsAggregatedBy>1</IsAggregatedBy></InstanceRep>"},
  };
  for (const Case& c : cases) {
    x3dfixture::Import im;
    std::string text = x3dfixture::product(c.body);
    // The nine characters are the leading space and root="1". If the fixture wrote the attribute
    // differently, find would give npos and replace would throw, so the case cannot pass unnoticed
    // with the root still present.
    if (!c.root) text.replace(text.find(" root=\"1\""), 9, "");
    EXPECT_FALSE(readProduct(im, {{"Manifest.xml", x3dfixture::manifest()}, {"Product.3dxml", text}})) << c.what;
    EXPECT_NE(said.find(" Info> Exiting the 3D XML parser midway."), std::string::npos) << c.what << said;
    // The case without a root attribute expects only the refusal and its message, and says nothing
    // about reference 1.
    if (c.root) {
      EXPECT_TRUE(im.expert.references.contains(1)) << c.what;
    }
  }
}

TEST_F(X3dProductTest, UnsupportedFeaturesOnce) {
  x3dfixture::Import im;
  // The repeats of "one" come both after another message and directly after each other. Neither
  // adds an entry, and the order of first registration is kept.
  for (const char* m : {"one", "two", "one", "one"}) im.expert.registerUnsupportedFeature(KivString(m));
  EXPECT_EQ(x3dfixture::strs(im.expert.unsupportedFeatures), (std::vector<std::string>{"one", "two"}));
  setLogical("l_warn", 1);
  testing::internal::CaptureStderr();
  im.expert.printUnsupportedFeatures();
  // All three sources are joined, so the check doesn't depend on which stream carries the
  // warnings. It does require the two lines to be adjacent and in order.
  std::string shown = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
  EXPECT_NE(shown.find(" Warning> one\n Warning> two\n"), std::string::npos) << shown;
  // With l_warn off the same call must print no warning. This also needs the streams emptied by
  // the first round, or its lines would be found again here.
  setLogical("l_warn", 0);
  testing::internal::CaptureStderr();
  im.expert.printUnsupportedFeatures();
  shown = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
  EXPECT_EQ(shown.find("Warning>"), std::string::npos) << shown;
}

// Only the first import state is the running one; destroying any clears it.
TEST_F(X3dProductTest, ActiveImport) {
  EXPECT_EQ(Expert3DXML::activeExpert_, nullptr);
  {
    x3dfixture::Import first;
    EXPECT_EQ(Expert3DXML::activeExpert_, &first.expert);
    {
      x3dfixture::Import second;
      // Creating a second import while one is running leaves the pointer on the first.
      EXPECT_EQ(Expert3DXML::activeExpert_, &first.expert);
    }
    // The first import is still alive here, yet the pointer is already null. Code that relies on
    // the active import must not let a nested one be destroyed before it has finished.
    EXPECT_EQ(Expert3DXML::activeExpert_, nullptr);
  }
  EXPECT_EQ(Expert3DXML::activeExpert_, nullptr);
}

}  // namespace x3dproduct_test
