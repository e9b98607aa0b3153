/*
 * Walks the chunks after an AIFF FORM header. For each MARK or COMT chunk, it compares the entry
 * count the chunk states with the bytes the chunk and the file leave for those entries, and stops
 * at the first chunk that fails. Both returns put the stream back at its starting position.
 */
#include "engine/AiffChunkCounts.h"

bool aiffChunkCountsFit (juce::InputStream& in)
{
    const auto start = in.getPosition();
    const auto total = in.getTotalLength();
    char id[4] {};
    if (in.read (id, 4) != 4 || std::memcmp (id, "FORM", 4) != 0)
    {
        in.setPosition (start);
        return true;   // not for this check to judge
    }
    // Skips the FORM size and the form type, so the first chunk header is read next.
    in.readIntBigEndian();
    in.read (id, 4);

    bool fits = true;
    for (auto at = in.getPosition(); fits && at + 8 <= total; )
    {
        in.setPosition (at);
        in.read (id, 4);
        const auto length = (juce::int64) (juce::uint32) in.readIntBigEndian();
        const auto isMarkers = std::memcmp (id, "MARK", 4) == 0, isComments = std::memcmp (id, "COMT", 4) == 0;
        if (isMarkers || isComments)
        {
            // Every marker and every comment takes at least 8 bytes, within the chunk and the file.
            const auto count = (juce::int64) (juce::uint16) in.readShortBigEndian();
            // Room is the smaller of the stated length and what the file holds after the 8-byte
            // header, less the 2-byte count. For example, a 10-byte MARK chunk leaves 8 bytes,
            // enough for one entry.
            const auto room = std::min (length, total - (at + 8)) - 2;
            fits = count * 8 <= std::max<juce::int64> (room, 0);
        }
        // Chunks are padded to an even length, so a 5-byte chunk moves `at` on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    in.setPosition (start);
    return fits;
}
