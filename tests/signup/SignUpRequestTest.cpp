/*
 * Exercises the blocking SignUpRequest directly against fake servers. It covers the JSON body
 * builder, the target derived from a host name, the cap on response size, the redirect limit,
 * certificate and host-name checks, refusal to drop from https to http, and abort from another
 * thread. post builds a request for a fixed address and runs it on the calling thread. Its result
 * carries the status, 0 when no answer arrived, and the response text.
 */
#include "FakeSignUpServer.h"
#include "build/BuildInfo.h"

#include "signup/SignUpRequest.h"
#include "signup/SignUpTarget.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // perform blocks until it finishes, so the abort test runs it on its own thread instead of
    // using this helper.
    SignUpResult post (const juce::String& endpoint, SignUpRequest::Options options = {})
    {
        SignUpRequest request (endpoint, buildSignUpBody ("ann@example.com"), options);
        return request.perform();
    }
}

TEST (SignUpBody, IsOneLineOfJsonWithTheAddressEscaped)
{
    const std::pair<const char*, const char*> cases[] = {
        { "ann@example.com",         R"({"email": "ann@example.com", "source": "tonnika"})" },
        { "a\"b\\c@example.com",     R"({"email": "a\"b\\c@example.com", "source": "tonnika"})" },
        { "new\nline@example.com",   R"({"email": "new\nline@example.com", "source": "tonnika"})" },
        { "j\xc3\xb6rg@example.com", "{\"email\": \"j\xc3\xb6rg@example.com\", \"source\": \"tonnika\"}" },
    };

    for (auto& [address, expected] : cases)
    {
        // The body is checked both ways: as exact text, and parsed back to the same address, so
        // the escaping is valid JSON.
        const auto body = buildSignUpBody (juce::String::fromUTF8 (address));
        EXPECT_EQ (body.toStdString(), std::string (expected));
        EXPECT_EQ (juce::JSON::parse (body)["email"].toString(), juce::String::fromUTF8 (address));
    }
}

TEST (SignUpTarget, HostFeedsEndpointWebsiteAndLink)
{
    const auto target = SignUpTarget::forHost ("lists.example.org");
    EXPECT_EQ (target.endpoint, "https://lists.example.org/subscribe");
    EXPECT_EQ (target.website, "https://lists.example.org/");
    EXPECT_EQ (target.linkText, "lists.example.org");
    // TONNIKA_SIGNUP_HOST is a string literal from BuildInfo.h, joined to the others here by
    // adjacent-literal concatenation.
    EXPECT_EQ (SignUpTarget::configured().endpoint, "https://" TONNIKA_SIGNUP_HOST "/subscribe");
    EXPECT_EQ (SignUpTarget::configured().request.timeoutMs, 15000);
}

TEST (SignUpRequest, AnEndlessBodyIsCutAtTheCap)
{
    FakeSignUpServer server (answer (500, {}, { { "mode", "endless" } }));
    ASSERT_TRUE (server.isRunning());

    SignUpRequest::Options options;
    // With a 60 s time-out, finishing under 30 s with exactly 64 * 1024 characters shows that the
    // cap, not the time-out, ended the read.
    options.timeoutMs = 60000;   // only the cap can end this one promptly
    const auto started = juce::Time::getMillisecondCounter();
    const auto result = post (server.url(), options);

    EXPECT_EQ (result.status, 500);
    EXPECT_EQ (result.response.length(), 64 * 1024);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 30000u);
}

TEST (SignUpRequest, RedirectsAreFollowedAtMostFiveTimes)
{
    FakeSignUpServer target (answer (200, R"({"ok": true})"));
    ASSERT_TRUE (target.isRunning());
    // The forward server answers 307 with a full URL pointing at the target server's /next.
    FakeSignUpServer forward (answer (307, {}, { { "mode", "redirect" }, { "location", target.url ("/next") } }));
    ASSERT_TRUE (forward.isRunning());

    const auto followed = post (forward.url());
    EXPECT_EQ (followed.status, 200);
    ASSERT_EQ (target.requests().size(), 1);
    EXPECT_EQ (target.requests()[0]["method"].toString(), "POST");
    EXPECT_EQ (target.requests()[0]["path"].toString(), "/next");
    // The redirect keeps the method and body, as a 307 requires.
    EXPECT_EQ (target.requests()[0]["body"].toString(), buildSignUpBody ("ann@example.com"));

    // A server that redirects to itself forever: the first request and five redirects, no more.
    FakeSignUpServer loop (answer (307, {}, { { "mode", "redirect" }, { "location", "/subscribe" } }));
    ASSERT_TRUE (loop.isRunning());
    const auto looped = post (loop.url());
    EXPECT_NE (looped.status, 200);
    // Six requests reach the looping server: the first plus five redirects. Only "not 200" is
    // checked for the final status.
    EXPECT_EQ (loop.requests().size(), 6);
}

class SignUpTls : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        certificates = std::make_unique<ScratchFolder>();
        // Made once per suite. The folder holding it is removed in TearDownTestSuite, so
        // wrongHost's files last only for the suite.
        wrongHost = TestCertificate::make (certificates->folder, "wrong", "DNS:wrong.example");
    }

    static void TearDownTestSuite() { certificates.reset(); }

    static juce::var tls (const TestCertificate& c, std::initializer_list<std::pair<const char*, juce::var>> extra = {})
    {
        return withTls (answer (200, R"({"ok": true})", extra), c);
    }

    const TestCertificate& rightHost = localCertificate();
    static inline std::unique_ptr<ScratchFolder> certificates;
    static inline TestCertificate wrongHost;
};

TEST_F (SignUpTls, CertificatesAndHostNamesAreVerified)
{
    ASSERT_TRUE (rightHost.cert.existsAsFile());

    FakeSignUpServer selfSigned (tls (rightHost));
    ASSERT_TRUE (selfSigned.isRunning());

    // Not in the system's store: no answer at all, and nothing reaches the server's handler.
    EXPECT_EQ (post (selfSigned.url()).status, 0);
    EXPECT_EQ (selfSigned.requests().size(), 0);

    // The same server trusted explicitly answers, so the failure above was the verification.
    SignUpRequest::Options trusting;
    trusting.extraTrustedCertificates = rightHost.cert;
    EXPECT_EQ (post (selfSigned.url(), trusting).status, 200);

    // A trusted certificate for another host is still refused.
    FakeSignUpServer otherHost (tls (wrongHost));
    ASSERT_TRUE (otherHost.isRunning());
    trusting.extraTrustedCertificates = wrongHost.cert;
    // This certificate is trusted but names wrong.example, so only the host-name check can refuse
    // it for 127.0.0.1.
    EXPECT_EQ (post (otherHost.url(), trusting).status, 0);
    EXPECT_EQ (otherHost.requests().size(), 0);
}

TEST_F (SignUpTls, NeverRedirectsFromHttpsToHttp)
{
    FakeSignUpServer plain (answer (200, R"({"ok": true})"));
    ASSERT_TRUE (plain.isRunning());
    // The https server is trusted, so only the downgrade rule, not the certificate, can stop the
    // redirect to plain http.
    FakeSignUpServer secure (tls (rightHost, { { "mode", "redirect" }, { "status", 307 }, { "location", plain.url() } }));
    ASSERT_TRUE (secure.isRunning());

    SignUpRequest::Options trusting;
    trusting.extraTrustedCertificates = rightHost.cert;
    const auto result = post (secure.url(), trusting);

    EXPECT_EQ (secure.requests().size(), 1);
    EXPECT_EQ (plain.requests().size(), 0);
    EXPECT_NE (result.status, 200);
}

TEST (SignUpRequest, AbortEndsAHangingRequestAtOnce)
{
    FakeSignUpServer server (answer (200, {}, { { "mode", "silent" } }));
    ASSERT_TRUE (server.isRunning());

    SignUpRequest request (server.url(), buildSignUpBody ("ann@example.com"), {});
    std::atomic<juce::uint32> finishedAt { 0 };
    std::thread worker ([&] { request.perform(); finishedAt = juce::Time::getMillisecondCounter(); });

    // Aborts only once the server has read the request, so perform is waiting for an answer rather
    // than still connecting.
    ASSERT_TRUE (pumpUntil ([&] { return server.requests().size() == 1; }, 10000));
    const auto abortedAt = juce::Time::getMillisecondCounter();
    request.abort();
    worker.join();

    // Far below the 15-second time-out, with room for a loaded machine.
    EXPECT_LT (finishedAt - abortedAt, 3000u);
}
