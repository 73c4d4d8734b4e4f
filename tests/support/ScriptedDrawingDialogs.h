#pragma once
// The drawing's file and print dialogs and the shell for tests: answers from
// a script, every call recorded. Put them in force with
// TDrawingDialogsOverride / TShellOverride.

#include "drawing/DrawingDialogs.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

class TScriptedDrawingDialogs : public TDrawingDialogs {
public:
    enum TKind { ddOpen, ddSave, ddPrint, ddPrinterSetup };

    struct TCall {
        TKind Kind;
        // What the dialog was opened with (empty for the print dialogs).
        TFileDialogRequest Request;
    };

    // OK with this file and filter index (open and save dialogs).
    void AnswerFile(TKind kind, const std::string& fileName, int filterIndex = 1);
    // OK (print dialogs).
    void AnswerOk(TKind kind);
    void AnswerCancel(TKind kind);

    const std::vector<TCall>& Calls() const { return calls_; }
    // Calls with no answer left, or with an answer of another kind (answered as Cancel).
    int Unexpected() const { return unexpected_; }
    size_t Pending() const { return script_.size(); }

    bool OpenDrawing(TFileDialogRequest& request) override { return file(ddOpen, request); }
    bool SaveDrawing(TFileDialogRequest& request) override { return file(ddSave, request); }
    bool Print() override { return plain(ddPrint); }
    bool PrinterSetup() override { return plain(ddPrinterSetup); }

private:
    struct TAnswer {
        TKind Kind;
        bool Ok = true;
        std::string FileName;
        int FilterIndex = 1;
    };
    bool next(TKind kind, TAnswer& answer);
    bool file(TKind kind, TFileDialogRequest& request);
    bool plain(TKind kind);

    std::deque<TAnswer> script_;
    std::vector<TCall> calls_;
    int unexpected_ = 0;
};

class TRecordingShell : public TShell {
public:
    int Terminated = 0;
    std::vector<std::string> Macros;
    void Terminate() override { ++Terminated; }
    void RunMacroFile(const std::string& fileName) override { Macros.push_back(fileName); }
};

// Puts dialogs (or a shell) in force for the guard's life; Get() reaches them.
template <typename T, typename Base, std::unique_ptr<Base> (*Set)(std::unique_ptr<Base>)>
class TOverride {
public:
    TOverride() : fake_(new T), previous_(Set(std::unique_ptr<Base>(fake_))) {}
    ~TOverride() { Set(std::move(previous_)); }
    TOverride(const TOverride&) = delete;
    TOverride& operator=(const TOverride&) = delete;
    T& Get() { return *fake_; }
    T* operator->() { return fake_; }

private:
    T* fake_;
    std::unique_ptr<Base> previous_;
};

using TDrawingDialogsOverride = TOverride<TScriptedDrawingDialogs, TDrawingDialogs, &SetDrawingDialogs>;
using TShellOverride = TOverride<TRecordingShell, TShell, &SetProgramShell>;

} // namespace orvane::test
