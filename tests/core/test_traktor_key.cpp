// A play's key read once: file keys of volume, folders and file, web addresses of streamed
// tracks, escapes, white space around pieces, and keys that try to climb out of their volume.
#include "core/history/traktor_key.h"

#include "fake_volume.h"
#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace quillory;
using testsupport::ScopedEnv;

TEST(TraktorKey, EveryShapeOfKey) {
    const testsupport::FakeVolume disk;  // nothing on it: the path rules alone decide
    const QString root = disk.volume_root();
    const QString fake = "Fake & <1>.mp3";
    const struct Case {
        QString key;
        bool streamed;
        QString file_name, display_name, renamed;
        std::optional<QString> path;
    } cases[] = {
        {"V/:F1/:F2/:A &amp; B.mp3", false, "A &amp; B.mp3", "A &amp; B", "V/:F1/:F2/:Fake &amp; &lt;1>.mp3",
         root + "/V/F1/F2/A & B.mp3"},
        {"Macintosh HD/:Users/:dj/:Music/:Song.MP3", false, "Song.MP3", "Song", "Macintosh HD/:Users/:dj/:Music/:Fake &amp; &lt;1>.mp3",
         root + "/Macintosh HD/Users/dj/Music/Song.MP3"},
        {"V/:Song.aif", false, "Song.aif", "Song.aif", "V/:Fake &amp; &lt;1>.mp3", root + "/V/Song.aif"},
        {"V/:x.mp3.mp3", false, "x.mp3.mp3", "x.mp3", "V/:Fake &amp; &lt;1>.mp3", root + "/V/x.mp3.mp3"},
        // White space around pieces: the file name keeps it, the path reads the pieces trimmed
        // when neither reading exists on disk.
        {" V /: My Folder /:  Spaced Song .mp3", false, "  Spaced Song .mp3", "  Spaced Song ",
         " V /: My Folder /:Fake &amp; &lt;1>.mp3", root + "/V/My Folder/Spaced Song .mp3"},
        // Escapes: decoded in folders and file, the volume taken as written.
        {"V/:it&#39;s &quot;Q&quot;/:x.mp3", false, "x.mp3", "x", "V/:it&#39;s &quot;Q&quot;/:Fake &amp; &lt;1>.mp3",
         root + "/V/it's \"Q\"/x.mp3"},
        {"A&amp;B&#39;&quot;/:F/:x.mp3", false, "x.mp3", "x", "A&amp;B&#39;&quot;/:F/:Fake &amp; &lt;1>.mp3",
         root + "/A&amp;B&#39;&quot;/F/x.mp3"},
        {"V/:a &lt;b&gt; &apos;c&apos; &#x27;d&#X27;/:x", false, "x", "x", "V/:a &lt;b&gt; &apos;c&apos; &#x27;d&#X27;/:Fake &amp; &lt;1>.mp3",
         root + "/V/a <b> 'c' 'd&#X27;/x"},
        {"V/:&amp;quot; &amp;amp;/:x", false, "x", "x", "V/:&amp;quot; &amp;amp;/:Fake &amp; &lt;1>.mp3", root + "/V/&quot; &amp;/x"},
        {"V/:&#128512;&#x1F600;.mp3", false, "&#128512;&#x1F600;.mp3", "&#128512;&#x1F600;", "V/:Fake &amp; &lt;1>.mp3",
         root + QString::fromUtf8("/V/😀😀.mp3")},
        {"V/:&#0;&#xD800;&#1114112;&#;&#x;&bogus;&amp &#65", false, "&#0;&#xD800;&#1114112;&#;&#x;&bogus;&amp &#65",
         "&#0;&#xD800;&#1114112;&#;&#x;&bogus;&amp &#65", "V/:Fake &amp; &lt;1>.mp3",
         root + "/V/&#0;&#xD800;&#1114112;&#;&#x;&bogus;&amp &#65"},
        // Keys that climb out of their volume, or name no file, name no path.
        {"V/:../x.mp3", false, "../x.mp3", "../x", "V/:Fake &amp; &lt;1>.mp3", std::nullopt},
        {"V/:sub/:..", false, "..", "..", "V/:sub/:Fake &amp; &lt;1>.mp3", std::nullopt},
        {"Vol/:..&#47;..&#47;out/:x.mp3", false, "x.mp3", "x", "Vol/:..&#47;..&#47;out/:Fake &amp; &lt;1>.mp3", std::nullopt},
        {"../out/:x.mp3", false, "x.mp3", "x", "../out/:Fake &amp; &lt;1>.mp3", std::nullopt},
        {"V/:", false, "", "", "V/:Fake &amp; &lt;1>.mp3", std::nullopt},
        {"Vol", false, "Vol", "Vol", "Fake &amp; &lt;1>.mp3", std::nullopt},
        // Without "/:" the folder part ends at the last "/".
        {"a/b/c.wav", false, "c.wav", "c", "a/b/Fake &amp; &lt;1>.mp3", std::nullopt},
        // Streamed tracks: the address stays as written and names no file.
        {"beatport://tracks/18339259", true, "18339259", "18339259", "beatport://tracks/18339259", std::nullopt},
        // An address that happens to hold "/:" is still no file's key.
        {"beatsource://tracks/7/:x.mp3", true, ":x.mp3", ":x.mp3", "beatsource://tracks/7/:x.mp3", std::nullopt},
        {"https://example.org/a?b=1&amp;c=2", true, "a?b=1&amp;c=2", "a?b=1&amp;c=2", "https://example.org/a?b=1&amp;c=2",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const TraktorKey key(c.key);
        EXPECT_EQ(key.text(), c.key);
        EXPECT_EQ(key.is_streamed(), c.streamed);
        EXPECT_EQ(key.file_name().toString(), c.file_name);
        EXPECT_EQ(key.display_name(), c.display_name);
        EXPECT_EQ(key.renamed(fake), c.renamed);
        EXPECT_EQ(key.music_file_path(), c.path);
    }
}

TEST(TraktorKey, AStreamedTrackIsNamedByItsArtistAndTitle) {
    const TraktorKey streamed("beatport://tracks/18339259");
    const struct {
        QString artist, title, expected;
    } cases[] = {
        {"Sugar Hill", "I Love You So", "Sugar Hill - I Love You So"},
        {"A &amp; B", "&quot;Q&quot; - Edit", "A &amp; B - &quot;Q&quot; - Edit"},  // escapes kept, as a file's name
        {"", "I Love You So", "I Love You So"},
        {"Sugar Hill", "", "Sugar Hill"},
        {"", "", "18339259"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(streamed.display_name(c.artist, c.title), c.expected) << c.artist.toStdString() << " / " << c.title.toStdString();
    // A file is named by its file name whatever its tags say.
    EXPECT_EQ(TraktorKey("V/:M/:Real.mp3").display_name(u"Artist", u"Title"), "Real");
}

TEST(TraktorKey, FolderTextOnlyWhereItAloneDecidesTheFolder) {
    const struct {
        QString key;
        std::optional<QString> folder_text;
    } cases[] = {
        {"V/:M/:x.mp3", "V/:M"},
        {"V/:M/: x.mp3 ", "V/:M"},           // the file's own spaces do not move the folder
        {"V/:x.mp3", "V"},
        {" V/:M/:x.mp3", std::nullopt},      // a folder piece reads differently trimmed
        {"V/:M /:x.mp3", std::nullopt},
        {"V/:M/: M2/:x.mp3", std::nullopt},
        {"V/:M/:&#47;x.mp3", std::nullopt},  // the file may decode to a "/"
        {"V/:M/:a/b", std::nullopt},
        {"V/:M/: .. ", std::nullopt},
        {"V/:M/:.", std::nullopt},
        {"a/b/c.mp3", std::nullopt},
        {"beatport://tracks/1", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QStringView> text = TraktorKey(c.key).folder_text();
        EXPECT_EQ(text ? std::optional(text->toString()) : std::nullopt, c.folder_text) << c.key.toStdString();
    }
}

TEST(TraktorKey, VolumeRootIsReadOnEachCall) {
    {
        ScopedEnv root("QUILLORY_VOLUME_ROOT", "/tmp/vols");
        EXPECT_EQ(TraktorKey("V/:a.mp3").music_file_path(), "/tmp/vols/V/a.mp3");
    }
    ScopedEnv root("QUILLORY_VOLUME_ROOT", nullptr);
    EXPECT_EQ(TraktorKey("V/:a.mp3").music_file_path(), "/Volumes/V/a.mp3");
}
