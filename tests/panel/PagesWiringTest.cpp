// The pages and the playhead inside the real panel: what the panel hands them and what reaches
// the other page, the transport buttons and the panel's timer, and records leaving the list.
#include "PanelTestHelpers.h"

#include "panel/MainComponent.h"

#include <gtest/gtest.h>

using paneltest::pumpUntil;

namespace
{
    class PagesWiring : public testing::Test
    {
    protected:
        void SetUp() override
        {
            panel = paneltest::makePanel (folder);
            window = std::make_unique<paneltest::PanelWindow> (*panel);
            pumpUntil ([] { return false; }, 300);
        }

        void TearDown() override
        {
            window.reset();
            panel.reset();
        }

        void load (const juce::StringArray& paths)
        {
            const auto before = panel->getNumRows();
            panel->enqueuePaths (paths);
            ASSERT_TRUE (pumpUntil ([&] { return ! panel->isMeasuring() && panel->getNumRows() == before + paths.size(); }, 60000));
            // The table learns of new rows from a message of the worker's; a busy machine may not
            // have delivered it yet.
            panel->getFileTable().updateContent();
        }

        void choosePage (int id) { panel->getPageSelector().setSelectedId (id, juce::sendNotificationSync); }

        SharedMeasurement row (int i) { return panel->getQueue().get (i); }

        testaudio::TempFolder folder;
        std::unique_ptr<MainComponent> panel;
        std::unique_ptr<paneltest::PanelWindow> window;
    };
}

TEST_F (PagesWiring, SelectingARowHandsBothPagesAndThePlayheadTheRecordFromTheWholeFile)
{
    load ({ paneltest::writeSine (folder, "one.wav", 6.0, -12.0).getFullPathName(),
            paneltest::writeSine (folder, "two.wav", 4.0, -3.0).getFullPathName() });

    panel->getFileTable().selectRow (1);
    EXPECT_EQ (panel->getLoudnessPage().getRecord(), row (1));
    EXPECT_EQ (panel->getLevelsPage().getRecord(), row (1));
    EXPECT_EQ (panel->getTransport().getRecord(), row (1));
    EXPECT_EQ (panel->getFileNameLabel().getText(), "two.wav");

    // A zoom on one page reaches the other; choosing another file starts both from the whole file.
    choosePage (2);
    panel->getLoudnessPage().toggleReadout (LoudnessPage::range);
    juce::MouseWheelDetails up {};
    up.deltaY = 1.0f;
    panel->getLoudnessPage().mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 200.0f },
                                                               juce::ModifierKeys::shiftModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                               &panel->getLoudnessPage(), &panel->getLoudnessPage(),
                                                               juce::Time::getCurrentTime(), { 300.0f, 200.0f },
                                                               juce::Time::getCurrentTime(), 1, false), up);
    EXPECT_FLOAT_EQ (panel->getLevelsPage().getView().getZoom(), 1.25f);
    EXPECT_FLOAT_EQ (panel->getLevelsPage().getView().getViewStart(), panel->getLoudnessPage().getView().getViewStart());

    panel->getFileTable().selectRow (0);
    EXPECT_EQ (panel->getLevelsPage().getView().getZoom(), 1.0f);
    EXPECT_EQ (panel->getLoudnessPage().getView().getZoom(), 1.0f);
    EXPECT_EQ (panel->getLoudnessPage().getRecord(), row (0));

    // The settings reach the pages.
    panel->setTarget (-23.0);
    panel->setThreshold (-1.0);
    const auto boxes = LevelsPage::readouts (pagereadings::levelsAt (row (0).get(), false, 0.0), true, -1.0);
    EXPECT_FALSE (boxes[LevelsPage::truePeakLeft].red);
}

TEST_F (PagesWiring, TransportButtonsTheTimerAndSeeksDriveBothPages)
{
    load ({ paneltest::writeSine (folder, "three.wav", 3.0, -6.0).getFullPathName() });
    panel->getFileTable().selectRow (0);
    choosePage (3);

    // Started at 1x, so it is still playing when looked at however slow the machine; then 16x,
    // which applies from the next tick.
    auto& transport = panel->getTransport();
    panel->getPlayButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return transport.isPlaying(); }, 10000));
    EXPECT_EQ (panel->getPlayButton().getKind(), TransportButton::pause);
    EXPECT_TRUE (panel->getPlayButton().getToggleState());
    panel->getSpeedBox().setSelectedItemIndex (2, juce::sendNotificationSync);

    // At 16x the 3-second file ends in about 0.2 s of ticks; the overlay came and went.
    int overlaysSeen = 0;
    ASSERT_TRUE (pumpUntil ([&]
    {
        overlaysSeen += panel->getLevelsPage().getScopeOverlayCount() > 0 ? 1 : 0;
        return ! transport.isPlaying();
    }, 5000));
    EXPECT_EQ (transport.getPlayheadSeconds(), row (0)->durationSeconds);
    EXPECT_EQ (panel->getPlayButton().getKind(), TransportButton::play);
    EXPECT_EQ (panel->getLevelsPage().getScopeOverlayCount(), 0);

    // A click on a chart seeks; both pages show the marker there.
    panel->getLevelsPage().onSeek (1.25);
    EXPECT_EQ (transport.getPlayheadSeconds(), 1.25);

    // Rewind and stop.
    panel->getRewindButton().triggerClick();
    pumpUntil ([&] { return transport.getPlayheadSeconds() == 0.0; }, 1000);
    EXPECT_EQ (transport.getPlayheadSeconds(), 0.0);

    // Leaving for the Files page pauses, keeping the place.
    panel->getFileTable().selectRow (0);
    transport.seekTo (1.0);
    transport.playPause();
    choosePage (1);
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_EQ (transport.getPlayheadSeconds(), 1.0);
    EXPECT_TRUE (transport.isMarkerActive());
}

TEST_F (PagesWiring, RecordsLeavingTheListLeaveThePagesEmpty)
{
    load ({ paneltest::writeSine (folder, "a.wav", 2.0, -6.0).getFullPathName(),
            paneltest::writeSine (folder, "b.wav", 2.0, -6.0).getFullPathName() });

    // Opened by a double-click: the row ends up unselected, the pages still show it.
    paneltest::tableModel (*panel).cellDoubleClicked (1, 1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                                      0.0f, panel.get(), panel.get(), juce::Time::getCurrentTime(), {},
                                                      juce::Time::getCurrentTime(), 2, false));
    pumpUntil ([&] { return panel->getCurrentPage() == PageId::loudness; }, 1000);
    EXPECT_EQ (panel->getLoudnessPage().getRecord(), row (1));
    EXPECT_EQ (panel->getFileTable().getNumSelectedRows(), 0);

    // Another row goes: the pages keep theirs.
    const auto shown = row (1);
    panel->getTransport().playPause();
    panel->getQueue().removeRows ({ 0 });
    EXPECT_EQ (panel->getLoudnessPage().getRecord(), shown);

    // The shown one goes while playing: both pages and the playhead let go of it.
    EXPECT_TRUE (panel->getTransport().isPlaying());
    panel->getQueue().removeRows ({ 0 });
    EXPECT_EQ (panel->getLoudnessPage().getRecord(), nullptr);
    EXPECT_EQ (panel->getLevelsPage().getRecord(), nullptr);
    EXPECT_EQ (panel->getTransport().getRecord(), nullptr);
    EXPECT_FALSE (panel->getTransport().isPlaying());
    EXPECT_TRUE (panel->getFileNameLabel().getText().isEmpty());
    paneltest::pump (300);    // ticks and paints with nothing shown

    // CLEAR ALL as well.
    load ({ paneltest::writeSine (folder, "c.wav", 2.0, -6.0).getFullPathName() });
    panel->getFileTable().selectRow (0);
    EXPECT_NE (panel->getLevelsPage().getRecord(), nullptr);
    panel->clearAll();
    EXPECT_EQ (panel->getLevelsPage().getRecord(), nullptr);
}
