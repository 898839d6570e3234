/*
 * Checks the artwork that the plug-in embeds through BinaryData: that each embedded resource
 * matches its source file byte for byte, and that the resource folder holds exactly the listed
 * pictures. It then decodes the PNG filmstrips and SVG drawings with JUCE and tests their headers,
 * sizes, frame layout, transparency and pointer angles. It also checks where the help overlay
 * leaves the knobs and readouts visible. The case tables near the top hold the expected width,
 * height, frame count and colour type, and most tests loop over them. The named Resource constants
 * let single tests reach particular pictures.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

namespace
{
// Spelled out here so the angle conversion in PointerAngle does not depend on M_PI being defined.
constexpr double pi = 3.14159265358979323846;

// Couples a file name in the resource folder with the bytes and size that BinaryData embedded for
// it, so a test can compare the two.
struct Resource
{
    const char* file;
    const char* data;
    int size;
};

// Token pasting builds the size symbol from the data symbol, e.g. teef_png and teef_pngSize, so
// file, data and size can only be written together.
#define SORROWMILL_RESOURCE(file, name)                                                                                \
    Resource { file, BinaryData::name, BinaryData::name##Size }

// The pictures some tests look at on their own.
const Resource backStrip = SORROWMILL_RESOURCE("back_filmstrip91frms620x356each.png",
                                               back_filmstrip91frms620x356each_png);
// Each strip's frame size and count are checked against its file name by the PNG tests below.
const Resource bigKnobStrip = SORROWMILL_RESOURCE("bigknob_filmstrip91frms287x287each.png",
                                                  bigknob_filmstrip91frms287x287each_png);
const Resource smallKnobStrip = SORROWMILL_RESOURCE("smallknob_filmstrip91frms81x81each.png",
                                                    smallknob_filmstrip91frms81x81each_png);
// A single-frame picture; its frame count of 1 in pngCases makes the divisibility check trivial.
const Resource bottomStrip = SORROWMILL_RESOURCE("boring_area.png", boring_area_png);
const Resource helpOverlay = SORROWMILL_RESOURCE("help_overlay.png", help_overlay_png);
const Resource cageEmblem = SORROWMILL_RESOURCE("behindknobcage.png", behindknobcage_png);
const Resource aetherEmblem = SORROWMILL_RESOURCE("behindknobaether.png", behindknobaether_png);

// PNG colour types: 0 greyscale, 4 greyscale with alpha, 6 RGBA.
struct PngCase
{
    // The file name in resource is what the tests pass to SCOPED_TRACE, so a failure names the
    // picture.
    Resource resource;
    // Height is the whole strip; height divided by frames is one frame's height, e.g. 32396 / 91 =
    // 356 for the background.
    int width, height, frames, colourType;
};

// These thirteen entries and the four SVG entries make the seventeen pictures that
// ResourceFolderHoldsExactlyTheSeventeenPictures expects.
const PngCase pngCases[] = {
    { backStrip, 620, 32396, 91, 0 },
    { bigKnobStrip, 287, 26117, 91, 6 },
    { smallKnobStrip, 81, 7371, 91, 4 },
    { bottomStrip, 620, 95, 1, 0 },
    { helpOverlay, 620, 356, 1, 6 },
    { SORROWMILL_RESOURCE("help_btn_off.png", help_btn_off_png), 28, 28, 1, 6 },
    { SORROWMILL_RESOURCE("help_btn_on.png", help_btn_on_png), 28, 28, 1, 6 },
    { SORROWMILL_RESOURCE("teef.png", teef_png), 46, 21, 1, 6 },
    { cageEmblem, 81, 68, 1, 6 },
    { aetherEmblem, 81, 68, 1, 6 },
    { SORROWMILL_RESOURCE("subtitle_cage.png", subtitle_cage_png), 402, 28, 1, 6 },
    { SORROWMILL_RESOURCE("subtitle_focus.png", subtitle_focus_png), 294, 28, 1, 6 },
    { SORROWMILL_RESOURCE("subtitle_aspect.png", subtitle_aspect_png), 374, 28, 1, 6 },
};

// JUCE sizes a drawable to the whole-pixel box around its shapes.
struct SvgCase
{
    // The expected width and height in pixels; a square is assumed, since both are checked against
    // this one value.
    Resource resource;
    int size;
};

// The test that renders the Aether drawing picks it as svgCases[1], so the order of these entries
// matters.
const SvgCase svgCases[] = {
    { SORROWMILL_RESOURCE("cage_back.svg", cage_back_svg), 182 },
    { SORROWMILL_RESOURCE("aether_back.svg", aether_back_svg), 155 },
    { SORROWMILL_RESOURCE("offset_focus_knob.svg", offset_focus_knob_svg), 63 },
    { SORROWMILL_RESOURCE("offset_aspect_knob.svg", offset_aspect_knob_svg), 63 },
};

// Goes through JUCE's image cache, so the same resource decoded again by several tests may come
// back from that cache instead of being decoded again.
juce::Image Decode(const Resource& r) { return juce::ImageCache::getFromMemory(r.data, r.size); }

std::unique_ptr<juce::Drawable> Parse(const Resource& r)
{
    // Returns null if JUCE cannot parse the data; SvgArtwork asserts on that before using the
    // result.
    return juce::Drawable::createFromImageData(r.data, (size_t)r.size);
}

// SORROWMILL_RESOURCES_DIR must be defined by the build to the folder that holds the source
// pictures.
juce::File ResourceFile(const char* name) { return juce::File(SORROWMILL_RESOURCES_DIR).getChildFile(name); }

// Reads PNG's big-endian 32-bit fields, e.g. bytes 00 00 02 6C give 620.
juce::uint32 BigEndian(const juce::uint8* p)
{
    return (juce::uint32)p[0] << 24 | (juce::uint32)p[1] << 16 | (juce::uint32)p[2] << 8 | p[3];
}

// Exact match only; nearly black pixels from anti-aliasing do not count.
bool IsOpaqueBlack(juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() == 0 && c.getGreen() == 0 && c.getBlue() == 0;
}

// Clock angle in degrees of the centroid of the white pixels between two radii of a frame: 0 is
// straight up, positive angles turn clockwise.
double PointerAngle(const juce::Image& strip, int frame, int frameSize, double innerRadius, double outerRadius)
{
    // Pixels are read straight from the whole strip, and frames are stacked vertically, so frame f
    // starts at row f * frameSize.
    const juce::Image::BitmapData pixels(strip, juce::Image::BitmapData::readOnly);
    const double centre = frameSize / 2.0;
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x)
        {
            // Uses pixel centres (+0.5) so that the ring between the radii is symmetric about the
            // frame centre, which lies on a pixel corner for even sizes.
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const double r = std::hypot(dx, dy);
            if (r < innerRadius || r > outerRadius)
                continue;
            const auto c = pixels.getPixelColour(x, frame * frameSize + y);
            // Only opaque, nearly white pixels count as the pointer, which keeps the knob body and
            // its anti-aliased edge out of the centroid.
            if (c.getAlpha() == 255 && c.getRed() >= 230 && c.getGreen() >= 230 && c.getBlue() >= 230)
            {
                sumX += dx;
                sumY += dy;
                ++count;
            }
        }
    // Needs more than ten pointer pixels; otherwise the centroid would be noise and the angle
    // meaningless.
    EXPECT_GT(count, 10) << "frame " << frame << " shows no pointer";
    // atan2 gets (dx, -dy) because image y grows downwards, so a centroid straight up gives 0 and
    // one to the right gives +90 degrees, clockwise.
    return std::atan2(sumX, -sumY) * 180.0 / pi;
}
} // namespace

// Files and bytes -------------------------------------------------------------------------------------

TEST(ArtworkFiles, EachResourceHoldsItsSourceFileUnchanged)
{
    // Compares every PNG and SVG case, so a picture dropped from a table also drops out of this
    // check.
    std::vector<Resource> all;
    for (const auto& c : pngCases)
        all.push_back(c.resource);
    for (const auto& c : svgCases)
        all.push_back(c.resource);

    for (const auto& r : all)
    {
        SCOPED_TRACE(r.file);
        // The file size is compared first, so a plain truncation is reported clearly before the
        // byte comparison.
        const auto file = ResourceFile(r.file);
        ASSERT_TRUE(file.existsAsFile());
        EXPECT_EQ(file.getSize(), (juce::int64)r.size);
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        EXPECT_TRUE(bytes.matches(r.data, (size_t)r.size));
    }
}

// The set comparison also catches stray .png or .svg files in the folder that are not embedded;
// the search does not go into subfolders.
TEST(ArtworkFiles, ResourceFolderHoldsExactlyTheSeventeenPictures)
{
    std::set<juce::String> expected;
    for (const auto& c : pngCases)
        expected.insert(c.resource.file);
    for (const auto& c : svgCases)
        expected.insert(c.resource.file);

    std::set<juce::String> found;
    for (const auto& f :
         juce::File(SORROWMILL_RESOURCES_DIR).findChildFiles(juce::File::findFiles, false, "*.png;*.svg"))
        found.insert(f.getFileName());

    // Guards the tables themselves: a duplicated or missing case changes this count.
    EXPECT_EQ(expected.size(), 17u);
    EXPECT_EQ(found, expected);
    // Counts every resource BinaryData embedded, not only pictures, so any other embedded file
    // would break this.
    EXPECT_EQ(BinaryData::namedResourceListSize, 17);
}

// PNG images ------------------------------------------------------------------------------------------

TEST(PngArtwork, HeadersAreEightBitUninterlacedInTheirColourType)
{
    for (const auto& c : pngCases)
    {
        SCOPED_TRACE(c.resource.file);
        const auto* bytes = reinterpret_cast<const juce::uint8*>(c.resource.data);
        // A file must be longer than the signature plus a whole IHDR chunk (8 + 4 + 4 + 13 + 4 =
        // 33 bytes) before the fixed offsets below can be read.
        ASSERT_GT(c.resource.size, 33);
        const juce::uint8 signature[] = { 137, 'P', 'N', 'G', 13, 10, 26, 10 };
        EXPECT_EQ(std::memcmp(bytes, signature, 8), 0);
        // IHDR must be the first chunk: 8 signature bytes and a 4-byte length come before its type
        // at offset 12.
        EXPECT_EQ(std::memcmp(bytes + 12, "IHDR", 4), 0);
        EXPECT_EQ(BigEndian(bytes + 16), (juce::uint32)c.width);
        EXPECT_EQ(BigEndian(bytes + 20), (juce::uint32)c.height);
        // Bit depth, colour type and interlace method sit at offsets 24, 25 and 28 of IHDR;
        // offsets 26 and 27 are not checked.
        EXPECT_EQ(bytes[24], 8) << "bit depth";
        EXPECT_EQ(bytes[25], c.colourType) << "colour type";
        EXPECT_EQ(bytes[28], 0) << "interlace method";
    }
}

TEST(PngArtwork, DecodesWithItsSizeAndFrameLayout)
{
    for (const auto& c : pngCases)
    {
        SCOPED_TRACE(c.resource.file);
        const auto image = Decode(c.resource);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // Checks that the strip divides evenly into its frames.
        EXPECT_EQ(image.getHeight() % c.frames, 0);
        // Greyscale (type 0) must decode without alpha, and types 4 and 6 must decode with alpha.
        EXPECT_EQ(image.hasAlphaChannel(), c.colourType != 0);
    }
    // The heights the editor divides by 91 to find its frames.
    EXPECT_EQ(Decode(backStrip).getHeight() / 91, 356);
    EXPECT_EQ(Decode(smallKnobStrip).getHeight() / 91, 81);
    EXPECT_EQ(Decode(bigKnobStrip).getHeight() / 91, 287);
}

TEST(PngArtwork, BackgroundAndBottomStripAreOpaqueEverywhere)
{
    for (const auto* file : { "back_filmstrip91frms620x356each.png", "boring_area.png" })
    {
        SCOPED_TRACE(file);
        int size = 0;
        // Finds the resource by its BinaryData name, which for these files is the file name with
        // '.' replaced by '_'.
        const auto* data = BinaryData::getNamedResource(juce::String(file).replaceCharacter('.', '_').toRawUTF8(),
                                                        size);
        ASSERT_NE(data, nullptr);
        const auto image = Decode({ file, data, size });
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        int translucent = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                translucent += pixels.getPixelColour(x, y).getAlpha() != 255;
        EXPECT_EQ(translucent, 0);
    }
}

TEST(PngArtwork, EveryBackgroundFrameDiffersFromTheNext)
{
    const auto strip = Decode(backStrip);
    const juce::Image::BitmapData pixels(strip, juce::Image::BitmapData::readOnly);
    // Compares frames 0 to 89 each with the next, so all 91 frames are covered.
    for (int frame = 0; frame < 90; ++frame)
    {
        bool differs = false;
        // Stops at the first row that differs. The byte count is 620 pixels times the decoded
        // format's stride, so the comparison does not depend on how JUCE stores greyscale.
        for (int y = 0; y < 356 && !differs; ++y)
            differs = std::memcmp(pixels.getLinePointer(frame * 356 + y), pixels.getLinePointer((frame + 1) * 356 + y),
                                  (size_t)(620 * pixels.pixelStride))
                      != 0;
        EXPECT_TRUE(differs) << "frames " << frame << " and " << frame + 1 << " are the same picture";
    }
}

// The knobs: transparent around the knob, and the pointer at -135 + 3i degrees in frame i.
struct KnobStripCase
{
    // Shown in SCOPED_TRACE so that failures name the strip.
    const char* name;
    Resource resource;
    int frameSize;
    // For the small knob, 40.5 is half of 81, so only the corners outside the inscribed circle
    // must be empty.
    double knobRadius; // nothing may be drawn beyond this
    // The ring where PointerAngle looks for the pointer; the big knob's inner radius of 16 leaves
    // the centre out.
    double pointerInner, pointerOuter;
};

// The pointer radii keep the centroid on the pointer; the big knob's radius of 95, well inside
// 143.5, bounds its drawing.
const KnobStripCase knobStrips[] = {
    { "small knob", smallKnobStrip, 81, 40.5, 0.0, 34.0 },
    { "big knob", bigKnobStrip, 287, 95.0, 16.0, 64.0 },
};

TEST(KnobArtwork, FramesAreTransparentOutsideTheKnob)
{
    for (const auto& c : knobStrips)
    {
        SCOPED_TRACE(c.name);
        const auto strip = Decode(c.resource);
        const juce::Image::BitmapData pixels(strip, juce::Image::BitmapData::readOnly);
        const double centre = c.frameSize / 2.0;
        int drawnOutside = 0, opaqueAtCentre = 0;
        for (int frame = 0; frame < 91; ++frame)
        {
            for (int y = 0; y < c.frameSize; ++y)
                for (int x = 0; x < c.frameSize; ++x)
                    if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) > c.knobRadius)
                        drawnOutside += pixels.getPixelColour(x, frame * c.frameSize + y).getAlpha() != 0;
            // Each frame must also be fully opaque at its centre pixel, so an empty or shifted
            // frame fails here even if its edges are clear.
            opaqueAtCentre += pixels.getPixelColour(c.frameSize / 2, frame * c.frameSize + c.frameSize / 2).getAlpha()
                              == 255;
        }
        EXPECT_EQ(drawnOutside, 0);
        EXPECT_EQ(opaqueAtCentre, 91);
    }
}

// Rows 0 to 46 of every big-knob frame must stay empty. EveryDrawnPixelOfTheKnobsShowsThroughIt
// starts at row 47 and places the strip at y = -47, so those rows fall above the window.
TEST(KnobArtwork, BigKnobLeavesTheRowsNeverShownEmpty)
{
    const auto strip = Decode(bigKnobStrip);
    const juce::Image::BitmapData pixels(strip, juce::Image::BitmapData::readOnly);
    int drawn = 0;
    for (int frame = 0; frame < 91; ++frame)
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 287; ++x)
                drawn += pixels.getPixelColour(x, frame * 287 + y).getAlpha() != 0;
    EXPECT_EQ(drawn, 0);
}

// Frame i should point at -135 + 3i degrees within 2 degrees, so frame 0 gives -135, frame 45
// gives 0 (straight up) and frame 90 gives 135.
TEST(KnobArtwork, PointerTurnsClockwiseFromLowerLeftOverTheTopToLowerRight)
{
    for (const auto& c : knobStrips)
    {
        SCOPED_TRACE(c.name);
        const auto strip = Decode(c.resource);
        for (int frame = 0; frame < 91; ++frame)
            EXPECT_NEAR(PointerAngle(strip, frame, c.frameSize, c.pointerInner, c.pointerOuter), -135.0 + 3.0 * frame,
                        2.0)
                << "frame " << frame;
    }
}

TEST(KnobArtwork, EmblemsPeekOutBelowTheSmallKnob)
{
    // Each emblem is drawn at its offset from the knob's top-left, beneath the 81 x 81 knob frame.
    struct Case
    {
        const char* name;
        Resource resource;
        int offsetX, offsetY;
    };
    // The offsets put the emblem's pixel (x, y) at knob coordinates (x + offsetX, y + offsetY); a
    // negative offset reaches left of the knob frame.
    const Case cases[] = {
        { "cage", cageEmblem, 7, 32 },
        { "aether", aetherEmblem, -6, 32 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto emblem = Decode(c.resource);
        int whiteBelow = 0, blackBelow = 0;
        for (int y = 0; y < emblem.getHeight(); ++y)
            for (int x = 0; x < emblem.getWidth(); ++x)
            {
                const double kx = x + c.offsetX + 0.5, ky = y + c.offsetY + 0.5;
                // Only pixels below the knob's centre row and outside its 40.5 radius count.
                // Anything above the centre or inside the circle is skipped.
                if (ky <= 40.5 || std::hypot(kx - 40.5, ky - 40.5) <= 40.5)
                    continue; // hidden under the knob
                const auto p = emblem.getPixelAt(x, y);
                // The emblem must show both enough white and enough opaque black outside the knob:
                // more than 60 pixels of each.
                whiteBelow += p.getAlpha() == 255 && p.getBrightness() > 0.95f;
                blackBelow += IsOpaqueBlack(p);
            }
        EXPECT_GT(whiteBelow, 60);
        EXPECT_GT(blackBelow, 60);
    }
}

// The bottom strip ------------------------------------------------------------------------------------

TEST(BottomStripArtwork, LetteringKeepsToItsRowsAndLeavesTheVersionLineBlack)
{
    // Every pixel is checked against three rules at once: the lettering band, the empty version
    // area, and white pixels split by halves.
    const auto strip = Decode(bottomStrip);
    int litOutsideRows = 0, litInVersionArea = 0, whiteLeft = 0, whiteRight = 0;
    for (int y = 0; y < 95; ++y)
        for (int x = 0; x < 620; ++x)
        {
            const auto p = strip.getPixelAt(x, y);
            const bool black = IsOpaqueBlack(p);
            // Only rows 44 to 78 may hold anything other than opaque black.
            if ((y < 44 || y > 78) && !black)
                ++litOutsideRows;
            // The box x 9..184, y 81..92 must stay opaque black.
            if (y >= 81 && y <= 92 && x >= 9 && x <= 184 && !black)
                ++litInVersionArea;
            if (p.getBrightness() > 0.95f)
                ++(x < 310 ? whiteLeft : whiteRight);
        }
    EXPECT_EQ(litOutsideRows, 0);
    EXPECT_EQ(litInVersionArea, 0);
    EXPECT_GT(whiteLeft, 500) << "the title";
    EXPECT_GT(whiteRight, 200) << "the maker's mark";
}

// The help overlay ------------------------------------------------------------------------------------

class HelpOverlayArtwork : public ::testing::Test
{
protected:
    // Each test gets a fresh fixture, so the overlay is decoded once per test through Decode.
    juce::Image overlay = Decode(helpOverlay);

    // Counts pixels that are anything other than opaque-black RGB at alpha exactly 217, so a fully
    // transparent pixel also counts as not veil.
    int CountNotVeil(juce::Rectangle<int> area) const
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = overlay.getPixelAt(x, y);
                n += !(p.getAlpha() == 217 && p.getRed() == 0 && p.getGreen() == 0 && p.getBlue() == 0);
            }
        return n;
    }
};

TEST_F(HelpOverlayArtwork, ReadOutBoxesAndHelpTextAreaArePlainVeil)
{
    // The Focus and Aspect boxes (485..544) reach into their own knobs, which start at x = 536.5;
    // their values are centred on x = 515, so the part of the box left of the knob is what counts.
    const juce::Rectangle<int> areas[] = {
        { 42, 200, 60, 20 },  { 279, 200, 60, 20 }, { 519, 200, 80, 20 }, // Cage, Tooth, Aether values
        { 485, 45, 47, 20 },  { 485, 118, 47, 20 },                       // Focus, Aspect values
        { 0, 245, 620, 111 },                                             // title and body text
        { 0, 0, 40, 40 },
    };
    for (const auto& area : areas)
        EXPECT_EQ(CountNotVeil(area), 0) << area.toString();
}

TEST_F(HelpOverlayArtwork, DiscCentresAreClear)
{
    // Every listed point must be fully transparent.
    const juce::Point<int> centres[] = { { 154, 176 }, { 465, 176 }, { 309, 96 }, { 568, 52 }, { 568, 126 } };
    for (auto c : centres)
        EXPECT_EQ(overlay.getPixelAt(c.x, c.y).getAlpha(), 0) << c.toString();
}

TEST_F(HelpOverlayArtwork, EveryDrawnPixelOfTheKnobsShowsThroughIt)
{
    // Where any frame of a knob draws anything, at that knob's place in the window, the overlay
    // must be fully transparent.
    const auto big = Decode(bigKnobStrip);
    const auto small = Decode(smallKnobStrip);

    // A knob pixel counts if any of the 91 frames draws there. It is covered if the overlay at the
    // knob's window position is not fully transparent. firstRow skips the rows that are never
    // shown.
    auto coveredPixels = [this](const juce::Image& strip, int frameSize, int firstRow, juce::Point<int> at) {
        int covered = 0;
        for (int y = firstRow; y < frameSize; ++y)
            for (int x = 0; x < frameSize; ++x)
            {
                bool drawn = false;
                for (int frame = 0; frame < 91 && !drawn; ++frame)
                    drawn = strip.getPixelAt(x, frame * frameSize + y).getAlpha() != 0;
                if (drawn && overlay.getPixelAt(at.x + x, at.y + y).getAlpha() != 0)
                    ++covered;
            }
        return covered;
    };
    // At y = -47, row 47 of the big knob lands on window row 0, matching the rows that
    // BigKnobLeavesTheRowsNeverShownEmpty requires to be empty.
    EXPECT_EQ(coveredPixels(big, 287, 47, { 166, -47 }), 0) << "Tooth";
    EXPECT_EQ(coveredPixels(small, 81, 0, { 114, 136 }), 0) << "Cage";
    EXPECT_EQ(coveredPixels(small, 81, 0, { 425, 136 }), 0) << "Aether";

    // Focus and Aspect: their 63-pixel drawings, centred in 64 x 64 bounds.
    for (auto centre : { juce::Point<float>(568.0f, 52.0f), juce::Point<float>(568.0f, 126.0f) })
        for (int y = (int)centre.y - 33; y <= (int)centre.y + 33; ++y)
            for (int x = (int)centre.x - 33; x <= (int)centre.x + 33; ++x)
            {
                // The loop covers a 67 x 67 square, but only pixel centres within 32 of the centre
                // are checked: the disc of a 64 x 64 bound around the knob.
                if (centre.getDistanceFrom({ x + 0.5f, y + 0.5f }) <= 32.0f)
                {
                    EXPECT_EQ(overlay.getPixelAt(x, y).getAlpha(), 0) << x << ", " << y;
                }
            }
}

// Captions and SVG drawings ---------------------------------------------------------------------------

TEST(CaptionArtwork, TextFitsInsideItsPicture)
{
    for (const auto& c : pngCases)
    {
        // Only the subtitle pictures are captions; the rest of pngCases is skipped.
        if (!juce::String(c.resource.file).startsWith("subtitle_"))
            continue;
        SCOPED_TRACE(c.resource.file);
        const auto image = Decode(c.resource);
        int onEdges = 0, opaque = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt(x, y).getAlpha();
                opaque += alpha == 255;
                // An opaque or partly opaque pixel in the outer row or column means the lettering
                // reaches the picture's edge.
                if (x == 0 || y == 0 || x == image.getWidth() - 1 || y == image.getHeight() - 1)
                    onEdges += alpha != 0;
            }
        EXPECT_EQ(onEdges, 0) << "letters cut off at the picture's edge";
        // More than four opaque pixels per column of width on average, so a blank caption fails.
        EXPECT_GT(opaque, image.getWidth() * 4);
    }
}

TEST(SvgArtwork, DrawablesMeasureTheirViewBoxInWholePixels)
{
    for (const auto& c : svgCases)
    {
        SCOPED_TRACE(c.resource.file);
        const auto drawable = Parse(c.resource);
        ASSERT_NE(drawable, nullptr);
        // The size is compared as an integer, which relies on JUCE rounding the drawable's bounds
        // out to whole pixels as noted above SvgCase.
        EXPECT_EQ(drawable->getWidth(), c.size);
        EXPECT_EQ(drawable->getHeight(), c.size);
    }
}

TEST(SvgArtwork, AetherEdgesAreHeldByInvisibleShapes)
{
    // The Aether drawing is 155 wide only because of its hidden shapes: drawn, its outermost
    // columns stay empty while its thorns reach the top and bottom rows.
    const auto drawable = Parse(svgCases[1].resource);
    // true clears the image to transparent, so any alpha found afterwards comes from the drawing.
    juce::Image image(juce::Image::ARGB, 155, 155, true);
    {
        juce::Graphics g(image);
        drawable->drawAt(g, 0.0f, 0.0f, 1.0f);
    }
    auto alphaIn = [&image](juce::Rectangle<int> area) {
        int sum = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt(x, y).getAlpha();
        return sum;
    };
    // Columns 0 to 3 and 151 to 154 must stay empty, while the top three and bottom three rows
    // must hold something. Together they show that the width comes from shapes that are not drawn.
    EXPECT_EQ(alphaIn({ 0, 0, 4, 155 }), 0);
    EXPECT_EQ(alphaIn({ 151, 0, 4, 155 }), 0);
    EXPECT_GT(alphaIn({ 0, 0, 155, 3 }), 0);
    EXPECT_GT(alphaIn({ 0, 152, 155, 3 }), 0);
    // One pixel at the centre guards against an empty render passing the edge checks.
    EXPECT_GT(alphaIn({ 77, 77, 1, 1 }), 0) << "the middle is drawn";
}
