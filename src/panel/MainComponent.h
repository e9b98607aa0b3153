#pragma once

#include "app/AppSettings.h"
#include "engine/FileMeasurement.h"
#include "pages/LevelsPage.h"
#include "pages/LoudnessPage.h"
#include "panel/HelpWindow.h"
#include "panel/MeasuredFiles.h"
#include "panel/PanelLayout.h"
#include "panel/PlayheadTransport.h"
#include "reports/OfflinePrintout.h"
#include "style/ResizeButton.h"
#include "style/TransportButton.h"
#include "signup/MailingListWindow.h"
#include "style/VintageLookAndFeel.h"
#include "style/VintageRotarySlider.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// The whole content of the main window: the header, the three pages (Files, Loudness, Levels)
// and their controls, the file table, and the background queue that measures the loaded files.
//
// Threads: everything here runs on the message thread except `run`, the one measuring thread,
// which only takes paths from `measuredFiles`, measures them and hands the records back. Every
// step of a measurement can be cancelled, so stopping the worker is a signal and a short wait:
// no thread is ever killed. Records are deleted only on the message thread, by `measuredFiles`,
// which tells its listeners first.
class MainComponent : public juce::Component,
                      public juce::KeyListener,
                      public juce::TableListBoxModel,
                      private MeasuredFiles::Listener,
                      private juce::Thread,
                      private juce::Timer
{
public:
    // `settingsFile` is where the target, threshold and last folder are read from and saved to;
    // the first-run marker is kept under `appDataFolder` (the application passes the user's
    // application-data folder, tests a folder of their own).
    MainComponent (const juce::File& settingsFile, const juce::File& appDataFolder);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // The measurement queue. Message thread only.
    void enqueuePaths (const juce::StringArray& fullPaths);
    void removeSelectedRows();
    void clearAll();
    bool isMeasuring() const { return isThreadRunning(); }

    // How the worker measures one file: measureFile unless a test puts a gated one here.
    // Set it only while nothing is being measured.
    using Measurer = std::function<FileMeasurement (const juce::String& path, juce::AudioFormatManager&,
                                                    double truePeakThreshold,
                                                    const std::function<bool (double)>& progress)>;
    void setMeasurer (Measurer newMeasurer);

    // The queue and the rows. A record pointer taken from it is valid until its listeners are
    // told that the record leaves (REMOVE, Delete, CLEAR ALL).
    MeasuredFiles& getMeasuredFiles() noexcept { return measuredFiles; }

    // The only ways the target and threshold change after start-up.
    void setTarget (double lufs);
    void setThreshold (double dbtp);
    double getTarget() const { return settings.target; }
    double getThreshold() const { return settings.threshold; }

    void setWindowScale (float preset);
    float getUiScale() const { return uiScale; }
    float getRequestedScale() const { return requestedScale; }
    int getCurrentPage() const { return currentPage; }
    const juce::String& getSerialNumber() const { return serialNumber; }

    // Children, reachable for tests and for the code that wires in the other windows.
    juce::Label& getCreditLabel() { return creditLabel; }
    juce::ComboBox& getPageSelector() { return pageSelector; }
    juce::TextButton& getHelpButton() { return helpButton; }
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
    juce::Label& getTargetBox() { return targetBox; }
    juce::Label& getThresholdBox() { return thresholdBox; }
    juce::Label& getTargetKnobBox() { return targetKnobBox; }
    juce::Label& getThresholdKnobBox() { return thresholdKnobBox; }
    juce::Slider& getTargetKnob() { return targetKnob; }
    juce::Slider& getThresholdKnob() { return thresholdKnob; }
    juce::ProgressBar& getProgressBar() { return progressBar; }
    LoudnessPage& getLoudnessPage() { return loudnessPage; }
    LevelsPage& getLevelsPage() { return levelsPage; }
    PlayheadTransport& getTransport() { return transport; }
    juce::Label& getFileNameLabel() { return fileNameLabel; }
    ResizeButton& getResizeButton() { return resizeButton; }
    void showSizeMenu();

    // PRINT OUT and REPORT: freezes the figures of the page into the report sheet and shows it.
    // Nothing happens without a measured file to report on.
    void openReport();

private:
    void run() override;
    void timerCallback() override;
    void recordsWillBeRemoved (const juce::Array<const FileMeasurement*>& leaving) override;

    // Construction steps.
    void configureChildren();
    void addTableColumns();

    // Pages and layout.
    void applyPage();
    void layOutChildren();
    std::vector<panellayout::Placement> placements();

    // Size presets.
    void fitToScreen();

    // Queue.
    void launchLoadDialog();
    void startWorker();
    void stopWorker();
    void refreshFileList();
    void updateStatus();

    // Selection.
    void selectFile (int index);
    juce::Array<int> selectedRows() const;
    // The record the pages and the playhead show, or none.
    void showRecord (const FileMeasurement*);

    // Playhead.
    void wirePagesAndTransport();
    void updateTransport();

    void showHelpWindow();

    // Values.
    void typedTarget (const juce::Label&);
    void typedThreshold (const juce::Label&);
    void refreshValueBoxes();
    void saveSettings();

    std::vector<panellayout::Caption> sectionPanels;
    VintageLookAndFeel lookAndFeel;
    juce::AudioFormatManager formatManager;

    juce::Label creditLabel;
    juce::ComboBox pageSelector;
    juce::TextButton helpButton { "Help" };
    juce::TextButton loadButton { "LOAD" }, removeButton { "REMOVE" }, clearAllButton { "CLEAR ALL" };
    juce::TableListBox fileTable { "files", this };
    LoudnessPage loudnessPage;
    LevelsPage levelsPage;
    // Covers the whole panel when shown; holds frozen figures and, for one file, its record.
    OfflinePrintout printout;
    juce::TextButton reportButton { "REPORT" };
    juce::Label fileNameLabel;
    TransportButton rewindButton { 0 }, stopButton { 1 }, playButton { 2 };
    juce::TextButton printOutButton { "PRINT OUT" };
    juce::ComboBox reportKindBox, speedBox;
    VintageRotarySlider targetKnob;
    juce::Label targetKnobBox;
    VintageRotarySlider thresholdKnob;
    juce::Label thresholdKnobBox;
    juce::Label targetBox, thresholdBox;
    juce::Label statusLabel;
    double measureProgress = 0.0;   // what the bar shows; copied from workerProgress by the timer
    juce::ProgressBar progressBar { measureProgress };

    MeasuredFiles measuredFiles;
    std::atomic<bool> cancelRequested { false };
    std::atomic<double> workerProgress { 0.0 };
    std::atomic<double> workerThreshold { AppSettings::defaultThreshold };
    Measurer measurer;
    // After the records: it lets go of its record and its reader first.
    PlayheadTransport transport { formatManager };

    int currentPage = panellayout::filesPage;
    juce::File settingsFile, appDataFolder;
    AppSettings settings;
    juce::String lastFolder;
    juce::String serialNumber;
    ResizeButton resizeButton;
    float uiScale = 1.0f, requestedScale = 1.0f;
    bool firstTickDone = false, fitPending = false;

    int selectedFileIndex = -1, lastClickedRow = -1;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // After the look-and-feel, so the windows go before the look-and-feel they draw with.
    std::unique_ptr<MailingListWindow> signUpWindow;
    HelpWindow helpWindow;
    juce::Component::SafePointer<MainComponent> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
