#include <zorui/OS_ResourceManager.h>
#include <zorui/UI_ArchivedDialog.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/testing/TestDriver.h>

#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

#include <gtest/gtest.h>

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
    const auto path =
        std::filesystem::temp_directory_path() / ("zorui-render-test-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(driver.RenderToPNG(path.string()));
    auto image = Quillo::ImageSurface::FromPNG(path.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 120);
    EXPECT_EQ(image->GetHeight(), 80);
    // The button's face differs from the window background around it.
    EXPECT_NE(image->GetPixel(5, 5), image->GetPixel(60, 39));
    std::filesystem::remove(path);
}

} // namespace
