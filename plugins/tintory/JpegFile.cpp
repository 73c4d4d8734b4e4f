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

// The picture's size; false with the message when the header is damaged.
bool readSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, TJpegErrors& errors)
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
    width = info.image_width;
    height = info.image_height;
    jpeg_destroy_decompress(&info);
    return true;
}

// Decodes into Rows (Height rows of Stride bytes, B, G, R); false with the
// message when the data is damaged.
bool decode(const uint8_t* data, size_t size, uint8_t* rows, size_t stride, uint32_t height, TJpegErrors& errors)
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
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height && info.output_scanline < height) {
        JSAMPROW row = rows + stride * info.output_scanline;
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
    uint32_t width = 0, height = 0;
    if (!readSize(data, size, width, height, errors))
        throw EJpegError(std::string("Damaged JPEG file: ") + errors.Message);
    const int64_t pixels = int64_t(width) * height;
    if (width == 0 || height == 0 || width > uint32_t(MaxLayerSide) || height > uint32_t(MaxLayerSide)
        || pixels > MaxLayerPixels)
        throw EJpegError("JPEG picture is too large");
    if (!CompressedClaimPlausible(pixels, int64_t(size)))
        throw EJpegError("JPEG picture claims more pixels than its data holds");
    ChargeReadPixels(pixels);
    QImage image(int(width), int(height), QImage::Format_BGR888);
    if (image.isNull())
        throw EJpegError("Not enough memory for the JPEG picture");
    image.fill(Qt::white); // what a truncated file leaves undecoded
    if (!decode(data, size, image.bits(), size_t(image.bytesPerLine()), height, errors))
        throw EJpegError(std::string("Damaged JPEG file: ") + errors.Message);
    return image;
}

QImage LoadJpegFile(const std::string& fileName)
{
    const std::vector<uint8_t> bytes = ReadPictureFileBytes(fileName);
    return ReadJpegImage(bytes.data(), bytes.size());
}

} // namespace orvane::paint
