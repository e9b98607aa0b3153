#pragma once

#include "signup/SignUpTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Where everything on the sign-up screen goes, for a screen of the given size.
struct MailingListLayout
{
    juce::Rectangle<int> card, title, body, address, signUpButton, note, once, statusLine, link;
};

MailingListLayout mailingListLayout (int width, int height);

// The address rule: not empty, with an at sign and a full stop somewhere. Nothing else.
bool isAcceptableAddress (const juce::String& trimmedAddress);

// What a failed answer (any status but 0 and 200) shows: the server's "error" text, as one line
// of sensible length, or "Something went wrong." when the body has none.
juce::String signUpFailureText (const juce::String& response);

// The content of the sign-up window: a card with a short text, the address field, the Sign Up
// button, a status line and the maker's web address.
class MailingListScreen : public juce::Component
{
public:
    explicit MailingListScreen (SignUpTarget target = SignUpTarget::configured());
    ~MailingListScreen() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;

    // Checks the address and, when it is acceptable, sends it on a thread of its own.
    void signUp();

    // Applies an outcome on the message thread; does nothing once the screen is gone.
    static void showSignUpResult (juce::WeakReference<MailingListScreen> screen,
                                  const juce::String& response, int status);

    juce::TextEditor& getAddressField() noexcept         { return address; }
    juce::TextButton& getSignUpButton() noexcept         { return signUpButton; }
    const juce::Label& getStatusLine() const noexcept    { return statusLine; }
    const juce::Label& getLink() const noexcept          { return link; }

private:
    void setStatus (const juce::String& text, juce::Colour colour);

    const SignUpTarget target;

    juce::Label title, body, note, once, statusLine, link;
    juce::TextEditor address;
    juce::TextButton signUpButton { "Sign Up" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MailingListScreen)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MailingListScreen)
};
