// The audio commands through the command loop (read, rename, display) and
// the write back-end called on lexed words: which files become clips and
// under which names, the album checks, the path rules of writing and the
// index rules of renaming and announcing.
#include <gtest/gtest.h>
#include <sys/stat.h>  // for mkdir

#include <string>
#include <vector>

#include "base/values/kivaudio.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/audiocmd.h"
#include "tables/shell/imagealbum.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/writeline.h"
#include "tests/engine/testshell.h"

namespace audiocmd_test {

// Small clips whose bytes include NULs and high bytes, so that a text copy
// would show.
const std::string kWav("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0", 28);
const std::string kOgg("OggS\0\x02\0\0\0\0\0\0\0\0\xff\xfe", 16);

class AudioTest : public writeline::WriteLineTest {
protected:
  void SetUp() override {
    WriteLineTest::SetUp();
    if (HasFatalFailure()) return;
    testshell::writeFile(home + "/a.wav", kWav);
    testshell::writeFile(home + "/b.ogg", kOgg);
    testshell::writeFile(home + "/c.MP3", kWav);
    testshell::writeFile(home + "/d.flac", kOgg);
    testshell::writeFile(home + "/a.ogg", kOgg);
  }
  // The album variable of that name, or null.
  S_VAPTAY* album(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_PARRAY ? &sh->vaptay[index] : nullptr;
  }
  void drop(const char* name) {
    int index = -1;
    if (fnimna(name, &index) == WD_PARRAY) dtParray(index);
  }
  std::vector<std::string> names(const char* name) {
    std::vector<std::string> out;
    S_VAPTAY* a = album(name);
    for (int i = 0; a && i < a->size; i++)
      out.push_back(a->pt[i] ? static_cast<KivAudio*>(a->pt[i])->name().c_str() : "<empty>");
    return out;
  }
  static std::string bytes(const KivString& s) { return std::string(s.data() ? s.data() : "", static_cast<size_t>(s.length())); }
  bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(AudioTest, ReadTakesAcceptedFilesIntoTheAlbum) {
  struct Case {
    const char* script;
    const char* album;
    std::vector<std::string> clips;
    const char* info;      // in what was printed
    const char* reported;  // in what was reported; null: nothing but the progress line
  };
  const Case cases[] = {
      {"read audio {\"a.wav\", \"b.ogg\", \"d.flac\"}\n", "audioAlbum", {"a.wav", "b.ogg", "d.flac"},
       " Info> 3 audios read into audioAlbum.\n", nullptr},
      {"read audio {\"a.wav\", \"b.ogg\", \"c.MP3\"}\n", "audioAlbum", {"a.wav", "b.ogg"},
       " Info> 2 audios read into audioAlbum.\n", " Warning> Unsupported audio file format \"MP3\". Skipped.\n"},
      {"read audio {\" a.wav \", \"e.wav\"}\n", "audioAlbum", {"a.wav"}, " Info> 1 audio read into audioAlbum.\n",
       " Warning> Unable to locate file \"e.wav\". Skipped.\n"},
      {"read audio \"a.wav\"\nread audio \"a.wav\"\nread audio \"a.ogg\"\n", "audioAlbum", {"a.wav", "a1.wav", "a2.ogg"},
       " Info> 1 audio read into audioAlbum.\n", nullptr},
      {"read audio \"b.ogg\" library=\"sounds\" name=\"bell\" comment=\"rings\"\n", "sounds", {"bell"},
       " Info> 1 audio read into sounds.\n", nullptr},
      {"read audio \"b.ogg\" library=\"\"\n", "audioAlbum", {"b.ogg"}, " Info> 1 audio read into audioAlbum.\n", nullptr},
  };
  for (const Case& c : cases) {
    drop(c.album);
    run(c.script);
    EXPECT_EQ(names(c.album), c.clips) << c.script;
    EXPECT_TRUE(has(printed, c.info)) << c.script << printed;
    if (c.reported) {
      EXPECT_TRUE(has(reported, c.reported)) << c.script << reported;
    } else {
      EXPECT_FALSE(has(reported, "Warning>")) << c.script << reported;
    }
    S_VAPTAY* a = album(c.album);
    ASSERT_NE(a, nullptr) << c.script;
    EXPECT_EQ(a->itemKind, PT_AUDIO);
  }
  // The last clips read keep the files' bytes whole and the comment.
  run("read audio {\"a.wav\", \"b.ogg\"} library=\"whole\" comment=\"c\"\n");
  S_VAPTAY* a = album("whole");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->size, 2);
  EXPECT_EQ(bytes(static_cast<KivAudio*>(a->pt[0])->data()), kWav);
  EXPECT_EQ(bytes(static_cast<KivAudio*>(a->pt[1])->data()), kOgg);
  EXPECT_EQ(bytes(static_cast<KivAudio*>(a->pt[1])->text()), "c");
}

// A library name that holds another kind of value reads nothing into it.
TEST_F(AudioTest, ReadRefusesAnAlbumOfAnotherKind) {
  ASSERT_NE(csvTable("t_x", "a,b\n1,2\n"), nullptr);
  run("S_pics = {\"x\"}\n");
  for (const char* name : {"t_x", "S_pics"}) {
    run(("read audio \"a.wav\" library=\"" + std::string(name) + "\"\n").c_str());
    EXPECT_TRUE(has(reported, "[4029] object '" + std::string(name) + "' has wrong type.")) << reported;
    EXPECT_FALSE(has(printed, "read into")) << printed;
  }
  int type = 0;
  fnimnaValue("t_x", &type);
  EXPECT_EQ(type, WD_TABLE);
}

TEST_F(AudioTest, WriteFollowsTheNamesOrThePath) {
  run("read audio {\"a.wav\", \"b.ogg\"}\nread audio \"d.flac\" library=\"one\"\n");
  ASSERT_EQ(names("audioAlbum").size(), 2u);
  ASSERT_EQ(mkdir((home + "/out").c_str(), 0755), 0);
  auto write = [&](const std::string& words) {
    return call("audio " + words, cm_audio, [] { return vkWriteAudio(gecmptay(0)); });
  };
  // Two clips to a plain file path are refused, nothing written.
  EXPECT_EQ(write("audioAlbum \"" + home + "/two.wav\""), 0);
  EXPECT_TRUE(has(reported, "bad file path specified for saving audio: " + home + "/two.wav is not a directory."))
      << reported;
  EXPECT_EQ(file("two.wav"), "");
  // One clip to a plain file path is that file.
  EXPECT_EQ(write("one \"" + home + "/single.flac\""), 1) << reported;
  EXPECT_EQ(file("single.flac"), kOgg);
  EXPECT_TRUE(has(printed, " Info> audio 'd.flac' successfully saved as " + home + "/single.flac\n")) << printed;
  // A directory gets every clip under its name.
  EXPECT_EQ(write("audioAlbum \"" + home + "/out\""), 1) << reported;
  EXPECT_EQ(file("out/a.wav"), kWav);
  EXPECT_EQ(file("out/b.ogg"), kOgg);
  // A string array names the files in clip order.
  EXPECT_EQ(write("audioAlbum {\"" + home + "/x.bin\", \"" + home + "/y.bin\"}"), 1) << reported;
  EXPECT_EQ(file("x.bin"), kWav);
  EXPECT_EQ(file("y.bin"), kOgg);
  // A file that cannot be opened is warned about and the rest written.
  EXPECT_EQ(write("audioAlbum {\"" + home + "/none/x.bin\", \"" + home + "/z.bin\"}"), 1);
  EXPECT_TRUE(has(reported, " Warning> cannot open file " + home + "/none/x.bin to save audio audioAlbum[1].\n"))
      << reported;
  EXPECT_EQ(file("z.bin"), kOgg);
  // No path and no names: the syntax; an album of another kind: [4046];
  // no album: nothing.
  EXPECT_EQ(write("audioAlbum"), 0);
  EXPECT_TRUE(has(reported, "write audio <audioArray>")) << reported;
  ASSERT_NE(imageFindOrCreateAlbum(true, KivString("pics")), nullptr);
  EXPECT_EQ(write("pics \"" + home + "/out\""), 0);
  EXPECT_TRUE(has(reported, "[4046] object 'pics' is not of audio type.")) << reported;
  EXPECT_EQ(call("audio \"" + home + "/out\"", cm_audio, [] { return vkWriteAudio(nullptr); }), 0);
  EXPECT_EQ(reported, "");
}

TEST_F(AudioTest, RenameTakesAnIndexFromOne) {
  run("read audio {\"a.wav\", \"b.ogg\"}\n");
  struct Case {
    const char* script;
    std::vector<std::string> clips;
    const char* reported;  // null: no error
  };
  const Case cases[] = {
      {"rename audio audioAlbum 0 \"x\"\n", {"a.wav", "b.ogg"}, " index is wrong or is not specified."},
      {"rename audio audioAlbum 3 \"x\"\n", {"a.wav", "b.ogg"}, " index is wrong or is not specified."},
      {"rename audio audioAlbum \"x\"\n", {"a.wav", "b.ogg"}, " index is wrong or is not specified."},
      {"rename audio audioAlbum 2\n", {"a.wav", "b.ogg"}, " the new name was not specified."},
      {"rename audio 2 \"x\"\n", {"a.wav", "b.ogg"}, " wrong arguments. Syntax:\n rename audio"},
      {"rename audio audioAlbum 2 \"bell\"\n", {"a.wav", "bell"}, nullptr},
      {"rename audio audioAlbum 1 \"\"\n", {"", "bell"}, nullptr},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(names("audioAlbum"), c.clips) << c.script;
    if (c.reported) {
      EXPECT_TRUE(has(reported, c.reported)) << c.script << reported;
    } else {
      EXPECT_EQ(reported, "") << c.script;
    }
  }
}

TEST_F(AudioTest, DisplayAnnouncesOneClip) {
  run("read audio {\"a.wav\", \"b.ogg\"}\n");
  struct Case {
    const char* script;
    const char* printed;   // null: nothing announced
    const char* reported;  // null: no error
  };
  const Case cases[] = {
      {"display audioAlbum 2\n", " Info> start playing audio \"b.ogg\"\n", nullptr},
      {"display audioAlbum \"a.wav\"\n", " Info> start playing audio \"a.wav\"\n", nullptr},
      // Neither number nor name: the first clip.
      {"display audioAlbum\n", " Info> start playing audio \"a.wav\"\n", nullptr},
      {"display audioAlbum 3\n", nullptr, "[3946] audio index out of range."},
      {"i_k = -1\ndisplay audioAlbum i_k\n", nullptr, "[3946] audio index out of range."},
      {"display audioAlbum \"c.ogg\"\n", nullptr, "audio 'c.ogg' not found in audios album 'audioAlbum'"},
      {"display audio info\n", nullptr, nullptr},
      {"display audio off\n", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    run(c.script);
    if (c.printed) {
      EXPECT_EQ(printed, c.printed) << c.script;
    } else {
      EXPECT_FALSE(has(printed, "start playing")) << c.script << printed;
    }
    if (c.reported) {
      EXPECT_TRUE(has(reported, c.reported)) << c.script << reported;
    } else {
      EXPECT_EQ(reported, "") << c.script;
    }
  }
  // An album without clips announces nothing and reads nothing.
  run("read audio \"e.wav\" library=\"quiet\"\ndisplay quiet\n");
  EXPECT_FALSE(has(printed, "start playing")) << printed;
  EXPECT_FALSE(has(reported, "out of range")) << reported;
}

// Page input reads only where the gate lets it, and a clip name that would
// lead out of the folder never becomes a file name.
TEST_F(AudioTest, PageInputStaysInsideItsFolder) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  testshell::writeFile(priv + "a.wav", kWav);
  auto read = [&](const std::string& path) {
    return call("audio \"" + path + "\"", cm_audio, [] {
      sh->autoStartup = 1;
      const int r = vkReadAudio();
      sh->autoStartup = 0;
      return r;
    });
  };
  auto write = [&](const std::string& path) {
    return call("audio audioAlbum \"" + path + "\"", cm_audio, [] {
      sh->autoStartup = 1;
      const int r = vkWriteAudio(gecmptay(0));
      sh->autoStartup = 0;
      return r;
    });
  };
  EXPECT_EQ(read(home + "/a.wav"), 0);
  EXPECT_TRUE(has(reported, "[3251] " + home + "/a.wav: a script from a web page cannot read this file")) << reported;
  EXPECT_EQ(names("audioAlbum"), std::vector<std::string>());
  EXPECT_EQ(read(priv + "a.wav"), 1) << reported;
  EXPECT_EQ(read(priv + "a.wav"), 1) << reported;
  ASSERT_EQ(names("audioAlbum"), (std::vector<std::string>{"a.wav", "a1.wav"}));
  static_cast<KivAudio*>(album("audioAlbum")->pt[0])->setName(KivString("../up.wav"));
  EXPECT_EQ(write(priv), 1) << reported;
  EXPECT_TRUE(has(reported, "[3254] ../up.wav: a script from a web page cannot use this name for a file")) << reported;
  EXPECT_EQ(testshell::readFile(priv + "../up.wav"), "");
  EXPECT_EQ(testshell::readFile(priv + "a1.wav"), kWav);
  EXPECT_EQ(write(home + "/out.wav"), 0);  // two clips, no directory
  ASSERT_EQ(mkdir((home + "/outside").c_str(), 0755), 0);
  EXPECT_EQ(write(home + "/outside"), 1);
  EXPECT_TRUE(has(reported, "[3252] " + home + "/outside/a1.wav: a script from a web page cannot write this file"))
      << reported;
  EXPECT_EQ(file("outside/a1.wav"), "");
}

}  // namespace audiocmd_test
