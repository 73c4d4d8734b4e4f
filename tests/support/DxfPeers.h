#pragma once
// Other programs that read DXF, used to check exported files when they are
// installed: ezdxf (its audit and the entity counts it reads) and LibreCAD
// (its dxf2pdf printer, with poppler's pdftoppm to turn the page into
// pixels). Each check first makes sure the peer can do the exact job and
// says why when it cannot, so that a test skips with that reason
// (ORVANE_SKIP_MISSING: under CI it fails).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <string>

namespace orvane::test {

inline bool RunPeer(const QString& program, const QStringList& args, QByteArray* out = nullptr, int msecs = 60000,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    if (!p.waitForFinished(msecs)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A Python interpreter that has ezdxf, or empty.
inline QString PythonWithEzdxf()
{
    for (const QString& candidate : {QString("/usr/bin/python3"), QString("python3")}) {
        const QString program =
            candidate.startsWith('/') ? candidate : QStandardPaths::findExecutable(candidate);
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            continue;
        if (RunPeer(program, {"-c", "import ezdxf"}))
            return program;
    }
    return {};
}

struct TEzdxfReport {
    bool Read = false;
    QString Failure;
    int Errors = -1;
    QStringList Messages;
    std::map<std::string, int> Counts;
};

// ezdxf reads the file, audits it and counts the model space's entities.
inline TEzdxfReport EzdxfReport(const QString& python, const QString& file)
{
    static const char* script = R"(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
counts = {}
for e in doc.modelspace():
    counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
print(json.dumps({"errors": len(auditor.errors),
                  "messages": [str(e.message) for e in auditor.errors],
                  "counts": counts}))
)";
    TEzdxfReport report;
    QByteArray out;
    if (!RunPeer(python, {"-c", script, file}, &out)) {
        report.Failure = "ezdxf could not read the file";
        return report;
    }
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    report.Read = true;
    report.Errors = json.value("errors").toInt(-1);
    for (const auto& m : json.value("messages").toArray())
        report.Messages << m.toString();
    const QJsonObject counts = json.value("counts").toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        report.Counts[it.key().toStdString()] = it.value().toInt();
    return report;
}

// Why LibreCAD cannot print a DXF file to pixels here, or empty.
inline QString LibreCadMissing()
{
    if (QStandardPaths::findExecutable("librecad").isEmpty())
        return "LibreCAD is not installed";
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        return "pdftoppm (poppler-utils) is not installed to read LibreCAD's PDF";
    return {};
}

// LibreCAD's print of File (fitted on the page) as an image at Dpi, or a
// null image.
inline QImage LibreCadPicture(const QString& file, const QString& folder, int dpi = 100)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // dxf2pdf names the PDF after the DXF file, in the target folder.
    const QString pdf = folder + "/" + QFileInfo(file).completeBaseName() + ".pdf";
    QFile::remove(pdf);
    if (!RunPeer("librecad", {"dxf2pdf", "-a", "-t", folder, file}, nullptr, 120000, env) || !QFileInfo(pdf).isFile())
        return {};
    const QString base = folder + "/librecad";
    if (!RunPeer("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, base}))
        return {};
    return QImage(base + ".png");
}

// The part of Image that holds ink (pixels darker than light grey).
inline QRect InkBox(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The share of A's ink pixels inside Region that have ink of B within Reach
// pixels; NoInk where A has none there.
inline double InkInside(const QImage& a, const QImage& b, const QRect& region, int reach, double noInk)
{
    int ink = 0, matched = 0;
    for (int y = std::max(region.top(), 0); y <= std::min(region.bottom(), a.height() - 1); ++y)
        for (int x = std::max(region.left(), 0); x <= std::min(region.right(), a.width() - 1); ++x) {
            if (qGray(a.pixel(x, y)) >= 160)
                continue;
            ++ink;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    found = bx >= 0 && by >= 0 && bx < b.width() && by < b.height() && qGray(b.pixel(bx, by)) < 200;
                }
            matched += found;
        }
    return ink == 0 ? noInk : double(matched) / ink;
}

// The share of A's ink pixels that have ink of B within Reach pixels, both
// cut to their ink and scaled to Width pixels across.
inline double InkAgreement(const QImage& a, const QImage& b, int width = 600, int reach = 4)
{
    auto normal = [width](const QImage& image) {
        const QRect box = InkBox(image);
        if (box.isEmpty())
            return QImage();
        return image.copy(box).scaledToWidth(width, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    };
    const QImage na = normal(a), nb = normal(b);
    if (na.isNull() || nb.isNull())
        return 0;
    return InkInside(na, nb, na.rect(), reach, 0);
}

} // namespace orvane::test
