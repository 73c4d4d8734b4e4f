// The command pictures: every command the default bars and menus show has a
// picture of its own, unlike any other cell of the sheet.

#include "app/CadInterface.h"
#include "app/GlyphSheets.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

bool samePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

struct TShownGlyph {
    std::string Name;
    TBitmap Glyph;
};

// The 16-pixel pictures of the commands reachable from the bars, lists
// followed into their members, options with their option pictures.
std::vector<TShownGlyph> shownGlyphs(const TCadInterface& gui)
{
    std::vector<TShownGlyph> shown;
    std::set<const TQuarvCommand*> seen;
    std::vector<const TQuarvCommand*> pending;
    for (const auto& bar : gui.Toolbars())
        for (const auto& item : bar->Items)
            pending.push_back(item->Command);
    while (!pending.empty()) {
        const TQuarvCommand* command = pending.back();
        pending.pop_back();
        if (!command || !seen.insert(command).second)
            continue;
        if (command->Glyph && !command->Glyph->Empty())
            shown.push_back({command->Name, *command->Glyph});
        if (auto* list = dynamic_cast<const TCommandList*>(command))
            for (const TQuarvCommand* member : list->Commands)
                pending.push_back(member);
        if (auto* options = dynamic_cast<const TQVOptionsCommand*>(command))
            for (size_t i = 0; i < options->Glyphs.size() && i < options->Options.size(); ++i)
                if (options->Glyphs[i].Width() == 16)
                    shown.push_back({options->Name + ": " + options->Options[i], options->Glyphs[i]});
    }
    return shown;
}

TEST(GlyphSheet, EveryShownCommandHasAPictureOfItsOwn)
{
    TCadInterface gui;
    gui.CreateDefaultGUI();
    const std::vector<TShownGlyph> shown = shownGlyphs(gui);
    ASSERT_FALSE(shown.empty());
    std::set<std::pair<int, int>> cells;
    for (const TShownGlyph& g : shown) {
        std::vector<std::pair<int, int>> matches;
        for (int row = 1; row <= 15; ++row)
            for (int column = 1; column <= 10; ++column)
                if (samePixels(g.Glyph, gui.CommandGlyph(column, row)))
                    matches.emplace_back(column, row);
        // Exactly one cell looks like it: no two cells share a picture.
        ASSERT_EQ(matches.size(), 1u) << g.Name;
        EXPECT_TRUE(HasOwnCommandPicture(matches[0].first, matches[0].second)) << g.Name;
        cells.insert(matches[0]);
    }
    // Each cell in use is drawn, and kept inside its cell: the bottom-left
    // pixel, the transparent colour, is white.
    for (const auto& [column, row] : cells) {
        const TBitmap cell = gui.CommandGlyph(column, row);
        EXPECT_EQ(cell.Pixel(0, 15), clWhite);
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                inked += cell.Pixel(x, y) != clWhite;
        EXPECT_GT(inked, 12) << column << "," << row;
    }
    EXPECT_FALSE(HasOwnCommandPicture(1, 15));

    // ORVANE_GLYPH_SHOTS=<folder>: the whole sheet four times as large, and
    // quarters of it eight times as large, for a look.
    if (const char* dir = std::getenv("ORVANE_GLYPH_SHOTS")) {
        const QImage sheet = MakeCommandGlyphSheet().Image();
        auto save = [&](int firstColumn, int firstRow, int columns, int rows, int scale, const QString& name) {
            const int step = 16 * scale + 16;
            QImage big(columns * step, rows * step, QImage::Format_RGB32);
            big.fill(QColor(0xD8, 0xD8, 0xD8));
            QPainter p(&big);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    p.drawImage(QRect(column * step + 8, row * step + 8, 16 * scale, 16 * scale),
                                sheet.copy((firstColumn + column) * 16, (firstRow + row) * 16, 16, 16));
            p.end();
            big.save(QString(dir) + "/" + name);
        };
        save(0, 0, 10, 15, 4, "command-glyphs.png");
        for (int part = 0; part < 6; ++part)
            save(part % 2 * 5, part / 2 * 5, 5, 5, 8, QString("command-glyphs-%1.png").arg(part + 1));
    }
}

} // namespace
} // namespace orvane::test
