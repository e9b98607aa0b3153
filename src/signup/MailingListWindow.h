#pragma once

#include "signup/FirstRunMarker.h"
#include "signup/MailingListScreen.h"

// The small window that offers the mailing list once, on the first run on a machine.
class MailingListWindow : public juce::DocumentWindow
{
public:
    explicit MailingListWindow (SignUpTarget target = SignUpTarget::configured());
    ~MailingListWindow() override;

    void closeButtonPressed() override;

    // Run by the title bar's close button.
    std::function<void()> onClose;

    // The first-run check, made once per run by the main panel when it first shows.
    // When the marker in appDataFolder's "OrvaneAudio" folder is not a regular file, writes it
    // (a failed write is ignored: the window then shows again next time), opens the window
    // centred over mainPanel, puts it in holder (deleting any earlier window there) and makes its
    // close button delete it asynchronously. holder must be a member of mainPanel: the deferred
    // delete touches it only while mainPanel still exists. Returns true when the window opened.
    static bool showIfFirstRun (juce::Component& mainPanel,
                                std::unique_ptr<MailingListWindow>& holder,
                                const juce::File& appDataFolder,
                                SignUpTarget target = SignUpTarget::configured());

    MailingListScreen& getScreen() noexcept { return *screen; }

private:
    MailingListScreen* screen = nullptr;   // owned as the window's content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MailingListWindow)
};
