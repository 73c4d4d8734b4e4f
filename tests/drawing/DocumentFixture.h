#pragma once
// A drawing document on screen (offscreen platform) with a surface of a
// chosen size, helpers that put lines on it, and the bytes of its layer and
// figure records.

#include "drawing/PaintBoxExt.h"
#include "drawing/QVDrawing.h"
#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "platform/Bitmap.h"
#include "platform/Round.h"
#include "platform/Stream.h"
#include "support/ShownDrawing.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

// The document with its status text and cancelled actions recorded.
class TestDrawing : public TQVDrawing {
public:
    std::string Status = "(none)";
    int Cancels = 0;
    int Settings = 0;
    void PrintMessage(const std::string& text) override { Status = text; }
    void CancelActions() override { ++Cancels; }
    void SettingsChanged() override { ++Settings; }
    // The names of the figures that left for good, read while they leave.
    std::vector<std::string> Leaving;
    void FigureLeaving(TFigure* figure) override { Leaving.push_back(figure->Name); }
};

// A line that counts its drawings and tells when it is freed.
class TrackedLine : public TLine {
public:
    using TLine::TLine;
    ~TrackedLine() override
    {
        if (Freed)
            ++*Freed;
    }
    void Draw(TQVDrawEngine& engine, bool grayed) override
    {
        ++Draws;
        TLine::Draw(engine, grayed);
    }
    std::shared_ptr<int> Freed;
    int Draws = 0;
};

class DocumentTest : public ::testing::Test {
protected:
    // A document whose surface is Width × Height pixels, shown.
    TestDrawing& Make(int width = 700, int height = 500)
    {
        doc = std::make_unique<TestDrawing>();
        EXPECT_TRUE(ShowPlainDrawing(*doc, width, height));
        return *doc;
    }

    TLine* AddLine(double x1, double y1, double x2, double y2, int layer = 0, TColor color = clBlack,
                   int width = 1)
    {
        auto line = TLine::CreateTwoPoint(width, x1, y1, x2, y2, 0, color, 0, doc->LayerAt(layer), true,
                                          &doc->Model());
        TLine* raw = line.get();
        doc->Model().AppendFigure(std::move(line));
        return raw;
    }

    TCircle* AddCircle(double x, double y, double radius, int layer = 0)
    {
        auto circle = TCircle::Create(1, x, y, radius, 0, clBlack, 1, clWhite, doc->LayerAt(layer), true,
                                      &doc->Model());
        TCircle* raw = circle.get();
        doc->Model().AppendFigure(std::move(circle));
        return raw;
    }

    // A picture of the bitmap whose top left corner is at (x, y).
    TBMPObject* AddPicture(const TBitmap& bitmap, double x, double y, int layer = 0)
    {
        auto picture = TBMPObject::CreateFromBitmap(bitmap, x, y, doc->LayerAt(layer), true, &doc->Model());
        TBMPObject* raw = picture.get();
        doc->Model().AppendFigure(std::move(picture));
        return raw;
    }

    TrackedLine* AddTracked(double x1, double y1, double x2, double y2, int layer = 0)
    {
        auto line = TFigure::New<TrackedLine>(doc->LayerAt(layer), true, &doc->Model());
        line->SetBasePoint(1, DoublePoint(x1, y1));
        line->SetBasePoint(2, DoublePoint(x2, y2));
        line->SetPointAt(1, DoublePoint(x1, y1));
        line->SetPointAt(2, DoublePoint(x2, y2));
        line->PenWidth = 1;
        line->PenColor = clBlack;
        line->PenStyle = 0;
        line->Freed = freed;
        TrackedLine* raw = line.get();
        doc->Model().AppendFigure(std::move(line));
        return raw;
    }

    // The surface pixel of a world point.
    TPoint Device(double x, double y)
    {
        double z = 0;
        doc->ConvertXY(x, y, z);
        return Point(Round(x), Round(y));
    }
    TColor ScreenPixel(TPoint p) { return doc->Screen()->Pixel(p.X, p.Y); }

    // The layer records, then the figure records in z-order.
    std::vector<uint8_t> RecordBytes()
    {
        TMemoryStream out;
        for (int i = 0; i < doc->LayerCount(); ++i) {
            TMemoryStream record;
            TLayer::WriteLayer(*doc->LayerAt(i), record, &doc->Model());
            out.WriteInt32(int32_t(record.Size()));
            record.SaveToStream(out);
        }
        for (int i = 0; i < doc->FigureCount(); ++i) {
            TMemoryStream record;
            doc->FigureAt(i)->SaveToStream(record);
            out.WriteInt32(int32_t(record.Size()));
            record.SaveToStream(out);
        }
        return {out.Bytes().begin(), out.Bytes().end()};
    }

    std::vector<TFigure*> Figures() const
    {
        std::vector<TFigure*> list;
        for (int i = 0; i < doc->FigureCount(); ++i)
            list.push_back(doc->FigureAt(i));
        return list;
    }

    std::shared_ptr<int> freed = std::make_shared<int>(0);
    std::unique_ptr<TestDrawing> doc;
};

} // namespace orvane::test
