/*
 * Runs the block browser: lists libraries and their blocks, previews one, inserts it into the
 * drawing and makes new blocks from the selection. The component owns the form and the folder,
 * passes the folder on when it fills the libraries, and lends the form two callbacks to act on the
 * drawing. Choosing a library fills the block list; choosing a block reads its file into a figure
 * that is scaled once and then reused for painting, while its path serves dragging and inserting.
 * Names are checked as plain file names before they become paths in the folder.
 */
#include "app/BlockDialog.h"

#include "drawing/DrawingDialogs.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/QVDrawing.h"
#include "figures/Figure.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Metafile.h"
#include "platform/QtCanvas.h"
#include "platform/Settings.h"
#include "platform/Stream.h"
#include "widgets/RollUp.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>

namespace orvane {

namespace {

// A list file larger than this is not a list of block names.
constexpr qint64 MaxListFileBytes = 1 << 20;
// A block file larger than this is not previewed.
constexpr qint64 MaxBlockFileBytes = qint64(64) << 20;

const char* const BlockCaption = "Blocks";

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

bool folderExists(const std::string& folder)
{
    return !folder.empty() && QFileInfo(qs(folder)).isDir();
}

// The plain names of the files of Folder matching *.Extension (any letter
// case), without the extension, in alphabetical order.
std::vector<std::string> namesInFolder(const std::string& folder, const char* extension)
{
    std::vector<std::string> names;
    if (!folderExists(folder))
        return names;
    const QString pattern = QStringLiteral("*.") + QLatin1String(extension);
    const QStringList files = QDir(qs(folder)).entryList({pattern}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // Four characters are cut, the dot and three letters, so this works only for three-letter
        // extensions such as "qvb" and "qvl": "Door.QVB" gives "Door".
        const std::string name = file.left(file.size() - 4).toStdString();
        if (IsPlainFileName(name))
            names.push_back(name);
    }
    return names;
}

// The plain names listed in a library file; other lines are skipped.
std::vector<std::string> readList(const std::string& path)
{
    std::vector<std::string> names;
    QFile file(qs(path));
    // A missing list file fails to open and reads as an empty library. The read below is bounded
    // by the same limit, so a file that grows after the size check still cannot exceed it.
    if (file.size() > MaxListFileBytes || !file.open(QIODevice::ReadOnly))
        return names;
    const QByteArray bytes = file.read(MaxListFileBytes);
    for (QByteArray line : bytes.split('\n')) {
        // Splitting at the line feed leaves the carriage return of the "\r\n" that saveList
        // writes; it has to go or it would become part of the name.
        if (line.endsWith('\r'))
            line.chop(1);
        const std::string name = line.toStdString();
        if (IsPlainFileName(name))
            names.push_back(name);
    }
    return names;
}

// The whole days from 30 December 1899 to today.
long long dayCount()
{
    // This is the day numbering of OLE dates, where 1 January 1900 is day 2. It serves as a suffix
    // for block names already taken.
    return QDate(1899, 12, 30).daysTo(QDate::currentDate());
}

void errorBox(const std::string& text)
{
    Dialogs().MessageBox(text, BlockCaption, MB_OK | MB_ICONERROR);
}

} // namespace

// ---- preview -----------------------------------------------------------------------------

TBlockPreview::TBlockPreview(TBlockForm& form, QWidget* parent) : QWidget(parent), form_(form) {}

void TBlockPreview::paintEvent(QPaintEvent*)
{
    // The image starts with undefined pixels; BlockPaint fills it with white before anything else,
    // so it is complete even when no block can be drawn.
    QImage image(size(), QImage::Format_RGB32);
    form_.BlockPaint(image);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void TBlockPreview::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    pressPos_ = event->position().toPoint();
}

void TBlockPreview::mouseMoveEvent(QMouseEvent* event)
{
    // The drag starts once the pointer has moved a little, so that a
    // double click still reaches the frame.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, because the drag runs its own event loop and one press must
    // not start a second one.
    pressed_ = false;
    form_.PreviewDragStarted();
}

void TBlockPreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click has set the flag again; clearing it prevents a drag.
    // Ignoring the event passes it on to the parent frame, which saves the picture.
    pressed_ = false;
    event->ignore();
}

TPreviewFrame::TPreviewFrame(TBlockForm& form, QWidget* parent) : QFrame(parent), form_(form) {}

void TPreviewFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        form_.ScrollBox1DblClick();
}

// ---- the browser window --------------------------------------------------------------------

TBlockForm::TBlockForm(QWidget* parent) : TCaptionForm(parent)
{
    setObjectName(QStringLiteral("BlockForm"));
    setWindowTitle(QStringLiteral("Blocks"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(152, 390);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    QWidget* client = Client();
    auto* strip = new QFrame(client);
    strip->setFrameShape(QFrame::VLine);
    strip->setFrameShadow(QFrame::Raised);
    strip->setGeometry(6, 4, 4, 382);
    ComboBox1 = new QComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(20, 4, 128, 22);
    BlockLBox = new QListWidget(client);
    BlockLBox->setObjectName(QStringLiteral("BlockLBox"));
    BlockLBox->setGeometry(20, 30, 128, 180);
    BlockLBox->setContextMenuPolicy(Qt::CustomContextMenu);

    ScrollBox1 = new TPreviewFrame(*this, client);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(29, 216, 110, 110);
    ScrollBox1->setAutoFillBackground(true);
    QPalette white = ScrollBox1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ScrollBox1->setPalette(white);
    BlockBox = new TBlockPreview(*this, ScrollBox1);
    BlockBox->setObjectName(QStringLiteral("BlockBox"));
    // The preview lies 2 pixels inside the 110 pixel frame on each side, which leaves 106 by 106.
    // LoadPreview reads this size to scale the block.
    BlockBox->setGeometry(2, 2, 106, 106);

    SpeedButton1 = new QToolButton(client);
    SpeedButton1->setText(QStringLiteral("Insert Into Drawing"));
    SpeedButton1->setGeometry(20, 332, 128, 24);
    SpeedButton2 = new QToolButton(client);
    SpeedButton2->setText(QStringLiteral("Selection As Block"));
    SpeedButton2->setGeometry(20, 360, 128, 24);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1->addAction(QStringLiteral("New Library")), &QAction::triggered, this,
            [this] { NewLibrary1Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("Add Blocks To Library")), &QAction::triggered, this,
            [this] { AddBlocksToLibrary1Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("Remove From Library")), &QAction::triggered, this,
            [this] { RemoveFromLibrary1Click(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Cancel"));
    // For a scroll area the position arrives in viewport coordinates, so it is mapped from the
    // viewport and not from the list widget.
    connect(BlockLBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(BlockLBox->viewport()->mapToGlobal(p)); });

    // "activated" comes only from a choice by the user, not from setCurrentIndex. Code that
    // changes the entry must therefore call FillBlockList itself.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    connect(BlockLBox, &QListWidget::itemClicked, this, [this] { BlockLBoxClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

    // One world unit is one pixel of the preview; the block's own axes decide
    // where its origin lies.
    engine_.OnConvertPoint = [this](double& x, double& y, double&) {
        // Pixel rows count downwards, so a block whose vertical zero is 0 is mirrored: in a
        // preview 106 high, y = 10 is drawn at 96. A horizontal zero of 1 mirrors x in the same
        // way.
        if (vertZero_ == 0)
            y = BlockBox->height() - y;
        if (horzZero_ == 1)
            x = BlockBox->width() - x;
    };
    engine_.OnDeConvertPoint = [this](double&, double& y, double&) {
        if (vertZero_ == 0)
            y = BlockBox->height() - y;
    };
    engine_.OnConvertDim = [](double&) {};
    engine_.OnDeConvertDim = [](double&) {};

    ChooseBlockFiles = [this](const std::string& folder) {
        std::vector<std::string> files;
        // A cancelled dialog returns an empty list, and the adding loop then has nothing to do.
        const QStringList chosen = QFileDialog::getOpenFileNames(
            this, QString(), qs(folder), QStringLiteral("Quarvel Blocks (*.qvb)"), nullptr,
            QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
        for (const QString& file : chosen)
            files.push_back(file.toStdString());
        return files;
    };

    Roller = new TQVRoller(this);
    Roller->SetEnabled(true);
}

// Defined here because the header only declares TFigure, and the unique_ptr holding the preview
// needs the full type to delete it.
TBlockForm::~TBlockForm() = default;

std::string TBlockForm::SelectedLibrary() const
{
    return ComboBox1->currentIndex() < 0 ? std::string() : ComboBox1->currentText().toStdString();
}

bool TBlockForm::AllBlocksSelected() const
{
    // The entry is recognised by its position, not its text, so FillLibraries must always add it
    // last. In a folder without libraries it is the first entry as well.
    return ComboBox1->count() > 0 && ComboBox1->currentIndex() == ComboBox1->count() - 1;
}

std::string TBlockForm::SelectedBlock() const
{
    QListWidgetItem* item = BlockLBox->currentItem();
    // A list can have a current row that is not selected; such a row counts as no block.
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

std::vector<std::string> TBlockForm::BlockNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < BlockLBox->count(); ++i)
        names.push_back(BlockLBox->item(i)->text().toStdString());
    return names;
}

void TBlockForm::sortList()
{
    BlockLBox->sortItems();
}

void TBlockForm::saveList(const std::string& library)
{
    // "All Blocks" is the folder itself: it has no list file.
    if (library.empty() || library == SAllBlocks || !IsPlainFileName(library) || !folderExists(BlockFolder))
        return;
    // The file is rewritten whole from what the list box shows, in that order. The box must
    // therefore hold the blocks of this library, already sorted, when the call is made.
    QByteArray bytes;
    for (const std::string& name : BlockNames())
        bytes += QByteArray::fromStdString(name) + "\r\n";
    try {
        SaveFileSafely(BlockFolder + "/" + library + ".qvl", bytes.constData(), size_t(bytes.size()));
    } catch (const std::exception&) {
        errorBox("The library " + library + " could not be saved");
    }
}

void TBlockForm::FillBlockList()
{
    BlockLBox->clear();
    if (ComboBox1->currentIndex() < 0)
        return;
    std::vector<std::string> names;
    if (AllBlocksSelected())
        names = namesInFolder(BlockFolder, "qvb");
    else if (folderExists(BlockFolder))
        names = readList(BlockFolder + "/" + SelectedLibrary() + ".qvl");
    for (const std::string& name : names)
        BlockLBox->addItem(qs(name));
    sortList();
    if (BlockLBox->count() > 0) {
        BlockLBox->setCurrentRow(0);
        BlockLBox->item(0)->setSelected(true);
    }
    // A hidden form does not read the block file here; Show loads the preview once the form is
    // visible.
    if (isVisible())
        LoadPreview();
    BlockBox->update();
}

void TBlockForm::LoadPreview()
{
    // Everything about the old preview goes first, so each early return below leaves nothing
    // previewed. The figure, path and name are set together at the end, after all steps have
    // succeeded.
    previewFile_.clear();
    previewName_.clear();
    preview_.reset();
    previewScale_ = 1;
    const std::string name = SelectedBlock();
    if (name.empty() || !IsPlainFileName(name))
        return;
    const std::string path = BlockFolder + "/" + name + ".qvb";
    std::unique_ptr<TFigure> block;
    QFile file(qs(path));
    if (!QFileInfo(file).isFile() || file.size() > MaxBlockFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(MaxBlockFileBytes);
    file.close();
    // A cheap test before the figure reader runs. It checks only how the file begins, so a longer
    // class name starting the same way would pass; the cast after reading settles the type.
    if (!bytes.startsWith(QByteArrayLiteral("TBlock")))
        return;
    try {
        TViewStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                    size_t(bytes.size())));
        // The reader's exceptions on damaged data end here and simply mean no preview.
        block = ReadFigure(stream, nullptr, nullptr, true);
    } catch (const std::exception&) {
        return;
    }
    auto* asBlock = dynamic_cast<TBlock*>(block.get());
    if (!asBlock)
        return;
    // Set before the first drawing, since the engine's point conversion reads both values while
    // the block is drawn.
    vertZero_ = asBlock->SavedVerticalZero;
    horzZero_ = asBlock->SavedHorizontalZero;

    const int width = BlockBox->width(), height = BlockBox->height();
    try {
        // Drawn once, so that every member knows its size.
        QImage scratch(width, height, QImage::Format_RGB32);
        TQtCanvas canvas(scratch);
        engine_.SetCanvas(canvas);
        block->Draw(engine_, false);
        block->DrawChildren(engine_, false);
        // The canvas is a local object, so the engine must let go of it before it disappears.
        engine_.Canvas = nullptr;

        TDoubleRect r;
        block->GetExtentRect(r);
        // Either edge may be the larger one, hence the absolute values. With a 106 pixel preview,
        // a block 210 wide and 50 high gives 105/210 = 0.5 and 105/50 = 2.1; the smaller factor
        // wins and the block becomes 105 by 25. A width of zero gives infinity, and the minimum
        // then picks the height's factor.
        const double w = std::fabs(r.Left - r.Right), h = std::fabs(r.Top - r.Bottom);
        // A side of no size scales by the other alone; a point (or a block of
        // no measurable size) keeps its size.
        double s = std::min((width - 1) / w, (height - 1) / h);
        if (!std::isfinite(s) || s <= 0)
            s = 1;
        block->Scale(TDoublePoint{0, 0, 0}, s, s);
        previewScale_ = s;

        // Scaling about the origin also shifts the block, so its extent is measured again before
        // it is centred.
        block->GetExtentRect(r);
        const double w2 = std::fabs(r.Left - r.Right), h2 = std::fabs(r.Top - r.Bottom);
        const double xmax = std::max(r.Left, r.Right), ymax = std::max(r.Top, r.Bottom);
        // Centres the block by its larger edges. For a width of 105 lying from 10 to 115, dx is
        // 0.5 + 105 - 115 = -9.5, so it ends up from 0.5 to 105.5 within the 106 pixels.
        const double dx = (width - w2) / 2 + w2 - xmax, dy = (height - h2) / 2 + h2 - ymax;
        if (std::isfinite(dx) && std::isfinite(dy))
            block->Move(dx, dy);
    } catch (const std::exception&) {
        // An exception skips the reset above, and the canvas is already destroyed here, so the
        // engine's pointer is cleared again. The figure is dropped with the local pointer.
        engine_.Canvas = nullptr;
        return;
    }
    preview_ = std::move(block);
    previewFile_ = path;
    previewName_ = name;
    BlockBox->setToolTip(qs(path));
    BlockBox->update();
}

void TBlockForm::BlockPaint(QImage& image)
{
    image.fill(Qt::white);
    // Loads the selected block at the first paint that finds no preview. A success schedules one
    // more paint, which finds the figure; a failure schedules none, so painting does not loop.
    if (!preview_) {
        LoadPreview();
        if (!preview_)
            return;
    }
    // A picture that cannot be drawn leaves the area blank.
    try {
        TQtCanvas canvas(image);
        engine_.SetCanvas(canvas);
        preview_->Draw(engine_, false);
        preview_->DrawChildren(engine_, false);
    } catch (...) {
    }
    // Placed after the catch so that the pointer is cleared whether or not drawing threw; the
    // canvas is gone in both cases.
    engine_.Canvas = nullptr;
}

QMimeData* TBlockForm::PreviewDragData() const
{
    // The caller owns the returned object. It carries the path of the block file, not its
    // contents.
    if (previewFile_.empty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(BlockMimeType), QByteArray::fromStdString(previewFile_));
    return data;
}

void TBlockForm::PreviewDragStarted()
{
    QMimeData* data = PreviewDragData();
    if (!data)
        return;
    if (StartDrag) {
        StartDrag(data);
        return;
    }
    // The QDrag takes over the mime data, and exec returns only when the drag has ended.
    auto* drag = new QDrag(BlockBox);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void TBlockForm::AddBlockToCurrentLib(const std::string& name)
{
    if (ComboBox1->currentIndex() < 0 || !IsPlainFileName(name))
        return;
    const std::vector<std::string> names = BlockNames();
    // A name already listed is not added twice; the comparison is case-sensitive. Sorting and
    // saving follow either way, though under "All Blocks" saveList writes nothing.
    if (std::find(names.begin(), names.end(), name) == names.end())
        BlockLBox->addItem(qs(name));
    sortList();
    saveList(SelectedLibrary());
}

void TBlockForm::ComboBox1Click()
{
    FillBlockList();
}

void TBlockForm::BlockLBoxClick()
{
    // Clicking the block already shown does not read its file again, unless loading it failed
    // before.
    if (SelectedBlock() != previewName_ || !preview_)
        LoadPreview();
}

void TBlockForm::NewLibrary1Click()
{
    std::string name;
    if (!Dialogs().InputQuery("Create New Library", "Enter a name for the new library", name))
        return;
    if (!IsPlainFileName(name) || name == SAllBlocks) {
        errorBox(name + " is not a valid library name");
        return;
    }
    if (ComboBox1->findText(qs(name), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        errorBox(name + " already exists");
        return;
    }
    if (!folderExists(BlockFolder)) {
        errorBox("The blocks folder does not exist");
        return;
    }
    BlockLBox->clear();
    try {
        // The empty file is what makes the library exist: the refill below finds libraries by
        // scanning the folder for list files.
        SaveFileSafely(BlockFolder + "/" + name + ".qvl", "", 0);
    } catch (const std::exception&) {
        errorBox("The library " + name + " could not be saved");
        return;
    }
    // The refill rebuilds the combo box and selects its first entry, so the new library can only
    // be chosen afterwards.
    if (FormAction)
        FormAction(0, std::string());
    ComboBox1->setCurrentIndex(ComboBox1->findText(qs(name), Qt::MatchExactly | Qt::MatchCaseSensitive));
    FillBlockList();
    BlockBox->update();
}

void TBlockForm::AddBlocksToLibrary1Click()
{
    if (ComboBox1->currentIndex() < 0 || !ChooseBlockFiles)
        return;
    // The canonical path resolves links and "..", so a file picked from the blocks folder under
    // another spelling is recognised and not copied.
    const QString folder = QFileInfo(qs(BlockFolder)).canonicalFilePath();
    for (const std::string& chosen : ChooseBlockFiles(BlockFolder)) {
        const QFileInfo info(qs(chosen));
        const QString fileName = info.fileName();
        // Four characters or fewer leave no name once the extension is cut, as with ".qvb".
        if (fileName.size() <= 4)
            continue;
        const std::string name = fileName.left(fileName.size() - 4).toStdString();
        if (!IsPlainFileName(name) || !info.isFile())
            continue;
        if (info.canonicalPath() != folder) {
            // Copied into the folder, never over a block already there.
            const QString target = qs(BlockFolder + "/" + name + ".qvb");
            if (!QFileInfo::exists(target))
                QFile::copy(info.absoluteFilePath(), target);
        }
        // The names are read anew for each file, so a file chosen twice is listed once. The check
        // on disk keeps out a block whose copy failed.
        const std::vector<std::string> names = BlockNames();
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            QFileInfo::exists(qs(BlockFolder + "/" + name + ".qvb")))
            BlockLBox->addItem(qs(name));
    }
    sortList();
    saveList(SelectedLibrary());
}

void TBlockForm::RemoveFromLibrary1Click()
{
    // Every block file of the folder is in "All Blocks": nothing leaves it.
    if (AllBlocksSelected())
        return;
    QListWidgetItem* item = BlockLBox->currentItem();
    if (!item || !item->isSelected())
        return;
    // takeItem hands the item over to the caller, hence the delete. Only the entry goes; the block
    // file stays in the folder.
    delete BlockLBox->takeItem(BlockLBox->row(item));
    saveList(SelectedLibrary());
    if (BlockLBox->count() > 0) {
        BlockLBox->setCurrentRow(0);
        BlockLBox->item(0)->setSelected(true);
    }
    LoadPreview();
}

void TBlockForm::SpeedButton1Click()
{
    // Sends the file behind the preview, not the list selection; it is empty when nothing could be
    // previewed.
    if (FormAction)
        FormAction(1, previewFile_);
}

void TBlockForm::SpeedButton2Click()
{
    if (FormAction)
        FormAction(2, std::string());
}

void TBlockForm::ScrollBox1DblClick()
{
    TQVDrawing* drawing = DrawingOf ? DrawingOf() : nullptr;
    const std::string name = SelectedBlock();
    if (!drawing || name.empty() || !IsPlainFileName(name))
        return;
    // The picture is made from the block file, since the preview figure has been scaled and moved
    // to fit its area.
    std::unique_ptr<TMetafile> metafile = drawing->BlockFileToMetafile(BlockFolder + "/" + name + ".qvb");
    if (!metafile)
        return;
    // Saved where the user says, never to a fixed place.
    TFileDialogRequest request;
    request.Title = "Save Block Picture";
    request.Filter = "Enhanced Metafiles (*.emf)|*.emf";
    request.FileName = name + ".emf";
    // Nothing is written when the user cancels or leaves the name empty.
    if (!DrawingDialogs().SaveDrawing(request) || request.FileName.empty())
        return;
    metafile->SaveToFile(request.FileName);
}

// ---- the component ------------------------------------------------------------------------------

TQVBlockDialog::TQVBlockDialog(QObject* owner) : TQVBlockDlg(owner), form_(std::make_unique<TBlockForm>(OwnerWindow()))
{
    // The form calls this from Qt signal handlers, and exceptions must not travel through Qt's
    // event loop, so they end here as a message.
    form_->FormAction = [this](int code, const std::string& text) {
        try {
            FormAction(code, text);
        } catch (const std::exception& e) {
            errorBox(e.what());
        }
    };
    form_->DrawingOf = [this] { return drawing(); };
}

TQVBlockDialog::~TQVBlockDialog()
{
    // Both callbacks capture this component. The form is destroyed only after this body, so
    // clearing them keeps late widget events from reaching a component that is being torn down.
    form_->FormAction = nullptr;
    form_->DrawingOf = nullptr;
}

TQVDrawing* TQVBlockDialog::drawing() const
{
    // Null when no control is set or when it is of another type.
    return dynamic_cast<TQVDrawing*>(CadControl());
}

bool TQVBlockDialog::Visible() const
{
    return form_->isVisible();
}

void TQVBlockDialog::SetBlockDirectory(const std::string& value)
{
    std::string folder = value;
    // "/data/blocks//" becomes "/data/blocks", while the size test keeps a lone "/" intact. Paths
    // are later built by adding "/" and a name.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    blockDirectory_ = folder;
    // An empty folder is used for this session but not stored, so the setting keeps its earlier
    // value.
    if (!folder.empty())
        WriteRegistryString("BlockDir", folder);
    FillLibraries();
}

void TQVBlockDialog::FillLibraries()
{
    // Without a control nothing happens, not even the handing over of the folder; the libraries
    // have to be filled again once one is set.
    if (!CadControl())
        return;
    TBlockForm& f = *form_;
    f.BlockFolder = blockDirectory_;
    f.ComboBox1->clear();
    if (!folderExists(blockDirectory_))
        return;
    // A list file that happens to be called "All Blocks" is left out, so the name appears once, as
    // the last entry.
    for (const std::string& library : namesInFolder(blockDirectory_, "qvl"))
        if (library != SAllBlocks)
            f.ComboBox1->addItem(qs(library));
    f.ComboBox1->addItem(QString::fromLatin1(SAllBlocks));
    f.ComboBox1->setCurrentIndex(0);
    f.FillBlockList();
}

void TQVBlockDialog::FormAction(int code, const std::string& text)
{
    // The cases below rely on this check; makeSelectionBlock uses the drawing without testing it
    // again.
    TQVDrawing* d = drawing();
    if (!d)
        return;
    switch (code) {
    case 0:
        FillLibraries();
        break;
    case 1:
        d->InsertBlockwithFileName(d->ActiveLayer(), text, -1, -1);
        break;
    case 2:
        makeSelectionBlock();
        break;
    default:
        break;
    }
}

void TQVBlockDialog::makeSelectionBlock()
{
    TQVDrawing* d = drawing();
    std::string name;
    if (!Dialogs().InputQuery("Make Block", "Block Name", name))
        return;
    if (!IsPlainFileName(name)) {
        errorBox(name + " is not a valid block name");
        return;
    }
    if (!folderExists(blockDirectory_)) {
        errorBox("The blocks folder does not exist");
        return;
    }
    // Nothing selected: no block file, so no entry either.
    bool selected = false;
    for (int i = 0; i < d->FigureCount() && !selected; ++i)
        selected = d->FigureAt(i)->Selected;
    if (!selected)
        return;
    // A name already listed or on disk is not replaced: the new block takes
    // the name with the day count appended, file and entry alike.
    const std::vector<std::string> listed = form_->BlockNames();
    // Both places are checked because a list can name a block whose file is gone, and the folder
    // can hold blocks that this library does not list.
    auto taken = [&](const std::string& n) {
        return std::find(listed.begin(), listed.end(), n) != listed.end() ||
               QFileInfo::exists(qs(blockDirectory_ + "/" + n + ".qvb"));
    };
    // With "Door" taken and a day count of 45000, the new block becomes "Door45000".
    if (taken(name))
        name += std::to_string(dayCount());
    const std::string path = blockDirectory_ + "/" + name + ".qvb";
    d->MakeSelectionBlock(path);
    // The file on disk is the proof that the block was written; without it the library gets no
    // entry.
    if (QFileInfo(qs(path)).isFile())
        form_->AddBlockToCurrentLib(name);
}

void TQVBlockDialog::ListBlockFiles(std::vector<std::string>& list) const
{
    for (const std::string& name : namesInFolder(blockDirectory_, "qvb"))
        list.push_back(blockDirectory_ + "/" + name + ".qvb");
}

std::vector<std::string> TQVBlockDialog::BlockFiles() const
{
    std::vector<std::string> list;
    ListBlockFiles(list);
    return list;
}

void TQVBlockDialog::Refresh()
{
    // A hidden form needs no refill, as Show does one each time.
    if (form_ && form_->isVisible())
        FillLibraries();
}

void TQVBlockDialog::Show()
{
    // Filling first gives the form its folder and selection. If the form was hidden, the fill
    // skipped the preview, so it is loaded after showing.
    FillLibraries();
    form_->show();
    form_->raise();
    form_->LoadPreview();
}

void TQVBlockDialog::SetPosition(int left, int top)
{
    form_->move(left, top);
}

} // namespace orvane
