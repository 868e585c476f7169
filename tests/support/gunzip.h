// What a browser does with Content-Encoding: gzip, for tests of what the
// board sends.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

// The bytes `packed` holds, or "<not gzip>" when they are not one whole gzip.
inline std::string gunzip(std::string_view packed)
{
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    std::string out;
    char buffer[4096];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : "<not gzip>";
}
