/*
 * Hosts the sign-up screen in a fixed-size window and decides, through the first-run marker,
 * whether to open it. The window does not close itself. Its close button only runs onClose, which
 * showIfFirstRun sets to delete it later.
 */
#include "signup/MailingListWindow.h"

#include "style/Palette.h"

MailingListWindow::MailingListWindow (SignUpTarget target)
    : juce::DocumentWindow ("Tonnika", palette::windowBackground, juce::DocumentWindow::closeButton, true)
{
    screen = new MailingListScreen (std::move (target));
    // The window takes ownership of the screen and deletes it; `screen` is only a non-owning
    // pointer for getScreen.
    setContentOwned (screen, true);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (26);
    setResizable (false, false);
    setSize (460, 330);
}

MailingListWindow::~MailingListWindow() = default;

void MailingListWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}

bool MailingListWindow::showIfFirstRun (juce::Component& mainPanel,
                                        std::unique_ptr<MailingListWindow>& holder,
                                        const juce::File& appDataFolder,
                                        SignUpTarget target)
{
    const auto marker = firstRunMarker::markerFile (appDataFolder);

    if (firstRunMarker::exists (marker))
        return false;

    // The marker is written before the window shows, so quitting with the window still open counts
    // as having offered it.
    firstRunMarker::write (marker, juce::Time::getCurrentTime());

    // Any earlier window is deleted before the new one is made.
    holder.reset();
    holder = std::make_unique<MailingListWindow> (std::move (target));
    holder->centreAroundComponent (&mainPanel, holder->getWidth(), holder->getHeight());
    holder->setVisible (true);
    holder->toFront (true);

    holder->onClose = [panel = juce::Component::SafePointer<juce::Component> (&mainPanel), &holder]
    {
        // The delete is deferred so the window is not destroyed inside its own close-button
        // handling. The SafePointer check leaves holder untouched once the panel that owns it is
        // gone.
        juce::MessageManager::callAsync ([panel, &holder]
        {
            if (panel != nullptr)
                holder.reset();
        });
    };

    return true;
}
