/*
 * Holds one embedded object as uninterpreted data bytes with a class name and an optional picture,
 * a metafile or a bitmap. The stored form is a 16-byte header followed by length-prefixed fields;
 * bytes without our signature are kept whole and written back unchanged. The stream methods only
 * find the extent of the data and leave parsing and building to LoadFromBytes and SaveToBytes.
 * Changes end in OnChange, raised once the members are settled. Draw shows the picture, or a
 * labelled frame when there is none.
 */
#include "platform/OleContainer.h"

#include "platform/BmpFile.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Endian.h"
#include "platform/MetafilePlayer.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

// Eight bytes, so the version sits at offset 8, the total size at 12 and the first field at 16.
constexpr uint8_t Signature[8] = {'O', 'R', 'V', 'O', 'L', 'E', '\r', '\n'};
constexpr uint32_t FormVersion = 1;
// Signature, version, total size.
constexpr size_t FormHeaderSize = 16;

uint32_t readU32(const uint8_t* p)
{
    return LoadLE<uint32_t>(p);
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    AppendLE(out, v);
}

// The bytes a bitmap picture takes in the stored form: a 24-bit BMP file.
uint64_t storedBitmapBytes(int64_t width, int64_t height)
{
    // BMP rows are padded to whole 4-byte units: a width of 3 needs 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes a row instead of 9. The 64-bit arithmetic keeps the product from wrapping
    // at 32 bits.
    return BmpFileHeaderSize + BmpInfoHeaderSize + ((uint64_t(width) * 24 + 31) / 32) * 4 * uint64_t(height);
}

// A picture the stored form can hold; the reader and the writer refuse the
// same ones.
void checkStoredBitmap(int64_t width, int64_t height)
{
    // The side limits are tested first, so the product is only formed for sides that passed them.
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > DefaultPictureMaxPixels
        || storedBitmapBytes(width, height) > TMFSOle::MaxStoredBytes)
        throw EOleError("Embedded object too large");
}

bool hasSignature(const uint8_t* data, size_t size)
{
    return size >= sizeof(Signature) && std::memcmp(data, Signature, sizeof(Signature)) == 0;
}

// Reads the fields of our form one after the other, each length checked
// against the bytes that are left.
class TFormReader {
public:
    TFormReader(const uint8_t* data, size_t size) : cursor_(data, size) {}

    uint8_t u8() { return field<uint8_t>(); }
    uint32_t u32() { return field<uint32_t>(); }
    // Reads a 32-bit length and then that many bytes. The limit is tested before anything is
    // copied, and a length of zero gives an empty vector.
    std::vector<uint8_t> block(uint64_t limit)
    {
        uint32_t length = u32();
        if (length > limit)
            throw EOleError("Embedded object too large");
        std::span<const uint8_t> bytes;
        if (!cursor_.ReadBytes(length, bytes))
            damaged();
        return {bytes.begin(), bytes.end()};
    }
    size_t Position() const { return cursor_.Position(); }

private:
    template <typename T>
    T field()
    {
        T value{};
        if (!cursor_.Read(value))
            damaged();
        return value;
    }
    [[noreturn]] static void damaged() { throw EOleError("Embedded object data is damaged"); }

    TLittleEndianCursor cursor_;
};

} // namespace

TMFSOle::TMFSOle() = default;
TMFSOle::~TMFSOle() = default;

// Call this last in a mutator: the handler may read the object back and must find the new state.
void TMFSOle::changed()
{
    if (OnChange)
        OnChange(*this);
}

// Replaces the whole object and drops the former picture, so a picture has to be set after this
// call. Both size checks come before the first assignment, so a refused call leaves the old object
// intact.
void TMFSOle::SetObject(const std::string& className, std::vector<uint8_t> data)
{
    if (className.size() > MaxClassNameBytes)
        throw EOleError("Embedded object class name too long");
    if (data.size() > MaxStoredBytes)
        throw EOleError("Embedded object too large");
    className_ = className;
    data_ = std::move(data);
    hasObject_ = true;
    foreign_ = false;
    pictureKind_ = opNone;
    metafile_.reset();
    bitmap_.reset();
    changed();
}

void TMFSOle::SetPicture(const TMetafile& picture)
{
    if (!hasObject_)
        return;
    // The copy is made before any member changes; if copying throws, the former picture stays.
    auto copy = std::make_unique<TMetafile>(picture);
    metafile_ = std::move(copy);
    bitmap_.reset();
    pictureKind_ = opMetafile;
    // From here on SaveToBytes writes our own form, with the bytes of a foreign object as its data
    // field.
    foreign_ = false;
    changed();
}

void TMFSOle::SetPicture(const TBitmap& picture)
{
    if (!hasObject_)
        return;
    checkStoredBitmap(picture.Width(), picture.Height());
    auto copy = std::make_unique<TBitmap>(picture);
    // The copy is held at the same 24-bit depth that SaveToBytes writes.
    copy->SetPixelFormat(pf24bit);
    bitmap_ = std::move(copy);
    metafile_.reset();
    pictureKind_ = opBitmap;
    foreign_ = false;
    changed();
}

void TMFSOle::ClearPicture()
{
    if (pictureKind_ == opNone)
        return;
    metafile_.reset();
    bitmap_.reset();
    pictureKind_ = opNone;
    changed();
}

void TMFSOle::DestroyObject()
{
    if (!hasObject_)
        return;
    hasObject_ = false;
    foreign_ = false;
    className_.clear();
    data_.clear();
    metafile_.reset();
    bitmap_.reset();
    pictureKind_ = opNone;
    changed();
}

// Parses into locals and changes members only at the end, so a form of ours that is refused leaves
// the current object as it was.
void TMFSOle::LoadFromBytes(const uint8_t* data, size_t size)
{
    TReadScope read;
    if (size > MaxStoredBytes)
        throw EOleError("Embedded object too large");
    if (size == 0 || !data)
        throw EOleError("Embedded object data is damaged");

    if (!hasSignature(data, size)) {
        // Another program's form: kept as it stands, never interpreted.
        data_.assign(data, data + size);
        className_.clear();
        hasObject_ = true;
        foreign_ = true;
        metafile_.reset();
        bitmap_.reset();
        pictureKind_ = opNone;
        changed();
        return;
    }

    TFormReader reader(data, size);
    for (size_t i = 0; i < sizeof(Signature); ++i)
        reader.u8();
    uint32_t version = reader.u32();
    if (version != FormVersion)
        throw EOleError("Unknown embedded object version");
    uint32_t total = reader.u32();
    // The buffer may be longer than the form: with a total of 40 in 50 bytes, the last 10 are
    // ignored.
    if (total < FormHeaderSize || total > size)
        throw EOleError("Embedded object data is damaged");
    // A second reader bounded by the stated total, so no field can run on into bytes behind the
    // form.
    TFormReader body(data, total);
    for (size_t i = 0; i < FormHeaderSize; ++i)
        body.u8();

    std::vector<uint8_t> name = body.block(MaxClassNameBytes);
    std::vector<uint8_t> object = body.block(MaxStoredBytes);
    uint8_t kind = body.u8();
    std::vector<uint8_t> picture = body.block(MaxStoredBytes);
    // The fields must fill the total exactly. A three-letter class name, five data bytes and no
    // picture give 16 + 4 + 3 + 4 + 5 + 1 + 4 = 37.
    if (body.Position() != total)
        throw EOleError("Embedded object data is damaged");

    std::unique_ptr<TMetafile> metafile;
    std::unique_ptr<TBitmap> bitmap;
    switch (kind) {
    case opNone:
        if (!picture.empty())
            throw EOleError("Embedded object data is damaged");
        break;
    case opMetafile:
        metafile = std::make_unique<TMetafile>();
        try {
            metafile->LoadFromBytes(picture);
        } catch (const std::exception&) {
            throw EOleError("Embedded object picture is damaged");
        }
        break;
    case opBitmap:
        // The order of the handlers matters: the size error from checkStoredBitmap and the text of
        // a budget error reach the caller, while other failures become the general message.
        try {
            // A picture whose stored form would not fit is refused before it is decoded.
            const TBmpHeader h = ReadBmpHeader(picture.data(), picture.size());
            checkStoredBitmap(h.Width, h.Height);
            bitmap = ReadBmpBitmap(picture.data(), picture.size());
        } catch (const EOleError&) {
            throw;
        } catch (const EReadBudgetError& e) {
            throw EOleError(e.what());
        } catch (const std::exception&) {
            throw EOleError("Embedded object picture is damaged");
        }
        break;
    default:
        throw EOleError("Embedded object data is damaged");
    }

    className_.assign(name.begin(), name.end());
    data_ = std::move(object);
    metafile_ = std::move(metafile);
    bitmap_ = std::move(bitmap);
    pictureKind_ = static_cast<TOlePictureKind>(kind);
    hasObject_ = true;
    foreign_ = false;
    changed();
}

// Our own form is read up to its stated total, leaving the stream just behind it. Anything else is
// taken to be a foreign object that extends to the end of the stream.
void TMFSOle::LoadFromStream(TStream& stream)
{
    int64_t remaining = stream.Remaining();
    if (remaining <= 0)
        throw EOleError("Embedded object data is damaged");
    if (static_cast<uint64_t>(remaining) > MaxStoredBytes + FormHeaderSize + 1024)
        remaining = static_cast<int64_t>(MaxStoredBytes + FormHeaderSize + 1024);

    int64_t start = stream.Position();
    uint8_t head[FormHeaderSize];
    int64_t got = stream.Read(head, std::min<int64_t>(remaining, FormHeaderSize));
    std::vector<uint8_t> bytes;
    // Fewer than 16 bytes also go to the else branch; LoadFromBytes tests the signature again and
    // refuses a truncated form of ours.
    if (got == static_cast<int64_t>(FormHeaderSize) && hasSignature(head, FormHeaderSize)) {
        uint32_t total = readU32(head + 12);
        if (total < FormHeaderSize || total > remaining) {
            stream.SetPosition(start);
            throw EOleError("Embedded object data is damaged");
        }
        bytes.assign(head, head + FormHeaderSize);
        bytes.resize(total);
        stream.ReadBuffer(bytes.data() + FormHeaderSize, total - FormHeaderSize);
    } else {
        // The bytes already read into head count towards the limit too.
        if (static_cast<uint64_t>(stream.Remaining()) + got > MaxStoredBytes) {
            stream.SetPosition(start);
            throw EOleError("Embedded object too large");
        }
        bytes.assign(head, head + got);
        size_t rest = static_cast<size_t>(stream.Remaining());
        bytes.resize(got + rest);
        if (rest > 0)
            stream.ReadBuffer(bytes.data() + got, static_cast<int64_t>(rest));
    }
    try {
        LoadFromBytes(bytes);
    } catch (...) {
        // Refused content puts the stream back where it started, so the caller can try another
        // reader.
        stream.SetPosition(start);
        throw;
    }
}

std::vector<uint8_t> TMFSOle::SaveToBytes() const
{
    if (!hasObject_)
        return {};
    if (foreign_)
        return data_;

    std::vector<uint8_t> picture;
    if (pictureKind_ == opMetafile && metafile_)
        picture = metafile_->SaveToBytes();
    else if (pictureKind_ == opBitmap && bitmap_) {
        checkStoredBitmap(bitmap_->Width(), bitmap_->Height());
        try {
            picture = WriteBmpImage(bitmap_->Image(), 24);
        } catch (const EBitmapFileError&) {
            throw EOleError("Embedded object picture cannot be stored");
        }
    }
    // What the reader would refuse is never written: the whole form is at
    // most MaxStoredBytes.
    const uint64_t formBytes = FormHeaderSize + 4 + className_.size() + 4 + data_.size() + 1 + 4 + picture.size();
    // The sum is the fixed 29 bytes plus the three variable fields, checked before the output is
    // built.
    if (formBytes > MaxStoredBytes)
        throw EOleError("Embedded object too large");

    std::vector<uint8_t> out(Signature, Signature + sizeof(Signature));
    putU32(out, FormVersion);
    putU32(out, 0); // total size, set below
    putU32(out, static_cast<uint32_t>(className_.size()));
    out.insert(out.end(), className_.begin(), className_.end());
    putU32(out, static_cast<uint32_t>(data_.size()));
    out.insert(out.end(), data_.begin(), data_.end());
    // The reader refuses picture bytes under kind opNone, so the kind follows from whether there
    // are bytes at all.
    out.push_back(picture.empty() ? uint8_t(opNone) : uint8_t(pictureKind_));
    putU32(out, static_cast<uint32_t>(picture.size()));
    out.insert(out.end(), picture.begin(), picture.end());
    uint32_t total = static_cast<uint32_t>(out.size());
    // The total is known only now and goes over the zero written at offset 12.
    StoreLE(out.data() + 12, total);
    return out;
}

void TMFSOle::SaveToStream(TStream& stream) const
{
    std::vector<uint8_t> bytes = SaveToBytes();
    // Without an object nothing is written, and LoadFromStream raises on a stream with nothing
    // left.
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Makes deep copies of the pictures, so the two objects share nothing afterwards. OnChange is not
// copied; the target's own handler is called.
void TMFSOle::Assign(const TMFSOle& source)
{
    if (&source == this)
        return;
    hasObject_ = source.hasObject_;
    foreign_ = source.foreign_;
    className_ = source.className_;
    data_ = source.data_;
    pictureKind_ = source.pictureKind_;
    metafile_ = source.metafile_ ? std::make_unique<TMetafile>(*source.metafile_) : nullptr;
    bitmap_ = source.bitmap_ ? std::make_unique<TBitmap>(*source.bitmap_) : nullptr;
    changed();
}

// Whatever the verb number, this shows a message and returns false; the object's data is not
// touched.
bool TMFSOle::DoVerb(int)
{
    Dialogs().MessageBox(ActivateMessage, ActivateCaption, MB_OK | MB_ICONINFORMATION);
    return false;
}

bool TMFSOle::InsertObjectDialog()
{
    Dialogs().MessageBox(InsertMessage, ActivateCaption, MB_OK | MB_ICONINFORMATION);
    return false;
}

// A class name of Doc gives "Embedded object (Doc)". Foreign data loads without a class name and
// gets the plain label.
std::string TMFSOle::FrameLabel() const
{
    if (!hasObject_)
        return "Empty object";
    if (className_.empty())
        return "Embedded object";
    return "Embedded object (" + className_ + ")";
}

void TMFSOle::Draw(TCanvas& canvas, const TRect& rect) const
{
    if (!hasObject_)
        return;
    if (pictureKind_ == opMetafile && metafile_) {
        PlayMetafile(canvas, *metafile_, rect);
        return;
    }
    if (pictureKind_ == opBitmap && bitmap_ && !bitmap_->Empty()) {
        // The whole bitmap is stretched to the rectangle, without keeping its proportions.
        canvas.StretchBlt(rect.Left, rect.Top, rect.Width(), rect.Height(), *bitmap_, 0, 0,
                          bitmap_->Width(), bitmap_->Height(), SRCCOPY);
        return;
    }

    // No picture: a grey frame with the object's label, clipped to the frame.
    TPen pen = canvas.Pen();
    // The canvas belongs to the caller, so its tools and background mode are copied here and put
    // back at the end.
    TBrush brush = canvas.Brush();
    TFont font = canvas.Font();
    TBkMode bkMode = canvas.BkMode();
    canvas.Pen().Color = clGray;
    canvas.Pen().Style = psSolid;
    canvas.Pen().Mode = pmCopy;
    canvas.Pen().SetRawWidth(1);
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = clWhite;
    canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
    canvas.Font().Name = "DejaVu Sans";
    // By the GDI convention a negative height measures the characters themselves, without the
    // internal leading.
    canvas.Font().Height = -11;
    canvas.Font().Escapement = 0;
    canvas.Font().Orientation = 0;
    canvas.Font().Style = 0;
    canvas.Font().Color = clGray;
    canvas.SetBkMode(TRANSPARENT);
    TRect box = rect;
    // DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX shows an ampersand in
    // a class name as it is instead of underlining the next letter.
    canvas.DrawText(FrameLabel(), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // A return added above this point would leave the caller's canvas with the grey pen and label
    // font.
    canvas.SetBkMode(bkMode);
    canvas.Pen() = pen;
    canvas.Brush() = brush;
    canvas.Font() = font;
}

} // namespace orvane
