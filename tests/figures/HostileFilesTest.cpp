// Small hostile inputs, made here as an attacker would make them: each must end
// in a clean error or a correct result within the memory growth and the time
// its case states. Every case runs in a child process (this test binary again,
// with the case's name in ORVANE_HOSTILE_CASE) under an address-space limit,
// so that a regression fails the test instead of exhausting the machine. The
// child builds the input first; what the read costs is measured from there
// (resident-set peak after a reset, and processor time).
//
// A budget is there to catch a hang or a blow-up, not a slowdown (speed is
// for bench/). Processor time leaves out the time other programs run, but
// grows when they share the caches and the memory bandwidth: pinned to one
// core while the others ran these cases in a loop, or sharing its core with
// a program sweeping memory, a read took up to half as long again as on a
// quiet machine. Each case's time is at least three times what its read
// costs on such a busy machine. A read runs on one thread, and its memory
// growth does not move with the load.

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/LinePattern.h"
#include "geometry/TaggedStream.h"
#include "platform/BmpFile.h"
#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/OleContainer.h"
#include "platform/QtCanvas.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_HOSTILE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_HOSTILE_SANITIZED 1
#endif
#endif

namespace orvane::test {
namespace {

using TBytes = std::vector<uint8_t>;

// Under the sanitizers everything is slower and freed memory is held back for
// a while, and an unoptimised build is slower again: the budgets grow by these
// factors there (a debug build under the sanitizers: 16).
#ifdef ORVANE_HOSTILE_SANITIZED
constexpr int SanitizerFactor = 4;
#else
constexpr int SanitizerFactor = 1;
#endif
#ifdef __OPTIMIZE__
constexpr int OptimiseFactor = 1;
#else
constexpr int OptimiseFactor = 4;
#endif
constexpr int BudgetFactor = SanitizerFactor * OptimiseFactor;

struct THostileCase {
    const char* name;
    int64_t memoryMb;  // growth of the resident set the read may cause
    int64_t timeMs;    // processor time the read may take, room for a busy machine included
    std::function<TBytes()> make;
    std::function<std::string(const TBytes&)> read; // "ok ..." or throws
    std::string expect; // a part of the outcome ("error: <message>" or "ok ...")
};

// ---- makers ------------------------------------------------------------------------------

void put16(TBytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(TBytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A BMP file with an info header and the pixel data given (a 256-entry grey
// palette for 8 bits and RLE8, 2 entries for 1 bit).
TBytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const TBytes& pixels)
{
    const uint32_t colours = bits == 8 ? 256 : bits == 1 ? 2 : 0;
    const uint32_t offset = BmpFileHeaderSize + BmpInfoHeaderSize + colours * 4;
    TBytes b{'B', 'M'};
    put32(b, offset + uint32_t(pixels.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, BmpInfoHeaderSize);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, compression);
    put32(b, uint32_t(pixels.size()));
    put32(b, 3780);
    put32(b, 3780);
    put32(b, colours);
    put32(b, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t g = uint8_t(colours == 2 ? i * 255 : i);
        b.insert(b.end(), {g, g, g, 0});
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// The RLE8 picture of the finding: 16384 x 16384 claimed, one run and the end.
TBytes RleClaim()
{
    return Bmp(16384, 16384, 8, BI_RLE8, {255, 7, 0, 1});
}

std::string Describe(const QImage& image)
{
    return "ok " + std::to_string(image.width()) + "x" + std::to_string(image.height());
}

// Figure records by hand.
class Record {
public:
    explicit Record(const char* className)
    {
        WriteStreamString(s, className);
        WriteStreamString(s, "");
    }
    Record& Byte(uint8_t tag, uint8_t v)
    {
        WriteTaggedByte(tag, s, v);
        return *this;
    }
    Record& Int(uint8_t tag, int32_t v)
    {
        WriteTaggedInt(tag, s, v);
        return *this;
    }
    Record& Block(uint8_t tag, const TBytes& v)
    {
        WriteTaggedBlock(tag, s, v.data(), int64_t(v.size()));
        return *this;
    }
    Record& End()
    {
        WriteTaggedString(180, s, FigureBaseEnd);
        return *this;
    }
    TBytes Bytes() const { return {s.Bytes().begin(), s.Bytes().end()}; }

private:
    TMemoryStream s;
};

TBytes Children(const std::vector<TBytes>& records)
{
    TBytes b;
    put32(b, uint32_t(records.size()));
    for (const TBytes& r : records) {
        put32(b, uint32_t(r.size()));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// Wraps INNER in DEPTH - 1 levels, each a prefix made from the length of what
// it wraps and a fixed suffix, with one copy of INNER however deep.
TBytes Wrap(const TBytes& inner, int depth, const std::function<TBytes(uint32_t)>& prefix, const TBytes& suffix)
{
    std::vector<TBytes> prefixes;
    uint64_t length = inner.size();
    for (int i = 1; i < depth; ++i) {
        prefixes.push_back(prefix(uint32_t(length)));
        length += prefixes.back().size() + suffix.size();
    }
    TBytes out;
    out.reserve(size_t(length));
    for (auto p = prefixes.rbegin(); p != prefixes.rend(); ++p)
        out.insert(out.end(), p->begin(), p->end());
    out.insert(out.end(), inner.begin(), inner.end());
    for (size_t i = 0; i < prefixes.size(); ++i)
        out.insert(out.end(), suffix.begin(), suffix.end());
    return out;
}

// A rectangle holding one child DEPTH levels deep; the innermost carries
// PADDING bytes of an unknown block.
TBytes NestedRecord(int depth, size_t padding)
{
    const TBytes inner = Record("TRectangle").Block(170, TBytes(padding, 0x55)).End().Bytes();
    const TBytes head = Record("TRectangle").Byte(92, 1).Bytes();
    TBytes end;
    {
        TMemoryStream s;
        WriteTaggedString(180, s, FigureBaseEnd);
        end.assign(s.Bytes().begin(), s.Bytes().end());
    }
    return Wrap(inner, depth,
                [&](uint32_t length) {
                    TBytes p = head;
                    p.push_back(155);
                    put32(p, length + 8); // the children block: count, length, record
                    put32(p, 1);
                    put32(p, length);
                    return p;
                },
                end);
}

// A polyline whose pen pattern (an old record, kind 2) embeds a polyline
// whose pattern embeds ..., DEPTH levels, the innermost padded.
TBytes NestedPattern(int depth, size_t padding)
{
    const TBytes inner = Record("TPolyline").End().Block(170, TBytes(padding, 0x55)).Bytes();
    const TBytes head = Record("TPolyline").End().Bytes();
    return Wrap(inner, depth,
                [&](uint32_t length) {
                    TBytes p = head;
                    p.push_back(152);
                    put32(p, length + 25);
                    TMemoryStream s;
                    s.WriteDouble(10); // gap, in tenths
                    s.WriteDouble(0);
                    s.WriteDouble(100); // unit length
                    s.WriteUInt8(2);
                    p.insert(p.end(), s.Bytes().begin(), s.Bytes().end());
                    return p;
                },
                {});
}

// A bitmap figure whose clip figure (tag 151) is a bitmap figure whose clip
// figure is ..., DEPTH levels, the innermost padded.
TBytes NestedClipFigures(int depth, size_t padding)
{
    const TBytes inner = Record("TBMPObject").End().Block(170, TBytes(padding, 0x55)).Bytes();
    const TBytes head = Record("TBMPObject").End().Bytes();
    return Wrap(inner, depth,
                [&](uint32_t length) {
                    TBytes p = head;
                    p.push_back(151);
                    put32(p, length);
                    return p;
                },
                {});
}

std::string ReadRecord(const TBytes& bytes)
{
    RegisterBaseFigureClasses();
    TMemoryStream s{std::span<const uint8_t>(bytes)};
    auto figure = ReadFigure(s, nullptr, nullptr, true);
    return figure ? std::string("ok ") + figure->ClassName() : "ok unknown class";
}

// An enhanced metafile of RECORDS on a 1000 x 1000 pixel frame.
TBytes Emf(std::vector<TEmfRecord> records)
{
    TMetafile mf;
    mf.Header().Device = {1000, 1000};
    mf.Header().Millimeters = {250, 250};
    mf.Header().Micrometers = {250000, 250000};
    mf.Header().Frame = {0, 0, 25000, 25000};
    mf.Header().Bounds = {0, 0, 999, 999};
    mf.Header().Handles = 4;
    records.push_back(TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(EMF_EOF_SIZE).Finish());
    mf.Records() = std::move(records);
    return mf.SaveToBytes();
}

// Plays a metafile onto a 1000 x 1000 image, as a view draws a picture.
std::string PlayOnImage(const TBytes& bytes)
{
    TMetafile mf;
    mf.LoadFromBytes(bytes);
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    TMetafilePlayer player(canvas);
    player.Play(mf, {0, 0, 1000, 1000});
    canvas.EndPaint();
    return "ok played, " + std::to_string(player.SkippedRecords()) + " skipped";
}

TEmfRecord Poly16(uint32_t type, std::initializer_list<int16_t> xy)
{
    TEmfRecordBuilder b(type);
    b.Rect({0, 0, 1000, 1000}).U32(uint32_t(xy.size() / 2));
    for (int16_t v : xy)
        b.U16(uint16_t(v));
    return b.Finish();
}

// ---- the cases -------------------------------------------------------------------------------

const std::vector<THostileCase>& Cases()
{
    static const std::vector<THostileCase> cases = {
        {"BmpRunLengthClaimsHugePicture", 64, 1000, RleClaim,
         [](const TBytes& b) { return Describe(ReadBmpImage(b)); }, "error: Bitmap pixel data is truncated"},
        {"BmpUncompressedClaimsHugePicture", 64, 1000,
         [] { return Bmp(16384, 16384, 24, BI_RGB, TBytes(60, 0x80)); },
         [](const TBytes& b) { return Describe(ReadBmpImage(b)); }, "error: Bitmap pixel data is truncated"},
        {"BmpSideBeyondTheLimit", 64, 1000,
         [] { return Bmp(MaxPictureSide + 1, 1, 1, BI_RGB, TBytes(MaxPictureSide / 8 + 8, 0)); },
         [](const TBytes& b) { return Describe(ReadBmpImage(b)); }, "error: Bitmap is too large"},
        {"BmpAtTheSideLimitReadsWritesAndReadsBack", 96, 2000,
         [] { return Bmp(MaxPictureSide, 1, 1, BI_RGB, TBytes(MaxPictureSide / 8, 0xAA)); },
         [](const TBytes& b) {
             const QImage first = ReadBmpImage(b);
             const QImage again = ReadBmpImage(WriteBmpImage(first, 1));
             return again == first ? Describe(again) : std::string("changed");
         },
         "ok 1048576x1"},
        {"BmpWriterRefusesWhatTheReaderRefuses", 64, 1000, [] { return TBytes(); },
         [](const TBytes&) {
             QImage wide(MaxPictureSide + 1, 1, QImage::Format_RGB32);
             wide.fill(Qt::red);
             return std::to_string(WriteBmpImage(wide, 24).size());
         },
         "error: Bitmap is too large"},
        {"PngClaimsHugePictureFromFewBytes", 64, 2000,
         [] {
             // 16384 x 16384 at one bit per pixel: about 32 KB of PNG.
             QImage mono(16384, 16384, QImage::Format_Mono);
             mono.fill(0);
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             mono.save(&buffer, "PNG");
             return TBytes(png.begin(), png.end());
         },
         [](const TBytes& b) {
             QTemporaryDir dir;
             const std::string name = dir.filePath("claim.png").toStdString();
             std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
             return Describe(LoadPictureImageFile(name));
         },
         "error: Unsupported or damaged picture file"},
        {"EmbeddedObjectWithRunLengthClaim", 64, 1000,
         [] {
             TMFSOle ole;
             ole.SetObject("Paint.Picture", {1, 2, 3});
             TBytes form = ole.SaveToBytes();
             // Our form with a bitmap picture: kind 2 and the RLE claim.
             const TBytes picture = RleClaim();
             form.resize(form.size() - 5); // no picture: kind 0 and length 0
             form.push_back(2);
             put32(form, uint32_t(picture.size()));
             form.insert(form.end(), picture.begin(), picture.end());
             const uint32_t total = uint32_t(form.size());
             for (int i = 0; i < 4; ++i)
                 form[12 + i] = uint8_t(total >> (8 * i));
             return form;
         },
         [](const TBytes& b) {
             TMFSOle ole;
             ole.LoadFromBytes(b);
             return std::string("ok ") + std::to_string(ole.SaveToBytes().size());
         },
         "error: Embedded object too large"},
        {"OldPointsUnderAHugePointCount", 64, 1000,
         [] {
             // A point count of 1.6 thousand million before a block of two
             // old integer points: room for the two, not for the count.
             TBytes points;
             for (int32_t v : {10, 20, 300, 400})
                 put32(points, uint32_t(v));
             return Record("TLine").Int(24, 0x64000004).Block(150, points).End().Bytes();
         },
         [](const TBytes& b) {
             RegisterBaseFigureClasses();
             TMemoryStream s{std::span<const uint8_t>(b)};
             auto figure = ReadFigure(s, nullptr, nullptr, true);
             return "ok " + std::to_string(figure->PointCount) + " points, the second at " +
                    std::to_string(figure->GetPointAt(2).X);
         },
         "ok 2 points, the second at 30.0"},
        {"FigureRecordsNestedDeepOverALargeBlock", 64, 1000, [] { return NestedRecord(MaxFigureNesting + 8, 28 << 20); },
         ReadRecord, "error: Figure records nested too deeply"},
        {"FigureRecordsNestedToTheLimitOverALargeBlock", 64, 1000, [] { return NestedRecord(MaxFigureNesting, 28 << 20); },
         ReadRecord, "ok TRectangle"},
        {"PatternsEmbeddingFiguresNestedDeep", 64, 1000, [] { return NestedPattern(MaxFigureNesting + 8, 16 << 20); },
         ReadRecord, "nested too deeply"},
        {"ClipFiguresNestedDeepOverALargeBlock", 64, 1000, [] { return NestedClipFigures(MaxFigureNesting + 8, 16 << 20); },
         ReadRecord, "error: Figure records nested too deeply"},
        {"ChildrenEachClaimingAHugePicture", 64, 1000,
         [] {
             std::vector<TBytes> children;
             for (int i = 0; i < 8; ++i)
                 children.push_back(Record("TRectangle").Block(154, RleClaim()).End().Bytes());
             return Record("TRectangle").Byte(92, 8).Block(155, Children(children)).End().Bytes();
         },
         ReadRecord, "error: Bitmap pixel data is truncated"},
        {"ChildrenShareTheReadsPixelBudget", 96, 2000,
         [] {
             // Eight honest 2048 x 2048 one-bit pictures (512 KB each), read
             // with a budget of four of them: the fifth is refused.
             const TBytes picture = Bmp(2048, 2048, 1, BI_RGB, TBytes(2048 / 8 * 2048, 0x0F));
             std::vector<TBytes> children;
             for (int i = 0; i < 8; ++i)
                 children.push_back(Record("TRectangle").Block(154, picture).End().Bytes());
             return Record("TRectangle").Byte(92, 8).Block(155, Children(children)).End().Bytes();
         },
         [](const TBytes& b) {
             TReadScope read(4 * 2048 * 2048);
             return ReadRecord(b);
         },
         std::string("error: ") + SReadPixelBudgetExceeded},
        {"MetafileWithHugePenWidths", 256, 8000,
         [] {
             std::vector<TEmfRecord> r;
             r.push_back(TEmfRecordBuilder(EMR_CREATEPEN).U32(1).U32(PS_SOLID).I32(0x7FFFFFFF).I32(0).U32(0xFF).Finish());
             r.push_back(TEmfRecordBuilder(EMR_SELECTOBJECT).U32(1).Finish());
             r.push_back(TEmfRecordBuilder(EMR_EXTCREATEPEN)
                             .U32(2).U32(0).U32(0).U32(0).U32(0)
                             .U32(PS_GEOMETRIC | PS_DASH).I32(0x7FFFFFFF).U32(BS_SOLID).U32(0xFF00).U32(0).U32(0)
                             .Finish());
             // (A dashed geometric pen at the bound still costs Qt's stroker
             // some milliseconds per curved shape: a hundred rounds of them,
             // one to two and a half seconds in all on a busy machine.)
             for (int i = 0; i < 100; ++i) {
                 r.push_back(TEmfRecordBuilder(EMR_SELECTOBJECT).U32(1 + i % 2).Finish());
                 r.push_back(Poly16(EMR_POLYLINE16, {int16_t(i % 900), 10, 500, int16_t(990 - i % 900), 990, 10}));
                 r.push_back(TEmfRecordBuilder(EMR_ELLIPSE).Rect({i % 500, 0, 1000, 1000 - i % 500}).Finish());
                 r.push_back(Poly16(EMR_POLYBEZIER16, {0, 0, 1000, 0, 0, 1000, 1000, 1000}));
             }
             return Emf(std::move(r));
         },
         PlayOnImage, "ok played"},
        {"MetafileWithHugeTextUnderAStretchingTransform", 256, 2000,
         [] {
             std::vector<TEmfRecord> r;
             TEmfRecordBuilder font(EMR_EXTCREATEFONTINDIRECTW);
             font.U32(1).I32(-0x7FFFFFFF).I32(0x7FFFFFFF).I32(0).I32(0).I32(400).U32(0).U32(0);
             for (char16_t c : std::u16string(u"DejaVu Sans"))
                 font.U16(c);
             while (font.Offset() < 12 + EMF_LOGFONTW_SIZE)
                 font.U16(0);
             r.push_back(font.Finish());
             r.push_back(TEmfRecordBuilder(EMR_SELECTOBJECT).U32(1).Finish());
             r.push_back(TEmfRecordBuilder(EMR_SETWORLDTRANSFORM).F32(1000).F32(0).F32(0).F32(1000).F32(0).F32(0).Finish());
             for (int i = 0; i < 200; ++i) {
                 TEmfRecordBuilder t(EMR_EXTTEXTOUTW);
                 t.Rect({0, 0, 0, 0}).U32(1).F32(1).F32(1).I32(0).I32(0).U32(3);
                 const size_t offString = t.Offset();
                 t.U32(0).U32(0).Rect({0, 0, 0, 0}).U32(0);
                 t.Patch(offString, uint32_t(t.Offset()));
                 t.U16('W').U16('@').U16('g');
                 r.push_back(t.Finish());
             }
             return Emf(std::move(r));
         },
         PlayOnImage, "ok played"},
        {"MetafileOfManyDamagedRecords", 256, 2000,
         [] {
             // 16 MB of records too short for their fields or with values that
             // cannot be applied: each is passed over.
             std::vector<TEmfRecord> r;
             r.reserve(2 << 20);
             const uint32_t types[] = {EMR_POLYLINE, EMR_SELECTOBJECT, EMR_EXTTEXTOUTW, EMR_STRETCHDIBITS, EMR_RESTOREDC};
             for (int i = 0; i < (2 << 20) - 8; ++i) {
                 const uint32_t type = types[i % 5];
                 if (type == EMR_SELECTOBJECT)
                     r.push_back(TEmfRecordBuilder(type).U32(1234).Finish()); // no such object
                 else if (type == EMR_RESTOREDC)
                     r.push_back(TEmfRecordBuilder(type).I32(-5).Finish()); // nothing saved
                 else
                     r.push_back(TEmfRecordBuilder(type).Finish());
             }
             return Emf(std::move(r));
         },
         PlayOnImage, "skipped"},
        {"WindowsMetafileOfManyDamagedRecords", 256, 2000,
         [] {
             // A plain Windows metafile header, then 16 MB of records whose
             // parameters stop short of what their function needs.
             TBytes b;
             put16(b, 1);
             put16(b, 9);
             put16(b, 0x300);
             put32(b, 0);
             put16(b, 4);
             put32(b, 0);
             put16(b, 0);
             const uint16_t functions[] = {META_POLYLINE, META_TEXTOUT, META_STRETCHDIB, META_POLYPOLYGON, META_ARC};
             for (int i = 0; i < (16 << 20) / 8; ++i) {
                 put32(b, 4);
                 put16(b, functions[i % 5]);
                 put16(b, 0x7FFF);
             }
             put32(b, 3);
             put16(b, META_EOF);
             return b;
         },
         [](const TBytes& b) {
             TMetafile mf;
             mf.LoadFromBytes(b);
             return PlayOnImage(mf.SaveToBytes());
         },
         "ok played"},
    };
    return cases;
}

int64_t StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atoll(line.c_str() + n + 1);
    return -1;
}

// Processor time of this process (all its threads), in milliseconds: unlike
// wall time, it does not depend on what else the machine runs.
int64_t CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (int64_t(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// ---- the child -------------------------------------------------------------------------------

TEST(HostileChild, DISABLED_Run)
{
    const char* name = std::getenv("ORVANE_HOSTILE_CASE");
    if (!name)
        GTEST_SKIP();
    const THostileCase* found = nullptr;
    for (const THostileCase& c : Cases())
        if (c.name == std::string(name))
            found = &c;
    ASSERT_NE(found, nullptr) << name;
    const TBytes input = found->make();

#ifndef ORVANE_HOSTILE_SANITIZED
    // Past the budget (and room for the program itself), allocations fail.
    const int64_t sizeKb = StatusKb("VmSize");
    if (sizeKb > 0) {
        const rlim_t limit = rlim_t(sizeKb + (512 << 10) + found->memoryMb * 2 * 1024) * 1024;
        const rlimit as{limit, limit};
        setrlimit(RLIMIT_AS, &as);
    }
#endif
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = StatusKb("VmRSS");
    const int64_t start = CpuMs();
    std::string outcome;
    try {
        outcome = found->read(input);
    } catch (const std::exception& e) {
        outcome = std::string("error: ") + e.what();
    }
    const int64_t ms = CpuMs() - start;
    const int64_t growthKb = StatusKb("VmHWM") - before;
    std::printf("\nHOSTILE-RESULT %lld %lld %s\n", static_cast<long long>(growthKb), static_cast<long long>(ms),
                outcome.c_str());
    std::fflush(stdout);
}

// ---- the parent ------------------------------------------------------------------------------

struct TChildResult {
    bool finished = false;
    int status = 0;
    std::string output;
};

TChildResult RunChild(const std::string& caseName, int64_t timeoutMs)
{
    TChildResult result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ORVANE_HOSTILE_CASE=", 20) != 0)
            env.emplace_back(*e);
    env.push_back("ORVANE_HOSTILE_CASE=" + caseName);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=HostileChild.DISABLED_Run",
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0)
            continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            result.finished = true;
            break;
        }
        result.output.append(buffer, size_t(n));
    }
    close(out[0]);
    waitpid(pid, &result.status, 0);
    return result;
}

class HostileFiles : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileFiles, EndCleanlyWithinTheirBudget)
{
    const THostileCase& c = Cases()[GetParam()];
    const int64_t memoryMb = c.memoryMb * SanitizerFactor;
    const int64_t timeMs = c.timeMs * BudgetFactor;
    // The child's start and its input cost time of their own; only a child
    // that hangs is stopped here.
    const TChildResult child = RunChild(c.name, 30000 + 10 * timeMs);
    ASSERT_TRUE(child.finished) << "did not finish in time:\n" << child.output;
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << "the child failed:\n" << child.output;
    const size_t at = child.output.find("HOSTILE-RESULT ");
    ASSERT_NE(at, std::string::npos) << child.output;
    std::istringstream line(child.output.substr(at + 15));
    long long growthKb = 0, ms = 0;
    line >> growthKb >> ms;
    std::string outcome;
    std::getline(line, outcome);
    EXPECT_NE(outcome.find(c.expect), std::string::npos) << "outcome:" << outcome;
    EXPECT_LE(growthKb, memoryMb * 1024) << "memory growth in KiB; outcome:" << outcome;
    EXPECT_LE(ms, timeMs) << "milliseconds; outcome:" << outcome;
    RecordProperty("growth_kb", std::to_string(growthKb));
    RecordProperty("time_ms", std::to_string(ms));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFiles, ::testing::Range(size_t(0), Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Cases()[info.param].name); });

} // namespace
} // namespace orvane::test
