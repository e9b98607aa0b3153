/*
 * Test helpers for the sign-up tests: a local HTTP or HTTPS server run as a python3 child process,
 * a self-signed certificate made with openssl, a port with nothing listening, and builders for the
 * server's JSON configuration. The constructor writes the configuration into a private temporary
 * folder and starts the script with that file and folder. It then waits up to about ten seconds
 * for the script to write its port number into the folder. requests() reads one JSON value per
 * line from requests.jsonl in the same folder, and the destructor kills the process before
 * deleting the folder.
 */
#include "FakeSignUpServer.h"

#include "support/TestAudio.h"

FakeSignUpServer::FakeSignUpServer (const juce::var& config)
{
    work = testaudio::createUniqueTempFolder ("tonnika-signup-server");
    // A cert member, which withTls adds, marks the server as secure, and url then uses https.
    secure = config.hasProperty ("cert");

    auto configFile = work.getChildFile ("config.json");
    configFile.replaceWithText (juce::JSON::toString (config));

    const auto script = juce::File (TONNIKA_SOURCE_DIR).getChildFile ("tests/signup/signup_server.py");

    if (! process.start (juce::StringArray { "python3", script.getFullPathName(),
                                             configFile.getFullPathName(), work.getFullPathName() }, 0))
        return;

    const auto portFile = work.getChildFile ("port");

    // Polls every 10 ms for up to 10000 ms in all. If the file never appears, reading it gives an
    // empty string and port becomes 0.
    for (int waited = 0; waited < 10000 && ! portFile.existsAsFile(); waited += 10)
        juce::Thread::sleep (10);

    port = portFile.loadFileAsString().getIntValue();
}

FakeSignUpServer::~FakeSignUpServer()
{
    // The process is killed and waited for before the folder is deleted, so the script is no
    // longer writing into it.
    process.kill();
    process.waitForProcessToFinish (2000);
    work.deleteRecursively();
}

juce::String FakeSignUpServer::url (const juce::String& path) const
{
    return juce::String (secure ? "https" : "http") + "://127.0.0.1:" + juce::String (port) + path;
}

juce::Array<juce::var> FakeSignUpServer::requests() const
{
    juce::Array<juce::var> result;
    juce::StringArray lines;
    // A missing log gives an empty array. Blank lines, such as the one after a final newline, are
    // skipped.
    lines.addLines (work.getChildFile ("requests.jsonl").loadFileAsString());

    for (auto& line : lines)
        if (line.isNotEmpty())
            result.add (juce::JSON::parse (line));

    return result;
}

ScratchFolder::ScratchFolder()
    : folder (testaudio::createUniqueTempFolder ("tonnika-signup-test"))
{
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

TestCertificate TestCertificate::make (const juce::File& folder, const juce::String& name, const juce::String& subjectAltName)
{
    TestCertificate made { folder.getChildFile (name + ".crt"), folder.getChildFile (name + ".key") };
    juce::ChildProcess openssl;
    openssl.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-nodes", "-days", "2", "-subj", "/CN=tonnika-test",
                                       "-addext", "subjectAltName=" + subjectAltName,
                                       "-keyout", made.key.getFullPathName(), "-out", made.cert.getFullPathName() });
    openssl.waitForProcessToFinish (20000);
    return made;
}

const TestCertificate& localCertificate()
{
    // Function-local statics: the certificate is made once per process on first use, and the
    // folder that holds it is deleted at exit.
    static ScratchFolder folder;
    static const auto certificate = TestCertificate::make (folder.folder, "local", "IP:127.0.0.1");
    return certificate;
}

juce::var withTls (juce::var config, const TestCertificate& certificate)
{
    // Requires config to hold a DynamicObject, such as the one answer returns.
    config.getDynamicObject()->setProperty ("cert", certificate.cert.getFullPathName());
    config.getDynamicObject()->setProperty ("key", certificate.key.getFullPathName());
    return config;
}

int closedPort()
{
    // Listening on port 0 lets the system pick a free port, which is then closed so that
    // connecting to it should be refused.
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

juce::var answer (int status, const juce::String& body, std::initializer_list<std::pair<const char*, juce::var>> extra)
{
    auto config = std::make_unique<juce::DynamicObject>();
    config->setProperty ("status", status);
    config->setProperty ("body", body);

    // Extra members are set after status and body, so an extra member with either name replaces
    // it.
    for (auto& [name, value] : extra)
        config->setProperty (name, value);

    return juce::var (config.release());
}
