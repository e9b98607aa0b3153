/*
 * Holds the help window's manual as two raw string pieces, with the build's version and
 * signup-host macros spliced in by adjacent-literal concatenation, so each macro must expand to a
 * string literal. text() joins the pieces into one string, and sections() lists the buttons that
 * jump into it. Each section names its button's text and the exact heading line, wrapped in
 * newlines, that HelpContainer searches the joined text for. The list's order is the order of the
 * buttons and of the indexes jumpTo takes. Text and headings must change together: a heading the
 * text lacks sends its button to the very start.
 */
#include "help/HelpManual.h"

#include "build/BuildInfo.h"

namespace helpmanual
{
    namespace
    {
        // Lines are wrapped by hand at 64 characters at most; every heading is a line of its own,
        // underlined with "-" of the same length, so the section buttons find it.
        const char* const firstPiece =
R"manual(Tonnika Offline  Build )manual" TONNIKA_VERSION R"manual(
==========================
A loudness and peak meter for finished audio files.
made by tallowmere // )manual" TONNIKA_SIGNUP_HOST R"manual(


WHAT Tonnika OFFLINE IS
-----------------------
Tonnika Offline measures audio files that are already finished:
a master, a mix, a podcast episode, a whole album. It reads
each file from its first sample to its last, without playing
it, and tells you how loud it is, how high its peaks go, and
whether it survives being played in mono.

It measures loudness to ITU-R BS.1770-5 (momentary, short-term
and gated integrated loudness), loudness range to EBU Tech
3342, sample peak and 4x oversampled true peak per channel, the
phase correlation of the two channels over time, the loudness
lost when the channels are summed to mono, and a picture of
the whole file's stereo image.

The results are shown on three pages, chosen in the header:

  Files     one row per loaded file, with its figures
  Loudness  how loud the selected file is, and where
  Levels    its peaks, its phase and its stereo image

Tonnika Offline never plays sound and never changes your
audio files. The play button only walks a silent marker
through a measurement that is already finished.

It is for checking a file against a delivery spec before it
leaves your hands: a streaming target, a broadcast limit, a
podcast network's numbers. Every page can print its figures
on a report sheet, saved as a picture and as plain text.


GETTING STARTED
---------------
1. On the Files page, press LOAD and pick one file or many
   in the file dialog. Ctrl and Shift pick several at once.
2. Wait while the files are measured, several at once. The
   line under the list counts the finished ones: "Measuring 2
   of 5..." means two are done; then "5 files measured.". Rows
   appear in the order of your choice as files finish.
3. Read the row. Anything drawn in red breaks a rule: too far
   from your loudness target, a true peak above your
   threshold, a clipped sample, or a mix that collapses in
   mono.

Which page answers which question:

  Is the album consistent, and does it pass?   Files
  How loud is this song, and where is it loud? Loudness
  Will it distort? Will it survive in mono?    Levels

Double-click a row to open that file on the Loudness page.
Selecting a row also shows it on the Loudness and Levels
pages.

The file dialog is the only way in: nothing can be dropped
onto the window.


INTERFACE
---------
Everything happens in one window. Its title bar has minimise
and close buttons only; closing the window quits, also while
files are still being measured.

The header holds the name plate, the credit line with the
build and the serial number (see ABOUT THE SERIAL NUMBER),
Options, the page selector (Files, Loudness, Levels) and Help,
which opens this manual in a window of its own. While it is
open the main window waits; close it, or press Escape, to go
back.

Options sets how files are measured from then on, and is saved
with your other settings:

  Channels         All channels (ITU-R BS.1770), the default:
                   a 5.1 or 7.1 file's loudness is measured
                   over every channel with the standard's
                   weights (surrounds +1.5 dB, the LFE left
                   out), its peaks and overs in every channel.
                   First two only measures just the first two.
  Mono files       As mono, or As dual mono: a mono file
                   played on two speakers, +3.01 dB on every
                   loudness figure, peaks unchanged.
  True peak        4x (ITU-R BS.1770), or Precise: the true
                   peak to within 0.05 dB, which 4x can read
                   up to half a dB low. Every true peak, over
                   and report then uses it.
  Delivery preset  streaming, apple, ebu-r128 or atsc-a85 sets
                   the target and the threshold together, as
                   tonnika-measure's --preset does.

Measure all again measures every row again with the options in
force; each row keeps its place and its figures until the new
ones replace them.

The window cannot be resized by dragging its border. Its size
is chosen in the menu behind the small triangle in the
bottom-right corner:

  Small (75%)   Medium (100%)   Large (150%)

Tonnika Offline starts at Medium every time; the choice is not
saved. At Medium the Files and Loudness pages are 1000 x 520
and 860 x 520 pixels, the Levels page 860 x 856, so the window
changes shape when you change the page. When the screen cannot
hold the chosen size, the window takes the largest size that
fits within 90 percent of the screen's work area, never less
than a quarter size. A window that runs past the right or
bottom edge where it stands shrinks until it fits.


FILES
-----
LOAD opens the file dialog. It starts in the folder of the
last files you loaded, or in your Music folder the first time.
Tonnika Offline reads WAV (with BWF), AIFF, FLAC, Ogg Vorbis,
MP3, WMA, M4A (AAC and ALAC), Opus, WavPack, CAF, W64 and other
common audio formats.

Several files are measured at once, one on each processor core
(at most eight), while you keep working; the rows appear in the
order the files were chosen. Loading more while measuring adds
them to the same queue. Loading the same file twice measures it
twice and gives two rows.

A file that cannot be read still gets a row: its name and the
reason, in red ("Could not read this file. The format may not
be supported.", "This file has no audio in it." or "The file
stopped part way through.").

Selecting rows:
  - Click a row to select it; click it again to deselect it.
  - Ctrl-click and Shift-click select several rows.
  - Double-click opens the file on the Loudness page.

REMOVE, or the Delete or Backspace key while the list has the
keyboard focus, removes the selected rows; files still being
measured go on. CLEAR ALL empties the list and stops any
measuring. Removing rows never touches the files themselves.
MEASURE AGAIN measures the selected rows again (every row when
none is selected) with the options in force, in place.

The columns:

  File        the file's name
  Length      minutes:seconds
  Rate        sample rate, e.g. 44.1k
  Ch          Mono, St, or the layout of a wider file: 5.1,
              7.1, 4.0, or the count of channels (6 ch)
  Integrated  gated integrated loudness, LUFS
  Range       loudness range, LU ("-" when the file holds
              too little material, about a minute)
  True Peak   the highest of every measured channel, dBTP
  MAX         the highest sample peak, dBFS
  Overs       how often the true peak rose to a new high
              above your threshold while measuring
  In mono     HOLDS UP, THINS OUT (more than 1.5 LU lost)
              or COLLAPSES (more than 3 LU lost)

Drawn in red:
  - Integrated more than 1 LU from your target (exactly 1 LU
    passes); also a file with no loudness reading ("-").
  - True Peak above your threshold (equal passes).
  - MAX at 0.0 dBFS or above: a sample at full scale.
  - Overs of 1 or more.
  - In mono COLLAPSES.

Red follows the target and threshold as you change them. The
overs were counted against the threshold in force when the
file was measured; MEASURE AGAIN counts them anew.
Column headers can be dragged and resized, but a click on one
does not sort: rows stay in the order they finished.


TARGET AND TRUE PEAK THRESHOLD
------------------------------
Two settings run through the whole application:

  Target     the integrated loudness you deliver at.
             Default -14.0 LUFS.
  Threshold  the highest true peak you allow.
             Default -0.3 dBTP, kept within -6.0 to 0.0.

Set them in the two boxes at the bottom of the Files page, with
the knob on the Loudness page (target) or the knob on the
Levels page (threshold), or in the box under either knob. All
of them show the same two values; changing one changes all,
and the change is saved a moment after you stop changing it.

Knobs: drag up or right to raise, down or left to lower. The
target knob turns from -30 to -6 LUFS, the threshold knob from
-6 to 0 dBTP, in steps of 0.1. Double-click a knob to return
it to its default.

Boxes: click to type, Return or a click elsewhere to accept,
Escape to cancel. Only digits, "-" and "." are read, so
"-16 LUFS" gives -16.
  - Text with no digit in it gives the default (-14 or -0.3).
  - A target outside the knob's range is kept as typed; the
    knob stops at its end.
  - A threshold outside -6 to 0 gives -0.3, not the nearest
    end: a slip of the finger should not loosen your limit.

)manual";

        // The join adds no separator, so the first piece's closing blank line and this piece's
        // opening newline together give the two blank lines that precede every other heading. The
        // LOUDNESS heading's newline-wrapped form is still found across the join, because the
        // first piece ends in a newline of its own.
        const char* const secondPiece =
R"manual(
LOUDNESS
--------
LUFS is loudness relative to digital full scale; LU is a
difference in loudness (1 LU = 1 dB). Streaming services
commonly ask for about -14 LUFS integrated, broadcast for
-23 or -24.

The chart runs from -4 LUFS at the top to -56 at the bottom,
with time from left to right:

  - the short-term loudness (3 seconds), a line with a pale
    body showing its spread at each point;
  - the momentary loudness (400 ms), a pale line;
  - the integrated loudness, a dark blue rule;
  - the loudness range, a green band;
  - the true-peak overs, short red ticks along the top;
  - your target, a red line with its value, always shown.

The five readouts under the chart double as switches for the
chart's lines: INTEGRATED, MOMENTARY, SHORT-TERM, RANGE and
TRUE PEAK. Click one to light it and show its line; click it
again to hide it. INTEGRATED and SHORT-TERM are lit at start.
One of MOMENTARY and SHORT-TERM always stays on. A readout
turns red when INTEGRATED is more than 1 LU from your target,
or TRUE PEAK is above your threshold. RANGE shows a dash for a
file too short for a loudness range.

Zoom and scroll:
  - the - and + buttons beside the scroll bar zoom out and in;
  - Shift with the mouse wheel zooms about the pointer;
  - drag the chart, or the scroll bar, to scroll.
The Loudness and Levels pages always show the same stretch of
the file.

The play button walks a marker through the file at 1x, 4x or
16x, as chosen in the speed box; nothing is heard. A click on
the chart moves the marker there. While the marker is out, the
readouts show the readings up to the marker; stop puts it back
to the start and the readouts show the whole file again.
Rewind returns the marker to the start without stopping it.


LEVELS
------
dBFS measures a sample against digital full scale (0 dBFS is
the largest sample a file can hold). Sample peak is the
largest sample; true peak (dBTP) is the highest level between
the samples, found by 4x oversampling, which is what a
converter or an encoder will really produce.

The two peak lanes, L above R, run from +6 dBFS at the top to
-54 at the bottom; a file measured over all its channels has a
narrower lane for each, named, up to eight. PEAK and TRUE PEAK
L and R are still the front pair; the line at the bottom names
the channel with the highest true peak when it is another.
Phase, IN MONO and the stereo image are of L and R only.

Each bar is the highest sample peak at that moment. The red
line is your threshold, labelled TRUE PEAK; red marks down to
it show where the true peak went over: in both lanes of a
stereo file, in the lane of the channel that went over when
every channel has its own.

The phase strip shows how alike the two channels are over
time: MONO at the top (+1, identical), WIDE in the middle (0,
unrelated), OUT OF PHASE at the bottom (-1, cancelling). The
trace follows the worst moment of each stretch.

The stereo image is every sample of the file drawn on top of
itself; brighter is where more of the file was spent. While
the marker plays, the whole picture dims and the part under
the marker is drawn over it in gold. How to read its shapes:

  A vertical line up the middle   mono
  A tall narrow blob              mostly mono, some width
  A fat round blob                wide stereo
  Leaning left or right           more energy that side
  A flat horizontal line          cancelling - the one that
                                  matters

The readouts: PEAK L, PEAK R (red at 0 dBFS or above), TRUE
PEAK L, TRUE PEAK R (red above your threshold) and IN MONO,
the verdict with the loudness lost when the channels are
summed to mono: HOLDS UP, THINS OUT (more than 1.5 LU) or
COLLAPSES (more than 3 LU, red). The line at the bottom counts
the true peak overs above the threshold in force when the file
was measured; after you move the threshold it says "counted
when measured".

The knob in the TRUE PEAK THRESHOLD panel sets the threshold.

The Levels page has no zoom buttons and no scroll bar:
  - Shift with the mouse wheel over the lanes zooms about the
    pointer;
  - drag the lanes or the phase strip to scroll;
  - a click on the lanes moves the marker there.
The play button works as on the Loudness page.


REPORTS
-------
Every page can print what it shows. Pick a report kind in the
box beside the PRINT OUT or REPORT button:

  Loudness page  Full report, Loudness summary,
                 Dynamic range, True peak log
  Levels page    Full report, Peak summary, Phase report
  Files page     Delivery check, Loudness summary,
                 True peak log

PRINT OUT (Loudness and Levels pages) reports on the selected
file, with a chart of what the kind is about and its colour
key. It does nothing when no file is selected or the file
could not be measured.

REPORT (Files page) reports on the selected rows, in list
order, or on every row when none is selected. Files that could
not be measured are left out and not counted. Delivery check
gives each file a verdict: CHECK when its integrated loudness
is more than 1 LU from your target or its true peak is above
your threshold, otherwise PASS.

The sheet covers the window until you press CLOSE. Its figures
are frozen when it opens, with the target and threshold of
that moment; to use new ones, close it and print again. Red on
the sheet means what its last lines say. A sheet with more
files than it can hold ends with "... and more"; the text
export carries every file.

  PNG   saves a picture of the sheet, 2160 x 1410 pixels
        when the sheet has its full size.
  TEXT  saves the same figures as plain text (UTF-8, CR LF
        line ends), every column padded with spaces so the
        columns line up in a monospaced editor.

Both go to the folder

  Documents/Orvane/Tonnika Printouts

in your documents folder (the one your desktop names in
~/.config/user-dirs.dirs, otherwise ~/Documents), which is
made the first time. They are named after the report and the
time, for example:

  Tonnika Offline Peak summary 2026-03-14 094107.png

After saving, your file manager shows the new file selected
(or opens its folder through xdg-open where it cannot select
it), when the desktop has one. Two saves of the same kind within
one second have the same name: the second replaces the first.


ABOUT THE SERIAL NUMBER
-----------------------
The serial number in the header, four groups of four letters
and digits, is a name plate. A new one is made at every start;
it is not stored, not sent anywhere and it changes nothing.
There is nothing to register or unlock.


WHAT Tonnika OFFLINE WRITES TO YOUR COMPUTER
--------------------------------------------
Your audio files are only ever read, never written to.

In ~/.config/OrvaneAudio:
  TonnikaSettings.json  the target, the threshold and the
                        folder you last loaded from; written
                        each time one of them changes.
  tonnika.firstrun      written on the first start, when the
                        mailing-list window appears. As long as
                        it exists the window does not appear
                        again.

In Documents/Orvane/Tonnika Printouts: the PNG and text reports
you save. Tonnika Offline never deletes or cleans them.

Nothing else: no log, no cache. Nothing is sent anywhere,
except the e-mail address you type in the mailing-list
window, when you press Sign Up there.
)manual";
    }

    // Returns a new String on every call, built from the same two constant pieces. Repeated calls
    // therefore give equal text, and the section offsets HelpContainer computes from one call hold
    // for any other.
    juce::String text()
    {
        // Each piece is decoded from UTF-8 on its own and the results are concatenated. The split
        // falls between whole lines, so no multi-byte sequence can straddle the join. The first
        // piece must come first: swapped, the buttons would still find their headings, but the
        // manual would read out of order.
        return juce::String::fromUTF8 (firstPiece) + juce::String::fromUTF8 (secondPiece);
    }

    // Returns a reference to a list built on the first call and kept for the rest of the program.
    // C++ runs that first construction once, even when two threads call at the same moment.
    // HelpContainer's constructor reads the list by reference and keeps only each heading's offset
    // and each title as button text, so nothing holds the reference afterwards.
    const std::vector<HelpContainer::Section>& sections()
    {
        // Ten entries give ten buttons. At the default width of 660 each button gets 660 / 10 = 66
        // pixels and is drawn 64 wide, with a pixel of margin either side. Button i calls
        // jumpTo(i), so entry order is button order. Each heading is matched at its first
        // occurrence in the text, so a heading line that also stood earlier as a line of its own
        // would send the button there. jumpTo highlights from the heading's leading newline to the
        // newline that ends it, for example six characters for the FILES heading.
        static const std::vector<HelpContainer::Section> all {
            { "What it is",      "\nWHAT Tonnika OFFLINE IS\n" },
            { "Start here",      "\nGETTING STARTED\n" },
            { "Interface",       "\nINTERFACE\n" },
            { "Files",           "\nFILES\n" },
            { "Target",          "\nTARGET AND TRUE PEAK THRESHOLD\n" },
            { "Loudness",        "\nLOUDNESS\n" },
            { "Levels",          "\nLEVELS\n" },
            { "Reports",         "\nREPORTS\n" },
            { "Serial",          "\nABOUT THE SERIAL NUMBER\n" },
            { "Files it writes", "\nWHAT Tonnika OFFLINE WRITES TO YOUR COMPUTER\n" },
        };
        // The list itself is returned by reference; a caller that wants its own copy must make it.
        return all;
    }
}
