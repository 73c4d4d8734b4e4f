/*
 * Lets the user pick a CAD file and how it is fitted, then hands both to the import as one
 * TImportRequest. RunImportDialog looks for the language file beside the library; the dialog's
 * constructor builds the widgets, connects them and ends in FormCreate, which sets the starting
 * state and translates captions. The open button runs ChooseFile, by default a file dialog whose
 * preview pane loads pictures, and then Import. Preview and import both swap the shared
 * TImage::ProcessMessages hook for one that runs Qt's events, and put the former one back
 * afterwards.
 */
#include "plugins/cadimport/import/ImportDialog.h"

#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "plugins/cadimport/Picture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace orvane::cad {

namespace {

constexpr int ItemHeight = 16;
constexpr int PreviewWidth = 200;
constexpr int PreviewHeight = 150;
// A load shorter than this shows no progress window.
constexpr int LoadProgressDelayMs = 500;

// Splits at line feeds and drops one carriage return, so "Close=X\r\n" gives "Close=X". A file
// that cannot be opened gives no lines, which leaves the captions as they are.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // A translation is a few lines; what lies past the first megabyte of a
    // file is not read.
    const QByteArray bytes = file.read(qint64(1) << 20);
    for (const QByteArray& line : bytes.split('\n')) {
        std::string text = line.toStdString();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        lines.push_back(std::move(text));
    }
    return lines;
}

bool SameNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter for UTF-8 text: tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The folder of the library this code is in (the plug-in, or the program
// that links it).
std::string OwnFolder()
{
    // dladdr tells which loaded library holds an address; a function defined in this library
    // serves as the probe.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&RunImportDialog), &info) || !info.dli_fname)
        return {};
    // The program loads a plug-in under its file's real path, or, where a
    // folder on the way is open to others, through its open file
    // (/proc/PID/fd/N): realpath leads to the file's own name and folder
    // either way.
    std::string path = info.dli_fname;
    // With a null buffer realpath allocates its answer, so it must be freed here. When it fails,
    // the path from dladdr is used.
    if (char* real = realpath(info.dli_fname, nullptr)) {
        path = real;
        std::free(real);
    }
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Replaces a caption by its translation when the file gives a value for it.
void Translate(const std::vector<std::string>& lines, const QString& caption,
               const std::function<void(const QString&)>& set)
{
    // The caption shown is itself the key, so this has to run while the widget still has its
    // built-in text.
    const std::string value = LanguageValue(lines, caption.toStdString());
    if (!value.empty())
        set(QString::fromStdString(value));
}

// "Description|patterns" pairs as the file dialog's name filters.
QStringList NameFilters(const std::string& filter)
{
    QStringList out;
    const QStringList parts = QString::fromStdString(filter).split('|');
    // Steps over pairs; a last description without patterns is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // File names are case-sensitive here: each pattern is offered as
        // written and in lower case.
        QStringList patterns;
        // "*.DXF" gives "*.DXF" and "*.dxf", while "*.plt" is the same both ways and is added
        // once.
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
            for (const QString& v : {p.trimmed(), p.trimmed().toLower()})
                if (!patterns.contains(v))
                    patterns << v;
        QString description = parts[i];
        // The description's own pattern list is cut off because the full one is appended: "AutoCad
        // DXF (*.dxf)" ends as "AutoCad DXF (*.DXF *.dxf)".
        if (const int paren = description.indexOf(" ("); paren >= 0)
            description.truncate(paren);
        out << description + " (" + patterns.join(' ') + ")";
    }
    return out;
}

// The picture of the file under the cursor of the file dialog. One picture
// loads at a time: a newer file cancels the load of the older one, and is
// shown once that load has stopped.
class TPreviewPane {
public:
    explicit TPreviewPane(QLabel& label) : label_(label) {}

    // Can be entered again from inside render, since a load lets events through. The inner call
    // just records the path and asks the running load to stop; the outer call's loop then takes
    // the newest path, and those overwritten in between are never loaded.
    void Show(const QString& path)
    {
        pending_ = path;
        if (loading_) {
            if (TImage* older = TImage::LoadingPicture())
                older->CancelLoading();
            return;
        }
        while (!pending_.isNull()) {
            // Emptied before the load starts, so that anything found in pending_ afterwards is a
            // newer request.
            const QString next = std::exchange(pending_, QString());
            loading_ = true;
            render(next.toStdString());
            loading_ = false;
        }
    }

private:
    void render(const std::string& path)
    {
        label_.clear();
        if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile() || !FindPictureFormat(Extension(path)))
            return;
        // A file that fails to load becomes a text in the pane, and the error does not travel up
        // through Qt's signal call.
        try {
            std::unique_ptr<TImage> picture = CreatePictureForFile(path);
            // Progress events let the dialog's events through, so that the
            // user can move on while a large file loads.
            picture->OnProgress = [](TImage&, TProgressStage, int, const std::string&) {};
            picture->LoadFromFile(path);
            // The cursor moved on during the load, so this picture is outdated; Show's loop goes
            // on with the newer path.
            if (!pending_.isNull())
                return;
            // At least 1, so that an empty picture does not divide by zero below.
            const double w = std::max(1, picture->GetWidth()), h = std::max(1, picture->GetHeight());
            // The smaller ratio keeps the whole picture inside the pane: 800x300 gives min(0.25,
            // 0.5), a bitmap of 200x75. Small pictures are enlarged: 100x50 becomes 200x100.
            const double scale = std::min(PreviewWidth / w, PreviewHeight / h);
            TBitmap bitmap(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
            picture->AssignTo(bitmap);
            label_.setPixmap(QPixmap::fromImage(bitmap.Image()));
        } catch (const std::exception&) {
            label_.setText("No preview");
        }
    }
    static std::string Extension(const std::string& path)
    {
        // A dot before the last slash belongs to a folder: "/a.b/plan" has no extension,
        // "/a/plan.dxf" gives ".dxf".
        const size_t dot = path.find_last_of('.');
        return dot == std::string::npos || path.find('/', dot) != std::string::npos ? std::string()
                                                                                     : path.substr(dot);
    }

    QLabel& label_;
    bool loading_ = false;
    // The newest path still to be shown; a null string means none, while an empty but non-null one
    // still clears the label.
    QString pending_;
};

} // namespace

std::string ChooseCadFile(QWidget* parent)
{
    QFileDialog dialog(parent, "Open CAD file");
    dialog.setObjectName("OpenCADFileDlg");
    // The preview is placed in the dialog's own widget layout, which a native dialog would not
    // offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(SImportFilter));
    auto* preview = new QLabel(&dialog);
    preview->setObjectName("cadPreview");
    preview->setFixedSize(PreviewWidth, PreviewHeight);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // Takes a new column to the right of the existing ones.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
    TPreviewPane pane(*preview);
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [&pane](const QString& path) { pane.Show(path); });
    // A reference to the shared hook, so the assignments below change it for other loads too.
    // Running events from it is what lets currentChanged reach the pane during a load.
    auto& pump = TImage::ProcessMessages();
    const std::function<void()> savedPump = pump;
    pump = [] { QCoreApplication::processEvents(); };
    const bool chosen = dialog.exec() == QDialog::Accepted;
    pump = savedPump;
    if (!chosen || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

std::string LanguageValue(const std::vector<std::string>& lines, const std::string& key)
{
    // The first matching line wins and the value is everything after its first "=", so "Close=a=b"
    // gives "a=b". Spaces around the "=" are not trimmed, and lines without one are skipped.
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && SameNoCase(std::string_view(line).substr(0, eq), key))
            return line.substr(eq + 1);
    }
    return {};
}

TfmImportCAD::TfmImportCAD(QWidget* parent, const std::string& languageFile) : QDialog(parent)
{
    setObjectName("fmImportCAD");
    setWindowTitle(SImportCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(276, 191);
    const auto make = [this](auto* w, const char* name, int x, int y, int width, int height) {
        w->setObjectName(name);
        w->setGeometry(x, y, width, height);
        return w;
    };
    rbLayoutMode = make(new QRadioButton("Layout mode:", this), "rbLayoutMode", 8, 12, 112, 20);
    cbLayoutMode = make(new QComboBox(this), "cbLayoutMode", 124, 10, 144, 22);
    rbScaleMode = make(new QRadioButton("Scale mode:", this), "rbScaleMode", 8, 44, 112, 20);
    cbScaleMode = make(new QComboBox(this), "cbScaleMode", 124, 42, 144, 22);
    chbBeforeClear = make(new QCheckBox("Clear all before loading", this), "chbBeforeClear", 12, 78, 252, 20);
    lblStatus = make(new QLabel(this), "lblStatus", 12, 106, 252, 36);
    lblStatus->setWordWrap(true);
    btnOpenFile = make(new QPushButton("Open CAD file", this), "btnOpenFile", 12, 154, 120, 26);
    btnClose = make(new QPushButton("Close", this), "btnClose", 144, 154, 120, 26);
    // Rows are added in table order because the row number is later passed on as the request's
    // Index.
    for (const TPaperFormat& f : PaperFormats) {
        // One-letter names are padded to line up with the others' sizes.
        std::string name = std::string(f.Name) + (f.Name[1] ? " " : "   ");
        cbLayoutMode->addItem(QString::fromStdString(name + "(" + std::to_string(int(f.Long)) + "x" +
                                                     std::to_string(int(f.Short)) + ")"));
    }
    // Must follow the eleven formats, so that it lands on row 11, AutomaticPaper.
    cbLayoutMode->addItem(SAutomaticPaper);
    for (const TDrawingScale& s : DrawingScales)
        cbScaleMode->addItem(QString("    ") + s.Caption);
    for (QComboBox* box : {cbLayoutMode, cbScaleMode})
        box->setStyleSheet(QString("QComboBox QAbstractItemView::item { min-height: %1px; }").arg(ItemHeight));
    chbBeforeClear->setChecked(true);
    // toggled also fires when a button goes off; reacting to "on" alone keeps the two handlers
    // from calling each other in turn.
    connect(rbLayoutMode, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbLayoutModeClick();
    });
    connect(rbScaleMode, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbScaleModeClick();
    });
    connect(btnOpenFile, &QPushButton::clicked, this, [this] { btnOpenFileClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ChooseFile = ChooseCadFile;
    // Comes last: it needs the widgets, the filled lists and the connections, as checking a button
    // there already runs its handler.
    FormCreate(languageFile);
}

void TfmImportCAD::FormCreate(const std::string& languageFile)
{
    rbLayoutMode->setChecked(true);
    cbLayoutMode->setEnabled(true);
    rbScaleMode->setChecked(false);
    cbScaleMode->setEnabled(false);
    cbScaleMode->setCurrentIndex(-1);
    if (!languageFile.empty() && QFile::exists(QString::fromStdString(languageFile))) {
        const std::vector<std::string> lines = ReadLines(languageFile);
        Translate(lines, windowTitle(), [this](const QString& v) { setWindowTitle(v); });
        Translate(lines, rbLayoutMode->text(), [this](const QString& v) { rbLayoutMode->setText(v); });
        Translate(lines, btnOpenFile->text(), [this](const QString& v) { btnOpenFile->setText(v); });
        Translate(lines, btnClose->text(), [this](const QString& v) { btnClose->setText(v); });
        Translate(lines, chbBeforeClear->text(),
                  [this](const QString& v) { chbBeforeClear->setText(v); });
        // The text sits in a list row, so the key is the constant and the translation replaces row
        // 11; the formats keep their names.
        Translate(lines, SAutomaticPaper,
                  [this](const QString& v) { cbLayoutMode->setItemText(AutomaticPaper, v); });
    }
    cbLayoutMode->setCurrentIndex(AutomaticPaper);
}

void TfmImportCAD::rbLayoutModeClick()
{
    rbScaleMode->setChecked(false);
    cbScaleMode->setEnabled(false);
    // -1 leaves the disabled box blank, so that only the active mode shows a choice.
    cbScaleMode->setCurrentIndex(-1);
    cbLayoutMode->setEnabled(true);
    cbLayoutMode->setCurrentIndex(AutomaticPaper);
}

void TfmImportCAD::rbScaleModeClick()
{
    rbLayoutMode->setChecked(false);
    cbLayoutMode->setEnabled(false);
    cbLayoutMode->setCurrentIndex(-1);
    cbScaleMode->setEnabled(true);
    // Row 9 of DrawingScales is "1:1", counting from "100:1" as row 0.
    cbScaleMode->setCurrentIndex(OneToOneScale);
}

void TfmImportCAD::btnOpenFileClick()
{
    lblStatus->clear();
    std::string fileName;
    {
        // A DWG shown in the file dialog's preview reads only its stored preview.
        TDwgImage::PreviewOnly() = true;
        // The destructor clears the flag even when ChooseFile throws. It must be off before Import
        // runs, or a DWG would give only its stored preview.
        struct TReset {
            ~TReset() { TDwgImage::PreviewOnly() = false; }
        } reset;
        fileName = ChooseFile(this);
    }
    if (fileName.empty())
        return;
    const QString name = QString::fromStdString(FileNamePart(fileName));
    lblStatus->setText("Opening \"" + name + "\"...");
    TImportRequest request;
    request.ScaleMode = rbScaleMode->isChecked();
    request.FileName = fileName;
    // Read from the active mode's box, since the other one stands at -1.
    request.Index = request.ScaleMode ? cbScaleMode->currentIndex() : cbLayoutMode->currentIndex();
    request.ClearBefore = chbBeforeClear->isChecked();
    // A long load shows its progress with Cancel; the dialog's own buttons
    // wait meanwhile, so that no second load starts over the first.
    std::unique_ptr<QProgressDialog> progress;
    request.Progress = [&](TImage& picture, TProgressStage stage, int percent, const std::string&) {
        if (stage == psStarting && !progress) {
            progress = std::make_unique<QProgressDialog>("Loading \"" + name + "\"...", "Cancel", 0, 100, this);
            progress->setObjectName("loadProgress");
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(LoadProgressDelayMs);
        }
        if (!progress)
            return;
        // 100 is kept for the ending stage, because a QProgressDialog resets and hides itself on
        // reaching its maximum.
        progress->setValue(stage == psEnding ? 100 : std::clamp(percent, 0, 99));
        // setValue on a modal progress dialog handles waiting events, so a click on Cancel is seen
        // here.
        if (progress->wasCanceled())
            picture.CancelLoading();
    };
    auto& pump = TImage::ProcessMessages();
    const std::function<void()> savedPump = pump;
    pump = [] { QCoreApplication::processEvents(); };
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shared by the error path and the normal one, and called before any message or accept(), so
    // that neither happens under the wait cursor or with the progress window open.
    const auto restore = [&] {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        pump = savedPump;
        progress.reset();
    };
    TImportResult result = TImportResult::Cancelled;
    try {
        result = Import(request);
    } catch (const std::exception& e) {
        restore();
        Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
        return;
    }
    restore();
    // Only a finished import closes the dialog; after the other results the user can choose again.
    switch (result) {
    case TImportResult::Imported:
        accept();
        break;
    case TImportResult::LayerExists:
        lblStatus->setText("Error when opening: \"" + name + "\".");
        break;
    case TImportResult::Cancelled:
        lblStatus->clear();
        break;
    case TImportResult::LoadCancelled:
        lblStatus->setText("Loading cancelled");
        break;
    }
}

void RunImportDialog(QWidget* parent)
{
    const std::string folder = OwnFolder();
    // An unknown folder gives an empty path, for which FormCreate skips the translation.
    TfmImportCAD dialog(parent, folder.empty() ? std::string() : folder + "/" + SLanguageFileName);
    dialog.exec();
}

} // namespace orvane::cad
