#include "app/TonnikaOfflineApplication.h"

#include "build/BuildInfo.h"
#include "panel/MainComponent.h"

const juce::String TonnikaOfflineApplication::getApplicationName() { return "Tonnika Offline"; }
const juce::String TonnikaOfflineApplication::getApplicationVersion() { return TONNIKA_VERSION; }
bool TonnikaOfflineApplication::moreThanOneInstanceAllowed() { return true; }

void TonnikaOfflineApplication::initialise (const juce::String&)
{
    // The command line is ignored on purpose: files are only ever chosen in the dialog.
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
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
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent (AppSettings::settingsFile(), firstRunMarker::applicationDataFolder()), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void TonnikaOfflineApplication::MainWindow::closeButtonPressed()
{
    // Closing always ends the application, also while files are being measured.
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
