// Files, exports, printing and the clipboard through the host functions:
// saving and loading (and what a failure leaves), pictures written and read
// back, handles given to the caller, printing into PDF files and into the
// test printer, the clipboard, and the component's own file commands with
// their questions and dialogs answered by the test.

#include "QvDocFixture.h"

#include "formats/Formats.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Handles.h"
#include "platform/Metafile.h"
#include "platform/Printer.h"
#include "support/RecordingDxf.h"
#include "support/ScriptedDrawingDialogs.h"
#include "support/TestPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

namespace orvane::test {
namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so a comparison
// of two results means something only once one of them is known to hold bytes.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts page objects by searching the raw bytes, and gives -1 for a file that cannot be opened or
// does not start as a PDF, which fails the callers' checks as a wrong count would.
int PdfPages(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The character after "/Page" is part of each pattern so that the page tree's own "/Type
    // /Pages" entry is not counted: a file with one page has both entries and must give 1, not 2.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/")
               + bytes.count("/Type /Page>>") + bytes.count("/Type /Page "));
}

class QvFiles : public QvDoc {
protected:
    // A small drawing: two lines and a circle.
    void Sample()
    {
        // Three figures, all on layer 0. Tests below rely on that number: pasting a copy of all of
        // them gives 6, and adding a line before a save gives 4 on loading.
        Line(10, 10, 60, 10);
        Line(10, 20, 60, 40);
        qvDrawCircle(0, 100, 100, 20, 2, 0, clBlue, 1, clYellow, 0);
    }
    // The Qt printer writing PDF at A4, no margins, put in force.
    void UsePdf(const QString& pdf)
    {
        auto printer = std::make_unique<TQtPrinter>();
        // Taken while this function still owns the printer. The settings go in through this
        // reference before the move below, after which the local pointer is null.
        QPrinter& qt = *printer->QtPrinter();
        qt.setOutputFormat(QPrinter::PdfFormat);
        qt.setResolution(100);
        qt.setPageSize(QPageSize(QPageSize::A4));
        qt.setPageOrientation(QPageLayout::Portrait);
        qt.setPageMargins(QMarginsF(0, 0, 0, 0));
        qt.setOutputFileName(pdf);
        // Ends the old override before the new one is built. A plain assignment would build the
        // new one first and destroy the old one last, so the two would overlap and end in the
        // wrong order.
        printerInForce.reset();
        printerInForce = std::make_unique<TPrinterOverride>(std::move(printer));
    }
    // Puts a recording printer in force and returns it, so that a test can look at its jobs. The
    // override owns it, so the reference must not be used after another printer is put in force.
    TTestPrinter& UseTestPrinter()
    {
        auto printer = std::make_unique<TTestPrinter>(TTestPrinter::A4(100));
        // The raw pointer has to be read before the move, which leaves the unique pointer null.
        TTestPrinter* raw = printer.get();
        printerInForce.reset();
        printerInForce = std::make_unique<TPrinterOverride>(std::move(printer));
        return *raw;
    }

    // Empty until a test calls one of the two functions above. Being a member of the derived
    // class, it is destroyed before the base fixture's own members.
    std::unique_ptr<TPrinterOverride> printerInForce;
    // In force for every test of this fixture. It answers the file and printer dialogs, while
    // message boxes go through the base fixture's separate script.
    TDrawingDialogsOverride fileDialogs;
};

TEST_F(QvFiles, TheFirstValueOfSaveToFileChangesNothing)
{
    Sample();
    const std::string a = Path("a.qvd"), b = Path("b.qvd");
    qvSaveToFile(0, a.c_str());
    qvSaveToFile(7, b.c_str());
    const std::vector<uint8_t> bytesA = ReadAll(a);
    // Without this, two saves that both wrote nothing would compare as equal, since a missing file
    // reads as empty.
    ASSERT_FALSE(bytesA.empty());
    EXPECT_EQ(bytesA, ReadAll(b));
    EXPECT_FALSE(D().Updated);
    EXPECT_EQ(D().Model().UndoStepCount(), 0) << "saving empties the undo list";
}

TEST_F(QvFiles, SavedDrawingLoadsBackWithoutTakingItsName)
{
    Sample();
    qvNewLayer("Top");
    Line(0, 0, 5, 5, 1);
    // Taken before the save and compared after the load, so both the kinds of figures and their
    // order have to come back.
    const std::vector<std::string> classes = ClassNames();
    const std::string file = Path("round.qvd");
    qvSaveToFile(0, file.c_str());

    D().SetActiveFile("Drawing7");
    int nameChanges = 0;
    D().SetOnFileNameChange([&](QObject*) { ++nameChanges; });
    // Set back to zero so that a call made while the handler is being installed does not count.
    // From here on, neither the clearing nor the load may report a new name.
    nameChanges = 0;
    qvClear(0);
    // Removes "Top" from the open drawing, so finding it as layer 1 after the load shows that it
    // came from the file.
    qvDeleteAllUserLayers();
    qvLoadFromFile(file.c_str());
    EXPECT_EQ(ClassNames(), classes);
    EXPECT_EQ(qvGetLayerNbr("Top"), 1);
    EXPECT_EQ(D().ActiveFile(), "Drawing7");
    EXPECT_EQ(nameChanges, 0);
    EXPECT_FALSE(D().Updated);
}

TEST_F(QvFiles, AFailedSaveKeepsTheOldFileAndTheUndoList)
{
    Sample();
    const std::string file = Path("kept.qvd");
    qvSaveToFile(0, file.c_str());
    const std::vector<uint8_t> before = ReadAll(file);
    // The save before this emptied the undo list, so this line is its single step. A failed save
    // must leave that 1 and the changed mark in place, where a successful one would clear both.
    Line(0, 0, 1, 1);
    ASSERT_EQ(D().Model().UndoStepCount(), 1);

    // A folder that is not there.
    const std::string nowhere = Path("no/such/folder/x.qvd");
    qvSaveToFile(0, nowhere.c_str());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(nowhere)));
    EXPECT_EQ(D().Model().UndoStepCount(), 1);
    EXPECT_TRUE(D().Updated);

    // Root passes over permission bits, so the save below would succeed. The skip leaves the test
    // here, with the missing folder already checked.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: a read-only folder does not stop the save";
    // Taking away a folder's write permission stops files from being created or renamed in it, but
    // not an existing writable file from being overwritten in place. The save is therefore
    // expected to fail at making a new file beside the old one.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qvSaveToFile(0, file.c_str());
    // Given back before any check runs, so that the files in the folder can be deleted again
    // whatever the checks find.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(D().Model().UndoStepCount(), 1);
    EXPECT_TRUE(D().Updated);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST_F(QvFiles, AFailedLoadLeavesTheOpenDrawingAsItWas)
{
    Sample();
    const std::vector<std::string> classes = ClassNames();
    const std::string bad = Path("bad.qvd");
    // The stream is a temporary, closed at the end of this statement, so the words are on disk
    // before the load reads them.
    std::ofstream(bad, std::ios::binary) << "no drawing here, only words";
    // The answer has to be waiting before the load, because the message comes up inside that call.
    dialogs->AnswerMessage(IDOK);
    qvLoadFromFile(bad.c_str());
    EXPECT_EQ(ClassNames(), classes);
    // Stops the test if no message came, since the next line reads the first entry.
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Text, SNotValidStream);

    // For a file that is not there, only the untouched drawing is checked.
    qvLoadFromFile(Path("missing.qvd").c_str());
    EXPECT_EQ(ClassNames(), classes);
}

TEST_F(QvFiles, PicturesWrittenToFilesReadBack)
{
    Sample();
    const std::string emf = Path("page.emf"), bmp = Path("page.bmp");
    qvExportAsWmf(emf.c_str());
    TMetafile metafile;
    metafile.LoadFromFile(emf);
    EXPECT_GT(metafile.Records().size(), 2u);

    qvSaveAsBitmap(bmp.c_str());
    const QImage image = ReadBmpImage(ReadAll(bmp));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
    EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2).isValid(), false);
}

TEST_F(QvFiles, DxfExportWritesTheFigures)
{
    // Stays in force to the end of the test, so it covers the import as well as the export.
    TFormatOverride writer{DxfFileFormat()};
    Sample();
    const std::string file = Path("out.dxf");
    qvExportAsDxf(file.c_str());
    const std::vector<uint8_t> bytes = ReadAll(file);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("ENTITIES"), std::string::npos);
    EXPECT_NE(text.find("EOF"), std::string::npos);

    // It reads back through the import.
    qvClear(0);
    qvImportDXF(file.c_str(), 0, 0);
    EXPECT_GT(D().FigureCount(), 0);
}

// A DXF file that is not there, or cannot be read (a folder of that name):
// nothing comes in by any route. The host function shows nothing (a caller
// may import a folder of files in a loop); the program's own routes (File >
// Import, a drop, the typed IMPORT) tell the user once, naming the file.
TEST_F(QvFiles, AnUnreadableDxfIsToldOnlyOnTheProgramsOwnRoutes)
{
    TFormatOverride importer{DxfFileFormat()};
    // A folder passes a check that the name exists but cannot be read as a file, so it reaches a
    // different failure from the missing name.
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.dxf"));
    D().SetAcceptFiles(dfsAutomatic);
    // One way into the import. The flag says whether that way must show a message, and so whether
    // an answer has to be prepared for it.
    struct Route {
        const char* name;
        bool tells;
        std::function<void(const std::string&)> import;
    };
    const Route routes[] = {
        {"qvImportDXF", false, [](const std::string& f) { qvImportDXF(f.c_str(), 0, 0); }},
        {"qvImportDXF, a layer per DXF layer", false,
         [](const std::string& f) { qvImportDXF(f.c_str(), 1, 1); }},
        {"File > Import", true,
         [&](const std::string& f) {
             // The file dialog's answer is prepared inside the route, as this is the one route
             // that opens that dialog. The message answer is prepared by the loop.
             fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, f, 2);
             qvcImportDxf();
         }},
        {"a drop", true,
         [&](const std::string& f) {
             D().DropFiles({f}, TPoint{50, 50});
         }},
        {"IMPORT typed", true, [&](const std::string& f) { D().ExecuteVerbalCommand("IMPORT " + f); }},
    };
    // One figure on the one layer, so that a failed import which added or removed anything would
    // show in the counts.
    Line(1, 1, 5, 5);
    for (const std::string& file : {Path("missing.dxf"), Path("folder.dxf")}) {
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(route.name) + ", " + file);
            // The list of calls grows through the whole loop, so each run is measured against its
            // own start. Each file adds three messages, from the last three routes: 3 after the
            // first file and 6 after the second.
            const size_t before = dialogs->Calls().size();
            if (route.tells)
                dialogs->AnswerMessage(IDOK);
            route.import(file);
            EXPECT_EQ(D().FigureCount(), 1);
            EXPECT_EQ(D().LayerCount(), 1);
            ASSERT_EQ(dialogs->Calls().size(), before + (route.tells ? 1 : 0));
            if (route.tells) {
                EXPECT_NE(dialogs->Calls().back().Text.find(file), std::string::npos)
                    << dialogs->Calls().back().Text;
            }
        }
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
}

TEST_F(QvFiles, HandlesGivenToTheCaller)
{
    EXPECT_EQ(qvSelectionAsMetaFile(), 0) << "nothing selected";
    Sample();
    // Figures exist now but none is selected, so the 0 no longer comes from an empty drawing.
    EXPECT_EQ(qvSelectionAsMetaFile(), 0);
    qvSelectAll(0);
    const int32_t selection = qvSelectionAsMetaFile();
    const int32_t drawing = qvDrawingAsMetaFile();
    const int32_t figure = qvFigureAsMetaFile(qvGetSelectedHandle(0));
    const int32_t preview = qvCreatePreviewBitmapHandle();
    const int32_t bitmap = qvSelectionAsBmpHandle(72);
    // A handle that is not 0 could still name the wrong kind of object, so each is looked up by
    // type: three metafiles here and two bitmaps below.
    for (int32_t metafile : {selection, drawing, figure})
        EXPECT_NE(HandleRegistry::Find<TMetafile>(THandle(metafile)), nullptr) << metafile;
    for (int32_t picture : {preview, bitmap})
        EXPECT_NE(HandleRegistry::Find<TBitmap>(THandle(picture)), nullptr) << picture;
    // A handle that belongs to no figure, and 0, both give no metafile.
    EXPECT_EQ(qvFigureAsMetaFile(0x7FFFFFF0), 0);
    EXPECT_EQ(qvFigureAsMetaFile(0), 0);
    // The caller owns what these functions return and has to release each handle. A true result
    // shows that the handle was still held for the caller.
    for (int32_t h : {selection, drawing, figure, preview, bitmap})
        EXPECT_TRUE(OwnedHandles::Release(THandle(h)));
}

TEST_F(QvFiles, ASelectionBeyondEveryScaleGivesNoPicture)
{
    // A selection as long as no pixel budget holds at any scale: no bitmap
    // (rather than one of billions of pixels), and the drawing goes on.
    struct Case {
        double x2, y2;
    };
    // The first two lines are flat in one direction, so their width times height is 0 however long
    // they are. For the third the product would be 1e600, which is beyond a double and becomes
    // infinity.
    for (Case c : {Case{1e300, 0}, Case{0, 1e300}, Case{1e300, 1e300}}) {
        qvClear(0);
        qvLine(0, 0, 0, c.x2, c.y2, 1, 0, 0, 0, 0);
        qvSelectAll(0);
        // Makes sure the line really is selected, since otherwise a 0 below could come from an
        // empty selection and not from the size.
        ASSERT_NE(qvGetSelectedHandle(0), 0);
        EXPECT_EQ(qvSelectionAsBmpHandle(96), 0) << c.x2 << ", " << c.y2;
    }
    // An ordinary selection still gives its picture.
    qvClear(0);
    qvLine(0, 0, 0, 50, 5, 1, 0, 0, 0, 0);
    qvSelectAll(0);
    const int32_t picture = qvSelectionAsBmpHandle(96);
    EXPECT_NE(picture, 0);
    OwnedHandles::Release(THandle(picture));
}

TEST_F(QvFiles, DrawingIntoTheCallersCanvas)
{
    Line(0, 0, 50, 50);
    // A thick pen leaves well over the 20 dark pixels asked for below, so the check does not hang
    // on exact scaling or on how the line's edges are drawn.
    D().FigureAt(0)->PenWidth = 5;
    TBitmap target(300, 300);
    target.Fill(clWhite);
    // Registers a pointer to a canvas that the local bitmap owns. The handle must be unregistered
    // while the bitmap still exists, and it is not released like the owned handles above.
    const THandle dc = HandleRegistry::Add<TCanvas>(&target.Canvas());
    qvDrawToDC(int32_t(dc), 0, 0, 1);
    int dark = 0;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            dark += target.Pixel(x, y) != clWhite;
    EXPECT_GT(dark, 20);

    TBitmap stretched(120, 160);
    stretched.Fill(clWhite);
    const THandle dc2 = HandleRegistry::Add<TCanvas>(&stretched.Canvas());
    qvStretchToDC(int32_t(dc2), 0, 0, 120, 160);
    qvDrawToDC(0x7FFFFFF0, 0, 0, 1); // no canvas: nothing
    HandleRegistry::Unregister(dc);
    HandleRegistry::Unregister(dc2);
}

TEST_F(QvFiles, ClearByLayer)
{
    qvNewLayer("Top");
    Line(0, 0, 1, 1, 0);
    Line(0, 0, 1, 1, 1);
    int beforeClear = 0;
    D().OnBeforeClear = [&](QObject*) { ++beforeClear; };
    // One of the two figures goes and the other stays. Even this partial clear calls the handler
    // once and leaves no undo step.
    qvClear(1);
    EXPECT_EQ(D().FigureCount(), 1);
    EXPECT_EQ(beforeClear, 1);
    EXPECT_EQ(D().Model().UndoStepCount(), 0);
    qvClear(0);
    EXPECT_EQ(D().FigureCount(), 0);
}

TEST_F(QvFiles, PrintingIntoPdfInOnePieceAndInTiles)
{
    Sample();
    const QString pdf = folder.filePath("one.pdf");
    UsePdf(pdf);
    qvPrintDrawing("Orvane");
    // Read while the printer is still in force, so the print call must have finished the PDF file
    // before it returned.
    EXPECT_EQ(PdfPages(pdf), 1);

    const QString tiles = folder.filePath("tiles.pdf");
    UsePdf(tiles);
    // The drawing area is made larger than the 150 by 150 tile in both directions, so that one
    // tile cannot hold it.
    D().SetWorkWidth(400);
    D().SetWorkHeight(250);
    qvPrintByTiling("Tiles", 150, 150);
    EXPECT_GT(PdfPages(tiles), 1);

    const QString wmf = folder.filePath("wmf.pdf");
    UsePdf(wmf);
    qvPrintDrawingAsWmf("Metafile");
    EXPECT_GE(PdfPages(wmf), 1);
}

TEST_F(QvFiles, PrintJobsByHand)
{
    Sample();
    TTestPrinter& printer = UseTestPrinter();
    qvPrnStartJob("Jobs");
    qvPrnDoJob(0);
    // Each call between start and end adds one sheet to the same job, so these two calls give one
    // job with two sheets.
    qvPrnDoJob(0x101);
    qvPrnEndJob();
    ASSERT_EQ(printer.Jobs.size(), 1u);
    EXPECT_EQ(printer.Jobs[0].Title, "Jobs");
    EXPECT_EQ(printer.Jobs[0].Sheets.size(), 2u);
    EXPECT_TRUE(printer.Jobs[0].Ended);

    qvPrnStartJob("Dropped");
    qvPrnDoJob(0);
    qvPrnAbortJob();
    // An aborted job stays in the list, marked as aborted, so the count is now 2. The calls below
    // must neither add a third job nor fail.
    ASSERT_EQ(printer.Jobs.size(), 2u);
    EXPECT_TRUE(printer.Jobs[1].Aborted);
    // Without an open job these do nothing.
    qvPrnDoJob(1);
    qvPrnEndJob();
    EXPECT_EQ(printer.Jobs.size(), 2u);
}

TEST_F(QvFiles, ClipboardCopyCutAndPaste)
{
    Sample();
    qvCopyToClipBoard(); // nothing selected: nothing copied
    qvSelectAll(0);
    qvCopyToClipBoard();
    qvPasteFromClipBoard(0);
    // The three figures of the sample and their three copies. The first copy call, made with
    // nothing selected, added nothing to this.
    EXPECT_EQ(D().FigureCount(), 6);
    // Clears whatever the paste left selected, so that the cut takes only the figure chosen next
    // and the count falls from 6 to 5.
    qvDeselectAll(0);
    qvSelectFigure(int32_t(D().FigureAt(0)->UserHandle()));
    qvCutToClipBoard();
    EXPECT_EQ(D().FigureCount(), 5);
    qvNewLayer("Top");
    qvPasteFromClipBoard(1);
    ASSERT_EQ(D().FigureCount(), 6);
    // Pasted figures go to the end of the list, so the sixth is at index 5. It was cut from layer
    // 0, and the 1 given to the paste moves it to "Top".
    EXPECT_EQ(D().Model().IndexOfLayer(D().FigureAt(5)->Layer), 1);
    // A layer number outside the layers keeps the layer each figure names.
    qvPasteFromClipBoard(9);
    ASSERT_EQ(D().FigureCount(), 7);
    EXPECT_EQ(D().Model().IndexOfLayer(D().FigureAt(6)->Layer), 0);
}

TEST_F(QvFiles, NewDrawingAsksFirstAndCancelChangesNothing)
{
    Sample();
    ASSERT_TRUE(D().Updated);
    dialogs->AnswerMessage(IDCANCEL);
    EXPECT_FALSE(qvcNewDrawing());
    EXPECT_EQ(D().FigureCount(), 3);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    // The mask leaves just the bits that choose the buttons, so an icon or default button in the
    // flags does not disturb the comparison.
    EXPECT_EQ(dialogs->Calls()[0].Flags & MB_TYPEMASK, uint32_t(MB_YESNOCANCEL));

    // No means going on without saving: the command returns true and the drawing is empty and
    // unnamed, where Cancel returned false and kept all three figures.
    dialogs->AnswerMessage(IDNO);
    EXPECT_TRUE(qvcNewDrawing());
    EXPECT_EQ(D().FigureCount(), 0);
    EXPECT_TRUE(D().IsUnNamed());
}

TEST_F(QvFiles, OpenSaveAndSaveAsCommandsThroughTheirDialogs)
{
    Sample();
    const std::string file = Path("named.qvd");
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, file);
    qvcSaveAsDrawing();
    EXPECT_EQ(D().ActiveFile(), file);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file)));

    // Named now: saving asks nothing.
    Line(0, 0, 3, 3);
    qvcSaveDrawing();
    // The one call is the earlier save dialog, so the plain save opened none.
    EXPECT_EQ(fileDialogs->Calls().size(), 1u);
    EXPECT_FALSE(D().Updated);

    // Opening a file by name takes its name and tells so.
    qvcNewDrawing();
    int nameChanges = 0;
    D().SetOnFileNameChange([&](QObject*) { ++nameChanges; });
    nameChanges = 0;
    qvcOpenDrawingFile(file.c_str());
    EXPECT_EQ(D().FigureCount(), 4);
    EXPECT_EQ(D().ActiveFile(), file);
    // Unlike the host function that loads a file and keeps the drawing's name, this command takes
    // the file's name and reports it exactly once.
    EXPECT_EQ(nameChanges, 1);

    // The open dialog, cancelled, then answered.
    qvcNewDrawing();
    fileDialogs->AnswerCancel(TScriptedDrawingDialogs::ddOpen);
    qvcOpenDrawing();
    EXPECT_EQ(D().FigureCount(), 0);
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, file);
    qvcOpenDrawing();
    EXPECT_EQ(D().FigureCount(), 4);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(QvFiles, PrintCommandsAskForThePrinterFirst)
{
    Sample();
    TTestPrinter& printer = UseTestPrinter();
    // Each print command opens the printer dialog once, so each gets its own answer, prepared just
    // before it. The cancelled one leaves no job and the three accepted ones leave one job each, 3
    // in all.
    fileDialogs->AnswerCancel(TScriptedDrawingDialogs::ddPrint);
    qvcPrintDrawing();
    EXPECT_TRUE(printer.Jobs.empty());
    fileDialogs->AnswerOk(TScriptedDrawingDialogs::ddPrint);
    qvcPrintDrawing();
    fileDialogs->AnswerOk(TScriptedDrawingDialogs::ddPrint);
    qvcPrintDrawingAsWmf();
    fileDialogs->AnswerOk(TScriptedDrawingDialogs::ddPrint);
    qvcTestPrinter();
    EXPECT_EQ(printer.Jobs.size(), 3u);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
}

TEST_F(QvFiles, ExportAndImportCommandsThroughTheirDialogs)
{
    TFormatOverride dxf{DxfFileFormat()};
    Sample();
    const std::string picture = Path("export");
    // The name has no extension, and the picture is then read from "export.bmp", so the command
    // has to add the extension for the chosen type itself.
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, picture, 2);
    qvcExportAs();
    EXPECT_FALSE(ReadBmpImage(ReadAll(picture + ".bmp")).isNull());
    const std::string dxfFile = Path("export.dxf");
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, dxfFile, 3);
    qvcExportAs();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dxfFile)));

    // Empties the drawing first, so that any figure counted below must have come from the exported
    // file.
    qvClear(0);
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, dxfFile, 2);
    qvcImportDxf();
    EXPECT_GT(D().FigureCount(), 0);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
}

TEST_F(QvFiles, PrintPreviewShowsTheFormUntilClosed)
{
    Sample();
    UseTestPrinter();
    bool shown = false;
    // Must be queued before the preview opens, because that call does not return while the form is
    // up. The timer fires in the form's own event loop and closes it, which lets the call return.
    // With no modal form at that moment, the flag stays false and the test fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* form = QApplication::activeModalWidget()) {
            shown = true;
            form->close();
        }
    });
    qvPrintPreview();
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace orvane::test
