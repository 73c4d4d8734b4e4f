// The rich text figure: a new box from the tool, its document through the
// record (also without a drawing), copies, the editor, drawing through a
// metafile into its corners (also turned), the dashed frame, hit tests, and
// damaged documents in records.

#include "tests/support/FakeDrawing.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/RichText.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "platform/RecordingCanvas.h"
#include "platform/RichEditForm.h"
#include "platform/RichText.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <numbers>

namespace orvane::test {
namespace {

// Bold red text, centred, then a plain paragraph.
constexpr const char* FormattedRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green0\\blue0;}"
    "\\pard\\qc\\b\\cf1\\fs48 Bold red\\par\\pard\\b0\\cf0\\fs20 plain\\par}";

// Fresh drawing and registered classes for each test, as ReadFigure needs the registry to build a
// figure from its class name. The pixel checks read the image of this drawing, where x in
// millimetres maps to column 4x and y to row 300 - 4y.
class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;

    // The tests pass the larger y first. Since y grows upwards on the page, (x1, y1) is then the
    // upper left corner: (10, 60) lands on column 40, row 60. The clear brush keeps the background
    // white for the pixel checks.
    TRichText* AddRichText(double x1, double y1, double x2, double y2)
    {
        return drawing.Add(TRichText::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, psSolid, 0},
                                             {bsClear, 0xFFFFFF}, {drawing.LayerAt(0), true, &drawing}));
    }

    std::unique_ptr<TFigure> ReadBack(TFigure& figure, TDrawingServices* into)
    {
        // A round trip through memory. The stream is rewound between saving and reading, and the
        // target may be null to read a figure that belongs to no drawing.
        TMemoryStream stream;
        figure.SaveToStream(stream);
        stream.SetPosition(0);
        return ReadFigure(stream, nullptr, into, true);
    }

    // Columns and rows of the image's red pixels: their bounds, or false.
    bool RedBounds(TRect& bounds)
    {
        bool any = false;
        for (int y = 0; y < FakeDrawing::ImageHeight; ++y) {
            for (int x = 0; x < FakeDrawing::ImageWidth; ++x) {
                const TColor c = drawing.Pixel(x, y);
                // Strong red alone counts. White fails on green and blue, black fails on red, and
                // the pale pixels that smoothing leaves at the edges of letters are dropped too,
                // so the bounds may lie slightly inside the glyphs.
                if (GetRValue(c) < 200 || GetGValue(c) > 80 || GetBValue(c) > 80)
                    continue;
                // The first red pixel sets all four bounds; later ones can just widen them.
                // Without red pixels the bounds stay as the caller left them, which is why callers
                // assert the result first. Right and Bottom are the last red column and row, not
                // one past them.
                if (!any)
                    bounds = {x, y, x, y};
                bounds.Left = std::min(bounds.Left, x);
                bounds.Top = std::min(bounds.Top, y);
                bounds.Right = std::max(bounds.Right, x);
                bounds.Bottom = std::max(bounds.Bottom, y);
                any = true;
            }
        }
        return any;
    }
};

TEST_F(RichTextTest, NewRichTextIsAnEmptyBoxWithADashedRedFrame)
{
    const TFigureClass& cls = TRichText::Class();
    EXPECT_EQ(cls.ShapeKind(), skBox);
    auto tracer = cls.CreateTracer(10, 60);
    ASSERT_NE(tracer, nullptr);
    // Stage 1 of the tracer sets the corner opposite the start, so the new box runs from (10, 60)
    // to (60, 20).
    tracer->TraceMove(1, 60, 20);
    auto figure = cls.CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer);
    auto* rich = dynamic_cast<TRichText*>(figure.get());
    ASSERT_NE(rich, nullptr);
    EXPECT_TRUE(rich->ShowBorder);
    EXPECT_TRUE(rich->Editor().Lines().empty());
    EXPECT_TRUE(rich->Editor().IncludeOLE);
    // The pen comes from the drawing's defaults, not from the tracer, whose pen serves the rubber
    // band.
    EXPECT_EQ(rich->PenWidth, drawing.defaultPenWidth);
    EXPECT_EQ(rich->PenColor, drawing.defaultPenColor);
    EXPECT_EQ(rich->GetPointAt(3), DoublePoint(60, 20));
    std::string name;
    rich->GetTypeName(name);
    EXPECT_EQ(name, "RichText");
    // The document carries its own formatting, so the figure turns down a text attribute set from
    // outside and adds no entries to the popup menu.
    EXPECT_FALSE(rich->SetTextAttribute(6, "x", 0, 0, false));
    TPopupItems menu;
    int id = 1;
    rich->AddPopupItems(menu, id);
    EXPECT_TRUE(menu.empty());

    // From here on the engine draws into a recorder of the image's size, which makes the pen and
    // the exact points readable. The frame comes from DrawDecorations, a call apart from Draw.
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};
    drawing.engine.SetCanvas(recorder);
    rich->DrawDecorations(drawing.engine);
    const TCanvasCall* frame = recorder.Last("Polygon");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pen.Color, clRed);
    EXPECT_EQ(frame->pen.Style, psDash);
    EXPECT_EQ(frame->pen.Mode, pmCopy);
    EXPECT_EQ(frame->brush.Style, bsClear);
    // Corner (10, 60) gives (40, 60) and corner (60, 20) gives (240, 220). The first point is
    // repeated to close the outline, so there are five.
    EXPECT_EQ(frame->points, (std::vector<TPoint>{{40, 60}, {240, 60}, {240, 220}, {40, 220}, {40, 60}}));

    // Without ShowBorder, or as a rubber band, no frame.
    for (bool inDrawing : {true, false}) {
        recorder.Clear();
        // Each pass breaks one condition and keeps the other: first a figure in the drawing
        // without ShowBorder, then a band with it. Either one must be enough to suppress the
        // frame.
        rich->ShowBorder = inDrawing ? false : true;
        rich->InDrawing = inDrawing;
        rich->DrawDecorations(drawing.engine);
        EXPECT_EQ(recorder.Count("Polygon"), 0u);
    }
}

TEST_F(RichTextTest, RubberBandIsTheOutlineInXor)
{
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};
    drawing.engine.SetCanvas(recorder);
    // The band is given a solid brush although a clear one is expected on the canvas: filling it
    // in xor would invert what lies beneath while dragging.
    auto band = TRichText::Create(DoublePoint(10, 60), DoublePoint(60, 20), {1, psDash, TracerColor},
                                  {bsSolid, 0xFFFFFF}, {nullptr, false, nullptr});
    band->Draw(drawing.engine, false);
    ASSERT_EQ(recorder.Count("Polygon"), 1u);
    const TCanvasCall* outline = recorder.Last("Polygon");
    EXPECT_EQ(outline->pen.Mode, pmXor);
    EXPECT_EQ(outline->pen.Color, TracerColor);
    EXPECT_EQ(outline->pen.Style, psDash);
    EXPECT_EQ(outline->brush.Style, bsClear);
    // No bitmap may be copied, which shows that a band doesn't render its document. Graying still
    // applies to it and changes the pen colour.
    EXPECT_EQ(recorder.Count("StretchBlt") + recorder.Count("TransparentBlt"), 0u);
    band->Draw(drawing.engine, true);
    EXPECT_EQ(recorder.Last("Polygon")->pen.Color, GrayedColor);
}

TEST_F(RichTextTest, ShowBorderIsDecidedByTheLastTag91)
{
    // The rectangle's section uses tag 91 for DimSide14 and the rich text uses the same number for
    // ShowBorder. Reading takes each one in turn, so the later value stands: a rectangle 1
    // followed by an own 0 gives false, and with no own tag the rectangle's value remains.
    struct Case {
        const char* name;
        bool rectangleSide; // the rectangle's own tag 91
        int own;            // the figure's tag 91, -1 for none
        bool expected;
    };
    const Case cases[] = {
        {"rectangle 0, own 1", false, 1, true},      {"rectangle 0, own 0", false, 0, false},
        {"rectangle 1, own 0", true, 0, false},      {"own 2 is not 1", false, 2, false},
        {"only the rectangle's, 1", true, -1, true}, {"only the rectangle's, 0", false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rich = TRichText::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                      {nullptr, true, &drawing});
        rich->DimSide14 = c.rectangleSide;
        TMemoryStream stream;
        // The qualified call writes just the rectangle's part, yet the record still reads back as
        // a rich text. The figure's own tag can then be added by hand or left out.
        rich->TRectangle::SaveToStream(stream);
        if (c.own >= 0)
            WriteTaggedByte(TRichText::tagShowBorder, stream, uint8_t(c.own));
        stream.SetPosition(0);
        auto figure = ReadFigure(stream, nullptr, &drawing, true);
        auto* back = dynamic_cast<TRichText*>(figure.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->ShowBorder, c.expected);
    }
}

TEST_F(RichTextTest, TheDocumentSurvivesRecordsAndCopies)
{
    TRichText* rich = AddRichText(10, 60, 60, 20);
    // The order below counts: the document, the border flag and the turn are set before the RTF is
    // taken, so the copies are compared with the final state. ShowBorder is false because a new
    // figure has it true, and a copy that lost it would show.
    rich->LoadDocument(FormattedRtf);
    rich->ShowBorder = false;
    rich->Rotate(DoublePoint(35, 40), 0.3);
    const std::string rtf = rich->DocumentRtf();
    // Pieces of the RTF are looked for, not the whole text, because the editor writes the document
    // in its own form and need not repeat the input literally.
    EXPECT_NE(rtf.find("\\b"), std::string::npos);
    EXPECT_NE(rtf.find("\\qc"), std::string::npos);
    EXPECT_NE(rtf.find("\\red255\\green0\\blue0"), std::string::npos);
    EXPECT_EQ(rich->Editor().Lines(), (std::vector<std::string>{"Bold red", "plain"}));

    struct Copy {
        const char* name;
        std::unique_ptr<TFigure> figure;
    };
    // Two separate paths must give the same result: the record, which passes through bytes, and
    // Clone, which doesn't use the stream in this test.
    Copy copies[] = {{"read back", ReadBack(*rich, &drawing)}, {"clone", rich->Clone()}};
    for (Copy& c : copies) {
        SCOPED_TRACE(c.name);
        auto* copy = dynamic_cast<TRichText*>(c.figure.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->DocumentRtf(), rtf);
        EXPECT_FALSE(copy->ShowBorder);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(copy->GetPointAt(i), rich->GetPointAt(i));
        EXPECT_EQ(copy->RotationAngle(), rich->RotationAngle());
    }
    // The clone turns on about the same centre (a record does not keep it).
    EXPECT_EQ(static_cast<TRichText&>(*copies[1].figure).RotationCentre, rich->RotationCentre);
}

TEST_F(RichTextTest, WithoutADrawingTheDocumentIsKept)
{
    auto rich = TRichText::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                  {nullptr, true, nullptr});
    rich->LoadDocument(FormattedRtf);
    const std::string rtf = rich->DocumentRtf();
    // Saving and reading both run without a drawing, and the document must come back character for
    // character. Clone is held to the same rule.
    auto figure = ReadBack(*rich, nullptr);
    auto* back = dynamic_cast<TRichText*>(figure.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DocumentRtf(), rtf);
    auto clone = rich->Clone();
    EXPECT_EQ(static_cast<TRichText&>(*clone).DocumentRtf(), rtf);
    // Nothing to edit it in.
    EXPECT_EQ(rich->Edit(), 0);
}

TEST_F(RichTextTest, DamagedDocumentsFailTheRecord)
{
    auto rich = TRichText::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                  {nullptr, true, &drawing});
    struct Case {
        const char* name;
        std::string block;
        bool fails;
        std::vector<std::string> lines;
    };
    // The 5000 open braces exceed the nesting the reader accepts, and the whole record is then
    // refused with an exception instead of giving a figure with an empty document. Text without an
    // RTF header is no error: it becomes plain lines, and an empty block gives no lines.
    const Case cases[] = {
        {"nested too deeply", "{\\rtf1" + std::string(5000, '{') + "x", true, {}},
        {"plain text is text", "one\ntwo", false, {"one", "two"}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        // Just the rectangle's part is saved, so the hand-made block below is the one document in
        // the record.
        rich->TRectangle::SaveToStream(stream);
        WriteTaggedBlock(TRichText::tagDocument, stream, c.block.data(), int64_t(c.block.size()));
        stream.SetPosition(0);
        if (c.fails) {
            EXPECT_THROW(ReadFigure(stream, nullptr, &drawing, true), EFigureRecordError);
            continue;
        }
        auto figure = ReadFigure(stream, nullptr, &drawing, true);
        auto* back = dynamic_cast<TRichText*>(figure.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Editor().Lines(), c.lines);
    }
}

TEST_F(RichTextTest, EditReportsAChangeOnlyWhenTheEditorGaveTheDocumentBack)
{
    TRichText* rich = AddRichText(10, 60, 60, 20);
    rich->LoadDocument("before");
    auto shell = std::make_unique<FakeShell>();
    // The reference is taken before ownership moves to the shell services, since the test must go
    // on queuing answers. It is valid until the previous services are put back.
    FakeShell& fake = *shell;
    auto previous = SetShellServices(std::move(shell));

    // An empty answer stands for an editor left without a result: Edit returns 0 and the text
    // stays. A document returns 1 and replaces it.
    fake.richTexts.push_back(std::nullopt);
    EXPECT_EQ(rich->Edit(), 0);
    EXPECT_EQ(rich->Editor().Text(), "before");

    fake.richTexts.push_back(std::string(FormattedRtf));
    EXPECT_EQ(rich->Edit(), 1);
    EXPECT_EQ(rich->Editor().Lines(), (std::vector<std::string>{"Bold red", "plain"}));

    // An editor that gives back what cannot be read changes nothing.
    fake.richTexts.push_back("{\\rtf1" + std::string(5000, '{'));
    // Unreadable RTF counts as no change. The lines must still be those of the step before, so the
    // old document may not be cleared before the new one has been read.
    EXPECT_EQ(rich->Edit(), 0);
    EXPECT_EQ(rich->Editor().Lines(), (std::vector<std::string>{"Bold red", "plain"}));
    // The services are shared by the whole program, so they are restored for the tests that
    // follow. The fake is destroyed here.
    SetShellServices(std::move(previous));
}

TEST_F(RichTextTest, EditGoesThroughTheDialogsRichTextEditor)
{
    TRichText* rich = AddRichText(10, 60, 60, 20);
    rich->LoadDocument("first");
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& dialogs = *script;
    dialogs.AnswerText(TScriptedDialogs::dkRichText, "second");
    // The override owns the script from here to the end of the test, which keeps the dialogs
    // reference usable for the checks on the recorded calls.
    TDialogsOverride override(std::move(script));
    EXPECT_EQ(rich->Edit(), 1);
    EXPECT_EQ(rich->Editor().Text(), "second");
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].Kind, TScriptedDialogs::dkRichText);
    // The editor was given the document as RTF.
    EXPECT_EQ(dialogs.Calls()[0].Value.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(dialogs.Calls()[0].Value.find("first"), std::string::npos);
}

TEST_F(RichTextTest, TheEditorClosedByItsBoxKeepsTheEdit)
{
    TRichText* rich = AddRichText(10, 60, 60, 20);
    rich->LoadDocument(FormattedRtf);
    // The real editor window, through the platform shell services.
    auto previous = SetShellServices(nullptr);
    // Edit doesn't return until the window closes, so the test can't act on it directly. The timer
    // is started beforehand and fires inside the window's own event loop.
    auto timer = new QTimer;
    timer->setInterval(10);
    bool seen = false;
    QObject::connect(timer, &QTimer::timeout, [&] {
        // The window may not be up at the first tick. The handler then returns and tries again 10
        // ms later.
        auto* form = qobject_cast<TfrmRichEdit*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopped before the window is touched, so that the edit is made once even if events run
        // while it closes.
        timer->stop();
        seen = form->RichEdit->toPlainText() == "Bold red\nplain";
        QTextCursor cursor = form->RichEdit->textCursor();
        // The end of the document lies in the last paragraph, so the insertion turns "plain" into
        // "plain and more" and leaves the bold line alone.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(" and more");
        form->close();
    });
    timer->start();
    // Closing the window by its box keeps the edit, unlike the empty answer in the fake shell
    // test, so a change is reported.
    EXPECT_EQ(rich->Edit(), 1);
    delete timer;
    SetShellServices(std::move(previous));
    // Tells whether the window had opened with the figure's document. It is checked after the
    // services are restored, so a failure can't leave them switched.
    EXPECT_TRUE(seen);
    EXPECT_EQ(rich->Editor().Lines(), (std::vector<std::string>{"Bold red", "plain and more"}));
    EXPECT_NE(rich->DocumentRtf().find("\\b"), std::string::npos);
}

TEST_F(RichTextTest, DrawsTheDocumentIntoItsBox)
{
    TRichText* rich = AddRichText(10, 60, 60, 20);
    rich->LoadDocument(FormattedRtf);
    // Drawing renders the document into a metafile first and then places it in the box. At 50 by
    // 40 mm the metafile measures 50 × 4 + 1 = 201 by 40 × 4 + 1 = 161 units, with one unit
    // allowed for rounding.
    rich->Draw(drawing.engine, false);
    // The metafile: four units a millimetre of the box, and one more.
    EXPECT_NEAR(rich->Metafile().Width(), 201, 1);
    EXPECT_NEAR(rich->Metafile().Height(), 161, 1);
    TRect red;
    ASSERT_TRUE(RedBounds(red));
    // Inside the box (columns 40 to 240, rows 60 to 220), centred, near its top.
    EXPECT_GE(red.Left, 40);
    EXPECT_LE(red.Right, 240);
    EXPECT_GE(red.Top, 60);
    EXPECT_LE(red.Bottom, 120);
    // The middle of columns 40 and 240 is 140. The tolerance of 12 pixels leaves room for the
    // differing widths of the glyphs.
    EXPECT_NEAR((red.Left + red.Right) / 2.0, 140, 12);
    // No frame: the pixels round the box stay white.
    EXPECT_EQ(drawing.Pixel(40, 140), clWhite);
    EXPECT_EQ(drawing.Pixel(140, 219), clWhite);

    // Its hit region is the box.
    ASSERT_NE(rich->RgnHandle, 0u);
    // The point (35, 30) lies in the lower half of the box, below the text, and still hits
    // although the brush is clear. A plain rectangle with a clear brush isn't hit in its middle.
    // The second point is 5 mm to the right of the box.
    EXPECT_TRUE(rich->HitTest(35, 30));
    EXPECT_FALSE(rich->HitTest(65, 30));
}

TEST_F(RichTextTest, ATurnedBoxDrawsTheTextTurned)
{
    // 40 × 10 mm round (40, 45), turned a quarter about its centre: it then
    // spans x 35..45 and y 25..65 (columns 140..180, rows 40..200).
    TRichText* rich = AddRichText(20, 50, 60, 40);
    // Ten letters without a space form one long line, so its direction can be read from the shape
    // of the red bounds.
    rich->LoadDocument(
        "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\pard\\cf1\\fs28 XXXXXXXXXX\\par}");
    rich->Rotate(DoublePoint(40, 45), std::numbers::pi / 2);
    rich->Draw(drawing.engine, false);
    TRect red;
    ASSERT_TRUE(RedBounds(red));
    // The limits are one pixel wider than the turned box on each side, to allow for rounding when
    // the picture is placed into its corners. Text drawn unturned would spread beyond columns 140
    // to 180.
    EXPECT_GE(red.Left, 139);
    EXPECT_LE(red.Right, 181);
    EXPECT_GE(red.Top, 39);
    EXPECT_LE(red.Bottom, 201);
    // Taller than wide: the line runs up the page.
    EXPECT_GT(red.Bottom - red.Top, 2 * (red.Right - red.Left));
}

} // namespace
} // namespace orvane::test
