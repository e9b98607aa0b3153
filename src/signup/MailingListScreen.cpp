/*
 * Builds the sign-up card and drives one sign-up. The address is checked locally, then sent
 * through SignUpThreads with a body from buildSignUpBody. The outcome comes back to
 * showSignUpResult through a weak reference, so a screen deleted meanwhile is simply skipped. Both
 * paint and resized take their geometry from mailingListLayout, so they always agree. A server's
 * error text is depth-checked, parsed and flattened to one line before it reaches the status line.
 */
#include "signup/MailingListScreen.h"

#include "settings/JsonNesting.h"

#include "signup/SignUpThreads.h"
#include "style/Palette.h"

namespace
{
    const juce::String failedToConnect { "Could not reach the server.\nPlease check your connection." };
    const juce::String genericFailure { "Something went wrong." };

    // The JSON parser recurses once per level: a hostile body of nothing but brackets would
    // overflow the stack, so a body nested deeper than any real answer is not parsed at all.
    constexpr int maxJsonNesting = 32;
    constexpr int maxShownErrorLength = 100;

    // The server's text as one line: control characters and line breaks become spaces, runs of
    // white space shrink to one, and a long text is cut.
    juce::String asOneLine (const juce::String& text)
    {
        juce::String line;
        bool lastWasSpace = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            auto c = *p;
            // C0 controls, DEL, the C1 range and the Unicode line and paragraph separators are all
            // treated as white space, so the server's text shows on a single line.
            const bool isBreak = c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;

            if (isBreak || juce::CharacterFunctions::isWhitespace (c))
            {
                // Only the first character of a run writes a space. For example, "a\r\n\tb"
                // becomes "a b".
                if (! lastWasSpace)
                    line << ' ';
                lastWasSpace = true;
            }
            else
            {
                line << juce::String::charToString (c);
                lastWasSpace = false;
            }
        }

        // Removes the single spaces the collapsing may have left at either end.
        line = line.trim();

        // A text over 100 characters keeps its first 100, loses any trailing spaces, and gains
        // "...", so at most 103 characters are shown.
        if (line.length() > maxShownErrorLength)
            line = line.substring (0, maxShownErrorLength).trimEnd() + "...";

        return line;
    }

    // Sets the text without notifying listeners and centres it; every label on the card goes
    // through this.
    void styleLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (juce::Justification::centred);
    }
}

// The card is at most 420 by 270, and is 40 and 20 smaller than the screen when that is less,
// centred; the inner area leaves 32 px on each side. For example, a 460 by 300 screen gives a card
// at (20, 15) of 420 by 270 and an inner area from x 52 with width 356. The field is then 264
// wide, ending at 316, and the button runs from 324 to 408, the inner right edge.
MailingListLayout mailingListLayout (int width, int height)
{
    const auto cw = juce::jmin (width - 40, 420);
    const auto ch = juce::jmin (height - 20, 270);
    const auto cx = width / 2 - cw / 2;
    const auto cy = height / 2 - ch / 2;
    const auto x = cx + 32;
    const auto iw = juce::jmax (cw - 64, 0);

    MailingListLayout layout;
    layout.card         = { cx, cy, cw, ch };
    layout.title        = { x, cy + 18, iw, 24 };
    layout.body         = { x, cy + 48, iw, 34 };
    layout.address      = { x, cy + 90, iw - 92, 28 };
    layout.signUpButton = { cx + iw - 52, cy + 90, 84, 28 };
    layout.note         = { x, cy + 130, iw, 30 };
    layout.once         = { x, cy + 162, iw, 14 };
    layout.statusLine   = { x, cy + 182, iw, 30 };
    layout.link         = { cx, cy + ch - 24, cw, 16 };
    return layout;
}

bool isAcceptableAddress (const juce::String& trimmedAddress)
{
    // For example, "a@b" is refused for lack of a dot, while "@." passes.
    return trimmedAddress.isNotEmpty() && trimmedAddress.containsChar ('@') && trimmedAddress.containsChar ('.');
}

juce::String signUpFailureText (const juce::String& response)
{
    if (jsonNestingDepth (response) > maxJsonNesting)
        return genericFailure;

    // Runs only once the depth check has passed.
    const auto parsed = juce::JSON::parse (response);
    auto* object = parsed.getDynamicObject();

    // A body that is not a JSON object, such as an HTML page, an array or empty text, or an object
    // with no "error" field, shows the generic text.
    if (object == nullptr || ! object->hasProperty ("error"))
        return genericFailure;

    // A failure never leaves the status line blank.
    const auto text = asOneLine (object->getProperty ("error").toString());
    return text.isNotEmpty() ? text : genericFailure;
}

MailingListScreen::MailingListScreen (SignUpTarget targetToUse)
    : target (std::move (targetToUse))
{
    styleLabel (title, "Join the mailing list", juce::FontOptions (18.0f, juce::Font::bold), palette::gold);
    styleLabel (body, "Tonnika is free. If you would like to hear when something\nnew arrives, leave your address.",
                juce::FontOptions (12.0f), palette::cream);
    styleLabel (note, "You do not have to. Close this window and Tonnika works\nexactly the same.",
                juce::FontOptions (11.0f), palette::mutedText);
    styleLabel (once, "This only appears once.", juce::FontOptions (10.0f), palette::mutedText);
    styleLabel (statusLine, {}, juce::FontOptions (11.0f), palette::cream);
    styleLabel (link, target.linkText, juce::FontOptions (10.0f), palette::brass);

    // Clicks on the web address reach the screen, which opens the site.
    link.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    link.setInterceptsMouseClicks (false, false);

    address.setMultiLine (false);
    address.setFont (juce::FontOptions (13.0f));
    address.setJustification (juce::Justification::centredLeft);
    address.setColour (juce::TextEditor::backgroundColourId, palette::nearBlack);
    address.setColour (juce::TextEditor::textColourId, palette::creamBright);
    address.setColour (juce::TextEditor::outlineColourId, palette::outlineGrey);
    address.setColour (juce::TextEditor::focusedOutlineColourId, palette::gold);
    address.setTextToShowWhenEmpty ("you@example.com", palette::mutedText);
    // Pressing Return in the field and clicking the button both run the same signUp.
    address.onReturnKey = [this] { signUp(); };

    signUpButton.setColour (juce::TextButton::buttonColourId, palette::buttonGreen);
    signUpButton.setColour (juce::TextButton::textColourOffId, palette::creamBright);
    signUpButton.onClick = [this] { signUp(); };

    for (auto* child : std::initializer_list<juce::Component*> { &title, &body, &note, &once, &statusLine,
                                                                 &link, &address, &signUpButton })
        addAndMakeVisible (child);
}

MailingListScreen::~MailingListScreen() = default;

void MailingListScreen::mouseUp (const juce::MouseEvent& e)
{
    // The link passes clicks through, so the event arrives in the screen's coordinates, the same
    // space as the child link's bounds.
    if (link.getBounds().contains (e.getPosition()))
        juce::URL (target.website).launchInDefaultBrowser();
}

void MailingListScreen::mouseMove (const juce::MouseEvent& e)
{
    // The link takes no clicks, so the cursor over it is the screen's own.
    setMouseCursor (link.getBounds().contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                                : juce::MouseCursor::NormalCursor);
}

void MailingListScreen::paint (juce::Graphics& g)
{
    // The layout is recomputed rather than stored, so the card drawn here matches the children
    // placed by resized at any size.
    const auto card = mailingListLayout (getWidth(), getHeight()).card.toFloat();

    g.fillAll (palette::windowBackground);

    // A drop shadow: the card shape is offset 2 px right and down in translucent black, then the
    // card itself covers all but the offset edges.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (card.translated (2.0f, 2.0f), 6.0f);

    g.setGradientFill (juce::ColourGradient (palette::menuBackground.brighter (0.04f), 0.0f, card.getY(),
                                             palette::menuBackground.darker (0.04f), 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 6.0f);

    g.setColour (palette::outlineGrey.withAlpha ((juce::uint8) 0x80));
    // The outline is inset half a pixel so the 1 px line falls on whole pixels; jmax keeps a tiny
    // card from giving a negative size.
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f,
                            juce::jmax (card.getWidth() - 1.0f, 0.0f), juce::jmax (card.getHeight() - 1.0f, 0.0f),
                            6.0f, 1.0f);

    const auto highlightLength = card.getWidth() - 12.0f;

    // A card 12 px wide or less gets no highlight line.
    if (highlightLength > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0a));
        g.fillRect (card.getX() + 6.0f, card.getY() + 1.0f, highlightLength, 1.0f);
    }
}

void MailingListScreen::resized()
{
    const auto layout = mailingListLayout (getWidth(), getHeight());
    title.setBounds (layout.title);
    body.setBounds (layout.body);
    address.setBounds (layout.address);
    signUpButton.setBounds (layout.signUpButton);
    note.setBounds (layout.note);
    once.setBounds (layout.once);
    statusLine.setBounds (layout.statusLine);
    link.setBounds (layout.link);
}

void MailingListScreen::setStatus (const juce::String& text, juce::Colour colour)
{
    statusLine.setColour (juce::Label::textColourId, colour);
    statusLine.setText (text, juce::dontSendNotification);
}

void MailingListScreen::signUp()
{
    // The address is trimmed first, so surrounding spaces neither fail the rule nor are sent.
    const auto trimmed = address.getText().trim();

    if (! isAcceptableAddress (trimmed))
    {
        setStatus ("Please enter a valid email address.", palette::errorRed);
        return;
    }

    setStatus ("Signing up...", palette::okGreen);
    // The button stays disabled until showSignUpResult re-enables it after a failure.
    signUpButton.setEnabled (false);

    // A weak reference, not this: the result may arrive after the screen has been deleted.
    juce::WeakReference<MailingListScreen> self (this);
    const auto started = SignUpThreads::start (target.endpoint, buildSignUpBody (trimmed), target.request,
                                               [self] (const SignUpResult& result)
                                               {
                                                   showSignUpResult (self, result.response, result.status);
                                               });

    // Without a thread there is no request: the same as a network that cannot be reached.
    if (! started)
        showSignUpResult (self, {}, 0);
}

void MailingListScreen::showSignUpResult (juce::WeakReference<MailingListScreen> screen,
                                          const juce::String& response, int status)
{
    auto* s = screen.get();

    if (s == nullptr)
        return;

    // Status 0 means no HTTP answer at all, which is also what is passed when no thread could be
    // started.
    if (status == 0)
    {
        s->signUpButton.setEnabled (true);
        s->setStatus (failedToConnect, palette::errorRed);
    }
    else if (status == 200)
    {
        // Success disables the field as well as the button, so this screen offers no further send.
        s->address.setEnabled (false);
        s->signUpButton.setEnabled (false);
        s->setStatus ("Almost there. Check your email to confirm.", palette::okGreen);
    }
    else
    {
        // Any other status re-enables the button for another try and shows the server's error text
        // or the generic one.
        s->signUpButton.setEnabled (true);
        s->setStatus (signUpFailureText (response), palette::errorRed);
    }
}
