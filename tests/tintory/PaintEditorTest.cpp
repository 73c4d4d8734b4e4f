/*
 * Drives a whole paint editor with synthetic mouse and key events and reads the outcome from its
 * layers, canvas, selection, widgets and the clipboard. A test usually opens a picture with Show,
 * picks a tool by clicking the button named "tool" plus its number, and then clicks or drags in
 * the paint box. Canvas points go through Screen first, since mouse events take paint box
 * positions. Dialogs are answered from a script, so an answer has to be queued before the action
 * that raises the dialog. Layer index 0 is the top layer throughout.
 */
#include "plugins/tintory/LayerStream.h"
#include "plugins/tintory/PaintEditor.h"
#include "plugins/tintory/PaintWidgets.h"

#include "PaintImages.h"
#include "platform/Clipboard.h"
#include "platform/Stream.h"
#include "support/ScriptedDialogs.h"
#include "tests/support/Fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace orvane::paint {
namespace {

using namespace test;
using orvane::test::Fixture;
using orvane::test::TScriptedDialogs;

// An editor shown offscreen with a scripted dialog object in force.
class PaintEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto d = std::make_unique<TScriptedDialogs>();
        // The plain pointer is taken before the move, because the override owns the object from
        // then on. It is good for scripting answers only while guard lives.
        dialogs = d.get();
        guard = std::make_unique<TDialogsOverride>(std::move(d));
        editor = std::make_unique<TPaintEditor>();
    }
    void TearDown() override
    {
        // The editor goes first, so that the scripted dialogs are still in force while it is being
        // destroyed.
        editor.reset();
        guard.reset();
    }

    void Show(const QImage& bitmap, TStream* stream = nullptr)
    {
        editor->Open(bitmap, stream);
        editor->show();
        // Exposure and the pending events let the layout settle before a test turns canvas points
        // into screen points.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QApplication::processEvents();
        editor->PaintBox()->repaint();
    }
    template <typename W>
    W* Child(const char* name)
    {
        // A missing name or a wrong type W gives null. The failure is recorded here with the name,
        // because the place where the pointer is used would not tell which widget was meant.
        W* w = editor->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Click(const char* name) { QTest::mouseClick(Child<QAbstractButton>(name), Qt::LeftButton); }
    // The result depends on the view's present zoom and scroll position, so tests ask again after
    // changing either and keep no old points.
    QPoint Screen(QPoint canvas) const { return editor->View().CanvasToScreen(canvas); }
    // Takes paint box points, not canvas points. The move is sent in two steps, halfway and at the
    // end, so a tool sees a path and not just a jump. The modifiers go with press and release
    // only; tests that also check the cursor send the key press themselves.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QWidget* box = editor->PaintBox();
        QTest::mousePress(box, Qt::LeftButton, mods, from);
        QTest::mouseMove(box, (from + to) / 2);
        QTest::mouseMove(box, to);
        QTest::mouseRelease(box, Qt::LeftButton, mods, to);
    }
    QImage Shown()
    {
        // Repaints at once, then grabs. The fixed RGB32 format lets pixels from two grabs be
        // compared as plain numbers.
        editor->PaintBox()->repaint();
        return editor->PaintBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> guard;
    // Declared after guard, so member destruction in reverse order would also take the editor down
    // before the dialogs.
    std::unique_ptr<TPaintEditor> editor;
};

TEST_F(PaintEditorTest, NewEditorIsAWhite500CanvasOfOneLayerToPaintOn)
{
    // A null image stands for a new picture, which opens as the blank canvas.
    Show(QImage());
    EXPECT_EQ(editor->Layers().Width(), 500);
    ASSERT_EQ(editor->Layers().Count(), 1);
    EXPECT_EQ(Child<QSpinBox>("widthEdit")->value(), 500);
    EXPECT_EQ(Child<QLabel>("layerCaption")->text(), "BackGround Options");
    EXPECT_TRUE(Child<QWidget>("deleteLayer")->isEnabled());
    // A brush stroke lands on it at once.
    Click("tool4");
    Drag(Screen(QPoint(230, 250)), Screen(QPoint(270, 250)));
    // No colour was set in this test, so red is what a new editor paints with. The point is the
    // middle of the stroke from x = 230 to 270.
    EXPECT_EQ(editor->Layers().At(0).Bitmap.pixelColor(250, 250), QColor(255, 0, 0));
    QImage out;
    ASSERT_TRUE(editor->Finish(1, out));
    EXPECT_EQ(out.size(), QSize(500, 500));
    EXPECT_EQ(out.pixelColor(250, 250), QColor(255, 0, 0));
    EXPECT_EQ(out.pixelColor(300, 300), QColor(Qt::white));
}

TEST_F(PaintEditorTest, ToolButtonsShowPicturesNamedByTheirTips)
{
    Show(QImage());
    const std::pair<int, const char*> tools[] = {
        {ptMove, "Move Tool"}, {ptSelectRect, "Select Rectangle"}, {ptSelectEllipse, "Select Ellipse"},
        {ptSelectFreehand, "Select Freehand"}, {ptBrush, "Brush Tool"}, {ptPen, "Pen Tool"},
        {ptFill, "Fill"}, {ptPicker, "Color Picker"}, {ptPan, "Pan"}, {ptZoom, "Zoom"}};
    // Holds one number per icon, made from the places of its opaque pixels. Two tools with the
    // same shape would give the same number, and the set would end up smaller than the table.
    std::set<QRgb> looks;
    for (const auto& [tool, name] : tools) {
        auto* b = Child<QToolButton>(QString("tool%1").arg(tool).toLatin1().constData());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->toolTip(), name);
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        ASSERT_FALSE(b->icon().isNull()) << name;
        // Each picture is drawn (not empty) and differs from the others.
        const QImage icon = b->icon().pixmap(20, 20).toImage();
        int ink = 0;
        QRgb sum = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (qAlpha(icon.pixel(x, y)) > 128) {
                    ++ink;
                    // x * 20 + y gives each pixel of a 20 x 20 icon its own number, so (3, 4) is
                    // 64. The factor 31 makes the order count too, and the unsigned type lets the
                    // sum wrap without harm.
                    sum = sum * 31 + QRgb(x * 20 + y);
                }
        EXPECT_GT(ink, 10) << name;
        looks.insert(sum);
    }
    EXPECT_EQ(looks.size(), std::size(tools));
}

TEST_F(PaintEditorTest, OpacitySliderIsLabelledWithItsValue)
{
    Show(Solid(20, 20, {0, 0, 0}));
    auto* label = Child<QLabel>("layerOpacityLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Opacity");
    EXPECT_EQ(label->buddy(), Child<QSlider>("layerOpacity"));
    EXPECT_EQ(label->parentWidget(), Child<QSlider>("layerOpacity")->parentWidget());
    // Setting the value in code sends the same change signal as dragging the slider, so both the
    // percent label and the layer have to follow.
    Child<QSlider>("layerOpacity")->setValue(40);
    EXPECT_EQ(Child<QLabel>("layerOpacityValue")->text(), "40 %");
    EXPECT_EQ(editor->Layers().At(0).Opacity, 40);
}

TEST_F(PaintEditorTest, EditReturnsTheComposedPictureOnOk)
{
    QImage bitmap = Solid(30, 20, {1, 2, 3});
    // Edit does not return until the window is closed, so the click has to be queued beforehand.
    // The zero timer fires once Edit runs its event loop, when the bitmap is already open as layer
    // 0.
    QTimer::singleShot(0, editor.get(), [this] {
        editor->Layers().At(0).Opacity = 50;
        QTest::mouseClick(editor->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(editor->Edit(bitmap, nullptr));
    EXPECT_EQ(bitmap.size(), QSize(30, 20));
    // The division drops the fraction: 2 gives (100 + 12750) / 100 = 128.5, stored as 128, while 3
    // gives 12900 / 100 = 129.
    EXPECT_EQ(At(bitmap, 5, 5), (Bgr{128, 128, 129})); // (50 x v + 50 x 255) / 100 over white

    // Cancel must leave the caller's image untouched.
    QImage kept = Solid(30, 20, {1, 2, 3});
    QTimer::singleShot(0, editor.get(), [this] {
        QTest::mouseClick(editor->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    EXPECT_FALSE(editor->Edit(kept, nullptr));
    EXPECT_EQ(At(kept, 5, 5), (Bgr{1, 2, 3}));
}

TEST_F(PaintEditorTest, DamagedStreamIsReportedAndTheBitmapOpensAlone)
{
    // Width 1 and height 1 are complete, but only two of the four count bytes follow, so the
    // stream ends inside its header.
    TMemoryStream damaged(std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 5, 0});
    // Queued before Show, because the message comes up while the picture is being opened.
    dialogs->AnswerMessage(IDOK);
    Show(Solid(40, 30, {9, 8, 7}), &damaged);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Text, SLayersDamaged);
    ASSERT_EQ(editor->Layers().Count(), 1);
    EXPECT_EQ(editor->Layers().At(0).Name, "BackGround");
    EXPECT_EQ(editor->Layers().Width(), 40);
}

TEST_F(PaintEditorTest, ZoomToolClicks)
{
    Show(Solid(100, 100, {0, 0, 0}));
    Click("tool8");
    EXPECT_EQ(editor->CursorNumber(), crZoomIn);
    QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, {}, Screen(QPoint(50, 50)));
    EXPECT_EQ(editor->Zoom(), 110);
    // The steps differ by direction and range. Zooming in adds 10 from 100 upwards, while zooming
    // out needs two clicks from 110 to 50 and then goes to 20 and 10.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, Qt::ControlModifier, Screen(QPoint(50, 50)));
    EXPECT_EQ(editor->Zoom(), 50);
    QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, Qt::ControlModifier, Screen(QPoint(50, 50)));
    EXPECT_EQ(editor->Zoom(), 20);
    QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, Qt::ControlModifier, Screen(QPoint(50, 50)));
    EXPECT_EQ(editor->Zoom(), 10);
    // The cursor has to follow the key alone, with no mouse event in between, and change back on
    // release.
    QTest::keyPress(editor->PaintBox(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(editor->CursorNumber(), crZoomOut);
    QTest::keyRelease(editor->PaintBox(), Qt::Key_Control);
    EXPECT_EQ(editor->CursorNumber(), crZoomIn);
}

TEST_F(PaintEditorTest, MoveAtTwoHundredPercentMovesHalfTheScreenDistance)
{
    Show(Solid(100, 100, {0, 0, 0}));
    editor->Layers().AddLayer(Solid(10, 10, {0, 0, 255}), "A", 0, 0);
    Click("tool8");
    // Ten steps of 10 take the zoom from 100 to 200.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, {}, Screen(QPoint(50, 50)));
    ASSERT_EQ(editor->Zoom(), 200);
    Click("tool1");
    editor->PaintBox()->repaint();
    // Asked for after the zoom, since the old screen point would no longer hit the layer. At 200
    // percent one canvas pixel covers two screen pixels, so a drag of (40, 20) moves the layer by
    // (20, 10).
    const QPoint from = Screen(QPoint(5, 5));
    Drag(from, from + QPoint(40, 20));
    EXPECT_EQ(editor->Layers().At(0).Left(), 20);
    EXPECT_EQ(editor->Layers().At(0).Top(), 10);
}

TEST_F(PaintEditorTest, SelectionCursorsUniteCutOrReplace)
{
    Show(Solid(200, 200, {0, 0, 0}));
    Click("tool2");
    EXPECT_EQ(editor->CursorNumber(), crCrossNew);
    Drag(Screen(QPoint(10, 10)), Screen(QPoint(50, 50)));
    EXPECT_TRUE(editor->SelectionRegion().contains(QPoint(30, 30)));

    // Ctrl is sent twice: as a key event, which changes the cursor, and as a modifier of the drag,
    // which makes the new rectangle join the old one.
    QTest::keyPress(editor->PaintBox(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(editor->CursorNumber(), crCrossAdd);
    Drag(Screen(QPoint(100, 100)), Screen(QPoint(150, 150)), Qt::ControlModifier);
    QTest::keyRelease(editor->PaintBox(), Qt::Key_Control);
    EXPECT_EQ(editor->CursorNumber(), crCrossNew);
    EXPECT_TRUE(editor->SelectionRegion().contains(QPoint(30, 30)));
    EXPECT_TRUE(editor->SelectionRegion().contains(QPoint(120, 120)));

    QTest::keyPress(editor->PaintBox(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(editor->CursorNumber(), crCrossSubtract);
    // The rectangle from 0 to 40 overlaps the first one, from 10 to 50. That takes (30, 30) out of
    // the selection and leaves (45, 45) in.
    Drag(Screen(QPoint(0, 0)), Screen(QPoint(40, 40)), Qt::ShiftModifier);
    QTest::keyRelease(editor->PaintBox(), Qt::Key_Shift);
    EXPECT_FALSE(editor->SelectionRegion().contains(QPoint(30, 30)));
    EXPECT_TRUE(editor->SelectionRegion().contains(QPoint(45, 45)));

    // Without a modifier the new rectangle replaces all that was selected, including the second
    // one around (120, 120).
    Drag(Screen(QPoint(60, 60)), Screen(QPoint(70, 70)));
    EXPECT_FALSE(editor->SelectionRegion().contains(QPoint(120, 120)));
    EXPECT_TRUE(editor->SelectionRegion().contains(QPoint(65, 65)));

    QTest::keyClick(editor->PaintBox(), Qt::Key_Escape);
    EXPECT_TRUE(editor->Selection().Empty());
    // Escape closes a plain Qt dialog; here it must clear the selection and leave the window open.
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(PaintEditorTest, SelectionDisplayInvertsThePixelsUnderIt)
{
    Show(Solid(100, 100, {255, 255, 255}));
    const QPoint inside = Screen(QPoint(20, 20));
    // Taken before there is a selection, as the reference for both the pixels outside it and the
    // hidden display.
    const QRgb before = Shown().pixel(inside);
    Click("tool2");
    Drag(Screen(QPoint(10, 10)), Screen(QPoint(30, 30)));
    const QImage shown = Shown();
    EXPECT_NE(shown.pixel(inside), before);
    EXPECT_EQ(shown.pixel(Screen(QPoint(60, 60))), before);
    QTest::keyClick(editor->PaintBox(), Qt::Key_H, Qt::ControlModifier); // hide the display
    EXPECT_EQ(Shown().pixel(inside), before);
}

TEST_F(PaintEditorTest, DeleteCopyAndCutOfSelectedPixels)
{
    QImage img = Solid(50, 50, {0, 0, 255});
    // The bottom left pixel gets a colour of its own, because that is the layer's transparent
    // colour: deleted pixels are filled with it, and the layer is then switched to transparent so
    // that they vanish from the canvas.
    Put(img, 0, 49, {1, 1, 1});
    Show(img);
    Click("tool2");
    Drag(Screen(QPoint(10, 10)), Screen(QPoint(20, 20)));
    QTest::keyClick(editor->PaintBox(), Qt::Key_C, Qt::ControlModifier);
    const QImage copied = TClipboard::Image();
    ASSERT_FALSE(copied.isNull());
    // The end point of a drag is not part of the selection: 10 to 20 gives 10 pixels each way, and
    // 30 to 35 further down gives 5.
    EXPECT_EQ(copied.size(), QSize(10, 10));
    QTest::keyClick(editor->PaintBox(), Qt::Key_Delete);
    const TPaintLayer& l = editor->Layers().At(0);
    EXPECT_EQ(At(l.Bitmap, 15, 15), (Bgr{1, 1, 1}));
    EXPECT_EQ(At(l.Bitmap, 25, 25), (Bgr{0, 0, 255}));
    EXPECT_TRUE(l.Transparent);
    // Transparent now: the deleted pixels show the checkerboard / white.
    EXPECT_NE(At(editor->Canvas(), 15, 15), (Bgr{1, 1, 1}));

    Drag(Screen(QPoint(30, 30)), Screen(QPoint(35, 35)));
    Click("cutSelection");
    EXPECT_EQ(TClipboard::Image().size(), QSize(5, 5));
    // Cutting fills with the same corner colour as Delete, after the pixels have gone to the
    // clipboard.
    EXPECT_EQ(At(l.Bitmap, 32, 32), (Bgr{1, 1, 1}));
    Click("pasteClipboard");
    ASSERT_EQ(editor->Layers().Count(), 2);
    EXPECT_EQ(editor->Layers().At(0).Name, "ClipBoard Bitmap");
}

TEST_F(PaintEditorTest, LayerGridShowsHidesAndReordersByDrag)
{
    Show(Solid(60, 60, {0, 0, 0}));
    editor->NewLayer(); // no answer scripted: cancelled
    EXPECT_EQ(editor->Layers().Count(), 1);
    dialogs->AnswerText(TScriptedDialogs::dkInput, "Second");
    editor->NewLayer();
    ASSERT_EQ(editor->Layers().Count(), 2);
    // The last recorded call shows the dialog's caption and the name it proposed, which the
    // scripted answer then replaced.
    EXPECT_EQ(dialogs->Calls().back().Caption, "New Layer Bitmap");
    EXPECT_EQ(dialogs->Calls().back().Value, "New Layer");
    EXPECT_EQ(editor->Layers().At(0).Name, "Second");
    TLayerGrid* grid = editor->LayerGrid();
    const int h = TLayerGrid::RowHeight;
    // At x = 10 a click hits the part of the row that shows or hides the layer. Further right, at
    // x = 100, a press selects the row or begins a drag. Half a row height is the middle of the
    // top row.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(10, h / 2));
    EXPECT_FALSE(editor->Layers().At(0).Visible);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(10, h / 2));
    EXPECT_TRUE(editor->Layers().At(0).Visible);
    // Drag the top row onto the second.
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(100, h / 2));
    QTest::mouseMove(grid, QPoint(110, h / 2 + 10));
    // Ends in the middle of the second row, so the two layers change places. The dragged layer
    // stays the current one and its index becomes 1.
    QTest::mouseMove(grid, QPoint(110, h + h / 2));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(110, h + h / 2));
    EXPECT_EQ(editor->Layers().At(1).Name, "Second");
    EXPECT_EQ(editor->Layers().CurrentIndex(), 1);
    // Selecting a row shows its options.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(100, h / 2));
    EXPECT_EQ(Child<QLabel>("layerCaption")->text(), "BackGround Options");
    // The option widgets act on the row selected just before, which after the drag is BackGround
    // at index 0.
    Child<QSlider>("layerOpacity")->setValue(30);
    EXPECT_EQ(editor->Layers().At(0).Opacity, 30);
    QTest::mouseClick(Child<QCheckBox>("layerTransparent"), Qt::LeftButton);
    EXPECT_TRUE(editor->Layers().At(0).Transparent);
    QLineEdit* name = Child<QLineEdit>("layerName");
    name->clear();
    // The layer takes its name while the text is being typed; no Enter or change of focus is
    // needed.
    QTest::keyClicks(name, "Base");
    EXPECT_EQ(editor->Layers().At(0).Name, "Base");
}

TEST_F(PaintEditorTest, InsertPictureRefusesWhatIsNoPicture)
{
    Show(Solid(60, 60, {0, 0, 0}));
    dialogs->AnswerText(TScriptedDialogs::dkOpenPicture, Fixture("no-such-picture.bmp"));
    // Two answers are needed, one for the file dialog, which returns a path where no picture is,
    // and one for the message that follows.
    dialogs->AnswerMessage(IDOK);
    editor->InsertPicture();
    EXPECT_EQ(editor->Layers().Count(), 1);
    EXPECT_EQ(dialogs->Calls().back().Text, "Not a valid picture format");
}

TEST_F(PaintEditorTest, SizeBoxesAreOrdinaryNumberBoxesAndKeepTheRatio)
{
    Show(Solid(200, 100, {0, 0, 0}));
    QSpinBox* w = Child<QSpinBox>("widthEdit");
    QSpinBox* h = Child<QSpinBox>("heightEdit");
    EXPECT_EQ(w->value(), 200);
    w->setFocus();
    // Ctrl+A and Delete empty the box, digits go in, letters do not.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    // The letter is dropped and the digits around it join up to 30.
    QTest::keyClicks(w, "3a0");
    EXPECT_EQ(w->text(), "30");
    EXPECT_EQ(w->value(), 30);
    // The arrows step the size.
    QTest::keyClick(w, Qt::Key_Up);
    EXPECT_EQ(w->value(), 31);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(w->value(), 29);
    // Keys typed into the box are the box's: Delete there deletes no pixels.
    EXPECT_EQ(editor->Layers().Count(), 1);
    Child<QCheckBox>("keepRatio")->setChecked(true);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A first, so that the digits replace the 29. The picture is 200 x 100, so with the ratio
    // kept a width of 400 sets the height to 200.
    QTest::keyClicks(w, "400");
    EXPECT_EQ(h->value(), 200);
    Click("resizeButton");
    EXPECT_EQ(editor->Layers().Width(), 400);
    EXPECT_EQ(editor->Canvas().size(), QSize(400, 200));
    // Resizing changes the canvas only; the layer keeps its own 200 x 100 pixels.
    EXPECT_EQ(editor->Layers().At(0).Bitmap.size(), QSize(200, 100));
}

TEST_F(PaintEditorTest, EffectOnTheSelectionOnlyAndItsPreviewClip)
{
    Show(Solid(60, 60, {10, 20, 30}));
    Click("tool2");
    Drag(Screen(QPoint(10, 10)), Screen(QPoint(20, 20)));
    editor->ChooseEffect(efInvert);
    // Inverting is either off or on, so the slider runs from 0 to 1. With 1, the colour (10, 20,
    // 30) becomes 255 minus each part: (245, 235, 225).
    EXPECT_EQ(Child<QSlider>("amount")->maximum(), 1);
    Child<QSlider>("amount")->setValue(1);
    // The preview shows the selection's box from its corner, inverted inside the region.
    EXPECT_EQ(At(editor->PreviewOutput(), 5, 5), (Bgr{245, 235, 225}));
    // Preview (0, 0) is the selection's corner at (10, 10). So (15, 15) is layer pixel (25, 25),
    // beyond the selection, and (55, 55) would be (65, 65), beyond the 60 x 60 layer.
    EXPECT_EQ(At(editor->PreviewOutput(), 15, 15), (Bgr{10, 20, 30})); // outside the region
    EXPECT_EQ(At(editor->PreviewOutput(), 55, 55), (Bgr{255, 255, 255})); // past the layer
    Click("applyButton");
    const TPaintLayer& l = editor->Layers().At(0);
    EXPECT_EQ(At(l.Bitmap, 15, 15), (Bgr{245, 235, 225}));
    EXPECT_EQ(At(l.Bitmap, 25, 25), (Bgr{10, 20, 30}));
    // One pixel outside the selection's corner, to catch a region that is off by one.
    EXPECT_EQ(At(l.Bitmap, 9, 9), (Bgr{10, 20, 30}));
    // Apply has to change Master together with Bitmap; otherwise the two would no longer agree
    // about the layer.
    EXPECT_TRUE(SamePixels(l.Master, l.Bitmap));
    // Another effect brings its own range, and the amount goes back to 0 instead of keeping the 1
    // from before.
    editor->ChooseEffect(efGaussianBlur);
    EXPECT_EQ(Child<QSlider>("amount")->maximum(), 5);
    EXPECT_EQ(Child<QSlider>("amount")->value(), 0);
}

TEST_F(PaintEditorTest, NoiseIsSeededAtEachApply)
{
    Show(Solid(30, 30, {128, 128, 128}));
    Click("duplicateLayer");
    // The seed is set once but noise is applied twice, to two equal layers. They can only come out
    // the same if each Apply starts the noise afresh from the seed. The last check makes sure that
    // the effect did change the pixels.
    editor->SeedNoise(7);
    editor->ChooseEffect(efColorNoise);
    Child<QSlider>("amount")->setValue(50);
    Click("applyButton");
    editor->SelectLayerRow(1);
    Click("applyButton");
    const QImage& a = editor->Layers().At(0).Bitmap;
    const QImage& b = editor->Layers().At(1).Bitmap;
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_FALSE(SamePixels(a, Solid(30, 30, {128, 128, 128})));
}

TEST_F(PaintEditorTest, BrushFillAndPickerOnTheCurrentLayer)
{
    Show(Solid(80, 80, {255, 255, 255}));
    editor->SetColour(QColor(0, 0, 255));
    Click("tool4");
    Drag(Screen(QPoint(10, 10)), Screen(QPoint(10, 40)));
    const TPaintLayer& l = editor->Layers().At(0);
    // QColor takes red, green, blue while Bgr lists blue first, so blue (0, 0, 255) reads as {255,
    // 0, 0}.
    EXPECT_EQ(At(l.Bitmap, 10, 10), (Bgr{255, 0, 0}));
    EXPECT_EQ(At(l.Bitmap, 10, 40), (Bgr{255, 0, 0}));
    EXPECT_EQ(At(editor->Canvas(), 10, 40), (Bgr{255, 0, 0}));
    editor->SetColour(QColor(0, 255, 0));
    Click("tool10");
    QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, {}, Screen(QPoint(60, 60)));
    // The fill started at (60, 60) and has to spread through the connected white as far as (70,
    // 5), yet stop at the blue stroke.
    EXPECT_EQ(At(l.Bitmap, 70, 5), (Bgr{0, 255, 0}));
    EXPECT_EQ(At(l.Bitmap, 10, 10), (Bgr{255, 0, 0}));
    Click("tool6");
    QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, {}, Screen(QPoint(10, 10)));
    EXPECT_EQ(editor->Colour(), QColor(0, 0, 255));
    // (90, 90) lies beyond the 80 x 80 canvas, so there is nothing to pick and the colour must
    // stay.
    QTest::mouseClick(editor->PaintBox(), Qt::LeftButton, {}, Screen(QPoint(90, 90))); // outside
    EXPECT_EQ(editor->Colour(), QColor(0, 0, 255));
}

TEST_F(PaintEditorTest, ScaleByDraggingAHandle)
{
    Show(Solid(200, 200, {255, 255, 255}));
    editor->Layers().AddLayer(Gradient(40, 20), "A", 10, 10);
    editor->SelectLayerRow(0);
    Click("scaleLayer");
    EXPECT_EQ(editor->TransformMode(), tmScale);
    editor->PaintBox()->repaint();
    // The 40 x 20 layer at (10, 10) has its bottom right handle at (50, 30). Pulling that by (40,
    // 20) doubles both sides to 80 x 40, while the opposite corner stays put.
    Drag(Screen(QPoint(50, 30)), Screen(QPoint(90, 50)));
    const TPaintLayer& l = editor->Layers().At(0);
    EXPECT_EQ(l.Corners[0], QPoint(10, 10));
    EXPECT_EQ(l.Corners[2], QPoint(90, 50));
    EXPECT_EQ(l.Bitmap.size(), QSize(80, 40));
    // The handles stay for another drag; deleting the layer ends the transform.
    EXPECT_EQ(editor->Layers().TransformTarget(), &l);
    // The transform target is a pointer to the layer itself, so it has to be cleared when the
    // layer goes, or it would dangle.
    editor->DeleteLayer();
    EXPECT_EQ(editor->Layers().TransformTarget(), nullptr);
    EXPECT_EQ(editor->TransformMode(), tmNone);
}

TEST_F(PaintEditorTest, RefusedTransformLeavesTheLayerAndSaysWhy)
{
    Show(Solid(100, 100, {255, 255, 255}));
    editor->Layers().AddLayer(Gradient(40, 20), "A", 10, 10);
    editor->SelectLayerRow(0);
    Click("scaleLayer");
    editor->PaintBox()->repaint();
    dialogs->AnswerMessage(IDOK);
    // The handle goes up by 20 to y = 10, which is the layer's top edge, so the new height would
    // be 0. The refusal brings up one message, which is why an answer is queued first.
    Drag(Screen(QPoint(50, 30)), Screen(QPoint(50, 10))); // no height left
    EXPECT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(editor->Layers().At(0).Bitmap.size(), QSize(40, 20));
}

TEST_F(PaintEditorTest, InsertPictureAddsAReadablePictureAsATopLayer)
{
    Show(Solid(60, 60, {0, 0, 0}));
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    // Quality 100 keeps the red close to 255, so that the tight limits at the end of the test
    // hold.
    ASSERT_TRUE(Solid(16, 8, {0, 0, 255}).save(jpeg, "JPG", 100));
    const QString bmp = dir.filePath("pic.bmp");
    ASSERT_TRUE(Solid(7, 5, {1, 2, 3}).save(bmp, "BMP"));
    struct Case {
        QString File;
        std::string Name;
        QSize Size;
    };
    const std::vector<Case> cases = {
        {bmp, "pic.bmp", QSize(7, 5)},
        {jpeg, "photo.jpg", QSize(16, 8)},
        {QString::fromStdString(Fixture("libreoffice-squares.emf")), "libreoffice-squares.emf", QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = editor->Layers().Count();
        dialogs->AnswerText(TScriptedDialogs::dkOpenPicture, c.File.toStdString());
        Click("insertPicture");
        ASSERT_EQ(editor->Layers().Count(), before + 1);
        // Each new picture lands on top, whatever was inserted before, and is named after the file
        // without its folder.
        const TPaintLayer& l = editor->Layers().At(0);
        EXPECT_EQ(l.Name, c.Name);
        EXPECT_EQ(l.Left(), 0);
        EXPECT_FALSE(l.Bitmap.isNull());
        if (c.Size.isValid()) {
            EXPECT_EQ(l.Bitmap.size(), c.Size);
        }
    }
    // The metafile was inserted last and is on top, so the JPEG is now at index 1. (8, 4) is the
    // middle of its 16 x 8 pixels.
    const Bgr red = At(editor->Layers().At(1).Bitmap, 8, 4);
    EXPECT_GT(red[2], 240);
    EXPECT_LT(red[0], 15);
    // Confirms that the inserts raised no dialog beyond the scripted ones.
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(PaintEditorTest, EveryCursorIsItsOwnImage)
{
    std::set<qint64> images;
    for (int n : {crZoomIn, crZoomOut, crPen, crBrush, crBucket, crDropper, crPan, crMove, crMoveSelection, crCrossAdd,
                  crCrossSubtract, crCrossNew}) {
        const QCursor c = PaintCursor(n);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << n;
        EXPECT_EQ(c.pixmap().size(), QSize(32, 32)) << n;
        // Pixmaps that share their data have the same cache key, so two cursor numbers that led to
        // one image would make the set smaller than 12.
        images.insert(c.pixmap().cacheKey());
    }
    EXPECT_EQ(images.size(), 12u);
}

TEST_F(PaintEditorTest, CtrlMoveMovesTheSelectionAndPanScrolls)
{
    // Large enough that the canvas does not fit in the view, so that a vertical scroll bar is
    // shown for the pan part.
    Show(Solid(1000, 1000, {0, 0, 0}));
    Click("tool2");
    Drag(Screen(QPoint(10, 10)), Screen(QPoint(20, 20)));
    Click("tool1");
    QTest::keyPress(editor->PaintBox(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(editor->CursorNumber(), crMoveSelection);
    Drag(Screen(QPoint(50, 50)), Screen(QPoint(80, 90)), Qt::ControlModifier);
    QTest::keyRelease(editor->PaintBox(), Qt::Key_Control);
    EXPECT_EQ(editor->CursorNumber(), crMove);
    // The drag from (50, 50) to (80, 90) shifts the box by (30, 40), from (10, 10) to (40, 50),
    // and its 10 x 10 size stays.
    EXPECT_EQ(editor->SelectionRegion().boundingRect(), QRect(40, 50, 10, 10));
    EXPECT_EQ(editor->Layers().At(0).Left(), 0); // the layer stays
    Click("tool7");
    QScrollBar* v = nullptr;
    for (QScrollBar* bar : editor->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical && bar->isVisible())
            v = bar;
    ASSERT_NE(v, nullptr);
    // Starts away from the top, so the bar has room to move.
    v->setValue(300);
    // Plain paint box points, as panning is about screen distance. Pulling the picture up by 60
    // pixels moves the bar from 300 to 360.
    Drag(QPoint(100, 100), QPoint(100, 40));
    EXPECT_EQ(v->value(), 360);
}

TEST_F(PaintEditorTest, FreehandSelectionAndPenLine)
{
    Show(Solid(100, 100, {255, 255, 255}));
    Click("tool9");
    QWidget* box = editor->PaintBox();
    QTest::mousePress(box, Qt::LeftButton, {}, Screen(QPoint(10, 10)));
    // Drag can only go in a straight line, so the corners are sent one by one. The path ends at
    // (10, 60) and has to be closed back to (10, 10) to be a square around (30, 30).
    for (QPoint p : {QPoint(60, 10), QPoint(60, 60), QPoint(10, 60)})
        QTest::mouseMove(box, Screen(p));
    QTest::mouseRelease(box, Qt::LeftButton, {}, Screen(QPoint(10, 60)));
    ASSERT_EQ(editor->Selection().Objects().size(), 1u);
    EXPECT_EQ(editor->Selection().Objects()[0].Kind, skPolygon);
    EXPECT_TRUE(editor->SelectionRegion().contains(QPoint(30, 30)));
    // Clears the selection, since the pen line at y = 80 runs outside it.
    QTest::keyClick(box, Qt::Key_Escape);

    editor->SetColour(QColor(0, 128, 0));
    Click("tool5");
    Drag(Screen(QPoint(5, 80)), Screen(QPoint(90, 80)));
    EXPECT_EQ(At(editor->Layers().At(0).Bitmap, 50, 80), (Bgr{0, 128, 0}));
    // Two pixels below the line is still white, so the pen draws a thin line.
    EXPECT_EQ(At(editor->Layers().At(0).Bitmap, 50, 82), (Bgr{255, 255, 255}));
}

TEST_F(PaintEditorTest, LayerButtonsDuplicateFlattenAndMerge)
{
    Show(Solid(40, 40, {5, 5, 5}));
    Click("duplicateLayer");
    ASSERT_EQ(editor->Layers().Count(), 2);
    EXPECT_EQ(editor->Layers().At(0).Name, "BackGround Copy");
    // Both layers are visible, so merging leaves a single one, and the next duplicate starts from
    // that.
    Click("mergeVisible");
    EXPECT_EQ(editor->Layers().Count(), 1);
    Click("duplicateLayer");
    Click("flattenImage");
    ASSERT_EQ(editor->Layers().Count(), 1);
    EXPECT_EQ(editor->Layers().At(0).Name, "BackGround");
    // The last layer may be deleted too. The stack is then empty, and the caption and the flatten
    // button have to cope with having no current layer.
    Click("deleteLayer");
    EXPECT_EQ(editor->Layers().Count(), 0);
    Click("flattenImage"); // nothing to flatten
    EXPECT_EQ(editor->Layers().Count(), 0);
    EXPECT_EQ(Child<QLabel>("layerCaption")->text(), "No Layer Selected");
}

} // namespace
} // namespace orvane::paint
