/*
 * Lets figure code run and paint without a real drawing document or shell dialogs, and leaves the
 * results open to inspection. A figure handed to Add or AppendFigure is owned by the figure list;
 * what it paints through the engine and canvas ends up in the image, where Pixel reads it back at
 * the place Device gives. Handles and layers have owning lists of their own. Requests about
 * events, selection and imports change no figure here and only leave entries in public vectors.
 * The shell half has to be given its answers before the tested code asks for them.
 */
#pragma once
// A drawing for the figure tests: it keeps figures, layers and handles the
// way the drawing document does, maps world millimetres to pixels of a
// QImage (Scale pixels per millimetre, Y up from the image's bottom edge) and
// records the events and selection operations it is asked for; the rest it
// leaves to the null drawing. FakeShell answers the shell's input forms from
// a script.

#include "figures/Figure.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/ModPoint.h"
#include "figures/ShellServices.h"
#include "platform/QtCanvas.h"
#include "platform/Stream.h"
#include "render/DrawEngine.h"
#include "tests/support/NullDrawing.h"
#include "tests/support/PageMapping.h"

#include <QImage>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

class FakeDrawing : public TNullDrawing {
public:
    // At 4 pixels per millimetre the 400 by 300 image shows world x from 0 to 100 and y from 0 to
    // 75, which is less than the default work area of 210 by 297.
    static constexpr double Scale = 4.0;   // pixels per millimetre
    static constexpr int ImageWidth = 400;
    static constexpr int ImageHeight = 300;

    FakeDrawing()
        : image(ImageWidth, ImageHeight, QImage::Format_RGB32), canvas(image)
    {
        // A QImage built from a size starts with undefined pixels, so the background must be
        // filled before any colour is compared.
        image.fill(Qt::white);
        engine.SetCanvas(canvas);
        // Takes the same scale and height that Device calculates with; the two must stay in step
        // or tests look at the wrong pixels.
        InstallMapping(engine, Scale, ImageHeight);
        layers.push_back(std::make_unique<TLayer>("Layer 1"));
        layers.push_back(std::make_unique<TLayer>("Layer 2"));
    }

    // Clearing in the body matters because handles and the overrides here are still usable when a
    // figure's destructor calls RemoveModPoint.
    ~FakeDrawing() override
    {
        // Figures leave first (they free their handles through the drawing).
        figures.clear();
    }

    // Device pixel of a world point.
    static TPoint Device(double x, double y)
    {
        // The y axis is flipped: world (10, 20) gives x = 40 and y = 300 - 80 = 220.
        return Point(Round(x * Scale), Round(ImageHeight - y * Scale));
    }
    // The pixel colour as $BBGGRR.
    TColor Pixel(int x, int y)
    {
        // Painting is ended before the image is read. The coordinates must lie inside the image, x
        // from 0 to 399 and y from 0 to 299.
        canvas.EndPaint();
        QRgb rgb = image.pixel(x, y);
        return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }

    template <typename T>
    T* Add(std::unique_ptr<T> figure)
    {
        // The typed pointer is taken before the move empties the unique_ptr. It does not own the
        // figure, but it stays valid when the list grows, since only the owning pointers are
        // moved.
        T* raw = figure.get();
        figures.push_back(std::move(figure));
        return raw;
    }

    // ---- handles and joins ----
    TModPoint* AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size, double x,
                           double y, int index, double z, bool hidden, bool blink) override
    {
        // The list owns the handle; the caller gets a plain pointer that is good until
        // RemoveModPoint is called with it or the drawing goes.
        auto handle = std::make_unique<TModPoint>(figure, kind, shape, color, size, x, y, index, z);
        handle->Hidden = hidden;
        handle->Blink = blink;
        handles.push_back(std::move(handle));
        return handles.back().get();
    }
    void RemoveModPoint(TModPoint* handle) override
    {
        // Counts calls, not handles erased: a pointer that is not in the list still adds one and
        // leaves the list as it was.
        ++removedHandles;
        handles.erase(std::remove_if(handles.begin(), handles.end(),
                                     [&](const auto& h) { return h.get() == handle; }),
                      handles.end());
    }
    void BoundLinePoint(TFigure* line, int end, const TDoublePoint& p) override
    {
        // Only a TLine has the two joins, so other figures are ignored; an end other than 1 or 2
        // sets nothing either.
        auto* asLine = dynamic_cast<TLine*>(line);
        if (!asLine)
            return;
        // Goes from the top of the z-order down and does not stop at a hit, so with several
        // figures under the point the lowest is the last one given to SetJoin1 or SetJoin2.
        for (auto it = figures.rbegin(); it != figures.rend(); ++it) {
            TFigure* figure = it->get();
            // The line itself is left out, as its own end could pass the hit test and join it to
            // itself.
            if (figure == line || !figure->HitTest(p.X, p.Y))
                continue;
            if (end == 1)
                asLine->SetJoin1(figure);
            else if (end == 2)
                asLine->SetJoin2(figure);
        }
    }

    // ---- lists ----
    int FigureCount() const override { return int(figures.size()); }
    TFigure* FigureAt(int index) const override
    {
        return index >= 0 && index < FigureCount() ? figures[size_t(index)].get() : nullptr;
    }
    int IndexOfFigure(const TFigure* figure) const override
    {
        for (size_t i = 0; i < figures.size(); ++i)
            if (figures[i].get() == figure)
                return int(i);
        return -1;
    }
    void AppendFigure(std::unique_ptr<TFigure> figure) override { figures.push_back(std::move(figure)); }
    std::unique_ptr<TFigure> ReplaceFigure(int index, std::unique_ptr<TFigure> figure) override
    {
        if (index < 0 || index >= FigureCount())
            return figure;
        // After the swap the parameter holds the old figure, which goes back to the caller
        // undestroyed. With an index out of range the caller gets its own new figure back instead.
        std::swap(figures[size_t(index)], figure);
        return figure;
    }
    std::unique_ptr<TFigure> RemoveFigure(TFigure* figure) override
    {
        int index = IndexOfFigure(figure);
        if (index < 0)
            return nullptr;
        // Ownership is moved out before the erase, which would otherwise destroy the figure.
        // Figures above it then move down by one index.
        auto owned = std::move(figures[size_t(index)]);
        figures.erase(figures.begin() + index);
        return owned;
    }
    int LayerCount() const override { return int(layers.size()); }
    TLayer* LayerAt(int index) const override
    {
        return index >= 0 && index < LayerCount() ? layers[size_t(index)].get() : nullptr;
    }
    int IndexOfLayer(const TLayer* layer) const override
    {
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].get() == layer)
                return int(i);
        return -1;
    }
    int ActiveLayer() const override { return activeLayer; }
    void ClearUndoList() override { log.push_back("ClearUndoList"); }

    // ---- defaults ----
    // The null drawing's style with the pen and arrow heads below.
    TFigureStyle DefaultStyle() const override
    {
        TFigureStyle style = TNullDrawing::DefaultStyle();
        // The order is width, style, colour, unlike the order the fields are declared in;
        // untouched defaults give width 2, style 3 and colour 0x123456.
        style.Pen = {defaultPenWidth, defaultPenStyle, defaultPenColor};
        style.RowStyle = defaultRowStyle;
        return style;
    }
    const TFont& Font() const override { return font; }
    std::string DefaultPictureFolder() const override { return pictureFolder; }
    TVertZero VerticalZero() const override { return verticalZero; }
    THorzZero HorizontalZero() const override { return horizontalZero; }
    double WorkWidth() const override { return workWidth; }
    double WorkHeight() const override { return workHeight; }
    void SetWorkWidth(double value) override { workWidth = value; }
    void SetWorkHeight(double value) override { workHeight = value; }
    int MapScale() const override { return mapScale; }
    TRulerSystem RulerSystem() const override { return rulerSystem; }
    bool NativeFill() const override { return nativeFill; }
    std::string TextureFolder() const override { return textureFolder; }

    TQVDrawEngine& Engine() override { return engine; }

    // ---- events ----
    void FireFigureModify(TFigure* figure) override { modified.push_back(figure); }
    void FireLayerInitData(TLayer*) override { log.push_back("LayerInitData"); }
    void FireLayerSaveData(TLayer*, TMemoryStream&) override { log.push_back("LayerSaveData"); }
    void FireLayerLoadData(TLayer*, TMemoryStream&) override { log.push_back("LayerLoadData"); }

    // ---- selection operations ----
    void MoveSelection(double, double) override { log.push_back("MoveSelection"); }
    void RotateSelection(const TDoublePoint&, double) override { log.push_back("RotateSelection"); }
    void MirrorSelection(const TDoublePoint&, const TDoublePoint&, bool) override { log.push_back("MirrorSelection"); }
    void DuplicateSelection(double, double) override { log.push_back("DuplicateSelection"); }
    void DuplicateSelectionAsBezier(double, double) override { log.push_back("DuplicateSelectionAsBezier"); }
    void ArrayPolarSelection(const TDoublePoint&, double) override { log.push_back("ArrayPolarSelection"); }
    void ArrayRectSelection(int, int, double, double) override { log.push_back("ArrayRectSelection"); }
    void KnifeSelection(const TDoublePoint&, const TDoublePoint&) override { log.push_back("KnifeSelection"); }
    void CalibrateLayerScale(const TDoublePoint&, const TDoublePoint&, uint8_t) override
    {
        log.push_back("CalibrateLayerScale");
    }
    TFigure* ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x, double y) override
    {
        // Only the address of the metafile is kept, so an entry's pointer may be followed only
        // while the caller's metafile lives. The null result tells the caller that no figure was
        // made.
        imports.push_back({layer, &metafile, flag, x, y});
        return nullptr;
    }

    // The metafile imports asked for.
    struct TImport {
        int Layer;
        const TMetafile* Metafile;
        int Flag;
        double X, Y;
    };
    std::vector<TImport> imports;

    // Must stay declared before canvas, which is constructed on it: members are built in
    // declaration order and destroyed in reverse.
    QImage image;
    TQtCanvas canvas;
    TQVDrawEngine engine;
    std::vector<std::unique_ptr<TModPoint>> handles;
    std::vector<std::unique_ptr<TLayer>> layers;
    TOwnedFigureList figures;
    // Has one entry per call, so a figure modified twice is listed twice. The pointers own nothing
    // and can outlast their figures.
    std::vector<TFigure*> modified;
    // Holds the names in call order, without the arguments.
    std::vector<std::string> log;
    int removedHandles = 0;
    int activeLayer = 0;
    int defaultPenWidth = 2;
    TColor defaultPenColor = 0x123456;
    int defaultPenStyle = 3;
    int defaultRowStyle = 1;
    TVertZero verticalZero = vzBottom;
    THorzZero horizontalZero = hzLeft;
    double workWidth = 210;
    double workHeight = 297;
    bool nativeFill = false;
    std::string textureFolder;
    std::string pictureFolder;
    int mapScale = 1;
    TRulerSystem rulerSystem = rsMetric;
    TFont font;
};

// Answers the shell's forms from a queue; records the captions asked.
class FakeShell : public TShellServices {
public:
    // Each entry answers one question of its type; an entry of std::nullopt stands for a form the
    // user cancels.
    std::deque<std::optional<double>> floats;
    std::deque<std::optional<int>> integers;
    std::deque<std::optional<std::string>> texts;
    std::vector<std::string> asked;

    bool InputFloat(const std::string& caption, const std::string&, double& value) override
    {
        // The caption is recorded before the queue is looked at, so questions without an answer
        // show up in asked too.
        asked.push_back(caption);
        return take(floats, value);
    }
    bool InputInteger(const std::string& caption, const std::string&, int& value) override
    {
        asked.push_back(caption);
        return take(integers, value);
    }
    bool MemoExecute(const std::string& caption, const std::string&, std::string& text) override
    {
        asked.push_back(caption);
        return take(texts, text);
    }
    // The rich text editor: an answer replaces the document.
    std::deque<std::optional<std::string>> richTexts;
    bool EditRichText(TMemoryStream& document) override
    {
        asked.push_back("Rich Text Editor");
        std::string rtf;
        if (!take(richTexts, rtf))
            return false;
        // Reached only with an answer, so a cancelled edit leaves the document as it was. Clearing
        // first keeps the tail of a longer old text from surviving, and the position goes back to
        // 0 so the next read starts at the beginning.
        document.Clear();
        document.Write(rtf.data(), int64_t(rtf.size()));
        document.SetPosition(0);
        return true;
    }

private:
    template <typename Q, typename V>
    static bool take(Q& queue, V& value)
    {
        // An empty queue counts as a cancel and not as an error. With 2.5 and nullopt queued, the
        // first call yields 2.5 and true, the second uses up the nullopt and returns false, and
        // the third finds nothing and returns false; value is written only by the first.
        if (queue.empty())
            return false;
        auto answer = queue.front();
        queue.pop_front();
        if (!answer)
            return false;
        value = *answer;
        return true;
    }
};

} // namespace orvane::test
