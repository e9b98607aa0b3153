#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// What came back from the sign-up server.
struct SignUpResult
{
    int status = 0;          // the final HTTP status; 0 when no HTTP answer arrived
    juce::String response;   // the body as text, at most Options::maxResponseBytes of it
};

// The one-line JSON body: {"email": "<address>", "source": "tonnika"}, the address escaped by
// the JSON writer.
juce::String buildSignUpBody (const juce::String& address);

// One POST of a JSON body over HTTPS, made with libcurl itself rather than juce::URL so that
// the guarantees are ours to state: certificates and host names are always verified, redirects
// stay on the scheme the endpoint started with (never https to http), one time-out bounds the
// whole exchange, the response read is capped, and abort() ends a transfer at once.
// perform() blocks the calling thread; abort() may be called from any thread.
class SignUpRequest
{
public:
    struct Options
    {
        int timeoutMs = 15000;                  // connection and whole exchange
        int maxRedirects = 5;
        size_t maxResponseBytes = 64 * 1024;
        juce::File extraTrustedCertificates;    // a PEM bundle to trust instead of the system's (tests)
    };

    SignUpRequest (juce::String endpoint, juce::String jsonBody, Options);
    ~SignUpRequest();

    SignUpResult perform();
    void abort();

private:
    static size_t collectBody (char* data, size_t size, size_t count, void* self);

    const juce::String endpoint, body;
    const Options options;
    void* multi = nullptr;          // CURLM*, kept for the life of the object so abort() can wake it
    std::atomic<bool> aborted { false };
    std::string received;

    JUCE_DECLARE_NON_COPYABLE (SignUpRequest)
};
