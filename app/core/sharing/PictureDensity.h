// Whether a picture file declares its resolution, read from its header the way the image readers read
// it: the JFIF density of a JPEG (per inch or per centimetre), the pHYs chunk of a PNG (per metre), the
// resolution tags of a TIFF whose unit is the inch or the centimetre, the pixels per metre of a BMP.
// Qt's writers put the image's dots per metre into every JPEG, PNG, TIFF and BMP file, Qt's default
// ones for a picture that declared none, so a picture the tools write again keeps the source's
// declaration: the image carries the source's dots per metre, and the declaration is taken out of the
// written bytes again where the source had none. Headers are read through bounds-checked offsets; a
// damaged one declares nothing and is written back as it came.
#pragma once

#include <QByteArray>

namespace quova::PictureDensity {

// Whether the bytes declare a resolution.
bool declared(const QByteArray& bytes);
// The bytes with their resolution taken out: a JPEG's JFIF units become none (density 1:1), a PNG's
// pHYs chunk goes, a TIFF's first directory loses its resolution entries, a BMP's pixels per metre
// become 0. Other bytes come back as they are.
QByteArray withoutDensity(const QByteArray& encoded);
// The written bytes as the source declared: unchanged when it declared a resolution, else without one.
QByteArray keptFrom(const QByteArray& source, const QByteArray& written);

}  // namespace quova::PictureDensity
