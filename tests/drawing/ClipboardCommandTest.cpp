// Copy, cut and paste as the user reaches them: a figure picked with the
// mouse, then the numbered commands, through the real (offscreen) clipboard.

#include "QuarvelFixture.h"

#include "platform/Clipboard.h"

namespace orvane::test {
namespace {

class ClipboardCommands : public QuarvelTest {};

TEST_F(ClipboardCommands, PickCopyPasteUndoAndCut)
{
    Make();
    TClipboard::Clear();
    TLine* line = AddLine(20, 30, 60, 30);
    Click(40, 30);
    ASSERT_TRUE(line->Selected);

    doc->ExecuteTBCommand(24); // copy
    EXPECT_TRUE(TClipboard::HasFormat(TQVDrawing::FigureClipboardFormat()));
    doc->ExecuteTBCommand(25); // paste onto the current layer
    ASSERT_EQ(doc->FigureCount(), 2);
    EXPECT_TRUE(doc->FigureAt(1)->Selected);
    EXPECT_NE(doc->FigureAt(1)->Name, line->Name);
    doc->UnDo();
    EXPECT_EQ(doc->FigureCount(), 1);

    doc->DeselectAll(0);
    Click(40, 30);
    doc->ExecuteTBCommand(23); // cut
    EXPECT_EQ(doc->FigureCount(), 0);
    doc->ExecuteTBCommand(25);
    ASSERT_EQ(doc->FigureCount(), 1);
    EXPECT_EQ(doc->FigureAt(0)->GetPointAt(1), DoublePoint(20, 30));
}

} // namespace
} // namespace orvane::test
