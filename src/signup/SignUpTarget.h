#pragma once

#include "signup/SignUpRequest.h"

// Where the sign-up screen sends its request and what its web-address line shows and opens.
// The maker's host is a deployment setting (the build's TONNIKA_SIGNUP_HOST); tests point the
// endpoint at a server of their own.
struct SignUpTarget
{
    juce::String endpoint;      // the full address the request is posted to
    juce::String website;       // opened by a click on the web-address line
    juce::String linkText;      // the host name alone
    SignUpRequest::Options request;

    static SignUpTarget forHost (const juce::String& host);
    static SignUpTarget configured();
};
