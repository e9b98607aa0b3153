#include "signup/SignUpTarget.h"

#include "build/BuildInfo.h"

#ifndef TONNIKA_SIGNUP_HOST
 #error "TONNIKA_SIGNUP_HOST names the sign-up server; the build defines it"
#endif

SignUpTarget SignUpTarget::forHost (const juce::String& host)
{
    SignUpTarget target;
    target.endpoint = "https://" + host + "/subscribe";
    target.website = "https://" + host + "/";
    target.linkText = host;
    return target;
}

SignUpTarget SignUpTarget::configured()
{
    return forHost (TONNIKA_SIGNUP_HOST);
}
