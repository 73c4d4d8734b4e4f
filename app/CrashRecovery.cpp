#include "app/CrashRecovery.h"

#include "drawing/Quarvel.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace orvane {

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t MaxDrawings = 16;
constexpr size_t HandlerStackSize = 1024 * 1024;
const char* const SRecoveryCaption = "Orvane";

std::atomic<TQuarvel*> kept[MaxDrawings];
// The recovery folder, open; the start of this run's file names
// ("<pid>-<time>-"); whether the handler already runs.
std::atomic<int> folderFd{-1};
char namePrefix[64];
std::atomic<bool> handling{false};
bool installed = false;

// Appends Value in decimal to Out (signal-safe).
char* AppendNumber(char* out, unsigned long long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// Name = prefix + Index + Ending (signal-safe).
void FileName(char* name, size_t index, const char* ending)
{
    char* out = name;
    for (const char* p = namePrefix; *p; ++p)
        *out++ = *p;
    out = AppendNumber(out, index);
    for (const char* p = ending; *p; ++p)
        *out++ = *p;
    *out = '\0';
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Writes Data to Name in the folder through a partial file renamed at the end.
void WriteFile(int folder, size_t index, const char* ending, const void* data, size_t size)
{
    char part[96], final[96];
    FileName(final, index, ending);
    FileName(part, index, ".part");
    const int fd = openat(folder, part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = WriteAll(fd, data, size);
    close(fd);
    if (written)
        renameat(folder, part, folder, final);
    else
        unlinkat(folder, part, 0);
}

void WriteRecoveryFiles()
{
    const int folder = folderFd.load();
    if (folder < 0)
        return;
    for (size_t i = 0; i < MaxDrawings; ++i) {
        TQuarvel* drawing = kept[i].load();
        if (!drawing || !drawing->Updated)
            continue;
        try {
            // The name first: a drawing file is offered only with it.
            const std::string& name = drawing->ActiveFile();
            WriteFile(folder, i, ".name", name.data(), name.size());
            drawing->SaveWithPreview = false;
            TMemoryStream bytes;
            drawing->SaveToStream(bytes);
            WriteFile(folder, i, ".qvd", bytes.Memory(), size_t(bytes.Size()));
        } catch (...) {
            // Nothing more can be done for this drawing.
        }
    }
}

void OnFatalSignal(int signal)
{
    // A second fault, here or anywhere, ends the program at once.
    for (int s : FatalSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
    if (!handling.exchange(true))
        WriteRecoveryFiles();
    // Ends the program with the same signal: pending until the handler
    // returns; a fault then recurs at its instruction under the default.
    raise(signal);
}

std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void InstallCrashRecovery(const std::string& folder)
{
    QDir().mkpath(QString::fromStdString(folder));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int old = folderFd.exchange(fd);
    if (old >= 0)
        close(old);
    if (installed)
        return;
    installed = true;
    char* out = namePrefix;
    out = AppendNumber(out, unsigned(getpid()));
    *out++ = '-';
    out = AppendNumber(out, (unsigned long long)(std::time(nullptr)));
    *out++ = '-';
    *out = '\0';
    // A stack of the handler's own, for a fault that comes from a stack
    // overflow (the program's main thread).
    void* stack = mmap(nullptr, HandlerStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack != MAP_FAILED) {
        stack_t alternate{};
        alternate.ss_sp = stack;
        alternate.ss_size = HandlerStackSize;
        sigaltstack(&alternate, nullptr);
    }
    for (int s : FatalSignals) {
        struct sigaction action {};
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        for (int other : FatalSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_ONSTACK;
        sigaction(s, &action, nullptr);
    }
}

void KeepThroughCrash(TQuarvel* drawing)
{
    for (auto& slot : kept) {
        TQuarvel* empty = nullptr;
        if (slot.load() == drawing || slot.compare_exchange_strong(empty, drawing))
            return;
    }
}

void ForgetThroughCrash(TQuarvel* drawing)
{
    for (auto& slot : kept) {
        TQuarvel* expected = drawing;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

std::vector<std::string> RecoveryFiles(const std::string& folder)
{
    std::vector<std::string> files;
    if (folder.empty())
        return files;
    const QDir dir(QString::fromStdString(folder));
    for (const QString& name : dir.entryList({QStringLiteral("*.qvd")}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (QFile::exists(path.chopped(4) + QStringLiteral(".name")))
            files.push_back(path.toStdString());
    }
    return files;
}

void OfferRecoveredDrawings(TQuarvel& drawing, const std::string& folder)
{
    // What a crash left half-written can never be offered.
    const QDir dir(QString::fromStdString(folder));
    if (!folder.empty()) {
        for (const QString& name : dir.entryList({QStringLiteral("*.part"), QStringLiteral("*.name")}, QDir::Files)) {
            if (name.endsWith(QLatin1String(".part"))
                || !QFile::exists(dir.filePath(name.chopped(5) + QStringLiteral(".qvd"))))
                QFile::remove(dir.filePath(name));
        }
    }
    for (const std::string& file : RecoveryFiles(folder)) {
        const std::string nameFile = file.substr(0, file.size() - 4) + ".name";
        QFile nameIn(QString::fromStdString(nameFile));
        std::string name;
        if (nameIn.open(QIODevice::ReadOnly))
            name = nameIn.read(4096).toStdString();
        nameIn.close();
        const std::string shown = name.empty() ? std::string("(untitled)") : FileNamePart(name);
        const int answer = Dialogs().MessageBox("Orvane closed unexpectedly. Open the recovered drawing " + shown + "?",
                                                SRecoveryCaption, MB_YESNO | MB_ICONQUESTION);
        bool opened = false;
        if (answer == IDYES && drawing.LoadFromFile(file)) {
            // The drawing as it was: its own name (a new one when it had
            // none), with changes still to save.
            drawing.SetActiveFile(name.empty() || name.rfind("Drawing", 0) == 0 ? TQuarvel::NextDrawingName() : name);
            drawing.Updated = true;
            opened = true;
        }
        QFile::remove(QString::fromStdString(file));
        QFile::remove(QString::fromStdString(nameFile));
        if (opened)
            return;
    }
}

} // namespace orvane
