/*
 * Keeps one borrowed pointer for the whole program; the caller keeps ownership.
 */
#include "seam/host.h"

namespace {

const Host* installed = nullptr;

}  // namespace

void installHost(const Host* h)
{
    installed = h;
}

// Valid only after installHost, since the pointer starts null.
const Host& host()
{
    return *installed;
}
