// Text measuring and rendering costs of the drawing library: fitting a column to 10,000 rows
// (cold) and to 10,000 and 100,000 rows with cached widths, and rendering a dialog-sized
// picture of 1,000 list rows. The growth exponent between the last two sizes is printed after
// the table.
#include "../../tests/support/ScratchFolder.h"
#include "../GrowthReporter.h"

#include <quillo/Quillo.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Quillo;

namespace {

// Fontconfig must not write into the home folder of whoever runs the benchmark.
// Removed at exit.
const zortest::ScratchFolder kCache("quillo-bench");
[[maybe_unused]] const bool kCacheRedirected = kCache.Made() && setenv("XDG_CACHE_HOME", kCache.Path().c_str(), 1) == 0;

constexpr int kRows = 10000;

std::vector<std::u16string> RowTexts(int generation, int rows = kRows)
{
    static const char16_t* const kWords[] = {u"Transport", u"Marker", u"Mixer", u"Play", u"Stop",
                                             u"Forward", u"Reverse", u"Track", u"Select", u"Zoom"};
    std::vector<std::u16string> texts;
    texts.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        std::u16string text = kWords[i % 10];
        text += u' ';
        text += kWords[(i / 10) % 10];
        for (char c : " " + std::to_string(i) + "." + std::to_string(generation)) {
            text += static_cast<char16_t>(c);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// What a best-fit callback does: one font, the widest of all rows, whole pixels plus padding.
float BestFit(const SupplierInterface& supplier, const std::vector<std::u16string>& texts, float size)
{
    const Font font = supplier.CreateFont(supplier.GetFontName(0), u"", size);
    float best = 0.0f;
    for (const auto& text : texts) {
        best = std::max(best, static_cast<float>(static_cast<int>(supplier.GetStringWidth(font, text))) + 6.0f + 1.0f);
    }
    return best;
}

void BM_BestFitFirst(benchmark::State& state)
{
    static int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto texts = RowTexts(++generation); // texts never measured before
        state.ResumeTiming();
        // Its own font size, so that the texts piled up here do not weigh on the other cases.
        benchmark::DoNotOptimize(BestFit(Supplier::Default(), texts, 12.0f));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BestFitFirst)->Unit(benchmark::kMillisecond);

// Every width cached: the cost of the cache itself, which should grow with the rows and no
// faster while they fit in it.
void BM_BestFitRepeated(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const auto texts = RowTexts(-1, rows);
    BestFit(Supplier::Default(), texts, 11.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BestFit(Supplier::Default(), texts, 11.0f));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BestFitRepeated)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A 657 x 515 dialog: caption, a framed list with a header and 1,000 rows of three cells
// (most of them scrolled out of the list's clip), and two buttons.
class ListDialog : public Drawable {
public:
    ListDialog() : texts_(RowTexts(-2)) { texts_.resize(3000); }

    void Draw(Context& context) override
    {
        const SupplierInterface& supplier = context.GetSupplier();
        const Font font = supplier.CreateFont(supplier.GetFontName(0), u"", 11.0f);
        const Brush text(supplier.GetColor(kColor_Text));
        Theme::DrawStaticText(context, {11, 7, 627, 19}, u"Button Assignments:", false);
        const FloatRect list{11, 30, 635, 440};
        Theme::DrawListFrame(context, list, {});
        StateSaver listState(context);
        UI_ClipToRect(context, list.Inset(1, 1));
        Theme::DrawHeaderBackground(context, {12, 31, 633, Theme::kHeaderHeight});
        const float widths[] = {150, 150, 333};
        float x = 12;
        for (float w : widths) {
            Theme::DrawHeaderCell(context, {x, 31, w, Theme::kHeaderHeight}, u"Column", kSortIndicator_None);
            x += w;
        }
        StateSaver rowsState(context);
        UI_ClipToRect(context, {12, 31 + Theme::kHeaderHeight, 633, 418 - Theme::kHeaderHeight});
        for (int row = 0; row < 1000; ++row) {
            const FloatRect rowRect{12, 31 + Theme::kHeaderHeight + row * Theme::kRowHeight, 633, Theme::kRowHeight};
            Theme::DrawRowBackground(context, rowRect, row, row == 3, true);
            float left = rowRect.left;
            for (int column = 0; column < 3; ++column) {
                const FloatRect cell{left, rowRect.top, widths[column], rowRect.height};
                StateSaver cellState(context);
                UI_ClipToRect(context, cell);
                const auto shown = TruncateString(font, texts_[static_cast<std::size_t>(row * 3 + column)],
                                                  kTextTruncation_End, cell.width - 6);
                context.DrawText(shown, text, font, {cell.left + 6, cell.Bottom() - 4});
                left += widths[column];
            }
        }
    }

private:
    std::vector<std::u16string> texts_;
};

void BM_RenderDialogToPNG(benchmark::State& state)
{
    ListDialog dialog;
    const zortest::ScratchFolder scratch("quillo-bench-png");
    const std::string path = (scratch / "dialog.png").string();
    for (auto _ : state) {
        if (!RenderToPNG(dialog, 657, 515, path)) {
            state.SkipWithError("PNG not written");
            break;
        }
    }
}
BENCHMARK(BM_RenderDialogToPNG)->Unit(benchmark::kMillisecond);

void BM_RenderDialogNoPNG(benchmark::State& state)
{
    ListDialog dialog;
    ImageSurface surface(657, 515);
    for (auto _ : state) {
        RenderToSurface(dialog, surface);
    }
}
BENCHMARK(BM_RenderDialogNoPNG)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zorbench::RunWithGrowthReport(argc, argv);
}
