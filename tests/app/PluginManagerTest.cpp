// The plug-in manager with real plug-ins: copies of the test plug-in
// (tests/plugins/TestPlugin.cpp) in plugins folders, loaded, listed, their
// information and verbs, unsafe places refused, the window; and, in the
// program's main window, their verbs run as commands from the menus.

#include "CommandDrops.h"
#include "FreshUser.h"
#include "MenuClicks.h"

#include "app/CadInterface.h"
#include "app/CustomizeDialog.h"
#include "app/MainForm.h"
#include "app/PluginManager.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "platform/Settings.h"
#include "platform/TrustedPath.h"
#include "support/ListDrops.h"
#include "support/ScriptedDialogs.h"
#include "widgets/CommandMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

const QFile::Permissions OwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions OwnerFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// Puts a copy of Library into Folder under Name (readable by all, written
// by the owner only).
void Install(const QString& library, const QString& folder, const QString& name)
{
    const QString target = folder + "/" + name;
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(library, target)) << target.toStdString();
    QFile::setPermissions(target, OwnerFile);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile::setPermissions(path, OwnerFile);
}

// An export of the copy of the test plug-in at Path, when that copy is
// loaded; null when it is not.
template <class F>
F LoadedExport(const QString& path, const char* name)
{
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto f = reinterpret_cast<F>(dlsym(handle, name));
    dlclose(handle); // still held by the manager
    return f;
}

bool IsLoaded(const QString& path)
{
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The file's path with every link resolved.
std::string RealPath(const QString& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.toLocal8Bit().constData(), nullptr),
                                                     &std::free);
    return real ? std::string(real.get()) : std::string();
}

// "device:inode" of the file Path leads to, as this program sees it.
std::string FileId(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// "device:inode" of the file Name leads to, as another program sees it (a
// debugger, say, opening the name the loader gives it).
std::string FileIdSeenByAnotherProgram(const std::string& name)
{
    const std::string command = "stat -L --format=%d:%i '" + name + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return "none";
    char line[128] = "";
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    ::pclose(out);
    std::string id = read ? line : "none";
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    return id;
}

// The file name of the mapping of /proc/self/maps that holds Address.
std::string MappedName(const void* address)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long start = 0, end = 0;
        int nameAt = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &nameAt) >= 2 && nameAt > 0
            && uintptr_t(address) >= start && uintptr_t(address) < end)
            return line.substr(size_t(nameAt));
    }
    return {};
}

// How the loader knows a loaded library: the name dladdr gives for an
// address in it, the name in its link map, and the file /proc/self/maps
// lists where its dynamic section is.
struct TLoaderNames {
    std::string dladdrName, linkMapName, mappedName;
};

TLoaderNames LoaderNames(void* handle)
{
    TLoaderNames names;
    Dl_info info{};
    if (void* f = dlsym(handle, "TestPluginInitCalls"); f && dladdr(f, &info) && info.dli_fname)
        names.dladdrName = info.dli_fname;
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) {
        names.linkMapName = map->l_name ? map->l_name : "";
        names.mappedName = MappedName(map->l_ld);
    }
    return names;
}

// The names of the copy of the test plug-in at Path, when it is loaded.
TLoaderNames LoadedNames(const QString& path)
{
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return {};
    const TLoaderNames names = LoaderNames(handle);
    dlclose(handle); // still held by the manager
    return names;
}

// The descriptor names ("/proc/PID/fd/N") the loader knows loaded libraries
// by that lead to the file at Path.
std::vector<std::string> DescriptorNamesOfFile(const std::string& path)
{
    struct TSearch {
        std::string id;
        std::vector<std::string> names;
    } search{FileId(path), {}};
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<TSearch*>(data);
            if (info->dlpi_name && std::strncmp(info->dlpi_name, "/proc/", 6) == 0
                && FileId(info->dlpi_name) == s->id)
                s->names.push_back(info->dlpi_name);
            return 0;
        },
        &search);
    return search.names;
}

// This process's name of its descriptors, "/proc/PID/fd/".
std::string OwnDescriptorFolder()
{
    return "/proc/" + std::to_string(::getpid()) + "/fd/";
}

// The information of a plug-in without information exports, named Name.
std::string BareInfo(const std::string& name)
{
    return "Name: " + name
           + "\rDescription: N/A\rCompany: N/A\rDate: N/A\rVersion: N/A\rLicence: N/A\r\rVerbs Provided\r"
             "-------------------\r";
}

class PluginFolder : public ::testing::Test {
protected:
    PluginFolder()
    {
        auto scripted = std::make_unique<TScriptedDialogs>();
        dialogs = scripted.get();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
        folder = root.path() + "/plugins";
        QDir().mkpath(folder);
        QFile::setPermissions(folder, OwnerFolder);
    }
    std::vector<std::string> messages() const { return dialogs->MessageTexts(); }

    FreshUser user;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> override_;
    QTemporaryDir root;
    QString folder;
};

TEST_F(PluginFolder, QveFilesComeFirstThenSoFilesAndABrokenOneIsListedInert)
{
    Install(QV_TEST_PLUGIN, folder, "b.qve");
    Install(QV_TEST_PLUGIN, folder, "a.so");
    Install(QV_TEST_PLUGIN, folder, "c.so");
    WriteFile(folder + "/broken.so", "not a library");
    WriteFile(folder + "/notes.txt", "not a plug-in");
    // Each copy's Init notes its name here.
    qputenv("QV_TEST_PLUGIN_LOG", "");

    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    EXPECT_EQ(manager.Plugins(), (std::vector<std::string>{"b.qve", "a.so", "broken.so", "c.so"}));
    std::vector<std::string> names;
    manager.GetPluginNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "broken", "c"}));
    EXPECT_EQ(qgetenv("QV_TEST_PLUGIN_LOG"), QByteArray("b a c "));
    qunsetenv("QV_TEST_PLUGIN_LOG");
    EXPECT_TRUE(messages().empty());

    EXPECT_EQ(manager.PluginVerbs(1), (std::vector<std::string>{"Draw Line a", "Red Pen a", "Fail a"}));
    // The broken one: no library, no verbs, the information of none.
    EXPECT_FALSE(manager.Loaded(2));
    EXPECT_TRUE(manager.PluginVerbs(2).empty());
    std::string info;
    manager.GetPluginInfo(2, info);
    EXPECT_EQ(info, BareInfo("broken"));
    manager.DoVerb(2, 0); // nothing to run, nothing happens

    // Every copy was initialised once, and found every host function.
    for (const char* name : {"b.qve", "a.so", "c.so"}) {
        const QString path = folder + "/" + name;
        auto inits = LoadedExport<int (*)()>(path, "TestPluginInitCalls");
        auto unbound = LoadedExport<int (*)()>(path, "TestPluginUnbound");
        ASSERT_TRUE(inits && unbound) << name;
        EXPECT_EQ(inits(), 1) << name;
        EXPECT_EQ(unbound(), 0) << name;
    }
}

TEST_F(PluginFolder, AFolderOfManyFilesIsLoadedWhole)
{
    for (int i = 0; i < 300; ++i)
        WriteFile(folder + QString("/n%1.so").arg(i, 3, 10, QChar('0')), "not a library");
    Install(QV_TEST_PLUGIN, folder, "z.so");
    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    ASSERT_EQ(manager.PluginCount(), 301);
    EXPECT_EQ(manager.PluginName(300), "z");
    EXPECT_TRUE(manager.Loaded(300));
    EXPECT_EQ(manager.PluginVerbs(300).size(), 3u);
    EXPECT_EQ(manager.Form()->ListBox1->count(), 301);
}

TEST_F(PluginFolder, TheInformationTextIsBuiltLineByLine)
{
    Install(QV_TEST_PLUGIN, folder, "full.so");
    Install(QV_TEST_PLUGIN_BARE, folder, "bare.so");
    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    ASSERT_EQ(manager.Plugins(), (std::vector<std::string>{"bare.so", "full.so"}));
    const struct {
        int plugin;
        std::string info;
    } cases[] = {
        {0, BareInfo("bare")},
        {1, "Name: Orvane test plug-in\rDescription: Draws a line \xE2\x80\x94 and fails on request\r"
            "Company: Orvane\rDate: 2026-12-15\rVersion: 1.0\rLicence: Free to use\r"
            "Verbs Provided\r-------------------\rDraw Line full\r\nRed Pen full\nFail full"},
        {2, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        std::string info = "left over";
        manager.GetPluginInfo(c.plugin, info);
        EXPECT_EQ(info, c.info) << c.plugin;
    }
    // Without GetVerbs there are no verbs.
    EXPECT_TRUE(manager.PluginVerbs(0).empty());
}

TEST_F(PluginFolder, AnEmptyFolderNameKeepsThePluginsAndAChosenEmptyFolderUnloadsThem)
{
    Install(QV_TEST_PLUGIN, folder, "a.so");
    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    ASSERT_EQ(manager.PluginCount(), 1);
    // Written as given; kept with a trailing '/'.
    std::string saved;
    ReadRegistryString("PlgDir", saved);
    EXPECT_EQ(saved, folder.toStdString());
    EXPECT_EQ(manager.PluginsDirectory(), folder.toStdString() + "/");

    manager.SetPluginsDirectory("");
    EXPECT_EQ(manager.PluginCount(), 1);
    EXPECT_TRUE(IsLoaded(folder + "/a.so"));
    ReadRegistryString("PlgDir", saved);
    EXPECT_EQ(saved, folder.toStdString());

    // The folder chooser: an empty folder unloads them; the setting keeps
    // the folder as the window shows it.
    const QString empty = root.path() + "/empty";
    QDir().mkpath(empty);
    QFile::setPermissions(empty, OwnerFolder);
    dialogs->AnswerText(TScriptedDialogs::dkFolder, empty.toStdString());
    manager.Form()->SpeedButton1Click();
    EXPECT_EQ(dialogs->Calls().back().Caption, "Select Plugins Directory");
    EXPECT_EQ(manager.PluginCount(), 0);
    EXPECT_FALSE(IsLoaded(folder + "/a.so"));
    EXPECT_EQ(manager.Form()->ListBox1->count(), 0);
    ReadRegistryString("PlgDir", saved);
    EXPECT_EQ(saved, empty.toStdString() + "/");

    // Cancelled, the chooser changes nothing.
    dialogs->AnswerCancel(TScriptedDialogs::dkFolder);
    manager.Form()->SpeedButton1Click();
    EXPECT_EQ(manager.PluginsDirectory(), empty.toStdString() + "/");

    // A new manager starts from the setting.
    Install(QV_TEST_PLUGIN, empty, "e.so");
    TPluginManager next;
    EXPECT_EQ(next.Plugins(), std::vector<std::string>{"e.so"});
}

TEST_F(PluginFolder, PlacesOthersCanWriteAreRefusedWithAMessageNamingThem)
{
    Install(QV_TEST_PLUGIN, folder, "a.so");
    const struct {
        QFile::Permissions folder, file;
        std::string named;
        std::vector<std::string> listed;
    } cases[] = {
        {OwnerFolder | QFile::WriteGroup | QFile::ExeGroup, OwnerFile, folder.toStdString() + "/", {}},
        {OwnerFolder | QFile::WriteOther | QFile::ExeOther, OwnerFile, folder.toStdString() + "/", {}},
        {OwnerFolder, OwnerFile | QFile::WriteOther, folder.toStdString() + "/a.so", {"a.so"}},
    };
    TPluginManager manager;
    for (const auto& c : cases) {
        QFile::setPermissions(folder, c.folder);
        QFile::setPermissions(folder + "/a.so", c.file);
        const size_t before = messages().size();
        manager.SetPluginsDirectory(folder.toStdString());
        EXPECT_EQ(manager.Plugins(), c.listed);
        EXPECT_FALSE(manager.Loaded(0));
        EXPECT_FALSE(IsLoaded(folder + "/a.so"));
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_NE(messages().back().find(c.named + " is not"), std::string::npos) << messages().back();
        EXPECT_EQ(dialogs->Calls().back().Caption, "Plugin Manager");
    }
    // A folder that is not there has no plug-ins, and says nothing.
    const size_t before = messages().size();
    manager.SetPluginsDirectory((root.path() + "/nowhere").toStdString());
    EXPECT_EQ(manager.PluginCount(), 0);
    EXPECT_EQ(messages().size(), before);
}

TEST_F(PluginFolder, ALinkIsRefusedAndWhatWasCheckedIsWhatIsLoaded)
{
    // A library of the user's own, readable by all, in a folder anyone may
    // write: linked from the plugins folder, it is not loaded; a plain
    // copy beside the link is.
    const QString open = root.path() + "/open";
    QDir().mkpath(open);
    Install(QV_TEST_PLUGIN, open, "target.so");
    QFile::setPermissions(open, OwnerFolder | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    ASSERT_TRUE(QFile::link(open + "/target.so", folder + "/linked.so"));
    Install(QV_TEST_PLUGIN, folder, "plain.so");

    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    EXPECT_EQ(manager.Plugins(), (std::vector<std::string>{"linked.so", "plain.so"}));
    EXPECT_FALSE(manager.Loaded(0));
    EXPECT_FALSE(IsLoaded(open + "/target.so"));
    EXPECT_TRUE(manager.Loaded(1));
    EXPECT_TRUE(IsLoaded(folder + "/plain.so"));
    EXPECT_EQ(manager.PluginVerbs(1), (std::vector<std::string>{"Draw Line plain", "Red Pen plain", "Fail plain"}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(folder.toStdString() + "/linked.so is not loaded: it is a link"), std::string::npos)
        << messages()[0];

    // The file checked open is the file loaded: a library put in its place
    // after the check (here one without verbs) is not what runs. Its path
    // no longer names the checked file, which is loaded through its
    // descriptor.
    const int folderFd = OpenTrustedCodeFolder(folder.toStdString());
    ASSERT_GE(folderFd, 0);
    Install(QV_TEST_PLUGIN, folder, "swapped.so");
    const int fd = OpenTrustedCodeFile(folderFd, "swapped.so");
    ASSERT_GE(fd, 0);
    Install(QV_TEST_PLUGIN_BARE, root.path(), "other.so");
    ASSERT_EQ(::rename((root.path() + "/other.so").toLocal8Bit().constData(),
                       (folder + "/swapped.so").toLocal8Bit().constData()),
              0);
    bool notChecked = true;
    void* loaded = LoadCheckedCodeFile(folderFd, "swapped.so", fd, RTLD_NOW | RTLD_LOCAL, &notChecked);
    ::close(folderFd);
    ASSERT_TRUE(loaded) << dlerror();
    EXPECT_FALSE(notChecked);
    EXPECT_TRUE(dlsym(loaded, "GetVerbs"));
    EXPECT_FALSE(IsLoaded(folder + "/swapped.so"));
    EXPECT_EQ(LoaderNames(loaded).linkMapName, CodeFilePath(fd));
    dlclose(loaded);
    ::close(fd);

    // Refused when opened: a link, a file others may write, a folder.
    const int again = OpenTrustedCodeFolder(folder.toStdString());
    ASSERT_GE(again, 0);
    Install(QV_TEST_PLUGIN, folder, "writable.so");
    QFile::setPermissions(folder + "/writable.so", OwnerFile | QFile::WriteGroup);
    QDir().mkpath(folder + "/sub.so");
    const struct {
        const char* name;
        TCodeFileRefusal refusal;
    } cases[] = {{"linked.so", TCodeFileRefusal::Link},
                 {"writable.so", TCodeFileRefusal::Unsafe},
                 {"sub.so", TCodeFileRefusal::NotAFile},
                 {"missing.so", TCodeFileRefusal::Missing}};
    for (const auto& c : cases) {
        TCodeFileRefusal refusal = TCodeFileRefusal::None;
        EXPECT_EQ(OpenTrustedCodeFile(again, c.name, &refusal), -1) << c.name;
        EXPECT_EQ(refusal, c.refusal) << c.name;
    }
    ::close(again);
    QFile::setPermissions(open, OwnerFolder);
}

TEST_F(PluginFolder, ALoadedPluginIsKnownByItsFilesRealPathWhichAnotherProgramCanOpen)
{
    Install(QV_TEST_PLUGIN, folder, "a.so");
    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    ASSERT_TRUE(manager.Loaded(0));
    const std::string real = RealPath(folder + "/a.so");
    ASSERT_FALSE(real.empty());
    // What a debugger reads (the link map, at the loader's event), what the
    // plug-in finds of itself (dladdr) and what /proc/PID/maps shows.
    const TLoaderNames names = LoadedNames(folder + "/a.so");
    EXPECT_EQ(names.linkMapName, real);
    EXPECT_EQ(names.dladdrName, real);
    EXPECT_EQ(names.mappedName, real);
    // Another program opening that name opens the plug-in's file.
    EXPECT_EQ(FileIdSeenByAnotherProgram(names.linkMapName), FileId(real));
    EXPECT_EQ(manager.PluginVerbs(0), (std::vector<std::string>{"Draw Line a", "Red Pen a", "Fail a"}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(PluginFolder, WhereAFolderOnTheWayIsOpenToOthersThePluginIsLoadedThroughItsOpenFile)
{
    // The plugins folder, safe itself, inside a folder "way" with these
    // permissions: its real path is the loader's name only where no other
    // account can change what it names; elsewhere the checked file is
    // loaded through its descriptor, under a name that also leads another
    // program to it.
    const QString way = root.path() + "/way", plugins = way + "/plugins";
    QDir().mkpath(plugins);
    QFile::setPermissions(plugins, OwnerFolder);
    Install(QV_TEST_PLUGIN, plugins, "a.so");
    const std::string real = RealPath(plugins + "/a.so");
    const struct {
        mode_t mode;
        bool byRealPath;
    } cases[] = {
        {0755, true},  // others may read it
        {01777, true}, // sticky, like /tmp: only an entry's owner renames it
        {0777, false}, // anyone may rename its entries
        {0775, false}, // its group may
        {0757, false}, // others may
        {01775, true}, // sticky for its group
        {0750, true},  // its group may read it
    };
    TPluginManager manager;
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(way.toLocal8Bit().constData(), c.mode), 0);
        manager.SetPluginsDirectory(plugins.toStdString());
        ASSERT_TRUE(manager.Loaded(0)) << std::oct << c.mode;
        EXPECT_EQ(manager.PluginVerbs(0), (std::vector<std::string>{"Draw Line a", "Red Pen a", "Fail a"}));
        const TLoaderNames names = LoadedNames(plugins + "/a.so");
        if (c.byRealPath) {
            EXPECT_EQ(names.linkMapName, real) << std::oct << c.mode;
        } else {
            EXPECT_EQ(names.linkMapName.rfind(OwnDescriptorFolder(), 0), 0u)
                << std::oct << c.mode << " " << names.linkMapName;
            EXPECT_EQ(RealPath(QString::fromStdString(names.dladdrName)), real) << std::oct << c.mode;
        }
        EXPECT_EQ(names.dladdrName, names.linkMapName);
        EXPECT_EQ(names.mappedName, real) << std::oct << c.mode;
        EXPECT_EQ(FileIdSeenByAnotherProgram(names.linkMapName), FileId(real)) << std::oct << c.mode;
    }
    EXPECT_TRUE(messages().empty());
    ::chmod(way.toLocal8Bit().constData(), 0700);
}

// The entry of the plugins folder, renamed over by the file at From right
// before the loader opens it (the hook of LoadCheckedCodeFile).
std::string swapFrom, swapTo;

TEST_F(PluginFolder, AFileReplacedBetweenItsCheckAndItsLoadIsRefusedWithAMessage)
{
    Install(QV_TEST_PLUGIN, folder, "a.so");
    Install(QV_TEST_PLUGIN_BARE, root.path(), "other.so");
    swapFrom = (root.path() + "/other.so").toStdString();
    swapTo = (folder + "/a.so").toStdString();
    struct THook {
        THook()
        {
            BeforeCheckedCodeLoad = [](const std::string&) {
                ASSERT_EQ(std::rename(swapFrom.c_str(), swapTo.c_str()), 0);
            };
        }
        ~THook() { BeforeCheckedCodeLoad = nullptr; }
    } hook;

    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    EXPECT_EQ(manager.Plugins(), std::vector<std::string>{"a.so"});
    EXPECT_FALSE(manager.Loaded(0));
    EXPECT_TRUE(manager.PluginVerbs(0).empty());
    // The library the loader opened in its place is not left loaded.
    EXPECT_FALSE(IsLoaded(folder + "/a.so"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "The plug-in " + folder.toStdString()
                  + "/a.so is not loaded: the file was replaced between its check and its load.");
    EXPECT_EQ(dialogs->Calls().back().Caption, "Plugin Manager");

    // Loaded again, the file now there is checked and loaded.
    BeforeCheckedCodeLoad = nullptr;
    manager.LoadPlugins();
    EXPECT_TRUE(manager.Loaded(0));
    EXPECT_EQ(LoadedNames(folder + "/a.so").linkMapName, RealPath(folder + "/a.so"));
    EXPECT_TRUE(manager.PluginVerbs(0).empty()); // the bare one
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(PluginFolder, APluginReplacedWhileItsFormerFileStaysLoadedIsLoadedFromItsNewFile)
{
    Install(QV_TEST_PLUGIN, folder, "a.so");
    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    ASSERT_TRUE(manager.Loaded(0));
    // Held here too, the former library stays loaded under the file's name
    // (as one the loader never unloads does) when the file is replaced.
    const std::string real = RealPath(folder + "/a.so");
    void* former = dlopen(real.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(former);
    Install(QV_TEST_PLUGIN_BARE, folder, "a.so");
    manager.LoadPlugins();
    ASSERT_TRUE(manager.Loaded(0));
    // The new file runs (it has no verbs), loaded through its open file.
    EXPECT_TRUE(manager.PluginVerbs(0).empty());
    const std::vector<std::string> names = DescriptorNamesOfFile(real);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(OwnDescriptorFolder(), 0), 0u) << names[0];
    EXPECT_TRUE(messages().empty());
    dlclose(former);
}

TEST_F(PluginFolder, TheWindowListsThePluginsShowsTheChosenOneAndReloads)
{
    Install(QV_TEST_PLUGIN, folder, "a.so");
    Install(QV_TEST_PLUGIN_BARE, folder, "b.so");
    TPluginManager manager;
    manager.SetPluginsDirectory(folder.toStdString());
    TfrmPlugin* form = manager.Form();

    bool checked = false;
    QTimer::singleShot(0, form, [&] {
        EXPECT_TRUE(manager.Visible());
        EXPECT_EQ(form->windowTitle(), "Plugin Manager");
        EXPECT_EQ(form->Edit1->text(), folder + "/");
        ASSERT_EQ(form->ListBox1->count(), 2);
        EXPECT_EQ(form->ListBox1->item(0)->text(), "a");
        QListWidgetItem* bare = form->ListBox1->item(1);
        QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {},
                          form->ListBox1->visualItemRect(bare).center());
        EXPECT_EQ(form->Memo1->toPlainText().toStdString(),
                  "Name: b\nDescription: N/A\nCompany: N/A\nDate: N/A\nVersion: N/A\nLicence: N/A\n\n"
                  "Verbs Provided\n-------------------\n");
        // Reloaded without b.so: the first is shown.
        QFile::remove(folder + "/b.so");
        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(form->ListBox1->count(), 1);
        EXPECT_EQ(form->ListBox1->currentRow(), 0);
        EXPECT_TRUE(form->Memo1->toPlainText().startsWith("Name: Orvane test plug-in\n"));
        EXPECT_TRUE(form->Memo1->toPlainText().endsWith("---\nDraw Line a\nRed Pen a\nFail a"))
            << form->Memo1->toPlainText().toStdString();
        checked = true;
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    });
    manager.Show();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(manager.Visible());
    EXPECT_EQ(manager.Plugins(), std::vector<std::string>{"a.so"});
}

// ---- in the program's main window ---------------------------------------------------------

class PluginsInTheProgram : public PluginFolder {
protected:
    PluginsInTheProgram()
    {
        userPlugins = user.DataFolder("plugins");
        QDir().mkpath(userPlugins);
        QFile::setPermissions(userPlugins, OwnerFolder);
    }
    ~PluginsInTheProgram() override { form.reset(); }
    void start()
    {
        form = std::make_unique<TForm1>(nullptr);
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->Quarvel1->OnRefresh = [this](QObject*) { ++refreshes; };
    }
    TQuarvCommand* command(const std::string& name) const { return form->CadInterface1->FindCommand(name); }
    // The information texts of the drawing's figures, in order.
    std::vector<std::string> figures() const
    {
        std::vector<std::string> infos;
        for (int i = 0; i < form->Quarvel1->FigureCount(); ++i)
            infos.push_back(form->Quarvel1->FigureAt(i)->Info());
        return infos;
    }
    TPluginManager& manager() const { return *static_cast<TPluginManager*>(form->Dialogs.Plugin); }
    // Opens the main menu's Title and, in its submenu Submenu, clicks Caption.
    void chooseFromMenu(const QString& title, const std::string& submenu, const std::string& caption) const
    {
        QMenu* menu = OpenTopMenu(*form, title);
        ASSERT_TRUE(menu);
        QAction* list = MenuEntry(menu, submenu);
        ASSERT_TRUE(list && list->menu()) << submenu;
        QMenu* sub = list->menu();
        sub->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
        QAction* entry = MenuEntry(sub, caption);
        ASSERT_TRUE(entry) << caption;
        ClickEntry(sub, entry);
        menu->close();
    }

    QString userPlugins;
    std::unique_ptr<TForm1> form;
    int refreshes = 0;
};

TEST_F(PluginsInTheProgram, AnInstalledPluginsVerbDrawsFromTheMenuAndUndoRemovesIt)
{
    Install(QV_TEST_PLUGIN, userPlugins, "lines.so");
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(manager().Plugins(), std::vector<std::string>{"lines.so"});
    TQuarvCommand* verb = command("Draw Line lines");
    ASSERT_TRUE(verb);
    EXPECT_EQ(verb->Param, 1001);
    // The plug-in's list of verbs, put in the Tools menu as Customize would.
    auto* list = dynamic_cast<TCommandList*>(command("lines"));
    auto* tools = dynamic_cast<TCommandList*>(command("Tools"));
    ASSERT_TRUE(list && tools);
    tools->AddCommand(list, true);
    form->CadInterface1->BuildUI();

    ASSERT_TRUE(figures().empty());
    ASSERT_FALSE(form->Quarvel1->Updated);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Tools", "lines", "Draw Line lines"));
    EXPECT_EQ(figures(), std::vector<std::string>{"lines"});
    EXPECT_TRUE(form->Quarvel1->Updated);
    EXPECT_GE(refreshes, 1);

    TQuarvCommand* undo = command("Undo Action");
    ASSERT_TRUE(undo);
    undo->Execute(nullptr);
    EXPECT_TRUE(figures().empty());
}

TEST_F(PluginsInTheProgram, ParamTwoThousandAndThreeRunsVerbTwoOfPluginOneAndItsFailureIsShown)
{
    Install(QV_TEST_PLUGIN, userPlugins, "b.qve");
    Install(QV_TEST_PLUGIN, userPlugins, "a.so");
    ASSERT_NO_FATAL_FAILURE(start());
    TQuarvCommand* fail = command("Fail a");
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail->Param, 2003);

    const size_t before = dialogs->Calls().size();
    fail->Execute(nullptr);
    ASSERT_EQ(dialogs->Calls().size(), before + 1);
    EXPECT_EQ(dialogs->Calls().back().Text, "The test plug-in a cannot do this.");
    EXPECT_EQ(dialogs->Calls().back().Caption, "Orvane");
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(form->Quarvel1->Updated);

    // The program goes on: the next verb runs.
    command("Draw Line a")->Execute(nullptr);
    EXPECT_EQ(figures(), std::vector<std::string>{"a"});
    // A property setter: new figures take the plug-in's pen colour.
    command("Red Pen b")->Execute(nullptr);
    EXPECT_EQ(int32_t(form->Quarvel1->DefaultPenColor()), 0x0000FF);
}

TEST_F(PluginsInTheProgram, AfterAReloadEveryVerbCommandRunsItsOwnPlugin)
{
    for (const char* name : {"b.qve", "a.so", "c.so"})
        Install(QV_TEST_PLUGIN, userPlugins, name);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(command("Draw Line b"));
    EXPECT_EQ(command("Draw Line c")->Param, 3001);

    QFile::remove(userPlugins + "/b.qve");
    manager().Form()->SpeedButton2Click();
    EXPECT_EQ(manager().Plugins(), (std::vector<std::string>{"a.so", "c.so"}));
    EXPECT_EQ(command("Draw Line b"), nullptr);
    EXPECT_EQ(command("b"), nullptr);
    const struct {
        const char* verb;
        int32_t param;
        const char* drawnBy;
    } cases[] = {{"Draw Line c", 2001, "c"}, {"Draw Line a", 1001, "a"}};
    std::vector<std::string> drawn;
    for (const auto& c : cases) {
        TQuarvCommand* verb = command(c.verb);
        ASSERT_TRUE(verb) << c.verb;
        EXPECT_EQ(verb->Param, c.param) << c.verb;
        verb->Execute(nullptr);
        drawn.push_back(c.drawnBy);
        EXPECT_EQ(figures(), drawn) << c.verb;
    }
}

TEST_F(PluginsInTheProgram, AReloadWhileAVerbRunsLeavesItsLibraryLoaded)
{
    Install(QV_TEST_PLUGIN, userPlugins, "a.so");
    ASSERT_NO_FATAL_FAILURE(start());
    // The line the verb draws asks for a reload before the verb returns.
    int reloads = 0;
    form->Quarvel1->OnObjectInserted = [&](QObject*, TInsertReason) {
        ++reloads;
        manager().LoadPlugins();
    };
    command("Draw Line a")->Execute(nullptr);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(figures(), std::vector<std::string>{"a"});
    EXPECT_TRUE(IsLoaded(userPlugins + "/a.so"));
    // Once the verb is done, reloading works again.
    form->Quarvel1->OnObjectInserted = nullptr;
    auto inits = LoadedExport<int (*)()>(userPlugins + "/a.so", "TestPluginInitCalls");
    ASSERT_TRUE(inits);
    const int before = inits();
    manager().LoadPlugins();
    inits = LoadedExport<int (*)()>(userPlugins + "/a.so", "TestPluginInitCalls");
    ASSERT_TRUE(inits);
    EXPECT_EQ(inits(), 1) << "a fresh load after " << before;
}

// ---- dialogs that rebuild the menus and bars, opened from them -------------------------------

// Tells which of the watched objects were freed while a click was running
// (its event handling on the stack, and any event loop run under it).
class TClickWatch {
public:
    void Watch(QObject* object, const std::string& name)
    {
        QObject::connect(object, &QObject::destroyed, &context_, [this, name] {
            if (clicking_)
                freed_.push_back(name);
        });
    }
    // A left click on Widget at Pos, watched.
    void Click(QWidget* widget, QPoint pos)
    {
        clicking_ = true;
        QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
        clicking_ = false;
    }
    const std::vector<std::string>& FreedDuringClick() const { return freed_; }

private:
    QObject context_;
    bool clicking_ = false;
    std::vector<std::string> freed_;
};

// The Customize dialog that is open, or null.
TfrmCustom* OpenCustomize()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TfrmCustom*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

class DialogsFromTheMenus : public PluginsInTheProgram {
protected:
    // The main menu's entry Title.
    QAction* title(const QString& text) const
    {
        for (QAction* a : form->menuBar()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Opens the Tools menu with a click on its title and clicks its entry
    // Caption, watching the drop-down and the entry; Step runs once (it
    // returns true when done) from the event loop, also from the loop of a
    // dialog the click opened, and the call waits until it is done.
    void chooseTools(const std::string& caption, const std::function<bool()>& step)
    {
        QMenu* tools = OpenTopMenu(*form, "Tools");
        ASSERT_TRUE(tools);
        QAction* entry = MenuEntry(tools, caption);
        ASSERT_TRUE(entry) << caption;
        watch.Watch(tools, "the Tools drop-down");
        watch.Watch(entry, "its entry " + caption);
        bool done = false;
        Poll([&] {
            if (!step())
                return false;
            done = true;
            return true;
        });
        watch.Click(tools, tools->actionGeometry(entry).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << caption;
        QApplication::processEvents();
    }
    // The captions of the Tools menu's entries, opened with a click.
    std::vector<std::string> toolsEntries() const
    {
        std::vector<std::string> captions;
        QMenu* tools = OpenTopMenu(*form, "Tools");
        if (!tools)
            return captions;
        for (QAction* a : tools->actions())
            if (auto* item = qobject_cast<TCommandMenuItem*>(a))
                captions.push_back(item->Caption());
        tools->close();
        return captions;
    }

    TClickWatch watch;
};

TEST_F(DialogsFromTheMenus, CustomizeFromToolsPutsAVerbAtTheEndOfToolsAndFreesNothingClickedWhileItsClickRuns)
{
    Install(QV_TEST_PLUGIN, userPlugins, "lines.so");
    ASSERT_NO_FATAL_FAILURE(start());
    bool dropped = false;
    ASSERT_NO_FATAL_FAILURE(chooseTools("Customize", [&] {
        TfrmCustom* dialog = OpenCustomize();
        if (!dialog)
            return false;
        // Categories: "Plugins"; its command "Draw Line lines" dragged onto
        // the main menu's title "Tools".
        QListWidget* categories = dialog->Categories();
        int plugins = -1;
        for (int r = 0; r < categories->count(); ++r)
            if (categories->item(r)->text() == "Plugins")
                plugins = r;
        EXPECT_GE(plugins, 0);
        if (plugins >= 0)
            ClickListRow(categories, plugins);
        int row = -1;
        for (int r = 0; r < dialog->CommandList()->count(); ++r)
            if (dialog->CommandAt(r) && dialog->CommandAt(r)->Name == "Draw Line lines")
                row = r;
        EXPECT_GE(row, 0);
        QMenuBar* bar = form->menuBar();
        if (QAction* tools = title("Tools"); tools && row >= 0)
            dropped = DragAndDrop(*dialog, row, bar, bar->actionGeometry(tools).center());
        // The rebuild the drop asked for has run, and what it replaced has
        // been freed: never what the click that opened the dialog is in.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::keyClick(dialog, Qt::Key_Escape);
        return true;
    }));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(OpenCustomize(), nullptr);
    EXPECT_EQ(watch.FreedDuringClick(), std::vector<std::string>{});

    // Tools ends with the verb, and clicked there it draws.
    const std::vector<std::string> entries = toolsEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "Draw Line lines");
    ASSERT_TRUE(figures().empty());
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Tools", "Draw Line lines"));
    EXPECT_EQ(figures(), std::vector<std::string>{"lines"});
}

TEST_F(DialogsFromTheMenus, PluginManagerFromToolsReloadsAndIsDoneFreeingNothingClickedWhileItsClickRuns)
{
    Install(QV_TEST_PLUGIN, userPlugins, "lines.so");
    ASSERT_NO_FATAL_FAILURE(start());
    // The verb at the end of Tools, as Customize puts it there.
    auto* tools = dynamic_cast<TCommandList*>(command("Tools"));
    ASSERT_TRUE(tools && command("Draw Line lines"));
    tools->AddCommand(command("Draw Line lines"), false);
    form->CadInterface1->BuildUI();

    bool reloaded = false;
    ASSERT_NO_FATAL_FAILURE(chooseTools("Plugin Manager", [&] {
        if (!manager().Visible())
            return false;
        TfrmPlugin* window = manager().Form();
        QTest::mouseClick(window->SpeedButton2, Qt::LeftButton); // "ReLoad Plugins"
        reloaded = window->ListBox1->count() == 1;
        // The rebuild the reload made has freed what it replaced.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(window->SpeedButton3, Qt::LeftButton); // "Done"
        return true;
    }));
    EXPECT_TRUE(reloaded);
    EXPECT_FALSE(manager().Visible());
    EXPECT_EQ(watch.FreedDuringClick(), std::vector<std::string>{});

    const std::vector<std::string> entries = toolsEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "Draw Line lines");
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Tools", "Draw Line lines"));
    EXPECT_EQ(figures(), std::vector<std::string>{"lines"});
}

TEST_F(DialogsFromTheMenus, CustomizeFromAToolBarButtonMayRemoveThatButton)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // "Customize" put on the "File" bar, as Customize would.
    TCadInterface& gui = *form->CadInterface1;
    int file = -1;
    for (size_t i = 0; i < gui.Toolbars().size(); ++i)
        if (gui.Toolbars()[i]->Name == "File")
            file = int(i);
    ASSERT_GE(file, 0);
    TToolbarDef& def = *gui.Toolbars()[size_t(file)];
    TCommandInstance* placed = gui.AddInstance(file, command("Customize"), false);
    ASSERT_TRUE(placed);
    gui.BuildToolbar(def, file);
    QApplication::processEvents();
    QWidget* button = placed->Control();
    ASSERT_TRUE(button && button->isVisible());
    watch.Watch(button, "the Customize button");

    bool removed = false;
    Poll([&] {
        TfrmCustom* dialog = OpenCustomize();
        if (!dialog)
            return false;
        // The button's item on the "File" bar, taken off with the item
        // list's "Remove Command".
        QListWidget* bars = dialog->ToolbarList();
        for (int r = 0; r < bars->count(); ++r)
            if (bars->item(r)->text() == "File")
                ClickListRow(bars, r);
        TCustomizeList* items = dialog->ToolbarItems();
        const int row = items->count() - 1;
        ClickListRow(items, row);
        const QPoint at = items->visualItemRect(items->item(row)).center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, items->viewport()->mapToGlobal(at));
        QApplication::sendEvent(items->viewport(), &menu);
        QAction* remove = dialog->Entry(dialog->PopupB(), "Remove Command");
        dialog->PopupB()->close();
        if (remove && remove->isEnabled())
            remove->trigger();
        removed = def.Items.empty() || def.Items.back()->Command != command("Customize");
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::keyClick(dialog, Qt::Key_Escape);
        return true;
    });
    watch.Click(button, button->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return removed && !OpenCustomize(); }, 20000));
    EXPECT_TRUE(removed);
    EXPECT_EQ(watch.FreedDuringClick(), std::vector<std::string>{});
    for (const auto& item : def.Items)
        EXPECT_NE(item->Command, command("Customize"));
}

} // namespace
} // namespace orvane::test
