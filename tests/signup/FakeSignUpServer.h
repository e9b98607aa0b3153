#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A stand-in sign-up server on 127.0.0.1, run as a Python process (signup_server.py) for the
// life of the object. config is the JSON object that script documents.
class FakeSignUpServer
{
public:
    explicit FakeSignUpServer (const juce::var& config);
    ~FakeSignUpServer();

    bool isRunning() const noexcept { return port > 0; }
    juce::String url (const juce::String& path = "/subscribe") const;

    // Every request the server has read so far, each {"method", "path", "headers", "body"}.
    juce::Array<juce::var> requests() const;

private:
    juce::File work;
    juce::ChildProcess process;
    int port = 0;
    bool secure = false;
};

// A fresh folder for one test, deleted with the object.
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    juce::File folder;
};

// A self-signed certificate and its key, made with openssl; subjectAltName as openssl writes it
// (for example "IP:127.0.0.1" or "DNS:wrong.example").
struct TestCertificate
{
    juce::File cert, key;
    static TestCertificate make (const juce::File& folder, const juce::String& name, const juce::String& subjectAltName);
};

// One certificate for 127.0.0.1, made on first use and kept for the test program's run.
const TestCertificate& localCertificate();

// config made to serve https with the given certificate.
juce::var withTls (juce::var config, const TestCertificate& certificate);

using messagepump::pumpFor;
using messagepump::pumpUntil;

// A local port on which nothing listens.
int closedPort();

// A server configuration: {"status": status, "body": body} plus any extra properties.
juce::var answer (int status, const juce::String& body = {},
                  std::initializer_list<std::pair<const char*, juce::var>> extra = {});
