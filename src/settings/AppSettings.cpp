#include "settings/AppSettings.h"

#include "settings/JsonNesting.h"

#include <cmath>

namespace
{
    const char* const folderName = "OrvaneAudio";
    const char* const fileName = "TonnikaSettings.json";

    // The framework's JSON parser recurses once per nesting level, so deeply nested text
    // (a few hundred kilobytes of '[') would overflow the stack. Our own file nests one
    // level; anything deeper than this is not a settings file.
    constexpr int maxNesting = 64;

    juce::String readSettingsText (const juce::File& file)
    {
        if (file == juce::File() || ! file.existsAsFile() || file.getSize() > AppSettings::maxFileBytes)
            return {};

        // Read through a bounded stream: the file may have grown since its size was asked.
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return {};

        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, AppSettings::maxFileBytes + 1);

        if ((juce::int64) bytes.getSize() > AppSettings::maxFileBytes)
            return {};

        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }
}

juce::File AppSettings::settingsFile()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (appData == juce::File())
        return {};

    return settingsFile (appData);
}

juce::File AppSettings::settingsFile (const juce::File& applicationDataFolder)
{
    const auto folder = makerFolder (applicationDataFolder);
    return folder == juce::File() ? juce::File() : folder.getChildFile (fileName);
}

juce::File AppSettings::makerFolder (const juce::File& applicationDataFolder)
{
    // A relative or empty base would put the files wherever the process happens to run.
    if (applicationDataFolder == juce::File())
        return {};

    const auto folder = applicationDataFolder.getChildFile (folderName);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

MeasureFileOptions AppSettings::defaultMeasuring()
{
    MeasureFileOptions options;
    options.channels = MeasureFileOptions::Channels::all;
    return options;
}

namespace
{
    // One stored choice: its two words, the first the default.
    struct Choice
    {
        const char* key;
        const char* defaultWord;
        const char* otherWord;
    };
    const Choice channelsChoice { "channels", "all", "first-two" };
    const Choice monoChoice { "monoFiles", "mono", "dual-mono" };
    const Choice truePeakChoice { "truePeak", "4x", "precise" };

    // Whether the other word is stored: anything else, missing or not, is the default.
    bool isOther (const juce::DynamicObject& object, const Choice& choice)
    {
        const auto& value = object.getProperty (choice.key);
        return value.isString() && value.toString() == choice.otherWord;
    }

    const char* wordFor (const Choice& choice, bool other)
    {
        return other ? choice.otherWord : choice.defaultWord;
    }
}

AppSettings AppSettings::load()
{
    return load (settingsFile());
}

AppSettings AppSettings::load (const juce::File& file)
{
    return fromJson (readSettingsText (file));
}

AppSettings AppSettings::fromJson (const juce::String& text)
{
    AppSettings settings;

    if (jsonNestingDepth (text) > maxNesting)
        return settings;

    juce::var parsed;

    if (juce::JSON::parse (text, parsed).failed())
        return settings;

    // An array counts as an object to the variant type; only a JSON object holds settings.
    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return settings;

    // Members of the wrong type are converted the framework's way rather than rejected:
    // a numeric string gives its number, true 1, false 0, anything else 0.
    settings.lastFolder = object->getProperty ("lastFolder").toString();

    // A number too large for a double reads as infinite: no target the window could show or use.
    if (object->hasProperty ("target"))
        if (const auto target = (double) object->getProperty ("target"); std::isfinite (target))
            settings.target = target;

    // Kept within the rules' limits whichever way the file was written, like a threshold set in the window.
    if (object->hasProperty ("threshold"))
        settings.threshold = meterrules::clampThreshold ((double) object->getProperty ("threshold"));

    settings.measuring.channels = isOther (*object, channelsChoice) ? MeasureFileOptions::Channels::firstTwo
                                                                    : MeasureFileOptions::Channels::all;
    settings.measuring.dualMono = isOther (*object, monoChoice);
    settings.measuring.preciseInRecord = isOther (*object, truePeakChoice);

    return settings;
}

juce::String AppSettings::toJson() const
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("target", target);
    object->setProperty ("threshold", threshold);
    object->setProperty ("lastFolder", lastFolder);
    object->setProperty (channelsChoice.key, wordFor (channelsChoice, measuring.channels == MeasureFileOptions::Channels::firstTwo));
    object->setProperty (monoChoice.key, wordFor (monoChoice, measuring.dualMono));
    object->setProperty (truePeakChoice.key, wordFor (truePeakChoice, measuring.measuresPrecise()));

    const auto format = juce::JSON::FormatOptions {}
                            .withSpacing (juce::JSON::Spacing::multiLine)
                            .withMaxDecimalPlaces (15);

    // The writer's line ending is the stream default; pin it so the file is the same everywhere.
    return juce::JSON::toString (juce::var (object.get()), format)
               .replace ("\r\n", "\n")
               .replace ("\n", "\r\n");
}

bool AppSettings::save() const
{
    return save (settingsFile());
}

bool AppSettings::save (const juce::File& file) const
{
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        const auto text = toJson();

        if (! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
