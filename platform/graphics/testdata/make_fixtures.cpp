// Writes the decoder fixtures in this folder with the codec libraries themselves. Not part of the
// build; run once by hand (see README.md):
//   g++ -std=c++20 make_fixtures.cpp -o /tmp/make_fixtures $(pkg-config --cflags --libs spng \
//     libturbojpeg libwebp libwebpmux libheif libtiff-4 libexif lcms2) -lgif && /tmp/make_fixtures
#include <gif_lib.h>
#include <lcms2.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <spng.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Writes into the working directory, replacing any file of that name, and prints the byte count.
static void save(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::printf("%s: %zu bytes\n", name.c_str(), bytes.size());
}
// Any failed step ends the whole run with status 1, so no later fixture is written after it.
static void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  }
}

// Straight RGBA: left half red, right half blue; the bottom-right pixel white at alpha 128.
static Bytes halves(int width, int height, bool translucentCorner) {
  Bytes rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // With width 16, columns 0 to 7 are red and 8 to 15 blue; the alpha stays straight, not
      // premultiplied.
      const bool left = x < width / 2;
      p[0] = left ? 255 : 0;
      p[1] = 0;
      p[2] = left ? 0 : 255;
      p[3] = 255;
    }
  }
  if (translucentCorner) {
    // The last four bytes are the bottom-right pixel: row height − 1, column width − 1.
    unsigned char* p = &rgba[rgba.size() - 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = 128;
  }
  return rgba;
}

// Builds an EXIF block holding one orientation entry in Intel byte order. libexif's output begins
// with the six-byte Exif header, which readJpegMarkers requires at the start of an APP1 payload.
// withHeader therefore keeps it for the JPEG and drops it for the PNG and WebP fixtures.
static Bytes exifWithOrientation(unsigned value, bool withHeader) {
  ExifData* data = exif_data_new();
  exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
  exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
  exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(value));
  unsigned char* saved = nullptr;
  unsigned size = 0;
  // libexif allocates the saved block; it is copied into the vector and then released with free.
  exif_data_save_data(data, &saved, &size);
  Bytes bytes(saved, saved + size);  // starts with "Exif\0\0"
  std::free(saved);
  exif_entry_unref(entry);
  exif_data_unref(data);
  if (!withHeader) bytes.erase(bytes.begin(), bytes.begin() + 6);
  return bytes;
}

// An RGB profile whose red and green primaries are swapped: stored red is sRGB green.
static Bytes swappedPrimariesProfile() {
  cmsCIExyY white;
  // A D65 white point and the sRGB tone curve, so this profile differs from sRGB only in its
  // primaries.
  cmsWhitePointFromTemp(&white, 6504);
  // xyY triples in red, green, blue order: the first is sRGB green's chromaticity, the second sRGB
  // red's, and blue is unchanged.
  cmsCIExyYTRIPLE primaries = {{0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}, {0.15, 0.06, 1.0}};
  const double srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  // Parametric type 4: power 2.4 above the 0.04045 break and slope 1/12.92 below it; one curve
  // serves all three channels.
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsUInt32Number size = 0;
  // The first call, with no buffer, only reports the size; the second writes into a vector of that
  // size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  return bytes;
}

// Encodes the pixels into the context's buffer, frees the context and returns the file's bytes.
static Bytes encodePng(spng_ctx* ctx, const Bytes& pixels, const char* what) {
  // SPNG_ENCODE_FINALIZE completes the file in the buffer. The context is freed here, so callers
  // must not touch it afterwards.
  check(spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0, what);
  size_t size = 0;
  int error = 0;
  auto* out = static_cast<unsigned char*>(spng_get_png_buffer(ctx, &size, &error));
  Bytes bytes(out, out + size);
  std::free(out);
  spng_ctx_free(ctx);
  return bytes;
}

static Bytes png(int width, int height, const Bytes& rgba, const Bytes* icc, const Bytes* exif) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  // Encodes to memory, so encodePng can fetch the finished buffer.
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  if (icc) {
    spng_iccp iccp{};
    std::strcpy(iccp.profile_name, "swapped");
    iccp.profile_len = icc->size();
    // The chunk points into the vector, which outlives the encode; the casts only fit the struct's
    // char pointer field.
    iccp.profile = reinterpret_cast<char*>(const_cast<unsigned char*>(icc->data()));
    check(spng_set_iccp(ctx, &iccp) == 0, "iccp");
  }
  if (exif) {
    spng_exif chunk{};
    chunk.length = exif->size();
    chunk.data = reinterpret_cast<char*>(const_cast<unsigned char*>(exif->data()));
    check(spng_set_exif(ctx, &chunk) == 0, "exif");
  }
  return encodePng(ctx, rgba, "png");
}

static Bytes jpeg(int width, int height, const Bytes& rgba, const Bytes* exifApp1, int format = TJPF_RGBA,
                  int flags = 0) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // 4:4:4 leaves chroma unsubsampled, and quality 95 keeps the halves' colours near the source.
  // The pitch width × 4 fits both RGBA and CMYK input, four bytes a pixel.
  check(tjCompress2(handle, rgba.data(), width, width * 4, height, format, &out, &size, TJSAMP_444, 95, flags) == 0,
        "jpeg");
  Bytes bytes(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  if (exifApp1) {
    // APP1 segment: marker FF E1, then a big-endian length that counts its own two bytes but not
    // the marker; e.g. 90 bytes of EXIF give length 92 (00 5C).
    Bytes segment = {0xFF, 0xE1, static_cast<unsigned char>((exifApp1->size() + 2) >> 8),
                     static_cast<unsigned char>((exifApp1->size() + 2) & 0xFF)};
    segment.insert(segment.end(), exifApp1->begin(), exifApp1->end());
    // Inserted right after the two-byte SOI marker, so it is the first segment readJpegMarkers
    // walks.
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
  }
  return bytes;
}

// Four bands of rows (red, blue, white, black) written in the interlaced passes' order.
static Bytes interlacedGif(const std::string& path) {
  int error = 0;
  GifFileType* file = EGifOpenFileName(path.c_str(), false, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifPutScreenDesc(file, 16, 16, 2, 0, map);
  EGifPutImageDesc(file, 0, 0, 16, 16, true, nullptr);
  std::vector<GifPixelType> line(16);
  // The GIF interlace passes: rows 0 and 8, then 4 and 12, then 2, 6, 10 and 14, then every odd
  // row. Lines are handed over in that order, the order the file stores them.
  const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < 16; y += step[pass]) {
      // Row y gets palette index y / 4: rows 0 to 3 red, 4 to 7 blue, 8 to 11 white, 12 to 15
      // black. A decoder that does not de-interlace therefore shows the bands out of place.
      std::fill(line.begin(), line.end(), static_cast<GifPixelType>(y / 4));
      EGifPutLine(file, line.data(), 16);
    }
  }
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  // giflib wrote the file at path, so it is read back into memory; save then writes the same bytes
  // under the same name.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// An indexed PNG: palette red, blue, and a third entry transparent through tRNS (bottom-right pixel).
static Bytes palettePng() {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = 16;
  ihdr.height = 16;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_set_ihdr(ctx, &ihdr);
  spng_plte plte{};
  plte.n_entries = 3;
  plte.entries[0] = {255, 0, 0, 0};
  plte.entries[1] = {0, 0, 255, 0};
  plte.entries[2] = {255, 255, 255, 0};
  spng_set_plte(ctx, &plte);
  spng_trns trns{};
  trns.n_type3_entries = 3;
  trns.type3_alpha[0] = 255;
  trns.type3_alpha[1] = 255;
  trns.type3_alpha[2] = 0;
  spng_set_trns(ctx, &trns);
  // One palette index per pixel: 0 in columns 0 to 7 and 1 in columns 8 to 15. Byte 255 is row 15,
  // column 15, set to entry 2, which tRNS makes fully transparent.
  Bytes indices(256);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) indices[y * 16 + x] = x < 8 ? 0 : 1;
  }
  indices[255] = 2;
  return encodePng(ctx, indices, "palette png");
}

// Inverted ("Adobe") CMYK, 255 meaning no ink: red on the left half, blue on the right.
static Bytes invertedCmykHalves() {
  // Four bytes a pixel, C, M, Y, K. Traced through cmykToBgra with inverted set, a left pixel
  // (255, 0, 0, 255) becomes B 0, G 0, R 255, and a right one (0, 0, 255, 255) becomes B 255, G 0,
  // R 0.
  Bytes cmyk(16 * 16 * 4);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      unsigned char* p = &cmyk[(y * 16 + x) * 4];
      const bool left = x < 8;
      p[0] = left ? 255 : 0;  // cyan: none for red, full for blue
      p[1] = 0;               // magenta: full for both
      p[2] = left ? 0 : 255;  // yellow: full for red, none for blue
      p[3] = 255;             // no black
    }
  }
  return cmyk;
}

static Bytes gif(const std::string& path, int width, int height) {
  int error = 0;
  GifFileType* file = EGifOpenFileName(path.c_str(), false, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // The graphic control extension needs GIF89, so the version is set before any block is written.
  EGifSetGifVersion(file, true);
  EGifPutScreenDesc(file, width, height, 2, 0, map);
  // Graphic control: index 2 is transparent.
  unsigned char control[4] = {0x01, 0, 0, 2};
  // Flags byte 0x01 turns transparency on, the next two bytes are a zero delay, and the last is
  // the transparent index.
  EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, control);
  EGifPutImageDesc(file, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> line(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) line[x] = x < width / 2 ? 0 : 1;
    // Only the last row's last pixel uses index 2, giving a fully clear bottom-right corner.
    if (y == height - 1) line[width - 1] = 2;
    EGifPutLine(file, line.data(), width);
  }
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

static Bytes webp(int width, int height, const Bytes& rgba, const Bytes* exif) {
  uint8_t* out = nullptr;
  // Lossless, so the decoded pixels match the input exactly, including square's corner alpha of
  // 128.
  const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  check(size > 0, "webp");
  Bytes bytes(out, out + size);
  WebPFree(out);
  if (!exif) return bytes;
  WebPData image{bytes.data(), bytes.size()};
  // With copy flag 1 the mux holds its own copies of the image and chunk bytes. The assembled file
  // is copied out before WebPDataClear and WebPMuxDelete release the mux's memory.
  WebPMux* mux = WebPMuxCreate(&image, 1);
  WebPData chunk{exif->data(), exif->size()};
  check(WebPMuxSetChunk(mux, "EXIF", &chunk, 1) == WEBP_MUX_OK, "webp exif");
  WebPData assembled;
  check(WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK, "webp assemble");
  Bytes withExif(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return withExif;
}

// libheif writes the file itself, so this writes to path directly instead of going through save.
static void heif(const std::string& path, heif_compression_format format, int width, int height, const Bytes& rgba) {
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  check(heif_context_get_encoder_for_format(ctx, format, &encoder).code == heif_error_Ok, "heif encoder");
  heif_encoder_set_lossy_quality(encoder, 90);
  heif_image* image = nullptr;
  heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y) {
    // Copies the first three bytes of each RGBA pixel and drops alpha; plane rows step by the
    // returned stride, which can be wider than width × 3.
    for (int x = 0; x < width; ++x) std::memcpy(plane + y * stride + x * 3, &rgba[(y * width + x) * 4], 3);
  }
  check(heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok, "heif encode");
  check(heif_context_write_to_file(ctx, path.c_str()).code == heif_error_Ok, "heif write");
  heif_encoder_release(encoder);
  heif_image_release(image);
  heif_context_free(ctx);
  std::printf("%s written\n", path.c_str());
}

static void tiff(const std::string& path, int width, int height, const Bytes& rgba, uint16_t orientation) {
  TIFF* file = TIFFOpen(path.c_str(), "w");
  TIFFSetField(file, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(file, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Unassociated alpha marks the fourth sample as straight alpha, matching halves' unpremultiplied
  // pixels.
  uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(file, TIFFTAG_EXTRASAMPLES, 1, &extra);
  TIFFSetField(file, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(file, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // The whole image is one LZW strip, written one RGBA row of the input at a time.
  TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, height);
  for (int y = 0; y < height; ++y) TIFFWriteScanline(file, const_cast<unsigned char*>(&rgba[y * width * 4]), y, 0);
  TIFFClose(file);
  std::printf("%s written\n", path.c_str());
}

// A PNG header that claims 100,000 × 100,000 pixels, with a valid CRC, and nothing else.
static Bytes pngBomb() {
  // Only the signature, IHDR and IEND, with no image data, so a decoder has to refuse it from the
  // header alone.
  Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Holds the chunk type and its 13 data bytes, since the CRC covers both: width, height, depth 8,
  // colour type 6 and three zero method bytes.
  Bytes ihdr = {'I', 'H', 'D', 'R', 0, 0x01, 0x86, 0xA0, 0, 0x01, 0x86, 0xA0, 8, 6, 0, 0, 0};
  const unsigned long crc = [&] {
    unsigned long c = 0xFFFFFFFFul;
    for (unsigned char b : ihdr) {
      c ^= b;
      // Bitwise CRC-32 as PNG uses it: 0 − (c & 1) is all ones when the low bit is set, so the
      // reflected polynomial is XORed in only then.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320ul & (0 - (c & 1)));
    }
    return c ^ 0xFFFFFFFFul;
  }();
  // The length 13 counts the data bytes only, not the type.
  bytes.insert(bytes.end(), {0, 0, 0, 13});
  bytes.insert(bytes.end(), ihdr.begin(), ihdr.end());
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((crc >> shift) & 0xFF);
  // An empty IEND: zero length, the type, then its fixed CRC.
  bytes.insert(bytes.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
  return bytes;
}

int main() {
  const Bytes square = halves(16, 16, true);
  const Bytes opaque = halves(16, 16, false);
  // wide is 16 × 8, so orientation 6, a quarter turn, shows as swapped width and height.
  const Bytes wide = halves(16, 8, false);
  const Bytes profile = swappedPrimariesProfile();
  // Orientations 8 and 3 go without the Exif header into the PNG and WebP chunks; 6 goes with it
  // into the JPEG's APP1 segment.
  const Bytes exif8 = exifWithOrientation(8, false);
  const Bytes exif3 = exifWithOrientation(3, false);
  const Bytes exif6 = exifWithOrientation(6, true);

  save("halves.png", png(16, 16, square, nullptr, nullptr));
  save("halves-icc.png", png(16, 16, opaque, &profile, nullptr));
  save("halves-exif8.png", png(16, 16, opaque, nullptr, &exif8));
  save("halves.jpg", jpeg(16, 16, opaque, nullptr));
  save("wide-exif6.jpg", jpeg(16, 8, wide, &exif6));
  save("halves.gif", gif("halves.gif", 16, 16));
  save("bands-interlaced.gif", interlacedGif("bands-interlaced.gif"));
  save("halves-palette.png", palettePng());
  // The same pixels as halves.jpg with progressive coding, so the two files should decode alike.
  save("halves-progressive.jpg", jpeg(16, 16, opaque, nullptr, TJPF_RGBA, TJFLAG_PROGRESSIVE));
  save("halves-cmyk.jpg", jpeg(16, 16, invertedCmykHalves(), nullptr, TJPF_CMYK));
  save("halves.webp", webp(16, 16, square, nullptr));
  save("halves-exif3.webp", webp(16, 16, opaque, &exif3));
  heif("halves.heic", heif_compression_HEVC, 16, 16, opaque);
  heif("halves.avif", heif_compression_AV1, 16, 16, opaque);
  // Top-left leaves the image as stored; bottom-right turns it half round.
  tiff("halves.tif", 16, 16, square, ORIENTATION_TOPLEFT);
  tiff("halves-botright.tif", 16, 16, opaque, ORIENTATION_BOTRIGHT);
  save("bomb-100000.png", pngBomb());

  // The tab icon: 75 × 75 pixels, a filled disc, transparent around it.
  Bytes icon(75 * 75 * 4);
  for (int y = 0; y < 75; ++y) {
    for (int x = 0; x < 75; ++x) {
      // Distance from the centre (37, 37): pixels within radius 30 are opaque, so the disc spans
      // rows and columns 7 to 67. The colour bytes are set outside the disc too, there with alpha
      // 0.
      const double dx = x - 37, dy = y - 37;
      unsigned char* p = &icon[(y * 75 + x) * 4];
      const bool inside = dx * dx + dy * dy <= 30 * 30;
      p[0] = 0x1E, p[1] = 0x88, p[2] = 0xE5, p[3] = inside ? 255 : 0;
    }
  }
  save("tab-icon.png", png(75, 75, icon, nullptr, nullptr));
}
