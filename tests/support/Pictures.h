#pragma once

// Pictures the tests render: components painted headless, and PNGs kept in the
// tests' output folder for people to look at.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace kalvex::test
{
/** The component (and its children) painted into an ARGB software image at a
    display scale. Message thread only. */
inline juce::Image renderComponent (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

/** Writes the image as a PNG named fileName into the sub-folder (one per suite) of
    the tests' output folder, replacing any older one; a write that fails fails the
    test. Returns the file. */
inline juce::File writePicture (const juce::Image& image, const juce::String& subFolder, const juce::String& fileName)
{
    const auto folder = juce::File (KALVEX_TEST_OUTPUT_DIR).getChildFile (subFolder);
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (stream.openedOk() && png.writeImageToStream (image, stream)) << file.getFullPathName();
    return file;
}
} // namespace kalvex::test
