/*
 * Tests the mailing-list screen against a local fake sign-up server. It covers the layout
 * arithmetic, painting at odd sizes, the address check, and the text, colour and enabled state the
 * screen shows for each kind of server answer. Each sign-up test aims a target at a fake server or
 * a closed port, presses Sign Up or Return, and pumps the message loop until the status line
 * leaves "Signing up...". It then reads the screen. SignUpThreads counts the worker threads a
 * sign-up starts, and the last test waits for that count to reach zero.
 */
#include "FakeSignUpServer.h"

#include "signup/MailingListScreen.h"
#include "signup/SignUpThreads.h"
#include "style/Palette.h"

#include <gtest/gtest.h>

namespace
{
    // These are the status texts the screen is expected to show. They are compared verbatim, so
    // any change to the screen's wording must also be made here.
    const juce::String couldNotReach { "Could not reach the server.\nPlease check your connection." };
    const juce::String wentWrong { "Something went wrong." };
    const juce::String almostThere { "Almost there. Check your email to confirm." };

    // Keeps the lists.example.org target so the link text stays fixed, and points only the request
    // at endpoint. The 15000 ms default matches the configured time-out checked in
    // SignUpRequestTest; the never-answers case lowers it to 1000 so it ends quickly.
    SignUpTarget targetAt (const juce::String& endpoint, int timeoutMs = 15000)
    {
        auto target = SignUpTarget::forHost ("lists.example.org");
        target.endpoint = endpoint;
        target.request.timeoutMs = timeoutMs;
        return target;
    }

    // The four things a finished sign-up leaves visible. They are compared field by field, so a
    // failing case shows which one differs.
    struct Outcome
    {
        juce::String text;
        juce::Colour colour;
        bool buttonEnabled, fieldEnabled;
    };

    Outcome outcomeOf (const MailingListScreen& screen)
    {
        // The button and field getters need a non-const screen. The const is cast away only to
        // read isEnabled; nothing is changed.
        auto& s = const_cast<MailingListScreen&> (screen);
        return { screen.getStatusLine().getText(), screen.getStatusLine().findColour (juce::Label::textColourId),
                 s.getSignUpButton().isEnabled(), s.getAddressField().isEnabled() };
    }

    // Presses Sign Up with address and waits for the answer to reach the screen.
    Outcome signUpAndWait (MailingListScreen& screen, const juce::String& address)
    {
        screen.getAddressField().setText (address);
        // Calling onClick directly needs no window, focus or simulated mouse.
        screen.getSignUpButton().onClick();
        // These checks run before any pumping, because the click sets the busy state
        // synchronously, before an answer can arrive.
        EXPECT_EQ (screen.getStatusLine().getText(), "Signing up...");
        EXPECT_FALSE (screen.getSignUpButton().isEnabled());
        EXPECT_TRUE (screen.getAddressField().isEnabled());   // Return may start another request
        // Waits up to 30 s for any other text. If the text never changes, the returned outcome
        // still reads "Signing up..." and the caller's comparison fails.
        pumpUntil ([&] { return screen.getStatusLine().getText() != "Signing up..."; }, 30000);
        return outcomeOf (screen);
    }
}

// Fixed rectangles for a 456 x 300 screen. The card is inset 20 from the left and 15 from the top
// (456 - 40 = 416, 300 - 30 = 270), content starts 32 in from the card's left, and there is an
// 8-unit gap before the button.
TEST (MailingListLayout, FollowsTheCardArithmetic)
{
    const auto l = mailingListLayout (456, 300);
    EXPECT_EQ (l.card, juce::Rectangle<int> (20, 15, 416, 270));
    EXPECT_EQ (l.title, juce::Rectangle<int> (52, 33, 352, 24));
    EXPECT_EQ (l.body, juce::Rectangle<int> (52, 63, 352, 34));
    EXPECT_EQ (l.address, juce::Rectangle<int> (52, 105, 260, 28));
    EXPECT_EQ (l.signUpButton, juce::Rectangle<int> (320, 105, 84, 28));
    EXPECT_EQ (l.signUpButton.getRight(), l.title.getRight());
    EXPECT_EQ (l.signUpButton.getX() - l.address.getRight(), 8);
    EXPECT_EQ (l.note, juce::Rectangle<int> (52, 145, 352, 30));
    EXPECT_EQ (l.once, juce::Rectangle<int> (52, 177, 352, 14));
    EXPECT_EQ (l.statusLine, juce::Rectangle<int> (52, 197, 352, 30));
    EXPECT_EQ (l.link, juce::Rectangle<int> (20, 261, 416, 16));

    // A larger screen keeps the card at its full size, centred; odd sizes truncate.
    const auto big = mailingListLayout (901, 701);
    // 901 x 701 halves to 450 x 350 by integer division. The card, at most 420 x 270, is centred
    // on that point.
    EXPECT_EQ (big.card, juce::Rectangle<int> (450 - 210, 350 - 135, 420, 270));
    // A 50 x 15 screen leaves no room, so the title's width stops at zero rather than going
    // negative.
    EXPECT_EQ (mailingListLayout (50, 15).title.getWidth(), 0);
}

TEST (MailingListScreen, PaintsAtAnySize)
{
    MailingListScreen screen (targetAt ("http://127.0.0.1:9/subscribe"));

    // Sizes of 60 x 30 and 1 x 1 are smaller than the card, so painting must cope with a clipped
    // or empty card. The snapshot width shows the paint ran at that size.
    for (auto [w, h] : { std::pair { 458, 302 }, std::pair { 60, 30 }, std::pair { 1, 1 } })
    {
        screen.setSize (w, h);
        const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
        EXPECT_EQ (image.getWidth(), w);
    }

    screen.setSize (458, 302);
    const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (2, 2), palette::windowBackground);              // outside the card
    EXPECT_NE (image.getPixelAt (229, 130), palette::windowBackground);          // on the card
    EXPECT_EQ (screen.getLink().getText(), "lists.example.org");
    // getInterceptsMouseClicks writes into both flags. Starting them at true shows that the call
    // cleared self, which means the label leaves clicks to its parent.
    bool self = true, children = true;
    const_cast<juce::Label&> (screen.getLink()).getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}

TEST (MailingListScreen, AddressRule)
{
    // Taken together, these cases show that an address passes when it holds both an at sign and a
    // full stop, in either order.
    const std::pair<const char*, bool> cases[] = {
        { "ann@example.com", true },
        { "first.last@localhost", true },    // the only full stop before the at sign
        { ".@", true },                      // nothing else is checked
        { "ann@examplecom", false },
        { "ann.example.com", false },
        { "", false },
    };

    for (auto& [address, accepted] : cases)
        EXPECT_EQ (isAcceptableAddress (address), accepted) << address;
}

TEST (MailingListScreen, RejectedAddressesChangeOnlyTheStatusLine)
{
    // A closed port means any request that did start would fail at once. The loop checks that none
    // starts at all.
    MailingListScreen screen (targetAt ("http://127.0.0.1:" + juce::String (closedPort()) + "/subscribe"));

    // Whitespace-only entries are rejected just as the empty one is, since the address is trimmed
    // before the check.
    for (auto* address : { "   ", "\t\n", "ann@examplecom", "ann.example.com", "" })
    {
        screen.getAddressField().setText (address);
        screen.getSignUpButton().onClick();
        EXPECT_EQ (screen.getStatusLine().getText(), "Please enter a valid email address.");
        EXPECT_EQ (screen.getStatusLine().findColour (juce::Label::textColourId), palette::errorRed);
        EXPECT_TRUE (screen.getSignUpButton().isEnabled());
        // No running sign-up thread shows the rejection happened before any request was made.
        EXPECT_EQ (SignUpThreads::numRunning(), 0);
    }
}

TEST (MailingListScreen, SendsTheTrimmedAddressInTheBodyOnly)
{
    FakeSignUpServer server (answer (200, R"({"ok": true})"));
    ASSERT_TRUE (server.isRunning());
    MailingListScreen screen (targetAt (server.url()));

    // The quote and backslash test JSON escaping end to end. The leading spaces and trailing tab
    // must not reach the body.
    EXPECT_EQ (signUpAndWait (screen, "  a\"b\\c@example.com \t").text, almostThere);
    ASSERT_EQ (server.requests().size(), 1);

    const auto request = server.requests()[0];
    EXPECT_EQ (request["method"].toString(), "POST");
    EXPECT_EQ (request["path"].toString(), "/subscribe");
    // This is an exact text match, so key order, spacing and the fixed source field all matter.
    EXPECT_EQ (request["body"].toString(), R"({"email": "a\"b\\c@example.com", "source": "tonnika"})");

    // Content-Type is the one header added to what every HTTP client sends.
    juce::StringArray contentTypes;
    // Each header is a name-value pair. Names are lowered because HTTP header names are
    // case-insensitive and clients differ in their casing.
    for (auto& header : *request["headers"].getArray())
    {
        const auto name = header[0].toString().toLowerCase();
        EXPECT_TRUE (juce::StringArray ({ "host", "accept", "content-length", "content-type" }).contains (name)) << name;
        if (name == "content-type")
            contentTypes.add (header[1].toString());
    }
    // Exactly one Content-Type, so the header is not sent twice.
    EXPECT_EQ (contentTypes, juce::StringArray ("application/json"));
}

TEST (MailingListScreen, ReturnInTheFieldActsLikeTheButton)
{
    FakeSignUpServer server (answer (200, R"({"ok": true})"));
    ASSERT_TRUE (server.isRunning());
    MailingListScreen screen (targetAt (server.url()));

    screen.getAddressField().setText ("ann@example.com");
    // keyPressed returns true only if the field consumed Return.
    EXPECT_TRUE (screen.getAddressField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (pumpUntil ([&] { return screen.getStatusLine().getText() == almostThere; }, 30000));
    // One request only: Return must start exactly one sign-up.
    EXPECT_EQ (server.requests().size(), 1);
}

TEST (MailingListScreen, ShowsEveryOutcomeOfTheServer)
{
    struct Case
    {
        const char* name;
        juce::var server;          // void: nothing listens
        int timeoutMs;
        Outcome expected;
    };

    const auto red = palette::errorRed;
    // An unterminated run of 60000 brackets, which the screen must treat as an unreadable answer
    // rather than fail on.
    const auto nested = juce::String::repeatedString ("[", 60000);
    // CR LF and the tab each become one space, and the text is cut at 100 characters followed by
    // "...". "Line one line two " is 18 characters, plus 82 x's makes 100.
    const juce::String longError = "Line one\r\nline two\t" + juce::String::repeatedString ("x", 300);

    // Only status 200 counts as success, whatever the body, and leaves both controls disabled.
    // Every other outcome re-enables them. A non-200 answer with an error field shows that field,
    // a number as its digits; otherwise it shows wentWrong. No answer at all (refused, timed out
    // or failed certificate check) shows couldNotReach.
    const Case cases[] = {
        { "200",              answer (200, "anything at all"),                      15000, { almostThere, palette::okGreen, false, false } },
        { "201 with error",   answer (201, R"({"error": "Already subscribed."})"),   15000, { "Already subscribed.", red, true, true } },
        { "201 without",      answer (201, R"({"ok": true})"),                       15000, { wentWrong, red, true, true } },
        { "400 error text",   answer (400, R"({"error": "Address refused."})"),      15000, { "Address refused.", red, true, true } },
        { "400 error number", answer (400, R"({"error": 42})"),                      15000, { "42", red, true, true } },
        { "500 html",         answer (500, "<html><body>Oops</body></html>", { { "contentType", "text/html" } }),
                                                                                      15000, { wentWrong, red, true, true } },
        { "400 deep nesting", answer (400, nested),                                  15000, { wentWrong, red, true, true } },
        { "400 long error",   answer (400, "{\"error\": " + juce::JSON::toString (longError) + "}"),
                                                                                      15000, { "Line one line two " + juce::String::repeatedString ("x", 82) + "...", red, true, true } },
        { "refused",          {},                                                    15000, { couldNotReach, red, true, true } },
        { "never answers",    answer (200, {}, { { "mode", "silent" } }),            1000,  { couldNotReach, red, true, true } },
        { "endless body",     answer (500, {}, { { "mode", "endless" } }),           15000, { wentWrong, red, true, true } },
        { "self-signed tls",  withTls (answer (200, R"({"ok": true})"), localCertificate()), 15000, { couldNotReach, red, true, true } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The server outlives the screen, which is declared later and so destroyed first in each
        // iteration.
        std::unique_ptr<FakeSignUpServer> server;
        // Left as a closed port only for the refused case, whose server entry is void.
        auto endpoint = "http://127.0.0.1:" + juce::String (closedPort()) + "/subscribe";

        if (! c.server.isVoid())
        {
            server = std::make_unique<FakeSignUpServer> (c.server);
            ASSERT_TRUE (server->isRunning());
            endpoint = server->url();
        }

        MailingListScreen screen (targetAt (endpoint, c.timeoutMs));
        const auto outcome = signUpAndWait (screen, "ann@example.com");

        EXPECT_EQ (outcome.text, c.expected.text);
        EXPECT_EQ (outcome.colour, c.expected.colour);
        EXPECT_EQ (outcome.buttonEnabled, c.expected.buttonEnabled);
        EXPECT_EQ (outcome.fieldEnabled, c.expected.fieldEnabled);
    }

    // A delivered answer does not mean its worker thread has returned. This waits until every
    // thread is done so none outlives the test.
    EXPECT_TRUE (pumpUntil ([] { return SignUpThreads::numRunning() == 0; }, 10000));
}
