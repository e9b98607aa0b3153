#include "panel/MainComponent.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "panel/FileTableCells.h"
#include "panel/PanelPainter.h"
#include "panel/ScreenFit.h"
#include "panel/SerialNumber.h"
#include "panel/StartFolder.h"
#include "panel/StatusText.h"
#include "panel/ValueText.h"
#include "panel/WindowScale.h"
#include "reports/ReportKinds.h"
#include "style/Palette.h"

namespace
{
    using panelpaint::ink;
    using panelpaint::steelBlue;
    const juce::Colour actionGreen = palette::actionGreen;
    const juce::Colour boxBackground = palette::readoutBox;
    const juce::Colour tableRed = palette::warningRed;

    ReportPage reportPageFor (int page)
    {
        return page == panellayout::loudnessPage ? ReportPage::loudness
             : page == panellayout::levelsPage   ? ReportPage::levels
                                                 : ReportPage::files;
    }

    void styleValueBox (juce::Label& box, juce::Justification justification)
    {
        box.setColour (juce::Label::backgroundColourId, boxBackground);
        box.setColour (juce::Label::outlineColourId, palette::outlineGrey);
        box.setColour (juce::Label::textColourId, palette::cream);
        box.setColour (juce::Label::backgroundWhenEditingColourId, boxBackground);
        box.setColour (juce::Label::outlineWhenEditingColourId, palette::gold);
        box.setColour (juce::Label::textWhenEditingColourId, palette::creamBright);
        box.setJustificationType (justification);
    }

    void styleActionButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, actionGreen);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }
}

//==============================================================================
MainComponent::MainComponent (const juce::File& settingsFileToUse, const juce::File& appDataFolderToUse)
    : juce::Thread ("Tonnika Offline analysis"),
      settingsFile (settingsFileToUse),
      appDataFolder (appDataFolderToUse)
{
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setOpaque (true);
    setWantsKeyboardFocus (true);

    settings = AppSettings::load (settingsFile);
    lastFolder = settings.lastFolder;
    workerThreshold = settings.threshold;
    {
        juce::Random random;
        serialNumber = makeSerialNumber (random);
    }

    registerAudioFormats (formatManager);
    measurer = measureFile;

    configureChildren();
    measuredFiles.addListener (this);

    setWindowScale (1.0f);
    applyPage();

    startTimer (100);
}

MainComponent::~MainComponent()
{
    stopWorker();
    stopTimer();
    measuredFiles.removeListener (this);
    fileTable.removeKeyListener (this);
    // They draw with the look-and-feel that goes below.
    signUpWindow = nullptr;
    helpWindow.close();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MainComponent::configureChildren()
{
    for (auto& p : placements())
        addChildComponent (p.child);
    // Over everything it covers.
    addChildComponent (printout);

    creditLabel.setText ("made by tallowmere\n" TONNIKA_SIGNUP_HOST " // build 1.0\n" + serialNumber,
                         juce::dontSendNotification);
    creditLabel.setJustificationType (juce::Justification::topLeft);
    creditLabel.setColour (juce::Label::textColourId, ink.withAlpha ((juce::uint8) 0x80));
    creditLabel.setBorderSize ({});

    pageSelector.addItemList ({ "Files", "Loudness", "Levels" }, 1);
    pageSelector.setSelectedId (1, juce::dontSendNotification);
    pageSelector.onChange = [this]
    {
        currentPage = juce::jmax (0, pageSelector.getSelectedItemIndex());
        applyPage();
    };

    helpButton.onClick = [this] { showHelpWindow(); };

    for (auto* b : { &loadButton, &removeButton, &clearAllButton, &reportButton, &printOutButton })
        styleActionButton (*b);
    loadButton.onClick = [this] { launchLoadDialog(); };
    removeButton.onClick = [this] { removeSelectedRows(); };
    clearAllButton.onClick = [this] { clearAll(); };
    reportButton.onClick = [this] { openReport(); };
    printOutButton.onClick = [this] { openReport(); };
    printout.onClose = [this] { printout.setVisible (false); };

    fileTable.setColour (juce::ListBox::backgroundColourId, boxBackground);
    fileTable.setColour (juce::ListBox::outlineColourId, palette::outlineGrey);
    fileTable.setOutlineThickness (1);
    fileTable.setMultipleSelectionEnabled (true);
    fileTable.addKeyListener (this);
    addTableColumns();

    styleValueBox (fileNameLabel, juce::Justification::centredLeft);

    speedBox.addItemList ({ "1x", "4x", "16x" }, 1);
    speedBox.setSelectedId (1, juce::dontSendNotification);
    wirePagesAndTransport();

    targetKnob.setRange (valuetext::targetKnobMin, valuetext::targetKnobMax, 0.1);
    targetKnob.setDoubleClickReturnValue (true, valuetext::defaultTarget);
    thresholdKnob.setRange (valuetext::thresholdMin, valuetext::thresholdMax, 0.1);
    thresholdKnob.setDoubleClickReturnValue (true, valuetext::defaultThreshold);
    for (auto* knob : { &targetKnob, &thresholdKnob })
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    targetKnob.setValue (juce::jlimit (valuetext::targetKnobMin, valuetext::targetKnobMax, settings.target),
                         juce::dontSendNotification);
    thresholdKnob.setValue (juce::jlimit (valuetext::thresholdMin, valuetext::thresholdMax, settings.threshold),
                            juce::dontSendNotification);
    // The knob's value is used as it is: it already lies on the knob's 0.1 grid.
    targetKnob.onValueChange = [this] { setTarget (targetKnob.getValue()); };
    thresholdKnob.onValueChange = [this] { setThreshold (thresholdKnob.getValue()); };

    for (auto* box : { &targetBox, &targetKnobBox, &thresholdBox, &thresholdKnobBox })
    {
        styleValueBox (*box, juce::Justification::centred);
        box->setEditable (true, false, false);
    }
    targetBox.onTextChange = [this] { typedTarget (targetBox); };
    targetKnobBox.onTextChange = [this] { typedTarget (targetKnobBox); };
    thresholdBox.onTextChange = [this] { typedThreshold (thresholdBox); };
    thresholdKnobBox.onTextChange = [this] { typedThreshold (thresholdKnobBox); };
    refreshValueBoxes();

    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, ink.withAlpha (0.75f));
    statusLabel.setText (statusText (false, 0, 0, 0), juce::dontSendNotification);

    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff1a1a1a));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, steelBlue);

    resizeButton.onClick = [this] { showSizeMenu(); };
    addAndMakeVisible (resizeButton);
}

void MainComponent::addTableColumns()
{
    auto& header = fileTable.getHeader();
    for (auto& c : filetable::columns())
        header.addColumn (c.title, c.id, c.width, 20, -1, juce::TableHeaderComponent::defaultFlags);
}

//==============================================================================
// Pages and layout

void MainComponent::applyPage()
{
    setWindowScale (requestedScale);

    const auto previous = reportKindBox.getSelectedItemIndex();
    const auto& kinds = reportkinds::kindNames (reportPageFor (currentPage));
    reportKindBox.clear (juce::dontSendNotification);
    reportKindBox.addItemList (kinds, 1);
    reportKindBox.setSelectedItemIndex (juce::jlimit (0, kinds.size() - 1, juce::jmax (0, previous)),
                                        juce::dontSendNotification);

    // Every other child's visibility follows from the page's placements (layOutChildren).
    progressBar.setVisible (currentPage == panellayout::filesPage && isThreadRunning());
    // A sheet stays up only over the Files page, where its REPORT was pressed.
    if (currentPage != panellayout::filesPage)
        printout.setVisible (false);

    // The marker stays where it is, to be shown on return.
    if (currentPage == panellayout::filesPage)
        transport.pause();

    refreshValueBoxes();
    layOutChildren();
    repaint();
}

// Where every child goes on each page, in base units: a child is shown on exactly the pages
// that give it a place with room. Children are added in this order, so the pages lie behind the
// controls placed over them. A new control is a member and a row here.
std::vector<panellayout::Placement> MainComponent::placements()
{
    using R = juce::Rectangle<int>;
    const std::nullopt_t off = std::nullopt;
    const auto shownByTimer = true;

    return {
        // child             Files                  Loudness               Levels                 label font
        { &loudnessPage,     off,                   R (0, 0, 860, 520),    off },
        { &levelsPage,       off,                   off,                   R (0, 0, 860, 856) },
        { &creditLabel,      R (26, 10, 220, 36),   R (26, 10, 220, 36),   R (26, 10, 220, 36),   9.0f },
        { &pageSelector,     R (818, 16, 104, 24),  R (678, 16, 104, 24),  R (678, 16, 104, 24) },
        { &helpButton,       R (924, 16, 46, 24),   R (784, 16, 46, 24),   R (784, 16, 46, 24) },
        { &loadButton,       R (54, 80, 74, 22),    off,                   off },
        { &removeButton,     R (136, 80, 74, 22),   off,                   off },
        { &clearAllButton,   R (218, 80, 74, 22),   off,                   off },
        { &reportKindBox,    R (722, 80, 132, 22),  R (156, 464, 132, 20), R (144, 744, 124, 20) },
        { &reportButton,     R (862, 80, 84, 22),   off,                   off },
        { &fileTable,        R (54, 112, 892, 326), off,                   off },
        { &statusLabel,      R (54, 468, 220, 22),  off,                   off,                   10.5f },
        { &progressBar,      R (282, 470, 130, 18), off,                   off,                   11.0f, shownByTimer },
        { &targetBox,        R (530, 468, 92, 22),  off,                   off },
        { &thresholdBox,     R (768, 468, 92, 22),  off,                   off },
        { &fileNameLabel,    off,                   R (42, 52, 268, 22),   R (42, 52, 268, 22) },
        { &rewindButton,     off,                   R (538, 52, 26, 22),   R (538, 52, 26, 22) },
        { &stopButton,       off,                   R (568, 52, 26, 22),   R (568, 52, 26, 22) },
        { &playButton,       off,                   R (598, 52, 26, 22),   R (598, 52, 26, 22) },
        { &printOutButton,   off,                   R (54, 464, 94, 20),   R (42, 744, 94, 20) },
        { &speedBox,         off,                   R (352, 464, 68, 20),  R (328, 744, 68, 20) },
        { &targetKnob,       off,                   R (749, 382, 40, 40),  R() },
        { &targetKnobBox,    off,                   R (732, 428, 74, 15),  R() },
        { &thresholdKnob,    off,                   off,                   R (674, 740, 40, 40) },
        { &thresholdKnobBox, off,                   off,                   R (657, 788, 74, 15) },
    };
}

void MainComponent::layOutChildren()
{
    panellayout::placeChildren (placements(), currentPage, uiScale, VintageLookAndFeel::plainFont);
    sectionPanels = panellayout::sectionPanels (currentPage);
    loudnessPage.setScale (uiScale);
    levelsPage.setScale (uiScale);

    printout.setScale (uiScale);
    printout.setBounds (getLocalBounds());
    printout.toFront (false);

    resizeButton.setBounds (getWidth() - 20, getHeight() - 20, 18, 18);
    resizeButton.toFront (false);

    const auto rowHeight = filetable::rowHeight (uiScale);
    fileTable.setRowHeight (rowHeight);
    auto& header = fileTable.getHeader();
    fileTable.setHeaderHeight (rowHeight);
    const auto widths = filetable::columnWidths (header.getNumColumns (true), fileTable.getWidth(), uiScale);
    for (int i = 0; i < (int) widths.size(); ++i)
        header.setColumnWidth (header.getColumnIdOfIndex (i, true), widths[(size_t) i]);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (uiScale));
    panelpaint::paintPanel (g, currentPage, sectionPanels);
}

void MainComponent::resized()
{
    const auto base = panellayout::baseSize (currentPage);
    uiScale = juce::jmin ((float) getHeight() / (float) base.y, (float) getWidth() / (float) base.x);
    layOutChildren();
}

//==============================================================================
// Size presets

void MainComponent::showSizeMenu()
{
    const auto ticked = windowscale::tickedMenuItem (requestedScale);
    juce::PopupMenu menu;
    menu.addItem (1, "Small (75%)", true, ticked == 1);
    menu.addItem (2, "Medium (100%)", true, ticked == 2);
    menu.addItem (3, "Large (150%)", true, ticked == 3);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&resizeButton),
                        [safe = self] (int result)
                        {
                            if (auto preset = windowscale::presetForMenuItem (result); preset && safe != nullptr)
                                safe->setWindowScale (*preset);
                        });
}

void MainComponent::setWindowScale (float preset)
{
    requestedScale = preset;
    const auto size = screenfit::presetSize (*this, panellayout::baseSize (currentPage), preset);
    setSize (size.x, size.y);
    fitPending = true;
}

void MainComponent::fitToScreen()
{
    fitPending = false;
    if (auto size = screenfit::fittedSize (*this))
        setSize (size->x, size->y);
}

//==============================================================================
// Timer: first tick, screen fit, playhead, status.

void MainComponent::timerCallback()
{
    if (! firstTickDone && isShowing() && getWidth() >= 1)
    {
        firstTickDone = true;
        // Once on the screen the display is known, so the preset is fitted to it again.
        setWindowScale (requestedScale);
        MailingListWindow::showIfFirstRun (*this, signUpWindow, appDataFolder);
    }

    if (fitPending && isShowing() && getWidth() > 0)
        fitToScreen();

    transport.advance (currentPage == panellayout::loudnessPage ? PlayheadTransport::Page::loudness
                       : currentPage == panellayout::levelsPage ? PlayheadTransport::Page::levels
                                                                : PlayheadTransport::Page::files);

    updateStatus();
}

void MainComponent::updateStatus()
{
    const auto running = isThreadRunning();
    measureProgress = workerProgress.load();
    progressBar.setVisible (running && currentPage == panellayout::filesPage);

    statusLabel.setText (statusText (running, measuredFiles.size(), measuredFiles.getMeasuredCount(),
                                     measuredFiles.getQueuedTotal()),
                         juce::dontSendNotification);
}

//==============================================================================
// Measurement queue

void MainComponent::launchLoadDialog()
{
    if (fileChooser != nullptr)
        return; // the dialog is already open

    fileChooser = std::make_unique<juce::FileChooser> ("Choose audio files to measure", chooseStartFolder (lastFolder),
                                                       formatManager.getWildcardForAllFormats(), true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectMultipleItems,
                              [safe = self] (const juce::FileChooser& chooser)
                              {
                                  juce::StringArray paths;
                                  for (auto& f : chooser.getResults())
                                      paths.add (f.getFullPathName());

                                  if (safe == nullptr)
                                      return;
                                  safe->enqueuePaths (paths);
                                  // The chooser is still running this callback; let it go afterwards.
                                  juce::MessageManager::callAsync ([safe]
                                  {
                                      if (safe != nullptr)
                                          safe->fileChooser.reset();
                                  });
                              });
}

void MainComponent::enqueuePaths (const juce::StringArray& fullPaths)
{
    if (fullPaths.isEmpty())
        return;

    lastFolder = juce::File (fullPaths[0]).getParentDirectory().getFullPathName();
    settings.lastFolder = lastFolder;
    saveSettings();

    if (measuredFiles.enqueue (fullPaths))
        startWorker();
}

void MainComponent::startWorker()
{
    // A worker that has just found the queue empty may still be on its way out of run().
    waitForThreadToExit (-1);
    if (! startThread())
        measuredFiles.workerEnded();
}

void MainComponent::run()
{
    const auto progress = [this] (double fraction)
    {
        workerProgress = fraction;
        return ! (threadShouldExit() || cancelRequested);
    };

    for (;;)
    {
        if (threadShouldExit() || cancelRequested)
        {
            measuredFiles.workerEnded();
            break;
        }

        const auto path = measuredFiles.takeNext();
        if (! path)
            break;

        auto record = std::make_unique<FileMeasurement> (measurer (*path, formatManager, workerThreshold, progress));

        if (threadShouldExit() || cancelRequested)
        {
            // Interrupted: no row now, but the file goes back to the front of the queue so that a
            // REMOVE does not drop it. CLEAR ALL empties the queue afterwards anyway.
            measuredFiles.putBack (*path);
            break;
        }

        measuredFiles.append (std::move (record));
        juce::MessageManager::callAsync ([safe = self]
        {
            if (auto* panel = safe.getComponent())
                panel->refreshFileList();
        });
    }
    workerProgress = 0.0;
}

// Everything the worker does stops within a block of audio once asked, so the wait is short;
// a thread is never killed, which could leave a lock or a decoder half-way.
void MainComponent::stopWorker()
{
    cancelRequested = true;
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    measuredFiles.workerEnded();
    cancelRequested = false;
}

void MainComponent::refreshFileList()
{
    fileTable.updateContent();
    fileTable.repaint();
}

void MainComponent::clearAll()
{
    stopWorker();
    fileTable.deselectAllRows();
    selectFile (-1);
    measuredFiles.clear();
    workerProgress = 0.0;
    measureProgress = 0.0;
    refreshFileList();
}

void MainComponent::removeSelectedRows()
{
    stopWorker();

    const auto rows = selectedRows();

    // No page may keep a record that is about to go.
    fileTable.deselectAllRows();
    selectFile (-1);
    measuredFiles.removeRows (rows);
    refreshFileList();

    // The user removed finished rows, not the files still waiting.
    if (measuredFiles.claimWorker())
        startWorker();
}

void MainComponent::setMeasurer (Measurer newMeasurer)
{
    jassert (! isThreadRunning());
    measurer = std::move (newMeasurer);
}

//==============================================================================
// File table

int MainComponent::getNumRows()
{
    return measuredFiles.size();
}

void MainComponent::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (boxBackground);
    if (selected)
        g.fillAll (actionGreen.withAlpha ((juce::uint8) 0x73));
}

void MainComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // Past the end when the list shrank between the table's count and its paint.
    const auto* record = measuredFiles.get (row);
    if (record == nullptr)
        return;
    const auto cell = filetable::cell (*record, columnId, settings.target, settings.threshold);

    g.setColour (cell.red ? tableRed : palette::cream);
    g.setFont (VintageLookAndFeel::plainFont (11.5f * uiScale));
    g.drawText (cell.text, 6, 0, width - 4 - 6, height,
                columnId == filetable::fileColumn ? juce::Justification::centredLeft
                                                  : juce::Justification::centredRight,
                true);
}

void MainComponent::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isShiftDown() || e.mods.isCtrlDown())
        return;

    // A second plain click on the only selected row deselects it.
    if (fileTable.getNumSelectedRows() == 1 && fileTable.getSelectedRow (0) == row && row == lastClickedRow)
    {
        fileTable.deselectAllRows();
        selectFile (-1);
        row = -1;
    }
    lastClickedRow = row;
}

void MainComponent::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    selectFile (row);
    pageSelector.setSelectedItemIndex (panellayout::loudnessPage, juce::sendNotificationAsync);
}

void MainComponent::selectedRowsChanged (int lastRowSelected)
{
    selectFile (lastRowSelected);
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (currentPage != panellayout::filesPage)
        return false;
    if (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey)
        return false;
    if (fileTable.getNumSelectedRows() == 0)
        return false;

    removeSelectedRows();
    return true;
}

juce::Array<int> MainComponent::selectedRows() const
{
    const auto selected = fileTable.getSelectedRows();
    juce::Array<int> rows;
    for (int i = 0; i < selected.size(); ++i)
        rows.add (selected[i]);
    return rows;
}

void MainComponent::selectFile (int index)
{
    selectedFileIndex = index;
    showRecord (measuredFiles.get (index));
}

void MainComponent::showRecord (const FileMeasurement* record)
{
    // Each starts from the whole file with the marker stopped at 0.
    transport.setRecord (record);
    loudnessPage.setRecord (record);
    levelsPage.setRecord (record);
    fileNameLabel.setText (record != nullptr ? record->fileName : juce::String(), juce::dontSendNotification);
    updateTransport();
}


//==============================================================================
// Playhead

void MainComponent::wirePagesAndTransport()
{
    // Both pages always show the same stretch of the file.
    loudnessPage.onViewChanged = [this] (float viewStart, float zoom) { levelsPage.setView (viewStart, zoom); };
    levelsPage.onViewChanged = [this] (float viewStart, float zoom)
    {
        loudnessPage.setView (viewStart, zoom);
        repaint();
    };
    loudnessPage.onChanged = [this] { repaint(); };
    loudnessPage.onSeek = [this] (double seconds) { transport.seekTo (seconds); };
    levelsPage.onSeek = [this] (double seconds) { transport.seekTo (seconds); };

    loudnessPage.setTarget (settings.target);
    loudnessPage.setThreshold (settings.threshold);
    levelsPage.setThreshold (settings.threshold);

    transport.onChanged = [this] { updateTransport(); };
    transport.onOverlay = [this] (const float* left, const float* right, int count)
    {
        levelsPage.setScopeOverlay (left, right, count);
    };
    rewindButton.onClick = [this] { transport.rewind(); };
    stopButton.onClick = [this] { transport.stop(); };
    playButton.onClick = [this] { transport.playPause(); };
    speedBox.onChange = [this] { transport.setSpeedIndex (speedBox.getSelectedItemIndex()); };
}

void MainComponent::updateTransport()
{
    const auto playing = transport.isPlaying();
    playButton.setToggleState (playing, juce::dontSendNotification);
    playButton.setKind (playing ? TransportButton::pause : TransportButton::play);
    playButton.repaint();

    loudnessPage.setPlayhead (transport.getPlayheadSeconds(), transport.isMarkerActive());
    levelsPage.setPlayhead (transport.getPlayheadSeconds(), transport.isMarkerActive());
}

//==============================================================================
// Reports and help

void MainComponent::openReport()
{
    const auto kind = reportKindBox.getSelectedItemIndex();
    const auto now = juce::Time::getCurrentTime();
    const auto snapshot = currentPage == panellayout::filesPage
        ? ReportSnapshot::forFiles (measuredFiles.collect (selectedRows()), kind, settings.target, settings.threshold, now)
        : ReportSnapshot::forFile (reportPageFor (currentPage), kind, measuredFiles.get (selectedFileIndex),
                                   settings.target, settings.threshold, now);
    if (! snapshot)
        return;

    printout.open (*snapshot);
    resizeButton.toFront (false);
}

void MainComponent::recordsWillBeRemoved (const juce::Array<const FileMeasurement*>& leaving)
{
    printout.recordsWillBeRemoved (leaving);

    // The pages and the playhead let go too, also of a record opened by a double-click, whose
    // row is no longer selected.
    if (leaving.contains (transport.getRecord()) || leaving.contains (loudnessPage.getRecord())
        || leaving.contains (levelsPage.getRecord()))
    {
        selectedFileIndex = -1;
        showRecord (nullptr);
    }
}

void MainComponent::showHelpWindow()
{
    helpWindow.show();
}

//==============================================================================
// Target and threshold

void MainComponent::typedTarget (const juce::Label& box)
{
    setTarget (valuetext::parseTarget (box.getText()));
}

void MainComponent::typedThreshold (const juce::Label& box)
{
    setThreshold (valuetext::parseThreshold (box.getText()));
}

void MainComponent::setTarget (double lufs)
{
    settings.target = lufs;
    saveSettings();

    const auto onKnob = juce::jlimit (valuetext::targetKnobMin, valuetext::targetKnobMax, lufs);
    if (targetKnob.getValue() != onKnob)
        targetKnob.setValue (onKnob, juce::dontSendNotification);

    loudnessPage.setTarget (settings.target);
    refreshValueBoxes();
    fileTable.repaint();
}

void MainComponent::setThreshold (double dbtp)
{
    settings.threshold = juce::jlimit (valuetext::thresholdMin, valuetext::thresholdMax, dbtp);
    workerThreshold = settings.threshold;
    saveSettings();

    if (thresholdKnob.getValue() != settings.threshold)
        thresholdKnob.setValue (settings.threshold, juce::dontSendNotification);

    loudnessPage.setThreshold (settings.threshold);
    levelsPage.setThreshold (settings.threshold);
    refreshValueBoxes();
    fileTable.repaint();
}

void MainComponent::refreshValueBoxes()
{
    const auto target = valuetext::formatTarget (settings.target);
    const auto threshold = valuetext::formatThreshold (settings.threshold);

    const auto show = [] (juce::Label& box, const juce::String& text)
    {
        // A box being edited keeps what the user is typing.
        if (! box.isBeingEdited() && box.getText() != text)
            box.setText (text, juce::dontSendNotification);
    };
    show (targetBox, target);
    show (targetKnobBox, target);
    show (thresholdBox, threshold);
    show (thresholdKnobBox, threshold);
}

void MainComponent::saveSettings()
{
    // A failed save is silent: the values stay in memory.
    settings.save (settingsFile);
}
