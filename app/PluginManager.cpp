/*
 * Loads the plug-in libraries of one folder, lists them in a dialog and runs their verbs. The
 * dialog's folder and reload buttons go through FormAction to the manager, which fills the dialog
 * again through RefreshList. A load frees the old libraries, runs loadFolderPlugins once per file
 * ending, refreshes the window, calls OnPluginsLoaded and shows the collected problems last. The
 * vectors plugins_, handles_ and files_ grow and are cleared together, so one index means the same
 * plug-in in all three. Exports are found by name through symbol, and runningVerbs_ holds back
 * loading and unloading while a verb runs.
 */
#include "app/PluginManager.h"

#include "drawing/Guard.h"
#include "drawing/Quarvel.h"
#include "hostapi/HostApi.h"
#include "hostapi/qvplugin.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/TrustedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

namespace orvane {

namespace {

const char* const SManagerCaption = "Plugin Manager";
const char* const SNotSafe = ": it must belong to you or to root, and no one else may write to it.";
const char* const SNotAFile = ": it is a link, and only a library itself is loaded from the folder.";
const char* const SReplaced = ": the file was replaced between its check and its load.";

// An export's text, copied; a null text is the empty text.
std::string Copied(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

// Cuts at most one ending, with case respected: "a.so.qve" becomes "a.so", and "a.SO" stays whole.
// The size test is strict, so a file named just ".so" keeps its name instead of becoming empty.
std::string PluginDisplayName(const std::string& fileName)
{
    for (const char* ending : {".qve", ".so"}) {
        const std::string e = ending;
        if (fileName.size() > e.size() && fileName.compare(fileName.size() - e.size(), e.size(), e) == 0)
            return fileName.substr(0, fileName.size() - e.size());
    }
    return fileName;
}

// Empty lines in the middle are kept, so later lines keep their positions, but a line end at the
// very end adds no empty line. "A\r\nB\n\nC" gives "A", "B", "" and "C"; an empty text gives no
// lines.
std::vector<std::string> SplitVerbs(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Steps over CR LF as one line end and over a single CR or LF otherwise. The bound is
        // tested before the next character is read, so a CR at the end of the text is handled too.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// ---- the window --------------------------------------------------------------------------------

TfrmPlugin::TfrmPlugin(TPluginManager& manager, QWidget* parent) : QDialog(parent), manager_(manager)
{
    setWindowTitle(QString::fromLatin1(SManagerCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(375, 405);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Plugin Directory"), this));
    auto* folderRow = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton1->setToolTip(QStringLiteral("Select Plugins Directory"));
    folderRow->addWidget(Edit1);
    folderRow->addWidget(SpeedButton1);
    layout->addLayout(folderRow);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(new QLabel(QStringLiteral("Plugins"), this));
    ListBox1 = new QListWidget(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Plugin Properties"), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    QPalette face = Memo1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    Memo1->setPalette(face);
    layout->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(QStringLiteral("ReLoad Plugins"));
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setText(QStringLiteral("Done"));
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();
    buttons->addWidget(SpeedButton3);
    layout->addLayout(buttons);

    // Entry points from the event loop: what escapes is shown here.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton1Click(); }, SManagerCaption); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton2Click(); }, SManagerCaption); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
}

void TfrmPlugin::showFirst()
{
    // Selecting row 0 signals nothing when it is already the current row, so the information is
    // also filled in by a direct call. When both happen, the same text is simply set twice.
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        ListBox1Click();
    }
}

void TfrmPlugin::SpeedButton1Click()
{
    const std::string folder = Dialogs().BrowseForFolder("Select Plugins Directory");
    // An empty answer leaves the folder, the list and the setting as they were.
    if (folder.empty())
        return;
    Edit1->setText(QString::fromStdString(folder));
    ListBox1->clear();
    Memo1->clear();
    // Reaches SetPluginsDirectory, whose load refills the list and the folder line through
    // RefreshList. The selection in showFirst and the reading of Edit1 below therefore have to
    // come after this call.
    manager_.FormAction(0, folder);
    showFirst();
    // The folder as the window shows it now: with its trailing '/'.
    WriteRegistryString("PlgDir", Edit1->text().toStdString());
}

void TfrmPlugin::SpeedButton2Click()
{
    ListBox1->clear();
    Memo1->clear();
    manager_.FormAction(1, std::string());
    showFirst();
}

void TfrmPlugin::SpeedButton3Click()
{
    accept();
}

void TfrmPlugin::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    // Row -1 means no selection. RefreshList adds an item before it stores that item's text, so a
    // row can also lie past the end of Infos for a moment.
    if (row < 0 || size_t(row) >= Infos.size())
        return;
    // Each line end (CR, or the CR LF a verb text may hold) is one break.
    QString text = QString::fromStdString(Infos[size_t(row)]);
    // The pair has to go first: replacing single CRs before it would turn CR LF into two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(text);
}

// ---- the manager -------------------------------------------------------------------------------

TPluginManager::TPluginManager(QObject* owner) : TQVPluginDlg(owner)
{
    // The window has to exist before the folder is set below, because the load writes into its
    // controls through RefreshList. The host module is likewise opened before the load, since each
    // plug-in's Init receives it.
    form_ = std::make_unique<TfrmPlugin>(*this, OwnerWindow());
    // The program itself: where the plug-ins find the host functions.
    hostModule_ = dlopen(nullptr, RTLD_NOW);
    std::string folder;
    ReadRegistryString("PlgDir", folder);
    // With an empty folder LoadPlugins returns at once, and the manager starts without plug-ins.
    SetPluginsDirectory(folder);
}

TPluginManager::~TPluginManager()
{
    // FreePlugins does nothing while this count is above zero, so it is cleared to make the
    // unloading happen. The host module is released last, after the plug-ins that were given its
    // handle.
    runningVerbs_ = 0;
    FreePlugins();
    if (hostModule_)
        dlclose(hostModule_);
}

void TPluginManager::SetPluginsDirectory(const std::string& value)
{
    // Later code joins folder_ and a file name directly, so it has to end in '/': "/opt/p" is kept
    // as "/opt/p/", while the setting gets "/opt/p". An empty value clears folder_ but leaves both
    // the stored setting and the loaded plug-ins alone. The setting is written before the load, so
    // it is kept even if loading throws.
    folder_ = value;
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    if (!value.empty())
        WriteRegistryString("PlgDir", value);
    LoadPlugins();
}

void TPluginManager::loadFolderPlugins(int folderFd, const std::string& extension, std::vector<std::string>& problems)
{
    QDir dir(QString::fromStdString(folder_));
    // The case flag applies to the name filter: "x.QVE" is not matched by "*.qve".
    dir.setFilter(QDir::Files | QDir::CaseSensitive);
    dir.setNameFilters({QString::fromStdString("*" + extension)});
    std::vector<std::string> names;
    for (const QString& name : dir.entryList())
        names.push_back(name.toStdString());
    // Plain byte order, so plug-in numbers do not depend on the locale; "B.so" comes before
    // "a.so".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder_ + name;
        void* handle = nullptr;
        // The file is opened once and checked open; what the loader loads
        // is that file (under its real path, which a debugger can open, or
        // through the descriptor), and a library that is not is unloaded.
        TCodeFileRefusal refusal = TCodeFileRefusal::None;
        bool replaced = false;
        // A file that fails to open or load for a reason not tested below adds no message, but
        // still gets its place in the list without a library.
        const int fd = OpenTrustedCodeFile(folderFd, name, &refusal);
        if (refusal == TCodeFileRefusal::Link)
            problems.push_back("The plug-in " + path + " is not loaded" + SNotAFile);
        else if (refusal == TCodeFileRefusal::Unsafe || refusal == TCodeFileRefusal::NotAFile)
            problems.push_back("The plug-in " + path + " is not loaded" + SNotSafe);
        else if (fd >= 0)
            handle = LoadCheckedCodeFile(folderFd, name, fd, RTLD_NOW | RTLD_LOCAL, &replaced);
        if (replaced)
            problems.push_back("The plug-in " + path + " is not loaded" + SReplaced);
        // A descriptor is kept only together with a library; FreePlugins takes care of it later.
        // Without a library nothing would refer to it again, so it is closed here.
        if (fd >= 0 && !handle)
            close(fd);
        // All three slots are filled for every name, loaded or not, or the indices would drift
        // apart. This happens before Init runs, so a plug-in whose Init throws stays listed and
        // loaded.
        plugins_.push_back(name);
        handles_.push_back(handle);
        files_.push_back(handle ? fd : -1);
        if (!handle)
            continue;
        // Init is optional: a library without it counts as loaded. An exception from it becomes a
        // message and the remaining files are still loaded.
        if (auto init = reinterpret_cast<TQvPluginInit>(dlsym(handle, "Init"))) {
            try {
                init(hostModule_);
            } catch (const std::exception& e) {
                problems.push_back("The plug-in " + PluginDisplayName(name) + " failed to start: " + e.what());
            } catch (...) {
                problems.push_back("The plug-in " + PluginDisplayName(name) + " failed to start.");
            }
        }
    }
}

void TPluginManager::LoadPlugins()
{
    // No folder: what is loaded stays. A verb running now keeps its
    // library: nothing is unloaded under it.
    if (folder_.empty() || runningVerbs_ > 0)
        return;
    // Unloading comes before the folder is looked at, so a folder that is missing or refused
    // leaves an empty list. Only the refused one adds a message.
    FreePlugins();
    std::vector<std::string> problems;
    const QFileInfo folder(QString::fromStdString(folder_));
    if (folder.isDir()) {
        const int folderFd = OpenTrustedCodeFolder(folder_);
        if (folderFd < 0) {
            problems.push_back("The plug-in folder " + folder_ + " is not used" + SNotSafe);
        } else {
            loadFolderPlugins(folderFd, ".qve", problems);
            loadFolderPlugins(folderFd, ".so", problems);
            close(folderFd);
        }
    }
    // The window and the listener are brought up to date before the message box, which waits for
    // the user; by then the lists already match the loaded libraries.
    RefreshList();
    if (OnPluginsLoaded)
        OnPluginsLoaded();
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems)
            text += (text.empty() ? "" : "\n") + problem;
        Dialogs().MessageBox(text, SManagerCaption, MB_OK | MB_ICONWARNING);
    }
}

void TPluginManager::FreePlugins()
{
    if (runningVerbs_ > 0)
        return;
    for (size_t i = 0; i < handles_.size(); ++i) {
        // A slot without a library has -1 in files_, so there is nothing to release.
        if (!handles_[i])
            continue;
        dlclose(handles_[i]);
        // The loader may know the library by its descriptor's name: while
        // the library stays (one the loader never unloads), so does the
        // descriptor, or a later plug-in opened under the same number would
        // be taken for it.
        const std::string name = CodeFilePath(files_[i]);
        // RTLD_NOLOAD loads nothing: it gives a handle only if the library is still in memory.
        // That handle counts as one more reference and is closed again at once. The jump then
        // skips closing the descriptor, which stays open although files_ forgets its number below.
        if (void* still = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(still);
            continue;
        }
        close(files_[i]);
    }
    handles_.clear();
    files_.clear();
    plugins_.clear();
}

bool TPluginManager::Loaded(int index) const
{
    return index >= 0 && size_t(index) < handles_.size() && handles_[size_t(index)];
}

void* TPluginManager::symbol(int plugin, const char* name) const
{
    // An entry without a library is never asked: a lookup on a null
    // handle would search the whole program.
    return Loaded(plugin) ? dlsym(handles_[size_t(plugin)], name) : nullptr;
}

void TPluginManager::DoVerb(int plugin, int verb)
{
    if (plugin < 0 || plugin >= PluginCount())
        return;
    // The pointer turns null if the verb destroys the drawing, and the closing step then leaves it
    // alone. A control of another type also gives null, and the verb still runs.
    QPointer<TQuarvel> drawing = dynamic_cast<TQuarvel*>(CadControl());
    hostapi::BindPluginControl(drawing.data());
    auto run = reinterpret_cast<TQvPluginDoVerb>(symbol(plugin, "DoVerb"));
    if (!run)
        return;
    // Afterwards, however the verb ends: the drawing shows what it did and
    // counts as changed, unless the verb set the modified flag itself (a
    // verb cancelled by its user puts the flag back as it was).
    struct TAfterVerb {
        int& running;
        QPointer<TQuarvel>& drawing;
        // The count of flag writes before the verb. If it is 7 before and 7 after, the verb left
        // the flag alone and the drawing is marked changed; if it is 8 after, the verb's own
        // setting stands.
        uint64_t flagWrites;
        // Also runs while an exception from the verb is passing through. The repaint is guarded
        // because a second exception leaving the destructor then would end the program.
        ~TAfterVerb()
        {
            --running;
            if (TQuarvel* q = drawing.data()) {
                if (hostapi::UpdatedWrites() == flagWrites)
                    q->Updated = true;
                Guarded([q] { q->RefreshNow(); });
            }
        }
    };
    // Raised before the guard object exists, because its destructor lowers the count again on
    // every way out.
    ++runningVerbs_;
    TAfterVerb after{runningVerbs_, drawing, hostapi::UpdatedWrites()};
    run(int32_t(verb));
}

// An unknown index or a missing export gives an empty text. What the export throws is passed on:
// PluginVerbs turns it into no verbs, RefreshList into the information text of that plug-in.
void TPluginManager::GetVerbs(int plugin, std::string& verbs) const
{
    verbs.clear();
    if (auto get = reinterpret_cast<TQvPluginGetVerbs>(symbol(plugin, "GetVerbs")))
        verbs = Copied(get());
}

std::vector<std::string> TPluginManager::PluginVerbs(int index) const
{
    std::string text;
    try {
        GetVerbs(index, text);
    } catch (...) {
        // A plug-in that fails to say its verbs has none.
        return {};
    }
    return SplitVerbs(text);
}

std::string TPluginManager::PluginName(int index) const
{
    if (index < 0 || index >= PluginCount())
        return {};
    return PluginDisplayName(plugins_[size_t(index)]);
}

void TPluginManager::GetPluginNames(std::vector<std::string>& list) const
{
    for (int i = 0; i < PluginCount(); ++i)
        list.push_back(PluginName(i));
}

void TPluginManager::GetPluginInfo(int plugin, std::string& info) const
{
    info.clear();
    if (plugin < 0 || plugin >= PluginCount())
        return;
    // The information exports may call the host functions.
    hostapi::BindPluginControl(dynamic_cast<TQuarvel*>(CadControl()));
    // The substitute is used only when the export is missing: no GetCompany gives "Company: N/A",
    // while an export returning null gives an empty value. For "hatch.qve" without GetName the
    // first line is "Name: hatch".
    auto line = [&](const char* label, const char* exportName, const std::string& otherwise) {
        auto get = reinterpret_cast<TQvPluginInfo>(symbol(plugin, exportName));
        info += std::string(label) + ": " + (get ? Copied(get()) : otherwise) + '\r';
        return get != nullptr;
    };
    line("Name", "GetName", PluginName(plugin));
    line("Description", "GetDesc", "N/A");
    line("Company", "GetCompany", "N/A");
    line("Date", "GetDate", "N/A");
    line("Version", "GetVersion", "N/A");
    // A missing licence export adds an empty line before the verbs heading; with the export the
    // heading follows directly.
    if (!line("Licence", "GetLicence", "N/A"))
        info += '\r';
    info += "Verbs Provided\r-------------------\r";
    std::string verbs;
    GetVerbs(plugin, verbs);
    info += verbs;
}

void TPluginManager::RefreshList()
{
    form_->ListBox1->clear();
    form_->Infos.clear();
    for (int i = 0; i < PluginCount(); ++i) {
        form_->ListBox1->addItem(QString::fromStdString(PluginName(i)));
        std::string info;
        // Each plug-in is caught on its own, so a failing one shows its error as its information
        // and Infos keeps one entry per row. Skipping the entry would pair later rows with the
        // wrong text.
        try {
            GetPluginInfo(i, info);
        } catch (const std::exception& e) {
            info = e.what();
        } catch (...) {
            info = "Unknown error";
        }
        form_->Infos.push_back(info);
    }
    form_->Edit1->setText(QString::fromStdString(folder_));
}

void TPluginManager::FormAction(int code, const std::string& text)
{
    if (code == 0)
        SetPluginsDirectory(text);
    else if (code == 1)
        LoadPlugins();
}

void TPluginManager::Show()
{
    RefreshList();
    form_->exec();
}

void TPluginManager::Refresh()
{
    // A hidden window needs no refill here, because Show refills it before opening.
    if (Visible())
        RefreshList();
}

void TPluginManager::SetPosition(int left, int top)
{
    form_->move(left, top);
}

bool TPluginManager::Visible() const
{
    return form_->isVisible();
}

} // namespace orvane
