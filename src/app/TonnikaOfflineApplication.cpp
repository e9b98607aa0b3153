#include "app/TonnikaOfflineApplication.h"

#include "build/BuildInfo.h"
#include "panel/MainComponent.h"

const juce::String TonnikaOfflineApplication::getApplicationName() { return "Tonnika Offline"; }
const juce::String TonnikaOfflineApplication::getApplicationVersion() { return TONNIKA_VERSION; }
bool TonnikaOfflineApplication::moreThanOneInstanceAllowed() { return true; }

void TonnikaOfflineApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    // Files given on the command line (a shell's, or a desktop's "Open with") are queued as LOAD
    // queues the chosen ones; every argument is a file. A relative path is taken from the working
    // folder; one that cannot be read gets its row with the reason, as from the dialog.
    juce::StringArray paths;
    for (auto& argument : getCommandLineParameterArray())
        if (argument.isNotEmpty())
            paths.add (juce::File::getCurrentWorkingDirectory().getChildFile (argument).getFullPathName());
    if (auto* panel = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
        panel->enqueuePaths (paths);
}

void TonnikaOfflineApplication::shutdown()
{
    mainWindow = nullptr;
}

void TonnikaOfflineApplication::systemRequestedQuit()
{
    quit();
}

TonnikaOfflineApplication::MainWindow::MainWindow (const juce::String& name)
    : juce::DocumentWindow (name, juce::Colour (0xffe4e0da),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent (AppSettings::settingsFile(), firstRunMarker::applicationDataFolder()), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    // On the desktop only once it has its size: a window put there empty is given the smallest size
    // a window may have (128 x 128), which a window manager that answers late can hand back after
    // the real size was set.
    addToDesktop();
    setVisible (true);
}

void TonnikaOfflineApplication::MainWindow::closeButtonPressed()
{
    // Closing always ends the application, also while files are being measured.
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
