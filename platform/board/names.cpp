/*
 * Decides whether a player's name may stand on the board, in one pass over its UTF-8 bytes that
 * stops at the first fault and puts it into words. The first and last code points are kept along
 * the way for the check on spaces at the end.
 */
#include "platform/board/names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

bool validName(std::string_view name, std::string& why)
{
    if (name.empty()) {
        why = "the name is empty";
        return false;
    }
    // More bytes than 24 four-byte code points cannot be a valid name; this
    // also keeps the offsets below within int.
    if (name.size() > kMaxNameCodePoints * 4) {
        why = "the name is longer than 24 characters";
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const int length = static_cast<int>(name.size());
    int at = 0;
    int count = 0;
    UChar32 first = 0;
    UChar32 last = 0;
    while (at < length) {
        UChar32 c;
        // Moves at past one whole code point; ill-formed bytes give a negative c.
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            why = "the name is not valid UTF-8";
            return false;
        }
        switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
            why = "the name holds a control, format, private or unassigned character";
            return false;
        default:
            break;
        }
        // Needed beside the byte limit: 25 plain letters are only 25 bytes, and are caught here.
        if (++count > kMaxNameCodePoints) {
            why = "the name is longer than 24 characters";
            return false;
        }
        if (count == 1)
            first = c;
        last = c;
    }
    if (u_charType(first) == U_SPACE_SEPARATOR || u_charType(last) == U_SPACE_SEPARATOR) {
        why = "the name starts or ends with a space";
        return false;
    }
    return true;
}
