#include "signup/SignUpRequest.h"

#include <curl/curl.h>

#include <mutex>

namespace
{
    // A body cut off by the size cap may end inside a character, and a server may send anything:
    // keep what is valid UTF-8, and otherwise fall back to plain ASCII.
    juce::String textFromBytes (std::string bytes)
    {
        bytes = bytes.substr (0, bytes.find ('\0'));

        if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        {
            // A character cut in two by the cap is not the server's fault.
            for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back)
            {
                if (juce::CharPointer_UTF8::isValidString (bytes.data(), (int) (bytes.size() - back)))
                {
                    bytes.resize (bytes.size() - back);
                    break;
                }
            }
        }

        if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            for (auto& c : bytes)
                if ((unsigned char) c >= 0x80)
                    c = '?';

        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }
}

juce::String buildSignUpBody (const juce::String& address)
{
    auto body = std::make_unique<juce::DynamicObject>();
    body->setProperty ("email", address);
    body->setProperty ("source", "tonnika");
    return juce::JSON::toString (juce::var (body.release()), true);
}

SignUpRequest::SignUpRequest (juce::String endpointToUse, juce::String jsonBody, Options optionsToUse)
    : endpoint (std::move (endpointToUse)), body (std::move (jsonBody)), options (std::move (optionsToUse))
{
    static std::once_flag libraryReady;
    std::call_once (libraryReady, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
}

SignUpRequest::~SignUpRequest()
{
    if (multi != nullptr)
        curl_multi_cleanup (static_cast<CURLM*> (multi));
}

void SignUpRequest::abort()
{
    aborted = true;

    if (multi != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (multi));
}

size_t SignUpRequest::collectBody (char* data, size_t size, size_t count, void* self)
{
    auto& request = *static_cast<SignUpRequest*> (self);
    const auto length = size * count;
    const auto room = request.options.maxResponseBytes - juce::jmin (request.received.size(), request.options.maxResponseBytes);

    request.received.append (data, juce::jmin (length, room));

    // Returning less than was offered ends the transfer: an endless body stops here.
    return length <= room ? length : 0;
}

SignUpResult SignUpRequest::perform()
{
    auto* multiHandle = static_cast<CURLM*> (multi);
    auto* easy = curl_easy_init();

    if (multiHandle == nullptr || easy == nullptr || aborted)
    {
        if (easy != nullptr)
            curl_easy_cleanup (easy);
        return {};
    }

    // The endpoint's own scheme is the only one allowed, for the request and for every redirect:
    // an https endpoint can never be sent on to plain http.
    const auto secure = endpoint.startsWithIgnoreCase ("https:");
    const char* protocols = secure ? "https" : "http";
    const auto bodyBytes = body.toStdString();
    const auto url = endpoint.toStdString();
    const auto caBundle = options.extraTrustedCertificates.getFullPathName().toStdString();

    curl_slist* headers = curl_slist_append (nullptr, "Content-Type: application/json");
    headers = curl_slist_append (headers, "Expect:");   // no 100-continue round trip for longer bodies

    // Every option that keeps the request safe must take effect, or nothing is sent: a libcurl
    // that cannot restrict the protocols or verify the peer is a network that cannot be reached.
    const auto set = [easy] (CURLoption option, auto value) { return curl_easy_setopt (easy, option, value) == CURLE_OK; };
    const auto ready = set (CURLOPT_URL, url.c_str())
                    && set (CURLOPT_PROTOCOLS_STR, protocols)
                    && set (CURLOPT_REDIR_PROTOCOLS_STR, protocols)
                    && set (CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L)
                    && set (CURLOPT_MAXREDIRS, (long) juce::jmax (0, options.maxRedirects))
                    && set (CURLOPT_POST, 1L)
                    && set (CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) bodyBytes.size())
                    && set (CURLOPT_COPYPOSTFIELDS, bodyBytes.c_str())
                    && set (CURLOPT_HTTPHEADER, headers)
                    && set (CURLOPT_SSL_VERIFYPEER, 1L)
                    && set (CURLOPT_SSL_VERIFYHOST, 2L)
                    && (options.extraTrustedCertificates == juce::File() || set (CURLOPT_CAINFO, caBundle.c_str()))
                    && set (CURLOPT_CONNECTTIMEOUT_MS, (long) options.timeoutMs)
                    && set (CURLOPT_TIMEOUT_MS, (long) options.timeoutMs)
                    && set (CURLOPT_NOSIGNAL, 1L)
                    && set (CURLOPT_WRITEFUNCTION, &SignUpRequest::collectBody)
                    && set (CURLOPT_WRITEDATA, static_cast<void*> (this));

   #if LIBCURL_VERSION_NUM >= 0x075700
    // Quitting must not wait for a name look-up that hangs (an older library simply waits).
    set (CURLOPT_QUICK_EXIT, 1L);
   #endif

    if (! ready || headers == nullptr)
    {
        curl_easy_cleanup (easy);
        curl_slist_free_all (headers);
        return {};
    }

    curl_multi_add_handle (multiHandle, easy);

    for (;;)
    {
        int running = 0;

        if (curl_multi_perform (multiHandle, &running) != CURLM_OK || running == 0 || aborted)
            break;

        curl_multi_poll (multiHandle, nullptr, 0, 1000, nullptr);

        if (aborted)
            break;
    }

    SignUpResult result;

    if (! aborted)
    {
        // Whatever ended the transfer (a finished answer, the size cap, a time-out after the
        // headers), a status line that did arrive is the server's answer.
        long status = 0;
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = (int) status;
        result.response = textFromBytes (received);
    }

    curl_multi_remove_handle (multiHandle, easy);
    curl_easy_cleanup (easy);
    curl_slist_free_all (headers);
    return result;
}
