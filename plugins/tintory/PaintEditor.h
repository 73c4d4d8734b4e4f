#pragma once
// The paint editor window: a modal dialog with the tool bar, the paint box
// showing the composed canvas at a zoom, the layer grid, and the pages
// "Canvas", "Filters", "Options" and "Layer". It edits a TLayerStack; Edit
// opens it on a bitmap or a layer stream and hands the flattened picture back.

#include "plugins/tintory/Effects.h"
#include "plugins/tintory/PaintLayers.h"
#include "plugins/tintory/Selection.h"
#include "plugins/tintory/Tools.h"

#include <QDialog>
#include <QImage>
#include <QRegion>

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace orvane {
class TStream;
}

namespace orvane::paint {

class TPaintBox;
class TLayerGrid;
class TBrushGrid;

// The cursor of a cursor number (31 to 43), drawn by the editor itself.
QCursor PaintCursor(int number);

class TPaintEditor : public QDialog {
    Q_OBJECT
public:
    explicit TPaintEditor(QWidget* parent = nullptr);
    ~TPaintEditor() override;

    // Opens the picture (the layers of Stream when it reads, else Bitmap as
    // the layer "BackGround", else an empty 500 x 500 canvas), shows the
    // editor modally and, when the user accepts with at least one layer,
    // puts the composed picture (on white) into Bitmap and returns true.
    // A stream that cannot be read is reported and the bitmap opens alone.
    bool Edit(QImage& bitmap, TStream* stream);
    // The steps of Edit before and after the modal run, for the verb's tests.
    void Open(const QImage& bitmap, TStream* stream);
    bool Finish(int result, QImage& bitmap);

    TLayerStack& Layers() { return *layers_; }
    const QImage& Canvas() const { return canvas_; }
    TPaintBox* PaintBox() const { return paintBox_; }
    TLayerGrid* LayerGrid() const { return layerGrid_; }
    int Tool() const { return tool_; }
    void SetTool(int tool);
    int Zoom() const { return view_.Zoom; }
    const TViewMapping& View() const { return view_; }
    int CursorNumber() const { return cursor_; }
    QColor Colour() const { return colour_; }
    void SetColour(QColor colour);
    const TSelection& Selection() const { return selection_; }
    QRegion SelectionRegion() const { return selection_.Region(); }
    int TransformMode() const { return transformMode_; }
    // The seed of the noise of every following Apply (tests); without one
    // each Apply draws a fresh seed.
    void SeedNoise(uint32_t seed) { noiseSeed_ = seed; }

    // The commands, as their buttons and keys run them.
    void NewLayer();
    void InsertPicture();
    void DuplicateLayer();
    void DeleteLayer();
    void FlattenImage();
    void MergeVisible();
    void PasteFromClipboard();
    void CopySelection();
    void CutSelection();
    void DeleteSelectedPixels();
    void SelectLayerBoundsCommand();
    void StartTransform(int mode);
    void ClearSelection();
    void ResizeCanvas();
    void ChooseEffect(int effect);
    void SetAmount(int position);
    void ApplyEffectCommand();
    void SelectLayerRow(int row);
    void SetLayerOpacity(int opacity);
    void SetLayerTransparent(bool on);
    void RenameLayer(const QString& name);
    // Moves the layer of the selected row to Row (a drop on the layer grid).
    void DropLayerOnRow(int row);

    // What the effects page shows.
    const QImage& PreviewOutput() const { return previewOutput_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TPaintBox;
    friend class TLayerGrid;
    friend class TBrushGrid;

    void buildUi();
    void recompose();
    void refreshLayerOptions();
    void refreshPreview();
    void setCursorNumber(int number);
    void keyDown(QKeyEvent* event);
    void keyUp(QKeyEvent* event);
    void endTransform();
    void requestRecentre(QPoint canvasPoint);
    void commitCurrent();
    void showOptionsPanel();
    void report(const std::exception& e);
    void showSwatch();

    // The paint box's side.
    void layoutView();
    void paintView(QPainter& painter);
    void mouseDown(QPoint screen, Qt::KeyboardModifiers mods);
    void mouseMove(QPoint screen, Qt::KeyboardModifiers mods, bool buttonDown);
    void mouseUp(QPoint screen, Qt::KeyboardModifiers mods);
    void toolAction(QPoint canvas, Qt::KeyboardModifiers mods, bool press);
    std::array<QPoint, 4> screenHandles() const;

    std::unique_ptr<TLayerStack> layers_;
    QImage canvas_;
    TSelection selection_;
    bool showSelection_ = true;
    bool ctrlHeld_ = false; // Ctrl as the editor's keys saw it
    int tool_ = ptMove;
    int cursor_ = crMove;
    QColor colour_ = QColor(255, 0, 0);
    TViewMapping view_;
    bool recentre_ = false;
    QPoint recentrePoint_;
    bool mouseDown_ = false;
    QPoint lastMouse_;
    int clickCount_ = 0;
    QPoint bandStart_, bandEnd_;
    QPoint lineStart_;
    std::vector<QPoint> traceScreen_, traceCanvas_;
    int brushColumn_ = 0, brushRow_ = 0;
    // Transform state.
    int transformMode_ = tmNone;
    std::array<QPoint, 4> handles_{}, startHandles_{};
    int dragHandle_ = -1;
    QPoint centre_, dragPress_;
    bool draggingHandle_ = false;
    // Effects page.
    int effect_ = efGaussianBlur;
    QImage previewSource_, previewOutput_;
    std::optional<QRegion> previewClip_;
    std::optional<uint32_t> noiseSeed_;
    double ratio_ = 1;
    bool ratioGuard_ = false;

    // Widgets.
    TPaintBox* paintBox_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    TLayerGrid* layerGrid_ = nullptr;
    TBrushGrid* brushGrid_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QSpinBox* widthEdit_ = nullptr;
    QSpinBox* heightEdit_ = nullptr;
    QCheckBox* keepRatio_ = nullptr;
    QComboBox* effectList_ = nullptr;
    QSlider* amount_ = nullptr;
    QLabel* preview_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* layerCaption_ = nullptr;
    QCheckBox* transparentBox_ = nullptr;
    QSlider* opacityBar_ = nullptr;
    QLabel* opacityValue_ = nullptr;
    QCheckBox* freeHand_ = nullptr;
    QSpinBox* penWidth_ = nullptr;
    QWidget* penPanel_ = nullptr;
    QLabel* noOptions_ = nullptr;
    QToolButton* swatch_ = nullptr;
    std::vector<QWidget*> layerWidgets_; // enabled only with a current layer
};

} // namespace orvane::paint
