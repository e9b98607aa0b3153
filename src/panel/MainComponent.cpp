/*
 * Hosts the whole panel: the pages, the shared controls placed per page, the file table over the
 * measuring queue, the transport and the report sheet. The constructor wires settings, queue and
 * children, then applies the first page. Choosing a page runs applyPage, which rebuilds the report
 * kinds, pauses the transport where no playhead runs and places every child scaled from that
 * page's base size. A 100 ms timer runs only while there is work: the first tick, a pending screen
 * fit, measuring or playback. Queue callbacks refresh the table and drop or swap the record the
 * pages show, and settings changes are passed on to the queue, the plots and the boxes.
 */
#include "panel/MainComponent.h"

#include "engine/AudioFormats.h"
#include "build/BuildInfo.h"
#include "panel/OptionsMenu.h"
#include "panel/PanelPainter.h"
#include "panel/PanelStyle.h"
#include "panel/ScreenFit.h"
#include "panel/SerialNumber.h"
#include "panel/StartFolder.h"
#include "panel/StatusText.h"
#include "panel/WindowScale.h"
#include "reports/ReportKinds.h"
#include "style/Palette.h"

#include <algorithm>

MainComponent::MainComponent (const juce::File& settingsFile, const juce::File& appDataFolderToUse, int workers)
    : settings (settingsFile),
      queue (workers),
      appDataFolder (appDataFolderToUse)
{
    setLookAndFeel (&lookAndFeel);
    // As the default look-and-feel it also draws components that have none of their own. The
    // destructor resets it before this member is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setOpaque (true);
    setWantsKeyboardFocus (true);

    {
        // The Random lives only in this block; the serial number it makes is appended to the
        // credit label.
        juce::Random random;
        serialNumber = makeSerialNumber (random);
    }
    registerAudioFormats (formatManager);
    // The queue gets the threshold and measuring options before any file is queued.
    // settingsChanged repeats this on every later change.
    queue.setThreshold (settings.getThreshold());
    queue.setOptions (settings.getMeasuring());
    queue.addListener (this);
    settings.onChanged = [this] { settingsChanged(); };

    // The controls must be listed before setWindowScale, because its setSize can call resized and
    // lay them out.
    configureChildren();
    setWindowScale (1.0f);
    applyPage();
    // setWindowScale has just set fitPending, so needsTicks holds and the timer starts.
    keepTicking();
}

MainComponent::~MainComponent()
{
    // The timer and the queue listener go first, so that no tick and no queue callback reaches a
    // component being torn down.
    stopTimer();
    queue.removeListener (this);
    // They draw with the look-and-feel that goes below.
    signUpWindow = nullptr;
    helpWindow.close();
    // Reset only after the windows that draw with it are gone.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MainComponent::configureChildren()
{
    using C = PanelControl;
    // Each entry ties a PanelControl id to its child, optionally with a text height and a final
    // flag. layOutChildren places every entry by the current page's spot for its id.
    controls = {
        { C::creditLabel,      &creditLabel, 9.0f },
        { C::pageSelector,     &pageSelector },
        { C::helpButton,       &helpButton },
        { C::optionsButton,    &optionsButton },
        { C::measureAgainButton, &measureAgainButton },
        { C::loadButton,       &loadButton },
        { C::removeButton,     &removeButton },
        { C::clearAllButton,   &clearAllButton },
        { C::reportKindBox,    &reportKindBox },
        { C::reportButton,     &reportButton },
        { C::fileTable,        &fileTable },
        { C::statusLabel,      &statusLabel, 10.5f },
        // Shown only while measuring, by the status step.
        { C::progressBar,      &progressBar, 11.0f, true },
        { C::targetBox,        &meterControls.targetBox },
        { C::thresholdBox,     &meterControls.thresholdBox },
        { C::fileNameLabel,    &fileNameLabel },
        { C::rewindButton,     &rewindButton },
        { C::stopButton,       &stopButton },
        { C::playButton,       &playButton },
        { C::printOutButton,   &printOutButton },
        { C::speedBox,         &speedBox },
        { C::targetKnob,       &meterControls.targetKnob },
        { C::targetKnobBox,    &meterControls.targetKnobBox },
        { C::thresholdKnob,    &meterControls.thresholdKnob },
        { C::thresholdKnobBox, &meterControls.thresholdKnobBox },
    };

    // The pages' own drawing lies behind every control placed over it, and the sheet over everything.
    for (auto* page : pages)
        if (auto* plot = page->plot())
            addChildComponent (plot);
    for (auto& c : controls)
        addChildComponent (c.child);
    addChildComponent (printout);

    // TONNIKA_SIGNUP_HOST and TONNIKA_VERSION must expand to string literals, because they are
    // joined to the neighbouring literals at compile time before the serial number is appended.
    creditLabel.setText ("made by tallowmere\n" TONNIKA_SIGNUP_HOST " // build " TONNIKA_VERSION "\n" + serialNumber,
                         juce::dontSendNotification);
    creditLabel.setJustificationType (juce::Justification::topLeft);
    creditLabel.setColour (juce::Label::textColourId, panelpaint::ink.withAlpha ((juce::uint8) 0x80));
    creditLabel.setBorderSize ({});

    // Item ids are index + 1 because a ComboBox id of 0 means no selection; the first page gets id
    // 1.
    for (int i = 0; i < (int) pages.size(); ++i)
        pageSelector.addItem (pages[(size_t) i]->title(), i + 1);
    // No notification is sent here, because the constructor calls applyPage itself.
    pageSelector.setSelectedId (1, juce::dontSendNotification);
    pageSelector.onChange = [this]
    {
        // getSelectedItemIndex gives -1 when nothing is selected, and jmax turns that into page 0.
        currentPageIndex = juce::jmax (0, pageSelector.getSelectedItemIndex());
        applyPage();
    };

    helpButton.onClick = [this] { helpWindow.show(); };
    optionsButton.onClick = [this] { showOptionsMenu(); };

    for (auto* b : { &loadButton, &removeButton, &clearAllButton, &measureAgainButton, &reportButton, &printOutButton })
        panelstyle::styleActionButton (*b);
    // Acts on the table's selected rows in ascending order. The options menu's measure-all item
    // passes an empty array instead.
    measureAgainButton.onClick = [this] { measureAgain (FileTableModel::selectedRows (fileTable)); };
    loadButton.onClick = [this] { launchLoadDialog(); };
    removeButton.onClick = [this] { removeSelectedRows(); };
    clearAllButton.onClick = [this] { clearAll(); };
    reportButton.onClick = [this] { openReport(); };
    // Both buttons do the same thing; openReport decides from the current page whether the report
    // covers the selected files or the one shown file.
    printOutButton.onClick = [this] { openReport(); };
    printout.onClose = [this] { printout.close(); };

    fileTable.setColour (juce::ListBox::backgroundColourId, palette::readoutBox);
    fileTable.setColour (juce::ListBox::outlineColourId, palette::outlineGrey);
    fileTable.setOutlineThickness (1);
    // Multiple selection lets REMOVE, MEASURE AGAIN and REPORT act on several rows at once.
    fileTable.setMultipleSelectionEnabled (true);
    tableModel.addColumns (fileTable);
    // A chosen row puts its record on every plot and on the transport, and the current page stays
    // as it is.
    tableModel.onRowChosen = [this] (int row)
    {
        showRecord (queue.get (row));
    };
    // Also switches to the Loudness page. The switch is sent asynchronously, so
    // pageSelector.onChange runs from the message loop after the double-click has been handled.
    tableModel.onRowOpened = [this] (int row)
    {
        showRecord (queue.get (row));
        showPage (PageId::loudness, juce::sendNotificationAsync);
    };
    // The key removes rows only while the Files page is current; on any other page it is ignored.
    tableModel.onRemoveRequested = [this]
    {
        if (currentPage().id() == PageId::files)
            removeSelectedRows();
    };

    panelstyle::styleValueBox (fileNameLabel, juce::Justification::centredLeft);

    // Item ids are 1 to 3, so the selected index passed to setSpeedIndex is 0 for 1x, 1 for 4x and
    // 2 for 16x.
    speedBox.addItemList ({ "1x", "4x", "16x" }, 1);
    speedBox.setSelectedId (1, juce::dontSendNotification);
    wirePagesAndTransport();

    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, panelpaint::ink.withAlpha (0.75f));
    statusLabel.setText (statusText (false, 0, 0, 0), juce::dontSendNotification);

    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff1a1a1a));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, panelpaint::steelBlue);

    // The resize grip is not in the controls list; layOutChildren pins it to the bottom-right
    // corner on every page.
    resizeButton.onClick = [this] { showSizeMenu(); };
    addAndMakeVisible (resizeButton);
}

//==============================================================================
// Pages and layout

void MainComponent::showPage (PageId id, juce::NotificationType notification)
{
    // With a notification, selecting the index fires pageSelector.onChange, which sets
    // currentPageIndex and calls applyPage. An id that no page has changes nothing.
    for (int i = 0; i < (int) pages.size(); ++i)
        if (pages[(size_t) i]->id() == id)
            pageSelector.setSelectedItemIndex (i, notification);
}

void MainComponent::applyPage()
{
    // The preset size is derived from the page's base size, so it is worked out again for the new
    // page: 1000 by 520 for Files, 860 by 856 for Levels.
    setWindowScale (requestedScale);

    const auto previous = reportKindBox.getSelectedItemIndex();
    const auto& kinds = reportkinds::kindNames (currentPage().id());
    reportKindBox.clear (juce::dontSendNotification);
    reportKindBox.addItemList (kinds, 1);
    // Keeps the previous kind index, clamped to the new list. An index of 3 with two kinds becomes
    // 1, and -1 from an empty box becomes 0.
    reportKindBox.setSelectedItemIndex (juce::jlimit (0, kinds.size() - 1, juce::jmax (0, previous)),
                                        juce::dontSendNotification);

    // A sheet stays up only over the Files page, where its REPORT was pressed.
    if (currentPage().id() != PageId::files)
        printout.close();

    // The marker stays where it is, to be shown on return.
    if (! currentPage().runsPlayhead())
        transport.pause();

    // The status step comes before layout because it sets whether the progress bar shows, and the
    // bar shows only on the Files page.
    updateStatus();
    meterControls.refresh();
    layOutChildren();
    repaint();
}

void MainComponent::layOutChildren()
{
    const auto& page = currentPage();

    std::vector<panellayout::Placement> placements;
    // Each plot gets a spot only on its own page, covering that page's whole base area. The plots
    // of every other page get no spot.
    for (auto* p : pages)
        if (auto* plot = p->plot())
            placements.push_back ({ plot, p == &page ? panellayout::Spot (juce::Rectangle<int> ({}, p->baseSize())) : std::nullopt });
    for (auto& c : controls)
        placements.push_back ({ c.child, page.spotFor (c.id), c.textHeight, c.shownElsewhere });
    panellayout::placeChildren (placements, uiScale, VintageLookAndFeel::plainFont);

    // Kept for paint, which draws the panels of the page in force.
    sectionPanels = page.sectionPanels();
    for (auto* p : pages)
        if (auto* plot = p->plot())
            plot->setScale (uiScale);

    // The sheet covers the whole component and is raised above the plots and controls after each
    // layout.
    printout.setScale (uiScale);
    printout.setBounds (getLocalBounds());
    printout.toFront (false);

    // The grip sits 2 px in from the bottom-right corner and is raised after the sheet, so it
    // stays on top.
    resizeButton.setBounds (getWidth() - 20, getHeight() - 20, 18, 18);
    resizeButton.toFront (false);

    tableModel.layOut (fileTable, uiScale);
}

void MainComponent::paint (juce::Graphics& g)
{
    // Painting happens in base coordinates scaled by uiScale, so the panels and captions use the
    // same numbers as the pages' rectangles.
    g.addTransform (juce::AffineTransform::scale (uiScale));
    const auto& page = currentPage();
    panelpaint::paintPanel (g, page.baseSize(), sectionPanels, page.boxCaptions());
}

void MainComponent::resized()
{
    const auto base = currentPage().baseSize();
    // The smaller ratio keeps the whole base visible. For the Files base of 1000 by 520, a 1500 by
    // 780 window gives min(1.5, 1.5) = 1.5, while 1200 by 780 gives 1.2 and leaves spare height.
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
    // The menu answers after this call returns, so the callback checks its captured pointer
    // against nullptr before using the component.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&resizeButton),
                        [safe = self] (int result)
                        {
                            if (auto preset = windowscale::presetForMenuItem (result); preset && safe != nullptr)
                                safe->setWindowScale (*preset);
                        });
}

void MainComponent::setWindowScale (float preset)
{
    // requestedScale is remembered so that a page change and the first tick can derive the size
    // again. The fit to the screen is left to a later tick.
    requestedScale = preset;
    const auto size = screenfit::presetSize (*this, currentPage().baseSize(), preset);
    setSize (size.x, size.y);
    fitPending = true;
    keepTicking();
}

void MainComponent::fitToScreen()
{
    fitPending = false;
    // When fittedSize gives nothing, the size stays as the preset set it.
    if (auto size = screenfit::fittedSize (*this))
        setSize (size->x, size->y);
}

//==============================================================================
// The timer: first tick, screen fit, playhead, status; running only while one of them has work.

bool MainComponent::needsTicks() const
{
    return ! firstTickDone || fitPending || queue.isMeasuring() || transport.isPlaying();
}

void MainComponent::keepTicking()
{
    // A running timer is not started again, which leaves its period untouched.
    if (needsTicks() && ! isTimerRunning())
        startTimer (100);
}

void MainComponent::timerCallback()
{
    tick();
    // The timer stops once nothing needs ticks. keepTicking starts it again on enqueueing,
    // measuring again, a transport change or a new scale.
    if (! needsTicks())
        stopTimer();
}

void MainComponent::tick()
{
    // The first ticks can come before the window is on the screen; this step waits until it is
    // showing and has a width.
    if (! firstTickDone && isShowing() && getWidth() >= 1)
    {
        firstTickDone = true;
        // Once on the screen the display is known, so the preset is fitted to it again.
        setWindowScale (requestedScale);
        MailingListWindow::showIfFirstRun (*this, signUpWindow, appDataFolder);
    }

    if (fitPending && isShowing() && getWidth() > 0)
        fitToScreen();

    const auto& page = currentPage();
    // The page decides whether the playhead moves and whether the audio under it is read.
    transport.advance (page.runsPlayhead(), page.readsPlayheadAudio());

    updateStatus();
}

void MainComponent::updateStatus()
{
    const auto running = queue.isMeasuring();
    const auto progress = queue.getOverallProgress();
    if (progress != measureProgress)
        measureProgress = progress;
    // The bar shows only while measuring and only on the Files page.
    progressBar.setVisible (running && currentPage().id() == PageId::files);

    const auto text = statusText (running, queue.size(), queue.getFinishedCount(), queue.getQueuedTotal());
    // The text is compared first, so an unchanged status is not set again on every 100 ms tick.
    if (statusLabel.getText() != text)
        statusLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
// The queue

void MainComponent::launchLoadDialog()
{
    // Only one chooser runs at a time, and the member holds it until its callback has finished.
    if (fileChooser != nullptr)
        return; // the dialog is already open

    // It starts in a folder derived from the last one used and filters on every registered format.
    // The final true asks for the native dialog.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose audio files to measure",
                                                       chooseStartFolder (settings.getLastFolder()),
                                                       formatManager.getWildcardForAllFormats(), true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectMultipleItems,
                              [safe = self] (const juce::FileChooser& chooser)
                              {
                                  juce::StringArray paths;
                                  for (auto& f : chooser.getResults())
                                      paths.add (f.getFullPathName());

                                  // If the component is gone, its chooser member went with it, so
                                  // there is nothing to enqueue or release.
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
    // A cancelled dialog gives no paths, and the last folder is then left alone.
    if (fullPaths.isEmpty())
        return;

    // The first path's parent is stored: choosing /a/b/x.wav and /a/b/y.wav stores /a/b.
    settings.setLastFolder (juce::File (fullPaths[0]).getParentDirectory().getFullPathName());
    queue.enqueue (fullPaths);
    updateStatus();
    keepTicking();
}

void MainComponent::removeSelectedRows()
{
    queue.removeRows (FileTableModel::selectedRows (fileTable));
}

void MainComponent::clearAll()
{
    queue.clear();
    // The stored progress is reset along with the queue, so no fraction from the cleared files is
    // kept.
    measureProgress = 0.0;
    updateStatus();
}

void MainComponent::measureAgain (const juce::Array<int>& rows)
{
    queue.measureAgain (rows);
    updateStatus();
    keepTicking();
}

void MainComponent::showOptionsMenu()
{
    juce::PopupMenu menu;
    for (auto& item : optionsmenu::items (settings.getMeasuring(), settings.getTarget(), settings.getThreshold()))
    {
        // Items with id 0 are section headers when they have text and separators when they do not.
        // Measure-all-again is greyed out while the queue is empty.
        if (item.id != 0)
            menu.addItem (item.id, item.text, item.id != optionsmenu::measureAllAgain || queue.size() > 0, item.ticked);
        else if (item.text.isNotEmpty())
            menu.addSectionHeader (item.text);
        else
            menu.addSeparator();
    }
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
                        [safe = self] (int result)
                        {
                            // A result of 0 means the menu was dismissed without a choice.
                            if (safe != nullptr && result != 0)
                                safe->chooseOption (result);
                        });
}

void MainComponent::chooseOption (int itemId)
{
    // An empty row list stands for the whole queue. A preset item sets the target and threshold
    // together, and any other item goes through optionsmenu::apply into the measuring options.
    if (itemId == optionsmenu::measureAllAgain)
        measureAgain ({});
    else if (const auto* preset = optionsmenu::presetFor (itemId))
        settings.setTargetAndThreshold (preset->target, preset->threshold);
    else
        settings.setMeasuring (optionsmenu::apply (settings.getMeasuring(), itemId));
}

void MainComponent::rowsAdded()
{
    // updateContent makes the table read getNumRows again.
    fileTable.updateContent();
    fileTable.repaint();
    updateStatus();
}

void MainComponent::rowsRemoved (const std::vector<SharedMeasurement>& leaving)
{
    // The rows below moved up, so no selection stands for what it stood for.
    fileTable.deselectAllRows();
    fileTable.updateContent();
    fileTable.repaint();

    // The pages and the playhead let go of a removed file, also of one opened by a double-click
    // whose row is no longer selected. An open report sheet keeps its own.
    const auto& shown = transport.getRecord();
    // Records are compared by identity, so only the very record that is leaving clears the pages
    // and the transport.
    if (shown != nullptr && std::find (leaving.begin(), leaving.end(), shown) != leaving.end())
        showRecord (nullptr);

    updateStatus();
}

void MainComponent::rowReplaced (int row, const SharedMeasurement& previous)
{
    // Same place, same selection; the pages follow when they showed the old record.
    fileTable.updateContent();
    fileTable.repaint();
    // The replacement in the same row takes over only if the pages showed the old record; any
    // other record on show stays.
    if (transport.getRecord() == previous)
        showRecord (queue.get (row));
    updateStatus();
}

//==============================================================================
// Selection and the playhead

void MainComponent::showRecord (SharedMeasurement record)
{
    // Each starts from the whole file with the marker stopped at 0.
    transport.setRecord (record);
    for (auto* page : pages)
        if (auto* plot = page->plot())
            plot->setRecord (record);
    // With no record the name label is emptied.
    fileNameLabel.setText (record != nullptr ? record->fileName : juce::String(), juce::dontSendNotification);
    updateTransport();
}

void MainComponent::wirePagesAndTransport()
{
    // Every page shows the same stretch of the file and the same marker.
    for (auto* page : pages)
    {
        auto* plot = page->plot();
        if (plot == nullptr)
            continue;
        // A view change on one plot is copied to every other plot. The source plot is skipped, so
        // it is never set from its own change.
        plot->onViewChanged = [this, plot] (float viewStart, float zoom)
        {
            for (auto* other : pages)
                if (auto* p = other->plot(); p != nullptr && p != plot)
                    p->setView (viewStart, zoom);
            repaint();
        };
        // A seek on any plot moves the one shared transport.
        plot->onSeek = [this] (double seconds) { transport.seekTo (seconds); };
        plot->setTarget (settings.getTarget());
        plot->setThreshold (settings.getThreshold());
    }
    loudness.view.onChanged = [this] { repaint(); };

    transport.onChanged = [this] { updateTransport(); };
    // When the overlay audio finishes opening, the plots are refreshed so they leave their opening
    // state.
    transport.getOverlayAudio().onOpened = [this] { updateTransport(); };
    // The same left and right pointers and count go to every plot.
    transport.onOverlay = [this] (const float* left, const float* right, int count)
    {
        for (auto* page : pages)
            if (auto* plot = page->plot())
                plot->setPlayheadAudio (left, right, count);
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
    // While playing, the button shows pause.
    playButton.setKind (playing ? TransportButton::pause : TransportButton::play);
    playButton.repaint();

    const auto opening = transport.getOverlayAudio().isOpening();
    for (auto* page : pages)
        if (auto* plot = page->plot())
        {
            plot->setPlayhead (transport.getPlayheadSeconds(), transport.isMarkerActive());
            plot->setPlayheadAudioOpening (opening);
        }
    // Playback keeps the timer running so that the playhead advances.
    keepTicking();
}

//==============================================================================
// Reports

void MainComponent::openReport()
{
    const auto page = currentPage().id();
    const auto kind = reportKindBox.getSelectedItemIndex();
    const auto now = juce::Time::getCurrentTime();
    // On the Files page the report covers the selected rows' records; on any other page it covers
    // the transport's record. Both are stamped with the same current time.
    const auto snapshot = page == PageId::files
        ? ReportSnapshot::forFiles (queue.collect (FileTableModel::selectedRows (fileTable)), kind,
                                    settings.getTarget(), settings.getThreshold(), now)
        : ReportSnapshot::forFile (page, kind, transport.getRecord(), settings.getTarget(), settings.getThreshold(), now);
    // When no snapshot comes back, no sheet opens.
    if (! snapshot)
        return;

    printout.open (*snapshot);
    // The grip is raised above the sheet that has just opened.
    resizeButton.toFront (false);
}

//==============================================================================
// Target and threshold

void MainComponent::settingsChanged()
{
    // The same order as in the constructor: first the queue, then the plots and the boxes.
    queue.setThreshold (settings.getThreshold());
    queue.setOptions (settings.getMeasuring());
    for (auto* page : pages)
        if (auto* plot = page->plot())
        {
            plot->setTarget (settings.getTarget());
            plot->setThreshold (settings.getThreshold());
        }
    meterControls.refresh();
    // The table's cell text and colours depend on the target and threshold, so it is repainted.
    fileTable.repaint();
}
