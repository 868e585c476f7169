// The bytes a TCP connection has brought in so far, headers and TLS included:
// what bounds an answer the HTTP library would read without end. 0 when the
// system cannot tell.
#pragma once

#include <cstdint>

uint64_t tcpBytesReceived(int socket);
