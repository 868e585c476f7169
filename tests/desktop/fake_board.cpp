#include "tests/desktop/fake_board.h"

#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

TestCertificate::TestCertificate(const std::filesystem::path& pemFile)
{
    key = EVP_EC_gen("P-256");
    certificate = X509_new();
    if (!key || !certificate)
        throw std::runtime_error("no key or certificate");
    // The field counts from zero: 2 means X.509 version 3, the one that has extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // A client that connects to an IP address matches it against IP entries here, so the common
    // name alone would not do.
    X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    X509_EXTENSION* ca = X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(certificate, names, -1);
    X509_add_ext(certificate, ca, -1);
    // X509_add_ext stores copies, so these two are still this function's to free.
    X509_EXTENSION_free(names);
    X509_EXTENSION_free(ca);
    // The signature covers the fields set above, so signing comes last.
    if (!X509_sign(certificate, key, EVP_sha256()))
        throw std::runtime_error("the certificate could not be signed");
    FILE* file = std::fopen(pemFile.c_str(), "w");
    if (!file || !PEM_write_X509(file, certificate))
        throw std::runtime_error("the certificate could not be written");
    std::fclose(file);
}

TestCertificate::~TestCertificate()
{
    X509_free(certificate);
    EVP_PKEY_free(key);
}

FakeBoard::FakeBoard(Answer answer, const TestCertificate* tls) : tls_(tls != nullptr)
{
    // A client that gives up mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls)
        server_ = std::make_unique<httplib::SSLServer>(tls->certificate, tls->key);
    else
        server_ = std::make_unique<httplib::Server>();
    const auto handle = [this, answer](const httplib::Request& request, httplib::Response& response) {
        {
            // The lock ends before the callback runs, so a slow answer does not hold up lastPost()
            // or posts(), and a request is counted before its client sees a reply.
            const std::lock_guard lock(mutex_);
            last_ = SeenPost{.path = request.target,
                             .name = request.get_param_value("name"),
                             .contentType = request.get_header_value("Content-Type"),
                             .body = request.body};
            ++posts_;
        }
        answer(request, response);
    };
    server_->Post(".*", handle);
    // GET requests share the handler, so they too count in posts_ and replace last_.
    server_->Get(".*", handle);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the fake board found no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

FakeBoard::~FakeBoard()
{
    // The thread sits in listen_after_bind while the server runs, so the stop has to come before
    // the join.
    server_->stop();
    thread_.join();
}

std::string FakeBoard::url() const
{
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

SeenPost FakeBoard::lastPost() const
{
    // The copy is made under the lock because a server thread may be writing; before the first
    // request its strings are empty.
    const std::lock_guard lock(mutex_);
    return last_;
}

int FakeBoard::posts() const
{
    const std::lock_guard lock(mutex_);
    return posts_;
}

RawBoard::RawBoard(std::function<void(int)> answer)
{
    std::signal(SIGPIPE, SIG_IGN);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for a free one, and getsockname writes the choice back into
    // this struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the raw board found no port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, answer] {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        // Kept in an atomic so that the destructor can shut the socket down while this thread is
        // still blocked on it.
        connection_ = connection;
        // The request is small; the end of its headers is all that is waited for.
        std::string request;
        char chunk[4096];
        // Searching all the text so far finds the blank line even when two reads split it. A
        // request body may stay unread.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            request.append(chunk, static_cast<size_t>(n));
        }
        answer(connection);
        // Closed by the destructor alone, so its shutdown never meets a reused number.
        ::shutdown(connection, SHUT_WR);
    });
}

RawBoard::~RawBoard()
{
    ::shutdown(listener_, SHUT_RDWR);
    // A client that hung up with a full window leaves a send here waiting
    // for minutes; this ends it.
    if (connection_ >= 0)
        ::shutdown(connection_, SHUT_RDWR);
    thread_.join();
    if (connection_ >= 0)
        ::close(connection_);
    ::close(listener_);
}

int closedPort()
{
    // Binding to port zero makes the kernel pick a free port; the socket never listens, and
    // closing it leaves only the number.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

void answerPosted(httplib::Response& response)
{
    response.status = 201;
    response.set_content(R"({"id": "r7Kq2", "games": [{"type": 1, "well": "classic", "score": 2430, "level": 3,
        "endTick": 3061, "rank": 4, "of": 57}], "deleteToken": "tok-9x"})",
                         "application/json");
}
