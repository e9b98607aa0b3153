/*
 * Finds, labels, names and writes the report exports. Every folder lookup goes through pathIn, so
 * an empty documents folder gives an empty File. Each writer then refuses an empty File by
 * returning false. printoutsFolder creates the folder on disk, while printoutsFolderPath only
 * works out where it is. The label can therefore be shown without touching the disk.
 */
#include "reports/ReportFiles.h"

namespace reportfiles
{
    namespace
    {
        // An empty base would put the folder at the root of the file system.
        juce::File pathIn (const juce::File& documents)
        {
            return documents == juce::File() ? juce::File() : documents.getChildFile ("Orvane").getChildFile ("Tonnika Printouts");
        }
    }

    juce::File printoutsFolder()
    {
        return printoutsFolderIn (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    }

    juce::File printoutsFolderPath()
    {
        return pathIn (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    }

    juce::File printoutsFolderIn (const juce::File& documents)
    {
        auto folder = pathIn (documents);
        // The result of createDirectory is ignored. The folder is returned whether or not it now
        // exists.
        if (folder != juce::File() && ! folder.isDirectory())
            folder.createDirectory();
        return folder;
    }

    juce::String folderLabel (const juce::File& folder)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // isAChildOf also matches deeper descendants. For example, home /home/u and folder
        // /home/u/Documents/X give "~/Documents/X", using the platform's separator.
        if (home != juce::File() && folder.isAChildOf (home))
            return juce::String ("~") + juce::File::getSeparatorChar() + folder.getRelativePathFrom (home);
        return folder.getFullPathName();
    }

    juce::String printoutsFolderLabel()
    {
        return folderLabel (printoutsFolderPath());
    }

    juce::String reportBaseName (const juce::String& kindName, juce::Time time)
    {
        // The time has no colons, so it can go into a file name.
        return "Tonnika Offline " + kindName + " " + time.formatted ("%Y-%m-%d %H%M%S");
    }

    bool writeText (const juce::File& file, const juce::String& text)
    {
        if (file == juce::File())
            return false;
        return file.replaceWithText (text);
    }

    bool writePng (const juce::File& file, const juce::Image& picture)
    {
        if (file == juce::File() || ! picture.isValid())
            return false;

        // Two exports within one second share a name: the later one replaces the earlier.
        file.deleteFile();
        juce::FileOutputStream out (file, 32768);
        if (out.failedToOpen())
            return false;
        const auto written = juce::PNGImageFormat().writeImageToStream (picture, out);
        out.flush();
        // Both the encoder's result and the stream's status after the flush must succeed. A write
        // error may only show up when the buffer is flushed.
        return written && out.getStatus().wasOk();
    }
}
