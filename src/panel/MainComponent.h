#pragma once

#include "help/HelpWindow.h"
#include "panel/FileTableModel.h"
#include "panel/FilesPanelPage.h"
#include "panel/LevelsPanelPage.h"
#include "panel/LoudnessPanelPage.h"
#include "panel/MeasuringQueue.h"
#include "panel/MeterControls.h"
#include "panel/PanelPage.h"
#include "panel/PlayheadTransport.h"
#include "reports/OfflinePrintout.h"
#include "settings/MeterSettings.h"
#include "signup/MailingListWindow.h"
#include "style/ResizeButton.h"
#include "style/TransportButton.h"
#include "style/VintageLookAndFeel.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The whole content of the main window. It composes and lays out: the header, the pages (each a
// PanelPage in `pages`), the controls the pages place, and the report sheet over them; it wires
// them to the settings, the measuring queue, the file table's model and the playhead, which do the
// work. Everything here runs on the message thread and never waits on slow work.
//
// Its 100 ms timer runs only while something moves: the first ticks after start (the screen fit and
// the sign-up offer), a size change, a measurement, a running marker. An idle window has no timer.
class MainComponent : public juce::Component,
                      private MeasuringQueue::Listener,
                      private juce::Timer
{
public:
    // `settingsFile` is where the target, threshold and last folder are read from and saved to;
    // the first-run marker is kept under `appDataFolder` (the application passes the user's
    // application-data folder, tests a folder of their own). `workers` measure the loaded files.
    MainComponent (const juce::File& settingsFile, const juce::File& appDataFolder,
                   int workers = MeasuringQueue::defaultWorkers());
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // LOAD's way in (and the command line's): the paths join the queue and the folder of the first
    // becomes the last folder.
    void enqueuePaths (const juce::StringArray& fullPaths);
    // REMOVE, Delete and Backspace: the selected rows go; the workers go on.
    void removeSelectedRows();
    // CLEAR ALL: everything goes, also what is being measured.
    void clearAll();
    // "Measure all again" and MEASURE AGAIN: the rows (every row when `rows` is empty) are measured
    // again as the options now say, each keeping its place until its new record replaces it.
    void measureAgain (const juce::Array<int>& rows);
    // The Options menu's choice with this item id (see OptionsMenu).
    void chooseOption (int itemId);
    void showOptionsMenu();
    bool isMeasuring() const { return queue.isMeasuring(); }

    // How a worker measures one file (a test's hook); only while nothing is queued.
    void setMeasurer (MeasuringQueue::Measurer m) { queue.setMeasurer (std::move (m)); }

    MeasuringQueue& getQueue() noexcept { return queue; }
    int getNumRows() const noexcept { return queue.size(); }
    MeterSettings& getSettings() noexcept { return settings; }

    // The only ways the target and threshold change after start-up, besides the controls.
    void setTarget (double lufs) { settings.setTarget (lufs); }
    void setThreshold (double dbtp) { settings.setThreshold (dbtp); }
    double getTarget() const { return settings.getTarget(); }
    double getThreshold() const { return settings.getThreshold(); }

    void setWindowScale (float preset);
    float getUiScale() const { return uiScale; }
    float getRequestedScale() const { return requestedScale; }
    PageId getCurrentPage() const { return currentPage().id(); }
    void showPage (PageId, juce::NotificationType = juce::sendNotificationSync);
    const juce::String& getSerialNumber() const { return serialNumber; }

    // Children, reachable for tests and for the code that wires in the other windows.
    juce::Label& getCreditLabel() { return creditLabel; }
    juce::ComboBox& getPageSelector() { return pageSelector; }
    juce::TextButton& getHelpButton() { return helpButton; }
    juce::TextButton& getOptionsButton() { return optionsButton; }
    juce::TextButton& getMeasureAgainButton() { return measureAgainButton; }
    juce::TableListBox& getFileTable() { return fileTable; }
    juce::TextButton& getLoadButton() { return loadButton; }
    juce::TextButton& getRemoveButton() { return removeButton; }
    juce::TextButton& getClearAllButton() { return clearAllButton; }
    juce::TextButton& getReportButton() { return reportButton; }
    juce::TextButton& getPrintOutButton() { return printOutButton; }
    juce::ComboBox& getReportKindBox() { return reportKindBox; }
    OfflinePrintout& getPrintout() { return printout; }
    HelpWindow& getHelpWindow() { return helpWindow; }
    juce::ComboBox& getSpeedBox() { return speedBox; }
    TransportButton& getRewindButton() { return rewindButton; }
    TransportButton& getStopButton() { return stopButton; }
    TransportButton& getPlayButton() { return playButton; }
    juce::Label& getStatusLabel() { return statusLabel; }
    juce::Label& getTargetBox() { return meterControls.targetBox; }
    juce::Label& getThresholdBox() { return meterControls.thresholdBox; }
    juce::Label& getTargetKnobBox() { return meterControls.targetKnobBox; }
    juce::Label& getThresholdKnobBox() { return meterControls.thresholdKnobBox; }
    juce::Slider& getTargetKnob() { return meterControls.targetKnob; }
    juce::Slider& getThresholdKnob() { return meterControls.thresholdKnob; }
    juce::ProgressBar& getProgressBar() { return progressBar; }
    LoudnessPage& getLoudnessPage() { return loudness.view; }
    LevelsPage& getLevelsPage() { return levels.view; }
    PlayheadTransport& getTransport() { return transport; }
    juce::Label& getFileNameLabel() { return fileNameLabel; }
    ResizeButton& getResizeButton() { return resizeButton; }
    void showSizeMenu();

    // PRINT OUT and REPORT: freezes the figures of the page into the report sheet and shows it.
    // Nothing happens without a measured file to report on.
    void openReport();

private:
    struct Control
    {
        PanelControl id;
        juce::Component* child;
        float textHeight = 11.0f;
        bool shownElsewhere = false;
    };

    void timerCallback() override;
    void rowsAdded() override;
    void rowsRemoved (const std::vector<SharedMeasurement>& leaving) override;
    void rowReplaced (int row, const SharedMeasurement& previous) override;

    void configureChildren();
    void wirePagesAndTransport();

    PanelPage& currentPage() const { return *pages[(size_t) currentPageIndex]; }
    void applyPage();
    void layOutChildren();

    void tick();
    bool needsTicks() const;
    void keepTicking();
    void fitToScreen();

    void launchLoadDialog();
    void updateStatus();
    void settingsChanged();

    // The record the pages and the playhead show, or none.
    void showRecord (SharedMeasurement);
    void updateTransport();

    // Before every child: they may draw with it until they go.
    VintageLookAndFeel lookAndFeel;
    MeterSettings settings;
    // Before the pages and the controls, which hold on to records: the workers go last.
    MeasuringQueue queue;
    FileTableModel tableModel { queue, settings };
    juce::AudioFormatManager formatManager;   // for the dialog's filter

    FilesPanelPage files;
    LoudnessPanelPage loudness;
    LevelsPanelPage levels;
    // The pages in the order of the page selector.
    std::vector<PanelPage*> pages { &files, &loudness, &levels };
    int currentPageIndex = 0;

    juce::Label creditLabel;
    juce::ComboBox pageSelector;
    juce::TextButton helpButton { "Help" }, optionsButton { "Options" };
    juce::TextButton loadButton { "LOAD" }, removeButton { "REMOVE" }, clearAllButton { "CLEAR ALL" };
    juce::TextButton measureAgainButton { "MEASURE AGAIN" };
    juce::TableListBox fileTable { "files", &tableModel };
    juce::TextButton reportButton { "REPORT" };
    juce::Label fileNameLabel;
    TransportButton rewindButton { 0 }, stopButton { 1 }, playButton { 2 };
    juce::TextButton printOutButton { "PRINT OUT" };
    juce::ComboBox reportKindBox, speedBox;
    MeterControls meterControls { settings };
    juce::Label statusLabel;
    double measureProgress = 0.0;   // what the bar shows; copied from the queue by the timer
    juce::ProgressBar progressBar { measureProgress };
    // Covers the whole panel when shown; holds frozen figures and, for one file, its record.
    OfflinePrintout printout;
    ResizeButton resizeButton;
    std::vector<Control> controls;
    std::vector<panellayout::Caption> sectionPanels;

    PlayheadTransport transport;

    juce::String serialNumber;
    float uiScale = 1.0f, requestedScale = 1.0f;
    bool firstTickDone = false, fitPending = false;

    juce::File appDataFolder;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // After the look-and-feel, so the windows go before the look-and-feel they draw with.
    std::unique_ptr<MailingListWindow> signUpWindow;
    HelpWindow helpWindow;
    juce::Component::SafePointer<MainComponent> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
