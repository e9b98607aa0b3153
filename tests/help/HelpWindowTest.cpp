/*
 * Tests the built-in manual and its viewer: helpmanual supplies the text and its section headings,
 * HelpContainer puts a strip of section buttons above a read-only editor and jumps the editor to a
 * heading's offset, and HelpWindow shows that container in a desktop window. The checks cover
 * heading order and underlines, line width, facts the text must state, and button layout at
 * several sizes. They also check that a second show reuses the open window, that Escape closes it,
 * and that a later show opens a fresh one at the top. Window tests pump the message loop because
 * placing, jumping and closing happen on later messages.
 */
#include "panel/PanelTestHelpers.h"
#include "build/BuildInfo.h"

#include "settings/AppSettings.h"
#include "help/HelpManual.h"
#include "help/HelpWindow.h"
#include "panel/ValueText.h"
#include "reports/ReportFiles.h"
#include "reports/ReportKinds.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    // Counts top-level desktop components named with the "Tonnika Offline" prefix and the "Manual"
    // suffix, so a duplicate help window shows as a count above one while other application
    // windows are not counted.
    int openHelpWindows()
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i))
                if (c->getName().startsWith ("Tonnika Offline") && c->getName().endsWith ("Manual"))
                    ++n;
        return n;
    }
}

TEST (HelpManual, EverySectionHasItsHeadingLine)
{
    const auto text = helpmanual::text();
    const auto& sections = helpmanual::sections();
    ASSERT_EQ (sections.size(), 10u);

    const juce::StringArray titles { "What it is", "Start here", "Interface", "Files", "Target", "Loudness",
                                     "Levels", "Reports", "Serial", "Files it writes" };
    // Starting at 0 makes ASSERT_GT fail for a heading that is missing (indexOf gives -1) or at
    // the very start, and each later heading must be found after the one before it.
    int previous = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        EXPECT_EQ (sections[i].title, titles[(int) i]);
        const auto heading = sections[i].heading.trim();
        // The heading is searched as stored, with its surrounding newlines, so the same word
        // inside a sentence does not match; the trimmed form is only used to build the expected
        // underline.
        const auto at = text.indexOf (sections[i].heading);
        ASSERT_GT (at, previous) << heading << " is missing or out of order";
        previous = at;
        // Underlined by as many "-" as the heading is long.
        EXPECT_TRUE (text.substring (at).startsWith ("\n" + heading + "\n" + juce::String::repeatedString ("-", heading.length()) + "\n"))
            << heading;
    }

    // The version macro joins the literal at compile time, so the first line must carry exactly
    // this build's version, followed by an "=" underline.
    EXPECT_TRUE (text.startsWith ("Tonnika Offline  Build " TONNIKA_VERSION "\n==="));
}

TEST (HelpManual, LinesAreWrappedAtSixtyFourCharacters)
{
    // Messages number lines from 1 so a failure points at the line as an editor shows it.
    auto lines = juce::StringArray::fromLines (helpmanual::text());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_LE (lines[i].length(), 64) << "line " << i + 1 << ": " << lines[i];
}

TEST (HelpManual, StatesWhatTheApplicationDoes)
{
    const auto text = helpmanual::text();
    // Each fact must appear verbatim; the defaults are formatted by the same valuetext functions
    // the panel uses, so changing a default or its format without the manual fails here.
    const auto says = [&] (const juce::String& fact) { EXPECT_TRUE (text.contains (fact)) << fact; };

    says ("Default " + valuetext::formatTarget (valuetext::defaultTarget));
    says ("Default " + valuetext::formatThreshold (valuetext::defaultThreshold));
    says ("-30 to -6 LUFS");
    says ("-6.0 to 0.0");
    says ("Small (75%)   Medium (100%)   Large (150%)");
    for (auto page : { PageId::loudness, PageId::levels, PageId::files })
        for (auto& kind : reportkinds::kindNames (page))
            says (kind);

    // Where the settings really are: the application-data folder is ~/.config here.
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), juce::File ("~/.config"));
    // Only the settings file's own name and its parent folder's name are compared, so the
    // throwaway folder's path never reaches the text.
    testaudio::TempFolder appData;
    const auto settings = AppSettings::settingsFile (appData.get());
    says ("~/.config/" + settings.getParentDirectory().getFileName());
    says (settings.getFileName());
    says ("tonnika.firstrun");
    says ("Documents/Orvane/Tonnika Printouts");
    says ("Tonnika Offline Peak summary 2026-03-14 094107.png");

    // Nothing can be dropped on the window; the manual must not promise otherwise.
    for (auto promise : { "drag and drop", "drag & drop", "drop files", "drop them", "drag files" })
        EXPECT_FALSE (text.containsIgnoreCase (promise)) << promise;
}

TEST (HelpContainer, EachButtonHighlightsItsOwnHeadingLine)
{
    HelpContainer help (helpmanual::text(), helpmanual::sections());
    help.setSize (660, 700);
    const auto text = help.getEditor().getText();

    ASSERT_EQ (help.getNumSections(), 10);
    for (int i = 0; i < help.getNumSections(); ++i)
    {
        const auto& section = helpmanual::sections()[(size_t) i];
        EXPECT_EQ (help.getSectionButton (i)->getButtonText(), section.title);
        // A button's offset is where its heading first appears in the editor's text, and must be
        // past position 0.
        EXPECT_EQ (help.getSectionOffsets()[i], text.indexOf (section.heading)) << section.title;
        EXPECT_GT (help.getSectionOffsets()[i], 0) << section.title;

        // The click posts the jump, so the queue is pumped before reading the highlight, which is
        // the heading's leading newline plus its trimmed title, not the underline.
        help.getSectionButton (i)->triggerClick();
        ASSERT_TRUE (messagepump::pumpPosted());
        EXPECT_EQ (help.getEditor().getHighlightedText(), "\n" + section.heading.trim()) << section.title;
    }

    // The word comes earlier inside sentences; the button finds the heading.
    EXPECT_LT (text.indexOfIgnoreCase ("files"), help.getSectionOffsets()[3]);
}

TEST (HelpContainer, AMissingHeadingGoesToTheStart)
{
    // "Title\n" is 6 characters, so "\nFIRST\n" is found at 6; "\nGONE\n" is absent and falls back
    // to 0, and jumping there highlights 1 + 4 = 5 characters from 0.
    HelpContainer help ("Title\n\nFIRST\n-----\nbody\n", { { "First", "\nFIRST\n" }, { "Gone", "\nGONE\n" } });
    help.setSize (300, 200);
    EXPECT_EQ (help.getSectionOffsets()[0], 6);
    EXPECT_EQ (help.getSectionOffsets()[1], 0);
    help.jumpTo (1);
    EXPECT_EQ (help.getEditor().getHighlightedRegion(), juce::Range<int> (0, 5));
}

TEST (HelpContainer, ButtonStripAndEditorLayout)
{
    HelpContainer help (helpmanual::text(), helpmanual::sections());
    help.setSize (660, 700);
    EXPECT_EQ (help.getEditor().getBounds(), juce::Rectangle<int> (0, 26, 660, 674));
    // At 660 wide each of the ten buttons gets a 66-pixel cell inset by 1 on every side: button 0
    // is at x 1, 64 wide, and button 9 at 9 × 66 + 1 = 595.
    EXPECT_EQ (help.getSectionButton (0)->getBounds(), juce::Rectangle<int> (1, 1, 64, 24));
    EXPECT_EQ (help.getSectionButton (9)->getBounds(), juce::Rectangle<int> (595, 1, 64, 24));

    // Resizing keeps the strip 26 high; a window shorter than that gives it all to the strip.
    help.setSize (905, 400);
    EXPECT_EQ (help.getEditor().getBounds(), juce::Rectangle<int> (0, 26, 905, 374));
    EXPECT_EQ (help.getSectionButton (9)->getBounds(), juce::Rectangle<int> (811, 1, 88, 24));
    help.setSize (25, 20);
    // A 20-high window gives the strip all 20 rows: the editor starts at y 20 with no height, and
    // button 0 keeps its 1-pixel insets, leaving 18 high and 0 wide.
    EXPECT_EQ (help.getEditor().getBounds(), juce::Rectangle<int> (0, 20, 25, 0));
    EXPECT_EQ (help.getSectionButton (0)->getBounds(), juce::Rectangle<int> (1, 1, 0, 18));

    // The editor: read-only, monospaced at 13, the manual's colours.
    EXPECT_TRUE (help.getEditor().isReadOnly());
    EXPECT_EQ (help.getEditor().getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (help.getEditor().getFont().getHeight(), 13.0f);
}

TEST (HelpWindow, PressingHelpTwiceGivesOneWindow)
{
    HelpWindow help;
    EXPECT_FALSE (help.isOpen());
    help.show();
    ASSERT_TRUE (help.isOpen());
    auto* first = help.getWindow();
    // The window manager frames and places it on its own time; the manual never shows at another size.
    struct Sizes : juce::ComponentListener
    {
        // Records every resize of the content while the window manager settles it, so a passing
        // wrong size fails the loop below.
        juce::Array<juce::Rectangle<int>> seen;
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                seen.add (c.getLocalBounds());
        }
    } sizes;
    first->getContentComponent()->addComponentListener (&sizes);
    // Waits up to 10 s for the window to be on the desktop at its fixed size, then 300 ms more so
    // late resizes are recorded before the listener goes.
    paneltest::pumpUntil ([&] { return first->isOnDesktop() && first->getContentComponent()->getWidth() == HelpWindow::width
                                    && first->getContentComponent()->getHeight() == HelpWindow::height; }, 10000);
    paneltest::pump (300);
    first->getContentComponent()->removeComponentListener (&sizes);
    for (auto& size : sizes.seen)
        EXPECT_EQ (size, juce::Rectangle<int> (0, 0, HelpWindow::width, HelpWindow::height));
    // fromUTF8 reads the escaped bytes as UTF-8, and the title also fits the prefix and suffix
    // that openHelpWindows counts.
    EXPECT_EQ (first->getName(), juce::String::fromUTF8 ("Tonnika Offline \xe2\x80\x94 Manual"));
    EXPECT_EQ (first->getContentComponent()->getWidth(), HelpWindow::width);
    EXPECT_EQ (first->getContentComponent()->getHeight(), HelpWindow::height);

    // Scrolled somewhere: a second Help brings the same window forward as it is.
    help.getContainer()->jumpTo (7);
    paneltest::pump (100);
    testpictures::saveInBuildFolder (help.getContainer()->createComponentSnapshot ({ 0, 0, 660, 700 }), "help-window-reports.png");
    // The caret after jumping to section 7 must survive the second show, proving the window was
    // brought forward, not rebuilt.
    const auto where = help.getContainer()->getEditor().getCaretPosition();
    help.show();
    paneltest::pump (200);
    EXPECT_EQ (help.getWindow(), first);
    EXPECT_EQ (openHelpWindows(), 1);
    EXPECT_EQ (help.getContainer()->getEditor().getCaretPosition(), where);

    // Escape closes it; the window deletes itself and the handle lets go.
    static_cast<juce::Component*> (first)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (paneltest::pumpUntil ([&] { return ! help.isOpen(); }, 5000));
    EXPECT_EQ (openHelpWindows(), 0);

    // The next Help opens a new one, at the top.
    help.show();
    paneltest::pump (200);
    ASSERT_TRUE (help.isOpen());
    // A window made after closing starts at caret 0, unlike the reused one above.
    EXPECT_EQ (help.getContainer()->getEditor().getCaretPosition(), 0);
    // close takes effect at once, with no pumping needed before the counts.
    help.close();
    EXPECT_FALSE (help.isOpen());
    EXPECT_EQ (openHelpWindows(), 0);
}
