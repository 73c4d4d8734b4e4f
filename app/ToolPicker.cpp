/*
 * Builds a bar of mutually exclusive buttons from one table and ties it to the drawing in both
 * directions. A click sends its row's kind and name to the drawing; the drawing's tool callback
 * looks that pair up in the same table to check the button. The callbacks keep bare pointers to
 * the button group and status bar, so they must not run once the window is gone.
 */
#include "app/ToolPicker.h"

#include "drawing/Quarvel.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QStatusBar>
#include <QString>
#include <QToolBar>

#include <cstdint>
#include <string>

namespace orvane {

namespace {

struct TToolEntry {
    const char* Caption;
    uint8_t Kind;
    const char* Name;
};

// Kind 0 select, 1 zoom band, 4 a figure class, 9 delete.
constexpr TToolEntry kTools[] = {
    {"Select", 0, ""},          {"Zoom", 1, ""},           {"Line", 4, "TLine"},
    {"Polyline", 4, "TPolyline"}, {"Rectangle", 4, "TRectangle"}, {"Circle", 4, "TCircle"},
    {"Ellipse", 4, "TEllipse"}, {"Arc", 4, "TArc"},        {"Text", 4, "TText"},
    {"Point", 4, "TVertex"},    {"Dimension", 4, "TDimLine"}, {"Delete", 9, ""},
};

} // namespace

QToolBar* AddToolPicker(QMainWindow& window, TQuarvel& drawing)
{
    auto* bar = window.addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolPicker"));
    auto* group = new QActionGroup(bar);
    group->setExclusive(true);
    for (const TToolEntry& entry : kTools) {
        QAction* action = bar->addAction(QString::fromLatin1(entry.Caption));
        action->setCheckable(true);
        action->setObjectName(QStringLiteral("tool") + QString::fromLatin1(entry.Caption));
        group->addAction(action);
        // Checking a button from code does not emit triggered, so the callback below cannot loop
        // back into SetTool.
        QObject::connect(action, &QAction::triggered, bar, [&drawing, entry] {
            drawing.SetTool(entry.Kind, entry.Name, nullptr);
            drawing.setFocus();
        });
    }
    group->actions().front()->setChecked(true);
    // The drawing goes back to the select tool on its own (Esc, modifier tools).
    drawing.OnToolChanged = [&drawing, group](QObject*) {
        const auto actions = group->actions();
        // Action i was made from kTools[i], so the order must stay the same. Figure rows share
        // kind 4, so the name decides: 4 with "TArc" checks Arc. A tool without a row leaves the
        // check unchanged.
        for (int i = 0; i < actions.size() && i < int(std::size(kTools)); ++i) {
            if (kTools[i].Kind == drawing.ToolIdx && drawing.ToolInfo == kTools[i].Name) {
                actions[i]->setChecked(true);
                return;
            }
        }
    };
    QStatusBar* status = window.statusBar();
    // The fourth text is dropped; empty ones still leave their gaps.
    drawing.OnStatusMessages = [status](QObject*, const std::string& s1, const std::string& s2,
                                        const std::string& s3, const std::string&) {
        status->showMessage(QString::fromStdString(s1 + "   " + s2 + "   " + s3));
    };
    return bar;
}

} // namespace orvane
