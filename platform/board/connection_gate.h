// The gate in front of the HTTP workers. cpp-httplib gives each connection a
// worker thread as soon as it is accepted and keeps it for as long as the
// client takes, so a few clients sending a byte a second could hold every
// worker. The gate holds new connections itself, all in one thread, until
// their request's headers have arrived whole, and closes those that take too
// long; it also cuts connections that stay within a worker beyond a
// deadline.
//
// The library accepts through the C library's accept(), which this program
// provides (connection_gate.cpp): while a gate is open, accept() answers the
// next connection that is ready, not the next one that knocked.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct GateLimits {
    // From the connection to the end of its request's headers.
    std::chrono::milliseconds headers{10000};
    // From the end of the headers to the end of the answer.
    std::chrono::milliseconds request{60000};
    // Between an answer and the next request's headers on a kept-alive
    // connection.
    std::chrono::milliseconds idle{15000};
    // Connections waiting for their headers, in all and from one address.
    size_t pending = 20000;
    size_t pendingPerAddress = 256;
};

// Called by serveBoard before the server listens, and after it stops.
void openConnectionGate(const GateLimits& limits);
void closeConnectionGate();

// Called from the routes' first and last look at each request, with the
// peer as the library reports it.
void gateRequestStarted(const std::string& address, int port);
void gateRequestFinished(const std::string& address, int port);
