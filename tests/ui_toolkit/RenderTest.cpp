#include "../support/ScratchFolder.h"

#include <zorui/OS_ResourceManager.h>
#include <zorui/UI_ArchivedDialog.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>
#include <zorui/testing/TestDriver.h>

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace {

void AnchorInThisModule() {}

std::vector<Quillo::DrawnText> DrawLogged(UI_Node& node, int width, int height)
{
    Quillo::ImageSurface surface(width, height);
    Quillo::Context context(surface, Quillo::Supplier::Default());
    std::vector<Quillo::DrawnText> log;
    context.SetTextLog(&log);
    node.Draw(context);
    context.SetTextLog(nullptr);
    EXPECT_EQ(context.GetStateDepth(), 0);
    return log;
}

const Quillo::DrawnText* Find(const std::vector<Quillo::DrawnText>& log, const std::u16string& text)
{
    for (const auto& entry : log)
        if (entry.text == text)
            return &entry;
    return nullptr;
}

bool Inside(Quillo::FloatPoint p, const Quillo::FloatRect& r)
{
    return p.x >= r.left && p.x <= r.Right() && p.y >= r.top && p.y <= r.Bottom();
}

TEST(Render, NodesDrawAtTheirPlaceClippedAndHiddenOnesNot)
{
    const OS_ResourceManager resources(reinterpret_cast<const void*>(&AnchorInThisModule));
    RefPtr<UI_ArchivedDialog> dialog(
        new UI_ArchivedDialog(&Quillo::Supplier::Default(), &resources, "SmallDialog", u"Render", nullptr));
    dialog->GetNodeForIDAs<UI_Button>("CancelButton")->UI_Hide();

    const auto log = DrawLogged(*dialog, 300, 200);
    const Quillo::DrawnText* ok = Find(log, u"OK");
    ASSERT_NE(ok, nullptr);
    const Quillo::FloatRect okRect{110, 170, 80, 19};
    EXPECT_TRUE(Inside(ok->baselineOrigin, okRect)) << ok->baselineOrigin.x << "," << ok->baselineOrigin.y;
    EXPECT_TRUE(Inside({ok->clip.left, ok->clip.top}, okRect));
    EXPECT_LE(ok->clip.Right(), okRect.Right());
    EXPECT_LE(ok->clip.Bottom(), okRect.Bottom());
    EXPECT_EQ(Find(log, u"Cancel"), nullptr);
    const Quillo::DrawnText* caption = Find(log, u"Find a command:");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(Inside(caption->baselineOrigin, {10, 10, 200, 19}));
}

TEST(Render, StaticTextIsCutTheWayItsLayoutSays)
{
    const std::u16string text = u"Available Host Commands and some more words";
    struct Case {
        Quillo::TextTruncation mode;
        bool ellipsisFirst, ellipsisLast;
    };
    const Case cases[] = {
        {Quillo::kTextTruncation_End, false, true},
        {Quillo::kTextTruncation_Start, true, false},
        {Quillo::kTextTruncation_None, false, false},
    };
    for (const Case& c : cases) {
        RefPtr<UI_StaticText> caption(new UI_StaticText(text));
        caption->UI_SetLocalRect({0, 0, 90, 19});
        caption->SetTruncation(c.mode);
        const auto log = DrawLogged(*caption, 100, 20);
        ASSERT_EQ(log.size(), 1u) << c.mode;
        const std::u16string& drawn = log.front().text;
        ASSERT_FALSE(drawn.empty()) << c.mode;
        EXPECT_EQ(drawn.front() == u'\u2026', c.ellipsisFirst) << c.mode;
        EXPECT_EQ(drawn.back() == u'\u2026', c.ellipsisLast) << c.mode;
        if (c.mode == Quillo::kTextTruncation_None) {
            EXPECT_EQ(drawn, text);
        }
    }
}

TEST(Render, TreeCellsGetTheirRectanglesBelowTheHeader)
{
    RefPtr<OS_Window> window(new OS_Window(u"Tree"));
    window->UI_SetLocalRect({0, 0, 300, 120});
    RefPtr<UI_MultiColumnTree> tree(new UI_MultiColumnTree);
    tree->UI_SetLocalRect({20, 10, 250, 20 + 18 * 3});
    window->UI_AppendChild(tree);
    auto header = tree->CreateHeaderRow();
    header->AppendColumn(u"First", 0);
    header->AppendColumn(u"Second", 0);
    header->SetColumnWidth(header->GetColumnAt(0), 60);
    std::vector<UI_MultiColumnTreeRowPtr> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(tree->CreateAndAppendRow(nullptr));
    tree->SetDrawCellOfRowCallback(
        MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t, Quillo::FloatRect)>(
            [&](Quillo::Context* context, UI_MultiColumnTreeRowPtr row, std::uint32_t column, Quillo::FloatRect r) {
                int index = 0;
                while (rows[static_cast<std::size_t>(index)] != row)
                    ++index;
                const auto& supplier = context->GetSupplier();
                Quillo::UI_ClipToRect(context, r);
                context->DrawText(zorcore::UTF8to16("r" + std::to_string(index) + "c" + std::to_string(column)),
                                  supplier.CreateSolidBrush(supplier.GetColor(282)),
                                  supplier.CreateFont(supplier.GetFontName(0), u"", 11.0f),
                                  {r.left + 6, r.top + r.height - 4});
            }));

    auto log = DrawLogged(*window, 300, 120);
    const Quillo::DrawnText* r1c1 = Find(log, u"r1c1");
    ASSERT_NE(r1c1, nullptr);
    EXPECT_EQ(r1c1->baselineOrigin.x, 20 + 60 + 6);
    EXPECT_EQ(r1c1->baselineOrigin.y, 10 + 20 + 18 * 2 - 4);
    EXPECT_NE(Find(log, u"First"), nullptr);
    EXPECT_EQ(Find(log, u"r3c0"), nullptr); // below the visible rows

    tree->ScrollRowIntoView(rows[4]);
    log = DrawLogged(*window, 300, 120);
    EXPECT_EQ(Find(log, u"r0c0"), nullptr);
    ASSERT_NE(Find(log, u"r4c0"), nullptr);
    EXPECT_EQ(Find(log, u"r4c0")->baselineOrigin.y, 10 + 20 + 18 * 3 - 4);
}

TEST(Render, TheDriverWritesTheWindowAsAPicture)
{
    RefPtr<OS_Window> window(new OS_Window(u"Picture"));
    window->UI_SetLocalRect({0, 0, 120, 80});
    window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
    RefPtr<UI_Button> button(new UI_Button(u"Press"));
    button->UI_SetLocalRect({20, 30, 80, 19});
    window->UI_AppendChild(button);
    TestDriver driver;
    driver.SetWindow(window.get());
    const zortest::ScratchFolder scratch("zorui-render-test");
    const auto path = scratch / "button.png";
    ASSERT_TRUE(driver.RenderToPNG(path.string()));
    auto image = Quillo::ImageSurface::FromPNG(path.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 120);
    EXPECT_EQ(image->GetHeight(), 80);
    // The button's face differs from the window background around it.
    EXPECT_NE(image->GetPixel(5, 5), image->GetPixel(60, 39));
}

bool Near(const Quillo::Color& a, const Quillo::Color& b)
{
    constexpr float kTolerance = 2.5f / 255.0f;
    return std::fabs(a.red - b.red) <= kTolerance && std::fabs(a.green - b.green) <= kTolerance &&
           std::fabs(a.blue - b.blue) <= kTolerance;
}

// How many pixels of a region are close to a colour.
int CountNear(const Quillo::ImageSurface& image, Quillo::FloatRect r, const Quillo::Color& color)
{
    int count = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.Bottom()); ++y)
        for (int x = static_cast<int>(r.left); x < static_cast<int>(r.Right()); ++x)
            count += Near(image.GetPixel(x, y), color) ? 1 : 0;
    return count;
}

// Dark pixels: text ink in colour 282 over a light background.
int CountInk(const Quillo::ImageSurface& image, Quillo::FloatRect r)
{
    int count = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.Bottom()); ++y)
        for (int x = static_cast<int>(r.left); x < static_cast<int>(r.Right()); ++x) {
            const Quillo::Color c = image.GetPixel(x, y);
            count += (c.red + c.green + c.blue) / 3.0f < 0.5f ? 1 : 0;
        }
    return count;
}

// A refused value is marked and focused at once: both the red frame and the focus ring show.
TEST(Render, ARefusedFieldShowsItsMarkAndTheFocus)
{
    RefPtr<OS_Window> window(new OS_Window(u"Refused"));
    window->UI_SetLocalRect({0, 0, 120, 60});
    window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
    RefPtr<UI_TextField> field(new UI_TextField());
    field->UI_SetLocalRect({10, 20, 100, 22});
    field->SetValue(u"70000");
    window->UI_AppendChild(field);
    field->Refuse();
    ASSERT_TRUE(field->UI_HasFocus());
    Quillo::ImageSurface image(120, 60);
    Quillo::Context context(image, Quillo::Supplier::Default());
    window->Draw(context);
    const Quillo::Supplier& supplier = Quillo::Supplier::Default();
    const Quillo::FloatRect frame{8, 18, 104, 26};
    EXPECT_GT(CountNear(image, frame, supplier.GetColor(Quillo::kColor_Error)), 100);
    EXPECT_GT(CountNear(image, frame, supplier.GetColor(Quillo::kColor_FocusRing)), 100);
}

TEST(Render, ATreePictureShowsFrameHeaderRowsSelectionTextAndDragFeedback)
{
    // A tree at (10, 10), 280 x 110: header 20 high, rows of 18 from y 30; columns 0..100 and
    // 100..280 (auto-resized). Row 1 is selected and the tree has the focus.
    RefPtr<OS_Window> window(new OS_Window(u"Picture"));
    window->UI_SetLocalRect({0, 0, 300, 140});
    window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
    window->OS_Open();
    RefPtr<UI_MultiColumnTree> tree(new UI_MultiColumnTree);
    tree->UI_SetLocalRect({10, 10, 280, 110});
    tree->SetFullRowSelection(true);
    window->UI_AppendChild(tree);
    auto header = tree->CreateHeaderRow();
    header->AppendColumn(u"Button", 0);
    header->AppendColumn(u"Command", 0);
    tree->SetAutoResizableColumns({1});
    std::vector<UI_MultiColumnTreeRowPtr> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(tree->CreateAndAppendRow(nullptr));
    tree->SelectRow(rows[1]);
    ASSERT_TRUE(tree->UI_SetFocus());
    tree->SetDrawCellOfRowCallback(
        MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t, Quillo::FloatRect)>(
            [](Quillo::Context* context, UI_MultiColumnTreeRowPtr, std::uint32_t column, Quillo::FloatRect r) {
                if (column != 0)
                    return; // the second column stays empty
                const auto& supplier = context->GetSupplier();
                context->DrawText(u"Cell", supplier.CreateSolidBrush(supplier.GetColor(282)),
                                  supplier.CreateFont(supplier.GetFontName(0), u"", 11.0f),
                                  {r.left + 6, r.top + r.height - 4});
            }));

    const auto& supplier = Quillo::Supplier::Default();
    const zortest::ScratchFolder scratch("zorui-tree-picture");
    const auto path = scratch / "tree.png";
    TestDriver driver;
    driver.SetWindow(window.get());
    auto render = [&] {
        EXPECT_TRUE(driver.RenderToPNG(path.string()));
        auto image = Quillo::ImageSurface::FromPNG(path.string());
        std::filesystem::remove(path);
        return image;
    };

    auto image = render();
    ASSERT_TRUE(image);
    // The header band, below the frame's top edge.
    EXPECT_GT(CountNear(*image, {160, 12, 60, 6}, supplier.GetColor(Quillo::kColor_HeaderBackground)), 300);
    // Rows 0 and 2 on the list background; row 1 in the selection colour across both columns.
    const Quillo::FloatRect row0{11, 30, 278, 18}, row1{11, 48, 278, 18}, row2{11, 66, 278, 18};
    EXPECT_TRUE(Near(image->GetPixel(200, 39), supplier.GetColor(Quillo::kColor_ControlBackground)));
    EXPECT_TRUE(Near(image->GetPixel(60, 57), supplier.GetColor(Quillo::kColor_SelectionBackground)));
    EXPECT_TRUE(Near(image->GetPixel(250, 57), supplier.GetColor(Quillo::kColor_SelectionBackground)));
    EXPECT_EQ(CountNear(*image, row0, supplier.GetColor(Quillo::kColor_SelectionBackground)), 0);
    // Text in the first column of every row, nothing in the second.
    for (const auto& row : {row0, row1, row2}) {
        EXPECT_GT(CountInk(*image, {row.left + 4, row.top, 60, row.height}), 10);
        EXPECT_EQ(CountInk(*image, {row.left + 100, row.top, 170, row.height}), 0);
    }
    // The frame stays whole where the header and rows lie against it.
    const Quillo::Color border = supplier.GetColor(Quillo::kColor_Border);
    for (const Quillo::FloatPoint p : {Quillo::FloatPoint{10, 39}, {10, 57}, {289, 75}, {150, 10}, {10, 100}})
        EXPECT_TRUE(Near(image->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)), border))
            << p.x << "," << p.y;

    // While a drag is over the list its frame turns to the drag feedback colour.
    tree->ShowDragFeedback(true);
    image = render();
    ASSERT_TRUE(image);
    const Quillo::Color feedback = supplier.GetColor(Quillo::kColor_DragFeedback);
    for (const Quillo::FloatPoint p : {Quillo::FloatPoint{10, 57}, {289, 75}, {150, 10}, {150, 119}})
        EXPECT_TRUE(Near(image->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)), feedback))
            << p.x << "," << p.y;
    EXPECT_FALSE(Near(image->GetPixel(150, 100), feedback));
}

} // namespace
