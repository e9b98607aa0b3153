// The published JSON Schema: kept in step with the measurer, and every output form of a mixed
// batch validates against it, while an object with a wrong type does not.

#include "measure/ResultSchema.h"
#include "support/MeasurerRun.h"

#include <gtest/gtest.h>

namespace
{
    // The committed schema under packaging, at TONNIKA_SOURCE_DIR, a definition given at compile
    // time; both tests work from this file rather than from the in-memory text alone.
    juce::File checkedIn()
    {
        return juce::File (TONNIKA_SOURCE_DIR).getChildFile ("packaging").getChildFile (resultschema::fileName);
    }
}

// Fails whenever the committed file differs in any byte from resultschema::text(), so a change to
// the figures must also update the file.
TEST (ResultSchema, TheCheckedInCopyIsTheMeasurersOwn)
{
    // Run `tonnika-measure --schema > packaging/tonnika-measure-results.schema.json` after changing the figures.
    EXPECT_EQ (checkedIn().loadFileAsString(), resultschema::text());
    const auto parsed = juce::JSON::parse (resultschema::text());
    // Draft 2020-12 matches the Draft202012Validator the Python script uses.
    EXPECT_EQ (parsed["$schema"].toString(), "https://json-schema.org/draft/2020-12/schema");

    // Every field says whether it may be null: the levels may, a file's kind never.
    const auto file = parsed["$defs"]["file"]["properties"];
    // toString with allOnOneLine set writes the array on one line with a space after the comma,
    // which is the exact spelling compared here.
    EXPECT_EQ (juce::JSON::toString (file["integratedLufs"]["type"], true), "[\"number\", \"null\"]");
    EXPECT_EQ (file["kind"]["const"].toString(), "file");
    EXPECT_TRUE (file["integratedLufs"]["description"].toString().endsWith ("(LUFS)"));
    EXPECT_EQ (file["truePeakDbtp"]["unit"].toString(), "dBTP");
}

// One batch over two folders, mixing sample rates, bit depths, a 5.1 layout, silence and an
// unreadable file, is written in every output form, and each form is checked with Python's
// jsonschema.
TEST (ResultSchema, EveryOutputFormOfAMixedBatchValidates)
{
    testaudio::TempFolder folder;
    folder.getFile ("one").createDirectory();
    folder.getFile ("two").createDirectory();
    testaudio::Channels stereo (2), mono (1), six (6), silent (2);
    testaudio::appendSine (stereo, 48000, 4.0, 1000.0, testaudio::dbToGain (-12.0));
    testaudio::appendSine (mono, 44100, 3.0, 440.0, testaudio::dbToGain (-9.0));
    testaudio::appendNoise (six, 48000, 3.0, testaudio::dbToGain (-20.0), 5);
    testaudio::appendSilence (silent, 48000, 1.0);
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("one/stereo.wav"), stereo, 48000, 24));
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("one/mono.wav"), mono, 44100, 16));
    ASSERT_TRUE (testaudio::writeWavWithLayout (folder.getFile ("two/six.wav"), six, 48000, juce::AudioChannelSet::create5point1()));
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("two/silent.wav"), silent, 48000, 24));
    folder.getFile ("two/broken.wav").replaceWithText ("not audio");

    // The leading space keeps the flag and the first option apart; --album-by folder makes an
    // album for each of one and two, and the script also expects a last album whose folder is
    // null.
    const juce::String inputs = " --album --album-by folder --target -16 one two";
    const std::pair<const char*, juce::String> forms[] {
        { "out.json", "--json" + inputs },
        { "out.jsonl", "--jsonl" + inputs },
        { "out.csv", "--csv" + inputs },
        { "histories.json", "--histories" + inputs },
        { "precise.json", "--json --true-peak precise --dual-mono --channels first-two" + inputs },
    };
    // Each run exits with status 1 because of two/broken.wav; its output is saved under the name
    // the script opens.
    for (auto& [file, arguments] : forms)
    {
        const auto run = measurerrun::run (folder, arguments);
        EXPECT_EQ (run.status, 1) << arguments << "\n" << run.err;   // the broken file
        ASSERT_TRUE (folder.getFile (file).replaceWithText (run.out));
    }

    // The script checks the schema itself, validates each whole JSON array and each JSON Lines
    // object, rebuilds CSV rows into objects by the schema's declared types so that an empty field
    // becomes null only where null is allowed, then requires four kinds of damaged object to be
    // rejected.
    folder.getFile ("validate.py").replaceWithText (R"(
import copy, csv, json, sys
from jsonschema import Draft202012Validator
schema = json.load(open(sys.argv[1]))
Draft202012Validator.check_schema(schema)
validator = Draft202012Validator(schema)
result = {'$ref': '#/$defs/result'}

def check(instance, where):
    errors = list(validator.iter_errors(instance))
    assert not errors, (where, [e.message for e in errors[:3]])

def kinds(objects):
    return [(o['kind'], o['folder']) for o in objects]

for name in ('out.json', 'histories.json', 'precise.json'):
    objects = json.load(open(name))
    check(objects, name)
    assert kinds(objects) == [('file', None), ('file', None), ('album', 'one'), ('file', None), ('file', None),
                              ('file', None), ('album', 'two'), ('album', None)], (name, kinds(objects))
assert 'momentaryHistory' in json.load(open('histories.json'))[0]

lines = [json.loads(line) for line in open('out.jsonl')]
for i, line in enumerate(lines):
    check(line, 'out.jsonl line %d' % (i + 1))
assert len(lines) == 8

# CSV read back into objects by the schema's own types: an empty field is null.
definitions = schema['$defs']
rows = list(csv.DictReader(open('out.csv', newline='')))
assert len(rows) == 8
for i, row in enumerate(rows):
    properties = definitions[row['kind']]['properties']
    obj = {}
    for key, text in row.items():
        types = properties[key].get('type', 'string')
        types = types if isinstance(types, list) else [types]
        if text == '' and 'null' in types:
            obj[key] = None
        elif 'boolean' in types:
            obj[key] = {'true': True, 'false': False}.get(text, text)
        elif 'array' in types:
            items = properties[key]['items']['type']
            obj[key] = [t if items == 'string' else (None if t == 'null' else float(t)) for t in text.split(' ')] if text else []
        elif 'integer' in types:
            obj[key] = int(text)
        elif 'number' in types:
            obj[key] = float(text)
        else:
            obj[key] = text
    check(obj, 'out.csv row %d' % (i + 1))

# The schema can fail: a level as a string, a missing field, a field of its own, a wrong kind.
wrong = []
for change in ('string level', 'missing field', 'extra field', 'album field in a file'):
    bad = copy.deepcopy(lines[0])
    if change == 'string level':
        bad['integratedLufs'] = '-12.0'
    elif change == 'missing field':
        del bad['truePeakDbtp']
    elif change == 'extra field':
        bad['loudness'] = -12
    else:
        bad['files'] = 3
    if validator.is_valid(bad) or validator.is_valid([bad]):
        wrong.append(change)
assert not wrong, ('accepted', wrong)
print('valid')
)");
    const auto out = folder.getFile ("validated.txt");
    // Runs inside the temporary folder because the script opens the outputs by relative name; the
    // quotes keep paths with spaces whole, and stdout and stderr both go to validated.txt.
    const auto status = testaudio::run ("cd '" + folder.get().getFullPathName() + "' && python3 validate.py '"
                                        + checkedIn().getFullPathName() + "' >'" + out.getFullPathName() + "' 2>&1");
    // A nonzero status may be a failed assertion or an invalid output, but also a missing python3
    // or jsonschema module.
    EXPECT_EQ (status, 0) << out.loadFileAsString()
                          << "\n(the validator is Debian's python3-jsonschema, installed by scripts/setup.sh)";
}
