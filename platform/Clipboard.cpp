/*
 * Keeps a process-wide table of named clipboard formats and translates format numbers to the MIME
 * types under which Qt's clipboard stores data. Each write builds a new QMimeData, first copying
 * over what this process had put there, so several formats can be set one after another. Clear
 * ends such a series and the next write starts from nothing. Reads go through the same MIME
 * translation, so formats sharing a type share their data.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <functional>
#include <map>

namespace orvane {

namespace {

// Entries are only ever added, in step: a name's position fixes its number, so numbers stay valid
// for the life of the process.
struct TFormatTable {
    std::vector<std::string> names;                 // index + 0xC000 is the number
    std::map<std::string, TClipFormat> byFoldedName;
};

TFormatTable& table()
{
    static TFormatTable t;
    return t;
}

std::string folded(const std::string& name)
{
    // Case folding makes names that differ only in case one format; the table keeps the spelling
    // registered first.
    return QString::fromStdString(name).toCaseFolded().toStdString();
}

// The data this process last put on the clipboard; while the clipboard still
// holds it, new formats are added beside the old ones.
QPointer<QMimeData> ownData;

QClipboard* clipboard()
{
    // QGuiApplication::clipboard() needs a GUI application, so with none, or only a
    // QCoreApplication, callers get null and report failure or no data.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

} // namespace

TClipFormat RegisterClipboardFormat(const std::string& name)
{
    if (name.empty())
        return 0;
    TFormatTable& t = table();
    const std::string key = folded(name);
    auto it = t.byFoldedName.find(key);
    if (it != t.byFoldedName.end())
        return it->second;
    if (t.names.size() >= MaxRegisteredClipFormats)
        return 0;
    // The number is taken before the name is appended: with two names stored, the third gets index
    // 2, that is 0xC002.
    TClipFormat id = FirstRegisteredClipFormat + TClipFormat(t.names.size());
    t.names.push_back(name);
    t.byFoldedName.emplace(key, id);
    return id;
}

std::string ClipboardFormatName(TClipFormat format)
{
    const TFormatTable& t = table();
    // The lower bound is tested first, so the subtraction cannot go below zero.
    if (format < FirstRegisteredClipFormat || format - FirstRegisteredClipFormat >= t.names.size())
        return {};
    return t.names[format - FirstRegisteredClipFormat];
}

std::string ClipboardFormatMime(TClipFormat format)
{
    switch (format) {
    // Both text formats map to one type, as do both bitmap formats below, so setting one replaces
    // the other.
    case CF_TEXT:
    case CF_UNICODETEXT:
        return "text/plain";
    case CF_BITMAP:
    case CF_DIB:
        return "image/bmp";
    case CF_METAFILEPICT:
        return "image/x-wmf";
    case CF_ENHMETAFILE:
        return "image/x-emf";
    default:
        break;
    }
    std::string name = ClipboardFormatName(format);
    if (name.empty())
        return {};
    // Quotes inside the name would end the parameter early.
    for (char& c : name)
        if (c == '"')
            c = '\'';
    return "application/x-qt-windows-mime;value=\"" + name + "\"";
}

void TClipboard::Clear()
{
    ownData = nullptr;
    if (QClipboard* cb = clipboard())
        cb->clear();
}

namespace {

// New data holding what this process put on the clipboard since the last
// Clear, less the formats Replaced says.
QMimeData* dataBeside(QClipboard* cb, const std::function<bool(const QString&)>& replaced)
{
    auto data = new QMimeData;
    // The old data is carried over only if it is the very object this process set last. The
    // QPointer becomes null once that object is deleted, so a stale address cannot match.
    if (const QMimeData* old = cb->mimeData(); old && ownData && old == ownData.data()) {
        const QString image = QStringLiteral("application/x-qt-image");
        // The image is left out of the byte copy because Qt holds it as a QVariant; it is carried
        // over as image data below. Text set first thus survives a later SetImage.
        for (const QString& f : old->formats())
            if (f != image && !replaced(f))
                data->setData(f, old->data(f));
        if (old->hasImage() && !replaced(image))
            data->setImageData(old->imageData());
    }
    return data;
}

} // namespace

bool TClipboard::SetData(TClipFormat format, const std::vector<uint8_t>& bytes)
{
    QClipboard* cb = clipboard();
    const QString mime = QString::fromStdString(ClipboardFormatMime(format));
    if (!cb || mime.isEmpty())
        return false;
    // Copying has to come before setMimeData, which takes ownership of the new object and gives up
    // the old one.
    QMimeData* data = dataBeside(cb, [&](const QString& f) { return f == mime; });
    data->setData(mime, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    cb->setMimeData(data);
    ownData = data;
    return true;
}

bool TClipboard::SetImage(const QImage& image)
{
    QClipboard* cb = clipboard();
    // A null image is refused before anything is touched, so the present contents stay.
    if (!cb || image.isNull())
        return false;
    QMimeData* data = dataBeside(cb, [](const QString& f) {
        return f == QLatin1String("application/x-qt-image");
    });
    data->setImageData(image);
    cb->setMimeData(data);
    ownData = data;
    return true;
}

bool TClipboard::HasImage()
{
    QClipboard* cb = clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    return data && data->hasImage();
}

QImage TClipboard::Image()
{
    QClipboard* cb = clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return {};
    return qvariant_cast<QImage>(data->imageData());
}

bool TClipboard::HasFormat(TClipFormat format)
{
    QClipboard* cb = clipboard();
    const QString mime = QString::fromStdString(ClipboardFormatMime(format));
    if (!cb || mime.isEmpty())
        return false;
    const QMimeData* data = cb->mimeData();
    return data && data->hasFormat(mime);
}

std::optional<std::vector<uint8_t>> TClipboard::GetData(TClipFormat format, size_t maxBytes)
{
    QClipboard* cb = clipboard();
    const QString mime = QString::fromStdString(ClipboardFormatMime(format));
    if (!cb || mime.isEmpty())
        return std::nullopt;
    const QMimeData* data = cb->mimeData();
    if (!data || !data->hasFormat(mime))
        return std::nullopt;
    const QByteArray bytes = data->data(mime);
    // The caller can lower the limit but not raise it above MaxClipboardBytes. Data over the limit
    // is refused whole, not cut short, while a format present with no bytes gives an empty vector,
    // distinct from nullopt.
    if (size_t(bytes.size()) > std::min(maxBytes, MaxClipboardBytes))
        return std::nullopt;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace orvane
