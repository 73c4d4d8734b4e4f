/*
 * Shows and changes the fill of the selected figure through a tabbed window of hatch, gradient and
 * texture grids, which a component joins to a drawing. LoadFromSelection hands the first selected
 * figure to the form, and ShowFigureFill copies its fill into the form's fields and controls. The
 * other way, CollectChoice reads the controls into those fields and calls the form's FormAction
 * callback, where the component writes them to the drawing and loads again. A drawing has to be
 * set before a choice can be applied. Grid cells count from 1, and texture cells from 25 on are
 * pictures from the drawing's texture folder.
 */
#include "app/FillDialog.h"

#include "drawing/QVDrawing.h"
#include "figures/Rectangle.h"
#include "platform/BmpFile.h"
#include "platform/CanvasPath.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/QtCanvas.h"
#include "platform/Strings.h"
#include "render/FillCodes.h"
#include "render/Gradients.h"
#include "render/Textures.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>

namespace orvane {

namespace {

constexpr TColor SkyBlue = 0xF0CAA6;
// A texture larger than this is not worth a cell (nor the memory).
constexpr int64_t MaxTexturePixels = int64_t(4096) * 4096;

// Sets a flag for the life of the scope, whatever leaves it.
class TBusyScope {
public:
    explicit TBusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Writes false, not the value found on entry, so scopes on the same flag must not nest;
    // LoadFromSelection tests busy_ before it makes one.
    ~TBusyScope() { flag_ = false; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    bool& flag_;
};

QString numberText(double value)
{
    // The shortest form that reads back the same.
    return QString::number(value, 'g', 15);
}

} // namespace

// ---- cell grid ----------------------------------------------------------------------------

TCellGrid::TCellGrid(int rows, QWidget* parent) : QWidget(parent), rows_(rows)
{
    resize(sizeHint());
}

QSize TCellGrid::sizeHint() const
{
    return QSize(Columns * (CellSize + LineWidth) + LineWidth, rows_ * (CellSize + LineWidth) + LineWidth);
}

void TCellGrid::SetRowCount(int rows)
{
    rows_ = std::max(0, rows);
    resize(sizeHint());
    setMinimumSize(sizeHint());
    update();
}

// Cells are numbered from 1, left to right and then down, hence the index - 1: cell 1 lands at
// column 0, row 0, and cell Columns + 1 opens the second row.
QRect TCellGrid::CellRect(int index) const
{
    const int col = (index - 1) % Columns, row = (index - 1) / Columns;
    return QRect(LineWidth + col * (CellSize + LineWidth), LineWidth + row * (CellSize + LineWidth), CellSize,
                 CellSize);
}

// Refuses a number outside the grid or one that OnSelectCell turns down, and the earlier selection
// then stays. Clicks and ShowFigureFill both come through here, so the veto holds for both.
bool TCellGrid::Select(int index)
{
    if (index < 1 || index > rows_ * Columns)
        return false;
    if (OnSelectCell && !OnSelectCell(index))
        return false;
    selected_ = index;
    update();
    return true;
}

void TCellGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(160, 160, 160));
    for (int index = 1; index <= rows_ * Columns; ++index) {
        const QRect cell = CellRect(index);
        painter.save();
        // Clipping to the cell keeps an OnDrawCell callback off the lines and the neighbours, and
        // save and restore stop its pen, brush or clip from reaching the next cell.
        painter.setClipRect(cell);
        painter.fillRect(cell, Qt::white);
        if (OnDrawCell)
            OnDrawCell(painter, index, cell, index == selected_);
        if (index == selected_) {
            // A red, 3-pixel, hollow frame 1 pixel inside the border.
            painter.setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(2, 2, -2, -2));
        }
        painter.restore();
    }
}

void TCellGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    for (int index = 1; index <= rows_ * Columns; ++index)
        if (CellRect(index).contains(p)) {
            Select(index);
            return;
        }
}

// ---- colour swatch ------------------------------------------------------------------------

TColorSwatch::TColorSwatch(QWidget* parent) : QWidget(parent) {}

void TColorSwatch::SetColor(TColor color)
{
    color_ = color;
    update();
}

void TColorSwatch::SetHollow(bool hollow)
{
    hollow_ = hollow;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (!hollow_ && color_ != clNone)
        painter.fillRect(r, ToQColor(color_));
    painter.setPen(Qt::black);
    painter.drawRect(r);
}

// ---- the window -----------------------------------------------------------------------------

TfrmFill::TfrmFill(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmFill"));
    setWindowTitle(QStringLiteral("Quarvel Fill Dialog"));
    setFixedSize(377, 433);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    QFont bold = f;
    bold.setBold(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(4, 4, 369, 300);
    HatchPage = new QWidget;
    GradientPage = new QWidget;
    TexturePage = new QWidget;
    PageControl1->addTab(HatchPage, QStringLiteral("Hatch"));
    PageControl1->addTab(GradientPage, QStringLiteral("Gradient"));
    PageControl1->addTab(TexturePage, QStringLiteral("Texture"));

    HatchGrid = new TCellGrid(2, HatchPage);
    HatchGrid->setObjectName(QStringLiteral("HatchGrid"));
    HatchGrid->move(8, 8);
    auto* stepLabel = new QLabel(QStringLiteral("Step Distance (mm)"), HatchPage);
    stepLabel->setFont(bold);
    stepLabel->setGeometry(8, 120, 140, 20);
    Edit1 = new QLineEdit(QStringLiteral("2"), HatchPage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(150, 120, 60, 20);

    GradGrid = new TCellGrid(4, GradientPage);
    GradGrid->setObjectName(QStringLiteral("GradGrid"));
    GradGrid->move(8, 8);

    TextureScroll = new QScrollArea(TexturePage);
    TextureScroll->setGeometry(8, 8, TCellGrid(4, nullptr).sizeHint().width() + 20,
                               TCellGrid(4, nullptr).sizeHint().height() + 2);
    TextureScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextureScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TextureScroll->setFrameShape(QFrame::NoFrame);
    TextureGrid = new TCellGrid(4, nullptr);
    TextureGrid->setObjectName(QStringLiteral("TextureGrid"));
    TextureScroll->setWidget(TextureGrid);
    auto* scaleLabel = new QLabel(QStringLiteral("Draw Scale"), TexturePage);
    scaleLabel->setFont(bold);
    scaleLabel->setGeometry(8, 212, 80, 20);
    rbTSmall = new QRadioButton(QStringLiteral("Small"), TexturePage);
    rbTSmall->setGeometry(90, 212, 60, 20);
    rbTNormal = new QRadioButton(QStringLiteral("Normal"), TexturePage);
    rbTNormal->setGeometry(150, 212, 70, 20);
    rbTNormal->setChecked(true);
    rbTBig = new QRadioButton(QStringLiteral("Big"), TexturePage);
    rbTBig->setGeometry(220, 212, 60, 20);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(4, 310, 369, 80);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setText(QStringLiteral("Back Color"));
    SpeedButton2->setGeometry(8, 8, 90, 24);
    bColor = new TColorSwatch(Panel1);
    bColor->setObjectName(QStringLiteral("bColor"));
    bColor->setGeometry(104, 8, 40, 24);
    bColor->SetColor(SkyBlue);
    bColorG = new TColorSwatch(Panel1);
    bColorG->setObjectName(QStringLiteral("bColorG"));
    // Lies exactly over bColor; PageControl1Change shows at most one of the two, so hatch and
    // gradient keep separate background colours in one place.
    bColorG->setGeometry(104, 8, 40, 24);
    bColorG->SetColor(SkyBlue);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setText(QStringLiteral("Fore Color"));
    SpeedButton1->setGeometry(170, 8, 90, 24);
    fColor = new TColorSwatch(Panel1);
    fColor->setObjectName(QStringLiteral("fColor"));
    fColor->setGeometry(266, 8, 40, 24);
    CheckBox1 = new QCheckBox(QStringLiteral("Transparent Background"), Panel1);
    CheckBox1->setGeometry(8, 44, 200, 20);

    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(132, 400, 75, 25);
    Button3 = new QPushButton(QStringLiteral("Apply"), this);
    Button3->setGeometry(214, 400, 75, 25);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(296, 400, 75, 25);
    Button1->setDefault(true);

    HatchGrid->OnDrawCell = [this](QPainter& p, int i, const QRect& c, bool s) { drawHatchCell(p, i, c, s); };
    GradGrid->OnDrawCell = [this](QPainter& p, int i, const QRect& c, bool s) { drawGradCell(p, i, c, s); };
    TextureGrid->OnDrawCell = [this](QPainter& p, int i, const QRect& c, bool s) { drawTextureCell(p, i, c, s); };
    // Keeps empty cells from being picked: there are 11 hatches, gradient cell 24 has no gradient,
    // and the texture limit is asked for at each selection because the number of folder pictures
    // can change.
    HatchGrid->OnSelectCell = [](int index) { return index <= 11; };
    GradGrid->OnSelectCell = [](int index) { return index != 24; };
    TextureGrid->OnSelectCell = [this](int index) { return index <= TextureCount(); };

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // clicked, unlike toggled, is not sent by setChecked, so ShowFigureFill can set the box
    // without CheckBox1Click overwriting BackColor.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    // Takes the start colour and overwrites it with the pick; after a cancel, which Qt reports as
    // an invalid colour, it returns false and leaves the colour untouched.
    ChooseColor = [this](TColor& color) {
        const QColor chosen = QColorDialog::getColor(ToQColor(color), this, QString(),
                                                     QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return false;
        color = FromQRgb(chosen.rgb());
        return true;
    };
    // The first addTab made its page current before the signal above was connected, so the panel
    // and swatches get their first state from this call.
    PageControl1Change();
}

TfrmFill::~TfrmFill() = default;

TQVDrawing* TfrmFill::Drawing() const
{
    return drawingObject_ ? drawing_ : nullptr;
}

void TfrmFill::SetDrawing(TQVDrawing* drawing)
{
    // The same drawing keeps its previews and textures: LoadFromSelection comes here with each
    // load, and rebuilding would read the whole folder every time.
    if (drawing == Drawing() && drawing)
        return;
    drawing_ = drawing;
    drawingObject_ = drawing;
    if (drawing) {
        CreateHatchMetafiles();
        CreateCustomTextures();
    }
}

void TfrmFill::CreateHatchMetafiles()
{
    hatchPreviews_.clear();
    TQVDrawing* d = Drawing();
    if (!d)
        return;
    // Entry i - 1 holds hatch i, the order drawHatchCell counts on. Brush style 21 is the one
    // whose pattern number sits in HatchStyle, as ShowFigureFill also reads it.
    for (int i = 1; i <= 11; ++i) {
        // Of the drawing (its fill is drawn), though never in its list.
        auto rect = TRectangle::Create(DoublePoint(0, 0), DoublePoint(12, 12), {1, 0, 0}, {21, 0},
                                       {d->LayerAt(0), true, &d->Model()});
        rect->BrushStyle = 21;
        rect->HatchStyle = uint8_t(i);
        rect->InvalidateRegion();
        hatchPreviews_.push_back(d->FigureToMetafile(rect.get(), false));
    }
}

// Bitmaps and names are parallel lists, where position p is texture cell 25 + p, so they are
// emptied together and the grid goes back to its four built-in rows.
void TfrmFill::ClearCustomTextures()
{
    customTextures_.clear();
    customNames_.clear();
    TextureGrid->SetRowCount(4);
}

void TfrmFill::CreateCustomTextures()
{
    ClearCustomTextures();
    TQVDrawing* d = Drawing();
    int leftOut = 0;
    if (d) {
        const QDir folder(QString::fromStdString(d->TextureFolder()));
        if (!d->TextureFolder().empty() && folder.exists()) {
            // Any letter case of the extension; by name, so the order is the same everywhere.
            const QStringList files =
                folder.entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Readable, QDir::Name);
            // The pictures together stay within the budget: a folder of many
            // large bitmaps does not take all the memory.
            int64_t left = std::max<int64_t>(TextureFolderBudget, 0);
            for (const QString& name : files) {
                const std::string path = d->TextureFolder() + "/" + name.toStdString();
                // A picture whose header already says it does not fit is not read.
                const QSize announced = QImageReader(folder.filePath(name)).size();
                // Widened to 64 bits before multiplying: 50000 by 50000 is 2500000000, more than a
                // 32-bit int holds. A skipped picture uses none of the budget, so a later, smaller
                // one can still fit: with 10 million pixels left, one of 12 million is counted in
                // leftOut and a following one of 4 million can load, leaving 6 million.
                if (announced.isValid() && int64_t(announced.width()) * announced.height() > left) {
                    ++leftOut;
                    continue;
                }
                // A file that is not a readable bitmap is left out; the rest still load.
                try {
                    std::unique_ptr<TBitmap> bitmap = LoadBmpFile(path, std::min(MaxTexturePixels, std::max<int64_t>(left, 1)));
                    if (!bitmap || bitmap->Empty())
                        continue;
                    const int64_t pixels = int64_t(bitmap->Width()) * bitmap->Height();
                    if (pixels > left) {
                        ++leftOut;
                        continue;
                    }
                    left -= pixels;
                    customTextures_.push_back(std::move(bitmap));
                    customNames_.push_back(name.toStdString());
                } catch (const std::exception&) {
                    continue;
                }
            }
        }
    }
    const int n = int(customTextures_.size());
    // Rounds up to full rows of six: 1 to 6 pictures add one row, 7 add two. With none, the grid
    // keeps four rows.
    TextureGrid->SetRowCount(4 + (n + 5) / 6);
    if (leftOut > 0)
        Dialogs().MessageBox(QString::fromUtf8(STexturesLeftOut).arg(leftOut).toStdString(), "Quarvel Fill Dialog",
                             MB_OK | MB_ICONWARNING);
}

// Compares names without regard to letter case and returns the grid cell, not the list position:
// the first picture is 25. The first match wins, and -1 means that no loaded picture has the name.
int TfrmFill::FindCustomTexture(const std::string& name) const
{
    const QString wanted = QString::fromStdString(name);
    for (size_t p = 0; p < customNames_.size(); ++p)
        if (QString::fromStdString(customNames_[p]).compare(wanted, Qt::CaseInsensitive) == 0)
            return 25 + int(p);
    return -1;
}

void TfrmFill::ShowFigureFill()
{
    TFigure* figure = Figure;
    if (!figure)
        return;
    // Styles 21, 22 and 23 say that the figure keeps its hatch, gradient or texture number in a
    // field of its own; for other styles the number is worked out from the style code itself.
    // NoFill overrides the kind, giving 0.
    const int style = figure->BrushStyle;
    FillKind = figure->NoFill ? 0 : uint8_t(FillCodeKind(style));
    HatchIndex = style == 21 ? figure->HatchStyle : uint8_t(FillCodeToHatch(style));
    GradIndex = style == 22 ? figure->GradientStyle : uint8_t(FillCodeToGradient(style));
    if (style == 23) {
        TextureIndex = figure->TextureStyle;
        TextureFile = figure->PictureFile();
    } else {
        TextureIndex = uint8_t(FillCodeToTexture(style));
    }
    StepDistance = figure->HatchSpacing();
    TextureScale = figure->TextureScale();
    BackColor = figure->FillColor2();
    ForeColor = figure->BrushColor;

    switch (FillKind) {
    case fkHatch:
        PageControl1->setCurrentWidget(HatchPage);
        if (HatchIndex >= 1)
            HatchGrid->Select(HatchIndex);
        Edit1->setText(numberText(StepDistance));
        bColor->SetColor(BackColor);
        bColorG->SetColor(BackColor);
        break;
    case fkGradient:
        PageControl1->setCurrentWidget(GradientPage);
        GradGrid->Select(GradIndex);
        bColor->SetColor(BackColor);
        bColorG->SetColor(BackColor);
        break;
    case fkTexture: {
        PageControl1->setCurrentWidget(TexturePage);
        int cell = TextureIndex;
        // 25 marks a picture file rather than a cell, so the cell is looked up by name: the third
        // name in the list gives 27. A name that is not listed shows the first cell.
        if (TextureIndex == 25) {
            cell = FindCustomTexture(TextureFile);
            if (cell < 0)
                cell = 1;
        }
        // Selecting 1 first gives a known fallback: when the second call is refused, for example
        // for cell 0, the grid does not keep the cell of an earlier figure.
        TextureGrid->Select(1);
        TextureGrid->Select(cell);
        // Each scale falls on one of three buttons, and CollectChoice brings back just 1, 2 or 3:
        // a scale of 4 shows as Big and is applied as 3.
        rbTSmall->setChecked(TextureScale < 2);
        rbTNormal->setChecked(TextureScale == 2);
        rbTBig->setChecked(TextureScale > 2);
        bColor->SetColor(BackColor);
        bColorG->SetColor(BackColor);
        TextureGrid->update();
        break;
    }
    default:
        PageControl1->setCurrentWidget(HatchPage);
        HatchGrid->Select(1);
        bColor->SetColor(BackColor);
        bColorG->SetColor(BackColor);
        break;
    }
    // setCurrentWidget sends no signal when the page is already current, so the visibility is set
    // here in any case. It comes before SetHollow below because it clears the hollow state on
    // pages other than Hatch.
    PageControl1Change();
    fColor->SetColor(ForeColor);
    CheckBox1->setChecked(BackColor == clNone);
    bColor->SetHollow(BackColor == clNone);
}

// The page in front decides the kind of fill; fields that belong to the other kinds keep their
// values. FormAction runs last because it reads the fields that are filled here.
void TfrmFill::CollectChoice()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == HatchPage) {
        FillKind = fkHatch;
        HatchIndex = uint8_t(std::max(1, HatchGrid->Selected()));
        bool ok = false;
        const double step = Edit1->text().trimmed().toDouble(&ok);
        StepDistance = ok && std::isfinite(step) ? step : 2.0;
        BackColor = CheckBox1->isChecked() ? clNone : bColor->Color();
    } else if (page == GradientPage) {
        FillKind = fkGradient;
        GradIndex = uint8_t(GradGrid->Selected());
        BackColor = bColorG->Color();
    } else {
        FillKind = fkTexture;
        const int n = TextureGrid->Selected();
        if (n < 25) {
            TextureIndex = uint8_t(n);
        } else {
            TextureIndex = 25;
            if (size_t(n - 25) < customNames_.size())
                TextureFile = customNames_[size_t(n - 25)];
        }
        if (rbTSmall->isChecked())
            TextureScale = 1;
        else if (rbTNormal->isChecked())
            TextureScale = 2;
        else if (rbTBig->isChecked())
            TextureScale = 3;
    }
    ForeColor = fColor->Color();
    if (FormAction)
        FormAction();
}

void TfrmFill::Button1Click()
{
    CollectChoice();
    close();
}

// Cancel takes nothing back: what Apply or a colour button has already sent to the drawing stays.
void TfrmFill::Button2Click()
{
    close();
}

void TfrmFill::Button3Click()
{
    CollectChoice();
}

void TfrmFill::SpeedButton2Click()
{
    const bool hatch = PageControl1->currentWidget() == HatchPage;
    // The chooser starts from the swatch the page shows.
    TColor color = hatch ? bColor->Color() : bColorG->Color();
    if (color == clNone)
        color = clWhite;
    if (!ChooseColor || !ChooseColor(color))
        return;
    (hatch ? bColor : bColorG)->SetColor(color);
    repaintGrids();
    // A picked colour leads to an apply at once, together with whatever else the page shows,
    // without waiting for the Apply button.
    CollectChoice();
}

void TfrmFill::SpeedButton1Click()
{
    TColor color = fColor->Color();
    if (!ChooseColor || !ChooseColor(color))
        return;
    fColor->SetColor(color);
    repaintGrids();
    CollectChoice();
}

// Changes just the field and the swatch; the drawing hears of it with the next CollectChoice.
// Clearing the box gives white, not the colour that was there before.
void TfrmFill::CheckBox1Click()
{
    const bool checked = CheckBox1->isChecked();
    BackColor = checked ? clNone : clWhite;
    bColor->SetColor(BackColor);
    bColor->SetHollow(checked);
}

void TfrmFill::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    const bool hatch = page == HatchPage, gradient = page == GradientPage;
    CheckBox1->setVisible(hatch);
    if (!hatch)
        bColor->SetHollow(false);
    Panel1->setVisible(page != TexturePage);
    bColor->setVisible(hatch);
    bColorG->setVisible(gradient);
}

void TfrmFill::repaintGrids()
{
    HatchGrid->update();
    GradGrid->update();
}

void TfrmFill::drawHatchCell(QPainter& painter, int index, const QRect& cell, bool)
{
    if (index > 11 || size_t(index) > hatchPreviews_.size() || !hatchPreviews_[size_t(index - 1)])
        return;
    QImage image(cell.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the canvas before the image is painted into the cell. The rectangle
        // is given by its edges, not its size, and so leaves 2 pixels free on each side.
        TQtCanvas canvas(image);
        PlayMetafile(canvas, *hatchPreviews_[size_t(index - 1)],
                     TRect{2, 2, cell.width() - 2, cell.height() - 2});
    }
    painter.drawImage(cell.topLeft(), image);
}

void TfrmFill::drawGradCell(QPainter& painter, int index, const QRect& cell, bool)
{
    if (index > 23)
        return;
    std::unique_ptr<TBitmap> bitmap;
    // Made anew from the gradient swatch and the fore colour at each paint, which is why both
    // colour buttons call repaintGrids.
    MakeGradientBitmap(bColorG->Color(), fColor->Color(), index, bitmap);
    if (bitmap && !bitmap->Empty())
        painter.drawImage(cell.adjusted(2, 2, -2, -2), bitmap->Image());
}

void TfrmFill::drawTextureCell(QPainter& painter, int index, const QRect& cell, bool)
{
    if (index > TextureCount())
        return;
    const QRect target = cell.adjusted(2, 2, -2, -2);
    const QRect source(2, 2, 44, 44);
    if (index <= 24) {
        if (std::unique_ptr<TBitmap> bitmap = GetTextureBitmap(index))
            painter.drawImage(target, bitmap->Image(), source);
    } else {
        painter.drawImage(target, customTextures_[size_t(index - 25)]->Image(), source);
    }
}

// ---- the component ----------------------------------------------------------------------------

TQVFillDlg::TQVFillDlg(QObject* owner) : TDlgBase(owner), form_(std::make_unique<TfrmFill>(OwnerWindow()))
{
    // Runs inside a Qt click handler, and exceptions must not pass through Qt's event loop, so a
    // failure ends here as a message. Button1Click therefore still reaches close.
    form_->FormAction = [this] {
        try {
            FormAction();
        } catch (const std::exception& e) {
            Dialogs().MessageBox(e.what(), "Quarvel Fill Dialog", MB_OK | MB_ICONERROR);
        }
    };
}

TQVFillDlg::~TQVFillDlg()
{
    // The callback captures this, so it is cleared before the component is taken apart.
    form_->FormAction = nullptr;
    dropListener();
}

TQVDrawing* TQVFillDlg::drawing() const
{
    // Also null when the control is of another kind than TQVDrawing, so callers treat that like
    // having no drawing.
    return dynamic_cast<TQVDrawing*>(CadControl());
}

bool TQVFillDlg::Visible() const
{
    return form_->isVisible();
}

void TQVFillDlg::dropListener()
{
    QObject::disconnect(goneWatch_);
    // The removal is a call on the drawing itself, so it has to be still there; once goneWatch_
    // has run, listener_ is null and the call is skipped.
    if (listener_ && listenedObject_ && listened_)
        listened_->RemovePropertyListener(TQVDrawing::BrushStyleNotifier, listener_);
    listener_ = nullptr;
    listened_ = nullptr;
    listenedObject_ = nullptr;
}

void TQVFillDlg::SetCadControl(TCadControl* value)
{
    dropListener();
    if (value) {
        // Connected before the base's watch, so that it runs first: a
        // component being destroyed took its notifiers with it already.
        goneWatch_ = QObject::connect(value->CadObject(), &QObject::destroyed, this, [this] {
            listener_ = nullptr;
            listened_ = nullptr;
        });
    }
    // The base calls Refresh, so a visible window loads the new drawing here, before the listener
    // exists. The base also watches for destruction and then calls this method with null: by that
    // time goneWatch_ has cleared listener_, and dropListener leaves the dying drawing alone.
    TDlgBase::SetCadControl(value);
    if (value) {
        listened_ = value;
        listenedObject_ = value->CadObject();
        listener_ = value->AddPropertyListener(
            TQVDrawing::BrushStyleNotifier, this,
            [this](void*, int32_t, int32_t, const std::string&, double, bool) { LoadFromSelection(); });
    }
}

void TQVFillDlg::Refresh()
{
    if (form_ && form_->isVisible())
        LoadFromSelection();
}

void TQVFillDlg::Show()
{
    LoadFromSelection();
    form_->show();
    form_->raise();
    if (!CadControl())
        Dialogs().MessageBox(SFillDialogNoControl, "Quarvel Fill Dialog", MB_OK | MB_ICONWARNING);
}

void TQVFillDlg::SetPosition(int left, int top)
{
    form_->move(left, top);
}

void TQVFillDlg::LoadFromSelection()
{
    // The brush style listener also leads here, so a notification that comes in during a load is
    // dropped instead of starting a second one.
    if (busy_ || !form_)
        return;
    TBusyScope busy(busy_);
    TQVDrawing* d = drawing();
    if (!d)
        return;
    form_->SetDrawing(d);
    const TFigureList& selection = d->Selection();
    // Just the first selected figure is shown, and only if it has a hit region; otherwise the form
    // keeps what it showed last.
    if (!selection.empty() && selection.front()->HitRegion()) {
        form_->Figure = selection.front();
        form_->ShowFigureFill();
    }
}

void TQVFillDlg::FormAction()
{
    TQVDrawing* d = drawing();
    if (!d) {
        Dialogs().MessageBox(SFillDialogNoControl, "Quarvel Fill Dialog", MB_OK | MB_ICONWARNING);
        return;
    }
    TfrmFill& f = *form_;
    switch (f.FillKind) {
    case fkHatch:
        d->SetSelectionHatch(f.HatchIndex, f.ForeColor, f.BackColor, f.StepDistance);
        break;
    case fkGradient:
        d->SetSelectionGradient(f.GradIndex, f.ForeColor, f.BackColor);
        break;
    case fkTexture:
        if (f.TextureIndex == 25)
            d->SetSelectionCustomTexture(f.TextureFile, f.TextureScale);
        else
            d->SetSelectionTexture(f.TextureIndex, f.TextureScale);
        break;
    default:
        break;
    }
    // Reads the fill back, so the window shows what the drawing really took.
    LoadFromSelection();
}

void TQVFillDlg::ReloadTextures()
{
    // Goes past SetDrawing, which skips the folder while the drawing is unchanged, so files added
    // or removed since are noticed. With no drawing the custom pictures are just cleared.
    form_->CreateCustomTextures();
}

} // namespace orvane
