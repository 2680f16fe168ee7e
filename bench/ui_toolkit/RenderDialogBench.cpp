// Rendering a 657 x 515 dialog built from toolkit nodes to a PNG: a caption, an upper list of
// 16 rows, a find field, a lower list of 1,000 rows in three columns (header, one selected
// row) and OK and Cancel. Cells are drawn the way the panels draw them: save the state, clip to
// the cell, font 0 at size 11, colour 282, cut with truncation mode 2 to the width minus 6.
#include "../../tests/support/ScratchFolder.h"

#include <zorui/UI_Button.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/UI_StaticText.h>

#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Render.h>
#include <quillo/Supplier.h>
#include <quillo/TextTruncation.h>

#include <zorcore/UString.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>


namespace {

using zorcore::RefPtr;
using namespace zorui;

// Removed at exit.
const zortest::ScratchFolder kCache("zorui-render-bench");
[[maybe_unused]] const bool kCacheRedirected = kCache.Made() && setenv("XDG_CACHE_HOME", kCache.Path().c_str(), 1) == 0;

struct ListOf {
    RefPtr<UI_MultiColumnTree> tree{new UI_MultiColumnTree};
    std::map<const UI_MultiColumnTreeRow*, std::uint32_t> index;
    std::uint32_t columns = 0;

    ListOf(UI_Node& parent, Quillo::FloatRect rect, std::uint32_t rows, std::uint32_t columnCount)
        : columns(columnCount)
    {
        tree->UI_SetLocalRect(rect);
        tree->SetFullRowSelection(true);
        parent.UI_AppendChild(tree);
        auto header = tree->CreateHeaderRow();
        for (std::uint32_t c = 0; c < columnCount; ++c)
            header->SetColumnWidth(header->AppendColumn(zorcore::UTF8to16("Column " + std::to_string(c)), 0),
                                   c + 1 == columnCount ? 300.0f : 150.0f);
        {
            UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow scope(tree);
            for (std::uint32_t r = 0; r < rows; ++r)
                index[tree->CreateAndAppendRow(nullptr, true).get()] = r;
        }
        tree->SetDrawCellOfRowCallback(
            MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t, Quillo::FloatRect)>(
                [this](Quillo::Context* context, UI_MultiColumnTreeRowPtr row, std::uint32_t column,
                       Quillo::FloatRect r) {
                    const auto it = index.find(row.get());
                    if (it == index.end())
                        return;
                    const zorcore::UString text = zorcore::UTF8to16(
                        "Row " + std::to_string(it->second) + " cell " + std::to_string(column) +
                        (column == 2 ? ": a description long enough to be cut at the end of its cell" : ""));
                    const Quillo::SupplierInterface& supplier = context->GetSupplier();
                    context->SaveState();
                    Quillo::UI_ClipToRect(context, r);
                    const Quillo::Font font = supplier.CreateFont(supplier.GetFontName(0), u"", 11.0f);
                    const Quillo::Brush brush = supplier.CreateSolidBrush(supplier.GetColor(282));
                    context->DrawText(Quillo::TruncateString(font, text, 2, r.width - 6.0f), brush, font,
                                      {r.left + 6.0f, r.top + r.height - 4.0f}, 0, 0, 0);
                    context->RestoreState();
                }));
    }
};

RefPtr<UI_Dialog> MakeDialog()
{
    RefPtr<UI_Dialog> d(new UI_Dialog(u"Control Surface Button Assignments"));
    d->UI_SetLocalRect({0, 0, 657, 515});
    d->UI_SetDrawSupplier(&Quillo::Supplier::Default());
    return d;
}

struct AssignmentLikeDialog {
    RefPtr<UI_Dialog> dialog = MakeDialog();
    ListOf upper{*dialog, {11, 34, 634, 194}, 16, 2};
    ListOf lower{*dialog, {11, 287, 634, 176}, 1000, 3};

    AssignmentLikeDialog()
    {
        RefPtr<UI_StaticText> caption(new UI_StaticText(u"Available Host Commands:"));
        caption->UI_SetLocalRect({14, 261, 480, 20});
        dialog->UI_AppendChild(caption);
        RefPtr<UI_SearchBox> find(new UI_SearchBox);
        find->UI_SetLocalRect({510, 261, 135, 20});
        dialog->UI_AppendChild(find);
        RefPtr<UI_Button> ok(new UI_Button(u"OK"));
        ok->UI_SetLocalRect({467, 481, 80, 19});
        dialog->UI_AppendChild(ok);
        RefPtr<UI_Button> cancel(new UI_Button(u"Cancel"));
        cancel->UI_SetLocalRect({561, 481, 80, 19});
        dialog->UI_AppendChild(cancel);
        dialog->SetButtons(ok, cancel);
        lower.tree->SelectRow(lower.tree->GetDisplayedRows()[2]);
    }
};

void BM_RenderToolkitDialogToPNG(benchmark::State& state)
{
    AssignmentLikeDialog d;
    d.lower.tree->ScrollRowIntoView(d.lower.tree->GetDisplayedRows()[static_cast<std::size_t>(state.range(0))]);
    const zortest::ScratchFolder scratch("zorui-bench-png");
    const std::string path = (scratch / "dialog.png").string();
    for (auto _ : state) {
        if (!Quillo::RenderToPNG(*d.dialog, 657, 515, path, d.dialog->UI_GetDrawSupplier())) {
            state.SkipWithError("PNG not written");
            break;
        }
    }
}
// Scrolled to the top, and to the last of the 1,000 rows.
BENCHMARK(BM_RenderToolkitDialogToPNG)->Arg(0)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_RenderToolkitDialogNoPNG(benchmark::State& state)
{
    AssignmentLikeDialog d;
    Quillo::ImageSurface surface(657, 515);
    for (auto _ : state)
        Quillo::RenderToSurface(*d.dialog, surface, d.dialog->UI_GetDrawSupplier());
}
BENCHMARK(BM_RenderToolkitDialogNoPNG)->Unit(benchmark::kMillisecond);

} // namespace
