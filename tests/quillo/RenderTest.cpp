#include "../support/ScratchFolder.h"

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/Drawable.h>
#include <quillo/ImageSurface.h>
#include <quillo/Render.h>
#include <quillo/Supplier.h>
#include <quillo/Theme.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace Quillo;

namespace {

class LambdaDrawable : public Drawable {
public:
    explicit LambdaDrawable(std::function<void(Context&)> draw) : draw_(std::move(draw)) {}
    void Draw(Context& context) override { draw_(context); }

private:
    std::function<void(Context&)> draw_;
};

bool Near(const Color& a, const Color& b)
{
    const float tolerance = 1.5f / 255.0f;
    return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
           std::fabs(a.blue - b.blue) <= tolerance && std::fabs(a.alpha - b.alpha) <= tolerance;
}

bool IsDark(const Color& c)
{
    return c.alpha > 0.5f && (c.red + c.green + c.blue) / 3.0f < 0.5f;
}

// Dark pixels inside and outside a box (whole pixels, edges included).
struct DarkCount {
    int inside = 0;
    int outside = 0;
};

DarkCount CountDark(const ImageSurface& image, int left, int top, int right, int bottom)
{
    DarkCount count;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (IsDark(image.GetPixel(x, y))) {
                const bool in = x >= left && x <= right && y >= top && y <= bottom;
                ++(in ? count.inside : count.outside);
            }
        }
    }
    return count;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Made()); }

    std::string PathFor(const std::string& name) const { return (folder_ / name).string(); }

    const zortest::ScratchFolder folder_{"quillo-render"};
    const Supplier& supplier_ = Supplier::Default();
    Font font_ = supplier_.CreateFont(supplier_.GetFontName(0), u"", 11.0f);
};

} // namespace

TEST_F(RenderTest, PNGShowsTheTextAtItsBaselineOverTheBackground)
{
    const std::u16string text = u"HELLO";
    const FloatPoint origin{20.0f, 40.0f};
    LambdaDrawable root([&](Context& context) {
        context.DrawText(text, Brush(supplier_.GetColor(kColor_Text)), font_, origin);
    });
    const std::string path = PathFor("hello.png");
    ASSERT_TRUE(RenderToPNG(root, 120, 60, path));

    const auto image = ImageSurface::FromPNG(path);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 120);
    ASSERT_EQ(image->GetHeight(), 60);
    EXPECT_TRUE(Near(image->GetPixel(0, 0), supplier_.GetColor(kColor_WindowBackground)));
    EXPECT_TRUE(Near(image->GetPixel(119, 59), supplier_.GetColor(kColor_WindowBackground)));

    // Capital letters stand on the baseline and reach up to the cap height (under the ascent).
    const float width = font_.GetStringWidth(text);
    const FontMetrics metrics = font_.GetMetrics();
    const DarkCount dark = CountDark(*image, static_cast<int>(origin.x), static_cast<int>(origin.y - metrics.ascent),
                                     static_cast<int>(std::ceil(origin.x + width)), static_cast<int>(origin.y));
    EXPECT_GT(dark.inside, 40);
    EXPECT_EQ(dark.outside, 0);
    // The letters fill their box: dark pixels near both ends and on the line just above the baseline.
    bool leftStem = false;
    bool rightEnd = false;
    for (int y = static_cast<int>(origin.y - metrics.ascent); y < static_cast<int>(origin.y); ++y) {
        leftStem |= IsDark(image->GetPixel(static_cast<int>(origin.x) + 1, y)) ||
                    IsDark(image->GetPixel(static_cast<int>(origin.x) + 2, y));
        rightEnd |= IsDark(image->GetPixel(static_cast<int>(origin.x + width) - 2, y)) ||
                    IsDark(image->GetPixel(static_cast<int>(origin.x + width) - 3, y));
    }
    EXPECT_TRUE(leftStem);
    EXPECT_TRUE(rightEnd);
}

TEST_F(RenderTest, CellTextIsCutAndClippedToItsCell)
{
    const FloatRect cell{30.0f, 20.0f, 80.0f, 18.0f};
    const std::u16string text = u"A command name far too long for the cell";
    LambdaDrawable root([&](Context& context) {
        context.FillRect(cell, Brush(supplier_.GetColor(kColor_ControlBackground)));
        // What the panels do: clip, cut to width - 6 in mode 2, baseline at left + 6, bottom - 4.
        StateSaver saver(context);
        UI_ClipToRect(context, cell);
        const std::u16string shown = TruncateString(font_, text, kTextTruncation_End, cell.width - 6.0f);
        context.DrawText(shown, Brush(supplier_.GetColor(282)), font_, {cell.left + 6.0f, cell.Bottom() - 4.0f});
    });
    ImageSurface image(150, 60);
    RenderToSurface(root, image);
    const DarkCount dark = CountDark(image, 36, 20, 109, 37);
    EXPECT_GT(dark.inside, 40);
    EXPECT_EQ(dark.outside, 0);
    EXPECT_TRUE(Near(image.GetPixel(31, 21), supplier_.GetColor(kColor_ControlBackground)));

    // The same text drawn without the cut would run past the cell: the clip holds it.
    LambdaDrawable uncut([&](Context& context) {
        StateSaver saver(context);
        UI_ClipToRect(context, cell);
        context.DrawText(text, Brush(supplier_.GetColor(282)), font_, {cell.left + 6.0f, cell.Bottom() - 4.0f});
    });
    ImageSurface clipped(150, 60);
    RenderToSurface(uncut, clipped);
    EXPECT_EQ(CountDark(clipped, 30, 20, 109, 37).outside, 0);
}

TEST_F(RenderTest, ThemeDrawsEachPartInItsColours)
{
    const FloatRect list{10, 10, 200, 120};
    const FloatRect header{11, 11, 198, Theme::kHeaderHeight};
    const FloatRect row0{11, 31, 198, Theme::kRowHeight};
    const FloatRect row1{11, 49, 198, Theme::kRowHeight};
    const FloatRect row2{11, 67, 198, Theme::kRowHeight};
    LambdaDrawable root([&](Context& context) {
        Theme::DrawListFrame(context, list, {});
        Theme::DrawHeaderBackground(context, header);
        Theme::DrawHeaderCell(context, {11, 11, 100, Theme::kHeaderHeight}, u"Command", kSortIndicator_Ascending);
        Theme::DrawRowBackground(context, row0, 0, true, true);
        Theme::DrawCellText(context, row0, u"Play", true, false);
        Theme::DrawRowBackground(context, row1, 1, false, true);
        Theme::DrawCellText(context, row1, u"Stop", false, false);
        Theme::DrawRowBackground(context, row2, 2, false, true);
        Theme::DrawDragFeedback(context, row2, kDragFeedback_OnRow);
        Theme::DrawButton(context, {230, 10, 80, 22}, u"OK", ControlState{.isDefault = true});
        Theme::DrawButton(context, {230, 40, 80, 22}, u"Cancel", ControlState{.pressed = true});
        Theme::DrawCheckbox(context, {230, 70, 100, 18}, u"Enabled", true, {});
        Theme::DrawPopup(context, {230, 95, 100, 22}, u"Device", {});
        Theme::DrawSearchBox(context, {10, 140, 200, 22}, u"", u"Find", ControlState{.focused = true});
        Theme::DrawSearchBox(context, {230, 146, 100, 22}, u"Play", u"Find", {});
        Theme::DrawStaticText(context, {230, 125, 100, 19}, u"Disabled text", true);
    });
    const std::string path = PathFor("theme.png");
    ASSERT_TRUE(RenderToPNG(root, 340, 170, path));
    if (const char* keep = std::getenv("QUILLO_KEEP_PNG")) {
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    }
    const auto image = ImageSurface::FromPNG(path);
    ASSERT_NE(image, nullptr);

    EXPECT_TRUE(Near(image->GetPixel(200, 40), supplier_.GetColor(kColor_SelectionBackground)));
    EXPECT_TRUE(Near(image->GetPixel(200, 58), supplier_.GetColor(kColor_AlternateRowBackground)));
    EXPECT_TRUE(Near(image->GetPixel(150, 15), supplier_.GetColor(kColor_HeaderBackground)));
    EXPECT_TRUE(Near(image->GetPixel(10, 100), supplier_.GetColor(kColor_Border)));
    EXPECT_TRUE(Near(image->GetPixel(11, 75), supplier_.GetColor(kColor_DragFeedback)));
    EXPECT_TRUE(Near(image->GetPixel(235, 55), supplier_.GetColor(kColor_ButtonFacePressed)));
    EXPECT_TRUE(Near(image->GetPixel(240, 15), supplier_.GetColor(kColor_ButtonFace)));
    // A search box with text shows its clear button at the right end; an empty one does not.
    auto marked = [&](int left, int top) {
        int count = 0;
        for (int y = top + 4; y < top + 18; ++y)
            for (int x = left + 2; x < left + 14; ++x)
                count += Near(image->GetPixel(x, y), supplier_.GetColor(kColor_ControlBackground)) ? 0 : 1;
        return count;
    };
    EXPECT_GT(marked(330 - 16, 146), 6);
    EXPECT_EQ(marked(210 - 16, 140), 0);
    // Row texts are there, dark on their rows.
    EXPECT_GT(CountDark(*image, 17, 31, 60, 48).inside, 15);
    EXPECT_GT(CountDark(*image, 17, 49, 60, 66).inside, 15);
}

TEST_F(RenderTest, FailuresAreReportedAndWriteNothing)
{
    LambdaDrawable root([](Context&) {});
    EXPECT_FALSE(RenderToPNG(root, 0, 10, PathFor("empty.png")));
    EXPECT_FALSE(RenderToPNG(root, 10, 10, PathFor("missing-folder/x.png")));
    EXPECT_FALSE(RenderToPNG(root, 10, 10, ""));
    EXPECT_FALSE(std::filesystem::exists(PathFor("empty.png")));
    EXPECT_EQ(ImageSurface::FromPNG(PathFor("nothing-here.png")), nullptr);

    LambdaDrawable throwing([](Context&) { throw std::runtime_error("draw failed"); });
    EXPECT_THROW(RenderToPNG(throwing, 10, 10, PathFor("thrown.png")), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(PathFor("thrown.png")));
}
