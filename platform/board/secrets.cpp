/*
 * Makes random ids and tokens, and hashes and compares the tokens. Both kinds come from one
 * encoder that turns OpenSSL's random bytes into URL-safe text, and a failure there or in hashing
 * throws rather than returning something weak. The id check mirrors the encoder's alphabet and
 * length, so they must change together.
 */
#include "platform/board/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>

namespace {

std::string randomUrlSafe(size_t bytes)
{
    unsigned char raw[32];
    if (bytes > sizeof raw || RAND_bytes(raw, static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes to be had");
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < bytes; ++i) {
        // At most 4 bits wait here before a byte joins them; older, used bits shift out
        // harmlessly.
        bits = (bits << 8) | raw[i];
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kAlphabet[(bits >> held) & 63];
        }
    }
    // 12 bytes divide evenly into 16 characters; 32 bytes leave 4 bits, padded with two zeros into
    // a 43rd.
    if (held > 0)
        out += kAlphabet[(bits << (6 - held)) & 63];
    return out;
}

}  // namespace

std::string newRunId()
{
    return randomUrlSafe(12);
}

std::string newDeleteToken()
{
    return randomUrlSafe(32);
}

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

bool sameSecret(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool plausibleRunId(std::string_view text)
{
    if (text.size() != 16)
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}
