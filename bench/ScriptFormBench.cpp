// Opening a script form of 200 controls (100 buttons with click handlers,
// 100 edits with change handlers, placed in a 10-column grid) against
// building the same widgets in C++ with Qt directly and connecting a
// function to each button's click and each edit's change. The subject
// reads the form file, makes the controls through the class registry,
// compiles the 200-handler macro beside it and hooks every event. Each run
// ends with the form freed, untimed.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "macro/ScriptForms.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

using namespace orvane;
using namespace orvane::bench;

namespace {

// One button and one edit per pair. The form file, the script and the Qt side all loop to this
// count, which keeps the two sides of the comparison equal.
constexpr int Pairs = 100;

std::string FormFile()
{
    TFormWriter w;
    w.BeginComponent("TForm1", "Form1");
    w.Property("ClientWidth");
    w.Int(1000);
    w.Property("ClientHeight");
    w.Int(800);
    w.EndProperties();
    // The controls are written before the form's own EndComponent, which makes them its children.
    // Pair 37 goes to column 7, row 3: the button at (700, 240) and the edit 30 below it.
    for (int i = 0; i < Pairs; ++i) {
        const std::string n = std::to_string(i);
        w.BeginComponent("TButton", "Button" + n);
        w.Property("Left");
        w.Int(i % 10 * 100);
        w.Property("Top");
        w.Int(i / 10 * 80);
        w.Property("Caption");
        w.String("Button " + n);
        w.Property("OnClick");
        // Written as an identifier, not a string. It has to match the name of a method that
        // Script() declares, as does the OnChange one below.
        w.Ident("Button" + n + "Click");
        w.EndProperties();
        w.EndComponent();
        w.BeginComponent("TEdit", "Edit" + n);
        w.Property("Left");
        w.Int(i % 10 * 100);
        w.Property("Top");
        w.Int(i / 10 * 80 + 30);
        w.Property("Text");
        w.String("Edit " + n);
        w.Property("OnChange");
        w.Ident("Edit" + n + "Change");
        w.EndProperties();
        w.EndComponent();
    }
    w.EndComponent();
    return w.Resource();
}

std::string Script()
{
    // A single counter shared by all the handlers, like clicks on the Qt side.
    std::string s = "var Clicks: Integer;\r\n";
    for (int i = 0; i < Pairs; ++i) {
        const std::string n = std::to_string(i);
        s += "procedure TForm1.Button" + n + "Click(Sender: TObject);\r\nbegin\r\n  Clicks := Clicks + 1;\r\n"
             "  Edit" + n + ".Text := 'clicked';\r\nend;\r\n";
        s += "procedure TForm1.Edit" + n + "Change(Sender: TObject);\r\nbegin\r\n  Clicks := Clicks + 1;\r\nend;\r\n";
    }
    return s + "begin\r\nend.\r\n";
}

void Compare_ScriptFormLoad(benchmark::State& state)
{
    EnsureGuiApplication();
    QTemporaryDir dir;
    const std::string form = dir.filePath("Grid.dfm").toStdString();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded. Binary mode keeps the bytes and the \r\n line ends as they are.
    std::ofstream(form, std::ios::binary) << FormFile();
    // Only the form's path is passed to LoadScriptForm, so the script has to share its folder and
    // base name.
    std::ofstream(dir.filePath("Grid.pas").toStdString(), std::ios::binary) << Script();

    std::unique_ptr<TForm> loaded;
    std::unique_ptr<QWidget> built;
    int clicks = 0;
    // Objects released with deleteLater wait for an event loop, and none runs here; sending the
    // deferred deletes by hand frees them before the next run.
    auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    TComparison c;
    c.Baseline = "the same 200 widgets and handlers built in C++ with Qt";
    c.Aim = 2.0;
    c.Rounds = 15;
    // Frees the form of the previous round, so that its destruction does not fall into the timed
    // Run. In the first round there is nothing to free.
    c.Subject.Prepare = [&] {
        loaded.reset();
        flush();
    };
    c.Subject.Run = [&] {
        loaded = std::make_unique<TForm>(nullptr);
        LoadScriptForm(form, *loaded);
    };
    c.Base.Prepare = [&] {
        built.reset();
        flush();
    };
    c.Base.Run = [&] {
        built = std::make_unique<QWidget>();
        built->resize(1000, 800);
        for (int i = 0; i < Pairs; ++i) {
            const QString n = QString::number(i);
            // The parent widget owns the button and the edit, so resetting built deletes them too.
            auto* b = new QPushButton(QStringLiteral("Button ") + n, built.get());
            b->setObjectName(QStringLiteral("Button") + n);
            // The form file gives no control sizes; here they have to be spelled out.
            b->setGeometry(i % 10 * 100, i / 10 * 80, 75, 25);
            auto* e = new QLineEdit(QStringLiteral("Edit ") + n, built.get());
            e->setObjectName(QStringLiteral("Edit") + n);
            e->setGeometry(i % 10 * 100, i / 10 * 80 + 30, 121, 24);
            // The button is the context object, so the connection ends with it. A click that
            // alters the edit's text also fires textChanged, and so counts twice; the benchmark
            // itself makes no clicks.
            QObject::connect(b, &QPushButton::clicked, b, [&clicks, e] {
                ++clicks;
                e->setText(QStringLiteral("clicked"));
            });
            QObject::connect(e, &QLineEdit::textChanged, e, [&clicks] { ++clicks; });
        }
    };
    RunComparison(state, c);
    // Run leaves its last result alive, so both sides are freed here, while clicks and the
    // temporary folder still exist.
    loaded.reset();
    built.reset();
    flush();
}
BENCHMARK(Compare_ScriptFormLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
