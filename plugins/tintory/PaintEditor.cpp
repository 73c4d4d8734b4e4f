/*
 * Builds the paint dialog and turns mouse, key and button input into changes of a layer stack and
 * a selection. Edit runs the whole course: Open loads the picture and resets the state, the dialog
 * runs, and Finish hands back the composed result. Mouse events record a drag and pass through
 * toolAction, which does the work of the tool. After a change to the layers, recompose refreshes
 * canvas_, the cached picture that paintView draws with the selection, bands and handles on top.
 * layoutView must have set the offsets in view_ before screen and canvas points are converted.
 */
#include "plugins/tintory/PaintEditor.h"

#include "plugins/tintory/JpegFile.h"
#include "plugins/tintory/LayerStream.h"
#include "plugins/tintory/PaintWidgets.h"
#include "plugins/tintory/Transforms.h"

#include "platform/BmpFile.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/ReadBudget.h"
#include "platform/Round.h"
#include "platform/Stream.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane::paint {

namespace {

// Used for drawing a handle and for hitting it, in screen pixels, so that handles keep their size
// at any zoom.
constexpr int HandleRadius = 6;

// The rows give the order of the buttons. Tool also becomes part of the button's object name, by
// which SetTool finds it again.
struct TToolRow {
    int Tool;
    const char* Hint;
};
constexpr TToolRow ToolRows[] = {
    {ptMove, "Move Tool"},       {ptSelectRect, "Select Rectangle"}, {ptSelectEllipse, "Select Ellipse"},
    {ptSelectFreehand, "Select Freehand"}, {ptBrush, "Brush Tool"},        {ptPen, "Pen Tool"},
    {ptFill, "Fill"},            {ptPicker, "Color Picker"},          {ptPan, "Pan"},
    {ptZoom, "Zoom"},
};

// The picture of a tool's button, drawn at 20 x 20 pixels.
QIcon toolIcon(int tool)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen dashed(ink, 1.2, Qt::DashLine);
    p.setPen(pen);
    switch (tool) {
    case ptMove: {
        p.drawLine(QPointF(10, 2), QPointF(10, 18));
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
        p.setBrush(ink);
        for (const QPointF tip : {QPointF(10, 1), QPointF(10, 19), QPointF(1, 10), QPointF(19, 10)}) {
            // An arrowhead 3 pixels long, pointing away from the centre. For the tip (10, 1), d is
            // (0, 3) and side is (-3, 0), so the triangle is (10, 1), (7, 4), (13, 4).
            const QPointF d = (QPointF(10, 10) - tip) / 9 * 3;
            const QPointF side(-d.y(), d.x());
            p.drawPolygon(QPolygonF{tip, tip + d + side, tip + d - side});
        }
        break;
    }
    case ptSelectRect:
        p.setPen(dashed);
        p.drawRect(QRectF(3, 5, 14, 10));
        break;
    case ptSelectEllipse:
        p.setPen(dashed);
        p.drawEllipse(QRectF(2, 4, 16, 12));
        break;
    case ptSelectFreehand: {
        p.setPen(dashed);
        QPainterPath path(QPointF(4, 12));
        path.cubicTo(QPointF(0, 2), QPointF(12, 0), QPointF(16, 6));
        path.cubicTo(QPointF(20, 12), QPointF(10, 20), QPointF(4, 12));
        p.drawPath(path);
        break;
    }
    case ptBrush:
        p.setPen(QPen(QColor(140, 90, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 3), QPointF(9, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(3, 10, 7, 7));
        break;
    case ptPen:
        p.drawLine(QPointF(16, 3), QPointF(5, 14));
        p.drawLine(QPointF(5, 14), QPointF(3, 17));
        p.drawLine(QPointF(14, 2), QPointF(18, 6));
        break;
    case ptFill:
        p.drawPolygon(QPolygonF{QPointF(3, 9), QPointF(9, 3), QPointF(15, 9), QPointF(9, 15)});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 200));
        p.drawEllipse(QRectF(14, 12, 4, 6));
        break;
    case ptPicker:
        p.drawLine(QPointF(4, 16), QPointF(12, 8));
        p.setBrush(ink);
        p.drawEllipse(QRectF(11, 3, 6, 6));
        break;
    case ptPan:
        p.drawRoundedRect(QRectF(5, 9, 10, 9), 3, 3);
        // Four fingers 2.7 pixels apart; the outer two end 2 pixels lower than the inner ones.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(6 + 2.7 * i, 10), QPointF(6 + 2.7 * i, 3 + (i == 0 || i == 3 ? 2 : 0)));
        break;
    case ptZoom:
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(17, 17));
        break;
    default: break;
    }
    return QIcon(pixmap);
}

// The keys the editor acts on itself.
bool isEditorKey(const QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Delete:
    case Qt::Key_Escape: return true;
    // The letters count only with Ctrl, so that plain ones still reach the controls.
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_H: return k->modifiers() & Qt::ControlModifier;
    default: return false;
    }
}

bool isSelectionTool(int tool)
{
    return tool == ptSelectRect || tool == ptSelectEllipse || tool == ptSelectFreehand;
}

// A picture file as a 24-bit image: BMP by the platform's reader, metafiles
// played by its player, JPEG by libjpeg, the rest (icons, PNG ...) by the
// image readers; all of them under one read budget.
QImage loadPicture(const std::string& fileName)
{
    TReadScope read;
    // The suffix alone picks the reader; the content is not looked at here.
    const QString suffix = QFileInfo(QString::fromStdString(fileName)).suffix().toLower();
    if (suffix == "emf" || suffix == "wmf") {
        TMetafile mf;
        mf.LoadFromFile(fileName);
        // A metafile may have no extent, and the bitmap needs at least one pixel each way. The
        // area is then checked in 64 bits and charged before the bitmap is made.
        const int w = std::max(1, mf.Width());
        const int h = std::max(1, mf.Height());
        if (int64_t(w) * h > MaxLayerPixels)
            throw EPaintRefused("The picture would be too large");
        ChargeReadPixels(int64_t(w) * h);
        TBitmap bmp(w, h);
        // A metafile paints only what its records draw, so the ground is made white first.
        bmp.Fill(0x00FFFFFF);
        PlayMetafile(bmp.Canvas(), mf, TRect{0, 0, w, h});
        return ToPaintImage(bmp.Image());
    }
    if (suffix == "bmp" || suffix == "dib")
        return ToPaintImage(LoadBmpImageFile(fileName, MaxLayerPixels));
    if (suffix == "jpg" || suffix == "jpeg" || suffix == "jpe" || suffix == "jfif")
        return LoadJpegFile(fileName);
    return ToPaintImage(LoadPictureImageFile(fileName, MaxLayerPixels));
}

} // namespace

// Starts with an empty 500 x 500 stack, so that layers_ is not null for handlers that run before
// Open puts the real picture there.
TPaintEditor::TPaintEditor(QWidget* parent) : QDialog(parent), layers_(std::make_unique<TLayerStack>(500, 500))
{
    setObjectName("TintoryEditor");
    setWindowTitle("Tintory");
    buildUi();
    // Installed on the application, since key events go to whichever control has the focus and
    // would not pass the dialog first.
    qApp->installEventFilter(this);
}

TPaintEditor::~TPaintEditor()
{
    // Taken off first, so that no application event reaches the filter once the members are being
    // destroyed.
    qApp->removeEventFilter(this);
}

// Creates all controls and connects them to the commands. Signals can already fire while this
// runs, so where a starting value must not reach a handler, it is set before the connection is
// made.
void TPaintEditor::buildUi()
{
    auto* root = new QHBoxLayout(this);

    // The tool bar on the left, with the colour swatch and OK / Cancel.
    auto* toolBar = new QVBoxLayout;
    for (const TToolRow& row : ToolRows) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("tool%1").arg(row.Tool));
        b->setToolTip(row.Hint);
        b->setText(row.Hint);
        b->setIcon(toolIcon(row.Tool));
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setCheckable(true);
        // The tool buttons share one parent, so Qt releases the old one when another is checked.
        // The swatch beside them is not checkable and stays out of this.
        b->setAutoExclusive(true);
        b->setChecked(row.Tool == ptMove);
        const int tool = row.Tool;
        connect(b, &QToolButton::clicked, this, [this, tool] { SetTool(tool); });
        toolBar->addWidget(b);
    }
    swatch_ = new QToolButton(this);
    swatch_->setObjectName("colourSwatch");
    swatch_->setToolTip("Select Pen and Brush Color");
    swatch_->setFixedSize(28, 28);
    connect(swatch_, &QToolButton::released, this, [this] {
        const QColor c = QColorDialog::getColor(colour_, this);
        // Cancelling the colour dialog returns an invalid colour, and the old one is kept.
        if (c.isValid())
            SetColour(c);
        raise();
        activateWindow();
        update();
    });
    toolBar->addWidget(swatch_);
    showSwatch();
    toolBar->addStretch();
    auto* ok = new QPushButton("\u2714", this);
    ok->setObjectName("okButton");
    ok->setToolTip("OK");
    // Finish accepts 1 alone as OK; Cancel ends with 2.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    auto* cancel = new QPushButton("\u2716", this);
    cancel->setObjectName("cancelButton");
    cancel->setToolTip("Cancel");
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    toolBar->addWidget(ok);
    toolBar->addWidget(cancel);
    root->addLayout(toolBar);

    auto* middle = new QVBoxLayout;
    // The edit tool bar.
    auto* editBar = new QHBoxLayout;
    // Makes a button that calls a member function without arguments. The connected lambda copies
    // cmd, because the parameter is gone by the time of the click.
    auto addEdit = [&](const char* name, const char* hint, void (TPaintEditor::*cmd)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(hint);
        connect(b, &QToolButton::clicked, this, [this, cmd] { (this->*cmd)(); });
        editBar->addWidget(b);
    };
    addEdit("copySelection", "Copy Selection", &TPaintEditor::CopySelection);
    addEdit("cutSelection", "Cut Selection", &TPaintEditor::CutSelection);
    addEdit("pasteClipboard", "Paste From Clipboard", &TPaintEditor::PasteFromClipboard);
    addEdit("deleteSelection", "Delete Selection", &TPaintEditor::DeleteSelectedPixels);
    editBar->addStretch();
    middle->addLayout(editBar);

    // The pages.
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pages");
    {
        auto* page = new QWidget;
        auto* l = new QHBoxLayout(page);
        // Ordinary number boxes: typing, Ctrl+A, Delete and the arrows
        // work as everywhere.
        auto sizeBox = [page](const char* name) {
            auto* box = new QSpinBox(page);
            box->setObjectName(name);
            // The lower limit of 1 also keeps ResizeCanvas from dividing by a height of 0.
            box->setRange(1, MaxLayerSide);
            box->setValue(500);
            box->setAccelerated(true);
            return box;
        };
        widthEdit_ = sizeBox("widthEdit");
        heightEdit_ = sizeBox("heightEdit");
        keepRatio_ = new QCheckBox("Keep Ratio", page);
        keepRatio_->setObjectName("keepRatio");
        auto* resize = new QPushButton("Resize", page);
        resize->setObjectName("resizeButton");
        l->addWidget(new QLabel("Width", page));
        l->addWidget(widthEdit_);
        l->addWidget(new QLabel("Height", page));
        l->addWidget(heightEdit_);
        l->addWidget(keepRatio_);
        l->addWidget(resize);
        l->addStretch();
        // With "Keep Ratio" the other box follows.
        auto edited = [this](QSpinBox* self, QSpinBox* other, bool isWidth) {
            // Setting the other box fires its own valueChanged, which would come back here and
            // disturb the box being edited. With ratio 3, width 100 sets height 33; without the
            // guard, height 33 would set the width to 99.
            if (ratioGuard_ || !keepRatio_->isChecked())
                return;
            ratioGuard_ = true;
            // ratio_ is width / height as of the last Open or Resize. It does not follow the typed
            // values, so rounding does not build up over several edits.
            const int v = self->value();
            if (isWidth && ratio_ != 0)
                other->setValue(Round(v / ratio_));
            else if (!isWidth)
                other->setValue(Round(v * ratio_));
            ratioGuard_ = false;
        };
        connect(widthEdit_, &QSpinBox::valueChanged, this, [=, this] { edited(widthEdit_, heightEdit_, true); });
        connect(heightEdit_, &QSpinBox::valueChanged, this, [=, this] { edited(heightEdit_, widthEdit_, false); });
        connect(resize, &QPushButton::clicked, this, [this] { ResizeCanvas(); });
        pages_->addTab(page, "Canvas");
    }
    {
        auto* page = new QWidget;
        auto* l = new QHBoxLayout(page);
        auto* controls = new QVBoxLayout;
        effectList_ = new QComboBox(page);
        effectList_->setObjectName("effectList");
        for (int i = 0; i < EffectCount; ++i)
            effectList_->addItem(EffectCaption(i));
        amount_ = new QSlider(Qt::Horizontal, page);
        amount_->setObjectName("amount");
        auto* apply = new QPushButton("Apply", page);
        apply->setObjectName("applyButton");
        controls->addWidget(effectList_);
        controls->addWidget(new QLabel("Amount", page));
        controls->addWidget(amount_);
        controls->addWidget(apply);
        controls->addStretch();
        preview_ = new QLabel(page);
        preview_->setObjectName("preview");
        preview_->setFixedSize(200, 200);
        l->addLayout(controls);
        l->addWidget(preview_);
        l->addStretch();
        // activated is emitted for the user's choice only, so setCurrentIndex in the code does not
        // lead back into ChooseEffect.
        connect(effectList_, &QComboBox::activated, this, [this](int i) { ChooseEffect(i); });
        connect(amount_, &QSlider::valueChanged, this, [this](int v) { SetAmount(v); });
        connect(apply, &QPushButton::clicked, this, [this] { ApplyEffectCommand(); });
        pages_->addTab(page, "Filters");
    }
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        noOptions_ = new QLabel("No Options for the Selected Command", page);
        penPanel_ = new QWidget(page);
        auto* pl = new QHBoxLayout(penPanel_);
        freeHand_ = new QCheckBox("Free Hand Drawing", penPanel_);
        freeHand_->setObjectName("freeHand");
        penWidth_ = new QSpinBox(penPanel_);
        penWidth_->setObjectName("penWidth");
        penWidth_->setRange(1, 8);
        pl->addWidget(freeHand_);
        pl->addWidget(new QLabel("Pen Width", penPanel_));
        pl->addWidget(penWidth_);
        brushGrid_ = new TBrushGrid(*this);
        l->addWidget(noOptions_);
        l->addWidget(penPanel_);
        l->addWidget(brushGrid_);
        l->addStretch();
        pages_->addTab(page, "Options");
    }
    {
        auto* page = new QWidget;
        auto* l = new QGridLayout(page);
        layerCaption_ = new QLabel("No Layer Selected", page);
        layerCaption_->setObjectName("layerCaption");
        nameEdit_ = new QLineEdit(page);
        nameEdit_->setObjectName("layerName");
        transparentBox_ = new QCheckBox("Transparent", page);
        transparentBox_->setObjectName("layerTransparent");
        opacityBar_ = new QSlider(Qt::Horizontal, page);
        opacityBar_->setObjectName("layerOpacity");
        opacityBar_->setRange(0, 100);
        // Set before valueChanged is connected, so that this start value changes no layer.
        opacityBar_->setValue(100);
        l->addWidget(layerCaption_, 0, 0, 1, 4);
        l->addWidget(nameEdit_, 1, 0, 1, 2);
        l->addWidget(transparentBox_, 1, 2);
        auto* opacityLabel = new QLabel("Opacity", page);
        opacityLabel->setObjectName("layerOpacityLabel");
        opacityLabel->setBuddy(opacityBar_);
        opacityValue_ = new QLabel("100 %", page);
        opacityValue_->setObjectName("layerOpacityValue");
        opacityBar_->setToolTip("Opacity of the layer (percent)");
        l->addWidget(opacityLabel, 2, 0);
        l->addWidget(opacityBar_, 2, 1, 1, 2);
        l->addWidget(opacityValue_, 2, 3);
        connect(opacityBar_, &QSlider::valueChanged, opacityValue_,
                [this](int v) { opacityValue_->setText(QString::number(v) + " %"); });
        int col = 0;
        // Puts the buttons four to a row from grid row 3 on: the sixth, with col = 5, lands in row
        // 4, column 1. Buttons with needsLayer join layerWidgets_, which refreshLayerOptions
        // enables only while there is a current layer.
        auto addButton = [&](const char* name, const char* caption, auto fn, bool needsLayer) {
            auto* b = new QPushButton(caption, page);
            b->setObjectName(name);
            b->setToolTip(caption);
            connect(b, &QPushButton::clicked, this, fn);
            l->addWidget(b, 3 + col / 4, col % 4);
            ++col;
            if (needsLayer)
                layerWidgets_.push_back(b);
        };
        addButton("rotateLayer", "Rotate Layer", [this] { StartTransform(tmRotate); }, true);
        addButton("scaleLayer", "Scale Layer", [this] { StartTransform(tmScale); }, true);
        addButton("skewLayer", "Skew Layer", [this] { StartTransform(tmSkew); }, true);
        addButton("selectLayerBounds", "Select Layer Bounds", [this] { SelectLayerBoundsCommand(); }, true);
        addButton("newLayer", "New Layer Bitmap", [this] { NewLayer(); }, false);
        addButton("insertPicture", "Insert Bitmap From File", [this] { InsertPicture(); }, false);
        addButton("duplicateLayer", "Duplicate Layer", [this] { DuplicateLayer(); }, true);
        addButton("deleteLayer", "Delete Layer", [this] { DeleteLayer(); }, true);
        addButton("flattenImage", "Flatten Image", [this] { FlattenImage(); }, false);
        addButton("mergeVisible", "Merge Visible", [this] { MergeVisible(); }, false);
        layerWidgets_.push_back(nameEdit_);
        layerWidgets_.push_back(transparentBox_);
        layerWidgets_.push_back(opacityBar_);
        // textEdited reports typing but not setText, so showing another layer's name renames
        // nothing.
        connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& s) { RenameLayer(s); });
        connect(transparentBox_, &QCheckBox::clicked, this, [this](bool on) { SetLayerTransparent(on); });
        connect(opacityBar_, &QSlider::valueChanged, this, [this](int v) { SetLayerOpacity(v); });
        pages_->addTab(page, "Layer");
    }
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        // One height per page, in the order the pages were added; a new page needs an entry here.
        // The clamp covers the index -1 that Qt gives when no page is current.
        static constexpr int heights[] = {110, 360, 180, 185};
        pages_->setFixedHeight(heights[std::clamp(page, 0, 3)]);
    });
    // The first page became current before the connection above was made, so its height is set by
    // hand.
    pages_->setFixedHeight(110);
    middle->addWidget(pages_);

    // The paint box with its scroll bars.
    auto* view = new QGridLayout;
    paintBox_ = new TPaintBox(*this);
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {hBar_, vBar_}) {
        bar->setSingleStep(5);
        bar->setPageStep(20);
        bar->hide();
        // The bars only ask for a repaint; layoutView reads their values then and turns them into
        // offsets.
        connect(bar, &QScrollBar::valueChanged, paintBox_, qOverload<>(&QWidget::update));
    }
    view->addWidget(paintBox_, 0, 0);
    view->addWidget(vBar_, 0, 1);
    view->addWidget(hBar_, 1, 0);
    middle->addLayout(view, 1);
    root->addLayout(middle, 1);

    layerGrid_ = new TLayerGrid(*this);
    root->addWidget(layerGrid_, 0, Qt::AlignTop);
    // Enter in the editor is no click on a button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    resize(1000, 720);
}

// Puts the editor into its starting state for a new picture. State that refers to the old picture
// is dropped first, then the stack is replaced, and the controls are filled from the new one.
void TPaintEditor::Open(const QImage& bitmap, TStream* stream)
{
    pages_->setCurrentIndex(0);
    effect_ = efGaussianBlur;
    effectList_->setCurrentIndex(0);
    view_ = TViewMapping{};
    mouseDown_ = draggingHandle_ = false;
    selection_.Clear();
    transformMode_ = tmNone;
    bool damaged = false;
    // A null bitmap is passed as no bitmap, which leads to the blank canvas when there is no
    // readable stream either.
    layers_ = OpenPicture(bitmap.isNull() ? nullptr : &bitmap, stream, damaged);
    if (damaged)
        Dialogs().MessageBox(SLayersDamaged, "Tintory", MB_OK | MB_ICONWARNING);
    layers_->SetCurrentIndex(layers_->Count() > 0 ? 0 : -1);
    {
        // With signals on and "Keep Ratio" checked, setting the width would change the height by
        // the ratio of the previous picture.
        const QSignalBlocker bw(widthEdit_), bh(heightEdit_);
        widthEdit_->setValue(layers_->Width());
        heightEdit_->setValue(layers_->Height());
    }
    brushColumn_ = brushRow_ = 0;
    // refreshPreview does nothing while this image is null, so it is made before the calls below
    // that update the preview.
    previewSource_ = NewPaintImage(200, 200);
    previewOutput_ = previewSource_.copy();
    SetTool(ptMove);
    ratio_ = double(layers_->Width()) / layers_->Height();
    layers_->SetTransformTarget(nullptr);
    layerGrid_->Refresh();
    refreshLayerOptions();
    ChooseEffect(efGaussianBlur);
    requestRecentre(QPoint(layers_->Width() / 2, layers_->Height() / 2));
    recompose();
}

// Leaves bitmap untouched and returns false unless the dialog ended with OK and there is a layer.
// The copy keeps the result apart from canvas_, which later edits overwrite.
bool TPaintEditor::Finish(int result, QImage& bitmap)
{
    if (result != 1 || layers_->Count() == 0)
        return false;
    layers_->Compose(canvas_, false);
    bitmap = canvas_.copy();
    return true;
}

bool TPaintEditor::Edit(QImage& bitmap, TStream* stream)
{
    Open(bitmap, stream);
    return Finish(exec(), bitmap);
}

void TPaintEditor::SetColour(QColor colour)
{
    colour_ = colour;
    showSwatch();
}

void TPaintEditor::showSwatch()
{
    if (swatch_)
        swatch_->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(colour_.name()));
}

void TPaintEditor::report(const std::exception& e)
{
    Dialogs().MessageBox(e.what(), "Tintory", MB_OK | MB_ICONERROR);
}

// Has to follow every change to a layer's pixels, place or visibility: paintView draws canvas_ and
// not the layers, so the change would stay unseen without it.
void TPaintEditor::recompose()
{
    layers_->Compose(canvas_, true);
    paintBox_->update();
}

void TPaintEditor::SetTool(int tool)
{
    tool_ = tool;
    // setChecked emits no clicked signal, so a call from code does not run SetTool a second time.
    if (auto* b = findChild<QToolButton*>(QString("tool%1").arg(tool)))
        b->setChecked(true);
    setCursorNumber(ToolCursor(tool));
    showOptionsPanel();
}

void TPaintEditor::showOptionsPanel()
{
    // Exactly one of the three panels is visible for any tool.
    penPanel_->setVisible(tool_ == ptPen);
    brushGrid_->setVisible(tool_ == ptBrush);
    noOptions_->setVisible(tool_ != ptPen && tool_ != ptBrush);
}

void TPaintEditor::setCursorNumber(int number)
{
    // The number alone is not enough: before the first call the paint box has no bitmap cursor,
    // even if cursor_ already holds this number.
    if (cursor_ == number && paintBox_->cursor().shape() == Qt::BitmapCursor)
        return;
    cursor_ = number;
    paintBox_->setCursor(PaintCursor(number));
}

// Only notes the wish. The scrolling is done by layoutView at the next paint or mouse press, when
// the zoom and the size of the box are known.
void TPaintEditor::requestRecentre(QPoint canvasPoint)
{
    recentre_ = true;
    recentrePoint_ = canvasPoint;
    paintBox_->update();
}

// Works out where the picture lies in the paint box. On an axis where it is smaller than the box,
// the offset is a positive margin that centres it; otherwise the offset is 0 or negative and
// mirrors the scroll bar.
void TPaintEditor::layoutView()
{
    const int shownW = Round(layers_->Width() * view_.Zoom / 100.0);
    const int shownH = Round(layers_->Height() * view_.Zoom / 100.0);
    const int boxW = paintBox_->width();
    const int boxH = paintBox_->height();
    view_.OffsetX = shownW < boxW ? (boxW - shownW) / 2 : 0;
    view_.OffsetY = shownH < boxH ? (boxH - shownH) / 2 : 0;
    if (recentre_) {
        // This also runs inside a paint, and a bar whose value changes would ask for another one.
        const QSignalBlocker bh(hBar_), bv(vBar_);
        hBar_->setVisible(shownW > boxW);
        hBar_->setRange(0, std::max(0, shownW - boxW));
        hBar_->setValue(0);
        vBar_->setVisible(shownH > boxH);
        vBar_->setRange(0, std::max(0, shownH - boxH));
        vBar_->setValue(0);
        const QPoint p = view_.CanvasToScreen(recentrePoint_);
        // No margin on this axis means that it can scroll. Picture 1000 and box 600 give a range
        // of 0..400; a point that maps to 500 gives 300 - 500 = -200, so the bar goes to 200. The
        // clamp stops at the edges of the picture.
        if (view_.OffsetX == 0) {
            view_.OffsetX = std::clamp(boxW / 2 - p.x(), -hBar_->maximum(), 0);
            hBar_->setValue(-view_.OffsetX);
        }
        if (view_.OffsetY == 0) {
            view_.OffsetY = std::clamp(boxH / 2 - p.y(), -vBar_->maximum(), 0);
            vBar_->setValue(-view_.OffsetY);
        }
        recentre_ = false;
        // A recentre also brings back a selection hidden with Ctrl+H and renews the preview, which
        // is why the selection commands end with one.
        showSelection_ = true;
        refreshPreview();
    } else {
        // Without a recentre the bars lead, and the offset follows their values.
        if (view_.OffsetX == 0)
            view_.OffsetX = -hBar_->value();
        if (view_.OffsetY == 0)
            view_.OffsetY = -vBar_->value();
    }
}

std::array<QPoint, 4> TPaintEditor::screenHandles() const
{
    std::array<QPoint, 4> h{};
    const TPaintLayer* target = layers_->TransformTarget();
    // Without a target the four points stay at (0, 0), so callers ask for the target first.
    if (!target)
        return h;
    const auto canvas = TransformHandles(*target, transformMode_);
    for (size_t i = 0; i < 4; ++i)
        h[i] = view_.CanvasToScreen(canvas[i]);
    return h;
}

void TPaintEditor::paintView(QPainter& p)
{
    // Comes first because every position below is taken from view_.
    layoutView();
    p.fillRect(paintBox_->rect(), palette().window());
    const int shownW = Round(layers_->Width() * view_.Zoom / 100.0);
    const int shownH = Round(layers_->Height() * view_.Zoom / 100.0);
    if (!canvas_.isNull())
        p.drawImage(QRect(view_.OffsetX, view_.OffsetY, shownW, shownH), canvas_);
    // The selection and the rubber bands are drawn over the picture at each
    // paint, so they go away by themselves; they invert what lies under them.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (showSelection_ && !selection_.Empty()) {
        QPainterPath path;
        const QRegion region = selection_.Region();
        for (const QRect& r : region) {
            const QPoint tl = view_.CanvasToScreen(r.topLeft());
            // bottomRight is the last pixel inside, so 1 is added to reach the far edge before
            // zooming and taken off again after. At 200 % and offset 0, canvas pixel 3 covers
            // screen pixels 6 and 7.
            const QPoint br = view_.CanvasToScreen(r.bottomRight() + QPoint(1, 1));
            path.addRect(QRect(tl, br - QPoint(1, 1)));
        }
        p.fillPath(path, QColor(255, 0, 0));
    }
    // Drawn by exclusive or, this colour flips the green part of the pixels below, so the band
    // shows on dark and light ground.
    QPen band(QColor(0, 255, 0), 1, Qt::DashLine);
    p.setPen(band);
    p.setBrush(Qt::NoBrush);
    if (mouseDown_ || clickCount_ > 0 || draggingHandle_) {
        // A drag may go up or to the left; normalized puts the corners in order.
        const QRect r = QRect(bandStart_, bandEnd_).normalized();
        if ((tool_ == ptSelectRect) && clickCount_ > 0)
            p.drawRect(r);
        else if (tool_ == ptSelectEllipse && clickCount_ > 0)
            p.drawEllipse(r);
        else if (tool_ == ptPen && mouseDown_ && !freeHand_->isChecked())
            p.drawLine(bandStart_, bandEnd_);
        else if ((tool_ == ptSelectFreehand && clickCount_ > 0) || (mouseDown_ && (tool_ == ptBrush || tool_ == ptPen)))
            p.drawPolyline(traceScreen_.data(), int(traceScreen_.size()));
        if (draggingHandle_)
            p.drawPolygon(handles_.data(), 4);
    }
    // The handles have real colours and must not be mixed with the picture by exclusive or.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The transform handles.
    if (layers_->TransformTarget() && !draggingHandle_) {
        const auto h = screenHandles();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(h.data(), 4);
        // The colour tells the mode: red for rotating, blue for scaling, green for skewing.
        const QColor fill = transformMode_ == tmRotate ? Qt::red : transformMode_ == tmScale ? Qt::blue : Qt::green;
        p.setBrush(fill);
        for (const QPoint& pt : h)
            p.drawEllipse(pt, HandleRadius, HandleRadius);
        if (transformMode_ == tmRotate)
            p.drawEllipse(RotationCentre(h), HandleRadius, HandleRadius);
    }
}

void TPaintEditor::mouseDown(QPoint s, Qt::KeyboardModifiers mods)
{
    try {
        // The box or the bars may have changed since the last paint, and the press must be
        // converted with current offsets.
        layoutView();
        if (tool_ == ptMove && layers_->TransformTarget()) {
            const auto h = screenHandles();
            for (int i = 0; i < 4; ++i) {
                // A press on a handle comes before moving the layer. The distance is rounded, so a
                // press 6.4 pixels away still counts as 6 and hits.
                if (Round(std::hypot(double(h[size_t(i)].x() - s.x()), double(h[size_t(i)].y() - s.y()))) <= HandleRadius) {
                    // The handles at the press are kept, and each mouse move works from them and
                    // the press point, so rounding does not add up during the drag.
                    handles_ = startHandles_ = h;
                    dragHandle_ = i;
                    dragPress_ = s;
                    centre_ = RotationCentre(h);
                    draggingHandle_ = true;
                    paintBox_->update();
                    return;
                }
            }
        }
        switch (tool_) {
        case ptMove:
        case ptPan:
            mouseDown_ = true;
            lastMouse_ = s;
            break;
        case ptSelectRect:
        case ptSelectEllipse:
            bandStart_ = bandEnd_ = s;
            // A count above 0 marks an open selection band. It is what mouseMove and paintView
            // look at, and toolAction sets it back to 0 on release.
            clickCount_ = 1;
            break;
        case ptSelectFreehand:
            // The path is kept twice: in screen points for drawing the band, and in canvas points
            // for the selection or stroke made on release.
            traceScreen_.clear(), traceCanvas_.clear();
            clickCount_ = 1;
            traceScreen_.push_back(s), traceCanvas_.push_back(view_.ScreenToCanvas(s));
            break;
        case ptPen:
            mouseDown_ = true;
            bandStart_ = bandEnd_ = s;
            if (freeHand_->isChecked()) {
                traceScreen_.clear(), traceCanvas_.clear();
                traceScreen_.push_back(s), traceCanvas_.push_back(view_.ScreenToCanvas(s));
            }
            break;
        case ptBrush:
            mouseDown_ = true;
            bandStart_ = bandEnd_ = s;
            traceScreen_.clear(), traceCanvas_.clear();
            traceScreen_.push_back(s), traceCanvas_.push_back(view_.ScreenToCanvas(s));
            break;
        default: break;
        }
        // Runs after the drag state above is set. An exception from here is shown to the user and
        // does not leave the event handler.
        toolAction(view_.ScreenToCanvas(s), mods, true);
    } catch (const std::exception& e) {
        report(e);
    }
}

void TPaintEditor::mouseMove(QPoint s, Qt::KeyboardModifiers mods, bool buttonDown)
{
    // While a handle is dragged only its outline follows the mouse; the layer itself is changed in
    // mouseUp.
    if (draggingHandle_) {
        const auto* target = layers_->TransformTarget();
        if (target)
            handles_ = DragHandles(transformMode_, dragHandle_, startHandles_, centre_, dragPress_, s);
        paintBox_->update();
        return;
    }
    if (tool_ == ptMove && mouseDown_ && buttonDown) {
        // Converts both points and then subtracts. The steps add up to the converted end minus the
        // converted start, so a slow drag at high zoom loses nothing to rounding.
        const QPoint d = view_.ScreenToCanvas(s) - view_.ScreenToCanvas(lastMouse_);
        // Ctrl moves the selection instead of the layer. It is taken from the event or from the
        // key state that keyDown keeps.
        if (!(mods & Qt::ControlModifier) && !ctrlHeld_) {
            if (TPaintLayer* l = layers_->Current()) {
                // Moves the corners and leaves the bitmap as it is; composing again shows it at
                // the new place.
                for (QPoint& c : l->Corners)
                    c += d;
                recompose();
            }
        } else if (!selection_.Empty()) {
            selection_.Offset(d.x(), d.y());
            paintBox_->update();
        }
        lastMouse_ = s;
    } else if (tool_ == ptPan && mouseDown_ && buttonDown) {
        // Panning works in screen pixels. The bar moves against the mouse, so the picture goes
        // along with it, and the bar's signal asks for the repaint.
        const QPoint d = s - lastMouse_;
        if (vBar_->isVisible() && std::abs(d.y()) > 1)
            vBar_->setValue(vBar_->value() - d.y());
        if (hBar_->isVisible() && std::abs(d.x()) > 1)
            hBar_->setValue(hBar_->value() - d.x());
        lastMouse_ = s;
    } else if ((tool_ == ptSelectRect || tool_ == ptSelectEllipse) && clickCount_ > 0) {
        bandEnd_ = s;
        paintBox_->update();
    } else if (tool_ == ptPen && mouseDown_ && buttonDown && !freeHand_->isChecked()) {
        bandEnd_ = s;
        paintBox_->update();
    } else if ((tool_ == ptBrush || (tool_ == ptPen && freeHand_->isChecked())) && mouseDown_ && buttonDown) {
        // Each move adds a point to both lists, so the band on screen and the later stroke have
        // the same shape.
        traceScreen_.push_back(s), traceCanvas_.push_back(view_.ScreenToCanvas(s));
        paintBox_->update();
    } else if (tool_ == ptSelectFreehand && clickCount_ > 0) {
        traceScreen_.push_back(s), traceCanvas_.push_back(view_.ScreenToCanvas(s));
        ++clickCount_;
        paintBox_->update();
    }
}

void TPaintEditor::mouseUp(QPoint s, Qt::KeyboardModifiers mods)
{
    try {
        if (draggingHandle_) {
            // Cleared before the work starts, so that an exception does not leave the editor in a
            // drag.
            draggingHandle_ = false;
            TPaintLayer* target = layers_->TransformTarget();
            if (target) {
                // Computed once more for the point of release, which may differ from the last
                // move.
                handles_ = DragHandles(transformMode_, dragHandle_, startHandles_, centre_, dragPress_, s);
                std::array<QPoint, 4> from{}, to{};
                // Both outlines are converted with the same view, so the layer is changed in
                // canvas units whatever the zoom.
                for (size_t i = 0; i < 4; ++i) {
                    from[i] = view_.ScreenToCanvas(startHandles_[i]);
                    to[i] = view_.ScreenToCanvas(handles_[i]);
                }
                ApplyTransform(*target, transformMode_, dragHandle_, from, to);
                layerGrid_->update();
            }
            recompose();
            // A handle drag ends here and does not also count as a click of the move tool.
            return;
        }
        mouseDown_ = false;
        toolAction(view_.ScreenToCanvas(s), mods, false);
        paintBox_->update();
    } catch (const std::exception& e) {
        paintBox_->update();
        report(e);
    }
}

// Called after a tool or effect has written into the current layer's bitmap. Commit comes first,
// so that the canvas, the layer grid and the preview are all renewed from the committed layer.
void TPaintEditor::commitCurrent()
{
    if (TPaintLayer* l = layers_->Current()) {
        l->Commit();
        recompose();
        layerGrid_->update();
        refreshPreview();
    }
}

// Does the tool's work at canvas point c, once for the press and once for the release. Most tools
// act on release; a press at most notes a starting point. Tools that paint do nothing without a
// current layer.
void TPaintEditor::toolAction(QPoint c, Qt::KeyboardModifiers mods, bool press)
{
    TPaintLayer* layer = layers_->Current();
    switch (tool_) {
    case ptZoom:
        if (!press) {
            // The point c was converted with the old zoom, but as a canvas point it stays valid
            // and becomes the centre of the new view.
            view_.Zoom = ZoomStep(view_.Zoom, mods & Qt::ControlModifier);
            requestRecentre(c);
        }
        break;
    case ptSelectRect:
    case ptSelectEllipse:
        if (press) {
            traceCanvas_ = {c};
        } else if (clickCount_ > 0) {
            clickCount_ = 0;
            TSelObject o;
            o.Kind = tool_ == ptSelectRect ? skRectangle : skEllipse;
            // Two opposite corners in canvas points: where the band began and where it was
            // released.
            o.Points = {view_.ScreenToCanvas(bandStart_), c};
            // The cursor number is handed over along with the shape; keyDown and keyUp choose it
            // by Ctrl and Shift among the add, subtract and new cursors.
            selection_.Add(std::move(o), cursor_);
            requestRecentre(recentrePoint_);
        }
        break;
    case ptSelectFreehand:
        if (!press && clickCount_ > 0) {
            clickCount_ = 0;
            TSelObject o;
            o.Kind = skPolygon;
            o.Points = traceCanvas_;
            selection_.Add(std::move(o), cursor_);
            requestRecentre(recentrePoint_);
        }
        break;
    case ptBrush:
        if (!press && layer) {
            // The whole path is painted in one go on release; during the drag only the band shows
            // it.
            BrushStroke(*layer, traceCanvas_, BrushOfCell(brushColumn_, brushRow_), colour_);
            commitCurrent();
        }
        break;
    case ptPen:
        if (press) {
            lineStart_ = c;
        } else if (layer) {
            // Free hand drawing follows the recorded path. Otherwise the stroke has just two
            // points, the press and the release.
            if (freeHand_->isChecked())
                PenStroke(*layer, traceCanvas_, penWidth_->value(), colour_);
            else
                PenStroke(*layer, {lineStart_, c}, penWidth_->value(), colour_);
            commitCurrent();
        }
        break;
    case ptFill:
        // Commits only when the fill reports success, so a click without effect costs no new
        // composition.
        if (!press && layer && FloodFill(*layer, c, colour_))
            commitCurrent();
        break;
    case ptPicker:
        // The picked colour is written straight into colour_, so only the swatch is left to
        // update.
        if (!press && layer && PickColor(*layer, c, colour_))
            showSwatch();
        break;
    default: break;
    }
}

// Brings the layer page, the grid and the preview in line with the current layer. To be called
// whenever another layer becomes current or the list changes.
void TPaintEditor::refreshLayerOptions()
{
    TPaintLayer* l = layers_->Current();
    // Without these, setting the opacity slider would run SetLayerOpacity and compose the picture
    // again for a mere display.
    const QSignalBlocker b1(nameEdit_), b2(transparentBox_), b3(opacityBar_);
    for (QWidget* w : layerWidgets_)
        w->setEnabled(l != nullptr);
    if (l) {
        nameEdit_->setText(QString::fromStdString(l->Name));
        layerCaption_->setText(QString::fromStdString(l->Name) + " Options");
        transparentBox_->setChecked(l->Transparent);
        opacityBar_->setValue(l->Opacity);
    } else {
        nameEdit_->clear();
        layerCaption_->setText("No Layer Selected");
        transparentBox_->setChecked(false);
        opacityBar_->setValue(100);
    }
    // The blocked slider does not reach the handler that writes the percentage, so it is written
    // here.
    opacityValue_->setText(QString::number(opacityBar_->value()) + " %");
    layerGrid_->Refresh();
    refreshPreview();
}

void TPaintEditor::SelectLayerRow(int row)
{
    // Choosing a layer changes no pixel, so the canvas is not composed again.
    layers_->SetCurrentIndex(row);
    refreshLayerOptions();
}

void TPaintEditor::RenameLayer(const QString& name)
{
    if (TPaintLayer* l = layers_->Current()) {
        l->Name = name.toStdString();
        layerCaption_->setText(name + " Options");
        layerGrid_->update();
    }
}

void TPaintEditor::SetLayerTransparent(bool on)
{
    if (TPaintLayer* l = layers_->Current()) {
        l->Transparent = on;
        // The value may come from code rather than from the box, so the box is set as well,
        // without its signal.
        const QSignalBlocker b(transparentBox_);
        transparentBox_->setChecked(on);
        recompose();
    }
}

void TPaintEditor::SetLayerOpacity(int opacity)
{
    if (TPaintLayer* l = layers_->Current()) {
        l->Opacity = std::clamp(opacity, 0, 100);
        // The slider calls this function when its value changes; blocking keeps the line below
        // from calling it again.
        const QSignalBlocker b(opacityBar_);
        opacityBar_->setValue(l->Opacity);
        recompose();
    }
}

void TPaintEditor::DropLayerOnRow(int row)
{
    const int from = layers_->CurrentIndex();
    if (from < 0 || row == from)
        return;
    // A drop below the last row counts as the last row: with three layers, row 7 becomes 2.
    const int to = std::clamp(row, 0, layers_->Count() - 1);
    // Kept as a pointer, because the move changes the index; IndexOf then makes the same layer
    // current again.
    TPaintLayer* moving = layers_->Current();
    layers_->Move(from, to);
    layers_->SetCurrentIndex(layers_->IndexOf(moving));
    refreshLayerOptions();
    recompose();
}

void TPaintEditor::NewLayer()
{
    try {
        std::string name = "New Layer";
        // False means the user cancelled, and no layer is added.
        if (!Dialogs().InputQuery("New Layer Bitmap", "Enter a name for the Layer", name))
            return;
        layers_->AddLayer(NewPaintImage(layers_->Width(), layers_->Height()), name, 0, 0);
        refreshLayerOptions();
        recompose();
    } catch (const std::exception& e) {
        report(e);
    }
}

void TPaintEditor::InsertPicture()
{
    const std::string file = Dialogs().OpenPicture(
        "Insert Bitmap From File", {},
        "Pictures|*.bmp;*.dib;*.jpg;*.jpeg;*.jpe;*.jfif;*.ico;*.emf;*.wmf;*.png|Bitmaps|*.bmp;*.dib|"
        "JPEG|*.jpg;*.jpeg;*.jpe;*.jfif|"
        "Icons|*.ico|Enhanced Metafiles|*.emf|Metafiles|*.wmf");
    if (file.empty())
        return;
    QImage picture;
    // A failed read leaves picture null, so every cause ends in the one message below.
    try {
        picture = loadPicture(file);
    } catch (const std::exception&) {
    }
    if (picture.isNull()) {
        Dialogs().MessageBox("Not a valid picture format", "Tintory", MB_OK | MB_ICONERROR);
        return;
    }
    layers_->AddLayer(std::move(picture), QFileInfo(QString::fromStdString(file)).fileName().toStdString(), 0, 0);
    refreshLayerOptions();
    recompose();
}

void TPaintEditor::DuplicateLayer()
{
    if (layers_->Duplicate()) {
        refreshLayerOptions();
        recompose();
    }
}

void TPaintEditor::DeleteLayer()
{
    if (!layers_->Current())
        return;
    // The transform is ended while the layer still exists, so that the stack does not keep a
    // deleted layer as its target. This also clears the selection.
    if (layers_->TransformTarget() == layers_->Current())
        endTransform();
    layers_->DeleteCurrent();
    refreshLayerOptions();
    recompose();
}

void TPaintEditor::FlattenImage()
{
    try {
        if (layers_->Flatten()) {
            transformMode_ = tmNone;
            refreshLayerOptions();
            recompose();
        }
    } catch (const std::exception& e) {
        report(e);
    }
}

void TPaintEditor::MergeVisible()
{
    try {
        if (layers_->MergeVisible()) {
            // The layer being transformed may have survived the merge; only when the target is
            // gone does its mode end too.
            if (!layers_->TransformTarget())
                transformMode_ = tmNone;
            refreshLayerOptions();
            recompose();
        }
    } catch (const std::exception& e) {
        report(e);
    }
}

void TPaintEditor::PasteFromClipboard()
{
    if (!TClipboard::HasImage())
        return;
    const QImage image = TClipboard::Image();
    // An empty or too large picture is passed over without a message. The area is formed in 64
    // bits.
    if (image.isNull() || int64_t(image.width()) * image.height() > MaxLayerPixels)
        return;
    layers_->AddLayer(ToPaintImage(image), "ClipBoard Bitmap", 0, 0);
    refreshLayerOptions();
    recompose();
}

void TPaintEditor::CopySelection()
{
    const TPaintLayer* l = layers_->Current();
    if (!l)
        return;
    const QImage selected = SelectedBitmap(*l, selection_.Region());
    // Without selected pixels the clipboard keeps what it had.
    if (!selected.isNull())
        TClipboard::SetImage(selected);
}

void TPaintEditor::CutSelection()
{
    // Copies first, as the pixels are gone after the deletion.
    CopySelection();
    DeleteSelectedPixels();
}

void TPaintEditor::DeleteSelectedPixels()
{
    TPaintLayer* l = layers_->Current();
    if (l && DeleteSelection(*l, selection_.Region())) {
        refreshLayerOptions();
        recompose();
    }
}

void TPaintEditor::SelectLayerBoundsCommand()
{
    const TPaintLayer* l = layers_->Current();
    if (!l)
        return;
    // Ending the transform clears the selection, so it has to come before the bounds are selected.
    endTransform();
    SelectLayerBounds(selection_, *l);
    requestRecentre(recentrePoint_);
}

void TPaintEditor::ClearSelection()
{
    selection_.Clear();
    paintBox_->update();
    // The preview shows the selected part of the layer, so it changes along with the selection.
    refreshPreview();
}

// Leaves the transform mode altogether: no target, no selection, no drag. Every layer's mode is
// reset, not just that of the target.
void TPaintEditor::endTransform()
{
    layers_->SetTransformTarget(nullptr);
    selection_.Clear();
    for (int i = 0; i < layers_->Count(); ++i)
        layers_->At(i).TransformMode = tmNone;
    transformMode_ = tmNone;
    draggingHandle_ = false;
}

void TPaintEditor::StartTransform(int mode)
{
    TPaintLayer* l = layers_->Current();
    if (!l)
        return;
    // Must come before the new mode and target are set, since it clears both.
    endTransform();
    l->TransformMode = mode;
    transformMode_ = mode;
    layers_->SetTransformTarget(l);
    // mouseDown looks for handles only with the move tool, so that tool is chosen here.
    SetTool(ptMove);
    paintBox_->update();
}

void TPaintEditor::ResizeCanvas()
{
    try {
        const int w = widthEdit_->value();
        const int h = heightEdit_->value();
        // If this throws, the ratio and the view stay as they were.
        layers_->Resize(w, h);
        ratio_ = double(w) / h;
        recompose();
        requestRecentre(QPoint(w / 2, h / 2));
    } catch (const std::exception& e) {
        report(e);
    }
}

// Cuts a 200 x 200 piece out of the current layer, from the corner of the selection's bounding box
// or from (0, 0) without one. previewSource_ keeps it unchanged for SetAmount; previewOutput_ is
// what is shown.
void TPaintEditor::refreshPreview()
{
    if (previewSource_.isNull())
        return;
    previewSource_.fill(Qt::white);
    previewClip_.reset();
    const TPaintLayer* l = layers_->Current();
    if (l) {
        QPoint from(0, 0);
        const QRegion local = LayerRegion(selection_.Region(), *l);
        const QRect box = local.boundingRect();
        if (!box.isEmpty()) {
            from = box.topLeft();
            // Moved to the origin of the preview: a selection whose box starts at (40, 30) gets a
            // clip that starts at (0, 0).
            previewClip_ = local.translated(-box.topLeft());
        }
        QPainter p(&previewSource_);
        // Where the layer is smaller than the preview, the white filled in above remains.
        p.drawImage(QPoint(0, 0), l->Bitmap, QRect(from, QSize(200, 200)));
    }
    previewOutput_ = previewSource_.copy();
    if (preview_)
        preview_->setPixmap(QPixmap::fromImage(previewOutput_));
}

void TPaintEditor::ChooseEffect(int effect)
{
    effect_ = std::clamp(effect, 0, EffectCount - 1);
    {
        const QSignalBlocker b(effectList_);
        effectList_->setCurrentIndex(effect_);
    }
    // Removes the previous effect from the preview. The slider then goes to 0 with its signal
    // blocked, as position 0 means no effect and needs no run.
    refreshPreview();
    const QSignalBlocker b(amount_);
    amount_->setRange(0, EffectSliderMax(effect_));
    amount_->setValue(0);
}

void TPaintEditor::SetAmount(int position)
{
    // The slider calls this with its own value; only a call from code has to move it, and then
    // without a second call.
    if (amount_->value() != position) {
        const QSignalBlocker b(amount_);
        amount_->setValue(position);
    }
    // Starts from the unchanged piece each time, so the effects do not pile up: moving from 20 to
    // 30 shows 30 alone.
    QImage work = previewSource_.copy();
    // A fixed seed gives the same noise pattern at each step, so the preview does not flicker
    // while the slider moves.
    std::mt19937 previewRandom(1);
    ApplyEffect(work, effect_, amount_->value(), false, &previewRandom);
    QPainter p(&previewOutput_);
    // Outside the selection the preview keeps the unchanged pixels.
    if (previewClip_)
        p.setClipRegion(*previewClip_);
    p.drawImage(0, 0, work);
    // The painter has to let go of the image before it is turned into a pixmap.
    p.end();
    preview_->setPixmap(QPixmap::fromImage(previewOutput_));
}

void TPaintEditor::ApplyEffectCommand()
{
    TPaintLayer* l = layers_->Current();
    if (!l)
        return;
    const QRegion local = LayerRegion(selection_.Region(), *l);
    const QRect box = local.boundingRect();
    const int position = amount_->value();
    // With noiseSeed_ set the noise can be repeated; otherwise each use gets a new seed.
    std::mt19937 random(noiseSeed_ ? *noiseSeed_ : std::random_device{}());
    // An empty region means the whole bitmap.
    if (box.isEmpty()) {
        ApplyEffect(l->Bitmap, effect_, position, l->Transparent, &random);
    } else {
        // The effect runs on a copy of the bounding box, and the clip then lets through only the
        // selected shape, such as the inside of an ellipse.
        QImage work = l->Bitmap.copy(box);
        ApplyEffect(work, effect_, position, l->Transparent, &random);
        QPainter p(&l->Bitmap);
        p.setClipRegion(local);
        p.drawImage(box.topLeft(), work);
    }
    commitCurrent();
}

bool TPaintEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A Ctrl let go in another window is not seen here.
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        ctrlHeld_ = false;
    // The editor sees its keys before its controls (not those typed into
    // its edits), and takes them: a key it acts on is not handed on to the
    // control, nor, unhandled there, back to the editor a second time.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* k = static_cast<QKeyEvent*>(event);
        // Limited to widgets in this window, as the filter sees the events of the whole
        // application. Text, number and list boxes keep their keys, so that Delete or Ctrl+C work
        // in them as usual.
        if (w && w->window() == this && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w)
            && !qobject_cast<QComboBox*>(w) && isEditorKey(k)) {
            // Repeats of a held key are taken too but not acted on, so that they do not reach the
            // control either.
            if (!k->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    keyDown(k);
                else
                    keyUp(k);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPaintEditor::keyDown(QKeyEvent* e)
{
    const bool ctrl = e->key() == Qt::Key_Control;
    const bool shift = e->key() == Qt::Key_Shift;
    if (ctrl)
        ctrlHeld_ = true;
    // Only the cursor changes here, and for the selection tools it also carries the mode. Ctrl is
    // tested before Shift, and other keys leave the cursor alone.
    int wanted = cursor_;
    if (tool_ == ptZoom && ctrl)
        wanted = crZoomOut;
    else if (tool_ == ptMove && ctrl)
        wanted = crMoveSelection;
    else if (isSelectionTool(tool_) && ctrl)
        wanted = crCrossAdd;
    else if (isSelectionTool(tool_) && shift)
        wanted = crCrossSubtract;
    if (wanted != cursor_) {
        setCursorNumber(wanted);
        QCursor::setPos(QCursor::pos());
    }
}

// Commands run when the key is let go, so a held key runs them once. Ctrl must still be down at
// that moment: if it is released before the letter, nothing happens.
void TPaintEditor::keyUp(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrlHeld = mods & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_H:
        if (ctrlHeld) {
            showSelection_ = !showSelection_;
            paintBox_->update();
        }
        break;
    case Qt::Key_C:
        if (ctrlHeld)
            CopySelection();
        break;
    case Qt::Key_X:
        if (ctrlHeld)
            CutSelection();
        break;
    case Qt::Key_V:
        if (ctrlHeld)
            PasteFromClipboard();
        break;
    case Qt::Key_Delete: DeleteSelectedPixels(); break;
    case Qt::Key_Escape: ClearSelection(); break;
    case Qt::Key_Control:
        // The cursor goes back to the tool's plain one. For the selection tools a Shift that is
        // still held switches to subtracting instead.
        ctrlHeld_ = false;
        if (tool_ == ptZoom)
            setCursorNumber(crZoomIn);
        else if (tool_ == ptMove)
            setCursorNumber(crMove);
        else if (isSelectionTool(tool_))
            setCursorNumber(mods & Qt::ShiftModifier ? crCrossSubtract : crCrossNew);
        break;
    case Qt::Key_Shift:
        // The reverse case: with Ctrl still held, the selection tools return to adding.
        if (isSelectionTool(tool_))
            setCursorNumber(ctrlHeld ? crCrossAdd : crCrossNew);
        break;
    default: break;
    }
}

} // namespace orvane::paint
