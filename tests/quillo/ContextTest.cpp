#include "../support/ScratchFolder.h"

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

#include <gtest/gtest.h>

using namespace Quillo;

namespace {

class ContextTest : public ::testing::Test {
protected:
    ImageSurface surface{100, 80};
    const Supplier& supplier = Supplier::Default();
    Context context{surface, supplier};
    Font font = supplier.CreateFont(supplier.GetFontName(0), u"", 11.0f);
    Brush black{Color::FromRGB(0x000000)};
};

} // namespace

TEST_F(ContextTest, SaveAndRestoreCoverTranslationAndClip)
{
    EXPECT_EQ(context.GetClipRect(), (FloatRect{0, 0, 100, 80}));
    context.SaveState();
    context.Translate(10, 20);
    UI_ClipToRect(context, {0, 0, 30, 30});
    context.SaveState();
    context.Translate(5, 5);
    UI_ClipToRect(&context, {0, 0, 100, 100}); // clips only shrink
    EXPECT_EQ(context.GetOrigin(), (FloatPoint{15, 25}));
    EXPECT_EQ(context.GetClipRect(), (FloatRect{0, 0, 25, 25}));
    EXPECT_EQ(context.GetStateDepth(), 2);

    context.RestoreState();
    EXPECT_EQ(context.GetOrigin(), (FloatPoint{10, 20}));
    EXPECT_EQ(context.GetClipRect(), (FloatRect{0, 0, 30, 30}));
    context.RestoreState();
    EXPECT_EQ(context.GetOrigin(), (FloatPoint{0, 0}));
    EXPECT_EQ(context.GetClipRect(), (FloatRect{0, 0, 100, 80}));

    // An unmatched restore changes nothing and leaves the context usable.
    context.RestoreState();
    EXPECT_EQ(context.GetStateDepth(), 0);
    context.FillRect({0, 0, 1, 1}, black);
    EXPECT_EQ(surface.GetPixel(0, 0), black.GetColor());
    UI_ClipToRect(static_cast<Context*>(nullptr), {0, 0, 1, 1}); // no context: nothing happens
}

TEST_F(ContextTest, TextLogRecordsDeviceCoordinatesAndAlignment)
{
    std::vector<DrawnText> log;
    context.SetTextLog(&log);
    const float width = font.GetStringWidth(u"Row");
    const FontMetrics metrics = font.GetMetrics();
    {
        StateSaver saver(context);
        context.Translate(10, 30);
        UI_ClipToRect(context, {0, 0, 50, 18});
        context.DrawText(u"Row", black, font, {6, 14});
        context.DrawText(u"Row", black, font, {50, 0}, kTextAlign_Right, kTextAlign_Top);
        context.DrawText(u"Row", black, font, {25, 9}, kTextAlign_Center, kTextAlign_Middle);
        context.DrawText(u"Away", black, font, {0, 500}); // clipped away, still recorded
        context.DrawText(u"Row", black, font, {6, 14}, 0, 0, 0); // plain numbers, as the panels pass them
        context.DrawText(u"Row", black, font, {6, 14}, 7, -2, 0); // unknown numbers: left, baseline
    }
    context.SetTextLog(nullptr);
    context.DrawText(u"Unrecorded", black, font, {0, 10});

    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].text, u"Row");
    EXPECT_EQ(log[0].baselineOrigin, (FloatPoint{16, 44}));
    EXPECT_EQ(log[0].clip, (FloatRect{10, 30, 50, 18}));
    EXPECT_EQ(log[0].width, width);
    EXPECT_EQ(log[0].color, black.GetColor());
    EXPECT_EQ(log[0].fontName, u"DejaVu Sans");
    EXPECT_EQ(log[0].fontSize, 11.0f);
    EXPECT_FLOAT_EQ(log[1].baselineOrigin.x, 60 - width);
    EXPECT_FLOAT_EQ(log[1].baselineOrigin.y, 30 + metrics.ascent);
    EXPECT_FLOAT_EQ(log[2].baselineOrigin.x, 35 - width / 2);
    EXPECT_FLOAT_EQ(log[2].baselineOrigin.y, 39 + (metrics.ascent - metrics.descent) / 2);
    EXPECT_EQ(log[3].text, u"Away");
    EXPECT_EQ(log[4].baselineOrigin, log[0].baselineOrigin);
    EXPECT_EQ(log[5].baselineOrigin, log[0].baselineOrigin);
}

TEST_F(ContextTest, ShapesLandOnTheirPixels)
{
    const Brush red(Color::FromRGB(0xFF0000));
    context.FillRect({10, 10, 10, 10}, red);
    context.StrokeRect({40, 10, 10, 10}, black); // inside the rectangle, 1 px
    context.DrawLine({0, 50.5f}, {100, 50.5f}, black);
    context.FillPolygon({{60, 60}, {80, 60}, {70, 75}}, red);
    context.FillPolygon({{0, 0}, {99, 99}}, red); // two points: nothing

    EXPECT_EQ(surface.GetPixel(10, 10), red.GetColor());
    EXPECT_EQ(surface.GetPixel(19, 19), red.GetColor());
    EXPECT_EQ(surface.GetPixel(20, 20).alpha, 0.0f);
    EXPECT_EQ(surface.GetPixel(40, 15), black.GetColor());
    EXPECT_EQ(surface.GetPixel(49, 15), black.GetColor());
    EXPECT_EQ(surface.GetPixel(45, 15).alpha, 0.0f);
    EXPECT_EQ(surface.GetPixel(50, 15).alpha, 0.0f);
    EXPECT_EQ(surface.GetPixel(30, 50), black.GetColor());
    EXPECT_EQ(surface.GetPixel(70, 64), red.GetColor());
    EXPECT_EQ(surface.GetPixel(50, 50 + 30).alpha, 0.0f); // outside the surface
}

TEST(ContextInvalidSurfaceTest, DrawingOnAnInvalidSurfaceDoesNothing)
{
    const zortest::ScratchFolder scratch("quillo-invalid");
    ASSERT_TRUE(scratch.Made());
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{100000, 10}}) {
        ImageSurface surface(w, h);
        EXPECT_FALSE(surface.IsValid());
        Context context(surface, Supplier::Default());
        context.FillRect({0, 0, 10, 10}, Brush(Color::FromRGB(0)));
        context.DrawText(u"text", Brush(Color::FromRGB(0)), Font::Create(u"", u"", 11), {0, 10});
        EXPECT_TRUE(context.GetClipRect().IsEmpty());
        EXPECT_FALSE(surface.WriteToPNG((scratch / "never-written.png").string()));
        EXPECT_TRUE(scratch.Listing().empty());
    }
}
