#pragma once
// The fill dialog: gives the selected figures a hatch (11 kinds, with a line
// distance), a two-colour gradient (23 kinds) or a texture (24 built in and
// the bitmaps of the drawing's textures folder, in three scales). It shows
// the fill of the first selected figure and follows the selection through
// the brush-style notifier (95); OK, Apply and each colour chosen apply the
// page shown to the whole selection.

#include "app/Dialogs.h"
#include "platform/Types.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace orvane {

class TBitmap;
class TEventItem;
class TFigure;
class TMetafile;
class TQVDrawing;

// A grid of 48-pixel cells, six to a row; the cell in column c and row r
// has the index r * 6 + c + 1. A click selects a cell when OnSelectCell
// allows it.
class TCellGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 6;
    static constexpr int CellSize = 48;
    static constexpr int LineWidth = 1;

    TCellGrid(int rows, QWidget* parent);

    int RowCount() const { return rows_; }
    void SetRowCount(int rows);
    // The selected cell's index, 0 for none.
    int Selected() const { return selected_; }
    // Selects Index when OnSelectCell allows it; true when it did.
    bool Select(int index);
    QRect CellRect(int index) const;
    static int IndexOf(int col, int row) { return row * Columns + col + 1; }

    std::function<void(QPainter& painter, int index, const QRect& cell, bool selected)> OnDrawCell;
    std::function<bool(int index)> OnSelectCell;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rows_;
    int selected_ = 1;
};

// A colour swatch: filled with its colour, or only framed when hollow.
class TColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* parent);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool Hollow() const { return hollow_; }
    void SetHollow(bool hollow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_ = 0;
    bool hollow_ = false;
};

class TfrmFill : public QWidget {
    Q_OBJECT
public:
    // Opens a colour chooser on Color; true with the chosen colour on OK.
    using TColorChooser = std::function<bool(TColor& color)>;

    explicit TfrmFill(QWidget* parent = nullptr);
    ~TfrmFill() override;

    // Set by the component that owns the window: applies the choice.
    std::function<void()> FormAction;
    // The colour chooser (a Qt colour dialog unless replaced).
    TColorChooser ChooseColor;

    // The current choice.
    TFigure* Figure = nullptr;
    uint8_t FillKind = 0;
    uint8_t HatchIndex = 1;
    uint8_t GradIndex = 1;
    uint8_t TextureIndex = 1;
    std::string TextureFile;
    double StepDistance = 2.0;
    int TextureScale = 2;
    TColor BackColor = clWhite;
    TColor ForeColor = 0;

    // Controls.
    QTabWidget* PageControl1 = nullptr;
    QWidget *HatchPage = nullptr, *GradientPage = nullptr, *TexturePage = nullptr;
    TCellGrid *HatchGrid = nullptr, *GradGrid = nullptr, *TextureGrid = nullptr;
    QScrollArea* TextureScroll = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton *rbTSmall = nullptr, *rbTNormal = nullptr, *rbTBig = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    TColorSwatch *bColor = nullptr, *bColorG = nullptr, *fColor = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

    // The drawing the previews are made for.
    TQVDrawing* Drawing() const;
    void SetDrawing(TQVDrawing* drawing);
    void CreateHatchMetafiles();
    void CreateCustomTextures();
    void ClearCustomTextures();
    // 25 + the place of the custom texture named Name (any letter case), or -1.
    int FindCustomTexture(const std::string& name) const;
    void ShowFigureFill();
    void CollectChoice();

    int TextureCount() const { return 24 + int(customTextures_.size()); }
    // Pixels the texture folder's pictures may take together; the pictures
    // past it are left out (with a message).
    int64_t TextureFolderBudget = DefaultTextureFolderBudget;
    static constexpr int64_t DefaultTextureFolderBudget = int64_t(48) * 1024 * 1024;
    const std::vector<std::string>& CustomTextureNames() const { return customNames_; }

    // Handlers.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void CheckBox1Click();
    void PageControl1Change();

private:
    void drawHatchCell(QPainter& painter, int index, const QRect& cell, bool selected);
    void drawGradCell(QPainter& painter, int index, const QRect& cell, bool selected);
    void drawTextureCell(QPainter& painter, int index, const QRect& cell, bool selected);
    void repaintGrids();

    QPointer<QObject> drawingObject_;
    TQVDrawing* drawing_ = nullptr;
    std::vector<std::unique_ptr<TMetafile>> hatchPreviews_;
    std::vector<std::unique_ptr<TBitmap>> customTextures_;
    std::vector<std::string> customNames_;
};

class TQVFillDlg : public TDlgBase {
    Q_OBJECT
public:
    explicit TQVFillDlg(QObject* owner = nullptr);
    ~TQVFillDlg() override;

    bool Visible() const;
    TfrmFill* Form() const { return form_.get(); }

    // Stores the drawing and listens to its brush-style notifier.
    void SetCadControl(TCadControl* value) override;
    void Refresh() override;
    void Show() override;
    void SetPosition(int left, int top) override;

    void LoadFromSelection();
    // Applies the window's choice to the selection.
    void FormAction();
    // Reads the textures folder again.
    void ReloadTextures();

private:
    TQVDrawing* drawing() const;
    void dropListener();

    std::unique_ptr<TfrmFill> form_;
    bool busy_ = false;
    TEventItem* listener_ = nullptr;
    TCadControl* listened_ = nullptr;
    QPointer<QObject> listenedObject_;
    QMetaObject::Connection goneWatch_;
};

// Said when pictures of the texture folder were left out; %1 is their number.
inline constexpr const char* STexturesLeftOut =
    "%1 pictures of the texture folder were left out: together they are more than the textures may take in memory.";
inline constexpr const char* SFillDialogNoControl = "The Fill Dialog is not related with any Quarvel control!";

} // namespace orvane
