// --album-by folder: one album per folder of input files, after the last of its files.

#include "measure/FolderAlbums.h"
#include "measure/ResultSchema.h"
#include "support/MeasurerRun.h"

#include <gtest/gtest.h>

namespace
{
    // A measured file result with only a path and a 48 kHz rate, enough for FolderAlbums to place
    // it in its folder.
    MeasureResult fileResult (const juce::String& path)
    {
        MeasureResult r;
        r.record.path = path;
        r.record.measured = true;
        r.record.sampleRate = 48000.0;
        return r;
    }
}

TEST (FolderAlbums, EachFolderAfterItsLastFileInTheGivenOrder)
{
    const std::vector<juce::String> paths { "a/1.wav", "b/1.wav", "a/2.wav", "top.wav", "/abs/x/3.wav", "b/2.wav" };
    // Every path is given up front; add then returns an album just after index i is the last file
    // of its folder, so a closes after a/2.wav while b waits for the final entry.
    FolderAlbums albums (paths);
    juce::StringArray out;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        out.add (paths[i]);
        if (auto album = albums.add (fileResult (paths[i]), i))
        {
            EXPECT_EQ (album->kind, MeasureResult::Kind::album);
            out.add ("album " + album->folder + " of " + juce::String (album->files));
        }
    }
    // A file at the top gets the folder "." and an absolute path keeps its folder; each album
    // counts only its own files.
    EXPECT_EQ (out.joinIntoString ("|"),
               "a/1.wav|b/1.wav|a/2.wav|album a of 2|top.wav|album . of 1|/abs/x/3.wav|album /abs/x of 1|b/2.wav|album b of 2");
    // A file in the root folder belongs to "/" rather than to an empty folder.
    EXPECT_EQ (FolderAlbums::folderOf ("/one.wav"), "/");
}

TEST (FolderAlbums, TheToolMeasuresEachFolderAsItsOwnAlbum)
{
    testaudio::TempFolder folder;
    for (auto [name, db] : { std::pair ("quiet/a.wav", -30.0), std::pair ("quiet/b.wav", -26.0), std::pair ("loud/c.wav", -10.0) })
    {
        folder.getFile (name).getParentDirectory().createDirectory();
        testaudio::Channels ch (2);
        testaudio::appendSine (ch, 48000, 3.0, 1000.0, testaudio::dbToGain (db));
        ASSERT_TRUE (testaudio::writeWav (folder.getFile (name), ch, 48000, 24));
    }

    // Six entries: quiet's two files and its album (index 2), loud's file and its album (index 4),
    // and the whole set's album last.
    const auto byFolder = juce::JSON::parse (measurerrun::run (folder, "--json --album-by folder --album quiet loud").out);
    ASSERT_EQ (byFolder.size(), 6);
    const auto quietAlone = juce::JSON::parse (measurerrun::run (folder, "--json --album quiet").out)[2];
    EXPECT_EQ (byFolder[2]["folder"].toString(), "quiet");
    EXPECT_EQ ((int) byFolder[2]["files"], 2);
    // Exact equality: the folder album must reproduce what --album gives for the same two files.
    EXPECT_EQ ((double) byFolder[2]["integratedLufs"], (double) quietAlone["integratedLufs"]);
    EXPECT_EQ (byFolder[4]["folder"].toString(), "loud");
    EXPECT_NEAR ((double) byFolder[4]["integratedLufs"], -10.0, 0.05);
    EXPECT_TRUE (byFolder[5]["folder"].isVoid());   // the whole set's album
    EXPECT_EQ ((int) byFolder[5]["files"], 3);

    const auto csv = juce::StringArray::fromLines (measurerrun::run (folder, "--csv --album-by folder loud").out.trim());
    ASSERT_EQ (csv.size(), 3);
    // The album row leaves path and fileName empty and fills folder, following the header's
    // kind,path,fileName,folder,measured order.
    EXPECT_TRUE (csv[2].startsWith ("album,,,loud,true,")) << csv[2];
    EXPECT_TRUE (measurerrun::run (folder, "--album-by folder quiet").out.contains ("(album of 2 files in quiet)"));

    const auto wrong = measurerrun::run (folder, "--album-by file quiet");
    // Any --album-by value other than folder is a usage error with status 2.
    EXPECT_EQ (wrong.status, 2);
    EXPECT_TRUE (wrong.err.contains ("--album-by needs 'folder'")) << wrong.err;
    const auto help = measurerrun::run (folder, "--help").out;
    EXPECT_TRUE (help.contains ("--album-by folder")) << help;
    EXPECT_TRUE (help.contains (resultschema::installedPath)) << help;
}
