#pragma once

#include "panel/PanelTestHelpers.h"

#include "settings/AppSettings.h"
#include "support/PrivateDisplay.h"

#include <gtest/gtest.h>

// Watching the real application from outside: its window is photographed and compared with the
// same panel built inside the test process and given the same files.
namespace endtoend
{
    // Where the status line and the table sit on the Files page at the Medium size.
    inline const juce::Rectangle<int> statusArea (54, 468, 220, 22), tableArea (54, 112, 892, 326);

    // How many of the Files page's first rows (at the Medium size) show a name: a row's text is
    // cream on the table's dark ground, 22 pixels below the row above.
    inline int rowsShown (const juce::Image& image)
    {
        int rows = 0;
        for (; rows < 10; ++rows)
        {
            int bright = 0;
            for (int x = 58; x < 120; ++x)
                for (int y = 138 + 22 * rows; y < 152 + 22 * rows; ++y)
                    bright += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
            if (bright <= 10)
                break;
        }
        return rows;
    }

    // The reference: a panel in this process, given `paths` as LOAD gives them, once its status reads `status`.
    inline juce::Image measuredReference (const testaudio::TempFolder& scratch, const juce::StringArray& paths,
                                          const juce::String& status)
    {
        auto panel = paneltest::makePanel (scratch);
        panel->setSize (1000, 520);
        panel->enqueuePaths (paths);
        EXPECT_TRUE (paneltest::pumpUntil ([&] { return panel->getStatusLabel().getText() == status; }, 60000))
            << "the reference panel never read \"" << status << "\"";
        panel->repaint();
        return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    }

    // Photographs the application's window until its status line looks like the reference's, then
    // compares the rows; the folder of the first file queued must become the saved last folder.
    inline void expectTheWindowShows (const privatedisplay::PrivateDisplay& display, const juce::String& window,
                                      const juce::Image& expected, const juce::File& screenshot,
                                      const juce::File& home, const juce::String& lastFolder)
    {
        juce::Image shown;
        const auto measured = paneltest::pumpUntil ([&]
        {
            paneltest::pump (300);
            shown = display.screenshotOf (window, screenshot);
            return privatedisplay::difference (shown, expected, statusArea) < 1.0;
        }, 60000);
        EXPECT_TRUE (measured) << "the status line never looked like the reference's";
        EXPECT_LT (privatedisplay::difference (shown, expected, tableArea), 1.0) << "the rows differ from the reference";
        // Written a moment after the files were queued.
        EXPECT_TRUE (paneltest::pumpUntil ([&]
        {
            return AppSettings::load (AppSettings::settingsFile (home.getChildFile (".config"))).lastFolder == lastFolder;
        }, 5000)) << "the last folder was never saved as " << lastFolder;
    }
}
