#include "engine/render/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/core/Threads.h"

namespace engine {

namespace {

// One strip: its rows filtered, deflated as a raw stream that ends on a byte boundary, with its Adler-32.
struct Strip {
    int firstRow = 0, rows = 0;
    std::string deflated;
    uLong adler = 1;         // of its filtered bytes
    std::size_t length = 0;  // filtered bytes
    bool ok = false;
};

// Filters the strip's rows one at a time into a small buffer and deflates them as they come: a strip holds
// no more than a row, zlib's state and its output (a few tens of kilobytes for a frame).
void encodeStrip(const uint8_t* pixels, int pitch, int w, bool last, Strip* strip) {
    const std::size_t line = std::size_t(w) * 3 + 1;
    std::vector<uint8_t> filtered(line);
    z_stream z{};
    // Raw deflate (no header or check sum of its own): the strips are parts of one stream.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    strip->deflated.resize(std::max<std::size_t>(4096, line * std::size_t(strip->rows) / 16));
    std::size_t written = 0;
    bool ok = true;
    for (int y = 0; y < strip->rows && ok; ++y) {
        const auto* source =
            reinterpret_cast<const uint32_t*>(pixels + std::size_t(strip->firstRow + y) * std::size_t(pitch));
        uint8_t* out = filtered.data();
        *out++ = 1;  // Sub: each byte less the one a pixel to its left
        uint8_t left[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x) {
            const uint32_t argb = source[x];
            const uint8_t rgb[3] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)};
            for (int c = 0; c < 3; ++c) {
                *out++ = uint8_t(rgb[c] - left[c]);
                left[c] = rgb[c];
            }
        }
        strip->adler = adler32_z(strip->adler, filtered.data(), line);
        strip->length += line;
        z.next_in = filtered.data();
        z.avail_in = uInt(line);
        const bool end = y == strip->rows - 1;
        const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (strip->deflated.size() - written < 1024) strip->deflated.resize(strip->deflated.size() * 2);
            z.next_out = reinterpret_cast<Bytef*>(&strip->deflated[written]);
            z.avail_out = uInt(strip->deflated.size() - written);
            const int result = deflate(&z, flush);
            written = strip->deflated.size() - z.avail_out;
            if (result == Z_STREAM_END) break;
            if (result != Z_OK && result != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            // A row is done once zlib has taken it; a sync flush once it left room over (all of it is out).
            if (flush == Z_NO_FLUSH && z.avail_in == 0) break;
            if (flush == Z_SYNC_FLUSH && z.avail_in == 0 && z.avail_out > 0) break;
        }
    }
    strip->ok = ok;
    strip->deflated.resize(written);
    deflateEnd(&z);
}

void putBigEndian(std::string* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((value >> shift) & 0xff));
}

void putChunk(std::string* out, const char type[4], const std::string& data) {
    putBigEndian(out, uint32_t(data.size()));
    const std::size_t start = out->size();
    out->append(type, 4);
    out->append(data);
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(out->data() + start), out->size() - start);
    putBigEndian(out, uint32_t(crc));
}

}  // namespace

bool encodeOpaquePng(const uint8_t* pixels, int pitch, int w, int h, std::string* out, std::string* error,
                     int threads) {
    // One IDAT chunk holds at most 2^31 - 1 bytes; a frame is far below that.
    if (!pixels || w <= 0 || h <= 0 || pitch < w * 4 || std::size_t(w) * std::size_t(h) > (1u << 28)) {
        *error = "no picture of that size can be encoded";
        return false;
    }
    if (threads <= 0) {
        // A strip per core up to four, each of at least about a quarter of a million pixels.
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        const int bySize = int(std::max<std::size_t>(1, std::size_t(w) * std::size_t(h) / 250000));
        threads = std::min({cores, bySize, 4});
    }
    const int count = std::min(threads, h);
    std::vector<Strip> strips(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        strips[std::size_t(i)].firstRow = int(int64_t(h) * i / count);
        strips[std::size_t(i)].rows = int(int64_t(h) * (i + 1) / count) - strips[std::size_t(i)].firstRow;
    }
    // Strips 1 to n go to workers; once the system refuses one, that strip and those after it are encoded
    // here below (the count of workers started says where they begin).
    std::vector<std::thread> workers;
    for (int i = 1; i < count; ++i) {
        std::thread worker;
        Strip* strip = &strips[std::size_t(i)];
        const bool last = i == count - 1;
        if (!startThread(&worker, [=] { encodeStrip(pixels, pitch, w, last, strip); })) break;
        workers.push_back(std::move(worker));
    }
    encodeStrip(pixels, pitch, w, count == 1, &strips[0]);
    for (std::thread& worker : workers) worker.join();
    for (int i = 1 + int(workers.size()); i < count; ++i)
        encodeStrip(pixels, pitch, w, i == count - 1, &strips[std::size_t(i)]);

    std::string idat;
    idat.push_back(char(0x78));  // deflate, 32 KB window
    idat.push_back(char(0x01));  // fastest level; a multiple of 31 with the byte before
    uLong adler = 1;
    for (const Strip& strip : strips) {
        if (!strip.ok) {
            *error = "the encoder failed";
            return false;
        }
        idat.append(strip.deflated);
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.length));
    }
    putBigEndian(&idat, uint32_t(adler));

    std::string header;
    putBigEndian(&header, uint32_t(w));
    putBigEndian(&header, uint32_t(h));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
    out->assign("\x89PNG\r\n\x1a\n", 8);
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", idat);
    putChunk(out, "IEND", std::string());
    return true;
}

}  // namespace engine
