#pragma once
// JPEG pictures for the paint editor, decoded by libjpeg straight into 24-bit
// B, G, R scan lines. The bytes are hostile: the header is read first, the
// picture's size checked against the editor's limits and against what its
// data can describe, and its pixels charged to the open read's budget before
// anything is allocated; a damaged file raises EJpegError.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orvane::paint {

class EJpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QImage ReadJpegImage(const uint8_t* data, size_t size);
QImage LoadJpegFile(const std::string& fileName);

} // namespace orvane::paint
