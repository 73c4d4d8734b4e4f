#pragma once
// What the fuzz targets that drive a drawing share: dialogs and a shell
// that answer at once, the program's start (a scratch folder for settings,
// the application, the quiet dialogs), and a drawing on screen with
// figures and layers whose ids a run may pass, with stale, foreign and
// forged ids beside them.

#include "drawing/DrawingDialogs.h"
#include "drawing/Quarvel.h"
#include "figures/Layer.h"
#include "formats/Formats.h"
#include "fuzz/CheckReferences.h"
#include "fuzz/ScratchFile.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::fuzz {

class TQuietDrawingDialogs : public TDrawingDialogs {
public:
    bool OpenDrawing(TFileDialogRequest&) override { return false; }
    bool SaveDrawing(TFileDialogRequest&) override { return false; }
    bool Print() override { return false; }
    bool PrinterSetup() override { return false; }
};

class TQuietShell : public TShell {
public:
    void Terminate() override {}
    void RunMacroFile(const std::string&) override {}
};

// With ORVANE_FUZZ_TRACE set, the targets that make calls on a drawing
// name each call on stderr as they make it (in the structural modes with
// its arguments): what an input does, read without a debugger.
inline bool Tracing()
{
    static const bool on = std::getenv("ORVANE_FUZZ_TRACE") != nullptr;
    return on;
}

inline void Trace(std::string_view text)
{
    if (Tracing())
        std::fprintf(stderr, "%.*s", int(text.size()), text.data());
}

// Settings a run writes stay in the scratch folder; the application is
// never destroyed, like the one it stands for.
inline void StartQuietProgram(int* argc, char*** argv)
{
    const std::string& scratch = ScratchFolder();
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    SetDialogs(std::make_unique<test::TQuietDialogs>());
    SetDrawingDialogs(std::make_unique<TQuietDrawingDialogs>());
    SetProgramShell(std::make_unique<TQuietShell>());
    // Metafiles import as in the program; DXF files are neither read nor
    // written (a run would write files under names it made up).
    RegisterFileFormat(EmfFileFormat());
    RegisterFileFormat(WmfFileFormat());
}

// A drawing with two layers, a line and a selected circle; a figure
// removed (its id stale) and a second drawing's figure and layer.
struct TFuzzDrawing {
    TFuzzDrawing()
    {
        Q.resize(240, 180);
        Q.show();
        Q.PopupHook = [](QMenu&, QPoint) {};
        Q.NewLayer("second");
        TFigure* line = Q.Line(0, 10, 10, 50, 40, 1, 0, 0, 0, false);
        TFigure* circle = Q.AddCircleFigure(1, 30, 30, 10, 1, 0, 0, 1, 0, true);
        TFigure* gone = Q.Line(0, 0, 0, 5, 5, 1, 0, 0, 0, false);
        const auto goneId = int32_t(gone->UserHandle());
        Q.Model().RemoveFigure(gone).reset();
        TFigure* foreign = Other.Line(0, 1, 1, 2, 2, 1, 0, 0, 0, false);
        Ids = {int32_t(line->UserHandle()),    int32_t(circle->UserHandle()),  int32_t(Q.LayerAt(0)->Handle()),
               int32_t(Q.LayerAt(1)->Handle()), int32_t(Q.UserHandle()),        goneId,
               int32_t(foreign->UserHandle()),  int32_t(Other.LayerAt(0)->Handle()), 0x7FFF0001,
               -2};
    }
    TQuarvel Q;
    TQuarvel Other;
    // Live figure, layer and component ids, a stale one, foreign ones, forged ones.
    std::vector<int32_t> Ids;

    // Stops the run when a reference either drawing keeps is bad: a figure
    // it holds (at any depth) or a record its undo steps keep on a layer it
    // no longer has, or a figure that a figure, an undo step or the
    // selection names and the drawing no longer holds (a group's handed-over
    // members, inside objects, glued lines); or when a figure nests deeper
    // than the readers take.
    void CheckReferences(std::string_view after)
    {
        fuzz::CheckReferences(Q.Model(), after, "the drawing");
        fuzz::CheckReferences(Other.Model(), after, "the second drawing");
        fuzz::CheckNesting(Q.Model(), after, "the drawing");
    }
    // Stops the run when the drawing, saved, does not read back.
    void CheckReadsBack(std::string_view after) { fuzz::CheckReadsBack(Q.Model(), after); }
};

} // namespace orvane::fuzz
