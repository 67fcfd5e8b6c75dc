// Qt's image readers and writers, with giflib and OpenJPEG where Qt has no writer (GIF) or no
// reader and writer (JPEG 2000). JPEG 2000 headers are checked against Qt's image allocation limit
// (which Qt's own readers obey) before any decoding, and every component must have the first one's
// size, so a damaged file is an error, never an unbounded allocation.
#include "platform/ImageCodec.h"

#include <gif_lib.h>
#include <openjpeg.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cstring>
#include <vector>

namespace quova {

namespace {

// Whether a picture of the size, at 4 bytes a pixel, passes Qt's image allocation limit (MiB, 0 for
// none). OpenJPEG keeps 4 bytes a sample for each of up to 4 components besides, so a JPEG 2000
// decode stays within 5 times the limit.
bool withinAllocationLimit(qint64 width, qint64 height) {
  if (width <= 0 || height <= 0) return false;
  const qint64 limit = QImageReader::allocationLimit();
  // A limit of 256 MiB is 268435456 bytes, so 8192 x 8192 pixels at 4 bytes just pass and one more
  // row does not. The product is taken in 64 bits, since two int sizes could overflow 32.
  return limit <= 0 || width * height * 4 <= limit * 1024 * 1024;
}

void setError(QString* error, const QString& text) {
  // Callers may pass no error string, so messages go through here instead of through the pointer.
  if (error) *error = text;
}

// A memory stream for OpenJPEG: reads from the bytes, or writes (with seeks back) into them.
struct MemoryStream {
  QByteArray data;
  // May lie past the end of the data after a skip or seek: streamRead then reports the end, and
  // streamWrite grows the data first.
  qint64 pos = 0;
};

OPJ_SIZE_T streamRead(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  const qint64 left = s->data.size() - s->pos;
  // OpenJPEG takes -1, cast to its unsigned size, as the end of the stream; a count of 0 would not
  // say so.
  if (left <= 0) return OPJ_SIZE_T(-1);
  const qint64 n = std::min<qint64>(left, qint64(count));
  std::memcpy(buffer, s->data.constData() + s->pos, size_t(n));
  s->pos += n;
  return OPJ_SIZE_T(n);
}

OPJ_SIZE_T streamWrite(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  const qint64 end = s->pos + qint64(count);
  // The data grows only when a write passes its end, so a write after a seek back replaces bytes
  // in place, as the encoder needs to fill in lengths it learns later.
  if (end > s->data.size()) s->data.resize(end);
  std::memcpy(s->data.data() + s->pos, buffer, count);
  s->pos = end;
  return count;
}

// Moves relative to the current position, where streamSeek sets an absolute one. Both refuse a
// position before the start and leave pos as it was.
OPJ_OFF_T streamSkip(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  const qint64 to = s->pos + count;
  if (to < 0) return -1;
  s->pos = to;
  return count;
}

OPJ_BOOL streamSeek(OPJ_OFF_T to, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  if (to < 0) return OPJ_FALSE;
  s->pos = to;
  return OPJ_TRUE;
}

// Swallows the library's messages; failures are told by the return values of the calls instead.
void opjQuiet(const char*, void*) {}

// The stream only borrows the memory: no free function is given, so the MemoryStream must stay in
// place for as long as the stream is used. The length tells the decoder how much input there is.
opj_stream_t* makeStream(MemoryStream* memory, bool input) {
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE);
  if (!stream) return nullptr;
  opj_stream_set_user_data(stream, memory, nullptr);
  opj_stream_set_user_data_length(stream, OPJ_UINT64(memory->data.size()));
  if (input)
    opj_stream_set_read_function(stream, streamRead);
  else
    opj_stream_set_write_function(stream, streamWrite);
  opj_stream_set_skip_function(stream, streamSkip);
  opj_stream_set_seek_function(stream, streamSeek);
  return stream;
}

// Owns the OpenJPEG objects of one decode or encode, so every early return frees what exists by
// then. A member destroyed by hand must be set to null, or the destructor would destroy it again.
struct OpjHolder {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~OpjHolder() {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  }
};

bool isJpeg2000(const QByteArray& data) {
  // The length 12 is given explicitly because the signature begins with zero bytes, where a C
  // string would end. The second test catches a bare codestream without the JP2 file wrapping.
  static const char jp2[] = "\x00\x00\x00\x0cjP  \r\n\x87\n";
  return data.startsWith(QByteArray(jp2, 12)) || data.startsWith("\xff\x4f\xff\x51");
}

// The 8-bit value of a component sample of any precision.
int toByte(int value, const opj_image_comp_t& comp) {
  // Signed samples are moved up to start at 0: for 8 bits, -128 becomes 0 and 127 becomes 255. The
  // shifts need a precision of 1 to 31, which decodeJpeg2000() checks before any call.
  if (comp.sgnd) value += 1 << (comp.prec - 1);
  // Brings the sample to 8 bits: a 12-bit 4095 becomes 4095 >> 4 = 255.
  if (comp.prec > 8) value >>= (comp.prec - 8);
  else if (comp.prec < 8) value <<= (8 - comp.prec);
  return std::clamp(value, 0, 255);
}

// The giflib output callback. UserData is the byte array handed to EGifOpen, and returning the
// full count tells giflib that the write succeeded.
int writeGifBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

}  // namespace

ImageCodec::Type ImageCodec::typeForExtension(const QString& extension) {
  const QString e = extension.toLower();
  if (e == "bmp") return Bmp;
  if (e == "jpg" || e == "jpeg") return Jpeg;
  if (e == "png") return Png;
  if (e == "tif" || e == "tiff") return Tiff;
  if (e == "jpeg2000") return Jpeg2000;
  if (e == "gif") return Gif;
  return None;
}

QImage ImageCodec::read(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    setError(error, file.errorString());
    return {};
  }
  return decode(file.readAll(), error);
}

QImage ImageCodec::decode(const QByteArray& data, QString* error) {
  // Tested first, by content, so these bytes never reach Qt's readers, whatever the file is
  // called.
  if (isJpeg2000(data)) return decodeJpeg2000(data, error);
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Has to be set before read(), which applies the stored orientation. A quarter turn swaps the
  // sides but keeps the area, so the size check below holds either way.
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // A format that cannot tell its size in advance gives an invalid one; it goes on to read(),
  // where Qt applies its own limit.
  if (size.isValid() && !withinAllocationLimit(size.width(), size.height())) {
    setError(error, QStringLiteral("The picture is too large"));
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) setError(error, reader.errorString());
  return image;
}

QImage ImageCodec::decodeJpeg2000(const QByteArray& data, QString* error) {
  MemoryStream memory{data, 0};
  // Declared after memory and so destroyed before it: the stream in the holder points at memory.
  OpjHolder h;
  // A bare codestream and a JP2 file need different codecs, so the first bytes choose between
  // them.
  h.codec = opj_create_decompress(data.startsWith("\xff\x4f\xff\x51") ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  h.stream = makeStream(&memory, true);
  if (!h.codec || !h.stream) {
    setError(error, QStringLiteral("No JPEG 2000 decoder"));
    return {};
  }
  opj_set_error_handler(h.codec, opjQuiet, nullptr);
  opj_set_warning_handler(h.codec, opjQuiet, nullptr);
  opj_set_info_handler(h.codec, opjQuiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  // Reading the header creates the image, which the holder then owns, with its dimensions but
  // before the picture is decoded; the checks below rely on that order.
  if (!opj_setup_decoder(h.codec, &parameters) || !opj_read_header(h.stream, h.codec, &h.image) || !h.image) {
    setError(error, QStringLiteral("The JPEG 2000 header is damaged"));
    return {};
  }
  const opj_image_t& head = *h.image;
  // The corners are unsigned 32-bit numbers. Widened before the subtraction, a reversed pair gives
  // a negative size that the next check refuses, instead of wrapping to a huge one.
  const qint64 w = qint64(head.x1) - head.x0, hgt = qint64(head.y1) - head.y0;
  if (w <= 0 || hgt <= 0 || head.numcomps < 1 || head.numcomps > 4) {
    setError(error, QStringLiteral("The JPEG 2000 picture has an unsupported size or layout"));
    return {};
  }
  if (!withinAllocationLimit(w, hgt)) {
    setError(error, QStringLiteral("The picture is too large"));
    return {};
  }
  if (!opj_decode(h.codec, h.stream, h.image) || !opj_end_decompress(h.codec, h.stream)) {
    setError(error, QStringLiteral("The JPEG 2000 data is damaged"));
    return {};
  }
  const opj_image_t& img = *h.image;
  const opj_image_comp_t& first = img.comps[0];
  // The output takes the size of the first component, which differs from the extent checked above
  // when the component is subsampled; hence the second limit check.
  const int width = int(first.w), height = int(first.h);
  if (!withinAllocationLimit(width, height)) {
    setError(error, QStringLiteral("The JPEG 2000 picture has an unsupported size"));
    return {};
  }
  for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
    const opj_image_comp_t& comp = img.comps[c];
    // The pixel loop uses one index for all components, so each must have data and the same width
    // and height. The precision range is what toByte() needs for its shifts.
    if (comp.w != first.w || comp.h != first.h || !comp.data || comp.prec < 1 || comp.prec > 31) {
      setError(error, QStringLiteral("The JPEG 2000 components differ in size"));
      return {};
    }
  }
  const int n = int(img.numcomps);
  // One component is grey, two are grey and alpha, three are colour, four are colour and alpha.
  const bool alpha = n == 2 || n == 4;
  QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (out.isNull()) {
    setError(error, QStringLiteral("Out of memory"));
    return {};
  }
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Samples lie row after row without padding: at a width of 4000, pixel x = 5 of row y = 2 is
      // sample 8005. The QImage rows are reached through scanLine() instead, as they may be
      // padded.
      const qint64 i = qint64(y) * width + x;
      auto at = [&](int c) { return toByte(img.comps[c].data[i], img.comps[c]); };
      int r, g, b, a = 255;
      if (n >= 3) {
        r = at(0), g = at(1), b = at(2);
        if (n == 4) a = at(3);
      } else {
        r = g = b = at(0);
        if (n == 2) a = at(1);
      }
      line[x] = qRgba(r, g, b, a);
    }
  }
  return out;
}

QByteArray ImageCodec::encode(const QImage& image, Type type, int quality, QString* error) {
  if (image.isNull()) {
    setError(error, QStringLiteral("There is no picture"));
    return {};
  }
  // GIF and JPEG 2000 have encoders of their own and leave here, so the switch below only meets
  // types Qt writes, or None, which ends in its default case.
  if (type == Gif) return encodeGif(image, error);
  if (type == Jpeg2000) return encodeJpeg2000(image, quality, error);
  const char* format = nullptr;
  switch (type) {
    case Tiff: format = "tiff"; break;
    case Bmp: format = "bmp"; break;
    case Jpeg: format = "jpeg"; break;
    case Png: format = "png"; break;
    default:
      setError(error, QStringLiteral("Not a picture type"));
      return {};
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // Quality counts only for JPEG among these types; -1 leaves the choice to Qt's writer.
  if (type == Jpeg) writer.setQuality(quality);
  // JPEG keeps no transparency: the picture lies on white.
  QImage source = image;
  if (type == Jpeg && image.hasAlphaChannel()) {
    source = QImage(image.size(), QImage::Format_RGB32);
    source.setDotsPerMeterX(image.dotsPerMeterX());  // the picture's resolution, not Qt's default
    source.setDotsPerMeterY(image.dotsPerMeterY());
    source.fill(Qt::white);
    // Painting blends half-transparent pixels with the white. The painter ends with this block,
    // before the writer reads the image.
    QPainter p(&source);
    p.drawImage(0, 0, image);
  }
  if (!writer.write(source)) {
    setError(error, writer.errorString());
    return {};
  }
  return bytes;
}

QByteArray ImageCodec::encodeGif(const QImage& image, QString* error) {
  QImage rgb(image.size(), QImage::Format_RGB32);
  // GIF is written here without a transparent colour, so transparent parts are blended with white
  // first. The inner block ends the painter before the pixels are read.
  rgb.fill(Qt::white);
  {
    QPainter p(&rgb);
    p.drawImage(0, 0, image);
  }
  const int w = rgb.width(), h = rgb.height();
  // GIF stores its width and height in 16 bits each.
  if (w > 65535 || h > 65535) {
    setError(error, QStringLiteral("The picture is too large for GIF"));
    return {};
  }
  const size_t n = size_t(w) * size_t(h);
  // The quantizer takes the three colours as separate planes and fills indexes with one palette
  // entry per pixel, which are then the rows to write.
  std::vector<GifByteType> red(n), green(n), blue(n), indexes(n);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      red[i] = GifByteType(qRed(line[x]));
      green[i] = GifByteType(qGreen(line[x]));
      blue[i] = GifByteType(qBlue(line[x]));
    }
  }
  GifColorType colors[256] = {};
  // Goes in as the most colours allowed and comes out as the number used. The map below is still
  // made with 256 entries, as giflib wants a power of two; unused entries stay black.
  int colorCount = 256;
  if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colorCount, red.data(), green.data(), blue.data(), indexes.data(),
                        colors) != GIF_OK) {
    setError(error, QStringLiteral("The colours could not be reduced for GIF"));
    return {};
  }
  QByteArray bytes;
  int status = 0;
  GifFileType* gif = EGifOpen(&bytes, writeGifBytes, &status);
  if (!gif) {
    setError(error, QString::fromUtf8(GifErrorString(status)));
    return {};
  }
  ColorMapObject* map = GifMakeMapObject(256, colors);
  // Each step needs the one before, so the chain stops at the first failure, and the row loop does
  // not start unless all succeeded.
  bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indexes.data() + size_t(y) * w, w) == GIF_OK;
  // Kept before the close, which frees gif; afterwards the field could not be read.
  const int lastError = gif->Error;
  // Closing writes the end of the file, so a failure here spoils the result as well.
  if (EGifCloseFile(gif, &status) != GIF_OK) ok = false;
  // The screen descriptor took its own copy of the map, so this one is still ours to free.
  if (map) GifFreeMapObject(map);
  if (!ok) {
    setError(error, QString::fromUtf8(GifErrorString(lastError ? lastError : status)));
    return {};
  }
  return bytes;
}

QByteArray ImageCodec::encodeJpeg2000(const QImage& image, int quality, QString* error) {
  // Both formats hold a pixel as a plain, unpremultiplied QRgb, which the loop below reads
  // straight from each row.
  const QImage src = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  const int n = src.hasAlphaChannel() ? 4 : 3;
  opj_image_cmptparm_t parts[4];
  std::memset(parts, 0, sizeof parts);
  for (int c = 0; c < n; ++c) {
    // A step of 1 both ways means no subsampling: every component has the full size of the
    // picture.
    parts[c].dx = parts[c].dy = 1;
    parts[c].w = OPJ_UINT32(w);
    parts[c].h = OPJ_UINT32(h);
    parts[c].prec = 8;
    parts[c].sgnd = 0;
  }
  OpjHolder hold;
  hold.image = opj_image_create(OPJ_UINT32(n), parts, OPJ_CLRSPC_SRGB);
  if (!hold.image) {
    setError(error, QStringLiteral("Out of memory"));
    return {};
  }
  hold.image->x0 = hold.image->y0 = 0;
  hold.image->x1 = OPJ_UINT32(w);
  hold.image->y1 = OPJ_UINT32(h);
  // Marks the fourth component as opacity, so readers do not take it for another colour.
  if (n == 4) hold.image->comps[3].alpha = 1;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      hold.image->comps[0].data[i] = qRed(line[x]);
      hold.image->comps[1].data[i] = qGreen(line[x]);
      hold.image->comps[2].data[i] = qBlue(line[x]);
      if (n == 4) hold.image->comps[3].data[i] = qAlpha(line[x]);
    }
  }
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  // Tells the encoder to follow the rates in tcp_rates, one per layer; here there is a single
  // layer.
  parameters.cp_disto_alloc = 1;
  if (quality >= 0) {
    // Quality 100 keeps every bit; lower qualities compress proportionally harder.
    parameters.irreversible = quality < 100 ? 1 : 0;
    // The rate is a compression ratio: quality 75 gives 1 + 25 * 0.4 = 11, so about 11 to 1, and
    // quality 0 gives 41. A rate of 0 sets no limit, which with the reversible transform is
    // lossless.
    parameters.tcp_rates[0] = quality < 100 ? float(1 + (100 - std::clamp(quality, 0, 100)) * 0.4) : 0.f;
  } else {
    // The default parameters already choose the reversible transform, so a rate without limit
    // makes this lossless.
    parameters.tcp_rates[0] = 0;
  }
  // Each further resolution halves the picture, so small ones cannot carry the default number.
  // From 6, a shorter side of 20 drops to 5, because 32 is more than 20 and 16 is not.
  while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > std::min(w, h))
    --parameters.numresolution;
  MemoryStream memory;
  hold.codec = opj_create_compress(OPJ_CODEC_JP2);
  hold.stream = makeStream(&memory, false);
  if (!hold.codec || !hold.stream) {
    setError(error, QStringLiteral("No JPEG 2000 encoder"));
    return {};
  }
  opj_set_error_handler(hold.codec, opjQuiet, nullptr);
  opj_set_warning_handler(hold.codec, opjQuiet, nullptr);
  opj_set_info_handler(hold.codec, opjQuiet, nullptr);
  // The order is fixed by the library: set up, start, encode, end. The last step completes the
  // output, so the bytes are whole only once all four have succeeded.
  if (!opj_setup_encoder(hold.codec, &parameters, hold.image) ||
      !opj_start_compress(hold.codec, hold.image, hold.stream) || !opj_encode(hold.codec, hold.stream) ||
      !opj_end_compress(hold.codec, hold.stream)) {
    setError(error, QStringLiteral("The JPEG 2000 picture could not be encoded"));
    return {};
  }
  // The stream is finished with before the bytes it wrote into are handed out; the null keeps the
  // holder from destroying it twice.
  opj_stream_destroy(hold.stream);
  hold.stream = nullptr;
  return memory.data;
}

}  // namespace quova
