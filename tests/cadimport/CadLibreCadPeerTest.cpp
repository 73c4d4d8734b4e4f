// Drawings written by ezdxf, printed by LibreCAD's dxf2pdf and drawn by us,
// each cut to its ink and scaled to one width: most of either side's ink
// lies within 2 pixels of the other's. Skipped, with the reason, where
// ezdxf, LibreCAD or poppler's pdftoppm is missing or cannot do the job.

#include "platform/Bitmap.h"
#include "plugins/cadimport/Picture.h"
#include "tests/support/DxfPeers.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NeedsOutside.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane::cad {
namespace {

TEST(CadLibreCadPeer, LibreCadAndWeDrawTheSameInk)
{
    const QString python = test::PythonWithEzdxf();
    if (python.isEmpty())
        ORVANE_SKIP_MISSING() << "python3 with ezdxf is not installed to write the drawings";
    if (const QString missing = test::LibreCadMissing(); !missing.isEmpty())
        ORVANE_SKIP_MISSING() << missing.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray written;
    if (!test::RunPeer(python, {QString::fromStdString(test::Fixture("cad/ezdxf_peer_drawings.py")), dir.path()}, &written))
        ORVANE_SKIP_MISSING() << "ezdxf cannot write the drawings";
    const QList<QByteArray> names = written.trimmed().split('\n');
    ASSERT_FALSE(names.isEmpty());
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(QString::fromUtf8(name) + ".dxf");
        const QImage theirs = test::LibreCadPicture(file, dir.path(), 100);
        if (theirs.isNull() || test::InkBox(theirs).isEmpty())
            ORVANE_SKIP_MISSING() << "LibreCAD's dxf2pdf cannot print " << name.toStdString() << " here";

        TImage picture;
        picture.UseLineWeights = false;
        picture.SetWithoutMargins(true);
        picture.LoadFromFile(file.toStdString());
        // As wide as their ink, with a margin that keeps the far edges' lines.
        const QRect box = test::InkBox(theirs);
        TBitmap bitmap(box.width() + 8, box.height() + 8);
        bitmap.Fill(clWhite);
        picture.Draw(bitmap.Canvas(), Rect(4, 4, box.width() + 4, box.height() + 4));
        const QImage ours = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        if (const char* keep = std::getenv("ORVANE_KEEP_PEER_IMAGES")) {
            theirs.save(QString(keep) + "/librecad-" + name + ".png");
            ours.save(QString(keep) + "/ours-" + name + ".png");
        }
        ASSERT_FALSE(test::InkBox(ours).isEmpty());
        // Compared at the size of their ink: thin lines stay dark.
        EXPECT_GE(test::InkAgreement(ours, theirs, box.width(), 2), 0.95);
        EXPECT_GE(test::InkAgreement(theirs, ours, box.width(), 2), 0.95);
    }
}

} // namespace
} // namespace orvane::cad
