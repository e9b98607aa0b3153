/*
 * Builds the name plate's serial from four random groups, each nextInt (65536) padded to four hex
 * digits, so 255 becomes "00FF".
 */
#include "panel/SerialNumber.h"

juce::String makeSerialNumber (juce::Random& random)
{
    juce::StringArray groups;
    for (int i = 0; i < 4; ++i)
        groups.add (juce::String::toHexString (random.nextInt (65536)).paddedLeft ('0', 4).toUpperCase());
    return groups.joinIntoString ("-");
}
