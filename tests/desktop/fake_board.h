// A board that answers as a test tells it to, on a free port of this machine,
// over plain HTTP or over TLS with a certificate made for the test.
#pragma once

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/desktop/board_client.h"

// Short enough that the slow boards cost the suite little.
constexpr BoardLimits kQuick{.connectMs = 2000, .readMs = 400, .totalMs = 1500, .answerBytes = 64 * 1024};

struct SeenPost {
    std::string path;  // as sent, query and all
    std::string name;  // the name parameter, decoded
    std::string contentType;
    std::string body;
};

// A self-signed certificate for 127.0.0.1 and its key, and the certificate as
// a PEM file a client can be told to trust.
struct TestCertificate {
    explicit TestCertificate(const std::filesystem::path& pemFile);
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
};

class FakeBoard {
public:
    using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Every request to any path gets `answer`; over TLS when `tls` is given.
    explicit FakeBoard(Answer answer, const TestCertificate* tls = nullptr);
    ~FakeBoard();
    FakeBoard(const FakeBoard&) = delete;
    FakeBoard& operator=(const FakeBoard&) = delete;

    int port() const { return port_; }
    std::string url() const;
    SeenPost lastPost() const;
    int posts() const;

    // The server object, to set limits on before the first request.
    httplib::Server& server() { return *server_; }

private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    mutable std::mutex mutex_;
    SeenPost last_;
    int posts_ = 0;
    std::thread thread_;
};

// A board that answers one connection in raw bytes, for answers no HTTP
// server would send. `answer` gets the socket once the request is in.
class RawBoard {
public:
    explicit RawBoard(std::function<void(int socket)> answer);
    ~RawBoard();
    RawBoard(const RawBoard&) = delete;
    RawBoard& operator=(const RawBoard&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connection_{-1};
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

// A fixed 201 answer with one game.
void answerPosted(httplib::Response& response);
