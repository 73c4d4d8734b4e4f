/*
 * Runs DoPaintVerb from end to end against a drawing held in memory, without a real host or a
 * modal window. FakeCalls builds the table of host functions, whose lambdas capture nothing and
 * reach the running test's TFakeHost through the global fake pointer. TScriptedRun stands where
 * the editor dialog would be: it opens a real TPaintEditor, lets the test change it and finishes
 * with a chosen result. The tests then compare the host's log, which records saves, loads, inserts
 * and stream writes in call order, and the figures left behind.
 */
#include "plugins/tintory/LayerStream.h"
#include "plugins/tintory/PaintEditor.h"
#include "plugins/tintory/PaintVerb.h"

#include "PaintImages.h"
#include "platform/BmpFile.h"
#include "platform/Stream.h"
#include "support/ScriptedDialogs.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace orvane::paint {
namespace {

using namespace test;

// A drawing as the host functions show it: selected figures with their
// class names, bitmaps and custom streams, and a log of what was written.
struct TFakeHost {
    struct TFigure {
        std::string Class;
        QImage Bitmap;
        std::vector<uint8_t> Stream;
    };
    // Keyed by handle. Several callbacks use at(), so a handle that is not in the map throws there
    // instead of creating an empty figure.
    std::map<int32_t, TFigure> Figures;
    std::vector<int32_t> Selection;
    std::vector<std::string> Log;
    // A copy, so the pointer given out does not point into the figure's own vector, which
    // SetFigureCustomStream clears. The next non-empty read overwrites it.
    std::vector<uint8_t> Returned; // the block handed out by GetFigureCustomStream
    // Starts above the handles the tests choose themselves (0, 5, 7, 9), so the first inserted
    // figure is 100.
    int32_t NextHandle = 100;
    // When false, a save is still logged and its path kept, but no file appears.
    bool WriteBitmaps = true;
    // Path of the latest save request; stays empty while no figure has been saved, since inserts
    // and loads do not set it.
    std::string LastFile;
};
// Set by SetUp and null again after TearDown, so the callbacks work only while a fixture is
// active.
TFakeHost* fake = nullptr;

THostCalls FakeCalls()
{
    THostCalls h;
    h.GetPropSelectedCount = [] { return int32_t(fake->Selection.size()); };
    // An index outside the selection gives 0, the handle that stands for no figure.
    h.GetSelectedHandle = [](int32_t i) {
        return i >= 0 && size_t(i) < fake->Selection.size() ? fake->Selection[size_t(i)] : 0;
    };
    // The pointer returned goes into the map entry, so it holds while that figure and its class
    // name stay unchanged.
    h.FigureGetClass = [](int32_t f) {
        auto it = fake->Figures.find(f);
        return it == fake->Figures.end() ? "" : it->second.Class.c_str();
    };
    h.FigureSaveBitmapToFile = [](int32_t f, const char* file) {
        fake->Log.push_back("save " + std::to_string(f));
        fake->LastFile = file;
        if (fake->WriteBitmaps)
            SaveBmpImageFile(fake->Figures.at(f).Bitmap, file, 24);
    };
    h.GetFigureCustomStream = [](int32_t f, int32_t* size) -> const void* {
        *size = 0;
        // The size was set to 0 first, so a figure without a stream gives null together with a
        // length of 0.
        auto& s = fake->Figures.at(f).Stream;
        if (s.empty())
            return nullptr;
        fake->Returned = s;
        *size = int32_t(s.size());
        return fake->Returned.data();
    };
    h.InsertBitmap = [](int32_t layer, double x, double y, const char* file, int32_t transparent, int32_t select) {
        // std::to_string writes a double with six decimals, which is why the expected log reads
        // 0.000000.
        fake->Log.push_back("insert " + std::to_string(layer) + " " + std::to_string(x) + " " + std::to_string(y)
                            + " " + std::to_string(transparent) + " " + std::to_string(select));
        const int32_t h = fake->NextHandle++;
        // The picture is read during the call, so the new figure no longer needs the file once the
        // exchange folder is removed.
        fake->Figures[h] = {"TBMPObject", LoadBmpImageFile(file), {}};
        return h;
    };
    h.FigureLoadBitmapFromFile = [](int32_t f, const char* file) {
        fake->Log.push_back("load " + std::to_string(f));
        fake->Figures.at(f).Bitmap = LoadBmpImageFile(file);
    };
    h.SetFigureCustomStream = [](int32_t f, int32_t size, const void* data) {
        fake->Log.push_back("stream " + std::to_string(f) + " " + std::to_string(size));
        auto& s = fake->Figures.at(f).Stream;
        s.clear();
        // With size 0 the data pointer is not touched and the stream just ends up empty, which the
        // log shows as "stream 7 0".
        if (size > 0)
            s.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    };
    return h;
}

// An editor run without the modal loop: Open, then Act, then OK or Cancel.
struct TScriptedRun {
    std::function<void(TPaintEditor&)> Act;
    // Handed to Finish: 1 is OK, 2 is Cancel.
    int Result = 1;
    int Runs = 0;
    std::string Folder; // the exchange file's folder while the editor was open
    unsigned FolderMode = 0;

    // The returned function captures this, so the TScriptedRun must outlive the DoPaintVerb call
    // it is passed to.
    TEditorRun Runner()
    {
        return [this](QImage& bitmap, TStream* stream) {
            ++Runs;
            // The folder has to be looked at here, while the editor is open; it is gone once
            // DoPaintVerb returns.
            Folder = QFileInfo(QString::fromStdString(fake->LastFile)).absolutePath().toStdString();
            struct stat st {};
            // Without a saved file there is no folder to ask about and FolderMode stays 0. The
            // mask drops the file type bits and keeps the permissions.
            if (!fake->LastFile.empty() && stat(Folder.c_str(), &st) == 0)
                FolderMode = st.st_mode & 0777;
            TPaintEditor editor;
            editor.Open(bitmap, stream);
            if (Act)
                Act(editor);
            return EditResultOf(editor, editor.Finish(Result, bitmap));
        };
    }
};

// Gives each test an empty drawing and replaces the message dialogs with scripted ones. The
// override owns the dialogs object; the raw pointer beside it is for queuing answers and counting
// calls.
class PaintVerbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &host;
        auto d = std::make_unique<orvane::test::TScriptedDialogs>();
        // Taken before the move, which leaves d null.
        dialogs = d.get();
        guard = std::make_unique<TDialogsOverride>(std::move(d));
    }
    void TearDown() override
    {
        // Destroys the override, after which the dialogs pointer must not be used.
        guard.reset();
        fake = nullptr;
    }
    TFakeHost host;
    orvane::test::TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> guard;
};

// The line figure is passed over and the class name matches in any letter case, so figure 7 wins
// over 9.
TEST_F(PaintVerbTest, EditsTheFirstBitmapFigureInSelectionOrder)
{
    host.Figures[5] = {"TLineObject", {}, {}};
    host.Figures[7] = {"tbmpobject", Solid(20, 10, {1, 2, 3}), {}};
    host.Figures[9] = {"TBMPObject", Solid(5, 5, {9, 9, 9}), {}};
    host.Selection = {5, 7, 9};
    TScriptedRun run;
    run.Act = [](TPaintEditor& e) {
        ASSERT_EQ(e.Layers().Count(), 1);
        EXPECT_EQ(e.Layers().At(0).Name, "BackGround");
        EXPECT_EQ(e.Layers().Width(), 20);
        // A fully see-through layer adds nothing, so the picture written back must be plain white
        // and not the original (1, 2, 3).
        e.Layers().At(0).Opacity = 0;
    };
    DoPaintVerb(0, FakeCalls(), run.Runner());
    EXPECT_EQ(host.Log, (std::vector<std::string>{"save 7", "load 7", "stream 7 0"}));
    EXPECT_EQ(At(host.Figures[7].Bitmap, 3, 3), (Bgr{255, 255, 255}));
    EXPECT_EQ(At(host.Figures[9].Bitmap, 3, 3), (Bgr{9, 9, 9}));
}

// The run count matters most here: with nothing selected, verb 0 would open the editor on a new
// canvas.
TEST_F(PaintVerbTest, OtherVerbIndexesDoNothing)
{
    TScriptedRun run;
    DoPaintVerb(1, FakeCalls(), run.Runner());
    DoPaintVerb(-1, FakeCalls(), run.Runner());
    EXPECT_EQ(run.Runs, 0);
    EXPECT_TRUE(host.Log.empty());
}

// The one save is how the picture reaches the editor, so it comes before the result is known. No
// load or stream call may follow it.
TEST_F(PaintVerbTest, CancelWritesNothing)
{
    host.Figures[7] = {"TBMPObject", Solid(20, 10, {1, 2, 3}), {1, 2, 3}};
    host.Selection = {7};
    TScriptedRun run;
    run.Result = 2;
    DoPaintVerb(0, FakeCalls(), run.Runner());
    EXPECT_EQ(host.Log, (std::vector<std::string>{"save 7"}));
    EXPECT_EQ(host.Figures[7].Stream, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(PaintVerbTest, TwoLayersAreKeptAndComeBackOnTheNextRun)
{
    host.Figures[7] = {"TBMPObject", Solid(40, 30, {200, 200, 200}), {}};
    host.Selection = {7};
    TScriptedRun first;
    first.Act = [](TPaintEditor& e) {
        // The new layer goes on top at index 0 and pushes BackGround to index 1. At (30, 20) its
        // 10 x 10 pixels end exactly at the 40 x 30 canvas corner, and the name holds a two-byte
        // UTF-8 letter.
        TPaintLayer& a = e.Layers().AddLayer(Solid(10, 10, {0, 0, 255}), "A \xc3\xa9", 30, 20);
        a.Opacity = 50;
        a.Transparent = true;
        e.Layers().At(1).Visible = false;
    };
    DoPaintVerb(0, FakeCalls(), first.Runner());
    ASSERT_FALSE(host.Figures[7].Stream.empty());
    EXPECT_EQ(host.Log.back(), "stream 7 " + std::to_string(host.Figures[7].Stream.size()));

    TScriptedRun second;
    // Cancelled, because this run is there to read the layers back.
    second.Result = 2;
    second.Act = [](TPaintEditor& e) {
        ASSERT_EQ(e.Layers().Count(), 2);
        const TPaintLayer& a = e.Layers().At(0);
        EXPECT_EQ(a.Name, "A \xc3\xa9");
        EXPECT_EQ(a.Left(), 30);
        EXPECT_EQ(a.Top(), 20);
        EXPECT_EQ(a.Opacity, 50);
        EXPECT_TRUE(a.Transparent);
        EXPECT_TRUE(a.Visible);
        EXPECT_EQ(e.Layers().At(1).Name, "BackGround");
        EXPECT_FALSE(e.Layers().At(1).Visible);
    };
    DoPaintVerb(0, FakeCalls(), second.Runner());
    EXPECT_EQ(second.Runs, 1);
}

// A single layer needs no stream beside the bitmap. If the old one stayed, the next run would
// bring back the two layers that were flattened.
TEST_F(PaintVerbTest, OneLayerClearsAStreamTheFigureHad)
{
    TLayerStack two(10, 10);
    two.AddLayer(Solid(10, 10, {1, 1, 1}), "x", 0, 0);
    two.AddLayer(Solid(10, 10, {2, 2, 2}), "y", 0, 0);
    TMemoryStream bytes;
    SaveLayers(bytes, two);
    host.Figures[7] = {"TBMPObject", Solid(10, 10, {0, 0, 0}), {bytes.Bytes().begin(), bytes.Bytes().end()}};
    host.Selection = {7};
    TScriptedRun run;
    run.Act = [](TPaintEditor& e) { e.FlattenImage(); };
    DoPaintVerb(0, FakeCalls(), run.Runner());
    EXPECT_EQ(host.Log.back(), "stream 7 0");
    EXPECT_TRUE(host.Figures[7].Stream.empty());
}

TEST_F(PaintVerbTest, WithoutSelectionANewFigureIsInsertedAtTheOriginSelected)
{
    TScriptedRun run;
    run.Act = [](TPaintEditor& e) {
        EXPECT_EQ(e.Layers().Count(), 1); // a new canvas, one white layer
        e.Layers().AddLayer(NewPaintImage(500, 500), "one", 0, 0);
        e.Layers().AddLayer(Solid(5, 5, {0, 0, 0}), "two", 0, 0);
    };
    DoPaintVerb(0, FakeCalls(), run.Runner());
    ASSERT_EQ(host.Log.size(), 2u);
    EXPECT_EQ(host.Log[0], "insert 0 0.000000 0.000000 0 1");
    // Only the start is compared, as the byte count depends on the layer data. 100 is the handle
    // the insert returned.
    EXPECT_EQ(host.Log[1].rfind("stream 100 ", 0), 0u);
    EXPECT_EQ(host.Figures[100].Bitmap.size(), QSize(500, 500));
}

// The result is OK here, yet with no layer there is no picture to write, so the figure keeps its
// own.
TEST_F(PaintVerbTest, NoLayerLeftWritesNothing)
{
    host.Figures[7] = {"TBMPObject", Solid(10, 10, {0, 0, 0}), {}};
    host.Selection = {7};
    TScriptedRun run;
    run.Act = [](TPaintEditor& e) { e.DeleteLayer(); };
    DoPaintVerb(0, FakeCalls(), run.Runner());
    EXPECT_EQ(host.Log, (std::vector<std::string>{"save 7"}));
}

TEST_F(PaintVerbTest, TheExchangeFolderIsPrivateAndGoesAfterwards)
{
    host.Figures[7] = {"TBMPObject", Solid(10, 10, {0, 0, 0}), {}};
    host.Selection = {7};
    TScriptedRun run;
    DoPaintVerb(0, FakeCalls(), run.Runner());
    EXPECT_EQ(run.FolderMode, 0700u);
    // Guards the next check, which an empty path would pass without proving anything.
    EXPECT_FALSE(run.Folder.empty());
    EXPECT_FALSE(std::filesystem::exists(run.Folder));
}

TEST_F(PaintVerbTest, AnErrorIsShownAndTheFolderStillGoes)
{
    host.Figures[7] = {"TBMPObject", Solid(10, 10, {0, 0, 0}), {}};
    host.Selection = {7};
    host.WriteBitmaps = false; // the host writes no picture
    // Queued before the run, so the error message finds its answer waiting.
    dialogs->AnswerMessage(IDOK);
    TScriptedRun run;
    DoPaintVerb(0, FakeCalls(), run.Runner());
    EXPECT_EQ(run.Runs, 0);
    EXPECT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(QFileInfo(QString::fromStdString(host.LastFile)).absolutePath().toStdString()));
    EXPECT_EQ(host.Log, (std::vector<std::string>{"save 7"}));
}

TEST_F(PaintVerbTest, AZeroHandleIsNoFigure)
{
    // The figure really exists under handle 0, so a verb that took 0 for a handle would show up as
    // "save 0" in the log.
    host.Figures[0] = {"TBMPObject", Solid(10, 10, {0, 0, 0}), {}};
    host.Selection = {0};
    TScriptedRun run;
    run.Result = 2;
    run.Act = [](TPaintEditor& e) { EXPECT_EQ(e.Layers().Count(), 1); }; // a new canvas
    DoPaintVerb(0, FakeCalls(), run.Runner());
    EXPECT_EQ(run.Runs, 1);
    EXPECT_TRUE(host.Log.empty());
}

} // namespace
} // namespace orvane::paint
