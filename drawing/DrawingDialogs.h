#pragma once
// The dialogs the drawing's file and print commands open: the open and save
// dialogs for drawings, the print and printer-setup dialogs; and the shell
// services they end in (ending the program, running a macro file). They go
// through replaceable objects, as the platform's Dialogs() do, so that tests
// script them and the application puts its own forms in place.

#include <memory>
#include <string>

namespace orvane {

// What a file dialog starts with and what it answers.
struct TFileDialogRequest {
    std::string Title;
    // "Description|patterns" pairs joined by "|" ("Orvane File (*.qvd)|*.QVD");
    // patterns match in any case.
    std::string Filter;
    // In: the name preset in the dialog; out: the chosen file.
    std::string FileName;
    // In and out: the chosen filter, from 1.
    int FilterIndex = 1;
    std::string InitialDir;
};

class TDrawingDialogs {
public:
    virtual ~TDrawingDialogs() = default;
    // The open dialog for drawings; true on OK with Request.FileName set.
    virtual bool OpenDrawing(TFileDialogRequest& request) = 0;
    // The save dialog; true on OK. It asks nothing about existing files:
    // the caller does.
    virtual bool SaveDrawing(TFileDialogRequest& request) = 0;
    // The print dialog on the current printer; true on OK.
    virtual bool Print() = 0;
    // The printer-setup dialog on the current printer; true on OK.
    virtual bool PrinterSetup() = 0;
};

// The drawing dialogs in force, and replacing them (null restores the
// default plain Qt ones); returns the ones replaced.
TDrawingDialogs& DrawingDialogs();
std::unique_ptr<TDrawingDialogs> SetDrawingDialogs(std::unique_ptr<TDrawingDialogs> dialogs);

// What the commands ask of the program around the drawing.
class TShell {
public:
    virtual ~TShell() = default;
    // Ends the program (after the event in progress).
    virtual void Terminate() = 0;
    // Runs the macro file (nothing until the macro language is in).
    virtual void RunMacroFile(const std::string& fileName) = 0;
};

// Named apart from the figures' Shell() (the input forms): both live in
// this namespace and would otherwise be one symbol to the linker.
TShell& ProgramShell();
std::unique_ptr<TShell> SetProgramShell(std::unique_ptr<TShell> shell);

} // namespace orvane
