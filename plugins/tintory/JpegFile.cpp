#include "plugins/tintory/JpegFile.h"

#include "plugins/tintory/PaintLayers.h"

#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace orvane::paint {

namespace {

// libjpeg reports a fault by calling error_exit, which must not return: it
// jumps back to the decoding function with the message. The two functions
// that set the jump point hold only plain data, so that nothing is left
// half-made when they are left that way.
struct TJpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

extern "C" void jpegFailed(j_common_ptr info)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

extern "C" void jpegQuiet(j_common_ptr) {}

void prepare(jpeg_decompress_struct& info, TJpegErrors& errors)
{
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = jpegFailed;
    errors.Manager.output_message = jpegQuiet;
    errors.Message[0] = '\0';
}

// Reads the header, asks Rows for the picture's rows (Height rows of
// Stride bytes, B, G, R) given its width and height, and decodes into them.
// False, with the message, when the data is damaged. What Rows throws (a
// refused size) goes on to the caller once libjpeg's state is freed.
template <class F>
bool decode(const uint8_t* data, size_t size, TJpegErrors& errors, F rows)
{
    jpeg_decompress_struct info;
    prepare(info, errors);
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    uint8_t* first = nullptr;
    size_t stride = 0;
    try {
        first = rows(info.image_width, info.image_height, stride);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height && info.output_scanline < info.image_height) {
        JSAMPROW row = first + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage ReadJpegImage(const uint8_t* data, size_t size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        throw EJpegError("Not a JPEG file");
    if (size > size_t(MaxPictureFileBytes))
        throw EJpegError("JPEG file is too large");
    TJpegErrors errors;
    QImage image;
    const bool read = decode(data, size, errors, [&](uint32_t width, uint32_t height, size_t& stride) {
        const int64_t pixels = int64_t(width) * height;
        if (width == 0 || height == 0 || width > uint32_t(MaxLayerSide) || height > uint32_t(MaxLayerSide)
            || pixels > MaxLayerPixels)
            throw EJpegError("JPEG picture is too large");
        if (!CompressedClaimPlausible(pixels, int64_t(size)))
            throw EJpegError("JPEG picture claims more pixels than its data holds");
        ChargeReadPixels(pixels);
        image = QImage(int(width), int(height), QImage::Format_BGR888);
        if (image.isNull())
            throw EJpegError("Not enough memory for the JPEG picture");
        image.fill(Qt::white); // what a truncated file leaves undecoded
        stride = size_t(image.bytesPerLine());
        return image.bits();
    });
    if (!read)
        throw EJpegError(std::string("Damaged JPEG file: ") + errors.Message);
    return image;
}

QImage LoadJpegFile(const std::string& fileName)
{
    const std::vector<uint8_t> bytes = ReadPictureFileBytes(fileName);
    return ReadJpegImage(bytes.data(), bytes.size());
}

} // namespace orvane::paint
