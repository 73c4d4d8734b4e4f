// A picture clipped to a circle drawn over it, in the program's window as a
// user drives it: the circle keeps its own pen and brush through the clip,
// its undo and the unclip, and what the window shows of it never turns black
// for a brush colour the picture does not have.

#include "MainWindowFixture.h"

#include "app/MainForm.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/BMPObject.h"
#include "figures/CommandIds.h"
#include "platform/CanvasPath.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace orvane::test {
namespace {

class ClippedPicture : public MainWindowFixture {
protected:
    // The colour the window shows at a point of the page.
    QRgb shown(double x, double y)
    {
        q->RefreshNow();
        const QImage image = q->Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return image.pixel(px(x, y)) & 0xFFFFFF;
    }
};

// Insert Picture, a circle drawn over the picture's right side, Ctrl+A and
// the clip command, then Ctrl+Z, or the clip command again unchecked
// (unclip): the circle is the circle the user drew, with its own pen and
// clear brush, and the picture shows through it. While clipped, the picture
// shows inside the circle and the half of the circle beyond the picture is
// filled with the brush colour the picture is shown to have (the drawing's
// default, as it has none of its own), not black.
TEST_F(ClippedPicture, TheClipFigureKeepsItsOwnPenAndBrushThroughUndoAndUnclip)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("red.bmp");
    ASSERT_NO_FATAL_FAILURE(writeRedPicture(file, 160));

    struct TCase {
        const char* Name;
        bool Undo;
    };
    for (const TCase& c : {TCase{"Ctrl+Z", true}, TCase{"unclip", false}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(insertPicture(file, 30, 30));
        ASSERT_EQ(q->FigureCount(), 1);
        auto* bmp = dynamic_cast<TBMPObject*>(q->FigureAt(0));
        ASSERT_NE(bmp, nullptr);
        double right = 0, top = 0, left = 0, bottom = 0;
        bmp->GetExtent(right, top, left, bottom);
        ASSERT_GT(right - left, 20);
        ASSERT_GT(top - bottom, 20);

        // A circle of radius 10 about the middle of the picture's right side.
        const double cx = right, cy = (top + bottom) / 2, r = 10;
        const QRgb page = shown(cx + r / 2, cy);
        ASSERT_EQ(shown(cx - r / 2, cy), 0xFF0000u) << "the picture";
        q->SelectTool(4, "TCircle");
        click(cx, cy);
        click(cx + r, cy);
        q->SelectTool(0, "");
        ASSERT_EQ(q->FigureCount(), 2);
        TFigure* circle = q->FigureAt(1);
        const TColor penColor = circle->PenColor, brushColor = circle->BrushColor;
        const int penWidth = circle->PenWidth, penStyle = circle->PenStyle, brushStyle = circle->BrushStyle;
        ASSERT_EQ(brushStyle, 1) << "drawn with a clear brush";
        const QRgb drawn = shown(cx - r / 2, cy);
        EXPECT_EQ(drawn, 0xFF0000u) << "the picture through the circle";
        EXPECT_EQ(shown(cx + r / 2, cy), page);

        key(Qt::Key_A);
        q->SetCurrentFlag(true);
        q->ExecuteTBCommand(CommandNumber(TCommandId::cmClipImage));
        ASSERT_EQ(bmp->ClipFigure.get(), circle);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        // The picture has no brush colour of its own: the Brush Color
        // button shows the drawing's default for it, and the clip shape
        // beyond the picture is filled with that.
        const TColor fill = q->GetSlcBrushColor();
        ASSERT_NE(ColorToRGB(fill), clBlack);
        EXPECT_EQ(shown(cx - r / 2, cy), 0xFF0000u) << "clipped: the picture inside the circle";
        EXPECT_EQ(shown(cx + r / 2, cy), ToQColor(ColorToRGB(fill)).rgb() & 0xFFFFFF)
            << "clipped: the picture's brush colour beyond the picture";
        EXPECT_EQ(shown(cx - r - 2, cy), page) << "clipped: the picture is cut off outside the circle";
        // A click on what the clip shape shows, of the picture or beyond it,
        // picks the picture.
        for (const double x : {cx - r / 2, cx + r / 2}) {
            q->DeselectAll(0);
            click(x, cy + r / 4);
            EXPECT_TRUE(bmp->Selected) << "a click inside the clip shape at " << x - cx;
        }

        if (c.Undo) {
            key(Qt::Key_Z);
        } else {
            q->DeselectAll(0);
            key(Qt::Key_A);
            q->SetCurrentFlag(false);
            q->ExecuteTBCommand(CommandNumber(TCommandId::cmClipImage));
        }
        ASSERT_EQ(bmp->ClipFigure, nullptr);
        ASSERT_EQ(q->FigureCount(), 2);
        ASSERT_EQ(q->FigureAt(1), circle);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        EXPECT_EQ(circle->PenColor, penColor);
        EXPECT_EQ(circle->PenWidth, penWidth);
        EXPECT_EQ(circle->PenStyle, penStyle);
        EXPECT_EQ(circle->BrushColor, brushColor);
        EXPECT_EQ(circle->BrushStyle, brushStyle);
        EXPECT_EQ(shown(cx - r / 2, cy), drawn) << "the picture through the circle again, not a black disc";
        EXPECT_EQ(shown(cx + r / 2, cy), page);
        EXPECT_EQ(shown(cx - r - 2, cy), 0xFF0000u) << "the whole picture again";

        // Redone (or clipped again), then undone: the same.
        if (c.Undo) {
            key(Qt::Key_Y);
            ASSERT_EQ(bmp->ClipFigure.get(), circle);
            key(Qt::Key_Z);
            ASSERT_EQ(bmp->ClipFigure, nullptr);
            EXPECT_EQ(circle->BrushStyle, brushStyle);
            EXPECT_EQ(circle->BrushColor, brushColor);
            EXPECT_EQ(shown(cx - r / 2, cy), drawn);
            EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        }
        form.reset();
        q = nullptr;
    }
}

} // namespace
} // namespace orvane::test
