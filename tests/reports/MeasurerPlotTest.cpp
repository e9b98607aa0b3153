// tonnika-measure --plot: the report sheet's loudness chart as a picture per file, made without a
// display, with the trace, the target line and the overs where the chart puts them.

#include "pages/LevelScale.h"
#include "plot/LoudnessPlot.h"
#include "reports/ReportColours.h"
#include "support/MeasurerRun.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double seconds = 70.0, overAt = 60.0;

    // Near `colour`: each channel within `tolerance`.
    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Some pixel of the column `x` from `y - reach` to `y + reach` is near `colour`.
    bool columnHas (const juce::Image& image, int x, int y, int reach, juce::Colour colour, int tolerance)
    {
        for (int dy = -reach; dy <= reach; ++dy)
            if (near (image.getPixelAt (x, y + dy), colour, tolerance))
                return true;
        return false;
    }
}

TEST (MeasurerPlot, ThePictureOfEachFileWithoutADisplay)
{
    // A tone 25 s at -30 dBFS, 20 s at -20 and 25 s at -12, one crest lifted past the ceiling 60 s
    // in. The range band's edges lie on the first and the last passage; the middle one is clear.
    testaudio::TempFolder folder;
    testaudio::Channels ch (2);
    testaudio::appendSine (ch, 48000, 25.0, 1000.0, testaudio::dbToGain (-30.0));
    testaudio::appendSine (ch, 48000, 20.0, 1000.0, testaudio::dbToGain (-20.0));
    testaudio::appendSine (ch, 48000, 25.0, 1000.0, testaudio::dbToGain (-12.0));
    for (auto& channel : ch)
        for (int n = -24; n <= 24; ++n)
            channel[(size_t) (overAt * 48000) + (size_t) n] *= (float) testaudio::dbToGain (11.8);
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("song.wav"), ch, 48000, 32));
    folder.getFile ("broken.wav").replaceWithText ("not audio");

    const auto run = measurerrun::run (folder, "--plot pictures --target -23 --threshold -1 song.wav broken.wav",
                                       "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ (run.status, 1) << run.err;   // the broken file
    EXPECT_TRUE (run.err.contains ("no picture of broken.wav: it could not be measured")) << run.err;
    const auto pictures = folder.getFile ("pictures");
    EXPECT_EQ (pictures.getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto image = juce::ImageFileFormat::loadFrom (pictures.getChildFile ("song.png"));
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), loudnessplot::defaultWidth);
    ASSERT_EQ (image.getHeight(), loudnessplot::defaultHeight);

    const auto box = loudnessplot::chartArea (image.getWidth(), image.getHeight());
    const auto xAt = [&] (double t) { return (int) (box.getX() + (float) (t / seconds) * box.getWidth()); };
    const auto yAt = [&] (double lufs) { return (int) (box.getY() + levelscale::loudnessDepth (lufs) * box.getHeight()); };
    using namespace reportcolours;

    // The short-term trace at the middle passage's level, and nowhere else in its columns.
    EXPECT_TRUE (columnHas (image, xAt (38.0), yAt (-20.0), 3, shortTermBlue, 40));
    EXPECT_FALSE (columnHas (image, xAt (38.0), yAt (-40.0), 3, shortTermBlue, 40));
    EXPECT_FALSE (columnHas (image, xAt (15.0), yAt (-20.0), 3, shortTermBlue, 40));

    // The target line across the whole chart.
    for (double t : { 5.0, 38.0, 65.0 })
        EXPECT_TRUE (columnHas (image, xAt (t), yAt (-23.0), 2, red, 60)) << t;
    EXPECT_FALSE (columnHas (image, xAt (38.0), yAt (-40.0), 3, red, 60));

    // The over: a red mark through the chart's height at its moment, below the trace too.
    int redColumns = 0;
    for (int x = xAt (overAt) - 4; x <= xAt (overAt) + 4; ++x)
        redColumns += near (image.getPixelAt (x, yAt (-50.0)), red, 30) ? 1 : 0;
    EXPECT_GE (redColumns, 1);
    EXPECT_FALSE (near (image.getPixelAt (xAt (overAt - 5.0), yAt (-50.0)), red, 60));

    // Run again: the picture there is kept and the new one takes a number.
    const auto before = pictures.getChildFile ("song.png").getLastModificationTime();
    const auto again = measurerrun::run (folder, "--plot pictures --plot-size 800x300 song.wav", "env -u DISPLAY");
    EXPECT_EQ (again.status, 0) << again.err;
    EXPECT_EQ (pictures.getChildFile ("song.png").getLastModificationTime(), before);
    const auto second = juce::ImageFileFormat::loadFrom (pictures.getChildFile ("song-2.png"));
    EXPECT_EQ (second.getWidth(), 800);
    EXPECT_EQ (second.getHeight(), 300);

    // A folder that cannot be made ends the run before anything is measured, as a failed write.
    folder.getFile ("plain").replaceWithText ("a file, not a folder");
    const auto nowhere = measurerrun::run (folder, "--plot plain/pictures song.wav", "env -u DISPLAY");
    EXPECT_EQ (nowhere.status, 4);
    EXPECT_TRUE (nowhere.err.contains ("cannot make the folder for the pictures plain/pictures")) << nowhere.err;
}
