#include "panel/MainComponent.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "panel/FileTableCells.h"
#include "panel/PanelPainter.h"
#include "panel/SerialNumber.h"
#include "panel/StartFolder.h"
#include "panel/StatusText.h"
#include "panel/ValueText.h"
#include "panel/WindowScale.h"
#include "style/Palette.h"

using panellayout::Child;

namespace
{
    using panelpaint::ink;
    using panelpaint::steelBlue;
    const juce::Colour actionGreen { 0xff4a7a3a };
    const juce::Colour boxBackground { 0xff2d2d2d };
    const juce::Colour tableRed { 0xffb8352a };

    const juce::StringArray filesReportKinds { "Delivery check", "Loudness summary", "True peak log" };
    const juce::StringArray loudnessReportKinds { "Full report", "Loudness summary", "Dynamic range", "True peak log" };
    const juce::StringArray levelsReportKinds { "Full report", "Peak summary", "Phase report" };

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
MainComponent::MainComponent (const juce::File& file)
    : juce::Thread ("Tonnika Offline analysis"),
      settingsFile (file)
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

    setWindowScale (1.0f);
    applyPage();

    startTimer (100);
}

MainComponent::~MainComponent()
{
    cancelRequested = true;
    stopThread (4000);
    stopTimer();
    fileTable.removeKeyListener (this);
    signUpWindow = nullptr;   // it draws with the look-and-feel that goes below
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MainComponent::configureChildren()
{
    creditLabel.setText ("made by tallowmere\n" TONNIKA_SIGNUP_HOST " // build 1.0\n" + serialNumber,
                         juce::dontSendNotification);
    creditLabel.setJustificationType (juce::Justification::topLeft);
    creditLabel.setColour (juce::Label::textColourId, ink.withAlpha ((juce::uint8) 0x80));
    creditLabel.setBorderSize ({});
    addAndMakeVisible (creditLabel);

    pageSelector.addItemList ({ "Files", "Loudness", "Levels" }, 1);
    pageSelector.setSelectedId (1, juce::dontSendNotification);
    pageSelector.onChange = [this]
    {
        currentPage = juce::jmax (0, pageSelector.getSelectedItemIndex());
        applyPage();
    };
    addAndMakeVisible (pageSelector);

    // Help opens the help window, which is not part of this panel's code yet.
    addAndMakeVisible (helpButton);

    for (auto* b : { &loadButton, &removeButton, &clearAllButton, &reportButton, &printOutButton })
    {
        styleActionButton (*b);
        addChildComponent (*b);
    }
    loadButton.onClick = [this] { launchLoadDialog(); };
    removeButton.onClick = [this] { removeSelectedRows(); };
    clearAllButton.onClick = [this] { clearAll(); };
    // REPORT and PRINT OUT open the report sheet, which is wired in with the reports.

    fileTable.setColour (juce::ListBox::backgroundColourId, boxBackground);
    fileTable.setColour (juce::ListBox::outlineColourId, palette::outlineGrey);
    fileTable.setOutlineThickness (1);
    fileTable.setMultipleSelectionEnabled (true);
    fileTable.addKeyListener (this);
    addTableColumns();
    addChildComponent (fileTable);

    addChildComponent (loudnessPage);
    addChildComponent (levelsPage);

    styleValueBox (fileNameLabel, juce::Justification::centredLeft);
    addChildComponent (fileNameLabel);

    // The transport drives the playhead, which is not part of this panel's code yet.
    addChildComponent (rewindButton);
    addChildComponent (stopButton);
    addChildComponent (playButton);

    addChildComponent (reportKindBox);
    speedBox.addItemList ({ "1x", "4x", "16x" }, 1);
    speedBox.setSelectedId (1, juce::dontSendNotification);
    addChildComponent (speedBox);

    targetKnob.setRange (valuetext::targetKnobMin, valuetext::targetKnobMax, 0.1);
    targetKnob.setDoubleClickReturnValue (true, valuetext::defaultTarget);
    thresholdKnob.setRange (valuetext::thresholdMin, valuetext::thresholdMax, 0.1);
    thresholdKnob.setDoubleClickReturnValue (true, valuetext::defaultThreshold);
    for (auto* knob : { &targetKnob, &thresholdKnob })
    {
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addChildComponent (*knob);
    }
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
        addChildComponent (*box);
    }
    targetBox.onTextChange = [this] { typedTarget (targetBox); };
    targetKnobBox.onTextChange = [this] { typedTarget (targetKnobBox); };
    thresholdBox.onTextChange = [this] { typedThreshold (thresholdBox); };
    thresholdKnobBox.onTextChange = [this] { typedThreshold (thresholdKnobBox); };
    refreshValueBoxes();

    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, ink.withAlpha (0.75f));
    statusLabel.setText (statusText (false, 0, 0, 0), juce::dontSendNotification);
    addChildComponent (statusLabel);

    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff1a1a1a));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, steelBlue);
    addChildComponent (progressBar);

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
    const auto& kinds = currentPage == panellayout::loudnessPage ? loudnessReportKinds
                      : currentPage == panellayout::levelsPage   ? levelsReportKinds
                                                                 : filesReportKinds;
    reportKindBox.clear (juce::dontSendNotification);
    reportKindBox.addItemList (kinds, 1);
    reportKindBox.setSelectedItemIndex (juce::jlimit (0, kinds.size() - 1, juce::jmax (0, previous)),
                                        juce::dontSendNotification);

    const bool files = currentPage == panellayout::filesPage;
    const bool loudness = currentPage == panellayout::loudnessPage;
    const bool levels = currentPage == panellayout::levelsPage;

    reportButton.setVisible (files);
    loudnessPage.setVisible (loudness);
    levelsPage.setVisible (levels);
    for (auto* c : std::initializer_list<juce::Component*> { &fileNameLabel, &rewindButton, &stopButton, &playButton,
                                                             &printOutButton, &speedBox })
        c->setVisible (loudness || levels);
    reportKindBox.setVisible (true);
    targetKnob.setVisible (loudness);
    targetKnobBox.setVisible (loudness);
    thresholdKnob.setVisible (levels);
    thresholdKnobBox.setVisible (levels);
    for (auto* c : std::initializer_list<juce::Component*> { &loadButton, &removeButton, &clearAllButton, &fileTable,
                                                             &targetBox, &thresholdBox, &statusLabel })
        c->setVisible (files);
    progressBar.setVisible (files && isThreadRunning());

    refreshValueBoxes();
    layOutChildren();
    repaint();
}

juce::Component* MainComponent::childFor (Child c)
{
    switch (c)
    {
        case Child::creditLabel:      return &creditLabel;
        case Child::pageSelector:     return &pageSelector;
        case Child::helpButton:       return &helpButton;
        case Child::loadButton:       return &loadButton;
        case Child::removeButton:     return &removeButton;
        case Child::clearAllButton:   return &clearAllButton;
        case Child::reportKindBox:    return &reportKindBox;
        case Child::reportButton:     return &reportButton;
        case Child::fileTable:        return &fileTable;
        case Child::statusLabel:      return &statusLabel;
        case Child::progressBar:      return &progressBar;
        case Child::targetBox:        return &targetBox;
        case Child::thresholdBox:     return &thresholdBox;
        case Child::loudnessPage:     return &loudnessPage;
        case Child::levelsPage:       return &levelsPage;
        case Child::fileNameLabel:    return &fileNameLabel;
        case Child::rewindButton:     return &rewindButton;
        case Child::stopButton:       return &stopButton;
        case Child::playButton:       return &playButton;
        case Child::printOutButton:   return &printOutButton;
        case Child::speedBox:         return &speedBox;
        case Child::targetKnob:       return &targetKnob;
        case Child::targetKnobBox:    return &targetKnobBox;
        case Child::thresholdKnob:    return &thresholdKnob;
        case Child::thresholdKnobBox: return &thresholdKnobBox;
    }
    return nullptr;
}

void MainComponent::layOutChildren()
{
    for (auto& p : panellayout::placements (currentPage))
        if (auto* c = childFor (p.child))
            c->setBounds (panellayout::scaled (p.bounds, uiScale));

    sectionPanels = panellayout::sectionPanels (currentPage);

    // The pages sit behind the controls placed over them.
    loudnessPage.toBack();
    levelsPage.toBack();

    resizeButton.setBounds (getWidth() - 20, getHeight() - 20, 18, 18);
    resizeButton.toFront (false);

    creditLabel.setFont (VintageLookAndFeel::plainFont (9.0f * uiScale));
    for (auto* label : { &fileNameLabel, &targetBox, &thresholdBox, &targetKnobBox, &thresholdKnobBox })
        label->setFont (VintageLookAndFeel::plainFont (11.0f * uiScale));
    statusLabel.setFont (VintageLookAndFeel::plainFont (10.5f * uiScale));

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

const juce::Displays::Display* MainComponent::findDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto bounds = getScreenBounds();
    const juce::Displays::Display* best = nullptr;
    int bestArea = 0;
    for (auto& d : displays.displays)
    {
        const auto overlap = d.totalArea.getIntersection (bounds);
        if (overlap.getWidth() * overlap.getHeight() > bestArea)
        {
            bestArea = overlap.getWidth() * overlap.getHeight();
            best = &d;
        }
    }
    return best != nullptr ? best : displays.getPrimaryDisplay();
}

juce::Point<double> MainComponent::coordinateFactors (const juce::Displays::Display& display) const
{
    const auto onScreen = localAreaToGlobal (getLocalBounds());
    return { windowscale::coordinateFactor (onScreen.getWidth(), getWidth(), display.scale),
             windowscale::coordinateFactor (onScreen.getHeight(), getHeight(), display.scale) };
}

void MainComponent::setWindowScale (float preset)
{
    requestedScale = preset;
    const auto base = panellayout::baseSize (currentPage);

    juce::Point<int> size;
    if (auto* display = findDisplay())
    {
        const auto f = coordinateFactors (*display);
        size = windowscale::presetSize (base, preset, display->userArea, f.x, f.y);
    }
    else
    {
        size = windowscale::presetSizeWithoutDisplay (base, preset);
    }

    setSize (size.x, size.y);
    fitPending = true;
}

void MainComponent::fitToScreen()
{
    fitPending = false;
    auto* display = findDisplay();
    if (display == nullptr)
        return;

    const auto f = coordinateFactors (*display);
    if (auto size = windowscale::fittedSize ({ getWidth(), getHeight() }, getScreenPosition(), display->userArea, f.x, f.y))
        setSize (size->x, size->y);
}

//==============================================================================
// Timer: first tick, screen fit, status.

void MainComponent::timerCallback()
{
    if (! firstTickDone && isShowing() && getWidth() >= 1)
    {
        firstTickDone = true;
        // Once on the screen the display is known, so the preset is fitted to it again.
        setWindowScale (requestedScale);
        // The first-run marker lives beside the settings file, in the same application-data folder.
        MailingListWindow::showIfFirstRun (*this, signUpWindow, settingsFile.getParentDirectory().getParentDirectory());
    }

    if (fitPending && isShowing() && getWidth() > 0)
        fitToScreen();

    updateStatus();
}

void MainComponent::updateStatus()
{
    const auto running = isThreadRunning();
    measureProgress = workerProgress.load();
    progressBar.setVisible (running && currentPage == panellayout::filesPage);

    int rows = 0;
    {
        const juce::ScopedLock sl (listLock);
        rows = measuredFiles.size();
    }
    statusLabel.setText (statusText (running, rows, measuredCount, queuedTotal), juce::dontSendNotification);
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

    {
        const juce::ScopedLock sl (listLock);
        pendingPaths.addArray (fullPaths);
        queuedTotal += fullPaths.size();
    }
    startWorkerIfIdle();
}

void MainComponent::startWorkerIfIdle()
{
    // Whether a worker runs is decided under the same lock as the queue, so a worker that has
    // just found the queue empty can never leave new paths behind.
    {
        const juce::ScopedLock sl (listLock);
        if (workerActive || pendingPaths.isEmpty())
            return;
        workerActive = true;
    }

    // A worker that has just decided to end may still be on its way out.
    waitForThreadToExit (4000);
    if (! startThread())
    {
        const juce::ScopedLock sl (listLock);
        workerActive = false;
    }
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
        juce::String path;
        {
            const juce::ScopedLock sl (listLock);
            if (pendingPaths.isEmpty() || threadShouldExit() || cancelRequested)
            {
                workerProgress = 0.0;
                workerActive = false;
                return;
            }
            path = pendingPaths[0];
            pendingPaths.remove (0);
        }

        auto record = std::make_unique<FileMeasurement> (measurer (path, formatManager, workerThreshold, progress));

        if (threadShouldExit() || cancelRequested)
        {
            // Interrupted: the file gets no row now, but goes back to the front of the queue so
            // a REMOVE does not drop it. CLEAR ALL empties the queue afterwards anyway.
            const juce::ScopedLock sl (listLock);
            pendingPaths.insert (0, path);
            workerProgress = 0.0;
            workerActive = false;
            return;
        }

        {
            const juce::ScopedLock sl (listLock);
            measuredFiles.add (record.release());
        }
        ++measuredCount;

        juce::MessageManager::callAsync ([safe = self]
        {
            if (auto* panel = safe.getComponent())
                panel->refreshFileList();
        });
    }
}

void MainComponent::stopWorker()
{
    cancelRequested = true;
    stopThread (4000);
    {
        // Also after a worker that had to be killed.
        const juce::ScopedLock sl (listLock);
        workerActive = false;
    }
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
    {
        const juce::ScopedLock sl (listLock);
        measuredFiles.clear();
        pendingPaths.clear();
    }
    measuredCount = 0;
    queuedTotal = 0;
    workerProgress = 0.0;
    measureProgress = 0.0;
    refreshFileList();
}

void MainComponent::removeSelectedRows()
{
    stopWorker();

    const auto selected = fileTable.getSelectedRows();
    // No page may keep a record that is about to go.
    fileTable.deselectAllRows();
    selectFile (-1);
    {
        const juce::ScopedLock sl (listLock);
        for (int i = selected.size(); --i >= 0;)
            if (const auto row = selected[i]; row < measuredFiles.size())
                measuredFiles.remove (row);
    }
    refreshFileList();

    // The user removed finished rows, not the files still waiting.
    startWorkerIfIdle();
}

void MainComponent::setMeasurer (Measurer newMeasurer)
{
    jassert (! isThreadRunning());
    measurer = std::move (newMeasurer);
}

const FileMeasurement* MainComponent::getMeasuredFile (int row) const
{
    const juce::ScopedLock sl (listLock);
    return measuredFiles[row];
}

//==============================================================================
// File table

int MainComponent::getNumRows()
{
    const juce::ScopedLock sl (listLock);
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
    filetable::Cell cell;
    {
        const juce::ScopedLock sl (listLock);
        if (! juce::isPositiveAndBelow (row, measuredFiles.size()))
            return;
        cell = filetable::cell (*measuredFiles.getUnchecked (row), columnId, settings.target, settings.threshold);
    }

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

void MainComponent::selectFile (int index)
{
    selectedFileIndex = index;

    juce::String name;
    {
        const juce::ScopedLock sl (listLock);
        if (auto* record = measuredFiles[index])
            name = record->fileName;
    }
    // The pages and the playhead take the record here once they are wired in.
    fileNameLabel.setText (name, juce::dontSendNotification);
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
