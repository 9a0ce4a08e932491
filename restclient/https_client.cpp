/*
 * Gives tests a blocking HTTPS client built on asynchronous Beast operations, and the self-signed
 * certificate it trusts by default. Client::Impl holds the connection, and constructing it
 * connects and handshakes. Network steps pass through Run, which drives a private io_context until
 * the step has ended or timed out; most callers turn an error into an exception, while
 * ServerClosed and HowServerClosed report it as their result. Cert() feeds both the client and
 * TestServerConfig, so the two sides match without further setup.
 */
#include "restclient/https_client.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace rest_test {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

// Counts for each Run by itself: Send has this long to write and as long again to read the reply.
constexpr auto kStepTimeout = std::chrono::seconds(60);

// Owns the temporary folder: the constructor creates it and writes both files, the destructor
// removes it with its contents.
struct CertFolder {
  TestCert cert;
  std::filesystem::path dir;

  CertFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rest-cert-XXXXXX").string();
    // mkdtemp replaces the X characters inside tmpl itself, so dir can be taken from it only
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    cert.cert_file = (dir / "server.crt").string();
    cert.key_file = (dir / "server.key").string();

    WriteSelfSignedCertificate(cert.cert_file, cert.key_file, KeyPassphrase());
  }
  ~CertFolder() {
    // Errors of the removal end in ec, because a destructor must not throw.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

const char* KeyPassphrase() { return "pass phrase of the test key"; }

// Subject and issuer are the same name and the certificate is signed with its own key, so a client
// can load this one file as its trusted authority.
void WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                                const std::string& passphrase) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  // The field counts from 0, so 2 means X.509 version 3, which the extension below requires.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  // Validity starts a minute back, so a clock that runs slightly behind does not reject a new
  // certificate; it ends 24 * 3600 = 86400 seconds from now.
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, key);
  // The name belongs to the certificate and must not be freed; setting the issuer copies it.
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  // X509_add_ext stores a copy, so the extension is still ours to free.
  X509_add_ext(x, san, -1);
  X509_EXTENSION_free(san);
  // The signature covers the fields set above, so signing has to come after them.
  X509_sign(x, key, EVP_sha256());

  FILE* f = std::fopen(certFile.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + certFile);
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(keyFile.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + keyFile);
  if (passphrase.empty()) {
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  } else {
    PEM_write_PrivateKey(f, key, EVP_aes_256_cbc(), reinterpret_cast<const unsigned char*>(passphrase.data()),
                         int(passphrase.size()), nullptr, nullptr);
  }
  std::fclose(f);
  X509_free(x);
  EVP_PKEY_free(key);
}

// The first call creates the folder; C++ makes this initialisation safe between threads. The files
// last until the program's normal exit, when the static object is destroyed.
const TestCert& Cert() {
  static CertFolder folder;
  return folder.cert;
}

struct Client::Impl {
  // The order of members matters: stream_ refers to io and ctx, and being declared after them it
  // is destroyed before them.
  net::io_context io;
  ssl::context ctx{ssl::context::tls_client};
  std::optional<beast::ssl_stream<beast::tcp_stream>> stream_;  // made once ctx is set up
  // Holds bytes received beyond the end of one reply for the next Read, so it has to live as long
  // as the connection.
  beast::flat_buffer buffer;

  Impl(int port, int version, const std::string& caFile = {}, const std::string& from = {}) {
    // Equal lower and upper bounds pin the handshake to exactly one protocol version.
    SSL_CTX_set_min_proto_version(ctx.native_handle(), version);
    SSL_CTX_set_max_proto_version(ctx.native_handle(), version);
    if (version < TLS1_2_VERSION) {
      // Let the client offer the old protocols at all, so that a refusal comes from the server.
      SSL_CTX_set_security_level(ctx.native_handle(), 0);
      SSL_CTX_set_cipher_list(ctx.native_handle(), "DEFAULT:@SECLEVEL=0");
    }
    ctx.set_verify_mode(ssl::verify_peer);
    ctx.load_verify_file(caFile.empty() ? Cert().cert_file : caFile);
    // The TLS session takes its settings from ctx when it is created, so later changes to ctx
    // would not reach it.
    stream_.emplace(io, ctx);
    tcp::endpoint server(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    // bind needs an open socket, and port 0 lets the system choose a free one. The connect below
    // then uses the socket as it is, with this local address.
    if (!from.empty()) {
      auto& socket = beast::get_lowest_layer(*stream_).socket();
      socket.open(tcp::v4());
      socket.bind(tcp::endpoint(net::ip::make_address(from), 0));
    }
    auto ec = Run([&](auto handler) {
      // Connect and handshake report just an error, while Run's handler also expects a byte count;
      // the small lambda supplies 0.
      beast::get_lowest_layer(*stream_).async_connect(server,
                                                      [handler](beast::error_code e) mutable { handler(e, 0); });
    });
    if (ec) throw std::runtime_error("connecting: " + ec.message());
    ec = Run([&](auto handler) {
      stream_->async_handshake(ssl::stream_base::client, [handler](beast::error_code e) mutable { handler(e, 0); });
    });
    if (ec) throw std::runtime_error("handshake: " + ec.message());
  }

  // Runs the asynchronous `op` until done so that the stream's time-out applies.
  template <class Op>
  beast::error_code Run(Op op) {
    beast::error_code result;
    bool done = false;
    // The limit has to be set before the operation starts.
    beast::get_lowest_layer(*stream_).expires_after(kStepTimeout);
    op([&](beast::error_code ec, std::size_t) {
      result = ec;
      done = true;
    });
    // Once run() has used up its work the io_context counts as stopped, and a second run() would
    // return at once without this restart.
    io.restart();
    io.run();
    // If the handler was not called, result would still hold its initial value, which means
    // success.
    if (!done) result = net::error::timed_out;
    return result;
  }

  Reply Read() {
    http::response_parser<http::string_body> parser;
    // Raises the limit above Beast's default for responses, to 64 MiB (67108864 bytes). A longer
    // body ends in an error and so in an exception.
    parser.body_limit(64 * 1024 * 1024);
    auto ec = Run([&](auto handler) { http::async_read(*stream_, buffer, parser, handler); });
    if (ec) throw std::runtime_error("reading the reply: " + ec.message());
    auto& res = parser.get();
    Reply r;
    r.status = int(res.result_int());
    r.body = res.body();
    r.pragma = std::string(res[http::field::pragma]);
    r.content_type = std::string(res[http::field::content_type]);
    r.keep_alive = res.keep_alive();
    return r;
  }
};

Client::Client(int port, const std::string& caFile, const std::string& from)
    : impl_(std::make_unique<Impl>(port, TLS1_2_VERSION, caFile, from)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Client::~Client() = default;

Reply Client::Send(const std::string& verb, const std::string& target, const std::string& body,
                   const std::vector<std::pair<std::string, std::string>>& headers) {
  http::request<http::string_body> req;
  req.method_string(verb);
  req.target(target);
  req.version(11);
  req.set(http::field::host, "127.0.0.1");
  // insert adds a field without replacing an earlier one, so a name given twice is sent twice.
  for (auto& [name, value] : headers) req.insert(name, value);
  req.body() = body;
  // Derives the Content-Length from the body, so the body must be set before this.
  req.prepare_payload();
  auto ec = impl_->Run([&](auto handler) { http::async_write(*impl_->stream_, req, handler); });
  if (ec) throw std::runtime_error("writing the request: " + ec.message());
  return impl_->Read();
}

Reply Client::SendRaw(const std::string& bytes) {
  Write(bytes);
  return impl_->Read();
}

// Sends without waiting for an answer, so a request can go out in pieces; ReadReply fetches the
// reply. The buffer refers to `bytes` without copying, which holds because Run returns after the
// write has ended.
void Client::Write(const std::string& bytes) {
  auto ec = impl_->Run([&](auto handler) { net::async_write(*impl_->stream_, net::buffer(bytes), handler); });
  if (ec) throw std::runtime_error("writing the request: " + ec.message());
}

Reply Client::ReadReply() { return impl_->Read(); }

// Waits for one byte, up to the step's time limit. A byte that arrives is consumed and gives
// false, as does the time-out, since the connection is then still open.
bool Client::ServerClosed() {
  char byte;
  auto ec = impl_->Run([&](auto handler) { impl_->stream_->async_read_some(net::buffer(&byte, 1), handler); });
  return ec && ec != net::error::timed_out;
}

// Discards whatever the server still sends until the read fails. The time limit starts anew with
// each read.
std::string Client::HowServerClosed() {
  char bytes[4096];
  for (;;) {
    auto ec = impl_->Run([&](auto handler) { impl_->stream_->async_read_some(net::buffer(bytes), handler); });
    if (ec == net::error::eof) return "close_notify";  // what asio makes of SSL_ERROR_ZERO_RETURN
    if (ec == net::error::timed_out) return "timed out";
    if (ec) return ec.message();
  }
}

// Builds Impl directly because Client fixes TLS 1.2. The connection is dropped on return. The
// prefix "connecting: " or "handshake: " in the text tells which of the two steps failed.
std::string HandshakeError(int port, int tls_version) {
  try {
    Client::Impl c(port, tls_version);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// For "dssession=12,dssessionexpires=9" the key has 10 characters and the comma is at 12, so 2
// characters are taken: "12". Without a comma the count stays huge and substr stops at the end. A
// text that starts otherwise gives "".
std::string SessionOf(const std::string& pragma) {
  const std::string key = "dssession=";
  if (pragma.rfind(key, 0) != 0) return "";
  return pragma.substr(key.size(), pragma.find(',') - key.size());
}

std::pair<std::string, std::string> SessionHeader(const std::string& id) { return {"Pragma", "dssession=" + id}; }

rest::ServerConfig TestServerConfig(int workers, int io_threads) {
  rest::ServerConfig config;
  config.CertFile = Cert().cert_file;
  config.KeyFile = Cert().key_file;
  // Has to return the phrase with which CertFolder encrypted the key file, or the server could not
  // load it.
  config.KeyPassphrase = [] { return std::string(KeyPassphrase()); };
  config.Workers = workers;
  config.IoThreads = io_threads;
  return config;
}

}  // namespace rest_test
