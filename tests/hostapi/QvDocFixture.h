#pragma once
// The drawing component on screen (offscreen platform), bound for the host
// functions, with scripted dialogs in force and a temporary folder for files.

#include "drawing/Quarvel.h"
#include "figures/Layer.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownDrawing.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

using namespace orvane::hostapi;

class QvDoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<TQuarvel>();
        ASSERT_TRUE(ShowPlainDrawing(*doc));
        BindPluginControl(doc.get());
        ASSERT_EQ(PluginControl(), doc.get());
    }
    void TearDown() override
    {
        BindPluginControl(nullptr);
        doc.reset();
    }

    TQuarvel& D() { return *doc; }
    // A file name in the test's own folder.
    std::string Path(const char* name) const { return folder.filePath(name).toStdString(); }
    // The figure of a handle the functions gave, or null.
    TFigure* Fig(int32_t handle) { return FigureOf(*doc, handle); }
    int LayerOfFigure(int32_t handle)
    {
        TFigure* f = Fig(handle);
        return f ? doc->Model().IndexOfLayer(f->Layer) : -1;
    }
    // A plain black line through the host functions.
    int32_t Line(double x1, double y1, double x2, double y2, int32_t layer = 0, int32_t select = 0)
    {
        return qvLine(layer, x1, y1, x2, y2, 1, 0, 0, 0, select);
    }
    std::vector<std::string> ClassNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < doc->FigureCount(); ++i)
            names.emplace_back(doc->FigureAt(i)->ClassName());
        return names;
    }

    QTemporaryDir folder;
    TScriptedDialogs* dialogs = nullptr;
    TDialogsOverride dialogsInForce{std::unique_ptr<TDialogs>(dialogs = new TScriptedDialogs)};
    std::unique_ptr<TQuarvel> doc;
};

} // namespace orvane::test
