#pragma once
// The container of an embedded (OLE) object. Embedded objects cannot be run
// or edited on this system: the container keeps the object's stored bytes and
// the last picture the object showed (a metafile or a bitmap), so drawings
// load, draw and save unchanged. Nothing stored in it is ever executed.
//
// Stored form (what SaveToStream writes and LoadFromStream reads):
//  - a container that was loaded from bytes of another program's form keeps
//    those bytes and writes them back exactly as they came (it then has no
//    picture of its own and draws as a labelled frame);
//  - otherwise our own form, little-endian:
//      8 bytes   signature "ORVOLE\r\n"
//      uint32    version (1)
//      uint32    total size of the form in bytes, signature included
//      uint32    length of the object's class name, then that many bytes (UTF-8)
//      uint32    length of the object data, then that many bytes
//      uint8     picture kind (0 none, 1 enhanced metafile, 2 bitmap)
//      uint32    length of the picture, then that many bytes (an .emf file
//                image, or a BMP file)
// The reader takes hostile bytes: every length is checked against what is
// left and against fixed limits; a damaged form raises EOleError with a fixed
// message and leaves the container as it was. The writer refuses (EOleError)
// what the reader would refuse: a bitmap picture whose 24-bit BMP form is
// larger than MaxStoredBytes is refused when set, when saved and when read.

#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

class TCanvas;
class TStream;

class EOleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TOlePictureKind : uint8_t { opNone = 0, opMetafile = 1, opBitmap = 2 };

class TMFSOle {
public:
    TMFSOle();
    ~TMFSOle();
    TMFSOle(const TMFSOle&) = delete;
    TMFSOle& operator=(const TMFSOle&) = delete;

    // Limits of the stored form.
    static constexpr uint32_t MaxClassNameBytes = 256;
    static constexpr uint64_t MaxStoredBytes = uint64_t(256) * 1024 * 1024;

    // Called after every change of the embedded object (a new object, a new
    // picture, loading, emptying), with the container as Sender.
    std::function<void(TMFSOle& Sender)> OnChange;

    // Component name (the owning figure's name) and visibility; the container
    // never shows a window of its own.
    std::string Name;
    bool Visible = false;

    // True when the container holds an object (from bytes, or set).
    bool HasObject() const { return hasObject_; }
    // The object's class name ("" when unknown, as for another program's form).
    const std::string& ObjectClass() const { return className_; }
    // The object's own data (for another program's form: all its stored bytes).
    const std::vector<uint8_t>& ObjectData() const { return data_; }
    // True when the stored bytes are another program's form, kept verbatim.
    bool IsForeign() const { return foreign_; }

    // The last picture of the object.
    TOlePictureKind PictureKind() const { return pictureKind_; }
    const TMetafile* PictureMetafile() const { return metafile_.get(); }
    const TBitmap* PictureBitmap() const { return bitmap_.get(); }

    // Puts an object in the container (our own form), keeping no picture.
    void SetObject(const std::string& className, std::vector<uint8_t> data);
    // Replaces the object's last picture (the container must hold an object;
    // a foreign object becomes ours, its bytes kept as its data).
    void SetPicture(const TMetafile& picture);
    void SetPicture(const TBitmap& picture);
    void ClearPicture();
    // Empties the container.
    void DestroyObject();

    // The stored form. LoadFromStream reads from the stream's position: our
    // form up to its recorded size, another program's form to the end of the
    // stream. LoadFromBytes takes the whole block.
    void LoadFromStream(TStream& stream);
    void LoadFromBytes(const uint8_t* data, size_t size);
    void LoadFromBytes(const std::vector<uint8_t>& bytes) { LoadFromBytes(bytes.data(), bytes.size()); }
    void SaveToStream(TStream& stream) const;
    std::vector<uint8_t> SaveToBytes() const;
    // Copies another container's object and picture (the clone of a figure).
    void Assign(const TMFSOle& source);

    // The object's verbs; none can be run here, so the list is empty.
    std::vector<std::string> ObjectVerbs() const { return {}; }
    // Activating the object (running a verb, inserting an object): tells the
    // user through the dialog interface that embedded objects cannot be
    // edited here, and returns false; nothing changes.
    bool DoVerb(int verb);
    bool InsertObjectDialog();
    // Nothing to refresh: the picture is the one stored.
    void UpdateObject() {}

    // Draws the object's content into Rect on Canvas: the picture stretched
    // over it, or, with no picture, a frame with a label naming the object.
    void Draw(TCanvas& canvas, const TRect& rect) const;

    // The texts the container shows.
    static constexpr const char* ActivateCaption = "Embedded Object";
    static constexpr const char* ActivateMessage =
        "Embedded objects cannot be opened or edited on this system. "
        "The object is kept as it was saved and drawn from its last picture.";
    static constexpr const char* InsertMessage =
        "Embedded objects cannot be inserted on this system.";
    // Label of a frame drawn for an object without a picture.
    std::string FrameLabel() const;

private:
    void changed();

    bool hasObject_ = false;
    bool foreign_ = false;
    std::string className_;
    std::vector<uint8_t> data_;
    TOlePictureKind pictureKind_ = opNone;
    std::unique_ptr<TMetafile> metafile_;
    std::unique_ptr<TBitmap> bitmap_;
};

} // namespace orvane
