// A group holding a circle, stretched in the program's window, as a user
// does it: the circle drawn (or a block of one inserted), grouped with
// Ctrl+G (and a picture clipped to the group), stretched by a side handle
// or scaled by a plug-in through the host functions, moved with the arrow
// keys; then Ctrl+Z down
// to the empty page and Ctrl+Y back up. The stretch makes the circle an
// ellipse; each undo and redo gives back the drawing as it was at that
// step, with the very figures it had (the circle, not a copy of it), so
// that the steps before and after it still find theirs.

#include "MainWindowFixture.h"

#include "app/MainForm.h"
#include "drawing/Quarvel.h"
#include "figures/BMPObject.h"
#include "figures/CommandIds.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "platform/Round.h"
#include "support/BlockFiles.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::test {
namespace {

// What the drawing shows at one step: each listed figure by its class and
// points (to a tenth of a millimetre), a group as its members in brackets,
// a picture's clip figure in braces; and every figure of it, members too,
// as the objects they are.
struct TShown {
    std::vector<std::string> Text;
    std::vector<const TFigure*> Figures;
};

class GroupStretch : public MainWindowFixture {
protected:
    static void describe(const TFigure& figure, std::string& text, std::vector<const TFigure*>& figures)
    {
        figures.push_back(&figure);
        text += figure.ClassName();
        if (auto* group = dynamic_cast<const TFigureGrp*>(&figure)) {
            text += "[";
            for (const auto& member : group->Members) {
                describe(*member, text, figures);
                text += ";";
            }
            text += "]";
            return;
        }
        for (int i = 1; i <= figure.PointCount; ++i) {
            const TDoublePoint p = figure.GetPointAt(i);
            text += " " + std::to_string(Round(p.X * 10)) + "," + std::to_string(Round(p.Y * 10));
        }
        if (auto* picture = dynamic_cast<const TBMPObject*>(&figure); picture && picture->ClipFigure) {
            text += "{";
            describe(*picture->ClipFigure, text, figures);
            text += "}";
        }
    }
    TShown shown() const
    {
        TShown now;
        for (int i = 0; i < q->FigureCount(); ++i) {
            std::string text;
            describe(*q->FigureAt(i), text, now.Figures);
            now.Text.push_back(text);
        }
        return now;
    }
    void expectShown(const TShown& want)
    {
        const TShown now = shown();
        EXPECT_EQ(now.Text, want.Text);
        EXPECT_EQ(now.Figures, want.Figures) << "the same figures, not copies";
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    }
};

// Each row: what holds the circle, and how it is stretched. The drawing
// after every step is kept; a scale through the host functions records no
// step, so the drawing it leaves is what the step before it redoes to.
TEST_F(GroupStretch, UndoAndRedoGoThroughTheStretchToTheFirstStepAndBack)
{
    enum TMade { mdGroup, mdNestedGroup, mdBlock, mdClippedPicture };
    enum TStretch { stRightHandle, stTopHandle, stHostScale };
    struct TCase {
        const char* Name;
        TMade Made;
        TStretch Stretch;
    };
    const TCase cases[] = {
        {"a group, by its right-middle handle", mdGroup, stRightHandle},
        {"a group in a group, by the right-middle handle", mdNestedGroup, stRightHandle},
        {"a block, by the middle handle of its side at the largest y", mdBlock, stTopHandle},
        {"a group in a group, scaled through the host functions", mdNestedGroup, stHostScale},
        {"a block, scaled through the host functions", mdBlock, stHostScale},
        {"a group a picture is clipped to, by the picture's right-middle handle", mdClippedPicture, stRightHandle},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string blockFile = folder.filePath(QStringLiteral("ring.qvb")).toStdString();
    const QString picture = folder.filePath(QStringLiteral("dot.bmp"));
    ASSERT_NO_FATAL_FAILURE(writeRedPicture(picture, 16));
    {
        TOwnedFigureList members;
        members.push_back(TCircle::Create(1, 0, 0, 10, 0, clBlack, 1, clWhite, nullptr, true, nullptr));
        WriteBlockFile(blockFile, "ring", std::move(members));
    }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        std::vector<TShown> steps{shown()};
        auto stepDone = [&] {
            steps.push_back(shown());
            EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        };

        TFigure* circle = nullptr;
        if (c.Made == mdBlock) {
            // It was saved at another map scale: No keeps its size.
            dialogs->AnswerMessage(IDNO);
            q->SelectTool(toolBlockFile, blockFile);
            click(60, 60);
            q->SelectTool(toolSelect, "");
            ASSERT_EQ(q->FigureCount(), 1);
            auto* block = dynamic_cast<TBlock*>(q->FigureAt(0));
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(block->Members.size(), 1u);
            circle = block->Members[0].get();
            stepDone();
        } else {
            // The picture goes in first: undoing the clip puts the group
            // back on top, where it then was.
            if (c.Made == mdClippedPicture) {
                ASSERT_NO_FATAL_FAILURE(insertPicture(picture, 50, 50));
                ASSERT_EQ(q->FigureCount(), 1);
                stepDone();
            }
            draw("TCircle", 60, 60, 75, 60);
            circle = q->FigureAt(q->FigureCount() - 1);
            stepDone();
            // A click on its outline takes the circle alone.
            q->DeselectAll(0);
            click(75, 60);
            ASSERT_TRUE(circle->Selected);
            key(Qt::Key_G);
            stepDone();
            if (c.Made == mdNestedGroup) {
                draw("TLine", 20, 20, 40, 30);
                stepDone();
                key(Qt::Key_A);
                key(Qt::Key_G);
                ASSERT_EQ(q->FigureCount(), 1);
                stepDone();
            }
            if (c.Made == mdClippedPicture) {
                key(Qt::Key_A);
                // The clip command as a checked tool button runs it.
                q->SetCurrentFlag(true);
                q->ExecuteTBCommand(CommandNumber(TCommandId::cmClipImage));
                ASSERT_EQ(q->FigureCount(), 1);
                ASSERT_NE(dynamic_cast<TBMPObject*>(q->FigureAt(0)), nullptr);
                stepDone();
            }
        }
        ASSERT_NE(dynamic_cast<TCircle*>(circle), nullptr);

        key(Qt::Key_A);
        TFigure* group = q->FigureAt(0);
        ASSERT_TRUE(group->Selected);
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        group->GetExtent(maxX, maxY, minX, minY);
        if (c.Stretch == stHostScale) {
            // A move first: its step keeps the group as it was before the
            // scale, which records none.
            key(Qt::Key_Right, Qt::NoModifier);
            stepDone();
            hostapi::BindPluginControl(q);
            const qvDoublePoint centre{minX, minY, 0};
            qvScaleSelection(1.5, 1, &centre);
            hostapi::BindPluginControl(nullptr);
            steps.back() = shown();
        } else if (c.Stretch == stRightHandle) {
            drag(maxX, (minY + maxY) / 2, maxX + 20, (minY + maxY) / 2);
            stepDone();
        } else {
            drag((minX + maxX) / 2, maxY, (minX + maxX) / 2, maxY + 15);
            stepDone();
        }
        EXPECT_EQ(q->Model().IndexOfFigure(group), 0);
        EXPECT_TRUE(steps.back().Text[0].find("TEllipse") != std::string::npos) << steps.back().Text[0];
        EXPECT_TRUE(steps.back().Text[0].find("TCircle") == std::string::npos) << steps.back().Text[0];

        key(Qt::Key_Right, Qt::NoModifier);
        stepDone();
        key(Qt::Key_Up, Qt::NoModifier);
        stepDone();

        // Down to the empty page, one step at a time, and no further.
        const size_t asked = dialogs->Calls().size();
        for (size_t n = steps.size() - 1; n-- > 0;) {
            SCOPED_TRACE("Ctrl+Z to step " + std::to_string(n));
            key(Qt::Key_Z);
            expectShown(steps[n]);
        }
        EXPECT_EQ(q->FigureCount(), 0);
        key(Qt::Key_Z);
        expectShown(steps[0]);

        // Up again to the last step, and no further.
        for (size_t n = 1; n < steps.size(); ++n) {
            SCOPED_TRACE("Ctrl+Y to step " + std::to_string(n));
            key(Qt::Key_Y);
            expectShown(steps[n]);
        }
        key(Qt::Key_Y);
        expectShown(steps.back());
        EXPECT_EQ(dialogs->Calls().size(), asked) << "no step was lost";
        EXPECT_EQ(dialogs->Unexpected(), 0);
        form.reset();
        q = nullptr;
    }
}

} // namespace
} // namespace orvane::test
